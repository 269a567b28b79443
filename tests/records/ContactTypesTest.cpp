/*
 * Checks the parts of the contact code that need no data file: the names of the enumerated values
 * and the lists built from them, genders read from text, the copy of business data, and the order
 * in which the parts of an address are entered. The tests mostly run a table of inputs and
 * expected results through one loop. Two settings are shared by the whole program, the language of
 * the texts and the answer to whether the system is Chinese. TGermanTexts and
 * EnterAddressOrderTest change them and put them back, since other tests here compare with English
 * names.
 */
#include "AnsiCodePage.h"
#include "ContactTypes.h"
#include "ContactUtils.h"
#include "StringList.h"
#include "TestSupport.h"
#include "qvMultiLang.h"
#include "qvUtils.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>
namespace {

// Switches the texts to a German language file of a private language folder
// for one test, and back to English afterwards (through the engine, so its
// listeners follow); the stored language choice and the code page are put back
// as they were.
class TGermanTexts {
public:
    // The old state is read before anything is changed. Localize may write the new choice to the
    // same file, and a copy taken after it could hold the German choice.
    TGermanTexts()
    {
        FChoiceFile = TqvMultiLang::LanguageIniFileName();
        // Kept apart from the content, because a missing file and an empty one both read as empty
        // bytes, but the destructor must remove the one and write the other.
        FHadChoice = QFile::exists(FChoiceFile);
        FChoice = ReadWholeFile(FChoiceFile);
        FCodePage = TAnsiCodePage::Name();
        TqvMultiLang::SetLanguagePath(FDir.Path());
        // The file must be in the folder before Localize asks for it by name. The three bytes in
        // front are the UTF-8 byte order mark, which toUtf8 does not add; they mark the encoding
        // that the ä of Männlich needs.
        FDir.WriteFile(QStringLiteral("German.lng"),
                       QByteArray("\xEF\xBB\xBF") +
                           QStringLiteral("[General]\r\nLanguageName=Deutsch\r\nLangID=07\r\nSubLangIDs=01\r\n"
                                          "[Strings]\r\nGenderTypeName_Male=Männlich\r\n"
                                          "GenderTypeName_Female=Weiblich\r\n")
                               .toUtf8());
        TqvMultiLang::Sole()->Localize(QStringLiteral("German.lng"), false);
    }

    ~TGermanTexts()
    {
        // The choice file is put back last. Localize may store English as the new choice, and a
        // file restored before this call could be overwritten by it.
        TqvMultiLang::Sole()->Localize(QStringLiteral("English.lng"), false);
        TqvMultiLang::SetLanguagePath(QString());
        TAnsiCodePage::SetName(FCodePage);
        if (FHadChoice) {
            QFile file(FChoiceFile);
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                file.write(FChoice);
        } else {
            QFile::remove(FChoiceFile);
        }
    }

private:
    // Members are destroyed after the body of the destructor, so the private folder still exists
    // while English is being loaded.
    TTestDir FDir;
    QString FChoiceFile;
    bool FHadChoice = false;
    QByteArray FChoice;
    QByteArray FCodePage;
};

// A contact as far as the business copy reads and writes it.
class TFakeContact {
public:
// Makes a getter, a setter and a public field from one name; Company gives Company(), SetCompany()
// and FCompany. The copy finds the methods by these names alone, since the class shares no base
// with TContact. The tests reach the fields through pointers.
#define FAKE_PROPERTY(AName)                                                                                           \
    QString AName() const                                                                                              \
    {                                                                                                                  \
        return F##AName;                                                                                               \
    }                                                                                                                  \
    void Set##AName(const QString& AValue)                                                                             \
    {                                                                                                                  \
        F##AName = AValue;                                                                                             \
    }                                                                                                                  \
    QString F##AName;
    FAKE_PROPERTY(Company)
    FAKE_PROPERTY(BusinessStreet)
    FAKE_PROPERTY(BusinessCity)
    FAKE_PROPERTY(BusinessState)
    FAKE_PROPERTY(BusinessZipcode)
    FAKE_PROPERTY(BusinessCountry)
    FAKE_PROPERTY(BusinessPhone)
    FAKE_PROPERTY(BusinessPhone2)
    FAKE_PROPERTY(BusinessPhone3)
    FAKE_PROPERTY(BusinessPhone4)
    FAKE_PROPERTY(BusinessFax)
    FAKE_PROPERTY(BusinessWebPage)
    FAKE_PROPERTY(Department)
    FAKE_PROPERTY(Office)
    FAKE_PROPERTY(WorkPosition)
    FAKE_PROPERTY(Chief)
    FAKE_PROPERTY(Assistant)
#undef FAKE_PROPERTY
};

class EnterAddressOrderTest : public ::testing::Test {
protected:
    // Without this the answer set by one test would stay in force for later ones. A null check
    // makes the order ask the real system again.
    void TearDown() override { TEnterAddressOrder::SetSimplChineseSystemCheck(nullptr); }

    void SetChineseSystem(bool AValue)
    {
        // The value is captured by copy, because the function is called long after this method has
        // returned.
        TEnterAddressOrder::SetSimplChineseSystemCheck([AValue] { return AValue; });
    }
};

} // namespace

TEST(ContactTypesUtils, ValuesHaveTheirNamesAndValuesOutsideTheirTablesNone)
{
    using U = TContactTypesUtils;
    // Each enumeration is also tried one past its last value, such as 11 for the full name orders,
    // and must give an empty text and not read beyond its table. gtUnknown is a valid value whose
    // name is empty too, so an empty name alone does not prove a value invalid.
    struct TCase {
        QString Actual;
        const char* Expected;
    } cases[] = {
        {U::GetFullNameOrderName(TFullNameOrder::fnoOther), "Other"},
        {U::GetFullNameOrderName(TFullNameOrder::fnoFML), "[First Name] [Middle Name] [Last Name]"},
        {U::GetFullNameOrderName(TFullNameOrder::fnoLFM), "[Last Name] [First Name] [Middle Name]"},
        {U::GetFullNameOrderName(TFullNameOrder::fnoLcommaFM), "[Last Name], [First Name] [Middle Name]"},
        {U::GetFullNameOrderName(TFullNameOrder::fnoLF), "[Last Name] [First Name]"},
        {U::GetFullNameOrderName(TFullNameOrder::fnoFL), "[First Name] [Last Name]"},
        {U::GetFullNameOrderName(TFullNameOrder::fnoFMLCompact), "[First Name][Middle Name][Last Name]"},
        {U::GetFullNameOrderName(TFullNameOrder::fnoLFMCompact), "[Last Name][First Name][Middle Name]"},
        {U::GetFullNameOrderName(TFullNameOrder::fnoLcommaFMCompact), "[Last Name],[First Name][Middle Name]"},
        {U::GetFullNameOrderName(TFullNameOrder::fnoLFCompact), "[Last Name][First Name]"},
        {U::GetFullNameOrderName(TFullNameOrder::fnoFLCompact), "[First Name][Last Name]"},
        {U::GetFullNameOrderName(static_cast<TFullNameOrder>(11)), ""},
        {U::GetFullNameOrderName(static_cast<TFullNameOrder>(-1)), ""},
        {U::GetContactTitleOrderName(TContactTitleOrder::ctoOther), "Other"},
        {U::GetContactTitleOrderName(TContactTitleOrder::ctoFullName), "Full Name"},
        {U::GetContactTitleOrderName(TContactTitleOrder::ctoCompany), "Company Name"},
        {U::GetContactTitleOrderName(TContactTitleOrder::ctoFullNameCompany), "[Full Name], [Company Name]"},
        {U::GetContactTitleOrderName(TContactTitleOrder::ctoCompanyFullName), "[Company Name], [Full Name]"},
        {U::GetContactTitleOrderName(TContactTitleOrder::ctoNickname), "Nickname"},
        {U::GetContactTitleOrderName(static_cast<TContactTitleOrder>(6)), ""},
        {U::GetEnterContactNameKindName(TEnterContactNameKind::ecnkEnterPartialName), "Enter First and Last Name"},
        {U::GetEnterContactNameKindName(TEnterContactNameKind::ecnkEnterFullName), "Enter Full Name"},
        {U::GetEnterContactNameKindName(static_cast<TEnterContactNameKind>(2)), ""},
        {U::GetEnterPartialNameOrderName(TEnterPartialNameOrder::epnoFirstNameLastName),
         "Enter First Name, then Last Name"},
        {U::GetEnterPartialNameOrderName(TEnterPartialNameOrder::epnoLastNameFirstName),
         "Enter Last Name, then First Name"},
        {U::GetEnterPartialNameOrderName(static_cast<TEnterPartialNameOrder>(2)), ""},
        {U::GetAddressPartName(TContactAddressPart::capStreet), "Street"},
        {U::GetAddressPartName(TContactAddressPart::capCity), "City"},
        {U::GetAddressPartName(TContactAddressPart::capState), "State"},
        {U::GetAddressPartName(TContactAddressPart::capZipcode), "ZIP Code"},
        {U::GetAddressPartName(TContactAddressPart::capCountry), "Country/Region"},
        {U::GetAddressPartName(static_cast<TContactAddressPart>(5)), ""},
        {U::GenderTypeToStr(TGenderType::gtMale), "Male"},
        {U::GenderTypeToStr(TGenderType::gtFemale), "Female"},
        {U::GenderTypeToStr(TGenderType::gtUnknown), ""},
        {U::GenderTypeToStr(static_cast<TGenderType>(3)), ""},
        {TContactUtils::GetGenderName(TGenderType::gtFemale), "Female"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(c.Actual, QString::fromLatin1(c.Expected));
}

TEST(ContactTypesUtils, ListsHoldEveryValueInOrderWithTheValueAsObject)
{
    using U = TContactTypesUtils;
    // Each list has its own enumeration type. The functions here take and return plain int and
    // cast inside, so that one loop can check the four lists alike.
    struct TCase {
        const char* Name;
        std::function<void(TStringList&)> Fill;
        int Count;
        std::function<int(const TStringList&, int)> IndexOf;
        std::function<int(const TStringList&, int)> Get;
        QString FirstName;
    } cases[] = {
        {"full name orders", U::FillFullNameOrderList, 11,
         [](const TStringList& L, int V) { return U::IndexOfFullNameOrder(L, static_cast<TFullNameOrder>(V)); },
         [](const TStringList& L, int I) { return static_cast<int>(U::GetFullNameOrder(L, I)); },
         U::GetFullNameOrderName(TFullNameOrder::fnoOther)},
        {"title orders", U::FillContactTitleOrderList, 6,
         [](const TStringList& L, int V) { return U::IndexOfContactTitleOrder(L, static_cast<TContactTitleOrder>(V)); },
         [](const TStringList& L, int I) { return static_cast<int>(U::GetContactTitleOrder(L, I)); },
         U::GetContactTitleOrderName(TContactTitleOrder::ctoOther)},
        {"name entry kinds", U::FillEnterContactNameKindList, 2,
         [](const TStringList& L, int V) {
             return U::IndexOfEnterContactNameKind(L, static_cast<TEnterContactNameKind>(V));
         },
         [](const TStringList& L, int I) { return static_cast<int>(U::GetEnterContactNameKind(L, I)); },
         U::GetEnterContactNameKindName(TEnterContactNameKind::ecnkEnterPartialName)},
        {"partial name orders", U::FillEnterPartialNameOrderList, 2,
         [](const TStringList& L, int V) {
             return U::IndexOfEnterPartialNameOrder(L, static_cast<TEnterPartialNameOrder>(V));
         },
         [](const TStringList& L, int I) { return static_cast<int>(U::GetEnterPartialNameOrder(L, I)); },
         U::GetEnterPartialNameOrderName(TEnterPartialNameOrder::epnoFirstNameLastName)},
    };
    for (const TCase& c : cases) {
        TStringList list;
        EXPECT_EQ(c.IndexOf(list, 0), -1) << c.Name;
        list.AddObject(QStringLiteral("stale"), 7);
        int changes = 0;
        // Attached after the stale entry is added, so that only the filling is counted. The old
        // entry is removed and up to eleven new ones are added, yet listeners must hear of one
        // change.
        list.SetOnChange([&changes](TStringList*) { ++changes; });
        c.Fill(list);
        EXPECT_EQ(changes, 1) << c.Name;
        // An assertion that ends the test, because the loops below use positions up to this count.
        ASSERT_EQ(list.Count(), c.Count) << c.Name;
        EXPECT_EQ(list[0], c.FirstName) << c.Name;
        for (int value = 0; value < c.Count; ++value) {
            EXPECT_EQ(list.Objects(value), value) << c.Name;
            EXPECT_EQ(c.Get(list, value), value) << c.Name;
        }
        // Found by value, also after the user's list was reordered.
        list.SetSorted(true);
        // After sorting, position and value no longer agree: among the title orders "Other" has
        // the value 0 but comes after "Company Name". The search must therefore go by the stored
        // object and not use the value as a position. A value one past the last must still give
        // -1.
        for (int value = 0; value < c.Count; ++value)
            EXPECT_EQ(list.Objects(c.IndexOf(list, value)), value) << c.Name;
        EXPECT_EQ(c.IndexOf(list, c.Count), -1) << c.Name;
        EXPECT_EQ(list.IndexOf(QStringLiteral("stale")), -1) << c.Name;
    }
}

TEST(ContactTypesUtils, GendersInRangeAndFromText)
{
    for (int value : {-1, 0, 1, 2, 3})
        EXPECT_EQ(TContactTypesUtils::GenderTypeInRange(value), value >= 0 && value <= 2) << value;
    // A text counts if it is the whole name or its first letter, in either case. Nothing is
    // trimmed and no other beginning is accepted, so " M", "Ma" and "Males" all give gtUnknown.
    // While the texts are English the German word is unknown as well.
    struct TCase {
        const char* Text;
        TGenderType Gender;
    } cases[] = {
        {"Male", TGenderType::gtMale},     {"male", TGenderType::gtMale},        {"M", TGenderType::gtMale},
        {"m", TGenderType::gtMale},        {"Female", TGenderType::gtFemale},    {"FEMALE", TGenderType::gtFemale},
        {"f", TGenderType::gtFemale},      {"F", TGenderType::gtFemale},         {"x", TGenderType::gtUnknown},
        {"", TGenderType::gtUnknown},      {" M", TGenderType::gtUnknown},       {"Ma", TGenderType::gtUnknown},
        {"Males", TGenderType::gtUnknown}, {"Männlich", TGenderType::gtUnknown}, {"W", TGenderType::gtUnknown},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TContactTypesUtils::StrToGenderType(QString::fromUtf8(c.Text)), c.Gender) << c.Text;
}

TEST(ContactTypesUtils, GendersAreAlsoReadInTheCurrentLanguage)
{
    {
        // Lives in a block of its own, so that English is back before the last two checks. A
        // failed assertion leaves the block too and still runs the destructor.
        TGermanTexts german;
        ASSERT_EQ(TContactTypesUtils::GenderTypeToStr(TGenderType::gtMale), QStringLiteral("Männlich"));
        // The English names and letters are still read beside the German names, so "Male" and "F"
        // keep their meaning. The single letters do not follow the language: "W" is unknown
        // although Weiblich is a name now. "MÄNNLICH" needs a comparison that knows the two cases
        // of ä.
        struct TCase {
            const char* Text;
            TGenderType Gender;
        } cases[] = {
            {"Männlich", TGenderType::gtMale},   {"MÄNNLICH", TGenderType::gtMale}, {"männlich", TGenderType::gtMale},
            {"weiblich", TGenderType::gtFemale}, {"Male", TGenderType::gtMale},     {"F", TGenderType::gtFemale},
            {"W", TGenderType::gtUnknown},       {"Weib", TGenderType::gtUnknown},
        };
        for (const TCase& c : cases)
            EXPECT_EQ(TContactTypesUtils::StrToGenderType(QString::fromUtf8(c.Text)), c.Gender) << c.Text;
        TXoImageComboItems items;
        TContactUtils::FillGenderList(items);
        ASSERT_EQ(items.Items.size(), 3);
        EXPECT_EQ(items.Items[1].Description, QStringLiteral("Weiblich"));
    }
    EXPECT_EQ(TContactTypesUtils::GenderTypeToStr(TGenderType::gtMale), QStringLiteral("Male"));
    EXPECT_EQ(TContactTypesUtils::StrToGenderType(QStringLiteral("männlich")), TGenderType::gtUnknown);
}

TEST(ContactUtils, TheGenderListHasEveryGenderWithoutPictures)
{
    TXoImageComboItems items;
    // An entry from before, which the filling must replace and not add to; the comparison of the
    // whole list below would show it.
    items.Items.append({QStringLiteral("stale"), 9, 4});
    TContactUtils::FillGenderList(items);
    // The position equals the value of the gender. gtUnknown is listed with an empty text, so that
    // it can be chosen too, and -1 means that the entry has no picture.
    const QList<TXoImageComboItem> expected = {
        {QStringLiteral("Male"), 0, -1},
        {QStringLiteral("Female"), 1, -1},
        {QString(), 2, -1},
    };
    EXPECT_EQ(items.Items, expected);
}

TEST(ContactUtils, TheBusinessCopyTakesCompanyAddressPhonesFaxAndWebPageOnly)
{
    TFakeContact from;
    TFakeContact to;
    // Both arrays name the fields in the same order, and the loops pair them by position. The
    // copied fields come first, twelve of them, so a field added to the copy has to go before
    // FDepartment in both arrays and raise KCopied.
    QString* fromFields[] = {
        &from.FCompany,         &from.FBusinessStreet,  &from.FBusinessCity,  &from.FBusinessState,
        &from.FBusinessZipcode, &from.FBusinessCountry, &from.FBusinessPhone, &from.FBusinessPhone2,
        &from.FBusinessPhone3,  &from.FBusinessPhone4,  &from.FBusinessFax,   &from.FBusinessWebPage,
        &from.FDepartment,      &from.FOffice,          &from.FWorkPosition,  &from.FChief,
        &from.FAssistant,
    };
    QString* toFields[] = {
        &to.FCompany,         &to.FBusinessStreet,  &to.FBusinessCity,   &to.FBusinessState,  &to.FBusinessZipcode,
        &to.FBusinessCountry, &to.FBusinessPhone,   &to.FBusinessPhone2, &to.FBusinessPhone3, &to.FBusinessPhone4,
        &to.FBusinessFax,     &to.FBusinessWebPage, &to.FDepartment,     &to.FOffice,         &to.FWorkPosition,
        &to.FChief,           &to.FAssistant,
    };
    constexpr int KCopied = 12;
    // Each field gets a text of its own, so that a value copied into the wrong field, or a field
    // left out, is noticed.
    for (int i = 0; i < static_cast<int>(std::size(fromFields)); ++i) {
        *fromFields[i] = QStringLiteral("from %1").arg(i);
        *toFields[i] = QStringLiteral("to %1").arg(i);
    }
    // An empty value is copied too.
    from.FBusinessFax.clear();
    TContactUtils::CopyBusinessInfos(&from, &to);
    // Position 10 is the fax, which was cleared and must arrive empty and not stay "to 10".
    // Position 12, the department, is the first that must keep its own text, "to 12".
    for (int i = 0; i < static_cast<int>(std::size(toFields)); ++i)
        EXPECT_EQ(*toFields[i], i < KCopied ? *fromFields[i] : QStringLiteral("to %1").arg(i)) << i;
}

TEST_F(EnterAddressOrderTest, TextsOfFiveDifferentPartLettersKeepTheirOrderOthersGiveTheDefault)
{
    SetChineseSystem(false);
    // The letters stand for street (a), city (c), state (s), ZIP code (z) and country (r), in
    // small letters only. "zscaa" has five letters but repeats a and lacks r, so it is refused
    // just like a text that is too short or too long.
    struct TCase {
        const char* Text;
        bool Kept;
    } cases[] = {
        {"zscar", true}, {"acszr", true},   {"rzsca", true}, {"zscaa", false}, {"ZSCAR", false},
        {"zsca", false}, {"zscarr", false}, {"", false},     {"zscax", false}, {"zsc r", false},
    };
    for (const TCase& c : cases) {
        const QString text = QString::fromLatin1(c.Text);
        TEnterAddressOrder order(text);
        // A refused text leaves AsString empty while GetFullAsString gives the default. The two
        // differ so that an order left at the default can be told from a chosen one: "acszr" is
        // the default's own text, yet when given explicitly it does not count as the default.
        EXPECT_EQ(order.IsDefault(), !c.Kept) << c.Text;
        EXPECT_EQ(order.AsString(), c.Kept ? text : QString()) << c.Text;
        EXPECT_EQ(order.GetFullAsString(), c.Kept ? text : QStringLiteral("acszr")) << c.Text;
    }
    // Setting a text replaces what was there.
    TEnterAddressOrder order(QStringLiteral("zscar"));
    order.SetAsString(QStringLiteral("bad"));
    EXPECT_TRUE(order.IsDefault());
    order.SetAsString(QStringLiteral("rasmz"));
    EXPECT_EQ(order.GetFullAsString(), QStringLiteral("acszr"));
    order.SetAsString(QStringLiteral("razsc"));
    EXPECT_EQ(order.AsString(), QStringLiteral("razsc"));
}

TEST_F(EnterAddressOrderTest, TheDefaultFollowsTheSystemsLanguage)
{
    // Set before the object is made, since the constructor already settles the default and asks
    // for the system's language.
    SetChineseSystem(true);
    TEnterAddressOrder chinese;
    EXPECT_TRUE(chinese.IsDefault());
    EXPECT_EQ(chinese.AsString(), QString());
    EXPECT_EQ(chinese.GetFullAsString(), QStringLiteral("zscar"));
    // The system is asked whenever the default is set.
    SetChineseSystem(false);
    chinese.SetAsString(QString());
    EXPECT_EQ(chinese.GetFullAsString(), QStringLiteral("acszr"));
    // Without a check of its own the order asks the system.
    TEnterAddressOrder::SetSimplChineseSystemCheck(nullptr);
    // The real answer depends on the machine that runs the test, so the expected text is worked
    // out from the same question.
    EXPECT_EQ(TEnterAddressOrder().GetFullAsString(),
              TqvUtils::IsSimplChineseSystem() ? QStringLiteral("zscar") : QStringLiteral("acszr"));
}

TEST_F(EnterAddressOrderTest, PartsByPosition)
{
    SetChineseSystem(false);
    using P = TContactAddressPart;
    // Each letter is one position, counted from 0 in GetPart and from 1 in the named methods:
    // GetPart(0) and GetPart1 both give r, the country. Positions run from 0 to 4, and both
    // neighbours of that range must throw.
    TEnterAddressOrder order(QStringLiteral("rzsca"));
    EXPECT_EQ(order.GetPart1(), P::capCountry);
    EXPECT_EQ(order.GetPart2(), P::capZipcode);
    EXPECT_EQ(order.GetPart3(), P::capState);
    EXPECT_EQ(order.GetPart4(), P::capCity);
    EXPECT_EQ(order.GetPart5(), P::capStreet);
    EXPECT_EQ(order.GetPart(0), P::capCountry);
    EXPECT_EQ(order.GetPart(4), P::capStreet);
    EXPECT_THROW(order.GetPart(5), EArgumentOutOfRangeException);
    EXPECT_THROW(order.GetPart(-1), EArgumentOutOfRangeException);

    // The option page moves parts and stores the full text.
    TEnterAddressOrder page;
    ASSERT_TRUE(page.IsDefault());
    page.SetPart1(P::capStreet); // unchanged: still the default
    EXPECT_TRUE(page.IsDefault());
    // The parts are set one at a time, and the text is checked after both moves: city and street
    // in the first two places turn acszr into caszr. Later r, s and z fill places 3 to 5, which
    // gives carsz.
    page.SetPart1(P::capCity);
    page.SetPart2(P::capStreet);
    EXPECT_FALSE(page.IsDefault());
    EXPECT_EQ(page.AsString(), QStringLiteral("caszr"));
    page.SetPart3(P::capCountry);
    page.SetPart4(P::capState);
    page.SetPart5(P::capZipcode);
    EXPECT_EQ(page.GetFullAsString(), QStringLiteral("carsz"));
    // The full text must survive being stored and read back; its five different letters make it a
    // text that the constructor keeps.
    EXPECT_EQ(TEnterAddressOrder(page.GetFullAsString()).GetFullAsString(), QStringLiteral("carsz"));
}
