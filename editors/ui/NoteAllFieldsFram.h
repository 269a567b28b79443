/*
 * Each pane names its info class twice, through a static function for callers that have only the
 * type and through a virtual one for callers that hold a frame.
 */
#pragma once

// The all-fields panes of notes, diary entries and desktop notes.

#include "InfoAllFieldsFram.h"

class TNoteAllFieldsFrame : public TInfoAllFieldsFrame {
    Q_OBJECT
public:
    explicit TNoteAllFieldsFrame(QWidget* AOwner = nullptr);
    // Registration calls this on the type before a frame exists; the override below forwards here,
    // so both give the same class.
    static TDomainClass ClassGetInfoClass();
    TDomainClass GetInfoClass() const override { return ClassGetInfoClass(); }
};

class TDiaryAllFieldsFrame : public TInfoAllFieldsFrame {
    Q_OBJECT
public:
    explicit TDiaryAllFieldsFrame(QWidget* AOwner = nullptr);
    static TDomainClass ClassGetInfoClass();
    TDomainClass GetInfoClass() const override { return ClassGetInfoClass(); }
};

class TStickyNoteAllFieldsFrame : public TInfoAllFieldsFrame {
    Q_OBJECT
public:
    explicit TStickyNoteAllFieldsFrame(QWidget* AOwner = nullptr);
    static TDomainClass ClassGetInfoClass();
    TDomainClass GetInfoClass() const override { return ClassGetInfoClass(); }
};
