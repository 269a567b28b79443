// TEST SCAFFOLDING: see FbTestDb.h.

#include "FbTestDb.h"

#include <QDateTime>
#include <QUuid>

#include <chrono>
#include <cstring>

using namespace Firebird;

namespace {

// Runs SQL through Firebird's object interface and turns engine failures into EFbTest. In the
// database class the shared status wrapper throws on error, so the working code reads straight
// through, and the handlers clean up with a second, non-throwing status before raising the first
// error with its statement. Statements and queries open and end their own transaction, so nothing
// stays open between successful calls. The event watcher holds its own attachment, queues one
// request at a time and gets its numbers by subtracting the previous counter block from the one
// the engine's callback delivers.
const unsigned KDialect = 3;

std::string Utf8(const QString& AText)
{
    return AText.toUtf8().toStdString();
}

} // namespace

// The master interface must be set first, since the other three are obtained through it; members
// are initialised in their order of declaration, not in the order written here.
TFbTestDb::TFbTestDb()
    : FMaster(fb_get_master_interface()), FProvider(FMaster->getDispatcher()), FUtil(FMaster->getUtilInterface()),
      FStatus(FMaster->getStatus())
{
}

TFbTestDb::~TFbTestDb()
{
    // The attachment is null when creating or attaching failed. A non-throwing status is used
    // because an exception must not leave a destructor.
    if (FAttachment) {
        CheckStatusWrapper status(FMaster->getStatus());
        FAttachment->detach(&status);
        // A successful detach also gives up the interface, so only a failed one leaves a reference
        // to release.
        if (status.getState() & IStatus::STATE_ERRORS)
            FAttachment->release();
        status.dispose();
    }
    FProvider->release();
    FStatus.dispose();
}

void TFbTestDb::Raise(const FbException& AError, const QString& AContext)
{
    // The engine's message is limited to this buffer; the context is appended afterwards and so is
    // kept whole.
    char text[2048];
    FUtil->formatStatus(text, sizeof(text), AError.getStatus());
    throw EFbTest(std::string(text) + "\n  in: " + Utf8(AContext));
}

std::unique_ptr<TFbTestDb> TFbTestDb::Create(const QString& APath, bool AUtf8)
{
    std::unique_ptr<TFbTestDb> db(new TFbTestDb());
    db->FPath = APath;
    try {
        IXpbBuilder* dpb = db->FUtil->getXpbBuilder(&db->FStatus, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&db->FStatus, isc_dpb_user_name, "SYSDBA");
        dpb->insertInt(&db->FStatus, isc_dpb_page_size, 8192);
        dpb->insertInt(&db->FStatus, isc_dpb_sql_dialect, KDialect);
        dpb->insertInt(&db->FStatus, isc_dpb_force_write, 0); // test files need no synchronous writes
        // The first entry sets the character set of this connection, the second the default stored
        // in the new database. Attach therefore needs only the first.
        if (AUtf8) {
            dpb->insertString(&db->FStatus, isc_dpb_lc_ctype, "UTF8");
            dpb->insertString(&db->FStatus, isc_dpb_set_db_charset, "UTF8");
        }
        const std::string path = Utf8(APath);
        db->FAttachment = db->FProvider->createDatabase(&db->FStatus, path.c_str(), dpb->getBufferLength(&db->FStatus),
                                                        dpb->getBuffer(&db->FStatus));
        dpb->dispose();
    } catch (const FbException& e) {
        db->Raise(e, QStringLiteral("CREATE DATABASE ") + APath);
    }
    return db;
}

std::unique_ptr<TFbTestDb> TFbTestDb::Attach(const QString& APath, const QString& AUser, bool AUtf8)
{
    std::unique_ptr<TFbTestDb> db(new TFbTestDb());
    db->FPath = APath;
    try {
        IXpbBuilder* dpb = db->FUtil->getXpbBuilder(&db->FStatus, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&db->FStatus, isc_dpb_user_name, Utf8(AUser).c_str());
        if (AUtf8)
            dpb->insertString(&db->FStatus, isc_dpb_lc_ctype, "UTF8");
        const std::string path = Utf8(APath);
        db->FAttachment = db->FProvider->attachDatabase(&db->FStatus, path.c_str(), dpb->getBufferLength(&db->FStatus),
                                                        dpb->getBuffer(&db->FStatus));
        dpb->dispose();
    } catch (const FbException& e) {
        db->Raise(e, QStringLiteral("attach as ") + AUser);
    }
    return db;
}

void TFbTestDb::Execute(const QString& ASql)
{
    ExecuteAll(QStringList{ASql});
}

void TFbTestDb::ExecuteAll(const QStringList& AStatements)
{
    ITransaction* tra = nullptr;
    // Tracks what is being run, so that the error names the failing statement, or COMMIT when the
    // statements passed but the commit did not.
    QString current;
    try {
        tra = FAttachment->startTransaction(&FStatus, 0, nullptr);
        for (const QString& statement : AStatements) {
            current = statement;
            const std::string sql = Utf8(statement);
            FAttachment->execute(&FStatus, tra, 0, sql.c_str(), KDialect, nullptr, nullptr, nullptr, nullptr);
        }
        current = QStringLiteral("COMMIT");
        tra->commit(&FStatus);
    } catch (const FbException& e) {
        // There is no transaction to undo if starting it was what failed. The rollback has its own
        // status, so a second failure cannot replace the error being reported.
        if (tra) {
            CheckStatusWrapper status(FMaster->getStatus());
            tra->rollback(&status);
            status.dispose();
        }
        Raise(e, current);
    }
}

// Decodes one column from the raw row message, using the offsets and types in the metadata. The
// transaction is needed only for blobs, whose contents are fetched separately.
QVariant TFbTestDb::ReadColumn(ITransaction* ATransaction, IMessageMetadata* AMeta, unsigned AIndex,
                               const unsigned char* ARow)
{
    // The null indicator is a short stored apart from the value; when it is nonzero the value
    // bytes have no meaning.
    if (*reinterpret_cast<const short*>(ARow + AMeta->getNullOffset(&FStatus, AIndex)))
        return QVariant();
    const unsigned char* data = ARow + AMeta->getOffset(&FStatus, AIndex);
    // The lowest bit only says that the column may be null. Clearing it lets one case serve both
    // forms: SQL_LONG arrives as 496 or 497 and is matched as 496.
    const unsigned type = AMeta->getType(&FStatus, AIndex) & ~1u;
    switch (type) {
    case SQL_SHORT: {
        // The bytes are copied out, as here in the other numeric cases, so the read does not
        // depend on the alignment of the row buffer.
        ISC_SHORT v;
        std::memcpy(&v, data, sizeof(v));
        return QVariant(qint64(v));
    }
    case SQL_LONG: {
        ISC_LONG v;
        std::memcpy(&v, data, sizeof(v));
        return QVariant(qint64(v));
    }
    case SQL_INT64: {
        ISC_INT64 v;
        std::memcpy(&v, data, sizeof(v));
        return QVariant(qint64(v));
    }
    case SQL_DOUBLE: {
        double v;
        std::memcpy(&v, data, sizeof(v));
        return QVariant(v);
    }
    case SQL_BOOLEAN:
        return QVariant(*data != 0);
    case SQL_TEXT: {
        const unsigned len = AMeta->getLength(&FStatus, AIndex);
        QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), len);
        // CHAR values come padded with blanks to the column's length. Blanks that were stored on
        // purpose at the end are removed with them.
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        return QVariant(text);
    }
    case SQL_VARYING: {
        // A VARCHAR starts with a two-byte length, counted in bytes and not characters, and the
        // text follows it. Trailing blanks are kept here.
        unsigned short len;
        std::memcpy(&len, data, sizeof(len));
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(data + 2), len));
    }
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP ts;
        std::memcpy(&ts, data, sizeof(ts));
        unsigned y, mo, d, h, mi, s, frac;
        FUtil->decodeDate(ts.timestamp_date, &y, &mo, &d);
        FUtil->decodeTime(ts.timestamp_time, &h, &mi, &s, &frac);
        // The engine counts fractions in ten-thousandths of a second and QTime takes milliseconds,
        // so 1234 becomes 123.
        return QVariant(QDateTime(QDate(int(y), int(mo), int(d)), QTime(int(h), int(mi), int(s), int(frac / 10))));
    }
    case SQL_BLOB: {
        // The row holds only the blob's id. The contents must be read while the transaction that
        // fetched the row is still open.
        ISC_QUAD id;
        std::memcpy(&id, data, sizeof(id));
        IBlob* blob = FAttachment->openBlob(&FStatus, ATransaction, &id, 0, nullptr);
        QByteArray bytes;
        char segment[16384];
        for (;;) {
            unsigned got = 0;
            const int rc = blob->getSegment(&FStatus, sizeof(segment), segment, &got);
            // RESULT_SEGMENT means the buffer was filled before the segment ended, so its bytes
            // count and the rest comes with the next call. Other results end the loop.
            if (rc != IStatus::RESULT_OK && rc != IStatus::RESULT_SEGMENT)
                break;
            bytes.append(segment, got);
        }
        blob->close(&FStatus);
        if (AMeta->getSubType(&FStatus, AIndex) == 1)
            return QVariant(QString::fromUtf8(bytes));
        return QVariant(bytes);
    }
    default:
        // Returning a null value instead would look to the caller like an SQL NULL.
        throw EFbTest("column type " + std::to_string(type) + " is not read by the test runner");
    }
}

std::vector<TFbRow> TFbTestDb::Query(const QString& ASql)
{
    std::vector<TFbRow> rows;
    ITransaction* tra = nullptr;
    IResultSet* cursor = nullptr;
    IMessageMetadata* meta = nullptr;
    try {
        tra = FAttachment->startTransaction(&FStatus, 0, nullptr);
        const std::string sql = Utf8(ASql);
        cursor =
            FAttachment->openCursor(&FStatus, tra, 0, sql.c_str(), KDialect, nullptr, nullptr, nullptr, nullptr, 0);
        meta = cursor->getMetadata(&FStatus);
        const unsigned count = meta->getCount(&FStatus);
        // One buffer serves for all rows: each fetch overwrites it, which is why ReadColumn copies
        // every value out before the next one.
        std::vector<unsigned char> buffer(meta->getMessageLength(&FStatus));
        while (cursor->fetchNext(&FStatus, buffer.data()) == IStatus::RESULT_OK) {
            TFbRow row;
            for (unsigned i = 0; i < count; ++i)
                row.push_back(ReadColumn(tra, meta, i, buffer.data()));
            rows.push_back(std::move(row));
        }
        cursor->close(&FStatus);
        // Pointers are cleared as soon as they are given up, so the handler below does not close
        // or release them a second time if a later step, such as the commit, fails.
        cursor = nullptr;
        meta->release();
        meta = nullptr;
        tra->commit(&FStatus);
    } catch (const FbException& e) {
        CheckStatusWrapper status(FMaster->getStatus());
        if (meta)
            meta->release();
        if (cursor)
            cursor->close(&status);
        if (tra)
            tra->rollback(&status);
        status.dispose();
        Raise(e, ASql);
    }
    return rows;
}

QVariant TFbTestDb::Scalar(const QString& ASql)
{
    const std::vector<TFbRow> rows = Query(ASql);
    // A missing row and a stored NULL give the same null result.
    return rows.empty() || rows.front().empty() ? QVariant() : rows.front().front();
}

// Reads the columns from the system tables in their order of position, takes the caller's value
// where there is one and fills the remaining mandatory ones. Each row of that query holds name,
// type, character length, not-null flag and has-default flag, in fields 0 to 4.
void TFbTestDb::InsertRow(const QString& ATable, const QMap<QString, QString>& AValues, const QString& AShapeOf)
{
    // Field types of the system tables: 7 SMALLINT, 8 INTEGER, 14 CHAR, 27
    // DOUBLE PRECISION, 35 TIMESTAMP, 37 VARCHAR, 261 BLOB.
    const std::vector<TFbRow> fields =
        Query(QStringLiteral("SELECT TRIM(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE, f.RDB$CHARACTER_LENGTH, "
                             "COALESCE(rf.RDB$NULL_FLAG, f.RDB$NULL_FLAG, 0), "
                             "IIF(rf.RDB$DEFAULT_SOURCE IS NULL AND f.RDB$DEFAULT_SOURCE IS NULL, 0, 1) "
                             "FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
                             "WHERE rf.RDB$RELATION_NAME = UPPER('%1') ORDER BY rf.RDB$FIELD_POSITION")
                  .arg(AShapeOf.isEmpty() ? ATable : AShapeOf));
    if (fields.empty())
        throw EFbTest("no table " + Utf8(ATable));
    QMap<QString, QString> given;
    // The system tables keep unquoted names in capitals, so the caller's keys are raised to match.
    for (auto it = AValues.begin(); it != AValues.end(); ++it)
        given.insert(it.key().toUpper(), it.value());
    QStringList columns, values;
    for (const TFbRow& field : fields) {
        const QString name = field[0].toString();
        const qint64 type = field[1].toLongLong();
        if (given.contains(name)) {
            columns << name;
            // Taking the value out of the map leaves behind only names that match no column, which
            // are reported after the loop.
            values << given.take(name);
            continue;
        }
        // Columns that may be null or have a default are left out of the INSERT, so the database
        // supplies their value.
        if (field[3].toLongLong() == 0 || field[4].toLongLong() == 1)
            continue;
        QString value;
        switch (type) {
        case 7:
        case 27:
            value = QStringLiteral("0");
            break;
        case 8:
            value = QStringLiteral("1");
            break;
        case 35:
            value = QStringLiteral("CURRENT_TIMESTAMP");
            break;
        case 14:
            // A GUID text has 36 characters, and the two braces make 38. The length compared is in
            // characters, so it holds for UTF8 columns too.
            value =
                field[2].toLongLong() == 38
                    ? QLatin1Char('\'') + QUuid::createUuid().toString(QUuid::WithBraces).toUpper() + QLatin1Char('\'')
                    : QStringLiteral("'x'");
            break;
        default:
            value = QStringLiteral("'x'");
        }
        columns << name;
        values << value;
    }
    if (!given.isEmpty())
        throw EFbTest("no column " + Utf8(given.firstKey()) + " in " + Utf8(ATable));
    // Values go into the statement as written, so a text must arrive with its SQL quotes. Passing
    // all three to one arg call keeps a "%1" inside a value from being replaced.
    Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(ATable, columns.join(QLatin1Char(',')), values.join(QLatin1Char(','))));
}

// ---------------------------------------------------------------------------

namespace {

// Added to the names of each watcher as the end mark for Collect, so it must not be a name a test
// wants counted.
const char KMarker[] = "PimTestEventsMarker";

// The event parameter block: version 1, then per name its length, the name and
// a 32-bit little-endian count.
std::vector<unsigned char> BuildEventBlock(const QStringList& ANames)
{
    std::vector<unsigned char> block{1};
    for (const QString& name : ANames) {
        const QByteArray bytes = name.toUtf8();
        block.push_back(static_cast<unsigned char>(bytes.size()));
        block.insert(block.end(), bytes.begin(), bytes.end());
        block.insert(block.end(), 4, 0);
    }
    return block;
}

// Returns the counts in the order of the names, which is what lets callers match them by index.
// The block must be complete, as the lengths in it are followed unchecked.
std::vector<quint32> CountsOf(const std::vector<unsigned char>& ABlock)
{
    std::vector<quint32> counts;
    size_t pos = 1;
    while (pos < ABlock.size()) {
        const size_t len = ABlock[pos];
        pos += 1 + len;
        quint32 count = 0;
        // Goes from the highest byte down: bytes 2, 1, 0, 0 give 1 after the third step and 1 *
        // 256 + 2 = 258 after the last.
        for (int i = 3; i >= 0; --i)
            count = (count << 8) | ABlock[pos + size_t(i)];
        counts.push_back(count);
        pos += 4;
    }
    return counts;
}

} // namespace

TFbEventWatcher::TFbEventWatcher(const QString& APath, const QStringList& ANames, bool AUtf8)
    : FNames(ANames), FStatus(fb_get_master_interface()->getStatus())
{
    // The marker must be added before the block is built, because counts are matched to FNames by
    // position.
    FNames << QString::fromLatin1(KMarker);
    FDb = TFbTestDb::Attach(APath, QStringLiteral("SYSDBA"), AUtf8);
    FBuffer = BuildEventBlock(FNames);
    // The first answer comes at once with the counts so far: the baseline.
    Queue();
    QMap<QString, int> ignored;
    WaitAndCount(ignored);
}

TFbEventWatcher::~TFbEventWatcher()
{
    // A request is still pending here when a Collect ended in an exception, for example after a
    // timeout.
    if (FEvents) {
        FEvents->cancel(&FStatus);
        FEvents->release();
        FEvents = nullptr;
    }
    FDb.reset(); // detach while this callback object still lives
    FStatus.dispose();
}

void TFbEventWatcher::Queue()
{
    {
        std::lock_guard<std::mutex> guard(FLock);
        // Must be cleared before the request is queued: the callback may come at once on another
        // thread, and clearing afterwards would wipe its signal. The lock is let go first so that
        // the callback can take it.
        FFired = false;
    }
    FEvents = FDb->Attachment()->queEvents(&FStatus, this, unsigned(FBuffer.size()), FBuffer.data());
    // This status wrapper does not throw, unlike the one in TFbTestDb, so errors have to be looked
    // up.
    if (FStatus.getState() & IStatus::STATE_ERRORS)
        throw EFbTest("queEvents failed");
}

void TFbEventWatcher::eventCallbackFunction(unsigned ALength, const unsigned char* AEvents)
{
    if (ALength == 0 || !AEvents)
        return; // a cancelled request
    std::lock_guard<std::mutex> guard(FLock);
    // Only stores the block and wakes the waiting thread; counting and queueing again are left to
    // that thread, away from the engine's callback.
    FArrived.assign(AEvents, AEvents + ALength);
    FFired = true;
    FSignal.notify_all();
}

void TFbEventWatcher::WaitAndCount(QMap<QString, int>& ATotals)
{
    std::vector<unsigned char> arrived;
    {
        std::unique_lock<std::mutex> guard(FLock);
        // Testing the flag also covers a callback that came before the wait began, and wake-ups
        // without a signal.
        if (!FSignal.wait_for(guard, std::chrono::seconds(30), [this] { return FFired; }))
            throw EFbTest("no database event arrived");
        arrived = FArrived;
    }
    if (FEvents) {
        // A request answers once. Its handle is released here, before the next Queue overwrites
        // the pointer.
        FEvents->release();
        FEvents = nullptr;
    }
    const std::vector<quint32> before = CountsOf(FBuffer);
    const std::vector<quint32> after = CountsOf(arrived);
    // The engine's counts keep rising, so the difference is what is new: 3 before and 5 now adds 2
    // to that name's total.
    for (size_t i = 0; i < after.size() && i < before.size(); ++i)
        if (after[i] != before[i])
            ATotals[FNames[qsizetype(i)]] += int(after[i] - before[i]);
    // The new block becomes the starting point of the next request; keeping the old one would
    // count the same events again.
    FBuffer = arrived;
}

QMap<QString, int> TFbEventWatcher::Collect()
{
    // Events are delivered on commit, and Execute commits, so the marker is posted after
    // everything already committed.
    FDb->Execute(QStringLiteral("EXECUTE BLOCK AS BEGIN POST_EVENT '%1'; END").arg(QLatin1String(KMarker)));
    const QString marker = QString::fromLatin1(KMarker);
    QMap<QString, int> totals;
    // One answer may carry only part of the events, so totals add up over several rounds until the
    // marker shows: 1 in the first and 2 in the second make 3.
    for (;;) {
        Queue();
        WaitAndCount(totals);
        if (totals.value(marker) > 0)
            break;
    }
    totals.remove(marker);
    return totals;
}
