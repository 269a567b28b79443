/*
 * Draws a grid of month calendars and turns mouse input into a sorted list of selected day
 * numbers. No layout is cached: painting, hit testing and visible-range queries build one from
 * FParams, the font and a rectangle through MakeLayout, so what is clicked matches what is drawn.
 * Mouse and SelectDays selections end in SetSelection, which keeps the list ordered and unique and
 * emits the signal. A press sets FAnchor and FDragging, moves extend from the anchor, and a
 * release ends the drag.
 */
#include "DateNavigator.h"

#include "SchedulerLayout.h"
#include "SchedulerView.h"

#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

// The view starts at the current month with today selected. The fields are filled directly rather
// than through the setters, so no signal is emitted during construction.
TDateNavigator::TDateNavigator(QWidget* AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("DateNavigator"));
    int year = 0, month = 0, day = 0;
    DecodeDate(Date(), year, month, day);
    FParams.FirstYear = year;
    FParams.FirstMonth = month;
    FSelectedDays = {TSchedulerLayout::DayOf(Date())};
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TDateNavigator::SetRowCount(int ACount)
{
    // The size hint grows with the number of months, so the parent layout has to be told as well
    // as the widget repainted.
    FParams.RowCount = std::clamp(ACount, 1, 12);
    updateGeometry();
    update();
}

void TDateNavigator::SetColumnCount(int ACount)
{
    FParams.ColumnCount = std::clamp(ACount, 1, 12);
    updateGeometry();
    update();
}

void TDateNavigator::SetFirstDayOfWeek(int ADay)
{
    FParams.FirstDayOfWeek = std::clamp(ADay, 1, 7);
    update();
}

void TDateNavigator::SetFirstWeekOfYear(TFirstWeekOfYear ARule)
{
    FParams.FirstWeekOfYear = ARule;
    update();
}

void TDateNavigator::SetShowWeekNumbers(bool AShow)
{
    FParams.ShowWeekNumbers = AShow;
    updateGeometry();
    update();
}

// Out-of-range values are clamped before the comparison, so month 13 of 2024 shows December 2024.
// Asking for the month already shown emits nothing.
void TDateNavigator::SetFirstMonth(int AYear, int AMonth)
{
    const int year = std::clamp(AYear, 1, 9999);
    const int month = std::clamp(AMonth, 1, 12);
    if (year == FParams.FirstYear && month == FParams.FirstMonth)
        return;
    FParams.FirstYear = year;
    FParams.FirstMonth = month;
    update();
    emit visibleRangeChanged();
}

void TDateNavigator::SetDate(TDateTime ADate)
{
    // A date that appears just as a filler cell of a neighbouring month does not count as shown,
    // so the view still moves to its own month.
    const int32_t day = TSchedulerLayout::DayOf(ADate);
    const TDateNavigatorLayout layout = MakeLayout(rect());
    for (const TDateNavigatorDay& cell : layout.Days())
        if (cell.Day == day && !cell.OtherMonth)
            return;
    int year = 0, month = 0, d = 0;
    DecodeDate(ADate, year, month, d);
    SetFirstMonth(year, month);
}

int32_t TDateNavigator::FirstVisibleDay() const { return MakeLayout(rect()).FirstVisibleDay(); }

int32_t TDateNavigator::LastVisibleDay() const { return MakeLayout(rect()).LastVisibleDay(); }

// In week mode the days are replaced by the weeks around them. Two days of one week add that week
// twice; SetSelection drops the duplicates. An empty list clears the selection in either mode.
void TDateNavigator::SelectDays(const std::vector<int32_t>& ADays, bool AAsDays)
{
    std::vector<int32_t> days = ADays;
    if (!AAsDays && !days.empty()) {
        std::vector<int32_t> weeks;
        for (int32_t day : days) {
            const auto week = TDateNavigatorLayout::SelectionDays(day, day, true, FParams.FirstDayOfWeek);
            weeks.insert(weeks.end(), week.begin(), week.end());
        }
        days = std::move(weeks);
    }
    SetSelection(std::move(days), !AAsDays);
}

// Sorting must come before std::unique, which removes adjacent duplicates, and paint needs the
// order for its binary search: {5, 3, 5} is stored as {3, 5}.
void TDateNavigator::SetSelection(std::vector<int32_t> ADays, bool AWholeWeeks)
{
    std::sort(ADays.begin(), ADays.end());
    ADays.erase(std::unique(ADays.begin(), ADays.end()), ADays.end());
    // Set before the early return, because the mode can change while the days stay the same. In
    // that case no signal is emitted.
    FWholeWeeks = AWholeWeeks;
    if (ADays == FSelectedDays)
        return;
    FSelectedDays = std::move(ADays);
    update();
    emit selectionChanged();
}

void TDateNavigator::Scroll(int AMonths)
{
    // Months are counted from year 0, so crossing a year needs no special case. From January 2024,
    // one month back is 2024 * 12 + 0 - 1 = 24287, which splits into year 2023 and remainder 11,
    // December.
    int index = FParams.FirstYear * 12 + FParams.FirstMonth - 1 + AMonths;
    // The limits are January of year 1 and December of year 9999, matching the years SetFirstMonth
    // accepts.
    index = std::clamp(index, 12, 9999 * 12 + 11);
    SetFirstMonth(index / 12, index % 12 + 1);
}

// Cell sizes come from the current font and go into a copy, leaving FParams untouched. A different
// ARect gives a layout for that rectangle.
TDateNavigatorLayout TDateNavigator::MakeLayout(const QRect& ARect) const
{
    TDateNavigatorParams params = FParams;
    const QFontMetrics metrics = fontMetrics();
    params.CellWidth = metrics.horizontalAdvance(QStringLiteral("00")) + 10;
    params.CellHeight = metrics.height() + 4;
    params.CaptionHeight = metrics.height() + 8;
    return TDateNavigatorLayout::Make(params, QRectF(ARect));
}

QSize TDateNavigator::sizeHint() const
{
    // These metrics must stay equal to those in MakeLayout, otherwise the hinted size no longer
    // fits the grid that is drawn.
    TDateNavigatorParams params = FParams;
    const QFontMetrics metrics = fontMetrics();
    params.CellWidth = metrics.horizontalAdvance(QStringLiteral("00")) + 10;
    params.CellHeight = metrics.height() + 4;
    params.CaptionHeight = metrics.height() + 8;
    // toSize rounds to the nearest integer and may lose up to half a pixel; the added pixel covers
    // that.
    return TDateNavigatorLayout::TotalSize(params).toSize() + QSize(1, 1);
}

QSize TDateNavigator::minimumSizeHint() const { return sizeHint(); }

// The layout comes from ARect and not from the widget's own rectangle, so the calendar can be
// drawn with another painter or at another size.
void TDateNavigator::paint(QPainter* APainter, const QRect& ARect) const
{
    const TDateNavigatorLayout layout = MakeLayout(ARect);
    const QLocale locale;
    APainter->save();
    APainter->setClipRect(ARect);
    APainter->fillRect(ARect, palette().color(QPalette::Base));
    const QColor captionColor(228, 232, 240);
    const QColor captionText = ContrastingText(captionColor, palette().color(QPalette::WindowText));
    for (const TDateNavigatorMonth& month : layout.Months()) {
        APainter->fillRect(month.CaptionRect, captionColor);
        APainter->setPen(captionText);
        APainter->drawText(month.CaptionRect, Qt::AlignCenter,
                           locale.monthName(month.Month, QLocale::LongFormat) + QLatin1Char(' ') +
                               QString::number(month.Year));
    }
    for (const bool previous : {true, false}) {
        const QRectF& arrow = previous ? layout.PreviousRect() : layout.NextRect();
        // Cutting 30% from each side leaves the middle 40% for the triangle: a button 20 wide gets
        // an arrow 8 wide.
        const QRectF r = arrow.adjusted(arrow.width() * 0.3, arrow.height() * 0.3, -arrow.width() * 0.3,
                                        -arrow.height() * 0.3);
        QPainterPath path;
        // The first point is the tip, on the left for the previous arrow and on the right for the
        // next one.
        path.moveTo(previous ? r.left() : r.right(), r.center().y());
        path.lineTo(previous ? r.right() : r.left(), r.top());
        path.lineTo(previous ? r.right() : r.left(), r.bottom());
        path.closeSubpath();
        APainter->fillPath(path, captionText);
    }
    APainter->setPen(palette().color(QPalette::WindowText));
    // QLocale counts weekdays from 1 for Monday to 7 for Sunday, so DayOfWeek has to follow that
    // numbering.
    for (const TDateNavigatorWeekDay& weekDay : layout.WeekDays())
        APainter->drawText(weekDay.Rect, Qt::AlignCenter, locale.dayName(weekDay.DayOfWeek, QLocale::ShortFormat).left(2));
    APainter->setPen(palette().color(QPalette::PlaceholderText));
    for (const TDateNavigatorWeek& week : layout.Weeks())
        APainter->drawText(week.Rect, Qt::AlignCenter, QString::number(week.Number));
    const int32_t today = TSchedulerLayout::DayOf(Date());
    // Within a cell the order matters: the highlight is filled first, then today's frame and the
    // number go on top of it.
    for (const TDateNavigatorDay& cell : layout.Days()) {
        const bool selected = std::binary_search(FSelectedDays.begin(), FSelectedDays.end(), cell.Day);
        if (selected)
            APainter->fillRect(cell.Rect, palette().color(QPalette::Highlight));
        if (cell.Day == today) {
            APainter->setPen(QColor(200, 60, 40));
            // The outline extends half a pixel to both sides of its rectangle, so the inset keeps
            // it inside the cell.
            APainter->drawRect(cell.Rect.adjusted(0.5, 0.5, -1, -1));
        }
        // Selection wins over the dimmed colour, so a selected filler day stays readable on the
        // highlight.
        APainter->setPen(selected          ? palette().color(QPalette::HighlightedText)
                         : cell.OtherMonth ? palette().color(QPalette::PlaceholderText)
                                           : palette().color(QPalette::Text));
        int year = 0, month = 0, day = 0;
        DecodeDate(static_cast<TDateTime>(cell.Day), year, month, day);
        APainter->drawText(cell.Rect, Qt::AlignCenter, QString::number(day));
    }
    APainter->restore();
}

void TDateNavigator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(&painter, rect());
}

void TDateNavigator::mousePressEvent(QMouseEvent* AEvent)
{
    if (AEvent->button() != Qt::LeftButton)
        return;
    const TDateNavigatorHitInfo hit = MakeLayout(rect()).HitTest(AEvent->position());
    switch (hit.Kind) {
    case TDateNavigatorHitKind::dnhPrevious:
        Scroll(-1);
        return;
    case TDateNavigatorHitKind::dnhNext:
        Scroll(1);
        return;
    // SetSelection also records whole-week mode, which mouseMoveEvent reads, so a drag begun on a
    // week number keeps selecting weeks.
    case TDateNavigatorHitKind::dnhWeek:
        FAnchor = hit.Day;
        FDragging = true;
        SetSelection(TDateNavigatorLayout::SelectionDays(hit.Day, hit.Day, true, FParams.FirstDayOfWeek), true);
        return;
    case TDateNavigatorHitKind::dnhDay: {
        const bool extend = (AEvent->modifiers() & Qt::ShiftModifier) && !FSelectedDays.empty();
        // A press without Shift makes the hit day the fixed end of a following drag.
        if (!extend)
            FAnchor = hit.Day;
        FDragging = true;
        SetSelection(TDateNavigatorLayout::SelectionDays(FAnchor, hit.Day, false, FParams.FirstDayOfWeek), false);
        return;
    }
    default:
        return;
    }
}

// Moves count only after a press on a day or week number. Over other areas the last selection
// stays, and dragging back towards the anchor shrinks the range because it is recomputed from
// FAnchor.
void TDateNavigator::mouseMoveEvent(QMouseEvent* AEvent)
{
    if (!FDragging)
        return;
    const TDateNavigatorHitInfo hit = MakeLayout(rect()).HitTest(AEvent->position());
    if (hit.Kind == TDateNavigatorHitKind::dnhDay || hit.Kind == TDateNavigatorHitKind::dnhWeek)
        SetSelection(TDateNavigatorLayout::SelectionDays(FAnchor, hit.Day, FWholeWeeks, FParams.FirstDayOfWeek),
                     FWholeWeeks);
}

void TDateNavigator::mouseReleaseEvent(QMouseEvent*) { FDragging = false; }

#include "moc_DateNavigator.cpp"
