// The times the calendar's entry commands propose from a selection, on a fixed
// clock and work time: the new event's start and end per view kind and event
// kind, and which times count as midnight.

#include "CalendarEntryRules.h"

#include <gtest/gtest.h>

namespace {

// A TDateTime counts days, with the time as a fraction. An hour of 14.5 adds 14.5 / 24, about
// 0.604, and so means 14:30.
TDateTime At(int AYear, int AMonth, int ADay, double AHour = 0)
{
    return EncodeDate(AYear, AMonth, ADay) + AHour / 24.0;
}

// Tuesday 10 March 2026 at 14:10; work from 8:00 to 17:00.
TNewEventTimeContext Context()
{
    TNewEventTimeContext context;
    context.Today = At(2026, 3, 10);
    // The first full or half hour after 14:10 is 14:30.
    context.NextHalfOrFullTime = At(2026, 3, 10, 14.5);
    context.WorkStart = 8.0 / 24;
    context.WorkFinish = 17.0 / 24;
    return context;
}

} // namespace

// Each row gives a selection and the times expected from it. Month, week and year selections are
// days that get work times, while day and time grid selections are used as they are.
TEST(CalendarEntryRulesTest, NewEventTimesFollowTheViewKindTheSelectionAndTheKind)
{
    struct TCase {
        const char* Name;
        TNewEventKind Kind;
        TCalendarViewKind View;
        TDateTime SelStart;
        // The end of the selection is exclusive when it falls on midnight: 3 March to 6 March 0:00
        // covers the 3rd to the 5th, so a normal event ends on the 5th at 17:00.
        TDateTime SelFinish;
        TDateTime Start;
        TDateTime End;
    };
    using K = TNewEventKind;
    using V = TCalendarViewKind;
    const TCase cases[] = {
        {"month, 3 to 5 March: work start to work finish", K::nekNormal, V::cvkMonth, At(2026, 3, 3), At(2026, 3, 6),
         At(2026, 3, 3, 8), At(2026, 3, 5, 17)},
        {"month, today: the next half hour for 30 minutes", K::nekNormal, V::cvkMonth, At(2026, 3, 10),
         At(2026, 3, 11), At(2026, 3, 10, 14.5), At(2026, 3, 10, 15)},
        {"month, another single day: work start for 30 minutes", K::nekWholeDay, V::cvkMonth, At(2026, 3, 12),
         At(2026, 3, 13), At(2026, 3, 12, 8), At(2026, 3, 12, 8.5)},
        {"month, nothing selected: that day", K::nekNormal, V::cvkMonth, At(2026, 3, 12), At(2026, 3, 12),
         At(2026, 3, 12, 8), At(2026, 3, 12, 8.5)},
        {"recurring over 3 to 5 March: three whole days", K::nekRecurrence, V::cvkMonth, At(2026, 3, 3),
         At(2026, 3, 6), At(2026, 3, 3), At(2026, 3, 6)},
        {"week, finish at midnight: ends the day before", K::nekNormal, V::cvkWeek, At(2026, 3, 3), At(2026, 3, 5),
         At(2026, 3, 3, 8), At(2026, 3, 4, 17)},
        {"year, a finish inside a day keeps that day", K::nekNormal, V::cvkYear, At(2026, 3, 3), At(2026, 3, 4, 12),
         At(2026, 3, 3, 8), At(2026, 3, 4, 17)},
        {"day view: the selected times", K::nekNormal, V::cvkDay, At(2026, 3, 3, 9), At(2026, 3, 3, 9.5),
         At(2026, 3, 3, 9), At(2026, 3, 3, 9.5)},
        {"time grid, recurring: the selected times", K::nekRecurrence, V::cvkTimeGrid, At(2026, 3, 3, 9),
         At(2026, 3, 3, 11), At(2026, 3, 3, 9), At(2026, 3, 3, 11)},
    };
    for (const TCase& c : cases) {
        TDateTime start = 0, end = 0;
        TCalendarEntryRules::GetNewEventTimes(c.Kind, c.View, c.SelStart, c.SelFinish, Context(), start, end);
        // Times built from fractions of a day rarely compare equal. The tolerance of 1e-7 days is
        // under 9 milliseconds, far below the half hours that tell the rows apart.
        EXPECT_NEAR(start, c.Start, 1e-7) << c.Name;
        EXPECT_NEAR(end, c.End, 1e-7) << c.Name;
    }
}

// Both times must be at midnight; one at another hour is enough for false.
TEST(CalendarEntryRulesTest, MidnightIsTheStartOfADayToTheMillisecond)
{
    struct TCase {
        TDateTime Start;
        TDateTime Finish;
        bool Midnight;
    };
    // Taking off 1e-10 days is about 9 microseconds and still counts as midnight, while 0.5 is
    // half an hour past it and does not.
    const TCase cases[] = {
        {At(2026, 6, 10), At(2026, 6, 13), true},
        {At(2026, 6, 10), At(2026, 6, 13) - 1e-10, true},  // a rounding error of a sum
        {At(2026, 6, 10), At(2026, 6, 13, 0.5), false},
        {At(2026, 6, 10, 9), At(2026, 6, 13), false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TCalendarEntryRules::BothAtMidnight(c.Start, c.Finish), c.Midnight) << c.Start << " " << c.Finish;
}
