#pragma once

// The small vocabulary of contacts: name orders, title orders, name entry modes,
// genders and the parts of an address, with their names in the current
// language and the picker lists; and the order in which address parts are
// entered.

#include "OptionTypes.h"

#include <QString>

#include <array>
#include <functional>

class TStringList;

// Stored as its ordinal in the contact row.
enum class TGenderType { gtMale, gtFemale, gtUnknown };

// The five parts of an address. Each has a letter in the text form of
// TEnterAddressOrder: a street, c city, s state, z ZIP code, r country.
enum class TContactAddressPart { capStreet, capCity, capState, capZipcode, capCountry };

class TContactTypesUtils {
public:
    // The names in the current language; a value outside its enumeration gives
    // the empty text, as does gtUnknown.
    static QString GetFullNameOrderName(TFullNameOrder AFullNameOrder);
    static QString GetContactTitleOrderName(TContactTitleOrder AContactTitleOrder);
    static QString GetEnterContactNameKindName(TEnterContactNameKind AEnterContactNameKind);
    static QString GetEnterPartialNameOrderName(TEnterPartialNameOrder AEnterPartialNameOrder);
    static QString GetAddressPartName(TContactAddressPart AAddressPart);
    static QString GenderTypeToStr(TGenderType AGenderType);

    // Clears the list and adds every value's name in ordinal order, the value
    // as the item's object (one change notice for the whole fill).
    static void FillFullNameOrderList(TStringList& AStrings);
    static void FillContactTitleOrderList(TStringList& AStrings);
    static void FillEnterContactNameKindList(TStringList& AStrings);
    static void FillEnterPartialNameOrderList(TStringList& AStrings);

    // The index of the item whose object is the value; -1 when none.
    static int IndexOfFullNameOrder(const TStringList& AStrings, TFullNameOrder AValue);
    static int IndexOfContactTitleOrder(const TStringList& AStrings, TContactTitleOrder AValue);
    static int IndexOfEnterContactNameKind(const TStringList& AStrings, TEnterContactNameKind AValue);
    static int IndexOfEnterPartialNameOrder(const TStringList& AStrings, TEnterPartialNameOrder AValue);

    // The value kept as the object of an item of a filled list.
    static TFullNameOrder GetFullNameOrder(const TStringList& AStrings, int AItemIndex);
    static TContactTitleOrder GetContactTitleOrder(const TStringList& AStrings, int AItemIndex);
    static TEnterContactNameKind GetEnterContactNameKind(const TStringList& AStrings, int AItemIndex);
    static TEnterPartialNameOrder GetEnterPartialNameOrder(const TStringList& AStrings, int AItemIndex);

    // True for the stored values 0 to 2.
    static bool GenderTypeInRange(int AGenderType);
    // The gender a text names, letter case ignored: the male name of the current
    // language, "Male" or "M" give gtMale; the female name, "Female" or "F"
    // gtFemale; anything else gtUnknown. The contact import reads genders so.
    static TGenderType StrToGenderType(const QString& AGenderType);
};

// The order in which the five parts of an address are entered. Its text form
// has one letter per part in entry order ("acszr"); the empty text stands for
// the default order, which depends on the system: ZIP code, state, city,
// street, country where the user's language is Chinese as written in mainland
// China, else street, city, state, ZIP code, country.
class TEnterAddressOrder {
public:
    // Whether the system is a Simplified Chinese one; asked each time the
    // default order is set.
    using TSimplChineseSystemCheck = std::function<bool()>;

    // SetAsString of the text.
    explicit TEnterAddressOrder(const QString& AAsString = QString());

    // Empty for the default order, else GetFullAsString.
    QString AsString() const;
    // A text of exactly five lower-case part letters naming every part once sets
    // that order; any other text sets the default order.
    void SetAsString(const QString& AValue);
    // The five part letters in entry order.
    QString GetFullAsString() const;
    bool IsDefault() const { return FIsDefault; }

    // The part at a position 0 to 4; EArgumentOutOfRangeException otherwise.
    TContactAddressPart GetPart(int APosition) const;
    // Positions 1 to 5. Setting a part that differs makes the order no longer
    // the default one.
    TContactAddressPart GetPart1() const { return GetPart(0); }
    TContactAddressPart GetPart2() const { return GetPart(1); }
    TContactAddressPart GetPart3() const { return GetPart(2); }
    TContactAddressPart GetPart4() const { return GetPart(3); }
    TContactAddressPart GetPart5() const { return GetPart(4); }
    void SetPart1(TContactAddressPart AValue) { SetPart(0, AValue); }
    void SetPart2(TContactAddressPart AValue) { SetPart(1, AValue); }
    void SetPart3(TContactAddressPart AValue) { SetPart(2, AValue); }
    void SetPart4(TContactAddressPart AValue) { SetPart(3, AValue); }
    void SetPart5(TContactAddressPart AValue) { SetPart(4, AValue); }

    // Replaces the check of the default order (tests); an empty function
    // restores the system's own (TqvUtils::IsSimplChineseSystem).
    static void SetSimplChineseSystemCheck(TSimplChineseSystemCheck ACheck);

private:
    void SetPart(int APosition, TContactAddressPart AValue);
    void SetDefault();

    std::array<TContactAddressPart, 5> FParts{};
    bool FIsDefault = false;
};
