#pragma once

#include "DialogTypes.h"
#include "qvMultiLang.h"

#include <QDialog>
#include <QKeySequence>
#include <QString>

#include <functional>

class QKeyEvent;

// The base of every form the user sees. It adds:
// - localisation when construction is complete (Create, or at the latest
//   before the form is first shown) and again on each language switch;
// - the user's display percentage: applied to the whole program at start
//   (Qt's scale factor, set before the application object exists), and as a
//   font rescaling of open forms when the user changes it;
// - font propagation to the form's toolbar and navigation bar;
// - modal showing known to the modal-form monitor, and bringing the current
//   dialog back up when the main window or a taskbar window is activated;
// - shortcuts of owned action lists that fire only while their form is active;
// - the end of the session through the normal close path of every form.
//
// Descendants build their controls in their own constructor and override the
// virtual hooks below; they show modally through ShowModal.
class TqvBaseForm : public QDialog, public IqvLocalizable {
    Q_OBJECT
public:
    explicit TqvBaseForm(QWidget* AOwner = nullptr);
    ~TqvBaseForm() override;

    // Makes a form and completes its construction (localisation).
    template <class T, class... TArgs> static T* Create(TArgs&&... AArgs)
    {
        T* form = new T(std::forward<TArgs>(AArgs)...);
        form->AfterConstruction();
        return form;
    }
    // Completes construction once: localises the form. Runs by itself before
    // the form is first shown when the creator did not call it.
    void AfterConstruction();
    bool Constructed() const { return FConstructed; }

    // Shows the form modally, known to the modal-form monitor meanwhile, and
    // answers its modal result.
    TModalResult ShowModal();

    // ----- Localisation
    bool HasLocalizedInfo() const { return FHasLocalizedInfo; }
    // Translates the form now through the language engine (which does this
    // again on every language switch).
    void Localize();
    // IqvLocalizable: a form, translated from the section of its class name.
    TqvLocalizableKind LocalizableKind() const override { return TqvLocalizableKind::Form; }
    QString LangSectionName() const override;
    void SetHasLocalizedInfo(bool AValue) override { FHasLocalizedInfo = AValue; }

    // ----- Display percentage
    // Sets the program-wide percentage without touching open forms. Before the
    // application object exists it also sets Qt's scale factor, so the whole
    // program is drawn at that percentage.
    static void SetInitialAppDpiPercent(int APercent);
    static int AppDpiPercent();
    // The percentage Qt's scale factor applies (fixed at start).
    static int StartDpiPercent();
    // Rescales every top-level base form to a new percentage and keeps it.
    static void ChangeAppDpiPercent(int APercent);
    // The form's own percentage; 0 or less follows the program-wide one.
    int DpiPercent() const;
    void ChangeDpiPercent(int APercent);
    // The screen's pixels per inch the percentage applies to.
    int OriginalPixelsPerInch();
    // The form's pixels per inch now, in Qt's device-independent pixels (96
    // at the start percentage, which Qt's scale factor applies).
    int PixelsPerInch() const override { return FPixelsPerInch; }
    // Rescales from D to M pixels per inch; the same request twice in a row
    // is done once.
    void ChangeScale(int M, int D);
    // The menu font's height at 96 pixels per inch (negative: character
    // height in pixels), limited to -11 or -12.
    static int DefaultFontHeight96DPI();
    bool TempDisableScale() const { return FTempDisableScale; }

    // ----- Shortcuts
    // Asked first with every key the form checks; sets AHandled to take it.
    std::function<void(QKeyEvent* AKey, bool& AHandled)> OnShortCut;
    // Fires the first enabled action with that shortcut: the form's handler,
    // its menu bar, then the actions of its parts, depth first. Actions of a
    // part that is a control fire only while the part's form is active;
    // those of parts that are not controls (data modules) always.
    bool IsShortCut(QKeyEvent* AKey);
    bool IsShortCut(const QKeySequence& AKey);

    // ----- End of session
    // Closes every open base form through its normal close path (saving or
    // asking), the main window last; false as soon as one refuses.
    static bool QueryEndSession();
    // True while QueryEndSession runs: a form closing now closes because the
    // session ends (the main window and the editors ask without Cancel).
    static bool InQueryEndSession();
    // Runs QueryEndSession when the session manager asks and on SIGTERM or
    // SIGINT (then the terminate action), and the display-lost action when the
    // display goes away. When the session ends inside work that waits on a
    // modal form (a prompt in the middle of opening a file), the forms but the
    // main window close at once (the prompt is cancelled, and so is any the
    // work shows until it returns), and the main window closes only once that
    // work has returned to the outermost event loop: nothing the work runs on
    // goes under its feet.
    static void InstallEndSessionHandlers();
    // Marks, while it lives, work that may ask the user and run events but is
    // not itself run by the event loop (the open of the last file at a hidden
    // start, before the loop runs): an end of the session waits until it is
    // over, as it waits for work under a modal form.
    class TWorkScope {
    public:
        TWorkScope();
        ~TWorkScope();
        TWorkScope(const TWorkScope&) = delete;
        TWorkScope& operator=(const TWorkScope&) = delete;
    };
    static bool EndSessionHandlersInstalled();
    // What SIGTERM and SIGINT do after every form closed (quits the event loop).
    static void SetTerminateAction(std::function<void()> AAction);
    // What ends the program when the connection to the display breaks: it
    // runs once, on the main thread, and the platform ends the process with
    // exit code 1 as soon as it returns. No window can be shown and nobody
    // can be asked any more, so it must not ask, wait for an answer or run an
    // event loop.
    static void SetDisplayLostAction(std::function<void()> AAction);

    // ----- Window state
    // The state the form had when last on screen and not minimised: maximised
    // or full screen, or neither.
    Qt::WindowStates RestoredWindowState() const { return FRestoredWindowState; }
    // Shows the form, a minimised or hidden one in the state it last had on
    // screen (a maximised window comes back maximised, whatever the window
    // manager told while it was away).
    void ShowRestored();

    // ----- Hooks for descendants
    // A wheel event went to another control of the form.
    virtual void MouseWheelRedirected(QWidget* AControl);
    virtual bool AllowHookEdits() { return true; }
    // The toolbar or menu bar and the navigation bar whose font follows the form's.
    virtual QWidget* GetBarManager() { return nullptr; }
    virtual QWidget* GetNavBar() { return nullptr; }
    // A further instance of the class: its name is the class name without
    // "T" followed by "_" and a number.
    virtual bool IsExtraInstance();
    virtual void DpiChanged(int AOldPPI, int ANewPPI);
    virtual void FontChanged() {}
    // Whether the form is translated when its construction completes; a form
    // whose only texts are made later translates them when it makes them.
    virtual bool LocalizesAtConstruction() const { return true; }
    virtual bool AllowSkin() { return true; }
    void BeginLocalize() override;
    // Assigns the language's general font, then applies a changed font.
    void EndLocalize() override;
    bool IsEnglishUI() const override { return !FHasLocalizedInfo; }
    // A form with a taskbar button of its own.
    virtual bool IsAppWindow() const { return false; }

    // Counts for tests and diagnostics.
    int DpiChangedCount() const { return FDpiChangedCount; }

protected:
    bool event(QEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    void showEvent(QShowEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;
    void ApplyChangedFont();
    void RememberFont();
    void CheckBringCurrDialogToFront();

private:
    void ScaleEmbeddedForms(int M, int D);

    bool FConstructed = false;
    bool FEditHooked = false;
    bool FTempDisableScale = false;
    int FDpiPercent = 0;
    int FOriginalPixelsPerInch = 0;
    int FPixelsPerInch = 96;
    int FLastChangeScaleM = 0;
    int FLastChangeScaleD = 0;
    bool FHasLocalizedInfo = false;
    QString FLastFontName;
    int FLastFontHeight = 0;
    int FDpiChangedCount = 0;
    Qt::WindowStates FRestoredWindowState = Qt::WindowNoState;
    // The program minimised the form and the window manager has not answered yet.
    bool FMinimizing = false;
};

// A base form with a taskbar button of its own: a top-level window that no
// other window owns.
class TqvAppWindowBaseForm : public TqvBaseForm {
    Q_OBJECT
public:
    explicit TqvAppWindowBaseForm(QWidget* AOwner = nullptr);
    bool IsAppWindow() const override { return true; }

protected:
    void showEvent(QShowEvent* AEvent) override;
};
