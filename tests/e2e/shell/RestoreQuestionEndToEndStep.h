#pragma once

// The end-to-end run's look at the question a restore over the open file asks
// first ("RestoreQuestion"), answered No.
void RegisterRestoreQuestionEndToEndStep();
