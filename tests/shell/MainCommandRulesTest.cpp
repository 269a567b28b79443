// The main window's command rules as plain functions: which commands the page,
// the rights and the connection show, which keys they own, and the Today and
// calendar report titles.

#include "MainCommandRules.h"

#include "FormatSettings.h"
#include "InfoObject.h"

#include <gtest/gtest.h>

namespace {

using TRules = TMainCommandRules;
using K = TMainCommandPageKind;

TMainCommandPage Page(K AKind, int32_t AInfoTypeID = NullID)
{
    TMainCommandPage page;
    page.Kind = AKind;
    page.InfoTypeID = AInfoTypeID;
    page.InfoTypeName = QStringLiteral("Event");
    return page;
}

TMainCommandPage List(const char* AClassName)
{
    return Page(K::mcpInfo, TInfoClassInfo::InfoTypeIDOfClassName(QLatin1String(AClassName)));
}

TMainCommandConnection Local()
{
    TMainCommandConnection connection;
    connection.FileOpen = true;
    return connection;
}

// An open file's connection of that kind, of that user.
TMainCommandConnection Connection(bool ANetwork, bool ACloud, bool AAdministrator, bool ASuperUser)
{
    TMainCommandConnection connection = Local();
    connection.Network = ANetwork;
    connection.Cloud = ACloud;
    connection.Administrator = AAdministrator;
    connection.SuperUser = ASuperUser;
    return connection;
}

// One command of each category that the page decides on, and some it does not.
const QStringList& SampleCommands()
{
    static const QStringList names{
        "actEditInfoEdit",          "actActionInfoInsert",   "actViewInfoSortBy",       "actActionContactNewEvent",
        "actEditEventLabel",        "actEditTaskPriority",   "actActionCalendarToday",  "actViewCalendarDay",
        "actViewDiaryShowAll",      "actActionDiaryNewBypast", "actActionNoteColor",    "actViewPasswordHidePassword",
        "actCalendarViewActionNewEvent", "actEditGlobalSearchOpen", "actFileNew",        "actToolsOptions"};
    return names;
}

std::optional<bool> VisibleOf(const TMainCommandStates& AStates, const QString& AName)
{
    const auto found = AStates.find(AName);
    return found == AStates.end() ? std::nullopt : found->second.Visible;
}

// Keeps the user's formats as the test found them.
class TFormatSettingsGuard {
public:
    TFormatSettingsGuard() : FSaved(FormatSettings()) {}
    ~TFormatSettingsGuard() { FormatSettings() = FSaved; }

private:
    TFormatSettings FSaved;
};

} // namespace

TEST(MainCommandRulesTest, ThePageShowsTheCommandsOfItsCategories)
{
    // columns in SampleCommands order; '1' shown, '0' hidden, '-' untouched
    struct TCase {
        const char* Name;
        TMainCommandPage Page;
        const char* Visible;
    };
    const QList<TCase> cases = {
        {"contact list", List("TContact"), "11110000000000--"},
        {"event list", List("TEvent"), "11101000000000--"},
        {"task list", List("TTask"), "11100100000000--"},
        {"diary list", List("TDiary"), "11100000110000--"},
        {"note list", List("TNote"), "11100000001000--"},
        {"sticky note list", List("TStickyNote"), "11100000000000--"},
        {"password list", List("TPassword"), "11100000000100--"},
        {"registration code list", List("TSoftRegCode"), "11100000000000--"},
        {"e-mail account list", List("TEmailAccount"), "11100000000100--"},
        {"FTP account list", List("TFTPAccount"), "11100000000100--"},
        {"favourite address list", List("TFavoriteURL"), "11100000000100--"},
        {"calendar", Page(K::mcpCalendar, 2), "00000011000010--"},
        {"Today", Page(K::mcpToday, 2), "00000000000010--"},
        {"global search", Page(K::mcpGlobalSearch, 1), "00000000000001--"},
        {"no page", Page(K::mcpNone), "00000000000000--"},
    };
    const TMainCommandRights rights = TMainCommandRights::All();
    for (const TCase& c : cases) {
        const TMainCommandStates states = TRules::ForWorkPage(c.Page, rights, Local(), SampleCommands());
        for (int i = 0; i < SampleCommands().size(); ++i) {
            const QString& name = SampleCommands()[i];
            const char expected = c.Visible[i];
            const std::optional<bool> visible = VisibleOf(states, name);
            if (expected == '-')
                EXPECT_FALSE(visible.has_value()) << c.Name << " " << name.toStdString();
            else
                EXPECT_EQ(visible.value_or(expected != '1'), expected == '1') << c.Name << " " << name.toStdString();
        }
    }
}

TEST(MainCommandRulesTest, TheRightsHideTheirCommandsOnEveryPage)
{
    const QStringList names = TRules::RightsCommands() + QStringList{"actFileNew", "actEditSelectAll"};
    struct TCase {
        const char* Name;
        std::function<void(TMainCommandRights&)> Take;
        QStringList Hidden;
    };
    const QList<TCase> cases = {
        {"no editing", [](TMainCommandRights& R) { R.CanEditData = false; },
         {"actActionNewInfo", "siActionNew", "actEditCut", "actEditCopy", "actEditPaste", "actEditDelete",
          "actEditInfoModifier", "actViewInfoBrowseMode"}},
        {"no printing", [](TMainCommandRights& R) { R.CanPrintData = false; },
         {"actFilePrint", "actFilePrintPreview", "actFilePageSetup"}},
        {"no import", [](TMainCommandRights& R) { R.CanImportData = false; }, {"actToolsImport", "actToolsImportHolidays"}},
        {"no export", [](TMainCommandRights& R) { R.CanExportData = false; }, {"actToolsExport"}},
        {"no groups", [](TMainCommandRights& R) { R.CanEditGroup = false; },
         {"actActionInfoFolderNew", "actActionInfoFolderMoveTo"}},
        {"no assigning", [](TMainCommandRights& R) { R.CanAssignTaskToOtherUsers = false; }, {"actEditInfoModifier"}},
        // a super user who may not edit other users' records has no browse and edit modes
        {"other users' data only to read", [](TMainCommandRights& R) { R.CanEditOtherUsersData = false; },
         {"actViewInfoBrowseMode", "actViewInfoEditMode"}},
    };
    // while a page lets the user cut, copy and paste text
    for (TMainCommandPage page : {List("TContact"), Page(K::mcpCalendar, 2), Page(K::mcpGlobalSearch, 1)}) {
        page.CanCut = page.CanCopy = page.CanPaste = true;
        for (const TCase& c : cases) {
            TMainCommandRights rights = TMainCommandRights::All();
            c.Take(rights);
            const TMainCommandStates states = TRules::ForWorkPage(page, rights, Local(), names);
            for (const QString& hidden : c.Hidden)
                EXPECT_EQ(VisibleOf(states, hidden), std::optional<bool>(false)) << c.Name << " " << hidden.toStdString();
            EXPECT_NE(VisibleOf(states, "actFileNew"), std::optional<bool>(false)) << c.Name;
            EXPECT_NE(VisibleOf(states, "actEditSelectAll"), std::optional<bool>(false)) << c.Name;
        }
    }
    // without a file nothing is hidden by the rights
    TMainCommandRights none;
    const TMainCommandStates closed = TRules::ForWorkPage(Page(K::mcpNone), none, TMainCommandConnection(), names);
    EXPECT_FALSE(VisibleOf(closed, "actEditCut").has_value());
}

TEST(MainCommandRulesTest, CombiningTheRightsOnlyHides)
{
    TMainCommandRights rights = TMainCommandRights::All();
    rights.CanPrintData = false;
    const std::map<QString, bool> current{
        {"actFilePrint", true}, {"actEditCut", false}, {"actEditCopy", true}, {"actFileNew", false}};
    const std::map<QString, bool> combined = TRules::ApplyUserRights(current, rights, true);
    const std::map<QString, bool> full = TRules::ApplyUserRights(current, rights, false);
    EXPECT_EQ(combined, (std::map<QString, bool>{{"actFilePrint", false}, {"actEditCut", false}, {"actEditCopy", true}}));
    EXPECT_EQ(full, (std::map<QString, bool>{{"actFilePrint", false}, {"actEditCut", true}, {"actEditCopy", true}}));
}

TEST(MainCommandRulesTest, TheFileCommandsFollowTheConnection)
{
    const QStringList names{"actFileSaveAs",        "actFilePassword",      "siFilePasswordProtection",
                            "actFileBackup",        "actFileRestore",       "actFileUsers",
                            "actToolsCustomFields", "actViewRefresh",       "actToolsImportHolidays",
                            "sepitmPopupInfoActions"};
    struct TCase {
        const char* Name;
        bool Network, Cloud, Admin, Super, LocalServer;
        int32_t Users;
        const char* Visible;
        bool Synchronize;
    };
    const QList<TCase> cases = {
        {"local file (its owner)", false, false, true, true, false, 1, "1011101010", true},
        {"local file of two users", false, false, true, true, false, 2, "1011101010", false},
        {"server user", true, false, false, false, false, 1, "0100000101", true},
        {"server super user", true, false, false, true, false, 1, "0100000111", true},
        {"server administrator", true, false, true, true, false, 1, "0010011111", true},
        {"server on this computer", true, false, false, false, true, 1, "0101000101", true},
        {"cloud user", true, true, false, false, false, 1, "0000000101", false},
        {"cloud administrator", true, true, true, false, false, 1, "0010011101", false},
    };
    for (const TCase& c : cases) {
        TMainCommandConnection connection = Connection(c.Network, c.Cloud, c.Admin, c.Super);
        connection.LocalServer = c.LocalServer;
        connection.UserCount = c.Users;
        const TMainCommandStates states = TRules::ForConnection(connection, TMainCommandRights::All());
        for (int i = 0; i < names.size(); ++i)
            EXPECT_EQ(VisibleOf(states, names[i]), std::optional<bool>(c.Visible[i] == '1'))
                << c.Name << " " << names[i].toStdString();
        EXPECT_EQ(states.at("actFileSynchronize").Enabled, std::optional<bool>(c.Synchronize)) << c.Name;
    }
    // holidays need the right to import as well
    TMainCommandRights rights = TMainCommandRights::All();
    rights.CanImportData = false;
    EXPECT_EQ(VisibleOf(TRules::ForConnection(Local(), rights), "actToolsImportHolidays"), std::optional<bool>(false));
    // no file: nothing to synchronise
    EXPECT_FALSE(TRules::CanSynchronize(TMainCommandConnection()));
}

// A page switch applies the page's rules, then the rights, which only hide
// (a command no page rule names is not shown by them), then what the
// connection hides: a connection kind x page x command table.
TEST(MainCommandRulesTest, APageSwitchKeepsWhatTheConnectionHides)
{
    const QStringList names{"actToolsImportHolidays", "actFileUsers",  "actFileRestore", "actToolsCustomFields",
                            "actFilePassword",        "actFileSaveAs", "actToolsImport", "actEditInfoEdit"};
    struct TConnectionCase {
        const char* Name;
        bool Network, Cloud, Admin, Super;
        // in the order of names: '0' hidden, '-' not hidden
        const char* Hidden;
    };
    const QList<TConnectionCase> connections = {
        {"local file (its owner)", false, false, true, true, "-0--0---"},
        {"server user", true, false, false, false, "0000-0--"},
        {"server super user", true, false, false, true, "-000-0--"},
        {"server administrator", true, false, true, true, "--0-00--"},
        {"cloud user", true, true, false, false, "000000--"},
    };
    const QList<std::pair<const char*, TMainCommandPage>> pages = {{"contact list", List("TContact")},
                                                                   {"task list", List("TTask")},
                                                                   {"calendar", Page(K::mcpCalendar, 2)},
                                                                   {"Today", Page(K::mcpToday, 2)},
                                                                   {"global search", Page(K::mcpGlobalSearch, 1)},
                                                                   {"empty page", Page(K::mcpEmpty)}};
    for (const TConnectionCase& c : connections) {
        const TMainCommandConnection connection = Connection(c.Network, c.Cloud, c.Admin, c.Super);
        for (const auto& [pageName, page] : pages) {
            const TMainCommandStates states = TRules::ForWorkPage(page, TMainCommandRights::All(), connection, names);
            for (int i = 0; i < names.size(); ++i) {
                const std::optional<bool> visible = VisibleOf(states, names[i]);
                if (c.Hidden[i] == '0') {
                    EXPECT_EQ(visible, std::optional<bool>(false))
                        << c.Name << ", " << pageName << ": " << names[i].toStdString();
                } else if (names[i] != QLatin1String("actEditInfoEdit")) {
                    EXPECT_NE(visible, std::optional<bool>(true))
                        << c.Name << ", " << pageName << ": " << names[i].toStdString() << " shown by the page switch";
                }
            }
        }
    }
}

TEST(MainCommandRulesTest, AccessChecksNewAndTheIdleStates)
{
    const QStringList names{"actEditInfoAccess", "actActionNewInfo", "actToolsAdvancedFind", "actToolsGlobalSearch"};
    TMainCommandConnection network = Local();
    network.Network = true;
    struct TCase {
        const char* Name;
        TMainCommandPage Page;
        TMainCommandConnection Connection;
        bool Access;
        std::optional<bool> NewVisible;
        bool SearchChecked, GlobalChecked;
    };
    TMainCommandPage find = List("TNote");
    find.FindPageShown = true;
    const QList<TCase> cases = {
        {"list, local", List("TContact"), Local(), false, true, false, false},
        {"list, network", List("TContact"), network, true, true, false, false},
        {"find page, network", find, network, true, true, true, false},
        {"calendar, network", Page(K::mcpCalendar, 2), network, false, true, false, false},
        {"global search", Page(K::mcpGlobalSearch, 1), network, false, true, true, true},
        {"no page", Page(K::mcpNone), network, false, false, false, false},
    };
    for (const TCase& c : cases) {
        const TMainCommandStates states = TRules::ForWorkPage(c.Page, TMainCommandRights::All(), c.Connection, names);
        EXPECT_EQ(VisibleOf(states, "actEditInfoAccess"), std::optional<bool>(c.Access)) << c.Name;
        EXPECT_EQ(VisibleOf(states, "actActionNewInfo"), c.NewVisible) << c.Name;
        EXPECT_EQ(states.at("actToolsAdvancedFind").Checked, std::optional<bool>(c.SearchChecked)) << c.Name;
        EXPECT_EQ(states.at("actToolsGlobalSearch").Checked, std::optional<bool>(c.GlobalChecked)) << c.Name;
    }
    // New on a page that is no list names the current record kind
    EXPECT_EQ(TRules::ForWorkPage(Page(K::mcpToday, 2), TMainCommandRights::All(), Local(), names)
                  .at("actActionNewInfo")
                  .Caption,
              std::optional<QString>(QStringLiteral("&New Event")));

    // the idle update: the page's edit answers; the record commands on a list only
    TMainCommandPage list = List("TTask");
    list.CanCopy = list.CanInsertInfo = list.CanDeleteInfo = true;
    const TMainCommandStates idle = TRules::ForIdle(list);
    EXPECT_EQ(idle.at("actEditCopy").Enabled, std::optional<bool>(true));
    EXPECT_EQ(idle.at("actEditCut").Enabled, std::optional<bool>(false));
    EXPECT_EQ(idle.at("actActionInfoInsert").Enabled, std::optional<bool>(true));
    EXPECT_EQ(idle.at("actEditInfoEdit").Enabled, std::optional<bool>(false));
    EXPECT_EQ(idle.at("actEditInfoDelete").Enabled, std::optional<bool>(true));
    EXPECT_EQ(TRules::ForIdle(Page(K::mcpCalendar, 2)).count("actActionInfoInsert"), 0u);
}

TEST(MainCommandRulesTest, EachSharedKeyHasOneOwnerPerPage)
{
    struct TCase {
        const char* Name;
        TMainCommandPage Page;
        const char* CtrlN;
    };
    const QList<TCase> cases = {
        {"list", List("TContact"), "actActionInfoInsert"},
        {"calendar", Page(K::mcpCalendar, 2), "actActionInfoInsert"},
        {"Today", Page(K::mcpToday, 2), "actActionInfoInsert"},
        {"global search", Page(K::mcpGlobalSearch, 1), "actActionNewInfo"},
        {"empty page", Page(K::mcpEmpty, 1), "actActionNewInfo"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(TRules::KeyOwner(QKeySequence(Qt::CTRL | Qt::Key_N), c.Page), QLatin1String(c.CtrlN)) << c.Name;
        EXPECT_EQ(TRules::KeyOwner(QKeySequence(QStringLiteral("Shift+Ctrl+F")), c.Page),
                  QLatin1String("actToolsAdvancedFind"));
        EXPECT_EQ(TRules::KeyOwner(QKeySequence(QStringLiteral("Ctrl+P")), c.Page), QLatin1String("actFilePrint"));
        // a key that is not shared has no owner here
        EXPECT_TRUE(TRules::KeyOwner(QKeySequence(QStringLiteral("Ctrl+3")), c.Page).isEmpty());
    }
}

TEST(MainCommandRulesTest, TodayAndCalendarReportsNameTheirDays)
{
    TFormatSettingsGuard guard;
    FormatSettings().ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    struct TCase {
        QDate Today;
        int32_t Days;
        bool Tasks;
        const char* Title;
    };
    const QList<TCase> cases = {
        {QDate(2026, 3, 2), 5, true, "Tasks: 2026-03-02 to 2026-03-06"},
        {QDate(2026, 3, 2), 5, false, "Events: 2026-03-02 to 2026-03-06"},
        // across the end of a year
        {QDate(2026, 12, 30), 5, true, "Tasks: 2026-12-30 to 2027-01-03"},
        // one day names one date
        {QDate(2026, 3, 2), 1, false, "Events: 2026-03-02"},
        // no days count as one
        {QDate(2026, 3, 2), 0, true, "Tasks: 2026-03-02"},
    };
    for (const TCase& c : cases) {
        QDate first;
        QDate last;
        TRules::TodayReportRange(c.Today, c.Days, first, last);
        EXPECT_EQ(first, c.Today);
        EXPECT_EQ(TRules::TodayReportTitle(c.Tasks, first, last), QLatin1String(c.Title));
    }
    EXPECT_EQ(TRules::CalendarReportTitle(QDate(2026, 3, 2), QDate(2026, 3, 2)), QStringLiteral("Calendar: 2026-03-02"));
    EXPECT_EQ(TRules::CalendarReportTitle(QDate(2026, 3, 2), QDate(2026, 3, 8)),
              QStringLiteral("Calendar: 2026-03-02 to 2026-03-08"));
}

TEST(MainCommandRulesTest, CommandNamesGiveTheirCategories)
{
    using C = TMainCommandCategory;
    const QList<std::pair<const char*, C>> cases = {
        {"actActionNewInfo", C::mccAction},         {"actActionInfoInsert", C::mccActionInfo},
        {"actEditInfoDelete", C::mccEditInfo},      {"actViewInfoTreeView", C::mccViewInfo},
        {"actCalendarViewActionNewTask", C::mccCalendarViewAction},
        {"actEditGlobalSearchEdit", C::mccEditGlobalSearch}, {"actEditCut", C::mccOther},
        {"actFilePrint", C::mccOther},              {"actActionStickyNotesEnsureItVisible", C::mccOther},
    };
    for (const auto& [name, category] : cases)
        EXPECT_EQ(TRules::CategoryOf(QLatin1String(name)), category) << name;
}
