// The repair of Access-based files on Access-shaped files made here (the seed
// guess on zero-rich pages, an information record left attached, the split
// search), the repair around it (a wrong password asked again, the damaged file
// set aside under free names), the check of automatic backups on real
// Firebird files, and which files count as backups of a damaged file.

#include "AccessFileTestSupport.h"
#include "AppInfo.h"
#include "FormatDateTime.h"
#include "Options.h"
#include "XoDBFileEncryption.h"
#include "XoDBFileRepair.h"
#include "XoDBFileTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using TKind = TFileContentEncryptionKind;
// Offsets in the tests are built as 1040 plus whole chunks: 16 header bytes and a first block of
// 1024 bytes come before the content, which is scrambled chunk by chunk.
constexpr qint64 Chunk = TXoFileContentEncryption::ChunkSize;
const QString Password = QStringLiteral("pw");

// Fixture with an undamaged Access file in FAccess and a fake opener in place of the real one. The
// tests damage a copy of FAccess, run the repair and compare bytes. They change the opener's
// Expected or Password to make an opening fail, and read its Opens list to see how often and in
// which mode a copy was tried.
class XoDBFileRepairTest : public TXoDBFileTest {
protected:
    void SetUp() override
    {
        TXoDBFileTest::SetUp();
        // FAccess is already filled here, because member initialisers run before SetUp.
        FOpener->Expected = FAccess;
        FOpener->Password = Password;
    }

    QString Write(const QString& AName, const QByteArray& ABytes) const { return FDir.WriteFile(AName, ABytes); }
    // The files of the data-file folder: no temporary copy may stay behind.
    QStringList Files() const { return QDir(FDir.Path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    // The tests append a file name straight to this path, so it has to end with a separator.
    QString InvalidFolder() const { return TAppInfo::DefaultAutoBackupInvalidFilesPath(); }

    // Six whole chunks and a piece, so that the last chunk is short.
    QByteArray FAccess = AccessBytes(1040 + 6 * Chunk + 777);
    // Declared before FOpenerScope on purpose: members are initialised in declaration order, and
    // the scope takes this pointer.
    std::shared_ptr<TFakeAccessOpener> FOpener = std::make_shared<TFakeAccessOpener>();
    TAccessOpenerScope FOpenerScope{FOpener};
};

// A scheme-1 file whose decryption stopped after the header was written back:
// first block still encrypted, content scrambled, information record attached.
QByteArray HeaderRestoredSchemeOne(const QByteArray& AAccess, uint8_t ASeed)
{
    QByteArray data =
        WriteSchemeOne(AAccess, Password, ASeed, TKind::fcekStrong, TXoFileContentEncryption::SeedTable[1]);
    // Only the 16 header bytes go back. Bytes 16 to 1039 stay encrypted with the password, which
    // is what lets the repairer tell a wrong password from a failed repair.
    data.replace(0, 16, AAccess.left(16));
    return data;
}

} // namespace

// ---- The repairer ----------------------------------------------------------------------------------------

TEST_F(XoDBFileRepairTest, InterruptedEncryptionsAreUndoneAndTheFileOpensAtTheFirstTry)
{
    // Two different table entries, so that a seed guess that stops at one fixed entry cannot
    // satisfy all the cases.
    const uint8_t seed = TXoFileContentEncryption::SeedTable[3];
    const uint8_t tenth = TXoFileContentEncryption::SeedTable[9];
    QByteArray schemeTwo = WriteSchemeTwo(FAccess, Password, seed, TKind::fcekStrong);
    // Puts the plain first block back at bytes 16 to 1039 and leaves the scrambled content from
    // 1040 on as it is.
    schemeTwo.replace(16, 1024, FAccess.mid(16, 1024));
    QByteArray damagedHeader = FAccess;
    // Overwrites bytes 4 to 15 and keeps the first four. The block and the content stay plain, so
    // the header alone has to be restored.
    damagedHeader.replace(4, 12, QByteArray(12, 'x'));
    struct TCase {
        const char* Name;
        // In the split cases the content is chunks 0 to 5 plus a short chunk 6 of 777 bytes.
        // Starting at 1040 + 2 * Chunk leaves chunks 0 and 1 plain; ending at 1040 + 3 * Chunk
        // scrambles chunks 0 to 2 only; ending at 1040 + 6 * Chunk leaves just the 777 bytes
        // plain.
        QByteArray Damaged;
    } const cases[] = {
        {"scheme 1, header restored, record still attached", HeaderRestoredSchemeOne(FAccess, seed)},
        {"scheme 2, first block plain, content scrambled", schemeTwo},
        {"plain header and block, content under the tenth seed",
         RefScramble(FAccess, 1040, FAccess.size(), tenth, TKind::fcekStrong)},
        {"plain content, damaged header", damagedHeader},
        // The split search: a decryption that stopped after two chunks, and an
        // encryption that stopped after three.
        {"first chunks unscrambled, the rest still scrambled",
         RefScramble(FAccess, 1040 + 2 * Chunk, FAccess.size(), seed, TKind::fcekStrong)},
        {"first chunks scrambled, the rest still plain",
         RefScramble(FAccess, 1040, 1040 + 3 * Chunk, seed, TKind::fcekStrong)},
        {"scrambled up to the short last chunk", RefScramble(FAccess, 1040, 1040 + 6 * Chunk, seed, TKind::fcekStrong)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The opener outlives a single case, so its log is emptied to count the openings of this
        // case alone.
        FOpener->Opens.clear();
        const QString path = Write(QStringLiteral("Notes.cvq"), c.Damaged);
        EXPECT_EQ(TXoDBFileRepairerFacade::Repair(path, Password), TFileRepairResult::frrSuccess);
        // Compared inside EXPECT_TRUE, so that a mismatch does not print both files in full.
        // Equality also proves that an attached information record was cut off again.
        EXPECT_TRUE(ReadWholeFile(path) == FAccess);
        // The first seed, or the first split tried, was the right one; the copy
        // was opened in repair mode.
        EXPECT_EQ(FOpener->Opens, QStringList{QString::number(FAccess.size()) + QStringLiteral("|repair")});
        // Files also lists hidden entries, so a temporary copy left under a dotted name would show
        // up here.
        EXPECT_EQ(Files(), QStringList{QStringLiteral("Notes.cvq")});
    }
}

TEST_F(XoDBFileRepairTest, TheContentKindFollowsTheFileSize)
{
    // From 10 MiB on the content was scrambled with the medium kind.
    const QByteArray access = AccessBytes(TXoFileContentEncryption::MaxStrongSize + 5000, 11);
    // SetUp made the opener expect the small FAccess; without this line the correctly repaired
    // large file would be refused.
    FOpener->Expected = access;
    const QString path =
        Write(QStringLiteral("Large.cvq"),
              RefScramble(access, 1040, access.size(), TXoFileContentEncryption::SeedTable[8], TKind::fcekMedium));
    // The call passes no kind, so the repairer has to derive it from the size. At MaxStrongSize +
    // 5000 bytes, undoing the content with the strong kind would not give the original bytes back.
    EXPECT_EQ(TXoDBFileRepairerFacade::Repair(path, Password), TFileRepairResult::frrSuccess);
    EXPECT_TRUE(ReadWholeFile(path) == access);
}

TEST_F(XoDBFileRepairTest, TheSeedGuessPicksTheSeedThatGivesTheMostZeros)
{
    // The first chunk of the content, past the header and the first block.
    const QByteArray page = FAccess.mid(1040, Chunk);
    // A page that is not scrambled gives 0, the answer that stands for no seed.
    EXPECT_EQ(TXoFileContentEncryption::GuessSeed(page, TKind::fcekStrong), 0);
    for (const uint8_t seed : TXoFileContentEncryption::SeedTable)
        for (const TKind kind : {TKind::fcekStrong, TKind::fcekMedium, TKind::fcekWeak}) {
            // The page is scrambled on its own from offset 0, over its whole length, because
            // GuessSeed is handed just this one chunk.
            const QByteArray scrambled = RefScramble(page, 0, page.size(), seed, kind);
            // The seed is cast to int for the message, since a uint8_t would be streamed as a
            // character.
            EXPECT_EQ(TXoFileContentEncryption::GuessSeed(scrambled, kind), seed) << int(seed) << " " << int(kind);
        }
}

TEST_F(XoDBFileRepairTest, AnotherPasswordIsToldApartFromAFailureAndNothingChanges)
{
    // The first block is still encrypted with "pw", so a password can be judged from it before
    // anything is opened.
    const QByteArray damaged = HeaderRestoredSchemeOne(FAccess, TXoFileContentEncryption::SeedTable[2]);
    const QString path = Write(QStringLiteral("Notes.cvq"), damaged);
    // The wrong password is found out on the first block; the empty Opens list below shows that
    // the opener was not reached.
    EXPECT_EQ(TXoDBFileRepairerFacade::Repair(path, QStringLiteral("other")), TFileRepairResult::frrInvalidPassword);
    EXPECT_TRUE(FOpener->Opens.isEmpty());

    // The first block decrypts, but the file's own password check refuses it.
    FOpener->Password = QStringLiteral("newer");
    // Here "pw" fits the first block, yet the opener now wants "newer". That refusal must also
    // come back as an invalid password and not as a failure, so that the caller can ask again.
    EXPECT_EQ(TXoDBFileRepairerFacade::Repair(path, Password), TFileRepairResult::frrInvalidPassword);
    EXPECT_TRUE(ReadWholeFile(path) == damaged);
    EXPECT_EQ(Files(), QStringList{QStringLiteral("Notes.cvq")});
}

TEST_F(XoDBFileRepairTest, ACopyThatNeverOpensIsAFailureAndTheFileStaysAsItWas)
{
    // Both halves scrambled under different seeds: the search tries every split.
    QByteArray damaged =
        RefScramble(FAccess, 1040, 1040 + 2 * Chunk, TXoFileContentEncryption::SeedTable[0], TKind::fcekStrong);
    // Chunks 0 and 1 are now under one seed and everything from chunk 2 on, the short last chunk
    // included, under another.
    damaged = RefScramble(damaged, 1040 + 2 * Chunk, damaged.size(), TXoFileContentEncryption::SeedTable[5],
                          TKind::fcekStrong);
    // With the normal opener this file can be repaired, which shows that the failure further down
    // comes from the opener's refusal and not from the damage.
    const QString path = Write(QStringLiteral("Notes.cvq"), damaged);
    EXPECT_EQ(TXoDBFileRepairerFacade::Repair(path, Password), TFileRepairResult::frrSuccess);
    EXPECT_TRUE(ReadWholeFile(path) == FAccess);

    // From here on the opener refuses whatever copy it is given, so the split search runs to its
    // end.
    FOpener->Expected = QByteArray("something else");
    FOpener->Opens.clear();
    // The first repair mended the file in place, so the damage has to be written again.
    Write(QStringLiteral("Notes.cvq"), damaged);
    // The seed changes at chunk 2, so the splits tried are chunks 2, 3, 4, 5 and 6 and then the
    // end of the file: six openings.
    EXPECT_EQ(TXoDBFileRepairerFacade::Repair(path, Password), TFileRepairResult::frrFailure);
    // Every chunk from the changed seed on, and the end, was tried as the split.
    EXPECT_EQ(FOpener->Opens.size(), 6);
    EXPECT_TRUE(ReadWholeFile(path) == damaged);
    EXPECT_EQ(Files(), QStringList{QStringLiteral("Notes.cvq")});

    // A program that cannot read Access files fails the same way.
    TAccessOpenerScope none(nullptr);
    EXPECT_EQ(TXoDBFileRepairerFacade::Repair(path, Password), TFileRepairResult::frrFailure);
    EXPECT_TRUE(ReadWholeFile(path) == damaged);
}

// ---- The repair of a damaged file ----------------------------------------------------------------------

TEST_F(XoDBFileRepairTest, ARepairedFileReplacesTheDamagedOneAfterItWasSetAside)
{
    const QByteArray damaged = HeaderRestoredSchemeOne(FAccess, TXoFileContentEncryption::SeedTable[4]);
    const QString path = Write(QStringLiteral("Notes.cvq"), damaged);
    QString password = Password;
    // Unlike the facade used above, this call also sets the damaged file aside and opens the
    // result. The password is passed by reference and the last argument allows prompting, which is
    // not needed here because the password fits.
    EXPECT_EQ(TXoDBFileRepair::Repair(path, password, true), TFileRepairResult::frrSuccess);
    EXPECT_EQ(password, Password);
    EXPECT_TRUE(ReadWholeFile(path) == FAccess);
    EXPECT_TRUE(ReadWholeFile(path + QStringLiteral(".invalid")) == damaged);
    // The second copy keeps the plain file name, as it lies in a folder of its own; Files does not
    // descend into folders.
    EXPECT_TRUE(ReadWholeFile(InvalidFolder() + QStringLiteral("Notes.cvq")) == damaged);
    EXPECT_EQ(Files(), (QStringList{QStringLiteral("Notes.cvq"), QStringLiteral("Notes.cvq.invalid")}));
    // Repaired in repair mode, then opened as it is.
    const QString size = QString::number(FAccess.size());
    // The order matters: the normal opening comes second, and confirms that the repaired file can
    // be used without repair mode.
    EXPECT_EQ(FOpener->Opens, (QStringList{size + QStringLiteral("|repair"), size + QStringLiteral("|normal")}));
}

TEST_F(XoDBFileRepairTest, AWrongPasswordIsAskedAgainAndGivingUpLeavesTheFileAlone)
{
    auto prompts = std::make_shared<TScriptedRepairPrompts>();
    TRepairPromptsScope scope(prompts);
    const QByteArray damaged = HeaderRestoredSchemeOne(FAccess, TXoFileContentEncryption::SeedTable[6]);
    const QString path = Write(QStringLiteral("Notes.cvq"), damaged);

    // One wrong answer and then nothing more: running out of typed passwords counts as giving up.
    prompts->Typed = {QStringLiteral("nope")};
    QString password = QStringLiteral("stale");
    EXPECT_EQ(TXoDBFileRepair::Repair(path, password, true), TFileRepairResult::frrInvalidPassword);
    // The caller's password changes only when a repair succeeds, so a failed guess must not
    // replace it.
    EXPECT_EQ(password, QStringLiteral("stale"));
    // The question names the user's own file, although the typed password is tried on a copy.
    EXPECT_EQ(prompts->Questions, QStringList{path});
    EXPECT_NE(prompts->AskedFiles.value(0), path) << "the password is tried on the temporary copy";
    EXPECT_TRUE(ReadWholeFile(path) == damaged);
    EXPECT_EQ(Files(), QStringList{QStringLiteral("Notes.cvq")});

    // The first answer is refused and the second fits, so the prompt has to go on after a wrong
    // password.
    prompts->Typed = {QStringLiteral("nope"), Password};
    EXPECT_EQ(TXoDBFileRepair::Repair(path, password, true), TFileRepairResult::frrSuccess);
    EXPECT_EQ(password, Password);
    EXPECT_TRUE(ReadWholeFile(path) == FAccess);

    // Without prompting the wrong password is the answer.
    Write(QStringLiteral("Notes.cvq"), damaged);
    // The success above stored the right password in this variable; it must be wrong again for
    // this part to mean anything.
    password = QStringLiteral("stale");
    prompts->Questions.clear();
    EXPECT_EQ(TXoDBFileRepair::Repair(path, password, false), TFileRepairResult::frrInvalidPassword);
    EXPECT_TRUE(prompts->Questions.isEmpty());
}

TEST_F(XoDBFileRepairTest, DamagedFilesAreSetAsideUnderTheFirstFreeName)
{
    // A fixed clock makes the stamps predictable: 14 December 2026, 01:30:05 gives "261214" and
    // "261214 013005".
    SetClock([] { return EncodeDateTime(2026, 12, 14, 1, 30, 5, 0); });
    // The destructor resets the clock even when an ASSERT leaves the test early; otherwise the
    // fixed time would leak into later tests.
    struct TClockGuard {
        ~TClockGuard() { SetClock({}); }
    } clockGuard;
    // Each round writes different content, so the checks can tell which copy got which name and
    // that no earlier copy was overwritten.
    const QString path = Write(QStringLiteral("Notes.cvq"), QByteArray("first"));
    ASSERT_TRUE(TXoDBFileRepair::BackupInvalidFile(path));
    Write(QStringLiteral("Notes.cvq"), QByteArray("second"));
    ASSERT_TRUE(TXoDBFileRepair::BackupInvalidFile(path));
    Write(QStringLiteral("Notes.cvq"), QByteArray("third"));
    ASSERT_TRUE(TXoDBFileRepair::BackupInvalidFile(path));
    // The names go from no stamp to the date, then to date and time. Beside the file the stamp
    // follows the whole name, as in "Notes.cvq-261214.invalid"; in the folder for invalid files it
    // comes before the extension, as in "Notes-261214.cvq", so the copy keeps its file type.
    const struct {
        QString Name;
        QByteArray Content;
    } expected[] = {
        {FilePath(QStringLiteral("Notes.cvq.invalid")), "first"},
        {FilePath(QStringLiteral("Notes.cvq-261214.invalid")), "second"},
        {FilePath(QStringLiteral("Notes.cvq-261214 013005.invalid")), "third"},
        {InvalidFolder() + QStringLiteral("Notes.cvq"), "first"},
        {InvalidFolder() + QStringLiteral("Notes-261214.cvq"), "second"},
        {InvalidFolder() + QStringLiteral("Notes-261214 013005.cvq"), "third"},
    };
    for (const auto& e : expected)
        EXPECT_EQ(ReadWholeFile(e.Name), e.Content) << e.Name.toStdString();

    // A copy that cannot be made is a failure.
    EXPECT_FALSE(TXoDBFileRepair::BackupInvalidFile(FilePath(QStringLiteral("Missing.cvq"))));
}

// ---- The check of automatic backups --------------------------------------------------------------------

TEST_F(XoDBFileRepairTest, FirebirdBackupsPassWithThePasswordThatOpensThem)
{
    const QString plain = MakeFile(QStringLiteral("Plain.cvqw"));
    const QString encrypted = MakeFile(QStringLiteral("Locked.cvqw"), Password);
    TXoDBFileEncryptionFacade::Encrypt(encrypted, Password, true);
    // If the file were not really scrambled, the checks below would pass without decrypting
    // anything, so the test stops here.
    ASSERT_EQ(StoredFileKind(encrypted), QStringLiteral("scrambled"));
    const QByteArray encryptedBytes = ReadWholeFile(encrypted);
    auto prompts = std::make_shared<TScriptedRepairPrompts>();
    TRepairPromptsScope scope(prompts);

    QString password;
    EXPECT_EQ(TXoDBFileChecker::Check(plain, password), TFileRepairResult::frrSuccess);
    password = Password;
    EXPECT_EQ(TXoDBFileChecker::Check(encrypted, password), TFileRepairResult::frrSuccess);
    EXPECT_TRUE(prompts->Questions.isEmpty());

    // A backup made under another password: the one that opens it is asked for.
    password = QStringLiteral("current");
    // "guess" is refused and the file's own password accepted. Both answers belong to a single
    // question, which is why Questions holds one entry.
    prompts->Typed = {QStringLiteral("guess"), Password};
    EXPECT_EQ(TXoDBFileChecker::Check(encrypted, password), TFileRepairResult::frrSuccess);
    EXPECT_EQ(password, Password);
    EXPECT_EQ(prompts->Questions, QStringList{encrypted});
    password = QStringLiteral("current");
    // The typed answers are used up by now, so this check ends as if the user gave up, and the
    // caller's password stays as it was.
    EXPECT_EQ(TXoDBFileChecker::Check(encrypted, password), TFileRepairResult::frrInvalidPassword);
    EXPECT_EQ(password, QStringLiteral("current"));

    // The check works on copies: the backups are untouched.
    EXPECT_TRUE(ReadWholeFile(encrypted) == encryptedBytes);
    EXPECT_EQ(StoredFileKind(plain), QStringLiteral("firebird"));
    EXPECT_EQ(Files(), (QStringList{QStringLiteral("Locked.cvqw"), QStringLiteral("Plain.cvqw")}));
}

TEST_F(XoDBFileRepairTest, AccessBackupsAreOpenedAsAccessFilesAndDamagedOnesFail)
{
    auto prompts = std::make_shared<TScriptedRepairPrompts>();
    TRepairPromptsScope scope(prompts);
    QByteArray needsRepair = WriteSchemeTwo(FAccess, Password, 0, TKind::fcekStrong);
    // The same kind of damage as in the repair test: the first block is plain while the header is
    // still that of scheme 2.
    needsRepair.replace(16, 1024, FAccess.mid(16, 1024));
    struct TCase {
        const char* Name;
        QByteArray Bytes;
        // A backup that would first need a repair counts as a failure: the checker reports on a
        // backup and does not mend it.
        TFileRepairResult Result;
    } const cases[] = {
        {"plain Access", FAccess, TFileRepairResult::frrSuccess},
        {"scheme 2", WriteSchemeTwo(FAccess, Password, TXoFileContentEncryption::SeedTable[7], TKind::fcekStrong),
         TFileRepairResult::frrSuccess},
        {"needs repair", needsRepair, TFileRepairResult::frrFailure},
        {"no data file", QByteArray(5000, 'x'), TFileRepairResult::frrFailure},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = Write(QStringLiteral("Notes-old.cvq"), c.Bytes);
        QString password = Password;
        EXPECT_EQ(TXoDBFileChecker::Check(path, password), c.Result);
        // Holds for the failing cases too, so a refused backup is left byte for byte as it was.
        EXPECT_TRUE(ReadWholeFile(path) == c.Bytes);
        EXPECT_EQ(Files(), QStringList{QStringLiteral("Notes-old.cvq")});
    }
    // The failures must not be taken for a wrong password, which would make the program ask for
    // another one.
    EXPECT_TRUE(prompts->Questions.isEmpty());
}

// ---- Which files are backups ---------------------------------------------------------------------------

TEST_F(XoDBFileRepairTest, BackupNamesFollowTheDamagedFilesName)
{
    // Neither folder has to exist: the answer depends on the names alone, and the folders may
    // differ.
    const QString damaged = QStringLiteral("/data/Notes.cvqw");
    const struct {
        const char* Backup;
        // The base name and extension must match regardless of case. After the base name may come
        // a stamp, with or without a hyphen: "261214" and "20261214 0130" pass, while "2612" is
        // too short, "26121x" has a letter among its digits and "old" is no stamp.
        bool IsBackup;
    } cases[] = {
        {"/backups/Notes.cvqw", true},
        {"/backups/notes.CVQW", true},
        {"/backups/Notes-261214.cvqw", true},
        {"/backups/Notes261214.cvqw", true},
        {"/backups/Notes-20261214 0130.cvqw", true},
        {"/backups/Notes-old.cvqw", false},
        {"/backups/Notes-old-2.cvqw", false},
        {"/backups/Notes-2612.cvqw", false},
        {"/backups/Notes-26121x.cvqw", false},
        {"/backups/Notes.cvq", false},
        {"/backups/Other.cvqw", false},
        {"/backups/Note.cvqw", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TAutoBackupFiles::IsAutoBackupFileOf(QString::fromUtf8(c.Backup), damaged), c.IsBackup) << c.Backup;
}

TEST_F(XoDBFileRepairTest, TheBackupListPutsBackupsOfTheDamagedFileFirstNewestFirst)
{
    // Ends with a slash because file names are appended to it directly.
    const QString folder = FilePath(QStringLiteral("auto/"));
    TOptions::Sole()->SetAutoBackupPath(folder);
    // Ten days back, so that even the latest offset used, six days, still lies in the past.
    const QDateTime base = QDateTime::currentDateTime().addDays(-10);
    // The time is set after the content is written, since writing would renew it. setFileTime
    // needs an open file, and ReadWrite opens it without emptying it.
    const auto writeAt = [](const QString& APath, const QDateTime& ATime) {
        TInstallationTest::WriteFileAt(APath, QByteArray("x"));
        QFile file(APath);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(ATime, QFileDevice::FileModificationTime));
    };
    writeAt(folder + QStringLiteral("Notes.cvqw"), base.addDays(1));
    writeAt(folder + QStringLiteral("Notes-261201.cvqw"), base.addDays(3));
    writeAt(folder + QStringLiteral("Other.cvqw"), base.addDays(5));
    // The newest file of all, yet it must not be listed: a damaged file set aside is no backup.
    writeAt(folder + QStringLiteral("Notes.cvqw.invalid"), base.addDays(6));
    // An earlier default place is searched too.
    writeAt(ProgramPath() + QStringLiteral("AutoBackup/Notes-old.cvqw"), base.addDays(4));

    QStringList names;
    for (const TAutoBackupFileInfo& info : TAutoBackupFiles::List(FilePath(QStringLiteral("Notes.cvqw"))))
        names << info.FileName + (info.OfDamagedFile ? QStringLiteral(" *") : QString());
    // Age counts only within each group. The backups of Notes.cvqw come first, day 3 before day 1,
    // although Other.cvqw of day 5 is newer; then day 5 before day 4. Notes-old.cvqw is listed
    // without the mark, because "old" is not a stamp.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Notes-261201.cvqw *"), QStringLiteral("Notes.cvqw *"),
                                  QStringLiteral("Other.cvqw"), QStringLiteral("Notes-old.cvqw")}));
}
