#pragma once

// Helpers of the contact kind used by the editors, the lists and the import.

#include "ContactTypes.h"
#include "XoTypes.h"

#include <QString>

class TContactUtils {
public:
    // As TContactTypesUtils::GenderTypeToStr.
    static QString GetGenderName(TGenderType AGender);
    // Clears the items and adds one per gender in ordinal order: its name (empty
    // for gtUnknown), the ordinal as value, no picture.
    static void FillGenderList(TXoImageComboItems& AItems);
    // Copies a contact's company and business address, phones, fax and web page
    // to another contact, in this order: Company, BusinessStreet, BusinessCity,
    // BusinessState, BusinessZipcode, BusinessCountry, BusinessPhone to
    // BusinessPhone4, BusinessFax, BusinessWebPage. Department, office, job
    // title, supervisor and assistant stay as they are. Works on any class with
    // those properties (the contact record).
    template <class TContactLike> static void CopyBusinessInfos(const TContactLike* AFrom, TContactLike* ATo);
};

template <class TContactLike> void TContactUtils::CopyBusinessInfos(const TContactLike* AFrom, TContactLike* ATo)
{
    ATo->SetCompany(AFrom->Company());
    ATo->SetBusinessStreet(AFrom->BusinessStreet());
    ATo->SetBusinessCity(AFrom->BusinessCity());
    ATo->SetBusinessState(AFrom->BusinessState());
    ATo->SetBusinessZipcode(AFrom->BusinessZipcode());
    ATo->SetBusinessCountry(AFrom->BusinessCountry());
    ATo->SetBusinessPhone(AFrom->BusinessPhone());
    ATo->SetBusinessPhone2(AFrom->BusinessPhone2());
    ATo->SetBusinessPhone3(AFrom->BusinessPhone3());
    ATo->SetBusinessPhone4(AFrom->BusinessPhone4());
    ATo->SetBusinessFax(AFrom->BusinessFax());
    ATo->SetBusinessWebPage(AFrom->BusinessWebPage());
}
