// Whole-file encryption: scheme 3 on real Firebird files made by the embedded
// engine, the detection of every kind of file, the reading of schemes 1 and 2
// from files written the way earlier versions wrote them, the content
// scrambling against its formulas, and files kept whole when a write fails.

#include "AccessFileTestSupport.h"
#include "AnsiCodePage.h"
#include "FbTestDb.h"
#include "OptionsTestSupport.h"
#include "TestSupport.h"
#include "XoDBFileEncryption.h"
#include "qvEncryption.h"
#include "qvFileUtils.h"
#include "qvSHA1Facade.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

using TKind = TFileContentEncryptionKind;
using TVersion = TEncryptedXoDBFileVersion;

// ---- Reference forms, written from the file format, not from the unit -----------------------------

QByteArray RandomBytes(qsizetype ASize, quint32 ASeed)
{
    // The generator is seeded with ASeed, so the same size and seed give the same bytes on each
    // run and a failing case can be repeated.
    QRandomGenerator random(ASeed);
    QByteArray bytes(ASize, '\0');
    for (qsizetype i = 0; i < ASize; ++i)
        bytes[i] = char(random.bounded(256));
    return bytes;
}

// Restores the write hook however the test ends.
class TWriteHookGuard {
public:
    // SetWriteHook installs the new hook and hands back the one it replaces. That one is kept in
    // FPrevious, so guards can be nested and each puts back what it found.
    explicit TWriteHookGuard(TXoDBFileTransform::TWriteHook AHook)
        : FPrevious(TXoDBFileTransform::SetWriteHook(std::move(AHook)))
    {
    }
    // Runs on normal exit, on the early return of a failed ASSERT and while an exception unwinds.
    // Without it the throwing hook of one test would stay installed for the file operations that
    // come after.
    ~TWriteHookGuard() { TXoDBFileTransform::SetWriteHook(std::move(FPrevious)); }

private:
    TXoDBFileTransform::TWriteHook FPrevious;
};

// GoogleTest builds a new fixture object for each test, so FDir is constructed anew and the exact
// folder listings in the tests hold whatever ran before. The helpers put their files into that
// folder.
class XoDBFileEncryptionTest : public ::testing::Test {
protected:
    // A real Firebird file made by the embedded engine, with some rows, and
    // AExtra bytes of other data after it.
    QString MakeFirebirdFile(const QString& AName, qsizetype AExtra = 0)
    {
        const QString path = FDir.FilePath(AName);
        {
            // The inner block destroys the database object before bytes are appended or the path
            // is handed to a test. The tests open, replace and compare the raw file, which must
            // not happen while the engine still holds it.
            std::unique_ptr<TFbTestDb> db = TFbTestDb::Create(path);
            // The table is created in a call of its own, ahead of the inserts that depend on it.
            db->ExecuteAll({QStringLiteral("CREATE TABLE T_Note (C_ID INTEGER NOT NULL PRIMARY KEY, C_Text "
                                           "VARCHAR(200))")});
            QStringList inserts;
            // A single arg(i) fills both places marked %1, so row 7 becomes (7, 'note 7 of the
            // test file'). The 200 rows are the count the round-trip test expects after
            // decrypting.
            for (int i = 1; i <= 200; ++i)
                inserts << QStringLiteral("INSERT INTO T_Note VALUES (%1, 'note %1 of the test file')").arg(i);
            db->ExecuteAll(inserts);
        }
        if (AExtra > 0) {
            // The QFile goes out of scope at the end of this block, which flushes and closes it,
            // so the caller reads a file that already has the extra bytes. Their seed is their own
            // count, so they too are the same on each run.
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::Append));
            file.write(RandomBytes(AExtra, quint32(AExtra)));
        }
        return path;
    }
    QString Write(const QString& AName, const QByteArray& ABytes) const { return FDir.WriteFile(AName, ABytes); }
    // Hidden files are included so that a temporary copy left behind under a dot name would show
    // up as well. Sorting by name fixes the order, so expected lists must be written
    // alphabetically.
    QStringList FolderFiles() const { return QDir(FDir.Path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    TTestDir FDir;
};

// ---- Scheme 3 ----------------------------------------------------------------------------------------

TEST_F(XoDBFileEncryptionTest, EncryptThenDecryptRestoresARealFirebirdFileByteForByte)
{
    // Sizes that are not multiples of 4 or of 32768, one of them over the
    // size of the pieces the file is copied in.
    for (const qsizetype extra : {qsizetype(0), qsizetype(1), qsizetype(3), qsizetype(32768 * 40 + 2)}) {
        for (const bool scramble : {false, true}) {
            SCOPED_TRACE(
                QStringLiteral("%1 extra bytes, %2").arg(extra).arg(scramble ? "scrambled" : "plain").toStdString());
            const QString path = MakeFirebirdFile(QStringLiteral("Data.cvqw"), extra);
            const QByteArray original = ReadWholeFile(path);
            // The checks below split the file at offset 5120, where the scrambled content begins.
            // A shorter file would make both mid(5120) calls empty and the comparison would prove
            // nothing.
            ASSERT_GT(original.size(), 5120);

            TXoDBFileEncryptionFacade::Encrypt(path, QStringLiteral("any"), scramble);
            const QByteArray encrypted = ReadWholeFile(path);
            // Encryption keeps the length, even where the size is not a multiple of the cipher's
            // block, because the tail is scrambled byte for byte or left as it is.
            ASSERT_EQ(encrypted.size(), original.size());
            // Encrypt writes sub-scheme 2 without scrambling and 3 with it, and the first byte of
            // the file tells which. The cast is needed because char may be signed and a marker
            // above 127 would then compare as negative.
            EXPECT_EQ(uint8_t(encrypted[0]), TXoDBFileEncryption3::SubSchemeMarkers[scramble ? 3 : 2]);
            // From 5120 on, the bytes must be equal when scrambling is off and must differ when it
            // is on, so one comparison against !scramble covers both rounds.
            EXPECT_EQ(encrypted.mid(5120) == original.mid(5120), !scramble);
            {
                // The block ends the life of this object before Encrypt is called again on the
                // same path, since a file that is held open makes detection and encryption fail.
                TToBeOpenedXoDBFile file(path);
                EXPECT_EQ(file.Version(), TVersion::exofv3);
                EXPECT_TRUE(file.IsEncryptedFile());
                EXPECT_FALSE(file.RequireRepair());
                EXPECT_FALSE(file.RequirePassword());
            }
            // Encrypting an encrypted file changes nothing.
            TXoDBFileEncryptionFacade::Encrypt(path, QStringLiteral("any"), !scramble);
            // The second call asks for the opposite kind of scrambling, so a repeated pass over
            // the file could not go unnoticed here.
            EXPECT_EQ(ReadWholeFile(path), encrypted);

            // Sub-schemes 2 and 3 ignore the password.
            EXPECT_TRUE(TXoDBFileEncryptionFacade::Decrypt(path, QStringLiteral("something else")));
            EXPECT_EQ(ReadWholeFile(path), original);
            // Also shows that the copy written during both operations did not stay in the folder.
            EXPECT_EQ(FolderFiles(), QStringList{QStringLiteral("Data.cvqw")});
            // The decrypted file opens again.
            EXPECT_EQ(TFbTestDb::Attach(path, QStringLiteral("SYSDBA"))->Count(QStringLiteral("T_Note")), 200);
            // The next round creates a new database under the same name, so the old one has to go
            // first.
            QFile::remove(path);
        }
    }
}

TEST_F(XoDBFileEncryptionTest, EncryptedFileFollowsTheLayoutOfSchemeThree)
{
    // The three extra bytes leave a tail that does not fill a group of four, so the end of the
    // scrambled content is checked as well.
    const QString path = MakeFirebirdFile(QStringLiteral("Layout.cvqw"), 3);
    const QByteArray original = ReadWholeFile(path);
    const QByteArray header = TXoDBFileEncryption3::HeaderPassword().toLatin1();
    EXPECT_EQ(header, QByteArray("Rfuzna738254%"));
    for (const bool scramble : {false, true}) {
        SCOPED_TRACE(scramble ? "scrambled" : "plain");
        // Both rounds start from the same plain bytes. Encrypt leaves a marked file unchanged, so
        // without this the second round would only see the result of the first.
        QFile::remove(path);
        Write(QStringLiteral("Layout.cvqw"), original);
        TXoDBFileEncryption3::Encrypt(path, QString(), scramble);
        const QByteArray encrypted = ReadWholeFile(path);

        QByteArray expected = original;
        // A plain Firebird file starts with byte 1, and 1 ^ (marker ^ 1) gives the marker back.
        // With a marker of 0x40, for example, the mask is 0x41 and 1 ^ 0x41 is 0x40. The same mask
        // then covers all of the first 16 bytes, so the marker alone is enough to undo them.
        const uint8_t mask = TXoDBFileEncryption3::SubSchemeMarkers[scramble ? 3 : 2] ^ 1;
        for (int i = 0; i < 16; ++i)
            expected[i] = char(original[i] ^ mask);
        // Bytes 16 to 1023 are 1008 bytes, or 63 AES blocks of 16, so the result has the same
        // length and can be put back in place without padding.
        expected.replace(16, 1008, BareAES(original.mid(16, 1008), header, true));
        // The second encrypted area is bytes 4096 to 5119, exactly 64 AES blocks. It ends where
        // the scrambled content starts, so the two never overlap.
        expected.replace(4096, 1024, BareAES(original.mid(4096, 1024), header, true));
        if (scramble)
            expected = RefScramble(expected, 5120, expected.size(), TXoDBFileEncryption3::SubScheme3ContentSeed,
                                   TKind::fcekStrong, true);
        // The first 16 bytes are compared as hex so that a failure prints something readable. The
        // whole files are compared inside EXPECT_TRUE, which keeps their contents out of the test
        // output.
        EXPECT_EQ(encrypted.left(16).toHex(), expected.left(16).toHex());
        // The gap between the two AES areas, 1024 to 4095, stays plain in both sub-schemes.
        EXPECT_TRUE(encrypted.mid(1024, 3072) == original.mid(1024, 3072));
        EXPECT_TRUE(encrypted == expected);
    }
}

TEST_F(XoDBFileEncryptionTest, OlderSubSchemesUseTheUsersPassword)
{
    // The file is built once and its bytes kept, then written out again for each sub-scheme.
    const QString path = MakeFirebirdFile(QStringLiteral("Old.cvqw"), 5);
    const QByteArray original = ReadWholeFile(path);
    for (const int subScheme : {0, 1}) {
        SCOPED_TRACE(subScheme);
        QFile::remove(path);
        // The support function has to write these files, because Encrypt itself produces
        // sub-schemes 2 and 3. Here the password given by the user matters, unlike in those two.
        Write(QStringLiteral("Old.cvqw"), WriteOldSchemeThree(original, subScheme, QStringLiteral("Secret")));
        {
            TToBeOpenedXoDBFile file(path);
            EXPECT_EQ(file.Version(), TVersion::exofv3);
            EXPECT_TRUE(file.RequirePassword());
            EXPECT_TRUE(file.IsValidPassword(QStringLiteral("Secret")));
            EXPECT_FALSE(file.IsValidPassword(QStringLiteral("secret")));
        }
        // Kept so that the file can be compared after the failed attempt. A wrong password is
        // reported by returning false, not by an exception, and must not change a byte.
        const QByteArray encrypted = ReadWholeFile(path);
        EXPECT_FALSE(TXoDBFileEncryptionFacade::Decrypt(path, QStringLiteral("secret")));
        EXPECT_EQ(ReadWholeFile(path), encrypted);
        EXPECT_TRUE(TXoDBFileEncryptionFacade::Decrypt(path, QStringLiteral("Secret")));
        EXPECT_TRUE(ReadWholeFile(path) == original);
    }
}

TEST_F(XoDBFileEncryptionTest, OnlyPlainFirebirdFilesAreEncrypted)
{
    const QByteArray firebird = ReadWholeFile(MakeFirebirdFile(QStringLiteral("Real.cvqw")));
    // These are the first bytes of a real Firebird file, one short of the 1040 limit, so the
    // length is what rules the file out.
    QByteArray tooShort = firebird.left(1039);
    QByteArray marker = RandomBytes(8192, 11);
    // The rest of this buffer is random, so the marker in the first byte is what makes Encrypt
    // take it for a file that is encrypted already.
    marker[0] = char(TXoDBFileEncryption3::SubSchemeMarkers[3]);
    const struct {
        const char* Name;
        QByteArray Bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"under 1040 bytes", tooShort},
        {"text", QByteArray("not a data file\r\n").repeated(400)},
        {"Access file", AccessBytes(20000)},
        {"header page without its page inventory", firebird.left(8192) + QByteArray(8192, '\0')},
        {"encrypted already", marker},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = Write(QStringLiteral("Other.cvqw"), c.Bytes);
        TXoDBFileEncryptionFacade::Encrypt(path, QStringLiteral("pw"), true);
        // Encrypt returns without an exception for a file it does not accept, so the unchanged
        // bytes are how a caller can tell that nothing was done.
        EXPECT_TRUE(ReadWholeFile(path) == c.Bytes);
        // Real.cvqw was made at the start of the test to supply the bytes, so it belongs in the
        // listing beside the file under test.
        EXPECT_EQ(FolderFiles(), (QStringList{QStringLiteral("Other.cvqw"), QStringLiteral("Real.cvqw")}));
    }
}

TEST_F(XoDBFileEncryptionTest, AFileWithAMarkerThatDoesNotDecryptToFirebirdIsLeftAlone)
{
    for (const int subScheme : {2, 3}) {
        SCOPED_TRACE(subScheme);
        QByteArray bytes = RandomBytes(40000, 5);
        // A valid marker in front of random bytes passes detection, which goes by the first byte.
        // The mismatch comes to light when the decrypted header turns out not to be a Firebird
        // one.
        bytes[0] = char(TXoDBFileEncryption3::SubSchemeMarkers[subScheme]);
        const QString path = Write(QStringLiteral("Marked.cvqw"), bytes);
        {
            TToBeOpenedXoDBFile file(path);
            EXPECT_EQ(file.Version(), TVersion::exofv3);
            // The empty password is no obstacle here, because sub-schemes 2 and 3 ignore it. The
            // exception is about the content, and the object must still report version 3
            // afterwards.
            EXPECT_THROW(file.Decrypt(QString()), EXoDBFileEncryptionError);
            EXPECT_EQ(file.Version(), TVersion::exofv3);
        }
        // The facade passes the exception on instead of returning false, which is kept for a wrong
        // password or a file it does not handle.
        EXPECT_THROW(TXoDBFileEncryptionFacade::Decrypt(path, QString()), EXoDBFileEncryptionError);
        EXPECT_TRUE(ReadWholeFile(path) == bytes);
        EXPECT_EQ(FolderFiles(), QStringList{QStringLiteral("Marked.cvqw")});
    }
    // A marked file under 1040 bytes is not touched at all.
    QByteArray small = RandomBytes(1039, 6);
    // One byte under the limit, this file makes Decrypt return false, while the 40000-byte files
    // above, marked in the same way, make it throw.
    small[0] = char(TXoDBFileEncryption3::SubSchemeMarkers[2]);
    const QString path = Write(QStringLiteral("Small.cvqw"), small);
    EXPECT_FALSE(TXoDBFileEncryptionFacade::Decrypt(path, QString()));
    EXPECT_TRUE(ReadWholeFile(path) == small);
}

TEST_F(XoDBFileEncryptionTest, AWriteThatFailsHalfWayLeavesTheFileWhole)
{
    // Over two of the pieces the copy is written in.
    const QString path = MakeFirebirdFile(QStringLiteral("Big.cvqw"), 2 * 1024 * 1024 + 3);
    const QByteArray original = ReadWholeFile(path);
    int writes = 0;
    {
        // The hook receives the path of the copy and the offset about to be written. The call at
        // offset 0 passes and the next one throws, so part of the copy already exists when the
        // failure comes.
        TWriteHookGuard guard([&](const QString& ACopy, qint64 AOffset) {
            ++writes;
            EXPECT_TRUE(QFile::exists(ACopy));
            if (AOffset > 0)
                throw EInOutError(QStringLiteral("No space left on device"));
        });
        EXPECT_THROW(TXoDBFileEncryptionFacade::Encrypt(path, QStringLiteral("pw"), true), EInOutError);
    }
    // One call that passed and one that threw. A higher count would mean that writing went on
    // after the error.
    EXPECT_EQ(writes, 2);
    EXPECT_TRUE(ReadWholeFile(path) == original);
    // The partial copy must be gone too, not just the original intact.
    EXPECT_EQ(FolderFiles(), QStringList{QStringLiteral("Big.cvqw")});

    // The same on the way back.
    TXoDBFileEncryptionFacade::Encrypt(path, QStringLiteral("pw"), true);
    const QByteArray encrypted = ReadWholeFile(path);
    {
        // The first guard has ended, so the encryption just above ran undisturbed. This one makes
        // the decryption fail at its second piece in the same way.
        TWriteHookGuard guard([&](const QString&, qint64 AOffset) {
            if (AOffset > 0)
                throw EInOutError(QStringLiteral("No space left on device"));
        });
        EXPECT_THROW(TXoDBFileEncryptionFacade::Decrypt(path, QStringLiteral("pw")), EInOutError);
    }
    EXPECT_TRUE(ReadWholeFile(path) == encrypted);
    EXPECT_EQ(FolderFiles(), QStringList{QStringLiteral("Big.cvqw")});
    // With the hook removed the same file still decrypts, so the failed attempt left nothing
    // behind that blocks a later one.
    EXPECT_TRUE(TXoDBFileEncryptionFacade::Decrypt(path, QStringLiteral("pw")));
    EXPECT_TRUE(ReadWholeFile(path) == original);
}

TEST_F(XoDBFileEncryptionTest, ANewFileKeepsTheOriginalsPermissionsAndPlace)
{
    const QString path = MakeFirebirdFile(QStringLiteral("Mode.cvqw"));
    // Owner read and write correspond to mode 0600, the value checked after encryption. Setting it
    // explicitly makes the result independent of the umask the test runs under.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const unsigned long long inode = FileInode(path);
    TXoDBFileEncryptionFacade::Encrypt(path, QString(), false);
    // A different inode shows that a new file took the place of the old one instead of the old one
    // being rewritten. This is why the permissions have to be carried over at all.
    EXPECT_NE(FileInode(path), inode);
    EXPECT_EQ(FileMode(path), 0600u);

    // A file reached through a link is replaced where it lies.
    const QString link = FDir.FilePath(QStringLiteral("Link.cvqw"));
    ASSERT_TRUE(QFile::link(path, link));
    TXoDBFileEncryptionFacade::Decrypt(link, QString());
    // The link has to survive as a link. Putting the new file at the link's own path would turn it
    // into a regular file and leave the target encrypted.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // Byte 1 is how a plain Firebird file starts, so the target itself was decrypted through the
    // link.
    EXPECT_EQ(uint8_t(ReadWholeFile(path).at(0)), 1);
    EXPECT_EQ(FolderFiles(), (QStringList{QStringLiteral("Link.cvqw"), QStringLiteral("Mode.cvqw")}));
}

// ---- Detection --------------------------------------------------------------------------------------

TEST_F(XoDBFileEncryptionTest, DetectionTellsEveryKindOfFile)
{
    const QByteArray firebird = ReadWholeFile(MakeFirebirdFile(QStringLiteral("Real.cvqw")));
    const QString schemeThreePath = MakeFirebirdFile(QStringLiteral("Three.cvqw"));
    TXoDBFileEncryptionFacade::Encrypt(schemeThreePath, QString(), true);
    const QByteArray schemeThree = ReadWholeFile(schemeThreePath);

    const QByteArray access = AccessBytes(40000);
    QByteArray leftOver = access;
    // Scrambling starts at 1040, so the header and the first block stay readable while the pages
    // behind them do not. The file is recognised as Access but reported as needing repair.
    leftOver =
        RefScramble(leftOver, 1040, leftOver.size(), TXoFileContentEncryption::SeedTable[4], TKind::fcekStrong, true);
    QByteArray jetOnly = access;
    // "Standard Jet" takes bytes 4 to 15 and " DB" follows at 16 to 18. This case spoils the
    // second part and the next one the first, each with text of equal length so that no other byte
    // moves.
    jetOnly.replace(16, 3, "XYZ");
    QByteArray dbOnly = access;
    dbOnly.replace(4, 12, "Standard Gem");
    // 83 is the seed for the content and 211 the seed for the information record at the end of the
    // file.
    const QByteArray one = WriteSchemeOne(access, QStringLiteral("pw"), 83, TKind::fcekStrong, 211);
    QByteArray onePlainBlock = one;
    // Puts the plain block back at bytes 16 to 1039, as if decryption had stopped partway. The
    // scheme must still be recognised, with a need for repair.
    onePlainBlock.replace(16, 1024, access.mid(16, 1024));
    QByteArray oneWithoutRecord = one;
    // The record occupies the last 1024 bytes of a scheme 1 file, so cutting them off leaves the
    // header and the content without it.
    oneWithoutRecord.chop(1024);
    const QByteArray two = WriteSchemeTwo(access, QStringLiteral("pw"), 0, TKind::fcekStrong);
    QByteArray twoPlainBlock = two;
    twoPlainBlock.replace(16, 1024, access.mid(16, 1024));
    QByteArray markedText = QByteArray("hello").repeated(1000);
    // The remaining bytes are plain text, so this case shows that the marker decides before
    // anything else in the file is looked at.
    markedText[0] = char(TXoDBFileEncryption3::SubSchemeMarkers[0]);

    // Sizes in this table sit right at the limits: 2063 bytes is one under the 2064 an Access file
    // needs, which is 1040 plus one block of 1024. The Firebird header cut at 9000 bytes is
    // intact, yet the file is too short to count as Firebird.
    const struct {
        const char* Name;
        QByteArray Bytes;
        TVersion Version;
        bool RequireRepair;
    } cases[] = {
        {"plain Firebird", firebird, TVersion::exofvFirebird, false},
        {"scheme 3", schemeThree, TVersion::exofv3, false},
        {"any file with a marker", markedText, TVersion::exofv3, false},
        {"scheme 1", one, TVersion::exofv1, false},
        {"scheme 1, first block plain", onePlainBlock, TVersion::exofv1, true},
        {"scheme 1, no record", oneWithoutRecord, TVersion::exofv1, true},
        {"scheme 2", two, TVersion::exofv2, false},
        {"scheme 2, first block plain", twoPlainBlock, TVersion::exofv2, true},
        {"plain Access", access, TVersion::exofvAccess, false},
        {"Access with scrambled pages left over", leftOver, TVersion::exofvAccess, true},
        {"Access header without ' DB'", jetOnly, TVersion::exofvAccess, true},
        {"Access header with only ' DB'", dbOnly, TVersion::exofvAccess, true},
        {"Access under 2064 bytes", access.left(2063), TVersion::exofvUnknown, false},
        {"Firebird header, file too short", firebird.left(9000), TVersion::exofvUnknown, false},
        {"unknown", RandomBytes(5000, 3), TVersion::exofvUnknown, false},
        {"empty", QByteArray(), TVersion::exofvUnknown, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = Write(QStringLiteral("Detect.bin"), c.Bytes);
        {
            TToBeOpenedXoDBFile file(path);
            // The cast to int makes a failure print the numbers of the two versions.
            EXPECT_EQ(int(file.Version()), int(c.Version));
            EXPECT_EQ(file.RequireRepair(), c.RequireRepair);
            // A damaged Access file still counts as Access. Needing repair does not change the
            // kind.
            EXPECT_EQ(file.IsAccessFile(), c.Version == TVersion::exofvAccess);
        }
        // Detection reads only.
        EXPECT_TRUE(ReadWholeFile(path) == c.Bytes);
    }
}

TEST_F(XoDBFileEncryptionTest, AFileInUseCannotBeDetected)
{
    const QString path = Write(QStringLiteral("Busy.bin"), AccessBytes(4000));
    // The delay applies to the whole process. At zero the two opens that must fail below do not
    // wait between attempts, and the last line of the test sets it back to 500 for the tests that
    // follow.
    TFileUtils::SetOpenRetryDelay(0);
    // The holder lives to the end of the test, so the file stays in use during both checks.
    std::unique_ptr<QFile> holder = TFileUtils::CreateFileStream(path, TFileStreamMode::fmOpenReadWrite);
    EXPECT_THROW(TToBeOpenedXoDBFile file(path), EFOpenError);
    EXPECT_THROW(TXoDBFileEncryptionFacade::Encrypt(path, QString(), false), EFOpenError);
    TFileUtils::SetOpenRetryDelay(500);
}

// ---- Schemes 1 and 2 --------------------------------------------------------------------------------

TEST_F(XoDBFileEncryptionTest, SchemesOneAndTwoDecryptToTheOriginalUnderTheRightPassword)
{
    // After the first 1040 bytes, 3 * 32768 + 1 bytes are left, so the content fills three whole
    // pieces and one more byte. This covers both the joins between pieces and a tail shorter than
    // four bytes.
    const QByteArray access = AccessBytes(3 * 32768 + 1041);
    // A content seed of 0 stands for content that is not scrambled, whatever kind is given beside
    // it. Only the parts protected by the password differ from the original then.
    const struct {
        const char* Name;
        QByteArray Bytes;
    } cases[] = {
        {"scheme 1 strong", WriteSchemeOne(access, QStringLiteral("Secret"), 149, TKind::fcekStrong, 37)},
        {"scheme 1 medium", WriteSchemeOne(access, QStringLiteral("Secret"), 17, TKind::fcekMedium, 131)},
        {"scheme 1 weak", WriteSchemeOne(access, QStringLiteral("Secret"), 239, TKind::fcekWeak, 101)},
        {"scheme 1 unscrambled", WriteSchemeOne(access, QStringLiteral("Secret"), 0, TKind::fcekStrong, 59)},
        {"scheme 2 strong", WriteSchemeTwo(access, QStringLiteral("Secret"), 173, TKind::fcekStrong)},
        {"scheme 2 weak", WriteSchemeTwo(access, QStringLiteral("Secret"), 83, TKind::fcekWeak)},
        {"scheme 2 unscrambled", WriteSchemeTwo(access, QStringLiteral("Secret"), 0, TKind::fcekStrong)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = Write(QStringLiteral("Old.cvq"), c.Bytes);
        {
            // The object is destroyed before Decrypt opens and replaces the file.
            TToBeOpenedXoDBFile file(path);
            EXPECT_TRUE(file.IsEncryptedFile());
            EXPECT_FALSE(file.RequireRepair());
            EXPECT_TRUE(file.RequirePassword());
            EXPECT_TRUE(file.IsValidPassword(QStringLiteral("Secret")));
            // Digests and blocks compare with letter case.
            EXPECT_FALSE(file.IsValidPassword(QStringLiteral("secret")));
            EXPECT_FALSE(file.IsValidPassword(QString()));
        }
        EXPECT_FALSE(TXoDBFileEncryptionFacade::Decrypt(path, QStringLiteral("SECRET")));
        EXPECT_TRUE(ReadWholeFile(path) == c.Bytes);
        EXPECT_TRUE(TXoDBFileEncryptionFacade::Decrypt(path, QStringLiteral("Secret")));
        // The result must match in length as well, so the information record that scheme 1 adds
        // has to be removed.
        EXPECT_TRUE(ReadWholeFile(path) == access);
        EXPECT_EQ(FolderFiles(), QStringList{QStringLiteral("Old.cvq")});
    }
}

TEST_F(XoDBFileEncryptionTest, ASchemeOneRecordIsFoundWhenItsSeedByteIsDamaged)
{
    const QByteArray access = AccessBytes(10000);
    QByteArray bytes =
        WriteSchemeOne(access, QStringLiteral("pw"), 83, TKind::fcekStrong, TXoFileContentEncryption::SeedTable[9]);
    // Overwrites the byte in the header that gives the seed of the record. The record was written
    // with the last entry of SeedTable, so a reader that tries the table in order has to go all
    // the way through to find it.
    bytes[15] = char(200);
    const QString path = Write(QStringLiteral("Damaged.cvq"), bytes);
    {
        TToBeOpenedXoDBFile file(path);
        EXPECT_EQ(file.Version(), TVersion::exofv1);
        // Finding the record by another route counts as a full recovery: no repair is asked for,
        // and the content seed 83 stored inside it still restores the file.
        EXPECT_FALSE(file.RequireRepair());
        EXPECT_TRUE(file.IsValidPassword(QStringLiteral("pw")));
    }
    EXPECT_TRUE(TXoDBFileEncryptionFacade::Decrypt(path, QStringLiteral("pw")));
    EXPECT_TRUE(ReadWholeFile(path) == access);
}

TEST_F(XoDBFileEncryptionTest, APlainFirstBlockNeedsRepairAndAcceptsOnlyTheEmptyPassword)
{
    const QByteArray access = AccessBytes(10000);
    // With content seed 0 the pages are plain, so putting the first block back removes most of
    // what encryption had changed.
    QByteArray two = WriteSchemeTwo(access, QStringLiteral("pw"), 0, TKind::fcekStrong);
    two.replace(16, 1024, access.mid(16, 1024));
    const QString path = Write(QStringLiteral("Half.cvq"), two);
    {
        TToBeOpenedXoDBFile file(path);
        EXPECT_TRUE(file.RequireRepair());
        EXPECT_FALSE(file.RequirePassword());
        EXPECT_TRUE(file.IsValidPassword(QString()));
        // Nothing encrypted is left to check a password against, so even the one the file was
        // written with is refused.
        EXPECT_FALSE(file.IsValidPassword(QStringLiteral("pw")));
    }
    // The empty password is valid for this file, yet Decrypt returns false and leaves the bytes as
    // they are. Callers must look at RequireRepair as well and not rely on IsValidPassword alone.
    EXPECT_FALSE(TXoDBFileEncryptionFacade::Decrypt(path, QString()));
    EXPECT_TRUE(ReadWholeFile(path) == two);
}

TEST_F(XoDBFileEncryptionTest, TheInformationRecordRoundTripsUnderEverySeed)
{
    // The length is passed explicitly because the header starts with a zero byte, and without it
    // the array would end before the first character. Four bytes and the 12 of "Standard Jet" make
    // 16.
    QByteArray header("\x00\x01\x00\x00Standard Jet", 16);
    for (const uint8_t seed : TXoFileContentEncryption::SeedTable) {
        SCOPED_TRACE(int(seed));
        TEncryptedXoDBFileExtInfo info;
        info.SetAccessFileHeader16Bytes(header);
        info.SetPassword(QStringLiteral("Pass word"));
        // XOR with 0x55 always gives a value different from the seed of the record, for example 83
        // becomes 6. Mixing up the two seeds when writing or reading would therefore show.
        info.SetFileContentSeed(uint8_t(seed ^ 0x55));
        info.SetFileContentEncryptionKind(TKind::fcekMedium);
        info.SetFileExtInfoSeed(seed);
        QByteArray record;
        info.Encrypt(record);
        ASSERT_EQ(record.size(), TEncryptedXoDBFileExtInfo::RecordSize);
        // The record is the one the format describes.
        EXPECT_TRUE(record == SchemeOneRecord(header, QStringLiteral("Pass word"), uint8_t(seed ^ 0x55),
                                              TKind::fcekMedium, seed));

        TEncryptedXoDBFileExtInfo read;
        ASSERT_TRUE(read.Decrypt(record, seed));
        EXPECT_TRUE(read.GetAccessFileHeader16Bytes() == header);
        // The record holds no readable password. What comes back is the SHA-1 in hex of the
        // password followed by the salt, and IsValidPassword has to put its argument through the
        // same steps.
        EXPECT_EQ(read.Password(), SHA1HexOfString(QStringLiteral("Pass wordu%b!")));
        EXPECT_EQ(read.FileContentSeed(), uint8_t(seed ^ 0x55));
        EXPECT_EQ(read.FileContentEncryptionKind(), TKind::fcekMedium);
        EXPECT_TRUE(read.IsValidPassword(QStringLiteral("Pass word")));
        EXPECT_FALSE(read.IsValidPassword(QStringLiteral("pass word")));
        // Decrypt must notice a wrong seed and return false instead of yielding garbage, since the
        // search for a damaged seed relies on it. Table values go up to 254 at most, so adding 1
        // cannot wrap to 0.
        EXPECT_FALSE(read.Decrypt(record, uint8_t(seed + 1)));
    }
    EXPECT_EQ(TEncryptedXoDBFileExtInfo::PasswordSalt(), QStringLiteral("u%b!"));
}

// ---- Content scrambling ------------------------------------------------------------------------------

TEST_F(XoDBFileEncryptionTest, ScramblingFollowsItsFormulasAtEveryPosition)
{
    for (const TKind kind : {TKind::fcekStrong, TKind::fcekMedium, TKind::fcekWeak}) {
        for (const uint8_t seed : {uint8_t(0), uint8_t(2), uint8_t(11), uint8_t(83), uint8_t(255)}) {
            // Positions 0 to 3 cover each remainder of a division by four, and 7 has the remainder
            // 3 again but lies past the first group.
            for (const qint64 position : {0, 1, 2, 3, 7}) {
                // The sizes include an empty buffer, buffers shorter than a group of four, and
                // lengths on and just beside multiples of eight, where a loop working on whole
                // words hands over to one working on bytes.
                for (const qsizetype size : {0, 1, 3, 8, 9, 31, 64, 67}) {
                    SCOPED_TRACE(QStringLiteral("kind %1 seed %2 position %3 size %4")
                                     .arg(int(kind))
                                     .arg(seed)
                                     .arg(position)
                                     .arg(size)
                                     .toStdString());
                    const QByteArray plain = RandomBytes(size, quint32(size * 7 + seed));
                    // The reference range starts "position" bytes before the buffer.
                    const QByteArray padded = QByteArray(position, '\0') + plain;
                    // ScrambleBuffer gets the bare buffer and is told how far it lies from the
                    // start of the range. For position 3 and size 8 the reference scrambles 11
                    // bytes, and mid(3) keeps the 8 that correspond to the buffer.
                    QByteArray bytes = plain;
                    TXoFileContentEncryption::ScrambleBuffer(bytes.data(), size, position, seed, kind);
                    ASSERT_TRUE(bytes == RefScramble(padded, 0, padded.size(), seed, kind, true).mid(position));
                    TXoFileContentEncryption::UnscrambleBuffer(bytes.data(), size, position, seed, kind);
                    ASSERT_TRUE(bytes == plain);
                }
            }
        }
    }
}

TEST_F(XoDBFileEncryptionTest, StreamsAreScrambledFromTheirStartAcrossChunks)
{
    // 99350 bytes in all. From offset 1040 on that leaves 98310, which is three pieces of 32768
    // and a tail of 6.
    const QByteArray plain = RandomBytes(3 * 32768 + 1041 + 5, 9);
    QByteArray data = plain;
    // The buffer works directly on data, so what the calls below write to the stream can be read
    // from data at once.
    QBuffer stream(&data);
    ASSERT_TRUE(stream.open(QIODevice::ReadWrite));
    TXoFileContentEncryption::Scramble(stream, 101, 1040, TKind::fcekStrong);
    EXPECT_TRUE(data == RefScramble(plain, 1040, plain.size(), 101, TKind::fcekStrong, true));
    // Unscrambling a range leaves the rest as it is.
    TXoFileContentEncryption::UnscrambleRange(stream, 101, 1040, 32768 + 6, TKind::fcekStrong);
    EXPECT_TRUE(data.left(1040 + 32768 + 6) == plain.left(1040 + 32768 + 6));
    EXPECT_TRUE(data.mid(1040 + 32768 + 6) ==
                RefScramble(plain, 1040, plain.size(), 101, TKind::fcekStrong, true).mid(1040 + 32768 + 6));
    // Two ranges split at a multiple of four from the start restore the whole.
    data = RefScramble(plain, 1040, plain.size(), 101, TKind::fcekStrong, true);
    TXoFileContentEncryption::UnscrambleRange(stream, 101, 1040, 32768, TKind::fcekStrong);
    // The count is larger than the 65542 bytes that remain, so the call has to stop at the end of
    // the stream.
    TXoFileContentEncryption::UnscrambleRange(stream, 101, 1040 + 32768, plain.size(), TKind::fcekStrong);
    EXPECT_TRUE(data == plain);
    // For a stream, seed 0 means no scrambling, so nothing may change even with the range starting
    // at the first byte.
    TXoFileContentEncryption::Scramble(stream, 0, 0, TKind::fcekWeak);
    EXPECT_TRUE(data == plain);
}

TEST_F(XoDBFileEncryptionTest, TheSeedGuessFindsTheSeedOfAScrambledPage)
{
    // Takes the 1024 bytes that follow the first 1040, the first page that content scrambling
    // touches.
    const QByteArray page = AccessBytes(1040 + 1024).mid(1040);
    // A page that is not scrambled must give 0, the same value that stands for no scrambling
    // elsewhere.
    EXPECT_EQ(TXoFileContentEncryption::GuessSeed(page, TKind::fcekStrong), 0);
    for (const uint8_t seed : TXoFileContentEncryption::SeedTable) {
        const QByteArray scrambled = RefScramble(page, 0, page.size(), seed, TKind::fcekStrong, true);
        EXPECT_EQ(TXoFileContentEncryption::GuessSeed(scrambled, TKind::fcekStrong), seed);
    }
}

TEST_F(XoDBFileEncryptionTest, ContentKindAndSeedFollowTheFileSize)
{
    // The limits are 10, 20 and 30 MiB, and each limit belongs to the band above it: 10485759 is
    // still strong, 10485760 is medium. From 31457280 on the content is not scrambled even when
    // asked for, and the kind is then reported as strong.
    const struct {
        int64_t Size;
        bool Asked;
        bool Scrambled;
        TKind Kind;
    } cases[] = {
        {1000, true, true, TKind::fcekStrong},      {10485759, true, true, TKind::fcekStrong},
        {10485760, true, true, TKind::fcekMedium},  {20971519, true, true, TKind::fcekMedium},
        {20971520, true, true, TKind::fcekWeak},    {31457279, true, true, TKind::fcekWeak},
        {31457280, true, false, TKind::fcekStrong}, {1000, false, false, TKind::fcekStrong},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Size);
        // The start value 1 is neither 0 nor in the table, whose values begin at 2, so a call that
        // leaves the seed unset fails in both branches.
        uint8_t seed = 1;
        TKind kind = TKind::fcekWeak;
        TXoFileContentEncryption::ContentSeedAndKind(c.Size, c.Asked, seed, kind);
        EXPECT_EQ(kind, c.Kind);
        if (!c.Scrambled) {
            EXPECT_EQ(seed, 0);
            continue;
        }
        const auto& table = TXoFileContentEncryption::SeedTable;
        // A random seed is one of the first nine.
        EXPECT_NE(std::find(table.begin(), table.end() - 1, seed), table.end() - 1);
    }
    // The table's values and the markers keep to their ranges.
    for (const uint8_t seed : TXoFileContentEncryption::SeedTable) {
        // The lower bound keeps 0 free for content that is not scrambled.
        EXPECT_GE(seed, 2);
        EXPECT_LE(seed, 254);
    }
    const auto& markers = TXoDBFileEncryption3::SubSchemeMarkers;
    for (size_t i = 0; i < markers.size(); ++i) {
        // A plain Access file starts with 0x00 and a plain Firebird file with 0x01. As the first
        // byte alone identifies scheme 3, a marker with one of these values would make plain files
        // look encrypted.
        EXPECT_NE(markers[i], 0x00);
        EXPECT_NE(markers[i], 0x01);
        EXPECT_NE(markers[i], 0x08);
        // Comparing with the earlier entries checks each pair once. Two equal markers would leave
        // the sub-scheme, and with it the password to use, undecided.
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(markers[i], markers[j]);
    }
}

} // namespace
