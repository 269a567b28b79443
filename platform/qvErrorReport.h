#pragma once

// The one place for errors that are deliberately not raised: a clean-up that
// failed after the real error, an optional step that could not run, a listener
// that raised. Such an error is never dropped: it is logged, and the user
// interface may install a shower that tells the user (where the user started
// the action).

#include <QString>

#include <exception>
#include <functional>

// Logs the error with the place it happened and passes it to the installed
// shower. AWhere names the action ("closing the data file"). Call it inside a
// catch block to report the error being handled.
void ReportHandledError(const QString& AWhere, std::exception_ptr AError = std::current_exception());
// The message text of an error (an Exception's message, a std::exception's
// what(), or a fixed text for anything else).
QString ErrorMessageOf(std::exception_ptr AError);

using THandledErrorShower = std::function<void(const QString& AWhere, const QString& AMessage)>;
// Installs the shower (the user interface does); an empty function removes it.
// Answers the shower that was installed before, so a test can put it back.
THandledErrorShower SetHandledErrorShower(THandledErrorShower AShower);
// The installed shower; empty when none.
THandledErrorShower GetHandledErrorShower();
