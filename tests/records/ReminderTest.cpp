// Reminder rows of several users on a shared file: what the reminder mapper
// writes for each user, which of the logged-in user's rows it reports, the
// rows the reminder window reads, and dismissing a reminder.

#include "DataSet.h"
#include "EventTaskTestSupport.h"
#include "Reminder.h"
#include "RecordsTestSupport.h"
#include "qvDateUtils.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Together with InfoKey it names the record whose rows a test writes; Rows() selects by this pair,
// so rows of other types or records stay out of its result.
constexpr int32_t TaskType = 3;
// Tests that need several records count up from here, as with InfoKey + 1 and InfoKey + 2, so that
// the rows of one do not mix with those of another.
constexpr int32_t InfoKey = 70;
// SYSDBA, who has the file open.
constexpr int32_t Me = 1;
// The numbers must match the users in the shared file, and their ascending order is the order in
// which Users() lists them.
constexpr int32_t Alice = 2;
constexpr int32_t Bob = 3;
constexpr int32_t Carol = 4;
constexpr int32_t Dave = 5; // inactive

// Times are fractions of a day: 10.0 / 24 is 10:00, and 9.75 / 24 below is 09:45, a quarter of an
// hour earlier.
const TDateTime Due = D(2030, 5, 1) + 10.0 / 24;
const TDateTime Remind = D(2030, 5, 1) + 9.75 / 24;

// One stored reminder row.
struct TRow {
    // Compared before and after an operation: the same key means the row was updated in place, a
    // new one that it was deleted and written again.
    int32_t ID;
    QString Subject;
    QString Location;
    QString Sound;
    QString Actions;
    bool AllDay;
    // NullDateTime where the column is NULL.
    TDateTime Scheduled;
    TDateTime DueTime;
    TDateTime RemindTime;
};

// Tests write through a TReminderMapper and read back with Rows(), which queries the table itself,
// so the stored rows are checked apart from the keys the mapper reports.
class ReminderTest : public TEventTaskSharedFileTest {
protected:
    void TearDown() override
    {
        // Done here and not at the end of the test that sets the clock, so that a failed ASSERT,
        // which leaves the test early, cannot carry a fixed time into the next one.
        SetClock(nullptr);
        TEventTaskSharedFileTest::TearDown();
    }

    // The rows of the record by user.
    std::map<int32_t, TRow> Rows(int32_t AInfoID = InfoKey)
    {
        // Holds one row per user: a second row of the same user would replace the first here and
        // not show up as a duplicate.
        std::map<int32_t, TRow> rows;
        IDataSetSourcePtr set = DBFile().Conn()->ExecuteQuery(
            QStringLiteral("SELECT * FROM T_Reminder WHERE C_InfoTypeID = %1 AND C_InfoID = %2")
                .arg(TaskType)
                .arg(AInfoID),
            TqvDataSetType::dstReader);
        for (set->First(); !set->Eof(); set->Next()) {
            auto field = [&](const char* AName) -> TField& { return set->FieldByName(QLatin1String(AName)); };
            // The only column tested for NULL, because the tests insert rows without a scheduled
            // time.
            const TField& scheduled = field("C_ScheduledTime");
            // The values fill TRow by position, so a member added to or moved in the struct needs
            // the same change here.
            rows[field("C_UserID").AsInteger()] = {field("C_ID").AsInteger(),
                                                   field("C_Subject").AsString(),
                                                   field("C_Location").AsString(),
                                                   field("C_RemindSound").AsString(),
                                                   field("C_RemindActions").AsString(),
                                                   field("C_AllDayFlag").AsInteger() != 0,
                                                   scheduled.IsNull() ? NullDateTime : scheduled.AsDateTime(),
                                                   field("C_DueTime").AsDateTime(),
                                                   field("C_RemindTime").AsDateTime()};
        }
        return rows;
    }
    // The map yields its keys in ascending order, so expected lists must be written that way too:
    // {Me, Bob}, not {Bob, Me}.
    static QList<int32_t> Users(const std::map<int32_t, TRow>& ARows)
    {
        QList<int32_t> users;
        for (const auto& [user, row] : ARows)
            users << user;
        return users;
    }

    // Inserts the rows of a record for the users (public when AUserIDs holds
    // more than one entry or is empty), inside a transaction of its own.
    void InsertPublic(const TIntegerDynArray& AAttendees, TReminderMapper& AMapper, TDateTime ARemind = Remind)
    {
        TqvTransactionScope trans(*DBFile().Conn());
        // The private flag is false whatever AAttendees holds. An empty list gives a row to each
        // active user, a filled one only to the active users it names.
        AMapper.Insert(TaskType, InfoKey, false, Me, QStringLiteral("Call"), QStringLiteral("Office"), false,
                       NullDateTime, Due, ARemind, QStringLiteral("Alarm.wav"), QStringLiteral("a1"), AAttendees);
        trans.Commit();
    }
    // Every text, time and flag differs from what InsertPublic writes, so a row that was brought
    // up to date can be told from one left as it was.
    void ReInsert(bool APrivate, int32_t AUserID, const TIntegerDynArray& AAttendees, TReminderMapper& AMapper)
    {
        TqvTransactionScope trans(*DBFile().Conn());
        AMapper.ReInsert(TaskType, InfoKey, APrivate, AUserID, QStringLiteral("Call back"), QStringLiteral("Home"),
                         true, D(2030, 5, 2), D(2030, 5, 2) + 0.5, D(2030, 5, 2) + 0.25, QStringLiteral("Bell.wav"),
                         QStringLiteral("a2"), AAttendees);
        trans.Commit();
    }
};

// However many rows an operation writes, the mapper's Last...ID values speak only of the logged-in
// user's row and are NullID when that user's row was not touched.
TEST_F(ReminderTest, InsertWritesOneRowPerActiveUserOrAttendeeAndReportsOnlyTheOwnRow)
{
    TReminderMapper mapper;
    InsertPublic({}, mapper);
    std::map<int32_t, TRow> rows = Rows();
    EXPECT_EQ(Users(rows), QList<int32_t>({Me, Alice, Bob, Carol})) << "the inactive user gets no row";
    EXPECT_EQ(mapper.LastInsertedID(), rows[Me].ID);
    EXPECT_EQ(mapper.LastUpdatedID(), NullID);
    EXPECT_EQ(mapper.LastDeletedID(), NullID);
    EXPECT_EQ(rows[Bob].Subject, QStringLiteral("Call"));
    EXPECT_EQ(rows[Bob].Scheduled, NullDateTime);
    // 10.0 / 24 has no exact binary value and the time has been through a database column, hence
    // SameDateTime instead of ==.
    EXPECT_TRUE(TDateUtils::SameDateTime(rows[Bob].DueTime, Due));
    EXPECT_TRUE(TDateUtils::SameDateTime(rows[Bob].RemindTime, Remind));

    // Attendees limit the rows; an inactive attendee still gets none.
    TReminderMapper second;
    {
        TqvTransactionScope trans(*DBFile().Conn());
        // Of the two attendees Dave is inactive and Me is not named, so one row is left, Bob's,
        // and there is no own key to report.
        second.Insert(TaskType, InfoKey + 1, false, Me, QStringLiteral("x"), QString(), false, NullDateTime, Due,
                      Remind, QString(), QString(), {Bob, Dave});
        trans.Commit();
    }
    EXPECT_EQ(Users(Rows(InfoKey + 1)), QList<int32_t>({Bob}));
    EXPECT_EQ(second.LastInsertedID(), NullID) << "no row of the logged-in user";

    // A private record reminds its owner alone.
    {
        TqvTransactionScope trans(*DBFile().Conn());
        // The owner passed in decides who gets the row, not the user who has the file open: Alice
        // gets it although SYSDBA saves.
        second.Insert(TaskType, InfoKey + 2, true, Alice, QStringLiteral("x"), QString(), false, NullDateTime, Due,
                      Remind, QString(), QString(), {});
        trans.Commit();
    }
    EXPECT_EQ(Users(Rows(InfoKey + 2)), QList<int32_t>({Alice}));
    EXPECT_EQ(second.LastInsertedID(), NullID);
}

TEST_F(ReminderTest, ARecordWithoutDueTimeIsDueWhenItReminds)
{
    TReminderMapper mapper;
    {
        TqvTransactionScope trans(*DBFile().Conn());
        // The first NullDateTime is the scheduled time, the second the due time; the latter is
        // stored as the remind time.
        mapper.Insert(TaskType, InfoKey, true, Me, QStringLiteral("No dates"), QString(), false, NullDateTime,
                      NullDateTime, Remind, QString(), QString(), {});
        trans.Commit();
    }
    std::map<int32_t, TRow> rows = Rows();
    ASSERT_EQ(Users(rows), QList<int32_t>({Me}));
    EXPECT_TRUE(TDateUtils::SameDateTime(rows[Me].DueTime, Remind));
}

// Each step starts from the rows the one before left, so their order matters. The users go from 1,
// 2, 3, 4 to 1, then 1, 3, then 3, 4 and last 2.
TEST_F(ReminderTest, ReInsertBringsTheRowsToTheRecordsNewState)
{
    TReminderMapper mapper;
    InsertPublic({}, mapper);
    const std::map<int32_t, TRow> before = Rows();

    // Private for the logged-in owner: the owner's row is updated in place.
    ReInsert(true, Me, {}, mapper);
    std::map<int32_t, TRow> rows = Rows();
    ASSERT_EQ(Users(rows), QList<int32_t>({Me}));
    EXPECT_EQ(rows[Me].ID, before.at(Me).ID);
    EXPECT_EQ(rows[Me].Subject, QStringLiteral("Call back"));
    EXPECT_TRUE(rows[Me].AllDay);
    EXPECT_TRUE(TDateUtils::SameDateTime(rows[Me].Scheduled, D(2030, 5, 2)));
    EXPECT_EQ(mapper.LastUpdatedID(), before.at(Me).ID);
    EXPECT_EQ(mapper.LastInsertedID(), NullID);
    // Three rows were deleted in this step, but they belonged to other users, so no deleted key is
    // reported.
    EXPECT_EQ(mapper.LastDeletedID(), NullID);

    // Public again with attendees: named users get a row, the rest lose theirs.
    ReInsert(false, Me, {Me, Bob}, mapper);
    rows = Rows();
    EXPECT_EQ(Users(rows), QList<int32_t>({Me, Bob}));
    EXPECT_EQ(rows[Me].ID, before.at(Me).ID);
    EXPECT_EQ(mapper.LastUpdatedID(), before.at(Me).ID);
    // Taken now and not from before: the private step deleted Bob's first row, and this one is
    // new.
    const int32_t bobRow = rows[Bob].ID;

    // An attendee dropped loses only their row; the logged-in user's loss is reported.
    ReInsert(false, Me, {Bob, Carol}, mapper);
    rows = Rows();
    EXPECT_EQ(Users(rows), QList<int32_t>({Bob, Carol}));
    EXPECT_EQ(rows[Bob].ID, bobRow) << "updated in place";
    EXPECT_EQ(mapper.LastDeletedID(), before.at(Me).ID);
    // Carol's row was inserted in this step, but it is not the logged-in user's.
    EXPECT_EQ(mapper.LastInsertedID(), NullID);

    // Private for another owner: the logged-in user's window must drop nothing more.
    ReInsert(true, Alice, {}, mapper);
    EXPECT_EQ(Users(Rows()), QList<int32_t>({Alice}));
    // The logged-in user had no row left to lose. The step before set this key, so NullID also
    // shows that it was reset.
    EXPECT_EQ(mapper.LastDeletedID(), NullID);
    EXPECT_EQ(mapper.LastUpdatedID(), NullID);
}

TEST_F(ReminderTest, UpdateChangesTheTextsOfEveryRowButNoTimeOrFlag)
{
    TReminderMapper mapper;
    InsertPublic({}, mapper);
    const std::map<int32_t, TRow> before = Rows();
    {
        TqvTransactionScope trans(*DBFile().Conn());
        // The apostrophe would end an SQL string literal, so this text also checks that such
        // characters reach the row unchanged.
        mapper.Update(TaskType, InfoKey, QStringLiteral("It's new"), QStringLiteral("Lab"), QStringLiteral("Bell.wav"),
                      QStringLiteral("a9"));
        trans.Commit();
    }
    EXPECT_EQ(mapper.LastUpdatedID(), before.at(Me).ID);
    for (const auto& [user, row] : Rows()) {
        SCOPED_TRACE(user);
        EXPECT_EQ(row.Subject, QStringLiteral("It's new"));
        EXPECT_EQ(row.Location, QStringLiteral("Lab"));
        EXPECT_EQ(row.Sound, QStringLiteral("Bell.wav"));
        EXPECT_EQ(row.Actions, QStringLiteral("a9"));
        // Update takes no times and no flag, so these must equal the values read before it.
        EXPECT_EQ(row.AllDay, before.at(user).AllDay);
        EXPECT_TRUE(TDateUtils::SameDateTime(row.DueTime, before.at(user).DueTime));
        EXPECT_TRUE(TDateUtils::SameDateTime(row.RemindTime, before.at(user).RemindTime));
    }
}

// A single user as third argument names the one whose row stays; a list names those whose rows go.
TEST_F(ReminderTest, TheDeleteFormsRemoveTheirRowsAndReportTheOwnOne)
{
    struct TCase {
        const char* Name;
        std::function<void(TReminderMapper&)> Delete;
        // In ascending order, as it is compared with the result of Users().
        QList<int32_t> Left;
        bool OwnReported;
    };
    // In the last case an empty list deletes nothing, unlike Insert, where an empty attendee list
    // stands for all active users.
    const TCase cases[] = {
        {"every row", [](TReminderMapper& M) { M.Delete(TaskType, InfoKey); }, {}, true},
        {"all but mine", [](TReminderMapper& M) { M.Delete(TaskType, InfoKey, Me); }, {Me}, false},
        {"all but Alice's", [](TReminderMapper& M) { M.Delete(TaskType, InfoKey, Alice); }, {Alice}, true},
        {"Bob's and Carol's",
         [](TReminderMapper& M) {
             // The list type is written out because a bare {Me} could also initialise a single
             // int32_t, the form that keeps that user's row.
             M.Delete(TaskType, InfoKey, TIntegerDynArray{Bob, Carol});
         },
         {Me, Alice},
         false},
        {"mine by list",
         [](TReminderMapper& M) { M.Delete(TaskType, InfoKey, TIntegerDynArray{Me}); },
         {Alice, Bob, Carol},
         true},
        {"nobody",
         [](TReminderMapper& M) { M.Delete(TaskType, InfoKey, TIntegerDynArray{}); },
         {Me, Alice, Bob, Carol},
         false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts again from the same four rows.
        Exec({QStringLiteral("DELETE FROM T_Reminder")});
        TReminderMapper mapper;
        InsertPublic({}, mapper);
        // Read before the deletion, since the row may be gone afterwards, and anew in each case
        // because the rows have just been written again.
        const int32_t own = Rows()[Me].ID;
        {
            TqvTransactionScope trans(*DBFile().Conn());
            c.Delete(mapper);
            trans.Commit();
        }
        EXPECT_EQ(Users(Rows()), c.Left);
        EXPECT_EQ(mapper.LastDeletedID(), c.OwnReported ? own : NullID);
        // InsertPublic left the own row's key here in the same mapper, so NullID proves the reset.
        EXPECT_EQ(mapper.LastInsertedID(), NullID) << "every operation resets the keys";
    }
}

TEST_F(ReminderTest, TheWindowReadsTheOwnRowsThatFiredLessThanNinetyDaysBeforeTheClock)
{
    const TDateTime now = D(2030, 5, 20) + 15.0 / 24;
    // FindRemindsInRange is given only the upper end of the window; the lower end follows from
    // this clock.
    SetClock([now] { return now; });
    struct TCase {
        const char* Name;
        TDateTime RemindTime;
        bool Shown;
    };
    // With the clock at 20 May 15:00 the upper end is 30 May 15:00. The row of 20 February, 89
    // days back, is shown; that of 19 February, exactly 90 days back, is not.
    const TCase cases[] = {
        {"today", now - 1.0 / 24, true},  {"in nine days", now + 9, true},    {"89 days ago", now - 89, true},
        {"90 days ago", now - 90, false}, {"100 days ago", now - 100, false}, {"in eleven days", now + 11, false},
    };
    int32_t key = InfoKey;
    std::map<int32_t, const TCase*> byInfo;
    for (const TCase& c : cases) {
        TReminderMapper mapper;
        TqvTransactionScope trans(*DBFile().Conn());
        // Public without attendees, so each case writes rows for the other active users as well,
        // which the query has to leave out.
        mapper.Insert(TaskType, ++key, false, Me, QString::fromLatin1(c.Name), QString(), false, NullDateTime,
                      c.RemindTime, c.RemindTime, QString(), QString(), {});
        trans.Commit();
        byInfo[key] = &c;
    }
    IDataSetSourcePtr found = TReminderGateway::FindRemindsInRange(now + 10);
    QStringList shown;
    for (found->First(); !found->Eof(); found->Next()) {
        EXPECT_EQ(found->FieldByName(QStringLiteral("C_UserID")).AsInteger(), Me) << "only the own rows";
        shown << found->FieldByName(QStringLiteral("C_Subject")).AsString();
    }
    // Both lists are sorted, so the order in which the query returns rows does not matter. A row
    // too many would still make them differ.
    shown.sort();
    QStringList expected;
    for (const TCase& c : cases)
        if (c.Shown)
            expected << QString::fromLatin1(c.Name);
    expected.sort();
    EXPECT_EQ(shown, expected);
}

TEST_F(ReminderTest, DismissDeletesTheRowOfATaskOrOfAnEventWithoutSeries)
{
    TReminderMapper mapper;
    InsertPublic({}, mapper);
    // A row of an event that no longer exists names an occurrence.
    Exec({QStringLiteral("INSERT INTO T_Reminder (C_ID, C_CreationTime, C_LastModificationTime, C_GUID, C_UserID, "
                         "C_InfoTypeID, C_InfoID, C_AllDayFlag, C_ScheduledTime, C_DueTime, C_RemindTime) VALUES "
                         "(900, '2030-01-01', '2030-01-01', '{6A0E9D3C-64C4-4F55-9C3B-0D4F1E8A9B71}', 1, 2, 12345, 0, "
                         "'2030-05-01 10:00', '2030-05-01 10:00', '2030-05-01 09:45')")});
    // Row 900 has another info type, so Rows() does not return it; it is checked by its key
    // instead.
    const std::map<int32_t, TRow> before = Rows();

    TReminder::Dismiss(before.at(Me).ID);
    EXPECT_EQ(Users(Rows()), QList<int32_t>({Alice, Bob, Carol})) << "only the dismissed row goes";
    TReminder::Dismiss(900);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM T_Reminder WHERE C_ID = 900")).toInt(), 0);
    // Dismissed twice (the user's other program was first): nothing changes.
    TReminder::Dismiss(900);
    EXPECT_EQ(Users(Rows()), QList<int32_t>({Alice, Bob, Carol}));
    // Counts the whole table, including rows of other types that Rows() would not show.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM T_Reminder")).toInt(), 3);
    // One entry for the own task row and one for row 900; dismissing 900 a second time found no
    // row and added none.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM T_DeleteLog WHERE C_InfoTypeID = -3")).toInt(), 2)
        << "the delete log knows the reminders";
}

} // namespace
