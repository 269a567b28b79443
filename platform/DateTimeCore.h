#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cstdint>
#include <functional>

// A date-time as the design counts it: days since 1899-12-30 with the time of day
// as the fraction, local time, no time zone. For a negative value the integer part
// is the day (counted back from 1899-12-30) and the fraction still counts forward
// from midnight in absolute value: -1.25 is 1899-12-29 06:00.
using TDateTime = double;

constexpr int HoursPerDay = 24;
constexpr int MinsPerHour = 60;
constexpr int SecsPerMin = 60;
constexpr int MSecsPerSec = 1000;
constexpr int MinsPerDay = HoursPerDay * MinsPerHour;
constexpr int SecsPerDay = MinsPerDay * SecsPerMin;
constexpr int MSecsPerDay = SecsPerDay * MSecsPerSec;
// Julian day number of day 0 (1899-12-30).
constexpr qint64 DateDelta = 2415019;

// Dates are valid from 0001-01-01 to 9999-12-31.
bool TryEncodeDate(int AYear, int AMonth, int ADay, TDateTime& ADate);
bool TryEncodeTime(int AHour, int AMin, int ASec, int AMSec, TDateTime& ATime);
// Raise EConvertError for an invalid date or time.
TDateTime EncodeDate(int AYear, int AMonth, int ADay);
TDateTime EncodeTime(int AHour, int AMin, int ASec, int AMSec);
TDateTime EncodeDateTime(int AYear, int AMonth, int ADay, int AHour, int AMin, int ASec, int AMSec);
// Joins a day and a time of day so that negative days come out right.
TDateTime ComposeDateTime(TDateTime ADate, TDateTime ATime);

void DecodeDate(TDateTime ADateTime, int& AYear, int& AMonth, int& ADay);
void DecodeTime(TDateTime ADateTime, int& AHour, int& AMin, int& ASec, int& AMSec);
void DecodeDateTime(TDateTime ADateTime, int& AYear, int& AMonth, int& ADay, int& AHour, int& AMin, int& ASec,
                    int& AMSec);
// ISO day of the week: 1 Monday ... 7 Sunday.
int DayOfTheWeek(TDateTime ADateTime);
bool IsLeapYear(int AYear);
int DaysInAMonth(int AYear, int AMonth);

// Conversions at the edges (display and the database driver). Times are rounded
// to the millisecond.
QDate DateTimeToQDate(TDateTime ADateTime);
QTime DateTimeToQTime(TDateTime ADateTime);
QDateTime DateTimeToQDateTime(TDateTime ADateTime);
TDateTime QDateToDateTime(const QDate& ADate);
TDateTime QTimeToDateTime(const QTime& ATime);
TDateTime QDateTimeToDateTime(const QDateTime& ADateTime);

// The clock. Tests replace it so that nothing depends on the real time.
using TClockFunction = std::function<TDateTime()>;
TDateTime Now();
TDateTime Date();
TDateTime Time();
// Sets the clock that Now() reads; an empty function restores the system clock.
void SetClock(TClockFunction AClock);
