#pragma once

#include <QApplication>

// The program's application object. Every event of the program passes its
// notify(): an error that an event's handler lets through (a slot, an event
// handler, a timer or a queued call that is not guarded where it is made)
// stops there, goes to TUIUtils::HandleException (a refusal, EAbort, shows
// nothing) and the event loop goes on: no error ends the program. Events of
// worker threads are left to the threads' own handling. It installs the
// library's error box and help (qvMsgBoxUtils, qvHelpUtils) where the units
// below them show errors and help (TUIUtils::SetErrorMessageShower,
// SetMessageDialogHelpShower).
class TqvApplication : public QApplication {
public:
    TqvApplication(int& AArgc, char** AArgv);

    // (and counts the main thread's events in TqvEventDepth)
    bool notify(QObject* AReceiver, QEvent* AEvent) override;

private:
    // An error is being reported: one that arrives meanwhile (a window that
    // fails to paint again behind the message) is logged, not shown on top.
    bool FReporting = false;
};
