#pragma once

// The frame that shows all fields of one record, and the registry from record
// class to the frame class that shows it. Each record kind's all-fields frame
// registers itself at start-up; list pages and the all-fields frame ask the
// registry, and show no details frame for a class without one.

#include "Object.h"
#include "qvBaseFram.h"
#include "qvDomainBase.h"

#include <QString>

class QWidget;
class TInfoDetailsFrame;
class TInfoObject; // a record of the record model

// The class of a details frame (a class reference): its name, the record class
// it shows and how one is made.
class TInfoDetailsFrameClassInfo : public TObject {
public:
    virtual QString ClassName() const = 0;
    virtual TDomainClass GetInfoClass() const = 0;
    virtual TInfoDetailsFrame* Create(QWidget* AOwner) const = 0;
    // The frame class's meta-object: which frame classes it descends from.
    virtual const QMetaObject* FrameMetaObject() const = 0;
};
using TInfoDetailsFrameClass = const TInfoDetailsFrameClassInfo*;

// The class reference of a frame class T: T declares
// `static TDomainClass ClassGetInfoClass()` and a constructor taking the owner.
template <class T> class TInfoDetailsFrameClassOf : public TInfoDetailsFrameClassInfo {
public:
    QString ClassName() const override { return QString::fromLatin1(T::staticMetaObject.className()); }
    TDomainClass GetInfoClass() const override { return T::ClassGetInfoClass(); }
    TInfoDetailsFrame* Create(QWidget* AOwner) const override { return TqvBaseFrame::Create<T>(AOwner); }
    const QMetaObject* FrameMetaObject() const override { return &T::staticMetaObject; }
    static TInfoDetailsFrameClass Class()
    {
        static const TInfoDetailsFrameClassOf<T> info;
        return &info;
    }
};

class TInfoDetailsFrame : public TqvBaseFrame {
    Q_OBJECT
public:
    explicit TInfoDetailsFrame(QWidget* AOwner = nullptr);

    // The record class the frame shows.
    virtual TDomainClass GetInfoClass() const = 0;
    // Shows the fields of the record (nullptr shows nothing).
    virtual void SetInfoObject(TInfoObject* AInfoObject) = 0;
    virtual void SetReadOnly(bool AReadOnly);

    // Registers the frame class for a record class, by the record class's name
    // (letter case counts); a later registration for the same class replaces
    // the earlier one.
    static void RegisterInfoDetailsFrame(TDomainClass AInfoClass, TInfoDetailsFrameClass AFrameClass);
    // Takes a registration back (a unit that goes away, a test).
    static void UnRegisterInfoDetailsFrame(TDomainClass AInfoClass);
    // The frame class registered for the record class's name, nullptr when none.
    static TInfoDetailsFrameClass GetInfoDetailsFrameClass(TDomainClass AInfoClass);
};
