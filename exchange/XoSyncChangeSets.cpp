/*
 * Builds the change set of one record kind as JSON for a peer and writes a received one into the
 * local data file. A table of kinds, indexed by the sync step, drives both directions: it names
 * the table, the type and the columns that are not taken over or are secret. BuildChangeSet
 * queries the rows and deletions since the last exchange; ApplyChangeSet parses a payload, then
 * hands it to TApplier, which deletes, writes the rows, rebuilds rich texts and attaches late
 * parents, in that order. Both work through the run (ISyncRun) for connection, times, key
 * agreement and stop request, and C_SyncFlag keeps what came from the peer from being sent back to
 * it.
 */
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
#include <optional>

namespace {

// Stands for "no time" wherever a time is carried as a plain double: a null column or an absent
// JSON value becomes this number, and the conflict rule then tests for it with IsNullDateTime
// instead of comparing it as a date.
constexpr double KSyncNullDateTime = 3000000.0;
// Means "no such record". The lowest 32-bit integer is used so that 0 and small negative numbers
// are not mistaken for a failed lookup; compare with this constant, not with zero.
constexpr int32_t KSyncNullID = std::numeric_limits<int32_t>::min();

// Describes one exchanged kind. Excluded matters on the receiving side alone: BuildChangeSet still
// selects every column of the table, and MakePlan drops the excluded ones. Secrets matters on both
// sides, since the sender nulls these columns and the receiver treats them apart from the others.
struct TKind {
    const char* Table;
    const char* ClassName; // record kinds; empty for the others
    // Also the C_InfoTypeID under which deletions of these kinds are looked up in T_DeleteLog. The
    // 0 given to record kinds is not used, because KindTypeID asks the class registry for those.
    int FixedTypeID;       // folders, changed occurrences, reminders
    const char* PluralName;
    QStringList Excluded;
    QStringList Secrets;
};

// The position of an entry is the number of its TSyncStep, so the list must keep the order of that
// enumeration: KindOf casts the step to an index, and StepOfTableName goes the other way. The list
// is static, which lets callers keep references and pointers to its entries, as TApplyPlan does.
const QList<TKind>& Kinds()
{
    // C_ID is a key of the sending file and C_SyncFlag a mark of its own run; neither has a
    // meaning here, so no kind takes them over.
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

// The range check turns a step beyond the table of kinds into an exception instead of a read
// outside the list.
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

// Firebird reports unquoted names in upper case while the lists here use mixed case, so C_PASSWORD
// has to match C_Password. A case-sensitive test would let a secret column pass as an ordinary
// one.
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
    // A boolean may be held in a SMALLINT or INTEGER column; the caller finds that out and passes
    // ABoolean, so a stored 1 is sent as true and not as the number 1.
    if (ABoolean || ASQLType == SQL_BOOLEAN) {
        AOut += (AValue.typeId() == QMetaType::Bool ? AValue.toBool() : AValue.toLongLong() != 0) ? "true" : "false";
        return;
    }
    switch (ASQLType) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        // An integer SQL type can still deliver a double, because Firebird keeps NUMERIC and
        // DECIMAL as scaled integers. Converting 12.5 with toLongLong would lose the fraction; 17
        // significant digits let the receiver read back exactly the same double.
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
        // Dates and times travel as plain numbers, like floats. JSON has no notation for NaN or
        // infinity, so such a value is sent as null; otherwise the peer could not parse the whole
        // change set.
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
    // Works out the two flags of each column once, at the first row, because the column
    // descriptions are filled in by the running query and are not known before it. The flags stay
    // parallel to columns.
    auto describe = [&] {
        if (described)
            return;
        described = true;
        for (const auto& column : columns) {
            // The table's declared type is asked only for a column that comes straight from a
            // table and holds a small or normal integer; a computed column has no relation or
            // field to ask about and is sent by its SQL type.
            booleans.push_back(!column.Relation.isEmpty() && !column.Field.isEmpty() &&
                               (column.SQLType == SQL_SHORT || column.SQLType == SQL_LONG) &&
                               AConn.GetColumnType(column.Relation, column.Field) == TFieldType::ftBoolean);
            nulled.push_back(ContainsName(ANulledColumns, column.Name));
        }
    };
    // Descriptions of the later queries go to otherColumns and are dropped, so all queries must
    // select the same columns in the same order: their rows are read with the types and names of
    // the first.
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
    // HasData has to stay the first member, spelled without spaces: BuildChangeSet recognises an
    // empty row set by comparing the start of this text.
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
    // FNames keeps every entry, duplicates and empty names included, so that a position in it is
    // also the position in a row. The lookup by name is upper-cased and keeps the first of two
    // equal names: for C_Name, C_NAME it answers 0.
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

// For columns the caller cannot do without: an absent one throws, whereas GetFieldIndex answers -1
// and leaves the decision to the caller.
int TJSONDataSetFields::RequireIndex(const QString& AFieldName) const
{
    const int index = GetFieldIndex(AFieldName);
    if (index < 0)
        throw EArgumentException(QStringLiteral("The row set has no column %1").arg(AFieldName));
    return index;
}

// Accepts the forms in which a peer may write a boolean: true, a non-zero number, or the text "1"
// or "true" in any case. Null, a value past the end of a short row and other texts such as "yes"
// give false.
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

// ADefault is returned for null, for a position past the end of the row and for text that is not a
// number. Text is read with a decimal point whatever the system's locale, so "1.5" gives 1.5 and
// "1,5" gives the default.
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

// Text is converted directly, so large numbers keep digits that a double would lose. Numbers are
// rounded to the nearest integer, 2.5 becoming 3. Values that are not finite or near the limits of
// 64 bits give 0, since llround has no defined result outside its range.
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

// Gives null and absent values as an empty string, which callers use as the test for "not sent".
// Numbers are written with 17 digits so that no precision is lost, hence 5 gives "5" but 0.1 gives
// "0.10000000000000001"; booleans give "1" or "0".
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

// A null time becomes KSyncNullDateTime and not 0, because 0 would be a valid moment for
// comparisons.
double TJSONDataSetFields::GetDateTimeValue(const QJsonArray& ARow, const QString& AFieldName) const
{
    return FloatAt(ARow, RequireIndex(AFieldName), KSyncNullDateTime);
}

double TJSONDataSetFields::GetFloatValue(const QJsonArray& ARow, const QString& AFieldName) const
{
    return FloatAt(ARow, RequireIndex(AFieldName), 0);
}

// Null is told apart from a stored 0 by returning KSyncNullID; GetIntValue gives 0 for both.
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

// A row shorter than the field list yields undefined values at its end, and these count as null
// too.
bool TJSONDataSetFields::IsNullValue(const QJsonArray& ARow, const QString& AFieldName) const
{
    const QJsonValue value = ARow.at(RequireIndex(AFieldName));
    return value.isNull() || value.isUndefined();
}

// ---- TXoDBSyncChangeSets -----------------------------------------------------------------------

TXoDBSyncChangeSets::TXoDBSyncChangeSets(ISyncRun& ARun) : FRun(ARun) {}

QString TXoDBSyncChangeSets::KindTableName(TSyncStep AStep)
{
    return QString::fromLatin1(KindOf(AStep).Table);
}

// Record kinds use the name given by their registered class; the literal of the kind table serves
// folders, changed occurrences and reminders, and a record kind whose class is not found.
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

// The table name doubles as the command that carries a kind's change set, so -1 means the command
// is not a change set. The match is case-sensitive, and the result can be cast to TSyncStep:
// T_Note gives 8.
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

// The cast is needed because the queries use bound execution with column descriptions of the
// Firebird connection. A null connection fails the cast as well and raises the same exception.
TqvFIBConnection& TXoDBSyncChangeSets::Conn() const
{
    auto* conn = dynamic_cast<TqvFIBConnection*>(FRun.RunConnection());
    if (!conn)
        throw EInvalidOperation(QStringLiteral("Synchronising needs a Firebird data file"));
    return *conn;
}

void TXoDBSyncChangeSets::MarkModified(const QString& ATable)
{
    FRun.TableModified(ATable);
}

// An empty string means the kind has nothing for the peer. Rows whose C_SyncFlag is above 0 are
// left out: applying marks an updated row 1 and an inserted row 2, so what the peer has just sent
// does not go back to it. Rows are joined to the GUIDs of their parent, folder, event or task,
// because numeric keys differ between the two files.
QString TXoDBSyncChangeSets::BuildChangeSet(TSyncStep AStep)
{
    const TKind& kind = KindOf(AStep);
    const QString table = QString::fromLatin1(kind.Table);
    const int typeID = KindTypeID(AStep);
    const double last = FRun.LastSyncLocalToRemoteTime();
    // Without an earlier exchange there is no moment to compare with, so the time filter is left
    // out and every unmarked row of the kind is sent.
    const bool full = TDBUtils::IsNullDateTime(last);
    // The creation time is tested too because an inserted record keeps its peer's modification
    // time. A record changed at 10:00 on one device and received here at 12:00 would be missed by
    // a peer last synchronised at 11:00 if only the modification time counted.
    const QString filter = full ? QString()
                                : QStringLiteral(" AND (t1.C_LastModificationTime > ? OR t1.C_CreationTime > ?)");
    QVariantList filterParams;
    if (!full)
        filterParams << last << last;
    QList<QPair<QString, QVariantList>> queries;
    switch (AStep) {
    // The left join keeps top-level folders, whose parent GUID is then null. Default folders are
    // not sent, since each file keeps its own.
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
    // The filter names t1, which exists only in the inner select, so it is inserted there by arg
    // and not appended at the end. Its question marks therefore come before the one for the type,
    // and filterParams must come before typeID.
    case TSyncStep::Task:
        queries.append({QStringLiteral("SELECT t3.*,t5.C_GUID as C_FolderGUID FROM (SELECT t1.*, t2.C_GUID as "
                                       "C_ParentGUID FROM T_Task t1 LEFT JOIN T_Task t2 ON t1.C_ParentID = t2.C_ID "
                                       "WHERE t1.C_SyncFlag <= 0 %1) t3, T_InfoFolder t4, T_Folder t5 WHERE "
                                       "t4.C_InfoTypeID=? AND t3.C_ID = t4.C_InfoID AND t4.C_FolderID = t5.C_ID")
                            .arg(filter),
                        filterParams + QVariantList{typeID}});
        break;
    // A reminder belongs to an event or to a task, so the same statement runs once for each table
    // and RowSet joins the results. Here the type's question mark comes first, then those of the
    // filter.
    case TSyncStep::Reminder: {
        const QString sql = QStringLiteral("SELECT t1.*, t2.C_GUID AS C_InfoGUID FROM T_Reminder t1, %1 t2 WHERE "
                                           "t1.C_SyncFlag <= 0 AND t1.C_InfoTypeID = ? AND t1.C_InfoID=t2.C_ID") +
                            filter;
        queries.append({sql.arg(QStringLiteral("T_Event")),
                        QVariantList{KindTypeID(TSyncStep::Event)} + filterParams});
        queries.append({sql.arg(QStringLiteral("T_Task")), QVariantList{KindTypeID(TSyncStep::Task)} + filterParams});
        break;
    }
    // A record filed in several folders gives one row for each folder, alike except for
    // C_FolderGUID. The receiver writes the record from the first row and takes just the folder
    // link from the others.
    default:
        queries.append({QStringLiteral("SELECT t1.*,t3.C_GUID as C_FolderGUID FROM %1 t1, T_InfoFolder t2, T_Folder t3 "
                                       "WHERE t1.C_SyncFlag <= 0 AND t2.C_InfoTypeID=? AND t1.C_ID = t2.C_InfoID AND "
                                       "t2.C_FolderID = t3.C_ID")
                                .arg(table) +
                            filter,
                        QVariantList{typeID} + filterParams});
    }
    // Secrets travel as stored, and only to a peer that proved the same key.
    const QStringList nulled = FRun.KeyCheckAgrees() ? QStringList() : kind.Secrets;
    const QByteArray updated = RowSet(Conn(), queries, nulled);
    // After a first exchange there is nothing to delete at the peer, yet a query that matches no
    // row still runs: it gives the Deleted part its usual shape, which the receiver's parser
    // demands.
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

// Cuts the GUID to 38 characters, the length of one in braces. The result is not cached, so rows
// inserted earlier in the same run are found. ATable goes into the statement as text and must come
// from this code, not from the peer.
int32_t TXoDBSyncChangeSets::IDByGUID(const QString& ATable, const QString& AGUID)
{
    int32_t result = KSyncNullID;
    if (AGUID.isEmpty())
        return result;
    Conn().ExecuteBound(QStringLiteral("SELECT C_ID FROM %1 WHERE C_GUID = ?").arg(ATable), {AGUID.left(38)},
                        [&](const QVariantList& ARow) { result = ARow[0].toInt(); });
    return result;
}

// When several folders of a type are marked as default, the one with the lowest C_ID counts. The
// answer is cached, a failed search included; this holds during a run because applying neither
// deletes a default folder nor marks another as one.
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

// An unknown GUID is no error: the record was already deleted here or never arrived, and the table
// is then not reported as modified.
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
        // Must happen before the folder is deleted. Only records filed nowhere else move to the
        // default folder: when folder 3 goes, a record in 3 alone moves, while one in 3 and 5
        // keeps its place in 5. Without this step the first would be left without a folder.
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

// A peer's change set as read: the columns and rows of its updated records
// and the GUIDs of its deleted ones.
struct TReceivedChangeSet {
    TJSONDataSetFields Fields;
    QJsonArray Rows;
    QJsonArray DeletedRows;
    // Is -1 only when there are no updated rows; with rows, ParseChangeSet insists on the column,
    // so applying can use the index unchecked.
    int GUIDIndex;
};

// Reads a change set; nothing when it is not one (not JSON, a part missing or
// of the wrong kind, rows without C_GUID).
std::optional<TReceivedChangeSet> ParseChangeSet(const QString& APayload)
{
    // Checks the frame of the payload before anything is written, so a refused one changes no
    // record. Single entries are not checked here: the applier passes over a row that is not an
    // array.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(APayload.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    const QJsonValue updatedValue = root.value(QStringLiteral("Updated"));
    const QJsonValue deletedValue = root.value(QStringLiteral("Deleted"));
    if (!updatedValue.isObject() || !deletedValue.isObject())
        return std::nullopt;
    const QJsonObject updated = updatedValue.toObject();
    if (!updated.value(QStringLiteral("Fields")).isArray() || !updated.value(QStringLiteral("Data")).isArray() ||
        !deletedValue.toObject().value(QStringLiteral("Data")).isArray())
        return std::nullopt;
    TReceivedChangeSet received{TJSONDataSetFields(updated.value(QStringLiteral("Fields")).toArray()),
                                updated.value(QStringLiteral("Data")).toArray(),
                                deletedValue.toObject().value(QStringLiteral("Data")).toArray(), -1};
    received.GUIDIndex = received.Fields.GetFieldIndex(QStringLiteral("C_GUID"));
    // A set that carries deletions alone may come without column names, so C_GUID is required just
    // when there are rows to identify.
    if (!received.Rows.isEmpty() && received.GUIDIndex < 0)
        return std::nullopt;
    return received;
}

// A column of the local table that a peer's value goes into.
struct TPlanColumn {
    // The position in the peer's row, which need not be the column's position in the local table.
    int PeerIndex;
    QString Name;
    TFieldType Type;
};

// How one change set is written: the kind, the columns taken over, where the
// peer's other columns are, and what the run allows.
struct TApplyPlan {
    TSyncStep Step;
    const TKind* Kind;
    QString Table;
    int TypeID;
    bool RecordKind;
    bool HasParent;
    QList<TPlanColumn> Taken;   // taken over on insert and update
    QList<TPlanColumn> Secrets; // secret columns the peer sent (taken only when the keys agree)
    QStringList EmptySecrets;   // the local table's secret columns an inserted row gets empty otherwise
    bool HasCreator = false, HasModifier = false, HasUserID = false, HasAssignedTo = false;
    bool HasIsDefault = false;
    QStringList LookupColumns; // read of every local row, after C_GUID
    QStringList PlainColumns;  // C_CommentPlainText / C_ContentPlainText of the local table
    // PlainColumns, RichColumns and MobileIndexes run in parallel: one index means the same text
    // in all three, and in the Plain and RichNull lists of a local row.
    QStringList RichColumns;   // their rich-text columns
    QList<int> MobileIndexes;  // the peer's mobile text of each (-1: none)
    // Positions in the peer's rows, -1 for a column that was not sent. Each use has to test for
    // that before it reads the row.
    int ParentGUIDIndex, FolderGUIDIndex, LastModIndex, CreationIndex, EventGUIDIndex, InfoGUIDIndex, InfoTypeIndex;
    int EventTypeID;
    bool TakeSecrets; // both files prove the same key
    bool FromMobile;  // the peer is the mobile app
    QString Generator;
};

// The columns and values of one written row.
struct TRowWrite {
    // Columns and values are parallel, and their order becomes the order of the question marks in
    // the statement. Add does not look for a column already present; MakePlan keeps the columns
    // that insert and update set themselves out of the taken ones.
    QStringList Columns;
    QVariantList Values;
    void Add(const QString& AColumn, const QVariant& AValue)
    {
        Columns << AColumn;
        Values << AValue;
    }
};

// Converts by the type of the local column, not by the form of the JSON value, so a boolean sent
// as true is bound as 1 and a number meant for a text column as text. Null is handled first, as
// the readers below would turn it into 0 or an empty text.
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

// Applies one received change set of a kind: the deletions, then the rows one
// by one (each the conflict rule, its references, its values, its insert or
// update and its folder link), then the rich texts that follow changed plain
// texts and the parents that arrived after their children. A stopped run
// leaves the rest.
class TXoDBSyncChangeSets::TApplier {
public:
    // FPlan is built last because MakePlan already reads FRun, FConn and FReceived; the members
    // are declared in that order and must stay so. The change set is held by reference and has to
    // outlive the applier.
    TApplier(TXoDBSyncChangeSets& AOwner, TqvFIBConnection& AConn, TSyncStep AStep, const TReceivedChangeSet& AReceived)
        : FOwner(AOwner), FRun(AOwner.FRun), FConn(AConn), FReceived(AReceived), FPlan(MakePlan(AStep))
    {
    }

    void Run()
    {
        FTotal = static_cast<int>(FReceived.DeletedRows.size() + FReceived.Rows.size());
        // Leaves room on the progress bar for attaching late parents: 200 entries count as 220,
        // and 5 as 6, since at least one step is added. The final report jumps to the end.
        if (FPlan.HasParent)
            FTotal += std::max(1, FTotal / 10);
        if (!ApplyDeletions() || !ApplyRows())
            return;
        // Rich texts are made when all rows are written, since each is edited in its stored row by
        // C_ID. Parents follow last, when every row that could be one is in the table.
        RebuildRichText();
        if (!AttachLateParents())
            return;
        FRun.ReportProgress(FTotal, FTotal);
    }

private:
    // A row that was applied or left by the conflict rule is followed by a
    // look at the run's stop; a row that is not one or whose references are
    // missing is not.
    enum class TRowResult { Done, Skipped };

    struct TLocalRow {
        int32_t ID;
        // Holds C_SyncFlag: 1 after this run updated the row, 2 after it inserted it. Both mean
        // that the peer's values are already in place.
        int Flag;
        double LastMod;
        QStringList Plain;
        QList<bool> RichNull;
    };
    struct TRebuild {
        int32_t ID;
        QString RichColumn;
        QString Text;
    };
    struct TOrphan {
        int32_t ID;
        QString ParentGUID;
    };

    // ---- Plan

    // Every peer column the local table has, less the kind's exclusions, the
    // columns set here and binary blobs; names come from the peer, so only
    // the local table's own columns are ever named in a statement.
    TApplyPlan MakePlan(TSyncStep AStep) const
    {
        // These columns are never copied from a peer's row as they come: identity, times, owner
        // and references are decided by the insert and update code, which would otherwise name
        // them a second time in the same statement.
        static const QStringList setHere{
            QStringLiteral("C_GUID"),       QStringLiteral("C_CreationTime"), QStringLiteral("C_LastModificationTime"),
            QStringLiteral("C_Creator"),    QStringLiteral("C_Modifier"),     QStringLiteral("C_UserID"),
            QStringLiteral("C_AssignedTo"), QStringLiteral("C_IsDefault"),    QStringLiteral("C_ParentID"),
            QStringLiteral("C_EventID"),    QStringLiteral("C_InfoID")};
        const TJSONDataSetFields& fields = FReceived.Fields;
        TApplyPlan plan;
        plan.Step = AStep;
        plan.Kind = &KindOf(AStep);
        plan.Table = KindTableName(AStep);
        plan.TypeID = KindTypeID(AStep);
        plan.RecordKind = IsRecordKind(AStep);
        plan.HasParent = AStep == TSyncStep::Folder || AStep == TSyncStep::Task;
        auto hasColumn = [&](const QString& AName) {
            return FConn.GetColumnType(plan.Table, AName) != TFieldType::ftUnknown;
        };
        for (int i = 0; i < fields.Count(); ++i) {
            const QString name = fields.Names()[i];
            if (ContainsName(plan.Kind->Excluded, name) || ContainsName(setHere, name))
                continue;
            const TFieldType type = FConn.GetColumnType(plan.Table, name);
            // Binary content has no usable form in the JSON rows. The type lookup before it also
            // drops joined columns such as C_FolderGUID when the local table has no column of that
            // name.
            if (type == TFieldType::ftUnknown || type == TFieldType::ftBlob || type == TFieldType::ftGraphic ||
                type == TFieldType::ftOraBlob)
                continue;
            const TPlanColumn column{i, name.toUpper(), type};
            if (ContainsName(plan.Kind->Secrets, name))
                plan.Secrets.append(column);
            else
                plan.Taken.append(column);
        }
        // Taken from the local table and not from the peer's columns, so an inserted record gets
        // its empty secrets even when the peer did not send these columns at all.
        for (const QString& secret : plan.Kind->Secrets)
            if (hasColumn(secret))
                plan.EmptySecrets << secret.toUpper();
        plan.HasCreator = hasColumn(QStringLiteral("C_Creator"));
        plan.HasModifier = hasColumn(QStringLiteral("C_Modifier"));
        plan.HasUserID = hasColumn(QStringLiteral("C_UserID"));
        plan.HasAssignedTo = hasColumn(QStringLiteral("C_AssignedTo"));
        plan.HasIsDefault = AStep == TSyncStep::Folder;
        plan.LookupColumns =
            QStringList{QStringLiteral("C_ID"), QStringLiteral("C_SyncFlag"), QStringLiteral("C_LastModificationTime")};
        if (plan.RecordKind || AStep == TSyncStep::EventItem) {
            const QList<std::array<const char*, 3>> texts{{"C_CommentPlainText", "C_Comment", "C_MobileComment"},
                                                          {"C_ContentPlainText", "C_Content", "C_MobileContent"}};
            for (const auto& [plainName, richName, mobileName] : texts) {
                const QString plain = QString::fromLatin1(plainName);
                const QString rich = QString::fromLatin1(richName);
                if (!hasColumn(plain) || !hasColumn(rich))
                    continue;
                plan.PlainColumns << plain;
                plan.RichColumns << rich;
                plan.MobileIndexes << fields.GetFieldIndex(QString::fromLatin1(mobileName));
                // Adds exactly two lookup columns for each text, the pair that ReadLocalRows reads
                // back by position. The CASE tells whether rich text exists without fetching its
                // content.
                plan.LookupColumns << plain << QStringLiteral("CASE WHEN %1 IS NULL THEN 1 ELSE 0 END").arg(rich);
            }
        }
        plan.ParentGUIDIndex = fields.GetFieldIndex(QStringLiteral("C_ParentGUID"));
        plan.FolderGUIDIndex = fields.GetFieldIndex(QStringLiteral("C_FolderGUID"));
        plan.LastModIndex = fields.GetFieldIndex(QStringLiteral("C_LastModificationTime"));
        plan.CreationIndex = fields.GetFieldIndex(QStringLiteral("C_CreationTime"));
        plan.EventGUIDIndex = fields.GetFieldIndex(QStringLiteral("C_EventGUID"));
        plan.InfoGUIDIndex = fields.GetFieldIndex(QStringLiteral("C_InfoGUID"));
        plan.InfoTypeIndex = fields.GetFieldIndex(QStringLiteral("C_InfoTypeID"));
        plan.EventTypeID = KindTypeID(TSyncStep::Event);
        // Agreement alone is not enough: the local file must have a password too, because secrets
        // are stored under the file's key.
        plan.TakeSecrets = FRun.KeyCheckAgrees() && FRun.FileHasPassword();
        plan.FromMobile = FRun.PeerIsMobile();
        // Follows the naming of the file's generators: T_Contact gives G_Contact_ID.
        plan.Generator = QStringLiteral("G_%1_ID").arg(plan.Table.mid(2));
        return plan;
    }

    // ---- Deletions; false when the run was stopped

    bool ApplyDeletions()
    {
        for (const QJsonValue& value : FReceived.DeletedRows) {
            if (!value.isArray())
                continue;
            FOwner.DeleteRow(FPlan.Step, TJSONDataSetFields::StrAt(value.toArray(), 0));
            FRun.ReportProgress(FTotal, ++FPosition);
            if (FRun.Terminated())
                return false;
        }
        // Entries that were not arrays did not advance the position, so it is set to where the
        // rows begin in the total.
        FPosition = static_cast<int>(FReceived.DeletedRows.size());
        return true;
    }

    // ---- Rows; false when the run was stopped

    bool ApplyRows()
    {
        // Reads the table after the deletions, so a record deleted by this set is no longer taken
        // for an existing one. The creation time is fixed once, and all records the set inserts
        // share it.
        ReadLocalRows();
        ReadDefaultFolders();
        FCreationTime = NewRecordTime();
        for (const QJsonValue& value : FReceived.Rows) {
            if (!value.isArray())
                continue;
            if (ApplyRow(value.toArray()) == TRowResult::Done && FRun.Terminated())
                return false;
        }
        return true;
    }

    // The local rows by GUID, read once (C_GUID has no index: a lookup per
    // received row would read the whole table each time).
    void ReadLocalRows()
    {
        if (FReceived.Rows.isEmpty())
            return;
        FConn.ExecuteBound(QStringLiteral("SELECT C_GUID, %1 FROM %2")
                               .arg(FPlan.LookupColumns.join(QStringLiteral(", ")), FPlan.Table),
                           {}, [&](const QVariantList& ARow) {
                               TLocalRow local{ARow[1].toInt(),
                                               ARow[2].toInt(),
                                               ARow[3].isNull() ? KSyncNullDateTime : ARow[3].toDouble(),
                                               {},
                                               {}};
                               // Columns 0 to 3 are the GUID, C_ID, flag and modification time;
                               // each text then takes two. The first text is at 4 and 5, the
                               // second at 6 and 7, in step with the way MakePlan filled
                               // LookupColumns.
                               for (qsizetype p = 0; p < FPlan.PlainColumns.size(); ++p) {
                                   local.Plain << ARow[4 + 2 * p].toString();
                                   local.RichNull << (ARow[5 + 2 * p].toInt() != 0);
                               }
                               FLocalRows.insert(ARow[0].toString(), local);
                           });
    }

    // A kind's default folder is the file's own: whatever a peer sends for it
    // leaves it as it is, its default flag included.
    void ReadDefaultFolders()
    {
        if (FPlan.Step != TSyncStep::Folder || FReceived.Rows.isEmpty())
            return;
        FConn.ExecuteBound(QStringLiteral("SELECT C_GUID FROM T_Folder WHERE C_IsDefault = 1"), {},
                           [&](const QVariantList& ARow) { FDefaultFolderGUIDs.insert(ARow[0].toString()); });
    }

    // A record this change set inserts is made at the run's moment, or a
    // second after the file's last synchronisation when that is not earlier.
    double NewRecordTime() const
    {
        double lastSync = KSyncNullDateTime;
        FConn.ExecuteBound(QStringLiteral("SELECT MAX(C_LastSyncTime) FROM T_SyncInfo"), {},
                           [&](const QVariantList& ARow) {
                               if (!ARow[0].isNull())
                                   lastSync = ARow[0].toDouble();
                           });
        const double base = FRun.CreationTimeOfNewRecord();
        // Times count in days, so 1/86400 is one second: with a last exchange at 45000.75 and a
        // run moment of 45000.5, new records get about 45000.7500116. Being later than each
        // recorded exchange, they pass the "created after" test when the other peers are next
        // served.
        if (!TDBUtils::IsNullDateTime(lastSync) && base <= lastSync)
            return lastSync + 1.0 / 86400.0;
        return base;
    }

    // What a row that is not here stands for: no key, no values, empty plain
    // texts without rich text.
    TLocalRow NewLocalRow() const
    {
        // With an empty plain text as the starting point, any text the peer sends counts as
        // changed and gets its rich text, while an empty one causes no work.
        TLocalRow local{KSyncNullID, 0, KSyncNullDateTime, {}, {}};
        for (qsizetype p = 0; p < FPlan.PlainColumns.size(); ++p) {
            local.Plain << QString();
            local.RichNull << true;
        }
        return local;
    }

    // The order matters: a row is refused for its GUID, its age or a missing reference before
    // anything is written. After that the values are gathered, the rich text rule may still alter
    // them, and the row is stored. The folder link and the rebuild list come last because they
    // need the C_ID, which an inserted row gets only then.
    TRowResult ApplyRow(const QJsonArray& ARow)
    {
        const QString guid = TJSONDataSetFields::StrAt(ARow, FReceived.GUIDIndex).left(38);
        FRun.ReportProgress(FTotal, ++FPosition);
        if (guid.isEmpty() || FDefaultFolderGUIDs.contains(guid))
            return TRowResult::Skipped;
        const auto found = FLocalRows.constFind(guid);
        const bool exists = found != FLocalRows.constEnd();
        // A copy, because inserting or updating changes FLocalRows and the iterator may no longer
        // be valid afterwards. It also preserves the flag and texts from before the write, which
        // the folder and rich text steps compare with.
        const TLocalRow local = exists ? *found : NewLocalRow();
        if (exists && (local.Flag == 1 || local.Flag == 2)) {
            // Taken from the peer earlier in this run through another of its
            // rows: only its further folder link is added.
            AddFurtherFolder(local.ID, ARow);
            return TRowResult::Done;
        }
        const double peerLastMod = FPlan.LastModIndex >= 0
                                       ? TJSONDataSetFields::FloatAt(ARow, FPlan.LastModIndex, KSyncNullDateTime)
                                       : KSyncNullDateTime;
        if (exists && !PeerRowWins(local.LastMod, peerLastMod))
            return TRowResult::Done;
        QVariant eventID, infoID;
        if (!FindReferences(ARow, eventID, infoID))
            return TRowResult::Skipped; // its event or record is not here: the row is rejected
        const int32_t folderID = FPlan.RecordKind ? FolderOf(ARow) : KSyncNullID;
        TRowWrite write = TakenValues(ARow, exists);
        const QList<QPair<QString, QString>> rebuilds = RichTextToRebuild(ARow, local, write);
        FOwner.MarkModified(FPlan.Table);
        int32_t id = local.ID;
        if (exists)
            UpdateRow(guid, id, peerLastMod, eventID, infoID, ARow, write);
        else
            id = InsertRow(guid, peerLastMod, eventID, infoID, ARow, write);
        // An existing record touched for the first time gives up its old folders for the peer's; a
        // new one has none to give up. When the peer names a folder that is not here, folderID is
        // the null ID and the present links stay.
        if (folderID != KSyncNullID)
            LinkFolder(id, folderID, exists && local.Flag == 0);
        for (const auto& [richColumn, text] : rebuilds)
            FRebuilds.append({id, richColumn, text});
        return TRowResult::Done;
    }

    // The conflict rule: the peer's row wins only when it is newer.
    static bool PeerRowWins(double ALocalLastMod, double APeerLastMod)
    {
        // Equal times leave the local row alone: with 45000.5 on both sides nothing is written,
        // with 45000.6 from the peer its row wins. A peer's row without a time never replaces an
        // existing one; a local row without a time gives way to any that has one.
        return !TDBUtils::IsNullDateTime(APeerLastMod) &&
               (TDBUtils::IsNullDateTime(ALocalLastMod) || APeerLastMod > ALocalLastMod);
    }

    // The keys a row takes from other records: the event of a changed
    // occurrence, the event or task of a reminder. False when it is not here.
    bool FindReferences(const QJsonArray& ARow, QVariant& AEventID, QVariant& AInfoID)
    {
        if (FPlan.Step == TSyncStep::EventItem) {
            const int32_t event =
                FPlan.EventGUIDIndex >= 0
                    ? FOwner.IDByGUID(QStringLiteral("T_Event"), TJSONDataSetFields::StrAt(ARow, FPlan.EventGUIDIndex))
                    : KSyncNullID;
            if (event == KSyncNullID)
                return false;
            AEventID = event;
        }
        if (FPlan.Step == TSyncStep::Reminder) {
            // Anything that is not the event type is looked up among the tasks, as reminders are
            // sent for these two kinds alone.
            const bool ofEvent =
                FPlan.InfoTypeIndex >= 0 && TJSONDataSetFields::Int64At(ARow, FPlan.InfoTypeIndex) == FPlan.EventTypeID;
            const int32_t info = FPlan.InfoGUIDIndex >= 0
                                     ? FOwner.IDByGUID(ofEvent ? QStringLiteral("T_Event") : QStringLiteral("T_Task"),
                                                       TJSONDataSetFields::StrAt(ARow, FPlan.InfoGUIDIndex))
                                     : KSyncNullID;
            if (info == KSyncNullID)
                return false;
            AInfoID = info;
        }
        return true;
    }

    // The folder a record's row goes into: the one its folder GUID names, the
    // kind's default one when it names none.
    int32_t FolderOf(const QJsonArray& ARow)
    {
        // An unknown folder GUID is not the same as none: it gives the null ID and no link is
        // made, while an absent GUID falls back to the default folder.
        const QString folderGUID =
            FPlan.FolderGUIDIndex >= 0 ? TJSONDataSetFields::StrAt(ARow, FPlan.FolderGUIDIndex) : QString();
        return folderGUID.isEmpty() ? FOwner.DefaultFolderID(FPlan.TypeID)
                                    : FOwner.IDByGUID(QStringLiteral("T_Folder"), folderGUID);
    }

    // Has no fallback to the default folder, because the record was already filed by its first
    // row. The link is added without replacing, so a record sent with folders A and B ends up in
    // both.
    void AddFurtherFolder(int32_t AID, const QJsonArray& ARow)
    {
        int32_t folderID = KSyncNullID;
        if (FPlan.RecordKind && FPlan.FolderGUIDIndex >= 0) {
            const QString folderGUID = TJSONDataSetFields::StrAt(ARow, FPlan.FolderGUIDIndex);
            if (!folderGUID.isEmpty())
                folderID = FOwner.IDByGUID(QStringLiteral("T_Folder"), folderGUID);
        }
        if (folderID != KSyncNullID)
            LinkFolder(AID, folderID, false);
    }

    // The taken-over values. Secrets: as stored when both files prove the
    // same key; otherwise kept (update) or empty (insert), and counted.
    TRowWrite TakenValues(const QJsonArray& ARow, bool AExists)
    {
        TRowWrite write;
        for (const TPlanColumn& column : FPlan.Taken)
            write.Add(column.Name, BindValue(ARow, column.PeerIndex, column.Type));
        bool secretsSent = false;
        // A column the sender nulled reads as empty and does not count, so the counter shows
        // records whose secrets did arrive but were not taken. It goes up once for a record, even
        // when an email account brings two secrets.
        for (const TPlanColumn& column : FPlan.Secrets)
            if (!TJSONDataSetFields::StrAt(ARow, column.PeerIndex).isEmpty())
                secretsSent = true;
        if (FPlan.TakeSecrets) {
            for (const TPlanColumn& column : FPlan.Secrets)
                write.Add(column.Name, BindValue(ARow, column.PeerIndex, column.Type));
        } else if (!AExists) {
            for (const QString& secret : FPlan.EmptySecrets)
                write.Add(secret, QString());
        }
        if (!FPlan.TakeSecrets && secretsSent)
            ++FOwner.FSecretsKeptLocal;
        return write;
    }

    // The rich texts to make again (column, text): from a plain text that
    // changed, or from the mobile app's text, which also becomes the plain text.
    QList<QPair<QString, QString>> RichTextToRebuild(const QJsonArray& ARow, const TLocalRow& ALocal,
                                                     TRowWrite& AWrite) const
    {
        QList<QPair<QString, QString>> rebuilds;
        for (qsizetype p = 0; p < FPlan.PlainColumns.size(); ++p) {
            const QString plainColumn = FPlan.PlainColumns[p].toUpper();
            const qsizetype at = AWrite.Columns.indexOf(plainColumn);
            // The text the row will hold after the write: the peer's when the column is taken
            // over, otherwise the local one. The search works because both the plan's names and
            // plainColumn are in upper case.
            const QString plainAfter = at >= 0 ? AWrite.Values[at].toString() : ALocal.Plain[p];
            if (FPlan.FromMobile) {
                const int mobileIndex = FPlan.MobileIndexes[p];
                const QString mobile = mobileIndex >= 0 ? TJSONDataSetFields::StrAt(ARow, mobileIndex) : QString();
                // Mobile text is skipped when it is empty or already equals the plain text and
                // rich text exists. If the texts agree but the rich text is null, it is still
                // built, so the record does not stay without one.
                if (mobile.isEmpty() || (plainAfter == mobile && !ALocal.RichNull[p]))
                    continue;
                if (at >= 0)
                    AWrite.Values[at] = mobile;
                else
                    AWrite.Add(plainColumn, mobile);
                rebuilds.append({FPlan.RichColumns[p], mobile});
            } else if (plainAfter != ALocal.Plain[p]) {
                rebuilds.append({FPlan.RichColumns[p], plainAfter});
            }
        }
        return rebuilds;
    }

    int32_t InsertRow(const QString& AGUID, double APeerLastMod, const QVariant& AEventID, const QVariant& AInfoID,
                      const QJsonArray& ARow, TRowWrite& AWrite)
    {
        // The peer's C_ID may belong to another record here, so a new key comes from the table's
        // generator and the GUID alone links the two copies.
        const int32_t id = static_cast<int32_t>(FConn.Gen_ID(FPlan.Generator));
        AWrite.Add(QStringLiteral("C_ID"), id);
        AWrite.Add(QStringLiteral("C_GUID"), AGUID);
        AWrite.Add(QStringLiteral("C_SYNCFLAG"), 2);
        AWrite.Add(QStringLiteral("C_CREATIONTIME"), FCreationTime);
        AWrite.Add(QStringLiteral("C_LASTMODIFICATIONTIME"),
                   TDBUtils::IsNullDateTime(APeerLastMod) ? QVariant(FCreationTime) : QVariant(APeerLastMod));
        // The logged-in user owns what this run inserts.
        for (const auto& [has, name] :
             {std::pair{FPlan.HasCreator, "C_CREATOR"}, std::pair{FPlan.HasModifier, "C_MODIFIER"},
              std::pair{FPlan.HasUserID, "C_USERID"}, std::pair{FPlan.HasAssignedTo, "C_ASSIGNEDTO"}})
            if (has)
                AWrite.Add(QString::fromLatin1(name), FRun.RunUserID());
        if (FPlan.HasIsDefault)
            AWrite.Add(QStringLiteral("C_ISDEFAULT"), 0);
        if (FPlan.Step == TSyncStep::StickyNote) {
            // A received desktop note gets the default look and window.
            AWrite.Add(QStringLiteral("C_SETTINGS"), TStickyNoteSettings::GetDefaultStickyNoteSettings());
            AWrite.Add(QStringLiteral("C_FORMBOUNDS"), TStickyNoteFormBounds::GetDefaultStickyNoteFormBounds());
        }
        AddReferences(AEventID, AInfoID, AWrite);
        if (FPlan.HasParent) {
            const QString parentGUID = FPlan.ParentGUIDIndex >= 0
                                           ? TJSONDataSetFields::StrAt(ARow, FPlan.ParentGUIDIndex).left(38)
                                           : QString();
            // Rows may arrive with a child ahead of its parent. The child is then stored with a
            // null parent and noted in FOrphans, and AttachLateParents sets the key once the whole
            // set is in.
            int32_t parent = KSyncNullID;
            if (!parentGUID.isEmpty()) {
                parent = FOwner.IDByGUID(FPlan.Table, parentGUID);
                if (parent == KSyncNullID)
                    FOrphans.append({id, parentGUID});
            }
            AWrite.Add(QStringLiteral("C_PARENTID"), parent == KSyncNullID ? QVariant() : QVariant(parent));
        }
        QStringList marks;
        for (qsizetype i = 0; i < AWrite.Columns.size(); ++i)
            marks << QStringLiteral("?");
        FConn.ExecuteBound(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(FPlan.Table, AWrite.Columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                           AWrite.Values);
        // Makes a second row with this GUID take the path for further folders instead of inserting
        // the record twice. The text lists can stay empty because that path returns before they
        // are read.
        FLocalRows.insert(AGUID, {id, 2, APeerLastMod, {}, {}});
        return id;
    }

    // Is reached only after the peer's row won, so APeerLastMod is a real time here. Storing it
    // unchanged gives both files the same modification time, and the same row offered again no
    // longer wins.
    void UpdateRow(const QString& AGUID, int32_t AID, double APeerLastMod, const QVariant& AEventID,
                   const QVariant& AInfoID, const QJsonArray& ARow, TRowWrite& AWrite)
    {
        AWrite.Add(QStringLiteral("C_SYNCFLAG"), 1);
        AWrite.Add(QStringLiteral("C_LASTMODIFICATIONTIME"), APeerLastMod);
        // Keeps the local creation time when the peer sent none.
        if (FPlan.CreationIndex >= 0 && !ARow.at(FPlan.CreationIndex).isNull())
            AWrite.Add(QStringLiteral("C_CREATIONTIME"),
                       TJSONDataSetFields::FloatAt(ARow, FPlan.CreationIndex, KSyncNullDateTime));
        if (FPlan.HasIsDefault)
            AWrite.Add(QStringLiteral("C_ISDEFAULT"), 0);
        AddReferences(AEventID, AInfoID, AWrite);
        QStringList sets;
        for (const QString& column : AWrite.Columns)
            sets << column + QStringLiteral("=?");
        FConn.ExecuteBound(
            QStringLiteral("UPDATE %1 SET %2 WHERE C_ID=?").arg(FPlan.Table, sets.join(QLatin1Char(','))),
            AWrite.Values + QVariantList{AID});
        // Keeps the snapshot in step with the table, so that the next row of the same record in
        // this set only adds its folder.
        FLocalRows[AGUID].Flag = 1;
    }

    static void AddReferences(const QVariant& AEventID, const QVariant& AInfoID, TRowWrite& AWrite)
    {
        // The caller leaves a reference null when the kind has none, and the column is then not
        // named in the statement.
        if (!AEventID.isNull())
            AWrite.Add(QStringLiteral("C_EVENTID"), AEventID);
        if (!AInfoID.isNull())
            AWrite.Add(QStringLiteral("C_INFOID"), AInfoID);
    }

    // Files the record in the folder; AReplace first takes it out of the
    // folders it was in.
    void LinkFolder(int32_t AID, int32_t AFolderID, bool AReplace)
    {
        if (AReplace)
            FConn.ExecuteBound(QStringLiteral("DELETE FROM T_InfoFolder WHERE C_InfoTypeID=? AND C_InfoID=?"),
                               {FPlan.TypeID, AID});
        // Matches on all three columns, so linking a record twice to the same folder leaves a
        // single row.
        FConn.ExecuteBound(QStringLiteral("UPDATE OR INSERT INTO T_InfoFolder (C_InfoTypeID, C_InfoID, C_FolderID) "
                                          "VALUES (?, ?, ?) MATCHING (C_InfoTypeID, C_InfoID, C_FolderID)"),
                           {FPlan.TypeID, AID, AFolderID});
    }

    // ---- Rich text from plain text, through the record's row

    void RebuildRichText()
    {
        for (const TRebuild& rebuild : FRebuilds) {
            // C_Comment gives C_CommentIsCompressed. The column is looked up first, and for a
            // table without it the query and the edit leave it out.
            const QString flag = rebuild.RichColumn + QStringLiteral("IsCompressed");
            const bool hasFlag = FConn.GetColumnType(FPlan.Table, flag) != TFieldType::ftUnknown;
            IDataSetSourcePtr source =
                FConn.ExecuteOnline(QStringLiteral("SELECT C_ID, %1%2 FROM %3 WHERE C_ID = %4")
                                        .arg(rebuild.RichColumn, hasFlag ? QStringLiteral(", ") + flag : QString(),
                                             FPlan.Table, FConn.IntToSQL(rebuild.ID)),
                                    FPlan.Table);
            TDataSet& dataSet = *source->DataSet();
            if (dataSet.IsEmpty())
                continue;
            // The flag and the new text are set in one edit and posted together, so the row does
            // not hold one without the other.
            dataSet.Edit();
            if (hasFlag)
                dataSet.FieldByName(flag).SetAsInteger(1);
            TRichViewUtils::ImportFromText(rebuild.Text, dataSet, nullptr, QString(), QString(), rebuild.RichColumn);
            dataSet.Post();
        }
    }

    // ---- Parents that arrived after their children; false when the run was stopped

    bool AttachLateParents()
    {
        for (const TOrphan& orphan : FOrphans) {
            const int32_t parent = FOwner.IDByGUID(FPlan.Table, orphan.ParentGUID);
            // A parent that is in neither the file nor the set leaves the child with its null
            // parent, at the top level.
            if (parent != KSyncNullID)
                FConn.ExecuteBound(QStringLiteral("UPDATE %1 SET C_ParentID=? WHERE C_ID=?").arg(FPlan.Table),
                                   {parent, orphan.ID});
            if (FRun.Terminated())
                return false;
        }
        return true;
    }

    TXoDBSyncChangeSets& FOwner;
    ISyncRun& FRun;
    TqvFIBConnection& FConn;
    const TReceivedChangeSet& FReceived;
    const TApplyPlan FPlan;
    int FTotal = 0;
    int FPosition = 0;
    // A snapshot by GUID taken before the first row; InsertRow and UpdateRow must keep it current,
    // or a record's further rows would be treated as new or as a conflict.
    QHash<QString, TLocalRow> FLocalRows;
    double FCreationTime = KSyncNullDateTime;
    QList<TRebuild> FRebuilds;
    QList<TOrphan> FOrphans;
    QSet<QString> FDefaultFolderGUIDs;
};

// False means the payload was malformed and nothing was written. True also covers a run that was
// stopped halfway, so the caller has to ask Terminated() for that; exceptions from the database
// pass through to the caller.
bool TXoDBSyncChangeSets::ApplyChangeSet(TSyncStep AStep, const QString& APayload)
{
    const std::optional<TReceivedChangeSet> received = ParseChangeSet(APayload);
    if (!received)
        return false;
    TqvFIBConnection& conn = Conn();
    FRun.ReportStatus(TXoRSStore::Sole()->FormatText(QStringLiteral("DoingSyncFromRemoteFmt"), {KindPluralName(AStep)}),
                      false);
    TApplier(*this, conn, AStep, *received).Run();
    return true;
}
