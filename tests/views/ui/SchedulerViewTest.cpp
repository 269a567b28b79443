// The scheduler view and the date navigator on the offscreen platform: one paint
// path into images, the hooks, and what the mouse selects and reports. The view
// never changes an entry.

#include "DateNavigator.h"
#include "SchedulerView.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QVariant>

#include <tuple>

#include <gtest/gtest.h>

namespace {

// Gives the whole day number that the layout uses. It shares its base with TDateTime, so a day
// plus a fraction is a time on that day.
int32_t Day(int AYear, int AMonth, int ADay) { return TSchedulerLayout::DayOf(EncodeDate(AYear, AMonth, ADay)); }

// Thirteen entries around the week of Monday 2 March 2020: two that overlap on Wednesday, an
// all-day trip, one in the following week, and a crowded Thursday. Tests rely on both the order
// and the dates.
std::vector<TSchedulerEntry> SampleEntries()
{
    const int32_t monday = Day(2020, 3, 2);
    std::vector<TSchedulerEntry> entries;
    auto add = [&](int32_t ADay, double AFrom, double ATo, bool AAllDay, int32_t ALabel, const char* ACaption) {
        TSchedulerEntry entry;
        // Read before the push, so the ID is the entry's index plus one: Standup is index 0 with
        // ID 1, and Review is index 1 with ID 2.
        entry.Key.RecordID = static_cast<int32_t>(entries.size()) + 1;
        entry.Caption = QString::fromLatin1(ACaption);
        entry.Start = ADay + AFrom;
        entry.Finish = ADay + ATo;
        entry.AllDay = AAllDay;
        entry.LabelID = ALabel;
        entries.push_back(entry);
    };
    add(monday + 2, 9.0 / 24, 10.0 / 24, false, 1, "Standup");
    add(monday + 2, 9.5 / 24, 11.0 / 24, false, 2, "Review");
    // Starts on 3 March and ends three days later at midnight, so it covers the 3rd, 4th and 5th.
    add(monday + 1, 0, 3, true, 3, "Trip");
    add(monday + 9, 14.0 / 24, 15.0 / 24, false, 1, "Dentist");
    // Half-hour calls on 5 March, from 8:00 to 8:30 up to 16:00 to 16:30. They are more than a
    // month cell can hold, which gives the "more" mark that the mouse test clicks.
    for (int i = 0; i < 9; ++i)
        add(monday + 3, (8 + i) / 24.0, (8.5 + i) / 24.0, false, 4, "Call");
    return entries;
}

// Paints the view into an image of a chosen size without showing it. The black fill makes any spot
// the view leaves unpainted easy to detect.
QImage Render(const TSchedulerView& AView, const QSize& ASize)
{
    QImage image(ASize, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    AView.paint(&painter, QRect(QPoint(0, 0), ASize));
    return image;
}

// A plain press is followed at once by its release, making a full click. With AType set to a
// double click only that event is sent, so a test sees the effect of the double click by itself.
void Press(QWidget* AWidget, QPointF APoint, Qt::KeyboardModifiers AModifiers = Qt::NoModifier,
           QEvent::Type AType = QEvent::MouseButtonPress)
{
    QMouseEvent press(AType, APoint, AWidget->mapToGlobal(APoint), Qt::LeftButton, Qt::LeftButton, AModifiers);
    QApplication::sendEvent(AWidget, &press);
    if (AType == QEvent::MouseButtonPress) {
        QMouseEvent release(QEvent::MouseButtonRelease, APoint, AWidget->mapToGlobal(APoint), Qt::LeftButton,
                            Qt::NoButton, AModifiers);
        QApplication::sendEvent(AWidget, &release);
    }
}

// Counts a signal's emissions and keeps its last first argument.
struct TSpy {
    int Count = 0;
    QVariant Last;
    // The sender and argument types are deduced from the signal, so one spy type serves signals of
    // different shapes.
    template <class TSender, class... TArgs> TSpy(TSender* ASender, void (TSender::*ASignal)(TArgs...))
    {
        // The lambda holds the spy's address and the connection lasts as long as the sender. The
        // spy must therefore not be copied or moved, and must stay alive until the last emission.
        QObject::connect(ASender, ASignal, ASender, [this](TArgs... AArgs) {
            ++Count;
            // For a signal without arguments this branch is not compiled; std::get<0> on an empty
            // tuple would be an error. Last then stays an invalid QVariant.
            if constexpr (sizeof...(TArgs) > 0)
                Last = QVariant::fromValue(std::get<0>(std::make_tuple(AArgs...)));
        });
    }
    int count() const { return Count; }
};

// Fixture with the sample entries and 4 March as the day shown. Tests choose the view kind
// themselves, and set the days again where a kind needs a range.
class SchedulerViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        FView.resize(900, 640);
        FView.SetEntries(SampleEntries());
        FView.SetDays({Day(2020, 3, 4)});
    }
    TSchedulerView FView;
};

TEST_F(SchedulerViewTest, EveryKindPaintsTheSamePixelsTwiceAndFillsTheWholeRectangle)
{
    const TSchedulerViewKind kinds[] = {TSchedulerViewKind::svkDay,   TSchedulerViewKind::svkWorkWeek,
                                        TSchedulerViewKind::svkWeek,  TSchedulerViewKind::svkMonth,
                                        TSchedulerViewKind::svkYear,  TSchedulerViewKind::svkTimeGrid};
    for (const TSchedulerViewKind kind : kinds) {
        // Adds the kind's number to a failure message, since the checks below are the same for
        // each kind.
        SCOPED_TRACE(static_cast<int>(kind));
        FView.SetViewKind(kind);
        // A month is described by its first and last day; the other kinds start from a single day.
        FView.SetDays(kind == TSchedulerViewKind::svkMonth ? std::vector<int32_t>{Day(2020, 3, 1), Day(2020, 3, 31)}
                                                           : std::vector<int32_t>{Day(2020, 3, 4)});
        // The size differs from the widget's 900 by 640 on purpose of the check: paint has to fill
        // the rectangle it is given, not the widget's own.
        const QImage first = Render(FView, QSize(700, 500));
        const QImage second = Render(FView, QSize(700, 500));
        EXPECT_TRUE(first == second);
        // nothing of the black background is left in the corners
        for (const QPoint corner : {QPoint(0, 0), QPoint(699, 0), QPoint(0, 499), QPoint(699, 499)})
            EXPECT_NE(first.pixelColor(corner), QColor(Qt::black)) << corner.x() << "," << corner.y();
    }
}

TEST_F(SchedulerViewTest, HooksGiveTheLabelColourPicturesDrawingAndDayCaptions)
{
    int captions = 0;
    TSchedulerView::SetDayCaptionFunc([&](TDateTime, TSchedulerDayCaptionFlags AFlags) {
        ++captions;
        EXPECT_TRUE(AFlags & TSchedulerDayCaptionFlag::sdcIncludeFestival);
        return QStringLiteral("(2nd)");
    });
    FView.SetViewKind(TSchedulerViewKind::svkWorkWeek);
    // TColor keeps red in its low byte, so 0x0000FF is pure red and must come out as QColor(255,
    // 0, 0). clNone leaves the entry without a colour from the hook.
    FView.SetLabelColorFunc([](const TSchedulerEntry& AEntry) -> TColor {
        return AEntry.LabelID == 1 ? 0x0000FF /* red, BGR */ : clNone;
    });
    QList<int32_t> imaged;
    FView.SetEntryImagesFunc([&](const TSchedulerEntry& AEntry) {
        // Records who was asked and returns no icons, so the pictures cannot disturb the colours
        // sampled later.
        imaged.append(AEntry.Key.RecordID);
        return QList<QIcon>();
    });
    QList<int32_t> drawn;
    // The result decides who draws: true means the hook has finished the entry, false lets the
    // view draw it as usual.
    FView.SetEntryDrawFunc([&](QPainter* APainter, const QRectF& ARect, const TSchedulerEntry& AEntry,
                               TSchedulerEntryDrawInfo& AInfo) {
        drawn.append(AEntry.Key.RecordID);
        if (AEntry.Key.RecordID == 2) {  // drawn by the hook itself
            APainter->fillRect(ARect, Qt::green);
            return true;
        }
        EXPECT_FALSE(AInfo.Selected);
        return false;
    });
    const QSize size(900, 640);
    const QImage image = Render(FView, size);
    // Uses the same rectangle as the rendering, so the box positions match the pixels in the
    // image.
    const TSchedulerLayout layout = FView.MakeLayout(QRect(QPoint(0, 0), size));
    EXPECT_EQ(captions, 5) << "one per day of the work week";
    // Goes through the boxes and not the entries, because the entry on 11 March lies outside this
    // work week and has no box to check.
    for (const TSchedulerEntryBox& box : layout.Boxes()) {
        // EntryIndex is a position in Entries(), while the hooks recorded record IDs, so it has to
        // be translated first.
        const int32_t id = FView.Entries()[box.EntryIndex].Key.RecordID;
        EXPECT_TRUE(drawn.contains(id));
        // Samples two pixels in from the lower left corner, not the middle, where a caption could
        // cover the fill.
        const QColor centre = image.pixelColor(QPoint(static_cast<int>(box.Rect.left()) + 2,
                                                      static_cast<int>(box.Rect.bottom()) - 2));
        if (id == 1) {
            EXPECT_EQ(centre, QColor(255, 0, 0));
        }
        if (id == 2) {
            EXPECT_EQ(centre, QColor(Qt::green));
            // An entry drawn by the hook is not asked for its pictures either.
            EXPECT_FALSE(imaged.contains(2));
        }
    }
    EXPECT_TRUE(imaged.contains(1));
}

TEST_F(SchedulerViewTest, TheMouseSelectsCellsAndEntriesAndReportsButChangesNothing)
{
    FView.SetViewKind(TSchedulerViewKind::svkMonth);
    FView.SetDays({Day(2020, 3, 1), Day(2020, 3, 31)});
    const std::vector<TSchedulerEntry> before = FView.Entries();
    TSpy selection(&FView, &TSchedulerView::selectionChanged);
    TSpy entries(&FView, &TSchedulerView::entrySelectionChanged);
    TSpy opened(&FView, &TSchedulerView::entryDoubleClicked);
    TSpy cells(&FView, &TSchedulerView::cellDoubleClicked);
    TSpy more(&FView, &TSchedulerView::moreClicked);
    // Taken once and used for every click below. This works because clicking changes the selection
    // but not the entries or their places.
    const TSchedulerLayout layout = FView.MakeLayout(FView.rect());

    struct TStep {
        const char* Name;
        QPointF Point;
        Qt::KeyboardModifiers Modifiers;
        QEvent::Type Type;
    };
    // Picks a point three pixels above the bottom of the day's cell. A day that is not shown gives
    // the point (0, 0).
    auto cellCentre = [&](int32_t ADay) {
        for (const TSchedulerCell& cell : layout.Cells())
            if (TSchedulerLayout::DayOf(cell.Start) == ADay)
                return QPointF(cell.Rect.center().x(), cell.Rect.bottom() - 3);
        return QPointF();
    };
    // a day, then Shift to another: the days between are selected
    Press(&FView, cellCentre(Day(2020, 3, 10)));
    EXPECT_EQ(FView.SelectionStart(), Day(2020, 3, 10));
    // The selection's end is exclusive: one day, the 10th, runs from the 10th to the 11th.
    EXPECT_EQ(FView.SelectionFinish(), Day(2020, 3, 11));
    Press(&FView, cellCentre(Day(2020, 3, 12)), Qt::ShiftModifier);
    EXPECT_EQ(FView.SelectionStart(), Day(2020, 3, 10));
    // Shift keeps the 10th as the fixed end and takes in the whole 12th, so the finish is the
    // 13th.
    EXPECT_EQ(FView.SelectionFinish(), Day(2020, 3, 13));
    // One signal for each click; the release adds none.
    EXPECT_EQ(selection.count(), 2);
    Press(&FView, cellCentre(Day(2020, 3, 12)), Qt::NoModifier, QEvent::MouseButtonDblClick);
    ASSERT_EQ(cells.count(), 1);

    // an entry, Ctrl adds another; a double click opens
    const TSchedulerEntryBox first = layout.Boxes().front();
    const TSchedulerEntryBox second = layout.Boxes().back();
    Press(&FView, first.Rect.center());
    EXPECT_EQ(FView.SelectedEntries(), std::vector<int>{first.EntryIndex});
    Press(&FView, second.Rect.center(), Qt::ControlModifier);
    // Ctrl keeps the first entry in the selection, where a plain click would have replaced it.
    EXPECT_EQ(FView.SelectedEntries(), (std::vector<int>{first.EntryIndex, second.EntryIndex}));
    // The cell clicks before did not count, as no entry was selected then and so none was lost.
    EXPECT_EQ(entries.count(), 2);
    Press(&FView, second.Rect.center(), Qt::NoModifier, QEvent::MouseButtonDblClick);
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.Last.toInt(), second.EntryIndex);

    // the full cell's mark
    ASSERT_FALSE(layout.MoreMarks().empty());
    Press(&FView, layout.MoreMarks().front().Rect.center());
    ASSERT_EQ(more.count(), 1);
    // The signal carries the day number of the crowded cell, 5 March, where the nine calls are.
    EXPECT_EQ(more.Last.toInt(), Day(2020, 3, 5));

    ASSERT_EQ(FView.Entries().size(), before.size());
    for (size_t k = 0; k < before.size(); ++k) {
        EXPECT_EQ(FView.Entries()[k].Key, before[k].Key);
        EXPECT_EQ(FView.Entries()[k].Start, before[k].Start);
        EXPECT_EQ(FView.Entries()[k].Finish, before[k].Finish);
    }
}

TEST_F(SchedulerViewTest, OneResourcePerPage)
{
    std::vector<TSchedulerEntry> entries = SampleEntries();
    // Only these two entries get a resource; the checks below look at no others.
    entries[0].ResourceID = 2;
    entries[1].ResourceID = 3;
    FView.SetEntries(entries);
    FView.SetViewKind(TSchedulerViewKind::svkDay);
    FView.SetResources({{2, QStringLiteral("Alice")}, {3, QStringLiteral("Bob")}});
    TSpy pages(&FView, &TSchedulerView::resourcePageChanged);
    // Pages follow the order of the resource list: page 0 is resource 2 with entry 0, page 1 is
    // resource 3 with entry 1. Page 5 is beyond the end and falls back to page 1.
    struct TCase {
        int Page;
        int Shown;   // entry shown
        int Hidden;  // entry left out
    } cases[] = {{0, 0, 1}, {1, 1, 0}, {5, 1, 0}};
    for (const TCase& c : cases) {
        FView.SetResourcePage(c.Page);
        const TSchedulerLayout layout = FView.MakeLayout(FView.rect());
        auto has = [&](int AEntry) {
            return std::any_of(layout.Boxes().begin(), layout.Boxes().end(),
                               [&](const TSchedulerEntryBox& A) { return A.EntryIndex == AEntry; });
        };
        EXPECT_TRUE(has(c.Shown)) << c.Page;
        EXPECT_FALSE(has(c.Hidden)) << c.Page;
    }
    // Page 0 was current already and page 5 becomes the current page 1, so only the step from 0 to
    // 1 is signalled.
    EXPECT_EQ(pages.count(), 1) << "page 5 is the last page, 1";
}

TEST(DateNavigatorTest, ClicksSelectDaysRangesAndWholeWeeksAndTheArrowsMoveAMonth)
{
    TDateNavigator navigator;
    // Two rows and one column show two months at a time, March and April at first. The checks on
    // SetDate at the end depend on this.
    navigator.SetRowCount(2);
    navigator.SetColumnCount(1);
    // Here 1 stands for Monday, as the whole weeks below run from Monday to Sunday.
    navigator.SetFirstDayOfWeek(1);
    navigator.SetFirstWeekOfYear(TFirstWeekOfYear::fwoyFirstFourDays);
    navigator.SetFirstMonth(2020, 3);
    // Comes after the row and column counts, since the preferred size has to fit that many months.
    navigator.resize(navigator.sizeHint());
    TSpy changed(&navigator, &TDateNavigator::selectionChanged);
    const TDateNavigatorLayout layout = navigator.MakeLayout(navigator.rect());
    auto dayCentre = [&](int32_t ADay) {
        for (const TDateNavigatorDay& cell : layout.Days())
            if (cell.Day == ADay)
                return cell.Rect.center();
        return QPointF();
    };
    Press(&navigator, dayCentre(Day(2020, 3, 4)));
    EXPECT_EQ(navigator.SelectedDays(), std::vector<int32_t>{Day(2020, 3, 4)});
    Press(&navigator, dayCentre(Day(2020, 3, 6)), Qt::ShiftModifier);
    // Shift adds the day between as well, so the list has no gap: 4, 5 and 6 March.
    EXPECT_EQ(navigator.SelectedDays(), (std::vector<int32_t>{Day(2020, 3, 4), Day(2020, 3, 5), Day(2020, 3, 6)}));
    EXPECT_FALSE(navigator.WholeWeeks());
    // The third week in the layout. The result is compared with its own WeekStart, so no date is
    // assumed for it here.
    const TDateNavigatorWeek week = layout.Weeks()[2];
    Press(&navigator, week.Rect.center());
    ASSERT_EQ(navigator.SelectedDays().size(), 7u);
    EXPECT_EQ(navigator.SelectedDays().front(), week.WeekStart);
    EXPECT_TRUE(navigator.WholeWeeks());
    EXPECT_EQ(changed.count(), 3);

    // the page selects: a day as weeks, days exactly
    navigator.SelectDays({Day(2020, 4, 15)}, false);
    // With false the day is widened to its week: Wednesday 15 April becomes Monday the 13th to
    // Sunday the 19th.
    EXPECT_EQ(navigator.SelectedDays().front(), Day(2020, 4, 13));
    EXPECT_EQ(navigator.SelectedDays().back(), Day(2020, 4, 19));
    navigator.SelectDays({Day(2020, 4, 15), Day(2020, 4, 14)}, true);
    // With true the days are kept exactly, but they come back in ascending order although they
    // were passed in reverse.
    EXPECT_EQ(navigator.SelectedDays(), (std::vector<int32_t>{Day(2020, 4, 14), Day(2020, 4, 15)}));
    // Selecting from code is signalled like a click: three clicks and two calls make five.
    EXPECT_EQ(changed.count(), 5);

    TSpy moved(&navigator, &TDateNavigator::visibleRangeChanged);
    Press(&navigator, layout.NextRect().center());
    EXPECT_EQ(navigator.FirstMonth(), 4);
    // The arrows' rectangles from the first layout still serve, as the widget keeps its size. The
    // steps go from April back to March and then to February.
    Press(&navigator, layout.PreviousRect().center());
    Press(&navigator, layout.PreviousRect().center());
    EXPECT_EQ(navigator.FirstMonth(), 2);
    EXPECT_EQ(moved.count(), 3);
    // February and March are visible now, so 20 March needs no scrolling.
    navigator.SetDate(EncodeDate(2020, 3, 20));  // shown already: stays
    EXPECT_EQ(navigator.FirstMonth(), 2);
    // July 2021 is not visible, so the navigator moves and puts it first.
    navigator.SetDate(EncodeDate(2021, 7, 1));
    EXPECT_EQ(navigator.FirstYear(), 2021);
    EXPECT_EQ(navigator.FirstMonth(), 7);
}

TEST(DateNavigatorTest, PaintingTwiceGivesTheSamePixels)
{
    TDateNavigator navigator;
    navigator.SetRowCount(2);
    navigator.SetColumnCount(2);
    navigator.SetFirstMonth(2020, 1);
    // Selects a whole week, so the comparison covers the selection's drawing as well as the plain
    // days.
    navigator.SelectDays({Day(2020, 1, 15)}, false);
    const QSize size = navigator.sizeHint();
    QImage first(size, QImage::Format_ARGB32);
    QImage second(size, QImage::Format_ARGB32);
    for (QImage* image : {&first, &second}) {
        // Both images start out alike, so any difference would come from the painting.
        image->fill(Qt::black);
        QPainter painter(image);
        navigator.paint(&painter, QRect(QPoint(0, 0), size));
    }
    EXPECT_TRUE(first == second);
}

// Under a palette with light text (a dark skin) the month captions stay
// readable on their light strip: the caption text turns dark; dark text stays.
TEST(DateNavigatorTest, MonthCaptionsStayReadableUnderLightText)
{
    // White text is the case that needs correcting; black checks that text already dark stays
    // dark.
    for (const QColor text : {QColor(Qt::white), QColor(Qt::black)}) {
        TDateNavigator navigator;
        QPalette palette = navigator.palette();
        palette.setColor(QPalette::WindowText, text);
        navigator.setPalette(palette);
        navigator.SetFirstMonth(2020, 1);
        const QSize size = navigator.sizeHint();
        QImage image(size, QImage::Format_ARGB32);
        // This gray is well above the limit of 100 used below, so a caption left unpainted could
        // not pass as dark text.
        image.fill(Qt::gray);
        {
            // The inner scope ends the painter before the pixels are read.
            QPainter painter(&image);
            navigator.paint(&painter, QRect(QPoint(0, 0), size));
        }
        // Laid out for the same rectangle as the painting, so this is where the first month's
        // caption was drawn.
        const QRect caption = navigator.MakeLayout(QRect(QPoint(0, 0), size)).Months().front().CaptionRect.toRect();
        int darkest = 255;
        // Finds the darkest pixel of the caption. An average would mostly measure the light strip,
        // as the letters cover little of it. QRect's bottom and right are inclusive, hence the <=
        // in both loops.
        for (int y = caption.top(); y <= caption.bottom(); ++y)
            for (int x = caption.left(); x <= caption.right(); ++x)
                darkest = std::min(darkest, QColor(image.pixel(x, y)).lightness());
        EXPECT_LT(darkest, 100) << "caption text " << text.name().toStdString();
    }
}

} // namespace
