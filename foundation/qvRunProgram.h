#pragma once

// Running other programs. A program is never run through a shell: it is named
// by its path (or found in PATH) and gets its arguments as a list, so no text
// from outside can change what runs.

#include <QByteArray>
#include <QString>
#include <QStringList>

struct TProgramResult {
    bool Started = false;  // the program was found and started
    bool Finished = false; // it ended within the time allowed
    int ExitCode = -1;
    QByteArray Output; // what it wrote to standard output
};

// Runs a program, waits at most ATimeoutMs for it and stops it when it takes
// longer. The program runs with the C locale so its output can be read.
TProgramResult RunProgramAndWait(const QString& AProgram, const QStringList& AArguments, int ATimeoutMs);

// Starts a program on its own; with AWaitMs above 0 waits at most that long
// for it to end (it is not stopped when the wait ends). False when it could
// not be started.
bool StartProgramDetached(const QString& AProgram, const QStringList& AArguments, const QString& AWorkingDirectory,
                          int AWaitMs);
