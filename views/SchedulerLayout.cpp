/*
 * Turns calendar entries and view settings into plain geometry: cells, captions, entry boxes and
 * marks for hidden entries, which the hit test later reads back. Make corrects the options, then
 * runs a builder whose Start must come before the layout function chosen by view kind, because
 * Start works out each entry's days, filters the entries and sorts them for lanes. The layout
 * functions share that sorted list and give overlapping entries separate lanes. Times are compared
 * on a linear day scale, since a negative TDateTime doesn't grow steadily with time.
 */
#include "SchedulerLayout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>
#include <queue>

namespace {

// Every value divides 60, so a full hour falls on a slot's start and a day holds a whole number of
// slots. Make replaces any other setting by the nearest of these.
constexpr std::array<int, 6> AllowedScales = {60, 30, 15, 10, 6, 5};

// A date-time as a plain day count with the time as a positive fraction after it
// (a TDateTime before 1899-12-30 keeps its time as a positive fraction after a
// negative whole day), so that times compare and subtract linearly.
double Linear(TDateTime AValue)
{
    // For -1.25 the day is -1 and the time 0.25, which gives -0.75; the plain number would place
    // 06:00 before midnight of the same day.
    const double day = std::trunc(AValue);
    return day + std::fabs(AValue - day);
}

TDateTime FromLinear(double AValue)
{
    // The inverse of Linear, with floor instead of trunc to find the day: -0.75 gives day -1 with
    // 0.25 left over, and the result is -1.25.
    const double day = std::floor(AValue);
    const double time = AValue - day;
    return day >= 0 ? day + time : day - time;
}

TDateTime DayStart(int32_t ADay) { return static_cast<TDateTime>(ADay); }

TDateTime DayTime(int32_t ADay, double AMinutes) { return FromLinear(ADay + AMinutes / 1440.0); }

bool IsWorkDay(int32_t ADay, const TSchedulerOptions& AOptions)
{
    // Bit n of WorkDays stands for weekday n as DayOfTheWeek counts, from Monday as 1 to Sunday as
    // 7. Monday to Friday is therefore bits 1 to 5, the value 62, and bit 0 is not read.
    return (AOptions.WorkDays >> DayOfTheWeek(DayStart(ADay))) & 1;
}

int MonthOf(int32_t ADay)
{
    int year = 0, month = 0, day = 0;
    DecodeDate(DayStart(ADay), year, month, day);
    return month;
}

// The slot rows of a day: all, or those of the work time.
void SlotRange(const TSchedulerOptions& AOptions, int AScale, bool AWorkTimeOnly, int& AFirst, int& AEnd)
{
    // The whole day stands unless the work time is asked for and makes sense. Either way AEnd is
    // greater than AFirst, so callers can divide by the difference.
    AFirst = 0;
    AEnd = 1440 / AScale;
    if (AWorkTimeOnly && AOptions.WorkStart >= 0 && AOptions.WorkStart < AOptions.WorkFinish &&
        AOptions.WorkFinish <= 1440) {
        // Rounded outwards so that a partly worked slot is kept: with 60-minute slots, 08:30 to
        // 17:15 (510 to 1035) gives rows 8 up to but not including 18, that is 08:00 to 18:00.
        AFirst = AOptions.WorkStart / AScale;
        AEnd = (AOptions.WorkFinish + AScale - 1) / AScale;
    }
}

} // namespace

// Builds one layout; one function per view kind.
struct TSchedulerLayoutBuilder {
    // The parameters, entries and layout are held by reference and must outlive the builder. The
    // area is a copy, because Start shrinks it.
    TSchedulerLayoutBuilder(const TSchedulerLayoutParams& AParams, const std::vector<TSchedulerEntry>& AEntries,
                            TSchedulerLayout& ALayout, const QRectF& AArea)
        : P(AParams), Entries(AEntries), L(ALayout), Area(AArea)
    {
    }

    const TSchedulerLayoutParams& P;
    const std::vector<TSchedulerEntry>& Entries;
    TSchedulerLayout& L;
    QRectF Area;
    std::vector<int> Shown;  // entries of the resource (and kind) shown
    int32_t Today = TSchedulerLayout::DayOf(Date());
    // per entry: its first and last day, and whether it is timed (inside one day)
    std::vector<int32_t> First, Last;
    std::vector<char> Timed;
    std::vector<double> StartAt;

    // Entries in the order lanes are given: earlier first day, then longer, then
    // all-day before timed, then earlier start, then as given.
    void SortForLanes(std::vector<int>& AIndexes) const
    {
        // The keys side by side, the entry's place last, so that a plain sort
        // keeps entries that compare equal in their given order. Within a
        // first day one number ranks longer first, then all-day before timed.
        struct TKey {
            int32_t First;
            uint32_t Rank;
            double StartAt;
            int Index;
            int Order;
        };
        std::vector<TKey> keys;
        keys.reserve(AIndexes.size());
        for (size_t k = 0; k < AIndexes.size(); ++k) {
            const int i = AIndexes[k];
            const auto length = static_cast<uint32_t>(std::max(0, Last[i] - First[i]));
            // A longer entry needs the smaller rank, so its length is taken from the largest
            // int32, and the shift frees the low bit for the timed flag. Length counts the days
            // after the first: three days all-day give 4294967290, one day all-day 4294967294 and
            // one day timed 4294967295.
            const uint32_t rank = ((static_cast<uint32_t>(std::numeric_limits<int32_t>::max()) - length) << 1) |
                                  (Timed[i] ? 1u : 0u);
            keys.push_back({First[i], rank, StartAt[i], i, static_cast<int>(k)});
        }
        const auto before = [](const TKey& A, const TKey& B) {
            if (A.First != B.First)
                return A.First < B.First;
            if (A.Rank != B.Rank)
                return A.Rank < B.Rank;
            if (A.StartAt < B.StartAt)
                return true;
            if (B.StartAt < A.StartAt)
                return false;
            return A.Order < B.Order;
        };
        if (keys.empty())
            return;
        // Entries crowd a few weeks: they go into one bucket per first day and
        // each bucket is sorted on its own, unless the days are too far apart.
        const auto [low, high] = std::minmax_element(keys.begin(), keys.end(),
                                                     [](const TKey& A, const TKey& B) { return A.First < B.First; });
        // In 64 bits, since the distance between two int32 days may not fit in 32. The limit below
        // bounds the memory: ten entries get buckets for up to 104 days and the plain sort beyond
        // that.
        const int64_t range = static_cast<int64_t>(high->First) - low->First + 1;
        if (range > static_cast<int64_t>(keys.size()) * 4 + 64) {
            std::sort(keys.begin(), keys.end(), before);
        } else {
            const int32_t base = low->First;
            // Counts are stored one place up, so that the running sum turns starts[d] into the
            // first position of day d and starts[d + 1] into its end. First days 5, 7, 5 count as
            // 0, 2, 0, 1 and sum to 0, 2, 2, 3.
            std::vector<int> starts(static_cast<size_t>(range) + 1, 0);
            for (const TKey& key : keys)
                ++starts[static_cast<size_t>(key.First - base) + 1];
            for (size_t d = 1; d < starts.size(); ++d)
                starts[d] += starts[d - 1];
            std::vector<TKey> sorted(keys.size());
            // A copy to advance while placing keys, because the untouched bounds are needed again
            // to sort each bucket.
            std::vector<int> next(starts.begin(), starts.end() - 1);
            for (const TKey& key : keys)
                sorted[static_cast<size_t>(next[static_cast<size_t>(key.First - base)]++)] = key;
            for (size_t d = 0; d + 1 < starts.size(); ++d)
                if (starts[d + 1] - starts[d] > 1)
                    std::sort(sorted.begin() + starts[d], sorted.begin() + starts[d + 1], before);
            keys = std::move(sorted);
        }
        for (size_t k = 0; k < keys.size(); ++k)
            AIndexes[k] = keys[k].Index;
    }

    // Has to run before any layout function: it takes the resource caption off the area and fills
    // the arrays that are indexed like Entries, then Shown, which holds indexes into them.
    void Start()
    {
        if (!P.ResourceCaption.isEmpty()) {
            const double h = std::min(P.Metrics.ResourceHeaderHeight, Area.height());
            L.FCaptions.push_back({TSchedulerCaptionKind::scaResource, QRectF(Area.left(), Area.top(), Area.width(), h),
                                   0, false});
            Area.setTop(Area.top() + h);
        }
        const size_t count = Entries.size();
        First.resize(count);
        Last.resize(count);
        Timed.resize(count);
        StartAt.resize(count);
        for (size_t i = 0; i < count; ++i) {
            TSchedulerLayout::EntryDays(Entries[i], First[i], Last[i]);
            // An entry that runs past midnight into a second day counts as untimed even if it
            // isn't marked all-day, and the day views put it into the all-day band.
            Timed[i] = !Entries[i].AllDay && First[i] == Last[i];
            StartAt[i] = Linear(Entries[i].Start);
        }
        for (int i = 0; i < static_cast<int>(count); ++i) {
            const TSchedulerEntry& entry = Entries[i];
            // An entry without a resource is shown under every resource, and a view without one
            // takes the entries of all of them.
            if (P.ResourceID != SchedulerNullKey && entry.ResourceID != SchedulerNullKey &&
                entry.ResourceID != P.ResourceID)
                continue;
            if (P.Kind == TSchedulerViewKind::svkYear && P.Options.YearAllDayOnly && Timed[i])
                continue;
            Shown.push_back(i);
        }
        // The lane functions need spans that begin in ascending order, and the all-day band and
        // the row layouts get that from this sort.
        SortForLanes(Shown);
    }

    void AddDayCaption(const QRectF& ARect, int32_t ADay)
    {
        L.FCaptions.push_back({TSchedulerCaptionKind::scaDay, ARect, DayStart(ADay), ADay == Today});
    }

    void AddDayCell(const QRectF& ARect, int32_t ADay, double AContentTop, bool AOtherMonth)
    {
        TSchedulerCell cell;
        cell.Kind = TSchedulerCellKind::sckDay;
        cell.Rect = ARect;
        cell.Start = DayStart(ADay);
        cell.Finish = DayStart(ADay + 1);
        cell.WorkTime = IsWorkDay(ADay, P.Options);
        cell.OtherMonth = AOtherMonth;
        cell.ContentTop = AContentTop;
        L.FCells.push_back(cell);
    }

    // Puts the mark in the cell's top right corner. The capacity calculations don't set a line
    // aside for it. AHidden is the number of entries without a box on that day.
    void AddMoreMark(const QRectF& ACell, int32_t ADay, int AHidden)
    {
        const double h = std::min(P.Metrics.LineHeight, ACell.height());
        const double w = std::min(h * 1.4, ACell.width());
        L.FMoreMarks.push_back({QRectF(ACell.right() - w, ACell.top(), w, h), ADay, AHidden});
    }

    // Day and work week: a column per day, the all-day band, time slots.
    void LayoutDays()
    {
        std::vector<int32_t> days = P.Kind == TSchedulerViewKind::svkWorkWeek
                                        ? TSchedulerLayout::WorkWeekDays(P.Days.empty() ? Today : P.Days.front(),
                                                                         P.Options)
                                        : P.Days;
        if (days.empty())
            days.push_back(Today);
        // Sorted and without duplicates, because the binary searches below turn days into column
        // numbers. At least one day is present, so the width can be divided by n.
        std::sort(days.begin(), days.end());
        days.erase(std::unique(days.begin(), days.end()), days.end());
        const int n = static_cast<int>(days.size());
        const TSchedulerMetrics& m = P.Metrics;
        const double left = Area.left() + std::min(m.RulerWidth, Area.width());
        const double colW = (Area.right() - left) / n;
        auto colX = [&](int c) { return left + c * colW; };
        double y = Area.top();
        for (int c = 0; c < n; ++c)
            AddDayCaption(QRectF(colX(c), y, colW, m.HeaderHeight), days[c]);
        y += m.HeaderHeight;

        // the all-day band: entries that are all-day or cover more than one day
        std::vector<int> band;
        std::vector<std::pair<int64_t, int64_t>> spans;
        std::vector<std::pair<int, int>> cols;
        for (int i : Shown) {
            if (Timed[i])
                continue;
            const int32_t first = First[i], last = Last[i];
            // First column on or after the entry's first day and last column on or before its
            // last. With columns for days 10 and 12, an entry on day 11 alone gives c0 = 1 and c1
            // = 0 and is left out, while days 10 to 12 give 0 and 1.
            const int c0 = static_cast<int>(std::lower_bound(days.begin(), days.end(), first) - days.begin());
            const int c1 = static_cast<int>(std::upper_bound(days.begin(), days.end(), last) - days.begin()) - 1;
            if (c0 > c1)
                continue;
            band.push_back(i);
            spans.emplace_back(c0, c1);
            cols.emplace_back(c0, c1);
        }
        std::vector<int> lanes;
        const int laneCount = TSchedulerLayout::AssignLanes(spans, lanes);
        L.FAllDayLanes = laneCount;
        // One line is kept even without entries. Three lanes of 20 give 64, with 2 above and 2
        // below the lines.
        const double bandH = std::max(1, laneCount) * m.LineHeight + 4;
        for (int c = 0; c < n; ++c) {
            TSchedulerCell cell;
            cell.Kind = TSchedulerCellKind::sckAllDay;
            cell.Rect = QRectF(colX(c), y, colW, bandH);
            cell.Start = DayStart(days[c]);
            cell.Finish = DayStart(days[c] + 1);
            cell.WorkTime = IsWorkDay(days[c], P.Options);
            cell.ContentTop = y + 2;
            L.FCells.push_back(cell);
        }
        for (size_t k = 0; k < band.size(); ++k) {
            int32_t first = 0, last = 0;
            TSchedulerLayout::EntryDays(Entries[band[k]], first, last);
            TSchedulerEntryBox box;
            box.EntryIndex = band[k];
            box.Lane = lanes[k];
            box.LaneCount = laneCount;
            box.Rect = QRectF(colX(cols[k].first) + 2, y + 2 + lanes[k] * m.LineHeight,
                              (cols[k].second - cols[k].first + 1) * colW - 4, m.LineHeight - 1);
            // Compared with the columns' days, not their numbers, so an entry that begins in a gap
            // between shown days is marked as continuing.
            box.ContinuesBefore = first < days[cols[k].first];
            box.ContinuesAfter = last > days[cols[k].second];
            L.FBoxes.push_back(box);
        }
        y += bandH;

        // the time slots
        const int scale = P.Options.TimeScale;
        int firstRow = 0, endRow = 0;
        SlotRange(P.Options, scale, P.Options.WorkTimeOnly, firstRow, endRow);
        const int count = endRow - firstRow;
        const double areaH = std::max(0.0, Area.bottom() - y);
        double slotH = m.SlotHeight;
        int visible = count;
        int top = firstRow;
        // A slot height of zero or less fits all rows to the area. A positive one makes the view
        // scroll by whole rows, with at least one shown.
        if (slotH <= 0) {
            slotH = areaH / count;
        } else {
            visible = std::clamp(static_cast<int>(std::floor(areaH / slotH)), 1, count);
            // Slots count from midnight, even when the work time alone is shown. With 30-minute
            // slots, work time from 08:00 to 17:00 and 10 visible rows, the rows run from 16 to 34
            // and the top is held between 16 and 24. A negative TopSlot asks for the start of
            // work.
            top = P.TopSlot < 0 ? P.Options.WorkStart / scale : P.TopSlot;
            top = std::clamp(top, firstRow, endRow - visible);
        }
        L.FSlotCount = count;
        L.FFirstSlot = top;
        L.FVisibleSlots = visible;
        for (int r = 0; r < visible; ++r) {
            const int minute = (top + r) * scale;
            const double ry = y + r * slotH;
            // The first visible row gets a caption even between full hours, so that a scrolled
            // view still shows where it begins.
            if (minute % 60 == 0 || r == 0)
                L.FCaptions.push_back({TSchedulerCaptionKind::scaTime, QRectF(Area.left(), ry, left - Area.left(), slotH),
                                       minute / 1440.0, false});
            for (int c = 0; c < n; ++c) {
                TSchedulerCell cell;
                cell.Kind = TSchedulerCellKind::sckTimeSlot;
                cell.Rect = QRectF(colX(c), ry, colW, slotH);
                cell.Start = DayTime(days[c], minute);
                cell.Finish = DayTime(days[c], minute + scale);
                // The slot has to lie in the work time as a whole: with work from 08:30, the
                // 60-minute slot from 08:00 isn't marked.
                cell.WorkTime = IsWorkDay(days[c], P.Options) && minute >= P.Options.WorkStart &&
                                minute + scale <= P.Options.WorkFinish;
                cell.ContentTop = ry;
                L.FCells.push_back(cell);
            }
        }

        // timed entries: lanes within each cluster of overlapping entries of a day
        for (int c = 0; c < n; ++c) {
            struct TItem {
                int Index;
                int64_t First, Last;
            };
            std::vector<TItem> items;
            for (int i : Shown) {
                const TSchedulerEntry& entry = Entries[i];
                if (!Timed[i] || First[i] != days[c])
                    continue;
                const double sm = (Linear(entry.Start) - days[c]) * 1440.0;
                const double em = (Linear(entry.Finish) - days[c]) * 1440.0;
                // First and last row touched. With 30-minute slots, 09:00 to 10:00 is 540 to 600
                // and gives rows 18 and 19, so an entry from 10:00 starts in row 20 without
                // overlap. The 1e-9 absorbs tiny rounding errors in the day fractions, and max
                // keeps one row for an entry without length.
                const auto a = static_cast<int64_t>(std::floor(sm / scale + 1e-9));
                const auto b = std::max(a, static_cast<int64_t>(std::ceil(em / scale - 1e-9)) - 1);
                items.push_back({i, a, b});
            }
            std::stable_sort(items.begin(), items.end(), [](const TItem& A, const TItem& B) {
                return A.First != B.First ? A.First < B.First : A.Last > B.Last;
            });
            size_t from = 0;
            while (from < items.size()) {
                // A cluster grows while the next entry begins no later than the furthest row
                // reached so far. Rows 18-19, 19-21, 21-21 and 23-23 make one cluster of three, in
                // two lanes since the third takes over the first's lane, and one of a single entry
                // at full column width.
                size_t to = from + 1;
                int64_t reach = items[from].Last;
                while (to < items.size() && items[to].First <= reach) {
                    reach = std::max(reach, items[to].Last);
                    ++to;
                }
                std::vector<std::pair<int64_t, int64_t>> clusterSpans;
                for (size_t k = from; k < to; ++k)
                    clusterSpans.emplace_back(items[k].First, items[k].Last);
                std::vector<int> clusterLanes;
                const int clusterCount = TSchedulerLayout::AssignLanes(clusterSpans, clusterLanes);
                const double laneW = colW / clusterCount;
                for (size_t k = from; k < to; ++k) {
                    // Positions are relative to the top visible row, so rows scrolled off above
                    // come out less than y. The flags are set before the box is cut to the visible
                    // area, because they compare the uncut edges.
                    double top0 = y + (items[k].First - top) * slotH;
                    double bottom = y + (items[k].Last + 1 - top) * slotH;
                    const double areaBottom = y + visible * slotH;
                    if (bottom <= y || top0 >= areaBottom)
                        continue;
                    TSchedulerEntryBox box;
                    box.EntryIndex = items[k].Index;
                    box.Lane = clusterLanes[k - from];
                    box.LaneCount = clusterCount;
                    box.ContinuesBefore = top0 < y;
                    box.ContinuesAfter = bottom > areaBottom;
                    top0 = std::max(top0, y);
                    bottom = std::min(bottom, areaBottom);
                    box.Rect = QRectF(colX(c) + box.Lane * laneW + 1, top0 + 1, laneW - 6, bottom - top0 - 2);
                    L.FBoxes.push_back(box);
                }
                from = to;
            }
        }
    }

    // Lines of entries in the day cells of the week view: one line per entry and day.
    void FillDayCellLines(const TSchedulerCell& ACell, int32_t ADay)
    {
        // Lines follow the order of Shown and are counted anew for each day, so an entry over
        // several days may stand on a different line in each of them.
        std::vector<int> items;
        for (int i : Shown) {
            const int32_t first = First[i], last = Last[i];
            if (first <= ADay && ADay <= last)
                items.push_back(i);
        }
        const double lineH = P.Metrics.LineHeight;
        // Whole lines that fit below the caption; the 1e-6 keeps a rounding error from losing one,
        // as when 60 / 20 comes out just under 3.
        const int capacity = std::max(0, static_cast<int>(std::floor((ACell.Rect.bottom() - ACell.ContentTop) / lineH + 1e-6)));
        const int shown = std::min(static_cast<int>(items.size()), capacity);
        for (int k = 0; k < shown; ++k) {
            int32_t first = 0, last = 0;
            TSchedulerLayout::EntryDays(Entries[items[k]], first, last);
            TSchedulerEntryBox box;
            box.EntryIndex = items[k];
            box.Lane = k;
            box.LaneCount = capacity;
            box.Rect = QRectF(ACell.Rect.left() + 2, ACell.ContentTop + k * lineH, ACell.Rect.width() - 4, lineH - 1);
            box.ContinuesBefore = first < ADay;
            box.ContinuesAfter = last > ADay;
            L.FBoxes.push_back(box);
        }
        if (shown < static_cast<int>(items.size()))
            AddMoreMark(ACell.Rect, ADay, static_cast<int>(items.size()) - shown);
    }

    // The position of Saturday in a week from AWeekStart when Sunday follows it.
    int CompressedSaturday(int32_t AWeekStart, bool ACompress) const
    {
        if (!ACompress)
            return -1;
        // Stops at position 5, because a Saturday in the last place has no Sunday after it in the
        // same week and the answer is then -1. A week from Monday gives 5.
        for (int p = 0; p < 6; ++p)
            if (DayOfTheWeek(DayStart(AWeekStart + p)) == 6)
                return p;
        return -1;
    }

    // Places the seven days column by column. A week from Monday in two columns has four rows, or
    // three when Saturday and Sunday share a place, with Monday to Wednesday then on the left and
    // the rest on the right.
    void LayoutWeek()
    {
        const int32_t start =
            TSchedulerLayout::WeekStart(P.Days.empty() ? Today : P.Days.front(), P.Options.FirstDayOfWeek);
        const int sat = CompressedSaturday(start, P.Options.WeekCompressWeekend);
        const int slotCount = sat >= 0 ? 6 : 7;
        const int cols = P.Options.WeekOneColumn ? 1 : 2;
        const int rows = (slotCount + cols - 1) / cols;
        const double cellW = Area.width() / cols;
        const double cellH = Area.height() / rows;
        const double headerH = std::min(P.Metrics.HeaderHeight, cellH / 2);
        int slot = 0;
        for (int p = 0; p < 7; ++p) {
            // Sunday steps back to Saturday's place and takes its lower half. The increment at the
            // end of the loop then brings a following day to the next free place, which matters
            // when the week doesn't end with Sunday.
            const bool sunday = sat >= 0 && p == sat + 1;
            if (sunday)
                --slot;
            const int col = slot / rows;
            const int row = slot % rows;
            QRectF rect(Area.left() + col * cellW, Area.top() + row * cellH, cellW, cellH);
            if (sat >= 0 && (p == sat || sunday)) {
                rect.setHeight(cellH / 2);
                if (sunday)
                    rect.moveTop(rect.top() + cellH / 2);
            }
            const double h = std::min(headerH, rect.height() / 2);
            AddDayCaption(QRectF(rect.left(), rect.top(), rect.width(), h), start + p);
            AddDayCell(rect, start + p, rect.top() + h, false);
            // The cell is passed by reference into FCells, so the called function may add boxes
            // and marks but no cells, which could move the vector.
            FillDayCellLines(L.FCells.back(), start + p);
            ++slot;
        }
    }

    // Spans of entries across the day columns of a row of days (a week of the
    // month view, a month of the year view), with lanes, hidden lines counted per
    // day. AColumnOfDay answers a day's column and lane space (-1: not in the row).
    struct TRowDay {
        int32_t Day;
        int Space;    // lane space: days side by side share one
        int Column;   // column within its space
        int CellIndex;
    };

    // The lanes of spans sorted by their first unit, as AssignLanes gives them,
    // where they are below ALimit; ALimit for every span past them.
    static void VisibleLanes(const std::vector<std::pair<int64_t, int64_t>>& ASpans, int ALimit,
                             std::vector<int>& ALanes)
    {
        // The last unit held in each lane; the lowest possible value leaves every lane free at
        // first. Trying lanes from the lowest up gives the same answer as the free list of
        // AssignLanes, with the work per span bounded by ALimit.
        std::vector<int64_t> held(static_cast<size_t>(std::max(0, ALimit)), std::numeric_limits<int64_t>::min());
        ALanes.assign(ASpans.size(), ALimit);
        for (size_t k = 0; k < ASpans.size(); ++k)
            for (size_t lane = 0; lane < held.size(); ++lane)
                if (held[lane] < ASpans[k].first) {
                    held[lane] = ASpans[k].second;
                    ALanes[k] = static_cast<int>(lane);
                    break;
                }
    }

    // Works in passes: cut each entry into pieces of adjacent columns, give lanes per space, then
    // make boxes and count what didn't fit. ADays must hold consecutive days, because a day's
    // position is found by subtracting the first day, and their cells must already be in FCells.
    void LayoutRowSpans(const std::vector<TRowDay>& ADays, double ALineHeight)
    {
        if (ADays.empty())
            return;
        const int32_t rowFirst = ADays.front().Day;
        const int32_t rowLast = ADays.back().Day;
        struct TPiece {
            int Entry;
            int Space;
            int C0, C1;     // columns in the space
            int P0, P1;     // positions in ADays
            int Lane = 0;
        };
        const double lineH = ALineHeight;
        const auto capacityOf = [lineH](const TSchedulerCell& ACell) {
            return std::max(0, static_cast<int>(std::floor((ACell.Rect.bottom() - ACell.ContentTop) / lineH + 1e-6)));
        };
        std::vector<TPiece> pieces;
        for (int i : Shown) {
            const int32_t first = First[i], last = Last[i];
            if (last < rowFirst || first > rowLast)
                continue;
            const int p0 = static_cast<int>(std::max(first, rowFirst) - rowFirst);
            const int p1 = static_cast<int>(std::min(last, rowLast) - rowFirst);
            int p = p0;
            // A piece ends where the space changes or the columns stop being adjacent. In a week
            // from Monday with a halved weekend, Thursday to Sunday gives three pieces: columns 3
            // to 4 in space 0, then Saturday in space 1 and Sunday in space 2.
            while (p <= p1) {
                int q = p;
                while (q + 1 <= p1 && ADays[q + 1].Space == ADays[p].Space &&
                       ADays[q + 1].Column == ADays[q].Column + 1)
                    ++q;
                pieces.push_back({i, ADays[p].Space, ADays[p].Column, ADays[q].Column, p, q});
                p = q + 1;
            }
        }
        // lanes per space, one lane per entry and space
        std::vector<int> spaces;
        for (const TRowDay& d : ADays)
            spaces.push_back(d.Space);
        std::sort(spaces.begin(), spaces.end());
        spaces.erase(std::unique(spaces.begin(), spaces.end()), spaces.end());
        // the pieces of one entry follow each other, so one lane item covers them
        std::vector<size_t> itemOfPiece(pieces.size(), 0);
        for (int space : spaces) {
            int lastEntry = -1;
            std::vector<std::pair<int64_t, int64_t>> spans;
            for (size_t k = 0; k < pieces.size(); ++k) {
                const TPiece& piece = pieces[k];
                if (piece.Space != space)
                    continue;
                if (lastEntry == piece.Entry) {
                    // An entry can return to a space after the weekend. With weeks from Wednesday,
                    // Friday is column 2 and Monday column 4, so an entry over both holds columns
                    // 2 to 4 of space 0 in a single lane, and both pieces stand at the same
                    // height.
                    spans.back().second = piece.C1;
                } else {
                    lastEntry = piece.Entry;
                    spans.emplace_back(piece.C0, piece.C1);
                }
                itemOfPiece[k] = spans.size() - 1;
            }
            // Only the lanes a cell of the space has room for are told apart:
            // any lane past them is hidden alike.
            int limit = 0;
            for (const TRowDay& d : ADays)
                if (d.Space == space)
                    limit = std::max(limit, capacityOf(L.FCells[d.CellIndex]));
            std::vector<int> lanes;
            VisibleLanes(spans, limit, lanes);
            for (size_t k = 0; k < pieces.size(); ++k)
                if (pieces[k].Space == space)
                    pieces[k].Lane = lanes[itemOfPiece[k]];
        }
        std::vector<int> hidden(ADays.size(), 0);
        for (const TPiece& piece : pieces) {
            const TSchedulerCell& c0 = L.FCells[ADays[piece.P0].CellIndex];
            const TSchedulerCell& c1 = L.FCells[ADays[piece.P1].CellIndex];
            const int capacity = capacityOf(c0);
            // A lane at or past the capacity has no line in the cell, so the piece counts as
            // hidden on each of its days, and each such day gets its own mark below.
            if (piece.Lane >= capacity) {
                for (int p = piece.P0; p <= piece.P1; ++p)
                    ++hidden[p];
                continue;
            }
            const int32_t first = First[piece.Entry], last = Last[piece.Entry];
            TSchedulerEntryBox box;
            box.EntryIndex = piece.Entry;
            box.Lane = piece.Lane;
            box.LaneCount = capacity;
            box.Rect = QRectF(c0.Rect.left() + 2, c0.ContentTop + piece.Lane * lineH, c1.Rect.right() - c0.Rect.left() - 4,
                              lineH - 1);
            box.ContinuesBefore = first < ADays[piece.P0].Day;
            box.ContinuesAfter = last > ADays[piece.P1].Day;
            L.FBoxes.push_back(box);
        }
        for (size_t p = 0; p < ADays.size(); ++p)
            if (hidden[p] > 0)
                AddMoreMark(L.FCells[ADays[p].CellIndex].Rect, ADays[p].Day, hidden[p]);
    }

    void LayoutMonth()
    {
        const int fdw = P.Options.FirstDayOfWeek;
        const int32_t front = P.Days.empty() ? Today : P.Days.front();
        const int32_t back = P.Days.empty() ? Today : P.Days.back();
        const int32_t first = TSchedulerLayout::WeekStart(front, fdw);
        const int weeks = std::max(1, static_cast<int>((TSchedulerLayout::WeekStart(back, fdw) - first) / 7 + 1));
        // The middle day names the month, since the range may begin and end in neighbouring ones:
        // from late October to early December the middle falls in November, and the days around it
        // are marked as another month's.
        const int month = MonthOf(front + (back - front) / 2);
        const int sat = CompressedSaturday(first, P.Options.MonthCompressWeekend);
        const int columns = sat >= 0 ? 6 : 7;
        const double colW = Area.width() / columns;
        const double headerH = std::min(P.Metrics.HeaderHeight, Area.height());
        const double rowH = (Area.height() - headerH) / weeks;
        const double lineH = std::min(P.Metrics.LineHeight, rowH / 2);
        // Days after Saturday move one column left, so Sunday shares Saturday's column: in a week
        // from Monday both are in column 5.
        auto columnOf = [&](int p) { return sat >= 0 && p > sat ? p - 1 : p; };
        for (int p = 0; p < 7; ++p) {
            QRectF rect(Area.left() + columnOf(p) * colW, Area.top(), colW, headerH);
            if (sat >= 0 && (p == sat || p == sat + 1)) {
                rect.setWidth(colW / 2);
                if (p == sat + 1)
                    rect.moveLeft(rect.left() + colW / 2);
            }
            L.FCaptions.push_back({TSchedulerCaptionKind::scaWeekDay, rect, DayStart(first + p), false});
        }
        for (int w = 0; w < weeks; ++w) {
            const int32_t weekStart = first + 7 * w;
            const double y = Area.top() + headerH + w * rowH;
            std::vector<TRowDay> rowDays;
            for (int p = 0; p < 7; ++p) {
                const int32_t day = weekStart + p;
                QRectF rect(Area.left() + columnOf(p) * colW, y, colW, rowH);
                // The weekend halves are stacked and have their own line positions, so each gets
                // its own lane space, apart from the full-height days.
                int space = 0;
                if (sat >= 0 && (p == sat || p == sat + 1)) {
                    rect.setHeight(rowH / 2);
                    if (p == sat + 1)
                        rect.moveTop(y + rowH / 2);
                    space = p == sat ? 1 : 2;
                }
                const double h = std::min(lineH, rect.height() / 2);
                AddDayCaption(QRectF(rect.left(), rect.top(), rect.width(), h), day);
                AddDayCell(rect, day, rect.top() + h, MonthOf(day) != month);
                // An index rather than a pointer, because FCells still grows while the later days
                // are added.
                rowDays.push_back({day, space, columnOf(p), static_cast<int>(L.FCells.size()) - 1});
            }
            LayoutRowSpans(rowDays, lineH);
        }
    }

    // One row per month of the year of the first given day, with days placed under their weekday.
    // A month begins up to 6 columns in and has up to 31 days, so 37 columns hold any month.
    void LayoutYear()
    {
        int year = 0, month = 0, day = 0;
        DecodeDate(DayStart(P.Days.empty() ? Today : P.Days.front()), year, month, day);
        const int fdw = P.Options.FirstDayOfWeek;
        constexpr int Columns = 37;
        const double left = Area.left() + std::min(P.Metrics.RulerWidth, Area.width());
        const double colW = (Area.right() - left) / Columns;
        const double headerH = std::min(P.Metrics.HeaderHeight, Area.height());
        const double rowH = (Area.height() - headerH) / 12;
        const double lineH = std::min(P.Metrics.LineHeight, rowH / 2);
        const int32_t anyWeek = TSchedulerLayout::WeekStart(TSchedulerLayout::DayOf(EncodeDate(year, 1, 1)), fdw);
        for (int c = 0; c < Columns; ++c)
            L.FCaptions.push_back({TSchedulerCaptionKind::scaWeekDay, QRectF(left + c * colW, Area.top(), colW, headerH),
                                   DayStart(anyWeek + c % 7), false});
        for (int m = 1; m <= 12; ++m) {
            const double y = Area.top() + headerH + (m - 1) * rowH;
            const int32_t monthFirst = TSchedulerLayout::DayOf(EncodeDate(year, m, 1));
            L.FCaptions.push_back({TSchedulerCaptionKind::scaMonth, QRectF(Area.left(), y, left - Area.left(), rowH),
                                   DayStart(monthFirst), false});
            // Columns to skip before the first of the month. If it is a Wednesday (3), weeks from
            // Monday (1) give 2 and weeks from Sunday (7) give 3; adding 7 keeps the remainder
            // from going negative.
            const int offset = (DayOfTheWeek(DayStart(monthFirst)) - fdw + 7) % 7;
            std::vector<TRowDay> rowDays;
            const int days = DaysInAMonth(year, m);
            for (int d = 0; d < days; ++d) {
                const QRectF rect(left + (offset + d) * colW, y, colW, rowH);
                AddDayCaption(QRectF(rect.left(), rect.top(), rect.width(), lineH), monthFirst + d);
                AddDayCell(rect, monthFirst + d, rect.top() + lineH, false);
                rowDays.push_back({monthFirst + d, 0, offset + d, static_cast<int>(L.FCells.size()) - 1});
            }
            LayoutRowSpans(rowDays, lineH);
        }
    }

    // The horizontal time grid: days side by side, each in time slots, entries as bars in lanes.
    void LayoutTimeGrid()
    {
        // Each day from the earliest to the latest given one is shown, also those missing from
        // P.Days.
        const int32_t firstDay = P.Days.empty() ? Today : *std::min_element(P.Days.begin(), P.Days.end());
        const int32_t lastDay = P.Days.empty() ? Today : *std::max_element(P.Days.begin(), P.Days.end());
        const int n = static_cast<int>(lastDay - firstDay + 1);
        const int scale = P.Options.TimeScale;
        int firstRow = 0, endRow = 0;
        SlotRange(P.Options, scale, P.Options.TimeGridWorkTimeOnly, firstRow, endRow);
        const int perDay = endRow - firstRow;
        // Slots are numbered across all shown days, and LeftSlot counts in this numbering, from 0
        // for the first day's first shown slot.
        const int total = n * perDay;
        double slotW = P.Metrics.SlotWidth;
        int visible = total;
        int leftSlot = 0;
        if (slotW <= 0) {
            slotW = Area.width() / total;
        } else {
            visible = std::clamp(static_cast<int>(std::floor(Area.width() / slotW)), 1, total);
            leftSlot = std::clamp(P.LeftSlot, 0, total - visible);
        }
        L.FSlotCount = total;
        L.FFirstSlot = leftSlot;
        L.FVisibleSlots = visible;
        const double headerH = std::min(P.Metrics.HeaderHeight, Area.height() / 3);
        const double gridTop = Area.top() + 2 * headerH;
        auto slotX = [&](double s) { return Area.left() + (s - leftSlot) * slotW; };
        for (int d = 0; d < n; ++d) {
            const double x0 = std::max(Area.left(), slotX(d * perDay));
            const double x1 = std::min(Area.left() + visible * slotW, slotX((d + 1) * perDay));
            if (x1 > x0)
                AddDayCaption(QRectF(x0, Area.top(), x1 - x0, headerH), firstDay + d);
        }
        for (int v = 0; v < visible; ++v) {
            const int s = leftSlot + v;
            // Turns the running slot back into day and time. With 18 slots a day from row 16 at 30
            // minutes, slot 20 is the second day, row 18, minute 540, so 09:00.
            const int32_t day = firstDay + s / perDay;
            const int minute = (firstRow + s % perDay) * scale;
            const double x = slotX(s);
            if (minute % 60 == 0 || v == 0)
                L.FCaptions.push_back(
                    {TSchedulerCaptionKind::scaTime, QRectF(x, Area.top() + headerH, slotW, headerH), minute / 1440.0, false});
            TSchedulerCell cell;
            cell.Kind = TSchedulerCellKind::sckTimeSlot;
            cell.Rect = QRectF(x, gridTop, slotW, Area.bottom() - gridTop);
            cell.Start = DayTime(day, minute);
            cell.Finish = DayTime(day, minute + scale);
            cell.WorkTime = IsWorkDay(day, P.Options) && minute >= P.Options.WorkStart &&
                            minute + scale <= P.Options.WorkFinish;
            cell.ContentTop = gridTop + 2;
            L.FCells.push_back(cell);
        }
        // a time's position in slots, clamped to the shown days and work time
        auto position = [&](TDateTime ATime) {
            const double lin = Linear(ATime);
            const double day = std::floor(lin) - firstDay;
            if (day < 0)
                return 0.0;
            if (day >= n)
                return static_cast<double>(total);
            // Time outside the shown rows is squeezed to the day's edges. With rows 16 to 34 at 30
            // minutes, 09:15 gives 2.5, 07:00 gives 0 and 18:00 gives 18, which is also where the
            // next day begins.
            const double inDay = std::clamp((lin - std::floor(lin)) * 1440.0 / scale - firstRow, 0.0,
                                            static_cast<double>(perDay));
            return day * perDay + inDay;
        };
        struct TItem {
            int Index;
            double From, To;
        };
        std::vector<TItem> items;
        for (int i : Shown) {
            const TSchedulerEntry& entry = Entries[i];
            // An entry that ended by the first midnight is left out, but one without length that
            // begins exactly then is kept.
            if ((Linear(entry.Finish) <= firstDay && Linear(entry.Start) < firstDay) ||
                Linear(entry.Start) >= lastDay + 1)
                continue;
            double from = position(entry.Start);
            double to = position(entry.Finish);
            // A bar is at least a quarter slot wide, which also serves entries squeezed to nothing
            // outside the shown time. At the far right end there is no room to grow, so the start
            // moves back instead.
            if (to - from < 0.25)
                to = std::min(static_cast<double>(total), from + 0.25);
            if (to <= from)
                from = std::max(0.0, to - 0.25);
            items.push_back({i, from, to});
        }
        // Shown puts all-day and longer entries first within a day, so the items are sorted again
        // by position for AssignLanes.
        std::stable_sort(items.begin(), items.end(), [](const TItem& A, const TItem& B) { return A.From < B.From; });
        std::vector<std::pair<int64_t, int64_t>> spans;
        for (const TItem& item : items) {
            // lanes on quarter slots, so that touching bars share a lane
            const auto a = static_cast<int64_t>(std::floor(item.From * 4 + 1e-9));
            // Last quarter held, the end excluded: 2.5 to 4 holds quarters 10 to 15, and a bar
            // from 4 begins at 16 and can take the same lane.
            spans.emplace_back(a, std::max(a, static_cast<int64_t>(std::ceil(item.To * 4 - 1e-9)) - 1));
        }
        std::vector<int> lanes;
        const int laneCount = TSchedulerLayout::AssignLanes(spans, lanes);
        const double right = Area.left() + visible * slotW;
        for (size_t k = 0; k < items.size(); ++k) {
            double x0 = slotX(items[k].From);
            double x1 = slotX(items[k].To);
            const double y = gridTop + 2 + lanes[k] * P.Metrics.LineHeight;
            if (x1 <= Area.left() || x0 >= right || y + P.Metrics.LineHeight > Area.bottom())
                continue;
            TSchedulerEntryBox box;
            box.EntryIndex = items[k].Index;
            box.Lane = lanes[k];
            box.LaneCount = laneCount;
            box.ContinuesBefore = x0 < Area.left() || Linear(Entries[items[k].Index].Start) < firstDay;
            box.ContinuesAfter = x1 > right || Linear(Entries[items[k].Index].Finish) > lastDay + 1;
            x0 = std::max(x0, Area.left());
            x1 = std::min(x1, right);
            box.Rect = QRectF(x0, y, std::max(2.0, x1 - x0 - 1), P.Metrics.LineHeight - 2);
            L.FBoxes.push_back(box);
        }
    }
};

TSchedulerLayout TSchedulerLayout::Make(const TSchedulerLayoutParams& AParams,
                                        const std::vector<TSchedulerEntry>& AEntries, const QRectF& ARect)
{
    // A corrected copy, as the layout functions divide by TimeScale and rely on a valid
    // FirstDayOfWeek. The nearest allowed scale wins, and on a tie the larger one, because it
    // stands first: 20 becomes 15 and 45 becomes 60.
    TSchedulerLayoutParams params = AParams;
    params.Options.TimeScale = *std::min_element(AllowedScales.begin(), AllowedScales.end(), [&](int A, int B) {
        return std::abs(A - AParams.Options.TimeScale) < std::abs(B - AParams.Options.TimeScale);
    });
    if (params.Options.FirstDayOfWeek < 1 || params.Options.FirstDayOfWeek > 7)
        params.Options.FirstDayOfWeek = 1;
    TSchedulerLayout layout;
    layout.FKind = params.Kind;
    layout.FRect = ARect;
    // An empty area gives a layout with nothing but kind and rectangle filled in, and the
    // builder's divisions aren't reached.
    if (ARect.width() <= 0 || ARect.height() <= 0)
        return layout;
    TSchedulerLayoutBuilder builder(params, AEntries, layout, ARect);
    builder.Start();
    switch (params.Kind) {
    case TSchedulerViewKind::svkDay:
    case TSchedulerViewKind::svkWorkWeek:
        builder.LayoutDays();
        break;
    case TSchedulerViewKind::svkWeek:
        builder.LayoutWeek();
        break;
    case TSchedulerViewKind::svkMonth:
        builder.LayoutMonth();
        break;
    case TSchedulerViewKind::svkYear:
        builder.LayoutYear();
        break;
    case TSchedulerViewKind::svkTimeGrid:
        builder.LayoutTimeGrid();
        break;
    }
    return layout;
}

// Truncation is right for negative values too, as the time is a positive fraction after the day:
// -1.25 is day -1, where floor would give -2.
int32_t TSchedulerLayout::DayOf(TDateTime ADateTime) { return static_cast<int32_t>(std::trunc(ADateTime)); }

void TSchedulerLayout::EntryDays(const TSchedulerEntry& AEntry, int32_t& AFirst, int32_t& ALast)
{
    const double start = Linear(AEntry.Start);
    const double finish = Linear(AEntry.Finish);
    AFirst = static_cast<int32_t>(std::floor(start));
    // A finish at midnight doesn't reach into the day it begins: from noon on day 100 to 101.0 the
    // last day is 100, and to 101.25 it is 101. A finish at or before the start leaves a single
    // day.
    ALast = finish > start ? static_cast<int32_t>(std::ceil(finish)) - 1 : AFirst;
    ALast = std::max(ALast, AFirst);
}

int32_t TSchedulerLayout::WeekStart(int32_t ADay, int AFirstDayOfWeek)
{
    // Steps back 0 to 6 days. For a Wednesday (3) and weeks from Sunday (7) that is (3 - 7 + 7) %
    // 7 = 3 days.
    return ADay - (DayOfTheWeek(DayStart(ADay)) - AFirstDayOfWeek + 7) % 7;
}

bool TSchedulerLayout::CanCompressWeekend(int AFirstDayOfWeek)
{
    // A week from Sunday (7) has its Saturday last, so no Sunday follows it in the same row.
    return AFirstDayOfWeek != 7;
}

std::vector<int32_t> TSchedulerLayout::WorkWeekDays(int32_t ADay, const TSchedulerOptions& AOptions)
{
    const int32_t start = WeekStart(ADay, std::clamp(AOptions.FirstDayOfWeek, 1, 7));
    std::vector<int32_t> days;
    for (int p = 0; p < 7; ++p)
        if (IsWorkDay(start + p, AOptions))
            days.push_back(start + p);
    // Without any work day the whole week is returned, so callers get at least one day.
    if (days.empty())
        for (int p = 0; p < 7; ++p)
            days.push_back(start + p);
    return days;
}

int TSchedulerLayout::SlotsPerDay(int ATimeScale) { return ATimeScale > 0 ? 1440 / ATimeScale : 0; }

bool TSchedulerLayout::IsTimedEntry(const TSchedulerEntry& AEntry)
{
    if (AEntry.AllDay)
        return false;
    // The same rule as the builder's Timed, so both agree on which entries belong in the time
    // slots.
    int32_t first = 0, last = 0;
    EntryDays(AEntry, first, last);
    return first == last;
}

// Gives each span the lowest lane that is free at its first unit and returns the number of lanes
// used. Spans 0-2, 1-1 and 2-3 get lanes 0, 1 and 1, as the second lane is freed before unit 2.
int TSchedulerLayout::AssignLanes(const std::vector<std::pair<int64_t, int64_t>>& ASpans, std::vector<int>& ALanes)
{
    // spans come sorted by their first unit, so a lane freed stays free until it is taken
    using TBusy = std::pair<int64_t, int>;  // last unit held, lane
    std::priority_queue<TBusy, std::vector<TBusy>, std::greater<>> busy;
    std::priority_queue<int, std::vector<int>, std::greater<>> free;
    int count = 0;
    ALanes.assign(ASpans.size(), 0);
    for (size_t k = 0; k < ASpans.size(); ++k) {
        // Strictly less, because the last unit is still held: a span beginning in it needs another
        // lane.
        while (!busy.empty() && busy.top().first < ASpans[k].first) {
            free.push(busy.top().second);
            busy.pop();
        }
        int lane = count;
        if (!free.empty()) {
            lane = free.top();
            free.pop();
        } else {
            ++count;
        }
        busy.emplace(ASpans[k].second, lane);
        ALanes[k] = lane;
    }
    return count;
}

// Marks win over entries, and entries over the bare cell. The cell found first stays in the
// result, so a hit on a mark or an entry also carries the index and times of the cell below it.
TSchedulerHitInfo TSchedulerLayout::HitTest(const QPointF& APoint) const
{
    TSchedulerHitInfo info;
    for (int c = 0; c < static_cast<int>(FCells.size()); ++c) {
        const TSchedulerCell& cell = FCells[c];
        const QRectF& r = cell.Rect;
        // Right and bottom edges are left out, so a point on the line between two cells belongs to
        // one of them; QRectF::contains would accept it in both.
        if (APoint.x() >= r.left() && APoint.x() < r.right() && APoint.y() >= r.top() && APoint.y() < r.bottom()) {
            info.Kind = TSchedulerHitKind::shkCell;
            info.CellIndex = c;
            info.Day = DayOf(FromLinear(std::floor(Linear(cell.Start))));
            info.Start = cell.Start;
            info.Finish = cell.Finish;
            break;
        }
    }
    for (const TSchedulerMoreMark& mark : FMoreMarks)
        if (mark.Rect.contains(APoint)) {
            info.Kind = TSchedulerHitKind::shkMore;
            info.Day = mark.Day;
            return info;
        }
    // Backwards, so that where boxes overlap the one added last is found.
    for (auto it = FBoxes.rbegin(); it != FBoxes.rend(); ++it)
        if (it->Rect.contains(APoint)) {
            info.Kind = TSchedulerHitKind::shkEntry;
            info.EntryIndex = it->EntryIndex;
            return info;
        }
    // Day captions of the week, month and year views lie inside their cells, so a point there
    // answers with the cell; captions are reached in headers and rulers.
    if (info.Kind == TSchedulerHitKind::shkNone)
        for (const TSchedulerCaption& caption : FCaptions)
            if (caption.Rect.contains(APoint)) {
                info.Kind = TSchedulerHitKind::shkCaption;
                // Date isn't a day for each kind: a time caption holds a fraction, such as 0.375
                // for 09:00, and a resource caption 0.
                if (caption.Kind == TSchedulerCaptionKind::scaDay)
                    info.Day = DayOf(caption.Date);
                break;
            }
    return info;
}
