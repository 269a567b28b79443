// The user management window on a data file of a real Firebird server that
// the test starts: users added, edited, given a new password and deleted
// through the window's actions and dialogs, what a selection enables, the
// refusal to delete a connected user, the clipboard, and the prompt for a new
// administrator password as a queued call.

#include "FirebirdTestServer.h"
#include "Options.h"
#include "PasswordDialogTestSupport.h"
#include "ServerOptionsScope.h"
#include "UserManager.h"
#include "UserManagerForms.h"
#include "qvCorvellanSoftwareOptions.h"
#include "qvFIBConnection.h"
#include "qvTypes.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The apostrophe has to survive wherever the password is put into quoted text, such as an SQL
// literal, where it must be doubled.
const QString AdminPassword = QStringLiteral("admin'pw");

// Builds a running server, a data file and an open administrator connection for a test, and takes
// them down in an order that keeps the server alive until its users are gone.
class UserManagerFormTest : public TXoDBFileTest {
protected:
    void SetUp() override
    {
        TXoDBFileTest::SetUp();
        FServer = std::make_unique<TFirebirdTestServer>(FDir.FilePath(QStringLiteral("fbserver")), AdminPassword);
        // A fatal failure here leaves SetUp and skips the test body, but TearDown still runs, so
        // it has to cope with members that were not filled yet.
        ASSERT_TRUE(FServer->Started()) << FServer->Error().toStdString();
        FPath = MakeFile(QStringLiteral("shared.cvqw"));
        FServerOptions = std::make_unique<TServerOptionsScope>(FServer->Port());
        TCSOptions::Sole()->SetSYSDBAPassword(AdminPassword);
        // A counter takes the place of the real prompt, so no window opens and a test can tell how
        // often the prompt was run. The prompt set before is kept for TearDown.
        FOldPrompt = TUserManagerForm::SetChangeSYSDBAPasswordPrompt([this] { ++FPrompts; });
        FOldClipboard = QApplication::clipboard()->text();
        DBFile().ConnectToServer(FServer->Server(), FPath, QStringLiteral("SYSDBA"), AdminPassword, QString());
        ASSERT_TRUE(DBFile().Active());
    }
    void TearDown() override
    {
        // The data file is closed while its server still runs; FServer is reset further down.
        if (TXoDBFileBase::Sole(false))
            DBFile().TempClose();
        // The counting prompt captures this fixture, so it must be replaced before the fixture is
        // destroyed.
        TUserManagerForm::SetChangeSYSDBAPasswordPrompt(std::move(FOldPrompt));
        QApplication::clipboard()->setText(FOldClipboard);
        FServerOptions.reset();
        FServer.reset();
        TXoDBFileTest::TearDown();
    }

    std::unique_ptr<TUserManagerForm> NewForm()
    {
        return std::unique_ptr<TUserManagerForm>(TqvBaseForm::Create<TUserManagerForm>(nullptr));
    }
    // Gives the first column of the top-level lines in the order shown, so comparing with a list
    // checks both the users and their order.
    static QStringList Names(TUserManagerForm& AForm)
    {
        QStringList names;
        for (int i = 0; i < AForm.lvUsers()->topLevelItemCount(); ++i)
            names << AForm.lvUsers()->topLevelItem(i)->text(0);
        return names;
    }
    // Makes the user's line current, which is what the actions work on. The assertion returns from
    // this helper, not from the calling test; none or several matching lines count as a failure.
    static void Select(TUserManagerForm& AForm, const QString& AName)
    {
        const QList<QTreeWidgetItem*> found = AForm.lvUsers()->findItems(AName, Qt::MatchExactly, 0);
        ASSERT_EQ(found.size(), 1) << AName.toStdString();
        AForm.lvUsers()->setCurrentItem(found.first());
    }
    static QStringList Line(TUserManagerForm& AForm, const QString& AName)
    {
        // value(0) gives a null pointer when nothing is found, so an unknown user yields an empty
        // list instead of a failed access.
        QTreeWidgetItem* item = AForm.lvUsers()->findItems(AName, Qt::MatchExactly, 0).value(0);
        if (!item)
            return {};
        return {item->text(0), item->text(1), item->text(2), item->text(3)};
    }

    std::unique_ptr<TFirebirdTestServer> FServer;
    QString FPath;
    std::unique_ptr<TServerOptionsScope> FServerOptions;
    TUserManagerForm::TChangeSYSDBAPasswordPrompt FOldPrompt;
    QString FOldClipboard;
    int FPrompts = 0;
};

} // namespace

// The steps build on one another: JANE is added, renamed, given the password pw2, kept while
// connected, and deleted at the end. A step moved or removed changes what the later ones find.
TEST_F(UserManagerFormTest, UsersAreAddedEditedGivenAPasswordAndDeletedThroughTheActions)
{
    std::unique_ptr<TUserManagerForm> form = NewForm();
    EXPECT_EQ(Names(*form), QStringList{QStringLiteral("SYSDBA")});
    Select(*form, QStringLiteral("SYSDBA"));
    EXPECT_TRUE(form->actEdit()->isEnabled());
    EXPECT_TRUE(form->actChangePassword()->isEnabled());
    EXPECT_TRUE(form->actCopyToClipboard()->isEnabled());
    EXPECT_FALSE(form->actDelete()->isEnabled()) << "the administrator is never deleted";
    EXPECT_TRUE(form->memInfo()->toPlainText().contains(QStringLiteral("Username: SYSDBA")));
    EXPECT_TRUE(form->memInfo()->toPlainText().contains(QStringLiteral("/%1").arg(FServer->Port())))
        << "a port other than 3050 follows host and address";

    {
        // The script must exist before the action is triggered, because trigger returns after the
        // dialog has closed; the attempts are read afterwards.
        TDialogScript add;
        add.Inputs = {{{QStringLiteral("edtUserName"), QStringLiteral("JANE")},
                       {QStringLiteral("edtFullName"), QStringLiteral("Jane Doe")},
                       {QStringLiteral("edtPassword"), QStringLiteral("pw1")},
                       {QStringLiteral("edtConfirm"), QStringLiteral("pw1")}}};
        form->actAdd()->trigger();
        ASSERT_EQ(add.Attempts().size(), 1u);
        EXPECT_TRUE(add.Attempts()[0].Closed);
        EXPECT_TRUE(add.Attempts()[0].Errors.isEmpty())
            << add.Attempts()[0].Errors.join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_EQ(Line(*form, QStringLiteral("JANE")), (QStringList{QStringLiteral("JANE"), QStringLiteral("Jane Doe"),
                                                                QStringLiteral("Yes"), QStringLiteral("No")}));
    EXPECT_EQ(form->SelectedUser()->Username, QStringLiteral("JANE")) << "the new line is selected";
    EXPECT_TRUE(form->actDelete()->isEnabled());

    {
        TDialogScript edit;
        // Just the full name is typed, so the edit dialog must accept the other fields as it
        // filled them itself.
        edit.Inputs = {{{QStringLiteral("edtFullName"), QStringLiteral("Jane Roe")}}};
        form->actEdit()->trigger();
        ASSERT_EQ(edit.Attempts().size(), 1u);
        EXPECT_TRUE(edit.Attempts()[0].Closed);
    }
    EXPECT_EQ(Line(*form, QStringLiteral("JANE")).value(1), QStringLiteral("Jane Roe"));

    {
        TDialogScript password;
        password.Inputs = {{{QStringLiteral("edtPassword"), QStringLiteral("pw2")},
                            {QStringLiteral("edtConfirm"), QStringLiteral("pw2")}}};
        form->actChangePassword()->trigger();
        EXPECT_TRUE(password.Attempts().at(0).Closed);
    }
    {
        // The new password logs in, and a connected user is not deleted.
        auto jane = std::make_unique<TqvFIBConnection>(true);
        // Logging in with pw2 shows that the change reached the server and not just the window.
        // The connection stays open during the delete below, which is the reason for the refusal.
        jane->Open(FServer->Server() + QLatin1Char(':') + FPath, QStringLiteral("JANE"), QStringLiteral("pw2"), false);
        // No inputs are given: the refusal comes as a message, which the script records as its one
        // attempt.
        TDialogScript refused;
        form->actDelete()->trigger();
        ASSERT_EQ(refused.Attempts().size(), 1u);
        EXPECT_EQ(
            refused.Attempts()[0].Messages,
            QStringList{QStringLiteral("The user has connected to the server. It cannot be modified or deleted.")});
        EXPECT_TRUE(Names(*form).contains(QStringLiteral("JANE")));
        // Ends the connection, since the delete further down would otherwise be refused again.
        jane->Close();
    }

    form->actCopyToClipboard()->trigger();
    // JANE is still the selected user after the refused delete, so the copied text is hers.
    EXPECT_EQ(QApplication::clipboard()->text(), form->memInfo()->toPlainText());
    EXPECT_TRUE(QApplication::clipboard()->text().contains(QStringLiteral("Username: JANE")));

    // The question is asked with Yes first; No keeps the user, Yes deletes.
    for (const TModalResult answer : {mrNo, mrYes}) {
        // mrNo comes first in the loop because mrYes removes the user, after which there would be
        // no JANE to ask about.
        TqvFunctionDialogAnswerer answerer;
        QStringList questions;
        answerer.OnMessageBox = [&](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
            questions << ARequest.Text;
            EXPECT_EQ(ARequest.DefaultButton, TMsgDlgBtn::mbYes);
            AResult = answer;
            return true;
        };
        // Declared after the answerer, so it is destroyed first and does not outlive the object it
        // points to.
        TqvScopedDialogAnswerer scope(&answerer);
        form->actDelete()->trigger();
        EXPECT_EQ(questions, QStringList{QStringLiteral("Are you sure you want to delete 'JANE'?")});
    }
    EXPECT_EQ(Names(*form), QStringList{QStringLiteral("SYSDBA")});
    // Asks the database itself, as a line missing from the list would not prove that the stored
    // user is gone.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM T_User WHERE C_Name = 'JANE'")).toInt(), 0);
    // Whether a line is selected after the delete is left open; the window and the list just have
    // to agree about it.
    EXPECT_EQ(form->SelectedUser().has_value(), !form->lvUsers()->selectedItems().isEmpty());
}

// Runs the window under three settings. The prompt is due when the factory password is in use and
// the option is on, so {true, true} expects 1 and the other two cases expect 0.
TEST_F(UserManagerFormTest, TheFactoryAdministratorPasswordIsPromptedOnceTheWindowRuns)
{
    struct TCase {
        bool FactoryPassword;
        bool Option;
        int Prompts;
    };
    const bool oldOption = TOptions::Sole()->ChangeSYSDBAPasswordPrompt();
    for (const TCase& c : {TCase{true, true, 1}, TCase{true, false, 0}, TCase{false, true, 0}}) {
        // Starts the count anew, so a prompt from an earlier round cannot be taken for one of this
        // round.
        FPrompts = 0;
        // The password and the option are set before the window is made, so they hold both when it
        // is built and when a queued call runs.
        TCSOptions::Sole()->SetSYSDBAPassword(c.FactoryPassword ? TCSOptions::FactorySYSDBAPassword() : AdminPassword);
        TOptions::Sole()->SetChangeSYSDBAPasswordPrompt(c.Option);
        std::unique_ptr<TUserManagerForm> form = NewForm();
        EXPECT_EQ(FPrompts, 0) << "queued, not run while the window is made";
        // Delivers the queued call while the window still exists; up to here the count has to be
        // 0.
        QCoreApplication::processEvents();
        EXPECT_EQ(FPrompts, c.Prompts) << c.FactoryPassword << ' ' << c.Option;
        // A second pass would run a call that had been queued again, so an unchanged count shows
        // that the prompt does not repeat.
        QCoreApplication::processEvents();
        EXPECT_EQ(FPrompts, c.Prompts) << "once";
    }
    // The option belongs to a shared object that outlives the test, so its old value is put back.
    TOptions::Sole()->SetChangeSYSDBAPasswordPrompt(oldOption);
}
