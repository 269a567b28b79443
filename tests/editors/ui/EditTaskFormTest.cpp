// The task editor on the fixture file: the reminder row following the dates
// and the user's input, the remembered reminder kind of new tasks, the due
// strip, a recurrence switched off, work times typed as text, and the
// Subtasks page only for stored tasks of internet-mode files.

#include "DateTimeCore.h"
#include "EditTaskFrm.h"
#include "EditorsUIRegistration.h"
#include "EventTaskUtils.h"
#include "FormatDateTime.h"
#include "FormatSettings.h"
#include "InfoTypes.h"
#include "Options.h"
#include "SubtasksFram.h"
#include "Task.h"
#include "ViewsTestSupport.h"
#include "XoOpPrompts.h"
#include "qvDateEdit.h"
#include "qvDialogAnswers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QAction>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Tuesday, 10 March 2026, noon.
const TDateTime Today = EncodeDate(2026, 3, 10);

class EditTaskFormTest : public TViewsFileTest {
protected:
    void SetUp() override
    {
        TViewsFileTest::SetUp();
        RegisterEditorsUIUnits();
        FAnswerer.OnMessageBox = [this](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
            Messages << ARequest.Text;
            AResult = mrNo;
            return true;
        };
        FScoped = std::make_unique<TqvScopedDialogAnswerer>(&FAnswerer);
        SetClock([] { return Today + 0.5; });
        TOptions* options = TOptions::Sole();
        FKind = options->DefaultRemindTaskType();
        FBeforeStart = options->DefaultRemindTaskBeforeStartTime();
        options->SetDefaultRemindTaskBeforeStartTime(false);
    }
    void TearDown() override
    {
        TOptions* options = TOptions::Sole();
        options->SetDefaultRemindTaskType(FKind);
        options->SetDefaultRemindTaskBeforeStartTime(FBeforeStart);
        TEditInfoFormRegistry::Sole()->CloseAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TEditInfoBaseFrm::UnRegisterEditInfoForm(TTask::InfoClass());
        UnregisterEditorsUIUnits();
        SetClock({});
        FScoped.reset();
        TViewsFileTest::TearDown();
    }
    static int32_t TaskFolder() { return TInfoTypeMgr::Sole()->GetDefaultFolderID(TTask::InfoClass()->InfoTypeID()); }
    static int32_t NewTask(const std::function<void(TTask&)>& ASet)
    {
        TDomainObjectPtr<> object = TTask::ClassType()->Create(NullID, false);
        auto* task = static_cast<TTask*>(object.get());
        task->EnsureEditMode();
        task->SetName(QStringLiteral("task"));
        task->Folders()->Clear();
        task->Folders()->Add(TIntegerDynArray{TaskFolder()});
        ASet(*task);
        task->Save();
        return task->Key();
    }
    static TEditTaskForm* Edit(int32_t AKey)
    {
        return dynamic_cast<TEditTaskForm*>(
            TEditInfoBaseFrm::ExecuteForEdit(nullptr, TTask::InfoClass(), AKey, NullID));
    }
    static TEditTaskForm* New()
    {
        return dynamic_cast<TEditTaskForm*>(TEditInfoBaseFrm::ExecuteForNew(nullptr, TTask::InfoClass(), TaskFolder()));
    }
    static TRemindType Kind(TEditTaskForm* AForm)
    {
        return static_cast<TRemindType>(AForm->cbRemindBeforeKind()->currentData().toInt());
    }
    QVariant Stored(int32_t AKey, const QString& AColumn)
    {
        return Scalar(QStringLiteral("SELECT %1 FROM T_Task WHERE C_ID = %2").arg(AColumn).arg(AKey));
    }

    QStringList Messages;
    TqvFunctionDialogAnswerer FAnswerer;
    std::unique_ptr<TqvScopedDialogAnswerer> FScoped;

private:
    TRemindType FKind = TRemindType::rtBeforeEndTime;
    bool FBeforeStart = false;
};

} // namespace

TEST_F(EditTaskFormTest, ANewTaskProposesTheReminderKindLastChosenForANewTask)
{
    TOptions::Sole()->SetDefaultRemindTaskType(TRemindType::rtBeforeStartTime);
    TEditTaskForm* form = New();
    ASSERT_NE(form, nullptr) << "the task kind has its editor";
    EXPECT_EQ(Kind(form), TRemindType::rtBeforeStartTime);
    EXPECT_EQ(form->GetFirstFocusControl(), form->edtContent());
    form->edtContent()->setText(QStringLiteral("remembered"));
    emit form->edtContent()->textEdited(form->edtContent()->text());
    form->SetEndDateValue(Today + 5);
    form->SetRemindFlag(true);
    form->SetRemindKind(TRemindType::rtBeforeEndTime);
    ASSERT_TRUE(form->SaveInfo());
    EXPECT_EQ(TOptions::Sole()->DefaultRemindTaskType(), TRemindType::rtBeforeEndTime);
    EXPECT_EQ(Stored(form->Task()->Key(), QStringLiteral("C_RemindType")).toInt(),
              static_cast<int>(TRemindType::rtBeforeEndTime));
    form->Close();

    TEditTaskForm* next = New();
    EXPECT_EQ(Kind(next), TRemindType::rtBeforeEndTime);
    next->Close();
    // an edited stored task does not change the remembered kind
    TEditTaskForm* stored = Edit(NewTask([](TTask& ATask) { ATask.SetStartTime(Today + 1); }));
    stored->SetRemindFlag(true);
    stored->SetRemindKind(TRemindType::rtBeforeStartTime);
    ASSERT_TRUE(stored->SaveInfo());
    EXPECT_EQ(TOptions::Sole()->DefaultRemindTaskType(), TRemindType::rtBeforeEndTime);
}

TEST_F(EditTaskFormTest, TheReminderRowFollowsTheDatesUntilTheUserTypesItsTime)
{
    const TDateTime workStart = TOptions::Sole()->WorkStart();
    const QString workStartText = FormatDateTime(FormatSettings().ShortTimeFormat, workStart - std::floor(workStart));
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
        if (form->cbRemindFlag()->isChecked()) {
            EXPECT_EQ(form->Task()->RemindType(), c.Kind);
        }
        if (c.RemindDate == qvNullDate) {
            EXPECT_FALSE(form->edtRemindDate()->isVisibleTo(form));
        } else {
            EXPECT_TRUE(form->edtRemindDate()->isVisibleTo(form));
            EXPECT_FALSE(form->cbRemindBeforeTimeAmount()->isVisibleTo(form));
            EXPECT_TRUE(SameDateValue(form->edtRemindDate()->DateValue(), c.RemindDate));
            EXPECT_EQ(form->cbRemindTime()->currentText(), c.RemindTime);
            EXPECT_TRUE(SameDateValue(form->Task()->RemindSpecialTime(), c.RemindDate));
        }
        form->Close();
    }
}

TEST_F(EditTaskFormTest, ChangingTheUnitReplacesAnUntouchedAmountAndKeepsATypedOne)
{
    TEditTaskForm* form = Edit(NewTask([](TTask& ATask) {
        ATask.SetStartTime(Today + 1);
        ATask.SetRemindType(TRemindType::rtBeforeStartTime);
        ATask.SetRemindBeforeMinutes(30);
    }));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->cbRemindBeforeTimeAmount()->currentText(), QStringLiteral("30"));
    form->SetRemindUnit(TTimeUnit::tuHour);
    EXPECT_EQ(form->cbRemindBeforeTimeAmount()->currentText(), QStringLiteral("1"));
    EXPECT_EQ(form->Task()->RemindBeforeMinutes(), 60);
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
    EXPECT_EQ(form->lblDueInfo()->text(), QStringLiteral("Due in 3 days."));
    EXPECT_TRUE(form->lblDueInfo()->font().bold());
    EXPECT_TRUE(form->pnlRecurrenceInfo()->isHidden());
    form->cbState()->setCurrentIndex(form->cbState()->findData(static_cast<int>(TTaskState::tsCompleted)));
    emit form->cbState()->activated(form->cbState()->currentIndex());
    EXPECT_TRUE(form->pnlDueInfo()->isHidden());
    EXPECT_EQ(form->cbCompletionPercent()->currentText(), QStringLiteral("100"));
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
    ASSERT_NE(Stored(key, QStringLiteral("C_RecurrencePattern")).toInt(), 0);
    TEditTaskForm* form = Edit(key);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->cbRecurrenceFlag()->isChecked());
    EXPECT_FALSE(form->pnlRecurrenceInfo()->isHidden());
    EXPECT_FALSE(form->lblRecurrenceInfo()->text().isEmpty());
    EXPECT_TRUE(form->actSkipOneOccurrence()->isEnabled());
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
    const int32_t day = TOptions::Sole()->TaskWorkingMinutesPerDay();
    form->SetWorkText(form->edtTotalWork(), QStringLiteral("1 day 2 hours"));
    EXPECT_EQ(form->Task()->TotalWorkMinutes(), day + 120);
    EXPECT_EQ(form->edtTotalWork()->text(), TTaskUtils::GetWorkTimeInfo(day + 120));
    form->SetWorkText(form->edtActualWork(), QStringLiteral("45 min"));
    EXPECT_EQ(form->Task()->ActualWorkMinutes(), 45);
    form->SetWorkText(form->edtActualWork(), QStringLiteral("abc"));
    EXPECT_EQ(form->Task()->ActualWorkMinutes(), -1) << "no number clears it";
    ASSERT_TRUE(form->SaveInfo());
    EXPECT_EQ(Stored(key, QStringLiteral("C_TotalWorkMinutes")).toInt(), day + 120);
    EXPECT_TRUE(Stored(key, QStringLiteral("C_ActualWorkMinutes")).isNull());
}

TEST_F(EditTaskFormTest, NoSubtasksPageForANewTaskOrInASingleUserFile)
{
    TEditTaskForm* fresh = New();
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(fresh->PageVisible(fresh->tsSubtasks()));
    EXPECT_TRUE(fresh->PageVisible(fresh->tsGeneral()));
    fresh->Close();
    TEditTaskForm* stored = Edit(NewTask([](TTask&) {}));
    EXPECT_FALSE(stored->PageVisible(stored->tsSubtasks())) << "a single-user file";
    EXPECT_FALSE(stored->peAttendees()->isVisibleTo(stored)) << "attendees only in a shared file";
}

TEST_F(EditTaskFormTest, TheSubtasksFrameListsTheChildrenAndSavesATickAtOnce)
{
    const int32_t parent = NewTask([](TTask&) {});
    const int32_t first = NewTask([parent](TTask& ATask) { ATask.SetParentID(parent); });
    const int32_t done = NewTask([parent](TTask& ATask) {
        ATask.SetParentID(parent);
        ATask.SetState(TTaskState::tsCompleted);
    });
    NewTask([](TTask&) {});
    std::unique_ptr<TSubtasksFrame> frame(TqvBaseFrame::Create<TSubtasksFrame>(nullptr, parent));
    QList<int32_t> listed = frame->ListedIDs();
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (QList<int32_t>{first, done}));
    frame->SetCompleted(first, true);
    EXPECT_EQ(Stored(first, QStringLiteral("C_State")).toInt(), static_cast<int>(TTaskState::tsCompleted));
    EXPECT_EQ(frame->actNewTask()->text(), QStringLiteral("New Task"));
    EXPECT_TRUE(frame->actEdit()->isEnabled());
}
