// The order and visibility of the navigation pane's buttons in the user
// options: reading the stored lists (malformed ones give the defaults),
// stepping through the order and writing the lists back.

#include "NavigationPaneOptions.h"
#include "Options.h"
#include "OptionsTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Drives the navigation pane options through their stored texts. Store puts an index list and a
// visibility list into the TOptions singleton, a TNavigationPaneOptions built afterwards takes its
// state from them, and the checks read it back through the getters or the texts it produces. A
// list has one part for each of twelve kinds, in kind order, and a higher index stands earlier in
// the pane. So a test has to store its lists before it builds the options object it checks.
class NavigationPaneOptionsTest : public TInstallationTest {
protected:
    static void Store(const QString& AIndexInfo, const QString& AVisibleInfo)
    {
        TOptions::Sole()->SetNavBarPanelIndexInfo(AIndexInfo);
        TOptions::Sole()->SetNavBarPanelVisibleInfo(AVisibleInfo);
    }
    // The kinds by descending index (the pane's order).
    static QList<TNavBarPanelKind> Order(const TNavigationPaneOptions& AOptions)
    {
        QList<TNavBarPanelKind> kinds(AllNavBarPanelKinds().begin(), AllNavBarPanelKinds().end());
        // The sort is stable, so kinds that share an index stay in kind order and the result is
        // the same on each run.
        std::stable_sort(kinds.begin(), kinds.end(), [&](TNavBarPanelKind A, TNavBarPanelKind B) {
            return AOptions.GetNavBarPanelIndex(A) > AOptions.GetNavBarPanelIndex(B);
        });
        return kinds;
    }
    static QList<TNavBarPanelKind> DefaultOrder()
    {
        return QList<TNavBarPanelKind>(AllNavBarPanelKinds().begin(), AllNavBarPanelKinds().end());
    }
};

const QString AllVisible = QStringLiteral("1,1,1,1,1,1,1,1,1,1,1,1");

} // namespace

TEST_F(NavigationPaneOptionsTest, MalformedIndexListsGiveTheDefaultOrder)
{
    const struct {
        const char* Name;
        const char* Stored;
        bool Default;
    } rows[] = {
        {"missing", "", true},
        {"eleven parts", "10,11,9,8,7,6,5,4,3,2,1", true},
        {"thirteen parts", "10,11,9,8,7,6,5,4,3,2,1,0,12", true},
        {"a part that is not a number", "10,11,9,8,7,x,5,4,3,2,1,0", true},
        {"an empty part", "10,11,9,8,7,,5,4,3,2,1,0", true},
        {"twelve numbers", "10,11,9,8,7,6,5,4,3,2,1,0", false},
    };
    // Comparing the order alone would accept any falling numbers, so the default rows also check
    // each index: 11 - kind gives 11 for Today (0) and 0 for the recycle bin (11).
    for (const auto& row : rows) {
        Store(QString::fromLatin1(row.Stored), AllVisible);
        const TNavigationPaneOptions options;
        if (row.Default) {
            EXPECT_EQ(Order(options), DefaultOrder()) << row.Name;
            for (TNavBarPanelKind kind : AllNavBarPanelKinds())
                EXPECT_EQ(options.GetNavBarPanelIndex(kind), 11 - static_cast<int>(kind)) << row.Name;
        } else {
            QList<TNavBarPanelKind> expected = DefaultOrder();
            // The well-formed row gives the first kind 10 and the second 11, so just these two
            // change places.
            expected.swapItemsAt(0, 1);
            EXPECT_EQ(Order(options), expected) << row.Name;
        }
    }
}

TEST_F(NavigationPaneOptionsTest, OnlyAOneShowsAButtonAndOtherCountsShowEveryButton)
{
    const struct {
        const char* Name;
        const char* Stored;
        const char* Visible; // as stored back
    } rows[] = {
        {"a 2 hides", "1,2,1,1,1,1,1,1,1,1,1,0", "1,0,1,1,1,1,1,1,1,1,1,0"},
        {"other texts hide", "1,yes,true,1,1,1,1,1,1,1, 1,1", "1,0,0,1,1,1,1,1,1,1,0,1"},
        {"eleven parts: every button", "0,0,0,0,0,0,0,0,0,0,0", "1,1,1,1,1,1,1,1,1,1,1,1"},
        {"missing: every button", "", "1,1,1,1,1,1,1,1,1,1,1,1"},
    };
    for (const auto& row : rows) {
        Store(QString(), QString::fromLatin1(row.Stored));
        const TNavigationPaneOptions options;
        EXPECT_EQ(options.VisibleInfo(), QString::fromLatin1(row.Visible)) << row.Name;
    }
    // The second part belongs to Calendar, so its 2 hides that button while Today, the first part,
    // stays shown.
    Store(QString(), QStringLiteral("1,2,1,1,1,1,1,1,1,1,1,1"));
    EXPECT_FALSE(TNavigationPaneOptions().GetNavBarPanelVisible(TNavBarPanelKind::nbpkCalendar));
    EXPECT_TRUE(TNavigationPaneOptions().GetNavBarPanelVisible(TNavBarPanelKind::nbpkToday));
}

TEST_F(NavigationPaneOptionsTest, SaveWritesBothListsInKindOrderAndTheyReadBack)
{
    {
        // The inner block ends this object before the checks, which then see what Save left in
        // TOptions.
        TNavigationPaneOptions options;
        // Today and Calendar trade their default 11 and 10, which keeps the twelve indexes
        // distinct.
        options.SetNavBarPanelIndex(TNavBarPanelKind::nbpkToday, 10);
        options.SetNavBarPanelIndex(TNavBarPanelKind::nbpkCalendar, 11);
        options.SetNavBarPanelVisible(TNavBarPanelKind::nbpkRecycleBin, false);
        options.Save();
    }
    EXPECT_EQ(TOptions::Sole()->NavBarPanelIndexInfo(), QStringLiteral("10,11,9,8,7,6,5,4,3,2,1,0"));
    EXPECT_EQ(TOptions::Sole()->NavBarPanelVisibleInfo(), QStringLiteral("1,1,1,1,1,1,1,1,1,1,1,0"));
    // Reads the key itself, to show that Save's text also reaches the ini file object under View.
    EXPECT_EQ(TOptions::Sole()->IniFile().ReadString(QStringLiteral("View"), QStringLiteral("NavBarPanelIndexInfo"),
                                                     QString()),
              QStringLiteral("10,11,9,8,7,6,5,4,3,2,1,0"));
    const TNavigationPaneOptions again;
    EXPECT_EQ(again.GetNavBarPanelIndex(TNavBarPanelKind::nbpkCalendar), 11);
    EXPECT_FALSE(again.GetNavBarPanelVisible(TNavBarPanelKind::nbpkRecycleBin));
}

TEST_F(NavigationPaneOptionsTest, StepsThroughTheOrderByIndex)
{
    Store(QStringLiteral("10,11,9,8,7,6,5,4,3,2,1,0"), AllVisible);
    const TNavigationPaneOptions options;
    // The stepping calls take the starting kind in this variable and put the kind found into it,
    // so each step below starts where the last one ended.
    TNavBarPanelKind kind = TNavBarPanelKind::nbpkCalendar;
    // Calendar (11) is first: nothing before it; Today (10) follows
    EXPECT_FALSE(options.GetPrevNavBarPanelKind(kind));
    EXPECT_EQ(kind, TNavBarPanelKind::nbpkCalendar);
    ASSERT_TRUE(options.GetNextNavBarPanelKind(kind));
    EXPECT_EQ(kind, TNavBarPanelKind::nbpkToday);
    ASSERT_TRUE(options.GetNextNavBarPanelKind(kind));
    EXPECT_EQ(kind, TNavBarPanelKind::nbpkContacts);
    ASSERT_TRUE(options.GetPrevNavBarPanelKind(kind));
    EXPECT_EQ(kind, TNavBarPanelKind::nbpkToday);
    kind = TNavBarPanelKind::nbpkRecycleBin;
    EXPECT_FALSE(options.GetNextNavBarPanelKind(kind));
    EXPECT_EQ(kind, TNavBarPanelKind::nbpkRecycleBin);

    EXPECT_TRUE(options.GetNavBarPanelKindByPanelIndex(0, kind));
    EXPECT_EQ(kind, TNavBarPanelKind::nbpkRecycleBin);
    // Valid indexes run from 0 to 11; a lookup outside them returns false and leaves the caller's
    // kind alone.
    EXPECT_FALSE(options.GetNavBarPanelKindByPanelIndex(12, kind));
    EXPECT_FALSE(options.GetNavBarPanelKindByPanelIndex(-1, kind));
    EXPECT_EQ(kind, TNavBarPanelKind::nbpkRecycleBin);
}

TEST_F(NavigationPaneOptionsTest, ARepeatedIndexAnswersTheFirstKindInKindOrder)
{
    // Today, Calendar and the seventh kind all hold 5. Repeats do not make a list malformed: under
    // the default order index 5 would give the seventh kind, not Today.
    Store(QStringLiteral("5,5,9,8,7,6,5,4,3,2,1,0"), AllVisible);
    const TNavigationPaneOptions options;
    TNavBarPanelKind kind = TNavBarPanelKind::nbpkSearch;
    ASSERT_TRUE(options.GetNavBarPanelKindByPanelIndex(5, kind));
    EXPECT_EQ(kind, TNavBarPanelKind::nbpkToday);
}
