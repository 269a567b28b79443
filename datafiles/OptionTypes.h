#pragma once

// Enumerations of the user options and the locale defaults. Every one is stored
// as its ordinal, so the order is part of the options file's format.

// How a contact's name is typed in.
enum class TEnterContactNameKind { ecnkEnterPartialName, ecnkEnterFullName };

// The order of the name fields when the name is typed in parts.
enum class TEnterPartialNameOrder { epnoFirstNameLastName, epnoLastNameFirstName };

// How a full name is put together from first (F), middle (M) and last (L) names.
enum class TFullNameOrder {
    fnoOther,
    fnoFML,
    fnoLFM,
    fnoLcommaFM,
    fnoLF,
    fnoFL,
    fnoFMLCompact,
    fnoLFMCompact,
    fnoLcommaFMCompact,
    fnoLFCompact,
    fnoFLCompact
};

// What a contact's title shows.
enum class TContactTitleOrder {
    ctoOther,
    ctoFullName,
    ctoCompany,
    ctoFullNameCompany,
    ctoCompanyFullName,
    ctoNickname
};

enum class TMailingAddressType { matBusiness, matHome, matOther, matNone };

// What the calendar shows of the Chinese lunisolar calendar.
enum class TShowLunarOption { sloOnlyShowLunar, sloOnlyShowZodiac, sloShowLunarAndZodiac };

// When a reminder of an event or task goes off.
enum class TRemindType { rtNoRemind, rtBeforeStartTime, rtBeforeEndTime, rtAtSpecialTime };

// The reading direction of the interface.
enum class TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };

// An ordinal read from a settings file as an enumeration value; ADefault when the
// number is no value of the enumeration (its last value is ALast).
template <class TEnum> TEnum OrdinalToEnum(int AOrdinal, TEnum ALast, TEnum ADefault)
{
    if (AOrdinal < 0 || AOrdinal > static_cast<int>(ALast))
        return ADefault;
    return static_cast<TEnum>(AOrdinal);
}
