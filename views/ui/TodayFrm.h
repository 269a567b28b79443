#pragma once

// The Today page of the main window: today's date in the caption, the events
// of the next days on the left and their tasks on the right with a splitter
// between them (its place is the user option "TodayEventWidthPercent"),
// links to the Calendar, Events and Tasks pages and to new records, and, for
// a new user of a file without holidays, a welcome panel that offers to
// import holidays. New-record commands of the calendar navigator pane work
// here too (ICalendarViewAction).

#include "CalendarViewIntf.h"
#include "DateTimeCore.h"
#include "InfoObject.h"
#include "OptionsNotificationMgr.h"
#include "WorkPageBaseFrm.h"

#include <functional>

class QLabel;
class QPushButton;
class QSplitter;
class QToolButton;
class TQvPanel;
class TTodayEventViewFrame;
class TTodayTaskViewFrame;

class TTodayForm : public TWorkPageBaseForm, public ICalendarViewAction {
    Q_OBJECT
public:
    explicit TTodayForm(QWidget* AOwner = nullptr);
    ~TTodayForm() override;

    // The initialiser of each new-record command (run by the editor on the
    // new record).
    static void InitNewWholeDayEvent(TInfoObject* AInfoObject);
    static void InitNewRecurrenceEvent(TInfoObject* AInfoObject);
    static void InitNewTask(TInfoObject* AInfoObject, TDateTime AToday);

    // ---- ICalendarViewAction
    void NewEvent() override;
    void NewWholeDayEvent() override;
    void NewRecurrenceEvent() override;
    void NewTask() override;
    void NewDiary() override;

    // ---- Work page
    void RefreshView() override;
    bool NeedRefreshViewWhenDateChanges() override { return true; }
    QObject* GetComponentToPrint(bool APreview) override;
    void SetActiveControl() override;
    bool AllowSkin() override { return true; }
    void AppLanguageChanged() override;
    void SetWorkPageCaption(const QString& Value) override;
    void FontChanged() override;

    // ---- Components
    QLabel* lblWeekYearMonthDayInfo() const { return FlblWeekYearMonthDayInfo; }
    QLabel* lblWeekNumDayNumInfo() const { return FlblWeekNumDayNumInfo; }
    QWidget* pnlEvent() const { return FpnlEvent; }
    QWidget* pnlTask() const { return FpnlTask; }
    QSplitter* spltrTask() const { return FspltrTask; }
    QLabel* lblGotoCalendar() const { return FlblGotoCalendar; }
    QLabel* lblGotoEvent() const { return FlblGotoEvent; }
    QLabel* lblNewEvent() const { return FlblNewEvent; }
    QLabel* lblGotoTask() const { return FlblGotoTask; }
    QLabel* lblNewTask() const { return FlblNewTask; }
    QWidget* pnlWelcome() const { return FpnlWelcome; }
    QLabel* pnlWelcomeCaption() const { return FpnlWelcomeCaption; }
    QToolButton* btnCloseWelcome() const { return FbtnCloseWelcome; }
    QPushButton* btnImportHolidays() const { return FbtnImportHolidays; }
    TTodayEventViewFrame* TodayEventViewFrame() const { return FTodayEventViewFrame; }
    TTodayTaskViewFrame* TodayTaskViewFrame() const { return FTodayTaskViewFrame; }
    TDateTime Today() const { return FToday; }

    // Whether the welcome panel is due: the user option "FirstTimeToUse" is
    // on and the file holds no holiday.
    static bool WelcomeDue();
    // Replaces the holiday import dialog (tests); answers the one before.
    // The function answers whether holidays were imported and sets whether
    // reminders must be processed.
    using THolidayImporter = std::function<bool(bool& ANeedsProcessReminding, QWidget* AOwner)>;
    static THolidayImporter SetHolidayImporter(THolidayImporter AImporter);

    void CloseWelcome();
    // The welcome caption's font: the page's, larger and bold.
    void ApplyWelcomeCaptionFont();
    void ImportHolidays();

protected:
    void resizeEvent(QResizeEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    // The skin changed: the splitter takes the skin's splitter colour.
    bool event(QEvent* AEvent) override;

private:
    void OptionsModified(TOptionsKinds AKinds);
    // The splitter's handle in the skin's splitter colour.
    void ColorSplitter();
    void FillDateLabels();
    void LayoutCaptionLinks();
    void ApplySplit();
    void SplitterMoved();
    void LinkClicked(QLabel* ALink);

    TDateTime FToday = 0;
    QLabel* FlblWeekYearMonthDayInfo = nullptr;
    QLabel* FlblWeekNumDayNumInfo = nullptr;
    QSplitter* FspltrTask = nullptr;
    QWidget* FpnlEvent = nullptr;
    QWidget* FpnlTask = nullptr;
    QLabel* FlblGotoCalendar = nullptr;
    QLabel* FlblGotoEvent = nullptr;
    QLabel* FlblNewEvent = nullptr;
    QLabel* FlblGotoTask = nullptr;
    QLabel* FlblNewTask = nullptr;
    QWidget* FpnlWelcome = nullptr;
    QLabel* FpnlWelcomeCaption = nullptr;
    QToolButton* FbtnCloseWelcome = nullptr;
    QLabel* FlblImportHolidays = nullptr;
    QPushButton* FbtnImportHolidays = nullptr;
    TTodayEventViewFrame* FTodayEventViewFrame = nullptr;
    TTodayTaskViewFrame* FTodayTaskViewFrame = nullptr;
    bool FApplyingSplit = false;
};

void RegisterTodayForm();
void UnregisterTodayForm();
