/*
 * Takes gender names from the contact vocabulary and fills a picker from gtMale to gtUnknown, a
 * loop that relies on contiguous ordinals.
 */
#include "ContactUtils.h"

QString TContactUtils::GetGenderName(TGenderType AGender)
{
    return TContactTypesUtils::GenderTypeToStr(AGender);
}

void TContactUtils::FillGenderList(TXoImageComboItems& AItems)
{
    AItems.Items.clear();
    for (int gender = static_cast<int>(TGenderType::gtMale); gender <= static_cast<int>(TGenderType::gtUnknown);
         ++gender)
        AItems.Items.append({GetGenderName(static_cast<TGenderType>(gender)), gender, -1});
}
