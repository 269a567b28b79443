// The task editor on the fixture file: the reminder row following the dates
// and the user's input, the remembered reminder kind of new tasks, the due
// strip, a recurrence switched off, work times typed as text, and the
// Subtasks page only for stored tasks of internet-mode files; on a file
// served to several users, what the creator, the assignee and another user
// may change.

#include "CustomFields.h"
#include "EditorsFileTest.h"
#include "DateTimeCore.h"
#include "EditTaskFrm.h"
#include "EditorsUIRegistration.h"
#include "Event.h"
#include "EventTaskUtils.h"
#include "ServedFixtureFileTest.h"
#include "FixtureDataFile.h"
#include "FormatDateTime.h"
#include "FormatSettings.h"
#include "InfoCustomFieldsFram.h"
#include "InfoTypes.h"
#include "Options.h"
#include "RecordsRegistration.h"
#include "RecurrenceSettingFrm.h"
#include "SubtasksFram.h"
#include "Task.h"
#include "UserInput.h"
#include "UserRightsRecord.h"
#include "ViewsRegistration.h"
#include "ViewsTestSupport.h"
#include "XoOpPrompts.h"
#include "qvDBRichViewEdit.h"
#include "qvDateEdit.h"
#include "qvDateUtils.h"
#include "qvDialogAnswers.h"
#include "qvFIBConnection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QToolButton>
#include <QAction>
#include <QApplication>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Tuesday, 10 March 2026, noon.
const TDateTime Today = EncodeDate(2026, 3, 10);

// Runs on the fixture file with the clock held still, so day counts and proposed dates come out
// the same on every run. The helpers store tasks directly through the record class, open them in
// the real editor and read the result back by SQL, which keeps the form's view and the table's
// content apart.
class EditTaskFormTest : public TEditorsFileTest {
protected:
    void SetUp() override
    {
        TEditorsFileTest::SetUp();
        // Message boxes are answered with No unless a test sets another answer.
        MessageAnswer = mrNo;
        // A TDateTime counts days, so adding 0.5 makes the clock show noon. Today itself is
        // midnight, and Today + 3 is a plain date without a time of day.
        SetClock([] { return Today + 0.5; });
        TOptions* options = TOptions::Sole();
        // Both reminder options are shared beyond a single test and the tests change them, so
        // their values are kept here and written back in TearDown.
        FKind = options->DefaultRemindTaskType();
        FBeforeStart = options->DefaultRemindTaskBeforeStartTime();
        options->SetDefaultRemindTaskBeforeStartTime(false);
    }
    void TearDown() override
    {
        TOptions* options = TOptions::Sole();
        options->SetDefaultRemindTaskType(FKind);
        options->SetDefaultRemindTaskBeforeStartTime(FBeforeStart);
        // The editors go before their form class is unregistered and while the clock is still
        // held, so nothing shown in a closing window meets a different day.
        CloseEditors();
        TEditInfoBaseForm::UnRegisterEditInfoForm(TTask::InfoClass());
        SetClock({});
        TEditorsFileTest::TearDown();
    }
    static int32_t TaskFolder() { return TInfoTypeMgr::Sole()->GetDefaultFolderID(TTask::InfoClass()->InfoTypeID()); }
    // Name and folder are set before ASet runs, so a test can replace them and otherwise gives
    // only the fields it is about. The key is read after Save, and the record object ends with the
    // function.
    static int32_t NewTask(const std::function<void(TTask&)>& ASet)
    {
        TDomainObjectPtr<> object = TTask::ClassType()->Create(NullID, false);
        auto* task = static_cast<TTask*>(object.get());
        task->EnsureEditMode();
        task->SetName(QStringLiteral("task"));
        // Emptied first, so that the task lies in exactly one folder whatever a fresh record
        // starts with.
        task->Folders()->Clear();
        task->Folders()->Add(TIntegerDynArray{TaskFolder()});
        ASet(*task);
        task->Save();
        return task->Key();
    }
    // Gives null when no editor opens or it is not a task editor; tests that go on using the form
    // check this with an ASSERT.
    static TEditTaskForm* Edit(int32_t AKey)
    {
        return dynamic_cast<TEditTaskForm*>(
            TEditInfoBaseForm::Execute(TEditInfoRequest::ForEdit(TTask::InfoClass(), AKey)));
    }
    // A new task has no folder of its own yet, so the request names the one it is to be created
    // in.
    static TEditTaskForm* New()
    {
        return dynamic_cast<TEditTaskForm*>(
            TEditInfoBaseForm::Execute(TEditInfoRequest::ForNew(TTask::InfoClass(), TaskFolder())));
    }
    // Reads the kind from the entry's data and not from its position, so the checks do not depend
    // on the order of the list.
    static TRemindType Kind(TEditTaskForm* AForm)
    {
        return static_cast<TRemindType>(AForm->cbRemindBeforeKind()->currentData().toInt());
    }
    // Reads the table itself, past form and record, to show that a value was really stored.
    // AColumn goes into the statement as it stands, so an SQL expression can be passed as well as
    // a column name; a test below compares several columns in one string that way.
    QVariant Stored(int32_t AKey, const QString& AColumn)
    {
        return Scalar(QStringLiteral("SELECT %1 FROM T_Task WHERE C_ID = %2").arg(AColumn).arg(AKey));
    }
    // The custom-fields pane on the shown Details page: below the company box,
    // from the labels' left edge to the boxes' right edge.
    static void ExpectPaneUnderTheCompanyBox(TEditTaskForm* AForm, const TInfoCustomFieldsFrameBase* APane)
    {
        // geometry() is relative to the parent, so the comparisons below need the pane to sit
        // directly on the page that also holds the company box and its label.
        EXPECT_EQ(APane->parentWidget(), AForm->tsDetails());
        // A page that was never shown has no settled layout. It is made current and the pending
        // events are processed before any position is read.
        AForm->pcMain()->setCurrentWidget(AForm->tsDetails());
        QCoreApplication::processEvents();
        const QWidget* company = AForm->edtCompany();
        // The page's layout holds the form rows as its first item, and the label is found through
        // the row of its field. The static_cast relies on that nesting, so a changed page layout
        // has to be followed here.
        const auto* rows = static_cast<QFormLayout*>(AForm->tsDetails()->layout()->itemAt(0)->layout());
        const auto* companyLabel = qobject_cast<QLabel*>(rows->labelForField(AForm->edtCompany()));
        ASSERT_NE(companyLabel, nullptr);
        // QRect::bottom() is the last pixel row inside the rectangle. If the box ends at row 99,
        // the pane may start at 111 at the earliest, which leaves rows 100 to 110 free.
        EXPECT_GE(APane->geometry().top(), company->geometry().bottom() + 12);
        EXPECT_EQ(APane->geometry().left(), companyLabel->geometry().left());
        EXPECT_EQ(APane->geometry().right(), company->geometry().right());
    }

private:
    TRemindType FKind = TRemindType::rtBeforeEndTime;
    bool FBeforeStart = false;
};

} // namespace

TEST_F(EditTaskFormTest, ANewTaskProposesTheReminderKindLastChosenForANewTask)
{
    // Starts from the opposite of the kind chosen below, so that the first proposal and the
    // remembered choice cannot be confused.
    TOptions::Sole()->SetDefaultRemindTaskType(TRemindType::rtBeforeStartTime);
    TEditTaskForm* form = New();
    ASSERT_NE(form, nullptr) << "the task kind has its editor";
    EXPECT_EQ(Kind(form), TRemindType::rtBeforeStartTime);
    EXPECT_EQ(form->GetFirstFocusControl(), form->edtContent());
    EnterText(form->edtContent(), QStringLiteral("remembered"));
    // The due date is entered before the kind, as a before-due reminder counts back from it.
    form->SetEndDateValue(Today + 5);
    form->SetRemindFlag(true);
    form->SetRemindKind(TRemindType::rtBeforeEndTime);
    ASSERT_TRUE(form->SaveInfo());
    // Saving a new task has two results: the chosen kind becomes the proposal for the next new
    // task, and it is stored in the task's own row.
    EXPECT_EQ(TOptions::Sole()->DefaultRemindTaskType(), TRemindType::rtBeforeEndTime);
    EXPECT_EQ(Stored(form->Task()->Key(), QStringLiteral("C_RemindType")).toInt(),
              static_cast<int>(TRemindType::rtBeforeEndTime));
    form->Close();

    TEditTaskForm* next = New();
    EXPECT_EQ(Kind(next), TRemindType::rtBeforeEndTime);
    next->Close();
    // an edited stored task does not change the remembered kind
    TEditTaskForm* stored = Edit(NewTask([](TTask& ATask) { ATask.SetStartTime(Today + 1); }));
    // This choice differs from the remembered kind, so the option would visibly change if saving a
    // stored task wrote it too.
    stored->SetRemindFlag(true);
    stored->SetRemindKind(TRemindType::rtBeforeStartTime);
    ASSERT_TRUE(stored->SaveInfo());
    EXPECT_EQ(TOptions::Sole()->DefaultRemindTaskType(), TRemindType::rtBeforeEndTime);
}

TEST_F(EditTaskFormTest, TheReminderRowFollowsTheDatesUntilTheUserTypesItsTime)
{
    const TDateTime workStart = TOptions::Sole()->WorkStart();
    // Subtracting the floor leaves only the time of day: 45000.375 becomes 0.375, which is 9:00.
    // The text is built with the same short time format the box uses, so the test holds under any
    // regional setting.
    const QString workStartText = FormatDateTime(FormatSettings().ShortTimeFormat, workStart - std::floor(workStart));
    // One case runs in two halves: Set prepares the task before it is stored, Do acts on the open
    // form. The other members are what the reminder row must then show.
    struct TCase {
        const char* Name;
        std::function<void(TTask&)> Set;
        std::function<void(TEditTaskForm*)> Do;
        TRemindType Kind;
        TDateTime RemindDate; // qvNullDate: none shown
        QString RemindTime;
    };
    const TCase cases[] = {
        {"clearing the start switches before-start to before-due",
         [](TTask& ATask) {
             // Both dates are present at first, so when one is cleared the other is still there
             // for the reminder to count from, and the kind can switch to it.
             ATask.SetStartTime(Today + 1);
             ATask.SetEndTime(Today + 4);
             ATask.SetRemindType(TRemindType::rtBeforeStartTime);
         },
         [](TEditTaskForm* AForm) { AForm->SetStartDateValue(qvNullDate); }, TRemindType::rtBeforeEndTime, qvNullDate,
         QString()},
        {"clearing the due date switches before-due to before-start",
         [](TTask& ATask) {
             ATask.SetStartTime(Today + 1);
             ATask.SetEndTime(Today + 4);
             ATask.SetRemindType(TRemindType::rtBeforeEndTime);
         },
         [](TEditTaskForm* AForm) { AForm->SetEndDateValue(qvNullDate); }, TRemindType::rtBeforeStartTime, qvNullDate,
         QString()},
        {"'at' takes the due date and the work start",
         [](TTask& ATask) { ATask.SetEndTime(Today + 3); },
         [](TEditTaskForm* AForm) {
             // Set gave this task no reminder, so the form has to switch it on before a kind is
             // chosen.
             AForm->SetRemindFlag(true);
             AForm->SetRemindKind(TRemindType::rtAtSpecialTime);
         },
         TRemindType::rtAtSpecialTime, Today + 3, workStartText},
        {"'at' without a due date takes the start",
         [](TTask& ATask) { ATask.SetStartTime(Today + 2); },
         [](TEditTaskForm* AForm) {
             AForm->SetRemindFlag(true);
             AForm->SetRemindKind(TRemindType::rtAtSpecialTime);
         },
         TRemindType::rtAtSpecialTime, Today + 2, workStartText},
        {"a typed time stays when the dates change",
         [](TTask& ATask) { ATask.SetEndTime(Today + 3); },
         [](TEditTaskForm* AForm) {
             AForm->SetRemindFlag(true);
             AForm->SetRemindKind(TRemindType::rtAtSpecialTime);
             // Typing the time makes the whole moment the user's own: the due date then moves from
             // Today + 3 to Today + 6, while the reminder has to stay on Today + 3 at 10:30.
             AForm->SetRemindTimeText(QStringLiteral("10:30"));
             AForm->SetEndDateValue(Today + 6);
         },
         TRemindType::rtAtSpecialTime, Today + 3,
         FormatDateTime(FormatSettings().ShortTimeFormat, EncodeTime(10, 30, 0, 0))},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TEditTaskForm* form = Edit(NewTask(c.Set));
        ASSERT_NE(form, nullptr);
        c.Do(form);
        EXPECT_EQ(Kind(form), c.Kind);
        // With the reminder unticked the record need not hold the kind the row shows, so the two
        // are compared only when it is ticked.
        if (form->cbRemindFlag()->isChecked()) {
            EXPECT_EQ(form->Task()->RemindType(), c.Kind);
        }
        if (c.RemindDate == qvNullDate) {
            // isVisibleTo asks whether the box would show if the form did, so the check also works
            // for a page that is not in front.
            EXPECT_FALSE(form->edtRemindDate()->isVisibleTo(form));
        } else {
            EXPECT_TRUE(form->edtRemindDate()->isVisibleTo(form));
            // The amount of a before reminder and the date of an "at" reminder exclude each other
            // in the row.
            EXPECT_FALSE(form->cbRemindBeforeTimeAmount()->isVisibleTo(form));
            EXPECT_TRUE(SameDateValue(form->edtRemindDate()->DateValue(), c.RemindDate));
            EXPECT_EQ(form->cbRemindTime()->currentText(), c.RemindTime);
            EXPECT_TRUE(SameDateValue(form->Task()->RemindSpecialTime(), c.RemindDate));
        }
        form->Close();
    }
}

// The sound button of an "at" reminder shows its note glyph whole inside the
// button's frame, also where a skin's style sheet pads the buttons (at 25
// pixels the padding cut it off); the other kinds show the whole caption.
TEST_F(EditTaskFormTest, TheSoundButtonShowsItsGlyphOrCaptionWhole)
{
    TEditTaskForm* form = Edit(NewTask([](TTask& ATask) {
        ATask.SetEndTime(Today + 3);
        ATask.SetRemindType(TRemindType::rtAtSpecialTime);
        // 0.375 of a day is nine hours, so the reminder is set for 9:00 on 12 March, the day
        // before the task is due.
        ATask.SetRemindSpecialTime(Today + 2 + 0.375);
    }));
    ASSERT_NE(form, nullptr);
    // Ten pixels of padding on each side leave a button of 25 pixels at most 5 for its text, which
    // is the narrow case to be covered.
    form->setStyleSheet(QStringLiteral("QPushButton { padding: 3px 10px; }"));
    form->show();
    QApplication::processEvents();
    // Both kinds are tried in the same window, as the button changes between glyph and caption
    // when the kind changes and has to be wide enough after each change.
    for (const TRemindType kind : {TRemindType::rtAtSpecialTime, TRemindType::rtBeforeEndTime}) {
        form->SetRemindKind(kind);
        QApplication::processEvents();
        QPushButton* button = form->btnRemindSoundFile();
        // A push button fills in its own style option only through a protected method, so the
        // option is built here. The style then answers with the area left for the text after frame
        // and padding, with the style sheet taken into account.
        QStyleOptionButton option;
        option.initFrom(button);
        option.rect = button->rect();
        const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        // The ampersand only marks the shortcut letter and is not drawn, so it must not count
        // towards the width.
        const QString shown = button->text().remove(QLatin1Char('&'));
        EXPECT_LE(button->fontMetrics().horizontalAdvance(shown), contents.width()) << shown.toStdString();
        EXPECT_GE(button->width(), 25);
    }
    form->Close();
}

TEST_F(EditTaskFormTest, ChangingTheUnitReplacesAnUntouchedAmountAndKeepsATypedOne)
{
    TEditTaskForm* form = Edit(NewTask([](TTask& ATask) {
        ATask.SetStartTime(Today + 1);
        ATask.SetRemindType(TRemindType::rtBeforeStartTime);
        // Thirty minutes are shown as 30 in the unit of minutes. As this amount was loaded and not
        // typed, the form may replace it when the unit changes.
        ATask.SetRemindBeforeMinutes(30);
    }));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->cbRemindBeforeTimeAmount()->currentText(), QStringLiteral("30"));
    // The untouched 30 does not become 30 hours: the amount turns into 1, and the record holds 60
    // minutes.
    form->SetRemindUnit(TTimeUnit::tuHour);
    EXPECT_EQ(form->cbRemindBeforeTimeAmount()->currentText(), QStringLiteral("1"));
    EXPECT_EQ(form->Task()->RemindBeforeMinutes(), 60);
    // From here the amount is the user's. Changing the unit keeps the 3 and only recomputes the
    // record: 3 * 24 * 60 = 4320 minutes.
    form->SetRemindAmountText(QStringLiteral("3"));
    form->SetRemindUnit(TTimeUnit::tuDay);
    EXPECT_EQ(form->cbRemindBeforeTimeAmount()->currentText(), QStringLiteral("3"));
    EXPECT_EQ(form->Task()->RemindBeforeMinutes(), 3 * 24 * 60);
    // a text that is no number counts as 0
    form->SetRemindAmountText(QStringLiteral("x"));
    EXPECT_EQ(form->Task()->RemindBeforeMinutes(), 0);
}

TEST_F(EditTaskFormTest, TheDueStripTellsTheDaysLeftUnlessTheTaskIsCompleted)
{
    TEditTaskForm* form = Edit(NewTask([](TTask& ATask) { ATask.SetEndTime(Today + 3); }));
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->pnlDueInfo()->isHidden());
    // From noon today to midnight at the start of the due date are only two and a half days. The
    // strip says three, so it counts calendar days and not elapsed time.
    EXPECT_EQ(form->lblDueInfo()->text(), QStringLiteral("Due in 3 days."));
    EXPECT_TRUE(form->lblDueInfo()->font().bold());
    EXPECT_TRUE(form->pnlRecurrenceInfo()->isHidden());
    // The entry is looked up by its state value. Setting the index in code does not emit
    // activated(), which Qt sends only for a choice by the user, so the next line emits it to let
    // the form react as to a real choice.
    form->cbState()->setCurrentIndex(form->cbState()->findData(static_cast<int>(TTaskState::tsCompleted)));
    emit form->cbState()->activated(form->cbState()->currentIndex());
    EXPECT_TRUE(form->pnlDueInfo()->isHidden());
    // Choosing the completed state also fills in the percentage, which nobody has entered here.
    EXPECT_EQ(form->cbCompletionPercent()->currentText(), QStringLiteral("100"));
}

// The strip takes room only while it shows: a date typed brings it in above
// the pages, which move down by its room, whole; a date cleared takes it away
// and every field is back where it was.
TEST_F(EditTaskFormTest, TheDueStripTakesRoomOnlyWhileItShows)
{
    // The empty setter leaves the task without a due date, so the strip is hidden at first and the
    // positions taken below are those without it.
    TEditTaskForm* form = Edit(NewTask([](TTask&) {}));
    ASSERT_NE(form, nullptr);
    form->show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(form->pnlDueInfo()->isHidden());
    // where a field sits in the window
    auto place = [form](const QWidget* AWidget) { return QRect(AWidget->mapTo(form, QPoint(0, 0)), AWidget->size()); };
    // Positions are taken in window coordinates. Coordinates relative to a page would stay the
    // same when the whole page moves down and would hide the shift.
    const QRect subject = place(form->edtContent());
    const QRect endDate = place(form->edtEndDate());
    const QRect pages = place(form->pcMain());
    form->edtEndDate()->SetDateValue(Today + 12);
    QCoreApplication::processEvents();
    ASSERT_FALSE(form->pnlDueInfo()->isHidden());
    EXPECT_EQ(form->lblDueInfo()->text(), QStringLiteral("Due in 12 days."));
    // the strip's text shows whole, above the pages
    EXPECT_GE(form->lblDueInfo()->height(), form->lblDueInfo()->sizeHint().height());
    EXPECT_LE(form->pnlDueInfo()->geometry().bottom(), form->pcMain()->geometry().top());
    // The shift is measured at the pages and not assumed to equal the strip's height, since the
    // layout may add spacing. Both fields must then move by just this amount; translated() keeps
    // the size, so a field that shrank to make room fails as well.
    const int room = place(form->pcMain()).top() - pages.top();
    EXPECT_GE(room, form->pnlDueInfo()->height());
    EXPECT_EQ(place(form->edtContent()), subject.translated(0, room));
    EXPECT_EQ(place(form->edtEndDate()), endDate.translated(0, room));
    form->edtEndDate()->SetDateValue(qvNullDate);
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->pnlDueInfo()->isHidden());
    // Compared with the first rectangles without tolerance, so that no leftover spacing remains
    // after the strip has gone.
    EXPECT_EQ(place(form->edtContent()), subject);
    EXPECT_EQ(place(form->edtEndDate()), endDate);
    EXPECT_EQ(place(form->pcMain()), pages);
}

TEST_F(EditTaskFormTest, ChangesOfTheRecordReachTheFormUnderTheFilesSpellingOfItsColumns)
{
    // Change works on the record and not on the form's boxes, and Check looks at the form right
    // afterwards. A case therefore passes only if the form is told of the changed column and
    // recognises it.
    const struct {
        const char* Name;
        const char* Column; // as the record model names it
        std::function<void(TTask&)> Change;
        std::function<void(TEditTaskForm*)> Check;
    } cases[] = {
        {"the subject names the window", "C_Subject", [](TTask& ATask) { ATask.SetName(QStringLiteral("Renamed")); },
         [](TEditTaskForm* AForm) { EXPECT_TRUE(AForm->windowTitle().contains(QStringLiteral("Renamed"))); }},
        {"a new due date", "C_EndTime", [](TTask& ATask) { ATask.SetEndTime(Today + 5); },
         [](TEditTaskForm* AForm) { EXPECT_EQ(AForm->lblDueInfo()->text(), QStringLiteral("Due in 5 days.")); }},
        {"completed", "C_State", [](TTask& ATask) { ATask.SetState(TTaskState::tsCompleted); },
         [](TEditTaskForm* AForm) {
             EXPECT_TRUE(AForm->pnlDueInfo()->isHidden());
             EXPECT_EQ(AForm->cbState()->currentData().toInt(), static_cast<int>(TTaskState::tsCompleted));
         }},
        {"a reminder", "C_RemindType", [](TTask& ATask) { ATask.SetRemindType(TRemindType::rtBeforeEndTime); },
         [](TEditTaskForm* AForm) {
             EXPECT_TRUE(AForm->cbRemindFlag()->isChecked());
             EXPECT_TRUE(AForm->cbRemindBeforeKind()->isEnabled());
         }},
        {"a recurrence", "C_RecurrencePattern",
         [](TTask& ATask) {
             // The pattern is set last, so the start date and the frequency are already there when
             // the change of C_RecurrencePattern reaches the form.
             ATask.SetRecurrenceStartDate(Today);
             ATask.SetRecurrenceFrequency(1);
             ATask.SetRecurrencePattern(TRecurrencePattern::rpDaily);
         },
         [](TEditTaskForm* AForm) { EXPECT_FALSE(AForm->pnlRecurrenceInfo()->isHidden()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TEditTaskForm* form = Edit(NewTask([](TTask& ATask) { ATask.SetEndTime(Today + 3); }));
        ASSERT_NE(form, nullptr);
        // the file names the column in its own letters
        const QString spelled = form->Task()->FieldByName(QString::fromLatin1(c.Column)).FieldName();
        // The two spellings may differ in letter case but in nothing else. A form that compared
        // column names by exact case could miss the change made below.
        EXPECT_EQ(spelled.compare(QLatin1String(c.Column), Qt::CaseInsensitive), 0);
        form->Task()->EnsureEditMode();
        c.Change(*form->Task());
        c.Check(form);
        // Each case changes its own task in its own editor, so the form is closed and pending
        // deletions are delivered before the next case starts.
        form->Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(EditTaskFormTest, UntickingTheRecurrenceSavesAOneTimeTask)
{
    const int32_t key = NewTask([](TTask& ATask) {
        ATask.SetStartTime(Today);
        ATask.SetEndTime(Today);
        ATask.SetRecurrencePattern(TRecurrencePattern::rpDaily);
        ATask.SetRecurrenceFrequency(1);
        ATask.SetRecurrenceStartDate(Today);
    });
    // Makes sure that a series was stored to begin with; otherwise the check for a one-time task
    // at the end would hold without the form having done anything.
    ASSERT_NE(Stored(key, QStringLiteral("C_RecurrencePattern")).toInt(), 0);
    TEditTaskForm* form = Edit(key);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->cbRecurrenceFlag()->isChecked());
    EXPECT_FALSE(form->pnlRecurrenceInfo()->isHidden());
    EXPECT_FALSE(form->lblRecurrenceInfo()->text().isEmpty());
    EXPECT_TRUE(form->actSkipOneOccurrence()->isEnabled());
    // Switching the flag off must reach the table on saving as the rpOnce pattern, and the series
    // strip must go as well.
    form->SetRecurrenceFlag(false);
    ASSERT_TRUE(form->SaveInfo());
    EXPECT_EQ(Stored(key, QStringLiteral("C_RecurrencePattern")).toInt(),
              static_cast<int>(TRecurrencePattern::rpOnce));
    EXPECT_TRUE(form->pnlRecurrenceInfo()->isHidden());
}

TEST_F(EditTaskFormTest, WorkTimesAreTypedAsTextAndShownInTheirNormalForm)
{
    const int32_t key = NewTask([](TTask&) {});
    TEditTaskForm* form = Edit(key);
    ASSERT_NE(form, nullptr);
    // A day of work is as long as the options say, so the expected total is built from the option.
    // With 480 minutes a day, "1 day 2 hours" would be 480 + 120 = 600 minutes.
    const int32_t day = TOptions::Sole()->TaskWorkingMinutesPerDay();
    form->SetWorkText(form->edtTotalWork(), QStringLiteral("1 day 2 hours"));
    EXPECT_EQ(form->Task()->TotalWorkMinutes(), day + 120);
    // The box does not keep the typed wording but shows the text the utility makes from the
    // minutes, so the same amount reads the same however it was typed.
    EXPECT_EQ(form->edtTotalWork()->text(), TTaskUtils::GetWorkTimeInfo(day + 120));
    form->SetWorkText(form->edtActualWork(), QStringLiteral("45 min"));
    EXPECT_EQ(form->Task()->ActualWorkMinutes(), 45);
    // The 45 minutes entered before make this a real clearing: the record goes from 45 to -1, its
    // mark for no value, and the column is stored as NULL and not as -1.
    form->SetWorkText(form->edtActualWork(), QStringLiteral("abc"));
    EXPECT_EQ(form->Task()->ActualWorkMinutes(), -1) << "no number clears it";
    ASSERT_TRUE(form->SaveInfo());
    EXPECT_EQ(Stored(key, QStringLiteral("C_TotalWorkMinutes")).toInt(), day + 120);
    EXPECT_TRUE(Stored(key, QStringLiteral("C_ActualWorkMinutes")).isNull());
}

TEST_F(EditTaskFormTest, NoSubtasksPageForANewTaskOrInASingleUserFile)
{
    // A subtask names its parent by ID, and a task that was never stored has none to offer, so the
    // page stays away from a new task.
    TEditTaskForm* fresh = New();
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(fresh->PageVisible(fresh->tsSubtasks()));
    EXPECT_TRUE(fresh->PageVisible(fresh->tsGeneral()));
    fresh->Close();
    // This task is stored, so only the single-user file can be the reason for the missing page.
    TEditTaskForm* stored = Edit(NewTask([](TTask&) {}));
    EXPECT_FALSE(stored->PageVisible(stored->tsSubtasks())) << "a single-user file";
    EXPECT_FALSE(stored->peAttendees()->isVisibleTo(stored)) << "attendees only in a shared file";
}

TEST_F(EditTaskFormTest, AWindowMadeBeforeTheFirstCustomFieldOfTasksGetsTheirPaneWithItsNextRecord)
{
    const int32_t key = NewTask([](TTask& ATask) { ATask.SetName(QStringLiteral("Quote")); });
    TEditTaskForm* form = Edit(key);
    ASSERT_NE(form, nullptr);
    // No custom field of tasks exists yet, so this window is built without a pane. The rest of the
    // test depends on that starting point.
    ASSERT_EQ(form->CustomFieldsFrame(), nullptr);
    // Closes the window by its own action and then delivers events and deferred deletions. A form
    // that was merely waiting to be deleted would be gone by now, so one found in the pool was
    // kept on purpose.
    form->actFileClose->trigger();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(TEditInfoFormPool::Forms().contains(form)) << "the window waits in the pool";
    TCustomFieldManager* fields = TCustomFieldManager::Sole();
    ASSERT_TRUE(
        fields->Add(TTask::InfoClass()->InfoTypeID(), QStringLiteral("Cost centre"), TCustomFieldType::cftText));
    // The caption is not the column name. The manager gives the field a column of its own, which
    // is needed here for reading the value back by SQL.
    const QString centre = fields->GetLastAddedField()->DBFieldName();

    // Comparing the pointers shows that it is the same window as before. The pane therefore has to
    // be added when a record is loaded, as the form's construction was over before the field
    // existed.
    ASSERT_EQ(Edit(key), form) << "the pooled window is reused";
    TInfoCustomFieldsFrameBase* pane = form->CustomFieldsFrame();
    ASSERT_NE(pane, nullptr);
    // An ASSERT in a helper leaves only the helper. This wrapper passes the failure on, so the
    // test stops before it uses a pane in the wrong place.
    ASSERT_NO_FATAL_FAILURE(ExpectPaneUnderTheCompanyBox(form, pane));
    // down to the page's bottom
    EXPECT_GT(pane->geometry().bottom(), form->tsDetails()->height() * 3 / 4);
    ASSERT_EQ(pane->Rows().Count(), 1);
    EXPECT_EQ(pane->Rows().Row(0).Caption, QStringLiteral("Cost centre"));
    // The index asks for column 1 of the row, the one that holds the value. setData returns false
    // when the model refuses the text, so the entry itself is checked before saving.
    ASSERT_TRUE(pane->RowModel()->setData(pane->RowModel()->IndexOfRow(0, 1), QStringLiteral("South")));
    ASSERT_TRUE(form->SaveInfo());
    EXPECT_EQ(Stored(key, centre).toString(), QStringLiteral("South"));
}

TEST_F(EditTaskFormTest, TheDetailsPageHoldsThePaneOfTheTasksOwnFieldsOnlyWhenTasksHaveSome)
{
    const int32_t key = NewTask([](TTask& ATask) { ATask.SetName(QStringLiteral("Quote")); });
    const int32_t other = NewTask([](TTask& ATask) { ATask.SetName(QStringLiteral("Invoice")); });
    TCustomFieldManager* fields = TCustomFieldManager::Sole();
    // fields of another kind make no pane in the task editor
    ASSERT_TRUE(fields->Add(TEvent::InfoClass()->InfoTypeID(), QStringLiteral("Room"), TCustomFieldType::cftText));
    {
        TEditTaskForm* form = Edit(key);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->CustomFieldsFrame(), nullptr);
        // The search by object name also finds a pane that exists but is hidden or not known to
        // the form, which the accessor alone would not show.
        EXPECT_EQ(form->tsDetails()->findChild<QWidget*>(QStringLiteral("fraCustomFields")), nullptr);
    }
    // a change of the custom fields closes every editor; the next window has the pane
    const int32_t kind = TTask::InfoClass()->InfoTypeID();
    ASSERT_TRUE(fields->Add(kind, QStringLiteral("Cost centre"), TCustomFieldType::cftText));
    const QString centre = fields->GetLastAddedField()->DBFieldName();
    // Open editors were built for the old set of fields, so they are closed and deleted before a
    // window with the new pane is asked for.
    TEditInfoFormRegistry::Sole()->CloseAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    {
        // The value is written through the record and without any editor. The block ends this
        // object before the form opens, so the form has to load the value from the file.
        TDomainObjectPtr<> stored = TTask::ClassType()->Create(key, false);
        stored->EnsureEditMode();
        stored->FieldByName(centre).SetAsString(QStringLiteral("North"));
        stored->Save();
    }

    TEditTaskForm* form = Edit(key);
    ASSERT_NE(form, nullptr);
    TInfoCustomFieldsFrameBase* pane = form->CustomFieldsFrame();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->GetInfoClass(), TTask::ClassType());
    ASSERT_NO_FATAL_FAILURE(ExpectPaneUnderTheCompanyBox(form, pane));
    const QWidget* company = form->edtCompany();
    EXPECT_GT(pane->height(), company->height());

    // Reads captions and values anew at each call, so the same lambda can be used again after
    // another task has been loaded into the window.
    auto rows = [pane] {
        QStringList result;
        for (int i = 0; i < pane->Rows().Count(); ++i)
            result << pane->Rows().Row(i).Caption + QStringLiteral(" | ") +
                          pane->RowModel()->DisplayText(pane->Rows().Row(i));
        return result;
    };
    // the task's fields only, with the loaded task's value
    EXPECT_EQ(rows(), QStringList{QStringLiteral("Cost centre | North")});
    // a value typed in the pane is saved with the task
    const int row = pane->Rows().IndexOfName(QStringLiteral("grdAllFields") + centre);
    // Rows are named by a fixed prefix followed by the column name. A name that is not found gives
    // a negative index, which must not be passed on to the model.
    ASSERT_GE(row, 0);
    ASSERT_TRUE(pane->RowModel()->setData(pane->RowModel()->IndexOfRow(row, 1), QStringLiteral("South")));
    ASSERT_TRUE(form->SaveInfo());
    EXPECT_EQ(Stored(key, centre).toString(), QStringLiteral("South"));
    // the next task loaded into the window is the pane's
    form->EditInfo(other);
    // The second task has no value in this field. An empty text after the bar shows that the
    // "South" of the first task does not stay behind in the pane.
    EXPECT_EQ(rows(), QStringList{QStringLiteral("Cost centre | ")});
}

TEST_F(EditTaskFormTest, TheSubtasksFrameListsTheChildrenAndSavesATickAtOnce)
{
    const int32_t parent = NewTask([](TTask&) {});
    const int32_t first = NewTask([parent](TTask& ATask) { ATask.SetParentID(parent); });
    const int32_t done = NewTask([parent](TTask& ATask) {
        ATask.SetParentID(parent);
        ATask.SetState(TTaskState::tsCompleted);
    });
    // A task without a parent, which the frame must leave out of its list.
    NewTask([](TTask&) {});
    // The frame gets no parent widget, so the unique_ptr is its only owner. The number passed
    // along is the ID of the task whose children it lists.
    std::unique_ptr<TSubtasksFrame> frame(TqvBaseFrame::Create<TSubtasksFrame>(nullptr, parent));
    QList<int32_t> listed = frame->ListedIDs();
    // The order of the list is not under test. Sorting puts the IDs in ascending order, and first
    // was stored before done, so it is expected to have the smaller key.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (QList<int32_t>{first, done}));
    // No save follows: the tick itself has to write the state, which is then read straight from
    // the table.
    frame->SetCompleted(first, true);
    EXPECT_EQ(Stored(first, QStringLiteral("C_State")).toInt(), static_cast<int>(TTaskState::tsCompleted));
    EXPECT_EQ(frame->actNewTask()->text(), QStringLiteral("New Task"));
    EXPECT_TRUE(frame->actEdit()->isEnabled());
}

// ----- Users of a served file

namespace {

// A file served by a local Firebird server with three ordinary users who may
// neither assign tasks to others nor edit tasks another user created: ALICE
// (20) creates a task assigned to BOB (21); CAROL (22) is neither.
class EditTaskFormServerTest : public TServedFixtureFileTest {
protected:
    void SetUp() override
    {
        // A fatal failure in the base leaves only the base's own SetUp. The wrapper ends this one
        // too, as the next steps need the served file.
        ASSERT_NO_FATAL_FAILURE(TServedFixtureFileTest::SetUp());
        // Starts from the default rights of an ordinary user and takes away just two, so
        // differences seen in the tests come from these two and from the user's part in the task.
        TUserRightsRecord rights(TUserRightsRecord::DefaultCommonUserRights());
        rights.SetCanAssignTaskToOtherUsers(false);
        rights.SetCanEditTaskAssignedByOtherUser(false);
        FServed->AdminExec([&](TqvFIBConnection& AAdmin) {
            // The numbers given here are the user IDs that the statements below write into the
            // task and compare with.
            TServedFileScope::AddStandardUser(AAdmin, 20, QStringLiteral("ALICE"), rights.Value());
            TServedFileScope::AddStandardUser(AAdmin, 21, QStringLiteral("BOB"), rights.Value());
            TServedFileScope::AddStandardUser(AAdmin, 22, QStringLiteral("CAROL"), rights.Value());
        });
        RegisterEditorsUIUnits();
        FScoped = std::make_unique<TqvScopedDialogAnswerer>(&FAnswerer);
        // Keeps the text of every message box and answers No; returning true tells the answerer
        // that the request was dealt with. The kept texts are printed when a save fails, to show
        // what the form objected to.
        FAnswerer.OnMessageBox = [this](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
            Messages << ARequest.Text;
            AResult = mrNo;
            return true;
        };
    }
    void TearDown() override
    {
        // Editors are closed while their units are registered and the message answerer is in
        // place, and before the base takes the served file away.
        CloseEditors();
        UnregisterEditorsUIUnits();
        FScoped.reset();
        TServedFixtureFileTest::TearDown();
    }
    // Reads over the administrator's connection, so the result does not depend on what the
    // logged-in user may see. It takes the first column of the first row, so the statement has to
    // return at least one row.
    QVariant AdminScalar(const QString& ASQL) const
    {
        QVariant result;
        FServed->AdminExec([&](TqvFIBConnection& AAdmin) {
            IDataSetSourcePtr rows = AAdmin.ExecuteReader(ASQL);
            rows->First();
            result = rows->DataSet()->Fields()[0]->Value();
        });
        return result;
    }
    static void CloseEditors()
    {
        TEditInfoFormsCreatorThread::Sole()->Reset();
        TEditInfoFormRegistry::Sole()->CloseAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void LoginAs(const QString& AUserName)
    {
        // Open editors hold records loaded under the previous user with that user's rights. They
        // are closed before the login changes.
        CloseEditors();
        ASSERT_NO_FATAL_FAILURE(FServed->LoginAs(AUserName));
    }
    // ALICE's task assigned to BOB, public, due in three days.
    int32_t AlicesTaskForBob()
    {
        LoginAs(QStringLiteral("ALICE"));
        TDomainObjectPtr<> object = TTask::ClassType()->Create(NullID, false);
        auto* task = static_cast<TTask*>(object.get());
        task->EnsureEditMode();
        task->SetName(QStringLiteral("Shared report"));
        // The task must be public, as BOB and CAROL are to open it under their own logins.
        task->SetIsPrivate(false);
        task->SetEndTime(EncodeDate(2026, 3, 13));
        task->Folders()->Clear();
        task->Folders()->Add(
            TIntegerDynArray{TInfoTypeMgr::Sole()->GetDefaultFolderID(TTask::InfoClass()->InfoTypeID())});
        task->Save();
        const int32_t key = task->Key();
        // Creator and assignee are written directly by the administrator, because ALICE lacks the
        // right to assign a task to someone else. C_Modifier is the column of the assignee: 20 is
        // ALICE and 21 is BOB.
        FServed->AdminExec([key](TqvFIBConnection& AAdmin) {
            AAdmin.ExecuteNonQueryInTrans(
                QStringLiteral("UPDATE T_Task SET C_Creator = 20, C_Modifier = 21 WHERE C_ID = %1").arg(key));
        });
        return key;
    }
    static TEditTaskForm* Edit(int32_t AKey)
    {
        return dynamic_cast<TEditTaskForm*>(
            TEditInfoBaseForm::Execute(TEditInfoRequest::ForEdit(TTask::InfoClass(), AKey)));
    }

    QStringList Messages;
    TqvFunctionDialogAnswerer FAnswerer;
    std::unique_ptr<TqvScopedDialogAnswerer> FScoped;
};

} // namespace

TEST_F(EditTaskFormServerTest, OnlyTheCreatorEditsTheTaskAndTheAssigneeOnlyItsCompletion)
{
    const int32_t key = AlicesTaskForBob();
    // Confirms the creator before the rights are tested, as they are derived from this column.
    ASSERT_EQ(AdminScalar(QStringLiteral("SELECT C_Creator FROM T_Task WHERE C_ID = %1").arg(key)).toInt(), 20);

    // the task's own fields, and the completion fields
    const QStringList own = {QStringLiteral("C_Subject"), QStringLiteral("C_StartTime"), QStringLiteral("C_EndTime"),
                             QStringLiteral("C_Priority"), QStringLiteral("C_LabelID"),
                             QStringLiteral("C_TotalWorkMinutes"), QStringLiteral("C_Mileage"),
                             QStringLiteral("C_Company")};
    const QStringList completion = {QStringLiteral("C_State"), QStringLiteral("C_CompletionPercent"),
                                    QStringLiteral("C_CompletionTime"), QStringLiteral("C_CompletedFlag")};
    // The two flags stand for the two groups of fields above. The creator may change both groups,
    // the assignee only the completion, and a third user neither.
    const struct {
        const char* User;
        bool Own;        // may change the task's own fields
        bool Completion; // may change its completion
    } cases[] = {
        {"ALICE", true, true},
        {"BOB", false, true},
        {"CAROL", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.User);
        // The same stored task is opened anew for each user, so the read-only marks are worked out
        // for that login.
        LoginAs(QString::fromLatin1(c.User));
        TEditTaskForm* form = Edit(key);
        ASSERT_NE(form, nullptr);
        TTask* task = form->Task();
        for (const QString& field : own)
            EXPECT_EQ(task->FieldByName(field).ReadOnly(), !c.Own) << field.toStdString();
        for (const QString& field : completion)
            EXPECT_EQ(task->FieldByName(field).ReadOnly(), !c.Completion) << field.toStdString();
        // This holds for ALICE too: being the creator does not replace the right to assign, which
        // all three users lack.
        EXPECT_TRUE(task->FieldByName(QStringLiteral("C_Modifier")).ReadOnly()) << "nobody may assign the task";
        // the boxes follow their fields
        for (QWidget* box : std::initializer_list<QWidget*>{form->edtContent(), form->edtStartDate(),
                                                            form->edtEndDate(), form->cbPriority(), form->cbLabel(),
                                                            form->edtTotalWork(), form->edtMileage()})
            EXPECT_EQ(box->isEnabled(), c.Own) << box->objectName().toStdString();
        for (QWidget* box : std::initializer_list<QWidget*>{form->cbState(), form->cbCompletionPercent(),
                                                            form->edtDateCompleted()})
            EXPECT_EQ(box->isEnabled(), c.Completion) << box->objectName().toStdString();
        EXPECT_EQ(form->cbRemindFlag()->isEnabled(), c.Own);
        EXPECT_EQ(form->cbRecurrenceFlag()->isEnabled(), c.Own);
        // The comment box is checked for being read-only and not for being disabled, unlike the
        // boxes above.
        EXPECT_EQ(form->edtComment1()->ReadOnly(), !c.Own);
        // typing into a guarded field changes nothing
        EnterText(form->edtContent(), QStringLiteral("Renamed by %1").arg(QLatin1String(c.User)));
        // Both sides are truth values: the old subject must still be there exactly when the user
        // may not change it. For ALICE it has become "Renamed by ALICE", so both sides are false;
        // for BOB and CAROL both are true.
        EXPECT_EQ(task->Content() == QStringLiteral("Shared report"), !c.Own);
        // Puts the record's own text back into the box, so that the two agree when the window
        // closes. Nothing is saved in this loop, so the next user finds the subject unchanged.
        EnterText(form->edtContent(), task->Content());
        CloseEditors();
    }

    // the assignee completes the task; its subject stays
    LoginAs(QStringLiteral("BOB"));
    TEditTaskForm* form = Edit(key);
    ASSERT_NE(form, nullptr);
    // The assignee picks the state as a user would; activated() has to be emitted by hand, as
    // setting the index in code does not send it.
    form->cbState()->setCurrentIndex(form->cbState()->findData(static_cast<int>(TTaskState::tsCompleted)));
    emit form->cbState()->activated(form->cbState()->currentIndex());
    EXPECT_EQ(form->Task()->State(), TTaskState::tsCompleted);
    ASSERT_TRUE(form->SaveInfo()) << Messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(AdminScalar(QStringLiteral("SELECT C_State FROM T_Task WHERE C_ID = %1").arg(key)).toInt(),
              static_cast<int>(TTaskState::tsCompleted));
    // BOB set only the state. The percentage follows from it and must be stored as well, which
    // needs the whole completion group to be writable for him.
    EXPECT_EQ(AdminScalar(QStringLiteral("SELECT C_CompletionPercent FROM T_Task WHERE C_ID = %1").arg(key)).toInt(),
              100);
    EXPECT_EQ(AdminScalar(QStringLiteral("SELECT C_Subject FROM T_Task WHERE C_ID = %1").arg(key)).toString(),
              QStringLiteral("Shared report"));
    EXPECT_EQ(AdminScalar(QStringLiteral("SELECT C_Creator FROM T_Task WHERE C_ID = %1").arg(key)).toInt(), 20);
}

TEST_F(EditTaskFormTest, OpeningAndSavingARepeatingTaskKeepsWhatItDoesNotChange)
{
    const int32_t key = NewTask([](TTask& ATask) {
        ATask.SetStartTime(Today);
        ATask.SetEndTime(Today);
        ATask.SetRecurrencePattern(TRecurrencePattern::rpWeekly);
        // Weekdays count from Monday as 1, so 2 is Tuesday, the weekday of Today.
        ATask.SetWeeklyPattern(TDaysOfWeek({2}));
        ATask.SetRecurrenceFrequency(1);
        ATask.SetRecurrenceStartDate(Today);
        ATask.SetRecurrenceRangeType(TRecurrenceRangeType::rrtNoEndDate);
    });
    // an endless series as imports and other clients store it
    Exec({QStringLiteral("UPDATE T_Task SET C_RecurrenceEndDate = NULL, C_RecurrenceTimes = 0 WHERE C_ID = %1")
              .arg(key)});
    // Joins the recurrence columns into one string that can be compared in one step. In SQL,
    // joining with NULL gives NULL for the whole, so columns that may be empty are turned into the
    // word null first.
    const QString columns = QStringLiteral(
        "COALESCE(C_RecurrenceEndDate, 'null') || '|' || COALESCE(C_RecurrenceTimes, 'null') || '|' || "
        "C_RecurrencePattern || '|' || COALESCE(C_RecurrenceSubPattern, 'null') || '|' || C_RecurrenceStartDate");
    const QString before = Stored(key, columns).toString();
    TEditTaskForm* form = Edit(key);
    ASSERT_NE(form, nullptr);
    // Visiting the recurrence page fills its controls from the record. Going there and back must
    // not count as an edit, even though the stored series lacks an end date and has 0 as its
    // number of times.
    form->pcMain()->setCurrentWidget(form->tsRecurrence());
    form->pcMain()->setCurrentIndex(0);
    EXPECT_FALSE(form->IsModified()) << "shown and left untouched";
    ASSERT_TRUE(form->SaveInfo());
    EXPECT_EQ(Stored(key, columns).toString(), before);
    // The first save had nothing to write. This change forces a real one, in which the recurrence
    // columns must still come out as they were.
    form->InfoObject()->SetName(QStringLiteral("renamed"));
    ASSERT_TRUE(form->SaveInfo());
    EXPECT_EQ(Stored(key, QStringLiteral("C_Subject")).toString(), QStringLiteral("renamed"));
    EXPECT_EQ(Stored(key, columns).toString(), before);
    EXPECT_TRUE(Stored(key, QStringLiteral("C_RecurrenceEndDate")).isNull());
}

// A percentage typed into "% Complete" and left with Tab is the one the task
// keeps: the box's list (0, 25, 50, 75, 100) proposes nothing while the user
// types, so 10 stays 10 and the task is not completed behind the user.
TEST_F(EditTaskFormTest, ThePercentageTypedIsThePercentageStored)
{
    // Most of these are the beginning of a list entry: 1 and 10 of 100, 2 of 25, 5 of 50, 7 of 75.
    // A box that completed the text would turn 1 into 100 and so complete the task. Only a typed
    // 100 may do that.
    const struct {
        const char* Typed;
        bool Completed;
    } cases[] = {{"10", false}, {"1", false}, {"5", false}, {"2", false},
                 {"7", false},  {"75", false}, {"0", false}, {"100", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        const QString typed = QString::fromLatin1(c.Typed);
        TEditTaskForm* form = New();
        ASSERT_NE(form, nullptr);
        // Real key strokes go to the focused box, so the window has to be shown and active before
        // anything is typed.
        ShowActive(form);
        TypeInto(form->edtContent(), QStringLiteral("percent ") + typed);
        TypeAndTab(form->cbCompletionPercent(), typed);
        EXPECT_FALSE(form->cbCompletionPercent()->lineEdit()->hasFocus()) << "Tab left the box";
        EXPECT_EQ(form->cbCompletionPercent()->currentText(), typed);
        // The record has to hold the number once the box is left, before any save; the table is
        // checked separately below.
        EXPECT_EQ(form->Task()->CompletionPercent(), typed.toInt());
        ASSERT_TRUE(form->SaveInfo());
        const int32_t key = form->Task()->Key();
        EXPECT_EQ(Stored(key, QStringLiteral("C_CompletionPercent")).toInt(), typed.toInt());
        // Compares two truth values: the stored state is the completed one exactly when the case
        // expects it.
        EXPECT_EQ(Stored(key, QStringLiteral("C_State")).toInt() == static_cast<int>(TTaskState::tsCompleted),
                  c.Completed);
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
        form->Close();
        CloseEditors();
    }
}

// A new task made recurring is proposed a series that starts on the task's
// start date (its due date when it has no start) and falls on that day's
// weekday; saved as proposed, it is stored so.
TEST_F(EditTaskFormTest, ANewRecurringTaskIsSavedAsProposedFromItsOwnDate)
{
    const TDateTime friday = Today + 3;    // 13 March 2026
    const TDateTime wednesday = Today + 8; // 18 March 2026
    // Series is the expected first day. When both dates are given the start wins, so the third
    // case expects Friday although the task is due on Wednesday.
    const struct {
        const char* Name;
        TDateTime Start;
        TDateTime Due;
        TDateTime Series;
    } cases[] = {
        {"a start date", friday, qvNullDate, friday},
        {"a due date", qvNullDate, wednesday, wednesday},
        {"both", friday, wednesday, friday},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TEditTaskForm* form = New();
        ASSERT_NE(form, nullptr);
        ShowActive(form);
        TypeInto(form->edtContent(), QStringLiteral("weekly"));
        // A date the case does not have is not typed at all, so its box stays as a new task shows
        // it.
        if (c.Start != qvNullDate)
            TypeAndTab(form->edtStartDate(), DateToStr(c.Start));
        if (c.Due != qvNullDate)
            TypeAndTab(form->edtEndDate(), DateToStr(c.Due));
        form->pcMain()->setCurrentWidget(form->tsRecurrence());
        QCoreApplication::processEvents();
        // The click goes near the left edge at mid-height, where the tick box is drawn. The
        // default target is the middle of the widget, which may lie beyond the caption when the
        // layout stretches the box, and then nothing would be ticked.
        QTest::mouseClick(form->cbRecurrenceFlag(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(4, form->cbRecurrenceFlag()->height() / 2));
        ASSERT_TRUE(form->cbRecurrenceFlag()->isChecked());
        TRecurrenceSettingFrame* frame = form->RecurrenceSettingFrame();
        ASSERT_NE(frame, nullptr);
        QCoreApplication::processEvents();
        // what the page proposes
        EXPECT_EQ(frame->edtStartDate()->Date(), c.Series);
        EXPECT_TRUE(frame->rbWeekly()->isChecked());
        const int day = TCalendarUtils::GetDayOfWeek(c.Series);
        // Looks at all seven boxes, so a weekday left ticked beside the right one fails too. For
        // Friday only box 5 may be ticked.
        for (int each = 1; each <= 7; ++each)
            EXPECT_EQ(frame->WeekdayBox(each)->isChecked(), each == day) << "day " << each;
        EXPECT_EQ(frame->edtEndByTimes()->text(), QStringLiteral("10"));
        // Ten weekly occurrences have nine weeks between the first and the last, and 9 * 7 = 63
        // days. A series from Friday, 13 March ends on Friday, 15 May 2026.
        EXPECT_EQ(frame->edtEndDate()->Date(), c.Series + 63) << "the tenth week from the start";
        // saved as proposed
        form->pcMain()->setCurrentWidget(form->tsGeneral());
        // Shows that the proposed series did not hold back the change of page. Any message raised
        // is printed with the failure.
        EXPECT_EQ(form->pcMain()->currentWidget(), form->tsGeneral()) << Messages.join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(form->SaveInfo());
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
        // Loads the task anew, so the series is checked as stored and not as the form's own record
        // holds it.
        TDomainObjectPtr<> object = TTask::ClassType()->Create(form->Task()->Key(), false);
        auto* stored = static_cast<TTask*>(object.get());
        EXPECT_EQ(stored->RecurrencePattern(), TRecurrencePattern::rpWeekly);
        EXPECT_EQ(stored->RecurrenceStartDate(), c.Series);
        EXPECT_EQ(stored->GetWeeklyPattern(), TDaysOfWeek({day}));
        EXPECT_EQ(stored->RecurrenceTimes(), 10);
        // The test marks a missing date with qvNullDate, while the record is compared with
        // NullDateTime, so the one has to be translated into the other.
        EXPECT_EQ(stored->StartTime(), c.Start == qvNullDate ? NullDateTime : c.Start);
        EXPECT_EQ(stored->EndTime(), c.Due == qvNullDate ? NullDateTime : c.Due);
        form->Close();
        CloseEditors();
    }
}

// A series switched on, off again before it was stored, and on again after
// the start date was typed is proposed from that start date.
TEST_F(EditTaskFormTest, ASeriesSwitchedOnAgainIsProposedFromTheDateTypedMeanwhile)
{
    const TDateTime friday = Today + 3;
    TEditTaskForm* form = New();
    ASSERT_NE(form, nullptr);
    ShowActive(form);
    TypeInto(form->edtContent(), QStringLiteral("weekly"));
    form->pcMain()->setCurrentWidget(form->tsRecurrence());
    QCoreApplication::processEvents();
    // One point serves all three clicks: near the left edge, on the tick box itself.
    const QPoint box(4, form->cbRecurrenceFlag()->height() / 2);
    QTest::mouseClick(form->cbRecurrenceFlag(), Qt::LeftButton, Qt::NoModifier, box);
    ASSERT_NE(form->RecurrenceSettingFrame(), nullptr);
    EXPECT_EQ(form->RecurrenceSettingFrame()->edtStartDate()->Date(), Today) << "no date yet: today";
    // The second click takes the series off before anything was saved, so only the open form could
    // still remember the first proposal.
    QTest::mouseClick(form->cbRecurrenceFlag(), Qt::LeftButton, Qt::NoModifier, box);
    ASSERT_FALSE(form->cbRecurrenceFlag()->isChecked());
    form->pcMain()->setCurrentWidget(form->tsGeneral());
    // The date is typed while the series is off. It has to be picked up at the next tick, as there
    // is no active series it could change.
    TypeAndTab(form->edtStartDate(), DateToStr(friday));
    form->pcMain()->setCurrentWidget(form->tsRecurrence());
    QCoreApplication::processEvents();
    QTest::mouseClick(form->cbRecurrenceFlag(), Qt::LeftButton, Qt::NoModifier, box);
    // The frame is asked for again after the third click, so the checks do not rest on a pointer
    // from the first time the series was on.
    TRecurrenceSettingFrame* frame = form->RecurrenceSettingFrame();
    EXPECT_EQ(frame->edtStartDate()->Date(), friday);
    // Friday is day 5. Day 2 is Tuesday, the weekday of the first proposal, which must not stay
    // ticked beside the new one.
    EXPECT_TRUE(frame->WeekdayBox(5)->isChecked());
    EXPECT_FALSE(frame->WeekdayBox(2)->isChecked());
    form->pcMain()->setCurrentWidget(form->tsGeneral());
    ASSERT_TRUE(form->SaveInfo());
    // The stored record settles it: the series starts on the typed Friday and not on the day first
    // proposed.
    TDomainObjectPtr<> stored = TTask::ClassType()->Create(form->Task()->Key(), false);
    EXPECT_EQ(static_cast<TTask*>(stored.get())->RecurrenceStartDate(), friday);
}
