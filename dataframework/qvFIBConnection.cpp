/*
 * Runs the SQL of one Firebird connection: opens data sets whose rows are read whole into memory,
 * writes their posts back, and executes statements, scripts, procedures and generators, with
 * transactions nested through save points. Guarded wraps engine calls to reconnect after a loss
 * and repeats reads only; ReadAgainOnce repeats a read that met a blob already collected. Reads
 * join the update transaction while one is active. Prepared statements, transactions and save
 * points belong to one attachment and are dropped when it goes. Two serial numbers, one raised by
 * each opening and one by each structure reset, tell data sets and write plans that they are out
 * of date.
 */
#include "qvFIBConnection.h"

#include "Format.h"
#include "StateKeepers.h"
#include "qvDBUtils.h"
#include "qvDataSetSortInfo.h"
#include "qvErrorReport.h"
#include "qvFileUtils.h"
#include "qvFirebirdEventAlerter.h"
#include "qvFirebirdUserManager.h"
#include "qvMultiLang.h"
#include "qvSQLScript.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// --- process-wide lost-connection handling --------------------------------------------------

// Without a prompt of the user interface: one attempt at once, nothing shown.
class TNoUiLostConnectionPrompt : public IqvLostConnectionPrompt {
public:
    bool WaitForReconnect(const QString& /*AText*/, const std::function<bool()>& ATryReconnect) override
    {
        return ATryReconnect();
    }
    void ShowLostConnectionMessage(const QString& AText) override { std::fprintf(stderr, "%s\n", qPrintable(AText)); }
};

std::shared_ptr<IqvLostConnectionPrompt>& LostConnectionPrompt()
{
    static std::shared_ptr<IqvLostConnectionPrompt> prompt = std::make_shared<TNoUiLostConnectionPrompt>();
    [[maybe_unused]] static const bool kept = KeepState(prompt);
    return prompt;
}

TqvTerminator& Terminator()
{
    static TqvTerminator terminator = [](int AExitCode) {
        // _exit runs no destructors and no exit handlers, and does not flush the stdio buffers, so
        // that is done by hand first.
        std::fflush(nullptr);
        ::_exit(AExitCode);
    };
    [[maybe_unused]] static const bool kept = KeepState(terminator);
    return terminator;
}

// Empty unless SetFetchedRowHook put one in. FetchRow and ExecuteBound call it for each row after
// the fetch and before the cells, blobs included, are read.
TqvFIBConnection::TFetchedRowHook& FetchedRowHook()
{
    static TqvFIBConnection::TFetchedRowHook hook;
    [[maybe_unused]] static const bool kept = KeepState(hook);
    return hook;
}

// --- SQL text helpers -----------------------------------------------------------------------

// The name upper-cased as the catalogue stores it; plain ASCII names (all the
// program's own) without the general Unicode mapping.
QString UpperCased(const QString& AName)
{
    // Fills a buffer of the same length; the first character beyond ASCII abandons it, because the
    // general mapping can change the length of a text. The name c_id becomes C_ID.
    QString result(AName.size(), Qt::Uninitialized);
    QChar* out = result.data();
    for (QChar c : AName) {
        const char16_t u = c.unicode();
        if (u >= 0x80)
            return AName.toUpper();
        *out++ = QChar(u >= u'a' && u <= u'z' ? char16_t(u - (u'a' - u'A')) : u);
    }
    return result;
}

// A plain name: an ASCII letter, then ASCII letters, digits, "_" and "$".
// Checked for every new row set of a table, so by hand rather than by a pattern.
bool IsIdentifier(const QString& AName)
{
    auto isLetter = [](char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); };
    if (AName.isEmpty() || !isLetter(AName.front().unicode()))
        return false;
    for (QChar c : AName) {
        const char16_t u = c.unicode();
        if (!isLetter(u) && !(u >= u'0' && u <= u'9') && u != u'_' && u != u'$')
            return false;
    }
    return true;
}

// For names that go into the SQL text as they stand, since a table, procedure or generator name
// cannot be a bound parameter. A quoted name is refused, as its first character is no letter.
void RequireIdentifier(const QString& AName, const char* AWhat)
{
    if (!IsIdentifier(AName))
        throw EArgumentException(QStringLiteral("'%1' is no valid %2 name").arg(AName, QLatin1String(AWhat)));
}

// Wider than IsIdentifier, since letters beyond ASCII count too: it serves to find where a word of
// an SQL text begins and ends, not to judge a name.
bool IsWordChar(QChar AChar)
{
    return AChar.isLetterOrNumber() || AChar == QLatin1Char('_') || AChar == QLatin1Char('$');
}

// Maps a column of the engine to a field type. Text in character set 1 is treated as binary and
// becomes a blob field; other text becomes a wide or a plain string depending on whether the
// connection uses UTF-8.
TFieldType FieldTypeOf(const TFbMetadata& AMeta, unsigned AIndex, bool AUtf8)
{
    const unsigned charSet = AMeta.CharSet(AIndex);
    switch (AMeta.Type(AIndex)) {
    case SQL_VARYING:
        if (charSet == 1)
            return TFieldType::ftBlob;
        return AUtf8 ? TFieldType::ftWideString : TFieldType::ftString;
    case SQL_TEXT:
        if (charSet == 1)
            return TFieldType::ftBlob;
        return AUtf8 ? TFieldType::ftFixedWideChar : TFieldType::ftFixedChar;
    case SQL_SHORT:
        // Firebird stores NUMERIC and DECIMAL as integers with a negative scale: 12.34 in a
        // NUMERIC(9,2) column is 1234 with scale -2. Such a column needs a BCD field, or the
        // decimals would be lost. The same holds for the two wider integer types below.
        return AMeta.Scale(AIndex) < 0 ? TFieldType::ftBCD : TFieldType::ftSmallint;
    case SQL_LONG:
        return AMeta.Scale(AIndex) < 0 ? TFieldType::ftBCD : TFieldType::ftInteger;
    case SQL_INT64:
        return AMeta.Scale(AIndex) < 0 ? TFieldType::ftBCD : TFieldType::ftLargeint;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return TFieldType::ftFloat;
    case SQL_TIMESTAMP:
        return TFieldType::ftDateTime;
    case SQL_TYPE_DATE:
        return TFieldType::ftDate;
    case SQL_TYPE_TIME:
        return TFieldType::ftTime;
    case SQL_BOOLEAN:
        return TFieldType::ftBoolean;
    case SQL_BLOB:
        // Only blobs of sub type 1 that are not in character set 1 become memo fields; the others
        // stay binary.
        if (AMeta.SubType(AIndex) == 1 && charSet != 1)
            return AUtf8 ? TFieldType::ftWideMemo : TFieldType::ftMemo;
        return TFieldType::ftBlob;
    default:
        return TFieldType::ftUnknown;
    }
}

int FieldSizeOf(const TFbMetadata& AMeta, unsigned AIndex)
{
    const unsigned type = AMeta.Type(AIndex);
    if (type != SQL_VARYING && type != SQL_TEXT)
        return 0;
    // The engine gives the length in bytes while the field size counts characters. A VARCHAR(20)
    // in character set 4 has the length 80 and gives 80 / 4 = 20. For character sets not singled
    // out here a byte counts as a character.
    const unsigned bytesPerChar = AMeta.CharSet(AIndex) == 4 ? 4 : (AMeta.CharSet(AIndex) == 3 ? 3 : 1);
    return static_cast<int>(AMeta.Length(AIndex) / bytesPerChar);
}

TFbParamBlock ReadTransactionParams()
{
    TFbParamBlock tpb(Firebird::IXpbBuilder::TPB);
    // Read committed lets one long-lived transaction see what others commit while it stays open.
    // With rec_version a row that another transaction is just changing is read in its last
    // committed version instead of raising an error.
    tpb.Tag(isc_tpb_read).Tag(isc_tpb_read_committed).Tag(isc_tpb_rec_version).Tag(isc_tpb_nowait);
    return tpb;
}

// The reads of one record: one version of the database, kept for them.
TFbParamBlock SnapshotTransactionParams()
{
    TFbParamBlock tpb(Firebird::IXpbBuilder::TPB);
    // Concurrency fixes what the transaction sees at its start, so a row and the blobs it refers
    // to stay those of one moment.
    tpb.Tag(isc_tpb_read).Tag(isc_tpb_concurrency).Tag(isc_tpb_nowait);
    return tpb;
}

// The engine let go of a blob the read fetched the id of: the version of the
// row that held it was collected after another transaction replaced it.
bool IsCollectedBlob(const EFirebirdError& AError)
{
    if (AError.HasErrorCode(isc_bad_segstr_id))
        return true;
    // The engine says so in a text of its own.
    if (!AError.HasErrorCode(isc_random))
        return false;
    // isc_random is a general code that carries a free text, so only the exact argument tells this
    // error from others with the same code.
    for (const EFirebirdError::TArg& arg : AError.Args())
        if (arg.Type == isc_arg_string && arg.Text == QLatin1String("BLOB not found"))
            return true;
    return false;
}

[[noreturn]] void RaiseRecordChangedWhileReading()
{
    throw EqvDBRecordChangedWhileReading(TqvRSStore::Sole()->RecordChangedWhileReading());
}

TFbParamBlock UpdateTransactionParams()
{
    TFbParamBlock tpb(Firebird::IXpbBuilder::TPB);
    // With nowait, a row that another open transaction has changed gives an error at once instead
    // of blocking the caller until that transaction ends.
    tpb.Tag(isc_tpb_write).Tag(isc_tpb_read_committed).Tag(isc_tpb_rec_version).Tag(isc_tpb_nowait);
    return tpb;
}

} // namespace

// --- TqvFIBDataSet --------------------------------------------------------------------------

// The statement being read by an opening set.
struct TqvFIBDataSet::TPending {
    TFbStatement Statement;
    TFbMessage Row;
    // Borrowed: the connection owns this transaction and ends it.
    Firebird::ITransaction* Transaction = nullptr;
};

// WriteStatement keeps one of these for each SQL text, so a repeated post only refills Input and
// executes again.
struct TqvFIBConnection::TWriteStatement {
    TFbStatement Statement;
    TFbMessage Input;
    // The result row of a query run by ExecuteBound (made on first use).
    std::unique_ptr<TFbMessage> Output;
};

struct TqvFIBConnection::TGeneratorStatement {
    TFbStatement Statement;
    TFbMessage Row;
};

// The set holds a weak reference to the connection's FSelf. A set that outlives its connection
// therefore gets an error from Connection() instead of using a dangling pointer.
TqvFIBDataSet::TqvFIBDataSet(TqvFIBConnection* AConnection) : FConnection(AConnection->FSelf) {}

TqvFIBDataSet::~TqvFIBDataSet()
{
    Close();
}

TqvFIBConnection* TqvFIBDataSet::Connection() const
{
    std::shared_ptr<TqvFIBConnection*> connection = FConnection.lock();
    if (!connection)
        throw EDatabaseError(QStringLiteral("The connection of the data set no longer exists"));
    return *connection;
}

void TqvFIBDataSet::RecordFieldChange(TField* AField)
{
    NotifyFieldChange(AField);
}

// Sets the mark that FieldValueChanged reads, but only with tracking switched on and during an
// edit or insert. Fields of another data set and null are ignored.
void TqvFIBDataSet::NotifyFieldChange(TField* AField)
{
    if (FTrackFieldValueChanges && AField && AField->DataSet() == this &&
        (State() == TDataSetState::dsEdit || State() == TDataSetState::dsInsert))
        AField->SetModified(true);
}

bool TqvFIBDataSet::FieldValueChanged(const TField* AField) const
{
    return FTrackFieldValueChanges && AField && AField->DataSet() == this && AField->Modified();
}

// Opens again with the same SQL. A lost connection or a record changed while reading is raised to
// the caller unless the call is wrapped in Guarded and ReadAgainOnce, as ReSort does.
void TqvFIBDataSet::FullRefresh()
{
    const TDataSetControlsGuard controls(this);
    Close();
    Open();
}

// Prepares the SELECT and takes the columns from its output metadata; no row is read here. The
// prepared statement waits in FPending until FetchRow uses it up.
void TqvFIBDataSet::InternalOpen()
{
    TqvFIBConnection* connection = Connection();
    // The plan of the columns the set had before (another statement may give others).
    FPlan.reset();
    if (FStructureOnly && FPreset) {
        // A table's structure as it was read before: no statement at all.
        FieldDefs().Assign(FPreset->Defs);
        FOrigins = FPreset->Origins;
        // Through the shared structure WritePlan finds the write plan that another set of this
        // table has already built.
        FStructure = FPreset;
        FOpenSerial = connection->FOpenSerial;
        return;
    }
    FStructure.reset();
    TqvFIBDatabase* database = connection->Database();
    Firebird::ITransaction* transaction = connection->ReadingTransaction();
    auto pending = std::make_unique<TPending>();
    pending->Transaction = transaction;
    pending->Statement = database->Attachment().Prepare(transaction, FSelectSQL);
    const TFbMetadata& meta = pending->Statement.OutputMetadata();
    pending->Row = TFbMessage(meta);

    FieldDefs().Clear();
    FOrigins.clear();
    const bool utf8 = database->UTF8();
    for (unsigned i = 0; i < meta.Count(); ++i) {
        QString name = meta.Alias(i);
        if (name.isEmpty())
            name = meta.Field(i);
        if (name.isEmpty())
            name = QStringLiteral("COLUMN%1").arg(i + 1);
        // Two columns of one name (a join) get a number, as other data sets do.
        const QString base = name;
        // With three columns named ID the second becomes ID_1; the third tries ID_1, finds it
        // taken and becomes ID_2.
        for (int n = 1; FieldDefs().IndexOf(name) >= 0; ++n)
            name = QStringLiteral("%1_%2").arg(base, QString::number(n));
        FieldDefs().Add(name, FieldTypeOf(meta, i, utf8), FieldSizeOf(meta, i));
        // FOrigins runs in step with the field definitions: index i is the same column in both, in
        // a row's cells and in the write plan. An expression has no relation, so it is not
        // mistaken for a column of the table.
        FOrigins.push_back(TOrigin{meta.Relation(i), meta.Field(i)});
    }
    // Notes during which opening of the database the set was read; CheckWritable compares it
    // later.
    FOpenSerial = connection->FOpenSerial;
    FPending = std::move(pending);
}

// Reads all rows in one call and returns false on every path, since nothing is left to fetch
// afterwards. A further call finds FPending empty and does nothing.
bool TqvFIBDataSet::FetchRow()
{
    if (!FPending)
        return false;
    // Taken out of the member first, so that the statement is freed on every way out, an exception
    // included, and is not opened a second time.
    std::unique_ptr<TPending> pending = std::move(FPending);
    if (FStructureOnly) {
        // The statement's columns are all such a set needs; no row is read.
        pending->Statement.Free();
        return false;
    }
    TqvFIBConnection* connection = Connection();
    TqvFIBDatabase* database = connection->Database();
    Firebird::IAttachment* attachment = database->Handle();
    const TFbTextEncoding encoding = database->TextEncoding();
    TFbResultSet cursor = pending->Statement.OpenCursor(pending->Transaction, nullptr);
    const unsigned count = pending->Row.Count();
    const TqvFIBConnection::TFetchedRowHook& fetched = FetchedRowHook();
    try {
        while (cursor.FetchNext(pending->Row.Data())) {
            if (fetched)
                fetched(FSelectSQL);
            TRowCells cells = AddFetchedRow();
            for (unsigned i = 0; i < count; ++i) {
                // A blob's content is read in a further step after its row was fetched, so the row
                // version that held it may be gone by then. The catch below turns that into the
                // error which makes ReadAgainOnce repeat the read.
                QVariant value = pending->Row.Value(i, encoding, attachment, pending->Transaction);
                cells[static_cast<int>(i)].swap(value); // the new cell was Null
            }
        }
    } catch (const EFirebirdError& e) {
        if (IsCollectedBlob(e))
            RaiseRecordChangedWhileReading();
        throw;
    }
    cursor.Close();
    pending->Statement.Free();
    return false;
}

void TqvFIBDataSet::InternalClose()
{
    FPending.reset();
}

// Looks for a plan in three places: the set's own, the one shared through FStructure, and at last
// a new one built from the catalogue. The schema serial has to match, so after ForgetStructure
// raised it both older plans are passed over and the columns are looked up again.
const TqvFIBDataSet::TWritePlan& TqvFIBDataSet::WritePlan()
{
    TqvFIBConnection* connection = Connection();
    if (FPlan && FPlan->SchemaSerial == connection->FSchemaSerial)
        return *FPlan;
    // Sets with the columns of one table structure share one plan, and with it
    // the text of their statements, whose prepared form is then found at once.
    if (FStructure) {
        const std::shared_ptr<const TWritePlan>& shared = FStructure->Plan;
        if (shared && shared->SchemaSerial == connection->FSchemaSerial &&
            shared->UpdateTableName == FUpdateTableName) {
            FPlan = shared;
            return *FPlan;
        }
    }
    const QString table = connection->CatalogueTableName(FUpdateTableName);
    const QHash<QString, QString>& columns = connection->StoredColumns(FUpdateTableName);
    if (columns.isEmpty())
        throw EDatabaseError(QStringLiteral("'%1' is no table that rows can be written to").arg(FUpdateTableName));
    auto plan = std::make_shared<TWritePlan>();
    plan->SchemaSerial = connection->FSchemaSerial;
    plan->UpdateTableName = FUpdateTableName;
    plan->Table = FbQuoteIdentifier(table);
    QStringList names;
    QStringList marks;
    for (size_t i = 0; i < FOrigins.size(); ++i) {
        const TOrigin& origin = FOrigins[i];
        // Columns that a join brings in from other tables are left out, and so are expressions,
        // whose relation is empty.
        if (origin.Relation.compare(table, Qt::CaseInsensitive) != 0)
            continue;
        auto it = columns.constFind(origin.Column.toUpper());
        if (it == columns.constEnd())
            continue; // computed
        // Names and marks grow in step with Fields, so ApplyPost can bind the insert values simply
        // in the order of Fields. For the columns C_ID and C_NAME the statement lists both names
        // and ends in VALUES (?, ?).
        plan->Fields.emplace_back(static_cast<int>(i), FbQuoteIdentifier(it.value()));
        names << plan->Fields.back().second;
        marks << QStringLiteral("?");
    }
    if (plan->Fields.empty())
        throw EDatabaseError(QStringLiteral("The data set has no column of %1").arg(table));
    plan->InsertSQL = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(plan->Table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    FPlan = std::move(plan);
    // Handed to the structure as well, so that the next set of the same table finds it without
    // asking the catalogue.
    if (FStructure)
        FStructure->Plan = FPlan;
    return *FPlan;
}

// Searches by the column's origin and not by the field name: a key selected under an alias is
// still found, and a column of the same name from a joined table is not taken for it.
int TqvFIBDataSet::KeyFieldIndex(const QString& AKeyField) const
{
    TqvFIBConnection* connection = Connection();
    const QString table = connection->CatalogueTableName(FUpdateTableName);
    for (size_t i = 0; i < FOrigins.size(); ++i) {
        if (FOrigins[i].Relation.compare(table, Qt::CaseInsensitive) == 0 &&
            FOrigins[i].Column.compare(AKeyField, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    throw EDatabaseError(QStringLiteral("The key column %1 of %2 is not in the data set").arg(AKeyField, table));
}

// Builds the WHERE text and appends the key values to AValues in the order of the question marks.
// AValues receives pointers into ARow, so the row must live until the statement has run. Without
// key fields C_ID is taken as the key.
QString TqvFIBDataSet::KeyCondition(TConstRowCells ARow, TBoundValues& AValues)
{
    const QHash<QString, QString>& columns = Connection()->StoredColumns(FUpdateTableName);
    const QStringList keys = FKeyFields.isEmpty() ? QStringList{QStringLiteral("C_ID")} : FKeyFields;
    QStringList parts;
    for (const QString& key : keys) {
        const int index = KeyFieldIndex(key);
        const QString column = FbQuoteIdentifier(columns.value(key.toUpper(), key.toUpper()));
        const QVariant& value = ARow[index];
        // In SQL a comparison with NULL is never true, so "= ?" would find no row. For the keys A
        // = 5 and B Null the text is A = ? AND B IS NULL, with only the 5 bound.
        if (IsNullCell(value)) {
            parts << column + QStringLiteral(" IS NULL");
        } else {
            parts << column + QStringLiteral(" = ?");
            AValues.push_back(&value);
        }
    }
    return parts.join(QStringLiteral(" AND "));
}

// Runs ASQL through its kept prepared statement. The result is the number of rows only when
// ACountRows is set; otherwise it is 0 and the engine is not asked for the count.
int64_t TqvFIBDataSet::ExecuteWrite(const QString& ASQL, const TBoundValues& AValues, bool ACountRows)
{
    TqvFIBConnection* connection = CheckWritable();
    auto run = [&]() -> int64_t {
        TqvFIBDatabase* database = connection->Database();
        Firebird::ITransaction* transaction = connection->UpdateTransaction();
        TqvFIBConnection::TWriteStatement& cached = connection->WriteStatement(ASQL);
        const TFbTextEncoding encoding = database->TextEncoding();
        Firebird::IAttachment* attachment = database->Handle();
        TFbMessage& input = cached.Input;
        // The input buffer is kept from one run to the next, so parameters beyond the given values
        // are set to Null rather than left with what an earlier run put there.
        for (unsigned i = 0; i < input.Count(); ++i) {
            if (i < AValues.size())
                input.SetValue(i, *AValues[i], encoding, attachment, transaction);
            else
                input.SetNull(i);
        }
        cached.Statement.Execute(transaction, input.Data());
        return ACountRows ? static_cast<int64_t>(cached.Statement.AffectedRecords()) : int64_t(0);
    };
    // A post outside a transaction is a transaction of its own.
    if (connection->InTransaction())
        return connection->Guarded(run, false);
    TqvTransactionScope trans(*connection);
    // A write is not repeated after a reconnect; the error leaves this method before Commit is
    // reached.
    const int64_t result = connection->Guarded(run, false);
    trans.Commit();
    return result;
}

TqvFIBConnection* TqvFIBDataSet::CheckWritable() const
{
    TqvFIBConnection* connection = Connection();
    // The serial catches a database that was closed and opened again since the set was read.
    // GetActive alone would be true then, although another database may be behind the connection
    // by now.
    if (FOpenSerial != connection->FOpenSerial || !connection->GetActive())
        throw EDatabaseError(QStringLiteral("The database of the data set was closed"));
    return connection;
}

void TqvFIBDataSet::ApplyPost(TUpdateKind AKind, TConstRowCells AOldRow, TRowCells ANewRow)
{
    // With cached updates, or without a table to write to, the change stays in the rows in memory
    // and no statement is sent.
    if (FCachedUpdates || FUpdateTableName.isEmpty())
        return;
    CheckWritable();
    const TWritePlan& plan = WritePlan();
    // A member, so that its storage serves again for the next post. It holds pointers into the
    // rows passed in, which are of use only during this call.
    TBoundValues& values = FBound;
    values.clear();
    values.reserve(plan.Fields.size() + FKeyFields.size() + 1);
    if (AKind == TUpdateKind::ukInsert) {
        for (const auto& field : plan.Fields)
            values.push_back(&ANewRow[field.first]);
        ExecuteWrite(plan.InsertSQL, values, false);
        return;
    }
    // Only the columns whose value changed, so that what others wrote meanwhile
    // into the other columns stays.
    QStringList assignments;
    for (const auto& [index, column] : plan.Fields) {
        if (!FieldChanged(index))
            continue;
        assignments << column + QStringLiteral(" = ?");
        values.push_back(&ANewRow[index]);
    }
    // Nothing changed, and an UPDATE with an empty SET list would be no valid SQL.
    if (assignments.isEmpty())
        return;
    QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE ").arg(plan.Table, assignments.join(QStringLiteral(", ")));
    // The key comes from the old row, because the stored record still has the old key when the key
    // itself was edited. It must follow the assignments, as values bind by position: SET C_NAME =
    // ? WHERE C_ID = ? takes the new name first, then the old key.
    sql += KeyCondition(AOldRow, values);
    // No affected row means that no record has the old key any more, so the user's change had
    // nothing to go to.
    if (ExecuteWrite(sql, values, true) == 0)
        throw EqvDBException(TqvRSStore::Sole()->RecordHasDeletedByOtherUser());
}

void TqvFIBDataSet::ApplyDelete(TConstRowCells ARow)
{
    if (FCachedUpdates || FUpdateTableName.isEmpty())
        return;
    CheckWritable();
    const TWritePlan& plan = WritePlan();
    TBoundValues values;
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE ").arg(plan.Table) + KeyCondition(ARow, values);
    // A row that another user deleted already is gone as wanted.
    ExecuteWrite(sql, values, false);
}

// --- TqvFIBConnection -----------------------------------------------------------------------

TqvFIBConnection::TqvFIBConnection(bool AUTF8Connect)
    : FUTF8Connect(AUTF8Connect), FDatabase(std::make_unique<TqvFIBDatabase>()),
      FSelf(std::make_shared<TqvFIBConnection*>(this))
{
    FDatabase->SetUTF8(AUTF8Connect);
}

TqvFIBConnection::~TqvFIBConnection()
{
    ClearDataHolders();
    // An exception must not leave a destructor, so errors of closing are only reported.
    try {
        DoClose();
    } catch (...) {
        ReportHandledError(QStringLiteral("closing the database connection"));
    }
    // Both were given the bare pointer to FDatabase, so the connection lets go of them while
    // FDatabase still exists.
    FEventAlerter.reset();
    FUserManager.reset();
    FSelf.reset();
}

std::shared_ptr<IqvLostConnectionPrompt> TqvFIBConnection::GetLostConnectionPrompt()
{
    return LostConnectionPrompt();
}

void TqvFIBConnection::SetLostConnectionPrompt(std::shared_ptr<IqvLostConnectionPrompt> APrompt)
{
    // An empty argument brings back the prompt without a user interface, so DatabaseLostConnect
    // can call the prompt without testing for null.
    LostConnectionPrompt() = APrompt ? std::move(APrompt) : std::make_shared<TNoUiLostConnectionPrompt>();
}

void TqvFIBConnection::SetTerminator(TqvTerminator ATerminator)
{
    Terminator() = ATerminator ? std::move(ATerminator) : [](int AExitCode) {
        std::fflush(nullptr);
        ::_exit(AExitCode);
    };
}

// Runs AOperation and, when the connection is lost meanwhile, reconnects and runs it once more if
// it was a plain read. The operation must fetch its transaction and statements itself, since those
// from before the loss are dead. The second run stands outside the try, so a further loss is
// raised to the caller.
template <class TOperation>
auto TqvFIBConnection::Guarded(TOperation&& AOperation, bool ARead) -> decltype(AOperation())
{
    try {
        return AOperation();
    } catch (const EFirebirdError& e) {
        // During a reconnect FInLostConnect is set, so an error raised by the attempt does not
        // start another reconnect inside it.
        if (!FDatabase->Opened() || !e.IsLostConnection() || FInLostConnect)
            throw;
        // Has to be asked before DatabaseLostConnect, which drops the transaction.
        const bool hadUpdateTransaction = FUpdateTransaction.Active();
        const EFirebirdError original = e;
        // False comes back only when the terminator returned, which one put in by SetTerminator
        // may do.
        if (!DatabaseLostConnect())
            Abort();
        // Work done earlier in a lost update transaction is gone, so repeating only its last step
        // would give a partial result. The caller gets the original error, although the connection
        // is usable again.
        if (!ARead || hadUpdateTransaction)
            throw original;
    }
    return AOperation();
}

// While such an object lives, ReadingTransaction hands out a snapshot transaction, started on
// first use. It must not be nested, because the destructor clears the flag instead of restoring
// its earlier value; ReadAgainOnce keeps to this by raising again when a snapshot read is already
// on.
class TqvFIBConnection::TSnapshotRead {
public:
    explicit TSnapshotRead(TqvFIBConnection& AConnection) : FConnection(AConnection)
    {
        FConnection.FSnapshotRead = true;
    }
    ~TSnapshotRead()
    {
        FConnection.FSnapshotRead = false;
        // It only read: a commit that fails (the connection is gone) loses nothing.
        if (FConnection.FSnapshotTransaction.Active()) {
            try {
                FConnection.FSnapshotTransaction.Commit();
            } catch (const std::exception&) {
                FConnection.FSnapshotTransaction.RollbackQuietly();
            }
        }
    }
    TSnapshotRead(const TSnapshotRead&) = delete;
    TSnapshotRead& operator=(const TSnapshotRead&) = delete;

private:
    TqvFIBConnection& FConnection;
};

template <class TOperation> auto TqvFIBConnection::ReadAgainOnce(TOperation&& AOperation) -> decltype(AOperation())
{
    // There are at most two runs: the second one stands outside the try, so if it meets the same
    // error, the caller gets it.
    try {
        return AOperation();
    } catch (const EqvDBRecordChangedWhileReading&) {
        // A snapshot keeps what it reads: it never meets this.
        if (FSnapshotRead)
            throw;
    }
    // The update transaction (read committed too, for its reads: it keeps no
    // version that a transaction begun before it replaced) reads again what
    // is committed now; a read outside it does so in a snapshot of its own.
    if (FUpdateTransaction.Active())
        return AOperation();
    const TSnapshotRead snapshot(*this);
    return AOperation();
}

// Runs while the loss of the connection is being handled, so nothing here may raise. The
// statements are released first, then the transactions, and the transaction levels are given up
// together with their save points.
void TqvFIBConnection::DropAttachmentState() noexcept
{
    FreeWriteStatements();
    FSnapshotTransaction.RollbackQuietly();
    FReadTransaction.RollbackQuietly();
    FUpdateTransaction.RollbackQuietly();
    FSavePoints.clear();
    TransactionLevelsLost();
}

// References got from WriteStatement or GeneratorStatement end here, so none may be kept across a
// call that can lead to this one.
void TqvFIBConnection::FreeWriteStatements() noexcept
{
    FLastWrite.reset();
    FLastWriteSQL.clear();
    FWriteStatements.clear();
    FGeneratorStatements.clear();
    FSavePointStatements.clear();
}

// Save point names repeat with the nesting depth, so only a few texts occur and their prepared
// statements serve again and again.
void TqvFIBConnection::ExecuteSavePointStatement(const QString& ASQL)
{
    auto it = FSavePointStatements.constFind(ASQL);
    if (it == FSavePointStatements.constEnd()) {
        if (FSavePointStatements.size() >= MaxPreparedWriteStatements)
            FSavePointStatements.clear();
        it = FSavePointStatements.insert(
            ASQL, std::make_shared<TFbStatement>(FDatabase->Attachment().Prepare(FUpdateTransaction.Get(), ASQL)));
    }
    it.value()->Execute(FUpdateTransaction.Get(), nullptr);
}

// A statement is prepared in whichever transaction asks first and later runs in others: in
// Firebird it belongs to the attachment, not to the transaction. RDB$DATABASE has exactly one row,
// so each run advances the generator once. The name goes into the text unquoted, hence the check
// in Gen_ID.
TqvFIBConnection::TGeneratorStatement& TqvFIBConnection::GeneratorStatement(const QString& AGeneratorName,
                                                                            Firebird::ITransaction* ATransaction)
{
    auto it = FGeneratorStatements.constFind(AGeneratorName);
    if (it != FGeneratorStatements.constEnd())
        return *it.value();
    if (FGeneratorStatements.size() >= MaxPreparedWriteStatements)
        FGeneratorStatements.clear();
    auto statement = std::make_shared<TGeneratorStatement>();
    statement->Statement = FDatabase->Attachment().Prepare(
        ATransaction, QStringLiteral("SELECT GEN_ID(%1, 1) FROM RDB$DATABASE").arg(AGeneratorName));
    statement->Row = TFbMessage(statement->Statement.OutputMetadata());
    FGeneratorStatements.insert(AGeneratorName, statement);
    return *statement;
}

// Comparing addresses is enough for the last statement, because FLastWriteSQL shares its
// characters with the caller's string and keeps them alive: the memory cannot be reused for
// another text meanwhile. An equal text at another address is still found in the hash. The update
// transaction must be active, as a new statement is prepared in it.
TqvFIBConnection::TWriteStatement& TqvFIBConnection::WriteStatement(const QString& ASQL)
{
    // A loop of posts hands in the same string each time: its characters are
    // not even compared.
    if (FLastWrite && ASQL.constData() == FLastWriteSQL.constData() && ASQL.size() == FLastWriteSQL.size())
        return *FLastWrite;
    auto it = FWriteStatements.constFind(ASQL);
    if (it != FWriteStatements.constEnd()) {
        FLastWriteSQL = ASQL;
        FLastWrite = it.value();
        return *FLastWrite;
    }
    // A full cache is emptied as a whole; no order of use is kept that could tell which statement
    // to drop.
    if (FWriteStatements.size() >= MaxPreparedWriteStatements)
        FreeWriteStatements();
    auto statement = std::make_shared<TWriteStatement>();
    statement->Statement = FDatabase->Attachment().Prepare(FUpdateTransaction.Get(), ASQL);
    statement->Input = TFbMessage(statement->Statement.InputMetadata());
    FWriteStatements.insert(ASQL, statement);
    FLastWriteSQL = ASQL;
    FLastWrite = statement;
    return *statement;
}

// Returns true once the database is connected again. The prompt decides when and how often
// tryReconnect is called; the one without a user interface calls it once. When that fails, the
// message is shown and the terminator is called.
bool TqvFIBConnection::DatabaseLostConnect()
{
    FInLostConnect = true;
    // The transactions and statements died with the attachment.
    DropAttachmentState();
    auto tryReconnect = [this]() -> bool {
        try {
            FDatabase->Disconnect();
            FDatabase->Connect();
            // The schema may have changed while the connection was gone. FOpenSerial stays as it
            // is, so data sets opened before the loss can still be written to.
            ForgetStructure();
            return true;
        } catch (const std::exception&) {
            return false;
        }
    };
    bool reconnected = false;
    try {
        reconnected = LostConnectionPrompt()->WaitForReconnect(TqvRSStore::Sole()->TryingToReconnectToTheServerPrompt(),
                                                               tryReconnect);
    } catch (...) {
        // A prompt that fails cannot reconnect: the connection is given up.
        ReportHandledError(QStringLiteral("reconnecting to the database server"));
        reconnected = false;
    }
    FInLostConnect = false;
    if (reconnected)
        return true;
    try {
        LostConnectionPrompt()->ShowLostConnectionMessage(TqvRSStore::Sole()->DBLostConnectErrMsg());
    } catch (...) {
        ReportHandledError(QStringLiteral("showing that the connection to the server was lost"));
    }
    // Giving up ends the program; it must not go on working without its database.
    Terminator()(1);
    return false;
}

// Gives the transaction for a read, starting one when needed. The update transaction comes first,
// because a read within it must see its own uncommitted changes. The pointer is borrowed and ends
// with its transaction, so it has to be fetched anew for each attempt of a repeated read.
Firebird::ITransaction* TqvFIBConnection::ReadingTransaction()
{
    if (FUpdateTransaction.Active())
        return FUpdateTransaction.Get();
    if (FSnapshotRead) {
        if (!FSnapshotTransaction.Active()) {
            const TFbParamBlock tpb = SnapshotTransactionParams();
            FSnapshotTransaction = FDatabase->Attachment().StartTransaction(&tpb);
        }
        return FSnapshotTransaction.Get();
    }
    if (!FReadTransaction.Active()) {
        const TFbParamBlock tpb = ReadTransactionParams();
        FReadTransaction = FDatabase->Attachment().StartTransaction(&tpb);
    }
    return FReadTransaction.Get();
}

TqvFIBConnection::TFetchedRowHook TqvFIBConnection::SetFetchedRowHook(TFetchedRowHook AHook)
{
    // The earlier hook is handed back, so the caller can put it in place again.
    TFetchedRowHook previous = std::move(FetchedRowHook());
    FetchedRowHook() = std::move(AHook);
    return previous;
}

// --- opening --------------------------------------------------------------------------------

void TqvFIBConnection::RaiseOpenError(const std::exception& AError, const QString& ADataSource)
{
    // Each path ends in a throw, so DoOpen does not go on after calling this. The tests run from
    // the particular to the general, since one engine error can carry several codes; what none of
    // them recognises counts as an invalid file format.
    QString server;
    QString file;
    TDBUtils::ExtractDataSource(ADataSource, server, file);
    TqvRSStore* texts = TqvRSStore::Sole();
    const auto* engine = dynamic_cast<const EFirebirdError*>(&AError);
    if (!engine)
        throw EqvDBInvalidFileFormat(texts->InvalidFileFormat());
    if (engine->HasErrorCode(isc_login))
        throw EqvDBInvalidUserPassword(texts->InvalidUsernameOrPassword());
    if (engine->HasErrorCode(isc_network_error) || engine->HasErrorCode(isc_net_lookup_err) ||
        engine->HasErrorCode(isc_net_connect_err) || engine->HasErrorCode(isc_unavailable))
        throw EqvDBCannotConnectToServer(Format(texts->CannotConnectToServerFmt(), server));
    if (engine->HasErrorCode(isc_lock_dir_access))
        throw EqvDBException(engine->Message());
    if (engine->HasErrorCode(isc_io_error)) {
        // An I/O error alone does not say what went wrong; the system's error code and the
        // arguments tell the cases apart.
        const int osError = engine->OSErrorCode();
        bool lockOperation = engine->HasErrorCode(isc_already_opened);
        for (const EFirebirdError::TArg& arg : engine->Args())
            lockOperation = lockOperation || (arg.Type == isc_arg_string && arg.Text == QLatin1String("lock"));
        // Tested before the access rights, so that a lock operation refused with EACCES is
        // reported as a file in use and not as a missing right.
        if (lockOperation || osError == EWOULDBLOCK || osError == EAGAIN || osError == ETXTBSY)
            throw EqvDBFileInUse(Format(texts->CloseOtherProgramBeforeOpenFileFmt(), file));
        if (osError == EACCES || osError == EPERM || osError == EROFS)
            throw EqvDBFileNoAccess(Format(texts->FileNoAccessErrorFmt(), file));
        if (server.isEmpty() && TFileUtils::FileInRemoteDrive(file))
            throw EqvDBCannotOpenRemoteFile(texts->CannotOpenRemoteFile());
        // With a server the file cannot be looked at from here, so an I/O error that got this far
        // is reported as a missing file. Only a local file that exists goes on to the invalid
        // format.
        if (osError == ENOENT || osError == ENOTDIR || !server.isEmpty() || !QFileInfo::exists(file))
            throw EqvDBFileNotExists(Format(texts->FileNotExistsErrorFmt(), file));
        throw EqvDBInvalidFileFormat(texts->InvalidFileFormat());
    }
    throw EqvDBInvalidFileFormat(texts->InvalidFileFormat());
}

void TqvFIBConnection::DoOpen(const QString& ADataSource, const QString& AUserName, const QString& APassword,
                              bool /*AExclusive*/)
{
    if (GetActive())
        DoClose();
    // Without a user name: the administrator. The embedded engine needs no
    // password; a server gets only the password the caller gave.
    const QString userName = AUserName.isEmpty() ? QStringLiteral("SYSDBA") : AUserName;
    FDatabase->SetDatabaseName(ADataSource);
    FDatabase->SetConnectUserName(userName);
    FDatabase->SetConnectPassword(APassword);
    FDatabase->SetUTF8(FUTF8Connect);
    TqvRSStore* texts = TqvRSStore::Sole();
    if (FDatabase->IsLocal()) {
        // A missing file is told apart from one that cannot be opened.
        const QString file = FDatabase->DatabaseFile();
        const QFileInfo info(file);
        if (!info.exists())
            throw EqvDBFileNotExists(Format(texts->FileNotExistsErrorFmt(), file));
        if (info.isFile() && !info.isReadable())
            throw EqvDBFileNoAccess(Format(texts->FileNoAccessErrorFmt(), file));
    }
    try {
        FDatabase->Connect();
    } catch (const std::exception& e) {
        // Cleans up after the failed attempt before the error is translated, since RaiseOpenError
        // does not return.
        FDatabase->Disconnect();
        RaiseOpenError(e, ADataSource);
    }
    // Columns, structures and prepared statements still kept may be those of a database opened
    // before.
    SchemaChanged();
    FDatabase->SetOpened(true);
    FDatabase->Password = APassword;
    // Data sets from earlier openings can no longer be written to: a set opened at serial 3 is
    // refused by CheckWritable once the serial is 4.
    ++FOpenSerial;
}

void TqvFIBConnection::DoClose()
{
    // Prepared statements go while their attachment still exists. An update transaction that is
    // still active is rolled back below, so closing does not store unfinished work.
    FreeWriteStatements();
    if (FDatabase->Connected()) {
        FSnapshotTransaction.RollbackQuietly();
        FUpdateTransaction.RollbackQuietly();
        FSavePoints.clear();
        TransactionLevelsLost();
        if (FReadTransaction.Active()) {
            try {
                FReadTransaction.Commit();
            } catch (const std::exception&) {
                FReadTransaction.RollbackQuietly();
            }
        }
        FDatabase->Disconnect();
    }
    FDatabase->SetOpened(false);
    ForgetStructure();
}

bool TqvFIBConnection::GetActive() const
{
    return FDatabase->Connected();
}

void TqvFIBConnection::SchemaChanged()
{
    ForgetStructure();
    FreeWriteStatements();
}

// Open data sets hold write plans that cannot be reached from here. Raising FSchemaSerial makes
// those plans stale, and WritePlan notices it on its next use. Prepared statements stay;
// SchemaChanged frees them too.
void TqvFIBConnection::ForgetStructure()
{
    FColumnCache.clear();
    FStructures.clear();
    ++FSchemaSerial;
}

std::shared_ptr<IDBUserManager> TqvFIBConnection::UserManager()
{
    const bool isFirebirdManager = dynamic_cast<TFirebirdUserManager*>(FUserManager.get()) != nullptr;
    // The two are equal exactly when the kept manager fits the other mode: a Firebird manager in
    // cloud mode (true and true), or a cloud manager outside it (false and false).
    if (FUserManager && isFirebirdManager == CloudMode())
        FUserManager.reset(); // made for the other mode
    if (!FUserManager) {
        if (CloudMode()) {
            // Without a creator the result stays null in cloud mode, so callers have to expect
            // that.
            if (FCloudFirebirdUserManagerCreator)
                FUserManager = FCloudFirebirdUserManagerCreator(FDatabase.get(), FCloudAccountID);
        } else {
            FUserManager = std::make_shared<TFirebirdUserManager>(FDatabase.get());
        }
    }
    return FUserManager;
}

std::shared_ptr<IDBEventAlerter> TqvFIBConnection::EventAlerter()
{
    if (!FEventAlerter)
        FEventAlerter = std::make_shared<TFirebirdEventAlerter>(FDatabase.get());
    return FEventAlerter;
}

// --- transactions ---------------------------------------------------------------------------

int TqvFIBConnection::BeginTrans()
{
    // Gives the nesting depth: the first call starts the transaction and returns 1, the second
    // sets save point sp0 and returns 2, the third sets sp1 and returns 3.
    const int depth = Guarded(
        [this]() -> int {
            if (FUpdateTransaction.Active()) {
                const QString name = QStringLiteral("sp%1").arg(FSavePoints.size());
                ExecuteSavePointStatement(QStringLiteral("SAVEPOINT ") + name);
                FSavePoints << name;
            } else {
                const TFbParamBlock tpb = UpdateTransactionParams();
                FUpdateTransaction = FDatabase->Attachment().StartTransaction(&tpb);
                FSavePoints.clear();
            }
            return static_cast<int>(FSavePoints.size()) + 1;
        },
        // Starting the outermost level loses nothing when the connection is gone:
        // it is tried again after the reconnect. A save point is not.
        !FUpdateTransaction.Active());
    TransactionLevelBegun(depth);
    return depth;
}

void TqvFIBConnection::CommitTrans()
{
    if (!FUpdateTransaction.Active())
        throw EInvalidOperation(QStringLiteral("There is no transaction to commit; it was ended or lost"));
    // Taken before the lambda below shortens FSavePoints, because the level is reported only after
    // the engine has done its part.
    const int depth = static_cast<int>(FSavePoints.size()) + 1;
    Guarded(
        [this] {
            if (FSavePoints.isEmpty()) {
                FUpdateTransaction.Commit();
            } else {
                // Releasing a save point stores nothing for good: the work passes to the level
                // around it and is decided with the outermost commit. ONLY limits the release to
                // the named save point.
                ExecuteSavePointStatement(QStringLiteral("RELEASE SAVEPOINT %1 ONLY").arg(FSavePoints.last()));
                FSavePoints.removeLast();
            }
        },
        false);
    TransactionLevelCommitted(depth);
}

void TqvFIBConnection::RollbackTrans()
{
    if (!FUpdateTransaction.Active())
        throw EInvalidOperation(QStringLiteral("There is no transaction to roll back; it was ended or lost"));
    // The work queued for the level goes whether or not the rollback succeeds.
    TransactionLevelRolledBack(static_cast<int>(FSavePoints.size()) + 1);
    Guarded(
        [this] {
            if (FSavePoints.isEmpty()) {
                FUpdateTransaction.Rollback();
            } else {
                const QString name = FSavePoints.last();
                TFbAttachment& attachment = FDatabase->Attachment();
                // ROLLBACK TO undoes the work but leaves the save point standing, so it is
                // released right after; the next BeginTrans at this depth uses the same name
                // again.
                attachment.ExecuteImmediate(FUpdateTransaction.Get(), QStringLiteral("ROLLBACK TO SAVEPOINT ") + name);
                attachment.ExecuteImmediate(FUpdateTransaction.Get(),
                                            QStringLiteral("RELEASE SAVEPOINT %1 ONLY").arg(name));
                FSavePoints.removeLast();
            }
        },
        false);
}

bool TqvFIBConnection::InTransaction() const
{
    return FUpdateTransaction.Active();
}

// --- data sets ------------------------------------------------------------------------------

QString TqvFIBConnection::GetUpdateTableName(const QString& ASQL)
{
    // Returns the first name after a FROM that stands outside parentheses, quotes and comments. In
    // SELECT (SELECT MAX(X) FROM A) FROM B the first FROM is met at depth 1 and skipped, so the
    // result is B. An empty result means that no table was found, and DoCreateDataSet then makes
    // the set read-only.
    int depth = 0;
    const qsizetype n = ASQL.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = ASQL.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A doubled quote needs no case of its own: in 'it''s' the first stretch ends after
            // it, and the next quote opens a second stretch.
            const qsizetype close = ASQL.indexOf(c, i + 1);
            if (close < 0)
                return QString();
            i = close;
        } else if (c == QLatin1Char('-') && i + 1 < n && ASQL.at(i + 1) == QLatin1Char('-')) {
            const qsizetype end = ASQL.indexOf(QLatin1Char('\n'), i);
            if (end < 0)
                return QString();
            i = end;
        } else if (c == QLatin1Char('/') && i + 1 < n && ASQL.at(i + 1) == QLatin1Char('*')) {
            const qsizetype end = ASQL.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0)
                return QString();
            // Puts i on the closing slash; the loop then steps past it.
            i = end + 1;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (depth == 0 && (i == 0 || !IsWordChar(ASQL.at(i - 1))) &&
                   QStringView(ASQL).mid(i, 4).compare(QLatin1String("FROM"), Qt::CaseInsensitive) == 0 &&
                   (i + 4 >= n || !IsWordChar(ASQL.at(i + 4)))) {
            qsizetype j = i + 4;
            while (j < n && ASQL.at(j).isSpace())
                ++j;
            if (j >= n)
                return QString();
            if (ASQL.at(j) == QLatin1Char('"')) {
                const qsizetype close = ASQL.indexOf(QLatin1Char('"'), j + 1);
                return close < 0 ? QString() : ASQL.mid(j, close + 1 - j);
            }
            // From FROM T_USER U this takes T_USER. When a parenthesis follows, as with a derived
            // table, no character is taken and the name is empty.
            qsizetype k = j;
            while (k < n && IsWordChar(ASQL.at(k)))
                ++k;
            return ASQL.mid(j, k - j);
        }
    }
    return QString();
}

QString TqvFIBConnection::CatalogueTableName(const QString& ATableName)
{
    // "Name" keeps its letter case; a plain name is stored upper-cased.
    if (ATableName.size() > 1 && ATableName.startsWith(QLatin1Char('"')) && ATableName.endsWith(QLatin1Char('"')))
        return ATableName.mid(1, ATableName.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
    return UpperCased(ATableName);
}

// Maps each column name in upper case to its stored spelling. Computed columns are missing,
// because GetFieldNames leaves them out, and an unknown table gives an empty map, which is kept as
// well. The reference points into FColumnCache, so it must not be used after the cache is added to
// or cleared.
const QHash<QString, QString>& TqvFIBConnection::StoredColumns(const QString& ATableName)
{
    const QString table = CatalogueTableName(ATableName);
    auto it = FColumnCache.constFind(table);
    if (it != FColumnCache.constEnd())
        return it.value();
    TStringList names;
    GetFieldNames(ATableName, names);
    QHash<QString, QString> columns;
    for (int i = 0; i < names.Count(); ++i)
        columns.insert(names[i].toUpper(), names[i]);
    return FColumnCache.insert(table, columns).value();
}

// Builds, sets up and opens a data set. A reader gets no table name and is read-only, as is a
// query whose table cannot be found. Without AOnline the set works with cached updates, so its
// posts stay in memory.
std::unique_ptr<TqvFIBDataSet>
TqvFIBConnection::DoCreateDataSet(const QString& ASQL, bool AOnline, bool AReader, const QString& AUpdateTableName,
                                  bool AStructureOnly, std::shared_ptr<const TqvFIBDataSet::TStructure> APreset)
{
    auto dataSet = std::make_unique<TqvFIBDataSet>(this);
    dataSet->SetSelectSQL(ASQL);
    dataSet->SetStructureOnly(AStructureOnly);
    dataSet->FPreset = std::move(APreset);
    QString table;
    if (!AReader)
        table = AUpdateTableName.isEmpty() ? GetUpdateTableName(ASQL) : AUpdateTableName;
    const QString catalogueTable = CatalogueTableName(table);
    // Rows of a per-user procedure are written through its view, never by the set.
    if (catalogueTable.startsWith(QLatin1String("P_")))
        AOnline = false;
    dataSet->SetUpdateTableName(table);
    if (!table.isEmpty())
        dataSet->SetKeyFields(KeyFieldsOf(catalogueTable));
    dataSet->SetCachedUpdates(!AOnline);
    dataSet->SetReadOnly(AReader || table.isEmpty());
    // Comes last, because InternalOpen reads the SQL, the structure flag and the preset set above.
    dataSet->Open();
    return dataSet;
}

IDataSetSourcePtr TqvFIBConnection::ExecuteDataSet(const QString& ASQL, bool AOnline, bool AReader,
                                                   const QString& AUpdateTableName)
{
    if (!GetActive())
        throw EInvalidOperation(QStringLiteral("The database is not open"));
    // Each attempt builds a new data set, so rows of a broken read are not mixed with the next.
    // Guarded stands outside ReadAgainOnce: when the connection is lost during the repeat, the
    // snapshot has already ended before the reconnect begins.
    std::unique_ptr<TqvFIBDataSet> dataSet = Guarded(
        [&] { return ReadAgainOnce([&] { return DoCreateDataSet(ASQL, AOnline, AReader, AUpdateTableName, false, nullptr); }); },
        true);
    return TDataSetSource::Create(std::move(dataSet));
}

IDataSetSourcePtr TqvFIBConnection::ExecuteReader(const QString& ASQL)
{
    return ExecuteDataSet(ASQL, false, true);
}

IDataSetSourcePtr TqvFIBConnection::ExecuteOffline(const QString& ASQL)
{
    // Unlike a reader, the set can be changed when its table is known, but ApplyPost sends nothing
    // for it.
    return ExecuteDataSet(ASQL, false, false);
}

IDataSetSourcePtr TqvFIBConnection::ExecuteOnline(const QString& ASQL)
{
    return ExecuteDataSet(ASQL, true, false);
}

IDataSetSourcePtr TqvFIBConnection::ExecuteOnline(const QString& ASQL, const QString& AUpdateTableName)
{
    return ExecuteDataSet(ASQL, true, false, AUpdateTableName);
}

// Gives a set with the columns of a table and no rows. The first call prepares a statement to
// learn the columns and keeps them under the upper-cased name; later calls hand them over as a
// preset, and InternalOpen then needs no statement. The name goes into the SQL text, so only a
// plain identifier is accepted.
std::unique_ptr<TDataSet> TqvFIBConnection::CreateTableDataSet(const QString& ATableName, bool AOnline)
{
    RequireIdentifier(ATableName, "table");
    if (!GetActive())
        throw EInvalidOperation(QStringLiteral("The database is not open"));
    // The statement gives the columns ("WHERE 1<>1" would still read the whole
    // table), and only once per table until the schema changes.
    const QString key = UpperCased(ATableName);
    std::shared_ptr<const TqvFIBDataSet::TStructure> preset = FStructures.value(key);
    // A structure found under another spelling, such as t_user for T_USER, still gives its
    // columns; only the text of the statement is made with the caller's spelling.
    const QString sql = preset && preset->TableName == ATableName
                            ? preset->SelectSQL
                            : QStringLiteral("SELECT * FROM %1 WHERE 1<>1").arg(ATableName);
    std::unique_ptr<TqvFIBDataSet> dataSet =
        Guarded([&] { return DoCreateDataSet(sql, AOnline, false, ATableName, true, preset); }, true);
    if (!preset) {
        auto structure = std::make_shared<TqvFIBDataSet::TStructure>();
        structure->TableName = ATableName;
        structure->SelectSQL = sql;
        structure->Defs.Assign(dataSet->FieldDefs());
        structure->Origins = dataSet->FOrigins;
        FStructures.insert(key, structure);
        // The set that learned the structure shares it too, so the write plan it builds serves the
        // sets that follow.
        dataSet->FStructure = std::move(structure);
    }
    return dataSet;
}

bool TqvFIBConnection::IsOnlineDataSet(TDataSet* ADataSet)
{
    auto* dataSet = dynamic_cast<TqvFIBDataSet*>(ADataSet);
    // Online means that a post goes to the database at once. Null and data sets of another class
    // give false.
    return dataSet && !dataSet->CachedUpdates() && !dataSet->ReadOnly();
}

// Runs another statement in an existing set. The update table, the key fields and the mode stay
// those the set was made with, so posts still go to the same table.
void TqvFIBConnection::ReQuery(const IDataSetSourcePtr& ADataSetSource, const QString& ASQL)
{
    auto* dataSet = dynamic_cast<TqvFIBDataSet*>(ADataSetSource ? ADataSetSource->DataSet() : nullptr);
    if (!dataSet)
        throw EArgumentException(QStringLiteral("ReQuery needs a data set of this connection"));
    const TDataSetControlsGuard controls(dataSet);
    dataSet->Close();
    dataSet->SetSelectSQL(ASQL);
    // A set from CreateTableDataSet would read no rows and take its columns from the preset; with
    // both cleared it runs the new statement in full.
    dataSet->SetStructureOnly(false);
    dataSet->FPreset.reset();
    Guarded([&] { ReadAgainOnce([dataSet] { dataSet->Open(); }); }, true);
}

void TqvFIBConnection::ReSort(const IDataSetSourcePtr& ADataSetSource, const QString& ASort, bool bReQuery)
{
    TDataSet* dataSet = ADataSetSource ? ADataSetSource->DataSet() : nullptr;
    if (!dataSet)
        throw EArgumentException(QStringLiteral("ReSort needs a data set"));
    QStringList names;
    QList<bool> descending;
    const bool valid = TDataSetSortInfo::ParseSort(TDataSetSortInfo::ExcludeOrderBy(ASort), names, descending);
    QList<TSortField> fields;
    for (qsizetype i = 0; valid && i < names.size(); ++i)
        fields << TSortField{names[i].toUpper(), descending[i]};
    auto* fibDataSet = dynamic_cast<TqvFIBDataSet*>(dataSet);
    const TDataSetControlsGuard controls(dataSet);
    // Comes before the sorting, because the fresh rows arrive in the order of the query.
    if (bReQuery && fibDataSet)
        Guarded([&] { ReadAgainOnce([fibDataSet] { fibDataSet->FullRefresh(); }); }, true);
    // Starts from the result of the parse: a text that cannot be parsed gives no fields, and the
    // loop alone would then let it pass.
    bool known = valid;
    for (const TSortField& field : fields)
        known = known && dataSet->FindField(field.FieldName) != nullptr;
    // Sort texts come from stored settings: one that names anything but the
    // set's columns leaves the rows as they are.
    if (known)
        dataSet->Sort(fields);
}

// --- statements -----------------------------------------------------------------------------

QString TqvFIBConnection::RedirectToView(const QString& ASQL)
{
    // Both patterns are anchored at the start, so a P_ further on in the statement is left alone,
    // and an INSERT or a SELECT comes back unchanged.
    static const QRegularExpression deleteFrom(QStringLiteral("^(\\s*DELETE\\s+FROM\\s+)P_"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression update(QStringLiteral("^(\\s*UPDATE\\s+)P_"),
                                           QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch match = deleteFrom.match(ASQL);
    if (!match.hasMatch())
        match = update.match(ASQL);
    if (!match.hasMatch())
        return ASQL;
    // Group 1 ends just before P_, so adding 2 skips that prefix: DELETE FROM P_ORDERS WHERE C_ID
    // = 1 becomes DELETE FROM V_ORDERS WHERE C_ID = 1.
    const qsizetype prefixEnd = match.capturedEnd(1);
    return ASQL.left(match.capturedStart(1)) + match.captured(1) + QStringLiteral("V_") + ASQL.mid(prefixEnd + 2);
}

// Prepares and runs one statement in the update transaction, which must be active, and returns the
// number of affected rows. Nothing is cached here.
int64_t TqvFIBConnection::RunStatement(const QString& ASQL)
{
    TFbAttachment& attachment = FDatabase->Attachment();
    Firebird::ITransaction* transaction = FUpdateTransaction.Get();
    TFbStatement statement = attachment.Prepare(transaction, ASQL);
    // Prepared write statements of open data sets would keep the tables they
    // name in use: changes of the schema need them gone.
    if (statement.StatementType() == isc_info_sql_stmt_ddl)
        FreeWriteStatements();
    // A statement such as INSERT with RETURNING delivers a row even when it is only executed and
    // needs a buffer for it; the values are dropped here.
    TFbMessage output(statement.OutputMetadata());
    statement.Execute(transaction, nullptr, output.Count() > 0 ? output.Data() : nullptr);
    // Read before Free, as the count is asked of the statement.
    const int64_t affected = static_cast<int64_t>(statement.AffectedRecords());
    statement.Free();
    return affected;
}

int64_t TqvFIBConnection::ExecuteNonQuery(const QString& ASQL)
{
    const QString sql = RedirectToView(ASQL);
    if (!GetActive())
        throw EInvalidOperation(QStringLiteral("The database is not open"));
    // Inside a transaction the statement joins it, and the caller decides about the commit.
    // Otherwise it runs in a transaction of its own, which needs FAutoCommit.
    if (FUpdateTransaction.Active())
        return Guarded([&] { return RunStatement(sql); }, false);
    if (!FAutoCommit)
        throw EInvalidOperation(QStringLiteral("A statement that changes data needs a transaction"));
    return ExecuteNonQueryInTrans(sql);
}

// Runs one statement with its parameters bound by position; a parameter without a value in AParams
// is bound as an empty QVariant. A query hands its rows one by one to AOnRow and returns 0, any
// other statement returns the number of affected rows.
int64_t TqvFIBConnection::ExecuteBound(const QString& ASQL, const QVariantList& AParams, const TBoundRowProc& AOnRow,
                                       std::vector<TBoundColumn>* AColumns)
{
    if (!GetActive())
        throw EInvalidOperation(QStringLiteral("The database is not open"));
    const bool inUpdate = FUpdateTransaction.Active();
    // Stands outside run, so that a repeat by ReadAgainOnce as well as one by Guarded after a
    // reconnect finds it set. Repeating the query would hand the caller rows that it already has.
    bool delivered = false;
    auto run = [&]() -> int64_t {
        TFbAttachment& attachment = FDatabase->Attachment();
        const TFbTextEncoding encoding = FDatabase->TextEncoding();
        Firebird::ITransaction* transaction = inUpdate ? FUpdateTransaction.Get() : ReadingTransaction();
        // Outside the update transaction a statement of its own, prepared for
        // the reading transaction; inside, the kept one.
        TWriteStatement local;
        TWriteStatement* statement = &local;
        if (inUpdate) {
            statement = &WriteStatement(ASQL);
        } else {
            local.Statement = attachment.Prepare(transaction, ASQL);
            local.Input = TFbMessage(local.Statement.InputMetadata());
            // The reading transaction is opened read-only, so outside the update transaction only
            // queries are let through.
            if (!local.Statement.IsSelect())
                throw EInvalidOperation(QStringLiteral("A statement that changes data needs a transaction"));
        }
        TFbMessage& input = statement->Input;
        for (unsigned i = 0; i < input.Count(); ++i)
            input.SetValue(i, AParams.value(static_cast<qsizetype>(i)), encoding, attachment.Get(), transaction);
        if (!statement->Statement.IsSelect()) {
            statement->Statement.Execute(transaction, input.Data());
            return static_cast<int64_t>(statement->Statement.AffectedRecords());
        }
        if (!statement->Output)
            statement->Output = std::make_unique<TFbMessage>(statement->Statement.OutputMetadata());
        TFbMessage& output = *statement->Output;
        const TFbMetadata& meta = statement->Statement.OutputMetadata();
        const unsigned count = output.Count();
        std::vector<bool> binaryBlob(count);
        // The content of a binary blob is not loaded: its cell is an empty QVariant, just as for
        // Null, and AOnRow cannot tell the two apart by the value. Text blobs, of sub type 1, are
        // read in full.
        for (unsigned i = 0; i < count; ++i)
            binaryBlob[i] = meta.Type(i) == SQL_BLOB && meta.SubType(i) != 1;
        // Filled before the first row, so AOnRow can already use the columns; cleared first,
        // because a repeated read comes through here again.
        if (AColumns) {
            AColumns->clear();
            for (unsigned i = 0; i < count; ++i)
                AColumns->push_back({meta.Alias(i), meta.Relation(i), meta.Field(i), meta.Type(i), meta.SubType(i)});
        }
        TFbResultSet cursor = statement->Statement.OpenCursor(transaction, input.Data());
        QVariantList row;
        const TFetchedRowHook& fetched = FetchedRowHook();
        while (cursor.FetchNext(output.Data())) {
            if (fetched)
                fetched(ASQL);
            row.clear();
            row.reserve(count);
            try {
                for (unsigned i = 0; i < count; ++i)
                    row.append(binaryBlob[i] || output.IsNull(i)
                                   ? QVariant()
                                   : output.Value(i, encoding, attachment.Get(), transaction));
            } catch (const EFirebirdError& e) {
                if (IsCollectedBlob(e))
                    RaiseRecordChangedWhileReading();
                throw;
            }
            if (AOnRow) {
                delivered = true;
                AOnRow(row);
            }
        }
        cursor.Close();
        return 0;
    };
    // Read again only while no row went to AOnRow.
    return Guarded(
        [&] {
            return ReadAgainOnce([&] {
                if (delivered)
                    RaiseRecordChangedWhileReading();
                return run();
            });
        },
        !inUpdate);
}

void TqvFIBConnection::ExecuteScript(const QString& ASQL)
{
    // Split before the transaction begins, so an empty script starts none.
    const QStringList statements = TqvSQLScript::SplitStatements(ASQL);
    if (statements.isEmpty())
        return;
    // One transaction spans the whole script: an error in any statement leaves the method before
    // Commit. Inside a transaction of the caller this is only a further level, and nothing is
    // final until the outermost commit.
    TqvTransactionScope trans(*this);
    for (const QString& statement : statements)
        Guarded([&] { return RunStatement(statement); }, false);
    trans.Commit();
}

void TqvFIBConnection::ExecuteStoredProc(const QString& AStoredProcName, const QVariantList& AParams)
{
    RequireIdentifier(AStoredProcName, "procedure");
    QStringList marks;
    for (qsizetype i = 0; i < AParams.size(); ++i)
        marks << QStringLiteral("?");
    // Two parameters give EXECUTE PROCEDURE NAME(?, ?); without parameters the parentheses are
    // left out.
    const QString sql =
        marks.isEmpty()
            ? QStringLiteral("EXECUTE PROCEDURE %1").arg(AStoredProcName)
            : QStringLiteral("EXECUTE PROCEDURE %1(%2)").arg(AStoredProcName, marks.join(QStringLiteral(", ")));
    TqvTransactionScope trans(*this);
    Guarded(
        [&] {
            TFbAttachment& attachment = FDatabase->Attachment();
            Firebird::ITransaction* transaction = FUpdateTransaction.Get();
            TFbStatement statement = attachment.Prepare(transaction, sql);
            TFbMessage input(statement.InputMetadata());
            for (unsigned i = 0; i < input.Count(); ++i)
                input.SetValue(i, AParams.value(static_cast<qsizetype>(i)), FDatabase->TextEncoding(), attachment.Get(),
                               transaction);
            TFbMessage output(statement.OutputMetadata());
            statement.Execute(transaction, input.Data(), output.Count() > 0 ? output.Data() : nullptr);
            statement.Free();
        },
        false);
    trans.Commit();
}

// Advances the generator by one and returns the new value. Generators are not rolled back, so a
// number taken in a transaction that is undone later stays used and leaves a gap.
int64_t TqvFIBConnection::Gen_ID(const QString& AGeneratorName)
{
    RequireIdentifier(AGeneratorName, "generator");
    auto next = [&](Firebird::ITransaction* ATransaction) -> int64_t {
        TGeneratorStatement& statement = GeneratorStatement(AGeneratorName, ATransaction);
        statement.Statement.Execute(ATransaction, nullptr, statement.Row.Data());
        return statement.Row.IntegerAt(0);
    };
    // Generators stand outside transactions; a short one serves when none runs.
    if (FUpdateTransaction.Active())
        return Guarded([&] { return next(FUpdateTransaction.Get()); }, false);
    // The last argument is false, so after a reconnect no new number is drawn; the caller gets the
    // error.
    return Guarded(
        [&] {
            TFbTransaction transaction = FDatabase->Attachment().StartTransaction();
            const int64_t value = next(transaction.Get());
            transaction.Commit();
            return value;
        },
        false);
}

// Lists the stored columns of a table in their position order, without the computed ones, which
// cannot be written. An unknown table gives an empty list.
void TqvFIBConnection::GetFieldNames(const QString& ATableName, TStringList& AFieldNames)
{
    AFieldNames.Clear();
    const QString table = CatalogueTableName(ATableName);
    const QString sql =
        QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS RF "
                       "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                       "WHERE RF.RDB$RELATION_NAME = ? AND F.RDB$COMPUTED_BLR IS NULL ORDER BY RF.RDB$FIELD_POSITION");
    // Collected in a list of their own and handed over after Guarded is done, so a read that is
    // repeated does not leave names in AFieldNames twice.
    const QStringList names = Guarded(
        [&] {
            Firebird::ITransaction* transaction = ReadingTransaction();
            TFbStatement statement = FDatabase->Attachment().Prepare(transaction, sql);
            TFbMessage input(statement.InputMetadata());
            input.SetValue(0, table, TFbTextEncoding::Utf8);
            TFbMessage row(statement.OutputMetadata());
            TFbResultSet cursor = statement.OpenCursor(transaction, input.Data());
            QStringList result;
            while (cursor.FetchNext(row.Data()))
                result << row.TextAt(0, FDatabase->TextEncoding());
            cursor.Close();
            statement.Free();
            return result;
        },
        true);
    for (const QString& name : names)
        AFieldNames.Add(name);
}

// Compares without regard to case and asks the database on each call instead of using
// FColumnCache. A computed column counts as not existing, because GetFieldNames leaves it out.
bool TqvFIBConnection::TableFieldExists(const QString& ATableName, const QString& AFieldName)
{
    TStringList names;
    GetFieldNames(ATableName, names);
    const QString wanted = AFieldName.toUpper();
    for (int i = 0; i < names.Count(); ++i) {
        if (names[i].toUpper() == wanted)
            return true;
    }
    return false;
}

// --- literals -------------------------------------------------------------------------------

QString TqvFIBConnection::BoolToSQL(bool AValue)
{
    return AValue ? QStringLiteral("1") : QStringLiteral("0");
}

// Gives a quoted literal of fixed width, such as '2024-03-05 07:08:09', that DateToSQL and
// TimeToSQL cut by position, so its layout must not change without them. Milliseconds are dropped.
// A null date gives the word NULL without quotes.
QString TqvFIBConnection::DateTimeToSQL(TDateTime AValue)
{
    if (TDBUtils::IsNullDateTime(AValue))
        return QStringLiteral("NULL");
    int year, month, day, hour, minute, second, msec;
    DecodeDateTime(AValue, year, month, day, hour, minute, second, msec);
    return QStringLiteral("'%1-%2-%3 %4:%5:%6'")
        .arg(year, 4, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(day, 2, 10, QLatin1Char('0'))
        .arg(hour, 2, 10, QLatin1Char('0'))
        .arg(minute, 2, 10, QLatin1Char('0'))
        .arg(second, 2, 10, QLatin1Char('0'));
}

// The opening quote and the ten characters of the date make 11, after which a closing quote is
// added: '2024-03-05'. NULL does not begin with a quote and passes unchanged.
QString TqvFIBConnection::DateToSQL(TDateTime AValue)
{
    const QString text = DateTimeToSQL(AValue);
    // 'yyyy-mm-dd hh:nn:ss' -> 'yyyy-mm-dd'
    return text.startsWith(QLatin1Char('\'')) ? text.left(11) + QLatin1Char('\'') : text;
}

// The last nine characters are the eight of the time and the closing quote, so only the opening
// quote has to be added: '07:08:09'.
QString TqvFIBConnection::TimeToSQL(TDateTime AValue)
{
    const QString text = DateTimeToSQL(AValue);
    // 'yyyy-mm-dd hh:nn:ss' -> 'hh:nn:ss'
    return text.startsWith(QLatin1Char('\'')) ? QLatin1Char('\'') + text.right(9) : text;
}

// Firebird limits the rows of a query with SELECT FIRST n, where other databases write TOP.
QString TqvFIBConnection::GetTopClause()
{
    return QStringLiteral("FIRST");
}
