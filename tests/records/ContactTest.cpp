// Contacts: the kind's answers and defaults, the composition and splitting of
// names and titles as the user types, their abbreviations, the preparation of
// a save and the values remembered as loaded.

#include "AbbrArithmetic.h"
#include "CalendarMgr.h"
#include "Contact.h"
#include "ContactTestSupport.h"
#include "DataSet.h"
#include "Options.h"
#include "TestSupport.h"
#include "qvMapperRegistry.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QSet>

#include <gtest/gtest.h>

namespace {

using O = TFullNameOrder;

struct TComposeCase {
    O Order;
    const char16_t* First;
    const char16_t* Middle;
    const char16_t* Last;
    const char16_t* Expected;
};

// Separators appear just between parts that have text: with no first name fnoLcommaFM gives
// "Smith", and with only a middle name "Smith Q" without the comma. The compact orders join parts
// when one of them is Chinese, as in 张Tom, but keep the space between Latin words. fnoOther and
// 42, which is no order at all, must give an empty text and not fail.
TEST(ContactNameTest, TheOrdersComposeTheParts)
{
    const TComposeCase cases[] = {
        {O::fnoFML, u"John", u"", u"Smith", u"John Smith"},
        {O::fnoFML, u"John", u"Q", u"Smith", u"John Q Smith"},
        {O::fnoLFM, u"John", u"Q", u"Smith", u"Smith John Q"},
        {O::fnoLcommaFM, u"John", u"", u"Smith", u"Smith, John"},
        {O::fnoLcommaFM, u"", u"", u"Smith", u"Smith"},
        {O::fnoLcommaFM, u"", u"Q", u"Smith", u"Smith Q"},
        {O::fnoLcommaFMCompact, u"John", u"", u"Smith", u"Smith,John"},
        {O::fnoLF, u"John", u"Q", u"Smith", u"Smith John"},
        {O::fnoFL, u"John", u"Q", u"Smith", u"John Smith"},
        {O::fnoFMLCompact, u"John", u"Q", u"Smith", u"John Q Smith"},
        {O::fnoLFCompact, u"三", u"", u"张", u"张三"},
        {O::fnoLFMCompact, u"Tom", u"", u"张", u"张Tom"},
        {O::fnoFLCompact, u"Tom", u"", u"Li 2", u"Tom Li 2"},
        {O::fnoLF, u"三", u"", u"张", u"张 三"},
        {O::fnoFML, u"", u"", u"", u""},
        {O::fnoOther, u"John", u"", u"Smith", u""},
        {static_cast<O>(42), u"John", u"", u"Smith", u""},
    };
    for (const TComposeCase& c : cases)
        EXPECT_EQ(TContactFullNameMgr::ComposeFullName(c.Order, QString::fromUtf16(c.First),
                                                       QString::fromUtf16(c.Middle), QString::fromUtf16(c.Last)),
                  QString::fromUtf16(c.Expected))
            << static_cast<int>(c.Order) << " " << QString::fromUtf16(c.Expected).toStdString();

    using T = TContactTitleOrder;
    // With an empty company the separator goes too: ctoCompanyFullName gives "John Smith" and not
    // ", John Smith". For ctoOther nothing can be composed.
    const QString name = QStringLiteral("John Smith"), company = QStringLiteral("Acme"), nick = QStringLiteral("JS");
    EXPECT_EQ(TContactTitleMgr::ComposeTitle(T::ctoFullNameCompany, name, company, nick), "John Smith, Acme");
    EXPECT_EQ(TContactTitleMgr::ComposeTitle(T::ctoCompanyFullName, name, company, nick), "Acme, John Smith");
    EXPECT_EQ(TContactTitleMgr::ComposeTitle(T::ctoCompanyFullName, name, QString(), nick), "John Smith");
    EXPECT_EQ(TContactTitleMgr::ComposeTitle(T::ctoNickname, name, company, nick), "JS");
    EXPECT_EQ(TContactTitleMgr::ComposeTitle(T::ctoOther, name, company, nick), "");
    EXPECT_TRUE(TContactFullNameMgr::IsLatinText(QString()));
    EXPECT_FALSE(TContactFullNameMgr::IsLatinText(QStringLiteral("Zoë")));
}

class ContactTest : public TContactFileTest {};

TEST_F(ContactTest, TheKindAnswersAndANewContactsDefaults)
{
    TInfoClass kind = TContact::InfoClass();
    EXPECT_EQ(kind->InfoTypeID(), 1);
    EXPECT_EQ(kind->InfoTypeGUID(), TGUID(QStringLiteral("{110E1CE1-5702-4992-8160-FE3E9D078F36}")));
    EXPECT_EQ(kind->GetTableName(), QStringLiteral("V_Contact"));
    EXPECT_EQ(kind->GetNameFieldName(), QStringLiteral("C_FullName"));
    EXPECT_EQ(kind->InfoTypePluralName(), QStringLiteral("Contacts"));
    EXPECT_EQ(kind->TitleOfMyInfos(), QStringLiteral("My Contacts"));
    EXPECT_EQ(kind->NewInfoShortCut(), QStringLiteral("Shift+Ctrl+C"));
    EXPECT_EQ(kind->GetAbbrFieldNames(), QStringList({"C_FullNameAbbr", "C_TitleAbbr"}));
    EXPECT_TRUE(kind->DefaultGeneralViewSetting().ShowDetails);
    EXPECT_EQ(kind->DefaultGeneralViewSetting().CommentWidthPercent, 60.0);
    EXPECT_EQ(TInfoObject::ContactClass(), TContact::ClassType());
    EXPECT_EQ(TDomainClassRegistry::FindClass(QStringLiteral("TContact")), TContact::ClassType());

    // Set before the contact is made, and to something other than the fixture's ctoFullName, so
    // that the check of TitleOrder below can tell the option from a fixed default. FullNameOrder
    // starts as fnoOther although the fixture sets orders for both kinds of names.
    TOptions::Sole()->SetDefaultContactTitleOrder(TContactTitleOrder::ctoCompany);
    auto contact = NewContact();
    EXPECT_FALSE(contact->PhotoFlag());
    EXPECT_EQ(contact->BirthdayCalendarID(), TCalendarMgr::Sole()->GregorianCalendarID());
    EXPECT_EQ(contact->AnniversaryCalendarID(), TCalendarMgr::Sole()->GregorianCalendarID());
    EXPECT_EQ(contact->Birthday(), NullDateTime);
    EXPECT_FALSE(contact->RemindBirthday());
    EXPECT_EQ(contact->FullNameOrder(), O::fnoOther);
    EXPECT_EQ(contact->TitleOrder(), TContactTitleOrder::ctoCompany);
    EXPECT_EQ(contact->Gender(), TGenderType::gtUnknown);
    EXPECT_EQ(contact->MailingAddressType(), TMailingAddressType::matBusiness);
    EXPECT_EQ(contact->HomeCountry(), QStringLiteral("Elbonia"));
    EXPECT_EQ(contact->BusinessCountry(), QStringLiteral("Elbonia"));
    EXPECT_EQ(contact->FieldByName(QStringLiteral("C_CommentIsCompressed")).AsInteger(), 1);
    EXPECT_EQ(contact->Photos()->Count(), 0);
}

// A change of a part composes the full name again, and the title and abbreviations follow. The
// script decides the order: John and Smith use the English default fnoFML, 张 and 三 the other
// default, fnoLFCompact. The Latin name gets no abbreviation.
TEST_F(ContactTest, TypingPartsRecomposesNameTitleOrderAndAbbreviations)
{
    auto contact = NewContact();
    contact->SetFirstName(QStringLiteral("John"));
    contact->SetLastName(QStringLiteral("Smith"));
    EXPECT_EQ(contact->FullName(), QStringLiteral("John Smith"));
    EXPECT_EQ(contact->FullNameOrder(), O::fnoFML);
    EXPECT_EQ(contact->Title(), QStringLiteral("John Smith"));
    EXPECT_EQ(contact->TitleOrder(), TContactTitleOrder::ctoFullName);
    EXPECT_TRUE(contact->FullNameAbbr().isEmpty());
    EXPECT_TRUE(contact->TitleAbbr().isEmpty());
    contact->SetMiddleName(QStringLiteral("Q"));
    EXPECT_EQ(contact->FullName(), QStringLiteral("John Q Smith"));
    EXPECT_EQ(contact->MiddleName(), QStringLiteral("Q"));

    contact->SetFirstName(QString());
    contact->SetMiddleName(QString());
    contact->SetLastName(QString());
    EXPECT_TRUE(contact->FullName().isEmpty());

    auto chinese = NewContact();
    chinese->SetLastName(QStringLiteral("张"));
    chinese->SetFirstName(QStringLiteral("三"));
    EXPECT_EQ(chinese->FullName(), QStringLiteral("张三"));
    EXPECT_EQ(chinese->FullNameOrder(), O::fnoLFCompact);
    EXPECT_EQ(chinese->FullNameAbbr(), QStringLiteral(";zs;"));
    EXPECT_EQ(chinese->Title(), QStringLiteral("张三"));
    EXPECT_EQ(chinese->TitleAbbr(), QStringLiteral(";zs;"));

    // A surname with two readings gives an entry for each.
    chinese->SetLastName(QStringLiteral("长孙"));
    // Until this call the contact holds 长孙 with the old first name 三, so the checks wait for both
    // parts. The surname gives cs and zs, and 无忌 adds wj to each.
    chinese->SetFirstName(QStringLiteral("无忌"));
    EXPECT_EQ(chinese->FullName(), QStringLiteral("长孙无忌"));
    EXPECT_EQ(chinese->FullNameAbbr(), QStringLiteral(";cswj;zswj;"));

    // The suggestions begin with the name as it stands. The sizes match only if no text occurs
    // twice, which needs care: without a middle name fnoLF and fnoLFM both give 长孙 无忌. The
    // assertion stops the test early, as first() must not be called on an empty list.
    QStringList names;
    TContactFullNameMgr::FillFullNameList(chinese.get(), names);
    ASSERT_FALSE(names.isEmpty());
    EXPECT_EQ(names.first(), QStringLiteral("长孙无忌"));
    EXPECT_EQ(names.size(), QSet<QString>(names.begin(), names.end()).size());
    EXPECT_TRUE(names.contains(QStringLiteral("无忌 长孙")));
}

// Two options choose the algorithm and the surname manager, and either may be empty or unusable.
// AutoSetFullNameAbbr is called by hand after each change, so that the value checked comes from
// the options just set.
TEST_F(ContactTest, AbbreviationsFollowTheOptionsAndNeverFail)
{
    auto contact = NewContact();
    contact->SetLastName(QStringLiteral("张"));
    contact->SetFirstName(QStringLiteral("三"));
    // This object is shared by the whole test program. The changes need no undoing here, because
    // the fixture's SetUp sets both options again before its next test.
    TOptions* options = TOptions::Sole();

    // A surname manager without an algorithm: the surname stands alone.
    options->SetAbbrArithmeticGUIDString(QString());
    contact->SetFullName(QStringLiteral("张三"));
    TContactFullNameMgr::AutoSetFullNameAbbr(contact.get());
    EXPECT_EQ(contact->FullNameAbbr(), QStringLiteral(";z;"));

    // An algorithm without a surname manager: the whole name.
    options->SetAbbrArithmeticGUIDString(TChineseAbbrArithmetic::ClassGUID().toString());
    // The text cannot be parsed as a GUID, and that must not throw. The manager stays unusable in
    // the last step too, where the old zs has to be cleared.
    options->SetSurnameManagerGUIDString(QStringLiteral("{not a guid"));
    TContactFullNameMgr::AutoSetFullNameAbbr(contact.get());
    EXPECT_EQ(contact->FullNameAbbr(), QStringLiteral(";zs;"));

    options->SetAbbrArithmeticGUIDString(QString());
    TContactFullNameMgr::AutoSetFullNameAbbr(contact.get());
    EXPECT_TRUE(contact->FullNameAbbr().isEmpty());
}

TEST_F(ContactTest, TypingAFullNameSplitsItWithoutRecomposingIt)
{
    TOptions::Sole()->SetEnterContactNameKind(TEnterContactNameKind::ecnkEnterFullName);
    auto contact = NewContact();
    // The first word becomes the first name, the second the middle name, and the rest the last
    // name with its two spaces kept. Composing the name again from the parts could replace what
    // the user typed.
    contact->SetFullName(QStringLiteral("John Quincy Adams  Smith"));
    EXPECT_EQ(contact->FirstName(), QStringLiteral("John"));
    EXPECT_EQ(contact->MiddleName(), QStringLiteral("Quincy"));
    EXPECT_EQ(contact->LastName(), QStringLiteral("Adams  Smith"));
    EXPECT_EQ(contact->FullName(), QStringLiteral("John Quincy Adams  Smith"));
    EXPECT_EQ(contact->Title(), QStringLiteral("John Quincy Adams  Smith"));

    // The old Quincy is cleared, as two words leave no middle name. Composed under fnoFML the
    // parts read "John Smith" with one space, unlike the typed text, so the order is fnoOther.
    contact->SetFullName(QStringLiteral("John  Smith"));
    EXPECT_EQ(contact->FirstName(), QStringLiteral("John"));
    EXPECT_TRUE(contact->MiddleName().isEmpty());
    EXPECT_EQ(contact->LastName(), QStringLiteral("Smith"));
    EXPECT_EQ(contact->FullName(), QStringLiteral("John  Smith"));
    EXPECT_EQ(contact->FullNameOrder(), O::fnoOther);

    // Under first-last a single word sets the first name only.
    TOptions::Sole()->SetDefaultEngFullNameOrder(O::fnoFL);
    // The last name Smith is left from the step before, so the order of these steps matters: a
    // single word tells nothing about the last name and leaves it alone.
    contact->SetFullName(QStringLiteral("Bob"));
    EXPECT_EQ(contact->FirstName(), QStringLiteral("Bob"));
    EXPECT_EQ(contact->LastName(), QStringLiteral("Smith"));
    EXPECT_TRUE(contact->MiddleName().isEmpty());

    // A Chinese name is split at its known surname.
    struct TCase {
        const char16_t* FullName;
        const char16_t* Last;
        const char16_t* First;
    };
    // In 欧阳修 the surname of two characters must win over the first character alone. 王 has nothing
    // after the surname, so the 修 of the row before must be emptied. 啊 is an ordinary word and no
    // usual surname, yet the first character is still taken as the last name.
    for (const TCase& c : {TCase{u"张三", u"张", u"三"}, TCase{u"欧阳修", u"欧阳", u"修"}, TCase{u"王", u"王", u""},
                           TCase{u"啊三", u"啊", u"三"}}) {
        contact->SetFullName(QString::fromUtf16(c.FullName));
        EXPECT_EQ(contact->LastName(), QString::fromUtf16(c.Last)) << QString::fromUtf16(c.FullName).toStdString();
        EXPECT_EQ(contact->FirstName(), QString::fromUtf16(c.First));
        EXPECT_EQ(contact->FullName(), QString::fromUtf16(c.FullName));
    }
}

TEST_F(ContactTest, ATypedTitleSurvivesLaterChanges)
{
    auto contact = NewContact();
    contact->SetFirstName(QStringLiteral("John"));
    contact->SetCompany(QStringLiteral("Acme"));
    EXPECT_EQ(contact->Title(), QStringLiteral("John"));

    // A typed title is compared with those the parts can compose. "Acme, John" is the company with
    // the full name, which gives ctoCompanyFullName; "The boss" matches none and gives ctoOther,
    // after which a new company or last name leaves the title alone.
    contact->SetTitle(QStringLiteral("Acme, John"));
    EXPECT_EQ(contact->TitleOrder(), TContactTitleOrder::ctoCompanyFullName);
    contact->SetTitle(QStringLiteral("The boss"));
    EXPECT_EQ(contact->TitleOrder(), TContactTitleOrder::ctoOther);
    contact->SetCompany(QStringLiteral("Other Inc"));
    contact->SetLastName(QStringLiteral("Smith"));
    EXPECT_EQ(contact->Title(), QStringLiteral("The boss"));
    contact->SetTitle(QStringLiteral("老板"));
    EXPECT_EQ(contact->TitleAbbr(), QStringLiteral(";lb;"));

    // The list is built from the present parts in a fixed order. The typed 老板 is not in it, and
    // the empty nickname adds no blank entry.
    QStringList titles;
    TContactTitleMgr::FillTitleList(contact.get(), titles);
    EXPECT_EQ(titles, QStringList({"John Smith", "Other Inc", "John Smith, Other Inc", "Other Inc, John Smith"}));
}

// The save moves filled slots forward and keeps their order: the business phone goes from slot 3
// to 1, the e-mail addresses from 2 and 4 to 1 and 2. The value in IM3 stays where it was entered.
TEST_F(ContactTest, PrepareForSaveCompactsSlotsAndClearsRemindersOfEmptyDates)
{
    auto contact = NewContact();
    contact->SetFirstName(QStringLiteral("Ann"));
    contact->SetBusinessPhone3(QStringLiteral("555-1"));
    contact->SetEmail2(QStringLiteral("a@x"));
    contact->SetEmail4(QStringLiteral("b@x"));
    contact->SetMobile(QStringLiteral("m1"));
    contact->SetHomeFax(QString());
    contact->SetBusinessFax(QString());
    contact->SetIM3(QStringLiteral("im"));
    // The birthday was never set, so the save drops this reminder. The anniversary gets a date and
    // keeps its own, which shows that reminders are not cleared wholesale.
    contact->SetRemindBirthday(true);
    contact->SetAnniversary(45000.0);
    contact->SetRemindAnniversary(true);
    // The photo's file exists: the save stores it.
    const TTestDir pictures;
    const QString picture = pictures.WriteFile(QStringLiteral("ann.png"), PictureBytes(4, 3));
    contact->Photos()->Add(picture);
    contact->Save();

    // Loaded anew by its key, so that the checks see what reached the row and not what the saved
    // object still holds.
    auto stored = TContact::Create(contact->Key(), false);
    EXPECT_EQ(stored->BusinessPhone(), QStringLiteral("555-1"));
    EXPECT_TRUE(stored->BusinessPhone3().isEmpty());
    EXPECT_EQ(stored->Email(), QStringLiteral("a@x"));
    EXPECT_EQ(stored->Email2(), QStringLiteral("b@x"));
    EXPECT_TRUE(stored->Email4().isEmpty());
    EXPECT_EQ(stored->Mobile(), QStringLiteral("m1"));
    EXPECT_EQ(stored->IM3(), QStringLiteral("im"));
    EXPECT_FALSE(stored->RemindBirthday());
    EXPECT_TRUE(stored->RemindAnniversary());
    EXPECT_TRUE(stored->PhotoFlag());
    ASSERT_EQ(stored->Photos()->Count(), 1);
    EXPECT_EQ(stored->Photos()->GetPhoto(0)->PhotoFilePathName(), picture);
    EXPECT_FALSE(stored->Modified());

    // Removing the last photo clears the column and the flag.
    stored->Photos()->Delete(0);
    EXPECT_TRUE(stored->Modified());
    stored->Save();
    EXPECT_FALSE(stored->PhotosModified());
    // Asked from the table directly, because the column must be null; through the object an empty
    // list could look the same.
    EXPECT_TRUE(Scalar(QStringLiteral("SELECT C_Photos FROM T_Contact WHERE C_ID = %1").arg(stored->Key())).isNull());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT C_PhotoFlag FROM T_Contact WHERE C_ID = %1").arg(stored->Key())).toInt(),
              0);
}

TEST_F(ContactTest, TheRememberedValuesTellWhatChangedSinceTheLoad)
{
    auto contact = NewContact();
    contact->SetFullName(QStringLiteral("john smith"));
    contact->SetBirthday(40000.25);
    contact->Save();
    EXPECT_FALSE(contact->NameModified());
    EXPECT_FALSE(contact->BirthdayModified());

    auto loaded = TContact::Create(contact->Key(), false);
    EXPECT_EQ(loaded->OldName(), QStringLiteral("john smith"));
    loaded->SetFullName(QStringLiteral("John Smith"));
    EXPECT_TRUE(loaded->NameModified());
    // Only the fraction differs, .25 against .75, which is the time within the same day 40000, and
    // a birthday is compared by its date. A different calendar with the same date does count as a
    // change.
    loaded->SetBirthday(40000.75);
    EXPECT_FALSE(loaded->BirthdayModified());
    loaded->SetBirthdayCalendarID(loaded->BirthdayCalendarID() + 1);
    EXPECT_TRUE(loaded->BirthdayModified());
    loaded->SetBirthdayCalendarID(contact->BirthdayCalendarID());
    loaded->SetBirthday(NullDateTime);
    EXPECT_TRUE(loaded->BirthdayModified());
    EXPECT_FALSE(loaded->AnniversaryModified());
    loaded->SetRemindAnniversary(true);
    EXPECT_TRUE(loaded->RemindAnniversaryModified());
    EXPECT_FALSE(loaded->RemindBirthdayModified());

    // Clearing the flag also makes the present values the remembered ones; against the loaded
    // "john smith" the name would still count as changed.
    loaded->SetModified(false);
    EXPECT_FALSE(loaded->NameModified());
    EXPECT_FALSE(loaded->BirthdayModified());
    EXPECT_FALSE(loaded->RemindAnniversaryModified());
}

TEST_F(ContactTest, TheModifiedStateIsSharedWithThePhotoList)
{
    auto contact = NewContact();
    contact->SetFirstName(QStringLiteral("Ann"));
    const TTestDir pictures;
    contact->Photos()->Add(pictures.WriteFile(QStringLiteral("a.png"), PictureBytes(4, 3)));
    contact->Save();
    auto loaded = TContact::Create(contact->Key(), false);
    EXPECT_FALSE(loaded->Modified());
    // The mark travels upwards from the photo to its list and to the contact. SetModified(false)
    // on the contact goes the other way and must clear the list as well.
    loaded->Photos()->GetPhoto(0)->SetComment(QStringLiteral("new"));
    EXPECT_TRUE(loaded->PhotosModified());
    EXPECT_TRUE(loaded->Modified());
    loaded->SetModified(false);
    EXPECT_FALSE(loaded->Photos()->Modified());
    EXPECT_FALSE(loaded->Modified());
}

TEST_F(ContactTest, ACopyTakesThePhotosAsNewOnesReferringToTheSourceRows)
{
    auto source = NewContact();
    source->SetFirstName(QStringLiteral("Ann"));
    source->Save();
    // Written straight into the column, so that the photo has the known key 31 without a stored
    // picture. The object source does not learn of it; hence the load below.
    Exec({QStringLiteral("UPDATE T_Contact SET C_Photos = '<TContactPhotos><TContactPhoto IsListItem=\"true\" "
                         "Key=\"31\" PhotoFilePathName=\"a.png\" Comment=\"c\"/></TContactPhotos>' WHERE C_ID = %1")
              .arg(source->Key())});
    auto stored = TContact::Create(source->Key(), false);
    // The copied photo has no key of its own yet, and SourcePhotoKey 31 tells which row it refers
    // to. DeletedKeys must be empty, since that row belongs to the source contact. The comment is
    // not taken over, and the source keeps its "c".
    auto copy = TContact::Create(stored.get(), false);
    ASSERT_EQ(copy->Photos()->Count(), 1);
    EXPECT_EQ(copy->Photos()->GetPhoto(0)->Key(), NullID);
    EXPECT_EQ(copy->Photos()->GetPhoto(0)->SourcePhotoKey(), 31);
    EXPECT_TRUE(copy->Photos()->GetPhoto(0)->Comment().isEmpty());
    EXPECT_TRUE(copy->Photos()->DeletedKeys().isEmpty());
    EXPECT_EQ(stored->Photos()->GetPhoto(0)->Comment(), QStringLiteral("c"));
}

TEST_F(ContactTest, AnOverlongValueFailsTheSaveAndLosesNothing)
{
    auto contact = NewContact();
    contact->SetFirstName(QStringLiteral("Ann"));
    contact->SetMobile2(QString(65, QLatin1Char('7')));
    EXPECT_ANY_THROW(contact->Save());
    // The failed save may leave no row, and the contact must still count as new, so that the next
    // Save inserts it and does not look for a row to update.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Count(*) FROM T_Contact")).toInt(), 0);
    EXPECT_TRUE(contact->IsNew());
    EXPECT_EQ(contact->FullName(), QStringLiteral("Ann"));
    // The compaction moved the number; it is kept for the next try.
    EXPECT_EQ(contact->Mobile(), QString(65, QLatin1Char('7')));

    // The overlong number was entered in the second slot but now sits in the first, so replacing
    // Mobile is what removes it.
    contact->SetMobile(QStringLiteral("555"));
    contact->Save();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT C_Mobile FROM T_Contact WHERE C_ID = %1").arg(contact->Key())).toString(),
              QStringLiteral("555"));
}

} // namespace
