/*
 * Connects the error box and the help viewer to the lower units, then delivers each event inside a
 * try block. An exception caught on the application's own thread becomes a report and a result of
 * false. FReporting is true while that report runs, so a failure nested in it is only logged.
 */
#include "qvApplication.h"

#include "qvApplicationEvents.h"
#include "qvDialogs.h"
#include "qvErrorReport.h"
#include "qvHelpUtils.h"
#include "qvMsgBoxUtils.h"
#include "qvUIUtils.h"

#include <QThread>

#include <exception>
#include <optional>

TqvApplication::TqvApplication(int& AArgc, char** AArgv) : QApplication(AArgc, AArgv)
{
    // The utilities and dialogs below the message and help utilities show
    // their errors and help through these.
    TUIUtils::SetErrorMessageShower([](const QString& AMessage) { TMsgBoxUtils::ShowError(AMessage); });
    SetMessageDialogHelpShower([](const QString& AHelpFile, const QString& ATopic, QWidget* AOwner) {
        THelpUtils::ShowHelp(AHelpFile, ATopic, AOwner);
    });
}

bool TqvApplication::notify(QObject* AReceiver, QEvent* AEvent)
{
    // Stays empty on other threads, because the counter behind it is a plain int without a lock.
    std::optional<TqvEventDepth> depth;
    if (QThread::currentThread() == thread())
        depth.emplace();
    try {
        return QApplication::notify(AReceiver, AEvent);
    } catch (...) {
        // a worker thread's events: the thread handles its own errors
        if (QThread::currentThread() != thread())
            throw;
        if (FReporting) {
            ReportHandledError(QStringLiteral("handling an event while an error is shown"));
            return false;
        }
        FReporting = true;
        try {
            TUIUtils::HandleException(std::current_exception());
        } catch (...) {
            ReportHandledError(QStringLiteral("reporting an error"));
        }
        // Reached even when the report itself throws, since the inner catch swallows that error.
        FReporting = false;
        return false;
    }
}
