// Changing the password of the open file re-encrypts every stored secret, in one
// transaction with the password record.

#include "FbTestDb.h"
#include "XoDBFileTestSupport.h"
#include "qvAESFacade.h"

namespace {

class XoChangePasswordTest : public TXoDBFileTest {
protected:
    struct TSecret {
        QString Table;
        QString Field;
        int Key;
        QString Plain;
    };

    static QString Encrypt(const QString& APlain, const QString& APassword)
    {
        return EncryptString(APlain, APassword, TAESKeySize::ks128, true, true);
    }

    // One record of each password kind, its secrets encrypted under APassword.
    void AddSecrets(const QString& APassword)
    {
        FSecrets = {
            {QStringLiteral("T_Password"), QStringLiteral("C_Password"), 1, QStringLiteral("bank pin 1234")},
            {QStringLiteral("T_Password"), QStringLiteral("C_Password"), 2, QStringLiteral("Grüße, €uro")},
            {QStringLiteral("T_SoftRegCode"), QStringLiteral("C_RegCode"), 1, QStringLiteral("ABCD-EFGH-IJKL")},
            {QStringLiteral("T_EmailAccount"), QStringLiteral("C_IncomingPassword"), 1, QStringLiteral("pop3 secret")},
            {QStringLiteral("T_EmailAccount"), QStringLiteral("C_OutgoingPassword"), 1, QStringLiteral("smtp secret")},
            {QStringLiteral("T_FTPAccount"), QStringLiteral("C_Password"), 1, QStringLiteral("ftp")},
            {QStringLiteral("T_FavoriteURL"), QStringLiteral("C_Password"), 1,
             QStringLiteral("a much longer secret "
                            "of several blocks")},
        };
        {
            std::unique_ptr<TFbTestDb> db = TFbTestDb::Attach(DBFile().FilePathName(), QStringLiteral("SYSDBA"));
            for (const char* table : {"T_SoftRegCode", "T_EmailAccount", "T_FTPAccount", "T_FavoriteURL"})
                db->InsertRow(QString::fromLatin1(table), {{QStringLiteral("C_ID"), QStringLiteral("1")}});
            for (const char* key : {"1", "2", "3"})
                db->InsertRow(QStringLiteral("T_Password"), {{QStringLiteral("C_ID"), QString::fromLatin1(key)}});
        }
        QStringList sql;
        for (const TSecret& secret : FSecrets)
            sql << QStringLiteral("UPDATE %1 SET %2 = '%3' WHERE C_ID = %4")
                       .arg(secret.Table, secret.Field, Encrypt(secret.Plain, APassword))
                       .arg(secret.Key);
        Exec(sql);
    }

    // Each secret as it reads under APassword.
    QStringList ReadSecrets(const QString& APassword)
    {
        QStringList plain;
        for (const TSecret& secret : FSecrets)
            plain << DecryptString(
                Scalar(
                    QStringLiteral("SELECT %1 FROM %2 WHERE C_ID = %3").arg(secret.Field, secret.Table).arg(secret.Key))
                    .toString(),
                APassword, TAESKeySize::ks128, true, true);
        return plain;
    }
    QStringList Plains() const
    {
        QStringList plain;
        for (const TSecret& secret : FSecrets)
            plain << secret.Plain;
        return plain;
    }

    std::vector<TSecret> FSecrets;
};

} // namespace

TEST_F(XoChangePasswordTest, EverySecretIsEncryptedAgainUnderTheNewPassword)
{
    const QString path = MakeFile(QStringLiteral("Secrets.cvqw"), QStringLiteral("old"));
    DBFile().Open(path, QStringLiteral("old"));
    AddSecrets(QStringLiteral("old"));
    ASSERT_EQ(ReadSecrets(QStringLiteral("old")), Plains());
    StoreOldFilePassword();

    DBFile().ChangePassword(QStringLiteral("old"), QStringLiteral("new"));
    EXPECT_EQ(ReadSecrets(QStringLiteral("new")), Plains());
    EXPECT_NE(ReadSecrets(QStringLiteral("old")), Plains());
    // A record without a secret stays without one.
    EXPECT_TRUE(Scalar(QStringLiteral("SELECT C_Password FROM T_Password WHERE C_ID = 3")).isNull());
    EXPECT_EQ(FModulePasswords->MainPasswords, QStringList{QStringLiteral("new")});
    EXPECT_EQ(StoredOldFilePassword(), QStringLiteral("|"));
    DBFile().TempClose();
    EXPECT_EQ(DBFile().RequirePassword(path), true);
    DBFile().Check(path, QStringLiteral("new"));
    EXPECT_THROW(DBFile().Check(path, QStringLiteral("old")), EqvDBInvalidPassword);

    // Removing the password: the empty password opens the file, the secrets
    // read under it.
    DBFile().Open(path, QStringLiteral("new"));
    DBFile().ChangePassword(QStringLiteral("new"), QString());
    EXPECT_EQ(ReadSecrets(QString()), Plains());
    DBFile().TempClose();
    EXPECT_FALSE(DBFile().RequirePassword(path));

    // The same password again: nothing stored of earlier versions is touched.
    DBFile().Open(path, QString());
    StoreOldFilePassword();
    DBFile().ChangePassword(QString(), QString());
    EXPECT_EQ(StoredOldFilePassword(), QStringLiteral("3F2A|9C41"));
    EXPECT_EQ(ReadSecrets(QString()), Plains());
}

TEST_F(XoChangePasswordTest, AFailedChangeLeavesEverySecretAndThePasswordAsTheyWere)
{
    const QString path = MakeFile(QStringLiteral("Atomic.cvqw"), QStringLiteral("old"));
    DBFile().Open(path, QStringLiteral("old"));
    AddSecrets(QStringLiteral("old"));

    // A later step fails (the shared options refuse to be written): the
    // secrets already written go back.
    StoreOldFilePassword();
    RefuseSharedOptions();
    EXPECT_THROW(DBFile().ChangePassword(QStringLiteral("old"), QStringLiteral("new")), Exception);
    EXPECT_EQ(ReadSecrets(QStringLiteral("old")), Plains());
    EXPECT_EQ(DBFile().Password(), QStringLiteral("old"));
    EXPECT_EQ(StoredOldFilePassword(), QStringLiteral("3F2A|9C41"));
    DBFile().TempClose();
    DBFile().Check(path, QStringLiteral("old"));
    DBFile().Open(path, QStringLiteral("old"));
    AcceptSharedOptions();

    // A secret that cannot be read under the old password stops the change
    // before anything is lost.
    Exec({QStringLiteral("UPDATE T_FavoriteURL SET C_Password = 'ABC' WHERE C_ID = 1")});
    try {
        DBFile().ChangePassword(QStringLiteral("old"), QStringLiteral("new"));
        FAIL() << "the change went through";
    } catch (const EXoDBFileException& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("FavoriteURL")));
    }
    FSecrets.pop_back();
    EXPECT_EQ(ReadSecrets(QStringLiteral("old")), Plains());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT C_Password FROM T_FavoriteURL")).toString(), QStringLiteral("ABC"));
    DBFile().TempClose();
    DBFile().Check(path, QStringLiteral("old"));
    EXPECT_THROW(DBFile().Check(path, QStringLiteral("new")), EqvDBInvalidPassword);
}
