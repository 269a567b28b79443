#pragma once

// The record lists of a span of days that the Today page shows.
//
// TDateRangeEventViewDataSet lists every occurrence of every event in the
// days AFromDate to AToDate, one row per occurrence: a repeating event's own
// row shows its first occurrence in the span, each further one is a row of
// its own (a changed occurrence with its own values). The span's end is
// exclusive at the day after AToDate. Every row carries the scheduled time of
// the occurrence it shows in the hidden column "C_ScheduledTime" (the row's
// start for a one-time event), which opening "this occurrence" needs when a
// changed occurrence was moved.
//
// TDateRangeTaskViewDataSet lists the tasks due, completed, running or
// overdue in the span, optionally with the tasks without due date, without
// completed tasks, or top-level tasks only.
//
// Both follow inserts, updates and deletes of their kind and keep a base
// filter, so rows that no longer belong disappear.

#include "DateTimeCore.h"
#include "EventViewDataSet.h"
#include "TaskViewDataSet.h"

#include <QHash>
#include <QList>
#include <QVariantList>

class TEvent;

class TDateRangeEventViewDataSet : public TEventViewDataSet {
public:
    // The name of the hidden column of the scheduled time.
    static QString ScheduledTimeFieldName() { return QStringLiteral("C_ScheduledTime"); }

    static TInfoViewDataSetPtr Create(TDateTime AFromDate, TDateTime AToDate, const QString& AWhereClause = QString(),
                                      const QString& AColumns = QStringLiteral("*"),
                                      const QString& AOrderByColumns = QString(), bool AReadOnly = false);

    TDateTime FromDate() const { return FFromDate; }
    TDateTime ToDate() const { return FToDate; }
    // The scheduled time of the current row's occurrence.
    TDateTime CurrScheduledTime() const;

    TDateTime GetCurrentTime() override { return FFromDate; }
    // Rebuilds the occurrence rows of every event in the span.
    void RecalcTimeDependentValues() override;

protected:
    TDateRangeEventViewDataSet(const IDataSetSourcePtr& ADSSource, TDateTime AFromDate, TDateTime AToDate,
                               bool AReadOnly);

    bool AcceptObject(TDomainObject* AObject) override;
    void AfterSyncRecord() override;
    void DomainObjectInserted(TDomainObject* AObject) override;
    void DomainObjectUpdated(TDomainObject* AObject) override;
    void DomainObjectDeleted(TDomainObject* AObject) override;

private:
    // The day after the span's last day.
    TDateTime EndBound() const { return FToDate + 1; }
    bool InSpan(TDateTime AValue) const;
    // Moves the current row to its event's first occurrence in the span and,
    // while occurrences are collected, collects the further ones. Answers
    // false when the event has no occurrence from the span's start on.
    bool ProcessCurrentRow();
    // The current row's values with the occurrence's fields set.
    QVariantList CurrentRowValues() const;
    void SetCurrentRow(const QVariantList& AValues);
    // Appends the collected rows; the position, hooks and controls come back.
    void AppendCollectedRows();
    // Removes every row of the event (the filter off meanwhile).
    void RemoveEventRows(int32_t AEventID);
    // Inserts the event's rows anew.
    void InsertEvent(TDomainObject* AObject);

    TDateTime FFromDate = 0;
    TDateTime FToDate = 0;
    bool FRequireProcessOccurrences = false;
    // The rows were built with the set: the first recalculation has nothing to do.
    bool FRowsBuilt = false;
    // The further occurrence rows collected while rows are built (the
    // scratch rows), appended once the walk is done.
    QList<QVariantList> FToBeAddedOccurrences;
    // Each event's own values of the fields its occurrence rows change, by
    // key: the rows are built anew from them.
    QHash<int32_t, QVariantList> FStoredRows;
};

class TDateRangeTaskViewDataSet : public TTaskViewDataSet {
public:
    static TInfoViewDataSetPtr Create(TDateTime AFromDate, TDateTime AToDate, bool AIncludeNoEndTimeTask,
                                      bool AHideCompletedTask, bool AHideSubtask);

    // The filter text (data-set filter language) of the tasks of the span.
    static QString GetFilterOfEndTimeOrCompletionTimeInRange(TDateTime AFromDate, TDateTime AToDate,
                                                             bool AIncludeNoEndTimeTask, bool AHideCompletedTask);

    bool HideSubtask() const { return FHideSubtask; }

protected:
    TDateRangeTaskViewDataSet(const IDataSetSourcePtr& ADSSource, bool AHideSubtask);
    // Not in the recycle bin and, when subtasks are hidden, without parent.
    bool AcceptObject(TDomainObject* AObject) override;

private:
    bool FHideSubtask = false;
};
