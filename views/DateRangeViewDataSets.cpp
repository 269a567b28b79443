#include "DateRangeViewDataSets.h"

#include "Event.h"
#include "Exception.h"
#include "EventGateway.h"
#include "EventItem.h"
#include "EventTaskUtils.h"
#include "Format.h"
#include "MemDataSet.h"
#include "Task.h"
#include "TaskGateway.h"
#include "XoDataGateway.h"
#include "XoUtils.h"
#include "qvConnection.h"
#include "qvDomainDataSet.h"
#include "qvErrorReport.h"
#include "qvTypes.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace {

bool IsValidTime(TDateTime AValue)
{
    return AValue != NullDateTime && std::isfinite(AValue) && AValue > -657435.0 && AValue < 2958466.0;
}

bool IsRepeating(const TEvent& AEvent)
{
    return AEvent.RecurrencePattern() != TRecurrencePattern::rpOnce;
}

constexpr int32_t CompletedState = static_cast<int32_t>(TTaskState::tsCompleted);

// Where the values of an occurrence go in a row.
struct TOccurrenceFields {
    int Start = -1, End = -1, Scheduled = -1, Subject = -1, Location = -1, AllDay = -1, Label = -1, Priority = -1;
    std::array<int, 8> Indexes() const { return {Start, End, Scheduled, Subject, Location, AllDay, Label, Priority}; }
};

// The fields' places; AIndexOf answers a name's place, -1 for none.
template <class TIndexOf> TOccurrenceFields FieldIndexes(TIndexOf AIndexOf)
{
    TOccurrenceFields result;
    result.Start = AIndexOf(QStringLiteral("C_StartTime"));
    result.End = AIndexOf(QStringLiteral("C_EndTime"));
    result.Scheduled = AIndexOf(TDateRangeEventViewDataSet::ScheduledTimeFieldName());
    result.Subject = AIndexOf(QStringLiteral("C_Subject"));
    result.Location = AIndexOf(QStringLiteral("C_Location"));
    result.AllDay = AIndexOf(QStringLiteral("C_AllDayFlag"));
    result.Label = AIndexOf(QStringLiteral("C_LabelID"));
    result.Priority = AIndexOf(QStringLiteral("C_Priority"));
    return result;
}

TOccurrenceFields FieldIndexes(const TDataSet& ADataSet)
{
    return FieldIndexes([&](const QString& AName) {
        const TField* field = ADataSet.FindField(AName);
        return field ? field->Index() : -1;
    });
}

void Put(QVariantList& AValues, int AIndex, const QVariant& AValue)
{
    if (AIndex >= 0 && AIndex < AValues.size())
        AValues[AIndex] = AValue;
}

// One occurrence of an event in a span: its scheduled time, start and
// finish, and the changed occurrence that stands in for it (owned by the
// event). The event's own row of a one-time event keeps its times.
struct TOccurrence {
    TDateTime Scheduled = NullDateTime;
    TDateTime Start = NullDateTime;
    TDateTime End = NullDateTime;
    const TEventItem* Item = nullptr;
    bool OwnTimes = false;
};

// Hands APut (field index, value) the values by which the occurrence's row
// differs from its event's row.
template <class TPut> void PutOccurrence(const TOccurrenceFields& AFields, const TOccurrence& AOccurrence, TPut APut)
{
    if (const TEventItem* item = AOccurrence.Item) {
        APut(AFields.Start, item->StartTime());
        APut(AFields.End, item->EndTime());
        APut(AFields.Scheduled, item->ScheduledTime());
        APut(AFields.Subject, item->GetContent());
        APut(AFields.Location, item->GetPlace());
        APut(AFields.AllDay, item->GetWholeDayFlag());
        APut(AFields.Label, item->GetLabelID());
        APut(AFields.Priority, static_cast<int32_t>(item->GetPriority()));
        return;
    }
    APut(AFields.Scheduled, AOccurrence.Scheduled);
    if (!AOccurrence.OwnTimes) {
        APut(AFields.Start, AOccurrence.Start);
        APut(AFields.End, AOccurrence.End);
    }
}

QVariantList RowValues(const QVariantList& ABase, const TOccurrenceFields& AFields, const TOccurrence& AOccurrence)
{
    QVariantList values = ABase;
    PutOccurrence(AFields, AOccurrence, [&values](int AIndex, const QVariant& AValue) { Put(values, AIndex, AValue); });
    return values;
}

// The occurrences of an event in the span [AFrom, AEndBound): AOwn, the one
// the event's own row becomes (its first occurrence in the span, else its
// last one, with a changed occurrence's values), and with ACollect the
// further occurrences in the span: ordinary ones by their scheduled times,
// changed ones by their own times. False when the event has no occurrence
// to show.
bool ExpandEvent(const TEvent& AEvent, TDateTime AFrom, TDateTime AEndBound, bool ACollect, TOccurrence& AOwn,
                 std::vector<TOccurrence>& AFurther)
{
    if (!IsRepeating(AEvent)) {
        AOwn = TOccurrence{AEvent.StartTime(), NullDateTime, NullDateTime, nullptr, true};
        return true;
    }
    const int64_t minutes =
        std::max<int64_t>(0, TEventTaskUtils::GetDurationMinutes(AEvent.StartTime(), AEvent.EndTime()));
    const double duration = static_cast<double>(minutes) / MinsPerDay;
    const bool hasItems = AEvent.HasSpecialItem();
    // An occurrence that starts before the span and runs into it belongs to
    // the span, as a one-time event that does.
    const auto runsInto = [&](TDateTime ADue) { return ADue + duration > AFrom + 0.5 / SecsPerDay; };
    TDateTime first = AEvent.GetThisOrNextDueDateTime(AFrom - duration);
    while (IsValidTime(first) && first < AFrom && !runsInto(first))
        first = AEvent.GetNextDueDateTime(first);
    if (IsValidTime(first) && first < AEndBound && ACollect) {
        for (TDateTime due = AEvent.GetNextDueDateTime(first); IsValidTime(due) && due < AEndBound;
             due = AEvent.GetNextDueDateTime(due)) {
            if (hasItems && AEvent.GetSpecialItem(due))
                continue;
            AFurther.push_back(TOccurrence{due, due, due + duration});
        }
    }
    if (!IsValidTime(first))
        first = AEvent.GetLastDueDateTime();
    if (hasItems && ACollect) {
        // A changed occurrence shows where its own times lie, wherever it
        // was scheduled (the one the event's own row becomes aside).
        TSpecialEventItems* items = AEvent.SpecialItems();
        for (int i = 0; items && i < items->Count(); ++i) {
            TEventItem* item = items->GetItem(i);
            const TDateTime scheduled = item->ScheduledTime();
            if (AEvent.GetSpecialItem(scheduled) != item ||
                (IsValidTime(first) && std::fabs(scheduled - first) < 1.0 / SecsPerDay))
                continue;
            const TDateTime start = item->StartTime();
            const bool inSpan = start < AFrom ? item->EndTime() > AFrom : start < AEndBound;
            if (inSpan)
                AFurther.push_back(TOccurrence{scheduled, NullDateTime, NullDateTime, item});
        }
    }
    if (!IsValidTime(first))
        return false;
    TEventItem* item = hasItems ? AEvent.GetSpecialItem(first) : nullptr;
    AOwn = item ? TOccurrence{first, NullDateTime, NullDateTime, item} : TOccurrence{first, first, first + duration};
    return true;
}

// The values of an event's row that its occurrence rows change, in the
// order of TOccurrenceFields::Indexes: what an occurrence row needs to become
// the event's row again. Fields the set lacks give Null.
QVariantList StoredOccurrenceValues(const TDataSet& ADataSet, const TOccurrenceFields& AFields)
{
    QVariantList values;
    values.reserve(static_cast<qsizetype>(AFields.Indexes().size()));
    for (int index : AFields.Indexes())
        values.append(index >= 0 && index < ADataSet.FieldCount() ? ADataSet.Fields()[index]->Value() : QVariant());
    return values;
}

// A row's values with the event's own values of the occurrence fields put back.
QVariantList WithStoredValues(QVariantList ARow, const TOccurrenceFields& AFields, const QVariantList& AStored)
{
    const auto indexes = AFields.Indexes();
    for (size_t i = 0; i < indexes.size() && i < static_cast<size_t>(AStored.size()); ++i)
        Put(ARow, indexes[i], AStored[static_cast<qsizetype>(i)]);
    return ARow;
}

// The rows of the list, made when the set opens by a walk over the events of
// the span: an event's first row copies the event's row of the query, its
// further occurrences copy that row inside the store and change its times,
// and a changed occurrence's row copies the event's row and takes the
// changed occurrence's values.
class TOccurrenceRows : public TMemDataSet {
public:
    void SetEvents(IDataSetSourcePtr AQuery, TDateTime AFrom, TDateTime AEndBound, const TOccurrenceFields& AFields)
    {
        FQuery = std::move(AQuery);
        FFrom = AFrom;
        FEndBound = AEndBound;
        FFields = AFields;
    }
    // Each walked event's stored occurrence values, by key.
    QHash<int32_t, QVariantList> TakeStored() { return std::exchange(FStored, {}); }

protected:
    bool FetchRow() override
    {
        if (!FQuery)
            return TMemDataSet::FetchRow();
        const IDataSetSourcePtr query = std::exchange(FQuery, {});
        TDataSet* source = query->DataSet();
        TDomainDataSet events(query, TEvent::ClassType(), true);
        TField* key = source->FindField(QStringLiteral("C_ID"));
        TOccurrence own;
        std::vector<TOccurrence> further;
        for (events.First(); !events.Eof(); events.Next()) {
            FStored.insert(key ? key->AsInteger() : NullID, StoredOccurrenceValues(*source, FFields));
            further.clear();
            if (!ExpandEvent(*static_cast<TEvent*>(events.DomainObject()), FFrom, FEndBound, true, own, further))
                continue;
            int32_t timesSource = -1; // the event's first row that differs from it in its times only
            const auto add = [&](const TOccurrence& AOccurrence) {
                const bool timesOnly = !AOccurrence.Item && !AOccurrence.OwnTimes;
                const int32_t slot =
                    timesOnly && timesSource >= 0 ? AddFetchedCopy(timesSource) : AddFetchedCopyOf(*source);
                PutOccurrenceInto(slot, AOccurrence);
                if (timesOnly && timesSource < 0)
                    timesSource = slot;
            };
            for (const TOccurrence& occurrence : further)
                add(occurrence);
            add(own);
        }
        return false;
    }

private:
    void PutOccurrenceInto(int32_t ASlot, const TOccurrence& AOccurrence)
    {
        PutOccurrence(FFields, AOccurrence, [this, ASlot](int AIndex, const QVariant& AValue) {
            if (AIndex < 0 || AIndex >= FieldCount())
                return;
            try {
                SetFetchedCell(ASlot, AIndex, AValue);
            } catch (const EConvertError&) {
                // a value the column cannot take: the cell shows the event's own value instead
            }
        });
    }

    IDataSetSourcePtr FQuery;
    TDateTime FFrom = 0;
    TDateTime FEndBound = 0;
    TOccurrenceFields FFields;
    QHash<int32_t, QVariantList> FStored;
};

// Runs the data set's hooks quiet and the bound controls still for the
// guard's lifetime.
class TQuietRows {
public:
    explicit TQuietRows(TDomainDataSet* ADataSet) : FStill(ADataSet->DataSet()), FQuiet(ADataSet) {}

private:
    TDataSetControlsGuard FStill;
    TDataSetEventsOff FQuiet;
};

} // namespace

// ---- TDateRangeEventViewDataSet ---------------------------------------------------------------

TDateRangeEventViewDataSet::TDateRangeEventViewDataSet(const IDataSetSourcePtr& ADSSource, TDateTime AFromDate,
                                                       TDateTime AToDate, bool AReadOnly)
    : TEventViewDataSet(TEventViewDataSet::ClassType(), ADSSource, TEvent::InfoClass(), QStringLiteral("C_StartTime"),
                        TAcceptObj(), AReadOnly),
      FFromDate(std::floor(AFromDate)), FToDate(std::floor(AToDate))
{
    TqvConnectionBase* conn = TXoDataGateway::GetConn();
    const QString filter =
        Format(QStringLiteral("(C_StartTime >= %0:s AND C_StartTime < %1:s) OR (C_StartTime < %0:s AND C_EndTime > %0:s)"),
               conn->DateTimeToFilterSQL(FFromDate), conn->DateTimeToFilterSQL(EndBound()));
    SetBaseFilter(TXoUtils::ApplyHideOtherUsersPrivateDataFilter(filter));
}

TInfoViewDataSetPtr TDateRangeEventViewDataSet::Create(TDateTime AFromDate, TDateTime AToDate,
                                                       const QString& AWhereClause, const QString& AColumns,
                                                       const QString& AOrderByColumns, bool AReadOnly)
{
    const TDateTime from = std::floor(AFromDate);
    const TDateTime to = std::floor(AToDate);
    IDataSetSourcePtr query = TEventGateway::FindOccursInRange(from, to, TqvDataSetType::dstReader, AWhereClause,
                                                               AColumns, AOrderByColumns);
    // The rows live in memory with one more column: the scheduled time of
    // the occurrence a row shows. They are built at once as the set opens,
    // each event's occurrences walked once.
    TDataSet* source = query->DataSet();
    auto rows = std::make_unique<TOccurrenceRows>();
    rows->CopyStructure(*source);
    rows->FieldDefs().Add(ScheduledTimeFieldName(), TFieldType::ftDateTime);
    const TFieldDefs& defs = rows->FieldDefs();
    const TOccurrenceFields fields = FieldIndexes([&defs](const QString& AName) { return defs.IndexOf(AName); });
    rows->SetEvents(std::move(query), from, to + 1, fields);
    rows->CreateDataSet();
    QHash<int32_t, QVariantList> stored = rows->TakeStored();
    auto* dataSet = new TDateRangeEventViewDataSet(TDataSetSource::Create(std::move(rows)), from, to, AReadOnly);
    TInfoViewDataSetPtr result(dataSet);
    dataSet->FStoredRows = std::move(stored);
    dataSet->FRowsBuilt = true;
    dataSet->AfterConstruction();
    return result;
}

bool TDateRangeEventViewDataSet::InSpan(TDateTime AValue) const
{
    return IsValidTime(AValue) && AValue >= FFromDate && AValue < EndBound();
}

TDateTime TDateRangeEventViewDataSet::CurrScheduledTime() const
{
    TField* field = DataSet()->FindField(ScheduledTimeFieldName());
    if (field && !field->IsNull())
        return field->AsFloat();
    TEvent* event = CurrEvent();
    return event ? event->StartTime() : NullDateTime;
}

bool TDateRangeEventViewDataSet::AcceptObject(TDomainObject* AObject)
{
    auto* event = dynamic_cast<TEvent*>(AObject);
    return event && !event->DeletedFlag();
}

void TDateRangeEventViewDataSet::AfterSyncRecord()
{
    // The event list's own occurrence is not shown here: the rows are the
    // span's occurrences.
    TInfoViewDataSet::AfterSyncRecord();
}

QVariantList TDateRangeEventViewDataSet::CurrentRowValues() const
{
    TDataSet* dataSet = DataSet();
    QVariantList values;
    values.reserve(dataSet->FieldCount());
    for (int i = 0; i < dataSet->FieldCount(); ++i)
        values.append(dataSet->Fields()[i]->Value());
    return values;
}

void TDateRangeEventViewDataSet::SetCurrentRow(const QVariantList& AValues)
{
    TDataSet* dataSet = DataSet();
    // The record's own rules (a new series start moves the start) stay out:
    // the values are the occurrence's already.
    const TFieldOnChangeGuard quiet(DomainObject());
    for (int i = 0; i < dataSet->FieldCount() && i < AValues.size(); ++i) {
        TField* field = dataSet->Fields()[i];
        if (field->Value() != AValues[i])
            field->SetValue(AValues[i]);
    }
}

bool TDateRangeEventViewDataSet::ProcessCurrentRow()
{
    TEvent* event = CurrEvent();
    if (!event)
        return false;
    // The row's object follows the cursor with the hooks quiet: its lists of
    // deleted and changed occurrences are read again for this row.
    ResetOtherInfoOf(event);
    TOccurrence own;
    std::vector<TOccurrence> further;
    if (!ExpandEvent(*event, FFromDate, EndBound(), FRequireProcessOccurrences, own, further))
        return false;
    const QVariantList base = CurrentRowValues();
    const TOccurrenceFields fields = FieldIndexes(*DataSet());
    for (const TOccurrence& occurrence : further)
        FToBeAddedOccurrences.append(RowValues(base, fields, occurrence));
    TDataSet* dataSet = DataSet();
    dataSet->Edit();
    SetCurrentRow(RowValues(base, fields, own));
    dataSet->Post();
    return true;
}

void TDateRangeEventViewDataSet::AppendCollectedRows()
{
    const QList<QVariantList> rows = std::exchange(FToBeAddedOccurrences, {});
    TDataSet* dataSet = DataSet();
    for (const QVariantList& values : rows) {
        dataSet->Append();
        SetCurrentRow(values);
        dataSet->Post();
    }
}

void TDateRangeEventViewDataSet::RecalcTimeDependentValues()
{
    TInfoViewDataSet::RecalcTimeDependentValues();
    TDataSet* dataSet = DataSet();
    if (std::exchange(FRowsBuilt, false) || !dataSet->Active())
        return; // built with the set

    TQuietRows quiet(this);
    BackupState();
    const QList<TSortField> sort = dataSet->SortFields();
    FRequireProcessOccurrences = true;
    FToBeAddedOccurrences.clear();
    auto restore = [&] {
        FRequireProcessOccurrences = false;
        FToBeAddedOccurrences.clear();
        if (!sort.isEmpty())
            dataSet->Sort(sort);
        RestoreState();
    };
    const TClosingCall restored(restore, "putting back the rows of the date range");
    SetBaseFilter(QString());
    SetFiltered(false);
    if (!sort.isEmpty())
        dataSet->Sort({});
    // The stored events once each: the occurrence rows of an earlier
    // walk go and are made again.
    QSet<int32_t> seen;
    const TOccurrenceFields fields = FieldIndexes(*dataSet);
    TField* keyField = dataSet->FindField(QStringLiteral("C_ID"));
    for (dataSet->First(); !dataSet->Eof();) {
        const int32_t key = keyField ? keyField->AsInteger() : NullID;
        if (seen.contains(key)) {
            dataSet->Delete();
            continue;
        }
        seen.insert(key);
        const auto stored = FStoredRows.constFind(key);
        if (stored == FStoredRows.constEnd()) {
            FStoredRows.insert(key, StoredOccurrenceValues(*dataSet, fields));
        } else {
            dataSet->Edit();
            SetCurrentRow(WithStoredValues(CurrentRowValues(), fields, *stored));
            dataSet->Post();
        }
        dataSet->Next();
    }
    for (dataSet->First(); !dataSet->Eof();) {
        if (ProcessCurrentRow())
            dataSet->Next();
        else
            dataSet->Delete();
    }
    AppendCollectedRows();
}

void TDateRangeEventViewDataSet::RemoveEventRows(int32_t AEventID)
{
    TDataSet* dataSet = DataSet();
    if (dataSet->State() == TDataSetState::dsEdit || dataSet->State() == TDataSetState::dsInsert)
        dataSet->Cancel();
    const bool filtered = dataSet->Filtered();
    dataSet->SetFiltered(false);
    const TClosingCall refilter([dataSet, filtered] { dataSet->SetFiltered(filtered); }, "filtering the rows again");
    while (dataSet->Locate(QStringLiteral("C_ID"), AEventID))
        dataSet->Delete();
}

void TDateRangeEventViewDataSet::InsertEvent(TDomainObject* AObject)
{
    TDataSet* dataSet = DataSet();
    TDataSet* source = RowOf(AObject);
    if (!source)
        return;
    dataSet->Append();
    TDataSetUtils::CopyDataSetValues(*source, *dataSet);
    if (TField* field = dataSet->FindField(ScheduledTimeFieldName()))
        field->Clear();
    dataSet->Post();
    FStoredRows.insert(AObject->Key(), StoredOccurrenceValues(*dataSet, FieldIndexes(*dataSet)));
    FRequireProcessOccurrences = true;
    FToBeAddedOccurrences.clear();
    const TUndoOnError dropped([this] { FToBeAddedOccurrences.clear(); },
                               "dropping the occurrences of a failed insert");
    const TClosingCall processed([this] { FRequireProcessOccurrences = false; }, "ending the occurrences of an insert");
    if (!ProcessCurrentRow())
        dataSet->Delete();
    AppendCollectedRows();
}

void TDateRangeEventViewDataSet::DomainObjectInserted(TDomainObject* AObject)
{
    if (!AObject || AObject->DomainClassType() != DomainClass() || !AcceptObject(AObject))
        return;
    const bool wasReadOnly = AlwaysReadOnly();
    if (wasReadOnly)
        SetAlwaysReadOnly(false);
    {
        TQuietRows quiet(this);
        BackupBookmark();
        TDataSet* dataSet = DataSet();
        const bool filtered = dataSet->Filtered();
        {
            // A failure puts the filter, the cursor and the read-only state back.
            const TUndoOnError readOnlyAgain(
                [this, wasReadOnly] {
                    if (wasReadOnly)
                        SetAlwaysReadOnly(true);
                },
                "making a record list read-only again");
            const TUndoOnError restored([this] { RestoreBookmark(); }, "putting the cursor back after a failed insert");
            const TUndoOnError refiltered([dataSet, filtered] { dataSet->SetFiltered(filtered); },
                                          "filtering the rows again");
            RemoveEventRows(AObject->Key());
            // the new rows are worked on before the filter sees them
            dataSet->SetFiltered(false);
            InsertEvent(AObject);
            dataSet->SetFiltered(filtered);
            ReSort();
        }
        RestoreBookmark();
    }
    if (wasReadOnly)
        SetAlwaysReadOnly(true);
    DoOnChanged();
}

void TDateRangeEventViewDataSet::DomainObjectUpdated(TDomainObject* AObject)
{
    if (!AObject || AObject->DomainClassType() != DomainClass())
        return;
    if (!AcceptObject(AObject)) {
        DomainObjectDeleted(AObject);
        return;
    }
    DomainObjectInserted(AObject);
}

void TDateRangeEventViewDataSet::DomainObjectDeleted(TDomainObject* AObject)
{
    if (!AObject || AObject->DomainClassType() != DomainClass())
        return;
    {
        TQuietRows quiet(this);
        const TBookmarkKept bookmark(*this);
        FStoredRows.remove(AObject->Key());
        RemoveEventRows(AObject->Key());
    }
    DoOnChanged();
}

// ---- TDateRangeTaskViewDataSet ----------------------------------------------------------------

TDateRangeTaskViewDataSet::TDateRangeTaskViewDataSet(const IDataSetSourcePtr& ADSSource, bool AHideSubtask)
    : TTaskViewDataSet(TTaskViewDataSet::ClassType(), ADSSource, TTask::InfoClass(), QStringLiteral("C_EndTime"),
                       TAcceptObj(), false),
      FHideSubtask(AHideSubtask)
{
}

QString TDateRangeTaskViewDataSet::GetFilterOfEndTimeOrCompletionTimeInRange(TDateTime AFromDate, TDateTime AToDate,
                                                                             bool AIncludeNoEndTimeTask,
                                                                             bool AHideCompletedTask)
{
    TqvConnectionBase* conn = TXoDataGateway::GetConn();
    const QString from = conn->DateTimeToFilterSQL(std::floor(AFromDate));
    const QString end = conn->DateTimeToFilterSQL(std::floor(AToDate) + 1);
    if (AHideCompletedTask) {
        const QString condition =
            Format(QStringLiteral("C_State <> %0:d AND (C_EndTime < %2:s OR (C_EndTime >= %1:s AND C_EndTime < %2:s) "
                                  "OR (C_CompletionTime >= %1:s AND C_CompletionTime < %2:s) OR (C_StartTime < %2:s "
                                  "AND C_EndTime >= %2:s))"),
                   CompletedState, from, end);
        if (!AIncludeNoEndTimeTask)
            return condition;
        return Format(QStringLiteral("((C_State <> %d) AND (C_EndTime IS NULL)) OR (%s)"), CompletedState, condition);
    }
    const QString condition =
        Format(QStringLiteral("(C_State <> %0:d AND C_EndTime < %2:s) OR (C_EndTime >= %1:s AND C_EndTime < %2:s) OR "
                              "(C_CompletionTime >= %1:s AND C_CompletionTime < %2:s) OR (C_StartTime < %2:s AND "
                              "C_EndTime >= %2:s)"),
               CompletedState, from, end);
    if (!AIncludeNoEndTimeTask)
        return condition;
    return Format(QStringLiteral("(C_EndTime IS NULL) OR (%s)"), condition);
}

TInfoViewDataSetPtr TDateRangeTaskViewDataSet::Create(TDateTime AFromDate, TDateTime AToDate,
                                                      bool AIncludeNoEndTimeTask, bool AHideCompletedTask,
                                                      bool AHideSubtask)
{
    IDataSetSourcePtr rows = TTaskGateway::FindEndTimeOrCompletionTimeInRange(
        AFromDate, AToDate, AIncludeNoEndTimeTask, AHideCompletedTask, AHideSubtask, TqvDataSetType::dstOffline);
    auto* dataSet = new TDateRangeTaskViewDataSet(rows, AHideSubtask);
    TInfoViewDataSetPtr result(dataSet);
    dataSet->SetBaseFilter(TXoUtils::ApplyHideOtherUsersTasksFilter(
        GetFilterOfEndTimeOrCompletionTimeInRange(AFromDate, AToDate, AIncludeNoEndTimeTask, AHideCompletedTask)));
    dataSet->AfterConstruction();
    return result;
}

bool TDateRangeTaskViewDataSet::AcceptObject(TDomainObject* AObject)
{
    auto* task = dynamic_cast<TTask*>(AObject);
    if (!task || task->DeletedFlag())
        return false;
    return !FHideSubtask || task->ParentID() == NullID;
}
