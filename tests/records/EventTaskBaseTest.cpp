// The event and task core: columns and the recurrence settings over the row,
// the calendar system and the pattern object, attendees, the whole-day rule,
// the reminder snapshot and the save check's decision on the reminder rows.

#include "Calendar.h"
#include "CalendarMgr.h"
#include "CalendarOptionsFactory.h"
#include "DataSet.h"
#include "DateTimeCore.h"
#include "EventTaskTestSupport.h"
#include "GregorianCalendar.h"
#include "Options.h"
#include "RecurrencePattern.h"
#include "WeeklyRecurrence.h"
#include "qvConnection.h"
#include "qvDateUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

using Kind = TReminderRecordsOperationKind;

TDateTime At(int AYear, int AMonth, int ADay, int AHour = 0, int AMinute = 0)
{
    return EncodeDateTime(AYear, AMonth, ADay, AHour, AMinute, 0, 0);
}

using TTaskPtr = TDomainObjectPtr<TTestEventTask>;

// A new data file with the test kind.
class EventTaskBaseTest : public TEventTaskFileTest {
protected:
    // A stored record: made by AFill, saved and loaded again.
    TTaskPtr Stored(const std::function<void(TTestEventTask&)>& AFill)
    {
        // Returns a second object loaded by key, not the one that was filled. Its reminder
        // snapshot and its state for change checks therefore come from the stored row, as they
        // would for a record opened by a user.
        TTaskPtr task = TTestEventTask::Create(NullID, false);
        task->SetContent(QStringLiteral("Call the office"));
        task->SetStartTime(At(2030, 5, 1, 10));
        task->SetEndTime(At(2030, 5, 1, 11));
        // AFill runs after the default subject and times, so it can override them. Calling an
        // empty std::function would throw, hence the check for callers that pass nullptr.
        if (AFill)
            AFill(*task);
        task->Save();
        return TTestEventTask::Create(task->Key(), false);
    }
    QVariant Column(int32_t AKey, const QString& AColumn)
    {
        // Reads the table without the record object, so a test can tell NULL from the value a
        // getter gives for it. The column name is pasted into the SQL text as it is.
        return Scalar(QStringLiteral("SELECT %1 FROM T_Task WHERE C_ID = %2").arg(AColumn).arg(AKey));
    }
};

TEST_F(EventTaskBaseTest, ANewRecordStartsOnceWithoutReminderInTheGregorianCalendar)
{
    // NullID asks for a new record instead of loading one.
    TTaskPtr task = TTestEventTask::Create(NullID, false);
    EXPECT_TRUE(task->ShowOnCalendar());
    EXPECT_EQ(task->RemindType(), TRemindType::rtNoRemind);
    EXPECT_EQ(task->RemindSoundFile(), TOptions::Sole()->DefaultRemindSoundFile());
    EXPECT_EQ(task->RecurrencePattern(), TRecurrencePattern::rpOnce);
    // A record that happens once has no pattern object, so code using it must allow for nullptr.
    EXPECT_EQ(task->RecurrencePatternObj(), nullptr);
    EXPECT_EQ(task->CalendarID(), TCalendarMgr::Sole()->GregorianCalendarID());
    EXPECT_EQ(task->CalendarArithmetic(), TCalendarMgr::Sole()->GregorianCalendar()->CalendarArithmetic());
    ICalendarOptions* options = TCalendarOptionsFactory::GetCalendarOptions();
    // Workdays and first day of the week are taken from the calendar options, so the expected
    // values are read from there and not written out.
    EXPECT_EQ(task->GetWorkdays(), options->GetWorkdays());
    EXPECT_EQ(task->GetFirstDayOfWeek(), options->GetFirstDayOfWeek());
    EXPECT_EQ(task->OldModifier(), NullID);
    // There is no saved state yet, so neither an old modifier nor a reminder snapshot exists to
    // compare with.
    EXPECT_EQ(task->ReminderInfoMemento(), nullptr);
    EXPECT_FALSE(task->RecurrenceInfoModified());
}

TEST_F(EventTaskBaseTest, RemindMinutesAreStoredWithinTheColumnsRangeBothWays)
{
    const struct {
        int64_t Written;
        // The value as read back after a save and a new load. Numbers beyond 32 bits stop at the
        // limit on their side: 2^40 gives 2147483647. The smallest int64 is included because it
        // has no positive counterpart, so a clamp working through the absolute value would
        // overflow.
        int64_t Read;
    } cases[] = {{30, 30},
                 {-15, -15},
                 {int64_t{1} << 40, std::numeric_limits<int32_t>::max()},
                 {-(int64_t{1} << 40), std::numeric_limits<int32_t>::min()},
                 {std::numeric_limits<int64_t>::min(), std::numeric_limits<int32_t>::min()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Written);
        TTaskPtr task = Stored([&c](TTestEventTask& ATask) { ATask.SetRemindBeforeMinutes(c.Written); });
        EXPECT_EQ(task->RemindBeforeMinutes(), c.Read);
    }
    TTaskPtr task = Stored(nullptr);
    // An emptied column reads as 0 minutes, not as an error.
    task->FieldByName(QStringLiteral("C_RemindBeforeMinutes")).Clear();
    EXPECT_EQ(task->RemindBeforeMinutes(), 0);
}

// The sub-pattern is one value that each kind of pattern reads in its own way. A setter for
// another kind must therefore do nothing, or it would overwrite the days of the current pattern.
TEST_F(EventTaskBaseTest, SubPatternsAreWrittenOnlyUnderTheirOwnPattern)
{
    TTaskPtr task = TTestEventTask::Create(NullID, false);
    task->SetRecurrencePattern(TRecurrencePattern::rpWeekly);
    task->SetWeeklyPattern(TDaysOfWeek{1, 5});
    EXPECT_EQ(task->GetWeeklyPattern(), (TDaysOfWeek{1, 5}));
    // Remembers the weekly days {1, 5} as stored. The monthly, daily and annual setters that
    // follow are called while the pattern is weekly and must leave this number as it is.
    const int32_t stored = task->RecurrenceSubPattern();
    task->SetMonthlyPattern(TRecurrenceMonthlyPattern::rmpLastWeek);
    task->SetDailyPattern(TRecurrenceDailyPattern::rdpEveryWorkend);
    task->SetAnnuallyPattern(TRecurrenceAnnuallyPattern::rapOneWeekOfMonth);
    EXPECT_EQ(task->RecurrenceSubPattern(), stored);

    // From here on the pattern is switched first and its sub-pattern set afterwards. That order is
    // required: the other way round the value would be ignored.
    task->SetRecurrencePattern(TRecurrencePattern::rpMonthly);
    task->SetMonthlyPattern(TRecurrenceMonthlyPattern::rmpLastWeek);
    EXPECT_EQ(task->GetMonthlyPattern(), TRecurrenceMonthlyPattern::rmpLastWeek);
    task->SetRecurrencePattern(TRecurrencePattern::rpAnnually);
    task->SetAnnuallyPattern(TRecurrenceAnnuallyPattern::rapOneWeekOfMonth);
    EXPECT_EQ(task->GetAnnuallyPattern(), TRecurrenceAnnuallyPattern::rapOneWeekOfMonth);
    task->SetRecurrencePattern(TRecurrencePattern::rpDaily);
    task->SetDailyPattern(TRecurrenceDailyPattern::rdpEveryWorkday);
    EXPECT_EQ(task->GetDailyPattern(), TRecurrenceDailyPattern::rdpEveryWorkday);

    task->SetRecurrenceSubPatternIsNull(false);
    EXPECT_FALSE(task->RecurrenceSubPatternIsNull());
    task->SetRecurrenceSubPatternIsNull(true);
    EXPECT_TRUE(task->RecurrenceSubPatternIsNull());
}

TEST_F(EventTaskBaseTest, AnEmptyFestivalReadsMinusOneAndMinusOneEmptiesIt)
{
    TTaskPtr task = Stored([](TTestEventTask& ATask) { ATask.SetFestivalIdentifier(7); });
    EXPECT_EQ(task->GetFestivalIdentifier(), 7);
    EXPECT_EQ(Column(task->Key(), QStringLiteral("C_RecurrenceFestivalIdentifier")).toInt(), 7);
    // -1 is the reading of an empty column, and writing it empties the column again. The number
    // itself is never stored, which the NULL check below confirms.
    task->SetFestivalIdentifier(-1);
    task->Save();
    EXPECT_TRUE(Column(task->Key(), QStringLiteral("C_RecurrenceFestivalIdentifier")).isNull());
    EXPECT_EQ(TTestEventTask::Create(task->Key(), false)->GetFestivalIdentifier(), -1);
}

TEST_F(EventTaskBaseTest, TheCalendarSystemComesFromTheHandlerAndFollowsTheCalendarKey)
{
    // Two separate objects, so that comparing addresses tells which one the record uses. They are
    // declared before the task and so outlive it, as it keeps plain pointers to them.
    TGregorianCalendar first;
    TGregorianCalendar second;
    QList<int32_t> asked;
    TTaskPtr task = TTestEventTask::Create(NullID, false);
    // Notes each key asked for. Only 77 leads to the second calendar; any other key, including the
    // one a new record starts with, leads to the first.
    task->SetOnGetCalendarArithmetic([&](int32_t AID) -> TCalendarArithmetic* {
        asked << AID;
        return AID == 77 ? &second : &first;
    });
    EXPECT_EQ(task->CalendarArithmetic(), &first);
    EXPECT_EQ(task->CalendarArithmetic(), &first);
    // Two reads but one question: the answer is kept until the calendar key changes.
    EXPECT_EQ(asked.size(), 1);
    // A change of the key asks again at once.
    task->SetCalendarID(77);
    // The count goes up before anyone reads the calendar system, so it is the setter that asks.
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(task->GetCalendarArithmetic(), &second);
    task->SetCalendarID(NullID);
    EXPECT_EQ(task->CalendarArithmetic(), nullptr);
    // Without a calendar there is nothing to look up: the result is nullptr and the handler is not
    // called, so the count stays at 2.
    EXPECT_EQ(asked.size(), 2);
}

TEST_F(EventTaskBaseTest, ThePatternObjectIsRemadeWhenThePatternChanges)
{
    TTaskPtr task = TTestEventTask::Create(NullID, false);
    task->SetStartTime(At(2030, 1, 6, 9, 15)); // a Sunday
    task->SetEndTime(At(2030, 1, 6, 10, 15));
    task->SetRecurrenceStartDate(At(2030, 1, 6));
    task->SetRecurrenceFrequency(1);
    task->SetRecurrenceRangeType(TRecurrenceRangeType::rrtNoEndDate);
    task->SetRecurrencePattern(TRecurrencePattern::rpDaily);
    task->SetDailyPattern(TRecurrenceDailyPattern::rdpEveryDay);
    // This pointer belongs to the daily pattern only. It must not be used after the pattern is
    // changed below, since the object is then replaced.
    TRecurrencePatternBase* daily = task->RecurrencePatternObj();
    ASSERT_NE(daily, nullptr);
    // The next occurrence is strictly later: asked at 09:15 on 6 January, which is itself an
    // occurrence, it gives 7 January.
    EXPECT_EQ(task->GetNextDueDateTime(At(2030, 1, 6, 9, 15)), At(2030, 1, 7, 9, 15));
    // The other question may look back: 09:20 lies after the start at 09:15 but before the end at
    // 10:15, and the occurrence of that day is still the answer.
    EXPECT_EQ(task->GetThisOrNextDueDateTime(At(2030, 1, 6, 9, 20)), At(2030, 1, 6, 9, 15));

    task->SetRecurrencePattern(TRecurrencePattern::rpWeekly);
    task->SetWeeklyPattern(TDaysOfWeek{3});
    ASSERT_NE(dynamic_cast<TWeeklyRecurrence*>(task->RecurrencePatternObj()), nullptr);
    // The pattern reads the row live.
    EXPECT_EQ(task->GetNextDueDateTime(At(2030, 1, 6, 12)), At(2030, 1, 9, 9, 15));

    task->SetRecurrenceRangeType(TRecurrenceRangeType::rrtEndByDate);
    task->SetRecurrenceEndDate(At(2030, 2, 27));
    // The end date is included: 27 February is a Wednesday, seven weeks after 9 January, and still
    // has its occurrence. Once its start has passed there is no next one.
    EXPECT_EQ(task->GetLastDueDateTime(), At(2030, 2, 27, 9, 15));
    EXPECT_EQ(task->GetNextDueDateTime(At(2030, 2, 27, 10)), NullDateTime);

    task->SetRecurrencePattern(TRecurrencePattern::rpOnce);
    EXPECT_EQ(task->RecurrencePatternObj(), nullptr);
    // With no pattern object the question is still allowed and gives NullDateTime.
    EXPECT_EQ(task->GetNextDueDateTime(At(2030, 1, 6)), NullDateTime);
}

TEST_F(EventTaskBaseTest, RecurrenceChangesAreToldAgainstTheLastSave)
{
    TTaskPtr task = Stored([](TTestEventTask& ATask) {
        ATask.SetRecurrenceStartDate(At(2030, 5, 1));
        ATask.SetRecurrenceFrequency(1);
        ATask.SetRecurrencePattern(TRecurrencePattern::rpDaily);
    });
    // Loading sets the state to compare with, so settings that were just read do not count as
    // changed.
    EXPECT_FALSE(task->RecurrenceInfoModified());
    task->SetRecurrenceFrequency(2);
    EXPECT_TRUE(task->RecurrenceInfoModified());
    task->Save();
    // Saving moves that state forward: frequency 2 is now the saved value.
    EXPECT_FALSE(task->RecurrenceInfoModified());
}

TEST_F(EventTaskBaseTest, AttendeesAreReadAndWrittenAsKeysJoinedByCommas)
{
    TTaskPtr task = Stored([](TTestEventTask& ATask) { ATask.SetAttendees({3, 5}); });
    EXPECT_EQ(Column(task->Key(), QStringLiteral("C_Attendees")).toString(), QStringLiteral("3,5"));
    EXPECT_EQ(task->Attendees(), (TIntegerDynArray{3, 5}));
    EXPECT_TRUE(task->UserIsAttendee(5));
    // With a list present, only the users on it are attendees. Compare the last check of this
    // test, where user 4 counts once the list is empty.
    EXPECT_FALSE(task->UserIsAttendee(4));
    // The same list again leaves the record unmodified.
    task->SetAttendees({3, 5});
    // The setter compares before it writes, so a form that hands back the same list does not cause
    // a save.
    EXPECT_FALSE(task->Modified());
    task->SetAttendees({});
    task->Save();
    // An empty list is stored as NULL, not as an empty text.
    EXPECT_TRUE(Column(task->Key(), QStringLiteral("C_Attendees")).isNull());
    EXPECT_TRUE(task->Attendees().isEmpty());
    // No list means that everybody takes part.
    EXPECT_TRUE(task->UserIsAttendee(4));
}

TEST_F(EventTaskBaseTest, ADamagedAttendeeTextLoadsSavesAndRemindsWithItsValidKeys)
{
    // The record has a reminder, so loading also builds a reminder snapshot, and that snapshot
    // reads the attendees too.
    TTaskPtr stored = Stored([](TTestEventTask& ATask) {
        ATask.SetRemindType(TRemindType::rtBeforeStartTime);
        ATask.SetRemindBeforeMinutes(15);
    });
    // Split at the commas this gives 3, x7, an empty piece, 1.5 and 5. Only 3 and 5 are whole
    // numbers, and the rest is passed over.
    const QString damaged = QStringLiteral("3,x7,,1.5,5");
    // Written by SQL because the setter takes numbers and could not produce such a text.
    Exec({QStringLiteral("UPDATE T_Task SET C_Attendees = '%1' WHERE C_ID = %2").arg(damaged).arg(stored->Key())});
    TTaskPtr task;
    // Loading has to succeed before anything else makes sense, as the task is used right after.
    ASSERT_NO_THROW(task = TTestEventTask::Create(stored->Key(), false));
    EXPECT_EQ(task->Attendees(), (TIntegerDynArray{3, 5}));
    ASSERT_NE(task->ReminderInfoMemento(), nullptr);
    EXPECT_EQ(task->ReminderInfoMemento()->Attendees(), (TIntegerDynArray{3, 5}));
    // An edit to another field makes the save write the record while the attendee list is left
    // alone.
    task->SetContent(QStringLiteral("Call the office today"));
    ASSERT_NO_THROW(task->Save());
    // The text is rewritten only when the list is edited.
    EXPECT_EQ(Column(task->Key(), QStringLiteral("C_Attendees")).toString(), damaged);
    // Setting a list that differs from the keys read replaces the whole text, and the unreadable
    // pieces disappear with it.
    task->SetAttendees({3});
    task->Save();
    EXPECT_EQ(Column(task->Key(), QStringLiteral("C_Attendees")).toString(), QStringLiteral("3"));
}

// Each case sets pattern, flag and times, then looks at the same object after PrepareForSave.
// Three outcomes matter: a one-time whole-day record loses its time of day, a record from midnight
// to midnight gains the flag, and a repeating one keeps its times.
TEST_F(EventTaskBaseTest, TheWholeDayRuleAtSave)
{
    const struct {
        const char* Name;
        TRecurrencePattern Pattern;
        bool WholeDay;
        TDateTime Start, End;
        // Expected times after the rule. In the first case 13:00 on 1 May to 13:00 on 2 May
        // becomes 00:00 to 00:00 of the same two dates, so the end stays on its day and is not
        // moved to the next one.
        TDateTime SavedStart, SavedEnd;
        // Note the last case: two missing dates have no time of day, count as midnight and so turn
        // the flag on.
        bool SavedWholeDay;
    } cases[] = {
        {"one-time whole day is cut to its days", TRecurrencePattern::rpOnce, true, At(2020, 5, 1, 13),
         At(2020, 5, 2, 13), At(2020, 5, 1), At(2020, 5, 2), true},
        {"midnight to midnight becomes whole day", TRecurrencePattern::rpOnce, false, At(2020, 5, 1), At(2020, 5, 2),
         At(2020, 5, 1), At(2020, 5, 2), true},
        {"a timed record stays timed", TRecurrencePattern::rpOnce, false, At(2020, 5, 1, 9), At(2020, 5, 1, 10),
         At(2020, 5, 1, 9), At(2020, 5, 1, 10), false},
        {"a repeating whole-day record is not cut", TRecurrencePattern::rpDaily, true, At(2020, 5, 1, 9),
         At(2020, 5, 1, 10), At(2020, 5, 1, 9), At(2020, 5, 1, 10), true},
        {"no dates count as midnight", TRecurrencePattern::rpOnce, false, NullDateTime, NullDateTime, NullDateTime,
         NullDateTime, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTaskPtr task = TTestEventTask::Create(NullID, false);
        // Start date and frequency are needed by the repeating case only. They are set for all,
        // and the one-time cases are not affected.
        task->SetRecurrenceStartDate(At(2020, 5, 1));
        task->SetRecurrenceFrequency(1);
        task->SetRecurrencePattern(c.Pattern);
        task->SetWholeDayFlag(c.WholeDay);
        task->SetStartTime(c.Start);
        task->SetEndTime(c.End);
        // Applies the rule without writing a row, so the result is read from this object and no
        // reload is needed.
        task->PrepareForSave();
        EXPECT_EQ(task->StartTime(), c.SavedStart);
        EXPECT_EQ(task->EndTime(), c.SavedEnd);
        EXPECT_EQ(task->WholeDayFlag(), c.SavedWholeDay);
    }
}

TEST_F(EventTaskBaseTest, AReminderWithoutItsMomentIsSwitchedOffAtSave)
{
    const struct {
        const char* Name;
        TRemindType Type;
        TDateTime Start, End, Special;
        // The type left after the check. A reminder survives only if the moment it counts from
        // exists: the start, the end or the special time. A special time of 08:30 without a date
        // is not a moment either, so that reminder is switched off too.
        TRemindType Saved;
    } cases[] = {
        {"before a missing start", TRemindType::rtBeforeStartTime, NullDateTime, At(2030, 1, 1, 10), NullDateTime,
         TRemindType::rtNoRemind},
        {"before a missing end", TRemindType::rtBeforeEndTime, At(2030, 1, 1, 10), NullDateTime, NullDateTime,
         TRemindType::rtNoRemind},
        {"at no special time", TRemindType::rtAtSpecialTime, At(2030, 1, 1, 10), At(2030, 1, 1, 11), NullDateTime,
         TRemindType::rtNoRemind},
        {"at 08:30 on no date", TRemindType::rtAtSpecialTime, At(2030, 1, 1, 10), At(2030, 1, 1, 11),
         EncodeTime(8, 30, 0, 0), TRemindType::rtNoRemind},
        {"at a moment", TRemindType::rtAtSpecialTime, NullDateTime, NullDateTime, At(2030, 1, 1, 8, 30),
         TRemindType::rtAtSpecialTime},
        {"before an end", TRemindType::rtBeforeEndTime, NullDateTime, At(2030, 1, 1, 11), NullDateTime,
         TRemindType::rtBeforeEndTime},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTaskPtr task = TTestEventTask::Create(NullID, false);
        task->SetStartTime(c.Start);
        task->SetEndTime(c.End);
        task->SetRemindSpecialTime(c.Special);
        // Set after the times. PrepareForSave judges the type against the record as a whole, so a
        // missing start does no harm to a reminder that counts from the end.
        task->SetRemindType(c.Type);
        task->PrepareForSave();
        EXPECT_EQ(task->RemindType(), c.Saved);
    }
}

TEST_F(EventTaskBaseTest, AFixedMomentReminderOfARecordWithoutDatesIsDueAtThatMoment)
{
    // The dates are cleared inside the fill, because Stored has already put its default start and
    // end there.
    TTaskPtr task = Stored([](TTestEventTask& ATask) {
        ATask.SetStartTime(NullDateTime);
        ATask.SetEndTime(NullDateTime);
        ATask.SetRemindSpecialTime(At(2030, 6, 1, 8, 30));
        ATask.SetRemindType(TRemindType::rtAtSpecialTime);
    });
    std::unique_ptr<TReminderInfo> info = task->GetReminderInfo(NullDateTime);
    EXPECT_EQ(info->NextRemindTime(), At(2030, 6, 1, 8, 30));
    // With neither start nor end to be due at, the special time itself serves as the due time.
    EXPECT_EQ(info->DueTime(), At(2030, 6, 1, 8, 30));
    EXPECT_EQ(info->ScheduledTime(), NullDateTime);
    task->PrepareForSave();
    // The snapshot taken at loading and the one made for the save must agree for a record without
    // dates. Otherwise each save would rewrite its reminder rows for nothing.
    EXPECT_EQ(task->ReminderRecordsOperationKind(), Kind::rrokNone);
}

TEST_F(EventTaskBaseTest, TheReminderSnapshotFollowsTheRecord)
{
    TTaskPtr task = Stored([](TTestEventTask& ATask) {
        ATask.SetPlace(QStringLiteral("Room 4"));
        ATask.SetLabelID(3);
        ATask.SetRemindSoundFile(QStringLiteral("Ding.wav"));
        ATask.SetRemindActions(QStringLiteral("<actions/>"));
        ATask.SetRemindBeforeMinutes(20);
        ATask.SetRemindType(TRemindType::rtBeforeEndTime);
    });
    std::unique_ptr<TReminderInfo> info = task->GetReminderInfo(NullDateTime);
    EXPECT_EQ(info->Content(), QStringLiteral("Call the office"));
    EXPECT_EQ(info->Place(), QStringLiteral("Room 4"));
    EXPECT_EQ(info->LabelID(), 3);
    EXPECT_EQ(info->RemindSoundFile(), QStringLiteral("Ding.wav"));
    EXPECT_EQ(info->RemindActions(), QStringLiteral("<actions/>"));
    EXPECT_EQ(info->DueTime(), At(2030, 5, 1, 11));
    // The reminder counts back from the end: 11:00 less 20 minutes is 10:40.
    EXPECT_TRUE(TDateUtils::SameDateTime(info->NextRemindTime(), At(2030, 5, 1, 10, 40)));
    EXPECT_EQ(info->Modifier(), task->Modifier());
    // The starting point for the loop below: the snapshot matches the record it was made from, so
    // each later difference comes from one change.
    EXPECT_FALSE(info->GeneralInfoModified(*task));

    // Each function makes a single change and the snapshot must notice it. A difference in upper
    // and lower case is enough for the subject and the sound file.
    for (const auto& change : std::initializer_list<std::function<void()>>{
             [&] { task->SetContent(QStringLiteral("call the office")); },
             [&] { task->SetPlace(QString()); },
             [&] { task->SetRemindSoundFile(QStringLiteral("ding.wav")); },
             [&] { task->SetRemindActions(QString()); },
             [&] { task->SetLabelID(1); },
         }) {
        // Every round starts from the stored record, as nothing in this loop is saved. The copy is
        // made before the assignment because the old task is still needed for its key.
        TTaskPtr copy = TTestEventTask::Create(task->Key(), false);
        task = std::move(copy);
        // The functions hold a reference to the variable task, so they act on the copy just moved
        // into it.
        change();
        EXPECT_TRUE(info->GeneralInfoModified(*task));
    }

    task = TTestEventTask::Create(task->Key(), false);
    task->SetDeletedFlag(true);
    // The reminder settings are still in place, but a deleted record has no next moment to remind
    // at.
    EXPECT_EQ(task->GetReminderInfo(NullDateTime)->NextRemindTime(), NullDateTime);
}

// One record object is laid over a dataset of two rows. Moving the dataset is enough to turn it
// into the other record, so everything derived from a row has to be renewed at that point.
TEST_F(EventTaskBaseTest, ARecordThatFollowsAListTakesEachRowsPatternAndMementos)
{
    TTaskPtr daily = Stored([](TTestEventTask& ATask) {
        ATask.SetRecurrenceStartDate(At(2030, 5, 1));
        ATask.SetRecurrenceFrequency(1);
        ATask.SetRecurrencePattern(TRecurrencePattern::rpDaily);
        ATask.SetRemindBeforeMinutes(10);
        ATask.SetRemindType(TRemindType::rtBeforeStartTime);
    });
    TTaskPtr weekly = Stored([](TTestEventTask& ATask) {
        ATask.SetRecurrenceStartDate(At(2030, 5, 1));
        ATask.SetRecurrenceFrequency(1);
        ATask.SetRecurrencePattern(TRecurrencePattern::rpWeekly);
        ATask.SetWeeklyPattern(TDaysOfWeek{1});
    });
    // Sorted by key, so the daily record, which was stored first, is the first row.
    IDataSetSourcePtr rows =
        FIB().ExecuteQuery(QStringLiteral("SELECT * FROM V_Task WHERE C_ID IN (%1, %2) ORDER BY C_ID")
                               .arg(daily->Key())
                               .arg(weekly->Key()),
                           TqvDataSetType::dstOffline);
    rows->First();
    // The record shares this dataset and does not copy the row, so rows->Next() below moves the
    // record as well.
    TTaskPtr view = TTestEventTask::Create(rows, false, false, true, false);
    EXPECT_EQ(view->Key(), daily->Key());
    EXPECT_EQ(dynamic_cast<TWeeklyRecurrence*>(view->RecurrencePatternObj()), nullptr);
    // Start 10:00 less 10 minutes gives 09:50, which shows that the snapshot was made for this
    // row.
    EXPECT_TRUE(TDateUtils::SameDateTime(view->ReminderInfoMemento()->NextRemindTime(), At(2030, 5, 1, 9, 50)));
    rows->Next();
    EXPECT_EQ(view->Key(), weekly->Key());
    EXPECT_NE(dynamic_cast<TWeeklyRecurrence*>(view->RecurrencePatternObj()), nullptr);
    // The snapshot object exists for a row without reminder too; it just holds no time. A value
    // kept from the daily row would show up here as 09:50.
    EXPECT_EQ(view->ReminderInfoMemento()->NextRemindTime(), NullDateTime);
    // The state to compare with was renewed too. Held against the daily row's settings, the weekly
    // ones would look like an edit.
    EXPECT_FALSE(view->RecurrenceInfoModified());
}

// ---- The save check on a shared file ---------------------------------------------------------

using EventTaskSaveCheckTest = TEventTaskSharedFileTest;

TEST_F(EventTaskSaveCheckTest, TheUsersRemindedAreTheAttendeesOrEveryActiveUser)
{
    TTaskPtr task = TTestEventTask::Create(NullID, false);
    // Without a list, every active user of the shared file is reminded, here the users 1 to 4.
    EXPECT_EQ(task->GetActualAttendees(), (TIntegerDynArray{1, 2, 3, 4}));
    task->SetAttendees({4, 2});
    // The order of the list is kept, not sorted.
    EXPECT_EQ(task->GetActualAttendees(), (TIntegerDynArray{4, 2}));
    // The list {4, 2} stays in the record, but a private record reminds no attendees.
    // UserIsAttendee goes on answering from the list, so the two methods differ here on purpose of
    // the rule they each follow.
    task->SetIsPrivate(true);
    EXPECT_TRUE(task->GetActualAttendees().isEmpty());
    EXPECT_TRUE(task->UserIsAttendee(2));
    EXPECT_FALSE(task->UserIsAttendee(3));
}

// Each case stores a record, loads it, changes it and checks which operation the save chooses for
// the reminder rows. Nothing is saved after the change, so the decision alone is tested.
TEST_F(EventTaskSaveCheckTest, TheOperationOnTheReminderRowsFollowsTheChange)
{
    using TFill = std::function<void(TTestEventTask&)>;
    // The usual starting point: 15 minutes before a start at 10:00, so a reminder at 09:45.
    const TFill reminding = [](TTestEventTask& ATask) {
        ATask.SetRemindBeforeMinutes(15);
        ATask.SetRemindType(TRemindType::rtBeforeStartTime);
    };
    // Puts the reminder first and the extra settings on top. Both functions are captured by value
    // because AMore is a parameter and would be gone when the returned function is called.
    auto with = [reminding](TFill AMore) {
        return [reminding, AMore](TTestEventTask& ATask) {
            reminding(ATask);
            AMore(ATask);
        };
    };
    const struct {
        const char* Name;
        // A null function means a record without reminder, and the loop derives from it what the
        // first save should do.
        TFill Before; // the stored record
        TFill Change;
        Kind Expected;
        // Filled only when the operation is to modify attendees. With the other kinds both lists
        // stay empty, even where the attendees did change.
        TIntegerDynArray Added, Deleted;
    } cases[] = {
        {"unchanged", reminding, [](TTestEventTask&) {}, Kind::rrokNone, {}, {}},
        {"no reminder, unchanged", nullptr, [](TTestEventTask&) {}, Kind::rrokNone, {}, {}},
        {"reminder switched on", nullptr, reminding, Kind::rrokInsert, {}, {}},
        {"reminder cleared",
         reminding,
         [](TTestEventTask& T) { T.SetRemindType(TRemindType::rtNoRemind); },
         Kind::rrokDelete,
         {},
         {}},
        {"moved to the recycle bin",
         reminding,
         [](TTestEventTask& T) { T.SetDeletedFlag(true); },
         Kind::rrokDelete,
         {},
         {}},
        {"start moved an hour",
         reminding,
         [](TTestEventTask& T) {
             // Start and end move together, so the record still lasts an hour. The reminder moves
             // from 09:45 to 10:45, and new times call for new rows instead of a change to the
             // general values.
             T.SetStartTime(At(2030, 5, 1, 11));
             T.SetEndTime(At(2030, 5, 1, 12));
         },
         Kind::rrokReInsert,
         {},
         {}},
        {"subject only",
         reminding,
         [](TTestEventTask& T) { T.SetContent(QStringLiteral("Call home")); },
         Kind::rrokModify,
         {},
         {}},
        {"modifier changed", reminding, [](TTestEventTask& T) { T.SetModifier(2); }, Kind::rrokReInsert, {}, {}},
        {"private to public",
         with([](TTestEventTask& T) { T.SetIsPrivate(true); }),
         [](TTestEventTask& T) { T.SetIsPrivate(false); },
         Kind::rrokInsertOtherUsers,
         {},
         {}},
        {"private to public, attendees without the owner",
         with([](TTestEventTask& T) { T.SetIsPrivate(true); }),
         [](TTestEventTask& T) {
             // While the record was private only its owner had a row. The owner, user 1, is not
             // among {2, 3}, so that row cannot stay and the rows are made anew.
             T.SetIsPrivate(false);
             T.SetAttendees({2, 3});
         },
         Kind::rrokReInsert,
         {},
         {}},
        {"private to public, attendees with the owner",
         with([](TTestEventTask& T) { T.SetIsPrivate(true); }),
         [](TTestEventTask& T) {
             // Here the owner is on the list {3, 1}, so the existing row is kept and only rows for
             // the others are added.
             T.SetIsPrivate(false);
             T.SetAttendees({3, 1});
         },
         Kind::rrokInsertOtherUsers,
         {},
         {}},
        {"public to private",
         reminding,
         [](TTestEventTask& T) { T.SetIsPrivate(true); },
         Kind::rrokDeleteOtherUsers,
         {},
         {}},
        {"public to private, the owner was no attendee",
         with([](TTestEventTask& T) {
             // The owner was no attendee and had no row. Deleting the other users' rows would
             // leave nobody reminded, so going private has to make the rows anew.
             T.SetAttendees({2, 3});
         }),
         [](TTestEventTask& T) { T.SetIsPrivate(true); },
         Kind::rrokReInsert,
         {},
         {}},
        {"attendees {2,3} on a public record",
         reminding,
         [](TTestEventTask& T) {
             // The record had no list, which stands for all of 1, 2, 3 and 4. Narrowing it to {2,
             // 3} adds nobody and removes 1 and 4.
             T.SetAttendees({2, 3});
         },
         Kind::rrokModifyAttendees,
         {},
         {1, 4}},
        {"attendees changed",
         with([](TTestEventTask& T) {
             T.SetAttendees({2, 3});
         }),
         [](TTestEventTask& T) {
             // From {2, 3} to {3, 4}: user 4 is added, user 2 removed, and user 3 keeps the
             // existing row.
             T.SetAttendees({3, 4});
         },
         Kind::rrokModifyAttendees,
         {4},
         {2}},
        {"attendees in another order",
         with([](TTestEventTask& T) {
             T.SetAttendees({2, 3});
         }),
         [](TTestEventTask& T) {
             // The lists are compared by their members, so another order changes nothing for the
             // reminder rows.
             T.SetAttendees({3, 2});
         },
         Kind::rrokNone,
         {},
         {}},
        {"subject and attendees",
         reminding,
         [](TTestEventTask& T) {
             // Either change alone has a lighter operation, subject as modify and attendees as
             // modify attendees. Neither covers both, so together they lead to making the rows
             // anew.
             T.SetContent(QStringLiteral("Call home"));
             T.SetAttendees({2});
         },
         Kind::rrokReInsert,
         {},
         {}},
        {"private, subject and attendees",
         with([](TTestEventTask& T) { T.SetIsPrivate(true); }),
         [](TTestEventTask& T) {
             // The same two changes as in the case before, but attendees play no part in a private
             // record. Only the subject counts, and a modify is enough.
             T.SetContent(QStringLiteral("Call home"));
             T.SetAttendees({2});
         },
         Kind::rrokModify,
         {},
         {}},
        {"attendees of a record without reminder",
         nullptr,
         [](TTestEventTask& T) { T.SetAttendees({2}); },
         Kind::rrokNone,
         {},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTaskPtr made = TTestEventTask::Create(NullID, false);
        made->SetContent(QStringLiteral("Call the office"));
        made->SetStartTime(At(2030, 5, 1, 10));
        made->SetEndTime(At(2030, 5, 1, 11));
        // Runs after the defaults, so a case may override the subject and times set above.
        if (c.Before)
            c.Before(*made);
        made->PrepareForSave();
        // A record never saved has nothing to compare with: a reminder means insert, no reminder
        // means nothing to do.
        EXPECT_EQ(made->ReminderRecordsOperationKind(), c.Before == nullptr ? Kind::rrokNone : Kind::rrokInsert);
        made->Save();
        // Each save compares with the previous one.
        made->PrepareForSave();
        // Preparing again without a change must find nothing. A snapshot left over from before the
        // save would ask for the insert a second time.
        EXPECT_EQ(made->ReminderRecordsOperationKind(), Kind::rrokNone);

        // A new object is loaded, so the change is measured against the snapshot taken at loading
        // and not against one left by the save above.
        TTaskPtr task = TTestEventTask::Create(made->Key(), false);
        c.Change(*task);
        task->PrepareForSave();
        EXPECT_EQ(task->ReminderRecordsOperationKind(), c.Expected);
        EXPECT_EQ(task->AddedAttendees(), c.Added);
        // The lists are compared element by element, so their order counts as well: the removed
        // users are expected as {1, 4}.
        EXPECT_EQ(task->DeletedAttendees(), c.Deleted);
    }
}

TEST_F(EventTaskSaveCheckTest, TheOldModifierIsTheOneAsLoadedOrLastSaved)
{
    TTaskPtr made = TTestEventTask::Create(NullID, false);
    made->SetStartTime(At(2030, 5, 1, 10));
    made->SetEndTime(At(2030, 5, 1, 11));
    made->Save();
    TTaskPtr task = TTestEventTask::Create(made->Key(), false);
    // User 1 made and saved the record, which is what loading finds as the modifier.
    EXPECT_EQ(task->OldModifier(), 1);
    task->SetModifier(3);
    // Setting a new modifier leaves the old one alone. The save check needs both to notice that
    // the modifier changed.
    EXPECT_EQ(task->OldModifier(), 1);
    task->Save();
    // Once saved, the new modifier becomes the one that the next save compares with.
    EXPECT_EQ(task->OldModifier(), 3);
}

} // namespace
