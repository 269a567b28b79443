// The group trees of the navigators and the group dialogs: the nodes a
// damaged fixture file gives (repaired, hidden groups left out, sorted by name
// with the default group last), the node questions, adding one folder, and the
// sorts.

#include "FileOptions.h"
#include "Folder.h"
#include "FolderTreeTestSupport.h"
#include "FolderUtilsUI.h"
#include "GeneralFileOptions.h"
#include "InfoTypes.h"
#include "qvTreeListUtils.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Each node's text, indented by two blanks per level.
QStringList NodeTexts(const QTreeWidget& ATree)
{
    QStringList texts;
    // The lambda calls itself, so it needs a declared std::function that it captures by reference.
    // Each node is written before its children, which keeps a group's line directly above its
    // subgroups: "Clients" at level 1 becomes "  Clients", its child "agents" at level 2 "
    // agents".
    std::function<void(QTreeWidgetItem*, int)> add = [&](QTreeWidgetItem* ANode, int ALevel) {
        texts << QString(ALevel * 2, QLatin1Char(' ')) + ANode->text(0);
        for (int i = 0; i < ANode->childCount(); ++i)
            add(ANode->child(i), ALevel + 1);
    };
    for (int i = 0; i < ATree.topLevelItemCount(); ++i)
        add(ATree.topLevelItem(i), 0);
    return texts;
}

// Starts each test with the same seven contact groups, so that the expected trees can be written
// out in full. A group added or renamed here changes those lists.
class FolderUtilsUITest : public TFolderTreeFileTest {
protected:
    void SetUp() override
    {
        TFolderTreeFileTest::SetUp();
        DropFixtureGroups();
        // the contacts' groups: mixed letter case, one hidden with a child,
        // one below a missing parent
        InsertFolder(201, QStringLiteral("friends"));
        InsertFolder(202, QStringLiteral("Clients"));
        // The last argument is the parent. "banks" goes in before "agents" under 202, so the
        // stored order and the order by name differ and a test can tell which one was used.
        InsertFolder(203, QStringLiteral("banks"), 202);
        // The false hides the group. It takes its child 205 out of the tree with it until hidden
        // groups are shown.
        InsertFolder(204, QStringLiteral("Archive"), NullID, false);
        InsertFolder(205, QStringLiteral("Old"), 204);
        // No group 299 is inserted, so filling the tree has a missing parent to repair.
        InsertFolder(206, QStringLiteral("Lost"), 299);
        InsertFolder(207, QStringLiteral("agents"), 202);
    }
    TDomainClass ContactClass() { return TInfoTypeMgr::GetInfoClass(ContactKind)->DomainClass(); }
    QString AllTitle() { return TInfoTypeMgr::GetInfoClass(ContactKind)->TitleOfAll(); }
    QString DefaultName() { return TInfoTypeMgr::GetDefaultFolderName(ContactKind); }
};

TEST_F(FolderUtilsUITest, TheFilledTreeIsRepairedSortedAndLeavesHiddenGroupsOut)
{
    QTreeWidget tree;
    TFolderUtilsUI::FillFolderList(ContactKind, &tree, true, true, true);
    // Names are compared without regard to case, so "agents" comes before "banks" and "friends"
    // between "Clients" and "Lost". The default group ignores the name order and ends the list.
    EXPECT_EQ(NodeTexts(tree), (QStringList{AllTitle(), "Groups", "  Clients", "    agents", "    banks", "  friends",
                                            "  Lost", "  " + DefaultName()}));
    EXPECT_EQ(StoredParent(206), NullID) << "the repair is saved";
    EXPECT_EQ(StoredParent(205), 204) << "the hidden group's child is left alone";
    EXPECT_TRUE(tree.updatesEnabled());
    // The node for all records carries NullID and the "Groups" node a constant of its own. Other
    // nodes carry the ID of their group, here 202 for "Clients".
    EXPECT_EQ(TTreeViewUtils::GetID(tree.topLevelItem(0)), NullID);
    EXPECT_EQ(TTreeViewUtils::GetID(tree.topLevelItem(1)), TFolderUtils::MyInfosNodeID);
    EXPECT_EQ(TTreeViewUtils::GetID(tree.topLevelItem(1)->child(0)), 202);

    // without the optional nodes and the default group; hidden groups shown;
    // the stored order instead of names
    TGeneralFileOptions* options = TFileOptions::Sole()->GeneralFileOptionsObj();
    // Both options are set before the second call because they take effect when the tree is
    // filled. The same tree is used again, so the old nodes must go first.
    options->SetInfoFolderShowHidden(ContactClass(), true);
    options->SetInfoFolderSortKind(ContactClass(), TInfoFolderSortKind::ifskByOrder);
    TFolderUtilsUI::FillFolderList(ContactKind, &tree, false, false, false);
    // The order is that of insertion within each parent. "Lost" is an ordinary top group by now,
    // since the first fill saved its repair.
    EXPECT_EQ(NodeTexts(tree), (QStringList{"friends", "Clients", "  banks", "  agents", "Archive", "  Old", "Lost"}));
}

// A navigator fills its tree while the main window's painting is off for the
// page switch: the tree paints again with the window.
TEST_F(FolderUtilsUITest, ATreeFilledInsideALockedWindowPaintsAgainWithTheWindow)
{
    QWidget window;
    // Switching updates off on a window also switches them off for its children. Switching them on
    // again skips a child that was switched off explicitly, so a fill that "restores" the off
    // state it found would leave this tree frozen.
    auto* tree = new QTreeWidget(&window);
    window.setUpdatesEnabled(false);
    TFolderUtilsUI::FillFolderList(ContactKind, tree, true, true, true);
    window.setUpdatesEnabled(true);
    EXPECT_TRUE(tree->updatesEnabled());
    EXPECT_EQ(tree->topLevelItemCount(), 2);
}

TEST_F(FolderUtilsUITest, AKindWithOnlyItsDefaultGroupGivesTheOptionalNodes)
{
    QTreeWidget tree;
    // The last flag asks for the default group. With it off, only the two optional nodes are left.
    TFolderUtilsUI::FillFolderList(5, &tree, true, true, false);
    EXPECT_EQ(NodeTexts(tree), (QStringList{TInfoTypeMgr::GetInfoClass(5)->TitleOfAll(), "Groups"}));
    TFolderUtilsUI::FillFolderList(5, &tree, false, false, false);
    EXPECT_EQ(tree.topLevelItemCount(), 0);
}

TEST_F(FolderUtilsUITest, AnErrorOfTheFileLeavesTheTreeUpdating)
{
    QTreeWidget tree;
    // With the file closed, the fill throws partway, and the tree's updates must come back on that
    // path too.
    DBFile().Close({}, false, false);
    EXPECT_ANY_THROW(TFolderUtilsUI::FillFolderList(ContactKind, &tree, true, true, true));
    EXPECT_TRUE(tree.updatesEnabled());
    DBFile().Open(FilePath(QStringLiteral("Fixture.cvqw")), QString());
}

TEST_F(FolderUtilsUITest, NodeQuestions)
{
    QTreeWidget tree;
    TFolderUtilsUI::FillFolderList(ContactKind, &tree, true, true, true);
    struct TCase {
        QTreeWidgetItem* Node;
        bool All, My, Common;
    };
    // The nodes belong to the tree, so it has to be filled before this table is built. The
    // "Groups" node counts as a common folder node as well, and a null node answers false to all
    // three questions.
    const TCase cases[] = {
        {tree.topLevelItem(0), true, false, false},
        {tree.topLevelItem(1), false, true, true},
        {tree.topLevelItem(1)->child(0), false, false, true},
        {nullptr, false, false, false},
    };
    for (const TCase& c : cases) {
        const QString name = c.Node ? c.Node->text(0) : QStringLiteral("(none)");
        EXPECT_EQ(TFolderUtilsUI::IsAllInfosNode(c.Node), c.All) << name.toStdString();
        EXPECT_EQ(TFolderUtilsUI::IsMyInfosNode(c.Node), c.My) << name.toStdString();
        EXPECT_EQ(TFolderUtilsUI::IsCommonFolderNode(c.Node), c.Common) << name.toStdString();
    }
}

TEST_F(FolderUtilsUITest, AFolderIsAddedUnderItsParentsNodeOrAtTheTop)
{
    QTreeWidget tree;
    TFolderUtilsUI::FillFolderList(ContactKind, &tree, false, false, true);
    const TInfoClass contacts = TInfoTypeMgr::GetInfoClass(ContactKind);
    // The group is stored after the fill, so the tree has no node for it until AddFolderToList
    // reads it and adds just that one.
    InsertFolder(210, QStringLiteral("Suppliers"), 202);
    QTreeWidgetItem* added = TFolderUtilsUI::AddFolderToList(contacts, 210, &tree);
    ASSERT_TRUE(added->parent());
    EXPECT_EQ(added->parent()->text(0), QStringLiteral("Clients"));
    EXPECT_EQ(added->parent()->indexOfChild(added), added->parent()->childCount() - 1);
    EXPECT_EQ(TTreeViewUtils::GetID(added), 210);
    // The image index sits in the role right after the ID's. A group with a parent gets the
    // subfolder image.
    EXPECT_EQ(added->data(0, TTreeViewUtils::IDRole + 1).toInt(), contacts->ImageIndexOfSubFolder());

    // a parent without a node (a hidden group): the top level
    InsertFolder(211, QStringLiteral("Older"), 204);
    added = TFolderUtilsUI::AddFolderToList(contacts, 211, &tree);
    EXPECT_FALSE(added->parent());
    // The new node comes last, even after the default group: adding doesn't sort, and a caller
    // that wants the order has to call SortFolderList.
    EXPECT_EQ(tree.indexOfTopLevelItem(added), tree.topLevelItemCount() - 1);
}

TEST(FolderUtilsSortTest, SortingPutsTheDefaultGroupLastAtEveryLevel)
{
    QTreeWidget tree;
    // A null parent puts the item at the top level. The tree owns the items either way.
    auto node = [&](QTreeWidgetItem* AParent, const char* AText, int32_t AID) {
        auto* item = AParent ? new QTreeWidgetItem(AParent) : new QTreeWidgetItem(&tree);
        item->setText(0, QString::fromLatin1(AText));
        TTreeViewUtils::SetID(item, AID);
        return item;
    };
    QTreeWidgetItem* top = node(nullptr, "zoo", 1);
    node(nullptr, "Default", 9);
    node(nullptr, "Apple", 2);
    node(top, "b", 3);
    node(top, "A", 4);
    // With false only the top level is sorted, so "b" stays before "A" under "zoo". ID 9 goes last
    // although "Default" would sort between "Apple" and "zoo".
    TFolderUtilsUI::SortFolderList(&tree, 9, false);
    EXPECT_EQ(NodeTexts(tree), (QStringList{"Apple", "zoo", "  b", "  A", "Default"}));
    // Given a node instead of the tree, the sort works on that node's children.
    TFolderUtilsUI::SortFolderList(top, 9, false);
    EXPECT_EQ(NodeTexts(tree), (QStringList{"Apple", "zoo", "  A", "  b", "Default"}));
    node(top, "a0", 5);
    // With true the sort goes down through the levels: "a0", appended after "b", moves between "A"
    // and "b".
    TFolderUtilsUI::SortFolderList(&tree, 9, true);
    EXPECT_EQ(NodeTexts(tree), (QStringList{"Apple", "zoo", "  A", "  a0", "  b", "Default"}));
}

} // namespace
