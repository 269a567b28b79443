/*
 * Builds three password dialogs out of one set of controls and one OK handler. The base
 * constructor lays out the controls; the file dialog then goes through RunCreationSteps, while the
 * two derived dialogs hide what they do not need and prepare the rest in their own constructors.
 * OKClick asks the virtual IsOldPasswordValid, compares the two new texts and closes with mrOk
 * only when both checks pass. The static Execute methods show a dialog modally and read its boxes
 * afterwards; the file dialog hands the new password to its caller, the derived ones carry out the
 * change themselves.
 */
#include "ChangePasswordFrm.h"

#include "Exception.h"
#include "FileOptions.h"
#include "Format.h"
#include "GeneralFileOptions.h"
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
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// The parent owns the box through Qt's object tree, so the form keeps a plain pointer and does not
// delete it.
QLineEdit* MakePasswordEdit(QWidget* AParent, const char* AName)
{
    auto* edit = new QLineEdit(AParent);
    edit->setObjectName(QLatin1String(AName));
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

// With the whole text selected, the next key typed replaces the rejected entry.
void FocusAndSelect(QLineEdit* AEdit)
{
    AEdit->setFocus();
    AEdit->selectAll();
}

} // namespace

// ---- TChangePasswordForm -----------------------------------------------------------------------

TChangePasswordForm::TChangePasswordForm(QWidget* AOwner, const QString& AOldPassword)
    : TChangePasswordForm(AOwner, AOldPassword, true)
{
}

// A virtual call made from here reaches the base version even while a derived form is being built.
// RunCreationSteps would thus show the file's title in a module's dialog, so derived constructors
// pass false and call UpdateTitle from their own bodies.
TChangePasswordForm::TChangePasswordForm(QWidget* AOwner, const QString& AOldPassword, bool ARunCreationSteps)
    : TqvBaseForm(AOwner), FOldPassword(AOldPassword)
{
    BuildControls();
    if (ARunCreationSteps)
        RunCreationSteps();
}

TChangePasswordForm::~TChangePasswordForm() = default;

void TChangePasswordForm::BuildControls()
{
    setObjectName(QStringLiteral("ChangePasswordForm"));
    setWindowTitle(QStringLiteral("Set Password"));

    FTitle = new QLabel(this);
    FTitle->setObjectName(QStringLiteral("lblTitle"));
    FTitle->setWordWrap(true);
    // Plain text, so that a file or module name with markup characters in it is shown as it is.
    FTitle->setTextFormat(Qt::PlainText);
    FTitle->setMinimumWidth(340);
    FOldPasswordLabel = new QLabel(QStringLiteral("&Old password:"), this);
    FOldPasswordLabel->setObjectName(QStringLiteral("lblOldPassword"));
    FOldPasswordEdit = MakePasswordEdit(this, "edtOldPassword");
    FOldPasswordLabel->setBuddy(FOldPasswordEdit);
    FNewPasswordLabel = new QLabel(QStringLiteral("&New password:"), this);
    FNewPasswordLabel->setObjectName(QStringLiteral("lblNewPassword"));
    FNewPasswordEdit = MakePasswordEdit(this, "edtNewPassword");
    FNewPasswordLabel->setBuddy(FNewPasswordEdit);
    FConfirmLabel = new QLabel(QStringLiteral("&Confirm:"), this);
    FConfirmLabel->setObjectName(QStringLiteral("lblConfireNewPassword"));
    FConfirmEdit = MakePasswordEdit(this, "edtConfireNewPassword");
    FConfirmLabel->setBuddy(FConfirmEdit);
    FTip = new QLabel(QStringLiteral("Tip: To cancel password protection, please clear the new password box and the "
                                     "confirmation password box."),
                      this);
    FTip->setObjectName(QStringLiteral("lblTip"));
    FTip->setWordWrap(true);
    FProtection = new QLabel(this);
    FProtection->setObjectName(QStringLiteral("lblProtection"));
    FProtection->setWordWrap(true);
    FProtection->setTextFormat(Qt::PlainText);

    FPurePanel = new QWidget(this);
    FPurePanel->setObjectName(QStringLiteral("pnlIsPureFirebirdFile"));
    FPureLabel = new QLabel(QStringLiteral("If it is a file on the server (it may be accessed simultaneously by "
                                           "multiple users), please check the option first, then click \"OK\"."),
                            FPurePanel);
    FPureLabel->setObjectName(QStringLiteral("lblIsPureFirebirdFile"));
    FPureLabel->setWordWrap(true);
    FPureBox = new QCheckBox(QStringLiteral("It may be accessed simultaneously by &multiple users"), FPurePanel);
    FPureBox->setObjectName(QStringLiteral("cbIsPureFirebirdFile"));
    auto* panelLayout = new QVBoxLayout(FPurePanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(FPureLabel);
    panelLayout->addWidget(FPureBox);

    FOK = new QPushButton(QStringLiteral("OK"), this);
    FOK->setObjectName(QStringLiteral("btnOK"));
    FOK->setDefault(true);
    FCancel = new QPushButton(QStringLiteral("Cancel"), this);
    FCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* rows = new QGridLayout;
    rows->addWidget(FOldPasswordLabel, 0, 0);
    rows->addWidget(FOldPasswordEdit, 0, 1);
    rows->addWidget(FNewPasswordLabel, 1, 0);
    rows->addWidget(FNewPasswordEdit, 1, 1);
    rows->addWidget(FConfirmLabel, 2, 0);
    rows->addWidget(FConfirmEdit, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(FOK);
    buttons->addWidget(FCancel);
    // Hidden parts take no room: the dialog shrinks by them and the rest moves up.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FTitle);
    layout->addLayout(rows);
    layout->addWidget(FTip);
    layout->addWidget(FProtection);
    layout->addWidget(FPurePanel);
    layout->addLayout(buttons);
    // Holds the dialog at the layout's size hint, so it follows whenever a part is hidden; the
    // user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The clicked signal comes from the user's action and not from setChecked, so presetting the
    // box in RunCreationSteps does not save the options.
    TUIUtils::ConnectGuarded(FPureBox, &QCheckBox::clicked, this, &TChangePasswordForm::IsPureFirebirdFileClick);
    TUIUtils::ConnectGuarded(FOK, &QPushButton::clicked, this, &TChangePasswordForm::OKClick);
    TUIUtils::ConnectGuarded(FCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

// Sets the multiple-users box in one of three ways. With neither network mode nor the network
// version, it shows the stored option where that may be set; where it may not, the option is
// turned off and the panel hidden. In the network cases the option is turned on and the panel
// hidden. These forced values go into the options object without the Save that a click makes.
void TChangePasswordForm::RunCreationSteps()
{
    FTitle->setFont(TqvMultiLang::SystemMenuFont());
    UpdateTitle();
    SetMaxPasswordLengths();
    // The disabled box stays empty and so equals the empty FOldPassword, which lets
    // IsOldPasswordValid pass without any typing.
    if (FOldPassword.isEmpty())
        TUIUtils::DisableEdit(FOldPasswordEdit, true);

    TXoDBFileBase* dbFile = TXoDBFileBase::Sole();
    TGlobalGeneralFileOptions* options = TGlobalFileOptions::Sole()->GeneralFileOptionsObj();
    if (!dbFile->NetworkMode() && !TOptions::Sole()->NetworkVersion()) {
        if (TXoUtils::CanSetIsPureFirebirdFileOption()) {
            FPureBox->setChecked(options->IsPureFirebirdFile());
        } else {
            FPureBox->setChecked(false);
            options->SetIsPureFirebirdFile(false);
            FPurePanel->hide();
        }
    } else {
        FPureBox->setChecked(true);
        options->SetIsPureFirebirdFile(true);
        FPurePanel->hide();
    }
}

QString TChangePasswordForm::TitleText() const
{
    // The result is tested for null: without an open file the title is formatted with an empty
    // name.
    TXoDBFileBase* dbFile = TXoDBFileBase::Sole(false);
    return Format(TXoRSStore::Sole()->ChangePasswordForFilePromptFmt(), dbFile ? dbFile->FileNameOnly() : QString());
}

void TChangePasswordForm::UpdateTitle()
{
    // isVisibleTo tells whether a label was hidden explicitly, even before the dialog is on the
    // screen; isVisible would be false in a constructor. A derived form therefore has to hide the
    // labels it does not want before it calls UpdateTitle.
    if (FTitle->isVisibleTo(this))
        FTitle->setText(TitleText());
    if (FProtection->isVisibleTo(this))
        FProtection->setText(TXoRSStore::Sole()->FilePasswordProtectionInfo());
}

void TChangePasswordForm::EndLocalize()
{
    // The base goes first, so the texts from the store are the ones left in the labels.
    TqvBaseForm::EndLocalize();
    UpdateTitle();
}

void TChangePasswordForm::SetMaxPasswordLengths()
{
    TDBFileClass dbFileClass = TXoDBFileBase::SoleClass();
    // Without a registered file class the boxes keep the default limit of QLineEdit.
    if (!dbFileClass)
        return;
    const int maxLength = dbFileClass->Prototype().GetMaxPasswordLen();
    for (QLineEdit* edit : {FOldPasswordEdit, FNewPasswordEdit, FConfirmEdit})
        edit->setMaxLength(maxLength);
}

void TChangePasswordForm::IsPureFirebirdFileClick()
{
    TGlobalFileOptions* global = TGlobalFileOptions::Sole();
    TGlobalGeneralFileOptions* options = global->GeneralFileOptionsObj();
    const bool checked = FPureBox->isChecked();
    // An unchanged option causes no write.
    if (options->IsPureFirebirdFile() == checked)
        return;
    options->SetIsPureFirebirdFile(checked);
    // Stored at the click itself, independent of OK: a later Cancel does not take it back.
    global->Save();
}

bool TChangePasswordForm::IsOldPasswordValid()
{
    // The comparison is exact, letter case included.
    return FOldPasswordEdit->text() == FOldPassword;
}

void TChangePasswordForm::OKClick()
{
    try {
        // The old password is checked before the confirmation, so only one fault is told at a
        // time. The focus is moved before the message appears, and the user is back in the faulty
        // box once it closes.
        if (!IsOldPasswordValid()) {
            FocusAndSelect(FOldPasswordEdit);
            TMsgBoxUtils::ShowInfo(TXoRSStore::Sole()->InvalidPassword(), this);
            return;
        }
        // Two empty boxes are equal and pass, which is how a protection is removed; "abc" against
        // "abd" stops here with the dialog still open.
        if (FNewPasswordEdit->text() != FConfirmEdit->text()) {
            FocusAndSelect(FConfirmEdit);
            TMsgBoxUtils::ShowInfo(TXoRSStore::Sole()->PasswordNotSame(), this);
            return;
        }
        done(mrOk);
    } catch (...) {
        // An error raised by a check, for instance in an override of IsOldPasswordValid, ends here
        // before done is reached, so the dialog stays open.
        TUIUtils::HandleException(std::current_exception());
    }
}

bool TChangePasswordForm::Execute(const QString& AOldPassword, QString& ANewPassword, QWidget* AOwner)
{
    std::unique_ptr<TChangePasswordForm> form(
        TqvBaseForm::Create<TChangePasswordForm>(TUIUtils::GetOwner(AOwner), AOldPassword));
    // On any other result ANewPassword keeps the caller's value. The unique_ptr frees the form on
    // both ways out.
    if (form->ShowModal() != mrOk)
        return false;
    ANewPassword = form->edtNewPassword()->text();
    return true;
}

// ---- TChangeModulePasswordForm -----------------------------------------------------------------

TChangeModulePasswordForm::TChangeModulePasswordForm(QWidget* AOwner, TXoModuleKind AModule)
    : TChangePasswordForm(AOwner, QString(), false), FModule(AModule)
{
    // Replaces the name given by BuildControls. IsExtraInstance compares against that base name,
    // so it answers true from here on.
    setObjectName(QStringLiteral("ChangeModulePasswordForm"));
    // Hidden ahead of UpdateTitle, which then leaves the file's protection note unfilled.
    lblProtection()->hide();
    lblTitle()->setFont(TqvMultiLang::SystemMenuFont());
    // In this body the call reaches this class's TitleText, which reads FModule; the member is
    // already set by the initializer list.
    UpdateTitle();
    SetMaxPasswordLengths();
    if (!TXoModulePasswords3X::Sole()->HasPassword(FModule))
        TUIUtils::DisableEdit(edtOldPassword(), true);
    pnlIsPureFirebirdFile()->hide();
}

bool TChangeModulePasswordForm::IsExtraInstance()
{
    return objectName() != QLatin1String("ChangePasswordForm");
}

QString TChangeModulePasswordForm::TitleText() const
{
    return Format(TXoRSStore::Sole()->ChangeModulePasswordPromptFmt(), TXoUtils::GetModuleName(FModule));
}

bool TChangeModulePasswordForm::IsOldPasswordValid()
{
    return TXoModulePasswords3X::Sole()->IsValidPassword(FModule, edtOldPassword()->text());
}

bool TChangeModulePasswordForm::Execute(TXoModuleKind AModule, QWidget* AOwner)
{
    std::unique_ptr<TChangeModulePasswordForm> form(
        TqvBaseForm::Create<TChangeModulePasswordForm>(TUIUtils::GetOwner(AOwner), AModule));
    if (form->ShowModal() != mrOk)
        return false;
    // The passwords are touched only after OK, when IsValidPassword has accepted the old one. An
    // empty new password is passed on as it is.
    TXoModulePasswords3X* passwords = TXoModulePasswords3X::Sole();
    passwords->ChangePassword(AModule, form->edtNewPassword()->text());
    passwords->Save();
    return true;
}

// ---- TSelfChangeUserPasswordForm ---------------------------------------------------------------

TSelfChangeUserPasswordForm::TSelfChangeUserPasswordForm(QWidget* AOwner)
    : TChangePasswordForm(AOwner, QString(), false)
{
    setObjectName(QStringLiteral("SelfChangeUserPasswordForm"));
    SetMaxPasswordLengths();
    lblTitle()->hide();
    lblTip()->hide();
    lblProtection()->hide();
    pnlIsPureFirebirdFile()->hide();
    // All three boxes lead to the same update, though the old password has no say in the button: a
    // wrong one is told only after OK.
    for (QLineEdit* edit : {edtOldPassword(), edtNewPassword(), edtConfireNewPassword()})
        TUIUtils::ConnectGuarded(edit, &QLineEdit::textChanged, this, &TSelfChangeUserPasswordForm::UpdateOKButton);
    UpdateOKButton();
}

bool TSelfChangeUserPasswordForm::IsExtraInstance()
{
    return objectName() != QLatin1String("ChangePasswordForm");
}

void TSelfChangeUserPasswordForm::UpdateOKButton()
{
    const QString password = edtNewPassword()->text();
    // Typing "abc" and then "ab" in the confirmation keeps OK disabled until the final "c". Unlike
    // in the other two dialogs, an empty new password is not accepted.
    btnOK()->setEnabled(!password.isEmpty() && password == edtConfireNewPassword()->text());
}

bool TSelfChangeUserPasswordForm::IsOldPasswordValid()
{
    TXoDBFileBase* dbFile = TXoDBFileBase::Sole(false);
    // Without an open file there is no login to compare with, so every entry is refused.
    return dbFile && edtOldPassword()->text() == dbFile->UserPassword();
}

bool TSelfChangeUserPasswordForm::Execute(QWidget* AOwner)
{
    std::unique_ptr<TSelfChangeUserPasswordForm> form(
        TqvBaseForm::Create<TSelfChangeUserPasswordForm>(TUIUtils::GetOwner(AOwner)));
    if (form->ShowModal() != mrOk)
        return false;
    const QString oldPassword = form->edtOldPassword()->text();
    const QString newPassword = form->edtNewPassword()->text();
    IXoUserManager* users = TXoDBFileServices::UserManager();
    if (!users)
        throw EInvalidOperation(QStringLiteral("No user manager is installed"));
    TXoDBFileBase* dbFile = TXoDBFileBase::Sole();
    // The server is changed first. If that raises an error, the open file's login and the
    // remembered password both keep the old text, which still matches the server.
    users->ChangeUserPassword(dbFile->UserName(), newPassword, true);
    dbFile->SetUserPassword(newPassword);
    const QString remembered =
        TXoRememberedPasswordManager::GetPasswordForUser(dbFile->Server(), dbFile->FilePathName(), dbFile->UserName());
    // With "x" remembered and "x" typed as the old password, the entry gets the new one; with
    // nothing or another text remembered, it is left alone, so a password the user chose not to
    // store is not stored here.
    if (!remembered.isEmpty() && remembered == oldPassword)
        TXoRememberedPasswordManager::SavePasswordForUser(dbFile->Server(), dbFile->FilePathName(), dbFile->UserName(),
                                                          newPassword);
    return true;
}

#include "moc_ChangePasswordFrm.cpp"
