#pragma once

// What the command line asks of the program: a minimised start (the start-up
// switch as the whole last parameter) and the data file to open. A path with blanks
// may arrive unquoted as several parameters; they are joined back with single
// blanks.

#include <QString>
#include <QStringList>

class TAppParamInfo {
public:
    TAppParamInfo() = delete;

    // Of the program's own parameters (without the program).
    static bool RequireMinimizeOnStartup();
    static QString ToBeOpenedFilePathName();

    // At least one parameter, and the last one is "/startup" (letter case
    // ignored); a path holding those letters ("~/startup-files/a.cvqw") is no
    // switch.
    static bool RequireMinimizeOnStartup(const QStringList& AParams);
    // The parameters without a trailing start-up switch, joined by single
    // blanks; empty when there are none or they name no existing file.
    static QString ToBeOpenedFilePathName(const QStringList& AParams);
};
