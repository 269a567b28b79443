/*
 * Registers three named steps that open the group dialogs over stored contacts and hand what is on
 * screen to the run for capture. The first two share a search for a contact group with records and
 * end silently when none exists. They show their form without a modal loop, so the step keeps
 * control and can capture and hide it. The third instead calls the contacts page's own commands on
 * a selection.
 */
#include "EditorsEndToEndSteps.h"

#include "EndToEndRun.h"
#include "FolderUtils.h"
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

// The same number picks the folder tree, the records of a folder and the info class, so all three
// speak of the same kind.
constexpr int32_t ContactKind = 1;

// The first contact group that holds contacts, with them.
int32_t FirstFilledContactGroup(QList<int32_t>& ARecords)
{
    // The widget is never shown; it only holds the folder hierarchy for the walk and frees its
    // nodes on return.
    QTreeWidget tree;
    TFolderUtils::FillFolderList(ContactKind, &tree, false, false, true);
    QList<QTreeWidgetItem*> pending;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        pending << tree.topLevelItem(i);
    // Breadth first: with top groups A and B and a child A1, the order is A, B, A1, so a shallow
    // group wins over a deeper one.
    while (!pending.isEmpty()) {
        QTreeWidgetItem* node = pending.takeFirst();
        const int32_t id = TTreeViewUtils::GetID(node);
        // Overwritten at each node, so a returned ID always comes with that group's own records.
        ARecords = TQueryDeleteFolderForm::RecordsOfFolder(ContactKind, id);
        if (!ARecords.isEmpty())
            return id;
        for (int i = 0; i < node->childCount(); ++i)
            pending << node->child(i);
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
        const int32_t group = FirstFilledContactGroup(records);
        if (group == NullID)
            return;
        std::unique_ptr<TQueryDeleteFolderForm> form(
            TqvBaseForm::Create<TQueryDeleteFolderForm>(ARun.MainForm(), ContactKind, group, records));
        form->show();
        // Lets the form lay out and paint before it is captured.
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
        // The list has a first element here, because a group is only returned when its records are
        // not empty.
        TDomainObjectPtr<> contact = contacts->DomainClass()->Create(records.first(), false);
        // The group IDs come from the record interface; an object of another type ends the step.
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
        ARun.Log(QStringLiteral("Selected %1 contacts").arg(page->GetSelectedRecordIDs().size()));
        page->SetInfoFolders();
        page->CopyInfoTo();
        QCoreApplication::processEvents();
        ARun.Capture(window, QStringLiteral("ContactsGroupCommands"));
        // Takes the contacts page off the window again once the capture is done, and the events
        // that follow are handled within this step.
        window->SetCurrWorkPage(nullptr);
        QCoreApplication::processEvents();
    });
}
