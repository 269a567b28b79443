#pragma once

// The navigation pane's content for the Calendar and Today pages: links that
// make new records on the current page (ICalendarViewAction of the main
// window's current page) and the view options, written straight into the
// open file's general options and told to the options manager. For the
// calendar the options shown follow the saved view kind; for Today they are
// the number of days and the task choices.

#include "NavigatorIntf.h"
#include "OptionsNotificationMgr.h"
#include "WorkPageIntf.h"
#include "qvBaseFram.h"

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class QToolButton;

class TCalendarNavigatorFrame : public TqvBaseFrame {
    Q_OBJECT
public:
    TCalendarNavigatorFrame(QWidget* AOwner, TWorkPageKind AKind);
    ~TCalendarNavigatorFrame() override;

    TWorkPageKind Kind() const { return FKind; }
    // The action bar's caption becomes a blank followed by the title.
    void SetTitle(const QString& ATitle);
    // The bottom edge of the option panel in use.
    int GetBestHeight() const;
    std::function<void(TCalendarNavigatorFrame*)> FOnBestHeightChanged;
    void SetParentWorkPageNavigator(IWorkPageNavigator* AValue) { FParentWorkPageNavigator = AValue; }

    // ---- Components
    QLabel* pnlActionSepBar() const { return FpnlActionSepBar; }
    QAction* Action(const QString& AName) const;
    QWidget* pnlCalendarOptions() const { return FpnlCalendarOptions; }
    QWidget* pnlTodayOptions() const { return FpnlTodayOptions; }
    QCheckBox* cbWorkTimeOnly() const { return FcbWorkTimeOnly; }
    QCheckBox* cbCompressWeekEnd() const { return FcbCompressWeekEnd; }
    QCheckBox* cbAllDayEventsOnly() const { return FcbAllDayEventsOnly; }
    QCheckBox* cbIncludeTasksInCalendar() const { return FcbIncludeTasksInCalendar; }
    QCheckBox* cbHideCompletedTasksInCalendar() const { return FcbHideCompletedTasksInCalendar; }
    QRadioButton* rb1Column() const { return Frb1Column; }
    QRadioButton* rb2Columns() const { return Frb2Columns; }
    QComboBox* cbShowDaysInToday() const { return FcbShowDaysInToday; }
    QCheckBox* cbShowNoEndTimeTask() const { return FcbShowNoEndTimeTask; }
    QCheckBox* cbHideCompletedTask() const { return FcbHideCompletedTask; }

private:
    void OptionsModified(TOptionsKinds AKinds);
    void LayoutCalendarOptions();
    // Enables the compress box where compressing can change the view.
    void EnableCompressWeekEnd();
    // The calendar options' places for the view kind shown, at the panel's width.
    void PlaceCalendarOptions();
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void LoadTodayOptions();
    void RunAction(const std::function<void(class ICalendarViewAction*)>& AStep);
    void ControlChanged(QObject* AControl);
    // Writes the option, saves the file options and tells the change.
    void Report(TOptionsKind AKind);

    TWorkPageKind FKind;
    IWorkPageNavigator* FParentWorkPageNavigator = nullptr;
    bool FRequireRemoveOnOptionsModifiedEvent = false;
    bool FMuted = false;
    QLabel* FpnlActionSepBar = nullptr;
    QWidget* FpnlAction = nullptr;
    QList<QAction*> FActions;
    QLabel* FpnlOptionsSepBar = nullptr;
    QWidget* FpnlCalendarOptions = nullptr;
    QWidget* FpnlTodayOptions = nullptr;
    QCheckBox* FcbWorkTimeOnly = nullptr;
    QCheckBox* FcbCompressWeekEnd = nullptr;
    QCheckBox* FcbAllDayEventsOnly = nullptr;
    QCheckBox* FcbIncludeTasksInCalendar = nullptr;
    QCheckBox* FcbHideCompletedTasksInCalendar = nullptr;
    QRadioButton* Frb1Column = nullptr;
    QRadioButton* Frb2Columns = nullptr;
    QLabel* FlblShowDaysInToday = nullptr;
    QComboBox* FcbShowDaysInToday = nullptr;
    QCheckBox* FcbShowNoEndTimeTask = nullptr;
    QCheckBox* FcbHideCompletedTask = nullptr;
};

// The navigator the main window puts into the navigation pane for the
// Calendar page and for the Today page (one per page kind): it shows its page
// when its group is activated, hosts the calendar navigator pane and offers
// a link to the page's options. Its choice of Calendar or Today is a hidden
// tree.
class QTreeWidget;
class QTreeWidgetItem;

class TCalendarsNavigatorFrame : public TqvBaseFrame,
                                 public IWorkPageShower,
                                 public IWorkPageNavigator,
                                 public IAppLanguageChangedListener {
    Q_OBJECT
public:
    TCalendarsNavigatorFrame(QWidget* AOwner, TWorkPageKind AKind);
    ~TCalendarsNavigatorFrame() override;

    // ---- IWorkPageNavigator
    IWorkPageNavigatorListener* GetListener() override { return FListener; }
    void SetListener(IWorkPageNavigatorListener* AListener) override { FListener = AListener; }
    void ActivateWorkPage() override;

    // ---- IWorkPageShower
    void ShowWorkPage(TWorkPageKind AKind, int32_t AInfoTypeID) override;
    void GetCurrWorkPage(TWorkPageKind& AKind, int32_t& AInfoTypeID) override;

    // ---- IAppLanguageChangedListener
    void AppLanguageChanged() override;

    // Opens the options dialog on the current page's options.
    void CustomizeCurrentView();
    // The options dialog (tests put a recorder here); answers the one before.
    using TOptionsOpener = std::function<void(TWorkPageKind AKind, QWidget* AOwner)>;
    static TOptionsOpener SetOptionsOpener(TOptionsOpener AOpener);

    QTreeWidget* tvCalendars() const { return FtvCalendars; }
    QWidget* pnlNavigator() const { return FpnlNavigator; }
    QLabel* lblCustomizeCurrView() const { return FlblCustomizeCurrView; }
    TCalendarNavigatorFrame* CalendarNavigatorFrame() const { return FCalendarNavigatorFrame; }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void NodeChanged();
    void SetPaneTitle();
    void SizeNavigator();
    void SelectNodeMuted(int AIndex);

    TWorkPageKind FKind;
    IWorkPageNavigatorListener* FListener = nullptr;
    TCalendarNavigatorFrame* FCalendarNavigatorFrame = nullptr;
    QTreeWidgetItem* FLastSelectedNode = nullptr;
    QWidget* FpnlCalendars = nullptr;
    QTreeWidget* FtvCalendars = nullptr;
    QWidget* FpnlNavigator = nullptr;
    QLabel* FlblCustomizeCurrView = nullptr;
    bool FMuted = false;
};

// The navigators of the Calendar and Today groups join the navigator
// creator of the main window; the others stay with the creator found.
void RegisterCalendarsNavigator();
void UnregisterCalendarsNavigator();
