/*
 * Does the program's file work on a POSIX system: standard folders, text files, lock checks,
 * stamped or numbered names, copies and renames. Text is written through WriteWholeFile, and a
 * copy over an existing file goes through CopyThroughTempFile, which fills a temporary file beside
 * the target and renames it into place. Lock checks look at both flock and POSIX record locks. The
 * retry prompt, the retry delay and the replaceable file-system calls are shared by the whole
 * process, as is the table of private work paths, which a mutex guards.
 */
#include "qvFileUtils.h"

#include "StateKeepers.h"
#include "qvRSStore.h"
#include "qvStrUtils.h"

#include "AnsiCodePage.h"
#include "DateTimeCore.h"
#include "Exception.h"
#include "Format.h"
#include "FormatDateTime.h"
#include "StringList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStorageInfo>
#include <QStringDecoder>
#include <QTemporaryFile>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <map>
#include <mutex>
#include <vector>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Stays empty until SetRetryPrompt fills it, and WaitForReadFile then gives up without asking.
TFileUtils::TRetryPrompt& RetryPrompt()
{
    static TFileUtils::TRetryPrompt prompt;
    [[maybe_unused]] static const bool kept = KeepState(prompt);
    return prompt;
}

int& OpenRetryDelay()
{
    static int delay = 500;
    [[maybe_unused]] static const bool kept = KeepState(delay);
    return delay;
}

// No wait follows the fifth attempt, so with the default delay CreateFileStream waits 4 times 500
// ms, about 2 seconds, before it reports a file in use.
constexpr int OpenAttempts = 5;

// Replacements for the link and rename system calls; an empty member means that the system's own
// call is used.
TFileUtils::TFileSystemCalls& FileSystemCalls()
{
    static TFileUtils::TFileSystemCalls calls;
    [[maybe_unused]] static const bool kept = KeepState(calls);
    return calls;
}

QString WithSlash(const QString& APath)
{
    return APath.endsWith(QLatin1Char('/')) ? APath : APath + QLatin1Char('/');
}

// Splits a file name into its folder (with the delimiter, as given), its name
// without extension and its extension (with the dot; the part from the last
// dot of the name on).
void SplitFileName(const QString& AFileName, QString& ADir, QString& AName, QString& AExt)
{
    // Without a slash the index is -1, so the folder is empty and the name starts at 0.
    // "/d/a.tar.gz" splits into "/d/", "a.tar" and ".gz", while ".profile" has an empty name and
    // is all extension.
    const qsizetype slash = AFileName.lastIndexOf(QLatin1Char('/'));
    ADir = AFileName.left(slash + 1);
    const QString name = AFileName.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) {
        AName = name;
        AExt.clear();
    } else {
        AName = name.left(dot);
        AExt = name.mid(dot);
    }
}

bool AllDigits(QStringView AText)
{
    // Empty text does not pass, so "a[]" is not taken for a numbered name in UniqueName.
    if (AText.isEmpty())
        return false;
    for (QChar c : AText)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

bool PathTaken(const QString& APath)
{
    QFileInfo info(APath);
    // exists() follows links, so a link whose target is gone would look like a free name; the
    // second test counts it as taken.
    return info.exists() || info.isSymLink();
}

QString ProgramDir()
{
    // applicationDirPath needs the application object; without one the folder comes from the link
    // that Linux keeps to the running program.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

// True when no other process holds a POSIX record lock that conflicts with
// AWrite access.
bool PosixLockFree(int AFd, bool AWrite)
{
    struct flock lock = {};
    lock.l_type = AWrite ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
    // F_GETLK takes no lock, it only describes a conflicting one or sets the type to F_UNLCK.
    // Where the query itself fails, the file counts as free.
    if (::fcntl(AFd, F_GETLK, &lock) != 0)
        return true;
    return lock.l_type == F_UNLCK;
}

// True when no other open file holds a lock that conflicts with AWrite access.
bool NoOtherLocks(int AFd, bool AWrite)
{
    // The flock is taken without waiting and dropped at once, so the answer holds for that moment
    // only. It also notices other opens within this process, which the POSIX query does not, so
    // both are asked.
    if (::flock(AFd, (AWrite ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0)
        return false;
    ::flock(AFd, LOCK_UN);
    return PosixLockFree(AFd, AWrite);
}

// Opens an existing regular file without creating it and checks that no other
// open file holds a lock on it; -1 otherwise.
int OpenUnshared(const QString& AFileName, bool AWrite)
{
    if (AFileName.isEmpty())
        return -1;
    const QByteArray path = QFile::encodeName(AFileName);
    // O_NONBLOCK keeps the open from hanging on a pipe that has no partner; the check below then
    // turns pipes, devices and folders away.
    const int fd = ::open(path.constData(), (AWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat st;
    // The exclusive check is made for reading as well, so even a shared lock of another open file
    // counts as in use.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !NoOtherLocks(fd, true)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

QByteArray ReadHead(const QString& AFileName, int ACount)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.read(ACount);
}

QByteArray ReadAll(const QString& AFileName)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

void RemoveTrailingNulls(QString& AText)
{
    qsizetype n = AText.size();
    while (n > 0 && AText.at(n - 1).isNull())
        --n;
    AText.truncate(n);
}

// The text as a string list's lines, every line (the last too) ended by CR LF.
QString JoinLinesCrLf(const QString& AText)
{
    TStringList lines;
    lines.SetText(AText);
    return lines.Text();
}

void WriteWholeFile(const QString& AFileName, const QByteArray& ABytes)
{
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failure in one
    // of the three steps leaves the former file as it was.
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(ABytes) != ABytes.size() || !file.commit())
        throw EFCreateError::ForFile(AFileName, file.errorString());
}

QString ExistingAncestor(const QString& APath)
{
    QString path = APath;
    // Climbs until something exists, so that a file yet to be created can be placed on its volume.
    // For "/media/stick/new/a.txt" with only "/media/stick" present, it tries the file, then
    // "new", and returns "/media/stick". The root ends the climb, as it is its own parent.
    while (!path.isEmpty() && !QFileInfo::exists(path) && path != QLatin1String("/"))
        path = QFileInfo(path).path();
    return path;
}

QString DatedFileName(const QString& AFileName, bool AWithTime)
{
    QString dir, name, ext;
    // An older stamp is taken off first, so stamps replace each other instead of piling up: on 15
    // March 2024 at 14:30:20 "report-240101.csv" becomes "report-240315.csv", or "report-240315
    // 143020.csv" with the time.
    SplitFileName(TFileUtils::ExcludeDateTimeInfo(AFileName), dir, name, ext);
    const QString stamp = FormatDateTime(AWithTime ? QStringLiteral("yymmdd hhnnss") : QStringLiteral("yymmdd"), Now());
    return dir + name + QLatin1Char('-') + stamp + ext;
}

QString UniqueName(const QString& AFileName, bool ATemp)
{
    QString dir, name, ext;
    SplitFileName(AFileName, dir, name, ext);
    // A number already there is dropped and counting starts afresh: with "a.txt" and "a[1].txt"
    // taken, "a[1].txt" leads to "a[2].txt", not to "a[1][1].txt". The bracket must follow at
    // least one character, so "[1].txt" keeps its name as the base.
    if (name.endsWith(QLatin1Char(']'))) {
        const qsizetype open = name.lastIndexOf(QLatin1Char('['));
        if (open > 0 && AllDigits(QStringView(name).mid(open + 1, name.size() - open - 2)))
            name.truncate(open);
    }
    if (!ATemp) {
        const QString candidate = dir + name + ext;
        if (!PathTaken(candidate))
            return candidate;
    }
    // Counts up until a name is free, "a[1].txt" or, for a temporary file, "a[1].txttmp". The name
    // is found but not reserved, so the code that creates the file must expect it to be taken by
    // then, as WritePrivateCopy does with O_EXCL.
    for (int i = 1;; ++i) {
        QString candidate = dir + name + QLatin1Char('[') + QString::number(i) + QLatin1Char(']') + ext;
        if (ATemp)
            candidate += QLatin1String("tmp");
        if (!PathTaken(candidate))
            return candidate;
    }
}

// Writes what is left to read of AFrom to ATo; False with the system's message.
bool CopyBytes(int AFrom, int ATo, QString& AError)
{
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t got = ::read(AFrom, buffer.data(), buffer.size());
        // A signal can interrupt the call before a byte arrives; it is then simply repeated.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            if (got < 0)
                AError = qt_error_string(errno);
            // Zero marks the end of the source and is the success case; a negative count is an
            // error.
            return got == 0;
        }
        // A write may take less than it was given: of 1000 bytes read, 600 may go out first, and
        // the next round sends the other 400 from position 600.
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(ATo, buffer.data() + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0) {
                AError = qt_error_string(errno);
                return false;
            }
            done += put;
        }
    }
}

// A whole copy of ASource, on the disk, under the new name ATemp that only
// its owner may read; False with the system's message (and no file at ATemp).
bool WritePrivateCopy(const QString& ASource, const QString& ATemp, QString& AError)
{
    const int from = ::open(QFile::encodeName(ASource).constData(), O_RDONLY | O_CLOEXEC);
    if (from < 0) {
        AError = qt_error_string(errno);
        return false;
    }
    const TClosingCall closeSource([from] { ::close(from); }, "closing a copied file");
    // O_EXCL makes the call fail when the name is taken, even by a link, so no existing file is
    // written to. Mode 0600 keeps the content private until CopyThroughTempFile sets the final
    // permissions.
    const int to = ::open(QFile::encodeName(ATemp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (to < 0) {
        AError = qt_error_string(errno);
        return false;
    }
    TClosingCall closeCopy([to] { ::close(to); }, "closing a copy");
    bool written = CopyBytes(from, to, AError);
    // The data must be on the disk before the caller renames the copy over the target; otherwise a
    // crash could leave the final name with incomplete content.
    if (written && ::fsync(to) != 0) {
        AError = qt_error_string(errno);
        written = false;
    }
    closeCopy.End();
    // A failed removal is only reported, so the caller still gets the text of the error that cut
    // the copy short.
    if (!written && !QFile::remove(ATemp))
        ReportHandledError(QStringLiteral("removing the copy cut short ") + ATemp,
                           std::make_exception_ptr(EInOutError(ATemp)));
    return written;
}

// Copies ASource over ADest unless ADest is read-only; see CopyThroughTempFile.
bool ReplaceByCopy(const QString& ASource, const QString& ADest, QString& AError)
{
    // A rename needs write access to the folder, not to the file it replaces, so without this test
    // a read-only target would be overwritten.
    if (PathTaken(ADest) && TFileUtils::IsReadOnlyFile(ADest)) {
        AError = qt_error_string(EACCES);
        return false;
    }
    return TFileUtils::CopyThroughTempFile(ASource, ADest, AError);
}

} // namespace

QString TFileUtils::ExtractFileNameOnly(const QString& AFileName)
{
    QString dir, name, ext;
    SplitFileName(AFileName, dir, name, ext);
    return name;
}

QString TFileUtils::GetTempPath()
{
    return WithSlash(QDir::tempPath());
}

QString TFileUtils::GetTempFileName()
{
    // QTemporaryFile turns the six X into a free combination and creates the file. With automatic
    // removal off, the empty file stays and holds the name, so the caller has to delete it.
    QTemporaryFile file(GetTempPath() + QStringLiteral("QVTXXXXXX.tmp"));
    file.setAutoRemove(false);
    if (!file.open())
        throw EInOutError(
            Format(QStringLiteral("Cannot create a temporary file in \"%s\". %s"), GetTempPath(), file.errorString()));
    return file.fileName();
}

QString TFileUtils::GetSpecialFolderPath(QStandardPaths::StandardLocation AFolder)
{
    const QString path = QStandardPaths::writableLocation(AFolder);
    // A missing folder is created on the way; empty text means that the location is unknown or
    // could not be made.
    if (path.isEmpty() || !QDir().mkpath(path))
        return QString();
    return path;
}

QString TFileUtils::GetMyDocumentsPath()
{
    return GetSpecialFolderPath(QStandardPaths::DocumentsLocation);
}

QString TFileUtils::GetApplicationDataPath()
{
    return GetSpecialFolderPath(QStandardPaths::GenericDataLocation);
}

QString TFileUtils::GetProgramFilesPath()
{
    // This path has no closing slash, unlike those of GetWindowsPath and GetSystemPath.
    return QStringLiteral("/opt");
}

QString TFileUtils::GetCorvellanSoftwareDataPath()
{
    const QString appData = GetApplicationDataPath();
    // Without a data folder the program's own folder serves, also with a closing slash, so that a
    // file name can be appended directly.
    if (appData.isEmpty())
        return WithSlash(ProgramDir());
    const QString path = WithSlash(appData) + QStringLiteral("Corvellan Software/");
    QDir().mkpath(path);
    return path;
}

QString TFileUtils::GetCorvellanSoftwareOptionsFile()
{
    return GetCorvellanSoftwareDataPath() + QStringLiteral("CorvellanSoftware.ini");
}

QString TFileUtils::GetWindowsPath()
{
    return QStringLiteral("/");
}

QString TFileUtils::GetSystemPath()
{
    return QStringLiteral("/usr/bin/");
}

QStringList TFileUtils::FindFiles(const QString& AFolder, const QString& AMask)
{
    QString mask = AMask;
    // As a wildcard "*.*" would match only names with a dot, so it becomes "*", like an empty
    // mask.
    if (mask.isEmpty() || mask == QLatin1String("*.*"))
        mask = QStringLiteral("*");
    QDir dir(AFolder);
    // Names that start with a dot are included and subfolders are not; a missing folder gives an
    // empty list.
    const QStringList names = dir.entryList({mask}, QDir::Files | QDir::Hidden, QDir::Name);
    QStringList result;
    result.reserve(names.size());
    const QString folder = WithSlash(AFolder);
    for (const QString& name : names)
        result.append(folder + name);
    return result;
}

bool TFileUtils::WaitForReadFile(const QString& AFileName)
{
    // Checks, asks and checks again until the file can be read or the prompt returns False.
    while (!CanReadFile(AFileName)) {
        const TRetryPrompt& prompt = RetryPrompt();
        if (!prompt)
            return false;
        const QString message =
            Format(TqvRSStore::Sole()->CloseOtherProgramBeforeOpenFileFmt(), QFileInfo(AFileName).fileName());
        if (!prompt(message))
            return false;
    }
    return true;
}

const TFileUtils::TRetryPrompt& TFileUtils::GetRetryPrompt()
{
    return RetryPrompt();
}

void TFileUtils::SetRetryPrompt(TRetryPrompt APrompt)
{
    RetryPrompt() = std::move(APrompt);
}

// The descriptor is closed before the answer is returned, so the answer describes the moment of
// the call and reserves nothing.
bool TFileUtils::CanReadFile(const QString& AFileName)
{
    const int fd = OpenUnshared(AFileName, false);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool TFileUtils::CanWriteFile(const QString& AFileName)
{
    const int fd = OpenUnshared(AFileName, true);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool TFileUtils::SetFileReadOnly(const QString& AFileName, bool AReadOnly)
{
    if (AFileName.isEmpty() || !QFileInfo::exists(AFileName))
        return false;
    // Setting read-only takes the write right from everyone, but lifting it returns the right to
    // the owner alone: mode 0664 goes to 0444 and comes back as 0644.
    QFile::Permissions permissions = QFile::permissions(AFileName);
    if (AReadOnly)
        permissions &= ~(QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther);
    else
        permissions |= QFile::WriteOwner | QFile::WriteUser;
    return QFile::setPermissions(AFileName, permissions);
}

bool TFileUtils::SetFileHidden(const QString& /*AFileName*/, bool /*AHidden*/)
{
    // A file is hidden by its name here, as IsHiddenFile shows, so there is no attribute to change
    // and False says that nothing was done.
    return false;
}

bool TFileUtils::IsReadOnlyFile(const QString& AFileName)
{
    if (AFileName.isEmpty() || !QFileInfo::exists(AFileName))
        return false;
    // Looks at the owner's write bit, not at what the current user may do.
    return !(QFile::permissions(AFileName) & QFile::WriteOwner);
}

bool TFileUtils::IsHiddenFile(const QString& AFileName)
{
    if (AFileName.isEmpty())
        return false;
    const QFileInfo info(AFileName);
    return info.exists() && info.fileName().startsWith(QLatin1Char('.'));
}

// Gives -1 for a file that is missing, locked by another open file or not a regular file, so 0
// means a file that is really empty.
int64_t TFileUtils::GetFileSize(const QString& AFileName)
{
    const int fd = OpenUnshared(AFileName, false);
    if (fd < 0)
        return -1;
    struct stat st;
    const int64_t size = ::fstat(fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
    ::close(fd);
    return size;
}

QString TFileUtils::GetFullPathFileName(const QString& AFileName)
{
    if (AFileName.isEmpty())
        return QString();
    // Folds "." and ".." in the text of the path without following links, so the file need not
    // exist.
    return QDir::cleanPath(QFileInfo(AFileName).absoluteFilePath());
}

bool TFileUtils::IsRelativePathFileName(const QString& AFileName)
{
    return QDir::isRelativePath(AFileName);
}

bool TFileUtils::IsUTF8File(const QString& AFileName)
{
    // Goes by the byte order mark alone: UTF-8 text without one answers False, and ReadTextFile
    // then passes it to ReadAnsiFile. A file shorter than three bytes cannot match.
    return ReadHead(AFileName, 3) == QByteArrayLiteral("\xEF\xBB\xBF");
}

bool TFileUtils::IsUnicodeFile(const QString& AFileName)
{
    const QByteArray head = ReadHead(AFileName, 2);
    return head == QByteArrayLiteral("\xFF\xFE") || head == QByteArrayLiteral("\xFE\xFF");
}

QString TFileUtils::ReadUTF8File(const QString& AFileName)
{
    const QByteArray bytes = ReadAll(AFileName);
    // Text without the mark gives an empty result, the same as a file that cannot be opened.
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        return QString();
    QString text = QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    RemoveTrailingNulls(text);
    return text;
}

QString TFileUtils::ReadUnicodeFile(const QString& AFileName)
{
    const QByteArray bytes = ReadAll(AFileName);
    QString text;
    // The decoder and the cut bytes live only to the end of the statement, so the result has to
    // become a QString within it. A file with neither mark leaves the text empty.
    if (bytes.startsWith("\xFF\xFE"))
        text = QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.mid(2));
    else if (bytes.startsWith("\xFE\xFF"))
        text = QStringDecoder(QStringDecoder::Utf16BE).decode(bytes.mid(2));
    RemoveTrailingNulls(text);
    return text;
}

QString TFileUtils::ReadAnsiFile(const QString& AFileName)
{
    TStringList lines;
    lines.LoadFromFile(AFileName);
    return lines.Text();
}

QString TFileUtils::ReadTextFile(const QString& AFileName)
{
    if (IsUnicodeFile(AFileName))
        return ReadUnicodeFile(AFileName);
    if (IsUTF8File(AFileName))
        return ReadUTF8File(AFileName);
    return ReadAnsiFile(AFileName);
}

void TFileUtils::WriteTextFile(const QString& AFileName, const QString& AText)
{
    WriteWholeFile(AFileName, TAnsiCodePage::Encode(JoinLinesCrLf(AText)));
}

void TFileUtils::WriteUnicodeFile(const QString& AFileName, const QString& AText)
{
    const QString text = JoinLinesCrLf(AText);
    QByteArray bytes("\xFF\xFE", 2);
    bytes.reserve(2 + text.size() * 2);
    for (QChar c : text) {
        // Low byte first, to match the mark FF FE: the euro sign, U+20AC, is written as AC 20. A
        // character above U+FFFF is two QChars and so takes four bytes.
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    WriteWholeFile(AFileName, bytes);
}

void TFileUtils::WriteUTF8File(const QString& AFileName, const QString& AText)
{
    WriteWholeFile(AFileName, QByteArrayLiteral("\xEF\xBB\xBF") + JoinLinesCrLf(AText).toUtf8());
}

QStringList TFileUtils::GetLogicalDrives()
{
    QStringList result;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady())
            result.append(WithSlash(volume.rootPath()));
    return result;
}

QStringList TFileUtils::GetRemovableLogicalDrives()
{
    QStringList result;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady() && IsRemovableBlockDevice(QFile::decodeName(volume.device())))
            result.append(WithSlash(volume.rootPath()));
    return result;
}

bool TFileUtils::FileInRemovableDrive(const QString& AFileName)
{
    if (AFileName.isEmpty())
        return false;
    // The nearest existing folder is asked, because a file about to be saved has no volume of its
    // own yet.
    const QStorageInfo volume(ExistingAncestor(GetFullPathFileName(AFileName)));
    return volume.isValid() && IsRemovableBlockDevice(QFile::decodeName(volume.device()));
}

bool TFileUtils::FileInRemoteDrive(const QString& AFileName)
{
    if (AFileName.isEmpty())
        return false;
    const QStorageInfo volume(ExistingAncestor(GetFullPathFileName(AFileName)));
    return volume.isValid() && IsRemoteFileSystemType(volume.fileSystemType());
}

bool TFileUtils::IsRemovableBlockDevice(const QString& ADevice, const QString& ASysRoot)
{
    if (ADevice.isEmpty())
        return false;
    // A device name may be a link, as under /dev/mapper, while the kernel lists devices by their
    // real names. The given name serves when it cannot be resolved.
    const QString canonical = QFileInfo(ADevice).canonicalFilePath();
    const QString name = QFileInfo(canonical.isEmpty() ? ADevice : canonical).fileName();
    // These names would lead to the class folder or its parent instead of a device.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    const QFileInfo entry(ASysRoot + QStringLiteral("/class/block/") + name);
    if (!entry.exists())
        return false;
    QString dir = entry.canonicalFilePath();
    // The removable flag belongs to the whole disk: for /dev/sdb1 the resolved folder ends in
    // sdb/sdb1 and holds an entry "partition", so the flag is read from its parent sdb.
    if (QFileInfo::exists(dir + QStringLiteral("/partition")))
        dir = QFileInfo(dir).path();
    QFile removable(dir + QStringLiteral("/removable"));
    if (!removable.open(QIODevice::ReadOnly))
        return false;
    return removable.readAll().trimmed() == "1";
}

bool TFileUtils::IsRemoteFileSystemType(const QByteArray& AType)
{
    static const QSet<QByteArray> remote = {"nfs",         "nfs4",      "cifs",        "smb3",        "smbfs",
                                            "ncpfs",       "afs",       "coda",        "ceph",        "glusterfs",
                                            "lustre",      "davfs",     "fuse.sshfs",  "sshfs",       "fuse.glusterfs",
                                            "fuse.rclone", "fuse.s3fs", "fuse.davfs2", "fuse.gcsfuse"};
    return remote.contains(AType.toLower());
}

void TFileUtils::CopyDirectory(const QString& ASourceDir, const QString& ADestDir, bool AReplace)
{
    const QString dest = WithSlash(ADestDir);
    // Only files are copied, not subfolders, and the target folder is not created here. The first
    // failure ends the loop with an exception and leaves the files copied so far in place.
    for (const QString& source : FindFiles(ASourceDir, QStringLiteral("*"))) {
        const QString target = dest + QFileInfo(source).fileName();
        QString error;
        bool copied;
        if (PathTaken(target)) {
            if (!AReplace)
                error = qt_error_string(EEXIST);
            // Without AReplace the right side is not evaluated, so the target stays as it is and
            // the EEXIST text is kept.
            copied = AReplace && ReplaceByCopy(source, target, error);
        } else {
            QFile file(source);
            copied = file.copy(target);
            if (!copied)
                error = file.errorString();
        }
        if (!copied)
            throw EInOutError(Format(QStringLiteral("Cannot copy \"%s\" to \"%s\". %s"), source, target, error));
    }
}

QString TFileUtils::GetUniqueFileName(const QString& AFileName)
{
    return UniqueName(AFileName, false);
}

QString TFileUtils::GetUniqueTempFileName(const QString& AFileName)
{
    return UniqueName(AFileName, true);
}

QString TFileUtils::AppendCurrentDateInfoToFileName(const QString& AFileName)
{
    return DatedFileName(AFileName, false);
}

QString TFileUtils::AppendCurrentDateTimeInfoToFileName(const QString& AFileName)
{
    return DatedFileName(AFileName, true);
}

QString TFileUtils::ExcludeDateTimeInfo(const QString& AFileName)
{
    QString dir, name, ext;
    SplitFileName(AFileName, dir, name, ext);
    const qsizetype dash = name.lastIndexOf(QLatin1Char('-'));
    // The dash must follow at least one character, so "-240315.txt" keeps its name.
    if (dash < 1)
        return AFileName;
    // After the last dash stands a date, or a date and a time with one space between.
    // "report-240315 143020.csv" has 6 and 6 digits and becomes "report.csv"; "report-12.csv" has
    // only 2 and stays. Digits are counted, not checked as a date, so "a-999999.txt" becomes
    // "a.txt".
    const TStringDynArray parts = TStrUtils::Split(name.mid(dash + 1), QStringLiteral(" "));
    if (parts.size() > 2)
        return AFileName;
    const QString& date = parts.at(0);
    if ((date.size() != 6 && date.size() != 8) || !AllDigits(date))
        return AFileName;
    if (parts.size() == 2 && (parts.at(1).size() != 6 || !AllDigits(parts.at(1))))
        return AFileName;
    return dir + name.left(dash) + ext;
}

std::unique_ptr<QFile> TFileUtils::CreateFileStream(const QString& AFileName, TFileStreamMode AMode)
{
    int flags = O_CLOEXEC | O_NOCTTY;
    QIODevice::OpenMode mode;
    switch (AMode) {
    case TFileStreamMode::fmCreate:
        // O_TRUNC is absent because the open comes before the lock and would empty a file that
        // another program is still using.
        flags |= O_RDWR | O_CREAT;
        mode = QIODevice::ReadWrite;
        break;
    case TFileStreamMode::fmOpenRead:
        flags |= O_RDONLY;
        mode = QIODevice::ReadOnly;
        break;
    case TFileStreamMode::fmOpenWrite:
        flags |= O_WRONLY;
        mode = QIODevice::WriteOnly;
        break;
    case TFileStreamMode::fmOpenReadWrite:
        flags |= O_RDWR;
        mode = QIODevice::ReadWrite;
        break;
    }
    const bool write = AMode != TFileStreamMode::fmOpenRead;
    const QByteArray path = QFile::encodeName(AFileName);
    // Only a file that another program holds locked is worth waiting for; a
    // missing file or a refused permission does not change by waiting.
    for (int attempt = 1;; ++attempt) {
        // Mode 0666 matters only when fmCreate makes a new file, and the process's umask narrows
        // it.
        const int fd = AFileName.isEmpty() ? -1 : ::open(path.constData(), flags, 0666);
        if (fd < 0)
            throw EFOpenError::ForFile(AFileName, qt_error_string(AFileName.isEmpty() ? ENOENT : errno));
        struct stat st;
        if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
            ::close(fd);
            throw EFOpenError::ForFile(AFileName, qt_error_string(EISDIR));
        }
        // The stream keeps its lock while it is open, so other streams and
        // programs that lock the file wait for it.
        if (::flock(fd, (write ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0 && PosixLockFree(fd, write)) {
            // A new stream empties the file only once it holds the lock.
            if (AMode == TFileStreamMode::fmCreate && ::ftruncate(fd, 0) != 0) {
                // Closing may change errno, so its value is kept first.
                const int error = errno;
                ::close(fd);
                throw EFOpenError::ForFile(AFileName, qt_error_string(error));
            }
            auto file = std::make_unique<QFile>(AFileName);
            // On success the QFile owns the descriptor and closes it with itself, which also
            // releases the lock.
            if (!file->open(fd, mode, QFileDevice::AutoCloseHandle)) {
                ::close(fd);
                throw EFOpenError::ForFile(AFileName, file->errorString());
            }
            return file;
        }
        ::close(fd);
        if (attempt >= OpenAttempts)
            throw EFOpenError::ForFile(AFileName, QStringLiteral("The file is in use by another program."));
        // The descriptor is closed before the wait, so the next attempt opens the name anew and
        // finds a file that has replaced the old one meanwhile.
        QThread::msleep(static_cast<unsigned long>(OpenRetryDelay()));
    }
}

void TFileUtils::SetOpenRetryDelay(int AMilliseconds)
{
    OpenRetryDelay() = qMax(0, AMilliseconds);
}

void TFileUtils::FlushFileBuffers(QFile& AStream)
{
    // flush hands Qt's buffer to the system and fsync then brings it to the disk; in the other
    // order the buffered bytes would be missed.
    if (!AStream.flush() || ::fsync(AStream.handle()) != 0)
        throw EInOutError(
            Format(QStringLiteral("Cannot write file \"%s\". %s"), AStream.fileName(), qt_error_string(errno)));
}

bool TFileUtils::SelectComputer(const QString& /*ACaption*/, QString& /*AComputer*/)
{
    return false;
}

int32_t TFileUtils::GetFileCreationTime(const QString& AFileName)
{
    if (AFileName.isEmpty())
        return -1;
    const QFileInfo info(AFileName);
    if (!info.exists() || info.isDir())
        return -1;
    // Not every file system records a birth time; the time of the last change then stands in.
    QDateTime time = info.birthTime();
    if (!time.isValid())
        time = info.lastModified();
    if (!time.isValid())
        return -1;
    time = time.toLocalTime();
    const QDate date = time.date();
    const QTime clock = time.time();
    // The year has seven bits, 0 to 127 counted from 1980, which gives the limits 1980 and 2107.
    if (date.year() < 1980 || date.year() > 2107)
        return -1;
    // Packs the time in the DOS form, date in the high 16 bits. For 15 March 2024, 14:30:20, the
    // date is 44 * 512 + 3 * 32 + 15 = 22639 and the time 14 * 2048 + 30 * 32 + 10 = 29642.
    // Seconds are halved, so odd ones round down.
    const uint32_t dosDate = (static_cast<uint32_t>(date.year() - 1980) << 9) |
                             (static_cast<uint32_t>(date.month()) << 5) | static_cast<uint32_t>(date.day());
    const uint32_t dosTime = (static_cast<uint32_t>(clock.hour()) << 11) |
                             (static_cast<uint32_t>(clock.minute()) << 5) | static_cast<uint32_t>(clock.second() / 2);
    // From 2044 on the top bit is set and the result is negative, but a valid date never gives -1,
    // as that would need month 15.
    return static_cast<int32_t>((dosDate << 16) | dosTime);
}

bool TFileUtils::CopyThroughTempFile(const QString& ASource, const QString& ADest, QString& AError, bool AOwnerWritable,
                                     const TPrepareCopyFunc& APrepare)
{
    QFile::Permissions permissions = QFile::permissions(ASource);
    if (AOwnerWritable)
        permissions |= QFileDevice::WriteOwner;
    // The temporary file lies in the target's folder, since a rename works only within one file
    // system.
    const QString temp = GetUniqueTempFileName(ADest);
    if (!WritePrivateCopy(ASource, temp, AError))
        return false;
    // APrepare can change the copy before it appears under its final name; when it refuses, the
    // target stays untouched.
    if (APrepare && !APrepare(temp, AError)) {
        QFile::remove(temp);
        return false;
    }
    if (RenameFile(temp, ADest) != 0) {
        // The message is taken before the removal, which may change errno.
        AError = qt_error_string(errno);
        QFile::remove(temp);
        return false;
    }
    // The new content is in place by now, so a failure here is reported but does not turn the
    // result to False.
    if (!QFile::setPermissions(ADest, permissions))
        ReportHandledError(QStringLiteral("TFileUtils::CopyThroughTempFile: the permissions of ") + ADest,
                           std::make_exception_ptr(EInOutError(ADest)));
    return true;
}

TFileUtils::TFileSystemCalls TFileUtils::SetFileSystemCalls(TFileSystemCalls ACalls)
{
    // The former calls are handed back so that the caller can set them again later.
    TFileSystemCalls previous = std::move(FileSystemCalls());
    FileSystemCalls() = std::move(ACalls);
    return previous;
}

// A replacement must answer like the system call, with 0 or with -1 and errno set, because
// RenameFileNoReplace chooses its next step by errno.
int TFileUtils::LinkFile(const QString& AOld, const QString& ANew)
{
    const QByteArray from = QFile::encodeName(AOld);
    const QByteArray to = QFile::encodeName(ANew);
    if (const auto& link = FileSystemCalls().Link)
        return link(from.constData(), to.constData());
    return ::link(from.constData(), to.constData());
}

// A rename changes the folder, so flushing the file alone does not make the new name last through
// a crash; the folder has to be flushed too.
bool TFileUtils::SyncFolder(const QString& AFolder)
{
    const int fd = ::open(QFile::encodeName(AFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    return synced;
}

int TFileUtils::RenameFile(const QString& AOld, const QString& ANew)
{
    const QByteArray from = QFile::encodeName(AOld);
    const QByteArray to = QFile::encodeName(ANew);
    if (const auto& rename = FileSystemCalls().Rename)
        return rename(from.constData(), to.constData());
    return ::rename(from.constData(), to.constData());
}

int TFileUtils::RenameFileNoReplace(const QString& AOld, const QString& ANew)
{
    const QByteArray from = QFile::encodeName(AOld);
    const QByteArray to = QFile::encodeName(ANew);
    const auto& renameNoReplace = FileSystemCalls().RenameNoReplace;
    const int result = renameNoReplace
                           ? renameNoReplace(from.constData(), to.constData())
                           : ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    // EINVAL is what a file system without RENAME_NOREPLACE answers, so only then are other ways
    // tried; EEXIST for a taken name is final.
    if (result == 0 || errno != EINVAL)
        return result;
    // Making a hard link also fails when the new name exists, so link and unlink together act as a
    // rename that replaces nothing.
    if (LinkFile(AOld, ANew) == 0) {
        // When the old name cannot be removed, the new one is withdrawn so that the file is not
        // left under two names, and the first error is passed on.
        if (::unlink(from.constData()) != 0) {
            const int error = errno;
            ::unlink(to.constData());
            errno = error;
            return -1;
        }
        return 0;
    }
    // No hard links either (FAT, exFAT, some network and FUSE mounts): the
    // name is taken first by an empty file of this program's, made only where
    // the name is free (which is one step on these systems too) and with no
    // rights, so that no other program makes or writes a file there; then
    // the file is renamed over that one, unless it is no longer the empty one
    // made here.
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS)
        return -1;
    const int fd = ::open(to.constData(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    struct stat taken = {};
    const bool known = ::fstat(fd, &taken) == 0;
    ::close(fd);
    // The name still holds the empty file made here.
    const auto stillOurs = [&] {
        struct stat now = {};
        // lstat looks at the name itself, not at a link's target. Device and inode together
        // identify the file, and size 0 shows that nothing has been written to it.
        return known && ::lstat(to.constData(), &now) == 0 && now.st_dev == taken.st_dev &&
               now.st_ino == taken.st_ino && S_ISREG(now.st_mode) && now.st_size == 0;
    };
    // Tested just before the rename, because RenameFile replaces what it finds under the new name.
    if (!stillOurs()) {
        errno = EEXIST;
        return -1;
    }
    if (RenameFile(AOld, ANew) == 0)
        return 0;
    const int error = errno;
    // A failed rename leaves the placeholder behind, so it is removed, but only while it is still
    // the one made here.
    if (stillOurs())
        ::unlink(to.constData());
    errno = error;
    return -1;
}

bool TFileUtils::SafeCopyFile(const QString& ASource, const QString& ADest)
{
    if (ASource.isEmpty() || ADest.isEmpty() || !QFileInfo(ASource).isFile())
        return false;
    QString error;
    // The error text is dropped, so a read-only target and a failed copy both come back as plain
    // False.
    return ReplaceByCopy(ASource, ADest, error);
}

// ---- TPrivateWorkPath ------------------------------------------------------------------------------

namespace {

std::mutex& PrivateWorkMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The paths named, each with the number of objects that name it.
std::map<QString, int>& PrivateWorkPaths()
{
    static std::map<QString, int> paths;
    return paths;
}

} // namespace

// The absolute path is kept, so a later change of the working folder does not alter which file is
// meant.
TPrivateWorkPath::TPrivateWorkPath(const QString& APath) : FPath(QFileInfo(APath).absoluteFilePath())
{
    const std::lock_guard<std::mutex> lock(PrivateWorkMutex());
    ++PrivateWorkPaths()[FPath];
}

TPrivateWorkPath::~TPrivateWorkPath()
{
    const std::lock_guard<std::mutex> lock(PrivateWorkMutex());
    std::map<QString, int>& paths = PrivateWorkPaths();
    const auto place = paths.find(FPath);
    // The path is forgotten with the last object that names it: two objects count 2, then 1, then
    // 0. After RemoveAll the path is not found and nothing is left to do. The file itself is not
    // deleted here.
    if (place != paths.end() && --place->second <= 0)
        paths.erase(place);
}

int TPrivateWorkPath::RemoveAll()
{
    std::map<QString, int> paths;
    {
        const std::lock_guard<std::mutex> lock(PrivateWorkMutex());
        // The table is emptied under the lock and the slow removal runs outside it, so other
        // threads can add or drop paths meanwhile.
        paths.swap(PrivateWorkPaths());
    }
    int removed = 0;
    for (const auto& entry : paths) {
        const QFileInfo info(entry.first);
        // A link to a folder is removed like a file, so the folder it points to keeps its content.
        // Paths already gone or impossible to remove are not counted.
        if (info.isDir() && !info.isSymLink() ? QDir(entry.first).removeRecursively() : QFile::remove(entry.first))
            ++removed;
    }
    return removed;
}
