#pragma once

// The login dialogs: the password of a data file (or of the open file again),
// of a locked module (diary, notes, password manager), and the file password of
// a database on a server or in a hosted account. OK checks the password first
// (ValidatePassword): a wrong one is told, its text is selected and the dialog
// stays open; any other error of the check is shown and the dialog stays open
// too.

#include "XoTypes.h"
#include "qvBaseFrm.h"

#include <QString>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TXoDBFileBase;

// Decides whether a password is right.
using TCheckPasswordFunc = std::function<bool(const QString& APassword)>;

class TLoginForm : public TqvBaseForm {
    Q_OBJECT
public:
    // An empty AFilePathName asks for the open file's password again. The
    // display name defaults to the file's path, the checking data-file object
    // to the singleton.
    TLoginForm(QWidget* AOwner, const QString& AFilePathName, TXoDBFileBase* ADBFile = nullptr,
               const QString& ADisplayFilePathName = QString(), TCheckPasswordFunc ACheckPasswordFunc = {},
               bool AAllowRememberPassword = false);
    ~TLoginForm() override;

    // Asks for the password; true with it on OK. With AAllowRememberPassword the
    // remember box is offered (ticked when the options say so); on OK its state
    // becomes the option and the password is remembered for the file, or
    // forgotten when the box is clear.
    static bool Execute(const QString& AFilePathName, QString& APassword, TXoDBFileBase* ADBFile = nullptr,
                        const QString& ADisplayFilePathName = QString(), TCheckPasswordFunc ACheckPasswordFunc = {},
                        QWidget* AOwner = nullptr, bool AAllowRememberPassword = false);
    // Asks for the open file's password again; true when it was given.
    static bool ExecuteForReLogin(QWidget* AOwner = nullptr);

    QLineEdit* edtPassword() const { return FPassword; }
    QLabel* lblPrompt() const { return FPrompt; }
    QCheckBox* cbRememberPassword() const { return FRememberPassword; }
    QPushButton* btnOK() const { return FOK; }
    QPushButton* btnCancel() const { return FCancel; }

    const QString& FilePathName() const { return FFilePathName; }
    bool ReLogin() const { return FReLogin; }

protected:
    // Checks the entered password; a wrong one goes through InvalidPassword.
    // Errors other than a wrong password pass on.
    virtual void ValidatePassword();
    // Focuses the password with its text selected, tells the user that it is
    // wrong and ends the action silently (EAbort).
    [[noreturn]] void InvalidPassword();
    // The text of the prompt.
    virtual QString PromptText() const;
    void UpdatePrompt();
    void EndLocalize() override;

    QString FFilePathName;
    QString FDisplayFilePathName;
    TXoDBFileBase* FDBFile = nullptr;
    TCheckPasswordFunc FCheckPasswordFunc;
    bool FReLogin = false;
    bool FAllowRememberPassword = false;

private:
    void OKClick();

    QLabel* FPasswordLabel;
    QLineEdit* FPassword;
    QLabel* FPrompt;
    QCheckBox* FRememberPassword;
    QPushButton* FOK;
    QPushButton* FCancel;
};

class TLoginModuleForm : public TLoginForm {
    Q_OBJECT
public:
    TLoginModuleForm(QWidget* AOwner, TXoModuleKind AModule);

    // True at once for a module without a password or one unlocked already in
    // this file; else asks, and a right password unlocks the module until the
    // file closes.
    static bool Execute(TXoModuleKind AModule, QWidget* AOwner = nullptr);

    TXoModuleKind Module() const { return FModule; }
    QString LangSectionName() const override { return QStringLiteral("TLoginForm"); }

protected:
    void ValidatePassword() override;
    QString PromptText() const override;

private:
    TXoModuleKind FModule;
};

class TLoginServerForm : public TLoginForm {
    Q_OBJECT
public:
    TLoginServerForm(QWidget* AOwner, const QString& ACloudAccountID, const QString& AServer,
                     const QString& AFilePathName, const QString& AUsername, const QString& AUserPassword);

    // Asks for the file password of a database on a server (or in a hosted
    // account); the password is tried by logging in with a fresh object of the
    // registered data-file class. True with it on OK.
    static bool Execute(const QString& ACloudAccountID, const QString& AServer, const QString& AFilePathName,
                        const QString& AUsername, const QString& AUserPassword, QString& AFilePassword,
                        QWidget* AOwner = nullptr);

    QString LangSectionName() const override { return QStringLiteral("TLoginForm"); }

protected:
    // Only a refused file password counts as wrong; a server that cannot be
    // reached, or a refused user, shows its own message.
    void ValidatePassword() override;
    QString PromptText() const override;

private:
    QString FCloudAccountID;
    QString FServer;
    QString FUsername;
    QString FUserPassword;
};
