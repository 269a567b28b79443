#pragma once

// The mapper of tasks. Completing the occurrence of a repeating task writes
// two rows: the series row, moved on to its next occurrence, and the
// completed copy of the occurrence. Both are written in one transaction, so
// that a copy that cannot be stored takes the move of the series row back
// with it; observers hear of both once that transaction commits.

#include "EventTaskMapperBase.h"

class TTaskMapper : public TEventTaskMapperBase {
    QV_DATA_MAPPER_CLASS(TTaskMapper)
public:
    using TInherited = TEventTaskMapperBase;

    // A new repeating task that is already completed is first stored as the
    // not started series row and then completed, which stores one completed
    // copy and moves the series row to its second occurrence. When any step
    // fails, nothing is stored and the task is left as the user had it.
    void Save(TDomainObject* AObject) override;

protected:
    // And, for a failed save: the task's whole row and what it keeps beside it
    // (TTask::CaptureSaveState), given back last.
    void CaptureSaveState(TDomainObject* AObject, TSaveState& AState) override;
};
