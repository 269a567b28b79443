// The quick filter of the task list: the condition of each kind with and
// without completed tasks, run against tasks stored in the file over a fixed
// clock (a Sunday in a Monday-first week, the month's ends, due today is not
// overdue); the week by the options' first day; views stored by older versions
// folded on load; the change reported for the user's clicks only.

#include "DateTimeCore.h"
#include "InfoTypes.h"
#include "NavigationPaneFit.h"
#include "Options.h"
#include "Task.h"
#include "TaskViewFilterFram.h"
#include "ViewsTestSupport.h"
#include "XoUtils.h"
#include "qvConnection.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QStyle>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Sunday, 15 March 2026.
const TDateTime Sunday = EncodeDate(2026, 3, 15);

// The year is fixed to match Sunday, so the month and day alone place a task relative to the
// test's clock.
TDateTime Day(int AMonth, int ADay)
{
    return EncodeDate(2026, AMonth, ADay);
}

// Fixture that pins the two things the filter object reads from outside, the clock and the
// options' first day of the week, and puts both back after each test.
class TaskViewFilterTest : public TViewsFileTest {
protected:
    void SetUp() override
    {
        TViewsFileTest::SetUp();
        // Half a day past midnight is noon, so a condition that forgot to drop the time of day
        // would not produce the midnight literals expected below.
        SetClock([] { return Sunday + 0.5; });
        FFirstDay = TOptions::Sole()->GetFirstDayOfWeek();
    }
    void TearDown() override
    {
        // The options object is shared beyond this fixture, and one test sets the first day to 1
        // and then 7; without this the change would leak into later tests.
        TOptions::Sole()->SetFirstDayOfWeek(FFirstDay);
        SetClock({});
        TViewsFileTest::TearDown();
    }
    static std::unique_ptr<TTaskViewFilterFrame> NewFrame()
    {
        // Create hands back a raw pointer; the unique_ptr becomes its owner, so each frame goes
        // away with the test or loop pass that made it.
        return std::unique_ptr<TTaskViewFilterFrame>(TInfoViewFilterFrame::Create<TTaskViewFilterFrame>());
    }
    static void NewTask(const QString& AName, TDateTime AStart, TDateTime ADue, bool ACompleted,
                        TXoPriority APriority = TXoPriority::xopNormal)
    {
        TDomainObjectPtr<> object = TTask::ClassType()->Create(NullID, false);
        // The raw pointer is only a typed view; object keeps the task alive until the end of the
        // function.
        auto* task = static_cast<TTask*>(object.get());
        task->EnsureEditMode();
        task->SetName(AName);
        task->SetStartTime(AStart);
        task->SetEndTime(ADue);
        task->SetPriority(APriority);
        // An open task keeps the state it was created with. The expected names rely on that state
        // differing from the completed one, which the conditions test as C_State <> 2.
        if (ACompleted)
            task->SetState(TTaskState::tsCompleted);
        task->Save();
    }
    // The names of the test's tasks the condition selects, in name order.
    QString Selected(const QString& ASQL)
    {
        // The parentheses matter because the week, month and not-overdue conditions have OR at
        // their top level. AND binds tighter, so without them the name test would cover only the
        // first branch. An empty condition adds nothing, since "AND ()" is not valid SQL.
        const QString where = ASQL.isEmpty() ? QString() : QStringLiteral(" AND (%1)").arg(ASQL);
        // LIST with an empty separator glues the sorted subjects together, so flt-a, flt-b and
        // flt-g come back as "abg" once the prefix is removed. QString::arg leaves the doubled
        // percent sign alone, and LIKE treats two wildcards like one.
        return Scalar(QStringLiteral("SELECT LIST(C_Subject, '') FROM (SELECT C_Subject FROM T_Task WHERE "
                                     "C_Subject LIKE 'flt-%%'%1 ORDER BY C_Subject)")
                          .arg(where))
            .toString()
            .remove(QStringLiteral("flt-"));
    }

private:
    int FFirstDay = 7;
};

} // namespace

TEST_F(TaskViewFilterTest, EachKindSelectsItsTasksFromTheFile)
{
    // Stands for a date left unset; the not-overdue case needs it stored as SQL NULL to select
    // flt-c.
    const TDateTime none = NullDateTime;
    NewTask(QStringLiteral("flt-a"), none, Day(3, 9), false);  // Monday of the week
    NewTask(QStringLiteral("flt-b"), none, Day(3, 15), false); // due today
    NewTask(QStringLiteral("flt-c"), Day(3, 16), none, false); // starts next Monday, no due date
    // With no dates at all this task can be found only by the kinds that ignore dates: all, high
    // priority and completed.
    NewTask(QStringLiteral("flt-d"), none, none, true, TXoPriority::xopHigh);
    NewTask(QStringLiteral("flt-e"), none, Day(3, 31), false, TXoPriority::xopHighest); // last day of the month
    NewTask(QStringLiteral("flt-f"), none, Day(4, 1), false);                           // first day after it
    // Guards the open upper end of the month: due at midnight on 1 April, it must stay out of
    // March while flt-e on the 31st stays in.
    NewTask(QStringLiteral("flt-g"), none, Day(3, 10), true);
    // Due before today yet completed, so it belongs to the week and the month but not to the
    // overdue tasks.
    NewTask(QStringLiteral("flt-h"), none, Day(2, 28), false);

    struct TCase {
        TTaskFilterKind Kind;
        bool Hide;
        const char* Names;
    };
    // The week runs from 9 March up to but not including the 16th, which takes a, b and g and
    // leaves out c, starting on the 16th. The month accepts c by its start date alone.
    const TCase cases[] = {
        {TTaskFilterKind::tfkAll, false, "abcdefgh"},
        {TTaskFilterKind::tfkAll, true, "abcefh"},
        {TTaskFilterKind::tfkCurrentWeek, false, "abg"},
        {TTaskFilterKind::tfkCurrentWeek, true, "ab"},
        {TTaskFilterKind::tfkCurrentMonth, false, "abceg"},
        {TTaskFilterKind::tfkCurrentMonth, true, "abce"},
        {TTaskFilterKind::tfkNotOverdue, false, "bcef"},
        {TTaskFilterKind::tfkOverdue, false, "ah"},
        {TTaskFilterKind::tfkHighPriority, false, "de"},
        {TTaskFilterKind::tfkHighPriority, true, "e"},
        {TTaskFilterKind::tfkNotCompleted, false, "abcefh"},
        {TTaskFilterKind::tfkCompleted, false, "dg"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("kind %1 hide %2").arg(static_cast<int>(c.Kind)).arg(c.Hide).toStdString());
        // 0.99 of a day is about 23:45, still the 15th, so flt-b, due that midnight, must not
        // count as overdue. The first day is passed as 1, Monday, independent of the options.
        const QString sql = TTaskViewFilter::GetFilterSQL(c.Kind, c.Hide, Sunday + 0.99, 1, *GetConn());
        EXPECT_EQ(Selected(sql), QString::fromLatin1(c.Names)) << sql.toStdString();
    }
}

TEST_F(TaskViewFilterTest, ConditionsUseTheConnectionsLiteralsAndTheFirstDayOfTheWeek)
{
    struct TCase {
        TTaskFilterKind Kind;
        bool Hide;
        int FirstDay;
        const char* SQL;
    };
    // The texts are compared character by character, double space included. For the same Sunday,
    // first day 1 gives the week from 9 March, while 7 makes the Sunday itself the start, 15 to 22
    // March. Hiding completed tasks goes into both branches of the week's OR, because a state test
    // in one branch would let completed tasks through the other.
    const TCase cases[] = {
        {TTaskFilterKind::tfkAll, false, 1, ""},
        {TTaskFilterKind::tfkAll, true, 1, "C_State <> 2"},
        {TTaskFilterKind::tfkCurrentWeek, false, 1,
         "(C_StartTime >= '2026-03-09 00:00:00' AND C_StartTime < '2026-03-16 00:00:00') OR "
         "(C_EndTime >= '2026-03-09 00:00:00' AND C_EndTime < '2026-03-16 00:00:00')"},
        {TTaskFilterKind::tfkCurrentWeek, false, 7,
         "(C_StartTime >= '2026-03-15 00:00:00' AND C_StartTime < '2026-03-22 00:00:00') OR "
         "(C_EndTime >= '2026-03-15 00:00:00' AND C_EndTime < '2026-03-22 00:00:00')"},
        {TTaskFilterKind::tfkCurrentWeek, true, 1,
         "(C_State <> 2 AND C_StartTime >= '2026-03-09 00:00:00' AND C_StartTime < '2026-03-16 00:00:00') OR "
         "(C_State <> 2 AND C_EndTime >= '2026-03-09 00:00:00' AND C_EndTime < '2026-03-16 00:00:00')"},
        {TTaskFilterKind::tfkCurrentMonth, false, 1,
         "(C_StartTime >= '2026-03-01 00:00:00' AND C_StartTime < '2026-04-01 00:00:00') OR "
         "(C_EndTime >= '2026-03-01 00:00:00' AND C_EndTime < '2026-04-01 00:00:00')"},
        {TTaskFilterKind::tfkNotOverdue, false, 1,
         "(C_State <> 2 AND  C_EndTime IS NULL) OR (C_State <> 2 AND C_EndTime >= '2026-03-15 00:00:00')"},
        {TTaskFilterKind::tfkOverdue, false, 1,
         "C_State <> 2 AND NOT C_EndTime IS NULL AND C_EndTime < '2026-03-15 00:00:00'"},
        {TTaskFilterKind::tfkHighPriority, false, 1, "C_Priority>=3"},
        {TTaskFilterKind::tfkHighPriority, true, 1, "(C_Priority>=3) AND (C_State <> 2)"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("kind %1 hide %2").arg(static_cast<int>(c.Kind)).arg(c.Hide).toStdString());
        EXPECT_EQ(TTaskViewFilter::GetFilterSQL(c.Kind, c.Hide, Sunday, c.FirstDay, *GetConn()),
                  QString::fromLatin1(c.SQL));
    }
    // December's month ends at the new year
    EXPECT_EQ(TTaskViewFilter::GetFilterSQL(TTaskFilterKind::tfkCurrentMonth, false, EncodeDate(2026, 12, 31), 1,
                                            *GetConn()),
              QStringLiteral("(C_StartTime >= '2026-12-01 00:00:00' AND C_StartTime < '2027-01-01 00:00:00') OR "
                             "(C_EndTime >= '2026-12-01 00:00:00' AND C_EndTime < '2027-01-01 00:00:00')"));

    // the filter object reads the clock and the options' first day
    TOptions::Sole()->SetFirstDayOfWeek(1);
    TTaskViewFilter filter;
    filter.SetFilterKind(TTaskFilterKind::tfkCurrentWeek);
    EXPECT_TRUE(filter.GetAsSQL().startsWith(QStringLiteral("(C_StartTime >= '2026-03-09 00:00:00'")))
        << filter.GetAsSQL().toStdString();
    // The same filter object is asked again with nothing else changed, so the condition must be
    // built on each call, not kept from the first.
    TOptions::Sole()->SetFirstDayOfWeek(7);
    EXPECT_TRUE(filter.GetAsSQL().startsWith(QStringLiteral("(C_StartTime >= '2026-03-15 00:00:00'")))
        << filter.GetAsSQL().toStdString();
}

TEST_F(TaskViewFilterTest, OlderStoredKindsAreFoldedIntoAllAndTheBoxShowsTheStoredHiding)
{
    // Stored and StoredHide are what gets written; Kind, Hide and Button are what the loading
    // frame must show.
    struct TCase {
        TTaskFilterKind Stored;
        bool StoredHide;
        TTaskFilterKind Kind;
        bool Hide;
        const char* Button;
    };
    // Not completed becomes all with hiding switched on, which selects the same tasks. Completed
    // has no such equivalent: it turns into all and keeps the stored hiding as it was.
    const TCase cases[] = {
        {TTaskFilterKind::tfkNotCompleted, false, TTaskFilterKind::tfkAll, true, "rbAll"},
        {TTaskFilterKind::tfkCompleted, false, TTaskFilterKind::tfkAll, false, "rbAll"},
        {TTaskFilterKind::tfkCompleted, true, TTaskFilterKind::tfkAll, true, "rbAll"},
        {TTaskFilterKind::tfkCurrentMonth, true, TTaskFilterKind::tfkCurrentMonth, true, "rbCurrentMonth"},
        {TTaskFilterKind::tfkHighPriority, false, TTaskFilterKind::tfkHighPriority, false, "rbHighPriority"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Stored));
        auto writer = NewFrame();
        // Set on the filter object directly, not by clicks, so that kinds folded away on load can
        // still be written.
        writer->TaskViewFilter()->SetFilterKind(c.Stored);
        writer->TaskViewFilter()->SetHideCompletedTasks(c.StoredHide);
        const QString stored = writer->GetFilterInfo();
        // A second frame makes sure the result comes from the stored text alone and not from state
        // left in the writer.
        auto frame = NewFrame();
        int changes = 0;
        // Connected before loading, so a report caused by SetFilterInfo itself would be counted.
        frame->SetOnFilterChanged([&](const QString&) { ++changes; });
        frame->SetFilterInfo(stored);
        EXPECT_EQ(frame->TaskViewFilter()->FilterKind(), c.Kind);
        EXPECT_EQ(frame->TaskViewFilter()->HideCompletedTasks(), c.Hide);
        EXPECT_EQ(frame->cbHideCompletedTasks()->isChecked(), c.Hide);
        EXPECT_TRUE(frame->findChild<QRadioButton*>(QString::fromLatin1(c.Button))->isChecked());
        EXPECT_EQ(changes, 0);
    }
}

// At the navigation pane's default width (196 pixels, less a scroll bar) the
// frame needs no side scrolling and every button and the check box show their
// whole captions.
TEST_F(TaskViewFilterTest, EveryCaptionFitsTheNavigationPanesDefaultWidth)
{
    auto frame = NewFrame();
    // The inner call is evaluated first, and its result is the width the captions are then checked
    // against.
    ExpectWholeCaptionsWithin(frame.get(), ShowInNavigationPaneRoom(frame.get()));
}

TEST_F(TaskViewFilterTest, ClicksSetTheKindOrTheHidingAndReportTheNewCondition)
{
    auto frame = NewFrame();
    QStringList reported;
    // One entry per click is expected, in click order: overdue, hiding, all, high priority.
    frame->SetOnFilterChanged([&](const QString& ASQL) { reported << ASQL; });
    frame->rbOverdue()->click();
    frame->cbHideCompletedTasks()->click();
    frame->rbAll()->click();
    frame->rbHighPriority()->click();
    // An assertion that ends the test here, as the indexing below needs all four entries.
    ASSERT_EQ(reported.size(), 4);
    EXPECT_EQ(reported[0], QStringLiteral("C_State <> 2 AND NOT C_EndTime IS NULL AND C_EndTime < '2026-03-15 00:00:00'"));
    // Hiding was ticked two clicks earlier and must survive the change of kind, otherwise all
    // would report an empty condition.
    EXPECT_EQ(reported[2], QStringLiteral("C_State <> 2"));
    EXPECT_EQ(reported[3], QStringLiteral("(C_Priority>=3) AND (C_State <> 2)"));
    EXPECT_EQ(frame->TaskViewFilter()->FilterKind(), TTaskFilterKind::tfkHighPriority);
    const int height = frame->GetBestFixHeight();
    const QCheckBox* box = frame->cbHideCompletedTasks();
    // The best height ends two pixels below the check box, so a control placed under it would be
    // cut off.
    EXPECT_EQ(height, box->y() + box->height() + 2);
    // the frame is the task kind's
    const bool registered = static_cast<bool>(TInfoViewFilterFrame::GetInfoViewFilterFrameClass(TTask::InfoClass()));
    TTaskViewFilterFrame::Register();
    // Made with a null parent, so the unique_ptr is the frame's only owner.
    std::unique_ptr<TInfoViewFilterFrame> made(
        TInfoViewFilterFrame::GetInfoViewFilterFrameClass(TTask::InfoClass())(nullptr));
    EXPECT_TRUE(dynamic_cast<TTaskViewFilterFrame*>(made.get()));
    if (!registered)
        TInfoViewFilterFrame::UnRegisterInfoViewFilterFrame(TTask::InfoClass()->ClassName());
}
