// bench-libs: dataframework pim_test_support
//
// The Firebird connection against the bare Firebird interface doing the same
// work in the same program, embedded, on a file in a temporary folder:
// - inserting 10,000 rows of five columns in one transaction, each into a new
//   table: through the online holder of new rows (CreateDataHolder; Append,
//   five field writes, Post, each post a generated INSERT), and the way mappers
//   do it, one holder per row,
//   against one prepared INSERT executed 10,000 times;
// - taking 10,000 new keys from a generator inside one transaction, as
//   mappers do for new objects, against one prepared statement executed
//   10,000 times;
// - opening an offline set of 100,000 rows and reading every value of every
//   row: through ExecuteOffline and the fields against a cursor whose values are
//   read from the message buffer (texts decoded to QString, timestamps turned
//   into TDateTime, as the program needs them).
// Run a Release build and compare each *_Connection line with its *_Bare line.

#include "BenchMain.h"
#include "FbClient.h"
#include "TestSupport.h"
#include "qvFIBConnection.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstring>

namespace {

constexpr int kInsertRows = 10000;
constexpr int kScanRows = 100000;

QString NameOf(int AIndex)
{
    return QStringLiteral("Name %1 Grüße").arg(AIndex);
}

struct TBenchDatabase {
    TBenchDatabase()
    {
        Path = Dir.FilePath(QStringLiteral("bench.fdb"));
        TFbParamBlock dpb(Firebird::IXpbBuilder::DPB);
        dpb.String(isc_dpb_user_name, QByteArrayLiteral("SYSDBA"))
            .String(isc_dpb_lc_ctype, QByteArrayLiteral("UTF8"))
            .String(isc_dpb_set_db_charset, QByteArrayLiteral("UTF8"))
            .Int(isc_dpb_sql_dialect, 3)
            .Int(isc_dpb_page_size, 16384);
        TFbAttachment::Create(Path, dpb).Detach();
        Conn.Open(Path, QString(), QString(), false);
        Conn.ExecuteScript(
            QStringLiteral("CREATE TABLE T_Scan (C_ID INTEGER NOT NULL PRIMARY KEY, C_Name VARCHAR(50), C_Qty INTEGER, "
                           "C_Time TIMESTAMP, C_Value DOUBLE PRECISION); CREATE SEQUENCE G_Bench_ID;"));
    }

    // The rows to scan, written once through the bare interface.
    void FillScanTable()
    {
        if (ScanFilled)
            return;
        ScanFilled = true;
        TFbAttachment& att = Conn.Database()->Attachment();
        TFbTransaction tra = att.StartTransaction();
        TFbStatement insert = att.Prepare(tra.Get(), QStringLiteral("INSERT INTO T_Scan VALUES (?, ?, ?, ?, ?)"));
        TFbMessage in(insert.InputMetadata());
        for (int i = 0; i < kScanRows; ++i) {
            in.SetValue(0, i, TFbTextEncoding::Utf8);
            in.SetValue(1, NameOf(i), TFbTextEncoding::Utf8);
            in.SetValue(2, i % 100, TFbTextEncoding::Utf8);
            in.SetValue(3, 45000.0 + i / 1440.0, TFbTextEncoding::Utf8);
            in.SetValue(4, i * 0.25, TFbTextEncoding::Utf8);
            insert.Execute(tra.Get(), in.Data());
        }
        insert.Free();
        tra.Commit();
        // One full read before any timed one: the engine settles the new rows
        // (their record versions and pages) on the first read, which would
        // otherwise be charged to whichever scan runs first.
        TFbTransaction reader = att.StartTransaction();
        TFbStatement count = att.Prepare(reader.Get(), QStringLiteral("SELECT COUNT(*) FROM T_Scan"));
        TFbMessage row(count.OutputMetadata());
        TFbResultSet cursor = count.OpenCursor(reader.Get(), nullptr);
        while (cursor.FetchNext(row.Data())) {
        }
        cursor.Close();
        count.Free();
        reader.Commit();
    }

    TTestDir Dir;
    QString Path;
    TqvFIBConnection Conn{true};
    bool ScanFilled = false;
};

TBenchDatabase& Bench()
{
    static TBenchDatabase db;
    return db;
}

// A new, empty table for each run, so that no run meets the rows (or the
// garbage) of an earlier one.
QString NewInsertTable()
{
    static int counter = 0;
    const QString table = QStringLiteral("T_Insert%1").arg(++counter);
    TqvFIBConnection& conn = Bench().Conn;
    conn.ExecuteScript(QStringLiteral("CREATE TABLE %1 (C_ID INTEGER NOT NULL PRIMARY KEY, C_Name VARCHAR(50), "
                                      "C_Qty INTEGER, C_Time TIMESTAMP, C_Value DOUBLE PRECISION);")
                           .arg(table));
    conn.SchemaChanged();
    return table;
}

// The transaction the connection uses for writes.
std::vector<unsigned char> UpdateTpb()
{
    return {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_nowait};
}

// The transaction the connection reads in outside a write.
std::vector<unsigned char> ReadTpb()
{
    return {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_nowait};
}

void BM_Insert10000_Connection(benchmark::State& AState)
{
    TqvFIBConnection& conn = Bench().Conn;
    for (auto _ : AState) {
        AState.PauseTiming();
        const QString table = NewInsertTable();
        AState.ResumeTiming();
        conn.BeginTrans();
        IDataSetSourcePtr rows = conn.CreateDataHolder(table, true);
        TDataSet* set = rows->DataSet();
        TField& id = set->FieldByName(QStringLiteral("C_ID"));
        TField& name = set->FieldByName(QStringLiteral("C_Name"));
        TField& qty = set->FieldByName(QStringLiteral("C_Qty"));
        TField& time = set->FieldByName(QStringLiteral("C_Time"));
        TField& value = set->FieldByName(QStringLiteral("C_Value"));
        for (int i = 0; i < kInsertRows; ++i) {
            set->Append();
            id.SetAsInteger(i);
            name.SetAsString(NameOf(i));
            qty.SetAsInteger(i % 100);
            time.SetAsDateTime(45000.0 + i / 1440.0);
            value.SetAsFloat(i * 0.25);
            set->Post();
        }
        conn.CommitTrans();
    }
}

// The way mappers save new objects: a holder of its own for every row.
void BM_Insert10000HolderPerRow_Connection(benchmark::State& AState)
{
    TqvFIBConnection& conn = Bench().Conn;
    for (auto _ : AState) {
        AState.PauseTiming();
        const QString table = NewInsertTable();
        AState.ResumeTiming();
        conn.BeginTrans();
        for (int i = 0; i < kInsertRows; ++i) {
            IDataSetSourcePtr holder = conn.CreateDataHolder(table, true);
            holder->Insert();
            holder->FieldByName(QStringLiteral("C_ID")).SetAsInteger(i);
            holder->FieldByName(QStringLiteral("C_Name")).SetAsString(NameOf(i));
            holder->FieldByName(QStringLiteral("C_Qty")).SetAsInteger(i % 100);
            holder->FieldByName(QStringLiteral("C_Time")).SetAsDateTime(45000.0 + i / 1440.0);
            holder->FieldByName(QStringLiteral("C_Value")).SetAsFloat(i * 0.25);
            holder->Post();
        }
        conn.CommitTrans();
    }
}

void BM_Insert10000_Bare(benchmark::State& AState)
{
    TFbAttachment& att = Bench().Conn.Database()->Attachment();
    Firebird::IAttachment* attachment = att.Get();
    Firebird::ThrowStatusWrapper status(TFb::Master()->getStatus());
    const std::vector<unsigned char> tpb = UpdateTpb();
    for (auto _ : AState) {
        AState.PauseTiming();
        const QByteArray sql =
            QStringLiteral("INSERT INTO %1 (C_ID, C_Name, C_Qty, C_Time, C_Value) VALUES (?, ?, ?, ?, ?)")
                .arg(NewInsertTable())
                .toUtf8();
        AState.ResumeTiming();
        Firebird::ITransaction* tra =
            attachment->startTransaction(&status, static_cast<unsigned>(tpb.size()), tpb.data());
        Firebird::IStatement* stmt = attachment->prepare(&status, tra, 0, sql.constData(), 3, 0);
        Firebird::IMessageMetadata* meta = stmt->getInputMetadata(&status);
        std::vector<unsigned char> buffer(meta->getMessageLength(&status), 0);
        unsigned offsets[5];
        for (unsigned f = 0; f < 5; ++f) {
            offsets[f] = meta->getOffset(&status, f);
            std::memset(buffer.data() + meta->getNullOffset(&status, f), 0, sizeof(short));
        }
        for (int i = 0; i < kInsertRows; ++i) {
            const int32_t qty = i % 100;
            std::memcpy(buffer.data() + offsets[0], &i, sizeof(i));
            const QByteArray name = NameOf(i).toUtf8();
            const uint16_t length = static_cast<uint16_t>(name.size());
            std::memcpy(buffer.data() + offsets[1], &length, sizeof(length));
            std::memcpy(buffer.data() + offsets[1] + 2, name.constData(), name.size());
            std::memcpy(buffer.data() + offsets[2], &qty, sizeof(qty));
            ISC_TIMESTAMP ts;
            DateTimeToFbTimestamp(45000.0 + i / 1440.0, ts.timestamp_date, ts.timestamp_time);
            std::memcpy(buffer.data() + offsets[3], &ts, sizeof(ts));
            const double value = i * 0.25;
            std::memcpy(buffer.data() + offsets[4], &value, sizeof(value));
            stmt->execute(&status, tra, meta, buffer.data(), nullptr, nullptr);
        }
        meta->release();
        stmt->free(&status);
        tra->commit(&status);
    }
    status.dispose();
}

// New keys the way mappers get them, one generator step per new row, inside
// the saving transaction.
void BM_GenID10000_Connection(benchmark::State& AState)
{
    TqvFIBConnection& conn = Bench().Conn;
    for (auto _ : AState) {
        conn.BeginTrans();
        int64_t last = 0;
        for (int i = 0; i < kInsertRows; ++i)
            last = conn.Gen_ID(QStringLiteral("G_Bench_ID"));
        conn.CommitTrans();
        benchmark::DoNotOptimize(last);
    }
}

void BM_GenID10000_Bare(benchmark::State& AState)
{
    TFbAttachment& att = Bench().Conn.Database()->Attachment();
    Firebird::IAttachment* attachment = att.Get();
    Firebird::ThrowStatusWrapper status(TFb::Master()->getStatus());
    const std::vector<unsigned char> tpb = UpdateTpb();
    for (auto _ : AState) {
        Firebird::ITransaction* tra =
            attachment->startTransaction(&status, static_cast<unsigned>(tpb.size()), tpb.data());
        Firebird::IStatement* stmt =
            attachment->prepare(&status, tra, 0, "SELECT GEN_ID(G_Bench_ID, 1) FROM RDB$DATABASE", 3, 0);
        Firebird::IMessageMetadata* meta = stmt->getOutputMetadata(&status);
        std::vector<unsigned char> buffer(meta->getMessageLength(&status), 0);
        const unsigned offset = meta->getOffset(&status, 0);
        int64_t last = 0;
        for (int i = 0; i < kInsertRows; ++i) {
            stmt->execute(&status, tra, nullptr, nullptr, meta, buffer.data());
            std::memcpy(&last, buffer.data() + offset, sizeof(last));
        }
        meta->release();
        stmt->free(&status);
        tra->commit(&status);
        benchmark::DoNotOptimize(last);
    }
    status.dispose();
}

void BM_OfflineScan100000_Connection(benchmark::State& AState)
{
    Bench().FillScanTable();
    TqvFIBConnection& conn = Bench().Conn;
    for (auto _ : AState) {
        IDataSetSourcePtr rows = conn.ExecuteOffline(QStringLiteral("SELECT * FROM T_Scan"));
        TDataSet* set = rows->DataSet();
        TField& id = set->FieldByName(QStringLiteral("C_ID"));
        TField& name = set->FieldByName(QStringLiteral("C_Name"));
        TField& qty = set->FieldByName(QStringLiteral("C_Qty"));
        TField& time = set->FieldByName(QStringLiteral("C_Time"));
        TField& value = set->FieldByName(QStringLiteral("C_Value"));
        int64_t sum = 0;
        double total = 0;
        int count = 0;
        for (set->First(); !set->Eof(); set->Next()) {
            sum += id.AsInteger() + qty.AsInteger() + name.AsString().size();
            total += time.AsDateTime() + value.AsFloat();
            ++count;
        }
        if (count != kScanRows)
            AState.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(total);
    }
}

void BM_OfflineScan100000_Bare(benchmark::State& AState)
{
    Bench().FillScanTable();
    TFbAttachment& att = Bench().Conn.Database()->Attachment();
    Firebird::IAttachment* attachment = att.Get();
    Firebird::ThrowStatusWrapper status(TFb::Master()->getStatus());
    const std::vector<unsigned char> tpb = ReadTpb();
    for (auto _ : AState) {
        Firebird::ITransaction* tra =
            attachment->startTransaction(&status, static_cast<unsigned>(tpb.size()), tpb.data());
        Firebird::IResultSet* cursor =
            attachment->openCursor(&status, tra, 0, "SELECT * FROM T_Scan", 3, nullptr, nullptr, nullptr, nullptr, 0);
        Firebird::IMessageMetadata* meta = cursor->getMetadata(&status);
        std::vector<unsigned char> buffer(meta->getMessageLength(&status));
        unsigned offsets[5];
        unsigned nulls[5];
        for (unsigned f = 0; f < 5; ++f) {
            offsets[f] = meta->getOffset(&status, f);
            nulls[f] = meta->getNullOffset(&status, f);
        }
        // The bare equivalent of a detached copy: every row kept in memory.
        struct TRow {
            int32_t Id;
            QString Name;
            int32_t Qty;
            double Time;
            double Value;
        };
        std::vector<TRow> rows;
        while (cursor->fetchNext(&status, buffer.data()) == Firebird::IStatus::RESULT_OK) {
            auto isNull = [&](int AField) {
                short flag;
                std::memcpy(&flag, buffer.data() + nulls[AField], sizeof(flag));
                return flag != 0;
            };
            int32_t id = 0;
            int32_t qty = 0;
            double value = 0;
            ISC_TIMESTAMP ts{};
            if (!isNull(0))
                std::memcpy(&id, buffer.data() + offsets[0], sizeof(id));
            uint16_t length = 0;
            if (!isNull(1))
                std::memcpy(&length, buffer.data() + offsets[1], sizeof(length));
            const QString name =
                QString::fromUtf8(reinterpret_cast<const char*>(buffer.data() + offsets[1] + 2), length);
            if (!isNull(2))
                std::memcpy(&qty, buffer.data() + offsets[2], sizeof(qty));
            if (!isNull(3))
                std::memcpy(&ts, buffer.data() + offsets[3], sizeof(ts));
            if (!isNull(4))
                std::memcpy(&value, buffer.data() + offsets[4], sizeof(value));
            rows.push_back(TRow{id, name, qty, FbTimestampToDateTime(ts.timestamp_date, ts.timestamp_time), value});
        }
        // The scan, as over the data set.
        int64_t sum = 0;
        double total = 0;
        int count = 0;
        for (const TRow& row : rows) {
            sum += row.Id + row.Qty + row.Name.size();
            total += row.Time + row.Value;
            ++count;
        }
        meta->release();
        cursor->close(&status);
        tra->commit(&status);
        if (count != kScanRows)
            AState.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(total);
    }
    status.dispose();
}

} // namespace

BENCHMARK(BM_Insert10000_Connection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Insert10000_Bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Insert10000HolderPerRow_Connection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenID10000_Connection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenID10000_Bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OfflineScan100000_Connection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OfflineScan100000_Bare)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    PrepareTestEnvironment();
    return RunBenchProgram(argc, argv, TBenchApplication::Core);
}
