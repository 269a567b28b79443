/*
 * Builds the Edit, Actions and View menus of the main window and the pop-ups that share their
 * commands, and keeps those commands in step with the page shown. Commands are QActions found by
 * object name under one parent, so a command made once can sit in several menus and a single state
 * change reaches them all. A triggered command asks the host afresh for the current page, list or
 * navigator and casts it to the interface it needs. State is computed when a menu opens, and the
 * host's user rights are applied last. The constructor builds everything but the View menu, which
 * BuildViewMenu adds; FileOpened and WorkPageChanged then rebuild the parts that depend on the
 * file or page.
 */
#include "MainMenus.h"

#include "AttachmentMenuManager.h"
#include "CalendarViewIntf.h"
#include "EditInfoForm.h"
#include "Folder.h"
#include "Format.h"
#include "GeneralFileOptions.h"
#include "InfoTypeIDs.h"
#include "InfoTypes.h"
#include "WorkPageFormIntf.h"
#include "XoDataGateway.h"
#include "XoMultiLang.h"
#include "qvDxSkins.h"
#include "qvErrorReport.h"
#include "qvStrUtils.h"
#include "qvUIUtils.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QKeySequence>
#include <QMenu>
#include <QSignalBlocker>
#include <QWidget>

#include <array>
#include <map>

namespace {

// The map is a function-local static, made at the first call, so a layer can install its maker at
// any moment, even from a static initialiser that runs before this unit's own globals exist.
std::map<TMainMenuManagerKind, TMainMenuServices::TMenuManagerMaker>& MenuManagerMakers()
{
    static std::map<TMainMenuManagerKind, TMainMenuServices::TMenuManagerMaker> makers;
    return makers;
}

// Same first-use construction as MenuManagerMakers. It hands out a reference to the single slot,
// which both the setter and the getter of TMainMenuServices work on; until a builder is installed
// the slot holds an empty function.
TMainMenuServices::TInfoActionsBuilder& InfoActionsBuilderRef()
{
    static TMainMenuServices::TInfoActionsBuilder builder;
    return builder;
}

// Pairs each state command with its value. BuildEditMenu takes the caption at the same index from
// its own list, so a new or moved row needs the same change there; the check marks go by value and
// do not depend on the order.
const std::array<std::pair<const char*, TTaskState>, 5> TaskStates = {{
    {"actEditTaskNotStarted", TTaskState::tsNotStarted},
    {"actEditTaskInProgress", TTaskState::tsInProgress},
    {"actEditTaskCompleted", TTaskState::tsCompleted},
    {"actEditTaskAwaiting", TTaskState::tsAwaiting},
    {"actEditTaskPostponed", TTaskState::tsPostponed},
}};

// Each value becomes part of an action name, for example 25 gives actEditTaskCompletionPercent25,
// and both the building loop and the check-mark loop form the name from here. A task at 30 percent
// matches none of the five and leaves the submenu without a mark.
const std::array<int, 5> CompletionPercents = {0, 25, 50, 75, 100};

// BuildViewMenu reads its captions and hints by the index of these rows, so the three lists must
// keep the same order and length. CalendarViewKindChanged searches the rows by value instead.
const std::array<std::pair<const char*, TCalendarViewKind>, 6> CalendarViews = {{
    {"actViewCalendarDay", TCalendarViewKind::cvkDay},
    {"actViewCalendarWorkWeek", TCalendarViewKind::cvkWorkWeek},
    {"actViewCalendarWeek", TCalendarViewKind::cvkWeek},
    {"actViewCalendarMonth", TCalendarViewKind::cvkMonth},
    {"actViewCalendarYear", TCalendarViewKind::cvkYear},
    {"actViewCalendarTimeGrid", TCalendarViewKind::cvkTimeGrid},
}};

// One choice of the TaskPad View submenu. Tag is the number cast to and from
// TCalendarTaskPaneViewKind, so it identifies the choice in the file options; the position in the
// table decides only the place in the menu.
struct TTaskPaneView {
    const char* Name;
    const char* Caption;
    int Tag;
};
// The tags do not follow the display order: the 30-day row stands fifth but carries 6, while
// Overdue after it carries 4. Renumbering them to match the rows would make the menu set and mark
// other views than the ones named.
const std::array<TTaskPaneView, 8> TaskPaneViews = {{
    {"actViewCalendarTaskPaneViewAll", "&All Tasks", 0},
    {"actViewCalendarTaskPaneViewToday", "&Today's Tasks", 1},
    {"actViewCalendarTaskPaneViewSelectedDays", "Active Tasks for &Dates Displayed in the Calendar View", 2},
    {"actViewCalendarTaskPaneViewNext7Days", "Tasks for Next &7 Days", 3},
    {"actViewCalendarTaskPaneViewNext30Days", "Tasks for Next &30 Days", 6},
    {"actViewCalendarTaskPaneViewOverdue", "&Overdue Tasks", 4},
    {"actViewCalendarTaskPaneViewCompletedTasksOfSelectedDays",
     "Tasks &Completed on Dates Displayed in the Calendar View", 5},
    {"actViewCalendarTaskPaneViewNoDueDate", "Tasks With &No Due Date", 7},
}};
// Must equal the Tag of the last row above. UpdateTaskPaneViewMenu compares the current kind with
// it to hide the option of including tasks without a due date while that view already shows just
// those.
constexpr int TaskPaneViewNoDueDate = 7;

// Sets only the aspects that are given: std::nullopt leaves visibility, enabling or the check mark
// as it was. A null action is ignored, so the update methods may name commands that have not been
// made yet, such as those of the View menu before BuildViewMenu has run.
void SetState(QAction* AAction, std::optional<bool> AVisible, std::optional<bool> AEnabled,
              std::optional<bool> AChecked = std::nullopt)
{
    if (!AAction)
        return;
    if (AVisible)
        AAction->setVisible(*AVisible);
    if (AEnabled)
        AAction->setEnabled(*AEnabled);
    if (AChecked) {
        // A QAction takes a check mark only when it is checkable, so this comes first; commands
        // that were never made checkable become so at their first update. setChecked does not emit
        // triggered, so showing a state does not run the command.
        AAction->setCheckable(true);
        AAction->setChecked(*AChecked);
    }
}

} // namespace

namespace {
// Not owned. It stays nullptr until a listener is installed, so users of GetCalendarViewListener
// must test the result.
ICalendarViewListener* GCalendarViewListener = nullptr;
} // namespace

ICalendarViewListener* GetCalendarViewListener()
{
    return GCalendarViewListener;
}

// Replaces the listener without handing back the earlier one and without taking ownership. Whoever
// installs an object here must set nullptr before that object is destroyed, or the getter would
// return a dangling pointer.
void SetCalendarViewListener(ICalendarViewListener* AListener)
{
    GCalendarViewListener = AListener;
}

// ----- TMainMenuServices

TMainMenuServices::TMenuManagerMaker TMainMenuServices::SetMenuManagerMaker(TMainMenuManagerKind AKind,
                                                                          TMenuManagerMaker AValue)
{
    // The index operator adds an empty entry for a kind not seen before, so the first installation
    // returns an empty function. The moved-from entry is overwritten on the next line, and the
    // returned maker lets the caller put the earlier one back.
    TMenuManagerMaker previous = std::move(MenuManagerMakers()[AKind]);
    MenuManagerMakers()[AKind] = std::move(AValue);
    return previous;
}

// Looks the kind up with find, so asking does not add an entry. The result is a copy and may be
// empty, either because nothing was installed or because an empty maker was; FileOpened tests it
// before calling.
TMainMenuServices::TMenuManagerMaker TMainMenuServices::MenuManagerMaker(TMainMenuManagerKind AKind)
{
    const auto found = MenuManagerMakers().find(AKind);
    return found == MenuManagerMakers().end() ? TMenuManagerMaker() : found->second;
}

// Swaps in the new builder and returns the former one, so a caller can restore it later. An empty
// function is accepted and switches the extra record actions off, because RebuildInfoActions tests
// the builder before it calls it.
TMainMenuServices::TInfoActionsBuilder TMainMenuServices::SetInfoActionsBuilder(TInfoActionsBuilder AValue)
{
    TInfoActionsBuilder previous = std::move(InfoActionsBuilderRef());
    InfoActionsBuilderRef() = std::move(AValue);
    return previous;
}

// Returns a reference to the live slot, not a copy: a later SetInfoActionsBuilder changes what the
// reference yields.
const TMainMenuServices::TInfoActionsBuilder& TMainMenuServices::InfoActionsBuilder()
{
    return InfoActionsBuilderRef();
}

// ----- TMainMenus

TMainMenus::TMainMenus(QObject* AalMain, IMainMenusHost* AHost, QWidget* AOwner)
    : QObject(AOwner), FalMain(AalMain), FHost(AHost), FOwner(AOwner)
{
    // The order of the four calls matters. The pop-up looks up commands that the Edit and Actions
    // builders make, and the new-record menus fill two menus that BuildActionMenu creates.
    // BuildViewMenu is not called here because it needs the window's View menu as its argument.
    setObjectName(QStringLiteral("MainMenus"));
    BuildEditMenu();
    BuildActionMenu();
    BuildListPopup();
    BuildNewInfoMenus();
}

TMainMenus::~TMainMenus() = default;

// Searches just the direct children of FalMain and returns nullptr when the name is unknown. Items
// created by a menu itself, such as the user, skin and new-record entries, belong to that menu and
// are not found this way. Many callers use the result untested, so a command must be made before
// code refers to it.
QAction* TMainMenus::Action(const QString& AName) const
{
    return FalMain->findChild<QAction*>(AName, Qt::FindDirectChildrenOnly);
}

// Returns the command of that name, creating it when it is missing. An existing command keeps its
// caption, and it gets AExecute only while it carries the placeholder mark; the mark is then
// cleared, so a second call does not connect a second effect. A command first made here without an
// effect carries no mark, so a later call with one would not attach it.
QAction* TMainMenus::Make(const char* AName, const QString& ACaption, std::function<void()> AExecute)
{
    QAction* action = Action(QLatin1String(AName));
    const bool existing = action != nullptr;
    if (!action) {
        action = new QAction(ACaption, FalMain);
        action->setObjectName(QLatin1String(AName));
    }
    // a command the command list holds without an effect gets this one
    // a command the command list holds as a place-holder gets its effect here
    if (AExecute && (!existing || action->property(PlaceholderProperty).toBool())) {
        // The effect goes through Run, which deals with its exceptions, and this object is the
        // receiver context of the connection. Enabling happens only here, so a command made
        // without an effect keeps the enabled state it had.
        TUIUtils::ConnectGuarded(action, &QAction::triggered, this, [this, AExecute] { Run(AExecute); });
        action->setProperty(PlaceholderProperty, false);
        action->setEnabled(true);
    }
    return action;
}

// Creates a menu behind a command and returns the menu to be filled. The command lives under
// FalMain and is what gets shown, hidden or disabled; the menu belongs to FOwner and has an object
// name of its own.
QMenu* TMainMenus::MakeSubmenu(const char* AActionName, const char* AMenuName, const QString& ACaption)
{
    QAction* action = Make(AActionName, ACaption);
    auto* menu = new QMenu(ACaption, FOwner);
    menu->setObjectName(QLatin1String(AMenuName));
    action->setMenu(menu);
    // Make enables a command only when it attaches an effect, and none is passed for a submenu, so
    // a disabled place-holder would otherwise stay closed.
    action->setEnabled(true);
    return menu;
}

// Runs a command's effect and passes whatever it throws to the common handler. Qt does not support
// exceptions that leave a slot and travel through its signal delivery, so they have to end here.
void TMainMenus::Run(const std::function<void()>& AProc)
{
    try {
        AProc();
    } catch (...) {
        TUIUtils::HandleException(std::current_exception());
    }
}

// nullptr both when no record list is shown and when the list does not answer IInfoListCommands,
// as a dynamic_cast of a null pointer gives null. Callers ask again for each use and keep no
// pointer between commands, because the page can change in between.
IInfoListCommands* TMainMenus::List() const
{
    return dynamic_cast<IInfoListCommands*>(FHost->CurrInfoList());
}

// Asks the page object for the interface first and its widget second, since some pages answer from
// the one and some from the other. The result is nullptr when there is no page or neither answers.
template <class T> T* TMainMenus::PageAs() const
{
    IWorkPageForm* page = FHost->CurrPage();
    if (!page)
        return nullptr;
    if (auto* answer = dynamic_cast<T*>(page))
        return answer;
    return dynamic_cast<T*>(page->WorkPageWidget());
}

// Like PageAs, but bound to a record list being shown: without one it returns nullptr at once,
// even if the current page could answer the interface. The commands of the task, event, diary and
// note lists therefore do nothing on other pages.
template <class T> T* TMainMenus::ListAs() const
{
    IInfoWorkPageForm* list = FHost->CurrInfoList();
    if (!list)
        return nullptr;
    if (auto* answer = dynamic_cast<T*>(list))
        return answer;
    // a record list's own commands may be answered by the page itself
    return PageAs<T>();
}

TGeneralFileOptions* TMainMenus::Options() const
{
    return FHost->GeneralFileOptions();
}

// Applies a change to the file options and saves them straight after. When the host has no options
// neither step happens, so callers need no test of their own; any refresh of the views is left to
// them.
void TMainMenus::ToggleFileOption(const std::function<void(TGeneralFileOptions*)>& AToggle)
{
    if (TGeneralFileOptions* options = Options()) {
        AToggle(options);
        FHost->SaveFileOptions();
    }
}

// ----- Edit

void TMainMenus::BuildEditMenu()
{
    // The menu and its menuAction both carry the name siEdit, so either can be found by it.
    // Commands are made in the order they are to appear, because add appends.
    FsiEdit = new QMenu(QStringLiteral("&Edit"), FOwner);
    FsiEdit->setObjectName(QStringLiteral("siEdit"));
    FsiEdit->menuAction()->setObjectName(QStringLiteral("siEdit"));
    // Looks the page up when the command runs, not when the menu is built, so one connection
    // serves whatever page is shown at that moment. The pointer may be null and each command tests
    // it.
    auto page = [this]() { return FHost->CurrPage(); };
    auto add = [this](QAction* AAction) { FsiEdit->addAction(AAction); };

    add(Make("actEditCut", QStringLiteral("Cu&t"), [page] { if (IWorkPageForm* p = page()) p->Cut(); }));
    add(Make("actEditCopy", QStringLiteral("&Copy"), [page] { if (IWorkPageForm* p = page()) p->Copy(); }));
    add(Make("actEditPaste", QStringLiteral("&Paste"), [page] { if (IWorkPageForm* p = page()) p->Paste(); }));
    add(Make("actEditDelete", QStringLiteral("&Delete"), [this, page] {
        // only the calendar's own Delete answers the key
        if (IWorkPageForm* p = page(); p && FHost->CurrPageKind() == TMainCommandPageKind::mcpCalendar && p->CanDelete())
            p->Delete();
    }));
    add(Make("actEditSelectAll", QStringLiteral("Select &All"),
             [page] { if (IWorkPageForm* p = page()) p->SelectAll(); }));
    FsiEdit->addSeparator();
    // The command is kept in a variable instead of being passed to add, because it is put on the
    // window and not in this menu. CanFind is asked at the key press, as no opening menu has
    // prepared its state.
    QAction* find = Make("actEditFind", QStringLiteral("&Find"), [page] {
        if (IWorkPageForm* p = page(); p && p->CanFind())
            p->Find();
    });
    find->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    // never shown: it works by its key
    FOwner->addAction(find);
    FsiEdit->addSeparator();
    // a hidden Edit or Delete of the record list does nothing, so its key
    // cannot reach it
    add(Make("actEditInfoEdit", QStringLiteral("&Edit"), [this] {
        // The key can arrive without the menu having been opened, so the enabled state may be out
        // of date. The command therefore checks visibility and CanOpenEditForms itself before it
        // hands the work to RunBusy.
        IInfoWorkPageForm* list = FHost->CurrInfoList();
        if (list && Action(QStringLiteral("actEditInfoEdit"))->isVisible() && list->CanOpenEditForms())
            FHost->RunBusy([list] { list->EditInfo(); });
    }));
    add(Make("actEditEventEditSeries", QStringLiteral("Edit &Series"), [this] {
        if (auto* events = ListAs<IEventListCommands>())
            events->EditSeries();
    }));
    add(Make("actEditEventEditThisOccurence", QStringLiteral("Edit This &Occurence"), [this] {
        if (auto* events = ListAs<IEventListCommands>())
            events->EditThisOccurence();
    }));
    add(Make("actEditInfoDelete", QStringLiteral("&Delete"), [this] {
        IInfoWorkPageForm* list = FHost->CurrInfoList();
        if (list && Action(QStringLiteral("actEditInfoDelete"))->isVisible() && list->CanDeleteInfo())
            list->DeleteInfo();
    }));
    add(Make("actEditInfoUndelete", QStringLiteral("&Undelete"), [this] {
        if (IInfoListCommands* list = List(); list && list->CanUndeleteInfo())
            list->UndeleteInfo();
    }));
    add(Make("actEditGlobalSearchEdit", QStringLiteral("&Edit"), [this] {
        // This command shares its key with the record list's Edit, so it tests the page kind as
        // well as the interface before acting.
        if (FHost->CurrPageKind() != TMainCommandPageKind::mcpGlobalSearch)
            return;
        if (auto* search = PageAs<IGlobalSearchCommands>(); search && search->CanEditInfo())
            search->EditInfo();
    }));
    // the keys go to whichever of a pair is shown
    Action(QStringLiteral("actEditInfoEdit"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    // Two commands hold Ctrl+O and two hold Ctrl+D, all with window context. Qt treats a key held
    // by two active actions of one window as ambiguous and triggers neither, so the update methods
    // must keep at most one of each pair visible.
    Action(QStringLiteral("actEditGlobalSearchEdit"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    Action(QStringLiteral("actEditDelete"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    // Starts hidden, leaving Ctrl+D to the record list's Delete. WorkPageChanged and
    // UpdateEditActions show it when the calendar is the current page.
    Action(QStringLiteral("actEditDelete"))->setVisible(false);
    Action(QStringLiteral("actEditInfoDelete"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    for (const char* name : {"actEditInfoEdit", "actEditGlobalSearchEdit", "actEditDelete", "actEditInfoDelete"})
        Action(QLatin1String(name))->setShortcutContext(Qt::WindowShortcut);
    FsiEdit->addSeparator();
    // The label and priority submenus are created empty here. FileOpened hands them to the menu
    // managers, which fill them and are given callbacks for the selection.
    FsiEditEventLabel = MakeSubmenu("actEditEventLabel", "siEditEventLabel", QStringLiteral("&Label"));
    add(Action(QStringLiteral("actEditEventLabel")));
    FsiEditEventPriority = MakeSubmenu("actEditEventPriority", "siEditEventPriority", QStringLiteral("&Importance"));
    add(Action(QStringLiteral("actEditEventPriority")));
    FsiEdit->addSeparator();
    add(Make("actEditTaskMarkComplete", QStringLiteral("&Mark Complete"), [this] {
        if (auto* tasks = ListAs<ITaskListCommands>())
            tasks->SetState(TTaskState::tsCompleted);
    }));
    FsiEdit->addSeparator();
    FsiEditTaskPriority = MakeSubmenu("actEditTaskPriority", "siEditTaskPriority", QStringLiteral("P&riority"));
    add(Action(QStringLiteral("actEditTaskPriority")));

    QMenu* state = MakeSubmenu("actEditTaskState", "siEditTaskState", QStringLiteral("&State"));
    auto* stateGroup = new QActionGroup(state);
    stateGroup->setExclusive(true);
    // Must stand in the order of TaskStates: the loop below joins the two lists by index, so the
    // caption at index 2 belongs to tsCompleted.
    const QStringList stateCaptions = {QStringLiteral("&Not Started"), QStringLiteral("&In Progress"),
                                       QStringLiteral("&Completed"), QStringLiteral("&Awaiting"),
                                       QStringLiteral("&Postponed")};
    for (size_t i = 0; i < TaskStates.size(); ++i) {
        // A copy for the lambda to capture, so that each item keeps its own state after the loop
        // has moved on.
        const TTaskState value = TaskStates[i].second;
        QAction* item = Make(TaskStates[i].first, stateCaptions[static_cast<int>(i)], [this, value] {
            if (auto* tasks = ListAs<ITaskListCommands>())
                tasks->SetState(value);
        });
        item->setCheckable(true);
        item->setActionGroup(stateGroup);
        state->addAction(item);
    }
    TUIUtils::ConnectGuarded(state, &QMenu::aboutToShow, this, [this] {
        // Marks the item that equals the focused task's state. The marks are set without
        // triggering the items, so opening the submenu does not write a state back to the task.
        // With no task list the marks stay as they were.
        if (auto* tasks = ListAs<ITaskListCommands>()) {
            const TTaskState current = tasks->GetState();
            for (const auto& [name, value] : TaskStates)
                Action(QLatin1String(name))->setChecked(value == current);
        }
    });
    add(Action(QStringLiteral("actEditTaskState")));

    QMenu* percent =
        MakeSubmenu("actEditTaskCompletionPercent", "siEditTaskCompletionPercent", QStringLiteral("% C&omplete"));
    auto* percentGroup = new QActionGroup(percent);
    percentGroup->setExclusive(true);
    for (int value : CompletionPercents) {
        // The number is appended to form the object name, and the opening handler below rebuilds
        // the same name to find the item. Both must change together.
        const QByteArray name = "actEditTaskCompletionPercent" + QByteArray::number(value);
        // In the caption pattern %1 is replaced and the last percent sign stays, so 25 gives
        // "&25%" with 2 as the access key.
        QAction* item = Make(name.constData(), QStringLiteral("&%1%").arg(value), [this, value] {
            if (auto* tasks = ListAs<ITaskListCommands>())
                tasks->SetCompletionPercent(value);
        });
        item->setCheckable(true);
        item->setActionGroup(percentGroup);
        percent->addAction(item);
    }
    TUIUtils::ConnectGuarded(percent, &QMenu::aboutToShow, this, [this] {
        if (auto* tasks = ListAs<ITaskListCommands>()) {
            // Compares for equality with the five fixed values. The exclusive group does not force
            // a mark here, because clearing an action from code is allowed; a percentage between
            // two steps leaves all five clear.
            const int current = tasks->GetCompletionPercent();
            for (int value : CompletionPercents)
                Action(QStringLiteral("actEditTaskCompletionPercent%1").arg(value))->setChecked(value == current);
        }
    });
    add(Action(QStringLiteral("actEditTaskCompletionPercent")));
    FsiEditTaskLabel = MakeSubmenu("actEditTaskLabel", "siEditTaskLabel", QStringLiteral("&Label"));
    add(Action(QStringLiteral("actEditTaskLabel")));
    FsiEdit->addSeparator();
    add(Make("actEditInfoFolders", QStringLiteral("Owning &Groups..."), [this] {
        if (IInfoListCommands* list = List(); list && list->CanSetInfoFolders())
            list->SetInfoFolders();
    }));
    add(Make("actEditInfoCopyTo", QStringLiteral("Cop&y to Group..."), [this] {
        if (IInfoListCommands* list = List(); list && list->CanCopyInfoTo())
            list->CopyInfoTo();
    }));
    FsiEdit->addSeparator();
    QMenu* access = MakeSubmenu("actEditInfoAccess", "siEditInfoAccess", QStringLiteral("Access"));
    auto* accessGroup = new QActionGroup(access);
    accessGroup->setExclusive(true);
    for (const auto& [name, caption, isPrivate] :
         {std::tuple{"actEditInfoAccessPublic", QStringLiteral("&Public"), false},
          std::tuple{"actEditInfoAccessPrivate", QStringLiteral("P&rivate"), true}}) {
        // A plain copy, because a lambda cannot capture a structured binding before C++20.
        const bool value = isPrivate;
        // Asks CanEditInfo again when the item is chosen, although UpdateEditActions has already
        // disabled the submenu for records that cannot be edited. The rule then holds for a
        // trigger from elsewhere too.
        QAction* item = Make(name, caption, [this, value] {
            if (IInfoListCommands* list = List(); list && list->CanEditInfo())
                list->SetInfoAccess(value);
        });
        item->setCheckable(true);
        item->setActionGroup(accessGroup);
        access->addAction(item);
    }
    TUIUtils::ConnectGuarded(access, &QMenu::aboutToShow, this, [this] {
        if (IInfoListCommands* list = List()) {
            // The two marks are set as opposites from one answer, so exactly one is on whenever a
            // list answers. Without a list both keep their former state.
            const bool isPrivate = list->CurrInfoIsPrivate();
            Action(QStringLiteral("actEditInfoAccessPrivate"))->setChecked(isPrivate);
            Action(QStringLiteral("actEditInfoAccessPublic"))->setChecked(!isPrivate);
        }
    });
    add(Action(QStringLiteral("actEditInfoAccess")));
    FsiEditInfoModifier = MakeSubmenu("actEditInfoModifier", "siEditInfoModifier", QStringLiteral("Assign To"));
    // Runs at each opening and compares the user id stored in each item with the modifier of the
    // current record. Without a list every item is cleared, and a modifier who is not among the
    // listed users leaves no mark.
    TUIUtils::ConnectGuarded(FsiEditInfoModifier, &QMenu::aboutToShow, this, [this] {
        IInfoListCommands* list = List();
        for (QAction* item : FsiEditInfoModifier->actions())
            item->setChecked(list && list->ModifierOfCurrInfoIs(item->data().toInt()));
    });
    add(Action(QStringLiteral("actEditInfoModifier")));
    TUIUtils::ConnectGuarded(FsiEdit, &QMenu::aboutToShow, this, &TMainMenus::UpdateEditActions);
}

// Sets visibility and enabling of the Edit commands for the current page. It runs when the Edit
// menu opens and also from ListPopupOpening, because the pop-up shows many of the same actions.
// Every list pointer may be null here, and the conditions are written so that a missing list gives
// hidden or disabled.
void TMainMenus::UpdateEditActions()
{
    const TMainCommandPageKind kind = FHost->CurrPageKind();
    IInfoWorkPageForm* infoPage = FHost->CurrInfoList();
    IInfoListCommands* list = List();
    const bool network = FHost->Connection().Network;
    // Hidden first for every page and shown again further down for the calendar. Keeping this
    // order means the page kinds other than the calendar need no branch.
    SetState(Action(QStringLiteral("actEditDelete")), false, std::nullopt);
    const bool isList = infoPage != nullptr;
    const bool canEdit = list && list->CanEditInfo();
    SetState(Action(QStringLiteral("actEditInfoEdit")), isList, infoPage && infoPage->CanOpenEditForms());
    SetState(Action(QStringLiteral("actEditInfoDelete")), isList, infoPage && infoPage->CanDeleteInfo());
    SetState(Action(QStringLiteral("actEditInfoUndelete")), list && list->ShowUndeleteInfoAction(),
             list && list->CanUndeleteInfo());
    SetState(Action(QStringLiteral("actEditInfoCopyTo")), isList, list && list->CanCopyInfoTo());
    SetState(Action(QStringLiteral("actEditInfoFolders")), isList, list && list->CanSetInfoFolders());
    // Access can be set only where the file is used over a network, so the submenu is hidden
    // otherwise; CanEditInfo decides whether it is enabled. The Assign To submenu below follows
    // the same rule but needs a task list as well.
    SetState(Action(QStringLiteral("actEditInfoAccess")), isList && network, canEdit);
    auto* events = ListAs<IEventListCommands>();
    // Both series commands appear only when a recurring event is selected, and one answer,
    // CanEditSeries, enables the two together.
    const bool recurring = events && events->HasSelectedRecurringEvent();
    const bool canEditSeries = events && events->CanEditSeries();
    SetState(Action(QStringLiteral("actEditEventEditSeries")), recurring, canEditSeries);
    SetState(Action(QStringLiteral("actEditEventEditThisOccurence")), recurring, canEditSeries);
    SetState(Action(QStringLiteral("actEditEventLabel")), events != nullptr, events && canEdit);
    SetState(Action(QStringLiteral("actEditEventPriority")), events != nullptr, events && canEdit);
    auto* tasks = ListAs<ITaskListCommands>();
    // Disabled only when there is nothing left to complete: with one selected task that is already
    // completed the result is false. With three selected the focused task's state says nothing
    // about the other two, so the command stays available even if that one is completed.
    bool markComplete = false;
    if (tasks && canEdit)
        markComplete = !(tasks->SelectedCount() <= 1 && tasks->GetState() == TTaskState::tsCompleted);
    SetState(Action(QStringLiteral("actEditTaskMarkComplete")), tasks != nullptr, markComplete);
    for (const char* name : {"actEditTaskPriority", "actEditTaskState", "actEditTaskCompletionPercent",
                             "actEditTaskLabel"})
        SetState(Action(QLatin1String(name)), tasks != nullptr, tasks && canEdit);
    SetState(Action(QStringLiteral("actEditInfoModifier")), tasks != nullptr && network, tasks && canEdit);
    // Undoes the hiding at the top for the calendar. The record list's Delete is hidden on a page
    // without a list, so the two commands with the same key are not both shown.
    if (kind == TMainCommandPageKind::mcpCalendar) {
        IWorkPageForm* page = FHost->CurrPage();
        SetState(Action(QStringLiteral("actEditDelete")), true, page && page->CanDelete());
    }
    auto* search = kind == TMainCommandPageKind::mcpGlobalSearch ? PageAs<IGlobalSearchCommands>() : nullptr;
    SetState(Action(QStringLiteral("actEditGlobalSearchEdit")), kind == TMainCommandPageKind::mcpGlobalSearch,
             search && search->CanEditInfo());
    // Called after all states are set, so that this method does not overwrite what the user rights
    // decide. A new SetState belongs above this line.
    FHost->ApplyUserRights();
}

// Makes the Assign To items anew, at FileOpened and at each Refresh, since the users can have
// changed. The check marks are not set here but when the submenu opens.
void TMainMenus::BuildAssignToMenu()
{
    for (QAction* item : FsiEditInfoModifier->actions())
        item->deleteLater();
    FsiEditInfoModifier->clear();
    // Stays empty when the host fails to read the users. The error is reported and the submenu is
    // simply left without items, so neither opening a file nor a refresh is stopped by it.
    QList<std::pair<int32_t, QString>> users;
    try {
        users = FHost->ActiveUsers();
    } catch (...) {
        ReportHandledError(QStringLiteral("reading the active users"));
    }
    for (const auto& [id, caption] : users) {
        QAction* item = FsiEditInfoModifier->addAction(caption);
        item->setObjectName(QStringLiteral("itmEditInfoModifier%1").arg(id));
        item->setCheckable(true);
        // The id is stored in the item for the opening handler, which compares it with the
        // record's modifier; the command itself uses the captured copy.
        item->setData(id);
        const int32_t userID = id;
        TUIUtils::ConnectGuarded(item, &QAction::triggered, this, [this, userID] {
            Run([this, userID] {
                if (IInfoListCommands* list = List(); list && list->CanEditInfo())
                    list->SetInfoModifier(userID);
            });
        });
    }
}

// Reads id and caption of the active users. The query also computes DisplayName, the upper-cased
// full name or, if that is empty, the upper-cased name, while the caption keeps the stored case:
// an empty full name with the name "anna" gives DisplayName "ANNA" and the caption "anna".
QList<std::pair<int32_t, QString>> TMainMenus::ReadActiveUsers()
{
    QList<std::pair<int32_t, QString>> users;
    IDataSetSourcePtr rows = TUserGateway::FindActiveUsers(
        TqvDataSetType::dstReader,
        QStringLiteral("C_ID,C_Name,C_FullName,IIF(CHAR_LENGTH(C_FullName)>0,UPPER(C_FullName),UPPER(C_Name)) as "
                       "DisplayName"),
        QStringLiteral("DisplayName"));
    for (rows->First(); !rows->Eof(); rows->Next()) {
        // Repeats the fallback of the query on the unchanged columns, so captions and DisplayName
        // are built from the same choice of name.
        const QString fullName = rows->FieldByName(QStringLiteral("C_FullName")).AsString();
        users.append({rows->FieldByName(QStringLiteral("C_ID")).AsInteger(),
                      fullName.isEmpty() ? rows->FieldByName(QStringLiteral("C_Name")).AsString() : fullName});
    }
    return users;
}

// Gathers the selection for the label and priority menus. Without a list the result keeps its
// defaults, with a null InfoClass, no focused record and no ids, so the receiver has to allow for
// an empty answer.
TMainSelectedInfos TMainMenus::GetSelectedInfos(bool ACheckDeleted)
{
    TMainSelectedInfos infos;
    IInfoListCommands* list = List();
    if (!list)
        return infos;
    // The check comes before the selection is read, so that the answer below reflects the list as
    // the check leaves it. An exception from it passes to the caller and no selection is returned.
    if (ACheckDeleted)
        list->CheckIfSelectedRecordsDeletedByOtherUser();
    infos.InfoClass = list->InfoClass();
    // Either the focused record or the ids are filled, not both, and FocusedOnly tells which.
    // FocusedInfo still belongs to the list and must not be deleted or kept beyond its use.
    if (list->SelectedFocusedRecordOnly()) {
        infos.FocusedOnly = true;
        infos.FocusedInfo = list->FocusedInfoObject();
    } else
        infos.IDs = list->SelectedRecordIDs();
    return infos;
}

// The list decides how AModify runs inside its batch. When no list is shown AModify is not called
// at all, so a menu manager must not count on the change having been made.
void TMainMenus::BatchModifyRecords(const std::function<void()>& AModify)
{
    if (IInfoListCommands* list = List())
        list->DoBatchModifyRecords(AModify);
}

// Has to run after a file has been opened, once the menus exist. It renews what comes from the
// file: the label menus, the users of Assign To and the marks of the diary views.
void TMainMenus::FileOpened()
{
    // labels belong to the file: their menus are made anew
    delete FEventLabelManager.data();
    delete FTaskLabelManager.data();
    // The managers get these callbacks instead of a list pointer, so the selection is looked up at
    // the time of use and stays right after a page change.
    auto get = [this](bool ACheckDeleted) { return GetSelectedInfos(ACheckDeleted); };
    auto batch = [this](const std::function<void()>& AModify) { BatchModifyRecords(AModify); };
    auto make = [this, get, batch](TMainMenuManagerKind AKind, const QList<QMenu*>& AMenus) -> QObject* {
        const TMainMenuServices::TMenuManagerMaker maker = TMainMenuServices::MenuManagerMaker(AKind);
        // A kind without an installed maker gives no manager and leaves its submenu unfilled. A
        // maker that throws is reported and treated the same way, so one failing kind does not
        // keep the others from being made.
        if (!maker)
            return nullptr;
        try {
            return maker(AMenus, this, get, batch);
        } catch (...) {
            ReportHandledError(QStringLiteral("making a label or priority menu"));
            return nullptr;
        }
    };
    // The old label managers were deleted above before new ones are made, so no two managers serve
    // the same submenu. Each manager is made with this object as owner.
    FEventLabelManager = make(TMainMenuManagerKind::mmkEventLabel, {FsiEditEventLabel});
    FTaskLabelManager = make(TMainMenuManagerKind::mmkTaskLabel, {FsiEditTaskLabel});
    // One manager fills both priority submenus, and it is kept from file to file. If there was no
    // maker, or making it failed, the pointer is still null and the next opened file tries again.
    if (!FPriorityManager)
        FPriorityManager = make(TMainMenuManagerKind::mmkPriority, {FsiEditEventPriority, FsiEditTaskPriority});
    BuildAssignToMenu();
    if (TGeneralFileOptions* options = Options()) {
        // The two diary commands are marked as opposites. SetState accepts a null action, so this
        // also works if a file is opened before BuildViewMenu has made them.
        const bool dateView = options->DiaryViewKind() == TDiaryViewKind::dvkDateView;
        SetState(Action(QStringLiteral("actViewDiaryDateView")), std::nullopt, std::nullopt, dateView);
        SetState(Action(QStringLiteral("actViewDiaryFolderView")), std::nullopt, std::nullopt, !dateView);
    }
}

// ----- Actions

void TMainMenus::BuildActionMenu()
{
    // Makes the commands first and lays them out afterwards by name. Besides the Actions menu it
    // creates the group pop-up, the toolbar's insert menu and the locate drop-down.
    FsiAction = new QMenu(QStringLiteral("&Actions"), FOwner);
    FsiAction->setObjectName(QStringLiteral("siAction"));
    FsiAction->menuAction()->setObjectName(QStringLiteral("siAction"));
    FsiActionNew = MakeSubmenu("siActionNew", "siActionNew", QStringLiteral("New"));
    FpmActionInfoInsertToolbar = new QMenu(FOwner);
    FpmActionInfoInsertToolbar->setObjectName(QStringLiteral("pmActionInfoInsertToolbar"));
    FsiActionGroup = MakeSubmenu("siActionGroup", "siActionGroup", QStringLiteral("&Group"));
    // This call must precede the one for the pop-up: with true it also makes the group commands,
    // while the later call with false only places the same commands in the second menu.
    BuildGroupMenu(FsiActionGroup, true);
    FpmFolder = new QMenu(FOwner);
    FpmFolder->setObjectName(QStringLiteral("pmFolder"));
    BuildGroupMenu(FpmFolder, false);

    auto list = [this] { return List(); };
    // Builds an effect from a question and a deed of IInfoListCommands, for example CanIndent with
    // Indent. The list is fetched when the command runs and the question asked again then; a null
    // ACan would mean no condition. The calls stay virtual through the member pointers, so the
    // list's own overrides are used.
    auto listIf = [list](bool (IInfoListCommands::*ACan)(), void (IInfoListCommands::*ADo)()) {
        return [list, ACan, ADo] {
            if (IInfoListCommands* l = list(); l && (!ACan || (l->*ACan)()))
                (l->*ADo)();
        };
    };
    // Insert: a record list inserts, the calendar and Today make a new event
    Make("actActionInfoInsert", QStringLiteral("Insert"), [this] {
        // A record list takes precedence: if it cannot insert, nothing happens, and the calendar
        // branch is not tried. The braces keep the else with this test and not with the inner one.
        if (IInfoWorkPageForm* page = FHost->CurrInfoList()) {
            if (page->CanInsertInfo())
                FHost->RunBusy([page] { page->InsertInfo(); });
        } else if (auto* calendar = PageAs<ICalendarViewAction>())
            calendar->NewEvent();
    });
    Make("actActionDiaryNewBypast", QStringLiteral("New Diary Entry for a &Previous Day..."), [this] {
        if (auto* diary = ListAs<IDiaryListCommands>())
            diary->NewBypastDiary();
    });
    Make("actActionInfoImportFromFile", QStringLiteral("Import from File..."),
         [this] {
             // Written out instead of using listIf, because the permission is asked of
             // IInfoWorkPageForm and the import is done by IInfoListCommands, two interfaces of
             // the same list.
             if (IInfoWorkPageForm* page = FHost->CurrInfoList(); page && page->CanInsertInfo())
                 if (IInfoListCommands* l = List())
                     l->ImportFromFile();
         });
    Make("actActionInfoExportToFile", QStringLiteral("Export to File..."),
         listIf(&IInfoListCommands::HasSelectedRecord, &IInfoListCommands::ExportToFile));
    Make("actActionInfoInsertChild", QStringLiteral("New Su&btask"),
         listIf(&IInfoListCommands::CanInsertChildInfo, &IInfoListCommands::InsertChildInfo));
    Make("actActionInfoInsertSameLevel", QStringLiteral("New Sibling Tas&k"),
         listIf(&IInfoListCommands::CanInsertSameLevelInfo, &IInfoListCommands::InsertSameLevelInfo));
    Make("actActionInfoIndent", QStringLiteral("&Indent"), listIf(&IInfoListCommands::CanIndent, &IInfoListCommands::Indent));
    Make("actActionInfoOutdent", QStringLiteral("Ou&tdent"),
         listIf(&IInfoListCommands::CanOutdent, &IInfoListCommands::Outdent));
    Make("actActionInfoMoveUp", QStringLiteral("Move &Up"), listIf(&IInfoListCommands::CanMoveUp, &IInfoListCommands::MoveUp));
    Make("actActionInfoMoveDown", QStringLiteral("Move Do&wn"),
         listIf(&IInfoListCommands::CanMoveDown, &IInfoListCommands::MoveDown));
    // The four contact commands differ only in the kind of record they create.
    // NewInfoRelatedToContacts checks the page and the selection itself.
    Make("actActionContactNewEvent", QStringLiteral("New E&vent Related to Contact"),
         [this] { NewInfoRelatedToContacts(EventInfoTypeID); });
    Make("actActionContactNewTask", QStringLiteral("New &Task Related to Contact"),
         [this] { NewInfoRelatedToContacts(TaskInfoTypeID); });
    Make("actActionContactNewDiary", QStringLiteral("New D&iary Entry Related to Contact"),
         [this] { NewInfoRelatedToContacts(DiaryInfoTypeID); });
    Make("actActionContactNewNote", QStringLiteral("New N&ote Related to Contact"),
         [this] { NewInfoRelatedToContacts(NoteInfoTypeID); });
    // The counterpart of listIf for the calendar's own actions. It asks no permission first: it
    // only needs the page or its widget to answer ICalendarViewAction, and otherwise does nothing.
    auto calendarAction = [this](void (ICalendarViewAction::*ADo)()) {
        return [this, ADo] {
            if (auto* calendar = PageAs<ICalendarViewAction>())
                (calendar->*ADo)();
        };
    };
    Make("actCalendarViewActionNewEvent", QStringLiteral("New &Event"), calendarAction(&ICalendarViewAction::NewEvent));
    Make("actCalendarViewActionNewWholeDayEvent", QStringLiteral("New &All Day Event"),
         calendarAction(&ICalendarViewAction::NewWholeDayEvent));
    Make("actCalendarViewActionNewRecurrenceEvent", QStringLiteral("New &Recurring Event"),
         calendarAction(&ICalendarViewAction::NewRecurrenceEvent));
    Make("actCalendarViewActionNewTask", QStringLiteral("New &Task"), calendarAction(&ICalendarViewAction::NewTask));
    Make("actCalendarViewActionNewDiary", QStringLiteral("New &Diary"), calendarAction(&ICalendarViewAction::NewDiary));
    Make("actActionCalendarToday", QStringLiteral("Go to Toda&y"), [this] {
        if (auto* calendar = PageAs<ICalendarPageCommands>())
            calendar->GotoToday();
    })->setToolTip(QStringLiteral("Go to Today"));
    Make("actActionCalendarGotoDate", QStringLiteral("G&o to Date..."), [this] {
        if (auto* calendar = PageAs<ICalendarPageCommands>())
            calendar->GotoDate();
    });
    // A step is given in days or in months; a month count other than 0 wins and the days are then
    // ignored. From 10 March step(-7, 0) goes to 3 March. QDate::addMonths moves to the last day
    // of a shorter month, so from 31 January step(0, 1) reaches 28 or 29 February, and stepping
    // back from there gives 28 or 29 January.
    auto step = [this](int ADays, int AMonths) {
        return [this, ADays, AMonths] {
            if (auto* calendar = PageAs<ICalendarPageCommands>()) {
                const QDate date = calendar->SelectedDate();
                calendar->GotoDate(AMonths != 0 ? date.addMonths(AMonths) : date.addDays(ADays));
            }
        };
    };
    Make("actActionCalendarGotoPreviousDay", QStringLiteral("&Previous Day"), step(-1, 0));
    Make("actActionCalendarGotoNextDay", QStringLiteral("&Next Day"), step(1, 0));
    Make("actActionCalendarGotoPreviousWeek", QStringLiteral("Previous &Week"), step(-7, 0));
    Make("actActionCalendarGotoNextWeek", QStringLiteral("Next Wee&k"), step(7, 0));
    Make("actActionCalendarGotoPreviousMonth", QStringLiteral("Previous &Month"), step(0, -1));
    Make("actActionCalendarGotoNextMonth", QStringLiteral("Next Mont&h"), step(0, 1));
    Make("actActionInfoAttachFile", QStringLiteral("Add &Attachment..."),
         listIf(&IInfoListCommands::CanInsertAttachFile, &IInfoListCommands::InsertAttachFile));
    // Uses the same permission as adding an attachment, so both commands are available under the
    // same condition, as they are in UpdateRecordActions.
    Make("actActionInfoAddLinkToFile", QStringLiteral("Add &File Link..."),
         listIf(&IInfoListCommands::CanInsertAttachFile, &IInfoListCommands::InsertLinkToFile));
    FsiActionInfoViewAttachment =
        MakeSubmenu("actActionInfoViewAttachment", "siActionInfoViewAttachment", QStringLiteral("View Attachment"));
    // filled with the focused record's attachments each time it opens (also
    // from the list's pop-up, which shows the same command)
    auto* attachments = new TAttachmentMenuManager({FsiActionInfoViewAttachment}, nullptr, [this]() -> TInfoObject* {
        try {
            IInfoListCommands* l = List();
            return l && l->SelectedFocusedRecordOnly() ? l->FocusedInfoObject() : nullptr;
        } catch (...) {
            TUIUtils::HandleException(std::current_exception());
            return nullptr;
        }
    });
    // From here on this object owns the manager and deletes it with itself.
    attachments->setParent(this);
    Make("actActionStickyNotesEnsureItVisible", QStringLiteral("Ensure It Visible"), [this] {
        if (auto* notes = ListAs<IStickyNoteListCommands>(); notes && List() && List()->CanEditInfo())
            notes->EnsureItVisible();
    });

    // Finds the commands by name, so each must have been made above or in another builder that has
    // already run; actActionInfoFolderNew comes from BuildGroupMenu. The same QAction is shared
    // with the list's pop-up, not copied.
    auto add = [this](std::initializer_list<const char*> ANames) {
        for (const char* name : ANames)
            FsiAction->addAction(Action(QLatin1String(name)));
    };
    add({"siActionNew", "siActionGroup", "actActionInfoInsert", "actActionDiaryNewBypast",
         "actActionInfoImportFromFile", "actActionInfoFolderNew"});
    FsiAction->addSeparator();
    add({"actActionInfoExportToFile"});
    FsiAction->addSeparator();
    add({"actActionInfoInsertChild", "actActionInfoInsertSameLevel", "actActionInfoIndent", "actActionInfoOutdent",
         "actActionInfoMoveUp", "actActionInfoMoveDown"});
    FsiAction->addSeparator();
    add({"actActionContactNewEvent", "actActionContactNewTask", "actActionContactNewDiary", "actActionContactNewNote"});
    FsiAction->addSeparator();
    add({"actCalendarViewActionNewEvent", "actCalendarViewActionNewWholeDayEvent",
         "actCalendarViewActionNewRecurrenceEvent", "actCalendarViewActionNewTask", "actCalendarViewActionNewDiary"});
    FsiAction->addSeparator();
    add({"actActionCalendarToday", "actActionCalendarGotoDate"});
    FsiAction->addSeparator();
    add({"actActionCalendarGotoPreviousDay", "actActionCalendarGotoNextDay", "actActionCalendarGotoPreviousWeek",
         "actActionCalendarGotoNextWeek", "actActionCalendarGotoPreviousMonth", "actActionCalendarGotoNextMonth"});
    FsiAction->addSeparator();
    add({"actActionInfoAttachFile", "actActionInfoAddLinkToFile", "actActionInfoViewAttachment"});
    FsiAction->addSeparator();
    add({"actActionStickyNotesEnsureItVisible"});
    // Must stay the last fixed entry. RebuildInfoActions treats everything after this separator as
    // the variable part and removes it on each run, so an item appended below it would vanish.
    FsepitmInfoActionsMainMenu = FsiAction->addSeparator();
    FsepitmInfoActionsMainMenu->setObjectName(QStringLiteral("sepitmInfoActionsMainMenu"));
    TUIUtils::ConnectGuarded(FsiAction, &QMenu::aboutToShow, this, &TMainMenus::UpdateRecordActions);
    TUIUtils::ConnectGuarded(FsiActionGroup, &QMenu::aboutToShow, this, [this] {
        // The update hides Show Hidden Groups when the navigator does not offer the full set of
        // group commands. The main menu shows it regardless, so it is made visible again
        // afterwards; the group pop-up uses the plain update and keeps it hidden.
        UpdateFolderActions();
        SetState(Action(QStringLiteral("actActionInfoFolderShowHidden")), true, std::nullopt);
    });
    TUIUtils::ConnectGuarded(FpmFolder, &QMenu::aboutToShow, this, &TMainMenus::UpdateFolderActions);

    // The locate-or-filter drop-down.
    FpmLocateOrFilter = new QMenu(FOwner);
    FpmLocateOrFilter->setObjectName(QStringLiteral("pmLocateOrFilter"));
    // The button repeats whichever of the two the list has set, and falls back to locating when
    // there is no list.
    Make("actEditInfoLocateOrFilter", QStringLiteral("Locate"), [this] {
        IInfoListCommands* l = List();
        RunLocateOrFilter(l ? l->LocateOrFilterType() : TLocateOrFilterType::loftLocate);
    });
    Make("actEditInfoLocate", QStringLiteral("Locate"), [this] { RunLocateOrFilter(TLocateOrFilterType::loftLocate); });
    Make("actEditInfoFilter", QStringLiteral("Filter"), [this] { RunLocateOrFilter(TLocateOrFilterType::loftFilter); });
    // Clearing the box would emit editTextChanged, more than once even, and start a search for
    // each change. The blocker holds the signals back; the remembered text is then cleared by hand
    // and the button triggered once, so the list is asked a single time with an empty text.
    auto cancel = [this] {
        if (FLocateBox) {
            const QSignalBlocker blocker(FLocateBox.data());
            FLocateBox->setCurrentIndex(-1);
            FLocateBox->clearEditText();
        }
        FLocateOrFilterText.clear();
        Action(QStringLiteral("actEditInfoLocateOrFilter"))->trigger();
    };
    Make("actEditInfoCancelLocate", QStringLiteral("Cancel Locate"), cancel);
    Make("actEditInfoCancelFilter", QStringLiteral("Cancel Filter"), cancel);
    for (const char* name : {"actEditInfoLocate", "actEditInfoFilter"})
        Action(QLatin1String(name))->setCheckable(true);
    for (const char* name : {"actEditInfoLocate", "actEditInfoFilter", "actEditInfoCancelLocate", "actEditInfoCancelFilter"})
        FpmLocateOrFilter->addAction(Action(QLatin1String(name)));
    TUIUtils::ConnectGuarded(FpmLocateOrFilter, &QMenu::aboutToShow, this, [this] {
        IInfoListCommands* l = List();
        // Without a list this is false, so the drop-down shows Locate as chosen. Only the cancel
        // command that fits the current type is visible.
        const bool filter = l && l->LocateOrFilterType() == TLocateOrFilterType::loftFilter;
        SetState(Action(QStringLiteral("actEditInfoLocate")), std::nullopt, std::nullopt, !filter);
        SetState(Action(QStringLiteral("actEditInfoFilter")), std::nullopt, std::nullopt, filter);
        SetState(Action(QStringLiteral("actEditInfoCancelLocate")), !filter, std::nullopt);
        SetState(Action(QStringLiteral("actEditInfoCancelFilter")), filter, std::nullopt);
    });
    Action(QStringLiteral("actEditInfoLocateOrFilter"))->setMenu(FpmLocateOrFilter);
}

// Remembers the box so that the cancel commands can empty it, and follows its text. An earlier box
// is not disconnected here, and passing nullptr only makes the class forget the box.
void TMainMenus::SetLocateOrFilterBox(QComboBox* ABox)
{
    FLocateBox = ABox;
    if (ABox)
        TUIUtils::ConnectGuarded(ABox, &QComboBox::editTextChanged, this, &TMainMenus::LocateOrFilterTextChanged);
}

// Runs at every change of the text, so the search follows the typing. The text is kept in a member
// because the menu commands run the same search later without the box.
void TMainMenus::LocateOrFilterTextChanged(const QString& AText)
{
    FLocateOrFilterText = AText;
    Run([this] { Action(QStringLiteral("actEditInfoLocateOrFilter"))->trigger(); });
}

// The one place where locating and filtering start. The button takes over the caption of the
// chosen command, even when no list is shown; the list is told the type before it is asked to
// search, so LocateOrFilterType answers with the new one from then on.
void TMainMenus::RunLocateOrFilter(TLocateOrFilterType AType)
{
    QAction* button = Action(QStringLiteral("actEditInfoLocateOrFilter"));
    button->setText(Action(AType == TLocateOrFilterType::loftFilter ? QStringLiteral("actEditInfoFilter")
                                                                    : QStringLiteral("actEditInfoLocate"))
                        ->text());
    if (IInfoListCommands* l = List()) {
        l->SetLocateOrFilterType(AType);
        l->LocateOrFilter(AType, FLocateOrFilterText);
    }
}

// Fills one menu with the group commands. AMain must be true for the first call, which makes the
// commands, and false for further menus, which only look them up.
void TMainMenus::BuildGroupMenu(QMenu* AMenu, bool AMain)
{
    if (AMain) {
        auto nav = [this] { return FHost->ActiveInfoNavigator(); };
        // Like listIf but for the navigator, and here the question is required: ACan is called
        // without a test for null.
        auto call = [nav](bool (IInfoNavigator::*ACan)(), void (IInfoNavigator::*ADo)()) {
            return [nav, ACan, ADo] {
                if (IInfoNavigator* n = nav(); n && (n->*ACan)())
                    (n->*ADo)();
            };
        };
        Make("actActionInfoFolderNew", QStringLiteral("N&ew Group..."),
             call(&IInfoNavigator::CanNewFolder, &IInfoNavigator::NewFolder));
        Make("actActionInfoFolderNewSub", QStringLiteral("New &Subgroup..."),
             call(&IInfoNavigator::CanNewSubFolder, &IInfoNavigator::NewSubFolder));
        Make("actActionInfoFolderProperties", QStringLiteral("&Rename Group..."),
             call(&IInfoNavigator::CanRenameFolder, &IInfoNavigator::RenameFolder));
        Make("actActionInfoFolderDelete", QStringLiteral("&Delete Group"),
             call(&IInfoNavigator::CanDeleteFolder, &IInfoNavigator::DeleteFolder));
        // Hiding a group depends on the same permission as deleting it. Triggering a checkable
        // action flips its mark by itself; UpdateFolderActions corrects it from the stored value
        // when a group menu next opens.
        Make("actActionInfoFolderHidden", QStringLiteral("&Hidden"),
             call(&IInfoNavigator::CanDeleteFolder, &IInfoNavigator::ToggleFolderHidden))
            ->setCheckable(true);
        Make("actActionInfoFolderMoveUp", QStringLiteral("Move &Up"),
             call(&IInfoNavigator::CanMoveFolderUp, &IInfoNavigator::MoveFolderUp));
        Make("actActionInfoFolderMoveDown", QStringLiteral("Move Do&wn"),
             call(&IInfoNavigator::CanMoveFolderDown, &IInfoNavigator::MoveFolderDown));
        Make("actActionInfoFolderMoveTo", QStringLiteral("&Move To..."),
             call(&IInfoNavigator::CanMoveFolderTo, &IInfoNavigator::MoveFolderTo));
        Make("actActionInfoFolderExpandAll", QStringLiteral("E&xpand All"),
             call(&IInfoNavigator::CanExpandAllFolders, &IInfoNavigator::ExpandAllFolders));
        Make("actActionInfoFolderCollapseAll", QStringLiteral("&Collapse All"),
             call(&IInfoNavigator::CanCollapseAllFolders, &IInfoNavigator::CollapseAllFolders));
        // The sort kinds are plain numbers, 0 by name and 1 by order. UpdateFolderActions compares
        // with the same two values for the marks and for showing the move commands.
        Make("actActionInfoFolderSortByName", QStringLiteral("Sort by &Name"), [nav] {
            if (IInfoNavigator* n = nav(); n && n->CanSortFolders())
                n->SetFolderSortKind(0);
        })->setCheckable(true);
        Make("actActionInfoFolderSortByOrder", QStringLiteral("Sort by &Order"), [nav] {
            if (IInfoNavigator* n = nav(); n && n->CanSortFolders())
                n->SetFolderSortKind(1);
        })->setCheckable(true);
        // Inverts what the navigator reports, not the action's own mark, so a mark that is out of
        // date cannot turn the command into its opposite.
        Make("actActionInfoFolderShowHidden", QStringLiteral("Show H&idden Groups"), [nav] {
            if (IInfoNavigator* n = nav())
                n->SetShowHiddenFolders(!n->GetShowHiddenFolders());
        })->setCheckable(true);
    }
    auto add = [this, AMenu](std::initializer_list<const char*> ANames) {
        for (const char* name : ANames)
            AMenu->addAction(Action(QLatin1String(name)));
    };
    add({"actActionInfoFolderNew", "actActionInfoFolderNewSub", "actActionInfoFolderProperties",
         "actActionInfoFolderDelete", "actActionInfoFolderHidden"});
    AMenu->addSeparator();
    add({"actActionInfoFolderMoveUp", "actActionInfoFolderMoveDown", "actActionInfoFolderMoveTo"});
    AMenu->addSeparator();
    add({"actActionInfoFolderExpandAll", "actActionInfoFolderCollapseAll"});
    AMenu->addSeparator();
    add({"actActionInfoFolderSortByName", "actActionInfoFolderSortByOrder"});
    AMenu->addSeparator();
    add({"actActionInfoFolderShowHidden"});
}

// Brings the group commands in line with the active navigator, which may be null. First enabling
// and marks are set, then visibility is derived from the enabled states, and the user rights come
// last.
void TMainMenus::UpdateFolderActions()
{
    IInfoNavigator* nav = FHost->ActiveInfoNavigator();
    auto state = [this, nav](const char* AName, bool (IInfoNavigator::*ACan)()) {
        SetState(Action(QLatin1String(AName)), std::nullopt, nav && (nav->*ACan)());
    };
    state("actActionInfoFolderNew", &IInfoNavigator::CanNewFolder);
    state("actActionInfoFolderNewSub", &IInfoNavigator::CanNewSubFolder);
    state("actActionInfoFolderProperties", &IInfoNavigator::CanRenameFolder);
    state("actActionInfoFolderDelete", &IInfoNavigator::CanDeleteFolder);
    state("actActionInfoFolderHidden", &IInfoNavigator::CanDeleteFolder);
    state("actActionInfoFolderMoveUp", &IInfoNavigator::CanMoveFolderUp);
    state("actActionInfoFolderMoveDown", &IInfoNavigator::CanMoveFolderDown);
    state("actActionInfoFolderMoveTo", &IInfoNavigator::CanMoveFolderTo);
    state("actActionInfoFolderExpandAll", &IInfoNavigator::CanExpandAllFolders);
    state("actActionInfoFolderCollapseAll", &IInfoNavigator::CanCollapseAllFolders);
    state("actActionInfoFolderSortByName", &IInfoNavigator::CanSortFolders);
    state("actActionInfoFolderSortByOrder", &IInfoNavigator::CanSortFolders);
    SetState(Action(QStringLiteral("actActionInfoFolderShowHidden")), std::nullopt, nav != nullptr);
    // -1 stands for no navigator, so neither sort command is marked.
    const int sortKind = nav ? nav->GetFolderSortKind() : -1;
    Action(QStringLiteral("actActionInfoFolderSortByName"))->setChecked(sortKind == 0);
    Action(QStringLiteral("actActionInfoFolderSortByOrder"))->setChecked(sortKind == 1);
    Action(QStringLiteral("actActionInfoFolderShowHidden"))->setChecked(nav && nav->GetShowHiddenFolders());
    // Whether a group is hidden is read from the data, which needs an open file and a current
    // group other than NullID. If the read fails the error is reported and the group counts as not
    // hidden, so the menu still opens.
    bool hidden = false;
    if (nav && FHost->Connection().FileOpen)
        if (const int32_t folderID = nav->GetCurrFolderID(); folderID != NullID) {
            try {
                hidden = !TFolderGateway::GetFolderVisible(folderID);
            } catch (...) {
                ReportHandledError(QStringLiteral("reading whether a group is hidden"));
            }
        }
    Action(QStringLiteral("actActionInfoFolderHidden"))->setChecked(hidden);

    // Reads the enabled states set by the calls above, so it has to follow them. Without a
    // navigator both are disabled, full is false and the ten commands below are hidden, while New
    // Group is not in that list and stays, disabled.
    const bool full = Action(QStringLiteral("actActionInfoFolderNew"))->isEnabled() &&
                      Action(QStringLiteral("actActionInfoFolderSortByName"))->isEnabled();
    for (const char* name : {"actActionInfoFolderNewSub", "actActionInfoFolderDelete", "actActionInfoFolderHidden",
                             "actActionInfoFolderProperties", "actActionInfoFolderMoveTo",
                             "actActionInfoFolderExpandAll", "actActionInfoFolderCollapseAll",
                             "actActionInfoFolderSortByName", "actActionInfoFolderSortByOrder",
                             "actActionInfoFolderShowHidden"})
        SetState(Action(QLatin1String(name)), full, std::nullopt);
    // Moving a group up or down makes sense only in the order set by hand. With sort kind 0 both
    // commands are hidden, even if the navigator would allow a move.
    const bool byOrder = full && sortKind == 1;
    SetState(Action(QStringLiteral("actActionInfoFolderMoveUp")), byOrder, std::nullopt);
    SetState(Action(QStringLiteral("actActionInfoFolderMoveDown")), byOrder, std::nullopt);
    FHost->ApplyUserRights();
}

// Lays out the record list's pop-up from commands that the Edit and Actions builders have made.
// The actions are the same objects, so whatever an update method sets for one menu shows in the
// other as well.
void TMainMenus::BuildListPopup()
{
    FpmInfoViewList = new QMenu(FOwner);
    FpmInfoViewList->setObjectName(QStringLiteral("pmInfoViewList"));
    auto add = [this](std::initializer_list<const char*> ANames) {
        for (const char* name : ANames)
            FpmInfoViewList->addAction(Action(QLatin1String(name)));
    };
    add({"actEditInfoEdit", "actEditEventEditSeries", "actEditEventEditThisOccurence", "actActionInfoInsert",
         "actActionDiaryNewBypast", "actActionInfoImportFromFile", "actEditInfoDelete", "actEditInfoUndelete"});
    FpmInfoViewList->addSeparator();
    add({"actActionInfoExportToFile"});
    FpmInfoViewList->addSeparator();
    add({"actActionInfoInsertChild", "actActionInfoInsertSameLevel", "actActionInfoIndent", "actActionInfoOutdent",
         "actActionInfoMoveUp", "actActionInfoMoveDown"});
    FpmInfoViewList->addSeparator();
    add({"actActionContactNewEvent", "actActionContactNewTask", "actActionContactNewDiary", "actActionContactNewNote"});
    FpmInfoViewList->addSeparator();
    add({"actEditEventLabel", "actEditEventPriority"});
    FpmInfoViewList->addSeparator();
    add({"actEditTaskMarkComplete"});
    FpmInfoViewList->addSeparator();
    add({"actEditTaskPriority", "actEditTaskState", "actEditTaskCompletionPercent", "actEditTaskLabel"});
    FpmInfoViewList->addSeparator();
    add({"actActionInfoAttachFile", "actActionInfoAddLinkToFile", "actActionInfoViewAttachment"});
    FpmInfoViewList->addSeparator();
    add({"actActionStickyNotesEnsureItVisible"});
    FpmInfoViewList->addSeparator();
    add({"actEditInfoFolders"});
    FpmInfoViewList->addSeparator();
    add({"actEditInfoAccess", "actEditInfoModifier"});
    // The counterpart of the last separator of the Actions menu: RebuildInfoActions replaces all
    // that follows it, so fixed items belong above.
    FsepitmPopupInfoActions = FpmInfoViewList->addSeparator();
    FsepitmPopupInfoActions->setObjectName(QStringLiteral("sepitmPopupInfoActions"));
    TUIUtils::ConnectGuarded(FpmInfoViewList, &QMenu::aboutToShow, this, &TMainMenus::ListPopupOpening);
}

// Prepares the pop-up each time it opens. The two updates come first because the placing of the
// edit commands below depends on whether Edit is enabled.
void TMainMenus::ListPopupOpening()
{
    UpdateEditActions();
    UpdateRecordActions();
    SetState(FsepitmPopupInfoActions, FHost->Connection().Network, std::nullopt);
    QAction* edit = Action(QStringLiteral("actEditInfoEdit"));
    const QList<QAction*> three = {edit, Action(QStringLiteral("actEditEventEditSeries")),
                                   Action(QStringLiteral("actEditEventEditThisOccurence"))};
    // Taken out first so that they can be inserted at a new place. Removing them also makes the
    // first remaining entry a valid anchor; otherwise value(0) could be one of the three
    // themselves.
    for (QAction* item : three)
        FpmInfoViewList->removeAction(item);
    // With Edit enabled the anchor is the first remaining entry, so Edit, Edit Series and Edit
    // This Occurence head the pop-up. With Edit disabled they go directly before Delete, and the
    // first entry is then the Insert command.
    QAction* before = nullptr;
    if (edit->isEnabled())
        before = FpmInfoViewList->actions().value(0);
    else
        before = Action(QStringLiteral("actEditInfoDelete"));
    FpmInfoViewList->insertActions(before, three);
}

// Sets the state of the Actions commands, for the Actions menu and for the list's pop-up. Commands
// of a record list and those of the calendar are handled in separate parts, because the calendar
// page has no list and would otherwise keep its commands in the state of the page before.
void TMainMenus::UpdateRecordActions()
{
    const TMainCommandPageKind kind = FHost->CurrPageKind();
    IInfoWorkPageForm* infoPage = FHost->CurrInfoList();
    IInfoListCommands* list = List();
    if (list && infoPage) {
        // Both are needed: the list must support a tree and be showing one. The subtask, sibling
        // and indent commands are hidden in the table and card views.
        const bool tree = list->CanShowAsTreeView() && list->GetViewType() == TGridViewType::gvtTree;
        const bool treeCommands = tree;
        // Moving by hand changes the records' own order, which a sorted column covers up, so Move
        // Up and Move Down appear only in an unsorted tree.
        const bool sorted = list->SortedItemCount() > 0;
        SetState(Action(QStringLiteral("actActionInfoInsert")), std::nullopt, infoPage->CanInsertInfo());
        SetState(Action(QStringLiteral("actActionInfoInsertChild")), treeCommands, list->CanInsertChildInfo());
        SetState(Action(QStringLiteral("actActionInfoInsertSameLevel")), treeCommands, list->CanInsertSameLevelInfo());
        SetState(Action(QStringLiteral("actActionInfoIndent")), treeCommands, list->CanIndent());
        SetState(Action(QStringLiteral("actActionInfoOutdent")), treeCommands, list->CanOutdent());
        SetState(Action(QStringLiteral("actActionInfoMoveUp")), tree && !sorted, list->CanMoveUp());
        SetState(Action(QStringLiteral("actActionInfoMoveDown")), tree && !sorted, list->CanMoveDown());
        IInfoNavigator* nav = FHost->ActiveInfoNavigator();
        SetState(Action(QStringLiteral("actActionInfoFolderNew")), std::nullopt, nav && nav->CanNewFolder());
        SetState(Action(QStringLiteral("actActionInfoAttachFile")), std::nullopt, list->CanInsertAttachFile());
        SetState(Action(QStringLiteral("actActionInfoAddLinkToFile")), std::nullopt, list->CanInsertAttachFile());
        // Shown only when exactly the focused record is selected and has attachments, matching the
        // record that the attachment manager's callback supplies.
        SetState(Action(QStringLiteral("actActionInfoViewAttachment")),
                 list->SelectedFocusedRecordOnly() && list->FocusedRecordHasAttachment(), std::nullopt);
        SetState(Action(QStringLiteral("actActionInfoImportFromFile")), infoPage->ShowImportExportFileAction(),
                 infoPage->CanInsertInfo());
        SetState(Action(QStringLiteral("actActionInfoExportToFile")), infoPage->ShowImportExportFileAction(),
                 list->HasSelectedRecord());
        SetState(Action(QStringLiteral("actActionStickyNotesEnsureItVisible")),
                 ListAs<IStickyNoteListCommands>() != nullptr, list->CanEditInfo());
        SetState(Action(QStringLiteral("actActionDiaryNewBypast")), ListAs<IDiaryListCommands>() != nullptr,
                 std::nullopt);
        const bool contacts = infoPage->InfoTypeID() == ContactInfoTypeID;
        // Repeats the conditions that NewInfoRelatedToContacts tests when it runs. If one is
        // changed the other must follow, or an enabled command would do nothing.
        const bool related = contacts && !list->IsShowDeletedInfos() && list->HasSelectedRecord();
        for (const char* name : {"actActionContactNewEvent", "actActionContactNewTask", "actActionContactNewDiary",
                                 "actActionContactNewNote"})
            SetState(Action(QLatin1String(name)), contacts, related);
    } else {
        // Without a record list these commands have nothing to act on and are hidden. Insert is
        // left out of the list, since it also makes a new event on a page that answers
        // ICalendarViewAction.
        for (const char* name :
             {"actActionInfoInsertChild", "actActionInfoInsertSameLevel", "actActionInfoIndent", "actActionInfoOutdent",
              "actActionInfoMoveUp", "actActionInfoMoveDown", "actActionInfoViewAttachment",
              "actActionContactNewEvent", "actActionContactNewTask", "actActionContactNewDiary",
              "actActionContactNewNote", "actActionStickyNotesEnsureItVisible", "actActionDiaryNewBypast",
              "actActionInfoImportFromFile", "actActionInfoExportToFile", "actActionInfoAttachFile",
              "actActionInfoAddLinkToFile"})
            SetState(Action(QLatin1String(name)), false, std::nullopt);
    }
    // Null on every other page, which makes the three answers false and hides all six steps. Each
    // answer governs both directions: days hides or shows Previous Day and Next Day together.
    auto* calendar = kind == TMainCommandPageKind::mcpCalendar ? PageAs<ICalendarPageCommands>() : nullptr;
    const bool days = calendar && calendar->CanQuickGotoNextDay();
    const bool weeks = calendar && calendar->CanQuickGotoNextWeek();
    const bool months = calendar && calendar->CanQuickGotoNextMonth();
    SetState(Action(QStringLiteral("actActionCalendarGotoPreviousDay")), days, std::nullopt);
    SetState(Action(QStringLiteral("actActionCalendarGotoNextDay")), days, std::nullopt);
    SetState(Action(QStringLiteral("actActionCalendarGotoPreviousWeek")), weeks, std::nullopt);
    SetState(Action(QStringLiteral("actActionCalendarGotoNextWeek")), weeks, std::nullopt);
    SetState(Action(QStringLiteral("actActionCalendarGotoPreviousMonth")), months, std::nullopt);
    SetState(Action(QStringLiteral("actActionCalendarGotoNextMonth")), months, std::nullopt);
    FHost->ApplyUserRights();
}

// Makes one entry per kind of record in the New submenu and one in the toolbar's insert menu. Both
// menus are emptied first, so the method can be called again when names or keys have changed.
void TMainMenus::BuildNewInfoMenus()
{
    for (QMenu* menu : {FsiActionNew, FpmActionInfoInsertToolbar}) {
        for (QAction* item : menu->actions())
            item->deleteLater();
        menu->clear();
    }
    // Walks the whole id range; an id without a class is passed over. A kind whose name or key
    // cannot be read is reported and skipped, and the kinds after it still get their entries.
    for (int32_t id = FirstInfoTypeID; id <= LastInfoTypeID; ++id) {
        TInfoClass infoClass = TInfoTypeMgr::GetInfoClass(id);
        if (!infoClass)
            continue;
        QString name;
        QString shortCut;
        try {
            name = infoClass->InfoTypeName();
            shortCut = infoClass->NewInfoShortCut();
        } catch (...) {
            ReportHandledError(QStringLiteral("reading a record kind's name"));
            continue;
        }
        // An empty text means the kind has no key. The empty sequence is then set on the item,
        // which leaves it without a shortcut.
        const QKeySequence key = shortCut.isEmpty() ? QKeySequence() : QKeySequence::fromString(shortCut);
        QAction* item = FsiActionNew->addAction(name);
        item->setObjectName(QStringLiteral("itmActionNew%1").arg(id));
        item->setData(id);
        // the New submenu's items own the keys
        item->setShortcut(key);
        item->setShortcutContext(Qt::WindowShortcut);
        TUIUtils::ConnectGuarded(item, &QAction::triggered, this, [this, id] { Run([this, id] { NewInfoOfKind(id); }); });
        // The second entry has a caption of its own, made from the insert format and the kind's
        // name. StripHotkey runs on the finished text, so an access key from either part is
        // dropped.
        QAction* insert = FpmActionInfoInsertToolbar->addAction(
            TStrUtils::StripHotkey(Format(TXoRSStore::Sole()->InsertInfoCaptionFmt(), name)));
        insert->setObjectName(QStringLiteral("itmActionInsertToolbar%1").arg(id));
        insert->setData(id);
        // the key is shown, but only the New submenu's item answers it
        insert->setText(insert->text() + (key.isEmpty() ? QString() : QLatin1Char('\t') + key.toString(QKeySequence::NativeText)));
        TUIUtils::ConnectGuarded(insert, &QAction::triggered, this, [this, id] { Run([this, id] { NewInfoOfKind(id); }); });
    }
}

// Opens an edit form for a new record in the default group of its kind. An id without a class does
// nothing.
void TMainMenus::NewInfoOfKind(int32_t AInfoTypeID)
{
    if (TInfoClass infoClass = TInfoTypeMgr::GetInfoClass(AInfoTypeID))
        TEditInfoForms::Open(
            TEditInfoRequest::ForNew(infoClass, TInfoTypeMgr::Sole()->GetDefaultFolderID(AInfoTypeID)));
}

// Opens a new record of the given kind with the selected contacts already attached. It acts only
// on a contact list that is not showing deleted records and has a selection, and it returns
// silently in all other cases.
void TMainMenus::NewInfoRelatedToContacts(int32_t AInfoTypeID)
{
    IInfoWorkPageForm* page = FHost->CurrInfoList();
    IInfoListCommands* list = List();
    if (!page || !list || page->InfoTypeID() != ContactInfoTypeID || list->IsShowDeletedInfos() ||
        !list->HasSelectedRecord())
        return;
    TInfoClass infoClass = TInfoTypeMgr::GetInfoClass(AInfoTypeID);
    TInfoClass contactClass = TInfoTypeMgr::GetInfoClass(ContactInfoTypeID);
    if (!infoClass || !contactClass)
        return;
    // The ids are copied before the form opens and captured by value, so the callback works with
    // the contacts selected now, even if it runs after the selection has changed.
    const TIntegerDynArray ids = page->GetSelectedRecordIDs();
    TEditInfoForms::Open(
        TEditInfoRequest::ForNew(infoClass, TInfoTypeMgr::Sole()->GetDefaultFolderID(AInfoTypeID),
                                 [ids, contactClass](TInfoObject* AInfoObject) {
                                     // Adds each contact with its display name, looked up by id.
                                     // The check for contacts that other users have deleted comes
                                     // last, when all have been added.
                                     TInfoContacts* contacts = AInfoObject->Contacts();
                                     for (int32_t id : ids)
                                         contacts->Add(id, contactClass->DomainClass()->GetDomainObjectDisplayName(id));
                                     contacts->CheckIfRecordsDeletedByOtherUser();
                                 }));
}

// Replaces the record-specific actions at the end of the Actions menu and of the list's pop-up.
// The builder gets the focused record only when it alone is selected and otherwise nullptr, so it
// also runs for an empty or multiple selection.
void TMainMenus::RebuildInfoActions()
{
    TInfoObject* focused = nullptr;
    if (IInfoListCommands* list = List(); list && list->SelectedFocusedRecordOnly())
        focused = list->FocusedInfoObject();
    for (const auto& [menu, separator] : {std::pair{FsiAction, FsepitmInfoActionsMainMenu},
                                          std::pair{FpmInfoViewList, FsepitmPopupInfoActions}}) {
        // A copy of the action list, so removing actions from the menu does not shift the
        // positions the loop goes through.
        const QList<QAction*> items = menu->actions();
        // Starts right after the separator: with the separator at 4 of 7 entries, 5 and 6 are
        // removed. If the separator is not in the menu indexOf gives -1, i starts at 0 and the
        // condition i > 0 ends the loop before anything is removed.
        for (qsizetype i = items.indexOf(separator) + 1; i > 0 && i < items.size(); ++i) {
            menu->removeAction(items[i]);
            // Only actions that the menu owns are deleted; an action owned elsewhere is just taken
            // out and can be shown again.
            if (items[i]->parent() == menu)
                items[i]->deleteLater();
        }
        if (const auto& builder = TMainMenuServices::InfoActionsBuilder())
            builder(menu, separator, focused);
    }
}

// To be called when another page is shown. Sort columns, field ranges and record actions depend on
// the page's list and are rebuilt here; the opening handlers of those menus only refresh marks and
// visibility.
void TMainMenus::WorkPageChanged()
{
    // the calendar's Delete and the record list's share a key: only one shows
    SetState(Action(QStringLiteral("actEditDelete")), FHost->CurrPageKind() == TMainCommandPageKind::mcpCalendar,
             std::nullopt);
    // The sort and details submenus come from BuildViewMenu, so a page change before that call
    // must skip them.
    if (FsiViewInfoSort)
        BuildSortMenu();
    if (FsiViewInfoDetails)
        BuildFieldRangeItems();
    UpdateCalendarPrevNext();
    RebuildInfoActions();
}

// ----- View

void TMainMenus::BuildViewMenu(QMenu* AView)
{
    // Lays out the given View menu around this one command, which may already be in it. Whatever
    // else the menu holds is taken out, and the groups are then added before and after it.
    QAction* recent = Make("actViewRecentlyVisitedRecords", QStringLiteral("Recently &Visited Records"));
    auto options = [this] { return Options(); };
    // A snapshot of the entries: the loop removes from the menu while it runs, and the copy also
    // tells afterwards whether the command was there before.
    QList<QAction*> before = AView->actions();
    for (QAction* item : before)
        if (item != recent)
            AView->removeAction(item);
    if (!before.contains(recent))
        AView->addAction(recent);
    // Places entries ahead of Recently Visited Records. As each goes directly before it, they
    // appear in the order of the calls: Reminders Window, Toolbar, Status Bar, then the separator.
    auto insertBefore = [AView, recent](QAction* AAction) { AView->insertAction(recent, AAction); };
    insertBefore(Make("actViewReminder", QStringLiteral("&Reminders Window"), [this] { FHost->ShowReminderWindow(); }));
    // Qt flips a checkable action before it emits triggered, so isChecked already gives the new
    // state wanted for the window part.
    QAction* toolbar = Make("actViewToolbar", QStringLiteral("Tool&bar"), [this] {
        FHost->SetWindowPartShown(TMainWindowPart::mwpToolbar, Action(QStringLiteral("actViewToolbar"))->isChecked());
    });
    QAction* statusBar = Make("actViewStatusBar", QStringLiteral("St&atus Bar"), [this] {
        FHost->SetWindowPartShown(TMainWindowPart::mwpStatusBar,
                                  Action(QStringLiteral("actViewStatusBar"))->isChecked());
    });
    for (QAction* item : {toolbar, statusBar}) {
        item->setCheckable(true);
        insertBefore(item);
    }
    AView->insertSeparator(recent);
    AView->addSeparator();
    auto add = [AView](QAction* AAction) { AView->addAction(AAction); };
    // The option is changed and saved first and the views are refreshed after it, so that they
    // read the new value. The mark is set from the option by UpdateViewActions, which also makes
    // the command checkable.
    add(Make("actViewHideOtherUsersPrivateData", QStringLiteral("Hide Other Users' Private Data"), [this] {
        ToggleFileOption([](TGeneralFileOptions* o) { o->SetHideOtherUsersPrivateData(!o->HideOtherUsersPrivateData()); });
        Refresh();
    }));
    add(Make("actViewHideOtherUsersTasks", QStringLiteral("Hide Other Users' Tasks"), [this] {
        ToggleFileOption([](TGeneralFileOptions* o) { o->SetHideOtherUsersTasks(!o->HideOtherUsersTasks()); });
        Refresh();
    }));
    AView->addSeparator();
    add(Make("actViewPasswordHidePassword", QStringLiteral("Hide &Password"), [this, options] {
        ToggleFileOption([](TGeneralFileOptions* o) { o->SetHidePasswordInView(!o->HidePasswordInView()); });
        // Takes the mark from the stored option instead of relying on the action's own flip, since
        // the command can be shown outside the View menu. The host is then told which option
        // changed.
        if (TGeneralFileOptions* o = options())
            Action(QStringLiteral("actViewPasswordHidePassword"))->setChecked(o->HidePasswordInView());
        FHost->OptionsModified(TOptionsKinds{TOptionsKind::okHidePassword});
    }));
    AView->addSeparator();
    // Choosing the mode that is already stored does nothing, so it neither saves the file options
    // nor notifies the host. A real change is stored, saved and only then announced.
    auto mode = [this](TInfoViewMode AMode) {
        return [this, AMode] {
            TGeneralFileOptions* o = Options();
            if (!o || o->StoredInfoViewMode() == AMode)
                return;
            o->SetInfoViewMode(AMode);
            FHost->SaveFileOptions();
            FHost->OptionsModified(TOptionsKinds{TOptionsKind::okInfoViewMode});
        };
    };
    add(Make("actViewInfoEditMode", QStringLiteral("Edit &Mode"), mode(TInfoViewMode::ivmEdit)));
    add(Make("actViewInfoBrowseMode", QStringLiteral("Bro&wse Mode"), mode(TInfoViewMode::ivmBrowse)));
    AView->addSeparator();
    add(Make("actViewInfoShowRecordsOfSubFolders", QStringLiteral("Show Records in S&ubgroups"), [this] {
        if (IInfoListCommands* l = List())
            l->ToggleShowRecordsOfSubFolders();
    }));
    add(Make("actViewInfoFields", QStringLiteral("Show &Fields..."), [this] {
        if (IInfoListCommands* l = List())
            l->SetShowFields();
    }));
    AView->addSeparator();
    // Skips a view type the list already shows, so choosing the marked entry again does not set it
    // a second time.
    auto viewType = [this](TGridViewType AType) {
        return [this, AType] {
            if (IInfoListCommands* l = List(); l && l->GetViewType() != AType)
                l->SetViewType(AType);
        };
    };
    add(Make("actViewInfoTableView", QStringLiteral("&Table View"), viewType(TGridViewType::gvtTable)));
    add(Make("actViewInfoTreeView", QStringLiteral("Tr&ee View"), viewType(TGridViewType::gvtTree)));
    add(Make("actViewInfoCardView", QStringLiteral("&Card View"), viewType(TGridViewType::gvtCard)));
    QMenu* direction = MakeSubmenu("actViewInfoCardLayoutDirection", "siViewInfoCardLayoutDirection",
                                   QStringLiteral("Card &Layout Direction"));
    for (const auto& [name, caption, value] :
         {std::tuple{"actViewInfoCardLayoutDirectionHorizontal", QStringLiteral("&Horizontal"),
                     TCardLayoutDirection::cldHorizontal},
          std::tuple{"actViewInfoCardLayoutDirectionVertical", QStringLiteral("&Vertical"),
                     TCardLayoutDirection::cldVertical}}) {
        const TCardLayoutDirection v = value;
        QAction* item = Make(name, caption, [this, v] {
            if (IInfoListCommands* l = List())
                l->SetCardLayoutDirection(v);
        });
        // These two items are in no action group. UpdateViewActions sets both marks as opposites
        // when the View menu opens.
        item->setCheckable(true);
        direction->addAction(item);
    }
    add(Action(QStringLiteral("actViewInfoCardLayoutDirection")));
    AView->addSeparator();
    add(Make("actViewInfoExpandAll", QStringLiteral("E&xpand All"), [this] {
        if (IInfoListCommands* l = List())
            l->ExpandAll();
    }));
    add(Make("actViewInfoCollapseAll", QStringLiteral("Co&llapse All"), [this] {
        if (IInfoListCommands* l = List())
            l->CollapseAll();
    }));
    AView->addSeparator();
    FsiViewInfoSort = MakeSubmenu("actViewInfoSort", "siViewInfoSort", QStringLiteral("&Sort By"));
    // The separator is created first and stays as the anchor: BuildSortMenu inserts the column
    // items before it, and the direction commands added below follow after it.
    FsepitmViewInfoSortBy = FsiViewInfoSort->addSeparator();
    FsepitmViewInfoSortBy->setObjectName(QStringLiteral("sepitmViewInfoSortBy"));
    auto* directionGroup = new QActionGroup(FsiViewInfoSort);
    for (const auto& [name, caption, value] :
         {std::tuple{"actViewInfoSortAscending", QStringLiteral("&Ascending"), TSortDirection::sdAscending},
          std::tuple{"actViewInfoSortDescending", QStringLiteral("&Descending"), TSortDirection::sdDescending}}) {
        const TSortDirection v = value;
        QAction* item = Make(name, caption, [this, v] {
            if (IInfoListCommands* l = List())
                l->SortDirection(v);
        });
        item->setCheckable(true);
        item->setActionGroup(directionGroup);
        FsiViewInfoSort->addAction(item);
    }
    FsiViewInfoSort->addAction(Make("actViewInfoSortRemoveSorting", QStringLiteral("&Remove Sorting"), [this] {
        if (IInfoListCommands* l = List())
            l->RemoveSorting();
    }));
    // Refreshes the column items at each opening. Only columns that are both visible and sortable
    // are offered. The items are in no exclusive group, so several can be marked when the list is
    // sorted by more than one column.
    TUIUtils::ConnectGuarded(FsiViewInfoSort, &QMenu::aboutToShow, this, [this] {
        IInfoListCommands* l = List();
        for (QAction* item : FSortItems) {
            const int column = item->data().toInt();
            item->setVisible(l && l->InfoListColumnIsVisible(column) && l->InfoListColumnIsSortable(column));
            item->setChecked(l && l->SortByInfoListColumn(column));
        }
        // Ascending and Descending need a sorted column to work on, so they are disabled while
        // SortedItemCount is 0. Without a list both are disabled and unmarked.
        const bool sorted = l && l->SortedItemCount() > 0;
        const TSortDirection direction = l ? l->SortByDirection() : TSortDirection::sdNone;
        SetState(Action(QStringLiteral("actViewInfoSortAscending")), std::nullopt, sorted,
                 direction == TSortDirection::sdAscending);
        SetState(Action(QStringLiteral("actViewInfoSortDescending")), std::nullopt, sorted,
                 direction == TSortDirection::sdDescending);
    });
    add(Action(QStringLiteral("actViewInfoSort")));
    AView->addSeparator();
    FsiViewInfoDetails = MakeSubmenu("actViewInfoDetails", "siViewInfoDetails", QStringLiteral("&Details"));
    FsiViewInfoComment = MakeSubmenu("actViewInfoComment", "siViewInfoComment", QStringLiteral("C&omment"));
    FpmInfoViewDetails = new QMenu(FOwner);
    FpmInfoViewDetails->setObjectName(QStringLiteral("pmInfoViewDetails"));
    // Makes the show, left and right entries for either pane. The list stores only one side, that
    // of the details, so the comment's entries set the opposite: Left calls
    // SetShowDetailsAtLeft(true) for the details and with false for the comment, and Right is the
    // reverse.
    auto sideItems = [this](QMenu* AMenu, const char* AShow, const char* ALeft, const char* ARight, bool AComment) {
        AMenu->addAction(Make(AShow, AComment ? QStringLiteral("&Show Comment") : QStringLiteral("&Show Details"),
                              [this, AComment] {
                                  if (IInfoListCommands* l = List())
                                      AComment ? l->ToggleShowComment() : l->ToggleShowDetails();
                              }));
        // details on the left puts the comment on the right
        AMenu->addAction(Make(ALeft, QStringLiteral("Show on the &Left"), [this, AComment] {
            if (IInfoListCommands* l = List())
                l->SetShowDetailsAtLeft(!AComment);
        }));
        AMenu->addAction(Make(ARight, QStringLiteral("Show on the &Right"), [this, AComment] {
            if (IInfoListCommands* l = List())
                l->SetShowDetailsAtLeft(AComment);
        }));
        for (const char* name : {AShow, ALeft, ARight})
            Action(QLatin1String(name))->setCheckable(true);
    };
    sideItems(FsiViewInfoDetails, "actViewInfoDetailsShow", "actViewInfoDetailsLeft", "actViewInfoDetailsRight", false);
    sideItems(FsiViewInfoComment, "actViewInfoCommentShow", "actViewInfoCommentLeft", "actViewInfoCommentRight", true);
    // The field ranges are appended after this separator by BuildFieldRangeItems. The pop-up below
    // gets the same actions, but without the show and side entries.
    FsepitmViewInfoDetailsFields = FsiViewInfoDetails->addSeparator();
    FsepitmViewInfoDetailsFields->setObjectName(QStringLiteral("sepitmViewInfoDetailsFields"));
    FsepitmPopupDetailsFields = FpmInfoViewDetails->addSeparator();
    // The three menus share UpdateDetailsMenu; the flag selects whether the comment's entries or
    // those of the details are refreshed.
    TUIUtils::ConnectGuarded(FsiViewInfoDetails, &QMenu::aboutToShow, this, [this] { UpdateDetailsMenu(FsiViewInfoDetails, false); });
    TUIUtils::ConnectGuarded(FpmInfoViewDetails, &QMenu::aboutToShow, this, [this] { UpdateDetailsMenu(FpmInfoViewDetails, false); });
    TUIUtils::ConnectGuarded(FsiViewInfoComment, &QMenu::aboutToShow, this, [this] { UpdateDetailsMenu(FsiViewInfoComment, true); });
    add(Action(QStringLiteral("actViewInfoDetails")));
    add(Action(QStringLiteral("actViewInfoComment")));
    AView->addSeparator();
    // The exclusive group lets CalendarViewKindChanged mark one view and have the others cleared
    // by Qt.
    auto* calendarGroup = new QActionGroup(this);
    calendarGroup->setExclusive(true);
    // Hints and captions are read by the index of CalendarViews, so all three lists must keep the
    // same order.
    const QStringList hints = {QStringLiteral("Show in Day Calendar"), QStringLiteral("Show in Work Week Calendar"),
                               QStringLiteral("Show in Week Calendar"), QStringLiteral("Show in Month Calendar"),
                               QStringLiteral("Show in Year Calendar"), QStringLiteral("Show in Time Grid")};
    const QStringList captions = {QStringLiteral("&Day"), QStringLiteral("W&ork Week"), QStringLiteral("&Week"),
                                  QStringLiteral("&Month"), QStringLiteral("&Year"), QStringLiteral("Time &Grid")};
    for (size_t i = 0; i < CalendarViews.size(); ++i) {
        const TCalendarViewKind kind = CalendarViews[i].second;
        // The page switches its view first, if it answers; the marks and the step buttons follow
        // through CalendarViewKindChanged.
        QAction* item = Make(CalendarViews[i].first, captions[static_cast<int>(i)], [this, kind] {
            if (auto* calendar = PageAs<ICalendarPageCommands>())
                calendar->SetCalendarViewKind(kind);
            CalendarViewKindChanged(kind);
        });
        // Make does not touch the caption of a command that already existed, so it is set here for
        // both cases.
        item->setText(captions[static_cast<int>(i)]);
        item->setToolTip(hints[static_cast<int>(i)]);
        item->setCheckable(true);
        item->setActionGroup(calendarGroup);
        add(item);
    }
    AView->addSeparator();
    add(Make("actViewCalendarDateNavigator", QStringLiteral("Date &Navigator"), [this] {
        ToggleFileOption([](TGeneralFileOptions* o) { o->SetShowCalendarDateNavigator(!o->ShowCalendarDateNavigator()); });
        if (auto* calendar = PageAs<ICalendarPageCommands>())
            calendar->DetermineIfShowDateNavigator();
    }));
    add(Make("actViewCalendarTaskPane", QStringLiteral("&TaskPad"), [this] {
        // The order matters: the row count is saved while the task pane is still shown, before the
        // option is switched. Only then does the page decide anew whether to show the pane. When
        // the pane was hidden there is nothing to save.
        auto* calendar = PageAs<ICalendarPageCommands>();
        if (TGeneralFileOptions* o = Options(); o && o->ShowCalendarTaskPane() && calendar)
            calendar->SaveDateNavigatorRowCountSetting();
        ToggleFileOption([](TGeneralFileOptions* o) { o->SetShowCalendarTaskPane(!o->ShowCalendarTaskPane()); });
        if (calendar)
            calendar->DetermineIfShowTaskPane();
    }));
    for (const char* name : {"actViewCalendarDateNavigator", "actViewCalendarTaskPane"})
        Action(QLatin1String(name))->setCheckable(true);
    FsiViewCalendarTaskPaneView =
        MakeSubmenu("actViewCalendarTaskPaneView", "siViewCalendarTaskPaneView", QStringLiteral("Task&Pad View"));
    // Shared by all entries of this submenu. It saves the changed options before the page
    // refreshes its pane; without a calendar page the choice is still saved.
    auto refreshPad = [this] {
        FHost->SaveFileOptions();
        if (auto* calendar = PageAs<ICalendarPageCommands>())
            calendar->RefreshTaskPaneView();
    };
    for (const TTaskPaneView& view : TaskPaneViews) {
        const int tag = view.Tag;
        QAction* item = Make(view.Name, QLatin1String(view.Caption), [this, tag, refreshPad] {
            if (TGeneralFileOptions* o = Options()) {
                // The tag is used directly as the number of the enumeration, which is why the Tag
                // values of TaskPaneViews must agree with TCalendarTaskPaneViewKind. The marks are
                // set when the submenu opens.
                o->SetCalendarTaskPaneViewKind(static_cast<TCalendarTaskPaneViewKind>(tag));
                refreshPad();
            }
        });
        item->setData(tag);
        item->setCheckable(true);
        FsiViewCalendarTaskPaneView->addAction(item);
    }
    FsiViewCalendarTaskPaneView->addSeparator();
    FsiViewCalendarTaskPaneView->addAction(Make("actViewCalendarTaskPaneViewIncludeNoEndTimeTasks",
                                                QStringLiteral("&Include Tasks With No Due Date"), [this, refreshPad] {
        if (TGeneralFileOptions* o = Options()) {
            o->SetShowNoEndTimeTaskInCalendarTaskPane(!o->ShowNoEndTimeTaskInCalendarTaskPane());
            refreshPad();
        }
    }));
    FsiViewCalendarTaskPaneView->addAction(Make("actViewCalendarTaskPaneViewHideCompletedTasks",
                                                QStringLiteral("&Hide Completed Tasks"), [this, refreshPad] {
        if (TGeneralFileOptions* o = Options()) {
            o->SetHideCompletedTaskInCalendarTaskPane(!o->HideCompletedTaskInCalendarTaskPane());
            refreshPad();
        }
    }));
    for (const char* name : {"actViewCalendarTaskPaneViewIncludeNoEndTimeTasks", "actViewCalendarTaskPaneViewHideCompletedTasks"})
        Action(QLatin1String(name))->setCheckable(true);
    TUIUtils::ConnectGuarded(FsiViewCalendarTaskPaneView, &QMenu::aboutToShow, this, &TMainMenus::UpdateTaskPaneViewMenu);
    add(Action(QStringLiteral("actViewCalendarTaskPaneView")));
    // the diary's two views (toolbar)
    auto* diaryGroup = new QActionGroup(this);
    // 0 stands for the date view and 1 for the folder view, the numbers passed to
    // SetDiaryViewKind. The commands are not put in this menu, and FileOpened sets their first
    // marks from the file options.
    for (const auto& [name, kind] : {std::pair{"actViewDiaryDateView", 0}, std::pair{"actViewDiaryFolderView", 1}}) {
        const int k = kind;
        QAction* item = Make(name, QString(), [this, k] {
            if (auto* diary = dynamic_cast<IDiaryNavigator*>(FHost->ActiveInfoNavigator()))
                diary->SetDiaryViewKind(k);
        });
        item->setCheckable(true);
        item->setActionGroup(diaryGroup);
    }
    AView->addSeparator();
    // Made without an effect, so Make leaves the effect and enabled state of an existing command
    // as they are; only the key is set here.
    QAction* refresh = Make("actViewRefresh", QStringLiteral("R&efresh"));
    refresh->setShortcut(QKeySequence(Qt::Key_F5));
    add(refresh);
    AView->addSeparator();
    FsiViewInterfaceStyle =
        MakeSubmenu("actViewInterfaceStyle", "siViewInterfaceStyle", QStringLiteral("&Interface Style"));
    TUIUtils::ConnectGuarded(FsiViewInterfaceStyle, &QMenu::aboutToShow, this, [this] {
        // The mark is worked out when the submenu opens, so it is right even if the skin was
        // changed elsewhere. Names are compared without regard to case.
        const QString active = TQvDxSkins::CurrentSkinName();
        for (QAction* item : FsiViewInterfaceStyle->actions())
            item->setChecked(item->data().toString().compare(active, Qt::CaseInsensitive) == 0);
    });
    add(Action(QStringLiteral("actViewInterfaceStyle")));
    BuildInterfaceStyleMenu();
    TUIUtils::ConnectGuarded(AView, &QMenu::aboutToShow, this, &TMainMenus::UpdateViewActions);
}

// Empties and refills the list of skins, so it can be called again when the available skins
// change. Each item keeps the skin's name as its data, which the opening handler compares with the
// active skin.
void TMainMenus::BuildInterfaceStyleMenu()
{
    for (QAction* item : FsiViewInterfaceStyle->actions())
        item->deleteLater();
    FsiViewInterfaceStyle->clear();
    for (const QString& name : TQvDxSkins::GetSkinNames()) {
        QAction* item = FsiViewInterfaceStyle->addAction(name);
        item->setCheckable(true);
        item->setData(name);
        TUIUtils::ConnectGuarded(item, &QAction::triggered, this, [this, name] { Run([name] { TQvDxSkins::SetActiveSkin(name); }); });
    }
}

// Makes one item per column of the current list. The items know their column by index only, so
// they have to be rebuilt whenever the list changes; without a list the menu keeps just its fixed
// part.
void TMainMenus::BuildSortMenu()
{
    for (QAction* item : FSortItems) {
        FsiViewInfoSort->removeAction(item);
        // Deleted later and not at once, because a rebuild could be running while a signal of the
        // item is still being handled.
        item->deleteLater();
    }
    FSortItems.clear();
    IInfoListCommands* l = List();
    if (!l)
        return;
    const QStringList captions = l->InfoListColumnCaptions();
    for (int i = 0; i < captions.size(); ++i) {
        auto* item = new QAction(captions[i], FsiViewInfoSort);
        item->setObjectName(QStringLiteral("itmViewInfoSortBy%1").arg(i));
        item->setCheckable(true);
        // The index into the caption list is also the column number passed to SortBy, and the
        // opening handler reads it back from the data.
        item->setData(i);
        TUIUtils::ConnectGuarded(item, &QAction::triggered, this, [this, i] {
            Run([this, i] {
                if (IInfoListCommands* list = List())
                    list->SortBy(i);
            });
        });
        // Inserting before the fixed separator keeps the items in column order and above the
        // direction commands.
        FsiViewInfoSort->insertAction(FsepitmViewInfoSortBy, item);
        FSortItems << item;
    }
}

// Makes the field range items for the current list. One action serves both the Details submenu and
// the details pop-up, so it belongs to this object and has to be taken out of both menus before it
// is deleted.
void TMainMenus::BuildFieldRangeItems()
{
    for (QAction* item : FFieldRangeItems) {
        FsiViewInfoDetails->removeAction(item);
        FpmInfoViewDetails->removeAction(item);
        item->deleteLater();
    }
    FFieldRangeItems.clear();
    IInfoListCommands* l = List();
    if (!l)
        return;
    // The tag is the list's own identifier of the range. It comes back to the list in
    // SetShowDetailsFieldRange and, for the mark, in CurrShowInfoFieldRangeIs.
    for (const TMainFieldRange& range : l->ShowInfoFieldRangeTypes()) {
        auto* item = new QAction(range.Caption, this);
        item->setObjectName(QStringLiteral("itmViewInfoDetailsFields%1").arg(range.Tag));
        item->setCheckable(true);
        item->setData(range.Tag);
        const int tag = range.Tag;
        TUIUtils::ConnectGuarded(item, &QAction::triggered, this, [this, tag] {
            Run([this, tag] {
                if (IInfoListCommands* list = List())
                    list->SetShowDetailsFieldRange(tag);
            });
        });
        FsiViewInfoDetails->addAction(item);
        FpmInfoViewDetails->addAction(item);
        FFieldRangeItems << item;
    }
}

void TMainMenus::UpdateDetailsMenu(QMenu* AMenu, bool AComment)
{
    (void)AMenu;
    IInfoListCommands* l = List();
    const bool details = l && l->ShowDetails();
    const bool comment = l && l->ShowComment();
    const bool left = l && l->ShowDetailsAtLeft();
    // Left and Right describe how the two panes stand to each other, so these entries are hidden
    // unless both panes are shown.
    const bool both = details && comment;
    // The comment stands opposite the details: with the details at the left, Comment Right is
    // marked. The early return leaves the entries of the details menu untouched.
    if (AComment) {
        SetState(Action(QStringLiteral("actViewInfoCommentShow")), std::nullopt, std::nullopt, comment);
        SetState(Action(QStringLiteral("actViewInfoCommentRight")), both, std::nullopt, left);
        SetState(Action(QStringLiteral("actViewInfoCommentLeft")), both, std::nullopt, !left);
        return;
    }
    SetState(Action(QStringLiteral("actViewInfoDetailsShow")), std::nullopt, std::nullopt, details);
    SetState(Action(QStringLiteral("actViewInfoDetailsLeft")), both, std::nullopt, left);
    SetState(Action(QStringLiteral("actViewInfoDetailsRight")), both, std::nullopt, !left);
    // The ranges choose what the details pane shows, so they disappear while the pane is closed.
    for (QAction* item : FFieldRangeItems) {
        item->setVisible(details);
        item->setChecked(l && l->CurrShowInfoFieldRangeIs(item->data().toInt()));
    }
}

// Sets the marks of the TaskPad View submenu from the file options, and leaves them alone when
// there are none. Kind 6 marks the 30-day entry; a number without a row marks nothing.
void TMainMenus::UpdateTaskPaneViewMenu()
{
    TGeneralFileOptions* o = Options();
    if (!o)
        return;
    const int kind = static_cast<int>(o->CalendarTaskPaneViewKind());
    for (const TTaskPaneView& view : TaskPaneViews)
        Action(QLatin1String(view.Name))->setChecked(view.Tag == kind);
    // The view of tasks without a due date consists of the very tasks this option would add, so
    // the option is hidden there and shown for all other views.
    SetState(Action(QStringLiteral("actViewCalendarTaskPaneViewIncludeNoEndTimeTasks")), kind != TaskPaneViewNoDueDate,
             std::nullopt, o->ShowNoEndTimeTaskInCalendarTaskPane());
    SetState(Action(QStringLiteral("actViewCalendarTaskPaneViewHideCompletedTasks")), std::nullopt, std::nullopt,
             o->HideCompletedTaskInCalendarTaskPane());
}

// Runs when the View menu opens and sets its marks and states from the host, the file options and
// the list, any of which can be missing. The sort, details and TaskPad submenus refresh themselves
// when they open.
void TMainMenus::UpdateViewActions()
{
    const TMainCommandPageKind kind = FHost->CurrPageKind();
    const TMainCommandConnection connection = FHost->Connection();
    TGeneralFileOptions* o = Options();
    IInfoListCommands* l = List();
    auto* tasks = ListAs<ITaskListCommands>();
    // The reminders command has no lasting state to show, so its mark is cleared at each opening.
    SetState(Action(QStringLiteral("actViewReminder")), std::nullopt, std::nullopt, false);
    SetState(Action(QStringLiteral("actViewToolbar")), std::nullopt, std::nullopt,
             FHost->WindowPartShown(TMainWindowPart::mwpToolbar));
    SetState(Action(QStringLiteral("actViewStatusBar")), std::nullopt, std::nullopt,
             FHost->WindowPartShown(TMainWindowPart::mwpStatusBar));
    // with no file the window has nothing to show
    SetState(Action(QStringLiteral("actViewRecentlyVisitedRecords")), std::nullopt, connection.FileOpen);
    // On the pages of deleted records and of the find panel the options for hiding other users'
    // data are not offered, as used in the two conditions below.
    const bool deletedOrFind = l && (l->IsShowDeletedInfos() || l->FindMode());
    // Offered only to a super user on a network file, and not on a task list, where the command
    // for hiding other users' tasks takes its place.
    SetState(Action(QStringLiteral("actViewHideOtherUsersPrivateData")),
             connection.Network && connection.SuperUser && !deletedOrFind && !tasks, std::nullopt,
             o && o->HideOtherUsersPrivateData());
    // Today and the calendar offer the command without a task list. A task list offers it unless
    // it shows deleted records or the find panel.
    const bool tasksShown = kind == TMainCommandPageKind::mcpToday || kind == TMainCommandPageKind::mcpCalendar ||
                            (tasks && !deletedOrFind);
    SetState(Action(QStringLiteral("actViewHideOtherUsersTasks")), connection.Network && tasksShown, std::nullopt,
             o && o->HideOtherUsersTasks());
    SetState(Action(QStringLiteral("actViewPasswordHidePassword")), std::nullopt, std::nullopt,
             o && o->HidePasswordInView());
    if (l) {
        // Deleted records are shown in browse mode whatever the file options say, so Browse is
        // marked and both modes are disabled. Otherwise the stored mode is marked, with Edit
        // standing in when there are no options.
        const bool deleted = l->IsShowDeletedInfos();
        const TInfoViewMode mode = o ? o->StoredInfoViewMode() : TInfoViewMode::ivmEdit;
        SetState(Action(QStringLiteral("actViewInfoEditMode")), std::nullopt, !deleted,
                 !deleted && mode == TInfoViewMode::ivmEdit);
        SetState(Action(QStringLiteral("actViewInfoBrowseMode")), std::nullopt, !deleted,
                 deleted || mode == TInfoViewMode::ivmBrowse);
        // Including subgroups has a meaning only when a group other than the default one is
        // selected and no find is running. Elsewhere the command is disabled and unmarked, even if
        // the list has the setting on.
        const bool subFolders = !l->FindMode() && l->FolderSelectedAndNotDefault();
        SetState(Action(QStringLiteral("actViewInfoShowRecordsOfSubFolders")), std::nullopt, subFolders,
                 subFolders && l->ShowRecordsOfSubFolders());
        const TGridViewType type = l->GetViewType();
        SetState(Action(QStringLiteral("actViewInfoTableView")), std::nullopt, std::nullopt,
                 type == TGridViewType::gvtTable);
        SetState(Action(QStringLiteral("actViewInfoTreeView")), l->CanShowAsTreeView(), std::nullopt,
                 type == TGridViewType::gvtTree);
        SetState(Action(QStringLiteral("actViewInfoCardView")), std::nullopt, std::nullopt,
                 type == TGridViewType::gvtCard);
        SetState(Action(QStringLiteral("actViewInfoCardLayoutDirection")), std::nullopt, type == TGridViewType::gvtCard);
        const bool horizontal = l->GetCardLayoutDirection() == TCardLayoutDirection::cldHorizontal;
        SetState(Action(QStringLiteral("actViewInfoCardLayoutDirectionHorizontal")), std::nullopt, std::nullopt,
                 horizontal);
        SetState(Action(QStringLiteral("actViewInfoCardLayoutDirectionVertical")), std::nullopt, std::nullopt,
                 !horizontal);
        // Reads the mark that was set a few lines above, so this must stay after the update of the
        // tree command. Expanding and collapsing are shown only while the tree is.
        const bool tree = Action(QStringLiteral("actViewInfoTreeView"))->isChecked() && l->CanShowAsTreeView();
        SetState(Action(QStringLiteral("actViewInfoExpandAll")), tree, std::nullopt);
        SetState(Action(QStringLiteral("actViewInfoCollapseAll")), tree, std::nullopt);
        // A list can name its comment pane itself. An empty caption leaves the text that the
        // command has at that time.
        if (const QString caption = l->CommentCaption(); !caption.isEmpty())
            Action(QStringLiteral("actViewInfoComment"))->setText(caption);
    }
    if (o) {
        SetState(Action(QStringLiteral("actViewCalendarDateNavigator")), std::nullopt, std::nullopt,
                 o->ShowCalendarDateNavigator());
        SetState(Action(QStringLiteral("actViewCalendarTaskPane")), std::nullopt, std::nullopt,
                 o->ShowCalendarTaskPane());
    }
    SetState(Action(QStringLiteral("actViewRefresh")), connection.Network, std::nullopt);
    FHost->ApplyUserRights();
}

// Marks the view and realigns the step buttons, both after a menu choice and when the caller
// reports a change. setChecked does not trigger the action, so the call does not lead back to
// SetCalendarViewKind.
void TMainMenus::CalendarViewKindChanged(TCalendarViewKind AKind)
{
    for (const auto& [name, kind] : CalendarViews)
        if (kind == AKind)
            Action(QLatin1String(name))->setChecked(true);
    UpdateCalendarPrevNext();
}

// Points the two step buttons of the calendar at the command that fits the current view. The
// buttons are looked up by name; if either is missing or another page is shown nothing changes.
void TMainMenus::UpdateCalendarPrevNext()
{
    QAction* prev = Action(QStringLiteral("itmCalendarPrev"));
    QAction* next = Action(QStringLiteral("itmCalendarNext"));
    if (!prev || !next || FHost->CurrPageKind() != TMainCommandPageKind::mcpCalendar)
        return;
    TGeneralFileOptions* o = Options();
    // The kind is read from the file options and not passed in, so they must already hold the new
    // view when this is called. Without options the day view is assumed.
    const TCalendarViewKind kind = o ? o->CalendarViewKind() : TCalendarViewKind::cvkDay;
    // There is no command for stepping by a year, so both buttons are hidden. The end of the
    // method shows them again once another view is chosen.
    if (kind == TCalendarViewKind::cvkYear) {
        prev->setVisible(false);
        next->setVisible(false);
        return;
    }
    // Steps of a day serve the day view and the time grid, and are replaced below for the week,
    // work week and month views.
    QString prevName = QStringLiteral("actActionCalendarGotoPreviousDay");
    QString nextName = QStringLiteral("actActionCalendarGotoNextDay");
    if (kind == TCalendarViewKind::cvkWeek || kind == TCalendarViewKind::cvkWorkWeek) {
        prevName = QStringLiteral("actActionCalendarGotoPreviousWeek");
        nextName = QStringLiteral("actActionCalendarGotoNextWeek");
    } else if (kind == TCalendarViewKind::cvkMonth) {
        prevName = QStringLiteral("actActionCalendarGotoPreviousMonth");
        nextName = QStringLiteral("actActionCalendarGotoNextMonth");
    }
    for (const auto& [button, name] : {std::pair{prev, prevName}, std::pair{next, nextName}}) {
        QAction* command = Action(name);
        // Removes every receiver of the button's click before the new one is connected. Without
        // this, going from the month to the week view would leave both connected, and one click
        // would step by a month and a week.
        QObject::disconnect(button, &QAction::triggered, nullptr, nullptr);
        TUIUtils::ConnectGuarded(button, &QAction::triggered, command, &QAction::trigger);
        // The button shows the caption of its command without the access key, so "Previous &Week"
        // appears as "Previous Week".
        button->setText(TStrUtils::StripHotkey(command->text()));
        button->setEnabled(true);
        button->setVisible(true);
    }
}

// Reloads what is shown after an option has changed: first the users and the editors, which need
// no page, then the navigator and the page.
void TMainMenus::Refresh()
{
    BuildAssignToMenu();
    FHost->RefreshEditors();
    IWorkPageForm* page = FHost->CurrPage();
    if (!page)
        return;
    // The page is told before the navigator is refreshed, so it can prepare while its old content
    // is still in place.
    page->DoBeforeRefreshView();
    FHost->RefreshActiveNavigator();
    // Refreshing the navigator can bring up another page. The earlier pointer is only compared
    // here and used just when the page is still the current one.
    if (FHost->CurrPage() == page)
        page->RefreshView();
}

#include "moc_MainMenus.cpp"
