#include "TaskMapper.h"

#include "Task.h"
#include "qvConnection.h"
#include "qvErrorReport.h"

void TTaskMapper::Save(TDomainObject* AObject)
{
    auto* task = dynamic_cast<TTask*>(AObject);
    if (!task) {
        TInherited::Save(AObject);
        return;
    }
    const std::unique_ptr<TTaskSaveState> before = task->CaptureSaveState();
    try {
        TqvConnectionBase* conn = GetConn();
        if (!conn)
            throw EInvalidOperation(QStringLiteral("The task mapper has no connection"));
        TqvTransactionScope trans(*conn);
        if (task->IsNewRegularTask() && task->IsNew() && task->State() == TTaskState::tsCompleted) {
            // The completion time the task was given stays its own.
            const TDateTime completionTime = task->CompletionTime();
            task->EnsureEditMode();
            task->SetState(TTaskState::tsNotStarted);
            TInherited::Save(task);
            task->EnsureEditMode();
            task->SetState(TTaskState::tsCompleted);
            if (completionTime != NullDateTime)
                task->SetCompletionTime(completionTime);
        }
        TInherited::Save(task);
        if (TTask* copy = task->InsertedCompletedTask())
            Save(copy);
        trans.Commit();
    } catch (...) {
        try {
            task->RestoreSaveState(*before);
        } catch (...) {
            // The save's own error is the one that reaches the caller.
            ReportHandledError(QStringLiteral("restoring a task after a failed save"));
        }
        throw;
    }
}
