/*
 * Loads an HTML document and runs print, preview or page setup commands on it. Navigate gives each
 * load a new serial and calls the loader, which answers through ProgressChange and
 * DocumentComplete; answers with an older serial are dropped. DocumentComplete fills the document,
 * tells the ready listeners and runs the command waiting in FTodoCmd. Execute then navigates to
 * the blank page, which ends the cycle because Navigate clears the waiting command.
 */
#include "qvHtmlPrintSystem.h"

#include "qvPrintDialogs.h"
#include "qvUIUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QTextDocument>
#include <QTimer>
#include <QWidget>

namespace {

// The object name under which ForWindow finds the system it made earlier.
const char* const PrintSystemName = "HtmlPrintSystem";

bool IsBlank(const QString& AURL)
{
    return AURL.compare(QLatin1String(THtmlPrintSystem::BlankURL), Qt::CaseInsensitive) == 0;
}

template <class TList> bool Contains(const TList& AList, const void* AKey)
{
    for (const auto& entry : AList)
        if (entry.first == AKey)
            return true;
    return false;
}

// A known key keeps its place in the calling order and only gets the new function.
template <class TList, class TFunc> void Put(TList& AList, const void* AKey, TFunc AListener)
{
    for (auto& entry : AList)
        if (entry.first == AKey) {
            entry.second = std::move(AListener);
            return;
        }
    AList.emplace_back(AKey, std::move(AListener));
}

template <class TList> void Take(TList& AList, const void* AKey)
{
    std::erase_if(AList, [AKey](const auto& AEntry) { return AEntry.first == AKey; });
}

} // namespace

// Without a window the application becomes the parent, matching the owner ForWindow searches. The
// document is a child of this object and is deleted with it.
THtmlPrintSystem::THtmlPrintSystem(QWidget* AParent)
    : QObject(AParent ? static_cast<QObject*>(AParent) : QCoreApplication::instance()), FParentWidget(AParent),
      FDocument(new QTextDocument(this)), FLoader(&THtmlPrintSystem::DefaultLoad)
{
}

THtmlPrintSystem::~THtmlPrintSystem() = default;

THtmlPrintSystem* THtmlPrintSystem::ForWindow(QWidget* AWindow)
{
    QObject* owner = AWindow ? static_cast<QObject*>(AWindow) : QCoreApplication::instance();
    // Only direct children count, so a system belonging to a nested window is not taken for this
    // one.
    if (auto* found =
            owner->findChild<THtmlPrintSystem*>(QLatin1String(PrintSystemName), Qt::FindDirectChildrenOnly))
        return found;
    auto* system = new THtmlPrintSystem(AWindow);
    system->setObjectName(QLatin1String(PrintSystemName));
    return system;
}

QPrinter& THtmlPrintSystem::Printer()
{
    // Made on first use and then kept, so settings from a page setup still hold for later prints.
    if (!FPrinter)
        FPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *FPrinter;
}

void THtmlPrintSystem::SetLoader(TLoader ALoader)
{
    // An empty function would throw when called, so the default takes its place.
    FLoader = ALoader ? std::move(ALoader) : TLoader(&THtmlPrintSystem::DefaultLoad);
}

void THtmlPrintSystem::Navigate(const QString& AURL)
{
    FURL = AURL;
    FReady = false;
    FTodoCmd = cmdNone;
    // Raised before the loader runs, which makes every answer still under way for an earlier load
    // outdated.
    const int serial = ++FSerial;
    FLoader(*this, serial, AURL);
}

void THtmlPrintSystem::Print(const QString& AURL)
{
    Navigate(AURL);
    // Set after Navigate, which clears it. This relies on the loader answering later: a loader
    // that completed inside Navigate would find no command to run.
    FTodoCmd = cmdPrint;
}

void THtmlPrintSystem::PrintPreview(const QString& AURL)
{
    Navigate(AURL);
    FTodoCmd = cmdPrintPreview;
}

void THtmlPrintSystem::Print()
{
    ExecuteOrWait(cmdPrint);
}

void THtmlPrintSystem::PrintPreview()
{
    ExecuteOrWait(cmdPrintPreview);
}

void THtmlPrintSystem::PageSetup()
{
    Navigate(QLatin1String(BlankURL));
    FTodoCmd = cmdPageSetup;
}

void THtmlPrintSystem::ExecuteOrWait(TCommand ACommand)
{
    if (FReady)
        Execute(ACommand);
    else
        FTodoCmd = ACommand;
}

void THtmlPrintSystem::Execute(TCommand ACommand)
{
    TPrintDialogs& dialogs = TPrintDialogs::Sole();
    QPrinter& printer = Printer();
    switch (ACommand) {
    case cmdPrint:
        dialogs.PreparePrinter(printer);
        // Refusing the dialog skips the printing, but the document is still given up below.
        if (dialogs.ExecPrintDialog(printer, FParentWidget))
            FDocument->print(&printer);
        break;
    case cmdPrintPreview: {
        dialogs.PreparePrinter(printer);
        QPointer<QTextDocument> document(FDocument);
        dialogs.ExecPreviewDialog(printer, FParentWidget, [document](QPrinter* APrinter) {
            if (document)
                document->print(APrinter);
        });
        break;
    }
    case cmdPageSetup:
        dialogs.ExecPageSetupDialog(printer, FParentWidget);
        break;
    case cmdNone:
        // Returns early so that having no command leaves the loaded document in place.
        return;
    }
    // Clears the ready flag, so a Print() given right after this waits and then applies to the
    // empty document.
    Navigate(QLatin1String(BlankURL));
}

void THtmlPrintSystem::AddOnReadyListener(const void* AKey, TOnReady AListener)
{
    Put(FOnReadyListeners, AKey, std::move(AListener));
}

void THtmlPrintSystem::RemoveOnReadyListener(const void* AKey)
{
    Take(FOnReadyListeners, AKey);
}

void THtmlPrintSystem::AddOnProgressChangeListener(const void* AKey, TOnProgressChange AListener)
{
    Put(FOnProgressChangeListeners, AKey, std::move(AListener));
}

void THtmlPrintSystem::RemoveOnProgressChangeListener(const void* AKey)
{
    Take(FOnProgressChangeListeners, AKey);
}

void THtmlPrintSystem::ProgressChange(int ASerial, int AProgress, int AProgressMax)
{
    if (ASerial != FSerial)
        return;
    // a listener may remove itself or another one while they are called
    const auto listeners = FOnProgressChangeListeners;
    // The loop runs over a copy but checks the current list: a listener removed meanwhile is not
    // called, and one added meanwhile waits for the next round.
    for (const auto& [key, listener] : listeners)
        if (Contains(FOnProgressChangeListeners, key))
            listener(this, AProgress, AProgressMax);
}

void THtmlPrintSystem::DocumentComplete(int ASerial, const QString& AHtml, const QUrl& ABaseUrl)
{
    if (ASerial != FSerial)
        return;
    FDocument->clear();
    FDocument->setBaseUrl(ABaseUrl);
    if (!AHtml.isEmpty())
        FDocument->setHtml(AHtml);
    // Set before the listeners are called, so a listener that calls Print() gets it executed at
    // once.
    FReady = true;
    // Listeners are not told of the blank page, but a waiting command still runs on it, which
    // PageSetup depends on.
    if (!IsBlank(FURL)) {
        const auto listeners = FOnReadyListeners;
        for (const auto& [key, listener] : listeners) {
            if (Contains(FOnReadyListeners, key))
                listener(this);
            // If load 4 is reported and a listener navigates, FSerial is 5: the remaining
            // listeners and the command now in FTodoCmd are left to the new load.
            if (ASerial != FSerial)
                return; // a listener loaded another document
        }
    }
    if (FTodoCmd != cmdNone) {
        // Taken out first, so the command no longer counts as waiting while its dialog is open.
        const TCommand command = FTodoCmd;
        FTodoCmd = cmdNone;
        Execute(command);
    }
}

void THtmlPrintSystem::DefaultLoad(THtmlPrintSystem& ASystem, int ASerial, const QString& AURL)
{
    // Listeners called from ProgressChange may delete the system or start another load, so both
    // are checked again after each call.
    QPointer<THtmlPrintSystem> system(&ASystem);
    QTimer::singleShot(0, &ASystem, TUIUtils::Guarded([system, ASerial, AURL] {
        if (!system || system->Serial() != ASerial)
            return;
        if (IsBlank(AURL)) {
            system->DocumentComplete(ASerial, QString());
            return;
        }
        system->ProgressChange(ASerial, 0, 100);
        if (!system || system->Serial() != ASerial)
            return;
        // A relative name is resolved against the current folder; an address that is not local is
        // tried as a path as it stands.
        const QUrl url = QUrl::fromUserInput(AURL, QDir::currentPath(), QUrl::AssumeLocalFile);
        const QString path = url.isLocalFile() ? url.toLocalFile() : AURL;
        QString html;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            QByteArray bytes = file.readAll();
            // The UTF-8 byte order mark is not part of the text and is cut off before decoding.
            if (bytes.startsWith("\xEF\xBB\xBF"))
                bytes.remove(0, 3);
            html = QString::fromUtf8(bytes);
        }
        system->ProgressChange(ASerial, 100, 100);
        if (!system || system->Serial() != ASerial)
            return;
        // The closing slash marks the base as a folder: with /tmp/rep/ a relative a.png is found
        // as /tmp/rep/a.png, without the slash it would be /tmp/a.png.
        system->DocumentComplete(ASerial, html,
                                 QUrl::fromLocalFile(QFileInfo(path).absolutePath() + QLatin1Char('/')));
    }));
}

#include "moc_qvHtmlPrintSystem.cpp"
