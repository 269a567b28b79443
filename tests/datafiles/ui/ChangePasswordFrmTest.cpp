// The dialogs that set a password, worked offscreen: the old, new and confirm
// boxes, the shared multiple-users option, module passwords, and a user's own
// server password with the remembered copy of it.

#include "ChangePasswordFrm.h"
#include "FileOptions.h"
#include "GeneralFileOptions.h"
#include "PasswordDialogTestSupport.h"
#include "XoModulePasswords.h"
#include "XoMultiLang.h"
#include "XoRememberedPasswordManager.h"

#include <QCheckBox>
#include <QLabel>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString InvalidPasswordText = QStringLiteral("The password is invalid. Please re-enter it.");
const QString NotSameText = QStringLiteral("The passwords do not match. Please enter them again.");

// Keys the three texts by the object names of the boxes they go into. The same names come back as
// SelectedBox in the cases, so the spelling edtConfireNewPassword has to stay the same in both
// places.
TDialogInput Boxes(const QString& AOld, const QString& ANew, const QString& AConfirm)
{
    return {{QStringLiteral("edtOldPassword"), AOld},
            {QStringLiteral("edtNewPassword"), ANew},
            {QStringLiteral("edtConfireNewPassword"), AConfirm}};
}

class ChangePasswordFormTest : public TLocalServerDBFileTest {
protected:
    // Builds a new options object from the text in the table instead of asking the
    // TGlobalFileOptions singleton, so a change held only in memory does not count as stored.
    bool StoredIsPureFirebirdFile()
    {
        return TGlobalGeneralFileOptions(
                   Scalar(QStringLiteral("SELECT C_GeneralFileOptions FROM T_GlobalFileOptions")).toString())
            .IsPureFirebirdFile();
    }
};

// Each row runs the dialog once with one set of box texts. An empty Message stands for success:
// Execute must then return true and hand back NewPassword.
TEST_F(ChangePasswordFormTest, TheOldNewAndConfirmBoxesDecideTheOutcome)
{
    DBFile().Open(MakeFile(QStringLiteral("Team.cvqw")), QString());
    struct TCase {
        const char* Name;
        QString OldPassword; // the file's password now
        TDialogInput Input;
        QString Message; // shown on OK; empty when the dialog closes
        QString SelectedBox;
        QString NewPassword; // answered on OK
    };
    // In the second row the typed old password differs from the real one only in case. That is
    // enough for the message about an invalid password, the old box is selected, and the new
    // password is not handed back.
    const TCase cases[] = {
        {"no old password", QString(), Boxes(QString(), "abc", "abc"), QString(), QString(), "abc"},
        {"wrong old password", "s3cret", Boxes("S3CRET", "abc", "abc"), InvalidPasswordText, "edtOldPassword", {}},
        {"confirmation differs", "s3cret", Boxes("s3cret", "abc", "ABC"), NotSameText, "edtConfireNewPassword", {}},
        {"protection removed", "s3cret", Boxes("s3cret", QString(), QString()), QString(), QString(), QString()},
        {"changed", "s3cret", Boxes("s3cret", "n3w", "n3w"), QString(), QString(), "n3w"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TDialogScript script;
        // The title starts empty, so the title check fails in every row if the hook below never
        // runs, whatever the flag says.
        bool oldBoxEnabled = true;
        QString title;
        // The widgets are read inside the hook, because Execute hands back only a bool and the new
        // password.
        script.BeforeAttempts = [&](QDialog& AForm) {
            oldBoxEnabled = AForm.findChild<QLineEdit*>(QStringLiteral("edtOldPassword"))->isEnabled();
            title = AForm.findChild<QLabel*>(QStringLiteral("lblTitle"))->text();
        };
        script.Inputs = {c.Input};
        // A marker instead of an empty string: when protection is removed, an empty password is a
        // real answer and must be told apart from a variable nobody wrote to.
        QString newPassword = QStringLiteral("untouched");
        const bool ok = TChangePasswordForm::Execute(c.OldPassword, newPassword);
        EXPECT_EQ(ok, c.Message.isEmpty());
        // With no password on the file there is nothing to check, so the old box must be disabled.
        EXPECT_EQ(oldBoxEnabled, !c.OldPassword.isEmpty());
        EXPECT_EQ(title, QStringLiteral("Set the password to open the file 'Team.cvqw'."));
        // An assertion, because the next lines index the first attempt.
        ASSERT_EQ(script.Attempts().size(), 1u);
        EXPECT_EQ(script.Attempts()[0].Messages, c.Message.isEmpty() ? QStringList() : QStringList{c.Message});
        EXPECT_EQ(script.Attempts()[0].SelectedBox, c.SelectedBox);
        EXPECT_EQ(newPassword, ok ? c.NewPassword : QStringLiteral("untouched"));
    }
}

// The file's dialog says, from the text store, what its password protects in
// the file on the disk and what it does not; a module's dialog does not speak
// of the file.
TEST_F(ChangePasswordFormTest, TheFilePasswordDialogSaysWhatThePasswordProtectsOnTheDisk)
{
    DBFile().Open(MakeFile(QStringLiteral("Notes.cvqw")), QString());
    // The two dialogs take different arguments, so each call is wrapped in a function and the loop
    // treats them alike.
    const struct {
        const char* Name;
        std::function<void()> Execute;
        bool Shown;
    } dialogs[] = {
        {"the file's password",
         [] {
             QString newPassword;
             TChangePasswordForm::Execute(QString(), newPassword);
         },
         true},
        {"a module's password", [] { TChangeModulePasswordForm::Execute(TXoModuleKind::mkDiary); }, false},
    };
    for (const auto& dialog : dialogs) {
        SCOPED_TRACE(dialog.Name);
        TDialogScript script;
        // Starts as the opposite of what is expected, so the check after the call fails if the
        // hook never ran.
        bool shown = !dialog.Shown;
        QString text;
        script.BeforeAttempts = [&](QDialog& AForm) {
            const auto* note = AForm.findChild<QLabel*>(QStringLiteral("lblProtection"));
            // Inside a lambda this leaves only the hook, not the test. The flag then keeps its
            // opposite value and the check below fails as well.
            ASSERT_TRUE(note);
            // isVisibleTo tells whether the note would be seen if the form were shown, so the
            // answer does not depend on the form being on the screen.
            shown = note->isVisibleTo(&AForm);
            text = note->text();
        };
        dialog.Execute();
        EXPECT_EQ(shown, dialog.Shown);
        if (dialog.Shown) {
            // Compared with the text store rather than a literal, so a new wording there does not
            // break the test.
            EXPECT_EQ(text, TXoRSStore::Sole()->FilePasswordProtectionInfo());
        }
    }
}

TEST_F(ChangePasswordFormTest, TheMultipleUsersBoxWritesTheSharedOptionAtOnce)
{
    DBFile().Open(MakeFile(QStringLiteral("Shared.cvqw")), QString());
    // The final check proves something only if the option starts out false.
    ASSERT_FALSE(StoredIsPureFirebirdFile());
    TDialogScript script;
    bool panelShown = true;
    script.BeforeAttempts = [&](QDialog& AForm) {
        // A local file may not be kept plain: the panel is hidden.
        panelShown = AForm.findChild<QWidget*>(QStringLiteral("pnlIsPureFirebirdFile"))->isVisibleTo(&AForm);
        // click() works on a hidden box but does nothing on a disabled one, so the test also needs
        // the box to stay enabled inside the hidden panel.
        AForm.findChild<QCheckBox*>(QStringLiteral("cbIsPureFirebirdFile"))->click();
    };
    QString newPassword;
    // Cancelled: the option was stored all the same.
    EXPECT_FALSE(TChangePasswordForm::Execute(QString(), newPassword));
    EXPECT_FALSE(panelShown);
    // Read back from the table after a cancelled dialog, which shows that the write did not wait
    // for OK.
    EXPECT_TRUE(StoredIsPureFirebirdFile());
}

TEST_F(ChangePasswordFormTest, AFileOnAServerIsAlwaysKeptPlain)
{
    // Set before ConnectToServer, because in this fixture a server login opens this local file.
    TLocalServerDBFile::LocalFile() = MakeFile(QStringLiteral("OnServer.cvqw"));
    DBFile().ConnectToServer(QStringLiteral("db.example.com"), QStringLiteral("/data/team.cvqw"),
                             QStringLiteral("sysdba"), QStringLiteral("pw"), QString());
    TDialogScript script;
    // Both flags start as the opposite of the expected values, so a hook that never runs is
    // noticed.
    bool panelShown = true, ticked = false;
    script.BeforeAttempts = [&](QDialog& AForm) {
        panelShown = AForm.findChild<QWidget*>(QStringLiteral("pnlIsPureFirebirdFile"))->isVisibleTo(&AForm);
        ticked = AForm.findChild<QCheckBox*>(QStringLiteral("cbIsPureFirebirdFile"))->isChecked();
    };
    // Three empty boxes are a valid answer here: there is no old password, and none is being set.
    script.Inputs = {Boxes(QString(), QString(), QString())};
    QString newPassword;
    EXPECT_TRUE(TChangePasswordForm::Execute(QString(), newPassword));
    EXPECT_FALSE(panelShown);
    EXPECT_TRUE(ticked);
    EXPECT_TRUE(TGlobalFileOptions::Sole()->GeneralFileOptionsObj()->IsPureFirebirdFile());
}

TEST_F(ChangePasswordFormTest, AModulePasswordIsCheckedChangedAndStored)
{
    const QString path = MakeFile(QStringLiteral("Modules.cvqw"));
    DBFile().Open(path, QString());
    // The pointer is taken once and used again after the file is closed and reopened, so the test
    // relies on the singleton staying the same object.
    TXoModulePasswords3X* modules = TXoModulePasswords3X::Sole();
    {
        // The braces end this script before the second one below is made, so only one is alive at
        // a time.
        TDialogScript script;
        bool oldBoxEnabled = true, panelShown = true;
        QString section;
        script.BeforeAttempts = [&](QDialog& AForm) {
            oldBoxEnabled = AForm.findChild<QLineEdit*>(QStringLiteral("edtOldPassword"))->isEnabled();
            panelShown = AForm.findChild<QWidget*>(QStringLiteral("pnlIsPureFirebirdFile"))->isVisibleTo(&AForm);
            // The module dialog has to name the section of TChangePasswordForm, not one of its
            // own, so it finds its texts where the file's dialog does.
            section = static_cast<TqvBaseForm&>(AForm).LangSectionName();
            EXPECT_TRUE(static_cast<TqvBaseForm&>(AForm).IsExtraInstance());
        };
        script.Inputs = {Boxes(QString(), "n0tes", "n0tes")};
        EXPECT_TRUE(TChangeModulePasswordForm::Execute(TXoModuleKind::mkNotes));
        EXPECT_FALSE(oldBoxEnabled);
        EXPECT_FALSE(panelShown);
        EXPECT_EQ(section, QStringLiteral("TChangePasswordForm"));
    }
    // Closing and reopening makes the checks below depend on what reached the file, not on values
    // left in memory.
    DBFile().TempClose();
    DBFile().Open(path, QString());
    EXPECT_TRUE(modules->HasPassword(TXoModuleKind::mkNotes));
    EXPECT_TRUE(modules->IsValidPassword(TXoModuleKind::mkNotes, QStringLiteral("n0tes")));
    // A password on one module must not spill over to another.
    EXPECT_FALSE(modules->HasPassword(TXoModuleKind::mkDiary));

    TDialogScript script;
    // The old password is wrong only in case and the new one is empty. Had the old one been
    // accepted, the module's password would have been removed, which the last check would show.
    script.Inputs = {Boxes("N0TES", QString(), QString())};
    EXPECT_FALSE(TChangeModulePasswordForm::Execute(TXoModuleKind::mkNotes));
    EXPECT_EQ(script.Attempts()[0].Messages, QStringList{InvalidPasswordText});
    EXPECT_TRUE(modules->IsValidPassword(TXoModuleKind::mkNotes, QStringLiteral("n0tes")));
}

class TFakeUserManager : public IXoUserManager {
public:
    void ChangeUserPassword(const QString& AUsername, const QString& APassword, bool ASelfChange) override
    {
        // Throws before the call is recorded, so a refused change leaves Calls empty.
        if (Refuse)
            throw EqvDBException(QStringLiteral("The server refused the change"));
        // One call becomes one string of name, password and, for a self change, a last part, as in
        // "SYSDBA|new pw|self".
        Calls << AUsername + QLatin1Char('|') + APassword + (ASelfChange ? "|self" : "");
    }
    QStringList Calls;
    bool Refuse = false;
};

class SelfChangeUserPasswordTest : public ChangePasswordFormTest {
protected:
    void SetUp() override
    {
        ChangePasswordFormTest::SetUp();
        TXoDBFileServices::SetUserManager(FUsers);
        TLocalServerDBFile::LocalFile() = MakeFile(QStringLiteral("Users.cvqw"));
        // The name is given in small letters while the tests expect SYSDBA, so they also cover its
        // change to capitals.
        DBFile().ConnectToServer(Server, DatabaseFile, QStringLiteral("sysdba"), QStringLiteral("old pw"), QString());
    }
    const QString Server = QStringLiteral("db.example.com");
    const QString DatabaseFile = QStringLiteral("/data/team.cvqw");
    // Shared with the services, so a test can still set Refuse and read Calls after handing the
    // object over.
    std::shared_ptr<TFakeUserManager> FUsers = std::make_shared<TFakeUserManager>();
};

TEST_F(SelfChangeUserPasswordTest, OKIsEnabledOnlyForAConfirmedNonEmptyPassword)
{
    TSelfChangeUserPasswordForm form(nullptr);
    // Built only as a measure: the other form must be lower than this one by more than the height
    // of the tip.
    TChangePasswordForm fileForm(nullptr, QString());
    EXPECT_FALSE(form.lblTitle()->isVisibleTo(&form));
    EXPECT_FALSE(form.lblTip()->isVisibleTo(&form));
    // The hidden parts take no room.
    EXPECT_LT(form.sizeHint().height(), fileForm.sizeHint().height() - fileForm.lblTip()->sizeHint().height());
    const struct {
        const char* New;
        const char* Confirm;
        bool Enabled;
    } cases[] = {{"", "", false}, {"abc", "", false}, {"", "abc", false}, {"abc", "ABC", false}, {"abc", "abc", true}};
    // One form serves all rows, so the button must also follow the change from the row before. The
    // first row shows that two equal but empty boxes are not enough.
    for (const auto& c : cases) {
        form.edtNewPassword()->setText(QString::fromUtf8(c.New));
        form.edtConfireNewPassword()->setText(QString::fromUtf8(c.Confirm));
        EXPECT_EQ(form.btnOK()->isEnabled(), c.Enabled) << c.New << "/" << c.Confirm;
    }
}

TEST_F(SelfChangeUserPasswordTest, TheRememberedPasswordChangesOnlyWhenItWasTheOldOne)
{
    struct TCase {
        const char* Name;
        QString Remembered;
        QString RememberedAfter;
    };
    const TCase cases[] = {
        {"remembered the old one", "old pw", "new pw"},
        {"remembered another", "something else", "something else"},
        {"nothing remembered", QString(), QString()},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The row before ended with the new password in place, so without this the next row's old
        // password would be refused.
        DBFile().SetUserPassword(QStringLiteral("old pw"));
        FUsers->Calls.clear();
        TXoRememberedPasswordManager::SavePasswordForUser(Server, DatabaseFile, QStringLiteral("SYSDBA"), c.Remembered);
        TDialogScript script;
        script.Inputs = {Boxes("old pw", "new pw", "new pw")};
        EXPECT_TRUE(TSelfChangeUserPasswordForm::Execute());
        EXPECT_EQ(FUsers->Calls, QStringList{QStringLiteral("SYSDBA|new pw|self")});
        // The open connection's own copy must follow the change whatever was remembered.
        EXPECT_EQ(DBFile().UserPassword(), QStringLiteral("new pw"));
        EXPECT_EQ(TXoRememberedPasswordManager::GetPasswordForUser(Server, DatabaseFile, QStringLiteral("SYSDBA")),
                  c.RememberedAfter);
    }
}

TEST_F(SelfChangeUserPasswordTest, AWrongOldPasswordOrARefusingServerChangesNothing)
{
    TXoRememberedPasswordManager::SavePasswordForUser(Server, DatabaseFile, QStringLiteral("SYSDBA"),
                                                      QStringLiteral("old pw"));
    {
        TDialogScript script;
        script.Inputs = {Boxes("OLD PW", "new pw", "new pw")};
        EXPECT_FALSE(TSelfChangeUserPasswordForm::Execute());
        EXPECT_EQ(script.Attempts()[0].Messages, QStringList{InvalidPasswordText});
        EXPECT_EQ(script.Attempts()[0].SelectedBox, QStringLiteral("edtOldPassword"));
    }
    FUsers->Refuse = true;
    TDialogScript script;
    script.Inputs = {Boxes("old pw", "new pw", "new pw")};
    EXPECT_THROW(TSelfChangeUserPasswordForm::Execute(), EqvDBException);
    // Covers both halves of the test: the wrong old password never reached the manager, and the
    // refusal recorded nothing.
    EXPECT_TRUE(FUsers->Calls.isEmpty());
    // The session's password and the remembered one both keep the old value, so neither may be
    // updated before the server has accepted the change.
    EXPECT_EQ(DBFile().UserPassword(), QStringLiteral("old pw"));
    EXPECT_EQ(TXoRememberedPasswordManager::GetPasswordForUser(Server, DatabaseFile, QStringLiteral("SYSDBA")),
              QStringLiteral("old pw"));
}

} // namespace
