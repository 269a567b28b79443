/*
 * Builds and runs a modal dialog that edits a list of related contacts, with the candidates of one
 * contact group on the left and the chosen contacts on the right. Picking a tree node makes
 * RefreshLeftList create a new view data set, and FillLeftModel copies its rows into the left
 * model. Filtering sets a condition on that same data set and copies again. Moving contacts
 * changes only the right model, and nothing reaches a record until a static Execute calls ApplyTo
 * after OK. Both models keep the contact id in their items, so the rows can be sorted freely.
 * UpdateActions must run after changes that bring no selection or text signal.
 */
#include "SelectContactsFrm.h"

#include "Contact.h"
#include "DataSet.h"
#include "FolderUtilsUI.h"
#include "Options.h"
#include "OptionsForms.h"
#include "UserRights.h"
#include "XoDBFileBase.h"
#include "XoDataGateway.h"
#include "XoFindUtils.h"
#include "qvDomainDataSet.h"
#include "qvMapperRegistry.h"
#include "qvTreeListUtils.h"
#include "qvUIUtils.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

const QString KFullNameField = QStringLiteral("C_FullName");
const QString KCompanyField = QStringLiteral("C_Company");
const QString KJobTitleField = QStringLiteral("C_JobTitle");
// Role under which AppendRow stores the contact id; the code that maps a row back to a contact
// reads it from column 0.
constexpr int KIDRole = Qt::UserRole;

// The model must already have its columns, because the header sections for columns 0 and 1 are
// resized here. The view only refers to the model and does not own it.
QTableView* MakeGrid(QWidget* AParent, const char* AName, QStandardItemModel* AModel)
{
    auto* view = new QTableView(AParent);
    view->setObjectName(QString::fromLatin1(AName));
    view->setModel(AModel);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Set before sorting is switched on, because setSortingEnabled(true) sorts at once by the
    // current indicator. This makes the first order ascending by full name.
    view->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    view->setSortingEnabled(true);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    view->setWordWrap(false);
    view->horizontalHeader()->setStretchLastSection(true);
    view->horizontalHeader()->resizeSection(0, 200);
    view->horizontalHeader()->resizeSection(1, 160);
    // Without this policy the view would not emit customContextMenuRequested, which the
    // constructor uses to open the popup menus.
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    return view;
}

QStandardItemModel* MakeModel(QObject* AParent)
{
    auto* model = new QStandardItemModel(0, 3, AParent);
    model->setHorizontalHeaderLabels(
        {QStringLiteral("Full Name"), QStringLiteral("Company"), QStringLiteral("Job Title")});
    return model;
}

// Ties a button to an action in both directions: a click triggers the action, and the action's
// enabled state and text flow back to the button. UpdateActions therefore only has to touch the
// actions.
QPushButton* MakeButton(QWidget* AParent, const char* AName, QAction* AAction)
{
    auto* button = new QPushButton(AAction->text(), AParent);
    button->setObjectName(QString::fromLatin1(AName));
    // Keeps the button from becoming the dialog's default when it gets the focus, so Enter
    // elsewhere does not press it.
    button->setAutoDefault(false);
    TUIUtils::ConnectGuarded(button, &QPushButton::clicked, AAction, &QAction::trigger);
    TUIUtils::ConnectGuarded(AAction, &QAction::enabledChanged, button, &QPushButton::setEnabled);
    // The button is also the context object of the connection, so the lambda is no longer called
    // once the button is destroyed.
    TUIUtils::ConnectGuarded(AAction, &QAction::changed, button,
                             [button, AAction] { button->setText(AAction->text()); });
    // The signals report only later changes, so the state at creation has to be copied once.
    button->setEnabled(AAction->isEnabled());
    return button;
}

// Creates the object through the class's domain class and moves its ownership into a typed
// pointer. The cast is unchecked, so AInfoClass must stand for a class derived from TInfoObject. A
// null result stays null, and the callers test for it.
TDomainObjectPtr<TInfoObject> LoadInfoObject(TInfoClass AInfoClass, int32_t AID, bool AOnline)
{
    TDomainObjectPtr<> object = AInfoClass->DomainClass()->Create(AID, AOnline);
    return TDomainObjectPtr<TInfoObject>(static_cast<TInfoObject*>(object.release()));
}

} // namespace

TSelectContactsForm::TSelectContactsForm(QWidget* AOwner, TInfoClass AInfoClass,
                                         const TIntegerDynArray& AStartContactIDs)
    : TqvBaseForm(AOwner), FInfoClass(AInfoClass)
{
    setObjectName(QStringLiteral("SelectContactsForm"));
    setWindowTitle(QStringLiteral("Related Contacts"));
    FlblFolders = new QLabel(QStringLiteral("&Groups:"), this);
    FlblFolders->setObjectName(QStringLiteral("lblFolders"));
    FtvFolders = new QTreeWidget(this);
    FtvFolders->setObjectName(QStringLiteral("tvFolders"));
    FtvFolders->setHeaderHidden(true);
    FlblFolders->setBuddy(FtvFolders);
    FContactsModel = MakeModel(this);
    FgrdContacts = MakeGrid(this, "grdContacts", FContactsModel);
    FSelectedContactsModel = MakeModel(this);
    FlblSelectedContacts = new QLabel(QStringLiteral("Se&lected contacts:"), this);
    FlblSelectedContacts->setObjectName(QStringLiteral("lblSelectedContacts"));
    FgrdSelectedContacts = MakeGrid(this, "grdSelectedContacts", FSelectedContactsModel);
    FlblSelectedContacts->setBuddy(FgrdSelectedContacts);
    FcbFieldGroupKind = new QComboBox(this);
    FcbFieldGroupKind->setObjectName(QStringLiteral("cbFieldGroupKind"));
    FcbTextConditionKind = new QComboBox(this);
    FcbTextConditionKind->setObjectName(QStringLiteral("cbTextConditionKind"));
    FedtTextConditionText = new QLineEdit(this);
    FedtTextConditionText->setObjectName(QStringLiteral("edtTextConditionText"));
    // Routes the edit's key presses through eventFilter, which turns Enter into the Filter action.
    FedtTextConditionText->installEventFilter(this);

    // the action list alMain
    auto action = [this](const char* AName, const QString& ACaption) {
        auto* result = new QAction(ACaption, this);
        result->setObjectName(QString::fromLatin1(AName));
        return result;
    };
    FactFilter = action("actFilter", QStringLiteral("&Filter"));
    FactCancelFilter = action("actCancelFilter", QStringLiteral("&Cancel Filter"));
    FactSelect = action("actSelect", QStringLiteral("&Select"));
    FactUnSelect = action("actUnSelect", QStringLiteral("&Unselect"));
    FactFullExpand = action("actFullExpand", QStringLiteral("&Expand All"));
    FpmContacts = new QMenu(this);
    FpmContacts->setObjectName(QStringLiteral("pmContacts"));
    FpmContacts->addAction(FactSelect);
    FpmSelectedContacts = new QMenu(this);
    FpmSelectedContacts->setObjectName(QStringLiteral("pmSelectedContacts"));
    FpmSelectedContacts->addAction(FactUnSelect);
    FbtnFilter = MakeButton(this, "btnFilter", FactFilter);
    FbtnCancelFilter = MakeButton(this, "btnCancelFilter", FactCancelFilter);
    FbtnSelect = MakeButton(this, "btnSelect", FactSelect);
    FbtnUnSelect = MakeButton(this, "btnUnSelect", FactUnSelect);
    FbtnExpandAll = MakeButton(this, "btnExpandAll", FactFullExpand);
    FbtnOK = new QPushButton(QStringLiteral("OK"), this);
    FbtnOK->setObjectName(QStringLiteral("btnOK"));
    FbtnOK->setAutoDefault(false);
    FbtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    FbtnCancel->setObjectName(QStringLiteral("btnCancel"));
    FbtnCancel->setAutoDefault(false);

    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(FcbFieldGroupKind);
    filterRow->addWidget(FcbTextConditionKind);
    filterRow->addWidget(FedtTextConditionText, 1);
    filterRow->addWidget(FbtnFilter);
    filterRow->addWidget(FbtnCancelFilter);
    auto* left = new QVBoxLayout;
    left->addWidget(FlblFolders);
    left->addWidget(FtvFolders, 1);
    left->addWidget(FbtnExpandAll);
    auto* middle = new QVBoxLayout;
    middle->addLayout(filterRow);
    middle->addWidget(FgrdContacts, 1);
    auto* moveButtons = new QHBoxLayout;
    moveButtons->addWidget(FbtnSelect);
    moveButtons->addWidget(FbtnUnSelect);
    moveButtons->addStretch(1);
    middle->addLayout(moveButtons);
    middle->addWidget(FlblSelectedContacts);
    middle->addWidget(FgrdSelectedContacts, 1);
    auto* body = new QHBoxLayout;
    body->addLayout(left, 1);
    body->addLayout(middle, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(FbtnOK);
    buttons->addWidget(FbtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
    resize(760, 520);

    TUIUtils::ConnectGuarded(FactFilter, &QAction::triggered, this, &TSelectContactsForm::Filter);
    TUIUtils::ConnectGuarded(FactCancelFilter, &QAction::triggered, this, &TSelectContactsForm::CancelFilter);
    TUIUtils::ConnectGuarded(FactSelect, &QAction::triggered, this, &TSelectContactsForm::SelectContacts);
    TUIUtils::ConnectGuarded(FactUnSelect, &QAction::triggered, this, &TSelectContactsForm::UnSelectContacts);
    TUIUtils::ConnectGuarded(FactFullExpand, &QAction::triggered, FtvFolders, &QTreeWidget::expandAll);
    TUIUtils::ConnectGuarded(FbtnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
    TUIUtils::ConnectGuarded(FbtnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    TUIUtils::ConnectGuarded(FgrdContacts, &QTableView::doubleClicked, this, [this](const QModelIndex& AIndex) {
        // With Ctrl or Shift held a double click is part of extending the selection, so only a
        // plain one takes the contacts over.
        if (AIndex.isValid() && QGuiApplication::keyboardModifiers() == Qt::NoModifier)
            SelectContacts();
    });
    TUIUtils::ConnectGuarded(FgrdContacts, &QWidget::customContextMenuRequested, this, [this](const QPoint& APos) {
        // The position arrives in viewport coordinates for a scrolling view, so it is mapped from
        // the viewport; mapping from the grid would shift the menu by the header's height.
        FpmContacts->popup(FgrdContacts->viewport()->mapToGlobal(APos));
    });
    TUIUtils::ConnectGuarded(FgrdSelectedContacts, &QWidget::customContextMenuRequested, this,
                             [this](const QPoint& APos) {
                                 FpmSelectedContacts->popup(FgrdSelectedContacts->viewport()->mapToGlobal(APos));
                             });
    TUIUtils::ConnectGuarded(FedtTextConditionText, &QLineEdit::textChanged, this, &TSelectContactsForm::UpdateActions);
    // These connections belong to the selection models that exist now. Calling setModel on a grid
    // later would give it another selection model and leave the actions without updates.
    TUIUtils::ConnectGuarded(FgrdContacts->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                             &TSelectContactsForm::UpdateActions);
    TUIUtils::ConnectGuarded(FgrdSelectedContacts->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                             &TSelectContactsForm::UpdateActions);

    // 3. fonts
    if (TOptions* options = TOptions::Sole(false)) {
        TqvFont font;
        font.Font = FtvFolders->font();
        TOptionsForms::GetFolderFont(*options, font);
        FtvFolders->setFont(font.Font);
    }
    FgrdContacts->setFont(TOptionsForms::RecordListFont(FgrdContacts->font()));
    FgrdSelectedContacts->setFont(TOptionsForms::RecordListFont(FgrdSelectedContacts->font()));

    // 2. the right list: the start contacts, offline
    if (!AStartContactIDs.isEmpty()) {
        // Only ids that come back with a row enter the right list, and ApplyTo later writes from
        // that list alone.
        IDataSetSourcePtr rows =
            TXoDataGateway::FindByKeys(TContact::ClassType()->GetTableName(), TContact::ClassType()->GetKeyFieldName(),
                                       AStartContactIDs, TqvDataSetType::dstOffline);
        TDataSet* dataSet = rows->DataSet();
        const QString key = TContact::ClassType()->GetKeyFieldName();
        for (dataSet->First(); !dataSet->Eof(); dataSet->Next())
            AppendRow(FSelectedContactsModel, dataSet->FieldByName(key).AsInteger(),
                      dataSet->FieldByName(KFullNameField).AsString(), dataSet->FieldByName(KCompanyField).AsString(),
                      dataSet->FieldByName(KJobTitleField).AsString());
        // Sorts by full name once. Contacts added later go to the end until the user sorts again,
        // and this order is the one ApplyTo writes.
        FSelectedContactsModel->sort(0);
    }

    // 5. the filter's lists: the contacts' text field groups without the
    // catch-all, the condition kinds without "any"
    FFindFieldGroups = TFindFieldGroupInfo::GetFindFieldGroups(TContact::InfoClass(), TFieldDataKind::fdkText);
    // Has to happen before the combo box is filled, because each entry's data is an index into the
    // shortened list. With three groups, the one first at index 1 moves to 0 and is stored as 0,
    // and Filter looks it up by that number.
    if (!FFindFieldGroups.isEmpty())
        FFindFieldGroups.removeFirst();
    for (int i = 0; i < FFindFieldGroups.size(); ++i)
        FcbFieldGroupKind->addItem(FFindFieldGroups.at(i).DisplayName, i);
    FcbFieldGroupKind->setCurrentIndex(FcbFieldGroupKind->count() > 0 ? 0 : -1);
    // Relies on the kinds from txtckContains to txtckEquals having consecutive values. The value
    // is stored as item data, and Filter casts it back to the enum.
    for (int kind = static_cast<int>(TTextConditionKind::txtckContains);
         kind <= static_cast<int>(TTextConditionKind::txtckEquals); ++kind)
        FcbTextConditionKind->addItem(TFindUtils::GetTextConditionKindName(static_cast<TTextConditionKind>(kind)),
                                      kind);
    FcbTextConditionKind->setCurrentIndex(0);

    // 4. the contact groups; the first node fills the left list
    FillFolders();
    // Connected only after FillFolders, so that changes of the current node while the tree is
    // built do not load the list. The handler deals with its own exceptions, so a failed load is
    // reported and does not pass through the tree's signal.
    TUIUtils::ConnectGuarded(FtvFolders, &QTreeWidget::currentItemChanged, this, [this] {
        try {
            RefreshLeftList();
        } catch (...) {
            TUIUtils::HandleException(std::current_exception());
        }
    });
    if (FtvFolders->topLevelItemCount() > 0)
        FtvFolders->setCurrentItem(FtvFolders->topLevelItem(0));
    else
        RefreshLeftList();
    UpdateActions();
}

TSelectContactsForm::~TSelectContactsForm() = default;

bool TSelectContactsForm::Execute(TInfoObject* AInfoObject, QWidget* AOwner)
{
    // The rights check comes before the form is created, so a user without edit rights sees no
    // dialog.
    if (!AInfoObject || !TUserRights::CanEditInfoObject(AInfoObject, true))
        return false;
    // Starts from the contacts the object holds in memory, including changes not saved yet. The
    // unique_ptr destroys the form on both ways out.
    std::unique_ptr<TSelectContactsForm> form(TqvBaseForm::Create<TSelectContactsForm>(
        TUIUtils::GetOwner(AOwner), AInfoObject->InfoClassType(), AInfoObject->Contacts()->IDs()));
    if (form->ShowModal() != mrOk)
        return false;
    form->ApplyTo(AInfoObject);
    return true;
}

bool TSelectContactsForm::Execute(TInfoClass AInfoClass, const TIntegerDynArray& ARecordIDs, QWidget* AOwner)
{
    if (ARecordIDs.isEmpty())
        return false;
    // Stays empty when the first record cannot be loaded, and the dialog then opens with nothing
    // chosen. The inner block releases that record before the dialog runs, since only its contact
    // ids are needed.
    TIntegerDynArray start;
    {
        TDomainObjectPtr<TInfoObject> first = LoadInfoObject(AInfoClass, ARecordIDs.first(), false);
        if (first)
            start = first->Contacts()->IDs();
    }
    std::unique_ptr<TSelectContactsForm> form(
        TqvBaseForm::Create<TSelectContactsForm>(TUIUtils::GetOwner(AOwner), AInfoClass, start));
    if (form->ShowModal() != mrOk)
        return false;
    TUIUtils::DoBusy(
        [&] {
            // Loads each record afresh after OK, so no record object is held while the dialog is
            // open. A record that is missing or not editable is skipped without stopping the rest:
            // with three ids and the second one locked, the first and third are saved. The chosen
            // list replaces each record's own contacts and is not merged with them. The result is
            // true even if records were skipped.
            for (int32_t id : ARecordIDs) {
                TDomainObjectPtr<TInfoObject> record = LoadInfoObject(AInfoClass, id, true);
                if (!record || !TUserRights::CanEditInfoObject(record.get(), true))
                    continue;
                form->ApplyTo(record.get());
                record->Save();
            }
        },
        false);
    return true;
}

// Rebuilds the list from scratch, so a contact taken out on the right disappears from the record.
// If contact 7 is edited and the right list holds 3, 7 and 9, it ends up with 3 and 9. Only the
// object in memory changes; saving is left to the caller.
void TSelectContactsForm::ApplyTo(TInfoObject* AInfoObject) const
{
    TInfoContacts* contacts = AInfoObject->Contacts();
    contacts->Clear();
    // Ids can be compared with the record's key only when the record is itself a contact; for
    // another kind an equal number would be a coincidence.
    const bool isContact = AInfoObject->InfoClassType() == TContact::InfoClass();
    for (int row = 0; row < FSelectedContactsModel->rowCount(); ++row) {
        const int32_t id = FSelectedContactsModel->item(row, 0)->data(KIDRole).toInt();
        // a contact is never its own related contact
        if (isContact && id == AInfoObject->Key())
            continue;
        contacts->Add(id, FSelectedContactsModel->item(row, 0)->text());
    }
}

void TSelectContactsForm::FillFolders()
{
    const int32_t contactTypeID = TContact::InfoClass()->InfoTypeID();
    TFolderUtilsUI::FillFolderList(contactTypeID, FtvFolders, true, false, true);
    // Counts nodes at every depth, not just the top level, so a single group with a subgroup does
    // not pass for the two-node case below.
    int nodes = 0;
    for (QTreeWidgetItemIterator it(FtvFolders); *it; ++it)
        ++nodes;
    // the all-records node and the default group alone: the group is redundant
    if (nodes == 2)
        for (int i = FtvFolders->topLevelItemCount() - 1; i >= 0; --i)
            if (!TFolderUtilsUI::IsAllInfosNode(FtvFolders->topLevelItem(i))) {
                // takeTopLevelItem hands the item over to the caller, so it must be deleted here.
                // The loop stops at once because only one group is to go.
                delete FtvFolders->takeTopLevelItem(i);
                break;
            }
    // Expander marks at the root are useful only if some top-level node has children; a flat list
    // is shown without them.
    bool nested = false;
    for (int i = 0; i < FtvFolders->topLevelItemCount(); ++i)
        nested = nested || FtvFolders->topLevelItem(i)->childCount() > 0;
    FtvFolders->setRootIsDecorated(nested);
    FtvFolders->expandAll();
}

// ANodeIndex counts all nodes from the top down, children included, not only top-level ones. With
// nodes A, B, B's child C, and D, index 2 is C and 3 is D. The list is loaded by the
// currentItemChanged handler, so choosing the node that is already current reloads nothing. An
// index outside the tree does nothing.
void TSelectContactsForm::ShowFolderNode(int ANodeIndex)
{
    int index = 0;
    for (QTreeWidgetItemIterator it(FtvFolders); *it; ++it, ++index)
        if (index == ANodeIndex) {
            FtvFolders->setCurrentItem(*it);
            return;
        }
}

// Replaces the view data set with one for the current node and refills the left list. The right
// list is not touched, so contacts can be gathered from several groups.
void TSelectContactsForm::RefreshLeftList()
{
    FgrdContacts->setUpdatesEnabled(false);
    // The filter lives in the data set about to be dropped, so its text is saved here and set on
    // the new one. A filter thus stays in force when the user changes groups.
    const QString filter = FContactViewDataSet ? FContactViewDataSet->Filter() : QString();
    FContactViewDataSet.reset();
    QTreeWidgetItem* node = FtvFolders->currentItem();
    // Three cases result: no node or the all-records node gives all = true with NullID, a common
    // group such as 12 gives all = false with 12, and another kind of node gives all = false with
    // NullID.
    const bool all = !node || TFolderUtilsUI::IsAllInfosNode(node);
    const int32_t folderID = !all && TFolderUtilsUI::IsCommonFolderNode(node) ? TTreeViewUtils::GetID(node) : NullID;
    FContactViewDataSet =
        TInfoViewDataSet::Create(TMapperRegistry::GetMapperClass(TContact::ClassType()), TContact::InfoClass(),
                                 folderID, all, false, QStringLiteral("C_FullName"), false, {});
    if (!filter.isEmpty())
        FContactViewDataSet->SetFilter(filter);
    FillLeftModel();
    FgrdContacts->setUpdatesEnabled(true);
    // Has to follow the exchange of data sets, because Cancel Filter is enabled by the filter of
    // the new one.
    UpdateActions();
}

// Copies what the data set yields under its present filter, so callers change the filter first and
// then call this. Removing the old rows also drops the selection in the left grid.
void TSelectContactsForm::FillLeftModel()
{
    FContactsModel->removeRows(0, FContactsModel->rowCount());
    if (!FContactViewDataSet)
        return;
    TDataSet* dataSet = FContactViewDataSet->DataSet();
    const QString key = TContact::ClassType()->GetKeyFieldName();
    // The loop below moves the data set's cursor to the end, so the place is remembered and
    // restored if the bookmark is still valid.
    const TBookmark bookmark = dataSet->GetBookmark();
    {
        // Both guards last until the end of the inner block, so they cover the walk through the
        // rows as well as the return to the bookmark.
        const TDataSetControlsGuard still(dataSet);
        const TDataSetEventsOff quiet(FContactViewDataSet.get());
        for (dataSet->First(); !dataSet->Eof(); dataSet->Next())
            AppendRow(FContactsModel, dataSet->FieldByName(key).AsInteger(),
                      dataSet->FieldByName(KFullNameField).AsString(), dataSet->FieldByName(KCompanyField).AsString(),
                      dataSet->FieldByName(KJobTitleField).AsString());
        if (dataSet->BookmarkValid(bookmark))
            dataSet->GotoBookmark(bookmark);
    }
    // Rows arrive in the data set's order and the model does not sort appended rows by itself, so
    // the column and direction the user last chose are applied again.
    const int column = FgrdContacts->horizontalHeader()->sortIndicatorSection();
    if (column >= 0)
        FContactsModel->sort(column, FgrdContacts->horizontalHeader()->sortIndicatorOrder());
}

// Stores the id on all three items of the row. Sorting moves the items together, so the id stays
// with its contact without a separate map from row to id.
void TSelectContactsForm::AppendRow(QStandardItemModel* AModel, int32_t AID, const QString& AFullName,
                                    const QString& ACompany, const QString& AWorkPosition)
{
    QList<QStandardItem*> row;
    for (const QString& text : {AFullName, ACompany, AWorkPosition}) {
        auto* item = new QStandardItem(text);
        item->setData(AID, KIDRole);
        row.append(item);
    }
    // The model takes ownership of the items here.
    AModel->appendRow(row);
}

// Gives the ids in the order now shown, after filter and sorting.
TIntegerDynArray TSelectContactsForm::LeftIDs() const
{
    TIntegerDynArray result;
    for (int row = 0; row < FContactsModel->rowCount(); ++row)
        result.append(FContactsModel->item(row, 0)->data(KIDRole).toInt());
    return result;
}

TIntegerDynArray TSelectContactsForm::SelectedIDs() const
{
    TIntegerDynArray result;
    for (int row = 0; row < FSelectedContactsModel->rowCount(); ++row)
        result.append(FSelectedContactsModel->item(row, 0)->data(KIDRole).toInt());
    return result;
}

TIntegerDynArray TSelectContactsForm::SelectedIDsOf(QTableView* AView) const
{
    TIntegerDynArray result;
    const auto* model = static_cast<const QStandardItemModel*>(AView->model());
    for (const QModelIndex& index : AView->selectionModel()->selectedRows())
        result.append(model->item(index.row(), 0)->data(KIDRole).toInt());
    return result;
}

// Ids that are not in the list are ignored. The selection changes made here reach UpdateActions
// through the signals connected in the constructor.
void TSelectContactsForm::SelectIDsIn(QTableView* AView, const TIntegerDynArray& AIDs)
{
    auto* model = static_cast<QStandardItemModel*>(AView->model());
    AView->clearSelection();
    // Whole rows are selected because selectedRows(), which SelectContacts and UnSelectContacts
    // use, returns only rows with every column selected.
    for (int row = 0; row < model->rowCount(); ++row)
        if (AIDs.contains(model->item(row, 0)->data(KIDRole).toInt()))
            AView->selectionModel()->select(model->index(row, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void TSelectContactsForm::SelectInLeftList(const TIntegerDynArray& AIDs)
{
    SelectIDsIn(FgrdContacts, AIDs);
}

void TSelectContactsForm::SelectInRightList(const TIntegerDynArray& AIDs)
{
    SelectIDsIn(FgrdSelectedContacts, AIDs);
}

// Copies the selected left rows to the end of the right list; they stay in the left list as well.
// Only the right model grows, so the left indexes remain valid during the loop.
void TSelectContactsForm::SelectContacts()
{
    const TIntegerDynArray chosen = SelectedIDs();
    for (const QModelIndex& index : FgrdContacts->selectionModel()->selectedRows()) {
        const int32_t id = FContactsModel->item(index.row(), 0)->data(KIDRole).toInt();
        // The first test covers contacts chosen before this call, the second those added by the
        // loop itself. With 5 on the right and 5, 8, 8 selected, 5 is skipped, the first 8 is
        // added, and the second 8 is caught by the fresh SelectedIDs().
        if (chosen.contains(id) || SelectedIDs().contains(id))
            continue;
        AppendRow(FSelectedContactsModel, id, FContactsModel->item(index.row(), 0)->text(),
                  FContactsModel->item(index.row(), 1)->text(), FContactsModel->item(index.row(), 2)->text());
    }
    UpdateActions();
}

void TSelectContactsForm::UnSelectContacts()
{
    const QModelIndexList rows = FgrdSelectedContacts->selectionModel()->selectedRows();
    QList<int> numbers;
    for (const QModelIndex& index : rows)
        numbers.append(index.row());
    // Rows are removed from the bottom up so that the remaining numbers stay right. For rows 1 and
    // 3, removing 1 first would turn 3 into 2, and the wrong contact would go.
    std::sort(numbers.begin(), numbers.end(), std::greater<int>());
    for (int row : numbers)
        FSelectedContactsModel->removeRow(row);
    UpdateActions();
}

void TSelectContactsForm::Filter()
{
    // Trimmed just as in UpdateActions, so text of blanks alone neither enables the action nor
    // sets a filter.
    const QString text = FedtTextConditionText->text().trimmed();
    if (text.isEmpty() || !FContactViewDataSet)
        return;
    // With no field groups the combo box has no current data and the index becomes 0; value() then
    // returns an empty group instead of reading past the list.
    const int group = FcbFieldGroupKind->currentData().toInt();
    const TStringDynArray fields = FFindFieldGroups.value(group).FieldNames;
    const TFindTextCondition condition(TXoDBFileBase::Sole()->Conn(), fields,
                                       static_cast<TTextConditionKind>(FcbTextConditionKind->currentData().toInt()),
                                       text);
    // Replaces the previous filter, so a second search covers the whole group again and does not
    // narrow the first result.
    FContactViewDataSet->SetFilter(condition.AsFilter());
    FillLeftModel();
    UpdateActions();
}

void TSelectContactsForm::CancelFilter()
{
    FedtTextConditionText->clear();
    if (FContactViewDataSet)
        FContactViewDataSet->SetFilter(QString());
    FillLeftModel();
    // Needed although clear() may already have caused an update: that one ran while the old filter
    // was still set and left Cancel Filter enabled.
    UpdateActions();
}

void TSelectContactsForm::UpdateActions()
{
    FactSelect->setEnabled(FgrdContacts->selectionModel()->hasSelection());
    FactUnSelect->setEnabled(FgrdSelectedContacts->selectionModel()->hasSelection());
    FactFilter->setEnabled(!FedtTextConditionText->text().trimmed().isEmpty());
    // Looks at the filter in force, not at the text box, so a filter can still be cancelled after
    // its text was edited or erased. The data set is tested because signals can arrive before the
    // first one is created.
    FactCancelFilter->setEnabled(FContactViewDataSet && !FContactViewDataSet->Filter().isEmpty());
}

bool TSelectContactsForm::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == FedtTextConditionText && AEvent->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(AEvent);
        // Key_Return is the main key and Key_Enter the one on the keypad.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (FactFilter->isEnabled())
                FactFilter->trigger();
            // The key is consumed even when the action is disabled, so Enter in an empty filter
            // box does not go on to the dialog.
            return true;
        }
    }
    return TqvBaseForm::eventFilter(AWatched, AEvent);
}

#include "moc_SelectContactsFrm.cpp"
