#pragma once

// The Calendar page of the main window: the scheduler view in six view kinds
// (day, week, month, work week, year, time grid) over the scheduler storage,
// the date navigator and the task pane in the side box, and a caption bar with
// the shown date and range in the Gregorian and the optional second calendar.
// The page keeps its view kind in the file options, tells its listeners of a
// change once, loads the months the navigator shows, and refreshes after
// midnight (waiting while an edit control has the caret).

#include "CalendarEntryRules.h"
#include "CalendarViewIntf.h"
#include "DateTimeCore.h"
#include "FileOptionTypes.h"
#include "MainMenuIntf.h"
#include "OptionsNotificationMgr.h"
#include "SchedulerView.h"
#include "WorkPageBaseFrm.h"
#include "qvDomainBase.h"

#include <QList>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class TAttachmentMenuManager;
class TCalendarTaskPaneFrame;
class TDomainClipboard;
class TDomainObject;
class TInfoObject;
class TLabelMenuManager;
class TDateNavigator;
class TXoCxSchedulerStorage;

class TCalendarForm : public TWorkPageBaseForm,
                      public ICalendarViewAction,
                      public ICalendarPageCommands,
                      public IOptionsObserver {
    Q_OBJECT
public:
    explicit TCalendarForm(QWidget* AOwner = nullptr);
    ~TCalendarForm() override;

    // Whether a window of the program shows a text caret (the date-change
    // refresh waits while one does); replaceable for tests. Answers the one before.
    using TCaretQuery = std::function<bool()>;
    static TCaretQuery SetCaretQuery(TCaretQuery AQuery);

    // The second calendar's text for a day caption (empty: none); the
    // scheduler view's day-caption function while the program runs.
    static QString GetSpareCalendarDayCaption(TDateTime ADate, TSchedulerDayCaptionFlags AFlags);

    // ---- Navigation
    void GotoToday() override;
    // Asks with the Go to Date dialog and shows the answer.
    void GotoDate() override;
    void GotoDate(TDateTime ADate);
    TDateTime GetSelectedDate() const;
    void GetCalendarViewDateRange(TDateTime& AStart, TDateTime& AFinish) const;
    TCalendarViewKind CalendarViewKind() const { return FCalendarViewKind; }
    void SetCalendarViewKind(TCalendarViewKind AKind) override;
    bool CanQuickGotoNextDay() override;
    bool CanQuickGotoNextWeek() override;
    bool CanQuickGotoNextMonth() override;

    // ---- ICalendarPageCommands: the main window's calendar commands
    TCalendarViewKind GetCalendarViewKind() override { return FCalendarViewKind; }
    QDate SelectedDate() override;
    void GotoDate(const QDate& ADate) override;

    void AddListener(ICalendarViewListener* AListener);
    void RemoveListener(ICalendarViewListener* AListener);

    void Reload();
    void DetermineIfShowTaskPane() override;
    void DetermineIfShowDateNavigator() override;
    void SaveDateNavigatorRowCountSetting() override;
    void RefreshTaskPaneView() override;
    bool TaskPadIsFocused() const;

    // ---- ICalendarViewAction: the editor of a new record, initialised from
    // the scheduler's selection
    void NewEvent() override;
    void NewWholeDayEvent() override;
    void NewRecurrenceEvent() override;
    void NewTask() override;
    void NewDiary() override;
    TNewEventKind NewEventKind() const { return FNewEventKind; }

    // ---- Entry commands on the selected entries (they report their errors)
    // Opens each selected entry (an occurrence after asking: this one or the series).
    void OpenEntries();
    void OpenSeries();
    void OpenThisOccurrence();
    void DeleteEntries();
    void MarkComplete();
    void AddAttachment(bool ALinkToFile);
    void EditCategories();
    void EditContacts();
    void EditFolders();
    // The entries selected in the scheduler, in selection order.
    std::vector<TSchedulerEntry> SelectedEntries() const;
    // The page's own record clipboard.
    TDomainClipboard& DomainClipboard();
    // The content and entry menus, made ready as for a right click.
    QMenu* pmContent() const { return FpmContent; }
    QMenu* pmEvent() const { return FpmEvent; }
    void PopupContentMenu();
    void PopupEventMenu();

    // ---- Work page
    bool IsCalendarWorkPage() override { return true; }
    QObject* GetComponentToPrint(bool APreview) override;
    void RefreshView() override;
    void RefreshViewWhenDateChanges() override;
    bool NeedRefreshViewWhenDateChanges() override { return true; }
    bool CanProcessDateChangedEventNow() override;
    void AppLanguageChanged() override;
    void SetWorkPageCaption(const QString& Value) override;
    void FontChanged() override;

    // ---- IOptionsObserver
    void OptionsModified(TOptionsKinds AModifiedOptionsKinds) override;

    // ---- Components
    TSchedulerView* schdlrMain() const { return FschdlrMain; }
    TDateNavigator* DateNavigator() const { return FDateNavigator; }
    QWidget* ControlBox() const { return FControlBox; }
    TCalendarTaskPaneFrame* fraTaskPane() const { return FfraTaskPane; }
    TXoCxSchedulerStorage* SchedulerStorage() const { return FXoCxSchedulerStorage.get(); }
    QLabel* lblWeekYearMonthDayInfo() const { return FlblWeekYearMonthDayInfo; }
    QLabel* lblWeekNumDayNumInfo() const { return FlblWeekNumDayNumInfo; }
    QLabel* lblGregorianDateRangeInfo() const { return FlblGregorianDateRangeInfo; }
    QLabel* lblSpareCalendarDateRangeInfo() const { return FlblSpareCalendarDateRangeInfo; }
    QMenu* pmTimeRuler() const { return FpmTimeRuler; }
    // The page's actions by component name (actToday, act30Min...); nullptr when none.
    QAction* Action(const QString& AName) const;
    // How many times the task pane was refreshed (a refresh reads the file).
    int TaskPaneRefreshCount() const { return FTaskPaneRefreshCount; }

protected:
    void showEvent(QShowEvent* AEvent) override;
    // ---- Edit commands of the work page: the task pane's when it has the
    // focus, else the page's own clipboard over the selected entry
    void DoCanEdit(bool& ACut, bool& ACopy, bool& APaste, bool& ADelete, bool& ASelectAll) override;
    void DoCut() override;
    void DoCopy() override;
    void DoPaste() override;
    void DoDelete() override;
    void DoSelectAll() override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    // The skin changed: the scheduler takes the new look.
    bool event(QEvent* AEvent) override;

private:
    void FormShow();
    void CreateActions();
    void ShowDate(TCalendarViewKind AKind, TDateTime ADate, TDateTime ATime = -1, int64_t ADurationMinutes = 0);
    void ChangeViewKind(TCalendarViewKind AKind, bool AKeepNavigatorSelection);
    void SetViewKind(TCalendarViewKind AKind);
    void FollowActiveView();
    void DateNavigatorSelectionChanged(TDateTime AStart, TDateTime AFinish);
    void NavigatorSelectionChangedByUser();
    void SchedulerSelectionChanged();
    void ApplyCalendarOptions();
    void RefreshCaptionLabels();
    void RefreshDayLabels();
    void RefreshRangeLabels(TDateTime AStart, TDateTime AFinish);
    void LayoutCaptionLabels();
    void UpdateQuickGotoActions();
    void SetTimeScale(int AMinutes);
    void EntriesChanged();
    void CreateStorage();
    void RefreshTaskPaneIfDependent();
    std::vector<TSchedulerEntryKey> SelectedEntryKeys() const;

    // ---- Entries (CalendarFrmEntries.cpp)
    void CreateEntryActions();
    void ConnectScheduler();
    template <class F> void RunCommand(F&& ACommand);
    void CheckIfRecordsDeletedByOtherUser();
    void NewEventOfKind(TNewEventKind AKind);
    void OpenEntry(const TSchedulerEntry& AEntry);
    bool SchedulerBeforeEdit(int AEntryIndex);
    void SchedulerCaptionEdited(int AEntryIndex, const QString& ACaption);
    void SchedulerOpenRequested(int AEntryIndex);
    bool SchedulerBeforeDrag(int AEntryIndex);
    void SchedulerDragged(int AEntryIndex, TDateTime AStart, TDateTime AFinish, bool ACopy);
    bool SchedulerBeforeSize(int AEntryIndex);
    void SchedulerSized(int AEntryIndex, TDateTime AStart, TDateTime AFinish);
    void WriteBack(const TSchedulerEntry& AEntry, const QString& ACaption, TDateTime AStart, TDateTime AFinish,
                   TEntryWriteBackMode AMode);
    void CopyRecordTo(TDateTime AStart, TDateTime AFinish);
    void PreparePastedRecord(TDomainObject* ARecord);
    // The record of the first selected entry, loaded anew (FSelectedEvent); nullptr when none.
    TInfoObject* LoadSelectedRecord();
    bool CanEditEntryRecord(const TSchedulerEntry& AEntry) const;
    void UpdateContentMenu();
    void UpdateEventMenu();
    void ApplyEditRights();
    QList<QIcon> EntryImages(const TSchedulerEntry& AEntry) const;
    bool DrawEntry(QPainter* APainter, const QRectF& ARect, const TSchedulerEntry& AEntry,
                   TSchedulerEntryDrawInfo& AInfo) const;

    TDateTime FToday;
    TDateTime FSelDate;
    std::unique_ptr<TXoCxSchedulerStorage> FXoCxSchedulerStorage;
    QList<ICalendarViewListener*> FListeners;
    bool FFormShowed = false;
    bool FYearViewShowed = false;
    TCalendarTaskPaneFrame* FfraTaskPane = nullptr;
    TCalendarViewKind FCalendarViewKind = TCalendarViewKind::cvkDay;
    bool FDisableTaskPaneRefresh = false;
    bool FProcessingMainSelectionChanged = false;
    bool FInShowDate = false;
    bool FCaptionLayoutQueued = false;
    int32_t FDisableNotifyListeners = 0;
    TDateTime FLastDateNavigatorSelectionChangedStartTime = -1;
    TDateTime FLastDateNavigatorSelectionChangedFinishTime = -1;
    int FTaskPaneRefreshCount = 0;

    QWidget* FSchedulerPanel;
    TSchedulerView* FschdlrMain;
    QWidget* FControlBox;
    TDateNavigator* FDateNavigator;
    QLabel* FlblWeekYearMonthDayInfo;
    QLabel* FlblWeekNumDayNumInfo;
    QLabel* FlblGregorianDateRangeInfo;
    QLabel* FlblSpareCalendarDateRangeInfo;
    QMenu* FpmTimeRuler;
    QList<QAction*> FActions;

    TNewEventKind FNewEventKind = TNewEventKind::nekNormal;
    std::optional<TSchedulerEntry> FDragingEvent;
    TDomainObjectPtr<> FSelectedEvent;
    std::unique_ptr<TDomainClipboard> FDomainClipboard;
    bool FInAfterEditing = false;
    QMenu* FpmContent = nullptr;
    QMenu* FpmEvent = nullptr;
    QMenu* FsiContentFilter = nullptr;
    QMenu* FsiEventFilter = nullptr;
    QMenu* FsiLabel = nullptr;
    QMenu* FsiImportance = nullptr;
    QMenu* FsiPriority = nullptr;
    QMenu* FsiViewAttachment = nullptr;
    QPointer<TLabelMenuManager> FFilterMenuManager;
    QPointer<TLabelMenuManager> FEventLabelMenuManager;
    QPointer<TLabelMenuManager> FTaskLabelMenuManager;
    QPointer<QObject> FPriorityMenuManager;
    QPointer<TAttachmentMenuManager> FAttachmentMenuManager;
};

// Registers the calendar page with the main window's page factory and the
// second-calendar day captions with the scheduler view; the unregistration
// puts back what was there.
void RegisterCalendarForm();
void UnregisterCalendarForm();
