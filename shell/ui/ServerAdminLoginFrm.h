#pragma once

// Asked when the database server on this computer refused the password the
// administrator typed: the password the administrator has on that server now,
// and (offered only when the typed password is the one stored in the maker-wide
// options) whether to change the server's password to the typed one. The
// program never tries a built-in password instead.

#include "XoDBFileServices.h"
#include "qvBaseFrm.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TServerAdminLoginForm : public TqvBaseForm {
    Q_OBJECT
public:
    TServerAdminLoginForm(QWidget* AOwner, const QString& AServer, bool ATypedIsStoredPassword);
    ~TServerAdminLoginForm() override;

    // True on OK with the answers in ALogin.
    static bool Execute(const QString& AServer, bool ATypedIsStoredPassword, TXoServerAdminLogin& ALogin,
                        QWidget* AOwner = nullptr);

    QLabel* lblPrompt() const { return FPrompt; }
    QLineEdit* edtPassword() const { return FPassword; }
    QCheckBox* cbChangeToTypedPassword() const { return FChange; }
    QPushButton* btnOK() const { return FOK; }
    QPushButton* btnCancel() const { return FCancel; }

protected:
    void EndLocalize() override;

private:
    QString FServer;
    QLabel* FPrompt;
    QLineEdit* FPassword;
    QCheckBox* FChange;
    QPushButton* FOK;
    QPushButton* FCancel;
};
