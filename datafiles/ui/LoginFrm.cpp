/*
 * Asks for a password in a modal dialog and lets OK through once the password has been tested. The
 * static Execute methods create the form, run it with ShowModal and read the password from its
 * edit box after mrOk. A click on OK runs OKClick, which calls the virtual ValidatePassword; the
 * module and server forms replace that test and the prompt text and inherit the rest. Failure
 * travels as an exception: InvalidPassword aborts, OKClick catches it, and done(mrOk) is never
 * reached.
 */
#include "LoginFrm.h"

#include "Exception.h"
#include "Format.h"
#include "Options.h"
#include "XoDBFileBase.h"
#include "XoModulePasswords.h"
#include "XoMultiLang.h"
#include "XoRememberedPasswordManager.h"
#include "XoUtils.h"
#include "qvMsgBoxUtils.h"
#include "qvMultiLang.h"
#include "qvUIUtils.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// The last part of a path with either kind of separator (server paths may be
// the server system's).
QString FilePart(const QString& APath)
{
    // lastIndexOf gives -1 for a separator that is absent, so the larger index is the last
    // separator of either kind. In C:\data/x.db the backslash is at 2 and the slash at 7, and the
    // name starts at 8: x.db. With neither separator, -1 + 1 = 0 keeps the whole text; a path
    // ending in a separator gives an empty name.
    const qsizetype slash = std::max(APath.lastIndexOf(QLatin1Char('/')), APath.lastIndexOf(QLatin1Char('\\')));
    return APath.mid(slash + 1);
}

} // namespace

// ---- TLoginForm ----------------------------------------------------------------------------------

TLoginForm::TLoginForm(QWidget* AOwner, const QString& AFilePathName, TXoDBFileBase* ADBFile,
                       const QString& ADisplayFilePathName, TCheckPasswordFunc ACheckPasswordFunc,
                       bool AAllowRememberPassword)
    : TqvBaseForm(AOwner), FFilePathName(AFilePathName), FDisplayFilePathName(ADisplayFilePathName), FDBFile(ADBFile),
      FCheckPasswordFunc(std::move(ACheckPasswordFunc)), FAllowRememberPassword(AAllowRememberPassword)
{
    setObjectName(QStringLiteral("LoginForm"));
    setWindowTitle(QStringLiteral("Password"));

    FPrompt = new QLabel(this);
    FPrompt->setObjectName(QStringLiteral("lblPrompt"));
    FPrompt->setWordWrap(true);
    FPrompt->setTextFormat(Qt::PlainText);
    FPrompt->setMinimumWidth(320);
    FPasswordLabel = new QLabel(QStringLiteral("&Password:"), this);
    FPasswordLabel->setObjectName(QStringLiteral("lblPassword"));
    FPassword = new QLineEdit(this);
    FPassword->setObjectName(QStringLiteral("edtPassword"));
    FPassword->setEchoMode(QLineEdit::Password);
    FPasswordLabel->setBuddy(FPassword);
    FRememberPassword = new QCheckBox(QStringLiteral("&Remember password"), this);
    FRememberPassword->setObjectName(QStringLiteral("cbRememberPassword"));
    FOK = new QPushButton(QStringLiteral("OK"), this);
    FOK->setObjectName(QStringLiteral("btnOK"));
    FOK->setDefault(true);
    FCancel = new QPushButton(QStringLiteral("Cancel"), this);
    FCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* passwordRow = new QHBoxLayout;
    passwordRow->addWidget(FPasswordLabel);
    passwordRow->addWidget(FPassword, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(FOK);
    buttons->addWidget(FCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FPrompt);
    layout->addLayout(passwordRow);
    layout->addWidget(FRememberPassword);
    layout->addLayout(buttons);
    // Ties the dialog to its layout's size hint, so it follows a longer prompt or a hidden check
    // box and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    TUIUtils::ConnectGuarded(FOK, &QPushButton::clicked, this, &TLoginForm::OKClick);
    TUIUtils::ConnectGuarded(FCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });

    // An empty path switches to asking for the open file's password again. When no data-file
    // object exists yet, the path simply stays empty.
    if (FFilePathName.isEmpty()) {
        FReLogin = true;
        if (TXoDBFileBase* sole = TXoDBFileBase::Sole(false))
            FFilePathName = sole->FilePathName();
    }
    // Must follow the block above, so that a re-login prompt can show the open file's name.
    if (FDisplayFilePathName.isEmpty())
        FDisplayFilePathName = FFilePathName;
    if (!FDBFile)
        FDBFile = TXoDBFileBase::Sole();

    FRememberPassword->setVisible(FAllowRememberPassword);
    if (FAllowRememberPassword)
        FRememberPassword->setChecked(TOptions::Sole()->RememberFilePassword());
    FPrompt->setFont(TqvMultiLang::SystemMenuFont());
    // Limits typing to the length the data-file object accepts; without such an object the edit
    // box keeps its own default limit.
    if (FDBFile)
        FPassword->setMaxLength(FDBFile->GetMaxPasswordLen());
    // During this constructor the virtual call reaches TLoginForm::PromptText even when a derived
    // form is being built, which is why the derived constructors call UpdatePrompt again.
    UpdatePrompt();
}

TLoginForm::~TLoginForm() = default;

QString TLoginForm::PromptText() const
{
    return Format(TXoRSStore::Sole()->InputPasswordPromptFmt(), FilePart(FDisplayFilePathName));
}

void TLoginForm::UpdatePrompt()
{
    FPrompt->setText(PromptText());
}

void TLoginForm::EndLocalize()
{
    // The prompt is composed at run time from a format and a name, so it is built anew after the
    // base class has finished localizing.
    TqvBaseForm::EndLocalize();
    UpdatePrompt();
}

void TLoginForm::InvalidPassword()
{
    // Focus and selection are set before the message appears, so the user can type over the wrong
    // password as soon as it closes.
    FPassword->setFocus();
    FPassword->selectAll();
    TMsgBoxUtils::ShowInfo(TXoRSStore::Sole()->InvalidPassword(), this);
    Abort();
}

void TLoginForm::ValidatePassword()
{
    const QString password = FPassword->text();
    bool valid = false;
    // The caller's check function takes precedence, even for a re-login. Next comes the comparison
    // with the open file's password, which fails when no file object exists. Otherwise the
    // data-file object tests the file itself.
    if (FCheckPasswordFunc) {
        valid = FCheckPasswordFunc(password);
    } else if (FReLogin) {
        TXoDBFileBase* sole = TXoDBFileBase::Sole(false);
        valid = sole && password == sole->Password();
    } else {
        if (!FDBFile)
            throw EInvalidOperation(QStringLiteral("No data-file class is registered"));
        try {
            FDBFile->Check(FFilePathName, password);
            valid = true;
        } catch (const EqvDBInvalidPassword&) {
            valid = false;
        }
    }
    if (!valid)
        InvalidPassword();
}

void TLoginForm::OKClick()
{
    try {
        // Comes first because it throws on failure: a rejected password changes neither the option
        // nor the remembered passwords, and leaves the dialog open.
        ValidatePassword();
        if (FAllowRememberPassword) {
            const bool remember = FRememberPassword->isChecked();
            TOptions::Sole()->SetRememberFilePassword(remember);
            // Stored under the real path, not the display name. A clear box passes an empty
            // string, which drops what was remembered for this file.
            TXoRememberedPasswordManager::SavePasswordForOpenFile(FFilePathName,
                                                                  remember ? FPassword->text() : QString());
        }
        done(mrOk);
    } catch (...) {
        TUIUtils::HandleException(std::current_exception());
    }
}

bool TLoginForm::Execute(const QString& AFilePathName, QString& APassword, TXoDBFileBase* ADBFile,
                         const QString& ADisplayFilePathName, TCheckPasswordFunc ACheckPasswordFunc, QWidget* AOwner,
                         bool AAllowRememberPassword)
{
    // Cleared up front, so a cancelled dialog leaves the caller with an empty password rather than
    // an old one.
    APassword.clear();
    // The unique_ptr deletes the form on both return paths, though it also has an owner; a deleted
    // QObject removes itself from its parent.
    std::unique_ptr<TLoginForm> form(
        TqvBaseForm::Create<TLoginForm>(TUIUtils::GetOwner(AOwner), AFilePathName, ADBFile, ADisplayFilePathName,
                                        std::move(ACheckPasswordFunc), AAllowRememberPassword));
    if (form->ShowModal() != mrOk)
        return false;
    APassword = form->edtPassword()->text();
    return true;
}

bool TLoginForm::ExecuteForReLogin(QWidget* AOwner)
{
    // The typed text is discarded, since the caller needs just the yes or no. The empty path
    // passed below is what selects the re-login check.
    QString password;
    return Execute(QString(), password, nullptr, QString(), {}, AOwner, false);
}

// ---- TLoginModuleForm ----------------------------------------------------------------------------

TLoginModuleForm::TLoginModuleForm(QWidget* AOwner, TXoModuleKind AModule)
    : TLoginForm(AOwner, QString()), FModule(AModule)
{
    setObjectName(QStringLiteral("LoginModuleForm"));
    // Replaces the file prompt set by the base constructor, now that FModule is initialised and
    // the override is in effect.
    UpdatePrompt();
}

QString TLoginModuleForm::PromptText() const
{
    return Format(TXoRSStore::Sole()->InputModulePasswordPromptFmt(), TXoUtils::GetModuleName(FModule));
}

void TLoginModuleForm::ValidatePassword()
{
    if (!TXoModulePasswords3X::Sole()->IsValidPassword(FModule, edtPassword()->text()))
        InvalidPassword();
}

bool TLoginModuleForm::Execute(TXoModuleKind AModule, QWidget* AOwner)
{
    TXoModulePasswords3X* passwords = TXoModulePasswords3X::Sole();
    // HasPassword is asked first; a module without a password never gets as far as the login
    // state.
    if (!passwords->HasPassword(AModule) || passwords->AlreadyLoggedIn(AModule))
        return true;
    std::unique_ptr<TLoginModuleForm> form(TqvBaseForm::Create<TLoginModuleForm>(TUIUtils::GetOwner(AOwner), AModule));
    if (form->ShowModal() != mrOk)
        return false;
    // Recorded after OK alone, so cancelling leaves the module's login state untouched.
    passwords->SetLastLoginPassword(AModule, form->edtPassword()->text());
    return true;
}

// ---- TLoginServerForm ----------------------------------------------------------------------------

TLoginServerForm::TLoginServerForm(QWidget* AOwner, const QString& ACloudAccountID, const QString& AServer,
                                   const QString& AFilePathName, const QString& AUsername, const QString& AUserPassword)
    : TLoginForm(AOwner, AFilePathName), FCloudAccountID(ACloudAccountID), FServer(AServer), FUsername(AUsername),
      FUserPassword(AUserPassword)
{
    setObjectName(QStringLiteral("LoginServerForm"));
    // The path is one on the server, never the open file.
    FFilePathName = AFilePathName;
    // The base constructor treats an empty path as a re-login and fills in the open file's path;
    // restoring the path and clearing the flag undoes both.
    FReLogin = false;
    UpdatePrompt();
}

QString TLoginServerForm::PromptText() const
{
    // A hosted database is named by its account ID, one on a plain server by the last part of its
    // path.
    return Format(TXoRSStore::Sole()->InputPasswordPromptFmt(),
                  FCloudAccountID.isEmpty() ? FilePart(FFilePathName) : FCloudAccountID);
}

void TLoginServerForm::ValidatePassword()
{
    TDBFileClass dbFileClass = TXoDBFileBase::SoleClass();
    if (!dbFileClass)
        throw EInvalidOperation(QStringLiteral("No data-file class is registered"));
    // The trial login uses an object of its own, so FDBFile and the open file are not involved. It
    // is destroyed when this method ends; the caller receives the password, not a connection.
    std::unique_ptr<TXoDBFileBase> dbFile = dbFileClass->Create();
    try {
        if (!FCloudAccountID.isEmpty())
            dbFile->ConnectToCloudServer(FCloudAccountID, FServer, FFilePathName, FUsername, FUserPassword,
                                         edtPassword()->text());
        else
            dbFile->ConnectToServer(FServer, FFilePathName, FUsername, FUserPassword, edtPassword()->text());
    } catch (const EqvDBInvalidPassword&) {
        // Releases the trial object before InvalidPassword shows its message, so it is not kept
        // alive while the user reads.
        dbFile.reset();
        InvalidPassword();
    }
}

bool TLoginServerForm::Execute(const QString& ACloudAccountID, const QString& AServer, const QString& AFilePathName,
                               const QString& AUsername, const QString& AUserPassword, QString& AFilePassword,
                               QWidget* AOwner)
{
    AFilePassword.clear();
    std::unique_ptr<TLoginServerForm> form(TqvBaseForm::Create<TLoginServerForm>(
        TUIUtils::GetOwner(AOwner), ACloudAccountID, AServer, AFilePathName, AUsername, AUserPassword));
    if (form->ShowModal() != mrOk)
        return false;
    // The form still exists after ShowModal returns, so its edit box can be read here, before the
    // unique_ptr deletes it.
    AFilePassword = form->edtPassword()->text();
    return true;
}

#include "moc_LoginFrm.cpp"
