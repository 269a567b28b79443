// The help commands in a private installation with the shipped help files:
// each opens the help window at the topic "HelpInfo.ini" names, a missing help
// file is told to the user, and unreadable topics open the first page.

#include "HelpCommands.h"
#include "InfoTypes.h"
#include "OptionsTestSupport.h"
#include "RecordsRegistration.h"
#include "qvDialogAnswers.h"
#include "qvErrorReport.h"
#include "qvHelpFrm.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Calls the help commands in a temporary installation and reads back which page the help window
// shows. SetUp copies the shipped topic file into the installation, while each test decides
// whether the help file itself is installed. Message boxes and handled errors are collected in
// separate lists, so a test can tell what the user was told from what was just reported.
constexpr int32_t TaskKind = 3;

class HelpCommandsTest : public TInstallationTest {
protected:
    void SetUp() override
    {
        TInstallationTest::SetUp();
        // The record kinds may already be registered. They are registered here if kind 1 is
        // absent, and the flag makes TearDown undo no more than this fixture did.
        FRegisteredKinds = !TInfoTypeMgr::GetInfoClass(1);
        if (FRegisteredKinds)
            RegisterRecordUnits();
        QFile info(QStringLiteral(PIM_HELP_INFO_FILE));
        // A failed assertion in SetUp makes the test body be skipped, so no test runs without its
        // topic file.
        ASSERT_TRUE(info.open(QIODevice::ReadOnly));
        WriteProgramFile(QStringLiteral("Language/English/HelpInfo.ini"), info.readAll());
        FAnswerer.OnMessageBox = [this](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
            Messages << ARequest.Text;
            AResult = mrOk;
            return true;
        };
        // Keeps where the error was handled and drops the second argument. The previous shower is
        // saved for TearDown, since this one captures the fixture and must not outlive it.
        FPreviousShower = SetHandledErrorShower(
            [this](const QString& AWhere, const QString&) { HandledErrors << AWhere; });
    }
    void TearDown() override
    {
        // The help window outlives the command that opened it, so it is freed here to keep it out
        // of the next test.
        TqvHelpForm::FreeForm();
        SetHandledErrorShower(FPreviousShower);
        if (FRegisteredKinds)
            UnregisterRecordUnits();
        TInstallationTest::TearDown();
    }
    QString HelpFile() const { return ProgramPath() + QStringLiteral("Language/English/CorvellanOrganizer.qch"); }
    // QFile::copy does not overwrite, so this works once per test.
    void InstallHelpFile() const { ASSERT_TRUE(QFile::copy(QStringLiteral(PIM_HELP_FILE), HelpFile())); }
    // The page the help window shows.
    static QString ShownPage()
    {
        TqvHelpForm* form = TqvHelpForm::GetForm();
        // The last part of the page's address, such as "calendar.html"; empty when there is no
        // help window.
        return form ? form->brwTopic()->source().fileName() : QString();
    }

    TqvFunctionDialogAnswerer FAnswerer;
    // Takes a pointer to FAnswerer and so is declared after it.
    TqvScopedDialogAnswerer FScope{&FAnswerer};
    QStringList Messages;
    QStringList HandledErrors;

private:
    bool FRegisteredKinds = false;
    THandledErrorShower FPreviousShower;
};

} // namespace

TEST_F(HelpCommandsTest, EachCommandOpensItsTopic)
{
    InstallHelpFile();
    EXPECT_TRUE(THelpCommands::ShowWorkPageHelp(TWorkPageKind::wpkCalendar, 0, nullptr));
    EXPECT_EQ(ShownPage(), QStringLiteral("calendar.html"));
    // An info page chooses its topic by record kind: kind 3 leads to "tasks.html", and the editor
    // of the same kind to "editor-task.html".
    EXPECT_TRUE(THelpCommands::ShowWorkPageHelp(TWorkPageKind::wpkInfo, TaskKind, nullptr));
    EXPECT_EQ(ShownPage(), QStringLiteral("tasks.html"));
    EXPECT_TRUE(THelpCommands::ShowEditorHelp(TaskKind, nullptr));
    EXPECT_EQ(ShownPage(), QStringLiteral("editor-task.html"));
    EXPECT_TRUE(THelpCommands::ShowConnectToServerHelp(nullptr));
    EXPECT_EQ(ShownPage(), QStringLiteral("connect-to-server.html"));
    EXPECT_TRUE(THelpCommands::ShowDefaultHelp(nullptr));
    EXPECT_EQ(ShownPage(), QStringLiteral("index.html"));
    EXPECT_TRUE(Messages.isEmpty());
    EXPECT_TRUE(HandledErrors.isEmpty());
}

TEST_F(HelpCommandsTest, AMissingHelpFileIsToldWithItsName)
{
    // InstallHelpFile is left out on purpose: the topics are readable but the help file is absent.
    // The command answers false, names the full path and leaves no window behind.
    EXPECT_FALSE(THelpCommands::ShowWorkPageHelp(TWorkPageKind::wpkToday, 0, nullptr));
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages.first().contains(HelpFile())) << Messages.first().toStdString();
    EXPECT_TRUE(Messages.first().contains(QStringLiteral("cannot be found")));
    EXPECT_EQ(TqvHelpForm::GetForm(), nullptr);
}

TEST_F(HelpCommandsTest, UnreadableTopicsAreReportedAndTheHelpOpensAtItsFirstPage)
{
    // The help file is present, so the topic file is the one thing that fails.
    InstallHelpFile();
    const QString info = ProgramPath() + QStringLiteral("Language/English/HelpInfo.ini");
    ASSERT_TRUE(QFile::remove(info));
    // a folder in the file's place cannot be read by anyone
    ASSERT_TRUE(QDir().mkpath(info));
    EXPECT_TRUE(THelpCommands::ShowWorkPageHelp(TWorkPageKind::wpkToday, 0, nullptr));
    EXPECT_EQ(ShownPage(), QStringLiteral("index.html"));
    // The failure goes to the error report and not to a message box, and the command still counts
    // as successful.
    EXPECT_EQ(HandledErrors, QStringList({QStringLiteral("reading the help topic of the work page")}));
    EXPECT_TRUE(Messages.isEmpty());
}
