// The label colours of a shared file served by a real Firebird server that the
// test starts. Logged in as a hosted account, the program keeps a copy of the
// label rows made when it connected; the colour providers made while it keeps
// that copy (the opening of the file) read their colours from it and not from
// the server, providers made afterwards read the tables, and a change of the
// labels reads the tables again. A file on a plain server has no copy.

#include "CloudServerCache.h"
#include "EventTaskLabelColorProvider.h"
#include "OptionsNotificationMgr.h"
#include "ViewsServerFileTest.h"
#include "XoDBFileServices.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString Account = QStringLiteral("12-ABCD");

// The hosted server's cache as the program makes it; the account's users are not managed here.
class TCachingCloudServices : public IXoCloudServices {
public:
    std::unique_ptr<IXoCloudServerCache> CreateCloudServerCache(TqvConnectionBase* AConn) override
    {
        return std::make_unique<TCloudServerCache>(AConn);
    }
    std::shared_ptr<IDBUserManager> CreateCloudUserManager(TqvFIBDatabase*, const QString&) override { return nullptr; }
    void GetCloudServer(const QString&, QString&, QString&) override {}
};

class EventTaskLabelColorProviderServerTest : public TViewsServerFileTest {
protected:
    void SetUp() override
    {
        TViewsServerFileTest::SetUp();
        if (HasFatalFailure())
            return;
        TXoDBFileServices::SetCloud(std::make_shared<TCachingCloudServices>());
        AdminExec({QStringLiteral("UPDATE T_EventLabel SET C_Color = %1 WHERE C_ID = 2").arg(OldEventColor),
                   QStringLiteral("UPDATE T_TaskLabel SET C_Color = %1 WHERE C_ID = 2").arg(OldTaskColor),
                   QStringLiteral("INSERT INTO T_TaskLabel (C_ID, C_DeletedFlag, C_Order, C_Name, C_LabelType, "
                                  "C_Color) VALUES (51, 0, 51, 'Fifty-one', 0, %1)")
                       .arg(OldTaskColor)});
    }

    // Statements of the server's administrator, committed at once.
    void AdminExec(const QStringList& AStatements)
    {
        TqvFIBConnection admin(true);
        admin.Open(DataSource(), QStringLiteral("SYSDBA"), AdminPassword, false);
        for (const QString& statement : AStatements)
            admin.ExecuteNonQueryInTrans(statement);
        admin.Close();
    }
    // Another program changes the colours on the server.
    void ChangeColorsOnServer()
    {
        AdminExec({QStringLiteral("UPDATE T_EventLabel SET C_Color = %1 WHERE C_ID = 2").arg(NewEventColor),
                   QStringLiteral("UPDATE T_TaskLabel SET C_Color = %1 WHERE C_ID IN (2, 51)").arg(NewTaskColor)});
    }
    void SignInToAccount(int32_t AUserID)
    {
        Logout();
        DBFile().ConnectToCloudServer(Account, FServer->Server(), FPath, UserName(AUserID), Password(AUserID),
                                      QString());
        ASSERT_TRUE(DBFile().Active());
        ASSERT_TRUE(DBFile().CloudMode());
    }

    static constexpr int32_t OldEventColor = 0x112233;
    static constexpr int32_t OldTaskColor = 0x445566;
    static constexpr int32_t NewEventColor = 0x778899;
    static constexpr int32_t NewTaskColor = 0x0A0B0C;
};

} // namespace

TEST_F(EventTaskLabelColorProviderServerTest, ProvidersMadeWhileTheAccountsCopyIsKeptReadItsColours)
{
    SignInToAccount(AliceID);
    ASSERT_NE(DBFile().CloudServerCache(), nullptr) << "the copy is made on connecting";
    ChangeColorsOnServer();

    auto tasks = TEventTaskLabelColorProvider::CreateTaskLabelColorProvider();
    auto events = TEventTaskLabelColorProvider::CreateEventLabelColorProvider();
    EXPECT_EQ(tasks->GetColor(2), OldTaskColor);
    EXPECT_EQ(tasks->GetColor(51), OldTaskColor) << "a label above the array's ids comes from the copy too";
    EXPECT_EQ(events->GetColor(2), OldEventColor);

    // the opening of the file is over: the copy goes, new providers read the tables
    DBFile().FreeCloudServerCache();
    EXPECT_EQ(DBFile().CloudServerCache(), nullptr);
    auto later = TEventTaskLabelColorProvider::CreateTaskLabelColorProvider();
    EXPECT_EQ(later->GetColor(2), NewTaskColor);
    EXPECT_EQ(later->GetColor(51), NewTaskColor);
    EXPECT_EQ(tasks->GetColor(2), OldTaskColor) << "a provider reads its colours once";
}

TEST_F(EventTaskLabelColorProviderServerTest, AChangeOfTheLabelsReadsTheTablesEvenWhileTheCopyIsKept)
{
    SignInToAccount(AliceID);
    auto tasks = TEventTaskLabelColorProvider::CreateTaskLabelColorProvider();
    auto events = TEventTaskLabelColorProvider::CreateEventLabelColorProvider();
    ChangeColorsOnServer();
    ASSERT_NE(DBFile().CloudServerCache(), nullptr);

    TOptionsNotificationMgr::Sole()->OptionsModified(TOptionsKinds{TOptionsKind::okTaskLabel});
    EXPECT_EQ(tasks->GetColor(2), NewTaskColor);
    EXPECT_EQ(tasks->GetColor(51), NewTaskColor);
    EXPECT_EQ(events->GetColor(2), OldEventColor) << "the event labels did not change";
    TOptionsNotificationMgr::Sole()->OptionsModified(TOptionsKinds{TOptionsKind::okEventLabel});
    EXPECT_EQ(events->GetColor(2), NewEventColor);
}

TEST_F(EventTaskLabelColorProviderServerTest, AFileOnAPlainServerKeepsNoCopyAndReadsTheTables)
{
    SignIn(AliceID);
    EXPECT_EQ(DBFile().CloudServerCache(), nullptr);
    ChangeColorsOnServer();
    auto tasks = TEventTaskLabelColorProvider::CreateTaskLabelColorProvider();
    EXPECT_EQ(tasks->GetColor(2), NewTaskColor);
    EXPECT_EQ(tasks->GetColor(51), NewTaskColor);
}

TEST_F(EventTaskLabelColorProviderServerTest, ANewConnectionToTheAccountMakesANewCopy)
{
    SignInToAccount(AliceID);
    ChangeColorsOnServer();
    SignInToAccount(BobID);
    ASSERT_NE(DBFile().CloudServerCache(), nullptr);
    auto tasks = TEventTaskLabelColorProvider::CreateTaskLabelColorProvider();
    EXPECT_EQ(tasks->GetColor(2), NewTaskColor);
}
