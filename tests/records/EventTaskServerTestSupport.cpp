/*
 * Runs a test against a data file on a live Firebird server. SetUp starts the server, points the
 * options at its port and adds two ordinary users to a new file. Attach opens a further connection
 * under one of their names, and ProcessEventsUntil runs the Qt event loop while a test waits for a
 * result. TearDown ends the connections while the server still runs.
 */
#include "EventTaskServerTestSupport.h"

#include "XoDBFileSQLProvider.h"
#include "qvCorvellanSoftwareOptions.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <gtest/gtest.h>

const QString TEventTaskServerFileTest::AdminPassword = QStringLiteral("admin'pw");

bool ProcessEventsUntil(const std::function<bool()>& ACondition, int ALimitMs)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so one that already holds gives true without
    // running any events, even with a limit of 0.
    while (!ACondition()) {
        if (timer.elapsed() > ALimitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void TEventTaskServerFileTest::SetUp()
{
    TEventTaskFileTest::SetUp();
    FServer = std::make_unique<TFirebirdTestServer>(FDir.FilePath(QStringLiteral("fbserver")), AdminPassword);
    // A failed start leaves SetUp here. TearDown still runs then, which is why it must cope with
    // members that were never set.
    ASSERT_TRUE(FServer->Started()) << FServer->Error().toStdString();
    FServerOptions = std::make_unique<TServerOptionsScope>(FServer->Port());

    DBFile().Close({}, false, false);
    FPath = MakeFile(QStringLiteral("Server.cvqw"));
    TqvFIBConnection admin(true);
    admin.Open(FServer->Server() + QLatin1Char(':') + FPath, QStringLiteral("SYSDBA"), AdminPassword, false);
    const struct {
        int Key;
        const char* Name;
    } users[] = {{2, "ALICE"}, {3, "BOB"}};
    for (const auto& user : users) {
        const QString name = QString::fromLatin1(user.Name);
        // For ALICE the password becomes "ALICE-pw", the same rule by which Attach builds it from
        // the user name.
        admin.ExecuteNonQueryInTrans(QStringLiteral("CREATE OR ALTER USER %1 PASSWORD '%2-pw'").arg(name, name));
        admin.ExecuteNonQueryInTrans(
            QStringLiteral("INSERT INTO T_User (C_ID, C_Name, C_Active, C_Super, C_ReadOnly, C_CanEditFolder, "
                           "C_CanEditLabelType, C_Rights, C_Level) VALUES (%1, '%2', 1, 0, 0, 1, 0, 0, 0)")
                .arg(user.Key)
                .arg(name));
        admin.ExecuteMultiQuery(TXoDBFileSQLProvider::GetGrantPrivilegesToStandardUsersSQL(name));
    }
    admin.Close();
}

void TEventTaskServerFileTest::TearDown()
{
    FBob.reset();
    // A test may have closed the data file itself, so it is closed here only while active.
    if (TXoDBFileBase::Sole(false) && DBFile().Active())
        DBFile().Close({}, false, false);
    FServerOptions.reset();
    FServer.reset();
    TEventTaskFileTest::TearDown();
}

std::unique_ptr<TqvFIBConnection> TEventTaskServerFileTest::Attach(const QString& AUser)
{
    auto conn = std::make_unique<TqvFIBConnection>(true);
    conn->Open(FServer->Server() + QLatin1Char(':') + FPath, AUser, AUser + QStringLiteral("-pw"), false);
    return conn;
}
