#include "XoDBFileCompactor.h"

#include "Exception.h"
#include "FbClient.h"
#include "Format.h"
#include "XoDBFileBase.h"
#include "XoMultiLang.h"
#include "qvErrorReport.h"
#include "qvFileUtils.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace {

// Runs one service action of the embedded engine and reads its output to the
// end; the engine reports a failed action through the reading.
void RunServiceAction(const TFbParamBlock& AAction)
{
    TFbParamBlock attach(Firebird::IXpbBuilder::SPB_ATTACH);
    attach.String(isc_spb_user_name, QByteArrayLiteral("SYSDBA"));
    TFbService service = TFbService::Attach(QStringLiteral("service_mgr"), attach);
    service.Start(AAction);
    const QByteArray receive(1, static_cast<char>(isc_info_svc_line));
    for (;;) {
        const QByteArray answer = service.Query(QByteArray(), receive);
        if (answer.isEmpty() || static_cast<unsigned char>(answer.at(0)) != isc_info_svc_line || answer.size() < 3)
            break;
        const int length = static_cast<unsigned char>(answer.at(1)) | (static_cast<unsigned char>(answer.at(2)) << 8);
        if (length == 0)
            break;
    }
    service.Detach();
}

void SyncFile(const QString& AFileName)
{
    const int fd = ::open(QFile::encodeName(AFileName).constData(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    const int error = errno;
    if (fd >= 0)
        ::close(fd);
    if (!synced)
        throw EInOutError(
            Format(QStringLiteral("Cannot write \"%s\" to the disk. %s"), AFileName, qt_error_string(error)));
}

void RemoveQuietly(const QString& AFileName)
{
    if (QFileInfo::exists(AFileName) && !QFile::remove(AFileName))
        ReportHandledError(QStringLiteral("TXoDBFileCompactor: removing ") + AFileName,
                           std::make_exception_ptr(EInOutError(QStringLiteral("Cannot remove ") + AFileName)));
}

void RemoveFolderQuietly(const QString& AFolder)
{
    if (QFileInfo::exists(AFolder) && !QDir(AFolder).removeRecursively())
        ReportHandledError(QStringLiteral("TXoDBFileCompactor: removing ") + AFolder,
                           std::make_exception_ptr(EInOutError(QStringLiteral("Cannot remove ") + AFolder)));
}

} // namespace

void TXoDBFileCompactor::BackupDatabase(const QString& ADatabase, const QString& AFbkFile)
{
    TFbParamBlock action(Firebird::IXpbBuilder::SPB_START);
    action.Tag(isc_action_svc_backup);
    action.String(isc_spb_dbname, ADatabase);
    action.String(isc_spb_bkp_file, AFbkFile);
    action.Tag(isc_spb_verbose);
    RunServiceAction(action);
}

void TXoDBFileCompactor::RestoreDatabase(const QString& AFbkFile, const QString& ADatabase)
{
    TFbParamBlock action(Firebird::IXpbBuilder::SPB_START);
    action.Tag(isc_action_svc_restore);
    action.String(isc_spb_bkp_file, AFbkFile);
    action.String(isc_spb_dbname, ADatabase);
    action.Int(isc_spb_options, isc_spb_res_create);
    action.Tag(isc_spb_verbose);
    RunServiceAction(action);
}

void TXoDBFileCompactor::Compact(const QString& AFilePathName)
{
    const QFileInfo info(AFilePathName);
    if (!info.isFile())
        throw EInOutError(Format(QStringLiteral("The file \"%s\" does not exist."), AFilePathName));
    const QString path = info.absoluteFilePath();
    TXoDBFileBase::SweepLeftovers(path);
    // A file a server or another program holds is never replaced under it.
    auto checkNotHeld = [&path]() {
        if (TXoDBFileBase::IsHeldOpen(path))
            throw EInOutError(Format(TXoRSStore::Sole()->FileHeldOpenFmt(), path));
    };
    checkNotHeld();
    // The backup holds the whole file in clear and the rebuilt file is the
    // data file until it takes its place: both stay in a folder beside the
    // file that only its owner may enter, removed on every way out (and, after
    // a crash, by the next open's sweep).
    const QString workFolder = TFileUtils::GetUniqueTempFileName(path + QStringLiteral(".fbk"));
    if (!QDir().mkdir(workFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        throw EInOutError(Format(QStringLiteral("Cannot create the folder \"%s\"."), workFolder));
    const QDir work(workFolder);
    const QString backupFile = work.filePath(QStringLiteral("backup.fbk"));
    const QString rebuiltFile = work.filePath(QStringLiteral("rebuilt") + QStringLiteral(".") + info.suffix());
    const TClosingCall removeWork([&workFolder] { RemoveFolderQuietly(workFolder); },
                                  "removing the work folder of a compaction");
    BackupDatabase(path, backupFile);
    RestoreDatabase(backupFile, rebuiltFile);
    RemoveQuietly(backupFile);
    QFile::setPermissions(rebuiltFile, QFile::permissions(path));
    SyncFile(rebuiltFile);
    checkNotHeld();
    if (std::rename(QFile::encodeName(rebuiltFile).constData(), QFile::encodeName(path).constData()) != 0)
        throw EInOutError(
            Format(QStringLiteral("Cannot rename \"%s\" to \"%s\". %s"), rebuiltFile, path, qt_error_string(errno)));
}
