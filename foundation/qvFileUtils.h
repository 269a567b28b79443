#pragma once

// Files and folders: user folders, text files with and without byte-order
// marks, attributes, drives, unique and dated file names, safe copies and
// file streams that wait for a busy file.
//
// Paths use "/" and folders answered "with a trailing delimiter" end in "/".
// "Opened exclusively" means here: the file is a regular file that can be
// opened in the asked mode and no other open file holds a lock on it (flock or
// POSIX record lock). Programs that keep a file to themselves, the database
// engine among them, lock it; Linux has no sharing modes beyond that.

#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

// How CreateFileStream opens a file. A stream that writes holds an exclusive
// lock on the file while it is open; a reading stream holds a shared one.
enum class TFileStreamMode {
    fmCreate,       // created, or emptied when it exists; read and write
    fmOpenRead,     // an existing file, read only
    fmOpenWrite,    // an existing file, write only
    fmOpenReadWrite // an existing file, read and write
};

class TFileUtils {
public:
    // The file name without folder and extension.
    static QString ExtractFileNameOnly(const QString& AFileName);

    // The system's temporary folder, with a trailing delimiter.
    static QString GetTempPath();
    // A new empty file in the temporary folder whose name begins with "QVT";
    // its full name. Raises EInOutError when no file can be made.
    static QString GetTempFileName();
    // The user's folder of that kind, created when missing; empty text when the
    // system has none or it cannot be created.
    static QString GetSpecialFolderPath(QStandardPaths::StandardLocation AFolder);
    static QString GetMyDocumentsPath();
    // The per-user data folder (XDG_DATA_HOME, normally ~/.local/share).
    static QString GetApplicationDataPath();
    // The folder of installed add-on programs ("/opt").
    static QString GetProgramFilesPath();
    // The application-data folder followed by "Corvellan Software/" (created with
    // its parents); the program's own folder when there is no application-data
    // folder. Always ends in a delimiter.
    static QString GetCorvellanSoftwareDataPath();
    static QString GetCorvellanSoftwareOptionsFile();
    // There is no Windows folder here: the system's root "/" stands for it, and
    // the folder of system programs "/usr/bin/" for the system folder.
    static QString GetWindowsPath();
    static QString GetSystemPath();

    // Full names of the files (not folders, hidden ones included) in the folder
    // that match the mask ("*" and "?", letter case ignored; "*.*" matches every
    // name), without descending into subfolders, sorted by name.
    static QStringList FindFiles(const QString& AFolder, const QString& AMask);

    // While the file cannot be read, asks the user to close the other program
    // (Retry/Cancel); True as soon as it can be read, False on Cancel.
    static bool WaitForReadFile(const QString& AFileName);
    // The question WaitForReadFile asks: answers True for Retry. The user
    // interface installs a message box; without one the answer is Cancel.
    using TRetryPrompt = std::function<bool(const QString& AMessage)>;
    static void SetRetryPrompt(TRetryPrompt APrompt);
    static const TRetryPrompt& GetRetryPrompt();

    // True when the file can be opened exclusively for reading, or for reading
    // and writing. A missing file answers False and is not created.
    static bool CanReadFile(const QString& AFileName);
    static bool CanWriteFile(const QString& AFileName);

    // A file is read-only when its owner has no write permission. Setting the
    // flag removes every write permission, clearing it gives the owner write
    // permission back; False when the permissions cannot be changed.
    static bool SetFileReadOnly(const QString& AFileName, bool AReadOnly);
    // Hidden files are those whose names begin with a dot; the attribute cannot
    // be set without renaming the file, so this answers False and changes nothing.
    static bool SetFileHidden(const QString& AFileName, bool AHidden);
    // False for a missing file.
    static bool IsReadOnlyFile(const QString& AFileName);
    static bool IsHiddenFile(const QString& AFileName);

    // The size in bytes; -1 when the file cannot be opened exclusively for
    // reading or its size cannot be read.
    static int64_t GetFileSize(const QString& AFileName);
    // The absolute, cleaned path of the name (symbolic links are not resolved).
    static QString GetFullPathFileName(const QString& AFileName);
    // True for a relative path (one that does not begin with "/").
    static bool IsRelativePathFileName(const QString& AFileName);

    // True when the file exists and begins with EF BB BF.
    static bool IsUTF8File(const QString& AFileName);
    // True when the file exists and begins with FF FE or FE FF.
    static bool IsUnicodeFile(const QString& AFileName);
    // The text after the UTF-8 mark, trailing characters of code 0 removed;
    // empty text for a file without the mark or a missing file.
    static QString ReadUTF8File(const QString& AFileName);
    // The text after a UTF-16 mark (either byte order), trailing characters of
    // code 0 removed; empty text otherwise.
    static QString ReadUnicodeFile(const QString& AFileName);
    // The file read as lines (a byte-order mark decides; without one the bytes
    // are UTF-8 when they are valid UTF-8, else the legacy code page), every
    // line ended by CR LF. Raises EFOpenError when the file cannot be read.
    static QString ReadAnsiFile(const QString& AFileName);
    // ReadUnicodeFile, ReadUTF8File or ReadAnsiFile by the file's mark.
    static QString ReadTextFile(const QString& AFileName);
    // Write the text as lines, every line (the last too) ended by CR LF: in the
    // legacy code page without a mark; as UTF-16 LE with FF FE; as UTF-8 with
    // EF BB BF. The file is replaced whole or not at all; raises EFCreateError.
    static void WriteTextFile(const QString& AFileName, const QString& AText);
    static void WriteUnicodeFile(const QString& AFileName, const QString& AText);
    static void WriteUTF8File(const QString& AFileName, const QString& AText);

    // The mount points of the mounted file systems, each with a trailing "/".
    static QStringList GetLogicalDrives();
    // Those whose block device the kernel reports as removable.
    static QStringList GetRemovableLogicalDrives();
    // True when the file lies on a removable drive; False for empty names.
    static bool FileInRemovableDrive(const QString& AFileName);
    // True when the file lies on a network file system (NFS, SMB, SSHFS...).
    static bool FileInRemoteDrive(const QString& AFileName);

    // Copies every file of the source folder (not its subfolders) into the
    // destination folder under the same name. An existing file is replaced
    // only when AReplace is set, else the copy fails. A failure raises
    // EInOutError with the system's message; a replaced file is kept until its
    // copy is whole.
    static void CopyDirectory(const QString& ASourceDir, const QString& ADestDir, bool AReplace);

    // A name of the same folder that no file has: the name without a trailing
    // "[n]", then with "[1]", "[2]"... before the extension.
    static QString GetUniqueFileName(const QString& AFileName);
    // The same from "[1]" on, with "tmp" after the extension ("x[1].txttmp").
    static QString GetUniqueTempFileName(const QString& AFileName);
    // The name with "-" and today's date ("yymmdd") before the extension,
    // replacing a date suffix it already has.
    static QString AppendCurrentDateInfoToFileName(const QString& AFileName);
    // The same with the date and time ("yymmdd hhnnss").
    static QString AppendCurrentDateTimeInfoToFileName(const QString& AFileName);
    // The name without its date suffix; unchanged when it has none.
    static QString ExcludeDateTimeInfo(const QString& AFileName);

    // Opens a file stream. While the file is locked by another open file the
    // open is tried again after a pause (500 ms), at most 5 attempts in all;
    // then, or at once for any other failure, EFOpenError is raised.
    static std::unique_ptr<QFile> CreateFileStream(const QString& AFileName, TFileStreamMode AMode);
    // The pause between attempts of CreateFileStream (tests shorten it).
    static void SetOpenRetryDelay(int AMilliseconds);
    // Writes the stream's buffers and has the system put them on the disk;
    // raises EInOutError when that fails.
    static void FlushFileBuffers(QFile& AStream);

    // Browsing the network for a computer has no counterpart here: answers False.
    static bool SelectComputer(const QString& ACaption, QString& AComputer);

    // The file's creation time (its last change when the file system keeps no
    // creation time) in local time as a DOS date-time: date in the high word,
    // time in the low word. -1 for a missing file, a folder or a time before 1980.
    static int32_t GetFileCreationTime(const QString& AFileName);

    // Copies the source beside the destination under GetUniqueTempFileName and
    // renames the copy over the destination in one step, so the destination is
    // either the old file or the whole new one. A read-only destination is not
    // replaced. True on success; the temporary copy never stays behind.
    static bool SafeCopyFile(const QString& ASource, const QString& ADest);
    // What a copy may still need before it takes its name, given the
    // temporary copy's name; False with the reason in AError.
    using TPrepareCopyFunc = std::function<bool(const QString& ACopy, QString& AError)>;
    // The same without the read-only check, with the system's message in
    // AError on failure. The copy is made new under its temporary name,
    // readable by its owner alone, synced, given APrepare and renamed over the
    // destination; only then does it take the source's permissions (with
    // AOwnerWritable, writable for its owner whatever the source was), so a
    // copy cut short is never readable by others.
    static bool CopyThroughTempFile(const QString& ASource, const QString& ADest, QString& AError,
                                    bool AOwnerWritable = false, const TPrepareCopyFunc& APrepare = {});

    // The system's link() and rename() as the code that puts files into
    // place calls them: 0, or -1 with errno set. Tests replace them (a file
    // system without hard links refuses link() with EPERM); SetFileSystemCalls
    // answers the calls it replaced, and an empty member is the system's own.
    // RenameNoReplace is renameat2() with RENAME_NOREPLACE.
    struct TFileSystemCalls {
        std::function<int(const char* AOld, const char* ANew)> Link;
        std::function<int(const char* AOld, const char* ANew)> Rename;
        std::function<int(const char* AOld, const char* ANew)> RenameNoReplace;
    };
    static TFileSystemCalls SetFileSystemCalls(TFileSystemCalls ACalls);
    static int LinkFile(const QString& AOld, const QString& ANew);
    // Writes the folder's entries (a rename in it) to the disk; false when
    // the system refuses.
    static bool SyncFolder(const QString& AFolder);
    static int RenameFile(const QString& AOld, const QString& ANew);
    // Gives the file AOld the name ANew unless a name ANew exists, in one
    // step: 0, or -1 with errno set (EEXIST when the name is taken). Where the
    // file system cannot rename so (EINVAL: NFS), a hard link takes the name,
    // which is refused alike when it is taken, and then the old name goes;
    // where it has no hard links either (EPERM, EOPNOTSUPP or ENOSYS: FAT,
    // some network and FUSE mounts), the name is first taken by an empty file
    // made only where it is free, with no rights, and the file is renamed
    // over that one (RenameFile) while it is still that empty file: a file
    // another program makes at the name meanwhile is never replaced (its
    // maker is told the name is taken), and one that was there first gives
    // EEXIST. A failed rename gives the name back.
    static int RenameFileNoReplace(const QString& AOld, const QString& ANew);

    // True when the block device (a path such as "/dev/sdb1" or a kernel name)
    // is removable by the files below ASysRoot ("/sys"): its own "removable",
    // or its disk's for a partition.
    static bool IsRemovableBlockDevice(const QString& ADevice, const QString& ASysRoot = QStringLiteral("/sys"));
    // True for the types of network file systems.
    static bool IsRemoteFileSystemType(const QByteArray& AType);
};

// A file or folder that holds, while some work runs on it, what nobody but
// the program may see and what must not outlive the program (a data file
// decrypted while its password is asked), named here for as long as the
// object lives; the work itself removes it when it ends. When the program
// has to end from inside such work without returning through it (the display
// went away: the platform ends the process from inside the work's prompt),
// RemoveAll removes everything named first. Any thread.
class TPrivateWorkPath {
public:
    explicit TPrivateWorkPath(const QString& APath);
    ~TPrivateWorkPath();
    TPrivateWorkPath(const TPrivateWorkPath&) = delete;
    TPrivateWorkPath& operator=(const TPrivateWorkPath&) = delete;

    // Removes every path named (a folder with everything in it); answers how many.
    static int RemoveAll();

private:
    QString FPath;
};
