#include "ExchangeEndToEndSteps.h"

#include "CalendarFrm.h"
#include "EndToEndRun.h"
#include "ExportFrm.h"
#include "FileOptions.h"
#include "GeneralFileOptions.h"
#include "MainFrm.h"
#include "SynchronizeFrm.h"
#include "HasNewSoftVersionPromptFrm.h"
#include "CalendarTaskPaneEndToEndStep.h"
#include "CalendarTaskPaneFram.h"
#include "ImportFrm.h"
#include "LoopbackHttpServer.h"
#include "NewsFrm.h"
#include "ReportBuilderFrm.h"
#include "SchedulerView.h"
#include "XoDBFileBase.h"
#include "XoDxPS.h"
#include "qvCxGrid.h"
#include "qvHtmlPrintSystem.h"
#include "qvPrintDialogs.h"
#include "qvSoftUpdatesUI.h"
#include "qvVersionInfo.h"
#include "qvIdUtils.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QRadioButton>
#include <QTextDocument>
#include <QSaveFile>
#include <QThread>
#include <QTimer>

#include <memory>

namespace {

// Runs the events until APredicate holds or the deadline passes.
template <class F> bool ProcessEventsUntil(F APredicate, int AMilliseconds)
{
    QDeadlineTimer deadline(AMilliseconds);
    while (!APredicate()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    return true;
}

void SynchronizeDialogStep(TEndToEndRun& ARun)
{
    TMainForm* mainForm = ARun.MainForm();
    // pairing stays on this computer during the run
    const TIdUtils::TAddressProvider oldProvider = TIdUtils::SetLocalAddressProvider(&TIdUtils::LoopbackAddressList);
    struct TRestore {
        TIdUtils::TAddressProvider Provider;
        ~TRestore() { TIdUtils::SetLocalAddressProvider(Provider); }
    } restore{oldProvider};

    std::unique_ptr<TSynchronizeForm> form(
        TqvBaseForm::Create<TSynchronizeForm>(mainForm, mainForm ? mainForm->XoDBFileMgr() : nullptr));
    form->show();
    // the run's test reads the own server port and has its phone connect
    // there (another program's pairing on this computer may share the
    // announcement ports)
    ProcessEventsUntil([&] { return form->PairDeviceManager() && form->PairDeviceManager()->TCPPort(0) != 0; }, 30000);
    if (TqvPairDeviceManager* manager = form->PairDeviceManager()) {
        QSaveFile portFile(QDir(ARun.OutputFolder()).filePath(QStringLiteral("SynchronizeDialog.port")));
        if (portFile.open(QIODevice::WriteOnly | QIODevice::Text)) {
            portFile.write(QByteArray::number(manager->TCPPort(0)));
            portFile.commit();
        }
    }
    // the device the run's test brings (PIM_E2E_SYNC_DEVICE), else any; other
    // programs on this computer may pair as well
    const QString expected = qEnvironmentVariable("PIM_E2E_SYNC_DEVICE");
    ProcessEventsUntil(
        [&] {
            QListWidget* list = form->lvManagers();
            return expected.isEmpty() ? list->count() > 0 : !list->findItems(expected, Qt::MatchExactly).isEmpty();
        },
        30000);
    // the list and the buttons settle
    ProcessEventsUntil([] { return false; }, 300);
    ARun.Capture(form.get(), QStringLiteral("SynchronizeDialog"));
    // then the run's test has its phone ask for a synchronisation: the
    // question names the address the request comes from
    const auto askAndCapture = [&](const QString& AAskFile, const QString& ACapture) {
        QSaveFile askFile(QDir(ARun.OutputFolder()).filePath(AAskFile));
        if (askFile.open(QIODevice::WriteOnly | QIODevice::Text)) {
            askFile.write("1");
            askFile.commit();
        }
        ProcessEventsUntil([&] { return form->SyncStatus() == TSynchronizeForm::ssAskedToSync; }, 30000);
        ProcessEventsUntil([] { return false; }, 300);
        ARun.Capture(form.get(), ACapture);
    };
    askAndCapture(QStringLiteral("SynchronizeDialog.ask"), QStringLiteral("SynchronizeQuestion"));
    // the user says No; the phone asks again, under a name that tries to
    // write lines of its own into the question
    form->reject();
    askAndCapture(QStringLiteral("SynchronizeDialog.ask2"), QStringLiteral("SynchronizeHostileQuestion"));
    form->reject();
    form.reset();
}

// The new-version prompt over a version record one build newer than the
// program, with notes that carry markup (shown as typed).
void NewSoftVersionPromptStep(TEndToEndRun& ARun)
{
    const int build = TqvVersionInfo().FileBuildVer() + 1;
    const QString record =
        QStringLiteral("MajorVer=4\r\nMinorVer=21\r\nReleaseVer=0\r\nBuildVer=%1\r\nReleaseDate=20260501\r\n"
                       "FileURL=https://downloads.example.com/organizer/setup-4.21.exe\r\n"
                       "NewsURL=https://www.example.com/organizer/whatsnew.htm\r\n\r\n"
                       "- Faster start-up with large data files.\r\n- Reminders keep their sound.\r\n"
                       "- <b>Markup</b> in notes is shown as typed.")
            .arg(build);
    THasNewSoftVersionPromptForm* form =
        THasNewSoftVersionPromptForm::Execute(std::make_shared<const TLatestSoftVerInfo>(record), ARun.MainForm());
    ProcessEventsUntil([&] { return form->isVisible(); }, 30000);
    ProcessEventsUntil([] { return false; }, 200);
    ARun.Capture(form, QStringLiteral("NewSoftVersionPrompt"));
    delete form;
}

// The window Check for Updates shows while the version record is on its way
// (from a local server that takes the request and answers nothing), grabbed
// and then cancelled as the user would.
void CheckingForSoftUpdatesStep(TEndToEndRun& ARun)
{
    TLoopbackHttpServer server;
    server.SetStalled("/latest.txt");
    QTimer poll;
    bool grabbed = false;
    QElapsedTimer shown;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        auto* checking = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        if (grabbed || !checking || checking->objectName() != QLatin1String("dlgCheckForSoftUpdates") ||
            !checking->isVisible())
            return;
        if (!shown.isValid())
            shown.start();
        if (shown.elapsed() < 300)
            return;
        grabbed = true;
        ARun.Capture(checking, QStringLiteral("CheckingForSoftUpdates"));
        checking->cancel();
    });
    poll.start(50);
    TCheckForSoftUpdatesUI::ExecuteCheck(server.Url(QStringLiteral("/latest.txt")), ARun.MainForm());
}

// The news window over a sample entry whose texts carry markup (shown as typed).
void NewsWindowStep(TEndToEndRun& ARun)
{
    auto news = std::make_shared<TqvNewsEntry>();
    news->SetID(2026050101);
    news->SetTitle(QStringLiteral("Corvellan Organizer news"));
    news->SetContent(QStringLiteral("The mobile version now synchronises desktop notes.\r\n\r\n"
                                    "Pair your phone in File > Synchronize. <b>Markup</b> stays as typed."));
    news->SetURLTitle(QStringLiteral("Read more about the mobile version..."));
    news->SetURL(QStringLiteral("https://www.example.com/organizer/mobile.htm"));
    TNewsForm* form = TNewsForm::Execute(news, ARun.MainForm());
    ProcessEventsUntil([&] { return form->isVisible(); }, 30000);
    ProcessEventsUntil([] { return false; }, 200);
    ARun.Capture(form, QStringLiteral("NewsWindow"));
    delete form;
}

} // namespace

// The export wizard over the file's contacts (every contact the range) with
// a CSV target in the run's output folder: its first step, or its second.
void ShowExportWizard(TEndToEndRun& ARun, bool ASecondStep, const QString& AName)
{
    constexpr int32_t ContactKind = 1;
    std::unique_ptr<TExportForm> form(TqvBaseForm::Create<TExportForm>(ARun.MainForm(), ContactKind, QString(),
                                                                       TIntegerDynArray{}, nullptr, nullptr, NullID));
    form->edtExportToFile()->setText(QDir(ARun.OutputFolder()).filePath(QStringLiteral("Contacts.csv")));
    form->show();
    if (ASecondStep)
        form->btnNextClick();
    ARun.Capture(form.get(), AName);
}

// The import wizard's mapping step over a small contacts file written to the
// run's output folder.
void ImportWizardMappingStep(TEndToEndRun& ARun)
{
    constexpr int32_t ContactKind = 1;
    const QString fileName = QDir(ARun.OutputFolder()).filePath(QStringLiteral("ImportContacts.csv"));
    QFile file(fileName);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write("Full Name,Company,Job Title,E-mail,Business Phone,Shoe Size\r\n"
                   "Ada Lovelace,Analytical Engines,Programmer,ada@example.com,555-0100,38\r\n"
                   "Grace Hopper,Navy,Rear Admiral,grace@example.com,555-0101,37\r\n");
        file.close();
    }
    std::unique_ptr<TImportForm> form(TqvBaseForm::Create<TImportForm>(ARun.MainForm(), ContactKind, NullID));
    form->edtImportFile()->setText(fileName);
    form->actRestoreFieldMappingAsDefaultExecute();
    form->show();
    form->actNextStepExecute();
    ProcessEventsUntil([] { return false; }, 200);
    ARun.Capture(form.get(), QStringLiteral("ImportWizardMapping"));
}

// The report builder over the file's contacts, as File > Print opens it.
static void ReportBuilderStep(TEndToEndRun& ARun)
{
    constexpr int32_t ContactKind = 1;
    THtmlPrintSystem* printSystem = THtmlPrintSystem::ForWindow(ARun.MainForm());
    std::unique_ptr<TReportBuilderForm> form(TqvBaseForm::Create<TReportBuilderForm>(
        ARun.MainForm(), printSystem, ContactKind, TIntegerDynArray{}, nullptr, nullptr, NullID, QString()));
    form->show();
    ProcessEventsUntil([&] { return form->isVisible(); }, 30000);
    ARun.Capture(form.get(), QStringLiteral("ReportBuilder"));
    form->btnCancelClick();
}

// Shows APrinter's preview of what APaint draws (titled ATitle when one is
// given), lets its pages settle and captures it as AName.
static void CapturePreview(TEndToEndRun& ARun, QPrinter& APrinter, const QString& ATitle, const QString& AName,
                           const TPrintDialogs::TPaint& APaint)
{
    std::unique_ptr<QPrintPreviewDialog> preview(TPrintDialogs::CreatePreviewDialog(APrinter, ARun.MainForm(), APaint));
    if (!ATitle.isEmpty())
        preview->setWindowTitle(ATitle);
    preview->resize(900, 700);
    preview->show();
    ProcessEventsUntil([&] { return preview->isVisible(); }, 30000);
    ProcessEventsUntil([] { return false; }, 500);
    ARun.Capture(preview.get(), AName);
    preview->close();
}

// The print preview of the contacts' report: built and loaded as File >
// Print Preview does, then shown in the preview window.
static void PrintPreviewStep(TEndToEndRun& ARun)
{
    constexpr int32_t ContactKind = 1;
    THtmlPrintSystem* printSystem = THtmlPrintSystem::ForWindow(ARun.MainForm());
    {
        std::unique_ptr<TReportBuilderForm> form(TqvBaseForm::Create<TReportBuilderForm>(
            ARun.MainForm(), printSystem, ContactKind, TIntegerDynArray{}, nullptr, nullptr, NullID, QString()));
        form->rbAll()->setChecked(true);
        form->show();
        form->btnOKClick();
        ProcessEventsUntil([&] { return form->result() != 0; }, 30000);
    }
    if (!printSystem->Ready() || !printSystem->Document())
        return;
    QPrinter printer(QPrinter::HighResolution);
    QPointer<QTextDocument> document(printSystem->Document());
    CapturePreview(ARun, printer, QString(), QStringLiteral("PrintPreview"), [document](QPrinter* APrinter) {
        if (document)
            document->print(APrinter);
    });
    printSystem->Navigate(QLatin1String(THtmlPrintSystem::BlankURL));
}

// The print preview of the calendar page's month as its scheduler prints,
// under its month and year heading (the window is titled with the heading).
static void CalendarPrintPreviewStep(TEndToEndRun& ARun)
{
    TXoDBFileBase* file = TXoDBFileBase::Sole(false);
    TFileOptions* options = TFileOptions::Sole(false);
    if (!file || !file->Active() || !options || !options->Loaded())
        return;
    TGeneralFileOptions* general = options->GeneralFileOptionsObj();
    const TCalendarViewKind savedKind = general->CalendarViewKind();
    general->SetCalendarViewKind(TCalendarViewKind::cvkMonth);
    {
        std::unique_ptr<TCalendarForm> page(TqvBaseForm::Create<TCalendarForm>(nullptr));
        page->resize(1024, 700);
        page->show();
        QCoreApplication::processEvents();
        QPointer<TSchedulerView> scheduler(page->schdlrMain());
        const QFont font = scheduler->font();
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageOrientation(QPageLayout::Landscape);
        CapturePreview(ARun, printer, TXoDxPS::SchedulerHeading(*scheduler), QStringLiteral("CalendarPrintPreview"),
                       [scheduler, font](QPrinter* APrinter) {
                           if (scheduler)
                               TXoDxPS::PaintComponent(scheduler, *APrinter, font);
                       });
    }
    general->SetCalendarViewKind(savedKind);
}

// The print preview of the calendar's task pane list as the component
// printer prints it: a table of the pane's columns and tasks.
static void TaskPanePrintPreviewStep(TEndToEndRun& ARun)
{
    const TShownCalendarTaskPane shown = ShowCalendarTaskPane();
    if (!shown.Host)
        return;
    TCalendarTaskPaneFrame* pane = shown.Pane;
    QPointer<QObject> list(pane->grdList());
    const QFont font = pane->grdList()->font();
    QPrinter printer(QPrinter::ScreenResolution);
    CapturePreview(ARun, printer, QString(), QStringLiteral("TaskPanePrintPreview"), [list, font](QPrinter* APrinter) {
        if (list)
            TXoDxPS::PaintComponent(list, *APrinter, font);
    });
}

void RegisterExchangeEndToEndSteps()
{
    TEndToEndRun::RegisterStep(QStringLiteral("SynchronizeDialog"), &SynchronizeDialogStep);
    TEndToEndRun::RegisterStep(QStringLiteral("NewSoftVersionPrompt"), &NewSoftVersionPromptStep);
    TEndToEndRun::RegisterStep(QStringLiteral("CheckingForSoftUpdates"), &CheckingForSoftUpdatesStep);
    TEndToEndRun::RegisterStep(QStringLiteral("NewsWindow"), &NewsWindowStep);
    RegisterAdsEndToEndStep();
    TEndToEndRun::RegisterStep(QStringLiteral("ExportWizard"), [](TEndToEndRun& ARun) {
        ShowExportWizard(ARun, false, QStringLiteral("ExportWizard"));
    });
    TEndToEndRun::RegisterStep(QStringLiteral("ExportWizardRange"), [](TEndToEndRun& ARun) {
        ShowExportWizard(ARun, true, QStringLiteral("ExportWizardRange"));
    });
    TEndToEndRun::RegisterStep(QStringLiteral("ImportWizardMapping"), &ImportWizardMappingStep);
    TEndToEndRun::RegisterStep(QStringLiteral("ReportBuilder"), &ReportBuilderStep);
    TEndToEndRun::RegisterStep(QStringLiteral("PrintPreview"), &PrintPreviewStep);
    TEndToEndRun::RegisterStep(QStringLiteral("CalendarPrintPreview"), &CalendarPrintPreviewStep);
    TEndToEndRun::RegisterStep(QStringLiteral("TaskPanePrintPreview"), &TaskPanePrintPreviewStep);
}
