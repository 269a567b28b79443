/*
 * Gives code that works with event and task labels alike a way to reach the static functions of
 * TTaskLabel. Static functions cannot be virtual, so a small class overrides the virtual ones and
 * forwards to them, and LabelClass hands out its one instance.
 */
#include "TaskLabel.h"

#include "XoMultiLang.h"

namespace {

class TTaskLabelClassInfo : public TEventTaskLabelClassInfo {
public:
    using TEventTaskLabelClassInfo::TEventTaskLabelClassInfo;
    QString GetLabelManagerCaption() const override { return TTaskLabel::GetLabelManagerCaption(); }
    bool CanDeleteLabelType(int32_t ALabelType) const override { return TTaskLabel::CanDeleteLabelType(ALabelType); }
    int32_t GetDefaultLabelType() const override { return TTaskLabel::GetDefaultLabelType(); }
    int32_t GetUserDefinedLabelType() const override { return TTaskLabel::GetUserDefinedLabelType(); }
    QString GetLabelTypeName(int32_t ALabelType) const override { return TTaskLabel::GetTaskLabelTypeName(ALabelType); }
    TBuiltInLabel GetBuiltInLabel(int32_t ALabelType) const override { return TTaskLabel::GetBuiltInLabel(ALabelType); }
};

} // namespace

TEventTaskLabelBaseClass TTaskLabel::LabelClass()
{
    // Built on the first call and kept until the program ends, so callers share this pointer and
    // must not delete it.
    static const TTaskLabelClassInfo info(ClassType());
    return &info;
}

QString TTaskLabel::GetLabelManagerCaption()
{
    return TXoRSStore::Sole()->TaskLabels();
}

QString TTaskLabel::GetTaskLabelTypeName(int32_t ATaskLabelType)
{
    return TaskLabelTypeName(ATaskLabelType);
}
