// The keyboard in every dialog of the data files (logins, passwords, the
// connections to a server or a hosted account, the start-up choice, the
// upgrade, the repair, the users), each shown and active over an open data
// file: every label's letter puts the cursor into its box, no letter is taken
// twice, every box with a list keeps what is typed.

#include "ChangePasswordFrm.h"
#include "ConnectToServerFrm.h"
#include "FileRepairFrm.h"
#include "KeyboardWalk.h"
#include "LoginFrm.h"
#include "QueryOpenReadOnlyFileFrm.h"
#include "StartupFrm.h"
#include "UpgradeDBFileFrm.h"
#include "UserManagerForms.h"
#include "XoDBFileTestSupport.h"
#include "qvDialogAnswers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// One dialog of the table: its test name and a factory. The factory gets the path of the data file
// that SetUp has opened, and dialogs that need no path ignore it. It returns a bare pointer to a
// form created without a parent, so the caller has to own and delete it.
struct TDataFileDialogCase {
    // Ends up as the last part of the gtest name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* Name;
    // Building is put off until the test body runs. The table itself is filled during static
    // initialization, when no QApplication exists yet and a widget cannot be constructed.
    std::function<QWidget*(const QString& AFile)> Make;
};

const TDataFileDialogCase DataFileDialogCases[] = {
    {"Login", [](const QString& AFile) { return TqvBaseForm::Create<TLoginForm>(nullptr, AFile); }},
    {"LoginRemembering",
     [](const QString& AFile) {
         // The same form as in the row above, but with the last argument true, so both variants
         // get their letters checked.
         return TqvBaseForm::Create<TLoginForm>(nullptr, AFile, nullptr, QString(), TCheckPasswordFunc{}, true);
     }},
    {"LoginModule",
     [](const QString&) { return TqvBaseForm::Create<TLoginModuleForm>(nullptr, TXoModuleKind::mkDiary); }},
    {"LoginServer",
     [](const QString&) {
         return TqvBaseForm::Create<TLoginServerForm>(nullptr, QString(), QStringLiteral("localhost"),
                                                      QStringLiteral("/data/Shared.cvqw"), QStringLiteral("ALICE"),
                                                      QStringLiteral("pw"));
     }},
    {"ChangePassword", [](const QString&) { return TqvBaseForm::Create<TChangePasswordForm>(nullptr, QString()); }},
    {"ChangeModulePassword",
     [](const QString&) {
         return TqvBaseForm::Create<TChangeModulePasswordForm>(nullptr, TXoModuleKind::mkNotes);
     }},
    {"SelfChangeUserPassword", [](const QString&) { return TqvBaseForm::Create<TSelfChangeUserPasswordForm>(nullptr); }},
    {"ConnectToServer", [](const QString&) { return TqvBaseForm::Create<TConnectToServerForm>(nullptr); }},
    {"ConnectToCloud", [](const QString&) { return TqvBaseForm::Create<TConnectToCloudForm>(nullptr); }},
    {"SelectComputer",
     [](const QString&) { return TqvBaseForm::Create<TSelectComputerForm>(nullptr, QStringLiteral("localhost")); }},
    {"FileRepair",
     [](const QString& AFile) { return TqvBaseForm::Create<TFileRepairForm>(nullptr, AFile, QString()); }},
    {"QueryOpenReadOnlyFile",
     [](const QString& AFile) { return TqvBaseForm::Create<TQueryOpenReadOnlyFileForm>(nullptr, AFile); }},
    {"Startup",
     [](const QString&) {
         return TqvBaseForm::Create<TStartupForm>(nullptr, TStartupFileDialogs{}, false, false);
     }},
    {"UpgradeDBFile",
     [](const QString&) { return TqvBaseForm::Create<TUpgradeDBFileForm>(nullptr, TDBFileUpgraderDynArray{}, true); }},
    {"ChangeUserPassword",
     [](const QString&) { return TqvBaseForm::Create<TChangeUserPasswordForm>(nullptr, QStringLiteral("BOB")); }},
    {"EditUser", [](const QString&) { return TqvBaseForm::Create<TEditUserForm>(nullptr, NullID); }},
    {"UserManager", [](const QString&) { return TqvBaseForm::Create<TUserManagerForm>(nullptr); }},
};

class DataFileDialogsKeyboardTest : public TXoDBFileTest, public ::testing::WithParamInterface<TDataFileDialogCase> {
protected:
    void SetUp() override
    {
        TXoDBFileTest::SetUp();
        // Answers every message box at once, so none can block the run, and keeps its text for the
        // test to check.
        FAnswerer.OnMessageBox = [this](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
            Messages << ARequest.Text;
            AResult = mrOk;
            return true;
        };
        // Installed before the file is made and opened, so a box raised by those steps is recorded
        // as well.
        FScoped = std::make_unique<TqvScopedDialogAnswerer>(&FAnswerer);
        FFile = MakeFile(QStringLiteral("Keys.cvqw"));
        DBFile().Open(FFile, QString());
    }
    void TearDown() override
    {
        // The file closes while the answerer is still installed, so a question asked on closing
        // finds its answer. Only then do the scope and the base fixture go.
        DBFile().Close({}, false, false);
        FScoped.reset();
        TXoDBFileTest::TearDown();
    }

    QStringList Messages;
    QString FFile;

private:
    // Declared before FScoped, which holds its address. Members are destroyed in reverse order, so
    // the scope goes first even if TearDown did not reset it.
    TqvFunctionDialogAnswerer FAnswerer;
    std::unique_ptr<TqvScopedDialogAnswerer> FScoped;
};

TEST_P(DataFileDialogsKeyboardTest, EveryLabelsLetterLeadsToItsBoxAndNoLetterIsTakenTwice)
{
    std::unique_ptr<QWidget> window(GetParam().Make(FFile));
    ASSERT_NE(window, nullptr);
    // Qt gives the keyboard focus only to a widget in an active window, so this has to come before
    // the walk.
    ShowActive(window.get());
    // Compared with an empty list rather than tested for emptiness, so a failure prints the faults
    // themselves.
    EXPECT_EQ(KeyboardWalk::WindowFaults(window.get()), QStringList());
    // Covers SetUp too: a box shown while the file was opened also fails the case.
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
    window->hide();
}

// Names each test after its case instead of its index, so the first one ends in "/Login" and not
// in "/0".
INSTANTIATE_TEST_SUITE_P(Windows, DataFileDialogsKeyboardTest, ::testing::ValuesIn(DataFileDialogCases),
                         [](const ::testing::TestParamInfo<TDataFileDialogCase>& AInfo) { return AInfo.param.Name; });

} // namespace
