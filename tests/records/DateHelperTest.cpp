// Positions of a date in its month, in a Gregorian and in lunar months.
//
// June 2021 (Gregorian) has 30 days from Tuesday the 1st: 22 work days
// (Monday to Friday), four Mondays and five Tuesdays. The leap fourth month of
// lunar 2020 has 29 days from Saturday 2020-05-23 to Saturday 2020-06-20: 20
// work days, four Mondays and five Saturdays.

#include "DateHelper.h"
#include "GregorianCalendar.h"
#include "LunarCalendar.h"
#include "RecordsTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

const TGregorianCalendar Gregorian;
const TLunarCalendar Lunar;
const TDaysOfWeek Workdays{1, 2, 3, 4, 5};
const TDaysOfWeek Weekend{6, 7};
constexpr int Monday = 1, Tuesday = 2, Saturday = 6;
constexpr int Huge = std::numeric_limits<int>::max();
constexpr int HugeNegative = std::numeric_limits<int>::min();

struct TDateCase {
    const char* Name;
    const TCalendarArithmetic* Calendar;
    TDateTime Date;
    std::function<TDateTime(const TDateHelper&)> Position;
    TDateTime Expected;
};

TEST(DateHelperTest, DatesOfPositions)
{
    const TDateTime june = D(2021, 6, 15), leapFourth = D(2020, 6, 1);
    const TDateCase cases[] = {
        {"day 31 of a 30-day month", &Gregorian, june, [](auto& h) { return h.GetDayOfMonthByIndex(31); },
         D(2021, 6, 30)},
        {"day 0", &Gregorian, june, [](auto& h) { return h.GetDayOfMonthByIndex(0); }, D(2021, 6, 1)},
        {"huge day", &Gregorian, june, [](auto& h) { return h.GetDayOfMonthByIndex(Huge); }, D(2021, 6, 30)},
        {"last day", &Gregorian, june, [](auto& h) { return h.GetDayOfMonthByReverseIndex(1); }, D(2021, 6, 30)},
        {"day 99 from the end", &Gregorian, june, [](auto& h) { return h.GetDayOfMonthByReverseIndex(99); },
         D(2021, 6, 1)},
        {"work day 23 of 22", &Gregorian, june, [](auto& h) { return h.GetWorkdayOfMonthByIndex(Workdays, 23); },
         D(2021, 6, 30)},
        {"work day 22", &Gregorian, june, [](auto& h) { return h.GetWorkdayOfMonthByIndex(Workdays, 22); },
         D(2021, 6, 30)},
        {"work day 0", &Gregorian, june, [](auto& h) { return h.GetWorkdayOfMonthByIndex(Workdays, 0); },
         D(2021, 6, 1)},
        {"huge work day", &Gregorian, june, [](auto& h) { return h.GetWorkdayOfMonthByIndex(Workdays, Huge); },
         D(2021, 6, 30)},
        {"work day 23 from the end", &Gregorian, june,
         [](auto& h) { return h.GetWorkdayOfMonthByReverseIndex(Workdays, 23); }, D(2021, 6, 1)},
        {"last weekend day", &Gregorian, june, [](auto& h) { return h.GetWorkendOfMonthByReverseIndex(Weekend, 1); },
         D(2021, 6, 27)},
        {"weekend day 99", &Gregorian, june, [](auto& h) { return h.GetWorkendOfMonthByIndex(Weekend, 99); },
         D(2021, 6, 27)},
        {"first weekend day", &Gregorian, june, [](auto& h) { return h.GetWorkendOfMonthByIndex(Weekend, 1); },
         D(2021, 6, 5)},
        {"no such day", &Gregorian, june, [](auto& h) { return h.GetWorkdayOfMonthByIndex(TDaysOfWeek(), 1); },
         NullDateTime},
        {"first Monday", &Gregorian, june, [](auto& h) { return h.GetFirstWeekdayOfMonth(Monday); }, D(2021, 6, 7)},
        {"last Monday", &Gregorian, june, [](auto& h) { return h.GetLastWeekdayOfMonth(Monday); }, D(2021, 6, 28)},
        {"fifth of four Mondays", &Gregorian, june, [](auto& h) { return h.GetWeekdayOfMonthByIndex(Monday, 5); },
         D(2021, 6, 28)},
        {"fifth Tuesday", &Gregorian, june, [](auto& h) { return h.GetWeekdayOfMonthByIndex(Tuesday, 5); },
         D(2021, 6, 29)},
        {"huge Monday", &Gregorian, june, [](auto& h) { return h.GetWeekdayOfMonthByIndex(Monday, Huge); },
         D(2021, 6, 28)},
        {"Monday below 1", &Gregorian, june, [](auto& h) { return h.GetWeekdayOfMonthByIndex(Monday, HugeNegative); },
         D(2021, 6, 7)},
        {"fifth Monday from the end", &Gregorian, june,
         [](auto& h) { return h.GetWeekdayOfMonthByReverseIndex(Monday, 5); }, D(2021, 6, 7)},
        {"huge Tuesday from the end", &Gregorian, june,
         [](auto& h) { return h.GetWeekdayOfMonthByReverseIndex(Tuesday, Huge); }, D(2021, 6, 1)},
        {"second Tuesday from the end", &Gregorian, june,
         [](auto& h) { return h.GetWeekdayOfMonthByReverseIndex(Tuesday, 2); }, D(2021, 6, 22)},
        {"weekday 0", &Gregorian, june, [](auto& h) { return h.GetWeekdayOfMonthByIndex(0, 1); }, NullDateTime},
        {"20 days after, same year", &Gregorian, june, [](auto& h) { return h.GetDayAfter(20, true); }, D(2021, 7, 5)},
        {"200 days before, same year", &Gregorian, june, [](auto& h) { return h.GetDayBefore(200, true); },
         D(2021, 1, 1)},
        {"200 days before", &Gregorian, june, [](auto& h) { return h.GetDayBefore(200, false); }, D(2020, 11, 27)},

        {"lunar day 30 of 29", &Lunar, leapFourth, [](auto& h) { return h.GetDayOfMonthByIndex(30); }, D(2020, 6, 20)},
        {"lunar last day", &Lunar, leapFourth, [](auto& h) { return h.GetDayOfMonthByReverseIndex(1); },
         D(2020, 6, 20)},
        {"lunar work day 21 of 20", &Lunar, leapFourth,
         [](auto& h) { return h.GetWorkdayOfMonthByIndex(Workdays, 21); }, D(2020, 6, 19)},
        {"lunar work day 21 from the end", &Lunar, leapFourth,
         [](auto& h) { return h.GetWorkdayOfMonthByReverseIndex(Workdays, 21); }, D(2020, 5, 25)},
        {"lunar fifth of four Mondays", &Lunar, leapFourth,
         [](auto& h) { return h.GetWeekdayOfMonthByIndex(Monday, 5); }, D(2020, 6, 15)},
        {"lunar fifth Saturday", &Lunar, leapFourth, [](auto& h) { return h.GetWeekdayOfMonthByIndex(Saturday, 5); },
         D(2020, 6, 20)},
        {"lunar huge Saturday from the end", &Lunar, leapFourth,
         [](auto& h) { return h.GetWeekdayOfMonthByReverseIndex(Saturday, Huge); }, D(2020, 5, 23)},
        {"lunar first Saturday", &Lunar, leapFourth, [](auto& h) { return h.GetFirstWeekdayOfMonth(Saturday); },
         D(2020, 5, 23)},
        {"lunar last Monday", &Lunar, leapFourth, [](auto& h) { return h.GetLastWeekdayOfMonth(Monday); },
         D(2020, 6, 15)},
        {"lunar days before, same year", &Lunar, leapFourth, [](auto& h) { return h.GetDayBefore(400, true); },
         D(2020, 1, 25)},
        {"lunar days after, same year", &Lunar, leapFourth, [](auto& h) { return h.GetDayAfter(Huge, true); },
         D(2021, 2, 11)},
        {"huge days after, same year", &Gregorian, june, [](auto& h) { return h.GetDayBefore(HugeNegative, true); },
         D(2021, 12, 31)},
        {"outside the lunar range", &Lunar, D(1901, 1, 1), [](auto& h) { return h.GetDayOfMonthByIndex(1); },
         NullDateTime},
        {"outside the lunar range, Monday", &Lunar, D(2051, 6, 1),
         [](auto& h) { return h.GetWeekdayOfMonthByIndex(Monday, 1); }, NullDateTime},
    };
    for (const TDateCase& c : cases) {
        const TDateHelper helper(c.Calendar, c.Date);
        EXPECT_EQ(c.Position(helper), c.Expected) << c.Name << ": " << DateText(c.Position(helper)).toStdString();
    }
}

struct TCountCase {
    const char* Name;
    const TCalendarArithmetic* Calendar;
    TDateTime Date;
    std::function<int(const TDateHelper&)> Count;
    int Expected;
};

TEST(DateHelperTest, PositionsOfADate)
{
    const TDateTime june29 = D(2021, 6, 29), lunarLast = D(2020, 6, 20);
    const TCountCase cases[] = {
        {"weekday index of the 29th", &Gregorian, june29, [](auto& h) { return h.GetWeekdayIndexOfMonth(); }, 5},
        {"weekday index of the 7th", &Gregorian, D(2021, 6, 7), [](auto& h) { return h.GetWeekdayIndexOfMonth(); }, 1},
        {"weekday index of the 8th", &Gregorian, D(2021, 6, 8), [](auto& h) { return h.GetWeekdayIndexOfMonth(); }, 2},
        {"reverse day index", &Gregorian, june29, [](auto& h) { return h.GetDayReverseIndexOfMonth(); }, 2},
        {"work day index", &Gregorian, june29, [](auto& h) { return h.GetWorkdayIndexOfMonth(Workdays); }, 21},
        {"work day reverse index", &Gregorian, june29,
         [](auto& h) { return h.GetWorkdayReverseIndexOfMonth(Workdays); }, 2},
        {"weekend index", &Gregorian, june29, [](auto& h) { return h.GetWorkendIndexOfMonth(Weekend); }, 8},
        {"weekend reverse index", &Gregorian, june29, [](auto& h) { return h.GetWorkendReverseIndexOfMonth(Weekend); },
         0},
        {"last Thursday on the 25th of 31", &Gregorian, D(2021, 3, 25),
         [](auto& h) { return int(h.GetIsLastWeekdayOfMonth(4)); }, 1},
        {"not last on the 24th of 31", &Gregorian, D(2021, 3, 24),
         [](auto& h) { return int(h.GetIsLastWeekdayOfMonth(3)); }, 0},
        {"not that weekday", &Gregorian, D(2021, 3, 25), [](auto& h) { return int(h.GetIsLastWeekdayOfMonth(3)); }, 0},
        {"lunar weekday index of the 29th", &Lunar, lunarLast, [](auto& h) { return h.GetWeekdayIndexOfMonth(); }, 5},
        {"lunar reverse day index", &Lunar, lunarLast, [](auto& h) { return h.GetDayReverseIndexOfMonth(); }, 1},
        {"lunar work day index", &Lunar, lunarLast, [](auto& h) { return h.GetWorkdayIndexOfMonth(Workdays); }, 20},
        {"lunar last Saturday", &Lunar, lunarLast, [](auto& h) { return int(h.GetIsLastWeekdayOfMonth(Saturday)); }, 1},
        {"lunar Saturday a week before", &Lunar, lunarLast - 7,
         [](auto& h) { return int(h.GetIsLastWeekdayOfMonth(Saturday)); }, 0},
        {"outside the lunar range", &Lunar, D(1901, 1, 1), [](auto& h) { return h.GetWeekdayIndexOfMonth(); }, 0},
    };
    for (const TCountCase& c : cases)
        EXPECT_EQ(c.Count(TDateHelper(c.Calendar, c.Date)), c.Expected) << c.Name;
    EXPECT_TRUE(TDateHelper::GetIsLastWeekdayOfMonth(&Gregorian, 4, D(2021, 3, 25)));
    EXPECT_FALSE(TDateHelper::GetIsLastWeekdayOfMonth(&Lunar, 4, D(1901, 1, 3)));
}

} // namespace
