// The yearly birthday and anniversary events that a contact's save, delete
// and restore keep in step, with their T_ContactEvent links, on a file of one
// user and on a file shared by ALICE and BOB.

#include "CalendarMgr.h"
#include "Contact.h"
#include "ContactGateway.h"
#include "ContactTestSupport.h"
#include "DataSet.h"
#include "Event.h"
#include "EventGateway.h"
#include "InfoObjectMapper.h"
#include "LunarCalendar.h"
#include "Options.h"
#include "RecordsTestSupport.h"
#include "qvConnection.h"

#include <gtest/gtest.h>

namespace {

// What differs between the two kinds of yearly event.
struct TAnniversaryKind {
    // Selects the links of this kind in T_ContactEvent, where its number is stored as
    // C_AnniversaryType.
    TAnniversaryType Type;
    // Follows the contact's name in the subject of the event, as in "Ann Lee's Birthday".
    const char* Suffix;
    int32_t LabelID;
    // Member pointers let one test body run for both kinds. They are called through contact.get(),
    // because ->* needs a plain pointer.
    void (TContact::*SetDate)(TDateTime);
    void (TContact::*SetRemind)(bool);
};

// Both kinds run through the same steps in this order, and the tests that loop over the table
// expect the same behaviour from each.
const TAnniversaryKind Kinds[] = {
    {TAnniversaryType::atBirthday, "'s Birthday", 9, &TContact::SetBirthday, &TContact::SetRemindBirthday},
    {TAnniversaryType::atAnniversary, "'s Anniversary", 10, &TContact::SetAnniversary, &TContact::SetRemindAnniversary},
};

// The keys of the events linked to the contact as its event of that kind.
QList<int32_t> LinkedEvents(int32_t AContactID, TAnniversaryType AType)
{
    // The open file's own connection is used, so the query sees the rows with the rights of the
    // user who is logged in.
    TqvConnectionBase* conn = TXoDataGateway::GetConn();
    IDataSetSourcePtr rows =
        conn->ExecuteQuery(QStringLiteral("SELECT C_EventID FROM %1 WHERE C_ContactID = %2 AND C_AnniversaryType = %3")
                               .arg(TEventGateway::ContactEventTableName())
                               .arg(AContactID)
                               .arg(static_cast<int>(AType)),
                           TqvDataSetType::dstReader);
    QList<int32_t> result;
    for (rows->First(); !rows->Eof(); rows->Next())
        result << rows->FieldByName(QStringLiteral("C_EventID")).AsInteger();
    return result;
}

// Counts the events without looking at their links. An event that lost its link but was left
// behind is missed by LinkedEvents and shows up here.
int EventRows()
{
    IDataSetSourcePtr rows = TXoDataGateway::GetConn()->ExecuteQuery(
        QStringLiteral("SELECT Count(*) AS N FROM V_Event"), TqvDataSetType::dstReader);
    rows->First();
    return rows->FieldByName(QStringLiteral("N")).AsInteger();
}

// Only for messages: it tells which kind a failed check belongs to.
QString Name(const TAnniversaryKind& AKind)
{
    return AKind.Type == TAnniversaryType::atBirthday ? QStringLiteral("birthday") : QStringLiteral("anniversary");
}

class ContactEventsTest : public TContactFileTest {};

TEST_F(ContactEventsTest, EachStepLeavesExactlyOneYearlyEventOrNone)
{
    // The two lead times differ on purpose of the check below: if one kind used the other's
    // setting, the reminder minutes would not match.
    TOptions::Sole()->SetDefaultRemindBirthdayBeforeDays(3);
    TOptions::Sole()->SetDefaultRemindAnniversaryBeforeDays(7);
    for (const TAnniversaryKind& kind : Kinds) {
        SCOPED_TRACE(Name(kind).toStdString());
        auto contact = NewContact();
        contact->SetFirstName(QStringLiteral("Ann"));
        contact->SetLastName(QStringLiteral("Lee"));
        (contact.get()->*kind.SetDate)(D(1980, 3, 3));
        contact->Save();
        // A date alone makes no event; the reminder has to be switched on too.
        EXPECT_TRUE(LinkedEvents(contact->Key(), kind.Type).isEmpty());

        // Switched on: one yearly whole-day event from the date on.
        (contact.get()->*kind.SetRemind)(true);
        contact->Save();
        QList<int32_t> linked = LinkedEvents(contact->Key(), kind.Type);
        ASSERT_EQ(linked.size(), 1);
        // Kept for the later steps, which must change this very event and not replace it with a
        // new one.
        const int32_t eventID = linked.first();
        {
            // The event is read afresh from the file in a block of its own, so no old copy of it
            // is still around when the contact is saved again.
            auto event = TEvent::Create(eventID, false);
            EXPECT_EQ(event->Content(), QStringLiteral("Ann Lee") + QLatin1String(kind.Suffix));
            EXPECT_EQ(event->LabelID(), kind.LabelID);
            EXPECT_EQ(event->RecurrencePattern(), TRecurrencePattern::rpAnnually);
            EXPECT_EQ(event->RecurrenceFrequency(), 1);
            EXPECT_EQ(event->RecurrenceTimes(), 100);
            EXPECT_EQ(event->RecurrenceRangeType(), TRecurrenceRangeType::rrtNoEndDate);
            EXPECT_EQ(event->StartTime(), D(1980, 3, 3));
            // The end is the midnight after the day, so a whole-day event of 3 March ends on 4
            // March.
            EXPECT_EQ(event->EndTime(), D(1980, 3, 4));
            EXPECT_TRUE(event->WholeDayFlag());
            EXPECT_EQ(event->RemindType(), TRemindType::rtBeforeStartTime);
            // The options count days and the event counts minutes: 3 * 1440 = 4320 for the
            // birthday, 7 * 1440 = 10080 for the anniversary.
            EXPECT_EQ(event->RemindBeforeMinutes(), (kind.Type == TAnniversaryType::atBirthday ? 3 : 7) * 1440);
            EXPECT_FALSE(event->DeletedFlag());
            EXPECT_EQ(event->Folders()->Count(), 1);
            // The reminder of 2024 tells the age.
            EXPECT_TRUE(event->GetReminderInfo(D(2024, 1, 1))->Content().endsWith(QStringLiteral(" (44)")));
        }

        // A new name and a new date change the same event.
        contact->SetFirstName(QStringLiteral("Anne"));
        // Name and date are saved one after the other, so each change has to reach the event
        // without the help of the other.
        contact->Save();
        (contact.get()->*kind.SetDate)(D(1981, 4, 5));
        contact->Save();
        EXPECT_EQ(LinkedEvents(contact->Key(), kind.Type), QList<int32_t>({eventID}));
        {
            auto event = TEvent::Create(eventID, false);
            EXPECT_EQ(event->Content(), QStringLiteral("Anne Lee") + QLatin1String(kind.Suffix));
            EXPECT_EQ(event->StartTime(), D(1981, 4, 5));
        }

        // Switched off: event and link go; a date changed then makes none.
        (contact.get()->*kind.SetRemind)(false);
        contact->Save();
        EXPECT_TRUE(LinkedEvents(contact->Key(), kind.Type).isEmpty());
        // Counted over all events: an event that had only lost its link would still be found here.
        EXPECT_EQ(EventRows(), 0);
        (contact.get()->*kind.SetDate)(D(1982, 6, 7));
        contact->Save();
        EXPECT_EQ(EventRows(), 0);

        // On again: one event once more.
        (contact.get()->*kind.SetRemind)(true);
        contact->Save();
        EXPECT_EQ(LinkedEvents(contact->Key(), kind.Type).size(), 1);
        EXPECT_EQ(EventRows(), 1);
        // The first Delete puts the contact in the recycle bin and the second acts on the recycled
        // contact. The next kind starts with no events, which its counts rely on.
        contact->Delete();
        contact->Delete();
        EXPECT_EQ(EventRows(), 0);
    }
}

TEST_F(ContactEventsTest, TheRecycleBinTakesTheEventsAndARestoreBringsThemBack)
{
    auto contact = NewContact();
    contact->SetFirstName(QStringLiteral("Ann"));
    contact->SetBirthday(D(1980, 3, 3));
    contact->SetRemindBirthday(true);
    contact->SetAnniversary(D(2005, 9, 1));
    contact->SetRemindAnniversary(true);
    contact->Save();
    ASSERT_EQ(EventRows(), 2);

    // One Delete only moves the contact to the recycle bin, but its two events and their links
    // leave at once, so no reminder fires for a recycled contact.
    contact->Delete();
    ASSERT_TRUE(contact->DeletedFlag());
    EXPECT_EQ(EventRows(), 0);
    for (const TAnniversaryKind& kind : Kinds)
        EXPECT_TRUE(LinkedEvents(contact->Key(), kind.Type).isEmpty()) << Name(kind).toStdString();
    // The flags stay on the recycled contact, for the restore.
    EXPECT_TRUE(TContact::Create(contact->Key(), false)->RemindBirthday());

    // The restore works from the flags and dates kept on the contact and makes sure that each kind
    // has its event again.
    TInfoObjectMapper::ExecuteUnDelete(contact.get());
    EXPECT_EQ(EventRows(), 2);
    for (const TAnniversaryKind& kind : Kinds) {
        // The links are read again because the keys from before the delete may no longer hold;
        // only the number and the subjects are checked.
        const QList<int32_t> linked = LinkedEvents(contact->Key(), kind.Type);
        ASSERT_EQ(linked.size(), 1) << Name(kind).toStdString();
        EXPECT_EQ(TEvent::Create(linked.first(), false)->Content(), QStringLiteral("Ann") + QLatin1String(kind.Suffix));
    }
}

TEST_F(ContactEventsTest, AnEventTheUserPutInTheRecycleBinComesBackWhenTheReminderIsSwitchedOnAgain)
{
    auto contact = NewContact();
    contact->SetFirstName(QStringLiteral("Ann"));
    contact->SetBirthday(D(1980, 3, 3));
    contact->SetRemindBirthday(true);
    contact->Save();
    const QList<int32_t> linked = LinkedEvents(contact->Key(), TAnniversaryType::atBirthday);
    ASSERT_EQ(linked.size(), 1);

    // Deleted in the calendar: into the recycle bin, and the contact's
    // reminder goes off with it.
    TEvent::Create(linked.first(), false)->Delete();
    // The object in contact still holds the reminder as switched on; only a fresh load shows what
    // the delete wrote to the file.
    auto loaded = TContact::Create(contact->Key(), false);
    ASSERT_FALSE(loaded->RemindBirthday());

    loaded->SetRemindBirthday(true);
    loaded->Save();
    // The same key as before: the recycled event is taken out of the bin, and no second one is
    // made beside it.
    EXPECT_EQ(LinkedEvents(contact->Key(), TAnniversaryType::atBirthday), linked);
    EXPECT_EQ(EventRows(), 1);
    EXPECT_FALSE(TEvent::Create(linked.first(), false)->DeletedFlag());
}

TEST_F(ContactEventsTest, TheEventOfALongOrPrivateContactIsCutToItsColumnAndPrivateToo)
{
    // A name that fills its column: the subject is cut, the save succeeds.
    auto contact = NewContact();
    // The name alone takes up all 256 characters, so nothing of the suffix fits and the subject
    // equals the name.
    contact->SetFullName(QString(256, QLatin1Char('x')));
    contact->SetBirthday(D(1980, 3, 3));
    contact->SetRemindBirthday(true);
    contact->SetIsPrivate(true);
    contact->Save();
    const QList<int32_t> linked = LinkedEvents(contact->Key(), TAnniversaryType::atBirthday);
    ASSERT_EQ(linked.size(), 1);
    auto event = TEvent::Create(linked.first(), false);
    EXPECT_EQ(event->Content(), QString(256, QLatin1Char('x')));
    // The event shows the contact's name, so it must not be visible to more users than the contact
    // is.
    EXPECT_TRUE(event->IsPrivate());
}

TEST_F(ContactEventsTest, AFailedSaveLeavesNoEvent)
{
    auto contact = NewContact();
    contact->SetFirstName(QStringLiteral("Ann"));
    contact->SetBirthday(D(1980, 3, 3));
    contact->SetRemindBirthday(true);
    // 65 digits are more than this field takes, which makes the save fail.
    contact->SetMobile2(QString(65, QLatin1Char('7')));
    // The contact and its event are saved as one step: when the contact fails, the event must not
    // stay behind.
    EXPECT_ANY_THROW(contact->Save());
    EXPECT_EQ(EventRows(), 0);
    contact->SetMobile(QStringLiteral("555"));
    contact->Save();
    // The failed attempt leaves nothing that keeps the same object from making its event later.
    EXPECT_EQ(LinkedEvents(contact->Key(), TAnniversaryType::atBirthday).size(), 1);
}

// ---- A file shared by ALICE (no right to empty the recycle bin) and BOB ----------------------------

class ContactEventsSharedTest : public TRecordModelSharedFileTest {
protected:
    void SetUp() override
    {
        TRecordModelSharedFileTest::SetUp();
        // Registered again after the base set-up, as saving a contact with a birthday needs the
        // calendars of the file.
        TCalendarMgr::Register();
        TOptions* options = TOptions::Sole();
        // The tests enter only name parts. These two options settle how the full name is built
        // from them, and the event subjects start with that name.
        options->SetDefaultEngFullNameOrder(TFullNameOrder::fnoFML);
        options->SetEnterContactNameKind(TEnterContactNameKind::ecnkEnterPartialName);
    }
    void TearDown() override
    {
        TRecordModelSharedFileTest::TearDown();
        // Both registrations are renewed after the base tear-down, so the suites that run later
        // find them in place.
        TCalendarMgr::Register();
        TLunarCalendarLangChangedListener::Sole();
    }
    // Writes a contact row directly, past the save of TContact. That allows any modifier and a
    // contact already in the recycle bin, and it makes no events. AFullName goes between the
    // quotes as it stands, so it must not contain an apostrophe.
    static QString ContactInsertSQL(int32_t AID, const QString& AFullName, bool APrivate, int32_t AModifier,
                                    bool ADeleted)
    {
        // The marker %2 occurs twice, so one value becomes both creator and modifier. The name is
        // filled in last, so a percent sign in it cannot be taken for one of the other markers.
        return QStringLiteral("INSERT INTO T_Contact (C_ID, C_Creator, C_Modifier, C_Private, C_CreationTime, "
                              "C_LastModificationTime, C_GUID, C_DeletedFlag, C_AttachmentFlag, C_PhotoFlag, "
                              "C_Priority, C_FullNameOrder, C_TitleOrder, C_Gender, C_BirthdayCalendarID, "
                              "C_RemindBirthday, C_AnniversaryCalendarID, C_RemindAnniversary, "
                              "C_MailingAddressType, C_FullName) VALUES (%1, %2, %2, %3, '2020-01-01', "
                              "'2020-01-01', '%4', %5, 0, 0, 2, 0, 0, 0, 1, 0, 1, 0, 0, '%6')")
            .arg(AID)
            .arg(AModifier)
            .arg(APrivate ? 1 : 0)
            .arg(QUuid::createUuid().toString(QUuid::WithBraces).toUpper())
            .arg(ADeleted ? 1 : 0)
            .arg(AFullName);
    }
};

TEST_F(ContactEventsSharedTest, ADeleteTheUsersRightsRefuseKeepsTheEventWithItsLink)
{
    LoginAs(QStringLiteral("ALICE"));
    auto contact = TContact::Create(NullID, false);
    contact->SetFirstName(QStringLiteral("Ann"));
    contact->SetBirthday(D(1980, 3, 3));
    contact->SetRemindBirthday(true);
    contact->Save();
    const QList<int32_t> linked = LinkedEvents(contact->Key(), TAnniversaryType::atBirthday);
    ASSERT_EQ(linked.size(), 1);

    // ALICE may not remove records for good: the event stays, linked.
    contact->SetRemindBirthday(false);
    contact->Save();
    // Link and event must stay together: if only the link went, the next switch-on would not find
    // the event and would make a second one.
    EXPECT_EQ(LinkedEvents(contact->Key(), TAnniversaryType::atBirthday), linked);
    EXPECT_EQ(EventRows(), 1);

    // Switched on again, the same event is used: never a second one.
    contact->SetRemindBirthday(true);
    contact->SetFirstName(QStringLiteral("Anne"));
    contact->Save();
    EXPECT_EQ(LinkedEvents(contact->Key(), TAnniversaryType::atBirthday), linked);
    EXPECT_EQ(EventRows(), 1);
    // The new first name has reached the kept event, so it is really in use again and not just
    // left over.
    EXPECT_EQ(TEvent::Create(linked.first(), false)->Content(), QStringLiteral("Anne's Birthday"));
}

TEST_F(ContactEventsSharedTest, TheLinkedContactsOfARecordAreThoseTheUserMaySeeOutsideTheRecycleBin)
{
    // Three contacts linked to the same note: 10 is open to all, 11 is private to user 3, and 12
    // is in the recycle bin. The rows are written by the administrator, because neither user could
    // set up all of them.
    AdminExec({ContactInsertSQL(10, QStringLiteral("Pat"), false, 2, false),
               ContactInsertSQL(11, QStringLiteral("Friend of Bob"), true, 3, false),
               ContactInsertSQL(12, QStringLiteral("Gone"), false, 2, true), NoteInsertSQL(70, QStringLiteral("Call")),
               QStringLiteral("INSERT INTO T_InfoContact (C_InfoTypeID, C_InfoID, C_ContactID) VALUES (5, 70, 10)"),
               QStringLiteral("INSERT INTO T_InfoContact (C_InfoTypeID, C_InfoID, C_ContactID) VALUES (5, 70, 11)"),
               QStringLiteral("INSERT INTO T_InfoContact (C_InfoTypeID, C_InfoID, C_ContactID) VALUES (5, 70, 12)")});
    // ALICE misses the private contact 11, BOB sees it, and neither gets the recycled contact 12.
    const struct {
        const char* User;
        QList<int32_t> Expected;
    } cases[] = {{"ALICE", {10}}, {"BOB", {10, 11}}};
    for (const auto& c : cases) {
        LoginAs(QLatin1String(c.User));
        // The arguments are the info type and the record key, the same 5 and 70 as in the link
        // rows above.
        IDataSetSourcePtr rows = TContactGateway::FindByInfoID(5, 70, TqvDataSetType::dstReader);
        QList<int32_t> keys;
        for (rows->First(); !rows->Eof(); rows->Next())
            keys << rows->FieldByName(QStringLiteral("C_ID")).AsInteger();
        // The query promises no order, so the keys are sorted before the comparison.
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(keys, c.Expected) << c.User;
        // The record's own list is read the same way.
        auto note = TTestNote::Create(70, false);
        // The note reaches its contacts by another route than the gateway call above, and the same
        // rows must be held back from it.
        EXPECT_EQ(note->Contacts()->Count(), c.Expected.size()) << c.User;
        // Each user needs a login of their own, so the file is closed before the loop goes on to
        // the next one.
        DBFile().Close({}, false, false);
    }
}

} // namespace
