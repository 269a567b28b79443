#include "XoDataGateway.h"

#include "Format.h"
#include "XoDBFileBase.h"

TqvConnectionBase* TXoDataGateway::GetConn()
{
    TXoDBFileBase* dbFile = TXoDBFileBase::Sole(false);
    TqvConnectionBase* conn = dbFile ? dbFile->Conn() : nullptr;
    if (!conn)
        throw EInvalidOperation(QStringLiteral("No data file is open"));
    return conn;
}

IDataSetSourcePtr TXoDataGateway::FindAll(const QString& ATableName, TqvDataSetType ADataSetType,
                                          const QString& AColumns, const QString& AOrderByColumns,
                                          TqvConnectionBase* AConn)
{
    return TDataGateway::FindAll(AConn ? AConn : GetConn(), ATableName, ADataSetType, AColumns, AOrderByColumns);
}

IDataSetSourcePtr TXoDataGateway::Find(const QString& ATableName, const QString& AKeyFieldName, int32_t AKey,
                                       TqvDataSetType ADataSetType, const QString& AColumns)
{
    return TDataGateway::Find(GetConn(), ATableName, AKeyFieldName, AKey, ADataSetType, AColumns);
}

IDataSetSourcePtr TXoDataGateway::FindByKeys(const QString& ATableName, const QString& AKeyFieldName,
                                             const TIntegerDynArray& AKeys, TqvDataSetType ADataSetType,
                                             const QString& AColumns)
{
    return TDataGateway::FindByKeys(GetConn(), ATableName, AKeyFieldName, AKeys, ADataSetType, AColumns);
}

IDataSetSourcePtr TXoDataGateway::FindByWhere(const QString& ATableName, const QString& AWhere,
                                              TqvDataSetType ADataSetType, const QString& AColumns,
                                              const QString& AOrderByColumns)
{
    return TDataGateway::FindByWhere(GetConn(), ATableName, AWhere, ADataSetType, AColumns, AOrderByColumns);
}

IDataSetSourcePtr TXoDataGateway::FindByFieldValue(const QString& ATableName, const QString& AFieldName,
                                                   int32_t AFieldValue, TqvDataSetType ADataSetType,
                                                   const QString& AColumns)
{
    return TDataGateway::FindByFieldValue(GetConn(), ATableName, AFieldName, AFieldValue, ADataSetType, AColumns);
}

IDataSetSourcePtr TXoDataGateway::FindByFieldValue(const QString& ATableName, const QString& AFieldName,
                                                   const QString& AFieldValue, TqvDataSetType ADataSetType,
                                                   const QString& AColumns)
{
    return TDataGateway::FindByFieldValue(GetConn(), ATableName, AFieldName, AFieldValue, ADataSetType, AColumns);
}

bool TXoDataGateway::FieldValueExists(const QString& ATableName, const QString& AFieldName, const QString& AFieldValue)
{
    return TDataGateway::FieldValueExists(GetConn(), ATableName, AFieldName, AFieldValue);
}

bool TXoDataGateway::ExistsByWhere(const QString& ATableName, const QString& AWhere, const QString& AColumns)
{
    return TDataGateway::ExistsByWhere(GetConn(), ATableName, AWhere, AColumns);
}

QVariant TXoDataGateway::GetFieldValue(const QString& ATableName, const QString& AKeyFieldName, int32_t AKey,
                                       const QString& AFieldName)
{
    return TDataGateway::GetFieldValue(GetConn(), ATableName, AKeyFieldName, AKey, AFieldName);
}

bool TXoDataGateway::ContainsDomainObject(TDomainClass ADomainClass, int32_t AKey)
{
    IDataSetSourcePtr rows =
        Find(ADomainClass->GetTableName(), ADomainClass->GetKeyFieldName(), AKey, TqvDataSetType::dstReader);
    rows->First();
    return !rows->Eof();
}

// ---- TAssociatedInfoTypeUtils ----------------------------------------------------------------

QString TAssociatedInfoTypeUtils::Word(TAssociatedInfoType AAssociatedInfoType)
{
    return AAssociatedInfoType == TAssociatedInfoType::iaitContact ? QStringLiteral("Contact")
                                                                   : QStringLiteral("Folder");
}

QString TAssociatedInfoTypeUtils::TableName(TAssociatedInfoType AAssociatedInfoType)
{
    return TXoDBFileBase::PartRowsRelation(QStringLiteral("T_Info") + Word(AAssociatedInfoType));
}

QString TAssociatedInfoTypeUtils::GetDeleteAssociatedInfosSQL(TAssociatedInfoType AAssociatedInfoType,
                                                              int32_t AInfoTypeID, int32_t AInfoID)
{
    return Format(QStringLiteral("DELETE FROM %s WHERE C_InfoTypeID = %d AND C_InfoID = %d"),
                  TableName(AAssociatedInfoType), AInfoTypeID, AInfoID);
}

QString TAssociatedInfoTypeUtils::GetDeleteAssociatedInfosSQL(TAssociatedInfoType AAssociatedInfoType,
                                                              int32_t AInfoTypeID, const TIntegerDynArray& AInfoIDs)
{
    QStringList ids;
    for (int32_t id : AInfoIDs)
        ids << QString::number(id);
    return Format(QStringLiteral("DELETE FROM %s WHERE C_InfoTypeID = %d AND C_InfoID IN (%s)"),
                  TableName(AAssociatedInfoType), AInfoTypeID, ids.join(QLatin1Char(',')));
}

QString TAssociatedInfoTypeUtils::GetFindAssociatedInfosSQL(TAssociatedInfoType AAssociatedInfoType,
                                                            const QString& ANameFieldName, int32_t AInfoTypeID,
                                                            int32_t AInfoID)
{
    const QString word = Word(AAssociatedInfoType);
    const QString records = AAssociatedInfoType == TAssociatedInfoType::iaitContact ? QStringLiteral("V_Contact")
                                                                                    : QStringLiteral("T_Folder");
    return Format(QStringLiteral("SELECT C_ID, %0:s FROM %1:s WHERE EXISTS (SELECT C_InfoID FROM %2:s "
                                 "WHERE C_InfoTypeID = %3:d AND C_InfoID = %4:d AND C_%5:sID = C_ID)"),
                  ANameFieldName, records, TableName(AAssociatedInfoType), AInfoTypeID, AInfoID, word);
}

QString TAssociatedInfoTypeUtils::GetInsertAssociatedInfoSQL(TAssociatedInfoType AAssociatedInfoType,
                                                             int32_t AInfoTypeID, int32_t AInfoID,
                                                             int32_t AAssociatedInfoID)
{
    return Format(QStringLiteral("INSERT INTO %0:s (C_InfoTypeID, C_InfoID, C_%1:sID) VALUES (%2:d, %3:d, %4:d)"),
                  TableName(AAssociatedInfoType), Word(AAssociatedInfoType), AInfoTypeID, AInfoID, AAssociatedInfoID);
}

// ---- TUserGateway -----------------------------------------------------------------------------

QString TUserGateway::TableName()
{
    return QStringLiteral("T_User");
}

IDataSetSourcePtr TUserGateway::FindActiveUsers(TqvDataSetType ADataSetType, const QString& AColumns,
                                                const QString& AOrderByColumns)
{
    return FindByWhere(TableName(), QStringLiteral("C_Active = ") + GetConn()->BoolToSQL(true), ADataSetType, AColumns,
                       AOrderByColumns);
}

namespace {
int32_t FirstUserID(const QString& AFieldName, const QString& AValue)
{
    TqvConnectionBase* conn = TXoDataGateway::GetConn();
    IDataSetSourcePtr rows = TXoDataGateway::FindByWhere(
        TUserGateway::TableName(), AFieldName + QStringLiteral(" = ") + conn->StrToSQL(AValue.toUpper()),
        TqvDataSetType::dstReader);
    rows->First();
    if (rows->Eof())
        return NullID;
    const TField& id = rows->FieldByName(QStringLiteral("C_ID"));
    return id.IsNull() ? NullID : id.AsInteger();
}
} // namespace

int32_t TUserGateway::GetUserIDByName(const QString& AUsername)
{
    return FirstUserID(QStringLiteral("C_Name"), AUsername);
}

int32_t TUserGateway::GetUserIDByFullName(const QString& AFullName)
{
    return FirstUserID(QStringLiteral("C_FullName"), AFullName);
}

bool TUserGateway::IsSuperUser(const QString& AUsername)
{
    const int32_t id = GetUserIDByName(AUsername);
    if (id == NullID)
        return false;
    const QVariant super = GetFieldValue(TableName(), QStringLiteral("C_ID"), id, QStringLiteral("C_Super"));
    return !super.isNull() && super.toInt() != 0;
}

int32_t TUserGateway::UserCount()
{
    IDataSetSourcePtr rows =
        GetConn()->ExecuteQuery(QStringLiteral("SELECT Count(*) AS UserCount FROM T_User"), TqvDataSetType::dstReader);
    rows->First();
    return rows->Eof() ? 0 : rows->FieldByName(QStringLiteral("UserCount")).AsInteger();
}
