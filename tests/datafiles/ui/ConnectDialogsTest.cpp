// The start form, the connect dialogs, the read-only question and the product
// file dialogs, offscreen: what enables OK, how remembered values and a
// server-information answer fill the fields, the test connection on OK (with
// a data-file class whose server logins open a local file, and on a real
// Firebird server), what each dialog hands back and remembers.

#include "AppInfo.h"
#include "CloudServer.h"
#include "ConnectToServerFrm.h"
#include "FirebirdTestServer.h"
#include "LoopbackHttpServer.h"
#include "MRUItemsManager.h"
#include "Options.h"
#include "PasswordDialogTestSupport.h"
#include "QueryOpenReadOnlyFileFrm.h"
#include "StartupFrm.h"
#include "XoDialogFactory.h"
#include "XoRememberedPasswordManager.h"
#include "qvCorvellanSoftwareOptions.h"
#include "qvFileUtils.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Answers the dialogs: message boxes are recorded, each modal form goes to
// the handler of its class name (none: cancelled), common dialogs get a file name.
class TAnswers {
public:
    TAnswers()
    {
        // Every message box is answered with OK and its text is kept, so a test can compare the
        // exact messages in order.
        FAnswerer.OnMessageBox = [this](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
            Messages << ARequest.Text;
            AResult = mrOk;
            return true;
        };
        // The form's class name picks the handler, so the keys of FormHandlers must match the
        // class names exactly.
        FAnswerer.OnModalForm = [this](QDialog& AForm, TModalResult& AResult) {
            Forms << QString::fromLatin1(AForm.metaObject()->className());
            auto handler = FormHandlers.find(Forms.last());
            if (handler == FormHandlers.end()) {
                AResult = mrCancel;
                return true;
            }
            // The handler works the form's own buttons and the outcome is then read from the form.
            // A handler that never gets OK accepted therefore counts as a cancel.
            handler->second(AForm);
            AResult = AForm.result() == mrOk ? mrOk : mrCancel;
            return true;
        };
        FAnswerer.OnCommonDialog = [this](TqvCommonDialog& ADialog, bool& AAccepted) {
            auto* dialog = qobject_cast<TqvFileDialog*>(&ADialog);
            // Logged before the answer is written, so this is the name the dialog proposed. A
            // dialog that is not a file dialog logs an empty string and is refused.
            FileDialogs << (dialog ? dialog->FileName() : QString());
            // An empty FileAnswer means the user cancels the file dialog.
            AAccepted = !FileAnswer.isEmpty() && dialog;
            if (AAccepted)
                dialog->SetFileName(FileAnswer);
            return true;
        };
        TUIUtils::SetExceptionHandler([this](std::exception_ptr AError) { Errors << ErrorMessageOf(AError); });
    }
    // The handler holds a pointer to this object, so it has to be removed before the object is
    // gone.
    ~TAnswers() { TUIUtils::SetExceptionHandler({}); }

    QStringList Messages;
    QStringList Forms;
    QStringList FileDialogs;
    QStringList Errors;
    QString FileAnswer;
    std::map<QString, std::function<void(QDialog&)>> FormHandlers;

private:
    TqvFunctionDialogAnswerer FAnswerer;
    // Declared after FAnswerer, so it is destroyed first and does not outlive the answerer it
    // points to. It is already in place when the constructor body fills in the callbacks.
    TqvScopedDialogAnswerer FScope{&FAnswerer};
};

// Sets the text as code does, not as a user does: Qt sends textChanged for it but not textEdited.
// Whatever depends on textEdited needs the signal sent separately.
void Type(QComboBox* AEdit, const QString& AText)
{
    AEdit->setEditText(AText);
}

class ConnectDialogsTest : public TLocalServerDBFileTest {
protected:
    void SetUp() override
    {
        TLocalServerDBFileTest::SetUp();
        // Server logins in these tests open this file, so it must exist before a dialog tries to
        // connect.
        TLocalServerDBFile::LocalFile() = MakeFile(QStringLiteral("server side.cvqw"));
    }
    void TearDown() override
    {
        // The address is a static setting that outlives the test, and one test points it at a
        // loopback server that is gone by now.
        TCloudServerSettings::SetServerInfoUrl(QString());
        TLocalServerDBFileTest::TearDown();
    }
    // Fills three stores: the file last used on a server, the login last used for that file, and
    // the password of that user. The dialog can then go from a server name to a full login.
    static void Remember(const QString& AServer, const QString& AFile, const QString& AUser, const QString& APassword)
    {
        TXoRememberedPasswordManager::SaveDatabaseFileForConnectServer(AServer, AFile);
        TXoRememberedPasswordManager::SaveUsernameAndPasswordForConnectServer(AServer, AFile, AUser, APassword);
        TXoRememberedPasswordManager::SavePasswordForUser(AServer, AFile, AUser, APassword);
    }
};

} // namespace

TEST_F(ConnectDialogsTest, TheServerDialogFillsRememberedValuesAndEnablesOkOnlyWhenComplete)
{
    Remember(QStringLiteral("srv"), QStringLiteral("/d.cvqw"), QStringLiteral("JO"), QStringLiteral("pw-jo"));
    // This user gets a password only, not a place as the last login. JO is therefore still the one
    // filled in for the server, and this password appears only when the name AL is entered.
    TXoRememberedPasswordManager::SavePasswordForUser(QStringLiteral("srv"), QStringLiteral("/d.cvqw"),
                                                      QStringLiteral("AL"), QStringLiteral("pw-al"));
    // The options are set before the form is created, because the checks right after its creation
    // expect them in the fields.
    TOptions::Sole()->SetRememberServerPassword(true);
    TOptions::Sole()->SetServerID(QStringLiteral("office"));
    std::unique_ptr<TConnectToServerForm> form(TqvBaseForm::Create<TConnectToServerForm>(nullptr));
    EXPECT_EQ(form->edtServerID()->currentText(), QStringLiteral("office"));
    EXPECT_TRUE(form->btnGetServerInfo()->isEnabled());
    EXPECT_FALSE(form->btnOK()->isEnabled());
    EXPECT_TRUE(form->cbRememberPassword()->isChecked());

    // One entry sets off the whole chain: the server gives the file, the file gives the user, and
    // the user gives the password. That completes the form and enables OK.
    Type(form->edtServer(), QStringLiteral("srv"));
    EXPECT_EQ(form->edtDatabaseFile()->currentText(), QStringLiteral("/d.cvqw"));
    EXPECT_EQ(form->edtUsername()->currentText(), QStringLiteral("JO"));
    EXPECT_EQ(form->edtPassword()->text(), QStringLiteral("pw-jo"));
    EXPECT_TRUE(form->btnOK()->isEnabled());
    Type(form->edtUsername(), QStringLiteral("AL"));
    EXPECT_EQ(form->edtPassword()->text(), QStringLiteral("pw-al"));

    // Empties one field at a time while the others stay filled, so each is shown to be needed on
    // its own.
    for (QWidget* field : std::initializer_list<QWidget*>{form->edtServer(), form->edtDatabaseFile(),
                                                          form->edtUsername(), form->edtPassword()}) {
        // Null for the password, which is a plain line edit, so the lines below have two ways to
        // read and write a field.
        auto* combo = qobject_cast<QComboBox*>(field);
        const QString old = combo ? combo->currentText() : form->edtPassword()->text();
        // Two spaces must count as empty in the combo boxes; the password is really cleared.
        combo ? combo->setEditText(QStringLiteral("  ")) : form->edtPassword()->clear();
        EXPECT_FALSE(form->btnOK()->isEnabled()) << field->objectName().toStdString();
        // The old text goes back before the next round. Otherwise OK would stay disabled because
        // of this field and the next check would prove nothing.
        combo ? combo->setEditText(old) : form->edtPassword()->setText(old);
        EXPECT_TRUE(form->btnOK()->isEnabled()) << field->objectName().toStdString();
    }
    Type(form->edtServerID(), QString());
    EXPECT_FALSE(form->btnGetServerInfo()->isEnabled());

    // A typed lower-case user name becomes capitals.
    form->edtUsername()->lineEdit()->clear();
    form->edtUsername()->lineEdit()->insert(QStringLiteral("al"));
    // Qt reserves this signal for edits by the user and does not send it for setText, so it is
    // sent by hand here.
    emit form->edtUsername()->lineEdit()->textEdited(form->edtUsername()->lineEdit()->text());
    EXPECT_EQ(form->edtUsername()->currentText(), QStringLiteral("AL"));

    // The server and its ID stay for the next time, the entries are remembered.
    form.reset();
    // OK was never pressed, so closing the form is enough to save the server and the list.
    EXPECT_EQ(TOptions::Sole()->Server(), QStringLiteral("srv"));
    QStringList servers;
    TMRUItemsManager::LoadMRUServers(servers);
    EXPECT_EQ(servers, QStringList{QStringLiteral("srv")});
    std::unique_ptr<TConnectToServerForm> again(TqvBaseForm::Create<TConnectToServerForm>(nullptr));
    EXPECT_EQ(again->edtServer()->currentText(), QStringLiteral("srv"));
    // Saving and filling in again must not list the same server twice.
    EXPECT_EQ(again->edtServer()->count(), 1);
}

TEST_F(ConnectDialogsTest, OkTriesTheConnectionTellsErrorsAndRemembersTheLogin)
{
    TAnswers answers;
    int attempt = 0;
    // One entry is used up by each login attempt. A database exception is shown with its own text,
    // the other error is replaced by a general message naming the server, and with the list empty
    // the third attempt succeeds.
    QStringList failures = {QStringLiteral("db"), QStringLiteral("other")};
    TLocalServerDBFile::Failure() = [&] {
        if (failures.isEmpty())
            return;
        const QString kind = failures.takeFirst();
        if (kind == QLatin1String("db"))
            throw EqvDBException(QStringLiteral("The server refused the login."));
        throw std::runtime_error("socket error");
    };
    answers.FormHandlers[QStringLiteral("TConnectToServerForm")] = [&](QDialog& ADialog) {
        auto& form = static_cast<TConnectToServerForm&>(ADialog);
        form.cbRememberPassword()->setChecked(true);
        form.edtPassword()->setText(QStringLiteral("pw"));
        // The limit keeps a dialog that never accepts from looping for ever. Two clicks fail and
        // the third succeeds, so the counter ends at 3, which is checked after the call.
        for (attempt = 0; attempt < 3 && form.result() != mrOk; ++attempt)
            form.btnOK()->click();
    };
    QString server = QStringLiteral("srv");
    QString file = QStringLiteral("/d.cvqw");
    // Given in small letters and expected back as JO.
    QString user = QStringLiteral("jo");
    QString password;
    ASSERT_TRUE(TConnectToServerForm::Execute(server, file, user, password));
    EXPECT_EQ(attempt, 3);
    EXPECT_EQ(answers.Messages, (QStringList{QStringLiteral("The server refused the login."),
                                             QStringLiteral("Cannot connect to server 'srv'.")}));
    EXPECT_EQ(server, QStringLiteral("srv"));
    EXPECT_EQ(file, QStringLiteral("/d.cvqw"));
    EXPECT_EQ(user, QStringLiteral("JO"));
    EXPECT_EQ(password, QStringLiteral("pw"));
    EXPECT_EQ(TXoRememberedPasswordManager::GetDatabaseFileForConnectServer(QStringLiteral("srv")),
              QStringLiteral("/d.cvqw"));
    EXPECT_EQ(TXoRememberedPasswordManager::GetPasswordForUser(QStringLiteral("srv"), QStringLiteral("/d.cvqw"),
                                                               QStringLiteral("JO")),
              QStringLiteral("pw"));

    // Without "Remember password" the remembered password is forgotten.
    answers.FormHandlers[QStringLiteral("TConnectToServerForm")] = [&](QDialog& ADialog) {
        // No password is typed this time: the variables still hold the login handed back by the
        // first call, and that is enough for OK.
        auto& form = static_cast<TConnectToServerForm&>(ADialog);
        form.cbRememberPassword()->setChecked(false);
        form.btnOK()->click();
    };
    ASSERT_TRUE(TConnectToServerForm::Execute(server, file, user, password));
    EXPECT_TRUE(TXoRememberedPasswordManager::GetPasswordForUser(QStringLiteral("srv"), QStringLiteral("/d.cvqw"),
                                                                 QStringLiteral("JO"))
                    .isEmpty());
    // The state of the box is itself remembered as an option, apart from the password.
    EXPECT_FALSE(TOptions::Sole()->RememberServerPassword());
}

TEST_F(ConnectDialogsTest, GetServerInfoAsksTheEndpointAndFillsOnlyValidAnswers)
{
    TLoopbackHttpServer http;
    // The address ends in a prefix, and the coded server ID is added straight after it.
    TCloudServerSettings::SetServerInfoUrl(http.BaseUrl() + QStringLiteral("/u/info_"));
    // With remote access off the local address of the answer must be taken, even though the answer
    // has both.
    TOptions::Sole()->SetRemoteAccessPrompt(false);
    std::unique_ptr<TConnectToServerForm> form(TqvBaseForm::Create<TConnectToServerForm>(nullptr));
    Type(form->edtServerID(), QStringLiteral("my id"));
    http.QueueAnswer(200, "[General]\r\nIP=203.0.113.7\r\nLocalIP=192.168.1.5\r\nDBPort=3051\r\n"
                          "DBFile=/srv/team.cvqw\r\n");
    form->btnGetServerInfo()->click();
    // An assertion, because the next lines index the first request.
    ASSERT_EQ(http.Requests().size(), 1);
    EXPECT_EQ(http.Requests()[0].Method, "GET");
    // The ID goes out as two hex digits for each byte: m is 6D, y is 79, the space is 20, i is 69
    // and d is 64. The space therefore needs no other escaping.
    EXPECT_EQ(http.Requests()[0].Target, "/u/info_6D79206964");
    // The port follows the address after a slash.
    EXPECT_EQ(form->edtServer()->currentText(), QStringLiteral("192.168.1.5/3051"));
    EXPECT_EQ(form->edtDatabaseFile()->currentText(), QStringLiteral("/srv/team.cvqw"));

    // Ticking remote access asks again and takes the remote address.
    http.QueueAnswer(200, "[General]\r\nIP=203.0.113.7\r\nLocalIP=192.168.1.5\r\n");
    form->cbRemoteAccess()->click();
    // This answer has no DBPort, so the address stands alone, with no slash and no port left over
    // from the answer before.
    EXPECT_EQ(form->edtServer()->currentText(), QStringLiteral("203.0.113.7"));

    // A bad host, a bad port or a failed request change nothing.
    http.QueueAnswer(200, "[General]\r\nIP=evil/host\r\n");
    // The slash would be read as the start of a port, so a host containing one is refused.
    form->btnGetServerInfo()->click();
    http.QueueAnswer(200, "[General]\r\nIP=203.0.113.8\r\nDBPort=99999\r\n");
    // The host is fine here, but 99999 is above 65535, the highest port number, so the whole
    // answer is dropped.
    form->btnGetServerInfo()->click();
    http.QueueAnswer(500, "[General]\r\nIP=203.0.113.9\r\n");
    // The body is a good answer and only the status is wrong, so the status has to be looked at
    // before the body is used.
    form->btnGetServerInfo()->click();
    EXPECT_EQ(form->edtServer()->currentText(), QStringLiteral("203.0.113.7"));
    // One request for the first click, one for the tick and three for the refused answers. The
    // count shows that those three were really fetched, not skipped.
    EXPECT_EQ(http.Requests().size(), 5);
}

TEST_F(ConnectDialogsTest, TheCloudDialogChecksTheAccountIDAndHandsBackTheHostedLogin)
{
    TXoRememberedPasswordManager::SavePasswordForCloudUser(QStringLiteral("12-AB"), QStringLiteral("AL"),
                                                           QStringLiteral("pw-al"));
    TOptions::Sole()->SetRememberCloudPassword(true);
    {
        std::unique_ptr<TConnectToCloudForm> form(TqvBaseForm::Create<TConnectToCloudForm>(nullptr));
        // The password and user are filled first, so in the loop below only the account ID can
        // keep OK disabled.
        form->edtPassword()->setText(QStringLiteral("pw"));
        Type(form->edtUsername(), QStringLiteral("JO"));
        // A valid ID is a number, one dash and a second part, as in 12-AB. These lack the dash,
        // lack the second part, start with a letter, lack the number, or have one dash too many.
        for (const char* id : {"12", "12-", "x-AB", "-AB", "1-2-3"}) {
            Type(form->edtCloudAccountID(), QString::fromLatin1(id));
            EXPECT_FALSE(form->btnOK()->isEnabled()) << id;
        }
        Type(form->edtCloudAccountID(), QStringLiteral("12-AB"));
        EXPECT_TRUE(form->btnOK()->isEnabled());
        Type(form->edtUsername(), QStringLiteral("AL"));
        EXPECT_EQ(form->edtPassword()->text(), QStringLiteral("pw-al")) << "the remembered password of that user";
    }
    // The form above is gone at the end of its block, and closing it saved the ID although OK was
    // not pressed.
    EXPECT_EQ(TOptions::Sole()->CloudAccountID(), QStringLiteral("12-AB"));

    TAnswers answers;
    bool fail = true;
    TLocalServerDBFile::Failure() = [&] {
        // exchange returns the old value and stores false, so only the first login throws.
        if (std::exchange(fail, false))
            throw std::runtime_error("no route");
    };
    answers.FormHandlers[QStringLiteral("TConnectToCloudForm")] = [](QDialog& ADialog) {
        auto& form = static_cast<TConnectToCloudForm&>(ADialog);
        EXPECT_EQ(form.edtUsername()->currentText(), QStringLiteral("AL")) << "given without the account prefix";
        form.edtPassword()->setText(QStringLiteral("pw2"));
        form.btnOK()->click();
        // The first click meets the failure and leaves the form open; the second one connects.
        form.btnOK()->click();
    };
    QString account = QStringLiteral("12-AB");
    QString server;
    QString file;
    // The caller passes the full hosted name, while the dialog must show only the user's part of
    // it and put the account back when it returns.
    QString user = TCloudServer::GetActualUserName(QStringLiteral("12-AB"), QStringLiteral("AL"));
    QString password;
    ASSERT_TRUE(TConnectToCloudForm::Execute(account, server, file, user, password));
    EXPECT_EQ(answers.Messages, QStringList{QStringLiteral("Cannot connect to cloud account '12-AB'.")});
    // Server and file went in empty, so both must have been worked out from the account ID alone.
    EXPECT_EQ(server, TCloudServer::GetActualServer(QStringLiteral("12-AB")));
    EXPECT_EQ(file, TCloudServer::GetActualFilePathName(QStringLiteral("12-AB")));
    EXPECT_EQ(user, TCloudServer::GetActualUserName(QStringLiteral("12-AB"), QStringLiteral("AL")));
    EXPECT_EQ(password, QStringLiteral("pw2"));
    // Stored under the short user name, replacing the password saved at the start of the test.
    EXPECT_EQ(TXoRememberedPasswordManager::GetPasswordForCloudUser(QStringLiteral("12-AB"), QStringLiteral("AL")),
              QStringLiteral("pw2"));
}

TEST_F(ConnectDialogsTest, TheStartFormOffersUsableRecentEntriesAndStartsAConnectOnce)
{
    {
        // Neither flag is set and nothing has been saved as recent, so this is the form in its
        // simplest state.
        std::unique_ptr<TStartupForm> plain(
            TqvBaseForm::Create<TStartupForm>(nullptr, TStartupFileDialogs{}, false, false));
        EXPECT_EQ(plain->RecentFilesPopupMenu(), nullptr) << "no usable entry: a plain button";
        EXPECT_EQ(plain->btnOpenFile()->menu(), nullptr);
        EXPECT_EQ(plain->windowTitle(), TAppInfo::ProductName());
        EXPECT_EQ(plain->lblPrompt()->text(),
                  QStringLiteral("In order to use %1, you need to open an existing file or create a new file.")
                      .arg(TAppInfo::ProductName()));
    }
    const QString local = TLocalServerDBFile::LocalFile();
    // Four entries go in and three are expected back. The local file that does not exist is
    // dropped, while the server and cloud entries stay, as they are not tried out just to fill a
    // menu.
    TOptions::Sole()->SaveRecentFiles({FilePath(QStringLiteral("gone.cvqw")), local,
                                       QStringLiteral("unreachable/3051:/srv/team.cvqw"),
                                       QStringLiteral("Cloud|12-AB|:")});
    TStartupFileDialogs dialogs;
    // Stands in for the dialog that asks for a new file, so pressing the button gives a fixed name
    // at once.
    dialogs.ExecuteNewDialog = [](QString& AFile) {
        AFile = QStringLiteral("/new.cvqw");
        return true;
    };
    std::unique_ptr<TStartupForm> form(TqvBaseForm::Create<TStartupForm>(nullptr, dialogs, false, false));
    ASSERT_NE(form->RecentFilesPopupMenu(), nullptr);
    QStringList offered;
    for (QAction* action : form->RecentFilesPopupMenu()->actions())
        offered << action->text();
    EXPECT_EQ(offered,
              (QStringList{local, QStringLiteral("unreachable/3051:/srv/team.cvqw"), QStringLiteral("Cloud|12-AB|:")}));
    // The second entry is the one on a server. It is split at the colon after the port:
    // "unreachable/3051" becomes the server and "/srv/team.cvqw" the file.
    form->RecentFilesPopupMenu()->actions().at(1)->trigger();
    EXPECT_EQ(form->result(), mrOk);
    EXPECT_EQ(form->Server(), QStringLiteral("unreachable/3051"));
    EXPECT_EQ(form->FilePathName(), QStringLiteral("/srv/team.cvqw"));
    EXPECT_FALSE(form->CreateNewFile());

    // The same form is used again after it has already been accepted, so the new choice must
    // replace the file and turn CreateNewFile on.
    form->btnNewFile()->click();
    EXPECT_EQ(form->FilePathName(), QStringLiteral("/new.cvqw"));
    EXPECT_TRUE(form->CreateNewFile());

    // Asked to connect: the connect dialog comes once the form shows, once.
    TAnswers answers;
    // The second flag asks for a connect dialog and the first one picks which: true gives the
    // server dialog, while false, used further down, gives the cloud one.
    std::unique_ptr<TStartupForm> connecting(TqvBaseForm::Create<TStartupForm>(nullptr, dialogs, true, true));
    connecting->show();
    EXPECT_TRUE(answers.Forms.isEmpty()) << "queued, not run at once";
    // Runs the queued call. Without it the connect dialog would never come up in the test.
    QCoreApplication::processEvents();
    connecting->hide();
    // Showing the form a second time must not queue the dialog again, so after the next round of
    // events there is still a single entry in Forms.
    connecting->show();
    QCoreApplication::processEvents();
    connecting->hide();
    EXPECT_EQ(answers.Forms, QStringList{QStringLiteral("TConnectToServerForm")});

    std::unique_ptr<TStartupForm> cloud(TqvBaseForm::Create<TStartupForm>(nullptr, dialogs, false, true));
    cloud->show();
    QCoreApplication::processEvents();
    cloud->hide();
    // value() gives an empty string when there is no second entry, so a missing dialog fails the
    // check instead of stopping the program.
    EXPECT_EQ(answers.Forms.value(1), QStringLiteral("TConnectToCloudForm"));
}

TEST_F(ConnectDialogsTest, AReadOnlyFileIsClearedOrCopiedAndAFailedCopyKeepsTheQuestionOpen)
{
    const QString file = FDir.WriteFile(QStringLiteral("team.cvqw"), "content");
    ASSERT_TRUE(TFileUtils::SetFileReadOnly(file, true));
    {
        // Made with no TAnswers in place, as clearing the attribute needs no further dialog.
        std::unique_ptr<TQueryOpenReadOnlyFileForm> form(
            TqvBaseForm::Create<TQueryOpenReadOnlyFileForm>(nullptr, file));
        EXPECT_EQ(form->lblPrompt()->text(), QStringLiteral("'%1'\r\nis a read only file.").arg(file));
        EXPECT_TRUE(form->rbClearReadOnly()->isChecked());
        EXPECT_TRUE(form->rbClearReadOnly()->isEnabled());
        EXPECT_FALSE(form->actBrowse()->isEnabled());
        EXPECT_TRUE(TFileUtils::IsReadOnlyFile(file)) << "the trial leaves the attribute";
        form->btnOK()->click();
        EXPECT_EQ(form->result(), mrOk);
        EXPECT_EQ(form->File(), file);
        EXPECT_FALSE(TFileUtils::IsReadOnlyFile(file));
    }
    // The first part cleared the attribute, so it has to be set again for the copy.
    ASSERT_TRUE(TFileUtils::SetFileReadOnly(file, true));
    TAnswers answers;
    std::unique_ptr<TQueryOpenReadOnlyFileForm> form(TqvBaseForm::Create<TQueryOpenReadOnlyFileForm>(nullptr, file));
    // A copy into a missing folder fails: told, the question stays.
    answers.FileAnswer = FilePath(QStringLiteral("missing/copy.cvqw"));
    // FileAnswer has to be set before this click, because choosing the copy opens the file dialog
    // at once.
    form->rbMakeCopy()->click();
    EXPECT_TRUE(form->actBrowse()->isEnabled());
    EXPECT_EQ(answers.FileDialogs, QStringList{FilePath(QStringLiteral("Copy of team.cvqw"))})
        << "choosing the copy browses at once, proposing the copy's name";
    // The folder does not exist, so the copy fails, one message appears and the form must not be
    // accepted.
    form->btnOK()->click();
    EXPECT_NE(form->result(), mrOk);
    ASSERT_EQ(answers.Messages.size(), 1);
    EXPECT_TRUE(answers.Messages[0].startsWith(
        QStringLiteral("Cannot copy file '%1' to '%2'.\r\nPossible cause(s):\r\n").arg(file, answers.FileAnswer)));

    answers.FileAnswer = FilePath(QStringLiteral("copy.cvqw"));
    // Browsing again replaces the target that failed, and the same form can then be accepted.
    form->actBrowse()->trigger();
    form->btnOK()->click();
    EXPECT_EQ(form->result(), mrOk);
    EXPECT_EQ(form->File(), FilePath(QStringLiteral("copy.cvqw")));
    QFile copy(form->File());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), "content");
    // A copied file can take over the attribute of its source, but the one handed back has to be
    // writable.
    EXPECT_FALSE(TFileUtils::IsReadOnlyFile(form->File()));
    EXPECT_TRUE(TFileUtils::IsReadOnlyFile(file)) << "the original is left as it was";
    // Leaves no read-only file behind in the test's folder.
    TFileUtils::SetFileReadOnly(file, false);
}

TEST_F(ConnectDialogsTest, TheProductFileDialogsCarryTheirFiltersTitlesAndOptions)
{
    // Made without a parent, so the unique_ptr is the only owner. The same goes for the other
    // dialogs below.
    std::unique_ptr<TqvOpenDialog> openBackup(TXoDialogFactory::CreateOpenXoBackupFileDialog(nullptr, FDir.Path()));
    EXPECT_EQ(openBackup->Filter(),
              QStringLiteral("Corvellan Organizer Backup Files (*.cvqwbak;*.cvqw;*.cvqwbak;*.cvq)|"
                             "*.cvqwbak;*.cvqw;*.cvqwbak;*.cvq"));
    // The filter text separates its patterns with semicolons and repeats them after a bar; Qt
    // wants a single entry with the patterns in brackets and spaces between them.
    EXPECT_EQ(openBackup->NameFilters(),
              QStringList{QStringLiteral("Corvellan Organizer Backup Files (*.cvqwbak *.cvqw *.cvqwbak *.cvq)")});
    EXPECT_EQ(openBackup->DefaultExt(), QStringLiteral("cvqwbak"));
    EXPECT_EQ(openBackup->InitialDir(), FDir.Path());
    EXPECT_EQ(openBackup->Options(), TDialogFactory::OpenOptions());
    std::unique_ptr<TqvSaveDialog> saveBackup(TXoDialogFactory::CreateSaveXoBackupFileDialog(nullptr));
    EXPECT_EQ(saveBackup->Filter(), QStringLiteral("Corvellan Organizer Backup Files (*.cvqwbak)|*.cvqwbak"));
    EXPECT_EQ(saveBackup->Options(), TDialogFactory::SaveOptions());
    std::unique_ptr<TqvSaveDialog> saveFile(TXoDialogFactory::CreateSaveXoFileDialog(nullptr));
    EXPECT_EQ(saveFile->Filter(), QStringLiteral("Corvellan Organizer Files (*.cvqw)|*.cvqw"));
    EXPECT_EQ(saveFile->Title(), QStringLiteral("New"));
    EXPECT_EQ(saveFile->DefaultExt(), QStringLiteral("cvqw"));
    std::unique_ptr<TqvOpenDialog> holidays(TXoDialogFactory::CreateOpenHolidayFileDialog(nullptr));
    EXPECT_EQ(holidays->Filter(), QStringLiteral("Corvellan Organizer Holiday Files (*.zqk)|*.zqk"));
    EXPECT_EQ(holidays->DefaultExt(), QStringLiteral("zqk"));
}

namespace {

// The apostrophe checks that a password containing a quote character reaches the server whole.
const QString AdminPassword = QStringLiteral("admin'pw");

class ConnectToRealServerTest : public TXoDBFileTest {};

} // namespace

TEST_F(ConnectToRealServerTest, OkConnectsToARealServerAndAWrongPasswordKeepsTheDialogOpen)
{
    TFirebirdTestServer server(FDir.FilePath(QStringLiteral("fbserver")), AdminPassword);
    // Without a running server nothing below means anything, so the test stops here and shows the
    // server's own error.
    ASSERT_TRUE(server.Started()) << server.Error().toStdString();
    const QString path = MakeFile(QStringLiteral("shared.cvqw"));
    const int32_t oldPort = TCSOptions::Sole()->DBPort();
    // The port is a global option, and the test server has one of its own. The old value is kept
    // so that it can be put back.
    TCSOptions::Sole()->SetDBPort(server.Port());
    TAnswers answers;
    QStringList passwords = {QStringLiteral("wrong"), AdminPassword};
    answers.FormHandlers[QStringLiteral("TConnectToServerForm")] = [&](QDialog& ADialog) {
        auto& form = static_cast<TConnectToServerForm&>(ADialog);
        // Stops when the passwords run out, so a dialog that refuses both cannot keep the test
        // going; Execute then returns false.
        while (!passwords.isEmpty() && form.result() != mrOk) {
            form.edtPassword()->setText(passwords.takeFirst());
            form.btnOK()->click();
        }
    };
    QString serverText = server.Server();
    QString file = path;
    QString user = QStringLiteral("SYSDBA");
    QString password;
    const bool connected = TConnectToServerForm::Execute(serverText, file, user, password);
    // Put back before the assertion below, which would leave the test early and hand the changed
    // port on to later tests.
    TCSOptions::Sole()->SetDBPort(oldPort);
    ASSERT_TRUE(connected);
    // Exactly one message: the wrong password was reported and the right one went through
    // silently.
    EXPECT_EQ(answers.Messages,
              QStringList{QStringLiteral("The username or password is invalid. Please re-enter it.")});
    EXPECT_EQ(password, AdminPassword);
    EXPECT_EQ(serverText, server.Server());
}
