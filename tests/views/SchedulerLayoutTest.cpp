/*
 * Exercises two layout builders, one for scheduler views and one for a date navigator, through
 * their static functions. Most tests fill a parameter struct, hand it with entries and a rectangle
 * to `Make`, and compare the cells, boxes, captions or marks of the result with figures worked out
 * by hand. `HitTest` closes the loop: points taken from a computed rectangle must lead back to the
 * day, time or entry it was drawn for. Layouts are built afresh for each case, so cases do not
 * depend on one another; the exception is the week-number test, which sets the shared format
 * settings before it builds and puts the saved copy back after its loop.
 */
#include "DateNavigatorLayout.h"
#include "SchedulerLayout.h"
#include "FormatSettings.h"
#include "qvDateUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

namespace {

// Day numbers are whole `int32_t` values, so tests can step through dates by adding days:
// `Day(2020, 3, 2) + 2` is Wednesday 4 March.
int32_t Day(int AYear, int AMonth, int ADay) { return TSchedulerLayout::DayOf(EncodeDate(AYear, AMonth, ADay)); }

// Both times are minutes counted from midnight of `ADay`, and a value past 1440 runs on into later
// days: 24 * 60 + 120 is 02:00 the next morning. Dividing by 1440.0 turns minutes into fractions
// of a day, which is why checks on times allow a small tolerance after multiplying back.
TSchedulerEntry Timed(int32_t ADay, int AFromMinute, int AToMinute, const QString& ACaption = QString())
{
    TSchedulerEntry entry;
    entry.Caption = ACaption;
    entry.Start = ADay + AFromMinute / 1440.0;
    entry.Finish = ADay + AToMinute / 1440.0;
    return entry;
}

// `ALast` is the last day covered, while `Finish` is the midnight after it. `AllDay(monday + 1,
// monday + 3)` therefore finishes at `monday + 4` and covers three days.
TSchedulerEntry AllDay(int32_t AFirst, int32_t ALast)
{
    TSchedulerEntry entry;
    entry.AllDay = true;
    entry.Start = AFirst;
    entry.Finish = ALast + 1;
    return entry;
}

// What `ADays` means depends on the kind. Day, week, work week and year tests pass one day that
// picks the period, while month and time grid tests pass the first and last day of a range.
TSchedulerLayoutParams Params(TSchedulerViewKind AKind, std::vector<int32_t> ADays)
{
    TSchedulerLayoutParams params;
    params.Kind = AKind;
    params.Days = std::move(ADays);
    return params;
}

// The size divides evenly for an uncompressed five-week month: 980 / 7 gives columns of 140, and
// 720 less a header of 20 leaves five rows of 140. With a compressed weekend there are six columns
// of 163.33.
const QRectF Screen(0, 0, 980, 720);

// The boxes of an entry, in layout order.
std::vector<TSchedulerEntryBox> BoxesOf(const TSchedulerLayout& ALayout, int AEntry)
{
    // `EntryIndex` is the position in the vector handed to `Make`. An entry can have no box when
    // it is out of view or hidden, and several when it is cut at week rows, weekend days or
    // months.
    std::vector<TSchedulerEntryBox> boxes;
    for (const TSchedulerEntryBox& box : ALayout.Boxes())
        if (box.EntryIndex == AEntry)
            boxes.push_back(box);
    return boxes;
}

// The result points into the layout's own cells, so the layout must outlive it. It is null when
// the day has no cell of kind `sckDay`, as with the slots of a day view.
const TSchedulerCell* CellOfDay(const TSchedulerLayout& ALayout, int32_t ADay)
{
    for (const TSchedulerCell& cell : ALayout.Cells())
        if (cell.Kind == TSchedulerCellKind::sckDay && TSchedulerLayout::DayOf(cell.Start) == ADay)
            return &cell;
    return nullptr;
}

// The slot count is the shown time divided by the scale: 1440 / 15 gives 96 for a whole day. Work
// time in these cases is the nine hours from 08:00, so 540 / 15 gives 36.
TEST(SchedulerLayoutTest, TheDayViewHasTheSlotsOfItsScaleAndWorkTime)
{
    struct TCase {
        int Scale;
        bool WorkTimeOnly;
        int Slots;
    } cases[] = {{60, false, 24}, {30, false, 48}, {15, false, 96}, {10, false, 144}, {6, false, 240},
                 {5, false, 288}, {60, true, 9},   {30, true, 18},  {15, true, 36},   {5, true, 108},
                 // a scale outside the six takes the nearest of them
                 {25, false, 48}, {0, false, 288}, {240, false, 24}};
    // The odd scales show the rounding at both ends and in the middle: 25 becomes 30 and gives 48
    // slots, 0 becomes 5 and gives 288, 240 becomes 60 and gives 24.
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Scale << " minutes, work time only " << c.WorkTimeOnly);
        TSchedulerLayoutParams params = Params(TSchedulerViewKind::svkDay, {Day(2020, 3, 4)});
        params.Options.TimeScale = c.Scale;
        params.Options.WorkTimeOnly = c.WorkTimeOnly;
        params.Metrics.SlotHeight = 0;  // every slot fits
        const TSchedulerLayout layout = TSchedulerLayout::Make(params, {}, Screen);
        EXPECT_EQ(layout.SlotCount(), c.Slots);
        EXPECT_EQ(layout.VisibleSlots(), c.Slots);
        const auto slotCells = std::count_if(layout.Cells().begin(), layout.Cells().end(), [](const TSchedulerCell& A) {
            return A.Kind == TSchedulerCellKind::sckTimeSlot;
        });
        EXPECT_EQ(slotCells, c.Slots);
        const auto work = std::count_if(layout.Cells().begin(), layout.Cells().end(),
                                        [](const TSchedulerCell& A) { return A.WorkTime && A.Kind == TSchedulerCellKind::sckTimeSlot; });
        // Slots inside the work time carry the flag even when the whole day is shown, so the count
        // must be above zero in both modes.
        EXPECT_GT(work, 0);
        // the first slot row starts at midnight, or at the work start
        const TSchedulerCell& first = *std::find_if(layout.Cells().begin(), layout.Cells().end(),
                                                    [](const TSchedulerCell& A) { return A.Kind == TSchedulerCellKind::sckTimeSlot; });
        // The difference is in days, so 1440 turns it into minutes past midnight; 480 is 08:00.
        EXPECT_NEAR((first.Start - Day(2020, 3, 4)) * 1440, c.WorkTimeOnly ? 480 : 0, 1e-6);
    }
}

// With a fixed slot height the rows may not all fit, and `TopSlot` picks the first one shown. A
// value of -1 starts at the work start, slot 16 being 08:00 in half-hour slots. Larger values stop
// where the last row still fills the view: 48 slots less 10 visible gives 38, so both 40 and 100
// end there.
TEST(SchedulerLayoutTest, FixedSlotRowsScrollAndStartAtTheWorkStart)
{
    TSchedulerLayoutParams params = Params(TSchedulerViewKind::svkDay, {Day(2020, 3, 4)});
    params.Metrics.SlotHeight = 20;
    // The height comes to 242, which leaves exactly 200 for the rows once the header of 20 and the
    // band of 22 are taken off.
    const QRectF rect(0, 0, 600, 20 + 22 + 20 * 10);  // header, an empty all-day band, ten rows
    struct TCase {
        int TopSlot;
        int First;
    } cases[] = {{-1, 16}, {0, 0}, {40, 38}, {100, 38}};
    for (const TCase& c : cases) {
        params.TopSlot = c.TopSlot;
        const TSchedulerLayout layout = TSchedulerLayout::Make(params, {}, rect);
        EXPECT_EQ(layout.VisibleSlots(), 10) << c.TopSlot;
        EXPECT_EQ(layout.FirstSlot(), c.First) << c.TopSlot;
    }
}

// Entries that overlap, directly or through a third one, form a cluster and share one lane count.
// Entry 1 overlaps both 0 and 2, so all three get a count of 2 although 0 and 2 merely touch at
// 10:00. Entry 2 can then reuse lane 0, because entry 0 has finished when it starts.
TEST(SchedulerLayoutTest, OverlappingEntriesShareTheWidthOfTheirClusterInLanes)
{
    const int32_t day = Day(2020, 3, 4);
    const std::vector<TSchedulerEntry> entries = {
        Timed(day, 9 * 60, 10 * 60),         // 0
        Timed(day, 9 * 60 + 30, 11 * 60),    // 1 overlaps 0
        Timed(day, 10 * 60, 10 * 60 + 30),   // 2 after 0, beside 1
        Timed(day, 13 * 60, 14 * 60),        // 3 alone
        Timed(day, 13 * 60 + 10, 13 * 60 + 20),  // 4 inside 3, shorter than a slot
        Timed(day + 1, 9 * 60, 10 * 60),     // 5 another day: not shown
    };
    struct TExpected {
        int Lane;
        int LaneCount;
    };
    // Keyed by entry index. Entry 5 is missing here because it must have no box at all, which is
    // checked separately; leaving it out does not shift the indices of the others.
    const std::map<int, TExpected> expected = {{0, {0, 2}}, {1, {1, 2}}, {2, {0, 2}}, {3, {0, 2}}, {4, {1, 2}}};
    TSchedulerLayoutParams params = Params(TSchedulerViewKind::svkDay, {day});
    params.Metrics.SlotHeight = 0;
    const TSchedulerLayout layout = TSchedulerLayout::Make(params, entries, Screen);
    EXPECT_TRUE(BoxesOf(layout, 5).empty());
    for (const auto& [index, e] : expected) {
        const auto boxes = BoxesOf(layout, index);
        // A fatal check, since the next lines read `boxes[0]` and an empty vector would make that
        // invalid.
        ASSERT_EQ(boxes.size(), 1u) << index;
        EXPECT_EQ(boxes[0].Lane, e.Lane) << index;
        EXPECT_EQ(boxes[0].LaneCount, e.LaneCount) << index;
    }
    // the lanes of a cluster lie side by side, and a box covers its slots
    EXPECT_LT(BoxesOf(layout, 0)[0].Rect.right(), BoxesOf(layout, 1)[0].Rect.left());
    const TSchedulerEntryBox box = BoxesOf(layout, 1)[0];
    // The probes sit 2 inside the top and bottom edges, because a point on an edge could fall into
    // the neighbouring slot. The hit's times are those of the slot under the point: the upper one
    // must begin at 09:30 and the lower one, in the slot from 10:30, must finish at 11:00.
    const TSchedulerHitInfo top = layout.HitTest(QPointF(box.Rect.center().x(), box.Rect.top() + 2));
    const TSchedulerHitInfo bottom = layout.HitTest(QPointF(box.Rect.center().x(), box.Rect.bottom() - 2));
    EXPECT_EQ(top.EntryIndex, 1);
    EXPECT_NEAR((top.Start - day) * 1440, 9 * 60 + 30, 1e-6);
    EXPECT_NEAR((bottom.Finish - day) * 1440, 11 * 60, 1e-6);
}

// The band takes all-day entries and also timed ones that touch more than one day. A finish at
// midnight is exclusive, so 22:00 to 24:00 belongs to Monday alone and stays among the time slots,
// while 22:00 to 02:00 moves up into the band.
TEST(SchedulerLayoutTest, AllDayAndMultiDayEntriesSpanTheDaysOfTheBand)
{
    // the work week of Wednesday 4 March 2020: Monday 2 to Friday 6 March
    const int32_t monday = Day(2020, 3, 2);
    const std::vector<TSchedulerEntry> entries = {
        AllDay(monday + 1, monday + 3),                   // 0 Tuesday to Thursday
        Timed(monday, 22 * 60, 24 * 60 + 120),            // 1 Monday 22:00 to Tuesday 02:00
        AllDay(monday - 2, monday),                       // 2 from the Saturday before to Monday
        AllDay(monday + 4, monday + 6),                   // 3 Friday into the weekend
        Timed(monday + 2, 9 * 60, 10 * 60),               // 4 timed: not in the band
        Timed(monday, 22 * 60, 24 * 60),                  // 5 ends at midnight: timed, on Monday
    };
    // One day is enough for this kind: Wednesday is widened to the work days of its week.
    const TSchedulerLayout layout =
        TSchedulerLayout::Make(Params(TSchedulerViewKind::svkWorkWeek, {monday + 2}), entries, Screen);
    // `FirstDay` and `LastDay` are the visible ends after clipping, and the two flags tell which
    // end was cut. Entry 2 starts on Saturday but its box begins on Monday with `ContinuesBefore`
    // set; entry 3 runs to Sunday but ends on Friday with `ContinuesAfter` set.
    struct TExpected {
        int Entry;
        int32_t FirstDay, LastDay;
        bool Before, After;
        int Lane;
    } cases[] = {{0, monday + 1, monday + 3, false, false, 0},
                 {1, monday, monday + 1, false, false, 1},
                 {2, monday, monday, true, false, 0},
                 {3, monday + 4, monday + 4, false, true, 0}};
    // Monday needs two lanes: entry 2 lies in lane 0 and entry 1 in lane 1. Entry 0 starts on
    // Tuesday, when lane 0 is free again, so no third lane is opened.
    EXPECT_EQ(layout.AllDayLanes(), 2);
    for (const TExpected& e : cases) {
        SCOPED_TRACE(e.Entry);
        const auto boxes = BoxesOf(layout, e.Entry);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].ContinuesBefore, e.Before);
        EXPECT_EQ(boxes[0].ContinuesAfter, e.After);
        EXPECT_EQ(boxes[0].Lane, e.Lane);
        // Points 1 inside each end show which day columns the box reaches; the exact edge could
        // count as the next column.
        const TSchedulerHitInfo left = layout.HitTest(QPointF(boxes[0].Rect.left() + 1, boxes[0].Rect.center().y()));
        const TSchedulerHitInfo right = layout.HitTest(QPointF(boxes[0].Rect.right() - 1, boxes[0].Rect.center().y()));
        EXPECT_EQ(left.Kind, TSchedulerHitKind::shkEntry);
        EXPECT_EQ(left.Day, e.FirstDay);
        EXPECT_EQ(right.Day, e.LastDay);
        // A hit on an entry still reports the cell beneath it, so the cell's kind tells the band
        // from the time slots.
        EXPECT_EQ(layout.Cells()[left.CellIndex].Kind, TSchedulerCellKind::sckAllDay);
    }
    ASSERT_EQ(BoxesOf(layout, 4).size(), 1u);
    ASSERT_EQ(BoxesOf(layout, 5).size(), 1u);
    EXPECT_EQ(layout.Cells()[layout.HitTest(BoxesOf(layout, 5)[0].Rect.center()).CellIndex].Kind,
              TSchedulerCellKind::sckTimeSlot);
}

// `WorkDays` is a bit mask in which bit n stands for week day n, Monday being 1 and Sunday 7. 0x3E
// sets bits 1 to 5, Monday to Friday; 0x9E sets bits 1 to 4 and 7, Sunday to Thursday.
// `FirstDayOfWeek` uses the same numbering and decides which seven days are looked at, and thus
// the order of the result.
TEST(SchedulerLayoutTest, TheWorkWeekShowsTheWorkDaysOfTheWeek)
{
    struct TCase {
        int FirstDayOfWeek;
        uint8_t WorkDays;
        std::vector<int32_t> Days;
    } cases[] = {{1, 0x3E, {Day(2020, 3, 2), Day(2020, 3, 3), Day(2020, 3, 4), Day(2020, 3, 5), Day(2020, 3, 6)}},
                 // Sunday to Thursday, the week from Sunday
                 {7, 0x9E, {Day(2020, 3, 1), Day(2020, 3, 2), Day(2020, 3, 3), Day(2020, 3, 4), Day(2020, 3, 5)}},
                 // no work day: the whole week
                 {1, 0, {Day(2020, 3, 2), Day(2020, 3, 3), Day(2020, 3, 4), Day(2020, 3, 5), Day(2020, 3, 6),
                         Day(2020, 3, 7), Day(2020, 3, 8)}}};
    for (const TCase& c : cases) {
        TSchedulerOptions options;
        options.FirstDayOfWeek = c.FirstDayOfWeek;
        options.WorkDays = c.WorkDays;
        EXPECT_EQ(TSchedulerLayout::WorkWeekDays(Day(2020, 3, 4), options), c.Days) << c.FirstDayOfWeek;
    }
}

// The grid starts at the last `FirstDayOfWeek` on or before 1 February and runs in whole weeks.
// Starting on Monday it covers 27 January to 1 March, five weeks. Starting on Saturday its first
// cell is 1 February itself, so no days of January precede it.
TEST(SchedulerLayoutTest, TheMonthGridFollowsTheFirstDayOfWeekAndCompressesTheWeekend)
{
    // February 2020 begins on a Saturday and ends on Saturday the 29th
    struct TCase {
        // `Compress` is what is asked for, `Compressed` what must come out. In a week that starts
        // on Sunday, Saturday and Sunday lie at opposite ends of the row and cannot be stacked, so
        // the request has no effect there.
        int FirstDayOfWeek;
        bool Compress;
        int32_t FirstCell;
        int Weeks;
        bool Compressed;
    } cases[] = {{1, true, Day(2020, 1, 27), 5, true},  {1, false, Day(2020, 1, 27), 5, false},
                 {7, true, Day(2020, 1, 26), 5, false}, {6, true, Day(2020, 2, 1), 5, true},
                 {3, true, Day(2020, 1, 29), 5, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "first day " << c.FirstDayOfWeek << ", compress " << c.Compress);
        TSchedulerLayoutParams params = Params(TSchedulerViewKind::svkMonth, {Day(2020, 2, 1), Day(2020, 2, 29)});
        params.Options.FirstDayOfWeek = c.FirstDayOfWeek;
        params.Options.MonthCompressWeekend = c.Compress;
        const TSchedulerLayout layout = TSchedulerLayout::Make(params, {}, Screen);
        // Compressing changes the shape of the weekend cells, not their number: Saturday and
        // Sunday remain two cells.
        ASSERT_EQ(layout.Cells().size(), static_cast<size_t>(7 * c.Weeks));
        EXPECT_EQ(TSchedulerLayout::DayOf(layout.Cells().front().Start), c.FirstCell);
        // The grid begins below the header, 20 high.
        EXPECT_EQ(layout.Cells().front().Rect.topLeft(), QPointF(0, 20));
        EXPECT_EQ(layout.Cells().front().OtherMonth, c.FirstCell != Day(2020, 2, 1));
        const TSchedulerCell* saturday = CellOfDay(layout, Day(2020, 2, 8));
        const TSchedulerCell* sunday = CellOfDay(layout, Day(2020, 2, 9));
        const TSchedulerCell* wednesday = CellOfDay(layout, Day(2020, 2, 5));
        // Stacked weekend days share a column and split its height: with rows of 140 each gets 70.
        // The seven columns become six, which widens the weekdays as well.
        EXPECT_EQ(saturday->Rect.left() == sunday->Rect.left(), c.Compressed);
        EXPECT_EQ(saturday->Rect.height() * (c.Compressed ? 2 : 1), wednesday->Rect.height());
        EXPECT_EQ(wednesday->Rect.width(), Screen.width() / (c.Compressed ? 6 : 7));
    }
}

TEST(SchedulerLayoutTest, AFullMonthCellShowsWhatFitsAndAMoreMarkWithTheRest)
{
    // 980 x 720: a header of 20, five weeks of 140; a day line of 18 and then 6 lines of 18
    const int32_t wednesday = Day(2020, 2, 12);
    const int32_t saturday = Day(2020, 2, 15);
    std::vector<TSchedulerEntry> entries;
    for (int i = 0; i < 10; ++i)
        entries.push_back(Timed(wednesday, 8 * 60 + i * 30, 8 * 60 + i * 30 + 20));
    // A compressed Saturday is 70 high, and 52 remain below its day line of 18. That is room for
    // two whole lines of 18, so one of the three entries must be hidden.
    for (int i = 0; i < 3; ++i)
        entries.push_back(Timed(saturday, 8 * 60 + i * 30, 8 * 60 + i * 30 + 20));
    // This is entry 13, after the ten of Wednesday and the three of Saturday. It also takes a line
    // on Wednesday, which makes eleven entries there: six shown and five hidden.
    entries.push_back(AllDay(Day(2020, 2, 10), Day(2020, 2, 14)));  // Monday to Friday: one lane across
    entries.push_back(Timed(Day(2020, 2, 20), 9 * 60, 10 * 60));   // alone
    const TSchedulerLayout layout = TSchedulerLayout::Make(
        Params(TSchedulerViewKind::svkMonth, {Day(2020, 2, 1), Day(2020, 2, 29)}), entries, Screen);
    struct TExpected {
        int32_t Day;
        int Shown;
        int Hidden;
    } cases[] = {{wednesday, 6, 5}, {saturday, 2, 1}, {Day(2020, 2, 10), 1, 0}, {Day(2020, 2, 20), 1, 0}};
    for (const TExpected& e : cases) {
        SCOPED_TRACE(e.Day);
        const TSchedulerCell* cell = CellOfDay(layout, e.Day);
        int shown = 0;
        // The cell's top is moved down to `ContentTop`, so that just the part below the day line
        // is compared. An entry that spans several days is counted in each cell its box crosses.
        for (const TSchedulerEntryBox& box : layout.Boxes())
            if (box.Rect.intersects(cell->Rect.adjusted(0, cell->ContentTop - cell->Rect.top(), 0, 0)))
                ++shown;
        EXPECT_EQ(shown, e.Shown);
        const auto mark = std::find_if(layout.MoreMarks().begin(), layout.MoreMarks().end(),
                                       [&](const TSchedulerMoreMark& A) { return A.Day == e.Day; });
        // A day whose entries all fit must have no mark at all, not a mark with a count of zero.
        if (e.Hidden == 0) {
            EXPECT_EQ(mark, layout.MoreMarks().end());
            continue;
        }
        ASSERT_NE(mark, layout.MoreMarks().end());
        EXPECT_EQ(mark->HiddenCount, e.Hidden);
        EXPECT_TRUE(cell->Rect.contains(mark->Rect));
        const TSchedulerHitInfo hit = layout.HitTest(mark->Rect.center());
        EXPECT_EQ(hit.Kind, TSchedulerHitKind::shkMore);
        EXPECT_EQ(hit.Day, e.Day);
    }
    // the five-day entry is one box over five columns
    const auto span = BoxesOf(layout, 13);
    ASSERT_EQ(span.size(), 1u);
    // The spanning entry gets the top lane although it comes after Wednesday's ten in the vector:
    // lanes do not follow the order of input.
    EXPECT_EQ(span[0].Lane, 0);
    // Five of the six columns are 816.67 wide together; the box is 4 narrower than that.
    EXPECT_NEAR(span[0].Rect.width(), 5 * Screen.width() / 6 - 4, 1e-6);
}

// Compares the layout with a plain count made from the entries themselves, so an entry that is
// neither drawn nor counted in some cell upsets the sum for that day.
TEST(SchedulerLayoutTest, ACrowdedMonthShowsOrCountsEveryEntryOfEveryDay)
{
    // Many timed and multi-day entries over February 2020: in every day cell
    // each entry of the day is a box or counted by the "more" mark, the boxes
    // fill the lowest lines, one entry a line.
    std::mt19937 random(11);
    std::vector<TSchedulerEntry> entries;
    const int32_t from = Day(2020, 1, 27);
    for (int i = 0; i < 400; ++i) {
        const int32_t day = from + static_cast<int32_t>(random() % 35);
        // One entry in four is all-day and lasts 1 to 9 days, which may carry it past the end of
        // the grid. The others start between 08:00 and 17:45 and finish at 20:00, so they have a
        // positive length and stay within one day.
        if (i % 4 == 0)
            entries.push_back(AllDay(day, day + static_cast<int32_t>(random() % 9)));
        else
            entries.push_back(Timed(day, 8 * 60 + static_cast<int>(random() % 40) * 15, 20 * 60));
    }
    for (const bool compress : {true, false}) {
        SCOPED_TRACE(compress);
        TSchedulerLayoutParams params = Params(TSchedulerViewKind::svkMonth, {Day(2020, 2, 1), Day(2020, 2, 29)});
        params.Options.MonthCompressWeekend = compress;
        const TSchedulerLayout layout = TSchedulerLayout::Make(params, entries, Screen);
        for (const TSchedulerCell& cell : layout.Cells()) {
            if (cell.Kind != TSchedulerCellKind::sckDay)
                continue;
            const int32_t day = TSchedulerLayout::DayOf(cell.Start);
            SCOPED_TRACE(day);
            int covering = 0;
            for (const TSchedulerEntry& entry : entries) {
                int32_t first = 0, last = 0;
                // `EntryDays` returns the first and last day covered, both included, hence the two
                // `<=` below.
                TSchedulerLayout::EntryDays(entry, first, last);
                covering += first <= day && day <= last ? 1 : 0;
            }
            std::vector<int> lanes;
            int capacity = 0;
            for (const TSchedulerEntryBox& box : layout.Boxes()) {
                // Decides whether the box passes through this cell. The cell's centre is pulled
                // into the box's horizontal extent: a box that crosses the column keeps the point
                // in the cell, one in another column drags it out. The box's own centre gives the
                // height, which rules out other week rows and the other half of a compressed
                // weekend.
                const QPointF inCell(std::clamp(cell.Rect.center().x(), box.Rect.left(), box.Rect.right()),
                                     box.Rect.center().y());
                if (!cell.Rect.contains(inCell) || !box.Rect.intersects(cell.Rect))
                    continue;
                lanes.push_back(box.Lane);
                // `LaneCount` is the number of lines the cell can hold, as opposed to the number
                // in use, so a half-height weekend cell has fewer.
                capacity = box.LaneCount;
                EXPECT_LT(box.Lane, box.LaneCount);
            }
            std::sort(lanes.begin(), lanes.end());
            // After sorting, equal neighbours would mean two boxes on the same line of the cell.
            EXPECT_EQ(std::adjacent_find(lanes.begin(), lanes.end()), lanes.end());
            const auto mark = std::find_if(layout.MoreMarks().begin(), layout.MoreMarks().end(),
                                           [&](const TSchedulerMoreMark& A) { return A.Day == day; });
            const int hidden = mark == layout.MoreMarks().end() ? 0 : mark->HiddenCount;
            // No mark counts as zero hidden, so one equation covers full and quiet days alike.
            EXPECT_EQ(static_cast<int>(lanes.size()) + hidden, covering);
            if (hidden > 0) {
                // crowded as the days are here, a cell with a mark has every line filled
                EXPECT_EQ(static_cast<int>(lanes.size()), capacity);
            }
        }
    }
}

// The stacked weekend days lie one above the other, so a single rectangle cannot run from Friday
// through them; each gets a piece of its own. Sunday also ends the row, and Monday opens the next.
TEST(SchedulerLayoutTest, AMultiDayEntryIsOnePiecePerWeekRowAndWeekendDay)
{
    // Thursday 13 to Tuesday 18 February 2020, weeks from Monday, weekend compressed
    const std::vector<TSchedulerEntry> entries = {AllDay(Day(2020, 2, 13), Day(2020, 2, 18))};
    const TSchedulerLayout layout = TSchedulerLayout::Make(
        Params(TSchedulerViewKind::svkMonth, {Day(2020, 2, 1), Day(2020, 2, 29)}), entries, Screen);
    const auto boxes = BoxesOf(layout, 0);
    ASSERT_EQ(boxes.size(), 4u);  // Thursday-Friday, Saturday, Sunday, Monday-Tuesday
    // Here the flags speak of the entry beyond the piece, not beyond the view: Saturday's piece
    // has both set although its neighbours are visible too. The pieces must come in order of date,
    // as they are compared by position.
    struct TExpected {
        int32_t First, Last;
        bool Before, After;
    } pieces[] = {{Day(2020, 2, 13), Day(2020, 2, 14), false, true},
                  {Day(2020, 2, 15), Day(2020, 2, 15), true, true},
                  {Day(2020, 2, 16), Day(2020, 2, 16), true, true},
                  {Day(2020, 2, 17), Day(2020, 2, 18), true, false}};
    for (size_t k = 0; k < boxes.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(layout.HitTest(QPointF(boxes[k].Rect.left() + 1, boxes[k].Rect.center().y())).Day, pieces[k].First);
        EXPECT_EQ(layout.HitTest(QPointF(boxes[k].Rect.right() - 1, boxes[k].Rect.center().y())).Day, pieces[k].Last);
        EXPECT_EQ(boxes[k].ContinuesBefore, pieces[k].Before);
        EXPECT_EQ(boxes[k].ContinuesAfter, pieces[k].After);
    }
}

// The days run down the first column and then down the next. Compressing saves one row, because
// Saturday and Sunday share one: seven days in two columns need four rows, or three when
// compressed.
TEST(SchedulerLayoutTest, TheWeekViewLaysItsDaysInColumns)
{
    struct TCase {
        bool OneColumn;
        bool Compress;
        int Columns;
        int Rows;
    } cases[] = {{false, true, 2, 3}, {false, false, 2, 4}, {true, true, 1, 6}, {true, false, 1, 7}};
    const int32_t monday = Day(2020, 3, 2);
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "one column " << c.OneColumn << ", compress " << c.Compress);
        // Thursday is given, yet the layout must start from Monday of that week.
        TSchedulerLayoutParams params = Params(TSchedulerViewKind::svkWeek, {monday + 3});
        params.Options.WeekOneColumn = c.OneColumn;
        params.Options.WeekCompressWeekend = c.Compress;
        const TSchedulerLayout layout = TSchedulerLayout::Make(params, {Timed(monday + 6, 600, 660)}, Screen);
        ASSERT_EQ(layout.Cells().size(), 7u);
        const double w = Screen.width() / c.Columns;
        const double h = Screen.height() / c.Rows;
        EXPECT_EQ(CellOfDay(layout, monday)->Rect, QRectF(0, 0, w, h));
        // Monday first, top left; Sunday last at the bottom of the last column
        const QRectF sunday = CellOfDay(layout, monday + 6)->Rect;
        // Two columns of four rows have eight places for seven days, so Sunday, third in its
        // column, ends one row above the bottom: 720 - 180 = 540. In the other three cases the
        // last column is filled to the end.
        EXPECT_NEAR(sunday.bottom(), Screen.height() - (c.OneColumn || c.Compress ? 0 : h), 1e-6);
        EXPECT_NEAR(sunday.right(), Screen.width(), 1e-6);
        EXPECT_NEAR(sunday.height(), c.Compress ? h / 2 : h, 1e-6);
        ASSERT_EQ(BoxesOf(layout, 0).size(), 1u);
        EXPECT_TRUE(sunday.contains(BoxesOf(layout, 0)[0].Rect));
    }
}

// Any day picks its year, and 2020 as a leap year has 366 cells. Entry 0 crosses from January into
// February and so is cut into two pieces, one in each month's row. `YearAllDayOnly` drops the
// short timed entry 1 but keeps entry 2, which runs from 10:00 on 1 July to 01:00 on 2 July.
TEST(SchedulerLayoutTest, TheYearViewHasTwelveMonthRowsOfAllDayEntries)
{
    const std::vector<TSchedulerEntry> entries = {AllDay(Day(2020, 1, 30), Day(2020, 2, 2)),
                                                  Timed(Day(2020, 5, 5), 600, 660),
                                                  Timed(Day(2020, 7, 1), 600, 24 * 60 + 60)};
    for (const bool allDayOnly : {true, false}) {
        TSchedulerLayoutParams params = Params(TSchedulerViewKind::svkYear, {Day(2020, 6, 10)});
        params.Options.YearAllDayOnly = allDayOnly;
        const TSchedulerLayout layout = TSchedulerLayout::Make(params, entries, Screen);
        EXPECT_EQ(layout.Cells().size(), 366u);
        const auto months = std::count_if(layout.Captions().begin(), layout.Captions().end(), [](const TSchedulerCaption& A) {
            return A.Kind == TSchedulerCaptionKind::scaMonth;
        });
        EXPECT_EQ(months, 12);
        EXPECT_EQ(BoxesOf(layout, 0).size(), 2u) << "one piece in January, one in February";
        EXPECT_EQ(BoxesOf(layout, 1).size(), allDayOnly ? 0u : 1u);
        EXPECT_EQ(BoxesOf(layout, 2).size(), 1u) << "a timed entry over two days counts as all-day";
        // days of one week day share a column
        EXPECT_EQ(CellOfDay(layout, Day(2020, 1, 6))->Rect.left(), CellOfDay(layout, Day(2020, 2, 3))->Rect.left());
    }
}

// The slots of all days follow one another: three days of 24 hours at 30 minutes give 144, and
// three of nine work hours give 54. Entry 2 begins on the second day and finishes after the last
// one shown, which must not cost it its box. It takes lane 0 again, since the two entries of the
// first day are over by then.
TEST(SchedulerLayoutTest, TheTimeGridRunsTheDaysAcrossInSlots)
{
    const int32_t first = Day(2020, 3, 2);
    struct TCase {
        int Scale;
        bool WorkTimeOnly;
        int Slots;
    } cases[] = {{60, false, 72}, {30, false, 144}, {30, true, 54}, {15, true, 108}};
    const std::vector<TSchedulerEntry> entries = {Timed(first, 9 * 60, 10 * 60), Timed(first, 9 * 60 + 30, 11 * 60),
                                                  Timed(first + 1, 10 * 60, 2 * 1440 + 600)};
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Scale << " " << c.WorkTimeOnly);
        TSchedulerLayoutParams params = Params(TSchedulerViewKind::svkTimeGrid, {first, first + 2});
        params.Options.TimeScale = c.Scale;
        params.Options.TimeGridWorkTimeOnly = c.WorkTimeOnly;
        params.Metrics.SlotWidth = 0;
        const TSchedulerLayout layout = TSchedulerLayout::Make(params, entries, Screen);
        EXPECT_EQ(layout.SlotCount(), c.Slots);
        EXPECT_EQ(BoxesOf(layout, 0)[0].Lane, 0);
        EXPECT_EQ(BoxesOf(layout, 1)[0].Lane, 1);
        EXPECT_EQ(BoxesOf(layout, 2)[0].Lane, 0);
        const QRectF box = BoxesOf(layout, 0)[0].Rect;
        // Half a unit inside the left edge keeps the point within the entry's first slot, which
        // must start at 09:00.
        const TSchedulerHitInfo start = layout.HitTest(QPointF(box.left() + 0.5, box.center().y()));
        EXPECT_NEAR((start.Start - first) * 1440, 9 * 60, 1e-6);
    }
}

// Entry 2 keeps the `ResourceID` it was created with and so belongs to no resource; such entries
// appear on the page of resource 2 beside its own. The entry of resource 3 is left out.
TEST(SchedulerLayoutTest, AResourcePageShowsItsOwnEntriesAndThoseOfNone)
{
    std::vector<TSchedulerEntry> entries = {Timed(Day(2020, 3, 4), 600, 660), Timed(Day(2020, 3, 4), 700, 760),
                                            Timed(Day(2020, 3, 4), 800, 860)};
    entries[0].ResourceID = 2;
    entries[1].ResourceID = 3;
    TSchedulerLayoutParams params = Params(TSchedulerViewKind::svkDay, {Day(2020, 3, 4)});
    params.ResourceID = 2;
    params.ResourceCaption = QStringLiteral("Alice");
    const TSchedulerLayout layout = TSchedulerLayout::Make(params, entries, Screen);
    EXPECT_EQ(BoxesOf(layout, 0).size(), 1u);
    EXPECT_EQ(BoxesOf(layout, 1).size(), 0u);
    EXPECT_EQ(BoxesOf(layout, 2).size(), 1u);
    // The resource's caption comes first in the list and lies along the top, where the point (10,
    // 5) must find it.
    EXPECT_EQ(layout.Captions().front().Kind, TSchedulerCaptionKind::scaResource);
    EXPECT_EQ(layout.HitTest(QPointF(10, 5)).Kind, TSchedulerHitKind::shkCaption);
}

// Every cell's centre hit-tests back to that cell, its day and its time, in every kind.
TEST(SchedulerLayoutTest, TheCentreOfEveryCellHitTestsBackToItsDayAndTime)
{
    std::vector<TSchedulerEntry> entries;
    const int32_t base = Day(2020, 2, 1);
    // Since 7 and 29 have no common factor, the first 29 steps reach each day of February 2020
    // once. The start times run from 08:00 to 14:00 in steps of 45 minutes, so many do not fall on
    // a slot boundary.
    for (int i = 0; i < 60; ++i)
        entries.push_back(Timed(base + (i * 7) % 29, 8 * 60 + (i % 9) * 45, 9 * 60 + (i % 9) * 45));
    entries.push_back(AllDay(base + 3, base + 12));
    const std::vector<int32_t> month = {base, base + 28};
    struct TCase {
        TSchedulerViewKind Kind;
        int FirstDayOfWeek;
        int Scale;
        bool Flag;  // work time only / compressed weekends
    } cases[] = {{TSchedulerViewKind::svkDay, 1, 30, false},     {TSchedulerViewKind::svkDay, 1, 5, true},
                 {TSchedulerViewKind::svkWorkWeek, 7, 15, false}, {TSchedulerViewKind::svkWeek, 1, 30, true},
                 {TSchedulerViewKind::svkWeek, 7, 30, false},     {TSchedulerViewKind::svkMonth, 1, 30, true},
                 {TSchedulerViewKind::svkMonth, 3, 30, false},    {TSchedulerViewKind::svkYear, 1, 30, false},
                 {TSchedulerViewKind::svkTimeGrid, 1, 60, false}, {TSchedulerViewKind::svkTimeGrid, 1, 6, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(c.Kind) << ", scale " << c.Scale);
        TSchedulerLayoutParams params = Params(c.Kind, c.Kind == TSchedulerViewKind::svkMonth ? month
                                                                                            : std::vector<int32_t>{base + 10});
        params.Options.FirstDayOfWeek = c.FirstDayOfWeek;
        params.Options.TimeScale = c.Scale;
        // One flag feeds all four options; each kind heeds those that concern it.
        params.Options.WorkTimeOnly = c.Flag;
        params.Options.TimeGridWorkTimeOnly = c.Flag;
        params.Options.WeekCompressWeekend = c.Flag;
        params.Options.MonthCompressWeekend = c.Flag;
        if (c.Kind == TSchedulerViewKind::svkTimeGrid)
            params.Days = {base + 10, base + 12};
        const TSchedulerLayout layout = TSchedulerLayout::Make(params, entries, Screen);
        ASSERT_FALSE(layout.Cells().empty());
        for (size_t k = 0; k < layout.Cells().size(); ++k) {
            const TSchedulerCell& cell = layout.Cells()[k];
            const TSchedulerHitInfo hit = layout.HitTest(cell.Rect.center());
            // An entry may well cover the centre of a cell. The hit then reports the entry as its
            // kind but must still name the cell and the cell's times, so the kind is merely
            // required to be something other than `shkNone`.
            ASSERT_EQ(hit.CellIndex, static_cast<int>(k));
            // Exact equality is meant: the times of a hit are those of its cell, not figures
            // computed back from the position.
            ASSERT_EQ(hit.Start, cell.Start);
            ASSERT_EQ(hit.Finish, cell.Finish);
            ASSERT_EQ(hit.Day, TSchedulerLayout::DayOf(cell.Start));
            ASSERT_NE(hit.Kind, TSchedulerHitKind::shkNone);
        }
    }
}

// Spans include both ends. In the second case {3, 4} reuses lane 0, which ended at 2, and {4, 4}
// must then avoid lane 0, still taken at 4, and goes to lane 1, which ended at 3. The function
// returns the number of lanes used, which is 0 without spans, and writes one lane for each span in
// the order given.
TEST(SchedulerLayoutTest, LanesTakeTheLowestFreeLane)
{
    struct TCase {
        std::vector<std::pair<int64_t, int64_t>> Spans;
        std::vector<int> Lanes;
        int Count;
    } cases[] = {{{}, {}, 0},
                 {{{0, 2}, {1, 3}, {3, 4}, {4, 4}}, {0, 1, 0, 1}, 2},
                 {{{0, 6}, {0, 0}, {1, 1}, {2, 5}}, {0, 1, 1, 1}, 2},
                 {{{0, 0}, {0, 0}, {0, 0}}, {0, 1, 2}, 3}};
    for (const TCase& c : cases) {
        std::vector<int> lanes;
        EXPECT_EQ(TSchedulerLayout::AssignLanes(c.Spans, lanes), c.Count);
        EXPECT_EQ(lanes, c.Lanes);
    }
}

// Months fill a row before the next begins, and run on over the turn of the year: November 2019 to
// January 2020 above, February to April 2020 below.
TEST(DateNavigatorLayoutTest, MonthsRunInRowsAndColumnsWithWeekNumbers)
{
    TDateNavigatorParams params;
    params.FirstYear = 2019;
    params.FirstMonth = 11;
    params.RowCount = 2;
    params.ColumnCount = 3;
    params.FirstDayOfWeek = 1;
    params.FirstWeekOfYear = TFirstWeekOfYear::fwoyFirstFourDays;
    // `TotalSize` gives the room these parameters need, so the blocks are laid out at their
    // natural size.
    const TDateNavigatorLayout layout = TDateNavigatorLayout::Make(params, QRectF(QPointF(0, 0), TDateNavigatorLayout::TotalSize(params)));
    ASSERT_EQ(layout.Months().size(), 6u);
    const std::pair<int, int> months[] = {{2019, 11}, {2019, 12}, {2020, 1}, {2020, 2}, {2020, 3}, {2020, 4}};
    for (size_t k = 0; k < 6; ++k) {
        EXPECT_EQ(layout.Months()[k].Year, months[k].first);
        EXPECT_EQ(layout.Months()[k].Month, months[k].second);
    }
    EXPECT_LT(layout.Months()[0].Rect.left(), layout.Months()[1].Rect.left());
    EXPECT_EQ(layout.Months()[3].Rect.left(), layout.Months()[0].Rect.left());
    // the days before November 2019 in the first block, those after April 2020 in the last
    EXPECT_EQ(layout.FirstVisibleDay(), Day(2019, 10, 28));
    EXPECT_EQ(layout.LastVisibleDay(), Day(2020, 5, 10));
    // every day once, except none of the middle blocks' neighbours
    std::map<int32_t, int> seen;
    for (const TDateNavigatorDay& day : layout.Days())
        ++seen[day.Day];
    // The span comes to 196 days, or 28 weeks. The right number of distinct days together with a
    // count of one for each rules out both gaps and repeats.
    EXPECT_EQ(seen.size(), static_cast<size_t>(Day(2020, 5, 10) - Day(2019, 10, 28) + 1));
    for (const auto& [day, count] : seen)
        EXPECT_EQ(count, 1) << day;
    // the centre of every day hits that day; week numbers hit their week
    for (const TDateNavigatorDay& day : layout.Days()) {
        const TDateNavigatorHitInfo hit = layout.HitTest(day.Rect.center());
        ASSERT_EQ(hit.Kind, TDateNavigatorHitKind::dnhDay);
        ASSERT_EQ(hit.Day, day.Day);
    }
    for (const TDateNavigatorWeek& week : layout.Weeks()) {
        // A hit on a week number reports the first day of that week.
        EXPECT_EQ(layout.HitTest(week.Rect.center()).Day, week.WeekStart);
        EXPECT_EQ(week.Number, TCalendarUtils::GetWeekNumber(static_cast<TDateTime>(week.WeekStart), 1,
                                                             TFirstWeekOfYear::fwoyFirstFourDays));
    }
    EXPECT_EQ(layout.HitTest(layout.PreviousRect().center()).Kind, TDateNavigatorHitKind::dnhPrevious);
    EXPECT_EQ(layout.HitTest(layout.NextRect().center()).Kind, TDateNavigatorHitKind::dnhNext);
    EXPECT_GT(layout.NextRect().left(), layout.Months()[2].Rect.left());
}

// December 2026 and January 2027 side by side: the week of 28 December to 3
// January shows at the foot of one block and the head of the other, under
// one number; every row's number is that of each of its days.
TEST(DateNavigatorLayoutTest, WeekRowsAreNumberedByTheRuleOfTheCaption)
{
    using F = TFirstWeekOfYear;
    // A copy of the settings, taken before they are changed. The `fwoySystem` rule depends on
    // these shared settings, so they must be in place before the layouts are made.
    const TFormatSettings saved = FormatSettings();
    TFormatSettings formats = saved;
    formats.FirstWeekOfYear = 2; // the user's locale: the first week of four days
    SetFormatSettings(formats);
    struct TCase {
        F Rule;
        int FirstDayOfWeek;
        int YearEndWeek; // the row of 28 December 2026 to 3 January 2027 (Monday first)
    };
    // 1 January 2027 is a Friday, so the week from 28 December has four days in 2026 and is week
    // 53 by the four-day rule. By the 1 January rule it is already week 1. By the full-week rule,
    // week 1 of 2026 starts on 5 January, and 51 weeks later comes week 52. A 0 marks week starts
    // for which no row begins on 28 December.
    const TCase cases[] = {
        {F::fwoyFirstFourDays, 1, 53}, {F::fwoySystem, 1, 53}, {F::fwoyJan1, 1, 1},
        {F::fwoyFirstFullWeek, 1, 52}, {F::fwoyFirstFourDays, 7, 0}, {F::fwoyFirstFullWeek, 6, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.Rule)) + " first day " + std::to_string(c.FirstDayOfWeek));
        TDateNavigatorParams params;
        params.FirstYear = 2026;
        params.FirstMonth = 12;
        params.ColumnCount = 2;
        params.FirstDayOfWeek = c.FirstDayOfWeek;
        params.FirstWeekOfYear = c.Rule;
        const TDateNavigatorLayout layout =
            TDateNavigatorLayout::Make(params, QRectF(QPointF(0, 0), TDateNavigatorLayout::TotalSize(params)));
        ASSERT_FALSE(layout.Weeks().empty());
        int yearEndRows = 0;
        for (const TDateNavigatorWeek& week : layout.Weeks()) {
            // All seven days must agree with the number of their row, also where the row crosses
            // into the new year.
            for (int day = 0; day < 7; ++day)
                EXPECT_EQ(week.Number, TCalendarUtils::GetWeekNumber(static_cast<TDateTime>(week.WeekStart + day),
                                                                     c.FirstDayOfWeek, c.Rule))
                    << week.WeekStart + day;
            if (c.YearEndWeek > 0 && week.WeekStart == Day(2026, 12, 28)) {
                EXPECT_EQ(week.Number, c.YearEndWeek);
                ++yearEndRows;
            }
        }
        // The row is expected twice, once in each block; a missing one would otherwise let the
        // check on its number pass without being run.
        EXPECT_EQ(yearEndRows, c.YearEndWeek > 0 ? 2 : 0);
    }
    SetFormatSettings(saved);
}

// The ends may come in either order: 9 to 4 March gives 4 to 9 March. With `Weeks` set, both ends
// move outward to whole weeks, so 4 to 10 March becomes 2 to 15 March, and a week from Sunday
// turns 4 March into 1 to 7 March.
TEST(DateNavigatorLayoutTest, ASelectionIsItsDaysOrItsWholeWeeks)
{
    struct TCase {
        int32_t From, To;
        bool Weeks;
        int FirstDayOfWeek;
        int32_t First, Last;
    } cases[] = {{Day(2020, 3, 4), Day(2020, 3, 4), false, 1, Day(2020, 3, 4), Day(2020, 3, 4)},
                 {Day(2020, 3, 9), Day(2020, 3, 4), false, 1, Day(2020, 3, 4), Day(2020, 3, 9)},
                 {Day(2020, 3, 4), Day(2020, 3, 4), true, 1, Day(2020, 3, 2), Day(2020, 3, 8)},
                 {Day(2020, 3, 4), Day(2020, 3, 4), true, 7, Day(2020, 3, 1), Day(2020, 3, 7)},
                 {Day(2020, 3, 4), Day(2020, 3, 10), true, 1, Day(2020, 3, 2), Day(2020, 3, 15)}};
    for (const TCase& c : cases) {
        const auto days = TDateNavigatorLayout::SelectionDays(c.From, c.To, c.Weeks, c.FirstDayOfWeek);
        ASSERT_FALSE(days.empty());
        EXPECT_EQ(days.front(), c.First);
        EXPECT_EQ(days.back(), c.Last);
        // Together with the first and last day, the size shows that the days between are neither
        // skipped nor repeated.
        EXPECT_EQ(days.size(), static_cast<size_t>(c.Last - c.First + 1));
    }
}

// Four months from November 9999 would run into the year 10000. The start is moved back instead of
// the blocks being cut, so that September to December are shown and all four remain.
TEST(DateNavigatorLayoutTest, TheMonthsStayWithinYearsOneTo9999)
{
    TDateNavigatorParams params;
    params.FirstYear = 9999;
    params.FirstMonth = 11;
    params.RowCount = 2;
    params.ColumnCount = 2;
    const TDateNavigatorLayout layout = TDateNavigatorLayout::Make(params, QRectF(0, 0, 600, 400));
    ASSERT_EQ(layout.Months().size(), 4u);
    EXPECT_EQ(layout.Months().back().Year, 9999);
    EXPECT_EQ(layout.Months().back().Month, 12);
    EXPECT_EQ(layout.Months().front().Month, 9);
    // The last block does not go on to days of January, as the other blocks at the end of a layout
    // do.
    EXPECT_EQ(layout.LastVisibleDay(), Day(9999, 12, 31));
}

} // namespace

namespace {

// Input the layout cannot use as given: nothing is lost and nothing fails.
TEST(SchedulerLayoutTest, UnusableInputGivesAnEmptyOrNearestLayout)
{
    const int32_t day = Day(2020, 3, 4);
    TSchedulerEntry backwards = Timed(day, 600, 540);  // finishes before it starts: its start slot
    TSchedulerEntry empty = Timed(day, 600, 600);      // no length: its start slot
    const std::vector<TSchedulerEntry> entries = {backwards, empty};
    TSchedulerLayoutParams params = Params(TSchedulerViewKind::svkDay, {day});
    params.Options.FirstDayOfWeek = 9;  // not a week day: Monday
    params.Metrics.SlotHeight = 0;
    // A rectangle without width or with negative height yields an empty layout, which callers can
    // use like any other.
    EXPECT_TRUE(TSchedulerLayout::Make(params, entries, QRectF(0, 0, 0, 300)).Cells().empty());
    EXPECT_TRUE(TSchedulerLayout::Make(params, entries, QRectF(0, 0, 300, -1)).Boxes().empty());
    const TSchedulerLayout layout = TSchedulerLayout::Make(params, entries, Screen);
    for (int entry : {0, 1}) {
        const auto boxes = BoxesOf(layout, entry);
        ASSERT_EQ(boxes.size(), 1u) << entry;
        // Both entries are drawn in the slot that starts at 10:00, minute 600, so an entry without
        // a positive length can still be seen and hit.
        const TSchedulerHitInfo hit = layout.HitTest(boxes[0].Rect.center());
        EXPECT_NEAR((hit.Start - day) * 1440, 600, 1e-6) << entry;
    }
    params.Kind = TSchedulerViewKind::svkWeek;
    // The first day of the week is still the unusable 9 here, and the week containing 4 March must
    // start on Monday 2 March.
    EXPECT_EQ(TSchedulerLayout::DayOf(TSchedulerLayout::Make(params, entries, Screen).Cells().front().Start),
              Day(2020, 3, 2));
    // Without days the result depends on the current date, so nothing more than the presence of
    // cells can be checked.
    params.Days.clear();  // no day: today's
    params.Kind = TSchedulerViewKind::svkMonth;
    EXPECT_FALSE(TSchedulerLayout::Make(params, entries, Screen).Cells().empty());
}

} // namespace
