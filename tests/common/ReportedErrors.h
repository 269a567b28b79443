#pragma once

// For widget tests: while the object lives, the errors the program reports
// (TUIUtils::HandleException) are kept as texts instead of shown; the usual
// report comes back when it ends.

#include "qvUIUtils.h"

#include <QString>
#include <QStringList>

#include <exception>

class TReportedErrors {
public:
    TReportedErrors()
    {
        TUIUtils::SetExceptionHandler([this](std::exception_ptr AError) {
            try {
                std::rethrow_exception(AError);
            } catch (const std::exception& E) {
                Messages << QString::fromUtf8(E.what());
            } catch (...) {
                Messages << QStringLiteral("(an error that is no exception class)");
            }
        });
    }
    ~TReportedErrors() { TUIUtils::SetExceptionHandler(nullptr); }
    TReportedErrors(const TReportedErrors&) = delete;
    TReportedErrors& operator=(const TReportedErrors&) = delete;

    // The texts of the errors reported, in order.
    QStringList Messages;
};
