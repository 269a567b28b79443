/*
 * Runs the dialogs that ask for a server login, a cloud login and a computer name. Edits in the
 * server dialog pass through TConnectToServerRules, and a changed box can fill the next one:
 * server, then database file, then user name, then password. OK in both login dialogs tries a real
 * connection on a temporary data-file object and closes only when it succeeds. Execute then
 * returns the values and passes them to the remembered-password manager, while the destructors
 * store the recently used entries whatever the result was.
 */
#include "ConnectToServerFrm.h"

#include "AppInfo.h"
#include "CloudServer.h"
#include "Format.h"
#include "Local.h"
#include "MRUItemsManager.h"
#include "Options.h"
#include "XoDBFileBase.h"
#include "XoDBFileUpgrader.h"
#include "XoMultiLang.h"
#include "XoRememberedPasswordManager.h"
#include "qvCloudServer.h"
#include "qvConnection.h"
#include "qvCorvellanSoftwareOptions.h"
#include "qvDialogFactory.h"
#include "qvErrorReport.h"
#include "qvHelpUtils.h"
#include "qvIniFiles.h"
#include "qvInternetUtils.h"
#include "qvMsgBoxUtils.h"
#include "qvMultiLang.h"
#include "qvUIUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// Makes an editable box that offers earlier entries but starts empty. Its text is set before the
// form connects any handler, so filling it sets off no rules.
QComboBox* RecentEdit(QWidget* AParent, const char* AName, const QStringList& AItems)
{
    auto* edit = new QComboBox(AParent);
    edit->setObjectName(QString::fromLatin1(AName));
    edit->setEditable(true);
    // Pressing Enter does not add the typed text to the list; RecentEntries picks it up when the
    // form is destroyed.
    edit->setInsertPolicy(QComboBox::NoInsert);
    edit->addItems(AItems);
    // Adding items to an empty combo box selects the first one, so the selection is cleared to
    // keep an old entry from looking like the user's choice.
    edit->setCurrentIndex(-1);
    edit->setEditText(QString());
    edit->setMinimumWidth(260);
    return edit;
}

// Letters typed into the box become capitals.
void TypeInCapitals(QComboBox* AEdit)
{
    QLineEdit* line = AEdit->lineEdit();
    // textEdited reports typing only, not setText, so the setText below does not call this handler
    // again. It also means that texts set by code are not capitalized here, and SetGivenValues has
    // to do that itself.
    TUIUtils::ConnectGuarded(line, &QLineEdit::textEdited, line, [line](const QString& AText) {
        const QString upper = AText.toUpper();
        if (upper == AText)
            return;
        // setText moves the cursor to the end. Typing "x" inside "ABC" after the "B" gives "ABxC"
        // with the cursor at 3; it becomes "ABXC" and the cursor goes back to 3, so typing can go
        // on in the middle.
        const int cursor = line->cursorPosition();
        line->setText(upper);
        line->setCursorPosition(cursor);
    });
}

// The recently used entries of an edit: its list and its text.
QStringList RecentEntries(const QComboBox* AEdit)
{
    QStringList entries;
    for (int i = 0; i < AEdit->count(); ++i)
        entries << AEdit->itemText(i);
    // A list of SRV1 and SRV2 with " SRV3 " in the box gives SRV1, SRV2, SRV3. A text already in
    // the list is not added again, but the comparison minds letter case, so "srv1" would be a
    // further entry.
    const QString text = AEdit->currentText().trimmed();
    if (!text.isEmpty() && !entries.contains(text))
        entries << text;
    return entries;
}

QLabel* Label(QWidget* AParent, const char* AName, const char* ACaption, QWidget* ABuddy)
{
    auto* label = new QLabel(QString::fromLatin1(ACaption), AParent);
    label->setObjectName(QString::fromLatin1(AName));
    // The buddy takes the focus when the letter marked with an ampersand in the caption is pressed
    // with Alt.
    label->setBuddy(ABuddy);
    return label;
}

QLineEdit* PasswordEdit(QWidget* AParent)
{
    auto* edit = new QLineEdit(AParent);
    edit->setObjectName(QStringLiteral("edtPassword"));
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QPushButton* Button(QWidget* AParent, const char* AName, const char* ACaption)
{
    auto* button = new QPushButton(QString::fromLatin1(ACaption), AParent);
    button->setObjectName(QString::fromLatin1(AName));
    return button;
}

// Tells the user the connection failed; EqvDBInvalidFileFormat answers true.
bool TellConnectError(std::exception_ptr AError, const QString& AOtherText, QWidget* AOwner)
{
    // Rethrowing lets the handlers below sort the error by its type. The first match wins, so
    // EqvDBInvalidFileFormat stands ahead of the more general EqvDBException; only its handler
    // answers true, which the server dialog takes as the sign to open the help.
    try {
        std::rethrow_exception(AError);
    } catch (const EqvDBInvalidFileFormat& e) {
        TMsgBoxUtils::ShowInfo(e.Message(), AOwner);
        return true;
    } catch (const EqvDBException& e) {
        TMsgBoxUtils::ShowInfo(e.Message(), AOwner);
    } catch (const EXoDBFileException& e) {
        TMsgBoxUtils::ShowInfo(e.Message(), AOwner);
    } catch (const EAbort&) {
        // An abort is a silent stop and gets no message. Both callers catch it themselves before
        // they come here.
        throw;
    } catch (...) {
        ReportHandledError(QStringLiteral("trying a connection to a server"));
        // An error of unknown type has no message that could be read here, so the caller's general
        // text is shown and the details go to the error report.
        TMsgBoxUtils::ShowInfo(AOtherText, AOwner);
    }
    return false;
}

// Gives a data-file object of its own for the connection test, apart from the file that may be
// open; the caller's unique_ptr drops it after the test.
std::unique_ptr<TXoDBFileBase> NewDBFileObject()
{
    TDBFileClass dbFileClass = TXoDBFileBase::SoleClass();
    if (!dbFileClass)
        throw EInvalidOperation(QStringLiteral("No data-file class is registered"));
    return dbFileClass->Create();
}

} // namespace

// ---- TConnectToServerForm ----------------------------------------------------------------------

TConnectToServerForm::TConnectToServerForm(QWidget* AOwner) : TqvBaseForm(AOwner)
{
    setObjectName(QStringLiteral("ConnectToServerForm"));
    setWindowTitle(QStringLiteral("Connect to Server"));

    QStringList serverIDs;
    QStringList servers;
    QStringList databaseFiles;
    QStringList usernames;
    // The lists are loaded before the boxes are made, because RecentEdit takes its items at
    // creation.
    TMRUItemsManager::LoadMRUServerIDs(serverIDs);
    TMRUItemsManager::LoadMRUServers(servers);
    TMRUItemsManager::LoadMRUDatabaseFiles(databaseFiles);
    TMRUItemsManager::LoadMRUUsernames(usernames);

    FServer = RecentEdit(this, "edtServer", servers);
    FDatabaseFile = RecentEdit(this, "edtDatabaseFile", databaseFiles);
    FServerID = RecentEdit(this, "edtServerID", serverIDs);
    FUsername = RecentEdit(this, "edtUsername", usernames);
    TypeInCapitals(FUsername);
    FPassword = PasswordEdit(this);
    FRemoteAccess = new QCheckBox(QStringLiteral("Remote &access"), this);
    FRemoteAccess->setObjectName(QStringLiteral("cbRemoteAccess"));
    FGetServerInfo = Button(this, "btnGetServerInfo", "&Get Server Info");
    FRememberPassword = new QCheckBox(QStringLiteral("&Remember password"), this);
    FRememberPassword->setObjectName(QStringLiteral("cbRememberPassword"));
    FBrowseServer = new QToolButton(this);
    FBrowseServer->setObjectName(QStringLiteral("btnBrowseServer"));
    FBrowseServer->setText(QStringLiteral("..."));
    FBrowseDatabaseFile = new QToolButton(this);
    FBrowseDatabaseFile->setObjectName(QStringLiteral("btnBrowseDatabaseFile"));
    FBrowseDatabaseFile->setText(QStringLiteral("..."));
    FOK = Button(this, "btnOK", "OK");
    FOK->setDefault(true);
    QPushButton* cancel = Button(this, "btnCancel", "Cancel");
    FHelp = Button(this, "btnHelp", "&Help");

    auto* serverRow = new QHBoxLayout;
    serverRow->addWidget(FServer, 1);
    serverRow->addWidget(FBrowseServer);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(FDatabaseFile, 1);
    fileRow->addWidget(FBrowseDatabaseFile);
    auto* idRow = new QHBoxLayout;
    idRow->addWidget(FServerID, 1);
    idRow->addWidget(FRemoteAccess);
    idRow->addWidget(FGetServerInfo);
    auto* fields = new QFormLayout;
    fields->addRow(Label(this, "lblServer", "&Server:", FServer), serverRow);
    fields->addRow(Label(this, "lblDatabaseFile", "&Database file:", FDatabaseFile), fileRow);
    fields->addRow(Label(this, "lblServerID", "Server &ID:", FServerID), idRow);
    auto* authentication = new QGroupBox(QStringLiteral("Authentication"), this);
    authentication->setObjectName(QStringLiteral("gbAuthentication"));
    auto* authFields = new QFormLayout(authentication);
    authFields->addRow(Label(authentication, "lblUsername", "&Username:", FUsername), FUsername);
    authFields->addRow(Label(authentication, "lblPassword", "&Password:", FPassword), FPassword);
    authFields->addRow(QString(), FRememberPassword);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(FOK);
    buttons->addWidget(cancel);
    buttons->addWidget(FHelp);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(authentication);
    layout->addLayout(buttons);

    TUIUtils::ConnectGuarded(FServer, &QComboBox::editTextChanged, this, &TConnectToServerForm::ServerChanged);
    TUIUtils::ConnectGuarded(FDatabaseFile, &QComboBox::editTextChanged, this, &TConnectToServerForm::DatabaseFileChanged);
    TUIUtils::ConnectGuarded(FUsername, &QComboBox::editTextChanged, this, &TConnectToServerForm::UsernameChanged);
    TUIUtils::ConnectGuarded(FServerID, &QComboBox::editTextChanged, this, &TConnectToServerForm::UpdateButtons);
    TUIUtils::ConnectGuarded(FPassword, &QLineEdit::textChanged, this, &TConnectToServerForm::UpdateButtons);
    // Wraps a member function without parameters into a slot that hands its errors to
    // HandleException. The inner lambda copies AHandler, since the parameter is gone by the time
    // the button is clicked.
    auto guarded = [this](void (TConnectToServerForm::*AHandler)()) {
        return [this, AHandler] {
            try {
                (this->*AHandler)();
            } catch (...) {
                TUIUtils::HandleException(std::current_exception());
            }
        };
    };
    TUIUtils::ConnectGuarded(FRemoteAccess, &QCheckBox::clicked, this, guarded(&TConnectToServerForm::RemoteAccessClicked));
    TUIUtils::ConnectGuarded(FGetServerInfo, &QPushButton::clicked, this, guarded(&TConnectToServerForm::GetServerInfo));
    TUIUtils::ConnectGuarded(FBrowseServer, &QToolButton::clicked, this, guarded(&TConnectToServerForm::BrowseServer));
    TUIUtils::ConnectGuarded(FBrowseDatabaseFile, &QToolButton::clicked, this, guarded(&TConnectToServerForm::BrowseDatabaseFile));
    TUIUtils::ConnectGuarded(FHelp, &QPushButton::clicked, this, guarded(&TConnectToServerForm::ShowHelp));
    TUIUtils::ConnectGuarded(FOK, &QPushButton::clicked, this, guarded(&TConnectToServerForm::OKClick));
    TUIUtils::ConnectGuarded(cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });

    // The handlers are already connected at this point on purpose of the order: setting the stored
    // server below runs ServerChanged, which can fill in the database file and, through it, the
    // user name and password.
    FRememberPassword->setChecked(TOptions::Sole()->RememberServerPassword());
    QString serverID = TOptions::Sole()->ServerID();
    // Only the network version falls back on the ID from TCSOptions, and only when no server ID is
    // stored in the options.
    if (serverID.isEmpty() && TOptions::Sole()->NetworkVersion())
        serverID = TCSOptions::Sole()->ID();
    SetField(FServerID, serverID);
    const QString server = TOptions::Sole()->Server();
    if (!server.isEmpty())
        SetField(FServer, server);
    // Needed even though the handlers call it too: when both stored texts are empty, no signal has
    // come and the buttons would still be enabled.
    UpdateButtons();
}

TConnectToServerForm::~TConnectToServerForm()
{
    // Runs after Cancel as well as after OK, so an entry that failed to connect is offered again
    // next time. The boxes can still be read because Qt deletes child widgets only after this
    // body. No exception may leave a destructor, or the program would be terminated.
    try {
        TMRUItemsManager::SaveMRUServerIDs(RecentEntries(FServerID), false);
        TMRUItemsManager::SaveMRUServers(RecentEntries(FServer), false);
        TMRUItemsManager::SaveMRUDatabaseFiles(RecentEntries(FDatabaseFile), false);
        TMRUItemsManager::SaveMRUUsernames(RecentEntries(FUsername), false);
        const QString serverID = FServerID->currentText().trimmed();
        const QString server = FServer->currentText().trimmed();
        // An emptied box leaves the stored server ID as it was; the server below is treated alike.
        if (!serverID.isEmpty())
            TOptions::Sole()->SetServerID(serverID);
        if (!server.isEmpty())
            TOptions::Sole()->SetServer(server);
    } catch (...) {
        // The recently used entries are a convenience: the dialog's result stands.
        ReportHandledError(QStringLiteral("storing the recently used entries of the connect-to-server dialog"));
    }
}

TServerConnectValues TConnectToServerForm::Values() const
{
    // The texts are taken as typed, blanks included. OKClick and Execute trim all but the
    // password, in which blanks may count.
    TServerConnectValues values;
    values.ServerID = FServerID->currentText();
    values.Server = FServer->currentText();
    values.DatabaseFile = FDatabaseFile->currentText();
    values.Username = FUsername->currentText();
    values.Password = FPassword->text();
    values.RememberPassword = FRememberPassword->isChecked();
    return values;
}

void TConnectToServerForm::SetField(QComboBox* AEdit, const QString& AText)
{
    // An equal text is not set again, which keeps the cursor and the selection in a box the user
    // is working in.
    if (AEdit->currentText() != AText)
        AEdit->setEditText(AText);
}

void TConnectToServerForm::SetPassword(const QString& AText)
{
    if (FPassword->text() != AText)
        FPassword->setText(AText);
}

// An empty argument leaves its box as it is. The order matters, since each change can run a
// handler that fills later boxes: a given user name may bring up a remembered password, and a
// given password, set last, then replaces it.
void TConnectToServerForm::SetGivenValues(const QString& AServer, const QString& AFilePathName,
                                          const QString& AUsername, const QString& AUserPassword)
{
    if (!AServer.isEmpty())
        SetField(FServer, AServer);
    if (!AFilePathName.isEmpty())
        SetField(FDatabaseFile, AFilePathName);
    if (!AUsername.isEmpty())
        SetField(FUsername, AUsername.toUpper());
    if (!AUserPassword.isEmpty())
        SetPassword(AUserPassword);
}

void TConnectToServerForm::ServerChanged()
{
    // The rule works on a copy of all the boxes, and only the database file is taken back from it.
    // If that text differs, SetField runs DatabaseFileChanged before this method goes on.
    TServerConnectValues values = Values();
    TConnectToServerRules::ServerChanged(values);
    SetField(FDatabaseFile, values.DatabaseFile);
    UpdateButtons();
}

void TConnectToServerForm::DatabaseFileChanged()
{
    TServerConnectValues values = Values();
    TConnectToServerRules::DatabaseFileChanged(values);
    // A different user name runs UsernameChanged at once, which may already set a password.
    SetField(FUsername, values.Username);
    // Checked after the user name is set, so a password that is in the box by now, whether typed
    // or just filled in, is not replaced from the older copy.
    if (FPassword->text().isEmpty())
        SetPassword(values.Password);
    UpdateButtons();
}

void TConnectToServerForm::UsernameChanged()
{
    TServerConnectValues values = Values();
    TConnectToServerRules::UsernameChanged(values);
    // Unlike in DatabaseFileChanged, a password already in the box is replaced by the rule's
    // result, because it was meant for the previous user name.
    SetPassword(values.Password);
    UpdateButtons();
}

// Works out both states anew from the boxes, so it may be called any number of times, also from
// handlers nested in one another.
void TConnectToServerForm::UpdateButtons()
{
    const TServerConnectValues values = Values();
    FGetServerInfo->setEnabled(TConnectToServerRules::CanGetServerInfo(values.ServerID));
    FOK->setEnabled(TConnectToServerRules::CanAccept(values));
}

void TConnectToServerForm::GetServerInfo()
{
    const QString serverID = FServerID->currentText();
    // The button is disabled for such an ID, but RemoteAccessClicked calls this method directly,
    // so the check is repeated.
    if (!TConnectToServerRules::CanGetServerInfo(serverID))
        return;
    const QString url = TConnectToServerRules::ServerInfoURL(serverID);
    // Without an address no request is sent; the case is only reported and the boxes stay as they
    // are.
    if (url.isEmpty()) {
        ReportHandledError(QStringLiteral("asking the server information: the endpoint is neither HTTPS nor local"));
        return;
    }
    QString answer;
    TUIUtils::DoBusy([&] { answer = TInternetUtils::TryGetHttpURL(url); });
    // Both texts are read before either box is changed and are passed by reference, so the rule
    // can replace them with what the answer holds. When it returns false, nothing is written back.
    QString server = FServer->currentText();
    QString databaseFile = FDatabaseFile->currentText();
    if (!TConnectToServerRules::ApplyServerInfo(answer, FRemoteAccess->isChecked(), server, databaseFile))
        return;
    SetField(FServer, server);
    // Set after the server, because the server's change may run ServerChanged and put another
    // database file into the box; the one from the answer has to win.
    SetField(FDatabaseFile, databaseFile);
}

void TConnectToServerForm::RemoteAccessClicked()
{
    // The note is shown only when the box is being checked and the user has not turned it off.
    // Ticking "don't show again" gives true, which is stored inverted as false.
    if (FRemoteAccess->isChecked() && TOptions::Sole()->RemoteAccessPrompt()) {
        bool dontShowAgain = false;
        TMsgBoxWithDontShowAgainOptionUtils::ShowInfo(TXoRSStore::Sole()->RemoteAccessPrompt(), dontShowAgain, this);
        TOptions::Sole()->SetRemoteAccessPrompt(!dontShowAgain);
    }
    // The information is asked for again whichever way the box was switched, since ApplyServerInfo
    // takes the box's state into account.
    GetServerInfo();
}

void TConnectToServerForm::BrowseServer()
{
    QString computer = FServer->currentText().trimmed();
    // The current server is offered as the starting text, and the box changes only when the dialog
    // accepts a host name.
    if (TSelectComputerForm::Execute(computer, this))
        SetField(FServer, computer);
}

void TConnectToServerForm::BrowseDatabaseFile()
{
    std::unique_ptr<TqvOpenDialog> dialog(TDialogFactory::CreateOpenDialog(
        this, QString(), TDialogFactory::OpenOptions(), TXoDBFileUpgrader::GetXoDBFileFilter(true)));
    dialog->SetFileName(FDatabaseFile->currentText());
    // A cancelled dialog leaves the typed path alone.
    if (dialog->Execute())
        SetField(FDatabaseFile, dialog->FileName());
}

QString TConnectToServerForm::HelpTopic()
{
    const QString file = TLocal::GetHelpInfoFile();
    // Without a help information file the topic is empty, the same result as for a file that lacks
    // the key; ShowHelp passes it on in both cases.
    if (file.isEmpty())
        return QString();
    TUTF8IniFile ini(file);
    return ini.ReadString(QStringLiteral("General"), QStringLiteral("ConnectToServer"), QString());
}

void TConnectToServerForm::ShowHelp()
{
    THelpUtils::ShowHelp(TAppInfo::HelpFile(), HelpTopic(), this);
}

void TConnectToServerForm::OKClick()
{
    const TServerConnectValues values = Values();
    // The button's state already follows this rule; the check is repeated so that no connection is
    // tried with values it refuses.
    if (!TConnectToServerRules::CanAccept(values))
        return;
    const QString server = values.Server.trimmed();
    try {
        // The object lives only inside this block, so the test object is gone before the dialog
        // closes.
        std::unique_ptr<TXoDBFileBase> dbFile = NewDBFileObject();
        QString actualServer;
        TUIUtils::DoBusy([&] {
            actualServer = dbFile->TestConnectToServer(QString(), server, values.DatabaseFile.trimmed(),
                                                       values.Username.trimmed(), values.Password);
        });
        // Execute reads the boxes after the dialog has closed, so the server name the test came
        // back with has to be put into the box to reach the caller. The comparison is with the
        // untrimmed text, so a name typed with blanks around it is replaced too.
        if (actualServer != FServer->currentText())
            SetField(FServer, actualServer);
    } catch (const EAbort&) {
        // The user's abort leaves the dialog open without a message.
        return;
    } catch (...) {
        // Each failure is told and keeps the dialog open for another try; a file of an invalid
        // format also brings up the help topic.
        if (TellConnectError(std::current_exception(), Format(TqvRSStore::Sole()->CannotConnectToServerFmt(), server),
                             this))
            ShowHelp();
        return;
    }
    // The choice is stored only after a successful connection, so Cancel or a failed try leaves
    // the option unchanged.
    TOptions::Sole()->SetRememberServerPassword(FRememberPassword->isChecked());
    done(mrOk);
}

bool TConnectToServerForm::Execute(QString& AServer, QString& AFilePathName, QString& AUsername, QString& AUserPassword,
                                   QWidget* AOwner)
{
    std::unique_ptr<TConnectToServerForm> form(TqvBaseForm::Create<TConnectToServerForm>(TUIUtils::GetOwner(AOwner)));
    form->SetGivenValues(AServer, AFilePathName, AUsername, AUserPassword);
    // The four arguments carry starting values in and results out. On Cancel they keep what the
    // caller passed.
    if (form->ShowModal() != mrOk)
        return false;
    const TServerConnectValues values = form->Values();
    AServer = values.Server.trimmed();
    AFilePathName = values.DatabaseFile.trimmed();
    AUsername = values.Username.trimmed();
    AUserPassword = values.Password;
    // With the box unchecked an empty text is handed on in place of the password, while the caller
    // still gets the real one for this login.
    const QString remembered = values.RememberPassword ? AUserPassword : QString();
    TXoRememberedPasswordManager::SaveDatabaseFileForConnectServer(AServer, AFilePathName);
    TXoRememberedPasswordManager::SaveUsernameAndPasswordForConnectServer(AServer, AFilePathName, AUsername,
                                                                          remembered);
    TXoRememberedPasswordManager::SavePasswordForUser(AServer, AFilePathName, AUsername, remembered);
    return true;
}

// ---- TConnectToCloudForm -----------------------------------------------------------------------

TConnectToCloudForm::TConnectToCloudForm(QWidget* AOwner) : TqvBaseForm(AOwner)
{
    setObjectName(QStringLiteral("ConnectToCloudForm"));
    setWindowTitle(QStringLiteral("Connect to Cloud Server"));

    QStringList accountIDs;
    QStringList usernames;
    TMRUItemsManager::LoadMRUCloudAccountIDs(accountIDs);
    TMRUItemsManager::LoadMRUCloudUsernames(usernames);
    FCloudAccountID = RecentEdit(this, "edtCloudAccountID", accountIDs);
    FUsername = RecentEdit(this, "edtUsername", usernames);
    TypeInCapitals(FUsername);
    FPassword = PasswordEdit(this);
    FRememberPassword = new QCheckBox(QStringLiteral("&Remember password"), this);
    FRememberPassword->setObjectName(QStringLiteral("cbRememberPassword"));
    FOK = Button(this, "btnOK", "OK");
    FOK->setDefault(true);
    QPushButton* cancel = Button(this, "btnCancel", "Cancel");

    auto* fields = new QFormLayout;
    fields->addRow(Label(this, "lblCloudAccountID", "Cloud Account &ID:", FCloudAccountID), FCloudAccountID);
    auto* authentication = new QGroupBox(QStringLiteral("Authentication"), this);
    authentication->setObjectName(QStringLiteral("gbAuthentication"));
    auto* authFields = new QFormLayout(authentication);
    authFields->addRow(Label(authentication, "lblUsername", "&Username:", FUsername), FUsername);
    authFields->addRow(Label(authentication, "lblPassword", "&Password:", FPassword), FPassword);
    authFields->addRow(QString(), FRememberPassword);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(FOK);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(authentication);
    layout->addLayout(buttons);

    // The starting values are set before the handlers are connected, the other way round than in
    // the server dialog. Otherwise the user name would run UsernameChanged while the account and
    // the password are still being filled in.
    const TCloudConnectValues initial = TConnectToCloudRules::InitialValues();
    FCloudAccountID->setEditText(initial.CloudAccountID);
    FUsername->setEditText(initial.Username);
    FRememberPassword->setChecked(initial.RememberPassword);
    FPassword->setText(initial.Password);

    // A changed account only updates the OK button; the user name and the password stay, as no
    // rule fills them from the account.
    TUIUtils::ConnectGuarded(FCloudAccountID, &QComboBox::editTextChanged, this, &TConnectToCloudForm::UpdateButtons);
    TUIUtils::ConnectGuarded(FUsername, &QComboBox::editTextChanged, this, &TConnectToCloudForm::UsernameChanged);
    TUIUtils::ConnectGuarded(FPassword, &QLineEdit::textChanged, this, &TConnectToCloudForm::UpdateButtons);
    TUIUtils::ConnectGuarded(FOK, &QPushButton::clicked, this, [this] {
        try {
            OKClick();
        } catch (...) {
            TUIUtils::HandleException(std::current_exception());
        }
    });
    TUIUtils::ConnectGuarded(cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // No handler was connected while the boxes were filled, so the button's first state has to be
    // set here.
    UpdateButtons();
}

TConnectToCloudForm::~TConnectToCloudForm()
{
    // As in the server dialog, this also runs after Cancel and must not let an exception out. An
    // empty account box keeps the stored account ID.
    try {
        TMRUItemsManager::SaveMRUCloudAccountIDs(RecentEntries(FCloudAccountID), false);
        TMRUItemsManager::SaveMRUCloudUsernames(RecentEntries(FUsername), false);
        const QString accountID = FCloudAccountID->currentText().trimmed();
        if (!accountID.isEmpty())
            TOptions::Sole()->SetCloudAccountID(accountID);
    } catch (...) {
        ReportHandledError(QStringLiteral("storing the recently used entries of the connect-to-cloud dialog"));
    }
}

TCloudConnectValues TConnectToCloudForm::Values() const
{
    TCloudConnectValues values;
    // Trimmed here already, unlike in the server dialog, so the rules, the test and Execute all
    // work with the same account ID and user name.
    values.CloudAccountID = FCloudAccountID->currentText().trimmed();
    values.Username = FUsername->currentText().trimmed();
    values.Password = FPassword->text();
    values.RememberPassword = FRememberPassword->isChecked();
    return values;
}

void TConnectToCloudForm::SetGivenValues(const QString& ACloudAccountID, const QString& AUsername,
                                         const QString& AUserPassword)
{
    if (!ACloudAccountID.isEmpty())
        FCloudAccountID->setEditText(ACloudAccountID);
    // The account is set first because GetPureUserName is given the account now in the box. The
    // result is put in capitals here, as TypeInCapitals sees typed text only.
    if (!AUsername.isEmpty())
        FUsername->setEditText(TqvCloudServer::GetPureUserName(Values().CloudAccountID, AUsername).toUpper());
    // Set last, so that it replaces whatever UsernameChanged put into the box for the new user
    // name.
    if (!AUserPassword.isEmpty())
        FPassword->setText(AUserPassword);
}

void TConnectToCloudForm::UsernameChanged()
{
    TCloudConnectValues values = Values();
    TConnectToCloudRules::UsernameChanged(values);
    // The rule's password takes the place of the one for the previous user name. An equal text is
    // skipped, which leaves the cursor where it is.
    if (values.Password != FPassword->text())
        FPassword->setText(values.Password);
    UpdateButtons();
}

void TConnectToCloudForm::UpdateButtons()
{
    FOK->setEnabled(TConnectToCloudRules::CanAccept(Values()));
}

void TConnectToCloudForm::OKClick()
{
    const TCloudConnectValues values = Values();
    if (!TConnectToCloudRules::CanAccept(values))
        return;
    try {
        std::unique_ptr<TXoDBFileBase> dbFile = NewDBFileObject();
        TUIUtils::DoBusy([&] {
            // The user types only an account ID, a user name and a password; the actual server,
            // file path and login name are worked out from them, in the same way as Execute does
            // for the caller.
            dbFile->TestConnectToServer(values.CloudAccountID, TCloudServer::GetActualServer(values.CloudAccountID),
                                        TCloudServer::GetActualFilePathName(values.CloudAccountID),
                                        TCloudServer::GetActualUserName(values.CloudAccountID, values.Username),
                                        values.Password);
        });
    } catch (const EAbort&) {
        return;
    } catch (...) {
        // The answer is not used: this dialog has no help topic to open for an invalid file
        // format.
        TellConnectError(std::current_exception(),
                         Format(TqvRSStore::Sole()->CannotConnectToCloudAccountFmt(), values.CloudAccountID), this);
        return;
    }
    // Reached only after a successful connection, so a failed try does not change the stored
    // choice.
    TOptions::Sole()->SetRememberCloudPassword(values.RememberPassword);
    done(mrOk);
}

bool TConnectToCloudForm::Execute(QString& ACloudAccountID, QString& AServer, QString& AFilePathName,
                                  QString& AUsername, QString& AUserPassword, QWidget* AOwner)
{
    std::unique_ptr<TConnectToCloudForm> form(TqvBaseForm::Create<TConnectToCloudForm>(TUIUtils::GetOwner(AOwner)));
    form->SetGivenValues(ACloudAccountID, AUsername, AUserPassword);
    if (form->ShowModal() != mrOk)
        return false;
    const TCloudConnectValues values = form->Values();
    ACloudAccountID = values.CloudAccountID;
    // Server, file path and login name are derived from the account ID just assigned, so that line
    // has to come first.
    AServer = TCloudServer::GetActualServer(ACloudAccountID);
    AFilePathName = TCloudServer::GetActualFilePathName(ACloudAccountID);
    AUsername = TCloudServer::GetActualUserName(ACloudAccountID, values.Username);
    AUserPassword = values.Password;
    const QString remembered = values.RememberPassword ? values.Password : QString();
    // The remembered entries go under the user name as typed, not under the actual login name
    // returned in AUsername; a caller or rule looking them up has to use the short form.
    TXoRememberedPasswordManager::SaveUsernameAndPasswordForConnectCloud(ACloudAccountID, values.Username, remembered);
    TXoRememberedPasswordManager::SavePasswordForCloudUser(ACloudAccountID, values.Username, remembered);
    return true;
}

// ---- TSelectComputerForm -----------------------------------------------------------------------

TSelectComputerForm::TSelectComputerForm(QWidget* AOwner, const QString& AComputer) : TqvBaseForm(AOwner)
{
    setObjectName(QStringLiteral("SelectComputerForm"));
    setWindowTitle(QStringLiteral("Server"));
    FComputer = new QLineEdit(AComputer, this);
    FComputer->setObjectName(QStringLiteral("edtComputer"));
    FComputer->setMinimumWidth(240);
    FOK = Button(this, "btnOK", "OK");
    FOK->setDefault(true);
    QPushButton* cancel = Button(this, "btnCancel", "Cancel");
    auto* fields = new QFormLayout;
    fields->addRow(Label(this, "lblComputer", "&Computer name:", FComputer), FComputer);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(FOK);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    // Keeps OK enabled only while the trimmed text is a valid host. The connection below stores
    // its own copy of the lambda, so it outlives this constructor; the direct call at the end sets
    // the state for the starting text.
    auto update = [this] { FOK->setEnabled(TConnectToServerRules::IsValidHost(FComputer->text().trimmed())); };
    TUIUtils::ConnectGuarded(FComputer, &QLineEdit::textChanged, this, update);
    TUIUtils::ConnectGuarded(FOK, &QPushButton::clicked, this, [this] { done(mrOk); });
    TUIUtils::ConnectGuarded(cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    update();
}

bool TSelectComputerForm::Execute(QString& AComputer, QWidget* AOwner)
{
    std::unique_ptr<TSelectComputerForm> form(
        TqvBaseForm::Create<TSelectComputerForm>(TUIUtils::GetOwner(AOwner), AComputer));
    if (form->ShowModal() != mrOk)
        return false;
    // The text is trimmed and checked once more, so a caller gets "srv1" for " srv1 ". When the
    // check fails the result is the same as for Cancel: false, with AComputer unchanged.
    const QString computer = form->edtComputer()->text().trimmed();
    if (!TConnectToServerRules::IsValidHost(computer))
        return false;
    AComputer = computer;
    return true;
}

#include "moc_ConnectToServerFrm.cpp"
