#include "XoDBFileReplacement.h"

#include "Exception.h"
#include "Format.h"
#include "XoMultiLang.h"
#include "qvErrorReport.h"
#include "qvFileUtils.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The pattern of the names GetUniqueTempFileName gives ASample's file: they
// differ only in their number ("x[3].cvqwtmp"); an invalid pattern for none.
QRegularExpression TempNamePattern(const QString& AFileName)
{
    const QString name = QFileInfo(TFileUtils::GetUniqueTempFileName(AFileName)).fileName();
    const qsizetype close = name.lastIndexOf(QLatin1Char(']'));
    const qsizetype open = close < 0 ? -1 : name.lastIndexOf(QLatin1Char('['), close);
    if (open < 0)
        return QRegularExpression();
    return QRegularExpression(
        QStringLiteral("^%1\\[\\d+\\]%2$")
            .arg(QRegularExpression::escape(name.left(open)), QRegularExpression::escape(name.mid(close + 1))));
}

// The pattern of the work folders beside a file ("<name>.<ext>[N].fbktmp").
QRegularExpression WorkFolderPattern(const QString& AFilePathName)
{
    return TempNamePattern(QFileInfo(AFilePathName).absoluteFilePath() + QStringLiteral(".fbk"));
}

// The work folders beside a file.
QFileInfoList WorkFoldersBeside(const QString& AFilePathName)
{
    QFileInfoList folders;
    const QRegularExpression pattern = WorkFolderPattern(AFilePathName);
    if (AFilePathName.isEmpty() || !pattern.isValid())
        return folders;
    for (const QFileInfo& entry :
         QFileInfo(AFilePathName)
             .dir()
             .entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks))
        if (pattern.match(entry.fileName()).hasMatch())
            folders << entry;
    return folders;
}

QString SuffixOf(const QString& AFilePathName)
{
    const QString suffix = QFileInfo(AFilePathName).suffix();
    return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
}

QString InFolder(const QFileInfo& AFolder, const QString& AName)
{
    return AFolder.filePath() + QLatin1Char('/') + AName;
}

// Whether any file of a folder (and its sub-folders) is held open.
bool FolderHeldOpen(const QString& AFolder)
{
    QDirIterator it(AFolder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        if (TXoDBFileReplacement::IsHeldOpen(it.next()))
            return true;
    return false;
}

// How a work folder's work stands by its lock file.
enum class TWorkState {
    wsAlive,  // its lock is held
    wsDead,   // its lock is there and nobody holds it
    wsUnknown // no lock file: a folder being made, kept, or of an earlier version
};

TWorkState WorkState(const QFileInfo& AFolder)
{
    const QString lock = InFolder(AFolder, QLatin1String(TXoDBFileWorkFolder::LockFileName()));
    if (!QFileInfo(lock).isFile())
        return TWorkState::wsUnknown;
    return TXoDBFileReplacement::IsHeldOpen(lock) ? TWorkState::wsAlive : TWorkState::wsDead;
}

// Whether two names are of one file.
bool SameFile(const QString& A, const QString& B)
{
    struct stat a = {};
    struct stat b = {};
    return ::stat(QFile::encodeName(A).constData(), &a) == 0 && ::stat(QFile::encodeName(B).constData(), &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void ReportFileError(const QString& AWhere, const QString& APath)
{
    ReportHandledError(AWhere + APath, std::make_exception_ptr(EInOutError(qt_error_string(errno))));
}

// Gives the file AFile a name of its own beside ATarget ("<name>[N].<ext>"),
// never the name of a file that appeared there after the name was chosen:
// that name is passed over for the next. Answers the name; empty, with errno
// set, when the file system refuses, or when ATarget's own name is free.
QString KeepBeside(const QString& AFile, const QString& ATarget)
{
    // A bound on names taken between the look and the rename, one after another.
    constexpr int KAttempts = 100;
    for (int attempt = 0; attempt < KAttempts; ++attempt) {
        const QString beside = TFileUtils::GetUniqueFileName(ATarget);
        if (beside == ATarget)
            return QString();
        if (TFileUtils::RenameFileNoReplace(AFile, beside) == 0) {
            TFileUtils::SyncFolder(QFileInfo(ATarget).absolutePath());
            return beside;
        }
        if (errno != EEXIST)
            return QString();
    }
    return QString();
}

// Removes the temporary copies beside ATarget ("<name>[N].<ext>tmp") that
// nobody holds open: those of a copy whose program died.
void RemoveTemporaryCopies(const QString& ATarget)
{
    const QRegularExpression pattern = TempNamePattern(ATarget);
    if (ATarget.isEmpty() || !pattern.isValid())
        return;
    for (const QFileInfo& entry : QFileInfo(ATarget).dir().entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        if (pattern.match(entry.fileName()).hasMatch() && !TXoDBFileReplacement::IsHeldOpen(entry.filePath()) &&
            !QFile::remove(entry.filePath()))
            ReportFileError(QStringLiteral("removing the temporary copy of a copy cut short: "), entry.filePath());
}

// What the sweep of AFilePathName does with one of its work folders whose
// work is not alive (see the header).
void SweepWorkFolder(const QString& AFilePathName, const QFileInfo& AFolder)
{
    // An engine holds a file in it (the local server, a copy's second name).
    if (FolderHeldOpen(AFolder.filePath()))
        return;
    const QString aside = InFolder(AFolder, QStringLiteral("previous") + SuffixOf(AFilePathName));
    if (QFileInfo(aside).isFile()) {
        // A file set aside waits for its name: only its open puts it back.
        if (!QFileInfo::exists(AFilePathName))
            return;
        if (!SameFile(aside, AFilePathName) &&
            QFileInfo(InFolder(AFolder, TXoDBFileReplacement::KeepPreviousMark())).isFile() &&
            KeepBeside(aside, AFilePathName).isEmpty()) {
            ReportFileError(QStringLiteral("keeping beside its file the file set aside in "), AFolder.filePath());
            return;
        }
    }
    QFile copies(InFolder(AFolder, TXoDBFileReplacement::CopiesMark()));
    if (copies.open(QIODevice::ReadOnly)) {
        for (const QString& target : QString::fromUtf8(copies.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            RemoveTemporaryCopies(target);
        copies.close();
    }
    if (!QDir(AFolder.filePath()).removeRecursively())
        ReportHandledError(QStringLiteral("removing the leftover ") + AFolder.filePath(),
                           std::make_exception_ptr(EInOutError(AFolder.filePath())));
}

} // namespace

// ---- TXoDBFileWorkFolder --------------------------------------------------------------------------

TXoDBFileWorkFolder::TXoDBFileWorkFolder(const QString& AFilePathName) : FSuffix(SuffixOf(AFilePathName))
{
    FPath = TFileUtils::GetUniqueTempFileName(QFileInfo(AFilePathName).absoluteFilePath() + QStringLiteral(".fbk"));
    if (!QDir().mkdir(FPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        throw EInOutError(Format(QStringLiteral("Cannot create the folder \"%s\"."), FPath));
    // The lock file takes its name already held: a folder being made never
    // looks like one whose work died.
    const QString lock = FilePath(QLatin1String(LockFileName()));
    const QString making = FilePath(QLatin1Char('.') + QLatin1String(LockFileName()));
    FLockFd = ::open(QFile::encodeName(making).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (FLockFd < 0 || ::flock(FLockFd, LOCK_EX | LOCK_NB) != 0 ||
        ::rename(QFile::encodeName(making).constData(), QFile::encodeName(lock).constData()) != 0) {
        const int error = errno;
        if (FLockFd >= 0)
            ::close(FLockFd);
        QDir(FPath).removeRecursively();
        throw EInOutError(Format(QStringLiteral("Cannot create \"%s\". %s"), lock, qt_error_string(error)));
    }
}

TXoDBFileWorkFolder::~TXoDBFileWorkFolder()
{
    if (FLeaveDead) {
        // The lock file stays, held by nobody once it is closed.
    } else if (FKeep) {
        // A kept folder goes by its age, as a folder whose work ended is not
        // known to be dead.
        QFile::remove(FilePath(QLatin1String(LockFileName())));
    } else if (QFileInfo::exists(FPath) && !QDir(FPath).removeRecursively()) {
        ReportHandledError(QStringLiteral("removing the work folder ") + FPath,
                           std::make_exception_ptr(EInOutError(QStringLiteral("Cannot remove ") + FPath)));
    }
    ::close(FLockFd);
}

QString TXoDBFileWorkFolder::FilePath(const QString& AName) const
{
    return FPath + QLatin1Char('/') + AName;
}

QString TXoDBFileWorkFolder::SetAsideName() const
{
    return FilePath(QStringLiteral("previous") + FSuffix);
}

bool TXoDBFileWorkFolder::Mark(const QString& AName, const QByteArray& AContent)
{
    QFile mark(FilePath(AName));
    if (!mark.open(QIODevice::WriteOnly | QIODevice::Truncate) || mark.write(AContent) != AContent.size() ||
        !mark.flush()) {
        ReportHandledError(QStringLiteral("marking the work folder ") + FPath,
                           std::make_exception_ptr(EInOutError(mark.errorString())));
        return false;
    }
    return true;
}

const char* TXoDBFileWorkFolder::LockFileName()
{
    return "work.lock";
}

// ---- TXoDBFileReplacement: the steps --------------------------------------------------------------

TXoDBFileReplacement::TXoDBFileReplacement(const QString& ATarget, bool AKeepOld)
    : FTarget(QFileInfo(ATarget).absoluteFilePath()), FKeepOld(AKeepOld),
      FWork(std::make_unique<TXoDBFileWorkFolder>(FTarget))
{
}

TXoDBFileReplacement::~TXoDBFileReplacement()
{
    // A file set aside that was not let go stays with its folder, which the
    // next open then treats as one whose work died (a put-back or a name of
    // its own beside the file, never its removal).
    if (!FSetAside.isEmpty() && !FSetAsideMayGo) {
        FWork->Mark(KeepPreviousMark());
        FWork->LeaveDead();
    }
}

QString TXoDBFileReplacement::CopyName() const
{
    return FWork->FilePath(QStringLiteral("replacement") + SuffixOf(FTarget));
}

bool TXoDBFileReplacement::SetAside(QString& AError)
{
    const QFileInfo target(FTarget);
    FHadFile = target.exists() || target.isSymLink();
    if (!FHadFile)
        return true;
    // Marked before it is set aside: a file set aside to be kept is never
    // removed with the folder, whatever happens next.
    if (FKeepOld && !FWork->Mark(KeepPreviousMark())) {
        AError = Format(QStringLiteral("Cannot write in \"%s\"."), FWork->Path());
        return false;
    }
    const QString aside = FWork->SetAsideName();
    if (TFileUtils::LinkFile(FTarget, aside) == 0) {
        FLinked = true;
        FSetAside = aside;
        return true;
    }
    if (TFileUtils::RenameFile(FTarget, aside) != 0) {
        AError = qt_error_string(errno);
        return false;
    }
    FSetAside = aside;
    TFileUtils::SyncFolder(target.absolutePath());
    return true;
}

bool TXoDBFileReplacement::Replace(QString& AError)
{
    if (TFileUtils::RenameFile(CopyName(), FTarget) != 0) {
        AError = qt_error_string(errno);
        return false;
    }
    FReplaced = true;
    TFileUtils::SyncFolder(QFileInfo(FTarget).absolutePath());
    return true;
}

bool TXoDBFileReplacement::Finish()
{
    if (FSetAside.isEmpty())
        return true;
    if (!FKeepOld) {
        FSetAsideMayGo = true;
        return true;
    }
    const QString beside = KeepBeside(FSetAside, FTarget);
    if (beside.isEmpty()) {
        ReportFileError(QStringLiteral("keeping beside it the file that was at "), FTarget);
        FKeptAt = FSetAside;
        return false;
    }
    FKeptBeside = beside;
    FSetAside.clear();
    return true;
}

bool TXoDBFileReplacement::PutBack()
{
    if (!FHadFile) {
        // A copy at a name that held no file goes.
        if (FReplaced && !QFile::remove(FTarget))
            ReportFileError(QStringLiteral("removing the copy that took the name "), FTarget);
        FReplaced = false;
        return true;
    }
    if (FSetAside.isEmpty())
        return true;
    if (FLinked && !FReplaced) {
        // The name still holds the file: its second name goes with the folder.
        FSetAsideMayGo = true;
        return true;
    }
    if (TFileUtils::RenameFile(FSetAside, FTarget) == 0) {
        TFileUtils::SyncFolder(QFileInfo(FTarget).absolutePath());
        FSetAside.clear();
        FReplaced = false;
        return true;
    }
    ReportFileError(QStringLiteral("putting back "), FTarget);
    // Kept where the user finds it: beside the target, else in the work folder.
    if (const QString beside = KeepBeside(FSetAside, FTarget); !beside.isEmpty()) {
        FKeptAt = beside;
        FSetAside.clear();
        return false;
    }
    FKeptAt = FSetAside;
    return false;
}

// ---- What the next open does ---------------------------------------------------------------------------

bool TXoDBFileReplacement::IsHeldOpen(const QString& AFilePathName)
{
    return QFileInfo::exists(AFilePathName) && !TFileUtils::CanReadFile(AFilePathName);
}

QString TXoDBFileReplacement::SetAsideFileWaiting(const QString& AFilePathName)
{
    const QFileInfo info(AFilePathName);
    if (AFilePathName.isEmpty() || info.exists() || info.isSymLink())
        return QString();
    const QString aside = QStringLiteral("previous") + SuffixOf(AFilePathName);
    for (const QFileInfo& folder : WorkFoldersBeside(AFilePathName))
        if (QFileInfo(InFolder(folder, aside)).isFile())
            return InFolder(folder, aside);
    return QString();
}

void TXoDBFileReplacement::RefuseWhileSetAsideFileWaits(const QString& AFilePathName)
{
    const QString waiting = SetAsideFileWaiting(AFilePathName);
    if (!waiting.isEmpty())
        throw EInOutError(Format(TXoRSStore::Sole()->SetAsideFileWaitsFmt(), AFilePathName, waiting));
}

bool TXoDBFileReplacement::PutBackSetAsideFile(const QString& AFilePathName)
{
    const QFileInfo info(AFilePathName);
    if (AFilePathName.isEmpty() || info.exists() || info.isSymLink())
        return false;
    const QString aside = QStringLiteral("previous") + SuffixOf(AFilePathName);
    for (const QFileInfo& folder : WorkFoldersBeside(AFilePathName)) {
        const QString setAside = InFolder(folder, aside);
        if (!QFileInfo(setAside).isFile() || FolderHeldOpen(folder.filePath()))
            continue;
        // The name is free, unless another program makes a file there
        // meanwhile: that file stays, and the file set aside is kept beside
        // it by the sweep.
        if (TFileUtils::RenameFileNoReplace(setAside, info.absoluteFilePath()) != 0) {
            if (errno == EEXIST) {
                QFile keep(InFolder(folder, KeepPreviousMark()));
                if (!keep.open(QIODevice::WriteOnly))
                    ReportFileError(QStringLiteral("marking the file set aside to be kept in "), folder.filePath());
                return false;
            }
            ReportFileError(QStringLiteral("putting back "), AFilePathName);
            continue;
        }
        TFileUtils::SyncFolder(info.absolutePath());
        return true;
    }
    return false;
}

bool TXoDBFileReplacement::WorkDiedBeside(const QString& AFilePathName, const QString& AMarkName,
                                          const QString& AOwnFolder)
{
    const QDateTime oldest = QDateTime::currentDateTimeUtc().addSecs(-KCreationLeftoverAgeSecs);
    bool died = false;
    for (const QFileInfo& folder : WorkFoldersBeside(AFilePathName)) {
        if (!AOwnFolder.isEmpty() && folder.absoluteFilePath() == QFileInfo(AOwnFolder).absoluteFilePath())
            continue;
        // A folder that cannot be looked into may hold live work.
        if (!folder.isReadable() || !folder.isExecutable())
            return false;
        switch (WorkState(folder)) {
        case TWorkState::wsAlive:
            return false;
        case TWorkState::wsUnknown:
            // One being made may be alive; an old one of an earlier version is not.
            if (folder.lastModified().toUTC() >= oldest)
                return false;
            break;
        case TWorkState::wsDead:
            died = died || QFileInfo(InFolder(folder, AMarkName)).isFile();
            break;
        }
    }
    return died;
}

bool TXoDBFileReplacement::WorkAliveBeside(const QString& AFilePathName, const QString& AMarkName,
                                           const QString& AOwnFolder)
{
    for (const QFileInfo& folder : WorkFoldersBeside(AFilePathName))
        if (folder.absoluteFilePath() != QFileInfo(AOwnFolder).absoluteFilePath() &&
            QFileInfo(InFolder(folder, AMarkName)).isFile() && WorkState(folder) == TWorkState::wsAlive)
            return true;
    return false;
}

void TXoDBFileReplacement::SweepLeftovers(const QString& AFilePathName, const QString& ALeaveMarked)
{
    if (AFilePathName.isEmpty())
        return;
    const QRegularExpression tempFiles = TempNamePattern(AFilePathName);
    const QRegularExpression workFolders = WorkFolderPattern(AFilePathName);
    const QDateTime oldest = QDateTime::currentDateTimeUtc().addSecs(-KCreationLeftoverAgeSecs);
    // Temporary files (and the files of earlier versions' compactions, named
    // as work folders are): once they are old and nobody holds them (work
    // still going on writes its file, and an engine holds it open).
    if (tempFiles.isValid() && workFolders.isValid()) {
        for (const QFileInfo& entry :
             QFileInfo(AFilePathName)
                 .dir()
                 .entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks)) {
            if ((!tempFiles.match(entry.fileName()).hasMatch() && !workFolders.match(entry.fileName()).hasMatch()) ||
                entry.lastModified().toUTC() >= oldest || IsHeldOpen(entry.filePath()))
                continue;
            if (!QFile::remove(entry.filePath()))
                ReportHandledError(QStringLiteral("removing the leftover ") + entry.filePath(),
                                   std::make_exception_ptr(EInOutError(entry.filePath())));
        }
    }
    // Work folders: a dead one at once, one without a lock file once it is old.
    for (const QFileInfo& folder : WorkFoldersBeside(AFilePathName)) {
        const TWorkState state = WorkState(folder);
        if (state == TWorkState::wsAlive ||
            (state == TWorkState::wsUnknown && folder.lastModified().toUTC() >= oldest) ||
            (!ALeaveMarked.isEmpty() && QFileInfo(InFolder(folder, ALeaveMarked)).isFile()))
            continue;
        SweepWorkFolder(QFileInfo(AFilePathName).absoluteFilePath(), folder);
    }
}

// ---- TXoDBFileCopies ---------------------------------------------------------------------------------------

TXoDBFileCopies::TXoDBFileCopies(const QString& AFilePathName, const QStringList& ATargets)
{
    QStringList targets;
    for (const QString& target : ATargets)
        targets << QFileInfo(target).absoluteFilePath();
    try {
        FWork = std::make_unique<TXoDBFileWorkFolder>(AFilePathName);
        if (!FWork->Mark(TXoDBFileReplacement::CopiesMark(), targets.join(QLatin1Char('\n')).toUtf8()))
            FWork.reset();
    } catch (const Exception&) {
        ReportHandledError(QStringLiteral("marking the copies of ") + AFilePathName);
        FWork.reset();
    }
}

TXoDBFileCopies::~TXoDBFileCopies() = default;
