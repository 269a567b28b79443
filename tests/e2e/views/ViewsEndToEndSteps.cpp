/*
 * Builds the views, sample records and searches of the end-to-end run and registers the steps that
 * show and capture them. A step typically takes the main window or a host widget made here, fills
 * in data, shows the page, lets pending events run and captures the picture; some also write the
 * look of the tasks to a text file. The steps share the main window and the data file, so a page
 * or record left by one can be met by another. The sample tasks are recognised, and their page
 * focused, by the name of one parent task.
 */
#include "ViewsEndToEndSteps.h"

#include "AdvancedFindFrm.h"
#include "CalendarEndToEndStep.h"
#include "CalendarTaskPaneEndToEndStep.h"
#include "Contact.h"
#include "CustomizeInfoViewFrm.h"
#include "DataSet.h"
#include "DataSource.h"
#include "EndToEndRun.h"
#include "FolderUtilsUI.h"
#include "GlobalSearchResultFrm.h"
#include "InfoAllFieldsFram.h"
#include "InfoCommentFram.h"
#include "InfoTypes.h"
#include "InfoViewBaseFrm.h"
#include "MainFrm.h"
#include "MainMenus.h"
#include "PasswordKinds.h"
#include "RichViewEditEndToEndStep.h"
#include "SchedulerEndToEndStep.h"
#include "WorkPageFormRegistry.h"
#include "XoDBFileBase.h"
#include "qvConnection.h"
#include <QMenu>
#include "WorkPageIntf.h"
#include "InfoViewDataSet.h"
#include "XoFindUtils.h"
#include "XoMultiLang.h"
#include "XoOpPromptsUI.h"
#include "DateTimeCore.h"
#include "InfoTypes.h"
#include "StandInInfoViewFrm.h"
#include "Task.h"
#include "TaskViewEventHandler.h"
#include "qvCxGridExtender.h"
#include "qvDBTreeList.h"
#include "qvCxGrid.h"
#include "qvCxGridViewCustomizer.h"
#include "qvDialogs.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QCoreApplication>
#include <QLineEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <tuple>

namespace {

constexpr int32_t ContactKind = 1;

// A contact's details: its names and company.
class TContactDetailsPane : public TInfoAllFieldsFrame {
public:
    explicit TContactDetailsPane(QWidget* AOwner = nullptr) : TInfoAllFieldsFrame(AOwner)
    {
        const TXoRSStore* texts = TXoRSStore::Sole();
        AddCategoryRow(QStringLiteral("grdAllFieldsGeneralCategory"), texts->ContactFieldGroupKind_Name());
        AddEditorRow(QStringLiteral("C_FullName"), texts->GetContactTitleOrderName_FullName());
        AddEditorRow(QStringLiteral("C_Company"), texts->GetContactTitleOrderName_Company());
    }
    TDomainClass GetInfoClass() const override { return TContact::ClassType(); }
};

// The host of the find panel: offers the contacts' field groups, runs the
// searches into its results table and shows the first contact found.
class TContactFindHost : public QWidget, public IFindFieldInfoProvider, public IFindExecutor {
public:
    // The find form sits on top; below it a vertical splitter holds the results table over the
    // details and comment panes. The widgets are owned by their Qt parents, so the raw pointers
    // kept in the fields need no delete.
    TContactFindHost() : QWidget(nullptr, Qt::Window)
    {
        setObjectName(QStringLiteral("ContactFindHost"));
        setWindowTitle(TXoRSStore::Sole()->AdvancedFind());
        auto* layout = new QVBoxLayout(this);
        FFindForm = TqvBaseForm::Create<TAdvancedFindForm>(this);
        // Makes the form a child inside this host instead of a window of its own.
        FFindForm->setWindowFlags(Qt::Widget);
        layout->addWidget(FFindForm);
        auto* splitter = new QSplitter(Qt::Vertical, this);
        layout->addWidget(splitter, 1);
        FGrid = new TqvGrid(splitter);
        FGrid->setObjectName(QStringLiteral("grdList"));
        FView = FGrid->CreateView(TqvGridViewKind::gvkTable, QStringLiteral("tvList"));
        TqvGridViewUpdate update(FView);
        for (const auto& [name, field, caption] :
             {std::tuple{"tvListC_FullName", "C_FullName", TXoRSStore::Sole()->GetContactTitleOrderName_FullName()},
              std::tuple{"tvListC_Company", "C_Company", TXoRSStore::Sole()->GetContactTitleOrderName_Company()}}) {
            TqvGridItem* item = FView->CreateItem(QLatin1String(name), QLatin1String(field));
            item->SetCaption(caption);
            item->SetWidth(FGrid->ColumnWidthForCaption(caption, item->Width()));
        }
        FGrid->SetActiveView(FView);
        FGrid->ViewWidget(FView)->setObjectName(QStringLiteral("tvListWidget"));
        auto* panes = new QSplitter(Qt::Horizontal, splitter);
        FDetails = TqvBaseFrame::Create<TContactDetailsPane>(panes);
        FDetails->setObjectName(QStringLiteral("InfoAllFieldsFrame"));
        FDetails->SetInfoObject(nullptr); // completes the pane
        FComment = TqvBaseFrame::Create<TInfoRichViewEditCommentFrame>(panes);
        FComment->setObjectName(QStringLiteral("InfoCommentFrame"));
        splitter->setStretchFactor(0, 1);
        splitter->setStretchFactor(1, 2);
        // The host goes in twice, as the provider of the fields and as the executor of the
        // searches. This comes after the panes are made, because the executor's methods work on
        // the grid, the details and the comment pane.
        FFindForm->Initialize(TContact::InfoClass(), this, this, QString());
        resize(900, 640);
    }
    // The widgets must let go of the data first. Members are destroyed ahead of the QWidget base,
    // which deletes the child widgets only then, so without this call the grid and the panes would
    // still point at a list and a record already freed.
    ~TContactFindHost() override { ClearFindResult(); }

    TAdvancedFindForm* FindForm() const { return FFindForm; }

    void GetFindFieldInfos(TFieldDataKind AFieldDataKind, TFindFieldInfoDynArray& AFindFieldInfos) override
    {
        AFindFieldInfos = TFindFieldGroupInfo::GetFindFieldGroups(TContact::InfoClass(), AFieldDataKind);
    }
    // Replaces the previous result by the contacts that meet ACondition and answers their number.
    // The other two arguments are not used. Without a match the panes stay as ClearFindResult left
    // them.
    int ExecuteFind(const QString& ACondition, const TFindCondition&, const TFindConditionToSQLFunc&) override
    {
        ClearFindResult();
        FList = TInfoViewDataSet::Create(ACondition, TContact::InfoClass(), QString());
        FGrid->SetDomainDataSet(FList.get());
        const int count = FList->DataSet()->RecordCount();
        if (count > 0) {
            FView->SetFocusedRecordIndex(0);
            // the whole record of the first row in the panes
            FRecord.reset(static_cast<TInfoObject*>(
                TContact::ClassType()
                    ->Create(FList->DataSet()->FieldByName(QStringLiteral("C_ID")).AsInteger(), false)
                    .release()));
            FDetails->SetInfoObject(FRecord.get());
            // The source is laid over the data set inside FRecord, so it may be used only as long
            // as that record lives.
            FCommentSource = std::make_unique<TDataSource>(FRecord->DataHolder()->DataSet());
            FComment->SetDataSource(FCommentSource.get());
            FComment->SetDataField(QStringLiteral("C_Comment"));
            FComment->SetReadOnly(true);
        }
        return count;
    }
    // Detaches each widget before the data it shows is freed: the comment pane before its source,
    // the details pane before the record, the grid before the list. The source goes ahead of
    // FRecord because it refers to the record's data set. This also runs before the first search,
    // when the three owning pointers are still null.
    void ClearFindResult() override
    {
        FComment->SetDataSource(nullptr);
        FCommentSource.reset();
        FDetails->SetInfoObject(nullptr);
        FRecord.reset();
        FGrid->SetDomainDataSet(nullptr);
        FList.reset();
    }

private:
    TAdvancedFindForm* FFindForm;
    TqvGrid* FGrid;
    TqvGridView* FView;
    TContactDetailsPane* FDetails;
    TInfoRichViewEditCommentFrame* FComment;
    // This and the next two fields are owned by the host itself. Their order matters: members are
    // destroyed in reverse, so the source goes before the record it reads.
    TInfoViewDataSetPtr FList;
    TDomainObjectPtr<TInfoObject> FRecord;
    std::unique_ptr<TDataSource> FCommentSource;
};

} // namespace

// Answers a window that the caller has to delete; the unique_ptr holds it until release hands it
// over. It shows the contacts' folder tree and, if there is a group, the delete question for the
// first one.
QWidget* CreateContactGroupTreeHost()
{
    auto host = std::make_unique<QWidget>(nullptr, Qt::Window);
    host->setObjectName(QStringLiteral("ContactGroupTreeHost"));
    host->setWindowTitle(TXoRSStore::Sole()->Folders());
    auto* layout = new QVBoxLayout(host.get());
    auto* tree = new QTreeWidget(host.get());
    tree->setObjectName(QStringLiteral("tvFolders"));
    tree->setHeaderHidden(true);
    layout->addWidget(tree);
    TFolderUtilsUI::FillFolderList(ContactKind, tree, true, true, true);
    tree->expandAll();
    host->resize(480, 400);
    // the first group is the one to delete
    QTreeWidgetItem* groups = tree->topLevelItemCount() > 1 ? tree->topLevelItem(1) : nullptr;
    // The groups are expected under the second top-level node. With fewer nodes, or no children
    // there, group stays null and the tree is shown without the question.
    QTreeWidgetItem* group = groups && groups->childCount() > 0 ? groups->child(0) : nullptr;
    if (group) {
        tree->setCurrentItem(group);
        // the question presented inside the window, over the tree
        TqvMessageForm* box =
            TMsgBoxWithDontShowAgainOptionUI::CreatePromptBox(host.get(), TXoOpPrompt::opDeleteRecord, group->text(0));
        // As a plain child the box becomes part of the host's picture. Qt does not fill a child's
        // background by default, so this is turned on to keep the tree from showing through.
        box->setWindowFlags(Qt::Widget);
        box->setAutoFillBackground(true);
        // The move below needs the final size. In the host of 480 by 400 a box of 300 by 100 goes
        // to x = (480 - 300) / 2 = 90 and y = 400 - 100 - 24 = 276.
        box->adjustSize();
        // below the nodes, so that the picture shows them all
        box->move((host->width() - box->width()) / 2, host->height() - box->height() - 24);
        box->show();
        box->raise();
    }
    return host.release();
}

// The caller owns the host. It is passed as a plain QWidget because its class is known in this
// file alone; RunContactFind casts it back.
QWidget* CreateContactFindHost()
{
    return new TContactFindHost();
}

// Searches the contacts' names for AText in a user's order: choose the field, enter the text,
// trigger the command. The form has the host as its executor, so the result arrives through
// ExecuteFind. A widget of another class is left untouched.
void RunContactFind(QWidget* AHost, const QString& AText)
{
    auto* host = dynamic_cast<TContactFindHost*>(AHost);
    if (!host)
        return;
    TAdvancedFindForm* form = host->FindForm();
    // findText gives -1 if the box has no such entry; the field already chosen then remains.
    const int names = form->cbTextField()->findText(TXoRSStore::Sole()->ContactFieldGroupKind_Name());
    if (names >= 0)
        form->cbTextField()->setCurrentIndex(names);
    form->edtTextCondition()->setFocus();
    form->edtTextCondition()->lineEdit()->clear();
    form->edtTextCondition()->lineEdit()->insert(AText);
    form->actFind()->trigger();
}

// Answers null if the window shows no info view, and the page as it opened if it has no data set.
// Otherwise the first contact with a comment becomes current, where blanks alone do not count; if
// no contact has one, the selection stays as it was.
TInfoViewBaseForm* ShowContactsPage(TMainForm* AMainForm)
{
    AMainForm->ShowWorkPage(TWorkPageKind::wpkInfo, ContactKind);
    auto* page = dynamic_cast<TInfoViewBaseForm*>(AMainForm->CurrWorkPage());
    if (!page || !page->InfoViewDataSet())
        return page;
    TDataSet* dataSet = page->InfoViewDataSet()->DataSet();
    TField* comment = dataSet->FindField(QStringLiteral("C_CommentPlainText"));
    TqvGridView* view = page->grdListMainView();
    // One row number addresses both the data set and the grid's model, so this relies on the grid
    // listing the records in the data set's order. Without the comment field the loop does not
    // run.
    for (int row = 0; comment && row < view->DataController()->rowCount(); ++row) {
        if (dataSet->RecordValue(row, comment->Index()).toString().trimmed().isEmpty())
            continue;
        view->SelectionModel()->setCurrentIndex(view->DataController()->index(row, 0),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        break;
    }
    QCoreApplication::processEvents();
    return page;
}

void SelectTwoRecords(TInfoViewBaseForm* APage)
{
    TqvGridView* view = APage->grdListMainView();
    TqvGridDataModel* model = view->DataController();
    if (model->rowCount() < 2)
        return;
    view->SelectionModel()->setCurrentIndex(model->index(0, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Adds the second row and leaves the first one current. Another setCurrentIndex with
    // ClearAndSelect would drop the first row from the selection.
    view->SelectionModel()->select(model->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QCoreApplication::processEvents();
}

namespace {

// Marks the sample set: AddSampleTasks looks for this subject, and the task pages focus it. It is
// placed between quotes in a condition, so it must not contain an apostrophe.
const char* const ParentTaskName = "Parent task";

// ASet runs after the name, folder and parent are set and before Save, so its values are stored by
// the same save and it can override the earlier ones. It is called unchecked and must not be
// empty. NullID as parent makes a top-level task.
int32_t AddTask(const QString& AName, int32_t AFolderID, int32_t AParentID, const std::function<void(TTask&)>& ASet)
{
    TDomainObjectPtr<> object = TTask::ClassType()->Create(NullID, false);
    auto* task = static_cast<TTask*>(object.get());
    task->EnsureEditMode();
    task->SetName(AName);
    task->Folders()->Clear();
    task->Folders()->Add(TIntegerDynArray{AFolderID});
    if (AParentID != NullID)
        task->SetParentID(AParentID);
    ASet(*task);
    task->Save();
    return task->Key();
}

// TColor keeps red in the lowest byte, then green, then blue, so the bytes are taken from the
// bottom up to give #rrggbb: 0xFF8000 becomes "#0080ff". clDefault is told apart first, as it
// would otherwise be written like an ordinary colour.
QString ColorText(TColor AColor)
{
    if (AColor == clDefault)
        return QStringLiteral("default");
    return QStringLiteral("#%1%2%3")
        .arg(AColor & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((AColor >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((AColor >> 16) & 0xFF, 2, 16, QLatin1Char('0'));
}

// For a task "Overdue task" without strike-out, with font colour 0x0000FF and the default brush,
// the line reads "Overdue task | strike=0 font=#ff0000 brush=default".
QString LookLine(const QString& AName, const TqvCustomDrawCell& ACell)
{
    return QStringLiteral("%1 | strike=%2 font=%3 brush=%4")
        .arg(AName)
        .arg(ACell.Font.strikeOut() ? 1 : 0)
        .arg(ColorText(ACell.FontColor), ColorText(ACell.BrushColor));
}

} // namespace

// Overwrites an existing record: the undeleted password with the lowest key gets sample values.
// Answers its key, or NullID if there is none. An empty AWebAddress leaves the location unchanged.
// A data file must be open, as its connection is used without a check.
int32_t FillFirstPassword(const QString& AWebAddress)
{
    TqvConnectionBase* conn = TXoDBFileBase::Sole()->Conn();
    IDataSetSourcePtr rows = conn->ExecuteQuery(
        QStringLiteral("SELECT MIN(C_ID) FROM T_Password WHERE C_DeletedFlag = %1").arg(conn->BoolToSQL(false)),
        TqvDataSetType::dstReader);
    rows->First();
    // MIN over no matching records still gives one row, holding NULL, so Eof alone would not
    // notice that there is no password.
    if (rows->Eof() || rows->Fields()[0]->IsNull())
        return NullID;
    const int32_t key = rows->Fields()[0]->AsInteger();
    TDomainObjectPtr<TPassword> password = TPassword::Create(key, false);
    password->EnsureEditMode();
    password->SetUserName(QStringLiteral("robin.quay"));
    password->SetPassword(QStringLiteral("harbour-42"));
    if (!AWebAddress.isEmpty())
        password->SetLocation(AWebAddress);
    password->Save();
    return key;
}

// Adds five tasks unless one with the parent's name is found, so that several steps can call this
// on the same data file.
void AddSampleTasks()
{
    const int32_t kind = TTask::InfoClass()->InfoTypeID();
    const int32_t folder = TInfoTypeMgr::Sole()->GetDefaultFolderID(kind);
    TInfoViewDataSetPtr list = TInfoViewDataSet::Create(
        QStringLiteral("C_Subject = '%1'").arg(QLatin1String(ParentTaskName)), TTask::InfoClass(), QString());
    if (list->DataSet()->RecordCount() > 0)
        return;
    // One moment for the whole set, copied into each lambda. The end times lie whole days from it:
    // two days back for the completed task, one back for the overdue one, then 7, 3 and 2 days
    // ahead.
    const TDateTime now = Now();
    AddTask(QStringLiteral("Completed task"), folder, NullID, [now](TTask& ATask) {
        ATask.SetWholeDayFlag(false);
        ATask.SetEndTime(now - 2);
        ATask.SetCompletedFlag(true);
    });
    AddTask(QStringLiteral("Overdue task"), folder, NullID, [now](TTask& ATask) {
        ATask.SetWholeDayFlag(false);
        ATask.SetEndTime(now - 1);
        ATask.SetCompletionPercent(50);
    });
    AddTask(QStringLiteral("Labelled task"), folder, NullID, [now](TTask& ATask) {
        ATask.SetWholeDayFlag(false);
        ATask.SetEndTime(now + 7);
        ATask.SetLabelID(3);
    });
    // Added before the subtask, which needs this key.
    const int32_t parent = AddTask(QLatin1String(ParentTaskName), folder, NullID, [now](TTask& ATask) {
        ATask.SetWholeDayFlag(false);
        ATask.SetEndTime(now + 3);
    });
    AddTask(QStringLiteral("Subtask"), folder, parent, [now](TTask& ATask) {
        ATask.SetWholeDayFlag(false);
        ATask.SetEndTime(now + 2);
    });
}

// Opens the tasks page as a tree or a table and focuses the parent task. The answer is null if the
// window shows no info view, and a page without a data set comes back as it opened, so callers
// have to check both. The parent's key is read from the data set and then looked up in the view
// that is on.
TInfoViewBaseForm* ShowTasksPage(TMainForm* AMainForm, bool ATree)
{
    AMainForm->ShowWorkPage(TWorkPageKind::wpkInfo, TTask::InfoClass()->InfoTypeID());
    auto* page = dynamic_cast<TInfoViewBaseForm*>(AMainForm->CurrWorkPage());
    if (!page || !page->InfoViewDataSet())
        return page;
    page->SetViewType(ATree ? TGridViewType::gvtTree : TGridViewType::gvtTable);
    // the parent task focused, so that the rows the run looks at are not selected
    TDataSet* dataSet = page->InfoViewDataSet()->DataSet();
    const int subject = dataSet->FieldByName(QStringLiteral("C_Subject")).Index();
    const int key = dataSet->FieldByName(QStringLiteral("C_ID")).Index();
    int32_t parent = NullID;
    for (int row = 0; row < dataSet->RecordCount(); ++row)
        if (dataSet->RecordValue(row, subject).toString() == QLatin1String(ParentTaskName))
            parent = dataSet->RecordValue(row, key).toInt();
    if (ATree) {
        // Expanded first, so that the subtask shows too. The nested nodes have no common row
        // number with the data set, so each node's key is read from the user data of its last
        // column.
        page->ExpandAll();
        for (const QModelIndex& node : page->TreeNodes()) {
            const QModelIndex keyCell =
                node.siblingAtColumn(page->GetTreeList()->model()->columnCount(node.parent()) - 1);
            if (keyCell.data(Qt::UserRole).toInt() == parent)
                page->GetTreeList()->selectionModel()->setCurrentIndex(node, QItemSelectionModel::ClearAndSelect |
                                                                                 QItemSelectionModel::Rows);
        }
    } else {
        TqvGridView* view = page->grdListMainView();
        TqvGridDataModel* model = view->DataController();
        for (int row = 0; row < model->rowCount(); ++row)
            if (dataSet->RecordValue(row, key).toInt() == parent)
                view->SelectionModel()->setCurrentIndex(model->index(row, 0), QItemSelectionModel::ClearAndSelect |
                                                                                  QItemSelectionModel::Rows);
    }
    QCoreApplication::processEvents();
    return page;
}

// Tells how each task's subject is drawn, by asking the view's own delegate instead of reading
// pixels. A null page gives an empty list; if the view has another kind of delegate, the lines
// carry the look of a default TqvCustomDrawCell.
QStringList TaskCellLooks(TInfoViewBaseForm* APage)
{
    QStringList lines;
    if (!APage)
        return lines;
    if (APage->GetViewType() == TGridViewType::gvtTree) {
        TqvDBTreeList* tree = APage->GetTreeList();
        auto* delegate = qobject_cast<TqvCustomDrawDelegate*>(tree->itemDelegate());
        const int subject = tree->ColumnOfField(QStringLiteral("C_Subject"));
        for (const QModelIndex& node : APage->TreeNodes()) {
            const QModelIndex cell = node.siblingAtColumn(subject);
            lines << LookLine(cell.data().toString(), delegate ? delegate->CellLook(cell) : TqvCustomDrawCell());
        }
        return lines;
    }
    TqvGridView* view = APage->grdListMainView();
    QAbstractItemView* widget = APage->grdList()->ViewWidget(view);
    auto* delegate = qobject_cast<TqvCustomDrawDelegate*>(widget->itemDelegate());
    TqvGridDataModel* model = view->DataController();
    const int subject = model->ColumnOfItem(view->GetItemByFieldName(QStringLiteral("C_Subject")));
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex cell = model->index(row, subject);
        lines << LookLine(cell.data().toString(), delegate ? delegate->CellLook(cell) : TqvCustomDrawCell());
    }
    return lines;
}

// The counterpart for the card view. The custom-draw delegate gives the look, taken from column 0,
// and the card delegate reached through Previous gives the text. If the page, the view or either
// delegate is missing, the list is empty.
QStringList TaskCardLooks(TInfoViewBaseForm* APage)
{
    QStringList lines;
    TqvGridView* view = APage ? APage->grdListCardView() : nullptr;
    auto* delegate = view ? qobject_cast<TqvCustomDrawDelegate*>(APage->grdList()->ViewWidget(view)->itemDelegate())
                          : nullptr;
    auto* cards = delegate ? qobject_cast<TqvCardDelegate*>(delegate->Previous()) : nullptr;
    if (!cards)
        return lines;
    TqvGridDataModel* model = view->DataController();
    for (int row = 0; row < model->rowCount(); ++row)
        lines << LookLine(cards->CardLines(row).join(QStringLiteral(" / ")), delegate->CellLook(model->index(row, 0)));
    return lines;
}

// Every record kind ticked in the search navigator.
class TAllKindsChosen : public IFindInfoFoldersConditionInfo {
public:
    QString GetFoldersCondition() override { return QString(); }
    // Among these are the IDs this code uses elsewhere: 1 for contacts, 3 for tasks and 5 for
    // notes.
    TIntegerDynArray GetInfoTypeIDs() override { return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}; }
};

// Enters AText on a new global search page and triggers the search. The page stays current in the
// window, so the caller can capture it and then has to take it away. If no page of the expected
// class is made, the window is left as it is.
void ShowGlobalSearch(TMainForm* AMainForm, const QString& AText)
{
    // Static, because the page is given a pointer to it and is still there after this function
    // returns.
    static TAllKindsChosen kinds;
    IWorkPageForm* made = TWorkPageFormRegistry::CreateGlobalSearchPage();
    auto* page = made ? qobject_cast<TGlobalSearchResultForm*>(made->WorkPageWidget()) : nullptr;
    if (!page)
        return;
    page->SetFindInfoFoldersConditionInfo(&kinds);
    AMainForm->SetCurrWorkPage(page);
    QCoreApplication::processEvents();
    TAdvancedFindForm* form = page->AdvancedFindForm();
    form->edtTextCondition()->setFocus();
    form->edtTextCondition()->lineEdit()->clear();
    form->edtTextCondition()->lineEdit()->insert(AText);
    form->actFind()->trigger();
    QCoreApplication::processEvents();
}

// Registers the steps under their names; the lambdas run later, with the run as their argument. A
// step that needs the main window returns without a picture if there is none.
void RegisterViewEndToEndSteps()
{
    TEndToEndRun::RegisterStep(QStringLiteral("ContactGroupTree"), [](TEndToEndRun& ARun) {
        std::unique_ptr<QWidget> host(CreateContactGroupTreeHost());
        host->show();
        QCoreApplication::processEvents();
        ARun.Capture(host.get(), QStringLiteral("ContactGroupTree"));
    });
    TEndToEndRun::RegisterStep(QStringLiteral("ContactFind"), [](TEndToEndRun& ARun) {
        std::unique_ptr<QWidget> host(CreateContactFindHost());
        host->show();
        QCoreApplication::processEvents();
        RunContactFind(host.get(), QStringLiteral("Sample Contact 2"));
        QCoreApplication::processEvents();
        ARun.Capture(host.get(), QStringLiteral("ContactFind"));
    });
    TEndToEndRun::RegisterStep(QStringLiteral("ContactsPage"), [](TEndToEndRun& ARun) {
        TMainForm* window = ARun.MainForm();
        if (!window)
            return;
        ShowContactsPage(window);
        QCoreApplication::processEvents();
        ARun.Capture(window, QStringLiteral("ContactsPage"));
    });
    // The Customize View dialog of the task list, on its Sort page.
    TEndToEndRun::RegisterStep(QStringLiteral("CustomizeViewTasks"), [](TEndToEndRun& ARun) {
        TMainForm* window = ARun.MainForm();
        if (!window)
            return;
        constexpr int32_t TaskKind = 3;
        window->ShowWorkPage(TWorkPageKind::wpkInfo, TaskKind);
        auto* page = dynamic_cast<TInfoViewBaseForm*>(window->CurrWorkPage());
        if (!page || !page->ViewSetting())
            return;
        // The dialog is built on ViewSetting, so the page stores its present state there first.
        page->StoreViewSetting();
        std::unique_ptr<TCustomizeInfoViewForm> form(TqvBaseForm::Create<TCustomizeInfoViewForm>(
            window, page->ViewSetting(), page->GridViewCustomizer(), TCustomizeInfoViewForm::TApplyProc()));
        form->LoadData();
        form->pcMain()->setCurrentWidget(form->tsSort());
        form->show();
        QCoreApplication::processEvents();
        ARun.Capture(form.get(), QStringLiteral("CustomizeViewTasks"));
        form->close();
        window->SetCurrWorkPage(nullptr);
        QCoreApplication::processEvents();
    });
    TEndToEndRun::RegisterStep(QStringLiteral("ContactsPageTwoSelected"), [](TEndToEndRun& ARun) {
        TMainForm* window = ARun.MainForm();
        if (!window)
            return;
        // An info page already showing is used as it is, whatever its kind. The contacts page is
        // opened only if there is none, as after CustomizeViewTasks, which leaves the window
        // without a page.
        auto* page = dynamic_cast<TInfoViewBaseForm*>(window->CurrWorkPage());
        if (!page)
            page = ShowContactsPage(window);
        if (page)
            SelectTwoRecords(page);
        QCoreApplication::processEvents();
        ARun.Capture(window, QStringLiteral("ContactsPageTwoSelected"));
        window->SetCurrWorkPage(nullptr);
        QCoreApplication::processEvents();
    });
    RegisterCalendarTaskPaneEndToEndStep();
    RegisterSchedulerEndToEndStep();
    RegisterCalendarEndToEndSteps();
    RegisterRichViewEditEndToEndStep();
    // Registers one step for each view. tree and name are captured by value, because the lambda
    // runs after the loop's variables are gone. The table step leaves its page in the window, the
    // tree step takes it away.
    for (const bool tree : {false, true}) {
        const QString name = tree ? QStringLiteral("TasksPageTree") : QStringLiteral("TasksPageTable");
        TEndToEndRun::RegisterStep(name, [tree, name](TEndToEndRun& ARun) {
            TMainForm* window = ARun.MainForm();
            if (!window)
                return;
            AddSampleTasks();
            TInfoViewBaseForm* page = ShowTasksPage(window, tree);
            QFile cells(QDir(ARun.OutputFolder()).filePath(name + QStringLiteral(".cells.txt")));
            if (cells.open(QIODevice::WriteOnly | QIODevice::Truncate))
                cells.write(TaskCellLooks(page).join(QLatin1Char('\n')).toUtf8() + '\n');
            ARun.Capture(window, name);
            if (tree) {
                window->SetCurrWorkPage(nullptr);
                QCoreApplication::processEvents();
            }
        });
    }
    // The same tasks as cards, the parent task's card focused.
    TEndToEndRun::RegisterStep(QStringLiteral("TasksCardView"), [](TEndToEndRun& ARun) {
        TMainForm* window = ARun.MainForm();
        if (!window)
            return;
        AddSampleTasks();
        TInfoViewBaseForm* page = ShowTasksPage(window, false);
        if (!page || !page->InfoViewDataSet())
            return;
        page->SetViewType(TGridViewType::gvtCard);
        TDataSet* dataSet = page->InfoViewDataSet()->DataSet();
        const int subject = dataSet->FieldByName(QStringLiteral("C_Subject")).Index();
        // ShowTasksPage focused the parent in the table's view, so the card view needs its own
        // selection.
        TqvGridView* view = page->grdListCardView();
        TqvGridDataModel* model = view->DataController();
        for (int row = 0; row < model->rowCount(); ++row)
            if (dataSet->RecordValue(row, subject).toString() == QLatin1String(ParentTaskName))
                view->SelectionModel()->setCurrentIndex(model->index(row, 0), QItemSelectionModel::ClearAndSelect |
                                                                                  QItemSelectionModel::Rows);
        QCoreApplication::processEvents();
        QFile cells(QDir(ARun.OutputFolder()).filePath(QStringLiteral("TasksCardView.cells.txt")));
        if (cells.open(QIODevice::WriteOnly | QIODevice::Truncate))
            cells.write(TaskCardLooks(page).join(QLatin1Char('\n')).toUtf8() + '\n');
        ARun.Capture(window, QStringLiteral("TasksCardView"));
        // the page is left as the table it was
        page->SetViewType(TGridViewType::gvtTable);
        window->SetCurrWorkPage(nullptr);
        QCoreApplication::processEvents();
    });
    // The parent task's due date edited in place: the date box open in its cell.
    TEndToEndRun::RegisterStep(QStringLiteral("TasksPageCellEditor"), [](TEndToEndRun& ARun) {
        TMainForm* window = ARun.MainForm();
        if (!window)
            return;
        AddSampleTasks();
        TInfoViewBaseForm* page = ShowTasksPage(window, false);
        if (!page || !page->InfoViewDataSet())
            return;
        TqvGridView* view = page->grdListMainView();
        TqvGridDataModel* model = view->DataController();
        TqvGridItem* due = view->GetItemByFieldName(QStringLiteral("C_EndTime"));
        QAbstractItemView* widget = page->grdList()->ViewWidget(view);
        // The parent task's row, focused by ShowTasksPage. It is negative if no row has the focus,
        // and the step then ends without a picture.
        const int row = view->FocusedRecordIndex();
        if (!due || row < 0)
            return;
        const QModelIndex cell = model->index(row, model->ColumnOfItem(due));
        widget->setFocus();
        widget->edit(cell);
        QCoreApplication::processEvents();
        // indexWidget answers the editor open on the cell, or null if edit opened none, which is
        // written as "none". The line holds the caption, the text shown, the editor's class and
        // the text of the line edit inside it, left empty if there is none.
        QWidget* editor = widget->indexWidget(cell);
        QFile cells(QDir(ARun.OutputFolder()).filePath(QStringLiteral("TasksPageCellEditor.cells.txt")));
        if (cells.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            const QString line =
                due->Caption() + QStringLiteral(" | shown=") + cell.data().toString() + QStringLiteral(" | editor=") +
                (editor ? QString::fromLatin1(editor->metaObject()->className()) : QStringLiteral("none")) +
                QStringLiteral(" | ") +
                (editor && editor->findChild<QLineEdit*>() ? editor->findChild<QLineEdit*>()->text() : QString());
            cells.write(line.toUtf8() + '\n');
        }
        ARun.Capture(window, QStringLiteral("TasksPageCellEditor"));
        // closed without a change: nothing is written
        if (editor) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(editor, &escape);
        }
        window->SetCurrWorkPage(nullptr);
        QCoreApplication::processEvents();
    });
    TEndToEndRun::RegisterStep(QStringLiteral("GlobalSearchPage"), [](TEndToEndRun& ARun) {
        TMainForm* window = ARun.MainForm();
        if (!window)
            return;
        // a note that mentions the harbour, as the second sample contact's comment does
        TInfoClass noteClass = TInfoTypeMgr::GetInfoClass(5);
        TDomainObjectPtr<> note = noteClass->DomainClass()->Create(NullID, false);
        note->EnsureEditMode();
        // The class names its own title field, so no column name is fixed here. The note has to be
        // saved before the search can find it.
        note->FieldByName(noteClass->GetNameFieldName()).SetAsString(QStringLiteral("Harbour walk"));
        note->Save();
        ShowGlobalSearch(window, QStringLiteral("harbour"));
        ARun.Capture(window, QStringLiteral("GlobalSearchPage"));
        window->SetCurrWorkPage(nullptr);
        QCoreApplication::processEvents();
    });
    // The Edit and Actions menus and the list's pop-up over the task list in tree view.
    for (const QString& name :
         {QStringLiteral("EditMenu"), QStringLiteral("ActionsMenu"), QStringLiteral("TaskListPopupMenu")}) {
        TEndToEndRun::RegisterStep(name, [name](TEndToEndRun& ARun) {
            TMainForm* window = ARun.MainForm();
            if (!window || !window->MainMenus())
                return;
            AddSampleTasks();
            ShowTasksPage(window, true);
            TMainMenus* menus = window->MainMenus();
            // A name without a branch here gets the list's pop-up, so a further menu needs both an
            // entry in the list above and a branch.
            QMenu* menu = name == QLatin1String("EditMenu")     ? menus->siEdit()
                          : name == QLatin1String("ActionsMenu") ? menus->siAction()
                                                                 : menus->pmInfoViewList();
            // popup returns at once, where exec would wait for a choice, so the capture can
            // follow.
            menu->popup(window->mapToGlobal(QPoint(120, 60)));
            QCoreApplication::processEvents();
            ARun.Capture(menu, name);
            menu->hide();
            window->SetCurrWorkPage(nullptr);
            QCoreApplication::processEvents();
        });
    }
    // The Actions menu's View Attachment submenu over a task with two files.
    TEndToEndRun::RegisterStep(QStringLiteral("ViewAttachmentMenu"), [](TEndToEndRun& ARun) {
        TMainForm* window = ARun.MainForm();
        if (!window || !window->MainMenus())
            return;
        const int32_t kind = TTask::InfoClass()->InfoTypeID();
        const QDir folder(ARun.OutputFolder());
        // The lambda may take folder by reference, as AddTask calls it before returning. The two
        // files are given as paths, one to a line; this step does not create them.
        const int32_t key = AddTask(QStringLiteral("Task with files"), TInfoTypeMgr::Sole()->GetDefaultFolderID(kind),
                                    NullID, [&folder](TTask& ATask) {
                                        ATask.SetAttachments(folder.filePath(QStringLiteral("agenda.pdf")) +
                                                             QStringLiteral("\r\n") +
                                                             folder.filePath(QStringLiteral("minutes.txt")) +
                                                             QStringLiteral("\r\n?Keys=0,0\r\n"));
                                    });
        TInfoViewBaseForm* page = ShowTasksPage(window, false);
        // ShowTasksPage has just focused the parent task, so the data set is moved to the new one,
        // whose attachments the submenu is to list.
        if (!page || !page->InfoViewDataSet() || !page->InfoViewDataSet()->LocateKey(key))
            return;
        QCoreApplication::processEvents();
        TMainMenus* menus = window->MainMenus();
        // the Actions menu decides whether the command shows; the submenu fills as it opens
        menus->siAction()->popup(window->mapToGlobal(QPoint(120, 60)));
        QCoreApplication::processEvents();
        menus->siAction()->hide();
        QMenu* submenu = menus->siActionInfoViewAttachment();
        submenu->popup(window->mapToGlobal(QPoint(160, 80)));
        QCoreApplication::processEvents();
        ARun.Capture(submenu, QStringLiteral("ViewAttachmentMenu"));
        submenu->hide();
        window->SetCurrWorkPage(nullptr);
        QCoreApplication::processEvents();
    });
}
