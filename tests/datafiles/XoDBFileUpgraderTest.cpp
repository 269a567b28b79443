// The upgrade driver: file types by name, the names of new and intermediate
// files, the filters, and a whole chain run with fake upgraders and a fake
// user interface (what it shows, which files are left afterwards).

#include "AppInfo.h"
#include "Format.h"
#include "XoDBFileTestSupport.h"
#include "XoDBFileUpgrader.h"
#include "XoFirebirdDBFile.h"
#include "XoMultiLang.h"
#include "qvMultiLang.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// What the fakes did, in order.
QStringList& Log()
{
    // One list is shared by the fake upgraders, the fake formats, the fake dialog and the
    // factories, so a test can compare the order of calls across them. It lives as long as the
    // process, which is why the fixture clears it before and after each test.
    static QStringList log;
    return log;
}

// Writes a file that merely exists: its text is no database, so a real open of it must fail. An
// existing file is truncated. A failed open marks the test as failed but returns only from this
// helper, so the test itself goes on.
void Touch(const QString& APath)
{
    QFile file(APath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("data");
}

// A copy that succeeds, fails or is cancelled when the dialog starts it.
class TFakeUpgrader : public IDBFileUpgrader {
public:
    // Copy writes the target without looking at the source. OpenSource writes it only after the
    // opener succeeded, so it shows that the source could be opened. Fail and Cancel both report
    // the abort and then throw, and NoSource writes no target at all.
    enum class TOutcome { Copy, Fail, Cancel, NoSource, OpenSource };
    TFakeUpgrader(TCreateXoDBFileProc AOpener, QString AOriginal, QString ATarget, TOutcome AOutcome)
        : FOpener(std::move(AOpener)), FOriginal(std::move(AOriginal)), FTarget(std::move(ATarget)), FOutcome(AOutcome)
    {
    }
    // Logs the moment the upgrader is destroyed, so a test can check that every upgrader made is
    // let go again, also after a failure.
    ~TFakeUpgrader() override { Log() << QStringLiteral("released ") + QFileInfo(FTarget).fileName(); }
    void StartUpgrade() override
    {
        Log() << QStringLiteral("start ") + QFileInfo(FTarget).fileName();
        switch (FOutcome) {
        case TOutcome::Copy:
            // The target is there before the finish is reported, as a finished step must have left
            // its file.
            Touch(FTarget);
            FReporter->UpgradeFinished();
            return;
        case TOutcome::Fail:
            // The abort is reported before the throw because the fake dialog swallows the
            // exception and afterwards looks only at the reporter to decide whether to stop.
            FReporter->UpgradeAborted();
            throw Exception(QStringLiteral("the copy failed"));
        case TOutcome::Cancel:
            // The unqualified call is the member below, which just logs. The qualified one after
            // it is the global function that ends the step by raising EAbort, so no return is
            // needed here.
            Abort();
            FReporter->UpgradeAborted();
            ::Abort();
        case TOutcome::NoSource:
            // If the opener does succeed, neither finish nor abort is reported. The dialog then
            // counts one finish too few and returns false.
            if (!FOpener())
                FReporter->UpgradeAborted();
            return;
        case TOutcome::OpenSource:
            // The opener's answer decides the step: on false no target is written and the abort is
            // reported without an exception.
            if (!FOpener()) {
                FReporter->UpgradeAborted();
                return;
            }
            Log() << QStringLiteral("source opened");
            Touch(FTarget);
            FReporter->UpgradeFinished();
            return;
        }
    }
    void Abort() override { Log() << QStringLiteral("abort ") + QFileInfo(FTarget).fileName(); }
    QString GetOriginalFile() override { return FOriginal; }
    QStringList GetUpgradeItemTypes() override { return {QStringLiteral("Contacts")}; }
    bool CanSetIsPureFirebirdFile() override { return false; }
    bool IsUpgradeItemVisible(int32_t) override { return true; }
    // The pointer is borrowed from the dialog, where the reporter is a local variable. It has to
    // be set before StartUpgrade, which uses it unchecked, and is good only while
    // ExecuteUpgradeForm runs.
    void SetProgressReporter(IDBFileUpgradeProgressReporter* AReporter) override { FReporter = AReporter; }
    QStringList GetLostData() override { return LostData; }

    // Set by the factory in Outcome before the upgrader is handed over, and given out through
    // GetLostData.
    QStringList LostData;

private:
    TCreateXoDBFileProc FOpener;
    QString FOriginal;
    QString FTarget;
    TOutcome FOutcome;
    IDBFileUpgradeProgressReporter* FReporter = nullptr;
};

// Stand-ins of the two oldest formats: the first is only ever a source; the
// second does its copy at once, as the oldest step does, and makes no upgrader.
class TFakeFormat1DBFile : public TXoFirebirdDBFile {
    XO_DBFILE_CLASS(TFakeFormat1DBFile)
public:
    QString GetDefaultFileExt() const override { return QStringLiteral(".xof"); }
};

class TFakeFormat2DBFile : public TXoFirebirdDBFile {
    XO_DBFILE_CLASS(TFakeFormat2DBFile)
public:
    QString GetDefaultFileExt() const override { return QStringLiteral(".cvq"); }
    // Returning null means that there is nothing left for the dialog to run. The target is written
    // during this call, before the later steps make their upgraders, so a chain of three steps
    // shows a dialog with two.
    std::unique_ptr<IDBFileUpgrader> UpgradeFromFileOfPreviousVer(const TCreateXoDBFileProc&, const QString&,
                                                                  const QString& ATargetFile) const override
    {
        Log() << QStringLiteral("copy at once ") + QFileInfo(ATargetFile).fileName();
        Touch(ATargetFile);
        return nullptr;
    }
};

// The user: answers save dialogs from a list, runs or cancels the dialog.
class TFakeUpgradeUI : public IXoDBFileUpgradeUI {
public:
    void ShowInformation(const QString& AText) override { Infos << AText; }
    QString AskNewFileName(const QString& AFilter, const QString& AProposedFileName) override
    {
        // Only the file name of the proposal is kept, so expectations do not depend on the test's
        // folder.
        SaveDialogs << AFilter + QStringLiteral(" -> ") + QFileInfo(AProposedFileName).fileName();
        // An empty answer stands for a cancelled save dialog, so a test that queues no answers
        // cancels every one.
        return Answers.isEmpty() ? QString() : Answers.takeFirst();
    }
    bool AskPassword(const QString& AFileName, TXoDBFileBase* ADBFile, QString& APassword) override
    {
        // Without a handler the question counts as cancelled.
        if (!PasswordAnswer)
            return false;
        return PasswordAnswer(AFileName, ADBFile, APassword);
    }
    // Runs the upgraders one after another in the given order and within this call. The result is
    // true only if each of them reported its finish, and the first abort keeps the later ones from
    // starting.
    bool ExecuteUpgradeForm(const std::vector<IDBFileUpgrader*>& AUpgraders, bool) override
    {
        Log() << QStringLiteral("dialog with %1").arg(AUpgraders.size());
        if (CancelBeforeStart)
            return false;
        // One reporter serves all upgraders of the run, so Finished adds up over them and a single
        // abort is enough to stop.
        struct TReporter : IDBFileUpgradeProgressReporter {
            void SetItemState(int32_t, const QString&) override {}
            void SetProgress(const QString&, int32_t) override {}
            void UpgradeFinished() override { ++Finished; }
            void UpgradeAborted() override { Aborted = true; }
            bool GetIsPureFirebirdFile() override { return false; }
            int Finished = 0;
            bool Aborted = false;
        } reporter;
        for (IDBFileUpgrader* upgrader : AUpgraders) {
            upgrader->SetProgressReporter(&reporter);
            // EAbort is a cancel and is caught first, without a word. Other exceptions end up in
            // Errors. Neither handler returns, as the check of Aborted below decides for both.
            try {
                upgrader->StartUpgrade();
            } catch (const EAbort&) {
            } catch (const std::exception& e) {
                // The dialog's handler shows the error.
                Errors << QString::fromUtf8(e.what());
            }
            if (reporter.Aborted)
                return false;
        }
        // With two upgraders Finished must be 2; one that returned without reporting anything
        // makes the run fail.
        return reporter.Finished == static_cast<int>(AUpgraders.size());
    }
    // Every switch on must be matched by a switch off, so a test expects 0 here after an upgrade,
    // also after one that threw.
    void SetBusy(bool ABusy) override { BusyDepth += ABusy ? 1 : -1; }
    // The work is done before the call returns, and its progress callback is an empty one.
    void RunBusy(const QString&, const std::function<void(const TXoProgressProc&)>& AWork) override { AWork({}); }

    QStringList Infos;
    QStringList SaveDialogs;
    QStringList Answers;
    QStringList Errors;
    bool CancelBeforeStart = false;
    int BusyDepth = 0;
    std::function<bool(const QString&, TXoDBFileBase*, QString&)> PasswordAnswer;
};

class XoDBFileUpgraderTest : public TXoDBFileTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, as it sets up the folder and the services that the lines
        // below add to.
        TXoDBFileTest::SetUp();
        Log().clear();
        TXoDBFileServices::SetUpgradeUI(FUI);
        TXoDBFileUpgrader::SetChainClass(0, TFakeFormat1DBFile::ClassType());
        TXoDBFileUpgrader::SetChainClass(1, TFakeFormat2DBFile::ClassType());
        // Both steps with an upgrader copy successfully unless a test says otherwise, so a test
        // names only the step that differs.
        Outcome(3, TFakeUpgrader::TOutcome::Copy);
        Outcome(2, TFakeUpgrader::TOutcome::Copy);
    }
    void TearDown() override
    {
        // The chain classes and the factories are static and would outlast this test, so they are
        // taken out again before the base fixture is torn down.
        TXoDBFileUpgrader::SetChainClass(0, nullptr);
        TXoDBFileUpgrader::SetChainClass(1, nullptr);
        TXoFirebirdDBFile::SetUpgraderFactory(nullptr);
        TXo5FirebirdDBFile::SetUpgraderFactory(nullptr);
        Log().clear();
        TXoDBFileTest::TearDown();
    }

    // What the upgrader of the step to a chain position does.
    void Outcome(int APosition, TFakeUpgrader::TOutcome AOutcome, QStringList ALostData = {})
    {
        // The captures are copies because the factory is kept by the class and called long after
        // this method has returned.
        auto factory = [AOutcome, ALostData](const TCreateXoDBFileProc& AOpener, const QString& AOriginal,
                                             const QString& ATarget) -> std::unique_ptr<IDBFileUpgrader> {
            Log() << QStringLiteral("upgrader for ") + QFileInfo(ATarget).fileName();
            auto upgrader = std::make_unique<TFakeUpgrader>(AOpener, AOriginal, ATarget, AOutcome);
            upgrader->LostData = ALostData;
            return upgrader;
        };
        // The factory belongs to the class of the step's target: position 2 is the .cvqx format,
        // and any other number means the current one at position 3.
        if (APosition == 2)
            TXoFirebirdDBFile::SetUpgraderFactory(factory);
        else
            TXo5FirebirdDBFile::SetUpgraderFactory(factory);
    }
    QString Notes() const { return FilePath(QStringLiteral("notes.xof")); }
    QString Success(const QString& AFrom, const QString& ATo) const
    {
        // The success text names both files without their folders, so callers pass bare names.
        return Format(TXoRSStore::Sole()->UpgradeFileSuccessFmt(), AFrom, ATo);
    }

    std::shared_ptr<TFakeUpgradeUI> FUI = std::make_shared<TFakeUpgradeUI>();
};

} // namespace

TEST_F(XoDBFileUpgraderTest, TheTypeOfAFileComesFromItsExtension)
{
    // The table covers the rules: case does not matter, a "bak" directly after the extension is
    // ignored, only the last extension counts, and a dot in a folder name does not. An unknown or
    // absent extension means the current format, position 3.
    const struct {
        const char* Name;
        int Position;
    } cases[] = {
        {"a.cvqw", 3}, {"a.cvqx", 2},   {"a.CVQX", 2}, {"a.CVQXBAK", 2},  {"a.cvqxbak", 2},
        {"a.cvq", 1},  {"a.cvqbak", 1}, {"a.xof", 0},  {"a.xofbak", 0},   {"a.XOFBak", 0},
        {"a.txt", 3},  {"a", 3},        {"a.bak", 3},  {"dir.cvqx/a", 3}, {"a.cvqw.cvqx", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(TXoDBFileUpgrader::DetectChainPosition(QString::fromLatin1(c.Name)), c.Position);
        EXPECT_EQ(TXoDBFileUpgrader::AutoDetectFileType(QString::fromLatin1(c.Name)),
                  TXoDBFileUpgrader::ChainLink(c.Position).Class);
    }
    EXPECT_EQ(TXoDBFileUpgrader::AutoDetectFileType(QStringLiteral("a.cvqx")), TXoFirebirdDBFile::ClassType());
    EXPECT_EQ(TXoDBFileUpgrader::AutoDetectFileType(QStringLiteral("a.cvqw")), TXo5FirebirdDBFile::ClassType());
    // Without the oldest formats in the program, their files have no class.
    TXoDBFileUpgrader::SetChainClass(0, nullptr);
    // The position is still found by name, but an empty link has no class to give.
    EXPECT_EQ(TXoDBFileUpgrader::AutoDetectFileType(QStringLiteral("a.xof")), nullptr);
}

TEST_F(XoDBFileUpgraderTest, NewFileNamesAndFilters)
{
    // The only file of the table that exists. An old name is changed to .cvqw only when no such
    // file is there, so this one keeps its name.
    Touch(FilePath(QStringLiteral("there.cvqx")));
    const struct {
        const char* Name;
        const char* Adjusted;
    } cases[] = {
        {"missing.cvqx", "missing.cvqw"},       {"MISSING.CVQX", "MISSING.cvqw"}, {"missing.cvq", "missing.cvqw"},
        {"missing.xof", "missing.cvqw"},        {"missing.cvqw", "missing.cvqw"}, {"missing.txt", "missing.txt"},
        {"missing.cvqxbak", "missing.cvqxbak"}, {"there.cvqx", "there.cvqx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(TXoDBFileUpgrader::AdjustNewFileName(FilePath(QString::fromLatin1(c.Name))),
                  FilePath(QString::fromLatin1(c.Adjusted)));
    }

    const QString p = TAppInfo::ProductName();
    EXPECT_EQ(TXoDBFileUpgrader::GetXoDBFileExt(), QStringLiteral("*.cvqw"));
    // The oldest extension, .xof, is not offered, although its position is filled in this test.
    EXPECT_EQ(TXoDBFileUpgrader::GetXoDBFileExts(), QStringLiteral("*.cvqw;*.cvqx;*.cvq"));
    EXPECT_EQ(TXoDBFileUpgrader::GetXoDBFileFilter(true),
              p + QStringLiteral(" Files (*.cvqw)|*.cvqw|") + TqvRSStore::Sole()->OpenAllFilesDialogFilter());
    EXPECT_EQ(TXoDBFileUpgrader::GetXoDBFileFilter(false), p + QStringLiteral(" Files (*.cvqw;*.cvq)|*.cvqw;*.cvq|") +
                                                               p + QStringLiteral(" 3.x Files (*.cvqx)|*.cvqx|") + p +
                                                               QStringLiteral(" 1.x Files (*.cvq)|*.cvq|") +
                                                               TqvRSStore::Sole()->OpenAllFilesDialogFilter());
    // An entry is a text and a pattern with a bar between them, and entries are joined by bars, so
    // n entries hold 2n - 1 bars: two entries give 3 and four give 7.
    EXPECT_EQ(TXoDBFileUpgrader::GetXoDBFileFilter(true).count(QLatin1Char('|')), 3);
    EXPECT_EQ(TXoDBFileUpgrader::GetXoDBFileFilter(false).count(QLatin1Char('|')), 7);
}

TEST_F(XoDBFileUpgraderTest, TheChainNamesItsIntermediateFilesAndRemovesThem)
{
    Touch(Notes());
    // This unrelated file takes the first intermediate name, so that step has to move on to
    // notes2.cvq, and the file must still be there at the end.
    Touch(FilePath(QStringLiteral("notes1.cvq")));
    EXPECT_EQ(TXoDBFileUpgrader::Upgrade(Notes()), FilePath(QStringLiteral("notes.cvqw")));
    // All upgraders are made before the dialog starts the first one, so the target of one step
    // does not exist yet when the upgrader of the next is made. Intermediate names carry a number
    // even when the plain name is free; the final name gets none.
    EXPECT_EQ(Log(), (QStringList{"copy at once notes2.cvq", "upgrader for notes1.cvqx", "upgrader for notes.cvqw",
                                  "dialog with 2", "start notes1.cvqx", "start notes.cvqw", "released notes1.cvqx",
                                  "released notes.cvqw"}));
    EXPECT_EQ(FolderFiles(), (QStringList{"notes.cvqw", "notes.xof", "notes1.cvq"}));
    EXPECT_EQ(FUI->Infos, QStringList{Success(QStringLiteral("notes.xof"), QStringLiteral("notes.cvqw"))});
    EXPECT_TRUE(FUI->SaveDialogs.isEmpty());
    EXPECT_EQ(FUI->BusyDepth, 0);
}

TEST_F(XoDBFileUpgraderTest, AnExistingNewFileIsNamedInTheSaveDialog)
{
    Touch(Notes());
    Touch(FilePath(QStringLiteral("notes.cvqw")));
    FUI->Answers << FilePath(QStringLiteral("chosen.cvqw"));
    // The last argument switches off the message about success, hence the empty Infos below.
    EXPECT_EQ(TXoDBFileUpgrader::Upgrade(Notes(), nullptr, QString(), false), FilePath(QStringLiteral("chosen.cvqw")));
    const QString filter = TAppInfo::ProductName() + QStringLiteral(" Files (*.cvqw)|*.cvqw");
    EXPECT_EQ(FUI->SaveDialogs, QStringList{filter + QStringLiteral(" -> notes1.cvqw")});
    EXPECT_TRUE(FUI->Infos.isEmpty());
    EXPECT_EQ(FolderFiles(), (QStringList{"chosen.cvqw", "notes.cvqw", "notes.xof"}));

    // Cancelling the save dialog ends the upgrade without a word.
    Log().clear();
    FUI->SaveDialogs.clear();
    // The first run used up the only answer, so the save dialog now comes back empty.
    EXPECT_EQ(TXoDBFileUpgrader::Upgrade(Notes()), QString());
    EXPECT_EQ(FUI->SaveDialogs.size(), 1);
    EXPECT_TRUE(FUI->Infos.isEmpty());
    EXPECT_EQ(FolderFiles(), (QStringList{"chosen.cvqw", "notes.cvqw", "notes.xof"}));
}

TEST_F(XoDBFileUpgraderTest, IntermediateFilesGoAfterAFailureOrACancel)
{
    const QStringList left{"notes.xof"};
    // A copy that fails in the dialog (which shows the error), one that is
    // cancelled, and a dialog cancelled before its start.
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        Touch(Notes());
        Log().clear();
        FUI->Infos.clear();
        FUI->Errors.clear();
        // Only the last step is changed. The step before it still copies, so in the first two runs
        // there are real intermediate files to remove.
        Outcome(3, run == 0 ? TFakeUpgrader::TOutcome::Fail : TFakeUpgrader::TOutcome::Cancel);
        FUI->CancelBeforeStart = run == 2;
        EXPECT_EQ(TXoDBFileUpgrader::Upgrade(Notes()), QString());
        EXPECT_EQ(FolderFiles(), left);
        EXPECT_TRUE(FUI->Infos.isEmpty());
        EXPECT_EQ(FUI->Errors.size(), run == 0 ? 1 : 0);
        // In the last run no upgrader is started, but both were already made and must be released,
        // and the file copied at once before the dialog must go too.
        EXPECT_EQ(Log().filter(QStringLiteral("start ")).size(), run == 2 ? 0 : 2);
        EXPECT_EQ(Log().filter(QStringLiteral("released ")).size(), 2);
    }
}

TEST_F(XoDBFileUpgraderTest, AStepThatCannotMakeItsUpgraderIsToldAndRaised)
{
    Touch(FilePath(QStringLiteral("old.cvqx")));
    // The factory leaves a file at the target before it throws, so the test sees that a half-made
    // new file is removed even though no upgrader ever existed.
    TXo5FirebirdDBFile::SetUpgraderFactory(
        [this](const TCreateXoDBFileProc&, const QString&, const QString& ATarget) -> std::unique_ptr<IDBFileUpgrader> {
            Touch(ATarget);
            throw Exception(QStringLiteral("no room"));
        });
    EXPECT_THROW(TXoDBFileUpgrader::Upgrade(FilePath(QStringLiteral("old.cvqx"))), Exception);
    ASSERT_EQ(FUI->Infos.size(), 1);
    EXPECT_EQ(FUI->Infos.first(), Format(TXoRSStore::Sole()->UpgradeFileFailFmt(), QStringLiteral("old.cvqx"),
                                         QStringLiteral("old.cvqw"), QStringLiteral("no room")));
    EXPECT_EQ(FolderFiles(), QStringList{"old.cvqx"});
    // The busy state must be undone on the way out of the exception as well.
    EXPECT_EQ(FUI->BusyDepth, 0);
}

TEST_F(XoDBFileUpgraderTest, CurrentFilesAreNotUpgradedAndLossesAreTold)
{
    const QString current = FilePath(QStringLiteral("now.cvqw"));
    // Neither file exists: a name of the current type is handed back as it is, without touching
    // the disk. The .txt name below counts as current because its extension is unknown.
    EXPECT_EQ(TXoDBFileUpgrader::Upgrade(current), current);
    EXPECT_EQ(TXoDBFileUpgrader::Upgrade(FilePath(QStringLiteral("now.txt"))), FilePath(QStringLiteral("now.txt")));
    EXPECT_TRUE(Log().isEmpty());
    EXPECT_TRUE(FUI->Infos.isEmpty());

    Touch(FilePath(QStringLiteral("old.cvqx")));
    // Lost records are told even though the last argument of the call below switches off the plain
    // success message.
    Outcome(3, TFakeUpgrader::TOutcome::Copy, {QStringLiteral("T_Contact, record 2: the record was not copied")});
    EXPECT_EQ(
        TXoDBFileUpgrader::Upgrade(FilePath(QStringLiteral("old.cvqx")), nullptr, QStringLiteral("Old file"), false),
        FilePath(QStringLiteral("old.cvqw")));
    ASSERT_EQ(FUI->Infos.size(), 1);
    EXPECT_TRUE(FUI->Infos.first().contains(QStringLiteral("T_Contact, record 2")));
    EXPECT_TRUE(FUI->Infos.first().contains(QStringLiteral("old.cvqw")));
}

TEST_F(XoDBFileUpgraderTest, AnOldFileThatIsNotADataFileIsToldAndMakesNoNewFile)
{
    const QString old = FilePath(QStringLiteral("bad.cvqx"));
    Touch(old);
    // The file holds only the text from Touch, so the opener fails on it. The user is told through
    // ShowInformation, with the full path instead of the bare name.
    Outcome(3, TFakeUpgrader::TOutcome::NoSource);
    EXPECT_EQ(TXoDBFileUpgrader::Upgrade(old), QString());
    ASSERT_EQ(FUI->Infos.size(), 1);
    EXPECT_EQ(FUI->Infos.first(), Format(TXoRSStore::Sole()->InvalidFileFormatFmt(), old, TAppInfo::ProductName()));
    EXPECT_EQ(FolderFiles(), QStringList{"bad.cvqx"});
}

TEST_F(XoDBFileUpgraderTest, ThePasswordOfAnOldFileIsCheckedByTheOldFilesOwnClass)
{
    // This must be a real database with a password, as the handler below has it checked for real;
    // a touched file would not do.
    const QString old = MakeFormat3File(QStringLiteral("locked.cvqx"), QStringLiteral("s3cret"));
    Outcome(3, TFakeUpgrader::TOutcome::OpenSource);
    QStringList asked;
    FUI->PasswordAnswer = [&](const QString& AFileName, TXoDBFileBase* ADBFile, QString& APassword) {
        asked << AFileName;
        // The object passed in has to tell a wrong password from the right one for the old file,
        // which shows that it is of the old format's class.
        EXPECT_THROW(ADBFile->Check(AFileName, QStringLiteral("wrong")), EqvDBInvalidPassword);
        EXPECT_NO_THROW(ADBFile->Check(AFileName, QStringLiteral("s3cret")));
        APassword = QStringLiteral("s3cret");
        return true;
    };
    EXPECT_EQ(TXoDBFileUpgrader::Upgrade(old), FilePath(QStringLiteral("locked.cvqw")));
    // One question is enough: the password given back through the reference is the one the source
    // is opened with.
    EXPECT_EQ(asked, QStringList{old});
    EXPECT_TRUE(Log().contains(QStringLiteral("source opened")));

    // Cancelling the question ends the upgrade without a word and without a new file.
    QFile::remove(FilePath(QStringLiteral("locked.cvqw")));
    asked.clear();
    FUI->Infos.clear();
    FUI->PasswordAnswer = [&](const QString& AFileName, TXoDBFileBase*, QString&) {
        asked << AFileName;
        return false;
    };
    EXPECT_EQ(TXoDBFileUpgrader::Upgrade(old), QString());
    EXPECT_EQ(asked, QStringList{old});
    EXPECT_TRUE(FUI->Infos.isEmpty());
    EXPECT_EQ(FolderFiles(), QStringList{"locked.cvqx"});
}
