// Folder trees: which unreachable folder becomes top-level, the placing of
// folders with hidden and default subtrees, the repair of a damaged file
// (each pass saved), walks that end on parent cycles, and the order by name.

#include "FolderTreeTestSupport.h"
#include "FolderUtils.h"
#include "MultiUserTestSupport.h"
#include "RecordsRegistration.h"
#include "UserRightsRecord.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// One list of unplaced folders and the id that should be cut loose from its parent next. NullID is
// expected when nothing is left to place.
struct TRootChoiceCase {
    const char* Name;
    QList<QPair<int32_t, int32_t>> Pairs; // (id, parent id), in the order added
    int32_t Expected;
};

// Folders in a parent cycle come before orphans, even orphans with smaller ids, and a folder that
// is its own parent is a cycle of one. Among the folders of a cycle the one giving the fewest
// levels wins, and a tie goes to the lower id.
TEST(NoProcessedFolderIDsTest, ChoosesTheFolderToMakeTopLevel)
{
    // In the first flatter forest case, 20 on top puts 10 and 30 below it and 40 below 30, three
    // levels. With 10 on top the chain is 10, 20, 30, 40, four levels, so 20 wins although 10 is
    // lower. Hanging 30 below 10 instead turns the result round.
    const TRootChoiceCase cases[] = {
        {"nothing unplaced", {}, NullID},
        {"orphan chain: the smallest id", {{5, 99}, {3, 5}}, 3},
        {"the rest of the chain next", {{5, 99}}, 5},
        {"a folder that is its own parent before a smaller orphan", {{7, 7}, {2, 99}}, 7},
        {"two naming each other, a tie: the lower id", {{20, 10}, {10, 20}}, 10},
        {"the flatter forest wins over the lower id", {{10, 20}, {20, 10}, {30, 20}, {40, 30}}, 20},
        {"the flatter forest with the lower id", {{10, 20}, {20, 10}, {30, 10}, {40, 30}}, 10},
        {"a cycle of three", {{3, 1}, {1, 2}, {2, 3}}, 1},
        {"a cycle beside an orphan chain", {{3, 5}, {5, 99}, {20, 10}, {10, 20}}, 10},
    };
    for (const TRootChoiceCase& c : cases) {
        TNoProcessedFolderIDs list;
        for (const auto& pair : c.Pairs)
            list.Add(pair.first, pair.second);
        EXPECT_EQ(list.IsEmpty(), c.Pairs.isEmpty()) << c.Name;
        EXPECT_EQ(list.GetNeedSetAsRootFolderID(), c.Expected) << c.Name;
        // Choosing is a pure question: the chosen folder stays in the list until the caller
        // rebuilds or clears it.
        EXPECT_EQ(list.Count(), c.Pairs.size()) << c.Name << ": the choice leaves the list as it was";
        list.Clear();
        EXPECT_TRUE(list.IsEmpty());
    }
}

// Builds a row from its parts, visible and not default unless told otherwise. The initializer
// takes the default flag before the visible flag, the reverse of the parameters. Both are bool, so
// a swap would compile without complaint.
TFolderRow Row(int32_t AID, int32_t AParentID, const char* AName, bool AVisible = true, bool AIsDefault = false)
{
    return {AID, AParentID, AIsDefault, AVisible, QString::fromLatin1(AName)};
}

// Keeps the order of the nodes, so a comparison with the result checks the order of placing as
// well as which folders got a node.
QStringList PlacedNames(const TFolderPlacement& APlacement)
{
    QStringList names;
    for (const TPlacedFolder& folder : APlacement.Nodes)
        names << folder.Name;
    return names;
}

TEST(FolderUtilsRowsTest, WalksEndOnParentCycles)
{
    // 1 and 2 name each other; 3 hangs below 1; 4 is its own parent
    const TFolderRows rows = {Row(1, 2, "One"), Row(2, 1, "Two"), Row(3, 1, "Three"), Row(4, 4, "Four")};
    // From 1 the walk takes 2, finds that 2 leads back to 1, which it already has, and goes on to
    // 3. Started at 2 without the start itself, it gives 1 and then 3.
    EXPECT_EQ(TFolderUtils::GetSubFolderIDs(rows, 1, true), (TIntegerDynArray{1, 2, 3}));
    EXPECT_EQ(TFolderUtils::GetSubFolderIDs(rows, 2, false), (TIntegerDynArray{1, 3}));
    EXPECT_EQ(TFolderUtils::GetSubFolderIDs(rows, 4, true), (TIntegerDynArray{4}));
    // The upward walk from 3 goes 3, 1, 2 and meets 2. Looking for 99 it goes on from 2 to 1 again
    // and must stop there with a no, or it would run for ever.
    EXPECT_TRUE(TFolderUtils::IsOneOfChildFolders(rows, 3, 2));
    EXPECT_FALSE(TFolderUtils::IsOneOfChildFolders(rows, 3, 99));
    EXPECT_FALSE(TFolderUtils::IsOneOfChildFolders(rows, 4, 1));
    EXPECT_FALSE(TFolderUtils::IsOneOfChildFolders(rows, 4, 4)) << "a folder is not below itself";
    // The parents of 1 lead through 2 back to 1, yet the answer is still no: coming back to the
    // start does not make a folder its own child.
    EXPECT_FALSE(TFolderUtils::IsOneOfChildFolders(rows, 1, 1));

    const TFolderPlacement placement = TFolderUtils::PlaceFolders(rows, true, false);
    // No row here has NullID as parent, so nothing can be reached from the top. Even 3, which is
    // in no cycle itself, stays unplaced because it hangs on one.
    EXPECT_TRUE(placement.Nodes.isEmpty());
    EXPECT_EQ(placement.Unplaced.size(), 4);
}

TEST(FolderUtilsRowsTest, SubFoldersComeDepthFirstInTheRowsOrder)
{
    const TFolderRows rows = {Row(10, NullID, "A"), Row(11, 10, "A1"), Row(12, NullID, "B"), Row(13, 11, "A1x"),
                              Row(14, 10, "A2")};
    // 13 stands after 12 in the rows but comes before 14 in the result, since the subtree of 11 is
    // finished before the next child of 10 is taken.
    EXPECT_EQ(TFolderUtils::GetSubFolderIDs(rows, 10, true), (TIntegerDynArray{10, 11, 13, 14}));
    EXPECT_EQ(TFolderUtils::GetSubFolderIDs(rows, 12, false), TIntegerDynArray{});
    // NullID as the start does not stand for the top level: its top-level rows 10 and 12 are not
    // collected, and the result holds the start itself or nothing.
    EXPECT_EQ(TFolderUtils::GetSubFolderIDs(rows, NullID, true), TIntegerDynArray{NullID});
    EXPECT_EQ(TFolderUtils::GetSubFolderIDs(rows, NullID, false), TIntegerDynArray{});
    EXPECT_TRUE(TFolderUtils::IsOneOfChildFolders(rows, 13, 10));
    EXPECT_FALSE(TFolderUtils::IsOneOfChildFolders(rows, 10, 13));
}

TEST(FolderUtilsRowsTest, HiddenAndDefaultSubtreesGetNoNodeAndCountAsPlaced)
{
    // 3 and 4 are visible themselves but hang below the hidden 2, so they share its fate. The same
    // goes for 10 below the default folder 9.
    const TFolderRows rows = {Row(1, NullID, "Work"),           Row(2, NullID, "Hidden", false),
                              Row(3, 2, "Below hidden"),        Row(4, 3, "Deeper"),
                              Row(5, 1, "Hidden child", false), Row(9, NullID, "Default", true, true),
                              Row(10, 9, "Below default")};
    struct TCase {
        bool IncludeDefault;
        bool ShowHidden;
        QStringList Expected;
    };
    const TCase cases[] = {
        {false, false, {"Work"}},
        {true, false, {"Work", "Default", "Below default"}},
        {false, true, {"Work", "Hidden child", "Hidden", "Below hidden", "Deeper"}},
        {true, true, {"Work", "Hidden child", "Hidden", "Below hidden", "Deeper", "Default", "Below default"}},
    };
    for (const TCase& c : cases) {
        const TFolderPlacement placement = TFolderUtils::PlaceFolders(rows, c.IncludeDefault, c.ShowHidden);
        EXPECT_EQ(PlacedNames(placement), c.Expected) << c.IncludeDefault << c.ShowHidden;
        // Leaving a subtree out on purpose must not look like failing to reach it. Otherwise a
        // repair would take 3 for an orphan and cut it off from 2 just because hidden folders are
        // not shown.
        EXPECT_TRUE(placement.Unplaced.isEmpty()) << c.IncludeDefault << c.ShowHidden;
        // The default folder is reported even when it gets no node itself.
        EXPECT_EQ(placement.DefaultFolderID, 9);
    }
    // each node under its parent's node
    const TFolderPlacement all = TFolderUtils::PlaceFolders(rows, true, true);
    // 5 is the fifth row but the second node, because it follows its parent 1 before the next
    // top-level folder is placed.
    EXPECT_EQ(all.Nodes[1].ID, 5);
    EXPECT_EQ(all.Nodes[1].ParentID, 1);
    EXPECT_EQ(all.Nodes[0].ParentID, NullID);
}

// The last argument of FolderLessThan is the default folder's id, here 2. Its name would sort
// first, so its place at the end can come from the id alone.
TEST(FolderUtilsRowsTest, TheDefaultFolderGoesLastAndNamesIgnoreLetterCase)
{
    struct TNamed {
        QString Name;
        int32_t ID;
    };
    QList<TNamed> folders = {{QStringLiteral("Zeta"), 1},   {QStringLiteral("aaa default"), 2},
                             {QStringLiteral("apple"), 3},  {QStringLiteral("Banana"), 4},
                             {QStringLiteral("APPLE2"), 5}, {QStringLiteral("banana split"), 6}};
    for (const QLocale& locale : {QLocale(QLocale::C), QLocale(QLocale::German, QLocale::Germany)}) {
        // The default locale belongs to the whole process. It is remembered here, replaced for the
        // sort and put back before the checks, so that later tests do not run under the German
        // one.
        const QLocale before;
        QLocale::setDefault(locale);
        std::stable_sort(folders.begin(), folders.end(), [](const TNamed& A, const TNamed& B) {
            return TFolderUtils::FolderLessThan(A.Name, A.ID, B.Name, B.ID, 2);
        });
        QLocale::setDefault(before);
        QStringList names;
        for (const TNamed& folder : folders)
            names << folder.Name;
        EXPECT_EQ(names, (QStringList{"apple", "APPLE2", "Banana", "banana split", "Zeta", "aaa default"}))
            << locale.name().toStdString();
    }
}

// Works on the stored folders. The fixture's own groups are dropped after the file is open, so the
// repair meets the default folders and the rows a test inserts.
class FolderUtilsFileTest : public TFolderTreeFileTest {
protected:
    void SetUp() override
    {
        TFolderTreeFileTest::SetUp();
        DropFixtureGroups();
    }
};

TEST_F(FolderUtilsFileTest, AnOrphanChainTakesTwoPassesEachSaved)
{
    // 105 under the missing 199, 103 under 105
    InsertFolder(105, QStringLiteral("Five"), 199);
    // The smallest id is cut loose first, so pass one makes 103 top-level although its parent 105
    // exists. 105 still names the missing 199 and needs a second pass. This is why both lose their
    // parents and the ids are reported in the order 103, 105.
    InsertFolder(103, QStringLiteral("Three"), 105);
    TIntegerDynArray repaired;
    const TFolderPlacement placement = TFolderUtils::PlaceAndRepairFolders(ContactKind, true, false, &repaired);
    EXPECT_EQ(repaired, (TIntegerDynArray{103, 105}));
    EXPECT_EQ(StoredParent(103), NullID);
    EXPECT_EQ(StoredParent(105), NullID);
    EXPECT_TRUE(placement.Unplaced.isEmpty());
    EXPECT_TRUE(PlacedNames(placement).contains(QStringLiteral("Three")));
    EXPECT_TRUE(PlacedNames(placement).contains(QStringLiteral("Five")));

    // a whole tree needs no repair
    repaired.clear();
    // Reads the file again, so an empty result shows that the first call stored its repairs and
    // did not just correct the rows in memory.
    TFolderUtils::PlaceAndRepairFolders(ContactKind, true, false, &repaired);
    EXPECT_TRUE(repaired.isEmpty());
}

// Cutting one link is enough to open a cycle. The other folder keeps its stored parent and hangs
// below the one that was chosen.
TEST_F(FolderUtilsFileTest, OfFoldersNamingEachOtherOneBecomesTopLevel)
{
    struct TCase {
        const char* Name;
        bool WithChain;
        int32_t Expected;
        int32_t Other;
    };
    const TCase cases[] = {{"a tie goes to the lower id", false, 110, 120},
                           {"the flatter forest wins", true, 120, 110}};
    for (const TCase& c : cases) {
        // Takes away the rows of the case before, whose ids 110 to 140 are inserted again with
        // their cyclic parents.
        Exec({QStringLiteral("DELETE FROM T_Folder WHERE C_ID >= 100")});
        InsertFolder(110, QStringLiteral("Ten"), 120);
        InsertFolder(120, QStringLiteral("Twenty"), 110);
        // With the chain, 120 on top gives three levels (120, then 110 and 130, then 140), while
        // 110 on top gives four. Without it both give two and the lower id decides.
        if (c.WithChain) {
            InsertFolder(130, QStringLiteral("Thirty"), 120);
            InsertFolder(140, QStringLiteral("Forty"), 130);
        }
        TIntegerDynArray repaired;
        TFolderUtils::PlaceAndRepairFolders(ContactKind, true, false, &repaired);
        EXPECT_EQ(repaired, TIntegerDynArray{c.Expected}) << c.Name;
        EXPECT_EQ(StoredParent(c.Expected), NullID) << c.Name;
        EXPECT_EQ(StoredParent(c.Other), c.Expected) << c.Name;
    }
}

TEST_F(FolderUtilsFileTest, AFolderThatIsItsOwnParentBecomesTopLevel)
{
    InsertFolder(150, QStringLiteral("Loop"), 150);
    EXPECT_EQ(TFolderUtils::GetSubFolderIDs(ContactKind, 150, true), TIntegerDynArray{150});
    // The walk up from 150 meets 150 again at once and has to end without having found the default
    // folder.
    EXPECT_FALSE(TFolderUtils::IsOneOfChildFolders(ContactKind, 150, DefaultContactFolder()));
    TIntegerDynArray repaired;
    TFolderUtils::PlaceAndRepairFolders(ContactKind, true, false, &repaired);
    EXPECT_EQ(repaired, TIntegerDynArray{150});
    EXPECT_EQ(StoredParent(150), NullID);
}

// Both switches are off, so none of the four inserted folders gets a node. The stored parents are
// read back to prove that being left out is not taken for damage and written to the file.
TEST_F(FolderUtilsFileTest, HiddenAndDefaultSubtreesAreNotRepaired)
{
    const int32_t defaultFolder = DefaultContactFolder();
    InsertFolder(160, QStringLiteral("Hidden"), NullID, false);
    InsertFolder(161, QStringLiteral("Below hidden"), 160);
    InsertFolder(170, QStringLiteral("Below default"), defaultFolder);
    InsertFolder(171, QStringLiteral("Deeper"), 170);
    TIntegerDynArray repaired;
    const TFolderPlacement placement = TFolderUtils::PlaceAndRepairFolders(ContactKind, false, false, &repaired);
    EXPECT_TRUE(repaired.isEmpty());
    EXPECT_TRUE(PlacedNames(placement).isEmpty());
    EXPECT_EQ(placement.DefaultFolderID, defaultFolder);
    EXPECT_EQ(StoredParent(161), 160);
    EXPECT_EQ(StoredParent(170), defaultFolder);
    EXPECT_EQ(StoredParent(171), 170);
}

TEST_F(FolderUtilsFileTest, AnswersAboutFolderIDsOfTheFile)
{
    const int32_t defaultFolder = DefaultContactFolder();
    ASSERT_NE(defaultFolder, NullID);
    InsertFolder(180, QStringLiteral("Family"), defaultFolder);
    InsertFolder(181, QStringLiteral("Cousins"), 180);
    // A folder of another kind, 5, and top-level. It serves as the one that must not be found
    // below the contacts' default folder.
    InsertFolder(182, QStringLiteral("Notes group"), NullID, true, 5);
    EXPECT_TRUE(TFolderUtils::IsDefaultFolder(ContactKind, defaultFolder));
    EXPECT_FALSE(TFolderUtils::IsDefaultFolder(ContactKind, 180));
    EXPECT_FALSE(TFolderUtils::IsDefaultFolder(ContactKind, NullID));
    // An id is the default folder for its own kind and not for another one, so the kind has to
    // match too.
    EXPECT_FALSE(TFolderUtils::IsDefaultFolder(5, defaultFolder));
    EXPECT_EQ(TFolderUtils::GetSubFolderIDs(ContactKind, defaultFolder, false), (TIntegerDynArray{180, 181}));
    EXPECT_TRUE(TFolderUtils::IsOneOfChildFolders(ContactKind, 181, defaultFolder));
    EXPECT_FALSE(TFolderUtils::IsOneOfChildFolders(ContactKind, 182, defaultFolder));
    EXPECT_EQ(TFolderUtils::GetFolderIDOfAllInfos(), NullID);
}

// The repair of a damaged tree on a shared file: a user who may edit groups
// stores it; one who may not (the database refuses her the write) sees the
// folder at the top all the same, and the file stays as it was.
class FolderUtilsSharedFileTest : public TMultiUserFileTest {
protected:
    void SetUp() override
    {
        TMultiUserFileTest::SetUp();
        RegisterRecordUnits();
        TUserRightsRecord readOnly(TUserRightsRecord::DefaultCommonUserRights());
        readOnly.SetCanEditData(false);
        // The rights are changed before anybody logs in, so ALICE's login in the test already
        // finds them.
        AdminExec({QStringLiteral("UPDATE T_User SET C_Rights = %1 WHERE C_Name = 'ALICE'").arg(readOnly.Value())});
    }
    void TearDown() override
    {
        // The test closes the file itself after each user. The file is still open here when a test
        // ends early between login and close.
        if (DBFile().Active())
            DBFile().Close({}, false, false);
        UnregisterRecordUnits();
        TMultiUserFileTest::TearDown();
    }
};

TEST_F(FolderUtilsSharedFileTest, OnlyAUserWhoMayEditGroupsStoresTheRepairOfADamagedTree)
{
    const struct {
        const char* User;
        bool Stored;
    } cases[] = {{"ALICE", false}, {"BOB", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.User);
        // Gives each user the same damage, a folder that is its own parent. Such a row satisfies a
        // foreign key on the parent, because the row it names exists.
        AdminExec({QStringLiteral("DELETE FROM T_Folder WHERE C_ID = 150"),
                   QStringLiteral("INSERT INTO T_Folder (C_ID, C_CreationTime, C_LastModificationTime, C_GUID, "
                                  "C_ParentID, C_InfoTypeID, C_Order, C_Name, C_IsDefault) VALUES (150, "
                                  "'2020-01-01', '2020-01-01', '{LOOP}', 150, 1, 150, 'Loop', 0)")});
        LoginAs(QLatin1String(c.User));
        TIntegerDynArray repaired;
        const TFolderPlacement placement = TFolderUtils::PlaceAndRepairFolders(1, true, false, &repaired);
        // The repair is reported to both users alike, so this list tells what was placed at the
        // top and not what was stored. The stored parent has to be read separately.
        EXPECT_EQ(repaired, TIntegerDynArray{150});
        EXPECT_TRUE(placement.Unplaced.isEmpty());
        EXPECT_TRUE(PlacedNames(placement).contains(QStringLiteral("Loop")));
        // COALESCE turns a top-level folder into 0. BOB's repair therefore reads 0, and ALICE's
        // unsaved one still reads 150.
        EXPECT_EQ(AdminScalar(QStringLiteral("SELECT COALESCE(C_ParentID, 0) FROM T_Folder WHERE C_ID = 150")).toInt(),
                  c.Stored ? 0 : 150);
        DBFile().Close({}, false, false);
    }
}

} // namespace
