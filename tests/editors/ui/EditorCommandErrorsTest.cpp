// What a failed save does to the record windows' commands: a refusal of the
// editor (invalid recurrence settings, which the frame has already shown)
// stops the command with no further message, a refusal of the database shows
// its message once, and either way nothing leaves the command, the window
// stays open and keeps the user's edits, and the stored record is as it was.

#include "DateTimeCore.h"
#include "EditEventFrm.h"
#include "EditTaskFrm.h"
#include "EditorsFileTest.h"
#include "Event.h"
#include "InfoTypes.h"
#include "RecurrenceSettingFrm.h"
#include "Task.h"
#include "XoOpPrompts.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The three enums are the axes of the parameter table: 2 kinds, 2 faults and 4 commands give the
// 16 rows of CommandCases. The kind picks record class and table, the fault picks how the save is
// made to fail, and the command picks the action to trigger. Code that branches on the kind treats
// whatever is not Event as a task, so a third value would need its own branches.
enum class TKind { Event, Task };
enum class TFault { InvalidRecurrence, DatabaseRefusal };
enum class TCommand { Save, SaveAndClose, SaveAndNew, CloseAnsweredYes };

struct TCommandCase {
    // Becomes the last part of the test's name, so it must be unique among the rows and hold only
    // letters, digits and underscores, as GoogleTest requires.
    const char* Name;
    TKind Kind;
    TFault Fault;
    TCommand Command;
};

const TDateTime Start = EncodeDate(2026, 3, 2) + EncodeTime(9, 0, 0, 0);

// A template because the setters are called on the concrete record class; both classes must offer
// them under the same names. The hour is 1.0 / 24 because TDateTime counts in days, so the record
// runs from 9:00 to 10:00.
template <class TRecord> void MakeDaily(TRecord& ARecord)
{
    ARecord.SetStartTime(Start);
    ARecord.SetEndTime(Start + 1.0 / 24);
    ARecord.SetRecurrenceStartDate(EncodeDate(2026, 3, 2));
    ARecord.SetRecurrenceFrequency(1);
    ARecord.SetRecurrenceRangeType(TRecurrenceRangeType::rrtNoEndDate);
    ARecord.SetRecurrencePattern(TRecurrencePattern::rpDaily);
}

// Only the key leaves the function, so a test reaches the record again through the editor or by
// SQL, never through the object that stored it.
int32_t StoreSeries(TKind AKind)
{
    TDomainObjectPtr<> object =
        (AKind == TKind::Event ? TEvent::ClassType() : TTask::ClassType())->Create(NullID, false);
    auto* record = static_cast<TInfoObject*>(object.get());
    record->EnsureEditMode();
    record->SetName(QStringLiteral("Series"));
    // Whatever folders a new record starts with are dropped, which leaves it in the default folder
    // of its own type alone.
    record->Folders()->Clear();
    record->Folders()->Add(TIntegerDynArray{TInfoTypeMgr::Sole()->GetDefaultFolderID(
        (AKind == TKind::Event ? TEvent::InfoClass() : TTask::InfoClass())->InfoTypeID())});
    // The static casts hold because the same AKind chose the class that was created above.
    if (AKind == TKind::Event)
        MakeDaily(static_cast<TEvent&>(*record));
    else
        MakeDaily(static_cast<TTask&>(*record));
    record->Save();
    return record->Key();
}

class EditorCommandErrorsTest : public TEditorsFileTest, public ::testing::WithParamInterface<TCommandCase> {
protected:
    void TearDown() override
    {
        // The commands under test are expected to leave the window open, so it is closed here,
        // before the base fixture is torn down. This also runs when an ASSERT has ended the test
        // early.
        CloseEditors();
        TEditorsFileTest::TearDown();
    }
    static QString Table(TKind AKind) { return AKind == TKind::Event ? "T_Event" : "T_Task"; }
};

TEST_P(EditorCommandErrorsTest, AFailedSaveLeavesNoCommandAndKeepsTheWindowAndItsEdits)
{
    const TCommandCase& c = GetParam();
    const int32_t key = StoreSeries(c.Kind);
    const TInfoClass infoClass = c.Kind == TKind::Event ? TEvent::InfoClass() : TTask::InfoClass();
    TEditInfoBaseForm* form = TEditInfoBaseForm::Execute(TEditInfoRequest::ForEdit(infoClass, key));
    ASSERT_NE(form, nullptr);
    QTabWidget* pages = nullptr;
    TRecurrenceSettingFrame* frame = nullptr;
    // The event form exposes its controls as fields and the task form through accessors, so both
    // are reduced here to one frame and one tab widget that the rest of the test can share.
    if (auto* event = dynamic_cast<TEditEventForm*>(form)) {
        event->pcMain->setCurrentWidget(event->tsRecurrence);
        frame = event->RecurrenceSettingFrame();
        pages = event->pcMain;
    } else {
        auto* task = dynamic_cast<TEditTaskForm*>(form);
        ASSERT_NE(task, nullptr);
        task->pcMain()->setCurrentWidget(task->tsRecurrence());
        frame = task->RecurrenceSettingFrame();
        pages = task->pcMain();
    }
    ASSERT_NE(frame, nullptr);
    form->InfoObject()->SetName(QStringLiteral("Renamed"));
    if (c.Fault == TFault::InvalidRecurrence) {
        // QLineEdit::setText emits neither textEdited nor editingFinished, as typing would, so the
        // frame's handler is called directly.
        frame->edtDailyFrequency()->setText(QStringLiteral("0"));
        frame->edtFrequencyPropertiesEditValueChanged();
    } else {
        // The exception must exist before the trigger that names it. The trigger fires on updates
        // only, and it is created after StoreSeries has stored the record, so just the editor's
        // save runs into it.
        Exec({QStringLiteral("CREATE EXCEPTION E_TestNoSave 'The file refuses the change'"),
              QStringLiteral("CREATE TRIGGER TR_TestNoSave FOR %1 BEFORE UPDATE AS BEGIN "
                             "EXCEPTION E_TestNoSave; END")
                  .arg(Table(c.Kind))});
    }
    // Cleared after the setup, so that the count below covers the command alone.
    Messages.clear();
    MessageAnswer = mrYes;
    // An exception that escapes trigger() is reported here as a failure, but the checks below
    // still run.
    EXPECT_NO_THROW({
        switch (c.Command) {
        case TCommand::Save:
            form->actFileSave->trigger();
            break;
        case TCommand::SaveAndClose:
            form->actFileSaveAndClose->trigger();
            break;
        case TCommand::SaveAndNew:
            form->actFileSaveAndNew->trigger();
            break;
        case TCommand::CloseAnsweredYes:
            form->actFileClose->trigger();
            break;
        }
    });
    EXPECT_TRUE(form->isVisible());
    ASSERT_NE(form->InfoObject(), nullptr);
    EXPECT_EQ(form->InfoObject()->Key(), key) << "the window still shows the record";
    EXPECT_EQ(form->InfoObject()->Name(), QStringLiteral("Renamed"));
    EXPECT_TRUE(form->IsModified());
    if (c.Fault == TFault::InvalidRecurrence) {
        EXPECT_EQ(frame->edtDailyFrequency()->text(), QStringLiteral("0"));
        EXPECT_EQ(pages->currentIndex(),
                  pages->indexOf(c.Kind == TKind::Event ? static_cast<TEditEventForm*>(form)->tsRecurrence
                                                        : static_cast<TEditTaskForm*>(form)->tsRecurrence()));
    }
    // the close question, then the frame's message or the database's
    const int questions = c.Command == TCommand::CloseAnsweredYes ? 1 : 0;
    // Closing expects 2 messages, the other commands 1. This is an ASSERT because Messages.last()
    // below needs a list that is not empty.
    ASSERT_EQ(Messages.size(), questions + 1) << Messages.join(" | ").toStdString();
    if (c.Fault == TFault::DatabaseRefusal) {
        EXPECT_TRUE(Messages.last().contains(QStringLiteral("The file refuses the change")))
            << Messages.last().toStdString();
    }
    // Read from the table rather than from the window's object, which by now holds "Renamed".
    EXPECT_EQ(Scalar(QStringLiteral("SELECT C_Subject FROM %1 WHERE C_ID = %2").arg(Table(c.Kind)).arg(key)).toString(),
              QStringLiteral("Series"));
}

// Written out by hand, so a new kind, fault or command is tested only once its rows are added
// here.
const TCommandCase CommandCases[] = {
    {"EventInvalidSave", TKind::Event, TFault::InvalidRecurrence, TCommand::Save},
    {"EventInvalidSaveAndClose", TKind::Event, TFault::InvalidRecurrence, TCommand::SaveAndClose},
    {"EventInvalidSaveAndNew", TKind::Event, TFault::InvalidRecurrence, TCommand::SaveAndNew},
    {"EventInvalidCloseYes", TKind::Event, TFault::InvalidRecurrence, TCommand::CloseAnsweredYes},
    {"EventRefusedSave", TKind::Event, TFault::DatabaseRefusal, TCommand::Save},
    {"EventRefusedSaveAndClose", TKind::Event, TFault::DatabaseRefusal, TCommand::SaveAndClose},
    {"EventRefusedSaveAndNew", TKind::Event, TFault::DatabaseRefusal, TCommand::SaveAndNew},
    {"EventRefusedCloseYes", TKind::Event, TFault::DatabaseRefusal, TCommand::CloseAnsweredYes},
    {"TaskInvalidSave", TKind::Task, TFault::InvalidRecurrence, TCommand::Save},
    {"TaskInvalidSaveAndClose", TKind::Task, TFault::InvalidRecurrence, TCommand::SaveAndClose},
    {"TaskInvalidSaveAndNew", TKind::Task, TFault::InvalidRecurrence, TCommand::SaveAndNew},
    {"TaskInvalidCloseYes", TKind::Task, TFault::InvalidRecurrence, TCommand::CloseAnsweredYes},
    {"TaskRefusedSave", TKind::Task, TFault::DatabaseRefusal, TCommand::Save},
    {"TaskRefusedSaveAndClose", TKind::Task, TFault::DatabaseRefusal, TCommand::SaveAndClose},
    {"TaskRefusedSaveAndNew", TKind::Task, TFault::DatabaseRefusal, TCommand::SaveAndNew},
    {"TaskRefusedCloseYes", TKind::Task, TFault::DatabaseRefusal, TCommand::CloseAnsweredYes},
};

INSTANTIATE_TEST_SUITE_P(Commands, EditorCommandErrorsTest, ::testing::ValuesIn(CommandCases),
                         [](const ::testing::TestParamInfo<TCommandCase>& AInfo) { return AInfo.param.Name; });

} // namespace

namespace {

// Escape does what the close box does.
class EditorEscapeTest : public TEditorsFileTest {
protected:
    void TearDown() override
    {
        CloseEditors();
        TEditorsFileTest::TearDown();
    }
    // The key press goes to the window itself, not to a focused child. sendEvent returns after
    // delivery, so the event can live on the stack; processEvents then runs what the key press has
    // queued.
    static void PressEscape(QWidget* AWindow)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(AWindow, &press);
        QCoreApplication::processEvents();
    }
};

TEST_F(EditorEscapeTest, EscapeAsksAboutChangesAndCancelKeepsTheWindowAndItsEdits)
{
    struct TCase {
        const char* Name;
        bool Edit;
        TModalResult Answer;
        int Questions;
        bool StaysOpen;
        const char* Stored;
    };
    // In the untouched row no question is expected, so its answer should go unused; if one did
    // appear, the count would be 1 instead of 0.
    const TCase cases[] = {
        {"untouched", false, mrCancel, 0, false, "Series"},
        {"changed, cancelled", true, mrCancel, 1, true, "Series"},
        {"changed, not saved", true, mrNo, 1, false, "Series"},
        {"changed, saved", true, mrYes, 1, false, "Renamed"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each turn stores a record of its own, so the name saved by one row cannot satisfy the
        // check of another.
        const int32_t key = StoreSeries(TKind::Event);
        TEditInfoBaseForm* form = TEditInfoBaseForm::Execute(TEditInfoRequest::ForEdit(TEvent::InfoClass(), key));
        ASSERT_NE(form, nullptr);
        if (c.Edit)
            form->InfoObject()->SetName(QStringLiteral("Renamed"));
        Messages.clear();
        MessageAnswer = c.Answer;
        PressEscape(form);
        EXPECT_EQ(Messages.size(), c.Questions);
        EXPECT_EQ(form->isVisible(), c.StaysOpen);
        if (c.StaysOpen) {
            ASSERT_NE(form->InfoObject(), nullptr);
            EXPECT_EQ(form->InfoObject()->Name(), QStringLiteral("Renamed"));
            // The window still holds an unsaved edit, so the answer is changed from Cancel before
            // CloseEditors runs; a question asked then is not cancelled again.
            MessageAnswer = mrNo;
        } else {
            EXPECT_FALSE(form->Showing()) << "the window let go of its record";
        }
        // Queried before CloseEditors, so the stored name shows the effect of Escape and its
        // answer alone.
        EXPECT_EQ(Scalar(QStringLiteral("SELECT C_Subject FROM T_Event WHERE C_ID = %1").arg(key)).toString(),
                  QString::fromLatin1(c.Stored));
        CloseEditors();
    }
}

} // namespace
