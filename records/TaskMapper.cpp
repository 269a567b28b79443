#include "TaskMapper.h"

#include "Task.h"
#include "qvConnection.h"

void TTaskMapper::Save(TDomainObject* AObject)
{
    auto* task = dynamic_cast<TTask*>(AObject);
    if (!task) {
        TInherited::Save(AObject);
        return;
    }
    // One state for the saves below: a failure in any of them, or in the
    // commit, gives the task back as it was before this save.
    const TSaveScope saving(*this, task);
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
}

void TTaskMapper::CaptureSaveState(TDomainObject* AObject, TSaveState& AState)
{
    TInherited::CaptureSaveState(AObject, AState);
    auto* task = dynamic_cast<TTask*>(AObject);
    if (!task)
        return;
    const std::shared_ptr<const TTaskSaveState> before = task->CaptureSaveState();
    AState.Add(QStringLiteral("restoring a task after a failed save"),
               [task, before] { task->RestoreSaveState(*before); });
}
