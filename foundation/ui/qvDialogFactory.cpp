/*
 * Builds file dialogs that are ready to run but not yet shown. Each public creator for a kind of
 * file picks an option set, a filter text from the store and a default extension, and passes them
 * through Make to CreateOpenDialog, which hands CreateDialog a lambda that constructs the wanted
 * class. CreateDialog settles the parent and copies options, filter and folder into the new
 * object. The caller then sets what else it needs and calls Execute.
 */
#include "qvDialogFactory.h"

#include "qvMultiLang.h"
#include "qvUIUtils.h"

#include <QCoreApplication>
#include <QDir>

namespace {

// The store is asked again on each call, while a dialog keeps the filter text it was given when it
// was made.
const TqvRSStore& Store()
{
    return *TqvRSStore::Sole();
}

// Serves save dialogs as well, since CreateOpenDialog uses T just for the class to construct. T
// must derive from TqvFileDialog, or the static_cast behind it is invalid. An empty ADefaultExt
// leaves the dialog without a default suffix.
template <class T>
T* Make(QObject* AOwner, const QString& AInitialDir, TOpenOptions AOptions, const QString& AFilter,
        const QString& ADefaultExt)
{
    T* dialog = TDialogFactory::CreateOpenDialog<T>(AOwner, AInitialDir, AOptions, AFilter);
    dialog->SetDefaultExt(ADefaultExt);
    return dialog;
}

} // namespace

TOpenOptions TDialogFactory::OpenOptions()
{
    // ofFileMustExist makes DoExecute choose Qt's ExistingFile mode.
    return {TOpenOption::ofHideReadOnly, TOpenOption::ofPathMustExist, TOpenOption::ofFileMustExist,
            TOpenOption::ofEnableSizing};
}

TOpenOptions TDialogFactory::SaveOptions()
{
    // Without ofOverwritePrompt, DoExecute turns off Qt's question before an existing file is
    // replaced.
    return {TOpenOption::ofOverwritePrompt, TOpenOption::ofHideReadOnly, TOpenOption::ofPathMustExist,
            TOpenOption::ofEnableSizing};
}

TqvFileDialog* TDialogFactory::CreateDialog(QObject* AOwner, const QString& AInitialDir, TOpenOptions AOptions,
                                            const std::function<TqvFileDialog*(QObject*)>& AMake,
                                            const QString& AFilter)
{
    // The parent also decides which window the dialog opens over, because OwnerWindow looks for
    // the form of parent().
    QObject* owner = AOwner ? AOwner : static_cast<QObject*>(TUIUtils::GetOwner(nullptr));
    if (!owner)
        owner = QCoreApplication::instance();
    TqvFileDialog* dialog = AMake(owner);
    dialog->SetOptions(AOptions);
    dialog->SetFilter(AFilter);
    if (!AInitialDir.isEmpty()) {
        QString dir = QDir::cleanPath(AInitialDir);
        // The size test keeps the root: "/" stays "/", while "/data/in/" ends as "/data/in".
        while (dir.size() > 1 && (dir.endsWith(QLatin1Char('/')) || dir.endsWith(QLatin1Char('\\'))))
            dir.chop(1);
        dialog->SetInitialDir(dir);
    }
    return dialog;
}

TqvOpenDialog* TDialogFactory::CreateOpenAllFilesDialog(QObject* AOwner, const QString& AInitialDir, bool AMultiSelect)
{
    // DoExecute tests multi-selection before ofFileMustExist, so adding the option to the set is
    // enough.
    TOpenOptions options = OpenOptions();
    if (AMultiSelect)
        options.Include(TOpenOption::ofAllowMultiSelect);
    return Make<TqvOpenDialog>(AOwner, AInitialDir, options, Store().OpenAllFilesDialogFilter(), QString());
}

TqvOpenDialog* TDialogFactory::CreateOpenCSVFileDialog(QObject* AOwner, const QString& AInitialDir)
{
    return Make<TqvOpenDialog>(AOwner, AInitialDir, OpenOptions(), Store().OpenCSVFileDialogFilter(),
                               QStringLiteral("csv"));
}

TqvOpenPictureDialog* TDialogFactory::CreateOpenPictureDialog(QObject* AOwner, const QString& AInitialDir)
{
    return Make<TqvOpenPictureDialog>(AOwner, AInitialDir, OpenOptions(), Store().OpenPictureDialogFilter(), QString());
}

TqvOpenDialog* TDialogFactory::CreateOpenRichViewSupportedFileDialog(QObject* AOwner, const QString& AInitialDir)
{
    return Make<TqvOpenDialog>(AOwner, AInitialDir, OpenOptions(), Store().OpenRichViewSupportedFileDialogFilter(),
                               QStringLiteral("rtf"));
}

TqvOpenDialog* TDialogFactory::CreateOpenTextFileDialog(QObject* AOwner, const QString& AInitialDir)
{
    return Make<TqvOpenDialog>(AOwner, AInitialDir, OpenOptions(), Store().OpenTextFileDialogFilter(),
                               QStringLiteral("txt"));
}

TqvOpenDialog* TDialogFactory::CreateOpenSoundFileDialog(QObject* AOwner, const QString& AInitialDir)
{
    return Make<TqvOpenDialog>(AOwner, AInitialDir, OpenOptions(), Store().OpenSoundFileDialogFilter(),
                               QStringLiteral("wav"));
}

TqvSaveDialog* TDialogFactory::CreateSaveAsDialog(QObject* AOwner, const QString& AInitialDir)
{
    // With no default extension, a name typed without a suffix is not given one.
    return Make<TqvSaveDialog>(AOwner, AInitialDir, SaveOptions(), Store().OpenAllFilesDialogFilter(), QString());
}

TqvSaveDialog* TDialogFactory::CreateSaveCSVFileDialog(QObject* AOwner, const QString& AInitialDir)
{
    return Make<TqvSaveDialog>(AOwner, AInitialDir, SaveOptions(), Store().OpenCSVFileDialogFilter(),
                               QStringLiteral("csv"));
}

TqvSaveDialog* TDialogFactory::CreateSaveHtmlFileDialog(QObject* AOwner, const QString& AInitialDir)
{
    return Make<TqvSaveDialog>(AOwner, AInitialDir, SaveOptions(), Store().OpenHtmlFileDialogFilter(),
                               QStringLiteral("htm"));
}

TqvSaveDialog* TDialogFactory::CreateSaveRichViewSupportedFileDialog(QObject* AOwner, const QString& AInitialDir)
{
    return Make<TqvSaveDialog>(AOwner, AInitialDir, SaveOptions(), Store().OpenRichViewSupportedFileDialogFilter(),
                               QStringLiteral("rtf"));
}

TqvSaveDialog* TDialogFactory::CreateSaveTextFileDialog(QObject* AOwner, const QString& AInitialDir)
{
    // The name "notes" typed without a suffix becomes "notes.txt".
    return Make<TqvSaveDialog>(AOwner, AInitialDir, SaveOptions(), Store().OpenTextFileDialogFilter(),
                               QStringLiteral("txt"));
}
