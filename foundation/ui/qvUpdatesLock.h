#pragma once

// Switches a widget's painting off for a scope (setUpdatesEnabled(false)) and
// on again when the scope ends, however it ends. A widget whose painting is
// already off, by its own switch or because an ancestor's is, is left alone:
// switching it on again at the end would be wrong in the first case, and in
// the second "restoring" the off state it found would leave it switched off
// by itself for good once the ancestor paints again.

#include <QPointer>

class QWidget;

class TqvUpdatesLock {
public:
    explicit TqvUpdatesLock(QWidget* AWidget);
    ~TqvUpdatesLock();
    TqvUpdatesLock(const TqvUpdatesLock&) = delete;
    TqvUpdatesLock& operator=(const TqvUpdatesLock&) = delete;
    // True when this lock switched the painting off (and switches it on).
    bool Locked() const { return FLocked; }

private:
    QPointer<QWidget> FWidget;
    bool FLocked = false;
};
