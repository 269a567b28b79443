#pragma once

// The dialogs that set a password: of the open data file, of a module (diary,
// notes, password manager), and a server user's own login password. OK checks
// the old password (IsOldPasswordValid) and that the new one was confirmed;
// either fault is told and the dialog stays open. The file's dialog says what
// its password protects in the file on the disk and what it does not.

#include "XoTypes.h"
#include "qvBaseFrm.h"

#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

class TChangePasswordForm : public TqvBaseForm {
    Q_OBJECT
public:
    // The password of the open file: an empty old password disables its box;
    // the multiple-users box shows the shared option that keeps the closed file
    // a plain Firebird file, where the file may have it.
    TChangePasswordForm(QWidget* AOwner, const QString& AOldPassword);
    ~TChangePasswordForm() override;

    // True on OK with the new password (empty: the protection is removed).
    static bool Execute(const QString& AOldPassword, QString& ANewPassword, QWidget* AOwner = nullptr);

    QLabel* lblTitle() const { return FTitle; }
    QLineEdit* edtOldPassword() const { return FOldPasswordEdit; }
    QLineEdit* edtNewPassword() const { return FNewPasswordEdit; }
    QLineEdit* edtConfireNewPassword() const { return FConfirmEdit; }
    QLabel* lblTip() const { return FTip; }
    // What the file's password protects on the disk and what it does not
    // (the file password only).
    QLabel* lblProtection() const { return FProtection; }
    QWidget* pnlIsPureFirebirdFile() const { return FPurePanel; }
    QCheckBox* cbIsPureFirebirdFile() const { return FPureBox; }
    QPushButton* btnOK() const { return FOK; }
    QPushButton* btnCancel() const { return FCancel; }

protected:
    // The controls only; the derived dialogs do their own creation steps.
    TChangePasswordForm(QWidget* AOwner, const QString& AOldPassword, bool ARunCreationSteps);
    virtual bool IsOldPasswordValid();
    // The title's text; empty for a hidden title.
    virtual QString TitleText() const;
    // The title's and the protection note's texts from the text store.
    void UpdateTitle();
    void EndLocalize() override;
    // Every password box takes at most the open file class's password length.
    void SetMaxPasswordLengths();

    QString FOldPassword;

private:
    void BuildControls();
    void RunCreationSteps();
    void IsPureFirebirdFileClick();
    void OKClick();

    QLabel* FTitle;
    QLabel* FOldPasswordLabel;
    QLineEdit* FOldPasswordEdit;
    QLabel* FNewPasswordLabel;
    QLineEdit* FNewPasswordEdit;
    QLabel* FConfirmLabel;
    QLineEdit* FConfirmEdit;
    QLabel* FTip;
    QLabel* FProtection;
    QWidget* FPurePanel;
    QLabel* FPureLabel;
    QCheckBox* FPureBox;
    QPushButton* FOK;
    QPushButton* FCancel;
};

class TChangeModulePasswordForm : public TChangePasswordForm {
    Q_OBJECT
public:
    TChangeModulePasswordForm(QWidget* AOwner, TXoModuleKind AModule);

    // On OK the module's password is changed and stored; errors of that pass on.
    static bool Execute(TXoModuleKind AModule, QWidget* AOwner = nullptr);

    TXoModuleKind Module() const { return FModule; }
    bool IsExtraInstance() override;
    QString LangSectionName() const override { return QStringLiteral("TChangePasswordForm"); }

protected:
    bool IsOldPasswordValid() override;
    QString TitleText() const override;

private:
    TXoModuleKind FModule;
};

class TSelfChangeUserPasswordForm : public TChangePasswordForm {
    Q_OBJECT
public:
    // OK is enabled only while the new password is not empty and equals the
    // confirmation.
    explicit TSelfChangeUserPasswordForm(QWidget* AOwner);

    // On OK the logged-in user's password is changed on the server and in the
    // open file's login; a password remembered for the user on this server and
    // file is replaced only when it was the old one. Errors of the server pass on.
    static bool Execute(QWidget* AOwner = nullptr);

    bool IsExtraInstance() override;
    QString LangSectionName() const override { return QStringLiteral("TChangePasswordForm"); }

protected:
    bool IsOldPasswordValid() override;
    QString TitleText() const override { return QString(); }

private:
    void UpdateOKButton();
};
