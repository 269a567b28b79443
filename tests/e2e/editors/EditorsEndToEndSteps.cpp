#include "EditorsEndToEndSteps.h"

#include "EndToEndRun.h"
#include "FolderUtilsUI.h"
#include "InfoObject.h"
#include "InfoTypes.h"
#include <QMenu>

#include "InfoViewBaseFrm.h"
#include "MainFrm.h"
#include "QueryDeleteFolderFrm.h"
#include "SelectFoldersFrm.h"
#include "ViewsEndToEndSteps.h"
#include "qvTreeListUtils.h"

#include <QCoreApplication>
#include <QTreeWidget>

#include <memory>

namespace {

constexpr int32_t ContactKind = 1;

int32_t FirstFilledContactGroup(QList<int32_t>& ARecords, bool AIncludeDefaultFolder)
{
    QTreeWidget tree;
    TFolderUtilsUI::FillFolderList(ContactKind, &tree, false, false, AIncludeDefaultFolder);
    QList<QTreeWidgetItem*> pending;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        pending << tree.topLevelItem(i);
    while (!pending.isEmpty()) {
        QTreeWidgetItem* node = pending.takeFirst();
        const int32_t id = TTreeViewUtils::GetID(node);
        ARecords = TQueryDeleteFolderForm::RecordsOfFolder(ContactKind, id);
        if (!ARecords.isEmpty())
            return id;
        for (int i = 0; i < node->childCount(); ++i)
            pending << node->child(i);
    }
    return NullID;
}

// The first contact group that holds contacts, with them: a group of the
// user's before the default group.
int32_t FirstFilledContactGroup(QList<int32_t>& ARecords)
{
    for (const bool withDefault : {false, true}) {
        const int32_t id = FirstFilledContactGroup(ARecords, withDefault);
        if (id != NullID)
            return id;
    }
    return NullID;
}

} // namespace

void RegisterEditorsEndToEndSteps()
{
    // "Delete Group" over the fixture's first contact group with contacts:
    // shown and captured, nothing deleted.
    TEndToEndRun::RegisterStep(QStringLiteral("DeleteGroupDialog"), [](TEndToEndRun& ARun) {
        QList<int32_t> records;
        int32_t group = FirstFilledContactGroup(records, false);
        if (group == NullID) {
            // no group of the user's holds contacts: file one contact of the
            // default group in the first of them as well
            QTreeWidget tree;
            TFolderUtilsUI::FillFolderList(ContactKind, &tree, false, false, false);
            if (tree.topLevelItemCount() == 0 || FirstFilledContactGroup(records, true) == NullID)
                return;
            group = TTreeViewUtils::GetID(tree.topLevelItem(tree.topLevelItemCount() - 1));
            TDomainObjectPtr<> contact =
                TInfoTypeMgr::GetInfoClass(ContactKind)->DomainClass()->Create(records.first(), true);
            if (auto* record = dynamic_cast<TInfoObject*>(contact.get())) {
                record->EnsureEditMode();
                record->Folders()->Add(group);
                record->Save();
            }
            records = TQueryDeleteFolderForm::RecordsOfFolder(ContactKind, group);
            if (records.isEmpty())
                return;
        }
        std::unique_ptr<TQueryDeleteFolderForm> form(
            TqvBaseForm::Create<TQueryDeleteFolderForm>(ARun.MainForm(), ContactKind, group, records));
        form->show();
        QCoreApplication::processEvents();
        ARun.Capture(form.get(), QStringLiteral("DeleteGroupDialog"));
        form->hide();
    });
    // "Select Groups" over the groups of that group's first contact.
    TEndToEndRun::RegisterStep(QStringLiteral("SelectGroupsDialog"), [](TEndToEndRun& ARun) {
        QList<int32_t> records;
        if (FirstFilledContactGroup(records) == NullID)
            return;
        const TInfoClass contacts = TInfoTypeMgr::GetInfoClass(ContactKind);
        TDomainObjectPtr<> contact = contacts->DomainClass()->Create(records.first(), false);
        auto* record = dynamic_cast<TInfoObject*>(contact.get());
        if (!record)
            return;
        std::unique_ptr<TSelectFoldersForm> form(
            TqvBaseForm::Create<TSelectFoldersForm>(ARun.MainForm(), contacts, record->Folders()->IDs()));
        form->show();
        QCoreApplication::processEvents();
        ARun.Capture(form.get(), QStringLiteral("SelectGroupsDialog"));
        form->hide();
    });
    // Owning Groups and Copy to Group of the contacts page on two selected
    // contacts: the run captures each dialog by its name and cancels it.
    TEndToEndRun::RegisterStep(QStringLiteral("ContactsGroupCommands"), [](TEndToEndRun& ARun) {
        TMainForm* window = ARun.MainForm();
        if (!window)
            return;
        TInfoViewBaseForm* page = ShowContactsPage(window);
        if (!page)
            return;
        SelectTwoRecords(page);
        QCoreApplication::processEvents();
        page->SetInfoFolders();
        page->CopyInfoTo();
        QCoreApplication::processEvents();
        ARun.Capture(window, QStringLiteral("ContactsGroupCommands"));
        window->SetCurrWorkPage(nullptr);
        QCoreApplication::processEvents();
    });
}
