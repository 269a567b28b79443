#pragma once

// The Edit, View and Actions menus of the main window, the record list's
// context menu (pmInfoViewList) and the group menus (the Actions menu's Group
// submenu and the group tree's pmFolder). The commands are QActions in the
// main window's action list (alMain, shared with the toolbar); those the
// command list already holds are reused. Every command works on the page the
// host names: a record list through IInfoListCommands, the task and event
// lists through their own interfaces, the calendar, Today and global-search
// pages through theirs, the groups through the active IInfoNavigator. The
// states are set when a menu opens (UpdateEditActions, UpdateViewActions,
// UpdateRecordActions, UpdateFolderActions).

#include "MainCommandRules.h"
#include "MainMenuIntf.h"
#include "NavigatorIntf.h"
#include "OptionsNotificationMgr.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <utility>

class QAction;
class QActionGroup;
class QComboBox;
class QMenu;
class QWidget;
class TGeneralFileOptions;
class IWorkPageForm;

enum class TMainWindowPart { mwpToolbar, mwpStatusBar };

// What the menus need of the main window.
class IMainMenusHost {
public:
    virtual ~IMainMenusHost() = default;
    // The page shown (nullptr: none) and its kind.
    virtual IWorkPageForm* CurrPage() = 0;
    virtual TMainCommandPageKind CurrPageKind() = 0;
    // The page's record-list operations; nullptr when it is not a record list.
    virtual IInfoWorkPageForm* CurrInfoList() = 0;
    // The navigator of the active group when it is a record kind's.
    virtual IInfoNavigator* ActiveInfoNavigator() = 0;
    virtual int32_t CurrInfoTypeID() = 0;
    virtual TMainCommandConnection Connection() = 0;
    // The open file's general options (nullptr: no file) and saving them.
    virtual TGeneralFileOptions* GeneralFileOptions() = 0;
    virtual void SaveFileOptions() = 0;
    virtual void OptionsModified(TOptionsKinds AKinds) = 0;
    // The active users: id and caption, in the menu's order.
    virtual QList<std::pair<int32_t, QString>> ActiveUsers() = 0;
    // The user rights again, hiding only.
    virtual void ApplyUserRights() = 0;
    // The recently-visited window of the current record kind.
    virtual void ShowRecentlyVisitedRecords() = 0;
    // Refresh: the open editors and the navigator of the active group.
    virtual void RefreshEditors() = 0;
    virtual void RefreshActiveNavigator() = 0;
    // The busy cursor around a command.
    virtual void RunBusy(const std::function<void()>& AProc) { AProc(); }
    // The reminder window: restored when minimised, else shown and raised.
    virtual void ShowReminderWindow() {}
    // The toolbar and the status bar, kept in the user options.
    virtual bool WindowPartShown(TMainWindowPart APart)
    {
        (void)APart;
        return true;
    }
    virtual void SetWindowPartShown(TMainWindowPart APart, bool AShown)
    {
        (void)APart;
        (void)AShown;
    }
};

class TMainMenus : public QObject, public ICalendarViewListener {
    Q_OBJECT
public:
    // The commands go into AalMain (those already there are reused); the
    // menus are children of AOwner.
    TMainMenus(QObject* AalMain, IMainMenusHost* AHost, QWidget* AOwner);
    ~TMainMenus() override;

    QAction* Action(const QString& AName) const;
    QMenu* siEdit() const { return FsiEdit; }
    QMenu* siAction() const { return FsiAction; }
    QMenu* siActionNew() const { return FsiActionNew; }
    QMenu* siActionGroup() const { return FsiActionGroup; }
    // The focused record's attachments, one item each that opens the file.
    QMenu* siActionInfoViewAttachment() const { return FsiActionInfoViewAttachment; }
    QMenu* pmInfoViewList() const { return FpmInfoViewList; }
    QMenu* pmFolder() const { return FpmFolder; }
    QMenu* pmActionInfoInsertToolbar() const { return FpmActionInfoInsertToolbar; }
    QMenu* pmLocateOrFilter() const { return FpmLocateOrFilter; }
    QMenu* siEditInfoModifier() const { return FsiEditInfoModifier; }
    QMenu* siViewInfoSort() const { return FsiViewInfoSort; }
    QMenu* siViewInfoDetails() const { return FsiViewInfoDetails; }
    QMenu* siViewInfoComment() const { return FsiViewInfoComment; }
    QMenu* siViewCalendarTaskPaneView() const { return FsiViewCalendarTaskPaneView; }
    QMenu* siViewInterfaceStyle() const { return FsiViewInterfaceStyle; }

    // Fills the View menu (AView, which may hold items already: they stay in
    // place of Recently Visited Records when it is among them).
    void BuildViewMenu(QMenu* AView);
    // The locate-or-filter box of the toolbar.
    void SetLocateOrFilterBox(QComboBox* ABox);

    // ----- States, set when a menu opens
    void UpdateEditActions();
    void UpdateViewActions();
    void UpdateRecordActions();
    void UpdateFolderActions();
    // The list pop-up: both updates, then Edit, Edit Series and Edit This
    // Occurence first when Edit is enabled, else right above Delete.
    void ListPopupOpening();

    // ----- Lifecycle
    // The new-record menus (also after a language switch).
    void BuildNewInfoMenus();
    // The Assign To menu from the active users (after a file opened, Refresh).
    void BuildAssignToMenu();
    // A file opened: the label menus are made anew, Assign To read again.
    void FileOpened();
    // After a page switch: Sort By and the field ranges are built for the
    // list shown, the New and Insert captions follow.
    void WorkPageChanged();
    // The skin names of the Interface Style menu.
    void BuildInterfaceStyleMenu();
    void CalendarViewKindChanged(TCalendarViewKind AKind) override;
    // The toolbar's previous and next buttons follow the calendar's view.
    void UpdateCalendarPrevNext();
    // Refresh: Assign To, editors, page and navigator.
    void Refresh();
    // The record-kind actions at both separators, for the focused record
    // when it alone is selected on a record list.
    void RebuildInfoActions();

    // ----- For the label and priority menus
    TMainSelectedInfos GetSelectedInfos(bool ACheckDeleted);
    void BatchModifyRecords(const std::function<void()>& AModify);

    // Records related to contacts: the editor of the kind on a new record
    // that lists the selected contacts.
    void NewInfoRelatedToContacts(int32_t AInfoTypeID);

    // The active users of the open file for Assign To: id and the full name,
    // else the user name, ordered by that name upper-cased.
    static QList<std::pair<int32_t, QString>> ReadActiveUsers();

    // The locate box's text changed.
    void LocateOrFilterTextChanged(const QString& AText);

private:
    QAction* Make(const char* AName, const QString& ACaption, std::function<void()> AExecute = {});
    QMenu* MakeSubmenu(const char* AActionName, const char* AMenuName, const QString& ACaption);
    void Run(const std::function<void()>& AProc);
    void BuildEditMenu();
    void BuildActionMenu();
    void BuildGroupMenu(QMenu* AMenu, bool AMain);
    void BuildListPopup();
    void BuildSortMenu();
    void BuildFieldRangeItems();
    void UpdateDetailsMenu(QMenu* AMenu, bool AComment);
    void UpdateTaskPaneViewMenu();
    void NewInfoOfKind(int32_t AInfoTypeID);
    void RunLocateOrFilter(TLocateOrFilterType AType);
    IInfoListCommands* List() const;
    template <class T> T* ListAs() const;
    template <class T> T* PageAs() const;
    TGeneralFileOptions* Options() const;
    void ToggleFileOption(const std::function<void(TGeneralFileOptions*)>& AToggle);

    QObject* FalMain;
    IMainMenusHost* FHost;
    QWidget* FOwner;
    QMenu* FsiEdit = nullptr;
    QMenu* FsiAction = nullptr;
    QMenu* FsiActionNew = nullptr;
    QMenu* FsiActionInfoViewAttachment = nullptr;
    QMenu* FsiActionGroup = nullptr;
    QMenu* FpmInfoViewList = nullptr;
    QMenu* FpmFolder = nullptr;
    QMenu* FpmActionInfoInsertToolbar = nullptr;
    QMenu* FpmLocateOrFilter = nullptr;
    QMenu* FsiEditInfoModifier = nullptr;
    QMenu* FsiEditEventLabel = nullptr;
    QMenu* FsiEditEventPriority = nullptr;
    QMenu* FsiEditTaskLabel = nullptr;
    QMenu* FsiEditTaskPriority = nullptr;
    QMenu* FsiViewInfoSort = nullptr;
    QMenu* FsiViewInfoDetails = nullptr;
    QMenu* FsiViewInfoComment = nullptr;
    QMenu* FsiViewCalendarTaskPaneView = nullptr;
    QMenu* FsiViewInterfaceStyle = nullptr;
    QMenu* FpmInfoViewDetails = nullptr;
    QAction* FsepitmViewInfoSortBy = nullptr;
    QAction* FsepitmViewInfoDetailsFields = nullptr;
    QAction* FsepitmPopupDetailsFields = nullptr;
    QAction* FsepitmInfoActionsMainMenu = nullptr;
    QAction* FsepitmPopupInfoActions = nullptr;
    QList<QAction*> FSortItems;
    QList<QAction*> FFieldRangeItems;
    QPointer<QObject> FEventLabelManager;
    QPointer<QObject> FTaskLabelManager;
    QPointer<QObject> FPriorityManager;
    QPointer<QComboBox> FLocateBox;
    QString FLocateOrFilterText;
};
