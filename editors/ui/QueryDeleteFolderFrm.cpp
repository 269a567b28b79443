/*
 * Deletes a group after asking what becomes of its records. Execute collects the record ids first:
 * without any, a yes/no question is enough, otherwise the dialog opens with them. OkClicked hands
 * each id to ProcessRecord, which moves, unlinks or deletes the record, and deletes the group
 * itself only after the last one. FWorking guards that loop: while it is set, OK, Cancel, Escape
 * and closing do nothing. An exception ends the loop and leaves the dialog open with the number of
 * records done.
 */
#include "QueryDeleteFolderFrm.h"

#include "Folder.h"
#include "FolderDialogSupport.h"
#include "FolderUtilsUI.h"
#include "Format.h"
#include "InfoObjectGateway.h"
#include "InfoTypes.h"
#include "XoMultiLang.h"
#include "qvMsgBoxUtils.h"
#include "qvMultiLang.h"
#include "qvTreeListUtils.h"
#include "qvUIUtils.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

using namespace FolderDialogSupport;

// ARecordIDs is a snapshot taken before the dialog opens; a record that joins the group later is
// not worked on.
TQueryDeleteFolderForm::TQueryDeleteFolderForm(QWidget* AOwner, int32_t AInfoTypeID, int32_t AFolderID,
                                               const QList<int32_t>& ARecordIDs)
    : TqvBaseForm(AOwner), FInfoTypeID(AInfoTypeID), FFolderID(AFolderID), FRecordIDs(ARecordIDs)
{
    setObjectName(QStringLiteral("QueryDeleteFolderForm"));
    setWindowTitle(QStringLiteral("Delete Group"));
    const TInfoClass infoClass = TInfoTypeMgr::GetInfoClass(AInfoTypeID);
    TDomainObjectPtr<TFolder> folder = TFolder::Create(AFolderID, false);

    FlblPrompt = new QLabel(this);
    FlblPrompt->setObjectName(QStringLiteral("lblPrompt"));
    FlblPrompt->setTextFormat(Qt::PlainText);
    FlblPrompt->setFont(QApplication::font("QMenu"));
    FlblPrompt->setText(Format(TXoRSStore::Sole()->QueryDeleteFolderPromptFmt(), folder->DisplayName(),
                               infoClass ? infoClass->InfoTypeName().toLower() : QString()));
    FrbMoveRecordsToOtherFolder =
        new QRadioButton(QStringLiteral("&Move the records in this group to another group:"), this);
    FrbMoveRecordsToOtherFolder->setObjectName(QStringLiteral("rbMoveRecordsToOtherFolder"));
    // Moving is the preset choice, as it keeps the records.
    FrbMoveRecordsToOtherFolder->setChecked(true);
    FtvFolderList = NewFolderTree(this, QStringLiteral("tvFolderList"));
    FrbDeleteRecordsOfFolder = new QRadioButton(QStringLiteral("&Delete all records in this group"), this);
    FrbDeleteRecordsOfFolder->setObjectName(QStringLiteral("rbDeleteRecordsOfFolder"));
    FlblProgressPrompt = new QLabel(this);
    FlblProgressPrompt->setObjectName(QStringLiteral("lblProgressPrompt"));
    FlblProgressPrompt->hide();
    FpbProgress = new QProgressBar(this);
    FpbProgress->setObjectName(QStringLiteral("pbProgress"));
    FpbProgress->hide();
    FbtnOk = new QPushButton(QStringLiteral("OK"), this);
    FbtnOk->setObjectName(QStringLiteral("btnOk"));
    FbtnOk->setDefault(true);
    FbtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    FbtnCancel->setObjectName(QStringLiteral("btnCancel"));
    FbtnCancel->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FlblPrompt);
    layout->addWidget(FrbMoveRecordsToOtherFolder);
    layout->addWidget(FtvFolderList, 1);
    layout->addWidget(FrbDeleteRecordsOfFolder);
    layout->addWidget(FlblProgressPrompt);
    layout->addWidget(FpbProgress);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(FbtnOk);
    buttons->addWidget(FbtnCancel);
    layout->addLayout(buttons);
    resize(420, 400);

    TFolderUtilsUI::FillFolderList(AInfoTypeID, FtvFolderList, false, false, true);
    // The group cannot be its own target. Deleting a tree item deletes its children too, so the
    // groups below it are not offered either.
    if (QTreeWidgetItem* deleted = TTreeViewUtils::FindNode(FtvFolderList, AFolderID))
        delete deleted;
    // Comes after the removal, so that the tree is judged as it will be shown.
    TTreeViewUtils::AutoDetermineIfShowRoot(FtvFolderList);
    FtvFolderList->expandAll();
    // The suggested target is the parent group, or the kind's default group for a group at the
    // top. When the tree lacks it, no target is preselected here.
    const int32_t target = folder->ParentID() != NullID ? folder->ParentID() : DefaultFolderID(AInfoTypeID);
    if (QTreeWidgetItem* node = TTreeViewUtils::FindNode(FtvFolderList, target)) {
        FtvFolderList->setCurrentItem(node);
        FtvFolderList->scrollToItem(node);
    }

    TUIUtils::ConnectGuarded(FbtnOk, &QPushButton::clicked, this, &TQueryDeleteFolderForm::OkClicked);
    TUIUtils::ConnectGuarded(FbtnCancel, &QPushButton::clicked, this, [this] {
        if (!FWorking)
            done(mrCancel);
    });
}

TQueryDeleteFolderForm::~TQueryDeleteFolderForm() = default;

QList<int32_t> TQueryDeleteFolderForm::RecordsOfFolder(int32_t AInfoTypeID, int32_t AFolderID)
{
    QList<int32_t> ids;
    const TInfoClass infoClass = TInfoTypeMgr::GetInfoClass(AInfoTypeID);
    if (!infoClass)
        return ids;
    const IDataSetSourcePtr source = TInfoObjectGateway::FindByFolderID(infoClass->GetTableName(), AInfoTypeID,
                                                                        AFolderID, TqvDataSetType::dstOffline);
    const QString keyName = infoClass->GetKeyFieldName();
    for (source->First(); !source->Eof(); source->Next())
        ids.append(source->FieldByName(keyName).AsInteger());
    // unique drops equal neighbours only, so the sort must come first: 7, 3, 7 becomes 3, 7, 7 and
    // then 3, 7.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

bool TQueryDeleteFolderForm::Execute(int32_t AInfoTypeID, int32_t AFolderID, QWidget* AOwner)
{
    const QList<int32_t> ids = RecordsOfFolder(AInfoTypeID, AFolderID);
    if (ids.isEmpty()) {
        TDomainObjectPtr<TFolder> folder = TFolder::Create(AFolderID, true);
        if (!TMsgBoxUtils::ShowYesNo(Format(TXoRSStore::Sole()->QueryDeleteFmt(), folder->Name()),
                                     TMsgBoxResult::mbrYes, TUIUtils::GetOwner(AOwner)))
            return false;
        folder->Delete();
        return true;
    }
    std::unique_ptr<TQueryDeleteFolderForm> form(
        TqvBaseForm::Create<TQueryDeleteFolderForm>(TUIUtils::GetOwner(AOwner), AInfoTypeID, AFolderID, ids));
    // OkClicked gives mrOk only once the group is deleted. After an error the answer is false,
    // although some records may already have been moved or deleted.
    return form->ShowModal() == mrOk;
}

void TQueryDeleteFolderForm::closeEvent(QCloseEvent* AEvent)
{
    if (FWorking) {
        AEvent->ignore();
        return;
    }
    TqvBaseForm::closeEvent(AEvent);
}

void TQueryDeleteFolderForm::reject()
{
    // Escape while records are worked on changes nothing
    if (!FWorking)
        TqvBaseForm::reject();
}

void TQueryDeleteFolderForm::SetWorking(bool AWorking)
{
    FWorking = AWorking;
    FbtnOk->setEnabled(!AWorking);
    FbtnCancel->setEnabled(!AWorking);
    FrbMoveRecordsToOtherFolder->setEnabled(!AWorking);
    FrbDeleteRecordsOfFolder->setEnabled(!AWorking);
    FtvFolderList->setEnabled(!AWorking);
    // no close button while records are worked on
    const bool visible = isVisible();
    // Qt hides a window whose flags change, so one that was visible is shown again below.
    setWindowFlag(Qt::WindowCloseButtonHint, !AWorking);
    if (visible && !isVisible())
        show();
}

void TQueryDeleteFolderForm::ProcessRecord(int32_t ARecordID, int32_t ATargetID)
{
    const TInfoClass infoClass = TInfoTypeMgr::GetInfoClass(FInfoTypeID);
    TDomainObjectPtr<> object = infoClass->DomainClass()->Create(ARecordID, true);
    auto* info = dynamic_cast<TInfoObject*>(object.get());
    // a record gone meanwhile would come back as a new one: stop instead
    if (!info || info->IsNew())
        throw EInvalidOperation(TqvRSStore::Sole()->RecordHasDeletedByOtherUser());
    TInfoFolders* folders = info->Folders();
    // A record is deleted only if no target is given and it belongs to no other group. When group
    // 4 is deleted, a record in 4 alone goes, while one in 4 and 9 is unlinked from 4 and saved.
    if (ATargetID == NullID && folders->Count() <= 1 && (folders->Count() == 0 || folders->ContainsID(FFolderID))) {
        info->Delete();
        return;
    }
    info->EnsureEditMode();
    folders->DeleteByID(FFolderID);
    // The record may be in the target group already and must not be linked to it twice.
    if (ATargetID != NullID && !folders->ContainsID(ATargetID))
        folders->Add(ATargetID);
    info->Save();
}

void TQueryDeleteFolderForm::OkClicked()
{
    // The loop below processes events, so a second call must not start while the first is running.
    if (FWorking)
        return;
    const bool move = FrbMoveRecordsToOtherFolder->isChecked();
    QTreeWidgetItem* node = FtvFolderList->currentItem();
    if (move && !node) {
        TMsgBoxUtils::ShowInfo(TXoRSStore::Sole()->MustSelectAtLeastOneFolder(), this);
        return;
    }
    // NullID tells ProcessRecord to delete instead of move.
    const int32_t target = move ? TTreeViewUtils::GetID(node) : NullID;
    SetWorking(true);
    FDoneCount = 0;
    FlblProgressPrompt->setText(move ? TXoRSStore::Sole()->MovingRecordsOfFolderPrompt()
                                     : TXoRSStore::Sole()->DeletingRecordsOfFolderPrompt());
    FlblProgressPrompt->show();
    FpbProgress->setRange(0, static_cast<int>(FRecordIDs.size()));
    FpbProgress->setValue(0);
    FpbProgress->show();
    try {
        {
            // The inner block ends the hourglass before the dialog is closed.
            THourGlass hourGlass;
            for (int32_t id : FRecordIDs) {
                ProcessRecord(id, target);
                // Counted only after ProcessRecord has returned: an error at the third of five
                // records reports 2 of 5.
                ++FDoneCount;
                FpbProgress->setValue(FDoneCount);
                // Lets the progress bar repaint between records; user input is held back
                // meanwhile.
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            }
            // Reached only when every record went through, so an error above keeps the group.
            TDomainObjectPtr<TFolder> folder = TFolder::Create(FFolderID, true);
            folder->Delete();
        }
        // Must come before done, since closing is refused while FWorking is set.
        SetWorking(false);
        done(mrOk);
    } catch (...) {
        // the way out after an error: Cancel and the close button come back
        SetWorking(false);
        // SetWorking has just enabled all controls again. The ones that could start a second run
        // are switched off, because FRecordIDs still lists the records already done.
        FbtnOk->setEnabled(false);
        FrbMoveRecordsToOtherFolder->setEnabled(false);
        FrbDeleteRecordsOfFolder->setEnabled(false);
        FtvFolderList->setEnabled(false);
        FlblProgressPrompt->setText(
            Format(TXoRSStore::Sole()->DeleteFolderStoppedFmt(), FDoneCount, static_cast<int>(FRecordIDs.size())));
        TUIUtils::HandleException(std::current_exception());
    }
}

#include "moc_QueryDeleteFolderFrm.cpp"
