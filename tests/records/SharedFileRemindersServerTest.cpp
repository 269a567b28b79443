// Reminders on the shared file served by a real Firebird server that the test
// starts: every user has a reminder row of their own for a record, and one
// user's save of the record leaves another user's dismissed or snoozed
// reminder as that user left it, writing only the rows the change concerns.

#include "Event.h"
#include "EventItem.h"
#include "Reminder.h"
#include "ServedFileScope.h"
#include "SharedFileFixture.h"
#include "Task.h"
#include "XoFirebirdDBFile.h"
#include "qvFIBConnection.h"
#include "qvDateUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>

namespace {

constexpr int32_t CarolID = 4;
constexpr int32_t EventKind = 2;
constexpr int32_t TaskKind = 3;

// A moment of January 2030.
TDateTime JanuaryAt(int ADay, int AHour, int AMinute = 0)
{
    return EncodeDateTime(2030, 1, ADay, AHour, AMinute, 0, 0);
}

QString RowTime(TDateTime AValue)
{
    return TDateUtils::InvalidDateTime(AValue)
               ? QStringLiteral("null")
               : DateTimeToQDateTime(AValue).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}

class SharedFileRemindersServerTest : public TSharedFileFixture {
protected:
    void SetUp() override
    {
        TSharedFileFixture::SetUp();
        if (HasFatalFailure())
            return;
        Logout();
        TXoDBFileBase::RegisterSoleClass<TXo5FirebirdDBFile>();
        FServed = std::make_unique<TServedFileScope>(FPath);
        ASSERT_NO_FATAL_FAILURE(FServed->Start(FDir.FilePath(QStringLiteral("fbserver"))));
        FServed->AdminExec([](TqvFIBConnection& AAdmin) {
            for (int32_t user : {AliceID, BobID, CarolID})
                AAdmin.ExecuteNonQueryInTrans(
                    QStringLiteral("CREATE OR ALTER USER %1 PASSWORD '%1-pw'").arg(UserName(user)));
        });
        // The first occurrence of the series, 7 January 2030 09:00, reminded
        // of at 08:45, is eight minutes overdue.
        SetClock([this] { return FNow; });
    }
    void TearDown() override
    {
        FAdmin.reset();
        FServed.reset();
        TSharedFileFixture::TearDown();
    }

    void SignIn(int32_t AUserID) { ASSERT_NO_FATAL_FAILURE(FServed->LoginAs(UserName(AUserID))); }

    // The administrator's attachment of its own, opened on first use (its
    // reads see what the program committed).
    TqvFIBConnection& Admin()
    {
        if (!FAdmin) {
            FAdmin = std::make_unique<TqvFIBConnection>(true);
            FAdmin->Open(FServed->DataSource(), QStringLiteral("SYSDBA"), TServedFileScope::AdminPassword, false);
        }
        return *FAdmin;
    }

    // One user's reminder row of a record, as the administrator reads it.
    struct TRow {
        QString Times; // "scheduled / due / remind"
        QString Subject;
        QString Written;
        bool operator==(const TRow&) const = default;
        friend std::ostream& operator<<(std::ostream& AStream, const TRow& ARow)
        {
            return AStream << (ARow.Times + QStringLiteral(": ") + ARow.Subject + QStringLiteral(" (written ") +
                               ARow.Written + QLatin1Char(')'))
                                  .toStdString();
        }
    };
    // Every user's row of the record, by user.
    std::map<int32_t, TRow> Rows(int32_t AKind, int32_t AKey)
    {
        std::map<int32_t, TRow> rows;
        {
            IDataSetSourcePtr set = Admin().ExecuteQuery(
                QStringLiteral("SELECT C_UserID, C_ScheduledTime, C_DueTime, C_RemindTime, C_Subject, "
                               "C_LastModificationTime FROM T_Reminder WHERE C_InfoTypeID = %1 AND C_InfoID = %2")
                    .arg(AKind)
                    .arg(AKey),
                TqvDataSetType::dstReader);
            for (set->First(); !set->Eof(); set->Next()) {
                const TField* scheduled = set->Fields()[1];
                rows[set->Fields()[0]->AsInteger()] = {
                    QStringLiteral("%1 / %2 / %3")
                        .arg(scheduled->IsNull() ? QStringLiteral("null") : RowTime(scheduled->AsDateTime()),
                             RowTime(set->Fields()[2]->AsDateTime()), RowTime(set->Fields()[3]->AsDateTime())),
                    set->Fields()[4]->AsString(), RowTime(set->Fields()[5]->AsDateTime())};
            }
        }
        return rows;
    }
    // The key of the user's row of the record.
    int32_t RowOf(int32_t AKind, int32_t AKey, int32_t AUserID)
    {
        int32_t key = NullID;
        {
            IDataSetSourcePtr set = Admin().ExecuteQuery(
                QStringLiteral("SELECT C_ID FROM T_Reminder WHERE C_InfoTypeID = %1 AND C_InfoID = %2 AND C_UserID = %3")
                    .arg(AKind)
                    .arg(AKey)
                    .arg(AUserID),
                TqvDataSetType::dstReader);
            set->First();
            if (!set->Eof())
                key = set->Fields()[0]->AsInteger();
        }
        return key;
    }

    // ALICE's public weekly task from 7 January 09:00, reminding 15 minutes
    // before it begins.
    int32_t AliceMakesATaskSeries()
    {
        SignIn(AliceID);
        TDomainObjectPtr<TTask> task = TTask::Create(RecordKey(TaskKind, AliceID, false), false);
        task->EnsureEditMode();
        task->SetWholeDayFlag(false);
        task->SetStartTime(JanuaryAt(7, 9));
        task->SetEndTime(JanuaryAt(7, 10));
        task->SetRecurrencePattern(TRecurrencePattern::rpWeekly);
        task->SetWeeklyPattern(TDaysOfWeek{1});
        task->SetRecurrenceFrequency(1);
        task->SetRecurrenceRangeType(TRecurrenceRangeType::rrtNoEndDate);
        task->SetRecurrenceStartDate(EncodeDate(2030, 1, 7));
        task->SetRemindType(TRemindType::rtBeforeStartTime);
        task->SetRemindBeforeMinutes(15);
        task->Save();
        return task->Key();
    }

    std::unique_ptr<TServedFileScope> FServed;
    std::unique_ptr<TqvFIBConnection> FAdmin;
    TDateTime FNow = JanuaryAt(7, 9, 8);
};

// ALICE dismisses and CAROL snoozes the reminders of ALICE's weekly series,
// of her one-time event and of her weekly task; then BOB changes each record
// in a way that leaves its time and reminder alone. Each user's row stays as
// that user left it: BOB's change of another occurrence of the series writes
// no reminder row at all, and a new subject reaches the rows that are left
// without bringing back ALICE's or undoing CAROL's snooze.
TEST_F(SharedFileRemindersServerTest, AnotherUsersChangeLeavesADismissedOrSnoozedReminderAsItWasLeft)
{
    const int32_t series = Series().Key;
    const int32_t event = RecordKey(EventKind, AliceID, false);
    const int32_t task = AliceMakesATaskSeries();
    const QList<std::pair<int32_t, int32_t>> records{{EventKind, series}, {EventKind, event}, {TaskKind, task}};
    for (const auto& [kind, key] : records)
        ASSERT_EQ(Rows(kind, key).size(), 4u) << "one row for each active user: " << key;

    SignIn(AliceID);
    for (const auto& [kind, key] : records)
        TReminder::Dismiss(RowOf(kind, key, AliceID));
    SignIn(CarolID);
    for (const auto& [kind, key] : records) {
        // As the reminder window snoozes: the row loaded online, five minutes on.
        TDomainObjectPtr<TReminder> row = TReminder::Create(RowOf(kind, key, CarolID), true);
        ASSERT_FALSE(row->IsNew());
        row->EnsureEditMode();
        row->SetRemindTime(JanuaryAt(7, 9, 13));
        row->Save();
    }
    EXPECT_EQ(Rows(EventKind, series).count(AliceID), 1u) << "moved on to the next occurrence";
    EXPECT_EQ(Rows(EventKind, event).count(AliceID), 0u);
    EXPECT_EQ(Rows(TaskKind, task).count(AliceID), 0u);

    const TSeries& occurrences = Series();
    const struct {
        const char* Name;
        int32_t Kind;
        int32_t Key;
        std::function<void(TInfoObject&)> Change;
        QString Subject; // the rows' new subject; empty when no row is to be written
    } cases[] = {
        {"another occurrence renamed", EventKind, series,
         [&](TInfoObject& R) {
             static_cast<TEvent&>(R).EditSpecialItem(occurrences.Occurrences[4])->SetContent(QStringLiteral("Plan"));
         },
         QString()},
        {"another occurrence moved", EventKind, series,
         [&](TInfoObject& R) {
             TEventItem* item = static_cast<TEvent&>(R).EditSpecialItem(occurrences.Occurrences[5]);
             item->SetStartTime(occurrences.Occurrences[5] + 4.0 / 24);
             item->SetEndTime(occurrences.Occurrences[5] + 5.0 / 24);
         },
         QString()},
        {"another occurrence deleted", EventKind, series,
         [&](TInfoObject& R) { static_cast<TEvent&>(R).DeleteItem(occurrences.Occurrences[6]); }, QString()},
        {"the event renamed", EventKind, event, [](TInfoObject& R) { R.SetName(QStringLiteral("Lunch")); },
         QStringLiteral("Lunch")},
        {"the task renamed", TaskKind, task, [](TInfoObject& R) { R.SetName(QStringLiteral("Report")); },
         QStringLiteral("Report")},
    };
    // BOB saves a minute later: a row written again shows it.
    FNow = JanuaryAt(7, 9, 9);
    SignIn(BobID);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::map<int32_t, TRow> before = Rows(c.Kind, c.Key);
        TInfoClass infoClass = TInfoTypeMgr::GetInfoClass(c.Kind);
        TDomainObjectPtr<> loaded = infoClass->DomainClass()->Create(c.Key, false);
        auto* record = static_cast<TInfoObject*>(loaded.get());
        record->EnsureEditMode();
        c.Change(*record);
        record->Save();
        const std::map<int32_t, TRow> after = Rows(c.Kind, c.Key);
        ASSERT_EQ(after.size(), before.size()) << "nobody's row comes back or goes";
        for (const auto& [user, row] : before) {
            SCOPED_TRACE(UserName(user).toStdString());
            if (c.Subject.isEmpty()) {
                EXPECT_EQ(after.at(user), row) << "not written";
                continue;
            }
            EXPECT_EQ(after.at(user).Times, row.Times);
            EXPECT_EQ(after.at(user).Subject, c.Subject);
        }
    }
}

} // namespace
