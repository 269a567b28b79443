// Folders: their names and paths, orders, the folder queries, and walks that
// end on damaged parent links.

#include "Folder.h"
#include "InfoTypes.h"
#include "RecordKindsTestSupport.h"
#include "RecordsTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Checks folder records and the T_Folder queries against a real database file set up by the base
// fixture. Most tests build a small tree with MakeTree, change rows by raw SQL through Exec, and
// then read the outcome through TFolder, TFolderGateway or TFolderMapper. The file already holds
// its default folders, so expected lists and orders mix those rows with the inserted ones. Keys
// reduces a result set to its C_ID values in row order, so comparing lists checks the sorting as
// well as the contents.
class FolderTest : public TRecordModelFileTest {
protected:
    // Work (20) > Projects (21) > Alpha (22) among the notes' folders, and a
    // top-level Home (23).
    void MakeTree()
    {
        // The last number is the folder's order. It equals the ID here, so a swapped or sorted
        // order is easy to recognise.
        InsertFolder(20, QStringLiteral("Work"), NullID, 20);
        InsertFolder(21, QStringLiteral("Projects"), 20, 21);
        InsertFolder(22, QStringLiteral("Alpha"), 21, 22);
        InsertFolder(23, QStringLiteral("Home"), NullID, 23);
    }
    QList<int32_t> Keys(const IDataSetSourcePtr& ARows)
    {
        QList<int32_t> keys;
        for (ARows->First(); !ARows->Eof(); ARows->Next())
            keys << ARows->FieldByName(QStringLiteral("C_ID")).AsInteger();
        return keys;
    }
};

TEST_F(FolderTest, ANewFolderGoesAfterEveryFolderOfEveryKind)
{
    // The default folders of a new file have the orders 1 to 11.
    auto folder = TFolder::Create(NullID, false);
    EXPECT_TRUE(folder->Visible());
    EXPECT_FALSE(folder->IsDefault());
    EXPECT_EQ(folder->Creator(), DBFile().UserID());
    // The kind is 3, yet the expected order is 12, one above the highest order in the whole table
    // rather than within that kind.
    folder->SetInfoTypeID(3);
    folder->SetName(QStringLiteral("Errands"));
    folder->Save();
    EXPECT_EQ(folder->Order(), 12);
    EXPECT_EQ(TFolderGateway::GetFolderOrder(folder->Key()), 12);
    EXPECT_EQ(TFolderGateway::GetNextOrder(), 13);

    // With no rows there is no highest order, and numbering starts again at 1.
    Exec({QStringLiteral("DELETE FROM T_Folder")});
    EXPECT_EQ(TFolderGateway::GetNextOrder(), 1);
}

TEST_F(FolderTest, TheDefaultFolderIsNamedByTheLanguageAndPathsJoinTheNames)
{
    // The stored name is overwritten on purpose: Name() must still give the language text, which
    // shows that C_Name is not used for a default folder.
    Exec({QStringLiteral("UPDATE T_Folder SET C_Name = 'stored name' WHERE C_IsDefault = 1")});
    auto defaultFolder = TFolder::Create(TInfoTypeMgr::Sole()->GetDefaultFolderID(5), false);
    EXPECT_EQ(defaultFolder->Name(), QStringLiteral("Default Group"));

    MakeTree();
    // The walk goes up from 22 to 21 to 20, while the names are joined from the top down.
    EXPECT_EQ(TFolder::Create(22, false)->PathName(), QStringLiteral("Work\\Projects\\Alpha"));
    EXPECT_EQ(TFolder::Create(20, false)->PathName(), QStringLiteral("Work"));
    EXPECT_EQ(TFolder::Create(23, false)->RecordTypePluralName(), QStringLiteral("Groups"));
    EXPECT_EQ(TFolder::Create(23, false)->RecordTypeID(), -1);
}

TEST_F(FolderTest, ParentCyclesEndEveryWalk)
{
    MakeTree();
    // Work's parent becomes Alpha: Work > Projects > Alpha > Work ...
    Exec({QStringLiteral("UPDATE T_Folder SET C_ParentID = 22 WHERE C_ID = 20")});
    // From 22 the walk reaches 21 and 20 and would then come back to 22. It must stop there, with
    // each name in the path once.
    EXPECT_EQ(TFolder::Create(22, false)->PathName(), QStringLiteral("Work\\Projects\\Alpha"));
    EXPECT_TRUE(TFolderGateway::IsAncestorFolder(20, 22));
    // Home is not in the cycle, so no match can end this walk; only noticing the repeated folder
    // can.
    EXPECT_FALSE(TFolderGateway::IsAncestorFolder(23, 22));
    // A folder that is its own parent.
    Exec({QStringLiteral("UPDATE T_Folder SET C_ParentID = 23 WHERE C_ID = 23")});
    EXPECT_EQ(TFolder::Create(23, false)->PathName(), QStringLiteral("Home"));
    EXPECT_FALSE(TFolderGateway::IsAncestorFolder(20, 23));
}

TEST_F(FolderTest, IsAncestorFolderWalksUpFromTheChild)
{
    MakeTree();
    // A folder is not its own ancestor (22, 22), the direction matters (22, 20), and an ID without
    // a row, 999, gives false on either side.
    const struct {
        int32_t Ancestor;
        int32_t Child;
        bool Expected;
    } cases[] = {
        {20, 22, true},  {21, 22, true},  {20, 21, true},   {22, 20, false},
        {22, 22, false}, {23, 22, false}, {20, 999, false}, {999, 22, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TFolderGateway::IsAncestorFolder(c.Ancestor, c.Child), c.Expected) << c.Ancestor << " " << c.Child;
}

TEST_F(FolderTest, TheFolderQueries)
{
    MakeTree();
    // Same name and same top level as folder 20 but of kind 3, so it must stay out of the results
    // for kind 5.
    InsertFolder(24, QStringLiteral("Work"), NullID, 24, 3);
    // Home is hidden but still expected in the lists below, so those queries do not filter by
    // visibility.
    Exec({QStringLiteral("UPDATE T_Folder SET C_Visible = 0 WHERE C_ID = 23")});
    // Its order is between 1 and 11, lower than 20, but it comes last in the lists because the
    // default flag sorts before the order.
    const int32_t noteDefault = TInfoTypeMgr::Sole()->GetDefaultFolderID(5);

    // Ordered by default flag, then order.
    EXPECT_EQ(Keys(TFolderGateway::FindRoot(5, TqvDataSetType::dstReader)), QList<int32_t>({20, 23, noteDefault}));
    EXPECT_EQ(Keys(TFolderGateway::FindChildren(5, 20, TqvDataSetType::dstReader)), QList<int32_t>({21}));
    EXPECT_EQ(Keys(TFolderGateway::FindAllByInfoTypeID(5, TqvDataSetType::dstReader)),
              QList<int32_t>({20, 21, 22, 23, noteDefault}));
    EXPECT_EQ(TFolderGateway::FindAllDefaults(TqvDataSetType::dstOffline)->DataSet()->RecordCount(), 11);

    EXPECT_TRUE(TFolderGateway::HasSubFolder(5, 21));
    EXPECT_FALSE(TFolderGateway::HasSubFolder(5, 22));
    // NullID as the parent asks about top-level folders.
    EXPECT_TRUE(TFolderGateway::HasSubFolder(5, NullID));

    // Names compare exactly, per kind and parent.
    EXPECT_TRUE(TFolderGateway::ContainsSubFolder(5, NullID, QStringLiteral("Work")));
    EXPECT_FALSE(TFolderGateway::ContainsSubFolder(5, NullID, QStringLiteral("work")));
    // Projects exists, but under Work, so a top-level search must not find it.
    EXPECT_FALSE(TFolderGateway::ContainsSubFolder(5, NullID, QStringLiteral("Projects")));
    EXPECT_TRUE(TFolderGateway::ContainsSubFolder(5, 20, QStringLiteral("Projects")));
    EXPECT_TRUE(TFolderGateway::ContainsSubFolder(3, NullID, QStringLiteral("Work")));
    // The quotes have to be compared as part of the name. Spliced into the SQL text, they would
    // turn the condition into one that is true for existing rows.
    EXPECT_FALSE(TFolderGateway::ContainsSubFolder(5, NullID, QStringLiteral("Work' OR '1'='1")));

    EXPECT_FALSE(TFolderGateway::GetFolderVisible(23));
    EXPECT_TRUE(TFolderGateway::GetFolderVisible(20));
    EXPECT_FALSE(TFolderGateway::GetFolderVisible(999));
    // A missing folder gives NullID as its order, not an exception.
    EXPECT_EQ(TFolderGateway::GetFolderOrder(999), NullID);

    // The folders a note is linked to, by name.
    Exec({QStringLiteral("INSERT INTO T_InfoFolder VALUES (5, 70, 23)"),
          QStringLiteral("INSERT INTO T_InfoFolder VALUES (5, 70, 22)"),
          QStringLiteral("INSERT INTO T_InfoFolder VALUES (3, 70, 24)")});
    // Alpha (22) comes before Home (23) although its link was inserted second, and the link of
    // kind 3 is left out.
    EXPECT_EQ(Keys(TFolderGateway::FindByInfoID(5, 70, TqvDataSetType::dstReader)), QList<int32_t>({22, 23}));
}

TEST_F(FolderTest, ExchangeOrderSwapsTwoFoldersOrEndsWithNothingChanged)
{
    MakeTree();
    TFolderMapper::ExchangeOrder(20, 23);
    EXPECT_EQ(TFolderGateway::GetFolderOrder(20), 23);
    EXPECT_EQ(TFolderGateway::GetFolderOrder(23), 20);

    // Folder 999 has no row, so the swap must fail as a whole: 20 keeps the order 23 from the
    // first swap, and no row 999 appears.
    EXPECT_THROW(TFolderMapper::ExchangeOrder(20, 999), EInvalidOperation);
    EXPECT_EQ(TFolderGateway::GetFolderOrder(20), 23);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM T_Folder WHERE C_ID = 999")).toInt(), 0);
}

} // namespace
