/*
 * Builds the navigation pane of the Calendar and Today pages: links that create entries, the view
 * options and a link to the options dialog. TCalendarsNavigatorFrame is the outer pane; it
 * switches pages through its listener and holds a TCalendarNavigatorFrame, which edits the
 * options. A click there runs ControlChanged, which stores the value, and then Report, which saves
 * it and tells the notification manager; OptionsModified takes such notices and refreshes the
 * controls. RegisterCalendarsNavigator puts the pane into the work page registry and keeps the
 * creator it replaces, so that other panel kinds still reach it.
 */
#include "CalendarNavigatorFram.h"
#include "CalendarOptionsFactory.h"

#include "CalendarViewIntf.h"
#include "Event.h"
#include "FileOptions.h"
#include "Format.h"
#include "GeneralFileOptions.h"
#include "NavigatorFactory.h"
#include "OptionsBaseFram.h"
#include "OptionsFrm.h"
#include "OptionsInterfaces.h"
#include "SchedulerLayout.h"
#include "StateKeepers.h"
#include "UserRights.h"
#include "UserRightsUI.h"
#include "WorkPageFormIntf.h"
#include "WorkPageFormRegistry.h"
#include "XoMultiLang.h"
#include "qvErrorReport.h"
#include "qvMultiLang.h"
#include "qvUIUtils.h"
#include "qvWordWrapCheckBox.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QResizeEvent>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// The stored view kind decides both which option boxes are shown and which option a click on them
// changes. Without loaded options it is the day view.
TCalendarViewKind SavedViewKind()
{
    TGeneralFileOptions* options = TFileOptions::LoadedGeneralOptions();
    return options ? options->CalendarViewKind() : TCalendarViewKind::cvkDay;
}

// Makes a coloured heading bar owned by AParent. The label paints its Window colour only because
// autoFillBackground is on; without that the palette change would not show.
QLabel* NewSepBar(QWidget* AParent, const char* AName)
{
    auto* bar = new QLabel(AParent);
    bar->setObjectName(QLatin1String(AName));
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, QColor(0xdd, 0xe7, 0xf5));
    bar->setPalette(palette);
    QFont font = bar->font();
    font.setBold(true);
    bar->setFont(font);
    bar->setContentsMargins(2, 3, 2, 3);
    return bar;
}

// One link of the action panel. Step points to a member of the page's interface, so the table can
// name the command without knowing which page will run it.
struct TNewAction {
    const char* Name;
    const char* Caption;
    void (ICalendarViewAction::*Step)();
};

// The order here is the order of the links and also gives their numbers, TBXLink1 to TBXLink5.
// Name becomes the object name that Action searches for, so renaming an entry breaks such lookups.
const TNewAction NewActions[] = {
    {"actNewEvent", "&New Event", &ICalendarViewAction::NewEvent},
    {"actNewWholeDayEvent", "New A&ll Day Event", &ICalendarViewAction::NewWholeDayEvent},
    {"actNewRecurrenceEvent", "New &Recurring Event", &ICalendarViewAction::NewRecurrenceEvent},
    {"actNewTask", "New Tas&k", &ICalendarViewAction::NewTask},
    {"actNewDiary", "New &Diary Entry", &ICalendarViewAction::NewDiary},
};

// A static inside a function is made at the first call, so callers need not care about the order
// in which globals are set up. The second static makes KeepState run just once, at that same call.
TCalendarsNavigatorFrame::TOptionsOpener& OptionsOpener()
{
    static TCalendarsNavigatorFrame::TOptionsOpener opener;
    [[maybe_unused]] static const bool kept = KeepState(opener);
    return opener;
}

// Holds the creator that was in place before RegisterCalendarsNavigator. It is empty when there
// was none, and the new creator tests for that before calling it.
TWorkPageFormRegistry::TNavigatorCreator& PreviousCreator()
{
    static TWorkPageFormRegistry::TNavigatorCreator creator;
    [[maybe_unused]] static const bool kept = KeepState(creator);
    return creator;
}

// Tells whether the creator of this pane is in the registry. It has to change together with
// PreviousCreator, since the two registration functions rely on it to run only in pairs.
bool& CreatorInstalled()
{
    static bool installed = false;
    [[maybe_unused]] static const bool kept = KeepState(installed);
    return installed;
}

} // namespace

// ---- TCalendarNavigatorFrame ---------------------------------------------------------------------

TCalendarNavigatorFrame::TCalendarNavigatorFrame(QWidget* AOwner, TWorkPageKind AKind)
    : TqvBaseFrame(AOwner), FKind(AKind)
{
    setObjectName(QStringLiteral("TCalendarNavigatorFrame"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FpnlActionSepBar = NewSepBar(this, "pnlActionSepBar");
    layout->addWidget(FpnlActionSepBar);
    FpnlAction = new QWidget(this);
    FpnlAction->setObjectName(QStringLiteral("pnlAction"));
    auto* actionLayout = new QVBoxLayout(FpnlAction);
    actionLayout->setContentsMargins(8, 4, 4, 6);
    actionLayout->setSpacing(2);
    int number = 1;
    for (const TNewAction& entry : NewActions) {
        auto* action = new QAction(QString::fromLatin1(entry.Caption), this);
        action->setObjectName(QLatin1String(entry.Name));
        FActions << action;
        const auto step = entry.Step;
        // The page is looked up when the link is clicked, not here, because the current page can
        // change while the pane lives.
        TUIUtils::ConnectGuarded(action, &QAction::triggered, this, [this, step] {
            RunAction([step](ICalendarViewAction* AAction) { (AAction->*step)(); });
        });
        auto* link = new QToolButton(FpnlAction);
        link->setObjectName(QStringLiteral("TBXLink%1").arg(number++));
        // The button takes its caption and enabled state from the action, so enabling or disabling
        // FActions at the end of the constructor is enough to update the links.
        link->setDefaultAction(action);
        link->setAutoRaise(true);
        link->setCursor(Qt::PointingHandCursor);
        link->setStyleSheet(QStringLiteral("QToolButton { color: #1f4e9c; border: none; text-align: left; }"
                                           "QToolButton:hover { text-decoration: underline; }"
                                           "QToolButton:disabled { color: gray; }"));
        actionLayout->addWidget(link);
    }
    layout->addWidget(FpnlAction);
    FpnlOptionsSepBar = NewSepBar(this, "pnlOptionsSepBar");
    FpnlOptionsSepBar->setText(QStringLiteral(" Options"));
    layout->addWidget(FpnlOptionsSepBar);

    FpnlCalendarOptions = new QWidget(this);
    FpnlCalendarOptions->setObjectName(QStringLiteral("pnlCalendarOptions"));
    // Makes a check box that reports its own clicks to ControlChanged. The clicked signal comes
    // from the user and not from setChecked, so loading values into the boxes does not store them
    // again.
    auto check = [this](QWidget* AParent, const char* AName, const char* ACaption) {
        auto* box = new QCheckBox(QString::fromLatin1(ACaption), AParent);
        box->setObjectName(QLatin1String(AName));
        TUIUtils::ConnectGuarded(box, &QCheckBox::clicked, this, [this, box] { ControlChanged(box); });
        return box;
    };
    Frb1Column = new QRadioButton(QStringLiteral("Show in &1 column"), FpnlCalendarOptions);
    Frb1Column->setObjectName(QStringLiteral("rb1Column"));
    Frb2Columns = new QRadioButton(QStringLiteral("Show in &2 columns"), FpnlCalendarOptions);
    Frb2Columns->setObjectName(QStringLiteral("rb2Columns"));
    TUIUtils::ConnectGuarded(Frb1Column, &QRadioButton::clicked, this, [this] { ControlChanged(Frb1Column); });
    TUIUtils::ConnectGuarded(Frb2Columns, &QRadioButton::clicked, this, [this] { ControlChanged(Frb2Columns); });
    FcbWorkTimeOnly = check(FpnlCalendarOptions, "cbWorkTimeOnly", "Work time &only");
    FcbCompressWeekEnd = check(FpnlCalendarOptions, "cbCompressWeekEnd", "&Compress weekend");
    FcbAllDayEventsOnly = check(FpnlCalendarOptions, "cbAllDayEventsOnly", "All day events &only");
    FcbIncludeTasksInCalendar = check(FpnlCalendarOptions, "cbIncludeTasksInCalendar", "&Include tasks");
    FcbHideCompletedTasksInCalendar =
        check(FpnlCalendarOptions, "cbHideCompletedTasksInCalendar", "Hide completed ta&sks");
    layout->addWidget(FpnlCalendarOptions);
    // its boxes stand at fixed places and follow its width
    FpnlCalendarOptions->installEventFilter(this);

    FpnlTodayOptions = new QWidget(this);
    FpnlTodayOptions->setObjectName(QStringLiteral("pnlTodayOptions"));
    auto* todayLayout = new QVBoxLayout(FpnlTodayOptions);
    todayLayout->setContentsMargins(8, 4, 4, 4);
    FlblShowDaysInToday = new QLabel(QStringLiteral("&Show entries in these days:"), FpnlTodayOptions);
    FlblShowDaysInToday->setObjectName(QStringLiteral("lblShowDaysInToday"));
    FcbShowDaysInToday = new QComboBox(FpnlTodayOptions);
    FcbShowDaysInToday->setObjectName(QStringLiteral("cbShowDaysInToday"));
    FcbShowDaysInToday->setEditable(false);
    FlblShowDaysInToday->setBuddy(FcbShowDaysInToday);
    TUIUtils::ConnectGuarded(FcbShowDaysInToday, &QComboBox::activated, this, [this] { ControlChanged(FcbShowDaysInToday); });
    // the longest caption of the pane: it wraps rather than widen the pane
    FcbShowNoEndTimeTask = new TqvWordWrapCheckBox(QStringLiteral("&Include tasks with no due date"), FpnlTodayOptions);
    FcbShowNoEndTimeTask->setObjectName(QStringLiteral("cbShowNoEndTimeTask"));
    TUIUtils::ConnectGuarded(FcbShowNoEndTimeTask, &QCheckBox::clicked, this, [this] { ControlChanged(FcbShowNoEndTimeTask); });
    FcbHideCompletedTask = check(FpnlTodayOptions, "cbHideCompletedTask", "Hide &completed tasks");
    todayLayout->addWidget(FlblShowDaysInToday);
    todayLayout->addWidget(FcbShowDaysInToday);
    todayLayout->addWidget(FcbShowNoEndTimeTask);
    todayLayout->addWidget(FcbHideCompletedTask);
    layout->addWidget(FpnlTodayOptions);
    FpnlTodayOptions->installEventFilter(this);
    layout->addStretch(1);

    // The flag remembers that the handler was really added, so the destructor removes it only in
    // that case. A manager that appears later is not joined.
    if (TOptionsNotificationMgr* options = TOptionsNotificationMgr::Sole(false)) {
        options->AddOnOptionsModifiedEvent(TMethod(this, &TCalendarNavigatorFrame::OptionsModified));
        FRequireRemoveOnOptionsModifiedEvent = true;
    }
    // Both option panels are built for either page kind, which keeps the pointers valid
    // everywhere; the kind only decides which one is seen.
    const bool today = FKind == TWorkPageKind::wpkToday;
    FpnlTodayOptions->setVisible(today);
    FpnlCalendarOptions->setVisible(!today);
    if (today)
        for (int day = 1; day <= 100; ++day)
            FcbShowDaysInToday->addItem(QString::number(day));
    // Each of these two calls returns at once for the other page kind, so no test is needed here.
    // The day list has to be filled before LoadTodayOptions, which selects an entry by its index.
    LayoutCalendarOptions();
    LoadTodayOptions();
    TUserRightsUI::SetActionsEnabled(FActions, TUserRights::CanEditData(), true);
}

// The manager is asked for again and not kept from the constructor, so the case that there is none
// any more is covered. Leaving the handler registered would let a later notice call a deleted
// frame.
TCalendarNavigatorFrame::~TCalendarNavigatorFrame()
{
    if (FRequireRemoveOnOptionsModifiedEvent)
        if (TOptionsNotificationMgr* options = TOptionsNotificationMgr::Sole(false))
            options->RemoveOnOptionsModifiedEvent(TMethod(this, &TCalendarNavigatorFrame::OptionsModified));
}

// Finds an action by its object name, such as actNewTask. The result is null for an unknown name,
// and the frame keeps ownership.
QAction* TCalendarNavigatorFrame::Action(const QString& AName) const
{
    for (QAction* action : FActions)
        if (action->objectName() == AName)
            return action;
    return nullptr;
}

void TCalendarNavigatorFrame::SetTitle(const QString& ATitle)
{
    FpnlActionSepBar->setText(QLatin1Char(' ') + ATitle);
}

// Adds up the heading bars, the links and the one option panel in use. The main layout has no
// spacing or margins, so nothing is missing from the sum. The calendar panel has no layout of its
// own; its height is the minimum that PlaceCalendarOptions set, which therefore must have run
// before.
int TCalendarNavigatorFrame::GetBestHeight() const
{
    QWidget* panel = FKind == TWorkPageKind::wpkToday ? FpnlTodayOptions : FpnlCalendarOptions;
    const int actions = FpnlActionSepBar->sizeHint().height() + FpnlAction->sizeHint().height() +
                        FpnlOptionsSepBar->sizeHint().height();
    // the Today panel's captions may wrap: the height its width needs
    const int options = panel == FpnlCalendarOptions ? panel->minimumHeight()
                        : panel->hasHeightForWidth() ? std::max(panel->heightForWidth(panel->width()),
                                                                panel->minimumSizeHint().height())
                                                     : panel->sizeHint().height();
    return actions + options;
}

// A new view kind calls for a full layout, which also refreshes the weekend box in the views that
// show it. Other calendar changes, such as another first day of the week, only need that box
// brought up to date. The Today options are tested separately because one notice can carry several
// kinds.
void TCalendarNavigatorFrame::OptionsModified(TOptionsKinds AKinds)
{
    if (AKinds.Contains(TOptionsKind::okCalendarViewKind))
        LayoutCalendarOptions();
    else if (AKinds.Contains(TOptionsKind::okCalendar) && FKind == TWorkPageKind::wpkCalendar)
        EnableCompressWeekEnd();
    if (AKinds.Contains(TOptionsKind::okToday))
        LoadTodayOptions();
}

void TCalendarNavigatorFrame::PlaceCalendarOptions()
{
    // as wide as the panel, less the left and a right margin (the widest
    // caption when it is wider)
    const int left = 8;
    // For a panel 200 wide the room is 200 - 8 - 4 = 188.
    const int room = FpnlCalendarOptions->width() - left - 4;
    int top = 4;
    // Asks whether the button would show if the panel did. Plain isVisible would be false while
    // the pane itself is not on screen yet, as in the constructor, and the buttons would get no
    // place.
    if (Frb1Column->isVisibleTo(FpnlCalendarOptions)) {
        Frb1Column->setGeometry(left, top, std::max(room, Frb1Column->sizeHint().width()),
                                Frb1Column->sizeHint().height());
        // QRect's bottom is the last row inside, hence the + 1. With buttons 20 high the first
        // covers 4 to 23, the second starts at 23 + 1 + 2 = 26 and ends at 45, and the boxes start
        // at 45 + 1 + 8 = 54. Without the buttons the boxes start at 4.
        top = Frb1Column->geometry().bottom() + 1 + 2;
        Frb2Columns->setGeometry(left, top, std::max(room, Frb2Columns->sizeHint().width()),
                                 Frb2Columns->sizeHint().height());
        top = Frb2Columns->geometry().bottom() + 1 + 8;
    }
    int widest = 0;
    // The three boxes share one place, since LayoutCalendarOptions shows just one of them for a
    // view. A view that needs two at once would have to move top on inside this loop.
    for (QCheckBox* box : {FcbWorkTimeOnly, FcbCompressWeekEnd, FcbAllDayEventsOnly}) {
        box->setGeometry(left, top, std::max(room, box->sizeHint().width()), box->sizeHint().height());
        widest = std::max(widest, box->sizeHint().width());
    }
    // Hidden controls count too, so the minimum width stays the same when the view kind changes.
    for (QRadioButton* button : {Frb1Column, Frb2Columns})
        widest = std::max(widest, button->sizeHint().width());
    // The minimum comes from size hints and not from the present width. If setting it resizes the
    // panel, the event filter gets here again with the same minimum, and the process ends. With
    // boxes 20 high and no buttons the height is 23 + 1 + 4 = 28.
    FpnlCalendarOptions->setMinimumSize(left + widest + 4, FcbAllDayEventsOnly->geometry().bottom() + 1 + 4);
}

// Watches both option panels for resizing and lets the events pass on. For the Today panel only a
// change of width counts: the callback sets the height of the pane, which can resize this panel
// again, and reacting to height as well could set off one callback after another.
bool TCalendarNavigatorFrame::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == FpnlCalendarOptions && AEvent->type() == QEvent::Resize)
        PlaceCalendarOptions();
    // a new width may wrap the Today panel's captions to more or fewer lines
    if (AWatched == FpnlTodayOptions && AEvent->type() == QEvent::Resize && FOnBestHeightChanged &&
        static_cast<QResizeEvent*>(AEvent)->oldSize().width() != FpnlTodayOptions->width())
        FOnBestHeightChanged(this);
    return TqvBaseFrame::eventFilter(AWatched, AEvent);
}

// Rebuilds the calendar options for the stored view kind: it hides every box, then shows and loads
// the one that fits. Painting is off meanwhile, so the steps in between do not flicker.
void TCalendarNavigatorFrame::LayoutCalendarOptions()
{
    if (FKind == TWorkPageKind::wpkToday)
        return;
    setUpdatesEnabled(false);
    FMuted = true;
    // The owner is told last, when the panel has its new minimum height, because it answers by
    // calling GetBestHeight. During the constructor no callback is set yet, and the owner measures
    // the frame itself afterwards.
    auto finish = [this] {
        FMuted = false;
        setUpdatesEnabled(true);
        if (FOnBestHeightChanged)
            FOnBestHeightChanged(this);
    };
    const TClosingCall finished(finish, "ending the layout of the calendar options");
    FpnlOptionsSepBar->show();
    const TCalendarViewKind kind = SavedViewKind();
    const bool week = kind == TCalendarViewKind::cvkWeek;
    // The visibility of the two buttons has to be settled before PlaceCalendarOptions, which
    // leaves room for them only when they are to be shown.
    Frb1Column->setVisible(week);
    Frb2Columns->setVisible(week);
    PlaceCalendarOptions();
    FcbIncludeTasksInCalendar->hide();
    FcbHideCompletedTasksInCalendar->hide();
    FcbWorkTimeOnly->hide();
    FcbCompressWeekEnd->hide();
    FcbAllDayEventsOnly->hide();
    TGeneralFileOptions* options = TFileOptions::LoadedGeneralOptions();
    switch (kind) {
    case TCalendarViewKind::cvkWeek: {
        // Without loaded options the week view counts as one column, while the check boxes below
        // are left unchecked.
        const bool oneColumn = options ? options->WeekViewShowAs1Column() : true;
        FcbCompressWeekEnd->show();
        FcbCompressWeekEnd->setChecked(options && options->WeekViewCompressWeekEnd());
        // Qt ignores unchecking the checked button of an exclusive pair; the mark moves when the
        // other one is checked, so both calls are needed. They come before EnableCompressWeekEnd
        // because it reads Frb1Column.
        Frb1Column->setChecked(oneColumn);
        Frb2Columns->setChecked(!oneColumn);
        EnableCompressWeekEnd();
        break;
    }
    case TCalendarViewKind::cvkMonth:
        FcbCompressWeekEnd->show();
        FcbCompressWeekEnd->setChecked(options && options->MonthViewCompressWeekEnd());
        EnableCompressWeekEnd();
        break;
    case TCalendarViewKind::cvkYear:
        FcbAllDayEventsOnly->show();
        FcbAllDayEventsOnly->setChecked(options && options->YearViewAllDayEventsOnly());
        break;
    case TCalendarViewKind::cvkTimeGrid:
        FcbWorkTimeOnly->show();
        FcbWorkTimeOnly->setChecked(options && options->TimeGridViewWorkTimeOnly());
        break;
    // The day view, the work week and any kind not named above use the day view's work time
    // option.
    default:
        FcbWorkTimeOnly->show();
        FcbWorkTimeOnly->setChecked(options && options->DayViewWorkTimeOnly());
        break;
    }
    if (options) {
        FcbIncludeTasksInCalendar->setChecked(options->IncludeTasksInCalendarView());
        FcbHideCompletedTasksInCalendar->setChecked(options->HideCompletedTasksInCalendarView());
    }
}

// Sets whether the weekend box can be used and what it shows. It depends on the first day of the
// week, the stored options and, in the week view, the column buttons, so it has to run again after
// a change to any of these.
void TCalendarNavigatorFrame::EnableCompressWeekEnd()
{
    // Saturday and Sunday share a cell only in the week view's one column,
    // and only where they are neighbours in the week
    int firstDay = 1;
    if (ICalendarOptions* calendar = TCalendarOptionsFactory::GetCalendarOptions())
        firstDay = calendar->GetFirstDayOfWeek();
    const bool canCompress = TSchedulerLayout::CanCompressWeekend(firstDay);
    // Outside the week view the columns do not matter and canCompress alone decides. In the week
    // view with two columns the box is disabled but still shows the stored choice.
    FcbCompressWeekEnd->setEnabled(canCompress &&
                                   (SavedViewKind() != TCalendarViewKind::cvkWeek || Frb1Column->isChecked()));
    // Where they cannot, the box shows what the view shows (apart); the
    // stored choice stays for a week that starts on another day.
    TGeneralFileOptions* options = TFileOptions::LoadedGeneralOptions();
    const bool stored = options && (SavedViewKind() == TCalendarViewKind::cvkWeek ? options->WeekViewCompressWeekEnd()
                                                                                  : options->MonthViewCompressWeekEnd());
    const QSignalBlocker blocker(FcbCompressWeekEnd);
    // Only the box is changed, not the option. With a stored choice of true and a week start that
    // keeps the two days apart, the box is unchecked and disabled, and it is checked again once
    // the start day allows it.
    FcbCompressWeekEnd->setChecked(canCompress && stored);
}

void TCalendarNavigatorFrame::LoadTodayOptions()
{
    if (FKind != TWorkPageKind::wpkToday)
        return;
    TGeneralFileOptions* options = TFileOptions::LoadedGeneralOptions();
    if (!options)
        return;
    FMuted = true;
    // Entry n stands at index n - 1, so 7 days select index 6. A stored 0 is shown as 1 and a
    // stored 250 as 100, which keeps the index inside the list; the option itself is not corrected
    // here.
    FcbShowDaysInToday->setCurrentIndex(std::clamp(options->ShowDaysInToday(), 1, 100) - 1);
    FcbShowNoEndTimeTask->setChecked(options->ShowNoEndTimeTaskInTodayTaskView());
    FcbHideCompletedTask->setChecked(options->HideCompletedTaskInTodayTaskView());
    FMuted = false;
}

// Saves the options and then tells the listeners about AKind. Callers set the new value first,
// since both steps work with what the options hold at that moment.
void TCalendarNavigatorFrame::Report(TOptionsKind AKind)
{
    // A failed save is reported but does not stop the notice below: the value in memory has
    // already changed, and the open views should follow it.
    try {
        if (TFileOptions* options = TFileOptions::SoleLoaded())
            options->Save();
    } catch (...) {
        ReportHandledError(QStringLiteral("saving the view options"));
    }
    if (TOptionsNotificationMgr* manager = TOptionsNotificationMgr::Sole(false))
        manager->OptionsModified({AKind});
}

// Stores the state of the clicked control and reports the kind of option it belongs to. Nothing
// happens while the frame loads its controls or when no options are loaded. A new control needs a
// branch here as well as loading code, or its clicks are lost.
void TCalendarNavigatorFrame::ControlChanged(QObject* AControl)
{
    if (FMuted)
        return;
    TGeneralFileOptions* options = TFileOptions::LoadedGeneralOptions();
    if (!options)
        return;
    // One box serves several views, so the stored kind picks the option to write: the weekend box
    // sets the week view's value in the week view and the month view's in the month view.
    const TCalendarViewKind kind = SavedViewKind();
    if (AControl == FcbCompressWeekEnd) {
        if (kind == TCalendarViewKind::cvkWeek)
            options->SetWeekViewCompressWeekEnd(FcbCompressWeekEnd->isChecked());
        else if (kind == TCalendarViewKind::cvkMonth)
            options->SetMonthViewCompressWeekEnd(FcbCompressWeekEnd->isChecked());
        Report(TOptionsKind::okCalendar);
    } else if (AControl == FcbWorkTimeOnly) {
        if (kind == TCalendarViewKind::cvkDay || kind == TCalendarViewKind::cvkWorkWeek)
            options->SetDayViewWorkTimeOnly(FcbWorkTimeOnly->isChecked());
        else if (kind == TCalendarViewKind::cvkTimeGrid)
            options->SetTimeGridViewWorkTimeOnly(FcbWorkTimeOnly->isChecked());
        Report(TOptionsKind::okCalendar);
    } else if (AControl == FcbAllDayEventsOnly) {
        options->SetYearViewAllDayEventsOnly(FcbAllDayEventsOnly->isChecked());
        Report(TOptionsKind::okCalendar);
    } else if (AControl == Frb1Column || AControl == Frb2Columns) {
        // The value follows from which button was clicked, not from its state, so clicking the
        // button that is already checked stores the same value again.
        const bool oneColumn = AControl == Frb1Column;
        options->SetWeekViewShowAs1Column(oneColumn);
        // The weekend box depends on the number of columns, so it is brought up to date before the
        // change is announced.
        EnableCompressWeekEnd();
        Report(TOptionsKind::okCalendar);
    } else if (AControl == FcbIncludeTasksInCalendar) {
        options->SetIncludeTasksInCalendarView(FcbIncludeTasksInCalendar->isChecked());
        FcbHideCompletedTasksInCalendar->setEnabled(FcbIncludeTasksInCalendar->isChecked());
        Report(TOptionsKind::okTasksInCalendarView);
    } else if (AControl == FcbHideCompletedTasksInCalendar) {
        options->SetHideCompletedTasksInCalendarView(FcbHideCompletedTasksInCalendar->isChecked());
        Report(TOptionsKind::okTasksInCalendarView);
    } else if (AControl == FcbShowDaysInToday) {
        // The reverse of LoadTodayOptions: the entry at index 6 reads 7 and is stored as 7.
        options->SetShowDaysInToday(FcbShowDaysInToday->currentIndex() + 1);
        Report(TOptionsKind::okToday);
    } else if (AControl == FcbShowNoEndTimeTask) {
        options->SetShowNoEndTimeTaskInTodayTaskView(FcbShowNoEndTimeTask->isChecked());
        Report(TOptionsKind::okToday);
    } else if (AControl == FcbHideCompletedTask) {
        options->SetHideCompletedTaskInTodayTaskView(FcbHideCompletedTask->isChecked());
        Report(TOptionsKind::okToday);
    }
}

// Walks from the parent navigator to its listener and on to the current page, and runs AStep
// there. Any link of that chain may be missing, and a dynamic_cast of null gives null, so a click
// does nothing when there is no page or the page does not offer these commands.
void TCalendarNavigatorFrame::RunAction(const std::function<void(ICalendarViewAction*)>& AStep)
{
    IWorkPageNavigatorListener* listener = FParentWorkPageNavigator ? FParentWorkPageNavigator->GetListener() : nullptr;
    IWorkPageForm* page = listener ? listener->CurrWorkPage() : nullptr;
    auto* action = dynamic_cast<ICalendarViewAction*>(page);
    if (!action)
        return;
    AStep(action);
}

// ---- TCalendarsNavigatorFrame --------------------------------------------------------------------

TCalendarsNavigatorFrame::TCalendarsNavigatorFrame(QWidget* AOwner, TWorkPageKind AKind)
    : TqvBaseFrame(AOwner), FKind(AKind)
{
    setObjectName(QStringLiteral("TCalendarsNavigatorFrame"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    FpnlCalendars = new QWidget(this);
    FpnlCalendars->setObjectName(QStringLiteral("pnlCalendars"));
    auto* calendarsLayout = new QVBoxLayout(FpnlCalendars);
    calendarsLayout->setContentsMargins(0, 0, 0, 0);
    FtvCalendars = new QTreeWidget(FpnlCalendars);
    FtvCalendars->setObjectName(QStringLiteral("tvCalendars"));
    FtvCalendars->setHeaderHidden(true);
    FtvCalendars->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The positions matter: index 0 is the calendar and index 1 is Today wherever this class
    // selects or reads a node.
    new QTreeWidgetItem(FtvCalendars, {QStringLiteral("Calendar")});
    new QTreeWidgetItem(FtvCalendars, {QStringLiteral("Today")});
    calendarsLayout->addWidget(FtvCalendars);
    layout->addWidget(FpnlCalendars);
    TUIUtils::ConnectGuarded(FtvCalendars, &QTreeWidget::currentItemChanged, this, [this] {
        if (!FMuted)
            NodeChanged();
    });
    // Selected without a page change, since no page may be shown while the pane is still being
    // built.
    SelectNodeMuted(AKind == TWorkPageKind::wpkCalendar ? 0 : 1);
    // The tree is hidden, yet its current item remains the record of which page is selected; the
    // methods below read and set it.
    FpnlCalendars->hide();

    FpnlNavigator = new QWidget(this);
    FpnlNavigator->setObjectName(QStringLiteral("pnlNavigator"));
    auto* navigatorLayout = new QVBoxLayout(FpnlNavigator);
    navigatorLayout->setContentsMargins(0, 0, 0, 0);
    FCalendarNavigatorFrame = TqvBaseFrame::Create<TCalendarNavigatorFrame>(FpnlNavigator, AKind);
    // RunAction in the inner frame finds the current page through this link; without it the links
    // for new entries do nothing.
    FCalendarNavigatorFrame->SetParentWorkPageNavigator(this);
    navigatorLayout->addWidget(FCalendarNavigatorFrame);
    layout->addWidget(FpnlNavigator);

    auto* linksBar = NewSepBar(this, "pnlLinksSepBar");
    layout->addWidget(linksBar);
    auto* links = new QWidget(this);
    links->setObjectName(QStringLiteral("pnlLinks"));
    auto* linksLayout = new QVBoxLayout(links);
    linksLayout->setContentsMargins(8, 4, 4, 4);
    // a link shows its caption without the key mark
    FlblCustomizeCurrView = new QLabel(QStringLiteral("Customize Current View..."), links);
    FlblCustomizeCurrView->setObjectName(QStringLiteral("lblCustomizeCurrView"));
    FlblCustomizeCurrView->setTextFormat(Qt::PlainText);
    FlblCustomizeCurrView->setCursor(Qt::PointingHandCursor);
    QPalette blue = FlblCustomizeCurrView->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    FlblCustomizeCurrView->setPalette(blue);
    FlblCustomizeCurrView->installEventFilter(this);
    linksLayout->addWidget(FlblCustomizeCurrView);
    layout->addWidget(links);
    layout->addStretch(1);

    SetPaneTitle();
    // The inner frame laid itself out before the callback below existed, so its first height has
    // to be fetched here. The title is set first because the heading bar is part of that height.
    SizeNavigator();
    FCalendarNavigatorFrame->FOnBestHeightChanged = [this](TCalendarNavigatorFrame*) { SizeNavigator(); };
    FCalendarNavigatorFrame->show();
    if (TqvMultiLang* lang = TqvMultiLang::Sole(false))
        lang->RegisterAppLanguageChangedListener(this);
}

// Undoes the registration at the end of the constructor, so that a later change of language does
// not call a deleted pane.
TCalendarsNavigatorFrame::~TCalendarsNavigatorFrame()
{
    if (TqvMultiLang* lang = TqvMultiLang::Sole(false))
        lang->UnRegisterAppLanguageChangedListener(this);
}

// Installs AOpener in place of the built-in options dialog and returns the one used before, so a
// caller can put it back later. An empty opener brings the built-in dialog back.
TCalendarsNavigatorFrame::TOptionsOpener TCalendarsNavigatorFrame::SetOptionsOpener(TOptionsOpener AOpener)
{
    return std::exchange(OptionsOpener(), std::move(AOpener));
}

// Qt sends currentItemChanged from inside setCurrentItem, so the flag has to be up around that
// call to keep the connected handler from running NodeChanged. Callers that want the page shown
// call NodeChanged themselves.
void TCalendarsNavigatorFrame::SelectNodeMuted(int AIndex)
{
    FMuted = true;
    FtvCalendars->setCurrentItem(FtvCalendars->topLevelItem(AIndex));
    FMuted = false;
}

void TCalendarsNavigatorFrame::SetPaneTitle()
{
    TXoRSStore* texts = TXoRSStore::Sole();
    FCalendarNavigatorFrame->SetTitle(FKind == TWorkPageKind::wpkCalendar ? Format(texts->MyFmt(), texts->Calendar())
                                                                          : texts->XoToday());
}

// The navigator panel has a fixed height, so this has to run whenever the best height may have
// changed: after a layout, a new wrapping width or new texts.
void TCalendarsNavigatorFrame::SizeNavigator()
{
    FpnlNavigator->setFixedHeight(FCalendarNavigatorFrame->GetBestHeight());
}

// Shows the page of the selected node through the listener. The page class is looked up by name,
// and nothing happens without a listener, a node or a registered class.
void TCalendarsNavigatorFrame::NodeChanged()
{
    QTreeWidgetItem* node = FtvCalendars->currentItem();
    if (!FListener || !node)
        return;
    const bool calendar = FtvCalendars->indexOfTopLevelItem(node) == 0;
    TWorkPageFormClass pageClass = TWorkPageFormRegistry::GetWorkPageFormClass(
        calendar ? QStringLiteral("TCalendarForm") : QStringLiteral("TTodayForm"));
    if (!pageClass)
        return;
    // The caption and the WorkPageShown notice apply to the page now current, so they follow only
    // when it could be shown. Otherwise FLastSelectedNode keeps the node of the last page that
    // was.
    IWorkPageForm* page = FListener->ShowWorkPageOfClass(pageClass);
    if (!page)
        return;
    TXoRSStore* texts = TXoRSStore::Sole();
    FListener->SetCurrWorkPageCaption(calendar ? texts->Calendar() : texts->XoToday());
    FListener->WorkPageShown();
    FLastSelectedNode = node;
}

void TCalendarsNavigatorFrame::ActivateWorkPage()
{
    // An existing selection wins over the kind the pane was made for; the kind only helps when no
    // node is current.
    if (!FtvCalendars->currentItem())
        SelectNodeMuted(FKind == TWorkPageKind::wpkToday ? 1 : 0);
    NodeChanged();
}

// Selects the node silently and then shows the page once. Calling NodeChanged directly also covers
// a node that is already current, for which the tree sends no signal. Kinds other than these two
// leave the selection alone and show its page again.
void TCalendarsNavigatorFrame::ShowWorkPage(TWorkPageKind AKind, int32_t)
{
    if (AKind == TWorkPageKind::wpkToday)
        SelectNodeMuted(1);
    else if (AKind == TWorkPageKind::wpkCalendar)
        SelectNodeMuted(0);
    NodeChanged();
}

void TCalendarsNavigatorFrame::GetCurrWorkPage(TWorkPageKind& AKind, int32_t& AInfoTypeID)
{
    QTreeWidgetItem* node = FtvCalendars->currentItem();
    // Without a current node the answer is the calendar. The info type is that of events for both
    // pages.
    AKind = node && FtvCalendars->indexOfTopLevelItem(node) == 1 ? TWorkPageKind::wpkToday : TWorkPageKind::wpkCalendar;
    AInfoTypeID = TEvent::InfoClass()->InfoTypeID();
}

// The title is translated again first, then the pane is measured, since the new text can change
// the height of its bar.
void TCalendarsNavigatorFrame::AppLanguageChanged()
{
    SetPaneTitle();
    SizeNavigator();
}

void TCalendarsNavigatorFrame::CustomizeCurrentView()
{
    TWorkPageKind kind = TWorkPageKind::wpkCalendar;
    int32_t id = NullID;
    GetCurrWorkPage(kind, id);
    // The opener gets the kind of the selected page and the top-level window. Once it has run, the
    // built-in dialog is skipped.
    if (const TOptionsOpener& opener = OptionsOpener()) {
        opener(kind, window());
        return;
    }
    TOptionsForm::Execute(kind == TWorkPageKind::wpkToday ? TOptionsSubType::ostToday : TOptionsSubType::ostCalendar,
                          window());
}

// A QLabel has no clicked signal, so releasing the left button over it stands in for one. The
// event is then consumed; all others go on to the base class.
bool TCalendarsNavigatorFrame::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == FlblCustomizeCurrView && AEvent->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(AEvent)->button() == Qt::LeftButton) {
        // Exceptions must not leave a Qt event handler, so any that the dialog throws is dealt
        // with here.
        try {
            CustomizeCurrentView();
        } catch (...) {
            TUIUtils::HandleException(std::current_exception());
        }
        return true;
    }
    return TqvBaseFrame::eventFilter(AWatched, AEvent);
}

// ---- Registration -------------------------------------------------------------------------------

void RegisterCalendarsNavigator()
{
    // A second registration would save this pane's own creator as the previous one, and an unknown
    // panel kind would then make it call itself without end.
    if (CreatorInstalled())
        return;
    // The old creator has to be read before the new one replaces it in the registry.
    PreviousCreator() = TWorkPageFormRegistry::GetNavigatorCreator();
    CreatorInstalled() = true;
    TWorkPageFormRegistry::SetNavigatorCreator([](const TNavBarPanelInfo& AInfo, QWidget* AOwner) -> QWidget* {
        if (AInfo.CreateNavigatorKind == TCreateNavigatorKind::cnkCalendars)
            return TqvBaseFrame::Create<TCalendarsNavigatorFrame>(AOwner, TWorkPageKind::wpkCalendar);
        if (AInfo.CreateNavigatorKind == TCreateNavigatorKind::cnkToday)
            return TqvBaseFrame::Create<TCalendarsNavigatorFrame>(AOwner, TWorkPageKind::wpkToday);
        // Other panel kinds go to the creator that was there before; the result is null when there
        // was none.
        const TWorkPageFormRegistry::TNavigatorCreator& previous = PreviousCreator();
        return previous ? previous(AInfo, AOwner) : nullptr;
    });
}

void UnregisterCalendarsNavigator()
{
    if (!CreatorInstalled())
        return;
    // Puts the saved creator back and empties the slot in one step. Clearing the flag afterwards
    // allows the pane to be registered again.
    TWorkPageFormRegistry::SetNavigatorCreator(std::exchange(PreviousCreator(), {}));
    CreatorInstalled() = false;
}

#include "moc_CalendarNavigatorFram.cpp"
