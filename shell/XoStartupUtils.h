#pragma once

// The start-up routines of the program block: the single-instance key, the
// display percentage and the regional settings taken from the user options,
// the hidden start, and the application title.

#include <QChar>
#include <QString>
#include <QStringList>

#include <functional>

class TOptions;

// The program's single-instance key: it names the instance lock and socket and
// is the tray icon's identity.
inline constexpr const char* UniqueAppKey = "{C2571557-236D-4250-BD4F-5E44A7326A25}";

// The display percentage of "View"/"DpiPercent": 80 to 200, 100 when missing
// or not a number. The program hands it to the base forms before the
// application object exists.
int StartupDpiPercent(TOptions& AOptions);

// The regional settings of the user options: the date and time separators
// follow the short formats when they do not occur in them, and the calendar
// controls start the week on "Calendar"/"FirstDayOfWeek". (A null database
// value already reads as 0, an empty text or the null date everywhere: the
// data sets' typed reads give those for Null, so that rule needs no switch.)
void ApplyStartupFormatSettings(TOptions& AOptions);
// The first character of AFormat that is punctuation (connector, dash, open,
// close, quotes, other punctuation, the soft hyphen U+00AD) or a separator
// (space, line, paragraph; the blank and the no-break space U+00A0 among them);
// ADefault when there is none.
QChar FindFirstSeparatorChar(const QString& AFormat, QChar ADefault);
// The calendar controls' start of the week from a day 1 (Monday) to 7 (Sunday):
// Sunday is their 0.
void ApplyFirstDayOfWeek(int AValue);

// The program starts hidden in the tray: the last parameter holds "/startup"
// and "General"/"MinimizeToSystemTray" is on.
bool RequireHiddenStart(const QStringList& AParams, TOptions& AOptions);

// The database engine, which on SIGINT or SIGTERM would end every connection
// of the process at once (and then the process itself), is asked to leave
// them: the program ends the session itself, closing its windows and its data
// file (TqvBaseForm::InstallEndSessionHandlers). Called once at start-up.
void LeaveSignalsToTheProgram();

// The application title: with a data file open its name (or, on a server or in
// a hosted account, "<user> on <data source>") followed by " - " and the
// product name; without one the product name alone. Builds it, keeps it and
// hands it to the installed listener (the main window's caption and the tray
// icon's hint). Callable at any time.
void UpdateAppTitle();
// The title UpdateAppTitle built last (the product name before that).
QString AppTitle();
using TAppTitleListener = std::function<void(const QString& ATitle)>;
// The main window installs itself while it exists; an empty function removes it.
void SetAppTitleListener(TAppTitleListener AListener);
