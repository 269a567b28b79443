/*
 * Runs a private Firebird server for tests, with all its files under one directory. Construction
 * does the whole start: it finds the installed programs, copies the security database, writes a
 * configuration with a free port, sets the administrator's password and then waits until the port
 * answers. A step that fails leaves a text in FError and a false FStarted and raises nothing, so
 * the caller has to check before connecting. Destruction stops the process.
 */
#include "FirebirdTestServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace {

// The order of the candidates is their priority. An empty result means that none exists.
QString FirstExisting(const QStringList& ACandidates)
{
    for (const QString& candidate : ACandidates) {
        if (QFile::exists(candidate))
            return candidate;
    }
    return QString();
}

quint16 FreePort()
{
    // Port 0 lets the system pick an unused port. The probe releases it when it goes out of scope,
    // so that the server can bind it later.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

TFirebirdTestServer::TFirebirdTestServer(const QString& ARoot, const QString& ASYSDBAPassword) : FRoot(ARoot)
{
    FStarted = Start(ASYSDBAPassword);
}

TFirebirdTestServer::~TFirebirdTestServer()
{
    // Asks the server to end first, so that it can close its databases, and kills it only after 15
    // seconds. If the start failed before the process was launched, there is nothing to stop.
    if (FProcess.state() != QProcess::NotRunning) {
        FProcess.terminate();
        if (!FProcess.waitForFinished(15000)) {
            FProcess.kill();
            FProcess.waitForFinished(5000);
        }
    }
}

QString TFirebirdTestServer::Server() const
{
    // Host and port in Firebird's notation; a caller appends a colon and the database path.
    return QStringLiteral("127.0.0.1/%1").arg(FPort);
}

bool TFirebirdTestServer::Fail(const QString& AError)
{
    // Returns false in every case, so that Start can record the reason and leave in one statement.
    FError = AError;
    return false;
}

bool TFirebirdTestServer::Start(const QString& ASYSDBAPassword)
{
    const QString server =
        FirstExisting({QStringLiteral("/usr/sbin/firebird"), QStringLiteral("/opt/firebird/bin/firebird")});
    const QString isql = FirstExisting({QStringLiteral("/usr/bin/isql-fb"), QStringLiteral("/opt/firebird/bin/isql")});
    const QString security = FirstExisting(
        {QStringLiteral("/var/lib/firebird/3.0/system/security3.fdb"), QStringLiteral("/opt/firebird/security3.fdb")});
    const QString intl = FirstExisting({QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0/intl/libfbintl.so"),
                                        QStringLiteral("/usr/lib/aarch64-linux-gnu/firebird/3.0/intl/libfbintl.so"),
                                        QStringLiteral("/opt/firebird/intl/libfbintl.so")});
    // The intl module is not among the required files; without it the copying below is skipped.
    if (server.isEmpty() || isql.isEmpty() || security.isEmpty())
        return Fail(QStringLiteral("the Firebird server (package firebird3.0-server) is not installed"));
    if (!QDir().mkpath(FRoot + QStringLiteral("/lock")) || !QDir().mkpath(FRoot + QStringLiteral("/intl")))
        return Fail(QStringLiteral("cannot make ") + FRoot);
    if (!intl.isEmpty()) {
        // The engine refuses a linked module: a copy.
        QFile::copy(intl, FRoot + QStringLiteral("/intl/libfbintl.so"));
        const QString conf = QFileInfo(intl).dir().filePath(QStringLiteral("fbintl.conf"));
        QFile::copy(QFile::exists(conf) ? conf : QStringLiteral("/etc/firebird/3.0/fbintl.conf"),
                    FRoot + QStringLiteral("/intl/fbintl.conf"));
    }
    // The password is set in this copy, so the installed database stays as it is. QFile::copy does
    // not overwrite, so a root that already holds a copy makes the start fail.
    if (!QFile::copy(security, FRoot + QStringLiteral("/security3.fdb")))
        return Fail(QStringLiteral("cannot copy the security database"));
    // The copy takes over the permissions of its source; isql and the server both need to write to
    // it.
    QFile::setPermissions(FRoot + QStringLiteral("/security3.fdb"), QFile::ReadOwner | QFile::WriteOwner);
    FPort = FreePort();
    QFile config(FRoot + QStringLiteral("/firebird.conf"));
    if (!config.open(QIODevice::WriteOnly))
        return Fail(QStringLiteral("cannot write firebird.conf"));
    // Only the loopback address is bound, and logins are checked against the copied security
    // database.
    config.write(QStringLiteral("RemoteBindAddress = 127.0.0.1\nRemoteServicePort = %1\nSecurityDatabase = %2\n"
                                "ServerMode = Super\n")
                     .arg(FPort)
                     .arg(FRoot + QStringLiteral("/security3.fdb"))
                     .toUtf8());
    config.close();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Makes this directory the root for isql and the server alike, so that both read the
    // firebird.conf written above.
    environment.insert(QStringLiteral("FIREBIRD"), FRoot);
    environment.insert(QStringLiteral("FIREBIRD_LOCK"), FRoot + QStringLiteral("/lock"));

    // The administrator's password, set through the engine before the server runs.
    QProcess setup;
    setup.setProcessEnvironment(environment);
    setup.setProcessChannelMode(QProcess::MergedChannels);
    setup.start(isql, {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                       FRoot + QStringLiteral("/security3.fdb")});
    if (!setup.waitForStarted(60000))
        return Fail(QStringLiteral("isql-fb did not start"));
    QString password = ASYSDBAPassword;
    // Quotes are doubled for the SQL literal: events'pw is sent as events''pw.
    password.replace(QLatin1Char('\''), QStringLiteral("''"));
    setup.write(QStringLiteral("create or alter user SYSDBA password '%1'; commit; exit;\n").arg(password).toUtf8());
    // Ends the input, so that isql does not wait for more statements.
    setup.closeWriteChannel();
    // (bounds only: a busy machine may take long to start a process)
    if (!setup.waitForFinished(120000) || setup.exitCode() != 0)
        return Fail(QStringLiteral("cannot set the administrator password: ") +
                    QString::fromLocal8Bit(setup.readAll()));

    FProcess.setProcessEnvironment(environment);
    FProcess.setProcessChannelMode(QProcess::MergedChannels);
    FProcess.setStandardOutputFile(FRoot + QStringLiteral("/server.out"));
    FProcess.start(server, {});
    if (!FProcess.waitForStarted(60000))
        return Fail(QStringLiteral("the server did not start"));
    QElapsedTimer timer;
    timer.start();
    // A started process does not yet listen, so the port is tried until a connection succeeds, for
    // up to 60 seconds, with a short pause between attempts.
    while (timer.elapsed() < 60000) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, FPort);
        if (probe.waitForConnected(200))
            return true;
        if (FProcess.state() == QProcess::NotRunning)
            break;
        QThread::msleep(50);
    }
    return Fail(QStringLiteral("the server does not listen on port %1").arg(FPort));
}
