// The main window's Edit, View and Actions menus, the record list's pop-up
// and the group menus, over fake pages and navigators: which commands show,
// which are enabled and ticked, and where a command goes. The Assign To list
// and the records related to contacts run on a real data file.

#include "CalendarMgr.h"
#include "CalendarRegistry.h"
#include "CalendarViewIntf.h"
#include "Contact.h"
#include "EditInfoForm.h"
#include "Note.h"
#include "GeneralFileOptions.h"
#include "InfoObject.h"
#include "InfoTypes.h"
#include "MainMenus.h"
#include "RecordsRegistration.h"
#include "WorkPageBaseFrm.h"
#include "XoDBFileBase.h"
#include "XoDBFileTestSupport.h"
#include "qvTypes.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A record list that records what reached it.
class TFakeList : public IInfoWorkPageForm, public IInfoListCommands {
public:
    // The kind decides which commands apply. 5 is also the kind the contact test expects when a
    // note is opened; TFakeTaskList changes it to 3, and the contact test sets 1.
    int32_t TypeID = 5;
    // Editable alone answers CanInsertInfo, while CanEditInfo and CanDeleteInfo need Selected as
    // well. With Selected false and Editable true a record can still be inserted, but not edited
    // or deleted.
    bool Editable = true;
    bool Deleted = false;
    bool Find = false;
    bool FolderNotDefault = true;
    bool SubFolders = false;
    bool Selected = true;
    bool FocusedOnly = true;
    bool Tree = false;
    TGridViewType ViewType = TGridViewType::gvtTable;
    int Sorted = 0;
    TSortDirection Direction = TSortDirection::sdNone;
    bool Details = true;
    bool Comment = true;
    bool DetailsLeft = true;
    bool OpenEdit = true;
    TLocateOrFilterType LocateType = TLocateOrFilterType::loftLocate;
    QStringList Columns;
    QList<bool> ColumnVisible;
    QList<bool> ColumnSortable;
    int SortColumn = -1;
    // Both GetSelectedRecordIDs and SelectedRecordIDs answer with this one list, so a test sets
    // the selection once, whichever interface the menus ask.
    TIntegerDynArray IDs;
    QStringList Calls;
    // Starts as a text that no test types, so that a call with an empty text can be told from no
    // call at all.
    QString FilterText = QStringLiteral("unset");
    int32_t Modifier = NullID;

    int32_t InfoTypeID() const override { return TypeID; }
    void SetInfoTypeID(int32_t AValue) override { TypeID = AValue; }
    void SetListPopupMenu(QMenu*) override {}
    void SetDetailsPopupMenu(QMenu*) override {}
    void SetInfoViewFilterInfo(IInfoViewFilterInfo*) override {}
    void SetFindInfoFoldersConditionInfo(IFindInfoFoldersConditionInfo*) override {}
    IInfoRecordNavigator* InfoRecordNavigator() override { return nullptr; }
    void AddOnSelectionChangedListener(const TMethod&) override {}
    void RemoveOnSelectionChangedListener(const TMethod&) override {}
    int RecordCount() override { return 3; }
    void UpdateGeneralViewSetting() override {}
    void CloseRichViewDialogs() override {}
    bool CanInsertInfo() override { return Editable; }
    bool CanOpenEditForms() override { return OpenEdit; }
    bool CanDeleteInfo() override { return Editable && Selected; }
    void InsertInfo() override { Calls << QStringLiteral("InsertInfo"); }
    void EditInfo() override { Calls << QStringLiteral("EditInfo"); }
    void DeleteInfo() override { Calls << QStringLiteral("DeleteInfo"); }
    TIntegerDynArray GetSelectedRecordIDs() override { return IDs; }

    bool CanEditInfo() override { return Editable && Selected; }
    bool CurrInfoIsPrivate() override { return true; }
    bool ModifierOfCurrInfoIs(int32_t AUserID) override { return AUserID == Modifier; }
    void SetInfoModifier(int32_t AUserID) override { Modifier = AUserID; }
    void CheckIfSelectedRecordsDeletedByOtherUser() override { Calls << QStringLiteral("CheckDeleted"); }
    bool SelectedFocusedRecordOnly() override { return FocusedOnly; }
    TIntegerDynArray SelectedRecordIDs() override { return IDs; }
    // Runs the change at once, in the same call, so a test can look at the result as soon as the
    // command returns.
    void DoBatchModifyRecords(const std::function<void()>& AModify) override
    {
        // Logged before the change runs, so the entry stands ahead of anything the change itself
        // adds to Calls.
        Calls << QStringLiteral("Batch");
        AModify();
    }
    bool HasSelectedRecord() override { return Selected; }
    bool IsShowDeletedInfos() override { return Deleted; }
    bool FindMode() override { return Find; }
    bool FolderSelectedAndNotDefault() override { return FolderNotDefault; }
    bool ShowRecordsOfSubFolders() override { return SubFolders; }
    TGridViewType GetViewType() override { return ViewType; }
    QStringList InfoListColumnCaptions() override { return Columns; }
    // QList::value gives false for a column past the end of the list, so a test that fills no
    // columns gets neither visible nor sortable ones and no index failure.
    bool InfoListColumnIsVisible(int AColumn) override { return ColumnVisible.value(AColumn); }
    bool InfoListColumnIsSortable(int AColumn) override { return ColumnSortable.value(AColumn); }
    bool SortByInfoListColumn(int AColumn) override { return AColumn == SortColumn; }
    // Keeps only the column. Sorted and Direction stay as the test set them, so after this call
    // the list still answers that it is unsorted until the test changes those two fields.
    void SortBy(int AColumn) override { SortColumn = AColumn; }
    int SortedItemCount() override { return Sorted; }
    TSortDirection SortByDirection() override { return Direction; }
    bool ShowDetails() override { return Details; }
    bool ShowComment() override { return Comment; }
    bool ShowDetailsAtLeft() override { return DetailsLeft; }
    bool CanShowAsTreeView() override { return Tree; }
    // This answer and the next two are fixed at true, so when a subtask or move command is hidden
    // in a test, the cause is the view type, the tree flag or the sorting and not a refusal by the
    // list.
    bool CanInsertChildInfo() override { return true; }
    bool CanIndent() override { return true; }
    bool CanMoveUp() override { return true; }
    TLocateOrFilterType LocateOrFilterType() override { return LocateType; }
    void SetLocateOrFilterType(TLocateOrFilterType AValue) override { LocateType = AValue; }
    void LocateOrFilter(TLocateOrFilterType AType, const QString& AText) override
    {
        // Both modes arrive through this one method, so the log entry tells them apart: loftFilter
        // is written as "Filter", any other type as "Locate".
        Calls << (AType == TLocateOrFilterType::loftFilter ? QStringLiteral("Filter") : QStringLiteral("Locate"));
        FilterText = AText;
    }
};

// A record list that also answers the task commands. The setters only log what they were given and
// leave State and Percent alone, so a tick in a menu follows the value the test chose and not an
// earlier command. A test can therefore check the ticks and the choices sent separately.
class TFakeTaskList : public TFakeList, public ITaskListCommands {
public:
    TFakeTaskList() { TypeID = 3; }
    int Count = 1;
    TTaskState State = TTaskState::tsNotStarted;
    int Percent = 0;
    QList<TTaskState> SetStates;
    QList<int> SetPercents;
    int SelectedCount() override { return Count; }
    TTaskState GetState() override { return State; }
    void SetState(TTaskState AState) override { SetStates << AState; }
    int GetCompletionPercent() override { return Percent; }
    void SetCompletionPercent(int APercent) override { SetPercents << APercent; }
};

// A page: the calendar's, Today's or the global search's.
class TFakePage : public TWorkPageBaseForm, public ICalendarViewAction, public ICalendarPageCommands,
                  public IGlobalSearchCommands {
public:
    using TWorkPageBaseForm::TWorkPageBaseForm;
    QStringList Calls;
    bool Deletable = true;
    // The last day of January in a leap year, picked up by the calendar test: one calendar month
    // on is 29 February 2024, a date that a step by a fixed 30 or 31 days would miss.
    QDate Date = QDate(2024, 1, 31);
    bool CanDelete() override { return Deletable; }
    void Delete() override { Calls << QStringLiteral("Delete"); }
    void DoBeforeRefreshView() override { Calls << QStringLiteral("DoBeforeRefreshView"); }
    void RefreshView() override { Calls << QStringLiteral("RefreshView"); }
    void NewEvent() override { Calls << QStringLiteral("NewEvent"); }
    void NewWholeDayEvent() override {}
    void NewRecurrenceEvent() override {}
    void NewTask() override {}
    void NewDiary() override {}
    // Stays at the day view whatever a test does. The calendar test gives the view kind through
    // the file options and CalendarViewKindChanged, so the month step it checks cannot come from
    // this answer, which would lead to 1 February.
    TCalendarViewKind GetCalendarViewKind() override { return TCalendarViewKind::cvkDay; }
    void SetCalendarViewKind(TCalendarViewKind) override {}
    void GotoToday() override {}
    void GotoDate() override {}
    QDate SelectedDate() override { return Date; }
    void GotoDate(const QDate& ADate) override { Calls << ADate.toString(Qt::ISODate); }
    bool CanQuickGotoNextDay() override { return true; }
    bool CanQuickGotoNextWeek() override { return true; }
    bool CanQuickGotoNextMonth() override { return false; }
    bool CanEditInfo() override { return true; }
    void EditInfo() override { Calls << QStringLiteral("EditInfo"); }
};

// A group navigator.
class TFakeNavigator : public IInfoNavigator {
public:
    // One switch for all the Can... questions below. While it is true, a group command that is
    // hidden or disabled must owe that to something else, such as the sort kind or a missing
    // navigator.
    bool Can = true;
    int SortKind = 0;
    bool ShowHidden = false;
    IWorkPageNavigatorListener* GetListener() override { return nullptr; }
    void SetListener(IWorkPageNavigatorListener*) override {}
    void ActivateWorkPage() override {}
    void SetInfoTypeID(int32_t) override {}
    int32_t GetCurrFolderID() override { return NullID; }
    int GetFolderSortKind() override { return SortKind; }
    void SetFolderSortKind(int AValue) override { SortKind = AValue; }
    bool GetShowHiddenFolders() override { return ShowHidden; }
    void SetShowHiddenFolders(bool AValue) override { ShowHidden = AValue; }
    void SetFolderPopupMenu(QMenu*) override {}
    bool CanNewFolder() override { return Can; }
    bool CanNewSubFolder() override { return Can; }
    bool CanDeleteFolder() override { return Can; }
    bool CanToggleFolderHidden() override { return Can; }
    bool CanRenameFolder() override { return Can; }
    bool CanMoveFolderUp() override { return Can; }
    bool CanMoveFolderDown() override { return Can; }
    bool CanMoveFolderTo() override { return Can; }
    bool CanExpandAllFolders() override { return Can; }
    bool CanCollapseAllFolders() override { return Can; }
    bool CanSortFolders() override { return Can; }
    void NewFolder() override {}
    void NewSubFolder() override {}
    void DeleteFolder() override {}
    void ToggleFolderHidden() override {}
    void RenameFolder() override {}
    void MoveFolderUp() override {}
    void MoveFolderDown() override {}
    void MoveFolderTo() override {}
    void ExpandAllFolders() override {}
    void CollapseAllFolders() override {}
};

// Stands in for the main window: the menus ask it for the page, list, navigator, connection and
// options, and it logs the requests to save or refresh. Page, List and Navigator are plain
// pointers that it does not own. Tests point them at local objects, so they must be set again
// before the menus are used once such an object has gone.
class TFakeHost : public IMainMenusHost {
public:
    IWorkPageForm* Page = nullptr;
    TMainCommandPageKind Kind = TMainCommandPageKind::mcpNone;
    IInfoWorkPageForm* List = nullptr;
    IInfoNavigator* Navigator = nullptr;
    TMainCommandConnection Conn;
    TGeneralFileOptions Options;
    bool HasOptions = true;
    QList<std::pair<int32_t, QString>> Users;
    QStringList Calls;

    IWorkPageForm* CurrPage() override { return Page; }
    TMainCommandPageKind CurrPageKind() override { return Kind; }
    IInfoWorkPageForm* CurrInfoList() override { return List; }
    IInfoNavigator* ActiveInfoNavigator() override { return Navigator; }
    // With no list shown the kind falls back to 2, so the menus get a kind on the calendar, Today
    // and search pages too.
    int32_t CurrInfoTypeID() override { return List ? List->InfoTypeID() : 2; }
    TMainCommandConnection Connection() override { return Conn; }
    TGeneralFileOptions* GeneralFileOptions() override { return HasOptions ? &Options : nullptr; }
    void SaveFileOptions() override { Calls << QStringLiteral("SaveFileOptions"); }
    void OptionsModified(TOptionsKinds) override { Calls << QStringLiteral("OptionsModified"); }
    QList<std::pair<int32_t, QString>> ActiveUsers() override { return Users; }
    void ApplyUserRights() override {}
    void ShowRecentlyVisitedRecords() override {}
    void RefreshEditors() override { Calls << QStringLiteral("RefreshEditors"); }
    void RefreshActiveNavigator() override { Calls << QStringLiteral("RefreshActiveNavigator"); }
};

// Records the editors opened for new records and runs their initialisers.
class TRecordingOpener : public IEditInfoFormOpener {
public:
    void Open(const TEditInfoRequest& ARequest) override
    {
        // Requests to open an existing record are dropped. New and Inits grow together, so the
        // same index in both belongs to the same request.
        if (!ARequest.New)
            return;
        New << ARequest.InfoClass->InfoTypeID();
        // The initialiser is only kept here. The test calls it later on a record of its own, which
        // lets it check what a new record would be filled with without an editor window.
        Inits << ARequest.InitNewInfoObjectProc;
    }
    QList<int32_t> New;
    QList<TInitNewInfoObjectProc> Inits;
};

// Builds the menus over the fake host without showing any window. A test changes the fields of
// FHost or of a fake list, then calls one of the Update methods or emits a menu's aboutToShow, and
// only then reads the actions. The refresh step is needed after each change, because the fakes
// send no notice when a field is altered.
class MainMenusTest : public TXoDBFileTest {
protected:
    void SetUp() override
    {
        TXoDBFileTest::SetUp();
        // The record kinds are registered for the whole process, so they may be there already.
        // Kind 1 is taken as the sign for all of them, and the answer is kept so that TearDown
        // removes only what this set-up added.
        FRegisteredKinds = !TInfoTypeMgr::GetInfoClass(1);
        if (FRegisteredKinds)
            RegisterRecordUnits();
        // The opener is shared by the whole process too. SetOpener hands back the one it replaces,
        // which is kept so that TearDown can restore it.
        FPreviousOpener = TEditInfoForms::SetOpener(FOpener);
        FOwner = std::make_unique<QWidget>();
        // The parent of the actions, and the object under which tests look them up: the shared-key
        // test walks its children, and the calendar test adds its own two buttons to it.
        FalMain = new QObject(FOwner.get());
        FMenus = new TMainMenus(FalMain, &FHost, FOwner.get());
        FView = new QMenu(FOwner.get());
        FMenus->BuildViewMenu(FView);
        FCalendar = new TFakePage(FOwner.get());
    }
    void TearDown() override
    {
        // Goes first, while the opener, the file and the record kinds are still in place. Deleting
        // the widget also deletes its children, so FalMain, FView and FCalendar must not be used
        // after this line.
        FOwner.reset();
        TEditInfoForms::SetOpener(FPreviousOpener);
        // Only some tests open a data file. Sole(false) may give null and the file may be
        // inactive, and in both cases there is nothing to close. The closing has to come before
        // the record kinds are unregistered and before the base class tears down.
        if (TXoDBFileBase* file = TXoDBFileBase::Sole(false); file && file->Active())
            file->Close({}, true, true);
        if (FRegisteredKinds)
            UnregisterRecordUnits();
        TXoDBFileTest::TearDown();
    }
    QAction* A(const char* AName) const
    {
        QAction* action = FMenus->Action(QLatin1String(AName));
        // A misspelt name is reported here with the name itself. EXPECT is used because the ASSERT
        // macros return without a value and so do not compile in a function that returns a
        // pointer.
        EXPECT_NE(action, nullptr) << AName;
        return action;
    }
    void ShowList(TFakeList* AList)
    {
        FHost.Kind = TMainCommandPageKind::mcpInfo;
        FHost.List = AList;
        // The fake page is set beside the list, so a command that goes to the page by mistake
        // leaves an entry in the page's Calls and can be noticed.
        FHost.Page = FCalendar;
    }
    void ShowPage(TMainCommandPageKind AKind)
    {
        FHost.Kind = AKind;
        // Cleared so that a list from an earlier step, perhaps already destroyed, is not asked
        // again; the host then answers that there is no record list.
        FHost.List = nullptr;
        FHost.Page = FCalendar;
    }
    // The names of the menu's visible items, "-" for a separator.
    static QStringList Visible(QMenu* AMenu)
    {
        QStringList names;
        for (QAction* item : AMenu->actions())
            if (item->isSeparator())
                names << QStringLiteral("-");
            else if (item->isVisible())
                names << item->objectName();
        return names;
    }

    bool FRegisteredKinds = false;
    TFakeHost FHost;
    // Shared between the fixture and the opener registry, so the test can go on reading New and
    // Inits after the menus have used it.
    std::shared_ptr<TRecordingOpener> FOpener = std::make_shared<TRecordingOpener>();
    std::shared_ptr<IEditInfoFormOpener> FPreviousOpener;
    std::unique_ptr<QWidget> FOwner;
    QObject* FalMain = nullptr;
    TMainMenus* FMenus = nullptr;
    QMenu* FView = nullptr;
    TFakePage* FCalendar = nullptr;
};

} // namespace

// Compares the object names of every entry, hidden ones included, so the result does not depend on
// the page shown. The two separators in a row after Select All are part of the expected order.
TEST_F(MainMenusTest, TheEditMenuStandsInItsOrder)
{
    QStringList names;
    for (QAction* item : FMenus->siEdit()->actions())
        names << (item->isSeparator() ? QStringLiteral("-") : item->objectName());
    EXPECT_EQ(names, QStringList({"actEditCut", "actEditCopy", "actEditPaste", "actEditDelete", "actEditSelectAll", "-",
                                  "-", "actEditInfoEdit", "actEditEventEditSeries", "actEditEventEditThisOccurence",
                                  "actEditInfoDelete", "actEditInfoUndelete", "actEditGlobalSearchEdit", "-",
                                  "actEditEventLabel", "actEditEventPriority", "-", "actEditTaskMarkComplete", "-",
                                  "actEditTaskPriority", "actEditTaskState", "actEditTaskCompletionPercent",
                                  "actEditTaskLabel", "-", "actEditInfoFolders", "actEditInfoCopyTo", "-",
                                  "actEditInfoAccess", "actEditInfoModifier"}));
    // Find works by its key only
    EXPECT_EQ(A("actEditFind")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    // Find has a key but no entry in the menu, so the action has to exist on its own; looking for
    // it among the menu's items would not find it.
    EXPECT_FALSE(FMenus->siEdit()->actions().contains(A("actEditFind")));
}

TEST_F(MainMenusTest, MarkCompleteFollowsTheSelectedTasks)
{
    struct TCase {
        int Count;
        TTaskState State;
        bool Editable;
        bool Enabled;
    };
    // The command needs an editable list and at least one selected task, and it is off for a
    // single task that is already completed. With two tasks selected it stays on even though the
    // list answers tsCompleted, and with none selected it is off for the same answer.
    const TCase cases[] = {
        {1, TTaskState::tsCompleted, true, false},
        {2, TTaskState::tsCompleted, true, true},
        {1, TTaskState::tsInProgress, true, true},
        {0, TTaskState::tsCompleted, true, false},
        {1, TTaskState::tsNotStarted, false, false},
    };
    TFakeTaskList tasks;
    ShowList(&tasks);
    for (const TCase& c : cases) {
        tasks.Count = c.Count;
        tasks.State = c.State;
        tasks.Editable = c.Editable;
        FMenus->UpdateEditActions();
        // Checked for every row: on a task list the command is greyed out when it does not apply,
        // but it does not disappear.
        EXPECT_TRUE(A("actEditTaskMarkComplete")->isVisible());
        EXPECT_EQ(A("actEditTaskMarkComplete")->isEnabled(), c.Enabled) << c.Count << int(c.State) << c.Editable;
    }
    // The last row left one unstarted task in a list that cannot be edited. Without this line and
    // the update after it the action would stay disabled, and trigger() does nothing on a disabled
    // action.
    tasks.Editable = true;
    FMenus->UpdateEditActions();
    A("actEditTaskMarkComplete")->trigger();
    EXPECT_EQ(tasks.SetStates, QList<TTaskState>({TTaskState::tsCompleted}));
}

TEST_F(MainMenusTest, StateAndCompleteTickTheTaskListsAnswerAndSetTheChoice)
{
    TFakeTaskList tasks;
    tasks.State = TTaskState::tsCompleted;
    tasks.Percent = 50;
    ShowList(&tasks);
    QMenu* state = A("actEditTaskState")->menu();
    QMenu* percent = A("actEditTaskCompletionPercent")->menu();
    ASSERT_TRUE(state && percent);
    // The ticks are brought up to date when the submenu is about to open. The menus are never
    // shown here, so the signal is sent by hand.
    emit state->aboutToShow();
    emit percent->aboutToShow();
    QStringList ticked;
    // The state menu is read before the percent menu, which fixes the order of the names in the
    // expected list.
    for (QMenu* menu : {state, percent})
        for (QAction* item : menu->actions())
            if (item->isChecked())
                ticked << item->objectName();
    EXPECT_EQ(ticked, QStringList({"actEditTaskCompleted", "actEditTaskCompletionPercent50"}));
    EXPECT_TRUE(A("actEditTaskCompleted")->actionGroup()->isExclusive());
    A("actEditTaskInProgress")->trigger();
    A("actEditTaskCompletionPercent75")->trigger();
    // Exactly one entry in each list: the choice just made. Setting the ticks when the menus
    // opened must not have sent a state or a percentage to the list.
    EXPECT_EQ(tasks.SetStates, QList<TTaskState>({TTaskState::tsInProgress}));
    EXPECT_EQ(tasks.SetPercents, QList<int>({75}));
}

TEST_F(MainMenusTest, AssignToListsTheUsersTicksTheModifierAndSetsIt)
{
    TFakeTaskList tasks;
    tasks.Modifier = 7;
    ShowList(&tasks);
    FHost.Conn.FileOpen = true;
    FHost.Conn.Network = true;
    // The IDs are deliberately not in rising order: Ann Lee has 7 and comes first, BOB has 3. The
    // menu is expected to keep the host's order and to connect each item with its own ID, not with
    // its position.
    FHost.Users = {{7, QStringLiteral("Ann Lee")}, {3, QStringLiteral("BOB")}};
    FMenus->BuildAssignToMenu();
    FMenus->UpdateEditActions();
    EXPECT_TRUE(A("actEditInfoModifier")->isVisible());
    QMenu* menu = FMenus->siEditInfoModifier();
    emit menu->aboutToShow();
    QStringList items;
    for (QAction* item : menu->actions())
        items << item->text() + (item->isChecked() ? QStringLiteral("*") : QString());
    EXPECT_EQ(items, QStringList({"Ann Lee*", "BOB"}));
    // The second item is BOB, so the list's modifier must change from 7 to his ID, 3.
    menu->actions()[1]->trigger();
    EXPECT_EQ(tasks.Modifier, 3);
    // a local file: Assign To is not shown
    FHost.Conn.Network = false;
    FMenus->UpdateEditActions();
    EXPECT_FALSE(A("actEditInfoModifier")->isVisible());
}

TEST_F(MainMenusTest, TheActiveUsersAreListedByFullNameElseUserNameInNameOrder)
{
    DBFile().New(FilePath(QStringLiteral("Users.cvqw")), QString());
    // Written straight into the table to get three distinct cases: user 20 has a full name unlike
    // the user name, user 21 has an empty full name, and user 22 has a full name but is inactive.
    Exec({QStringLiteral("INSERT INTO T_User (C_ID, C_Name, C_FullName, C_Active, C_Super, C_ReadOnly, "
                         "C_CanEditFolder, C_CanEditLabelType, C_Rights, C_Level) VALUES (20, 'ZED', 'alice Smith', "
                         "1, 0, 0, 1, 0, 0, 0)"),
          QStringLiteral("INSERT INTO T_User (C_ID, C_Name, C_FullName, C_Active, C_Super, C_ReadOnly, "
                         "C_CanEditFolder, C_CanEditLabelType, C_Rights, C_Level) VALUES (21, 'bob', '', 1, 0, 0, 1, 0, "
                         "0, 0)"),
          QStringLiteral("INSERT INTO T_User (C_ID, C_Name, C_FullName, C_Active, C_Super, C_ReadOnly, "
                         "C_CanEditFolder, C_CanEditLabelType, C_Rights, C_Level) VALUES (22, 'CAROL', 'Carol Day', "
                         "0, 0, 0, 1, 0, 0, 0)")});
    QStringList users;
    for (const auto& [id, caption] : TMainMenus::ReadActiveUsers())
        users << QStringLiteral("%1 %2").arg(id).arg(caption);
    // the inactive user is left out; SYSDBA is the file's own
    ASSERT_EQ(users.size(), 3) << users.join(QLatin1Char('|')).toStdString();
    // The order goes by the caption and ignores case. Sorted by user name, ZED would come last
    // instead of first; sorted with regard to case, SYSDBA would come before both lower-case
    // names.
    EXPECT_EQ(users[0], QStringLiteral("20 alice Smith"));
    EXPECT_EQ(users[1], QStringLiteral("21 bob"));
    // Only the end of the text is compared, so the test does not depend on the ID the file gives
    // to this user.
    EXPECT_TRUE(users[2].endsWith(QStringLiteral("SYSDBA"))) << users[2].toStdString();
}

TEST_F(MainMenusTest, SharedKeysReachOnlyTheCommandOfThePageShown)
{
    struct TCase {
        TMainCommandPageKind Kind;
        const char* Key;
        const char* ListCall;
        const char* PageCall;
    };
    // Each row gives the one call expected on either side, an empty text meaning none. On the
    // Today page nothing may run for Ctrl+D, although the fake page there still answers that it
    // can delete, so it is the kind of page that has to keep the command off.
    const TCase cases[] = {
        {TMainCommandPageKind::mcpCalendar, "Ctrl+D", "", "Delete"},
        {TMainCommandPageKind::mcpInfo, "Ctrl+D", "DeleteInfo", ""},
        {TMainCommandPageKind::mcpToday, "Ctrl+D", "", ""},
        {TMainCommandPageKind::mcpGlobalSearch, "Ctrl+O", "", "EditInfo"},
        {TMainCommandPageKind::mcpInfo, "Ctrl+O", "EditInfo", ""},
    };
    for (const TCase& c : cases) {
        // A new list for each pass, so its log starts empty. The page lives as long as the
        // fixture, which is why its log is cleared by hand on the next line.
        TFakeList list;
        FCalendar->Calls.clear();
        if (c.Kind == TMainCommandPageKind::mcpInfo)
            ShowList(&list);
        else
            ShowPage(c.Kind);
        // Has to run after the page is set and before the key is tried, since it is what makes the
        // commands of the other pages hidden or disabled.
        FMenus->UpdateEditActions();
        // the visible, enabled owners of the key run
        for (QAction* action : FalMain->findChildren<QAction*>())
            if (action->shortcut() == QKeySequence::fromString(QLatin1String(c.Key)) && action->isVisible() &&
                action->isEnabled())
                action->trigger();
        // The whole log is compared, so two owners of a key that both answered would show up as
        // two entries joined by a comma.
        EXPECT_EQ(list.Calls.join(QLatin1Char(',')), QLatin1String(c.ListCall)) << int(c.Kind) << c.Key;
        EXPECT_EQ(FCalendar->Calls.join(QLatin1Char(',')), QLatin1String(c.PageCall)) << int(c.Kind) << c.Key;
    }
}

TEST_F(MainMenusTest, TheViewMenuFollowsThePage)
{
    TFakeList list;
    ShowList(&list);
    FHost.Conn.FileOpen = true;
    // deleted records: both modes off, Browse ticked
    list.Deleted = true;
    FMenus->UpdateViewActions();
    EXPECT_FALSE(A("actViewInfoEditMode")->isEnabled());
    EXPECT_FALSE(A("actViewInfoBrowseMode")->isEnabled());
    EXPECT_TRUE(A("actViewInfoBrowseMode")->isChecked());
    EXPECT_FALSE(A("actViewInfoEditMode")->isChecked());
    list.Deleted = false;
    FMenus->UpdateViewActions();
    EXPECT_TRUE(A("actViewInfoEditMode")->isChecked());
    // subgroups: off on the default group and in find mode
    struct TSub {
        bool NotDefault;
        bool Find;
        bool Enabled;
    };
    // The three rows are an ordinary group, the default group, and an ordinary group in find mode.
    // Only the first allows the command.
    for (const TSub& c : {TSub{true, false, true}, TSub{false, false, false}, TSub{true, true, false}}) {
        list.FolderNotDefault = c.NotDefault;
        list.Find = c.Find;
        // The list answers true in all three rows, yet the tick is expected only where the command
        // is enabled: a disabled command must not look switched on.
        list.SubFolders = true;
        FMenus->UpdateViewActions();
        EXPECT_EQ(A("actViewInfoShowRecordsOfSubFolders")->isEnabled(), c.Enabled);
        EXPECT_EQ(A("actViewInfoShowRecordsOfSubFolders")->isChecked(), c.Enabled);
    }
    // the tree commands only for a tree, expand and collapse only in tree view
    list.Tree = true;
    // A tree view needs both the list's ability to show a tree and this view type. Find mode is
    // still on from the last row above, and it must not hide the tree commands.
    list.ViewType = TGridViewType::gvtTree;
    FMenus->UpdateViewActions();
    EXPECT_TRUE(A("actViewInfoTreeView")->isVisible());
    EXPECT_TRUE(A("actViewInfoExpandAll")->isVisible());
    list.ViewType = TGridViewType::gvtCard;
    FMenus->UpdateViewActions();
    EXPECT_FALSE(A("actViewInfoExpandAll")->isVisible());
    EXPECT_TRUE(A("actViewInfoCardLayoutDirection")->isEnabled());
    // Refresh only in network mode
    FMenus->UpdateViewActions();
    EXPECT_FALSE(A("actViewRefresh")->isVisible());
    // The file has been marked open since the start of the test, so the network flag alone makes
    // the difference for Refresh.
    FHost.Conn.Network = true;
    FMenus->UpdateViewActions();
    EXPECT_TRUE(A("actViewRefresh")->isVisible());
}

TEST_F(MainMenusTest, RecentlyVisitedRecordsNeedsAnOpenFile)
{
    for (bool open : {false, true}) {
        FHost.Conn.FileOpen = open;
        FMenus->UpdateViewActions();
        EXPECT_EQ(A("actViewRecentlyVisitedRecords")->isEnabled(), open);
    }
}

TEST_F(MainMenusTest, HiddenDetailsHideTheSideItemsAndDetailsLeftTicksCommentRight)
{
    TFakeList list;
    ShowList(&list);
    // Each submenu brings its own items up to date when it opens, so both signals are sent, here
    // and again after the change below.
    emit FMenus->siViewInfoDetails()->aboutToShow();
    emit FMenus->siViewInfoComment()->aboutToShow();
    EXPECT_TRUE(A("actViewInfoDetailsLeft")->isVisible());
    EXPECT_TRUE(A("actViewInfoDetailsLeft")->isChecked());
    // The comment pane takes the side opposite the details: with ShowDetailsAtLeft true, Left is
    // ticked for the details and Right for the comment.
    EXPECT_TRUE(A("actViewInfoCommentRight")->isChecked());
    EXPECT_FALSE(A("actViewInfoCommentLeft")->isChecked());
    // Only the details are hidden; Comment stays true. The side items of both submenus must go,
    // while the item that shows the comment keeps its tick.
    list.Details = false;
    emit FMenus->siViewInfoDetails()->aboutToShow();
    emit FMenus->siViewInfoComment()->aboutToShow();
    for (const char* name : {"actViewInfoDetailsLeft", "actViewInfoDetailsRight", "actViewInfoCommentLeft",
                             "actViewInfoCommentRight"})
        EXPECT_FALSE(A(name)->isVisible()) << name;
    EXPECT_TRUE(A("actViewInfoCommentShow")->isChecked());
}

TEST_F(MainMenusTest, SortByShowsTheVisibleSortableColumnsAndTheDirectionsWhenSorted)
{
    TFakeList list;
    // Each column tests one condition: Subject is visible and sortable, Hidden is sortable but not
    // visible, and Memo is visible but not sortable. Only Subject may appear in the menu.
    list.Columns = {QStringLiteral("Subject"), QStringLiteral("Hidden"), QStringLiteral("Memo")};
    list.ColumnVisible = {true, false, true};
    list.ColumnSortable = {true, true, false};
    ShowList(&list);
    FMenus->WorkPageChanged();
    QMenu* sort = FMenus->siViewInfoSort();
    emit sort->aboutToShow();
    QStringList shown;
    for (QAction* item : sort->actions())
        if (item->isVisible() && !item->isSeparator())
            shown << item->text();
    EXPECT_EQ(shown, QStringList({"Subject", "&Ascending", "&Descending", "&Remove Sorting"}));
    // The direction items are shown but greyed out as long as the list reports no sorted column.
    EXPECT_FALSE(A("actViewInfoSortAscending")->isEnabled());
    sort->actions()[0]->trigger();
    EXPECT_EQ(list.SortColumn, 0);
    // Set by hand, because the fake's SortBy stores only the column. The menu must then be opened
    // again before its ticks and enabled items change.
    list.Sorted = 1;
    list.Direction = TSortDirection::sdDescending;
    emit sort->aboutToShow();
    EXPECT_TRUE(sort->actions()[0]->isChecked());
    EXPECT_TRUE(A("actViewInfoSortAscending")->isEnabled());
    EXPECT_TRUE(A("actViewInfoSortDescending")->isChecked());
}

TEST_F(MainMenusTest, TheTaskPadViewHidesIncludeForTasksWithNoDueDate)
{
    // The two numbers are cast to the view kind: with 0 the All item is ticked, with 7 the item
    // for tasks without a due date. In the second case the extra option to include such tasks has
    // no use and is hidden.
    for (int kind : {0, 7}) {
        FHost.Options.SetCalendarTaskPaneViewKind(static_cast<TCalendarTaskPaneViewKind>(kind));
        emit FMenus->siViewCalendarTaskPaneView()->aboutToShow();
        EXPECT_EQ(A("actViewCalendarTaskPaneViewIncludeNoEndTimeTasks")->isVisible(), kind != 7);
        EXPECT_EQ(A(kind == 7 ? "actViewCalendarTaskPaneViewNoDueDate" : "actViewCalendarTaskPaneViewAll")->isChecked(),
                  true);
    }
    A("actViewCalendarTaskPaneViewNext30Days")->trigger();
    // The choice goes into the file options as kind 6, replacing the 7 left by the loop, and has
    // to be saved without any further step.
    EXPECT_EQ(FHost.Options.CalendarTaskPaneViewKind(), static_cast<TCalendarTaskPaneViewKind>(6));
    EXPECT_TRUE(FHost.Calls.contains(QStringLiteral("SaveFileOptions")));
}

TEST_F(MainMenusTest, TheYearViewHidesThePreviousAndNextButtons)
{
    // The two buttons are made after the menus have been built, so the menus must look them up by
    // object name under FalMain later than their own construction. A change to either name breaks
    // that link.
    auto* prev = new QAction(FalMain);
    prev->setObjectName(QStringLiteral("itmCalendarPrev"));
    auto* next = new QAction(FalMain);
    next->setObjectName(QStringLiteral("itmCalendarNext"));
    ShowPage(TMainCommandPageKind::mcpCalendar);
    struct TCase {
        TCalendarViewKind Kind;
        bool Visible;
        const char* Caption;
    };
    // The year case carries an empty caption that is not compared, since the hidden buttons' text
    // does not matter. The work week is expected to read as a plain week.
    for (const TCase& c : {TCase{TCalendarViewKind::cvkYear, false, ""}, TCase{TCalendarViewKind::cvkDay, true, "Previous Day"},
                           TCase{TCalendarViewKind::cvkWorkWeek, true, "Previous Week"},
                           TCase{TCalendarViewKind::cvkMonth, true, "Previous Month"}}) {
        // The kind is stored in the options and also passed to the notification below. The two
        // must agree, so that the menus get the same answer from either source.
        FHost.Options.SetCalendarViewKind(c.Kind);
        FMenus->CalendarViewKindChanged(c.Kind);
        EXPECT_EQ(prev->isVisible(), c.Visible);
        EXPECT_EQ(next->isVisible(), c.Visible);
        if (c.Visible) {
            EXPECT_EQ(prev->text(), QLatin1String(c.Caption));
        }
    }
    // the month button steps by calendar months
    FCalendar->Calls.clear();
    // The month view from the last row is still in force. From 31 January the step must land on 29
    // February, the last day of the shorter month; 30 days would give 1 March.
    next->trigger();
    EXPECT_EQ(FCalendar->Calls, QStringList({"2024-02-29"}));
}

TEST_F(MainMenusTest, RefreshReloadsAssignToEditorsPageAndNavigator)
{
    ShowPage(TMainCommandPageKind::mcpCalendar);
    FHost.Users = {{4, QStringLiteral("Dan")}};
    FMenus->Refresh();
    // Both logs are compared whole, so the order counts and nothing more may be called: the
    // editors before the navigator, and on the page DoBeforeRefreshView before RefreshView.
    EXPECT_EQ(FHost.Calls, QStringList({"RefreshEditors", "RefreshActiveNavigator"}));
    EXPECT_EQ(FCalendar->Calls, QStringList({"DoBeforeRefreshView", "RefreshView"}));
    // One user, one item. The test does not call BuildAssignToMenu itself, so Refresh has to have
    // filled the menu.
    EXPECT_EQ(FMenus->siEditInfoModifier()->actions().size(), 1);
}

TEST_F(MainMenusTest, TheNewSubmenuHoldsTheElevenKindsWithTheirKeys)
{
    QStringList items;
    for (QAction* item : FMenus->siActionNew()->actions())
        items << item->objectName() + QLatin1Char('=') + item->shortcut().toString();
    // Stops the test when the number is wrong, since the lines below reach into the list by index.
    ASSERT_EQ(items.size(), 11) << items.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(items[0], QStringLiteral("itmActionNew1=Ctrl+Shift+C"));
    EXPECT_EQ(items[1], QStringLiteral("itmActionNew2=Ctrl+Shift+E"));
    EXPECT_EQ(items[2], QStringLiteral("itmActionNew3=Ctrl+Shift+T"));
    // the toolbar's items show the key but do not own it
    for (QAction* item : FMenus->pmActionInfoInsertToolbar()->actions())
        EXPECT_TRUE(item->shortcut().isEmpty());
    // The third item has to open a new record of kind 3. The whole list is compared, so a second
    // editor opened by the same command would fail the test.
    FMenus->siActionNew()->actions()[2]->trigger();
    EXPECT_EQ(FOpener->New, QList<int32_t>({3}));
}

TEST_F(MainMenusTest, TheTreeCommandsFollowTheViewAndTheSorting)
{
    struct TCase {
        bool Tree;
        TGridViewType Type;
        int Sorted;
        bool SubtaskCommands;
        bool MoveCommands;
    };
    // The subtask commands need a list that can be a tree and is in tree view. Moving up and down
    // also needs an unsorted list, so the third row keeps the first group and loses the second. In
    // the last row the tree view type alone is not enough.
    const TCase cases[] = {
        {true, TGridViewType::gvtTable, 0, false, false},
        {true, TGridViewType::gvtTree, 0, true, true},
        {true, TGridViewType::gvtTree, 1, true, false},
        {false, TGridViewType::gvtTree, 0, false, false},
    };
    TFakeTaskList tasks;
    ShowList(&tasks);
    for (const TCase& c : cases) {
        tasks.Tree = c.Tree;
        tasks.ViewType = c.Type;
        tasks.Sorted = c.Sorted;
        FMenus->UpdateRecordActions();
        for (const char* name : {"actActionInfoInsertChild", "actActionInfoInsertSameLevel", "actActionInfoIndent",
                                 "actActionInfoOutdent"})
            EXPECT_EQ(A(name)->isVisible(), c.SubtaskCommands) << name << c.Tree << int(c.Type) << c.Sorted;
        for (const char* name : {"actActionInfoMoveUp", "actActionInfoMoveDown"})
            EXPECT_EQ(A(name)->isVisible(), c.MoveCommands) << name << c.Tree << int(c.Type) << c.Sorted;
    }
}

TEST_F(MainMenusTest, TheListPopupStartsWithEditWhenItIsEnabledElseWithInsert)
{
    TFakeList list;
    ShowList(&list);
    for (bool canOpen : {true, false}) {
        list.OpenEdit = canOpen;
        emit FMenus->pmInfoViewList()->aboutToShow();
        // Read after the signal, so that the items are in the order and state this pass has given
        // them.
        const QList<QAction*> items = FMenus->pmInfoViewList()->actions();
        if (canOpen) {
            EXPECT_EQ(items[0]->objectName(), QStringLiteral("actEditInfoEdit"));
            EXPECT_EQ(items[1]->objectName(), QStringLiteral("actEditEventEditSeries"));
        } else {
            // the first item shown
            QAction* first = nullptr;
            // Hidden items may stand ahead of the first one the user sees, so index 0 cannot be
            // used here as it is in the other case.
            for (QAction* item : items)
                if (item->isVisible() && !first)
                    first = item;
            EXPECT_EQ(first, A("actActionInfoInsert"));
            const qsizetype edit = items.indexOf(A("actEditInfoEdit"));
            // The Edit command keeps its group even when it does not lead the menu: Edit, the two
            // commands for a recurring event, then Delete three places further on.
            EXPECT_EQ(items[edit + 3], A("actEditInfoDelete"));
        }
    }
}

TEST_F(MainMenusTest, GroupCommandsNeedARecordKindNavigator)
{
    TFakeNavigator navigator;
    FHost.Navigator = &navigator;
    // Sort kind 1 is the user's own order, the one in which moving a group up makes sense. With 0
    // the move command is hidden, while the command for a new subgroup stays.
    navigator.SortKind = 1;
    emit FMenus->pmFolder()->aboutToShow();
    EXPECT_TRUE(A("actActionInfoFolderMoveUp")->isVisible());
    EXPECT_TRUE(A("actActionInfoFolderSortByOrder")->isChecked());
    navigator.SortKind = 0;
    emit FMenus->pmFolder()->aboutToShow();
    EXPECT_FALSE(A("actActionInfoFolderMoveUp")->isVisible());
    EXPECT_TRUE(A("actActionInfoFolderNewSub")->isVisible());
    // no navigator of a record kind (the calendar's, a placeholder): all off
    FHost.Navigator = nullptr;
    emit FMenus->pmFolder()->aboutToShow();
    for (QAction* item : FMenus->pmFolder()->actions())
        if (!item->isSeparator()) {
            EXPECT_FALSE(item->isEnabled()) << item->objectName().toStdString();
        }
    // The navigator object still exists but is no longer the host's, so its flag shows whether the
    // command reached it. With no navigator the command must do nothing.
    A("actActionInfoFolderShowHidden")->trigger();
    EXPECT_FALSE(navigator.ShowHidden);
}

TEST_F(MainMenusTest, CancelFilterEmptiesTheBoxAndFiltersWithNothing)
{
    TFakeList list;
    ShowList(&list);
    QComboBox box;
    box.setEditable(true);
    FMenus->SetLocateOrFilterBox(&box);
    // The fake list starts in locate mode, so this command has to switch it to filtering before
    // any text is typed.
    A("actEditInfoFilter")->trigger();
    // No key or button follows: the change of the text alone has to send the filter to the list.
    box.setEditText(QStringLiteral("Sm"));
    EXPECT_EQ(list.FilterText, QStringLiteral("Sm"));
    EXPECT_EQ(list.Calls.last(), QStringLiteral("Filter"));
    emit FMenus->pmLocateOrFilter()->aboutToShow();
    EXPECT_TRUE(A("actEditInfoCancelFilter")->isVisible());
    EXPECT_FALSE(A("actEditInfoCancelLocate")->isVisible());
    list.Calls.clear();
    A("actEditInfoCancelFilter")->trigger();
    EXPECT_TRUE(box.currentText().isEmpty());
    // One entry, not two: emptying the box and cancelling the filter must together reach the list
    // a single time. The text above was "Sm", so the empty text checked below can only come from
    // this call.
    EXPECT_EQ(list.Calls, QStringList({"Filter"}));
    EXPECT_TRUE(list.FilterText.isEmpty());
}

TEST_F(MainMenusTest, TheLabelMenusAreMadeAgainForEachFileAndGetTheSelection)
{
    int made = 0;
    TMainGetSelectedInfos get;
    TMainBatchModifyRecords batch;
    // Counts the calls and keeps the two functions it was handed, with those from the latest call
    // replacing the earlier ones. The object it returns belongs to the owner passed in.
    const auto maker = [&](const QList<QMenu*>&, QObject* AOwner, TMainGetSelectedInfos AGet,
                           TMainBatchModifyRecords ABatch) -> QObject* {
        ++made;
        get = AGet;
        batch = ABatch;
        return new QObject(AOwner);
    };
    const auto previousEvent = TMainMenuServices::SetMenuManagerMaker(TMainMenuManagerKind::mmkEventLabel, maker);
    const auto previousTask = TMainMenuServices::SetMenuManagerMaker(TMainMenuManagerKind::mmkTaskLabel, maker);
    FMenus->FileOpened();
    FMenus->FileOpened();
    // The makers are registered outside the fixture, and this one refers to local variables of the
    // test, so the earlier makers have to be put back before the test ends.
    TMainMenuServices::SetMenuManagerMaker(TMainMenuManagerKind::mmkEventLabel, previousEvent);
    TMainMenuServices::SetMenuManagerMaker(TMainMenuManagerKind::mmkTaskLabel, previousTask);
    // Two files opened, with an event and a task label manager made for each: 2 x 2 = 4.
    EXPECT_EQ(made, 4);
    TFakeList list;
    list.FocusedOnly = false;
    list.IDs = {4, 9};
    ShowList(&list);
    // The function was handed over before this list existed, so it must ask the host for the
    // current list on each call and not remember one.
    const TMainSelectedInfos infos = get(true);
    EXPECT_FALSE(infos.FocusedOnly);
    EXPECT_EQ(infos.IDs, TIntegerDynArray({4, 9}));
    bool ran = false;
    batch([&ran] { ran = true; });
    EXPECT_TRUE(ran);
    // The check for records deleted by another user has to come before the batch change, not after
    // it.
    EXPECT_EQ(list.Calls, QStringList({"CheckDeleted", "Batch"}));
    // no record list: nothing selected
    ShowPage(TMainCommandPageKind::mcpToday);
    EXPECT_TRUE(get(true).IDs.isEmpty());
}

TEST_F(MainMenusTest, ANewNoteRelatedToContactsListsTheSelectedContacts)
{
    // the file has the calendars, so that new records find the Gregorian one
    QList<TXoCalendarSystemInfo> calendars;
    for (const TGUID& guid : TCalendarRegistry::GetCalendarGUIDs())
        calendars.append({guid.toString(QUuid::WithBraces).toUpper(), TCalendarRegistry::IsGregorianCalendar(guid)});
    // Put into the model before the file is made below, so that the new file is created with these
    // calendars.
    FRecordModel->Calendars = calendars;
    TCalendarMgr::Register();
    DBFile().New(FilePath(QStringLiteral("Contacts.cvqw")), QString());
    TIntegerDynArray ids;
    for (const QString& name : {QStringLiteral("Ann"), QStringLiteral("Bob")}) {
        auto contact = TContact::Create(NullID, false);
        contact->SetFirstName(name);
        contact->Save();
        // The key is taken after Save, and the order of the keys sets the order in which the names
        // are expected at the end.
        ids << contact->Key();
    }
    TFakeList list;
    list.TypeID = 1;
    list.IDs = ids;
    ShowList(&list);
    FMenus->UpdateRecordActions();
    for (const char* name : {"actActionContactNewEvent", "actActionContactNewTask", "actActionContactNewDiary",
                             "actActionContactNewNote"})
        EXPECT_TRUE(A(name)->isEnabled()) << name;
    A("actActionContactNewNote")->trigger();
    // Stops here if no editor, or more than one, was asked for, because the first stored
    // initialiser is used below.
    ASSERT_EQ(FOpener->New, QList<int32_t>({5}));
    auto note = TNote::Create(NullID, false);
    // Does what an editor would do with its new record. The initialiser must turn the selected
    // contact IDs, Ann first and then Bob, into the note's contacts by reading them from the open
    // file.
    FOpener->Inits[0](note.get());
    EXPECT_EQ(note->Contacts()->NameArray(), TStringDynArray({"Ann", "Bob"}));
    // a list of deleted contacts offers none
    list.Deleted = true;
    FMenus->UpdateRecordActions();
    EXPECT_FALSE(A("actActionContactNewNote")->isEnabled());
}

TEST_F(MainMenusTest, TheOtherUsersFiltersShowForASuperUserAndAreSavedAtOnce)
{
    TFakeList list;
    ShowList(&list);
    // The values go by the position of the fields in TMainCommandConnection. A reordering of that
    // struct would change their meaning here, and fields of the same type would swap without an
    // error.
    FHost.Conn = {true, true, false, false, true, false, 2};
    FMenus->UpdateViewActions();
    EXPECT_TRUE(A("actViewHideOtherUsersPrivateData")->isVisible());
    EXPECT_FALSE(A("actViewHideOtherUsersTasks")->isVisible());
    A("actViewHideOtherUsersPrivateData")->trigger();
    EXPECT_TRUE(FHost.Options.HideOtherUsersPrivateData());
    // The option must be saved before anything is refreshed, so that the order of the log shows
    // the save first.
    EXPECT_EQ(FHost.Calls.first(), QStringLiteral("SaveFileOptions"));
    EXPECT_TRUE(FHost.Calls.contains(QStringLiteral("RefreshActiveNavigator")));
    // the task list: the private-data filter goes, the tasks filter comes
    TFakeTaskList tasks;
    ShowList(&tasks);
    FMenus->UpdateViewActions();
    EXPECT_FALSE(A("actViewHideOtherUsersPrivateData")->isVisible());
    EXPECT_TRUE(A("actViewHideOtherUsersTasks")->isVisible());
    // The filter for private data is only hidden on the task list. Its option is still set, so the
    // action keeps its tick.
    EXPECT_TRUE(A("actViewHideOtherUsersPrivateData")->isChecked());
    // a local file shows neither
    FHost.Conn.Network = false;
    FMenus->UpdateViewActions();
    EXPECT_FALSE(A("actViewHideOtherUsersTasks")->isVisible());
}

TEST_F(MainMenusTest, OnlyTheCalendarsDeleteIsShownAfterAPageSwitch)
{
    TFakeList list;
    ShowList(&list);
    // The page switch alone must hide or show the command; no Update method is called in this
    // test.
    FMenus->WorkPageChanged();
    EXPECT_FALSE(A("actEditDelete")->isVisible());
    ShowPage(TMainCommandPageKind::mcpCalendar);
    FMenus->WorkPageChanged();
    EXPECT_TRUE(A("actEditDelete")->isVisible());
}
