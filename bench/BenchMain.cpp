/*
 * Wraps the benchmark library's start and end around one run, inside the life of the Qt
 * application object, if one is asked for.
 */
#include "BenchMain.h"

#include "qvSole.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QThreadPool>

#include <cstdio>
#include <exception>
#include <memory>

void RunBenchmarks()
{
    benchmark::RunSpecifiedBenchmarks();
}

void EndBenchSingletons()
{
    // Runs pending deleteLater calls directly, since no event loop need be running here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QThreadPool::globalInstance()->waitForDone();
    TSoleRegistry::FreeAll();
}

int RunBenchProgram(int& AArgc, char** AArgv, TBenchApplication AApplication, const std::function<void()>& ARun)
{
    std::unique_ptr<QCoreApplication> application;
    if (AApplication == TBenchApplication::Widgets) {
        // Set before the QApplication is made, because its constructor loads the platform plugin.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        application = std::make_unique<QApplication>(AArgc, AArgv);
    } else if (AApplication == TBenchApplication::Core) {
        application = std::make_unique<QCoreApplication>(AArgc, AArgv);
    }
    benchmark::Initialize(&AArgc, AArgv);
    // Qt and Initialize have each taken their own options out by now, so an argument still left is
    // unknown and ends the program before ARun.
    if (benchmark::ReportUnrecognizedArguments(AArgc, AArgv))
        return 1;
    int result = 0;
    try {
        if (ARun)
            ARun();
        else
            RunBenchmarks();
    } catch (const std::exception& AError) {
        std::fprintf(stderr, "%s\n", AError.what());
        result = 1;
    }
    benchmark::Shutdown();
    EndBenchSingletons();
    return result;
}
