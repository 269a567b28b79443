// The upgrades of older data files carry the contacts' eight custom fields
// over through the custom-field manager: the copy of a format-3 file adds
// them to the new file, and the in-place upgrade of a current-format file of
// an early revision stores their list.

#include "CustomFields.h"
#include "FbTestDb.h"
#include "RecordsDataFileServices.h"
#include "RecordsTestSupport.h"
#include "Xo3FirebirdDBFileUpgrader.h"
#include "XoDBFileTestSupport.h"
#include "XoFirebirdDBFile.h"
#include "qvFIBConnection.h"

#include <gtest/gtest.h>

namespace {

class CustomFieldsUpgradeTest : public TXoDBFileTest {
protected:
    void SetUp() override
    {
        TXoDBFileTest::SetUp();
        TRecordsCustomFields::Install();
        TRecordsCalendarArithmetic::Install();
    }
    void TearDown() override
    {
        if (DBFile().Active())
            DBFile().Close({}, false, false);
        TXoDBFileTest::TearDown();
    }
    TCustomFieldManager& Manager() { return *TCustomFieldManager::Sole(); }
    QStringList Titles(int32_t AInfoTypeID)
    {
        QStringList titles;
        for (TCustomFieldInfo* field : Manager().GetFields(AInfoTypeID))
            titles << field->FieldTitle() + QLatin1Char('=') + field->DBFieldName();
        return titles;
    }
    static QStringList DefaultTitles()
    {
        QStringList titles;
        for (int i = 1; i <= 8; ++i)
            titles << QStringLiteral("Custom %1=C_Custom%1").arg(i);
        return titles;
    }
};

TEST_F(CustomFieldsUpgradeTest, TheCopyOfAFormat3FileAddsTheContactFields)
{
    const QString oldPath = FilePath(QStringLiteral("Old.cvqx"));
    const QString newPath = FilePath(QStringLiteral("Old.cvqw"));
    const QString password = QStringLiteral("secret");
    {
        std::unique_ptr<TXoDBFileBase> old = TXoFirebirdDBFile::ClassType()->Create();
        auto* format3 = static_cast<TXoFirebirdDBFile*>(old.get());
        format3->NewForPrevVer(oldPath, password, [format3](TqvConnectionBase* AConn, const QString& APassword) {
            format3->InitFormat3Records(AConn, APassword);
        });
        std::unique_ptr<TFbTestDb> db = TFbTestDb::Attach(oldPath, QStringLiteral("SYSDBA"), false);
        db->InsertRow(QStringLiteral("T_Contact"), {{QStringLiteral("C_ID"), QStringLiteral("1")},
                                                    {QStringLiteral("C_FirstName"), QStringLiteral("'Ann'")},
                                                    {QStringLiteral("C_Custom1"), QStringLiteral("'size 38'")},
                                                    {QStringLiteral("C_Custom8"), QStringLiteral("'last'")}});
        db.reset();
        old->TempClose();
    }

    TXo3FirebirdDBFileUpgrader upgrader(
        [&]() -> std::unique_ptr<TXoDBFileBase> {
            std::unique_ptr<TXoDBFileBase> file = TXoFirebirdDBFile::ClassType()->Create();
            file->SetExclusive(false);
            file->Open(oldPath, password);
            return file;
        },
        oldPath, newPath, false);
    ASSERT_NO_THROW(upgrader.StartUpgrade());
    EXPECT_TRUE(upgrader.GetLostData().isEmpty()) << upgrader.GetLostData().join('\n').toStdString();

    DBFile().Open(newPath, password);
    EXPECT_EQ(Titles(1), DefaultTitles());
    EXPECT_EQ(Manager().FieldInfos()->MaxID(), 8);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT C_Custom1 || '|' || C_Custom8 FROM V_Contact WHERE C_ID = 1")).toString(),
              QStringLiteral("size 38|last"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON "
                                    "F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE WHERE RF.RDB$RELATION_NAME = 'T_CONTACT' "
                                    "AND RF.RDB$FIELD_NAME = 'C_CUSTOM5'"))
                  .toInt(),
              128);
    // The next field gets the next number.
    ASSERT_TRUE(Manager().Add(1, QStringLiteral("Shoe"), TCustomFieldType::cftText));
    EXPECT_EQ(Manager().GetLastAddedField()->DBFieldName(), QStringLiteral("C_Custom9"));
}

TEST_F(CustomFieldsUpgradeTest, AnEarlyRevisionGetsTheListOfItsContactColumns)
{
    const QString path = MakeFile(QStringLiteral("Early.cvqw"));
    {
        // The file as an early revision had it: the eight text columns of
        // contacts without a stored list.
        std::unique_ptr<TFbTestDb> db = TFbTestDb::Attach(path, QStringLiteral("SYSDBA"));
        QStringList statements;
        for (int i = 1; i <= 8; ++i)
            statements << QStringLiteral("ALTER TABLE T_Contact ADD C_Custom%1 VARCHAR(256)").arg(i);
        db->ExecuteAll(statements);
        db->Execute(QStringLiteral(
            "ALTER VIEW V_Contact AS SELECT * FROM T_Contact WHERE (C_Private = 0) or ((SELECT C_Super FROM T_User "
            "WHERE C_Name = USER) = 1) or ((SELECT C_ID FROM T_User WHERE C_Name=USER) = C_Modifier)"));
        db->Execute(QStringLiteral("UPDATE T_Common SET C_RevisionVer = 2"));
        db->InsertRow(QStringLiteral("T_Contact"), {{QStringLiteral("C_ID"), QStringLiteral("7")},
                                                    {QStringLiteral("C_Custom3"), QStringLiteral("'kept'")}});
    }

    DBFile().Open(path, QString());
    EXPECT_GT(Scalar(QStringLiteral("SELECT C_RevisionVer FROM T_Common")).toInt(), 2);
    EXPECT_EQ(Titles(1), DefaultTitles());
    EXPECT_EQ(Manager().FieldInfos()->MaxID(), 8);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT C_Custom3 FROM V_Contact WHERE C_ID = 7")).toString(),
              QStringLiteral("kept"));

    // The fields are the manager's like any other.
    Manager().Delete(1, QStringLiteral("C_Custom2"));
    EXPECT_FALSE(FIB().TableFieldExists(QStringLiteral("T_Contact"), QStringLiteral("C_Custom2")));
    EXPECT_FALSE(FIB().TableFieldExists(QStringLiteral("V_Contact"), QStringLiteral("C_Custom2")));
    ASSERT_TRUE(Manager().Add(1, QStringLiteral("Shoe"), TCustomFieldType::cftText));
    EXPECT_EQ(Manager().GetLastAddedField()->DBFieldName(), QStringLiteral("C_Custom9"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT C_Custom3 FROM V_Contact WHERE C_ID = 7")).toString(),
              QStringLiteral("kept"));
}

} // namespace
