#include "Program.h"

#include "DesktopStickyNoteManager.h"
#include "EditorsUIRegistration.h"
#include "ExchangeRegistration.h"
#include "ExchangeUIRegistration.h"
#include "ImagesFrm.h"
#include "MainFrm.h"
#include "Options.h"
#include "ProgramPicture.h"
#include "RecordsRegistration.h"
#include "ReminderFrm.h"
#include "ShellUIRegistration.h"
#include "ViewsRegistration.h"
#include "ViewsUIRegistration.h"
#include "XoDBFileBase.h"
#include "XoDBFileMgr.h"
#include "XoDBFileMgrServices.h"
#include "XoDBFileServices.h"
#include "XoDataFilesRegistration.h"
#include "XoStartupUtils.h"
#include "qvApplication.h"
#include "qvBaseFrm.h"
#include "qvDataSchema.h"
#include "qvFileUtils.h"
#include "qvImagesFrm.h"
#include "qvMultiLang.h"
#include "qvSole.h"
#include "qvUniqueAppInstance.h"

#include <QApplication>
#include <QPointer>
#include <QThreadPool>

#include <memory>

namespace {

// The lower layers' start-up registrations, lowest first.
void RegisterProgramUnits()
{
    RegisterXoDataFileUnits();
    RegisterRecordUnits();
    TOptions::RegisterOptions();
    TXoDBFileMgr::RegisterAutoBackup();
    RegisterViewUnits();
    RegisterExchangeUnits();
}

// Every user-interface registration, lowest layer first: up to the shell's own
// services, then the layers above the shell, which fill the shell's
// registries (the record views: the null page; the exchange: the synchronise
// dialog).
void RegisterProgramUIUnits()
{
    RegisterUIUnitsThroughShell();
    RegisterViewUIUnits();
    RegisterEditorsUIUnits();
    RegisterExchangeUIUnits();
}

// Undoes the registrations and frees the singletons, last made first.
void EndProgram()
{
    TUniqueAppInstance::FreeInstance();
    UnregisterExchangeUIUnits();
    UnregisterEditorsUIUnits();
    UnregisterExchangeUnits();
    UnregisterViewUnits();
    UnregisterRecordUnits();
    TXoDBFileMgrServices::Clear();
    TXoDBFileServices::Clear();
    TXoDBFileBase::RegisterSoleClass(nullptr);
    // work handed to other threads ends before the singletons go
    QThreadPool::globalInstance()->waitForDone();
    TSoleRegistry::FreeAll();
}

} // namespace

int RunProgram(int& AArgc, char** AArgv, const TMainFormCreated& AMainFormCreated)
{
    // The display percentage scales the whole program: it is set before the
    // application object exists.
    TqvBaseForm::SetInitialAppDpiPercent(StartupDpiPercent(*TOptions::Sole()));
    // (the application object stops any error that reaches the event loop)
    TqvApplication app(AArgc, AArgv);
    // The main window's end ends the program, not the last window that closes
    // (the start and login dialogs of a hidden start are windows too).
    QApplication::setQuitOnLastWindowClosed(false);
    // every window's title bar and the taskbar show the program's picture
    QApplication::setWindowIcon(ProgramIcon());

    RegisterProgramUnits();
    RegisterProgramUIUnits();
    LeaveSignalsToTheProgram();

    // No window before this: a later instance only wakes the running one.
    if (!TOptions::Sole()->AllowMultipleInstances() &&
        TUniqueAppInstance::Existed(QString::fromLatin1(UniqueAppKey), false, false)) {
        EndProgram();
        return 0;
    }

    TqvMultiLang::Sole()->Localize();
    TqvDataSchema::Sole();
    ApplyStartupFormatSettings(*TOptions::Sole());
    UpdateAppTitle();
    const bool showMainForm = !RequireHiddenStart(QApplication::arguments().mid(1), *TOptions::Sole());

    {
        // The long-lived forms, in their order: the main window, the two
        // picture forms and the reminder window. (The rich-text style is the
        // documents' own.)
        QPointer<TMainForm> mainForm = TqvBaseForm::Create<TMainForm>(showMainForm);
        std::unique_ptr<TqvImagesForm> qvImagesForm(TqvBaseForm::Create<TqvImagesForm>());
        std::unique_ptr<TImagesForm> imagesForm(TqvBaseForm::Create<TImagesForm>());
        std::unique_ptr<TReminderForm> reminderForm(TqvBaseForm::Create<TReminderForm>());
        TMainForm::SetReminderWindowGetter([form = reminderForm.get()]() -> QWidget* { return form; });
        // The desktop notes' windows follow the open data file.
        auto desktopStickyNotes = std::make_unique<TDesktopStickyNoteManager>();
        // The windows go, the main window first (ShutDown runs once), the
        // others in the reverse order of their making.
        auto closeWindows = [&] {
            TUniqueAppInstance::SetMessageHandler({});
            delete mainForm.data(); // a window that did not close goes now
            TMainForm::SetReminderWindowGetter({});
            desktopStickyNotes.reset();
            reminderForm.reset();
            imagesForm.reset();
            qvImagesForm.reset();
        };
        // Without a display the session ends as at SIGTERM, but asks nothing
        // (the data file is closed as at the end of a session: a protected
        // file encrypted as it is); the platform then ends the process, from
        // inside whatever work was running, which never returns: what such
        // work holds in clear (a decrypted copy at its password prompt) goes
        // first.
        TqvBaseForm::SetDisplayLostAction([&] {
            TPrivateWorkPath::RemoveAll();
            if (mainForm)
                mainForm->ShutDown(true, true);
            closeWindows();
            EndProgram();
        });
        QObject::connect(mainForm, &QObject::destroyed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
        TUniqueAppInstance::SetMessageHandler([mainForm](bool AQuitApp) {
            if (!mainForm)
                return;
            if (AQuitApp)
                mainForm->close();
            else
                mainForm->BringToFront();
        });
        if (AMainFormCreated)
            AMainFormCreated(*mainForm);

        if (showMainForm)
            mainForm->show();
        else
            mainForm->OpenLastFile();
        QApplication::exec();

        TqvBaseForm::SetDisplayLostAction({});
        closeWindows();
    }
    EndProgram();
    return 0;
}
