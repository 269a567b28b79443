#pragma once

// The details pane of tasks: one row per task field, the state shown by its
// name.

#include "InfoAllFieldsFram.h"

class TTaskAllFieldsFrame : public TInfoAllFieldsFrame {
    Q_OBJECT
public:
    explicit TTaskAllFieldsFrame(QWidget* AOwner = nullptr);
    TDomainClass GetInfoClass() const override { return ClassGetInfoClass(); }
    static TDomainClass ClassGetInfoClass();
    // Registers the pane for the task kind; Unregister takes it back when
    // it is still the registered one.
    static void Register();
    static void Unregister();
};
