#pragma once

// What the Edit, View and Actions menus of the main window ask of the page
// shown, and what they need of the layers above the shell. A record-list page
// answers IInfoListCommands (through the same object that answers
// IInfoWorkPageForm); the task, event, diary and sticky-note lists add their
// own interfaces; the calendar and global-search pages answer theirs from the
// page widget. Every answer has a default, so a page offers only what it has.
// The menu managers of labels and priorities live above the shell: their
// layers install a maker (TMainMenuServices).

#include "CalendarViewIntf.h"
#include "EventTaskTypes.h"
#include "FileOptionTypes.h"
#include "InfoObject.h"
#include "XoTypes.h"
#include "qvGridViewSetting.h"
#include "qvDataSetSortInfo.h"
#include "qvTypes.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QMenu;
class QObject;

// Marks a command the main window's command list made before its effect
// exists; the menus give it its effect.
inline constexpr char PlaceholderProperty[] = "placeholder";

// One entry of a record list's field ranges of the details pane.
struct TMainFieldRange {
    QString Caption;
    int Tag = 0;
};

// The record-list operations of the Edit, View and Actions menus.
class IInfoListCommands {
public:
    virtual ~IInfoListCommands() = default;
    // ----- Edit
    virtual bool CanEditInfo() { return false; }
    virtual bool ShowUndeleteInfoAction() { return false; }
    virtual bool CanUndeleteInfo() { return false; }
    virtual void UndeleteInfo() {}
    virtual bool CanSetInfoFolders() { return false; }
    virtual void SetInfoFolders() {}
    virtual bool CanCopyInfoTo() { return false; }
    virtual void CopyInfoTo() {}
    virtual bool CurrInfoIsPrivate() { return false; }
    virtual void SetInfoAccess(bool APrivate) { (void)APrivate; }
    virtual bool ModifierOfCurrInfoIs(int32_t AUserID)
    {
        (void)AUserID;
        return false;
    }
    virtual void SetInfoModifier(int32_t AUserID) { (void)AUserID; }
    // The selection: checked for records other users deleted first; the
    // focused record alone (not owned) or the ids of the selected records.
    virtual void CheckIfSelectedRecordsDeletedByOtherUser() {}
    virtual bool SelectedFocusedRecordOnly() { return false; }
    virtual TInfoObject* FocusedInfoObject() { return nullptr; }
    virtual TIntegerDynArray SelectedRecordIDs() { return {}; }
    virtual TInfoClass InfoClass() { return nullptr; }
    // Runs a change as one batch of changes to the selected records.
    virtual void DoBatchModifyRecords(const std::function<void()>& AModify)
    {
        if (AModify)
            AModify();
    }
    virtual bool HasSelectedRecord() { return false; }
    // The focused record alone is selected and it has attachments.
    virtual bool FocusedRecordHasAttachment() { return false; }

    // ----- View
    virtual bool IsShowDeletedInfos() { return false; }
    // The find panel is shown (the find page of the kind).
    virtual bool FindMode() { return false; }
    // A group is selected, it is not the kind's default group.
    virtual bool FolderSelectedAndNotDefault() { return false; }
    virtual bool ShowRecordsOfSubFolders() { return false; }
    virtual void ToggleShowRecordsOfSubFolders() {}
    virtual void SetShowFields() {}
    virtual TGridViewType GetViewType() { return TGridViewType::gvtTable; }
    virtual void SetViewType(TGridViewType AValue) { (void)AValue; }
    virtual TCardLayoutDirection GetCardLayoutDirection() { return TCardLayoutDirection::cldHorizontal; }
    virtual void SetCardLayoutDirection(TCardLayoutDirection AValue) { (void)AValue; }
    virtual void ExpandAll() {}
    virtual void CollapseAll() {}
    // Sorting: the columns by index.
    virtual QStringList InfoListColumnCaptions() { return {}; }
    virtual bool InfoListColumnIsVisible(int AColumn)
    {
        (void)AColumn;
        return false;
    }
    virtual bool InfoListColumnIsSortable(int AColumn)
    {
        (void)AColumn;
        return false;
    }
    virtual bool SortByInfoListColumn(int AColumn)
    {
        (void)AColumn;
        return false;
    }
    virtual void SortBy(int AColumn) { (void)AColumn; }
    virtual int SortedItemCount() { return 0; }
    virtual TSortDirection SortByDirection() { return TSortDirection::sdNone; }
    virtual void SortDirection(TSortDirection ADirection) { (void)ADirection; }
    virtual void RemoveSorting() {}
    // Details and comment panes.
    virtual bool ShowDetails() { return false; }
    virtual void ToggleShowDetails() {}
    virtual bool ShowComment() { return false; }
    virtual void ToggleShowComment() {}
    virtual bool ShowDetailsAtLeft() { return false; }
    virtual void SetShowDetailsAtLeft(bool AValue) { (void)AValue; }
    virtual QString CommentCaption() { return {}; }
    virtual QList<TMainFieldRange> ShowInfoFieldRangeTypes() { return {}; }
    virtual bool CurrShowInfoFieldRangeIs(int ATag)
    {
        (void)ATag;
        return false;
    }
    virtual void SetShowDetailsFieldRange(int ATag) { (void)ATag; }

    // ----- Actions
    virtual bool CanShowAsTreeView() { return false; }
    virtual bool CanInsertChildInfo() { return false; }
    virtual void InsertChildInfo() {}
    virtual bool CanInsertSameLevelInfo() { return false; }
    virtual void InsertSameLevelInfo() {}
    virtual bool CanIndent() { return false; }
    virtual void Indent() {}
    virtual bool CanOutdent() { return false; }
    virtual void Outdent() {}
    virtual bool CanMoveUp() { return false; }
    virtual void MoveUp() {}
    virtual bool CanMoveDown() { return false; }
    virtual void MoveDown() {}
    virtual bool CanInsertAttachFile() { return false; }
    virtual void InsertAttachFile() {}
    virtual void InsertLinkToFile() {}
    virtual void ImportFromFile() {}
    virtual void ExportToFile() {}
    // Locate and filter.
    virtual TLocateOrFilterType LocateOrFilterType() { return TLocateOrFilterType::loftLocate; }
    virtual void SetLocateOrFilterType(TLocateOrFilterType AValue) { (void)AValue; }
    virtual void LocateOrFilter(TLocateOrFilterType AType, const QString& AText)
    {
        (void)AType;
        (void)AText;
    }
};

// The task list's own commands.
class ITaskListCommands {
public:
    virtual ~ITaskListCommands() = default;
    virtual int SelectedCount() = 0;
    // The focused task's state and completion.
    virtual TTaskState GetState() = 0;
    virtual void SetState(TTaskState AState) = 0;
    virtual int GetCompletionPercent() = 0;
    virtual void SetCompletionPercent(int APercent) = 0;
};

// The event list's own commands.
class IEventListCommands {
public:
    virtual ~IEventListCommands() = default;
    virtual bool HasSelectedRecurringEvent() = 0;
    virtual bool CanEditSeries() = 0;
    virtual void EditSeries() = 0;
    virtual void EditThisOccurence() = 0;
};

class IDiaryListCommands {
public:
    virtual ~IDiaryListCommands() = default;
    virtual void NewBypastDiary() = 0;
};

class IStickyNoteListCommands {
public:
    virtual ~IStickyNoteListCommands() = default;
    virtual void EnsureItVisible() = 0;
};

// The global search page's result list.
class IGlobalSearchCommands {
public:
    virtual ~IGlobalSearchCommands() = default;
    virtual bool CanEditInfo() = 0;
    virtual void EditInfo() = 0;
};

// The calendar page, as the View and Actions menus use it.
class ICalendarPageCommands {
public:
    virtual ~ICalendarPageCommands() = default;
    virtual TCalendarViewKind GetCalendarViewKind() = 0;
    virtual void SetCalendarViewKind(TCalendarViewKind AKind) = 0;
    virtual void GotoToday() = 0;
    // Asks a date and goes there.
    virtual void GotoDate() = 0;
    virtual QDate SelectedDate() = 0;
    virtual void GotoDate(const QDate& ADate) = 0;
    virtual bool CanQuickGotoNextDay() = 0;
    virtual bool CanQuickGotoNextWeek() = 0;
    virtual bool CanQuickGotoNextMonth() = 0;
    virtual void DetermineIfShowDateNavigator() {}
    virtual void DetermineIfShowTaskPane() {}
    virtual void SaveDateNavigatorRowCountSetting() {}
    virtual void RefreshTaskPaneView() {}
};

// The main window's listener; nullptr while there is none. The main window
// installs it while it exists.
ICalendarViewListener* GetCalendarViewListener();
void SetCalendarViewListener(ICalendarViewListener* AListener);

// The selection as the label and priority menus get it.
struct TMainSelectedInfos {
    // Only the focused record is selected: FocusedInfo is that record (not
    // owned); else the ids of the selected records.
    bool FocusedOnly = false;
    TInfoClass InfoClass = nullptr;
    TInfoObject* FocusedInfo = nullptr;
    TIntegerDynArray IDs;
    // For events: the scheduled time of each selected occurrence, in the
    // selection's order (empty when the selection is of whole records).
    QList<TDateTime> ScheduledTimes;
};
using TMainGetSelectedInfos = std::function<TMainSelectedInfos(bool ACheckDeleted)>;
using TMainBatchModifyRecords = std::function<void(const std::function<void()>& AModify)>;

enum class TMainMenuManagerKind { mmkEventLabel, mmkTaskLabel, mmkPriority };

class TMainMenuServices {
public:
    TMainMenuServices() = delete;
    // Makes a menu manager of the kind that fills the submenus and calls back
    // for the selection and to run a change; the manager is a child of AOwner.
    using TMenuManagerMaker = std::function<QObject*(const QList<QMenu*>& AMenus, QObject* AOwner,
                                                      TMainGetSelectedInfos AGetSelectedInfos,
                                                      TMainBatchModifyRecords ABatchModifyRecords)>;
    static TMenuManagerMaker SetMenuManagerMaker(TMainMenuManagerKind AKind, TMenuManagerMaker AValue);
    static TMenuManagerMaker MenuManagerMaker(TMainMenuManagerKind AKind);

    // Puts the actions the record's kind offers (nullptr: no record) into the
    // menu after the separator.
    using TInfoActionsBuilder = std::function<void(QMenu* AMenu, QAction* AAfter, TInfoObject* AInfoObject)>;
    static TInfoActionsBuilder SetInfoActionsBuilder(TInfoActionsBuilder AValue);
    static const TInfoActionsBuilder& InfoActionsBuilder();
};
