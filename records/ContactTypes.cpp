/*
 * Gives names to the contact enumerations and keeps the order in which address parts are entered.
 * Each name table is indexed by the enumeration's ordinal, and one pair of templates serves them
 * for single names and for filled lists. A filled list carries the ordinal beside each text, which
 * is how the lookups in both directions find their value. The address order is an arrangement of
 * five parts with a five-letter text form; a text that is not a full arrangement gives the default
 * for the system.
 */
#include "ContactTypes.h"

#include "Exception.h"
#include "StateKeepers.h"
#include "StringList.h"
#include "XoMultiLang.h"
#include "qvStrUtils.h"
#include "qvUtils.h"

#include <iterator>

namespace {

using TTextGetter = QString (TXoRSStore::*)() const;

// The names of an enumeration's values, in ordinal order.
const TTextGetter KFullNameOrderNames[] = {
    &TXoRSStore::GetFullNameOrderName_Other,
    &TXoRSStore::GetFullNameOrderName_FML,
    &TXoRSStore::GetFullNameOrderName_LFM,
    &TXoRSStore::GetFullNameOrderName_LcommaFM,
    &TXoRSStore::GetFullNameOrderName_LF,
    &TXoRSStore::GetFullNameOrderName_FL,
    &TXoRSStore::GetFullNameOrderName_FMLCompact,
    &TXoRSStore::GetFullNameOrderName_LFMCompact,
    &TXoRSStore::GetFullNameOrderName_LcommaFMCompact,
    &TXoRSStore::GetFullNameOrderName_LFCompact,
    &TXoRSStore::GetFullNameOrderName_FLCompact,
};

// The entries run left to right, two to a line, so ordinal 3 is FullNameCompany. A new enumeration
// value needs its entry at the same position here.
const TTextGetter KContactTitleOrderNames[] = {
    &TXoRSStore::GetContactTitleOrderName_Other,           &TXoRSStore::GetContactTitleOrderName_FullName,
    &TXoRSStore::GetContactTitleOrderName_Company,         &TXoRSStore::GetContactTitleOrderName_FullNameCompany,
    &TXoRSStore::GetContactTitleOrderName_CompanyFullName, &TXoRSStore::GetContactTitleOrderName_Nickname,
};

const TTextGetter KEnterContactNameKindNames[] = {
    &TXoRSStore::GetEnterContactNameKindName_EnterPartialName,
    &TXoRSStore::GetEnterContactNameKindName_EnterFullName,
};

const TTextGetter KEnterPartialNameOrderNames[] = {
    &TXoRSStore::GetEnterPartialNameOrderName_FirstNameLastName,
    &TXoRSStore::GetEnterPartialNameOrderName_LastNameFirstName,
};

// Must stay in the same order as the part letters below: ordinal 3 is Zipcode here and 'z' there.
const TTextGetter KAddressPartNames[] = {
    &TXoRSStore::GetContactAddressPartName_Street,  &TXoRSStore::GetContactAddressPartName_City,
    &TXoRSStore::GetContactAddressPartName_State,   &TXoRSStore::GetContactAddressPartName_Zipcode,
    &TXoRSStore::GetContactAddressPartName_Country,
};

// The part letters of the text form, by part ordinal.
constexpr char KAddressPartLetters[] = {'a', 'c', 's', 'z', 'r'};
// Taken from the letter table, so it is 5 now. It is the exact length of a text form and the bound
// of the loops over positions and parts.
constexpr int KAddressPartCount = static_cast<int>(std::size(KAddressPartLetters));

// N comes from the table passed in, so the range check follows the table's length. In a table of
// two names, ordinal 2 gives an empty string instead of reading past the end. The store is asked
// at each call; no text is cached here.
template <std::size_t N> QString NameOf(const TTextGetter (&ANames)[N], int AOrdinal)
{
    if (AOrdinal < 0 || AOrdinal >= static_cast<int>(N))
        return QString();
    return (TXoRSStore::Sole()->*ANames[AOrdinal])();
}

template <std::size_t N> void FillList(TStringList& AStrings, const TTextGetter (&ANames)[N])
{
    // The guard lives until the function returns, so the clearing and the adding belong to one
    // update of the list.
    const TStringListUpdate update(AStrings);
    AStrings.Clear();
    // The ordinal is stored with the text, so finding a value later depends neither on the
    // wording, which differs by language, nor on the row's position.
    for (int ordinal = 0; ordinal < static_cast<int>(N); ++ordinal)
        TStringsUtils::AddObject(AStrings, NameOf(ANames, ordinal), ordinal);
}

TEnterAddressOrder::TSimplChineseSystemCheck& SimplChineseSystemCheck()
{
    // A local static is built at first use, so it exists however early another file's start-up
    // code asks for it. It is returned by reference, which lets the setter below replace it.
    static TEnterAddressOrder::TSimplChineseSystemCheck check;
    // The static makes the registration run once, at the first call, however often the function is
    // called.
    [[maybe_unused]] static const bool kept = KeepState(check);
    return check;
}

bool IsSimplChineseSystem()
{
    const TEnterAddressOrder::TSimplChineseSystemCheck& check = SimplChineseSystemCheck();
    // A check that was set takes precedence; an empty one means that the system itself is asked.
    return check ? check() : TqvUtils::IsSimplChineseSystem();
}

} // namespace

QString TContactTypesUtils::GetFullNameOrderName(TFullNameOrder AFullNameOrder)
{
    return NameOf(KFullNameOrderNames, static_cast<int>(AFullNameOrder));
}

QString TContactTypesUtils::GetContactTitleOrderName(TContactTitleOrder AContactTitleOrder)
{
    return NameOf(KContactTitleOrderNames, static_cast<int>(AContactTitleOrder));
}

QString TContactTypesUtils::GetEnterContactNameKindName(TEnterContactNameKind AEnterContactNameKind)
{
    return NameOf(KEnterContactNameKindNames, static_cast<int>(AEnterContactNameKind));
}

QString TContactTypesUtils::GetEnterPartialNameOrderName(TEnterPartialNameOrder AEnterPartialNameOrder)
{
    return NameOf(KEnterPartialNameOrderNames, static_cast<int>(AEnterPartialNameOrder));
}

QString TContactTypesUtils::GetAddressPartName(TContactAddressPart AAddressPart)
{
    return NameOf(KAddressPartNames, static_cast<int>(AAddressPart));
}

QString TContactTypesUtils::GenderTypeToStr(TGenderType AGenderType)
{
    switch (AGenderType) {
    case TGenderType::gtMale:
        return TXoRSStore::Sole()->GenderTypeName_Male();
    case TGenderType::gtFemale:
        return TXoRSStore::Sole()->GenderTypeName_Female();
    // gtUnknown and values outside the enumeration have no name and give an empty string.
    default:
        return QString();
    }
}

void TContactTypesUtils::FillFullNameOrderList(TStringList& AStrings)
{
    FillList(AStrings, KFullNameOrderNames);
}

void TContactTypesUtils::FillContactTitleOrderList(TStringList& AStrings)
{
    FillList(AStrings, KContactTitleOrderNames);
}

void TContactTypesUtils::FillEnterContactNameKindList(TStringList& AStrings)
{
    FillList(AStrings, KEnterContactNameKindNames);
}

void TContactTypesUtils::FillEnterPartialNameOrderList(TStringList& AStrings)
{
    FillList(AStrings, KEnterPartialNameOrderNames);
}

int TContactTypesUtils::IndexOfFullNameOrder(const TStringList& AStrings, TFullNameOrder AValue)
{
    // Searches by the stored ordinal, so the list must have been filled by the matching fill
    // method above. The three searches below work the same way.
    return TStringsUtils::IndexOfObject(AStrings, static_cast<int>(AValue));
}

int TContactTypesUtils::IndexOfContactTitleOrder(const TStringList& AStrings, TContactTitleOrder AValue)
{
    return TStringsUtils::IndexOfObject(AStrings, static_cast<int>(AValue));
}

int TContactTypesUtils::IndexOfEnterContactNameKind(const TStringList& AStrings, TEnterContactNameKind AValue)
{
    return TStringsUtils::IndexOfObject(AStrings, static_cast<int>(AValue));
}

int TContactTypesUtils::IndexOfEnterPartialNameOrder(const TStringList& AStrings, TEnterPartialNameOrder AValue)
{
    return TStringsUtils::IndexOfObject(AStrings, static_cast<int>(AValue));
}

TFullNameOrder TContactTypesUtils::GetFullNameOrder(const TStringList& AStrings, int AItemIndex)
{
    // The way back from a row to its value: the number stored with the row is cast as it is. A
    // list filled for another enumeration would give a wrong value without an error.
    return static_cast<TFullNameOrder>(TStringsUtils::GetObject(AStrings, AItemIndex));
}

TContactTitleOrder TContactTypesUtils::GetContactTitleOrder(const TStringList& AStrings, int AItemIndex)
{
    return static_cast<TContactTitleOrder>(TStringsUtils::GetObject(AStrings, AItemIndex));
}

TEnterContactNameKind TContactTypesUtils::GetEnterContactNameKind(const TStringList& AStrings, int AItemIndex)
{
    return static_cast<TEnterContactNameKind>(TStringsUtils::GetObject(AStrings, AItemIndex));
}

TEnterPartialNameOrder TContactTypesUtils::GetEnterPartialNameOrder(const TStringList& AStrings, int AItemIndex)
{
    return static_cast<TEnterPartialNameOrder>(TStringsUtils::GetObject(AStrings, AItemIndex));
}

bool TContactTypesUtils::GenderTypeInRange(int AGenderType)
{
    // Relies on gtMale being the lowest ordinal and gtUnknown the highest; gtUnknown itself counts
    // as in range.
    return AGenderType >= static_cast<int>(TGenderType::gtMale) &&
           AGenderType <= static_cast<int>(TGenderType::gtUnknown);
}

TGenderType TContactTypesUtils::StrToGenderType(const QString& AGenderType)
{
    // Accepts the name in the current language, the English word or its first letter, in upper or
    // lower case, so "m", "MALE" and the local name all give gtMale. The text is compared whole
    // and is not trimmed: "M " with a blank is no match.
    auto names = [&AGenderType](const QString& ALocalName, const char* AWord, const char* ALetter) {
        return AGenderType.compare(ALocalName, Qt::CaseInsensitive) == 0 ||
               AGenderType.compare(QLatin1String(AWord), Qt::CaseInsensitive) == 0 ||
               AGenderType.compare(QLatin1String(ALetter), Qt::CaseInsensitive) == 0;
    };
    if (names(GenderTypeToStr(TGenderType::gtMale), "Male", "M"))
        return TGenderType::gtMale;
    if (names(GenderTypeToStr(TGenderType::gtFemale), "Female", "F"))
        return TGenderType::gtFemale;
    // A text that matches neither gender is no error.
    return TGenderType::gtUnknown;
}

TEnterAddressOrder::TEnterAddressOrder(const QString& AAsString)
{
    SetAsString(AAsString);
}

QString TEnterAddressOrder::AsString() const
{
    // A default order is written as an empty text, which SetAsString turns into the default again.
    // The order therefore follows the system on which it is read, not the one on which it was
    // written.
    return FIsDefault ? QString() : GetFullAsString();
}

void TEnterAddressOrder::SetAsString(const QString& AValue)
{
    // Cleared first for a valid text; the fallback at the end sets it again. A text that spells
    // out the default order thus still counts as chosen by the user.
    FIsDefault = false;
    if (AValue.size() == KAddressPartCount) {
        // Collected apart from FParts, so a text that fails halfway leaves no mixed order behind.
        std::array<TContactAddressPart, KAddressPartCount> parts{};
        bool seen[KAddressPartCount] = {};
        int seenCount = 0;
        for (int position = 0; position < KAddressPartCount; ++position) {
            for (int part = 0; part < KAddressPartCount; ++part) {
                // Letters are matched exactly, so "ACSZR" is not accepted. An unknown letter
                // matches no part, and the count of seen parts then falls short.
                if (AValue[position] != QLatin1Char(KAddressPartLetters[part]))
                    continue;
                parts[position] = static_cast<TContactAddressPart>(part);
                // Repeated letters count once: "aacsz" has the right length but reaches just 4, so
                // it is refused, while "zscar" reaches 5.
                if (!seen[part]) {
                    seen[part] = true;
                    ++seenCount;
                }
                break;
            }
        }
        // Five positions with five different parts mean that each part occurs exactly once.
        if (seenCount == KAddressPartCount) {
            FParts = parts;
            return;
        }
    }
    // Reached for an empty text, a wrong length, an unknown letter or a repeated one.
    SetDefault();
}

QString TEnterAddressOrder::GetFullAsString() const
{
    // Also spells out a default order, unlike AsString: "zscar" on a Simplified Chinese system and
    // "acszr" elsewhere.
    QString result;
    for (TContactAddressPart part : FParts)
        result += QLatin1Char(KAddressPartLetters[static_cast<int>(part)]);
    return result;
}

TContactAddressPart TEnterAddressOrder::GetPart(int APosition) const
{
    // Positions run from 0 to 4; any other raises an exception.
    if (APosition < 0 || APosition >= KAddressPartCount)
        throw EArgumentOutOfRangeException::ForIndex(APosition, KAddressPartCount);
    return FParts[APosition];
}

void TEnterAddressOrder::SetPart(int APosition, TContactAddressPart AValue)
{
    // Setting the part that is already there keeps a default order a default. A real change makes
    // it the user's own. Swapping two parts takes two calls, and between them one part stands
    // twice, a state whose text SetAsString would not accept.
    if (FParts[APosition] == AValue)
        return;
    FParts[APosition] = AValue;
    FIsDefault = false;
}

void TEnterAddressOrder::SetDefault()
{
    using P = TContactAddressPart;
    // The system is asked at each call, so the result can differ after another check has been set.
    // The country comes last in both orders.
    if (IsSimplChineseSystem())
        FParts = {P::capZipcode, P::capState, P::capCity, P::capStreet, P::capCountry};
    else
        FParts = {P::capStreet, P::capCity, P::capState, P::capZipcode, P::capCountry};
    FIsDefault = true;
}

void TEnterAddressOrder::SetSimplChineseSystemCheck(TSimplChineseSystemCheck ACheck)
{
    // Affects defaults set from now on; orders that already exist keep their parts. Passing an
    // empty check goes back to asking the system.
    SimplChineseSystemCheck() = std::move(ACheck);
}
