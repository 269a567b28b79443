#pragma once

// The base of the product's gateways: the framework's finders run on the open
// data file's connection. Also the SQL of the two link tables that tie records
// to contacts and folders, and the questions the record model asks about users.

#include "qvDataGatewayBase.h"
#include "qvDomainBase.h"

// The two kinds of link a record has; each names its link table T_Info<word>
// and its column C_<word>ID.
enum class TAssociatedInfoType { iaitContact, iaitFolder };

class TXoDataGateway {
public:
    // The open data file's connection; EInvalidOperation when no file is open.
    static TqvConnectionBase* GetConn();

    // On AConn, or on the open file's connection when AConn is nullptr.
    static IDataSetSourcePtr FindAll(const QString& ATableName, TqvDataSetType ADataSetType,
                                     const QString& AColumns = QStringLiteral("*"),
                                     const QString& AOrderByColumns = QString(), TqvConnectionBase* AConn = nullptr);
    static IDataSetSourcePtr Find(const QString& ATableName, const QString& AKeyFieldName, int32_t AKey,
                                  TqvDataSetType ADataSetType, const QString& AColumns = QStringLiteral("*"));
    static IDataSetSourcePtr FindByKeys(const QString& ATableName, const QString& AKeyFieldName,
                                        const TIntegerDynArray& AKeys, TqvDataSetType ADataSetType,
                                        const QString& AColumns = QStringLiteral("*"));
    static IDataSetSourcePtr FindByWhere(const QString& ATableName, const QString& AWhere, TqvDataSetType ADataSetType,
                                         const QString& AColumns = QStringLiteral("*"),
                                         const QString& AOrderByColumns = QString());
    static IDataSetSourcePtr FindByFieldValue(const QString& ATableName, const QString& AFieldName, int32_t AFieldValue,
                                              TqvDataSetType ADataSetType,
                                              const QString& AColumns = QStringLiteral("*"));
    static IDataSetSourcePtr FindByFieldValue(const QString& ATableName, const QString& AFieldName,
                                              const QString& AFieldValue, TqvDataSetType ADataSetType,
                                              const QString& AColumns = QStringLiteral("*"));
    static bool FieldValueExists(const QString& ATableName, const QString& AFieldName, const QString& AFieldValue);
    static bool ExistsByWhere(const QString& ATableName, const QString& AWhere,
                              const QString& AColumns = QStringLiteral("*"));
    static QVariant GetFieldValue(const QString& ATableName, const QString& AKeyFieldName, int32_t AKey,
                                  const QString& AFieldName);
    // Whether the class's table (for record kinds the per-user view) has a row
    // of the key.
    static bool ContainsDomainObject(TDomainClass ADomainClass, int32_t AKey);
};

class TAssociatedInfoTypeUtils {
public:
    // "Contact" or "Folder".
    static QString Word(TAssociatedInfoType AAssociatedInfoType);
    // The relation of the links of that kind: "T_InfoContact" or
    // "T_InfoFolder", or its view (TXoDBFileBase::PartRowsRelation).
    static QString TableName(TAssociatedInfoType AAssociatedInfoType);
    static QString GetDeleteAssociatedInfosSQL(TAssociatedInfoType AAssociatedInfoType, int32_t AInfoTypeID,
                                               int32_t AInfoID);
    // The keys joined by "," without blanks.
    static QString GetDeleteAssociatedInfosSQL(TAssociatedInfoType AAssociatedInfoType, int32_t AInfoTypeID,
                                               const TIntegerDynArray& AInfoIDs);
    // The key and name column of the records linked to a record; contacts are
    // read through the per-user contact view.
    static QString GetFindAssociatedInfosSQL(TAssociatedInfoType AAssociatedInfoType, const QString& ANameFieldName,
                                             int32_t AInfoTypeID, int32_t AInfoID);
    static QString GetInsertAssociatedInfoSQL(TAssociatedInfoType AAssociatedInfoType, int32_t AInfoTypeID,
                                              int32_t AInfoID, int32_t AAssociatedInfoID);
};

// The users of the file (T_User).
class TUserGateway : public TXoDataGateway {
public:
    static QString TableName();
    static IDataSetSourcePtr FindActiveUsers(TqvDataSetType ADataSetType, const QString& AColumns = QStringLiteral("*"),
                                             const QString& AOrderByColumns = QString());
    // The key of the user of that name (compared upper-cased); NullID for none.
    static int32_t GetUserIDByName(const QString& AUsername);
    static int32_t GetUserIDByFullName(const QString& AFullName);
    // False when no user has the name.
    static bool IsSuperUser(const QString& AUsername);
    static int32_t UserCount();
};
