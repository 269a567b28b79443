// Password-type records on real data files: the stored form of their secrets
// (known answers from openssl), secrets that do not decrypt, the size limit,
// the file's password change; the kinds' defaults, handlers and class-level
// values; and the data-set converter on in-memory sets.

#include "DataSet.h"
#include "InfoTypes.h"
#include "MemDataSet.h"
#include "PasswordKinds.h"
#include "RecordsTestSupport.h"
#include "XoDBFileTestSupport.h"
#include "qvAESFacade.h"
#include "qvDataSchema.h"
#include "qvEncryption.h"
#include "qvMapperRegistry.h"
#include "qvUtils.h"
#include "RecordsRegistration.h"

#include <gtest/gtest.h>

namespace {

// A data file with a password, the record model of the kinds installed.
class PasswordFileTest : public TXoDBFileTest {
protected:
    // The base set-up runs first, and the record model is installed before a test opens its first
    // file. The result of Sole() is dropped, so that call counts only for what it sets up.
    void SetUp() override
    {
        TXoDBFileTest::SetUp();
        TXoDBFileServices::SetRecordModel(std::make_shared<TXoRecordModel>());
        TInfoTypeMgr::Sole();
    }
    // The file is closed before the base class tears down. The check on Active() covers a test
    // that ended before it had a file open.
    void TearDown() override
    {
        if (DBFile().Active())
            DBFile().Close({}, false, false);
        TXoDBFileTest::TearDown();
    }
    // May be called several times in one test: a file still open is closed first, and the counter
    // gives each new file a name of its own (Secrets1.cvqw, Secrets2.cvqw). The same password goes
    // to the making and to the opening of the file.
    void OpenNewFile(const QString& APassword)
    {
        if (DBFile().Active())
            DBFile().Close({}, false, false);
        const QString name = QStringLiteral("Secrets%1.cvqw").arg(++FFileCount);
        DBFile().Open(MakeFile(name, APassword), APassword);
    }
    // A saved password record; answers its key.
    int32_t SavePassword(const QString& ATitle, const QString& ASecret)
    {
        // NullID asks for a new record. The key is read only after the save, and the tests use it
        // to find the row by SQL.
        auto record = TPassword::Create(NullID, false);
        record->SetTitle(ATitle);
        record->SetPassword(ASecret);
        record->Save();
        return record->Key();
    }
    // Reads the column by plain SQL, past the record classes, so a test sees the encrypted text
    // and not what the object decodes from it.
    QVariant Stored(const QString& ATable, const QString& AField, int32_t AKey)
    {
        // The two-argument arg() fills %1 and %2 in one go, so a name is not searched for further
        // markers; the key then fills %3. Names are pasted in unquoted, so pass only fixed
        // identifiers.
        return Scalar(QStringLiteral("SELECT %1 FROM %2 WHERE C_ID = %3").arg(AField, ATable).arg(AKey));
    }
    // Starts at 0 in every test, because gtest builds a new fixture object for each one.
    int FFileCount = 0;
};

// Checks both directions against fixed values: the save must produce exactly this text, and a
// second object loaded by key must give the clear secret back. A change of key derivation, padding
// or text encoding breaks the first check even if writing and reading still agree with each other.
TEST_F(PasswordFileTest, SecretsAreStoredInTheKnownFormAndReadBack)
{
    struct TCase {
        QString FilePassword;
        QString Secret;
        QString Stored;
    };
    // Shared by the 16- and the 17-byte secret: under one password, equal first 16 bytes give the
    // same first 32 hex digits, and the 17th byte only adds a second group of 32. A full block
    // gets no extra padding block.
    const QString block = QStringLiteral("E23BF0399CEAC2E971C5AB510894DEFF");
    const TCase cases[] = {
        {QString(), QStringLiteral("abc"), QStringLiteral("D29999EA2B049AE79CB86BA27B1A5F55")},
        {QString(), QString(), QString()},
        {QStringLiteral("pw"), QStringLiteral("secret"), QStringLiteral("EBDBBE044ABD137EFDDC6BE1215130AC")},
        // 16 bytes fill one block, 17 need two.
        {QStringLiteral("correct horse"), QStringLiteral("0123456789abcdef"), block},
        {QStringLiteral("correct horse"), QStringLiteral("0123456789abcdefg"),
         block + QStringLiteral("DE0960196265FBBC43C892AEE49B6B8C")},
        {QStringLiteral("pässwort"), QStringLiteral("密码123"), QStringLiteral("B4094FEAA7AFD7FF3CDE7413E5DA056A")},
    };
    // Differs from each password in the table, the empty one included, so the first case opens a
    // file too. Cases with the same password stand together and share a file: six cases, four
    // files.
    QString openPassword = QStringLiteral("-");
    for (const TCase& c : cases) {
        SCOPED_TRACE((c.FilePassword + QStringLiteral(" / ") + c.Secret).toStdString());
        if (c.FilePassword != openPassword) {
            OpenNewFile(c.FilePassword);
            openPassword = c.FilePassword;
        }
        const int32_t key = SavePassword(QStringLiteral("Bank"), c.Secret);
        // An empty secret is stored as empty text, not as an encrypted block. toString() gives the
        // same for null and for empty, so this check does not tell the two apart.
        EXPECT_EQ(Stored(QStringLiteral("T_Password"), QStringLiteral("C_Password"), key).toString(), c.Stored);
        auto loaded = TPassword::Create(key, false);
        EXPECT_EQ(loaded->Password(), c.Secret);
        // Decrypting on load writes into the field, yet it must not count as an edit.
        EXPECT_FALSE(loaded->Modified());
    }
}

// Puts the same word into secret and ordinary columns, so a difference in the stored form can come
// only from how the kind treats the column.
TEST_F(PasswordFileTest, EveryKindEncryptsItsOwnSecretColumnsOnly)
{
    OpenNewFile(QStringLiteral("pw"));
    const QString cipher = QStringLiteral("EBDBBE044ABD137EFDDC6BE1215130AC"); // "secret" under "pw"

    auto code = TSoftRegCode::Create(NullID, false);
    code->SetSoftwareName(QStringLiteral("Editor"));
    code->SetRegUserName(QStringLiteral("secret"));
    code->SetRegCode(QStringLiteral("secret"));
    code->Save();
    EXPECT_EQ(Stored(QStringLiteral("T_SoftRegCode"), QStringLiteral("C_RegCode"), code->Key()).toString(), cipher);
    EXPECT_EQ(Stored(QStringLiteral("T_SoftRegCode"), QStringLiteral("C_RegUserName"), code->Key()).toString(),
              QStringLiteral("secret"));

    auto account = TEmailAccount::Create(NullID, false);
    account->SetEmailAddress(QStringLiteral("jane@example.com"));
    // Switched off first so that the two passwords can differ: while the flag is on, setting the
    // incoming password sets the outgoing one as well.
    account->SetOutgoingSameAsIncoming(false);
    account->SetIncomingPassword(QStringLiteral("secret"));
    account->SetOutgoingPassword(QStringLiteral("other"));
    account->Save();
    EXPECT_EQ(Stored(QStringLiteral("T_EmailAccount"), QStringLiteral("C_IncomingPassword"), account->Key()).toString(),
              cipher);
    // The expected text is computed here, with the file's password as key. The first of the two
    // flags selects UTF-8; the legacy values further down pass false for it.
    EXPECT_EQ(Stored(QStringLiteral("T_EmailAccount"), QStringLiteral("C_OutgoingPassword"), account->Key()).toString(),
              EncryptString(QStringLiteral("other"), QStringLiteral("pw"), TAESKeySize::ks128, true, true));
    // The object holds clear text again after the save.
    EXPECT_EQ(account->IncomingPassword(), QStringLiteral("secret"));

    // release() hands each record over to a pointer of the common base type, so one loop can serve
    // both kinds and still owns the objects.
    TDomainObjectPtr<TPasswordObject> others[] = {
        TDomainObjectPtr<TPasswordObject>(TFTPAccount::Create(NullID, false).release()),
        TDomainObjectPtr<TPasswordObject>(TFavoriteURL::Create(NullID, false).release())};
    for (const auto& object : others) {
        SCOPED_TRACE(object->DomainClassType()->ClassName().toStdString());
        // The fields are set by column name because the base type has no setters for them.
        object->FieldByName(QStringLiteral("C_UserName")).SetAsString(QStringLiteral("secret"));
        object->FieldByName(QStringLiteral("C_Password")).SetAsString(QStringLiteral("secret"));
        object->Save();
        EXPECT_EQ(Stored(object->GetPhysicalTableName(), QStringLiteral("C_Password"), object->Key()).toString(),
                  cipher);
        EXPECT_EQ(Stored(object->GetPhysicalTableName(), QStringLiteral("C_UserName"), object->Key()).toString(),
                  QStringLiteral("secret"));
    }
}

// The stored text must outlive a save even though the object shows an empty secret. Encrypting
// that empty value on save would wipe out data that another password might still open.
TEST_F(PasswordFileTest, ASecretThatDoesNotDecryptSurvivesAnEditOfTheRecord)
{
    OpenNewFile(QStringLiteral("pw"));
    const QString otherPassword =
        EncryptString(QStringLiteral("bank pin"), QStringLiteral("not pw"), TAESKeySize::ks128, true, true);
    // Three ways to fail: characters that are not hex digits, an odd number of digits, and
    // well-formed text encrypted under a password other than the file's.
    const QString stored[] = {QStringLiteral("NOT HEX"), QStringLiteral("ABC"), otherPassword};
    for (const QString& value : stored) {
        SCOPED_TRACE(value.toStdString());
        // Saved with a normal secret first and then overwritten by SQL, since a value set through
        // the record would be encrypted on its way to the table.
        const int32_t key = SavePassword(QStringLiteral("Bank"), QStringLiteral("old"));
        Exec({QStringLiteral("UPDATE T_Password SET C_Password = '%1' WHERE C_ID = %2").arg(value).arg(key)});

        auto record = TPassword::Create(key, false);
        // The secret reads as empty, just like one that was never set; IsUndecodableSecret is what
        // tells the two apart.
        EXPECT_EQ(record->Password(), QString());
        EXPECT_TRUE(record->IsUndecodableSecret(QStringLiteral("C_Password")));
        // Changing another field gives the save something to write, so the row is really updated
        // while the secret column has to stay as it is.
        record->SetTitle(QStringLiteral("Bank, edited"));
        record->Save();
        EXPECT_EQ(Stored(QStringLiteral("T_Password"), QStringLiteral("C_Password"), key).toString(), value);
        EXPECT_EQ(Stored(QStringLiteral("T_Password"), QStringLiteral("C_Title"), key).toString(),
                  QStringLiteral("Bank, edited"));
        // Saved twice, still as it was; a copy keeps it too.
        record->Save();
        EXPECT_EQ(Stored(QStringLiteral("T_Password"), QStringLiteral("C_Password"), key).toString(), value);
        // The cast picks the Create overload that copies from an object instead of loading by key.
        // After SetAsNew the copy is saved as a record of its own, so the undecodable text has to
        // travel with the object and is checked under the copy's key.
        auto copy = TPassword::Create(static_cast<TDomainObject*>(record.get()), false);
        copy->SetAsNew();
        copy->Save();
        EXPECT_EQ(Stored(QStringLiteral("T_Password"), QStringLiteral("C_Password"), copy->Key()).toString(), value);

        // A value the user types replaces it.
        record->SetPassword(QStringLiteral("new pin"));
        // Typing a value ends the protection: the new secret is encrypted and stored, and the mark
        // on the column is gone after the save.
        record->Save();
        EXPECT_FALSE(record->IsUndecodableSecret(QStringLiteral("C_Password")));
        EXPECT_EQ(TPassword::Create(key, false)->Password(), QStringLiteral("new pin"));
    }
}

// The limit counts UTF-8 bytes, not characters. 128 bytes make 8 blocks of 16, each stored as 32
// hex digits, so 8 * 32 = 256 characters; one byte more needs a ninth block and 288 characters.
TEST_F(PasswordFileTest, ASecretTooLongForItsColumnIsRefusedBeforeAnythingIsWritten)
{
    OpenNewFile(QStringLiteral("pw"));
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // 4 UTF-8 bytes
    // Both are exactly 128 bytes: 128 letters of one byte, and 32 emoji of four bytes each.
    const QString longest[] = {QString(128, QLatin1Char('x')), emoji.repeated(32)};
    for (const QString& secret : longest) {
        const int32_t key = SavePassword(QStringLiteral("Longest"), secret);
        EXPECT_EQ(Stored(QStringLiteral("T_Password"), QStringLiteral("C_Password"), key).toString().size(), 256);
        EXPECT_EQ(TPassword::Create(key, false)->Password(), secret);
    }

    // Taken after the longest allowed secrets were saved, so a row inserted by one of the refused
    // saves would show up in the second count.
    const int32_t rowsBefore = Scalar(QStringLiteral("SELECT COUNT(*) FROM T_Password")).toInt();
    // Each is 129 bytes, one over the limit: 129 * 1, 43 * 3 and 32 * 4 + 1. The second has only
    // 43 characters, so a check on the character count would let it pass.
    const QString tooLong[] = {QString(129, QLatin1Char('x')), QStringLiteral("密").repeated(43),
                               emoji.repeated(32) + QLatin1Char('x')};
    for (const QString& secret : tooLong) {
        SCOPED_TRACE(secret.toStdString());
        auto record = TPassword::Create(NullID, false);
        record->SetTitle(QStringLiteral("Too long"));
        record->SetPassword(secret);
        // Written as try and catch because the exception's field name and message are examined;
        // ADD_FAILURE reports the case where nothing is thrown.
        try {
            record->Save();
            ADD_FAILURE() << "saved";
        } catch (const EqvInvalidFieldValueException& e) {
            EXPECT_EQ(e.FieldName(), QStringLiteral("C_Password"));
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Password is too long"))) << e.Message().toStdString();
        }
        // A refused save must leave the object as it was: still new, and holding the clear text,
        // not a half-finished encrypted value.
        EXPECT_TRUE(record->IsNew());
        EXPECT_EQ(record->Password(), secret);
    }
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM T_Password")).toInt(), rowsBefore);

    // A stored record keeps its secret; the editors' check names the column.
    auto account = TEmailAccount::Create(NullID, false);
    account->SetOutgoingSameAsIncoming(false);
    account->SetOutgoingPassword(QStringLiteral("short"));
    account->Save();
    const QVariant before =
        Stored(QStringLiteral("T_EmailAccount"), QStringLiteral("C_OutgoingPassword"), account->Key());
    account->SetOutgoingPassword(QStringLiteral("密").repeated(43));
    try {
        // CheckForSave has to find the problem without a save. The message starts with the label
        // of the column concerned, so of the account's two passwords the user learns which one is
        // too long.
        account->CheckForSave();
        ADD_FAILURE() << "the check let it pass";
    } catch (const EqvInvalidFieldValueException& e) {
        EXPECT_EQ(e.FieldName(), QStringLiteral("C_OutgoingPassword"));
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Outgoing Server Password"))) << e.Message().toStdString();
    }
    // The save refuses as well, whether or not the check was called before it, and the column must
    // still hold the encrypted \"short\".
    EXPECT_THROW(account->Save(), EqvInvalidFieldValueException);
    EXPECT_EQ(Stored(QStringLiteral("T_EmailAccount"), QStringLiteral("C_OutgoingPassword"), account->Key()), before);
}

// Covers three things in one change of password: non-ASCII secrets, a kind with two secret
// columns, and a row whose stored text is in the legacy code page form.
TEST_F(PasswordFileTest, ThePasswordChangeReEncryptsEverySecretInUtf8)
{
    OpenNewFile(QStringLiteral("old"));
    const int32_t password = SavePassword(QStringLiteral("Chinese"), QStringLiteral("密码123"));
    auto account = TEmailAccount::Create(NullID, false);
    // The flag for the outgoing server is on by default, so this fills both password columns;
    // after the change both are read back.
    account->SetIncomingPassword(QStringLiteral("Grüße"));
    account->Save();
    // A value an earlier version left in the legacy code page still reads.
    const int32_t legacy = SavePassword(QStringLiteral("Legacy"), QString());
    // The first flag is false here, which encrypts in the legacy code page instead of UTF-8. SQL
    // puts the value in place because a save through the record would write the UTF-8 form.
    Exec({QStringLiteral("UPDATE T_Password SET C_Password = '%1' WHERE C_ID = %2")
              .arg(EncryptString(QStringLiteral("Grüße"), QStringLiteral("old"), TAESKeySize::ks128, false, true))
              .arg(legacy)});
    EXPECT_EQ(TPassword::Create(legacy, false)->Password(), QStringLiteral("Grüße"));

    DBFile().ChangePassword(QStringLiteral("old"), QStringLiteral("pässwort"));
    // The same secret and password as in the table of known answers, so the re-encrypted text must
    // equal that entry exactly.
    EXPECT_EQ(Stored(QStringLiteral("T_Password"), QStringLiteral("C_Password"), password).toString(),
              QStringLiteral("B4094FEAA7AFD7FF3CDE7413E5DA056A"));
    EXPECT_EQ(TPassword::Create(password, false)->Password(), QStringLiteral("密码123"));
    auto reloaded = TEmailAccount::Create(account->Key(), false);
    EXPECT_EQ(reloaded->IncomingPassword(), QStringLiteral("Grüße"));
    EXPECT_EQ(reloaded->OutgoingPassword(), QStringLiteral("Grüße"));
    // The legacy row is not just given a new key: its text is converted too, which is why the
    // expected value is computed with the UTF-8 flag set.
    EXPECT_EQ(Stored(QStringLiteral("T_Password"), QStringLiteral("C_Password"), legacy).toString(),
              EncryptString(QStringLiteral("Grüße"), QStringLiteral("pässwort"), TAESKeySize::ks128, true, true));

    // Read again from the closed and reopened file.
    const QString path = DBFile().FilePathName();
    DBFile().Close({}, false, false);
    DBFile().Open(path, QStringLiteral("pässwort"));
    EXPECT_EQ(TPassword::Create(password, false)->Password(), QStringLiteral("密码123"));
}

TEST_F(PasswordFileTest, NewRecordsTakeTheirKindsDefaults)
{
    OpenNewFile(QString());
    auto account = TEmailAccount::Create(NullID, false);
    EXPECT_EQ(account->IncomingPort(), 110);
    EXPECT_EQ(account->OutgoingPort(), 25);
    EXPECT_FALSE(account->IncomingUseSecurePasswordAuth());
    EXPECT_FALSE(account->IncomingRequireSSL());
    EXPECT_EQ(account->OutgoingAuthenticationType(), TAuthenticationType::atNone);
    EXPECT_TRUE(account->OutgoingSameAsIncoming());
    EXPECT_FALSE(account->OutgoingUseSecurePasswordAuth());
    EXPECT_FALSE(account->OutgoingRequireSSL());
    EXPECT_EQ(TFTPAccount::Create(NullID, false)->Port(), 21);

    // account gives up its object here and must not be used afterwards. The order matters as well:
    // index 3 is the FTP account used below.
    TDomainObjectPtr<TPasswordObject> kinds[] = {
        TDomainObjectPtr<TPasswordObject>(TPassword::Create(NullID, false).release()),
        TDomainObjectPtr<TPasswordObject>(TSoftRegCode::Create(NullID, false).release()),
        TDomainObjectPtr<TPasswordObject>(account.release()),
        TDomainObjectPtr<TPasswordObject>(TFTPAccount::Create(NullID, false).release()),
        TDomainObjectPtr<TPasswordObject>(TFavoriteURL::Create(NullID, false).release()),
    };
    for (const auto& object : kinds) {
        SCOPED_TRACE(object->DomainClassType()->ClassName().toStdString());
        EXPECT_EQ(object->FieldByName(QStringLiteral("C_CommentIsCompressed")).AsInteger(), 1);
        // Every kind saves with its defaults and reads back.
        object->Save();
        EXPECT_FALSE(object->IsNew());
    }
    // An empty port reads as the null key.
    Exec({QStringLiteral("UPDATE T_FTPAccount SET C_Port = NULL WHERE C_ID = %1").arg(kinds[3]->Key())});
    // The default of 21 belongs to new records only; a null loaded from the table must not be
    // replaced by it.
    EXPECT_EQ(TFTPAccount::Create(kinds[3]->Key(), false)->Port(), NullID);
}

// Follows one account through the flag's states: on by default, off, on again, and finally loaded
// from a row where flag and values disagree.
TEST_F(PasswordFileTest, TheOutgoingServerFollowsTheIncomingOneWhileSetSo)
{
    OpenNewFile(QString());
    auto account = TEmailAccount::Create(NullID, false);
    account->SetIncomingUserName(QStringLiteral("jane"));
    account->SetIncomingPassword(QStringLiteral("pop secret"));
    account->SetIncomingUseSecurePasswordAuth(true);
    EXPECT_EQ(account->OutgoingUserName(), QStringLiteral("jane"));
    EXPECT_EQ(account->OutgoingPassword(), QStringLiteral("pop secret"));
    EXPECT_TRUE(account->OutgoingUseSecurePasswordAuth());

    // Switching the flag off keeps the values copied so far; from then on changes to the incoming
    // side leave the outgoing side alone.
    account->SetOutgoingSameAsIncoming(false);
    account->SetIncomingUserName(QStringLiteral("joe"));
    account->SetIncomingPassword(QStringLiteral("other"));
    account->SetIncomingUseSecurePasswordAuth(false);
    EXPECT_EQ(account->OutgoingUserName(), QStringLiteral("jane"));
    EXPECT_EQ(account->OutgoingPassword(), QStringLiteral("pop secret"));
    EXPECT_TRUE(account->OutgoingUseSecurePasswordAuth());

    // Setting the flag again copies all three at once.
    account->SetOutgoingSameAsIncoming(true);
    EXPECT_EQ(account->OutgoingUserName(), QStringLiteral("joe"));
    EXPECT_EQ(account->OutgoingPassword(), QStringLiteral("other"));
    EXPECT_FALSE(account->OutgoingUseSecurePasswordAuth());

    // Loading a stored account copies nothing.
    account->SetOutgoingSameAsIncoming(false);
    // Builds a row the setters would not leave behind: incoming \"other\", outgoing \"smtp\", then
    // the flag set to 1 by SQL. If loading ran the copying of the flag's setter, the outgoing
    // password would come back as \"other\" and the record would count as modified.
    account->SetOutgoingPassword(QStringLiteral("smtp"));
    account->Save();
    Exec(
        {QStringLiteral("UPDATE T_EmailAccount SET C_OutgoingSameAsIncoming = 1 WHERE C_ID = %1").arg(account->Key())});
    auto loaded = TEmailAccount::Create(account->Key(), false);
    EXPECT_EQ(loaded->OutgoingPassword(), QStringLiteral("smtp"));
    EXPECT_FALSE(loaded->Modified());
}

TEST_F(PasswordFileTest, AFavoriteTakesItsAddressAsTitleUntilOneIsTyped)
{
    OpenNewFile(QString());
    auto url = TFavoriteURL::Create(NullID, false);
    url->SetURL(QStringLiteral("http://example.com"));
    EXPECT_EQ(url->Title(), QStringLiteral("http://example.com"));
    EXPECT_EQ(url->Name(), QStringLiteral("http://example.com"));
    // Only the letter case differs from the address before, and the title must still follow, so a
    // comparison that ignores case would fail here.
    url->SetURL(QStringLiteral("HTTP://EXAMPLE.COM"));
    EXPECT_EQ(url->Title(), QStringLiteral("HTTP://EXAMPLE.COM"));

    url->SetTitle(QStringLiteral("My bank"));
    url->SetURL(QStringLiteral("https://bank.example"));
    EXPECT_EQ(url->Title(), QStringLiteral("My bank"));
    // Clearing the title ends the user's choice: the next address becomes the title again.
    url->SetTitle(QString());
    url->SetURL(QStringLiteral("https://bank.example/login"));
    EXPECT_EQ(url->Title(), QStringLiteral("https://bank.example/login"));
}

// Needs no data file, since these values belong to the kinds themselves. The table of expected
// values is used twice: to check each kind, and to build the list that the record model must
// serve.
TEST(PasswordKindsTest, ClassLevelValues)
{
    // One row per kind. The C strings are compared through QLatin1String, so they must stay within
    // Latin-1.
    struct TExpected {
        TInfoClass Kind;
        int32_t ID;
        const char* GUID;
        const char* Table;
        const char* NameField;
        QStringList Secrets;
        const char* Name;
        const char* Plural;
        const char* All;
        const char* Deleted;
        const char* Mine;
        int Image;
        const char* Goto;
        const char* New;
    };
    const QStringList password{QStringLiteral("C_Password")};
    const TExpected cases[] = {
        {TPassword::InfoClass(), 7, "{A1120A99-F390-4D3A-A399-873D53A42E07}", "V_Password", "C_Title", password,
         "Password", "Passwords", "All Passwords", "Deleted Passwords", "My Passwords", 37, "Ctrl+9", "Shift+Ctrl+P"},
        {TSoftRegCode::InfoClass(),
         8,
         "{EB6503F3-D358-4BA4-A870-65608EEEDFBB}",
         "V_SoftRegCode",
         "C_SoftwareName",
         {QStringLiteral("C_RegCode")},
         "Software Registration Code",
         "Software Registration Codes",
         "All Software Registration Codes",
         "Deleted Software Registration Codes",
         "My Software Registration Codes",
         46,
         "",
         ""},
        {TEmailAccount::InfoClass(),
         9,
         "{522D427E-5C2E-4062-9801-F8527A965D6D}",
         "V_EmailAccount",
         "C_EmailAddress",
         {QStringLiteral("C_IncomingPassword"), QStringLiteral("C_OutgoingPassword")},
         "Email Account",
         "Email Accounts",
         "All Email Accounts",
         "Deleted Email Accounts",
         "My Email Accounts",
         47,
         "",
         ""},
        {TFTPAccount::InfoClass(), 10, "{51D66487-9855-47B3-9A37-F50D1C048641}", "V_FTPAccount", "C_Name", password,
         "FTP Account", "FTP Accounts", "All FTP Accounts", "Deleted FTP Accounts", "My FTP Accounts", 48, "", ""},
        {TFavoriteURL::InfoClass(), 11, "{B3DF3288-F6F2-40F3-A0A9-6A03386083AB}", "V_FavoriteURL", "C_Title", password,
         "Favorite URL", "Favorite URLs", "All Favorite URLs", "Deleted Favorite URLs", "My Favorite URLs", 39,
         "Ctrl+0", "Shift+Ctrl+U"},
    };
    QList<TXoPasswordKindInfo> expectedKinds;
    for (const TExpected& c : cases) {
        SCOPED_TRACE(c.Kind->ClassName().toStdString());
        const auto* kind = dynamic_cast<const TPasswordObjectInfo*>(c.Kind);
        // ASSERT and not EXPECT, because the lines below dereference the pointer.
        ASSERT_NE(kind, nullptr);
        EXPECT_EQ(kind->InfoTypeID(), c.ID);
        EXPECT_EQ(TqvUtils::GUIDToString(kind->InfoTypeGUID()), QLatin1String(c.GUID));
        // Looking the kind up by its GUID must lead back to the very same class object, so two
        // kinds sharing a GUID would be noticed here.
        EXPECT_EQ(TInfoTypeRegistry::GetInfoClass(kind->InfoTypeGUID()), c.Kind);
        EXPECT_EQ(kind->GetTableName(), QLatin1String(c.Table));
        EXPECT_EQ(kind->GetNameFieldName(), QLatin1String(c.NameField));
        EXPECT_EQ(kind->GetPasswordFieldNames(), c.Secrets);
        EXPECT_EQ(kind->InfoTypeName(), QLatin1String(c.Name));
        EXPECT_EQ(kind->InfoTypePluralName(), QLatin1String(c.Plural));
        EXPECT_EQ(kind->TitleOfAll(), QLatin1String(c.All));
        EXPECT_EQ(kind->TitleOfDeleted(), QLatin1String(c.Deleted));
        EXPECT_EQ(kind->TitleOfMyInfos(), QLatin1String(c.Mine));
        EXPECT_EQ(kind->ImageIndex(), c.Image);
        EXPECT_EQ(kind->ImageIndexOfAll(), c.Image);
        EXPECT_EQ(kind->SelectedIndexOfAll(), c.Image);
        EXPECT_EQ(kind->GotoShortCut(), QLatin1String(c.Goto));
        EXPECT_EQ(kind->NewInfoShortCut(), QLatin1String(c.New));
        EXPECT_FALSE(kind->AllowSetContacts());
        EXPECT_NE(TMapperRegistry::GetMapperClass(kind->DomainClass()), nullptr);
        expectedKinds.append({QLatin1String(c.Table), c.Secrets});
    }

    // The expected settings start from a default-constructed record, so only the fields in which
    // email accounts and favorites differ are spelled out.
    TGeneralViewSettingRec base;
    TGeneralViewSettingRec email = base;
    email.ShowDetails = true;
    email.ShowDetailsFieldRange = 1;
    email.DetailsCommentHeightPercent = 50.0;
    TGeneralViewSettingRec favorite = base;
    favorite.ShowComment = true;
    EXPECT_EQ(TPassword::InfoClass()->DefaultGeneralViewSetting(), base);
    EXPECT_EQ(TSoftRegCode::InfoClass()->DefaultGeneralViewSetting(), base);
    EXPECT_EQ(TEmailAccount::InfoClass()->DefaultGeneralViewSetting(), email);
    EXPECT_EQ(TFTPAccount::InfoClass()->DefaultGeneralViewSetting(), base);
    EXPECT_EQ(TFavoriteURL::InfoClass()->DefaultGeneralViewSetting(), favorite);

    // The data files re-encrypt the same columns.
    const QList<TXoPasswordKindInfo> served = TXoRecordModel().PasswordKinds();
    ASSERT_EQ(served.size(), expectedKinds.size());
    for (int i = 0; i < served.size(); ++i) {
        EXPECT_EQ(served.at(i).TableName, expectedKinds.at(i).TableName);
        EXPECT_EQ(served.at(i).PasswordFieldNames, expectedKinds.at(i).PasswordFieldNames);
    }

    // The values 0 and 1 are valid; -1 and 2 are the nearest neighbours outside the range.
    const std::pair<int32_t, bool> types[] = {{-1, false}, {0, true}, {1, true}, {2, false}};
    for (const auto& [value, inRange] : types)
        EXPECT_EQ(IsAuthenticationTypeInRange(value), inRange) << value;
}

// ---- The converter on in-memory sets --------------------------------------------------------------

class PasswordConverterTest : public ::testing::Test {
protected:
    // Leaves three browsable rows with C_ID 1 to 3 and the cursor on the first. The secrets are
    // clear text at this point, and the third is not ASCII.
    void SetUp() override
    {
        FSet.FieldDefs().Add(QStringLiteral("C_ID"), TFieldType::ftInteger);
        FSet.FieldDefs().Add(QStringLiteral("C_Title"), TFieldType::ftWideString, 256);
        FSet.FieldDefs().Add(QStringLiteral("C_Password"), TFieldType::ftWideString, 256);
        FSet.CreateDataSet();
        const QString secrets[] = {QStringLiteral("one"), QStringLiteral("zwei"), QStringLiteral("三")};
        for (int i = 0; i < 3; ++i)
            FSet.AppendRecord({i + 1, QStringLiteral("Title %1").arg(i + 1), secrets[i]});
        FSet.First();
    }
    // Reads the rows by index instead of walking the set, so looking at the result neither moves
    // the cursor nor touches an edit in progress.
    QStringList Column(const QString& AName)
    {
        QStringList values;
        for (int row = 0; row < FSet.RecordCount(); ++row)
            values << FSet.RecordValue(row, FSet.FieldByName(AName).Index()).toString();
        return values;
    }
    // Expected values come from EncodeText, which PasswordTextTest checks against a known answer.
    static QString Cipher(const QString& APlain) { return TPasswordDataSetConverter::EncodeText(APlain, Key, true); }
    static inline const QString Key = QStringLiteral("k€y");
    const QStringList FNames{QStringLiteral("C_Password")};
    TMemDataSet FSet;
};

TEST_F(PasswordConverterTest, TheWalkConvertsEveryRowAndKeepsTheCursorAndHandlers)
{
    // Off the first row on purpose: a walk that ended with First() instead of returning to where
    // it began would show C_ID 1 and not 2. It also happens before the handlers are set, so it is
    // not counted.
    FSet.Next(); // on the second row
    int scrolls = 0;
    int posts = 0;
    int changes = 0;
    FSet.SetAfterScroll([&scrolls](TDataSet*) { ++scrolls; });
    FSet.SetBeforePost([&posts](TDataSet*) { ++posts; });
    FSet.FieldByName(QStringLiteral("C_Password")).SetOnChange([&changes](TField*) { ++changes; });

    // A name the set lacks is skipped.
    TPasswordDataSetConverter::Encode(FSet, {QStringLiteral("C_NoSuchColumn"), QStringLiteral("C_Password")}, Key,
                                      true);
    EXPECT_EQ(
        Column(QStringLiteral("C_Password")),
        QStringList({Cipher(QStringLiteral("one")), Cipher(QStringLiteral("zwei")), Cipher(QStringLiteral("三"))}));
    EXPECT_EQ(Column(QStringLiteral("C_Title")), QStringList({"Title 1", "Title 2", "Title 3"}));
    EXPECT_EQ(FSet.FieldByName(QStringLiteral("C_ID")).AsInteger(), 2);
    EXPECT_EQ(FSet.State(), TDataSetState::dsBrowse);
    // The counters only go up, so a sum of 0 means that each is 0: moving, posting and changing
    // three rows must not reach the user's handlers.
    EXPECT_EQ(scrolls + posts + changes, 0);

    TPasswordDataSetConverter::Decode(FSet, FNames, Key, true);
    EXPECT_EQ(Column(QStringLiteral("C_Password")), QStringList({"one", "zwei", "三"}));
    EXPECT_EQ(FSet.FieldByName(QStringLiteral("C_ID")).AsInteger(), 2);
    EXPECT_EQ(scrolls + posts + changes, 0);

    // The handlers are back.
    FSet.Next();
    FSet.Edit();
    FSet.FieldByName(QStringLiteral("C_Password")).SetAsString(QStringLiteral("x"));
    FSet.Post();
    // One step from row 2 to row 3, one field change and one post give exactly one call each.
    // Handlers left detached would give 0.
    EXPECT_EQ(scrolls, 1);
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(changes, 1);
}

// A set already in edit state belongs to its caller, so the converter must not move the cursor or
// post the pending row.
TEST_F(PasswordConverterTest, InEditStateOnlyTheCurrentRowIsConvertedAndNotPosted)
{
    FSet.Next();
    FSet.Edit();
    TPasswordDataSetConverter::Encode(FSet, FNames, Key, true);
    EXPECT_EQ(FSet.State(), TDataSetState::dsEdit);
    // The field reads the edit buffer, while Column() reads the stored rows; that is how the two
    // can differ until a post.
    EXPECT_EQ(FSet.FieldByName(QStringLiteral("C_Password")).AsString(), Cipher(QStringLiteral("zwei")));
    // The stored rows are as they were until the row is posted.
    EXPECT_EQ(Column(QStringLiteral("C_Password")), QStringList({"one", "zwei", "三"}));
    FSet.Cancel();
    EXPECT_EQ(FSet.FieldByName(QStringLiteral("C_Password")).AsString(), QStringLiteral("zwei"));
}

// Prepares one row of each sort: row 1 holds valid encrypted text, row 2 a null, and row 3 keeps
// its clear text, which is not hex.
TEST_F(PasswordConverterTest, ValuesThatDoNotDecryptBecomeEmptyAndAreTold)
{
    FSet.First();
    FSet.Edit();
    FSet.FieldByName(QStringLiteral("C_Password")).SetAsString(Cipher(QStringLiteral("one")));
    FSet.Post();
    FSet.Next();
    FSet.Edit();
    FSet.FieldByName(QStringLiteral("C_Password")).Clear();
    FSet.Post();

    QStringList told;
    // The callback gets the stored text that could not be read, which is the caller's chance to
    // keep it, since the field itself ends up empty.
    TPasswordDataSetConverter::Decode(FSet, FNames, Key, true, [&told](TField& AField, const QString& AStored) {
        told << AField.FieldName() + QLatin1Char('=') + AStored;
    });
    EXPECT_EQ(Column(QStringLiteral("C_Password")), QStringList({"one", "", ""}));
    // Just one report, for row 3: the null in row 2 is no failure.
    EXPECT_EQ(told, QStringList{QStringLiteral("C_Password=三")});
    // The null stays null.
    FSet.First();
    FSet.Next();
    // Checked separately because Column() turns null and empty text into the same string.
    EXPECT_TRUE(FSet.FieldByName(QStringLiteral("C_Password")).IsNull());
}

// The overloads with a number as key must give the same text as TqvEncryption::Encode and not the
// AES form.
TEST_F(PasswordConverterTest, TheIntegerSeedFormsUseTheScrambler)
{
    TPasswordDataSetConverter::Encode(FSet, FNames, 77);
    EXPECT_EQ(Column(QStringLiteral("C_Password")).at(0), TqvEncryption::Encode(QStringLiteral("one"), 77));
    TPasswordDataSetConverter::Decode(FSet, FNames, 77);
    // mid(0, 2) takes only the two ASCII rows; the third is left out of this comparison.
    EXPECT_EQ(Column(QStringLiteral("C_Password")).mid(0, 2), QStringList({"one", "zwei"}));
}

TEST(PasswordTextTest, TheStoredFormAndItsReading)
{
    const QString pw = QStringLiteral("pässwort");
    const QString utf8 = TPasswordDataSetConverter::EncodeText(QStringLiteral("密码123"), pw, true);
    EXPECT_EQ(utf8, QStringLiteral("B4094FEAA7AFD7FF3CDE7413E5DA056A"));
    EXPECT_EQ(TPasswordDataSetConverter::TryDecodeText(utf8, pw, true), QStringLiteral("密码123"));
    EXPECT_EQ(TPasswordDataSetConverter::EncodeText(QString(), pw, true), QString());
    // Empty text decodes to empty text. It must not give nullopt, which stands for text that
    // cannot be read.
    EXPECT_EQ(TPasswordDataSetConverter::TryDecodeText(QString(), pw, true), QString());

    // The legacy code page form (text and key) of earlier versions.
    const QString legacy = EncryptString(QStringLiteral("Grüße"), pw, TAESKeySize::ks128, false, true);
    EXPECT_EQ(TPasswordDataSetConverter::TryDecodeText(legacy, pw, true), QStringLiteral("Grüße"));
    // The legacy form has to read with either value of the flag. For this password the keys differ
    // too, since \"ä\" is two bytes in UTF-8 and one in a single-byte code page.
    EXPECT_EQ(TPasswordDataSetConverter::TryDecodeText(legacy, pw, false), QStringLiteral("Grüße"));

    // In order: no hex digits, an odd number of digits, 4 digits that make only 2 bytes where a
    // block needs 16, and whole blocks encrypted under another password.
    const QString undecodable[] = {
        QStringLiteral("XYZ"), QStringLiteral("ABC"), QStringLiteral("0123"),
        TPasswordDataSetConverter::EncodeText(QStringLiteral("bank pin"), QStringLiteral("another"), true)};
    for (const QString& stored : undecodable)
        EXPECT_EQ(TPasswordDataSetConverter::TryDecodeText(stored, pw, true), std::nullopt) << stored.toStdString();
}

} // namespace
