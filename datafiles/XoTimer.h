#pragma once

// The application timer: remembers when the data file was opened and tells its
// listeners once the calendar date has changed since, so that views that show
// "today" refresh after midnight. It ticks every 5000 ms while a file is open;
// a notice waits while a dialog window is current or a listener cannot take it,
// and goes out at the first tick after that.

#include "DateTimeCore.h"

#include <functional>
#include <memory>
#include <vector>

class QTimer;

class IXoTimerListener {
public:
    virtual ~IXoTimerListener() = default;
    // The date changed; refresh.
    virtual void DateChanged() = 0;
    // Whether the listener can take the notice now.
    virtual bool CanProcessDateChangedEventNow() = 0;
};

class TXoTimer {
public:
    static constexpr int Interval = 5000;
    // Whether a message box, common dialog or modal form is current.
    using TDialogWindowQuery = std::function<bool()>;

    // The singleton, made on first use with its timer stopped.
    static TXoTimer* Sole(bool ACreate = true);
    // Adds the listener unless it is there already (making the singleton).
    static void RegisterListener(IXoTimerListener* AListener);
    // Removes the listener when the singleton exists.
    static void UnregisterListener(IXoTimerListener* AListener);
    // Installs the dialog-window check (the user interface does); answers the
    // one before. Without one no dialog counts as current.
    static TDialogWindowQuery SetDialogWindowQuery(TDialogWindowQuery AQuery);
    // Installs the timer as the data files' application timer (TXoDBFileServices).
    static void Register();

    TXoTimer();
    ~TXoTimer();
    TXoTimer(const TXoTimer&) = delete;
    TXoTimer& operator=(const TXoTimer&) = delete;

    // The time the open file was opened; the current time while none is open.
    TDateTime FileOpenedTime() const;
    // Stores the time and runs the timer, or stops it for the null date.
    void SetFileOpenedTime(TDateTime AValue);
    bool Enabled() const;
    // One tick of the timer (the timer runs it every Interval ms).
    void DoTimer();
    int ListenerCount() const { return static_cast<int>(FListeners.size()); }

private:
    bool CanDeliverDateChanged() const;

    std::unique_ptr<QTimer> FTimer;
    std::vector<IXoTimerListener*> FListeners;
    TDateTime FFileOpenedTime;
};
