// The record navigator and the multi-kind navigator on the fixture data file:
// the all-records node and the group tree, the group commands and their rules
// (the default group stays last, no cycles by dragging), the per-kind
// remembered selection, a refused page change undone after the queued call,
// and on a shared file the rights and a group another user deleted.

#include "Contact.h"
#include "Event.h"
#include "Folder.h"
#include "FolderCommandForms.h"
#include "ImagesFrm.h"
#include "InfoNavigatorFram.h"
#include "InfoTypes.h"
#include "InfoViewFilterFram.h"
#include "MultiTypesInfoNavigatorFram.h"
#include "MultiUserTestSupport.h"
#include "NavigationPaneFit.h"
#include "PasswordKinds.h"
#include "NavigatorFactory.h"
#include "Note.h"
#include "UserRights.h"
#include "ViewsPageFileTest.h"
#include "WorkPageFormRegistry.h"
#include "qvConnection.h"
#include "qvDataChecker.h"
#include "qvTreeListUtils.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QMimeData>
#include <QTreeWidgetItemIterator>

#include <QMenu>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The main window as a navigator sees it; it may refuse to let the page go.
class TFakeListener : public IWorkPageNavigatorListener {
public:
    // The pages the navigator asked for, in order. Tests compare the length of this list before
    // and after a command to see whether a page was requested again.
    QStringList Classes;
    QStringList Captions;
    // Tests switch this in the middle of a run: first a page is accepted, then leaving it is
    // refused with RefuseMessage.
    bool Refuse = false;
    QString RefuseMessage;
    // Counts how often the navigator asked whether the page may be left, so a test can show that a
    // command did not ask at all.
    int Checks = 0;
    IWorkPageForm* ShowWorkPageOfClass(TWorkPageFormClass APageClass) override
    {
        Classes << (APageClass ? APageClass->ClassName() : QStringLiteral("<none>"));
        // No page is ever made here; the navigator gets null and the request alone is recorded.
        return nullptr;
    }
    void WorkPageShown() override {}
    IWorkPageForm* CurrWorkPage() const override { return nullptr; }
    IWorkPageNavigator* GetActiveWorkPageNavigator() override { return nullptr; }
    bool CheckCurrWorkPageData(QString& AErrMsg) override
    {
        ++Checks;
        if (Refuse)
            AErrMsg = RefuseMessage;
        return !Refuse;
    }
    void SaveCurrWorkPageData() override {}
    void SetCurrWorkPageCaption(const QString& ACaption) override { Captions << ACaption; }
};

// The group dialogs: they record what they were asked and answer Cancel.
class TFakeFolderForms : public IFolderCommandForms {
public:
    // One line for each dialog asked for, such as "Delete 7", or "New 3 1" for a subgroup below
    // group 3. An empty list shows that a command stopped before its dialog.
    QStringList Calls;
    bool NewFolder(int32_t, int32_t AParentID, int32_t&, bool ASub, QObject*) override
    {
        Calls << QStringLiteral("New %1 %2").arg(AParentID).arg(ASub);
        // The reference parameter stays as it came and nothing is stored, so the tree is the same
        // after the call as before it.
        return false;
    }
    bool RenameFolder(int32_t AFolderID, QObject*) override
    {
        Calls << QStringLiteral("Rename %1").arg(AFolderID);
        return false;
    }
    bool MoveFolder(int32_t AFolderID, int32_t&, QObject*) override
    {
        Calls << QStringLiteral("Move %1").arg(AFolderID);
        return false;
    }
    bool DeleteFolder(int32_t, int32_t AFolderID, QObject*) override
    {
        Calls << QStringLiteral("Delete %1").arg(AFolderID);
        return false;
    }
    QString FolderMimeType() override { return QStringLiteral("application/x-test-group"); }
    QString InfoObjectsMimeType() override { return QStringLiteral("application/x-test-records"); }
    // Drops through the forms are turned down here. The drag test asks the navigator's own rule,
    // CanMoveFolderToParent, instead.
    bool CanDropToFolder(int32_t, int32_t, int32_t, const QMimeData*, QObject*) override { return false; }
    void DropToFolder(int32_t, int32_t, int32_t, const QMimeData*, QObject*, bool) override {}
};

int32_t ContactKind()
{
    return TContact::InfoClass()->InfoTypeID();
}

int32_t NoteKind()
{
    return TNote::InfoClass()->InfoTypeID();
}

// Saves a group through the domain object and not through a navigator command, so a navigator that
// is already open has to notice the new group by itself. NullID as the parent puts the group at
// the top level. The key is read after Save, because the object is created without one.
int32_t NewGroup(int32_t AInfoTypeID, const QString& AName, int32_t AParentID)
{
    TDomainObjectPtr<TFolder> folder = TFolder::Create(NullID, false);
    folder->EnsureEditMode();
    folder->SetInfoTypeID(AInfoTypeID);
    folder->SetName(AName);
    folder->SetParentID(AParentID);
    folder->Save();
    return folder->Key();
}

// The names of the nodes, depth first, children indented by two blanks.
QStringList TreeText(const QTreeWidget* ATree)
{
    QStringList lines;
    // The iterator takes a non-const tree, but the walk does no more than read. It also visits
    // nodes below collapsed parents, so the text does not depend on what is expanded.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(ATree)); *it; ++it) {
        int depth = 0;
        // Counts the ancestors: "colleagues" below "Work" has one, which gives two blanks in front
        // of the name.
        for (QTreeWidgetItem* parent = (*it)->parent(); parent; parent = parent->parent())
            ++depth;
        lines << QString(depth * 2, QLatin1Char(' ')) + (*it)->text(0);
    }
    return lines;
}

// Runs the queued calls until the condition holds or thirty seconds passed (a
// busy machine may leave the process waiting).
template <class F> bool WaitFor(F ACondition)
{
    QDeadlineTimer deadline(30000);
    // Events are handled for at most 20 ms at a time, so the condition and the deadline are looked
    // at again soon.
    while (!ACondition() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asks once more, so a condition that came true in the last round before the deadline still
    // counts.
    return ACondition();
}

// Runs several rounds because handling one queued call may post another. After WaitFor this gives
// late calls the time to arrive, so a message shown twice is seen before the messages are counted.
void RunQueuedCalls()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

class InfoNavigatorTest : public TViewsPageFileTest {
protected:
    void SetUp() override
    {
        TViewsPageFileTest::SetUp();
        // The recording forms are in place before the navigator exists and stay until it is gone,
        // so no group command of a test can open a real dialog.
        FForms = std::make_shared<TFakeFolderForms>();
        FPrevious = TFolderCommandForms::Set(FForms);
        // Created without a parent widget, so the unique_ptr is the sole owner.
        FNavigator.reset(TqvBaseFrame::Create<TInfoNavigatorFrame>(nullptr));
        // A set size gives the panels real positions and heights, which the layout checks compare.
        FNavigator->resize(240, 600);
        FNavigator->SetListener(&FListener);
    }
    void TearDown() override
    {
        // The navigator goes before the things it was built on: first the frame, then the forms,
        // then the base fixture.
        FNavigator.reset();
        TFolderCommandForms::Set(FPrevious);
        TViewsPageFileTest::TearDown();
    }
    // Searches the tree as it is shown, not the data file, so a group that is hidden or gone gives
    // NullID; the hiding test relies on this. The comparison respects case, which keeps
    // "COLLEAGUES" apart from "colleagues".
    int32_t GroupID(const QString& AName) const
    {
        for (QTreeWidgetItemIterator it(FNavigator->tvInfoFolder()); *it; ++it)
            if ((*it)->text(0) == AName)
                return TTreeViewUtils::GetID(*it);
        return NullID;
    }
    void Select(const QString& AName)
    {
        // A failed ASSERT leaves this helper, not the test that called it. While the listener
        // refuses, the selection made here is undone later by a queued call, so such tests have to
        // wait before they look at the trees.
        QTreeWidgetItem* node = TTreeViewUtils::FindNode(FNavigator->tvInfoFolder(), GroupID(AName));
        ASSERT_NE(node, nullptr) << AName.toStdString();
        FNavigator->tvInfoFolder()->setCurrentItem(node);
        node->setSelected(true);
    }
    // Asked from the type manager, so the expected trees do not depend on how the default group is
    // named.
    QString DefaultName() const { return TInfoTypeMgr::GetDefaultFolderName(ContactKind()); }

    TFakeListener FListener;
    std::shared_ptr<TFakeFolderForms> FForms;
    std::shared_ptr<IFolderCommandForms> FPrevious;
    std::unique_ptr<TInfoNavigatorFrame> FNavigator;
};

} // namespace

TEST_F(InfoNavigatorTest, OnlyTheDefaultGroupHidesTheGroupPanelAndSelectsAllRecords)
{
    FNavigator->SetInfoTypeID(NoteKind());
    // isHidden tells what the navigator decided for the panel. The navigator is never shown here,
    // so isVisible would be false for every panel.
    EXPECT_TRUE(FNavigator->pnlInfoFolder()->isHidden());
    EXPECT_TRUE(FNavigator->tvAllInfos()->topLevelItem(0)->isSelected());
    EXPECT_EQ(FNavigator->LastSelectedNode(), FNavigator->tvAllInfos()->topLevelItem(0));
    EXPECT_EQ(FNavigator->GetFolderID(), NullID);
    EXPECT_FALSE(FNavigator->CanNewSubFolder());

    // the contacts' groups: the hidden one left out, by name, the default group last
    FNavigator->SetInfoTypeID(ContactKind());
    EXPECT_FALSE(FNavigator->pnlInfoFolder()->isHidden());
    // The names are sorted without regard to case: "family" comes before "Lost" and "Work", while
    // a plain character comparison would put the capitals first. "Archive" is missing because it
    // is a hidden group.
    EXPECT_EQ(TreeText(FNavigator->tvInfoFolder()),
              QStringList({QStringLiteral("family"), QStringLiteral("Lost"), QStringLiteral("Work"),
                           QStringLiteral("  colleagues"), DefaultName()}));
    EXPECT_EQ(FNavigator->tvAllInfos()->topLevelItem(0)->text(0), TContact::InfoClass()->TitleOfAll());
    EXPECT_TRUE(FNavigator->pnlMyInfo()->text().startsWith(QLatin1Char(' ')));
    // no filter frame for contacts, the events' own for events
    EXPECT_TRUE(FNavigator->pnlFilter()->isHidden());
    EXPECT_TRUE(FNavigator->GetFilterInfo().isEmpty());
}

TEST_F(InfoNavigatorTest, TheEventsPaneDocksTheEventFilterFrame)
{
    FNavigator->SetInfoTypeID(TEvent::InfoClass()->InfoTypeID());
    // The frame is used through this pointer two lines further on, so the test has to stop here if
    // none was docked.
    ASSERT_NE(FNavigator->InfoViewFilterFrame(), nullptr);
    EXPECT_FALSE(FNavigator->pnlFilter()->isHidden());
    // The panel must be at least as high as the filter frame asks for, or the lower part of the
    // frame would be cut off.
    EXPECT_GE(FNavigator->pnlFilter()->height(), FNavigator->InfoViewFilterFrame()->GetBestFixHeight());
    EXPECT_FALSE(FNavigator->GetFilterInfo().isEmpty());
    // the panels are stacked without gaps, the links last
    EXPECT_EQ(FNavigator->pnlAllInfos()->y(), FNavigator->pnlMyInfo()->geometry().bottom() + 1);
    // QRect::bottom() is y + height - 1, hence the added 1: a panel at y 100 with height 24 has
    // its bottom at 123, and the next one starts at 124.
    EXPECT_EQ(FNavigator->pnlLinks()->y(), FNavigator->pnlLinksSepBar()->geometry().bottom() + 1);
    EXPECT_GT(FNavigator->pnlLinks()->y(), FNavigator->pnlFilter()->y());
}

TEST_F(InfoNavigatorTest, InOrderModeTheDefaultGroupStaysLast)
{
    FNavigator->SetInfoTypeID(ContactKind());
    // The value 1 replaces the sorting by name with the stored order, the one Move Up and Move
    // Down work on.
    FNavigator->SetFolderSortKind(1);
    ASSERT_EQ(FNavigator->GetFolderSortKind(), 1);
    // There is no Refresh after this call: the open navigator has to add the saved group itself
    // and place it before the default group.
    const int32_t added = NewGroup(ContactKind(), QStringLiteral("Added"), NullID);
    QTreeWidget* tree = FNavigator->tvInfoFolder();
    const int count = tree->topLevelItemCount();
    EXPECT_EQ(tree->topLevelItem(count - 1)->text(0), DefaultName());
    EXPECT_EQ(TTreeViewUtils::GetID(tree->topLevelItem(count - 2)), added);

    // just above the default group: no Move Down; Move Up swaps
    Select(QStringLiteral("Added"));
    // The four top-level groups of the fixture and the new one make count 5. "Added" stands at
    // index 3, goes to 2 by Move Up and back to 3 by Move Down, while the default group keeps
    // index 4.
    EXPECT_FALSE(FNavigator->CanMoveFolderDown());
    ASSERT_TRUE(FNavigator->CanMoveFolderUp());
    FNavigator->MoveFolderUp();
    EXPECT_EQ(TTreeViewUtils::GetID(tree->topLevelItem(count - 3)), added);
    EXPECT_EQ(tree->topLevelItem(count - 1)->text(0), DefaultName());
    ASSERT_TRUE(FNavigator->CanMoveFolderDown());
    FNavigator->MoveFolderDown();
    EXPECT_EQ(TTreeViewUtils::GetID(tree->topLevelItem(count - 2)), added);

    // a subgroup moved to the top level lands just before the default group
    Select(QStringLiteral("colleagues"));
    ASSERT_TRUE(FNavigator->CanMoveFolderToParent(NullID));
    FNavigator->MoveFolderToParent(NullID);
    // The count is asked anew because the former subgroup adds one top-level node; the value read
    // at the start would now point one short of the end.
    EXPECT_EQ(tree->topLevelItem(tree->topLevelItemCount() - 1)->text(0), DefaultName());
    EXPECT_EQ(tree->topLevelItem(tree->topLevelItemCount() - 2)->text(0), QStringLiteral("colleagues"));
    // Checks the parent on the folder record too, since the tree alone could look right without
    // anything having been stored.
    EXPECT_EQ(TFolder::Create(GroupID(QStringLiteral("colleagues")), false)->ParentID(), NullID);

    // the stored order gives the same tree
    const QStringList shown = TreeText(tree);
    // Refresh has to give the same lines again. If the moves had changed nothing but the nodes,
    // the old order would come back here.
    FNavigator->Refresh();
    EXPECT_EQ(TreeText(tree), shown);
}

TEST_F(InfoNavigatorTest, AGroupWithSubgroupsIsNotDeleted)
{
    FNavigator->SetInfoTypeID(ContactKind());
    Select(QStringLiteral("Work"));
    ASSERT_TRUE(FNavigator->CanDeleteFolder());
    // The command is offered for a group with subgroups and refuses when it runs. The message
    // comes before the dialog is asked for, so the forms record no call.
    FNavigator->DeleteFolder();
    EXPECT_EQ(Messages, QStringList{QStringLiteral("'Work' includes subgroup(s). It cannot be deleted.")});
    EXPECT_TRUE(FForms->Calls.isEmpty());
    Select(QStringLiteral("family"));
    // "family" has no subgroups, so the request gets as far as the dialog. The fake answers
    // Cancel, which leaves the group in the tree and lets its id be looked up for the expected
    // text.
    FNavigator->DeleteFolder();
    EXPECT_EQ(FForms->Calls, QStringList{QStringLiteral("Delete %1").arg(GroupID(QStringLiteral("family")))});
    // the default group is neither deleted, renamed, moved nor given a subgroup
    Select(DefaultName());
    // The rules below follow from the group being the default one, not from missing rights: a new
    // group beside it is still allowed, as the last check shows.
    EXPECT_FALSE(FNavigator->CanDeleteFolder());
    EXPECT_FALSE(FNavigator->CanRenameFolder());
    EXPECT_FALSE(FNavigator->CanMoveFolderTo());
    EXPECT_FALSE(FNavigator->CanNewSubFolder());
    EXPECT_TRUE(FNavigator->CanNewFolder());
}

TEST_F(InfoNavigatorTest, DraggingAGroupFollowsTheTable)
{
    FNavigator->SetInfoTypeID(ContactKind());
    // Puts a group below "family" whose name differs from "colleagues" in case alone. Names within
    // one parent have to be unique without regard to case, so a move there must be refused.
    NewGroup(ContactKind(), QStringLiteral("COLLEAGUES"), GroupID(QStringLiteral("family")));
    FNavigator->Refresh();
    const int32_t defaultID = FNavigator->DefaultFolderID();
    struct Case {
        const char* Dragged;
        QString Target; // empty: the all-records node
        bool Allowed;
    };
    const QString all;
    const QList<Case> cases = {
        {"colleagues", all, true},                                // to the top level
        {"colleagues", QStringLiteral("<default>"), true},        // the default group stands for the top
        {"colleagues", QStringLiteral("Work"), false},            // its own parent
        {"colleagues", QStringLiteral("colleagues"), false},      // onto itself
        {"colleagues", QStringLiteral("family"), false},          // "COLLEAGUES" is there already
        {"Work", QStringLiteral("colleagues"), false},            // below itself: a cycle
        {"Work", all, false},                                     // already at the top
        {"Lost", QStringLiteral("Work"), true},
        {"<default>", QStringLiteral("Work"), false},             // the default group never moves
    };
    for (const Case& c : cases) {
        // "<default>" in the table stands for the default group, whose name is known only at run
        // time. It is replaced by the name for the dragged group and by the id for the target, and
        // an empty target becomes NullID, the top level.
        const QString dragged = QLatin1String(c.Dragged) == QLatin1String("<default>") ? DefaultName()
                                                                                        : QLatin1String(c.Dragged);
        Select(dragged);
        const int32_t target = c.Target.isEmpty()                      ? NullID
                               : c.Target == QLatin1String("<default>") ? defaultID
                                                                        : GroupID(c.Target);
        // Asks the rule without moving anything, so each row starts from the same tree and the
        // order of the rows does not matter.
        EXPECT_EQ(FNavigator->CanMoveFolderToParent(target), c.Allowed)
            << c.Dragged << " onto " << c.Target.toStdString();
    }
    // a refused move stores nothing
    Select(QStringLiteral("Work"));
    // Runs the command although the rule says no, because the command has to check for itself.
    // "Work" below its own subgroup would make a cycle, so its parent must still be NullID
    // afterwards.
    FNavigator->MoveFolderToParent(GroupID(QStringLiteral("colleagues")));
    EXPECT_EQ(TFolder::Create(GroupID(QStringLiteral("Work")), false)->ParentID(), NullID);
    // an allowed one nests the group and keeps the tree by name
    Select(QStringLiteral("Lost"));
    FNavigator->MoveFolderToParent(GroupID(QStringLiteral("Work")));
    EXPECT_EQ(TFolder::Create(GroupID(QStringLiteral("Lost")), false)->ParentID(), GroupID(QStringLiteral("Work")));
    EXPECT_EQ(TreeText(FNavigator->tvInfoFolder()),
              QStringList({QStringLiteral("family"), QStringLiteral("  COLLEAGUES"), QStringLiteral("Work"),
                           QStringLiteral("  colleagues"), QStringLiteral("  Lost"), DefaultName()}));
    // The moved group is still the selected one at its new place.
    EXPECT_EQ(FNavigator->GetFolderID(), GroupID(QStringLiteral("Lost")));
}

TEST_F(InfoNavigatorTest, ARefusedPageChangeRestoresBothTreesAndShowsTheMessageOnce)
{
    FNavigator->SetInfoTypeID(ContactKind());
    QTreeWidgetItem* allNode = FNavigator->tvAllInfos()->topLevelItem(0);
    ASSERT_TRUE(allNode->isSelected());
    FListener.Refuse = true;
    FListener.RefuseMessage = QStringLiteral("The subject is missing.");
    Select(QStringLiteral("family"));
    // The selection is not put back inside the call that changed it but by a queued one, so events
    // have to run until the all-records node is selected again.
    ASSERT_TRUE(WaitFor([&] { return allNode->isSelected(); }));
    // Putting the selection back changes it once more. If that asked the listener again, a second
    // message would arrive in these rounds and break the comparison below.
    RunQueuedCalls();
    EXPECT_TRUE(FNavigator->tvInfoFolder()->selectedItems().isEmpty());
    EXPECT_EQ(FNavigator->LastSelectedNode(), allNode);
    EXPECT_EQ(Messages, QStringList{FListener.RefuseMessage});
    // No caption was sent, because the refused group never became the one shown.
    EXPECT_TRUE(FListener.Captions.isEmpty());

    // accepted, then refused the other way round
    FListener.Refuse = false;
    // Now the change goes through, so "family" is the state the next refusal has to return to,
    // this time from the other tree.
    Select(QStringLiteral("family"));
    EXPECT_EQ(FNavigator->GetFolderID(), GroupID(QStringLiteral("family")));
    FListener.Refuse = true;
    Messages.clear();
    FNavigator->tvAllInfos()->setCurrentItem(allNode);
    // Makes sure the node is selected even if it already was the current item of its tree. The two
    // trees are separate widgets, each with a current item of its own.
    allNode->setSelected(true);
    ASSERT_TRUE(WaitFor([&] { return FNavigator->GetFolderID() == GroupID(QStringLiteral("family")); }));
    RunQueuedCalls();
    EXPECT_FALSE(allNode->isSelected());
    EXPECT_EQ(Messages.size(), 1);
}

TEST_F(InfoNavigatorTest, OtherKindsGroupsAreIgnoredAndEachKindKeepsItsSelection)
{
    FNavigator->SetInfoTypeID(ContactKind());
    const QStringList before = TreeText(FNavigator->tvInfoFolder());
    // The saved group belongs to another kind than the one shown, so the navigator has to pass
    // over it and leave the contacts' tree as it was.
    NewGroup(NoteKind(), QStringLiteral("A note group"), NullID);
    EXPECT_EQ(TreeText(FNavigator->tvInfoFolder()), before);
    // a contact group added, renamed and deleted elsewhere follows
    const int32_t added = NewGroup(ContactKind(), QStringLiteral("Added"), GroupID(QStringLiteral("family")));
    // The two blanks are part of the check: the group must appear as a subgroup, not at the top
    // level.
    EXPECT_TRUE(TreeText(FNavigator->tvInfoFolder()).contains(QStringLiteral("  Added")));
    {
        // The block ends the use of this folder object before the group is fetched again by its id
        // and deleted.
        TDomainObjectPtr<TFolder> folder = TFolder::Create(added, false);
        folder->EnsureEditMode();
        folder->SetName(QStringLiteral("Renamed"));
        folder->Save();
    }
    EXPECT_TRUE(TreeText(FNavigator->tvInfoFolder()).contains(QStringLiteral("  Renamed")));
    TFolder::Create(added, false)->Delete();
    // Compares with the text taken at the start, so both the removed node and the order of the
    // remaining ones are checked.
    EXPECT_EQ(TreeText(FNavigator->tvInfoFolder()), before);

    Select(QStringLiteral("Work"));
    // The notes have no group but the default one, so the all-records node is taken. That must not
    // overwrite the selection remembered for the contacts.
    FNavigator->SetInfoTypeID(NoteKind());
    EXPECT_EQ(FNavigator->GetFolderID(), NullID);
    FNavigator->SetInfoTypeID(ContactKind());
    EXPECT_EQ(FNavigator->GetFolderID(), GroupID(QStringLiteral("Work")));
    // Compared by pointer: the remembered node has to be the very one selected in the tree now.
    // value(0) gives null on an empty selection instead of reading out of range.
    EXPECT_EQ(FNavigator->LastSelectedNode(), FNavigator->tvInfoFolder()->selectedItems().value(0));
}

TEST_F(InfoNavigatorTest, HidingTheSelectedGroupRemovesItsNodeAndShowingHiddenGroupsBringsItBack)
{
    FNavigator->SetInfoTypeID(ContactKind());
    Select(QStringLiteral("family"));
    // Hidden groups are not being shown at this point, so hiding the selected group removes its
    // node. GroupID then finds nothing, and the selection falls back to all records.
    FNavigator->ToggleFolderHidden();
    EXPECT_EQ(GroupID(QStringLiteral("family")), NullID);
    EXPECT_TRUE(FNavigator->tvAllInfos()->topLevelItem(0)->isSelected());
    // Brings back the group hidden above as well as "Archive", which was hidden from the start.
    FNavigator->SetShowHiddenFolders(true);
    EXPECT_NE(GroupID(QStringLiteral("family")), NullID);
    EXPECT_NE(GroupID(QStringLiteral("Archive")), NullID);
    Select(QStringLiteral("Old letters"));
    // turning it off again: the group shown goes, the last group is shown
    FNavigator->SetShowHiddenFolders(false);
    QTreeWidget* tree = FNavigator->tvInfoFolder();
    QTreeWidgetItem* last = tree->topLevelItem(tree->topLevelItemCount() - 1);
    // The fallback differs from the one above: when the showing of hidden groups is switched off,
    // the last top-level group is taken and not the all-records node.
    EXPECT_EQ(FNavigator->GetFolderID(), TTreeViewUtils::GetID(last));
    EXPECT_EQ(FNavigator->LastSelectedNode(), last);
    EXPECT_EQ(last->text(0), DefaultName());
}

TEST_F(InfoNavigatorTest, ExpandAndCollapseAllKeepTheSelection)
{
    FNavigator->SetInfoTypeID(ContactKind());
    Select(QStringLiteral("Work"));
    // The tree starts fully expanded, so there is nothing left to expand and only collapsing is
    // offered.
    EXPECT_FALSE(FNavigator->CanExpandAllFolders());
    ASSERT_TRUE(FNavigator->CanCollapseAllFolders());
    // Expanding and collapsing do not leave the page, so the listener must not be asked; a refusal
    // would otherwise get in the way of merely folding the tree. The count is taken after Select,
    // which may ask.
    const int checks = FListener.Checks;
    FNavigator->CollapseAllFolders();
    EXPECT_TRUE(FNavigator->CanExpandAllFolders());
    EXPECT_EQ(FNavigator->GetFolderID(), GroupID(QStringLiteral("Work")));
    FNavigator->ExpandAllFolders();
    EXPECT_FALSE(FNavigator->CanExpandAllFolders());
    EXPECT_EQ(FListener.Checks, checks);
}

TEST_F(InfoNavigatorTest, TheNavigationPaneGetsTheRecordNavigators)
{
    struct Case {
        const char* Group;
        bool Multi;
    };
    for (const Case& c : {Case{"pnlContact", false}, Case{"pnlNote", false}, Case{"pnlPassword", true}}) {
        // Goes the way from the name of a pane group to its panel description and on to the
        // widget, so a missing entry or a wrong assignment is found here.
        const TNavBarPanelInfo* info = FindNavBarPanelInfo(QLatin1String(c.Group));
        ASSERT_NE(info, nullptr) << c.Group;
        // Made without a parent, so the unique_ptr has to delete it at the end of each round.
        std::unique_ptr<QWidget> widget(TWorkPageFormRegistry::CreateNavigator(*info, nullptr));
        if (c.Multi)
            EXPECT_NE(dynamic_cast<TMultiTypesInfoNavigatorFrame*>(widget.get()), nullptr) << c.Group;
        else
            EXPECT_NE(dynamic_cast<TInfoNavigatorFrame*>(widget.get()), nullptr) << c.Group;
    }
}

// ----- The multi-kind navigator

namespace {

class MultiTypesInfoNavigatorTest : public InfoNavigatorTest {
protected:
    void SetUp() override
    {
        InfoNavigatorTest::SetUp();
        // The single navigator of the base fixture exists beside this one and shares the listener.
        // It is never given a kind in these tests, so the recorded page requests come from the
        // multi-kind navigator.
        FMulti.reset(TqvBaseFrame::Create<TMultiTypesInfoNavigatorFrame>(nullptr));
        FMulti->resize(240, 600);
        // The order given here is the order of the nodes, contacts at 0 and notes at 1. The
        // listener is set afterwards, so nothing that happens while the list is filled is
        // recorded.
        FMulti->Initialize({TContact::InfoClass(), TNote::InfoClass()});
        FMulti->SetListener(&FListener);
    }
    void TearDown() override
    {
        // Deleted before the base tear-down, which takes the group forms and the data file's
        // fixture away.
        FMulti.reset();
        InfoNavigatorTest::TearDown();
    }
    TWorkPageKind Kind = TWorkPageKind::wpkInfo;
    int32_t CurrKind()
    {
        int32_t id = NullID;
        // The answer comes back through the two reference parameters. The id starts as NullID,
        // which is also what is returned while no kind is chosen.
        FMulti->GetCurrWorkPage(Kind, id);
        return id;
    }
    std::unique_ptr<TMultiTypesInfoNavigatorFrame> FMulti;
};

} // namespace

TEST_F(MultiTypesInfoNavigatorTest, ThePasswordKindsShowTheirNamesWholeAtThePanesWidth)
{
    // the kinds show their pictures, as in the program
    TImagesForm images;
    // Declared after the images object, so it is destroyed before it and never outlives the
    // pictures it shows.
    std::unique_ptr<TMultiTypesInfoNavigatorFrame> passwords(
        TqvBaseFrame::Create<TMultiTypesInfoNavigatorFrame>(nullptr));
    passwords->Initialize({TPassword::InfoClass(), TSoftRegCode::InfoClass(), TEmailAccount::InfoClass()});
    // The width comes from the navigation pane's own helper, not from a fixed number, so the test
    // follows the pane if its width changes.
    passwords->resize(NavigationPaneRoom(passwords.get()), 600);
    // Showing the frame and running the events lets the layout settle before texts and panels are
    // measured.
    passwords->show();
    QApplication::processEvents();
    QTreeWidget* kinds = passwords->tvInfoTypes();
    ASSERT_EQ(kinds->topLevelItemCount(), 3);
    // Makes sure that the long name is really among the nodes measured next; with short names the
    // width check would prove little.
    ASSERT_EQ(kinds->topLevelItem(1)->text(0), QStringLiteral("Software Registration Codes"));
    ExpectWholeNodeTexts(kinds);
    // the embedded navigator's caption stays below the taller list
    EXPECT_GE(passwords->InfoNavigator()->pnlMyInfo()->y(),
              passwords->pnlInfoTypes()->y() + passwords->pnlInfoTypes()->height());
}

TEST_F(MultiTypesInfoNavigatorTest, KindsAreChosenByIdAndTheSameKindShowsItsPageAgain)
{
    // the kind list stands above the embedded navigator's caption
    EXPECT_EQ(FMulti->InfoNavigator()->InfoTypesCtrl(), FMulti->pnlInfoTypes());
    // The first check compares the panel the embedded navigator was given, this one where the two
    // panels really end up.
    EXPECT_LT(FMulti->pnlInfoTypes()->y(), FMulti->InfoNavigator()->pnlMyInfo()->y());
    // No kind is chosen before the page is activated. Activation takes the first kind and asks for
    // its page once.
    EXPECT_EQ(CurrKind(), NullID);
    FMulti->ActivateWorkPage();
    EXPECT_EQ(CurrKind(), ContactKind());
    const int shown = FListener.Classes.size();
    EXPECT_EQ(shown, 1);

    // No kind in the list has the id 4242, so the call has to change nothing: the kind stays, and
    // no page is asked for.
    FMulti->ShowWorkPage(TWorkPageKind::wpkInfo, 4242);
    EXPECT_EQ(CurrKind(), ContactKind());
    EXPECT_EQ(FListener.Classes.size(), shown);

    // The selection does not change here, yet the page must be requested once more, so the
    // navigator cannot rely on a change of selection alone.
    FMulti->ShowWorkPage(TWorkPageKind::wpkInfo, ContactKind());
    EXPECT_EQ(FListener.Classes.size(), shown + 1);

    FMulti->ShowWorkPage(TWorkPageKind::wpkInfo, NoteKind());
    EXPECT_EQ(CurrKind(), NoteKind());
    // The last selected node is one of the kind list here, not of the embedded navigator's trees,
    // since its text is the plural name of the kind.
    EXPECT_EQ(FMulti->LastSelectedNode()->text(0), TNote::InfoClass()->InfoTypePluralName());
    // the group commands reach the embedded navigator
    EXPECT_EQ(FMulti->CanNewSubFolder(), FMulti->InfoNavigator()->CanNewSubFolder());
    // Compared with the embedded navigator instead of fixed values, because the point is that the
    // outer frame passes on its answer.
    EXPECT_EQ(FMulti->GetCurrFolderID(), FMulti->InfoNavigator()->GetFolderID());
}

TEST_F(MultiTypesInfoNavigatorTest, ARefusedLeaveRestoresTheKind)
{
    FMulti->ActivateWorkPage();
    // The indexes follow the order of the kinds handed to Initialize in SetUp.
    QTreeWidgetItem* contacts = FMulti->tvInfoTypes()->topLevelItem(0);
    QTreeWidgetItem* notes = FMulti->tvInfoTypes()->topLevelItem(1);
    // Set after the activation, so the contacts are already open and there is a kind to go back
    // to.
    FListener.Refuse = true;
    FListener.RefuseMessage = QStringLiteral("Not yet.");
    FMulti->tvInfoTypes()->setCurrentItem(notes);
    notes->setSelected(true);
    // As with the groups, the former kind comes back by a queued call; the rounds after it would
    // bring up a second message if there were one.
    ASSERT_TRUE(WaitFor([&] { return contacts->isSelected(); }));
    RunQueuedCalls();
    EXPECT_EQ(CurrKind(), ContactKind());
    EXPECT_EQ(Messages, QStringList{FListener.RefuseMessage});
}

// ----- On a shared file

namespace {

// Keeps the data framework's information boxes instead of showing them.
class TRecordingDataFrameworkUI : public IqvDataFrameworkUI {
public:
    // Keeps a reference, so the list must outlive this object. The fixture puts the saved UI back
    // in TearDown, while its Messages member still exists.
    explicit TRecordingDataFrameworkUI(QStringList& AMessages) : FMessages(AMessages) {}
    QWidget* FindControlInTree(QWidget*, const QString&, TDataCheckOptions) override { return nullptr; }
    void FocusAndSelectAll(QWidget*) override {}
    void ShowInfo(const QString& AMessage) override { FMessages << AMessage; }
    void PostEditValueOfActiveControl() override {}

private:
    QStringList& FMessages;
};

class InfoNavigatorSharedFileTest : public TMultiUserFileTest {
protected:
    void SetUp() override
    {
        TMultiUserFileTest::SetUp();
        // The base class differs from that of the other fixtures, so the units are registered
        // here. TearDown takes them back from the last to the first.
        RegisterRecordUnits();
        RegisterViewUnits();
        RegisterViewUIUnits();
        // Answers each message box with OK at once and keeps its text, so no box waits for a click
        // in an unattended run.
        FAnswerer.OnMessageBox = [this](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
            Messages << ARequest.Text;
            AResult = mrOk;
            return true;
        };
        FScope = std::make_unique<TqvScopedDialogAnswerer>(&FAnswerer);
        FForms = std::make_shared<TFakeFolderForms>();
        FPrevious = TFolderCommandForms::Set(FForms);
        // Information from the data framework goes to the same list as the message boxes, so a
        // test can compare Messages without knowing which way a text came.
        FSavedUI = TqvDataFrameworkUI::Set(std::make_shared<TRecordingDataFrameworkUI>(Messages));
    }
    void TearDown() override
    {
        FNavigator.reset();
        TqvDataFrameworkUI::Set(FSavedUI);
        TFolderCommandForms::Set(FPrevious);
        // The file is closed while the answerer is still in force, so a message box raised on
        // closing would still be answered. FScope is released afterwards.
        if (DBFile().Active())
            DBFile().Close({}, false, false);
        FScope.reset();
        UnregisterStandInInfoViewForms();
        UnregisterViewUnits();
        UnregisterRecordUnits();
        TMultiUserFileTest::TearDown();
    }
    // Not part of SetUp, because each test first logs in and prepares its groups. No listener is
    // set, so selecting a node in these tests asks nobody for leave.
    void MakeNavigator()
    {
        FNavigator.reset(TqvBaseFrame::Create<TInfoNavigatorFrame>(nullptr));
        FNavigator->SetInfoTypeID(ContactKind());
    }
    QStringList Messages;
    TqvFunctionDialogAnswerer FAnswerer;
    std::unique_ptr<TqvScopedDialogAnswerer> FScope;
    std::shared_ptr<TFakeFolderForms> FForms;
    std::shared_ptr<IFolderCommandForms> FPrevious;
    std::shared_ptr<IqvDataFrameworkUI> FSavedUI;
    std::unique_ptr<TInfoNavigatorFrame> FNavigator;
};

} // namespace

TEST_F(InfoNavigatorSharedFileTest, AGroupAnotherUserDeletedIsReportedAndItsNodeGoes)
{
    LoginAs(QStringLiteral("ALICE"));
    // The deletion by another user matters on a shared file, so the test stops if the login did
    // not open it in network mode.
    ASSERT_TRUE(DBFile().NetworkMode());
    // Stands beside the deleted group to show that one node goes and not the whole level.
    const int32_t kept = NewGroup(ContactKind(), QStringLiteral("Kept"), NullID);
    const int32_t gone = NewGroup(ContactKind(), QStringLiteral("Gone"), NullID);
    MakeNavigator();
    QTreeWidgetItem* node = TTreeViewUtils::FindNode(FNavigator->tvInfoFolder(), gone);
    ASSERT_NE(node, nullptr);
    FNavigator->tvInfoFolder()->setCurrentItem(node);
    node->setSelected(true);
    // BOB deletes it in his own client
    {
        // A connection of its own with plain SQL bypasses the domain objects, so the open
        // navigator is not told and still shows the node.
        std::unique_ptr<TqvFIBConnection> bob = Attach(QStringLiteral("BOB"));
        TqvTransactionScope transaction(*bob);
        bob->ExecuteNonQuery(QStringLiteral("DELETE FROM V_Folder WHERE C_ID = %1").arg(gone));
        // Until the commit, the deletion is not visible to ALICE's connection.
        transaction.Commit();
    }
    // The command finds the record gone before it opens its dialog: the message appears, the forms
    // record no call, the node is removed, and the selection falls back to all records.
    FNavigator->RenameFolder();
    EXPECT_EQ(Messages, QStringList{QStringLiteral("This item has been deleted by other user.")});
    EXPECT_TRUE(FForms->Calls.isEmpty());
    EXPECT_EQ(TTreeViewUtils::FindNode(FNavigator->tvInfoFolder(), gone), nullptr);
    EXPECT_NE(TTreeViewUtils::FindNode(FNavigator->tvInfoFolder(), kept), nullptr);
    EXPECT_TRUE(FNavigator->tvAllInfos()->topLevelItem(0)->isSelected());
}

TEST_F(InfoNavigatorSharedFileTest, WithoutTheRightToEditGroupsEveryGroupCommandIsOff)
{
    // the common user's rights without the right to edit groups
    AdminExec({QStringLiteral("UPDATE T_User SET C_Rights = %1 WHERE C_ID = 2").arg(0x3127 & ~(1 << 5))});
    // The rights are changed before this login, so the session starts with them. 0x3127 has bit 5
    // (0x20) set, and clearing it leaves 0x3107 with the other rights unchanged.
    LoginAs(QStringLiteral("ALICE"));
    ASSERT_FALSE(TUserRights::CanEditGroup());
    // Written through the administrator's connection, since ALICE may not create groups any more.
    // The fixed id 9001 lets the node be found below, and C_IsDefault 0 makes it an ordinary
    // group, so the default group's own rules cannot be why the commands are off.
    AdminExec({QStringLiteral("INSERT INTO T_Folder (C_ID, C_CreationTime, C_LastModificationTime, C_GUID, "
                              "C_InfoTypeID, C_Order, C_Name, C_IsDefault) VALUES (9001, CURRENT_TIMESTAMP, "
                              "CURRENT_TIMESTAMP, '{9E1C4A55-1D0B-4C47-9D1B-000000009001}', %1, 9001, 'Shared', 0)")
                   .arg(ContactKind())});
    MakeNavigator();
    QTreeWidgetItem* node = TTreeViewUtils::FindNode(FNavigator->tvInfoFolder(), 9001);
    ASSERT_NE(node, nullptr);
    FNavigator->tvInfoFolder()->setCurrentItem(node);
    node->setSelected(true);
    // Turns on the stored order, so sorting by name cannot be the reason why Move Up and Move Down
    // are off.
    FNavigator->SetFolderSortKind(1);
    EXPECT_FALSE(FNavigator->CanNewFolder());
    EXPECT_FALSE(FNavigator->CanNewSubFolder());
    EXPECT_FALSE(FNavigator->CanDeleteFolder());
    EXPECT_FALSE(FNavigator->CanToggleFolderHidden());
    EXPECT_FALSE(FNavigator->CanRenameFolder());
    EXPECT_FALSE(FNavigator->CanMoveFolderUp());
    EXPECT_FALSE(FNavigator->CanMoveFolderDown());
    EXPECT_FALSE(FNavigator->CanMoveFolderTo());
    EXPECT_FALSE(FNavigator->CanMoveFolderToParent(NullID));
    // The tree starts no drags of its own, so no group can be picked up, but it still takes drops.
    EXPECT_EQ(FNavigator->tvInfoFolder()->dragDropMode(), QAbstractItemView::DropOnly);
    // Runs the commands in spite of the answers above, because they have to check the right
    // themselves; no dialog may be asked for.
    FNavigator->NewFolder();
    FNavigator->DeleteFolder();
    EXPECT_TRUE(FForms->Calls.isEmpty());
}
