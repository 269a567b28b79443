#include "EventLabel.h"

#include "XoMultiLang.h"

namespace {

class TEventLabelClassInfo : public TEventTaskLabelClassInfo {
public:
    using TEventTaskLabelClassInfo::TEventTaskLabelClassInfo;
    QString GetLabelManagerCaption() const override { return TEventLabel::GetLabelManagerCaption(); }
    bool CanDeleteLabelType(int32_t ALabelType) const override { return TEventLabel::CanDeleteLabelType(ALabelType); }
    int32_t GetDefaultLabelType() const override { return TEventLabel::GetDefaultLabelType(); }
    int32_t GetUserDefinedLabelType() const override { return TEventLabel::GetUserDefinedLabelType(); }
    QString GetLabelTypeName(int32_t ALabelType) const override
    {
        return TEventLabel::GetEventLabelTypeName(ALabelType);
    }
    TBuiltInLabel GetBuiltInLabel(int32_t ALabelType) const override
    {
        return TEventLabel::GetBuiltInLabel(ALabelType);
    }
};

} // namespace

TEventTaskLabelBaseClass TEventLabel::LabelClass()
{
    static const TEventLabelClassInfo info(ClassType());
    return &info;
}

QString TEventLabel::GetLabelManagerCaption()
{
    return TXoRSStore::Sole()->EventLabels();
}

bool TEventLabel::CanDeleteLabelType(int32_t ALabelType)
{
    switch (ALabelType) {
    case static_cast<int32_t>(TEventLabelType::eltBirthday):
    case static_cast<int32_t>(TEventLabelType::eltAnniversary):
    case static_cast<int32_t>(TEventLabelType::eltHoliday):
        return false;
    default:
        return true;
    }
}

QString TEventLabel::GetEventLabelTypeName(int32_t AEventLabelType)
{
    return EventLabelTypeName(AEventLabelType);
}
