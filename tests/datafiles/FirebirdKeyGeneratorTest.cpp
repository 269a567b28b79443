// Keys from the table generators of the open file, and the product utilities
// that read the open file.

#include "FileOptions.h"
#include "FirebirdKeyGenerator.h"
#include "XoDBFileTestSupport.h"
#include "XoUtils.h"
#include "qvFIBConnection.h"

#include <thread>

namespace {

// Generator values are read by SQL, apart from the key functions under test, to show which
// generator a key came from.
class FirebirdKeyGeneratorTest : public TXoDBFileTest {
protected:
    int64_t GeneratorValue(const QString& AGenerator)
    {
        // A step of 0 reads the generator without moving it, so checking does not use up a key.
        return Scalar(QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(AGenerator)).toLongLong();
    }
};

} // namespace

TEST_F(FirebirdKeyGeneratorTest, NextKeysComeFromTheTablesGeneratorAndNeverWrap)
{
    // The name is G_ followed by the table without T_ and the column without C_: T_Contact and
    // C_ID give G_Contact_ID.
    EXPECT_EQ(TFirebirdKeyGenerator::GeneratorName(QStringLiteral("T_Contact"), QStringLiteral("C_ID")),
              QStringLiteral("G_Contact_ID"));
    EXPECT_EQ(TFirebirdKeyGenerator::GeneratorName(QStringLiteral("T_FTPAccount"), QStringLiteral("C_ID")),
              QStringLiteral("G_FTPAccount_ID"));
    TKeyGeneratorBase* keys = TKeyGeneratorBase::Sole();
    ASSERT_NE(keys, nullptr);
    // Without an open file there is no generator to ask, so the call raises and does not make up a
    // key.
    EXPECT_THROW(keys->NextID(QStringLiteral("T_Contact"), QStringLiteral("C_ID")), EInvalidOperation);

    DBFile().New(FilePath(QStringLiteral("Keys.cvqw")), QString());
    EXPECT_EQ(keys->NextID(QStringLiteral("T_Contact"), QStringLiteral("C_ID")), 1);
    EXPECT_EQ(keys->NextID(QStringLiteral("T_Contact"), QStringLiteral("C_ID")), 2);
    // Each table counts on its own: the two contact keys have not moved the event generator.
    EXPECT_EQ(keys->NextID(QStringLiteral("T_Event"), QStringLiteral("C_ID")), 1);
    EXPECT_EQ(GeneratorValue(QStringLiteral("G_Contact_ID")), 2);

    // A worker thread takes keys on its own connection from the same generator.
    int32_t workerKey = 0;
    std::thread worker([&] {
        workerKey = keys->NextID(QStringLiteral("T_Contact"), QStringLiteral("C_ID"));
        // The worker closes its own connection before it ends; the main thread's connection stays
        // in use below.
        DBFile().CloseConn(nullptr);
    });
    // The key is read only after the join, so the two threads never touch workerKey at the same
    // time.
    worker.join();
    EXPECT_EQ(workerKey, 3);

    // The file's own key functions.
    DBFile().SetNextID(DBFile().Conn(), QStringLiteral("T_Folder"), 30);
    EXPECT_EQ(GeneratorValue(QStringLiteral("G_Folder_ID")), 30);
    EXPECT_EQ(DBFile().GetNextID(DBFile().Conn(), QStringLiteral("T_Folder")), 31);

    // The last key a 32-bit key can take, then a clear error instead of a wrap.
    DBFile().SetNextID(DBFile().Conn(), QStringLiteral("T_Contact"), 2147483646);
    EXPECT_EQ(keys->NextID(QStringLiteral("T_Contact"), QStringLiteral("C_ID")), 2147483647);
    try {
        keys->NextID(QStringLiteral("T_Contact"), QStringLiteral("C_ID"));
        FAIL() << "a key past the largest was answered";
    } catch (const EqvDBException& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("G_Contact_ID")));
    }
    EXPECT_THROW(DBFile().GetNextID(DBFile().Conn(), QStringLiteral("T_Contact")), EqvDBException);
    // Other tables go on.
    EXPECT_EQ(keys->NextID(QStringLiteral("T_Event"), QStringLiteral("C_ID")), 2);
}

TEST_F(FirebirdKeyGeneratorTest, UtilitiesReadTheOpenFile)
{
    DBFile().New(FilePath(QStringLiteral("Users.cvqw")), QString());
    EXPECT_EQ(GetConn(), DBFile().Conn());
    // The rows are chosen for the order: ZED has the full name "anna smith" and must come first,
    // which a sort by C_Name or one with letter case would not give. GONE is inactive and must be
    // missing.
    Exec({QStringLiteral("INSERT INTO T_User (C_ID, C_Name, C_FullName, C_Active, C_Super, C_ReadOnly, "
                         "C_CanEditFolder, C_CanEditLabelType, C_Rights, C_Level) VALUES (2, 'ZED', 'anna smith', 1, "
                         "0, 0, 1, 0, 0, 0)"),
          QStringLiteral("INSERT INTO T_User (C_ID, C_Name, C_FullName, C_Active, C_Super, C_ReadOnly, "
                         "C_CanEditFolder, C_CanEditLabelType, C_Rights, C_Level) VALUES (3, 'BOB', NULL, 1, 0, 0, 1, "
                         "0, 0, 0)"),
          QStringLiteral("INSERT INTO T_User (C_ID, C_Name, C_FullName, C_Active, C_Super, C_ReadOnly, "
                         "C_CanEditFolder, C_CanEditLabelType, C_Rights, C_Level) VALUES (4, 'GONE', NULL, 0, 0, 0, 1, "
                         "0, 0, 0)")});
    TXoImageComboItems users;
    TXoUtils::FillUserList(users);
    // Active users by display name (full name, else name, without letter case).
    EXPECT_EQ(users.Items, (QList<TXoImageComboItem>{{QStringLiteral("anna smith"), 2, -1},
                                                     {QStringLiteral("BOB"), 3, -1},
                                                     {QStringLiteral("SYSDBA"), 1, -1}}));
    EXPECT_EQ(users.DropDownRows, 3);

    // On a local file the filters of other users' data change nothing.
    TFileOptions::Sole()->GeneralFileOptionsObj()->SetHideOtherUsersTasks(true);
    TFileOptions::Sole()->GeneralFileOptionsObj()->SetHideOtherUsersPrivateData(true);
    EXPECT_EQ(TXoUtils::ApplyHideOtherUsersTasksFilter(QStringLiteral("C_State=1")), QStringLiteral("C_State=1"));
    EXPECT_EQ(TXoUtils::ApplyHideOtherUsersPrivateDataFilter(QString()), QString());
}
