#pragma once

// Date rules of the library: the null date, comparisons that respect it,
// locale formats, day-of-week sets, week numbers and the order of year, month
// and day. Dates are TDateTime day counts; all arithmetic is on those counts, so
// there are no time zones and no daylight-saving shifts.

#include "DateTimeCore.h"
#include "StringList.h"
#include "qvCalendarTypes.h"
#include "qvTypes.h"

#include <QString>
#include <cstdint>
#include <initializer_list>

// A set of ISO day numbers (1 Monday ... 7 Sunday) in one byte: bit n stands for
// day n; bit 0 is never set. Stored as its byte.
class TDaysOfWeek {
public:
    constexpr TDaysOfWeek() = default;
    constexpr TDaysOfWeek(std::initializer_list<int> ADays)
    {
        for (int day : ADays)
            Include(day);
    }
    static constexpr TDaysOfWeek FromByte(uint8_t AByte)
    {
        TDaysOfWeek result;
        result.FBits = AByte & 0xFE;
        return result;
    }
    constexpr uint8_t ToByte() const { return FBits; }

    constexpr bool Contains(int ADay) const { return ADay >= 1 && ADay <= 7 && (FBits & (1u << ADay)) != 0; }
    // Days outside 1 to 7 are ignored.
    constexpr void Include(int ADay)
    {
        if (ADay >= 1 && ADay <= 7)
            FBits = static_cast<uint8_t>(FBits | (1u << ADay));
    }
    constexpr void Exclude(int ADay)
    {
        if (ADay >= 1 && ADay <= 7)
            FBits = static_cast<uint8_t>(FBits & ~(1u << ADay));
    }
    constexpr bool IsEmpty() const { return FBits == 0; }
    constexpr int Count() const
    {
        int count = 0;
        for (int day = 1; day <= 7; ++day)
            count += Contains(day) ? 1 : 0;
        return count;
    }
    constexpr bool operator==(const TDaysOfWeek&) const = default;

private:
    uint8_t FBits = 0;
};

class TDateUtils {
public:
    // True for the null date (NullDateTime, within the double tolerance of TMathUtils).
    static bool InvalidDate(TDateTime AValue);
    static bool InvalidTime(TDateTime AValue);
    static bool InvalidDateTime(TDateTime AValue);

    // The day: the value truncated toward zero.
    static TDateTime DateOf(TDateTime AValue);
    // The time of day: the fraction of the absolute value.
    static TDateTime TimeOf(TDateTime AValue);
    // The day of ADate with the time of day of ATime (right for negative dates too).
    static TDateTime MergeDateTime(TDateTime ADate, TDateTime ATime);
    static void DecodeDate(TDateTime AValue, int& AYear, int& AMonth, int& ADay);

    static TDateTime FirstDayOfAMonth(int AYear, int AMonth);
    static TDateTime FirstDayOfAMonth(TDateTime ADate);
    static TDateTime LastDayOfAMonth(int AYear, int AMonth);
    static TDateTime LastDayOfAMonth(TDateTime ADate);

    // Two null dates are the same, a null date and another are not; otherwise the
    // same day, the same time of day to the millisecond, or both.
    static bool SameDate(TDateTime A, TDateTime B);
    static bool SameTime(TDateTime A, TDateTime B);
    static bool SameDateTime(TDateTime A, TDateTime B);
    // -1, 0 or 1 as A is earlier than, the same as or later than B, to the second
    // (or to the millisecond). Two null dates are the same; the null date comes
    // after every real date.
    static int CompareDateTime(TDateTime A, TDateTime B, bool AIncludeMSec = false);
    // Whole minutes from AThen to ANow, both cut to the minute; negative when ANow
    // is earlier; 0 when either is null.
    static int64_t MinutesBetween(TDateTime ANow, TDateTime AThen);
    // From now: today hh:30 before the half hour; else the next full hour today;
    // from 23:30 on, the start of tomorrow.
    static TDateTime GetNextHalfOrFullTime();

    // Texts in the user's formats (FormatSettings()).
    static QString FormatShortTime(TDateTime ATime);
    static QString FormatShortDateTime(TDateTime ADateTime);
    // The long date format; with AIncludeDayName and no "dddd" in it, followed by " dddd".
    static QString GetLongDateFormat(bool AIncludeDayName = false);
    static QString GetLongDateIncludeDayNameFormat();
    static QString FormatLongDate(TDateTime ADate, bool AIncludeDayName = false);
    static QString FormatLongDateIncludeDayName(TDateTime ADate);
};

class TCalendarUtils {
public:
    // ISO day number, 1 Monday ... 7 Sunday.
    static int GetDayOfWeek(TDateTime ADate);
    // The next day number, 7 wrapping to 1.
    static int GetSuccDayOfWeek(int ADay);
    static bool DayOfWeekIs(TDateTime ADate, TDaysOfWeek ADays);
    static bool IsWorkday(TDateTime ADate, TDaysOfWeek AWorkdays);
    static bool IsWorkend(TDateTime ADate, TDaysOfWeek AWeekendDays);

    // The first day after (the last day before) the day of AFromDate whose day of
    // the week is in the set; the null date for an empty set. The time is dropped.
    static TDateTime GetNextDayOfWeek(TDateTime AFromDate, TDaysOfWeek ADays);
    static TDateTime GetPrevDayOfWeek(TDateTime AFromDate, TDaysOfWeek ADays);
    static TDateTime GetNextWorkday(TDateTime AFromDate, TDaysOfWeek AWorkdays);
    static TDateTime GetNextWorkend(TDateTime AFromDate, TDaysOfWeek AWeekendDays);

    static int GetNumberOfDaysOfWeek(TDaysOfWeek ADays);
    // The days of the set among the day numbers AFirstDay to ALastDay.
    static int GetNumberOfDaysOfWeek(TDaysOfWeek ADays, int AFirstDay, int ALastDay);
    static TDaysOfWeek GetOtherDaysOfWeek(TDaysOfWeek ADays);
    // The date when it falls on day A; else, walking back from the date, the
    // first day A met, or, when a day B comes first, the next day A after the date.
    static TDateTime GetSpecialDayOfWeek(TDateTime ADate, int ADayA, int ADayB);

    // The locale's names of an ISO day.
    static QString GetWeekdayLongName(int ADay);
    static QString GetWeekdayShortName(int ADay);
    // The names of the days of the set in week order from AFirstDay, joined by ", ".
    static QString GetWeekdayLongName(TDaysOfWeek ADays, int AFirstDay);
    static QString GetWeekdayShortName(TDaysOfWeek ADays, int AFirstDay);
    // Fills the list with the seven long day names from AFirstDay, each with its
    // day number as the item's object, in one update.
    static void FillWeekdayList(TStringList& AStrings, int AFirstDay);

    // The day of the year, 1 for 1 January.
    static int GetDayNumber(TDateTime ADate);
    static TFirstWeekOfYear GetSystemFirstWeekOfYear();
    static int GetWeekNumber(TDateTime ADate, int AFirstDayOfWeek, TFirstWeekOfYear AFirstWeekOfYear);
    // The order of the first year, month and day letters of the user's short date
    // format; cokMDY when one is missing.
    static TCalendarYMDOrderKind GetSystemYMDOrderKind();
};

// The start of the week that the program's grid, calendar and scheduler
// controls use, in their counting: 0 Sunday, 1 Monday ... 6 Saturday. The
// start-up sets it from the user's first day of the week.
class TcxFormatController {
public:
    static int StartOfWeek();
    // Values outside 0..6 are ignored.
    static void SetStartOfWeek(int AValue);
};
