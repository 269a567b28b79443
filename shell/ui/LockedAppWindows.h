#pragma once

// The windows of a locked application (minimised while the login on restoring
// is required): none of them is on screen until the login has been given.
// Locking hides every window then shown (record editors, notes on the
// desktop, the reminder window, a dialog waiting for an answer) and the main
// window's content; a window that shows itself while locked is hidden again
// at once. Unlocking shows them all again as they were, edits included: a
// window is only hidden, never closed, so nothing is lost and nothing asks.
// What only asks stays: modal dialogs shown while locked (the login and its
// messages), pop-up menus and tool tips.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class TLockedAppWindows : public QObject {
public:
    // AMainWindow is never hidden (it minimises on its own); AContent is the
    // part of it that shows records.
    TLockedAppWindows(QWidget* AMainWindow, QWidget* AContent);
    ~TLockedAppWindows() override;

    void Lock();
    void Unlock();
    bool Locked() const { return FLocked; }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    // Whether the window is one that a lock hides (AShownWhileLocked: it
    // shows itself while the application is locked).
    bool Hides(QWidget* AWindow, bool AShownWhileLocked) const;
    void HideWindow(QWidget* AWindow);

    QPointer<QWidget> FMainWindow;
    QPointer<QWidget> FContent;
    QList<QPointer<QWidget>> FHidden;
    bool FContentHidden = false;
    bool FLocked = false;
};
