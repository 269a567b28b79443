#pragma once

// The five password-type kinds: passwords, software registration codes, e-mail
// accounts, FTP accounts and favourite web addresses, with their mappers.

#include "PasswordObject.h"

// ---- Passwords ----------------------------------------------------------------------------------

class TPasswordInfo : public TPasswordObjectInfo {
public:
    using TPasswordObjectInfo::TPasswordObjectInfo;
    QStringList GetPasswordFieldNames() const override;
    TGUID InfoTypeGUID() const override;
    QString InfoTypeName() const override;
    QString InfoTypePluralName() const override;
    QString TitleOfAll() const override;
    QString TitleOfDeleted() const override;
    QString TitleOfMyInfos() const override;
    int ImageIndex() const override;
    int ImageIndexOfAll() const override;
    int SelectedIndexOfAll() const override;
    QString GotoShortCut() const override;
    QString NewInfoShortCut() const override;
};

class TPassword : public TPasswordObject {
    QV_DOMAIN_CLASS(TPassword, TPasswordObject)
    QV_INFO_CLASS(TPassword, TPasswordInfo)
public:
    TPassword() = default;
    static QString ClassGetNameFieldName(TDomainClass AClass);

    QString Title() const;
    void SetTitle(const QString& AValue);
    QString Location() const;
    void SetLocation(const QString& AValue);
    QString UserName() const;
    void SetUserName(const QString& AValue);
    QString AccountID() const;
    void SetAccountID(const QString& AValue);
    QString Password() const;
    void SetPassword(const QString& AValue);
};

// ---- Software registration codes ----------------------------------------------------------------

class TSoftRegCodeInfo : public TPasswordObjectInfo {
public:
    using TPasswordObjectInfo::TPasswordObjectInfo;
    QStringList GetPasswordFieldNames() const override;
    TGUID InfoTypeGUID() const override;
    QString InfoTypeName() const override;
    QString InfoTypePluralName() const override;
    QString TitleOfAll() const override;
    QString TitleOfDeleted() const override;
    QString TitleOfMyInfos() const override;
    int ImageIndex() const override;
    int ImageIndexOfAll() const override;
    int SelectedIndexOfAll() const override;
};

class TSoftRegCode : public TPasswordObject {
    QV_DOMAIN_CLASS(TSoftRegCode, TPasswordObject)
    QV_INFO_CLASS(TSoftRegCode, TSoftRegCodeInfo)
public:
    TSoftRegCode() = default;
    static QString ClassGetNameFieldName(TDomainClass AClass);

    QString SoftwareName() const;
    void SetSoftwareName(const QString& AValue);
    QString SoftwareVersion() const;
    void SetSoftwareVersion(const QString& AValue);
    QString SoftwareURL() const;
    void SetSoftwareURL(const QString& AValue);
    QString RegUserName() const;
    void SetRegUserName(const QString& AValue);
    QString RegCode() const;
    void SetRegCode(const QString& AValue);
};

// ---- E-mail accounts ----------------------------------------------------------------------------

// How the outgoing server checks the sender (stored as its ordinal).
enum class TAuthenticationType { atNone, atLogin };

// Whether a stored or imported value is one of the authentication types (0 to 1).
bool IsAuthenticationTypeInRange(int32_t AValue);

class TEmailAccountInfo : public TPasswordObjectInfo {
public:
    using TPasswordObjectInfo::TPasswordObjectInfo;
    QStringList GetPasswordFieldNames() const override;
    TGUID InfoTypeGUID() const override;
    QString InfoTypeName() const override;
    QString InfoTypePluralName() const override;
    QString TitleOfAll() const override;
    QString TitleOfDeleted() const override;
    QString TitleOfMyInfos() const override;
    int ImageIndex() const override;
    int ImageIndexOfAll() const override;
    int SelectedIndexOfAll() const override;
    TGeneralViewSettingRec DefaultGeneralViewSetting() const override;
};

class TEmailAccount : public TPasswordObject {
    QV_DOMAIN_CLASS(TEmailAccount, TPasswordObject)
    QV_INFO_CLASS(TEmailAccount, TEmailAccountInfo)
public:
    TEmailAccount() = default;
    static QString ClassGetNameFieldName(TDomainClass AClass);

    QString EmailAddress() const;
    void SetEmailAddress(const QString& AValue);
    QString WebmailURL() const;
    void SetWebmailURL(const QString& AValue);
    QString IncomingHost() const;
    void SetIncomingHost(const QString& AValue);
    // Ports read an empty column as NullID.
    int32_t IncomingPort() const;
    void SetIncomingPort(int32_t AValue);
    QString IncomingUserName() const;
    void SetIncomingUserName(const QString& AValue);
    QString IncomingPassword() const;
    void SetIncomingPassword(const QString& AValue);
    bool IncomingUseSecurePasswordAuth() const;
    void SetIncomingUseSecurePasswordAuth(bool AValue);
    bool IncomingRequireSSL() const;
    void SetIncomingRequireSSL(bool AValue);
    QString OutgoingHost() const;
    void SetOutgoingHost(const QString& AValue);
    int32_t OutgoingPort() const;
    void SetOutgoingPort(int32_t AValue);
    TAuthenticationType OutgoingAuthenticationType() const;
    void SetOutgoingAuthenticationType(TAuthenticationType AValue);
    // While set, the incoming user name, password and secure-authentication
    // flag are copied to the outgoing ones as they change.
    bool OutgoingSameAsIncoming() const;
    void SetOutgoingSameAsIncoming(bool AValue);
    QString OutgoingUserName() const;
    void SetOutgoingUserName(const QString& AValue);
    QString OutgoingPassword() const;
    void SetOutgoingPassword(const QString& AValue);
    bool OutgoingUseSecurePasswordAuth() const;
    void SetOutgoingUseSecurePasswordAuth(bool AValue);
    bool OutgoingRequireSSL() const;
    void SetOutgoingRequireSSL(bool AValue);

protected:
    // POP3 and SMTP ports, no authentication, outgoing as incoming.
    void InitNewObject() override;
    void RegisterFieldOnChanges() override;

private:
    void IncomingUserNameChanged();
    void IncomingPasswordChanged();
    void IncomingUseSecurePasswordAuthChanged();
    void OutgoingSameAsIncomingChanged();
};

// ---- FTP accounts -------------------------------------------------------------------------------

class TFTPAccountInfo : public TPasswordObjectInfo {
public:
    using TPasswordObjectInfo::TPasswordObjectInfo;
    QStringList GetPasswordFieldNames() const override;
    TGUID InfoTypeGUID() const override;
    QString InfoTypeName() const override;
    QString InfoTypePluralName() const override;
    QString TitleOfAll() const override;
    QString TitleOfDeleted() const override;
    QString TitleOfMyInfos() const override;
    int ImageIndex() const override;
    int ImageIndexOfAll() const override;
    int SelectedIndexOfAll() const override;
};

// Named by its C_Name column.
class TFTPAccount : public TPasswordObject {
    QV_DOMAIN_CLASS(TFTPAccount, TPasswordObject)
    QV_INFO_CLASS(TFTPAccount, TFTPAccountInfo)
public:
    TFTPAccount() = default;

    QString Host() const;
    void SetHost(const QString& AValue);
    // NullID for an empty column.
    int32_t Port() const;
    void SetPort(int32_t AValue);
    QString UserName() const;
    void SetUserName(const QString& AValue);
    QString Password() const;
    void SetPassword(const QString& AValue);

protected:
    // Port 21.
    void InitNewObject() override;
};

// ---- Favourite web addresses --------------------------------------------------------------------

class TFavoriteURLInfo : public TPasswordObjectInfo {
public:
    using TPasswordObjectInfo::TPasswordObjectInfo;
    QStringList GetPasswordFieldNames() const override;
    TGUID InfoTypeGUID() const override;
    QString InfoTypeName() const override;
    QString InfoTypePluralName() const override;
    QString TitleOfAll() const override;
    QString TitleOfDeleted() const override;
    QString TitleOfMyInfos() const override;
    int ImageIndex() const override;
    int ImageIndexOfAll() const override;
    int SelectedIndexOfAll() const override;
    QString GotoShortCut() const override;
    QString NewInfoShortCut() const override;
    TGeneralViewSettingRec DefaultGeneralViewSetting() const override;
};

class TFavoriteURL : public TPasswordObject {
    QV_DOMAIN_CLASS(TFavoriteURL, TPasswordObject)
    QV_INFO_CLASS(TFavoriteURL, TFavoriteURLInfo)
public:
    TFavoriteURL() = default;
    static QString ClassGetNameFieldName(TDomainClass AClass);

    QString Title() const;
    void SetTitle(const QString& AValue);
    // An empty title, or one equal to the new address ignoring case, follows it.
    QString URL() const;
    void SetURL(const QString& AValue);
    QString UserName() const;
    void SetUserName(const QString& AValue);
    QString Password() const;
    void SetPassword(const QString& AValue);

protected:
    void RegisterFieldOnChanges() override;

private:
    void URLChanged();
};

// ---- Mappers ------------------------------------------------------------------------------------

class TPasswordMapper : public TPasswordObjectMapper {
    QV_DATA_MAPPER_CLASS(TPasswordMapper)
};

class TSoftRegCodeMapper : public TPasswordObjectMapper {
    QV_DATA_MAPPER_CLASS(TSoftRegCodeMapper)
};

class TEmailAccountMapper : public TPasswordObjectMapper {
    QV_DATA_MAPPER_CLASS(TEmailAccountMapper)
};

class TFTPAccountMapper : public TPasswordObjectMapper {
    QV_DATA_MAPPER_CLASS(TFTPAccountMapper)
};

class TFavoriteURLMapper : public TPasswordObjectMapper {
    QV_DATA_MAPPER_CLASS(TFavoriteURLMapper)
};

// The kinds' registrations (domain classes, mappers, info types) and their removal.
void RegisterPasswordKinds();
void UnregisterPasswordKinds();
