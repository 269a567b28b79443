/*
 * Computes where each month block, caption, week-day name, week number and day cell of a date
 * navigator goes, and maps points back to them. Make fills a layout block by block in row-major
 * order, giving days as whole day numbers. HitTest then searches the stored rectangles, so
 * painting and mouse handling can share one geometry. MonthSize gives the natural block size that
 * TotalSize multiplies and that Make scales down from.
 */
#include "DateNavigatorLayout.h"

#include "SchedulerLayout.h"
#include "qvDateUtils.h"

#include <algorithm>

namespace {

// Counts months from year 0, so a carry over a year end needs no special case and ACount may be
// negative: November 2024 plus 3 gives index 24301, which is year 2025, remainder 1, February.
void AddMonths(int& AYear, int& AMonth, int ACount)
{
    const int index = AYear * 12 + (AMonth - 1) + ACount;
    AYear = index / 12;
    AMonth = index % 12 + 1;
}

} // namespace

QSizeF TDateNavigatorLayout::MonthSize(const TDateNavigatorParams& AParams)
{
    // Half a cell of spare width and 4 units of height pad the grid; its seven rows are the
    // week-day names and six weeks. The default parameters give 204 by 152.
    const int columns = 7 + (AParams.ShowWeekNumbers ? 1 : 0);
    return {columns * AParams.CellWidth + AParams.CellWidth / 2, AParams.CaptionHeight + 7 * AParams.CellHeight + 4};
}

QSizeF TDateNavigatorLayout::TotalSize(const TDateNavigatorParams& AParams)
{
    const QSizeF month = MonthSize(AParams);
    return {month.width() * std::max(1, AParams.ColumnCount), month.height() * std::max(1, AParams.RowCount)};
}

TDateNavigatorLayout TDateNavigatorLayout::Make(const TDateNavigatorParams& AParams, const QRectF& ARect)
{
    TDateNavigatorLayout layout;
    // Counts below 1 become 1, which keeps the divisions by rows and cols valid and guarantees at
    // least one block.
    const int rows = std::max(1, AParams.RowCount);
    const int cols = std::max(1, AParams.ColumnCount);
    const int fdw = std::clamp(AParams.FirstDayOfWeek, 1, 7);
    int firstYear = std::clamp(AParams.FirstYear, 1, 9999);
    int firstMonth = std::clamp(AParams.FirstMonth, 1, 12);
    // the last month shown stays in year 9999
    if (firstYear * 12 + firstMonth - 1 + rows * cols - 1 > 9999 * 12 + 11) {
        // Steps back from December 9999 by one less than the block count: three blocks asked to
        // start in November 9999 start in October.
        firstYear = 9999;
        firstMonth = 12;
        AddMonths(firstYear, firstMonth, -(rows * cols - 1));
    }
    const double blockW = ARect.width() / cols;
    const double blockH = ARect.height() / rows;
    const QSizeF natural = MonthSize(AParams);
    // The factor is capped at 1, so a small rectangle shrinks the cells while a large one leaves
    // them at natural size with room around the grid.
    const double cellW = AParams.CellWidth * std::min(1.0, blockW / natural.width());
    const double cellH = AParams.CellHeight * std::min(1.0, blockH / natural.height());
    const double captionH = AParams.CaptionHeight * std::min(1.0, blockH / natural.height());
    const int count = rows * cols;
    for (int b = 0; b < count; ++b) {
        int year = firstYear, month = firstMonth;
        AddMonths(year, month, b);
        const QRectF rect(ARect.left() + (b % cols) * blockW, ARect.top() + (b / cols) * blockH, blockW, blockH);
        TDateNavigatorMonth block{rect, QRectF(rect.left(), rect.top(), rect.width(), captionH), year, month};
        layout.FMonths.push_back(block);
        const double gridW = (7 + (AParams.ShowWeekNumbers ? 1 : 0)) * cellW;
        const double left = rect.left() + (rect.width() - gridW) / 2;
        const double daysLeft = left + (AParams.ShowWeekNumbers ? cellW : 0);
        double y = rect.top() + captionH;
        // Wraps ISO day numbers within 1 to 7: with fdw 7 the columns read 7, 1, 2 up to 6.
        for (int c = 0; c < 7; ++c)
            layout.FWeekDays.push_back({QRectF(daysLeft + c * cellW, y, cellW, cellH), (fdw - 1 + c) % 7 + 1});
        y += cellH;
        const int32_t monthFirst = TSchedulerLayout::DayOf(EncodeDate(year, month, 1));
        const int32_t monthLast = monthFirst + DaysInAMonth(year, month) - 1;
        const int32_t gridFirst = TSchedulerLayout::WeekStart(monthFirst, fdw);
        if (b == 0)
            layout.FFirstVisibleDay = gridFirst;
        for (int w = 0; w < 6; ++w) {
            const int32_t weekStart = gridFirst + 7 * w;
            const double wy = y + w * cellH;
            bool anyShown = false;
            for (int c = 0; c < 7; ++c) {
                const int32_t day = weekStart + c;
                const bool other = day < monthFirst || day > monthLast;
                // days of the neighbouring months only before the first and after the last block
                if (other && !((day < monthFirst && b == 0) || (day > monthLast && b == count - 1)))
                    continue;
                if (day < 1 - 693594 || day > 2958465)  // outside years 1 to 9999
                    continue;
                layout.FDays.push_back({QRectF(daysLeft + c * cellW, wy, cellW, cellH), day, other});
                anyShown = true;
                // Days are visited in ascending order, so the last assignment leaves the latest
                // day shown.
                if (b == count - 1)
                    layout.FLastVisibleDay = day;
            }
            if (anyShown && AParams.ShowWeekNumbers) {
                // A row starting in the previous month is numbered by this month's 1st, so
                // January's first row counts from 1 January, not a December day. The stored
                // WeekStart still names the row's real first day.
                const int32_t numbered = std::max(weekStart, monthFirst);
                layout.FWeeks.push_back({QRectF(left, wy, cellW, cellH), weekStart,
                                         TCalendarUtils::GetWeekNumber(static_cast<TDateTime>(numbered), fdw,
                                                                       AParams.FirstWeekOfYear)});
            }
        }
    }
    if (!layout.FMonths.empty()) {
        const QRectF first = layout.FMonths.front().CaptionRect;
        // Index cols - 1 is the top row's last block, so the two arrow squares sit at the
        // navigator's upper corners.
        const QRectF last = layout.FMonths[cols - 1].CaptionRect;
        layout.FPreviousRect = QRectF(first.left() + 2, first.top(), captionH, captionH);
        layout.FNextRect = QRectF(last.right() - captionH - 2, last.top(), captionH, captionH);
    }
    return layout;
}

std::vector<int32_t> TDateNavigatorLayout::SelectionDays(int32_t AFrom, int32_t ATo, bool AWholeWeeks,
                                                         int AFirstDayOfWeek)
{
    int32_t first = std::min(AFrom, ATo);
    int32_t last = std::max(AFrom, ATo);
    if (AWholeWeeks) {
        first = TSchedulerLayout::WeekStart(first, std::clamp(AFirstDayOfWeek, 1, 7));
        // Both ends are inclusive, hence the 6: with weeks starting on Monday, a Wednesday to the
        // next Tuesday becomes 14 days.
        last = TSchedulerLayout::WeekStart(last, std::clamp(AFirstDayOfWeek, 1, 7)) + 6;
    }
    std::vector<int32_t> days;
    for (int32_t d = first; d <= last; ++d)
        days.push_back(d);
    return days;
}

TDateNavigatorHitInfo TDateNavigatorLayout::HitTest(const QPointF& APoint) const
{
    // The arrows lie inside caption rectangles, so they must be tested before the captions or they
    // could never be hit.
    if (FPreviousRect.contains(APoint))
        return {TDateNavigatorHitKind::dnhPrevious, 0};
    if (FNextRect.contains(APoint))
        return {TDateNavigatorHitKind::dnhNext, 0};
    for (const TDateNavigatorDay& day : FDays)
        if (day.Rect.contains(APoint))
            return {TDateNavigatorHitKind::dnhDay, day.Day};
    for (const TDateNavigatorWeek& week : FWeeks)
        if (week.Rect.contains(APoint))
            return {TDateNavigatorHitKind::dnhWeek, week.WeekStart};
    // A caption hit carries the first day of its month; a point on week-day names or padding falls
    // through to dnhNone.
    for (const TDateNavigatorMonth& month : FMonths)
        if (month.CaptionRect.contains(APoint))
            return {TDateNavigatorHitKind::dnhCaption, TSchedulerLayout::DayOf(EncodeDate(month.Year, month.Month, 1))};
    return {};
}
