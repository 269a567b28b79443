// The login dialogs, worked offscreen: which password each accepts, what a
// wrong one and other errors do, the remember box, module unlocking, and the
// server dialog's telling a wrong file password from a server that fails.

#include "LoginFrm.h"
#include "Options.h"
#include "PasswordDialogTestSupport.h"
#include "XoModulePasswords.h"
#include "XoRememberedPasswordManager.h"
#include "qvConnection.h"

#include <QCheckBox>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// Compared as the whole message, so a change of wording in the dialog makes these tests fail.
const QString InvalidPasswordText = QStringLiteral("The password is invalid. Please re-enter it.");

// One press of OK: the key is the object name of the edit box. TDialogScript uses the box it finds
// without a null check, so the name must exist in the dialog under test.
TDialogInput Typed(const QString& APassword)
{
    return {{QStringLiteral("edtPassword"), APassword}};
}

// Gives the module names that the module prompt is compared with. Every kind but mkDiary is called
// Notes.
class TFakeShell : public IXoShell {
public:
    QString GetModuleName(TXoModuleKind AModule) override
    {
        return AModule == TXoModuleKind::mkDiary ? QStringLiteral("Diary") : QStringLiteral("Notes");
    }
    bool AppMinimized() override { return false; }
};

// The base class registers TLocalServerDBFile before each test, so a server login opens
// LocalFile(). Its TearDown clears LocalFile() and Failure(), so neither reaches the next test.
class LoginFormTest : public TLocalServerDBFileTest {};

// Three attempts in one dialog: the wrong case, an empty text, then the right password. The first
// two must leave the dialog open, or the later inputs would never be typed.
TEST_F(LoginFormTest, ReLoginAcceptsExactlyThePasswordOfTheOpenFile)
{
    const QString path = MakeFile(QStringLiteral("Team.cvqw"), QStringLiteral("s3cret"));
    DBFile().Open(path, QStringLiteral("s3cret"));
    TDialogScript script;
    QString prompt;
    // Runs once, before the first input. isVisibleTo asks whether the box would show if the form
    // did, which also works for a form that is not on the screen.
    script.BeforeAttempts = [&](QDialog& AForm) {
        prompt = AForm.findChild<QLabel*>(QStringLiteral("lblPrompt"))->text();
        EXPECT_FALSE(AForm.findChild<QCheckBox*>(QStringLiteral("cbRememberPassword"))->isVisibleTo(&AForm));
    };
    script.Inputs = {Typed(QStringLiteral("S3CRET")), Typed(QString()), Typed(QStringLiteral("s3cret"))};
    EXPECT_TRUE(TLoginForm::ExecuteForReLogin());
    EXPECT_TRUE(prompt.startsWith(QStringLiteral("Please enter the password for the file 'Team.cvqw'.")));
    ASSERT_EQ(script.Attempts().size(), 3u);
    EXPECT_EQ(script.Attempts()[0].Messages, QStringList{InvalidPasswordText});
    // Whole text selected means the next typing replaces it. The script records this for non-empty
    // boxes only, so the empty second attempt has nothing to compare.
    EXPECT_EQ(script.Attempts()[0].SelectedBox, QStringLiteral("edtPassword"));
    EXPECT_EQ(script.Attempts()[1].Messages, QStringList{InvalidPasswordText});
    EXPECT_TRUE(script.Attempts()[2].Closed);
    EXPECT_TRUE(script.Attempts()[2].Messages.isEmpty());

    TDialogScript cancelled;
    // With its only input refused the dialog is still open, so the script presses Cancel and the
    // call returns false.
    cancelled.Inputs = {Typed(QStringLiteral("wrong"))};
    EXPECT_FALSE(TLoginForm::ExecuteForReLogin());
}

// Three ways to check a password without the program's file being open: against a data file,
// against a file that is none, and by a function of the caller's.
TEST_F(LoginFormTest, AClosedFileIsCheckedAndOnlyAWrongPasswordCountsAsWrong)
{
    const QString path = MakeFile(QStringLiteral("Closed.cvqw"), QStringLiteral("s3cret"));
    {
        TDialogScript script;
        script.Inputs = {Typed(QStringLiteral("nope")), Typed(QStringLiteral("s3cret"))};
        // A value that is neither typed nor right shows that Execute overwrites the variable.
        QString password = QStringLiteral("stale");
        // The last path is never created here, so the login can only succeed by opening the first
        // one.
        EXPECT_TRUE(TLoginForm::Execute(path, password, nullptr, QStringLiteral("/shown/as/Other.cvqw")));
        EXPECT_EQ(password, QStringLiteral("s3cret"));
        EXPECT_EQ(script.Attempts()[0].Messages, QStringList{InvalidPasswordText});
        EXPECT_TRUE(script.Attempts()[1].Closed);
    }
    // A file that is no data file: its own error is shown, the dialog stays open.
    const QString junk = FDir.WriteFile(QStringLiteral("Junk.cvqw"), QByteArray(4096, 'x'));
    {
        TDialogScript script;
        script.Inputs = {Typed(QStringLiteral("s3cret"))};
        QString password = QStringLiteral("stale");
        // A cancelled login empties the password instead of leaving "stale" in it.
        EXPECT_FALSE(TLoginForm::Execute(junk, password));
        EXPECT_EQ(password, QString());
        ASSERT_EQ(script.Attempts().size(), 1u);
        // The two lists tell the cases apart: a wrong password comes as a message box, any other
        // failure through the exception handler.
        EXPECT_TRUE(script.Attempts()[0].Messages.isEmpty());
        ASSERT_EQ(script.Attempts()[0].Errors.size(), 1);
        EXPECT_NE(script.Attempts()[0].Errors[0], InvalidPasswordText);
        // The failed check must not have written to the file.
        EXPECT_EQ(ReadWholeFile(junk), QByteArray(4096, 'x'));
    }
    // A check function decides alone.
    {
        TDialogScript script;
        script.Inputs = {Typed(QStringLiteral("s3cret")), Typed(QStringLiteral("by function"))};
        QString password;
        // The junk file cannot be opened, as shown above, so success proves that the function
        // replaces the opening. Its false counts as a wrong password and gives the same message.
        EXPECT_TRUE(TLoginForm::Execute(junk, password, nullptr, QString(),
                                        [](const QString& APassword) { return APassword == "by function"; }));
        EXPECT_EQ(script.Attempts()[0].Messages, QStringList{InvalidPasswordText});
        EXPECT_EQ(password, QStringLiteral("by function"));
    }
}

TEST_F(LoginFormTest, TheRememberBoxStoresTheOptionAndRemembersOrForgetsThePassword)
{
    const QString path = MakeFile(QStringLiteral("Remember.cvqw"), QStringLiteral("s3cret"));
    struct TCase {
        // Passed on as the last argument of Execute; the box is shown only when it is true.
        bool Allow;
        bool OptionBefore;
        bool Tick; // the box's state when OK is pressed
        bool OptionAfter;
        // What the manager returns for the file after the login; empty means forgotten.
        QString Remembered;
    };
    // In the second row the option is on and "earlier" is saved; unticking the box turns the
    // option off and forgets the password. In the last row the box is hidden, so its unticked
    // state must change neither: the option stays on and "earlier" stays saved.
    const TCase cases[] = {
        {true, false, true, true, QStringLiteral("s3cret")},
        {true, true, false, false, QString()},
        {true, true, true, true, QStringLiteral("s3cret")},
        {false, true, false, true, QStringLiteral("earlier")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Allow << c.OptionBefore << c.Tick);
        TOptions::Sole()->SetRememberFilePassword(c.OptionBefore);
        // Saved anew for each row, so that the three outcomes differ: "s3cret" was stored, empty
        // was forgotten, "earlier" was left alone.
        TXoRememberedPasswordManager::SavePasswordForOpenFile(path, QStringLiteral("earlier"));
        TDialogScript script;
        bool initiallyTicked = false, shown = false;
        script.BeforeAttempts = [&](QDialog& AForm) {
            auto* box = AForm.findChild<QCheckBox*>(QStringLiteral("cbRememberPassword"));
            shown = box->isVisibleTo(&AForm);
            // Read before setChecked overwrites it.
            initiallyTicked = box->isChecked();
            box->setChecked(c.Tick);
        };
        script.Inputs = {Typed(QStringLiteral("s3cret"))};
        QString password;
        EXPECT_TRUE(TLoginForm::Execute(path, password, nullptr, QString(), {}, nullptr, c.Allow));
        EXPECT_EQ(shown, c.Allow);
        // The state of a hidden box means nothing to the user, so it is not compared.
        if (c.Allow) {
            EXPECT_EQ(initiallyTicked, c.OptionBefore);
        }
        EXPECT_EQ(TOptions::Sole()->RememberFilePassword(), c.OptionAfter);
        EXPECT_EQ(TXoRememberedPasswordManager::GetPasswordForOpenFile(path), c.Remembered);
    }
    // A wrong password remembers nothing.
    TXoRememberedPasswordManager::SavePasswordForOpenFile(path, QString());
    // The last row left the option on, so it is the failed login alone that keeps "wrong" from
    // being saved.
    TDialogScript script;
    script.Inputs = {Typed(QStringLiteral("wrong"))};
    QString password;
    EXPECT_FALSE(TLoginForm::Execute(path, password, nullptr, QString(), {}, nullptr, true));
    EXPECT_EQ(TXoRememberedPasswordManager::GetPasswordForOpenFile(path), QString());
}

// The steps build on each other: no password, a password set but not given, the right one given,
// still unlocked, and locked again after reopening.
TEST_F(LoginFormTest, AModuleIsAskedForOnlyWhileLockedAndARightPasswordUnlocksItUntilTheFileCloses)
{
    TXoDBFileServices::SetShell(std::make_shared<TFakeShell>());
    const QString path = MakeFile(QStringLiteral("Modules.cvqw"));
    DBFile().Open(path, QString());
    TXoModulePasswords3X* modules = TXoModulePasswords3X::Sole();
    {
        TDialogScript script;
        // Without a password the call returns true at once; Shown counts the dialogs opened, and
        // there is none.
        EXPECT_TRUE(TLoginModuleForm::Execute(TXoModuleKind::mkDiary));
        EXPECT_EQ(script.Shown, 0);
    }
    modules->ChangePassword(TXoModuleKind::mkDiary, QStringLiteral("d1ary"));
    // The password has to be in the file, since the end of the test closes and reopens it and
    // expects to be asked again.
    modules->Save();
    {
        TDialogScript script;
        // Module passwords are case-sensitive too, and a refused one leaves the module locked.
        script.Inputs = {Typed(QStringLiteral("D1ARY"))};
        EXPECT_FALSE(TLoginModuleForm::Execute(TXoModuleKind::mkDiary));
        EXPECT_EQ(script.Attempts()[0].Messages, QStringList{InvalidPasswordText});
        EXPECT_TRUE(modules->NeedsLogIn(TXoModuleKind::mkDiary));
    }
    {
        TDialogScript script;
        QString prompt;
        script.BeforeAttempts = [&](QDialog& AForm) {
            prompt = AForm.findChild<QLabel*>(QStringLiteral("lblPrompt"))->text();
            // The module form must answer with the section name of TLoginForm, not one of its own.
            EXPECT_EQ(static_cast<TqvBaseForm&>(AForm).LangSectionName(), QStringLiteral("TLoginForm"));
        };
        script.Inputs = {Typed(QStringLiteral("d1ary"))};
        EXPECT_TRUE(TLoginModuleForm::Execute(TXoModuleKind::mkDiary));
        EXPECT_EQ(prompt, QStringLiteral("Please enter the password for the Diary module."));
    }
    {
        TDialogScript script;
        EXPECT_TRUE(TLoginModuleForm::Execute(TXoModuleKind::mkDiary));
        // Notes never got a password, so it needs no dialog either.
        EXPECT_TRUE(TLoginModuleForm::Execute(TXoModuleKind::mkNotes));
        EXPECT_EQ(script.Shown, 0);
    }
    // Unlocking lasts only as long as the file is open: after this the same password is asked for
    // once more.
    DBFile().TempClose();
    DBFile().Open(path, QString());
    TDialogScript script;
    script.Inputs = {Typed(QStringLiteral("d1ary"))};
    EXPECT_TRUE(TLoginModuleForm::Execute(TXoModuleKind::mkDiary));
    EXPECT_EQ(script.Shown, 1);
}

TEST_F(LoginFormTest, TheServerDialogTellsAWrongFilePasswordFromAFailingServer)
{
    // TryConnectToServer opens this file whatever server and path it is given, so the typed
    // password is checked against a real one.
    TLocalServerDBFile::LocalFile() = MakeFile(QStringLiteral("Server.cvqw"), QStringLiteral("s3cret"));
    // The prompt must show only Team.cvqw, so the name has to be cut at backslashes on every
    // platform.
    const QString serverFile = QStringLiteral("C:\\Data\\Team.cvqw");
    {
        TDialogScript script;
        QString prompt;
        script.BeforeAttempts = [&](QDialog& AForm) {
            prompt = AForm.findChild<QLabel*>(QStringLiteral("lblPrompt"))->text();
        };
        script.Inputs = {Typed(QStringLiteral("wrong")), Typed(QStringLiteral("s3cret"))};
        QString password;
        // With an empty first argument the prompt takes its name from the server path; further
        // down "ACC-7" is given and shown instead.
        EXPECT_TRUE(TLoginServerForm::Execute(QString(), QStringLiteral("db.example.com"), serverFile,
                                              QStringLiteral("sysdba"), QStringLiteral("user pw"), password));
        EXPECT_TRUE(prompt.startsWith(QStringLiteral("Please enter the password for the file 'Team.cvqw'.")));
        EXPECT_EQ(script.Attempts()[0].Messages, QStringList{InvalidPasswordText});
        EXPECT_TRUE(script.Attempts()[0].Errors.isEmpty());
        EXPECT_TRUE(script.Attempts()[1].Closed);
        EXPECT_EQ(password, QStringLiteral("s3cret"));
    }
    // The trial login leaves the program's open file alone.
    EXPECT_FALSE(DBFile().Active());

    struct TCase {
        std::function<void()> Failure;
        QString Shown;
    };
    // The second error is about a password as well, but the server user's. It must come up with
    // its own text and not as a wrong file password.
    const TCase cases[] = {
        {[] { throw EqvDBCannotConnectToServer(QStringLiteral("Unable to complete network request")); },
         QStringLiteral("Unable to complete network request")},
        {[] { throw EqvDBInvalidUserPassword(QStringLiteral("Your user name and password are not defined.")); },
         QStringLiteral("Your user name and password are not defined.")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Shown.toStdString());
        // Thrown before the local file is opened. It stays set until the next round replaces it or
        // TearDown clears it.
        TLocalServerDBFile::Failure() = c.Failure;
        TDialogScript script;
        QString prompt;
        script.BeforeAttempts = [&](QDialog& AForm) {
            prompt = AForm.findChild<QLabel*>(QStringLiteral("lblPrompt"))->text();
        };
        // The right file password, so only the server's failure can stop the login.
        script.Inputs = {Typed(QStringLiteral("s3cret"))};
        QString password;
        EXPECT_FALSE(TLoginServerForm::Execute(QStringLiteral("ACC-7"), QStringLiteral("cloud.example.com"),
                                               QStringLiteral("/srv/acc7.cvqw"), QStringLiteral("ann"),
                                               QStringLiteral("pw"), password));
        EXPECT_TRUE(prompt.startsWith(QStringLiteral("Please enter the password for the file 'ACC-7'.")));
        ASSERT_EQ(script.Attempts().size(), 1u);
        EXPECT_TRUE(script.Attempts()[0].Messages.isEmpty());
        EXPECT_EQ(script.Attempts()[0].Errors, QStringList{c.Shown});
    }
}

} // namespace
