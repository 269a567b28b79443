// bench-libs: exchange
//
// Exporting 100,000 contacts to a CSV file through the exporter (base helper,
// field formatter with priority names and dates, CSV writer with its quoting,
// saved through QSaveFile) beside a plain loop that takes the columns' fields
// once, reads the same data set and writes the same values, joined by commas,
// with a QTextStream. Run a Release build and compare BM_ExportCSV_Exporter with
// BM_ExportCSV_TextStream, interleaved; the aim is within 2x.

#include "BenchMain.h"
#include "CSVFileWriter.h"
#include "DateTimeCore.h"
#include "ExportFieldFormatter.h"
#include "Exporter.h"
#include "MemDataSet.h"
#include "qvTypes.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <vector>

namespace {

// Both benchmarks export one shared in-memory table to a CSV file in a temporary directory, once
// per iteration. The table is built on the first call of Contacts() and kept for the whole
// process, so its cost stays outside the timed loops. Fields() gives both sides the same columns
// in the same order. Opening, writing and closing the file all fall inside the timing.
constexpr int kRows = 100000;

// The set is built by a lambda in a static initializer, so repeated benchmark runs get the same
// rows. It is never freed. Callers share its cursor too, so a reader must rewind before its pass.
TMemDataSet& Contacts()
{
    static TMemDataSet* data = [] {
        auto* set = new TMemDataSet();
        set->FieldDefs().Add(QStringLiteral("C_ID"), TFieldType::ftInteger);
        set->FieldDefs().Add(QStringLiteral("C_Name"), TFieldType::ftString, 100);
        set->FieldDefs().Add(QStringLiteral("C_Email"), TFieldType::ftString, 100);
        set->FieldDefs().Add(QStringLiteral("C_Notes"), TFieldType::ftString, 200);
        set->FieldDefs().Add(QStringLiteral("C_Priority"), TFieldType::ftInteger);
        set->FieldDefs().Add(QStringLiteral("C_Birthday"), TFieldType::ftDateTime);
        set->CreateDataSet();
        // The values exercise the formatting: every name holds a comma, and every third note holds
        // quotes and a line break while the others are null. Days stop at 28 so that each date
        // exists in any month: row 59 gets 4 December 1959.
        for (int i = 0; i < kRows; ++i)
            set->AppendRecord({i + 1, QStringLiteral("Contact %1, Jr.").arg(i),
                               QStringLiteral("contact%1@example.com").arg(i),
                               i % 3 == 0 ? QVariant(QStringLiteral("Met at \"the fair\"\r\nCall back")) : QVariant(),
                               i % 5, EncodeDate(1950 + i % 50, 1 + i % 12, 1 + i % 28)});
        return set;
    }();
    return *data;
}

// C_ID is in the table but not listed here, so neither side is asked to export it.
const TExportableFieldInfoDynArray& Fields()
{
    static const TExportableFieldInfoDynArray fields{
        {QStringLiteral("C_Name"), QStringLiteral("Name"), QString(), 100},
        {QStringLiteral("C_Email"), QStringLiteral("E-mail"), QString(), 100},
        {QStringLiteral("C_Notes"), QStringLiteral("Notes"), QString(), 100},
        {QStringLiteral("C_Priority"), QStringLiteral("Priority"), QString(), 100},
        {QStringLiteral("C_Birthday"), QStringLiteral("Birthday"), QString(), 100}};
    return fields;
}

void BM_ExportCSV_Exporter(benchmark::State& AState)
{
    TMemDataSet& data = Contacts();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Contacts.csv"));
    for (auto _ : AState) {
        // Formatter and writer are made anew in each iteration, so their construction and
        // destruction are timed as well.
        TExportFieldFormatter formatter(QStringLiteral("T_Contact"));
        TCSVFileWriter writer(file);
        TExporter::Execute(1, QStringLiteral("TContact"), data, nullptr, formatter, writer, Fields(), nullptr,
                           std::make_unique<TExportInfoHelper>(1, false));
    }
    AState.SetItemsProcessed(AState.iterations() * kRows);
}

void BM_ExportCSV_TextStream(benchmark::State& AState)
{
    TMemDataSet& data = Contacts();
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("Contacts.csv"));
    for (auto _ : AState) {
        QFile file(fileName);
        // Without the Text flag the device leaves the explicit CR LF line ends as they are.
        if (!file.open(QIODevice::WriteOnly))
            AState.SkipWithError("cannot write");
        // Declared after the file, the stream is destroyed first and flushes its buffer while the
        // file is still open.
        QTextStream out(&file);
        out.setGenerateByteOrderMark(true);
        QStringList texts;
        for (const TExportableFieldInfo& field : Fields())
            texts.append(field.DisplayName);
        out << texts.join(QLatin1Char(',')) << "\r\n";
        // Fields are looked up by name once per iteration, not once per row.
        std::vector<TField*> columns;
        for (const TExportableFieldInfo& field : Fields())
            columns.push_back(&data.FieldByName(field.FieldName));
        // The previous pass left the shared cursor at the end; without this rewind only the header
        // would be written.
        data.First();
        while (!data.Eof()) {
            texts.clear();
            for (const TField* column : columns)
                texts.append(column->AsString());
            out << texts.join(QLatin1Char(',')) << "\r\n";
            data.Next();
        }
    }
    AState.SetItemsProcessed(AState.iterations() * kRows);
}

} // namespace

BENCHMARK(BM_ExportCSV_Exporter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportCSV_TextStream)->Unit(benchmark::kMillisecond);

// No setup function is needed, since the table is made on first use.
int main(int argc, char** argv)
{
    return RunBenchProgram(argc, argv, TBenchApplication::Core);
}
