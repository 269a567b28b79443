// The remembered logins: the self-keyed encoding of every stored text, the
// pairing and renumbering of the two sections, the argument forms of each use,
// the database file of a server with its fallback to the recently used list,
// and the file's safety (owner-only, whole replacement, clear errors).

#include "Exception.h"
#include "IniFiles.h"
#include "Options.h"
#include "OptionsTestSupport.h"
#include "XoDBFileTestSupport.h"
#include "XoRememberedPasswordManager.h"
#include "qvAESFacade.h"
#include "qvEncryption.h"
#include "qvRememberedPasswordManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using TStore = TRememberedPasswordManager;
using TXoStore = TXoRememberedPasswordManager;

// Separator inside the compound arguments expected below, such as server, file and a one-letter
// suffix. The expected strings must match it byte for byte, because the argument is also what the
// encoding is keyed by.
const QString CRLF = QStringLiteral("\r\n");

// The literals hold umlauts, kanji, Cyrillic and emoji, so they are decoded explicitly as UTF-8.
QString S(const char* AText)
{
    return QString::fromUtf8(AText);
}

// The keys and values of a section of an ini file on disk.
QStringList SectionOf(const QString& AFile, const QString& ASection)
{
    // A new TMemIniFile is read from disk on each call, so a change still held by an open store
    // does not show up here until Save.
    return TMemIniFile(AFile).ReadSectionValues(ASection);
}

// Gives just the key names, which for these sections are the entry numbers as text. Used to check
// how entries are numbered and counted without decoding them.
QStringList KeysOf(const QString& AFile, const QString& ASection)
{
    return TMemIniFile(AFile).ReadSection(ASection);
}

// ---- The store ------------------------------------------------------------------------------------

TEST(RememberedPasswordManager, EveryTextComesBackAndEncodesTheSameWayEachTime)
{
    // Section and Argument together supply seed and key, Text is what gets encoded. The second row
    // uses the argument as its own text, which is how the argument entries themselves are stored;
    // the rows with empty fields reach the fallbacks of seed and key.
    struct TCase {
        const char* Section;
        const char* Argument;
        const char* Text;
    };
    const TCase cases[] = {
        {"File", "/home/jane/Organizer.cvqw", "s3cret"},
        {"File", "/home/jane/Organizer.cvqw", "/home/jane/Organizer.cvqw"},
        {"File", "", "password of nothing"},
        {"", "", "no section either"},
        {"Server", "db.example.com\r\n/data/team.cvqw\r\nu", "JANE"},
        {"File", "C:\\Users\\jane\\ÄÖÜ.cvqw", "Grüße ~ !\"#$%&'()*+,-./"},
        // Texts the legacy code page cannot carry come back whole.
        {"File", "/home/jane/日記.cvqw", "Пароль 口令"},
        {"Cloud", "ACC-17\r\nЮрий\r\np", "😀 emoji"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Argument);
        const QString encoded = TStore::EncodeText(S(c.Section), S(c.Argument), S(c.Text));
        EXPECT_FALSE(encoded.isEmpty());
        // Encoding the same input twice has to give the same result: there is no random part, so a
        // stored argument can be compared with a freshly encoded one.
        EXPECT_EQ(encoded, TStore::EncodeText(S(c.Section), S(c.Argument), S(c.Text)));
        EXPECT_NE(encoded, S(c.Text));
        // Decoding takes the same section and argument as encoding; neither is contained in the
        // encoded text in a form the caller could leave out.
        EXPECT_EQ(TStore::DecodeText(S(c.Section), S(c.Argument), encoded), S(c.Text));
    }
    // Empty text is the exception to the non-empty check above: it stays empty instead of becoming
    // the encoding of nothing.
    EXPECT_EQ(TStore::EncodeText(QStringLiteral("File"), QStringLiteral("x"), QString()), QString());
}

// The seed is the code of the first character, the key the hex digits of the characters with the
// two digits of each swapped. An argument that is not empty decides both; an empty one hands over
// to the section, and with both empty the fixed values 1 and "03" apply. Stored entries depend on
// these exact values, so a change here would make existing files unreadable.
TEST(RememberedPasswordManager, SeedAndKeyComeFromTheArgumentThenTheSection)
{
    // "J" is 0x4A and "x" 0x78: the key digits come low nibble first.
    EXPECT_EQ(TStore::GetSeed(QStringLiteral("File"), QStringLiteral("Jx")), 0x4A);
    // Traced: 0x4A gives "A4" and 0x78 gives "87", together "A487".
    EXPECT_EQ(TStore::GetKey(QStringLiteral("File"), QStringLiteral("Jx")), QStringLiteral("A487"));
    // The first 16 digits (8 characters) only.
    EXPECT_EQ(TStore::GetKey(QStringLiteral("File"), QStringLiteral("/home/jane/x")),
              QStringLiteral("F286F6D656F2A616"));
    // With no argument the section steps in: "F" is 0x46, and "File" (46 69 6C 65) becomes
    // "6496C656".
    EXPECT_EQ(TStore::GetSeed(QStringLiteral("File"), QString()), 0x46);
    EXPECT_EQ(TStore::GetKey(QStringLiteral("File"), QString()), QStringLiteral("6496C656"));
    EXPECT_EQ(TStore::GetSeed(QString(), QString()), 1);
    EXPECT_EQ(TStore::GetKey(QString(), QString()), QStringLiteral("03"));

    // The stored text is AES-256 (hex) under that key of the scrambled text under that seed.
    const QString stored = TStore::EncodeText(QStringLiteral("File"), QStringLiteral("Jx"), QStringLiteral("s3cret"));
    // Removes just the AES layer, with the key written out as a literal, and compares what is left
    // with the scrambled text. This pins the order of the two layers, which a plain round trip
    // through EncodeText and DecodeText could not show.
    EXPECT_EQ(DecryptString(stored, QStringLiteral("A487"), TAESKeySize::ks256, true, true),
              TqvEncryption::EncodePrintStr(QStringLiteral("s3cret"), 0x4A));
}

// Gives each test its own folder, as the test framework builds a new fixture object per test. The
// ini file does not exist until a test saves or writes one.
class RememberedPasswordStoreTest : public ::testing::Test {
protected:
    QString File() const { return FDir.FilePath(QStringLiteral("LoginInfo.ini")); }
    TTestDir FDir;
};

// An entry is identified by section plus argument. The same path is stored under two sections with
// different secrets, so a lookup that ignored the section would return the wrong one.
TEST_F(RememberedPasswordStoreTest, EntriesAreFoundByTheirExactArgument)
{
    {
        // The block ends the writing store's life before the next one is opened, so the reads
        // below can only be answered from the file.
        TStore store(File());
        store.SetPassword(QStringLiteral("File"), QStringLiteral("/home/jane/A.cvqw"), QStringLiteral("alpha"));
        store.SetPassword(QStringLiteral("File"), QStringLiteral("/home/jane/日記.cvqw"), QStringLiteral("diary"));
        store.SetPassword(QStringLiteral("File"), QStringLiteral("/home/jane/書類.cvqw"), QStringLiteral("papers"));
        store.SetPassword(QStringLiteral("History"), QStringLiteral("/home/jane/A.cvqw"), QStringLiteral("old"));
        store.Save();
    }
    TStore store(File());
    EXPECT_EQ(store.GetPassword(QStringLiteral("File"), QStringLiteral("/home/jane/A.cvqw")), QStringLiteral("alpha"));
    EXPECT_EQ(store.GetPassword(QStringLiteral("History"), QStringLiteral("/home/jane/A.cvqw")), QStringLiteral("old"));
    // Names the code page cannot carry are still two files.
    EXPECT_EQ(store.GetPassword(QStringLiteral("File"), QStringLiteral("/home/jane/日記.cvqw")),
              QStringLiteral("diary"));
    EXPECT_EQ(store.GetPassword(QStringLiteral("File"), QStringLiteral("/home/jane/書類.cvqw")),
              QStringLiteral("papers"));
    // Another letter case is another argument.
    EXPECT_EQ(store.GetPassword(QStringLiteral("File"), QStringLiteral("/Home/jane/A.cvqw")), QString());
    EXPECT_EQ(store.GetPassword(QStringLiteral("File"), QStringLiteral("/home/jane/a.cvqw")), QString());
    // No "Server" entry was stored, so the path known to "File" and "History" must not leak into
    // this section.
    EXPECT_EQ(store.GetPassword(QStringLiteral("Server"), QStringLiteral("/home/jane/A.cvqw")), QString());
    // Nothing in the file is plain.
    const QByteArray content = ReadWholeFile(File());
    // The secret is searched for first, then a piece of the paths: both halves of an entry are
    // encoded, the arguments as well as the secrets.
    EXPECT_FALSE(content.contains("alpha"));
    EXPECT_FALSE(content.contains("jane"));
    // The stored hex may come back in other letter case (an older writer): still found.
    TMemIniFile raw(File());
    // Section "File-a" holds the encoded arguments and "File-p" the secrets. Key 1 is the first
    // entry set, /home/jane/A.cvqw; its argument alone is turned to lower case, the secret stays
    // as it was written.
    raw.WriteString(QStringLiteral("File-a"), QStringLiteral("1"),
                    raw.ReadString(QStringLiteral("File-a"), QStringLiteral("1"), QString()).toLower());
    raw.UpdateFile();
    EXPECT_EQ(TStore(File()).GetPassword(QStringLiteral("File"), QStringLiteral("/home/jane/A.cvqw")),
              QStringLiteral("alpha"));
}

// Traced: a, b and c are set, b is overwritten in its place and a is removed, which leaves b as 1
// and c as 2 in both sections. Pairing goes by number, so the two sections have to be renumbered
// together or a secret would end up with another argument.
TEST_F(RememberedPasswordStoreTest, AnEmptySecretRemovesBothEntriesAndTheRestIsNumberedFromOne)
{
    TStore store(File());
    for (const char* name : {"/a.cvqw", "/b.cvqw", "/c.cvqw"})
        store.SetPassword(QStringLiteral("File"), S(name), S(name) + QStringLiteral("-pw"));
    // Setting an argument that is already there replaces its secret; a second pair would show up
    // as a key "3" below.
    store.SetPassword(QStringLiteral("File"), QStringLiteral("/b.cvqw"), QStringLiteral("changed"));
    store.ClearPassword(QStringLiteral("File"), QStringLiteral("/a.cvqw"));
    // Forgetting what is not there changes nothing.
    store.SetPassword(QStringLiteral("File"), QStringLiteral("/never.cvqw"), QString());
    store.Save();

    EXPECT_EQ(KeysOf(File(), QStringLiteral("File-a")), (QStringList{"1", "2"}));
    EXPECT_EQ(KeysOf(File(), QStringLiteral("File-p")), (QStringList{"1", "2"}));
    TStore again(File());
    EXPECT_EQ(again.GetPassword(QStringLiteral("File"), QStringLiteral("/a.cvqw")), QString());
    EXPECT_EQ(again.GetPassword(QStringLiteral("File"), QStringLiteral("/b.cvqw")), QStringLiteral("changed"));
    EXPECT_EQ(again.GetPassword(QStringLiteral("File"), QStringLiteral("/c.cvqw")), QStringLiteral("/c.cvqw-pw"));
    // The n-th argument pairs with the n-th secret.
    const QString second = TMemIniFile(File()).ReadString(QStringLiteral("File-p"), QStringLiteral("2"), QString());
    // The secret is decoded with its argument, not its number, so moving c from 3 to 2 does not
    // affect how its text is encoded.
    EXPECT_EQ(TStore::DecodeText(QStringLiteral("File"), QStringLiteral("/c.cvqw"), second),
              QStringLiteral("/c.cvqw-pw"));
}

// An argument entry without its partner is tolerated on reading and completed by the next
// SetPassword, not doubled.
TEST_F(RememberedPasswordStoreTest, ASecretMissingFromItsSectionReadsEmpty)
{
    TMemIniFile raw(File());
    // Written by hand under key 7, with no "File-p" section at all. The argument is encoded with
    // itself as the key source, so the store can recognise it. The number also shows that existing
    // files need not start at 1.
    raw.WriteString(QStringLiteral("File-a"), QStringLiteral("7"),
                    TStore::EncodeText(QStringLiteral("File"), QStringLiteral("/x.cvqw"), QStringLiteral("/x.cvqw")));
    raw.UpdateFile();
    TStore store(File());
    EXPECT_EQ(store.GetPassword(QStringLiteral("File"), QStringLiteral("/x.cvqw")), QString());
    store.SetPassword(QStringLiteral("File"), QStringLiteral("/x.cvqw"), QStringLiteral("now"));
    store.Save();
    // One entry, not two: the lone argument was found again and given its secret.
    EXPECT_EQ(SectionOf(File(), QStringLiteral("File-a")).size(), 1);
    EXPECT_EQ(TStore(File()).GetPassword(QStringLiteral("File"), QStringLiteral("/x.cvqw")), QStringLiteral("now"));
}

TEST_F(RememberedPasswordStoreTest, TheFileIsTheOwnersAloneAndOnlySavedChangesReachIt)
{
    {
        // This store goes out of scope without Save. Its destructor must not write, which the
        // missing file confirms afterwards.
        TStore store(File());
        store.SetPassword(QStringLiteral("File"), QStringLiteral("/a.cvqw"), QStringLiteral("pw"));
    }
    EXPECT_FALSE(QFileInfo::exists(File()));
    {
        // Opening a store whose file does not exist is no error; it simply starts empty.
        TStore store(File());
        EXPECT_EQ(store.GetPassword(QStringLiteral("File"), QStringLiteral("/a.cvqw")), QString());
        store.SetPassword(QStringLiteral("File"), QStringLiteral("/a.cvqw"), QStringLiteral("pw"));
        store.Save();
    }
    // Octal 0600: read and write for the owner, nothing for group and others.
    EXPECT_EQ(FileMode(File()), 0600u);
    // Taken before the second save. Rewriting the file in place would keep this number, while
    // renaming a new file over it brings another.
    const unsigned long long inode = FileInode(File());
    TStore store(File());
    store.SetPassword(QStringLiteral("File"), QStringLiteral("/b.cvqw"), QStringLiteral("pw2"));
    store.Save();
    // Replaced whole through a temporary file, keeping its mode.
    EXPECT_NE(FileInode(File()), inode);
    EXPECT_EQ(FileMode(File()), 0600u);
    // Hidden files are listed too, so a temporary file left behind under a dot name would also be
    // noticed.
    EXPECT_EQ(QDir(FDir.Path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("LoginInfo.ini")});
}

// Reading problems surface in the constructor, writing problems in Save. An unreadable file must
// not pass for an empty one, or a later Save could replace the stored entries with just the new
// ones.
TEST_F(RememberedPasswordStoreTest, AFileThatCannotBeReadOrWrittenRaisesAndStaysAsItWas)
{
    {
        TStore store(File());
        store.SetPassword(QStringLiteral("File"), QStringLiteral("/a.cvqw"), QStringLiteral("pw"));
        store.Save();
    }
    const QByteArray before = ReadWholeFile(File());
    // Permission bits do not stop root from reading, so this part would fail when the tests run as
    // root.
    if (::geteuid() != 0) {
        ASSERT_TRUE(QFile::setPermissions(File(), QFileDevice::WriteOwner));
        // The braces matter: TStore(File()) as a statement would be parsed as the declaration of a
        // function named File, and no store would be constructed.
        EXPECT_THROW(TStore{File()}, EFOpenError);
        // Restored because the comparison at the end of the test has to read the file again.
        ASSERT_TRUE(QFile::setPermissions(File(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }
    // A folder where the file should be: a clear error, the folder untouched.
    const QString folder = FDir.FilePath(QStringLiteral("Folder.ini"));
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_THROW(TStore{folder}, EFOpenError);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // A file that cannot be written: a clear error, nothing made.
    const QString unwritable = FDir.FilePath(QStringLiteral("missing/LoginInfo.ini"));
    // The parent folder is missing, yet constructing the store succeeds, as for a file not yet
    // written. The error comes with Save, which does not create the folder.
    TStore store(unwritable);
    store.SetPassword(QStringLiteral("File"), QStringLiteral("/a.cvqw"), QStringLiteral("pw"));
    EXPECT_THROW(store.Save(), EFCreateError);
    EXPECT_FALSE(QFileInfo::exists(unwritable));
    EXPECT_EQ(ReadWholeFile(File()), before);
}

// ---- The program's remembered logins ----------------------------------------------------------------

class XoRememberedPasswordManagerTest : public TInstallationTest {
protected:
    // The raw secret of an argument as the product layer should have stored it.
    static QString Raw(const QString& ASection, const QString& AArgument)
    {
        // Opens a new store on the product's file, so it sees what has reached the disk. The save
        // calls of the product layer are therefore expected to write at once, with no separate
        // Save by the caller.
        return TStore(TXoStore::RememberedPasswordsFile()).GetPassword(ASection, AArgument);
    }
};

// Pins the exact argument strings, since a login saved under one form cannot be found under
// another. User name and password of one login are two entries that differ in the suffix "u" or
// "p".
TEST_F(XoRememberedPasswordManagerTest, EachUseKeepsItsEntriesUnderItsOwnArgumentForm)
{
    // The same path goes to "File" and "History" with different passwords, so mixing up the two
    // uses would show.
    TXoStore::SavePasswordForOpenFile(QStringLiteral("/home/jane/A.cvqw"), QStringLiteral("file pw"));
    TXoStore::SavePasswordForHistoryFile(QStringLiteral("/home/jane/A.cvqw"), QStringLiteral("history pw"));
    TXoStore::SaveUsernameAndPasswordForConnectServer(QStringLiteral("db.example.com"), QStringLiteral("/data/t.cvqw"),
                                                      QStringLiteral("JANE"), QStringLiteral("server pw"));
    // Without a database file the suffix follows the server name directly, with no line break:
    // "db.example.comu" and "db.example.comp".
    TXoStore::SaveUsernameAndPasswordForConnectServer(QStringLiteral("db.example.com"), QString(),
                                                      QStringLiteral("BOB"), QStringLiteral("no-file pw"));
    // A named user's password has the user appended to the file after a colon, "/data/t.cvqw:KIM",
    // so it does not overwrite the login remembered for the same server and file.
    TXoStore::SavePasswordForUser(QStringLiteral("db.example.com"), QStringLiteral("/data/t.cvqw"),
                                  QStringLiteral("KIM"), QStringLiteral("kim pw"));
    TXoStore::SaveUsernameAndPasswordForConnectCloud(QStringLiteral("ACC-1"), QStringLiteral("ann"),
                                                     QStringLiteral("cloud pw"));
    // A cloud user's entry puts the user between line breaks, "ACC-1", "lee", "p", whereas the
    // account's own login is just "ACC-1u" and "ACC-1p".
    TXoStore::SavePasswordForCloudUser(QStringLiteral("ACC-1"), QStringLiteral("lee"), QStringLiteral("lee pw"));

    struct TCase {
        QString Section, Argument, Secret, ReadBack;
    };
    // The ReadBack values are fetched while the table is built, after all the saves above, so an
    // entry overwritten by a later save would be caught.
    const TCase cases[] = {
        {"File", "/home/jane/A.cvqw", "file pw", TXoStore::GetPasswordForOpenFile("/home/jane/A.cvqw")},
        {"History", "/home/jane/A.cvqw", "history pw", TXoStore::GetPasswordForHistoryFile("/home/jane/A.cvqw")},
        {"Server", "db.example.com" + CRLF + "/data/t.cvqw" + CRLF + "u", "JANE",
         TXoStore::GetUsernameForConnectServer("db.example.com", "/data/t.cvqw")},
        {"Server", "db.example.com" + CRLF + "/data/t.cvqw" + CRLF + "p", "server pw",
         TXoStore::GetPasswordForConnectServer("db.example.com", "/data/t.cvqw")},
        {"Server", "db.example.comu", "BOB", TXoStore::GetUsernameForConnectServer("db.example.com", QString())},
        {"Server", "db.example.comp", "no-file pw", TXoStore::GetPasswordForConnectServer("db.example.com", QString())},
        {"Server", "db.example.com" + CRLF + "/data/t.cvqw:KIM" + CRLF + "p", "kim pw",
         TXoStore::GetPasswordForUser("db.example.com", "/data/t.cvqw", "KIM")},
        {"Cloud", "ACC-1u", "ann", TXoStore::GetUsernameForConnectCloud("ACC-1")},
        {"Cloud", "ACC-1p", "cloud pw", TXoStore::GetPasswordForConnectCloud("ACC-1")},
        {"Cloud", "ACC-1" + CRLF + "lee" + CRLF + "p", "lee pw", TXoStore::GetPasswordForCloudUser("ACC-1", "lee")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Argument.toStdString());
        // Checked in two ways: through the matching getter, and straight from the store under the
        // written-out argument. The getter alone would also pass if saving and reading shared the
        // same wrong form.
        EXPECT_EQ(c.ReadBack, c.Secret);
        EXPECT_EQ(Raw(c.Section, c.Argument), c.Secret);
    }
    // The user name is part of the argument and compared exactly, so "kim" does not find "KIM".
    EXPECT_EQ(TXoStore::GetPasswordForUser("db.example.com", "/data/t.cvqw", "kim"), QString());
    EXPECT_EQ(FileMode(TXoStore::RememberedPasswordsFile()), 0600u);

    // Saving an empty user name and password forgets both entries.
    TXoStore::SaveUsernameAndPasswordForConnectServer(QStringLiteral("db.example.com"), QStringLiteral("/data/t.cvqw"),
                                                      QString(), QString());
    EXPECT_EQ(TXoStore::GetUsernameForConnectServer("db.example.com", "/data/t.cvqw"), QString());
    EXPECT_EQ(TXoStore::GetPasswordForConnectServer("db.example.com", "/data/t.cvqw"), QString());
    // The login without a database file is a separate entry and survives the removal above.
    EXPECT_EQ(TXoStore::GetUsernameForConnectServer("db.example.com", QString()), QStringLiteral("BOB"));
}

// Each UTF-16 unit becomes four hex digits, so the stored text is plain ASCII whatever the path
// contains. Reading is strict: one bad group makes the whole result empty, never a shortened path.
TEST_F(XoRememberedPasswordManagerTest, TheDatabaseFileIsKeptAsFourHexDigitsPerUnit)
{
    // "/" is 002F, "d" is 0064 and the kanji 65E5.
    EXPECT_EQ(TXoStore::DatabaseFileToHex(S("/d日")), QStringLiteral("002F006465E5"));
    // "002F00" has six digits and is no whole number of groups. "+02F" and " 02F" have the right
    // length, but their sign or blank, which common number parsers accept, is no hex digit. The
    // emoji lies outside the 16-bit range and takes two units, D83D and DE00.
    const struct {
        const char* Hex;
        const char* File;
    } reads[] = {
        {"002F006465E5", "/d日"}, {"002f0064", "/d"}, {"", ""},     {"002F00", ""},
        {"002G0064", ""},         {"+02F", ""},       {" 02F", ""}, {"D83DDE00", "😀"},
    };
    for (const auto& r : reads)
        EXPECT_EQ(TXoStore::HexToDatabaseFile(S(r.Hex)), S(r.File)) << r.Hex;

    // The argument of this entry begins with a line break, unlike those of user name and password:
    // CRLF, server, CRLF, "f". For an empty server both breaks are dropped and "f" alone remains.
    TXoStore::SaveDatabaseFileForConnectServer(QStringLiteral("db.example.com"), S("/data/Équipe 日記.cvqw"));
    TXoStore::SaveDatabaseFileForConnectServer(QString(), QStringLiteral("/data/blank.cvqw"));
    EXPECT_EQ(TXoStore::GetDatabaseFileForConnectServer(QStringLiteral("db.example.com")), S("/data/Équipe 日記.cvqw"));
    EXPECT_EQ(Raw(QStringLiteral("Server"), CRLF + "db.example.com" + CRLF + "f"),
              TXoStore::DatabaseFileToHex(S("/data/Équipe 日記.cvqw")));
    EXPECT_EQ(Raw(QStringLiteral("Server"), QStringLiteral("f")), TXoStore::DatabaseFileToHex("/data/blank.cvqw"));
    EXPECT_EQ(TXoStore::GetDatabaseFileForConnectServer(QString()), QStringLiteral("/data/blank.cvqw"));
}

// A readable stored entry wins; otherwise the recent list is searched from its first item, the
// newest, for one on the same server.
TEST_F(XoRememberedPasswordManagerTest, WithoutAReadableEntryTheNewestRecentFileOfTheServerIsTaken)
{
    // The order matters. The first item names the server in its text but is a cloud entry and must
    // be passed over; the fourth matches although its letter case differs, and comes before the
    // older fifth.
    TOptions::Sole()->SaveRecentFiles({
        QStringLiteral("Cloud|DB.EXAMPLE.COM|:"),
        QStringLiteral("/home/jane/Local.cvqw"),
        QStringLiteral("other.example.com:/data/other.cvqw"),
        QStringLiteral("DB.example.com:/data/newest.cvqw"),
        QStringLiteral("db.example.com:/data/older.cvqw"),
    });
    EXPECT_EQ(TXoStore::GetDatabaseFileForConnectServer(QStringLiteral("db.example.com")),
              QStringLiteral("/data/newest.cvqw"));
    EXPECT_EQ(TXoStore::GetDatabaseFileForConnectServer(QStringLiteral("other.example.com")),
              QStringLiteral("/data/other.cvqw"));
    // Two empty servers are equal: the newest local file.
    EXPECT_EQ(TXoStore::GetDatabaseFileForConnectServer(QString()), QStringLiteral("/home/jane/Local.cvqw"));
    // A server found in neither place gives an empty path, not the newest file of some other
    // server.
    EXPECT_EQ(TXoStore::GetDatabaseFileForConnectServer(QStringLiteral("nowhere.example.com")), QString());

    // An entry that does not read back as hex counts as none.
    {
        TStore store(TXoStore::RememberedPasswordsFile());
        // Written past the product layer, which would have turned the path into hex. The text is
        // eight characters long, a whole number of groups, so it is rejected for its characters
        // and not its length.
        store.SetPassword(QStringLiteral("Server"), CRLF + "db.example.com" + CRLF + "f", QStringLiteral("not hex!"));
        store.Save();
    }
    EXPECT_EQ(TXoStore::GetDatabaseFileForConnectServer(QStringLiteral("db.example.com")),
              QStringLiteral("/data/newest.cvqw"));
    // This path is not in the recent list, so getting it back proves that the entry was used and
    // that the unreadable one was replaced.
    TXoStore::SaveDatabaseFileForConnectServer(QStringLiteral("db.example.com"), QStringLiteral("/data/saved.cvqw"));
    EXPECT_EQ(TXoStore::GetDatabaseFileForConnectServer(QStringLiteral("db.example.com")),
              QStringLiteral("/data/saved.cvqw"));
}

// ---- What the data files keep ----------------------------------------------------------------------

class RememberedPasswordsOfDataFilesTest : public TXoDBFileTest {};

// Opening a protected file and changing its password must not store either password; remembering
// is left to explicit save calls.
TEST_F(RememberedPasswordsOfDataFilesTest, OpeningOrProtectingAFileRemembersNoPassword)
{
    // Installs the manager as the service the data files use. It comes before the file is opened,
    // so that the checks below are made with a service in place that could have been written to.
    TXoRememberedPasswordManager::Register();
    // An entry for another file, made beforehand, gives the section a known content: one key,
    // before and after.
    TXoStore::SavePasswordForHistoryFile(FilePath(QStringLiteral("Old.cvqw")), QStringLiteral("kept"));
    const QString path = MakeFile(QStringLiteral("Secret.cvqw"), QStringLiteral("s3cret"));
    DBFile().Open(path, QStringLiteral("s3cret"));
    DBFile().ChangePassword(QStringLiteral("s3cret"), QStringLiteral("n3w"));
    DBFile().TempClose();

    EXPECT_EQ(TXoStore::GetPasswordForHistoryFile(path), QString());
    EXPECT_EQ(TXoStore::GetPasswordForOpenFile(path), QString());
    // Counts the entries instead of asking for a path, so a password stored under some other form
    // of the argument would be noticed too.
    EXPECT_EQ(KeysOf(TXoStore::RememberedPasswordsFile(), QStringLiteral("History-a")), QStringList{"1"});
    EXPECT_EQ(TXoStore::GetPasswordForHistoryFile(FilePath(QStringLiteral("Old.cvqw"))), QStringLiteral("kept"));
    // The data files read the remembered server logins through the installed service.
    TXoStore::SaveUsernameAndPasswordForConnectServer(QStringLiteral("db.example.com"), QStringLiteral("/t.cvqw"),
                                                      QStringLiteral("JANE"), QStringLiteral("pw"));
    // ASSERT rather than EXPECT, because the next statement dereferences the pointer.
    ASSERT_NE(TXoDBFileServices::RememberedPasswords(), nullptr);
    EXPECT_EQ(TXoDBFileServices::RememberedPasswords()->GetPasswordForConnectServer(QStringLiteral("db.example.com"),
                                                                                    QStringLiteral("/t.cvqw")),
              QStringLiteral("pw"));
}

} // namespace
