// The calendar page's entry commands on the fixture data file with a fixed
// clock, driven through the page's scheduler as a user would: new records from
// the selection (through a recording editor opener), opening, in-place
// renaming, dragging, Ctrl-copying, pasting, deleting by occurrence or series,
// the entry menu over tasks, the drawing of a completed task, and the rights.

#include "CalendarFrm.h"

#include "CalendarPageTestSupport.h"
#include "../../foundation/ui/UiTestSupport.h"
#include "Diary.h"
#include "EditInfoForm.h"
#include "Event.h"
#include "EventItem.h"
#include "FileOptions.h"
#include "FixtureDataFile.h"
#include "GeneralFileOptions.h"
#include "InfoTypes.h"
#include "MainMenuIntf.h"
#include "MultiUserTestSupport.h"
#include "QueryDeleteEventKind.h"
#include "QueryEventKindFrm.h"
#include "RecordsRegistration.h"
#include "SchedulerView.h"
#include "StandInInfoViewFrm.h"
#include "Task.h"
#include "UserRights.h"
#include "UserRightsRecord.h"
#include "ViewsRegistration.h"
#include "ViewsUIRegistration.h"
#include "WorkPageFormRegistry.h"
#include "XoCxSchedulerStorage.h"
#include "XoDBFileTestSupport.h"
#include "XoOpPrompts.h"
#include "qvAttachmentUtils.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The tests save records with the helpers below, show the page through TPageHost, send synthetic
// mouse and key events to its scheduler view, and then check records read afresh by ID, the
// entries shown or the requests caught by the recording opener. TPageHost holds the page and the
// replaced editors, prompts and questions; two fixtures mix it in, one on a fixture file and one
// on a multi-user file with adjustable rights. The replacements go in before a page is made and
// come out while the data file is still open. Times are day numbers with the hour as a fraction,
// so an AHour of 14.5 means 14:30.
TDateTime D(int AYear, int AMonth, int ADay, double AHour = 0)
{
    return EncodeDate(AYear, AMonth, ADay) + AHour / 24.0;
}

// Records what the page asks the editors to open.
class TRecordingOpener : public IEditInfoFormOpener {
public:
    // The request is kept and nothing else happens: no editor appears and no record is made. A
    // test that wants to see the initial values has to run the request's InitNewInfoObjectProc on
    // a blank record itself.
    void Open(const TEditInfoRequest& ARequest) override { Calls << ARequest; }
    QList<TEditInfoRequest> Calls;
};

// Answers every question of the prompts with Yes.
class TYesBox : public IMsgBoxWithDontShowAgainOption {
public:
    // The bool reference is left as the caller set it; the answer is Yes whatever the text, and
    // Questions counts how often it was asked.
    bool ShowYesNo(const QString&, const QString&, bool&) override
    {
        ++Questions;
        return true;
    }
    void ShowInfo(const QString&, const QString&, bool&) override {}
    int Questions = 0;
};

void Mouse(QWidget* AWidget, QEvent::Type AType, QPointF APoint, Qt::KeyboardModifiers AModifiers = Qt::NoModifier)
{
    // Qt reports the buttons held after the event, so a release carries none while a press or move
    // carries the left one. The button that caused the event is likewise NoButton for a move.
    const Qt::MouseButtons buttons = AType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(AType, APoint, AWidget->mapToGlobal(APoint), AType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, AModifiers);
    QApplication::sendEvent(AWidget, &event);
}

void Click(QWidget* AWidget, QPointF APoint)
{
    Mouse(AWidget, QEvent::MouseButtonPress, APoint);
    Mouse(AWidget, QEvent::MouseButtonRelease, APoint);
}

// Follows the order Qt uses for a real double click: press, release, double click, release. The
// second press arrives as MouseButtonDblClick, so the view also handles an ordinary click first.
void DoubleClick(QWidget* AWidget, QPointF APoint)
{
    Click(AWidget, APoint);
    Mouse(AWidget, QEvent::MouseButtonDblClick, APoint);
    Mouse(AWidget, QEvent::MouseButtonRelease, APoint);
}

// Moves through the midpoint before reaching the target, so the view sees the pointer travel with
// the button down. The modifiers go with the release alone, which means a Ctrl copy is decided by
// the key state at the drop.
void Drag(QWidget* AWidget, QPointF AFrom, QPointF ATo, Qt::KeyboardModifiers ADropModifiers = Qt::NoModifier)
{
    Mouse(AWidget, QEvent::MouseButtonPress, AFrom);
    Mouse(AWidget, QEvent::MouseMove, (AFrom + ATo) / 2);
    Mouse(AWidget, QEvent::MouseMove, ATo);
    Mouse(AWidget, QEvent::MouseButtonRelease, ATo, ADropModifiers);
}

// Sends a press without a release. AText is what a typed character carries; command keys such as
// Delete are sent with no text.
void Key(QWidget* AWidget, int AKey, const QString& AText = QString())
{
    QKeyEvent press(QEvent::KeyPress, AKey, Qt::NoModifier, AText);
    QApplication::sendEvent(AWidget, &press);
}

// The event is returned unsaved, so the caller can still set a label, a whole-day flag or a
// recurrence before it calls Save.
TDomainObjectPtr<TEvent> NewEvent(const QString& ASubject, TDateTime AStart, TDateTime AEnd)
{
    TDomainObjectPtr<TEvent> event = TEvent::Create(NullID, false);
    event->SetContent(ASubject);
    event->SetStartTime(AStart);
    event->SetEndTime(AEnd);
    return event;
}

// Returns the key the record has after Save, which the tests use to find its entries and to load
// it again. For a whole-day event the end is the midnight after the last day: 1 June to 4 June
// covers three days.
int32_t SavedEvent(const QString& ASubject, TDateTime AStart, TDateTime AEnd, bool AWholeDay = false)
{
    TDomainObjectPtr<TEvent> event = NewEvent(ASubject, AStart, AEnd);
    event->SetWholeDayFlag(AWholeDay);
    event->Save();
    return event->Key();
}

// Repeating every week on the start's week day, or yearly with a label.
int32_t SavedRepeating(const QString& ASubject, TDateTime AStart, TDateTime AEnd, bool AYearly = false,
                       int32_t ALabelID = NullID)
{
    TDomainObjectPtr<TEvent> event = NewEvent(ASubject, AStart, AEnd);
    // The yearly form is a whole-day event that also takes the label; ALabelID is ignored for the
    // weekly form.
    if (AYearly) {
        event->SetWholeDayFlag(true);
        event->SetLabelID(ALabelID);
        event->SetRecurrencePattern(TRecurrencePattern::rpAnnually);
        event->SetRecurrenceFrequency(1);
    } else {
        // Weekly is expressed as a daily pattern with a step of 7. A start on 3 March 2026
        // therefore gives 10, 17, 24 and 31 March, the dates the tests look up.
        event->SetRecurrencePattern(TRecurrencePattern::rpDaily);
        event->SetDailyPattern(TRecurrenceDailyPattern::rdpEveryDay);
        event->SetRecurrenceFrequency(7);
    }
    event->SetRecurrenceRangeType(TRecurrenceRangeType::rrtNoEndDate);
    // The recurrence start is a plain date, so floor drops the time of day: 3 March 10:00 becomes
    // 3 March 00:00. The time itself stays in the event's start.
    event->SetRecurrenceStartDate(std::floor(AStart));
    event->Save();
    return event->Key();
}

int32_t SavedTask(const QString& ASubject, TDateTime AStart, TDateTime AEnd, bool ACompleted = false)
{
    TDomainObjectPtr<TTask> task = TTask::Create(NullID, false);
    task->SetContent(ASubject);
    task->SetStartTime(AStart);
    task->SetEndTime(AEnd);
    // A missing due date is stored as a flag beside the value, so passing NullDateTime as the end
    // has to set both.
    task->SetEndTimeIsNull(AEnd == NullDateTime);
    if (ACompleted)
        task->SetCompletedFlag(true);
    task->Save();
    return task->Key();
}

// The page as the main window makes it, with its editors, prompts and
// occurrence questions replaced for the test.
class TPageHost {
protected:
    // Call this before Page, so that the page works with the replacements from the start. The
    // previous opener, asker and message shower are kept for RemoveSeams to put back.
    void InstallSeams()
    {
        FOpener = std::make_shared<TRecordingOpener>();
        FOldOpener = TEditInfoForms::SetOpener(FOpener);
        FBox = std::make_shared<TYesBox>();
        TXoOpPrompts::SetMsgBox(FBox);
        // The lambda reads FDeleteAnswer when the question is asked, so a test can change the
        // answer between two deletions without installing a new asker.
        FOldAsker = TQueryDeleteEventKindForm::SetAsker([this](const QString&) { return FDeleteAnswer; });
        FOldShower = TUserRights::SetInfoShower([this](const QString& AMessage) { Messages << AMessage; });
    }
    void RemoveSeams()
    {
        // The page is destroyed first, while the replacements it was used with are still
        // installed.
        FPage.reset();
        TEditInfoForms::SetOpener(FOldOpener);
        TXoOpPrompts::SetMsgBox(nullptr);
        TQueryDeleteEventKindForm::SetAsker(FOldAsker);
        TUserRights::SetInfoShower(FOldShower);
    }
    // Sets the file options before the page is shown, so its entries include tasks and completed
    // ones too; the tests on tasks depend on this. If there is no options object, the options are
    // left as they are.
    TCalendarForm& Page(TCalendarViewKind AKind)
    {
        if (TFileOptions* options = TFileOptions::Sole(false)) {
            options->GeneralFileOptionsObj()->SetIncludeTasksInCalendarView(true);
            options->GeneralFileOptionsObj()->SetHideCompletedTasksInCalendarView(false);
        }
        TCalendarForm& page = ShowCalendarPage(FPage);
        page.SetCalendarViewKind(AKind);
        return page;
    }
    // Dereferences the cast without a check, so Page must have been called before this or any
    // helper built on it, such as View, Trigger and Box.
    TCalendarForm& CurrentPage() { return *dynamic_cast<TCalendarForm*>(FPage.get()); }
    TSchedulerView& View() { return *CurrentPage().schdlrMain(); }
    // The index of the view's entry of the record (and occurrence); -1 when none.
    int EntryIndex(int32_t AID, TDateTime AScheduled = SchedulerNullDate, const QString& ACaption = QString())
    {
        // The first match wins. Without AScheduled any occurrence of the record will do, and a
        // null caption is not compared. The tolerance of 1e-6 day is about 0.09 seconds, enough to
        // absorb rounding in the day fractions. The key's kind is not looked at, which is why
        // tests that want a task search the entries themselves.
        const std::vector<TSchedulerEntry>& entries = View().Entries();
        for (size_t k = 0; k < entries.size(); ++k)
            if (entries[k].Key.RecordID == AID &&
                (AScheduled == SchedulerNullDate || std::fabs(entries[k].Key.ScheduledTime - AScheduled) < 1e-6) &&
                (ACaption.isNull() || entries[k].Caption == ACaption))
                return static_cast<int>(k);
        return -1;
    }
    // The layout is made anew on each call, so the rectangle fits the entries and view size of the
    // moment; don't keep it across a change. If an entry has several boxes the first is taken. A
    // missing box is a non-fatal failure and yields an empty rectangle.
    QRectF Box(int AEntry)
    {
        const TSchedulerLayout layout = View().MakeLayout(View().rect());
        for (const TSchedulerEntryBox& box : layout.Boxes())
            if (box.EntryIndex == AEntry)
                return box.Rect;
        ADD_FAILURE() << "no box of entry " << AEntry;
        return {};
    }
    // Finds the cell that starts exactly at ADay, so the month view needs a midnight value. The
    // point lies 3 units above the bottom edge, where the tests expect free space rather than an
    // entry.
    QPointF DayCell(TDateTime ADay)
    {
        const TSchedulerLayout layout = View().MakeLayout(View().rect());
        for (const TSchedulerCell& cell : layout.Cells())
            if (std::fabs(cell.Start - ADay) < 1e-6)
                return QPointF(cell.Rect.center().x(), cell.Rect.bottom() - 3);
        ADD_FAILURE() << "no cell of " << ADay;
        return {};
    }
    // Rejects the -1 of a failed search before it reaches Box, and checks that the click selected
    // exactly this entry. A failed ASSERT leaves this helper but not the calling test.
    void Select(int AEntry)
    {
        ASSERT_GE(AEntry, 0);
        Click(&View(), Box(AEntry).center());
        ASSERT_EQ(View().SelectedEntries(), std::vector<int>{AEntry});
    }
    // Fires the action directly, so no menu has to be open. Tests that check visibility call the
    // page's popup methods first and then read the action.
    void Trigger(const char* AAction) { CurrentPage().Action(QLatin1String(AAction))->trigger(); }
    QAction* Action(const char* AName) { return CurrentPage().Action(QLatin1String(AName)); }
    // Counts in the storage rather than in the view, and takes only event entries, so a task whose
    // record has the same ID is not mixed in.
    std::vector<TSchedulerEntry> EntriesOf(int32_t AID)
    {
        std::vector<TSchedulerEntry> result;
        for (const TSchedulerEntry& entry : CurrentPage().SchedulerStorage()->SchedulerStorage().Entries())
            if (entry.Key.RecordID == AID && entry.Key.Kind == TSchedulerEntryKind::sekEvent)
                result.push_back(entry);
        return result;
    }

    std::unique_ptr<QWidget> FPage;
    std::shared_ptr<TRecordingOpener> FOpener;
    std::shared_ptr<IEditInfoFormOpener> FOldOpener;
    std::shared_ptr<TYesBox> FBox;
    TQueryDeleteEventKindForm::TAsker FOldAsker;
    // Starts as Cancel, so a test that forgets to choose an answer deletes nothing.
    TDeleteEventKind FDeleteAnswer = TDeleteEventKind::dekCancel;
    TUserRightsInfoShower FOldShower;
    QStringList Messages;
};

// TXoDBFileTest provides the data file and TPageHost the page, which each test makes itself once
// its records are saved. The file is opened after the record and view units are registered and
// before the view UI units.
class CalendarEntriesTest : public TXoDBFileTest, public TPageHost {
protected:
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
        SetClock([] { return D(2026, 3, 10, 14 + 10.0 / 60); });
        InstallSeams();
    }
    // Undoes SetUp roughly backwards: the page and replacements go while the file is still open,
    // then the file is closed, and only then are the units unregistered. The base class comes
    // last.
    void TearDown() override
    {
        RemoveSeams();
        if (DBFile().Active())
            DBFile().Close({}, false, false);
        SetClock({});
        UnregisterStandInInfoViewForms();
        UnregisterViewUnits();
        UnregisterRecordUnits();
        TXoDBFileTest::TearDown();
    }
    QString FPath;
};

} // namespace

TEST_F(CalendarEntriesTest, NewRecordCommandsInitialiseTheirRecordsFromTheSelection)
{
    TCalendarForm& page = Page(TCalendarViewKind::cvkMonth);
    // The end of a selection is exclusive, so this covers 3, 4 and 5 March.
    page.schdlrMain()->SetSelection(D(2026, 3, 3), D(2026, 3, 6));
    struct TCase {
        const char* Action;
        TNewEventKind Kind;
        TDateTime Start;
        TDateTime End;
        bool WholeDay;
        bool Repeats;
    };
    // The normal and whole-day events run from 08:00 on the first selected day to 17:00 on the
    // last, 5 March. The recurring one takes the bare selection from midnight to midnight, which
    // includes the exclusive end of 6 March.
    const TCase cases[] = {
        {"actNewEvent", TNewEventKind::nekNormal, D(2026, 3, 3, 8), D(2026, 3, 5, 17), false, false},
        {"actNewWholeDayEvent", TNewEventKind::nekWholeDay, D(2026, 3, 3, 8), D(2026, 3, 5, 17), true, false},
        {"actNewRecurrenceEvent", TNewEventKind::nekRecurrence, D(2026, 3, 3), D(2026, 3, 6), true, true},
    };
    const int32_t eventFolder = TInfoTypeMgr::Sole()->GetDefaultFolderID(TEvent::InfoClass()->InfoTypeID());
    for (const TCase& c : cases) {
        FOpener->Calls.clear();
        Trigger(c.Action);
        ASSERT_EQ(FOpener->Calls.size(), 1) << c.Action;
        const TEditInfoRequest call = FOpener->Calls.front();
        EXPECT_TRUE(call.New);
        EXPECT_EQ(call.InfoClass, TEvent::InfoClass());
        EXPECT_EQ(call.FolderID, eventFolder);
        EXPECT_EQ(page.NewEventKind(), c.Kind);
        // The recording opener made no record, so the request's initialiser is run here on a blank
        // event, and that event is checked.
        TDomainObjectPtr<TEvent> event = TEvent::Create(NullID, false);
        ASSERT_TRUE(call.InitNewInfoObjectProc);
        call.InitNewInfoObjectProc(event.get());
        // A tolerance of 1e-7 day is under 9 milliseconds; it allows for hours that are not exact
        // as fractions of a day.
        EXPECT_NEAR(event->StartTime(), c.Start, 1e-7) << c.Action;
        EXPECT_NEAR(event->EndTime(), c.End, 1e-7) << c.Action;
        EXPECT_EQ(event->WholeDayFlag(), c.WholeDay) << c.Action;
        EXPECT_EQ(event->RecurrencePattern() != TRecurrencePattern::rpOnce, c.Repeats) << c.Action;
        EXPECT_EQ(event->RemindType(), TRemindType::rtBeforeStartTime) << "the default reminder";
        if (c.Repeats) {
            EXPECT_EQ(event->GetDurationMinutes(), 3 * 1440) << "three days";
            EXPECT_EQ(event->RecurrenceStartDate(), D(2026, 3, 3));
        }
    }

    // a task runs from the first to the last selected day, a diary entry is for the first
    FOpener->Calls.clear();
    Trigger("actNewTask");
    Trigger("actNewDiary");
    ASSERT_EQ(FOpener->Calls.size(), 2);
    TDomainObjectPtr<TTask> task = TTask::Create(NullID, false);
    FOpener->Calls[0].InitNewInfoObjectProc(task.get());
    EXPECT_EQ(FOpener->Calls[0].InfoClass, TTask::InfoClass());
    EXPECT_EQ(task->StartTime(), D(2026, 3, 3));
    // The due date is the last selected day itself, 5 March, and not the selection's exclusive end
    // of 6 March.
    EXPECT_EQ(task->EndTime(), D(2026, 3, 5));
    EXPECT_FALSE(task->EndTimeIsNull());
    TDomainObjectPtr<TDiary> diary = TDiary::Create(NullID, false);
    FOpener->Calls[1].InitNewInfoObjectProc(diary.get());
    EXPECT_EQ(diary->Date(), D(2026, 3, 3));
    EXPECT_EQ(diary->Month(), 3);

    // today alone: the next half hour; in the day view a task ending the same day is due that day
    FOpener->Calls.clear();
    page.schdlrMain()->SetSelection(D(2026, 3, 10), D(2026, 3, 11));
    Trigger("actNewEvent");
    page.SetCalendarViewKind(TCalendarViewKind::cvkDay);
    // One half-hour slot, 09:00 to 09:30. The task is still expected to get bare dates, with start
    // and due date both at midnight of 12 March.
    page.schdlrMain()->SetSelection(D(2026, 3, 12, 9), D(2026, 3, 12, 9.5));
    Trigger("actNewTask");
    ASSERT_EQ(FOpener->Calls.size(), 2);
    TDomainObjectPtr<TEvent> event = TEvent::Create(NullID, false);
    // By now the page has switched to the day view and has another selection. The event must still
    // get the times that applied when its command was triggered: with the clock at 14:10 that is
    // 14:30 to 15:00.
    FOpener->Calls[0].InitNewInfoObjectProc(event.get());
    EXPECT_NEAR(event->StartTime(), D(2026, 3, 10, 14.5), 1e-7);
    EXPECT_NEAR(event->EndTime(), D(2026, 3, 10, 15), 1e-7);
    task = TTask::Create(NullID, false);
    FOpener->Calls[1].InitNewInfoObjectProc(task.get());
    EXPECT_EQ(task->StartTime(), D(2026, 3, 12));
    EXPECT_EQ(task->EndTime(), D(2026, 3, 12));
}

TEST_F(CalendarEntriesTest, DoubleClicksOpenANewEventTheEntryOrTheChosenOccurrence)
{
    const int32_t single = SavedEvent(QStringLiteral("Dentist"), D(2026, 3, 12, 9), D(2026, 3, 12, 10));
    const int32_t weekly = SavedRepeating(QStringLiteral("Standup"), D(2026, 3, 3, 10), D(2026, 3, 3, 10.5));
    Page(TCalendarViewKind::cvkMonth);

    DoubleClick(&View(), DayCell(D(2026, 3, 25)));
    ASSERT_EQ(FOpener->Calls.size(), 1);
    EXPECT_TRUE(FOpener->Calls.back().New) << "free time opens a new event";
    EXPECT_EQ(FOpener->Calls.back().InfoClass, TEvent::InfoClass());

    DoubleClick(&View(), Box(EntryIndex(single)).center());
    ASSERT_EQ(FOpener->Calls.size(), 2);
    EXPECT_FALSE(FOpener->Calls.back().New);
    EXPECT_EQ(FOpener->Calls.back().InfoID, single);
    // ExtData stays invalid when a whole record is opened. It is filled only when one occurrence
    // is meant, and then holds that occurrence's scheduled time.
    EXPECT_FALSE(FOpener->Calls.back().ExtData.isValid());

    // an occurrence: "this occurrence" passes its scheduled time; Cancel opens nothing
    const int occurrence = EntryIndex(weekly, D(2026, 3, 17, 10));
    QString asked;
    // Has to be set up before the double click, because the question is shown and answered while
    // the click is still being handled.
    WhenModalShows([&](QWidget* AModal) {
        auto* form = qobject_cast<TQueryEditEventKindForm*>(AModal);
        ASSERT_NE(form, nullptr);
        asked = form->windowTitle();
        form->rbEditEventItem()->setChecked(true);
        form->btnOK()->click();
    });
    DoubleClick(&View(), Box(occurrence).center());
    EXPECT_EQ(asked, QStringLiteral("Open Recurring Item"));
    ASSERT_EQ(FOpener->Calls.size(), 3);
    EXPECT_EQ(FOpener->Calls.back().InfoID, weekly);
    EXPECT_NEAR(FOpener->Calls.back().ExtData.toDouble(), D(2026, 3, 17, 10), 1e-7);
    WhenModalShows([](QWidget* AModal) { qobject_cast<TQueryEditEventKindForm*>(AModal)->btnCancel()->click(); });
    // The occurrence is still selected from the double click, so Return asks the same question
    // again. Cancel must leave the number of requests at 3.
    Key(&View(), Qt::Key_Return);
    EXPECT_EQ(FOpener->Calls.size(), 3);
    // Edit Series opens the series of the selected occurrence
    Trigger("actEventOpenSeries");
    ASSERT_EQ(FOpener->Calls.size(), 4);
    EXPECT_EQ(FOpener->Calls.back().InfoID, weekly);
    EXPECT_FALSE(FOpener->Calls.back().ExtData.isValid());
}

TEST_F(CalendarEntriesTest, TypingRenamesAnOccurrenceAloneAndLeavesBirthdaysAlone)
{
    const int32_t weekly = SavedRepeating(QStringLiteral("Standup"), D(2026, 3, 3, 10), D(2026, 3, 3, 10.5));
    // The series starts in 2000 and repeats yearly, so the month shown holds its entry of 12 March
    // 2026. The birthday label is what sets it apart from an ordinary event.
    const int32_t birthday =
        SavedRepeating(QStringLiteral("Ann"), D(2000, 3, 12), D(2000, 3, 13), true, TXoCxSchedulerStorage::BirthdayLabelID);
    Page(TCalendarViewKind::cvkMonth);

    Select(EntryIndex(birthday));
    Key(&View(), Qt::Key_X, QStringLiteral("X"));
    EXPECT_EQ(View().InPlaceEditor(), nullptr) << "birthdays are not renamed in place";

    Select(EntryIndex(weekly, D(2026, 3, 10, 10)));
    Key(&View(), Qt::Key_R, QStringLiteral("R"));
    ASSERT_NE(View().InPlaceEditor(), nullptr);
    // The typed character has opened the editor; setText then replaces whatever it holds, so the
    // result does not depend on how that first character was taken over.
    View().InPlaceEditor()->setText(QStringLiteral("Retro"));
    // Return goes to the editor and not to the view, where the same key would open the entry.
    Key(View().InPlaceEditor(), Qt::Key_Return, QStringLiteral("\r"));

    TDomainObjectPtr<TEvent> stored = TEvent::Create(weekly, false);
    EXPECT_EQ(stored->Content(), QStringLiteral("Standup")) << "the series keeps its subject";
    ASSERT_EQ(stored->SpecialItems()->KeptCount(), 1) << "exactly one changed occurrence";
    ASSERT_NE(stored->GetSpecialItem(D(2026, 3, 10, 10)), nullptr);
    EXPECT_EQ(stored->GetSpecialItem(D(2026, 3, 10, 10))->Content(), QStringLiteral("Retro"));
    // The caption is part of the search because the scheduled time alone would also match an entry
    // that still has its old subject.
    EXPECT_GE(EntryIndex(weekly, D(2026, 3, 10, 10), QStringLiteral("Retro")), 0) << "the calendar shows it";
    EXPECT_GE(EntryIndex(weekly, D(2026, 3, 17, 10), QStringLiteral("Standup")), 0) << "the others stay";
}

TEST_F(CalendarEntriesTest, DragsMoveSingleEntriesCtrlCopiesAndOccurrencesStay)
{
    const int32_t single = SavedEvent(QStringLiteral("Dentist"), D(2026, 3, 12, 9), D(2026, 3, 12, 10));
    const int32_t weekly = SavedRepeating(QStringLiteral("Standup"), D(2026, 3, 3, 10), D(2026, 3, 3, 10.5));
    const int32_t undated = SavedTask(QStringLiteral("Report"), D(2026, 3, 11), NullDateTime);
    Page(TCalendarViewKind::cvkMonth);

    // an occurrence cannot be dragged
    Drag(&View(), Box(EntryIndex(weekly, D(2026, 3, 10, 10))).center(), DayCell(D(2026, 3, 13)));
    TDomainObjectPtr<TEvent> series = TEvent::Create(weekly, false);
    // A series could be altered in three ways by a drop: a new start, a changed occurrence or a
    // deleted one. None of them may have happened.
    EXPECT_EQ(series->StartTime(), D(2026, 3, 3, 10));
    EXPECT_EQ(series->SpecialItems()->KeptCount(), 0);
    EXPECT_EQ(series->DeletedItems()->Count(), 0);

    // Ctrl at the drop copies to the target day; the original stays
    Drag(&View(), Box(EntryIndex(single)).center(), DayCell(D(2026, 3, 19)), Qt::ControlModifier);
    int copies = 0;
    // The copy's ID is not known, so it is found by its caption with the original's ID left out.
    // Only the day comes from the target cell; the time stays 09:00 to 10:00.
    for (const TSchedulerEntry& entry : CurrentPage().SchedulerStorage()->SchedulerStorage().Entries())
        if (entry.Caption == QStringLiteral("Dentist") && entry.Key.RecordID != single) {
            ++copies;
            EXPECT_NEAR(entry.Start, D(2026, 3, 19, 9), 1e-7);
            EXPECT_NEAR(entry.Finish, D(2026, 3, 19, 10), 1e-7);
        }
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(TEvent::Create(single, false)->StartTime(), D(2026, 3, 12, 9));

    // a plain drop moves it
    Drag(&View(), Box(EntryIndex(single)).center(), DayCell(D(2026, 3, 20)));
    TDomainObjectPtr<TEvent> moved = TEvent::Create(single, false);
    EXPECT_NEAR(moved->StartTime(), D(2026, 3, 20, 9), 1e-7);
    EXPECT_NEAR(moved->EndTime(), D(2026, 3, 20, 10), 1e-7);
    EXPECT_FALSE(moved->WholeDayFlag());

    // a task without due date moves only its start
    int taskEntry = -1;
    // Compares the kind as well as the ID, since an event entry could carry the same number as
    // this task.
    for (size_t k = 0; k < View().Entries().size(); ++k)
        if (View().Entries()[k].Key.RecordID == undated && View().Entries()[k].Key.Kind == TSchedulerEntryKind::sekTask)
            taskEntry = static_cast<int>(k);
    ASSERT_GE(taskEntry, 0);
    Drag(&View(), Box(taskEntry).center(), DayCell(D(2026, 3, 14)));
    TDomainObjectPtr<TTask> task = TTask::Create(undated, false);
    EXPECT_EQ(task->StartTime(), D(2026, 3, 14));
    EXPECT_TRUE(task->EndTimeIsNull()) << "still without due date";
}

TEST_F(CalendarEntriesTest, PastingAThreeDayAllDayEventKeepsItsWholeDays)
{
    // Ends at midnight of 4 June, so the trip fills 1, 2 and 3 June.
    const int32_t trip = SavedEvent(QStringLiteral("Trip"), D(2026, 6, 1), D(2026, 6, 4), true);
    const int32_t weekly = SavedRepeating(QStringLiteral("Standup"), D(2026, 3, 3, 10), D(2026, 3, 3, 10.5));
    TCalendarForm& page = Page(TCalendarViewKind::cvkMonth);

    // occurrences are neither cut nor copied
    Select(EntryIndex(weekly, D(2026, 3, 10, 10)));
    // Brings the visibility of the entry commands up to date with the selected occurrence; the
    // actions are checked after this call for that reason.
    page.PopupEventMenu();
    EXPECT_FALSE(Action("actEventCopy")->isVisible());
    EXPECT_FALSE(Action("actEventCut")->isVisible());
    EXPECT_TRUE(Action("actEventOpenSeries")->isVisible());
    EXPECT_FALSE(Action("actEventOpen")->isVisible());

    // The trip lies in June while the page opened on March, so its entry can be found and clicked
    // only after going there.
    page.GotoDate(D(2026, 6, 1));
    Select(EntryIndex(trip));
    page.PopupEventMenu();
    EXPECT_TRUE(Action("actEventCopy")->isVisible());
    Trigger("actEventCopy");
    page.PopupContentMenu();
    EXPECT_TRUE(Action("actEventPaste")->isVisible());

    // Only one day is selected, yet the copy must keep its own length: from 10 June it ends at
    // midnight of 13 June, still three whole days.
    page.schdlrMain()->SetSelection(D(2026, 6, 10), D(2026, 6, 11));
    Trigger("actEventPaste");
    int pasted = 0;
    for (const TSchedulerEntry& entry : page.SchedulerStorage()->SchedulerStorage().Entries())
        if (entry.Caption == QStringLiteral("Trip") && entry.Key.RecordID != trip) {
            ++pasted;
            EXPECT_EQ(entry.Start, D(2026, 6, 10));
            EXPECT_EQ(entry.Finish, D(2026, 6, 13));
            EXPECT_TRUE(entry.AllDay);
        }
    EXPECT_EQ(pasted, 1);
}

TEST_F(CalendarEntriesTest, DeletingAnOccurrenceRemovesItsEntryAndTheSeriesRemovesAll)
{
    const int32_t weekly = SavedRepeating(QStringLiteral("Standup"), D(2026, 3, 3, 10), D(2026, 3, 3, 10.5));
    Page(TCalendarViewKind::cvkMonth);
    const size_t before = EntriesOf(weekly).size();
    // With more than three entries at the start, losing one occurrence can be told apart from
    // losing the whole series.
    ASSERT_GT(before, 3u);

    FDeleteAnswer = TDeleteEventKind::dekCancel;
    Select(EntryIndex(weekly, D(2026, 3, 10, 10)));
    Key(&View(), Qt::Key_Delete);
    EXPECT_EQ(EntriesOf(weekly).size(), before) << "Cancel deletes nothing";

    FDeleteAnswer = TDeleteEventKind::dekEventItem;
    // The cancelled deletion left the occurrence selected, so Delete is sent again without another
    // click.
    Key(&View(), Qt::Key_Delete);
    EXPECT_EQ(EntriesOf(weekly).size(), before - 1);
    EXPECT_EQ(EntryIndex(weekly, D(2026, 3, 10, 10)), -1);
    EXPECT_TRUE(TEvent::Create(weekly, false)->ItemDeleted(D(2026, 3, 10, 10)));

    FDeleteAnswer = TDeleteEventKind::dekEvent;
    // The entry selected before is gone, so another occurrence is picked. This time the deletion
    // goes through the menu action instead of the key.
    Select(EntryIndex(weekly, D(2026, 3, 17, 10)));
    Trigger("actEventDelete");
    EXPECT_TRUE(EntriesOf(weekly).empty()) << "the series goes with all its entries";
}

TEST_F(CalendarEntriesTest, ACompletedTaskIsStruckOutAndGreyAndOffersNoMarkComplete)
{
    const int32_t done = SavedTask(QStringLiteral("Done task"), D(2026, 3, 11), D(2026, 3, 11), true);
    const int32_t open = SavedTask(QStringLiteral("Open task"), D(2026, 3, 18), D(2026, 3, 18));
    TCalendarForm& page = Page(TCalendarViewKind::cvkMonth);
    const auto taskEntry = [&](int32_t AID) {
        for (size_t k = 0; k < View().Entries().size(); ++k)
            if (View().Entries()[k].Key.RecordID == AID && View().Entries()[k].Key.Kind == TSchedulerEntryKind::sekTask)
                return static_cast<int>(k);
        return -1;
    };
    // Paints the view into an image and counts the pixels inside the entry's box that are exactly
    // Qt::gray. Blended edge pixels of smoothed text don't match, so the count is lower than the
    // number of pixels drawn.
    const auto greyPixels = [&](int AEntry) {
        QImage image(View().size(), QImage::Format_ARGB32);
        QPainter painter(&image);
        View().paint(&painter, View().rect());
        painter.end();
        const QRect box = Box(AEntry).toRect();
        int count = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                if (image.pixelColor(x, y) == QColor(Qt::gray))
                    ++count;
        return count;
    };
    EXPECT_GT(greyPixels(taskEntry(done)), 3) << "grey text and strike-out";
    // The open task is the control: its box has no grey at all, so the grey found in the other one
    // comes from its completed state.
    EXPECT_EQ(greyPixels(taskEntry(open)), 0);

    Select(taskEntry(done));
    EXPECT_EQ(greyPixels(taskEntry(done)), 0) << "selected: highlight colours";
    page.PopupEventMenu();
    EXPECT_FALSE(Action("actEventMarkComplete")->isVisible());
    // A task offers Priority and hides Importance. The submenus are found by object name, and
    // their visibility is that of their menu action.
    EXPECT_TRUE(page.pmEvent()->findChild<QMenu*>(QStringLiteral("siPriority"))->menuAction()->isVisible());
    EXPECT_FALSE(page.pmEvent()->findChild<QMenu*>(QStringLiteral("siImportance"))->menuAction()->isVisible());

    Select(taskEntry(open));
    page.PopupEventMenu();
    EXPECT_TRUE(Action("actEventMarkComplete")->isVisible());
    Trigger("actEventMarkComplete");
    EXPECT_TRUE(TTask::Create(open, false)->CompletedFlag());
}

TEST_F(CalendarEntriesTest, TheFilterMenuHidesTheEntriesOfALabel)
{
    TDomainObjectPtr<TEvent> labelled = NewEvent(QStringLiteral("Labelled"), D(2026, 3, 12, 9), D(2026, 3, 12, 10));
    // The event keeps this label ID so that the filter item can later be recognised by the same
    // number in its data.
    labelled->SetLabelID(2);
    labelled->Save();
    const int32_t plain = SavedEvent(QStringLiteral("Plain"), D(2026, 3, 13, 9), D(2026, 3, 13, 10));
    TCalendarForm& page = Page(TCalendarViewKind::cvkMonth);
    ASSERT_GE(EntryIndex(labelled->Key()), 0);
    page.PopupContentMenu();
    QMenu* filter = page.pmContent()->findChild<QMenu*>(QStringLiteral("siContentFilter"));
    ASSERT_NE(filter, nullptr);
    // The menu is never opened on screen, so the signal is sent by hand to run whatever prepares
    // its items just before showing.
    emit filter->aboutToShow();
    QAction* item = nullptr;
    for (QAction* action : filter->actions())
        if (action->isCheckable() && action->data().toInt() == 2)
            item = action;
    ASSERT_NE(item, nullptr);
    item->trigger();
    EXPECT_EQ(EntryIndex(labelled->Key()), -1) << "its label is no longer shown";
    EXPECT_GE(EntryIndex(plain), 0);
    // The item works as a toggle: the first trigger hid the label's entries and the second brings
    // them back. The unlabelled event must stay visible meanwhile.
    item->trigger();
    EXPECT_GE(EntryIndex(labelled->Key()), 0) << "shown again";
}

TEST_F(CalendarEntriesTest, TheImportanceMenuIsHandedTheSelectedOccurrence)
{
    const int32_t weekly = SavedRepeating(QStringLiteral("Standup"), D(2026, 3, 3, 10), D(2026, 3, 3, 10.5));
    {
        // Gives 10 March a stored change of its own, while 17 March exists only through the
        // recurrence rule. The loop below then covers both kinds of occurrence.
        TDomainObjectPtr<TEvent> event = TEvent::Create(weekly, false);
        event->EnsureEditMode();
        event->EditSpecialItem(D(2026, 3, 10, 10))->SetPlace(QStringLiteral("Room 2"));
        event->Save();
    }
    TMainGetSelectedInfos selection;
    QList<QMenu*> menus;
    // Must be replaced before Page is called, so that the page's menus are handed to this maker.
    // It keeps the function that reports the selection, which the test calls later as the real
    // manager would.
    const TMainMenuServices::TMenuManagerMaker previous = TMainMenuServices::SetMenuManagerMaker(
        TMainMenuManagerKind::mmkPriority,
        [&](const QList<QMenu*>& AMenus, QObject* AOwner, TMainGetSelectedInfos AGet, TMainBatchModifyRecords) {
            menus = AMenus;
            selection = std::move(AGet);
            return new QObject(AOwner);
        });
    // Restores the previous maker in a destructor, so it also happens when an ASSERT ends the test
    // early.
    struct TRestore {
        TMainMenuServices::TMenuManagerMaker Previous;
        ~TRestore() { TMainMenuServices::SetMenuManagerMaker(TMainMenuManagerKind::mmkPriority, Previous); }
    } restore{previous};
    TCalendarForm& page = Page(TCalendarViewKind::cvkMonth);
    // a changed occurrence and one that never was: each is handed with its time
    for (const TDateTime scheduled : {D(2026, 3, 10, 10), D(2026, 3, 17, 10)}) {
        Select(EntryIndex(weekly, scheduled));
        page.PopupEventMenu();
        ASSERT_TRUE(selection);
        EXPECT_EQ(menus.size(), 2) << "Importance and Priority";
        // The function is called after each selection and must report the current one. Both passes
        // give the same record, so only the scheduled time tells the two occurrences apart.
        const TMainSelectedInfos infos = selection(false);
        ASSERT_NE(infos.FocusedInfo, nullptr);
        EXPECT_EQ(infos.FocusedInfo->Key(), weekly);
        EXPECT_EQ(infos.InfoClass, TEvent::InfoClass());
        ASSERT_EQ(infos.ScheduledTimes.size(), 1);
        EXPECT_NEAR(infos.ScheduledTimes.front(), scheduled, 1e-6);
    }
}

namespace {

// Picks the files the test names (none: cancelled).
class TChosenFiles : public IqvAttachmentListUI {
public:
    // An empty Files list counts as a cancelled choice, which is how a test switches between
    // cancelling and choosing.
    bool ChooseFiles(QStringList& AFiles) override
    {
        AFiles = Files;
        return !Files.isEmpty();
    }
    bool PromptLargeFile(const QString&, int32_t, bool&) override { return false; }
    void ShowWarning(const QString&) override {}
    bool Confirm(const QString&) override { return false; }
    QStringList Files;
};

} // namespace

TEST_F(CalendarEntriesTest, AFileLinkIsSavedForAChangedOccurrenceAndARecordAndNotWhenCancelled)
{
    const QString file = FilePath(QStringLiteral("Agenda.txt"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("agenda");
    }
    const int32_t weekly = SavedRepeating(QStringLiteral("Standup"), D(2026, 3, 3, 10), D(2026, 3, 3, 10.5));
    {
        TDomainObjectPtr<TEvent> event = TEvent::Create(weekly, false);
        event->EnsureEditMode();
        event->EditSpecialItem(D(2026, 3, 10, 10))->SetPlace(QStringLiteral("Room 2"));
        event->Save();
    }
    const int32_t single = SavedEvent(QStringLiteral("Dentist"), D(2026, 3, 12, 9), D(2026, 3, 12, 10));
    // Starts without files, so the first trigger below is the cancelled one. The chooser lives on
    // the stack and is only lent to the attachment code, hence the previous one is put back at the
    // end of the test.
    TChosenFiles chooser;
    IqvAttachmentListUI* before = TqvAttachmentUtils::SetAttachmentListUI(&chooser);
    Page(TCalendarViewKind::cvkMonth);

    // cancelled: nothing changes
    Select(EntryIndex(weekly, D(2026, 3, 10, 10)));
    Trigger("actEventAddLinkToFile");
    EXPECT_TRUE(TEvent::Create(weekly, false)->GetSpecialItem(D(2026, 3, 10, 10))->Attachments().isEmpty());

    chooser.Files = {file};
    Trigger("actEventAddLinkToFile");
    {
        TDomainObjectPtr<TEvent> stored = TEvent::Create(weekly, false);
        // a changed occurrence reads and writes its event's attachment list
        EXPECT_TRUE(stored->GetSpecialItem(D(2026, 3, 10, 10))->Attachments().contains(QStringLiteral("Agenda.txt")));
        // Adding the link must not lose what was already changed in this occurrence.
        EXPECT_EQ(stored->GetSpecialItem(D(2026, 3, 10, 10))->Place(), QStringLiteral("Room 2"));
    }

    Select(EntryIndex(single));
    Trigger("actEventAddLinkToFile");
    EXPECT_TRUE(TEvent::Create(single, false)->Attachments().contains(QStringLiteral("Agenda.txt")));
    TqvAttachmentUtils::SetAttachmentListUI(before);
}

namespace {

// The same page setup on a multi-user file. No user is logged in here: each test logs in, saves
// its records, cuts the rights through SetAliceRights and only then makes the page.
class CalendarEntriesRightsTest : public TMultiUserFileTest, public TPageHost {
protected:
    void SetUp() override
    {
        TMultiUserFileTest::SetUp();
        RegisterRecordUnits();
        RegisterViewUnits();
        RegisterViewUIUnits();
        SetClock([] { return D(2026, 3, 10, 12); });
        InstallSeams();
    }
    void TearDown() override
    {
        // As in the other fixture, the page must be gone before the file is closed and the units
        // are unregistered.
        RemoveSeams();
        if (DBFile().Active())
            DBFile().Close({}, false, false);
        SetClock({});
        UnregisterStandInInfoViewForms();
        UnregisterViewUnits();
        UnregisterRecordUnits();
        TMultiUserFileTest::TearDown();
    }
    // Changes the rights between two sessions: the file is closed, the new value is written to the
    // user with ID 2 as administrator, and the user logs in again. Call it before Page, since it
    // closes the data file.
    void SetAliceRights(const std::function<void(TUserRightsRecord&)>& AChange)
    {
        DBFile().Close({}, false, false);
        // Starts from the default rights of a common user, so AChange needs to state only what
        // differs and all other rights stay usable.
        TUserRightsRecord rights(TUserRightsRecord::DefaultCommonUserRights());
        AChange(rights);
        AdminExec({QStringLiteral("UPDATE T_User SET C_Rights = %1 WHERE C_ID = 2")
                       .arg(static_cast<int32_t>(rights.Value()))});
        LoginAs(QStringLiteral("ALICE"));
    }
};

} // namespace

TEST_F(CalendarEntriesRightsTest, MarkCompleteAsksForTheRightToEditTheTask)
{
    LoginAs(QStringLiteral("ALICE"));
    const int32_t task = SavedTask(QStringLiteral("Public task"), D(2026, 3, 11), D(2026, 3, 11));
    {
        TDomainObjectPtr<TTask> stored = TTask::Create(task, false);
        stored->EnsureEditMode();
        // The right taken away next concerns public data, so the task must not be private for the
        // refusal to apply. This is done while the user may still edit it.
        stored->SetIsPrivate(false);
        stored->Save();
    }
    SetAliceRights([](TUserRightsRecord& ARights) { ARights.SetCanEditPublicData(false); });
    TCalendarForm& page = Page(TCalendarViewKind::cvkMonth);
    int entry = -1;
    for (size_t k = 0; k < View().Entries().size(); ++k)
        if (View().Entries()[k].Key.RecordID == task && View().Entries()[k].Key.Kind == TSchedulerEntryKind::sekTask)
            entry = static_cast<int>(k);
    Select(entry);
    page.PopupEventMenu();
    // The command is shown because the general right to edit data is still there. The right for
    // this particular task is checked only when the command runs, which leaves the task open and
    // gives one message.
    ASSERT_TRUE(Action("actEventMarkComplete")->isVisible()) << "the user may edit data";
    Trigger("actEventMarkComplete");
    EXPECT_FALSE(TTask::Create(task, false)->CompletedFlag()) << "refused without the right";
    EXPECT_EQ(Messages.size(), 1) << "and told";
}

TEST_F(CalendarEntriesRightsTest, WithoutTheRightToEditDataTheCommandsHide)
{
    LoginAs(QStringLiteral("ALICE"));
    // Saved before the right to edit is withdrawn, so that there is an entry to select.
    const int32_t event = SavedEvent(QStringLiteral("Read only"), D(2026, 3, 12, 9), D(2026, 3, 12, 10));
    SetAliceRights([](TUserRightsRecord& ARights) { ARights.SetCanEditData(false); });
    TCalendarForm& page = Page(TCalendarViewKind::cvkMonth);
    Select(EntryIndex(event));
    page.PopupEventMenu();
    page.PopupContentMenu();
    // The names come from both the entry menu and the content menu, so both are popped up first to
    // update their actions. Opening needs no right to edit and stays visible.
    for (const char* name : {"actNewEvent", "actNewWholeDayEvent", "actNewRecurrenceEvent", "actNewTask", "actNewDiary",
                             "actEventDelete", "actEventMarkComplete", "actEventAttachFile", "actEventAddLinkToFile",
                             "actEventCategories", "actEventContacts", "actEventFolders", "actEventCut",
                             "actEventCopy", "actEventPaste"})
        EXPECT_FALSE(Action(name)->isVisible()) << name;
    EXPECT_TRUE(Action("actEventOpen")->isVisible());
    // nor is the entry dragged or renamed
    Drag(&View(), Box(EntryIndex(event)).center(), DayCell(D(2026, 3, 19)));
    EXPECT_EQ(TEvent::Create(event, false)->StartTime(), D(2026, 3, 12, 9));
    // The same key press opens the in-place editor when editing is allowed, so a null editor here
    // means the typing was refused.
    Key(&View(), Qt::Key_X, QStringLiteral("X"));
    EXPECT_EQ(View().InPlaceEditor(), nullptr);
}
