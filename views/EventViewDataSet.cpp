/*
 * Makes each row of a repeating event display one occurrence while the stored series stays intact.
 * ShowOccurrence backs up a row's field values by event key, then writes the occurrence's times or
 * a changed occurrence's values over them; a recalculation puts the backup in first and chooses
 * again. Saving takes two steps: SaveCurrentRow copies the edited row into a freshly read event
 * and checks it, and DoAfterPost saves that event once the row is posted.
 */
#include "EventViewDataSet.h"

#include "Event.h"
#include "EventItem.h"
#include "EventTaskUtils.h"
#include "qvDataChecker.h"
#include "qvDataMapperBase.h"
#include "qvErrorReport.h"
#include "qvTypes.h"

#include <cmath>

namespace {

bool IsValidTime(TDateTime AValue)
{
    // Both bounds are exclusive; NaN and infinities fail as well as the null date-time.
    return AValue != NullDateTime && std::isfinite(AValue) && AValue > -657435.0 && AValue < 2958466.0;
}

bool IsRepeating(const TEvent& AEvent)
{
    return AEvent.RecurrencePattern() != TRecurrencePattern::rpOnce;
}

// Posts the row being edited without the post hooks and the controls.
class TQuietRowEdit {
public:
    TQuietRowEdit(TDataSet* ADataSet, TDomainObject* AObject) : FDataSet(ADataSet), FObject(AObject)
    {
        FObject->DisableFieldOnChange();
        if (FDataSet->State() != TDataSetState::dsEdit)
            FDataSet->Edit();
    }
    // A failed post is reported and not rethrown, since an exception leaving a destructor would
    // end the program.
    ~TQuietRowEdit()
    {
        FObject->EnableFieldOnChange();
        try {
            if (FDataSet->State() == TDataSetState::dsEdit)
                FDataSet->Post();
        } catch (const std::exception&) {
            ReportHandledErrorFromRowEdit();
        }
    }
    TQuietRowEdit(const TQuietRowEdit&) = delete;
    TQuietRowEdit& operator=(const TQuietRowEdit&) = delete;

private:
    static void ReportHandledErrorFromRowEdit();
    TDataSet* FDataSet;
    TDomainObject* FObject;
};

} // namespace

void TQuietRowEdit::ReportHandledErrorFromRowEdit()
{
    ReportHandledError(QStringLiteral("TEventViewDataSet: posting a shown occurrence"));
}

TInfoViewDataSetClass TEventViewDataSet::ClassType()
{
    static const TInfoViewDataSetClassOf<TEventViewDataSet> info(QStringLiteral("TEventViewDataSet"));
    return &info;
}

TEventViewDataSet::~TEventViewDataSet() = default;

TEvent* TEventViewDataSet::CurrEvent() const
{
    return dynamic_cast<TEvent*>(DomainObject());
}

TDateTime TEventViewDataSet::ShownOccurrenceTime(const TEvent& AEvent, TDateTime AFromTime)
{
    TDateTime scheduled = AEvent.GetThisOrNextDueDateTime(AFromTime);
    if (!IsValidTime(scheduled))
        scheduled = AEvent.GetLastDueDateTime();
    return IsValidTime(scheduled) ? scheduled : NullDateTime;
}

TEventItem* TEventViewDataSet::CurrEventItem() const
{
    TEvent* event = CurrEvent();
    if (!event || event->IsNew() || !event->HasSpecialItem())
        return nullptr;
    const auto it = FShownTimes.constFind(event->Key());
    return it != FShownTimes.constEnd() ? event->GetSpecialItem(*it) : nullptr;
}

TDateTime TEventViewDataSet::GetCurrentTime()
{
    return Date();
}

void TEventViewDataSet::AfterSyncRecord()
{
    TInfoViewDataSet::AfterSyncRecord();
    ShowOccurrence(false);
}

void TEventViewDataSet::ShowOccurrence(bool ARestore)
{
    TEvent* event = CurrEvent();
    if (!event || event->IsNew())
        return;
    const int32_t key = event->Key();
    TDataSet* dataSet = DataSet();
    const auto stored = FStoredValues.constFind(key);
    const bool restore = ARestore && stored != FStoredValues.constEnd();
    // The event is tested as the row holds it now. One that no longer repeats loses its backup and
    // shown time, so no outdated values are restored later.
    if (!restore && !IsRepeating(*event)) {
        FStoredValues.remove(key);
        FShownTimes.remove(key);
        return;
    }
    // Declared before the edit so that it is destroyed after it: the row is posted while the
    // events are still off.
    const TDataSetEventsOff events(this);
    TQuietRowEdit edit(dataSet, event);
    if (restore) {
        const QVariantList values = *stored;
        for (int i = 0; i < dataSet->FieldCount() && i < values.size(); ++i) {
            TField* field = dataSet->Fields()[i];
            if (!field->ReadOnly() && field->Value() != values[i])
                field->SetValue(values[i]);
        }
    } else {
        // Without a restore the row's present values count as the stored ones, so they are backed
        // up before the occurrence overwrites them.
        QVariantList values;
        values.reserve(dataSet->FieldCount());
        for (int i = 0; i < dataSet->FieldCount(); ++i)
            values.append(dataSet->Fields()[i]->Value());
        FStoredValues.insert(key, values);
    }
    FShownTimes.remove(key);
    const TDateTime scheduled = IsRepeating(*event) ? ShownOccurrenceTime(*event, FCurrentTime) : NullDateTime;
    if (IsValidTime(scheduled))
        FShownTimes.insert(key, scheduled);
    TEventItem* item = IsValidTime(scheduled) && event->HasSpecialItem() ? event->GetSpecialItem(scheduled) : nullptr;
    if (!IsValidTime(scheduled)) {
        // shown as stored
    } else if (item) {
        TEventTaskUtils::CopyEvent(*item, *event);
    } else {
        // Keeps the event's length: 90 minutes scheduled at 45000.375 (09:00) end at 45000.375 +
        // 90/1440 = 45000.4375 (10:30).
        const int64_t duration = TEventTaskUtils::GetDurationMinutes(event->StartTime(), event->EndTime());
        event->SetStartTime(scheduled);
        event->SetEndTime(scheduled + static_cast<double>(duration) / MinsPerDay);
    }
}

void TEventViewDataSet::RecalcTimeDependentValues()
{
    TInfoViewDataSet::RecalcTimeDependentValues();
    FCurrentTime = GetCurrentTime();
    TDataSet* dataSet = DataSet();
    TDataSetControlsGuard quiet(dataSet);
    EnableDataSetEvents(false);
    BackupState();
    const QList<TSortField> sort = dataSet->SortFields();
    auto restore = [&] {
        if (!sort.isEmpty())
            dataSet->Sort(sort);
        RestoreState();
        EnableDataSetEvents(true);
    };
    const TClosingCall restored(restore, "putting back the rows of the event list");
    // Filters and sorting are off during the walk: a new start time could otherwise move a row or
    // drop it from view, and the loop would skip or repeat rows.
    SetBaseFilter(QString());
    SetFilter(QString());
    SetFiltered(false);
    if (!sort.isEmpty())
        dataSet->Sort({});
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next())
        ShowOccurrence(true);
}

void TEventViewDataSet::SaveCurrentRow()
{
    if (ReadOnly())
        return;
    TEvent* row = CurrEvent();
    if (!row || DataSet()->State() != TDataSetState::dsEdit) {
        TInfoViewDataSet::SaveCurrentRow();
        return;
    }
    CheckIfRecordDeletedByOtherUser(row->Key(), true);
    TDomainObjectPtr<> fresh = TEvent::ClassType()->Create(row->Key(), true);
    auto* event = static_cast<TEvent*>(fresh.get());
    event->EnsureEditMode();
    TDomainObject* toCheck = event;
    TEventItem* item = CurrEventItem();
    // When the row shows a changed occurrence, only that occurrence of the fresh event takes the
    // values, and the check runs on it instead of the event.
    if (item) {
        TEventItem* freshItem = event->EditSpecialItem(item->ScheduledTime());
        TEventTaskUtils::CopyEvent(*row, *freshItem);
        toCheck = freshItem;
    } else {
        // Read before the copy overwrites them: the row carries the shown occurrence's times, but
        // the series must keep its own. A weekly event stored with day 45000 and showing day 45014
        // is saved with 45000 again.
        const TDateTime start = event->StartTime();
        const int64_t duration = event->GetDurationMinutes();
        TDataMapper::CopyDataHolder(row->DataHolder(), event->DataHolder(), true);
        if (IsRepeating(*event)) {
            event->SetStartTime(start);
            event->SetEndTime(start + static_cast<double>(duration) / MinsPerDay);
        }
    }
    // Abort leaves the method here, so an event that fails the check is never handed to
    // DoAfterPost.
    if (!TqvDataChecker::Check([toCheck] { toCheck->CheckForSave(); }, FEditor))
        Abort();
    FToBeSavedEvent = std::move(fresh);
}

void TEventViewDataSet::DoAfterPost()
{
    if (FToBeSavedEvent) {
        // Moved out before saving, so a post nested in Save finds no event to save a second time.
        TDomainObjectPtr<> event = std::move(FToBeSavedEvent);
        const TDataSetEventsOff events(this);
        event->Save();
    }
    TInfoViewDataSet::DoAfterPost();
}
