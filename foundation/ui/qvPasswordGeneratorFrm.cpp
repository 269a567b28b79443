/*
 * Builds the password generator dialog and moves settings between an options record and its
 * controls. The constructor creates the widgets, connects them, loads the options and generates a
 * first password; after that the password changes only when Generate runs, not when a setting is
 * edited. Generate reads the controls back into FOptions before it calls the generator. The two
 * static Execute functions run the dialog modally and copy the settings out before the form is
 * destroyed.
 */
#include "qvPasswordGeneratorFrm.h"

#include "qvUIUtils.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

#include <memory>

// The order matters: every control exists before the signals are connected, because UpdateControls
// touches controls of both groups and the OK button without null checks.
TqvPasswordGeneratorForm::TqvPasswordGeneratorForm(QWidget* AOwner, bool AReturnPassword,
                                                   const TqvPasswordGeneratorOptions& AOptions)
    : TqvBaseForm(AOwner), FOptions(AOptions), FReturnPassword(AReturnPassword)
{
    setObjectName(QStringLiteral("PasswordGeneratorForm"));
    setWindowTitle(QStringLiteral("Password Generator"));

    FgbOptions = new QGroupBox(QStringLiteral("&Options"), this);
    FgbOptions->setObjectName(QStringLiteral("gbOptions"));
    FlblPasswordLength = new QLabel(QStringLiteral("Password &Length:"), FgbOptions);
    FlblPasswordLength->setObjectName(QStringLiteral("lblPasswordLength"));
    FedtPasswordLength = new QSpinBox(FgbOptions);
    FedtPasswordLength->setObjectName(QStringLiteral("edtPasswordLength"));
    // setValue clamps to this range, and ReadControls later reads the clamped value: a stored
    // length of 40 loads as 32, and 32 is written back to the caller even on Cancel.
    FedtPasswordLength->setRange(4, 32);
    FlblPasswordLength->setBuddy(FedtPasswordLength);
    auto check = [this](const char* AName, const char* ACaption) {
        auto* result = new QCheckBox(QString::fromLatin1(ACaption), FgbOptions);
        result->setObjectName(QString::fromLatin1(AName));
        return result;
    };
    FcbUppercase = check("cbUppercase", "&A-Z");
    FcbLowercase = check("cbLowercase", "a-&z");
    FcbDigits = check("cbDigits", "&0-9");
    FlblMinNumberOfDigits = new QLabel(QStringLiteral("Minimum number of &digits:"), FgbOptions);
    FlblMinNumberOfDigits->setObjectName(QStringLiteral("lblMinNumberOfDigits"));
    FedtMinNumberOfDigits = new QSpinBox(FgbOptions);
    FedtMinNumberOfDigits->setObjectName(QStringLiteral("edtMinNumberOfDigits"));
    // A stored minimum of 0 becomes 1 the same way; leaving digits out altogether is the job of
    // the check box.
    FedtMinNumberOfDigits->setRange(1, 10);
    FlblMinNumberOfDigits->setBuddy(FedtMinNumberOfDigits);
    FcbSpecialCharacters = check("cbSpecialCharacters", "&Special characters");
    FcbExcludeSimilarCharacters = check("cbExcludeSimilarCharacters", "&Exclude similar characters");
    auto* options = new QGridLayout(FgbOptions);
    options->addWidget(FlblPasswordLength, 0, 0);
    options->addWidget(FedtPasswordLength, 0, 1);
    options->addWidget(FcbUppercase, 1, 0);
    options->addWidget(FcbLowercase, 2, 0);
    options->addWidget(FcbDigits, 3, 0);
    options->addWidget(FlblMinNumberOfDigits, 4, 0);
    options->addWidget(FedtMinNumberOfDigits, 4, 1);
    options->addWidget(FcbSpecialCharacters, 5, 0);
    options->addWidget(FcbExcludeSimilarCharacters, 6, 0, 1, 2);

    FgbPassword = new QGroupBox(QStringLiteral("&Password"), this);
    FgbPassword->setObjectName(QStringLiteral("gbPassword"));
    FedtPassword = new QLineEdit(FgbPassword);
    FedtPassword->setObjectName(QStringLiteral("edtPassword"));
    // The user cannot type here, so the text comes from Generate alone, yet it can still be
    // selected.
    FedtPassword->setReadOnly(true);
    FedtPassword->setMinimumWidth(260);
    // Parented to the edit, so it is destroyed with it. The style's standard icon stands in where
    // the icon theme has no edit-copy.
    FactCopyPassword = new QAction(
        QIcon::fromTheme(QStringLiteral("edit-copy"), style()->standardIcon(QStyle::SP_FileDialogContentsView)),
        QStringLiteral("Copy"), FedtPassword);
    FactCopyPassword->setObjectName(QStringLiteral("actCopyPassword"));
    FedtPassword->addAction(FactCopyPassword, QLineEdit::TrailingPosition);
    FbtnGenerate = new QPushButton(QStringLiteral("&Re-generate"), FgbPassword);
    FbtnGenerate->setObjectName(QStringLiteral("btnGenerate"));
    FbtnCopy = new QPushButton(QStringLiteral("&Copy"), FgbPassword);
    FbtnCopy->setObjectName(QStringLiteral("btnCopy"));
    auto* passwordButtons = new QHBoxLayout;
    passwordButtons->addStretch(1);
    passwordButtons->addWidget(FbtnGenerate);
    passwordButtons->addWidget(FbtnCopy);
    auto* password = new QVBoxLayout(FgbPassword);
    password->addWidget(FedtPassword);
    password->addLayout(passwordButtons);

    auto button = [this](const char* AName, const char* ACaption) {
        auto* result = new QPushButton(QString::fromLatin1(ACaption), this);
        result->setObjectName(QString::fromLatin1(AName));
        // Push buttons in a dialog are auto-default unless told otherwise; this keeps Enter from
        // picking one of these as the default button.
        result->setAutoDefault(false);
        return result;
    };
    FbtnOK = button("btnOK", "OK");
    FbtnCancel = button("btnCancel", "Cancel");
    FbtnClose = button("btnClose", "Close");
    // All three buttons exist in both modes and only their visibility differs, so the rest of the
    // code can use FbtnOK without checking the mode.
    FbtnOK->setVisible(FReturnPassword);
    FbtnCancel->setVisible(FReturnPassword);
    FbtnClose->setVisible(!FReturnPassword);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(FbtnOK);
    buttons->addWidget(FbtnCancel);
    buttons->addWidget(FbtnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FgbOptions);
    layout->addWidget(FgbPassword);
    layout->addLayout(buttons);
    // The window takes the layout's size hint and cannot be resized by hand; it adapts when
    // captions change length.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    TUIUtils::ConnectGuarded(FcbDigits, &QCheckBox::toggled, this, &TqvPasswordGeneratorForm::UpdateControls);
    TUIUtils::ConnectGuarded(FbtnGenerate, &QPushButton::clicked, this, &TqvPasswordGeneratorForm::Generate);
    TUIUtils::ConnectGuarded(FbtnCopy, &QPushButton::clicked, this, &TqvPasswordGeneratorForm::Copy);
    TUIUtils::ConnectGuarded(FactCopyPassword, &QAction::triggered, this, &TqvPasswordGeneratorForm::Copy);
    TUIUtils::ConnectGuarded(FedtPassword, &QLineEdit::textChanged, this, &TqvPasswordGeneratorForm::UpdateControls);
    // Tests the text again, although UpdateControls disables OK for an empty one, so mrOk implies
    // a non-empty password.
    TUIUtils::ConnectGuarded(FbtnOK, &QPushButton::clicked, this, [this] {
        if (!FedtPassword->text().isEmpty())
            done(mrOk);
    });
    TUIUtils::ConnectGuarded(FbtnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // Close ends with mrCancel too, so OK is the one button that yields mrOk.
    TUIUtils::ConnectGuarded(FbtnClose, &QPushButton::clicked, this, [this] { done(mrCancel); });

    // Must come before Generate, which starts by reading the controls: on unloaded ones it would
    // overwrite FOptions with length 4, a minimum of 1 digit and every box unchecked.
    LoadControls();
    Generate();
    FbtnCopy->setFocus();
}

TqvPasswordGeneratorForm::~TqvPasswordGeneratorForm() = default;

// The settings are copied back however the dialog was closed, because the result of ShowModal is
// not looked at.
void TqvPasswordGeneratorForm::Execute(TqvPasswordGeneratorOptions& AOptions, QWidget* AOwner)
{
    // The pointer frees the form at the end of the call, though it also has an owner; a widget
    // deleted this way leaves its parent's child list.
    std::unique_ptr<TqvPasswordGeneratorForm> form(
        TqvBaseForm::Create<TqvPasswordGeneratorForm>(TUIUtils::GetOwner(AOwner), false, AOptions));
    form->ShowModal();
    AOptions = form->Options();
}

// On any result but mrOk, APassword keeps the value the caller passed in.
bool TqvPasswordGeneratorForm::Execute(TqvPasswordGeneratorOptions& AOptions, QString& APassword, QWidget* AOwner)
{
    std::unique_ptr<TqvPasswordGeneratorForm> form(
        TqvBaseForm::Create<TqvPasswordGeneratorForm>(TUIUtils::GetOwner(AOwner), true, AOptions));
    const bool result = form->ShowModal() == mrOk;
    AOptions = form->Options();
    if (result)
        APassword = form->Password();
    return result;
}

// Not const, since it refreshes FOptions from the controls first. The reference points into the
// form, so it must be copied while the form lives, as both Execute functions do.
const TqvPasswordGeneratorOptions& TqvPasswordGeneratorForm::Options()
{
    ReadControls();
    return FOptions;
}

QString TqvPasswordGeneratorForm::Password() const
{
    return FedtPassword->text();
}

// Repeats the constructor's focus choice at each showing, after the base class has done its part,
// so that Space copies the password at once.
void TqvPasswordGeneratorForm::showEvent(QShowEvent* AEvent)
{
    TqvBaseForm::showEvent(AEvent);
    FbtnCopy->setFocus();
}

void TqvPasswordGeneratorForm::LoadControls()
{
    FedtPasswordLength->setValue(FOptions.PasswordLength);
    FcbUppercase->setChecked(FOptions.IncludeUppercase);
    FcbLowercase->setChecked(FOptions.IncludeLowercase);
    FcbDigits->setChecked(FOptions.IncludeDigits);
    FedtMinNumberOfDigits->setValue(FOptions.MinNumberOfDigits);
    FcbSpecialCharacters->setChecked(FOptions.IncludeSpecialCharacters);
    FcbExcludeSimilarCharacters->setChecked(FOptions.ExcludeSimilarCharacters);
    // Needed although toggled is connected: setChecked signals only a change. With IncludeDigits
    // false the box is unchecked already, no signal comes, and the minimum would stay enabled.
    UpdateControls();
}

void TqvPasswordGeneratorForm::ReadControls()
{
    FOptions.PasswordLength = FedtPasswordLength->value();
    FOptions.IncludeUppercase = FcbUppercase->isChecked();
    FOptions.IncludeLowercase = FcbLowercase->isChecked();
    FOptions.IncludeDigits = FcbDigits->isChecked();
    // Read even while digits are off and the spin box is disabled, so the number is kept for when
    // they are switched on again.
    FOptions.MinNumberOfDigits = FedtMinNumberOfDigits->value();
    FOptions.IncludeSpecialCharacters = FcbSpecialCharacters->isChecked();
    FOptions.ExcludeSimilarCharacters = FcbExcludeSimilarCharacters->isChecked();
}

void TqvPasswordGeneratorForm::Generate()
{
    ReadControls();
    FedtPassword->setText(TqvPasswordGenerator::Generate(FOptions));
    // textChanged does not fire when the new text equals the old, for example empty after empty,
    // so the state is updated explicitly.
    UpdateControls();
}

void TqvPasswordGeneratorForm::Copy()
{
    // With no password the clipboard keeps its present content.
    const QString password = FedtPassword->text();
    if (!password.isEmpty())
        QGuiApplication::clipboard()->setText(password);
}

// Derives the enabled states from the controls alone, so it may run at any time and repeatedly.
void TqvPasswordGeneratorForm::UpdateControls()
{
    FlblMinNumberOfDigits->setEnabled(FcbDigits->isChecked());
    FedtMinNumberOfDigits->setEnabled(FcbDigits->isChecked());
    FbtnOK->setEnabled(!FedtPassword->text().isEmpty());
}

#include "moc_qvPasswordGeneratorFrm.cpp"
