// The main window's navigation pane, its work pages and what happens when a
// data file opens, with fakes for the program around it (the environment:
// file kind and users, start-up page, module logins, reminders) and for the
// navigators and pages of the record views.

#include "AdvancedFindNavigatorFram.h"
#include "AppInfo.h"
#include "Exception.h"
#include "ExchangeFormRegistry.h"
#include "InfoTypes.h"
#include "Local.h"
#include "MainCommandServices.h"
#include "MainCommands.h"
#include "MainFrm.h"
#include "NavigationPaneOptions.h"
#include "NavigatorFactory.h"
#include "Options.h"
#include "RecordsRegistration.h"
#include "RecycleBinNavigatorFram.h"
#include "TestSupport.h"
#include "ViewsUIRegistration.h"
#include "WorkPageBaseFrm.h"
#include "WorkPageFormRegistry.h"
#include "WorkPageIntf.h"
#include "XoTimer.h"
#include "qvDialogAnswers.h"
#include "qvEditorServices.h"
#include "qvMultiLang.h"
#include "qvSole.h"
#include "qvNavBar.h"
#include "qvTypes.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QWindow>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <map>

namespace {

// The program around the window.
class TFakeEnvironment : public IMainFormEnvironment {
public:
    // These defaults describe an open local file with a single user. Tests change the fields
    // through FEnvironment; the window holds the same shared object, so a change made after the
    // window exists is seen at its next question.
    bool Open = true;
    bool Cloud = false;
    int32_t Users = 1;
    bool Network = false;
    // GetStartupPage hands out this pair. Opened() overwrites both with the contacts, so a test
    // that needs another start page sets them itself and then calls MakeMain() and
    // AfterOpenDBFile() directly.
    TWorkPageKind StartKind = TWorkPageKind::wpkToday;
    int32_t StartID = NullID;
    // Modules are kept as the integer values of TXoModuleKind. A module in this set is refused by
    // LoginModule, any other is let in, so an empty set means that no login fails.
    QSet<int> RefusedModules;
    QList<int> AskedModules;
    // Keeps the value of each call in order, so a test can check both the last state and the
    // number of calls: QList{true} means switched on exactly once.
    QList<bool> Reminders;
    int Tips = 0;
    // The counter is also the "started" flag: NewsCenterStarted() is true as soon as News is above
    // 0. Setting it back to 0 makes the environment look as if the centre had not been started,
    // and Ads works the same way.
    int News = 0;
    int Ads = 0;

    bool FileOpen() override { return Open; }
    bool CloudFile() override { return Cloud; }
    int32_t UserCount() override { return Users; }
    bool NetworkFile() override { return Network; }
    void GetStartupPage(TWorkPageKind& AKind, int32_t& AID) override
    {
        AKind = StartKind;
        AID = StartID;
    }
    // The question is logged before it is answered, so AskedModules also holds the refused logins.
    // Tests compare the whole list and so notice a login that is asked twice.
    bool LoginModule(TXoModuleKind AModule, QWidget*) override
    {
        AskedModules << static_cast<int>(AModule);
        return !RefusedModules.contains(static_cast<int>(AModule));
    }
    void SetRemindersActive(bool AActive) override { Reminders << AActive; }
    QWidget* VisibleReminderWindow() override { return nullptr; }
    QWidget* ShowTipOfTheDay(QWidget*) override
    {
        ++Tips;
        return nullptr;
    }
    bool NewsCenterStarted() override { return News > 0; }
    void StartNewsCenter() override { ++News; }
    bool AdCenterStarted() override { return Ads > 0; }
    void StartAdCenter() override { ++Ads; }
    void RunUsers(QWidget*) override {}
};

// A page that tells whether it may close.
class TFakePage : public TWorkPageBaseForm {
public:
    // The object name is the class name without its first letter, so "TPageTask" gives "PageTask".
    // PageName() returns this name, and the tests recognise the page in front by it.
    TFakePage(const QString& AClassName, int32_t AInfoTypeID, QWidget* AOwner)
        : TWorkPageBaseForm(AOwner), FInfoTypeID(AInfoTypeID)
    {
        // mid(1) drops the leading "T" and assumes that the name has one, which holds for the
        // "TPage..." names the fake navigator builds.
        setObjectName(AClassName.mid(1));
        FEdit = new QLineEdit(this);
        FEdit->setObjectName(QStringLiteral("edtPage"));
        PageLayout()->addWidget(FEdit);
    }
    bool MayClose = true;
    // -1 plays a list that has no data set yet. The list page returns it unchanged from
    // RecordCount(), and the status text test expects the window to turn it into "0 Item(s)".
    int Count = -1;
    int Refreshes = 0;
    QLineEdit* FEdit;
    bool CloseQuery() override { return MayClose; }
    // Counts the call and then runs the base class's refresh as well. TakeRefreshes() reads the
    // counter and sets it back, so its value is the number of refreshes since the last reading.
    void RefreshView() override
    {
        ++Refreshes;
        TWorkPageBaseForm::RefreshView();
    }
    // The calendar's answers to the print commands.
    bool Calendar = false;
    // The page does not own this object. A test that points it at a local object has to clear it
    // before that object goes, because the page lives on until the window is deleted in
    // TearDown().
    QObject* PrintComponent = nullptr;
    // One entry per question, holding the preview flag it came with. It shows that the page was
    // asked once per command and whether a preview was meant.
    QList<bool> PrintAsks;
    bool IsCalendarWorkPage() override { return Calendar; }
    QObject* GetComponentToPrint(bool APreview) override
    {
        PrintAsks << APreview;
        return PrintComponent;
    }
    // false: the pending input cannot be saved
    bool MaySave = true;
    // The message is written just when saving is refused; otherwise AErrMsg keeps what the caller
    // put in it.
    bool CheckData(QString& AErrMsg) override
    {
        if (!MaySave)
            AErrMsg = QStringLiteral("The page cannot save.");
        return MaySave;
    }

protected:
    // Protected because TFakeListPage reads and changes it as its record kind. A plain TFakePage
    // merely stores it.
    int32_t FInfoTypeID;
};

// A record list: its count and its records 1 to 9.
class TFakeListPage : public TFakePage, public IInfoWorkPageForm, public IInfoRecordNavigator {
public:
    using TFakePage::TFakePage;
    // IInfoWorkPageForm
    int32_t InfoTypeID() const override { return FInfoTypeID; }
    void SetInfoTypeID(int32_t AID) override { FInfoTypeID = AID; }
    void SetListPopupMenu(QMenu*) override {}
    void SetDetailsPopupMenu(QMenu*) override {}
    void SetInfoViewFilterInfo(IInfoViewFilterInfo*) override {}
    void SetFindInfoFoldersConditionInfo(IFindInfoFoldersConditionInfo*) override {}
    // The list is its own record navigator, so the kind it reports as a list and as a navigator
    // comes from the one field FInfoTypeID.
    IInfoRecordNavigator* InfoRecordNavigator() override { return this; }
    void AddOnSelectionChangedListener(const TMethod&) override {}
    void RemoveOnSelectionChangedListener(const TMethod&) override {}
    int RecordCount() override { return Count; }
    void UpdateGeneralViewSetting() override {}
    void CloseRichViewDialogs() override {}
    // Hands out the address of a member, which is different for each page object. The export test
    // compares this address to prove that the wizard got the rows of the page in front and not
    // some other data set.
    TObject* GetReportViewDataSet() override { return &ReportRows; }
    // stands for the list's view data set
    TObject ReportRows;
    // IInfoRecordNavigator
    int32_t GetInfoTypeID() override { return FInfoTypeID; }
    bool CanViewFirstRecord(int32_t) override { return true; }
    bool CanViewPriorRecord(int32_t) override { return true; }
    bool CanViewNextRecord(int32_t) override { return true; }
    bool CanViewLastRecord(int32_t) override { return true; }
    // The four moves are plain arithmetic on the record number: first is 1, last is 9, and next of
    // 4 is 5. There is no stop at either end, since the CanView methods answer true for any
    // record.
    int32_t ViewFirstRecord(int32_t) override { return 1; }
    int32_t ViewPriorRecord(int32_t A) override { return A - 1; }
    int32_t ViewNextRecord(int32_t A) override { return A + 1; }
    int32_t ViewLastRecord(int32_t) override { return 9; }
    void AddOnChangedListener(const TMethod&) override {}
    void RemoveOnChangedListener(const TMethod&) override {}
};

// Makes pages of one name and kind and counts them. The kind decides the type: NullID gives a
// plain TFakePage, any other a TFakeListPage. The window's access function casts to TFakeListPage,
// so a page made for NullID counts as no record list and gets neither an item count nor record
// navigation.
class TFakePageClass : public IWorkPageFormClass {
public:
    TFakePageClass(QString AName, int32_t AInfoTypeID) : FName(std::move(AName)), FInfoTypeID(AInfoTypeID) {}
    QString ClassName() const override { return FName; }
    TInfoClass GetInfoClass() const override { return nullptr; }
    IWorkPageForm* CreateWorkPage(QWidget* AOwner) const override
    {
        // Counted before the page is made. Tests read Made to tell a kept page, where the count
        // stays, from one that was made again, where it goes up by one.
        ++Made;
        if (FInfoTypeID == NullID)
            return TqvBaseForm::Create<TFakePage>(FName, FInfoTypeID, AOwner);
        return TqvBaseForm::Create<TFakeListPage>(FName, FInfoTypeID, AOwner);
    }
    // Mutable because CreateWorkPage() is const in the interface and still has to count.
    mutable int Made = 0;

private:
    QString FName;
    int32_t FInfoTypeID;
};

// The page classes the fake navigators ask for, by name.
std::map<QString, std::unique_ptr<TFakePageClass>>& PageClasses()
{
    // The classes are held by pointer, so the address PageClass() returns stays valid while more
    // entries are added. TearDown() empties the map after the window is gone, which also starts
    // the Made counters of the next test at 0.
    static std::map<QString, std::unique_ptr<TFakePageClass>> classes;
    return classes;
}

// Finds the class for a name and kind, or adds it on the first request, so repeated requests give
// the same object and its counter goes on. Navigators and tests share it: a test that passes the
// same name and kind as the navigator reads the counter of the pages really made.
TFakePageClass* PageClass(const QString& AName, int32_t AInfoTypeID)
{
    auto& classes = PageClasses();
    // The kind is part of the key, so "TPagePassword" with 7 and with 9 are two classes with
    // separate counters, although their pages carry the same object name.
    const QString key = AName + QString::number(AInfoTypeID);
    auto it = classes.find(key);
    if (it == classes.end())
        it = classes.emplace(key, std::make_unique<TFakePageClass>(AName, AInfoTypeID)).first;
    return it->second.get();
}

// A navigator that shows a page per kind of its group; tall, so it scrolls.
class TFakeNavigator : public QWidget, public IWorkPageNavigator, public IWorkPageShower {
public:
    // Takes a copy of the panel's description and picks the kind it starts with. The listener is
    // still null at this point and has to be set before ActivateWorkPage() or ShowWorkPage() is
    // called, because both end in calls on it.
    TFakeNavigator(const TNavBarPanelInfo& AInfo, QWidget* AOwner) : QWidget(AOwner), FInfo(AInfo)
    {
        setObjectName(QStringLiteral("FakeNavigator"));
        auto* layout = new QVBoxLayout(this);
        FLabel = new QLabel(AInfo.Caption, this);
        FLabel->setObjectName(QStringLiteral("lblNavigator"));
        // The test window is 600 high, so a label of at least 2000 cannot fit in the pane. That
        // gives the scroll area around the navigator a range to scroll, which the wheel test
        // relies on.
        FLabel->setMinimumHeight(2000);
        layout->addWidget(FLabel);
        // The panel's own kind comes first, then the first of its list, and NullID when it has
        // neither. A panel without a kind of its own and with the list 7, 8, 9, 10 would start on
        // 7.
        FCurrent = AInfo.InfoTypeID != NullID ? AInfo.InfoTypeID
                                              : (AInfo.InfoTypeIDs().isEmpty() ? NullID : AInfo.InfoTypeIDs().first());
    }
    QLabel* FLabel;
    // The kinds every navigator was asked to show, in order.
    static QList<int32_t>& AskedIDs()
    {
        // One list for all navigators and for the whole run of the program; TearDown() does not
        // clear it. A test that reads it clears it first.
        static QList<int32_t> ids;
        return ids;
    }
    IWorkPageNavigatorListener* GetListener() override { return FListener; }
    void SetListener(IWorkPageNavigatorListener* A) override { FListener = A; }
    // Shows the current kind's page through the listener. The class name is "TPage" plus the panel
    // name without "pnl", so "pnlTask" leads to "TPageTask". The page is shown first, then its
    // caption is set, and WorkPageShown() closes the sequence.
    void ActivateWorkPage() override
    {
        TWorkPageKind kind;
        int32_t id;
        // Both values are fetched, but just the id goes into the page class; the work page kind
        // plays no part in the choice.
        GetCurrWorkPage(kind, id);
        FListener->ShowWorkPageOfClass(PageClass(QStringLiteral("TPage") + FInfo.PanelName.mid(3), id));
        FListener->SetCurrWorkPageCaption(FInfo.Caption);
        FListener->WorkPageShown();
    }
    // Logs the kind asked for, then moves to it if the group serves it. A foreign kind or NullID
    // leaves FCurrent as it was, and the page is shown all the same: asking the group of 7 to 10
    // for 9 moves to 9, and asking it for NullID afterwards stays on 9.
    void ShowWorkPage(TWorkPageKind, int32_t AID) override
    {
        AskedIDs() << AID;
        if (AID != NullID && (AID == FInfo.InfoTypeID || FInfo.InfoTypeIDs().contains(AID)))
            FCurrent = AID;
        ActivateWorkPage();
    }
    // The work page kind follows from how the panel's navigator is created, while the id is the
    // kind last chosen. The two are independent, so a Search page can report wpkAdvancedFind
    // together with the record kind it was opened on.
    void GetCurrWorkPage(TWorkPageKind& AKind, int32_t& AID) override
    {
        switch (FInfo.CreateNavigatorKind) {
        case TCreateNavigatorKind::cnkToday:
            AKind = TWorkPageKind::wpkToday;
            break;
        case TCreateNavigatorKind::cnkCalendars:
            AKind = TWorkPageKind::wpkCalendar;
            break;
        case TCreateNavigatorKind::cnkAdvancedFind:
            AKind = TWorkPageKind::wpkAdvancedFind;
            break;
        case TCreateNavigatorKind::cnkRecycleBin:
            AKind = TWorkPageKind::wpkRecycleBin;
            break;
        // The remaining panels show records, so they report wpkInfo and are told apart by the id.
        default:
            AKind = TWorkPageKind::wpkInfo;
            break;
        }
        AID = FCurrent;
    }

private:
    TNavBarPanelInfo FInfo;
    IWorkPageNavigatorListener* FListener = nullptr;
    int32_t FCurrent = NullID;
};

// Sets up the program-wide hooks the window depends on and takes most of them back after each
// test. A test usually calls Opened() for a window on the contacts page, or MakeMain() for one
// without an opened file, and then reads the result through ActiveGroup(), PageName() and Page().
class MainFormPaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // the Go menu lists the record kinds registered
        FRegisteredKinds = !TInfoTypeMgr::GetInfoClass(1);
        // Kind 1 without a class means that the record units are not registered yet. The flag
        // remembers that this fixture registered them, and TearDown() unregisters them just in
        // that case, so units that were there before stay.
        if (FRegisteredKinds)
            RegisterRecordUnits();
        RegisterViewUIUnits();
        // the window's own behaviour: fake navigators in every group, no bin manager
        TAdvancedFindNavigatorFrame::Unregister();
        TRecycleBinNavigatorFrame::Unregister();
        // Removed before and after the test, so that neither an earlier run nor the previous test
        // leaves stored options behind. Tests that need stored values write them with
        // WriteOptions() before making the window.
        QFile::remove(TAppInfo::OptionsFile());
        FEnvironment = std::make_shared<TFakeEnvironment>();
        TMainForm::SetEnvironment(FEnvironment);
        TWorkPageFormRegistry::SetNavigatorCreator([](const TNavBarPanelInfo& AInfo, QWidget* AOwner) -> QWidget* {
            return new TFakeNavigator(AInfo, AOwner);
        });
        // the fake navigators serve every group, the diary's too
        TWorkPageFormRegistry::RegisterNavigatorCreator(TCreateNavigatorKind::cnkDiary, {});
        TWorkPageFormRegistry::SetInfoWorkPageAccess(
            [](IWorkPageForm* APage) -> IInfoWorkPageForm* { return dynamic_cast<TFakeListPage*>(APage); });
        // Message boxes and modal forms are answered with Cancel at once, so a dialog a test did
        // not expect does not stop the run waiting for a user. Tests that care about a dialog
        // replace the function.
        FAnswerer.OnMessageBox = [](const TqvMessageBoxRequest&, TModalResult& AResult) {
            AResult = mrCancel;
            return true;
        };
        FAnswerer.OnModalForm = [](QDialog&, TModalResult& AResult) {
            AResult = mrCancel;
            return true;
        };
        TqvDialogAnswers::SetAnswerer(&FAnswerer);
        // the owner of a local file may do everything
        TMainCommands::SetRightsProvider([this] { return FRights; });
    }
    // The order matters. The window goes while its page classes and the answerer still exist,
    // since closing it may still use them; after that the hooks that point into this fixture are
    // released.
    void TearDown() override
    {
        TMainCommands::SetRightsProvider({});
        // FMain is a QPointer and becomes null when the window is deleted elsewhere. Deleting null
        // does nothing, so tests may delete their window themselves.
        delete FMain.data();
        // Carries out deletions that were put off to the event loop, so pages are gone before the
        // classes that made them are cleared.
        ProcessEventsAndDeletes();
        PageClasses().clear();
        TqvDialogAnswers::SetAnswerer(nullptr);
        QFile::remove(TAppInfo::OptionsFile());
        if (FRegisteredKinds)
            UnregisterRecordUnits();
    }
    // Makes a window without opening a file and without calling show(). FMain follows the newest
    // window alone, so a test that makes several deletes the old one first; otherwise TearDown()
    // would miss it.
    TMainForm* MakeMain(bool AShowMainForm = false)
    {
        FMain = TqvBaseForm::Create<TMainForm>(AShowMainForm);
        FMain->resize(900, 600);
        return FMain;
    }
    // Replaces the whole options file, creating its folder if needed. The ASSERT ends just this
    // function, so a failed open marks the test as failed but the caller goes on.
    static void WriteOptions(const QByteArray& AText)
    {
        QDir().mkpath(QFileInfo(TAppInfo::OptionsFile()).path());
        QFile file(TAppInfo::OptionsFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(AText);
    }
    // Gives an empty string when no group is active, so a comparison with a group name fails in a
    // readable way and does not crash.
    QString ActiveGroup() const
    {
        return FMain->nbMain()->ActiveGroup() ? FMain->nbMain()->ActiveGroup()->objectName() : QString();
    }
    QString PageName() const { return FMain->CurrWorkPage()->WorkPageWidget()->objectName(); }
    // Null when the page in front is not one of the fakes, as with the empty page of a group that
    // has no navigator. Use it unchecked just where a fake page is certain to be in front.
    TFakePage* Page() const { return dynamic_cast<TFakePage*>(FMain->CurrWorkPage()); }
    // The window after the data file opened (not the first use).
    TMainForm* Opened(bool AShowMainForm = false)
    {
        // The first use of the program opens Today whatever the file asks for. Clearing the option
        // first lets the start page set below take effect.
        TOptions::Sole()->SetFirstTimeToUse(false);
        FEnvironment->StartKind = TWorkPageKind::wpkInfo;
        // Kind 1 are the contacts, whose page needs no module login, so opening adds nothing to
        // AskedModules and cannot be refused there.
        FEnvironment->StartID = 1;
        TMainForm* main = MakeMain(AShowMainForm);
        main->AfterOpenDBFile();
        return main;
    }

    bool FRegisteredKinds = false;
    // The rights provider reads this member at each question. A test can change it at any time,
    // and the window sees the change when it next applies the rights.
    TMainCommandRights FRights = TMainCommandRights::All();
    std::shared_ptr<TFakeEnvironment> FEnvironment;
    // A QPointer, so a test can check whether the window still exists after it was told to close.
    QPointer<TMainForm> FMain;
    TqvFunctionDialogAnswerer FAnswerer;
};

} // namespace

// Checks the default pane. The position in the list, the group's Tag and its place in the pane
// agree, and the same order is used by the stored index and visibility lists that later tests
// read.
TEST_F(MainFormPaneTest, ThePaneHasTheTwelveGroupsInTheirOrderWithTheirKinds)
{
    TMainForm* main = MakeMain();
    ASSERT_EQ(main->nbMain()->GroupCount(), 12);
    const QStringList names = {"pnlToday",    "pnlCalendars", "pnlContact",      "pnlEvent",
                               "pnlTask",     "pnlDiary",     "pnlNote",         "pnlStickyNote",
                               "pnlPassword", "pnlFavorite",  "pnlAdvancedFind", "pnlRecycleBin"};
    for (int i = 0; i < names.size(); ++i) {
        TqvNavBarGroup* group = main->nbMain()->Group(i);
        EXPECT_EQ(group->objectName(), names[i]);
        EXPECT_EQ(group->Tag(), i);
        EXPECT_EQ(group->Control()->objectName(), names[i] + QStringLiteral("Control"));
        // The lookup is made with the name in capitals, so it has to ignore case.
        ASSERT_NE(FindNavBarPanelInfo(names[i].toUpper()), nullptr);
    }
    EXPECT_EQ(FindNavBarPanelInfo(QStringLiteral("pnlNone")), nullptr);
    // The one group here with several record kinds: 7 to 10 all lead to the same pane group.
    EXPECT_EQ(FindNavBarPanelInfo(QStringLiteral("pnlPassword"))->InfoTypeIDs(), (QList<int32_t>{7, 8, 9, 10}));
    EXPECT_EQ(main->nbMain()->ShownLargeButtonCount(), 7); // "NavBarSplitterPosition" by default
    EXPECT_TRUE(main->nbMain()->OverflowPanel()->isVisibleTo(main));
}

// The file asks for the tasks page, kind 3, yet Today is shown, so the first use wins over the
// file's start page.
TEST_F(MainFormPaneTest, TheFirstUseShowsTodayAndTheOptionIsFalseAfterwards)
{
    FEnvironment->StartKind = TWorkPageKind::wpkInfo;
    FEnvironment->StartID = 3;
    TMainForm* main = MakeMain();
    ASSERT_TRUE(TOptions::Sole()->FirstTimeToUse());
    main->AfterOpenDBFile();
    EXPECT_EQ(ActiveGroup(), QStringLiteral("pnlToday"));
    EXPECT_EQ(PageName(), QStringLiteral("PageToday"));
    EXPECT_TRUE(main->StartupFinished());
    EXPECT_EQ(FEnvironment->Reminders, QList<bool>{true});
    EXPECT_TRUE(main->close());
    // Read after the window was closed, so the test requires that the option is cleared by then
    // and not at which step it happens.
    EXPECT_FALSE(TOptions::Sole()->FirstTimeToUse());
}

// Opens a new window for each start kind. Tasks ask for no login. Notes, kind 5, ask for theirs:
// if it is refused after the first question, the window falls back to the contacts, and the second
// question is not asked.
TEST_F(MainFormPaneTest, TheFilesStartPageAsksTheModulesLoginAndFallsBackToContacts)
{
    // Kind is the start page's record kind, and Asked is the complete list of logins expected, in
    // order.
    struct Case {
        int32_t Kind;
        int RefusedModule; // -1 none
        const char* Group;
        QList<int> Asked;
    };
    const int notes = static_cast<int>(TXoModuleKind::mkNotes);
    const int passwords = static_cast<int>(TXoModuleKind::mkPasswordManager);
    const QList<Case> cases = {
        {3, -1, "pnlTask", {}},
        {5, notes, "pnlContact", {notes}},
        {5, -1, "pnlNote", {notes, notes}}, // once for the start page, once for the group
        {9, -1, "pnlPassword", {passwords, passwords}},
        {9, passwords, "pnlContact", {passwords}},
    };
    for (const Case& c : cases) {
        FEnvironment->RefusedModules.clear();
        if (c.RefusedModule >= 0)
            FEnvironment->RefusedModules << c.RefusedModule;
        FEnvironment->AskedModules.clear();
        TOptions::Sole()->SetFirstTimeToUse(false);
        FEnvironment->StartKind = TWorkPageKind::wpkInfo;
        FEnvironment->StartID = c.Kind;
        TMainForm* main = MakeMain();
        main->AfterOpenDBFile();
        EXPECT_EQ(ActiveGroup(), QLatin1String(c.Group)) << c.Kind;
        EXPECT_EQ(FEnvironment->AskedModules, c.Asked) << c.Kind;
        // Start-up is checked on a fresh window per case, so the page and group of the previous
        // case cannot influence the next.
        delete main;
        ProcessEventsAndDeletes();
    }
}

// Opens, closes and reopens the file in one window, then opens a cloud file in a second one. The
// list of posted messages stays at three after the reopening, which shows that the background work
// is started once per window and not once per file.
TEST_F(MainFormPaneTest, TheBackgroundWorkIsPostedOnceAndNotForACloudFile)
{
    TMainForm* main = Opened(true);
    EXPECT_EQ(main->PostedMessages(), (QList<int>{4010, 4011, 4012}));
    int steps = 0;
    // Set after the file has opened but before any event has run. The posted messages are still
    // waiting at this point, so the three steps are picked up when the events are processed.
    TMainForm::SetEditInfoFormsCreationSteps([&steps] {
        return QList<std::function<void()>>{[&steps] { ++steps; }, [&steps] { ++steps; }, [&steps] { ++steps; }};
    });
    ProcessEventsAndDeletes();
    EXPECT_EQ(steps, 3); // in idle slices, after the page is on screen
    EXPECT_EQ(FEnvironment->News, 1);
    EXPECT_EQ(FEnvironment->Ads, 1);
    main->BeforeCloseDBFile();
    main->AfterOpenDBFile();
    EXPECT_EQ(main->PostedMessages().size(), 3);
    delete main;
    ProcessEventsAndDeletes();

    FEnvironment->Cloud = true;
    // The counters double as "started" flags. Without the reset, the second window would find both
    // centres running already.
    FEnvironment->News = FEnvironment->Ads = 0;
    main = Opened(true);
    // Just 4010 is required to be missing for a cloud file; the test says nothing about the other
    // two messages.
    EXPECT_FALSE(main->PostedMessages().contains(4010));
}

// Starts a long run of steps, shuts the window down in the middle and checks that the count no
// longer moves.
TEST_F(MainFormPaneTest, ShutDownStopsTheEditorsMadeAhead)
{
    int steps = 0;
    TMainForm::SetEditInfoFormsCreationSteps([&steps] {
        QList<std::function<void()>> list;
        // A thousand steps are meant to outlast the single processEvents() call below, so that the
        // creator is still running when ShutDown() is called.
        for (int i = 0; i < 1000; ++i)
            list << [&steps] { ++steps; };
        return list;
    });
    TMainForm* main = Opened(true);
    QCoreApplication::processEvents(); // the message
    ASSERT_TRUE(main->EditInfoFormsCreatorRunning());
    main->ShutDown(false, false);
    // Taken right after the shutdown. The later comparison after more event processing would show
    // any step that was still waiting in the queue.
    const int made = steps;
    EXPECT_LT(made, 1000);
    ProcessEventsAndDeletes();
    EXPECT_EQ(steps, made);
    EXPECT_FALSE(main->EditInfoFormsCreatorRunning());
}

// An executor is installed for all three cases, so the differences between them come from Cloud
// and Users alone. One user on a local file enables the command; a cloud file or a second user is
// enough to disable it.
TEST_F(MainFormPaneTest, SynchronizeNeedsOneUserAndAFileThatIsNotOnTheHostedServer)
{
    TExchangeFormRegistry::SetSynchronizeExecutor([](TXoDBFileMgr*, QWidget*) { return true; });
    struct Case {
        bool Cloud;
        int32_t Users;
        bool Enabled;
    };
    for (const Case c : {Case{false, 1, true}, Case{true, 1, false}, Case{false, 2, false}}) {
        FEnvironment->Cloud = c.Cloud;
        FEnvironment->Users = c.Users;
        TMainForm* main = Opened();
        EXPECT_EQ(main->actFileSynchronize()->isEnabled(), c.Enabled) << c.Cloud << c.Users;
        delete main;
        ProcessEventsAndDeletes();
    }
}

// The item count appears for record lists alone. Today and the calendar are plain fake pages here,
// so their count is ignored and the help text is shown in its place.
TEST_F(MainFormPaneTest, TheStatusTextTellsTheRecordCountOfARecordList)
{
    TMainForm* main = Opened();
    struct Case {
        TWorkPageKind Kind;
        int32_t ID;
        int Count;
        const char* Text;
    };
    const QList<Case> cases = {
        {TWorkPageKind::wpkInfo, 1, 3, "3 Item(s)"},
        {TWorkPageKind::wpkInfo, 3, -1, "0 Item(s)"}, // no data set yet
        {TWorkPageKind::wpkToday, NullID, 0, "For help, press F1"},
        {TWorkPageKind::wpkCalendar, NullID, 0, "For help, press F1"},
    };
    for (const Case& c : cases) {
        main->ShowWorkPage(c.Kind, c.ID);
        // The count is set after the page is in front, because the page may just have been made.
        // UpdateStatusText() is then called by hand to read the new value.
        if (TFakePage* page = Page())
            page->Count = c.Count;
        main->UpdateStatusText();
        EXPECT_EQ(main->sbMainPanel0()->text(), QLatin1String(c.Text)) << c.Text;
    }
}

// The rows run as one sequence in the same window, and that matters for kind 42: no group serves
// it, so the expected result is the Favorite group and page left by the row before.
TEST_F(MainFormPaneTest, ShowWorkPageSelectsTheGroupThatServesTheKind)
{
    TMainForm* main = Opened();
    struct Case {
        TWorkPageKind Kind;
        int32_t ID;
        const char* Group;
        const char* Page;
    };
    const QList<Case> cases = {
        {TWorkPageKind::wpkInfo, 9, "pnlPassword", "PagePassword"}, // an e-mail account
        {TWorkPageKind::wpkInfo, 4, "pnlDiary", "PageDiary"},
        {TWorkPageKind::wpkInfo, 11, "pnlFavorite", "PageFavorite"},
        {TWorkPageKind::wpkInfo, 42, "pnlFavorite", "PageFavorite"}, // no group: nothing happens
        {TWorkPageKind::wpkToday, NullID, "pnlToday", "PageToday"},
        {TWorkPageKind::wpkCalendar, NullID, "pnlCalendars", "PageCalendars"},
        {TWorkPageKind::wpkRecycleBin, 1, "pnlRecycleBin", "PageRecycleBin"},
        {TWorkPageKind::wpkAdvancedFind, 1, "pnlAdvancedFind", "PageAdvancedFind"},
        {TWorkPageKind::wpkInfo, 2, "pnlEvent", "PageEvent"},
    };
    for (const Case& c : cases) {
        main->ShowWorkPage(c.Kind, c.ID);
        EXPECT_EQ(ActiveGroup(), QLatin1String(c.Group)) << c.ID;
        EXPECT_EQ(PageName(), QLatin1String(c.Page)) << c.ID;
    }
    TWorkPageKind kind;
    int32_t id;
    // Kind 9 is the third of the password group's four kinds. Getting 9 back shows that the window
    // reports the kind chosen inside the group and not the group's first one.
    main->ShowWorkPage(TWorkPageKind::wpkInfo, 9);
    main->GetCurrWorkPage(kind, id);
    EXPECT_EQ(kind, TWorkPageKind::wpkInfo);
    EXPECT_EQ(id, 9);
    EXPECT_EQ(main->CurrInfoTypeID(), 9);
    main->ShowWorkPage(TWorkPageKind::wpkCalendar, NullID);
    EXPECT_EQ(main->CurrInfoTypeID(), 2); // events on the calendar
}

// Three pages are kept when the date changes: contacts from the opening, tasks and the calendar.
// The calendar is in front and survives as the same object; the other two are dropped.
TEST_F(MainFormPaneTest, ADateChangeKeepsOnlyTheCurrentPage)
{
    TMainForm* main = Opened();
    main->ShowWorkPage(TWorkPageKind::wpkInfo, 3);
    main->ShowWorkPage(TWorkPageKind::wpkCalendar, NullID);
    EXPECT_EQ(main->WorkPageFactory()->CachedKeys(), (QStringList{"1", "3", "Calendar"}));
    IWorkPageForm* calendar = main->CurrWorkPage();
    main->DateChanged();
    // The dropped pages may be deleted later through the event loop, so the events are processed
    // before the cache is checked.
    ProcessEventsAndDeletes();
    EXPECT_EQ(main->WorkPageFactory()->CachedKeys(), QStringList{"Calendar"});
    EXPECT_EQ(main->CurrWorkPage(), calendar);
    EXPECT_EQ(main->WorkPageFactory()->GetCalendarPage(), calendar);
    // Today was not shown in this test, so there is no such page to find. The call returns null
    // and does not make one.
    EXPECT_EQ(main->WorkPageFactory()->GetTodayPage(), nullptr);
    // returning makes the tasks page again
    main->ShowWorkPage(TWorkPageKind::wpkInfo, 3);
    // Made once before the date change and once on the return, which gives 2.
    EXPECT_EQ(PageClass(QStringLiteral("TPageTask"), 3)->Made, 2);
}

// Goes from contacts to tasks and back, first on a local file and then in network mode, where
// leaving a page gives it up.
TEST_F(MainFormPaneTest, PagesAreKeptButNotInNetworkMode)
{
    TMainForm* main = Opened();
    // A QPointer tells a kept page from a deleted one: it still points to the page in the local
    // case and has become null in the network case.
    QPointer<QWidget> contacts = main->CurrWorkPage()->WorkPageWidget();
    main->ShowWorkPage(TWorkPageKind::wpkInfo, 3);
    main->ShowWorkPage(TWorkPageKind::wpkInfo, 1);
    ProcessEventsAndDeletes();
    EXPECT_EQ(main->CurrWorkPage()->WorkPageWidget(), contacts.data());
    EXPECT_EQ(PageClass(QStringLiteral("TPageContact"), 1)->Made, 1);
    delete main;
    ProcessEventsAndDeletes();

    FEnvironment->Network = true;
    main = Opened();
    contacts = main->CurrWorkPage()->WorkPageWidget();
    main->ShowWorkPage(TWorkPageKind::wpkInfo, 3);
    main->ShowWorkPage(TWorkPageKind::wpkInfo, 1);
    ProcessEventsAndDeletes();
    EXPECT_TRUE(contacts.isNull());
    // The counter runs on over both windows, because the class map is emptied just in TearDown():
    // 1 from the local window, 1 from opening in network mode and 1 from coming back to the
    // contacts make 3.
    EXPECT_EQ(PageClass(QStringLiteral("TPageContact"), 1)->Made, 3);
    EXPECT_EQ(PageName(), QStringLiteral("PageContact"));
}

// Tries a change that the page refuses, one that the module login refuses, and one that is
// allowed. After a refusal the group, the page object and the pressed button have to agree again.
TEST_F(MainFormPaneTest, ARefusedChangeKeepsTheGroupAndThePage)
{
    TMainForm* main = Opened();
    main->show();
    IWorkPageForm* contacts = main->CurrWorkPage();
    // the page refuses to close
    Page()->MayClose = false;
    main->nbMain()->LargeButton(main->NavBarGroup(QStringLiteral("pnlTask")))->click();
    EXPECT_EQ(ActiveGroup(), QStringLiteral("pnlContact"));
    EXPECT_EQ(main->CurrWorkPage(), contacts);
    // The click went to the Tasks button, so this checks that the pressed state of the old group's
    // button has survived the refusal.
    EXPECT_TRUE(main->nbMain()->LargeButton(main->NavBarGroup(QStringLiteral("pnlContact")))->isChecked());
    // the notes' password is not given
    Page()->MayClose = true;
    // The page may close again at this point, so the login is the one thing left that can stop the
    // change.
    FEnvironment->RefusedModules << static_cast<int>(TXoModuleKind::mkNotes);
    main->nbMain()->LargeButton(main->NavBarGroup(QStringLiteral("pnlNote")))->click();
    EXPECT_EQ(ActiveGroup(), QStringLiteral("pnlContact"));
    EXPECT_EQ(main->CurrWorkPage(), contacts);
    // a group that may change
    main->nbMain()->LargeButton(main->NavBarGroup(QStringLiteral("pnlTask")))->click();
    EXPECT_EQ(ActiveGroup(), QStringLiteral("pnlTask"));
    EXPECT_EQ(PageName(), QStringLiteral("PageTask"));
    EXPECT_TRUE(main->windowTitle().startsWith(TAppInfo::ProductName()) || !main->windowTitle().isEmpty());
}

// The Search and Recycle Bin groups open on the kind of the page shown before
// them: a record list's kind, the events after the Calendar and Today (the
// new group's navigator is already the active one when they ask).
TEST_F(MainFormPaneTest, SearchAndRecycleBinOpenOnTheKindOfThePageBefore)
{
    TMainForm* main = Opened();
    struct TCase {
        TWorkPageKind Kind;
        int32_t ID;
        int32_t Expected;
    } cases[] = {{TWorkPageKind::wpkInfo, 9, 9},
                 {TWorkPageKind::wpkCalendar, NullID, 2},
                 {TWorkPageKind::wpkToday, NullID, 2},
                 {TWorkPageKind::wpkInfo, 3, 3}};
    for (const TCase& c : cases)
        for (const char* group : {"pnlAdvancedFind", "pnlRecycleBin"}) {
            main->ShowWorkPage(c.Kind, c.ID);
            // ShowWorkPage() also passes through a navigator and adds its own entry. Clearing here
            // leaves just what the click on the group causes, and the comparison below then
            // demands exactly one question.
            TFakeNavigator::AskedIDs().clear();
            main->nbMain()->LargeButton(main->NavBarGroup(QLatin1String(group)))->click();
            EXPECT_EQ(ActiveGroup(), QLatin1String(group));
            EXPECT_EQ(TFakeNavigator::AskedIDs(), QList<int32_t>{c.Expected}) << group << " after " << c.ID;
        }
    // The list is shared by all navigators of the program, so it is left empty for the tests that
    // follow.
    TFakeNavigator::AskedIDs().clear();
}

// MakeMain() is used without AfterOpenDBFile(). The refusal shows in two ways: SetActiveGroup()
// returns false, and there is still no active group.
TEST_F(MainFormPaneTest, BeforeAFileHasOpenedNoGroupChanges)
{
    TMainForm* main = MakeMain();
    EXPECT_FALSE(main->nbMain()->SetActiveGroup(main->NavBarGroup(QStringLiteral("pnlTask"))));
    EXPECT_EQ(main->nbMain()->ActiveGroup(), nullptr);
}

// Replaces the creator of SetUp() with one that gives no navigator for a single group. The group
// can still be chosen, but the page is the plain base form, the group is missing from the
// navigator names, and the current kind is NullID.
TEST_F(MainFormPaneTest, AGroupWithoutANavigatorShowsAnEmptyPageWithoutCaption)
{
    TWorkPageFormRegistry::SetNavigatorCreator([](const TNavBarPanelInfo& AInfo, QWidget* AOwner) -> QWidget* {
        if (AInfo.PanelName == QLatin1String("pnlStickyNote"))
            return nullptr;
        return new TFakeNavigator(AInfo, AOwner);
    });
    TMainForm* main = Opened();
    main->ShowWorkPage(TWorkPageKind::wpkInfo, 6);
    EXPECT_EQ(ActiveGroup(), QStringLiteral("pnlStickyNote"));
    EXPECT_EQ(PageName(), QStringLiteral("WorkPageBaseForm"));
    EXPECT_TRUE(main->CurrWorkPage()->WorkPageCaption().isEmpty());
    EXPECT_FALSE(main->NavigatorFactory()->NavigatorNames().contains(QStringLiteral("pnlStickyNote")));
    TWorkPageKind kind;
    int32_t id;
    main->GetCurrWorkPage(kind, id);
    EXPECT_EQ(id, NullID);
}

// The navigator is fetched once and used before and after the page change. It reports kind 1 on
// the contacts and NullID on Today, so it asks the page in front at each call and is not tied to
// the page it was fetched for.
TEST_F(MainFormPaneTest, RecordNavigationGoesToTheRecordListOfThePane)
{
    TMainForm* main = Opened();
    IInfoRecordNavigator* navigator = GetInfoRecordNavigator();
    EXPECT_EQ(navigator->GetInfoTypeID(), 1);
    EXPECT_EQ(navigator->ViewNextRecord(4), 5);
    main->ShowWorkPage(TWorkPageKind::wpkToday, NullID);
    EXPECT_EQ(navigator->GetInfoTypeID(), NullID);
    EXPECT_FALSE(navigator->CanViewNextRecord(4));
}

// The menu's actions and the list of page infos run side by side, so an index found in one is used
// in the other.
TEST_F(MainFormPaneTest, TheGoMenuListsThePagesAndAsksForTheModulesLogin)
{
    TMainForm* main = Opened();
    TWorkPageKindInfoDynArray infos;
    FillWorkPageKindInfos(infos);
    const QList<QAction*> actions = main->siGoto()->actions();
    ASSERT_EQ(actions.size(), infos.size());
    int notesIndex = -1;
    int tasksIndex = -1;
    for (int i = 0; i < infos.size(); ++i) {
        EXPECT_EQ(actions[i]->text(), infos[i].WorkPageCaption);
        EXPECT_TRUE(actions[i]->isCheckable());
        // Entries that stand for no record kind, such as Today, have no InfoClass, so the pointer
        // is tested before the kind is read.
        if (infos[i].InfoClass && infos[i].InfoClass->InfoTypeID() == 5)
            notesIndex = i;
        if (infos[i].InfoClass && infos[i].InfoClass->InfoTypeID() == 3)
            tasksIndex = i;
    }
    ASSERT_GE(notesIndex, 0);
    ASSERT_GE(tasksIndex, 0);
    FEnvironment->RefusedModules << static_cast<int>(TXoModuleKind::mkNotes);
    actions[notesIndex]->trigger();
    EXPECT_EQ(ActiveGroup(), QStringLiteral("pnlContact"));
    actions[tasksIndex]->trigger();
    EXPECT_EQ(ActiveGroup(), QStringLiteral("pnlTask"));
    main->UpdateGotoMenuChecks();
    // After the refused notes and the accepted tasks, exactly one entry is ticked, and it is the
    // one of the page really shown.
    for (int i = 0; i < actions.size(); ++i)
        EXPECT_EQ(actions[i]->isChecked(), i == tasksIndex) << i;
    EXPECT_EQ(actions[0]->shortcut(), QKeySequence(QStringLiteral("Ctrl+1")));
}

// The focus stays in the page's edit while the wheel turns over the navigator, so the event must
// reach the pane's scroll area from the widget under the pointer and not from the focused one.
TEST_F(MainFormPaneTest, TheWheelOverTheNavigatorScrollsItWhileThePageHasTheFocus)
{
    TMainForm* main = Opened();
    main->show();
    ProcessEventsAndDeletes();
    Page()->FEdit->setFocus();
    auto* navigator = main->NavigatorFactory()->GetNavigator(main->NavBarGroup(QStringLiteral("pnlContact")));
    ASSERT_NE(navigator, nullptr);
    auto* container = main->NavBarGroup(QStringLiteral("pnlContact"))->Control()->findChild<QScrollArea*>();
    ASSERT_NE(container, nullptr);
    QScrollBar* bar = container->verticalScrollBar();
    // Without a range the value could not change and the checks below would prove nothing.
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), 0);
    auto* label = static_cast<TFakeNavigator*>(navigator)->FLabel;
    // Sends the event straight to the label inside the navigator, without a real pointer. A delta
    // of 120 is one notch of an ordinary wheel, and a negative one scrolls down.
    auto wheel = [&](int ADelta) {
        const QPointF pos(5, 5);
        QWheelEvent event(pos, label->mapToGlobal(pos), QPoint(), QPoint(0, ADelta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(label, &event);
    };
    wheel(-120); // towards the user: down
    // One notch moves the bar by one single step, not by the several lines Qt would scroll by
    // default.
    EXPECT_EQ(bar->value(), bar->singleStep());
    wheel(120);
    EXPECT_EQ(bar->value(), 0);
    // On a desktop where the window is not activated there is no focus widget at all, so that case
    // is accepted too.
    EXPECT_TRUE(Page()->FEdit->hasFocus() || QApplication::focusWidget() == nullptr);
}

// Starts with 7 large buttons of 12 groups. The rest are small buttons in the overflow strip,
// which disappears once each group has a large one.
TEST_F(MainFormPaneTest, MoreAndFewerButtonsMoveGroupsBetweenTheButtonsAndTheStrip)
{
    TMainForm* main = MakeMain();
    TqvNavBar* pane = main->nbMain();
    EXPECT_EQ(pane->ShownLargeButtonCount(), 7);
    main->actNavBarShowMoreButtons()->trigger();
    EXPECT_EQ(pane->ShownLargeButtonCount(), 8);
    // Ten more steps from 8 would give 18, so this goes past the end on purpose; the count has to
    // stop at the 12 groups.
    for (int i = 0; i < 10; ++i)
        main->actNavBarShowMoreButtons()->trigger();
    EXPECT_EQ(pane->ShownLargeButtonCount(), 12);
    EXPECT_FALSE(pane->CanShowMoreButtons());
    EXPECT_FALSE(pane->OverflowPanel()->isVisibleTo(main));
    main->actNavBarShowFewerButtons()->trigger();
    EXPECT_EQ(pane->ShownLargeButtonCount(), 11);
    // With 11 large buttons the last group, index 11, is the one that moves to the strip: its
    // small button shows and its large one does not.
    EXPECT_TRUE(pane->SmallButton(pane->Group(11))->isVisibleTo(main));
    EXPECT_FALSE(pane->LargeButton(pane->Group(11))->isVisibleTo(main));
    main->close();
    // The number is stored when the window closes, so the next start can begin with 11.
    EXPECT_EQ(TOptions::Sole()->NavBarSplitterPosition(), 11);
}

// 3 is taken as it is and -1 shows all 12 groups. 13 is more than there are groups and -2 has no
// meaning as a count, so both fall back to the default of 7.
TEST_F(MainFormPaneTest, TheStoredNumberOfLargeButtonsIsTakenWhenItFits)
{
    for (const auto& [stored, shown] : {std::pair{3, 3}, std::pair{-1, 12}, std::pair{13, 7}, std::pair{-2, 7}}) {
        WriteOptions(QStringLiteral("[View]\nNavBarSplitterPosition=%1\n").arg(stored).toUtf8());
        TMainForm* main = MakeMain();
        EXPECT_EQ(main->nbMain()->ShownLargeButtonCount(), shown) << stored;
        delete main;
        ProcessEventsAndDeletes();
    }
}

// Distinguishes the two ways out with the option on: the close box leaves the window alive,
// minimised and not finalised, while the Exit command really ends it.
TEST_F(MainFormPaneTest, TheCloseBoxMinimisesWithMinimizeOnCloseAndExitStillCloses)
{
    WriteOptions("[General]\nMinimizeOnClose=1\n");
    TMainForm* main = MakeMain();
    main->show();
    ProcessEventsAndDeletes();
    main->SystemCommandClose(); // the window's close box
    ProcessEventsAndDeletes();
    // An ASSERT, because the lines below use the window and must not run if it was deleted.
    ASSERT_FALSE(FMain.isNull());
    EXPECT_FALSE(main->Finalized());
    EXPECT_TRUE(main->isMinimized());
    main->actFileExit()->trigger();
    EXPECT_TRUE(main->Finalized());
}

// Writes two small language files into a temporary folder, switches between them while the window
// exists and checks that the caption changes each time without a new window.
TEST_F(MainFormPaneTest, TheRecentlyVisitedRecordsCaptionFollowsTheChineseLanguages)
{
    TTestDir dir;
    const QString folder = dir.FilePath(QStringLiteral("Language"));
    QDir().mkpath(folder);
    // Writes one language file. Both files use LangID 04 and differ in the language name and the
    // SubLangIDs.
    auto write = [&folder](const char* AName, const QString& ALanguage, const char* ASubLangIDs) {
        QFile file(folder + QLatin1Char('/') + QLatin1String(AName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The text is turned into UTF-8 before it is joined to the byte order mark, because the
        // method calls come before the "+". The three mark bytes therefore go into the file
        // unchanged.
        file.write("\xEF\xBB\xBF" + QStringLiteral("[General]\r\nLanguageName=%1\r\nLangID=%2\r\nSubLangIDs=%3\r\n")
                                        .arg(ALanguage, QStringLiteral("04"), QLatin1String(ASubLangIDs))
                                        .toUtf8());
    };
    write("Chinese_Simpl.lng", QString::fromUtf8("简体中文"), "02,04");
    write("Chinese_Trad.lng", QString::fromUtf8("繁體中文"), "01,03,05");
    const QString languageIni = TqvMultiLang::LanguageIniFileName();
    // Choosing a language can change the user's language file, so its contents are kept here and
    // written back at the end. An empty result is treated as no file, which is then removed.
    const QByteArray savedChoice = ReadWholeFile(languageIni);
    TMainForm* main = MakeMain();
    EXPECT_EQ(main->actViewRecentlyVisitedRecords()->text(), QStringLiteral("Recently &Visited Records"));
    TqvMultiLang::SetLanguagePath(folder);
    TqvMultiLang* engine = TqvMultiLang::Sole();
    engine->Localize(QStringLiteral("Chinese_Simpl.lng"), false);
    EXPECT_EQ(main->actViewRecentlyVisitedRecords()->text(), QString::fromUtf8("最近访问记录(&V)"));
    engine->Localize(QStringLiteral("Chinese_Trad.lng"), false);
    EXPECT_EQ(main->actViewRecentlyVisitedRecords()->text(), QString::fromUtf8("最近訪問記錄(&V)"));
    TqvMultiLang::SetLanguagePath(QString());
    delete main;
    ProcessEventsAndDeletes();
    // Drops the shared objects after the window is gone, so that the language engine set to
    // Chinese is not carried into the next test.
    TSoleRegistry::FreeAll();
    if (savedChoice.isEmpty())
        QFile::remove(languageIni);
    else {
        QFile file(languageIni);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(savedChoice);
    }
}

// The index list has one number per group in the default order, and the numbers count from the
// bottom: 11 is the top place and 0 the last. Today has 10 and Calendar 11, so Calendar comes
// first. The visibility list uses the same group order, and its sixth entry, 0, hides the Diary.
TEST_F(MainFormPaneTest, TheStoredLayoutOrdersAndHidesTheGroups)
{
    // Calendar before Today, Diary hidden
    WriteOptions("[View]\nNavBarPanelIndexInfo=10,11,9,8,7,6,5,4,3,2,1,0\n"
                 "NavBarPanelVisibleInfo=1,1,1,1,1,0,1,1,1,1,1,1\n");
    TMainForm* main = MakeMain();
    EXPECT_EQ(main->nbMain()->Group(0)->objectName(), QStringLiteral("pnlCalendars"));
    EXPECT_EQ(main->nbMain()->Group(1)->objectName(), QStringLiteral("pnlToday"));
    EXPECT_FALSE(main->NavBarGroup(QStringLiteral("pnlDiary"))->Visible());
    EXPECT_EQ(main->nbMain()->VisibleGroupCount(), 11);
    // the order the user gives the pane is stored
    main->NavBarGroup(QStringLiteral("pnlRecycleBin"))->SetIndex(0);
    // SetIndex() counts from the top, unlike the stored list, so the Recycle Bin at place 0 is
    // stored as 11.
    main->SaveNavBarLayout();
    // The new order is Recycle Bin, Calendar, Today, Contacts and so on. Stored value = 11 minus
    // place: Today at place 2 gives 9, Calendar at 1 gives 10, Contacts at 3 gives 8, and the
    // Recycle Bin, last in the list, gives 11.
    EXPECT_EQ(TOptions::Sole()->NavBarPanelIndexInfo(), QStringLiteral("9,10,8,7,6,5,4,3,2,1,0,11"));
}

// Separates what the user chose from what is visible at the moment: visiting a hidden group shows
// it, but the stored list keeps its 0 for the Calendar, so the next window hides it again.
TEST_F(MainFormPaneTest, AHiddenGroupShownForAVisitIsStillHiddenAfterARestart)
{
    WriteOptions("[View]\nNavBarPanelIndexInfo=11,10,9,8,7,6,5,4,3,2,1,0\n"
                 "NavBarPanelVisibleInfo=1,0,1,1,1,1,1,1,1,1,1,1\n");
    TMainForm* main = Opened();
    TqvNavBarGroup* calendar = main->NavBarGroup(QStringLiteral("pnlCalendars"));
    EXPECT_FALSE(calendar->Visible());
    // Kept to show that the extra group does not change the number of large buttons.
    const int largeButtons = main->nbMain()->ShownLargeButtonCount();
    main->ShowWorkPage(TWorkPageKind::wpkCalendar, NullID);
    EXPECT_EQ(ActiveGroup(), QStringLiteral("pnlCalendars"));
    EXPECT_EQ(PageName(), QStringLiteral("PageCalendars"));
    EXPECT_TRUE(calendar->Visible()); // for the visit
    EXPECT_EQ(main->nbMain()->ShownLargeButtonCount(), largeButtons);
    delete main; // shuts down and saves the layout
    ProcessEventsAndDeletes();
    EXPECT_EQ(TOptions::Sole()->NavBarPanelVisibleInfo(), QStringLiteral("1,0,1,1,1,1,1,1,1,1,1,1"));
    main = MakeMain();
    EXPECT_FALSE(main->NavBarGroup(QStringLiteral("pnlCalendars"))->Visible());
}

// The answerer plays the user inside the modal form: it saves the changed options and returns OK,
// after which the window has to apply them to the pane it already has.
TEST_F(MainFormPaneTest, TheOptionsDialogsAnswerIsAppliedToThePane)
{
    TMainForm* main = MakeMain();
    // the dialog hides Notes and exchanges the Recycle Bin and Today
    FAnswerer.OnModalForm = [](QDialog& AForm, TModalResult& AResult) {
        if (AForm.objectName() == QLatin1String("NavigationPaneOptionsForm")) {
            TNavigationPaneOptions options;
            options.SetNavBarPanelVisible(TNavBarPanelKind::nbpkNotes, false);
            // Indexes count from the bottom here as well, so 11 puts the Recycle Bin at the top of
            // the pane and 0 puts Today at the end.
            options.SetNavBarPanelIndex(TNavBarPanelKind::nbpkRecycleBin, 11);
            options.SetNavBarPanelIndex(TNavBarPanelKind::nbpkToday, 0);
            options.Save();
        }
        AResult = mrOk;
        return true;
    };
    main->actNavBarOptions()->trigger();
    EXPECT_FALSE(main->NavBarGroup(QStringLiteral("pnlNote"))->Visible());
    EXPECT_EQ(main->nbMain()->Group(0)->objectName(), QStringLiteral("pnlRecycleBin"));
    EXPECT_EQ(main->nbMain()->Group(11)->objectName(), QStringLiteral("pnlToday"));
    // Notes is hidden now, so there are fewer groups to give large buttons to.
    EXPECT_LE(main->nbMain()->ShownLargeButtonCount(), main->nbMain()->VisibleGroupCount());
}

// ----- The commands

namespace {

// The rich-text editor of a record's comment.
class TFakeRichEdit : public QTextEdit, public IqvDBRichViewEdit {
public:
    using QTextEdit::QTextEdit;
    QWidget* RichViewEditWidget() override { return this; }
    void EditingFinished() override {}
};

// Puts back the print services a test installs.
class TPrintServicesGuard {
public:
    // Sets empty functions when the test ends, also when an ASSERT leaves it early. The installed
    // functions refer to local variables of the test and must not be called after it.
    ~TPrintServicesGuard()
    {
        TMainCommandServices::SetRichTextPrinter({});
        TMainCommandServices::SetReportBuilder({});
        TMainCommandServices::SetHtmlPrinter({});
        TMainCommandServices::SetPageReportSourcePreparer({});
        TMainCommandServices::SetSchedulerPrinter({});
    }
};

// Processes events until the condition holds, for at most 30 seconds, and returns whether it did.
// The condition is tested first, so one that is already true returns at once without processing
// events.
bool WaitFor(const std::function<bool()>& ACondition)
{
    QDeadlineTimer deadline(30000);
    while (!ACondition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

} // namespace

// The rights only hide, and what the connection hides stays hidden: after the
// file opens, on every page shown, and when a menu opens (which applies the
// rights again).
TEST_F(MainFormPaneTest, TheConnectionHidesItsCommandsOnEveryPageWhateverTheRights)
{
    // The order of the names is the order of the digits in Visible below. For the local file,
    // "101011" shows the holiday import, Restore, Save As and Import, and hides Users and Custom
    // Fields.
    const QStringList names{"actToolsImportHolidays", "actFileUsers",  "actFileRestore",
                            "actToolsCustomFields",   "actFileSaveAs", "actToolsImport"};
    const QList<std::pair<TWorkPageKind, int32_t>> pages = {
        {TWorkPageKind::wpkInfo, 1}, {TWorkPageKind::wpkToday, NullID},        {TWorkPageKind::wpkCalendar, NullID},
        {TWorkPageKind::wpkInfo, 3}, {TWorkPageKind::wpkAdvancedFind, NullID}, {TWorkPageKind::wpkRecycleBin, NullID},
        {TWorkPageKind::wpkInfo, 7}};
    struct TCase {
        const char* Name;
        bool Network;
        bool Cloud;
        bool MayImport;
        const char* Visible; // in the order of names: '1' shown, '0' hidden
    };
    const QList<TCase> cases = {
        {"local file", false, false, true, "101011"},
        {"local file, no right to import", false, false, false, "001010"},
        {"server file of an ordinary user", true, false, true, "000001"},
        {"hosted file of an ordinary user", true, true, true, "000001"},
    };
    // For each connection the same expectation is checked after opening, on seven pages and with
    // the Tools menu about to open. Without the right to import, "001010" leaves just Restore and
    // Save As of the six.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        FEnvironment->Network = c.Network;
        FEnvironment->Cloud = c.Cloud;
        // Set before the window opens, so that the first application of the rights already uses
        // them. The rights of the previous case are fully replaced.
        FRights = TMainCommandRights::All();
        FRights.CanImportData = c.MayImport;
        TMainForm* main = Opened();
        auto expectVisible = [&](const char* AWhen) {
            for (int i = 0; i < names.size(); ++i)
                EXPECT_EQ(main->Action(names[i])->isVisible(), c.Visible[i] == '1')
                    << AWhen << " " << names[i].toStdString();
        };
        expectVisible("opened");
        for (const auto& [kind, id] : pages) {
            main->ShowWorkPage(kind, id);
            ProcessEventsAndDeletes();
            expectVisible(qPrintable(QStringLiteral("on ") + PageName()));
            // Sends the signal by hand, so the rights are applied again without a menu on the
            // screen.
            emit main->siTools()->aboutToShow();
            expectVisible(qPrintable(QStringLiteral("Tools menu on ") + PageName()));
        }
        delete FMain.data();
        ProcessEventsAndDeletes();
    }
}

// Two commands may share a key as long as they are not visible together. The test collects the
// keys of the visible actions on each page and demands one owner per key, since Qt does not run
// either action when a shortcut is ambiguous.
TEST_F(MainFormPaneTest, NoKeySequenceIsOnTwoVisibleCommandsOnAnyPage)
{
    TMainForm* main = Opened();
    const QList<std::pair<TWorkPageKind, int32_t>> pages = {
        {TWorkPageKind::wpkToday, NullID},  {TWorkPageKind::wpkCalendar, NullID}, {TWorkPageKind::wpkInfo, 1},
        {TWorkPageKind::wpkInfo, 2},        {TWorkPageKind::wpkInfo, 3},          {TWorkPageKind::wpkInfo, 4},
        {TWorkPageKind::wpkInfo, 5},        {TWorkPageKind::wpkInfo, 6},          {TWorkPageKind::wpkInfo, 7},
        {TWorkPageKind::wpkAdvancedFind, NullID}, {TWorkPageKind::wpkRecycleBin, NullID}};
    for (const auto& [kind, id] : pages) {
        main->ShowWorkPage(kind, id);
        ProcessEventsAndDeletes();
        // Made anew for each page, as the visible commands change with the page.
        QMap<QString, QStringList> owners;
        for (QAction* action : main->findChildren<QAction*>())
            if (action->isVisible())
                for (const QKeySequence& key : action->shortcuts())
                    owners[key.toString()] << action->objectName();
        for (auto it = owners.cbegin(); it != owners.cend(); ++it)
            EXPECT_EQ(it.value().size(), 1) << PageName().toStdString() << " " << it.key().toStdString() << " "
                                            << it.value().join(QLatin1Char(',')).toStdString();
        // Ctrl+N, Search and Print have their one owner on every page
        for (const char* key : {"Ctrl+N", "Ctrl+Shift+F", "Ctrl+P"})
            EXPECT_EQ(owners.value(QLatin1String(key)).size(), 1) << PageName().toStdString() << " " << key;
    }
}

// The digits in the expected calls are the print command: 0 print, 1 preview, 2 page setup. In the
// editor all three go to the rich text printer. In the list, print and preview build the report
// first and then hand it on.
TEST_F(MainFormPaneTest, PrintGoesToTheFocusedRichTextEditorElseToTheReportOfThePage)
{
    TPrintServicesGuard guard;
    TMainForm* main = Opened(true);
    main->show();
    // nothing to print with: the commands stay disabled
    main->MainCommands()->alMainUpdate();
    EXPECT_FALSE(main->Action(QStringLiteral("actFilePrint"))->isEnabled());
    EXPECT_FALSE(main->Action(QStringLiteral("actFilePageSetup"))->isEnabled());

    QStringList calls;
    // The report builder returns this variable by reference to its current value, so each case can
    // choose between a real and an empty report.
    QString report = QStringLiteral("<p>report</p>");
    TMainCommandServices::SetRichTextPrinter([&](IqvDBRichViewEdit* AEditor, TPrintCommand ACommand, QWidget*) {
        calls << QStringLiteral("rich %1 %2").arg(AEditor->RichViewEditWidget()->objectName()).arg(int(ACommand));
    });
    TMainCommandServices::SetReportBuilder([&](const TReportSource& ASource, QWidget*) {
        calls << QStringLiteral("report %1").arg(ASource.InfoTypeID);
        return report;
    });
    TMainCommandServices::SetHtmlPrinter([&](TPrintCommand ACommand, const QString& AHtml, QWidget*) {
        calls << QStringLiteral("html %1 %2").arg(int(ACommand)).arg(AHtml);
    });
    // A child of the page in front, so it is deleted together with the page and needs no cleaning
    // up.
    auto* comment = new TFakeRichEdit(Page());
    comment->setObjectName(QStringLiteral("edtComment"));
    Page()->PageLayout()->addWidget(comment);
    main->activateWindow();
    // Qt reports a focus widget just while one of the program's windows is active, so the cases
    // below cannot work before this.
    ASSERT_TRUE(WaitFor([main] { return QApplication::activeWindow() == main; }));
    ProcessEventsAndDeletes();

    struct TCase {
        const char* Name;
        QWidget* Focus;
        const char* Action;
        bool EmptyReport;
        QStringList Calls;
    };
    // Page setup in the list ends in "html 2 " with nothing after the blank: no report is built
    // for it. The empty report ends after "report 1", so the HTML printer is not called with an
    // empty text.
    const QList<TCase> cases = {
        {"print in the comment", comment, "actFilePrint", false, {"rich edtComment 0"}},
        {"preview in the comment", comment, "actFilePrintPreview", false, {"rich edtComment 1"}},
        {"page setup in the comment", comment, "actFilePageSetup", false, {"rich edtComment 2"}},
        {"print in the list", Page()->FEdit, "actFilePrint", false, {"report 1", "html 0 <p>report</p>"}},
        {"preview in the list", Page()->FEdit, "actFilePrintPreview", false, {"report 1", "html 1 <p>report</p>"}},
        {"page setup in the list", Page()->FEdit, "actFilePageSetup", false, {"html 2 "}},
        // a report builder that made nothing prints nothing
        {"an empty report", Page()->FEdit, "actFilePrint", true, {"report 1"}},
    };
    for (const TCase& c : cases) {
        calls.clear();
        report = c.EmptyReport ? QString() : QStringLiteral("<p>report</p>");
        c.Focus->setFocus();
        ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == c.Focus; })) << c.Name;
        // Comes after the focus has moved, because it refreshes the commands' state and trigger()
        // does nothing on a disabled action.
        main->MainCommands()->alMainUpdate();
        QAction* action = main->Action(QLatin1String(c.Action));
        ASSERT_TRUE(action->isEnabled()) << c.Name;
        action->trigger();
        EXPECT_EQ(calls, c.Calls) << c.Name;
    }
}

// Two commands lead to the same executor. While the page refuses to save, neither reaches it, so
// runs stays 0; afterwards each runs it once, which gives 2.
TEST_F(MainFormPaneTest, SynchronizeStopsWhenThePageCannotSaveItsInput)
{
    int runs = 0;
    TExchangeFormRegistry::SetSynchronizeExecutor([&runs](TXoDBFileMgr*, QWidget*) {
        ++runs;
        // False reports that nothing was synchronised; the test needs just the count of calls.
        return false;
    });
    TMainForm* main = Opened();
    for (const bool maySave : {false, true}) {
        Page()->MaySave = maySave;
        main->Action(QStringLiteral("actFileSyncAndroid"))->trigger();
        main->actFileSynchronize()->trigger();
        EXPECT_EQ(runs, maySave ? 2 : 0) << maySave;
    }
    // The executor holds a reference to the local counter, so it is removed before the counter
    // goes.
    TExchangeFormRegistry::SetSynchronizeExecutor({});
}

// Checks the File menu's order and that the toolbar holds the very same QAction objects, so
// enabling or hiding a command acts on both places at once.
TEST_F(MainFormPaneTest, TheFileMenuAndTheToolbarShareOneActionPerCommand)
{
    TMainForm* main = Opened();
    const QStringList file = {"actFileNew",    "actFileOpen",    "actFileConnectToServer", "actFileConnectToCloudServer",
                              "actFileSaveAs", "actFileClose",   "actFilePassword",        "siFilePasswordProtection",
                              "actFileUsers",  "actFileBackup",  "actFileRestore",         "actFileSynchronize",
                              "actFileSync",   "actFilePageSetup", "actFilePrint",         "actFilePrintPreview",
                              "actFileExit"};
    QStringList shown;
    // Separators and the recent files are left out: the recent files depend on what was opened
    // before and are no fixed part of the menu.
    for (QAction* action : main->siFile()->actions())
        if (!action->isSeparator() && !action->objectName().startsWith(QLatin1String("mruliRecentFiles")))
            shown << action->objectName();
    EXPECT_EQ(shown, file);
    // the toolbar's buttons are the menu's actions, their captions without "&"
    for (const char* name : {"actFileNew", "actFileOpen", "actFilePrint", "actFilePrintPreview"}) {
        QAction* action = main->Action(QLatin1String(name));
        ASSERT_TRUE(main->tbToolbar()->actions().contains(action)) << name;
        ASSERT_TRUE(main->siFile()->actions().contains(action)) << name;
        auto* button = qobject_cast<QToolButton*>(main->tbToolbar()->widgetForAction(action));
        ASSERT_TRUE(button) << name;
        // A menu caption needs its "&" for the access key, but the button shows its text without
        // it. The action's text is checked next, to be sure that it was not stripped for both.
        EXPECT_FALSE(button->text().contains(QLatin1Char('&'))) << name;
        EXPECT_TRUE(action->text().contains(QLatin1Char('&'))) << name;
    }
    // a local file: no server password, no users, Save As; the Synchronization submenu has gone
    EXPECT_TRUE(main->Action(QStringLiteral("actFileSaveAs"))->isVisible());
    EXPECT_FALSE(main->Action(QStringLiteral("actFilePassword"))->isVisible());
    EXPECT_FALSE(main->Action(QStringLiteral("actFileUsers"))->isVisible());
    EXPECT_FALSE(main->MainCommands()->actFileSync()->menuAction()->isVisible());
    // a page that is no record list hides the record commands; a list shows them
    main->ShowWorkPage(TWorkPageKind::wpkToday, NullID);
    EXPECT_FALSE(main->Action(QStringLiteral("actEditInfoEdit"))->isVisible());
    main->ShowWorkPage(TWorkPageKind::wpkInfo, 1);
    EXPECT_TRUE(main->Action(QStringLiteral("actEditInfoEdit"))->isVisible());
}

// Takes one right away per case and checks its commands in the menu and, where they have one, on
// the toolbar.
TEST_F(MainFormPaneTest, TheRightsTakeTheirCommandsOffTheMenusAndTheToolbar)
{
    struct TCase {
        const char* Name;
        std::function<void(TMainCommandRights&)> Take;
        QStringList Hidden;
    };
    const QList<TCase> cases = {
        {"no printing", [](TMainCommandRights& R) { R.CanPrintData = false; },
         {"actFilePrint", "actFilePrintPreview", "actFilePageSetup"}},
        {"no editing", [](TMainCommandRights& R) { R.CanEditData = false; },
         {"actActionNewInfo", "actEditCut", "actEditCopy", "actEditPaste", "actEditInfoDelete"}},
    };
    for (const TCase& c : cases) {
        FRights = TMainCommandRights::All();
        c.Take(FRights);
        TMainForm* main = Opened(true);
        main->show();
        // typing in the page does not bring them back
        Page()->FEdit->setText(QStringLiteral("text"));
        // A selection gives Cut and Copy something to work on, which is the state most likely to
        // bring them back.
        Page()->FEdit->selectAll();
        main->MainCommands()->alMainUpdate();
        // Opening the menu applies the rights again, so the check below covers the state the user
        // would see.
        for (QMenu* menu : {main->siFile()})
            Q_EMIT menu->aboutToShow();
        for (const QString& name : c.Hidden) {
            QAction* action = main->Action(name);
            ASSERT_TRUE(action) << name.toStdString();
            EXPECT_FALSE(action->isVisible()) << c.Name << " " << name.toStdString();
            // widgetForAction() returns null for a command that is not on the toolbar, and such a
            // command has no button to check.
            if (QWidget* button = main->tbToolbar()->widgetForAction(action)) {
                EXPECT_FALSE(button->isVisible()) << c.Name << " " << name.toStdString();
            }
        }
        delete main;
        ProcessEventsAndDeletes();
    }
}

// On the calendar page Print, Print Preview and Page Setup hand the page's
// component to print (asked with true for the preview only) to the scheduler
// printer; when that printer takes no such component, print and preview go to
// the report and page setup to the HTML printer.
TEST_F(MainFormPaneTest, OnTheCalendarPageThePrintCommandsGoToTheSchedulerPrinterFirst)
{
    TPrintServicesGuard guard;
    TMainForm* main = Opened(true);
    main->ShowWorkPage(TWorkPageKind::wpkCalendar, NullID);
    TFakePage* page = Page();
    ASSERT_NE(page, nullptr);
    // Makes the fake page say that it is the calendar, which it does not do by itself even when
    // shown for the calendar kind.
    page->Calendar = true;
    QObject scheduler;
    scheduler.setObjectName(QStringLiteral("schdlrMain"));
    page->PrintComponent = &scheduler;
    QStringList calls;
    // The scheduler printer's answer. False means that it does not take the component, which sends
    // the command on to the next printer.
    bool takes = true;
    TMainCommandServices::SetSchedulerPrinter([&](QObject* AComponent, TPrintCommand ACommand, QWidget* AOwner) {
        calls << QStringLiteral("scheduler %1 %2 %3")
                     .arg(AComponent->objectName())
                     .arg(int(ACommand))
                     .arg(AOwner == main ? QStringLiteral("main") : QStringLiteral("other"));
        return takes;
    });
    TMainCommandServices::SetReportBuilder([&](const TReportSource&, QWidget*) {
        calls << QStringLiteral("report");
        return QStringLiteral("<p/>");
    });
    TMainCommandServices::SetHtmlPrinter(
        [&](TPrintCommand ACommand, const QString&, QWidget*) { calls << QStringLiteral("html %1").arg(int(ACommand)); });
    // Agrees without filling the source, so that the fallback to the report can go on from here.
    TMainCommandServices::SetPageReportSourcePreparer([](IWorkPageForm*, TReportMode, TReportSource&, QWidget*) {
        return true;
    });
    struct TCase {
        const char* Action;
        bool Takes;
        QStringList Calls;
        bool Preview;
    };
    // When the printer takes the component, the list ends after one call. When it does not, print
    // goes on to the report and "html 0", while page setup goes straight to "html 2" without a
    // report.
    const QList<TCase> cases = {
        {"actFilePrint", true, {"scheduler schdlrMain 0 main"}, false},
        {"actFilePrintPreview", true, {"scheduler schdlrMain 1 main"}, true},
        {"actFilePageSetup", true, {"scheduler schdlrMain 2 main"}, false},
        {"actFilePrint", false, {"scheduler schdlrMain 0 main", "report", "html 0"}, false},
        {"actFilePageSetup", false, {"scheduler schdlrMain 2 main", "html 2"}, false},
    };
    for (const TCase& c : cases) {
        calls.clear();
        page->PrintAsks.clear();
        takes = c.Takes;
        main->MainCommands()->alMainUpdate();
        QAction* action = main->Action(QLatin1String(c.Action));
        ASSERT_TRUE(action->isEnabled()) << c.Action;
        action->trigger();
        EXPECT_EQ(calls, c.Calls) << c.Action << " " << c.Takes;
        // Exactly one question per command, also in the cases where the scheduler printer
        // declines. A second question would make the list longer and fail here.
        EXPECT_EQ(page->PrintAsks, QList<bool>{c.Preview}) << c.Action;
    }
    // The component is a local object and dies at the end of this test, while the page lives until
    // TearDown().
    page->PrintComponent = nullptr;
}

// The source carries a temporary object that has to live through the report and be released on
// each way out: after printing, after a cancelled question and after an exception.
TEST_F(MainFormPaneTest, APagesReportSourceIsFreedAfterThePrintAlsoWhenItFailsOrIsCancelled)
{
    TPrintServicesGuard guard;
    TMainForm* main = Opened();
    main->ShowWorkPage(TWorkPageKind::wpkToday, NullID);
    // Watches the temporary without keeping it alive, so expired() tells whether the last owner
    // has let go.
    std::weak_ptr<void> temporary;
    QStringList calls;
    enum class TEnd { teReport, teCancel, teFailure };
    TEnd end = TEnd::teReport;
    TMainCommandServices::SetPageReportSourcePreparer(
        [&](IWorkPageForm*, TReportMode AMode, TReportSource& ASource, QWidget*) {
            calls << QStringLiteral("prepare %1").arg(int(AMode));
            // Leaves before a temporary is made, so in this case the check at the end still looks
            // at the one of the case before, which must remain released.
            if (end == TEnd::teCancel)
                return false;
            ASource.Title = QStringLiteral("Tasks: 3/2/2026 to 3/6/2026");
            auto dataSet = std::make_shared<int>(1);
            temporary = dataSet;
            // After this function returns, its own pointer is gone and the source is the owner
            // that keeps the object alive.
            ASource.Temporary = dataSet;
            return true;
        });
    TMainCommandServices::SetReportBuilder([&](const TReportSource& ASource, QWidget*) -> QString {
        calls << QStringLiteral("report ") + ASource.Title;
        // Thrown after the source was prepared, so the release has to happen while the exception
        // passes through the command.
        if (end == TEnd::teFailure)
            throw Exception(QStringLiteral("The report could not be made."));
        return QStringLiteral("<p/>");
    });
    TMainCommandServices::SetHtmlPrinter(
        [&](TPrintCommand ACommand, const QString&, QWidget*) { calls << QStringLiteral("html %1").arg(int(ACommand)); });
    struct TCase {
        const char* Name;
        TEnd End;
        QStringList Calls;
    };
    const QList<TCase> cases = {
        {"printed", TEnd::teReport, {"prepare 1", "report Tasks: 3/2/2026 to 3/6/2026", "html 1"}},
        // the question of events or tasks was cancelled: no message, no report
        {"cancelled", TEnd::teCancel, {"prepare 1"}},
        {"the report failed", TEnd::teFailure, {"prepare 1", "report Tasks: 3/2/2026 to 3/6/2026"}},
    };
    int messages = 0;
    FAnswerer.OnMessageBox = [&messages](const TqvMessageBoxRequest&, TModalResult& AResult) {
        ++messages;
        AResult = mrOk;
        return true;
    };
    for (const TCase& c : cases) {
        calls.clear();
        messages = 0;
        end = c.End;
        main->MainCommands()->alMainUpdate();
        main->Action(QStringLiteral("actFilePrintPreview"))->trigger();
        EXPECT_EQ(calls, c.Calls) << c.Name;
        // Tested right after trigger(), without processing events: the release may not wait for
        // the event loop.
        EXPECT_TRUE(temporary.expired()) << c.Name;
        // only the failure is told
        EXPECT_EQ(messages, c.End == TEnd::teFailure ? 1 : 0) << c.Name;
    }
}

namespace {

// The object names of a menu's items, a bar as "|".
QStringList MenuItems(QMenu* AMenu)
{
    QStringList items;
    for (QAction* action : AMenu->actions())
        items << (action->isSeparator() ? QStringLiteral("|") : action->objectName());
    return items;
}

// Puts the exchange layer's export wizard and update check back as found.
struct TExchangeFormsGuard {
    // Runs also when an ASSERT ends the test early, so executors that refer to the test's local
    // variables are not left behind.
    ~TExchangeFormsGuard()
    {
        TExchangeFormRegistry::SetExportExecutor({});
        TExchangeFormRegistry::SetUpdateChecker({});
    }
};

} // namespace

// Compares the complete menus including their bars, then the captions and keys of a selection of
// commands.
TEST_F(MainFormPaneTest, TheToolsAndHelpMenusListTheirCommandsInOrder)
{
    TMainForm* main = Opened();
    EXPECT_EQ(MenuItems(main->siTools()),
              (QStringList{"actToolsAdvancedFind", "actToolsGlobalSearch", "|", "actToolsImport", "actToolsExport",
                           "actToolsImportHolidays", "|", "actToolsEmptyAllDeletedInfos", "|",
                           "actToolsPasswordGenerator", "actToolsOptions", "actToolsSpellingOptions",
                           "actToolsCustomFields", "|", "siToolsLanguage"}));
    EXPECT_EQ(MenuItems(main->siHelp()),
              (QStringList{"actHelpContents", "actHelpTipOfTheDay", "|", "actHelpCheckForSoftUpdates", "|",
                           "actHelpVisitSoftwareWebsite", "actHelpOnlineHelp", "actHelpSendEmailToAuthor", "|",
                           "actHelpAbout"}));
    struct TCase {
        const char* Name;
        QString Caption;
        QKeySequence Key;
    };
    const QList<TCase> cases = {
        {"actToolsAdvancedFind", "&Search", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F)},
        {"actToolsGlobalSearch", "&Global Search", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G)},
        {"actToolsImportHolidays", "Import &Holidays...", QKeySequence()},
        {"actToolsEmptyAllDeletedInfos", "&Empty Recycle Bin", QKeySequence()},
        {"actToolsSpellingOptions", "Spelling Op&tions...", QKeySequence()},
        {"actHelpContents", "&Help", QKeySequence(Qt::Key_F1)},
        {"actHelpCheckForSoftUpdates", "Check for &Updates", QKeySequence()},
        {"actHelpSendEmailToAuthor", "&Contact Us", QKeySequence()},
    };
    for (const TCase& c : cases) {
        QAction* action = main->Action(QLatin1String(c.Name));
        ASSERT_TRUE(action) << c.Name;
        EXPECT_EQ(action->text(), c.Caption) << c.Name;
        EXPECT_EQ(action->shortcut(), c.Key) << c.Name;
    }
    // the language choice lists the languages, the one in use ticked
    const TLanguageFileInfoDynArray languages = TqvMultiLang::GetLanguageFileInfos();
    // One menu item per language file found. The number depends on the installation, so it is
    // compared with the same query and not with a fixed count.
    ASSERT_EQ(main->MainCommands()->siToolsLanguage()->actions().size(), languages.size());
    int ticked = 0;
    for (QAction* item : main->MainCommands()->siToolsLanguage()->actions())
        ticked += item->isChecked() ? 1 : 0;
    // No tick at all is accepted, two are not.
    EXPECT_LE(ticked, 1);
    // commands whose dialogs have not come stay disabled
    for (const char* name : {"actToolsImport", "actToolsEmptyAllDeletedInfos", "actToolsSpellingOptions"})
        EXPECT_FALSE(main->Action(QLatin1String(name))->isEnabled()) << name;
}

// Takes one right away per case and checks all four commands, so a right that hides too much fails
// as well as one that hides too little.
TEST_F(MainFormPaneTest, TheUsersRightsHideTheToolsCommands)
{
    struct TCase {
        const char* Name;
        // A pointer to a member of the rights, so the loop can switch off whichever right the case
        // names.
        bool TMainCommandRights::*Right;
        QStringList Hidden;
    };
    const QList<TCase> cases = {
        {"import", &TMainCommandRights::CanImportData, {"actToolsImport", "actToolsImportHolidays"}},
        {"export", &TMainCommandRights::CanExportData, {"actToolsExport"}},
        {"recycle bin", &TMainCommandRights::CanDeleteRecycleBinData, {"actToolsEmptyAllDeletedInfos"}},
    };
    const QStringList all = {"actToolsImport", "actToolsImportHolidays", "actToolsExport",
                             "actToolsEmptyAllDeletedInfos"};
    for (const TCase& c : cases) {
        FRights = TMainCommandRights::All();
        FRights.*(c.Right) = false;
        TMainForm* main = Opened();
        for (const QString& name : all)
            EXPECT_EQ(main->Action(name)->isVisible(), !c.Hidden.contains(name)) << c.Name << " " << name.toStdString();
        delete FMain.data();
        ProcessEventsAndDeletes();
    }
}

// Tries the export first with a page that cannot save and then with one that can. The first must
// not reach the wizard; the second hands over kind 1 and the main window as owner.
TEST_F(MainFormPaneTest, ExportSavesThePagesInputAndHandsTheListToTheWizard)
{
    TExchangeFormsGuard guard;
    TMainForm* main = Opened();
    // The state of a command does not follow the registry by itself, so the update is run after
    // each change of the executor.
    main->MainCommands()->alMainUpdate();
    // without the exchange layer's wizard the command is off
    EXPECT_FALSE(main->Action(QStringLiteral("actToolsExport"))->isEnabled());

    QStringList calls;
    TObject* rows = nullptr;
    TExchangeFormRegistry::SetExportExecutor([&calls, &rows](const TReportSource& ASource, QWidget* AOwner) {
        calls << QStringLiteral("export %1 %2").arg(ASource.InfoTypeID).arg(AOwner ? AOwner->objectName() : QString());
        rows = ASource.ViewDataSet;
        return true;
    });
    main->MainCommands()->alMainUpdate();
    ASSERT_TRUE(main->Action(QStringLiteral("actToolsExport"))->isEnabled());
    for (const bool maySave : {false, true}) {
        calls.clear();
        Page()->MaySave = maySave;
        main->Action(QStringLiteral("actToolsExport"))->trigger();
        EXPECT_EQ(calls, maySave ? QStringList{QStringLiteral("export 1 %1").arg(main->objectName())} : QStringList())
            << maySave;
    }
    // the wizard gets the list's own rows for its current view
    auto* list = dynamic_cast<TFakeListPage*>(Page());
    ASSERT_NE(list, nullptr);
    // The addresses are compared, so a copy or an empty data set would fail.
    EXPECT_EQ(rows, &list->ReportRows);
}

// The kind goes to the wizard by reference: the page's kind goes in and the imported one comes
// out. The fake changes it to 5, yet the window's current kind must still be the one that was
// handed in.
TEST_F(MainFormPaneTest, ImportHandsThePagesKindToTheWizard)
{
    TMainForm* main = Opened();
    struct TGuard {
        ~TGuard() { TExchangeFormRegistry::SetImportExecutor({}); }
    } guard;
    main->MainCommands()->alMainUpdate();
    // without the exchange layer's wizard the command is off
    EXPECT_FALSE(main->Action(QStringLiteral("actToolsImport"))->isEnabled());

    QStringList calls;
    // A start value that differs from the folder id expected in the call, so the last check shows
    // that the wizard was given one.
    int32_t folderHandedIn = -2;
    TExchangeFormRegistry::SetImportExecutor(
        [&](int32_t& AInfoTypeID, int32_t ADefaultFolderID, QWidget* AOwner) {
            calls << QStringLiteral("import %1 %2").arg(AInfoTypeID).arg(AOwner ? AOwner->objectName() : QString());
            folderHandedIn = ADefaultFolderID;
            AInfoTypeID = 5; // the user chose another kind
            return true;
        });
    main->MainCommands()->alMainUpdate();
    ASSERT_TRUE(main->Action(QStringLiteral("actToolsImport"))->isEnabled());
    main->Action(QStringLiteral("actToolsImport"))->trigger();
    EXPECT_EQ(calls, QStringList{QStringLiteral("import %1 %2").arg(main->CurrInfoTypeID()).arg(main->objectName())});
    EXPECT_NE(folderHandedIn, -2);
}

// Triggers each command and checks that exactly one form opens and which one. Both mobile commands
// share a single form.
TEST_F(MainFormPaneTest, ToolsAndHelpCommandsOpenTheirDialogs)
{
    TMainForm* main = Opened();
    QStringList dialogs;
    // Notes the form's name and cancels it at once, so the commands have nothing to apply.
    FAnswerer.OnModalForm = [&dialogs](QDialog& AForm, TModalResult& AResult) {
        dialogs << AForm.objectName();
        AResult = mrCancel;
        return true;
    };
    const TqvPasswordGeneratorOptions before = TOptions::Sole()->PasswordGeneratorOptions();
    struct TCase {
        const char* Action;
        QString Dialog;
    };
    const QList<TCase> cases = {
        {"actToolsPasswordGenerator", "PasswordGeneratorForm"},
        {"actToolsOptions", "OptionsForm"},
        {"actToolsImportHolidays", "ImportHolidaysForm"},
        {"actHelpAbout", "AboutForm"},
        {"actHelpForAndroid", "MobileVersionForm"},
        {"actHelpForIOS", "MobileVersionForm"},
    };
    for (const TCase& c : cases) {
        dialogs.clear();
        QAction* action = main->Action(QLatin1String(c.Action));
        ASSERT_TRUE(action) << c.Action;
        ASSERT_TRUE(action->isEnabled()) << c.Action;
        action->trigger();
        EXPECT_EQ(dialogs, QStringList{c.Dialog}) << c.Action;
    }
    // the generator's options went back unchanged after Cancel
    EXPECT_EQ(TOptions::Sole()->PasswordGeneratorOptions().PasswordLength, before.PasswordLength);
}

// Goes through the three obstacles in order. With two users the message comes first, even though
// the page would refuse as well. With one user the page's refusal stops the command silently. When
// the page agrees, the dialog opens, and cancelling it keeps the same page object.
TEST_F(MainFormPaneTest, CustomFieldsWithASecondUserConnectedChangesNothing)
{
    FEnvironment->Network = true;
    FEnvironment->Users = 2;
    TMainForm* main = Opened();
    IWorkPageForm* page = main->CurrWorkPage();
    QStringList messages;
    QStringList dialogs;
    // a refused page stops before the dialog
    Page()->MayClose = false;
    FAnswerer.OnMessageBox = [&messages](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
        messages << ARequest.Text;
        AResult = mrOk;
        return true;
    };
    FAnswerer.OnModalForm = [&dialogs](QDialog& AForm, TModalResult& AResult) {
        dialogs << AForm.objectName();
        AResult = mrCancel;
        return true;
    };
    main->Action(QStringLiteral("actToolsCustomFields"))->trigger();
    EXPECT_EQ(messages, QStringList{QStringLiteral(
                            "Cannot set custom fields because other users have connected to the file. You could do "
                            "it after other users exit the program.")});
    EXPECT_TRUE(dialogs.isEmpty());
    EXPECT_EQ(main->CurrWorkPage(), page);

    messages.clear();
    // The user count is asked again at the next trigger, so no new window is needed.
    FEnvironment->Users = 1;
    main->Action(QStringLiteral("actToolsCustomFields"))->trigger();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(dialogs.isEmpty());
    // the manager closed without a change: the page stays
    Page()->MayClose = true;
    main->Action(QStringLiteral("actToolsCustomFields"))->trigger();
    EXPECT_EQ(dialogs, QStringList{QStringLiteral("CustomFieldManagerForm")});
    EXPECT_EQ(main->CurrWorkPage(), page);
}

// The command is off until a checker is installed. The address it receives is compared with the
// one TLocal gives, so the test does not depend on the address itself.
TEST_F(MainFormPaneTest, TheUpdateCheckGoesToTheExchangeLayerWithTheLatestVersionAddress)
{
    TExchangeFormsGuard guard;
    TMainForm* main = Opened();
    main->MainCommands()->alMainUpdate();
    EXPECT_FALSE(main->Action(QStringLiteral("actHelpCheckForSoftUpdates"))->isEnabled());
    QStringList urls;
    TExchangeFormRegistry::SetUpdateChecker([&urls](const QString& AURL, QWidget*) { urls << AURL; });
    main->MainCommands()->alMainUpdate();
    main->Action(QStringLiteral("actHelpCheckForSoftUpdates"))->trigger();
    EXPECT_EQ(urls, QStringList{TLocal::Sole()->LatestVerInfoFileURL()});
}

// The setter returns the function it replaces, which is put back at the end. The last check shows
// that the command follows the service in both directions, on when it is there and off when it has
// gone.
TEST_F(MainFormPaneTest, SpellingOptionsWaitForTheSpellCheckerThenOpenIt)
{
    TMainForm* main = Opened();
    QAction* options = main->Action(QStringLiteral("actToolsSpellingOptions"));
    main->MainCommands()->alMainUpdate();
    EXPECT_FALSE(options->isEnabled());
    QList<QWidget*> owners;
    const auto previous = TMainCommandServices::SetSpellingOptions([&owners](QWidget* AOwner) { owners << AOwner; });
    main->MainCommands()->alMainUpdate();
    EXPECT_TRUE(options->isEnabled());
    options->trigger();
    EXPECT_EQ(owners, QList<QWidget*>{main});
    TMainCommandServices::SetSpellingOptions(previous);
    main->MainCommands()->alMainUpdate();
    EXPECT_FALSE(options->isEnabled());
}

// The service is installed, the command is triggered three times, and the service is put back. The
// question comes before the emptier runs, and an exception from the emptier ends as a message.
TEST_F(MainFormPaneTest, EmptyRecycleBinWaitsForTheManagerAsksFirstAndShowsAFailure)
{
    TMainForm* main = Opened();
    QAction* empty = main->Action(QStringLiteral("actToolsEmptyAllDeletedInfos"));
    main->MainCommands()->alMainUpdate();
    EXPECT_FALSE(empty->isEnabled());
    int runs = 0;
    bool fail = false;
    const auto previous = TMainCommandServices::SetRecycleBinEmptier([&] {
        // Counted before the exception, so the failing run is included in the expected 2.
        ++runs;
        if (fail)
            throw Exception(QStringLiteral("The bin stays as it was."));
    });
    main->MainCommands()->alMainUpdate();
    EXPECT_TRUE(empty->isEnabled());
    QStringList texts;
    // Used up one per question. The fourth box is the error message; the list is empty by then, so
    // it gets OK.
    QList<TModalResult> answers = {mrNo, mrYes, mrYes};
    TqvFunctionDialogAnswerer answerer;
    answerer.OnMessageBox = [&](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
        texts << ARequest.Text;
        AResult = answers.isEmpty() ? mrOk : answers.takeFirst();
        return true;
    };
    {
        // Replaces the fixture's answerer, which cancels everything, for this block alone.
        TqvScopedDialogAnswerer scope(&answerer);
        empty->trigger(); // No: nothing happens
        EXPECT_EQ(runs, 0);
        empty->trigger(); // Yes: emptied
        EXPECT_EQ(runs, 1);
        fail = true;
        empty->trigger(); // Yes, and the manager fails: the error is shown
        EXPECT_EQ(runs, 2);
    }
    const QString question =
        QStringLiteral("Are you sure you want to empty all deleted information in the recycle bin?");
    // Three questions and one error make four texts. The error comes last because just the third
    // run fails.
    EXPECT_EQ(texts, (QStringList{question, question, question, QStringLiteral("The bin stays as it was.")}));
    TMainCommandServices::SetRecycleBinEmptier(previous);
    main->MainCommands()->alMainUpdate();
    EXPECT_FALSE(empty->isEnabled());
}

namespace {

// The kept pages by key, and how often each refreshed since the last call.
std::map<QString, int> TakeRefreshes(TMainForm* AMain)
{
    // Reading also sets the counters back to 0, so two calls in a row give zeros the second time.
    // Calling it and ignoring the result is the way to forget the refreshes caused by showing
    // pages.
    std::map<QString, int> counts;
    for (const QString& key : AMain->WorkPageFactory()->CachedKeys())
        if (auto* page = dynamic_cast<TFakePage*>(AMain->WorkPageFactory()->CachedPage(key))) {
            counts[key] = page->Refreshes;
            page->Refreshes = 0;
        }
    return counts;
}

// The desktop notes' refresh counted, the one registered put back.
struct TDesktopNotesCounter {
    int Count = 0;
    // Installing the counter and remembering the one before happen in one step when the object is
    // made. The installed function refers to this object, so it must stay in place until its
    // destructor puts the old one back.
    TMainCommandServices::TDesktopStickyNotesRefresher Previous =
        TMainCommandServices::SetDesktopStickyNotesRefresher([this] { ++Count; });
    ~TDesktopNotesCounter() { TMainCommandServices::SetDesktopStickyNotesRefresher(Previous); }
};

} // namespace

// The wizard reports the imported kind, and the window refreshes the kept pages that show it,
// whether they are in front or not. The expected maps name each kept page, so a needless refresh
// fails too.
TEST_F(MainFormPaneTest, AnImportRefreshesThePagesKeptBehindThatShowTheImportedRecords)
{
    TMainForm* main = Opened();
    struct TGuard {
        ~TGuard() { TExchangeFormRegistry::SetImportExecutor({}); }
    } guard;
    TDesktopNotesCounter desktopNotes;
    // The executor returns this as the kind the user chose, so the cases can import other kinds
    // than the one of the page in front.
    int32_t imported = NullID;
    TExchangeFormRegistry::SetImportExecutor([&imported](int32_t& AInfoTypeID, int32_t, QWidget*) {
        AInfoTypeID = imported;
        return true;
    });
    // kept: contacts, events, tasks, Today, calendar; the tasks page in front
    for (const auto& [kind, id] : std::initializer_list<std::pair<TWorkPageKind, int32_t>>{
             {TWorkPageKind::wpkInfo, 1}, {TWorkPageKind::wpkInfo, 2}, {TWorkPageKind::wpkToday, NullID},
             {TWorkPageKind::wpkCalendar, NullID}, {TWorkPageKind::wpkInfo, 3}})
        main->ShowWorkPage(kind, id);
    ASSERT_EQ(PageName(), QStringLiteral("PageTask"));
    // Showing the pages may have refreshed them, so the counters are emptied before the first
    // case.
    TakeRefreshes(main);
    struct TCase {
        int32_t Imported;
        std::map<QString, int> Refreshed;
        int DesktopNotes;
    };
    const QList<TCase> cases = {
        // tasks: the page in front, Today and the calendar
        {3, {{"1", 0}, {"2", 0}, {"3", 1}, {"Today", 1}, {"Calendar", 1}}, 0},
        // contacts: their page, the events (birthdays), Today and the calendar
        {1, {{"1", 1}, {"2", 1}, {"3", 0}, {"Today", 1}, {"Calendar", 1}}, 0},
        {2, {{"1", 0}, {"2", 1}, {"3", 0}, {"Today", 1}, {"Calendar", 1}}, 0},
        // desktop notes: no page kept shows them, their windows are rebuilt
        {6, {{"1", 0}, {"2", 0}, {"3", 0}, {"Today", 0}, {"Calendar", 0}}, 1},
        {4, {{"1", 0}, {"2", 0}, {"3", 0}, {"Today", 0}, {"Calendar", 0}}, 0},
    };
    for (const TCase& c : cases) {
        imported = c.Imported;
        desktopNotes.Count = 0;
        main->MainCommands()->alMainUpdate();
        main->Action(QStringLiteral("actToolsImport"))->trigger();
        // The page in front must show 1 and not 2 for its own kind: it belongs to the kept pages
        // as well and may not be refreshed once for each reason.
        EXPECT_EQ(TakeRefreshes(main), c.Refreshed) << c.Imported;
        EXPECT_EQ(desktopNotes.Count, c.DesktopNotes) << c.Imported;
    }
    // a cancelled import refreshes nothing
    TExchangeFormRegistry::SetImportExecutor([](int32_t&, int32_t, QWidget*) { return false; });
    main->Action(QStringLiteral("actToolsImport"))->trigger();
    EXPECT_EQ(TakeRefreshes(main), (std::map<QString, int>{{"1", 0}, {"2", 0}, {"3", 0}, {"Today", 0}, {"Calendar", 0}}));
}

// Holidays show on the events, Today and calendar pages. The expected counts are the same
// whichever of the five pages is in front, which shows that the page in front is neither left out
// nor refreshed twice.
TEST_F(MainFormPaneTest, AHolidayImportRefreshesTheCalendarPagesAndTheEventsKeptBehind)
{
    TMainForm* main = Opened();
    // Read at each dialog, so the same answerer first accepts and later cancels the import.
    TModalResult answer = mrOk;
    QStringList dialogs;
    FAnswerer.OnModalForm = [&](QDialog& AForm, TModalResult& AResult) {
        dialogs << AForm.objectName();
        AResult = answer;
        return true;
    };
    // kept: contacts, events, tasks, Today, calendar
    for (const auto& [kind, id] :
         std::initializer_list<std::pair<TWorkPageKind, int32_t>>{{TWorkPageKind::wpkInfo, 1},
                                                                  {TWorkPageKind::wpkInfo, 2},
                                                                  {TWorkPageKind::wpkToday, NullID},
                                                                  {TWorkPageKind::wpkCalendar, NullID},
                                                                  {TWorkPageKind::wpkInfo, 3}})
        main->ShowWorkPage(kind, id);
    main->ShowWorkPage(TWorkPageKind::wpkCalendar, NullID);
    // The flag stays on the page object. It holds through all cases because the page is kept on a
    // local file and not made again.
    Page()->Calendar = true;
    struct TCase {
        TWorkPageKind Kind;
        int32_t ID;
        std::map<QString, int> Refreshed;
    };
    const QList<TCase> cases = {
        // the tasks page in front shows no holiday: the pages behind that do refresh
        {TWorkPageKind::wpkInfo, 3, {{"1", 0}, {"2", 1}, {"3", 0}, {"Today", 1}, {"Calendar", 1}}},
        {TWorkPageKind::wpkInfo, 1, {{"1", 0}, {"2", 1}, {"3", 0}, {"Today", 1}, {"Calendar", 1}}},
        // the page in front refreshes once
        {TWorkPageKind::wpkInfo, 2, {{"1", 0}, {"2", 1}, {"3", 0}, {"Today", 1}, {"Calendar", 1}}},
        {TWorkPageKind::wpkCalendar, NullID, {{"1", 0}, {"2", 1}, {"3", 0}, {"Today", 1}, {"Calendar", 1}}},
        {TWorkPageKind::wpkToday, NullID, {{"1", 0}, {"2", 1}, {"3", 0}, {"Today", 1}, {"Calendar", 1}}},
    };
    for (const TCase& c : cases) {
        main->ShowWorkPage(c.Kind, c.ID);
        // Bringing the case's page to the front can refresh it, so the counters are emptied after
        // that and before the import.
        TakeRefreshes(main);
        dialogs.clear();
        main->MainCommands()->alMainUpdate();
        main->Action(QStringLiteral("actToolsImportHolidays"))->trigger();
        EXPECT_EQ(dialogs, QStringList{QStringLiteral("ImportHolidaysForm")});
        EXPECT_EQ(TakeRefreshes(main), c.Refreshed) << PageName().toStdString();
    }
    // a cancelled import refreshes nothing
    answer = mrCancel;
    main->Action(QStringLiteral("actToolsImportHolidays"))->trigger();
    EXPECT_EQ(TakeRefreshes(main),
              (std::map<QString, int>{{"1", 0}, {"2", 0}, {"3", 0}, {"Today", 0}, {"Calendar", 0}}));
}

// A synchronisation can change any kind of record, so nothing is chosen by kind: if the executor
// reports success, the four kept pages and the desktop notes refresh once each, and if it reports
// false, none do.
TEST_F(MainFormPaneTest, ASynchronisationRefreshesEveryKeptPageAndTheDesktopNotes)
{
    TMainForm* main = Opened();
    TDesktopNotesCounter desktopNotes;
    bool synchronised = false;
    TExchangeFormRegistry::SetSynchronizeExecutor([&synchronised](TXoDBFileMgr*, QWidget*) { return synchronised; });
    struct TGuard {
        ~TGuard() { TExchangeFormRegistry::SetSynchronizeExecutor({}); }
    } guard;
    for (const auto& [kind, id] : std::initializer_list<std::pair<TWorkPageKind, int32_t>>{
             {TWorkPageKind::wpkToday, NullID}, {TWorkPageKind::wpkCalendar, NullID}, {TWorkPageKind::wpkInfo, 3},
             {TWorkPageKind::wpkInfo, 1}})
        main->ShowWorkPage(kind, id);
    TakeRefreshes(main);
    // The failed run comes first on the same window, so its zeros cannot be hidden by the
    // refreshes of the successful one.
    for (const bool done : {false, true}) {
        synchronised = done;
        main->actFileSynchronize()->trigger();
        const int n = done ? 1 : 0;
        EXPECT_EQ(TakeRefreshes(main), (std::map<QString, int>{{"1", n}, {"3", n}, {"Today", n}, {"Calendar", n}}))
            << done;
        EXPECT_EQ(desktopNotes.Count, n) << done;
    }
}
