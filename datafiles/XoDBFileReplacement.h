#pragma once

// How a data file is replaced by a whole copy, and what the next open of the
// file does with what work cut short (a crash, a kill, a power cut) left
// beside it. A restore replaces the file by the steps below
// (TXoDBFileReplacement), which keep the file that was at the name until the
// copy has opened. Compaction, encryption, decryption, a new file and the
// upgrade's new file use only the work folder (TXoDBFileWorkFolder): each
// writes its whole copy there and renames it over the file in one step, so
// the name holds the old file or the whole new one and nothing is set aside. The file manager's
// backups, the local server's backup lock and the copies of the file leave
// their marks in the same work folders.
//
// The names, beside a data file "<name>.<ext>":
//   "<name>.<ext>[N].fbktmp"  a work folder (TXoDBFileWorkFolder): only its
//                             owner may enter it; its "work.lock" is locked
//                             while its work lives, so a folder whose lock
//                             nobody holds is dead. It holds the whole copies
//                             the work writes and these marks:
//     "previous.<ext>"        the file that was at the name, under its second
//                             name until the replacement has opened;
//     "keep-previous"         the file under its second name is kept, never
//                             removed with the folder (the replaced file of a
//                             restore onto another file, a put-back refused);
//     "backup-lock"           its program holds the engine's backup lock of
//                             the file (a backup of a file on the local server);
//     "copies"                copies of the file are being made: their targets,
//                             a line each (a backup, a save-as).
//   "<name>[N].<ext>tmp"      a temporary file of a copy (or of a creation
//                             by an earlier version), which takes its name
//                             once whole, or a repair's working copy.
//
// The steps of a replacement (TXoDBFileReplacement), in order:
//   1. the work folder beside the target (the constructor);
//   2. the whole copy is written in it, at CopyName;
//   3. SetAside: the file at the name gets its second name "previous.<ext>":
//      a hard link, or a rename where the file system has no hard links (FAT,
//      exFAT, many network shares): the name is then empty until step 4;
//   4. Replace: the copy takes the name, in one rename;
//   5. the caller opens the replacement;
//   6. Finish: the file set aside goes with the work folder, or, kept, takes
//      a name of its own beside the target ("<name>[N].<ext>"), never that of
//      a file that appeared there after the name was chosen.
//   A failure at 3 to 5 calls PutBack: the file set aside takes its name
//   again (over the copy). Where that is refused (a busy name on a network
//   share) it is kept where the user can find it: beside the target as
//   "<name>[N].<ext>", or, when every move of it is refused, in the work
//   folder, which then stays (marked "keep-previous"); KeptAt says where.
//
// The states a file can be left in, and what the next open of the file by
// its name does (PutBackSetAsideFile, then SweepLeftovers):
//   - the file at its name, no work folder: nothing.
//   - the file at its name, a dead work folder without a file set aside (cut
//     short before step 3, or work that replaces nothing): the folder goes.
//     So does one whose work made a new file or decrypted the file (a copy
//     of the file's name in it), whether a file is at the name or not.
//   - no file at the name, a work folder holding "previous.<ext>" (cut short
//     between the rename of step 3 and step 4): the file set aside takes its
//     name again. Only an open by the name does this: a new file, a copy or
//     an upgrade at that name is refused while the file waits
//     (SetAsideFileWaiting), and the sweeps leave the folder.
//   - the replacement at the name, a dead work folder holding
//     "previous.<ext>" (cut short between steps 4 and 6): the file set aside
//     goes with the folder, unless marked "keep-previous": then it takes a
//     name of its own beside the file ("<name>[N].<ext>"). A second name of
//     the file at the name (a hard link) is the same file: it just goes.
//   - a dead work folder marked "backup-lock": the next connection through the
//     local server that may end the engine's backup lock (the server's
//     administrator's) ends it (WorkDiedBeside), then the folder goes; it is
//     the lock's only mark, and stays until the lock is ended.
//   - a dead work folder marked "copies": the temporary copies it names go
//     from beside their targets, then the folder.
//   - "<name>[N].<ext>tmp" beside the file: it goes once it is an hour old and
//     nobody holds it open.
// Nothing is renamed over a file that another process holds open (IsHeldOpen).

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

// A private work folder beside a data file ("<name>.<ext>[N].fbktmp") for work
// that writes whole copies of the file: only its owner may enter it, its lock
// file is held while the work lives, and it goes with everything in it when
// the object goes, unless kept.
class TXoDBFileWorkFolder {
public:
    // Raises EInOutError when the folder cannot be made.
    explicit TXoDBFileWorkFolder(const QString& AFilePathName);
    ~TXoDBFileWorkFolder();
    TXoDBFileWorkFolder(const TXoDBFileWorkFolder&) = delete;
    TXoDBFileWorkFolder& operator=(const TXoDBFileWorkFolder&) = delete;

    const QString& Path() const { return FPath; }
    QString FilePath(const QString& AName) const;
    // The name in the folder of the data file set aside ("previous.<ext>").
    QString SetAsideName() const;
    // Writes the mark AName (with AContent) into the folder; False when it cannot.
    bool Mark(const QString& AName, const QByteArray& AContent = QByteArray());
    // The folder stays when the object goes (it holds what the user is told
    // of) and is swept by its age: its lock file goes.
    void Keep() { FKeep = true; }
    // The folder stays when the object goes, dead, as a folder whose program
    // was killed: the next open and connection act on its marks.
    void LeaveDead() { FLeaveDead = true; }

    // The name of the locked file that shows the work is alive.
    static const char* LockFileName();

private:
    QString FPath;
    QString FSuffix;
    int FLockFd = -1;
    bool FKeep = false;
    bool FLeaveDead = false;
};

// The replacement of the file at ATarget (a data file's name, which may hold
// no file) by a whole copy, step by step (see above).
class TXoDBFileReplacement {
public:
    // Step 1. AKeepOld: the file at the name is kept beside it once the
    // replacement opened, else it goes. Raises EInOutError when the work
    // folder cannot be made.
    TXoDBFileReplacement(const QString& ATarget, bool AKeepOld);
    // The work folder goes, unless it holds the file set aside (KeptAt).
    ~TXoDBFileReplacement();
    TXoDBFileReplacement(const TXoDBFileReplacement&) = delete;
    TXoDBFileReplacement& operator=(const TXoDBFileReplacement&) = delete;

    const QString& Target() const { return FTarget; }
    // Step 2: where the whole copy is written.
    QString CopyName() const;
    // Step 3: the file at the name (if any) gets its second name. False, with
    // the system's message in AError, when it cannot: nothing changed then.
    bool SetAside(QString& AError);
    // Whether a file was at the name when it was set aside.
    bool HadFile() const { return FHadFile; }
    // Step 4: the copy takes the name. False, with the system's message in
    // AError, when it cannot: the name is as step 3 left it.
    bool Replace(QString& AError);
    // Step 6, once the replacement opened: the file set aside goes, or takes
    // its own name beside the target. False when a kept file could not take
    // that name: it stays in the work folder (KeptAt).
    bool Finish();
    // After a failure at steps 3 to 5: the file set aside takes its name
    // again (over the copy); a copy at a name that held no file goes. False
    // when the name is refused: the file is kept beside the target or in the
    // work folder (KeptAt).
    bool PutBack();
    // Where the file that was at the name is kept when PutBack or Finish could
    // not give it the name it was meant to have; empty otherwise.
    const QString& KeptAt() const { return FKeptAt; }
    // Where Finish kept the file that was at the name beside the target; empty
    // when it was not kept or is kept in the work folder.
    const QString& KeptBeside() const { return FKeptBeside; }

    // ---- What the next open does (the states above)
    // Temporary files older than this that interrupted work left beside a
    // file are removed by the next sweep of the file.
    static constexpr int64_t KCreationLeftoverAgeSecs = 60 * 60;
    // The file set aside in a work folder beside AFilePathName that waits to
    // take the name again (no file has the name); empty when none.
    static QString SetAsideFileWaiting(const QString& AFilePathName);
    // Raises EInOutError naming the file set aside and how to get it back
    // when one waits for the name: asked before anything is written there.
    static void RefuseWhileSetAsideFileWaits(const QString& AFilePathName);
    // Puts back a file set aside in a work folder beside AFilePathName while
    // no file has the name and nobody works in that folder, never over a
    // file another program makes at the name meanwhile: the file set aside is
    // then marked to be kept beside it (the sweep gives it a name of its
    // own). Called only when a file is opened by its name. True when a file
    // was put back.
    static bool PutBackSetAsideFile(const QString& AFilePathName);
    // Removes what interrupted work on AFilePathName left beside it, as listed
    // above; never a file set aside that waits for its name or is kept. Dead
    // work folders that hold the mark ALeaveMarked stay (a connection leaves
    // those of the backup lock until it has ended the lock).
    static void SweepLeftovers(const QString& AFilePathName, const QString& ALeaveMarked = QString());
    // Whether work on AFilePathName died leaving a work folder beside it that
    // holds the mark AMarkName, while no other work folder beside it may still
    // be alive (its lock held, one being made, or one this user cannot look
    // into); AOwnFolder, when given, is not counted as another.
    static bool WorkDiedBeside(const QString& AFilePathName, const QString& AMarkName,
                               const QString& AOwnFolder = QString());
    // Whether a work folder beside AFilePathName other than AOwnFolder is alive
    // (its lock held) and holds the mark AMarkName.
    static bool WorkAliveBeside(const QString& AFilePathName, const QString& AMarkName, const QString& AOwnFolder);
    // Whether a process (a database engine or server) holds the file open
    // with a lock: such a file is never replaced or renamed.
    static bool IsHeldOpen(const QString& AFilePathName);

    // The marks (see above).
    static QString KeepPreviousMark() { return QStringLiteral("keep-previous"); }
    static QString BackupLockMark() { return QStringLiteral("backup-lock"); }
    static QString CopiesMark() { return QStringLiteral("copies"); }

private:
    QString FTarget;
    bool FKeepOld;
    std::unique_ptr<TXoDBFileWorkFolder> FWork;
    bool FHadFile = false;
    bool FLinked = false;
    bool FReplaced = false;
    // The file set aside while it is in the work folder, and whether it may go
    // with the folder.
    QString FSetAside;
    bool FSetAsideMayGo = false;
    QString FKeptAt;
    QString FKeptBeside;
};

// Copies of a data file being made (a backup, a save-as): a work folder beside
// the file marked "copies" with their targets while it lives, so that the
// temporary copies of a program killed on the way go when the file is next
// opened. Raises nothing: a folder that cannot be made only loses that.
class TXoDBFileCopies {
public:
    TXoDBFileCopies(const QString& AFilePathName, const QStringList& ATargets);
    ~TXoDBFileCopies();
    TXoDBFileCopies(const TXoDBFileCopies&) = delete;
    TXoDBFileCopies& operator=(const TXoDBFileCopies&) = delete;
    // The work folder (nullptr when it could not be made).
    TXoDBFileWorkFolder* Work() const { return FWork.get(); }

private:
    std::unique_ptr<TXoDBFileWorkFolder> FWork;
};
