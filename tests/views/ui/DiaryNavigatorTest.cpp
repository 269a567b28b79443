// The diary's navigation pane: the date-range tree (its nodes, the date
// condition with an injected today, how it grows as entries are saved, the
// remembered selection) and the navigator that switches between the date
// tree and a group pane.

#include "DateTimeCore.h"
#include "Diary.h"
#include "DiaryDateViewNavigatorFram.h"
#include "DiaryNavigatorFram.h"
#include "FileOptions.h"
#include "GeneralFileOptions.h"
#include "InfoViewDataSet.h"
#include "NavigatorIntf.h"
#include "StandInInfoViewFrm.h"
#include "ViewsTestSupport.h"
#include "XoDataGateway.h"
#include "qvConnection.h"

#include <QCoreApplication>
#include <QMenu>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Marks a node that stands for a year or a month instead of one of the predefined ranges.
constexpr auto None = TDiaryDateRangeKind::ddrkNone;

// The main window as a navigator sees it: no page is current.
class TQuietListener : public IWorkPageNavigatorListener {
public:
    // The request is only counted and no page is returned, so a test can tell that a navigator
    // asked for its page without a real page being built.
    IWorkPageForm* ShowWorkPageOfClass(TWorkPageFormClass) override
    {
        ++PagesAsked;
        return nullptr;
    }
    void WorkPageShown() override {}
    IWorkPageForm* CurrWorkPage() const override { return nullptr; }
    IWorkPageNavigator* GetActiveWorkPageNavigator() override { return nullptr; }
    // Accepts every check, so a change of selection goes through. The refusing listener further
    // down overrides just this answer.
    bool CheckCurrWorkPageData(QString&) override { return true; }
    void SaveCurrWorkPageData() override {}
    void SetCurrWorkPageCaption(const QString&) override {}
    int PagesAsked = 0;
};

// A group pane that records what reaches it; its one group is selected.
class TFakeGroupPane : public QWidget, public IInfoNavigator, public IWorkPageShower {
public:
    // The owner becomes the Qt parent and deletes the pane, so tests keep a plain pointer that is
    // valid only as long as that owner lives.
    explicit TFakeGroupPane(QWidget* AOwner) : QWidget(AOwner) { setObjectName(QStringLiteral("FakeGroupPane")); }
    IWorkPageNavigatorListener* GetListener() override { return Listener; }
    void SetListener(IWorkPageNavigatorListener* AListener) override { Listener = AListener; }
    // Shares its counter with ShowWorkPage, so a test can demand exactly one activation whichever
    // of the two calls the navigator uses.
    void ActivateWorkPage() override { ++Activated; }
    void ShowWorkPage(TWorkPageKind, int32_t) override { ++Activated; }
    void GetCurrWorkPage(TWorkPageKind& AKind, int32_t& AInfoTypeID) override
    {
        AKind = TWorkPageKind::wpkInfo;
        AInfoTypeID = InfoTypeID;
    }
    void SetInfoTypeID(int32_t AInfoTypeID) override { InfoTypeID = AInfoTypeID; }
    int32_t GetCurrFolderID() override { return SelectedFolder; }
    // Differs from the 0 that the navigator reports in the date view, so the result tells which of
    // the two answered.
    int GetFolderSortKind() override { return 1; }
    void SetFolderSortKind(int) override {}
    bool GetShowHiddenFolders() override { return false; }
    void SetShowHiddenFolders(bool) override {}
    void SetFolderPopupMenu(QMenu* AMenu) override { Menu = AMenu; }
    // This and the other Can functions say yes throughout. When the navigator says no although
    // this pane exists, the refusal is the navigator's own.
    bool CanNewFolder() override { return true; }
    bool CanNewSubFolder() override { return true; }
    bool CanDeleteFolder() override { return true; }
    bool CanToggleFolderHidden() override { return true; }
    bool CanRenameFolder() override { return true; }
    bool CanMoveFolderUp() override { return true; }
    bool CanMoveFolderDown() override { return true; }
    bool CanMoveFolderTo() override { return true; }
    bool CanExpandAllFolders() override { return true; }
    bool CanCollapseAllFolders() override { return true; }
    bool CanSortFolders() override { return true; }
    void NewFolder() override { ++NewFolders; }
    void NewSubFolder() override {}
    void DeleteFolder() override {}
    void ToggleFolderHidden() override {}
    void RenameFolder() override {}
    void MoveFolderUp() override {}
    void MoveFolderDown() override {}
    void MoveFolderTo() override {}
    void ExpandAllFolders() override {}
    void CollapseAllFolders() override {}

    IWorkPageNavigatorListener* Listener = nullptr;
    QMenu* Menu = nullptr;
    // Starts as NullID, so a different value later proves that the navigator passed its info type
    // on.
    int32_t InfoTypeID = NullID;
    // A made-up group key that differs from NullID. Seeing 77 come out of the navigator shows that
    // it asked this pane.
    int32_t SelectedFolder = 77;
    int Activated = 0;
    int NewFolders = 0;
};

// The options in which the view kind and the last selected range, year and month are remembered.
// The tests read them to see what a pane or navigator has stored.
TGeneralFileOptions* General()
{
    return TFileOptions::Sole()->GeneralFileOptionsObj();
}

// Saves an entry and returns its key, which is all a test needs to recycle it later. The save also
// makes an open pane add the entry's year and month.
int32_t NewDiary(TDateTime ADate, const QString& ATitle)
{
    auto diary = TDiary::Create(NullID, false);
    diary->SetDate(ADate);
    diary->SetTitle(ATitle);
    diary->Save();
    return diary->Key();
}

// The texts of a node's children.
QStringList ChildTexts(QTreeWidgetItem* ANode)
{
    QStringList texts;
    // A null node ends the loop at once and gives an empty list, so a missing node shows up as a
    // failed comparison and not as a crash.
    for (int i = 0; ANode && i < ANode->childCount(); ++i)
        texts << ANode->child(i)->text(0);
    return texts;
}

// Lets the connection write the date, so the expected conditions use the same date format as the
// database in use and no format is spelled out in the tests.
QString Sql(TDateTime ADate)
{
    return TXoDataGateway::GetConn()->DateTimeToSQL(ADate);
}

// Gives each test an empty diary, a fixed date and a known starting selection. The options changed
// for this are kept in the four fields and put back afterwards.
class DiaryNavigatorTest : public TViewsFileTest {
protected:
    void SetUp() override
    {
        TViewsFileTest::SetUp();
        // each test starts with an empty diary
        RecycleAllDiaries();
        // today is 10 March 2020, at noon
        SetClock([] { return EncodeDate(2020, 3, 10) + 0.5; });
        // The remembered options have to be read before the lines below overwrite them, or
        // TearDown would restore the test's values instead of the former ones.
        FKind = General()->DiaryViewKind();
        FRange = General()->DiaryViewLastSelectedDateRangeKind();
        FYear = General()->DiaryViewLastSelectedYear();
        FMonth = General()->DiaryViewLastSelectedMonth();
        // Set before any pane is made, because a new pane or navigator starts from these options:
        // here the date view with all entries selected.
        General()->SetDiaryViewKind(TDiaryViewKind::dvkDateView);
        General()->SetDiaryViewLastSelectedDateRangeKind(TDiaryDateRangeKind::ddrkAll);
    }
    void TearDown() override
    {
        // Done while the base fixture is still up, since the options are reached through it. The
        // empty function then takes the fixed clock away.
        General()->SetDiaryViewKind(FKind);
        General()->SetDiaryViewLastSelectedDateRangeKind(FRange);
        General()->SetDiaryViewLastSelectedYear(FYear);
        General()->SetDiaryViewLastSelectedMonth(FMonth);
        SetClock({});
        TViewsFileTest::TearDown();
    }
    // Moves every diary entry of the fixture file to the recycle bin.
    static void RecycleAllDiaries()
    {
        // The keys are gathered first and the records deleted afterwards, so the data set is not
        // being walked while its records go away.
        TIntegerDynArray keys;
        {
            // The condition 1=1 holds for every record, so the list takes in whatever entries
            // there are. The inner block releases the list before the deletions start.
            TInfoViewDataSetPtr list = TInfoViewDataSet::Create(QStringLiteral("1=1"), TDiary::InfoClass(), QString());
            TDataSet* dataSet = list->DataSet();
            for (dataSet->First(); !dataSet->Eof(); dataSet->Next())
                keys << dataSet->FieldByName(QStringLiteral("C_ID")).AsInteger();
        }
        for (int32_t key : keys)
            DeleteRecord(TDiary::InfoClass(), key);
    }
    // Makes a pane without an owner, so the caller's unique_ptr deletes it. The remembered
    // selection is applied while the pane is made, so a test sets its options and early entries
    // before calling this.
    static std::unique_ptr<TDiaryDateViewNavigatorFrame> MakePane()
    {
        return std::unique_ptr<TDiaryDateViewNavigatorFrame>(TqvBaseFrame::Create<TDiaryDateViewNavigatorFrame>(nullptr));
    }

    TDiaryViewKind FKind{};
    TDiaryDateRangeKind FRange{};
    int FYear = 0;
    int FMonth = 0;
};

} // namespace

// A predefined range is stored as the plain number of its kind, and a year or month as the year
// shifted left by 16 bits with the month in the low bits. December 2019 is 2019 * 65536 + 12 =
// 132317196, and the whole year 2019 has month 0, giving 132317184. No data file is needed, hence
// no fixture.
TEST(DateRangeTreeNode, PacksRangeKindsYearsAndMonthsIntoOneValue)
{
    struct TCase {
        TDiaryDateRangeKind Kind;
        int Year, Month;
        int32_t Value;
        bool PreDefined;
    };
    const TCase cases[] = {
        {TDiaryDateRangeKind::ddrkAll, 0, 0, 1, true},
        {TDiaryDateRangeKind::ddrkLast30Days, 2020, 3, 6, true}, // the kind wins over a year
        {None, 2019, 0, 2019 << 16, false},
        {None, 2019, 12, (2019 << 16) | 12, false},
    };
    for (const TCase& c : cases) {
        TDateRangeTreeNode node;
        node.SetDateRangeInfo(TDateRangeTreeNode::MakeDateRangeInfo(c.Kind, c.Year, c.Month));
        EXPECT_EQ(node.GetDateRangeInfo(), c.Value);
        EXPECT_EQ(node.GetIsPreDefinedDateRange(), c.PreDefined);
        // The year and month are read back only for nodes without a predefined kind. In the Last
        // 30 Days case 2020 and 3 are passed in but leave no trace in the value 6.
        if (!c.PreDefined) {
            EXPECT_EQ(node.GetYear(), c.Year);
            EXPECT_EQ(node.GetMonth(), c.Month);
            EXPECT_EQ(node.GetDiaryDateRangeKind(), None);
        } else
            EXPECT_EQ(node.GetDiaryDateRangeKind(), c.Kind);
        // The node for all entries keeps image 25 when selected, while the others change from 18
        // to 19.
        const bool all = c.Kind == TDiaryDateRangeKind::ddrkAll;
        EXPECT_EQ(node.ImageIndex(), all ? 25 : 18);
        EXPECT_EQ(node.SelectedIndex(), all ? 25 : 19);
    }
}

// The clock stands at noon, yet the ranges start and end on whole days, so the time of day must be
// dropped. Today counts as one of the days: 4 to 10 March are seven, and 10 February to 10 March
// 2020 are 20 + 10 = 30, as that February has 29 days.
TEST_F(DiaryNavigatorTest, EachRangeCoversItsDaysUpToTheNextDayExclusive)
{
    struct TCase {
        TDiaryDateRangeKind Kind;
        int Year, Month;
        // To is the last day that still belongs to the range, not the day after it.
        TDateTime From, To;
    };
    const TCase cases[] = {
        {TDiaryDateRangeKind::ddrkToday, 0, 0, EncodeDate(2020, 3, 10), EncodeDate(2020, 3, 10)},
        {TDiaryDateRangeKind::ddrkCurrentMonth, 0, 0, EncodeDate(2020, 3, 1), EncodeDate(2020, 3, 31)},
        {TDiaryDateRangeKind::ddrkCurrentYear, 0, 0, EncodeDate(2020, 1, 1), EncodeDate(2020, 12, 31)},
        {TDiaryDateRangeKind::ddrkLast7Days, 0, 0, EncodeDate(2020, 3, 4), EncodeDate(2020, 3, 10)},
        {TDiaryDateRangeKind::ddrkLast30Days, 0, 0, EncodeDate(2020, 2, 10), EncodeDate(2020, 3, 10)},
        {None, 2019, 0, EncodeDate(2019, 1, 1), EncodeDate(2019, 12, 31)},
        {None, 2020, 2, EncodeDate(2020, 2, 1), EncodeDate(2020, 2, 29)},
    };
    for (const TCase& c : cases) {
        TDateRangeTreeNode node;
        node.SetDateRangeInfo(TDateRangeTreeNode::MakeDateRangeInfo(c.Kind, c.Year, c.Month));
        EXPECT_EQ(node.GetFromDate(), c.From) << static_cast<int>(c.Kind) << " " << c.Month;
        EXPECT_EQ(node.GetToDate(), c.To) << static_cast<int>(c.Kind) << " " << c.Month;
        // The condition ends before the day after To, so an entry with a time on the last day is
        // still found. The current month, for example, runs from 1 March up to but not including 1
        // April.
        EXPECT_EQ(TDiaryDateViewNavigatorFrame::GetFilterAsSQLOf(&node),
                  QStringLiteral("C_Date >= %1 AND C_Date < %2").arg(Sql(c.From), Sql(c.To + 1)));
    }
    // "Last 7 Days" on 10 March: from 4 March up to 11 March, not including it
    TDateRangeTreeNode week;
    // The kind can be used as the packed value directly, because a predefined range is stored as
    // just its number.
    week.SetDateRangeInfo(static_cast<int32_t>(TDiaryDateRangeKind::ddrkLast7Days));
    EXPECT_EQ(TDiaryDateViewNavigatorFrame::GetFilterAsSQLOf(&week),
              QStringLiteral("C_Date >= %1 AND C_Date < %2").arg(Sql(EncodeDate(2020, 3, 4)), Sql(EncodeDate(2020, 3, 11))));
}

TEST_F(DiaryNavigatorTest, AnEmptyDiaryShowsAllEntriesAndTheFiveRangesWithoutACondition)
{
    auto pane = MakePane();
    QTreeWidget* tree = pane->tvDateRange();
    // The rest of the test uses the single top node, so it stops here if the tree is built
    // differently.
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree->topLevelItem(0);
    EXPECT_EQ(root->text(0), QStringLiteral("All Diary Entries"));
    EXPECT_EQ(ChildTexts(root), (QStringList{"Today", "Current Month", "Current Year", "Last 7 Days", "Last 30 Days"}));
    EXPECT_TRUE(root->isExpanded());
    // The root is selected because SetUp stored the kind for all entries as the remembered one.
    EXPECT_EQ(pane->SelectedNode(), root);
    // All entries means no restriction, so there is neither an SQL condition nor a text describing
    // one.
    EXPECT_TRUE(pane->GetFilterAsSQL().isEmpty());
    EXPECT_TRUE(pane->GetFilterInfo().isEmpty());
}

TEST_F(DiaryNavigatorTest, SavedEntriesAddTheirYearAndMonthInOrderAndRecycledOnesKeepThem)
{
    // These two entries exist before the pane is made and are read when it is built. Those saved
    // later have to reach the open pane through their save.
    NewDiary(EncodeDate(2018, 5, 2), QStringLiteral("May"));
    const int32_t january = NewDiary(EncodeDate(2020, 1, 7), QStringLiteral("January"));
    auto pane = MakePane();
    QTreeWidgetItem* root = pane->tvDateRange()->topLevelItem(0);
    // The first five children are the predefined ranges, so the years start at index 5.
    ASSERT_EQ(ChildTexts(root).mid(5), (QStringList{"2018", "2020"}));

    // a first entry of a year between two others: the year in order, its month under it
    NewDiary(EncodeDate(2019, 7, 1), QStringLiteral("July"));
    ASSERT_EQ(ChildTexts(root).mid(5), (QStringList{"2018", "2019", "2020"}));
    // Without a month FindNode gives the year's own node. It is kept and used again below, so the
    // node must survive the later additions under it.
    TDateRangeTreeNode* year2019 = pane->FindNode(None, 2019);
    ASSERT_NE(year2019, nullptr);
    ASSERT_EQ(year2019->childCount(), 1);
    EXPECT_EQ(TDateRangeTreeNode::Cast(year2019->child(0))->GetMonth(), 7);
    // months of a year sort among themselves; an existing month adds nothing
    NewDiary(EncodeDate(2019, 3, 9), QStringLiteral("March"));
    NewDiary(EncodeDate(2019, 12, 9), QStringLiteral("December"));
    NewDiary(EncodeDate(2019, 7, 20), QStringLiteral("July again"));
    // The months are compared by number. They were saved as 7, 3, 12 and 7 again, and must come
    // out as 3, 7, 12. Sorted as text, 12 would come first.
    QStringList months;
    for (int i = 0; i < year2019->childCount(); ++i)
        months << QString::number(TDateRangeTreeNode::Cast(year2019->child(i))->GetMonth());
    EXPECT_EQ(months, (QStringList{"3", "7", "12"}));
    // a later year goes last
    NewDiary(EncodeDate(2021, 2, 1), QStringLiteral("Later"));
    EXPECT_EQ(ChildTexts(root).mid(5), (QStringList{"2018", "2019", "2020", "2021"}));

    // the recycle bin takes an entry: its month stays for the pane's life
    DeleteRecord(TDiary::InfoClass(), january);
    // This was the only entry of January 2020, so the node now stands for a month without entries.
    EXPECT_NE(pane->FindNode(None, 2020, 1), nullptr);
    // a newly built pane leaves it out
    pane.reset();
    // A new pane reads the years and months from the diary afresh. The recycled entry was also the
    // only one of 2020, so the whole year is gone and not just its January.
    auto rebuilt = MakePane();
    EXPECT_EQ(rebuilt->FindNode(None, 2020, 1), nullptr);
    EXPECT_EQ(rebuilt->FindNode(None, 2020), nullptr);
}

// The inner block ends the first pane's life before the options are read and the second pane is
// made. The choice can therefore only travel through the stored options.
TEST_F(DiaryNavigatorTest, TheSelectionIsRememberedAndChosenAgainByANewPane)
{
    NewDiary(EncodeDate(2019, 7, 1), QStringLiteral("July"));
    {
        auto pane = MakePane();
        TDateRangeTreeNode* july = pane->FindNode(None, 2019, 7);
        ASSERT_NE(july, nullptr);
        pane->SelectNode(july);
        EXPECT_EQ(pane->LastSelectedNode(), july);
        // A month's condition stops before the first day of the next month, here from 1 July up to
        // 1 August 2019.
        EXPECT_EQ(pane->GetFilterAsSQL(), QStringLiteral("C_Date >= %1 AND C_Date < %2")
                                              .arg(Sql(EncodeDate(2019, 7, 1)), Sql(EncodeDate(2019, 8, 1))));
    }
    // A month is remembered as three values: no predefined kind, the year and the month. All three
    // are needed to find the node again.
    EXPECT_EQ(General()->DiaryViewLastSelectedDateRangeKind(), None);
    EXPECT_EQ(General()->DiaryViewLastSelectedYear(), 2019);
    EXPECT_EQ(General()->DiaryViewLastSelectedMonth(), 7);
    auto again = MakePane();
    ASSERT_NE(again->SelectedNode(), nullptr);
    EXPECT_EQ(again->SelectedNode(), again->FindNode(None, 2019, 7));

    // A predefined range has to survive the same round trip by its kind alone.
    again->SelectNode(again->FindNode(TDiaryDateRangeKind::ddrkLast7Days));
    again.reset();
    EXPECT_EQ(General()->DiaryViewLastSelectedDateRangeKind(), TDiaryDateRangeKind::ddrkLast7Days);
    // The temporary pane lives until the end of this statement, so its selected node can still be
    // read in the comparison.
    EXPECT_EQ(MakePane()->SelectedNode()->GetDiaryDateRangeKind(), TDiaryDateRangeKind::ddrkLast7Days);
}

TEST_F(DiaryNavigatorTest, ARefusedPageCheckPutsTheOldSelectionBack)
{
    class TRefusingListener : public TQuietListener {
    public:
        // Refuses with an empty message, so there is a refusal but no text that would need
        // showing.
        bool CheckCurrWorkPageData(QString& AErrMsg) override
        {
            AErrMsg.clear();
            return false;
        }
    } listener;
    // Declared after the listener, so the pane is destroyed first and never holds a pointer to a
    // listener that is gone.
    auto pane = MakePane();
    pane->SetListener(&listener);
    // The node selected at the start, to which the pane must return after the refusal.
    TDateRangeTreeNode* all = pane->SelectedNode();
    pane->SelectNode(pane->FindNode(TDiaryDateRangeKind::ddrkToday));
    // Lets waiting events run before the checks, so the result also holds when the old selection
    // is put back through the event queue.
    QCoreApplication::processEvents();
    EXPECT_EQ(pane->SelectedNode(), all);
    EXPECT_EQ(pane->LastSelectedNode(), all);
}

// Replaces the real group pane by the fake one and counts how many are made, so the tests can see
// when a navigator creates its group pane and what it hands over to it.
class DiaryNavigatorFrameTest : public DiaryNavigatorTest {
protected:
    void SetUp() override
    {
        DiaryNavigatorTest::SetUp();
        // The function stores into this fixture, so it must not stay registered after the test.
        // TearDown takes it out first, before the base fixture goes.
        TDiaryNavigatorFrame::SetGroupPaneCreator([this](QWidget* AOwner) -> QWidget* {
            ++GroupPanesMade;
            LastGroupPane = new TFakeGroupPane(AOwner);
            return LastGroupPane;
        });
    }
    void TearDown() override
    {
        TDiaryNavigatorFrame::SetGroupPaneCreator({});
        DiaryNavigatorTest::TearDown();
    }
    // Makes a navigator the way the tests need it: the listener and the popup menu are set first
    // and the info type last, so both are in place when the navigator learns what it shows.
    std::unique_ptr<TDiaryNavigatorFrame> MakeNavigator()
    {
        auto navigator = std::unique_ptr<TDiaryNavigatorFrame>(TqvBaseFrame::Create<TDiaryNavigatorFrame>(nullptr));
        navigator->SetListener(&Listener);
        navigator->SetFolderPopupMenu(&Menu);
        navigator->SetInfoTypeID(TDiary::InfoClass()->InfoTypeID());
        return navigator;
    }

    // The navigator gets pointers to this listener and the menu below. Both are members of the
    // fixture and so outlive the navigators that the tests keep in local variables.
    TQuietListener Listener;
    QMenu Menu;
    int GroupPanesMade = 0;
    // Points to the pane made last and owned by its navigator's widgets, so it is not to be used
    // once that navigator is gone.
    TFakeGroupPane* LastGroupPane = nullptr;
};

TEST_F(DiaryNavigatorFrameTest, TheDateViewDisablesTheGroupCommandsButKeepsNewGroup)
{
    auto navigator = MakeNavigator();
    EXPECT_EQ(navigator->GetDiaryViewKind(), 0);
    ASSERT_NE(navigator->DateViewPane(), nullptr);
    // The group pane is not made before something needs it, so starting in the date view must not
    // have created one.
    EXPECT_EQ(GroupPanesMade, 0);
    EXPECT_EQ(navigator->GetCurrFolderID(), NullID);
    EXPECT_FALSE(navigator->HasSelectedFolder());
    EXPECT_EQ(navigator->GetFolderSortKind(), 0);
    // These commands all need a selected group, which the date view does not have.
    for (bool can : {navigator->CanNewSubFolder(), navigator->CanDeleteFolder(), navigator->CanRenameFolder(),
                     navigator->CanMoveFolderUp(), navigator->CanMoveFolderDown(), navigator->CanMoveFolderTo(),
                     navigator->CanMoveFolderToParent(NullID)})
        EXPECT_FALSE(can);
    // Creating a group needs no selected group, so it stays available here.
    EXPECT_TRUE(navigator->CanNewFolder());
    // New Group makes the group pane, hidden, and creates the group through it
    navigator->NewFolder();
    // The test must stop if no pane was made, as LastGroupPane would still be null below.
    ASSERT_EQ(GroupPanesMade, 1);
    EXPECT_EQ(LastGroupPane->NewFolders, 1);
    ASSERT_NE(navigator->GroupPaneContainer(), nullptr);
    EXPECT_TRUE(navigator->GroupPaneContainer()->isHidden());
    // The listener, the menu and the info type were set before this pane existed, so the navigator
    // must have kept them to hand them on now.
    EXPECT_EQ(LastGroupPane->Listener, &Listener);
    EXPECT_EQ(LastGroupPane->Menu, &Menu);
    EXPECT_EQ(LastGroupPane->InfoTypeID, TDiary::InfoClass()->InfoTypeID());
    // the group-bound answers stay off in the date view
    EXPECT_FALSE(navigator->CanDeleteFolder());
    EXPECT_EQ(navigator->GetCurrFolderID(), NullID);
}

TEST_F(DiaryNavigatorFrameTest, SwitchingViewsMakesEachPaneOnceKeepsItsSelectionAndRemembersTheKind)
{
    // the diary has a page class to ask the main window for
    RegisterStandInInfoViewForms();
    // The guard also runs when an ASSERT leaves the test early, so the registered forms do not
    // leak into other tests. Being declared before the navigator, it acts after the navigator is
    // destroyed.
    const auto unregister = qScopeGuard([] { UnregisterStandInInfoViewForms(); });
    NewDiary(EncodeDate(2019, 7, 1), QStringLiteral("July"));
    auto navigator = MakeNavigator();
    TDiaryDateViewNavigatorFrame* dates = navigator->DateViewPane();
    TDateRangeTreeNode* july = dates->FindNode(None, 2019, 7);
    dates->SelectNode(july);

    // the group view: made with the main window as listener and the popup menu, and shown
    navigator->SetDiaryViewKind(1);
    // Stops the test when no pane was made, since the checks below read from it.
    ASSERT_EQ(GroupPanesMade, 1);
    EXPECT_EQ(LastGroupPane->Listener, &Listener);
    EXPECT_EQ(LastGroupPane->Menu, &Menu);
    EXPECT_EQ(LastGroupPane->Activated, 1);
    EXPECT_FALSE(navigator->GroupPaneContainer()->isHidden());
    EXPECT_TRUE(dates->isHidden());
    EXPECT_EQ(General()->DiaryViewKind(), TDiaryViewKind::dvkFolderView);
    // The group key 77, the permission to delete and the sort kind 1 are the fake pane's answers,
    // so the navigator now passes these questions on.
    EXPECT_EQ(navigator->GetCurrFolderID(), 77);
    EXPECT_TRUE(navigator->CanDeleteFolder());
    EXPECT_EQ(navigator->GetFolderSortKind(), 1);
    // the same kind again changes nothing
    navigator->SetDiaryViewKind(1);
    // Still one activation, so choosing the current kind again returns without showing the page a
    // second time.
    EXPECT_EQ(LastGroupPane->Activated, 1);

    // back to dates: the same pane, its selection kept, its page shown
    const int asked = Listener.PagesAsked;
    navigator->SetDiaryViewKind(0);
    // The same pointer means that the pane was only hidden, not rebuilt, and this is how its
    // selection survives.
    EXPECT_EQ(navigator->DateViewPane(), dates);
    EXPECT_FALSE(dates->isHidden());
    EXPECT_TRUE(navigator->GroupPaneContainer()->isHidden());
    EXPECT_EQ(dates->SelectedNode(), july);
    // Going back to dates asks the main window for a page exactly once. The listener returns none,
    // and the navigator has to cope with that.
    EXPECT_EQ(Listener.PagesAsked, asked + 1);
    EXPECT_EQ(General()->DiaryViewKind(), TDiaryViewKind::dvkDateView);
    EXPECT_EQ(GroupPanesMade, 1);

    // a navigator made later starts in the remembered kind
    navigator->SetDiaryViewKind(1);
    // The first navigator is destroyed before the next one is made, so only the stored option can
    // carry the kind over.
    navigator.reset();
    auto later = MakeNavigator();
    EXPECT_EQ(later->GetDiaryViewKind(), 1);
    // Starting in the group view, the navigator has had no need of the date pane and has not made
    // it. Each of the two panes is created only on first use.
    EXPECT_EQ(later->DateViewPane(), nullptr);
}
