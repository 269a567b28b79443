#pragma once

// The quick filter of the task list: this week's or this month's tasks, those
// overdue or not, those of high priority, each optionally without completed
// tasks. The condition is made only from the kind's own texts and the
// connection's literals of dates and integers.

#include "DateTimeCore.h"
#include "InfoViewFilter.h"

class TqvConnectionBase;

class TTaskViewFilter : public TInfoViewFilter {
    Q_OBJECT
public:
    // Stored as ordinals. "Not completed" and "Completed" come only from
    // views stored by older versions; the frame folds them into "All".
    enum class TTaskFilterKind {
        tfkAll,
        tfkCurrentWeek,
        tfkCurrentMonth,
        tfkNotOverdue,
        tfkOverdue,
        tfkNotCompleted,
        tfkCompleted,
        tfkHighPriority
    };
    Q_ENUM(TTaskFilterKind)

private:
    Q_PROPERTY(TTaskFilterKind FilterKind READ FilterKind WRITE SetFilterKind)
    Q_PROPERTY(bool HideCompletedTasks READ HideCompletedTasks WRITE SetHideCompletedTasks)

public:
    explicit TTaskViewFilter(QObject* AParent = nullptr) : TInfoViewFilter(AParent) {}

    TTaskFilterKind FilterKind() const { return FFilterKind; }
    void SetFilterKind(TTaskFilterKind AValue) { FFilterKind = AValue; }
    bool HideCompletedTasks() const { return FHideCompletedTasks; }
    void SetHideCompletedTasks(bool AValue) { FHideCompletedTasks = AValue; }

    // The condition with today from the program clock (Date()), the first day
    // of the week of the calendar options and the literals of the open data
    // file's connection.
    void GetAsSQL(QString& ASQL) const override;
    using TInfoViewFilter::GetAsSQL;

    // The condition of a kind for a day (its time of day is dropped), a first
    // day of the week (ISO, 1 Monday ... 7 Sunday), with the literals of the
    // given connection. A value outside the kinds gives none (or only the
    // completed tasks hidden).
    static QString GetFilterSQL(TTaskFilterKind AKind, bool AHideCompletedTasks, TDateTime AToday,
                                int AFirstDayOfWeek, TqvConnectionBase& AConnection);

    // The lowest priority the "High Priority" kind lists.
    static constexpr int HighPriority = 3;

private:
    TTaskFilterKind FFilterKind = TTaskFilterKind::tfkAll;
    bool FHideCompletedTasks = false;
};

using TTaskFilterKind = TTaskViewFilter::TTaskFilterKind;
