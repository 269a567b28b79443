// Runs one operation of the file manager on a data file, as the program does
// with a user who answers every question, and can kill itself with SIGKILL at
// a named step, as a crash or "kill -9" would end the program there:
//
//     FileWorkUntilKilled <operation> <data file> [<second file>] [options]
//
// Operations (the file is opened first, but for decrypt, cancel-login and
// upgrade, whose work is the opening, and new):
//     compact              compacts the open file
//     restore <backup>     restores the backup over the open file
//     restore-named <backup>
//                          restores the backup to "Restored.cvqw" beside the
//                          open file (a file of that name is kept)
//     saveas <copy>        saves the open file as the copy (which opens)
//     encrypt              closes the open password-protected file (which encrypts it)
//     decrypt              opens the encrypted file (which decrypts it)
//     cancel-login         opens the encrypted file and cancels the password
//                          prompt (the file stays encrypted)
//     backup <backup>      backs the open file up
//     upgrade              opens a file of the previous format (which is upgraded
//                          into a new file of the current one beside it)
//     new                  makes a new data file (with the password) at the name
// Options:
//     --password <text>          the file's password
//     --server <host/port>       opens the file through this server as SYSDBA
//     --admin-password <text>    the server's SYSDBA password
//     --kill-at <step>           SIGKILL on reaching the step
//     --no-hard-links            link() is refused with EPERM, as on FAT
//
// Each step is printed on a line of its own as it is reached ("step <name>"):
// the steps of compaction ("compact:restoring", "compact:rebuilt",
// "compact:replaced") and restore ("restore:copied", "restore:set-aside",
// "restore:replaced", "restore:opened"), every rename and hard link of the
// operation, counted from 1, just before and after the call
// ("rename#2:before", "link#1:after"), and each piece written by encryption or
// decryption ("write#3"), and the password prompt of the opening that
// decrypts ("login").
// "start" is printed when the operation begins, then
// "done ok" or "done failed" when it ends; the exit code is 0 unless the
// arguments are wrong (2) or the preparation failed (1).

#include "XoDBFileCompactor.h"
#include "XoDBFileEncryption.h"
#include "XoDBFileMgr.h"
#include "XoDBFileMgrFakes.h"
#include "XoDBFileTestSupport.h"
#include "XoDataFilesRegistration.h"
#include "qvCorvellanSoftwareOptions.h"
#include "qvDBUtils.h"
#include "qvErrorReport.h"
#include "qvFileUtils.h"
#include "qvSole.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <map>

#include <fcntl.h>
#include <unistd.h>

namespace {

QByteArray KillAt;
bool Started = false;
std::map<QByteArray, int> Counts;

void Step(const QByteArray& AName)
{
    std::printf("step %s\n", AName.constData());
    std::fflush(stdout);
    // Only the operation's own steps kill (the opening before it names its
    // steps too).
    if (Started && AName == KillAt)
        std::raise(SIGKILL);
}

// A numbered call: "rename#2:before", the call, "rename#2:after".
int Counted(const char* AKind, const std::function<int()>& ACall)
{
    const QByteArray name = QByteArray(AKind) + '#' + QByteArray::number(++Counts[AKind]);
    Step(name + ":before");
    const int result = ACall();
    const int error = errno;
    Step(name + ":after");
    errno = error;
    return result;
}

// The upgrade window: runs the upgraders at once.
class TRunningUpgradeUI : public IXoDBFileUpgradeUI {
public:
    void ShowInformation(const QString&) override {}
    QString AskNewFileName(const QString&, const QString&) override { return QString(); }
    bool AskPassword(const QString&, TXoDBFileBase*, QString& APassword) override
    {
        APassword = Password;
        return true;
    }
    bool ExecuteUpgradeForm(const std::vector<IDBFileUpgrader*>& AUpgraders, bool) override
    {
        struct TReporter : IDBFileUpgradeProgressReporter {
            void SetItemState(int32_t, const QString&) override {}
            void SetProgress(const QString&, int32_t) override {}
            void UpgradeFinished() override { ++Finished; }
            void UpgradeAborted() override {}
            bool GetIsPureFirebirdFile() override { return false; }
            int Finished = 0;
        } reporter;
        for (IDBFileUpgrader* upgrader : AUpgraders) {
            upgrader->SetProgressReporter(&reporter);
            upgrader->StartUpgrade();
        }
        return reporter.Finished == static_cast<int>(AUpgraders.size());
    }
    void SetBusy(bool) override {}
    void RunBusy(const QString&, const std::function<void(const TXoProgressProc&)>& AWork) override { AWork({}); }

    QString Password;
};

int Usage(const char* AProgram)
{
    std::fprintf(
        stderr,
        "usage: %s compact|restore|restore-named|saveas|encrypt|decrypt|cancel-login|backup|upgrade|new <data file> "
        "[<second file>] "
        "[--password P] [--server S --admin-password P] [--kill-at STEP] [--no-hard-links]\n",
        AProgram);
    return 2;
}

} // namespace

namespace {

int Run(const QCoreApplication& app, char** argv)
{
    QStringList args = app.arguments().mid(1);
    QString password, server, adminPassword;
    bool noHardLinks = false;
    QStringList positional;
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        auto value = [&]() { return args.isEmpty() ? QString() : args.takeFirst(); };
        if (arg == QLatin1String("--password"))
            password = value();
        else if (arg == QLatin1String("--server"))
            server = value();
        else if (arg == QLatin1String("--admin-password"))
            adminPassword = value();
        else if (arg == QLatin1String("--kill-at"))
            KillAt = value().toUtf8();
        else if (arg == QLatin1String("--no-hard-links"))
            noHardLinks = true;
        else
            positional << arg;
    }
    static const QStringList withSecond = {QStringLiteral("restore"), QStringLiteral("restore-named"),
                                           QStringLiteral("saveas"), QStringLiteral("backup")};
    static const QStringList alone = {QStringLiteral("compact"), QStringLiteral("encrypt"), QStringLiteral("decrypt"),
                                      QStringLiteral("cancel-login"), QStringLiteral("upgrade"),
                                      QStringLiteral("new")};
    if (positional.size() < 2 || (withSecond.contains(positional.at(0)) ? positional.size() != 3
                                                                        : !alone.contains(positional.at(0)) ||
                                                                              positional.size() != 2))
        return Usage(argv[0]);
    const QString operation = positional.at(0);
    const QString file = QFileInfo(positional.at(1)).absoluteFilePath();
    const QString second = positional.size() > 2 ? QFileInfo(positional.at(2)).absoluteFilePath() : QString();

    // The program's registrations, with stand-ins for the layers above.
    RegisterXoDataFileUnits();
    TXoDBFileServices::SetRecordModel(std::make_shared<TFakeRecordModel>());
    TXoDBFileServices::SetViewDefaults(std::make_shared<TFakeViewDefaults>());
    TXoDBFileServices::SetPrompts(std::make_shared<TFakePrompts>());
    auto upgradeUI = std::make_shared<TRunningUpgradeUI>();
    upgradeUI->Password = password;
    TXoDBFileServices::SetUpgradeUI(upgradeUI);
    TDBFileMgrFakes fakes;
    fakes.Dialogs->OnLogin = [&](const QString&, QString& APassword, const QString&, const TXoCheckPasswordFunc&,
                                 bool) {
        if (operation == QLatin1String("decrypt") || operation == QLatin1String("cancel-login"))
            Step("login");
        APassword = password;
        return operation != QLatin1String("cancel-login");
    };
    fakes.Dialogs->OnLoginServer = [&](const QString&, const QString&, const QString&, const QString&,
                                       const QString&, QString& APassword) {
        APassword = password;
        return true;
    };
    fakes.Dialogs->OnSaveDialog = [&](const TXoFileDialogParams&, QString& AName) {
        AName = second;
        return true;
    };
    fakes.Repair->OnRepair = [](const QString&, QString&, bool) { return TFileRepairResult::frrFailure; };
    if (!server.isEmpty()) {
        // The server is the local one of the options.
        QString host;
        int32_t port = 0;
        TDBUtils::ExtractServerPort(server, host, port);
        TCSOptions::Sole()->SetDBPort(port);
    }
    TFakeDBFileMgrClient client;
    TXoDBFileMgr mgr(&client);

    // The steps.
    TXoDBFileCompactor::SetStepObserver([](TCompactStep AStep) {
        static bool restoring = false;
        if (AStep == TCompactStep::csRestoring) {
            if (std::exchange(restoring, true))
                return;
            Step("compact:restoring");
        } else
            Step(AStep == TCompactStep::csRebuilt ? "compact:rebuilt" : "compact:replaced");
    });
    TXoDBFileMgr::SetRestoreStepObserver([](TRestoreStep AStep) {
        static const char* const names[] = {"restore:copied", "restore:set-aside", "restore:replaced",
                                            "restore:opened"};
        Step(names[static_cast<int>(AStep)]);
    });
    TFileUtils::TFileSystemCalls calls;
    calls.Rename = [](const char* AOld, const char* ANew) {
        return Counted("rename", [&] { return ::rename(AOld, ANew); });
    };
    calls.RenameNoReplace = [](const char* AOld, const char* ANew) {
        return Counted("rename", [&] { return ::renameat2(AT_FDCWD, AOld, AT_FDCWD, ANew, RENAME_NOREPLACE); });
    };
    calls.Link = [noHardLinks](const char* AOld, const char* ANew) {
        return Counted("link", [&] {
            if (!noHardLinks)
                return ::link(AOld, ANew);
            errno = EPERM;
            return -1;
        });
    };
    TFileUtils::SetFileSystemCalls(calls);
    TXoDBFileTransform::SetWriteHook([](const QString&, qint64) {
        Step("write#" + QByteArray::number(++Counts["write"]));
    });

    auto open = [&](const QString& AFile) {
        if (server.isEmpty())
            return mgr.Open(AFile);
        return mgr.ConnectToServer(server, AFile, QStringLiteral("SYSDBA"), adminPassword);
    };
    const bool opensFirst = operation != QLatin1String("decrypt") && operation != QLatin1String("cancel-login") &&
                            operation != QLatin1String("upgrade") && operation != QLatin1String("new");
    if (opensFirst && !open(file)) {
        std::fprintf(stderr, "%s: cannot open %s: %s\n", argv[0], qUtf8Printable(file),
                     qUtf8Printable(fakes.Dialogs->Messages.join(QLatin1Char('|'))));
        return 1;
    }
    Counts.clear();
    Started = true;
    std::printf("start\n");
    std::fflush(stdout);
    bool ok = false;
    try {
        if (operation == QLatin1String("compact")) {
            mgr.Compact();
            ok = fakes.Dialogs->Messages.size() == 1 &&
                 !fakes.Dialogs->Messages.at(0).startsWith(QStringLiteral("Cannot"));
        } else if (operation == QLatin1String("restore"))
            ok = mgr.Restore(second) == TRestoreResult::rrSuccess;
        else if (operation == QLatin1String("restore-named"))
            ok = mgr.Restore(second, QFileInfo(file).absolutePath() + QStringLiteral("/Restored.cvqw")) ==
                 TRestoreResult::rrSuccess;
        else if (operation == QLatin1String("saveas"))
            ok = mgr.SaveAs();
        else if (operation == QLatin1String("encrypt")) {
            TXoDBFileBase::Sole()->Close({}, true, false);
            ok = true;
        } else if (operation == QLatin1String("backup"))
            ok = mgr.Backup(second);
        else if (operation == QLatin1String("cancel-login"))
            ok = !open(file) && TXoDBFileEncryption3::IsEncryptedFile(file);
        else if (operation == QLatin1String("new")) {
            TXoDBFileBase::Sole()->New(file, password);
            ok = true;
        }
        else
            ok = open(file);
    } catch (...) {
        std::fprintf(stderr, "%s: %s\n", argv[0], qUtf8Printable(ErrorMessageOf(std::current_exception())));
    }
    if (!fakes.Dialogs->Messages.isEmpty())
        std::fprintf(stderr, "%s: told: %s\n", argv[0], qUtf8Printable(fakes.Dialogs->Messages.join(QLatin1Char('|'))));
    // The program ends as it does after the operation: a file still open is
    // closed as at the end of a session (a local password-protected one is
    // encrypted).
    try {
        if (TXoDBFileBase* dbFile = TXoDBFileBase::Sole(false); dbFile && dbFile->Active())
            dbFile->Close({}, true, true);
    } catch (...) {
        std::fprintf(stderr, "%s: closing: %s\n", argv[0], qUtf8Printable(ErrorMessageOf(std::current_exception())));
        ok = false;
    }
    std::printf("done %s\n", ok ? "ok" : "failed");
    std::fflush(stdout);
    TFileUtils::SetFileSystemCalls({});
    TXoDBFileServices::Clear();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int code = Run(app, argv);
    // The singletons go while what they use at their end (the settings files
    // they write) is still there, not among the statics at exit.
    TSoleRegistry::FreeAll();
    return code;
}
