#pragma once

// The labels of events and changed occurrences (T_EventLabel).

#include "EventTaskLabelMapperBase.h"

class TEventLabel : public TEventTaskLabelBase {
    QV_DOMAIN_CLASS(TEventLabel, TEventTaskLabelBase)
public:
    TEventLabel() = default;

    // The class functions of event labels.
    static TEventTaskLabelBaseClass LabelClass();
    TEventTaskLabelBaseClass LabelClassType() const override { return LabelClass(); }

    // LabelType as an event label type.
    TEventLabelType EventLabelType() const { return static_cast<TEventLabelType>(LabelType()); }
    void SetEventLabelType(TEventLabelType AValue) { SetLabelType(static_cast<int32_t>(AValue)); }

    // "Event Labels".
    static QString GetLabelManagerCaption();
    // False for the birthday, anniversary and holiday labels, which records of
    // other kinds are given.
    static bool CanDeleteLabelType(int32_t ALabelType);
    static int32_t GetDefaultLabelType() { return static_cast<int32_t>(TEventLabelType::eltNone); }
    static int32_t GetUserDefinedLabelType() { return UserDefinedLabelType; }
    // The name of an event label type; empty for a value that is none.
    static QString GetEventLabelTypeName(int32_t AEventLabelType);
    static QString GetEventLabelTypeName(TEventLabelType AEventLabelType)
    {
        return GetEventLabelTypeName(static_cast<int32_t>(AEventLabelType));
    }
    static TBuiltInLabel GetBuiltInLabel(int32_t AEventLabelType) { return BuiltInEventLabel(AEventLabelType); }
};

class TEventLabelMapper : public TEventTaskLabelMapperBase {
    QV_DATA_MAPPER_CLASS(TEventLabelMapper)
};
