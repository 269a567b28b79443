/*
 * Lets the user choose one or several groups and writes the choice into one or more records. The
 * constructor fills the tree and stores a tick for each node in KeptCheckRole, which outlives the
 * visible check boxes. The multiple-groups box decides whether ChosenFolderIDs and ApplyTo go by
 * the tree's selection or by the ticks. While the dialog is open, folder notifications add, rename
 * and remove nodes without refilling the tree. FUpdatingChecks is raised while the code itself
 * changes ticks, so that ItemChanged does not take them for clicks of the user.
 */
#include "SelectFoldersFrm.h"

#include "Folder.h"
#include "FolderDialogSupport.h"
#include "FolderUtilsUI.h"
#include "NewFolderFrm.h"
#include "UserRights.h"
#include "XoMultiLang.h"
#include "qvDomainNotificationMgr.h"
#include "qvMsgBoxUtils.h"
#include "qvTreeListUtils.h"
#include "qvUIUtils.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

using namespace FolderDialogSupport;

namespace {
// A node's tick while the check boxes are hidden.
constexpr int KeptCheckRole = TTreeViewUtils::IDRole + 5;

// Sorts the siblings of a node (the top level for nullptr) and keeps the
// tree's current node, selection and expanded nodes.
void SortSiblings(QTreeWidget* ATree, QTreeWidgetItem* AParent, int32_t ADefaultFolderID)
{
    // The state is remembered by key, not by node pointer, so putting it back does not depend on
    // what the sort does with the node objects.
    const int32_t current = ATree->currentItem() ? TTreeViewUtils::GetID(ATree->currentItem()) : NullID;
    QList<int32_t> selected;
    QList<int32_t> expanded;
    for (QTreeWidgetItem* node : AllNodes(ATree)) {
        if (node->isSelected())
            selected << TTreeViewUtils::GetID(node);
        if (node->isExpanded())
            expanded << TTreeViewUtils::GetID(node);
    }
    if (AParent)
        TFolderUtilsUI::SortFolderList(AParent, ADefaultFolderID, false);
    else
        TFolderUtilsUI::SortFolderList(ATree, ADefaultFolderID, false);
    for (QTreeWidgetItem* node : AllNodes(ATree)) {
        const int32_t id = TTreeViewUtils::GetID(node);
        node->setExpanded(expanded.contains(id));
        if (id == current)
            ATree->setCurrentItem(node);
    }
    // This needs a pass of its own after the loop above: setCurrentItem also selects the node it
    // makes current. A node that was current but not selected would otherwise come out selected.
    for (QTreeWidgetItem* node : AllNodes(ATree))
        node->setSelected(selected.contains(TTreeViewUtils::GetID(node)));
}
} // namespace

// The signals are connected at the very end, so filling the tree and setting the first ticks reach
// none of the slots. Code that must react to the start state therefore has to be called directly
// here.
TSelectFoldersForm::TSelectFoldersForm(QWidget* AOwner, TInfoClass AInfoClass, const TIntegerDynArray& AFolderIDs)
    : TqvBaseForm(AOwner), FInfoClass(AInfoClass), FDefaultFolderIDs(AFolderIDs),
      FDefaultFolderID(DefaultFolderID(AInfoClass->InfoTypeID()))
{
    setObjectName(QStringLiteral("SelectFoldersForm"));
    setWindowTitle(QStringLiteral("Select Groups"));
    FlblFolders = new QLabel(QStringLiteral("&Item(s) belong to:"), this);
    FlblFolders->setObjectName(QStringLiteral("lblFolders"));
    FtvFolders = NewFolderTree(this, QStringLiteral("tvFolders"));
    FlblFolders->setBuddy(FtvFolders);
    FcbMultipleSelect = new QCheckBox(QStringLiteral("The item(s) belong to &multiple groups"), this);
    FcbMultipleSelect->setObjectName(QStringLiteral("cbMultipleSelect"));
    FbtnNewFolder = new QPushButton(QStringLiteral("&New Group..."), this);
    FbtnNewFolder->setObjectName(QStringLiteral("btnNewFolder"));
    FbtnNewFolder->setAutoDefault(false);
    FbtnExpandAll = new QPushButton(QStringLiteral("&Expand All"), this);
    FbtnExpandAll->setObjectName(QStringLiteral("btnExpandAll"));
    FbtnExpandAll->setAutoDefault(false);
    FbtnOK = new QPushButton(QStringLiteral("OK"), this);
    FbtnOK->setObjectName(QStringLiteral("btnOK"));
    FbtnOK->setDefault(true);
    FbtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    FbtnCancel->setObjectName(QStringLiteral("btnCancel"));
    FbtnCancel->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FlblFolders);
    layout->addWidget(FtvFolders, 1);
    layout->addWidget(FcbMultipleSelect);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FbtnNewFolder);
    buttons->addWidget(FbtnExpandAll);
    buttons->addStretch(1);
    buttons->addWidget(FbtnOK);
    buttons->addWidget(FbtnCancel);
    layout->addLayout(buttons);
    resize(420, 420);

    // Registered for groups of all kinds; DomainInserted picks out those of this dialog's kind.
    // Each registration has its counterpart in the destructor.
    TDomainNotificationMgr* notifications = TDomainNotificationMgr::Sole();
    notifications->InsertNotification(this, TFolder::ClassType());
    notifications->UpdateNotification(this, TFolder::ClassType());
    notifications->DeleteNotification(this, TFolder::ClassType());

    // Two or more start groups open the dialog with check boxes; one or none opens it with plain
    // selection.
    FcbMultipleSelect->setChecked(AFolderIDs.size() > 1);
    TFolderUtilsUI::FillFolderList(AInfoClass->InfoTypeID(), FtvFolders, false, false, true);
    TTreeViewUtils::AutoDetermineIfShowRoot(FtvFolders);
    FtvFolders->expandAll();
    FtvFolders->setSelectionMode(QAbstractItemView::SingleSelection);
    for (QTreeWidgetItem* node : AllNodes(FtvFolders)) {
        const bool start = AFolderIDs.contains(TTreeViewUtils::GetID(node));
        // The tick is stored in single mode too, so that switching to multiple groups later shows
        // the start groups ticked.
        node->setData(0, KeptCheckRole, start);
        if (start) {
            // The first start group in tree order becomes the current node, the one scrolled to
            // below.
            if (!FtvFolders->currentItem())
                FtvFolders->setCurrentItem(node);
            node->setSelected(true);
        }
    }
    if (FtvFolders->currentItem())
        FtvFolders->scrollToItem(FtvFolders->currentItem());
    // The box was set before its toggled signal was connected, so the check boxes are brought into
    // line by hand.
    SetShowCheck(FcbMultipleSelect->isChecked());
    UpdateMultipleSelectEnabled();
    FbtnNewFolder->setVisible(TUserRights::CanEditGroup());

    TUIUtils::ConnectGuarded(FcbMultipleSelect, &QCheckBox::toggled, this, &TSelectFoldersForm::SetShowCheck);
    TUIUtils::ConnectGuarded(FtvFolders, &QTreeWidget::itemChanged, this, &TSelectFoldersForm::ItemChanged);
    TUIUtils::ConnectGuarded(FbtnExpandAll, &QPushButton::clicked, FtvFolders, &QTreeWidget::expandAll);
    TUIUtils::ConnectGuarded(FbtnNewFolder, &QPushButton::clicked, this, &TSelectFoldersForm::NewFolderClicked);
    TUIUtils::ConnectGuarded(FbtnOK, &QPushButton::clicked, this, &TSelectFoldersForm::OKClicked);
    TUIUtils::ConnectGuarded(FbtnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

// The observer must be taken out before the form is gone, or a later group change would call into
// a deleted object. Sole(false) may answer null, and then there is nothing to remove from.
TSelectFoldersForm::~TSelectFoldersForm()
{
    if (TDomainNotificationMgr* notifications = TDomainNotificationMgr::Sole(false)) {
        notifications->RemoveInsertNotification(this, TFolder::ClassType());
        notifications->RemoveUpdateNotification(this, TFolder::ClassType());
        notifications->RemoveDeleteNotification(this, TFolder::ClassType());
    }
}

// The record is touched only after OK, so Cancel leaves its groups as they were. Nothing is saved
// here; that stays with the caller.
bool TSelectFoldersForm::Execute(TInfoObject* AInfoObject, QWidget* AOwner)
{
    if (!AInfoObject || !TUserRights::CanEditInfoObject(AInfoObject, true))
        return false;
    std::unique_ptr<TSelectFoldersForm> form(TqvBaseForm::Create<TSelectFoldersForm>(
        TUIUtils::GetOwner(AOwner), AInfoObject->InfoClassType(), AInfoObject->Folders()->IDs()));
    if (form->ShowModal() != mrOk)
        return false;
    form->ApplyTo(AInfoObject);
    return true;
}

// The dialog starts from the groups of the first record alone; groups that only the other records
// have are not shown as chosen. After OK the same choice is applied to each record, and the answer
// is true even when some or all of them were skipped.
bool TSelectFoldersForm::Execute(TInfoClass AInfoClass, const TIntegerDynArray& ARecordIDs, QWidget* AOwner)
{
    if (!AInfoClass || ARecordIDs.isEmpty())
        return false;
    // The block lets go of the first record before the dialog opens; only its group keys are kept.
    // If it is not a TInfoObject, the dialog starts with no group chosen.
    TIntegerDynArray start;
    {
        TDomainObjectPtr<> first = AInfoClass->DomainClass()->Create(ARecordIDs.first(), false);
        if (auto* info = dynamic_cast<TInfoObject*>(first.get()))
            start = info->Folders()->IDs();
    }
    std::unique_ptr<TSelectFoldersForm> form(
        TqvBaseForm::Create<TSelectFoldersForm>(TUIUtils::GetOwner(AOwner), AInfoClass, start));
    if (form->ShowModal() != mrOk)
        return false;
    THourGlass hourGlass;
    for (int32_t id : ARecordIDs) {
        // Each record is made after OK, the first one again too, so its state and the user's
        // rights are judged at saving time rather than at the opening of the dialog.
        TDomainObjectPtr<> object = AInfoClass->DomainClass()->Create(id, true);
        auto* info = dynamic_cast<TInfoObject*>(object.get());
        // a record gone meanwhile is not made again
        if (!info || info->IsNew() || !TUserRights::CanEditInfoObject(info, true))
            continue;
        form->ApplyTo(info);
        info->Save();
    }
    return true;
}

// The selection and the ticks are two separate choices, and changing the mode copies neither into
// the other. In multiple mode a selected but unticked group is not part of the answer; the ticked
// ones come in tree order.
TIntegerDynArray TSelectFoldersForm::ChosenFolderIDs() const
{
    TIntegerDynArray ids;
    if (!FcbMultipleSelect->isChecked()) {
        for (QTreeWidgetItem* node : FtvFolders->selectedItems())
            ids.append(TTreeViewUtils::GetID(node));
        return ids;
    }
    for (QTreeWidgetItem* node : AllNodes(FtvFolders))
        if (NodeChecked(node))
            ids.append(TTreeViewUtils::GetID(node));
    return ids;
}

// Single mode replaces the whole group list. Multiple mode works out the difference node by node,
// so entries that stay are not removed and added again, and groups without a node in the tree are
// left alone. With 3 and 7 ticked, a record in 7 and 9 gets 3, keeps 7 and loses 9, provided 9 is
// in the tree.
void TSelectFoldersForm::ApplyTo(TInfoObject* AInfoObject) const
{
    TInfoFolders* folders = AInfoObject->Folders();
    if (!FcbMultipleSelect->isChecked()) {
        const TIntegerDynArray chosen = ChosenFolderIDs();
        folders->Clear();
        if (!chosen.isEmpty())
            folders->Add(chosen.first());
        return;
    }
    for (QTreeWidgetItem* node : AllNodes(FtvFolders)) {
        const int32_t id = TTreeViewUtils::GetID(node);
        if (NodeChecked(node)) {
            // The third argument tells whether this is the default group of the kind.
            if (!folders->ContainsID(id))
                folders->Add(id, node->text(0), id == FDefaultFolderID);
        } else if (folders->ContainsID(id)) {
            folders->DeleteByID(id);
        }
    }
}

// With the boxes hidden the check state has been cleared from the nodes, so the stored tick is the
// one to ask.
bool TSelectFoldersForm::NodeChecked(const QTreeWidgetItem* ANode) const
{
    if (FcbMultipleSelect->isChecked())
        return ANode->checkState(0) == Qt::Checked;
    return ANode->data(0, KeptCheckRole).toBool();
}

// Writes both places so that they stay equal, which ItemChanged relies on. Either write can raise
// itemChanged, so callers raise FUpdatingChecks first.
void TSelectFoldersForm::SetNodeChecked(QTreeWidgetItem* ANode, bool AChecked)
{
    ANode->setData(0, KeptCheckRole, AChecked);
    if (FcbMultipleSelect->isChecked())
        ANode->setCheckState(0, AChecked ? Qt::Checked : Qt::Unchecked);
}

// Showing copies the stored ticks into the check states. Hiding puts an empty value in the check
// state role, which makes Qt draw no box, and leaves the stored tick for the next time. Both raise
// itemChanged for the nodes, hence the flag around the loop.
void TSelectFoldersForm::SetShowCheck(bool AShow)
{
    FUpdatingChecks = true;
    for (QTreeWidgetItem* node : AllNodes(FtvFolders)) {
        if (AShow)
            node->setCheckState(0, node->data(0, KeptCheckRole).toBool() ? Qt::Checked : Qt::Unchecked);
        else
            node->setData(0, Qt::CheckStateRole, QVariant());
    }
    FUpdatingChecks = false;
}

// Qt sends itemChanged for a change of any item data, a new text included. Comparing the check
// state with the stored tick lets only a real change of the tick through.
void TSelectFoldersForm::ItemChanged(QTreeWidgetItem* AItem)
{
    if (FUpdatingChecks || !FcbMultipleSelect->isChecked())
        return;
    const bool checked = AItem->checkState(0) == Qt::Checked;
    if (AItem->data(0, KeptCheckRole).toBool() == checked)
        return;
    // a tick goes down to the subgroups
    FUpdatingChecks = true;
    // Walks the subtree level by level, starting with the item itself. Clearing a tick goes down
    // in the same way, and earlier ticks of the subgroups are overwritten. Parents are not
    // touched: ticking a group with two subgroups sets three nodes, and clearing one subgroup
    // afterwards leaves the group and the other subgroup ticked.
    QList<QTreeWidgetItem*> pending{AItem};
    while (!pending.isEmpty()) {
        QTreeWidgetItem* node = pending.takeFirst();
        SetNodeChecked(node, checked);
        for (int i = 0; i < node->childCount(); ++i)
            pending.append(node->child(i));
    }
    FUpdatingChecks = false;
}

// With fewer than two groups there is nothing multiple to choose. Only the enabled state changes;
// a box that is ticked stays ticked.
void TSelectFoldersForm::UpdateMultipleSelectEnabled()
{
    FcbMultipleSelect->setEnabled(AllNodes(FtvFolders).size() > 1);
}

void TSelectFoldersForm::NewFolderClicked()
{
    try {
        int32_t folderID = NullID;
        // The selected group is handed over, but the key that comes back in folderID is not used:
        // a new node gets into the tree through DomainInserted.
        TNewFolderForm::Execute(FInfoClass->InfoTypeID(), TTreeViewUtils::GetSelectedID(FtvFolders), folderID, false,
                                this);
    } catch (...) {
        TUIUtils::HandleException(std::current_exception());
    }
}

void TSelectFoldersForm::OKClicked()
{
    // An empty choice keeps the dialog open, so ApplyTo after OK has at least one group to work
    // with.
    if (ChosenFolderIDs().isEmpty()) {
        TMsgBoxUtils::ShowInfo(TXoRSStore::Sole()->MustSelectAtLeastOneFolder(), this);
        return;
    }
    done(mrOk);
}

// Groups of another kind are ignored, and so is a group that already has a node, so a repeated
// notification does not add it twice.
void TSelectFoldersForm::DomainInserted(TDomainObject* AObject)
{
    auto* folder = dynamic_cast<TFolder*>(AObject);
    if (!folder || folder->InfoTypeID() != FInfoClass->InfoTypeID() || TTreeViewUtils::FindNode(FtvFolders, folder->Key()))
        return;
    // A null parent stands for the top level; a parent group that has no node in this tree gives
    // null as well.
    QTreeWidgetItem* parent =
        folder->ParentID() == NullID ? nullptr : TTreeViewUtils::FindNode(FtvFolders, folder->ParentID());
    // Adding the node and setting its tick can raise itemChanged, so the flag is up meanwhile. The
    // new group starts unticked even under a ticked parent.
    FUpdatingChecks = true;
    QTreeWidgetItem* node = TFolderUtilsUI::AddFolderToList(FInfoClass, folder, FtvFolders, parent);
    node->setData(0, KeptCheckRole, false);
    if (FcbMultipleSelect->isChecked())
        node->setCheckState(0, Qt::Unchecked);
    FUpdatingChecks = false;
    SortSiblings(FtvFolders, parent, FDefaultFolderID);
    TTreeViewUtils::AutoDetermineIfShowRoot(FtvFolders);
    FtvFolders->scrollToItem(node);
    UpdateMultipleSelectEnabled();
}

void TSelectFoldersForm::DomainUpdated(TDomainObject* AObject)
{
    auto* folder = dynamic_cast<TFolder*>(AObject);
    if (!folder)
        return;
    QTreeWidgetItem* node = TTreeViewUtils::FindNode(FtvFolders, folder->Key());
    if (!node)
        return;
    // The new text raises itemChanged, but the tick is still equal to the stored one, so
    // ItemChanged returns without doing anything.
    node->setText(0, folder->Name());
    SortSiblings(FtvFolders, node->parent(), FDefaultFolderID);
}

void TSelectFoldersForm::DomainDeleted(TDomainObject* AObject)
{
    if (!AObject)
        return;
    // Deleting a tree item takes it and its child items out of the tree; for a group without a
    // node this deletes null, which does nothing. The number of nodes may drop to one, so the
    // multiple-groups box is looked at again.
    delete TTreeViewUtils::FindNode(FtvFolders, AObject->Key());
    UpdateMultipleSelectEnabled();
}

#include "moc_SelectFoldersFrm.cpp"
