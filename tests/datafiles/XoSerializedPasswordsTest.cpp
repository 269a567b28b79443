// Serialized-passwords blobs and module passwords: the stored bytes, blobs that
// cannot be read (never taken for empty ones), the modules of real data files
// across closing, reopening and changes of the file password, the older
// files' per-row secrets and the manager of their blobs.

#include "AnsiCodePage.h"
#include "XoDBFileTestSupport.h"
#include "XoFirebirdDBFile.h"
#include "XoModulePasswords.h"
#include "XoMultiLang.h"
#include "XoSerializedPasswords.h"
#include "qvConnection.h"
#include "qvEncryption.h"
#include "qvErrorReport.h"
#include "qvSHA1Facade.h"

#include <QtEndian>

#include <gtest/gtest.h>
#include <openssl/evp.h>

namespace {

using TModule = TXoModuleKind;

// Builds expected blobs byte by byte, with OpenSSL called directly, and compares them with what
// the password classes store and read. A blob is an eight-byte length and encrypted blocks, which
// hold a header record with the digest of the main password and then one record per entry. The
// fixture puts blobs into the open file behind the classes' backs and collects the errors they
// report. The tests begin with the bare format, go on to the module passwords, which follow the
// file as it opens, closes and changes its password, and end with per-row secrets and the manager.
QByteArray Int32(int32_t AValue)
{
    char bytes[4];
    qToLittleEndian<qint32>(AValue, bytes);
    return QByteArray(bytes, 4);
}

// A record is its ID, the length of its text in bytes, and the text without a terminator.
// Record(1, "one") gives 01 00 00 00, 03 00 00 00 and 6F 6E 65, 11 bytes.
QByteArray Record(int32_t AID, const QByteArray& AText)
{
    return Int32(AID) + Int32(int32_t(AText.size())) + AText;
}

// AES-256-ECB of whole blocks under a password's bytes, zero-padded to 32.
QByteArray BareAES256(const QByteArray& AData, const QByteArray& APassword, bool AEncrypt)
{
    // Bytes of the password past the 32nd do not count. The password "A" becomes 41 followed by 31
    // zero bytes.
    QByteArray key = APassword.left(32);
    key.resize(32, '\0');
    QByteArray out(AData.size(), '\0');
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(ctx, EVP_aes_256_ecb(), nullptr, reinterpret_cast<const unsigned char*>(key.constData()), nullptr,
                      AEncrypt ? 1 : 0);
    // With padding on, encryption would add a block that does not fit into out, which is as long
    // as the input, and decryption would hold back the last block. With it off, AData has to be a
    // multiple of 16 bytes long, and the single update delivers everything without a final call.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    int written = 0;
    EVP_CipherUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &written,
                     reinterpret_cast<const unsigned char*>(AData.constData()), int(AData.size()));
    EVP_CIPHER_CTX_free(ctx);
    return out;
}

// A stored blob made from a plain stream: its length, then the padded blocks.
QByteArray BlobOf(const QByteArray& APlain, const QByteArray& APassword)
{
    QByteArray padded = APlain;
    // Rounds up to whole blocks: 17 bytes become 32, 16 stay 16, and 0 stay 0.
    padded.resize((APlain.size() + 15) / 16 * 16, '\0');
    char length[8];
    // The length is that of the plain stream before padding, so a reader can tell the fill bytes
    // from the data.
    qToLittleEndian<qint64>(APlain.size(), length);
    return QByteArray(length, 8) + BareAES256(padded, APassword, true);
}

QByteArray Header(const QString& APassword)
{
    // The header is a record with the smallest 32-bit ID, so it sorts before any entry. It is
    // written as a subtraction because 2147483648 does not fit an int before the minus sign
    // applies. The text is the SHA-1 of the password as 40 hexadecimal digits, which makes the
    // header 48 bytes long.
    return Record(-2147483647 - 1, SHA1HexOfString(APassword).toLatin1());
}

// Module passwords read from the global file options, as the open file's are.
class TGlobalModulePasswords : public TXoModulePasswords {
public:
    TGlobalModulePasswords() : TXoModulePasswords(nullptr, QString())
    {
        // Directs Load and Save to the table that WriteBlob and ModuleBlob use in these tests. The
        // connection and the column are given later, in the call of Load.
        FSerializedPasswordsTableName = QStringLiteral("T_GlobalFileOptions");
    }
};

class XoSerializedPasswordsTest : public TXoDBFileTest {
protected:
    void SetUp() override
    {
        TXoDBFileTest::SetUp();
        // The module passwords themselves, not the fake of the other tests.
        TXoModulePasswords3X::Register();
        // The shower captures this fixture, so it must not stay installed beyond the test. An
        // entry reads "where|message", and a test can check the message by the end of the string.
        FPreviousShower = SetHandledErrorShower(
            [this](const QString& AWhere, const QString& AMessage) { FShown << AWhere + QLatin1Char('|') + AMessage; });
    }
    void TearDown() override
    {
        // The previous shower goes back before the base closes down, so nothing reported from then
        // on reaches FShown.
        SetHandledErrorShower(std::move(FPreviousShower));
        TXoDBFileTest::TearDown();
    }

    TXoModulePasswords3X& Modules() { return *TXoModulePasswords3X::Sole(); }

    // Writes the first row of the table in a transaction of its own, and a null value clears the
    // column to NULL. The table must already have a row, since none is added. The classes under
    // test are not told, so they see the new blob at their next Load.
    void WriteBlob(const QString& ATable, const QString& AColumn, const QVariant& AValue)
    {
        TqvConnectionBase* conn = DBFile().Conn();
        TqvTransactionScope trans(*conn);
        // An online set can be edited and posted, which the reader sets used for plain queries are
        // not used for here.
        IDataSetSourcePtr row =
            conn->ExecuteQuery(QStringLiteral("SELECT * FROM %1").arg(ATable), TqvDataSetType::dstOnline);
        row->First();
        row->Edit();
        if (AValue.isNull())
            row->FieldByName(AColumn).Clear();
        else
            row->FieldByName(AColumn).SetAsBytes(AValue.toByteArray());
        row->Post();
        trans.Commit();
    }
    QByteArray ReadBlob(const QString& ATable, const QString& AColumn)
    {
        // There is no WHERE clause, because the option tables read here hold a single row.
        return Scalar(QStringLiteral("SELECT %1 FROM %2").arg(AColumn, ATable)).toByteArray();
    }
    QByteArray ModuleBlob()
    {
        return ReadBlob(QStringLiteral("T_GlobalFileOptions"), QStringLiteral("C_ModuleOptions"));
    }

    QStringList FShown;
    THandledErrorShower FPreviousShower;
};

// ---- The blob --------------------------------------------------------------------------------------

TEST_F(XoSerializedPasswordsTest, TheBlobHoldsAHeaderAndThePairsInAscendingOrderUnderAES256)
{
    // No connection is needed, as this test works on the bytes alone and opens no file.
    TXoSerializedPasswords passwords(nullptr, QStringLiteral("C_P1"));
    passwords.SetMainPassword(QStringLiteral("main pw"));
    // The IDs are set out of order, and 7 is set twice, so the blob has to show sorting as well as
    // replacement. The empty password of -5 must survive as a record with length 0.
    passwords.SetPassword(7, QStringLiteral("seven"));
    passwords.SetPassword(-5, QString());
    passwords.SetPassword(2, QStringLiteral("zwei \u00E4"));
    passwords.SetPassword(7, QStringLiteral("SEVEN"));
    const QByteArray blob = TXoSerializedPasswords::EncryptPasswords(passwords.Passwords(), passwords.MainPassword());

    const QByteArray plain = Header(QStringLiteral("main pw")) + Record(-5, QByteArray()) +
                             Record(2, QByteArray("zwei \xE4")) + Record(7, QByteArray("SEVEN"));
    // The header takes 48 bytes and the records 8, 14 and 13, together 83. Padded that is 96, and
    // with the length in front the blob has 104 bytes.
    ASSERT_EQ(blob.size(), 8 + (plain.size() + 15) / 16 * 16);
    EXPECT_EQ(qFromLittleEndian<qint64>(blob.constData()), plain.size());
    EXPECT_EQ(BareAES256(blob.mid(8), "main pw", false).left(plain.size()).toHex(), plain.toHex());
    // The comparison above stops at the end of the plain stream. This one also covers the zero
    // bytes that fill the last block.
    EXPECT_TRUE(blob == BlobOf(plain, "main pw"));

    TIntegerStringMap read;
    ASSERT_TRUE(TXoSerializedPasswords::DecryptPasswords(blob, QStringLiteral("main pw"), read));
    // The header is checked and left out, so the map holds the three entries and no password
    // digest.
    ASSERT_EQ(read.Count(), 3);
    EXPECT_EQ(read.GetKeyByIndex(0), -5);
    EXPECT_EQ(read.GetValueByKey(2), QStringLiteral("zwei \u00E4"));
    EXPECT_EQ(read.GetValueByKey(7), QStringLiteral("SEVEN"));
}

TEST_F(XoSerializedPasswordsTest, ABlobThatCannotBeReadIsUnreadableNotEmpty)
{
    const QByteArray good = Header(QStringLiteral("A")) + Record(1, "one") + Record(2, "two");
    // The second record announces 50 bytes and three follow, as if the stream had been cut off.
    // The length in front of the blob agrees with the shortened stream, so the fault shows only in
    // the record itself.
    QByteArray cut = Header(QStringLiteral("A")) + Record(1, "one") + Int32(2) + Int32(50) + QByteArray("two");
    QByteArray shortBlob = BlobOf(good, "A");
    // Five bytes fewer leave the encrypted part at a length that is not a multiple of 16.
    shortBlob.chop(5);
    QByteArray longLength = BlobOf(good, "A");
    // The good stream has 70 bytes in 80 bytes of blocks, so a length of 1000 points far past the
    // end.
    qToLittleEndian<qint64>(1000, longLength.data());
    // The first two cases differ in where they fail. Under another password the blocks decrypt to
    // noise, while in the second case they decrypt properly and the digest in the header is the
    // wrong one.
    const struct {
        const char* Name;
        QByteArray Blob;
    } cases[] = {
        {"another password", BlobOf(good, "B")},
        {"another password's digest", BlobOf(Header(QStringLiteral("B")) + Record(1, "one"), "A")},
        {"last record cut short", BlobOf(cut, "A")},
        {"not whole blocks", shortBlob},
        {"length past the blocks", longLength},
        {"no header", BlobOf(Record(1, "one"), "A")},
        {"eight bytes only", QByteArray(8, '\0')},
    };
    TIntegerStringMap read;
    // Shows that the helpers build a readable blob, so the failures below come from the damage. It
    // also leaves two entries in the map, which the first failing call has to clear.
    ASSERT_TRUE(TXoSerializedPasswords::DecryptPasswords(BlobOf(good, "A"), QStringLiteral("A"), read));
    EXPECT_EQ(read.Count(), 2);

    const QString path = MakeFile(QStringLiteral("Blobs.cvqw"), QStringLiteral("A"));
    DBFile().Open(path, QStringLiteral("A"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_FALSE(TXoSerializedPasswords::DecryptPasswords(c.Blob, QStringLiteral("A"), read));
        EXPECT_EQ(read.Count(), 0);

        WriteBlob(QStringLiteral("T_GlobalFileOptions"), QStringLiteral("C_ModuleOptions"), c.Blob);
        TGlobalModulePasswords passwords;
        // The main password has to be set before Load, which decrypts the blob with it.
        passwords.SetMainPassword(QStringLiteral("A"));
        passwords.Load(DBFile().Conn(), QStringLiteral("C_ModuleOptions"));
        // Load does not throw on a bad blob but remembers the state. Save refuses as long as it
        // lasts, because writing the empty map would destroy the stored passwords.
        EXPECT_TRUE(passwords.Unreadable());
        EXPECT_EQ(passwords.Passwords().Count(), 0);
        EXPECT_THROW(passwords.Save(), EXoSerializedPasswordsUnreadable);
        EXPECT_TRUE(ModuleBlob() == c.Blob);
    }
    // A blob read under its own password is readable again; none at all is empty.
    WriteBlob(QStringLiteral("T_GlobalFileOptions"), QStringLiteral("C_ModuleOptions"), BlobOf(good, "A"));
    TGlobalModulePasswords passwords;
    passwords.SetMainPassword(QStringLiteral("A"));
    passwords.Load(DBFile().Conn(), QStringLiteral("C_ModuleOptions"));
    EXPECT_FALSE(passwords.Unreadable());
    // The entry proves that the blob was decrypted, since an empty set would not be marked
    // unreadable either.
    EXPECT_EQ(passwords.GetPassword(2), QStringLiteral("two"));
}

// ---- Module passwords of real files ------------------------------------------------------------------

TEST_F(XoSerializedPasswordsTest, ModulesLockAgainWhenTheFileIsOpenedAgain)
{
    const QString path = MakeFile(QStringLiteral("Modules.cvqw"), QStringLiteral("file pw"));
    DBFile().Open(path, QStringLiteral("file pw"));
    // Without a password a module is open: the empty password is valid, any other is not, and no
    // login is asked for.
    for (const TModule module : {TModule::mkDiary, TModule::mkNotes, TModule::mkPasswordManager}) {
        EXPECT_FALSE(Modules().HasPassword(module));
        EXPECT_FALSE(Modules().NeedsLogIn(module));
        EXPECT_TRUE(Modules().IsValidPassword(module, QString()));
        EXPECT_FALSE(Modules().IsValidPassword(module, QStringLiteral("x")));
    }
    Modules().ChangePassword(TModule::mkDiary, QStringLiteral("Diary"));
    // Setting an empty password is the same as having none, as the check of mkNotes below shows.
    Modules().ChangePassword(TModule::mkNotes, QString());
    Modules().Save();
    EXPECT_TRUE(Modules().HasPassword(TModule::mkDiary));
    EXPECT_FALSE(Modules().HasPassword(TModule::mkNotes));
    EXPECT_TRUE(Modules().NeedsLogIn(TModule::mkDiary));
    // Records what the user typed at the login. NeedsLogIn goes by whether this matches the
    // module's password.
    Modules().SetLastLoginPassword(TModule::mkDiary, QStringLiteral("Diary"));
    EXPECT_FALSE(Modules().NeedsLogIn(TModule::mkDiary));

    // The stored blob is the serialized form under the file password.
    TIntegerStringMap stored;
    ASSERT_TRUE(TXoSerializedPasswords::DecryptPasswords(ModuleBlob(), QStringLiteral("file pw"), stored));
    // The diary's entry has the ID 0, and its text is the SHA-1 of the password, not the password
    // itself.
    EXPECT_EQ(stored.GetValueByKey(0), SHA1HexOfString(QStringLiteral("Diary")));

    DBFile().Close({}, false, false);
    // Closing drops the passwords as well as the login, so with no file open the module counts as
    // unprotected.
    EXPECT_FALSE(Modules().NeedsLogIn(TModule::mkDiary));
    EXPECT_FALSE(Modules().HasPassword(TModule::mkDiary));
    DBFile().Open(path, QStringLiteral("file pw"));
    // The password has come back from the stored blob, but the login from before the closing has
    // not.
    EXPECT_TRUE(Modules().NeedsLogIn(TModule::mkDiary));
    EXPECT_TRUE(Modules().IsValidPassword(TModule::mkDiary, QStringLiteral("Diary")));
    // The digests are compared, so a difference in upper and lower case is enough to refuse a
    // password.
    EXPECT_FALSE(Modules().IsValidPassword(TModule::mkDiary, QStringLiteral("diary")));
    EXPECT_FALSE(Modules().HasPassword(TModule::mkPasswordManager));

    // A new password needs the login again.
    Modules().SetLastLoginPassword(TModule::mkDiary, QStringLiteral("Diary"));
    Modules().ChangePassword(TModule::mkDiary, QStringLiteral("New diary"));
    // The recorded login is still "Diary" and no longer matches the module's password.
    EXPECT_TRUE(Modules().NeedsLogIn(TModule::mkDiary));
    EXPECT_TRUE(FShown.isEmpty());
}

TEST_F(XoSerializedPasswordsTest, UnreadableModulePasswordsStayLockedAndStopAPasswordChange)
{
    const QString path = MakeFile(QStringLiteral("Locked.cvqw"), QStringLiteral("old"));
    DBFile().Open(path, QStringLiteral("old"));
    Modules().ChangePassword(TModule::mkNotes, QStringLiteral("notes"));
    Modules().Save();
    // The blob as another file password left it.
    const QByteArray foreign = BlobOf(Header(QStringLiteral("other")) + Record(1, "x"), "other");
    // The keeper still has its own passwords in memory at this point. The foreign blob takes
    // effect when the file is opened again.
    WriteBlob(QStringLiteral("T_GlobalFileOptions"), QStringLiteral("C_ModuleOptions"), foreign);
    DBFile().Close({}, false, false);

    // Cleared here so that the count below covers the messages of this opening alone.
    FShown.clear();
    DBFile().Open(path, QStringLiteral("old"));
    ASSERT_TRUE(Modules().Unreadable());
    ASSERT_EQ(FShown.size(), 1);
    EXPECT_TRUE(FShown[0].endsWith(TXoRSStore::Sole()->ModulePasswordsUnreadable()));
    // Without the blob nobody can tell which modules had a password, so even those that never had
    // one are treated as locked. The former right password, "notes", is refused too, because there
    // is no digest to compare it with.
    for (const TModule module : {TModule::mkDiary, TModule::mkNotes, TModule::mkPasswordManager}) {
        EXPECT_TRUE(Modules().HasPassword(module));
        EXPECT_TRUE(Modules().NeedsLogIn(module));
        EXPECT_FALSE(Modules().IsValidPassword(module, QString()));
        EXPECT_FALSE(Modules().IsValidPassword(module, QStringLiteral("notes")));
    }
    EXPECT_THROW(Modules().ChangePassword(TModule::mkDiary, QStringLiteral("d")), EXoSerializedPasswordsUnreadable);
    EXPECT_THROW(Modules().Save(), EXoSerializedPasswordsUnreadable);

    // The file password stays as it was, and so does every stored byte.
    const QByteArray record = ReadBlob(QStringLiteral("T_GlobalFileOptions"), QStringLiteral("C_OtherOptions"));
    // The change has to stop here, since the module passwords cannot be written under the new
    // password without being read under the old one.
    EXPECT_THROW(DBFile().ChangePassword(QStringLiteral("old"), QStringLiteral("new")),
                 EXoSerializedPasswordsUnreadable);
    EXPECT_EQ(DBFile().Password(), QStringLiteral("old"));
    EXPECT_TRUE(ModuleBlob() == foreign);
    EXPECT_TRUE(ReadBlob(QStringLiteral("T_GlobalFileOptions"), QStringLiteral("C_OtherOptions")) == record);
    // Check opens the file by its path, so the file is closed first. That it accepts "old" shows
    // that the file itself still has that password.
    DBFile().TempClose();
    DBFile().Check(path, QStringLiteral("old"));

    // The next file starts afresh.
    const QString other = MakeFile(QStringLiteral("Fresh.cvqw"));
    DBFile().Open(other, QString());
    // The unreadable state belongs to the file that was open, so a file without module passwords
    // is neither locked nor marked.
    EXPECT_FALSE(Modules().Unreadable());
    EXPECT_FALSE(Modules().HasPassword(TModule::mkNotes));
}

TEST_F(XoSerializedPasswordsTest, ModulePasswordsFollowTheFilePassword)
{
    const QString path = MakeFile(QStringLiteral("Follow.cvqw"), QStringLiteral("old"));
    DBFile().Open(path, QStringLiteral("old"));
    Modules().ChangePassword(TModule::mkPasswordManager, QStringLiteral("vault"));
    Modules().Save();
    DBFile().ChangePassword(QStringLiteral("old"), QStringLiteral("new"));
    // The keeper's password has to move with the file's. Otherwise the next Save would write a
    // blob that the file's own password cannot open.
    EXPECT_EQ(Modules().MainPassword(), QStringLiteral("new"));

    // A change that fails after the module passwords were written (the shared
    // options, which still hold a password of earlier versions, cannot be
    // written) leaves them under the file's password, also for the next
    // module password.
    StoreOldFilePassword();
    RefuseSharedOptions();
    // By now the module passwords have been written under "newer", so they have to be put back
    // under "new" along with the password in the keeper.
    EXPECT_THROW(DBFile().ChangePassword(QStringLiteral("new"), QStringLiteral("newer")), Exception);
    AcceptSharedOptions();
    EXPECT_EQ(DBFile().Password(), QStringLiteral("new"));
    // This Save would expose a keeper that still held "newer": after reopening under "new", the
    // blob would be unreadable.
    Modules().ChangePassword(TModule::mkDiary, QStringLiteral("diary"));
    Modules().Save();
    DBFile().Close({}, false, false);

    DBFile().Open(path, QStringLiteral("new"));
    EXPECT_FALSE(Modules().Unreadable());
    // Both passwords have to be there, the one set before the two changes and the one set after
    // the failed one.
    EXPECT_TRUE(Modules().IsValidPassword(TModule::mkPasswordManager, QStringLiteral("vault")));
    EXPECT_TRUE(Modules().IsValidPassword(TModule::mkDiary, QStringLiteral("diary")));
    EXPECT_TRUE(FShown.isEmpty());
}

TEST_F(XoSerializedPasswordsTest, AFilePasswordChangeReadsModulePasswordsNotReadForTheFile)
{
    const QString path = MakeFile(QStringLiteral("Late.cvqw"), QStringLiteral("old"));
    DBFile().Open(path, QStringLiteral("old"));
    Modules().ChangePassword(TModule::mkNotes, QStringLiteral("notes"));
    Modules().Save();
    // The keeper did not hear of the file's opening: it has read nothing.
    DBFile().Close({}, false, false);
    // The keeper hears of openings as an observer. Taking it off during Open and putting it back
    // afterwards leaves it registered with nothing loaded, as its null connection confirms.
    TXoDBFileBase::UnregisterObserver(TXoModulePasswords3X::Sole());
    DBFile().Open(path, QStringLiteral("old"));
    TXoDBFileBase::RegisterObserver(TXoModulePasswords3X::Sole());
    EXPECT_EQ(Modules().Conn(), nullptr);
    // The change has to fetch the stored blob under "old" and write it again under "new". If it
    // went by the keeper's empty map, the password of the notes would be lost.
    DBFile().ChangePassword(QStringLiteral("old"), QStringLiteral("new"));
    TIntegerStringMap stored;
    ASSERT_TRUE(TXoSerializedPasswords::DecryptPasswords(ModuleBlob(), QStringLiteral("new"), stored));
    EXPECT_EQ(stored.GetValueByKey(1), SHA1HexOfString(QStringLiteral("notes")));
}

TEST_F(XoSerializedPasswordsTest, WithoutAnOptionsRowNothingIsReadOrWritten)
{
    const QString path = MakeFile(QStringLiteral("NoRow.cvqw"));
    DBFile().Open(path, QString());
    Exec({QStringLiteral("DELETE FROM T_GlobalFileOptions")});
    // Loaded again because the opening above still found the row. A missing row means no
    // passwords, not unreadable ones.
    Modules().Load(DBFile().Conn(), QStringLiteral("C_ModuleOptions"));
    EXPECT_FALSE(Modules().Unreadable());
    Modules().ChangePassword(TModule::mkDiary, QStringLiteral("d"));
    // Save neither throws nor adds a row, so the password set above stays in memory.
    Modules().Save();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM T_GlobalFileOptions")).toInt(), 0);
}

// ---- The older files' secrets ----------------------------------------------------------------------

TEST_F(XoSerializedPasswordsTest, PerRowSecretsAreReadUnscrambledAndADamagedOneKeepsThemAll)
{
    const QString path = MakeFile(QStringLiteral("Rows.cvqw"), QStringLiteral("pw"));
    DBFile().Open(path, QStringLiteral("pw"));
    const int32_t seed = TXoFirebirdDBFile::FileEncryptionSeed;
    Exec({QStringLiteral("CREATE TABLE T_OldSecret (C_ID INTEGER NOT NULL PRIMARY KEY, C_Secret VARCHAR(200))")});
    // The rows go in as 9, 3 and 4, but the map orders them by ID, so the first key is 3. A NULL
    // secret is kept as an entry with an empty password and still counts.
    Exec({QStringLiteral("INSERT INTO T_OldSecret VALUES (9, '%1')")
              .arg(TqvEncryption::Encode(QStringLiteral("nine"), seed)),
          QStringLiteral("INSERT INTO T_OldSecret VALUES (3, '%1')")
              .arg(TqvEncryption::Encode(QStringLiteral("three"), seed)),
          QStringLiteral("INSERT INTO T_OldSecret VALUES (4, NULL)")});
    TXoSerializedPasswords secrets(DBFile().Conn(), QStringLiteral("C_OtherOptions"));
    // This form of Load takes a table and a column and reads one secret per row, with C_ID as the
    // key, instead of a single blob.
    secrets.Load(DBFile().Conn(), QStringLiteral("T_OldSecret"), QStringLiteral("C_Secret"));
    EXPECT_FALSE(secrets.Unreadable());
    EXPECT_EQ(secrets.Passwords().Count(), 3);
    EXPECT_EQ(secrets.Passwords().GetKeyByIndex(0), 3);
    EXPECT_EQ(secrets.GetPassword(3), QStringLiteral("three"));
    EXPECT_EQ(secrets.GetPassword(9), QStringLiteral("nine"));
    EXPECT_EQ(secrets.GetPassword(4), QString());

    Exec({QStringLiteral("INSERT INTO T_OldSecret VALUES (5, 'not scrambled text')")});
    secrets.Load(DBFile().Conn(), QStringLiteral("T_OldSecret"), QStringLiteral("C_Secret"));
    // One row that cannot be decoded makes the whole set unreadable. The three good entries are
    // dropped as well, so a partial set can never be saved over the full one.
    EXPECT_TRUE(secrets.Unreadable());
    EXPECT_EQ(secrets.Passwords().Count(), 0);
    EXPECT_THROW(secrets.Save(DBFile().Conn(), QStringLiteral("C_OtherOptions")), EXoSerializedPasswordsUnreadable);
}

TEST_F(XoSerializedPasswordsTest, TheManagerHandsOutTheBlobsOfTheOpenFile)
{
    const QString path = MakeFile(QStringLiteral("Older.cvqw"), QStringLiteral("pw"));
    DBFile().Open(path, QStringLiteral("pw"));
    // The test adds the two columns itself, because it needs them in T_FileOptions and makes its
    // file in the current format.
    Exec({QStringLiteral("ALTER TABLE T_FileOptions ADD C_P1 BLOB SUB_TYPE BINARY"),
          QStringLiteral("ALTER TABLE T_FileOptions ADD C_P7 BLOB SUB_TYPE BINARY")});
    // The connection is told of the new columns before WriteBlob selects the row and edits one of
    // them.
    DBFile().Conn()->SchemaChanged();
    WriteBlob(QStringLiteral("T_FileOptions"), QStringLiteral("C_P1"),
              BlobOf(Header(QStringLiteral("pw")) + Record(12, "secret of 12"), "pw"));

    TXoSerializedPasswordsManager* manager = TXoSerializedPasswordsManager::Sole();
    TXoSerializedPasswords* passwords = manager->GetPasswordSerializedPasswords();
    // The set is created once and handed out again, so a change made through one pointer is seen
    // through the other.
    EXPECT_EQ(passwords, manager->GetPasswordSerializedPasswords());
    EXPECT_EQ(passwords->SerializedPasswordsFieldName(), QStringLiteral("C_P1"));
    EXPECT_EQ(passwords->GetPassword(12), QStringLiteral("secret of 12"));
    TXoModulePasswords* modules = manager->GetModulePasswords();
    EXPECT_EQ(modules->SerializedPasswordsFieldName(), QStringLiteral("C_P7"));
    // C_P7 was added but never filled, and NULL reads as no passwords.
    EXPECT_FALSE(modules->HasPassword(TModule::mkDiary));

    // Saved again under a new password once the file's password changed.
    manager->DBFilePasswordChanged(QStringLiteral("new"));
    // The new password reaches both sets in memory. The file itself keeps "pw", as only the
    // manager was told of a change.
    EXPECT_EQ(passwords->MainPassword(), QStringLiteral("new"));
    EXPECT_EQ(modules->MainPassword(), QStringLiteral("new"));
    passwords->Save();
    TIntegerStringMap stored;
    ASSERT_TRUE(TXoSerializedPasswords::DecryptPasswords(
        ReadBlob(QStringLiteral("T_FileOptions"), QStringLiteral("C_P1")), QStringLiteral("new"), stored));
    EXPECT_EQ(stored.GetValueByKey(12), QStringLiteral("secret of 12"));

    // Closing the file frees them; the next request reads the next file.
    DBFile().Close({}, false, false);
    // The pointers from before the closing are no longer valid, so the set has to be requested
    // again. The file opens with "pw", while the blob in C_P1 was last saved under "new", which is
    // why the new set is unreadable.
    DBFile().Open(path, QStringLiteral("pw"));
    TXoSerializedPasswords* again = manager->GetPasswordSerializedPasswords();
    EXPECT_EQ(again->MainPassword(), QStringLiteral("pw"));
    EXPECT_TRUE(again->Unreadable());
    // The state is kept for each set on its own: this one is empty and readable although its
    // neighbour is not.
    EXPECT_EQ(manager->GetSoftRegSerializedRegCodes()->Passwords().Count(), 0);
    EXPECT_FALSE(manager->GetSoftRegSerializedRegCodes()->Unreadable());
}

} // namespace
