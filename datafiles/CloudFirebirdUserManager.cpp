/*
 * Forwards user administration to a TCloudServerClient that it owns, and translates the variant
 * argument and the answers between the two interfaces. The object also listens to the database,
 * which it does not own, so that its pointer is cleared when the database is destroyed. A password
 * change goes to the service first and reaches the local copies through PasswordChanged only when
 * the request did not throw.
 */
#include "CloudFirebirdUserManager.h"

#include "CloudServer.h"
#include "XoDBFileBase.h"
#include "qvCloudServer.h"

#include <QVariantList>

// The client gets its own copy of the password, so a later change has to be passed on to it, as
// PasswordChanged does. A null database gives an empty password.
TCloudFirebirdUserManager::TCloudFirebirdUserManager(TqvFIBDatabase* ADatabase, const QString& ACloudAccountID)
    : TCloudFirebirdUserManager(ADatabase, ACloudAccountID,
                                std::make_unique<TCloudServerClient>(TCloudServer::GetWebApiUrl(ACloudAccountID),
                                                                     ACloudAccountID,
                                                                     ADatabase ? ADatabase->Password : QString()))
{
}

TCloudFirebirdUserManager::TCloudFirebirdUserManager(TqvFIBDatabase* ADatabase, const QString& ACloudAccountID,
                                                     std::unique_ptr<TCloudServerClient> AClient)
    : FDatabase(ADatabase), FCloudAccountID(ACloudAccountID), FCloudServerClient(std::move(AClient))
{
    // Registers for DatabaseDestroying, which clears FDatabase, so the destructor does not touch a
    // database that is already gone.
    if (FDatabase)
        FDatabase->AddListener(this);
}

TCloudFirebirdUserManager::~TCloudFirebirdUserManager()
{
    if (FDatabase)
        FDatabase->RemoveListener(this);
}

void TCloudFirebirdUserManager::AddUser(const QString& AUserName, const QString& APassword, const QVariant& AExtraInfo,
                                        const QString&, const QString&, const QString&)
{
    // The request has no fields for the three name parts, so they are dropped.
    FCloudServerClient->AddUser(AUserName, APassword, AExtraInfo.toBool());
}

void TCloudFirebirdUserManager::ModifyUser(const QString& AUserName, const QString&, const QString&, const QString&,
                                           const QVariant& AExtraInfo)
{
    // The type is tested exactly: a number, for instance, falls through to the list form, gives an
    // empty list there and is refused.
    if (AExtraInfo.typeId() == QMetaType::Bool) {
        FCloudServerClient->ModifyUser(AUserName, AExtraInfo.toBool(), false, QString());
        return;
    }
    const QVariantList values = AExtraInfo.toList();
    if (values.size() != 2)
        throw EArgumentException(QStringLiteral("The hosted server needs the super-user flag, or it and a password."));
    const QString password = values.at(1).toString();
    FCloudServerClient->ModifyUser(AUserName, values.at(0).toBool(), true, password);
    PasswordChanged(AUserName, password);
}

void TCloudFirebirdUserManager::ChangeUserPassword(const QString& AUserName, const QString& APassword)
{
    FCloudServerClient->ChangeUserPassword(AUserName, APassword);
    PasswordChanged(AUserName, APassword);
}

void TCloudFirebirdUserManager::PasswordChanged(const QString& AUserName, const QString& APassword)
{
    // The given name is the pure one, so it is converted to the account's form before it is
    // compared with the connected name.
    if (FDatabase && FDatabase->ConnectUserName().compare(TqvCloudServer::GetActualUserName(FCloudAccountID, AUserName),
                                                          Qt::CaseInsensitive) == 0) {
        FDatabase->Password = APassword;
        FDatabase->SetConnectPassword(APassword);
    }
    // The client builds its credentials from the stored password on each request, so the next call
    // already uses the new one.
    if (TXoDBFileBase::IsSYSDBA(AUserName, FCloudAccountID))
        FCloudServerClient->SetCloudAccountPassword(APassword);
}

void TCloudFirebirdUserManager::DeleteUser(const QString& AUserName)
{
    FCloudServerClient->DeleteUser(AUserName);
}

TDBUserInfo TCloudFirebirdUserManager::GetUser(const QString& AUserName)
{
    TDBUserInfo info;
    // Only the name is carried over; a user the service does not know gives an empty name, not an
    // exception.
    info.Username = FCloudServerClient->GetUser(AUserName).Username;
    return info;
}

TDBUserInfoDynArray TCloudFirebirdUserManager::GetUsers()
{
    TDBUserInfoDynArray result;
    for (const TCloudUserInfo& user : FCloudServerClient->GetUsers()) {
        TDBUserInfo info;
        info.Username = user.Username;
        result.append(info);
    }
    return result;
}

bool TCloudFirebirdUserManager::UserExists(const QString& AUserName)
{
    return FCloudServerClient->UserExists(AUserName);
}

QStringList TCloudFirebirdUserManager::GetConnectedUserNames()
{
    return FCloudServerClient->GetConnectedUsers();
}
