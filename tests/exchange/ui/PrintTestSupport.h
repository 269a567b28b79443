#pragma once

// Print dialogs for tests: every dialog answers at once, printers write PDF
// files into a folder of the test, and the page setup applies a layout the
// test chose. PDF text is read back with pdftotext.

#include "qvPrintDialogs.h"

#include <QPageLayout>
#include <QStringList>

#include <memory>

class TFakePrintDialogs : public TPrintDialogs {
public:
    explicit TFakePrintDialogs(const QString& AFolder) : FFolder(AFolder) {}

    void PreparePrinter(QPrinter& APrinter) override;
    bool ExecPrintDialog(QPrinter& APrinter, QWidget* AParent) override;
    void ExecPreviewDialog(QPrinter& APrinter, QWidget* AParent, const TPaint& APaint) override;
    bool ExecPageSetupDialog(QPrinter& APrinter, QWidget* AParent) override;

    // "print", "preview", "pagesetup" in the order the dialogs were asked for.
    QStringList Calls;
    // The PDF files written, in order.
    QStringList Files;
    // The orientation of each printer that printed or previewed, in order.
    QList<QPageLayout::Orientation> Orientations;
    // What the page setup applies; accepted unless false.
    QPageLayout SetupLayout;
    bool AcceptPageSetup = true;
    bool AcceptPrint = true;

private:
    QString FFolder;
};

// Puts fake dialogs in place while it lives.
class TScopedFakePrintDialogs {
public:
    explicit TScopedFakePrintDialogs(const QString& AFolder);
    ~TScopedFakePrintDialogs();
    TFakePrintDialogs& operator*() const { return *FFake; }
    TFakePrintDialogs* operator->() const { return FFake; }

private:
    TFakePrintDialogs* FFake;
    std::unique_ptr<TPrintDialogs> FPrevious;
};

// The text of a PDF file as pdftotext gives it (layout kept); empty when it
// cannot be read.
QString PdfText(const QString& AFileName);
