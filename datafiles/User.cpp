/*
 * Gives typed access to the columns of a user row and works out from them what the user may do.
 * The getters and setters go straight to the record's fields; the one derived object kept here is
 * the rights record, built on first request and dropped when the number or flag behind it is set.
 * User names pass through the open file's hosted account, if it has one, to switch between actual
 * and pure form. RegisterUserUnit makes the class, its mapper and the user factory known to the
 * rest of the program.
 */
#include "User.h"

#include "XoDBFileBase.h"
#include "XoUtils.h"
#include "qvCloudServer.h"
#include "qvMapperRegistry.h"

namespace {

const QString PasswordField = QStringLiteral("C_Password");
const QString FullNameField = QStringLiteral("C_FullName");
const QString ActiveField = QStringLiteral("C_Active");
const QString SuperField = QStringLiteral("C_Super");
const QString ReadOnlyField = QStringLiteral("C_ReadOnly");
const QString CanEditFolderField = QStringLiteral("C_CanEditFolder");
const QString CanEditLabelTypeField = QStringLiteral("C_CanEditLabelType");
const QString RightsField = QStringLiteral("C_Rights");
const QString LevelField = QStringLiteral("C_Level");
const QString DepartmentField = QStringLiteral("C_Department");
const QString JobTitleField = QStringLiteral("C_JobTitle");

// Empty when no file is open or the open file is not in cloud mode. The name functions below take
// an empty account to mean that names need no conversion.
QString CloudAccountID()
{
    TXoDBFileBase* dbFile = TXoDBFileBase::Sole(false);
    return dbFile && dbFile->CloudMode() ? dbFile->CloudAccountID() : QString();
}

// Holds no state, so the one instance registered below can serve every request.
class TXoUsers : public IXoUsers {
public:
    std::shared_ptr<TUser> CreateUser(const IDataSetSourcePtr& ARow) override
    {
        // On the given row itself: the row may come from a file that is not
        // the program's open one (a trial login), so nothing is read again.
        return TUser::Create(ARow, false, false, true, false);
    }
};

} // namespace

TUser::TUser() = default;
TUser::~TUser() = default;

QString TUser::Password() const
{
    const QString stored = FieldByName(PasswordField).AsString();
    return stored.isEmpty() ? QString() : TXoUtils::DecryptPassword(stored);
}

// The argument is ignored: whatever is passed, the column becomes null and no password reaches the
// row.
void TUser::SetPassword(const QString&)
{
    FieldByName(PasswordField).Clear();
}

QString TUser::FullName() const
{
    return FieldByName(FullNameField).AsString();
}
void TUser::SetFullName(const QString& AValue)
{
    FieldByName(FullNameField).SetAsString(AValue);
}

QString TUser::DisplayFullName() const
{
    const QString fullName = FullName();
    if (!fullName.isEmpty())
        return fullName;
    if (!CloudAccountID().isEmpty())
        return PureUserName();
    return Name();
}

bool TUser::Active() const
{
    return FieldByName(ActiveField).AsInteger() != 0;
}
void TUser::SetActive(bool AValue)
{
    FieldByName(ActiveField).SetAsInteger(AValue ? 1 : 0);
}
bool TUser::Super() const
{
    return FieldByName(SuperField).AsInteger() != 0;
}
void TUser::SetSuper(bool AValue)
{
    FieldByName(SuperField).SetAsInteger(AValue ? 1 : 0);
    // The kept rights record was computed with the old flag. Deleting it forces a new one, and a
    // pointer obtained earlier from UserRightsRecord is invalid from here on.
    FUserRightsRecord.reset();
}
// This flag and the two below are not among the inputs of RightsOfUser, so the kept rights record
// stays valid.
void TUser::SetReadOnly(bool AValue)
{
    FieldByName(ReadOnlyField).SetAsInteger(AValue ? 1 : 0);
}
void TUser::SetCanEditFolder(bool AValue)
{
    FieldByName(CanEditFolderField).SetAsInteger(AValue ? 1 : 0);
}
void TUser::SetCanEditLabelType(bool AValue)
{
    FieldByName(CanEditLabelTypeField).SetAsInteger(AValue ? 1 : 0);
}

uint32_t TUser::Rights() const
{
    const TField& field = FieldByName(RightsField);
    // The cast undoes the signed storage: with all 32 bits set the column holds -1, which converts
    // back to 0xFFFFFFFF.
    return field.IsNull() ? 0 : static_cast<uint32_t>(field.AsLargeInt());
}

void TUser::SetRights(uint32_t AValue)
{
    // The column is a signed 32-bit integer: the bits are stored as they are.
    FieldByName(RightsField).SetAsInteger(static_cast<int32_t>(AValue));
    FUserRightsRecord.reset();
}

int32_t TUser::Level() const
{
    const TField& field = FieldByName(LevelField);
    return field.IsNull() ? 0 : field.AsInteger();
}
void TUser::SetLevel(int32_t AValue)
{
    FieldByName(LevelField).SetAsInteger(AValue);
}
QString TUser::Department() const
{
    return FieldByName(DepartmentField).AsString();
}
void TUser::SetDepartment(const QString& AValue)
{
    FieldByName(DepartmentField).SetAsString(AValue);
}
QString TUser::JobTitle() const
{
    return FieldByName(JobTitleField).AsString();
}
void TUser::SetJobTitle(const QString& AValue)
{
    FieldByName(JobTitleField).SetAsString(AValue);
}

// The returned object belongs to this user. It lasts only until SetSuper, SetRights or
// ResetOtherInfo drops it, so callers should ask again rather than keep the pointer.
TUserRightsRecord* TUser::UserRightsRecord() const
{
    if (!FUserRightsRecord)
        FUserRightsRecord =
            std::make_unique<TUserRightsRecord>(TUserRightsRecord::RightsOfUser(Rights(), Super(), SYSDBA()));
    return FUserRightsRecord.get();
}

bool TUser::IsSYSDBA(const QString& AUsername)
{
    return TXoDBFileBase::IsSYSDBA(AUsername, CloudAccountID());
}

QString TUser::GetActualUserName(const QString& AUsername)
{
    const QString account = CloudAccountID();
    return account.isEmpty() ? AUsername : TqvCloudServer::GetActualUserName(account, AUsername);
}

QString TUser::GetPureUserName(const QString& AUsername)
{
    const QString account = CloudAccountID();
    return account.isEmpty() ? AUsername : TqvCloudServer::GetPureUserName(account, AUsername);
}

void TUser::InitNewObject()
{
    // The base class initialises first, so the defaults set here are not overwritten by it: a new
    // user is active, with rights 0 and level 0.
    TInherited::InitNewObject();
    SetActive(true);
    SetRights(0);
    SetLevel(0);
}

void TUser::ResetOtherInfo()
{
    TInherited::ResetOtherInfo();
    // The rights record is derived from the fields, so it goes together with the other derived
    // data and is rebuilt from the current values on the next request.
    FUserRightsRecord.reset();
}

// Has to run before a data file needs user objects, since the factory is handed over only here.
void RegisterUserUnit()
{
    TDomainClassRegistry::RegisterClass(TUser::ClassType());
    TMapperRegistry::RegisterMapperClass(TUser::ClassType(), TUserMapper::ClassType());
    TXoDBFileServices::SetUsers(std::make_shared<TXoUsers>());
}
