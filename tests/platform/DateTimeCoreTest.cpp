#include "DateTimeCore.h"
#include "Exception.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>

TEST(DateTimeCore, DayZeroAndKnownDates)
{
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_EQ(EncodeDate(1900, 1, 1), 2.0);
    EXPECT_EQ(EncodeDate(2000, 1, 1), 36526.0);
    EXPECT_EQ(EncodeDate(1899, 12, 29), -1.0);
    EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
}

TEST(DateTimeCore, NegativeDatesKeepTheirTimeOfDay)
{
    // -1.25 is 1899-12-29 06:00: the fraction counts forward in absolute value.
    TDateTime dt = EncodeDateTime(1899, 12, 29, 6, 0, 0, 0);
    EXPECT_DOUBLE_EQ(dt, -1.25);
    int y, m, d, h, n, s, ms;
    DecodeDateTime(-1.25, y, m, d, h, n, s, ms);
    EXPECT_EQ(QDate(y, m, d), QDate(1899, 12, 29));
    EXPECT_EQ(h, 6);
    EXPECT_EQ(DateTimeToQDateTime(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    EXPECT_DOUBLE_EQ(QDateTimeToDateTime(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), -1.25);
}

TEST(DateTimeCore, RoundTripsToTheMillisecond)
{
    const QDateTime cases[] = {
        QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999)),
        QDateTime(QDate(1, 1, 1), QTime(0, 0)),
        QDateTime(QDate(9999, 12, 31), QTime(12, 34, 56, 789)),
        QDateTime(QDate(1850, 6, 15), QTime(18, 0, 0, 1)),
    };
    for (const QDateTime& c : cases)
        EXPECT_EQ(DateTimeToQDateTime(QDateTimeToDateTime(c)), c) << c.toString(Qt::ISODateWithMs).toStdString();
}

TEST(DateTimeCore, RoundingToMidnightMovesToTheNextDay)
{
    TDateTime almost = EncodeDate(2020, 1, 1) + 0.9999999999;
    EXPECT_EQ(DateTimeToQDate(almost), QDate(2020, 1, 2));
    EXPECT_EQ(DateTimeToQTime(almost), QTime(0, 0));
}

TEST(DateTimeCore, ClockCanBeReplaced)
{
    TDateTime fixed = EncodeDateTime(2021, 3, 4, 5, 6, 7, 0);
    SetClock([fixed] { return fixed; });
    EXPECT_EQ(Now(), fixed);
    EXPECT_EQ(Date(), EncodeDate(2021, 3, 4));
    EXPECT_NEAR(Time(), EncodeTime(5, 6, 7, 0), 1e-9);
    SetClock({});
    EXPECT_NE(Now(), fixed);
}

namespace {

// The local time of a moment in the zone TZ names now.
TDateTime LocalTimeOf(const timespec& AMoment)
{
    tzset();
    tm local{};
    EXPECT_TRUE(localtime_r(&AMoment.tv_sec, &local));
    return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                          std::min(local.tm_sec, 59), static_cast<int>(AMoment.tv_nsec / 1000000));
}

} // namespace

TEST(DateTimeCore, TheSystemClockIsTheLocalTimeInEveryZone)
{
    // Zones as rules, so that no zone database is needed; the toolkit's clock
    // reads the same rules. The clock is read right after the zone changed,
    // with nothing in between that would load the new zone for it: the first
    // reading in a zone is that zone's time. Each zone is taken twice over,
    // so that a clock keeping its zone for a while shows in any second.
    const QByteArray savedTz = qgetenv("TZ");
    const char* const zones[] = {"UTC0", "NPT-5:45", "NST+3:30", "CET-1CEST,M3.5.0,M10.5.0/3"};
    for (int round = 0; round < 2; ++round)
        for (const char* zone : zones) {
            timespec first{};
            clock_gettime(CLOCK_REALTIME, &first);
            qputenv("TZ", zone);
            const TDateTime now = Now();
            timespec last{};
            clock_gettime(CLOCK_REALTIME, &last);
            const TDateTime before = LocalTimeOf(first);
            const TDateTime after = LocalTimeOf(last);
            EXPECT_LE(before, now) << zone;
            EXPECT_LE(now, after) << zone;
            EXPECT_LT(after - before, 1.0 / SecsPerDay) << zone;
            // and as the toolkit has it
            const TDateTime toolkit = QDateTimeToDateTime(QDateTime::currentDateTime());
            EXPECT_LE(now, toolkit) << zone;
            EXPECT_LT(toolkit - now, 1.0 / SecsPerDay) << zone;
        }
    if (savedTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", savedTz);
    tzset();
}

TEST(DateTimeCore, DayOfTheWeekIsIso)
{
    EXPECT_EQ(DayOfTheWeek(EncodeDate(2024, 12, 31)), 2); // Tuesday
    EXPECT_EQ(DayOfTheWeek(EncodeDate(2021, 1, 3)), 7);   // Sunday
}
