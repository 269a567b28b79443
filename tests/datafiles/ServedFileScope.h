#pragma once

// A data file served by a real Firebird server that the test starts, for as
// long as the scope lives: the program's options point at the server, the
// administrator can add standard users (each with the password "<NAME>-pw"),
// and the program opens the file through the server as a user or, hosted, as
// the administrator under a cloud account. When the scope goes, hosted mode
// is left, the program's file closed, the options put back and the server
// stopped.

#include "FirebirdTestServer.h"
#include "ServerOptionsScope.h"
#include "XoDBFileBase.h"
#include "XoDBFileSQLProvider.h"
#include "qvFIBConnection.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class TServedFileScope {
public:
    static inline const QString AdminPassword = QStringLiteral("admin'pw");

    // Starts the server in AServerRoot for the (closed) file at APath; check Start's
    // assertions with ASSERT_NO_FATAL_FAILURE.
    explicit TServedFileScope(QString APath) : FPath(std::move(APath)) {}
    ~TServedFileScope() { Close(); }
    TServedFileScope(const TServedFileScope&) = delete;
    TServedFileScope& operator=(const TServedFileScope&) = delete;

    void Start(const QString& AServerRoot)
    {
        FServer = std::make_unique<TFirebirdTestServer>(AServerRoot, AdminPassword);
        ASSERT_TRUE(FServer->Started()) << FServer->Error().toStdString();
        FOptions = std::make_unique<TServerOptionsScope>(FServer->Port());
    }

    TFirebirdTestServer& Server() const { return *FServer; }
    QString DataSource() const { return FServer->Server() + QLatin1Char(':') + FPath; }

    // Work in an attachment of the administrator of its own.
    void AdminExec(const std::function<void(TqvFIBConnection&)>& AWork) const
    {
        TqvFIBConnection admin(true);
        admin.Open(DataSource(), QStringLiteral("SYSDBA"), AdminPassword, false);
        AWork(admin);
        admin.Close();
    }
    // The first column of every row a query of the administrator reads, as
    // texts (NULL as an empty text), on an attachment of its own.
    QStringList AdminColumn(const QString& ASQL) const
    {
        QStringList values;
        AdminExec([&](TqvFIBConnection& AAdmin) {
            IDataSetSourcePtr rows = AAdmin.ExecuteQuery(ASQL, TqvDataSetType::dstReader);
            for (rows->First(); !rows->Eof(); rows->Next())
                values << rows->Fields()[0]->AsString();
        });
        return values;
    }
    // A standard user of the file: a server login, a user row with the key and
    // rights, and the privileges of a standard user.
    static void AddStandardUser(TqvFIBConnection& AAdmin, int32_t AKey, const QString& AName, uint32_t ARights = 0)
    {
        AAdmin.ExecuteNonQueryInTrans(QStringLiteral("CREATE OR ALTER USER %1 PASSWORD '%1-pw'").arg(AName));
        AAdmin.ExecuteNonQueryInTrans(
            QStringLiteral("INSERT INTO T_User (C_ID, C_Name, C_Active, C_Super, C_ReadOnly, C_CanEditFolder, "
                           "C_CanEditLabelType, C_Rights, C_Level) VALUES (%1, '%2', 1, 0, 0, 1, 0, %3, 0)")
                .arg(AKey)
                .arg(AName)
                .arg(ARights));
        AAdmin.ExecuteMultiQuery(TXoDBFileSQLProvider::GetGrantPrivilegesToStandardUsersSQL(AName));
    }

    // The program on the file under a user's own name, over the network.
    void LoginAs(const QString& AUserName) const
    {
        TXoDBFileBase& file = *TXoDBFileBase::Sole();
        if (file.Active())
            file.Close({}, false, false);
        file.ConnectToServer(FServer->Server(), FPath, AUserName, AUserName + QStringLiteral("-pw"), QString());
        ASSERT_TRUE(file.NetworkMode());
        ASSERT_EQ(file.LoginUserInfo()->Name.toUpper(), AUserName);
    }
    // The program on the file as the administrator, over the network.
    void OpenAsAdmin() const
    {
        TXoDBFileBase& file = *TXoDBFileBase::Sole();
        file.ConnectToServer(FServer->Server(), FPath, QStringLiteral("SYSDBA"), AdminPassword, QString());
        ASSERT_TRUE(file.NetworkMode());
    }
    // The program on the file as the administrator under a cloud account: the
    // hosted (Internet) mode.
    void OpenHosted() const
    {
        OpenAsAdmin();
        TXoDBFileBase& file = *TXoDBFileBase::Sole();
        file.SetCloudAccountID(QStringLiteral("hosted-account"));
        ASSERT_TRUE(file.InternetMode());
    }

    void Close()
    {
        if (TXoDBFileBase* file = TXoDBFileBase::Sole(false)) {
            file->SetCloudAccountID(QString());
            if (file->Active())
                file->Close({}, false, false);
        }
        FOptions.reset();
        FServer.reset();
    }

private:
    QString FPath;
    std::unique_ptr<TFirebirdTestServer> FServer;
    std::unique_ptr<TServerOptionsScope> FOptions;
};
