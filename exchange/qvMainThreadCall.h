#pragma once

// How the online services' worker threads run a step on the main thread (the
// options, the windows): the step is queued to the application's event loop
// and the worker waits for it, but gives it up as soon as ATerminated answers
// true (the main thread may itself be waiting for the worker at shut-down);
// a step given up never runs. Exceptions of the step are swallowed.

#include <functional>

// True when AProc ran; false when it was given up or there is no application.
bool RunInMainThreadUnless(const std::function<bool()>& ATerminated, const std::function<void()>& AProc);
