// The controller over a real tree list and a grid view on the fixture data
// file: the node a tree move works on, the delete reduction by ancestors in
// the tree, a move read back from the file, and a grid that never moves.

#include "InfoViewControllerHelpers.h"
#include "Task.h"
#include "ViewsTestSupport.h"
#include "XoOpPrompts.h"
#include "qvCxGrid.h"
#include "qvDBTreeList.h"

#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace {

// Checks TInfoViewController over two views of one task list: a tree list whose nodes the fixture
// builds by hand, and a grid view bound to the data set. SetUp stores four tasks and mirrors them
// in FModel as the root P with children C1 and C2, followed by the root T. Tests pick nodes by key
// through Select and compare the controller's answers with those keys. What a move or a delete did
// is read back from the file with SQL, not from the tree.
class InfoViewControllerHelpersTest : public TViewsFileTest {
protected:
    void SetUp() override
    {
        TViewsFileTest::SetUp();
        FList = TInfoViewDataSet::Create(nullptr, TTask::InfoClass(), NullID, true, false, QString(), false, {});
        // P comes first because its key is passed on as the parent of C1 and C2. C1 is stored
        // before C2, which the move test relies on when it expects C1 to be P's first child.
        P = NewRecord(TTask::InfoClass(), QStringLiteral("P"));
        C1 = NewRecord(TTask::InfoClass(), QStringLiteral("C1"), {}, P);
        C2 = NewRecord(TTask::InfoClass(), QStringLiteral("C2"), {}, P);
        T = NewRecord(TTask::InfoClass(), QStringLiteral("T"));
        FModel.setHorizontalHeaderLabels({QStringLiteral("Key")});
        // The field name given to the column must equal the key field name set on the tree below,
        // since a node's text is its record key.
        FModel.setHeaderData(0, Qt::Horizontal, QStringLiteral("C_ID"), TqvDBTreeList::FieldNameRole);
        auto node = [](int32_t AID) { return new QStandardItem(QString::number(AID)); };
        QStandardItem* parent = node(P);
        parent->appendRow(node(C1));
        parent->appendRow(node(C2));
        FModel.appendRow(parent);
        FModel.appendRow(node(T));
        FTree.SetKeyFieldName(QStringLiteral("C_ID"));
        FTree.setSelectionMode(QAbstractItemView::ExtendedSelection);
        FTree.setModel(&FModel);
        FTree.expandAll();
    }
    void TearDown() override
    {
        // The data set is released before the base class tears down, the reverse of the order in
        // SetUp.
        FList.reset();
        TViewsFileTest::TearDown();
    }
    QModelIndex Node(int32_t AID) const
    {
        // Searches all levels from the first root for the key as exact text and stops at the first
        // hit. A key without a node gives an invalid index.
        const QModelIndexList found =
            FTree.model()->match(FTree.model()->index(0, 0), Qt::DisplayRole, QString::number(AID), 1,
                                 Qt::MatchExactly | Qt::MatchRecursive);
        return found.value(0);
    }
    void Select(const TIntegerDynArray& AIDs)
    {
        FTree.selectionModel()->clearSelection();
        for (int32_t id : AIDs)
            FTree.selectionModel()->select(Node(id), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // NoUpdate moves the current node to the first key without changing the selection just
        // built.
        FTree.selectionModel()->setCurrentIndex(Node(AIDs.value(0)), QItemSelectionModel::NoUpdate);
    }
    int32_t FirstChildOf(int32_t AParent)
    {
        return Scalar(QStringLiteral("SELECT FIRST 1 C_ID FROM T_Task WHERE C_ParentID = %1 ORDER BY C_Order")
                          .arg(AParent))
            .toInt();
    }

    TInfoViewDataSetPtr FList;
    QStandardItemModel FModel;
    // Declared after FModel, so it is destroyed first, while its model still exists.
    TqvDBTreeList FTree;
    int32_t P = NullID, C1 = NullID, C2 = NullID, T = NullID;
};

} // namespace

TEST_F(InfoViewControllerHelpersTest, TheTreeListGivesTheFirstSelectedNodeAndItsNeighbours)
{
    TInfoViewController controller(FList.get());
    SetTreeList(controller, &FTree);
    auto* helper = dynamic_cast<TInfoTreeListControllerHelper*>(controller.Helper());
    ASSERT_NE(helper, nullptr);

    Select({C2});
    // C2 is P's second child, so C1 precedes it and nothing follows it. P is a root, which leaves
    // no grandparent, and T is the root after P.
    const TInfoTreeMoveNode node = helper->MoveNode();
    EXPECT_EQ(node.NodeID, C2);
    EXPECT_EQ(node.PrevSiblingID, C1);
    EXPECT_EQ(node.NextSiblingID, NullID);
    EXPECT_EQ(node.ParentID, P);
    EXPECT_EQ(node.GrandparentID, NullID);
    EXPECT_EQ(node.ParentNextSiblingID, T);
    EXPECT_FALSE(node.Sorted);
    EXPECT_TRUE(controller.CanMoveUp());
    EXPECT_FALSE(controller.CanMoveDown());
    EXPECT_TRUE(controller.CanIndent());
    EXPECT_TRUE(controller.CanOutdent());
    EXPECT_EQ(controller.GetRowCount(), 4);

    Select({P});
    EXPECT_EQ(helper->MoveNode().PrevSiblingLastChildID, NullID);
    EXPECT_FALSE(controller.CanOutdent());
    EXPECT_FALSE(controller.CanMoveUp());
    Select({T});
    // T's previous sibling is P, and P's last child is C2.
    EXPECT_EQ(helper->MoveNode().PrevSiblingLastChildID, C2);

    // Several selected: no moves; a parent takes its selected child along.
    Select({C1, P, T});
    EXPECT_FALSE(controller.CanIndent());
    EXPECT_EQ(controller.GetSelectedRecordIDs(), TIntegerDynArray({C1, P, T}));
    // C1 drops out because its parent P is selected too; T has no selected ancestor and stays.
    EXPECT_EQ(controller.GetSelectedRecordIDsForDelete(), TIntegerDynArray({P, T}));

    // Moving up is read back from the file.
    Select({C2});
    ASSERT_EQ(FirstChildOf(P), C1);
    controller.MoveUp();
    EXPECT_EQ(FirstChildOf(P), C2);
}

TEST_F(InfoViewControllerHelpersTest, AGridNeverOffersMoves)
{
    TqvGridView view(TqvGridViewKind::gvkTable, QStringLiteral("tvList"));
    view.CreateItem(QStringLiteral("tvListC_ID"), QStringLiteral("C_ID"));
    view.DataController()->SetDomainDataSet(FList.get());
    TInfoViewController controller(FList.get());
    SetGridView(controller, &view);
    ASSERT_GT(controller.GetRowCount(), 1);
    // Focus and selection are set separately, so both must point at row 1.
    view.SetFocusedRecordIndex(1);
    view.SelectionModel()->select(view.DataController()->index(1, 0),
                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_TRUE(controller.HasSelectedRecord());
    EXPECT_TRUE(controller.CanEditInfo());
    EXPECT_FALSE(controller.CanIndent());
    EXPECT_FALSE(controller.CanOutdent());
    EXPECT_FALSE(controller.CanMoveUp());
    EXPECT_FALSE(controller.CanMoveDown());
    EXPECT_FALSE(controller.CanInsertChildInfo());
}

TEST_F(InfoViewControllerHelpersTest, DeletingAParentAndItsChildInTheTreeTakesTheChildAlong)
{
    TXoOpPrompts::SetPromptEnabled(TXoOpPrompt::opDeleteRecords, false);
    TInfoViewController controller(FList.get());
    SetTreeList(controller, &FTree);
    // The child is selected before its parent, so the result cannot depend on the parent coming
    // first.
    Select({C1, P});
    auto deletedFlag = [&](int32_t AID) {
        return Scalar(QStringLiteral("SELECT C_DeletedFlag FROM T_Task WHERE C_ID = %1").arg(AID)).toInt();
    };
    controller.DeleteInfo();
    EXPECT_EQ(deletedFlag(P), 1);
    EXPECT_EQ(deletedFlag(C1), 1) << "the child goes with its parent";
    // T was not selected and shows that the delete stayed within P's branch.
    EXPECT_EQ(deletedFlag(T), 0);
}
