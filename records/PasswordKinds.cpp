#include "PasswordKinds.h"

#include "InfoTypes.h"
#include "XoMultiLang.h"
#include "qvMapperRegistry.h"

namespace {

// The kinds' pictures in the program's shared image lists.
constexpr int PasswordImageIndex = 37;
constexpr int SoftRegCodeImageIndex = 46;
constexpr int EmailAccountImageIndex = 47;
constexpr int FTPAccountImageIndex = 48;
constexpr int FavoriteURLImageIndex = 39;

const QString TitleField = QStringLiteral("C_Title");
const QString LocationField = QStringLiteral("C_Location");
const QString UserNameField = QStringLiteral("C_UserName");
const QString AccountIDField = QStringLiteral("C_AccountID");
const QString PasswordField = QStringLiteral("C_Password");

const QString SoftwareNameField = QStringLiteral("C_SoftwareName");
const QString SoftwareVersionField = QStringLiteral("C_SoftwareVersion");
const QString SoftwareURLField = QStringLiteral("C_SoftwareURL");
const QString RegUserNameField = QStringLiteral("C_RegUserName");
const QString RegCodeField = QStringLiteral("C_RegCode");

const QString EmailAddressField = QStringLiteral("C_EmailAddress");
const QString WebmailURLField = QStringLiteral("C_WebmailURL");
const QString IncomingHostField = QStringLiteral("C_IncomingHost");
const QString IncomingPortField = QStringLiteral("C_IncomingPort");
const QString IncomingUserNameField = QStringLiteral("C_IncomingUserName");
const QString IncomingPasswordField = QStringLiteral("C_IncomingPassword");
const QString IncomingUseSecurePasswordAuthField = QStringLiteral("C_IncomingUseSecurePasswordAuth");
const QString IncomingRequireSSLField = QStringLiteral("C_IncomingRequireSSL");
const QString OutgoingHostField = QStringLiteral("C_OutgoingHost");
const QString OutgoingPortField = QStringLiteral("C_OutgoingPort");
const QString OutgoingAuthenticationTypeField = QStringLiteral("C_OutgoingAuthenticationType");
const QString OutgoingSameAsIncomingField = QStringLiteral("C_OutgoingSameAsIncoming");
const QString OutgoingUserNameField = QStringLiteral("C_OutgoingUserName");
const QString OutgoingPasswordField = QStringLiteral("C_OutgoingPassword");
const QString OutgoingUseSecurePasswordAuthField = QStringLiteral("C_OutgoingUseSecurePasswordAuth");
const QString OutgoingRequireSSLField = QStringLiteral("C_OutgoingRequireSSL");

const QString HostField = QStringLiteral("C_Host");
const QString PortField = QStringLiteral("C_Port");

const QString URLField = QStringLiteral("C_URL");

constexpr int32_t DefaultIncomingPort = 110;
constexpr int32_t DefaultOutgoingPort = 25;
constexpr int32_t DefaultFTPPort = 21;

} // namespace

bool IsAuthenticationTypeInRange(int32_t AValue)
{
    return AValue >= static_cast<int32_t>(TAuthenticationType::atNone) &&
           AValue <= static_cast<int32_t>(TAuthenticationType::atLogin);
}

// ---- TPasswordInfo -----------------------------------------------------------------------------

QStringList TPasswordInfo::GetPasswordFieldNames() const
{
    return {QStringLiteral("C_Password")};
}

TGUID TPasswordInfo::InfoTypeGUID() const
{
    return TGUID(InfoTypeGUIDOfInfoTypeID(InfoTypeID()));
}

QString TPasswordInfo::InfoTypeName() const
{
    return TXoRSStore::Sole()->Password();
}

QString TPasswordInfo::InfoTypePluralName() const
{
    return TXoRSStore::Sole()->Passwords();
}

QString TPasswordInfo::TitleOfAll() const
{
    return TXoRSStore::Sole()->AllPasswords();
}

QString TPasswordInfo::TitleOfDeleted() const
{
    return TXoRSStore::Sole()->DeletedPasswords();
}

QString TPasswordInfo::TitleOfMyInfos() const
{
    return TXoRSStore::Sole()->MyPasswords();
}

int TPasswordInfo::ImageIndex() const
{
    return PasswordImageIndex;
}

int TPasswordInfo::ImageIndexOfAll() const
{
    return PasswordImageIndex;
}

int TPasswordInfo::SelectedIndexOfAll() const
{
    return PasswordImageIndex;
}

QString TPasswordInfo::GotoShortCut() const
{
    return QStringLiteral("Ctrl+9");
}

QString TPasswordInfo::NewInfoShortCut() const
{
    return QStringLiteral("Shift+Ctrl+P");
}

// ---- TSoftRegCodeInfo --------------------------------------------------------------------------

QStringList TSoftRegCodeInfo::GetPasswordFieldNames() const
{
    return {QStringLiteral("C_RegCode")};
}

TGUID TSoftRegCodeInfo::InfoTypeGUID() const
{
    return TGUID(InfoTypeGUIDOfInfoTypeID(InfoTypeID()));
}

QString TSoftRegCodeInfo::InfoTypeName() const
{
    return TXoRSStore::Sole()->SoftRegCode();
}

QString TSoftRegCodeInfo::InfoTypePluralName() const
{
    return TXoRSStore::Sole()->SoftRegCodes();
}

QString TSoftRegCodeInfo::TitleOfAll() const
{
    return TXoRSStore::Sole()->AllSoftRegCodes();
}

QString TSoftRegCodeInfo::TitleOfDeleted() const
{
    return TXoRSStore::Sole()->DeletedSoftRegCodes();
}

QString TSoftRegCodeInfo::TitleOfMyInfos() const
{
    return TXoRSStore::Sole()->MySoftRegCodes();
}

int TSoftRegCodeInfo::ImageIndex() const
{
    return SoftRegCodeImageIndex;
}

int TSoftRegCodeInfo::ImageIndexOfAll() const
{
    return SoftRegCodeImageIndex;
}

int TSoftRegCodeInfo::SelectedIndexOfAll() const
{
    return SoftRegCodeImageIndex;
}

// ---- TEmailAccountInfo -------------------------------------------------------------------------

QStringList TEmailAccountInfo::GetPasswordFieldNames() const
{
    return {QStringLiteral("C_IncomingPassword"), QStringLiteral("C_OutgoingPassword")};
}

TGUID TEmailAccountInfo::InfoTypeGUID() const
{
    return TGUID(InfoTypeGUIDOfInfoTypeID(InfoTypeID()));
}

QString TEmailAccountInfo::InfoTypeName() const
{
    return TXoRSStore::Sole()->EmailAccount();
}

QString TEmailAccountInfo::InfoTypePluralName() const
{
    return TXoRSStore::Sole()->EmailAccounts();
}

QString TEmailAccountInfo::TitleOfAll() const
{
    return TXoRSStore::Sole()->AllEmailAccounts();
}

QString TEmailAccountInfo::TitleOfDeleted() const
{
    return TXoRSStore::Sole()->DeletedEmailAccounts();
}

QString TEmailAccountInfo::TitleOfMyInfos() const
{
    return TXoRSStore::Sole()->MyEmailAccounts();
}

int TEmailAccountInfo::ImageIndex() const
{
    return EmailAccountImageIndex;
}

int TEmailAccountInfo::ImageIndexOfAll() const
{
    return EmailAccountImageIndex;
}

int TEmailAccountInfo::SelectedIndexOfAll() const
{
    return EmailAccountImageIndex;
}

// ---- TFTPAccountInfo ---------------------------------------------------------------------------

QStringList TFTPAccountInfo::GetPasswordFieldNames() const
{
    return {QStringLiteral("C_Password")};
}

TGUID TFTPAccountInfo::InfoTypeGUID() const
{
    return TGUID(InfoTypeGUIDOfInfoTypeID(InfoTypeID()));
}

QString TFTPAccountInfo::InfoTypeName() const
{
    return TXoRSStore::Sole()->FTPAccount();
}

QString TFTPAccountInfo::InfoTypePluralName() const
{
    return TXoRSStore::Sole()->FTPAccounts();
}

QString TFTPAccountInfo::TitleOfAll() const
{
    return TXoRSStore::Sole()->AllFTPAccounts();
}

QString TFTPAccountInfo::TitleOfDeleted() const
{
    return TXoRSStore::Sole()->DeletedFTPAccounts();
}

QString TFTPAccountInfo::TitleOfMyInfos() const
{
    return TXoRSStore::Sole()->MyFTPAccounts();
}

int TFTPAccountInfo::ImageIndex() const
{
    return FTPAccountImageIndex;
}

int TFTPAccountInfo::ImageIndexOfAll() const
{
    return FTPAccountImageIndex;
}

int TFTPAccountInfo::SelectedIndexOfAll() const
{
    return FTPAccountImageIndex;
}

// ---- TFavoriteURLInfo --------------------------------------------------------------------------

QStringList TFavoriteURLInfo::GetPasswordFieldNames() const
{
    return {QStringLiteral("C_Password")};
}

TGUID TFavoriteURLInfo::InfoTypeGUID() const
{
    return TGUID(InfoTypeGUIDOfInfoTypeID(InfoTypeID()));
}

QString TFavoriteURLInfo::InfoTypeName() const
{
    return TXoRSStore::Sole()->FavoriteURL();
}

QString TFavoriteURLInfo::InfoTypePluralName() const
{
    return TXoRSStore::Sole()->FavoriteURLs();
}

QString TFavoriteURLInfo::TitleOfAll() const
{
    return TXoRSStore::Sole()->AllFavoriteURLs();
}

QString TFavoriteURLInfo::TitleOfDeleted() const
{
    return TXoRSStore::Sole()->DeletedFavoriteURLs();
}

QString TFavoriteURLInfo::TitleOfMyInfos() const
{
    return TXoRSStore::Sole()->MyFavoriteURLs();
}

int TFavoriteURLInfo::ImageIndex() const
{
    return FavoriteURLImageIndex;
}

int TFavoriteURLInfo::ImageIndexOfAll() const
{
    return FavoriteURLImageIndex;
}

int TFavoriteURLInfo::SelectedIndexOfAll() const
{
    return FavoriteURLImageIndex;
}

QString TFavoriteURLInfo::GotoShortCut() const
{
    return QStringLiteral("Ctrl+0");
}

QString TFavoriteURLInfo::NewInfoShortCut() const
{
    return QStringLiteral("Shift+Ctrl+U");
}

TGeneralViewSettingRec TEmailAccountInfo::DefaultGeneralViewSetting() const
{
    TGeneralViewSettingRec setting = TPasswordObjectInfo::DefaultGeneralViewSetting();
    setting.ShowDetails = true;
    setting.ShowDetailsFieldRange = 1;
    setting.DetailsCommentHeightPercent = 50.0;
    return setting;
}

TGeneralViewSettingRec TFavoriteURLInfo::DefaultGeneralViewSetting() const
{
    TGeneralViewSettingRec setting = TPasswordObjectInfo::DefaultGeneralViewSetting();
    setting.ShowComment = true;
    return setting;
}

// ---- TPassword ----------------------------------------------------------------------------------

QString TPassword::ClassGetNameFieldName(TDomainClass /*AClass*/)
{
    return TitleField;
}

QString TPassword::Title() const
{
    return FieldByName(TitleField).AsString();
}

void TPassword::SetTitle(const QString& AValue)
{
    FieldByName(TitleField).SetAsString(AValue);
}

QString TPassword::Location() const
{
    return FieldByName(LocationField).AsString();
}

void TPassword::SetLocation(const QString& AValue)
{
    FieldByName(LocationField).SetAsString(AValue);
}

QString TPassword::UserName() const
{
    return FieldByName(UserNameField).AsString();
}

void TPassword::SetUserName(const QString& AValue)
{
    FieldByName(UserNameField).SetAsString(AValue);
}

QString TPassword::AccountID() const
{
    return FieldByName(AccountIDField).AsString();
}

void TPassword::SetAccountID(const QString& AValue)
{
    FieldByName(AccountIDField).SetAsString(AValue);
}

QString TPassword::Password() const
{
    return FieldByName(PasswordField).AsString();
}

void TPassword::SetPassword(const QString& AValue)
{
    FieldByName(PasswordField).SetAsString(AValue);
}

// ---- TSoftRegCode -------------------------------------------------------------------------------

QString TSoftRegCode::ClassGetNameFieldName(TDomainClass /*AClass*/)
{
    return SoftwareNameField;
}

QString TSoftRegCode::SoftwareName() const
{
    return FieldByName(SoftwareNameField).AsString();
}

void TSoftRegCode::SetSoftwareName(const QString& AValue)
{
    FieldByName(SoftwareNameField).SetAsString(AValue);
}

QString TSoftRegCode::SoftwareVersion() const
{
    return FieldByName(SoftwareVersionField).AsString();
}

void TSoftRegCode::SetSoftwareVersion(const QString& AValue)
{
    FieldByName(SoftwareVersionField).SetAsString(AValue);
}

QString TSoftRegCode::SoftwareURL() const
{
    return FieldByName(SoftwareURLField).AsString();
}

void TSoftRegCode::SetSoftwareURL(const QString& AValue)
{
    FieldByName(SoftwareURLField).SetAsString(AValue);
}

QString TSoftRegCode::RegUserName() const
{
    return FieldByName(RegUserNameField).AsString();
}

void TSoftRegCode::SetRegUserName(const QString& AValue)
{
    FieldByName(RegUserNameField).SetAsString(AValue);
}

QString TSoftRegCode::RegCode() const
{
    return FieldByName(RegCodeField).AsString();
}

void TSoftRegCode::SetRegCode(const QString& AValue)
{
    FieldByName(RegCodeField).SetAsString(AValue);
}

// ---- TEmailAccount ------------------------------------------------------------------------------

QString TEmailAccount::ClassGetNameFieldName(TDomainClass /*AClass*/)
{
    return EmailAddressField;
}

QString TEmailAccount::EmailAddress() const
{
    return FieldByName(EmailAddressField).AsString();
}

void TEmailAccount::SetEmailAddress(const QString& AValue)
{
    FieldByName(EmailAddressField).SetAsString(AValue);
}

QString TEmailAccount::WebmailURL() const
{
    return FieldByName(WebmailURLField).AsString();
}

void TEmailAccount::SetWebmailURL(const QString& AValue)
{
    FieldByName(WebmailURLField).SetAsString(AValue);
}

QString TEmailAccount::IncomingHost() const
{
    return FieldByName(IncomingHostField).AsString();
}

void TEmailAccount::SetIncomingHost(const QString& AValue)
{
    FieldByName(IncomingHostField).SetAsString(AValue);
}

int32_t TEmailAccount::IncomingPort() const
{
    return GetIntegerFieldValue(IncomingPortField);
}

void TEmailAccount::SetIncomingPort(int32_t AValue)
{
    SetIntegerFieldValue(IncomingPortField, AValue);
}

QString TEmailAccount::IncomingUserName() const
{
    return FieldByName(IncomingUserNameField).AsString();
}

void TEmailAccount::SetIncomingUserName(const QString& AValue)
{
    FieldByName(IncomingUserNameField).SetAsString(AValue);
}

QString TEmailAccount::IncomingPassword() const
{
    return FieldByName(IncomingPasswordField).AsString();
}

void TEmailAccount::SetIncomingPassword(const QString& AValue)
{
    FieldByName(IncomingPasswordField).SetAsString(AValue);
}

bool TEmailAccount::IncomingUseSecurePasswordAuth() const
{
    return FieldByName(IncomingUseSecurePasswordAuthField).AsInteger() != 0;
}

void TEmailAccount::SetIncomingUseSecurePasswordAuth(bool AValue)
{
    FieldByName(IncomingUseSecurePasswordAuthField).SetAsInteger(AValue ? 1 : 0);
}

bool TEmailAccount::IncomingRequireSSL() const
{
    return FieldByName(IncomingRequireSSLField).AsInteger() != 0;
}

void TEmailAccount::SetIncomingRequireSSL(bool AValue)
{
    FieldByName(IncomingRequireSSLField).SetAsInteger(AValue ? 1 : 0);
}

QString TEmailAccount::OutgoingHost() const
{
    return FieldByName(OutgoingHostField).AsString();
}

void TEmailAccount::SetOutgoingHost(const QString& AValue)
{
    FieldByName(OutgoingHostField).SetAsString(AValue);
}

int32_t TEmailAccount::OutgoingPort() const
{
    return GetIntegerFieldValue(OutgoingPortField);
}

void TEmailAccount::SetOutgoingPort(int32_t AValue)
{
    SetIntegerFieldValue(OutgoingPortField, AValue);
}

TAuthenticationType TEmailAccount::OutgoingAuthenticationType() const
{
    return static_cast<TAuthenticationType>(FieldByName(OutgoingAuthenticationTypeField).AsInteger());
}

void TEmailAccount::SetOutgoingAuthenticationType(TAuthenticationType AValue)
{
    FieldByName(OutgoingAuthenticationTypeField).SetAsInteger(static_cast<int32_t>(AValue));
}

bool TEmailAccount::OutgoingSameAsIncoming() const
{
    return FieldByName(OutgoingSameAsIncomingField).AsInteger() != 0;
}

void TEmailAccount::SetOutgoingSameAsIncoming(bool AValue)
{
    FieldByName(OutgoingSameAsIncomingField).SetAsInteger(AValue ? 1 : 0);
}

QString TEmailAccount::OutgoingUserName() const
{
    return FieldByName(OutgoingUserNameField).AsString();
}

void TEmailAccount::SetOutgoingUserName(const QString& AValue)
{
    FieldByName(OutgoingUserNameField).SetAsString(AValue);
}

QString TEmailAccount::OutgoingPassword() const
{
    return FieldByName(OutgoingPasswordField).AsString();
}

void TEmailAccount::SetOutgoingPassword(const QString& AValue)
{
    FieldByName(OutgoingPasswordField).SetAsString(AValue);
}

bool TEmailAccount::OutgoingUseSecurePasswordAuth() const
{
    return FieldByName(OutgoingUseSecurePasswordAuthField).AsInteger() != 0;
}

void TEmailAccount::SetOutgoingUseSecurePasswordAuth(bool AValue)
{
    FieldByName(OutgoingUseSecurePasswordAuthField).SetAsInteger(AValue ? 1 : 0);
}

bool TEmailAccount::OutgoingRequireSSL() const
{
    return FieldByName(OutgoingRequireSSLField).AsInteger() != 0;
}

void TEmailAccount::SetOutgoingRequireSSL(bool AValue)
{
    FieldByName(OutgoingRequireSSLField).SetAsInteger(AValue ? 1 : 0);
}

void TEmailAccount::InitNewObject()
{
    TInherited::InitNewObject();
    SetIncomingPort(DefaultIncomingPort);
    SetIncomingUseSecurePasswordAuth(false);
    SetIncomingRequireSSL(false);
    SetOutgoingPort(DefaultOutgoingPort);
    SetOutgoingAuthenticationType(TAuthenticationType::atNone);
    SetOutgoingSameAsIncoming(true);
    SetOutgoingUseSecurePasswordAuth(false);
    SetOutgoingRequireSSL(false);
}

void TEmailAccount::RegisterFieldOnChanges()
{
    TInherited::RegisterFieldOnChanges();
    RegisterFieldOnChange(IncomingUserNameField, TMethod(this, &TEmailAccount::IncomingUserNameChanged));
    RegisterFieldOnChange(IncomingPasswordField, TMethod(this, &TEmailAccount::IncomingPasswordChanged));
    RegisterFieldOnChange(IncomingUseSecurePasswordAuthField,
                          TMethod(this, &TEmailAccount::IncomingUseSecurePasswordAuthChanged));
    RegisterFieldOnChange(OutgoingSameAsIncomingField, TMethod(this, &TEmailAccount::OutgoingSameAsIncomingChanged));
}

void TEmailAccount::IncomingUserNameChanged()
{
    if (OutgoingSameAsIncoming())
        SetOutgoingUserName(IncomingUserName());
}

void TEmailAccount::IncomingPasswordChanged()
{
    if (OutgoingSameAsIncoming())
        SetOutgoingPassword(IncomingPassword());
}

void TEmailAccount::IncomingUseSecurePasswordAuthChanged()
{
    if (OutgoingSameAsIncoming())
        SetOutgoingUseSecurePasswordAuth(IncomingUseSecurePasswordAuth());
}

void TEmailAccount::OutgoingSameAsIncomingChanged()
{
    IncomingUserNameChanged();
    IncomingPasswordChanged();
    IncomingUseSecurePasswordAuthChanged();
}

// ---- TFTPAccount --------------------------------------------------------------------------------

QString TFTPAccount::Host() const
{
    return FieldByName(HostField).AsString();
}

void TFTPAccount::SetHost(const QString& AValue)
{
    FieldByName(HostField).SetAsString(AValue);
}

int32_t TFTPAccount::Port() const
{
    return GetIntegerFieldValue(PortField);
}

void TFTPAccount::SetPort(int32_t AValue)
{
    SetIntegerFieldValue(PortField, AValue);
}

QString TFTPAccount::UserName() const
{
    return FieldByName(UserNameField).AsString();
}

void TFTPAccount::SetUserName(const QString& AValue)
{
    FieldByName(UserNameField).SetAsString(AValue);
}

QString TFTPAccount::Password() const
{
    return FieldByName(PasswordField).AsString();
}

void TFTPAccount::SetPassword(const QString& AValue)
{
    FieldByName(PasswordField).SetAsString(AValue);
}

void TFTPAccount::InitNewObject()
{
    TInherited::InitNewObject();
    SetPort(DefaultFTPPort);
}

// ---- TFavoriteURL -------------------------------------------------------------------------------

QString TFavoriteURL::ClassGetNameFieldName(TDomainClass /*AClass*/)
{
    return TitleField;
}

QString TFavoriteURL::Title() const
{
    return FieldByName(TitleField).AsString();
}

void TFavoriteURL::SetTitle(const QString& AValue)
{
    FieldByName(TitleField).SetAsString(AValue);
}

QString TFavoriteURL::URL() const
{
    return FieldByName(URLField).AsString();
}

void TFavoriteURL::SetURL(const QString& AValue)
{
    FieldByName(URLField).SetAsString(AValue);
}

QString TFavoriteURL::UserName() const
{
    return FieldByName(UserNameField).AsString();
}

void TFavoriteURL::SetUserName(const QString& AValue)
{
    FieldByName(UserNameField).SetAsString(AValue);
}

QString TFavoriteURL::Password() const
{
    return FieldByName(PasswordField).AsString();
}

void TFavoriteURL::SetPassword(const QString& AValue)
{
    FieldByName(PasswordField).SetAsString(AValue);
}

void TFavoriteURL::RegisterFieldOnChanges()
{
    TInherited::RegisterFieldOnChanges();
    RegisterFieldOnChange(URLField, TMethod(this, &TFavoriteURL::URLChanged));
}

void TFavoriteURL::URLChanged()
{
    const QString title = Title();
    const QString url = URL();
    if (title.isEmpty() || title.compare(url, Qt::CaseInsensitive) == 0)
        SetTitle(url);
}

// ---- Registration -------------------------------------------------------------------------------

namespace {

struct TKindRegistration {
    TDomainClass DomainClass;
    TDataMapperClass MapperClass;
    TInfoClass InfoClass;
};

QList<TKindRegistration> KindRegistrations()
{
    return {
        {TPassword::ClassType(), TPasswordMapper::ClassType(), TPassword::InfoClass()},
        {TSoftRegCode::ClassType(), TSoftRegCodeMapper::ClassType(), TSoftRegCode::InfoClass()},
        {TEmailAccount::ClassType(), TEmailAccountMapper::ClassType(), TEmailAccount::InfoClass()},
        {TFTPAccount::ClassType(), TFTPAccountMapper::ClassType(), TFTPAccount::InfoClass()},
        {TFavoriteURL::ClassType(), TFavoriteURLMapper::ClassType(), TFavoriteURL::InfoClass()},
    };
}

} // namespace

void RegisterPasswordKinds()
{
    for (const TKindRegistration& kind : KindRegistrations()) {
        TDomainClassRegistry::RegisterClass(kind.DomainClass);
        TMapperRegistry::RegisterMapperClass(kind.DomainClass, kind.MapperClass);
        TInfoTypeRegistry::RegisterInfoType(kind.InfoClass);
    }
}

void UnregisterPasswordKinds()
{
    const QList<TKindRegistration> kinds = KindRegistrations();
    for (auto it = kinds.crbegin(); it != kinds.crend(); ++it)
        TInfoTypeRegistry::UnregisterInfoType(it->InfoClass);
}
