#pragma once

// A user of a shared data file: the T_User row beside the user's account on
// the database server (or the hosted server). The row's name is the actual
// user name (on the hosted server the pure name with the account's prefix).
//
// Passwords are checked by the server; the row keeps none. Setting Password
// clears the column that older versions filled; reading decrypts what they left.

#include "UserRightsRecord.h"
#include "XoDataMapper.h"
#include "qvDomainBase.h"

#include <memory>

class TUser : public TDomainObject {
    QV_DOMAIN_CLASS(TUser, TDomainObject)
public:
    TUser();
    ~TUser() override;

    QString Password() const;
    void SetPassword(const QString& AValue);
    QString FullName() const;
    void SetFullName(const QString& AValue);
    // The full name, or (in cloud mode) the pure user name, or the name.
    QString DisplayFullName() const;
    bool Active() const;
    void SetActive(bool AValue);
    bool Super() const;
    void SetSuper(bool AValue);
    void SetReadOnly(bool AValue);
    void SetCanEditFolder(bool AValue);
    void SetCanEditLabelType(bool AValue);
    // 0 when the column is null.
    uint32_t Rights() const;
    void SetRights(uint32_t AValue);
    int32_t Level() const;
    void SetLevel(int32_t AValue);
    QString Department() const;
    void SetDepartment(const QString& AValue);
    QString JobTitle() const;
    void SetJobTitle(const QString& AValue);
    bool SYSDBA() const { return IsSYSDBA(Name()); }
    QString ActualUserName() const { return GetActualUserName(Name()); }
    QString PureUserName() const { return GetPureUserName(Name()); }
    // The rights the user has (made on first request and kept): the stored
    // number, or the default of the user's kind when it is not valid; the
    // administrator always every right.
    TUserRightsRecord* UserRightsRecord() const;

    // The pure name is "SYSDBA", letter case ignored.
    static bool IsSYSDBA(const QString& AUsername);
    // With the open file's hosted account in cloud mode; else the name unchanged.
    static QString GetActualUserName(const QString& AUsername);
    static QString GetPureUserName(const QString& AUsername);

protected:
    void InitNewObject() override;
    void ResetOtherInfo() override;

private:
    mutable std::unique_ptr<TUserRightsRecord> FUserRightsRecord;
};

class TUserMapper : public TXoDataMapper {
    QV_DATA_MAPPER_CLASS(TUserMapper)
};

// The user objects the data file makes for its logged-in user, and the mapper
// of TUser; called by RegisterXoDataFileUnits.
void RegisterUserUnit();
