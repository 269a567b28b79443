#pragma once

// The shared file of several users (TSharedFileFixture) served by a real
// Firebird server that the test starts: the program logs in under a user's own
// name and password, and BOB's program works on the file through an attachment
// of its own, with his real privileges.

#include "Event.h"
#include "FirebirdTestServer.h"
#include "InfoTypes.h"
#include "ServerOptionsScope.h"
#include "ViewsSharedFileTest.h"
#include "XoDBFileBase.h"
#include "XoFirebirdDBFile.h"
#include "qvFIBConnection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

class TViewsServerFileTest : public TViewsSharedFileTest {
protected:
    void SetUp() override
    {
        TViewsSharedFileTest::SetUp();
        if (HasFatalFailure())
            return;
        Logout();
        // The program's own data file: it reaches the file through the server.
        TXoDBFileBase::RegisterSoleClass<TXo5FirebirdDBFile>();
        FServer = std::make_unique<TFirebirdTestServer>(FDir.FilePath(QStringLiteral("fbserver")), AdminPassword);
        ASSERT_TRUE(FServer->Started()) << FServer->Error().toStdString();
        FServerOptions = std::make_unique<TServerOptionsScope>(FServer->Port());
        TqvFIBConnection admin(true);
        admin.Open(DataSource(), QStringLiteral("SYSDBA"), AdminPassword, false);
        for (int32_t user : {AliceID, BobID, CarolID})
            admin.ExecuteNonQueryInTrans(
                QStringLiteral("CREATE OR ALTER USER %1 PASSWORD '%2'").arg(UserName(user), Password(user)));
        admin.Close();
    }
    void TearDown() override
    {
        FOther.reset();
        Logout();
        FServerOptions.reset();
        FServer.reset();
        TViewsSharedFileTest::TearDown();
    }

    QString DataSource() const { return FServer->Server() + QLatin1Char(':') + FPath; }
    static QString Password(int32_t AUserID) { return UserName(AUserID) + QStringLiteral("-pw"); }

    // The program logged in to the server under the user's name.
    void SignIn(int32_t AUserID)
    {
        Logout();
        DBFile().ConnectToServer(FServer->Server(), FPath, UserName(AUserID), Password(AUserID), QString());
        ASSERT_TRUE(DBFile().Active());
        ASSERT_TRUE(DBFile().NetworkMode());
        ASSERT_EQ(DBFile().UserID(), AUserID);
    }

    // A statement of BOB's program, on an attachment of its own, in a transaction of its own; answers the rows it
    // changed.
    int64_t OtherUserExec(const QString& ASQL)
    {
        if (!FOther) {
            FOther = std::make_unique<TqvFIBConnection>(true);
            FOther->Open(DataSource(), UserName(BobID), Password(BobID), false);
        }
        return FOther->ExecuteNonQueryInTrans(ASQL);
    }

    static int32_t EventKind() { return TEvent::InfoClass()->InfoTypeID(); }
    int32_t EventKey(int32_t AOwner, bool APrivate) const { return RecordKey(EventKind(), AOwner, APrivate); }

    // A new public one-time event of the logged-in user, today from 09:00 to 10:00 plus the days.
    static int32_t SavedEvent(const QString& ASubject, int ADays)
    {
        TDomainObjectPtr<TEvent> event = TEvent::Create(NullID, false);
        event->SetContent(ASubject);
        event->SetIsPrivate(false);
        event->SetStartTime(std::floor(Clock()) + ADays + 9.0 / 24);
        event->SetEndTime(std::floor(Clock()) + ADays + 10.0 / 24);
        event->Save();
        return event->Key();
    }

    static constexpr int32_t CarolID = 4;
    static inline const QString AdminPassword = QStringLiteral("admin'pw");
    std::unique_ptr<TFirebirdTestServer> FServer;
    std::unique_ptr<TServerOptionsScope> FServerOptions;
    std::unique_ptr<TqvFIBConnection> FOther;
};
