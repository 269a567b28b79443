// bench-libs: exchange views records datafiles dataframework resources foundation platform Firebird::fbclient Qt6::Widgets
//
// Importing contacts from a CSV file (first and last name, e-mail, company,
// business phone, city) into an embedded data file through the importer
// (CSV reader, value parser, contact helper, each record saved through the
// record model with its folder link under the save's save point), beside bare
// prepared inserts of the same values in one transaction in the same program:
// the contact row (every other column as the record model's new contact has
// it) and its folder link, through the Firebird interface alone. Each run
// rolls back. The number of contacts is the benchmark's argument (100,000 as
// asked; a smaller one for a quick look). Run a Release build and compare
// BM_Import_Importer with BM_Import_Bare, interleaved, with repetitions; the
// aim is at least 0.5x the bare throughput (within 2x of its time), clearly
// inside it (about 1.5x). BM_Import_ReadCsv and BM_Import_ReadWideEmptyCsv
// time the CSV reader alone: the contacts' file, and a file as wide as an
// import takes that is mostly empty values.

#include "BenchMain.h"
#include "ContactFileBench.h"
#include "CSVFileReader.h"
#include "ImportFieldMapping.h"
#include "Importer.h"
#include "qvFIBConnection.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QUuid>

using namespace contactbench;

namespace {

TContactFile* GFile = nullptr;

const char* const Columns[][2] = {{"First Name", "C_FirstName"}, {"Last Name", "C_LastName"},
                                  {"E-mail", "C_Email"},         {"Company", "C_Company"},
                                  {"Business Phone", "C_BusinessPhone"}, {"City", "C_BusinessCity"}};

QString Value(int ARow, int AColumn)
{
    switch (AColumn) {
    case 0: return QStringLiteral("First%1").arg(ARow);
    case 1: return QStringLiteral("Last%1").arg(ARow);
    case 2: return QStringLiteral("first%1@example.com").arg(ARow);
    case 3: return QStringLiteral("Harbour Works %1").arg(ARow % 97);
    case 4: return QStringLiteral("+1 555 %1").arg(ARow);
    default: return QStringLiteral("Port Elmsley");
    }
}

QString CsvFile(int ARows)
{
    const QString path = GFile->File(QStringLiteral("import-%1.csv").arg(ARows));
    if (QFile::exists(path))
        return path;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the CSV file");
    QStringList header;
    for (const auto& column : Columns)
        header << QLatin1String(column[0]);
    QByteArray text = header.join(QLatin1Char(',')).toUtf8() + "\r\n";
    for (int row = 0; row < ARows; ++row) {
        QStringList values;
        for (int column = 0; column < int(std::size(Columns)); ++column)
            values << Value(row, column);
        text += values.join(QLatin1Char(',')).toUtf8() + "\r\n";
    }
    file.write(text);
    if (!file.commit())
        throw std::runtime_error("cannot write the CSV file");
    return path;
}

class TFixedMapping : public IImportFieldMapping {
public:
    TFixedMapping()
    {
        for (const auto& column : Columns)
            FTargets.insert(QLatin1String(column[0]), QLatin1String(column[1]));
    }
    QString GetTargetFieldName(const QString& ASource) const override { return FTargets.value(ASource); }
    void SetTargetFieldName(const QString& ASource, const QString& ATarget) override { FTargets.insert(ASource, ATarget); }

private:
    QHash<QString, QString> FTargets;
};

void BM_Import_Importer(benchmark::State& AState)
{
    const int rows = int(AState.range(0));
    const QString path = CsvFile(rows);
    int32_t kind = TContact::InfoClass()->InfoTypeID();
    for (auto _ : AState) {
        // The whole run inside an outer level that is rolled back afterwards.
        TqvConnectionBase* conn = TXoDBFileBase::Sole()->Conn();
        TqvTransactionScope outer(*conn);
        const TImportResult result =
            TImporter::Execute(std::make_shared<TFixedMapping>(), std::make_shared<TCSVFileReader>(path), nullptr,
                               false, GFile->GroupID(), kind, std::make_shared<TImportOriginalDataParser>(QStringLiteral("V_Contact")));
        if (result.ImportedCount != rows)
            AState.SkipWithError("not every contact came in");
        AState.PauseTiming();
        outer.Rollback();
        AState.ResumeTiming();
    }
    AState.SetItemsProcessed(AState.iterations() * rows);
}

void BM_Import_Bare(benchmark::State& AState)
{
    const int rows = int(AState.range(0));
    auto* conn = static_cast<TqvFIBConnection*>(TXoDBFileBase::Sole()->Conn());
    TFbAttachment& att = conn->Database()->Attachment();
    // The model: the fixture's contact, every column.
    IDataSetSourcePtr model = conn->ExecuteQuery(QStringLiteral("SELECT FIRST 1 * FROM T_Contact"), TqvDataSetType::dstReader);
    TDataSet* row = model->DataSet();
    row->First();
    QStringList names;
    QList<QVariant> values;
    QHash<QString, int> place;
    for (int i = 0; i < row->FieldCount(); ++i) {
        const TField* field = row->Fields()[i];
        place.insert(field->FieldName().toUpper(), i);
        names << field->FieldName();
        values << (field->IsNull() ? QVariant() : field->Value());
    }
    const QString marks = QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(','));
    for (auto _ : AState) {
        TFbTransaction tra = att.StartTransaction();
        TFbStatement insert = att.Prepare(
            tra.Get(), QStringLiteral("INSERT INTO T_Contact (%1) VALUES (%2)").arg(names.join(QLatin1Char(',')), marks));
        TFbStatement link = att.Prepare(
            tra.Get(), QStringLiteral("INSERT INTO T_InfoFolder (C_InfoTypeID, C_InfoID, C_FolderID) VALUES (?, ?, ?)"));
        TFbStatement key = att.Prepare(tra.Get(), QStringLiteral("SELECT GEN_ID(G_Contact_ID, 1) FROM RDB$DATABASE"));
        TFbMessage in(insert.InputMetadata());
        TFbMessage linkIn(link.InputMetadata());
        TFbMessage keyOut(key.OutputMetadata());
        for (int r = 0; r < rows; ++r) {
            key.Execute(tra.Get(), nullptr, keyOut.Data());
            const int64_t id = keyOut.IntegerAt(0);
            for (int i = 0; i < int(values.size()); ++i)
                in.SetValue(unsigned(i), values.at(i), TFbTextEncoding::Utf8, att.Get(), tra.Get());
            in.SetValue(unsigned(place.value(QStringLiteral("C_ID"))), qint64(id), TFbTextEncoding::Utf8);
            in.SetValue(unsigned(place.value(QStringLiteral("C_GUID"))),
                        QUuid::createUuid().toString().toUpper(), TFbTextEncoding::Utf8);
            for (int column = 0; column < int(std::size(Columns)); ++column)
                in.SetValue(unsigned(place.value(QString::fromLatin1(Columns[column][1]).toUpper())), Value(r, column),
                            TFbTextEncoding::Utf8);
            insert.Execute(tra.Get(), in.Data());
            linkIn.SetValue(0, TContact::InfoClass()->InfoTypeID(), TFbTextEncoding::Utf8);
            linkIn.SetValue(1, qint64(id), TFbTextEncoding::Utf8);
            linkIn.SetValue(2, GFile->GroupID(), TFbTextEncoding::Utf8);
            link.Execute(tra.Get(), linkIn.Data());
        }
        AState.PauseTiming();
        insert.Free();
        link.Free();
        key.Free();
        tra.Rollback();
        AState.ResumeTiming();
    }
    AState.SetItemsProcessed(AState.iterations() * rows);
}

// The reader alone: loading the contacts' file and reading every value of
// every record.
void BM_Import_ReadCsv(benchmark::State& AState)
{
    const int rows = int(AState.range(0));
    const QString path = CsvFile(rows);
    for (auto _ : AState) {
        TCSVFileReader reader(path);
        qsizetype chars = 0;
        for (reader.First(); !reader.Eof(); reader.Next())
            for (int i = 0; i < reader.GetFieldCount(); ++i)
                chars += reader.GetFieldValue(i).toString().size();
        benchmark::DoNotOptimize(chars);
    }
    AState.SetItemsProcessed(AState.iterations() * rows);
}

// A file as wide as an import takes (1,000 columns) of mostly empty values
// (one in ten holds a word), read whole: the rows are the argument.
void BM_Import_ReadWideEmptyCsv(benchmark::State& AState)
{
    constexpr int Columns = 1000;
    const int rows = int(AState.range(0));
    const QString path = GFile->File(QStringLiteral("wide-%1.csv").arg(rows));
    if (!QFile::exists(path)) {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the CSV file");
        QByteArray text;
        for (int i = 0; i < Columns; ++i)
            text += (i ? ",f" : "f") + QByteArray::number(i);
        text += "\r\n";
        QByteArray line;
        for (int i = 0; i < Columns; ++i)
            line += QByteArray(i ? "," : "") + (i % 10 == 0 ? "word" : "");
        line += "\r\n";
        for (int row = 0; row < rows; ++row)
            text += line;
        file.write(text);
        if (!file.commit())
            throw std::runtime_error("cannot write the CSV file");
    }
    for (auto _ : AState) {
        TCSVFileReader reader(path);
        qsizetype chars = 0;
        for (reader.First(); !reader.Eof(); reader.Next())
            for (int i = 0; i < Columns; i += 10)
                chars += reader.GetFieldValue(i).toString().size();
        benchmark::DoNotOptimize(chars);
    }
    AState.SetItemsProcessed(AState.iterations() * rows);
}

BENCHMARK(BM_Import_ReadCsv)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Import_ReadWideEmptyCsv)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Import_Importer)->Arg(100000)->Arg(3000)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Import_Bare)->Arg(100000)->Arg(3000)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchProgram(argc, argv, TBenchApplication::Widgets, [] {
        TContactFile file(1);
        GFile = &file;
        RunBenchmarks();
        GFile = nullptr;
    });
}
