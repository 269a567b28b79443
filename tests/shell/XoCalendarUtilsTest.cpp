// The names of calendar views and first-week rules, their lists, and the
// captions of a date.

#include "CalendarOptionsFactory.h"
#include "DateTimeCore.h"
#include "Format.h"
#include "StringList.h"
#include "XoCalendarUtils.h"
#include "XoMultiLang.h"
#include "qvDateUtils.h"

#include <gtest/gtest.h>

namespace {

// Calendar options of a test: Monday first, the first four-day week, no
// second calendar.
class TTestCalendarOptions : public ICalendarOptions {
public:
    bool GetHasSpareCalendar() override { return false; }
    TGUID GetSpareCalendarGUID() override { return {}; }
    // Null goes with GetHasSpareCalendar returning false: there is no second calendar to hand out.
    TCalendar* GetSpareCalendar() override { return nullptr; }
    bool GetAllowUseAllCalendars() override { return true; }
    // Days are numbered from 1 for Monday to 7 for Sunday, the same numbering as in the two day
    // sets below.
    int GetFirstDayOfWeek() override { return 1; }
    TDaysOfWeek GetWorkdays() override { return {1, 2, 3, 4, 5}; }
    TDaysOfWeek GetWorkends() override { return {6, 7}; }
    TFirstWeekOfYear GetFirstWeekOfYear() override { return TFirstWeekOfYear::fwoyFirstFourDays; }
};

TEST(XoCalendarUtilsTest, ViewKindNames)
{
    EXPECT_EQ(TXoCalendarUtils::GetCalendarViewKindName(TCalendarViewKind::cvkDay), QStringLiteral("Day Calendar"));
    EXPECT_EQ(TXoCalendarUtils::GetCalendarViewKindName(TCalendarViewKind::cvkWeek), QStringLiteral("Week Calendar"));
    EXPECT_EQ(TXoCalendarUtils::GetCalendarViewKindName(TCalendarViewKind::cvkMonth), QStringLiteral("Month Calendar"));
    EXPECT_EQ(TXoCalendarUtils::GetCalendarViewKindName(TCalendarViewKind::cvkWorkWeek),
              QStringLiteral("Work Week Calendar"));
    EXPECT_EQ(TXoCalendarUtils::GetCalendarViewKindName(TCalendarViewKind::cvkYear), QStringLiteral("Year Calendar"));
    EXPECT_EQ(TXoCalendarUtils::GetCalendarViewKindName(TCalendarViewKind::cvkTimeGrid), QStringLiteral("Time Grid"));
}

// Filling replaces what the list held, so "old" is gone and two entries remain. The kind can be
// read back from an index and the index found from a kind.
TEST(XoCalendarUtilsTest, TheViewListHoldsTheDayAndTheMonthViewWithTheirKinds)
{
    TStringList list;
    list.Add(QStringLiteral("old"));
    TXoCalendarUtils::FillCalendarViewKindList(list);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list[0], QStringLiteral("Day Calendar"));
    EXPECT_EQ(list[1], QStringLiteral("Month Calendar"));
    EXPECT_EQ(TXoCalendarUtils::GetCalendarViewKindInList(list, 1), TCalendarViewKind::cvkMonth);
    EXPECT_EQ(TXoCalendarUtils::IndexOfCalendarViewKindInList(list, TCalendarViewKind::cvkDay), 0);
    // The week view has a name of its own but is not offered in the list, so the search answers
    // -1; callers must allow for that before using the result as an index.
    EXPECT_EQ(TXoCalendarUtils::IndexOfCalendarViewKindInList(list, TCalendarViewKind::cvkWeek), -1);
}

// The system rule has a name but is not among the three choices offered.
TEST(XoCalendarUtilsTest, TheFirstWeekListLeavesOutTheSystemRule)
{
    EXPECT_EQ(TXoCalendarUtils::GetFirstWeekOfYearName(TFirstWeekOfYear::fwoySystem),
              QStringLiteral("Use System Settings"));
    TStringList list;
    TXoCalendarUtils::FillFirstWeekOfYearList(list);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list[0], QStringLiteral("Starts on Jan 1"));
    EXPECT_EQ(list[1], QStringLiteral("First full week"));
    EXPECT_EQ(list[2], QStringLiteral("First 4-day week"));
    // The entry's object slot carries the enum value itself, so a chosen rule is recovered from
    // the slot and need not match its position in the list.
    EXPECT_EQ(list.Objects(2), static_cast<TStringList::TObjectSlot>(TFirstWeekOfYear::fwoyFirstFourDays));
}

// The captions take the week rule from the installed calendar options, so the test installs its
// own to have fixed week numbers.
TEST(XoCalendarUtilsTest, TheDateCaptionsFollowTheCalendarOptions)
{
    TTestCalendarOptions options;
    // The factory is given a pointer to a local object, so the previous options have to be put
    // back before this function ends. The checks in between are non-fatal, which lets a failing
    // one still reach that last line.
    ICalendarOptions* previous = TCalendarOptionsFactory::SetCalendarOptions(&options);
    // Friday 1 January 2027 lies in the last week of 2026 under the four-day
    // rule; 11 January is in week 2
    EXPECT_EQ(TXoCalendarUtils::GetWeekNumDayNumInfo(EncodeDate(2027, 1, 11)),
              QStringLiteral("Week 2, day 11 of the year"));
    // Week 1 starts on Monday 4 January, so 1 February, four weeks later, opens week 5; its day
    // number is 31 + 1 = 32.
    EXPECT_EQ(TXoCalendarUtils::GetWeekNumDayNumInfo(EncodeDate(2027, 2, 1)),
              QStringLiteral("Week 5, day 32 of the year"));
    // no second calendar: the long date with its day name
    const TDateTime date = EncodeDate(2027, 2, 1);
    EXPECT_EQ(TXoCalendarUtils::GetWeekYearMonthDayInfo(date), TDateUtils::FormatLongDateIncludeDayName(date));
    TCalendarOptionsFactory::SetCalendarOptions(previous);
}

} // namespace
