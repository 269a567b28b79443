// The "Events" page over a fixed clock: the texts of the time columns, label
// colours behind the rows, a repeating event's row on its next occurrence;
// opening and deleting a repeating event ask about the series or the
// occurrence, a selection is confirmed once.

#include "DateTimeCore.h"
#include "EditInfoForm.h"
#include "Event.h"
#include "EventViewController.h"
#include "EventViewDataSet.h"
#include "EventViewEventHandler.h"
#include "EventTaskUtils.h"
#include "EventViewFrm.h"
#include "StandInInfoViewFrm.h"
#include "FormatDateTime.h"
#include "InfoTypes.h"
#include "QueryEventKindFrm.h"
#include "ViewsTestSupport.h"
#include "ViewsUIRegistration.h"
#include "XoMultiLang.h"
#include "XoOpPrompts.h"
#include "qvCxGrid.h"
#include "qvDateUtils.h"
#include "qvDialogAnswers.h"
#include "qvGridViewSetting.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

TDateTime At(int AMonth, int ADay, int AHour = 0, int AMinute = 0)
{
    // A date counts days and a time is a fraction of a day, so the two add up: At(3, 10, 9) is 10
    // March 2026 plus 0.375, and without an hour the result is midnight.
    return EncodeDate(2026, AMonth, ADay) + EncodeTime(AHour, AMinute, 0, 0);
}

// Answers every yes/no prompt with yes and keeps the prompts' names in order. It records the name
// and not the text, so a changed wording does not affect the tests.
class TRecordingPromptBox : public IMsgBoxWithDontShowAgainOption {
public:
    bool ShowYesNo(const QString& AName, const QString&, bool&) override
    {
        Asked << AName;
        return true;
    }
    void ShowInfo(const QString& AName, const QString&, bool&) override { Asked << AName; }
    QStringList Asked;
};

class TRecordingOpener : public IEditInfoFormOpener {
public:
    void Open(const TEditInfoRequest& ARequest) override
    {
        // Requests for a new record are left out, so Calls holds nothing but the opening of
        // existing events.
        if (ARequest.New)
            return;
        // ExtData is valid when a single occurrence is to be opened and then holds its start. Four
        // decimals are enough to tell starts apart: 09:00 ends in .3750, and one unit of the last
        // digit is about nine seconds.
        if (ARequest.ExtData.isValid())
            Calls << QStringLiteral("edit %1 at %2").arg(ARequest.InfoID).arg(ARequest.ExtData.toDouble(), 0, 'f', 4);
        else
            Calls << QStringLiteral("edit %1").arg(ARequest.InfoID);
    }
    QStringList Calls;
};

// Runs the real page on a test file with everything that would wait for a user replaced: dialogs
// and message boxes are answered, prompts and editor requests recorded, and the clock is read from
// FNow. A test creates its events first, then calls Page(), and looks rows up by key.
class EventPageTest : public TViewsFileTest {
protected:
    void SetUp() override
    {
        TViewsFileTest::SetUp();
        RegisterViewUIUnits();
        FAnswerer.OnModalForm = [this](QDialog& AForm, TModalResult& AResult) {
            Dialogs << AForm.windowTitle();
            // AnswerOccurrence is read when the dialog appears, so a test can change it between
            // two questions. When it is false the occurrence button merely stays unchecked, and
            // the preselected series is the answer.
            if (auto* item = AForm.findChild<QRadioButton*>(QStringLiteral("rbDeleteEventItem")))
                item->setChecked(AnswerOccurrence);
            if (auto* item = AForm.findChild<QRadioButton*>(QStringLiteral("rbEditEventItem")))
                item->setChecked(AnswerOccurrence);
            AResult = mrOk;
            return true;
        };
        // Message boxes go into the same list as the dialogs, so an unexpected one makes a
        // comparison of Dialogs fail instead of blocking the run.
        FAnswerer.OnMessageBox = [this](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
            Dialogs << ARequest.Text;
            AResult = mrOk;
            return true;
        };
        FScope = std::make_unique<TqvScopedDialogAnswerer>(&FAnswerer);
        FPrompts = std::make_shared<TRecordingPromptBox>();
        TXoOpPrompts::SetMsgBox(FPrompts);
        FOpener = std::make_shared<TRecordingOpener>();
        TEditInfoForms::SetOpener(FOpener);
        // The clock reads FNow at each call, so assigning FNow moves the day. The lambda holds the
        // fixture's pointer, which is why TearDown has to take it out again.
        SetClock([this] { return FNow; });
    }
    void TearDown() override
    {
        // The page goes first, while the clock, the answerer and the file are still there, because
        // it stores its view when it is destroyed.
        FPage.reset();
        SetClock({});
        FScope.reset();
        UnregisterStandInInfoViewForms();
        TViewsFileTest::TearDown();
    }

    // Builds an event, saves it and returns its key. ASet runs after the common fields and before
    // Save, so it can override them, and a label or a recurrence is stored in the same save.
    static int32_t NewEvent(const QString& ASubject, TDateTime AStart, TDateTime AEnd,
                            const std::function<void(TEvent&)>& ASet = {})
    {
        TDomainObjectPtr<> object = TEvent::ClassType()->Create(NullID, false);
        auto* event = static_cast<TEvent*>(object.get());
        event->EnsureEditMode();
        event->SetName(ASubject);
        event->SetStartTime(AStart);
        event->SetEndTime(AEnd);
        // Cleared before adding, so the event lies in the default folder and in no other.
        event->Folders()->Clear();
        event->Folders()->Add(TIntegerDynArray{TInfoTypeMgr::Sole()->GetDefaultFolderID(EventKind())});
        if (ASet)
            ASet(*event);
        event->Save();
        return event->Key();
    }
    // Every week on the start's weekday, from 5 January 2026 (a Monday) at 09:00.
    static int32_t NewWeekly(const QString& ASubject)
    {
        return NewEvent(ASubject, At(1, 5, 9), At(1, 5, 10), [](TEvent& AEvent) {
            AEvent.SetRecurrenceStartDate(At(1, 5));
            AEvent.SetRecurrenceFrequency(1);
            AEvent.SetRecurrenceRangeType(TRecurrenceRangeType::rrtNoEndDate);
            AEvent.SetRecurrencePattern(TRecurrencePattern::rpWeekly);
            // Day 1 is Monday here, matching the start on 5 January. The occurrences follow in
            // steps of seven days, among them 9, 16 and 23 March, so seen from Tuesday 10 March
            // the next one is the 16th.
            AEvent.SetWeeklyPattern(TDaysOfWeek{1});
        });
    }
    static int32_t EventKind() { return TEvent::InfoClass()->InfoTypeID(); }

    TEventViewForm& Page()
    {
        // The new page is made before reset destroys the one held so far. A test that needs the
        // old page's stored view in the new one must reset FPage itself first.
        FPage.reset(dynamic_cast<TEventViewForm*>(CreateInfoWorkPage(EventKind(), NullID)));
        EXPECT_NE(FPage, nullptr);
        FPage->resize(1000, 600);
        FPage->show();
        // Lets the showing and layout events run before a test reads cells or selects rows.
        QApplication::processEvents();
        return *FPage;
    }
    // Searches the loaded records for the key and returns -1 if it is not among them. The callers
    // use the result as a row of the grid's model too, so records and model rows have to be in the
    // same order.
    int RowOfKey(int32_t AKey)
    {
        TDataSet* dataSet = FPage->InfoViewDataSet()->DataSet();
        const int field = dataSet->FindField(QStringLiteral("C_ID"))->Index();
        for (int row = 0; row < dataSet->RecordCount(); ++row)
            if (dataSet->RecordValue(row, field).toInt() == AKey)
                return row;
        return -1;
    }
    // The cell of the record's row in the column, as drawn.
    TqvCustomDrawCell Cell(int32_t AKey, const char* AColumn)
    {
        TqvGridView* view = FPage->grdListMainView();
        // Grid items are named after their view with the column's name appended, so "C_Content"
        // becomes "grdListMainViewC_Content" in the table. This helper reads the table even while
        // the cards are shown.
        TqvGridItem* item = view->FindItemByName(view->Name() + QString::fromLatin1(AColumn));
        TqvGridDataModel* model = view->DataController();
        const QModelIndex index = model->index(RowOfKey(AKey), model->ColumnOfItem(item));
        return FPage->EventViewEventHandler()->Delegate()->CellLook(index);
    }
    // The line or the whole card of the record in the card view, as drawn.
    TqvCustomDrawCell CardCell(int32_t AKey, const char* ARow = nullptr)
    {
        TqvGridView* view = FPage->grdListCardView();
        TqvGridDataModel* model = view->DataController();
        // Without a row name, column 0 is asked, which stands for the card as a whole.
        const int column = ARow ? model->ColumnOfItem(view->FindItemByName(view->Name() + QString::fromLatin1(ARow)))
                                : 0;
        TqvCustomDrawDelegate* delegate = FPage->EventViewEventHandler()->DelegateOf(view);
        // If the card view has no event delegate, an empty cell is returned, so the test fails on
        // its comparison and does not crash.
        return delegate ? delegate->CellLook(model->index(RowOfKey(AKey), column)) : TqvCustomDrawCell();
    }
    QStringList CardLines(int32_t AKey)
    {
        TqvCustomDrawDelegate* delegate = FPage->EventViewEventHandler()->DelegateOf(FPage->grdListCardView());
        // The event delegate wraps the one that was set before it, and that inner card delegate
        // knows the lines. An unexpected delegate gives an empty list.
        auto* cards = delegate ? qobject_cast<TqvCardDelegate*>(delegate->Previous()) : nullptr;
        return cards ? cards->CardLines(RowOfKey(AKey)) : QStringList();
    }
    // Selects the records in whichever view is shown. The first key replaces the old selection and
    // the others are added to it, so after Select({a, b, c}) three whole rows are selected and c
    // is the current one.
    void Select(const TIntegerDynArray& AKeys)
    {
        TqvGridView* view = FPage->GetViewType() == TGridViewType::gvtCard ? FPage->grdListCardView()
                                                                          : FPage->grdListMainView();
        TqvGridDataModel* model = view->DataController();
        QItemSelectionModel* selection = view->SelectionModel();
        bool first = true;
        for (int32_t key : AKeys) {
            const int row = RowOfKey(key);
            // Stops at a key that is not loaded, since row -1 would give an invalid index. An
            // ASSERT leaves only this helper, not the calling test.
            ASSERT_GE(row, 0) << key;
            selection->setCurrentIndex(model->index(row, 0),
                                       (first ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Select) |
                                           QItemSelectionModel::Rows);
            first = false;
        }
        QApplication::processEvents();
    }

    // Tuesday 10 March 2026 at 15:00. The time of day is not midnight, so the tests notice if the
    // page fails to cut it off.
    TDateTime FNow = At(3, 10, 15);
    bool AnswerOccurrence = true;
    QStringList Dialogs;
    TqvFunctionDialogAnswerer FAnswerer;
    std::unique_ptr<TqvScopedDialogAnswerer> FScope;
    std::shared_ptr<TRecordingPromptBox> FPrompts;
    std::shared_ptr<TRecordingOpener> FOpener;
    std::unique_ptr<TEventViewForm> FPage;
};

} // namespace

// Under a locale whose Qt short time carries seconds (the C locale), the
// table and the cards still show hours and minutes.
TEST(EventCellTexts, TimesShowHoursAndMinutesOnly)
{
    // The format settings are global, so they are kept here and put back at the end for the tests
    // that follow.
    const TFormatSettings before = FormatSettings();
    SetFormatSettings(TFormatSettings::FromLocale(QLocale::c()));
    EXPECT_EQ(TEventCellTexts::TimeText(At(3, 10, 9), At(3, 10, 10, 30)), QStringLiteral("09:00 - 10:30"));
    EXPECT_EQ(TEventCellTexts::EndTimeText(At(3, 10, 9), At(3, 10, 10, 30)), QStringLiteral("10:30"));
    SetFormatSettings(before);
}

// An event counts as whole days when both ends are at midnight and the end is later; that end is
// exclusive. Anything else reads as a span of times.
TEST(EventCellTexts, WholeDaysReadAsDaysAndTimedEventsAsTimes)
{
    const QString allDay = TXoRSStore::Sole()->WholeDay();
    const QString multiDay = TXoRSStore::Sole()->MultiDay();
    // Expected times go through the program's own short format, so the cases hold under whatever
    // locale the test runs in.
    auto time = [](int AMonth, int ADay, int AHour, int AMinute) {
        return TDateUtils::FormatShortTime(At(AMonth, ADay, AHour, AMinute));
    };
    struct TCase {
        TDateTime Start, End;
        QString Time, EndDate, EndTime;
    };
    // From 10 to 12 March covers the 10th and the 11th, so the end date shown is the 11th. The
    // fourth case has no length: its time column shows a span, while its end columns read as a
    // whole day. The last ends at midnight but starts at 22:00, so it stays a timed event without
    // an end date.
    const TCase cases[] = {
        {At(3, 10), At(3, 11), allDay, FormatDateTime(FormatSettings().ShortDateFormat, At(3, 10)), allDay},
        {At(3, 10), At(3, 12), multiDay, FormatDateTime(FormatSettings().ShortDateFormat, At(3, 11)), allDay},
        {At(3, 10, 9), At(3, 10, 10, 30), time(3, 10, 9, 0) + QStringLiteral(" - ") + time(3, 10, 10, 30), QString(),
         time(3, 10, 10, 30)},
        {At(3, 10), At(3, 10), time(3, 10, 0, 0) + QStringLiteral(" - ") + time(3, 10, 0, 0),
         FormatDateTime(FormatSettings().ShortDateFormat, At(3, 10)), allDay},
        {At(3, 10, 22), At(3, 11), time(3, 10, 22, 0) + QStringLiteral(" - ") + time(3, 11, 0, 0), QString(),
         time(3, 11, 0, 0)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Time.toStdString());
        EXPECT_EQ(TEventCellTexts::TimeText(c.Start, c.End), c.Time);
        EXPECT_EQ(TEventCellTexts::EndDateText(c.Start, c.End), c.EndDate);
        EXPECT_EQ(TEventCellTexts::EndTimeText(c.Start, c.End), c.EndTime);
    }
    // Without a start there is nothing to count from, so the text is empty.
    EXPECT_EQ(TEventCellTexts::DaysLeftText(NullDateTime, At(3, 10)), QString());
}

TEST_F(EventPageTest, RowsShowTheirTimesTheirNextOccurrenceAndTheirLabelsColour)
{
    // The colour is written straight into the table before the page is made, so the page loads it
    // together with its rows.
    Exec({QStringLiteral("UPDATE T_EventLabel SET C_Color = %1 WHERE C_ID = 2").arg(0x3366CC)});
    const int32_t labelled = NewEvent(QStringLiteral("Dentist"), At(3, 12, 9), At(3, 12, 9, 30),
                                      [](TEvent& AEvent) { AEvent.SetLabelID(2); });
    const int32_t allDay = NewEvent(QStringLiteral("Holiday"), At(3, 20), At(3, 21));
    const int32_t twoDays = NewEvent(QStringLiteral("Conference"), At(3, 20), At(3, 22));
    const int32_t weekly = NewWeekly(QStringLiteral("Team meeting"));

    TEventViewForm& page = Page();
    ASSERT_NE(page.EventViewDataSet(), nullptr);
    ASSERT_NE(page.EventViewEventHandler(), nullptr);
    // The clock says 15:00, yet the page works with the midnight of that day. Days left are
    // counted from it and do not change in the course of the day.
    EXPECT_EQ(page.GetCurrentTime(), At(3, 10));

    // the label's colour shows behind the row once it is not selected
    Select({allDay});
    EXPECT_EQ(Cell(labelled, "C_Content").BrushColor, 0x3366CC);
    EXPECT_EQ(Cell(allDay, "C_Content").BrushColor, clDefault);
    EXPECT_EQ(Cell(allDay, "StartTime").Text, TXoRSStore::Sole()->WholeDay());
    EXPECT_EQ(Cell(allDay, "EndDate").Text, FormatDateTime(FormatSettings().ShortDateFormat, At(3, 20)));
    EXPECT_EQ(Cell(twoDays, "StartTime").Text, TXoRSStore::Sole()->MultiDay());
    EXPECT_EQ(Cell(twoDays, "EndDate").Text, FormatDateTime(FormatSettings().ShortDateFormat, At(3, 21)));
    // the weekly meeting shows Monday 16 March, the first one at or after today
    EXPECT_EQ(Cell(weekly, "StartDate").Text, FormatDateTime(FormatSettings().ShortDateFormat, At(3, 16)));
    // Counted to the next occurrence on 16 March and not to the stored start on 5 January, which
    // would lie in the past.
    EXPECT_EQ(Cell(weekly, "DaysLeft").Text, TEventTaskUtils::GetDaysLeft(At(3, 16, 9), At(3, 10)));
    EXPECT_EQ(Cell(labelled, "DaysLeft").Text, TEventTaskUtils::GetDaysLeft(At(3, 12, 9), At(3, 10)));
}

TEST_F(EventPageTest, ASeriesEndingAfterANumberOfOccurrencesShowsItsNextOneAndEnds)
{
    // Daily at 09:00 from Monday 9 March, ending after three occurrences; the
    // end date as a caller may leave it: none, or the start date.
    const auto series = [](const QString& ASubject, TDateTime AEndDate) {
        // The end date is set after RepeatDaily, so it is the value that gets saved. The three
        // occurrences fall on 9, 10 and 11 March.
        return NewEvent(ASubject, At(3, 9, 9), At(3, 9, 10), [AEndDate](TEvent& AEvent) {
            RepeatDaily(AEvent, At(3, 9), 3);
            AEvent.SetRecurrenceEndDate(AEndDate);
        });
    };
    const int32_t noEnd = series(QStringLiteral("No end date"), NullDateTime);
    const int32_t startAsEnd = series(QStringLiteral("Start as end date"), At(3, 9));
    Page();
    const QString dateFormat = FormatSettings().ShortDateFormat;
    // On 10 March both series must show their second occurrence. An end date equal to the start
    // would otherwise end the series on its first day, so the number of occurrences has to decide.
    for (const int32_t key : {noEnd, startAsEnd}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(Cell(key, "StartDate").Text, FormatDateTime(dateFormat, At(3, 10)));
        EXPECT_EQ(Cell(key, "DaysLeft").Text, TEventTaskUtils::GetDaysLeft(At(3, 10, 9), At(3, 10)));
    }
    // Two days later the last occurrence shows; after it, still the last one.
    FNow = At(3, 11, 15);
    // Moving FNow alone changes nothing on the screen; this call makes the page work out the next
    // occurrences again for the new day.
    FPage->RefreshViewWhenDateChanges();
    EXPECT_EQ(Cell(noEnd, "StartDate").Text, FormatDateTime(dateFormat, At(3, 11)));
    FNow = At(3, 13, 15);
    FPage->RefreshViewWhenDateChanges();
    EXPECT_EQ(Cell(noEnd, "StartDate").Text, FormatDateTime(dateFormat, At(3, 11)));
    // With no occurrence left, the row stays on 11 March and the days are counted to that past
    // date, seen from 13 March.
    EXPECT_EQ(Cell(noEnd, "DaysLeft").Text, TEventTaskUtils::GetDaysLeft(At(3, 11, 9), At(3, 13)));
}

TEST_F(EventPageTest, OpeningARepeatingEventAsksAndHandsTheOccurrenceToTheEditor)
{
    const int32_t weekly = NewWeekly(QStringLiteral("Team meeting"));
    const int32_t once = NewEvent(QStringLiteral("Once"), At(3, 12, 9), At(3, 12, 10));
    TEventViewForm& page = Page();

    Select({weekly});
    // With NullID the controller takes the selected row. The answer is the occurrence, so the
    // request must carry the start of the one shown in the row, 16 March at 09:00.
    page.InfoViewController()->EditInfo(NullID);
    // The same event again, now answered with the series: the editor gets the key alone, without a
    // date.
    AnswerOccurrence = false;
    page.InfoViewController()->EditInfo(NullID);
    Select({once});
    page.InfoViewController()->EditInfo(NullID);
    EXPECT_EQ(FOpener->Calls,
              QStringList({QStringLiteral("edit %1 at %2").arg(weekly).arg(At(3, 16, 9), 0, 'f', 4),
                           QStringLiteral("edit %1").arg(weekly), QStringLiteral("edit %1").arg(once)}));
    // Three openings but two questions, since the event that does not repeat goes straight to the
    // editor.
    EXPECT_EQ(Dialogs, QStringList({QStringLiteral("Open Recurring Item"), QStringLiteral("Open Recurring Item")}));
}

TEST_F(EventPageTest, ThreeSelectedWithOneRepeatingAreConfirmedOnceAndTheRepeatingOneAskedOnce)
{
    const int32_t first = NewEvent(QStringLiteral("First"), At(3, 12, 9), At(3, 12, 10));
    const int32_t second = NewEvent(QStringLiteral("Second"), At(3, 13, 9), At(3, 13, 10));
    const int32_t weekly = NewWeekly(QStringLiteral("Team meeting"));
    TEventViewForm& page = Page();

    Select({first, second, weekly});
    page.InfoViewController()->DeleteInfo();
    // One confirmation covers the whole selection. It is not repeated for each of the three
    // events.
    EXPECT_EQ(FPrompts->Asked, QStringList({QStringLiteral("ConfirmDeleteRecords")}));
    // The repeating event alone brings up its own question, which is answered with the occurrence.
    EXPECT_EQ(Dialogs, QStringList({QStringLiteral("Confirm Delete")}));
    for (int32_t key : {first, second}) {
        // The events are read again by key. A deleted event can still be loaded and carries its
        // flag, so the check looks at the flag and not for a missing record.
        TDomainObjectPtr<> gone = TEvent::ClassType()->Create(key, false);
        EXPECT_TRUE(static_cast<TEvent*>(gone.get())->DeletedFlag()) << key;
    }
    TDomainObjectPtr<> stored = TEvent::ClassType()->Create(weekly, false);
    auto* series = static_cast<TEvent*>(stored.get());
    EXPECT_FALSE(series->DeletedFlag());
    // Only the occurrence that the row showed is taken out, recorded under its start on 16 March
    // at 09:00; the series itself remains.
    EXPECT_TRUE(series->ItemDeleted(At(3, 16, 9)));

    // the row moved on to the following occurrence; a day later it stays there
    EXPECT_EQ(Cell(weekly, "StartDate").Text, FormatDateTime(FormatSettings().ShortDateFormat, At(3, 23)));
    // A new day makes the page work out the next occurrence afresh. From 11 March the plain weekly
    // rule would give the 16th again, so the removed date has to be skipped here too.
    FNow = At(3, 11, 8);
    page.RefreshViewWhenDateChanges();
    EXPECT_EQ(Cell(weekly, "StartDate").Text, FormatDateTime(FormatSettings().ShortDateFormat, At(3, 23)));
}

TEST_F(EventPageTest, CardsDrawAsTheTableDoesAndTheTableAgainAfterSwitchingBack)
{
    Exec({QStringLiteral("UPDATE T_EventLabel SET C_Color = %1 WHERE C_ID = 2").arg(0x3366CC)});
    const int32_t labelled = NewEvent(QStringLiteral("Dentist"), At(3, 12, 9), At(3, 12, 9, 30),
                                      [](TEvent& AEvent) { AEvent.SetLabelID(2); });
    const int32_t allDay = NewEvent(QStringLiteral("Holiday"), At(3, 20), At(3, 21));
    const int32_t weekly = NewWeekly(QStringLiteral("Team meeting"));
    const QString shortDate = FormatSettings().ShortDateFormat;
    TEventViewForm& page = Page();
    TEventViewEventHandler* handler = page.EventViewEventHandler();
    ASSERT_NE(handler, nullptr);

    // the drawing reads the shown view's items of the same names
    auto expectItemsOf = [&](TqvGridView* AView) {
        // Both views have items with the same endings, and only the view's name in front tells
        // them apart. An event handler still holding the other view's items fails these
        // comparisons.
        const QString prefix = AView->Name();
        EXPECT_EQ(handler->LabelIDColumn(), AView->FindItemByName(prefix + QStringLiteral("C_LabelID")));
        EXPECT_EQ(handler->StartTimeColumn(), AView->FindItemByName(prefix + QStringLiteral("StartTime")));
        EXPECT_EQ(handler->EndDateColumn(), AView->FindItemByName(prefix + QStringLiteral("EndDate")));
        EXPECT_EQ(handler->EndTimeColumn(), AView->FindItemByName(prefix + QStringLiteral("EndTime")));
        // Two null pointers would compare equal above, so one item is also checked to exist.
        EXPECT_NE(handler->LabelIDColumn(), nullptr);
    };
    page.SetViewType(TGridViewType::gvtCard);
    QApplication::processEvents();
    ASSERT_EQ(page.GetViewType(), TGridViewType::gvtCard);
    EXPECT_EQ(page.grdListCardView()->FindItemByName(QStringLiteral("grdListCardViewC_LabelID")),
              handler->LabelIDColumn());
    expectItemsOf(page.grdListCardView());

    Select({allDay});
    EXPECT_EQ(CardCell(labelled).BrushColor, 0x3366CC);
    EXPECT_EQ(CardCell(labelled, "C_Content").BrushColor, 0x3366CC);
    EXPECT_EQ(CardCell(weekly).BrushColor, clDefault);
    // a selected card shows the selection, not its label
    Select({labelled});
    // The same card gave the label's colour a few lines earlier, so the selection alone makes the
    // difference.
    EXPECT_EQ(CardCell(labelled).BrushColor, clDefault);
    // Moves the selection off the labelled card again; the painted pixel checked further down must
    // show the label and not the selection.
    Select({allDay});

    // A card's line reads "caption: value". The captions are taken from the view, so the checks do
    // not depend on their wording.
    const QString time = page.grdListCardView()->FindItemByName(QStringLiteral("grdListCardViewStartTime"))->Caption();
    const QString date = page.grdListCardView()->FindItemByName(QStringLiteral("grdListCardViewStartDate"))->Caption();
    const QString daysLeft =
        page.grdListCardView()->FindItemByName(QStringLiteral("grdListCardViewDaysLeft"))->Caption();
    const QStringList allDayLines = CardLines(allDay);
    EXPECT_TRUE(allDayLines.contains(time + QStringLiteral(": ") + TXoRSStore::Sole()->WholeDay())) << allDayLines.join('|').toStdString();
    // the weekly meeting's card shows Monday 16 March, the first one at or after today
    const QStringList weeklyLines = CardLines(weekly);
    EXPECT_TRUE(weeklyLines.contains(date + QStringLiteral(": ") + FormatDateTime(shortDate, At(3, 16))))
        << weeklyLines.join('|').toStdString();
    EXPECT_TRUE(weeklyLines.contains(daysLeft + QStringLiteral(": ") +
                                     TEventTaskUtils::GetDaysLeft(At(3, 16, 9), At(3, 10))))
        << weeklyLines.join('|').toStdString();
    EXPECT_TRUE(weeklyLines.contains(time + QStringLiteral(": ") + TEventCellTexts::TimeText(At(3, 16, 9), At(3, 16, 10))))
        << weeklyLines.join('|').toStdString();

    // the label's colour is what the card is painted with
    QAbstractItemView* cards = page.grdList()->ViewWidget(page.grdListCardView());
    const QModelIndex labelledCard = page.grdListCardView()->DataController()->index(RowOfKey(labelled), 0);
    // visualRect is given in the viewport's coordinates, and the picture contains only what is
    // visible there, so the card has to be scrolled into view first.
    cards->scrollTo(labelledCard);
    QApplication::processEvents();
    const QRect box = cards->visualRect(labelledCard);
    ASSERT_FALSE(box.isEmpty());
    const QImage shot = cards->viewport()->grab().toImage();
    // The colour number keeps red in its lowest byte: 0x3366CC is red CC, green 66 and blue 33,
    // the reverse of QColor's argument order. The pixel lies four in from the card's lower left
    // corner.
    EXPECT_EQ(shot.pixelColor(box.left() + 4, box.bottom() - 4), QColor(0xCC, 0x66, 0x33));

    // back in the table the columns draw again
    page.SetViewType(TGridViewType::gvtTable);
    QApplication::processEvents();
    ASSERT_EQ(page.GetViewType(), TGridViewType::gvtTable);
    // The handler must have gone back to the table's items, because those of the card view now
    // belong to the hidden view.
    expectItemsOf(page.grdListMainView());
    // Select works on the view that is shown, so the row is selected again in the table before its
    // colours are read.
    Select({allDay});
    EXPECT_EQ(Cell(labelled, "C_Content").BrushColor, 0x3366CC);
    EXPECT_EQ(Cell(allDay, "StartTime").Text, TXoRSStore::Sole()->WholeDay());
    EXPECT_EQ(Cell(weekly, "StartDate").Text, FormatDateTime(shortDate, At(3, 16)));
}

TEST_F(EventPageTest, CardViewMadeAgainInCardModeIsDrawnFromItsNewRows)
{
    const int32_t allDay = NewEvent(QStringLiteral("Holiday"), At(3, 20), At(3, 21));
    TEventViewForm& page = Page();
    page.SetViewType(TGridViewType::gvtCard);
    TEventViewEventHandler* handler = page.EventViewEventHandler();
    ASSERT_NE(handler, nullptr);
    // A QPointer becomes null when its object is destroyed, so it shows later whether the old item
    // is really gone.
    QPointer<TqvGridItem> before = handler->StartTimeColumn();
    ASSERT_FALSE(before.isNull());

    // the card view's rows are made again (as after customizing the view)
    page.RecreateCardView();
    QApplication::processEvents();
    ASSERT_EQ(page.GetViewType(), TGridViewType::gvtCard);
    // If the old item were still alive, the comparisons below could pass without anything having
    // been made again. Since it is gone, the handler must not keep its old pointer.
    EXPECT_TRUE(before.isNull());
    TqvGridView* card = page.grdListCardView();
    EXPECT_EQ(handler->StartTimeColumn(), card->FindItemByName(QStringLiteral("grdListCardViewStartTime")));
    EXPECT_EQ(handler->EndTimeColumn(), card->FindItemByName(QStringLiteral("grdListCardViewEndTime")));
    EXPECT_EQ(handler->EndDateColumn(), card->FindItemByName(QStringLiteral("grdListCardViewEndDate")));
    EXPECT_EQ(handler->LabelIDColumn(), card->FindItemByName(QStringLiteral("grdListCardViewC_LabelID")));
    // Rules out that the comparisons above held merely because both sides were null.
    ASSERT_NE(handler->StartTimeColumn(), nullptr);
    EXPECT_EQ(CardCell(allDay, "StartTime").Text, TXoRSStore::Sole()->WholeDay());
    EXPECT_EQ(CardCell(allDay, "EndTime").Text, TXoRSStore::Sole()->WholeDay());
}

namespace {

// The event page's own import and export fields come first, then the list the
// base makes of the page's columns, which still ends with the group.
TEST_F(EventPageTest, OwnImportAndExportFieldsComeBeforeTheColumnsOfTheView)
{
    TEventViewForm& page = Page();
    // The expected order of the fields, also used as index below: 0 and 1 are the start's date and
    // time, and 4 is the first reminder field.
    const QStringList own = {QStringLiteral("StartTime_Date"), QStringLiteral("StartTime_Time"),
                             QStringLiteral("EndTime_Date"),   QStringLiteral("EndTime_Time"),
                             QStringLiteral("ReminderOnOff"),  QStringLiteral("ReminderDate"),
                             QStringLiteral("ReminderTime")};
    TqvGridView* view = page.grdListMainView();
    TqvGridItem* subject = view->GetItemByFieldName(QStringLiteral("C_Subject"));
    ASSERT_NE(subject, nullptr);
    // The setting lists one column only, so the position of C_Subject in the result shows where
    // the columns of the view begin.
    TGridViewSetting setting;
    setting.AddColumn(subject->Name(), 10, true, false);

    // The array comes in with an old entry, which checks that the page empties it before filling
    // it; otherwise "stale" would stand at index 0.
    TExportableFieldInfoDynArray exports{{QStringLiteral("stale"), QString(), QString(), 0}};
    page.GetExportableFieldInfos(&setting, exports);
    // Seven own fields plus at least the recurrence, the subject and the group make ten; the
    // indexed checks below need them.
    ASSERT_GE(exports.size(), own.size() + 3);
    for (qsizetype i = 0; i < own.size(); ++i)
        EXPECT_EQ(exports.at(i).FieldName, own.at(i)) << i;
    // The recurrence follows directly after the own fields although the setting does not name it.
    EXPECT_EQ(exports.at(own.size()).FieldName, QStringLiteral("C_RecurrencePattern"));
    EXPECT_EQ(exports.at(own.size()).DisplayName, QStringLiteral("Recurrence"));
    EXPECT_EQ(exports.at(own.size() + 1).FieldName, QStringLiteral("C_Subject"));
    EXPECT_EQ(exports.last().FieldName, QStringLiteral("C_FolderID"));
    // the date and time columns are named and widened, the reminder fields have no column
    TqvGridItem* startDate = view->FindItemByName(view->Name() + QStringLiteral("StartDate"));
    TqvGridItem* startTime = view->FindItemByName(view->Name() + QStringLiteral("StartTime"));
    ASSERT_TRUE(startDate && startTime);
    EXPECT_EQ(exports.at(0).ColumnName, startDate->Name());
    // The divisions are on whole numbers: a date column 80 wide gives 80 + 20 = 100, and a time
    // column 80 wide gives 80 + 40 + 13 = 133.
    EXPECT_EQ(exports.at(0).Width, startDate->Width() + startDate->Width() / 4);
    EXPECT_EQ(exports.at(1).Width, startTime->Width() + startTime->Width() / 2 + startTime->Width() / 6);
    EXPECT_EQ(exports.at(4).ColumnName, QString());
    EXPECT_EQ(exports.at(4).Width, 0);

    TFieldNameDisplayNamePairDynArray imports{{QStringLiteral("stale"), QString()}};
    page.GetImportableFields(imports);
    // More than the own fields must be there, or the last entry would be one of them and not the
    // folder.
    ASSERT_GT(imports.size(), own.size());
    for (qsizetype i = 0; i < own.size(); ++i)
        EXPECT_EQ(imports.at(i).FieldName, own.at(i)) << i;
    EXPECT_EQ(imports.last().FieldName, QStringLiteral("C_FolderID"));
    EXPECT_FALSE(std::any_of(imports.begin(), imports.end(),
                             [](const TFieldNameDisplayNamePair& AField) { return AField.FieldName == QLatin1String("stale"); }));
}

} // namespace
TEST_F(EventPageTest, CardModeOutlivesAReloadAndTheCardsStillDrawByTheEventRules)
{
    Exec({QStringLiteral("UPDATE T_EventLabel SET C_Color = %1 WHERE C_ID = 2").arg(0x3366CC)});
    const int32_t labelled = NewEvent(QStringLiteral("Dentist"), At(3, 12, 9), At(3, 12, 9, 30),
                                      [](TEvent& AEvent) { AEvent.SetLabelID(2); });
    const int32_t allDay = NewEvent(QStringLiteral("Holiday"), At(3, 20), At(3, 21));
    const int32_t folder = TInfoTypeMgr::Sole()->GetDefaultFolderID(EventKind());
    // The ways to load the page again, run one after the other on the state the previous one left.
    // The name appears in the message when a check fails.
    const struct {
        const char* Name;
        std::function<void(TEventViewForm&)> Reload;
    } reloads[] = {
        {"refresh", [](TEventViewForm& APage) { APage.RefreshView(); }},
        {"reload", [](TEventViewForm& APage) { APage.ReloadView(); }},
        {"another scope and back", [folder](TEventViewForm& APage) {
             // Goes to all events and back to the default folder, where NewEvent puts its events,
             // so the rows looked up below are there again.
             APage.ShowAllInfos();
             APage.ShowInfos(folder);
         }},
        // the page stores its view when it goes; the next one applies it
        {"a new page on the saved view", [this](TEventViewForm&) {
             // The old page has to be gone before the new one is made, because it stores its view
             // on the way out. Page() alone would create the new page first, and that one would
             // miss the stored card mode.
             FPage.reset();
             Page();
         }},
    };
    // Card mode is chosen once, before the loop. No step sets it again, so each check shows that
    // the reload itself kept it.
    Page().SetViewType(TGridViewType::gvtCard);
    QApplication::processEvents();
    for (const auto& reload : reloads) {
        SCOPED_TRACE(reload.Name);
        reload.Reload(*FPage);
        QApplication::processEvents();
        // Taken from FPage after the reload, since the last step replaces the page and a reference
        // from before it would point to a destroyed one.
        TEventViewForm& page = *FPage;
        ASSERT_EQ(page.GetViewType(), TGridViewType::gvtCard);
        // The view type alone could say card while the table is on the screen, so the card widget
        // itself must be showing.
        EXPECT_FALSE(page.grdList()->ViewWidget(page.grdListCardView())->isHidden());
        EXPECT_GE(RowOfKey(allDay), 0);
        TEventViewEventHandler* handler = page.EventViewEventHandler();
        ASSERT_NE(handler, nullptr);
        TqvGridView* card = page.grdListCardView();
        EXPECT_EQ(handler->StartTimeColumn(), card->FindItemByName(QStringLiteral("grdListCardViewStartTime")));
        EXPECT_EQ(handler->EndTimeColumn(), card->FindItemByName(QStringLiteral("grdListCardViewEndTime")));
        EXPECT_EQ(handler->EndDateColumn(), card->FindItemByName(QStringLiteral("grdListCardViewEndDate")));
        EXPECT_EQ(handler->LabelIDColumn(), card->FindItemByName(QStringLiteral("grdListCardViewC_LabelID")));
        ASSERT_NE(handler->StartTimeColumn(), nullptr);
        // Puts the selection on the other event after each reload, because a selected card would
        // hide the label's colour checked below.
        Select({allDay});
        EXPECT_EQ(CardCell(allDay, "StartTime").Text, TXoRSStore::Sole()->WholeDay());
        EXPECT_EQ(CardCell(labelled).BrushColor, 0x3366CC);
    }
}

