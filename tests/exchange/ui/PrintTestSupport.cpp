/*
 * Stands in for the print dialogs in tests: printers are pointed at numbered PDF files, dialog
 * calls are logged, and a scope object installs the fake and later puts the former dialogs back.
 */
#include "PrintTestSupport.h"

#include <QDir>
#include <QPrinter>
#include <QProcess>

void TFakePrintDialogs::PreparePrinter(QPrinter& APrinter)
{
    // Files does not hold this entry yet, so the first printer gets print1.pdf, the second
    // print2.pdf.
    const QString file = QDir(FFolder).filePath(QStringLiteral("print%1.pdf").arg(Files.size() + 1));
    APrinter.setOutputFormat(QPrinter::PdfFormat);
    APrinter.setOutputFileName(file);
    Files << file;
    Orientations << APrinter.pageLayout().orientation();
}

bool TFakePrintDialogs::ExecPrintDialog(QPrinter&, QWidget*)
{
    Calls << QStringLiteral("print");
    return AcceptPrint;
}

void TFakePrintDialogs::ExecPreviewDialog(QPrinter& APrinter, QWidget*, const TPaint& APaint)
{
    Calls << QStringLiteral("preview");
    if (APaint)
        APaint(&APrinter);
}

bool TFakePrintDialogs::ExecPageSetupDialog(QPrinter& APrinter, QWidget*)
{
    Calls << QStringLiteral("pagesetup");
    if (!AcceptPageSetup)
        return false;
    // A default-constructed layout is invalid, so accepting without a chosen one leaves the
    // printer's layout alone.
    if (SetupLayout.isValid())
        APrinter.setPageLayout(SetupLayout);
    return true;
}

TScopedFakePrintDialogs::TScopedFakePrintDialogs(const QString& AFolder)
{
    auto fake = std::make_unique<TFakePrintDialogs>(AFolder);
    // Taken before the move below gives the object away.
    FFake = fake.get();
    FPrevious = TPrintDialogs::SetSole(std::move(fake));
}

TScopedFakePrintDialogs::~TScopedFakePrintDialogs()
{
    TPrintDialogs::SetSole(std::move(FPrevious));
}

QString PdfText(const QString& AFileName)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), AFileName, QStringLiteral("-")});
    // A program that cannot start also ends here, since waitForFinished then returns false.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}
