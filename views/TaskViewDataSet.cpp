/*
 * Holds two changes of a task list back until the data set is ready. An object inserted while a
 * task is in edit or insert state is kept if its key is that of the task's own completed copy; the
 * first of three hooks to run, after a post, after a safe save or on a filter change, then passes
 * it to the base handler. A deletion has its neighbouring row chosen before the row goes and
 * located afterwards.
 */
#include "TaskViewDataSet.h"

#include "Task.h"
#include "qvDBUtils.h"

TInfoViewDataSetClass TTaskViewDataSet::ClassType()
{
    static const TInfoViewDataSetClassOf<TTaskViewDataSet> info(QStringLiteral("TTaskViewDataSet"));
    return &info;
}

void TTaskViewDataSet::DomainObjectInserted(TDomainObject* AObject)
{
    const TDataSetState state = DataSet()->State();
    if (AObject && AObject->DomainClassType() == DomainClass() &&
        (state == TDataSetState::dsEdit || state == TDataSetState::dsInsert)) {
        auto* task = dynamic_cast<TTask*>(DomainObject());
        if (task && task->InsertedCompletedTask() && task->InsertedCompletedTask()->Key() == AObject->Key()) {
            // Appending now would post the row whose post is running.
            FInsertedCompletedTask = TDomainNotificationMgr::CreateStandaloneCopy(AObject);
            return;
        }
    }
    TInfoViewDataSet::DomainObjectInserted(AObject);
}

void TTaskViewDataSet::InsertKeptCompletedTask()
{
    if (!FInsertedCompletedTask)
        return;
    // The copy leaves the member before the handler runs, so a nested call of this method does not
    // insert it twice.
    TDomainObjectPtr<> task = std::move(FInsertedCompletedTask);
    TInfoViewDataSet::DomainObjectInserted(task.get());
}

void TTaskViewDataSet::DoAfterPost()
{
    InsertKeptCompletedTask();
    TInfoViewDataSet::DoAfterPost();
}

void TTaskViewDataSet::AfterSafeSave()
{
    TInfoViewDataSet::AfterSafeSave();
    InsertKeptCompletedTask();
}

void TTaskViewDataSet::BeforeFilterChange()
{
    TInfoViewDataSet::BeforeFilterChange();
    InsertKeptCompletedTask();
}

void TTaskViewDataSet::DeleteCurrentRow()
{
    TDataSetControlsGuard quiet(DataSet());
    TInfoViewDataSet::DeleteCurrentRow();
}

void TTaskViewDataSet::BeforeDeleteRow()
{
    TInfoViewDataSet::BeforeDeleteRow();
    // Cleared before the early return, so AfterDeleteRow cannot use the target of an earlier
    // deletion.
    FSelectedRecordIDAfterDelete = NullID;
    if (!FTreeList)
        return;
    const TIntegerDynArray selected = FTreeList->SelectedRecordIDs();
    // The first selected node counts, not the current row. With siblings 5, 6 and 7, deleting 6
    // leads to 7, and deleting 7 back to 6.
    const int32_t node = selected.isEmpty() ? CurrentKey() : selected.first();
    int32_t next = FTreeList->NextSiblingRecordID(node);
    if (TDBUtils::IsNullID(next))
        next = FTreeList->PrevSiblingRecordID(node);
    FSelectedRecordIDAfterDelete = next;
}

void TTaskViewDataSet::AfterDeleteRow()
{
    const int32_t target = FSelectedRecordIDAfterDelete;
    FSelectedRecordIDAfterDelete = NullID;
    if (FTreeList && !TDBUtils::IsNullID(target))
        DataSet()->Locate(InfoClass()->GetKeyFieldName(), target);
    TInfoViewDataSet::AfterDeleteRow();
}

TInfoViewDataSetClass TNotSubtaskViewDataSet::ClassType()
{
    static const TInfoViewDataSetClassOf<TNotSubtaskViewDataSet> info(QStringLiteral("TNotSubtaskViewDataSet"));
    return &info;
}

bool TNotSubtaskViewDataSet::AcceptObject(TDomainObject* AObject)
{
    auto* info = dynamic_cast<TInfoObject*>(AObject);
    return info && TTaskViewDataSet::AcceptObject(AObject) && TDBUtils::IsNullID(info->ParentID());
}
