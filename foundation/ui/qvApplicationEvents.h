#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QWidget>

// How many events the main thread is handling, one inside another: 1 while
// the event that an event loop delivers from the top is handled, more while
// its handler runs events itself (a modal form's loop, processEvents), 0
// outside any. The program's application object (TqvApplication, which sits
// above this unit) counts each event it delivers on the main thread with an
// object of this class; without it Current() stays 0.
class TqvEventDepth {
public:
    TqvEventDepth();
    ~TqvEventDepth();
    TqvEventDepth(const TqvEventDepth&) = delete;
    TqvEventDepth& operator=(const TqvEventDepth&) = delete;
    static int Current();
};

// A dialog of the library (TqvCommonDialog, in qvDialogs, which sits above this
// unit) as the monitor sees it while it shows.
class IqvShownDialog {
public:
    virtual ~IqvShownDialog() = default;
    // The dialog's window; nullptr while it has none.
    virtual QWidget* ShownWindow() const = 0;
};

// Publishes the beginning and the end of every modal window of the program,
// whichever class it is.
class TqvApplicationEvents : public QObject {
    Q_OBJECT
public:
    explicit TqvApplicationEvents(QObject* AParent = nullptr);
    ~TqvApplicationEvents() override;

    // Modal windows showing now.
    int ShowingModalWindowCount() const { return static_cast<int>(FModalWindows.size()); }

signals:
    void ModalBegin();
    void ModalEnd();

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void Forget(QObject* AWindow);

    QSet<QObject*> FModalWindows;
};

// Records which message box, common dialog or modal form is showing, so that a
// window that is activated can bring that dialog back to the front.
class TModalFormMonitor : public TqvApplicationEvents {
    Q_OBJECT
public:
    static TModalFormMonitor* Sole(bool ACreate = true);

    TModalFormMonitor();
    ~TModalFormMonitor() override;

    // Modal forms of the library in showing order, the innermost last.
    void AddShowingModalForm(QWidget* AForm);
    // Removes AForm wherever it is in the stack: forms do not always close in
    // the reverse order of showing.
    void RemoveShowingModalForm(QWidget* AForm);
    // The innermost modal form still alive; nullptr when none.
    QWidget* ShowingModalForm() const;
    int ShowingModalFormStackSize() const;

    // Any modal window of the program is showing.
    bool HasShowingModalForm() const { return ShowingModalWindowCount() > 0; }
    bool HasShowingDialog() const;
    bool HasShowingMessageBox() const { return !FOwnerWndHandleOfShowingMessageBox.isNull(); }

    // The dialog being shown (a TqvCommonDialog, a QObject); nullptr when none.
    IqvShownDialog* ShowingDialog() const;
    void SetShowingDialog(IqvShownDialog* ADialog);
    // The owner window of the message box or folder browser that is open, and
    // the box itself when known.
    QWidget* OwnerWndHandleOfShowingMessageBox() const { return FOwnerWndHandleOfShowingMessageBox; }
    QWidget* ShowingMessageBox() const { return FShowingMessageBox; }
    void SetOwnerWndHandleOfShowingMessageBox(QWidget* AOwner, QWidget* ABox = nullptr);

    // A message box, a common dialog or a modal form is showing.
    bool HasCurrDialogWindow() const;
    // AWindow is the current dialog's window or one of its owners: the message
    // box's owner, else the common dialog's window, else the top modal form.
    bool IsAncestorOfCurrDialogWindow(const QWidget* AWindow) const;
    // Brings the current dialog up; does nothing while already doing it.
    void BringCurrDialogWindowToFront();
    bool InBringCurrDialogWindowToFront() const { return FInBringCurrDialogWindowToFront; }

private:
    QWidget* CurrDialogWindow() const;

    QList<QPointer<QWidget>> FShowingModalForms;
    QPointer<QObject> FShowingDialogObject; // FShowingDialog while it lives
    IqvShownDialog* FShowingDialog = nullptr;
    QPointer<QWidget> FOwnerWndHandleOfShowingMessageBox;
    QPointer<QWidget> FShowingMessageBox;
    bool FInBringCurrDialogWindowToFront = false;
};

// Pushes a form on the monitor's stack for the guard's lifetime.
class TqvShowingModalFormGuard {
public:
    explicit TqvShowingModalFormGuard(QWidget* AForm);
    ~TqvShowingModalFormGuard();
    TqvShowingModalFormGuard(const TqvShowingModalFormGuard&) = delete;
    TqvShowingModalFormGuard& operator=(const TqvShowingModalFormGuard&) = delete;

private:
    QPointer<QWidget> FForm;
};
