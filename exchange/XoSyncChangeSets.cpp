#include "XoSyncChangeSets.h"

#include "DataSet.h"
#include "Exception.h"
#include "InfoObject.h"
#include "InfoTypes.h"
#include "StickyNote.h"
#include "XoMultiLang.h"
#include "qvDBUtils.h"
#include "qvFIBConnection.h"
#include "qvJsonWriter.h"
#include "qvRichViewUtils.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <firebird/Interface.h>

#include <array>
#include <cmath>
#include <limits>

namespace {

constexpr double KSyncNullDateTime = 3000000.0;
constexpr int32_t KSyncNullID = std::numeric_limits<int32_t>::min();

struct TKind {
    const char* Table;
    const char* ClassName; // record kinds; empty for the others
    int FixedTypeID;       // folders, changed occurrences, reminders
    const char* PluralName;
    QStringList Excluded;
    QStringList Secrets;
};

const QList<TKind>& Kinds()
{
    static const QStringList base{QStringLiteral("C_ID"), QStringLiteral("C_SyncFlag")};
    static const QStringList passwordExcluded =
        base + QStringList{QStringLiteral("C_Attachments"), QStringLiteral("C_Comment")};
    static const QList<TKind> kinds{
        {"T_Folder", "", -1, "Groups", base + QStringList{QStringLiteral("C_ParentID")}, {}},
        {"T_Contact", "TContact", 0, "Contacts",
         base + QStringList{QStringLiteral("C_Attachments"), QStringLiteral("C_Photos"), QStringLiteral("C_Comment")},
         {}},
        {"T_Event", "TEvent", 0, "Events", base + QStringList{QStringLiteral("C_Attachments"), QStringLiteral("C_Comment")},
         {}},
        {"T_EventItem", "", -2, "Changed Occurrences",
         base + QStringList{QStringLiteral("C_EventID"), QStringLiteral("C_Comment")}, {}},
        {"T_Task", "TTask", 0, "Tasks",
         base + QStringList{QStringLiteral("C_ParentID"), QStringLiteral("C_Attachments"), QStringLiteral("C_Comment")},
         {}},
        {"T_Reminder", "", -3, "Reminders", base + QStringList{QStringLiteral("C_InfoID")}, {}},
        {"T_Diary", "TDiary", 0, "Diaries",
         base + QStringList{QStringLiteral("C_Attachments"), QStringLiteral("C_Content")}, {}},
        {"T_StickyNote", "TStickyNote", 0, "Desktop Notes",
         base + QStringList{QStringLiteral("C_Attachments"), QStringLiteral("C_Settings"),
                            QStringLiteral("C_FormBounds")},
         {}},
        {"T_Note", "TNote", 0, "Notes", base + QStringList{QStringLiteral("C_Attachments"), QStringLiteral("C_Content")},
         {}},
        {"T_Password", "TPassword", 0, "Passwords", passwordExcluded, {QStringLiteral("C_Password")}},
        {"T_SoftRegCode", "TSoftRegCode", 0, "Software Registration Codes", passwordExcluded,
         {QStringLiteral("C_RegCode")}},
        {"T_EmailAccount", "TEmailAccount", 0, "Email Accounts", passwordExcluded,
         {QStringLiteral("C_IncomingPassword"), QStringLiteral("C_OutgoingPassword")}},
        {"T_FTPAccount", "TFTPAccount", 0, "FTP Accounts", passwordExcluded, {QStringLiteral("C_Password")}},
        {"T_FavoriteURL", "TFavoriteURL", 0, "Favorite URLs", passwordExcluded, {QStringLiteral("C_Password")}},
    };
    return kinds;
}

const TKind& KindOf(TSyncStep AStep)
{
    const int index = static_cast<int>(AStep);
    if (index < 0 || index >= Kinds().size())
        throw EArgumentException(QStringLiteral("No record kind is exchanged in this step"));
    return Kinds()[index];
}

bool IsRecordKind(TSyncStep AStep)
{
    return *KindOf(AStep).ClassName != '\0';
}

bool ContainsName(const QStringList& AList, const QString& AName)
{
    return AList.contains(AName, Qt::CaseInsensitive);
}

// A JSON value of a column by the engine's type.
void AppendValue(QByteArray& AOut, const QVariant& AValue, unsigned ASQLType, bool ABoolean)
{
    if (AValue.isNull() || !AValue.isValid()) {
        AOut += "null";
        return;
    }
    if (ABoolean || ASQLType == SQL_BOOLEAN) {
        AOut += (AValue.typeId() == QMetaType::Bool ? AValue.toBool() : AValue.toLongLong() != 0) ? "true" : "false";
        return;
    }
    switch (ASQLType) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        if (AValue.typeId() == QMetaType::Double)
            AOut += QByteArray::number(AValue.toDouble(), 'g', 17);
        else
            AOut += QByteArray::number(AValue.toLongLong());
        return;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
    case SQL_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME: {
        const double value = AValue.toDouble();
        AOut += std::isfinite(value) ? QByteArray::number(value, 'g', 17) : QByteArray("null");
        return;
    }
    default:
        AOut += TqvJsonObjectWriter::QuoteString(AValue.toString());
    }
}

// Runs the queries in order into one row set (the fields of the first).
// Columns named in ANulledColumns are sent as null.
QByteArray RowSet(TqvFIBConnection& AConn, const QList<QPair<QString, QVariantList>>& AQueries,
                  const QStringList& ANulledColumns = {})
{
    QByteArray data;
    std::vector<TqvFIBConnection::TBoundColumn> columns;
    std::vector<TqvFIBConnection::TBoundColumn> otherColumns;
    std::vector<bool> booleans;
    std::vector<bool> nulled;
    bool described = false;
    bool hasData = false;
    auto describe = [&] {
        if (described)
            return;
        described = true;
        for (const auto& column : columns) {
            booleans.push_back(!column.Relation.isEmpty() && !column.Field.isEmpty() &&
                               (column.SQLType == SQL_SHORT || column.SQLType == SQL_LONG) &&
                               AConn.GetColumnType(column.Relation, column.Field) == TFieldType::ftBoolean);
            nulled.push_back(ContainsName(ANulledColumns, column.Name));
        }
    };
    for (qsizetype q = 0; q < AQueries.size(); ++q) {
        AConn.ExecuteBound(
            AQueries[q].first, AQueries[q].second,
            [&](const QVariantList& ARow) {
                describe();
                if (hasData)
                    data += ',';
                hasData = true;
                data += '[';
                const qsizetype count = std::min<qsizetype>(ARow.size(), static_cast<qsizetype>(columns.size()));
                for (qsizetype i = 0; i < count; ++i) {
                    if (i > 0)
                        data += ',';
                    if (nulled[i])
                        data += "null";
                    else
                        AppendValue(data, ARow[i], columns[i].SQLType, booleans[i]);
                }
                data += ']';
            },
            q == 0 ? &columns : &otherColumns);
    }
    QByteArray out = "{\"HasData\":";
    out += hasData ? "true" : "false";
    out += ",\"Fields\":[";
    for (size_t i = 0; i < columns.size(); ++i) {
        if (i > 0)
            out += ',';
        out += TqvJsonObjectWriter::QuoteString(columns[i].Name);
    }
    out += "],\"Data\":[";
    out += data;
    out += "]}";
    return out;
}

} // namespace

// ---- TJSONDataSetFields ------------------------------------------------------------------------

TJSONDataSetFields::TJSONDataSetFields(const QJsonArray& AFields)
{
    for (qsizetype i = 0; i < AFields.size(); ++i) {
        const QString name = AFields[i].toString();
        FNames << name;
        if (!FIndexes.contains(name.toUpper()))
            FIndexes.insert(name.toUpper(), static_cast<int>(i));
    }
}

int TJSONDataSetFields::GetFieldIndex(const QString& AFieldName) const
{
    return FIndexes.value(AFieldName.toUpper(), -1);
}

int TJSONDataSetFields::RequireIndex(const QString& AFieldName) const
{
    const int index = GetFieldIndex(AFieldName);
    if (index < 0)
        throw EArgumentException(QStringLiteral("The row set has no column %1").arg(AFieldName));
    return index;
}

bool TJSONDataSetFields::BoolAt(const QJsonArray& ARow, int AIndex)
{
    const QJsonValue value = ARow.at(AIndex);
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0;
    if (value.isString())
        return value.toString() == QLatin1String("1") || value.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    return false;
}

double TJSONDataSetFields::FloatAt(const QJsonArray& ARow, int AIndex, double ADefault)
{
    const QJsonValue value = ARow.at(AIndex);
    if (value.isDouble())
        return value.toDouble();
    if (value.isBool())
        return value.toBool() ? 1 : 0;
    if (value.isString()) {
        bool ok = false;
        const double result = value.toString().toDouble(&ok);
        return ok ? result : ADefault;
    }
    return ADefault;
}

int64_t TJSONDataSetFields::Int64At(const QJsonArray& ARow, int AIndex)
{
    const QJsonValue value = ARow.at(AIndex);
    if (value.isString())
        return value.toString().toLongLong();
    const double number = FloatAt(ARow, AIndex, 0);
    if (!std::isfinite(number) || number > 9.2e18 || number < -9.2e18)
        return 0;
    return static_cast<int64_t>(std::llround(number));
}

QString TJSONDataSetFields::StrAt(const QJsonArray& ARow, int AIndex)
{
    const QJsonValue value = ARow.at(AIndex);
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 17);
    if (value.isBool())
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return QString();
}

bool TJSONDataSetFields::GetBoolValue(const QJsonArray& ARow, const QString& AFieldName) const
{
    return BoolAt(ARow, RequireIndex(AFieldName));
}

double TJSONDataSetFields::GetDateTimeValue(const QJsonArray& ARow, const QString& AFieldName) const
{
    return FloatAt(ARow, RequireIndex(AFieldName), KSyncNullDateTime);
}

double TJSONDataSetFields::GetFloatValue(const QJsonArray& ARow, const QString& AFieldName) const
{
    return FloatAt(ARow, RequireIndex(AFieldName), 0);
}

int32_t TJSONDataSetFields::GetIDValue(const QJsonArray& ARow, const QString& AFieldName) const
{
    const int index = RequireIndex(AFieldName);
    if (ARow.at(index).isNull() || ARow.at(index).isUndefined())
        return KSyncNullID;
    return static_cast<int32_t>(Int64At(ARow, index));
}

int64_t TJSONDataSetFields::GetInt64Value(const QJsonArray& ARow, const QString& AFieldName) const
{
    return Int64At(ARow, RequireIndex(AFieldName));
}

int32_t TJSONDataSetFields::GetIntValue(const QJsonArray& ARow, const QString& AFieldName) const
{
    return static_cast<int32_t>(Int64At(ARow, RequireIndex(AFieldName)));
}

uint32_t TJSONDataSetFields::GetLongWordValue(const QJsonArray& ARow, const QString& AFieldName) const
{
    return static_cast<uint32_t>(Int64At(ARow, RequireIndex(AFieldName)));
}

QString TJSONDataSetFields::GetStrValue(const QJsonArray& ARow, const QString& AFieldName) const
{
    return StrAt(ARow, RequireIndex(AFieldName));
}

bool TJSONDataSetFields::IsNullValue(const QJsonArray& ARow, const QString& AFieldName) const
{
    const QJsonValue value = ARow.at(RequireIndex(AFieldName));
    return value.isNull() || value.isUndefined();
}

// ---- TXoDBSyncChangeSets -----------------------------------------------------------------------

TXoDBSyncChangeSets::TXoDBSyncChangeSets(TXoDBSynchronizer& AOwner) : FOwner(AOwner) {}

QString TXoDBSyncChangeSets::KindTableName(TSyncStep AStep)
{
    return QString::fromLatin1(KindOf(AStep).Table);
}

QString TXoDBSyncChangeSets::KindPluralName(TSyncStep AStep)
{
    const TKind& kind = KindOf(AStep);
    if (*kind.ClassName != '\0')
        if (TInfoClass info = TInfoTypeMgr::GetInfoClass(KindTypeID(AStep)))
            return info->InfoTypePluralName();
    return QString::fromLatin1(kind.PluralName);
}

int TXoDBSyncChangeSets::KindTypeID(TSyncStep AStep)
{
    const TKind& kind = KindOf(AStep);
    if (*kind.ClassName == '\0')
        return kind.FixedTypeID;
    return TInfoClassInfo::InfoTypeIDOfClassName(QString::fromLatin1(kind.ClassName));
}

int TXoDBSyncChangeSets::StepOfTableName(const QString& ACommand)
{
    for (qsizetype i = 0; i < Kinds().size(); ++i)
        if (ACommand == QLatin1String(Kinds()[i].Table))
            return static_cast<int>(i);
    return -1;
}

QStringList TXoDBSyncChangeSets::KindSecretColumns(TSyncStep AStep)
{
    return KindOf(AStep).Secrets;
}

QByteArray TXoDBSyncChangeSets::RowSetJSON(TqvConnectionBase& AConn, const QString& ASQL, const QVariantList& AParams)
{
    auto* conn = dynamic_cast<TqvFIBConnection*>(&AConn);
    if (!conn)
        throw EInvalidOperation(QStringLiteral("Synchronising needs a Firebird data file"));
    return RowSet(*conn, {{ASQL, AParams}});
}

TqvFIBConnection& TXoDBSyncChangeSets::Conn() const
{
    auto* conn = dynamic_cast<TqvFIBConnection*>(FOwner.FFile.Conn);
    if (!conn)
        throw EInvalidOperation(QStringLiteral("Synchronising needs a Firebird data file"));
    return *conn;
}

void TXoDBSyncChangeSets::MarkModified(const QString& ATable)
{
    if (!FOwner.FTableModifiedFlag.contains(ATable))
        FOwner.FTableModifiedFlag.append(ATable);
}

QString TXoDBSyncChangeSets::BuildChangeSet(TSyncStep AStep)
{
    const TKind& kind = KindOf(AStep);
    const QString table = QString::fromLatin1(kind.Table);
    const int typeID = KindTypeID(AStep);
    const double last = FOwner.FLastSyncLocalToRemoteTime;
    const bool full = TDBUtils::IsNullDateTime(last);
    const QString filter = full ? QString()
                                : QStringLiteral(" AND (t1.C_LastModificationTime > ? OR t1.C_CreationTime > ?)");
    QVariantList filterParams;
    if (!full)
        filterParams << last << last;
    QList<QPair<QString, QVariantList>> queries;
    switch (AStep) {
    case TSyncStep::Folder:
        queries.append({QStringLiteral("SELECT t1.*, t2.C_GUID as C_ParentGUID FROM T_Folder t1 LEFT JOIN T_Folder t2 "
                                       "ON t1.C_ParentID=t2.C_ID WHERE t1.C_SyncFlag <= 0 AND t1.C_IsDefault = 0") +
                            filter,
                        filterParams});
        break;
    case TSyncStep::EventItem:
        queries.append({QStringLiteral("SELECT t1.*,t2.C_GUID as C_EventGUID FROM T_EventItem t1, T_Event t2 WHERE "
                                       "t1.C_SyncFlag <= 0 AND t1.C_EventID = t2.C_ID") +
                            filter,
                        filterParams});
        break;
    case TSyncStep::Task:
        queries.append({QStringLiteral("SELECT t3.*,t5.C_GUID as C_FolderGUID FROM (SELECT t1.*, t2.C_GUID as "
                                       "C_ParentGUID FROM T_Task t1 LEFT JOIN T_Task t2 ON t1.C_ParentID = t2.C_ID "
                                       "WHERE t1.C_SyncFlag <= 0 %1) t3, T_InfoFolder t4, T_Folder t5 WHERE "
                                       "t4.C_InfoTypeID=? AND t3.C_ID = t4.C_InfoID AND t4.C_FolderID = t5.C_ID")
                            .arg(filter),
                        filterParams + QVariantList{typeID}});
        break;
    case TSyncStep::Reminder: {
        const QString sql = QStringLiteral("SELECT t1.*, t2.C_GUID AS C_InfoGUID FROM T_Reminder t1, %1 t2 WHERE "
                                           "t1.C_SyncFlag <= 0 AND t1.C_InfoTypeID = ? AND t1.C_InfoID=t2.C_ID") +
                            filter;
        queries.append({sql.arg(QStringLiteral("T_Event")),
                        QVariantList{KindTypeID(TSyncStep::Event)} + filterParams});
        queries.append({sql.arg(QStringLiteral("T_Task")), QVariantList{KindTypeID(TSyncStep::Task)} + filterParams});
        break;
    }
    default:
        queries.append({QStringLiteral("SELECT t1.*,t3.C_GUID as C_FolderGUID FROM %1 t1, T_InfoFolder t2, T_Folder t3 "
                                       "WHERE t1.C_SyncFlag <= 0 AND t2.C_InfoTypeID=? AND t1.C_ID = t2.C_InfoID AND "
                                       "t2.C_FolderID = t3.C_ID")
                                .arg(table) +
                            filter,
                        QVariantList{typeID} + filterParams});
    }
    // Secrets travel as stored, and only to a peer that proved the same key.
    const QStringList nulled = FOwner.FKeyCheckAgrees ? QStringList() : kind.Secrets;
    const QByteArray updated = RowSet(Conn(), queries, nulled);
    const QByteArray deleted =
        full ? RowSet(Conn(), {{QStringLiteral("SELECT C_InfoGUID FROM T_DeleteLog WHERE C_InfoTypeID=? AND 1<>1"),
                                QVariantList{typeID}}})
             : RowSet(Conn(), {{QStringLiteral("SELECT C_InfoGUID FROM T_DeleteLog WHERE C_InfoTypeID=? AND "
                                               "C_DeletedTime > ?"),
                                QVariantList{typeID, last}}});
    if (updated.startsWith("{\"HasData\":false") && deleted.startsWith("{\"HasData\":false"))
        return QString();
    return QString::fromUtf8("{\"Updated\":" + updated + ",\"Deleted\":" + deleted + "}");
}

int32_t TXoDBSyncChangeSets::IDByGUID(const QString& ATable, const QString& AGUID)
{
    int32_t result = KSyncNullID;
    if (AGUID.isEmpty())
        return result;
    Conn().ExecuteBound(QStringLiteral("SELECT C_ID FROM %1 WHERE C_GUID = ?").arg(ATable), {AGUID.left(38)},
                        [&](const QVariantList& ARow) { result = ARow[0].toInt(); });
    return result;
}

int32_t TXoDBSyncChangeSets::DefaultFolderID(int AInfoTypeID)
{
    auto it = FDefaultFolders.constFind(AInfoTypeID);
    if (it != FDefaultFolders.constEnd())
        return it.value();
    int32_t result = KSyncNullID;
    Conn().ExecuteBound(
        QStringLiteral("SELECT C_ID FROM T_Folder WHERE C_InfoTypeID = ? AND C_IsDefault = 1 ORDER BY C_ID"),
        {AInfoTypeID}, [&](const QVariantList& ARow) {
            if (result == KSyncNullID)
                result = ARow[0].toInt();
        });
    FDefaultFolders.insert(AInfoTypeID, result);
    return result;
}

void TXoDBSyncChangeSets::DeleteRow(TSyncStep AStep, const QString& AGUID)
{
    const QString table = KindTableName(AStep);
    const QString guid = AGUID.left(38);
    if (AStep == TSyncStep::Folder) {
        int32_t id = KSyncNullID;
        int infoType = 0;
        bool isDefault = false;
        Conn().ExecuteBound(QStringLiteral("SELECT C_ID, C_InfoTypeID, C_IsDefault FROM T_Folder WHERE C_GUID = ?"),
                            {guid}, [&](const QVariantList& ARow) {
                                id = ARow[0].toInt();
                                infoType = ARow[1].toInt();
                                isDefault = ARow[2].toInt() != 0;
                            });
        if (id == KSyncNullID)
            return;
        // A kind's default folder is never deleted by a peer.
        if (isDefault)
            return;
        const int32_t defaultFolder = DefaultFolderID(infoType);
        if (defaultFolder != KSyncNullID) {
            Conn().ExecuteBound(QStringLiteral("UPDATE T_InfoFolder SET C_FolderID=? WHERE C_InfoTypeID=? AND "
                                               "C_FolderID=? AND C_InfoID NOT IN (SELECT C_InfoID FROM T_InfoFolder "
                                               "WHERE C_InfoTypeID=? AND C_FolderID<>?)"),
                                {defaultFolder, infoType, id, infoType, id});
            MarkModified(QStringLiteral("T_InfoFolder"));
        }
    }
    if (Conn().ExecuteBound(QStringLiteral("DELETE FROM %1 WHERE C_GUID=?").arg(table), {guid}) > 0)
        MarkModified(table);
}

namespace {

// How one change set is written: the columns taken over and the statements.
struct TApplyPlan {
    struct TColumn {
        int PeerIndex;
        QString Name;
        TFieldType Type;
    };
    QList<TColumn> Taken; // taken over on insert and update
    QList<TColumn> Secrets; // secret columns the peer sent (taken only when the keys agree)
    bool HasCreator = false, HasModifier = false, HasUserID = false, HasAssignedTo = false;
    bool HasIsDefault = false;
    QString LookupSQL;
    QStringList PlainColumns; // C_CommentPlainText / C_ContentPlainText of the local table
    QStringList RichColumns;  // their rich-text columns
    QStringList MobileColumns;
};

QVariant BindValue(const QJsonArray& ARow, int AIndex, TFieldType AType)
{
    const QJsonValue value = ARow.at(AIndex);
    if (value.isNull() || value.isUndefined())
        return QVariant();
    switch (AType) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
        return QVariant(static_cast<int>(TJSONDataSetFields::Int64At(ARow, AIndex)));
    case TFieldType::ftBoolean:
        return QVariant(TJSONDataSetFields::BoolAt(ARow, AIndex) ? 1 : 0);
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
        return QVariant(TJSONDataSetFields::FloatAt(ARow, AIndex, 0));
    case TFieldType::ftLargeint:
        return QVariant(static_cast<qlonglong>(TJSONDataSetFields::Int64At(ARow, AIndex)));
    default:
        return QVariant(TJSONDataSetFields::StrAt(ARow, AIndex));
    }
}

} // namespace

bool TXoDBSyncChangeSets::ApplyChangeSet(TSyncStep AStep, const QString& APayload)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(APayload.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject root = document.object();
    const QJsonValue updatedValue = root.value(QStringLiteral("Updated"));
    const QJsonValue deletedValue = root.value(QStringLiteral("Deleted"));
    if (!updatedValue.isObject() || !deletedValue.isObject())
        return false;
    const QJsonObject updated = updatedValue.toObject();
    if (!updated.value(QStringLiteral("Fields")).isArray() || !updated.value(QStringLiteral("Data")).isArray() ||
        !deletedValue.toObject().value(QStringLiteral("Data")).isArray())
        return false;
    const TJSONDataSetFields fields(updated.value(QStringLiteral("Fields")).toArray());
    const QJsonArray rows = updated.value(QStringLiteral("Data")).toArray();
    const QJsonArray deletedRows = deletedValue.toObject().value(QStringLiteral("Data")).toArray();
    const int guidIndex = fields.GetFieldIndex(QStringLiteral("C_GUID"));
    if (!rows.isEmpty() && guidIndex < 0)
        return false;

    const TKind& kind = KindOf(AStep);
    const QString table = KindTableName(AStep);
    const int typeID = KindTypeID(AStep);
    const bool recordKind = IsRecordKind(AStep);
    const bool hasParent = AStep == TSyncStep::Folder || AStep == TSyncStep::Task;
    TqvFIBConnection& conn = Conn();
    FOwner.ReportStatus(TXoRSStore::Sole()->FormatText(QStringLiteral("DoingSyncFromRemoteFmt"), {KindPluralName(AStep)}),
                        false);

    // The plan: every peer column the local table has, less the kind's
    // exclusions, the columns set here and binary blobs.
    static const QStringList setHere{QStringLiteral("C_GUID"),        QStringLiteral("C_CreationTime"),
                                     QStringLiteral("C_LastModificationTime"), QStringLiteral("C_Creator"),
                                     QStringLiteral("C_Modifier"),    QStringLiteral("C_UserID"),
                                     QStringLiteral("C_AssignedTo"),  QStringLiteral("C_IsDefault"),
                                     QStringLiteral("C_ParentID"),    QStringLiteral("C_EventID"),
                                     QStringLiteral("C_InfoID")};
    TApplyPlan plan;
    for (int i = 0; i < fields.Count(); ++i) {
        const QString name = fields.Names()[i];
        if (ContainsName(kind.Excluded, name) || ContainsName(setHere, name))
            continue;
        // Names come from the peer: only the local table's own columns are
        // ever named in a statement.
        const TFieldType type = conn.GetColumnType(table, name);
        if (type == TFieldType::ftUnknown || type == TFieldType::ftBlob || type == TFieldType::ftGraphic ||
            type == TFieldType::ftOraBlob)
            continue;
        const TApplyPlan::TColumn column{i, name.toUpper(), type};
        if (ContainsName(kind.Secrets, name))
            plan.Secrets.append(column);
        else
            plan.Taken.append(column);
    }
    auto hasColumn = [&](const char* AName) {
        return conn.GetColumnType(table, QString::fromLatin1(AName)) != TFieldType::ftUnknown;
    };
    plan.HasCreator = hasColumn("C_Creator");
    plan.HasModifier = hasColumn("C_Modifier");
    plan.HasUserID = hasColumn("C_UserID");
    plan.HasAssignedTo = hasColumn("C_AssignedTo");
    plan.HasIsDefault = AStep == TSyncStep::Folder;
    QStringList lookupColumns{QStringLiteral("C_ID"), QStringLiteral("C_SyncFlag"),
                              QStringLiteral("C_LastModificationTime")};
    if (recordKind || AStep == TSyncStep::EventItem) {
        const QList<std::array<const char*, 3>> pairs{{"C_CommentPlainText", "C_Comment", "C_MobileComment"},
                                                     {"C_ContentPlainText", "C_Content", "C_MobileContent"}};
        for (const auto& pair : pairs)
            if (hasColumn(pair[0]) && hasColumn(pair[1])) {
                plan.PlainColumns << QString::fromLatin1(pair[0]);
                plan.RichColumns << QString::fromLatin1(pair[1]);
                plan.MobileColumns << QString::fromLatin1(pair[2]);
                lookupColumns << QString::fromLatin1(pair[0])
                              << QStringLiteral("CASE WHEN %1 IS NULL THEN 1 ELSE 0 END").arg(QString::fromLatin1(pair[1]));
            }
    }
    plan.LookupSQL = QStringLiteral("SELECT %1 FROM %2 WHERE C_GUID = ?").arg(lookupColumns.join(QStringLiteral(", ")), table);
    const bool takeSecrets = FOwner.FKeyCheckAgrees && !FOwner.FFile.Password.isEmpty();
    const bool fromMobile = FOwner.FRemoteDeviceProgType == TProgType::FMX;

    // Totals for the progress.
    int total = static_cast<int>(deletedRows.size() + rows.size());
    if (hasParent)
        total += std::max(1, total / 10);
    int position = 0;

    for (const QJsonValue& value : deletedRows) {
        if (!value.isArray())
            continue;
        DeleteRow(AStep, TJSONDataSetFields::StrAt(value.toArray(), 0));
        FOwner.ReportProgress(total, ++position);
        if (FOwner.FTerminated)
            return true;
    }
    position = static_cast<int>(deletedRows.size());

    // The local rows by GUID, read once (C_GUID has no index: a lookup per
    // received row would read the whole table each time).
    struct TLocalRow {
        int32_t ID;
        int Flag;
        double LastMod;
        QStringList Plain;
        QList<bool> RichNull;
    };
    QHash<QString, TLocalRow> localRows;
    if (!rows.isEmpty())
        conn.ExecuteBound(QStringLiteral("SELECT C_GUID, %1 FROM %2").arg(lookupColumns.join(QStringLiteral(", ")), table),
                          {}, [&](const QVariantList& ARow) {
                              TLocalRow local{ARow[1].toInt(), ARow[2].toInt(),
                                              ARow[3].isNull() ? KSyncNullDateTime : ARow[3].toDouble(), {}, {}};
                              for (qsizetype p = 0; p < plan.PlainColumns.size(); ++p) {
                                  local.Plain << ARow[4 + 2 * p].toString();
                                  local.RichNull << (ARow[5 + 2 * p].toInt() != 0);
                              }
                              localRows.insert(ARow[0].toString(), local);
                          });
    QList<QPair<int32_t, QString>> orphans; // new row, parent GUID
    const int parentGUIDIndex = fields.GetFieldIndex(QStringLiteral("C_ParentGUID"));
    const int folderGUIDIndex = fields.GetFieldIndex(QStringLiteral("C_FolderGUID"));
    const int lastModIndex = fields.GetFieldIndex(QStringLiteral("C_LastModificationTime"));
    const int creationIndex = fields.GetFieldIndex(QStringLiteral("C_CreationTime"));
    const int eventGUIDIndex = fields.GetFieldIndex(QStringLiteral("C_EventGUID"));
    const int infoGUIDIndex = fields.GetFieldIndex(QStringLiteral("C_InfoGUID"));
    const int infoTypeIndex = fields.GetFieldIndex(QStringLiteral("C_InfoTypeID"));
    const int eventTypeID = KindTypeID(TSyncStep::Event);
    const double creationTime = [&] {
        // 1000 ms after the file's last synchronisation when now is not later.
        double lastSync = KSyncNullDateTime;
        conn.ExecuteBound(QStringLiteral("SELECT MAX(C_LastSyncTime) FROM T_SyncInfo"), {},
                          [&](const QVariantList& ARow) {
                              if (!ARow[0].isNull())
                                  lastSync = ARow[0].toDouble();
                          });
        const double base = FOwner.FCreationTimeOfNewRecord;
        if (!TDBUtils::IsNullDateTime(lastSync) && base <= lastSync)
            return lastSync + 1.0 / 86400.0;
        return base;
    }();
    const QString generator = QStringLiteral("G_%1_ID").arg(table.mid(2));

    struct TRebuild {
        int32_t ID;
        QString RichColumn;
        QString Text;
    };
    QList<TRebuild> rebuilds;

    // A kind's default folder is the file's own: whatever a peer sends for it
    // leaves it as it is, its default flag included.
    QSet<QString> defaultFolderGUIDs;
    if (AStep == TSyncStep::Folder && !rows.isEmpty())
        conn.ExecuteBound(QStringLiteral("SELECT C_GUID FROM T_Folder WHERE C_IsDefault = 1"), {},
                          [&](const QVariantList& ARow) { defaultFolderGUIDs.insert(ARow[0].toString()); });

    for (const QJsonValue& value : rows) {
        if (!value.isArray())
            continue;
        const QJsonArray row = value.toArray();
        const QString guid = TJSONDataSetFields::StrAt(row, guidIndex).left(38);
        FOwner.ReportProgress(total, ++position);
        if (guid.isEmpty() || defaultFolderGUIDs.contains(guid))
            continue;
        // The local row.
        const auto localRow = localRows.constFind(guid);
        const bool found = localRow != localRows.constEnd();
        int32_t id = found ? localRow->ID : KSyncNullID;
        const int syncFlag = found ? localRow->Flag : 0;
        const double localLastMod = found ? localRow->LastMod : KSyncNullDateTime;
        QStringList oldPlain = found ? localRow->Plain : QStringList();
        QList<bool> richNull = found ? localRow->RichNull : QList<bool>();
        if (!found) {
            for (qsizetype p = 0; p < plan.PlainColumns.size(); ++p) {
                oldPlain << QString();
                richNull << true;
            }
        }
        int32_t folderID = KSyncNullID;
        if (found && (syncFlag == 1 || syncFlag == 2)) {
            // Taken from the peer earlier in this run through another of its
            // rows: only its further folder link is added.
            if (recordKind && folderGUIDIndex >= 0) {
                const QString folderGUID = TJSONDataSetFields::StrAt(row, folderGUIDIndex);
                if (!folderGUID.isEmpty())
                    folderID = IDByGUID(QStringLiteral("T_Folder"), folderGUID);
            }
            if (folderID != KSyncNullID)
                conn.ExecuteBound(QStringLiteral("UPDATE OR INSERT INTO T_InfoFolder (C_InfoTypeID, C_InfoID, "
                                                 "C_FolderID) VALUES (?, ?, ?) MATCHING (C_InfoTypeID, C_InfoID, C_FolderID)"),
                                  {typeID, id, folderID});
            if (FOwner.FTerminated)
                return true;
            continue;
        }
        const double peerLastMod =
            lastModIndex >= 0 ? TJSONDataSetFields::FloatAt(row, lastModIndex, KSyncNullDateTime) : KSyncNullDateTime;
        if (found) {
            // The conflict rule: the peer's row wins only when it is newer.
            const bool useRemote = !TDBUtils::IsNullDateTime(peerLastMod) &&
                                   (TDBUtils::IsNullDateTime(localLastMod) || peerLastMod > localLastMod);
            if (!useRemote) {
                if (FOwner.FTerminated)
                    return true;
                continue;
            }
        }
        // Values that come from other rows.
        QVariant eventID, infoID;
        if (AStep == TSyncStep::EventItem) {
            const int32_t event =
                eventGUIDIndex >= 0 ? IDByGUID(QStringLiteral("T_Event"), TJSONDataSetFields::StrAt(row, eventGUIDIndex))
                                    : KSyncNullID;
            if (event == KSyncNullID)
                continue; // its event is not here: the row is rejected
            eventID = event;
        }
        if (AStep == TSyncStep::Reminder) {
            const bool ofEvent = infoTypeIndex >= 0 && TJSONDataSetFields::Int64At(row, infoTypeIndex) == eventTypeID;
            const int32_t info =
                infoGUIDIndex >= 0
                    ? IDByGUID(ofEvent ? QStringLiteral("T_Event") : QStringLiteral("T_Task"),
                               TJSONDataSetFields::StrAt(row, infoGUIDIndex))
                    : KSyncNullID;
            if (info == KSyncNullID)
                continue;
            infoID = info;
        }
        if (recordKind) {
            const QString folderGUID = folderGUIDIndex >= 0 ? TJSONDataSetFields::StrAt(row, folderGUIDIndex) : QString();
            folderID = folderGUID.isEmpty() ? DefaultFolderID(typeID) : IDByGUID(QStringLiteral("T_Folder"), folderGUID);
        }
        // The taken-over values, with the plain texts as they will be.
        QStringList columns;
        QVariantList values;
        for (const auto& column : plan.Taken) {
            columns << column.Name;
            values << BindValue(row, column.PeerIndex, column.Type);
        }
        // Secrets: as stored when both files prove the same key; otherwise
        // kept (update) or empty (insert), and counted.
        bool secretsSent = false;
        for (const auto& column : plan.Secrets)
            if (!TJSONDataSetFields::StrAt(row, column.PeerIndex).isEmpty())
                secretsSent = true;
        if (takeSecrets) {
            for (const auto& column : plan.Secrets) {
                columns << column.Name;
                values << BindValue(row, column.PeerIndex, column.Type);
            }
        } else if (!found) {
            for (const QString& secret : kind.Secrets)
                if (hasColumn(secret.toLatin1().constData())) {
                    columns << secret.toUpper();
                    values << QString();
                }
        }
        if (!takeSecrets && secretsSent)
            ++FSecretsKeptLocal;
        // Rich text rebuilt from the plain or the mobile text.
        QList<QPair<QString, QString>> rebuild; // rich column, text
        for (qsizetype p = 0; p < plan.PlainColumns.size(); ++p) {
            const qsizetype at = columns.indexOf(plan.PlainColumns[p].toUpper());
            const QString plainAfter = at >= 0 ? values[at].toString() : oldPlain[p];
            if (fromMobile) {
                const int mobileIndex = fields.GetFieldIndex(plan.MobileColumns[p]);
                const QString mobile = mobileIndex >= 0 ? TJSONDataSetFields::StrAt(row, mobileIndex) : QString();
                if (!mobile.isEmpty() && !(plainAfter == mobile && !richNull[p])) {
                    if (at >= 0) {
                        values[at] = mobile;
                    } else {
                        columns << plan.PlainColumns[p].toUpper();
                        values << mobile;
                    }
                    rebuild.append({plan.RichColumns[p], mobile});
                }
            } else if (plainAfter != oldPlain[p]) {
                rebuild.append({plan.RichColumns[p], plainAfter});
            }
        }
        MarkModified(table);
        if (!found) {
            id = static_cast<int32_t>(conn.Gen_ID(generator));
            columns << QStringLiteral("C_ID") << QStringLiteral("C_GUID") << QStringLiteral("C_SYNCFLAG")
                    << QStringLiteral("C_CREATIONTIME") << QStringLiteral("C_LASTMODIFICATIONTIME");
            values << id << guid << 2 << creationTime
                   << (TDBUtils::IsNullDateTime(peerLastMod) ? QVariant(creationTime) : QVariant(peerLastMod));
            // The logged-in user owns what this run inserts.
            for (const auto& [has, name] : {std::pair{plan.HasCreator, "C_CREATOR"}, std::pair{plan.HasModifier, "C_MODIFIER"},
                                            std::pair{plan.HasUserID, "C_USERID"},
                                            std::pair{plan.HasAssignedTo, "C_ASSIGNEDTO"}})
                if (has) {
                    columns << QString::fromLatin1(name);
                    values << FOwner.FFile.UserID;
                }
            if (plan.HasIsDefault) {
                columns << QStringLiteral("C_ISDEFAULT");
                values << 0;
            }
            if (AStep == TSyncStep::StickyNote) {
                // A received desktop note gets the default look and window.
                columns << QStringLiteral("C_SETTINGS") << QStringLiteral("C_FORMBOUNDS");
                values << TStickyNoteSettings::GetDefaultStickyNoteSettings()
                       << TStickyNoteFormBounds::GetDefaultStickyNoteFormBounds();
            }
            if (!eventID.isNull()) {
                columns << QStringLiteral("C_EVENTID");
                values << eventID;
            }
            if (!infoID.isNull()) {
                columns << QStringLiteral("C_INFOID");
                values << infoID;
            }
            if (hasParent) {
                const QString parentGUID =
                    parentGUIDIndex >= 0 ? TJSONDataSetFields::StrAt(row, parentGUIDIndex).left(38) : QString();
                int32_t parent = KSyncNullID;
                if (!parentGUID.isEmpty()) {
                    parent = IDByGUID(table, parentGUID);
                    if (parent == KSyncNullID)
                        orphans.append({id, parentGUID});
                }
                columns << QStringLiteral("C_PARENTID");
                values << (parent == KSyncNullID ? QVariant() : QVariant(parent));
            }
            QStringList marks;
            for (qsizetype i = 0; i < columns.size(); ++i)
                marks << QStringLiteral("?");
            conn.ExecuteBound(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                              values);
            localRows.insert(guid, {id, 2, peerLastMod, {}, {}});
        } else {
            columns << QStringLiteral("C_SYNCFLAG") << QStringLiteral("C_LASTMODIFICATIONTIME");
            values << 1 << peerLastMod;
            if (creationIndex >= 0 && !row.at(creationIndex).isNull()) {
                columns << QStringLiteral("C_CREATIONTIME");
                values << TJSONDataSetFields::FloatAt(row, creationIndex, KSyncNullDateTime);
            }
            if (plan.HasIsDefault) {
                columns << QStringLiteral("C_ISDEFAULT");
                values << 0;
            }
            if (!eventID.isNull()) {
                columns << QStringLiteral("C_EVENTID");
                values << eventID;
            }
            if (!infoID.isNull()) {
                columns << QStringLiteral("C_INFOID");
                values << infoID;
            }
            QStringList sets;
            for (const QString& column : columns)
                sets << column + QStringLiteral("=?");
            values << id;
            conn.ExecuteBound(
                QStringLiteral("UPDATE %1 SET %2 WHERE C_ID=?").arg(table, sets.join(QLatin1Char(','))), values);
            localRows[guid].Flag = 1;
        }
        if (folderID != KSyncNullID) {
            if (found && syncFlag == 0)
                conn.ExecuteBound(QStringLiteral("DELETE FROM T_InfoFolder WHERE C_InfoTypeID=? AND C_InfoID=?"),
                                  {typeID, id});
            conn.ExecuteBound(QStringLiteral("UPDATE OR INSERT INTO T_InfoFolder (C_InfoTypeID, C_InfoID, C_FolderID) "
                                             "VALUES (?, ?, ?) MATCHING (C_InfoTypeID, C_InfoID, C_FolderID)"),
                              {typeID, id, folderID});
        }
        for (const auto& [richColumn, text] : rebuild)
            rebuilds.append({id, richColumn, text});
        if (FOwner.FTerminated)
            return true;
    }

    // Rich text from plain text, through the record's row.
    for (const TRebuild& rebuild : rebuilds) {
        const QString flag = rebuild.RichColumn + QStringLiteral("IsCompressed");
        const bool hasFlag = conn.GetColumnType(table, flag) != TFieldType::ftUnknown;
        IDataSetSourcePtr source = conn.ExecuteOnline(
            QStringLiteral("SELECT C_ID, %1%2 FROM %3 WHERE C_ID = %4")
                .arg(rebuild.RichColumn, hasFlag ? QStringLiteral(", ") + flag : QString(), table,
                     conn.IntToSQL(rebuild.ID)),
            table);
        TDataSet& dataSet = *source->DataSet();
        if (dataSet.IsEmpty())
            continue;
        dataSet.Edit();
        if (hasFlag)
            dataSet.FieldByName(flag).SetAsInteger(1);
        TRichViewUtils::ImportFromText(rebuild.Text, dataSet, nullptr, QString(), QString(), rebuild.RichColumn);
        dataSet.Post();
    }

    // Parents that arrived after their children.
    for (const auto& [child, parentGUID] : orphans) {
        const int32_t parent = IDByGUID(table, parentGUID);
        if (parent != KSyncNullID)
            conn.ExecuteBound(QStringLiteral("UPDATE %1 SET C_ParentID=? WHERE C_ID=?").arg(table), {parent, child});
        if (FOwner.FTerminated)
            return true;
    }
    FOwner.ReportProgress(total, total);
    return true;
}
