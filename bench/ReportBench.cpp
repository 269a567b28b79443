// bench-libs: exchange_ui exchange
//
// A report of 5,000 contacts printed to a PDF file: the exporter writes the
// report file through the HTML writer (the shipped template), the HTML print
// system loads it from the event loop and prints it (the print dialog
// answered at once, the printer set to PDF), beside a bare QTextDocument that
// is given the same HTML and printed to PDF. Run a Release build and compare
// BM_Report_PrintSystem with BM_Report_BareTextDocument; the aim is within
// 1.5x.

#include "BenchMain.h"
#include "DateTimeCore.h"
#include "ExportFieldFormatter.h"
#include "Exporter.h"
#include "HtmlFileWriter.h"
#include "MemDataSet.h"
#include "qvHtmlPrintSystem.h"
#include "qvPrintDialogs.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextDocument>

#include <memory>

namespace {

constexpr int kRows = 5000;

TMemDataSet& Contacts()
{
    static TMemDataSet* data = [] {
        auto* set = new TMemDataSet();
        set->FieldDefs().Add(QStringLiteral("C_ID"), TFieldType::ftInteger);
        set->FieldDefs().Add(QStringLiteral("C_Name"), TFieldType::ftString, 100);
        set->FieldDefs().Add(QStringLiteral("C_Email"), TFieldType::ftString, 100);
        set->FieldDefs().Add(QStringLiteral("C_WebPage"), TFieldType::ftString, 100);
        set->FieldDefs().Add(QStringLiteral("C_Birthday"), TFieldType::ftDateTime);
        set->CreateDataSet();
        for (int i = 0; i < kRows; ++i)
            set->AppendRecord({i + 1, QStringLiteral("Contact %1 <Jr.>").arg(i),
                               QStringLiteral("contact%1@example.com").arg(i),
                               QStringLiteral("https://example.com/%1").arg(i),
                               EncodeDate(1950 + i % 50, 1 + i % 12, 1 + i % 28)});
        return set;
    }();
    return *data;
}

const TExportableFieldInfoDynArray& Fields()
{
    static const TExportableFieldInfoDynArray fields{
        {QStringLiteral("C_Name"), QStringLiteral("Name"), QString(), 120},
        {QStringLiteral("C_Email"), QStringLiteral("E-mail"), QString(), 120},
        {QStringLiteral("C_WebPage"), QStringLiteral("Web page"), QString(), 120},
        {QStringLiteral("C_Birthday"), QStringLiteral("Birthday"), QString(), 80}};
    return fields;
}

// The print dialog answers at once; printers write PDF.
class TPdfDialogs : public TPrintDialogs {
public:
    explicit TPdfDialogs(QString AFile) : FFile(std::move(AFile)) {}
    void PreparePrinter(QPrinter& APrinter) override
    {
        APrinter.setOutputFormat(QPrinter::PdfFormat);
        APrinter.setOutputFileName(FFile);
    }
    bool ExecPrintDialog(QPrinter&, QWidget*) override { return true; }

private:
    QString FFile;
};

void WriteReport(const QString& AFile)
{
    TExportFieldFormatter formatter(QStringLiteral("T_Contact"));
    THtmlFileWriter writer(AFile, false, QStringLiteral("Contacts"), QStringLiteral(PIM_REPORT_TEMPLATE));
    TExporter::Execute(1, QStringLiteral("TContact"), Contacts(), nullptr, formatter, writer, Fields(), nullptr,
                       std::make_unique<TExportInfoHelper>(1, true));
}

void BM_Report_PrintSystem(benchmark::State& AState)
{
    QTemporaryDir dir;
    const QString report = dir.filePath(QStringLiteral("Contacts.htm"));
    auto previous = TPrintDialogs::SetSole(std::make_unique<TPdfDialogs>(dir.filePath(QStringLiteral("r.pdf"))));
    THtmlPrintSystem system(nullptr);
    Contacts(); // the rows are made once, outside the timing
    for (auto _ : AState) {
        WriteReport(report);
        system.Print(report);
        QDeadlineTimer deadline(600000);
        while (!(system.Ready() && system.URL() == QLatin1String(THtmlPrintSystem::BlankURL)) &&
               !deadline.hasExpired())
            QCoreApplication::processEvents();
    }
    TPrintDialogs::SetSole(std::move(previous));
    AState.SetItemsProcessed(AState.iterations() * kRows);
}

void BM_Report_BareTextDocument(benchmark::State& AState)
{
    QTemporaryDir dir;
    const QString report = dir.filePath(QStringLiteral("Contacts.htm"));
    WriteReport(report);
    QFile file(report);
    if (!file.open(QIODevice::ReadOnly))
        AState.SkipWithError("cannot read");
    const QString html = QString::fromUtf8(file.readAll());
    for (auto _ : AState) {
        QTextDocument document;
        document.setHtml(html);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("bare.pdf")));
        document.print(&printer);
    }
    AState.SetItemsProcessed(AState.iterations() * kRows);
}

} // namespace

BENCHMARK(BM_Report_PrintSystem)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Report_BareTextDocument)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBenchProgram(argc, argv, TBenchApplication::Widgets);
}
