#pragma once

// The labels of tasks (T_TaskLabel).

#include "EventTaskLabelMapperBase.h"

class TTaskLabel : public TEventTaskLabelBase {
    QV_DOMAIN_CLASS(TTaskLabel, TEventTaskLabelBase)
public:
    TTaskLabel() = default;

    // The class functions of task labels.
    static TEventTaskLabelBaseClass LabelClass();
    TEventTaskLabelBaseClass LabelClassType() const override { return LabelClass(); }

    // LabelType as a task label type.
    TTaskLabelType TaskLabelType() const { return static_cast<TTaskLabelType>(LabelType()); }
    void SetTaskLabelType(TTaskLabelType AValue) { SetLabelType(static_cast<int32_t>(AValue)); }

    // "Task Labels".
    static QString GetLabelManagerCaption();
    // Every task label may be removed.
    static bool CanDeleteLabelType(int32_t /*ALabelType*/) { return true; }
    static int32_t GetDefaultLabelType() { return static_cast<int32_t>(TTaskLabelType::tltNone); }
    static int32_t GetUserDefinedLabelType() { return UserDefinedLabelType; }
    // "None" for type 0, "Custom <n>" for any other number.
    static QString GetTaskLabelTypeName(int32_t ATaskLabelType);
    static QString GetTaskLabelTypeName(TTaskLabelType ATaskLabelType)
    {
        return GetTaskLabelTypeName(static_cast<int32_t>(ATaskLabelType));
    }
    static TBuiltInLabel GetBuiltInLabel(int32_t ATaskLabelType) { return BuiltInTaskLabel(ATaskLabelType); }
};

class TTaskLabelMapper : public TEventTaskLabelMapperBase {
    QV_DATA_MAPPER_CLASS(TTaskLabelMapper)
};
