#include "ViewsRegistration.h"

#include "InfoViewDataSet.h"
#include "Task.h"
#include "TaskViewDataSet.h"

void RegisterViewUnits()
{
    TInfoViewDataSet::RegisterInfoViewDataSetClass(TTask::InfoClass(), TTaskViewDataSet::ClassType());
}

void UnregisterViewUnits()
{
    TInfoViewDataSet::RegisterInfoViewDataSetClass(TTask::InfoClass(), nullptr);
}
