/*
 * Fills a scheduler storage with entries for events and tasks and keeps them in step with the
 * records. A load finds the first and last month still missing, queries that span, turns the
 * records into entries and then marks the months as loaded. Change notifications use the same
 * placing methods over the ranges already loaded. The set of loaded months is what both share: it
 * decides which entries a load leaves out and where a changed record is placed. An entry is
 * recognised by its key of record id, kind and scheduled time.
 */
#include "XoCxSchedulerStorage.h"

#include "CalendarArithmetic.h"
#include "Event.h"
#include "EventGateway.h"
#include "EventItem.h"
#include "Exception.h"
#include "FileOptions.h"
#include "Format.h"
#include "GeneralFileOptions.h"
#include "LargePages.h"
#include "Task.h"
#include "TaskGateway.h"
#include "XoDBFileBase.h"
#include "XoDataGateway.h"
#include "XoOtherUserDeletedRecordMgr.h"
#include "XoUtils.h"
#include "qvDateUtils.h"
#include "qvDomainDataSet.h"
#include "qvDomainNotificationMgr.h"
#include "qvErrorReport.h"
#include "qvOtherUserDeletedRecordMgr.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <cmath>
#include <deque>

namespace {

int GQueryCount = 0;

TDateTime DayOf(TDateTime ADateTime)
{
    return std::floor(ADateTime);
}

bool ValidDate(TDateTime ADateTime)
{
    return !TDateUtils::InvalidDateTime(ADateTime);
}

// Whether the days from AStart to AFinish (dates compared only) overlap the days AFrom to ATo.
bool TouchesRange(TDateTime AStart, TDateTime AFinish, TDateTime AFrom, TDateTime ATo)
{
    // A reversed pair of times counts like an ordered one. From the 30th 23:00 to the 1st 08:00
    // touches a range beginning on the 1st, and so does an entry ending on the 1st at exactly
    // 00:00, as whole days are compared.
    const TDateTime first = DayOf(std::min(AStart, AFinish));
    const TDateTime last = DayOf(std::max(AStart, AFinish));
    return first <= ATo && last >= AFrom;
}

void NextMonth(int& AYear, int& AMonth)
{
    if (++AMonth > 12) {
        AMonth = 1;
        ++AYear;
    }
}

// The minutes between two times with their seconds and milliseconds dropped.
int64_t WholeMinutesBetween(TDateTime AStart, TDateTime AEnd)
{
    if (!ValidDate(AStart) || !ValidDate(AEnd))
        return 0;
    // Both times are cut to the minute before subtracting, so 09:00:50 to 10:00:10 gives 60
    // minutes, not 59. The small addend lifts a time whose stored fraction lies just under a full
    // minute, which floor would otherwise put one minute early.
    auto minutes = [](TDateTime AValue) { return static_cast<int64_t>(std::floor(AValue * 1440.0 + 1e-7)); };
    return std::max<int64_t>(0, minutes(AEnd) - minutes(AStart));
}

// A task's dates: its day (start, else end) and its last day; false when it has neither.
bool TaskDays(const TTask& ATask, TDateTime& AFirst, TDateTime& ALast)
{
    const bool hasStart = ValidDate(ATask.StartTime());
    const bool hasEnd = !ATask.EndTimeIsNull() && ValidDate(ATask.EndTime());
    if (!hasStart && !hasEnd)
        return false;
    // With only a start or only an end, the task takes up that one day. An end before the start,
    // such as the 10th to the 8th, leaves the 10th alone.
    AFirst = DayOf(hasStart ? ATask.StartTime() : ATask.EndTime());
    ALast = hasEnd ? DayOf(ATask.EndTime()) : AFirst;
    if (ALast < AFirst)
        ALast = AFirst;
    return true;
}

} // namespace

// ----- TReloadEventParas

void TReloadEventParas::RemovePairs(int32_t AEventID)
{
    std::erase_if(FRequireUnloadEventOccurrences,
                  [AEventID](const auto& APair) { return APair->EventID() == AEventID; });
}

void TReloadEventParas::UnloadAllOccurrencesOfEvent(int32_t AEventID)
{
    // The whole event covers its single occurrences, so its pairs go. An event already due for a
    // reload is not added, because ReloadEvent unloads it anyway before placing it again.
    RemovePairs(AEventID);
    if (!FRequireUnloadEventIDs.contains(AEventID) && !FRequireReloadEventIDs.contains(AEventID))
        FRequireUnloadEventIDs.append(AEventID);
}

void TReloadEventParas::UnloadOneOccurrenceOfEvent(int32_t AEventID, TDateTime ADueDateTime)
{
    // A single occurrence adds nothing once the whole event is to be unloaded or reloaded. This
    // keeps an event out of the pairs while it stands in an id list.
    if (FRequireUnloadEventIDs.contains(AEventID) || FRequireReloadEventIDs.contains(AEventID))
        return;
    for (const auto& pair : FRequireUnloadEventOccurrences)
        if (pair->EventID() == AEventID && pair->ScheduledTime() == ADueDateTime)
            return;
    FRequireUnloadEventOccurrences.push_back(std::make_unique<TEventIDScheduledTimePair>(AEventID, ADueDateTime));
}

void TReloadEventParas::ReloadAllOccurrencesOfEvent(int32_t AEventID)
{
    // A reload outranks both other requests: the id leaves the unload list and its pairs are
    // dropped. Whatever the order of calls, an event stands in one of the two id lists at most.
    FRequireUnloadEventIDs.removeAll(AEventID);
    RemovePairs(AEventID);
    if (!FRequireReloadEventIDs.contains(AEventID))
        FRequireReloadEventIDs.append(AEventID);
}

bool TReloadEventParas::RequireUnload(int32_t AEventID, TDateTime AScheduledTime) const
{
    if (FRequireUnloadEventIDs.contains(AEventID) || FRequireReloadEventIDs.contains(AEventID))
        return true;
    for (const auto& pair : FRequireUnloadEventOccurrences)
        if (pair->EventID() == AEventID && TDateUtils::SameDateTime(pair->ScheduledTime(), AScheduledTime))
            return true;
    return false;
}

// ----- TXoCxSchedulerStorage::TStagedEntries

// The new entries of a load, kept compactly until their number is known: the
// storage then takes them in one allocation and each entry is written there
// once, as a file of many series would otherwise have its entries written
// twice, on memory fresh from the system both times. A plain occurrence of a
// series is kept as its scheduled time beside the entry its event's
// occurrences share; every other entry is kept whole. The entries go into the
// storage in the order they were placed.
class TXoCxSchedulerStorage::TStagedEntries {
public:
    // AExpectedWhole: the whole entries expected (one a record is a fair guess).
    explicit TStagedEntries(size_t AExpectedWhole) { FWhole.reserve(AExpectedWhole); }

    // Keeps the entry that occurrences share; answers its number.
    int32_t AddShape(const TSchedulerEntry& AEntry, double ADurationDays)
    {
        // The number is the index in FShapes and stays valid, since shapes are only appended.
        // Numbers begin at 0 and so cannot equal WholeRun.
        FShapes.push_back(TShape{AEntry, ADurationDays});
        return static_cast<int32_t>(FShapes.size() - 1);
    }
    // An occurrence of the shape's event scheduled at AScheduledTime, which is
    // also its start.
    void AddOccurrence(int32_t AShape, TDateTime AScheduledTime)
    {
        FTimes.push_back(AScheduledTime);
        Extend(AShape);
    }
    void AddEntry(TSchedulerEntry&& AEntry)
    {
        FWhole.push_back(std::move(AEntry));
        Extend(WholeRun);
    }
    size_t Count() const { return FTimes.size() + FWhole.size(); }

    void MoveInto(TSchedulerStorage& AStorage)
    {
        AStorage.Reserve(AStorage.Entries().size() + Count());
        size_t time = 0;
        size_t whole = 0;
        // Replays the runs with one cursor into the times and one into the whole entries. Three
        // occurrences of shape 0, a whole entry and two more of shape 0 give the runs (0, 3), (-1,
        // 1) and (0, 2): times 0 to 2 are read, then whole entry 0, then times 3 and 4. Whole
        // entries are moved out, so this can be done only once.
        for (const TRun& run : FRuns) {
            if (run.Shape == WholeRun) {
                for (uint32_t i = 0; i < run.Count; ++i)
                    AStorage.Add(std::move(FWhole[whole++]));
                continue;
            }
            const TShape& shape = FShapes[static_cast<size_t>(run.Shape)];
            for (uint32_t i = 0; i < run.Count; ++i) {
                const TDateTime scheduled = FTimes[time++];
                TSchedulerEntry entry = shape.Entry;
                entry.Key.ScheduledTime = scheduled;
                entry.Start = scheduled;
                entry.Finish = std::max(scheduled, scheduled + shape.DurationDays);
                AStorage.Add(std::move(entry));
            }
        }
    }

private:
    static constexpr int32_t WholeRun = -1;
    struct TShape {
        TSchedulerEntry Entry;
        double DurationDays = 0;
    };
    // Consecutive entries of one kind: occurrences of one shape, or whole entries.
    struct TRun {
        int32_t Shape = WholeRun;
        uint32_t Count = 0;
    };
    void Extend(int32_t AShape)
    {
        // Only the last run may grow. Adding to an earlier run of the same shape would break the
        // order in which the entries were placed.
        if (!FRuns.empty() && FRuns.back().Shape == AShape)
            ++FRuns.back().Count;
        else
            FRuns.push_back(TRun{AShape, 1});
    }

    // The shapes and runs are chunked, as their numbers are not known
    // beforehand: growing never moves them. The times and whole entries, the
    // bulk of a large load, lie on large pages (LargePages.h), where growing
    // copies little and fresh memory costs little.
    std::deque<TShape> FShapes;
    std::vector<TDateTime, TLargePageAllocator<TDateTime>> FTimes;
    std::deque<TRun> FRuns;
    TSchedulerEntries FWhole;
};

// ----- TXoCxSchedulerStorage

TXoCxSchedulerStorage::TXoCxSchedulerStorage(TSelectedEntriesFunc ASelectedEntries)
    : FSelectedEntries(std::move(ASelectedEntries)),
      FEventLabelColorProvider(TEventTaskLabelColorProvider::CreateEventLabelColorProvider()),
      FTaskLabelColorProvider(TEventTaskLabelColorProvider::CreateTaskLabelColorProvider()),
      FYearMonthStrFormat(QStringLiteral("%4.4d%2.2d")), FLoadedMonths(std::make_unique<TStringList>())
{
    // The list must be sorted before months go in: Find searches it by key, and GetLoadedRanges
    // relies on its order.
    FLoadedMonths->SetSorted(true);
    // The resources come before the load, because ResourceOf gives an entry its user only if the
    // storage has resources by then.
    FillResources();
    FcxSchedulerStorage.SetFilter([this](const TSchedulerEntry& AEntry) { return AcceptEntry(AEntry); });
    const TDateTime today = Date();
    int y1, m1, d1, y2, m2;
    DecodeDate(today, y1, m1, d1);
    y2 = y1;
    m2 = m1;
    // The first load covers twelve months, from five before the current one to six after it. In
    // March 2024, five steps back give October 2023 and six steps on give September 2024. The
    // first day of that month is enough, as ForceLoadData works in whole months.
    for (int i = 0; i < 5; ++i) {
        if (--m1 < 1) {
            m1 = 12;
            --y1;
        }
    }
    for (int i = 0; i < 6; ++i)
        NextMonth(y2, m2);
    ForceLoadData(TDateUtils::FirstDayOfAMonth(y1, m1), TDateUtils::FirstDayOfAMonth(y2, m2));
    RegisterNotifications(true);
}

TXoCxSchedulerStorage::~TXoCxSchedulerStorage()
{
    RegisterNotifications(false);
}

void TXoCxSchedulerStorage::RegisterNotifications(bool ARegister)
{
    TDomainNotificationMgr* mgr = TDomainNotificationMgr::Sole(ARegister);
    if (!mgr)
        return;
    for (TDomainClass subject : {TEvent::ClassType(), TTask::ClassType()}) {
        mgr->InsertNotification(this, subject, ARegister);
        mgr->UpdateNotification(this, subject, ARegister);
        mgr->DeleteNotification(this, subject, ARegister);
    }
}

int TXoCxSchedulerStorage::QueryCount()
{
    return GQueryCount;
}

QString TXoCxSchedulerStorage::MonthKey(int AYear, int AMonth)
{
    // Zero padding makes the order of the keys that of the months: 202309 sorts before 202310.
    // GetLoadedRanges takes the key apart again, with the last two digits as the month.
    return Format(QStringLiteral("%4.4d%2.2d"), AYear, AMonth);
}

bool TXoCxSchedulerStorage::MonthLoaded(TDateTime ADate) const
{
    int year, month, day;
    DecodeDate(ADate, year, month, day);
    // Months are numbered without gaps, so December 2023 is 24287 and January 2024 is 24288.
    // MarkMonthsLoaded must form the number in the same way.
    return FLoadedMonthNumbers.contains(year * 12 + month - 1);
}

QStringList TXoCxSchedulerStorage::LoadedMonths() const
{
    QStringList result;
    for (int i = 0; i < FLoadedMonths->Count(); ++i)
        result << FLoadedMonths->Strings(i);
    return result;
}

void TXoCxSchedulerStorage::MarkMonthsLoaded(int AFromYear, int AFromMonth, int AToYear, int AToMonth)
{
    int year = AFromYear, month = AFromMonth;
    while (year < AToYear || (year == AToYear && month <= AToMonth)) {
        const QString key = MonthKey(year, month);
        int index = 0;
        // The keys and the numbers describe one set of months and have to change together.
        if (!FLoadedMonths->Find(key, index)) {
            FLoadedMonths->Add(key);
            FLoadedMonthNumbers.insert(year * 12 + month - 1);
        }
        NextMonth(year, month);
    }
}

void TXoCxSchedulerStorage::ForceLoadData(TDateTime AFromDate, TDateTime AToDate)
{
    TDateTime from = std::min(AFromDate, AToDate);
    TDateTime to = std::max(AFromDate, AToDate);
    int fromYear, fromMonth, toYear, toMonth, day;
    DecodeDate(from, fromYear, fromMonth, day);
    DecodeDate(to, toYear, toMonth, day);
    // Years outside the supported span are cut to its first January or last December. A request
    // wholly outside it ends up with its start after its end, so the loop below finds nothing to
    // load.
    if (fromYear < FSupportMinYear) {
        fromYear = FSupportMinYear;
        fromMonth = 1;
    }
    if (toYear > FSupportMaxYear) {
        toYear = FSupportMaxYear;
        toMonth = 12;
    }
    // Year 0 means that no missing month has been found yet. With March and May loaded, a request
    // for March to June finds April and June as the outer missing months. April to June is then
    // loaded in one go, and entries starting in May are left out by SkipLoadedMonths.
    int firstYear = 0, firstMonth = 0, lastYear = 0, lastMonth = 0;
    int year = fromYear, month = fromMonth;
    while (year < toYear || (year == toYear && month <= toMonth)) {
        int index = 0;
        if (!FLoadedMonths->Find(MonthKey(year, month), index)) {
            if (firstYear == 0) {
                firstYear = year;
                firstMonth = month;
            }
            lastYear = year;
            lastMonth = month;
        }
        NextMonth(year, month);
    }
    if (firstYear == 0)
        return;
    LoadMonths(firstYear, firstMonth, lastYear, lastMonth);
}

void TXoCxSchedulerStorage::LoadMonths(int AFromYear, int AFromMonth, int AToYear, int AToMonth)
{
    const TDateTime from = TDateUtils::FirstDayOfAMonth(AFromYear, AFromMonth);
    const TDateTime to = DayOf(TDateUtils::LastDayOfAMonth(AToYear, AToMonth));
    TPlaceSwitches switches;
    switches.SkipLoadedMonths = true;
    switches.WindowStart = from;
    switches.WindowEnd = to;
    {
        const TSchedulerStorageUpdate update(FcxSchedulerStorage);
        {
            ++GQueryCount;
            TDomainDataSet events(TEventGateway::FindOccursInRange(from, to, TqvDataSetType::dstReader),
                                  TEvent::ClassType(), true);
            events.SetBaseFilter(TXoUtils::ApplyHideOtherUsersPrivateDataFilter(QString()));
            // The new entries are staged compactly and move into the storage
            // at once, which then grows one time only. A load places no key
            // twice, so the storage alone answers whether one is there.
            TStagedEntries staged(static_cast<size_t>(std::max(0, events.DataSet()->RecordCount())));
            {
                // PlaceEventEntry stages entries while this pointer is set. The rollback resets it
                // when the block is left, also by an exception, so it cannot outlive staged, and
                // entries placed later for a notification go straight into the storage.
                const QScopedValueRollback<TStagedEntries*> adding(FStagedEntries, &staged);
                for (events.First(); !events.Eof(); events.Next())
                    PlaceEvent(*static_cast<TEvent*>(events.DomainObject()), from, to, switches);
            }
            staged.MoveInto(FcxSchedulerStorage);
        }
        if (TasksIncluded()) {
            ++GQueryCount;
            TDomainDataSet tasks(
                TTaskGateway::FindOccursInRange(from, to, HideCompletedTasks(), TqvDataSetType::dstReader),
                TTask::ClassType(), true);
            tasks.SetBaseFilter(TXoUtils::ApplyHideOtherUsersTasksFilter(QString()));
            for (tasks.First(); !tasks.Eof(); tasks.Next()) {
                auto* task = static_cast<TTask*>(tasks.DomainObject());
                TDateTime first = 0, last = 0;
                if (TaskDays(*task, first, last) && TouchesRange(first, last, from, to))
                    PlaceTask(*task, switches);
            }
        }
    }
    // Marked only now, because PlaceEventEntry and PlaceTask skip entries that start in a loaded
    // month: marking first would leave out the very ones this load is for. If the load throws, its
    // months stay unmarked and can be loaded again.
    MarkMonthsLoaded(AFromYear, AFromMonth, AToYear, AToMonth);
}

bool TXoCxSchedulerStorage::TPlaceSwitches::ReachesOut(TDateTime AStart, TDateTime AFinish) const
{
    // The edge days count as inside. An entry from the 31st to the 2nd reaches out of a window
    // ending on the 31st and is looked up, because a load of the next month may have placed it.
    return DayOf(std::min(AStart, AFinish)) < WindowStart || DayOf(std::max(AStart, AFinish)) > WindowEnd;
}

TXoCxSchedulerStorage::TEventShape TXoCxSchedulerStorage::ShapeOf(TEvent& AEvent) const
{
    TEventShape shape;
    shape.Repeating = AEvent.RecurrencePattern() != TRecurrencePattern::rpOnce;
    shape.HasSpecialItems = shape.Repeating && AEvent.HasSpecialItem();
    shape.DurationDays = static_cast<double>(WholeMinutesBetween(AEvent.StartTime(), AEvent.EndTime())) / 1440.0;
    const IEventInfo& info = AEvent;
    TSchedulerEntry& entry = shape.Entry;
    entry.Key.RecordID = AEvent.Key();
    entry.Key.Kind = TSchedulerEntryKind::sekEvent;
    entry.Caption = info.GetContent();
    entry.Location = info.GetPlace();
    entry.AllDay = info.GetWholeDayFlag();
    entry.LabelID = info.GetLabelID();
    entry.ResourceID = ResourceOf(AEvent.Modifier(), AEvent.IsPrivate());
    entry.AttachmentFlag = info.GetAttachmentFlag();
    entry.ReminderFlag = false;
    entry.Completed = false;
    // Years are counted only where the event comes round every single year. The label is tested
    // later, as a changed occurrence can carry its own.
    shape.CountsYears = shape.Repeating && AEvent.RecurrencePattern() == TRecurrencePattern::rpAnnually &&
                        AEvent.RecurrenceFrequency() == 1;
    return shape;
}

void TXoCxSchedulerStorage::PlaceEvent(TEvent& AEvent, TDateTime AFrom, TDateTime ATo, const TPlaceSwitches& ASwitches)
{
    TEventShape shape = ShapeOf(AEvent);
    if (!shape.Repeating) {
        if (TouchesRange(AEvent.StartTime(), AEvent.EndTime(), AFrom, ATo))
            PlaceEventEntry(AEvent, shape, NullDateTime, ASwitches);
        return;
    }
    const double durationDays = shape.DurationDays;
    // The changed occurrences are read from the file only for an event that has some.
    const bool hasSpecialItems = shape.HasSpecialItems;
    // An occurrence that starts before the range may still run into it.
    TDateTime due = AEvent.GetThisOrNextDueDateTime(AFrom - std::ceil(durationDays));
    // The search begins early by the duration rounded up to days. With 1.5 days and a range from
    // the 10th it begins on the 8th, so it finds an occurrence at 18:00 on the 8th, which ends at
    // 06:00 on the 10th. TouchesRange drops those that end too soon.
    while (due != NullDateTime && ValidDate(due) && DayOf(due) <= ATo) {
        // Changed occurrences are left to the pass over the special items below, which goes by
        // their own times; placing them here too would enter them twice.
        if (!(hasSpecialItems && AEvent.ContainsSpecialItem(due)) && TouchesRange(due, due + durationDays, AFrom, ATo))
            PlaceEventEntry(AEvent, shape, due, ASwitches);
        const TDateTime next = AEvent.GetNextDueDateTime(due);
        // The next time must be later than this one, or the walk would not end.
        if (next <= due)
            break;
        due = next;
    }
    if (!hasSpecialItems)
        return;
    TSpecialEventItems* items = AEvent.SpecialItems();
    for (int i = 0; i < items->Count(); ++i) {
        TEventItem* item = items->GetItem(i);
        // Items marked deleted are still listed: only the live one of a time counts.
        if (!item || AEvent.GetSpecialItem(item->ScheduledTime()) != item)
            continue;
        // A changed occurrence shows at its own times, wherever it was scheduled.
        if (TouchesRange(item->GetStartTime(), item->GetEndTime(), AFrom, ATo))
            PlaceEventEntry(AEvent, shape, item->ScheduledTime(), ASwitches);
    }
}

void TXoCxSchedulerStorage::PlaceEventEntry(TEvent& AEvent, TEventShape& AShape, TDateTime AScheduledTime,
                                            const TPlaceSwitches& ASwitches)
{
    const bool repeating = AShape.Repeating;
    TEventItem* special = repeating && AScheduledTime != NullDateTime && AShape.HasSpecialItems
                              ? AEvent.GetSpecialItem(AScheduledTime)
                              : nullptr;
    TDateTime start, finish;
    if (special) {
        start = special->GetStartTime();
        finish = special->GetEndTime();
    } else if (!repeating) {
        const IEventInfo& info = AEvent;
        start = info.GetStartTime();
        finish = info.GetEndTime();
    } else {
        start = AScheduledTime;
        finish = AScheduledTime + AShape.DurationDays;
    }
    // An entry that starts in a loaded month was placed by that month's load, even if it runs on
    // into the months being loaded now.
    if (ASwitches.SkipLoadedMonths && MonthLoaded(start))
        return;

    TSchedulerEntryKey key = AShape.Entry.Key;
    // A single event has the null date in its key. An occurrence is known by its scheduled time,
    // even where a change makes it show at another time.
    key.ScheduledTime = repeating && AScheduledTime != NullDateTime ? AScheduledTime : SchedulerNullDate;

    int index = -1;
    // A refresh looks up every entry in order to edit it in place. A load looks up those that
    // cross the edge of its window and leaves the ones it finds alone.
    if (ASwitches.ReuseEntries || ASwitches.ReachesOut(start, finish)) {
        index = FcxSchedulerStorage.IndexOf(key);
        // Placed by an earlier load: it stays as it is.
        if (index >= 0 && !ASwitches.ReuseEntries)
            return;
    }
    // A refresh keeps every entry the event has now, found or new; the
    // event's other entries are occurrences it no longer has.
    if (FInUpdatingSchedulerEvents)
        FUpdatedSchedulerEvents.push_back(key);

    const auto countsYears = [&AShape](int32_t ALabelID) {
        return AShape.CountsYears && (ALabelID == BirthdayLabelID || ALabelID == AnniversaryLabelID);
    };
    // A bare time is enough only for an entry that differs from the event's in nothing but its
    // times. A changed occurrence has its own texts, and counted years alter the caption, so both
    // take the longer way below.
    if (index < 0 && FStagedEntries && repeating && !special && AScheduledTime != NullDateTime &&
        !countsYears(AShape.Entry.LabelID)) {
        // A plain occurrence: the event's entry at the occurrence's times.
        if (AShape.StagedShape < 0)
            AShape.StagedShape = FStagedEntries->AddShape(AShape.Entry, AShape.DurationDays);
        // The shape is added at the first plain occurrence and its number kept in AShape, so 30
        // occurrences in the range cost one shape and 30 times.
        FStagedEntries->AddOccurrence(AShape.StagedShape, AScheduledTime);
        return;
    }

    TSchedulerEntry entry = AShape.Entry;
    entry.Key = key;
    if (special) {
        entry.Caption = special->GetContent();
        entry.Location = special->GetPlace();
        entry.AllDay = special->GetWholeDayFlag();
        entry.LabelID = special->GetLabelID();
        entry.AttachmentFlag = special->GetAttachmentFlag();
    }
    // The years run from the start of the repetition to this occurrence: with a result of 30, the
    // caption Party becomes Party (30). Without calendar arithmetic the number is 0. The suffix
    // must follow the block above, or a changed occurrence's caption would overwrite it.
    if (AScheduledTime != NullDateTime && countsYears(entry.LabelID)) {
        int years = 0;
        if (TCalendarArithmetic* arithmetic = AEvent.CalendarArithmetic())
            years = arithmetic->YearsBetween(AEvent.RecurrenceStartDate(), DayOf(AScheduledTime));
        entry.Caption += QStringLiteral(" (") + QString::number(years) + QLatin1Char(')');
    }
    entry.Start = start;
    entry.Finish = std::max(start, finish);
    // A found entry is overwritten at its index, so its key does not appear twice. A new one is
    // staged while a load of events runs and goes into the storage otherwise.
    if (index >= 0)
        FcxSchedulerStorage.EditEntry(index) = std::move(entry);
    else if (FStagedEntries)
        FStagedEntries->AddEntry(std::move(entry));
    else
        FcxSchedulerStorage.Add(std::move(entry));
}

void TXoCxSchedulerStorage::PlaceTask(TTask& ATask, const TPlaceSwitches& ASwitches)
{
    TDateTime first = 0, last = 0;
    if (!TaskDays(ATask, first, last))
        return;
    if (ASwitches.SkipLoadedMonths && MonthLoaded(first))
        return;
    TSchedulerEntryKey key;
    key.RecordID = ATask.Key();
    key.Kind = TSchedulerEntryKind::sekTask;
    int index = -1;
    if (ASwitches.ReuseEntries || ASwitches.ReachesOut(first, last)) {
        index = FcxSchedulerStorage.IndexOf(key);
        if (index >= 0 && !ASwitches.ReuseEntries)
            return;
    }
    TSchedulerEntry entry;
    entry.Key = key;
    entry.Caption = ATask.Content();
    entry.AllDay = true;
    // All-day entries run from the first day's midnight to the midnight after the last day.
    entry.Start = first;
    // A task from the 3rd to the 5th finishes at 00:00 on the 6th. The window check above uses the
    // last day itself, or a task ending on the window's last day would seem to reach out of it.
    entry.Finish = last + 1;
    entry.LabelID = ATask.LabelID();
    entry.ResourceID = ResourceOf(ATask.Modifier(), true);
    entry.AttachmentFlag = ATask.AttachmentFlag();
    entry.ReminderFlag = ATask.RemindType() != TRemindType::rtNoRemind;
    entry.Completed = ATask.CompletedFlag();
    if (index >= 0)
        FcxSchedulerStorage.EditEntry(index) = entry;
    else
        FcxSchedulerStorage.Add(entry);
}

TDateRangeDynArray TXoCxSchedulerStorage::GetLoadedRanges() const
{
    TDateRangeDynArray result;
    int runFirstYear = 0, runFirstMonth = 0, prevYear = 0, prevMonth = 0;
    // Ends the current run, if there is one, on the last day of the month seen last. With no month
    // loaded, no range comes out.
    auto close = [&] {
        if (runFirstYear != 0)
            result.push_back({TDateUtils::FirstDayOfAMonth(runFirstYear, runFirstMonth),
                              DayOf(TDateUtils::LastDayOfAMonth(prevYear, prevMonth))});
    };
    for (int i = 0; i < FLoadedMonths->Count(); ++i) {
        const QString key = FLoadedMonths->Strings(i);
        const int month = key.right(2).toInt();
        const int year = key.left(key.size() - 2).toInt();
        int nextYear = prevYear, nextMonth = prevMonth;
        NextMonth(nextYear, nextMonth);
        // A month that does not follow the one before it opens a new range. The keys 202311,
        // 202312, 202401 and 202403 give two: 1 November to 31 January, and 1 to 31 March.
        if (runFirstYear == 0 || year != nextYear || month != nextMonth) {
            close();
            runFirstYear = year;
            runFirstMonth = month;
        }
        prevYear = year;
        prevMonth = month;
    }
    close();
    return result;
}

void TXoCxSchedulerStorage::PlaceEventInLoadedRanges(TEvent& AEvent, const TPlaceSwitches& ASwitches)
{
    for (const TDateRange& range : GetLoadedRanges()) {
        TPlaceSwitches switches = ASwitches;
        // Ranges are disjoint, but an entry crossing from one range into the
        // next is met twice: look it up before creating it again.
        switches.WindowStart = range.FromDate;
        switches.WindowEnd = range.ToDate;
        PlaceEvent(AEvent, range.FromDate, range.ToDate, switches);
    }
}

bool TXoCxSchedulerStorage::TaskInLoadedRanges(const TTask& ATask) const
{
    TDateTime first = 0, last = 0;
    if (!TaskDays(ATask, first, last))
        return false;
    for (const TDateRange& range : GetLoadedRanges())
        if (TouchesRange(first, last, range.FromDate, range.ToDate))
            return true;
    return false;
}

bool TXoCxSchedulerStorage::TasksIncluded() const
{
    TGeneralFileOptions* options = TFileOptions::LoadedGeneralOptions();
    return options && options->IncludeTasksInCalendarView();
}

bool TXoCxSchedulerStorage::HideCompletedTasks() const
{
    TGeneralFileOptions* options = TFileOptions::LoadedGeneralOptions();
    return options && options->HideCompletedTasksInCalendarView();
}

void TXoCxSchedulerStorage::DeleteEntriesOf(int32_t ARecordID, TSchedulerEntryKind AKind)
{
    // Runs backwards, since a deletion moves later entries to lower indexes and a forward walk
    // would pass over some.
    for (int i = FcxSchedulerStorage.Count() - 1; i >= 0; --i) {
        const TSchedulerEntryKey& key = FcxSchedulerStorage.Entry(i).Key;
        // The id alone is not enough: an event and a task can have the same number.
        if (key.RecordID == ARecordID && key.Kind == AKind)
            FcxSchedulerStorage.Delete(i);
    }
}

// ----- What an entry stands for

int32_t TXoCxSchedulerStorage::GetEventID(const TSchedulerEntry& ASchedulerEvent)
{
    return ASchedulerEvent.Key.RecordID;
}

TDateTime TXoCxSchedulerStorage::GetScheduledTime(const TSchedulerEntry& ASchedulerEvent)
{
    return ASchedulerEvent.Key.ScheduledTime;
}

bool TXoCxSchedulerStorage::IsRecurrenceEvent(const TSchedulerEntry& ASchedulerEvent)
{
    return ASchedulerEvent.Key.IsRecurrence();
}

bool TXoCxSchedulerStorage::GetAttachmentFlag(const TSchedulerEntry& ASchedulerEvent)
{
    return ASchedulerEvent.AttachmentFlag;
}

bool TXoCxSchedulerStorage::GetReminderFlag(const TSchedulerEntry& ASchedulerEvent)
{
    return ASchedulerEvent.ReminderFlag;
}

int32_t TXoCxSchedulerStorage::GetLabelID(const TSchedulerEntry& ASchedulerEvent)
{
    return ASchedulerEvent.LabelID;
}

TEventOrTaskType TXoCxSchedulerStorage::GetEventOrTaskType(const TSchedulerEntry& ASchedulerEvent)
{
    return ASchedulerEvent.Key.Kind == TSchedulerEntryKind::sekTask ? TEventOrTaskType::eottTask
                                                                    : TEventOrTaskType::eottEvent;
}

bool TXoCxSchedulerStorage::GetCompletedFlag(const TSchedulerEntry& ASchedulerEvent)
{
    return ASchedulerEvent.Key.Kind == TSchedulerEntryKind::sekTask && ASchedulerEvent.Completed;
}

TDomainClass TXoCxSchedulerStorage::GetEventOrTaskClass(const TSchedulerEntry& ASchedulerEvent)
{
    return GetEventOrTaskType(ASchedulerEvent) == TEventOrTaskType::eottTask ? TTask::ClassType() : TEvent::ClassType();
}

TColor TXoCxSchedulerStorage::GetLabelColor(const TSchedulerEntry& ASchedulerEvent)
{
    TEventTaskLabelColorProvider* provider = GetEventOrTaskType(ASchedulerEvent) == TEventOrTaskType::eottTask
                                                 ? FTaskLabelColorProvider.get()
                                                 : FEventLabelColorProvider.get();
    return provider->GetColor(ASchedulerEvent.LabelID);
}

// ----- Batches

void TXoCxSchedulerStorage::ReloadEvent(const TReloadEventParas& AParas)
{
    const TSchedulerStorageUpdate update(FcxSchedulerStorage);
    // The old entries go first, those of the events to reload included, so that the placing below
    // leaves just the event's present occurrences.
    for (int i = FcxSchedulerStorage.Count() - 1; i >= 0; --i) {
        const TSchedulerEntryKey& key = FcxSchedulerStorage.Entry(i).Key;
        if (key.Kind == TSchedulerEntryKind::sekEvent && AParas.RequireUnload(key.RecordID, key.ScheduledTime))
            FcxSchedulerStorage.Delete(i);
    }
    for (int32_t id : AParas.GetRequireReloadEventIDs()) {
        TDomainObjectPtr<TEvent> event = TEvent::Create(id, false);
        PlaceEventInLoadedRanges(*event, {});
    }
}

void TXoCxSchedulerStorage::CheckIfRecordsDeletedByOtherUser()
{
    const std::vector<TSchedulerEntryKey> selected =
        FSelectedEntries ? FSelectedEntries() : std::vector<TSchedulerEntryKey>{};
    TIntegerDynArray eventIDs, taskIDs;
    for (const TSchedulerEntryKey& key : selected) {
        TIntegerDynArray& ids = key.Kind == TSchedulerEntryKind::sekTask ? taskIDs : eventIDs;
        if (!ids.contains(key.RecordID))
            ids.append(key.RecordID);
    }
    const TIntegerDynArray goneEvents =
        eventIDs.isEmpty()
            ? TIntegerDynArray{}
            : TXoOtherUserDeletedRecordMgr::GetDeletedByOtherUserRecordIDs(TEvent::ClassType(), eventIDs, true);
    const TIntegerDynArray goneTasks =
        taskIDs.isEmpty()
            ? TIntegerDynArray{}
            : TXoOtherUserDeletedRecordMgr::GetDeletedByOtherUserRecordIDs(TTask::ClassType(), taskIDs, true);
    if (goneEvents.isEmpty() && goneTasks.isEmpty())
        return;
    // The wording follows the number of selected entries, not of records found: two selected
    // occurrences of one deleted series get the message for some records.
    if (selected.size() == 1)
        TOtherUserDeletedRecordMgr::ShowInfoOfRecordHasDeletedByOtherUser();
    else
        TOtherUserDeletedRecordMgr::ShowInfoOfSomeRecordsHasDeletedByOtherUser();
    {
        const TSchedulerStorageUpdate update(FcxSchedulerStorage);
        for (int32_t id : goneEvents)
            DeleteEntriesOf(id, TSchedulerEntryKind::sekEvent);
        for (int32_t id : goneTasks)
            DeleteEntriesOf(id, TSchedulerEntryKind::sekTask);
    }
    // Stands after the block, so the update is closed and the entries are gone before the running
    // action is broken off. If no selected record was deleted, the method has returned normally
    // above.
    Abort();
}

// ----- Resources and the label filter

void TXoCxSchedulerStorage::FillResources()
{
    QList<TSchedulerStorageResource> resources;
    TXoDBFileBase* file = TXoDBFileBase::Sole(false);
    TGeneralFileOptions* options = TFileOptions::LoadedGeneralOptions();
    // Null for a file that is closed or not in network mode. The resources then stay empty, and
    // ResourceOf answers SchedulerNullKey.
    const TXoLoginUserInfo* user = file && file->Active() && file->NetworkMode() ? file->LoginUserInfo() : nullptr;
    if (user && user->Super && options && !options->HideOtherUsersPrivateData()) {
        ++GQueryCount;
        IDataSetSourcePtr users = TUserGateway::FindActiveUsers(
            TqvDataSetType::dstReader,
            QStringLiteral("C_ID,C_Name,C_FullName,IIF(CHAR_LENGTH(C_FullName)>0,UPPER(C_FullName),UPPER(C_Name)) as "
                           "DisplayName"),
            QStringLiteral("DisplayName"));
        TDataSet* dataSet = users->DataSet();
        for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
            TSchedulerStorageResource resource;
            resource.ID = dataSet->FieldByName(QStringLiteral("C_ID")).AsInteger();
            resource.Name = dataSet->FieldByName(QStringLiteral("C_FullName")).AsString();
            if (resource.Name.isEmpty())
                resource.Name = dataSet->FieldByName(QStringLiteral("C_Name")).AsString();
            if (resource.ID == user->ID)
                resources.insert(0, resource);
            else
                resources.append(resource);
        }
    }
    // Set even when empty, as ResourceOf goes by whether the list has members.
    FcxSchedulerStorage.SetResources(resources);
}

int32_t TXoCxSchedulerStorage::ResourceOf(int32_t AModifier, bool AApplies) const
{
    return AApplies && !FcxSchedulerStorage.Resources().isEmpty() ? AModifier : SchedulerNullKey;
}

bool TXoCxSchedulerStorage::AcceptEntry(const TSchedulerEntry& AEntry) const
{
    // The flags are those of event labels: a task's label is another table's id.
    if (AEntry.Key.Kind != TSchedulerEntryKind::sekEvent)
        return true;
    TGeneralFileOptions* options = TFileOptions::LoadedGeneralOptions();
    return !options || options->GetEventLabelShowInCalendar(AEntry.LabelID);
}

// ----- Change notifications

void TXoCxSchedulerStorage::DomainInserted(TDomainObject* AObject)
{
    if (auto* event = dynamic_cast<TEvent*>(AObject)) {
        // The counter holds back notifications about events only; tasks go on to their own checks
        // below.
        if (FDisableObserveDomainObjectCount > 0)
            return;
        {
            const TSchedulerStorageUpdate update(FcxSchedulerStorage);
            PlaceEventInLoadedRanges(*event, {});
        }
        return;
    }
    auto* task = dynamic_cast<TTask*>(AObject);
    if (!task || !TasksIncluded())
        return;
    if (task->CompletedFlag() && HideCompletedTasks())
        return;
    if (!TaskInLoadedRanges(*task))
        return;
    const TSchedulerStorageUpdate update(FcxSchedulerStorage);
    PlaceTask(*task, {});
}

void TXoCxSchedulerStorage::DomainUpdated(TDomainObject* AObject)
{
    const TSchedulerStorageUpdate update(FcxSchedulerStorage);
    if (auto* event = dynamic_cast<TEvent*>(AObject)) {
        if (FDisableObserveDomainObjectCount <= 0) {
            if (event->DeletedFlag()) {
                DeleteEntriesOf(event->Key(), TSchedulerEntryKind::sekEvent);
            } else {
                // PlaceEventEntry notes the key of every entry the event has now, and the loop
                // below deletes the event's entries whose keys were not noted. If a series moves
                // from 09:00 to 10:00, its 10:00 keys are new and get added, while the 09:00
                // entries go. If only the text changes, the keys match and the entries are edited
                // in place.
                FUpdatedSchedulerEvents.clear();
                FInUpdatingSchedulerEvents = true;
                const TClosingCall updated(
                    [this] {
                        FUpdatedSchedulerEvents.clear();
                        FInUpdatingSchedulerEvents = false;
                    },
                    "ending the update of an event's entries");
                TPlaceSwitches switches;
                switches.ReuseEntries = true;
                PlaceEventInLoadedRanges(*event, switches);
                // Must run while the noted keys are still there: with the list cleared first, all
                // entries of the event would be deleted.
                for (int i = FcxSchedulerStorage.Count() - 1; i >= 0; --i) {
                    const TSchedulerEntryKey& key = FcxSchedulerStorage.Entry(i).Key;
                    if (key.Kind == TSchedulerEntryKind::sekEvent && key.RecordID == event->Key() &&
                        std::find(FUpdatedSchedulerEvents.begin(), FUpdatedSchedulerEvents.end(), key) ==
                            FUpdatedSchedulerEvents.end())
                        FcxSchedulerStorage.Delete(i);
                }
            }
        }
    } else if (auto* task = dynamic_cast<TTask*>(AObject); task && TasksIncluded()) {
        // A task that may no longer be shown loses its entry, for instance one just completed
        // while completed tasks are hidden, or one moved to a month not loaded. One that may be
        // shown is edited, or added if it had no entry.
        if (!task->DeletedFlag() && !(task->CompletedFlag() && HideCompletedTasks()) && TaskInLoadedRanges(*task)) {
            TPlaceSwitches switches;
            switches.ReuseEntries = true;
            PlaceTask(*task, switches);
        } else {
            DeleteEntriesOf(task->Key(), TSchedulerEntryKind::sekTask);
        }
    }
}

void TXoCxSchedulerStorage::DomainDeleted(TDomainObject* AObject)
{
    const TSchedulerStorageUpdate update(FcxSchedulerStorage);
    if (auto* event = dynamic_cast<TEvent*>(AObject)) {
        if (FDisableObserveDomainObjectCount <= 0)
            DeleteEntriesOf(event->Key(), TSchedulerEntryKind::sekEvent);
    } else if (auto* task = dynamic_cast<TTask*>(AObject); task && TasksIncluded()) {
        DeleteEntriesOf(task->Key(), TSchedulerEntryKind::sekTask);
    }
}
