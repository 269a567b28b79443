/*
 * Lets the user pick one group from a tree and, on top of that, copies records into the picked
 * group. The constructor fills the tree and preselects a group, OKClicked lets an optional
 * callback refuse the choice, and the static Execute hands back the accepted id. Both copy methods
 * run Execute with CanCopyTo as the callback, so the folder id they pass to SaveAsCopy is not
 * NullID.
 */
#include "SelectFolderFrm.h"

#include "FolderDialogSupport.h"
#include "FolderUtilsUI.h"
#include "XoMultiLang.h"
#include "qvMsgBoxUtils.h"
#include "qvTreeListUtils.h"
#include "qvUIUtils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

using namespace FolderDialogSupport;

TSelectFolderForm::TSelectFolderForm(QWidget* AOwner, int32_t AInfoTypeID, int32_t AFolderID, const QString& ACaption,
                                     const QString& APrompt, TCanSelectFolderFunc ACanSelectFolderFunc)
    : TqvBaseForm(AOwner), FInfoTypeID(AInfoTypeID), FFolderID(AFolderID),
      FCanSelectFolderFunc(std::move(ACanSelectFolderFunc))
{
    // Empty caption and prompt select the default texts, which is why the copy methods pass empty
    // strings.
    setObjectName(QStringLiteral("SelectFolderForm"));
    setWindowTitle(ACaption.isEmpty() ? QStringLiteral("Select Group") : ACaption);
    FlblFolders = new QLabel(APrompt.isEmpty() ? QStringLiteral("&Please select group:") : APrompt, this);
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
    layout->addWidget(FlblFolders);
    layout->addWidget(FtvFolders, 1);
    layout->addLayout(buttons.Row);
    resize(380, 400);

    TFolderUtilsUI::FillFolderList(AInfoTypeID, FtvFolders, false, false, true);
    TTreeViewUtils::AutoDetermineIfShowRoot(FtvFolders);
    FtvFolders->expandAll();
    // If the given folder is not in the tree, no node is made current here. Expanding comes first,
    // so the node can be scrolled into view.
    if (QTreeWidgetItem* node = TTreeViewUtils::FindNode(FtvFolders, AFolderID)) {
        FtvFolders->setCurrentItem(node);
        FtvFolders->scrollToItem(node);
    }
    TUIUtils::ConnectGuarded(FbtnExpandAll, &QPushButton::clicked, FtvFolders, &QTreeWidget::expandAll);
    TUIUtils::ConnectGuarded(FbtnOK, &QPushButton::clicked, this, &TSelectFolderForm::OKClicked);
}

TSelectFolderForm::~TSelectFolderForm() = default;

// AFolderID is both input and result: it names the group to preselect and changes only after OK.
// On Cancel the caller's value stays as it was.
bool TSelectFolderForm::Execute(int32_t AInfoTypeID, int32_t& AFolderID, const QString& ACaption,
                                const QString& APrompt, TCanSelectFolderFunc ACanSelectFolderFunc, QWidget* AOwner)
{
    std::unique_ptr<TSelectFolderForm> form(TqvBaseForm::Create<TSelectFolderForm>(
        TUIUtils::GetOwner(AOwner), AInfoTypeID, AFolderID, ACaption, APrompt, std::move(ACanSelectFolderFunc)));
    if (form->ShowModal() != mrOk)
        return false;
    AFolderID = form->FolderID();
    return true;
}

void TSelectFolderForm::OKClicked()
{
    QTreeWidgetItem* node = FtvFolders->currentItem();
    // With no current node the id is NullID, and it is up to the callback to refuse that; without
    // a callback it is accepted.
    const int32_t id = node ? TTreeViewUtils::GetID(node) : NullID;
    if (FCanSelectFolderFunc) {
        QString message;
        // A refusal shows the callback's message and keeps the dialog open with the tree focused,
        // so the user can choose again. FFolderID is set only once the choice is accepted.
        if (!FCanSelectFolderFunc(id, message)) {
            TMsgBoxUtils::ShowInfo(message, this);
            FtvFolders->setFocus();
            return;
        }
    }
    FFolderID = id;
    done(mrOk);
}

namespace {

// A copy needs a group to go to.
bool CanCopyTo(int32_t AFolderID, QString& AMessage)
{
    if (AFolderID != NullID)
        return true;
    AMessage = TXoRSStore::Sole()->MustSelectAtLeastOneFolder();
    return false;
}

// The copy: new, named as a copy, in the one group, saved.
void SaveAsCopy(TInfoObject* ACopy, int32_t AFolderID)
{
    ACopy->SetAsNew();
    ACopy->SetNameAsCopy();
    TInfoFolders* folders = ACopy->Folders();
    // The copy brings the groups of its source along; they are cleared so that it ends up in the
    // chosen group alone.
    folders->Clear();
    folders->Add(AFolderID);
    ACopy->Save();
}

} // namespace

bool TSelectFolderForm::ExecuteForCopyInfoTo(TInfoObject* AInfoObject, int32_t ADefaultCopyToFolderID, QWidget* AOwner)
{
    if (!AInfoObject)
        return false;
    int32_t folderID = ADefaultCopyToFolderID;
    if (!Execute(AInfoObject->InfoTypeID(), folderID, QString(), QString(), CanCopyTo, AOwner))
        return false;
    // Cloned only after OK, so a cancelled dialog creates nothing. The smart pointer keeps
    // ownership, and the cast only gives a typed view of the copy.
    TDomainObjectPtr<> copy = AInfoObject->Clone(true);
    auto* info = dynamic_cast<TInfoObject*>(copy.get());
    if (!info)
        return false;
    SaveAsCopy(info, folderID);
    return true;
}

bool TSelectFolderForm::ExecuteForCopyInfoTo(TInfoClass AInfoClass, const TIntegerDynArray& ARecordIDs,
                                             int32_t ADefaultCopyToFolderID, QWidget* AOwner)
{
    if (!AInfoClass || ARecordIDs.isEmpty())
        return false;
    int32_t folderID = ADefaultCopyToFolderID;
    // Without a default, the first group of the first record is preselected. If that record has
    // none, folderID stays NullID and the user has to choose.
    if (folderID == NullID) {
        TDomainObjectPtr<> first = AInfoClass->DomainClass()->Create(ARecordIDs.first(), false);
        auto* info = dynamic_cast<TInfoObject*>(first.get());
        if (info && info->Folders()->Count() > 0)
            folderID = info->Folders()->Folders(0)->ID();
    }
    if (!Execute(AInfoClass->InfoTypeID(), folderID, QString(), QString(), CanCopyTo, AOwner))
        return false;
    THourGlass hourGlass;
    // One choice of group serves all the records. Each is loaded as its own object, which is then
    // turned into the copy, so no Clone is needed here.
    for (int32_t id : ARecordIDs) {
        TDomainObjectPtr<> object = AInfoClass->DomainClass()->Create(id, false);
        auto* info = dynamic_cast<TInfoObject*>(object.get());
        // a record gone meanwhile is not copied
        if (!info || info->IsNew())
            continue;
        // Must come before SaveAsCopy, while the object still stands for the stored record; after
        // SetAsNew it counts as a new one.
        info->EnsureLoadOtherInfo();
        SaveAsCopy(info, folderID);
    }
    return true;
}

#include "moc_SelectFolderFrm.cpp"
