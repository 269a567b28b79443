#pragma once

#include "DateTimeCore.h"
#include "FormatSettings.h"

#include <QString>

// Date and time texts in the design's format syntax. Letters are read without
// regard to case:
//   d, dd        day of the month (dd with a leading zero)
//   ddd, dddd    short and long day name
//   ddddd        the short date format; dddddd the long date format
//   m, mm        month (minutes when it follows an h, hh); mmm, mmmm month names
//   yy, yyyy     two- and four-digit year
//   h, hh        hour (12-hour clock when an am/pm marker follows)
//   n, nn        minute; s, ss second; z, zzz millisecond
//   am/pm, a/p   12-hour clock and the marker written in the case given
//   ampm         12-hour clock and the settings' AM or PM text
//   c            short date format, and the long time format when the time is not midnight
//   t, tt        short and long time format
//   /  :         the settings' date and time separators
//   '...' "..."  text written as it stands
// Any other character is written as it stands. An empty format means "c".
QString FormatDateTime(const QString& AFormat, TDateTime ADateTime,
                       const TFormatSettings& ASettings = FormatSettings());

// FormatDateTime with "ddddd", "tt" and "c".
QString DateToStr(TDateTime ADate, const TFormatSettings& ASettings = FormatSettings());
QString TimeToStr(TDateTime ATime, const TFormatSettings& ASettings = FormatSettings());
QString DateTimeToStr(TDateTime ADateTime, const TFormatSettings& ASettings = FormatSettings());

// Reads dates and times typed in the settings' short formats: a date is two or
// three numbers joined by the date separator in the order of the short date
// format (two numbers: day and month of the current year); a two-digit year lies
// within 50 years of the current year. A time is hours, minutes, optionally
// seconds and milliseconds (after the decimal separator) joined by the time
// separator, with an optional AM/PM marker. Blanks around the parts are allowed.
// A date-time is a date, optionally followed by a time, or a time alone.
// The Try forms answer false and leave the value unchanged; the others raise
// EConvertError.
bool TryStrToDate(const QString& AText, TDateTime& AValue, const TFormatSettings& ASettings = FormatSettings());
bool TryStrToTime(const QString& AText, TDateTime& AValue, const TFormatSettings& ASettings = FormatSettings());
bool TryStrToDateTime(const QString& AText, TDateTime& AValue, const TFormatSettings& ASettings = FormatSettings());
TDateTime StrToDate(const QString& AText, const TFormatSettings& ASettings = FormatSettings());
TDateTime StrToTime(const QString& AText, const TFormatSettings& ASettings = FormatSettings());
TDateTime StrToDateTime(const QString& AText, const TFormatSettings& ASettings = FormatSettings());
