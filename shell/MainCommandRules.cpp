/*
 * Turns snapshots of the page, the rights and the connection into answers keyed by command name.
 * Two static tables drive it: name starts that give a category, and groups that pair a rights
 * check with the commands it governs. ForWorkPage is the main path: it writes the category
 * answers, overrides some of them with page-specific ones, then lets the rights and the connection
 * take visibility away, so a later step wins over an earlier one. ForConnection and ForIdle can
 * also be asked on their own. The report helpers at the end share one date range text.
 */
#include "MainCommandRules.h"

#include "DateTimeCore.h"
#include "Format.h"
#include "FormatDateTime.h"
#include "InfoObject.h"
#include "UserRights.h"
#include "XoMultiLang.h"

#include <array>
#include <functional>
#include <utility>

namespace {

// The categories by the start of the command's name; the longer start wins.
const std::array<std::pair<const char*, TMainCommandCategory>, 15>& CategoryPrefixes()
{
    // Built once, on the first call. No start listed here is the beginning of another, so at most
    // one entry matches a name and the order has no effect. The size in the type must follow the
    // entries: a sixteenth entry does not compile with 15.
    static const std::array<std::pair<const char*, TMainCommandCategory>, 15> prefixes{{
        {"actEditInfo", TMainCommandCategory::mccEditInfo},
        {"actActionInfo", TMainCommandCategory::mccActionInfo},
        {"actViewInfo", TMainCommandCategory::mccViewInfo},
        {"actActionContact", TMainCommandCategory::mccActionContact},
        {"actEditEvent", TMainCommandCategory::mccEditEvent},
        {"actEditTask", TMainCommandCategory::mccEditTask},
        {"actActionCalendar", TMainCommandCategory::mccActionCalendar},
        {"actViewCalendar", TMainCommandCategory::mccViewCalendar},
        {"actViewDiary", TMainCommandCategory::mccViewDiary},
        {"actActionDiary", TMainCommandCategory::mccActionDiary},
        {"actActionNote", TMainCommandCategory::mccActionNote},
        {"actViewPassword", TMainCommandCategory::mccViewPassword},
        {"actCalendarViewAction", TMainCommandCategory::mccCalendarViewAction},
        {"actEditGlobalSearch", TMainCommandCategory::mccEditGlobalSearch},
        {"actActionNewInfo", TMainCommandCategory::mccAction},
    }};
    return prefixes;
}

using TRightCheck = std::function<bool(const TMainCommandRights&)>;

// One check shared by a list of commands. The check takes the rights as an argument instead of
// capturing them, so the static table can serve different users and snapshots.
struct TRightsGroup {
    TRightCheck Check;
    QStringList Commands;
};

// A command should stand in one group only, because RightAllows stops at the first group that
// names it and a second check would not be asked. A command that needs two rights gets a group
// whose check joins them, as actEditInfoModifier does.
const QList<TRightsGroup>& RightsGroups()
{
    static const QList<TRightsGroup> groups{
        {[](const TMainCommandRights& R) { return R.CanPrintData; },
         {"actFilePageSetup", "actFilePrint", "actFilePrintPreview"}},
        {[](const TMainCommandRights& R) { return R.CanEditData; },
         {"actEditCut",
          "actEditCopy",
          "actEditPaste",
          "actEditDelete",
          "actEditEventEditSeries",
          "actEditEventEditThisOccurence",
          "actEditEventLabel",
          "actEditEventPriority",
          "actEditInfoDelete",
          "actEditInfoUndelete",
          "actEditInfoFolders",
          "actEditInfoCopyTo",
          "actEditInfoAccess",
          "actEditTaskMarkComplete",
          "actEditTaskPriority",
          "actEditTaskState",
          "actEditTaskCompletionPercent",
          "actEditTaskLabel",
          "actActionNewInfo",
          "actActionContactNewEvent",
          "actActionContactNewTask",
          "actActionContactNewDiary",
          "actActionContactNewNote",
          "actActionDiaryNewBypast",
          "actActionInfoInsert",
          "actActionInfoInsertChild",
          "actActionInfoInsertSameLevel",
          "actActionInfoImportFromFile",
          "actActionInfoIndent",
          "actActionInfoOutdent",
          "actActionInfoMoveUp",
          "actActionInfoMoveDown",
          "actActionInfoAttachFile",
          "actActionInfoAddLinkToFile",
          "actCalendarViewActionNewEvent",
          "actCalendarViewActionNewWholeDayEvent",
          "actCalendarViewActionNewRecurrenceEvent",
          "actCalendarViewActionNewTask",
          "actCalendarViewActionNewDiary",
          "siActionNew"}},
        {[](const TMainCommandRights& R) { return R.CanEditData && R.CanAssignTaskToOtherUsers; },
         {"actEditInfoModifier"}},
        {[](const TMainCommandRights& R) {
             // The right to edit other users' data counts only for a user who can access that
             // data. With CanEditData and CanEditPublicData set, access without that edit right
             // gives false, while no access at all gives true.
             return R.CanEditData && R.CanEditPublicData &&
                    (!R.CanAccessOtherUsersData || R.CanEditOtherUsersData);
         },
         {"actViewInfoBrowseMode", "actViewInfoEditMode"}},
        {[](const TMainCommandRights& R) { return R.CanImportData; }, {"actToolsImport", "actToolsImportHolidays"}},
        {[](const TMainCommandRights& R) { return R.CanExportData; }, {"actToolsExport"}},
        {[](const TMainCommandRights& R) { return R.CanDeleteRecycleBinData; }, {"actToolsEmptyAllDeletedInfos"}},
        {[](const TMainCommandRights& R) { return R.CanEditGroup; },
         {"actActionInfoFolderNew", "actActionInfoFolderNewSub", "actActionInfoFolderDelete",
          "actActionInfoFolderProperties", "actActionInfoFolderHidden", "actActionInfoFolderMoveUp",
          "actActionInfoFolderMoveDown", "actActionInfoFolderMoveTo"}},
    };
    return groups;
}

// The page kind is tested first because InfoTypeID is also filled on other pages, where it holds
// the current record kind. Without the test, a Today page whose current kind is the contact would
// pass as a contact list.
bool IsListOf(const TMainCommandPage& APage, std::initializer_list<const char*> AClassNames)
{
    if (APage.Kind != TMainCommandPageKind::mcpInfo)
        return false;
    const QString className = TInfoClassInfo::ClassNameOfInfoTypeID(APage.InfoTypeID);
    for (const char* name : AClassNames)
        if (className == QLatin1String(name))
            return true;
    return false;
}

QString ShortDate(const QDate& ADate)
{
    return FormatDateTime(FormatSettings().ShortDateFormat, QDateToDateTime(ADate));
}

// The index operator creates the entry when the name is new and otherwise changes its Visible part
// alone, so a caption or check mark set before or after is kept.
void SetVisible(TMainCommandStates& AStates, const QString& AName, bool AVisible)
{
    AStates[AName].Visible = AVisible;
}

} // namespace

// The fields default to false, so a right added to the struct must be set here and in Current as
// well, or it stays denied in both.
TMainCommandRights TMainCommandRights::All()
{
    TMainCommandRights rights;
    rights.CanAccessOtherUsersData = true;
    rights.CanEditData = true;
    rights.CanEditPublicData = true;
    rights.CanEditOtherUsersData = true;
    rights.CanAssignTaskToOtherUsers = true;
    rights.CanEditGroup = true;
    rights.CanImportData = true;
    rights.CanExportData = true;
    rights.CanPrintData = true;
    rights.CanDeleteRecycleBinData = true;
    return rights;
}

TMainCommandRights TMainCommandRights::Current()
{
    TMainCommandRights rights;
    rights.CanAccessOtherUsersData = TUserRights::CanAccessOtherUsersData();
    rights.CanEditData = TUserRights::CanEditData();
    rights.CanEditPublicData = TUserRights::CanEditPublicData();
    rights.CanEditOtherUsersData = TUserRights::CanEditOtherUsersData();
    rights.CanAssignTaskToOtherUsers = TUserRights::CanAssignTaskToOtherUsers();
    rights.CanEditGroup = TUserRights::CanEditGroup();
    rights.CanImportData = TUserRights::CanImportData();
    rights.CanExportData = TUserRights::CanExportData();
    rights.CanPrintData = TUserRights::CanPrintData();
    rights.CanDeleteRecycleBinData = TUserRights::CanDeleteRecycleBinData();
    return rights;
}

// Compares from the first character and with case. "actEditTaskState" starts with "actEditTask"
// and becomes mccEditTask; "actEditCut" matches no entry and stays mccOther, which the page does
// not change.
TMainCommandCategory TMainCommandRules::CategoryOf(const QString& AActionName)
{
    TMainCommandCategory category = TMainCommandCategory::mccOther;
    int longest = 0;
    for (const auto& [prefix, value] : CategoryPrefixes()) {
        const QLatin1String start(prefix);
        // Strictly longer, so of two equal starts the earlier entry would win, and an empty start
        // could not match at all.
        if (start.size() > longest && AActionName.startsWith(start)) {
            longest = static_cast<int>(start.size());
            category = value;
        }
    }
    return category;
}

// False and no value differ: false hides the command on this page, while no value makes
// ForWorkPage write no category answer for it.
std::optional<bool> TMainCommandRules::CategoryVisible(TMainCommandCategory ACategory, const TMainCommandPage& APage)
{
    const bool list = APage.Kind == TMainCommandPageKind::mcpInfo;
    const bool calendar = APage.Kind == TMainCommandPageKind::mcpCalendar;
    // There is no default label, so a compiler that checks enum switches can point out a category
    // added later without a rule.
    switch (ACategory) {
    case TMainCommandCategory::mccEditInfo:
    case TMainCommandCategory::mccActionInfo:
    case TMainCommandCategory::mccViewInfo:
        return list;
    case TMainCommandCategory::mccActionContact:
        return IsListOf(APage, {"TContact"});
    case TMainCommandCategory::mccEditEvent:
        return IsListOf(APage, {"TEvent"});
    case TMainCommandCategory::mccEditTask:
        return IsListOf(APage, {"TTask"});
    case TMainCommandCategory::mccActionCalendar:
    case TMainCommandCategory::mccViewCalendar:
        return calendar;
    case TMainCommandCategory::mccViewDiary:
    case TMainCommandCategory::mccActionDiary:
        return IsListOf(APage, {"TDiary"});
    case TMainCommandCategory::mccActionNote:
        return IsListOf(APage, {"TNote"});
    case TMainCommandCategory::mccViewPassword:
        return IsListOf(APage, {"TPassword", "TEmailAccount", "TFTPAccount", "TFavoriteURL"});
    case TMainCommandCategory::mccCalendarViewAction:
        return calendar || APage.Kind == TMainCommandPageKind::mcpToday;
    case TMainCommandCategory::mccEditGlobalSearch:
        return APage.Kind == TMainCommandPageKind::mcpGlobalSearch;
    case TMainCommandCategory::mccOther:
    case TMainCommandCategory::mccAction:
        break;
    }
    return std::nullopt;
}

QStringList TMainCommandRules::RightsCommands()
{
    QStringList names;
    for (const TRightsGroup& group : RightsGroups())
        names += group.Commands;
    return names;
}

// Searches the groups in table order and runs the check of the first one that has the name. The
// name must match exactly; unlike in CategoryOf, a start is not enough.
std::optional<bool> TMainCommandRules::RightAllows(const QString& AActionName, const TMainCommandRights& ARights)
{
    for (const TRightsGroup& group : RightsGroups())
        if (group.Commands.contains(AActionName))
            return group.Check(ARights);
    return std::nullopt;
}

// Commands outside the rights table are absent from the result, so a caller must not read a
// missing name as hidden. For a hidden command whose right is granted, ACombine gives false and
// keeps it hidden; without ACombine the answer is true and the command would appear.
std::map<QString, bool> TMainCommandRules::ApplyUserRights(const std::map<QString, bool>& ACurrentVisible,
                                                          const TMainCommandRights& ARights, bool ACombine)
{
    std::map<QString, bool> result;
    for (const auto& [name, visible] : ACurrentVisible) {
        const std::optional<bool> allowed = RightAllows(name, ARights);
        if (!allowed)
            continue;
        result[name] = ACombine ? (visible && *allowed) : *allowed;
    }
    return result;
}

// AActionNames limits the category step and the rights step, so a command left out of it gets
// neither. The fixed names in between are written whether or not they are listed.
TMainCommandStates TMainCommandRules::ForWorkPage(const TMainCommandPage& APage, const TMainCommandRights& ARights,
                                                  const TMainCommandConnection& AConnection,
                                                  const QStringList& AActionNames)
{
    TMainCommandStates states;
    TXoRSStore* texts = TXoRSStore::Sole();
    const bool list = APage.Kind == TMainCommandPageKind::mcpInfo;
    // 1. The categories.
    for (const QString& name : AActionNames)
        if (const std::optional<bool> visible = CategoryVisible(CategoryOf(name), APage))
            SetVisible(states, name, *visible);
    // 2. The calendar's previous and next buttons come with the calendar page;
    // the diary views with the diary page.
    if (APage.Kind != TMainCommandPageKind::mcpCalendar) {
        SetVisible(states, QStringLiteral("itmCalendarPrev"), false);
        SetVisible(states, QStringLiteral("itmCalendarNext"), false);
    }
    SetVisible(states, QStringLiteral("actViewDiaryDateView"), false);
    SetVisible(states, QStringLiteral("actViewDiaryFolderView"), false);
    if (list) {
        // Must follow the category step, which has just made the listed mccViewInfo commands
        // visible on a record list. This narrows that answer for the tree view, and the import and
        // export lines below do the same for their commands.
        SetVisible(states, QStringLiteral("actViewInfoTreeView"), APage.CanShowAsTreeView);
        for (const char* name : {"actActionInfoInsert", "actActionNewInfo"})
            states[QLatin1String(name)].Caption = APage.InsertInfoCaption;
        // CategoryOf gives this command mccAction, for which CategoryVisible has no value, so its
        // visibility has to be written here and in the branch for other pages.
        SetVisible(states, QStringLiteral("actActionNewInfo"), true);
        SetVisible(states, QStringLiteral("actActionInfoImportFromFile"), APage.ShowImportExportFileAction);
        SetVisible(states, QStringLiteral("actActionInfoExportToFile"), APage.ShowImportExportFileAction);
        states[QStringLiteral("actActionInfoImportFromFile")].Caption = APage.ImportFromFileCaption;
        states[QStringLiteral("actActionInfoExportToFile")].Caption = APage.ExportToFileCaption;
        SetVisible(states, QStringLiteral("cbiLocateOrFilterText"), APage.AllowLocateOrFilter);
        SetVisible(states, QStringLiteral("actEditInfoLocateOrFilter"), APage.AllowLocateOrFilter);
    } else {
        // Pages that are not record lists have no insert caption of their own, so it is formatted
        // from the current kind's name. Without a page there is no kind to name, and New is hidden
        // together with Refresh.
        if (APage.Kind != TMainCommandPageKind::mcpNone) {
            states[QStringLiteral("actActionNewInfo")].Caption =
                Format(texts->InsertInfoCaptionFmt(), APage.InfoTypeName);
            SetVisible(states, QStringLiteral("actActionNewInfo"), true);
        } else {
            SetVisible(states, QStringLiteral("actActionNewInfo"), false);
            SetVisible(states, QStringLiteral("actViewRefresh"), false);
        }
        SetVisible(states, QStringLiteral("cbiLocateOrFilterText"), false);
        SetVisible(states, QStringLiteral("actEditInfoLocateOrFilter"), false);
    }
    // 5. Access only on a record list in network mode.
    SetVisible(states, QStringLiteral("actEditInfoAccess"), list && AConnection.Network);
    // Both check marks are written on every page, so leaving a search page clears them. The global
    // search page checks both commands; the find page of a record kind checks actToolsAdvancedFind
    // alone.
    const bool globalSearch = APage.Kind == TMainCommandPageKind::mcpGlobalSearch;
    states[QStringLiteral("actToolsGlobalSearch")].Checked = globalSearch;
    states[QStringLiteral("actToolsAdvancedFind")].Checked = globalSearch || (list && APage.FindPageShown);
    SetVisible(states, QStringLiteral("actActionStickyNotesEnsureItVisible"), IsListOf(APage, {"TStickyNote"}));
    // 8. The rights hide what they do not allow; they show nothing, so a
    // command this page rule leaves alone keeps the visibility it has.
    if (AConnection.FileOpen && APage.Kind != TMainCommandPageKind::mcpNone &&
        APage.Kind != TMainCommandPageKind::mcpEmpty) {
        // The visibility so far, as input for ApplyUserRights. A command without an answer counts
        // as visible, so that a denied right can still hide it: with CanEditData false, an
        // untouched actEditCut enters as true, comes back as false and is hidden.
        std::map<QString, bool> current;
        for (const QString& name : AActionNames) {
            // Uses find because the index operator would add an empty entry for each command that
            // has no answer yet.
            const auto found = states.find(name);
            current[name] = found == states.end() || !found->second.Visible || *found->second.Visible;
        }
        // Only false is copied back. Writing true as well would turn "no answer" into "show" for
        // commands this page leaves alone.
        for (const auto& [name, visible] : ApplyUserRights(current, ARights, true))
            if (!visible)
                SetVisible(states, name, false);
    }
    // Last, what the connection hides stays hidden on every page.
    if (AConnection.FileOpen)
        for (const auto& [name, state] : ForConnection(AConnection, ARights))
            if (state.Visible == false)
                SetVisible(states, name, false);
    // In the connection step above, an unset Visible does not compare equal to false. The entry
    // for actFileSynchronize, which has only Enabled, is therefore passed over, and its enabled
    // state reaches the window only through ForConnection itself.
    return states;
}

// FileOpen matters here only through CanSynchronize; the visibility answers follow the other
// connection flags even while no file is open. ForWorkPage calls this for an open file and takes
// over only what is hidden.
TMainCommandStates TMainCommandRules::ForConnection(const TMainCommandConnection& AConnection,
                                                    const TMainCommandRights& ARights)
{
    TMainCommandStates states;
    const bool network = AConnection.Network;
    const bool admin = AConnection.Administrator;
    SetVisible(states, QStringLiteral("actFileSaveAs"), !network);
    // This condition and the next exclude each other: the first needs a network user who is not
    // the administrator, the second a local file or the administrator. On the hosted server a user
    // who is not the administrator sees neither command.
    SetVisible(states, QStringLiteral("actFilePassword"), network && !AConnection.Cloud && !admin);
    SetVisible(states, QStringLiteral("siFilePasswordProtection"), !network || admin);
    // Backup is also offered when the server runs on this computer, whereas Restore below is
    // limited to files without a network connection.
    SetVisible(states, QStringLiteral("actFileBackup"), !network || AConnection.LocalServer);
    SetVisible(states, QStringLiteral("actFileRestore"), !network);
    SetVisible(states, QStringLiteral("actFileUsers"), network && admin);
    SetVisible(states, QStringLiteral("actToolsCustomFields"), admin);
    SetVisible(states, QStringLiteral("actViewRefresh"), network);
    // Stricter than the rights table, which asks for CanImportData alone. On a network connection
    // the user must be a superuser too, and the last step of ForWorkPage carries that restriction
    // to each page of an open file.
    SetVisible(states, QStringLiteral("actToolsImportHolidays"),
               (!network || AConnection.SuperUser) && ARights.CanImportData);
    SetVisible(states, QStringLiteral("sepitmPopupInfoActions"), network);
    states[QStringLiteral("actFileSynchronize")].Enabled = CanSynchronize(AConnection);
    return states;
}

// Fills only Enabled, so applying the result does not disturb visibility, captions or check marks.
// On pages other than record lists the three record commands get no answer and keep the state they
// have.
TMainCommandStates TMainCommandRules::ForIdle(const TMainCommandPage& APage)
{
    TMainCommandStates states;
    states[QStringLiteral("actEditCut")].Enabled = APage.CanCut;
    states[QStringLiteral("actEditCopy")].Enabled = APage.CanCopy;
    states[QStringLiteral("actEditPaste")].Enabled = APage.CanPaste;
    states[QStringLiteral("actEditDelete")].Enabled = APage.CanDelete;
    states[QStringLiteral("actEditSelectAll")].Enabled = APage.CanSelectAll;
    if (APage.Kind == TMainCommandPageKind::mcpInfo) {
        states[QStringLiteral("actActionInfoInsert")].Enabled = APage.CanInsertInfo;
        states[QStringLiteral("actEditInfoEdit")].Enabled = APage.CanOpenEditForms;
        states[QStringLiteral("actEditInfoDelete")].Enabled = APage.CanDeleteInfo;
    }
    return states;
}

// A network connection does not rule it out, provided it is not the hosted server. The count must
// be exactly 1, so 0 disables the command as well as 2.
bool TMainCommandRules::CanSynchronize(const TMainCommandConnection& AConnection)
{
    return AConnection.FileOpen && !AConnection.Cloud && AConnection.UserCount == 1;
}

// KeyOwner picks these by position, 0 to 3. Reordering the list or inserting a key before the end
// would hand keys to the wrong commands.
QList<QKeySequence> TMainCommandRules::SharedKeys()
{
    return {QKeySequence(Qt::CTRL | Qt::Key_N), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F),
            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G), QKeySequence(Qt::CTRL | Qt::Key_P)};
}

QString TMainCommandRules::KeyOwner(const QKeySequence& AKey, const TMainCommandPage& APage)
{
    const QList<QKeySequence> keys = SharedKeys();
    if (AKey == keys[0]) {
        // Ctrl+N is the one shared key whose owner depends on the page. The global search page,
        // the empty page and no page fall to the default.
        switch (APage.Kind) {
        case TMainCommandPageKind::mcpInfo:
        case TMainCommandPageKind::mcpCalendar:
        case TMainCommandPageKind::mcpToday:
            return QStringLiteral("actActionInfoInsert");
        default:
            return QStringLiteral("actActionNewInfo");
        }
    }
    if (AKey == keys[1])
        return QStringLiteral("actToolsAdvancedFind");
    if (AKey == keys[2])
        return QStringLiteral("actToolsGlobalSearch");
    if (AKey == keys[3])
        return QStringLiteral("actFilePrint");
    return {};
}

// A count of 7 adds 6 days, so 1 March gives 1 to 7 March. Zero and negative counts are raised to
// 1, which adds 0 days and makes both ends today.
void TMainCommandRules::TodayReportRange(const QDate& AToday, int32_t AShowDaysInToday, QDate& AFirst, QDate& ALast)
{
    AFirst = AToday;
    ALast = AToday.addDays(std::max<int32_t>(1, AShowDaysInToday) - 1);
}

// The dates are compared as dates, not as formatted texts, and they are not put in order: the
// caller must pass the earlier one first.
QString TMainCommandRules::DateRangeText(const QDate& AFirst, const QDate& ALast)
{
    if (AFirst == ALast)
        return ShortDate(AFirst);
    return Format(TXoRSStore::Sole()->DateRangeFmt(), ShortDate(AFirst), ShortDate(ALast));
}

// ATasks selects only the title format; the range text is the same one CalendarReportTitle uses,
// so a single day appears as one date in all these titles.
QString TMainCommandRules::TodayReportTitle(bool ATasks, const QDate& AFirst, const QDate& ALast)
{
    TXoRSStore* texts = TXoRSStore::Sole();
    return Format(ATasks ? texts->TodayTasksReportTitleFmt() : texts->TodayEventsReportTitleFmt(),
                  DateRangeText(AFirst, ALast));
}

QString TMainCommandRules::CalendarReportTitle(const QDate& AFirst, const QDate& ALast)
{
    return Format(TXoRSStore::Sole()->CalendarReportTitleFmt(), DateRangeText(AFirst, ALast));
}
