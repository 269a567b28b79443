// The shared operations of the calendar systems, the registry and the factory.

#include "CalendarArithmeticFactory.h"
#include "CalendarRegistry.h"
#include "GregorianCalendar.h"
#include "LunarCalendar.h"
#include "RecordsTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The registry, the factory and the calendar classes must agree on these two values; the tests
// below compare all three against them.
const TGUID GregorianGUID(QStringLiteral("{18BDB340-2564-4BF5-8C92-B18201693949}"));
const TGUID LunarGUID(QStringLiteral("{F4507597-E5E4-434A-AF5A-7507613FEF82}"));

TEST(CalendarArithmeticTest, IncDayStaysInTheCalendarYearWhenAsked)
{
    TGregorianCalendar gregorian;
    TLunarCalendar lunar;
    struct TCase {
        // Points at the two local calendars above, so one table can mix cases of both systems.
        const TCalendarArithmetic* Calendar;
        int Days;
        // When true, the result stops at the first or last day of the calendar year of From: three
        // days back from 2020-01-02 gives 2020-01-01, while false gives 2019-12-30.
        bool InSameYear;
        TDateTime From;
        TDateTime Expected;
    } cases[] = {
        {&gregorian, -3, true, D(2020, 1, 2), D(2020, 1, 1)},
        {&gregorian, 5, true, D(2020, 12, 29), D(2020, 12, 31)},
        {&gregorian, -3, false, D(2020, 1, 2), D(2019, 12, 30)},
        {&gregorian, 5, false, D(2020, 12, 29), D(2021, 1, 3)},
        {&gregorian, 0, true, D(2020, 6, 1), D(2020, 6, 1)},
        {&gregorian, 400, true, D(2020, 6, 1), D(2020, 12, 31)},
        // Lunar 2020 runs from 2020-01-25 to 2021-02-11 (it has a leap month).
        {&lunar, -3, true, D(2020, 1, 26), D(2020, 1, 25)},
        {&lunar, 10, true, D(2021, 2, 5), D(2021, 2, 11)},
        {&lunar, 10, false, D(2021, 2, 5), D(2021, 2, 15)},
        // The lunar calendar has no year for a day outside its range.
        {&lunar, 1, true, D(1901, 2, 17), NullDateTime},
        {&lunar, 1, false, NullDateTime, NullDateTime},
    };
    // Both sides are compared as text, so a failed case shows readable dates, and the streamed
    // part names the calendar and the step.
    for (const TCase& c : cases)
        EXPECT_EQ(DateText(c.Calendar->IncDay(c.Days, c.InSameYear, c.From)), DateText(c.Expected))
            << c.Calendar->GetCalendarName().toStdString() << " " << c.Days << " from "
            << DateText(c.From).toStdString();
}

TEST(CalendarArithmeticTest, YearsAndMonthsAreComparedByCalendarNumbers)
{
    TGregorianCalendar gregorian;
    TLunarCalendar lunar;
    // The year numbers are subtracted, not the elapsed time: one day apart over New Year already
    // counts as 2021 - 2020 = 1.
    EXPECT_EQ(gregorian.YearsBetween(D(2020, 12, 31), D(2021, 1, 1)), 1);
    // The order of the two dates does not matter; the difference is never negative here.
    EXPECT_EQ(gregorian.YearsBetween(D(2021, 1, 1), D(2020, 12, 31)), 1);
    // Both days lie in lunar 2020.
    EXPECT_EQ(lunar.YearsBetween(D(2020, 12, 31), D(2021, 1, 1)), 0);

    EXPECT_TRUE(gregorian.InSameMonth(D(2020, 5, 1), D(2020, 5, 31)));
    // The month number alone is not enough: May 2020 and May 2021 differ in their year.
    EXPECT_FALSE(gregorian.InSameMonth(D(2020, 5, 31), D(2021, 5, 31)));
    EXPECT_TRUE(gregorian.InSameYear(D(2020, 1, 1), D(2020, 12, 31)));
    // 2020-05-22 is the last day of the fourth month, 2020-05-23 the first of the leap fourth.
    EXPECT_FALSE(lunar.InSameMonth(D(2020, 5, 22), D(2020, 5, 23)));
    // The first and the last day of lunar 2020 are 383 days apart and still share a year, because
    // the leap month makes it 384 days long.
    EXPECT_TRUE(lunar.InSameYear(D(2020, 1, 25), D(2021, 2, 11)));
    // Outside the lunar range nothing is the same month, not even the same day.
    EXPECT_FALSE(lunar.InSameMonth(D(1901, 2, 18), D(1901, 2, 18)));
    // One day past the upper end of the range, the counterpart of 1901-02-18 at the lower end.
    EXPECT_FALSE(lunar.InSameYear(D(2051, 2, 11), D(2051, 2, 11)));
    // A null date belongs to no month, so it does not even match itself.
    EXPECT_FALSE(gregorian.InSameMonth(NullDateTime, NullDateTime));
}

TEST(CalendarArithmeticTest, RangeIsComparedByDay)
{
    TLunarCalendar lunar;
    EXPECT_EQ(DateText(lunar.SupportsMinDate()), QStringLiteral("1901-02-19"));
    EXPECT_EQ(DateText(lunar.SupportsMaxDate()), QStringLiteral("2051-02-10"));
    // The fraction is the time of day and must not count: late on the last supported day is still
    // in range.
    EXPECT_TRUE(lunar.InRange(D(2051, 2, 10) + 0.99));
    EXPECT_FALSE(lunar.InRange(D(2051, 2, 11)));
    EXPECT_TRUE(lunar.InRange(D(1901, 2, 19)));
    // Noon of the day before the first supported one stays outside; rounding up to the next day
    // would wrongly let it in.
    EXPECT_FALSE(lunar.InRange(D(1901, 2, 18) + 0.5));
    EXPECT_FALSE(lunar.InRange(NullDateTime));
    TGregorianCalendar gregorian;
    EXPECT_EQ(DateText(gregorian.SupportsMinDate()), QStringLiteral("0100-01-01"));
    EXPECT_EQ(DateText(gregorian.SupportsMaxDate()), QStringLiteral("9999-12-31"));
}

TEST(CalendarArithmeticTest, MonthValuesCarryTheLeapFlagInBit16)
{
    // 65541 is 65536 + 5, that is bit 16 set over month 5: the leap fifth month.
    EXPECT_TRUE(TCalendarArithmetic::IsLeapMonth(65541));
    EXPECT_EQ(TCalendarArithmetic::ClearLeapInfoOfMonth(65541), 5);
    // Setting the flag undoes the clearing above, so 5 and 65541 convert into each other without
    // loss.
    EXPECT_EQ(TCalendarArithmetic::SetLeapInfoOfMonth(5), 65541);
    EXPECT_FALSE(TCalendarArithmetic::IsLeapMonth(12));
    // A month without the flag passes through the clearing unchanged, so callers need not test for
    // the flag first.
    EXPECT_EQ(TCalendarArithmetic::ClearLeapInfoOfMonth(12), 12);
}

TEST(CalendarArithmeticTest, FestivalsArePlacedInTheirOwnCalendarYear)
{
    TGregorianCalendar gregorian;
    // Festival 1 is Easter Sunday, whose date has to be computed for each year.
    EXPECT_EQ(DateText(gregorian.FestivalDayOfYear(2020, 1)), QStringLiteral("2020-04-12"));
    // This overload takes the festival first and the year second, as a date. Only the year of the
    // date counts: the last day of 2021 still gives the Easter of April 2021, not the next one.
    EXPECT_EQ(DateText(gregorian.FestivalDayOfYear(1, D(2021, 12, 31))), QStringLiteral("2021-04-04"));
    // 2100 lies past the last supported festival day, 2099-12-31, and the answer is a null date,
    // not an exception.
    EXPECT_EQ(gregorian.FestivalDayOfYear(2100, 1), NullDateTime);
    EXPECT_EQ(DateText(gregorian.FestivalSupportsMinDate(1)), QStringLiteral("1900-01-01"));
    EXPECT_EQ(DateText(gregorian.FestivalSupportsMaxDate(1)), QStringLiteral("2099-12-31"));
    // The Gregorian calendar has no festival 2; an unknown identifier also gives a null date.
    EXPECT_EQ(gregorian.FestivalSupportsMinDate(2), NullDateTime);
    // The time of day is ignored: six in the evening of Easter Sunday is still the festival.
    EXPECT_TRUE(gregorian.IsFestivalDay(1, D(2020, 4, 12) + 0.75));
    EXPECT_FALSE(gregorian.IsFestivalDay(1, D(2020, 4, 13)));
    EXPECT_EQ(gregorian.CorrespondingFestivalsOfDay(D(2020, 4, 12)), TIntegerDynArray({1}));
    EXPECT_TRUE(gregorian.CorrespondingFestivalsOfDay(D(2020, 4, 11)).isEmpty());

    // Solar terms are Gregorian festivals: the Gregorian year counts, even in
    // January, which still belongs to the previous lunar year.
    TLunarCalendar lunar;
    // 2021-01-01 lies in lunar 2020, yet the term found is that of January 2021.
    EXPECT_EQ(DateText(lunar.FestivalDayOfYear(1, D(2021, 1, 1))), QStringLiteral("2021-01-05"));
    EXPECT_EQ(lunar.CorrespondingFestivalsOfDay(D(2020, 12, 21)), TIntegerDynArray({24}));
    // The range of the festivals starts with the Gregorian year and so reaches back before
    // 1901-02-19, the first day the lunar calendar itself can convert.
    EXPECT_EQ(DateText(lunar.FestivalSupportsMinDate(3)), QStringLiteral("1901-01-01"));
    EXPECT_EQ(DateText(lunar.FestivalSupportsMaxDate(3)), QStringLiteral("2050-12-29"));

    EXPECT_TRUE(gregorian.HasGregorianFestival());
    EXPECT_FALSE(gregorian.HasNonGregorianFestival());
    // All 24 solar terms are counted as Gregorian festivals, which leaves the other list empty.
    EXPECT_EQ(lunar.GetGregorianFestivalIdentifiers().size(), 24);
    EXPECT_TRUE(lunar.GetNonGregorianFestivalIdentifiers().isEmpty());
}

TEST(CalendarArithmeticTest, DateNamesGetTheCalendarName)
{
    TGregorianCalendar gregorian;
    // The Gregorian name is set off by a space; the lunar one below is joined directly to the
    // Chinese text.
    EXPECT_EQ(gregorian.AppendCalendarNameOnDateName(QStringLiteral("2020")), QStringLiteral("Gregorian 2020"));
    TLunarCalendar lunar;
    EXPECT_EQ(lunar.AppendCalendarNameOnDateName(QStringLiteral("初一")), QStringLiteral("Lunar初一"));
    EXPECT_EQ(gregorian.GetYMDOrderKind(), TCalendarYMDOrderKind::cokUseSystem);
    EXPECT_EQ(lunar.GetYMDOrderKind(), TCalendarYMDOrderKind::cokYMD);
}

TEST(CalendarRegistryTest, TheStartUpRegistersBothCalendars)
{
    // The registered name is a text of its own and differs from the Lunar that the calendar object
    // puts before date names.
    EXPECT_EQ(TCalendarRegistry::GetCalendarName(LunarGUID), QStringLiteral("农历"));
    EXPECT_EQ(TCalendarRegistry::GetCalendarName(GregorianGUID), QStringLiteral("Gregorian"));
    EXPECT_TRUE(TCalendarRegistry::IsGregorianCalendar(GregorianGUID));
    EXPECT_FALSE(TCalendarRegistry::IsGregorianCalendar(LunarGUID));
    // The order matters, not just the content: fixtures of the record tests write their calendar
    // rows from this list, which is how Gregorian gets key 1 and lunar key 2.
    EXPECT_EQ(TCalendarRegistry::GetCalendarGUIDs(), QList<TGUID>({GregorianGUID, LunarGUID}));
}

TEST(CalendarRegistryTest, ALaterRegistrationAddsANameAndMayBecomeGregorian)
{
    const TGUID other(QStringLiteral("{00000000-0000-0000-0000-0000000000A1}"));
    EXPECT_EQ(TCalendarRegistry::GetCalendarName(other), QString());
    // The last argument claims the role of the Gregorian calendar for the new GUID.
    TCalendarRegistry::RegisterCalendar(other, QStringLiteral("Other"), true);
    EXPECT_EQ(TCalendarRegistry::GetCalendarName(other), QStringLiteral("Other"));
    EXPECT_TRUE(TCalendarRegistry::IsGregorianCalendar(other));
    // One GUID at a time holds the Gregorian role, so the later registration has taken it away
    // from the program's own calendar.
    EXPECT_FALSE(TCalendarRegistry::IsGregorianCalendar(GregorianGUID));
    // The program's two systems stay the answer.
    EXPECT_EQ(TCalendarRegistry::GetCalendarGUIDs(), QList<TGUID>({GregorianGUID, LunarGUID}));

    // The registry is shared by the whole process, so the test has to undo its change. Removing
    // the extra calendar is followed by a fresh registration of the Gregorian one, which claims
    // the role again; later tests depend on that.
    TCalendarRegistry::UnregisterCalendar(other);
    TGregorianCalendar::Unregister();
    TGregorianCalendar::Register();
    EXPECT_EQ(TCalendarRegistry::GetCalendarName(other), QString());
    EXPECT_TRUE(TCalendarRegistry::IsGregorianCalendar(GregorianGUID));
    EXPECT_FALSE(TCalendarRegistry::IsGregorianCalendar(TGUID()));
}

TEST(CalendarArithmeticFactoryTest, MakesTheCalendarOfAKnownGUIDOnly)
{
    auto gregorian = TCalendarArithmeticFactory::CreateCalendarArithmetic(GregorianGUID);
    ASSERT_NE(gregorian, nullptr);
    EXPECT_TRUE(gregorian->IsGregorianCalendar());
    // The text is in lower case here: the factory goes by the value of the GUID, not by its
    // spelling.
    auto lunar =
        TCalendarArithmeticFactory::CreateCalendarArithmetic(QStringLiteral("{f4507597-e5e4-434a-af5a-7507613fef82}"));
    ASSERT_NE(lunar, nullptr);
    EXPECT_EQ(lunar->GetCalendarGUID(), LunarGUID);
    // Text that is no complete GUID and a well-formed GUID of no calendar are treated alike: a
    // null result and no exception, so callers have to check the pointer.
    for (const QString& text : {QString(), QStringLiteral("Gregorian"), QStringLiteral("{18BDB340-2564}"),
                                QStringLiteral("{00000000-0000-0000-0000-000000000000}")})
        EXPECT_EQ(TCalendarArithmeticFactory::CreateCalendarArithmetic(text), nullptr) << text.toStdString();
    EXPECT_EQ(TCalendarArithmeticFactory::CreateCalendarArithmetic(TGUID()), nullptr);
}

} // namespace
