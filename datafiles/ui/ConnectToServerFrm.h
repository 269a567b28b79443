#pragma once

// The connect dialogs: to a data file on a database server
// (TConnectToServerForm) and to a hosted account (TConnectToCloudForm). Each
// fills its fields from the options and the remembered logins, tries the
// connection when OK is pressed (an error is told and the dialog stays open),
// remembers the login afterwards and keeps the recently used entries of its
// edit boxes. TSelectComputerForm asks for the host name of a server.

#include "ConnectDialogRules.h"
#include "qvBaseFrm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class TConnectToServerForm : public TqvBaseForm {
    Q_OBJECT
public:
    explicit TConnectToServerForm(QWidget* AOwner);
    ~TConnectToServerForm() override;

    // The four values in and out (given values that are not empty fill the
    // fields); true on OK, after the connection worked.
    static bool Execute(QString& AServer, QString& AFilePathName, QString& AUsername, QString& AUserPassword,
                        QWidget* AOwner = nullptr);

    // The fields as they stand.
    TServerConnectValues Values() const;
    // Puts the given values that are not empty into the fields.
    void SetGivenValues(const QString& AServer, const QString& AFilePathName, const QString& AUsername,
                        const QString& AUserPassword);
    // Asks the server-information endpoint about the server ID and fills in
    // what its answer gives.
    void GetServerInfo();
    // The help topic of the dialog, from the language's help information.
    static QString HelpTopic();

    QComboBox* edtServer() const { return FServer; }
    QComboBox* edtDatabaseFile() const { return FDatabaseFile; }
    QComboBox* edtServerID() const { return FServerID; }
    QCheckBox* cbRemoteAccess() const { return FRemoteAccess; }
    QPushButton* btnGetServerInfo() const { return FGetServerInfo; }
    QComboBox* edtUsername() const { return FUsername; }
    QLineEdit* edtPassword() const { return FPassword; }
    QCheckBox* cbRememberPassword() const { return FRememberPassword; }
    QPushButton* btnOK() const { return FOK; }
    QPushButton* btnHelp() const { return FHelp; }
    QToolButton* btnBrowseServer() const { return FBrowseServer; }
    QToolButton* btnBrowseDatabaseFile() const { return FBrowseDatabaseFile; }

private:
    void ServerChanged();
    void DatabaseFileChanged();
    void UsernameChanged();
    void RemoteAccessClicked();
    void BrowseServer();
    void BrowseDatabaseFile();
    void ShowHelp();
    void UpdateButtons();
    void OKClick();
    void SetField(QComboBox* AEdit, const QString& AText);
    void SetPassword(const QString& AText);

    QComboBox* FServer;
    QComboBox* FDatabaseFile;
    QComboBox* FServerID;
    QCheckBox* FRemoteAccess;
    QPushButton* FGetServerInfo;
    QComboBox* FUsername;
    QLineEdit* FPassword;
    QCheckBox* FRememberPassword;
    QPushButton* FOK;
    QPushButton* FHelp;
    QToolButton* FBrowseServer;
    QToolButton* FBrowseDatabaseFile;
};

class TConnectToCloudForm : public TqvBaseForm {
    Q_OBJECT
public:
    explicit TConnectToCloudForm(QWidget* AOwner);
    ~TConnectToCloudForm() override;

    // The account ID in and out; its server and database path out; the user
    // name (out with the account's prefix) and the password in and out. True
    // on OK, after the connection worked.
    static bool Execute(QString& ACloudAccountID, QString& AServer, QString& AFilePathName, QString& AUsername,
                        QString& AUserPassword, QWidget* AOwner = nullptr);

    TCloudConnectValues Values() const;
    // Puts a given account ID, the given user name without its account prefix
    // and a given password into the fields.
    void SetGivenValues(const QString& ACloudAccountID, const QString& AUsername, const QString& AUserPassword);

    QComboBox* edtCloudAccountID() const { return FCloudAccountID; }
    QComboBox* edtUsername() const { return FUsername; }
    QLineEdit* edtPassword() const { return FPassword; }
    QCheckBox* cbRememberPassword() const { return FRememberPassword; }
    QPushButton* btnOK() const { return FOK; }

private:
    void UsernameChanged();
    void UpdateButtons();
    void OKClick();

    QComboBox* FCloudAccountID;
    QComboBox* FUsername;
    QLineEdit* FPassword;
    QCheckBox* FRememberPassword;
    QPushButton* FOK;
};

// The host name (or address) of a database server, typed in: there is no
// browser of the network's computers.
class TSelectComputerForm : public TqvBaseForm {
    Q_OBJECT
public:
    TSelectComputerForm(QWidget* AOwner, const QString& AComputer);
    // True with a valid host name or address in AComputer.
    static bool Execute(QString& AComputer, QWidget* AOwner = nullptr);

    QLineEdit* edtComputer() const { return FComputer; }
    QPushButton* btnOK() const { return FOK; }

private:
    QLineEdit* FComputer;
    QPushButton* FOK;
};
