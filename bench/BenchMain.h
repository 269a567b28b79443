#pragma once

// The main of every benchmark program. RunBenchProgram makes the application
// (a widget application on the offscreen platform unless QT_QPA_PLATFORM names
// another, a core application, or none), reads the benchmark options, calls
// ARun, which sets up what the benchmarks work on and calls RunBenchmarks()
// inside that set-up's scope (RunBenchmarks alone when ARun is empty), and then
// ends as the program ends: deferred deletions run, work handed to other
// threads ends and the singletons go, the last made first, while the
// application still exists. An error that leaves ARun is printed and the
// program answers 1.

#include <functional>

enum class TBenchApplication { None, Core, Widgets };

// Runs the benchmarks that the command line names.
void RunBenchmarks();

// What a benchmark's private set-up does as it goes, before its folders are
// removed: deferred deletions, other threads' work and the singletons end
// there (the options, say, are saved into that set-up's folders).
void EndBenchSingletons();

int RunBenchProgram(int& AArgc, char** AArgv, TBenchApplication AApplication, const std::function<void()>& ARun = {});
