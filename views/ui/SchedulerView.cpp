/*
 * Shows scheduler entries as a Qt widget and turns mouse and keyboard input into signals, leaving
 * the entries themselves unchanged. The setters store their values and ask for a repaint, and the
 * geometry is worked out from those values whenever painting or hit testing needs it, so no stale
 * layout has to be invalidated. A left press on an entry is remembered, becomes a drag or a resize
 * once the mouse has moved far enough, and is reported at release; a press on a cell starts a time
 * selection instead. Selected entries, the in-place editor and a pending drag refer to entries by
 * index, so replacing the entries ends all three first or clears them.
 */
#include "SchedulerView.h"

#include "StateKeepers.h"
#include "qvOfficeTheme.h"
#include "qvGraphicsUtils.h"
#include "qvUIUtils.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// The function-local static is built at the first call, whichever caller comes first, and
// registered with KeepState once. Returning a reference lets the setter assign straight into it.
TSchedulerView::TDayCaptionFunc& GlobalDayCaption()
{
    static TSchedulerView::TDayCaptionFunc func;
    [[maybe_unused]] static const bool kept = KeepState(func);
    return func;
}


// Fills a triangle whose tip lies one pixel inside the given side and whose base lies h / 2
// further in. In a rectangle 20 high, h is capped at 8, so the base is 4 pixels from the tip and
// reaches 4 pixels above and below the centre.
void DrawArrow(QPainter* APainter, const QRectF& ARect, bool ALeft)
{
    const double h = std::min(ARect.height(), 8.0);
    const double cy = ARect.center().y();
    const double x = ALeft ? ARect.left() + 1 : ARect.right() - 1;
    const double dx = ALeft ? h / 2 : -h / 2;
    QPainterPath path;
    path.moveTo(x, cy);
    path.lineTo(x + dx, cy - h / 2);
    path.lineTo(x + dx, cy + h / 2);
    path.closeSubpath();
    APainter->fillPath(path, QColor(80, 80, 80));
}

// A span of days rounded to the minute (cell starts are exact; sums of doubles are not).
TDateTime RoundToMinute(TDateTime AValue)
{
    // One day is 1.0 and has 1440 minutes: 10.500001 becomes 15120.00144, rounds to 15120 and
    // comes back as 10.5.
    return std::round(AValue * 1440.0) / 1440.0;
}

// How deep, in pixels, the strip along an entry's border is that EdgeAt takes as an edge; the
// limit itself still counts.
constexpr double EdgeWidth = 4.0;

} // namespace

QColor ContrastingText(const QColor& ABackground, const QColor& APreferred)
{
    // Lightness runs from 0 to 255. White text (255) on a background of 230 differs by 25, which
    // is under 96, so the second return picks black.
    if (std::abs(APreferred.lightness() - ABackground.lightness()) >= 96)
        return APreferred;
    return ABackground.lightness() >= 128 ? QColor(Qt::black) : QColor(Qt::white);
}

TSchedulerColors TSchedulerColors::Current(const QPalette& ASkinPalette)
{
    TSchedulerColors colors;
    // These three are set before the branch because both looks share them; a skin does not change
    // them.
    colors.Today = QColor(250, 208, 120);
    colors.DefaultEntry = QColor(214, 230, 250);
    colors.EntryBorder = QColor(110, 130, 160);
    if (!TqvLookAndFeel::SkinActive()) {
        colors.Grid = QColor(214, 214, 214);
        colors.FreeTime = QColor(255, 255, 255);
        colors.OffTime = QColor(242, 242, 236);
        colors.OtherMonth = QColor(236, 236, 236);
        colors.Header = QColor(228, 232, 240);
        return colors;
    }
    const TqvPainterColors painter = TqvLookAndFeel::Painter();
    colors.Grid = TGraphicsUtils::ColorToQColor(painter.BorderColor, ASkinPalette);
    colors.FreeTime = ASkinPalette.color(QPalette::Base);
    // The skin supplies one content colour, so off time and other months are derived from it as
    // slightly darker shades. That keeps the three kinds of cell apart on a skin of any base
    // colour.
    colors.OffTime = colors.FreeTime.darker(106);
    colors.OtherMonth = colors.FreeTime.darker(108);
    colors.Header = TGraphicsUtils::ColorToQColor(painter.HeaderColor, ASkinPalette);
    return colors;
}

// Starts with today as the single day and an empty selection (start equals finish), which paint
// shows as nothing selected.
TSchedulerView::TSchedulerView(QWidget* AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("schdlrMain"));
    // Without tracking, move events arrive while a button is held, which is when mouseMoveEvent
    // has something to do.
    setMouseTracking(false);
    setFocusPolicy(Qt::StrongFocus);
    // Qt does not erase the background for an opaque widget, so paint has to cover the whole
    // rectangle itself; its first fillRect does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    const int32_t today = TSchedulerLayout::DayOf(Date());
    FParams.Days = {today};
    FSelStart = today;
    FSelFinish = today;
    FColors = TSchedulerColors::Current(QApplication::palette(this));
}

void TSchedulerView::FullRefresh()
{
    // The colours are cached in FColors, so a repaint alone would go on using those of the
    // previous look.
    FColors = TSchedulerColors::Current(QApplication::palette(this));
    updateGeometry();
    update();
}

// Replaces the function for every view at once but repaints none of them; a view shows the new
// text the next time it is painted.
void TSchedulerView::SetDayCaptionFunc(TDayCaptionFunc AFunc) { GlobalDayCaption() = std::move(AFunc); }

const TSchedulerView::TDayCaptionFunc& TSchedulerView::DayCaptionFunc() { return GlobalDayCaption(); }

// Replaces the entries and drops whatever still points into the old list by index. An open editor
// is closed without reporting its text, because its index could name a different entry afterwards.
void TSchedulerView::SetEntries(std::vector<TSchedulerEntry> AEntries)
{
    if (FInPlaceEditor)
        EndInPlaceEdit(false);
    ResetMouseTracking();
    FEntries = std::move(AEntries);
    // The signal goes out after the new entries are in place and the selection is empty, so a slot
    // that reads either sees the final state. With nothing selected before, no signal is sent.
    const bool hadSelection = !FSelectedEntries.empty();
    FSelectedEntries.clear();
    if (hadSelection)
        emit entrySelectionChanged();
    update();
}

void TSchedulerView::SetViewKind(TSchedulerViewKind AKind)
{
    FParams.Kind = AKind;
    update();
}

void TSchedulerView::SetDays(std::vector<int32_t> ADays)
{
    // std::unique removes neighbouring duplicates, so the sort has to come first: {5, 3, 5}
    // becomes {3, 5, 5} and then {3, 5}.
    std::sort(ADays.begin(), ADays.end());
    ADays.erase(std::unique(ADays.begin(), ADays.end()), ADays.end());
    FParams.Days = std::move(ADays);
    update();
}

void TSchedulerView::SetOptions(const TSchedulerOptions& AOptions)
{
    FParams.Options = AOptions;
    update();
}

void TSchedulerView::SetMetrics(const TSchedulerMetrics& AMetrics)
{
    FParams.Metrics = AMetrics;
    update();
}

void TSchedulerView::SetResources(QList<TSchedulerResource> AResources)
{
    FResources = std::move(AResources);
    // Goes back to the first page so the page number stays valid for a shorter list. This reset
    // does not emit resourcePageChanged.
    FResourcePage = 0;
    update();
}

void TSchedulerView::SetResourcePage(int APage)
{
    // The empty list is handled apart because std::clamp needs its upper bound to be no less than
    // its lower one. With three resources, page 7 becomes 2 and page -1 becomes 0.
    const int page = FResources.isEmpty() ? 0 : std::clamp(APage, 0, static_cast<int>(FResources.size()) - 1);
    if (page == FResourcePage)
        return;
    FResourcePage = page;
    update();
    emit resourcePageChanged(page);
}

void TSchedulerView::SetLabelColorFunc(TLabelColorFunc AFunc)
{
    FLabelColorFunc = std::move(AFunc);
    update();
}

void TSchedulerView::SetEntryImagesFunc(TEntryImagesFunc AFunc)
{
    FEntryImagesFunc = std::move(AFunc);
    update();
}

void TSchedulerView::SetEntryDrawFunc(TEntryDrawFunc AFunc)
{
    FEntryDrawFunc = std::move(AFunc);
    update();
}

void TSchedulerView::SetSelection(TDateTime AStart, TDateTime AFinish)
{
    // The two times may come in either order. Unlike SelectCells, this does not emit
    // selectionChanged, so a caller can set the span without hearing its own change back.
    FSelStart = std::min(AStart, AFinish);
    FSelFinish = std::max(AStart, AFinish);
    update();
}

void TSchedulerView::SetSelectedEntries(std::vector<int> AEntries)
{
    // Indexes outside the current entries are dropped, since PaintEntry and the key handlers work
    // with what is stored here. No signal is sent for a selection set from code.
    AEntries.erase(std::remove_if(AEntries.begin(), AEntries.end(),
                                  [&](int A) { return A < 0 || A >= static_cast<int>(FEntries.size()); }),
                   AEntries.end());
    FSelectedEntries = std::move(AEntries);
    update();
}

// Copies the stored parameters and puts the current page's resource into the copy, so FParams
// stays free of per-page values. With no resources the copy is used as it is.
TSchedulerLayoutParams TSchedulerView::CurrentParams() const
{
    TSchedulerLayoutParams params = FParams;
    if (!FResources.isEmpty()) {
        const TSchedulerResource& resource = FResources[FResourcePage];
        params.ResourceID = resource.ID;
        params.ResourceCaption = resource.Name;
    }
    return params;
}

TSchedulerLayout TSchedulerView::MakeLayout(const QRect& ARect) const
{
    // Computed anew at each call. Hit tests pass rect(), the same rectangle paintEvent draws into,
    // so what the user clicks matches what was painted.
    return TSchedulerLayout::Make(CurrentParams(), FEntries, QRectF(ARect));
}

// Captions other than days return from the first switch. Day captions go on to the second one,
// where the view kind chooses the date format and the flags handed to the day-caption function.
QString TSchedulerView::CaptionText(const TSchedulerCaption& ACaption) const
{
    const QLocale locale;
    const QDate date = DateTimeToQDate(ACaption.Date);
    switch (ACaption.Kind) {
    case TSchedulerCaptionKind::scaResource:
        return FResources.isEmpty() ? QString() : FResources[FResourcePage].Name;
    case TSchedulerCaptionKind::scaWeekDay:
        // A column narrower than 40 pixels gets just the first letter of the short day name.
        return ACaption.Rect.width() < 40 ? locale.dayName(date.dayOfWeek(), QLocale::ShortFormat).left(1)
                                          : locale.dayName(date.dayOfWeek(), QLocale::ShortFormat);
    case TSchedulerCaptionKind::scaTime:
        return DateTimeToQTime(ACaption.Date).toString(QStringLiteral("HH:mm"));
    case TSchedulerCaptionKind::scaMonth:
        return ACaption.Rect.width() < 80 ? locale.monthName(date.month(), QLocale::ShortFormat)
                                          : locale.monthName(date.month(), QLocale::LongFormat);
    case TSchedulerCaptionKind::scaDay:
        break;
    }
    QString text;
    TSchedulerDayCaptionFlags flags = TSchedulerDayCaptionFlag::sdcIncludeMonth | TSchedulerDayCaptionFlag::sdcIncludeFestival;
    switch (FParams.Kind) {
    case TSchedulerViewKind::svkMonth:
        // The month's name appears on the first of the month, and the changed flags ask the
        // day-caption function for the same habit.
        text = date.day() == 1 ? locale.toString(date, QStringLiteral("d MMM")) : QString::number(date.day());
        flags = TSchedulerDayCaptionFlag::sdcIncludeFestival | TSchedulerDayCaptionFlag::sdcMonthOnFirstDay;
        break;
    case TSchedulerViewKind::svkYear:
        // Returns before the day-caption function is asked, so the small cells of the year hold
        // nothing but the number.
        return QString::number(date.day());
    case TSchedulerViewKind::svkTimeGrid:
        text = locale.toString(date, QStringLiteral("dddd, d MMMM yyyy"));
        break;
    default:
        text = locale.toString(date, ACaption.Rect.width() >= 160 ? QStringLiteral("dddd, d MMMM")
                                                                   : QStringLiteral("ddd d"));
        break;
    }
    // An unset function tests false and leaves the text alone; a set one may still answer with an
    // empty string, which adds no trailing space.
    if (const TDayCaptionFunc& func = DayCaptionFunc()) {
        const QString extra = func(ACaption.Date, flags);
        if (!extra.isEmpty())
            text += QLatin1Char(' ') + extra;
    }
    return text;
}

// Settles the colours first, offers them to the drawing hook, and then draws the box, the
// continuation arrows, the pictures and the text. Arrows and pictures move left and right inwards,
// so the text gets what width remains.
void TSchedulerView::PaintEntry(QPainter* APainter, const TSchedulerEntryBox& ABox) const
{
    const TSchedulerEntry& entry = FEntries[ABox.EntryIndex];
    TSchedulerEntryDrawInfo info;
    info.Selected = std::find(FSelectedEntries.begin(), FSelectedEntries.end(), ABox.EntryIndex) !=
                    FSelectedEntries.end();
    info.Background = FColors.DefaultEntry;
    if (FLabelColorFunc) {
        const TColor color = FLabelColorFunc(entry);
        if (color != clNone)
            info.Background = TGraphicsUtils::ColorToQColor(color, palette());
    }
    info.Border = FColors.EntryBorder;
    info.Text = palette().color(QPalette::Text);
    info.Font = APainter->font();
    // Comes after the label colour so that a selected entry shows the highlight whatever its label
    // says.
    if (info.Selected) {
        info.Background = palette().color(QPalette::Highlight);
        info.Text = palette().color(QPalette::HighlightedText);
    }
    // Done before the hook runs and not repeated after it, so a hook that changes the background
    // also has to choose a text colour that can be read on it.
    info.Text = ContrastingText(info.Background, info.Text);
    // A hook that answers false may still have changed info, and the drawing below uses those
    // changes. The call lies outside save and restore, so a pen, brush or font the hook sets on
    // the painter carries over unless the hook puts it back.
    if (FEntryDrawFunc && FEntryDrawFunc(APainter, ABox.Rect, entry, info))
        return;
    APainter->save();
    const QRectF rect = ABox.Rect;
    APainter->setPen(info.Border);
    APainter->setBrush(info.Background);
    // The outline is drawn along the far edges, so the rectangle is made one pixel smaller to keep
    // the border inside the box.
    APainter->drawRect(rect.adjusted(0, 0, -1, -1));
    double left = rect.left() + 3;
    double right = rect.right() - 3;
    if (ABox.ContinuesBefore) {
        DrawArrow(APainter, QRectF(left, rect.top(), 6, rect.height()), true);
        // Six pixels for the arrow and two for the gap after it.
        left += 8;
    }
    if (ABox.ContinuesAfter) {
        DrawArrow(APainter, QRectF(right - 6, rect.top(), 6, rect.height()), false);
        right -= 8;
    }
    if (FEntryImagesFunc) {
        // The picture is two pixels smaller than the box, held between 8 and 16: a box 12 high
        // gives 10, one 40 high gives 16, and one 5 high still gives 8.
        const int size = std::max(8, std::min(16, static_cast<int>(std::min(rect.height(), 18.0)) - 2));
        for (const QIcon& icon : FEntryImagesFunc(entry)) {
            // Stops at the first picture that would cross the right limit, so pictures are left
            // out rather than cut.
            if (left + size > right)
                break;
            icon.paint(APainter, QRect(static_cast<int>(left), static_cast<int>(rect.top() + 1), size, size));
            left += size + 2;
        }
    }
    // Pictures and arrows can use up a narrow box; then there is no room for text and the text
    // rectangle would have no width.
    if (right > left) {
        QString text = entry.Caption;
        if (!entry.Location.isEmpty())
            text += QStringLiteral(" (") + entry.Location + QLatin1Char(')');
        // In the week and month kinds a timed entry gets its start time in front, as in "09:30
        // Meeting (Room 2)".
        const bool timedInCell = TSchedulerLayout::IsTimedEntry(entry) &&
                                 (FParams.Kind == TSchedulerViewKind::svkWeek ||
                                  FParams.Kind == TSchedulerViewKind::svkMonth);
        if (timedInCell)
            text = DateTimeToQTime(entry.Start).toString(QStringLiteral("HH:mm")) + QLatin1Char(' ') + text;
        APainter->setFont(info.Font);
        APainter->setPen(info.Text);
        const QRectF textRect(left, rect.top(), right - left, rect.height());
        // Text wraps when the box is higher than two lines: with a font 15 high, a box of 31 wraps
        // and one of 30 stays on a single line, shortened with an ellipsis.
        const int flags = rect.height() > 2 * APainter->fontMetrics().height()
                              ? Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap
                              : Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
        APainter->drawText(textRect, flags,
                           (flags & Qt::TextWordWrap) ? text
                                                      : APainter->fontMetrics().elidedText(
                                                            text, Qt::ElideRight, static_cast<int>(textRect.width())));
    }
    APainter->restore();
}

// Draws from back to front: cells, captions, entries, then the marks for further entries, so later
// parts cover earlier ones. It changes no member, so the same call can serve another device with a
// different rectangle.
void TSchedulerView::paint(QPainter* APainter, const QRect& ARect) const
{
    const TSchedulerLayout layout = MakeLayout(ARect);
    APainter->save();
    APainter->setClipRect(ARect);
    APainter->fillRect(ARect, FColors.FreeTime);
    // An empty span, as after construction, highlights no cell.
    const bool selectable = !(FSelFinish <= FSelStart);
    for (const TSchedulerCell& cell : layout.Cells()) {
        // The later tests override the earlier ones: another month wins over off time, the all-day
        // band over both, and the selection over ordinary cells.
        QColor fill = cell.WorkTime ? FColors.FreeTime : FColors.OffTime;
        if (cell.OtherMonth)
            fill = FColors.OtherMonth;
        if (cell.Kind == TSchedulerCellKind::sckAllDay)
            fill = FColors.Header.lighter(104);
        // A cell is highlighted when it lies wholly inside the span. All-day cells are left out,
        // so selecting hours or days does not colour the band.
        if (selectable && cell.Start >= FSelStart && cell.Finish <= FSelFinish && cell.Kind != TSchedulerCellKind::sckAllDay)
            fill = palette().color(QPalette::Highlight).lighter(170);
        APainter->fillRect(cell.Rect, fill);
        APainter->setPen(FColors.Grid);
        APainter->drawRect(cell.Rect.adjusted(0, 0, -0.5, -0.5));
    }
    for (const TSchedulerCaption& caption : layout.Captions()) {
        // Day captions in the month and year kinds are not headers: they have no frame, and no
        // fill unless they are today's.
        const bool header = caption.Kind != TSchedulerCaptionKind::scaDay || FParams.Kind == TSchedulerViewKind::svkDay ||
                            FParams.Kind == TSchedulerViewKind::svkWorkWeek ||
                            FParams.Kind == TSchedulerViewKind::svkTimeGrid || FParams.Kind == TSchedulerViewKind::svkWeek;
        // the caption's own ground, else the cells' under it
        QColor ground = FColors.FreeTime;
        if (caption.Today || (header && caption.Kind != TSchedulerCaptionKind::scaTime)) {
            ground = caption.Today ? FColors.Today : FColors.Header;
            APainter->fillRect(caption.Rect, ground);
        }
        APainter->setPen(FColors.Grid);
        if (header)
            APainter->drawRect(caption.Rect.adjusted(0, 0, -0.5, -0.5));
        // The text colour is chosen against the ground really behind the caption, since today's
        // colour is light even under a dark skin.
        APainter->setPen(ContrastingText(ground, palette().color(QPalette::WindowText)));
        int align = Qt::AlignCenter;
        if (caption.Kind == TSchedulerCaptionKind::scaTime)
            align = Qt::AlignRight | Qt::AlignTop;
        else if (caption.Kind == TSchedulerCaptionKind::scaDay && FParams.Kind == TSchedulerViewKind::svkWeek)
            align = Qt::AlignRight | Qt::AlignVCenter;
        else if (caption.Kind == TSchedulerCaptionKind::scaDay && FParams.Kind == TSchedulerViewKind::svkMonth)
            align = Qt::AlignLeft | Qt::AlignVCenter;
        const QString text = CaptionText(caption);
        // Saved per caption so that the smaller font of a year day does not stay for the next one,
        // which would then shrink from an already reduced size.
        APainter->save();
        if (caption.Kind == TSchedulerCaptionKind::scaDay && FParams.Kind == TSchedulerViewKind::svkYear) {
            // day numbers shrink to the narrow cells of the year
            const int width = APainter->fontMetrics().horizontalAdvance(QStringLiteral("00"));
            // Measured with two digits so that every day number gets the same size. If "00" is 14
            // wide and the caption 12, a 9 point font becomes 9 * 10 / 14, about 6.4 points; the
            // result does not go below 4.
            if (width > caption.Rect.width() - 2 && width > 0) {
                QFont font = APainter->font();
                font.setPointSizeF(std::max(4.0, font.pointSizeF() * (caption.Rect.width() - 2) / width));
                APainter->setFont(font);
            }
            align = Qt::AlignCenter;
        }
        const bool yearDay = FParams.Kind == TSchedulerViewKind::svkYear && (caption.Kind == TSchedulerCaptionKind::scaDay ||
                                                                           caption.Kind == TSchedulerCaptionKind::scaWeekDay);
        // Year days and weekday letters use the full width and are not shortened, because the 3
        // pixel margins would take a large part of such a narrow cell.
        const QRectF textRect = yearDay ? caption.Rect : caption.Rect.adjusted(3, 0, -3, 0);
        APainter->drawText(textRect, align | Qt::TextSingleLine,
                           yearDay ? text
                                   : APainter->fontMetrics().elidedText(text, Qt::ElideRight,
                                                                        std::max(0, static_cast<int>(textRect.width()))));
        APainter->restore();
    }
    for (const TSchedulerEntryBox& box : layout.Boxes())
        PaintEntry(APainter, box);
    for (const TSchedulerMoreMark& mark : layout.MoreMarks()) {
        // A small triangle pointing down, inset from the mark's rectangle. The click area is
        // decided by the layout's hit test and not by this shape.
        QPainterPath path;
        const QRectF r = mark.Rect.adjusted(2, 3, -2, -3);
        path.moveTo(r.left(), r.top());
        path.lineTo(r.right(), r.top());
        path.lineTo(r.center().x(), r.bottom());
        path.closeSubpath();
        APainter->fillPath(path, QColor(90, 90, 90));
    }
    APainter->restore();
}

void TSchedulerView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Paints the whole widget whatever part the event asks for, since the layout is made for the
    // full rectangle.
    paint(&painter, rect());
}

// Takes the earlier start and the later finish, so dragging backwards works and both end cells are
// included: from 10:00-10:30 back to 09:00-09:30 selects 09:00-10:30. An unchanged span causes
// neither a repaint nor a signal, which keeps moves within one cell quiet.
void TSchedulerView::SelectCells(const TSchedulerHitInfo& AFrom, const TSchedulerHitInfo& ATo)
{
    const TDateTime start = std::min(AFrom.Start, ATo.Start);
    const TDateTime finish = std::max(AFrom.Finish, ATo.Finish);
    if (start == FSelStart && finish == FSelFinish)
        return;
    FSelStart = start;
    FSelFinish = finish;
    update();
    emit selectionChanged(FSelStart, FSelFinish);
}

void TSchedulerView::mousePressEvent(QMouseEvent* AEvent)
{
    if (AEvent->button() != Qt::LeftButton && AEvent->button() != Qt::RightButton)
        return;
    // Comes before the layout is made, because a slot that receives the committed caption may
    // replace the entries, and the hit test below has to see the new ones.
    if (FInPlaceEditor)
        EndInPlaceEdit(true);
    ResetMouseTracking();
    const TSchedulerLayout layout = MakeLayout(rect());
    const TSchedulerHitInfo hit = layout.HitTest(AEvent->position());
    switch (hit.Kind) {
    case TSchedulerHitKind::shkMore:
        emit moreClicked(hit.Day);
        return;
    case TSchedulerHitKind::shkEntry: {
        // Changes are made on a copy, so comparing it with the member afterwards tells whether the
        // selection really changed and a signal is due.
        std::vector<int> selected = FSelectedEntries;
        const auto found = std::find(selected.begin(), selected.end(), hit.EntryIndex);
        if (AEvent->modifiers() & Qt::ControlModifier) {
            // a right click keeps a selected entry selected for the menu
            if (found == selected.end())
                selected.push_back(hit.EntryIndex);
            else if (AEvent->button() != Qt::RightButton)
                selected.erase(found);
        } else if (found == selected.end() || AEvent->button() == Qt::LeftButton) {
            // A plain left click reduces the selection to this entry. A plain right click does so
            // just when the entry was not selected, so a menu can act on several selected entries.
            selected = {hit.EntryIndex};
        }
        if (selected != FSelectedEntries) {
            FSelectedEntries = selected;
            update();
            emit entrySelectionChanged();
        }
        if (AEvent->button() == Qt::LeftButton) {
            // the press may become a drag or a resize once the mouse moves
            FMouseMode = TMouseMode::Pressed;
            FPressHit = hit;
            FPressPoint = AEvent->position();
            // The edge is decided at the press point, because by the time the move counts as a
            // drag the pointer may already have left the narrow strip.
            FPressEdge = EdgeAt(layout, hit, AEvent->position(), FPressEdgeVertical);
        }
        return;
    }
    case TSchedulerHitKind::shkCell: {
        // Entries and time are not selected together by a click: pressing a cell clears the entry
        // selection first.
        if (!FSelectedEntries.empty()) {
            FSelectedEntries.clear();
            emit entrySelectionChanged();
        }
        // Shift extends from the anchor of an earlier press, provided that one was on a cell;
        // otherwise this press becomes the anchor.
        const bool extend = (AEvent->modifiers() & Qt::ShiftModifier) && FAnchor.Kind == TSchedulerHitKind::shkCell;
        // a right click inside the selected time keeps it for the menu
        if (AEvent->button() == Qt::RightButton && !extend && hit.Start >= FSelStart && hit.Finish <= FSelFinish &&
            FSelFinish > FSelStart)
            return;
        if (!extend)
            FAnchor = hit;
        // The right button selects the cell but does not go on selecting while it is moved.
        FSelecting = AEvent->button() == Qt::LeftButton;
        SelectCells(FAnchor, hit);
        return;
    }
    default:
        return;
    }
}

// Finds the entry's box under the point, as an entry may have several, and measures the distance
// to its two ends. AVertical tells the direction of the edge and is set even when the answer is
// None.
TSchedulerView::TEdge TSchedulerView::EdgeAt(const TSchedulerLayout& ALayout, const TSchedulerHitInfo& AHit,
                                             const QPointF& APoint, bool& AVertical) const
{
    AVertical = false;
    if (AHit.Kind != TSchedulerHitKind::shkEntry || AHit.EntryIndex < 0 ||
        AHit.EntryIndex >= static_cast<int>(FEntries.size()))
        return TEdge::None;
    const TSchedulerEntry& entry = FEntries[static_cast<size_t>(AHit.EntryIndex)];
    const bool dayKind = ALayout.Kind() == TSchedulerViewKind::svkDay || ALayout.Kind() == TSchedulerViewKind::svkWorkWeek;
    // In the day and work-week kinds the ends of a timed entry are the top and bottom of its box;
    // elsewhere they are left and right.
    AVertical = dayKind && TSchedulerLayout::IsTimedEntry(entry);
    for (const TSchedulerEntryBox& box : ALayout.Boxes()) {
        if (box.EntryIndex != AHit.EntryIndex || !box.Rect.contains(APoint))
            continue;
        const double before = AVertical ? APoint.y() - box.Rect.top() : APoint.x() - box.Rect.left();
        const double after = AVertical ? box.Rect.bottom() - APoint.y() : box.Rect.right() - APoint.x();
        // A box that continues from before has its border where the display breaks off, not where
        // the entry starts, so that side cannot be sized. The start is tested first and wins in a
        // box so small that both strips overlap: with left at 100, a pointer at 103 gives Start.
        if (before <= EdgeWidth && !box.ContinuesBefore)
            return TEdge::Start;
        if (after <= EdgeWidth && !box.ContinuesAfter)
            return TEdge::Finish;
        return TEdge::None;
    }
    return TEdge::None;
}

void TSchedulerView::mouseMoveEvent(QMouseEvent* AEvent)
{
    // Below the platform's drag distance a press stays a click, so a shaky hand does not move
    // entries.
    if (FMouseMode == TMouseMode::Pressed && (AEvent->buttons() & Qt::LeftButton) &&
        (AEvent->position() - FPressPoint).manhattanLength() >= QApplication::startDragDistance()) {
        const int index = FPressHit.EntryIndex;
        if (FPressEdge != TEdge::None) {
            // An unset veto allows the action. The mode leaves Pressed either way, so the veto is
            // asked once per press, and Refused makes later moves do nothing.
            FMouseMode = !FBeforeSizeFunc || FBeforeSizeFunc(index) ? TMouseMode::Sizing : TMouseMode::Refused;
            if (FMouseMode == TMouseMode::Sizing)
                setCursor(FPressEdgeVertical ? Qt::SizeVerCursor : Qt::SizeHorCursor);
        } else {
            FMouseMode = !FBeforeDragFunc || FBeforeDragFunc(index) ? TMouseMode::Dragging : TMouseMode::Refused;
            if (FMouseMode == TMouseMode::Dragging)
                setCursor(Qt::DragMoveCursor);
        }
        return;
    }
    if (!FSelecting)
        return;
    const TSchedulerHitInfo hit = MakeLayout(rect()).HitTest(AEvent->position());
    // Tests the cell index and not the kind of hit, so a selection can go on across a cell covered
    // by an entry. Outside the cells the last span stays.
    if (hit.CellIndex >= 0)
        SelectCells(FAnchor, hit);
}

// FinishDrag reads the mouse mode and the pressed edge, so it has to run before they are reset.
void TSchedulerView::mouseReleaseEvent(QMouseEvent* AEvent)
{
    FSelecting = false;
    if (FMouseMode == TMouseMode::Dragging || FMouseMode == TMouseMode::Sizing)
        FinishDrag(AEvent->position(), AEvent->modifiers());
    ResetMouseTracking();
}

void TSchedulerView::ResetMouseTracking()
{
    // The cursor was set in these two modes alone, so it is put back just for them.
    if (FMouseMode == TMouseMode::Dragging || FMouseMode == TMouseMode::Sizing)
        unsetCursor();
    FMouseMode = TMouseMode::None;
    FPressEdge = TEdge::None;
}

// Works out where the entry would go from the cell under the press and the cell under the drop,
// then reports it in a signal. Nothing is reported when either cell cannot be found.
void TSchedulerView::FinishDrag(const QPointF& APoint, Qt::KeyboardModifiers AModifiers)
{
    const int index = FPressHit.EntryIndex;
    if (index < 0 || index >= static_cast<int>(FEntries.size()) || FPressHit.CellIndex < 0)
        return;
    const TSchedulerLayout layout = MakeLayout(rect());
    const TSchedulerHitInfo hit = layout.HitTest(APoint);
    // The press index came from an earlier layout, so it is checked against the one made now
    // before it is used.
    if (hit.CellIndex < 0 || FPressHit.CellIndex >= static_cast<int>(layout.Cells().size()))
        return;
    const TSchedulerEntry& entry = FEntries[static_cast<size_t>(index)];
    const TSchedulerCell& from = layout.Cells()[static_cast<size_t>(FPressHit.CellIndex)];
    const TSchedulerCell& to = layout.Cells()[static_cast<size_t>(hit.CellIndex)];
    // The length of one time slot in days: 30 minutes is 30 / 1440, about 0.0208.
    const double scale = FParams.Options.TimeScale / 1440.0;
    TDateTime start = entry.Start;
    TDateTime finish = entry.Finish;
    if (FMouseMode == TMouseMode::Sizing) {
        // the edge moves along time slots (day views) or along day cells, to the cell's boundary
        const bool slot = to.Kind == TSchedulerCellKind::sckTimeSlot;
        // A vertical edge has to end over a time slot, and a horizontal one over a cell that is no
        // slot. The time grid is the exception: its horizontal edges may end over slots too.
        if (FPressEdgeVertical != slot && (FPressEdgeVertical || layout.Kind() != TSchedulerViewKind::svkTimeGrid))
            return;
        const double length = std::max(to.Finish - to.Start, scale);
        if (FPressEdge == TEdge::Start) {
            start = to.Start;
            // An edge dragged past the opposite one leaves one cell's length instead of a negative
            // span. For an entry from 10:00 to 11:00 with its start dropped on the 11:00-11:30
            // slot, the start becomes 10:30.
            if (start >= finish)
                start = finish - length;
        } else {
            finish = to.Finish;
            if (finish <= start)
                finish = start + length;
        }
        emit entrySized(index, RoundToMinute(start), RoundToMinute(finish));
        return;
    }
    const bool fromSlot = from.Kind == TSchedulerCellKind::sckTimeSlot;
    const bool toSlot = to.Kind == TSchedulerCellKind::sckTimeSlot;
    const bool dayKind = layout.Kind() == TSchedulerViewKind::svkDay || layout.Kind() == TSchedulerViewKind::svkWorkWeek;
    if (dayKind && toSlot && !fromSlot) {
        // from the all-day band into the hours: one slot long
        start = to.Start;
        // The length in days would make no sense among the hours, so it is replaced by one slot
        // and not carried over.
        finish = to.Start + scale;
    } else if (dayKind && !toSlot && fromSlot) {
        // from the hours into the all-day band: the whole day
        start = std::floor(to.Start);
        finish = start + 1;
    } else {
        // Shifts both ends by the distance between the two cells, which keeps the length and the
        // offset within the cell: 09:10-09:50 moved from the 09:00 slot to the 10:00 slot becomes
        // 10:10-10:50.
        const TDateTime delta = to.Start - from.Start;
        start += delta;
        finish += delta;
    }
    // Sent even when the entry lands where it began. Ctrl is read from the release event, so it
    // may be pressed after the drag has started.
    emit entryDragged(index, RoundToMinute(start), RoundToMinute(finish), (AModifiers & Qt::ControlModifier) != 0);
}

bool TSchedulerView::IsTimeRulerAt(const TSchedulerLayout& ALayout, const QPointF& APoint) const
{
    for (const TSchedulerCaption& caption : ALayout.Captions())
        if (caption.Kind == TSchedulerCaptionKind::scaTime && caption.Rect.contains(APoint))
            return true;
    const bool dayKind = ALayout.Kind() == TSchedulerViewKind::svkDay || ALayout.Kind() == TSchedulerViewKind::svkWorkWeek;
    // Besides the captions themselves, the strip below the header and left of the columns counts
    // as ruler in the day kinds, so places between two time captions open the ruler menu as well.
    return dayKind && APoint.x() < FParams.Metrics.RulerWidth && APoint.y() > FParams.Metrics.HeaderHeight;
}

// The first press of the double click has already made the selection, so a free cell is reported
// with the selected span and not with the hit's own times.
void TSchedulerView::mouseDoubleClickEvent(QMouseEvent* AEvent)
{
    ResetMouseTracking();
    const TSchedulerHitInfo hit = MakeLayout(rect()).HitTest(AEvent->position());
    if (hit.Kind == TSchedulerHitKind::shkEntry)
        emit entryDoubleClicked(hit.EntryIndex);
    else if (hit.Kind == TSchedulerHitKind::shkCell)
        emit cellDoubleClicked(FSelStart, FSelFinish);
}

void TSchedulerView::keyPressEvent(QKeyEvent* AEvent)
{
    const bool oneEntry = FSelectedEntries.size() == 1;
    switch (AEvent->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Selected entries come before the selected time; with several selected, the first in the
        // list is opened.
        if (!FSelectedEntries.empty())
            emit entryDoubleClicked(FSelectedEntries.front());
        else if (FSelFinish > FSelStart)
            emit cellDoubleClicked(FSelStart, FSelFinish);
        return;
    case Qt::Key_Delete:
        if (!FSelectedEntries.empty())
            emit deleteRequested();
        return;
    case Qt::Key_F2:
        if (oneEntry)
            EditEntryCaption(FSelectedEntries.front());
        return;
    default:
        break;
    }
    const QString text = AEvent->text();
    // Leaves shortcuts such as Ctrl+C and control characters to the base class. Shift is not
    // excluded, so capital letters start an edit.
    const bool typed = !text.isEmpty() && text.at(0).isPrint() &&
                       !(AEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (typed && oneEntry) {
        EditEntryCaption(FSelectedEntries.front(), text);
        return;
    }
    QWidget::keyPressEvent(AEvent);
}

void TSchedulerView::contextMenuEvent(QContextMenuEvent* AEvent)
{
    const TSchedulerLayout layout = MakeLayout(rect());
    // A menu asked for by key has no pointer position that matters, so a point outside the widget
    // is used and the selection decides which menu appears.
    const QPointF point = AEvent->reason() == QContextMenuEvent::Mouse ? QPointF(AEvent->pos()) : QPointF(-1, -1);
    const TSchedulerHitInfo hit = layout.HitTest(point);
    const QPoint global = AEvent->globalPos();
    if (hit.Kind == TSchedulerHitKind::shkEntry ||
        (AEvent->reason() != QContextMenuEvent::Mouse && !FSelectedEntries.empty())) {
        // Makes sure the entry under the pointer belongs to the selection before the menu is
        // requested, since the signal carries a position and no entry.
        if (hit.Kind == TSchedulerHitKind::shkEntry &&
            std::find(FSelectedEntries.begin(), FSelectedEntries.end(), hit.EntryIndex) == FSelectedEntries.end()) {
            FSelectedEntries = {hit.EntryIndex};
            update();
            emit entrySelectionChanged();
        }
        emit entryMenuRequested(global);
    } else if (AEvent->reason() == QContextMenuEvent::Mouse && IsTimeRulerAt(layout, point)) {
        emit timeRulerMenuRequested(global);
    } else {
        emit contentMenuRequested(global);
    }
    AEvent->accept();
}

// Opens a line edit over the entry's box and answers false when the index is out of range, the
// veto refuses, or the entry has no box in the present layout. An edit already open is discarded
// first.
bool TSchedulerView::EditEntryCaption(int AEntryIndex, const QString& AText)
{
    if (AEntryIndex < 0 || AEntryIndex >= static_cast<int>(FEntries.size()))
        return false;
    if (FInPlaceEditor)
        EndInPlaceEdit(false);
    if (FBeforeEditFunc && !FBeforeEditFunc(AEntryIndex))
        return false;
    // the veto may have changed the entries (a record deleted by another user)
    if (AEntryIndex >= static_cast<int>(FEntries.size()))
        return false;
    // Made after the veto, so the box fits the entries as they are then.
    const TSchedulerLayout layout = MakeLayout(rect());
    QRectF box;
    for (const TSchedulerEntryBox& b : layout.Boxes())
        if (b.EntryIndex == AEntryIndex) {
            // An entry spread over several boxes is edited in the first one the layout lists.
            box = b.Rect;
            break;
        }
    if (box.isEmpty())
        return false;
    FInPlaceEntry = AEntryIndex;
    FInPlaceEditor = new QLineEdit(this);
    FInPlaceEditor->setObjectName(QStringLiteral("edtInPlace"));
    FInPlaceEditor->setFrame(false);
    // A low box is still given the height the editor asks for, and a narrow one at least 40 pixels
    // of width, so the text can be read.
    const int height = std::max(static_cast<int>(box.height()), FInPlaceEditor->sizeHint().height());
    FInPlaceEditor->setGeometry(QRect(static_cast<int>(box.left()), static_cast<int>(box.top()),
                                      std::max(40, static_cast<int>(box.width())), height));
    // Null and empty differ here: a null text loads and selects the old caption, while an empty
    // one that is not null opens an empty editor.
    if (AText.isNull()) {
        FInPlaceEditor->setText(FEntries[static_cast<size_t>(AEntryIndex)].Caption);
        FInPlaceEditor->selectAll();
    } else {
        FInPlaceEditor->setText(AText);
    }
    FInPlaceEditor->installEventFilter(this);
    TUIUtils::ConnectGuarded(FInPlaceEditor, &QLineEdit::returnPressed, this, [this] { EndInPlaceEdit(true); });
    FInPlaceEditor->show();
    FInPlaceEditor->setFocus();
    return true;
}

// Closes the editor and, when asked to commit, reports a changed text. The entry keeps its old
// caption until new entries are set.
void TSchedulerView::EndInPlaceEdit(bool ACommit)
{
    if (!FInPlaceEditor)
        return;
    QLineEdit* editor = FInPlaceEditor;
    const int index = FInPlaceEntry;
    const QString text = editor->text();
    // The members and the event filter are cleared before hide and setFocus, because losing the
    // focus would otherwise come back through eventFilter and end the same edit twice.
    FInPlaceEditor = nullptr;
    FInPlaceEntry = -1;
    editor->removeEventFilter(this);
    editor->hide();
    // Deleted later because this runs from the editor's own signal or event, and the object is
    // still in use up the call stack.
    editor->deleteLater();
    setFocus();
    // The signal comes last, when no editor is open any more, so a slot may set new entries or
    // start another edit. An unchanged text is not reported.
    if (ACommit && index >= 0 && index < static_cast<int>(FEntries.size()) &&
        text != FEntries[static_cast<size_t>(index)].Caption)
        emit entryCaptionEdited(index, text);
}

bool TSchedulerView::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == FInPlaceEditor && FInPlaceEditor) {
        if (AEvent->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(AEvent);
            if (key->key() == Qt::Key_Escape) {
                EndInPlaceEdit(false);
                // The key is consumed, so Escape ends the edit without also reaching the editor or
                // a surrounding dialog.
                return true;
            }
        } else if (AEvent->type() == QEvent::FocusOut) {
            // Clicking elsewhere keeps what was typed. The event still goes on to the editor,
            // which handles its own loss of focus.
            EndInPlaceEdit(true);
        }
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

void TSchedulerView::wheelEvent(QWheelEvent* AEvent)
{
    // One notch of a usual wheel gives 120. The division drops the remainder, so a finer movement
    // below 120 scrolls nothing.
    const int steps = AEvent->angleDelta().y() / 120;
    if (steps == 0)
        return;
    const TSchedulerLayout layout = MakeLayout(rect());
    if (FParams.Kind == TSchedulerViewKind::svkDay || FParams.Kind == TSchedulerViewKind::svkWorkWeek) {
        // Counts from the first slot the layout really shows and not from the stored value, which
        // may differ. With slot 16 on top, one notch up gives 14 and one down gives 18; the start
        // of the day is the lower limit.
        FParams.TopSlot = std::max(0, layout.FirstSlot() - 2 * steps);
        update();
    } else if (FParams.Kind == TSchedulerViewKind::svkTimeGrid) {
        FParams.LeftSlot = std::max(0, layout.FirstSlot() - 2 * steps);
        update();
    }
    AEvent->accept();
}

#include "moc_SchedulerView.cpp"
