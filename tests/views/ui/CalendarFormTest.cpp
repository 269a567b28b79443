// The calendar page on the fixture data file with a fixed clock: showing dates
// in the view kinds, the navigation actions, the time selection of the day
// views, the listeners, the year view's loading, Reload, the caption labels and
// the refresh after midnight.

#include "CalendarFrm.h"

#include "TestSkin.h"
#include "CalendarPageTestSupport.h"
#include "KeyboardWalk.h"
#include "CalendarEndToEndStep.h"

#include "Calendar.h"
#include "CalendarArithmetic.h"
#include "DateNavigator.h"
#include "DateNavigatorLayout.h"
#include "DateTimeCore.h"
#include "Event.h"
#include "FileOptions.h"
#include "FixtureDataFile.h"
#include "GeneralFileOptions.h"
#include "FormatDateTime.h"
#include "FormatSettings.h"
#include "Options.h"
#include "RecordsRegistration.h"
#include "SchedulerView.h"
#include "ViewsRegistration.h"
#include "ViewsUIRegistration.h"
#include "WorkPageFormRegistry.h"
#include "XoCxSchedulerStorage.h"
#include "XoDBFileTestSupport.h"
#include "QvPanel.h"
#include "StandInInfoViewFrm.h"
#include "ViewsTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>

#include <QMenu>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace {

// Builds a time as days plus a fraction of a day: D(2026, 3, 10, 14.5) is 10 March 2026, 14:30.
// Hours go in as decimals, so 14:10 is 14 + 10.0 / 60. Such fractions are not exact in binary,
// which is why the tests compare times of day with EXPECT_NEAR and whole days with EXPECT_EQ.
TDateTime D(int AYear, int AMonth, int ADay, double AHour = 0)
{
    return EncodeDate(AYear, AMonth, ADay) + AHour / 24.0;
}

// Appends the kind of each notification in the order it arrives, so a test sees both a missing
// call and a doubled one.
class TRecordingListener : public ICalendarViewListener {
public:
    void CalendarViewKindChanged(TCalendarViewKind AViewKind) override { Kinds << AViewKind; }
    QList<TCalendarViewKind> Kinds;
};

class CalendarFormTest : public TXoDBFileTest {
protected:
    // The data file is made and opened after the record and view units are registered, and the
    // clock is fixed before a test makes its page, because the page picks its first date and time
    // selection from the clock.
    void SetUp() override
    {
        TXoDBFileTest::SetUp();
        RegisterRecordUnits();
        RegisterViewUnits();
        FPath = FilePath(QStringLiteral("Fixture.cvqw"));
        MakeFixtureDataFile(FPath);
        DBFile().Open(FPath, QString());
        RegisterViewUIUnits();
        // Tuesday 10 March 2026, 14:10.
        SetNow(D(2026, 3, 10, 14 + 10.0 / 60));
    }
    // Takes things down roughly in the reverse order of SetUp. The page goes first, while the file
    // it shows is still open and the units are still registered.
    void TearDown() override
    {
        FPage.reset();
        // The caret query is static and outlives the page. A test may have set one that refers to
        // its own local variable, so it is cleared here for the next test.
        TCalendarForm::SetCaretQuery({});
        // A test may already have closed the file, or SetUp may have stopped before opening it.
        if (DBFile().Active())
            DBFile().Close({}, false, false);
        // The clock function holds this fixture's address and has to be gone before the fixture is
        // destroyed.
        SetClock({});
        UnregisterStandInInfoViewForms();
        UnregisterViewUnits();
        UnregisterRecordUnits();
        TXoDBFileTest::TearDown();
    }
    // The clock function reads FNow at each call instead of keeping a copy of the time, so a later
    // SetNow moves the time for a page that already exists.
    void SetNow(TDateTime ANow)
    {
        FNow = ANow;
        SetClock([this] { return FNow; });
    }
    // The options of the open data file, where the page saves its view kind.
    static TGeneralFileOptions& General() { return *TFileOptions::Sole()->GeneralFileOptionsObj(); }

    // The page as the main window makes it, shown in the saved kind.
    TCalendarForm& Page(TCalendarViewKind ASavedKind = TCalendarViewKind::cvkDay)
    {
        // FPage owns the page, so the returned reference is good until FPage is reset or given
        // another page. Tests that need a certain time or certain options set them before this
        // call.
        return ShowCalendarPage(FPage, ASavedKind);
    }
    // Runs the action by its name through QAction, the way a menu item or a shortcut does, so the
    // connection between action and page is tested too.
    static void Trigger(TCalendarForm& APage, const char* AAction) { APage.Action(QLatin1String(AAction))->trigger(); }

    QString FPath;
    // The time the fixed clock returns; SetNow changes it.
    TDateTime FNow = 0;
    // Held as a plain QWidget, so a test that needs the page's command interface has to ask for it
    // with a dynamic_cast.
    std::unique_ptr<QWidget> FPage;
};

// The page's menus in each kind, each as it opens: no two commands of a menu
// take the same letter.
TEST_F(CalendarFormTest, NoTwoCommandsOfAMenuTakeTheSameLetterInAnyKind)
{
    // The kinds are walked one by one because the visible commands differ between them, and a
    // letter that is free in one kind may be taken in another.
    for (const TCalendarViewKind kind : {TCalendarViewKind::cvkDay, TCalendarViewKind::cvkWeek,
                                         TCalendarViewKind::cvkMonth, TCalendarViewKind::cvkWorkWeek,
                                         TCalendarViewKind::cvkYear, TCalendarViewKind::cvkTimeGrid}) {
        SCOPED_TRACE(static_cast<int>(kind));
        QWidget* window = Page(kind).window();
        // Sending aboutToShow by hand lets a menu prepare its items as if it were opening, without
        // a popup on the screen. The search starts at the window, so it also finds menus that
        // belong to the page's child widgets.
        for (QMenu* menu : window->findChildren<QMenu*>())
            emit menu->aboutToShow();
        // Lets work queued by the menus finish before their letters are compared.
        QCoreApplication::processEvents();
        // Comparing with an empty list makes a failure print the clashing entries.
        EXPECT_EQ(KeyboardWalk::MenuClashes(window), QStringList());
    }
}

// The month kind selects whole weeks in the navigator, so the selected days may reach into the
// neighbouring months. 1 March 2026 is a Sunday: with weeks starting on Monday the first selected
// day is 23 February. The checks therefore ask that the month is covered, not that the selection
// begins and ends with it.
TEST_F(CalendarFormTest, TheMonthKindSelectsTheMonthAndNextMonthMovesAMonth)
{
    TCalendarForm& page = Page(TCalendarViewKind::cvkMonth);
    EXPECT_EQ(page.CalendarViewKind(), TCalendarViewKind::cvkMonth);
    EXPECT_EQ(page.schdlrMain()->ViewKind(), TSchedulerViewKind::svkMonth);
    const std::vector<int32_t>& days = page.DateNavigator()->SelectedDays();
    ASSERT_FALSE(days.empty());
    EXPECT_LE(days.front(), static_cast<int32_t>(D(2026, 3, 1)));
    EXPECT_GE(days.back(), static_cast<int32_t>(D(2026, 3, 31)));
    EXPECT_TRUE(page.DateNavigator()->WholeWeeks());
    // Exact equality: in the month kind the selected date is the bare day, without the clock's
    // 14:10.
    EXPECT_EQ(page.GetSelectedDate(), D(2026, 3, 10));
    // The step keeps the day of the month, from 10 March to 10 April, and the navigator's
    // selection follows to cover April.
    Trigger(page, "actGotoNextMonth");
    EXPECT_EQ(page.GetSelectedDate(), D(2026, 4, 10));
    EXPECT_LE(page.DateNavigator()->SelectedDays().front(), static_cast<int32_t>(D(2026, 4, 1)));
    EXPECT_GE(page.DateNavigator()->SelectedDays().back(), static_cast<int32_t>(D(2026, 4, 30)));
}

// The selection is the half hour that starts at the next half or full hour: 14:10 gives 14:30 to
// 15:00, and 14:40 gives 15:00 to 15:30. At 23:40 the next full hour would fall on tomorrow, so
// the selection goes to 0:00 to 0:30 of the same day and the shown day does not change.
TEST_F(CalendarFormTest, TheDayViewSelectsTheNextHalfOrFullHourOfToday)
{
    struct Case {
        double Hour;
        TDateTime Start;
        TDateTime Finish;
    };
    for (const Case& c : {Case{14 + 10.0 / 60, D(2026, 3, 10, 14.5), D(2026, 3, 10, 15)},
                          Case{14 + 40.0 / 60, D(2026, 3, 10, 15), D(2026, 3, 10, 15.5)},
                          Case{23 + 40.0 / 60, D(2026, 3, 10, 0), D(2026, 3, 10, 0.5)}}) {
        // The clock has to be set before the page is shown, since showing it makes the selection.
        SetNow(D(2026, 3, 10, c.Hour));
        TCalendarForm& page = Page(TCalendarViewKind::cvkDay);
        EXPECT_NEAR(page.schdlrMain()->SelectionStart(), c.Start, 1e-6) << c.Hour;
        EXPECT_NEAR(page.schdlrMain()->SelectionFinish(), c.Finish, 1e-6) << c.Hour;
        // Another day than today: its midnight.
        page.GotoDate(D(2026, 3, 12));
        // Start and finish are equal here: on a day other than today there is a position but no
        // selected span.
        EXPECT_EQ(page.schdlrMain()->SelectionStart(), D(2026, 3, 12));
        EXPECT_EQ(page.schdlrMain()->SelectionFinish(), D(2026, 3, 12));
    }
}

// The day and work week views both have a time scale, so a span of 9:00 to 10:30 passes between
// them unchanged. The month view has none, and coming back from it leaves the day with an empty
// selection at midnight. The day is still 11 March, the one selected before, and not the clock's
// 10 March.
TEST_F(CalendarFormTest, DayWorkWeekDayKeepsTheSpanAndMonthToDayShowsMidnight)
{
    TCalendarForm& page = Page(TCalendarViewKind::cvkDay);
    // 11 March 2026 is a Wednesday, so the work week shown next contains it.
    page.schdlrMain()->SetSelection(D(2026, 3, 11, 9), D(2026, 3, 11, 10.5));
    page.SetCalendarViewKind(TCalendarViewKind::cvkWorkWeek);
    EXPECT_EQ(page.schdlrMain()->ViewKind(), TSchedulerViewKind::svkWorkWeek);
    EXPECT_NEAR(page.schdlrMain()->SelectionStart(), D(2026, 3, 11, 9), 1e-6);
    EXPECT_NEAR(page.schdlrMain()->SelectionFinish(), D(2026, 3, 11, 10.5), 1e-6);
    page.SetCalendarViewKind(TCalendarViewKind::cvkDay);
    EXPECT_NEAR(page.schdlrMain()->SelectionStart(), D(2026, 3, 11, 9), 1e-6);
    EXPECT_NEAR(page.schdlrMain()->SelectionFinish(), D(2026, 3, 11, 10.5), 1e-6);
    page.SetCalendarViewKind(TCalendarViewKind::cvkMonth);
    page.SetCalendarViewKind(TCalendarViewKind::cvkDay);
    EXPECT_EQ(page.schdlrMain()->SelectionStart(), D(2026, 3, 11));
    EXPECT_EQ(page.schdlrMain()->SelectionFinish(), D(2026, 3, 11));
}

// The quick steps offered are those that suit the shown span: day and time grid offer day, week
// and month steps, the two week kinds offer weeks, the month kind offers months and the year kind
// offers none. One page goes through the kinds in turn, so an action hidden by one kind has to
// come back in a later one.
TEST_F(CalendarFormTest, QuickGotoActionsFollowTheKind)
{
    struct Case {
        TCalendarViewKind Kind;
        bool Day, Week, Month;
    };
    TCalendarForm& page = Page();
    for (const Case& c :
         {Case{TCalendarViewKind::cvkDay, true, true, true}, Case{TCalendarViewKind::cvkWeek, false, true, false},
          Case{TCalendarViewKind::cvkMonth, false, false, true},
          Case{TCalendarViewKind::cvkWorkWeek, false, true, false},
          Case{TCalendarViewKind::cvkYear, false, false, false},
          Case{TCalendarViewKind::cvkTimeGrid, true, true, true}}) {
        page.SetCalendarViewKind(c.Kind);
        const int kind = static_cast<int>(c.Kind);
        EXPECT_EQ(page.Action(QStringLiteral("actGotoNextDay"))->isVisible(), c.Day) << kind;
        EXPECT_EQ(page.Action(QStringLiteral("actGotoPreviousDay"))->isVisible(), c.Day) << kind;
        EXPECT_EQ(page.Action(QStringLiteral("actGotoNextWeek"))->isVisible(), c.Week) << kind;
        EXPECT_EQ(page.Action(QStringLiteral("actGotoPreviousWeek"))->isVisible(), c.Week) << kind;
        EXPECT_EQ(page.Action(QStringLiteral("actGotoNextMonth"))->isVisible(), c.Month) << kind;
        EXPECT_EQ(page.Action(QStringLiteral("actGotoPreviousMonth"))->isVisible(), c.Month) << kind;
        // SetCalendarViewKind also writes the kind to the file's options, without a separate save
        // by the caller.
        EXPECT_EQ(General().CalendarViewKind(), c.Kind) << "the kind is saved";
    }
}

TEST_F(CalendarFormTest, TheMainWindowCommandsReachThePage)
{
    TCalendarForm& form = Page();
    // The main window finds the calendar commands on the current page this way.
    auto* commands = dynamic_cast<ICalendarPageCommands*>(FPage.get());
    // An assertion that stops the test, because the lines below use the pointer.
    ASSERT_NE(commands, nullptr);
    // Day comes last on purpose for the checks after the loop: they start from a day view that
    // still stands on the clock's date, as changing the kind does not move the date.
    for (TCalendarViewKind kind : {TCalendarViewKind::cvkMonth, TCalendarViewKind::cvkWorkWeek,
                                   TCalendarViewKind::cvkYear, TCalendarViewKind::cvkTimeGrid,
                                   TCalendarViewKind::cvkWeek, TCalendarViewKind::cvkDay}) {
        commands->SetCalendarViewKind(kind);
        EXPECT_EQ(form.CalendarViewKind(), kind);
        EXPECT_EQ(commands->GetCalendarViewKind(), kind);
        // The answer given to the main window must agree with the page's own action, or the two
        // would offer different commands.
        EXPECT_EQ(commands->CanQuickGotoNextWeek(), form.Action(QStringLiteral("actGotoNextWeek"))->isVisible());
    }
    ASSERT_EQ(commands->SelectedDate(), QDate(2026, 3, 10));
    // Next Week as the main window does it: the selected day plus seven.
    commands->GotoDate(commands->SelectedDate().addDays(7));
    EXPECT_EQ(commands->SelectedDate(), QDate(2026, 3, 17));
    // The day view's selected date may carry a time of day, so it is cut to the day before the
    // comparison.
    EXPECT_EQ(std::floor(form.GetSelectedDate()), D(2026, 3, 17));
    commands->GotoDate(QDate());
    EXPECT_EQ(commands->SelectedDate(), QDate(2026, 3, 17)) << "an invalid date changes nothing";
    commands->GotoToday();
    EXPECT_EQ(commands->SelectedDate(), QDate(2026, 3, 10)) << "today by the fixed clock";
}

// Adding the same listener twice must not double its calls, and a single removal must end them.
// Moving to the next month also notifies, with the kind unchanged, which is why cvkMonth stands
// twice in the expected list: once for the switch and once for the step.
TEST_F(CalendarFormTest, ListenersHearEachChangeOnce)
{
    TCalendarForm& page = Page();
    TRecordingListener listener;
    page.AddListener(&listener);
    page.AddListener(&listener);
    page.SetCalendarViewKind(TCalendarViewKind::cvkWeek);
    page.SetCalendarViewKind(TCalendarViewKind::cvkMonth);
    Trigger(page, "actGotoNextMonth");
    EXPECT_EQ(listener.Kinds, (QList<TCalendarViewKind>{TCalendarViewKind::cvkWeek, TCalendarViewKind::cvkMonth,
                                                        TCalendarViewKind::cvkMonth}));
    // The page lives on in FPage until TearDown while the listener is a local variable, so it has
    // to be removed before the test returns.
    page.RemoveListener(&listener);
    page.SetCalendarViewKind(TCalendarViewKind::cvkDay);
    EXPECT_EQ(listener.Kinds.size(), 3);
}

// Entering the year view loads January to December in one go, and the task pane may refresh at
// most once for it, not once for each loaded month. The date is moved to 2027 first, so the loaded
// year is the shown one and not the clock's 2026.
TEST_F(CalendarFormTest, TheYearViewLoadsItsYearOnceAndRefreshesThePaneOnce)
{
    TCalendarForm& page = Page();
    page.GotoDate(D(2027, 8, 10));
    const int refreshes = page.TaskPaneRefreshCount();
    page.SetCalendarViewKind(TCalendarViewKind::cvkYear);
    EXPECT_LE(page.TaskPaneRefreshCount() - refreshes, 1);
    EXPECT_TRUE(page.SchedulerStorage()->MonthLoaded(D(2027, 1, 1)));
    EXPECT_TRUE(page.SchedulerStorage()->MonthLoaded(D(2027, 12, 1)));
    // The count is static and runs on over the whole program, so the test compares it with a value
    // taken here. August 2027 and the days beside it in the month grid all lie in the loaded year,
    // so going to the month and back needs no query.
    const int queries = TXoCxSchedulerStorage::QueryCount();
    page.SetCalendarViewKind(TCalendarViewKind::cvkMonth);
    page.SetCalendarViewKind(TCalendarViewKind::cvkYear);
    EXPECT_EQ(TXoCxSchedulerStorage::QueryCount(), queries);
}

// June 2027 lies fifteen months after the fixed clock. The entry first appears through the
// notification of Save, and after Reload it can come only from the file, so the second check shows
// that the reload loaded the month on display and not just the months around today.
TEST_F(CalendarFormTest, ReloadLoadsTheShownMonthAgain)
{
    TCalendarForm& page = Page(TCalendarViewKind::cvkMonth);
    page.GotoDate(D(2027, 6, 15));
    TDomainObjectPtr<TEvent> event = TEvent::Create(NullID, false);
    event->SetContent(QStringLiteral("Far away"));
    event->SetStartTime(D(2027, 6, 16, 9));
    event->SetEndTime(D(2027, 6, 16, 10));
    event->Save();
    // Asks the view for its entries at each call, because Reload replaces them.
    const auto shows = [&page] {
        for (const TSchedulerEntry& entry : page.schdlrMain()->Entries())
            if (entry.Caption == QLatin1String("Far away"))
                return true;
        return false;
    };
    EXPECT_TRUE(shows()) << "the notification placed it";
    page.Reload();
    // The storage is fetched again after Reload, since a pointer taken earlier would belong to the
    // storage that was replaced.
    EXPECT_TRUE(page.SchedulerStorage()->MonthLoaded(D(2027, 6, 1)));
    EXPECT_TRUE(shows()) << "the new storage loaded the shown month";
}

// The series is changed in three ways while the page shows it. After each Save the page updates
// itself from the notification, and that picture must equal the one a full Reload builds from the
// file.
TEST_F(CalendarFormTest, AnEditedSeriesShowsWhatAReloadShows)
{
    // Weekly on Mondays from 2 March 2026, 09:00 to 10:00.
    TDomainObjectPtr<TEvent> event = TEvent::Create(NullID, false);
    event->SetContent(QStringLiteral("Stand-up"));
    event->SetStartTime(D(2026, 3, 2, 9));
    event->SetEndTime(D(2026, 3, 2, 10));
    event->SetRecurrencePattern(TRecurrencePattern::rpWeekly);
    event->SetWeeklyPattern(TDaysOfWeek({1}));
    event->SetRecurrenceFrequency(1);
    event->SetRecurrenceRangeType(TRecurrenceRangeType::rrtNoEndDate);
    event->SetRecurrenceStartDate(D(2026, 3, 2));
    // Saved before the page is made, so the page first gets the series by loading it and later
    // hears of the edits.
    event->Save();
    TCalendarForm& page = Page(TCalendarViewKind::cvkMonth);
    page.GotoDate(D(2026, 3, 10));
    // The entries the page holds and the boxes its month grid draws.
    const auto shown = [&page] {
        int entries = 0, boxes = 0;
        const std::vector<TSchedulerEntry>& all = page.schdlrMain()->Entries();
        for (const TSchedulerEntry& entry : all)
            entries += entry.Caption == QLatin1String("Stand-up") ? 1 : 0;
        // Entries are what the view holds and boxes are what the layout places in the grid.
        // Counting both also catches a stale entry that is held but not drawn. A box points to its
        // entry by index, so the layout and the list have to be read together, with no change
        // between them.
        const TSchedulerLayout layout = page.schdlrMain()->MakeLayout(page.schdlrMain()->rect());
        for (const TSchedulerEntryBox& box : layout.Boxes())
            boxes += all[static_cast<size_t>(box.EntryIndex)].Caption == QLatin1String("Stand-up") ? 1 : 0;
        return std::make_pair(entries, boxes);
    };
    const auto before = shown();
    // March 2026 has five Mondays: 2, 9, 16, 23 and 30.
    ASSERT_GE(before.second, 4) << "the Mondays of March in the month grid";

    // Moved to 10:00; then made daily; then ended on 23 March.
    const std::vector<std::function<void(TEvent&)>> edits = {
        [](TEvent& AEvent) {
            AEvent.SetStartTime(D(2026, 3, 2, 10));
            AEvent.SetEndTime(D(2026, 3, 2, 11));
        },
        [](TEvent& AEvent) {
            AEvent.SetRecurrencePattern(TRecurrencePattern::rpDaily);
            AEvent.SetDailyPattern(TRecurrenceDailyPattern::rdpEveryDay);
        },
        [](TEvent& AEvent) {
            AEvent.SetRecurrenceRangeType(TRecurrenceRangeType::rrtEndByDate);
            AEvent.SetRecurrenceEndDate(D(2026, 3, 23));
        },
    };
    for (size_t i = 0; i < edits.size(); ++i) {
        SCOPED_TRACE(i);
        edits[i](*event);
        event->Save();
        QApplication::processEvents();
        // Taken before Reload, when the page has had nothing but the notification to go by; after
        // Reload the same count serves as the expected result.
        const auto edited = shown();
        page.Reload();
        QApplication::processEvents();
        EXPECT_EQ(edited, shown());
        // Without this, a page that lost the whole series both before and after the reload would
        // pass.
        EXPECT_GT(edited.second, 0);
    }
}

// Every caption label shows its whole text on one line inside the caption
// bar, and the left ones stand clear of the right ones.
void ExpectWholeCaptionLabels(TCalendarForm& APage)
{
    // The bar's rectangle is in its own coordinates and a label's geometry is in those of its
    // parent, so the comparison holds for labels placed directly in the bar.
    const QRect bar = APage.pnlCaption()->rect();
    for (const QLabel* label : {APage.lblWeekYearMonthDayInfo(), APage.lblWeekNumDayNumInfo(),
                                APage.lblGregorianDateRangeInfo(), APage.lblSpareCalendarDateRangeInfo()}) {
        // A hidden label keeps an old text and place, so its size says nothing. isHidden asks
        // whether the label itself was hidden and not whether the window is on the screen.
        if (label->isHidden())
            continue;
        // The size hint is what the text needs in the current font; a label smaller than that
        // would cut it off.
        EXPECT_LE(label->sizeHint().height(), label->height()) << label->text().toStdString();
        EXPECT_LE(label->sizeHint().width(), label->width()) << label->text().toStdString();
        EXPECT_TRUE(bar.contains(label->geometry())) << label->text().toStdString();
    }
    EXPECT_FALSE(APage.lblWeekYearMonthDayInfo()->geometry().intersects(APage.lblWeekNumDayNumInfo()->geometry()));
    // right() of a QRect is its last pixel inside, so being less than the other label's x means
    // that they share no column. The larger of the two left edges counts, as either text may be
    // the longer one.
    EXPECT_LT(std::max(APage.lblWeekYearMonthDayInfo()->geometry().right(),
                       APage.lblWeekNumDayNumInfo()->geometry().right()),
              APage.lblGregorianDateRangeInfo()->x());
}

// A week gives a range of two dates, joined by " to ". Without a second calendar its label is
// hidden and the Gregorian label has the full height of the bar to itself.
TEST_F(CalendarFormTest, CaptionLabelsWithoutASecondCalendar)
{
    TCalendarForm& page = Page(TCalendarViewKind::cvkDay);
    page.GotoDate(D(2020, 1, 25));
    page.SetCalendarViewKind(TCalendarViewKind::cvkWeek);
    EXPECT_FALSE(page.lblWeekYearMonthDayInfo()->text().isEmpty());
    EXPECT_FALSE(page.lblWeekNumDayNumInfo()->text().isEmpty());
    EXPECT_TRUE(page.lblGregorianDateRangeInfo()->text().contains(QLatin1String(" to ")))
        << page.lblGregorianDateRangeInfo()->text().toStdString();
    EXPECT_TRUE(page.lblSpareCalendarDateRangeInfo()->isHidden());
    // Centred: the label spans the caption bar's height.
    EXPECT_EQ(page.lblGregorianDateRangeInfo()->height(), page.pnlCaption()->height());
    ExpectWholeCaptionLabels(page);
}

// Each case sets the first day and the rule, then makes a fresh page and compares the caption and
// the navigator with the same expected week. The dates lie around New Year because that is where
// the rules part.
TEST_F(CalendarFormTest, TheCaptionAndTheNavigatorNumberTheWeeksByTheOptionsRule)
{
    TOptions* options = TOptions::Sole();
    // Options and format settings are shared by the whole program, so they are saved here and put
    // back at the end. The loop uses EXPECT and not ASSERT, so a failed check still reaches the
    // lines that restore them.
    const int savedFirstDay = options->GetFirstDayOfWeek();
    const TFirstWeekOfYear savedRule = options->FirstWeekOfYear();
    const TFormatSettings savedFormats = FormatSettings();
    // The user's locale counts from the first week of four days.
    TFormatSettings formats = savedFormats;
    // fwoySystem takes its rule from this setting, so its case must give the same week as
    // fwoyFirstFourDays.
    formats.FirstWeekOfYear = 2;
    SetFormatSettings(formats);
    struct TCase {
        int FirstDay;
        TFirstWeekOfYear Rule;
        TDateTime Date;
        int Week;
    };
    // 1 January 2027 is a Friday. With weeks from Monday, its week of 28 December has three days
    // in 2027, too few for the four-day rule, so it is week 53 of 2026. By the full-week rule the
    // weeks of 2026 count from 5 January, which makes it week 52. With weeks from Sunday, 3
    // January starts the first full week.
    const TCase cases[] = {
        {1, TFirstWeekOfYear::fwoyFirstFourDays, D(2027, 1, 1), 53},
        {1, TFirstWeekOfYear::fwoySystem, D(2027, 1, 1), 53},
        {1, TFirstWeekOfYear::fwoyFirstFourDays, D(2027, 1, 4), 1},
        {1, TFirstWeekOfYear::fwoyJan1, D(2027, 1, 1), 1},
        {1, TFirstWeekOfYear::fwoyFirstFullWeek, D(2027, 1, 1), 52},
        {7, TFirstWeekOfYear::fwoyFirstFullWeek, D(2027, 1, 3), 1},
        {1, TFirstWeekOfYear::fwoyFirstFourDays, D(2026, 12, 29), 53},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(DateToStr(c.Date).toStdString() + " rule " + std::to_string(static_cast<int>(c.Rule)) +
                     " first day " + std::to_string(c.FirstDay));
        options->SetFirstDayOfWeek(c.FirstDay);
        options->SetFirstWeekOfYear(c.Rule);
        TCalendarForm& page = Page(TCalendarViewKind::cvkMonth);
        page.GotoDate(c.Date);
        QApplication::processEvents();
        EXPECT_TRUE(page.lblWeekNumDayNumInfo()->text().startsWith(QStringLiteral("Week %1,").arg(c.Week)))
            << page.lblWeekNumDayNumInfo()->text().toStdString();
        // The navigator's rows of that week (in the blocks of both months at a month's end).
        const TDateNavigatorLayout layout = page.DateNavigator()->MakeLayout(QRect(QPoint(), page.DateNavigator()->sizeHint()));
        QList<int> shown;
        // A row matches when the date falls in its seven days, the eighth excluded: the row
        // starting 28 December 2026 holds both 29 December and 1 January, but not 4 January.
        for (const TDateNavigatorWeek& week : layout.Weeks())
            if (week.WeekStart <= c.Date && c.Date < week.WeekStart + 7)
                shown << week.Number;
        // Without this the loop below would pass when no row matched.
        EXPECT_FALSE(shown.isEmpty());
        for (const int number : shown)
            EXPECT_EQ(number, c.Week);
        // The next case needs a page made under its own options.
        FPage.reset();
    }
    options->SetFirstDayOfWeek(savedFirstDay);
    options->SetFirstWeekOfYear(savedRule);
    SetFormatSettings(savedFormats);
}

// A style sheet that changes the labels' font (as a skin's may) lays the
// caption out again: the labels keep showing their whole texts.
TEST_F(CalendarFormTest, CaptionLabelsFollowAStyleSheetsFont)
{
    TCalendarForm& page = Page(TCalendarViewKind::cvkWeek);
    page.GotoDate(D(2020, 1, 25));
    // The new layout may wait in the event queue, so the labels are measured after the queue has
    // run, here and after each change of the sheet.
    QApplication::processEvents();
    ExpectWholeCaptionLabels(page);
    page.setStyleSheet(QStringLiteral("QLabel { font-size: 19px; }"));
    QApplication::processEvents();
    ExpectWholeCaptionLabels(page);
    // Taking the sheet away is a font change as well, so the labels have to fit on the way back
    // too.
    page.setStyleSheet(QString());
    QApplication::processEvents();
    ExpectWholeCaptionLabels(page);
}

// The caption bar holds two ranges here, the same days named in both calendars. The options are
// switched before the page is made and stay so until the scoped object goes at the end of the
// test.
TEST_F(CalendarFormTest, CaptionLabelsWithASecondCalendar)
{
    TScopedSpareCalendarOptions spare;
    ASSERT_TRUE(spare.Found()) << "the fixture file has a lunar calendar";
    TCalendarForm& page = Page(TCalendarViewKind::cvkDay);
    page.GotoDate(D(2020, 1, 25));
    // Navigator days 25 January to 3 February as the shown range.
    page.DateNavigator()->SelectDays({static_cast<int32_t>(D(2020, 1, 25)), static_cast<int32_t>(D(2020, 2, 3))}, true);
    QApplication::processEvents();
    const QString gregorian = page.lblGregorianDateRangeInfo()->text();
    const QString second = page.lblSpareCalendarDateRangeInfo()->text();
    EXPECT_TRUE(gregorian.contains(QLatin1String(" to "))) << gregorian.toStdString();
    EXPECT_FALSE(page.lblSpareCalendarDateRangeInfo()->isHidden());
    // The expected names come from the calendar's own arithmetic, so the test does not depend on
    // how that calendar spells its days.
    TCalendarArithmetic* lunar = spare.GetSpareCalendar()->CalendarArithmetic();
    EXPECT_TRUE(second.contains(lunar->GetShortDateName(D(2020, 1, 25)))) << second.toStdString();
    EXPECT_TRUE(second.contains(lunar->GetShortDateName(D(2020, 2, 3)))) << second.toStdString();
    EXPECT_TRUE(second.contains(lunar->GetCalendarName())) << second.toStdString();
    // Both on rows of their own: the Gregorian one at the top.
    EXPECT_EQ(page.lblGregorianDateRangeInfo()->y(), 0);
    EXPECT_GT(page.lblSpareCalendarDateRangeInfo()->y(), 0);
    ExpectWholeCaptionLabels(page);
    // The day captions of the scheduler get the second calendar's day name.
    EXPECT_FALSE(
        TSchedulerView::DayCaptionFunc()(D(2020, 1, 25), TSchedulerDayCaptionFlag::sdcIncludeFestival).isEmpty());
}

// A change of day must not disturb someone who is typing, so the page reports that it cannot
// handle it while a caret is active. Once handled, a page that stood on the old today moves to the
// new one.
TEST_F(CalendarFormTest, TheDateChangeWaitsForACaretAndMovesToTheNewToday)
{
    TCalendarForm& page = Page(TCalendarViewKind::cvkDay);
    bool caret = true;
    // The query reads the local variable by reference, so changing caret changes the answer
    // without setting the query again.
    TCalendarForm::SetCaretQuery([&caret] { return caret; });
    EXPECT_FALSE(page.CanProcessDateChangedEventNow());
    caret = false;
    EXPECT_TRUE(page.CanProcessDateChangedEventNow());
    // 1.0 / 1440 of a day is one minute, so the clock stands at 0:01 on the new day.
    SetNow(D(2026, 3, 11, 0) + 1.0 / 1440);
    page.RefreshViewWhenDateChanges();
    EXPECT_EQ(std::floor(page.GetSelectedDate()), D(2026, 3, 11));
    // A page that showed another day stays there.
    page.GotoDate(D(2026, 5, 1));
    SetNow(D(2026, 3, 12, 0) + 1.0 / 1440);
    page.RefreshViewWhenDateChanges();
    EXPECT_EQ(std::floor(page.GetSelectedDate()), D(2026, 5, 1));
}

TEST_F(CalendarFormTest, PaintingTwiceGivesTheSamePixels)
{
    TCalendarForm& page = Page(TCalendarViewKind::cvkMonth);
    // The scheduler is painted straight into images of a fixed size, so the result does not depend
    // on the window.
    QImage first(800, 600, QImage::Format_ARGB32), second(800, 600, QImage::Format_ARGB32);
    for (QImage* image : {&first, &second}) {
        // A new QImage has undefined contents. Filling it makes pixels that the scheduler leaves
        // unpainted equal in both images.
        image->fill(Qt::white);
        QPainter painter(image);
        page.schdlrMain()->paint(&painter, QRect(0, 0, 800, 600));
    }
    EXPECT_EQ(first, second);
}

} // namespace

// A skin change reaches the page, and its scheduler paints with the new
// skin's colours at once; the plain look brings the plain colours back.
TEST_F(CalendarFormTest, AfterASkinChangeTheSchedulerPaintsWithTheNewSkin)
{
    TCalendarForm& page = Page(TCalendarViewKind::cvkDay);
    TSchedulerView* view = page.schdlrMain();
    // a free work-time cell of the morning, away from the selection and any entry
    auto freeCellColor = [view] {
        // The layout is made anew at each call and the colour is read from a fresh picture of the
        // widget, so the function can be used before, during and after the skin. With the clock at
        // 14:10 the selection begins at 14:30, well away from the cells between 9:00 and 10:00.
        const TSchedulerLayout layout = view->MakeLayout(view->rect());
        for (const TSchedulerCell& cell : layout.Cells())
            if (cell.Kind != TSchedulerCellKind::sckAllDay && cell.WorkTime && cell.Start >= D(2026, 3, 10, 9) &&
                cell.Finish <= D(2026, 3, 10, 10))
                return view->grab().toImage().pixelColor(cell.Rect.center().toPoint());
        // The invalid colour returned after the failure keeps the function usable, and the
        // comparison with a real colour fails as well.
        ADD_FAILURE() << "no morning cell in the day view";
        return QColor();
    };
    const QColor plain = freeCellColor();
    EXPECT_EQ(plain, QColor(255, 255, 255));
    // Copied by value, so that it keeps the plain colours while the skin is active.
    const TSchedulerColors plainColors = view->Colors();
    {
        // The skin lasts as long as this block. No events are processed before the checks, so the
        // scheduler must have the new colours as soon as the skin is set: Base fills the free
        // cell, Header the header and Border the grid lines.
        TTestSkin skin("[Palette]\r\nWindow=#2b2d31\r\nBase=#1f2023\r\nText=#e6e6e6\r\n"
                       "[Colors]\r\nHeader=#3a3d42\r\nBorder=#4a4d53\r\n");
        EXPECT_EQ(freeCellColor(), QColor(QStringLiteral("#1f2023")));
        EXPECT_EQ(view->Colors().Header, QColor(QStringLiteral("#3a3d42")));
        EXPECT_EQ(view->Colors().Grid, QColor(QStringLiteral("#4a4d53")));
    }
    // The skin object is gone here, and the view must have returned to the plain colours without
    // being made again.
    EXPECT_EQ(freeCellColor(), plain);
    EXPECT_EQ(view->Colors().Header, plainColors.Header);
}
