/*
 * Builds ready-to-run file dialogs by adding product filters and default extensions to what the
 * base factory creates. Each method returns the dialog without executing it, so the caller can
 * still adjust it and then reads the chosen name from it.
 */
#include "XoDialogFactory.h"

#include "ConnectDialogRules.h"
#include "XoMultiLang.h"

TqvOpenDialog* TXoDialogFactory::CreateOpenXoBackupFileDialog(QObject* AOwner, const QString& AInitialDir)
{
    TqvOpenDialog* dialog =
        CreateOpenDialog(AOwner, AInitialDir, OpenOptions(), TXoDialogFilters::OpenXoBackupFileFilter());
    // The creation call takes the filter but no extension, so the extension is set afterwards.
    dialog->SetDefaultExt(TXoDialogFilters::XoBackupFileDefaultExt());
    return dialog;
}

TqvSaveDialog* TXoDialogFactory::CreateSaveXoBackupFileDialog(QObject* AOwner, const QString& AInitialDir)
{
    TqvSaveDialog* dialog =
        CreateSaveDialog(AOwner, AInitialDir, SaveOptions(), TXoDialogFilters::SaveXoBackupFileFilter());
    dialog->SetDefaultExt(TXoDialogFilters::XoBackupFileDefaultExt());
    return dialog;
}

TqvSaveDialog* TXoDialogFactory::CreateSaveXoFileDialog(QObject* AOwner, const QString& AInitialDir)
{
    TqvSaveDialog* dialog = CreateSaveDialog(AOwner, AInitialDir, SaveOptions(), TXoDialogFilters::SaveXoFileFilter());
    // This dialog gets its own title, which tells the user that a new file is being made; the
    // other three keep theirs.
    dialog->SetTitle(TXoRSStore::Sole()->DialogTitleForNewFile());
    dialog->SetDefaultExt(TXoDialogFilters::SaveXoFileDefaultExt());
    return dialog;
}

TqvOpenDialog* TXoDialogFactory::CreateOpenHolidayFileDialog(QObject* AOwner, const QString& AInitialDir)
{
    TqvOpenDialog* dialog =
        CreateOpenDialog(AOwner, AInitialDir, OpenOptions(), TXoDialogFilters::OpenHolidayFileFilter());
    dialog->SetDefaultExt(TXoDialogFilters::HolidayFileDefaultExt());
    return dialog;
}
