#include "qvApplication.h"

#include "qvErrorReport.h"
#include "qvUIUtils.h"

#include <QThread>

#include <exception>

TqvApplication::TqvApplication(int& AArgc, char** AArgv) : QApplication(AArgc, AArgv) {}

bool TqvApplication::notify(QObject* AReceiver, QEvent* AEvent)
{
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
        FReporting = false;
        return false;
    }
}
