/*
 * Shows one task's subtasks in a grid and turns toolbar clicks, double-clicks and ticks into
 * saves, deletions and edit forms. The constructor builds the actions and the grid and then calls
 * ShowList, which loads only while no data set is held, so a reload is FreeData followed by
 * ShowList. Edit and Delete share one path: find the focused key, move the data set to it and hand
 * both data set and grid view to a controller. The "Hide completed" toggle is shared state: it is
 * read from the user's option, passed to the query and written back on a click.
 */
#include "SubtasksFram.h"

#include <QMenu>

#include "EditInfoForm.h"
#include "FileOptions.h"
#include "GeneralFileOptions.h"
#include "InfoTypes.h"
#include "InfoViewBaseFrm.h"
#include "InfoViewControllerHelpers.h"
#include "Task.h"
#include "TaskGateway.h"
#include "TaskViewFrm.h"
#include "UserRights.h"
#include "qvCxGrid.h"
#include "qvMultiLang.h"
#include "qvUIUtils.h"

#include <QAbstractItemView>
#include <QAction>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// False when no general options are loaded, so completed subtasks are shown by default.
bool HideCompletedOption()
{
    TGeneralFileOptions* general = TFileOptions::LoadedGeneralOptions();
    return general && general->HideCompletedTaskInSubtasksView();
}

// Runs the work of a slot and passes whatever it throws to HandleException, so that the exception
// does not travel on into Qt's event dispatch, which is not made to carry one.
template <class F> void Guard(F&& AWork)
{
    try {
        AWork();
    } catch (...) {
        TUIUtils::HandleException(std::current_exception());
    }
}

// Works on its own copy and removes each "&", doubled ones too: "&Edit" becomes "Edit", and "A &&
// B" keeps two blanks and no mark.
QString WithoutMnemonic(QString AText)
{
    return AText.remove(QLatin1Char('&'));
}

} // namespace

TSubtasksFrame::TSubtasksFrame(QWidget* AOwner, int32_t ATaskID) : TqvBaseFrame(AOwner), FTaskID(ATaskID)
{
    setObjectName(QStringLiteral("SubtasksFrame"));
    auto make = [this](const char* AName, const QString& ACaption) {
        auto* action = new QAction(ACaption, this);
        action->setObjectName(QString::fromLatin1(AName));
        return action;
    };
    FactNewTask = make("actNewTask", QStringLiteral("New Task"));
    FactEdit = make("actEdit", QStringLiteral("Edit"));
    FactDelete = make("actDelete", QStringLiteral("Delete"));
    FactHideCompletedTasks = make("actHideCompletedTasks", QStringLiteral("Hide completed tasks"));
    FactHideCompletedTasks->setCheckable(true);
    TUIUtils::ConnectGuarded(FactNewTask, &QAction::triggered, this, [this] { Guard([this] { NewTaskExecute(); }); });
    TUIUtils::ConnectGuarded(FactEdit, &QAction::triggered, this, [this] { Guard([this] { EditExecute(); }); });
    TUIUtils::ConnectGuarded(FactDelete, &QAction::triggered, this, [this] { Guard([this] { DeleteExecute(); }); });
    TUIUtils::ConnectGuarded(FactHideCompletedTasks, &QAction::triggered, this,
                             [this] { Guard([this] { HideCompletedTasksExecute(); }); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FToolbar = new QToolBar(QStringLiteral("Toolbar"), this);
    FToolbar->setObjectName(QStringLiteral("Toolbar"));
    FToolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    FToolbar->addActions({FactEdit, FactDelete, FactNewTask, FactHideCompletedTasks});
    layout->addWidget(FToolbar);
    FgrdList = new TqvGrid(this);
    FgrdList->setObjectName(QStringLiteral("grdList"));
    FgrdListView = FgrdList->CreateView(TqvGridViewKind::gvkTable, QStringLiteral("grdListMainView"));
    FgrdList->SetActiveView(FgrdListView);
    layout->addWidget(FgrdList, 1);
    QAbstractItemView* grid = FgrdList->ViewWidget(FgrdListView);
    grid->setObjectName(QStringLiteral("grdListView"));
    // A double-click edits only without a modifier key; with Ctrl or Shift held it is left to the
    // grid's own selection handling.
    TUIUtils::ConnectGuarded(grid, &QAbstractItemView::doubleClicked, this, [this] {
        if (QGuiApplication::keyboardModifiers() == Qt::NoModifier)
            Guard([this] { EditExecute(); });
    });

    // setChecked does not emit triggered, so setting the toggle from the option neither writes the
    // option back nor loads the list. The state must be set before ShowList, which passes it to
    // the query.
    FactHideCompletedTasks->setChecked(HideCompletedOption());
    TOptionsNotificationMgr::Sole()->AttachObserver(this);
    const bool canEdit = TUserRights::CanEditData();
    FactNewTask->setVisible(canEdit);
    FactDelete->setVisible(canEdit);
    ShowList();
}

TSubtasksFrame::~TSubtasksFrame()
{
    // Sole(false) asks for the manager without making one, as it may be gone already at program
    // end.
    if (TOptionsNotificationMgr* mgr = TOptionsNotificationMgr::Sole(false))
        mgr->DetachObserver(this);
    // The grid is a child widget and is destroyed after this class's members. It must let go of
    // the data set here, while the data set still exists.
    FreeData();
}

void TSubtasksFrame::SetTaskID(int32_t AValue)
{
    // Only a different ID drops the loaded rows. They have to go before FTaskID changes, because
    // ShowList returns at once while a data set is held.
    if (AValue != FTaskID) {
        FreeData();
        FTaskID = AValue;
    }
    FactHideCompletedTasks->setChecked(HideCompletedOption());
    ShowList();
}

void TSubtasksFrame::FreeData()
{
    // The grid holds a plain pointer to the data set, so it is detached first and the data set
    // freed afterwards. The other order would leave the grid with a dangling pointer.
    FgrdList->SetDomainDataSet(nullptr);
    FInfoViewDataSet.reset();
}

void TSubtasksFrame::ShowList()
{
    if (FInfoViewDataSet || FTaskID == NullID)
        return;
    // The columns are made once, on the first load. Later loads find items in the view and keep
    // them, together with their texts and the handler of the completed box.
    if (FgrdListView->ItemCount() == 0) {
        if (TInfoViewFormClass page = TInfoViewBaseForm::GetInfoViewForm(TTask::InfoClass()))
            page->CopyTableViewFieldsTo(FgrdListView);
        TTaskViewForm::ApplyColumnTexts(FgrdListView);
        if (TqvGridItem* completed = FgrdListView->GetItemByFieldName(QStringLiteral("C_CompletedFlag"))) {
            completed->SetEditPropertiesClass(QStringLiteral("CheckBox"));
            completed->SetEditing(true);
            // A tick in the grid has already changed the data set when this runs, so the handler
            // only has to check and save.
            completed->OnEditValueChanged = [this](TqvGridItem*) { CompletedEdited(); };
        }
    }
    // The filter below gets a copy of the ID and not the frame, so it keeps testing against the
    // task it was made for. It accepts an object only when that is a task whose parent is this
    // one.
    const int32_t taskID = FTaskID;
    FInfoViewDataSet = TInfoViewDataSet::Create(
        TTaskGateway::FindSubtasks(taskID, FactHideCompletedTasks->isChecked(), TqvDataSetType::dstOffline),
        TTask::InfoClass(), QString(),
        [taskID](TDomainObject* AObject) {
            auto* task = dynamic_cast<TTask*>(AObject);
            return task && task->ParentID() == taskID;
        },
        false);
    FgrdList->SetDomainDataSet(FInfoViewDataSet.get());
    UpdateActions();
}

QList<int32_t> TSubtasksFrame::ListedIDs() const
{
    // Reads the keys by row index and so leaves the data set's current record where it is. The
    // result is empty when nothing is loaded.
    QList<int32_t> ids;
    if (!FInfoViewDataSet)
        return ids;
    TDataSet* rows = FInfoViewDataSet->DataSet();
    for (int i = 0; i < rows->RecordCount(); ++i)
        ids.append(rows->RecordValue(i, rows->FieldByName(QStringLiteral("C_ID")).Index()).toInt());
    return ids;
}

int32_t TSubtasksFrame::FocusedID() const
{
    if (!FInfoViewDataSet || FInfoViewDataSet->DataSet()->IsEmpty())
        return NullID;
    // The focused row is used as an index into the listed keys. Without a usable focus the first
    // row counts: for the keys 7 and 9, row 1 gives 9, while row -1 or row 5 gives 7.
    const int row = FgrdListView->FocusedRecordIndex();
    const QList<int32_t> ids = ListedIDs();
    return row >= 0 && row < ids.size() ? ids.at(row) : ids.value(0, NullID);
}

void TSubtasksFrame::UpdateActions()
{
    // Edit and Delete need a row to work on; New Task needs only the parent task and is left
    // alone.
    const bool hasRow = FInfoViewDataSet && !FInfoViewDataSet->DataSet()->IsEmpty();
    FactEdit->setEnabled(hasRow);
    FactDelete->setEnabled(hasRow);
}

bool TSubtasksFrame::OnHiddenPage() const
{
    // a tab page's widget sits in the tab widget's stack
    QWidget* page = parentWidget();
    auto* tabs = page && page->parentWidget() ? qobject_cast<QTabWidget*>(page->parentWidget()->parentWidget())
                                              : nullptr;
    return tabs && tabs->currentWidget() != page;
}

void TSubtasksFrame::NewTaskExecute()
{
    if (FTaskID == NullID)
        return;
    // The edit form may call the function after this frame has moved to another task or is gone,
    // so the parent's ID is copied into it.
    const int32_t taskID = FTaskID;
    const int32_t folder = TInfoTypeMgr::Sole()->GetDefaultFolderID(TTask::InfoClass()->InfoTypeID());
    TEditInfoForms::Open(TEditInfoRequest::ForNew(TTask::InfoClass(), folder,
                                                  [taskID](TInfoObject* ATask) { ATask->SetParentID(taskID); }));
}

void TSubtasksFrame::EditExecute()
{
    if (OnHiddenPage())
        return;
    const int32_t id = FocusedID();
    if (id == NullID || !FInfoViewDataSet)
        return;
    // The controller works on the data set's current record, which need not be the focused row, so
    // the record is located first.
    FInfoViewDataSet->LocateKey(id);
    TInfoViewController controller(FInfoViewDataSet.get());
    SetGridView(controller, FgrdListView);
    controller.EditInfo(NullID);
}

void TSubtasksFrame::DeleteExecute()
{
    if (OnHiddenPage())
        return;
    const int32_t id = FocusedID();
    if (id == NullID || !FInfoViewDataSet)
        return;
    FInfoViewDataSet->LocateKey(id);
    TInfoViewController controller(FInfoViewDataSet.get());
    SetGridView(controller, FgrdListView);
    controller.DeleteInfo();
    // The deleted row may have been the last one, in which case Edit and Delete are switched off.
    UpdateActions();
}

void TSubtasksFrame::HideCompletedTasksExecute()
{
    if (TGeneralFileOptions* general = TFileOptions::LoadedGeneralOptions()) {
        general->SetHideCompletedTaskInSubtasksView(FactHideCompletedTasks->isChecked());
        TFileOptions::Sole(false)->Save();
    }
    // The new state of the toggle changes the query itself, so the rows are dropped and fetched
    // again, also when no options were loaded to keep it in.
    FreeData();
    ShowList();
}

// Does by code what a tick in the grid does. Nothing happens when the task is not listed, has the
// wanted state already or may not be edited by the user; otherwise the flag is set and
// CompletedEdited saves it.
void TSubtasksFrame::SetCompleted(int32_t ATaskID, bool ACompleted)
{
    if (!FInfoViewDataSet || !FInfoViewDataSet->LocateKey(ATaskID))
        return;
    auto* task = dynamic_cast<TTask*>(FInfoViewDataSet->InfoObject());
    if (!task || task->CompletedFlag() == ACompleted || !TUserRights::CanEditInfoObject(task, true))
        return;
    // Edit mode comes before the change of the flag.
    task->EnsureEditMode();
    task->SetCompletedFlag(ACompleted);
    CompletedEdited();
}

void TSubtasksFrame::CompletedEdited()
{
    if (!FInfoViewDataSet)
        return;
    QString message;
    // Only data that passes the check is saved.
    if (FInfoViewDataSet->Check(message))
        FInfoViewDataSet->Save();
    UpdateActions();
}

void TSubtasksFrame::StripMnemonics()
{
    for (QAction* action : {FactNewTask, FactEdit, FactDelete, FactHideCompletedTasks})
        action->setText(WithoutMnemonic(action->text()));
}

void TSubtasksFrame::EndLocalize()
{
    TqvMultiLang* lang = TqvMultiLang::Sole();
    // The captions come from the sections of two other frames, so a translation changed there
    // shows here too. The "&" marks are removed because the toolbar buttons show text only.
    const QString section = QStringLiteral("TContactActionsFrame");
    FactNewTask->setText(
        WithoutMnemonic(lang->GetSectionValue(section, QStringLiteral("actNewTask"), QStringLiteral("New Task"))));
    FactEdit->setText(WithoutMnemonic(lang->GetSectionValue(section, QStringLiteral("actEdit"), QStringLiteral("Edit"))));
    FactDelete->setText(
        WithoutMnemonic(lang->GetSectionValue(section, QStringLiteral("actDelete"), QStringLiteral("Delete"))));
    FactHideCompletedTasks->setText(WithoutMnemonic(lang->GetSectionValue(
        QStringLiteral("TTaskViewFilterFrame"), QStringLiteral("cbHideCompletedTasks"),
        QStringLiteral("Hide completed tasks"))));
}

void TSubtasksFrame::OptionsModified(TOptionsKinds AModifiedOptionsKinds)
{
    if (AModifiedOptionsKinds.Contains(TOptionsKind::okFont))
        FgrdList->ViewWidget(FgrdListView)->setFont(font());
}

#include "moc_SubtasksFram.cpp"
