#include "XoDBFileMgr.h"

#include "AppInfo.h"
#include "Exception.h"
#include "Format.h"
#include "Local.h"
#include "Options.h"
#include "XoDBFileBase.h"
#include "XoDBFileEncryption.h"
#include "XoDBFileReplacement.h"
#include "XoDBFileServices.h"
#include "XoDBFileUpgrader.h"
#include "XoMultiLang.h"
#include "XoRememberedPasswordManager.h"
#include "XoUtils.h"
#include "StateKeepers.h"
#include "qvADODB.h"
#include "qvConnection.h"
#include "qvCorvellanSoftwareOptions.h"
#include "qvDBUserIntf.h"
#include "qvDBUtils.h"
#include "qvErrorReport.h"
#include "qvFileUtils.h"
#include "qvMultiLang.h"
#include "ScopeGuards.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TXoDBFileMgr::TCopyFileFunc& CopyFileFunc()
{
    static TXoDBFileMgr::TCopyFileFunc func;
    return func;
}

TXoDBFileMgr::TRemovableDriveFunc& RemovableDriveFunc()
{
    static TXoDBFileMgr::TRemovableDriveFunc func;
    return func;
}

TXoDBFileMgr::TRestoreStepObserver& RestoreStepObserver()
{
    static TXoDBFileMgr::TRestoreStepObserver observer;
    [[maybe_unused]] static const bool kept = KeepState(observer);
    return observer;
}

void Tell(TRestoreStep AStep)
{
    if (const TXoDBFileMgr::TRestoreStepObserver& observer = RestoreStepObserver())
        observer(AStep);
}

TXoDBFileMgr::TFreeSpaceFunc& FreeSpaceFunc()
{
    static TXoDBFileMgr::TFreeSpaceFunc func;
    return func;
}

// The bytes free for this user on the file system of AFolder.
qint64 FreeSpace(const QString& AFolder)
{
    if (const TXoDBFileMgr::TFreeSpaceFunc& func = FreeSpaceFunc())
        return func(AFolder);
    return QStorageInfo(AFolder).bytesAvailable();
}

// Whether two paths lie on one file system (a copy to one takes room from the other).
bool SameFileSystem(const QString& AFolder1, const QString& AFolder2)
{
    const QStorageInfo first(AFolder1);
    const QStorageInfo second(AFolder2);
    return first.isValid() && second.isValid() && first.rootPath() == second.rootPath() &&
           first.device() == second.device();
}

// The folder of private copies that Restore makes, inside the temporary folder.
const QString KRestoreFolderPrefix = QStringLiteral("QVR-");

// An ini line cannot hold a line break: such a name is opened but not remembered.
bool CanBeRecentFile(const QString& ADataSource)
{
    return !ADataSource.isEmpty() && !ADataSource.contains(QLatin1Char('\n')) &&
           !ADataSource.contains(QLatin1Char('\r'));
}

bool CopyFile(const QString& ASource, const QString& ADest, QString& AError,
              const TXoDBFileMgr::TPrepareCopyFunc& APrepare = {})
{
    // A replaced copy routine puts its copy at its name: that copy is readied there.
    if (const TXoDBFileMgr::TCopyFileFunc& func = CopyFileFunc())
        return func(ASource, ADest, AError) && (!APrepare || APrepare(ADest, AError));
    return TXoDBFileMgr::CopyFileSafely(ASource, ADest, AError, APrepare);
}

// A copy of the data file at ADataFile: named beside the file while it is
// made, so that the next open of the file removes its temporary file if this
// program dies on the way.
bool CopyOfDataFile(const QString& ADataFile, const QString& ADest, QString& AError)
{
    const TXoDBFileCopies copies(ADataFile, {ADest});
    return CopyFile(ADataFile, ADest, AError);
}

bool InRemovableDrive(const QString& AFileName)
{
    if (const TXoDBFileMgr::TRemovableDriveFunc& func = RemovableDriveFunc())
        return func(AFileName);
    return TFileUtils::FileInRemovableDrive(AFileName);
}

// Paths are compared as the file system does: letter case counts.
bool SamePath(const QString& A, const QString& B)
{
    if (A.isEmpty() || B.isEmpty())
        return A == B;
    return QDir::cleanPath(QFileInfo(A).absoluteFilePath()) == QDir::cleanPath(QFileInfo(B).absoluteFilePath());
}

QString WithSlash(const QString& APath)
{
    return APath.isEmpty() || APath.endsWith(QLatin1Char('/')) ? APath : APath + QLatin1Char('/');
}

QString FolderOf(const QString& AFileName)
{
    return WithSlash(QFileInfo(AFileName).absolutePath());
}

// The name with its extension (with the dot) cut off.
void SplitExt(const QString& AFileName, QString& ABase, QString& AExt)
{
    const QFileInfo info(AFileName);
    const QString name = info.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    AExt = dot > 0 ? name.mid(dot) : QString();
    ABase = AFileName.left(AFileName.size() - AExt.size());
}

// A file renamed over another in one step; False with the system's message.
bool RenameOver(const QString& ASource, const QString& ADest, QString& AError)
{
    if (TFileUtils::RenameFile(ASource, ADest) == 0)
        return true;
    AError = qt_error_string(errno);
    return false;
}

bool IsAccessBased(const TToBeOpenedXoDBFile& AFile)
{
    const TEncryptedXoDBFileVersion version = AFile.Version();
    return version == TEncryptedXoDBFileVersion::exofvAccess || version == TEncryptedXoDBFileVersion::exofv1 ||
           version == TEncryptedXoDBFileVersion::exofv2;
}

TXoDBFileBase* SoleDBFile()
{
    TXoDBFileBase* dbFile = TXoDBFileBase::Sole();
    if (!dbFile)
        throw EInvalidOperation(QStringLiteral("No data-file class is registered"));
    return dbFile;
}

// The first "fixup" of a file copied while the engine held its backup lock:
// the copy's header says the lock is on; the copy itself is whole. False
// with the reason when the copy cannot be read or written.
bool FixUpLockedCopy(const QString& AFileName, QString& AError)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadWrite)) {
        AError = Format(QStringLiteral("Cannot open \"%s\". %s"), AFileName, file.errorString());
        return false;
    }
    // The header page: its flags at offset 42; the backup state in bits 10 and 11.
    constexpr qint64 KFlagsOffset = 42;
    constexpr uint16_t KBackupMask = 0x0C00;
    uint16_t flags = 0;
    if (!file.seek(KFlagsOffset) || file.read(reinterpret_cast<char*>(&flags), 2) != 2) {
        AError = Format(QStringLiteral("Cannot read \"%s\"."), AFileName);
        return false;
    }
    if ((flags & KBackupMask) == 0)
        return true;
    flags = static_cast<uint16_t>(flags & ~KBackupMask);
    if (!file.seek(KFlagsOffset) || file.write(reinterpret_cast<const char*>(&flags), 2) != 2 || !file.flush() ||
        ::fsync(file.handle()) != 0) {
        AError = Format(QStringLiteral("Cannot write \"%s\". %s"), AFileName, file.errorString());
        return false;
    }
    return true;
}

// The mark of the work folder beside the data file of a program that is about
// to end the backup lock a program that died left on the file: a backup that
// would begin meanwhile sees it and does not.
const QString KEndingBackupLockMark = QStringLiteral("ending-backup-lock");

// The engine's change file of the file's backup lock ("<file>.delta") holds
// rows of the file: only its owner reads it. The change file of a server
// that runs as another user is that user's to keep.
void HideBackupChangeFile(const QString& AFilePathName)
{
    const QString delta = AFilePathName + QStringLiteral(".delta");
    const QFileInfo info(delta);
    if (!info.isFile() || info.isSymLink() || info.ownerId() != ::getuid())
        return;
    if (!QFile::setPermissions(delta, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        ReportHandledError(QStringLiteral("TXoDBFileMgr::Backup: hiding ") + delta,
                           std::make_exception_ptr(EInOutError(delta)));
}

// The engine creates its change file readable by the file's group while it
// takes its backup lock, inside the statement that takes it: the file is
// watched from before that statement and made private as soon as it
// appears, until the watcher goes (then once more, telling a failure).
class TChangeFileHider {
public:
    explicit TChangeFileHider(const QString& AFilePathName)
        : FFilePathName(AFilePathName), FPath(QFile::encodeName(AFilePathName + QStringLiteral(".delta"))),
          FThread([this] { Watch(); })
    {
    }
    ~TChangeFileHider()
    {
        FStop = true;
        FThread.join();
        HideBackupChangeFile(FFilePathName);
    }
    TChangeFileHider(const TChangeFileHider&) = delete;
    TChangeFileHider& operator=(const TChangeFileHider&) = delete;

private:
    void Watch() const
    {
        while (!FStop) {
            struct stat st = {};
            if (::lstat(FPath.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid() &&
                (st.st_mode & 077) != 0)
                ::chmod(FPath.constData(), S_IRUSR | S_IWUSR);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    QString FFilePathName;
    QByteArray FPath;
    std::atomic<bool> FStop{false};
    std::thread FThread;
};

// Ends the engine's backup lock on the file open through the local server
// when a program of ours took it and died before it ended it (ABackupDied:
// the work folder its backup left beside the file is dead), which merges
// and removes the engine's change file. Anyone else's lock stays: the lock
// is ended only while, with this program's claim beside the file, the dead
// backup is still the only work there (a backup another program began since
// would show its live work folder, and one that begins now sees the claim).
// Answers True when the dead backup's lock is known to be off (ended here, or
// already): only then may its work folder, the only mark of it, go.
bool EndDeadBackupLock(TXoDBFileBase& ADBFile, bool ABackupDied)
{
    TqvConnectionBase* conn = ADBFile.Conn();
    if (!ABackupDied || !conn)
        return false;
    // Only the server's administrator may end the lock (the engine refuses
    // the statement to other users): another user's connection leaves the
    // lock and its mark to the administrator's next connection, and tells
    // that user nothing, as her work goes on and she cannot end it.
    if (!TXoDBFileBase::IsSYSDBA(ADBFile.UserName(), ADBFile.CloudAccountID()))
        return false;
    const QString path = ADBFile.FilePathName();
    std::unique_ptr<TXoDBFileWorkFolder> claim;
    try {
        claim = std::make_unique<TXoDBFileWorkFolder>(path);
    } catch (const Exception&) {
        ReportHandledError(QStringLiteral("TXoDBFileMgr: claiming the backup lock left on ") + path);
        return false;
    }
    if (!claim->Mark(KEndingBackupLockMark) ||
        !TXoDBFileReplacement::WorkDiedBeside(path, TXoDBFileReplacement::BackupLockMark(), claim->Path()))
        return false;
    try {
        const IDataSetSourcePtr state =
            conn->ExecuteQuery(QStringLiteral("SELECT MON$BACKUP_STATE FROM MON$DATABASE"), TqvDataSetType::dstReader);
        state->First();
        if ((state->Bof() && state->Eof()) || state->FieldByName(QStringLiteral("MON$BACKUP_STATE")).AsInteger() == 0)
            return true;
        TqvTransactionScope trans(*conn);
        conn->ExecuteNonQuery(QStringLiteral("ALTER DATABASE END BACKUP"));
        trans.Commit();
        return true;
    } catch (const Exception&) {
        ReportHandledError(QStringLiteral("TXoDBFileMgr: ending the backup lock left on ") + path);
        return false;
    }
}

// How the open file was reached, to reach it again the same way after it was
// closed for a backup, a restore or a compaction: a file on a server through
// the server with the same login, a local file decrypted and opened, and the
// mode its encrypted form takes again when it is closed.
struct TOpenedFile {
    QString FilePathName;
    QString Password;
    QString Server;
    QString CloudAccountID;
    QString UserName;
    QString UserPassword;
    int EncryptedFileMode = -1;

    static TOpenedFile Of(const TXoDBFileBase& ADBFile)
    {
        return TOpenedFile{ADBFile.FilePathName(),   ADBFile.Password(), ADBFile.Server(),
                           ADBFile.CloudAccountID(), ADBFile.UserName(), ADBFile.UserPassword(),
                           ADBFile.EncryptedFileMode()};
    }
    bool OnServer() const { return !Server.isEmpty(); }
    // Opens AFilePathName (the file that was open, or one put in its place)
    // with APassword the way the file was open.
    void Reopen(TXoDBFileBase& ADBFile, const QString& AFilePathName, const QString& APassword) const
    {
        if (!CloudAccountID.isEmpty())
            ADBFile.ConnectToCloudServer(CloudAccountID, Server, AFilePathName, UserName, UserPassword, APassword);
        else if (OnServer())
            ADBFile.ConnectToServer(Server, AFilePathName, UserName, UserPassword, APassword);
        else {
            TXoDBFileEncryptionFacade::Decrypt(AFilePathName, APassword);
            ADBFile.Open(AFilePathName, APassword);
            KeepMode(ADBFile, AFilePathName);
        }
    }
    // The local file opened again at its own name (the file that was open,
    // or one put in its place) takes its encrypted form again with the mode
    // that form had when it was first opened: every close forgets it.
    void KeepMode(TXoDBFileBase& ADBFile, const QString& AFilePathName) const
    {
        if (EncryptedFileMode >= 0 && !OnServer() && CloudAccountID.isEmpty() && SamePath(AFilePathName, FilePathName))
            ADBFile.SetEncryptedFileMode(EncryptedFileMode);
    }
    void Reopen(TXoDBFileBase& ADBFile) const { Reopen(ADBFile, FilePathName, Password); }
};

// Removes the private folders of restores that ended without removing them
// (a crash): old enough, named as Restore names them, no file of them held.
void SweepRestoreLeftovers()
{
    const QDir temp(TFileUtils::GetTempPath());
    static const QRegularExpression name(QStringLiteral("^") + QRegularExpression::escape(KRestoreFolderPrefix) +
                                         QStringLiteral("[A-Za-z0-9]{6}$"));
    const QDateTime oldest = QDateTime::currentDateTimeUtc().addSecs(-TXoDBFileReplacement::KCreationLeftoverAgeSecs);
    for (const QFileInfo& entry : temp.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        if (!name.match(entry.fileName()).hasMatch() || !entry.isDir() || entry.lastModified().toUTC() >= oldest ||
            entry.ownerId() != ::getuid())
            continue;
        bool held = false;
        QDirIterator files(entry.filePath(), QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                           QDirIterator::Subdirectories);
        while (!held && files.hasNext())
            held = TXoDBFileReplacement::IsHeldOpen(files.next());
        if (!held && !QDir(entry.filePath()).removeRecursively())
            ReportHandledError(QStringLiteral("TXoDBFileMgr: removing the leftover ") + entry.filePath(),
                               std::make_exception_ptr(EInOutError(entry.filePath())));
    }
}

} // namespace

// ---- Creation ---------------------------------------------------------------------------------

TXoDBFileMgr::TXoDBFileMgr(IXoDBFileMgrClient* AClient) : FClient(AClient)
{
    // The program starts: what restores cut short left in the temporary folder goes.
    SweepRestoreLeftovers();
    QStringList recent;
    TOptions::Sole()->LoadRecentFiles(recent);
    if (TXoRecentFiles* item = FClient->GetRecentFilesItem()) {
        item->SetMaxCount(TOptions::Sole()->RecentFilesMaxCount());
        item->SetItems(recent);
    }
}

TXoDBFileMgr::~TXoDBFileMgr()
{
    try {
        StoreRecentFiles();
    } catch (...) {
        ReportHandledError(QStringLiteral("TXoDBFileMgr: storing the recently used files"));
    }
}

// ---- Services ---------------------------------------------------------------------------------

void TXoDBFileMgr::ShowInfo(const QString& AText)
{
    if (IXoDBFileMgrDialogs* dialogs = TXoDBFileMgrServices::Dialogs())
        dialogs->ShowInfo(AText);
    else
        ReportHandledError(QStringLiteral("TXoDBFileMgr"), std::make_exception_ptr(Exception(AText)));
}

void TXoDBFileMgr::ShowCannotOpen(const QString& AFileName, const QString& AReason)
{
    ShowInfo(Format(TXoRSStore::Sole()->CannotOpenXoDBFileFmt(), AFileName, AReason));
}

bool TXoDBFileMgr::OpenAgain(const std::function<void()>& AOpen, const QString& AFileName)
{
    try {
        AOpen();
    } catch (const Exception& e) {
        ShowCannotOpen(AFileName, e.Message());
        return false;
    }
    FClient->AfterOpenDBFile();
    return true;
}

bool TXoDBFileMgr::CloseForCopy(const QString& ACopyName)
{
    TXoDBFileBase* dbFile = SoleDBFile();
    const TOpenedFile opened = TOpenedFile::Of(*dbFile);
    FClient->BeforeCloseDBFile();
    try {
        dbFile->Close({}, true, false);
        return true;
    } catch (...) {
        ShowInfo(Format(TXoRSStore::Sole()->CannotCopyFileFmt(), opened.FilePathName, ACopyName,
                        ErrorMessageOf(std::current_exception())));
    }
    if (dbFile->Active())
        dbFile->TempClose();
    OpenAgain([&] { opened.Reopen(*dbFile); }, opened.FilePathName);
    return false;
}

void TXoDBFileMgr::SetBusy(bool ABusy)
{
    if (IXoDBFileMgrDialogs* dialogs = TXoDBFileMgrServices::Dialogs())
        dialogs->SetBusy(ABusy);
}

void TXoDBFileMgr::UpdateAppTitle()
{
    if (IXoDBFileMgrApplication* app = TXoDBFileMgrServices::Application())
        app->UpdateAppTitle();
}

TXoProc TXoDBFileMgr::BeforeClosePrevConnProc()
{
    return [this]() { FClient->BeforeCloseDBFile(); };
}

namespace {

// The busy cursor for a scope.
class TMgrBusy {
public:
    explicit TMgrBusy(IXoDBFileMgrDialogs* ADialogs) : FDialogs(ADialogs)
    {
        if (FDialogs)
            FDialogs->SetBusy(true);
    }
    ~TMgrBusy()
    {
        if (FDialogs)
            FDialogs->SetBusy(false);
    }
    TMgrBusy(const TMgrBusy&) = delete;
    TMgrBusy& operator=(const TMgrBusy&) = delete;

private:
    IXoDBFileMgrDialogs* FDialogs;
};

} // namespace

// ---- Recently used list -------------------------------------------------------------------------

void TXoDBFileMgr::StoreRecentFiles()
{
    TXoRecentFiles* item = FClient->GetRecentFilesItem();
    if (!item)
        return;
    // The file is open whatever happens to the list.
    try {
        TOptions* options = TOptions::Sole();
        options->SaveRecentFiles(item->Items());
        options->Save();
    } catch (const Exception&) {
        ReportHandledError(QStringLiteral("TXoDBFileMgr: storing the recently used files"));
    }
}

void TXoDBFileMgr::AddRecentFile(const QString& ADataSource, bool ASetMaxCount)
{
    TXoRecentFiles* item = FClient->GetRecentFilesItem();
    if (!item || !CanBeRecentFile(ADataSource))
        return;
    if (ASetMaxCount)
        item->SetMaxCount(TOptions::Sole()->RecentFilesMaxCount());
    item->Add(ADataSource);
}

// ---- Names ---------------------------------------------------------------------------------------

QString TXoDBFileMgr::GetOriginalNameOfAutoBackupFile(const QString& AFileName)
{
    QString base, ext;
    SplitExt(AFileName, base, ext);
    // The folder is no part of the name whose suffix goes.
    const int slash = base.lastIndexOf(QLatin1Char('/'));
    const QString folder = base.left(slash + 1);
    base = base.mid(slash + 1);
    if (base.endsWith(QStringLiteral("-old"), Qt::CaseInsensitive))
        base.chop(4);
    else if (base.endsWith(QStringLiteral("-old-2"), Qt::CaseInsensitive))
        base.chop(6);
    else if (base.size() >= 8 && base.at(base.size() - 7) == QLatin1Char('-')) {
        bool isNumber = false;
        base.right(6).toInt(&isNumber);
        if (isNumber)
            base.chop(7);
    }
    return folder + base + ext;
}

QString TXoDBFileMgr::GetUnusedFileName(const QString& AFileName)
{
    if (!QFileInfo::exists(AFileName))
        return AFileName;
    QString base, ext;
    SplitExt(AFileName, base, ext);
    for (int n = 1;; ++n) {
        const QString name = base + QString::number(n) + ext;
        if (!QFileInfo::exists(name))
            return name;
    }
}

QString TXoDBFileMgr::GetDefaultNewFileName()
{
    const QString ext = TXoDBFileBase::SoleClass()->Prototype().GetDefaultFileExt();
    if (TOptions::Sole()->PortableVersion())
        return WithSlash(TAppInfo::DocumentsPath()) + TAppInfo::DefaultXoDBFileName() + ext;
    const QString base = WithSlash(TFileUtils::GetMyDocumentsPath()) + TAppInfo::DefaultXoDBFileName();
    if (QFileInfo::exists(base + ext))
        return base + ext;
    // An older file of the default name is upgraded when opened.
    for (int position = TXoDBFileUpgrader::CurrentPosition - 1; position >= 1; --position) {
        const QString older = base + TXoDBFileUpgrader::ChainLink(position).FileExt;
        if (QFileInfo::exists(older))
            return older;
    }
    return base + ext;
}

// ---- Copies -------------------------------------------------------------------------------------

bool TXoDBFileMgr::CopyFileSafely(const QString& ASource, const QString& ADest, QString& AError,
                                  const TPrepareCopyFunc& APrepare)
{
    if (!QFileInfo(ASource).isFile()) {
        AError = qt_error_string(ENOENT);
        return false;
    }
    // A file that a server or another program holds open is never renamed over.
    if (TXoDBFileReplacement::IsHeldOpen(ADest)) {
        AError = Format(TXoRSStore::Sole()->FileHeldOpenFmt(), ADest);
        return false;
    }
    // Nor is a name whose file a replacement cut short set aside: only the
    // file's open puts it back.
    if (const QString waiting = TXoDBFileReplacement::SetAsideFileWaiting(ADest); !waiting.isEmpty()) {
        AError = Format(TXoRSStore::Sole()->SetAsideFileWaitsFmt(), ADest, waiting);
        return false;
    }
    TXoDBFileReplacement::SweepLeftovers(ADest);
    // The copy is writable for its owner whatever the source was.
    return TFileUtils::CopyThroughTempFile(ASource, ADest, AError, true, APrepare);
}

TXoDBFileMgr::TCopyFileFunc TXoDBFileMgr::SetCopyFileFunc(TCopyFileFunc AFunc)
{
    TCopyFileFunc previous = std::move(CopyFileFunc());
    CopyFileFunc() = std::move(AFunc);
    return previous;
}

TXoDBFileMgr::TRemovableDriveFunc TXoDBFileMgr::SetRemovableDriveFunc(TRemovableDriveFunc AFunc)
{
    TRemovableDriveFunc previous = std::move(RemovableDriveFunc());
    RemovableDriveFunc() = std::move(AFunc);
    return previous;
}

TXoDBFileMgr::TRestoreStepObserver TXoDBFileMgr::SetRestoreStepObserver(TRestoreStepObserver AObserver)
{
    TRestoreStepObserver previous = std::move(RestoreStepObserver());
    RestoreStepObserver() = std::move(AObserver);
    return previous;
}

TXoDBFileMgr::TFreeSpaceFunc TXoDBFileMgr::SetFreeSpaceFunc(TFreeSpaceFunc AFunc)
{
    TFreeSpaceFunc previous = std::move(FreeSpaceFunc());
    FreeSpaceFunc() = std::move(AFunc);
    return previous;
}

// ---- Dialogs ------------------------------------------------------------------------------------

namespace {

// Shows the installed open or save dialog, starting from AFileName; true with
// the chosen file in AFileName.
bool RunFileDialog(bool ASave, const TXoFileDialogParams& AParams, QString& AFileName, QObject* AOwner)
{
    IXoDBFileMgrDialogs* dialogs = TXoDBFileMgrServices::Dialogs();
    if (!dialogs)
        return false;
    QString name = AFileName;
    const bool chosen =
        ASave ? dialogs->ExecuteSaveDialog(AParams, name, AOwner) : dialogs->ExecuteOpenDialog(AParams, name, AOwner);
    if (!chosen || name.isEmpty())
        return false;
    AFileName = name;
    return true;
}

// The folder the data-file dialogs start in: the open local file's, else the
// one a new file goes to by default (never the process's working folder).
QString DataFileDialogFolder()
{
    if (TXoDBFileBase* file = TXoDBFileBase::Sole(false)) {
        if (file->Active() && !file->NetworkMode() && !file->CloudMode()) {
            const QFileInfo info(file->FilePathName());
            if (QFileInfo(info.absolutePath()).isDir())
                return info.absolutePath();
        }
    }
    return QFileInfo(TXoDBFileMgr::GetDefaultNewFileName()).absolutePath();
}

TXoFileDialogParams DataFileDialogParams(const QString& ATitle, bool AForNewFile)
{
    TXoFileDialogParams params;
    params.Title = ATitle;
    params.InitialDir = DataFileDialogFolder();
    params.Filter = TXoDBFileUpgrader::GetXoDBFileFilter(AForNewFile);
    params.DefaultExt = TXoDBFileBase::SoleClass()->Prototype().GetDefaultFileExtWithoutDot();
    return params;
}

} // namespace

bool TXoDBFileMgr::ExecuteOpenDialog(QString& AFileName)
{
    AFileName.clear();
    return RunFileDialog(false, DataFileDialogParams(QString(), false), AFileName, FClient->GetDialogOwner());
}

bool TXoDBFileMgr::ExecuteNewDialog(QString& AFileName)
{
    QString name = AFileName;
    if (!RunFileDialog(true, DataFileDialogParams(TXoRSStore::Sole()->DialogTitleForNewFile(), true), name,
                       FClient->GetDialogOwner()))
        return false;
    AFileName = TXoDBFileUpgrader::AdjustNewFileName(name);
    return true;
}

bool TXoDBFileMgr::ExecuteSaveAsDialog(QString& AFileName, const QString& AInitialDir)
{
    TXoFileDialogParams params = DataFileDialogParams(TXoRSStore::Sole()->DialogTitleForSaveAsFile(), true);
    if (!AInitialDir.isEmpty())
        params.InitialDir = AInitialDir;
    QString name;
    if (!AFileName.isEmpty() && QFileInfo(QFileInfo(AFileName).absolutePath()).isDir() && !QFileInfo::exists(AFileName))
        name = AFileName;
    if (!RunFileDialog(true, params, name, FClient->GetDialogOwner()))
        return false;
    AFileName = name;
    return true;
}

bool TXoDBFileMgr::ExecuteSaveAsCorvellanPIMFileDialog(QString& AFileName)
{
    TXoFileDialogParams params;
    params.Title = TXoRSStore::Sole()->DialogTitleForSaveAsFile();
    params.Filter = Format(TXoRSStore::Sole()->XoDBFileFilterFmt(), TLocal::Sole()->CorvellanPIMProductName(),
                           QStringLiteral("*.cvqw"));
    params.DefaultExt = QStringLiteral("cvqw");
    QString name;
    if (!RunFileDialog(true, params, name, FClient->GetDialogOwner()))
        return false;
    AFileName = name;
    return true;
}

// ---- What is open ------------------------------------------------------------------------------

bool TXoDBFileMgr::FileOpening(const QString& AFileName)
{
    QString server, dbFile, user, password, account;
    TXoUtils::ExtractDataSource(AFileName, server, dbFile, user, password, account);
    if (!account.isEmpty())
        return IsConnectingToCloudServer(account, user);
    if (!server.isEmpty())
        return IsConnectingToServer(server, dbFile, user);
    TXoDBFileBase* dbFile2 = TXoDBFileBase::Sole(false);
    return dbFile2 && dbFile2->Active() && !dbFile2->NetworkMode() && SamePath(dbFile2->FilePathName(), dbFile);
}

bool TXoDBFileMgr::IsConnectingToServer(const QString& AServer, const QString& AFilePathName, const QString& AUsername)
{
    TXoDBFileBase* dbFile = TXoDBFileBase::Sole(false);
    return dbFile && dbFile->Active() && dbFile->CloudAccountID().isEmpty() &&
           dbFile->Server().compare(AServer, Qt::CaseInsensitive) == 0 && dbFile->FilePathName() == AFilePathName &&
           dbFile->UserName().compare(AUsername, Qt::CaseInsensitive) == 0;
}

bool TXoDBFileMgr::IsConnectingToCloudServer(const QString& ACloudAccountID, const QString& AUsername)
{
    TXoDBFileBase* dbFile = TXoDBFileBase::Sole(false);
    return dbFile && dbFile->Active() && !dbFile->CloudAccountID().isEmpty() &&
           dbFile->CloudAccountID().compare(ACloudAccountID, Qt::CaseInsensitive) == 0 &&
           dbFile->UserName().compare(AUsername, Qt::CaseInsensitive) == 0;
}

// ---- Open ---------------------------------------------------------------------------------------

bool TXoDBFileMgr::Open(const QString& AFileName)
{
    QString server, dbFile, user, password, account;
    TXoUtils::ExtractDataSource(AFileName, server, dbFile, user, password, account);
    if (!account.isEmpty())
        return ConnectToCloudServer(account, server, dbFile, user, password);
    if (server.isEmpty())
        return OpenLocalFile(dbFile, true);
    if (IsConnectingToServer(server, dbFile, user))
        return false;
    QString host;
    int32_t port = 0;
    TDBUtils::ExtractServerPort(server, host, port);
    if (TDBUtils::IsLocalHostServer(host) && FileOpening(dbFile)) {
        // The local server takes the file only when this program lets it go.
        if (!FClient->CanCloseDBFile())
            return false;
        FClient->BeforeCloseDBFile();
        SoleDBFile()->Close({}, true, false);
        UpdateAppTitle();
    }
    return ConnectToServer(server, dbFile, user, password);
}

bool TXoDBFileMgr::CheckToBeOpenedPassword(const QString& APassword)
{
    return FToBeOpenedXoDBFile && FToBeOpenedXoDBFile->IsValidPassword(APassword);
}

bool TXoDBFileMgr::AskPasswordOfDecryptedCopy(const QString& AFileName, const QString& ACopyName, QString& APassword)
{
    // Only a login on the copy lets it take the file's name: a copy that no
    // class of the program can check is refused as a file of another kind.
    const TDBFileClass fileClass = TXoDBFileUpgrader::AutoDetectFileType(AFileName);
    if (!fileClass)
        throw EqvDBInvalidFileFormat(TqvRSStore::Sole()->InvalidFileFormat());
    const std::unique_ptr<TXoDBFileBase> copy = fileClass->Create();
    IXoDBFileMgrDialogs* dialogs = TXoDBFileMgrServices::Dialogs();
    return copy->CheckWithLogin(ACopyName, APassword,
                                [this, dialogs, &AFileName](const TXoCheckPasswordFunc& ACheck, QString& ATyped) {
                                    return dialogs && dialogs->ExecuteLoginForm(AFileName, ATyped, QString(), ACheck,
                                                                                FAllowRememberFilePassword,
                                                                                FClient->GetDialogOwner());
                                });
}

bool TXoDBFileMgr::RepairOrShowWizard(const QString& AFileName, QString& APassword)
{
    IXoDBFileRepairService* repair = TXoDBFileMgrServices::Repair();
    if (!repair)
        return false;
    switch (repair->Repair(AFileName, APassword, true)) {
    case TFileRepairResult::frrSuccess:
        return true;
    case TFileRepairResult::frrFailure:
        return repair->ExecuteRepairWizard(AFileName, APassword, FClient->GetDialogOwner());
    case TFileRepairResult::frrInvalidPassword:
        break;
    }
    return false;
}

bool TXoDBFileMgr::OpenLocalFile(const QString& AFileName, bool AAllowRetryFormat1)
{
    const TXoProc beforeClose = BeforeClosePrevConnProc();
    IXoDBFileMgrDialogs* dialogs = TXoDBFileMgrServices::Dialogs();
    QObject* owner = FClient->GetDialogOwner();
    TXoRSStore* texts = TXoRSStore::Sole();

    // 2-3: the file open now, a refusal, or a missing file.
    if (!AFileName.isEmpty() && FileOpening(AFileName))
        return false;
    if (!FClient->CanCloseDBFile())
        return false;
    QString fileName = AFileName;
    // A file that a replacement cut short (a crash) left aside takes its name again.
    TXoDBFileReplacement::PutBackSetAsideFile(fileName);
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile()) {
        if (!ExecuteOpenDialog(fileName) || FileOpening(fileName))
            return false;
    }
    fileName = QFileInfo(fileName).absoluteFilePath();
    // What work on the file that died left beside it goes now, whatever this
    // open comes to (a decrypted copy of a program killed at the password
    // prompt among it); a mark of the engine's backup lock is left to the
    // connections that end the lock.
    TXoDBFileReplacement::SweepLeftovers(fileName, TXoDBFileReplacement::BackupLockMark());

    // 4: files of the automatic-backup folder are opened from a copy elsewhere.
    const QString autoBackupPath = WithSlash(TOptions::Sole()->AutoBackupPath());
    if (SamePath(FolderOf(fileName), autoBackupPath)) {
        const QString documents = WithSlash(TFileUtils::GetMyDocumentsPath());
        QString copyName;
        do {
            ShowInfo(texts->CannotOpenFileInAutoBackupDir());
            copyName = GetUnusedFileName(documents + GetOriginalNameOfAutoBackupFile(QFileInfo(fileName).fileName()));
            if (!ExecuteSaveAsDialog(copyName, documents))
                return false;
        } while (SamePath(FolderOf(copyName), autoBackupPath));
        QString error;
        if (!CopyFile(fileName, copyName, error)) {
            ShowInfo(Format(texts->CannotCopyFileFmt(), fileName, copyName, error));
            return false;
        }
        fileName = QFileInfo(copyName).absoluteFilePath();
    }

    // 5: a read-only file of the current format.
    if (TXoDBFileUpgrader::AutoDetectFileType(fileName) == TXoDBFileBase::SoleClass() &&
        TFileUtils::IsReadOnlyFile(fileName)) {
        if (!dialogs || !dialogs->ExecuteQueryOpenReadOnlyFileForm(fileName, owner))
            return false;
    }

    // 6: the password.
    QString password =
        FAllowRememberFilePassword ? TXoRememberedPasswordManager::GetPasswordForOpenFile(fileName) : QString();

    // 7: whole-file encryption. The file takes its decrypted form only once a
    // login on the decrypted copy succeeded: a cancelled or failed login, a
    // copy that fails its check for another reason (told as the open would
    // tell it), or a program killed meanwhile, leaves it as it was. Its clear
    // form is its owner's alone; the encrypted form's mode comes back when it
    // is encrypted again.
    bool encrypted = false;
    bool accessFile = false;
    bool accessBased = false;
    bool requireRepair = false;
    int encryptedMode = -1;
    try {
        FToBeOpenedXoDBFile = std::make_unique<TToBeOpenedXoDBFile>(fileName);
        TToBeOpenedXoDBFile& toBeOpened = *FToBeOpenedXoDBFile;
        encrypted = toBeOpened.IsEncryptedFile();
        accessFile = toBeOpened.IsAccessFile();
        accessBased = IsAccessBased(toBeOpened);
        requireRepair = accessBased && toBeOpened.RequireRepair();
        if (encrypted && !requireRepair) {
            if (toBeOpened.RequirePassword() && !toBeOpened.IsValidPassword(password)) {
                password.clear();
                const bool given =
                    dialogs && dialogs->ExecuteLoginForm(
                                   fileName, password, QString(),
                                   [this](const QString& APassword) { return CheckToBeOpenedPassword(APassword); },
                                   FAllowRememberFilePassword, owner);
                if (!given) {
                    FToBeOpenedXoDBFile.reset();
                    return false;
                }
            }
            struct stat info = {};
            if (::fstat(toBeOpened.FileStream().handle(), &info) == 0)
                encryptedMode = int(info.st_mode & 07777);
            bool givenUp = false;
            toBeOpened.Decrypt(password, [&](const QString& ACopyName) {
                givenUp = !AskPasswordOfDecryptedCopy(fileName, ACopyName, password);
                return !givenUp;
            });
            if (givenUp) {
                FToBeOpenedXoDBFile.reset();
                return false;
            }
        }
        FToBeOpenedXoDBFile.reset();
    } catch (const EqvDBInvalidFileFormat&) {
        FToBeOpenedXoDBFile.reset();
        ShowInfo(Format(texts->InvalidFileFormatFmt(), fileName, TAppInfo::ProductName()));
        return false;
    } catch (const Exception& e) {
        FToBeOpenedXoDBFile.reset();
        ShowCannotOpen(fileName, e.Message());
        return false;
    }

    // 8: a damaged file. One repair per open: a file that the repair cannot
    // make openable is reported instead of repaired again and again.
    bool repaired = false;
    if (requireRepair && (encrypted || TXoUtils::XoDBFileExtMatches(fileName))) {
        if (!RepairOrShowWizard(fileName, password))
            return false;
        repaired = true;
    }

    // 9: an older format.
    QString toOpen;
    try {
        toOpen = TXoDBFileUpgrader::Upgrade(fileName, nullptr, QString(), true);
    } catch (const Exception& e) {
        ShowCannotOpen(fileName, e.Message());
        return false;
    }
    if (toOpen.isEmpty())
        return false;

    // 10: the open loop.
    TXoDBFileBase* dbFile = SoleDBFile();
    if (dbFile->Active() && !dbFile->NetworkMode() && SamePath(dbFile->FilePathName(), toOpen))
        return false;
    bool askPassword = false;
    for (;;) {
        if (askPassword) {
            if (encrypted && accessBased) {
                if (!RepairOrShowWizard(toOpen, password))
                    return false;
            } else {
                password.clear();
                if (!dialogs ||
                    !dialogs->ExecuteLoginForm(toOpen, password, QString(), {}, FAllowRememberFilePassword, owner))
                    return false;
            }
        }
        try {
            dbFile->Open(toOpen, password, beforeClose);
            break;
        } catch (const EqvDBInvalidPassword&) {
            askPassword = true;
        } catch (const EXoDBFileNotCloseOK&) {
            try {
                TMgrBusy busy(dialogs);
                dbFile->Repair(toOpen, password, password);
                dbFile->Open(toOpen, password, beforeClose);
                break;
            } catch (const Exception& e) {
                ShowCannotOpen(toOpen, e.Message());
                return false;
            }
        } catch (const EqvADOObjectCreateError& e) {
            ShowCannotOpen(toOpen, e.Message());
            return false;
        } catch (const EqvDBCannotOpenRemoteFile& e) {
            ShowInfo(e.Message());
            return false;
        } catch (const Exception& e) {
            QString base, ext;
            SplitExt(toOpen, base, ext);
            const QString format1File = base + TXoDBFileUpgrader::ChainLink(0).FileExt;
            if (AAllowRetryFormat1 && ext.compare(TXoDBFileUpgrader::ChainLink(1).FileExt, Qt::CaseInsensitive) == 0 &&
                QFileInfo(format1File).isFile()) {
                // The damaged file is set aside whole under its ".invalid" name;
                // when that fails it stays where it is.
                QString error;
                if (!RenameOver(toOpen, toOpen + QStringLiteral(".invalid"), error))
                    ReportHandledError(QStringLiteral("TXoDBFileMgr: setting aside ") + toOpen,
                                       std::make_exception_ptr(EInOutError(error)));
                return OpenLocalFile(format1File, false);
            }
            if ((encrypted && accessBased) || (accessFile && TXoUtils::XoDBFileExtMatches(toOpen))) {
                if (repaired) {
                    ShowCannotOpen(toOpen, e.Message());
                    return false;
                }
                if (!RepairOrShowWizard(toOpen, password))
                    return false;
                repaired = true;
                askPassword = false;
                continue;
            }
            ShowInfo(Format(texts->InvalidFileFormatFmt(), toOpen, TAppInfo::ProductName()));
            return false;
        }
    }

    if (encrypted && encryptedMode >= 0 && SamePath(toOpen, fileName))
        dbFile->SetEncryptedFileMode(encryptedMode);

    // 11: the user interface and the recently used list.
    FClient->AfterOpenDBFile();
    if (TXoRecentFiles* item = FClient->GetRecentFilesItem()) {
        item->SetMaxCount(TOptions::Sole()->RecentFilesMaxCount());
        if (!AFileName.isEmpty() && !SamePath(AFileName, toOpen))
            item->Remove(AFileName);
        if (CanBeRecentFile(toOpen))
            item->Add(toOpen);
    }
    StoreRecentFiles();
    return true;
}

// ---- Open at start-up, the start form ----------------------------------------------------------------

bool TXoDBFileMgr::OpenLastFile(bool AAllowRememberFilePassword)
{
    struct TRememberScope {
        bool& Flag;
        TRememberScope(bool& AFlag, bool AValue) : Flag(AFlag) { Flag = AValue; }
        ~TRememberScope() { Flag = false; }
    } rememberScope(FAllowRememberFilePassword, AAllowRememberFilePassword);

    IXoDBFileMgrApplication* app = TXoDBFileMgrServices::Application();
    QString toOpen = app ? app->ToBeOpenedFilePathName() : QString();
    bool createWhenMissing = false;
    TXoRecentFiles* item = FClient->GetRecentFilesItem();
    if (toOpen.isEmpty()) {
        if (!item || item->Count() == 0) {
            const QString demo = TAppInfo::DemoFile();
            if (QFileInfo(demo).isFile()) {
                toOpen = FolderOf(demo) + Format(TXoRSStore::Sole()->CopiedNameFmt(), QFileInfo(demo).fileName());
                if (!QFileInfo::exists(toOpen)) {
                    QString error;
                    if (!CopyFile(demo, toOpen, error))
                        ShowInfo(Format(TXoRSStore::Sole()->CannotCopyFileFmt(), demo, toOpen, error));
                    else
                        TFileUtils::SetFileReadOnly(toOpen, false);
                }
            } else {
                toOpen = GetDefaultNewFileName();
                createWhenMissing = true;
            }
        } else
            toOpen = item->Item(0);
    }

    QString server, dbFile, user, password, account;
    TXoUtils::ExtractDataSource(toOpen, server, dbFile, user, password, account);
    if (account.isEmpty() && server.isEmpty() &&
        TXoDBFileUpgrader::AutoDetectFileType(dbFile) != TXoDBFileBase::SoleClass()) {
        // A copy upgraded earlier beside the older file.
        QString base, ext;
        SplitExt(dbFile, base, ext);
        const QString upgraded = base + TXoDBFileBase::SoleClass()->Prototype().GetDefaultFileExt();
        if (QFileInfo(upgraded).isFile())
            dbFile = upgraded;
    }
    bool opened = false;
    if (account.isEmpty() && server.isEmpty())
        TXoDBFileReplacement::PutBackSetAsideFile(dbFile);
    if (!account.isEmpty())
        opened = ConnectToCloudServer(account, server, dbFile, user, password);
    else if (!server.isEmpty())
        opened = ConnectToServer(server, dbFile, user, password);
    else if (QFileInfo(dbFile).isFile()) {
        if (TFileUtils::CanWriteFile(dbFile))
            opened = Open(dbFile);
    } else if (createWhenMissing && !dbFile.isEmpty())
        opened = New(dbFile);
    if (opened)
        return true;
    return RunStartupForm(false, false, false);
}

bool TXoDBFileMgr::RunStartupForm(bool AConnectToServer, bool AConnectToCloud, bool ATerminateOnCancel)
{
    IXoDBFileMgrDialogs* dialogs = TXoDBFileMgrServices::Dialogs();
    for (;;) {
        TXoDBFileBase* dbFile = TXoDBFileBase::Sole(false);
        if (dbFile && dbFile->Active())
            return true;
        TXoStartupChoice choice;
        if (!dialogs ||
            !dialogs->ExecuteStartupForm(this, AConnectToServer, AConnectToCloud, choice, FClient->GetDialogOwner())) {
            if (ATerminateOnCancel)
                if (IXoDBFileMgrApplication* app = TXoDBFileMgrServices::Application())
                    app->Terminate();
            return false;
        }
        // The connect is started once.
        AConnectToServer = false;
        AConnectToCloud = false;
        CarryOutStartupChoice(choice);
    }
}

bool TXoDBFileMgr::CarryOutStartupChoice(const TXoStartupChoice& AChoice)
{
    if (!AChoice.CloudAccountID.isEmpty())
        return ConnectToCloudServer(AChoice.CloudAccountID, AChoice.Server, AChoice.FilePathName, AChoice.Username,
                                    AChoice.UserPassword);
    if (!AChoice.Server.isEmpty())
        return ConnectToServer(AChoice.Server, AChoice.FilePathName, AChoice.Username, AChoice.UserPassword);
    if (QFileInfo(AChoice.FilePathName).isFile() && !AChoice.CreateNewFile)
        return Open(AChoice.FilePathName);
    return New(AChoice.FilePathName);
}

bool TXoDBFileMgr::CloseOpenedFile(bool AConnectToServer, bool AConnectToCloud)
{
    if (!FClient->CanCloseDBFile())
        return false;
    FClient->BeforeCloseDBFile();
    SoleDBFile()->Close({}, true, false);
    UpdateAppTitle();
    return RunStartupForm(AConnectToServer, AConnectToCloud, true);
}

// ---- New, save as --------------------------------------------------------------------------------

bool TXoDBFileMgr::New(const QString& AFileName)
{
    if (!FClient->CanCloseDBFile())
        return false;
    QString fileName = AFileName;
    if (fileName.isEmpty() && !ExecuteNewDialog(fileName))
        return false;
    TXoDBFileBase* dbFile = SoleDBFile();
    try {
        TMgrBusy busy(TXoDBFileMgrServices::Dialogs());
        dbFile->New(fileName, QString(), BeforeClosePrevConnProc());
    } catch (const Exception& e) {
        ShowInfo(Format(TXoRSStore::Sole()->CannotCreateXoDBFileFmt(), fileName, e.Message()));
        return false;
    }
    if (TOptions::Sole()->NetworkVersion()) {
        // The local database server serves the new file.
        const QString path = dbFile->FilePathName();
        dbFile->TempClose();
        TCSOptions* csOptions = TCSOptions::Sole();
        QString server = QStringLiteral("localhost");
        if (csOptions->DBPort() != TCSOptions::DefaultDBPort)
            server += QLatin1Char('/') + QString::number(csOptions->DBPort());
        const QString user = QStringLiteral("SYSDBA");
        const QString userPassword = csOptions->SYSDBAPassword();
        const bool connected = ConnectToServer(server, path, user, userPassword);
        if (connected) {
            TXoRememberedPasswordManager::SaveUsernameAndPasswordForConnectServer(dbFile->Server(), path, user,
                                                                                  userPassword);
            TXoRememberedPasswordManager::SavePasswordForUser(dbFile->Server(), path, user, userPassword);
            if (IXoDBFileMgrApplication* app = TXoDBFileMgrServices::Application())
                app->PostRunUserManager();
        }
        return connected;
    }
    FClient->AfterOpenDBFile();
    AddRecentFile(dbFile->FilePathName(), false);
    StoreRecentFiles();
    return true;
}

bool TXoDBFileMgr::SaveAs()
{
    if (!FClient->CanCloseDBFile())
        return false;
    QString newName;
    if (!ExecuteSaveAsDialog(newName, QString()))
        return false;
    TXoDBFileBase* dbFile = SoleDBFile();
    const TOpenedFile opened = TOpenedFile::Of(*dbFile);
    const QString path = opened.FilePathName;
    if (SamePath(newName, path) || !CloseForCopy(newName))
        return false;
    QString error;
    if (!CopyOfDataFile(path, newName, error)) {
        // A copy that failed is not a saved copy, although the file opens again.
        ShowInfo(Format(TXoRSStore::Sole()->CannotCopyFileFmt(), path, newName, error));
        if (OpenAgain([&] { opened.Reopen(*dbFile); }, path)) {
            AddRecentFile(path, false);
            StoreRecentFiles();
        }
        return false;
    }
    // A copy that cannot be opened (no room to decrypt it) goes again, which
    // also gives back the room that opening the file that was open needs.
    if (!OpenAgain([&] { opened.Reopen(*dbFile, newName, opened.Password); }, newName)) {
        if (dbFile->Active())
            dbFile->TempClose();
        if (!QFile::remove(newName))
            ReportHandledError(QStringLiteral("TXoDBFileMgr::SaveAs: removing ") + newName,
                               std::make_exception_ptr(EInOutError(newName)));
        OpenAgain([&] { opened.Reopen(*dbFile); }, path);
        return false;
    }
    AddRecentFile(newName, false);
    StoreRecentFiles();
    return true;
}

bool TXoDBFileMgr::SaveAsCorvellanPIMFile()
{
    if (!FClient->CanCloseDBFile())
        return false;
    QString newName;
    if (!ExecuteSaveAsCorvellanPIMFileDialog(newName))
        return false;
    TXoDBFileBase* dbFile = SoleDBFile();
    const TOpenedFile opened = TOpenedFile::Of(*dbFile);
    const QString path = opened.FilePathName;
    if (SamePath(newName, path) || !CloseForCopy(newName))
        return false;
    QString error;
    const bool copied = CopyOfDataFile(path, newName, error);
    if (!copied)
        ShowInfo(Format(TXoRSStore::Sole()->CannotCopyFileFmt(), path, newName, error));
    return OpenAgain([&] { opened.Reopen(*dbFile); }, path) && copied;
}

// ---- Password -------------------------------------------------------------------------------------

void TXoDBFileMgr::ChangePassword()
{
    TXoDBFileBase* dbFile = SoleDBFile();
    if (dbFile->NetworkMode()) {
        if (TqvConnectionBase* conn = dbFile->Conn())
            if (std::shared_ptr<IDBUserManager> users = conn->UserManager())
                if (users->GetConnectedUserNames().size() > 1) {
                    ShowInfo(Format(TXoRSStore::Sole()->CannotChangePasswordBecauseAnotherUserConnectedFmt(),
                                    dbFile->FileNameOnly()));
                    return;
                }
    }
    IXoDBFileMgrDialogs* dialogs = TXoDBFileMgrServices::Dialogs();
    const QString oldPassword = dbFile->Password();
    QString newPassword;
    if (!dialogs || !dialogs->ExecuteChangePasswordForm(oldPassword, newPassword, FClient->GetDialogOwner()))
        return;
    if (newPassword != oldPassword)
        dbFile->ChangePassword(oldPassword, newPassword);
}

// ---- Servers -------------------------------------------------------------------------------------

bool TXoDBFileMgr::ConnectToServer(const QString& AServer, const QString& AFilePathName, const QString& AUsername,
                                   const QString& AUserPassword)
{
    if (IsConnectingToServer(AServer, AFilePathName, AUsername))
        return false;
    if (!FClient->CanCloseDBFile())
        return false;
    IXoDBFileMgrDialogs* dialogs = TXoDBFileMgrServices::Dialogs();
    QObject* owner = FClient->GetDialogOwner();
    QString server = AServer;
    QString dbFileName = AFilePathName;
    QString user = AUsername;
    QString userPassword = AUserPassword;
    if (server.isEmpty()) {
        if (!dialogs || !dialogs->ExecuteConnectToServerForm(server, dbFileName, user, userPassword, owner))
            return false;
        if (IsConnectingToServer(server, dbFileName, user))
            return false;
    }
    TXoDBFileBase* dbFile = SoleDBFile();
    QString filePassword;
    bool askConnection = userPassword.isEmpty();
    bool askFilePassword = false;
    bool needUpgrade = false;
    bool backupDied = false;
    for (;;) {
        if (askConnection) {
            if (!dialogs || !dialogs->ExecuteConnectToServerForm(server, dbFileName, user, userPassword, owner))
                return false;
        } else if (askFilePassword) {
            filePassword.clear();
            if (!dialogs || !dialogs->ExecuteLoginServerForm(QString(), server, dbFileName, user, userPassword,
                                                             filePassword, owner))
                return false;
        } else if (needUpgrade) {
            try {
                dbFileName = TXoDBFileUpgrader::Upgrade(dbFileName, nullptr, QString(), true);
            } catch (const Exception& e) {
                ShowInfo(e.Message());
                return false;
            }
            if (dbFileName.isEmpty())
                return false;
        }
        askConnection = askFilePassword = needUpgrade = false;
        server = TDBUtils::GetRealLocalHostServer(server);
        // The local server's file is this machine's: a backup of a program
        // that died is known by its dead work folder, which stays until its
        // lock was ended; what else interrupted work left beside the file
        // goes while the server does not hold it yet (once it holds the file,
        // it holds the file's second name in a work folder too), a file that
        // a replacement cut short left aside first taking its name again.
        if (TDBUtils::IsLocalHostServer(server)) {
            backupDied =
                TXoDBFileReplacement::WorkDiedBeside(dbFileName, TXoDBFileReplacement::BackupLockMark()) || backupDied;
            TXoDBFileReplacement::PutBackSetAsideFile(dbFileName);
            TXoDBFileReplacement::SweepLeftovers(dbFileName, TXoDBFileReplacement::BackupLockMark());
        }
        try {
            dbFile->ConnectToServer(server, dbFileName, user, userPassword, filePassword, BeforeClosePrevConnProc());
            server = dbFile->Server();
            break;
        } catch (const EqvDBInvalidPassword&) {
            askFilePassword = true;
        } catch (const EqvDBInvalidFileFormat& e) {
            ShowInfo(e.Message());
            if (IXoDBFileMgrApplication* app = TXoDBFileMgrServices::Application())
                app->ShowConnectToServerHelp();
            askConnection = true;
        } catch (const EqvDBException& e) {
            ShowInfo(e.Message());
            askConnection = true;
        } catch (const EXoDBFileCannotUpgrade& e) {
            ShowInfo(e.Message());
            return false;
        } catch (const EXoDBFileNeedUpgrade&) {
            needUpgrade = true;
        } catch (const Exception&) {
            ShowInfo(Format(TqvRSStore::Sole()->CannotConnectToServerFmt(), server));
            return false;
        }
    }
    FClient->AfterOpenDBFile();
    if (TOptions::Sole()->NetworkVersion()) {
        QString host;
        int32_t port = 0;
        TDBUtils::ExtractServerPort(server, host, port);
        if (TDBUtils::IsLocalHostServer(host))
            TCSOptions::Sole()->SetDBFile(dbFileName);
    }
    // What interrupted work left beside the local server's file goes: the
    // backup lock of a program that died first; its mark stays while the
    // lock may be on.
    if (TDBUtils::IsLocalHostServer(server)) {
        const bool lockEnded = EndDeadBackupLock(*dbFile, backupDied);
        TXoDBFileReplacement::SweepLeftovers(dbFileName,
                                             lockEnded ? QString() : TXoDBFileReplacement::BackupLockMark());
    }
    AddRecentFile(TDBUtils::GenerateDataSource(server, dbFileName), true);
    StoreRecentFiles();
    return true;
}

bool TXoDBFileMgr::ConnectToCloudServer(const QString& ACloudAccountID, const QString& AServer,
                                        const QString& AFilePathName, const QString& AUsername,
                                        const QString& AUserPassword)
{
    if (IsConnectingToCloudServer(ACloudAccountID, AUsername))
        return false;
    if (!FClient->CanCloseDBFile())
        return false;
    IXoDBFileMgrDialogs* dialogs = TXoDBFileMgrServices::Dialogs();
    QObject* owner = FClient->GetDialogOwner();
    QString account = ACloudAccountID;
    QString server = AServer;
    QString dbFileName = AFilePathName;
    QString user = AUsername;
    QString userPassword = AUserPassword;
    if (account.isEmpty()) {
        if (!dialogs || !dialogs->ExecuteConnectToCloudForm(account, server, dbFileName, user, userPassword, owner))
            return false;
        if (IsConnectingToCloudServer(account, user))
            return false;
    }
    TXoDBFileBase* dbFile = SoleDBFile();
    QString filePassword;
    bool askConnection = userPassword.isEmpty();
    bool askFilePassword = false;
    for (;;) {
        if (askConnection) {
            if (!dialogs || !dialogs->ExecuteConnectToCloudForm(account, server, dbFileName, user, userPassword, owner))
                return false;
        } else if (askFilePassword) {
            filePassword.clear();
            if (!dialogs ||
                !dialogs->ExecuteLoginServerForm(account, server, dbFileName, user, userPassword, filePassword, owner))
                return false;
        }
        askConnection = askFilePassword = false;
        try {
            dbFile->ConnectToCloudServer(account, server, dbFileName, user, userPassword, filePassword,
                                         BeforeClosePrevConnProc());
            break;
        } catch (const EqvDBInvalidPassword&) {
            askFilePassword = true;
        } catch (const EqvDBException& e) {
            ShowInfo(e.Message());
            askConnection = true;
        } catch (const EXoDBFileCannotUpgrade& e) {
            ShowInfo(e.Message());
            return false;
        } catch (const EXoDBFileNeedUpgrade& e) {
            ShowInfo(e.Message());
            return false;
        } catch (const Exception&) {
            ShowInfo(Format(TqvRSStore::Sole()->CannotConnectToServerFmt(), server));
            return false;
        }
    }
    FClient->AfterOpenDBFile();
    AddRecentFile(TDBUtils::GenerateCloudDataSource(account), true);
    StoreRecentFiles();
    return true;
}

// ---- Backup ----------------------------------------------------------------------------------------

bool TXoDBFileMgr::BackupToFiles(const QString& ASource, const QStringList& ABackupToFiles, qint64 AReserve,
                                 const TPrepareCopyFunc& APrepare)
{
    const QString sourceFolder = QFileInfo(ASource).absolutePath();
    const qint64 size = QFileInfo(ASource).size();
    for (const QString& target : ABackupToFiles) {
        // A copy beside the data file leaves the room the file needs to be
        // opened again (its decrypted copy).
        const QString targetFolder = QFileInfo(target).absolutePath();
        if (AReserve > 0 && SameFileSystem(sourceFolder, targetFolder) && FreeSpace(targetFolder) - size < AReserve)
            return false;
        QString error;
        if (!CopyFile(ASource, target, error, APrepare))
            return false;
    }
    return true;
}

bool TXoDBFileMgr::Backup(const QString& ABackupToFile)
{
    return Backup(QStringList{ABackupToFile});
}

bool TXoDBFileMgr::Backup(const QStringList& ABackupToFiles)
{
    TXoDBFileBase* dbFile = SoleDBFile();
    const QString path = dbFile->FilePathName();
    // A backup onto the data file itself has nothing to do, whether the file
    // is open here or on a server: it never replaces the file under its engine.
    for (const QString& target : ABackupToFiles)
        if (SamePath(target, path))
            return true;
    if (dbFile->ConnectedToLocalServer()) {
        // The database stays open on the server: its file is copied while
        // the engine writes changes aside (its backup lock), and each copy is
        // marked as a database of its own before it takes its name, so that
        // no copy at its name carries the lock. A work folder beside the file
        // shows while the lock is this program's: a program that dies
        // holding it, or whose end of the lock fails, leaves the folder dead,
        // and the next connection to the file through the local server ends
        // the lock (ConnectToServer). It also names the copies, whose
        // temporary files that connection removes.
        if (!QFileInfo(path).isReadable())
            return false;
        const TXoDBFileCopies copies(path, ABackupToFiles);
        TXoDBFileWorkFolder* work = copies.Work();
        if (!work || !work->Mark(TXoDBFileReplacement::BackupLockMark()))
            return false;
        // A program that is ending the lock of a backup that died would end
        // this one's too.
        if (TXoDBFileReplacement::WorkAliveBeside(path, KEndingBackupLockMark, work->Path())) {
            ReportHandledError(
                QStringLiteral("TXoDBFileMgr::Backup"),
                std::make_exception_ptr(EInOutError(Format(TXoRSStore::Sole()->FileHeldOpenFmt(), path))));
            return false;
        }
        TqvConnectionBase* conn = dbFile->Conn();
        try {
            // The watcher of the engine's change file runs before the lock
            // is taken, or the lock is not taken (no thread for it).
            const TChangeFileHider hider(path);
            TqvTransactionScope trans(*conn);
            conn->ExecuteNonQuery(QStringLiteral("ALTER DATABASE BEGIN BACKUP"));
            trans.Commit();
        } catch (const std::exception&) {
            ReportHandledError(QStringLiteral("TXoDBFileMgr::Backup: locking ") + path);
            return false;
        }
        bool copied = BackupToFiles(path, ABackupToFiles, 0, FixUpLockedCopy);
        try {
            TqvTransactionScope trans(*conn);
            conn->ExecuteNonQuery(QStringLiteral("ALTER DATABASE END BACKUP"));
            trans.Commit();
        } catch (const Exception&) {
            ReportHandledError(QStringLiteral("TXoDBFileMgr::Backup: unlocking ") + path);
            // The lock may stay: the folder stays as that of a program that
            // died holding it, for the next connection to end it.
            work->LeaveDead();
            copied = false;
        }
        return copied;
    }
    const TOpenedFile opened = TOpenedFile::Of(*dbFile);
    FClient->BeforeCloseDBFile();
    bool result = false;
    try {
        dbFile->Close({}, true, false);
        // The copies are named beside the file while they are made, so that
        // the next open removes their temporary files if this program dies.
        const TXoDBFileCopies copies(path, ABackupToFiles);
        // A password-protected file is decrypted again to be opened: that
        // room stays free.
        result = BackupToFiles(path, ABackupToFiles, opened.Password.isEmpty() ? 0 : QFileInfo(path).size());
    } catch (const Exception&) {
        ReportHandledError(QStringLiteral("TXoDBFileMgr::Backup: ") + path);
    }
    // The file is opened again whatever happened to the copies.
    return OpenAgain([&] { opened.Reopen(*dbFile); }, path) && result;
}

void TXoDBFileMgr::AutoBackup(const QString& AFileName)
{
    const QString folder = WithSlash(TOptions::Sole()->AutoBackupPath());
    if (folder.isEmpty() || AFileName.isEmpty())
        return;
    const QString target = folder + QFileInfo(AFileName).fileName();
    if (SamePath(target, AFileName))
        return;
    if (QFileInfo::exists(target) && InRemovableDrive(folder)) {
        // On removable drives at most one backup per day of change.
        if (QFileInfo(AFileName).lastModified().date() == QFileInfo(target).lastModified().date())
            return;
    }
    if (!QDir().mkpath(folder))
        return;
    if (QFileInfo::exists(target)) {
        QString base, ext;
        SplitExt(target, base, ext);
        const QString old = base + QStringLiteral("-old") + ext;
        const QString old2 = base + QStringLiteral("-old-2") + ext;
        QString error;
        if (QFileInfo::exists(old) && !RenameOver(old, old2, error))
            ReportHandledError(QStringLiteral("TXoDBFileMgr::AutoBackup"), std::make_exception_ptr(EInOutError(error)));
        if (!RenameOver(target, old, error))
            ReportHandledError(QStringLiteral("TXoDBFileMgr::AutoBackup"), std::make_exception_ptr(EInOutError(error)));
    }
    QString error;
    if (!CopyFile(AFileName, target, error))
        ReportHandledError(QStringLiteral("TXoDBFileMgr::AutoBackup"), std::make_exception_ptr(EInOutError(error)));
}

namespace {

class TAutoBackupService : public IXoAutoBackup {
public:
    void AutoBackup(const QString& AFilePathName) override { TXoDBFileMgr::AutoBackup(AFilePathName); }
};

} // namespace

void TXoDBFileMgr::RegisterAutoBackup()
{
    TXoDBFileServices::SetAutoBackup(std::make_shared<TAutoBackupService>());
}

// ---- Restore ----------------------------------------------------------------------------------------

TRestoreResult TXoDBFileMgr::Restore(const QString& ABackupFile, const QString& AFileName)
{
    // The open file closes on the way: a refusal (an editor with unsaved
    // changes) restores nothing, and answers as a cancelled password does.
    if (!FClient->CanCloseDBFile())
        return TRestoreResult::rrInvalidPassword;
    TXoRSStore* texts = TXoRSStore::Sole();
    IXoDBFileMgrDialogs* dialogs = TXoDBFileMgrServices::Dialogs();
    QObject* owner = FClient->GetDialogOwner();
    const QString invalidFormat = Format(texts->InvalidBackupFileFormatFmt(), ABackupFile, TAppInfo::ProductName());

    // 1: the backup is decrypted and upgraded in a private folder of its own
    // (only this user may enter it), removed with everything in it at the end.
    SweepRestoreLeftovers();
    QTemporaryDir work(TFileUtils::GetTempPath() + KRestoreFolderPrefix + QStringLiteral("XXXXXX"));
    if (!work.isValid()) {
        ShowInfo(invalidFormat);
        return TRestoreResult::rrInvalidFileFormat;
    }
    QFile::setPermissions(work.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // (it holds the backup in clear while its password is asked)
    const TPrivateWorkPath privateWork(work.path());
    QString tempFile = work.filePath(QFileInfo(ABackupFile).fileName());
    {
        QString error;
        if (!CopyFileSafely(ABackupFile, tempFile, error)) {
            ShowInfo(invalidFormat);
            return TRestoreResult::rrInvalidFileFormat;
        }
        QFile::setPermissions(tempFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    TXoDBFileBase* dbFile = SoleDBFile();
    QString password;
    bool passwordGiven = false;
    try {
        // 2: whole-file encryption. Only the encryption of the old Access
        // files checks a password; the current one hides the file's structure
        // and the file's own password record protects it (step 4).
        FToBeOpenedXoDBFile = std::make_unique<TToBeOpenedXoDBFile>(tempFile);
        if (FToBeOpenedXoDBFile->IsEncryptedFile()) {
            if (FToBeOpenedXoDBFile->RequirePassword()) {
                const bool given =
                    dialogs &&
                    dialogs->ExecuteLoginForm(
                        tempFile, password, ABackupFile,
                        [this](const QString& APassword) { return CheckToBeOpenedPassword(APassword); }, false, owner);
                if (!given) {
                    FToBeOpenedXoDBFile.reset();
                    return TRestoreResult::rrInvalidPassword;
                }
                passwordGiven = true;
            }
            FToBeOpenedXoDBFile->Decrypt(password);
        }
        FToBeOpenedXoDBFile.reset();

        // 3: an older format is upgraded in the private folder.
        const TDBFileClass backupType = TXoDBFileUpgrader::AutoDetectFileType(ABackupFile);
        if (backupType != TXoDBFileBase::SoleClass()) {
            const QString upgraded = TXoDBFileUpgrader::Upgrade(tempFile, backupType, ABackupFile, false);
            if (upgraded.isEmpty())
                throw EAbort();
            if (upgraded != tempFile) {
                QFile::remove(tempFile);
                tempFile = upgraded;
            }
        }
    } catch (const EAbort&) {
        FToBeOpenedXoDBFile.reset();
        return TRestoreResult::rrInvalidFileFormat;
    } catch (const Exception&) {
        FToBeOpenedXoDBFile.reset();
        ShowInfo(invalidFormat);
        return TRestoreResult::rrInvalidFileFormat;
    }

    // 4-5: the backup's own password and its format. The password given for
    // its encryption, the open file's own and none are tried first; then the
    // user is asked until the backup opens with the password or the question
    // is cancelled. Nothing is closed before the backup is known to open.
    const QString openPassword = dbFile->Password();
    auto opensWith = [&](const QString& APassword) {
        try {
            dbFile->Check(tempFile, APassword);
        } catch (const EqvDBInvalidPassword&) {
            return false;
        } catch (const EXoDBFileNotCloseOK&) {
            // The copy of a file not closed cleanly is repaired here, as opening
            // the file would.
            dbFile->Repair(tempFile, APassword, APassword);
            dbFile->Check(tempFile, APassword);
        }
        return true;
    };
    try {
        QStringList candidates;
        if (passwordGiven)
            candidates << password;
        candidates << openPassword << QString();
        bool opens = false;
        for (const QString& candidate : candidates) {
            if (opensWith(candidate)) {
                password = candidate;
                opens = true;
                break;
            }
        }
        while (!opens) {
            password.clear();
            if (!dialogs || !dialogs->ExecuteLoginForm(tempFile, password, ABackupFile, {}, false, owner))
                return TRestoreResult::rrInvalidPassword;
            opens = opensWith(password);
        }
    } catch (const Exception&) {
        ShowInfo(invalidFormat);
        return TRestoreResult::rrInvalidFileFormat;
    }

    // 6-7: the open file closes and the backup takes its place (or the named
    // file's). A file that another process (a database server) still holds is
    // neither moved aside nor replaced: the file that was open opens again.
    const TOpenedFile opened = TOpenedFile::Of(*dbFile);
    const QString openPath = opened.FilePathName;
    const QString target = AFileName.isEmpty() ? openPath : QFileInfo(AFileName).absoluteFilePath();
    const bool overOpenFile = SamePath(target, openPath);
    FClient->BeforeCloseDBFile();
    try {
        dbFile->Close({}, true, false);
    } catch (const Exception&) {
        ReportHandledError(QStringLiteral("TXoDBFileMgr::Restore: closing ") + openPath);
    }
    // Whatever fails from here on, the file that was open opens again.
    auto reopen = [&]() {
        OpenAgain([&] { opened.Reopen(*dbFile); }, openPath);
        return TRestoreResult::rrCopyFileFail;
    };
    if (target.isEmpty())
        return TRestoreResult::rrCopyFileFail;
    if (TXoDBFileReplacement::IsHeldOpen(target)) {
        ShowInfo(Format(texts->FileHeldOpenFmt(), target));
        return reopen();
    }
    // Nor is a name whose file a replacement cut short set aside: only the
    // file's open puts it back (the open of a copy at its name would sweep it).
    try {
        TXoDBFileReplacement::RefuseWhileSetAsideFileWaits(target);
    } catch (const EInOutError& e) {
        ShowInfo(e.Message());
        return reopen();
    }
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        return reopen();
    // The backup's copy is written whole in a private work folder beside the
    // target (only this user may enter it: the copy is in clear), then takes
    // the target's name in one step; the file that was there keeps a second
    // name until the restored file opens (see XoDBFileReplacement). The data
    // file restored from its own backup goes then; another file of that name
    // is kept beside it under a name of its own. Any failure gives the file
    // that was there its name back and opens the file that was open again;
    // where the name is refused the file is kept where the user is told.
    std::unique_ptr<TXoDBFileReplacement> replacement;
    try {
        replacement = std::make_unique<TXoDBFileReplacement>(target, !overOpenFile);
    } catch (const Exception&) {
        ReportHandledError(QStringLiteral("TXoDBFileMgr::Restore: a work folder beside ") + target);
        return reopen();
    }
    QString error;
    if (!CopyFile(tempFile, replacement->CopyName(), error)) {
        ReportHandledError(QStringLiteral("TXoDBFileMgr::Restore: copying to ") + target,
                           std::make_exception_ptr(EInOutError(error)));
        replacement.reset();
        return reopen();
    }
    Tell(TRestoreStep::rsCopied);
    if (!replacement->SetAside(error)) {
        ReportHandledError(QStringLiteral("TXoDBFileMgr::Restore: setting aside ") + target,
                           std::make_exception_ptr(EInOutError(error)));
        replacement.reset();
        return reopen();
    }
    if (replacement->HadFile())
        Tell(TRestoreStep::rsSetAside);
    // The file that was there takes its name again; when it cannot, the user
    // is told where it is kept, and a data file that is not at its name does
    // not open.
    auto giveBack = [&]() {
        const bool back = replacement->PutBack();
        const QString kept = replacement->KeptAt();
        replacement.reset();
        if (back)
            return reopen();
        ShowInfo(Format(texts->FileKeptAsideFmt(), target, kept));
        return overOpenFile ? TRestoreResult::rrCopyFileFail : reopen();
    };
    if (!replacement->Replace(error)) {
        ReportHandledError(QStringLiteral("TXoDBFileMgr::Restore: renaming the copy to ") + target,
                           std::make_exception_ptr(EInOutError(error)));
        return giveBack();
    }
    Tell(TRestoreStep::rsReplaced);

    // 8-9: the restored file opens (through the server when it replaced a
    // file open there), keeping the password of the file it replaced.
    try {
        if (overOpenFile && opened.OnServer()) {
            opened.Reopen(*dbFile, target, password);
        } else {
            dbFile->Open(target, password);
            opened.KeepMode(*dbFile, target);
        }
        if (overOpenFile && password != openPassword)
            dbFile->ChangePassword(password, openPassword);
    } catch (const std::exception&) {
        ShowCannotOpen(target, ErrorMessageOf(std::current_exception()));
        // The restored file is let go before the file that was there takes
        // its name again, whatever its close says.
        if (dbFile->Active()) {
            try {
                dbFile->TempClose();
            } catch (...) {
                ReportHandledError(QStringLiteral("TXoDBFileMgr::Restore: closing the restored ") + target);
            }
        }
        return giveBack();
    }
    Tell(TRestoreStep::rsOpened);
    // The old data file goes with the work folder; another file is kept beside it.
    if (!replacement->Finish())
        ShowInfo(Format(texts->FileKeptAsideFmt(), target, replacement->KeptAt()));
    replacement.reset();
    FClient->AfterOpenDBFile();
    return TRestoreResult::rrSuccess;
}

// ---- Compact ----------------------------------------------------------------------------------------

void TXoDBFileMgr::Compact()
{
    if (!FClient->CanCloseDBFile())
        return;
    TXoDBFileBase* dbFile = SoleDBFile();
    const TOpenedFile opened = TOpenedFile::Of(*dbFile);
    const QString path = opened.FilePathName;
    const QString password = opened.Password;
    FClient->BeforeCloseDBFile();
    dbFile->TempClose();
    try {
        TMgrBusy busy(TXoDBFileMgrServices::Dialogs());
        dbFile->Compact(path, password, password);
        ShowInfo(Format(TXoRSStore::Sole()->CompactSuccessPromptFmt(), path));
    } catch (const Exception& e) {
        ShowInfo(Format(TXoRSStore::Sole()->CannotCompactFileFmt(), path, e.Message()));
    }
    // The file opens again the way it was open (a file on a server through the server).
    OpenAgain([&] { opened.Reopen(*dbFile); }, path);
}
