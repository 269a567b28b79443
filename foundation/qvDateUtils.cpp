/*
 * Does date arithmetic on TDateTime day counts, where the fraction of a negative value still
 * counts forward from the start of its day. Comparisons settle the null date first; those that
 * look at the time then work on whole units, since fractions of a double are inexact. The calendar
 * searches drop the time and number weekdays 1 Monday to 7 Sunday, so days, sets and names fit
 * together. Formats, day names and week defaults are read from FormatSettings() at each call,
 * while the controls' start of week is a separate stored value counted from 0 Sunday.
 */
#include "qvDateUtils.h"

#include "FormatDateTime.h"
#include "FormatSettings.h"
#include "StateKeepers.h"
#include "qvStrUtils.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

// A date-time as milliseconds on one time line: the day times a day's length plus
// the time of day, rounded to the millisecond. Negative days keep their time of
// day counting forward, so the key orders them as the calendar does.
qint64 MSecKey(TDateTime AValue)
{
    // For -1.25 the day is -1 and the time 06:00, so the key is -86400000 + 21600000 = -64800000.
    double day = std::trunc(AValue);
    qint64 ms = std::llround(std::fabs(AValue - day) * MSecsPerDay);
    // Rounding a time just short of midnight can give a full day's length; it is carried so that
    // the value equals the next day at 00:00.
    if (ms >= MSecsPerDay) {
        ms -= MSecsPerDay;
        day += 1;
    }
    return static_cast<qint64>(day) * MSecsPerDay + ms;
}

// Division rounding down instead of toward zero: -1 / 1000 gives -1, not 0. Without it the units
// on both sides of day 0 would fall together when keys are cut to seconds or minutes.
qint64 FloorDiv(qint64 A, qint64 B)
{
    qint64 q = A / B;
    return (A % B != 0 && (A < 0) != (B < 0)) ? q - 1 : q;
}

QString DayName(int ADay, bool ALong)
{
    const TFormatSettings& settings = FormatSettings();
    const QStringList& names = ALong ? settings.LongDayNames : settings.ShortDayNames;
    // ISO day 7 becomes index 0, Sunday; 1 to 6 keep their number. A list too short for the index
    // falls through to the C locale's names.
    const int index = ADay % 7; // the names begin with Sunday
    if (index >= 0 && index < names.size())
        return names[index];
    return QLocale::c().standaloneDayName(ADay, ALong ? QLocale::LongFormat : QLocale::ShortFormat);
}

QString DayNames(TDaysOfWeek ADays, int AFirstDay, bool ALong)
{
    QStringList names;
    int day = AFirstDay < 1 || AFirstDay > 7 ? 1 : AFirstDay;
    for (int i = 0; i < 7; ++i) {
        if (ADays.Contains(day))
            names.append(DayName(day, ALong));
        day = TCalendarUtils::GetSuccDayOfWeek(day);
    }
    return names.join(QStringLiteral(", "));
}

// The last day AWeekDay on or before the date's day.
TDateTime LastDayOnOrBefore(TDateTime ADate, int AWeekDay)
{
    TDateTime day = TDateUtils::DateOf(ADate);
    // Adding 7 keeps the remainder from going negative: for a Wednesday (3) and week day 7, (3 - 7
    // + 7) % 7 = 3 days back to Sunday.
    return day - (TCalendarUtils::GetDayOfWeek(day) - AWeekDay + 7) % 7;
}

int YearOf(TDateTime ADate)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    return y;
}

} // namespace

// The other two null tests call this one, so a time is null only when its whole value is the null
// date, not when its fraction is zero.
bool TDateUtils::InvalidDate(TDateTime AValue)
{
    return TMathUtils::SameValue(AValue, NullDateTime);
}

bool TDateUtils::InvalidTime(TDateTime AValue)
{
    return InvalidDate(AValue);
}

bool TDateUtils::InvalidDateTime(TDateTime AValue)
{
    return InvalidDate(AValue);
}

// Truncation, not rounding down, finds the day of a negative value: -1.25 lies on day -1, where
// floor would give -2.
TDateTime TDateUtils::DateOf(TDateTime AValue)
{
    return std::trunc(AValue);
}

TDateTime TDateUtils::TimeOf(TDateTime AValue)
{
    double absolute = std::fabs(AValue);
    return absolute - std::trunc(absolute);
}

TDateTime TDateUtils::MergeDateTime(TDateTime ADate, TDateTime ATime)
{
    TDateTime day = DateOf(ADate);
    // Below zero the time is subtracted, because the fraction grows away from zero: day -2 with
    // 06:00 is -2.25. Adding would give -1.75, which is day -1 at 18:00.
    return day < 0 ? day - TimeOf(ATime) : day + TimeOf(ATime);
}

// The global function must be called with "::"; the unqualified name would find this method and
// recurse.
void TDateUtils::DecodeDate(TDateTime AValue, int& AYear, int& AMonth, int& ADay)
{
    ::DecodeDate(AValue, AYear, AMonth, ADay);
}

TDateTime TDateUtils::FirstDayOfAMonth(int AYear, int AMonth)
{
    return EncodeDate(AYear, AMonth, 1);
}

TDateTime TDateUtils::FirstDayOfAMonth(TDateTime ADate)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    return FirstDayOfAMonth(y, m);
}

TDateTime TDateUtils::LastDayOfAMonth(int AYear, int AMonth)
{
    return EncodeDate(AYear, AMonth, DaysInAMonth(AYear, AMonth));
}

TDateTime TDateUtils::LastDayOfAMonth(TDateTime ADate)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    return LastDayOfAMonth(y, m);
}

bool TDateUtils::SameDate(TDateTime A, TDateTime B)
{
    const bool nullA = InvalidDate(A);
    const bool nullB = InvalidDate(B);
    if (nullA || nullB)
        return nullA && nullB;
    return DateOf(A) == DateOf(B);
}

bool TDateUtils::SameTime(TDateTime A, TDateTime B)
{
    const bool nullA = InvalidTime(A);
    const bool nullB = InvalidTime(B);
    if (nullA || nullB)
        return nullA && nullB;
    // Only the time of day is compared, so noon on two different days is the same time.
    int h1, n1, s1, ms1, h2, n2, s2, ms2;
    DecodeTime(A, h1, n1, s1, ms1);
    DecodeTime(B, h2, n2, s2, ms2);
    return h1 == h2 && n1 == n2 && s1 == s2 && ms1 == ms2;
}

bool TDateUtils::SameDateTime(TDateTime A, TDateTime B)
{
    const bool nullA = InvalidDateTime(A);
    const bool nullB = InvalidDateTime(B);
    if (nullA || nullB)
        return nullA && nullB;
    return MSecKey(A) == MSecKey(B);
}

int TDateUtils::CompareDateTime(TDateTime A, TDateTime B, bool AIncludeMSec)
{
    const bool nullA = InvalidDateTime(A);
    const bool nullB = InvalidDateTime(B);
    // With one null side the null date sorts last: a null A gives 1, a null B gives -1.
    if (nullA || nullB)
        return nullA == nullB ? 0 : (nullA ? 1 : -1);
    qint64 keyA = MSecKey(A);
    qint64 keyB = MSecKey(B);
    if (!AIncludeMSec) {
        // Both keys are cut to the second rather than rounded: 10:00:00.200 and 10:00:00.900
        // compare as 0 here, but as -1 with milliseconds included.
        keyA = FloorDiv(keyA, MSecsPerSec);
        keyB = FloorDiv(keyB, MSecsPerSec);
    }
    return keyA < keyB ? -1 : (keyA > keyB ? 1 : 0);
}

int64_t TDateUtils::MinutesBetween(TDateTime ANow, TDateTime AThen)
{
    if (InvalidDateTime(ANow) || InvalidDateTime(AThen))
        return 0;
    const qint64 msPerMinute = qint64(MSecsPerSec) * SecsPerMin;
    // Each side is cut before subtracting, so this counts minute boundaries crossed: 10:00:59 to
    // 10:01:00 gives 1, while 10:00:00 to 10:00:59 gives 0.
    return FloorDiv(MSecKey(ANow), msPerMinute) - FloorDiv(MSecKey(AThen), msPerMinute);
}

TDateTime TDateUtils::GetNextHalfOrFullTime()
{
    // The clock is read once so that the day and the time belong together even around midnight.
    const TDateTime now = Now();
    int hour = 0, min = 0, sec = 0, msec = 0;
    DecodeTime(now, hour, min, sec, msec);
    const TDateTime today = DateOf(now);
    // The result is later than now even on an exact half or full hour: 10:00 gives 10:30, and
    // 10:30 gives 11:00.
    if (min < 30)
        return MergeDateTime(today, EncodeTime(hour, 30, 0, 0));
    // Hour 23 is left to the last return, since adding one would ask EncodeTime for hour 24.
    if (hour <= 22)
        return MergeDateTime(today, EncodeTime(hour + 1, 0, 0, 0));
    return today + 1;
}

QString TDateUtils::FormatShortTime(TDateTime ATime)
{
    return FormatDateTime(FormatSettings().ShortTimeFormat, ATime);
}

QString TDateUtils::FormatShortDateTime(TDateTime ADateTime)
{
    return FormatDateTime(FormatSettings().ShortDateFormat, ADateTime) + QLatin1Char(' ') +
           FormatDateTime(FormatSettings().ShortTimeFormat, ADateTime);
}

QString TDateUtils::GetLongDateFormat(bool AIncludeDayName)
{
    QString format = FormatSettings().LongDateFormat;
    if (AIncludeDayName && !format.contains(QLatin1String("dddd"), Qt::CaseInsensitive))
        format += QStringLiteral(" dddd");
    return format;
}

QString TDateUtils::GetLongDateIncludeDayNameFormat()
{
    return GetLongDateFormat(true);
}

QString TDateUtils::FormatLongDate(TDateTime ADate, bool AIncludeDayName)
{
    return FormatDateTime(GetLongDateFormat(AIncludeDayName), ADate);
}

QString TDateUtils::FormatLongDateIncludeDayName(TDateTime ADate)
{
    return FormatLongDate(ADate, true);
}

int TCalendarUtils::GetDayOfWeek(TDateTime ADate)
{
    return DayOfTheWeek(ADate);
}

int TCalendarUtils::GetSuccDayOfWeek(int ADay)
{
    return ADay >= 7 ? 1 : ADay + 1;
}

bool TCalendarUtils::DayOfWeekIs(TDateTime ADate, TDaysOfWeek ADays)
{
    return ADays.Contains(GetDayOfWeek(ADate));
}

bool TCalendarUtils::IsWorkday(TDateTime ADate, TDaysOfWeek AWorkdays)
{
    return DayOfWeekIs(ADate, AWorkdays);
}

bool TCalendarUtils::IsWorkend(TDateTime ADate, TDaysOfWeek AWeekendDays)
{
    return DayOfWeekIs(ADate, AWeekendDays);
}

TDateTime TCalendarUtils::GetNextDayOfWeek(TDateTime AFromDate, TDaysOfWeek ADays)
{
    if (ADays.IsEmpty())
        return NullDateTime;
    TDateTime day = TDateUtils::DateOf(AFromDate);
    // The search starts a day later, so a date whose own weekday is in the set is not returned
    // itself; if that is the only day in the set, the result is a week later. Seven steps cover
    // every weekday, so a set that is not empty finds a match.
    for (int i = 1; i <= 7; ++i) {
        if (DayOfWeekIs(day + i, ADays))
            return day + i;
    }
    return NullDateTime;
}

TDateTime TCalendarUtils::GetPrevDayOfWeek(TDateTime AFromDate, TDaysOfWeek ADays)
{
    if (ADays.IsEmpty())
        return NullDateTime;
    TDateTime day = TDateUtils::DateOf(AFromDate);
    for (int i = 1; i <= 7; ++i) {
        if (DayOfWeekIs(day - i, ADays))
            return day - i;
    }
    return NullDateTime;
}

TDateTime TCalendarUtils::GetNextWorkday(TDateTime AFromDate, TDaysOfWeek AWorkdays)
{
    return GetNextDayOfWeek(AFromDate, AWorkdays);
}

TDateTime TCalendarUtils::GetNextWorkend(TDateTime AFromDate, TDaysOfWeek AWeekendDays)
{
    return GetNextDayOfWeek(AFromDate, AWeekendDays);
}

int TCalendarUtils::GetNumberOfDaysOfWeek(TDaysOfWeek ADays)
{
    return ADays.Count();
}

int TCalendarUtils::GetNumberOfDaysOfWeek(TDaysOfWeek ADays, int AFirstDay, int ALastDay)
{
    int count = 0;
    // The range does not wrap around the week: 6 to 2 counts nothing. Numbers outside 1 to 7 add
    // nothing either.
    for (int day = AFirstDay; day <= ALastDay; ++day)
        count += ADays.Contains(day) ? 1 : 0;
    return count;
}

TDaysOfWeek TCalendarUtils::GetOtherDaysOfWeek(TDaysOfWeek ADays)
{
    TDaysOfWeek result;
    for (int day = 1; day <= 7; ++day) {
        if (!ADays.Contains(day))
            result.Include(day);
    }
    return result;
}

// From a Wednesday with A = 1 and B = 5, the walk back meets Monday first and returns it. With A =
// 5 and B = 1 it meets Monday as day B, so the Friday after the date is returned.
TDateTime TCalendarUtils::GetSpecialDayOfWeek(TDateTime ADate, int ADayA, int ADayB)
{
    const TDateTime day = TDateUtils::DateOf(ADate);
    if (GetDayOfWeek(day) == ADayA)
        return day;
    // The walk back starts at the date itself (which is not day A).
    for (int i = 0; i < 7; ++i) {
        const int weekDay = GetDayOfWeek(day - i);
        if (weekDay == ADayA)
            return day - i;
        if (weekDay == ADayB)
            return GetNextDayOfWeek(day, TDaysOfWeek{ADayA});
    }
    return NullDateTime; // neither day is a day of the week
}

QString TCalendarUtils::GetWeekdayLongName(int ADay)
{
    return DayName(ADay, true);
}

QString TCalendarUtils::GetWeekdayShortName(int ADay)
{
    return DayName(ADay, false);
}

QString TCalendarUtils::GetWeekdayLongName(TDaysOfWeek ADays, int AFirstDay)
{
    return DayNames(ADays, AFirstDay, true);
}

QString TCalendarUtils::GetWeekdayShortName(TDaysOfWeek ADays, int AFirstDay)
{
    return DayNames(ADays, AFirstDay, false);
}

void TCalendarUtils::FillWeekdayList(TStringList& AStrings, int AFirstDay)
{
    AStrings.BeginUpdate();
    AStrings.Clear();
    // A first day outside 1 to 7 starts the list at Monday, as in DayNames.
    int day = AFirstDay < 1 || AFirstDay > 7 ? 1 : AFirstDay;
    for (int i = 0; i < 7; ++i) {
        TStringsUtils::AddObject(AStrings, GetWeekdayLongName(day), day);
        day = GetSuccDayOfWeek(day);
    }
    AStrings.EndUpdate();
}

int TCalendarUtils::GetDayNumber(TDateTime ADate)
{
    const TDateTime day = TDateUtils::DateOf(ADate);
    // Counting from 1 January makes it day 1: 1 February is 31 days later and gives 32.
    return static_cast<int>(day - EncodeDate(YearOf(day), 1, 1)) + 1;
}

// Does not return fwoySystem, so GetWeekNumber has a concrete rule after calling it; settings
// other than 1 and 2 mean the week of 1 January.
TFirstWeekOfYear TCalendarUtils::GetSystemFirstWeekOfYear()
{
    switch (FormatSettings().FirstWeekOfYear) {
    case 1:
        return TFirstWeekOfYear::fwoyFirstFullWeek;
    case 2:
        return TFirstWeekOfYear::fwoyFirstFourDays;
    default:
        return TFirstWeekOfYear::fwoyJan1;
    }
}

// With Monday first and the four-day rule, 1 January 2021 (a Friday) lies before that year's first
// week, which starts on 4 January. It is counted from 30 December 2019 instead: 368 days / 7 + 1 =
// week 53.
int TCalendarUtils::GetWeekNumber(TDateTime ADate, int AFirstDayOfWeek, TFirstWeekOfYear AFirstWeekOfYear)
{
    if (AFirstDayOfWeek < 1 || AFirstDayOfWeek > 7)
        AFirstDayOfWeek = FormatSettings().FirstDayOfWeek;
    if (AFirstWeekOfYear == TFirstWeekOfYear::fwoySystem)
        AFirstWeekOfYear = GetSystemFirstWeekOfYear();
    // The first day of a year's first week: that of the week holding 1
    // January, a week later when that week is not full (first full week) or
    // holds fewer than four days of the year (first four days).
    const auto firstWeekStart = [&](int AYear) {
        TDateTime start = LastDayOnOrBefore(EncodeDate(AYear, 1, 1), AFirstDayOfWeek);
        // Start + 3 is the fourth day of the week; if it still lies in the old year, at most three
        // days belong to AYear.
        if (AFirstWeekOfYear == TFirstWeekOfYear::fwoyFirstFullWeek && YearOf(start) < AYear)
            start += 7;
        else if (AFirstWeekOfYear == TFirstWeekOfYear::fwoyFirstFourDays && YearOf(start + 3) < AYear)
            start += 7;
        return start;
    };
    const TDateTime day = TDateUtils::DateOf(ADate);
    const int year = YearOf(day);
    // Late December in the next year's first week.
    if (year < 9999 && day >= firstWeekStart(year + 1))
        return 1;
    // Early January before the first week: the last week of the year before.
    TDateTime start = firstWeekStart(year);
    if (day < start && year > 1)
        start = firstWeekStart(year - 1);
    // The lower bound of 0 matters in year 1, where a day before the first week has no earlier
    // year to fall back on and counts as week 1.
    return std::max(0, static_cast<int>(std::trunc(day - start))) / 7 + 1;
}

TCalendarYMDOrderKind TCalendarUtils::GetSystemYMDOrderKind()
{
    QString order;
    for (QChar c : FormatSettings().ShortDateFormat) {
        const QChar letter = c.toUpper();
        // Repeated letters count once, so "dd.MM.yyyy" gives "DMY".
        if ((letter == u'Y' || letter == u'M' || letter == u'D') && !order.contains(letter))
            order += letter;
    }
    if (order == QLatin1String("YMD"))
        return TCalendarYMDOrderKind::cokYMD;
    if (order == QLatin1String("YDM"))
        return TCalendarYMDOrderKind::cokYDM;
    if (order == QLatin1String("MYD"))
        return TCalendarYMDOrderKind::cokMYD;
    if (order == QLatin1String("DYM"))
        return TCalendarYMDOrderKind::cokDYM;
    if (order == QLatin1String("DMY"))
        return TCalendarYMDOrderKind::cokDMY;
    return TCalendarYMDOrderKind::cokMDY;
}

// ---------------------------------------------------------------------------

namespace {

int& StartOfWeekValue()
{
    static int value = 0;
    // Being a static, it makes KeepState run once, at the first access to the value.
    [[maybe_unused]] static const bool kept = KeepState(value);
    return value;
}

} // namespace

int TcxFormatController::StartOfWeek()
{
    return StartOfWeekValue();
}

// ISO Sunday, 7, is ignored here; Sunday must be passed as 0.
void TcxFormatController::SetStartOfWeek(int AValue)
{
    if (AValue >= 0 && AValue <= 6)
        StartOfWeekValue() = AValue;
}
