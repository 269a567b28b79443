/*
 * Supplies what database connections share whatever the engine: work delayed until commit, a cache
 * of table data sets, SQL literals and transaction scopes. The engine's part opens, executes and
 * reports each transaction level through the TransactionLevel methods, which keep the depth that
 * RunAfterCommit files its work under. Table structure is read once into FDataHolders and serves
 * column lists, column types and empty offline sets until the cache is cleared, as Open and Close
 * do. The literal methods turn values into SQL text, with VarToSQL choosing among them by type.
 * TqvTransactionScope begins a level and rolls it back unless it was ended explicitly.
 */
#include "qvConnection.h"

#include "qvErrorReport.h"

#include "FilterExpression.h"
#include "MemDataSet.h"
#include "qvDBUtils.h"
#include "qvDataSetSortInfo.h"
#include "qvSQLScript.h"
#include "qvUtils.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

bool FieldTypeAdmitted(TFieldType AType, TGetTableColumnsKind AKind)
{
    switch (AKind) {
    case TGetTableColumnsKind::gtckAll:
        return true;
    case TGetTableColumnsKind::gtckAllExcludeBlob:
        // Excludes just these three types, so text memo columns still pass.
        return AType != TFieldType::ftBlob && AType != TFieldType::ftGraphic && AType != TFieldType::ftOraBlob;
    case TGetTableColumnsKind::gtckAllTextColumns:
        return IsTextFieldType(AType);
    case TGetTableColumnsKind::gtckAllTextColumnsExcludeMemo:
        // A memo counts as text and as blob; the second test takes it out.
        return IsTextFieldType(AType) && !IsBlobFieldType(AType);
    }
    return false;
}

} // namespace

TqvConnectionBase::TqvConnectionBase() = default;

TqvConnectionBase::~TqvConnectionBase() = default;

// The cache goes first, so table structures of the database opened before are not taken for those
// of the new one.
void TqvConnectionBase::Open(const QString& ADataSource, const QString& AUserName, const QString& APassword,
                             bool AExclusive)
{
    ClearDataHolders();
    DoOpen(ADataSource, AUserName, APassword, AExclusive);
}

// Outside a transaction the work runs at once and its exception reaches the caller; queued work
// has its exceptions reported instead, because the commit is already done by then.
void TqvConnectionBase::RunAfterCommit(std::function<void()> AProc)
{
    if (!AProc)
        return;
    // Both tests are needed: the depth says which level to file the work under, and InTransaction
    // tells whether the engine still has a transaction at all.
    if (FTransactionDepth > 0 && InTransaction()) {
        FAfterCommitProcs.append({FTransactionDepth, std::move(AProc)});
        return;
    }
    AProc();
}

void TqvConnectionBase::TransactionLevelBegun(int ADepth)
{
    FTransactionDepth = ADepth;
}

// ADepth is the level just committed, 1 being the outermost. With work queued at depths 1, 2 and
// 3, committing level 3 relabels the last entry to 2, and the work runs only when level 1 commits.
void TqvConnectionBase::TransactionLevelCommitted(int ADepth)
{
    FTransactionDepth = ADepth - 1;
    if (ADepth > 1) {
        // The work now waits for the level around. Work queued at a level was
        // queued after that level began, so the work of the levels inside the
        // one around is the end of the list: only that end is walked, and a long
        // run of nested levels stays linear.
        for (qsizetype i = FAfterCommitProcs.size() - 1; i >= 0 && FAfterCommitProcs[i].Depth > FTransactionDepth; --i)
            FAfterCommitProcs[i].Depth = FTransactionDepth;
        return;
    }
    QList<TAfterCommitProc> procs;
    // Takes the list away before running it, so a procedure that begins a transaction and queues
    // new work does not change the list being walked. The depth is already 0 here, so work it
    // hands over without a transaction runs directly.
    procs.swap(FAfterCommitProcs);
    for (const TAfterCommitProc& proc : procs) {
        try {
            proc.Proc();
        } catch (...) {
            // One failing procedure does not keep the later ones from running.
            ReportHandledError(QStringLiteral("TqvConnectionBase.RunAfterCommit"));
        }
    }
}

// Also drops work from inner levels that had committed, since their commit relabelled it to this
// level: rolling back level 2 with depths 1, 2, 2 leaves the first entry.
void TqvConnectionBase::TransactionLevelRolledBack(int ADepth)
{
    FTransactionDepth = ADepth - 1;
    // The level's work is the end of the list (see above).
    while (!FAfterCommitProcs.isEmpty() && FAfterCommitProcs.constLast().Depth >= ADepth)
        FAfterCommitProcs.removeLast();
}

// Without a commit the queued work must not run, so it is discarded at every depth.
void TqvConnectionBase::TransactionLevelsLost()
{
    FTransactionDepth = 0;
    FAfterCommitProcs.clear();
}

// Releases the kept data sets while the connection is still open. Pointers obtained from
// GetTableDataSet end here unless something else shares the set.
void TqvConnectionBase::Close()
{
    ClearDataHolders();
    DoClose();
}

QStringList TqvConnectionBase::KeyFieldsOf(const QString& ATableName) const
{
    QString text = FOnGetKeyFields ? FOnGetKeyFields(ATableName) : QString();
    if (text.trimmed().isEmpty())
        text = QStringLiteral("C_ID");
    // Names separated by ";" or ",", blanks around them dropped. Asked for every
    // new row set of a table, so no pattern is compiled for it.
    QStringList result;
    const QStringView rest(text);
    qsizetype start = 0;
    // Runs one step past the last character so that the end closes the final name: "A; B,,C" gives
    // A, B and C, the empty piece being skipped. Text made of separators alone gives an empty
    // list, as the C_ID default replaces blank text only.
    for (qsizetype i = 0; i <= rest.size(); ++i) {
        if (i < rest.size() && rest[i] != QLatin1Char(';') && rest[i] != QLatin1Char(','))
            continue;
        const QStringView name = rest.mid(start, i - start).trimmed();
        if (!name.isEmpty())
            result << name.toString();
        start = i + 1;
    }
    return result;
}

IDataSetSourcePtr TqvConnectionBase::ExecuteQuery(const QString& ASQL, TqvDataSetType ADataSetType)
{
    switch (ADataSetType) {
    case TqvDataSetType::dstReader:
        return ExecuteReader(ASQL);
    case TqvDataSetType::dstOffline:
        return ExecuteOffline(ASQL);
    case TqvDataSetType::dstOnline:
        return ExecuteOnline(ASQL);
    }
    throw EArgumentException(QStringLiteral("Unknown data-set kind"));
}

int64_t TqvConnectionBase::ExecuteNonQueryInTrans(const QString& ASQL)
{
    // If the statement raises, Commit is not reached and the scope's destructor rolls back.
    TqvTransactionScope trans(*this);
    const int64_t result = ExecuteNonQuery(ASQL);
    trans.Commit();
    return result;
}

void TqvConnectionBase::ExecuteMultiQuery(const QString& ASQL)
{
    // A damaged script raises here, before anything runs.
    const QStringList statements = TqvSQLScript::SplitStatements(ASQL);
    if (statements.isEmpty())
        return;
    // All statements share one transaction level: when the third fails, the first two are undone
    // with it.
    TqvTransactionScope trans(*this);
    for (const QString& statement : statements)
        ExecuteNonQuery(statement);
    trans.Commit();
}

bool TqvConnectionBase::IsOnlineDataSet(const IDataSetSourcePtr& ADataSetSource)
{
    return ADataSetSource && IsOnlineDataSet(ADataSetSource->DataSet());
}

// The cache keeps ownership; the pointer holds until ClearDataHolders, Open or Close. Names
// differing only in case share one entry, and a set is stored only after it was created, so a
// failure leaves nothing behind.
TDataSet* TqvConnectionBase::GetTableDataSet(const QString& ATableName)
{
    const QString key = ATableName.toUpper();
    auto it = FDataHolders.constFind(key);
    if (it != FDataHolders.constEnd())
        return it.value().get();
    std::shared_ptr<TDataSet> dataSet(CreateTableDataSet(ATableName, false));
    FDataHolders.insert(key, dataSet);
    return dataSet.get();
}

IDataSetSourcePtr TqvConnectionBase::CreateDataHolder(const QString& ATableName, bool AOnline)
{
    if (AOnline || !SupportsOfflineDataHolder())
        return TDataSetSource::Create(CreateTableDataSet(ATableName, AOnline));
    // The cached set serves as the template for structure only, so repeated holders for one table
    // do not ask the database again.
    return TDataSetSource::Create(CreateOfflineDataSet(*GetTableDataSet(ATableName)));
}

// Names come in field order, joined by a bare comma. They reflect the cached structure, so a
// column added later appears only after the cache is cleared.
QString TqvConnectionBase::GetTableColumns(const QString& ATableName, TGetTableColumnsKind AKind)
{
    TDataSet* dataSet = GetTableDataSet(ATableName);
    QStringList names;
    for (TField* field : dataSet->Fields()) {
        if (FieldTypeAdmitted(field->DataType(), AKind))
            names << field->FieldName();
    }
    return names.join(QLatin1Char(','));
}

void TqvConnectionBase::ClearDataHolders()
{
    FDataHolders.clear();
}

bool TqvConnectionBase::SupportsOfflineDataHolder()
{
    return true;
}

std::unique_ptr<TDataSet> TqvConnectionBase::CreateOfflineDataSet(const TDataSet& ATemplate)
{
    auto result = std::make_unique<TMemDataSet>();
    result->CopyStructure(ATemplate);
    result->CreateDataSet();
    return result;
}

// Does nothing at this level; in particular it leaves the cached table structures in place.
void TqvConnectionBase::SchemaChanged() {}

// No user manager at this level, so callers must be ready for null; the same goes for
// EventAlerter.
std::shared_ptr<IDBUserManager> TqvConnectionBase::UserManager()
{
    return nullptr;
}

std::shared_ptr<IDBEventAlerter> TqvConnectionBase::EventAlerter()
{
    return nullptr;
}

// Builds a new data set instead of using the cache, so a column added since the table was cached
// is found.
bool TqvConnectionBase::TableFieldExists(const QString& ATableName, const QString& AFieldName)
{
    std::unique_ptr<TDataSet> dataSet = CreateTableDataSet(ATableName, true);
    return dataSet->FindField(AFieldName) != nullptr;
}

// --- literals -------------------------------------------------------------------

QString TqvConnectionBase::IntToSQL(int32_t AValue)
{
    return QString::number(AValue);
}

QString TqvConnectionBase::Int64ToSQL(int64_t AValue)
{
    return QString::number(AValue);
}

// Writes a literal that reads back as the same double: plain decimal text when it is short enough,
// otherwise an integer times a power of two. Infinity and NaN have no such literal and raise.
QString TqvConnectionBase::FloatToSQL(long double AValue)
{
    const double value = static_cast<double>(AValue);
    if (!std::isfinite(value))
        throw EConvertError(QStringLiteral("%1 cannot be written as an SQL number").arg(value));
    const auto countDigits = [](const QString& AText) {
        qsizetype digits = 0;
        for (QChar c : AText)
            digits += c.isDigit() ? 1 : 0;
        return digits;
    };
    // The engine reads a decimal of at most 18 digits as an exact number, and
    // turns it into the same double while its digits make an integer well
    // below 2^53.
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    const QString scientific = QString::number(value, 'e', QLocale::FloatingPointShortest);
    // Only the part before "e" counts, so 1500, which is 1.5e+03, has 2 significant digits while
    // its plain text has 4.
    const qsizetype significant = countDigits(scientific.section(QLatin1Char('e'), 0, 0));
    // Zero has to leave here, because the halving loop below would not end on a mantissa of 0.
    if (value == 0 || (significant <= 15 && countDigits(text) <= 18)) {
        // The ".0" keeps a whole number from reading as an integer: 5 becomes 5.0.
        if (!text.contains(QLatin1Char('.')))
            text += QStringLiteral(".0");
        return text;
    }
    // value = mantissa * 2^exponent exactly, with |mantissa| < 2^53.
    int binaryExponent = 0;
    std::frexp(value, &binaryExponent);
    // 1e20 has 21 digits in plain text and comes here: frexp gives 67, so the exponent starts at
    // 14 and the mantissa at 6103515625000000. The bound -1074 is the exponent of the smallest
    // double above zero.
    int exponent = std::max(binaryExponent - 53, -1074);
    auto mantissa = static_cast<int64_t>(std::ldexp(value, -exponent));
    // Halving until the mantissa is odd keeps the product exact and shortens it: 1e20 takes six
    // steps and ends as (95367431640625 * POWER(2e0, 20)).
    while (mantissa % 2 == 0) {
        mantissa /= 2;
        ++exponent;
    }
    return QStringLiteral("(%1 * POWER(2e0, %2))").arg(mantissa).arg(exponent);
}

QString TqvConnectionBase::CurrToSQL(double AValue)
{
    if (!std::isfinite(AValue))
        throw EConvertError(QStringLiteral("%1 cannot be written as an SQL number").arg(AValue));
    // Rounds to the four decimals of a currency before writing, halves away from zero: 1.23456
    // becomes 1.2346.
    return FloatToSQL(std::round(AValue * 10000.0) / 10000.0);
}

QString TqvConnectionBase::BoolToSQL(bool AValue)
{
    return AValue ? QStringLiteral("-1") : QStringLiteral("0");
}

// Doubles each quote so that it stays inside the literal: it's becomes 'it''s'. An empty text
// gives a pair of quotes, not NULL.
QString TqvConnectionBase::StrToSQL(const QString& AValue)
{
    QString result = AValue;
    result.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + result + QLatin1Char('\'');
}

QString TqvConnectionBase::WideStrToSQL(const QString& AValue)
{
    return StrToSQL(AValue);
}

// Date, time and filter literals all go through DateTimeToSQL, so its format applies to them
// unless one is given its own.
QString TqvConnectionBase::DateToSQL(TDateTime AValue)
{
    return DateTimeToSQL(AValue);
}

QString TqvConnectionBase::TimeToSQL(TDateTime AValue)
{
    return DateTimeToSQL(AValue);
}

QString TqvConnectionBase::DateTimeToFilterSQL(TDateTime AValue)
{
    return DateTimeToSQL(AValue);
}

QString TqvConnectionBase::GetTopClause()
{
    return QStringLiteral("TOP");
}

QString TqvConnectionBase::GetWildcardOfZeroOrMoreCharacters()
{
    return QStringLiteral("%");
}

QString TqvConnectionBase::GetWildcardOfOneCharacter()
{
    return QStringLiteral("_");
}

QString TqvConnectionBase::GetEscapeCharacter()
{
    return QStringLiteral("\\");
}

// Makes text match itself literally in a LIKE pattern. It adds neither quotes nor wildcards around
// the result; those are left to the caller.
QString TqvConnectionBase::StrToLikeCondition(const QString& AValue, TConditionPosition AConditionPosition)
{
    switch (AConditionPosition) {
    case TConditionPosition::cpFilterOfDataSet:
        return TFilterExpression::EscapeLikeText(AValue);
    case TConditionPosition::cpSQLOfDB: {
        const QString escape = GetEscapeCharacter();
        const QString many = GetWildcardOfZeroOrMoreCharacters();
        const QString one = GetWildcardOfOneCharacter();
        QString result;
        result.reserve(AValue.size() + 8);
        // The step depends on what is found, since an escape or wildcard may be longer than one
        // character. With the defaults, 50%_a becomes 50\%\_a, and a backslash is doubled.
        for (qsizetype i = 0; i < AValue.size();) {
            QStringView rest = QStringView(AValue).mid(i);
            if (rest.startsWith(escape) || rest.startsWith(many) || rest.startsWith(one)) {
                const qsizetype length =
                    rest.startsWith(escape) ? escape.size() : (rest.startsWith(many) ? many.size() : one.size());
                result += escape;
                result += rest.left(length);
                i += length;
            } else {
                result += AValue.at(i);
                ++i;
            }
        }
        return result;
    }
    }
    return QString();
}

QString TqvConnectionBase::GetFilterOfIsNull()
{
    return QStringLiteral("IS NULL");
}

QString TqvConnectionBase::IDToSQL(int32_t AID)
{
    return TDBUtils::IsNullID(AID) ? QStringLiteral("NULL") : IntToSQL(AID);
}

// Null, invalid and unsupported values such as a QByteArray give an empty text, not NULL, so a
// caller must test for it before building a statement.
QString TqvConnectionBase::VarToSQL(const QVariant& AValue)
{
    if (AValue.isNull() || !AValue.isValid())
        return QString();
    switch (AValue.metaType().id()) {
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::SChar:
    case QMetaType::Char:
    case QMetaType::UChar:
    case QMetaType::UShort:
        return IntToSQL(AValue.toInt());
    case QMetaType::Float:
    case QMetaType::Double:
        return FloatToSQL(AValue.toDouble());
    case QMetaType::QDateTime:
        return DateTimeToSQL(QDateTimeToDateTime(AValue.toDateTime()));
    case QMetaType::QDate:
        return DateTimeToSQL(QDateToDateTime(AValue.toDate()));
    case QMetaType::Bool:
        return BoolToSQL(AValue.toBool());
    // These types can exceed 32 bits signed: the UInt 4294967295 would not fit IntToSQL.
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return Int64ToSQL(AValue.toLongLong());
    // Written directly, because values above the signed 64-bit range would not survive Int64ToSQL.
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return QString::number(AValue.toULongLong());
    case QMetaType::QString:
        return StrToSQL(AValue.toString());
    default:
        return QString();
    }
}

// The field type matters only for date and time columns, where a plain number is a day count:
// 45000.5 is written as a date-time, not as a float.
QString TqvConnectionBase::VarToSQL(const QVariant& AValue, TFieldType AFieldType)
{
    switch (AFieldType) {
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime: {
        if (AValue.isNull() || !AValue.isValid())
            return QString();
        bool isNumber = false;
        const TDateTime value = AValue.toDouble(&isNumber);
        if (isNumber && AValue.typeId() != QMetaType::QString && AValue.typeId() != QMetaType::Bool) {
            if (AFieldType == TFieldType::ftDate)
                return DateToSQL(value);
            if (AFieldType == TFieldType::ftTime)
                return TimeToSQL(value);
            return DateTimeToSQL(value);
        }
        break;
    }
    default:
        break;
    }
    return VarToSQL(AValue);
}

// Answers from the cached structure; an unknown column gives ftUnknown instead of an error.
TFieldType TqvConnectionBase::GetColumnType(const QString& ATableName, const QString& AColumnName)
{
    const TField* field = GetTableDataSet(ATableName)->FindField(AColumnName);
    return field ? field->DataType() : TFieldType::ftUnknown;
}

QString TqvConnectionBase::KeysToInCondition(const QString& AFieldName, const QList<int32_t>& AKeys, int AMaxListSize)
{
    // The name goes into the SQL unquoted, so anything but a column name is refused.
    if (!TDataSetSortInfo::IsColumnName(AFieldName))
        throw EArgumentException(QStringLiteral("'%1' is no column name").arg(AFieldName));
    // IN () is no valid SQL; a condition that is never true selects no rows, which is what an
    // empty key list means.
    if (AKeys.isEmpty())
        return QStringLiteral("1<>1");
    // A size of 0 or less would keep the loop from advancing, so at least one key goes into each
    // list.
    const int size = std::max(1, AMaxListSize);
    QStringList lists;
    for (qsizetype start = 0; start < AKeys.size(); start += size) {
        QStringList keys;
        for (qsizetype i = start; i < std::min<qsizetype>(AKeys.size(), start + size); ++i)
            keys << IDToSQL(AKeys[i]);
        lists << AFieldName + QStringLiteral(" IN (") + keys.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    // Keys 1 to 5 with size 2 give (F IN (1,2) OR F IN (3,4) OR F IN (5)). The outer parentheses
    // keep the ORs together when the caller adds an AND.
    return QLatin1Char('(') + lists.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

// --- TDataSetUtils --------------------------------------------------------------

void TDataSetUtils::CopyDataSetValues(TDataSet& ASource, TDataSet& ADest)
{
    // Driven by the destination: its read-only fields and those the source lacks keep their
    // values.
    for (TField* dest : ADest.Fields()) {
        if (dest->ReadOnly())
            continue;
        const TField* source = ASource.FindField(dest->FieldName());
        if (!source)
            continue;
        const QVariant value = source->Value();
        if (value.isNull()) {
            dest->Clear();
            continue;
        }
        const QVariant current = dest->Value();
        // An equal value is not assigned again, so the field is not written without need.
        if (!current.isNull() && TqvUtils::SafeVarSameValue(value, current))
            continue;
        dest->SetValue(value);
    }
}

void TDataSetUtils::CopyDataSetValues(const IDataSetSourcePtr& ASource, const IDataSetSourcePtr& ADest)
{
    CopyDataSetValues(*ASource->DataSet(), *ADest->DataSet());
}

// Brings newer values into ATo without overwriting edits: a field loaded as 5 and still 5 takes 7
// from AFrom, but one edited to 6 stays 6.
void TDataSetUtils::SyncUnChangedFieldValues(TDataSet& AFrom, TDataSet& ATo)
{
    for (TField* to : ATo.Fields()) {
        const QVariant current = to->Value();
        const QVariant loaded = to->OldValue();
        // Null state and type are compared as well as the value, because QVariant can call values
        // of different types equal.
        if (current.isNull() != loaded.isNull() || current.metaType() != loaded.metaType() || current != loaded)
            continue; // the user changed it
        const TField& from = AFrom.FieldByName(to->FieldName());
        const QVariant value = from.Value();
        const bool same =
            value.isNull() ? current.isNull() : (!current.isNull() && TqvUtils::SafeVarSameValue(value, current));
        if (!same)
            to->SetValue(value);
    }
}

// --- TqvTransactionScope -----------------------------------------------------------------------

TqvTransactionScope::TqvTransactionScope(TqvConnectionBase& AConnection) : FConnection(AConnection)
{
    FConnection.BeginTrans();
    // Set only once the level has begun; if BeginTrans raises, the object was not constructed and
    // its destructor does not run.
    FActive = true;
}

// An exception leaving a destructor would end the program, so a failed rollback is reported and
// goes no further.
TqvTransactionScope::~TqvTransactionScope()
{
    if (!FActive)
        return;
    FActive = false;
    try {
        // A transaction the connection lost (with its connection) has nothing left to undo.
        if (FConnection.InTransaction())
            FConnection.RollbackTrans();
    } catch (...) {
        ReportHandledError(QStringLiteral("rolling back a transaction"));
    }
}

void TqvTransactionScope::Commit()
{
    if (!FActive)
        throw EInvalidOperation(QStringLiteral("The transaction scope was already ended."));
    // A commit that fails leaves the level open: the destructor rolls it back.
    FConnection.CommitTrans();
    FActive = false;
}

// The scope counts as ended before the rollback starts, so if it raises, the caller gets the error
// and the destructor does not try again.
void TqvTransactionScope::Rollback()
{
    if (!FActive)
        throw EInvalidOperation(QStringLiteral("The transaction scope was already ended."));
    FActive = false;
    FConnection.RollbackTrans();
}
