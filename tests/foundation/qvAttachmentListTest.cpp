// The attachment lists: their text forms, adding and removing entries, copying
// files into the attachment folder and opening stored attachments.

#include "TestSupport.h"
#include "qvAttachmentList.h"
#include "qvAttachmentListEx.h"
#include "qvAttachmentOptions.h"
#include "qvAttachmentUtils.h"
#include "qvShellUtils.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <map>
#include <sys/stat.h>

namespace {

// Stands in for the application's settings and its attachment store. Tests set the fields
// directly, and the list code reads them through the interface at the time of each call.
class TFakeAttachmentOptions : public IqvAttachmentOptions {
public:
    QString Folder;
    bool AutoCopy = false;
    bool BySize = false;
    int32_t LimitMB = 20;
    bool Cloud = false;
    // Attachment contents by key. A key not in the map makes saving fail.
    std::map<int32_t, QByteArray> Stored;
    // Each path the code asked to save to, including failed attempts, so a test can tell a refusal
    // before saving from a failure during it.
    QStringList SavedTo;

    void GetAttachFilePath(QString& APath) override { APath = Folder; }
    bool GetAutoCopyAttachFiles() override { return AutoCopy; }
    bool GetAutoCopyAttachFilesBaseOnSize() override { return BySize; }
    int32_t GetNotAutoCopyAttachFileWhenGreaterThanMB() override { return LimitMB; }
    TViewStyle GetAttachmentViewStyle() override { return TViewStyle::vsIcon; }
    bool GetCloudMode() override { return Cloud; }
    void SetAttachmentViewStyle(TViewStyle) override {}
    // Notes the path first and looks up the key second. An unknown key therefore leaves a record
    // in SavedTo but creates no file.
    void SaveAttachmentToFile(int32_t AKey, const QString& AFile) override
    {
        SavedTo.append(AFile);
        const auto found = Stored.find(AKey);
        if (found == Stored.end())
            throw EInOutError(QStringLiteral("no attachment %1").arg(AKey));
        QFile file(AFile);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw EInOutError(file.errorString());
        file.write(found->second);
    }
};

// The user: chooses the listed files, answers the large-file prompt and
// questions as told, and keeps what it was shown.
class TFakeAttachmentUI : public IqvAttachmentListUI {
public:
    QStringList Chosen;
    // What the user picks for a large file: keep a link to it, attach it anyway, or leave it out.
    enum class TLargeAnswer { laLink, laAttach, laSkip } LargeAnswer = TLargeAnswer::laLink;
    bool ConfirmAnswer = false;
    QStringList Warnings;
    QStringList Prompted;
    QStringList Questions;

    // An empty Chosen list plays the cancelled dialog.
    bool ChooseFiles(QStringList& AFiles) override
    {
        AFiles = Chosen;
        return !Chosen.isEmpty();
    }
    // Records the prompt as file name and size in MB, for example "large.bin 10". On a skip it
    // returns false and leaves AInsertAsAttach as it was.
    bool PromptLargeFile(const QString& AFile, int32_t AMB, bool& AInsertAsAttach) override
    {
        Prompted.append(QStringLiteral("%1 %2").arg(QFileInfo(AFile).fileName()).arg(AMB));
        if (LargeAnswer == TLargeAnswer::laSkip)
            return false;
        AInsertAsAttach = LargeAnswer == TLargeAnswer::laAttach;
        return true;
    }
    void ShowWarning(const QString& AMessage) override { Warnings.append(AMessage); }
    bool Confirm(const QString& AMessage) override
    {
        Questions.append(AMessage);
        return ConfirmAnswer;
    }
};

// Installs the fakes, a launcher that records instead of starting, and a
// temporary folder of the test's own; puts everything back afterwards.
class AttachmentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.IsValid());
        // qgetenv gives an empty value both for an unset and for an empty variable, so the next
        // line keeps that difference for TearDown.
        FOldTmp = qgetenv("TMPDIR");
        FHadTmp = qEnvironmentVariableIsSet("TMPDIR");
        QDir().mkpath(Dir.FilePath(QStringLiteral("tmp")));
        // Temporary files of opened attachments then land inside the test's own folder.
        qputenv("TMPDIR", QFile::encodeName(Dir.FilePath(QStringLiteral("tmp"))));
        // The provider hands out a pointer into this fixture, so TearDown must replace it before
        // the fixture is destroyed. The same holds for the UI and the launcher.
        FOldProvider = SetAttachmentOptionsProvider([this] { return &Options; });
        FOldUI = TqvAttachmentUtils::SetAttachmentListUI(&UI);
        // Keeps only the first argument, the path to open, and reports success so that Open
        // returns true without starting a program.
        TShellUtils::SetLauncher([this](const QString&, const QStringList& AArguments, const QString&, int) {
            Opened.append(AArguments.value(0));
            return true;
        });
    }
    void TearDown() override
    {
        TShellUtils::SetLauncher(nullptr);
        TqvAttachmentUtils::SetAttachmentListUI(FOldUI);
        SetAttachmentOptionsProvider(FOldProvider);
        // A variable that was not set before is removed again, not left behind as an empty one.
        if (FHadTmp)
            qputenv("TMPDIR", FOldTmp);
        else
            qunsetenv("TMPDIR");
    }

    // A file of that size whose blocks are not written.
    QString SparseFile(const QString& AName, qint64 ASize)
    {
        const QString path = Dir.FilePath(AName);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_TRUE(file.resize(ASize));
        return path;
    }
    // The path ends with a slash, since the tests append file names to it directly.
    QString AttachFolder()
    {
        const QString folder = Dir.FilePath(QStringLiteral("attach")) + QLatin1Char('/');
        QDir().mkpath(folder);
        return folder;
    }

    TTestDir Dir;
    TFakeAttachmentOptions Options;
    TFakeAttachmentUI UI;
    // Paths given to the launcher, in the order of opening.
    QStringList Opened;

private:
    QByteArray FOldTmp;
    bool FHadTmp = false;
    TAttachmentOptionsProvider FOldProvider;
    IqvAttachmentListUI* FOldUI = nullptr;
};

} // namespace

// The key tells what an entry is: a positive number is a stored attachment, 0 a link and -1 a new
// file that has not been stored yet.
TEST(TqvAttachmentListEx, TextFormOfStoredNewAndLinkedEntries)
{
    TqvAttachmentListEx list;
    list.Add(QStringLiteral("/home/ann/Reports/Budget.xlsx"));
    // Setting a positive key turns the new entry into a stored one, and with that its folder is
    // dropped from the text.
    list.SetKey(0, 12);
    list.AddLink(QStringLiteral("/srv/share/Plan.pdf"));
    EXPECT_EQ(list.GetAttachments(0), QStringLiteral("Budget.xlsx")) << "a stored entry keeps its file name only";
    // Entries come first, one per line, then the keys in the same order. The database form leaves
    // out the line of deleted keys.
    EXPECT_EQ(list.AsString(), QStringLiteral("Budget.xlsx\r\n/srv/share/Plan.pdf\r\n?Keys=12,0\r\n?DeletedKeys=\r\n"));
    EXPECT_EQ(list.AsDBString(), QStringLiteral("Budget.xlsx\r\n/srv/share/Plan.pdf\r\n?Keys=12,0\r\n"));
    // Only stored entries count here; the link's 0 is left out.
    EXPECT_EQ(list.ExistsAttachmentKeys(), std::vector<int32_t>{12});

    TqvAttachmentListEx empty;
    // Both marker lines are written even when there are no entries.
    EXPECT_EQ(empty.AsString(), QStringLiteral("?Keys=\r\n?DeletedKeys=\r\n"));
}

TEST(TqvAttachmentListEx, ReadingTextForms)
{
    // Entry lines and keys are matched by position, so their counts must agree or the list stays
    // empty. The marker lines are recognised without regard to case, as the ?isclone line shows.
    const struct {
        const char* Text;
        QStringList Lines;
        std::vector<int32_t> Keys;
        std::vector<int32_t> Deleted;
        bool Clone;
    } cases[] = {
        {"a.doc\r\n/x/b.txt\r\n?Keys=7,0\r\n?DeletedKeys=3,4\r\n", {"a.doc", "/x/b.txt"}, {7, 0}, {3, 4}, false},
        // The database form: no deleted keys.
        {"a.doc\r\n/x/b.txt\r\n?Keys=7,-1\r\n", {"a.doc", "/x/b.txt"}, {7, -1}, {}, false},
        // Line ends of any kind; a stored entry read with a path keeps its name.
        {"/y/a.doc\n/x/b.txt\r?Keys=7,0\n?DeletedKeys=\n?isclone\n", {"a.doc", "/x/b.txt"}, {7, 0}, {}, true},
        // A key that is no number reads as -1.
        {"a.doc\r\n?Keys=x\r\n?DeletedKeys=5,y\r\n", {"a.doc"}, {-1}, {5, -1}, false},
        // Fewer or more keys than lines, or no keys line: nothing is read.
        {"a.doc\r\nb.doc\r\n?Keys=7\r\n?DeletedKeys=\r\n", {}, {}, {}, false},
        {"a.doc\r\n?Keys=7,8\r\n", {}, {}, {}, false},
        {"a.doc\r\nb.doc\r\n", {}, {}, {}, false},
        {"", {}, {}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        TqvAttachmentListEx list;
        list.SetAsString(QString::fromUtf8(c.Text));
        QStringList lines;
        std::vector<int32_t> keys;
        // Collects the entries through the public getters, so the check covers what callers see
        // and not just the text form.
        for (int i = 0; i < list.Count(); ++i) {
            lines.append(list.GetAttachments(i));
            keys.push_back(list.GetKey(i));
        }
        EXPECT_EQ(lines, c.Lines);
        EXPECT_EQ(keys, c.Keys);
        EXPECT_EQ(list.DeletedAttachmentKeys(), c.Deleted);
        EXPECT_EQ(list.IsClone(), c.Clone);
    }
}

TEST(TqvAttachmentListEx, ReadingKeepsEarlierDeletedKeysAndCloneMark)
{
    TqvAttachmentListEx list;
    list.SetAsString(QStringLiteral("a.doc\r\n?Keys=7\r\n?DeletedKeys=9\r\n?IsClone\r\n"));
    // The new entry replaces the old one, but a text without a line for deleted keys or the clone
    // mark does not reset them. Key 7 is not added either: reading over an entry is not a
    // deletion.
    list.SetAsString(QStringLiteral("b.doc\r\n?Keys=8\r\n"));
    EXPECT_EQ(list.DeletedAttachmentKeys(), std::vector<int32_t>{9});
    EXPECT_TRUE(list.IsClone());
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetAttachments(0), QStringLiteral("b.doc"));
}

TEST(TqvAttachmentListEx, DeletingMovingAndCloning)
{
    TqvAttachmentListEx list;
    list.SetAsString(QStringLiteral("a.doc\r\n/new/b.txt\r\n/link/c.txt\r\n?Keys=21,-1,0\r\n?DeletedKeys=4\r\n"));
    // The order goes from a, b, c to b, a, c and then, with entry 2 moved up, to b, c, a. Each key
    // travels with its entry, giving -1, 0, 21.
    list.MoveDown(0);
    list.MoveUp(2);
    EXPECT_EQ(list.AsDBString(), QStringLiteral("/new/b.txt\r\n/link/c.txt\r\na.doc\r\n?Keys=-1,0,21\r\n"));
    list.Delete(0);
    EXPECT_EQ(list.DeletedAttachmentKeys(), std::vector<int32_t>{4}) << "a new entry leaves no key behind";
    // Entry 0 is gone, so index 1 is now a.doc. Its key 21 joins the earlier 4, which tells the
    // database what to remove.
    list.Delete(1);
    EXPECT_EQ(list.DeletedAttachmentKeys(), (std::vector<int32_t>{4, 21}));
    EXPECT_THROW(list.Delete(5), EArgumentOutOfRangeException);

    TqvAttachmentListEx source;
    source.SetAsString(QStringLiteral("a.doc\r\n?Keys=21\r\n?DeletedKeys=4,5\r\n"));
    // The copy keeps the keys, drops the deleted ones and carries the clone mark. Only the
    // returned text is marked, not the source list.
    EXPECT_EQ(source.Clone(), QStringLiteral("a.doc\r\n?Keys=21\r\n?DeletedKeys=\r\n?IsClone\r\n"));
    EXPECT_FALSE(source.IsClone());
}

// Add returns the index of a matching entry instead of making a second one. A match needs the same
// kind of entry as well as the same path, so one file can be present both as an attachment and as
// a link.
TEST(TqvAttachmentListEx, AddingFindsEntriesOfTheSameKindOnly)
{
    TqvAttachmentListEx list;
    EXPECT_EQ(list.Add(QStringLiteral("/d/Report.pdf")), 0);
    EXPECT_EQ(list.Add(QStringLiteral("/D/report.PDF")), 0) << "letter case is ignored";
    EXPECT_EQ(list.AddLink(QStringLiteral("/d/Report.pdf")), 1);
    EXPECT_EQ(list.IndexOf(QStringLiteral("/d/report.pdf"), TqvAttachmentListEx::LinkKey), 1);
    // The path matches two entries, but neither has key 5.
    EXPECT_EQ(list.IndexOf(QStringLiteral("/d/report.pdf"), 5), -1);
    EXPECT_TRUE(list.GetIsNewAttachment(0));
    EXPECT_TRUE(list.GetIsLink(1));
}

// The text form holds one entry per line. A name with a line break would read back as two entries,
// and the third name here would even pass for a keys line.
TEST(TqvAttachmentListEx, NamesWithLineBreaksAreRefused)
{
    for (const char* name : {"/d/a\nb.txt", "/d/a\rb.txt", "/d/a\r\n?Keys=1"}) {
        SCOPED_TRACE(name);
        TqvAttachmentListEx list;
        list.Add(QStringLiteral("/d/kept.txt"));
        const QString before = list.AsString();
        try {
            list.Add(QString::fromUtf8(name));
            ADD_FAILURE() << "added";
        } catch (const EqvAttachmentError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("line break"))) << e.what();
        }
        EXPECT_THROW(list.AddLink(QString::fromUtf8(name)), EqvAttachmentError);
        // Both refused calls must leave the list exactly as it was, with the entry added before
        // them.
        EXPECT_EQ(list.AsString(), before);
    }
    TqvAttachmentList plain;
    EXPECT_THROW(plain.Add(QStringLiteral("/d/a\nb")), EqvAttachmentError);
    EXPECT_EQ(plain.Count(), 0);
}

TEST_F(AttachmentTest, AddingChosenFilesFollowsTheSizeRules)
{
    // The three sizes sit around the limits: 6 MB is over the 5 MB for hosted files, 10,485,760
    // bytes is exactly 10 MB, and the last file is one byte larger.
    const QString small = SparseFile(QStringLiteral("small.bin"), 6 * 1048576);
    const QString edge = SparseFile(QStringLiteral("edge.bin"), 10485760);
    const QString large = SparseFile(QStringLiteral("large.bin"), 10485761);

    // A hosted data file takes files up to 5 MB.
    Options.Cloud = true;
    UI.Chosen = {small};
    TqvAttachmentListEx cloud;
    // With the only chosen file refused there is no last entry, so the result is -1.
    EXPECT_EQ(cloud.Add(), -1);
    EXPECT_EQ(cloud.Count(), 0);
    ASSERT_EQ(UI.Warnings.size(), 1);
    EXPECT_EQ(UI.Warnings[0], QStringLiteral("The size of the file 'small.bin' is over 5 MB. Cannot save such a large "
                                             "attachment to the cloud server."));

    Options.Cloud = false;
    // The first two keys belong to small and edge, which are attached without a question. The
    // answer decides only the third: 0 for a link, -1 for an attachment, or no entry.
    const struct {
        TFakeAttachmentUI::TLargeAnswer Answer;
        const char* Expected;
    } answers[] = {
        {TFakeAttachmentUI::TLargeAnswer::laLink, "?Keys=-1,-1,0\r\n"},
        {TFakeAttachmentUI::TLargeAnswer::laAttach, "?Keys=-1,-1,-1\r\n"},
        {TFakeAttachmentUI::TLargeAnswer::laSkip, "?Keys=-1,-1\r\n"},
    };
    for (const auto& a : answers) {
        SCOPED_TRACE(a.Expected);
        // The same fake user serves the three rounds, so earlier prompts have to be cleared.
        UI.Prompted.clear();
        UI.LargeAnswer = a.Answer;
        UI.Chosen = {small, edge, large};
        TqvAttachmentListEx list;
        // Adding through the dialog returns the index of the last entry added.
        const int last = list.Add();
        EXPECT_EQ(last, list.Count() - 1);
        EXPECT_TRUE(list.AsDBString().endsWith(QString::fromUtf8(a.Expected))) << list.AsDBString().toStdString();
        EXPECT_EQ(UI.Prompted, QStringList{QStringLiteral("large.bin 10")}) << "only the file over 10,485,760 bytes";
    }

    // A chosen name the list cannot hold is told; the others are added.
    UI.Warnings.clear();
    // Linux allows a line break in a file name, so such a file can really be chosen.
    UI.Chosen = {Dir.WriteFile(QStringLiteral("bad\nname"), "x"), small};
    TqvAttachmentListEx list;
    // The refusal becomes a warning and does not stop the loop over the files; small.bin then
    // takes index 0.
    EXPECT_EQ(list.Add(), 0);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(UI.Warnings.size(), 1);
    UI.Chosen.clear();
    EXPECT_EQ(list.AddLink(), -1) << "a cancelled dialog adds nothing";
}

TEST_F(AttachmentTest, OpeningAStoredAttachmentWritesAPrivateReadOnlyCopy)
{
    Options.Stored[12] = "report";
    QString opened;
    {
        // A name from someone else's data file that tries to leave the folder.
        TqvAttachmentListEx stored;
        // Backslashes count as separators here as well, so only report.txt is left of the name.
        stored.SetAsString(QStringLiteral("..\\..\\report.txt\r\n?Keys=12\r\n"));
        // The stored content is first written to a file in the private folder, and that path goes
        // to the launcher.
        ASSERT_TRUE(stored.Open(0));
        ASSERT_EQ(Opened.size(), 1);
        opened = Opened[0];
        const QString folder = TqvAttachmentUtils::PrivateTempPath();
        EXPECT_EQ(opened, folder + QStringLiteral("report.txt"));
        EXPECT_TRUE(folder.startsWith(Dir.FilePath(QStringLiteral("tmp"))));
        EXPECT_EQ(ReadWholeFile(opened), QByteArray("report"));
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(opened).constData(), &info), 0);
        // Mode 0400: the owner may read the copy and nobody may write it. The folder has mode
        // 0700, closed to other users.
        EXPECT_EQ(info.st_mode & 0777, 0400u);
        ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);

        // Opened again: a new file beside the first.
        ASSERT_TRUE(stored.Open(0));
        // The first copy may still be open in a program, and it is read-only, so the second gets a
        // number in its name.
        EXPECT_EQ(Opened[1], folder + QStringLiteral("report[1].txt"));
        EXPECT_EQ(stored.TempFiles().size(), 2);
    }
    // The list went out of scope at the end of the block above, and its destructor removed the
    // files it had written.
    EXPECT_FALSE(QFileInfo::exists(opened)) << "the list removes its temporary files";

    // A folder of that name that others can enter is not used.
    const QString folder = TqvAttachmentUtils::PrivateTempPath();
    // Gives other users full access to the folder. The function must then raise, not hand out a
    // path that others can write to.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeOther |
                                      QFile::ReadOther | QFile::WriteOther);
    EXPECT_THROW(TqvAttachmentUtils::PrivateTempPath(), EInOutError);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(AttachmentTest, StoredNamesThatAreNoFileNamesAreNotWritten)
{
    // The key exists in the store, so the errors below can only come from the names.
    Options.Stored[3] = "data";
    // The names leave nothing usable: a parent folder, a path ending in one, a control character,
    // and a path with an empty last part.
    for (const char* name : {"..", "a/..", "bad\x01name.txt", "dir/"}) {
        SCOPED_TRACE(name);
        TqvAttachmentListEx list;
        list.SetAsString(QString::fromUtf8(name) + QStringLiteral("\r\n?Keys=3\r\n"));
        EXPECT_THROW(list.Open(0), EqvAttachmentError);
        // The name is checked before the store is asked for anything, so no path was recorded.
        EXPECT_TRUE(Options.SavedTo.isEmpty());
        EXPECT_TRUE(Opened.isEmpty());
    }
    // A failed write leaves no file behind.
    TqvAttachmentListEx list;
    // Here the name is fine but key 99 is not stored. The fake records the path and then raises.
    list.SetAsString(QStringLiteral("lost.txt\r\n?Keys=99\r\n"));
    EXPECT_THROW(list.Open(0), EInOutError);
    ASSERT_EQ(Options.SavedTo.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(Options.SavedTo[0]));
    EXPECT_TRUE(list.TempFiles().isEmpty());
}

TEST_F(AttachmentTest, ProgramsAreOpenedOnlyAfterAsking)
{
    // Three signs of a program: the script's extension, a desktop entry, and an execute permission
    // on a file without an extension. The a.EXE check shows that letter case does not matter.
    const QString script = Dir.WriteFile(QStringLiteral("setup.sh"), "#!/bin/sh\necho\n");
    const QString entry = Dir.WriteFile(QStringLiteral("tool.desktop"), "[Desktop Entry]\nExec=rm\n");
    const QString marked = Dir.WriteFile(QStringLiteral("notes"), "x");
    QFile::setPermissions(marked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString text = Dir.WriteFile(QStringLiteral("notes.txt"), "plain");
    EXPECT_TRUE(TqvAttachmentUtils::IsProgramFile(Dir.WriteFile(QStringLiteral("a.EXE"), "MZ")));

    TqvAttachmentListEx list;
    for (const QString& file : {script, entry, marked, text})
        list.AddLink(file);
    // ConfirmAnswer is still false, so each question is answered with no and the launcher is not
    // reached.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(list.Open(i)) << list.GetAttachments(i).toStdString();
    EXPECT_EQ(UI.Questions.size(), 3);
    EXPECT_TRUE(UI.Questions[0].startsWith(QStringLiteral("'setup.sh' is a program")));
    EXPECT_TRUE(list.Open(3)) << "a document opens without a question";
    EXPECT_EQ(UI.Questions.size(), 3);
    UI.ConfirmAnswer = true;
    EXPECT_TRUE(list.Open(0));
    // The document came first and the confirmed script second. The three refused attempts left no
    // trace.
    EXPECT_EQ(Opened, (QStringList{text, script}));

    // Without anyone to ask, programs stay closed.
    TqvAttachmentUtils::SetAttachmentListUI(nullptr);
    // ConfirmAnswer is true by now, so it is the missing user interface that keeps the program
    // closed.
    EXPECT_FALSE(list.Open(1));
    TqvAttachmentUtils::SetAttachmentListUI(&UI);
}

TEST_F(AttachmentTest, AutoCopyIntoTheAttachmentFolder)
{
    const QString folder = AttachFolder();
    // Lies outside the attachment folder, so a copy is needed once the option is on.
    const QString doc = Dir.WriteFile(QStringLiteral("doc.txt"), "original");
    Options.Folder = folder;

    EXPECT_EQ(TqvAttachmentUtils::AutoCopyAttachFileIfRequirement(doc), doc) << "copying is off";
    Options.AutoCopy = true;
    const QString copy = TqvAttachmentUtils::AutoCopyAttachFileIfRequirement(doc);
    EXPECT_EQ(copy, folder + QStringLiteral("doc.txt"));
    EXPECT_EQ(ReadWholeFile(copy), QByteArray("original"));
    // Adding the same document again must not fill the folder with doc[1].txt, doc[2].txt and so
    // on.
    EXPECT_EQ(TqvAttachmentUtils::AutoCopyAttachFileIfRequirement(doc), copy) << "the earlier copy is taken again";
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1);
    EXPECT_EQ(TqvAttachmentUtils::AutoCopyAttachFileIfRequirement(copy), copy) << "already in the folder";

    // Another file of the same name gets a name of its own.
    QDir().mkpath(Dir.FilePath(QStringLiteral("other")));
    const QString other = Dir.WriteFile(QStringLiteral("other/doc.txt"), "another file");
    // The name is taken by a file with other contents. Overwriting it would change the attachment
    // of an earlier entry, so a number is added.
    EXPECT_EQ(TqvAttachmentUtils::AutoCopyAttachFileIfRequirement(other), folder + QStringLiteral("doc[1].txt"));
    EXPECT_EQ(ReadWholeFile(copy), QByteArray("original"));

    // A copy that cannot be made gives the original and leaves nothing behind.
    EXPECT_EQ(TqvAttachmentUtils::AutoCopyAttachFileIfRequirement(doc, Dir.FilePath(QStringLiteral("missing/"))), doc);
    EXPECT_FALSE(QFileInfo::exists(Dir.FilePath(QStringLiteral("missing"))));

    SetAttachmentOptionsProvider(nullptr);
    // Without a provider there are no settings to ask, and the original path comes back unchanged.
    EXPECT_EQ(TqvAttachmentUtils::AutoCopyAttachFileIfRequirement(other), other) << "no options";
    SetAttachmentOptionsProvider([this] { return &Options; });
}

TEST_F(AttachmentTest, CopyingBySizeHasAFloorOf500MB)
{
    const QString folder = AttachFolder();
    Options.Folder = folder;
    Options.AutoCopy = true;
    Options.BySize = true;
    Options.LimitMB = 100;
    // Exactly 500 MB is already too large: the limit itself is excluded from copying.
    const QString huge = SparseFile(QStringLiteral("huge.bin"), qint64(500) * 1048576);
    EXPECT_EQ(TqvAttachmentUtils::AutoCopyAttachFileIfRequirement(huge), huge) << "500 MB reach the limit";
    // 101 MB is over the configured 100 but under 500, so a copy here proves that the smaller
    // setting was raised.
    const QString big = SparseFile(QStringLiteral("big.bin"), qint64(101) * 1048576);
    EXPECT_EQ(TqvAttachmentUtils::AutoCopyAttachFileIfRequirement(big), folder + QStringLiteral("big.bin"))
        << "the limit of 100 counts as 500";
}

// This list holds plain lines without keys. Whether an entry is a link follows from its place:
// files in the attachment folder are kept by name, others by full path.
TEST_F(AttachmentTest, PlainListRecordsFilesOfTheFolderByName)
{
    const QString folder = AttachFolder();
    Options.Folder = folder;
    Options.AutoCopy = true;
    const QString doc = Dir.WriteFile(QStringLiteral("Doc.txt"), "text");

    TqvAttachmentList list;
    EXPECT_EQ(list.Add(doc), 0);
    // The document is copied again to the same path, which the list already holds, so index 0
    // comes back.
    EXPECT_EQ(list.Add(doc), 0) << "the copy made before";
    EXPECT_EQ(list.AddLink(QStringLiteral("/elsewhere/Plan.pdf")), 1);
    // Neither this file nor Plan.pdf was created; a link is recorded without needing its target.
    EXPECT_EQ(list.AddLink(folder.toUpper() + QStringLiteral("Old.txt")), 2) << "folder compared without case";
    EXPECT_EQ(list.AsString(), QStringLiteral("Doc.txt\r\n/elsewhere/Plan.pdf\r\nOld.txt\r\n"));
    // The getter puts the folder in front of the bare name again, so callers get a path they can
    // open.
    EXPECT_EQ(list.GetAttachments(0), folder + QStringLiteral("Doc.txt"));
    EXPECT_FALSE(list.GetIsLink(0));
    EXPECT_TRUE(list.GetIsLink(1));
    EXPECT_TRUE(list.Contains(folder + QStringLiteral("doc.TXT")));
    const QString second = Dir.FilePath(QStringLiteral("second/"));
    QDir().mkpath(second);
    // The copy goes to the given folder, yet the entry is recorded by name alone, as the last text
    // of this test shows.
    EXPECT_EQ(list.Add(Dir.WriteFile(QStringLiteral("New.txt"), "new"), second), 3) << "an explicit folder";
    EXPECT_TRUE(QFileInfo::exists(second + QStringLiteral("New.txt")));

    ASSERT_TRUE(list.Open(0));
    // What is opened is the copy in the attachment folder, not the document it was made from.
    EXPECT_EQ(Opened, QStringList{folder + QStringLiteral("Doc.txt")});

    TqvAttachmentList read;
    // Reads back Doc, Plan, Old, New. Moving entry 1 up gives Plan, Doc, Old, New, and deleting
    // index 2 then removes Old.
    read.SetAsString(list.AsString());
    read.MoveUp(1);
    read.Delete(2);
    EXPECT_EQ(read.AsString(), QStringLiteral("/elsewhere/Plan.pdf\r\nDoc.txt\r\nNew.txt\r\n"));
}
