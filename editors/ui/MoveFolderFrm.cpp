/*
 * Lets the user pick a new parent for an existing group and saves the move. Execute() runs the
 * dialog modally and passes the new parent back only after mrOk. The constructor loads the group,
 * fills the tree for its info type, selects the present parent and takes the moved group out of
 * the tree. From then on each change of the current node runs SelectionChanged(), which decides
 * whether OK is enabled, and OKClicked() turns the node into a parent ID and saves.
 */
#include "MoveFolderFrm.h"

#include "Folder.h"
#include "FolderDialogSupport.h"
#include "FolderUtilsUI.h"
#include "Format.h"
#include "XoMultiLang.h"
#include "qvTreeListUtils.h"
#include "qvUIUtils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

TMoveFolderForm::TMoveFolderForm(QWidget* AOwner, int32_t AFolderID) : TqvBaseForm(AOwner)
{
    setObjectName(QStringLiteral("MoveFolderForm"));
    setWindowTitle(QStringLiteral("Move Group"));
    FFolder = TFolder::Create(AFolderID, true);
    FNewParentID = FFolder->ParentID();

    auto* lblFolders =
        new QLabel(QStringLiteral("&Please select a new parent group to move the selected group into:"), this);
    lblFolders->setObjectName(QStringLiteral("lblFolders"));
    FtvFolders = FolderDialogSupport::NewFolderTree(this, QStringLiteral("tvFolders"));
    lblFolders->setBuddy(FtvFolders);
    FlblNote = new QLabel(this);
    FlblNote->setObjectName(QStringLiteral("lblNote"));
    FlblNote->setWordWrap(true);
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
    auto* top = new QHBoxLayout;
    top->addWidget(lblFolders, 1, Qt::AlignVCenter);
    top->addWidget(FbtnExpandAll, 0, Qt::AlignVCenter);
    layout->addLayout(top);
    layout->addWidget(FtvFolders, 1);
    layout->addWidget(FlblNote);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(FbtnOK);
    buttons->addWidget(FbtnCancel);
    layout->addLayout(buttons);

    TFolderUtilsUI::FillFolderList(FFolder->InfoTypeID(), FtvFolders, false, true, false);
    // A top-level group has NullID as its parent, which is shown in the tree as the groups node,
    // so the lookup uses that node's ID instead. SelectedParentID() does the reverse mapping.
    const int32_t parentID = FFolder->ParentID() == NullID ? TFolderUtils::MyInfosNodeID : FFolder->ParentID();
    QTreeWidgetItem* parent = TTreeViewUtils::FindNode(FtvFolders, parentID);
    if (parent)
        FtvFolders->setCurrentItem(parent);
    // the group cannot go below itself
    if (QTreeWidgetItem* moved = TTreeViewUtils::FindNode(FtvFolders, AFolderID))
        delete moved;
    // Deleting the moved node also deleted its child items, as QTreeWidgetItem does, so no
    // subgroup of it can be chosen either. It also stops the group from clashing with its own name
    // in SelectionChanged() while its present parent is selected.
    FtvFolders->expandAll();
    if (FtvFolders->currentItem())
        FtvFolders->scrollToItem(FtvFolders->currentItem());
    if (FtvFolders->topLevelItemCount() > 0)
        FlblNote->setText(
            Format(TXoRSStore::Sole()->MoveFolderToTipFmt(), FtvFolders->topLevelItem(0)->text(0)));

    // A top-level node is opened again as soon as it is collapsed; deeper nodes may stay closed.
    TUIUtils::ConnectGuarded(FtvFolders, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* AItem) {
        if (!AItem->parent())
            FtvFolders->expandItem(AItem);
    });
    TUIUtils::ConnectGuarded(FtvFolders, &QTreeWidget::currentItemChanged, this, &TMoveFolderForm::SelectionChanged);
    TUIUtils::ConnectGuarded(FbtnExpandAll, &QPushButton::clicked, FtvFolders, &QTreeWidget::expandAll);
    TUIUtils::ConnectGuarded(FbtnOK, &QPushButton::clicked, this, &TMoveFolderForm::OKClicked);
    TUIUtils::ConnectGuarded(FbtnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // The signals were connected after the first selection was made, so the OK button's state has
    // to be set once by hand.
    SelectionChanged();
}

TMoveFolderForm::~TMoveFolderForm() = default;

bool TMoveFolderForm::Execute(int32_t AFolderID, int32_t& ANewParentID, QWidget* AOwner)
{
    std::unique_ptr<TMoveFolderForm> form(
        TqvBaseForm::Create<TMoveFolderForm>(TUIUtils::GetOwner(AOwner), AFolderID));
    const bool moved = form->ShowModal() == mrOk;
    if (moved)
        ANewParentID = form->NewParentID();
    return moved;
}

// NullID results both for the groups node and for no selection; SelectionChanged() keeps OK
// disabled in the second case, so the two are not mixed up on a move.
int32_t TMoveFolderForm::SelectedParentID() const
{
    QTreeWidgetItem* node = FtvFolders->currentItem();
    if (!node || TFolderUtilsUI::IsMyInfosNode(node))
        return NullID;
    return TTreeViewUtils::GetID(node);
}

void TMoveFolderForm::SelectionChanged()
{
    // Only the direct children of the chosen node are compared, since names may repeat elsewhere
    // in the tree. With a child "Work" there, moving a group named "work" disables OK.
    QTreeWidgetItem* node = FtvFolders->currentItem();
    bool clash = !node;
    if (node)
        for (int i = 0; i < node->childCount() && !clash; ++i)
            clash = node->child(i)->text(0).compare(FFolder->Name(), Qt::CaseInsensitive) == 0;
    FbtnOK->setEnabled(!clash);
}

void TMoveFolderForm::OKClicked()
{
    try {
        const int32_t parentID = SelectedParentID();
        // Choosing the parent the group already has ends as a cancel, so nothing is saved and
        // Execute() returns false.
        if (parentID == FFolder->ParentID()) {
            done(mrCancel);
            return;
        }
        FFolder->EnsureEditMode();
        FFolder->SetParentID(parentID);
        // The group takes the next order number from the gateway rather than keeping the one it
        // had under its old parent.
        FFolder->SetOrder(TFolderGateway::GetNextOrder());
        FFolder->Save();
        FNewParentID = parentID;
        done(mrOk);
    } catch (...) {
        // An exception skips done(), so the dialog stays open after the error is handled.
        TUIUtils::HandleException(std::current_exception());
    }
}

#include "moc_MoveFolderFrm.cpp"
