#pragma once

// Marking a task complete (or not complete) from a page: the task must still
// exist and the user must have the right to edit it; a refusal is told to the
// user. The calendar page's Mark Complete uses it.

#include <cstdint>

class TTask;

class TTaskCompletion {
public:
    TTaskCompletion() = delete;

    // Whether the user may change the task's completion; with AShowMessage a
    // refusal is told.
    static bool CanChangeCompletion(TTask& ATask, bool AShowMessage);
    // Sets the completed flag of the stored task and saves it. Answers false,
    // and saves nothing, when the task is gone, may not be edited (told to the
    // user) or already has the flag.
    static bool SetCompleted(int32_t ATaskID, bool ACompleted);
};
