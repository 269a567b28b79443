/*
 * Registers four steps that each save new tasks and capture a window showing them. AddTask writes
 * a task and returns its key; that key then opens the task editor on one page, or fills a subtasks
 * frame in a window of its own. Dates are counted from the current day, so the pictures keep their
 * distance to the due date but not the dates themselves. The steps do not delete their tasks
 * afterwards.
 */
#include "TaskEditorEndToEndSteps.h"

#include "CustomFields.h"
#include "DateTimeCore.h"
#include "EditTaskFrm.h"
#include "EndToEndRun.h"
#include "InfoTypes.h"
#include "SubtasksFram.h"
#include "Task.h"
#include "qvCompressedField.h"
#include "qvRichViewUtils.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTabWidget>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// Creates and saves a task in the default task folder and returns its key. ASet fills in further
// values before the single Save, so they are stored together with the name; an empty function is
// skipped, and NullID as the parent leaves the parent unset.
int32_t AddTask(const QString& AName, int32_t AParentID, const std::function<void(TTask&)>& ASet)
{
    const int32_t folder = TInfoTypeMgr::Sole()->GetDefaultFolderID(TTask::InfoClass()->InfoTypeID());
    TDomainObjectPtr<> object = TTask::ClassType()->Create(NullID, false);
    auto* task = static_cast<TTask*>(object.get());
    task->EnsureEditMode();
    task->SetName(AName);
    // Clearing first leaves the default folder as the task's sole folder, whatever a new task
    // starts with.
    task->Folders()->Clear();
    task->Folders()->Add(TIntegerDynArray{folder});
    if (AParentID != NullID)
        task->SetParentID(AParentID);
    if (ASet)
        ASet(*task);
    task->Save();
    return task->Key();
}

// Handling one event can post others, such as a repaint after a layout change, so the queue is run
// three times instead of once.
void Settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// The task's editor at 760 x 600 on one of its pages, captured under the
// step's name and closed.
void CaptureEditorPage(TEndToEndRun& ARun, int32_t AKey, QWidget* (TEditTaskForm::*APage)() const,
                       const QString& AStep)
{
    // The guarded pointer turns null if the form is deleted, and qobject_cast passes null on, so
    // the one test below covers both a missing form and a form of another type.
    QPointer<TEditInfoBaseForm> form = TEditInfoBaseForm::Execute(TEditInfoRequest::ForEdit(TTask::InfoClass(), AKey));
    auto* editor = qobject_cast<TEditTaskForm*>(form.data());
    if (!editor)
        return;
    editor->resize(760, 600);
    Settle();
    editor->pcMain()->setCurrentWidget((editor->*APage)());
    Settle();
    ARun.Capture(editor, AStep);
    editor->Close();
    Settle();
}

} // namespace

void RegisterTaskEditorEndToEndSteps()
{
    TEndToEndRun::RegisterStep(QStringLiteral("TaskEditorGeneral"), [](TEndToEndRun& ARun) {
        // Dropping the fraction leaves midnight, as a TDateTime counts days: 46000.75 becomes
        // 46000, and adding 3 gives midnight three days later.
        const TDateTime today = std::floor(Now());
        const int32_t key = AddTask(QStringLiteral("Quarterly report"), NullID, [today](TTask& ATask) {
            ATask.SetStartTime(today);
            ATask.SetEndTime(today + 3);
            ATask.SetState(TTaskState::tsInProgress);
            ATask.SetCompletionPercent(25);
            ATask.SetRemindType(TRemindType::rtAtSpecialTime);
            // Two days ahead at nine in the morning: 46000 + 2 + 0.375 is 46002.375, on the day
            // before the end date.
            ATask.SetRemindSpecialTime(today + 2 + EncodeTime(9, 0, 0, 0));
            ATask.SetTotalWorkMinutes(600);
        });
        QPointer<TEditInfoBaseForm> form =
            TEditInfoBaseForm::Execute(TEditInfoRequest::ForEdit(TTask::InfoClass(), key));
        auto* editor = qobject_cast<TEditTaskForm*>(form.data());
        if (!editor)
            return;
        editor->resize(760, 600);
        editor->pcMain()->setCurrentWidget(editor->tsGeneral());
        Settle();
        ARun.Capture(editor, QStringLiteral("TaskEditorGeneral"));
        editor->Close();
    });
    TEndToEndRun::RegisterStep(QStringLiteral("TaskEditorComment"), [](TEndToEndRun& ARun) {
        const TDateTime today = std::floor(Now());
        const int32_t key = AddTask(QStringLiteral("Prepare the offer"), NullID, [today](TTask& ATask) {
            ATask.SetEndTime(today + 4);
            // The field takes the bytes of a saved rich-text document, not HTML, so the markup is
            // parsed into a document first.
            QTextDocument comment;
            comment.setHtml(QStringLiteral("<p><b>Customer asks for</b></p>"
                                           "<ul><li>two options, <i>with and without</i> service</li>"
                                           "<li>delivery <span style=\"color:#c00000\">before May</span></li></ul>"
                                           "<p align=\"center\"><u>Send by Friday</u></p>"));
            TCompressedField::LoadFromBytes(ATask.FieldByName(QStringLiteral("C_Comment")),
                                            TRichViewUtils::SaveDocument(comment));
            ATask.SetAttachments(QStringLiteral("/home/user/Documents/Prices.pdf\r\n?Keys=0\r\n"));
        });
        CaptureEditorPage(ARun, key, &TEditTaskForm::tsComment, QStringLiteral("TaskEditorComment"));
    });
    TEndToEndRun::RegisterStep(QStringLiteral("TaskEditorSubtasks"), [](TEndToEndRun& ARun) {
        const TDateTime today = std::floor(Now());
        // The parent is saved first because each subtask needs its key.
        const int32_t parent =
            AddTask(QStringLiteral("Move to the new office"), NullID, [today](TTask& ATask) { ATask.SetEndTime(today + 10); });
        AddTask(QStringLiteral("Order boxes"), parent, [today](TTask& ATask) {
            ATask.SetEndTime(today + 2);
            ATask.SetState(TTaskState::tsCompleted);
        });
        AddTask(QStringLiteral("Book the movers"), parent, [today](TTask& ATask) { ATask.SetEndTime(today + 5); });
        auto host = std::make_unique<QWidget>(nullptr, Qt::Window);
        host->setObjectName(QStringLiteral("SubtasksHost"));
        host->setWindowTitle(QStringLiteral("Subtasks"));
        auto* layout = new QVBoxLayout(host.get());
        auto* frame = TqvBaseFrame::Create<TSubtasksFrame>(host.get(), parent);
        frame->EndLocalize();
        layout->addWidget(frame);
        host->resize(700, 320);
        host->show();
        Settle();
        ARun.Capture(host.get(), QStringLiteral("TaskEditorSubtasks"));
    });
    // The Details page with the pane of the tasks' own fields below the
    // company (a text field is added to tasks when they have none).
    TEndToEndRun::RegisterStep(QStringLiteral("TaskEditorDetails"), [](TEndToEndRun& ARun) {
        const int32_t kind = TTask::InfoClass()->InfoTypeID();
        TCustomFieldManager* fields = TCustomFieldManager::Sole();
        QString column;
        // The conditions run left to right: a field is added when tasks have none, and its column
        // name is read when adding worked. Otherwise column stays empty, for example when tasks
        // already have fields of their own, and the task below is saved without the "North office"
        // value.
        if (!fields->Exists(kind) && fields->Add(kind, QStringLiteral("Cost centre"), TCustomFieldType::cftText))
            column = fields->GetLastAddedField()->DBFieldName();
        const int32_t key = AddTask(QStringLiteral("Office move budget"), NullID, [column](TTask& ATask) {
            ATask.SetTotalWorkMinutes(480);
            ATask.SetActualWorkMinutes(150);
            ATask.FieldByName(QStringLiteral("C_Company")).SetAsString(QStringLiteral("Harbour Supplies"));
            if (!column.isEmpty())
                ATask.FieldByName(column).SetAsString(QStringLiteral("North office"));
        });
        CaptureEditorPage(ARun, key, &TEditTaskForm::tsDetails, QStringLiteral("TaskEditorDetails"));
    });
}
