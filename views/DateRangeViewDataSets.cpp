#include "DateRangeViewDataSets.h"

#include "Event.h"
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
#include "qvErrorReport.h"
#include "qvTypes.h"

#include <QSet>

#include <cmath>
#include <utility>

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

// Runs the data set's hooks quiet and the bound controls still for the
// guard's lifetime.
class TQuietRows {
public:
    explicit TQuietRows(TDomainDataSet* ADataSet) : FDataSet(ADataSet)
    {
        FDataSet->DataSet()->DisableControls();
        FDataSet->EnableDataSetEvents(false);
    }
    ~TQuietRows()
    {
        FDataSet->EnableDataSetEvents(true);
        FDataSet->DataSet()->EnableControls();
    }
    TQuietRows(const TQuietRows&) = delete;
    TQuietRows& operator=(const TQuietRows&) = delete;

private:
    TDomainDataSet* FDataSet;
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
    IDataSetSourcePtr query = TEventGateway::FindOccursInRange(from, to, TqvDataSetType::dstOffline, AWhereClause,
                                                               AColumns, AOrderByColumns);
    // The rows live in memory with one more column: the scheduled time of
    // the occurrence a row shows.
    TDataSet* source = query->DataSet();
    auto rows = std::make_unique<TMemDataSet>();
    rows->CopyStructure(*source);
    rows->FieldDefs().Add(ScheduledTimeFieldName(), TFieldType::ftDateTime);
    rows->CreateDataSet();
    for (source->First(); !source->Eof(); source->Next()) {
        rows->Append();
        TDataSetUtils::CopyDataSetValues(*source, *rows);
        rows->Post();
    }
    query.reset();
    auto* dataSet = new TDateRangeEventViewDataSet(TDataSetSource::Create(std::move(rows)), from, to, AReadOnly);
    TInfoViewDataSetPtr result(dataSet);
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

QVariantList TDateRangeEventViewDataSet::RowValuesAt(TDateTime AScheduled, TDateTime AStart, TDateTime AEnd) const
{
    TDataSet* dataSet = DataSet();
    QVariantList values = CurrentRowValues();
    auto put = [&](const QString& AName, TDateTime AValue) {
        if (TField* field = dataSet->FindField(AName))
            values[field->Index()] = AValue;
    };
    put(QStringLiteral("C_StartTime"), AStart);
    put(QStringLiteral("C_EndTime"), AEnd);
    put(ScheduledTimeFieldName(), AScheduled);
    return values;
}

void TDateRangeEventViewDataSet::SetCurrentRow(const QVariantList& AValues)
{
    TDataSet* dataSet = DataSet();
    // The record's own rules (a new series start moves the start) stay out:
    // the values are the occurrence's already.
    TDomainObject* object = DomainObject();
    if (object)
        object->DisableFieldOnChange();
    try {
        for (int i = 0; i < dataSet->FieldCount() && i < AValues.size(); ++i) {
            TField* field = dataSet->Fields()[i];
            if (field->Value() != AValues[i])
                field->SetValue(AValues[i]);
        }
    } catch (...) {
        if (object)
            object->EnableFieldOnChange();
        throw;
    }
    if (object)
        object->EnableFieldOnChange();
}

bool TDateRangeEventViewDataSet::ProcessCurrentRow()
{
    TEvent* event = CurrEvent();
    if (!event)
        return false;
    // The row's object follows the cursor with the hooks quiet: its lists of
    // deleted and changed occurrences are read again for this row.
    ResetOtherInfoOf(event);
    TDataSet* dataSet = DataSet();
    if (!IsRepeating(*event)) {
        dataSet->Edit();
        if (TField* field = dataSet->FindField(ScheduledTimeFieldName()))
            field->SetValue(event->StartTime());
        dataSet->Post();
        return true;
    }
    const int32_t key = event->Key();
    const TDateTime start = event->StartTime();
    const int64_t minutes = std::max<int64_t>(0, TEventTaskUtils::GetDurationMinutes(start, event->EndTime()));
    const double duration = static_cast<double>(minutes) / MinsPerDay;
    TDateTime first = event->GetThisOrNextDueDateTime(FFromDate);
    // The changed occurrences come from a copy of the stored event: the row's
    // object follows the cursor.
    TDomainObjectPtr<> stored;
    auto storedEvent = [&]() -> TEvent* {
        if (!stored)
            stored = TEvent::ClassType()->Create(key, false);
        return static_cast<TEvent*>(stored.get());
    };
    const bool hasItems = event->HasSpecialItem();
    auto itemValues = [&](TEventItem* AItem) {
        QVariantList values = RowValuesAt(AItem->ScheduledTime(), AItem->StartTime(), AItem->EndTime());
        auto put = [&](const QString& AName, const QVariant& AValue) {
            if (TField* field = dataSet->FindField(AName))
                values[field->Index()] = AValue;
        };
        put(QStringLiteral("C_Subject"), AItem->GetContent());
        put(QStringLiteral("C_Location"), AItem->GetPlace());
        put(QStringLiteral("C_AllDayFlag"), AItem->GetWholeDayFlag());
        put(QStringLiteral("C_LabelID"), AItem->GetLabelID());
        put(QStringLiteral("C_Priority"), static_cast<int32_t>(AItem->GetPriority()));
        return values;
    };
    if (IsValidTime(first) && first < EndBound() && FRequireProcessOccurrences) {
        for (TDateTime due = event->GetNextDueDateTime(first); IsValidTime(due) && due < EndBound();
             due = event->GetNextDueDateTime(due)) {
            if (hasItems && storedEvent()->GetSpecialItem(due))
                continue;
            FToBeAddedOccurrences.append(RowValuesAt(due, due, due + duration));
        }
        if (hasItems) {
            TSpecialEventItems* items = storedEvent()->SpecialItems();
            for (int i = 0; items && i < items->Count(); ++i) {
                TEventItem* item = items->GetItem(i);
                const TDateTime scheduled = item->ScheduledTime();
                if (storedEvent()->GetSpecialItem(scheduled) != item || std::fabs(scheduled - first) < 1.0 / SecsPerDay ||
                    !InSpan(scheduled))
                    continue;
                FToBeAddedOccurrences.append(itemValues(item));
            }
        }
    }
    if (!IsValidTime(first))
        first = event->GetLastDueDateTime();
    if (!IsValidTime(first))
        return false;
    TEventItem* item = hasItems ? storedEvent()->GetSpecialItem(first) : nullptr;
    const QVariantList values = item ? itemValues(item) : RowValuesAt(first, first, first + duration);
    dataSet->Edit();
    SetCurrentRow(values);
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
    if (!dataSet->Active())
        return;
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
    try {
        SetBaseFilter(QString());
        SetFiltered(false);
        if (!sort.isEmpty())
            dataSet->Sort({});
        // The stored events once each: the occurrence rows of an earlier
        // walk go and are made again.
        QSet<int32_t> seen;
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
                FStoredRows.insert(key, CurrentRowValues());
            } else {
                dataSet->Edit();
                SetCurrentRow(*stored);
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
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

void TDateRangeEventViewDataSet::RemoveEventRows(int32_t AEventID)
{
    TDataSet* dataSet = DataSet();
    if (dataSet->State() == TDataSetState::dsEdit || dataSet->State() == TDataSetState::dsInsert)
        dataSet->Cancel();
    const bool filtered = dataSet->Filtered();
    dataSet->SetFiltered(false);
    try {
        while (dataSet->Locate(QStringLiteral("C_ID"), AEventID))
            dataSet->Delete();
    } catch (...) {
        dataSet->SetFiltered(filtered);
        throw;
    }
    dataSet->SetFiltered(filtered);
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
    FStoredRows.insert(AObject->Key(), CurrentRowValues());
    FRequireProcessOccurrences = true;
    FToBeAddedOccurrences.clear();
    try {
        if (!ProcessCurrentRow())
            dataSet->Delete();
        AppendCollectedRows();
    } catch (...) {
        FRequireProcessOccurrences = false;
        FToBeAddedOccurrences.clear();
        throw;
    }
    FRequireProcessOccurrences = false;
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
        try {
            RemoveEventRows(AObject->Key());
            // the new rows are worked on before the filter sees them
            dataSet->SetFiltered(false);
            InsertEvent(AObject);
            dataSet->SetFiltered(filtered);
            ReSort();
        } catch (...) {
            dataSet->SetFiltered(filtered);
            RestoreBookmark();
            if (wasReadOnly)
                SetAlwaysReadOnly(true);
            throw;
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
        BackupBookmark();
        try {
            FStoredRows.remove(AObject->Key());
            RemoveEventRows(AObject->Key());
        } catch (...) {
            RestoreBookmark();
            throw;
        }
        RestoreBookmark();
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
