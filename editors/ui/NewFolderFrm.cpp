/*
 * Creates a new group from a name and an optional parent. The constructor prepares an unsaved
 * folder of the given info type, fills the tree with that type's groups and chooses the starting
 * parent and radio button. UpdateTreeEnabled() ties the tree to the subgroup button. OKClicked()
 * copies the input into the folder, has it checked and saves it, and Execute() then returns the
 * saved folder's key.
 */
#include "NewFolderFrm.h"

#include "Folder.h"
#include "FolderDialogSupport.h"
#include "FolderUtilsUI.h"
#include "qvDataChecker.h"
#include "qvTreeListUtils.h"
#include "qvUIUtils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

using namespace FolderDialogSupport;

TNewFolderForm::TNewFolderForm(QWidget* AOwner, int32_t AInfoTypeID, int32_t ADefaultParentFolderID,
                               bool ANewSubFolder)
    : TDataEditorBaseForm(AOwner), FInfoTypeID(AInfoTypeID), FDefaultParentFolderID(ADefaultParentFolderID)
{
    setObjectName(QStringLiteral("NewFolderForm"));
    setWindowTitle(QStringLiteral("New Group"));
    // NullID makes this a new folder rather than a loaded one. It is put into edit state at once
    // so that the info type can be set.
    FFolder = TFolder::Create(NullID, true);
    FFolder->EnsureEditMode();
    FFolder->SetInfoTypeID(AInfoTypeID);

    FlblName = new QLabel(QStringLiteral("&Group name:"), this);
    FlblName->setObjectName(QStringLiteral("lblName"));
    FedtName = new QLineEdit(this);
    FedtName->setObjectName(QStringLiteral("edtName"));
    FlblName->setBuddy(FedtName);
    FrbGeneralGroup = new QRadioButton(QStringLiteral("&This is a general group"), this);
    FrbGeneralGroup->setObjectName(QStringLiteral("rbGeneralGroup"));
    // This default matters when the tree is empty: the radio buttons are then hidden and not set
    // again, and OKClicked() must read the new group as a general one.
    FrbGeneralGroup->setChecked(true);
    FrbSubGroup = new QRadioButton(QStringLiteral("This is a &subgroup"), this);
    FrbSubGroup->setObjectName(QStringLiteral("rbSubGroup"));
    FlblFolders =
        new QLabel(QStringLiteral("&Please select a parent group for the new group to be created in:"), this);
    FlblFolders->setObjectName(QStringLiteral("lblFolders"));
    FtvFolders = NewFolderTree(this, QStringLiteral("tvFolders"));
    FlblFolders->setBuddy(FtvFolders);
    FbtnExpandAll = new QPushButton(QStringLiteral("&Expand All"), this);
    FbtnExpandAll->setObjectName(QStringLiteral("btnExpandAll"));
    FbtnExpandAll->setAutoDefault(false);
    const TUIUtils::TOKCancelRow buttons = TUIUtils::MakeOKCancelRow(this, FbtnExpandAll);
    FbtnOK = buttons.OK;
    FbtnCancel = buttons.Cancel;

    auto* layout = new QVBoxLayout(this);
    auto* name = new QHBoxLayout;
    name->addWidget(FlblName);
    name->addWidget(FedtName, 1);
    layout->addLayout(name);
    layout->addWidget(FrbGeneralGroup);
    layout->addWidget(FrbSubGroup);
    layout->addWidget(FlblFolders);
    layout->addWidget(FtvFolders, 1);
    layout->addLayout(buttons.Row);

    TUIUtils::ConnectGuarded(FbtnExpandAll, &QPushButton::clicked, FtvFolders, &QTreeWidget::expandAll);
    // clicked comes from the user and not from setChecked(), so the constructor calls
    // UpdateTreeEnabled() itself after setting the buttons.
    TUIUtils::ConnectGuarded(FrbGeneralGroup, &QRadioButton::clicked, this, &TNewFolderForm::UpdateTreeEnabled);
    TUIUtils::ConnectGuarded(FrbSubGroup, &QRadioButton::clicked, this, &TNewFolderForm::UpdateTreeEnabled);
    TUIUtils::ConnectGuarded(FbtnOK, &QPushButton::clicked, this, &TNewFolderForm::OKClicked);

    TFolderUtilsUI::FillFolderList(AInfoTypeID, FtvFolders, false, false, false);
    TTreeViewUtils::AutoDetermineIfShowRoot(FtvFolders);
    FtvFolders->expandAll();
    // A default parent that is not in the tree falls back to the first top-level node. In an empty
    // tree topLevelItem(0) is null, and nothing is selected.
    QTreeWidgetItem* selected = ADefaultParentFolderID != NullID
                                    ? TTreeViewUtils::FindNode(FtvFolders, ADefaultParentFolderID)
                                    : FtvFolders->topLevelItem(0);
    if (!selected)
        selected = FtvFolders->topLevelItem(0);
    if (selected) {
        FtvFolders->setCurrentItem(selected);
        FtvFolders->scrollToItem(selected);
    }

    if (FtvFolders->topLevelItemCount() == 0) {
        // the kind's first group: only the name and the buttons
        for (QWidget* widget : {static_cast<QWidget*>(FrbGeneralGroup), static_cast<QWidget*>(FrbSubGroup),
                                static_cast<QWidget*>(FlblFolders), static_cast<QWidget*>(FtvFolders),
                                static_cast<QWidget*>(FbtnExpandAll)})
            widget->hide();
        // Inserting at the button row's own index puts the 24 pixel gap just above it, in place of
        // the hidden widgets. The fixed size constraint then holds the dialog at its size hint.
        layout->insertSpacing(layout->indexOf(buttons.Row), 24);
        layout->setSizeConstraint(QLayout::SetFixedSize);
    } else {
        // The two buttons share a parent and exclude each other, so checking one clears the other;
        // both are set here to opposite values.
        FrbSubGroup->setChecked(ANewSubFolder);
        FrbGeneralGroup->setChecked(!ANewSubFolder);
    }
    UpdateTreeEnabled();
    FedtName->setFocus();
}

TNewFolderForm::~TNewFolderForm() = default;

bool TNewFolderForm::Execute(int32_t AInfoTypeID, int32_t ADefaultParentFolderID, int32_t& AFolderID,
                             bool ANewSubFolder, QWidget* AOwner)
{
    std::unique_ptr<TNewFolderForm> form(TqvBaseForm::Create<TNewFolderForm>(
        TUIUtils::GetOwner(AOwner), AInfoTypeID, ADefaultParentFolderID, ANewSubFolder));
    const bool result = form->ShowModal() == mrOk;
    if (result)
        AFolderID = form->FolderID();
    return result;
}

int32_t TNewFolderForm::FolderID() const
{
    // The folder starts out with NullID, so the key is of use only after Save(); Execute() reads
    // it after mrOk for that reason.
    return FFolder->Key();
}

TDataCheckOptions TNewFolderForm::GetCheckOptions()
{
    return {TDataCheckOption::dcoMapFirst};
}

void TNewFolderForm::FillCtrlFieldMap(TCtrlFieldMap& AMap)
{
    // Ties the name edit to the folder's C_Name field.
    AMap.Add(FedtName, QStringLiteral("C_Name"));
}

void TNewFolderForm::UpdateTreeEnabled()
{
    // The tree keeps its current node while disabled, so switching back to the subgroup button
    // brings the earlier choice back.
    const bool sub = FrbSubGroup->isChecked();
    FlblFolders->setEnabled(sub);
    FtvFolders->setEnabled(sub);
}

void TNewFolderForm::OKClicked()
{
    try {
        // OK can be pressed again after a failed check or an exception, so edit state is ensured
        // on each try.
        FFolder->EnsureEditMode();
        FFolder->SetName(CleanFolderName(FedtName->text()));
        QTreeWidgetItem* node = FtvFolders->currentItem();
        // Three conditions make a subgroup: the button is checked, a node is current, and that
        // node is not the groups node. If one fails the parent is NullID. Thus a node left
        // selected in the disabled tree is ignored for a general group.
        const bool sub = FrbSubGroup->isChecked() && node && !TFolderUtilsUI::IsMyInfosNode(node);
        FFolder->SetParentID(sub ? TTreeViewUtils::GetID(node) : NullID);
        TFolder* folder = FFolder.get();
        // When the check fails the dialog stays open with the input kept, and nothing is saved.
        // The lambda borrows the raw pointer, which FFolder owns for longer than the call lasts.
        if (!TqvDataChecker::Check([folder] { folder->CheckForSave(); }, this))
            return;
        FFolder->Save();
        done(mrOk);
    } catch (...) {
        TUIUtils::HandleException(std::current_exception());
    }
}

#include "moc_NewFolderFrm.cpp"
