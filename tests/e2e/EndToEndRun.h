#pragma once

// The end-to-end run of the program, in the test program of tests/e2e (the
// real program's block, RunProgram, with the steps), switched on by the
// environment:
//
//   PIM_E2E_OUTPUT=<folder>   where the run writes its files (made when missing)
//   PIM_E2E_STEPS=<a,b,...>   the named steps to run, in order (default
//                             "MainWindow"); "none" runs no step and leaves
//                             the program running (single-instance tests)
//   PIM_E2E_LEAVE_OPEN=<a,..> the modal forms of these names are shown as to
//                             a person and left unanswered (tests that end
//                             the program at a prompt); "Shown <name>" is
//                             logged as each is about to be shown
//
// Once the main window shows its first page, the steps run one after the
// other; then the main window closes through its normal path. Every window a
// step captures is saved as "<name>.png" (a grab of the window) and
// "<name>.txt" (DumpWidgetTree). Every modal dialog or message box that
// appears during the run is captured and answered (Cancel, else No, else its
// default button), so a run never waits for a person (but at the forms of
// PIM_E2E_LEAVE_OPEN). "events.log" lists what happened, one line each:
// "FirstPageShown", "Step <name>", "Capture <name>", "Dialog <name>", "Shown
// <name>", "MessageBox <text>", "BroughtToFront", "ShutDown", "Failed <step>:
// <error>". "qt-warnings.log" lists every warning, critical
// and fatal message Qt gives during the run (RecordQtWarnings), one a line.
//
// A window joins the run with a step: RegisterStep("OptionsDialog", ...)
// whose procedure opens the window (a modal one is captured as it appears) or
// captures it with Capture, in the folder of the window's layer
// (tests/e2e/<layer>) and listed in RegisterEndToEndSteps. The tests of
// tests/e2e/EndToEndTest.cpp read the files.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;
class TMainForm;
class IqvDialogAnswerer;

class TEndToEndRun : public QObject {
    Q_OBJECT
public:
    using TStep = std::function<void(TEndToEndRun& ARun)>;

    // The folder of PIM_E2E_OUTPUT; empty when the run is not asked for.
    static QString RequestedOutputFolder();
    // Starts the run for the main window when the environment asks for it
    // (before the window first shows); nullptr otherwise. The run belongs to
    // the main window.
    static TEndToEndRun* StartIfRequested(TMainForm* AMainForm);
    // Adds a named step (a later registration of the name replaces it).
    static void RegisterStep(const QString& AName, TStep AStep);
    static QStringList StepNames();
    // Installs a Qt message handler that appends every warning, critical and
    // fatal message to "qt-warnings.log" in the run's folder (when the run is
    // asked for) and then passes it on to the handler before it.
    static void RecordQtWarnings();
    // Lets a page switch or a closed window's queued work and painting finish,
    // and the display take the painted pixels (before a grab of the screen).
    static void SettlePainting();
    // Runs the events until ACondition holds, as a step waits for what it
    // captures; false when it did not within AMilliseconds.
    static bool WaitUntil(const std::function<bool()>& ACondition, int AMilliseconds = 30000);

    TEndToEndRun(TMainForm* AMainForm, const QString& AOutputFolder, const QStringList& ASteps);
    ~TEndToEndRun() override;

    TMainForm* MainForm() const;
    const QString& OutputFolder() const { return FOutputFolder; }
    // Saves "<AName>.png" and "<AName>.txt" of the window, once its texts
    // have their room (a layout still settling gets up to 5 s).
    void Capture(QWidget* AWindow, const QString& AName);
    void Log(const QString& ALine);

private:
    void RunSteps();

    QPointer<TMainForm> FMainForm;
    QString FOutputFolder;
    QStringList FSteps;
    std::unique_ptr<IqvDialogAnswerer> FAnswerer;
};

// One line per widget of the tree below AWindow (AWindow first), indented by
// two blanks per level:
//   <objectName or -> [<class>] visible=<0|1> enabled=<0|1> geometry=<x>,<y>,<w>,<h>
// followed, where the widget has them, by title="..." (windows), text="..."
// (labels, buttons, edits, caption panels), rows=<n> (lists, tables, trees,
// combo boxes, tool boxes) and checked=<0|1> (check boxes and other checkable
// buttons); actions of menu bars, menus and toolbars follow their widget as
// "action <objectName> text=... visible=... enabled=..." lines, the nodes of
// tree widgets as "node text=..." lines indented by their level, the rows of
// other table, tree and list views as "row text=\"<cell> | <cell>\"" lines ("row
// hidden" for a tree's hidden row; a tree's expanded rows followed by their
// children, one level deeper; " checked=<0|1>" after a row with a check box).
QString DumpWidgetTree(QWidget* AWindow);
