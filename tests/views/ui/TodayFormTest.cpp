// The Today page, its two lists and the navigation pane of the Calendar and
// Today groups, on the fixture data file with a fixed clock (Tuesday 10 March
// 2026): the lists' texts and days, hover and clicks sent as mouse events, opening an
// occurrence with its scheduled time, the task check box, the welcome panel,
// the splitter's stored ratio, printing, and the pane's view options.

#include "TodayFrm.h"

#include "TestSkin.h"
#include "CalendarNavigatorFram.h"
#include "DateRangeViewDataSets.h"
#include "KeyboardWalk.h"
#include "DateTimeCore.h"
#include "EditInfoForm.h"
#include "Event.h"
#include "EventItem.h"
#include "FileOptions.h"
#include "NavigationPaneFit.h"
#include "ServedFileScope.h"
#include "FixtureDataFile.h"
#include "Format.h"
#include "FormatDateTime.h"
#include "GeneralFileOptions.h"
#include "MultiUserTestSupport.h"
#include "NavigatorFactory.h"
#include "Options.h"
#include "SchedulerLayout.h"
#include "RecordsRegistration.h"
#include "StandInInfoViewFrm.h"
#include "Task.h"
#include "TaskViewEventHandler.h"
#include "TodayEventTaskViewFram.h"
#include "UserRights.h"
#include "UserRightsRecord.h"
#include "ViewsRegistration.h"
#include "ViewsTestSupport.h"
#include "ViewsUIRegistration.h"
#include "WorkPageFormIntf.h"
#include "WorkPageFormRegistry.h"
#include "XoDBFileTestSupport.h"
#include "XoMultiLang.h"
#include "qvDialogAnswers.h"
#include "qvGraphicsUtils.h"
#include "qvOfficeTheme.h"
#include "qvUIUtils.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QSplitter>
#include <QStandardItemModel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>

namespace {

// A date and a time of day add up to one value, the time being a fraction of a day. At(3, 10, 15)
// is 10 March 2026 at 15:00, which is the day plus 0.625.
TDateTime At(int AMonth, int ADay, int AHour = 0, int AMinute = 0)
{
    return EncodeDate(2026, AMonth, ADay) + EncodeTime(AHour, AMinute, 0, 0);
}

// Mouse input as the list's viewport gets it.
void SendMouse(QWidget* AWidget, QEvent::Type AType, const QPoint& APos, Qt::MouseButton AButton = Qt::LeftButton)
{
    // The held buttons are those after the event: none once the button is released, and none for a
    // plain hover.
    const Qt::MouseButtons buttons =
        AType == QEvent::MouseButtonRelease || AType == QEvent::MouseMove ? Qt::NoButton : Qt::MouseButtons(AButton);
    QMouseEvent event(AType, QPointF(APos), QPointF(AWidget->mapToGlobal(APos)),
                      AType == QEvent::MouseMove ? Qt::NoButton : AButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(AWidget, &event);
}

void MouseMove(QWidget* AWidget, const QPoint& APos)
{
    SendMouse(AWidget, QEvent::MouseMove, APos);
}

// Sends no move first. A test that depends on the row under the mouse being selected has to call
// MouseMove() before it.
void MouseClick(QWidget* AWidget, const QPoint& APos)
{
    SendMouse(AWidget, QEvent::MouseButtonPress, APos);
    SendMouse(AWidget, QEvent::MouseButtonRelease, APos);
}

// Qt delivers a double click as press, release, double click and release, so the widget also sees
// one complete single click before it.
void MouseDClick(QWidget* AWidget, const QPoint& APos)
{
    MouseClick(AWidget, APos);
    SendMouse(AWidget, QEvent::MouseButtonDblClick, APos);
    SendMouse(AWidget, QEvent::MouseButtonRelease, APos);
}

// Takes the place of the editor windows and writes each request down as text: "edit 7" for a
// record, "edit 7 at ..." with the scheduled time for an occurrence, "new TEvent" for a new one.
// Tests compare these lines instead of looking for a window.
class TRecordingOpener : public IEditInfoFormOpener {
public:
    void Open(const TEditInfoRequest& ARequest) override
    {
        if (!ARequest.New) {
            // The scheduled time is written as a number with four decimals, so 09:00 ends in
            // .3750. That is fine enough to tell any two minutes apart.
            if (ARequest.ExtData.isValid())
                Calls
                    << QStringLiteral("edit %1 at %2").arg(ARequest.InfoID).arg(ARequest.ExtData.toDouble(), 0, 'f', 4);
            else
                Calls << QStringLiteral("edit %1").arg(ARequest.InfoID);
            return;
        }
        // Thrown before anything is recorded, so a failed request leaves Calls as it was. Requests
        // to edit have returned by now and are not affected by Fail.
        if (Fail)
            throw std::runtime_error("the data file is locked");
        Calls << QStringLiteral("new %1").arg(ARequest.InfoClass->ClassName());
        Init = ARequest.InitNewInfoObjectProc;
    }
    QStringList Calls;
    // The initialiser of the latest new-record request. The tests run it on an object they made
    // themselves, as the editor would.
    TInitNewInfoObjectProc Init;
    // A new record cannot be made (the editor throws).
    bool Fail = false;
};

// Gives the tests a fixed clock, answered dialogs and a recording editor. The page is made by the
// first Page() call, so events, tasks and options are normally stored before it.
class TodayFormTest : public TViewsFileTest {
protected:
    void SetUp() override
    {
        TViewsFileTest::SetUp();
        RegisterViewUIUnits();
        // The clock reads FNow through this fixture, which is why TearDown() has to reset it
        // before the fixture is gone.
        SetClock([this] { return FNow; });
        FAnswerer.OnModalForm = [this](QDialog& AForm, TModalResult& AResult) {
            Dialogs << AForm.objectName();
            // Only a dialog with this radio button, the question of occurrence or series, gets its
            // choice set; other forms are just closed with DialogAnswer.
            if (auto* item = AForm.findChild<QRadioButton*>(QStringLiteral("rbEditEventItem")))
                item->setChecked(AnswerOccurrence);
            AResult = DialogAnswer;
            return true;
        };
        // The texts of message boxes go into the same list as the names of forms, so its size
        // counts both.
        FAnswerer.OnMessageBox = [this](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
            Dialogs << ARequest.Text;
            AResult = mrOk;
            return true;
        };
        FScope = std::make_unique<TqvScopedDialogAnswerer>(&FAnswerer);
        FOpener = std::make_shared<TRecordingOpener>();
        // The opener is shared by the whole program, so the one found is kept and put back in
        // TearDown().
        FOldOpener = TEditInfoForms::SetOpener(FOpener);
        // With the clock on 10 March the page covers 10, 11 and 12 March. The tests that expect
        // three groups, or none for 13 March, depend on this.
        General()->SetShowDaysInToday(3);
    }
    void TearDown() override
    {
        // The page goes first, while the opener, the answerer and the clock it may call are still
        // set.
        FPage.reset();
        TEditInfoForms::SetOpener(FOldOpener);
        FScope.reset();
        SetClock({});
        UnregisterStandInInfoViewForms();
        TViewsFileTest::TearDown();
    }
    static TGeneralFileOptions* General() { return TFileOptions::Sole()->GeneralFileOptionsObj(); }

    // ASet runs after the subject and the times are set and before the one save, so it can add to
    // them or replace them.
    static int32_t NewEvent(const QString& ASubject, TDateTime AStart, TDateTime AEnd,
                            const std::function<void(TEvent&)>& ASet = {})
    {
        TDomainObjectPtr<> object = TEvent::ClassType()->Create(NullID, false);
        auto* event = static_cast<TEvent*>(object.get());
        event->EnsureEditMode();
        event->SetName(ASubject);
        event->SetStartTime(AStart);
        event->SetEndTime(AEnd);
        if (ASet)
            ASet(*event);
        event->Save();
        return event->Key();
    }
    // A daily event from 09:00 to 10:00 since 5 January without an end, so it has an occurrence on
    // each day the page covers.
    static int32_t NewDaily(const QString& ASubject)
    {
        return NewEvent(ASubject, At(1, 5, 9), At(1, 5, 10), [](TEvent& AEvent) {
            AEvent.SetRecurrenceStartDate(At(1, 5));
            AEvent.SetRecurrenceFrequency(1);
            AEvent.SetRecurrenceRangeType(TRecurrenceRangeType::rrtNoEndDate);
            AEvent.SetRecurrencePattern(TRecurrencePattern::rpDaily);
            AEvent.SetDailyPattern(TRecurrenceDailyPattern::rdpEveryDay);
        });
    }
    // The task runs from 10 to 11 March as a whole-day one, so on the fixed clock it is due
    // tomorrow.
    static int32_t NewTask(const QString& AName, TTaskState AState, int32_t AParentID = NullID)
    {
        TDomainObjectPtr<TTask> task = TTask::Create(NullID, false);
        task->SetContent(AName);
        if (AParentID != NullID)
            task->SetParentID(AParentID);
        task->SetWholeDayFlag(true);
        task->SetStartTime(At(3, 10));
        task->SetEndTime(At(3, 11));
        task->SetState(AState);
        task->Save();
        return task->Key();
    }
    // Asks a task object created from the key, so the answer does not depend on what the page's
    // list shows.
    static TTaskState StoredState(int32_t AKey)
    {
        TDomainObjectPtr<> task = TTask::ClassType()->Create(AKey, false);
        return static_cast<TTask*>(task.get())->State();
    }
    // Makes the page once and hands out the same one until a test resets FPage. Resetting it and
    // calling again is how the tests imitate a new start of the page.
    TTodayForm& Page()
    {
        if (!FPage) {
            FPage.reset(TqvBaseForm::Create<TTodayForm>(nullptr));
            FPage->resize(900, 500);
            FPage->show();
            QApplication::processEvents();
        }
        return *FPage;
    }
    // The index of the row of the record in the view (searching the groups).
    static QModelIndex RowOf(QTreeView* AView, int32_t AKey, int AColumn = 0)
    {
        auto* model = static_cast<QStandardItemModel*>(AView->model());
        // The search starts at the first top-level row and goes down into the groups, since
        // records may sit under a day or a parent. The ID is kept in column 0; the wanted column
        // is taken from the row that was found.
        const QModelIndexList found = model->match(model->index(0, 0), TTodayEventTaskViewBaseFrame::RecordIDRole,
                                                   AKey, -1, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? QModelIndex() : found.first().siblingAtColumn(AColumn);
    }
    // visualRect() is in viewport coordinates, which is why the mouse events are sent to the
    // viewport. A row scrolled out of sight has to be brought in first.
    static QPoint CenterOf(QTreeView* AView, const QModelIndex& AIndex)
    {
        return AView->visualRect(AIndex).center();
    }

    TDateTime FNow = At(3, 10, 15);
    // True answers the question with the single occurrence, false leaves it at the series.
    bool AnswerOccurrence = true;
    TModalResult DialogAnswer = mrOk;
    QStringList Dialogs;
    TqvFunctionDialogAnswerer FAnswerer;
    std::unique_ptr<TqvScopedDialogAnswerer> FScope;
    std::shared_ptr<TRecordingOpener> FOpener;
    std::shared_ptr<IEditInfoFormOpener> FOldOpener;
    std::unique_ptr<TTodayForm> FPage;
};

} // namespace

TEST_F(TodayFormTest, TheEventListTexts)
{
    // The expected times are formatted with the current settings, so the test does not depend on
    // the machine's locale.
    const QString time = FormatSettings().ShortTimeFormat;
    struct TCase {
        const char* Name;
        QString Actual, Expected;
    };
    // An all-day event ends at the start of the day after its last. From 10 to 11 March is
    // therefore one day, "All day event", and from 10 to 13 March is three, "Multi-day event". The
    // first case has a time of 09:00 against midnight and is still today.
    const TCase cases[] = {
        {"today", TTodayEventViewFrame::DateText(At(3, 10, 9), At(3, 10)), QStringLiteral("Today (Tuesday)")},
        {"tomorrow", TTodayEventViewFrame::DateText(At(3, 11), At(3, 10)), QStringLiteral("Tomorrow (Wednesday)")},
        {"later", TTodayEventViewFrame::DateText(At(3, 12), At(3, 10)),
         DateToStr(At(3, 12)) + QStringLiteral(" (Thursday)")},
        {"one all-day", TTodayEventViewFrame::TimeText(At(3, 10), At(3, 11), true), QStringLiteral("All day event")},
        {"three all-day", TTodayEventViewFrame::TimeText(At(3, 10), At(3, 13), true),
         QStringLiteral("Multi-day event")},
        {"timed", TTodayEventViewFrame::TimeText(At(3, 10, 9), At(3, 10, 10, 30), false),
         FormatDateTime(time, At(3, 10, 9)) + QStringLiteral(" - ") + FormatDateTime(time, At(3, 10, 10, 30))},
        {"place", TTodayEventViewFrame::SubjectText(QStringLiteral("Lunch"), QStringLiteral("Cafe")),
         QStringLiteral("Lunch (Cafe)")},
        {"no place", TTodayEventViewFrame::SubjectText(QStringLiteral("Lunch"), QString()), QStringLiteral("Lunch")},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(c.Actual, c.Expected) << c.Name;
}

// Under a locale whose Qt short time carries seconds (the C locale), the
// list still shows hours and minutes.
TEST_F(TodayFormTest, TheEventListShowsHoursAndMinutesOnly)
{
    // The format settings are global, so they are kept and put back. The check between is an
    // EXPECT, which does not leave the test early and skip the last line.
    const TFormatSettings before = FormatSettings();
    SetFormatSettings(TFormatSettings::FromLocale(QLocale::c()));
    EXPECT_EQ(TTodayEventViewFrame::TimeText(At(3, 10, 9), At(3, 10, 10, 30), false), QStringLiteral("09:00 - 10:30"));
    SetFormatSettings(before);
}

TEST_F(TodayFormTest, TheEventListGroupsTheDaysAndAChangedOccurrenceOpensAtItsScheduledTime)
{
    const int32_t daily = NewDaily(QStringLiteral("Stand-up"));
    TDomainObjectPtr<> object = TEvent::ClassType()->Create(daily, false);
    auto* event = static_cast<TEvent*>(object.get());
    event->EnsureEditMode();
    // The occurrence is named by its scheduled start of 09:00. Its own start becomes 16:00, but
    // the series still knows it by the scheduled one.
    TEventItem* item = event->EditSpecialItem(At(3, 11, 9));
    item->SetName(QStringLiteral("Moved stand-up"));
    item->SetStartTime(At(3, 11, 16));
    item->SetEndTime(At(3, 11, 17));
    event->Save();

    TTodayEventViewFrame* frame = Page().TodayEventViewFrame();
    QStandardItemModel* model = frame->Model();
    QStringList groups;
    for (int row = 0; row < model->rowCount(); ++row)
        groups << model->item(row)->text();
    // Today's occurrence was over at 10:00 and the clock says 15:00, yet the day keeps its group.
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0], QStringLiteral("Today (Tuesday)"));
    EXPECT_EQ(groups[1], QStringLiteral("Tomorrow (Wednesday)"));
    // Column 1 holds the subject and column 0 the time. The changed occurrence replaces the
    // regular one, so it is the first row of tomorrow.
    EXPECT_EQ(model->item(1)->child(0, 1)->text(), QStringLiteral("Moved stand-up"));

    QTreeView* view = frame->grdInfo();
    const QModelIndex moved = model->item(1)->child(0, 1)->index();
    // Hovering alone selects the row, and the ID it gives is that of the series, as an occurrence
    // has no record ID of its own here.
    MouseMove(view->viewport(), CenterOf(view, moved));
    EXPECT_EQ(frame->SelectedRecordID(), daily) << "the row under the mouse is selected";
    MouseClick(view->viewport(), CenterOf(view, moved));
    ASSERT_EQ(FOpener->Calls.size(), 1);
    // The editor is given 09:00, written .3750, and not the moved 16:00: the scheduled time is
    // what identifies the occurrence.
    EXPECT_EQ(FOpener->Calls.first(), QStringLiteral("edit %1 at %2").arg(daily).arg(At(3, 11, 9), 0, 'f', 4));

    // The series, and nothing on Cancel.
    AnswerOccurrence = false;
    MouseClick(view->viewport(), CenterOf(view, moved));
    // For the series no time is passed, so the line has no "at" part.
    EXPECT_EQ(FOpener->Calls.last(), QStringLiteral("edit %1").arg(daily));
    DialogAnswer = mrCancel;
    MouseClick(view->viewport(), CenterOf(view, moved));
    // Two calls are left from the occurrence and the series; the cancelled question adds none.
    EXPECT_EQ(FOpener->Calls.size(), 2);

    // Off the rows the selection goes; a double click on free space makes a new event.
    MouseMove(view->viewport(), QPoint(5, view->viewport()->height() - 3));
    EXPECT_EQ(frame->SelectedRecordID(), NullID);
    // The double click includes a single click on the same free spot, which must not open a
    // record.
    MouseDClick(view->viewport(), QPoint(5, view->viewport()->height() - 3));
    EXPECT_EQ(FOpener->Calls.last(), QStringLiteral("new TEvent"));
}

TEST_F(TodayFormTest, AnOccurrenceMovedInFromADayNotShownIsListedOnItsNewDay)
{
    // Daily at 09:00; the one of Friday 13 March moved to Thursday 12 March, 18:00.
    const int32_t daily = NewDaily(QStringLiteral("Stand-up"));
    TDomainObjectPtr<> object = TEvent::ClassType()->Create(daily, false);
    auto* event = static_cast<TEvent*>(object.get());
    event->EnsureEditMode();
    // The scheduled day lies outside the three days shown and the new one inside, so a list that
    // looks only at the scheduled days would miss this occurrence.
    TEventItem* item = event->EditSpecialItem(At(3, 13, 9));
    item->SetName(QStringLiteral("Moved from Friday"));
    item->SetStartTime(At(3, 12, 18));
    item->SetEndTime(At(3, 12, 19));
    event->Save();

    TTodayEventViewFrame* frame = Page().TodayEventViewFrame();
    QStandardItemModel* model = frame->Model();
    // Has to hold before item(2) is used, which would be null with fewer groups.
    ASSERT_EQ(model->rowCount(), 3);
    QStandardItem* thursday = model->item(2);
    EXPECT_EQ(thursday->text(), DateToStr(At(3, 12)) + QStringLiteral(" (Thursday)"));
    QStringList rows;
    for (int row = 0; row < thursday->rowCount(); ++row)
        rows << thursday->child(row, 0)->text() + QStringLiteral(" | ") + thursday->child(row, 1)->text();
    const QString time = FormatSettings().ShortTimeFormat;
    const auto span = [&time](TDateTime AStart, TDateTime AEnd) {
        return FormatDateTime(time, AStart) + QStringLiteral(" - ") + FormatDateTime(time, AEnd);
    };
    // Both occurrences of the series stand under Thursday, in the order of their start: the
    // regular one at 09:00 and the moved one at 18:00.
    EXPECT_EQ(rows, QStringList({span(At(3, 12, 9), At(3, 12, 10)) + QStringLiteral(" | Stand-up"),
                                 span(At(3, 12, 18), At(3, 12, 19)) + QStringLiteral(" | Moved from Friday")}));

    // It opens as the occurrence of Friday.
    QTreeView* view = frame->grdInfo();
    const QModelIndex moved = thursday->child(1, 1)->index();
    // The row is near the end of the list, so it is scrolled into view before its position is used
    // for the mouse.
    view->scrollTo(moved);
    MouseMove(view->viewport(), CenterOf(view, moved));
    MouseClick(view->viewport(), CenterOf(view, moved));
    ASSERT_EQ(FOpener->Calls.size(), 1);
    // The time passed is that of Friday at 09:00, although the row was clicked under Thursday.
    EXPECT_EQ(FOpener->Calls.first(), QStringLiteral("edit %1 at %2").arg(daily).arg(At(3, 13, 9), 0, 'f', 4));
}

TEST_F(TodayFormTest, ASeriesEndingAfterANumberOfOccurrencesIsListedOnThoseDaysOnly)
{
    // Daily at 09:00 from Monday 9 March, ending after three occurrences; saved
    // without an end date.
    const int32_t key = NewEvent(QStringLiteral("Three times"), At(3, 9, 9), At(3, 9, 10),
                                 [](TEvent& AEvent) { RepeatDaily(AEvent, At(3, 9), 3); });
    // The three occurrences fall on 9, 10 and 11 March. The first is before the days shown, and 12
    // March, which is shown, must not get a fourth.
    QStandardItemModel* model = Page().TodayEventViewFrame()->Model();
    QStringList days;
    for (int group = 0; group < model->rowCount(); ++group)
        for (int row = 0; row < model->item(group)->rowCount(); ++row)
            if (model->item(group)->child(row, 0)->data(TTodayEventTaskViewBaseFrame::RecordIDRole).toInt() == key)
                days << model->item(group)->text();
    EXPECT_EQ(days, QStringList({QStringLiteral("Today (Tuesday)"), QStringLiteral("Tomorrow (Wednesday)")}));
}

// Column 0 is the check box and column 1 the subject. A click on the box changes the state without
// opening the task, while a click on the subject opens it.
TEST_F(TodayFormTest, TheTaskCheckBoxReopensACompletedTaskAndMarkCompleteLeavesItAlone)
{
    const int32_t done = NewTask(QStringLiteral("Done"), TTaskState::tsCompleted);
    const int32_t open = NewTask(QStringLiteral("Open"), TTaskState::tsNotStarted);
    // Set before the page is made, which takes its view type from this option.
    General()->SetTodayTaskGridViewType(TGridViewType::gvtTable);
    TTodayTaskViewFrame* frame = Page().TodayTaskViewFrame();
    ASSERT_EQ(frame->GetGridViewType(), TGridViewType::gvtTable);
    QTreeView* view = frame->grdInfo();
    QModelIndex box = RowOf(view, done, 0);
    ASSERT_TRUE(box.isValid());
    EXPECT_EQ(box.data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_TRUE(box.siblingAtColumn(1).data(Qt::FontRole).value<QFont>().strikeOut()) << "drawn struck out";

    MouseClick(view->viewport(), CenterOf(view, box));
    EXPECT_EQ(StoredState(done), TTaskState::tsNotStarted);
    EXPECT_TRUE(FOpener->Calls.isEmpty()) << "the box does not open the task";
    // The index is looked up again because the list is rebuilt after the state was stored.
    box = RowOf(view, done, 0);
    EXPECT_EQ(box.data(Qt::CheckStateRole).toInt(), Qt::Unchecked) << "the list follows";

    // Mark Complete on the open one completes it; on a completed one it does nothing.
    MouseMove(view->viewport(), CenterOf(view, RowOf(view, open, 1)));
    // The command works on the selected row, which the mouse move above has chosen. The second
    // call meets the same task now completed and must not reopen it, as the check box would.
    frame->MarkAsCompleted();
    EXPECT_EQ(StoredState(open), TTaskState::tsCompleted);
    frame->MarkAsCompleted();
    EXPECT_EQ(StoredState(open), TTaskState::tsCompleted);

    // A click on the subject opens the task.
    MouseClick(view->viewport(), CenterOf(view, RowOf(view, open, 1)));
    // Comparing the whole list also shows that none of the earlier clicks and commands opened a
    // task.
    EXPECT_EQ(FOpener->Calls, QStringList{QStringLiteral("edit %1").arg(open)});

    // The two view types use different widgets, tlList for the tree and grdInfo for the table, and
    // exactly the chosen one is visible.
    frame->SetGridViewType(TGridViewType::gvtTree);
    EXPECT_TRUE(frame->tlList()->isVisible());
    EXPECT_FALSE(frame->grdInfo()->isVisible());
    EXPECT_TRUE(RowOf(frame->tlList(), open).isValid());
}

namespace {

// A task's stored parent and order.
struct TStoredPlace {
    int32_t ParentID;
    double Order;
    // The order is compared exactly. That is intended: a task that was not moved keeps the very
    // same value.
    bool operator==(const TStoredPlace&) const = default;
};

// Reads the place from an object created by key, so a test sees what was stored and not what the
// tree displays.
TStoredPlace StoredPlace(int32_t AKey)
{
    TDomainObjectPtr<> object = TTask::ClassType()->Create(AKey, false);
    auto* task = static_cast<TTask*>(object.get());
    return {task->ParentID(), task->Order()};
}

// Two top-level tasks A and B and a parent P with the subtask C, all due
// tomorrow, in the Today tree (expanded).
class TodayTaskTreeDragTest : public TodayFormTest {
protected:
    // The tasks are made in the order A, B, P, C, which gives the order the tests expect. The view
    // type is set before the page is made, and the places are recorded last, before any drop is
    // tried.
    void SetUp() override
    {
        TodayFormTest::SetUp();
        A = NewTask(QStringLiteral("A"), TTaskState::tsNotStarted);
        B = NewTask(QStringLiteral("B"), TTaskState::tsNotStarted);
        P = NewTask(QStringLiteral("P"), TTaskState::tsNotStarted);
        C = NewTask(QStringLiteral("C"), TTaskState::tsNotStarted, P);
        General()->SetTodayTaskGridViewType(TGridViewType::gvtTree);
        Frame = Page().TodayTaskViewFrame();
        // C must be visible for the rows to be laid out as a user would see them while dragging.
        Frame->tlList()->expandAll();
        for (int32_t key : {A, B, P, C})
            Before.insert(key, StoredPlace(key));
    }
    // NullID gives an invalid index, which is how a drop onto empty space is described.
    QModelIndex Node(int32_t AKey) const { return AKey == NullID ? QModelIndex() : RowOf(Frame->tlList(), AKey); }
    // The top-level rows of the tasks made here, in the tree's order (the
    // fixture's tasks without due date follow them).
    QStringList TopLevel() const
    {
        QStringList names;
        for (int row = 0; row < Frame->Model()->rowCount(); ++row) {
            const QString name = Frame->Model()->item(row)->text();
            // The tasks made here have names of one letter; that is how they are told from the
            // fixture's own tasks.
            if (name.size() == 1)
                names << name;
        }
        return names;
    }
    // The drop rule of task trees over the Today tree's rows, as if unsorted.
    bool UnsortedDrop(int32_t ASource, int32_t ATarget, bool AAlt, bool APerform)
    {
        // The false after the model says that the tree is not sorted. The frame passes its own
        // sorting and would refuse each drop, so the rule is called directly here.
        return TTaskTreeDrop::Test(TTask::InfoClass(), Frame->Model(), false, Node(ASource), Node(ATarget), AAlt,
                                   APerform, [this](const QModelIndex& ANode) { return Frame->RecordIDOf(ANode); });
    }

    int32_t A = NullID, B = NullID, P = NullID, C = NullID;
    // Borrowed from the page and valid until the base fixture's TearDown() destroys it.
    TTodayTaskViewFrame* Frame = nullptr;
    QHash<int32_t, TStoredPlace> Before;
};

} // namespace

TEST_F(TodayTaskTreeDragTest, TheSortedTreeTakesNoDropAndNothingMoves)
{
    ASSERT_EQ(Frame->GetGridViewType(), TGridViewType::gvtTree);
    ASSERT_EQ(TopLevel(), (QStringList{"A", "B", "P"}));
    // Otherwise the cases with a subtask would be refused for being top-level tasks in the wrong
    // place, and prove nothing.
    ASSERT_TRUE(Node(C).parent().isValid()) << "the subtask sits under its parent";
    EXPECT_TRUE(Frame->tlList()->dragEnabled());
    EXPECT_TRUE(Frame->tlList()->viewport()->acceptDrops());
    // This is why all drops below are refused: in a tree sorted by date a task dropped elsewhere
    // would jump back.
    EXPECT_TRUE(Frame->TreeSorted()) << "by the due date, then the tasks' order";
    const struct {
        const char* Name;
        int32_t Source, Target;
        bool Alt;
    } cases[] = {
        {"a top-level task before another", B, A, false},
        {"a top-level task after another (Alt)", A, B, true},
        {"onto empty space", A, NullID, false},
        {"a subtask", C, A, false},
        {"a task with subtasks", P, A, false},
        {"onto a subtask", A, C, false},
        {"onto itself", A, A, false},
    };
    // Each drop is tried twice, first as a question while dragging and then as a drop to be
    // performed. Both must be refused. DropTest() takes the target first and the source second.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_FALSE(Frame->DropTest(Node(c.Target), c.Source, c.Alt, false));
        EXPECT_FALSE(Frame->DropTest(Node(c.Target), c.Source, c.Alt, true));
    }
    // A drop that did not come from the tree is taken and changes nothing.
    auto* mime = new QMimeData;
    mime->setData(TTodayTaskViewFrame::DragMimeType(), QByteArray::number(B));
    // The event is built by hand with no drag running, so it has no source widget even though the
    // data carry a valid task key.
    QDropEvent drop(QPointF(Frame->tlList()->visualRect(Node(A)).center()), Qt::MoveAction, mime, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(Frame->tlList()->viewport(), &drop);
    // The event does not own its data, so they are deleted here after the event was handled.
    delete mime;
    for (int32_t key : {A, B, P, C})
        EXPECT_EQ(StoredPlace(key), Before.value(key)) << "task " << key;
    EXPECT_EQ(StoredPlace(C).ParentID, P);
    EXPECT_EQ(TopLevel(), (QStringList{"A", "B", "P"}));
    EXPECT_TRUE(Node(C).parent().isValid());
}

// The drop rule the tree shares with every task tree, over the Today tree's
// rows: which drops it allows and what a drop stores.
TEST_F(TodayTaskTreeDragTest, TheTaskTreeDropRuleOverTheTodayRows)
{
    // The rows start as A, B, P. Without Alt the source goes before the target, with Alt after it.
    // "A before B" and "B after A" are the places they already have, so there is nothing to do and
    // the drop is refused; "A onto empty space" puts it behind P.
    const struct {
        const char* Name;
        int32_t Source, Target;
        bool Alt, Allowed;
    } cases[] = {
        {"B before A", B, A, false, true},
        {"A after B (Alt)", A, B, true, true},
        {"A onto empty space: after the last", A, NullID, false, true},
        {"A before B: already there", A, B, false, false},
        {"B after A (Alt): already there", B, A, true, false},
        {"a subtask", C, A, false, false},
        {"a task with subtasks", P, A, false, false},
        {"onto a subtask", A, C, false, false},
        {"onto a task with subtasks", A, P, false, false},
        {"onto itself", A, A, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The last argument is false: the rule is asked but must not store anything, which the
        // loop below confirms.
        EXPECT_EQ(UnsortedDrop(c.Source, c.Target, c.Alt, false), c.Allowed);
    }
    for (int32_t key : {A, B, P, C})
        EXPECT_EQ(StoredPlace(key), Before.value(key)) << "testing stores nothing";

    // Performed: B goes before A, keeps its parent (none), and the rest stay.
    ASSERT_TRUE(UnsortedDrop(B, A, false, true));
    // The new order is compared and not its value, since only the position relative to A matters.
    EXPECT_LT(StoredPlace(B).Order, StoredPlace(A).Order);
    EXPECT_EQ(StoredPlace(B).ParentID, NullID);
    EXPECT_EQ(StoredPlace(C), Before.value(C));
    // The rule stored the task without going through the frame, so the frame has to read its rows
    // again.
    Frame->Refresh();
    EXPECT_EQ(TopLevel(), (QStringList{"B", "A", "P"})) << "the tree reads the new order";
}

TEST_F(TodayFormTest, TheWelcomePanelShowsForANewUserOfAFileWithoutHolidays)
{
    struct TCase {
        const char* Name;
        bool FirstTime;
        bool Holiday;
        bool Shown;
    };
    // The holiday case has to come last, because the event it makes stays in the file and would
    // hide the panel in the cases after it.
    const TCase cases[] = {
        {"new user, no holiday", true, false, true},
        {"closed before", false, false, false},
        {"holidays there", true, true, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TOptions::Sole()->SetFirstTimeToUse(c.FirstTime);
        if (c.Holiday)
            NewEvent(QStringLiteral("New Year"), At(1, 1), At(1, 2), [](TEvent& AEvent) {
                AEvent.SetWholeDayFlag(true);
                AEvent.SetLabelID(12);
            });
        // The earlier page is dropped so that each case sees a page made with its own option and
        // data.
        FPage.reset();
        EXPECT_EQ(Page().pnlWelcome()->isVisible(), c.Shown);
    }
    // The options are a singleton that the other tests read too, so the flag is set back.
    TOptions::Sole()->SetFirstTimeToUse(true);
}

// The welcome caption is bold and larger than the page's font, and shows whole.
TEST_F(TodayFormTest, TheWelcomeCaptionIsBoldAndLargerThanThePagesFont)
{
    TOptions::Sole()->SetFirstTimeToUse(true);
    TTodayForm& page = Page();
    ASSERT_TRUE(page.pnlWelcome()->isVisible());
    const QFont caption = page.pnlWelcomeCaption()->font();
    EXPECT_TRUE(caption.bold());
    // QFontInfo gives the size really used in pixels. QFont's own pixelSize() is -1 for a font set
    // in points and could not be compared.
    EXPECT_GT(QFontInfo(caption).pixelSize(), QFontInfo(page.font()).pixelSize());
    EXPECT_GE(page.pnlWelcomeCaption()->height(), QFontMetrics(caption).height());
    // A label narrower than its text would cut the caption off, so the drawn width is measured
    // with the caption's own bold font.
    EXPECT_GE(page.pnlWelcomeCaption()->width(), QFontMetrics(caption).horizontalAdvance(page.pnlWelcomeCaption()->text()));
}

TEST_F(TodayFormTest, ImportingHolidaysRefreshesAndClosingTheWelcomeEndsIt)
{
    TOptions::Sole()->SetFirstTimeToUse(true);
    int imports = 0;
    // The call returns the importer that was set before. This one refers to local variables, so
    // the old one must be put back before the test ends.
    TTodayForm::THolidayImporter old = TTodayForm::SetHolidayImporter([&](bool& ARemind, QWidget*) {
        ++imports;
        NewEvent(QStringLiteral("Holiday today"), At(3, 10), At(3, 11), [](TEvent& AEvent) {
            AEvent.SetWholeDayFlag(true);
            AEvent.SetLabelID(12);
        });
        ARemind = false;
        return true;
    });
    TTodayForm& page = Page();
    ASSERT_TRUE(page.pnlWelcome()->isVisible());
    page.btnImportHolidays()->click();
    EXPECT_EQ(imports, 1);
    EXPECT_TRUE(page.pnlWelcome()->isVisible()) << "stays until closed";
    // One group means today with the new holiday; days without events get none. The importer
    // stored the event after the page was filled, so the group can come only from a refresh.
    EXPECT_EQ(page.TodayEventViewFrame()->Model()->rowCount(), 1) << "the page was refreshed";
    page.btnCloseWelcome()->click();
    EXPECT_FALSE(page.pnlWelcome()->isVisible());
    // Closing the panel is what clears the flag; importing alone has left the panel in place.
    EXPECT_FALSE(TOptions::Sole()->FirstTimeToUse());
    TTodayForm::SetHolidayImporter(old);
    TOptions::Sole()->SetFirstTimeToUse(true);
}

TEST_F(TodayFormTest, TheSplitterRatioIsStoredAndComesBack)
{
    TOptions::Sole()->SetTodayEventWidthPercent(0.6);
    QSplitter* splitter = Page().spltrTask();
    const int width = splitter->width();
    ASSERT_GT(width, 0);
    // A few pixels are allowed for the handle and for rounding.
    EXPECT_NEAR(Page().pnlEvent()->width(), width * 0.6, 8);
    // the user drags the handle to a third
    splitter->setSizes({width / 3, width - width / 3 - splitter->handleWidth()});
    // setSizes() does not emit splitterMoved(), which Qt sends when a user drags the handle. It is
    // emitted by hand so that the page stores the new share.
    emit splitter->splitterMoved(width / 3, 1);
    EXPECT_NEAR(TOptions::Sole()->TodayEventWidthPercent(), 0.33, 0.02);
    FPage.reset();
    // This is a new page, so the third can come only from the stored option.
    EXPECT_NEAR(Page().pnlEvent()->width(), Page().spltrTask()->width() / 3.0, 8);
    TOptions::Sole()->SetTodayEventWidthPercent(0.6);
}

// The main window makes the page, places it in its client area and only then
// shows it: the stored share is what the lists show at the page's real size,
// start after start, and a share the user drags is shown to the pixel at the
// next start.
TEST_F(TodayFormTest, TheStoredShareIsShownAsGivenStartAfterStart)
{
    TOptions::Sole()->SetTodayEventWidthPercent(0.4137);
    QWidget client;
    client.resize(900, 500);
    client.show();
    QApplication::processEvents();
    // Repeats what the main window does: the page is made without a parent, put into the client
    // area, given its size and shown last. The caller owns the page and has to let go of it before
    // the client is destroyed.
    const auto start = [&client] {
        std::unique_ptr<TTodayForm> page(TqvBaseForm::Create<TTodayForm>(nullptr));
        page->setParent(&client, Qt::Widget);
        page->setGeometry(0, 0, client.width(), client.height());
        page->show();
        QApplication::processEvents();
        return page;
    };
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        std::unique_ptr<TTodayForm> page = start();
        const int width = page->spltrTask()->width();
        // The width is rounded to the nearest pixel. For a splitter 900 wide, 900 * 0.4137 =
        // 372.33 gives 372.
        EXPECT_EQ(page->pnlEvent()->width(), static_cast<int>(std::lround(width * 0.4137)));
        page.reset();
        // Closing an untouched page must not write the share back from the pixels. 372 / 900 is
        // 0.4133, so the stored value would drift with each start.
        EXPECT_DOUBLE_EQ(TOptions::Sole()->TodayEventWidthPercent(), 0.4137);
    }
    // the user drags the handle: the next start shows that very width, also
    // one whose share, a fraction of the width, does not multiply back to it
    // exactly
    int dragged = 0;
    {
        std::unique_ptr<TTodayForm> page = start();
        QSplitter* splitter = page->spltrTask();
        const int width = splitter->width();
        dragged = width / 3;
        // Looks for a width whose share does not survive truncation, as 49 * (1.0 / 49) comes out
        // just under 1 in a double. With such a width a page that truncated instead of rounding
        // would show one pixel less.
        while (static_cast<int>(width * (static_cast<double>(dragged) / width)) == dragged)
            ++dragged;
        // Both panes and the handle together fill the splitter, so Qt has no reason to adjust the
        // sizes.
        splitter->setSizes({dragged, splitter->width() - dragged - splitter->handleWidth()});
        emit splitter->splitterMoved(dragged, 1);
    }
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        // The width must hold over three starts, so neither showing nor closing the page may
        // change the share.
        EXPECT_EQ(start()->pnlEvent()->width(), dragged);
    }
    TOptions::Sole()->SetTodayEventWidthPercent(0.6);
}

// The splitter between the lists paints in the skin's splitter colour, from
// the start and again after every skin change.
TEST_F(TodayFormTest, TheSplitterTakesTheSkinsSplitterColour)
{
    auto handleColor = [this] {
        // handle(0) of a QSplitter is never shown; handle(1) is the one between the two panes.
        QSplitterHandle* handle = Page().spltrTask()->handle(1);
        return handle->grab().toImage().pixelColor(handle->width() / 2, handle->height() - 2);
    };
    const QColor plain = handleColor();
    EXPECT_EQ(plain, TGraphicsUtils::ColorToQColor(TqvOfficeColors::GetSplitterColor()));
    {
        // The skin lasts until the end of this block. The page is the same before, during and
        // after it, so the handle has to follow both changes on its own.
        TTestSkin skin("[Palette]\r\nWindow=#dfe8f6\r\n[Colors]\r\nSizeGripArea=#7090c0\r\n");
        EXPECT_EQ(handleColor(), QColor(QStringLiteral("#7090c0")));
    }
    EXPECT_EQ(handleColor(), plain);
}

// The page asks which list to print. Cancel gives no component at all, and OK with the dialog's
// preset choice gives the list of events.
TEST_F(TodayFormTest, PrintingAsksEventsOrTasksAndCancelPrintsNothing)
{
    TTodayForm& page = Page();
    DialogAnswer = mrCancel;
    EXPECT_EQ(page.GetComponentToPrint(false), nullptr);
    DialogAnswer = mrOk;
    EXPECT_EQ(page.GetComponentToPrint(true), page.TodayEventViewFrame()->grdInfo());
    // The question is asked anew each time, also after a cancel.
    EXPECT_EQ(Dialogs.size(), 2);
}

TEST_F(TodayFormTest, TheNewRecordCommandsAndTheirInitialisers)
{
    TTodayForm& page = Page();
    page.NewTask();
    ASSERT_EQ(FOpener->Calls.last(), QStringLiteral("new TTask"));
    TDomainObjectPtr<TTask> task = TTask::Create(NullID, false);
    // The editor would run this on its new record. Both times come out as midnight of 10 March
    // although the clock says 15:00, so the task gets a day and not an hour.
    FOpener->Init(task.get());
    EXPECT_EQ(task->StartTime(), At(3, 10));
    EXPECT_EQ(task->EndTime(), At(3, 10));

    page.NewWholeDayEvent();
    TDomainObjectPtr<> object = TEvent::ClassType()->Create(NullID, false);
    auto* event = static_cast<TEvent*>(object.get());
    // Init now holds the initialiser of the latest command; it has to be run before the next
    // command replaces it.
    FOpener->Init(event);
    EXPECT_TRUE(event->WholeDayFlag());
    EXPECT_EQ(event->RemindBeforeMinutes(), TOptions::Sole()->DefaultRemindAllDayEventBeforeMinutes());

    page.NewRecurrenceEvent();
    FOpener->Init(event);
    // The same event object is used again, and the exact pattern is left open: what matters is
    // that the event repeats.
    EXPECT_NE(event->RecurrencePattern(), TRecurrencePattern::rpOnce);
}

namespace {

// The main window as the navigators see it: it makes the pages through the
// registry and records what it is told.
class TFakeListener : public IWorkPageNavigatorListener {
public:
    // The listener owns the pages it made, and Current points to one of them, so no page may be
    // used after the listener is gone.
    ~TFakeListener() override { qDeleteAll(Pages); }
    IWorkPageForm* ShowWorkPageOfClass(TWorkPageFormClass APageClass) override
    {
        Classes << APageClass->ClassName();
        // The page is made through its class like in the program, but without a parent; it is kept
        // in Pages so that it is deleted later.
        IWorkPageForm* page = APageClass->CreateWorkPage(nullptr);
        Pages << page->WorkPageWidget();
        Current = page;
        return page;
    }
    void WorkPageShown() override { ++Shown; }
    IWorkPageForm* CurrWorkPage() const override { return Current; }
    // The remaining answers are the simplest that let a navigator go on: no active navigator, data
    // in order, nothing to save.
    IWorkPageNavigator* GetActiveWorkPageNavigator() override { return nullptr; }
    bool CheckCurrWorkPageData(QString&) override { return true; }
    void SaveCurrWorkPageData() override {}
    void SetCurrWorkPageCaption(const QString& ACaption) override { Captions << ACaption; }

    QStringList Classes, Captions;
    QList<QWidget*> Pages;
    IWorkPageForm* Current = nullptr;
    int Shown = 0;
};

// Sets the user's first day of the week for a test and puts the one found back.
class TFirstDayOfWeekKeeper {
public:
    // The value found is read in the initialiser list, before the body replaces it.
    explicit TFirstDayOfWeekKeeper(int ADay) : FFound(TOptions::Sole()->GetFirstDayOfWeek())
    {
        TOptions::Sole()->SetFirstDayOfWeek(ADay);
    }
    ~TFirstDayOfWeekKeeper() { TOptions::Sole()->SetFirstDayOfWeek(FFound); }
    // A copy would put the old value back a second time, possibly in the middle of another test.
    TFirstDayOfWeekKeeper(const TFirstDayOfWeekKeeper&) = delete;
    TFirstDayOfWeekKeeper& operator=(const TFirstDayOfWeekKeeper&) = delete;

private:
    int FFound;
};

class CalendarNavigatorTest : public TodayFormTest {
protected:
    void TearDown() override
    {
        // The navigator goes before the listener it points to, and the listener takes its pages
        // along while the base fixture is still set up.
        FNavigator.reset();
        FListener.reset();
        TodayFormTest::TearDown();
    }
    // Each call replaces the navigator and then the listener, so a reference from an earlier call
    // is dangling and the new listener's lists start empty.
    TCalendarsNavigatorFrame& Navigator(TCreateNavigatorKind AKind)
    {
        TNavBarPanelInfo info;
        info.CreateNavigatorKind = AKind;
        FNavigator.reset(TWorkPageFormRegistry::CreateNavigator(info, nullptr));
        auto* navigator = dynamic_cast<TCalendarsNavigatorFrame*>(FNavigator.get());
        EXPECT_NE(navigator, nullptr);
        FListener = std::make_unique<TFakeListener>();
        navigator->SetListener(FListener.get());
        FNavigator->resize(220, 500);
        FNavigator->show();
        return *navigator;
    }
    // Storing the kind does not reach an open pane; the notification does. Called before
    // Navigator() it just decides what the new pane starts with.
    void SetSavedKind(TCalendarViewKind AKind)
    {
        General()->SetCalendarViewKind(AKind);
        TOptionsNotificationMgr::Sole()->OptionsModified({TOptionsKind::okCalendarViewKind});
    }
    std::unique_ptr<QWidget> FNavigator;
    std::unique_ptr<TFakeListener> FListener;
};

} // namespace

TEST_F(CalendarNavigatorTest, ActivatingAGroupShowsItsPageWithItsCaptionAndTitle)
{
    struct TCase {
        TCreateNavigatorKind Kind;
        const char* PageClass;
        const char* Caption;
        const char* Title;
        TWorkPageKind Answer;
    };
    // The title has a leading space, which is part of the text and is compared with it.
    const TCase cases[] = {
        {TCreateNavigatorKind::cnkCalendars, "TCalendarForm", "Calendar", " My Calendar", TWorkPageKind::wpkCalendar},
        {TCreateNavigatorKind::cnkToday, "TTodayForm", "Today", " Today", TWorkPageKind::wpkToday},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.PageClass);
        TCalendarsNavigatorFrame& navigator = Navigator(c.Kind);
        EXPECT_FALSE(navigator.tvCalendars()->isVisible()) << "the choice is hidden";
        navigator.ActivateWorkPage();
        // The listener is new for each case, so the list holds this one activation.
        EXPECT_EQ(FListener->Classes, QStringList{QLatin1String(c.PageClass)});
        EXPECT_EQ(FListener->Captions, QStringList{QLatin1String(c.Caption)});
        EXPECT_EQ(FListener->Shown, 1);
        EXPECT_EQ(navigator.CalendarNavigatorFrame()->pnlActionSepBar()->text(), QLatin1String(c.Title));
        // Both start with values that neither case expects, so an answer that is not filled in
        // fails the checks.
        TWorkPageKind kind = TWorkPageKind::wpkInfo;
        int32_t id = NullID;
        navigator.GetCurrWorkPage(kind, id);
        EXPECT_EQ(kind, c.Answer);
        // Both groups show events, so both name the event type whatever page is current.
        EXPECT_EQ(id, TEvent::InfoClass()->InfoTypeID());
    }
}

TEST_F(CalendarNavigatorTest, TheNewRecordLinksRunOnTheCurrentPage)
{
    TCalendarsNavigatorFrame& navigator = Navigator(TCreateNavigatorKind::cnkToday);
    // The links act on the listener's current page, so a page has to be activated before one is
    // triggered.
    navigator.ActivateWorkPage();
    navigator.CalendarNavigatorFrame()->Action(QStringLiteral("actNewTask"))->trigger();
    EXPECT_EQ(FOpener->Calls, QStringList{QStringLiteral("new TTask")});
    EXPECT_TRUE(navigator.CalendarNavigatorFrame()->Action(QStringLiteral("actNewEvent"))->isEnabled());
}

TEST_F(CalendarNavigatorTest, AFailingCommandIsReportedAndThePagesStay)
{
    QStringList reported;
    // Stands in for the program's report of errors. It writes to a local list, so it is taken away
    // again before the test ends.
    TUIUtils::SetExceptionHandler([&](std::exception_ptr AError) {
        try {
            std::rethrow_exception(AError);
        } catch (const std::exception& e) {
            reported << QString::fromUtf8(e.what());
        }
    });
    FOpener->Fail = true;
    // The importer fails as well, so one test covers the pane's link, a label on the page and a
    // button.
    TTodayForm::THolidayImporter old = TTodayForm::SetHolidayImporter(
        [](bool&, QWidget*) -> bool { throw std::runtime_error("the holiday file is damaged"); });

    TCalendarsNavigatorFrame& navigator = Navigator(TCreateNavigatorKind::cnkToday);
    navigator.ActivateWorkPage();
    navigator.CalendarNavigatorFrame()->Action(QStringLiteral("actNewTask"))->trigger();
    // This page belongs to the fixture and is not the one the navigator's listener made; the
    // pane's command ran on the other.
    TTodayForm& page = Page();
    MouseClick(page.lblNewEvent(), QPoint(2, 2));
    page.btnImportHolidays()->click();

    TTodayForm::SetHolidayImporter(old);
    FOpener->Fail = false;
    TUIUtils::SetExceptionHandler(nullptr);
    // The order is that of the three commands. Each error arrives once, and a failure does not
    // keep the next command from running.
    EXPECT_EQ(reported, (QStringList{QStringLiteral("the data file is locked"), QStringLiteral("the data file is locked"),
                                     QStringLiteral("the holiday file is damaged")}));
    // The opener throws before it records, so an entry here would mean that a request got through.
    EXPECT_TRUE(FOpener->Calls.isEmpty());
    EXPECT_TRUE(page.isVisible());
}

TEST_F(CalendarNavigatorTest, TheCalendarOptionsFollowTheSavedViewKind)
{
    // Compressing the weekend is disabled in a week that starts on Sunday, so the test sets
    // Monday, which is 1.
    const TFirstDayOfWeekKeeper firstDay(1);
    General()->SetWeekViewShowAs1Column(true);
    // Week and month get opposite settings, so the box shows which of the two the pane reads after
    // the kind changes.
    General()->SetWeekViewCompressWeekEnd(true);
    General()->SetMonthViewCompressWeekEnd(false);
    SetSavedKind(TCalendarViewKind::cvkWeek);
    TCalendarNavigatorFrame* pane = Navigator(TCreateNavigatorKind::cnkCalendars).CalendarNavigatorFrame();
    EXPECT_TRUE(pane->rb1Column()->isVisible());
    EXPECT_TRUE(pane->rb1Column()->isChecked());
    EXPECT_TRUE(pane->cbCompressWeekEnd()->isChecked());
    // The box stands below the two radio buttons as long as they are shown. In the month kind they
    // are gone and it moves up to 4.
    EXPECT_GT(pane->cbCompressWeekEnd()->y(), pane->rb2Columns()->geometry().bottom());

    // Two columns disable compressing, one enables it again.
    pane->rb2Columns()->click();
    EXPECT_FALSE(pane->cbCompressWeekEnd()->isEnabled());
    // A click on the radio button stores the choice at once, without a separate save.
    EXPECT_FALSE(General()->WeekViewShowAs1Column());
    pane->rb1Column()->click();
    EXPECT_TRUE(pane->cbCompressWeekEnd()->isEnabled());

    // Week to month: the radios go, the box moves to the top with the month's setting.
    SetSavedKind(TCalendarViewKind::cvkMonth);
    EXPECT_FALSE(pane->rb1Column()->isVisible());
    EXPECT_EQ(pane->cbCompressWeekEnd()->y(), 4);
    EXPECT_FALSE(pane->cbCompressWeekEnd()->isChecked());
    EXPECT_FALSE(pane->cbIncludeTasksInCalendar()->isVisible());

    SetSavedKind(TCalendarViewKind::cvkYear);
    EXPECT_TRUE(pane->cbAllDayEventsOnly()->isVisible());
    EXPECT_FALSE(pane->cbCompressWeekEnd()->isVisible());
    // Set back to the day kind, so that the changed kind is not left behind.
    SetSavedKind(TCalendarViewKind::cvkDay);
}

// The keyboard in the pane's options of the today page and of each kind of
// calendar view: every label's letter leads to its box, no letter is taken
// twice.
TEST_F(CalendarNavigatorTest, EveryLetterOfTheOptionsLeadsToItsBoxAndNoLetterIsTakenTwice)
{
    const TFirstDayOfWeekKeeper firstDay(1);
    {
        // The reference is good until the next Navigator() call, so this check is finished before
        // the calendar pane is made.
        TCalendarsNavigatorFrame& today = Navigator(TCreateNavigatorKind::cnkToday);
        ShowActive(&today);
        EXPECT_EQ(KeyboardWalk::WindowFaults(&today), QStringList());
    }
    TCalendarsNavigatorFrame& calendars = Navigator(TCreateNavigatorKind::cnkCalendars);
    ShowActive(&calendars);
    // The checker calls this function with its own check, which is run once in each of the six
    // kinds. The kind decides which options are visible, so one look at the pane would miss most
    // letters.
    const QStringList faults = KeyboardWalk::WindowFaults(&calendars, [&](const std::function<void()>& ACheck) {
        for (const TCalendarViewKind kind : {TCalendarViewKind::cvkDay, TCalendarViewKind::cvkWeek,
                                             TCalendarViewKind::cvkMonth, TCalendarViewKind::cvkWorkWeek,
                                             TCalendarViewKind::cvkYear, TCalendarViewKind::cvkTimeGrid}) {
            SetSavedKind(kind);
            // Options are shown and hidden by the change of kind; the events are processed so that
            // the check meets the settled layout.
            QCoreApplication::processEvents();
            ACheck();
        }
    });
    EXPECT_EQ(faults, QStringList());
    SetSavedKind(TCalendarViewKind::cvkDay);
}

// In a week that starts on Sunday, Saturday and Sunday are no neighbours and
// cannot share a cell or column: the compress box shows disabled in the week
// and month kinds, and is enabled again when the week starts on Monday.
TEST_F(CalendarNavigatorTest, CompressingTheWeekendIsOfferedOnlyWhenTheWeekDoesNotStartOnSunday)
{
    // 7 is Sunday and 1 is Monday in this option.
    const TFirstDayOfWeekKeeper firstDay(7);
    // Two columns would disable the box too, so one column is set to leave the first day as the
    // reason.
    General()->SetWeekViewShowAs1Column(true);
    SetSavedKind(TCalendarViewKind::cvkMonth);
    TCalendarNavigatorFrame* pane = Navigator(TCreateNavigatorKind::cnkCalendars).CalendarNavigatorFrame();
    EXPECT_TRUE(pane->cbCompressWeekEnd()->isVisible());
    EXPECT_FALSE(pane->cbCompressWeekEnd()->isEnabled());
    SetSavedKind(TCalendarViewKind::cvkWeek);
    EXPECT_FALSE(pane->cbCompressWeekEnd()->isEnabled());
    pane->rb2Columns()->click();
    pane->rb1Column()->click();
    // Choosing one column normally enables the box; the first day of the week has to win over
    // that.
    EXPECT_FALSE(pane->cbCompressWeekEnd()->isEnabled()) << "one column does not enable it on a Sunday week";

    // The options change the first day: the box follows.
    TOptions::Sole()->SetFirstDayOfWeek(1);
    // The first day belongs to the calendar options, a different kind of change from the saved
    // view kind, and the pane must follow it as well.
    TOptionsNotificationMgr::Sole()->OptionsModified({TOptionsKind::okCalendar});
    EXPECT_TRUE(pane->cbCompressWeekEnd()->isEnabled());
    // No notification follows this line; the one sent by SetSavedKind() below makes the pane look
    // at the first day again.
    TOptions::Sole()->SetFirstDayOfWeek(7);
    SetSavedKind(TCalendarViewKind::cvkMonth);
    EXPECT_FALSE(pane->cbCompressWeekEnd()->isEnabled());
    SetSavedKind(TCalendarViewKind::cvkDay);
}

// The compress box says what the view shows: in a week that starts on
// Sunday, Saturday and Sunday stand apart whatever the stored choice, so the
// box shows unticked (and disabled); the stored choice stays, and shows again
// when the week starts on Monday.
TEST_F(CalendarNavigatorTest, TheCompressBoxShowsWhatTheViewShows)
{
    const TFirstDayOfWeekKeeper firstDay(7);
    General()->SetWeekViewShowAs1Column(true);
    // Both stored choices are true, so an unticked box can come only from the first day of the
    // week.
    General()->SetWeekViewCompressWeekEnd(true);
    General()->SetMonthViewCompressWeekEnd(true);
    SetSavedKind(TCalendarViewKind::cvkMonth);
    TCalendarNavigatorFrame* pane = Navigator(TCreateNavigatorKind::cnkCalendars).CalendarNavigatorFrame();
    QCheckBox* box = pane->cbCompressWeekEnd();
    // Asks the scheduler's own layout whether the weekend is compressed, so the box is compared
    // with what the view would draw. Compressing is not set in the options here and keeps its
    // default.
    auto compressed = [](int AFirstDay, TSchedulerViewKind AKind) {
        TSchedulerLayoutParams params;
        params.Kind = AKind;
        params.Options.FirstDayOfWeek = AFirstDay;
        params.Options.WeekOneColumn = true;
        const int32_t day = TSchedulerLayout::DayOf(EncodeDate(2026, 3, 11));
        params.Days = {day - 10, day + 20};
        const TSchedulerLayout layout = TSchedulerLayout::Make(params, {}, QRectF(0, 0, 700, 500));
        // Collects the different cell sizes, rounded to whole pixels so that fractions do not
        // count as new ones. Seven equal days give one size; a weekend sharing one day's room adds
        // a second.
        QSet<QString> sizes;
        for (const TSchedulerCell& cell : layout.Cells())
            sizes << QStringLiteral("%1x%2").arg(std::lround(cell.Rect.width())).arg(std::lround(cell.Rect.height()));
        return sizes.size() > 1; // the weekend's two days share one day's room
    };
    for (TCalendarViewKind kind : {TCalendarViewKind::cvkMonth, TCalendarViewKind::cvkWeek}) {
        SCOPED_TRACE(static_cast<int>(kind));
        SetSavedKind(kind);
        const TSchedulerViewKind view =
            kind == TCalendarViewKind::cvkMonth ? TSchedulerViewKind::svkMonth : TSchedulerViewKind::svkWeek;
        EXPECT_FALSE(compressed(7, view)) << "a Sunday week shows Saturday and Sunday apart";
        EXPECT_FALSE(box->isChecked());
        EXPECT_FALSE(box->isEnabled());
        // On a Monday week the same stored choice shows again, with no click on the box in
        // between.
        TOptions::Sole()->SetFirstDayOfWeek(1);
        TOptionsNotificationMgr::Sole()->OptionsModified({TOptionsKind::okCalendar});
        EXPECT_TRUE(compressed(1, view));
        EXPECT_TRUE(box->isChecked());
        EXPECT_TRUE(box->isEnabled());
        // Sunday is set again so that the next kind starts from the same state as this one.
        TOptions::Sole()->SetFirstDayOfWeek(7);
        TOptionsNotificationMgr::Sole()->OptionsModified({TOptionsKind::okCalendar});
        EXPECT_FALSE(box->isChecked());
    }
    // The box was unticked and ticked several times by the pane itself; none of that may be stored
    // as the user's choice.
    EXPECT_TRUE(General()->MonthViewCompressWeekEnd()) << "the stored choice stays";
    EXPECT_TRUE(General()->WeekViewCompressWeekEnd());
    SetSavedKind(TCalendarViewKind::cvkDay);
}

// At the navigation pane's default width (196 pixels, less a scroll bar) the
// Today and Calendar panes need no side scrolling, and every link, check box
// and radio button shows its whole caption, in every calendar view kind.
TEST_F(CalendarNavigatorTest, EveryCaptionFitsTheNavigationPanesDefaultWidth)
{
    struct TCase {
        TCreateNavigatorKind Kind;
        TCalendarViewKind SavedKind;
    } cases[] = {{TCreateNavigatorKind::cnkToday, TCalendarViewKind::cvkDay},
                 {TCreateNavigatorKind::cnkCalendars, TCalendarViewKind::cvkDay},
                 {TCreateNavigatorKind::cnkCalendars, TCalendarViewKind::cvkWeek},
                 {TCreateNavigatorKind::cnkCalendars, TCalendarViewKind::cvkMonth},
                 {TCreateNavigatorKind::cnkCalendars, TCalendarViewKind::cvkYear}};
    for (const TCase& c : cases) {
        // Stored before the navigator is made, so the pane is built for this kind and is measured
        // with the right options showing.
        SetSavedKind(c.SavedKind);
        TCalendarNavigatorFrame* pane = Navigator(c.Kind).CalendarNavigatorFrame();
        const int width = NavigationPaneRoom(pane);
        const QString kind = QStringLiteral("%1/%2").arg(static_cast<int>(c.Kind)).arg(static_cast<int>(c.SavedKind));
        // If the smallest possible width were above the room, the pane would need a horizontal
        // scroll bar.
        EXPECT_LE(FNavigator->minimumSizeHint().width(), width) << kind.toStdString();
        // The width is fixed to the room, but the height is raised to what the pane asks for, so
        // that no caption fails for lack of height.
        FNavigator->resize(width, std::max(FNavigator->height(), FNavigator->sizeHint().height()));
        QApplication::processEvents();
        ExpectWholeCaptionsWithin(pane, width, kind);
    }
    SetSavedKind(TCalendarViewKind::cvkDay);
}

TEST_F(CalendarNavigatorTest, ChoosingSevenDaysStoresSevenAndTellsTheTodayPage)
{
    TCalendarNavigatorFrame* pane = Navigator(TCreateNavigatorKind::cnkToday).CalendarNavigatorFrame();
    QComboBox* days = pane->cbShowDaysInToday();
    // The list runs from 1 to 100, so the number of days is the index plus one. Index 2 is the 3
    // set in SetUp(), and index 6 chosen below is 7.
    ASSERT_EQ(days->count(), 100);
    EXPECT_EQ(days->itemText(0), QStringLiteral("1"));
    EXPECT_EQ(days->itemText(99), QStringLiteral("100"));
    EXPECT_EQ(days->currentIndex(), 2);
    QList<bool> told;
    // Its address identifies the listener, so the same listener can be found again when it is
    // removed.
    const int tag = 0;
    const TMethod listener = TMethod::Make<void(TOptionsKinds)>(
        &tag, &tag, [&](TOptionsKinds AKinds) { told << AKinds.Contains(TOptionsKind::okToday); });
    TOptionsNotificationMgr::Sole()->AddOnOptionsModifiedEvent(listener);
    days->setCurrentIndex(6);
    // Qt sends activated() when the user chooses an entry and not on setCurrentIndex(), so it is
    // emitted by hand.
    emit days->activated(6);
    TOptionsNotificationMgr::Sole()->RemoveOnOptionsModifiedEvent(listener);
    EXPECT_EQ(General()->ShowDaysInToday(), 7);
    // Exactly one notification arrives, and it names the Today options, which is how an open page
    // learns of the new number.
    EXPECT_EQ(told, QList<bool>{true});
}

namespace {

// A user without the right to edit data, on a file shared by several users.
class TodayRightsTest : public TMultiUserFileTest {
protected:
    // Sets up much the same as the Today fixture, but without opening a file: each test logs in
    // itself, because the rights are part of what it prepares.
    void SetUp() override
    {
        TMultiUserFileTest::SetUp();
        RegisterRecordUnits();
        RegisterViewUnits();
        RegisterViewUIUnits();
        SetClock([] { return At(3, 10, 15); });
        // Refusals are collected instead of shown, so a test can tell a refusal that was reported
        // from a silent one.
        FOldShower = TUserRights::SetInfoShower([this](const QString& AMessage) { Messages << AMessage; });
        FOpener = std::make_shared<TRecordingOpener>();
        FOldOpener = TEditInfoForms::SetOpener(FOpener);
    }
    void TearDown() override
    {
        // The page goes before the file is closed, since it reads from that file.
        FPage.reset();
        TEditInfoForms::SetOpener(FOldOpener);
        TUserRights::SetInfoShower(FOldShower);
        // A test may have stopped between closing the file and logging in again, so the file is
        // closed here only if it is open.
        if (DBFile().Active())
            DBFile().Close({}, false, false);
        SetClock({});
        UnregisterStandInInfoViewForms();
        UnregisterViewUnits();
        UnregisterRecordUnits();
        TMultiUserFileTest::TearDown();
    }
    static TTaskState StoredState(int32_t AKey)
    {
        TDomainObjectPtr<> task = TTask::ClassType()->Create(AKey, false);
        return static_cast<TTask*>(task.get())->State();
    }

    TUserRightsInfoShower FOldShower;
    QStringList Messages;
    std::shared_ptr<TRecordingOpener> FOpener;
    std::shared_ptr<IEditInfoFormOpener> FOldOpener;
    std::unique_ptr<TTodayForm> FPage;
};

} // namespace

TEST_F(TodayRightsTest, WithoutTheEditRightTheCheckBoxIsRefusedAndTheNewRecordLinksAreOff)
{
    // The task is made while the user may still edit. The right is taken away afterwards with the
    // file closed, and the second login works with the new rights.
    LoginAs(QStringLiteral("ALICE"));
    TDomainObjectPtr<TTask> task = TTask::Create(NullID, false);
    task->SetContent(QStringLiteral("Read only"));
    task->SetWholeDayFlag(true);
    task->SetStartTime(At(3, 10));
    task->SetEndTime(At(3, 11));
    task->Save();
    const int32_t key = task->Key();
    // The task object belongs to the open file, so it is released before the file is closed.
    task.reset();
    DBFile().Close({}, false, false);
    // Starts from the usual rights and takes away one, so whatever is refused below is due to the
    // missing right to edit.
    TUserRightsRecord rights(TUserRightsRecord::DefaultCommonUserRights());
    rights.SetCanEditData(false);
    AdminExec(
        {QStringLiteral("UPDATE T_User SET C_Rights = %1 WHERE C_ID = 2").arg(static_cast<int32_t>(rights.Value()))});
    LoginAs(QStringLiteral("ALICE"));
    // Set after the login, because these options come with the opened file.
    TFileOptions::Sole()->GeneralFileOptionsObj()->SetTodayTaskGridViewType(TGridViewType::gvtTable);

    FPage.reset(TqvBaseForm::Create<TTodayForm>(nullptr));
    FPage->resize(900, 500);
    FPage->show();
    QApplication::processEvents();
    EXPECT_FALSE(FPage->lblNewEvent()->isEnabled());
    EXPECT_FALSE(FPage->lblNewTask()->isEnabled());

    TTodayTaskViewFrame* frame = FPage->TodayTaskViewFrame();
    QTreeView* view = frame->grdInfo();
    auto* model = frame->Model();
    const QModelIndexList found = model->match(model->index(0, 0), TTodayEventTaskViewBaseFrame::RecordIDRole, key, 1,
                                               Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    // The box is found by the task's ID in column 0, the same cell that takes the click below.
    EXPECT_FALSE(found.first().flags().testFlag(Qt::ItemIsEnabled)) << "the box is read-only";
    MouseClick(view->viewport(), view->visualRect(found.first()).center());
    EXPECT_EQ(StoredState(key), TTaskState::tsNotStarted);
    // One click gives one message. The state was checked before, so the refusal is both effective
    // and reported.
    EXPECT_EQ(Messages.size(), 1) << "the refusal is told";

    // A pane made on its own, without a navigator, reads the rights too.
    TCalendarNavigatorFrame pane(nullptr, TWorkPageKind::wpkToday);
    EXPECT_FALSE(pane.Action(QStringLiteral("actNewTask"))->isEnabled());
}

namespace {

// The fixture data file on a real Firebird server that the test starts,
// reached as a hosted file (over the internet), with a task and its subtask
// due tomorrow and the Today task list stored as a tree.
class TodayHostedTest : public TXoDBFileTest {
protected:
    void SetUp() override
    {
        TXoDBFileTest::SetUp();
        RegisterRecordUnits();
        RegisterViewUnits();
        FPath = FilePath(QStringLiteral("Hosted.cvqw"));
        // The file is filled while it is opened locally; only then is it closed and handed to the
        // server.
        MakeFixtureDataFile(FPath);
        DBFile().Open(FPath, QString());
        FParentID = NewTask(QStringLiteral("Hosted parent"), NullID);
        FChildID = NewTask(QStringLiteral("Hosted subtask"), FParentID);
        TGeneralFileOptions* general = TFileOptions::Sole()->GeneralFileOptionsObj();
        general->SetShowDaysInToday(3);
        general->SetTodayTaskGridViewType(TGridViewType::gvtTree);
        // The options have to be written before the file is closed, as the hosted opening reads
        // them from the file.
        TFileOptions::Sole()->Save();
        DBFile().Close({}, false, false);

        FServed = std::make_unique<TServedFileScope>(FPath);
        // These helpers have assertions of their own, which would end just the helper. The macro
        // stops SetUp() when one of them fails.
        ASSERT_NO_FATAL_FAILURE(FServed->Start(FDir.FilePath(QStringLiteral("fbserver"))));
        ASSERT_NO_FATAL_FAILURE(FServed->OpenHosted());
        RegisterViewUIUnits();
        SetClock([] { return At(3, 10, 15); });
    }
    void TearDown() override
    {
        FPage.reset();
        // The served file is let go after the page that uses it and before the units are
        // unregistered.
        FServed.reset();
        SetClock({});
        UnregisterStandInInfoViewForms();
        UnregisterViewUnits();
        UnregisterRecordUnits();
        TXoDBFileTest::TearDown();
    }
    // The same whole-day task from 10 to 11 March as in the other fixtures, with an optional
    // parent.
    static int32_t NewTask(const QString& AName, int32_t AParentID)
    {
        TDomainObjectPtr<TTask> task = TTask::Create(NullID, false);
        task->SetContent(AName);
        if (AParentID != NullID)
            task->SetParentID(AParentID);
        task->SetWholeDayFlag(true);
        task->SetStartTime(At(3, 10));
        task->SetEndTime(At(3, 11));
        task->Save();
        return task->Key();
    }

    QString FPath;
    int32_t FParentID = NullID;
    int32_t FChildID = NullID;
    std::unique_ptr<TServedFileScope> FServed;
    std::unique_ptr<TTodayForm> FPage;
};

} // namespace

TEST_F(TodayHostedTest, OverTheInternetTheTaskListIsAFlatTableWithoutSubtasks)
{
    // The stored type is checked first: it must be the tree, or the table below would simply be
    // the stored choice.
    ASSERT_EQ(TFileOptions::Sole()->GeneralFileOptionsObj()->TodayTaskGridViewType(), TGridViewType::gvtTree);
    FPage.reset(TqvBaseForm::Create<TTodayForm>(nullptr));
    FPage->resize(900, 500);
    FPage->show();
    QApplication::processEvents();
    TTodayTaskViewFrame* frame = FPage->TodayTaskViewFrame();
    EXPECT_EQ(frame->GetGridViewType(), TGridViewType::gvtTable) << "whatever the stored view type";
    EXPECT_TRUE(frame->grdInfo()->isVisible());
    EXPECT_FALSE(frame->tlList()->isVisible());

    QStandardItemModel* model = frame->Model();
    QList<int32_t> ids;
    for (int row = 0; row < model->rowCount(); ++row) {
        // A subtask under its parent would be a child of the row, so flat means that no row has
        // any.
        EXPECT_FALSE(model->item(row)->hasChildren()) << "flat";
        ids << model->item(row)->data(TTodayEventTaskViewBaseFrame::RecordIDRole).toInt();
    }
    // The parent has to be listed, which shows that the list was filled and that only the subtask
    // was left out.
    EXPECT_TRUE(ids.contains(FParentID));
    EXPECT_FALSE(ids.contains(FChildID)) << "subtasks are hidden";

    // Asking for the tree keeps the table.
    frame->SetGridViewType(TGridViewType::gvtTree);
    // The request is ignored without an error, and the tree widget stays hidden.
    EXPECT_EQ(frame->GetGridViewType(), TGridViewType::gvtTable);
    EXPECT_FALSE(frame->tlList()->isVisible());
}

TEST_F(TodayRightsTest, WithoutTheEditRightATaskCannotBeDroppedInTheTree)
{
    LoginAs(QStringLiteral("ALICE"));
    QList<int32_t> keys;
    // The order of creation gives the order of the tasks, First before Second, which the end of
    // the test relies on.
    for (const QString& name : {QStringLiteral("First"), QStringLiteral("Second")}) {
        TDomainObjectPtr<TTask> task = TTask::Create(NullID, false);
        task->SetContent(name);
        task->SetWholeDayFlag(true);
        task->SetStartTime(At(3, 10));
        task->SetEndTime(At(3, 11));
        task->Save();
        keys << task->Key();
    }
    DBFile().Close({}, false, false);
    TUserRightsRecord rights(TUserRightsRecord::DefaultCommonUserRights());
    rights.SetCanEditData(false);
    AdminExec(
        {QStringLiteral("UPDATE T_User SET C_Rights = %1 WHERE C_ID = 2").arg(static_cast<int32_t>(rights.Value()))});
    LoginAs(QStringLiteral("ALICE"));
    // The tree is needed here because rows are dropped in it; the file is local, so the stored
    // type applies.
    TFileOptions::Sole()->GeneralFileOptionsObj()->SetTodayTaskGridViewType(TGridViewType::gvtTree);
    FPage.reset(TqvBaseForm::Create<TTodayForm>(nullptr));
    FPage->show();
    QApplication::processEvents();

    TTodayTaskViewFrame* frame = FPage->TodayTaskViewFrame();
    ASSERT_EQ(frame->GetGridViewType(), TGridViewType::gvtTree);
    QStandardItemModel* model = frame->Model();
    auto node = [&](int32_t AKey) {
        const QModelIndexList found = model->match(model->index(0, 0), TTodayEventTaskViewBaseFrame::RecordIDRole,
                                                   AKey, 1, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? QModelIndex() : found.first();
    };
    // An invalid source would be refused for that alone, so the node must exist for the refusal to
    // say something about the rights.
    ASSERT_TRUE(node(keys[1]).isValid());
    const auto idOf = [frame](const QModelIndex& ANode) { return frame->RecordIDOf(ANode); };
    // even where the tree were unsorted, the rule refuses a task the user may not edit
    EXPECT_FALSE(TTaskTreeDrop::Test(TTask::InfoClass(), model, false, node(keys[1]), node(keys[0]), false, true,
                                     idOf));
    // The frame's own entry for drops is tried too, with the drop to be performed.
    EXPECT_FALSE(frame->DropTest(node(keys[0]), keys[1], false, true));
    TDomainObjectPtr<> first = TTask::ClassType()->Create(keys[0], false);
    TDomainObjectPtr<> second = TTask::ClassType()->Create(keys[1], false);
    // Putting Second before First is a move the rule allows in an unsorted tree, so unchanged
    // orders show that the missing right stopped it.
    EXPECT_LT(static_cast<TTask*>(first.get())->Order(), static_cast<TTask*>(second.get())->Order());
    // Unlike a click on the check box, which reports its refusal, a refused drop leaves no
    // message.
    EXPECT_TRUE(Messages.isEmpty()) << "drops are refused silently";
}
