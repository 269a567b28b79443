#include "XoDBFileCompactor.h"

#include "Exception.h"
#include "FbClient.h"
#include "Format.h"
#include "XoDBFileBase.h"
#include "XoDBFileReplacement.h"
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

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

TXoDBFileCompactor::TServiceSessionFactory& SessionFactory()
{
    static TXoDBFileCompactor::TServiceSessionFactory factory;
    return factory;
}

TXoDBFileCompactor::TStepObserver& StepObserver()
{
    static TXoDBFileCompactor::TStepObserver observer;
    return observer;
}

void Tell(TCompactStep AStep)
{
    if (const TXoDBFileCompactor::TStepObserver& observer = StepObserver())
        observer(AStep);
}

class TEngineServiceSession : public IXoServiceSession {
public:
    TEngineServiceSession()
    {
        TFbParamBlock attach(Firebird::IXpbBuilder::SPB_ATTACH);
        attach.String(isc_spb_user_name, QByteArrayLiteral("SYSDBA"));
        FService = TFbService::Attach(QStringLiteral("service_mgr"), attach);
    }
    void Start(const TFbParamBlock& AAction) override { FService.Start(AAction); }
    QByteArray Query(const QByteArray& AItems) override { return FService.Query(QByteArray(), AItems); }
    void Detach() override { FService.Detach(); }

private:
    TFbService FService;
};

// What one answer of the services manager says of a job.
struct TServiceAnswer {
    // The length of the output line it holds (-1: none asked for).
    int LineLength = -1;
    // The engine has nothing now, but the job goes on: "not ready", "timed
    // out" or "truncated".
    bool NothingNow = false;
    // Whether the job still runs (-1: not asked).
    int Running = -1;
};

[[noreturn]] void RaiseNotUnderstood(const QByteArray& AAnswer)
{
    throw EInOutError(Format(QStringLiteral("The database engine's services gave an answer that is not understood "
                                            "(%s)."),
                             QString::fromLatin1(AAnswer.left(16).toHex(' '))));
}

TServiceAnswer ReadServiceAnswer(const QByteArray& AAnswer)
{
    TServiceAnswer result;
    auto byteAt = [&AAnswer](int AIndex) {
        if (AIndex >= AAnswer.size())
            RaiseNotUnderstood(AAnswer);
        return static_cast<unsigned char>(AAnswer.at(AIndex));
    };
    for (int i = 0;;) {
        const unsigned char tag = byteAt(i++);
        if (tag == isc_info_end)
            break;
        switch (tag) {
        case isc_info_svc_line:
            result.LineLength = byteAt(i) | (byteAt(i + 1) << 8);
            i += 2 + result.LineLength;
            break;
        case isc_info_svc_running:
            result.Running = (byteAt(i) | byteAt(i + 1) | byteAt(i + 2) | byteAt(i + 3)) != 0 ? 1 : 0;
            i += 4;
            break;
        case isc_info_data_not_ready:
        case isc_info_svc_timeout:
        case isc_info_truncated:
            result.NothingNow = true;
            break;
        default:
            RaiseNotUnderstood(AAnswer);
        }
    }
    return result;
}

// A wait between two questions to a job that has nothing to say yet: none
// after its first quiet answer, then longer the longer it stays quiet.
void PauseBeforeAsking(int AQuietAnswers)
{
    if (AQuietAnswers > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(5 * AQuietAnswers, 100)));
}

// Runs one service action and returns once the job has ended. Its output is
// read line by line: an empty line is the end of the output only when the
// engine does not mark it as "nothing now"; after the end of its output the
// job is asked until it says it no longer runs. The engine reports a failed
// job through the reading; an answer that is not understood raises too.
void RunServiceAction(const TFbParamBlock& AAction, const std::function<void()>& AOnLine)
{
    const TXoDBFileCompactor::TServiceSessionFactory& factory = SessionFactory();
    std::unique_ptr<IXoServiceSession> service =
        factory ? factory() : TXoDBFileCompactor::AttachEngineServices();
    service->Start(AAction);
    const QByteArray lineItem(1, static_cast<char>(isc_info_svc_line));
    for (int quiet = 0;;) {
        const TServiceAnswer answer = ReadServiceAnswer(service->Query(lineItem));
        if (answer.LineLength > 0) {
            quiet = 0;
            if (AOnLine)
                AOnLine();
        } else if (answer.LineLength == 0 && !answer.NothingNow) {
            break;
        } else {
            PauseBeforeAsking(quiet++);
        }
    }
    const QByteArray runningItem(1, static_cast<char>(isc_info_svc_running));
    for (int quiet = 0;;) {
        const QByteArray raw = service->Query(runningItem);
        const TServiceAnswer answer = ReadServiceAnswer(raw);
        if (answer.Running < 0)
            RaiseNotUnderstood(raw);
        if (answer.Running == 0)
            break;
        PauseBeforeAsking(quiet++);
    }
    service->Detach();
}

// Writes a folder's entries (a rename into it) to the disk.
bool SyncFolder(const QString& AFolder)
{
    const int fd = ::open(QFile::encodeName(AFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    return synced;
}

// Moves a rebuilt file that is not whole beside the data file, readable by
// its owner only ("<name>-compacted.<ext>"), and answers where it is; where it
// cannot be moved it stays where it is, and the work folder with it.
QString KeepAside(const QString& ARebuiltFile, const QFileInfo& AData)
{
    const QString suffix = AData.suffix().isEmpty() ? QString() : QStringLiteral(".") + AData.suffix();
    const QString kept = TFileUtils::GetUniqueFileName(AData.absolutePath() + QLatin1Char('/') +
                                                       AData.completeBaseName() + QStringLiteral("-compacted") + suffix);
    QFile::setPermissions(ARebuiltFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (TFileUtils::RenameFile(ARebuiltFile, kept) != 0)
        return ARebuiltFile;
    return kept;
}

// The first table whose rows differ, as "T_Rows: 300 rows, the compacted copy 250".
QString RowCountDifference(const TXoDBFileCompactor::TRowCounts& AOriginal,
                           const TXoDBFileCompactor::TRowCounts& ARebuilt)
{
    QStringList tables = AOriginal.keys();
    for (const QString& table : ARebuilt.keys())
        if (!AOriginal.contains(table))
            tables << table;
    for (const QString& table : tables) {
        if (AOriginal.value(table, -1) == ARebuilt.value(table, -1))
            continue;
        auto rows = [](int64_t ACount) {
            return ACount < 0 ? QStringLiteral("no such table") : QStringLiteral("%1 rows").arg(ACount);
        };
        return QStringLiteral("%1: %2, the compacted copy %3")
            .arg(table, rows(AOriginal.value(table, -1)), rows(ARebuilt.value(table, -1)));
    }
    return QString();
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


} // namespace

void TXoDBFileCompactor::BackupDatabase(const QString& ADatabase, const QString& AFbkFile)
{
    TFbParamBlock action(Firebird::IXpbBuilder::SPB_START);
    action.Tag(isc_action_svc_backup);
    action.String(isc_spb_dbname, ADatabase);
    action.String(isc_spb_bkp_file, AFbkFile);
    action.Tag(isc_spb_verbose);
    RunServiceAction(action, {});
}

void TXoDBFileCompactor::RestoreDatabase(const QString& AFbkFile, const QString& ADatabase)
{
    TFbParamBlock action(Firebird::IXpbBuilder::SPB_START);
    action.Tag(isc_action_svc_restore);
    action.String(isc_spb_bkp_file, AFbkFile);
    action.String(isc_spb_dbname, ADatabase);
    action.Int(isc_spb_options, isc_spb_res_create);
    action.Tag(isc_spb_verbose);
    RunServiceAction(action, [] { Tell(TCompactStep::csRestoring); });
}

TXoDBFileCompactor::TRowCounts TXoDBFileCompactor::RowCounts(const QString& ADatabase, bool ARequireOnline)
{
    TFbParamBlock dpb(Firebird::IXpbBuilder::DPB);
    dpb.Tag(isc_dpb_utf8_filename);
    dpb.String(isc_dpb_user_name, QByteArrayLiteral("SYSDBA"));
    TFbAttachment attachment = TFbAttachment::Attach(ADatabase, dpb);
    TFbTransaction transaction = attachment.StartTransaction();
    auto column = [&](const QString& ASQL) {
        TFbStatement statement = attachment.Prepare(transaction.Get(), ASQL);
        TFbMessage row(statement.OutputMetadata());
        TFbResultSet rows = statement.OpenCursor(transaction.Get(), nullptr);
        QVariantList values;
        while (rows.FetchNext(row.Data()))
            values << row.Value(0, TFbTextEncoding::Utf8, attachment.Get(), transaction.Get());
        return values;
    };
    if (ARequireOnline && column(QStringLiteral("SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE")).value(0).toInt() != 0)
        throw EInOutError(Format(QStringLiteral("The database \"%s\" is shut down for maintenance."), ADatabase));
    TRowCounts counts;
    const QVariantList tables =
        column(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                              "AND RDB$VIEW_BLR IS NULL AND COALESCE(RDB$RELATION_TYPE, 0) = 0"));
    for (const QVariant& table : tables)
        counts.insert(table.toString(),
                      column(QStringLiteral("SELECT COUNT(*) FROM ") + FbQuoteIdentifier(table.toString()))
                          .value(0)
                          .toLongLong());
    transaction.Commit();
    attachment.Detach();
    return counts;
}

void TXoDBFileCompactor::Compact(const QString& AFilePathName)
{
    const QFileInfo info(AFilePathName);
    if (!info.isFile())
        throw EInOutError(Format(QStringLiteral("The file \"%s\" does not exist."), AFilePathName));
    const QString path = info.absoluteFilePath();
    TXoDBFileReplacement::SweepLeftovers(path);
    // A file a server or another program holds is never replaced under it.
    auto checkNotHeld = [&path]() {
        if (TXoDBFileReplacement::IsHeldOpen(path))
            throw EInOutError(Format(TXoRSStore::Sole()->FileHeldOpenFmt(), path));
    };
    checkNotHeld();
    // What the rebuilt file must hold.
    const TRowCounts original = RowCounts(path, false);
    // The backup holds the whole file in clear and the rebuilt file is the
    // data file until it takes its place: both stay in a folder beside the
    // file that only its owner may enter, removed on every way out (and, after
    // a crash, by the next open's sweep).
    TXoDBFileWorkFolder work(path);
    const QString backupFile = work.FilePath(QStringLiteral("backup.fbk"));
    const QString rebuiltFile = work.FilePath(QStringLiteral("rebuilt") + QStringLiteral(".") + info.suffix());
    BackupDatabase(path, backupFile);
    RestoreDatabase(backupFile, rebuiltFile);
    // The engine says the rebuilt file is finished: it must open, be online
    // and hold every row, or it is kept aside and the file stays.
    QString doubt;
    try {
        doubt = RowCountDifference(original, RowCounts(rebuiltFile, true));
    } catch (const Exception& e) {
        doubt = e.Message();
    }
    if (!doubt.isEmpty()) {
        const QString kept = KeepAside(rebuiltFile, info);
        if (kept == rebuiltFile)
            work.Keep();
        throw EInOutError(Format(TXoRSStore::Sole()->CompactedCopyNotWholeFmt(), path, doubt, kept));
    }
    QFile::setPermissions(rebuiltFile, QFile::permissions(path));
    SyncFile(rebuiltFile);
    Tell(TCompactStep::csRebuilt);
    checkNotHeld();
    if (TFileUtils::RenameFile(rebuiltFile, path) != 0)
        throw EInOutError(
            Format(QStringLiteral("Cannot rename \"%s\" to \"%s\". %s"), rebuiltFile, path, qt_error_string(errno)));
    // The rename is put on the disk before the engine's backup goes.
    if (!SyncFolder(info.absolutePath()))
        ReportHandledError(QStringLiteral("TXoDBFileCompactor: writing the folder of ") + path,
                           std::make_exception_ptr(EInOutError(qt_error_string(errno))));
    Tell(TCompactStep::csReplaced);
}

std::unique_ptr<IXoServiceSession> TXoDBFileCompactor::AttachEngineServices()
{
    return std::make_unique<TEngineServiceSession>();
}

TXoDBFileCompactor::TServiceSessionFactory TXoDBFileCompactor::SetServiceSessionFactory(TServiceSessionFactory AFactory)
{
    TServiceSessionFactory previous = std::move(SessionFactory());
    SessionFactory() = std::move(AFactory);
    return previous;
}

TXoDBFileCompactor::TStepObserver TXoDBFileCompactor::SetStepObserver(TStepObserver AObserver)
{
    TStepObserver previous = std::move(StepObserver());
    StepObserver() = std::move(AObserver);
    return previous;
}
