/*
 * Opens the print, preview and page-setup dialogs through virtual methods of one object kept in a
 * function-local slot. Sole reads the slot and SetSole swaps its content, so a substitute's
 * overrides take effect at the next call through Sole. The preview path builds its window in a
 * static method, then runs it modally and deletes it.
 */
#include "qvPrintDialogs.h"

#include "qvPageSetupFrm.h"
#include "qvUIUtils.h"

#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {

std::unique_ptr<TPrintDialogs>& Slot()
{
    static std::unique_ptr<TPrintDialogs> dialogs = std::make_unique<TPrintDialogs>();
    return dialogs;
}

} // namespace

void TPrintDialogs::PreparePrinter(QPrinter&) {}

bool TPrintDialogs::ExecPrintDialog(QPrinter& APrinter, QWidget* AParent)
{
    QPrintDialog dialog(&APrinter, AParent);
    return dialog.exec() == QDialog::Accepted;
}

void TPrintDialogs::ExecPreviewDialog(QPrinter& APrinter, QWidget* AParent, const TPaint& APaint)
{
    std::unique_ptr<QPrintPreviewDialog> dialog(CreatePreviewDialog(APrinter, AParent, APaint));
    dialog->exec();
}

bool TPrintDialogs::ExecPageSetupDialog(QPrinter& APrinter, QWidget* AParent)
{
    return TqvPageSetupForm::Execute(APrinter, AParent);
}

QPrintPreviewDialog* TPrintDialogs::CreatePreviewDialog(QPrinter& APrinter, QWidget* AParent, const TPaint& APaint)
{
    auto* dialog = new QPrintPreviewDialog(&APrinter, AParent);
    dialog->setObjectName(QStringLiteral("PrintPreviewDialog"));
    // APaint is captured by copy, so repaints do not depend on the caller's function object
    // staying alive.
    TUIUtils::ConnectGuarded(dialog, &QPrintPreviewDialog::paintRequested, dialog, [APaint](QPrinter* APrinter) {
        if (APaint)
            APaint(APrinter);
    });
    return dialog;
}

TPrintDialogs& TPrintDialogs::Sole()
{
    return *Slot();
}

std::unique_ptr<TPrintDialogs> TPrintDialogs::SetSole(std::unique_ptr<TPrintDialogs> AValue)
{
    std::unique_ptr<TPrintDialogs> previous = std::move(Slot());
    // The slot must not stay empty, because Sole dereferences it unchecked.
    Slot() = AValue ? std::move(AValue) : std::make_unique<TPrintDialogs>();
    return previous;
}
