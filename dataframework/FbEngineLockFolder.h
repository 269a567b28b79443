#pragma once

// The folder where the embedded database engine keeps its lock files: its
// lock table and the shared memory of its trace configuration and its
// monitoring, each guarded by a mutex that every program using the folder
// shares. The engine's mutexes do not survive their holder: a program killed
// while it holds one (the out-of-memory killer, a session ended by force)
// leaves it locked, and every program that uses the same folder while any of
// them still runs waits for it for ever at its next open or close of a data
// file. So each program gives its engine a folder of its own, below
// "corvellan-firebird-lock" in the user's runtime folder, held (a locked file
// in it) while the program runs: a program killed at that moment stops only
// itself. The folders of programs that ended go when the next program
// prepares its engine. A data file is still opened by one program at a time:
// the engine holds the file itself locked, whatever its lock folder.
//
// FIREBIRD_LOCK, when set by whoever started the program (tests, a private
// server), names the folder instead; a folder that a program of ours named
// there for itself is not taken over by the programs it starts.

#include <QString>

class TFbEngineLockFolder {
public:
    // Gives the engine of this process its lock folder (FIREBIRD_LOCK) before
    // the engine starts: the one set by whoever started the program, else a
    // folder of its own below the user's runtime folder (after the folders of
    // programs that ended were removed there). Answers the folder; empty when
    // none could be made (the engine's default then).
    static QString Prepare();
    // A new folder of this process below ABase (made with its parents when
    // missing), held while the process runs; empty when it cannot be made.
    static QString MakeOwn(const QString& ABase);
    // Removes the folders below ABase whose program ended (nobody holds their
    // lock file), and those without a lock file that are an hour old. Other
    // folders and files are never touched.
    static void SweepEnded(const QString& ABase);
    // The locked file that shows a folder's program runs.
    static const char* LockFileName();
};
