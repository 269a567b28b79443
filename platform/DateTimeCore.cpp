#include "DateTimeCore.h"

#include "Exception.h"
#include "StateKeepers.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

TClockFunction& ClockSlot()
{
    static TClockFunction clock;
    [[maybe_unused]] static const bool kept = KeepState(clock);
    return clock;
}

// Splits a date-time into its day and its milliseconds since midnight.
void SplitDateTime(TDateTime ADateTime, qint64& ADay, qint64& AMSecs)
{
    double day = std::trunc(ADateTime);
    double frac = std::fabs(ADateTime - day);
    qint64 ms = std::llround(frac * MSecsPerDay);
    if (ms >= MSecsPerDay) {
        // Rounding reached midnight: the next day, which for a negative value too
        // lies one day forward.
        ms -= MSecsPerDay;
        day += 1;
    }
    ADay = static_cast<qint64>(day);
    AMSecs = ms;
}

// Whether TZ names another zone (or none, or one now) than at the last call
// on this thread. The zone's rules are shared by the process; each thread
// keeps what it saw, so a change reaches every thread's next reading.
bool ZoneNamedAnew()
{
    thread_local std::string seen;
    thread_local bool seenSet = false;
    thread_local bool called = false;
    const char* tz = std::getenv("TZ");
    const bool set = tz != nullptr;
    if (called && set == seenSet && (!set || seen == tz))
        return false;
    called = true;
    seenSet = set;
    seen = set ? tz : "";
    return true;
}

} // namespace

bool IsLeapYear(int AYear)
{
    return (AYear % 4 == 0) && ((AYear % 100 != 0) || (AYear % 400 == 0));
}

int DaysInAMonth(int AYear, int AMonth)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (AMonth < 1 || AMonth > 12)
        return 0;
    return AMonth == 2 && IsLeapYear(AYear) ? 29 : days[AMonth - 1];
}

bool TryEncodeDate(int AYear, int AMonth, int ADay, TDateTime& ADate)
{
    if (AYear < 1 || AYear > 9999 || AMonth < 1 || AMonth > 12 || ADay < 1 || ADay > DaysInAMonth(AYear, AMonth))
        return false;
    ADate = static_cast<double>(QDate(AYear, AMonth, ADay).toJulianDay() - DateDelta);
    return true;
}

bool TryEncodeTime(int AHour, int AMin, int ASec, int AMSec, TDateTime& ATime)
{
    if (AHour < 0 || AHour >= HoursPerDay || AMin < 0 || AMin >= MinsPerHour || ASec < 0 || ASec >= SecsPerMin ||
        AMSec < 0 || AMSec >= MSecsPerSec)
        return false;
    ATime =
        (((AHour * MinsPerHour + AMin) * SecsPerMin + ASec) * static_cast<double>(MSecsPerSec) + AMSec) / MSecsPerDay;
    return true;
}

TDateTime EncodeDate(int AYear, int AMonth, int ADay)
{
    TDateTime result = 0;
    if (!TryEncodeDate(AYear, AMonth, ADay, result))
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    return result;
}

TDateTime EncodeTime(int AHour, int AMin, int ASec, int AMSec)
{
    TDateTime result = 0;
    if (!TryEncodeTime(AHour, AMin, ASec, AMSec, result))
        throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    return result;
}

TDateTime ComposeDateTime(TDateTime ADate, TDateTime ATime)
{
    double day = std::trunc(ADate);
    double time = std::fabs(ATime - std::trunc(ATime));
    return day < 0 ? day - time : day + time;
}

TDateTime EncodeDateTime(int AYear, int AMonth, int ADay, int AHour, int AMin, int ASec, int AMSec)
{
    return ComposeDateTime(EncodeDate(AYear, AMonth, ADay), EncodeTime(AHour, AMin, ASec, AMSec));
}

void DecodeDate(TDateTime ADateTime, int& AYear, int& AMonth, int& ADay)
{
    QDate d = DateTimeToQDate(ADateTime);
    AYear = d.year();
    AMonth = d.month();
    ADay = d.day();
}

void DecodeTime(TDateTime ADateTime, int& AHour, int& AMin, int& ASec, int& AMSec)
{
    qint64 day = 0;
    qint64 ms = 0;
    SplitDateTime(ADateTime, day, ms);
    AHour = static_cast<int>(ms / (MSecsPerSec * SecsPerMin * MinsPerHour));
    AMin = static_cast<int>(ms / (MSecsPerSec * SecsPerMin) % MinsPerHour);
    ASec = static_cast<int>(ms / MSecsPerSec % SecsPerMin);
    AMSec = static_cast<int>(ms % MSecsPerSec);
}

void DecodeDateTime(TDateTime ADateTime, int& AYear, int& AMonth, int& ADay, int& AHour, int& AMin, int& ASec,
                    int& AMSec)
{
    DecodeDate(ADateTime, AYear, AMonth, ADay);
    DecodeTime(ADateTime, AHour, AMin, ASec, AMSec);
}

int DayOfTheWeek(TDateTime ADateTime)
{
    return DateTimeToQDate(ADateTime).dayOfWeek();
}

QDate DateTimeToQDate(TDateTime ADateTime)
{
    qint64 day = 0;
    qint64 ms = 0;
    SplitDateTime(ADateTime, day, ms);
    return QDate::fromJulianDay(day + DateDelta);
}

QTime DateTimeToQTime(TDateTime ADateTime)
{
    qint64 day = 0;
    qint64 ms = 0;
    SplitDateTime(ADateTime, day, ms);
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms));
}

QDateTime DateTimeToQDateTime(TDateTime ADateTime)
{
    return QDateTime(DateTimeToQDate(ADateTime), DateTimeToQTime(ADateTime));
}

TDateTime QDateToDateTime(const QDate& ADate)
{
    return static_cast<double>(ADate.toJulianDay() - DateDelta);
}

TDateTime QTimeToDateTime(const QTime& ATime)
{
    return static_cast<double>(ATime.msecsSinceStartOfDay()) / MSecsPerDay;
}

TDateTime QDateTimeToDateTime(const QDateTime& ADateTime)
{
    return ComposeDateTime(QDateToDateTime(ADateTime.date()), QTimeToDateTime(ADateTime.time()));
}

TDateTime Now()
{
    const TClockFunction& clock = ClockSlot();
    if (clock)
        return clock();
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // The zone's rules are read again when TZ names another zone than when
    // this thread last read them, so the first reading after a change of zone
    // is in the new zone, and once a second besides, for a change of the
    // system's zone that TZ does not show. Reading them costs more than the
    // rest of the clock, and work that stamps many rows asks the time for
    // each; comparing TZ with the zone last read costs little.
    static std::atomic<time_t> zoneReadAt{-1};
    const bool zoneNamedAnew = ZoneNamedAnew();
    if (zoneReadAt.exchange(now.tv_sec, std::memory_order_relaxed) != now.tv_sec || zoneNamedAnew)
        tzset();
    tm local{};
    if (!localtime_r(&now.tv_sec, &local))
        return QDateTimeToDateTime(QDateTime::currentDateTime());
    // A leap second counts as the last second of its minute.
    return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                          std::min(local.tm_sec, 59), static_cast<int>(now.tv_nsec / 1000000));
}

TDateTime Date()
{
    return std::trunc(Now());
}

TDateTime Time()
{
    TDateTime now = Now();
    return std::fabs(now - std::trunc(now));
}

void SetClock(TClockFunction AClock)
{
    ClockSlot() = std::move(AClock);
}
