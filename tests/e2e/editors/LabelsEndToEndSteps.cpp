/*
 * Registers two steps that picture the task label windows. One saves two new labels to the file
 * and shows them in the label manager; the other opens the set-label menu for a task the file
 * already holds, and takes no picture when there is none. Each step builds its window, lets
 * pending events run so that it is painted, captures it and then destroys it.
 */
#include "LabelsEndToEndSteps.h"

#include "EndToEndRun.h"
#include "EventTaskLabelMapperBase.h"
#include "LabelManagerFrm.h"
#include "LabelMenuManager.h"
#include "MainFrm.h"
#include "Task.h"
#include "TaskLabel.h"
#include "XoDBFileBase.h"
#include "qvConnection.h"

#include <QCoreApplication>
#include <QMenu>

#include <memory>

namespace {

// Two user labels of the tasks, named and coloured; their keys.
TIntegerDynArray MakeUserTaskLabels()
{
    TIntegerDynArray result;
    const struct {
        const char* Name;
        TColor Color;
    } labels[] = {{"Garden", 0x0040A040}, {"Errands", 0x002080F0}};
    for (const auto& each : labels) {
        // Each label takes its own fresh key before its record is created. Existing labels are not
        // looked up, so every call adds two more.
        const int32_t id = TEventTaskLabelMapperBase::GetNewLabelID(TTaskLabel::LabelClass());
        TDomainObjectPtr<TTaskLabel> label = TTaskLabel::Create(id, false);
        label->EnsureEditMode();
        label->SetName(QString::fromLatin1(each.Name));
        label->SetColor(each.Color);
        label->Save();
        result << id;
    }
    return result;
}

// The key of the file's first task; NullID when there is none.
int32_t FirstTask()
{
    TqvConnectionBase* conn = TXoDBFileBase::Sole()->Conn();
    IDataSetSourcePtr rows = conn->ExecuteReader(
        QStringLiteral("SELECT C_ID FROM T_Task WHERE C_DeletedFlag = %1 ORDER BY C_ID").arg(conn->BoolToSQL(false)));
    rows->First();
    return rows->Eof() ? NullID : rows->FieldByName(QStringLiteral("C_ID")).AsInteger();
}

} // namespace

void RegisterLabelsEndToEndSteps()
{
    TEndToEndRun::RegisterStep(QStringLiteral("LabelManager"), [](TEndToEndRun& ARun) {
        const TIntegerDynArray labels = MakeUserTaskLabels();
        std::unique_ptr<TLabelManagerForm> form(
            TqvBaseForm::Create<TLabelManagerForm>(ARun.MainForm(), TTaskLabel::LabelClass()));
        // Keys are appended in the order of the table above, so the first one is "Garden".
        form->SelectLabel(labels.first());
        form->show();
        QCoreApplication::processEvents();
        ARun.Capture(form.get(), QStringLiteral("LabelManager"));
    });
    TEndToEndRun::RegisterStep(QStringLiteral("TaskLabelMenu"), [](TEndToEndRun& ARun) {
        const int32_t task = FirstTask();
        if (task == NullID)
            return;
        auto* menu = new QMenu(QStringLiteral("&Label"), ARun.MainForm());
        menu->setObjectName(QStringLiteral("siTaskLabel"));
        std::unique_ptr<TTaskLabelMenuManager> menus(TTaskLabelMenuManager::CreateForSetLabel(
            {menu},
            [task](bool) {
                TSelectedInfoObjects selected;
                selected.InfoClass = TTask::InfoClass();
                selected.IDs = {task};
                return selected;
            },
            false, {}));
        // popup() returns at once, whereas exec() would block here until the menu closed and the
        // capture would come too late.
        menu->popup(ARun.MainForm()->mapToGlobal(QPoint(200, 150)));
        QCoreApplication::processEvents();
        ARun.Capture(menu, QStringLiteral("TaskLabelMenu"));
        menu->hide();
        // The manager was given the menu, so it goes first, while the menu still exists.
        menus.reset();
        delete menu;
    });
}
