#pragma once

// The print, print-preview and page-setup dialogs that the HTML print system
// and the component printer open, behind one replaceable object: tests put in
// one that answers at once and sends the output to a PDF file, so no dialog
// ever waits for a person. Every printer is handed to PreparePrinter before it
// prints or is previewed.

#include <QString>

#include <functional>
#include <memory>

class QPrinter;
class QPrintPreviewDialog;
class QWidget;

class TPrintDialogs {
public:
    using TPaint = std::function<void(QPrinter* APrinter)>;

    virtual ~TPrintDialogs() = default;

    // Called on a printer before it prints or is previewed; the default
    // leaves it as it is.
    virtual void PreparePrinter(QPrinter& APrinter);
    // QPrintDialog: true when the user chose to print.
    virtual bool ExecPrintDialog(QPrinter& APrinter, QWidget* AParent);
    // QPrintPreviewDialog, modal; APaint draws the pages.
    virtual void ExecPreviewDialog(QPrinter& APrinter, QWidget* AParent, const TPaint& APaint);
    // The page setup that fits the printer (TqvPageSetupForm): true when the
    // user accepted the settings.
    virtual bool ExecPageSetupDialog(QPrinter& APrinter, QWidget* AParent);

    // The preview window over APrinter, not yet shown (owned by the caller).
    static QPrintPreviewDialog* CreatePreviewDialog(QPrinter& APrinter, QWidget* AParent, const TPaint& APaint);

    // The dialogs in use: the real ones unless replaced.
    static TPrintDialogs& Sole();
    // Puts AValue in place (nullptr: the real ones) and gives the previous back.
    static std::unique_ptr<TPrintDialogs> SetSole(std::unique_ptr<TPrintDialogs> AValue);
};
