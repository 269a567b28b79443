/*
 * Runs the calendar work page: a scheduler view beside a box with a date navigator and a task
 * pane, under a caption bar with date labels. Menus, options and other callers change the date or
 * kind through ShowDate, which sets both controls and then calls DateNavigatorSelectionChanged to
 * load the range's entries and refresh labels and pane. A click in the navigator goes through
 * NavigatorSelectionChangedByUser and ends in the same call; FInShowDate keeps the controls'
 * signals from starting that path during a ShowDate. The kind and layout are kept in the file
 * options, and entries come from a storage that exists only with an active data file.
 */
#include "CalendarFrm.h"

#include "CalendarArithmetic.h"
#include "CalendarGotoDateFrm.h"
#include "CalendarOptionsFactory.h"
#include "CalendarTaskPaneFram.h"
#include "DateNavigator.h"
#include "DomainClipboard.h"
#include "FileOptions.h"
#include "Format.h"
#include "GeneralFileOptions.h"
#include "MainMenuIntf.h"
#include "OptionsInterfaces.h"
#include "Options.h"
#include "QvPanel.h"
#include "WorkPageFormRegistry.h"
#include "XoCalendarUtils.h"
#include "XoCxSchedulerStorage.h"
#include "XoDBFileBase.h"
#include "XoMultiLang.h"
#include "qvCxGrid.h"
#include "qvDBTreeList.h"
#include "qvDateUtils.h"
#include "qvErrorReport.h"
#include "qvWindowMessages.h"

#include "Calendar.h"
#include "qvUIUtils.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QScopedValueRollback>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Holds the replaceable caret question. While it is empty, CanProcessDateChangedEventNow falls
// back on FocusShowsCaret.
TCalendarForm::TCaretQuery& CaretQuery()
{
    static TCalendarForm::TCaretQuery query;
    return query;
}

// Recognises line edits, the two multi-line edits and spin boxes, and answers yes only if the
// focused one can be edited. No focused widget means no caret.
bool FocusShowsCaret()
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return false;
    if (auto* edit = qobject_cast<QLineEdit*>(focus))
        return !edit->isReadOnly();
    if (auto* edit = qobject_cast<QTextEdit*>(focus))
        return !edit->isReadOnly();
    if (auto* edit = qobject_cast<QPlainTextEdit*>(focus))
        return !edit->isReadOnly();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(focus))
        return !spin->isReadOnly();
    return false;
}

// A failed save is reported and goes no further, so the callers, the page's destructor among them,
// carry on with the change in memory.
void SaveFileOptions()
{
    try {
        if (TFileOptions* options = TFileOptions::SoleLoaded())
            options->Save();
    } catch (...) {
        ReportHandledError(QStringLiteral("saving the calendar's options"));
    }
}

TCalendarViewKind SavedViewKind()
{
    TGeneralFileOptions* options = TFileOptions::LoadedGeneralOptions();
    return options ? options->CalendarViewKind() : TCalendarViewKind::cvkDay;
}

// Rounds down, not toward zero: -0.25 gives day -1, where a plain cast would give 0.
int32_t DayOf(TDateTime ADateTime)
{
    return static_cast<int32_t>(std::floor(ADateTime));
}

// Relies on both enumerations giving the same number to the same kind; a kind added or moved in
// one must be matched in the other.
TCalendarViewKind CalendarKindOf(TSchedulerViewKind AKind)
{
    return static_cast<TCalendarViewKind>(static_cast<int>(AKind));
}

// The date moved by whole months; the day is kept or, past the month's end, its last day.
TDateTime IncMonth(TDateTime ADate, int AMonths)
{
    int year, month, day;
    DecodeDate(ADate, year, month, day);
    // Months are counted from year 0, so the year carries over by division. January 2024 less one
    // month: 2024 * 12 + 0 - 1 = 24287, which is year 2023 with remainder 11, so December.
    int index = year * 12 + (month - 1) + AMonths;
    year = index / 12;
    month = index % 12 + 1;
    // The month's length is its last day less its first plus one. 31 January 2024 plus one month
    // finds 29 days in February, and min(31, 29) gives the 29th.
    const int last = static_cast<int>(std::floor(TDateUtils::LastDayOfAMonth(year, month)) -
                                      std::floor(TDateUtils::FirstDayOfAMonth(year, month))) +
                     1;
    // Adds the fraction back, so the time of day survives the move.
    return EncodeDate(year, month, std::min(day, last)) + (ADate - std::floor(ADate));
}

// The kinds whose selection has a time of day. ShowDate selects a time only for these, and
// ChangeViewKind carries the selected time over only between two of them.
bool IsTimeKind(TCalendarViewKind AKind)
{
    return AKind == TCalendarViewKind::cvkDay || AKind == TCalendarViewKind::cvkWorkWeek ||
           AKind == TCalendarViewKind::cvkTimeGrid;
}

// The second calendar when one is chosen; nullptr otherwise.
TCalendarArithmetic* SpareCalendar()
{
    ICalendarOptions* options = TCalendarOptionsFactory::GetCalendarOptions();
    if (!options || !options->GetHasSpareCalendar())
        return nullptr;
    TCalendar* calendar = options->GetSpareCalendar();
    return calendar ? calendar->CalendarArithmetic() : nullptr;
}

// The unit of Tag depends on the action: minutes for the time scales, days for the day and week
// steps, months for the month steps. The three actions with 0 don't use it.
struct TPageAction {
    const char* Name;
    const char* Caption;
    int Tag;
};

// CreateActions picks the handler by name: a name ending in "Min" sets the time scale and goes
// into the ruler's menu, one containing "Month" moves by months, and what matches no other test
// moves by days. A new row must fit this scheme. UpdateQuickGotoActions also looks up the previous
// and next actions by these names.
const TPageAction PageActions[] = {
    {"actToday", "&Go to Today", 0},
    {"actGotoDate", "G&o to Date...", 0},
    {"actGotoThisDay", "Go to Thi&s Day", 0},
    {"actGotoPreviousDay", "Pre&vious Day", -1},
    {"actGotoNextDay", "&Next Day", 1},
    {"actGotoPreviousWeek", "Previous &Week", -7},
    {"actGotoNextWeek", "Next Wee&k", 7},
    {"actGotoPreviousMonth", "Previous &Month", -1},
    {"actGotoNextMonth", "Next Mont&h", 1},
    {"act60Min", "6&0 Minutes", 60},
    {"act30Min", "&30 Minutes", 30},
    {"act15Min", "&15 Minutes", 15},
    {"act10Min", "10 &Minutes", 10},
    {"act6Min", "&6 Minutes", 6},
    {"act5Min", "&5 Minutes", 5},
};

// The page class the main window's page factory makes.
class TCalendarFormClass : public IWorkPageFormClass {
public:
    QString ClassName() const override { return QStringLiteral("TCalendarForm"); }
    TInfoClass GetInfoClass() const override { return nullptr; }
    IWorkPageForm* CreateWorkPage(QWidget* AOwner) const override { return TqvBaseForm::Create<TCalendarForm>(AOwner); }
};

const TCalendarFormClass CalendarFormClass;
// What the two registries held before this page went in, kept for UnregisterCalendarForm to put
// back.
TWorkPageFormClass GPreviousCalendarClass = nullptr;
TSchedulerView::TDayCaptionFunc GPreviousDayCaptionFunc;
bool GDayCaptionInstalled = false;

} // namespace

// ----- Construction

TCalendarForm::TCalendarForm(QWidget* AOwner) : TWorkPageBaseForm(AOwner), FToday(Date()), FSelDate(Date())
{
    setObjectName(QStringLiteral("CalendarForm"));
    if (TOptionsNotificationMgr* mgr = TOptionsNotificationMgr::Sole(false))
        mgr->AttachObserver(this);

    // The labels sit on the caption bar without a layout; LayoutCaptionLabels places them by hand.
    // Their text colour is fixed to white through the palette.
    auto label = [this](const char* AName, Qt::Alignment AAlignment) {
        auto* result = new QLabel(pnlCaption());
        result->setObjectName(QLatin1String(AName));
        result->setAlignment(AAlignment | Qt::AlignVCenter);
        QPalette palette = result->palette();
        palette.setColor(QPalette::WindowText, Qt::white);
        result->setPalette(palette);
        return result;
    };
    FlblWeekYearMonthDayInfo = label("lblWeekYearMonthDayInfo", Qt::AlignLeft);
    FlblWeekNumDayNumInfo = label("lblWeekNumDayNumInfo", Qt::AlignLeft);
    FlblGregorianDateRangeInfo = label("lblGregorianDateRangeInfo", Qt::AlignRight);
    FlblSpareCalendarDateRangeInfo = label("lblSpareCalendarDateRangeInfo", Qt::AlignRight);
    // eventFilter lays the labels out again when the bar is resized.
    pnlCaption()->installEventFilter(this);
    // a style sheet (a skin's) may change the labels' font after they were laid out
    for (QLabel* label :
         {FlblWeekYearMonthDayInfo, FlblWeekNumDayNumInfo, FlblGregorianDateRangeInfo, FlblSpareCalendarDateRangeInfo})
        label->installEventFilter(this);

    FSchedulerPanel = new QWidget(this);
    FSchedulerPanel->setObjectName(QStringLiteral("schdlrMainPanel"));
    FschdlrMain = new TSchedulerView(FSchedulerPanel);
    FschdlrMain->setObjectName(QStringLiteral("schdlrMain"));
    FControlBox = new QWidget(FSchedulerPanel);
    FControlBox->setObjectName(QStringLiteral("ControlBox"));
    FDateNavigator = new TDateNavigator(FControlBox);
    FDateNavigator->setObjectName(QStringLiteral("DateNavigator"));
    FDateNavigator->SetRowCount(2);
    auto* boxLayout = new QVBoxLayout(FControlBox);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    boxLayout->setSpacing(6);
    boxLayout->addWidget(FDateNavigator, 0, Qt::AlignHCenter);
    auto* schedulerLayout = new QHBoxLayout(FSchedulerPanel);
    schedulerLayout->setContentsMargins(0, 0, 0, 0);
    schedulerLayout->setSpacing(6);
    // The stretch factors give all spare width to the scheduler; the control box takes what it
    // needs.
    schedulerLayout->addWidget(FschdlrMain, 1);
    schedulerLayout->addWidget(FControlBox, 0);
    PageLayout()->addWidget(FSchedulerPanel, 1);

    FpmTimeRuler = new QMenu(this);
    FpmTimeRuler->setObjectName(QStringLiteral("pmTimeRuler"));
    // The actions must exist before the first ShowDate, because that ends in
    // UpdateQuickGotoActions, which expects to find them by name.
    CreateActions();
    CreateEntryActions();
    ConnectScheduler();

    TUIUtils::ConnectGuarded(FDateNavigator, &TDateNavigator::selectionChanged, this, &TCalendarForm::NavigatorSelectionChangedByUser);
    TUIUtils::ConnectGuarded(FschdlrMain, &TSchedulerView::selectionChanged, this, &TCalendarForm::SchedulerSelectionChanged);
    TUIUtils::ConnectGuarded(FschdlrMain, &TSchedulerView::moreClicked, this, [this](int32_t ADay) {
        // In the year view the day of the mark opens in the day view.
        if (FschdlrMain->ViewKind() == TSchedulerViewKind::svkYear)
            ShowDate(TCalendarViewKind::cvkDay, ADay);
    });

    // No date is shown yet: that waits for FormShow. The options go to the controls before the
    // storage hands over its entries.
    ApplyCalendarOptions();
    SetWorkPageCaption(TXoRSStore::Sole()->Calendar());
    CreateStorage();
}

TCalendarForm::~TCalendarForm()
{
    // Detached first, so that no options notice reaches the page while it is being taken down.
    if (TOptionsNotificationMgr* mgr = TOptionsNotificationMgr::Sole(false))
        mgr->DetachObserver(this);
    try {
        SaveDateNavigatorRowCountSetting();
        if (TGeneralFileOptions* options = TFileOptions::LoadedGeneralOptions()) {
            options->SetDateNavigatorColCount(FDateNavigator->ColumnCount());
            options->SetCalendarViewKind(FCalendarViewKind);
        }
        SaveFileOptions();
    } catch (...) {
        ReportHandledError(QStringLiteral("closing the calendar page"));
    }
    // The view gives up its entries before the storage that supplied them is destroyed. Reload
    // keeps the same order.
    FschdlrMain->SetEntries({});
    FXoCxSchedulerStorage.reset();
}

// Returns the query that was set before, so a caller can put it back. An empty query brings the
// focus check back into use.
TCalendarForm::TCaretQuery TCalendarForm::SetCaretQuery(TCaretQuery AQuery)
{
    TCaretQuery before = std::move(CaretQuery());
    CaretQuery() = std::move(AQuery);
    return before;
}

void TCalendarForm::CreateActions()
{
    for (const TPageAction& info : PageActions) {
        auto* action = new QAction(QLatin1String(info.Caption), this);
        action->setObjectName(QLatin1String(info.Name));
        // The handlers below and the ruler's menu read the tag from here, so the table stays the
        // one place for the numbers.
        action->setData(info.Tag);
        addAction(action);
        FActions << action;
        const QString name = action->objectName();
        if (name.endsWith(QLatin1String("Min"))) {
            action->setCheckable(true);
            FpmTimeRuler->addAction(action);
            TUIUtils::ConnectGuarded(action, &QAction::triggered, this, [this, action] { SetTimeScale(action->data().toInt()); });
        } else if (name == QLatin1String("actToday")) {
            TUIUtils::ConnectGuarded(action, &QAction::triggered, this, &TCalendarForm::GotoToday);
        } else if (name == QLatin1String("actGotoDate")) {
            TUIUtils::ConnectGuarded(action, &QAction::triggered, this, [this] { GotoDate(); });
        } else if (name == QLatin1String("actGotoThisDay")) {
            // The selection may start at a time of day; rounding down leaves the plain date.
            TUIUtils::ConnectGuarded(action, &QAction::triggered, this,
                    [this] { ShowDate(TCalendarViewKind::cvkDay, std::floor(GetSelectedDate())); });
        } else if (name.contains(QLatin1String("Month"))) {
            TUIUtils::ConnectGuarded(action, &QAction::triggered, this,
                    [this, action] { GotoDate(IncMonth(std::floor(GetSelectedDate()), action->data().toInt())); });
        } else {
            TUIUtils::ConnectGuarded(action, &QAction::triggered, this,
                    [this, action] { GotoDate(std::floor(GetSelectedDate()) + action->data().toInt()); });
        }
    }
    // The ticks are worked out each time the menu opens, from the saved scale or, without loaded
    // options, from the view's own. A scale that was changed elsewhere is therefore shown
    // correctly.
    TUIUtils::ConnectGuarded(FpmTimeRuler, &QMenu::aboutToShow, this, [this] {
        const int scale = TFileOptions::LoadedGeneralOptions() ? TFileOptions::LoadedGeneralOptions()->DayViewTimeScale() : FschdlrMain->Options().TimeScale;
        for (QAction* action : FpmTimeRuler->actions())
            action->setChecked(action->data().toInt() == scale);
    });
}

// Returns nullptr for a name that is not in the table.
QAction* TCalendarForm::Action(const QString& AName) const
{
    for (QAction* action : FActions)
        if (action->objectName() == AName)
            return action;
    return nullptr;
}

void TCalendarForm::CreateStorage()
{
    // Without an open data file the page shows no entries.
    TXoDBFileBase* file = TXoDBFileBase::Sole(false);
    if (!file || !file->Active())
        return;
    // The storage asks for the selected entries through this callback and reports changes through
    // the next one, which hands the visible entries to the view again.
    FXoCxSchedulerStorage = std::make_unique<TXoCxSchedulerStorage>([this] { return SelectedEntryKeys(); });
    FXoCxSchedulerStorage->SchedulerStorage().SetOnChanged([this] { EntriesChanged(); });
    QList<TSchedulerResource> resources;
    for (const TSchedulerStorageResource& resource : FXoCxSchedulerStorage->SchedulerStorage().Resources())
        resources.append({resource.ID, resource.Name});
    FschdlrMain->SetResources(resources);
    // The function stays installed in the view after the storage is gone, as during Reload, so it
    // checks the pointer at each call.
    FschdlrMain->SetLabelColorFunc([this](const TSchedulerEntry& AEntry) -> TColor {
        const TColor color = FXoCxSchedulerStorage ? FXoCxSchedulerStorage->GetLabelColor(AEntry) : clNone;
        // An entry without a label colour takes the view's own.
        return color == clDefault ? clNone : color;
    });
    EntriesChanged();
}

void TCalendarForm::EntriesChanged()
{
    if (FXoCxSchedulerStorage)
        FschdlrMain->SetEntries(FXoCxSchedulerStorage->SchedulerStorage().VisibleEntries());
}

// Turns positions in the view's entry list into entry keys. Positions outside the current list are
// skipped.
std::vector<TSchedulerEntryKey> TCalendarForm::SelectedEntryKeys() const
{
    std::vector<TSchedulerEntryKey> result;
    for (int index : FschdlrMain->SelectedEntries())
        if (index >= 0 && index < static_cast<int>(FschdlrMain->Entries().size()))
            result.push_back(FschdlrMain->Entries()[static_cast<size_t>(index)].Key);
    return result;
}

// Only the first show sets the page up; a page that is hidden and shown again keeps its date and
// kind.
void TCalendarForm::showEvent(QShowEvent* AEvent)
{
    TWorkPageBaseForm::showEvent(AEvent);
    if (!FFormShowed)
        FormShow();
}

void TCalendarForm::FormShow()
{
    // Set before the work starts, so a show event that arrives meanwhile does not run the set-up
    // twice.
    FFormShowed = true;
    // The saved kind is shown before the task pane exists, so RefreshTaskPaneIfDependent has
    // nothing to refresh during this call.
    ShowDate(SavedViewKind(), Date());
    if (TFileOptions::LoadedGeneralOptions()) {
        // The pane gets the shown range through the callback whenever it asks, and so needs no
        // copy of it. Without loaded file options there is no pane, and the other methods test for
        // that.
        FfraTaskPane = new TCalendarTaskPaneFrame(
            FControlBox, [this](TDateTime& AStart, TDateTime& AFinish) { GetCalendarViewDateRange(AStart, AFinish); },
            this);
        FfraTaskPane->setObjectName(QStringLiteral("fraTaskPane"));
        static_cast<QVBoxLayout*>(FControlBox->layout())->addWidget(FfraTaskPane, 1);
    }
    DetermineIfShowTaskPane();
    DetermineIfShowDateNavigator();
    if (TGeneralFileOptions* options = TFileOptions::LoadedGeneralOptions())
        FDateNavigator->SetColumnCount(std::max(1, options->DateNavigatorColCount()));
}

// ----- Showing dates and kinds

void TCalendarForm::ShowDate(TCalendarViewKind AKind, TDateTime ADate, TDateTime ATime, int64_t ADurationMinutes)
{
    FSelDate = ADate;
    const int32_t day = DayOf(ADate);
    // While the count is above zero, SetViewKind tells no listener. FInShowDate makes the handlers
    // of the navigator's and the scheduler's selection signals return at once.
    ++FDisableNotifyListeners;
    FInShowDate = true;
    // Runs when the method ends. It lowers the flags first, so that SetViewKind does tell the
    // listeners, and refreshes the labels last because their range depends on the kind. Until then
    // FCalendarViewKind still holds the old kind, and code called from the body must not rely on
    // it being the new one.
    const TClosingCall shown(
        [this, AKind] {
            FInShowDate = false;
            --FDisableNotifyListeners;
            SetViewKind(AKind);
            RefreshCaptionLabels();
        },
        "ending the show of a date");
    std::vector<int32_t> days;
    switch (AKind) {
    case TCalendarViewKind::cvkDay:
        FDateNavigator->SelectDays({day}, true);
        FschdlrMain->SetViewKind(TSchedulerViewKind::svkDay);
        FschdlrMain->SetDays({day});
        break;
    case TCalendarViewKind::cvkWeek:
        FDateNavigator->SelectDays({day}, false);
        FschdlrMain->SetViewKind(TSchedulerViewKind::svkWeek);
        // The scheduler takes the days the navigator reports after the selection, not the single
        // day passed in, so both show the same range.
        FschdlrMain->SetDays(FDateNavigator->SelectedDays());
        break;
    case TCalendarViewKind::cvkMonth: {
        int year, month, dom;
        DecodeDate(day, year, month, dom);
        const int32_t first = DayOf(TDateUtils::FirstDayOfAMonth(year, month));
        const int32_t last = DayOf(TDateUtils::LastDayOfAMonth(year, month));
        // Lists each day of the month, both ends included: 29 values for February 2024.
        for (int32_t d = first; d <= last; ++d)
            days.push_back(d);
        FDateNavigator->SelectDays(days, false);
        FDateNavigator->SetDate(day);
        FschdlrMain->SetViewKind(TSchedulerViewKind::svkMonth);
        FschdlrMain->SetDays(FDateNavigator->SelectedDays());
        break;
    }
    case TCalendarViewKind::cvkWorkWeek:
        // The navigator marks the working days around the date, as the scheduler's layout works
        // them out from its options; the scheduler itself gets only the date.
        FDateNavigator->SelectDays(TSchedulerLayout::WorkWeekDays(day, FschdlrMain->Options()), true);
        FschdlrMain->SetViewKind(TSchedulerViewKind::svkWorkWeek);
        FschdlrMain->SetDays({day});
        break;
    case TCalendarViewKind::cvkYear: {
        int year, month, dom;
        DecodeDate(day, year, month, dom);
        FDateNavigator->SelectDays({day}, false);
        FschdlrMain->SetViewKind(TSchedulerViewKind::svkYear);
        // The year is given by its first and last day only, not by a list of its days.
        FschdlrMain->SetDays({DayOf(EncodeDate(year, 1, 1)), DayOf(EncodeDate(year, 12, 31))});
        FDateNavigator->SetDate(day);
        break;
    }
    case TCalendarViewKind::cvkTimeGrid:
        FDateNavigator->SelectDays({day}, true);
        FschdlrMain->SetViewKind(TSchedulerViewKind::svkTimeGrid);
        FschdlrMain->SetDays({day});
        FDateNavigator->SetDate(day);
        break;
    }
    if (IsTimeKind(AKind)) {
        // A negative ATime means that no time was given. Today then gets a half-hour selection at
        // the coming half or full hour (1800 / 86400 of a day). With a time and a length, 0.375
        // and 90 minutes select 0.375 to 0.4375, which is 09:00 to 10:30. Otherwise the selection
        // is empty and lies at the start of the day.
        if (ATime < 0 && day == DayOf(Date())) {
            const TDateTime start = day + TDateUtils::TimeOf(TDateUtils::GetNextHalfOrFullTime());
            FschdlrMain->SetSelection(start, start + 1800.0 / 86400.0);
        } else if (ATime >= 0 && ADurationMinutes > 0) {
            FschdlrMain->SetSelection(day + ATime, day + ATime + ADurationMinutes / 1440.0);
        } else {
            FschdlrMain->SetSelection(day, day);
        }
    } else {
        FschdlrMain->SetSelection(day, day);
    }
    // Called directly, because the navigator's own signal is ignored while FInShowDate is set.
    // This call loads the entries of the new range.
    const std::vector<int32_t>& selected = FDateNavigator->SelectedDays();
    if (!selected.empty())
        DateNavigatorSelectionChanged(selected.front(), selected.back());
}

void TCalendarForm::ChangeViewKind(TCalendarViewKind AKind, bool AKeepNavigatorSelection)
{
    // The year view holds the pane's refresh back until the end of this method. The closing call
    // also clears the flag if an exception ends the method early.
    FDisableTaskPaneRefresh = AKind == TCalendarViewKind::cvkYear;
    const TClosingCall refreshing([this] { FDisableTaskPaneRefresh = false; }, "refreshing the task pane again");
    std::vector<int32_t> copied;
    const TSchedulerViewKind active = FschdlrMain->ViewKind();
    // ShowDate narrows the navigator to one day or one month. When the same day or month view is
    // shown again, as after Reload, the user's days are copied here and selected again below.
    if (AKeepNavigatorSelection && AKind == FCalendarViewKind &&
        ((AKind == TCalendarViewKind::cvkDay && active == TSchedulerViewKind::svkDay) ||
         (AKind == TCalendarViewKind::cvkMonth && active == TSchedulerViewKind::svkMonth)))
        copied = FDateNavigator->SelectedDays();
    const TDateTime start = FschdlrMain->SelectionStart();
    const TDateTime finish = FschdlrMain->SelectionFinish();
    // A selection start of 45292.375 is split into the date 45292 and the time 0.375, and its
    // length is passed in minutes. An empty selection has length 0, so ShowDate goes to the start
    // of the day.
    if (IsTimeKind(FCalendarViewKind) && IsTimeKind(AKind))
        ShowDate(AKind, std::floor(start), start - std::floor(start), TDateUtils::MinutesBetween(finish, start));
    else
        ShowDate(AKind, std::floor(start));
    if (!copied.empty()) {
        // The flag keeps this selection from being taken for a click of the user.
        FInShowDate = true;
        FDateNavigator->SelectDays(copied, AKind == TCalendarViewKind::cvkDay);
        FInShowDate = false;
        if (AKind == TCalendarViewKind::cvkDay)
            FschdlrMain->SetDays(copied);
        RefreshCaptionLabels();
    }
    if (AKind == TCalendarViewKind::cvkYear) {
        // Once per page, and again after Reload, the navigator's visible span is reported instead
        // of its selection alone.
        if (!FYearViewShowed) {
            DateNavigatorSelectionChanged(FDateNavigator->FirstVisibleDay(), FDateNavigator->LastVisibleDay());
            FYearViewShowed = true;
        }
        // One refresh of the pane for the whole change.
        FDisableTaskPaneRefresh = false;
        RefreshTaskPaneIfDependent();
    }
}

// Records and announces the kind but does not touch the controls, so they must show it already.
// ShowDate and FollowActiveView call it after the scheduler has changed.
void TCalendarForm::SetViewKind(TCalendarViewKind AKind)
{
    FCalendarViewKind = AKind;
    if (TGeneralFileOptions* options = TFileOptions::LoadedGeneralOptions()) {
        // The file is saved only when the kind differs; otherwise each change of date would write
        // it.
        if (options->CalendarViewKind() != AKind) {
            options->SetCalendarViewKind(AKind);
            SaveFileOptions();
        }
    }
    if (TOptionsNotificationMgr* mgr = TOptionsNotificationMgr::Sole(false))
        mgr->OptionsModified(TOptionsKinds{TOptionsKind::okCalendarViewKind});
    if (FDisableNotifyListeners <= 0) {
        // A copy, so that a listener may add or remove listeners while it is being told.
        const QList<ICalendarViewListener*> listeners = FListeners;
        for (ICalendarViewListener* listener : listeners)
            listener->CalendarViewKindChanged(AKind);
        // the main window's menus and tool buttons follow the shown kind
        if (ICalendarViewListener* main = GetCalendarViewListener(); main && !listeners.contains(main))
            main->CalendarViewKindChanged(AKind);
    }
    UpdateQuickGotoActions();
}

// Takes over the kind that the scheduler changed to without ShowDate, as after a click in the
// navigator.
void TCalendarForm::FollowActiveView()
{
    const TCalendarViewKind kind = CalendarKindOf(FschdlrMain->ViewKind());
    if (kind != FCalendarViewKind)
        SetViewKind(kind);
}

void TCalendarForm::DateNavigatorSelectionChanged(TDateTime AStart, TDateTime AFinish)
{
    // The same range twice is ignored, which spares a second load and refresh. Reload sets both
    // remembered values to -1 to get past this test.
    if (AStart == FLastDateNavigatorSelectionChangedStartTime &&
        AFinish == FLastDateNavigatorSelectionChangedFinishTime)
        return;
    FLastDateNavigatorSelectionChangedStartTime = AStart;
    FLastDateNavigatorSelectionChangedFinishTime = AFinish;
    if (!FInShowDate)
        FollowActiveView();
    TDateTime from = AStart, to = AFinish;
    // The year view needs the whole year whatever was selected: 10 to 12 March 2024 becomes 1
    // January to 31 December 2024.
    if (FschdlrMain->ViewKind() == TSchedulerViewKind::svkYear) {
        int year, month, day;
        DecodeDate(AStart, year, month, day);
        from = EncodeDate(year, 1, 1);
        to = EncodeDate(year, 12, 31);
    }
    if (FXoCxSchedulerStorage)
        FXoCxSchedulerStorage->ForceLoadData(from, to);
    RefreshRangeLabels(from, to);
    RefreshDayLabels();
    RefreshTaskPaneIfDependent();
}

// Lets a click in the navigator choose the scheduler's kind and days. Changes made by ShowDate or
// by this method itself are left out by the two flags.
void TCalendarForm::NavigatorSelectionChangedByUser()
{
    if (FInShowDate || FProcessingMainSelectionChanged)
        return;
    // A copy, because the calls below may change the navigator's own list while the days are still
    // needed.
    const std::vector<int32_t> days = FDateNavigator->SelectedDays();
    if (days.empty())
        return;
    const QScopedValueRollback<bool> processing(FProcessingMainSelectionChanged, true);
    if (FschdlrMain->ViewKind() == TSchedulerViewKind::svkYear) {
        int year, month, day;
        DecodeDate(days.front(), year, month, day);
        FschdlrMain->SetDays({DayOf(EncodeDate(year, 1, 1)), DayOf(EncodeDate(year, 12, 31))});
    } else if (FDateNavigator->WholeWeeks()) {
        // Up to 7 days in whole weeks are a week view, more are a month view. In the next branches
        // a single day keeps a kind with times as it is, while for example three separate days are
        // shown side by side in the day view.
        FschdlrMain->SetViewKind(days.size() > 7 ? TSchedulerViewKind::svkMonth : TSchedulerViewKind::svkWeek);
        FschdlrMain->SetDays(days);
    } else if (days.size() == 1 && IsTimeKind(FCalendarViewKind)) {
        FschdlrMain->SetDays(days);
    } else {
        FschdlrMain->SetViewKind(TSchedulerViewKind::svkDay);
        FschdlrMain->SetDays(days);
    }
    FschdlrMain->SetSelection(days.front(), days.front());
    FSelDate = days.front();
    // Needed here as well as in the next call, which returns before its own FollowActiveView when
    // the range is the same as last time.
    FollowActiveView();
    DateNavigatorSelectionChanged(days.front(), days.back());
    RefreshCaptionLabels();
}

// A selection in the scheduler moves the day labels only; the shown range and its entries stay.
void TCalendarForm::SchedulerSelectionChanged()
{
    if (FInShowDate)
        return;
    RefreshDayLabels();
}

void TCalendarForm::GotoToday()
{
    // Asks for the date afresh, so it is right even when FToday still holds yesterday.
    ShowDate(FCalendarViewKind, Date());
}

void TCalendarForm::GotoDate()
{
    // The dialog starts from the current date and kind and changes both variables; if it returns
    // false, the page stays as it is.
    TDateTime date = std::floor(GetSelectedDate());
    TCalendarViewKind kind = FCalendarViewKind;
    if (TCalendarGotoDateForm::Execute(date, kind, this))
        ShowDate(kind, date);
}

void TCalendarForm::GotoDate(TDateTime ADate)
{
    ShowDate(FCalendarViewKind, ADate);
}

TDateTime TCalendarForm::GetSelectedDate() const
{
    return FschdlrMain->SelectionStart();
}

QDate TCalendarForm::SelectedDate()
{
    return DateTimeToQDate(GetSelectedDate());
}

void TCalendarForm::GotoDate(const QDate& ADate)
{
    if (ADate.isValid())
        GotoDate(QDateToDateTime(ADate));
}

// Gives the first and last shown day, both included, so a single day has AStart equal to AFinish.
// Without a selection in the navigator the last date shown stands in for it; the year view answers
// with its whole year.
void TCalendarForm::GetCalendarViewDateRange(TDateTime& AStart, TDateTime& AFinish) const
{
    const std::vector<int32_t>& days = FDateNavigator->SelectedDays();
    const int32_t first = days.empty() ? DayOf(FSelDate) : days.front();
    const int32_t last = days.empty() ? first : days.back();
    if (FCalendarViewKind == TCalendarViewKind::cvkYear) {
        int year, month, day;
        DecodeDate(first, year, month, day);
        AStart = EncodeDate(year, 1, 1);
        AFinish = EncodeDate(year, 12, 31);
        return;
    }
    AStart = first;
    AFinish = last;
}

void TCalendarForm::SetCalendarViewKind(TCalendarViewKind AKind)
{
    ChangeViewKind(AKind, false);
}

// Together, the three questions give day and time grid all the steps, week and work week only the
// week step, month only the month step, and year none.
bool TCalendarForm::CanQuickGotoNextDay()
{
    return FCalendarViewKind == TCalendarViewKind::cvkDay || FCalendarViewKind == TCalendarViewKind::cvkTimeGrid;
}

bool TCalendarForm::CanQuickGotoNextWeek()
{
    return FCalendarViewKind != TCalendarViewKind::cvkMonth && FCalendarViewKind != TCalendarViewKind::cvkYear;
}

bool TCalendarForm::CanQuickGotoNextMonth()
{
    return FCalendarViewKind == TCalendarViewKind::cvkDay || FCalendarViewKind == TCalendarViewKind::cvkMonth ||
           FCalendarViewKind == TCalendarViewKind::cvkTimeGrid;
}

void TCalendarForm::UpdateQuickGotoActions()
{
    const auto show = [this](const char* ANext, const char* APrevious, bool AVisible) {
        Action(QLatin1String(ANext))->setVisible(AVisible);
        Action(QLatin1String(APrevious))->setVisible(AVisible);
    };
    show("actGotoNextDay", "actGotoPreviousDay", CanQuickGotoNextDay());
    show("actGotoNextWeek", "actGotoPreviousWeek", CanQuickGotoNextWeek());
    show("actGotoNextMonth", "actGotoPreviousMonth", CanQuickGotoNextMonth());
}

// Null and repeated listeners are ignored. The list holds plain pointers, so a listener must
// remove itself before it is destroyed.
void TCalendarForm::AddListener(ICalendarViewListener* AListener)
{
    if (AListener && !FListeners.contains(AListener))
        FListeners.append(AListener);
}

void TCalendarForm::RemoveListener(ICalendarViewListener* AListener)
{
    FListeners.removeAll(AListener);
}

// ----- Reloading and refreshing

void TCalendarForm::Reload()
{
    // Replaces the storage with a new one and shows the saved kind again, keeping several days
    // picked in the navigator. Clearing the flag makes the year view report the navigator's
    // visible span again.
    FYearViewShowed = false;
    // The new storage has loaded only its start window: the shown range must be loaded again.
    FLastDateNavigatorSelectionChangedStartTime = -1;
    FLastDateNavigatorSelectionChangedFinishTime = -1;
    FschdlrMain->SetEntries({});
    FXoCxSchedulerStorage.reset();
    CreateStorage();
    ChangeViewKind(SavedViewKind(), true);
}

void TCalendarForm::RefreshView()
{
    TWorkPageBaseForm::RefreshView();
    // Brought up to date here, because RefreshViewWhenDateChanges compares the shown date with it.
    FToday = Date();
    Reload();
    // Reload refreshes the pane only if its list depends on the selected days, so it is refreshed
    // here in any case.
    RefreshTaskPaneView();
}

void TCalendarForm::RefreshViewWhenDateChanges()
{
    // Worked out before the refresh, which may set FToday to the new date. A page that showed the
    // old today moves on to the new one; a page on another day stays there.
    const bool showedToday = DayOf(FSelDate) == DayOf(FToday);
    TWorkPageBaseForm::RefreshViewWhenDateChanges();
    if (showedToday)
        GotoToday();
}

// Answers no while the focus is in a field that can be edited, where a refresh would disturb the
// typing.
bool TCalendarForm::CanProcessDateChangedEventNow()
{
    const TCaretQuery& query = CaretQuery();
    return !(query ? query() : FocusShowsCaret());
}

void TCalendarForm::RefreshTaskPaneView()
{
    if (!FfraTaskPane)
        return;
    // Counts the refreshes that were really carried out: calls without a pane return above.
    ++FTaskPaneRefreshCount;
    FfraTaskPane->Refresh();
}

void TCalendarForm::RefreshTaskPaneIfDependent()
{
    if (!FDisableTaskPaneRefresh && FfraTaskPane && FfraTaskPane->DependsOnSelectedDays())
        RefreshTaskPaneView();
}

bool TCalendarForm::TaskPadIsFocused() const
{
    return FfraTaskPane && FfraTaskPane->isAncestorOf(QApplication::focusWidget());
}

// What is printed follows the focus: the task pane's list when the focus is inside the pane, else
// the scheduler. Expanding the tree also changes it on the screen.
QObject* TCalendarForm::GetComponentToPrint(bool)
{
    if (TaskPadIsFocused()) {
        // the pane's list as it shows: its tree fully expanded, or its grid
        if (FfraTaskPane->GetGridViewType() == TGridViewType::gvtTree && FfraTaskPane->tlList()) {
            FfraTaskPane->tlList()->expandAll();
            return FfraTaskPane->tlList();
        }
        return FfraTaskPane->grdList();
    }
    return FschdlrMain;
}

// ----- Options

void TCalendarForm::ApplyCalendarOptions()
{
    // Starts from the view's present options, so what a missing source would have set keeps its
    // value. Calendar, user and file options are read in turn, and each may be absent.
    TSchedulerOptions options = FschdlrMain->Options();
    if (ICalendarOptions* calendar = TCalendarOptionsFactory::GetCalendarOptions()) {
        try {
            options.FirstDayOfWeek = std::clamp(calendar->GetFirstDayOfWeek(), 1, 7);
            options.WorkDays = calendar->GetWorkdays().ToByte();
            // the rule of the caption's week number (TXoCalendarUtils::GetWeekNumDayNumInfo)
            FDateNavigator->SetFirstWeekOfYear(calendar->GetFirstWeekOfYear());
        } catch (...) {
            ReportHandledError(QStringLiteral("reading the calendar options"));
        }
    }
    if (TOptions* user = TOptions::Sole(false)) {
        // Turns the time part of a date into minutes: 0.375 * 1440 = 540, which is 09:00. Rounding
        // evens out a fraction that lies a hair below the full minute.
        const auto minutes = [](TDateTime ATime) {
            return static_cast<int>(std::lround((ATime - std::floor(ATime)) * 1440.0));
        };
        options.WorkStart = minutes(user->WorkStart());
        options.WorkFinish = minutes(user->WorkFinish());
        // A finish at or before the start, such as 00:00, is taken as the end of the day, minute
        // 1440. The scheduler thus gets a work time longer than zero.
        if (options.WorkFinish <= options.WorkStart)
            options.WorkFinish = 24 * 60;
    }
    if (TGeneralFileOptions* general = TFileOptions::LoadedGeneralOptions()) {
        options.WorkTimeOnly = general->DayViewWorkTimeOnly();
        const int scale = general->DayViewTimeScale();
        // Only the scales that the ruler's menu offers are taken over; with another saved value
        // the view keeps its present one.
        if (scale == 60 || scale == 30 || scale == 15 || scale == 10 || scale == 6 || scale == 5)
            options.TimeScale = scale;
        options.WeekOneColumn = general->WeekViewShowAs1Column();
        options.WeekCompressWeekend = general->WeekViewCompressWeekEnd();
        options.MonthCompressWeekend = general->MonthViewCompressWeekEnd();
        options.YearAllDayOnly = general->YearViewAllDayEventsOnly();
        options.TimeGridWorkTimeOnly = general->TimeGridViewWorkTimeOnly();
    }
    FschdlrMain->SetOptions(options);
    // The navigator's weeks must start on the same day as the scheduler's, since the week view
    // takes its days from the navigator.
    FDateNavigator->SetFirstDayOfWeek(options.FirstDayOfWeek);
}

void TCalendarForm::SetTimeScale(int AMinutes)
{
    // Without loaded file options the scale still changes in the view but is not kept.
    if (TGeneralFileOptions* general = TFileOptions::LoadedGeneralOptions()) {
        general->SetDayViewTimeScale(AMinutes);
        SaveFileOptions();
    }
    TSchedulerOptions options = FschdlrMain->Options();
    options.TimeScale = AMinutes;
    FschdlrMain->SetOptions(options);
}

void TCalendarForm::OptionsModified(TOptionsKinds AModifiedOptionsKinds)
{
    if (AModifiedOptionsKinds.Contains(TOptionsKind::okCalendar)) {
        ApplyCalendarOptions();
        // The working days may have changed, and ShowDate works out the days of the work week from
        // them.
        if (FCalendarViewKind == TCalendarViewKind::cvkWorkWeek)
            ChangeViewKind(TCalendarViewKind::cvkWorkWeek, false);
        // the label filter may have changed
        EntriesChanged();
        FschdlrMain->FullRefresh();
        RefreshCaptionLabels();
    }
    if (AModifiedOptionsKinds.Contains(TOptionsKind::okTasksInCalendarView))
        Reload();
}

void TCalendarForm::DetermineIfShowTaskPane()
{
    TGeneralFileOptions* general = TFileOptions::LoadedGeneralOptions();
    const bool show = general && general->ShowCalendarTaskPane();
    if (FfraTaskPane)
        FfraTaskPane->setVisible(show);
    // The saved row count belongs to the layout with the pane, so it is used only when the pane
    // shows. SaveDateNavigatorRowCountSetting stores it under the same condition.
    if (show && general)
        FDateNavigator->SetRowCount(std::max(1, general->DateNavigatorRowCount()));
    // The box stays as long as the pane or the navigator is wanted. Without loaded options the
    // navigator shows alone.
    FControlBox->setVisible(show || (general ? general->ShowCalendarDateNavigator() : true));
}

void TCalendarForm::DetermineIfShowDateNavigator()
{
    TGeneralFileOptions* general = TFileOptions::LoadedGeneralOptions();
    FDateNavigator->setVisible(!general || general->ShowCalendarDateNavigator());
    // Asks whether the children would show inside the box. isVisible would be false while the box
    // or the page is hidden, and a hidden box would then stay hidden.
    FControlBox->setVisible(FDateNavigator->isVisibleTo(FControlBox) ||
                            (FfraTaskPane && FfraTaskPane->isVisibleTo(FControlBox)));
}

void TCalendarForm::SaveDateNavigatorRowCountSetting()
{
    TGeneralFileOptions* general = TFileOptions::LoadedGeneralOptions();
    if (general && general->ShowCalendarTaskPane())
        general->SetDateNavigatorRowCount(FDateNavigator->RowCount());
}

// ----- Captions

void TCalendarForm::RefreshCaptionLabels()
{
    TDateTime start = 0, finish = 0;
    GetCalendarViewDateRange(start, finish);
    RefreshRangeLabels(start, finish);
    RefreshDayLabels();
}

void TCalendarForm::RefreshDayLabels()
{
    // A start of 0 or less counts as no selection. The navigator's first day then stands in, and
    // if there is none either, both labels are emptied.
    TDateTime date = FschdlrMain->SelectionStart();
    if (date <= 0 && !FDateNavigator->SelectedDays().empty())
        date = FDateNavigator->SelectedDays().front();
    if (date <= 0) {
        FlblWeekYearMonthDayInfo->clear();
        FlblWeekNumDayNumInfo->clear();
        return;
    }
    FlblWeekYearMonthDayInfo->setText(TXoCalendarUtils::GetWeekYearMonthDayInfo(std::floor(date)));
    FlblWeekNumDayNumInfo->setText(TXoCalendarUtils::GetWeekNumDayNumInfo(std::floor(date)));
    LayoutCaptionLabels();
}

void TCalendarForm::RefreshRangeLabels(TDateTime AStart, TDateTime AFinish)
{
    // A range within one day is written as one date, a longer one through the language's range
    // format.
    const auto range = [](const QString& AFirst, const QString& ALast, bool ASame) {
        return ASame ? AFirst : Format(TXoRSStore::Sole()->DateRangeFmt(), AFirst, ALast);
    };
    const bool same = DayOf(AStart) == DayOf(AFinish);
    const auto shortDate = [](TDateTime ADate) {
        // A date is a count of days from 30 December 1899, so 45292 becomes 1 January 2024.
        return QLocale().toString(QDate(1899, 12, 30).addDays(DayOf(ADate)), QLocale::ShortFormat);
    };
    FlblGregorianDateRangeInfo->setText(range(shortDate(AStart), shortDate(AFinish), same));
    TCalendarArithmetic* spare = SpareCalendar();
    // Both ends must lie in the range the second calendar can name. Otherwise its label is hidden,
    // and LayoutCaptionLabels gives the Gregorian range the full height.
    if (spare && spare->InRange(AStart) && spare->InRange(AFinish)) {
        FlblSpareCalendarDateRangeInfo->setText(spare->AppendCalendarNameOnDateName(
            range(spare->GetShortDateName(AStart), spare->GetShortDateName(AFinish), same)));
        FlblSpareCalendarDateRangeInfo->setVisible(true);
    } else {
        FlblSpareCalendarDateRangeInfo->clear();
        FlblSpareCalendarDateRangeInfo->setVisible(false);
    }
    LayoutCaptionLabels();
}

void TCalendarForm::LayoutCaptionLabels()
{
    QWidget* panel = pnlCaption();
    for (QLabel* label :
         {FlblWeekYearMonthDayInfo, FlblWeekNumDayNumInfo, FlblGregorianDateRangeInfo, FlblSpareCalendarDateRangeInfo})
        label->adjustSize();
    // the bar is as high as two rows of labels, one above the other (its
    // resizing lays the labels out again)
    const int rows = 2 * std::max(FlblWeekYearMonthDayInfo->sizeHint().height(),
                                  FlblGregorianDateRangeInfo->sizeHint().height());
    // The bar grows when needed but is not made smaller here. When a visible bar is resized,
    // eventFilter has already run this method again, so the rest is skipped. A hidden bar gets its
    // resize event only when shown, so the layout goes on below.
    if (panel->height() < rows) {
        panel->setFixedHeight(rows);
        if (panel->height() == rows && panel->isVisible())
            return;
    }
    const int height = panel->height();
    // With an odd height the lower row takes the extra pixel: 41 gives 20 above and 21 below.
    const int half = height / 2;
    // The left labels begin after the page's caption text, so a new caption needs a new layout;
    // SetWorkPageCaption sees to that.
    const int left = 8 + GetCaptionTextWidth() + 16;
    FlblWeekYearMonthDayInfo->setGeometry(left, 0, FlblWeekYearMonthDayInfo->width(), half);
    FlblWeekNumDayNumInfo->setGeometry(left, half, FlblWeekNumDayNumInfo->width(), height - half);
    const int right = panel->width() - 8;
    // isHidden tells whether the label itself was switched off. It gives the right answer even
    // before the page is on the screen, when isVisible would be false for all labels.
    const bool spare = !FlblSpareCalendarDateRangeInfo->isHidden();
    const int gregorianWidth = FlblGregorianDateRangeInfo->width();
    if (spare) {
        FlblGregorianDateRangeInfo->setGeometry(right - gregorianWidth, 0, gregorianWidth, half);
        const int spareWidth = FlblSpareCalendarDateRangeInfo->width();
        FlblSpareCalendarDateRangeInfo->setGeometry(right - spareWidth, half, spareWidth, height - half);
    } else {
        FlblGregorianDateRangeInfo->setGeometry(right - gregorianWidth, 0, gregorianWidth, height);
    }
}

bool TCalendarForm::event(QEvent* AEvent)
{
    if (AEvent->type() == qvWindowMessages::SkinChanged)
        FschdlrMain->FullRefresh();
    return TWorkPageBaseForm::event(AEvent);
}

bool TCalendarForm::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == pnlCaption() && AEvent->type() == QEvent::Resize)
        LayoutCaptionLabels();
    else if ((AEvent->type() == QEvent::FontChange || AEvent->type() == QEvent::StyleChange) &&
             AWatched != pnlCaption() && AWatched->parent() == pnlCaption() && !FCaptionLayoutQueued) {
        // once the style has settled
        FCaptionLayoutQueued = true;
        // Tied to the page, so Qt drops the queued call if the page is destroyed first. The flag
        // is cleared before the layout, so a change during it can queue another.
        QMetaObject::invokeMethod(
            this,
            TUIUtils::Guarded([this] {
                FCaptionLayoutQueued = false;
                LayoutCaptionLabels();
            }),
            Qt::QueuedConnection);
    }
    return TWorkPageBaseForm::eventFilter(AWatched, AEvent);
}

void TCalendarForm::AppLanguageChanged()
{
    // The caption, the label texts and the scheduler's own texts depend on the language, so all
    // three are renewed.
    TWorkPageBaseForm::AppLanguageChanged();
    SetWorkPageCaption(TXoRSStore::Sole()->Calendar());
    RefreshCaptionLabels();
    FschdlrMain->FullRefresh();
}

void TCalendarForm::SetWorkPageCaption(const QString& Value)
{
    TWorkPageBaseForm::SetWorkPageCaption(Value);
    LayoutCaptionLabels();
}

void TCalendarForm::FontChanged()
{
    TWorkPageBaseForm::FontChanged();
    // Until the labels exist there is nothing to set.
    if (!FlblWeekYearMonthDayInfo)
        return;
    for (QLabel* label :
         {FlblWeekYearMonthDayInfo, FlblWeekNumDayNumInfo, FlblGregorianDateRangeInfo, FlblSpareCalendarDateRangeInfo})
        label->setFont(font());
    LayoutCaptionLabels();
}

// The scheduler calls this for its day captions once RegisterCalendarForm has installed it. No
// page is at hand, so the kind comes from the file options, where SetViewKind puts it. The text is
// empty in the year view, without a second calendar, and for dates that calendar cannot name.
QString TCalendarForm::GetSpareCalendarDayCaption(TDateTime ADate, TSchedulerDayCaptionFlags AFlags)
{
    TCalendarArithmetic* spare = SpareCalendar();
    const TCalendarViewKind saved = SavedViewKind();
    if (!spare || saved == TCalendarViewKind::cvkYear || !spare->InRange(ADate))
        return QString();
    TGetDayNameOptions options;
    // The work week leaves the month out even when the scheduler asks for it.
    if (AFlags.testFlag(TSchedulerDayCaptionFlag::sdcIncludeMonth) && saved != TCalendarViewKind::cvkWorkWeek)
        options.Include(TGetDayNameOption::gdnoIncludeMonth);
    if (AFlags.testFlag(TSchedulerDayCaptionFlag::sdcIncludeFestival))
        options.Include(TGetDayNameOption::gdnoIncludeFestival);
    if (AFlags.testFlag(TSchedulerDayCaptionFlag::sdcMonthOnFirstDay))
        options.Include(TGetDayNameOption::gdnoOnlyMonthNameForFirstDayOfMonth);
    // At most one of the two era options is included; other settings of the user leave both out.
    if (TOptions* user = TOptions::Sole(false)) {
        if (user->ShowLunarOption() == TShowLunarOption::sloOnlyShowZodiac)
            options.Include(TGetDayNameOption::gdnoOnlyChineseEra);
        else if (user->ShowLunarOption() == TShowLunarOption::sloShowLunarAndZodiac)
            options.Include(TGetDayNameOption::gdnoIncludeChineseEra);
    }
    return spare->GetDayName(std::floor(ADate), options);
}

// ----- Registration

void RegisterCalendarForm()
{
    // Idempotent: the registries may have been put back meanwhile (tests keep their state).
    TWorkPageFormClass current = TWorkPageFormRegistry::GetWorkPageFormClass(QStringLiteral("TCalendarForm"));
    // The previous class is remembered only when another one is registered. A second call would
    // otherwise record this page as its own predecessor, and unregistering would put it back.
    if (current != &CalendarFormClass) {
        GPreviousCalendarClass = current;
        TWorkPageFormRegistry::RegisterWorkPageFormClass(QStringLiteral("TCalendarForm"), &CalendarFormClass);
    }
    // The earlier caption function is read once, before this page's own takes its place; the line
    // after the block may then run at each call.
    if (!GDayCaptionInstalled) {
        GPreviousDayCaptionFunc = TSchedulerView::DayCaptionFunc();
        GDayCaptionInstalled = true;
    }
    TSchedulerView::SetDayCaptionFunc(&TCalendarForm::GetSpareCalendarDayCaption);
}

void UnregisterCalendarForm()
{
    // Puts the earlier class back only if this page is still the registered one; a class
    // registered since then stays.
    if (TWorkPageFormRegistry::GetWorkPageFormClass(QStringLiteral("TCalendarForm")) == &CalendarFormClass)
        TWorkPageFormRegistry::RegisterWorkPageFormClass(QStringLiteral("TCalendarForm"), GPreviousCalendarClass);
    GPreviousCalendarClass = nullptr;
    // The flag tells whether an earlier function was recorded at all, as the recorded one may be
    // empty. Clearing it lets a later registration record anew.
    if (GDayCaptionInstalled) {
        TSchedulerView::SetDayCaptionFunc(GPreviousDayCaptionFunc);
        GPreviousDayCaptionFunc = nullptr;
        GDayCaptionInstalled = false;
    }
}

#include "moc_CalendarFrm.cpp"
