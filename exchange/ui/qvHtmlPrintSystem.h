#pragma once

// Prints and previews HTML documents, above all the record reports, and sets
// up the printed page. A document is loaded into a QTextDocument by a loader
// that reports back from the event loop (progress, then "document complete"),
// as a browser would; a print, preview or page-setup command given while the
// document still loads waits for it. After every command the print system
// goes back to the blank page, so ready listeners hear only of real
// documents and a command never prints a report twice by accident.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QPrinter;
class QTextDocument;
class QWidget;

class THtmlPrintSystem : public QObject {
    Q_OBJECT
public:
    using TOnReady = std::function<void(THtmlPrintSystem* ASender)>;
    using TOnProgressChange = std::function<void(THtmlPrintSystem* ASender, int AProgress, int AProgressMax)>;
    // Starts loading AURL ("about:blank" is the empty page). The loader
    // answers later through ProgressChange and DocumentComplete with ASerial.
    using TLoader = std::function<void(THtmlPrintSystem& ASystem, int ASerial, const QString& AURL)>;

    // The commands, numbered as the browser's command ids.
    enum TCommand { cmdNone = 0, cmdPrint = 6, cmdPrintPreview = 7, cmdPageSetup = 8 };

    static constexpr const char* BlankURL = "about:blank";

    // AParent: the window the dialogs belong to (may be null).
    explicit THtmlPrintSystem(QWidget* AParent);
    ~THtmlPrintSystem() override;

    // The print system of a window: made on first use as a child of the
    // window (of the application for none) and kept.
    static THtmlPrintSystem* ForWindow(QWidget* AWindow);

    // Loads a document; clears the ready flag and any waiting command.
    void Navigate(const QString& AURL);
    // Navigates to AURL, then prints or previews it.
    void Print(const QString& AURL);
    void PrintPreview(const QString& AURL);
    // Prints or previews the loaded document now when it is ready, else as
    // soon as it has loaded.
    void Print();
    void PrintPreview();
    // Goes to the blank page and opens the page setup once it has loaded.
    void PageSetup();

    // Listeners are called in the order they were added; AKey names the
    // listener for its removal (one listener per key).
    void AddOnReadyListener(const void* AKey, TOnReady AListener);
    void RemoveOnReadyListener(const void* AKey);
    void AddOnProgressChangeListener(const void* AKey, TOnProgressChange AListener);
    void RemoveOnProgressChangeListener(const void* AKey);

    QString URL() const { return FURL; }
    bool Ready() const { return FReady; }
    TCommand TodoCmd() const { return FTodoCmd; }
    // The number of the current load; a loader's late answer for an older
    // one is ignored.
    int Serial() const { return FSerial; }
    // The loaded document.
    QTextDocument* Document() const { return FDocument; }
    // The printer whose page settings the page setup changes.
    QPrinter& Printer();

    // The loader in use; nullptr puts the default back (reads the file from
    // the event loop).
    void SetLoader(TLoader ALoader);

    // The loader's answers.
    void ProgressChange(int ASerial, int AProgress, int AProgressMax);
    void DocumentComplete(int ASerial, const QString& AHtml, const QUrl& ABaseUrl = QUrl());

    // The default loader: reads the local file AURL names (a path or a file
    // URL) as UTF-8 from the event loop; a file that cannot be read gives an
    // empty document.
    static void DefaultLoad(THtmlPrintSystem& ASystem, int ASerial, const QString& AURL);

private:
    void Execute(TCommand ACommand);
    void ExecuteOrWait(TCommand ACommand);

    QPointer<QWidget> FParentWidget;
    QTextDocument* FDocument;
    std::unique_ptr<QPrinter> FPrinter;
    QString FURL;
    bool FReady = false;
    TCommand FTodoCmd = cmdNone;
    int FSerial = 0;
    TLoader FLoader;
    std::vector<std::pair<const void*, TOnReady>> FOnReadyListeners;
    std::vector<std::pair<const void*, TOnProgressChange>> FOnProgressChangeListeners;
};
