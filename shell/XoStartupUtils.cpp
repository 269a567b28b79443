/*
 * Prepares process-wide settings at program start and keeps the application title.
 * ApplyStartupFormatSettings reads the current format settings, repairs the separators and writes
 * the result back before it sets the calendar's first day. UpdateAppTitle composes the title from
 * the open data file, stores it, and passes it to the toolkit and then to the listener. The title
 * and the listener live in function statics, so they exist from their first use and are shared by
 * all callers.
 */
#include "XoStartupUtils.h"

#include "AppInfo.h"
#include "AppParamInfo.h"
#include "Format.h"
#include "FormatSettings.h"
#include "Options.h"
#include "StateKeepers.h"
#include "User.h"
#include "XoDBFileBase.h"
#include "XoMultiLang.h"
#include "qvDBUtils.h"
#include "qvDateUtils.h"
#include "qvUtils.h"

#include <ibase.h>

namespace {

QString& Title()
{
    static QString title;
    [[maybe_unused]] static const bool kept = KeepState(title);
    return title;
}

TAppTitleListener& TitleListener()
{
    static TAppTitleListener listener;
    [[maybe_unused]] static const bool kept = KeepState(listener);
    return listener;
}

bool IsSeparatorChar(QChar AChar)
{
    switch (AChar.category()) {
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        // the soft hyphen is a format character, counted with the dashes
        return AChar == QChar(0x00AD);
    }
}

// "<user> on <where>" of a server or hosted file.
QString ConnectedTitle(TXoDBFileBase& AFile, const QString& AWhere)
{
    // A full login user wins over the plain login information; with neither, the user part of the
    // title stays empty.
    QString user;
    if (TUser* login = AFile.LoginUser())
        user = login->DisplayFullName();
    else if (const TXoLoginUserInfo* info = AFile.LoginUserInfo())
        user = info->Name;
    return Format(TXoRSStore::Sole()->ConnectToServerInfoFmt(), user, AWhere);
}

// The engine asks before it ends its connections; on a signal the program
// declines, as its own handler ends the session (the engine calls this on a
// thread of its own).
int DeclineSignalShutdown(const int AReason, const int AMask, void* /*AArg*/)
{
    // A nonzero answer in the confirmation phase vetoes the shutdown. Any other reason gets 0, so
    // a shutdown the program asks for itself still goes through.
    return AMask == fb_shut_confirmation && AReason == fb_shutrsn_signal ? 1 : 0;
}

} // namespace

void LeaveSignalsToTheProgram()
{
    static bool installed = false;
    if (installed)
        return;
    // Set before the call, so the registration is attempted once per process, whatever its
    // outcome.
    installed = true;
    ISC_STATUS status[20] = {};
    fb_shutdown_callback(status, DeclineSignalShutdown, fb_shut_confirmation, nullptr);
}

int StartupDpiPercent(TOptions& AOptions)
{
    return AOptions.DpiPercent();
}

QChar FindFirstSeparatorChar(const QString& AFormat, QChar ADefault)
{
    for (const QChar c : AFormat)
        if (IsSeparatorChar(c))
            return c;
    return ADefault;
}

void ApplyFirstDayOfWeek(int AValue)
{
    // A day outside 1 to 7 leaves the present start of the week unchanged. Days 1 to 6 pass as
    // they are and 7 becomes 0.
    if (AValue < 1 || AValue > 7)
        return;
    TcxFormatController::SetStartOfWeek(AValue == 7 ? 0 : AValue);
}

void ApplyStartupFormatSettings(TOptions& AOptions)
{
    // Works on a copy and stores it once, after both separators are settled. With the format
    // "dd.MM.yyyy" and the separator '/', the separator becomes '.'; with "dd/MM/yyyy" it stays.
    TFormatSettings settings = FormatSettings();
    if (!settings.ShortDateFormat.contains(settings.DateSeparator))
        settings.DateSeparator = FindFirstSeparatorChar(settings.ShortDateFormat, settings.DateSeparator);
    if (!settings.ShortTimeFormat.contains(settings.TimeSeparator))
        settings.TimeSeparator = FindFirstSeparatorChar(settings.ShortTimeFormat, settings.TimeSeparator);
    SetFormatSettings(settings);
    ApplyFirstDayOfWeek(AOptions.GetFirstDayOfWeek());
}

bool RequireHiddenStart(const QStringList& AParams, TOptions& AOptions)
{
    return TAppParamInfo::RequireMinimizeOnStartup(AParams) && AOptions.MinimizeToSystemTray();
}

void UpdateAppTitle()
{
    QString title = TAppInfo::ProductName();
    TXoDBFileBase* file = TXoDBFileBase::Sole(false);
    // A file object can exist without a path; the title is then the product name alone.
    if (file && !file->FilePathName().isEmpty()) {
        QString name;
        // Cloud mode is asked first, so it decides the title if network mode holds as well.
        if (file->CloudMode())
            name = ConnectedTitle(*file, file->CloudAccountID());
        else if (file->NetworkMode())
            name = ConnectedTitle(*file, TDBUtils::GenerateDataSource(file->Server(), file->FilePathName()));
        else
            name = file->FileNameOnly();
        title = name + QStringLiteral(" - ") + title;
    }
    // Stored before the listener runs, so a listener that calls AppTitle reads the new title.
    Title() = title;
    TqvUtils::SetAppTitle(title);
    if (const TAppTitleListener& listener = TitleListener())
        listener(title);
}

QString AppTitle()
{
    return Title().isEmpty() ? TAppInfo::ProductName() : Title();
}

void SetAppTitleListener(TAppTitleListener AListener)
{
    TitleListener() = std::move(AListener);
}
