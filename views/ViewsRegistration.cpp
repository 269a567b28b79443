/*
 * Ties the task and event info classes to the data set classes that list their records, and takes
 * both ties back by registering nullptr for the same classes.
 */
#include "ViewsRegistration.h"

#include "Event.h"
#include "EventViewDataSet.h"
#include "InfoViewDataSet.h"
#include "Task.h"
#include "TaskViewDataSet.h"

void RegisterViewUnits()
{
    TInfoViewDataSet::RegisterInfoViewDataSetClass(TTask::InfoClass(), TTaskViewDataSet::ClassType());
    TInfoViewDataSet::RegisterInfoViewDataSetClass(TEvent::InfoClass(), TEventViewDataSet::ClassType());
}

void UnregisterViewUnits()
{
    TInfoViewDataSet::RegisterInfoViewDataSetClass(TTask::InfoClass(), nullptr);
    TInfoViewDataSet::RegisterInfoViewDataSetClass(TEvent::InfoClass(), nullptr);
}
