/*
 * Loads a task by its id, checks its state and the user's rights, then saves the new completed
 * flag.
 */
#include "TaskCompletion.h"

#include "Task.h"
#include "UserRights.h"
#include "XoDataGateway.h"

bool TTaskCompletion::CanChangeCompletion(TTask& ATask, bool AShowMessage)
{
    return TUserRights::CanEditInfoObject(&ATask, AShowMessage);
}

bool TTaskCompletion::SetCompleted(int32_t ATaskID, bool ACompleted)
{
    if (!TXoDataGateway::ContainsDomainObject(TTask::ClassType(), ATaskID))
        return false;
    TDomainObjectPtr<TTask> task = TTask::Create(ATaskID, false);
    // Tested before the rights, so a task that already has the flag brings no refusal message.
    if (!task || task->CompletedFlag() == ACompleted)
        return false;
    if (!CanChangeCompletion(*task, true))
        return false;
    task->EnsureEditMode();
    task->SetCompletedFlag(ACompleted);
    task->Save();
    return true;
}
