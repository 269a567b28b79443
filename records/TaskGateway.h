#pragma once

// The task queries: the tasks of a stretch of days for the calendar views and
// the date-range task lists, the subtasks of a task, and whether one task lies
// above another in the tree of subtasks.

#include "InfoObjectGateway.h"

class TTaskGateway : public TInfoObjectGateway {
public:
    // Tasks outside the recycle bin that start or are due from AFromDate up
    // to the end of AToDate, or run across the whole range; with
    // AHideCompletedTasks none that is completed.
    static IDataSetSourcePtr FindOccursInRange(TDateTime AFromDate, TDateTime AToDate, bool AHideCompletedTasks,
                                               TqvDataSetType ADataSetType);
    // The condition of the tasks that belong to the days AFromDate to
    // AToDate: due in them, completed in them, running across their end, or
    // not completed and due before their end (overdue tasks stay visible);
    // with AIncludeNoEndTimeTask also those without a due date (unless
    // completed and AHideCompletedTask); with AHideCompletedTask no completed
    // task.
    static QString GetConditionOfEndTimeOrCompletionTimeInRange(TDateTime AFromDate, TDateTime AToDate,
                                                                bool AIncludeNoEndTimeTask, bool AHideCompletedTask);
    // The tasks of that condition outside the recycle bin; with AHideSubTask
    // only top-level tasks.
    static IDataSetSourcePtr FindEndTimeOrCompletionTimeInRange(TDateTime AFromDate, TDateTime AToDate,
                                                                bool AIncludeNoEndTimeTask, bool AHideCompletedTask,
                                                                bool AHideSubTask, TqvDataSetType ADataSetType);
    // The children of a task outside the recycle bin; AOrderBy (an ORDER BY
    // clause or empty) follows the condition.
    static IDataSetSourcePtr FindSubtasks(int32_t ATaskID, bool AHideCompletedTask, TqvDataSetType ADataSetType,
                                          const QString& AOrderBy = QString());
    // Whether AAncestorID is the parent, grandparent... of AChildID. A parent
    // met twice (a cycle of parent links in a damaged file) ends the walk with
    // false.
    static bool IsAncestorTask(int32_t AAncestorID, int32_t AChildID);
};
