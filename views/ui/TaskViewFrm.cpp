/*
 * Builds the task page: it creates the table's columns, gives the table, card and tree views their
 * display texts, and ties the task data set to the tree and to the user's rights. The text
 * handlers hang on the grid items, so FillStateLists runs again after a view change, a rebuilt
 * card view or a new language. CreateInfoViewDataSet hooks the page into the data set and the
 * destructor unhooks it. Changes of state or percent go through SetFieldOfTasks, which edits the
 * current task directly or walks the selected tasks while RunFrozen holds the views still.
 */
#include "TaskViewFrm.h"

#include "EventTaskUtils.h"
#include "ReminderFrm.h"
#include "Task.h"
#include "TaskAllFieldsFram.h"
#include "TaskViewDataSet.h"
#include "TaskViewEventHandler.h"
#include "TaskViewFilterFram.h"
#include "UserRights.h"
#include "XoDBFileBase.h"
#include "XoMultiLang.h"
#include "InfoCommentFram.h"
#include "qvBusyFrm.h"
#include "qvCxGrid.h"
#include "qvCxGridExtender.h"
#include "qvDBTreeList.h"
#include "qvMsgBoxUtils.h"
#include "qvMultiLang.h"
#include "qvUIUtils.h"

#include <QApplication>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Describes the page to the registry of page classes. Create calls EnsureCreated before it
// returns, so that step is done by the time the caller gets the page.
class TTaskViewFormClass : public TInfoViewFormClassInfo {
public:
    QString ClassName() const override { return QStringLiteral("TTaskViewForm"); }
    TInfoClass GetInfoClass() const override { return TTask::InfoClass(); }
    TInfoViewBaseForm* Create(QWidget* AOwner) const override
    {
        TTaskViewForm* page = TqvBaseForm::Create<TTaskViewForm>(AOwner);
        page->EnsureCreated();
        return page;
    }
};

// Raised by SetFieldOfTasks for a batch that needs the busy window and read through
// BusyWindowsShown. It is never lowered, so it is a running total and not the number of windows
// open now.
int& BusyWindowCount()
{
    static int count = 0;
    return count;
}

// Looks through the top-level widgets on each call instead of keeping a pointer, so a window
// closed since the last batch is not used. The result is nullptr when there is no such window.
TReminderForm* ReminderWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* reminder = qobject_cast<TReminderForm*>(widget))
            return reminder;
    return nullptr;
}

// The names are a snapshot in the language current at the call; they do not follow a later
// language change, which is why AppLanguageChanged fills the lists again.
QHash<int64_t, QString> StateNames()
{
    TXoImageComboItems items;
    TEventTaskUtils::FillTaskStateList(items);
    QHash<int64_t, QString> names;
    for (const TXoImageComboItem& item : items.Items)
        names.insert(item.Value, item.Description);
    return names;
}

// The texts of the columns that do not show their stored value.
void SetColumnTexts(TqvGridView* AView)
{
    if (!AView)
        return;
    for (const char* field : {"C_StartTime", "C_EndTime", "C_CompletionTime"})
        if (TqvGridItem* item = AView->GetItemByFieldName(QString::fromLatin1(field)))
            item->OnGetDataText = &GridDateText;
    TInfoViewBaseForm::ShowAttachmentFlagAsPicture(AView->GetItemByFieldName(QStringLiteral("C_AttachmentFlag")));
    for (const char* field : {"C_TotalWorkMinutes", "C_ActualWorkMinutes"})
        if (TqvGridItem* item = AView->GetItemByFieldName(QString::fromLatin1(field))) {
            item->OnGetDisplayText = &TTaskViewForm::WorkTimeText;
            // typed as in the record editor ("2 days 3 hours"); a text that
            // names no time leaves the work empty
            item->OnParseEditText = [](const QString& AText) -> QVariant {
                const int32_t minutes = TTaskViewForm::WorkTextToMinutes(AText);
                return minutes < 0 ? QVariant() : QVariant(minutes);
            };
        }
    if (TqvGridItem* item = AView->GetItemByFieldName(QStringLiteral("C_CompletionPercent"))) {
        item->Properties().insert(QStringLiteral("MinValue"), 0);
        item->Properties().insert(QStringLiteral("MaxValue"), 100);
    }
}

void SetStateNames(TqvGridItem* AItem)
{
    if (!AItem)
        return;
    // The handler owns its copy of the names. Null shows as empty text, and a stored number
    // without an entry shows as itself: 99 would appear as "99".
    AItem->OnGetDisplayText = [names = StateNames()](const QVariant& AValue) -> QString {
        return AValue.isNull() ? QString() : names.value(AValue.toLongLong(), AValue.toString());
    };
    TXoImageComboItems items;
    TEventTaskUtils::FillTaskStateList(items);
    AItem->SetLookupItems(TInfoViewBaseForm::LookupItemsOf(items));
}

} // namespace

// The page's tree list as the task data set sees it: the selection and the
// siblings of a node.
class TTaskViewTreeListAdapter : public ITaskViewTreeList {
public:
    explicit TTaskViewTreeListAdapter(TTaskViewForm* APage) : FPage(APage) {}
    TIntegerDynArray SelectedRecordIDs() override { return FPage->GetSelectedRecordIDs(); }
    int32_t NextSiblingRecordID(int32_t ARecordID) override { return Sibling(ARecordID, 1); }
    int32_t PrevSiblingRecordID(int32_t ARecordID) override { return Sibling(ARecordID, -1); }

private:
    // The record id is read from the last column of the node's row, under Qt::UserRole. A column
    // appended behind it would break the lookup. An invalid node or a missing value gives NullID.
    static int32_t KeyOf(const QModelIndex& ANode)
    {
        if (!ANode.isValid())
            return NullID;
        const QVariant key =
            ANode.siblingAtColumn(ANode.model()->columnCount(ANode.parent()) - 1).data(Qt::UserRole);
        return key.isValid() ? key.toInt() : NullID;
    }
    // Searches the tree's nodes for the record, then steps within the same parent. Past either end
    // the index is invalid and KeyOf turns it into NullID: row 0 with step -1 asks for row -1. An
    // id that is not in the tree gives NullID too.
    int32_t Sibling(int32_t ARecordID, int AStep)
    {
        for (const QModelIndex& node : FPage->TreeNodes())
            if (KeyOf(node) == ARecordID)
                return KeyOf(node.sibling(node.row() + AStep, 0));
        return NullID;
    }
    TTaskViewForm* FPage;
};

// Each column is named with the view's name as prefix, and other methods find columns by that
// name. Name and field can differ: C_Content reads C_Subject, and C_WholeDayFlag reads
// C_AllDayFlag. Renaming a column here therefore means changing the lookups in
// BindEventHandlerItems, FillStateLists and GetExportableColumnWidth too.
TTaskViewForm::TTaskViewForm(QWidget* AOwner) : TInfoViewBaseForm(AOwner)
{
    setObjectName(QStringLiteral("TaskViewForm"));
    TqvGridView* view = grdListMainView();
    TqvGridViewUpdate update(view);
    const QString prefix = view->Name();
    auto column = [&](const char* AName, const char* AField, const QString& ACaption, bool AVisible, int AWidth) {
        TqvGridItem* item = view->CreateItem(prefix + QString::fromLatin1(AName), QString::fromLatin1(AField));
        item->SetCaption(ACaption);
        item->SetVisible(AVisible);
        // wide enough for the caption in the program's font
        item->SetWidth(grdList()->ColumnWidthForCaption(ACaption, AWidth));
        return item;
    };
    TqvGridItem* icon = column("Icon", "C_ID", QString(), true, 24);
    icon->SetEditing(false);
    icon->SetAllowSorting(false);
    icon->Properties().insert(QStringLiteral("ImageIndex"), 27);
    // The column is bound to the record id, so the text is blanked to keep the number out of the
    // cell.
    icon->OnGetDisplayText = [](const QVariant&) { return QString(); };
    TqvGridItem* subject = column("C_Content", "C_Subject", QStringLiteral("Subject"), true, 240);
    TqvGridItem* start = column("C_StartTime", "C_StartTime", QStringLiteral("Start Date"), false, 90);
    column("C_EndTime", "C_EndTime", QStringLiteral("Due Date"), true, 90);
    column("C_Priority", "C_Priority", QString(), false, 70);
    TqvGridItem* attachment = column("C_AttachmentFlag", "C_AttachmentFlag", QString(), true, 24);
    attachment->SetEditing(false);
    ShowAttachmentFlagAsPicture(attachment);
    SetStateNames(column("C_State", "C_State", QStringLiteral("State"), true, 90));
    column("C_CompletionPercent", "C_CompletionPercent", QStringLiteral("% Complete"), true, 70);
    column("C_CompletionTime", "C_CompletionTime", QStringLiteral("Date Completed"), false, 90);
    TqvGridItem* completed = column("C_CompletedFlag", "C_CompletedFlag", QString(), true, 24);
    completed->SetEditPropertiesClass(QStringLiteral("CheckBox"));
    completed->OnEditValueChanged = [this](TqvGridItem*) { CompletedFlagEdited(); };
    column("C_Contacts", "C_Contacts", QStringLiteral("Contacts"), false, 120);
    column("C_Categories", "C_Categories", QStringLiteral("Categories"), false, 120);
    column("C_Modifier", "C_Modifier", QStringLiteral("Assigned To"), false, 100);
    TqvGridItem* label = column("C_LabelID", "C_LabelID", QString(), false, 40);
    // Hidden and not offered for customization, yet the column must exist: the row drawing reads
    // the label from it, as it reads the whole-day flag from C_WholeDayFlag below.
    label->SetVisibleForCustomization(false);
    column("C_WholeDayFlag", "C_AllDayFlag", QString(), false, 24)->SetVisibleForCustomization(false);
    column("C_Order", "C_Order", QString(), false, 40)->SetVisibleForCustomization(false);
    for (const char* name : {"C_TotalWorkMinutes", "C_ActualWorkMinutes"}) {
        TqvGridItem* work = column(name, name, QString(), false, 90);
        work->OnGetDisplayText = &TTaskViewForm::WorkTimeText;
    }
    view->FindItemByName(prefix + QStringLiteral("C_TotalWorkMinutes"))->SetCaption(QStringLiteral("Total Work"));
    view->FindItemByName(prefix + QStringLiteral("C_ActualWorkMinutes"))->SetCaption(QStringLiteral("Actual Work"));
    column("C_Mileage", "C_Mileage", QStringLiteral("Mileage"), false, 80);
    column("C_BillingInformation", "C_BillingInformation", QStringLiteral("Billing Information"), false, 120);
    column("C_Company", "C_Company", QStringLiteral("Company"), false, 120);
    column("C_Creator", "C_Creator", QStringLiteral("Creator"), false, 100);
    subject->SetIndex(1);
    Q_UNUSED(start);
    CreateTreeList();
    FTreeListAdapter = std::make_unique<TTaskViewTreeListAdapter>(this);
    // Comes after CreateTreeList so that the tree's columns, where there are any, get their texts
    // in the same pass.
    FillStateLists();
}

TTaskViewForm::~TTaskViewForm()
{
    // The data set holds a pointer to the adapter and a method of this page, so both are taken off
    // before the page's members go.
    if (TTaskViewDataSet* dataSet = TaskViewDataSet()) {
        dataSet->SetTreeList(nullptr);
        if (FRightsAfterScroll)
            dataSet->RemoveAfterScroll(TMethod(this, &TTaskViewForm::AfterScrollRights));
    }
    // The handler puts the tree's earlier event handlers back when it is destroyed, so it has to
    // go while the tree still exists.
    FTaskTreeListEventHandler.reset();
}

TInfoClass TTaskViewForm::GetInfoClass() const
{
    return TTask::InfoClass();
}

TInfoViewFormClass TTaskViewForm::ClassType()
{
    // One shared object, so its address identifies this page class; Unregister compares that
    // pointer.
    static const TTaskViewFormClass info;
    return &info;
}

void TTaskViewForm::Register()
{
    RegisterInfoViewForm(ClassType());
    TTaskAllFieldsFrame::Register();
    TTaskViewFilterFrame::Register();
    TTaskViewEventHandler::Register();
}

void TTaskViewForm::Unregister()
{
    // Another page class may have been registered for the task kind in the meantime; that
    // registration is left alone.
    if (GetInfoViewForm(TTask::InfoClass()) == ClassType())
        UnRegisterInfoViewForm(TTask::InfoClass());
    TTaskAllFieldsFrame::Unregister();
}

TTaskViewDataSet* TTaskViewForm::TaskViewDataSet() const
{
    // Gives nullptr both when there is no data set and when it is of another type, so callers test
    // the result before use.
    return dynamic_cast<TTaskViewDataSet*>(InfoViewDataSet());
}

TTaskViewEventHandler* TTaskViewForm::TaskViewEventHandler() const
{
    return dynamic_cast<TTaskViewEventHandler*>(EventHandler());
}

int TTaskViewForm::BusyWindowsShown()
{
    return BusyWindowCount();
}

TqvDBTreeList* TTaskViewForm::GetTreeList() const
{
    return TInfoViewBaseForm::GetTreeList();
}

// ---------------------------------------------------------------------------------------------
// Columns and lists

void TTaskViewForm::ApplyColumnTexts(TqvGridView* AView)
{
    if (!AView)
        return;
    // Does for one given view what FillStateLists does for the page's own views, and blanks the
    // text of the id column as well. The state column is found by its field, so the view's naming
    // does not matter.
    SetColumnTexts(AView);
    SetStateNames(AView->GetItemByFieldName(QStringLiteral("C_State")));
    if (TqvGridItem* icon = AView->GetItemByFieldName(QStringLiteral("C_ID")))
        icon->OnGetDisplayText = [](const QVariant&) { return QString(); };
}

// Can be run again at any time: it replaces the handlers and lookup items on the existing columns.
// The card view and the tree's columns may be absent and are then passed over, while the table
// view is required.
void TTaskViewForm::FillStateLists()
{
    SetColumnTexts(grdListMainView());
    SetColumnTexts(grdListCardView());
    SetColumnTexts(TreeColumns());
    SetStateNames(grdListMainView()->FindItemByName(grdListMainView()->Name() + QStringLiteral("C_State")));
    if (TqvGridView* card = grdListCardView())
        SetStateNames(card->FindItemByName(card->Name() + QStringLiteral("C_State")));
    if (TqvGridView* tree = TreeColumns())
        SetStateNames(tree->GetItemByFieldName(QStringLiteral("C_State")));
}

void TTaskViewForm::AppLanguageChanged()
{
    TInfoViewBaseForm::AppLanguageChanged();
    FillStateLists();
}

void TTaskViewForm::InitGridColumns()
{
    TInfoViewBaseForm::InitGridColumns();
    TqvCxGridTableViewWrapper* wrapper = TqvCxGridManager::GetTableViewWrapper(grdListMainView());
    if (TqvGridItem* completed =
            grdListMainView()->FindItemByName(grdListMainView()->Name() + QStringLiteral("C_CompletedFlag"))) {
        // The column has an empty caption because its cells are check boxes, so it gets a text to
        // be listed under. The tree does not offer it, since EnsureTreeListEventHandler shows the
        // same field as the nodes' check box.
        wrapper->SetQvAlternateCaption(completed, TXoRSStore::Sole()->completed());
        wrapper->SetAvailableInTreeList(completed, false);
    }
}

void TTaskViewForm::GetPriorityColumnCaption(QString& AText)
{
    AText = TXoRSStore::Sole()->Priority();
}

// Both views stay in update until the inner block ends, so switching, filling texts and binding
// the drawing count as one change. The base call comes first, because the steps after it depend on
// the new view type and its items.
void TTaskViewForm::SetViewType(TGridViewType AGridViewType)
{
    EnsureCreated();
    {
        TqvGridViewUpdate tableUpdate(grdListMainView());
        TqvGridViewUpdate cardUpdate(grdListCardView());
        TInfoViewBaseForm::SetViewType(AGridViewType);
        if (AGridViewType == TGridViewType::gvtTree)
            EnsureTreeListEventHandler();
        FillStateLists();
        BindEventHandlerItems();
    }
}

void TTaskViewForm::RecreateCardView()
{
    // The base call comes first because the handlers must go onto the rebuilt items; those set on
    // the earlier items do not carry over.
    TInfoViewBaseForm::RecreateCardView();
    FillStateLists();
    // the card view's rows are new: the drawing reads from them again
    if (GetViewType() == TGridViewType::gvtCard)
        BindEventHandlerItems();
}

void TTaskViewForm::BindEventHandlerItems()
{
    TTaskViewEventHandler* handler = TaskViewEventHandler();
    if (!handler)
        return;
    // In tree view the table is bound as well, because the tree draws through its own handler. The
    // lookup goes by item name, which the table's columns and the card's rows share apart from the
    // view's prefix.
    TqvGridView* view = GetViewType() == TGridViewType::gvtCard ? grdListCardView() : grdListMainView();
    handler->AttachView(view);
    const QString prefix = view->Name();
    handler->SetStateColumn(view->FindItemByName(prefix + QStringLiteral("C_State")));
    handler->SetEndTimeColumn(view->FindItemByName(prefix + QStringLiteral("C_EndTime")));
    handler->SetLabelIDColumn(view->FindItemByName(prefix + QStringLiteral("C_LabelID")));
    handler->SetWholeDayFlagColumn(view->FindItemByName(prefix + QStringLiteral("C_WholeDayFlag")));
}

void TTaskViewForm::EnsureTreeListEventHandler()
{
    TqvDBTreeList* tree = GetTreeList();
    // Does nothing when the handler exists or there is no tree yet. That is why both SetViewType
    // and CreateInfoViewDataSet may call it, whichever first finds a tree.
    if (FTaskTreeListEventHandler || !tree)
        return;
    tree->SetCheckBoxFieldName(QStringLiteral("C_CompletedFlag"));
    tree->SetShowCheckBox(true);
    FTaskTreeListEventHandler = std::make_unique<TTaskTreeListEventHandler>(tree, InfoViewController());
}

// ---------------------------------------------------------------------------------------------
// The data set

void TTaskViewForm::CreateInfoViewDataSet()
{
    // The old data set is released from the adapter and the scroll handler before the base class
    // makes the new one. The flag is then cleared, so the destructor will not remove a handler
    // that the new data set never got.
    if (TTaskViewDataSet* old = TaskViewDataSet()) {
        old->SetTreeList(nullptr);
        if (FRightsAfterScroll)
            old->RemoveAfterScroll(TMethod(this, &TTaskViewForm::AfterScrollRights));
    }
    FRightsAfterScroll = false;
    TInfoViewBaseForm::CreateInfoViewDataSet();
    if (GetViewType() == TGridViewType::gvtTree)
        EnsureTreeListEventHandler();
    TTaskViewDataSet* dataSet = TaskViewDataSet();
    if (!dataSet)
        return;
    // The adapter is handed over only when a tree exists; otherwise the data set is told there is
    // none.
    dataSet->SetTreeList(GetTreeList() ? FTreeListAdapter.get() : nullptr);
    TDataSet* rows = dataSet->DataSet();
    // A user who may edit but not assign tasks to others gets the assignee field read-only for the
    // whole data set, whatever the row.
    if (TUserRights::CanEditData() && !TUserRights::CanAssignTaskToOtherUsers())
        if (TField* modifier = rows->FindField(QStringLiteral("C_Modifier")))
            modifier->SetReadOnly(true);
    TXoDBFileBase* file = TXoDBFileBase::Sole(false);
    // Here the right depends on who assigned the task, so it has to be worked out again for each
    // row the user moves to. This is needed only in network mode for a user who may edit data but
    // not tasks assigned by others.
    if (file && file->Active() && file->NetworkMode() && TUserRights::CanEditData() &&
        !TUserRights::CanEditTaskAssignedByOtherUser()) {
        dataSet->AddAfterScroll(TMethod(this, &TTaskViewForm::AfterScrollRights));
        FRightsAfterScroll = true;
        // The current row was reached before the handler was added, so its rights are set by a
        // direct call.
        AfterScrollRights(rows);
    }
}

void TTaskViewForm::AfterScrollRights(TDataSet* ADataSet)
{
    if (!ADataSet || ADataSet->IsEmpty())
        return;
    // Has to run before the comment field is read, because it sets the fields' read-only state for
    // the current row. The comment pane then follows its field; without such a field it stays
    // editable.
    TEventTaskUtils::ConfigTaskDataSetFieldsByUserRights(*ADataSet);
    TField* comment = ADataSet->FindField(QStringLiteral("C_Comment"));
    if (InfoCommentFrame())
        InfoCommentFrame()->SetReadOnly(comment && comment->ReadOnly());
}

void TTaskViewForm::CompletedFlagEdited()
{
    TTaskViewDataSet* dataSet = TaskViewDataSet();
    if (!dataSet)
        return;
    // called from the grid's edit: a refused or failed save is told, never
    // thrown through the event loop
    try {
        QString message;
        // When Check refuses the row, nothing is saved, and an empty message means the refusal is
        // not shown to the user.
        if (dataSet->Check(message))
            dataSet->Save();
        else if (!message.isEmpty())
            TMsgBoxUtils::ShowWarning(message);
    } catch (...) {
        TUIUtils::HandleException(std::current_exception());
    }
}

void TTaskViewForm::OptionsModified(TOptionsKinds AModifiedOptionsKinds)
{
    TInfoViewBaseForm::OptionsModified(AModifiedOptionsKinds);
    // Other kinds of options do not reload the list, which also spares the user a forced save of a
    // pending edit.
    if (!AModifiedOptionsKinds.Contains(TOptionsKind::okTask))
        return;
    TTaskViewDataSet* dataSet = TaskViewDataSet();
    if (!dataSet || !dataSet->DataSet()->Active())
        return;
    // a pending edit is saved first; a row that cannot be saved keeps its edit
    if (!SafeSaveData())
        return;
    ReloadView();
}

// ---------------------------------------------------------------------------------------------
// Work times

QString TTaskViewForm::WorkTimeText(const QVariant& AMinutes)
{
    bool ok = false;
    // Null and values that are not whole numbers both reach GetWorkTimeInfo as -1, the same mark
    // for "no time" that WorkTextToMinutes returns.
    const int minutes = AMinutes.isNull() ? -1 : AMinutes.toInt(&ok);
    return TTaskUtils::GetWorkTimeInfo(AMinutes.isNull() || !ok ? -1 : minutes);
}

int32_t TTaskViewForm::WorkTextToMinutes(const QString& AText)
{
    // A part is a number with an optional decimal point or comma, followed by an optional unit. "2
    // days 3 hours" splits into "2 days" and "3 hours", and "1.5h" stays one part. Each part is
    // converted alone and the minutes are added up; parts that name no time are skipped. The
    // result is -1 only when no part could be converted, so a sum of zero remains a valid time.
    static const QRegularExpression part(QStringLiteral("(\\d+(?:[.,]\\d+)?)\\s*([^\\d\\s]*)"));
    int64_t total = 0;
    bool any = false;
    for (QRegularExpressionMatchIterator it = part.globalMatch(AText); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const int32_t minutes = TTaskUtils::TimeInfoToAmountMinutes(match.captured(0).trimmed());
        if (minutes < 0)
            continue;
        total += minutes;
        any = true;
    }
    if (!any)
        return -1;
    // The sum is kept in 64 bits and capped before the cast, so a long text cannot overflow the
    // 32-bit result.
    return static_cast<int32_t>(std::min<int64_t>(total, 214748364));
}

void TTaskViewForm::SetWorkTimeText(const QString& AFieldName, const QString& AText)
{
    TTaskViewDataSet* dataSet = TaskViewDataSet();
    if (!dataSet || dataSet->DataSet()->IsEmpty())
        return;
    TField* field = dataSet->DataSet()->FindField(AFieldName);
    if (!field || field->ReadOnly())
        return;
    // The record goes into edit mode but is not saved here. A text that names no time clears the
    // field, and an unchanged value is not written again.
    dataSet->DataSet()->Edit();
    const int32_t minutes = WorkTextToMinutes(AText);
    if (minutes < 0) {
        if (!field->IsNull())
            field->Clear();
        return;
    }
    if (!field->IsNull() && field->AsInteger() == minutes)
        return;
    field->SetAsInteger(minutes);
}

// ---------------------------------------------------------------------------------------------
// State and percent complete

TTaskState TTaskViewForm::GetState()
{
    // With just the focused record selected, the value comes from the task object itself;
    // otherwise the controller is asked for the selection. Without a controller or with a null
    // value the state counts as not started.
    if (SelectedFocusedRecordOnly())
        if (auto* task = dynamic_cast<TTask*>(FocusedInfoObject()))
            return task->State();
    const QVariant value = InfoViewController() ? InfoViewController()->GetValueOfSelectedRecord(
                                                      QStringLiteral("C_State"))
                                                : QVariant();
    return value.isNull() ? TTaskState::tsNotStarted : static_cast<TTaskState>(value.toInt());
}

TCompletionPercent TTaskViewForm::GetCompletionPercent()
{
    if (SelectedFocusedRecordOnly())
        if (auto* task = dynamic_cast<TTask*>(FocusedInfoObject()))
            return task->CompletionPercent();
    const QVariant value = InfoViewController() ? InfoViewController()->GetValueOfSelectedRecord(
                                                      QStringLiteral("C_CompletionPercent"))
                                                : QVariant();
    return value.isNull() ? 0 : value.toInt();
}

void TTaskViewForm::SetState(TTaskState AState)
{
    SetFieldOfTasks(QStringLiteral("C_State"), static_cast<int>(AState));
}

void TTaskViewForm::SetCompletionPercent(TCompletionPercent AValue)
{
    SetFieldOfTasks(QStringLiteral("C_CompletionPercent"), AValue);
}

// Writes one field of the task the data set stands on. The result is true only when the value was
// written: no task, an equal value or a missing right gives false and leaves the task out of edit
// mode.
bool TTaskViewForm::ApplyToCurrentTask(const QString& AFieldName, int AValue, bool AForcePost)
{
    TTaskViewDataSet* dataSet = TaskViewDataSet();
    auto* task = dataSet ? dynamic_cast<TTask*>(dataSet->InfoObject()) : nullptr;
    if (!task)
        return false;
    TField& field = task->FieldByName(AFieldName);
    // Null counts as different from every value, so setting 0 on an empty field still writes it.
    if (!field.IsNull() && field.AsInteger() == AValue)
        return false;
    if (!TUserRights::CanEditInfoObject(task, true))
        return false;
    task->EnsureEditMode();
    field.SetAsInteger(AValue);
    // The state is read after the write, so setting the state to completed saves at once. Other
    // changes stay a pending edit unless AForcePost asks for the save.
    if (AForcePost || task->State() == TTaskState::tsCompleted)
        dataSet->Save();
    return true;
}

void TTaskViewForm::SetFieldOfTasks(const QString& AFieldName, int AValue)
{
    TTaskViewDataSet* dataSet = TaskViewDataSet();
    if (!dataSet)
        return;
    CheckIfSelectedRecordsDeletedByOtherUser();
    // A single focused task is edited in place, without freezing the views and without a forced
    // save, so the user can go on editing it.
    if (SelectedFocusedRecordOnly()) {
        ApplyToCurrentTask(AFieldName, AValue, false);
        return;
    }
    const TIntegerDynArray ids = GetSelectedRecordIDs();
    if (ids.isEmpty())
        return;
    // A pending edit is saved before the loop moves the data set to other records. If that fails,
    // none of the selected tasks is changed.
    if (!SafeSaveData())
        return;
    RunFrozen(ids, [&] {
        const int count = static_cast<int>(ids.size());
        auto loop = [&] {
            for (int i = 0; i < count; ++i) {
                // Each task is saved before the next LocateKey leaves it. An id that cannot be
                // found is skipped but still counted in the progress, so the count is reached
                // either way.
                if (dataSet->LocateKey(ids[i]))
                    ApplyToCurrentTask(AFieldName, AValue, true);
                TqvBusyForm::UpdateProgress(i + 1, count);
            }
        };
        // Asked once and kept, so the running total and the condition passed to Show cannot
        // disagree.
        const bool busy = NeedsBusyWindow(count);
        if (busy)
            ++BusyWindowCount();
        TqvBusyForm::Show(nullptr, QString(), loop, [busy] { return busy; });
    });
}

// Runs AProc with the wait cursor set and the view, the data set's controls and any reminder
// window held still. AIDs are the records to select again in the tree; the caller collects them
// beforehand, because AProc may move the current record.
void TTaskViewForm::RunFrozen(const TIntegerDynArray& AIDs, const std::function<void()>& AProc)
{
    TTaskViewDataSet* dataSet = TaskViewDataSet();
    TqvGridView* view = GetCurrGridView();
    TReminderForm* reminder = ReminderWindow();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (view)
        view->BeginUpdate();
    TDataSet* rows = dataSet ? dataSet->DataSet() : nullptr;
    if (rows)
        rows->DisableControls();
    if (dataSet)
        dataSet->BackupBookmark();
    if (reminder)
        reminder->BeginUpdate();
    // The order matters: the bookmark is restored while the controls are still disabled, so they
    // do not follow the jump back. The tree's selection is set once the controls are live again,
    // but before the view ends its update, and the cursor comes last.
    auto finish = [&] {
        if (reminder)
            reminder->EndUpdate();
        if (dataSet)
            dataSet->RestoreBookmark();
        if (rows)
            rows->EnableControls();
        if (GetViewType() == TGridViewType::gvtTree)
            RestoreTreeSelection(AIDs);
        if (view)
            view->EndUpdate();
        QApplication::restoreOverrideCursor();
    };
    // Created before AProc is called, so that the closing steps are tied to this scope and follow
    // the work even when it throws. Without them the cursor, the view and the data set would stay
    // blocked.
    const TClosingCall finished(finish, "ending a change of the task list");
    AProc();
}

void TTaskViewForm::DoBatchModifyRecords(const std::function<void()>& AProc)
{
    // One focused record runs directly, with no save beforehand and no freezing. For several, a
    // pending edit that cannot be saved cancels the whole batch and AProc is not called.
    if (SelectedFocusedRecordOnly()) {
        AProc();
        return;
    }
    if (!SafeSaveData())
        return;
    RunFrozen(GetSelectedRecordIDs(), AProc);
}

// ---------------------------------------------------------------------------------------------
// Import and export

void TTaskViewForm::GetImportableFields(TFieldNameDisplayNamePairDynArray& AFields)
{
    TInfoViewBaseForm::GetImportableFields(AFields);
    const TXoRSStore* texts = TXoRSStore::Sole();
    // The reminder's three parts are not columns of the table, so they are added by name to what
    // the base class collects; the export list below adds the same three.
    AddFieldNameDisplayNamePair(AFields, QStringLiteral("ReminderOnOff"), texts->ReminderOnOff());
    AddFieldNameDisplayNamePair(AFields, QStringLiteral("ReminderDate"), texts->ReminderDate());
    AddFieldNameDisplayNamePair(AFields, QStringLiteral("ReminderTime"), texts->ReminderTime());
}

void TTaskViewForm::GetExportableFieldInfos(TGridViewSetting* AGridViewSetting, TExportableFieldInfoDynArray& AInfos)
{
    TInfoViewBaseForm::GetExportableFieldInfos(AGridViewSetting, AInfos);
    const TXoRSStore* texts = TXoRSStore::Sole();
    AddExportableFieldInfo(AInfos, QStringLiteral("ReminderOnOff"), texts->ReminderOnOff(), QString(), 0);
    AddExportableFieldInfo(AInfos, QStringLiteral("ReminderDate"), texts->ReminderDate(), QString(), 0);
    AddExportableFieldInfo(AInfos, QStringLiteral("ReminderTime"), texts->ReminderTime(), QString(), 0);
    // The caption is borrowed from the task editor's language section, with "Recurrence" as the
    // fallback when that section has no such text.
    AddExportableFieldInfo(AInfos, QStringLiteral("C_RecurrencePattern"),
                           TqvMultiLang::Sole()->GetSectionValue(QStringLiteral("TEditTaskForm"),
                                                                 QStringLiteral("tsRecurrence"),
                                                                 QStringLiteral("Recurrence")),
                           QString(), 0);
}

bool TTaskViewForm::IsExportableColumn(TqvGridItem* AColumn)
{
    // The flag is left out whatever the case of the field name; other columns, and a null one, are
    // left to the base class.
    if (AColumn && AColumn->FieldName().compare(QLatin1String("C_CompletedFlag"), Qt::CaseInsensitive) == 0)
        return false;
    return TInfoViewBaseForm::IsExportableColumn(AColumn);
}

int TTaskViewForm::GetExportableColumnWidth(TqvGridItem* AColumn)
{
    const int width = TInfoViewBaseForm::GetExportableColumnWidth(AColumn);
    if (!AColumn)
        return width;
    // Compares by column name without the table's prefix. Dates get half as much again (90 becomes
    // 135), percent half (70 becomes 35) and priority four times the width (70 becomes 280). The
    // divisions are whole-number ones, so 91 gives 136 for a date.
    const QString name = AColumn->Name().mid(grdListMainView()->Name().size());
    if (name == QLatin1String("C_StartTime") || name == QLatin1String("C_EndTime"))
        return width + width / 2;
    if (name == QLatin1String("C_CompletionPercent"))
        return width / 2;
    if (name == QLatin1String("C_Priority"))
        return width * 4;
    return width;
}

#include "moc_TaskViewFrm.cpp"
