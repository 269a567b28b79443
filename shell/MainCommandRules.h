#pragma once

// The rules that decide which commands of the main window are visible and
// enabled, which carry a check mark and which caption they show: by the kind
// of work page shown, by the logged-in user's rights and by the connection of
// the open data file. The rules are plain functions of a snapshot of the page,
// the rights and the connection; the main window takes the snapshot and puts
// the answers on its actions (an action the answers name but the window does
// not have is left out). Also here: which command owns a shared key, and the
// dates and titles of the reports of the Today and calendar pages.

#include "XoTypes.h"
#include "qvTypes.h"

#include <QDate>
#include <QKeySequence>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <optional>

// The categories of the commands; a category decides on which page its
// commands are visible.
enum class TMainCommandCategory {
    mccOther, // File, Edit, View, Tools, Help, NavBar, ActionStickyNotes: not changed by the page
    mccEditInfo,
    mccActionInfo,
    mccViewInfo,
    mccActionContact,
    mccEditEvent,
    mccEditTask,
    mccActionCalendar,
    mccViewCalendar,
    mccViewDiary,
    mccActionDiary,
    mccActionNote,
    mccViewPassword,
    mccCalendarViewAction,
    mccEditGlobalSearch,
    mccAction
};

// The kind of the page the main window shows.
enum class TMainCommandPageKind {
    mcpNone, // no page at all (no data file open)
    mcpEmpty, // the empty page of an open file
    mcpInfo, // a record list (also the find page and the recycle bin)
    mcpCalendar,
    mcpToday,
    mcpGlobalSearch
};

// What the rules need to know of the page shown.
struct TMainCommandPage {
    TMainCommandPageKind Kind = TMainCommandPageKind::mcpNone;
    // A record list's kind; on another page the current record kind
    // (the main window's CurrInfoTypeID).
    int32_t InfoTypeID = NullID;
    // The current record kind's singular name ("Contact"), for "&New %s".
    QString InfoTypeName;
    // The find page of a record kind is shown.
    bool FindPageShown = false;
    // A record list's answers.
    QString InsertInfoCaption;
    bool ShowImportExportFileAction = false;
    QString ImportFromFileCaption;
    QString ExportToFileCaption;
    bool CanShowAsTreeView = false;
    bool AllowLocateOrFilter = false;
    // The idle answers: the page's CanEdit, and on a record list its
    // CanInsertInfo, CanOpenEditForms and CanDeleteInfo.
    bool CanCut = false;
    bool CanCopy = false;
    bool CanPaste = false;
    bool CanDelete = false;
    bool CanSelectAll = false;
    bool CanInsertInfo = false;
    bool CanOpenEditForms = false;
    bool CanDeleteInfo = false;
};

// The logged-in user's rights, as TUserRights answers them.
struct TMainCommandRights {
    bool CanAccessOtherUsersData = false;
    bool CanEditData = false;
    bool CanEditPublicData = false;
    bool CanEditOtherUsersData = false;
    bool CanAssignTaskToOtherUsers = false;
    bool CanEditGroup = false;
    bool CanImportData = false;
    bool CanExportData = false;
    bool CanPrintData = false;
    bool CanDeleteRecycleBinData = false;
    // Every right (the owner of a local file).
    static TMainCommandRights All();
    // The logged-in user's (none while no file is open).
    static TMainCommandRights Current();
};

// The open data file's connection.
struct TMainCommandConnection {
    bool FileOpen = false;
    // On a server or the hosted server.
    bool Network = false;
    bool Cloud = false;
    // The login user is the server's administrator (SYSDBA).
    bool Administrator = false;
    bool SuperUser = false;
    // Connected to a server on this computer.
    bool LocalServer = false;
    int32_t UserCount = 1;
};

// What the rules say of one command; an unset part is left as it is.
struct TMainCommandState {
    std::optional<bool> Visible;
    std::optional<bool> Enabled;
    std::optional<bool> Checked;
    std::optional<QString> Caption;
};
using TMainCommandStates = std::map<QString, TMainCommandState>;

class TMainCommandRules {
public:
    TMainCommandRules() = delete;

    // The category of a command by its name (actActionNewInfo is Action).
    static TMainCommandCategory CategoryOf(const QString& AActionName);
    // Whether the page shows the category's commands; no value for the
    // categories the page does not change.
    static std::optional<bool> CategoryVisible(TMainCommandCategory ACategory, const TMainCommandPage& APage);

    // The commands of the rights table, in table order.
    static QStringList RightsCommands();
    // Whether the rights let the command be shown; no value for a command the
    // rights table does not name.
    static std::optional<bool> RightAllows(const QString& AActionName, const TMainCommandRights& ARights);
    // ApplyUserRights: the new visibility of every listed command of
    // ACurrentVisible (name -> visible now). Without ACombine a command's
    // visibility becomes its right; with ACombine it only ever hides.
    static std::map<QString, bool> ApplyUserRights(const std::map<QString, bool>& ACurrentVisible,
                                                   const TMainCommandRights& ARights, bool ACombine);

    // UpdateActionsForWorkPage for the commands named: category visibility,
    // the page's captions, Access, the check marks of Search and Global Search,
    // New and Refresh; then, with an open file and a real page, the rights,
    // which only hide (a command this does not touch is hidden when the
    // rights deny it and else left alone); last, with an open file, what the
    // connection hides (ForConnection) is hidden.
    static TMainCommandStates ForWorkPage(const TMainCommandPage& APage, const TMainCommandRights& ARights,
                                          const TMainCommandConnection& AConnection,
                                          const QStringList& AActionNames);
    // UpdateFileActionsForConnection.
    static TMainCommandStates ForConnection(const TMainCommandConnection& AConnection,
                                            const TMainCommandRights& ARights);
    // alMainUpdate: the enabled states of the edit commands.
    static TMainCommandStates ForIdle(const TMainCommandPage& APage);
    // Synchronize is enabled for an open file of one user that is not on the
    // hosted server.
    static bool CanSynchronize(const TMainCommandConnection& AConnection);

    // The keys one command owns on the page shown: Ctrl+N belongs to Insert on
    // a record list, the calendar and Today, else to New; Shift+Ctrl+F to
    // Search (also the Go menu's entry), Shift+Ctrl+G to Global Search, Ctrl+P
    // to Print. Answers the command that runs for the key (empty for a key
    // that is not shared).
    static QString KeyOwner(const QKeySequence& AKey, const TMainCommandPage& APage);
    // The shared keys, in a fixed order.
    static QList<QKeySequence> SharedKeys();

    // ----- Reports of the Today and calendar pages
    // The days the Today page shows: today to today + AShowDaysInToday - 1
    // (at least one day).
    static void TodayReportRange(const QDate& AToday, int32_t AShowDaysInToday, QDate& AFirst, QDate& ALast);
    // One date, or "<first> to <last>" (DateRangeFmt) when the dates differ;
    // the dates in the short date format.
    static QString DateRangeText(const QDate& AFirst, const QDate& ALast);
    // "Events: ..." or "Tasks: ..." over the range.
    static QString TodayReportTitle(bool ATasks, const QDate& AFirst, const QDate& ALast);
    // "Calendar: ..." over the range.
    static QString CalendarReportTitle(const QDate& AFirst, const QDate& ALast);
};
