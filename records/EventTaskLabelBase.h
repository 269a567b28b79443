#pragma once

// The labels that colour events and tasks: one row per label in T_EventLabel or
// T_TaskLabel. The first twelve rows of a file are the built-in labels of the
// twelve label types (key = type + 1); user labels have the type -1. A label is
// never removed: removing sets its deleted flag, and a later new label takes
// the row over.

#include "EventTaskTypes.h"
#include "Graphics.h"
#include "qvDomainBase.h"

class TEventTaskLabelClassInfo;

// The class of a label kind (a class reference): the class functions of
// TEventLabel or TTaskLabel.
using TEventTaskLabelBaseClass = const TEventTaskLabelClassInfo*;

class TEventTaskLabelBase : public TDomainObject {
    QV_DOMAIN_CLASS(TEventTaskLabelBase, TDomainObject)
public:
    // The label kind of this object.
    virtual TEventTaskLabelBaseClass LabelClassType() const = 0;
    // V_EventLabel or V_TaskLabel, or the table in a file written before the
    // views (TXoDBFileBase::PartRowsRelation).
    static QString ClassGetTableName(TDomainClass AClass);

    bool DeletedFlag() const;
    void SetDeletedFlag(bool AValue);
    int32_t Order() const;
    void SetOrder(int32_t AValue);
    // NoLabelColor (0x20000000) when the label has no colour of its own.
    TColor Color() const;
    void SetColor(TColor AValue);
    // A label type of the kind, or UserDefinedLabelType.
    int32_t LabelType() const;
    void SetLabelType(int32_t AValue);

protected:
    TEventTaskLabelBase() = default;
    // The stored name; when it is empty and the label is not a user label, the
    // name of its type in the current language.
    QString GetName() const override;
};

// The class functions of a label kind. One static instance per kind.
class TEventTaskLabelClassInfo {
public:
    explicit TEventTaskLabelClassInfo(TDomainClass ADomainClass) : FDomainClass(ADomainClass) {}
    TEventTaskLabelClassInfo(const TEventTaskLabelClassInfo&) = delete;
    TEventTaskLabelClassInfo& operator=(const TEventTaskLabelClassInfo&) = delete;
    virtual ~TEventTaskLabelClassInfo() = default;

    TDomainClass DomainClass() const { return FDomainClass; }
    // "V_EventLabel" or "V_TaskLabel" (the table in a file without them).
    QString GetTableName() const { return FDomainClass->GetTableName(); }

    // The title of the label management window of the kind.
    virtual QString GetLabelManagerCaption() const = 0;
    // Whether the user may remove a label of the type.
    virtual bool CanDeleteLabelType(int32_t ALabelType) const = 0;
    virtual int32_t GetDefaultLabelType() const = 0;
    // The type stored for the labels the user makes.
    virtual int32_t GetUserDefinedLabelType() const = 0;
    // The name of a label type in the current language.
    virtual QString GetLabelTypeName(int32_t ALabelType) const = 0;
    // The built-in label of a type: its key and colour ({NullID, NoLabelColor}
    // for a value that is no label type).
    virtual TBuiltInLabel GetBuiltInLabel(int32_t ALabelType) const = 0;

private:
    TDomainClass FDomainClass;
};
