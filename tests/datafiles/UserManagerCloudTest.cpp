// The user manager on a hosted account, whose server side is the account's
// user manager (a recording stand-in here), and the account's cache.

#include "CloudServerCache.h"
#include "User.h"
#include "UserManager.h"
#include "XoDBFileTestSupport.h"
#include "qvDBUserIntf.h"
#include "qvFIBConnection.h"
#include "qvTypes.h"

#include <QMap>

namespace {

// Writes each changing call as one line of text into Calls, so a test can compare calls, arguments
// and order at once. Accounts follows the adds and deletes to answer UserExists, and Connected is
// filled by the test. GetUser and GetUsers return nothing, so what a test learns about a user has
// to come from elsewhere.
class TRecordingCloudUsers : public IDBUserManager {
public:
    void AddUser(const QString& AUserName, const QString& APassword, const QVariant& AExtraInfo, const QString&,
                 const QString&, const QString&) override
    {
        Calls << QStringLiteral("add %1 %2 %3").arg(AUserName, APassword, AExtraInfo.toBool() ? "super" : "plain");
        Accounts << AUserName;
    }
    void ModifyUser(const QString& AUserName, const QString&, const QString&, const QString&,
                    const QVariant& AExtraInfo) override
    {
        // The type of the extra value tells two kinds of change apart: a bare bool is the super
        // flag, otherwise a list holds the flag and then the new password. value() keeps a short
        // list from failing.
        if (AExtraInfo.typeId() == QMetaType::Bool)
            Calls << QStringLiteral("modify %1 %2").arg(AUserName, AExtraInfo.toBool() ? "super" : "plain");
        else
            Calls << QStringLiteral("modify %1 %2 %3")
                         .arg(AUserName, AExtraInfo.toList().value(0).toBool() ? "super" : "plain",
                              AExtraInfo.toList().value(1).toString());
    }
    void ChangeUserPassword(const QString& AUserName, const QString& APassword) override
    {
        Calls << QStringLiteral("password %1 %2").arg(AUserName, APassword);
    }
    void DeleteUser(const QString& AUserName) override
    {
        Calls << QStringLiteral("delete ") + AUserName;
        Accounts.removeAll(AUserName);
    }
    TDBUserInfo GetUser(const QString&) override { return {}; }
    TDBUserInfoDynArray GetUsers() override { return {}; }
    bool UserExists(const QString& AUserName) override { return Accounts.contains(AUserName); }
    QStringList GetConnectedUserNames() override { return Connected; }

    QStringList Calls;
    QStringList Accounts;
    QStringList Connected;
};

const QString Account = QStringLiteral("12-ABCD");

class UserManagerCloudTest : public TXoDBFileTest {
protected:
    void SetUp() override
    {
        TXoDBFileTest::SetUp();
        DBFile().New(FilePath(QStringLiteral("hosted.cvqw")), QString());
        DBFile().SetCloudAccountID(Account);
        // Hands out the same object each time, so what the program asks of the server side can be
        // read from FUsers.
        FIB().SetCloudFirebirdUserManagerCreator([this](TqvFIBDatabase*, const QString&) { return FUsers; });
        FIB().SetCloudAccountID(Account);
        // Keeps the first 40 characters of each script as a trace and still runs the script, so
        // the data changes as it would without the recorder.
        TUserManager::SetPrivilegeScriptRunner([this](TqvConnectionBase& AConn, const QString& AScript) {
            FScripts << AScript.left(40);
            AConn.ExecuteMultiQuery(AScript);
        });
    }
    void TearDown() override
    {
        // The runner is held by the class, not by an object, and captures this. Left in place, it
        // would call into a destroyed fixture in a later test.
        TUserManager::SetPrivilegeScriptRunner(nullptr);
        FIB().SetCloudAccountID(QString());
        DBFile().SetCloudAccountID(QString());
        DBFile().TempClose();
        TXoDBFileTest::TearDown();
    }
    // Shared with the program through the creator, so the calls stay readable after the program
    // lets go of its pointer.
    std::shared_ptr<TRecordingCloudUsers> FUsers = std::make_shared<TRecordingCloudUsers>();
    QStringList FScripts;
};

} // namespace

TEST_F(UserManagerCloudTest, TheHostedServerCreatesAndModifiesAccountsWithoutPrivilegeScripts)
{
    EXPECT_THROW(TUserManager::AddUser(QStringLiteral("JANE"), QString(), QString(), true, false), EqvDBException);
    // The refusal must come before the server side is touched, or an account would be left there
    // without its user row.
    EXPECT_TRUE(FUsers->Calls.isEmpty());

    const int32_t key = TUserManager::AddUser(QStringLiteral("JANE"), QStringLiteral("Jane"), QStringLiteral("pw"),
                                              true, true);
    // The row carries the account's number as a prefix, the 12 of 12-ABCD, while the server side
    // below is called with the plain name.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT C_Name FROM T_User WHERE C_ID = %1").arg(key)).toString(),
              QStringLiteral("U12_JANE"));
    TUserManager::ModifyUser(QStringLiteral("JANE"), QStringLiteral("Jane"), true, false);
    TUserManager::ChangeUserPassword(QStringLiteral("JANE"), QStringLiteral("pw2"), false);
    // The password change arrives through ModifyUser with the list form, which adds pw2 to the
    // line; a call of ChangeUserPassword would have left a line starting with "password".
    EXPECT_EQ(FUsers->Calls, (QStringList{QStringLiteral("add JANE pw super"), QStringLiteral("modify JANE plain"),
                                          QStringLiteral("modify JANE plain pw2")}));
    EXPECT_TRUE(FScripts.isEmpty()) << FScripts.join(QLatin1Char('\n')).toStdString();

    // Given in lower case on purpose: the match with JANE must ignore letter case. The prefix of
    // the stored name must be gone again in the result.
    FUsers->Connected = {QStringLiteral("jane")};
    const TXoUserInfo info = TUserManager::GetUser(key);
    EXPECT_EQ(info.Username, QStringLiteral("JANE"));
    EXPECT_TRUE(info.Connected);

    // Cleared so that the comparison after the delete sees that one call alone.
    FUsers->Calls.clear();
    TUserManager::DeleteUser(key);
    EXPECT_EQ(FUsers->Calls, QStringList{QStringLiteral("delete JANE")});
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM T_User WHERE C_ID = %1").arg(key)).toInt(), 0);
}

TEST_F(UserManagerCloudTest, TheCacheLeavesDeletedLabelsOutAndOrdersByTheOrderValue)
{
    // The keys run against the order values: key 1 has order 3 and key 3 has order 1, so sorting
    // by key would fail. The deleted label has order 0 and would come first if it were let
    // through.
    Exec({QStringLiteral("DELETE FROM T_EventLabel"), QStringLiteral("DELETE FROM T_TaskLabel"),
          QStringLiteral("INSERT INTO T_EventLabel (C_ID, C_DeletedFlag, C_Order, C_Name, C_LabelType, C_Color) "
                         "VALUES (1, 0, 3, 'Third', 0, 255)"),
          QStringLiteral("INSERT INTO T_EventLabel (C_ID, C_DeletedFlag, C_Order, C_Name, C_LabelType, C_Color) "
                         "VALUES (2, 1, 0, 'Gone', 0, 1)"),
          QStringLiteral("INSERT INTO T_EventLabel (C_ID, C_DeletedFlag, C_Order, C_Name, C_LabelType, C_Color) "
                         "VALUES (3, 0, 1, 'First', 0, 7)")});
    TCloudServerCache cache(DBFile().Conn());
    // The numbers after the name are key, order and colour, so 'First' is 3, 1, 7.
    EXPECT_EQ(cache.GetEventLabels(), (TLabelInfoDynArray{{QStringLiteral("First"), 3, 1, 7},
                                                          {QStringLiteral("Third"), 1, 3, 255}}));
    EXPECT_TRUE(cache.GetTaskLabels().isEmpty());
    ASSERT_TRUE(cache.GlobalFileOptions());
    // A copy: later changes of the file do not reach it.
    Exec({QStringLiteral("DELETE FROM T_EventLabel")});
    // The table is empty by now, so the two labels can only come from the cache.
    EXPECT_EQ(cache.GetEventLabels().size(), 2);
}
