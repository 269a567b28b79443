// The user row of a data file: its defaults, rights, names and the password
// column that is no longer written.

#include "User.h"
#include "XoDBFileTestSupport.h"
#include "XoUtils.h"
#include "qvTypes.h"

namespace {

// Each test works on a newly made file in which the administrator's row already exists, so tests
// only add the other users they need.
class UserTest : public TXoDBFileTest {
protected:
    void SetUp() override
    {
        TXoDBFileTest::SetUp();
        DBFile().New(FilePath(QStringLiteral("users.cvqw")), QString());
    }
    void TearDown() override
    {
        DBFile().TempClose();
        TXoDBFileTest::TearDown();
    }
    // Saves a user through TUser and then writes C_Rights directly, so a test can store any
    // number, even an invalid one. The object used here does not see that update; callers load the
    // user again by the returned key.
    int32_t SaveUser(const QString& AName, bool ASuper, const QVariant& ARights)
    {
        TDomainObjectPtr<TUser> user = TUser::Create(NullID, false);
        user->SetName(AName);
        user->SetSuper(ASuper);
        user->SetReadOnly(false);
        user->SetCanEditFolder(true);
        user->SetCanEditLabelType(ASuper);
        user->Save();
        // This has to follow Save(), because a user created with NullID has no key to update by
        // before that. A null variant is written as the SQL word NULL.
        Exec({QStringLiteral("UPDATE T_User SET C_Rights = %1 WHERE C_ID = %2")
                  .arg(ARights.isNull() ? QStringLiteral("NULL") : ARights.toString())
                  .arg(user->Key())});
        return user->Key();
    }
};

} // namespace

TEST_F(UserTest, ANewUserIsActiveWithoutRightsOrLevel)
{
    TDomainObjectPtr<TUser> user = TUser::Create(NullID, false);
    EXPECT_TRUE(user->Active());
    EXPECT_EQ(user->Rights(), 0u);
    EXPECT_EQ(user->Level(), 0);
    user->SetName(QStringLiteral("ZOE"));
    // As long as no full name is set, the user name is shown in its place.
    EXPECT_EQ(user->DisplayFullName(), QStringLiteral("ZOE"));
    user->SetFullName(QStringLiteral("Zoe Zed"));
    EXPECT_EQ(user->DisplayFullName(), QStringLiteral("Zoe Zed"));
    EXPECT_EQ(user->ActualUserName(), QStringLiteral("ZOE")) << "no hosted account: both forms are equal";
    EXPECT_EQ(user->PureUserName(), QStringLiteral("ZOE"));
}

TEST_F(UserTest, RightsComeFromTheRowOrTheDefaultOfTheUsersKind)
{
    struct TCase {
        const char* Name;
        bool Super;
        QVariant Stored;
        uint32_t Expected;
    };
    // 0 and 6 (4 + 2) lack the valid bit 1 and give the default of the user's kind, while 5 (4 +
    // 1) is taken as stored. 0x80000003 is stored as a negative number and must come back with the
    // same bits. For SYSDBA even a valid 1 is ignored.
    const TCase cases[] = {
        {"PLAIN", false, QVariant(0), TUserRightsRecord::DefaultCommonUserRights()},
        {"BOSS", true, QVariant(0), TUserRightsRecord::DefaultSuperUserRights()},
        {"INVALID", true, QVariant(6), TUserRightsRecord::DefaultSuperUserRights()},
        {"STORED", false, QVariant(5), 5u},
        {"HIGHBIT", false, QVariant(int32_t(0x80000003)), 0x80000003u},
        {"SYSDBA", false, QVariant(1), TUserRightsRecord::DefaultSYSDBARights()},
    };
    for (const TCase& c : cases) {
        const QString name = QString::fromLatin1(c.Name);
        // The new file's administrator row, with rights that are valid but few.
        int32_t key = Scalar(QStringLiteral("SELECT C_ID FROM T_User WHERE C_Name = '%1'").arg(name)).toInt();
        // SYSDBA already has a row in a new file, so that row is changed and no second one is
        // saved. The other names have none yet, and their key comes from SaveUser().
        if (name == QLatin1String("SYSDBA"))
            Exec({QStringLiteral("UPDATE T_User SET C_Rights = 1 WHERE C_ID = %1").arg(key)});
        else
            key = SaveUser(name, c.Super, c.Stored);
        TDomainObjectPtr<TUser> user = TUser::Create(key, false);
        EXPECT_EQ(user->UserRightsRecord()->Value(), c.Expected) << c.Name;
        EXPECT_EQ(user->UserRightsRecord(), user->UserRightsRecord()) << "made once and kept";
    }
    // Written as the unsigned number's bits.
    TDomainObjectPtr<TUser> user = TUser::Create(SaveUser(QStringLiteral("BITS"), false, 0), false);
    user->SetRights(0xFFFFFFFFu);
    user->Save();
    // Loaded as a new object, so the value comes from the file and not from the one just set.
    EXPECT_EQ(TUser::Create(user->Key(), false)->Rights(), 0xFFFFFFFFu);
}

TEST_F(UserTest, APasswordIsNeverStoredButAnOldOneStaysReadable)
{
    const int32_t key = SaveUser(QStringLiteral("OLD"), false, 0);
    // The encrypted text is written with SQL because saving a user no longer fills this column;
    // this is the only way to get a row with an old password.
    Exec({QStringLiteral("UPDATE T_User SET C_Password = '%1' WHERE C_ID = %2")
              .arg(TXoUtils::EncryptPassword(QStringLiteral("legacy")))
              .arg(key)});
    TDomainObjectPtr<TUser> user = TUser::Create(key, false);
    EXPECT_EQ(user->Password(), QStringLiteral("legacy"));
    user->SetPassword(QStringLiteral("new secret"));
    user->Save();
    // Save() sets the column to NULL, so the new password is not stored and the old one is gone
    // too.
    EXPECT_TRUE(Scalar(QStringLiteral("SELECT C_Password FROM T_User WHERE C_ID = %1").arg(key)).isNull());
    EXPECT_EQ(TUser::Create(key, false)->Password(), QString());
}

TEST_F(UserTest, TheAdministratorIsTheSYSDBANameInAnyCase)
{
    for (const char* name : {"SYSDBA", "sysdba", "SysDba"})
        EXPECT_TRUE(TUser::IsSYSDBA(QString::fromLatin1(name))) << name;
    // The name must match as a whole. "SYSDBA2" and "U12_SYSDBAX" both contain SYSDBA, so a search
    // for a part of the name would wrongly accept them.
    for (const char* name : {"SYSDBA2", "", "U12_SYSDBAX"})
        EXPECT_FALSE(TUser::IsSYSDBA(QString::fromLatin1(name))) << name;
}

TEST_F(UserTest, TheLoggedInUserIsTheUserOfTheLoginRow)
{
    // The login user goes with the open file: after TempClose() the same call returns null. So
    // everything is read from this pointer before the file is closed.
    TUser* user = DBFile().LoginUser();
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->Name(), QStringLiteral("SYSDBA"));
    EXPECT_TRUE(user->SYSDBA());
    EXPECT_EQ(user->Key(), DBFile().LoginUserInfo()->ID);
    EXPECT_EQ(user->UserRightsRecord()->Value(), TUserRightsRecord::DefaultSYSDBARights());
    DBFile().TempClose();
    EXPECT_EQ(DBFile().LoginUser(), nullptr);
}
