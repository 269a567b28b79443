// The scheduler storage on the fixture data file with a fixed clock: the lazy
// months and the queries they run, the placing of single, repeating, changed
// and deleted occurrences and of tasks, the birthday years, the change
// notifications, the batch reload and the label filter.

#include "XoCxSchedulerStorage.h"

#include "DateTimeCore.h"
#include "Event.h"
#include "EventItem.h"
#include "FileOptions.h"
#include "GeneralFileOptions.h"
#include "Task.h"
#include "ViewsTestSupport.h"
#include "qvDateUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using TEventPtr = TDomainObjectPtr<TEvent>;

// AHour is added as a fraction of a day: D(2020, 3, 15, 12) is 15 March plus 0.5, which is noon.
// Left out, it gives midnight.
TDateTime D(int AYear, int AMonth, int ADay, double AHour = 0)
{
    return EncodeDate(AYear, AMonth, ADay) + AHour / 24.0;
}

// Returns the options object itself, not a copy, so a setter called through it changes what the
// storages of the test work with.
TGeneralFileOptions& General()
{
    return *TFileOptions::Sole()->GeneralFileOptionsObj();
}

class TXoCxSchedulerStorageTest : public TViewsFileTest {
protected:
    void SetUp() override
    {
        TViewsFileTest::SetUp();
        // Sunday 15 March 2020: the start window runs from October 2019 to September 2020.
        SetClock([] { return D(2020, 3, 15, 12); });
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the clock goes first, then the base class takes
        // down the data file.
        SetClock(nullptr);
        TViewsFileTest::TearDown();
    }

    // The event is not saved yet, so a caller can add a label or a recurrence and the first Save
    // writes, and announces, the whole event at once.
    static TEventPtr NewEvent(const QString& ASubject, TDateTime AStart, TDateTime AEnd)
    {
        TEventPtr event = TEvent::Create(NullID, false);
        event->SetContent(ASubject);
        event->SetStartTime(AStart);
        event->SetEndTime(AEnd);
        return event;
    }
    static TEventPtr SavedEvent(const QString& ASubject, TDateTime AStart, TDateTime AEnd)
    {
        TEventPtr event = NewEvent(ASubject, AStart, AEnd);
        event->Save();
        return event;
    }
    // A weekly event on the start's week day, without end.
    static TEventPtr SavedWeekly(const QString& ASubject, TDateTime AStart, TDateTime AEnd)
    {
        TEventPtr event = NewEvent(ASubject, AStart, AEnd);
        // The week is written as a daily pattern with a frequency of 7. From Monday 2 March 2020
        // it gives 9, 16, 23 and 30 March and so on. A test can therefore make the series daily by
        // setting the frequency to 1.
        event->SetRecurrencePattern(TRecurrencePattern::rpDaily);
        event->SetDailyPattern(TRecurrenceDailyPattern::rdpEveryDay);
        event->SetRecurrenceFrequency(7);
        event->SetRecurrenceRangeType(TRecurrenceRangeType::rrtNoEndDate);
        // The recurrence starts on a day, so floor takes off the time; the time of the occurrences
        // comes from the start time of the event.
        event->SetRecurrenceStartDate(std::floor(AStart));
        event->Save();
        return event;
    }
    // AFrequency counts years, so 2 is every second year. The event covers one whole day, from
    // AStart to the midnight after it if AStart has no time.
    static TEventPtr SavedYearly(const QString& ASubject, TDateTime AStart, int32_t ALabelID, int AFrequency)
    {
        TEventPtr event = NewEvent(ASubject, AStart, AStart + 1);
        event->SetWholeDayFlag(true);
        event->SetLabelID(ALabelID);
        event->SetRecurrencePattern(TRecurrencePattern::rpAnnually);
        event->SetRecurrenceFrequency(AFrequency);
        event->SetRecurrenceRangeType(TRecurrenceRangeType::rrtNoEndDate);
        event->SetRecurrenceStartDate(std::floor(AStart));
        event->Save();
        return event;
    }
    static int32_t SavedTask(const QString& ASubject, TDateTime AStart, TDateTime AEnd, bool ACompleted = false)
    {
        TDomainObjectPtr<TTask> task = TTask::Create(NullID, false);
        task->SetContent(ASubject);
        task->SetStartTime(AStart);
        task->SetEndTime(AEnd);
        // A missing end is told by its own flag beside the date, so NullDateTime as AEnd must set
        // both.
        task->SetEndTimeIsNull(AEnd == NullDateTime);
        if (ACompleted) {
            // State and flag are two separate values of the task; both are set so that they agree.
            task->SetState(TTaskState::tsCompleted);
            task->SetCompletedFlag(true);
        }
        task->Save();
        return task->Key();
    }

    // The entries of the record, sorted by start.
    static std::vector<TSchedulerEntry> EntriesOf(const TXoCxSchedulerStorage& AStorage, int32_t AKey,
                                                  TSchedulerEntryKind AKind = TSchedulerEntryKind::sekEvent)
    {
        std::vector<TSchedulerEntry> result;
        // Events and tasks have their own record numbers, so the same number can occur in both;
        // the kind has to match as well.
        for (const TSchedulerEntry& entry : AStorage.SchedulerStorage().Entries())
            if (entry.Key.RecordID == AKey && entry.Key.Kind == AKind)
                result.push_back(entry);
        std::sort(result.begin(), result.end(),
                  [](const TSchedulerEntry& A, const TSchedulerEntry& B) { return A.Start < B.Start; });
        return result;
    }
    // Covers events only, through the default kind of EntriesOf, and gives the starts in ascending
    // order.
    static std::vector<TDateTime> StartsOf(const TXoCxSchedulerStorage& AStorage, int32_t AKey)
    {
        std::vector<TDateTime> result;
        for (const TSchedulerEntry& entry : EntriesOf(AStorage, AKey))
            result.push_back(entry.Start);
        return result;
    }
    // Compares each pair once. The key includes the scheduled time, so the occurrences of one
    // series differ, and only the same occurrence placed twice counts as a duplicate.
    static bool HasDuplicates(const TXoCxSchedulerStorage& AStorage)
    {
        const auto& entries = AStorage.SchedulerStorage().Entries();
        for (size_t i = 0; i < entries.size(); ++i)
            for (size_t j = i + 1; j < entries.size(); ++j)
                if (entries[i].Key == entries[j].Key)
                    return true;
        return false;
    }
};

TEST_F(TXoCxSchedulerStorageTest, StartsWithTwelveMonthsAndQueriesOnlyMonthsNotLoaded)
{
    TEventPtr weekly = SavedWeekly(QStringLiteral("Stand-up"), D(2019, 1, 7, 9), D(2019, 1, 7, 10));
    // The counter is static and runs on across all storages, so only differences between two
    // readings mean something.
    const int before = TXoCxSchedulerStorage::QueryCount();
    TXoCxSchedulerStorage storage;
    EXPECT_EQ(TXoCxSchedulerStorage::QueryCount() - before, 1) << "events only: tasks are not included";
    const QStringList months = storage.LoadedMonths();
    ASSERT_EQ(months.size(), 12);
    EXPECT_EQ(months.front(), QStringLiteral("201910"));
    EXPECT_EQ(months.back(), QStringLiteral("202009"));

    // A loaded month runs no query.
    int queries = TXoCxSchedulerStorage::QueryCount();
    // The dates are passed with the later one first. June 2020 lies inside the window, so the call
    // finds its month loaded.
    storage.ForceLoadData(D(2020, 6, 30), D(2020, 6, 1));
    EXPECT_EQ(TXoCxSchedulerStorage::QueryCount(), queries);

    // A span with loaded months in the middle runs one query and adds no duplicate.
    const size_t entriesBefore = EntriesOf(storage, weekly->Key()).size();
    // August 2019 to November 2020 is 16 months, 12 of them loaded. The gaps, August and September
    // 2019 and October and November 2020, lie on both sides of the window and still cost a single
    // query.
    storage.ForceLoadData(D(2019, 8, 10), D(2020, 11, 20));
    EXPECT_EQ(TXoCxSchedulerStorage::QueryCount(), queries + 1);
    EXPECT_FALSE(HasDuplicates(storage));
    // Two months before and two after the window were added: about four weeks each.
    const size_t added = EntriesOf(storage, weekly->Key()).size() - entriesBefore;
    // The Mondays added are 4 in August and 5 in September 2019, 4 in October and 5 in November
    // 2020: 18. A repeated month would go past the upper bound.
    EXPECT_GE(added, 16u);
    EXPECT_LE(added, 19u);
    EXPECT_EQ(storage.LoadedMonths().size(), 16);
}

TEST_F(TXoCxSchedulerStorageTest, LoadingStaysInsideYearsOneTo9999)
{
    TXoCxSchedulerStorage storage;
    // The end lies 40 days after the last day of year 9999. The span is cut there, so December
    // 9999 stays the last month.
    storage.ForceLoadData(D(9999, 11, 15), D(9999, 12, 31) + 40);
    const QStringList months = storage.LoadedMonths();
    EXPECT_EQ(months.back(), QStringLiteral("999912"));
    EXPECT_TRUE(months.contains(QStringLiteral("999911")));
    storage.ForceLoadData(D(1, 1, 1), D(1, 2, 10));
    // The months come in order of time, and the year is padded to four digits, so the first month
    // of year 1 reads 000101 and stands before 201910.
    EXPECT_EQ(storage.LoadedMonths().front(), QStringLiteral("000101"));
    EXPECT_TRUE(storage.LoadedMonths().contains(QStringLiteral("000102")));
}

TEST_F(TXoCxSchedulerStorageTest, LoadedMonthsMergeIntoRuns)
{
    // Today in May 2019: the window runs from December 2018 to November 2019.
    SetClock([] { return D(2019, 5, 20, 12); });
    // The window is taken from the clock when the storage is made, so the clock has to be changed
    // before this line.
    TXoCxSchedulerStorage storage;
    // One day is enough to load its whole month: 5 January brings in 1 to 31 January.
    storage.ForceLoadData(D(2020, 1, 5), D(2020, 1, 5));
    const TDateRangeDynArray ranges = storage.GetLoadedRanges();
    ASSERT_EQ(ranges.size(), 2u);
    // A range ends on the last day of its last month, not on the first day after it. December 2019
    // is not loaded, so the twelve months and January 2020 stay two ranges.
    EXPECT_EQ(ranges[0], (TDateRange{D(2018, 12, 1), D(2019, 11, 30)}));
    EXPECT_EQ(ranges[1], (TDateRange{D(2020, 1, 1), D(2020, 1, 31)}));
}

TEST_F(TXoCxSchedulerStorageTest, AnEventRunningAcrossTheWholeWindowIsPlacedOnce)
{
    // From July 2019 to December 2020: it starts before the window and ends after it.
    TEventPtr longEvent = SavedEvent(QStringLiteral("Sabbatical"), D(2019, 7, 1, 8), D(2020, 12, 20, 17));
    TXoCxSchedulerStorage storage;
    ASSERT_EQ(EntriesOf(storage, longEvent->Key()).size(), 1u);
    // Loading the months before the window, where it starts, adds no second entry.
    storage.ForceLoadData(D(2019, 6, 1), D(2019, 9, 30));
    // The event ends in December 2020, inside this span. The months loaded now overlap it again,
    // and its key must keep it from being placed a second time.
    storage.ForceLoadData(D(2020, 10, 1), D(2021, 1, 31));
    EXPECT_EQ(EntriesOf(storage, longEvent->Key()).size(), 1u);
    EXPECT_FALSE(HasDuplicates(storage));
}

TEST_F(TXoCxSchedulerStorageTest, ARepeatingOccurrenceRunningIntoTheWindowIsPlaced)
{
    // Every 7 days for 10 days, twice: the occurrence of 25 September 2019 runs into October.
    TEventPtr event = NewEvent(QStringLiteral("Retreat"), D(2019, 9, 25), D(2019, 10, 5));
    event->SetRecurrencePattern(TRecurrencePattern::rpDaily);
    event->SetDailyPattern(TRecurrenceDailyPattern::rdpEveryDay);
    event->SetRecurrenceFrequency(7);
    event->SetRecurrenceRangeType(TRecurrenceRangeType::rrtEndByDate);
    // The end date still belongs to the series: the occurrence starting on 2 October is kept.
    event->SetRecurrenceEndDate(D(2019, 10, 2));
    event->SetRecurrenceStartDate(D(2019, 9, 25));
    event->Save();
    TXoCxSchedulerStorage storage;
    // The first occurrence keeps its true start of 25 September; it is not cut to the first loaded
    // day, 1 October.
    EXPECT_EQ(StartsOf(storage, event->Key()), (std::vector<TDateTime>{D(2019, 9, 25), D(2019, 10, 2)}));
    // September is where the first occurrence starts, so loading it meets that occurrence a second
    // time.
    storage.ForceLoadData(D(2019, 9, 1), D(2019, 9, 1));
    EXPECT_EQ(StartsOf(storage, event->Key()).size(), 2u);
}

TEST_F(TXoCxSchedulerStorageTest, DeletedAndChangedOccurrences)
{
    TEventPtr event = SavedWeekly(QStringLiteral("Stand-up"), D(2020, 3, 2, 9), D(2020, 3, 2, 10));
    // An occurrence is named by its scheduled time, the hour included, not by its day alone.
    event->DeleteItem(D(2020, 3, 9, 9));
    // The returned item belongs to the event's series: its changes are written by the Save of the
    // event below, and the test neither saves nor deletes it by itself.
    TEventItem* changed = event->EditSpecialItem(D(2020, 3, 16, 9));
    changed->SetContent(QStringLiteral("Stand-up moved"));
    changed->SetPlace(QStringLiteral("Room 2"));
    changed->SetStartTime(D(2020, 3, 17, 11));
    changed->SetEndTime(D(2020, 3, 17, 12));
    changed->SetLabelID(3);
    event->Save();

    TXoCxSchedulerStorage storage;
    const std::vector<TDateTime> starts = StartsOf(storage, event->Key());
    ASSERT_GE(starts.size(), 3u);
    EXPECT_EQ(starts[0], D(2020, 3, 2, 9));
    EXPECT_EQ(starts[1], D(2020, 3, 17, 11)) << "9 March is deleted, 16 March moved";
    EXPECT_EQ(starts[2], D(2020, 3, 23, 9));
    // Index 1 rests on the sorting by start: the moved occurrence of 17 March stands between those
    // of 2 and 23 March.
    const TSchedulerEntry moved = EntriesOf(storage, event->Key())[1];
    EXPECT_EQ(moved.Caption, QStringLiteral("Stand-up moved"));
    EXPECT_EQ(moved.Location, QStringLiteral("Room 2"));
    EXPECT_EQ(moved.LabelID, 3);
    EXPECT_TRUE(TXoCxSchedulerStorage::IsRecurrenceEvent(moved));
    // Moving an occurrence changes its start but not its scheduled time. It starts on 17 March at
    // 11:00 and is still known as the one of 16 March at 09:00, which is how the storage finds it
    // in the series.
    EXPECT_EQ(TXoCxSchedulerStorage::GetScheduledTime(moved), D(2020, 3, 16, 9));
    EXPECT_EQ(EntriesOf(storage, event->Key())[0].Finish, D(2020, 3, 2, 10));
}

TEST_F(TXoCxSchedulerStorageTest, BirthdayAndAnniversaryCaptionsCountYears)
{
    struct Case {
        const char* Name;
        int32_t LabelID;
        int Frequency;
        const char* Caption;
    };
    // The window holds one 1 May, that of 2020, so each case gives one entry, and 2020 - 1990 is
    // 30. The count shows only for labels 9 and 10 with a frequency of 1. Every second year from
    // 1990 also meets 2020, so that case has its entry but no number.
    for (const Case& c :
         {Case{"birthday", 9, 1, "Tom's Birthday (30)"}, Case{"anniversary", 10, 1, "Tom's Birthday (30)"},
          Case{"every second year", 9, 2, "Tom's Birthday"}, Case{"other label", 4, 1, "Tom's Birthday"}}) {
        TEventPtr event = SavedYearly(QStringLiteral("Tom's Birthday"), D(1990, 5, 1), c.LabelID, c.Frequency);
        TXoCxSchedulerStorage storage;
        const std::vector<TSchedulerEntry> entries = EntriesOf(storage, event->Key());
        ASSERT_EQ(entries.size(), 1u) << c.Name;
        EXPECT_EQ(entries[0].Caption, QLatin1String(c.Caption)) << c.Name;
        // Create with a key opens the saved record, where NullID starts a new one. Each case
        // removes its event before the next one saves its own.
        TEventPtr gone = TEvent::Create(event->Key(), false);
        gone->Delete();
    }
}

TEST_F(TXoCxSchedulerStorageTest, AnUpdateMovingOneOccurrenceOutRemovesOnlyIt)
{
    TEventPtr event = SavedWeekly(QStringLiteral("Stand-up"), D(2020, 3, 2, 9), D(2020, 3, 2, 10));
    TXoCxSchedulerStorage storage;
    const size_t count = EntriesOf(storage, event->Key()).size();
    // The series ends with its occurrence of 31 August: September's occurrences go.
    event->SetRecurrenceRangeType(TRecurrenceRangeType::rrtEndByDate);
    // The end is given as a bare day and still keeps the occurrence of that day at 09:00. The open
    // storage hears of the change through Save; the test does not call it in between.
    event->SetRecurrenceEndDate(D(2020, 8, 31));
    event->Save();
    const std::vector<TDateTime> starts = StartsOf(storage, event->Key());
    EXPECT_EQ(starts.size(), count - 4) << "7, 14, 21 and 28 September";
    EXPECT_EQ(starts.back(), D(2020, 8, 31, 9));
    EXPECT_FALSE(HasDuplicates(storage));
}

// One line per event entry of the storage, sorted: every value an entry shows.
QStringList EntryLines(const TXoCxSchedulerStorage& AStorage)
{
    // Each arg call fills the lowest marker still open, so the calls must stay in the order of the
    // numbers. Six decimals of a day are finer than a tenth of a second, so times a second apart
    // give different lines.
    QStringList lines;
    for (const TSchedulerEntry& entry : AStorage.SchedulerStorage().Entries())
        if (entry.Key.Kind == TSchedulerEntryKind::sekEvent)
            lines << QStringLiteral("%1 @%2: %3 [%4] %5-%6 allday=%7 label=%8 clip=%9")
                         .arg(entry.Key.RecordID)
                         .arg(entry.Key.ScheduledTime, 0, 'f', 6)
                         .arg(entry.Caption, entry.Location)
                         .arg(entry.Start, 0, 'f', 6)
                         .arg(entry.Finish, 0, 'f', 6)
                         .arg(entry.AllDay)
                         .arg(entry.LabelID)
                         .arg(entry.AttachmentFlag);
    // Sorting takes the storage's own order out of the comparison; two storages with the same
    // entries in another order give equal lists.
    lines.sort();
    return lines;
}

TEST_F(TXoCxSchedulerStorageTest, AfterAnyUpdateTheEntriesAreThoseOfAFreshLoad)
{
    using TEdit = std::function<void(TEvent&)>;
    // Each case edits a saved event while a storage is open, then compares that storage with one
    // loaded afterwards. The expected counts come from the window up to 30 September 2020: a
    // weekly series from 2 March has 31 Mondays in it, 5 in March, 4, 4, 5, 4 and 5 in the next
    // months and 4 in September.
    struct TCase {
        const char* Name;
        bool Weekly;     // else a single event on 20 March 2020, 09:00-10:00
        TEdit Prepare;   // before the storage loads (saved)
        TEdit Edit;      // while the storage is open (saved)
        size_t Expected; // entries after the edit
    };
    const TCase cases[] = {
        {"weekly series moved from 09:00 to 10:00",
         true,
         {},
         [](TEvent& AEvent) {
             // The scheduled time of every occurrence changes with the hour, so all 31 old keys
             // must go and 31 new ones come; an entry left at 09:00 would show as an extra line.
             AEvent.SetStartTime(D(2020, 3, 2, 10));
             AEvent.SetEndTime(D(2020, 3, 2, 11));
         },
         31},
        {"single event made daily",
         false,
         {},
         [](TEvent& AEvent) {
             AEvent.SetRecurrencePattern(TRecurrencePattern::rpDaily);
             AEvent.SetDailyPattern(TRecurrenceDailyPattern::rdpEveryDay);
             AEvent.SetRecurrenceFrequency(1);
             // Without an end the series is bounded by the loaded months alone: 12 days from 20 to
             // 31 March and 183 from April to September make 195.
             AEvent.SetRecurrenceRangeType(TRecurrenceRangeType::rrtNoEndDate);
             AEvent.SetRecurrenceStartDate(D(2020, 3, 20));
         },
         195},
        {"series whose end moved later", true,
         [](TEvent& AEvent) {
             // Before the storage loads, the series ends on 16 March with 3 occurrences. The edit
             // moves the end to 30 March and adds those of 23 and 30 March, which makes 5.
             AEvent.SetRecurrenceRangeType(TRecurrenceRangeType::rrtEndByDate);
             AEvent.SetRecurrenceEndDate(D(2020, 3, 16));
         },
         [](TEvent& AEvent) { AEvent.SetRecurrenceEndDate(D(2020, 3, 30)); }, 5},
        {"series whose end moved earlier",
         true,
         {},
         [](TEvent& AEvent) {
             // Only 2, 9 and 16 March remain; the 28 later occurrences must leave the storage.
             AEvent.SetRecurrenceRangeType(TRecurrenceRangeType::rrtEndByDate);
             AEvent.SetRecurrenceEndDate(D(2020, 3, 16));
         },
         3},
        {"weekly series made daily", true, {}, [](TEvent& AEvent) { AEvent.SetRecurrenceFrequency(1); }, 213},
        {"series made a single event",
         true,
         {},
         [](TEvent& AEvent) { AEvent.SetRecurrencePattern(TRecurrencePattern::rpOnce); },
         1},
        {"single event moved to another month",
         false,
         {},
         [](TEvent& AEvent) {
             // June is loaded as well, so the entry has to leave March and appear in June, still
             // as one.
             AEvent.SetStartTime(D(2020, 6, 20, 9));
             AEvent.SetEndTime(D(2020, 6, 20, 10));
         },
         1},
        {"series starting later",
         true,
         {},
         [](TEvent& AEvent) {
             // The start time and the recurrence start move together. From 4 May there are 4
             // Mondays in May, 5 in June, 4 in July, 5 in August and 4 in September: 22.
             AEvent.SetStartTime(D(2020, 5, 4, 9));
             AEvent.SetEndTime(D(2020, 5, 4, 10));
             AEvent.SetRecurrenceStartDate(D(2020, 5, 4));
         },
         22},
        {"an occurrence changed and moved",
         true,
         {},
         [](TEvent& AEvent) {
             // The changed occurrence takes the place of the plain one of 16 March instead of
             // being added to it, so the count stays 31.
             TEventItem* item = AEvent.EditSpecialItem(D(2020, 3, 16, 9));
             item->SetContent(QStringLiteral("Moved"));
             item->SetStartTime(D(2020, 3, 18, 14));
             item->SetEndTime(D(2020, 3, 18, 15));
         },
         31},
        {"an occurrence deleted", true, {}, [](TEvent& AEvent) { AEvent.DeleteItem(D(2020, 3, 16, 9)); }, 30},
        {"renamed only", true, {}, [](TEvent& AEvent) { AEvent.SetContent(QStringLiteral("Renamed")); }, 31},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TEventPtr event = c.Weekly ? SavedWeekly(QStringLiteral("Stand-up"), D(2020, 3, 2, 9), D(2020, 3, 2, 10))
                                   : SavedEvent(QStringLiteral("Stand-up"), D(2020, 3, 20, 9), D(2020, 3, 20, 10));
        // A case written with {} has an empty function, which tests as false. Calling it would
        // throw, so the check is needed.
        if (c.Prepare) {
            c.Prepare(*event);
            event->Save();
        }
        TXoCxSchedulerStorage storage;
        // The storage is already open here, so it has to follow this edit through Save. The
        // preparation above was saved before the storage was made and came in with its load.
        c.Edit(*event);
        event->Save();
        // Made after the save, this storage reads the edited event from the file and gives the
        // entries to compare with.
        const TXoCxSchedulerStorage fresh;
        EXPECT_EQ(EntryLines(storage), EntryLines(fresh));
        // The comparison alone would pass if both storages were wrong in the same way; the fixed
        // count rules that out.
        EXPECT_EQ(EntriesOf(storage, event->Key()).size(), c.Expected);
        EXPECT_FALSE(HasDuplicates(storage));
        // EntryLines covers every event in a storage, so the record goes before the next case adds
        // its own.
        DeleteRecord(TEvent::InfoClass(), event->Key());
    }
}

// A load stages its entries compactly (occurrences as times beside their
// event's shared entry) before they move into the storage: they come out as
// placing the events one by one puts them, whatever mix of single events,
// occurrences, changed occurrences and counted birthdays follows one another.
// The order of a record's entries is not compared: a load places a series'
// changed occurrences after its plain ones, where an update edits a changed
// occurrence in the place its plain one had; a record's plain occurrences
// come out in the order of their times.
TEST_F(TXoCxSchedulerStorageTest, ALoadPlacesWhatPlacingTheEventsOneByOneDoes)
{
    // Opened before the events exist, this storage gets each of them from its own Save. The one
    // made after them gets all of them in one load.
    TXoCxSchedulerStorage oneByOne;
    std::vector<int32_t> keys;
    keys.push_back(SavedEvent(QStringLiteral("Dentist"), D(2020, 3, 20, 9), D(2020, 3, 20, 10))->Key());
    // This series is saved twice: first plain, then with one occurrence deleted and one moved, so
    // the open storage has to change entries it already holds.
    TEventPtr weekly = SavedWeekly(QStringLiteral("Stand-up"), D(2020, 3, 2, 9), D(2020, 3, 2, 10));
    weekly->DeleteItem(D(2020, 3, 9, 9));
    TEventItem* changed = weekly->EditSpecialItem(D(2020, 3, 16, 9));
    changed->SetContent(QStringLiteral("Stand-up moved"));
    changed->SetStartTime(D(2020, 3, 17, 11));
    changed->SetEndTime(D(2020, 3, 17, 12));
    weekly->Save();
    keys.push_back(weekly->Key());
    keys.push_back(SavedYearly(QStringLiteral("Tom's Birthday"), D(1990, 5, 1), 9, 1)->Key());
    // Starts two days before the first loaded month and runs into it.
    keys.push_back(SavedEvent(QStringLiteral("Trip"), D(2019, 9, 28, 9), D(2019, 10, 2, 18))->Key());
    // The series begins before the window, and each occurrence runs over midnight, from 22:00 to
    // 02:00.
    keys.push_back(SavedWeekly(QStringLiteral("Late shift"), D(2019, 8, 6, 22), D(2019, 8, 7, 2))->Key());
    keys.push_back(SavedEvent(QStringLiteral("Review"), D(2020, 6, 1, 14), D(2020, 6, 1, 15))->Key());

    const TXoCxSchedulerStorage loaded;
    EXPECT_EQ(EntryLines(loaded), EntryLines(oneByOne));
    EXPECT_FALSE(HasDuplicates(loaded));
    // Unlike EntryLines, this keeps the order in which the storage holds the entries; that order
    // is checked below for the plain occurrences.
    const auto sequence = [](const TXoCxSchedulerStorage& AStorage, int32_t AKey) {
        QStringList lines;
        for (const TSchedulerEntry& entry : AStorage.SchedulerStorage().Entries())
            if (entry.Key.RecordID == AKey && entry.Key.Kind == TSchedulerEntryKind::sekEvent)
                lines << QStringLiteral("%1 %2 %3")
                             .arg(entry.Key.ScheduledTime, 0, 'f', 6)
                             .arg(entry.Caption)
                             .arg(entry.Finish, 0, 'f', 6);
        return lines;
    };
    const auto sorted = [](QStringList ALines) {
        ALines.sort();
        return ALines;
    };
    for (int32_t key : keys) {
        const QStringList lines = sequence(loaded, key);
        // Two empty lists would be equal, so a record missing from both storages has to be caught
        // here.
        EXPECT_FALSE(lines.isEmpty()) << key;
        EXPECT_EQ(sorted(lines), sorted(sequence(oneByOne, key))) << key;
    }
    // Each line reads scheduled time, caption, finish. The text after the first space equals
    // "Stand-up " plus the last part only for an unchanged caption; "Stand-up moved" has a word
    // more and drops out. Of 31 Mondays one is deleted and one moved, so 29 lines remain.
    QStringList plain;
    for (const QString& line : sequence(loaded, keys[1]))
        if (line.section(QLatin1Char(' '), 1) == QStringLiteral("Stand-up ") + line.section(QLatin1Char(' '), -1))
            plain << line;
    EXPECT_GT(plain.size(), 20);
    // Sorting as text is sorting by time here, because the day numbers in the window all have five
    // digits before the point.
    EXPECT_EQ(plain, sorted(plain));
    for (int32_t key : keys) {
        TEventPtr gone = TEvent::Create(key, false);
        gone->Delete();
    }
}

TEST_F(TXoCxSchedulerStorageTest, TheDisableCounterHoldsBackEventsOnly)
{
    // Tasks are left out of the storage unless this option is on.
    General().SetIncludeTasksInCalendarView(true);
    TXoCxSchedulerStorage storage;
    storage.DisableObserveDomainObject();
    TEventPtr event = SavedEvent(QStringLiteral("Held back"), D(2020, 3, 20, 9), D(2020, 3, 20, 10));
    const int32_t task = SavedTask(QStringLiteral("Followed"), D(2020, 3, 20), D(2020, 3, 21));
    // Enabling does not make up for what was held back: the event saved in between stays out, and
    // only events saved from now on are followed.
    storage.EnableObserveDomainObject();
    EXPECT_TRUE(EntriesOf(storage, event->Key()).empty());
    EXPECT_EQ(EntriesOf(storage, task, TSchedulerEntryKind::sekTask).size(), 1u);
    SavedEvent(QStringLiteral("Followed"), D(2020, 3, 21, 9), D(2020, 3, 21, 10));
    // The two are the task and the event saved after enabling.
    EXPECT_EQ(storage.SchedulerStorage().Count(), 2);
}

TEST_F(TXoCxSchedulerStorageTest, TasksArePlacedByTheirDates)
{
    General().SetIncludeTasksInCalendarView(true);
    struct Case {
        const char* Name;
        TDateTime Start;
        TDateTime End;
        bool Completed;
        bool Shown;
        TDateTime First;
        TDateTime Finish;
    };
    // A task is shown on whole days: the times are dropped and Finish is the midnight after the
    // last day, so an end on 20 March at 17:00 gives 21 March. With an end only, the task takes
    // the day of its end. Without dates it is not placed, and its last two values are not read.
    const Case cases[] = {
        {"no dates", NullDateTime, NullDateTime, false, false, 0, 0},
        {"end only", NullDateTime, D(2020, 3, 20, 17), false, true, D(2020, 3, 20), D(2020, 3, 21)},
        {"start and end", D(2020, 3, 18, 9), D(2020, 3, 20, 17), false, true, D(2020, 3, 18), D(2020, 3, 21)},
        {"across the window", D(2019, 6, 1), D(2021, 1, 1), false, true, D(2019, 6, 1), D(2021, 1, 2)},
        {"completed", D(2020, 3, 18, 9), D(2020, 3, 20, 17), true, true, D(2020, 3, 18), D(2020, 3, 21)},
    };
    std::vector<int32_t> keys;
    for (const Case& c : cases)
        keys.push_back(SavedTask(QLatin1String(c.Name), c.Start, c.End, c.Completed));
    for (bool hideCompleted : {false, true}) {
        // The option is set before the storage is made, so each round loads the same tasks under
        // its own setting.
        General().SetHideCompletedTasksInCalendarView(hideCompleted);
        TXoCxSchedulerStorage storage;
        for (size_t i = 0; i < std::size(cases); ++i) {
            const Case& c = cases[i];
            // Completion alone does not hide a task; only the completed case in the second round
            // disappears.
            const bool shown = c.Shown && !(c.Completed && hideCompleted);
            const std::vector<TSchedulerEntry> entries = EntriesOf(storage, keys[i], TSchedulerEntryKind::sekTask);
            ASSERT_EQ(entries.size(), shown ? 1u : 0u) << c.Name << " hide completed " << hideCompleted;
            if (!shown)
                continue;
            EXPECT_EQ(entries[0].Start, c.First) << c.Name;
            EXPECT_EQ(entries[0].Finish, c.Finish) << c.Name;
            EXPECT_TRUE(entries[0].AllDay) << c.Name;
            EXPECT_EQ(TXoCxSchedulerStorage::GetCompletedFlag(entries[0]), c.Completed) << c.Name;
            EXPECT_EQ(TXoCxSchedulerStorage::GetEventOrTaskType(entries[0]), TEventOrTaskType::eottTask);
        }
    }
}

TEST_F(TXoCxSchedulerStorageTest, TheLabelFilterAppliesToEventsOnly)
{
    General().SetIncludeTasksInCalendarView(true);
    TEventPtr event = NewEvent(QStringLiteral("Labelled"), D(2020, 3, 20, 9), D(2020, 3, 20, 10));
    event->SetLabelID(2);
    event->Save();
    TDomainObjectPtr<TTask> task = TTask::Create(NullID, false);
    task->SetContent(QStringLiteral("Task with label 2"));
    task->SetStartTime(D(2020, 3, 20));
    task->SetEndTime(D(2020, 3, 20));
    // The task carries the same label as the event, so only the kind can explain why one is hidden
    // and the other is not.
    task->SetLabelID(2);
    task->Save();
    General().SetEventLabelShowInCalendar(2, false);
    TXoCxSchedulerStorage storage;
    // A hidden label does not take the event out of the storage: Count still includes it, and only
    // VisibleEntries leaves it out.
    ASSERT_EQ(storage.SchedulerStorage().Count(), 2);
    const std::vector<TSchedulerEntry> visible = storage.SchedulerStorage().VisibleEntries();
    ASSERT_EQ(visible.size(), 1u);
    EXPECT_EQ(visible[0].Key.Kind, TSchedulerEntryKind::sekTask);
    // The filter reads the option at each call, so the event shows again in the same storage
    // without a reload.
    General().SetEventLabelShowInCalendar(2, true);
    EXPECT_EQ(storage.SchedulerStorage().VisibleEntries().size(), 2u);
}

TEST_F(TXoCxSchedulerStorageTest, ReloadEventTakesOutAndPutsBack)
{
    TEventPtr weekly = SavedWeekly(QStringLiteral("Stand-up"), D(2020, 3, 2, 9), D(2020, 3, 2, 10));
    TEventPtr single = SavedEvent(QStringLiteral("Single"), D(2020, 3, 20, 9), D(2020, 3, 20, 10));
    TXoCxSchedulerStorage storage;
    const size_t weeklyCount = EntriesOf(storage, weekly->Key()).size();

    TReloadEventParas paras;
    // The same occurrence is named twice and must be taken out once: the count falls by one, not
    // by two.
    paras.UnloadOneOccurrenceOfEvent(weekly->Key(), D(2020, 3, 9, 9));
    paras.UnloadOneOccurrenceOfEvent(weekly->Key(), D(2020, 3, 9, 9));
    paras.UnloadAllOccurrencesOfEvent(single->Key());
    EXPECT_TRUE(paras.RequireUnload(weekly->Key(), D(2020, 3, 9, 9)));
    EXPECT_FALSE(paras.RequireUnload(weekly->Key(), D(2020, 3, 16, 9)));
    // Only entries are taken out. Both records stay in the file, which is why the series can be
    // put back below.
    storage.ReloadEvent(paras);
    EXPECT_EQ(EntriesOf(storage, weekly->Key()).size(), weeklyCount - 1);
    EXPECT_TRUE(EntriesOf(storage, single->Key()).empty());

    TReloadEventParas reload;
    reload.UnloadOneOccurrenceOfEvent(weekly->Key(), D(2020, 3, 16, 9));
    // A reload of a whole event outweighs unloads of it, whether they were asked for before or
    // after, and its number is listed once.
    reload.ReloadAllOccurrencesOfEvent(weekly->Key());
    reload.UnloadAllOccurrencesOfEvent(weekly->Key()); // the reload stays
    EXPECT_EQ(reload.GetRequireReloadEventIDs(), TIntegerDynArray{weekly->Key()});
    storage.ReloadEvent(reload);
    // The full count is back: the reload also restores the occurrence of 9 March taken out by the
    // first batch, although this one never names it.
    EXPECT_EQ(EntriesOf(storage, weekly->Key()).size(), weeklyCount);
    EXPECT_FALSE(HasDuplicates(storage));
}

TEST_F(TXoCxSchedulerStorageTest, NotificationsFollowInsertsMovesToTheRecycleBinAndDeletes)
{
    TXoCxSchedulerStorage storage;
    int changes = 0;
    // The count starts with an empty storage; it is compared after the first save only, so the
    // later steps do not depend on it.
    storage.SchedulerStorage().SetOnChanged([&changes] { ++changes; });
    TEventPtr event = SavedEvent(QStringLiteral("New"), D(2020, 4, 2, 9), D(2020, 4, 2, 10));
    ASSERT_EQ(EntriesOf(storage, event->Key()).size(), 1u);
    EXPECT_EQ(changes, 1) << "one batch, one change";
    // Outside the loaded months: nothing.
    SavedEvent(QStringLiteral("Far"), D(2024, 4, 2, 9), D(2024, 4, 2, 10));
    EXPECT_EQ(storage.SchedulerStorage().Count(), 1);
    DeleteRecord(TEvent::InfoClass(), event->Key());
    EXPECT_TRUE(EntriesOf(storage, event->Key()).empty());
}

} // namespace
