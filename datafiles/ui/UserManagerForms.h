#pragma once

// The user management window of a shared data file (the list of users), and
// the dialogs that add and edit a user and change a user's password. They work
// through TUserManager.

#include "qvBaseFrm.h"

#include "UserManager.h"

#include <cstdint>
#include <functional>
#include <optional>

class QAction;
class QCheckBox;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;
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

class TUserManagerForm : public TqvBaseForm {
    Q_OBJECT
public:
    // Asks for a new administrator password (the shell's prompt).
    using TChangeSYSDBAPasswordPrompt = std::function<void()>;

    explicit TUserManagerForm(QWidget* AOwner);
    ~TUserManagerForm() override;
    // Shows the window modally over AOwner (the active form by default).
    static void Execute(QWidget* AOwner = nullptr);
    // Installs the prompt that the window runs, once it shows, when the server
    // of this computer still has the factory administrator password; answers
    // the one installed before.
    static TChangeSYSDBAPasswordPrompt SetChangeSYSDBAPasswordPrompt(TChangeSYSDBAPasswordPrompt APrompt);

    QTreeWidget* lvUsers() const { return FUsers; }
    QPlainTextEdit* memInfo() const { return FInfo; }
    QAction* actAdd() const { return FAdd; }
    QAction* actEdit() const { return FEdit; }
    QAction* actChangePassword() const { return FChangePassword; }
    QAction* actDelete() const { return FDelete; }
    QAction* actCopyToClipboard() const { return FCopyToClipboard; }
    QAction* actClose() const { return FClose; }
    // The selected user; no value without a selection.
    std::optional<TXoUserInfo> SelectedUser() const;

private:
    void LoadUsers();
    QTreeWidgetItem* AddLine(const TXoUserInfo& AUser);
    void FillLine(QTreeWidgetItem* AItem, const TXoUserInfo& AUser);
    void UpdateActions();
    void UpdateInfo();
    void RunChangeSYSDBAPasswordPrompt();
    void AddClick();
    void EditClick();
    void ChangePasswordClick();
    void DeleteClick();
    void CopyToClipboardClick();

    QTreeWidget* FUsers;
    QPlainTextEdit* FInfo;
    QAction* FAdd;
    QAction* FEdit;
    QAction* FChangePassword;
    QAction* FDelete;
    QAction* FCopyToClipboard;
    QAction* FClose;
};
