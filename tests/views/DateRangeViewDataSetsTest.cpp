// The Today page's lists of a span of days over a fixed clock: one row per
// occurrence of a repeating event (changed ones with their own values and
// scheduled time, deleted ones without a row), nothing for series outside
// the span, rows replaced when an event is saved; the tasks of the span by
// due date, completion and overdue state, subtasks kept out when hidden.

#include "DateRangeViewDataSets.h"
#include "DateTimeCore.h"
#include "Event.h"
#include "EventItem.h"
#include "Task.h"
#include "ViewsTestSupport.h"
#include "qvTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// Tests two lists that cover a span of days, one of events and one of tasks, against stored
// records and a clock held at FNow. A test saves records through the helpers, opens a list for 10
// to 12 March 2026 and looks the records up by the keys the helpers returned. For events, Rows
// walks the open list and copies out what belongs to one key; for tasks, FindKey tells whether the
// record is listed. Several tests save again while a list is open, and that same list object must
// then follow the change.
TDateTime At(int AMonth, int ADay, int AHour = 0, int AMinute = 0)
{
    return EncodeDate(2026, AMonth, ADay) + EncodeTime(AHour, AMinute, 0, 0);
}

// Times are fractions of a day held as floating point, so 09:00 is 0.375 and a sum of date and
// time may differ in its last bits from the same moment reached another way. Anything less than
// one second apart counts as equal.
bool Same(TDateTime A, TDateTime B)
{
    return std::fabs(A - B) < 1.0 / SecsPerDay;
}

// A copy of one list row's values. The list has a single current event that changes as its cursor
// moves, so the tests keep copies to compare rows with one another and with a later run.
struct TRow {
    QString Name;
    TDateTime Start;
    TDateTime End;
    TDateTime Scheduled;
};

class DateRangeViewDataSetsTest : public TViewsFileTest {
protected:
    void SetUp() override
    {
        TViewsFileTest::SetUp();
        // The lambda reads FNow at each call rather than storing a time, so the clock follows the
        // fixture's field.
        SetClock([this] { return FNow; });
    }
    void TearDown() override
    {
        // The clock function holds a pointer to this fixture, so it is taken away before the
        // fixture goes.
        SetClock({});
        TViewsFileTest::TearDown();
    }

    // Stores a new event and returns its key. ASet runs after the name and times are set and
    // before Save, so a recurrence set there goes into the same save, and a list already open
    // never meets the event without it.
    static int32_t NewEvent(const QString& ASubject, TDateTime AStart, TDateTime AEnd,
                            const std::function<void(TEvent&)>& ASet = {})
    {
        TDomainObjectPtr<> object = TEvent::ClassType()->Create(NullID, false);
        auto* event = static_cast<TEvent*>(object.get());
        event->EnsureEditMode();
        event->SetName(ASubject);
        event->SetStartTime(AStart);
        event->SetEndTime(AEnd);
        // Calling an empty std::function throws, and the default argument is an empty one.
        if (ASet)
            ASet(*event);
        event->Save();
        return event->Key();
    }
    // Daily from 5 January at 09:00 for 90 minutes; ended on AEnd when given.
    static int32_t NewDaily(const QString& ASubject, TDateTime AEnd = NullDateTime)
    {
        // The first occurrence's own start and end give the length of the later ones: 09:00 to
        // 10:30 on 5 January becomes 09:00 to 10:30 on 10 March. With AEnd as 1 February the range
        // type is an end date; without it the series has no end and reaches the March span.
        return NewEvent(ASubject, At(1, 5, 9), At(1, 5, 10, 30), [AEnd](TEvent& AEvent) {
            AEvent.SetRecurrenceStartDate(At(1, 5));
            AEvent.SetRecurrenceFrequency(1);
            AEvent.SetRecurrenceRangeType(AEnd == NullDateTime ? TRecurrenceRangeType::rrtNoEndDate
                                                               : TRecurrenceRangeType::rrtEndByDate);
            if (AEnd != NullDateTime)
                AEvent.SetRecurrenceEndDate(AEnd);
            AEvent.SetRecurrencePattern(TRecurrencePattern::rpDaily);
            AEvent.SetDailyPattern(TRecurrenceDailyPattern::rdpEveryDay);
        });
    }
    // Loads the event into an object of its own, apart from the one an open list shows, and saves
    // it. This stands for an edit made elsewhere in the program, which an open list has to learn
    // of from the save.
    static void EditStored(int32_t AKey, const std::function<void(TEvent&)>& AEdit)
    {
        TDomainObjectPtr<> object = TEvent::ClassType()->Create(AKey, false);
        auto* event = static_cast<TEvent*>(object.get());
        event->EnsureEditMode();
        AEdit(*event);
        event->Save();
    }
    // The rows of the event, in the list's order.
    static QList<TRow> Rows(TInfoViewDataSet& AList, int32_t AKey)
    {
        // The cast to a reference throws std::bad_cast if the list is of another class, so the
        // task lists can't be passed here.
        auto& events = dynamic_cast<TDateRangeEventViewDataSet&>(AList);
        QList<TRow> rows;
        TDataSet* dataSet = events.DataSet();
        // The walk moves the list's own cursor and leaves it past the last row. A test that needs
        // a current row afterwards must position the list again.
        for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
            // The occurrences of a series share the event's key, so one key can give several rows;
            // events saved by other steps of a test are passed over.
            TEvent* event = events.CurrEvent();
            if (event->Key() == AKey)
                rows << TRow{event->Name(), event->StartTime(), event->EndTime(), events.CurrScheduledTime()};
        }
        return rows;
    }

    // 15:00 on the first day of the span. The 09:00 occurrence of that day is already over by
    // then, yet the tests expect its row, so the span counts from the start of the day and not
    // from the present moment.
    TDateTime FNow = At(3, 10, 15);
};

} // namespace

TEST_F(DateRangeViewDataSetsTest, ADailyEventGivesARowPerDayAndAChangedOccurrenceItsOwnValues)
{
    const int32_t daily = NewDaily(QStringLiteral("Stand-up"));
    const int32_t changed = NewDaily(QStringLiteral("Review"));
    EditStored(changed, [](TEvent& AEvent) {
        // An occurrence is addressed by the time the series scheduled it at, 11 March 09:00, and
        // not by the time it is moved to. DeleteItem below takes the same kind of time.
        TEventItem* item = AEvent.EditSpecialItem(At(3, 11, 9));
        item->SetName(QStringLiteral("Moved review"));
        item->SetStartTime(At(3, 11, 14));
        item->SetEndTime(At(3, 11, 15));
        AEvent.DeleteItem(At(3, 12, 9));
    });

    TInfoViewDataSetPtr list = TDateRangeEventViewDataSet::Create(At(3, 10), At(3, 12));
    const QList<TRow> days = Rows(*list, daily);
    // Both days given to Create belong to the span: 10, 11 and 12 March make three rows. The
    // assertion also guards the indexing below, which would run past the list if a row were
    // missing.
    ASSERT_EQ(days.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(days[i].Name, QStringLiteral("Stand-up"));
        EXPECT_TRUE(Same(days[i].Start, At(3, 10 + i, 9)));
        EXPECT_TRUE(Same(days[i].End, At(3, 10 + i, 10, 30)));
        // An occurrence nobody changed takes place when it was scheduled, so the two times agree;
        // they part only for the moved one checked further down.
        EXPECT_TRUE(Same(days[i].Scheduled, days[i].Start));
    }

    const QList<TRow> review = Rows(*list, changed);
    ASSERT_EQ(review.size(), 2); // the deleted one on 12 March has no row
    EXPECT_EQ(review[0].Name, QStringLiteral("Review"));
    EXPECT_TRUE(Same(review[0].Start, At(3, 10, 9)));
    EXPECT_EQ(review[1].Name, QStringLiteral("Moved review"));
    EXPECT_TRUE(Same(review[1].Start, At(3, 11, 14)));
    EXPECT_TRUE(Same(review[1].End, At(3, 11, 15)));
    // Opening "this occurrence" needs the time it was scheduled at.
    EXPECT_TRUE(Same(review[1].Scheduled, At(3, 11, 9)));

    // Working out the rows again gives the same rows.
    list->RecalcTimeDependentValues();
    EXPECT_EQ(Rows(*list, daily).size(), 3);
    EXPECT_EQ(Rows(*list, changed).size(), 2);
    EXPECT_EQ(Rows(*list, changed)[1].Name, QStringLiteral("Moved review"));
    // The next one makes every row again from each event's own values.
    list->RecalcTimeDependentValues();
    const QList<TRow> again = Rows(*list, daily);
    ASSERT_EQ(again.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(again[i].Name, QStringLiteral("Stand-up"));
        // Compared with the copies taken before the two recalculations. Values that drifted, such
        // as a start moved on from an occurrence instead of from the series' first day, would show
        // here.
        EXPECT_TRUE(Same(again[i].Start, days[i].Start));
        EXPECT_TRUE(Same(again[i].End, days[i].End));
        EXPECT_TRUE(Same(again[i].Scheduled, days[i].Scheduled));
    }
    const QList<TRow> reviewAgain = Rows(*list, changed);
    ASSERT_EQ(reviewAgain.size(), 2);
    EXPECT_EQ(reviewAgain[0].Name, QStringLiteral("Review"));
    EXPECT_TRUE(Same(reviewAgain[0].Start, At(3, 10, 9)));
    EXPECT_EQ(reviewAgain[1].Name, QStringLiteral("Moved review"));
    EXPECT_TRUE(Same(reviewAgain[1].Start, At(3, 11, 14)));
    EXPECT_TRUE(Same(reviewAgain[1].Scheduled, At(3, 11, 9)));
}

TEST_F(DateRangeViewDataSetsTest, AnOccurrenceRunningIntoTheSpanHasItsRowAsAOneTimeEventDoes)
{
    // nightly 22:00 to 02:00 from 1 March; one that ends at midnight, from 20:00
    const auto nightly = [](const QString& ASubject, int AStartHour, TDateTime AEnd) {
        return NewEvent(ASubject, At(3, 1, AStartHour), AEnd, [](TEvent& AEvent) {
            AEvent.SetRecurrenceStartDate(At(3, 1));
            AEvent.SetRecurrenceFrequency(1);
            AEvent.SetRecurrenceRangeType(TRecurrenceRangeType::rrtNoEndDate);
            AEvent.SetRecurrencePattern(TRecurrencePattern::rpDaily);
            AEvent.SetDailyPattern(TRecurrenceDailyPattern::rdpEveryDay);
        });
    };
    const int32_t night = nightly(QStringLiteral("Night shift"), 22, At(3, 2, 2));
    const int32_t evening = nightly(QStringLiteral("Evening"), 20, At(3, 2));
    const int32_t once = NewEvent(QStringLiteral("Once"), At(3, 9, 23), At(3, 10, 1));

    TInfoViewDataSetPtr list = TDateRangeEventViewDataSet::Create(At(3, 10), At(3, 12));
    const QList<TRow> nights = Rows(*list, night);
    // The nights that start on 9, 10, 11 and 12 March. The first starts before the span but runs
    // until 02:00 on the 10th, and the last ends on the 13th; both keep their full times and are
    // not cut at the edges of the span.
    ASSERT_EQ(nights.size(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Same(nights[i].Start, At(3, 9 + i, 22)));
        EXPECT_TRUE(Same(nights[i].End, At(3, 10 + i, 2)));
    }
    const QList<TRow> evenings = Rows(*list, evening);
    ASSERT_EQ(evenings.size(), 3); // the one of 9 March ends as the span begins
    EXPECT_TRUE(Same(evenings[0].Start, At(3, 10, 20)));
    // The one-time counterpart of the first night: 23:00 on the 9th to 01:00 on the 10th also
    // reaches into the span.
    EXPECT_EQ(Rows(*list, once).size(), 1);

    // working the rows out again keeps them
    list->RecalcTimeDependentValues();
    EXPECT_EQ(Rows(*list, night).size(), 4);
}

TEST_F(DateRangeViewDataSetsTest, AChangedOccurrenceHasARowWhereItsOwnTimesLie)
{
    // The changed occurrence's scheduled time, its own start and end; where
    // it shows in the span 10 to 12 March (NullDateTime: no row).
    struct TCase {
        const char* Name;
        bool Weekly; // on Fridays from 13 March, else daily from 5 January
        TDateTime Scheduled, Start, End;
        TDateTime Shown;
    };
    // The cases cover both directions. A row may be due although the scheduled time lies outside
    // the span, as with 20 March moved to 10 March 07:00, and may be missing although the
    // scheduled time lies inside, as with 11 March moved to the 13th. In the weekly cases the
    // series has no regular occurrence in the span at all, so the moved one is the only reason for
    // a row.
    const TCase cases[] = {
        {"daily, moved in from the day after", false, At(3, 13, 9), At(3, 12, 18), At(3, 12, 19), At(3, 12, 18)},
        {"daily, moved in from a week later", false, At(3, 20, 9), At(3, 10, 7), At(3, 10, 8), At(3, 10, 7)},
        {"daily, moved out to the day after", false, At(3, 11, 9), At(3, 13, 9), At(3, 13, 10), NullDateTime},
        {"daily, moved in running into the span", false, At(3, 14, 9), At(3, 9, 23), At(3, 10, 1), At(3, 9, 23)},
        {"first occurrence after the span, a later one moved in", true, At(3, 20, 9), At(3, 11, 14), At(3, 11, 15),
         At(3, 11, 14)},
        {"first occurrence after the span moved in", true, At(3, 13, 9), At(3, 12, 8), At(3, 12, 9), At(3, 12, 8)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const int32_t key =
            c.Weekly ? NewEvent(QStringLiteral("Weekly"), At(3, 13, 9), At(3, 13, 10),
                                [](TEvent& AEvent) {
                                    AEvent.SetRecurrenceStartDate(At(3, 13));
                                    AEvent.SetRecurrenceFrequency(1);
                                    AEvent.SetRecurrenceRangeType(TRecurrenceRangeType::rrtNoEndDate);
                                    AEvent.SetRecurrencePattern(TRecurrencePattern::rpWeekly);
                                    AEvent.SetWeeklyPattern(TDaysOfWeek{5});
                                })
                     : NewDaily(QStringLiteral("Daily"));
        // The lambda refers to the current case, which is fine because it is called within the
        // same turn of the loop.
        const auto change = [&c](TEvent& AEvent) {
            TEventItem* item = AEvent.EditSpecialItem(c.Scheduled);
            item->SetName(QStringLiteral("Moved"));
            item->SetStartTime(c.Start);
            item->SetEndTime(c.End);
        };
        // Made with the list, and saved while the list is open.
        for (const bool whileOpen : {false, true}) {
            SCOPED_TRACE(whileOpen ? "saved while the list is open" : "made with the list");
            if (!whileOpen)
                EditStored(key, change);
            TInfoViewDataSetPtr list = TDateRangeEventViewDataSet::Create(At(3, 10), At(3, 12));
            if (whileOpen) {
                // The changed occurrence is already stored from the first pass, so here the save
                // alters just the series' name. The rows are made again from the saved event, and
                // the moved occurrence must still be found with its own name, "Moved", and its own
                // times.
                EditStored(key, [](TEvent& AEvent) { AEvent.SetName(QStringLiteral("Renamed")); });
                list->RecalcTimeDependentValues();
            }
            QList<TRow> moved;
            for (const TRow& row : Rows(*list, key))
                if (row.Name == QLatin1String("Moved"))
                    moved << row;
            if (c.Shown == NullDateTime) {
                EXPECT_TRUE(moved.isEmpty());
                continue;
            }
            EXPECT_EQ(moved.size(), 1);
            // An ASSERT would leave the whole test, so the remaining cases would not run and the
            // event would not be deleted. The check with continue still keeps moved[0] from being
            // read in an empty list.
            if (moved.size() != 1)
                continue;
            EXPECT_TRUE(Same(moved[0].Start, c.Shown)) << moved[0].Start;
            EXPECT_TRUE(Same(moved[0].End, c.End));
            EXPECT_TRUE(Same(moved[0].Scheduled, c.Scheduled));
        }
        // Done after both passes, since they share the event. The next case then starts without
        // this series in the file.
        DeleteRecord(TEvent::InfoClass(), key);
    }
}

TEST_F(DateRangeViewDataSetsTest, SeriesWithoutAnOccurrenceInTheSpanGiveNoRow)
{
    struct TCase {
        const char* Name;
        // A function and not a key, so that an event is stored when its case runs and not while
        // the table is being built.
        std::function<int32_t()> Make;
    };
    const TCase cases[] = {
        {"next occurrence after the span",
         [] {
             return NewEvent(QStringLiteral("Weekly"), At(3, 2, 9), At(3, 2, 10), [](TEvent& AEvent) {
                 AEvent.SetRecurrenceStartDate(At(3, 2));
                 AEvent.SetRecurrenceFrequency(1);
                 AEvent.SetRecurrenceRangeType(TRecurrenceRangeType::rrtNoEndDate);
                 AEvent.SetRecurrencePattern(TRecurrencePattern::rpWeekly);
                 // The span lies between these two Mondays, so a series that is still running
                 // gives no row either.
                 AEvent.SetWeeklyPattern(TDaysOfWeek{1}); // Mondays: 9 and 16 March
             });
         }},
        {"series ended before the span", [] { return NewDaily(QStringLiteral("Ended"), At(2, 1)); }},
        {"one-time event before the span",
         [] { return NewEvent(QStringLiteral("Past"), At(3, 9, 9), At(3, 9, 10)); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const int32_t key = c.Make();
        TInfoViewDataSetPtr list = TDateRangeEventViewDataSet::Create(At(3, 10), At(3, 12));
        EXPECT_TRUE(Rows(*list, key).isEmpty());
        // The lookup by key must fail too, not just the walk over the rows; an event without an
        // occurrence is not in the list in any form.
        EXPECT_FALSE(list->FindKey(key));
    }
}

TEST_F(DateRangeViewDataSetsTest, SavingOrDeletingAnEventReplacesAllItsRows)
{
    const int32_t daily = NewDaily(QStringLiteral("Stand-up"));
    TInfoViewDataSetPtr list = TDateRangeEventViewDataSet::Create(At(3, 10), At(3, 12));
    ASSERT_EQ(Rows(*list, daily).size(), 3);

    // The new end date of 11 March takes away the row of the 12th, leaving two. No recalculation
    // is asked for in this test, so the save alone has to remove the three old rows and add the
    // new ones.
    EditStored(daily, [](TEvent& AEvent) {
        AEvent.SetName(QStringLiteral("Daily sync"));
        AEvent.SetRecurrenceRangeType(TRecurrenceRangeType::rrtEndByDate);
        AEvent.SetRecurrenceEndDate(At(3, 11));
    });
    QList<TRow> rows = Rows(*list, daily);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].Name, QStringLiteral("Daily sync"));
    EXPECT_EQ(rows[1].Name, QStringLiteral("Daily sync"));

    const int32_t added = NewDaily(QStringLiteral("New series"));
    EXPECT_EQ(Rows(*list, added).size(), 3);
    const int32_t once = NewEvent(QStringLiteral("Lunch"), At(3, 11, 12), At(3, 11, 13));
    EXPECT_EQ(Rows(*list, once).size(), 1);

    // One stored record goes, and with it both rows that were left of the series.
    DeleteRecord(TEvent::InfoClass(), daily);
    EXPECT_TRUE(Rows(*list, daily).isEmpty());
}

namespace {

class DateRangeTaskViewDataSetTest : public DateRangeViewDataSetsTest {
protected:
    // Stores a whole-day task and returns its key. The parent is set before Save, so a list that
    // hears of the save can already tell that the task is a subtask.
    static int32_t NewTask(const QString& AName, TDateTime AStart, TDateTime AEnd, TTaskState AState,
                           TDateTime ACompleted = NullDateTime, int32_t AParentID = NullID)
    {
        TDomainObjectPtr<TTask> task = TTask::Create(NullID, false);
        task->SetContent(AName);
        task->SetWholeDayFlag(true);
        task->SetStartTime(AStart);
        task->SetEndTime(AEnd);
        if (AParentID != NullID)
            task->SetParentID(AParentID);
        task->SetState(AState);
        // Set after the state, so the completion time given by the test is the last one written
        // and a task can count as done on a past day.
        if (ACompleted != NullDateTime)
            task->SetCompletionTime(ACompleted);
        task->Save();
        return task->Key();
    }
};

} // namespace

TEST_F(DateRangeTaskViewDataSetTest, TheTasksOfTheSpanByDueDateCompletionAndOverdueState)
{
    const TTaskState open = TTaskState::tsNotStarted;
    const TTaskState done = TTaskState::tsCompleted;
    // Against a clock at 10 March: the first three share a due date before the span and differ in
    // state. The open one is overdue and listed, the one done on 3 March is not, and the one done
    // on 10 March is. "Running" is due after the span but started before it and is listed, while
    // "Later" starts after it.
    const int32_t overdue = NewTask(QStringLiteral("Overdue"), At(3, 1), At(3, 3), open);
    const int32_t doneLastWeek = NewTask(QStringLiteral("Done last week"), At(3, 1), At(3, 3), done, At(3, 3, 12));
    const int32_t doneInSpan = NewTask(QStringLiteral("Done in span"), At(3, 1), At(3, 3), done, At(3, 10, 12));
    const int32_t dueInSpan = NewTask(QStringLiteral("Due in span"), At(3, 11), At(3, 11), open);
    const int32_t running = NewTask(QStringLiteral("Running"), At(3, 1), At(3, 20), open);
    const int32_t later = NewTask(QStringLiteral("Later"), At(3, 15), At(3, 16), open);
    const int32_t noDue = NewTask(QStringLiteral("No due date"), NullDateTime, NullDateTime, open);
    const int32_t noDueDone = NewTask(QStringLiteral("No due date, done"), NullDateTime, NullDateTime, done, At(3, 1));

    struct TCase {
        const char* Name;
        bool IncludeNoEndTime, HideCompleted;
        QList<int32_t> Listed;
    };
    const TCase cases[] = {
        {"plain", false, false, {overdue, doneInSpan, dueInSpan, running}},
        {"without completed", false, true, {overdue, dueInSpan, running}},
        {"with no due date", true, false, {overdue, doneInSpan, dueInSpan, running, noDue, noDueDone}},
        {"with no due date, without completed", true, true, {overdue, dueInSpan, running, noDue}},
    };
    const QList<int32_t> all = {overdue, doneLastWeek, doneInSpan, dueInSpan, running, later, noDue, noDueDone};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TInfoViewDataSetPtr list =
            TDateRangeTaskViewDataSet::Create(At(3, 10), At(3, 12), c.IncludeNoEndTime, c.HideCompleted, false);
        // Goes through the tasks left out as well as those listed, so a task that wrongly appears
        // fails the case just as a missing one does.
        for (int32_t key : all)
            EXPECT_EQ(list->FindKey(key), c.Listed.contains(key)) << key;
    }
}

TEST_F(DateRangeTaskViewDataSetTest, HiddenSubtasksStayOutOfTheQueryAndOfLaterNotifications)
{
    const int32_t parent = NewTask(QStringLiteral("Parent"), At(3, 10), At(3, 11), TTaskState::tsNotStarted);
    const int32_t child =
        NewTask(QStringLiteral("Child"), At(3, 10), At(3, 11), TTaskState::tsNotStarted, NullDateTime, parent);
    for (bool hide : {true, false}) {
        SCOPED_TRACE(hide);
        TInfoViewDataSetPtr list = TDateRangeTaskViewDataSet::Create(At(3, 10), At(3, 12), false, false, hide);
        EXPECT_TRUE(list->FindKey(parent));
        EXPECT_EQ(list->FindKey(child), !hide);
        // Saved while the list is open, so it is the notification and not the query that has to
        // keep the subtask out.
        const int32_t later =
            NewTask(QStringLiteral("Later child"), At(3, 11), At(3, 11), TTaskState::tsNotStarted, NullDateTime, parent);
        EXPECT_EQ(list->FindKey(later), !hide);
        // A top-level task saved in the same way must appear. Without this check, a list that
        // ignored new tasks altogether would pass when subtasks are hidden.
        const int32_t top = NewTask(QStringLiteral("Top"), At(3, 11), At(3, 11), TTaskState::tsNotStarted);
        EXPECT_TRUE(list->FindKey(top));
    }
}
