#pragma once

#include "DataSource.h"
#include "ScopeGuards.h"
#include "qvEventManager.h"

#include <QCursor>
#include <QObject>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <concepts>
#include <utility>
#include <type_traits>

class QAbstractItemView;
class QAbstractScrollArea;
class QAction;
class QComboBox;
class QDialog;
class QHBoxLayout;
class QPushButton;
class QFont;
class QObject;
class QWidget;

enum class TSelTextState { stsNoCaret, stsNoSelText, stsHasSelText };
enum class TAlternateOwner { aoActiveForm, aoMainForm };

// A control that shows a data-set field. PostEditValue asks the control and
// then its parents for their data link.
class IqvDataLinkOwner {
public:
    virtual ~IqvDataLinkOwner() = default;
    // The control's link to its data source; nullptr when it has none.
    virtual TDataLink* GetDataLink() = 0;
    // Writes the value being typed into the current record.
    virtual void UpdateRecord() = 0;
};

// Routines for forms and controls.
class TUIUtils {
public:
    // The program's main window (the first form the program made); nullptr
    // before the main window exists.
    static QWidget* MainForm();
    static void SetMainForm(QWidget* AForm);

    // Busy: the busy cursor on the screen and on the main window. Calls nest;
    // every busy call must be matched by one not-busy call.
    static void DoBusy(bool ABusy, bool AProcessMessages = false);
    // Runs AProc with the busy cursor, which goes off again also when AProc
    // raises (the error passes on).
    template <class F, std::enable_if_t<std::is_invocable_v<F>, int> = 0>
    static void DoBusy(F&& AProc, bool AProcessMessages = false)
    {
        DoBusyProc(std::function<void()>(std::forward<F>(AProc)), AProcessMessages);
    }
    template <class T>
    static void DoBusy(const std::function<void(T)>& AProc, T AArgument, bool AProcessMessages = false)
    {
        DoBusy([&] { AProc(AArgument); }, AProcessMessages);
    }
    static int BusyDepth();
    static void DoBusyProc(const std::function<void()>& AProc, bool AProcessMessages);

    // Makes every enclosing tab page current, then focuses the control when it
    // can take the focus.
    static void Focus(QWidget* AControl);
    // Focus, then selects the control's whole text.
    static void FocusAndSelectAll(QWidget* AControl);
    // Makes the value being typed in a control reach its record: the nearest
    // data-aware control (the control, its parents) writes it while its row
    // is edited or the control holds a change of the user's; otherwise the
    // control is told that editing ended, and an enclosing rich-text editor too.
    static void PostEditValue(QWidget* AControl);
    static void PostEditValueOfActiveControl();
    // The box holds a change of the user's that its owner has not yet
    // written: text typed, dropped, pasted (from its menu or with the middle
    // button), undone or redone into a line (of its own, of a list or of a
    // spin box), a memo or a rich text, whatever had the focus. Qt marks such
    // a box (the line's or the document's modified flag); a box that shows a
    // value is unmarked, and so is one whose owner wrote its value.
    static bool EditPending(const QWidget* ABox);
    // The box's edit ended: its owner wrote what it holds, or found it the
    // value shown. The box holds no pending change any more, and the user's
    // next change marks it again (an undo of what was written included).
    static void MarkEditWritten(QWidget* ABox);
    // Makes every value being edited in the window reach its record: the
    // window's focused control as PostEditValue does (when it holds a change
    // or is no box the user types into), then every box of the window that
    // holds a change not yet written, wherever the focus is (not the boxes of
    // its tool bars, nor those of windows inside it), each in turn: a value
    // that an earlier post shows in a line holding the user's own change does
    // not replace it. Without AFocused the focused control is left alone: its
    // edit has not ended.
    static void PostEditValues(QWidget* AWindow, bool AFocused = true);

    // Switches a handler member off (ADisabled) or back on. Each handler keeps
    // its own stack, so switches of different handlers may be undone in any
    // order; switching on what was not switched off is a programming error.
    template <class F> static void DisableEvent(F& AEvent, bool ADisabled)
    {
        if (ADisabled)
            TqvEventSwitch::Disable(AEvent);
        else
            TqvEventSwitch::Enable(AEvent);
    }
    // The same for every signal of an object.
    static void DisableEvent(QObject* AObject, bool ADisabled);

    // The outermost form among the control and its parents.
    static QWidget* GetFormOfControlAt(QWidget* AControl);
    // The same for any object: the form of a control, nullptr for anything else.
    static QWidget* GetFormOfComponentAt(QObject* AComponent);
    static int GetWorkAreaWidth();
    static int GetWorkAreaHeight();
    // The active window, or the outermost form it sits in.
    static QWidget* GetActualActiveForm();
    // AOwner when given; else the main form for aoMainForm, else the active form.
    static QWidget* GetOwner(QWidget* AOwner, TAlternateOwner AAlternateOwner = TAlternateOwner::aoActiveForm);
    // The control has the focus, or contains the control that has it.
    static bool WinControlIsActive(const QWidget* AControl);
    // Shows the form; a minimised form is restored to the state it had
    // before (a maximised one comes back maximised).
    static void ShowForm(QWidget* AForm);
    // Brings the outermost enclosing form, then the form itself, to the front.
    static void BringToFront(QWidget* AForm);
    // Creates a form and stores it in AReference before its constructor runs,
    // so that code during construction can reach it; when the constructor
    // raises, AReference is cleared again and the error passes on.
    template <class T, class... TArgs> static T* CreateForm(T*& AReference, TArgs&&... AArgs)
    {
        void* memory = ::operator new(sizeof(T));
        AReference = static_cast<T*>(memory);
        const TUndoOnError forgotten(
            [&AReference, memory] {
                AReference = nullptr;
                ::operator delete(memory);
            },
            "freeing a form that failed to construct");
        new (memory) T(std::forward<TArgs>(AArgs)...);
        return AReference;
    }

    // Enables or disables a control, with ARecursive each child at every depth too.
    static void DisableControl(QWidget* AControl, bool ADisabled, bool ARecursive = false);
    // Disabled edits show the button face colour, enabled ones the window colour.
    static void DisableEdit(QWidget* AEdit, bool ADisabled);
    static void SetEditCtrlReadOnly(QWidget* AEdit, bool AReadOnly);
    static void DisableEdits(const QList<QWidget*>& AEdits, bool ADisabled);
    static void SetEditCtrlsReadOnly(const QList<QWidget*>& AEdits, bool AReadOnly);

    // The focused text control's selection state.
    static TSelTextState GetSelTextState();
    // The text control that has the focus (a line edit, a plain or rich text
    // edit, the line edit of a spin box or editable combo box); nullptr when
    // the focus is not in one.
    static QWidget* FocusedTextControl();
    static bool FocusedWindowIsReadOnly();
    // A text control of the program has the focus (and so shows a caret).
    static bool HasShowingCaretWindow();

    // 8 below 8, else the suggestion, at most 64.
    static int GetBestDropDownRows(int ASuggestedRows);
    // Makes a combo box's list drop down wide enough for each item's whole
    // text and picture, as the style draws the rows: a style that draws the
    // list as a menu gives each row a check column and margins that the box's
    // own width leaves out. Call before the list shows.
    static void FitDropDownToItems(QComboBox* ACombo);
    // Makes a combo box editable for a value typed as it stands (a number, a
    // time, a free text): its list is offered to choose from, but what the
    // user types is neither completed from the list while typing nor added
    // to it; a text that is an entry but for its letter case takes the
    // entry's spelling when the input ends.
    static void MakeTypedValueBox(QComboBox* ACombo);
    // The width a window needs for its whole title on its title bar: a window
    // manager draws the title in a bold face beside the window's icon and
    // its buttons, and cuts a title that has no room.
    static int TitleBarWidth(const QWidget* AWindow, const QString& ATitle);
    static int GetTextWidth(const QFont& AFont, const QString& AText);
    // The rich-text editor that is, or contains, the control with the focus.
    static class IqvDBRichViewEdit* FindActiveQvDBRichViewEdit();
    // A check box: its caption's width plus 32; any other control: its width.
    static int GetBestSizeOfCtrl(QWidget* AControl);
    // The screen point lies over the control.
    static bool PosAboveCtrl(const QPoint& AScreenPos, const QWidget* AControl);
    static bool PosAboveCtrl(uint32_t APackedPos, const QWidget* AControl);
    // X from the low word, Y from the high word, both unsigned.
    static QPoint MakePoint(uint32_t AValue);
    // A checked scroll bar has a page and a range.
    static bool HasScrollBar(const QAbstractScrollArea* AWindow, bool ACheckVertical, bool ACheckHorizontal);

    // Reports the error being handled (call inside a catch block) the way
    // the program reports errors that reach its event loop: a message box
    // with the error's text; the silent abort shows nothing.
    static void HandleException(std::exception_ptr AError);
    // How errors are reported; tests and the shell may replace it.
    static void SetExceptionHandler(std::function<void(std::exception_ptr)> AHandler);
    // The error box the default handling shows a message in. The message
    // utilities (qvMsgBoxUtils) sit above this unit: the application object
    // (TqvApplication) installs their error box.
    static void SetErrorMessageShower(std::function<void(const QString& AMessage)> AShower);

    // Runs AProc as an entry point from the event loop: what it raises goes
    // through HandleException (the silent abort shows nothing) and no
    // further. Answers whether AProc ran to its end.
    static bool RunGuarded(const std::function<void()>& AProc);
    // clang-format off
    // A callable that runs ASlot (a functor) guarded, taking the arguments
    // ASlot takes: for timers, queued calls and connections.
    template <class TSlot> static auto Guarded(TSlot ASlot)
    {
        return [Slot = std::move(ASlot)](auto&&... AArgs) mutable
            requires std::invocable<TSlot&, decltype(AArgs)...>
        {
            RunGuarded([&] { std::invoke(Slot, std::forward<decltype(AArgs)>(AArgs)...); });
        };
    }
    // QObject::connect whose slot (a member of AReceiver, or a functor run in
    // AReceiver's thread and dropped with it) runs guarded.
    template <class TSender, class TSignal, class TReceiver, class TSlot>
    static QMetaObject::Connection ConnectGuarded(const TSender* ASender, TSignal ASignal, TReceiver* AReceiver,
                                                  TSlot ASlot, Qt::ConnectionType AType = Qt::AutoConnection)
    {
        if constexpr (std::is_member_function_pointer_v<TSlot>)
            return QObject::connect(ASender, ASignal, AReceiver,
                                    Guarded([AReceiver, ASlot](auto&&... AArgs)
                                                requires std::invocable<TSlot, TReceiver*, decltype(AArgs)...>
                                            { std::invoke(ASlot, AReceiver, std::forward<decltype(AArgs)>(AArgs)...); }),
                                    AType);
        else
            return QObject::connect(ASender, ASignal, AReceiver, Guarded(std::move(ASlot)), AType);
    }
    // The same with the sender as the slot's context.
    template <class TSender, class TSignal, class TSlot>
        requires(!std::is_pointer_v<TSlot>)
    static QMetaObject::Connection ConnectGuarded(const TSender* ASender, TSignal ASignal, TSlot ASlot)
    {
        return QObject::connect(ASender, ASignal, ASender, Guarded(std::move(ASlot)));
    }
    // clang-format on

    // An action owned by AOwner that runs AHandler, reports what it throws
    // through HandleException and then runs AAfter (when given) either way.
    static QAction* MakeReportingAction(QObject* AOwner, const QString& AName, const QString& ACaption,
                                        std::function<void()> AHandler, std::function<void()> AAfter = {});
    // The selection of a list keeps its active colours while another control
    // has the focus.
    static void KeepSelectionVisibleWhenInactive(QAbstractItemView* AView);

    // A dialog's button row: ALeading (when given) on the left, then OK as the
    // default button and Cancel, which closes the dialog with mrCancel.
    struct TOKCancelRow {
        QPushButton* OK;
        QPushButton* Cancel;
        QHBoxLayout* Row;
    };
    static TOKCancelRow MakeOKCancelRow(QDialog* ADialog, QWidget* ALeading = nullptr);
};
