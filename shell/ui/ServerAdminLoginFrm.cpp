/*
 * Asks for a server administrator's password in a modal dialog and returns the answers in a
 * TXoServerAdminLogin. Execute is the way in: it builds the form, shows it, and copies the
 * password and the check box out only after OK. The constructor lays out the controls with English
 * texts, and EndLocalize then puts the server name into the translated prompt.
 */
#include "ServerAdminLoginFrm.h"

#include "Format.h"
#include "XoMultiLang.h"
#include "qvUIUtils.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

TServerAdminLoginForm::TServerAdminLoginForm(QWidget* AOwner, const QString& AServer, bool ATypedIsStoredPassword)
    : TqvBaseForm(AOwner), FServer(AServer)
{
    setObjectName(QStringLiteral("ServerAdminLoginForm"));
    setWindowTitle(QStringLiteral("Administrator Login"));
    FPrompt = new QLabel(this);
    FPrompt->setObjectName(QStringLiteral("lblPrompt"));
    FPrompt->setWordWrap(true);
    FPrompt->setTextFormat(Qt::PlainText);
    FPrompt->setMinimumWidth(340);
    FPassword = new QLineEdit(this);
    FPassword->setObjectName(QStringLiteral("edtPassword"));
    FPassword->setEchoMode(QLineEdit::Password);
    FChange = new QCheckBox(QStringLiteral("&Change it to the password I typed"), this);
    FChange->setObjectName(QStringLiteral("cbChangeToTypedPassword"));
    // Without the offer the box stays hidden and unchecked, but it still exists, so Execute can
    // read it in both cases.
    FChange->setVisible(ATypedIsStoredPassword);
    FOK = new QPushButton(QStringLiteral("OK"), this);
    FOK->setObjectName(QStringLiteral("btnOK"));
    // Enter in the password field presses OK.
    FOK->setDefault(true);
    FCancel = new QPushButton(QStringLiteral("Cancel"), this);
    FCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(FOK);
    buttons->addWidget(FCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FPrompt);
    layout->addWidget(FPassword);
    layout->addWidget(FChange);
    layout->addLayout(buttons);
    TUIUtils::ConnectGuarded(FOK, &QPushButton::clicked, this, &QDialog::accept);
    TUIUtils::ConnectGuarded(FCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TServerAdminLoginForm::~TServerAdminLoginForm() = default;

void TServerAdminLoginForm::EndLocalize()
{
    TqvBaseForm::EndLocalize();
    // The constructor leaves the prompt empty; its text is made here because it joins a translated
    // format with FServer.
    FPrompt->setText(Format(TXoRSStore::Sole()->ServerAdminLoginPromptFmt(), FServer));
}

bool TServerAdminLoginForm::Execute(const QString& AServer, bool ATypedIsStoredPassword, TXoServerAdminLogin& ALogin,
                                    QWidget* AOwner)
{
    // The form is owned here and freed on both ways out, so the answers must be copied before the
    // return.
    std::unique_ptr<TServerAdminLoginForm> form(
        TqvBaseForm::Create<TServerAdminLoginForm>(TUIUtils::GetOwner(AOwner), AServer, ATypedIsStoredPassword));
    // On Cancel the function leaves ALogin exactly as the caller passed it.
    if (form->ShowModal() != mrOk)
        return false;
    ALogin.CurrentPassword = form->FPassword->text();
    // The flag is tested again, so a change is never asked for when it was not offered.
    ALogin.ChangeToTypedPassword = ATypedIsStoredPassword && form->FChange->isChecked();
    return true;
}

#include "moc_ServerAdminLoginFrm.cpp"
