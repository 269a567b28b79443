#pragma once

// The dialogs that add and edit a user of a shared data file and change a
// user's password. They work through TUserManager.

#include "qvBaseFrm.h"

#include <cstdint>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

class TChangeUserPasswordForm : public TqvBaseForm {
    Q_OBJECT
public:
    TChangeUserPasswordForm(QWidget* AOwner, const QString& AUsername);
    // Changes the password of the user (pure name); true on OK.
    static bool Execute(const QString& AUsername, QWidget* AOwner);

    QLineEdit* edtPassword() const { return FPassword; }
    QLineEdit* edtConfirm() const { return FConfirm; }
    QPushButton* btnOK() const { return FOK; }

private:
    void UpdateOK();
    void OKClicked();

    QString FUsername;
    QLineEdit* FPassword;
    QLineEdit* FConfirm;
    QPushButton* FOK;
};

class TEditUserForm : public TqvBaseForm {
    Q_OBJECT
public:
    // AUserID: the T_User key, or the null key to add a user.
    TEditUserForm(QWidget* AOwner, int32_t AUserID);
    // True on OK; AUserID then holds the user's key.
    static bool Execute(int32_t& AUserID, QWidget* AOwner);

    bool Adding() const { return FAdding; }
    int32_t UserID() const { return FUserID; }
    QLineEdit* edtUserName() const { return FUserName; }
    QLineEdit* edtFullName() const { return FFullName; }
    QLineEdit* edtPassword() const { return FPassword; }
    QLineEdit* edtConfirm() const { return FConfirm; }
    QRadioButton* rbPrivateData() const { return FPrivateData; }
    QRadioButton* rbAllUsersData() const { return FAllUsersData; }
    QCheckBox* chkActive() const { return FActive; }
    QCheckBox* chkReadOnly() const { return FReadOnly; }
    QListWidget* lstRights() const { return FRights; }
    QPushButton* btnOK() const { return FOK; }

private:
    void Load();
    void FillRights(bool ASuper, uint32_t ARights);
    void UpdateOK();
    void OKClicked();
    bool Save();
    uint32_t RightsNumber() const;

    int32_t FUserID;
    bool FAdding = true;
    bool FSYSDBA = false;
    QLineEdit* FUserName;
    QLineEdit* FFullName;
    QLineEdit* FDepartment;
    QLineEdit* FJobTitle;
    QLineEdit* FPassword;
    QLineEdit* FConfirm;
    QLabel* FPasswordLabel;
    QLabel* FConfirmLabel;
    QRadioButton* FPrivateData;
    QRadioButton* FAllUsersData;
    QCheckBox* FActive;
    QCheckBox* FReadOnly;
    QListWidget* FRights;
    QPushButton* FAdvanced;
    QPushButton* FOK;
};
