// The stand-in navigators of the navigation pane and the placeholder pages,
// as the main window's registry hands them out, with a listener that records
// what it is asked.

#include "AdvancedFindNavigatorFram.h"
#include "CalendarFrm.h"
#include "CalendarNavigatorFram.h"
#include "Event.h"
#include "InfoTypes.h"
#include "NavigatorFactory.h"
#include "RecordsRegistration.h"
#include "RecycleBinNavigatorFram.h"
#include "StandInInfoViewFrm.h"
#include "StandInNavigatorFram.h"
#include "TodayFrm.h"
#include "ViewsUIRegistration.h"
#include "WorkPageFormRegistry.h"
#include "qvTypes.h"

#include <QLabel>
#include <QListWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Plays the main window for a navigator under test. It notes what it is asked in the order it is
// asked, and really creates the page when the class has no info class, so a test can look at both
// the requests and the page itself.
class TRecordingListener : public IWorkPageNavigatorListener {
public:
    QStringList Classes;
    QStringList Captions;
    int Shown = 0;
    // Owns the page made last. The pointer handed back to the navigator stays valid until another
    // page replaces this one or the listener goes.
    std::unique_ptr<QWidget> Page;
    IWorkPageForm* ShowWorkPageOfClass(TWorkPageFormClass APageClass) override
    {
        Classes << (APageClass ? APageClass->ClassName() : QStringLiteral("<none>"));
        if (!APageClass || APageClass->GetInfoClass())
            return nullptr; // record lists need an open file
        // The page is created without a parent, which leaves Page as its single owner.
        IWorkPageForm* page = APageClass->CreateWorkPage(nullptr);
        Page.reset(page->WorkPageWidget());
        return page;
    }
    void WorkPageShown() override { ++Shown; }
    IWorkPageForm* CurrWorkPage() const override { return nullptr; }
    IWorkPageNavigator* GetActiveWorkPageNavigator() override { return nullptr; }
    bool CheckCurrWorkPageData(QString&) override { return true; }
    void SaveCurrWorkPageData() override {}
    void SetCurrWorkPageCaption(const QString& ACaption) override { Captions << ACaption; }
};

class StandInNavigatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // the navigators list the record kinds registered
        FRegisteredKinds = !TInfoTypeMgr::GetInfoClass(1);
        // Kind 1 stands for the whole set: if it is already there, the kinds were registered
        // outside this fixture, and they are neither registered twice nor taken away in TearDown.
        if (FRegisteredKinds)
            RegisterRecordUnits();
        RegisterViewUIUnits();
    }
    void TearDown() override
    {
        // The forms go before the record kinds they show, the reverse of the order in SetUp.
        UnregisterStandInInfoViewForms();
        if (FRegisteredKinds)
            UnregisterRecordUnits();
    }
    bool FRegisteredKinds = false;
    // Makes the navigator of a group through the registry, as a plain widget without a parent, so
    // the caller owns it. The tests reach its interfaces by dynamic_cast.
    std::unique_ptr<QWidget> Make(const QString& AGroup)
    {
        const TNavBarPanelInfo* info = FindNavBarPanelInfo(AGroup);
        EXPECT_NE(info, nullptr);
        return std::unique_ptr<QWidget>(TWorkPageFormRegistry::CreateNavigator(*info, nullptr));
    }
};

} // namespace

TEST_F(StandInNavigatorTest, TodayAndCalendarHaveTheirOwnNavigatorAndPages)
{
    struct Case {
        const char* Group;
        const char* Class;
        const char* Caption;
        TWorkPageKind Kind;
    };
    for (const Case& c : {Case{"pnlToday", "TTodayForm", "Today", TWorkPageKind::wpkToday},
                          Case{"pnlCalendars", "TCalendarForm", "Calendar", TWorkPageKind::wpkCalendar}}) {
        std::unique_ptr<QWidget> widget = Make(QLatin1String(c.Group));
        auto* navigator = dynamic_cast<IWorkPageNavigator*>(widget.get());
        ASSERT_NE(navigator, nullptr);
        // the two groups' own navigator stands instead of the stand-in
        EXPECT_NE(dynamic_cast<TCalendarsNavigatorFrame*>(widget.get()), nullptr);
        TRecordingListener listener;
        navigator->SetListener(&listener);
        EXPECT_EQ(navigator->GetListener(), &listener);
        // One activation has to end in exactly one request for a page class, one caption and one
        // WorkPageShown call; a second call of any of them would fail the comparisons below.
        navigator->ActivateWorkPage();
        EXPECT_EQ(listener.Classes, QStringList{QLatin1String(c.Class)});
        EXPECT_EQ(listener.Captions, QStringList{QLatin1String(c.Caption)});
        EXPECT_EQ(listener.Shown, 1);
        ASSERT_TRUE(listener.Page);
        // Adding 1 to the pointer skips the leading T: for "TTodayForm" the expected object name
        // is "TodayForm".
        EXPECT_EQ(listener.Page->objectName(), QLatin1String(c.Class + 1));
        if (QLatin1String(c.Class) == QLatin1String("TCalendarForm"))
            EXPECT_NE(dynamic_cast<TCalendarForm*>(listener.Page.get()), nullptr);
        else
            EXPECT_NE(dynamic_cast<TTodayForm*>(listener.Page.get()), nullptr);
        // Both variables start without a value, so GetCurrWorkPage has to fill both of them.
        TWorkPageKind kind;
        int32_t id;
        dynamic_cast<IWorkPageShower*>(widget.get())->GetCurrWorkPage(kind, id);
        EXPECT_EQ(kind, c.Kind);
        // The Today page reports the event kind as well, although its page kind differs from the
        // calendar's.
        EXPECT_EQ(id, TEvent::InfoClass()->InfoTypeID());
    }
}

TEST_F(StandInNavigatorTest, SearchAndRecycleBinGroupsListTheirKindsAndOfferNoGroupCommands)
{
    // the record kinds' groups have their record navigators (InfoNavigatorFramTest);
    // the stand-ins serve the search and bin groups while their panes are not registered
    TAdvancedFindNavigatorFrame::Unregister();
    TRecycleBinNavigatorFrame::Unregister();
    struct Case {
        const char* Group;
        QList<int32_t> Kinds;
        TWorkPageKind Kind;
    };
    // Both groups are expected to list kinds 1 to 11 in ascending order; the comparison below is
    // of ordered lists, so a changed order fails too.
    const QList<Case> cases = {
        {"pnlRecycleBin", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, TWorkPageKind::wpkRecycleBin},
        {"pnlAdvancedFind", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, TWorkPageKind::wpkAdvancedFind},
    };
    for (const Case& c : cases) {
        std::unique_ptr<QWidget> widget = Make(QLatin1String(c.Group));
        auto* navigator = dynamic_cast<TStandInNavigatorFrame*>(widget.get());
        ASSERT_NE(navigator, nullptr) << c.Group;
        // The list items carry the number of their kind under Qt::UserRole; the texts are not
        // compared.
        QList<int32_t> listed;
        for (int row = 0; row < navigator->lvInfoTypes()->count(); ++row)
            listed << navigator->lvInfoTypes()->item(row)->data(Qt::UserRole).toInt();
        EXPECT_EQ(listed, c.Kinds) << c.Group;
        EXPECT_FALSE(navigator->CanNewFolder());
        EXPECT_FALSE(navigator->CanDeleteFolder());
        EXPECT_FALSE(navigator->CanSortFolders());
        EXPECT_EQ(navigator->GetCurrFolderID(), NullID);
        // a kind of the group is chosen by ShowWorkPage; one it does not list is not
        TRecordingListener listener;
        navigator->SetListener(&listener);
        navigator->ShowWorkPage(c.Kind, c.Kinds.last());
        TWorkPageKind kind;
        int32_t id;
        navigator->GetCurrWorkPage(kind, id);
        EXPECT_EQ(kind, c.Kind);
        EXPECT_EQ(id, c.Kinds.last()) << c.Group;
        // 42 is not among the listed kinds, so the choice stays at 11.
        navigator->ShowWorkPage(c.Kind, 42);
        navigator->GetCurrWorkPage(kind, id);
        EXPECT_EQ(id, c.Kinds.last()) << c.Group;
        // The listener is told about a shown page for the refused kind too, hence 2 and not 1.
        EXPECT_EQ(listener.Shown, 2);
    }
}

TEST_F(StandInNavigatorTest, TheRegistryAnswersThePageClassesAndTheRecordListsOperations)
{
    for (const char* name : {"TTodayForm", "TCalendarForm", "TWorkPageBaseForm"}) {
        TWorkPageFormClass pageClass = TWorkPageFormRegistry::GetWorkPageFormClass(QLatin1String(name));
        ASSERT_NE(pageClass, nullptr) << name;
        EXPECT_EQ(pageClass->ClassName(), QLatin1String(name));
        // A null info class marks a page that is no record list; TRecordingListener relies on the
        // same test before it creates a page.
        EXPECT_EQ(pageClass->GetInfoClass(), nullptr);
    }
    // a page that is no record list has no record-list operations
    TWorkPageFormClass base = TWorkPageFormRegistry::GetWorkPageFormClass(QStringLiteral("TWorkPageBaseForm"));
    IWorkPageForm* page = base->CreateWorkPage(nullptr);
    // Takes over the page's widget before the checks, so it is freed whichever of them fails.
    std::unique_ptr<QWidget> owner(page->WorkPageWidget());
    EXPECT_EQ(TWorkPageFormRegistry::AsInfoWorkPage(page), nullptr);
    EXPECT_EQ(TWorkPageFormRegistry::AsInfoWorkPage(nullptr), nullptr);
    UnregisterStandInNavigators();
    EXPECT_EQ(TWorkPageFormRegistry::GetWorkPageFormClass(QStringLiteral("TWorkPageBaseForm")), nullptr);
    // the Today page is its own, not a stand-in
    ASSERT_NE(TWorkPageFormRegistry::GetWorkPageFormClass(QStringLiteral("TTodayForm")), nullptr);
    EXPECT_EQ(TWorkPageFormRegistry::CreateNavigator(*FindNavBarPanelInfo(QStringLiteral("pnlToday")), nullptr),
              nullptr);
}
