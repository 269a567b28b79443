/*
 * Carries a data file through its life whatever its format: opening, checking, upgrading in place,
 * creating, server login, and closing with encryption and backup. A format class fills in the
 * virtual operations, while this base fixes their order. A new connection is opened and checked
 * before SetConn closes the previous one, so a failed check leaves the current file in use. Path,
 * password and user are stored after SetConn because closing clears them; Open, New and the server
 * login then end with NotifyOpened. The main thread works on one connection, and Conn gives each
 * worker thread its own.
 */
#include "XoDBFileBase.h"

#include "AppInfo.h"
#include "Format.h"
#include "Options.h"
#include "ScopeGuards.h"
#include "StateKeepers.h"
#include "XoDBFileReplacement.h"
#include "XoMultiLang.h"
#include "qvCloudServer.h"
#include "qvDBUtils.h"
#include "qvErrorReport.h"
#include "qvFileUtils.h"
#include "qvMultiLang.h"
#include "qvSole.h"
#include "qvTypes.h"
#include "qvUtils.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int64_t KMiB = 1024 * 1024;
// Files up to this size may have their content scrambled when they are encrypted.
constexpr int64_t KMaxContentEncryptionSize = 50 * KMiB;
// Larger files show a status text while they are encrypted or backed up.
constexpr int64_t KEncryptionStatusSize = 10 * KMiB;
constexpr int64_t KBackupStatusSize = 20 * KMiB;

TSoleHolder<TXoDBFileBase>& Holder()
{
    // Made on the first call, so code that registers itself during static initialisation does not
    // depend on the order in which units are initialised.
    static TSoleHolder<TXoDBFileBase> holder;
    return holder;
}

TDBFileClass& SoleClassVar()
{
    static TDBFileClass soleClass = nullptr;
    // The initialiser of this static runs KeepState once, on the first call, after soleClass has
    // been made.
    [[maybe_unused]] static const bool kept = KeepState(soleClass);
    return soleClass;
}

// Never freed: singletons freed at program end unregister here, and this
// list may have been made after their registry, so be gone before them.
std::vector<IXoDBFileObserver*>& Observers()
{
    static auto* observers = new std::vector<IXoDBFileObserver*>;
    return *observers;
}

// A new data file is its owner's alone, whatever the mode the engine or the
// template gave it.
void MakeOwnersAlone(const QString& AFile)
{
    if (!QFile::setPermissions(AFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        ReportHandledError(QStringLiteral("making a new data file its owner's alone"),
                           std::make_exception_ptr(EInOutError(AFile)));
}

QString ErrorText(const std::exception& AError)
{
    // The program's own exceptions carry their text as a QString and are read directly; the text
    // of other exceptions is taken as UTF-8.
    if (const auto* error = dynamic_cast<const Exception*>(&AError))
        return error->Message();
    return QString::fromUtf8(AError.what());
}

// Replaces ATarget by ASource in one step: ATarget is either the old file or
// the whole new one.
void RenameOver(const QString& ASource, const QString& ATarget)
{
    // errno has to be read straight after the failed rename; another system call put in between
    // could overwrite the reason.
    if (TFileUtils::RenameFile(ASource, ATarget) != 0)
        throw EInOutError(QStringLiteral("%1: %2").arg(ATarget, QString::fromLocal8Bit(std::strerror(errno))));
}

// Gives ASource the name ATarget unless a file has that name; false then, or
// when the file system cannot.
bool RenameNoReplace(const QString& ASource, const QString& ATarget)
{
    return TFileUtils::RenameFileNoReplace(ASource, ATarget) == 0;
}

// Shows a status text while it lives (when a shower exists and AShow is set).
class TStatusScope {
public:
    // A null FShower stands both for "not wanted" and for "no shower registered", so the
    // destructor hides only what the constructor could show.
    TStatusScope(bool AShow, const QString& AText) : FShower(AShow ? TXoDBFileServices::StatusShower() : nullptr)
    {
        if (FShower)
            FShower->ShowStatus(AText);
    }
    ~TStatusScope()
    {
        if (FShower) {
            // An exception that left a destructor would end the program, so a failure to hide the
            // text is reported and dropped.
            try {
                FShower->HideStatus();
            } catch (...) {
                ReportHandledError(QStringLiteral("hiding the status text"));
            }
        }
    }
    TStatusScope(const TStatusScope&) = delete;
    TStatusScope& operator=(const TStatusScope&) = delete;

private:
    IAppStatusShower* FShower;
};

} // namespace

// ---- TXoDBFileClassInfo -----------------------------------------------------------------------

TXoDBFileClassInfo::TXoDBFileClassInfo(const QString& AClassName, TNewInstance ANewInstance)
    : FClassName(AClassName), FNewInstance(std::move(ANewInstance))
{
}

TXoDBFileClassInfo::~TXoDBFileClassInfo() = default;

std::unique_ptr<TXoDBFileBase> TXoDBFileClassInfo::Create() const
{
    return std::unique_ptr<TXoDBFileBase>(FNewInstance());
}

const TXoDBFileBase& TXoDBFileClassInfo::Prototype() const
{
    // The prototype is made once even when several threads ask at the same time. If Create throws,
    // the flag stays unset and the next call tries again.
    std::call_once(FPrototypeOnce, [this] { FPrototype = Create(); });
    return *FPrototype;
}

// ---- TCommon --------------------------------------------------------------------------------

TCommon::TCommon(const IDataSetSourcePtr& ADSSource) : FDSSource(ADSSource)
{
    // Moves to the first row at once, because HasRow and Value read the position of the set.
    if (FDSSource)
        FDSSource->First();
}

bool TCommon::HasRow() const
{
    // A set that is at its beginning and at its end together has no rows. A null source counts as
    // empty too.
    return FDSSource && !(FDSSource->Bof() && FDSSource->Eof());
}

QVariant TCommon::Value(const char* AFieldName) const
{
    if (!HasRow())
        return QVariant();
    // FindField is used so that a column the file lacks reads as null, like a missing row. The
    // accessors below turn null into their own fallback: version 0, an empty text, not created,
    // but closed properly.
    TField* field = FDSSource->DataSet()->FindField(QString::fromLatin1(AFieldName));
    return field ? field->Value() : QVariant();
}

QString TCommon::GUID() const
{
    return Value("C_GUID").toString().trimmed();
}

int16_t TCommon::Timezone() const
{
    const QVariant value = Value("C_Timezone");
    // Offsets are kept in minutes, so the smallest 16-bit number cannot be a real timezone and can
    // stand for "none stored".
    return value.isNull() ? int16_t(-32768) : static_cast<int16_t>(value.toInt());
}

QString TCommon::FileFlag() const
{
    return Value("C_FileFlag").toString().trimmed();
}

int32_t TCommon::MajorVer() const
{
    return Value("C_MajorVer").toInt();
}

int32_t TCommon::MinorVer() const
{
    return Value("C_MinorVer").toInt();
}

int32_t TCommon::RevisionVer() const
{
    return Value("C_RevisionVer").toInt();
}

bool TCommon::CreateOK() const
{
    // A null reads as 0 and so as false: a file without this mark is treated as unfinished, and
    // CheckDBFile refuses it.
    return Value("C_CreateOK").toInt() != 0;
}

bool TCommon::CloseOK() const
{
    // The opposite fallback to CreateOK: a file that has no such flag is not taken for one that
    // was left open.
    const QVariant value = Value("C_CloseOK");
    return value.isNull() || value.toInt() != 0;
}

// ---- The singleton and the observers -----------------------------------------------------------

TXoDBFileBase::TXoDBFileBase() : FCreatorThread(std::this_thread::get_id()) {}

TXoDBFileBase::~TXoDBFileBase()
{
    try {
        // Passing FIsSole means that an object made for a passing purpose does not encrypt its
        // file when it is freed, while the program's own data file is protected even if nobody
        // closed it first.
        Close({}, FIsSole, false);
    } catch (...) {
        // Freeing never raises; the connection goes with the object.
        ReportHandledError(QStringLiteral("closing the data file"));
    }
    // Frees the connections of the workers, whichever thread runs this. Conn hands out plain
    // pointers into this dictionary, so no worker may still be using one.
    std::lock_guard<std::mutex> guard(FThreadConnLock);
    FThreadConnDict.clear();
}

void TXoDBFileBase::RegisterSoleClass(TDBFileClass AClass)
{
    SoleClassVar() = AClass;
    // Both functions registered here read the class variable when they run instead of capturing
    // AClass, so a class registered later takes effect for the next object made.
    Holder().RegisterClass([]() -> TXoDBFileBase* {
        TDBFileClass cls = SoleClassVar();
        if (!cls)
            return nullptr;
        TXoDBFileBase* instance = cls->Create().release();
        // Set before the object is handed out: this mark decides whether observers are notified
        // and whether a closed local file is encrypted and backed up.
        instance->FIsSole = true;
        return instance;
    });
    TAppInfo::SetXoDBFileFormatProvider([] {
        TXoDBFileFormatInfo info;
        if (TDBFileClass cls = SoleClassVar()) {
            // The prototype answers these questions without an open file and without making the
            // singleton. With no class registered, info keeps its defaults.
            const TXoDBFileBase& prototype = cls->Prototype();
            info.DefaultFileExt = prototype.GetDefaultFileExt();
            info.MajorVer = prototype.GetMajorVer();
            info.MinorVer = prototype.GetMinorVer();
            info.RevisionVer = prototype.GetRevisionVer();
        }
        return info;
    });
}

TXoDBFileBase* TXoDBFileBase::Sole(bool ACreate)
{
    // Without a registered class there is nothing to make, so the request is turned into a plain
    // lookup.
    return Holder().GetUnderLock(ACreate && SoleClassVar() != nullptr);
}

bool TXoDBFileBase::SoleInNetworkMode()
{
    TXoDBFileBase* file = Sole(false);
    return file && file->NetworkMode();
}

TDBFileClass TXoDBFileBase::SoleClass()
{
    return SoleClassVar();
}

void TXoDBFileBase::RegisterObserver(IXoDBFileObserver* AObserver)
{
    // A second registration of the same observer is ignored; otherwise it would be told twice of
    // one opening.
    if (AObserver && std::find(Observers().begin(), Observers().end(), AObserver) == Observers().end())
        Observers().push_back(AObserver);
}

void TXoDBFileBase::UnregisterObserver(IXoDBFileObserver* AObserver)
{
    auto& observers = Observers();
    observers.erase(std::remove(observers.begin(), observers.end(), AObserver), observers.end());
}

void TXoDBFileBase::NotifyOpened()
{
    if (!FIsSole)
        return;
    AfterOpen();
    if (IXoAppTimer* timer = TXoDBFileServices::AppTimer())
        timer->SetFileOpenedTime(Now());
    // The loop runs over a copy because an observer may register or unregister others while it is
    // called. Each one is looked up again before its turn, since an earlier observer may have
    // removed it and it may no longer exist. Observers added during the loop wait for the next
    // event.
    const std::vector<IXoDBFileObserver*> observers = Observers();
    for (IXoDBFileObserver* observer : observers)
        if (std::find(Observers().begin(), Observers().end(), observer) != Observers().end())
            observer->DBFileOpened(this);
}

void TXoDBFileBase::NotifyClosing()
{
    if (!FIsSole)
        return;
    if (IXoAppTimer* timer = TXoDBFileServices::AppTimer())
        timer->SetFileOpenedTime(NullDateTime);
    // Works on a copy with a second lookup for the same reasons as NotifyOpened: closing is a
    // likely moment for observers to leave the list.
    const std::vector<IXoDBFileObserver*> observers = Observers();
    for (IXoDBFileObserver* observer : observers)
        if (std::find(Observers().begin(), Observers().end(), observer) != Observers().end())
            observer->DBFileClosing(this);
    // Dropped only after the observers have run, so that they can still ask who is logged in while
    // they save their work.
    FLoginUser.reset();
    FLoginUserInfo.reset();
}

// ---- Class functions ----------------------------------------------------------------------------

bool TXoDBFileBase::RequireCloseOKCheck() const
{
    return true;
}

std::unique_ptr<IDBFileUpgrader> TXoDBFileBase::UpgradeFromFileOfPreviousVer(const TCreateXoDBFileProc&, const QString&,
                                                                             const QString&) const
{
    return nullptr;
}

QString TXoDBFileBase::GetDefaultFileExtWithoutDot() const
{
    return GetDefaultFileExt().mid(1);
}

int32_t TXoDBFileBase::GetMaxPasswordLen() const
{
    // The fixed part uses up room in the stored password. With a limit of 20 and a fixed part of 6
    // characters, the user may type 14.
    return GetMaxRealPasswordLen() - static_cast<int32_t>(GetFixedPasswordPart().size());
}

QString TXoDBFileBase::GetDefaultAttachFilePath(const QString& AFilePathName, bool ACreateDir)
{
    if (AFilePathName.isEmpty())
        return QString();
    // The suffix follows the whole file name, extension included: "a.xof" gets "a.xof.attach/", so
    // files that differ only in extension do not share a folder. The path is returned even if
    // making the folder fails.
    const QString path = AFilePathName + QStringLiteral(".attach/");
    if (ACreateDir)
        QDir().mkpath(path);
    return path;
}

bool TXoDBFileBase::CanMinorUpgrade(int32_t AMajor, int32_t AMinor, int32_t ARevision) const
{
    // Only the revision may differ. For a class of version 2.0.8, a 2.0.5 file qualifies; 2.0.8
    // does not, and neither does 1.0.0, which needs an upgrade into a new file.
    return AMajor == GetMajorVer() && AMinor == GetMinorVer() && ARevision < GetRevisionVer();
}

bool TXoDBFileBase::IsSole() const
{
    return FIsSole;
}

bool TXoDBFileBase::IsSYSDBA(const QString& AUserName, const QString& ACloudAccountID)
{
    // For a cloud account the name goes through GetPureUserName first, so the comparison sees the
    // user's name without what the account adds to it.
    const QString pure =
        ACloudAccountID.isEmpty() ? AUserName : TqvCloudServer::GetPureUserName(ACloudAccountID, AUserName);
    return pure.compare(QStringLiteral("SYSDBA"), Qt::CaseInsensitive) == 0;
}

int16_t TXoDBFileBase::LocalTimezoneOffset()
{
    // Seconds become minutes, positive east of Greenwich: UTC+5:30 gives 19800 / 60 = 330. Summer
    // time is included because the offset is taken for the present moment.
    return static_cast<int16_t>(QDateTime::currentDateTime().offsetFromUtc() / 60);
}

// ---- Virtual operations of the formats ----------------------------------------------------------

void TXoDBFileBase::AfterOpen() {}

void TXoDBFileBase::MinorUpgrade(TqvConnectionBase*, int32_t, int32_t, int32_t, const QString&) {}

int32_t TXoDBFileBase::GetNextID(TqvConnectionBase*, const QString& ATableName)
{
    // Raises instead of returning a number, because an invented key could collide with an existing
    // row. Most of the other defaults here do nothing, so a format overrides just what it
    // supports.
    throw EInvalidOperation(QStringLiteral("The data-file format gives no keys (table %1)").arg(ATableName));
}

void TXoDBFileBase::SetNextID(TqvConnectionBase*, const QString&, int32_t) {}

void TXoDBFileBase::DoChangePassword(const QString&, const QString&) {}

void TXoDBFileBase::DoChangeFilePassword(const QString&, const QString&, const QString&, const QString&, const QString&)
{
}

void TXoDBFileBase::DoCompact(const QString&, const QString&, const QString&, const QString&, const QString&) {}

void TXoDBFileBase::DoRepair(const QString&, const QString&, const QString&, const QString&, const QString&) {}

void TXoDBFileBase::TryConnectToServer(TqvConnectionBase*, const QString&, const QString&, const QString&,
                                       const QString&, QString&, QString&)
{
}

void TXoDBFileBase::CheckPassword(TqvConnectionBase*, const QString&, const QString&) {}

void TXoDBFileBase::CompleteDBFile(const QString& AFilePathName)
{
    // Run on a finished file that is closed, before it takes its final name, so that the name is
    // not given to content that has yet to reach the disk. ReadWrite opens the existing content
    // without truncating it.
    QFile file(AFilePathName);
    if (!file.open(QIODevice::ReadWrite))
        throw EInOutError(QStringLiteral("%1: %2").arg(AFilePathName, file.errorString()));
    TFileUtils::FlushFileBuffers(file);
}

void TXoDBFileBase::PrepareServerConn(TqvConnectionBase*, const QString&) {}

void TXoDBFileBase::OpenConn(const QString& ADataSource, const QString& APassword, TqvConnectionBase* AConn)
{
    AConn->Open(ADataSource, QString(), GetRealPassword(APassword), FExclusive);
}

// ---- Checking a file ------------------------------------------------------------------------------

void TXoDBFileBase::CheckDBFile(TqvConnectionBase* AConn, const QString& APassword, const QString& AUsername,
                                const QString& AServer, const QString& ACloudAccountID)
{
    // The order of the checks is relied on elsewhere. Kind and version come before the password,
    // so a wrong password already implies a file of the right kind. The clean-close flag comes
    // last, so EXoDBFileNotCloseOK implies that the password was right and any minor upgrade is
    // done. CheckWithLogin and InvalidFileFormat build on both.
    try {
        const TCommon common(AConn->ExecuteQuery(QStringLiteral("SELECT * FROM T_Common"), TqvDataSetType::dstReader));
        // The revision takes no part: for a class of 2.0.8, a 2.1.0 file is refused, but a 2.0.9
        // file is neither newer, older nor upgradable here and is opened as it stands.
        const bool newer = common.MajorVer() > GetMajorVer() ||
                           (common.MajorVer() == GetMajorVer() && common.MinorVer() > GetMinorVer());
        if (!common.HasRow() || common.FileFlag() != GetFileFlag() || !common.CreateOK() || newer)
            throw EqvDBInvalidFileFormat(TqvRSStore::Sole()->InvalidFileFormat());
        // A wrong password stops here, before an upgrade could touch the file.
        CheckPassword(AConn, APassword, ACloudAccountID);
        const bool older = common.MajorVer() < GetMajorVer() ||
                           (common.MajorVer() == GetMajorVer() && common.MinorVer() < GetMinorVer());
        if (CanMinorUpgrade(common.MajorVer(), common.MinorVer(), common.RevisionVer())) {
            CheckCanMinorUpgrade(AConn, AUsername, ACloudAccountID);
            RunMinorUpgrade(AConn, common, APassword);
        } else if (older) {
            // Does not return: each way through this method throws, so a file of an older major or
            // minor version never gets as far as the clean-close test.
            CheckCanUpgradeOlderFile(AConn, AUsername, AServer, ACloudAccountID);
        }
        if (RequireCloseOKCheck() && !common.CloseOK())
            throw EXoDBFileNotCloseOK(TXoRSStore::Sole()->XoDBFileNotCloseOK());
    } catch (const std::exception&) {
        // Has to be called inside the handler, because it rethrows the exception that is being
        // handled.
        RaiseCheckError();
    }
}

void TXoDBFileBase::CheckCanMinorUpgrade(TqvConnectionBase* AConn, const QString& AUsername,
                                         const QString& ACloudAccountID)
{
    // No user name means a local file, which may be upgraded without further questions. On a
    // server the upgrade changes the file under everybody, so it takes the administrator, and
    // nobody else connected.
    if (AUsername.isEmpty())
        return;
    if (!IsSYSDBA(AUsername, ACloudAccountID))
        throw EXoDBFileCannotUpgrade(TXoRSStore::Sole()->OnlySYSDBACanUpgradeFile());
    std::shared_ptr<IDBUserManager> users = AConn->UserManager();
    // One connected name is accepted as this connection's own; from two on somebody else is at
    // work. Without a user manager the question is skipped and the upgrade goes ahead.
    if (users && users->GetConnectedUserNames().size() > 1)
        throw EXoDBFileCannotUpgrade(Format(TXoRSStore::Sole()->CannotUpgradeFileBecauseAnotherUserConnected(),
                                            QFileInfo(FCheckedFilePathName).fileName()));
}

void TXoDBFileBase::CheckCanUpgradeOlderFile(TqvConnectionBase* AConn, const QString& AUsername, const QString& AServer,
                                             const QString& ACloudAccountID)
{
    QString host;
    int32_t port = 0;
    TDBUtils::ExtractServerPort(AServer, host, port);
    // A local file (no server) is upgraded by the file manager before it is opened.
    if (AServer.isEmpty() || !TDBUtils::IsLocalHostServer(host))
        throw EXoDBFileCannotUpgrade(TXoRSStore::Sole()->OnlySYSDBAOnLocalhostCanUpgradeFile());
    if (!IsSYSDBA(AUsername, ACloudAccountID))
        throw EXoDBFileCannotUpgrade(TXoRSStore::Sole()->OnlySYSDBACanUpgradeFile());
    std::shared_ptr<IDBUserManager> users = AConn->UserManager();
    // EXoDBFileNeedUpgrade is the one outcome that invites the caller to upgrade: the
    // administrator is on the server's own machine and no second user is connected. The other
    // exceptions only explain why it cannot be done now.
    if (!users || users->GetConnectedUserNames().size() < 2)
        throw EXoDBFileNeedUpgrade();
    throw EXoDBFileCannotUpgrade(Format(TXoRSStore::Sole()->CannotUpgradeFileBecauseAnotherUserConnected(),
                                        QFileInfo(FCheckedFilePathName).fileName()));
}

void TXoDBFileBase::RunMinorUpgrade(TqvConnectionBase* AConn, const TCommon& ACommon, const QString& APassword)
{
    RunInPlaceUpgrade(AConn, [&] {
        // The version numbers are written after the steps. If a step fails, the file keeps its old
        // numbers and the next open starts the upgrade again, so a step that commits its own work
        // must bear being run a second time.
        MinorUpgrade(AConn, ACommon.MajorVer(), ACommon.MinorVer(), ACommon.RevisionVer(), APassword);
        AConn->ExecuteNonQuery(
            QStringLiteral("UPDATE T_Common SET C_MajorVer = %1, C_MinorVer = %2, C_RevisionVer = %3")
                .arg(GetMajorVer())
                .arg(GetMinorVer())
                .arg(GetRevisionVer()));
    });
}

void TXoDBFileBase::RunInPlaceUpgrade(TqvConnectionBase* AConn, const std::function<void()>& AWork)
{
    try {
        // Steps may commit their work and begin another transaction; what the
        // failing step began is rolled back.
        TqvTransactionScope trans(*AConn);
        AWork();
        trans.Commit();
    } catch (const std::exception& e) {
        // The scope has rolled the failing step back.
        throw EXoDBFileUpgradeFailed(Format(TXoRSStore::Sole()->MinorUpgradeFailedFmt(),
                                            QFileInfo(FCheckedFilePathName).fileName(), ErrorText(e)));
    }
}

bool TXoDBFileBase::MayUpgradeInPlace(TqvConnectionBase* AConn, const QString& AUsername,
                                      const QString& ACloudAccountID)
{
    // Applies the same conditions as CheckCanMinorUpgrade, but answers instead of raising, for
    // callers that can go on without the upgrade.
    if (AUsername.isEmpty())
        return true;
    if (!IsSYSDBA(AUsername, ACloudAccountID))
        return false;
    try {
        std::shared_ptr<IDBUserManager> users = AConn->UserManager();
        return !users || users->GetConnectedUserNames().size() < 2;
    } catch (const std::exception&) {
        ReportHandledError(QStringLiteral("asking the server which users are connected"));
        // If the server cannot say who is connected, somebody else may be, so the answer is no.
        return false;
    }
}

// ---- Opening ------------------------------------------------------------------------------------

std::unique_ptr<TqvConnectionBase> TXoDBFileBase::DoOpen(const QString& AFilePathName, const QString& APassword)
{
    // A file that a replacement cut short left aside takes its name again.
    TXoDBFileReplacement::PutBackSetAsideFile(AFilePathName);
    std::unique_ptr<TqvConnectionBase> conn = CreateConn();
    OpenConn(AFilePathName, APassword, conn.get());
    // Set before CheckDBFile, because the messages of a refused or failed upgrade name this file
    // while FFilePathName still belongs to the previous one.
    FCheckedFilePathName = AFilePathName;
    // If the check throws, conn is freed on the way out and FConn has not been touched. The empty
    // user and server mark the file as local for the upgrade rules.
    CheckDBFile(conn.get(), APassword, QString(), QString(), QString());
    return conn;
}

void TXoDBFileBase::Open(const QString& AFilePathName, const QString& APassword,
                         const TXoProc& ACallProcBeforeClosePrevConn)
{
    std::unique_ptr<TqvConnectionBase> conn = DoOpen(AFilePathName, APassword);
    SetConn(std::move(conn), ACallProcBeforeClosePrevConn, AFilePathName);
    // FServer is not set here: the close inside SetConn emptied it, and an empty server is what
    // marks the open file as local.
    FFilePathName = AFilePathName;
    FPassword = APassword;
    // What interrupted work on the file left beside it goes now, not only
    // when a file of its name is created again.
    TXoDBFileReplacement::SweepLeftovers(AFilePathName);
    NotifyOpened();
}

void TXoDBFileBase::SetConn(std::unique_ptr<TqvConnectionBase> AConn, const TXoProc& ACallProcBeforeClosePrevConn,
                            const QString& ANewLocalFile)
{
    // The same local file opened again stays in use: it is neither encrypted
    // nor backed up when its previous connection closes.
    const bool sameFile = !ANewLocalFile.isEmpty() && FServer.isEmpty() && !FFilePathName.isEmpty() &&
                          QFileInfo(ANewLocalFile).absoluteFilePath() == QFileInfo(FFilePathName).absoluteFilePath();
    // The previous connection is closed before the flag of the new one is written. When the same
    // file is opened again, the old connection marks it as closed; the next line then marks it as
    // open. In the other order the file would be in use while marked as closed.
    Close(ACallProcBeforeClosePrevConn, !sameFile, false);
    // From here until a proper close the flag in the file is false, so after a crash the next open
    // that checks it finds the file not closed.
    SetCloseOK(AConn.get(), false);
    FConn = std::move(AConn);
    // Which views exist depends on the file and on the user, so the answer for the previous
    // connection is forgotten.
    FPartRowsViews = -1;
    FConnCloseOKCheck = RequireCloseOKCheck();
}

// ---- The rows that hold parts of records ---------------------------------------------------------

const QList<std::pair<QString, QString>>& TXoDBFileBase::PartRowsViews()
{
    // The order counts. The place of a pair is its bit in PartRowsRelationsOf, and the entries
    // from FirstLinkView (4, T_InfoFolder) on are treated as link tables. A pair that is not a
    // link table has to go before them, and the constant has to move with it.
    static const QList<std::pair<QString, QString>> views = {
        {QStringLiteral("T_EventItem"), QStringLiteral("V_EventItem")},
        {QStringLiteral("T_ContactPhoto"), QStringLiteral("V_ContactPhoto")},
        {QStringLiteral("T_Attachment"), QStringLiteral("V_Attachment")},
        {QStringLiteral("T_Reminder"), QStringLiteral("V_Reminder_All")},
        {QStringLiteral("T_InfoFolder"), QStringLiteral("V_InfoFolder")},
        {QStringLiteral("T_InfoContact"), QStringLiteral("V_InfoContact")},
        {QStringLiteral("T_ContactEvent"), QStringLiteral("V_ContactEvent")},
    };
    return views;
}

const QList<std::pair<QString, QString>>& TXoDBFileBase::SharedRowsViews()
{
    // These follow the seven pairs above, so their bits are 7 to 9. They lie beyond the range of
    // the link tables, so the shortcut for readable link tables does not apply to them.
    static const QList<std::pair<QString, QString>> views = {
        {QStringLiteral("T_Folder"), QStringLiteral("V_Folder")},
        {QStringLiteral("T_EventLabel"), QStringLiteral("V_EventLabel")},
        {QStringLiteral("T_TaskLabel"), QStringLiteral("V_TaskLabel")},
    };
    return views;
}

namespace {

// The views of PartRowsViews followed by those of SharedRowsViews.
const QList<std::pair<QString, QString>>& WrittenViews()
{
    static const QList<std::pair<QString, QString>> views =
        TXoDBFileBase::PartRowsViews() + TXoDBFileBase::SharedRowsViews();
    // The joined list fixes the bit numbers for both groups. It has to stay shorter than
    // LinkTablesReadable (30), or a view would share that bit.
    return views;
}

// The link tables among the parts of records (PartRowsViews from here on):
// every list of a group reads them, so whoever may read the tables does.
constexpr int FirstLinkView = 4;
// The bit of PartRowsRelationsOf that says the link tables may be read.
constexpr int LinkTablesReadable = 30;

} // namespace

QString TXoDBFileBase::PartRowsRelation(const QString& ATableName)
{
    const auto& views = WrittenViews();
    const auto place = std::find_if(views.begin(), views.end(), [&](const std::pair<QString, QString>& AView) {
        return AView.first.compare(ATableName, Qt::CaseInsensitive) == 0;
    });
    if (place == views.end())
        return ATableName;
    TXoDBFileBase* file = Sole(false);
    // With no file to ask, the view is named, which is the form of a file that has the views. An
    // open file whose views are missing, or could not be looked up, gets the table name below.
    if (!file || !file->FConn)
        return place->second;
    const int index = int(place - views.begin());
    const int known = file->PartRowsRelationsOf();
    if (!(known & (1 << index)))
        return ATableName;
    // Example: T_InfoFolder has index 4. With bits 4 and 30 set the table itself is returned; with
    // bit 4 alone the view is. T_Attachment has index 2, so it goes through its view even when bit
    // 30 is set.
    if (index >= FirstLinkView && index < PartRowsViews().size() && (known & (1 << LinkTablesReadable)))
        return ATableName;
    return place->second;
}

int TXoDBFileBase::PartRowsRelationsOf()
{
    int known = FPartRowsViews.load();
    // Minus one means "not looked up yet". The highest flag is bit 30, so a filled value never
    // becomes negative. A thread that arrives before the value is stored merely repeats the
    // lookup.
    if (known >= 0)
        return known;
    const auto& views = WrittenViews();
    QStringList names;
    // Firebird keeps unquoted names in upper case, so V_Reminder_All has to be searched for as
    // 'V_REMINDER_ALL'.
    for (const auto& view : views)
        names << QLatin1Char('\'') + view.second.toUpper() + QLatin1Char('\'');
    known = 0;
    try {
        IDataSetSourcePtr rows = Conn()->ExecuteReader(
            QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME IN (%1)")
                .arg(names.join(',')));
        for (rows->First(); !rows->Eof(); rows->Next()) {
            // The query trims the name because the catalogue column is of fixed width and pads it
            // with blanks, which would defeat the comparison below.
            const QString name = rows->Fields()[0]->AsString();
            for (int i = 0; i < views.size(); ++i)
                if (views[i].second.compare(name, Qt::CaseInsensitive) == 0)
                    known |= 1 << i;
        }
        // The administrator, the owner of the tables and whoever was granted
        // them (super users) read every link row anyway.
        rows = Conn()->ExecuteReader(QStringLiteral(
            "SELECT COUNT(*) FROM RDB$DATABASE WHERE CURRENT_USER = 'SYSDBA' OR CURRENT_USER = (SELECT "
            "RDB$OWNER_NAME FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'T_INFOFOLDER') OR EXISTS (SELECT 1 FROM "
            "RDB$USER_PRIVILEGES WHERE RDB$USER = CURRENT_USER AND RDB$USER_TYPE = 8 AND RDB$PRIVILEGE = 'S' AND "
            "RDB$RELATION_NAME = 'T_INFOFOLDER')"));
        // RDB$DATABASE has exactly one row, so the count is 1 when any of the three conditions
        // holds and 0 otherwise. Only T_INFOFOLDER is examined; its answer stands for the other
        // link tables as well.
        rows->First();
        if (!rows->Eof() && rows->Fields()[0]->AsInteger() > 0)
            known |= 1 << LinkTablesReadable;
    } catch (const std::exception&) {
        // A file whose catalogue cannot be read is worked through its tables,
        // as one written before the views.
        ReportHandledError(QStringLiteral("looking for the views of the rows that hold parts of records"));
        // Bits already collected are thrown away too, so a half-read catalogue does not mix views
        // with tables.
        known = 0;
    }
    FPartRowsViews = known;
    return known;
}

void TXoDBFileBase::SetCloseOK(TqvConnectionBase* AConn, bool ACloseOK)
{
    if (RequireCloseOKCheck())
        WriteCloseOK(AConn, ACloseOK);
}

void TXoDBFileBase::WriteCloseOK(TqvConnectionBase* AConn, bool ACloseOK)
{
    // Null is allowed, since TempSetCloseOK passes FConn even when no file is open.
    if (!AConn)
        return;
    try {
        TqvTransactionScope trans(*AConn);
        AConn->ExecuteNonQuery(QStringLiteral("UPDATE T_Common SET C_CloseOK = %1").arg(AConn->BoolToSQL(ACloseOK)));
        trans.Commit();
    } catch (...) {
        // The flag only tells the next open whether to repair the file: the
        // open or close goes on.
        ReportHandledError(ACloseOK ? QStringLiteral("marking the data file as closed properly")
                                    : QStringLiteral("marking the data file as open"));
    }
}

void TXoDBFileBase::Check(const QString& AFilePathName, const QString& APassword)
{
    // The returned connection is dropped at once, so success is simply the absence of an
    // exception. The call is not purely a read: CheckDBFile may run a minor upgrade on the file.
    DoOpen(AFilePathName, APassword);
}

bool TXoDBFileBase::CheckWithLogin(const QString& AFilePathName, QString& APassword, const TLoginFunc& ALogin)
{
    std::unique_ptr<TqvConnectionBase> conn = CreateConn();
    // The connection is opened once, with the first password. Later attempts repeat only
    // CheckDBFile on it, so a refusal by the engine itself leaves this method as an exception and
    // does not lead to a login.
    OpenConn(AFilePathName, APassword, conn.get());
    FCheckedFilePathName = AFilePathName;
    // The first failure that is no question of the password ends the login.
    std::exception_ptr failure;
    std::optional<QString> right;
    const auto check = [&](const QString& APasswordToCheck) {
        // Once a password has been accepted, the check is not run again: the same text is answered
        // with true and another with false. This also keeps the login from starting a second
        // upgrade or losing a remembered failure.
        if (right)
            return *right == APasswordToCheck;
        try {
            CheckDBFile(conn.get(), APasswordToCheck, QString(), QString(), QString());
        } catch (const EqvDBInvalidPassword&) {
            return false;
        } catch (const EXoDBFileNotCloseOK&) {
            // Told only once the password was right; the open repairs the file.
        } catch (...) {
            // Counts as "password accepted", because asking for another password would not help.
            // The failure is kept and raised at the end.
            failure = std::current_exception();
        }
        right = APasswordToCheck;
        return true;
    };
    bool given = check(APassword);
    while (!given) {
        QString typed;
        // Without a login function, or when the user gives up, the answer is false and APassword
        // keeps what the caller passed.
        if (!ALogin || !ALogin(check, typed))
            return false;
        // A password the login found right is not checked again.
        given = check(typed);
        if (given)
            APassword = typed;
    }
    // The connection is closed before the failure is raised, so that whoever handles it, for
    // example by upgrading the file, does not find it still held from here.
    conn.reset();
    if (failure)
        std::rethrow_exception(failure);
    return true;
}

QString TXoDBFileBase::TestConnectToServer(const QString& ACloudAccountID, const QString& AServer,
                                           const QString& AFilePathName, const QString& AUsername,
                                           const QString& AUserPassword)
{
    std::unique_ptr<TqvConnectionBase> conn = CreateConn();
    QString userPassword = AUserPassword;
    QString actualServer = AServer;
    // The last two arguments are passed by reference and may come back changed. The server as it
    // was finally reached is the result; the password is used only for this attempt. The name is
    // upper-cased as in DoConnectToServer, so the test logs in as the real login would.
    TryConnectToServer(conn.get(), ACloudAccountID, AServer, AFilePathName, AUsername.toUpper(), userPassword,
                       actualServer);
    conn->Close();
    return actualServer;
}

bool TXoDBFileBase::RequirePassword(const QString& AFilePathName)
{
    try {
        // Tries an empty password: only a refusal of the password itself means that one is needed.
        Check(AFilePathName, QString());
    } catch (const EqvDBInvalidPassword&) {
        return true;
    } catch (const std::exception&) {
        // Any other failure is no question of the password.
        return false;
    }
    return false;
}

bool TXoDBFileBase::InvalidFileFormat(const QString& AFilePathName)
{
    try {
        Check(AFilePathName, QString());
    } catch (const EqvDBInvalidPassword&) {
        // CheckDBFile looks at the kind and version before the password, so a refused password
        // speaks for a valid file.
        return false;
    } catch (const EXoDBFileNotCloseOK&) {
        return false;
    } catch (const std::exception&) {
        // Everything else counts as invalid, so a file that cannot be opened at all, or that needs
        // an upgrade into a new file, may end here too.
        return true;
    }
    return false;
}

// ---- New files ----------------------------------------------------------------------------------

void TXoDBFileBase::CheckNotCreatingOverOpenFile(const QString& AFilePathName) const
{
    const QString target = QFileInfo(AFilePathName).absoluteFilePath();
    // Paths are compared only for a local file: with a server, FFilePathName is a path on the
    // server's side and may match a local one by chance. The second test catches files that
    // another program holds or that cannot be written.
    const bool isOpenHere = Active() && FServer.isEmpty() && QFileInfo(FFilePathName).absoluteFilePath() == target;
    if (isOpenHere || (QFileInfo::exists(AFilePathName) && !TFileUtils::CanWriteFile(AFilePathName)))
        throw EXoDBFileException(Format(TXoRSStore::Sole()->CannotReplaceOpenFileFmt(), AFilePathName));
    // A file that a replacement cut short set aside waits for the name: only
    // its open puts it back.
    TXoDBFileReplacement::RefuseWhileSetAsideFileWaits(AFilePathName);
}

void TXoDBFileBase::New(const QString& AFilePathName, const QString& APassword,
                        const TXoProc& ACallProcBeforeClosePrevConn)
{
    CheckNotCreatingOverOpenFile(AFilePathName);
    // The template is a shortcut. When it is missing, outdated or fails, CreateFromTemplate
    // answers false and the file is built step by step; both ways end with the connection set and
    // the path and password stored.
    if (!QFileInfo::exists(TAppInfo::TemplateFile()) ||
        !CreateFromTemplate(AFilePathName, APassword, ACallProcBeforeClosePrevConn)) {
        std::unique_ptr<TqvConnectionBase> conn = DoNew(AFilePathName, APassword);
        SetConn(std::move(conn), ACallProcBeforeClosePrevConn, AFilePathName);
        FFilePathName = AFilePathName;
        FPassword = APassword;
    }
    NotifyOpened();
}

void TXoDBFileBase::NewForPrevVer(const QString& AFilePathName, const QString& APassword,
                                  const TInitDBFileRecordsProc& AInitDBFileRecordsProc)
{
    CheckNotCreatingOverOpenFile(AFilePathName);
    // Unlike New, this does not try the template, because the records come from the given
    // procedure, and it does not call NotifyOpened, so observers hear nothing of the file being
    // filled.
    std::unique_ptr<TqvConnectionBase> conn = CreateNewFile(AFilePathName, APassword, AInitDBFileRecordsProc);
    SetConn(std::move(conn), {}, AFilePathName);
    FFilePathName = AFilePathName;
    FPassword = APassword;
}

std::unique_ptr<TqvConnectionBase> TXoDBFileBase::DoNew(const QString& AFilePathName, const QString& APassword)
{
    return CreateNewFile(AFilePathName, APassword, {});
}

std::unique_ptr<TqvConnectionBase> TXoDBFileBase::CreateNewFile(const QString& AFilePathName, const QString& APassword,
                                                                const TInitDBFileRecordsProc& AInitProc)
{
    // Asked here as well, because MakeTemplateFile arrives without passing through
    // CheckNotCreatingOverOpenFile.
    TXoDBFileReplacement::RefuseWhileSetAsideFileWaits(AFilePathName);
    TXoDBFileReplacement::SweepLeftovers(AFilePathName);
    // The file is made in a private work folder beside its target: its
    // owner's alone from its first byte, whatever mode the engine gives it
    // (which it loses before it leaves the folder), and what a creation
    // killed on the way leaves goes with the next sweep.
    const TXoDBFileWorkFolder work(AFilePathName);
    const QString tempFile = work.FilePath(QFileInfo(AFilePathName).fileName());
    std::unique_ptr<TqvConnectionBase> conn;
    {
        // The scopes roll back what was begun; on an error the file is given up.
        const TUndoOnError givenUp(
            [&conn, &tempFile] {
                // The connection goes first, so that the file is no longer in use when it is
                // removed.
                conn.reset();
                QFile::remove(tempFile);
            },
            "giving up a new data file");
        CreateDBFile(tempFile, APassword);
        MakeOwnersAlone(tempFile);
        conn = CreateConn();
        conn->Open(tempFile, QString(), GetRealPassword(APassword), true);
        {
            // Tables and records are made in separate transactions, since Firebird lets a new
            // table be filled only after its creation has been committed.
            TqvTransactionScope trans(*conn);
            CreateTables(conn.get());
            trans.Commit();
        }
        {
            TqvTransactionScope trans(*conn);
            if (AInitProc)
                AInitProc(conn.get(), APassword);
            else
                InitDBFileRecords(conn.get(), APassword);
            // The last statement of the transaction that fills the file. CheckDBFile refuses a
            // file whose flag is false, so the file becomes acceptable only together with all its
            // first records.
            conn->ExecuteNonQuery(QStringLiteral("UPDATE T_Common SET C_CreateOK = %1").arg(conn->BoolToSQL(true)));
            trans.Commit();
        }
        // The engine has to let go of the file before it is flushed and renamed; otherwise pages
        // still held by the connection could miss the flush.
        conn->Close();
        conn.reset();
        CompleteDBFile(tempFile);
        RenameOver(tempFile, AFilePathName);
    }
    // Opened afresh under the final name and outside the undo scope: if this open fails, the
    // finished file stays where it is.
    conn = CreateConn();
    conn->Open(AFilePathName, QString(), GetRealPassword(APassword), true);
    return conn;
}

bool TXoDBFileBase::CreateFromTemplate(const QString& AFilePathName, const QString& APassword,
                                       const TXoProc& ACallProcBeforeClosePrevConn)
{
    TXoDBFileReplacement::SweepLeftovers(AFilePathName);
    // The copy is made a file of its own where it lies. It is copied into a
    // private work folder beside the target (its owner's alone from its first
    // byte, whatever the template's mode). When no file has the target's name,
    // the copy takes the name at once and stays attached (until it is made a
    // file of its own its C_CreateOK is false, so a creation cut short leaves
    // a file that is refused); otherwise it is finished in the folder and
    // replaces the old file only when it is whole.
    std::unique_ptr<TXoDBFileWorkFolder> work;
    QString tempFile;
    QString workFile;
    std::unique_ptr<TqvConnectionBase> conn;
    // A failure in this first part is reported, not raised: the copy is removed and the false
    // result lets New build the file the long way. Nothing of the previous file has changed by
    // then.
    try {
        work = std::make_unique<TXoDBFileWorkFolder>(AFilePathName);
        tempFile = work->FilePath(QFileInfo(AFilePathName).fileName());
        // Names whichever file has to be removed on failure. It is the copy in the work folder
        // until the rename below succeeds, and the target from then on.
        workFile = tempFile;
        QFile source(TAppInfo::TemplateFile());
        if (!source.copy(tempFile))
            throw EInOutError(Format(TXoRSStore::Sole()->CannotCreateXoDBFileFmt(), AFilePathName,
                                     TAppInfo::TemplateFile() + QStringLiteral(": ") + source.errorString()));
        MakeOwnersAlone(tempFile);
        // The copied pages reach the disk before the engine changes them.
        TXoDBFileBase::CompleteDBFile(tempFile);
        if (RenameNoReplace(tempFile, AFilePathName))
            workFile = AFilePathName;
        conn = CreateConn();
        // MakeTemplateFile creates the template with an empty password, so the copy opens with
        // that one. APassword comes in only through ResetFileIdentity.
        conn->Open(workFile, QString(), GetRealPassword(QString()), true);
        // Only a template of this program's creation sequence is used.
        if (ReadNewFileFingerprint(conn.get()) != NewFileFingerprint()) {
            conn.reset();
            QFile::remove(workFile);
            return false;
        }
        TqvTransactionScope transaction(*conn);
        ResetFileIdentity(conn.get(), APassword);
        transaction.Commit();
        FCheckedFilePathName = AFilePathName;
        // The copy has to pass the same check as any file that is opened, now with the real
        // password, before it is taken into use.
        CheckDBFile(conn.get(), APassword, QString(), QString(), QString());
    } catch (...) {
        ReportHandledError(QStringLiteral("making a new data file from the template"));
        conn.reset();
        if (!workFile.isEmpty())
            QFile::remove(workFile);
        return false;
    }
    // Reached when the target name was already taken. From here on errors are raised to the caller
    // instead of falling back, and the old file is replaced only by the rename.
    if (workFile != AFilePathName) {
        {
            const TUndoOnError givenUp(
                [&conn, &tempFile] {
                    conn.reset();
                    QFile::remove(tempFile);
                },
                "giving up a new data file");
            conn->Close();
            conn.reset();
            RenameOver(tempFile, AFilePathName);
        }
        conn = CreateConn();
        conn->Open(AFilePathName, QString(), GetRealPassword(APassword), true);
    }
    SetConn(std::move(conn), ACallProcBeforeClosePrevConn, AFilePathName);
    FFilePathName = AFilePathName;
    FPassword = APassword;
    return true;
}

void TXoDBFileBase::ResetFileIdentity(TqvConnectionBase* AConn, const QString&)
{
    TqvConnectionBase& c = *AConn;
    // The copy gets a GUID and a timezone of its own; with the template's values all files made
    // from it would pass for the same file. Setting C_CreateOK in the same transaction makes the
    // copy valid only once its identity has changed.
    c.ExecuteNonQuery(QStringLiteral("UPDATE T_Common SET C_GUID=%1, C_Timezone=%2, C_CreateOK=%3")
                          .arg(c.StrToSQL(TqvUtils::GetNewGUIDAsString()))
                          .arg(LocalTimezoneOffset())
                          .arg(c.BoolToSQL(true)));
    // The root folders were made with the file.
    c.ExecuteNonQuery(QStringLiteral("UPDATE T_Folder SET C_CreationTime = %1, C_LastModificationTime = %1")
                          .arg(c.DateTimeToSQL(Now())));
    // The layouts a new file stores come from the windows that show them.
    IXoViewDefaults* views = TXoDBFileServices::ViewDefaults();
    auto textOrNull = [&c](const QString& AText) {
        return AText.isEmpty() ? QStringLiteral("NULL") : c.StrToSQL(AText);
    };
    c.ExecuteNonQuery(
        QStringLiteral("UPDATE T_FileOptions SET C_CalendarTaskPaneGVSetting = %1, C_GlobalSearchResultGVSetting = %2")
            .arg(textOrNull(views ? views->CalendarTaskPaneGridViewSetting() : QString()),
                 textOrNull(views ? views->GlobalSearchResultGridViewSetting() : QString())));
    // The fingerprint marks a template, so a file of its own gives it up.
    WriteNewFileFingerprint(AConn, QString());
}

QString TXoDBFileBase::NewFileFingerprint() const
{
    QStringList recipe;
    // A format that changes how its new files are made must change these lines too. The digest
    // then differs, older templates are refused and New builds the file itself; otherwise a stale
    // template would go on being copied.
    AddNewFileRecipe(recipe);
    return QString::fromLatin1(
        QCryptographicHash::hash(recipe.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha256).toHex());
}

void TXoDBFileBase::AddNewFileRecipe(QStringList& ARecipe) const
{
    ARecipe << QStringLiteral("class=") + DBFileClassType()->ClassName() << QStringLiteral("flag=") + GetFileFlag()
            << QStringLiteral("version=%1.%2.%3").arg(GetMajorVer()).arg(GetMinorVer()).arg(GetRevisionVer());
    // Without a record model these lines are missing, so the fingerprint differs from one taken
    // with the model registered.
    if (IXoRecordModel* model = TXoDBFileServices::RecordModel()) {
        ARecipe << QStringLiteral("kinds=") + model->InfoTypeGUIDs().join(QLatin1Char(','));
        for (const TXoCalendarSystemInfo& calendar : model->CalendarSystems())
            ARecipe << QStringLiteral("calendar=%1,%2").arg(calendar.CalendarGUID).arg(calendar.IsGregorian);
    }
    // (the default grid layouts are not part of it: a copy takes the
    // program's own, ResetFileIdentity)
}

QString TXoDBFileBase::ReadNewFileFingerprint(TqvConnectionBase*)
{
    return QString();
}

void TXoDBFileBase::WriteNewFileFingerprint(TqvConnectionBase*, const QString&) {}

void TXoDBFileBase::MakeTemplateFile(const QString& AFilePathName)
{
    std::unique_ptr<TqvConnectionBase> conn = CreateNewFile(AFilePathName, QString(), {});
    // A copy is not a file of its own (C_CreateOK) until ResetFileIdentity made it one.
    TqvTransactionScope transaction(*conn);
    // Written together with the fingerprint, so a file that carries the mark of a template is not
    // at the same time accepted as a data file.
    conn->ExecuteNonQuery(QStringLiteral("UPDATE T_Common SET C_CreateOK = %1").arg(conn->BoolToSQL(false)));
    WriteNewFileFingerprint(conn.get(), NewFileFingerprint());
    transaction.Commit();
    conn->Close();
}

void TXoDBFileBase::InitDBFileRecords(TqvConnectionBase* AConn, const QString&)
{
    IXoRecordModel* model = TXoDBFileServices::RecordModel();
    if (!model)
        throw EInvalidOperation(QStringLiteral("A new data file needs the record kinds, which are not registered"));
    const QStringList infoTypeGUIDs = model->InfoTypeGUIDs();
    // The counters of T_InfoType and T_Folder are set to 11 as a constant further down, so another
    // number of kinds would leave them out of step with the keys inserted.
    if (infoTypeGUIDs.size() != 11)
        throw EInvalidOperation(
            QStringLiteral("The record model names %1 record kinds, not 11").arg(infoTypeGUIDs.size()));
    TqvConnectionBase& c = *AConn;
    const TDateTime now = Now();
    auto exec = [&c](const QString& ASQL) { c.ExecuteNonQuery(ASQL); };
    auto textOrNull = [&c](const QString& AText) {
        return AText.isEmpty() ? QStringLiteral("NULL") : c.StrToSQL(AText);
    };

    // The values go in by position, so they have to follow the column order of T_Common as
    // CreateTables makes it. The key 1 is what GUID and Timezone later search for.
    exec(QStringLiteral("INSERT INTO T_Common VALUES(1, %1,%2,%3,%4,%5,%6,%7)")
             .arg(c.StrToSQL(TqvUtils::GetNewGUIDAsString()))
             .arg(c.IntToSQL(LocalTimezoneOffset()))
             .arg(c.StrToSQL(GetFileFlag()))
             .arg(c.IntToSQL(GetMajorVer()))
             .arg(c.IntToSQL(GetMinorVer()))
             .arg(c.IntToSQL(GetRevisionVer()))
             .arg(c.BoolToSQL(false)));
    // The administrator's row keeps no password: the server checks it.
    exec(QStringLiteral("INSERT INTO T_User (C_ID, C_Name, C_Password, C_Active, C_Super, C_ReadOnly, "
                        "C_CanEditFolder, C_CanEditLabelType, C_Rights, C_Level) VALUES(1, %1, NULL, %2, %3, %4, %5, "
                        "%6, 0, 0)")
             .arg(c.StrToSQL(QStringLiteral("SYSDBA")), c.BoolToSQL(true), c.BoolToSQL(true), c.BoolToSQL(false),
                  c.BoolToSQL(true), c.BoolToSQL(true)));
    // The counter receives the last key used, not the next free one: here key 1 has just been
    // inserted.
    SetNextID(AConn, QStringLiteral("T_User"), 1);
    exec(QStringLiteral("INSERT INTO T_GlobalFileOptions(C_ID) VALUES(1)"));
    IXoViewDefaults* views = TXoDBFileServices::ViewDefaults();
    // The options row belongs to user 1, the administrator inserted above, who is also the user
    // that ClearState sets for local files.
    exec(QStringLiteral("INSERT INTO T_FileOptions (C_ID, C_UserID, C_CalendarTaskPaneGVSetting, "
                        "C_GlobalSearchResultGVSetting) VALUES(1, 1, %1, %2)")
             .arg(textOrNull(views ? views->CalendarTaskPaneGridViewSetting() : QString()),
                  textOrNull(views ? views->GlobalSearchResultGridViewSetting() : QString())));
    SetNextID(AConn, QStringLiteral("T_FileOptions"), 1);

    const QList<TXoCalendarSystemInfo> calendars = model->CalendarSystems();
    // Keys start at 1 and follow the order of the model, so they may differ between files; what
    // identifies a calendar across files is its GUID.
    for (int i = 0; i < calendars.size(); ++i)
        exec(QStringLiteral("INSERT INTO T_Calendar (C_ID, C_CalendarGUID, C_IsGregorianCalendar) VALUES (%1, %2, %3)")
                 .arg(c.IntToSQL(i + 1), c.StrToSQL(calendars.at(i).CalendarGUID),
                      c.BoolToSQL(calendars.at(i).IsGregorian)));
    SetNextID(AConn, QStringLiteral("T_Calendar"), static_cast<int32_t>(calendars.size()));

    const QString nowSQL = c.DateTimeToSQL(now);
    // n serves as the key of the record kind and of its root folder alike. For n = 3, both rows
    // take the GUID at index 2, and the folder row repeats the 3 in two later columns. Both
    // inserts go by position and depend on the column order of the tables.
    for (int n = 1; n <= infoTypeGUIDs.size(); ++n) {
        const QString guid = c.StrToSQL(infoTypeGUIDs.at(n - 1));
        exec(QStringLiteral("INSERT INTO T_InfoType VALUES (%1, %2)").arg(c.IntToSQL(n), guid));
        exec(QStringLiteral("INSERT INTO T_Folder VALUES (%1, 1, 1, %2, %2, %3, %4, NULL, %1, %1, NULL,%5, %5)")
                 .arg(c.IntToSQL(n), nowSQL, guid, c.BoolToSQL(false), c.BoolToSQL(true)));
    }
    SetNextID(AConn, QStringLiteral("T_InfoType"), 11);
    SetNextID(AConn, QStringLiteral("T_Folder"), 11);
    InsertDefaultLabels(AConn);
}

void TXoDBFileBase::InsertDefaultLabels(TqvConnectionBase* AConn)
{
    static const int32_t colours[12] = {0x20000000, 0x8496FC, 0xE49E84, 0x64DEA4, 0xD4E6E4, 0x74B6FC,
                                        0xF4EE84,   0x84CED4, 0xF4A6C4, 0xC4CEA4, 0x74E6FC, 0xBFFFCC};
    TqvConnectionBase& c = *AConn;
    for (const char* table : {"T_EventLabel", "T_TaskLabel"}) {
        // The first twelve labels have keys 1 to 12, while the number that goes with the colour
        // counts from 0: label 1 stores 0 and colours[0], label 12 stores 11 and colours[11].
        for (int i = 0; i <= 11; ++i)
            c.ExecuteNonQuery(QStringLiteral("INSERT INTO %1 VALUES (%2, %3, %2,NULL, %4, %5)")
                                  .arg(QLatin1String(table), c.IntToSQL(i + 1), c.BoolToSQL(false), c.IntToSQL(i),
                                       c.IntToSQL(colours[i])));
        // Keys 13 to 50 bring each table to 50 rows. These rows carry true where the first twelve
        // carry false, -1 in place of an index, and 536870912, the same value as colours[0]
        // (0x20000000).
        for (int id = 13; id <= 50; ++id)
            c.ExecuteNonQuery(QStringLiteral("INSERT INTO %1 VALUES (%2, %3, %2, NULL, -1, 536870912)")
                                  .arg(QLatin1String(table), c.IntToSQL(id), c.BoolToSQL(true)));
    }
}

// ---- Server login ------------------------------------------------------------------------------------

void TXoDBFileBase::ConnectToServer(const QString& AServer, const QString& AFilePathName, const QString& AUsername,
                                    const QString& AUserPassword, const QString& AFilePassword,
                                    const TXoProc& ACallProcBeforeClosePrevConn)
{
    // The empty account ID selects a server without a cloud account; the rest of the way is shared
    // with ConnectToCloudServer.
    DoConnectToServer(QString(), AServer, AFilePathName, AUsername, AUserPassword, AFilePassword,
                      ACallProcBeforeClosePrevConn);
}

void TXoDBFileBase::ConnectToCloudServer(const QString& ACloudAccountID, const QString& AServer,
                                         const QString& AFilePathName, const QString& AUsername,
                                         const QString& AUserPassword, const QString& AFilePassword,
                                         const TXoProc& ACallProcBeforeClosePrevConn)
{
    DoConnectToServer(ACloudAccountID, AServer, AFilePathName, AUsername, AUserPassword, AFilePassword,
                      ACallProcBeforeClosePrevConn);
}

void TXoDBFileBase::DoConnectToServer(const QString& ACloudAccountID, const QString& AServer,
                                      const QString& AFilePathName, const QString& AUsername,
                                      const QString& AUserPassword, const QString& AFilePassword,
                                      const TXoProc& ACallProcBeforeClosePrevConn)
{
    // The upper-case form is used for the login, for the search in T_User and as FUserName. The
    // search is an exact comparison, so names in T_User have to be stored in upper case, as SYSDBA
    // is.
    const QString userName = AUsername.toUpper();
    QString userPassword = AUserPassword;
    QString actualServer = AServer;
    std::unique_ptr<TqvConnectionBase> conn;
    IDataSetSourcePtr userRow;
    int32_t userID = NullID;
    {
        const TUndoOnError givenUp(
            [&] {
                // The cache was made for this connection, so both are given up together when any
                // step of the login fails.
                conn.reset();
                FCloudServerCache.reset();
            },
            "giving up a failed connection to a server");
        conn = CreateConn();
        TryConnectToServer(conn.get(), ACloudAccountID, AServer, AFilePathName, userName, userPassword, actualServer);
        if (!ACloudAccountID.isEmpty()) {
            IXoCloudServices* cloud = TXoDBFileServices::Cloud();
            FCloudServerCache = cloud ? cloud->CreateCloudServerCache(conn.get()) : nullptr;
        }
        userRow =
            conn->ExecuteQuery(QStringLiteral("SELECT * FROM T_User WHERE C_Name = %1").arg(conn->StrToSQL(userName)),
                               TqvDataSetType::dstReader);
        userRow->First();
        const bool found = !(userRow->Bof() && userRow->Eof());
        const bool active = found && userRow->FieldByName(QStringLiteral("C_Active")).AsInteger() != 0;
        if (found)
            userID = userRow->FieldByName(QStringLiteral("C_ID")).AsInteger();
        // An unknown name and a user who is not active get the same message, which does not tell
        // which of the two it was.
        if (!active)
            throw EqvDBInvalidUserPassword(TqvRSStore::Sole()->InvalidUsernameOrPassword());
        FCheckedFilePathName = AFilePathName;
        // The user, server and account are passed on here, unlike for a local file, so an upgrade
        // is allowed only under the rules for servers.
        CheckDBFile(conn.get(), AFilePassword, userName, actualServer, ACloudAccountID);
    }
    // The empty file name keeps SetConn from taking the new file for the local one that was open,
    // so the previous file is closed for good, with encryption and backup.
    SetConn(std::move(conn), ACallProcBeforeClosePrevConn, QString());
    FCloudAccountID = ACloudAccountID;
    FServer = actualServer;
    FFilePathName = AFilePathName;
    FPassword = AFilePassword;
    // Stored as TryConnectToServer left it, since CreateThreadConn logs the worker threads in with
    // this password.
    FUserPassword = userPassword;
    FUserName = userName;
    FUserID = userID;
    // Comes after SetConn, which clears the login user with the rest of the state. The row can
    // still be read because its connection has only changed owner.
    SetLoginUser(userRow);
    NotifyOpened();
}

void TXoDBFileBase::SetLoginUser(const IDataSetSourcePtr& ARow)
{
    // Cleared first, so that a missing or empty row leaves no user behind from an earlier login.
    FLoginUserInfo.reset();
    FLoginUser.reset();
    if (!ARow)
        return;
    ARow->First();
    if (ARow->Bof() && ARow->Eof())
        return;
    auto info = std::make_unique<TXoLoginUserInfo>();
    info->ID = ARow->FieldByName(QStringLiteral("C_ID")).AsInteger();
    info->Name = ARow->FieldByName(QStringLiteral("C_Name")).AsString();
    info->Active = ARow->FieldByName(QStringLiteral("C_Active")).AsInteger() != 0;
    info->Super = ARow->FieldByName(QStringLiteral("C_Super")).AsInteger() != 0;
    // Read as a 64-bit number and then cut to 32 bits, so rights with the top bit set survive a
    // signed column: a stored -1 becomes 0xFFFFFFFF. A missing or null column leaves the default.
    if (const TField* rights = ARow->DataSet()->FindField(QStringLiteral("C_Rights")); rights && !rights->IsNull())
        info->Rights = static_cast<uint32_t>(rights->Value().toLongLong());
    FLoginUserInfo = std::move(info);
    // Without a user service only FLoginUserInfo is filled, and LoginUser returns null.
    if (IXoUsers* users = TXoDBFileServices::Users())
        FLoginUser = users->CreateUser(ARow);
}

const TXoLoginUserInfo* TXoDBFileBase::LoginUserInfo()
{
    // Read on first use. For a local file FUserID is 1, the administrator's row; after a server
    // login it is the key found by name.
    if (!FLoginUserInfo && Active())
        SetLoginUser(FConn->ExecuteQuery(QStringLiteral("SELECT * FROM T_User WHERE C_ID = %1").arg(FUserID),
                                         TqvDataSetType::dstReader));
    return FLoginUserInfo.get();
}

TUser* TXoDBFileBase::LoginUser()
{
    // Called for its side effect: it loads the row if needed, and SetLoginUser fills FLoginUser
    // along the way.
    LoginUserInfo();
    return FLoginUser.get();
}

void TXoDBFileBase::FreeCloudServerCache()
{
    FCloudServerCache.reset();
}

// ---- Closing ---------------------------------------------------------------------------------------

void TXoDBFileBase::Close(const TXoProc& ACallProcBeforeClosePrevConn, bool AEncryptFile, bool AEndSession)
{
    // Copied now because ClearState empties these fields before AfterCloseFile needs them.
    const QString filePathName = FFilePathName;
    const QString password = FPassword;
    const QString server = FServer;
    const int encryptedFileMode = FEncryptedFileMode;
    bool canEncrypt = false;
    const bool wasOpen = FConn && FConn->Active();
    std::exception_ptr error;
    if (wasOpen) {
        // Asked while the file is still open, since the options are those of this file. Encryption
        // is ruled out for a file kept as a pure Firebird file and in the network version.
        if (FIsSole) {
            IXoFileOptions* options = TXoDBFileServices::FileOptions();
            try {
                canEncrypt = !(options && options->IsPureFirebirdFile()) && !TOptions::Sole()->NetworkVersion();
            } catch (...) {
                // Unknown options: the file is protected as a file of ours.
                ReportHandledError(QStringLiteral("reading the options of the data file"));
                canEncrypt = true;
            }
        }
        if (ACallProcBeforeClosePrevConn)
            ACallProcBeforeClosePrevConn();
        // Once closing has begun it is completed; an error of an observer is
        // raised afterwards.
        try {
            DoClose();
        } catch (...) {
            // Kept until the connection is gone and the state is cleared, so that a failing
            // observer cannot leave the object half closed.
            error = std::current_exception();
        }
        try {
            FConn->Close();
        } catch (...) {
            ReportHandledError(QStringLiteral("closing the connection of the data file"));
        }
    }
    // Clearing comes before AfterCloseFile, because encryption and backup work on the file itself
    // and need it released. These lines also run when nothing was open, which makes a second Close
    // harmless.
    FConn.reset();
    FConnCloseOKCheck = false;
    FPartRowsViews = -1;
    ClearState();
    if (wasOpen)
        AfterCloseFile(filePathName, password, server, canEncrypt, AEncryptFile, AEndSession, encryptedFileMode);
    if (error)
        std::rethrow_exception(error);
}

void TXoDBFileBase::TempClose(const TXoProc& ACallProcBeforeClosePrevConn)
{
    // A local file is neither encrypted nor backed up here, so it can be opened again shortly
    // afterwards as it is.
    Close(ACallProcBeforeClosePrevConn, false, false);
}

void TXoDBFileBase::TempSetCloseOK(bool ACloseOK)
{
    SetCloseOK(FConn.get(), ACloseOK);
}

void TXoDBFileBase::DoClose()
{
    // Saved first, while the connection still works and before the observers are told. A setting
    // that fails does not keep the others from being saved.
    for (auto& entry : FRecentlyVisitedViewSettings) {
        try {
            entry.second->PrepareForSave();
            if (entry.second->Modified())
                entry.second->SafeSave();
        } catch (...) {
            // Closing goes on; SafeSave reports its own failures.
            ReportHandledError(QStringLiteral("saving the view settings"));
        }
    }
    FRecentlyVisitedViewSettings.clear();
    // If an observer raises, the flag below is not written, and the file stays marked as open
    // although Close goes on to close it.
    NotifyClosing();
    // What the class answered when the connection was set: a file freed while
    // open is closed from the base destructor, where the class's own answer is
    // no longer reached.
    if (FConnCloseOKCheck)
        WriteCloseOK(FConn.get(), true);
}

void TXoDBFileBase::ClearState()
{
    FCloudAccountID.clear();
    FServer.clear();
    FFilePathName.clear();
    FPassword.clear();
    FEncryptedFileMode = -1;
    FUserPassword.clear();
    FUserName.clear();
    // User 1 is the administrator's row that InitDBFileRecords makes; a local file is worked with
    // as that user because nobody logs in.
    FUserID = 1;
    FLoginUser.reset();
    FLoginUserInfo.reset();
    FCloudLocalConn.reset();
}

void TXoDBFileBase::AfterCloseFile(const QString& AFilePathName, const QString& APassword, const QString& AServer,
                                   bool ACanEncrypt, bool AEncryptFile, bool AEndSession, int AEncryptedFileMode)
{
    bool backupWanted = false;
    const bool local = AServer.isEmpty();
    // AEncryptFile also stands for "finished with this file": when it is false, a local file is
    // not backed up either.
    if (FIsSole && local && !AFilePathName.isEmpty() && AEncryptFile) {
        if (!APassword.isEmpty() && ACanEncrypt) {
            // At the end of a session nobody can be asked and there is no time
            // for scrambling: the file is encrypted as it is.
            bool encryptContent = false;
            if (!AEndSession) {
                IXoDBFilePrompts* prompts = TXoDBFileServices::Prompts();
                // Tested from left to right, so the question is put to the user only for a file
                // below 50 MiB, with the confirmation option on and prompts registered. Otherwise
                // the content is not scrambled.
                encryptContent = TFileUtils::GetFileSize(AFilePathName) < KMaxContentEncryptionSize &&
                                 TOptions::Sole()->EncryptFileConfirmation() && prompts &&
                                 prompts->QueryEncryptFile(AFilePathName);
            }
            // Comes before the backup, so the backup takes the file as the encryption left it.
            EncryptClosedFile(AFilePathName, APassword, encryptContent, AEncryptedFileMode);
        }
        backupWanted = TOptions::Sole()->AutoBackup();
    } else if (!local) {
        QString host;
        int32_t port = 0;
        TDBUtils::ExtractServerPort(AServer, host, port);
        // The file of a server elsewhere cannot be reached from here by its path, so only one
        // served by this machine is backed up.
        backupWanted = TDBUtils::IsLocalHostServer(host) && TOptions::Sole()->AutoBackup();
    }
    IXoAutoBackup* backup = TXoDBFileServices::AutoBackup();
    if (!backupWanted || !backup)
        return;
    const bool showStatus = TFileUtils::GetFileSize(AFilePathName) >= KBackupStatusSize;
    // The text stays until the method returns and so covers the backup call below.
    TStatusScope status(showStatus, TXoRSStore::Sole()->AutoBackingUpFilePrompt());
    backup->AutoBackup(AFilePathName);
}

void TXoDBFileBase::EncryptClosedFile(const QString& AFilePathName, const QString& APassword, bool AEncryptContent,
                                      int AEncryptedFileMode)
{
    IXoDBFileEncryption* encryption = TXoDBFileServices::Encryption();
    if (!encryption)
        return;
    // Only scrambling the content is slow enough for a message. Together with the limit in
    // AfterCloseFile, the text appears for files over 10 and below 50 MiB.
    const bool showStatus = AEncryptContent && TFileUtils::GetFileSize(AFilePathName) > KEncryptionStatusSize;
    TStatusScope status(showStatus, TXoRSStore::Sole()->EncryptingFilePrompt());
    // The encryption writes the encrypted file beside the original and renames
    // it into place, so a file on a removable drive needs no copy elsewhere.
    encryption->Encrypt(AFilePathName, APassword, AEncryptContent, AEncryptedFileMode);
}

// ---- Passwords --------------------------------------------------------------------------------------

void TXoDBFileBase::ChangePassword(const QString& AOldPassword, const QString& ANewPassword)
{
    // The new password is remembered only if the change did not raise. Later connections of worker
    // threads and the encryption at closing use the remembered one.
    DoChangePassword(AOldPassword, ANewPassword);
    FPassword = ANewPassword;
}

void TXoDBFileBase::ChangePassword(const QString& AFilePathName, const QString& AOldPassword,
                                   const QString& ANewPassword)
{
    // The format receives the typed passwords as well as the forms the engine knows. This overload
    // works on the named file and leaves FPassword alone, so it is not the way to change the
    // password of the open file.
    DoChangeFilePassword(AFilePathName, AOldPassword, ANewPassword, GetRealPassword(AOldPassword),
                         GetRealPassword(ANewPassword));
}

void TXoDBFileBase::Compact(const QString& AFilePathName, const QString& AOldPassword, const QString& ANewPassword)
{
    DoCompact(AFilePathName, AOldPassword, ANewPassword, GetRealPassword(AOldPassword), GetRealPassword(ANewPassword));
}

void TXoDBFileBase::Repair(const QString& AFilePathName, const QString& AOldPassword, const QString& ANewPassword)
{
    DoRepair(AFilePathName, AOldPassword, ANewPassword, GetRealPassword(AOldPassword), GetRealPassword(ANewPassword));
}

// ---- Connections -------------------------------------------------------------------------------------

bool TXoDBFileBase::IsMainThread() const
{
    if (QCoreApplication* app = QCoreApplication::instance())
        return QThread::currentThread() == app->thread();
    // Without a Qt application object, the thread that made this object counts as the main one.
    return std::this_thread::get_id() == FCreatorThread;
}

TqvConnectionBase* TXoDBFileBase::Conn()
{
    if (IsMainThread())
        return FConn.get();
    // The lock is held while a connection is opened, so other workers wait for it; if the open
    // raises, nothing is stored and the next call tries again.
    std::lock_guard<std::mutex> guard(FThreadConnLock);
    const std::thread::id thread = std::this_thread::get_id();
    // Keyed by thread id, which the system may give to a new thread once the old one has ended. A
    // worker should therefore call CloseConn before it ends, or a later thread could inherit its
    // connection.
    auto it = FThreadConnDict.find(thread);
    if (it != FThreadConnDict.end())
        return it->second.get();
    std::unique_ptr<TqvConnectionBase> conn = CreateThreadConn();
    TqvConnectionBase* result = conn.get();
    FThreadConnDict.emplace(thread, std::move(conn));
    return result;
}

std::unique_ptr<TqvConnectionBase> TXoDBFileBase::CreateThreadConn()
{
    std::unique_ptr<TqvConnectionBase> conn = CreateConn();
    if (NetworkMode()) {
        // A worker works as the logged-in user, with that user's rights.
        PrepareServerConn(conn.get(), FCloudAccountID);
        conn->Open(TDBUtils::GenerateDataSource(FServer, FFilePathName), FUserName, FUserPassword, false);
    } else {
        OpenConn(FFilePathName, FPassword, conn.get());
    }
    return conn;
}

void TXoDBFileBase::CloseConn(TqvConnectionBase* AConn)
{
    // The main thread's connection belongs to Close, so a call from there is ignored.
    if (IsMainThread())
        return;
    std::lock_guard<std::mutex> guard(FThreadConnLock);
    auto it = FThreadConnDict.find(std::this_thread::get_id());
    // A null AConn means whatever connection this thread has. A pointer that is not this thread's
    // own is left alone, so a worker cannot close another's connection.
    if (it == FThreadConnDict.end() || (AConn && it->second.get() != AConn))
        return;
    try {
        it->second->Close();
    } catch (...) {
        ReportHandledError(QStringLiteral("closing the connection of a worker thread"));
    }
    // Removed even if Close failed, so the next Conn call of this thread opens a new one instead
    // of returning a broken one.
    FThreadConnDict.erase(it);
}

TqvConnectionBase* TXoDBFileBase::CloudLocalConn()
{
    if (!CloudMode())
        return nullptr;
    if (!FCloudLocalConn) {
        const QString file = TAppInfo::CloudLocalFile();
        if (!QFileInfo::exists(file)) {
            // A second object makes the file, so the state of this one is untouched. It is not the
            // singleton, so its New notifies nobody. It is freed at the end of this block, which
            // closes the file before the exclusive open below.
            std::unique_ptr<TXoDBFileBase> maker = DBFileClassType()->Create();
            maker->New(file, QString());
        }
        std::unique_ptr<TqvConnectionBase> conn = CreateConn();
        conn->Open(file, QString(), GetRealPassword(QString()), true);
        FCloudLocalConn = std::move(conn);
    }
    return FCloudLocalConn.get();
}

// ---- Properties --------------------------------------------------------------------------------------

bool TXoDBFileBase::Active() const
{
    return FConn && FConn->Active();
}

QString TXoDBFileBase::FileNameOnly() const
{
    return CloudMode() ? FCloudAccountID : QFileInfo(FFilePathName).fileName();
}

QString TXoDBFileBase::GUID()
{
    // Read from the file on each call, through the calling thread's connection. A file has to be
    // open: on the main thread Conn() is null otherwise.
    const TCommon common(
        Conn()->ExecuteQuery(QStringLiteral("SELECT * FROM T_Common WHERE C_ID = 1"), TqvDataSetType::dstReader));
    return common.GUID();
}

int16_t TXoDBFileBase::Timezone()
{
    const TCommon common(
        Conn()->ExecuteQuery(QStringLiteral("SELECT * FROM T_Common WHERE C_ID = 1"), TqvDataSetType::dstReader));
    return common.Timezone();
}

QString TXoDBFileBase::GetAttachFilePath(bool ACreateDir) const
{
    return GetDefaultAttachFilePath(FFilePathName, ACreateDir);
}

bool TXoDBFileBase::AttachFileDirExists() const
{
    // Passes false so that asking whether the folder exists does not create it.
    const QString path = GetAttachFilePath(false);
    return !path.isEmpty() && QDir(path).exists();
}

bool TXoDBFileBase::InternetMode() const
{
    if (!NetworkMode())
        return false;
    QString host;
    int32_t port = 0;
    TDBUtils::ExtractServerPort(FServer, host, port);
    // A cloud account counts as internet use whatever its address; a plain server only when its
    // host is a public address.
    return CloudMode() || TqvUtils::IsPublicIPAddress(host);
}

bool TXoDBFileBase::ConnectedToLocalServer() const
{
    if (FServer.isEmpty())
        return false;
    QString host;
    int32_t port = 0;
    TDBUtils::ExtractServerPort(FServer, host, port);
    return TDBUtils::IsLocalHostServer(host);
}

// ---- Recently visited records, synchronisation stamps ----------------------------------------------

TDomainObject* TXoDBFileBase::GetRecentlyVisitedViewSetting(int32_t AInfoTypeID)
{
    auto it = FRecentlyVisitedViewSettings.find(AInfoTypeID);
    if (it != FRecentlyVisitedViewSettings.end())
        return it->second.get();
    IXoRecordModel* model = TXoDBFileServices::RecordModel();
    if (!model)
        return nullptr;
    TDomainObjectPtr<> setting = model->CreateRecentlyVisitedViewSetting(AInfoTypeID);
    TDomainObject* result = setting.get();
    // The map owns the setting, and the returned pointer is good until DoClose saves and clears
    // the map. A null from the model is not kept, so the next call asks again.
    if (setting)
        FRecentlyVisitedViewSettings.emplace(AInfoTypeID, std::move(setting));
    return result;
}

void TXoDBFileBase::UpdateLastSyncTime()
{
    IXoFileOptions* options = TXoDBFileServices::FileOptions();
    if (!options)
        return;
    IDataSetSourcePtr rows = Conn()->ExecuteQuery(
        QStringLiteral("SELECT FIRST 1 C_LastSyncTime FROM T_SyncInfo ORDER BY C_LastSyncTime DESC"),
        TqvDataSetType::dstReader);
    // With no row, or a null in the newest one, the null date is passed on to the options.
    rows->First();
    TDateTime last = NullDateTime;
    if (!rows->Eof()) {
        TField& field = rows->FieldByName(QStringLiteral("C_LastSyncTime"));
        if (!field.IsNull())
            last = field.AsDateTime();
    }
    options->SetLastSyncTime(last);
}

TDateTime TXoDBFileBase::GetAdjustedCreationTimeOfInfo(TDateTime ANow)
{
    IXoFileOptions* options = TXoDBFileServices::FileOptions();
    if (!options)
        return ANow;
    // The time is fetched from the file on first need only; afterwards the options answer.
    if (!options->HasLastSyncTime())
        UpdateLastSyncTime();
    // Keeps new times later than the last synchronisation even when the clock runs behind. With a
    // last synchronisation at 12:00:00 and ANow at 11:59:30 or exactly 12:00:00, the result is
    // 12:00:01. A TDateTime counts days, so 1000 / MSecsPerDay is one second.
    const TDateTime last = options->LastSyncTime();
    // The null date means no synchronisation yet.
    if (options->HasLastSyncTime() && !TDBUtils::IsNullDateTime(last) && ANow <= last)
        return last + 1000.0 / MSecsPerDay;
    return ANow;
}

TDateTime TXoDBFileBase::GetAdjustedModifyTimeOfInfo(TDateTime ANow)
{
    return GetAdjustedCreationTimeOfInfo(ANow);
}

void TXoDBFileBase::RaiseCheckError()
{
    try {
        // Rethrows the exception being handled in order to sort it by type; with none in flight
        // this statement would end the program.
        throw;
    } catch (const EqvDBInvalidFileFormat&) {
        throw;
    } catch (const EqvDBInvalidPassword&) {
        throw;
    } catch (const EXoDBFileException&) {
        throw;
    } catch (const std::exception&) {
        // Whatever else went wrong, such as a missing T_Common, is reported as a file of the wrong
        // format, so callers have only three families of exceptions to tell apart.
        throw EqvDBInvalidFileFormat(TqvRSStore::Sole()->InvalidFileFormat());
    }
}
