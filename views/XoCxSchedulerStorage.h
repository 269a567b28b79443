#pragma once

// The bridge between the stored events and tasks and the calendar page's
// scheduler: it owns the scheduler's storage and fills it with one plain entry
// per single event, per occurrence of a repeating event, per changed
// occurrence and (when the file options include tasks) per task. Months are
// loaded lazily, one calendar month at a time, from a twelve-month window
// around today; the change notifications of events and tasks keep the loaded
// entries in step with the records. The program's recurrence rules decide
// which occurrences exist; the storage never repeats anything itself.
//
// An entry is identified by its key (record id, kind, and for an occurrence of
// a repeating event its scheduled time). An entry is placed in a range when its
// days overlap the range; one that starts before a queried window is looked up
// before it is created, so loading a later window adds no second copy.

#include "EventTaskLabelColorProvider.h"
#include "SchedulerStorage.h"
#include "StringList.h"
#include "qvDomainBase.h"
#include "qvTypes.h"

#include <QList>
#include <QSet>

#include <functional>
#include <memory>
#include <vector>

class TEvent;
class TTask;

// A range of whole days, both ends included.
struct TDateRange {
    TDateTime FromDate = 0;
    TDateTime ToDate = 0;
    bool operator==(const TDateRange&) const = default;
};
using TDateRangeDynArray = std::vector<TDateRange>;

#include "EventTaskTypes.h"

// One occurrence of an event: the event's key and the occurrence's scheduled time.
class TEventIDScheduledTimePair : public TObject {
public:
    TEventIDScheduledTimePair(int32_t AEventID, TDateTime AScheduledTime)
        : FEventID(AEventID), FScheduledTime(AScheduledTime)
    {
    }
    int32_t EventID() const { return FEventID; }
    TDateTime ScheduledTime() const { return FScheduledTime; }

private:
    int32_t FEventID;
    TDateTime FScheduledTime;
};

// What a batch operation on events takes out of the storage and puts back.
class TReloadEventParas : public TObject {
public:
    // Every entry of the event goes.
    void UnloadAllOccurrencesOfEvent(int32_t AEventID);
    // The one occurrence goes (unless the whole event goes already).
    void UnloadOneOccurrenceOfEvent(int32_t AEventID, TDateTime ADueDateTime);
    // Every entry of the event goes and the event is placed again.
    void ReloadAllOccurrencesOfEvent(int32_t AEventID);
    // Whether the entry of that event and scheduled time goes.
    bool RequireUnload(int32_t AEventID, TDateTime AScheduledTime) const;
    TIntegerDynArray GetRequireReloadEventIDs() const { return FRequireReloadEventIDs; }

private:
    void RemovePairs(int32_t AEventID);

    TIntegerDynArray FRequireUnloadEventIDs;
    std::vector<std::unique_ptr<TEventIDScheduledTimePair>> FRequireUnloadEventOccurrences;
    TIntegerDynArray FRequireReloadEventIDs;
};

class TXoCxSchedulerStorage : public IDomainObserver {
public:
    // The keys of the entries selected in the scheduler.
    using TSelectedEntriesFunc = std::function<std::vector<TSchedulerEntryKey>()>;

    // Fills the resources, sets the label filter, loads the twelve months
    // from five months before today to six months after and starts listening
    // to the changes of events and tasks.
    explicit TXoCxSchedulerStorage(TSelectedEntriesFunc ASelectedEntries = {});
    ~TXoCxSchedulerStorage() override;
    TXoCxSchedulerStorage(const TXoCxSchedulerStorage&) = delete;
    TXoCxSchedulerStorage& operator=(const TXoCxSchedulerStorage&) = delete;

    static constexpr int SupportMinYear = 1;
    static constexpr int SupportMaxYear = 9999;
    // Label ids of birthdays and anniversaries: their yearly events show the years in the caption.
    static constexpr int32_t BirthdayLabelID = 9;
    static constexpr int32_t AnniversaryLabelID = 10;

    TSchedulerStorage& SchedulerStorage() { return FcxSchedulerStorage; }
    const TSchedulerStorage& SchedulerStorage() const { return FcxSchedulerStorage; }

    // Makes sure every month from the month of the earlier date to that of the later one is loaded.
    void ForceLoadData(TDateTime AFromDate, TDateTime AToDate);
    // Whether the month of the date is loaded.
    bool MonthLoaded(TDateTime ADate) const;
    // The loaded months merged into runs of consecutive months.
    TDateRangeDynArray GetLoadedRanges() const;
    // The keys of the loaded months ("YYYYMM"), sorted.
    QStringList LoadedMonths() const;

    // ---- What an entry stands for
    static int32_t GetEventID(const TSchedulerEntry& ASchedulerEvent);
    static TDateTime GetScheduledTime(const TSchedulerEntry& ASchedulerEvent);
    static bool IsRecurrenceEvent(const TSchedulerEntry& ASchedulerEvent);
    static bool GetAttachmentFlag(const TSchedulerEntry& ASchedulerEvent);
    static bool GetReminderFlag(const TSchedulerEntry& ASchedulerEvent);
    static int32_t GetLabelID(const TSchedulerEntry& ASchedulerEvent);
    static TEventOrTaskType GetEventOrTaskType(const TSchedulerEntry& ASchedulerEvent);
    static bool GetCompletedFlag(const TSchedulerEntry& ASchedulerEvent);
    static TDomainClass GetEventOrTaskClass(const TSchedulerEntry& ASchedulerEvent);
    // The colour of the entry's label from the event or the task label colours.
    TColor GetLabelColor(const TSchedulerEntry& ASchedulerEvent);

    // While disabled (counted), changes of events are not followed; tasks always are.
    void DisableObserveDomainObject() { ++FDisableObserveDomainObjectCount; }
    void EnableObserveDomainObject() { --FDisableObserveDomainObjectCount; }

    void ReloadEvent(const TReloadEventParas& AParas);
    // When a selected entry's record was deleted by another user (or moved to
    // the recycle bin): tells the user, removes every entry of those records
    // and ends the current command with EAbort.
    void CheckIfRecordsDeletedByOtherUser();

    // ---- IDomainObserver
    void DomainInserted(TDomainObject* AObject) override;
    void DomainUpdated(TDomainObject* AObject) override;
    void DomainDeleted(TDomainObject* AObject) override;

    // The queries the adapter ran since the program started (events and tasks
    // of a window count one each).
    static int QueryCount();

private:
    struct TPlaceSwitches {
        bool SkipLoadedMonths = false;
        bool ReuseEntries = false;
        // The days of the window being queried: an entry reaching out of it
        // may have been placed by an earlier load and is looked up first.
        TDateTime WindowStart = 1e9;
        TDateTime WindowEnd = -1e9;
        bool ReachesOut(TDateTime AStart, TDateTime AFinish) const;
    };

    // What the entries of one event share, read from the record once.
    struct TEventShape {
        bool Repeating = false;
        bool HasSpecialItems = false;
        double DurationDays = 0;
        // an annual birthday or anniversary: the caption counts the years
        bool CountsYears = false;
        TSchedulerEntry Entry;
        // While a load stages entries: the staged copy of Entry that the
        // event's plain occurrences share, -1 before the first.
        int32_t StagedShape = -1;
    };
    class TStagedEntries;

    static QString MonthKey(int AYear, int AMonth);
    void MarkMonthsLoaded(int AFromYear, int AFromMonth, int AToYear, int AToMonth);
    void LoadMonths(int AFromYear, int AFromMonth, int AToYear, int AToMonth);
    void PlaceEvent(TEvent& AEvent, TDateTime AFrom, TDateTime ATo, const TPlaceSwitches& ASwitches);
    TEventShape ShapeOf(TEvent& AEvent) const;
    void PlaceEventEntry(TEvent& AEvent, TEventShape& AShape, TDateTime AScheduledTime,
                         const TPlaceSwitches& ASwitches);
    void PlaceEventInLoadedRanges(TEvent& AEvent, const TPlaceSwitches& ASwitches);
    void PlaceTask(TTask& ATask, const TPlaceSwitches& ASwitches);
    bool TaskInLoadedRanges(const TTask& ATask) const;
    bool TasksIncluded() const;
    bool HideCompletedTasks() const;
    void DeleteEntriesOf(int32_t ARecordID, TSchedulerEntryKind AKind);
    void FillResources();
    bool AcceptEntry(const TSchedulerEntry& AEntry) const;
    int32_t ResourceOf(int32_t AModifier, bool AApplies) const;
    void RegisterNotifications(bool ARegister);

    TSelectedEntriesFunc FSelectedEntries;
    std::unique_ptr<TEventTaskLabelColorProvider> FEventLabelColorProvider;
    std::unique_ptr<TEventTaskLabelColorProvider> FTaskLabelColorProvider;
    int32_t FSupportMinYear = SupportMinYear;
    int32_t FSupportMaxYear = SupportMaxYear;
    QString FYearMonthStrFormat;
    std::unique_ptr<TStringList> FLoadedMonths;
    // The same months as year * 12 + month - 1, for the test of every placed entry.
    QSet<int> FLoadedMonthNumbers;
    TSchedulerStorage FcxSchedulerStorage;
    int32_t FDisableObserveDomainObjectCount = 0;
    bool FInUpdatingSchedulerEvents = false;
    std::vector<TSchedulerEntryKey> FUpdatedSchedulerEvents;
    // While a load places events: where their new entries gather.
    TStagedEntries* FStagedEntries = nullptr;
};

// The storage follows no change of events for a scope:
// DisableObserveDomainObject when made, EnableObserveDomainObject when the
// scope is left (ScopeGuards.h).
class TObserveDomainObjectOff
    : public TScopedPair<TXoCxSchedulerStorage, &TXoCxSchedulerStorage::DisableObserveDomainObject,
                         &TXoCxSchedulerStorage::EnableObserveDomainObject> {
public:
    explicit TObserveDomainObjectOff(TXoCxSchedulerStorage& AStorage)
        : TScopedPair(AStorage, "following the changes of events again")
    {
    }
};
