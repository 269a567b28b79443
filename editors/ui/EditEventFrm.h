#pragma once

// The editor window of calendar events: a whole event (a one-time event or a
// whole series) or one occurrence of a series, stored as a changed occurrence.
// It ties start, end, duration and the all-day flag together, remembers the
// reminder lead times of timed and all-day events, hands the series' settings
// to the recurrence frame and shows the recurrence and overdue notices.
//
// An occurrence is opened by passing its scheduled date-time (a double of
// days) as the extra data of its edit request (TEditInfoRequest::ForEdit).

#include "EditInfoBaseFrm.h"
#include "EventIntf.h"
#include "OptionsNotificationMgr.h"
#include "qvTypes.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabWidget;
class QToolButton;
class TTimeComboBox;
class TEvent;
class TEventItem;
class TEventTaskAttachmentFrame;
class TEditInfoAssociatedInfosFrame;
class TInfoCustomFieldsFrameBase;
class TRecurrenceSettingFrame;
class TqvDateEdit;
class TqvDBColorImageComboBox;
class TqvDBRichViewEdit;

class TEditEventForm : public TEditInfoBaseForm {
    Q_OBJECT
public:
    TEditEventForm();
    ~TEditEventForm() override;

    // Puts the editor in the editor registry for events.
    static void Register();
    static void Unregister();

    TInfoClass GetInfoClass() const override;

    // ----- Own operations
    void EditOccurrence(TDateTime AScheduledTime);
    // The working record: the changed occurrence, else the event.
    IWritableEventInfo* GetEventInfo() const;
    bool IsEditingOccurrence() const { return FEventItem != nullptr; }
    TRecurrenceSettingFrame* GetRecurrenceSettingFrame();
    void LoadDefaultRecurrence();
    void SaveRecurrenceSetting();

    TEvent* Event() const { return FEvent; }
    TEventItem* EventItem() const { return FEventItem; }
    TDateTime ScheduledTime() const { return FScheduledTime; }
    TRecurrenceSettingFrame* RecurrenceSettingFrame() const { return FRecurrenceSettingFrame; }
    TEventTaskAttachmentFrame* AttachmentFrame() const { return FAttachmentFrame; }
    // The custom-field page's pane; nullptr when events have no custom fields.
    int64_t RemindBeforeMinutes() const { return FRemindBeforeMinutes; }
    int64_t RemindAllDayBeforeMinutes() const { return FRemindAllDayBeforeMinutes; }

    // ----- Overrides of the editor base
    TDataCheckOptions GetCheckOptions() override;
    void FillCtrlFieldMap(TCtrlFieldMap& AMap) override;
    void UpdateCaption() override;
    QList<TqvDBRichViewEdit*> GetDBRichViewEdits() override;
    void ConfigByInfoClass() override;
    void InitOnChangedEvents(TOnChangedEventManager& AManager) override;
    void ShowAllFieldsFrame() override;
    void ReleaseInfoObjectLinks() override;
    void DoCheckData() override;
    void AfterSave() override;
    void DeleteInfo() override;
    void FreeInfoObject() override;
    // Delete: an occurrence is always taken out of its series (after the
    // question), also when it was never saved on its own.
    void DeleteAndCloseEvent();
    void PostEditValues() override;
    QWidget* GetFirstFocusControl() override;
    QString GetInfoDisplayName() override;
    bool IsNewInfo() override;
    bool IsModified() override;
    bool IsOtherDataModified() override;
    void ApplyUserRights() override;

    // ----- Handlers (public so that tests drive them as the controls do)
    void edtStartDatePropertiesEditValueChanged();
    void cbStartTimePropertiesEditValueChanged();
    void edtEndDatePropertiesEditValueChanged();
    void cbEndTimePropertiesEditValueChanged();
    void cbDurationPropertiesEditValueChanged();
    void cbRemindFlagPropertiesEditValueChanged();
    void cbRemindBeforeTimeAmountPropertiesEditValueChanged();
    void cbRemindBeforeTimeUnitPropertiesEditValueChanged();
    void cbRecurrenceFlagPropertiesEditValueChanged();
    void clbAttendeesClickCheck();
    void actRemindSoundFileExecute();
    void actToolsEditLabelsExecute();
    // False when the page may not be left (the recurrence settings refused).
    bool pcMainPageChanging(int ANewIndex);
    void OptionsModified(TOptionsKinds AModifiedOptionsKinds);

    // ----- Controls
    QTabWidget* pcMain = nullptr;
    QWidget* tsGeneral = nullptr;
    QWidget* tsAttachment = nullptr;
    QWidget* tsRecurrence = nullptr;
    QWidget* tsComment = nullptr;
    // The custom-field page ("Details", after "General"), only when events
    // have custom fields when the window is made.
    QWidget* tsCustomFields = nullptr;
    QWidget* pnlRecurrenceInfo = nullptr;
    QLabel* lblRecurrenceInfoTitle = nullptr;
    QLabel* lblRecurrenceInfo = nullptr;
    QWidget* pnlOverdueInfo = nullptr;
    QLabel* lblOverdueInfo = nullptr;
    QFrame* slGeneralInfo = nullptr;
    QWidget* pnlGeneralInfo = nullptr;
    QLineEdit* edtContent = nullptr;
    QComboBox* edtPlace = nullptr;
    QWidget* pnlTimeInfo = nullptr;
    TqvDateEdit* edtStartDate = nullptr;
    TTimeComboBox* cbStartTime = nullptr;
    TqvDateEdit* edtEndDate = nullptr;
    TTimeComboBox* cbEndTime = nullptr;
    QCheckBox* cbWholeDayFlag = nullptr;
    QComboBox* cbDuration = nullptr;
    QWidget* pnlOtherInfo = nullptr;
    QCheckBox* cbRemindFlag = nullptr;
    QComboBox* cbRemindBeforeTimeAmount = nullptr;
    QComboBox* cbRemindBeforeTimeUnit = nullptr;
    QToolButton* btnRemindSoundFile = nullptr;
    QToolButton* peAttendees = nullptr;
    QListWidget* clbAttendees = nullptr;
    TqvDBColorImageComboBox* cbLabel = nullptr;
    QPushButton* btnEditLabels = nullptr;
    TqvDBColorImageComboBox* cbPriority = nullptr;
    TqvDBRichViewEdit* edtComment1 = nullptr;
    TEditInfoAssociatedInfosFrame* fraContactsCategories = nullptr;
    QWidget* pnlRecurrenceFlag = nullptr;
    QCheckBox* cbRecurrenceFlag = nullptr;
    QWidget* pnlRecurrenceSetting = nullptr;
    TqvDBRichViewEdit* edtComment2 = nullptr;
    QAction* actRemindSoundFile = nullptr;
    QAction* actToolsEditLabels = nullptr;

protected:
    void LoadInfo(int32_t AFolderID, int32_t AInfoID, const TInitNewInfoObjectProc& AInitNewInfoObjectProc,
                  const QVariant& AExtData) override;
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void CreateControls();
    void AddCustomFieldsPane() override;
    void FillLists();
    TDataSet* WorkingDataSet() const;
    TDomainObject* WorkingRecord() const;
    void RegisterWorkingHandlers(TDomainObject* ARecord, bool AEvent);
    void BindWorking();
    bool CanEdit() const;

    // Showing and reading back
    void ShowRecord();
    void ShowTimes();
    void ShowStart();
    void ShowEnd();
    void ShowDuration();
    void ShowReminder(int64_t AMinutes);
    void ShowTexts();
    // False when the time text is no time (the record keeps its value).
    bool ReadStart();
    bool ReadEnd();
    bool ParseTime(const QString& AText, TDateTime& ATime) const;

    // Panels
    void UpdatePanels();
    void UpdateAttendeesVisible();
    void UpdateRecurrenceInfo();
    void UpdateOverdueInfo();
    void UpdateTimeInfoVisible();
    void UpdateTimeCombosVisible();
    void UpdateRemindControlsEnabled();
    void UpdateOccurrenceRestrictions();
    void ArrangeInfoPanels();
    void ShowOrHideRecurrenceFrame();

    // Field handlers of the working record
    void StartOrEndTimeChanged();
    void AllDayFlagChanged();
    void RemindTypeChanged();
    void RecurrencePatternChanged();
    void PrivateChanged();
    void OccurrenceNameChanged();

    // Reminder
    void WriteReminder();
    void FillAmountList(int AUnit);

    // Attendees
    void FillAttendees();
    void AttendeesChanged();
    void WriteAttendees();

    void FillLabelList();
    void FreeRecurrenceSettingFrame();

    TEvent* FEvent = nullptr;
    TEventItem* FEventItem = nullptr;
    TDateTime FScheduledTime = NullDateTime;
    TRecurrenceSettingFrame* FRecurrenceSettingFrame = nullptr;
    TEventTaskAttachmentFrame* FAttachmentFrame = nullptr;
    bool FRemindBeforeTimeAmountHasChanged = false;
    // the texts the time boxes last showed from the record: a time box left
    // with that text entered nothing
    QString FStartTimeShown;
    QString FEndTimeShown;
    // the same for the reminder's amount box
    QString FRemindAmountShown;
    int64_t FRemindBeforeMinutes = 0;
    int64_t FRemindAllDayBeforeMinutes = 0;
    QList<int32_t> FLastAttendees;

    TDataSource FdsEventItem;
    int FEventsOff = 0;
    int FLastPage = 0;
    bool FAttachmentParented = false;
};
