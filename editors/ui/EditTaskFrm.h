#pragma once

// The task editor: subject, start and due dates, state, percent complete,
// priority and label; the reminder row (kind, lead time or a fixed date and
// time, sound, attendees in a shared file); work times typed as text; the
// recurrence page; attachments; the comment on two pages; and, for a stored
// task of an internet-mode file, its subtasks. Two strips above the general
// fields show the recurrence and how far away the due date is.
//
// The reminder row follows the dates: a "before start date" reminder of a
// task whose start date is cleared becomes "before due date" (and the
// reverse), and an "at" reminder takes its date from the task's dates (the
// start when the options prefer it or there is no due date, else the due
// date) and the options' work start, until the user types a reminder date or
// time. The reminder kind chosen on a new task becomes the next new task's.

#include "EditInfoBaseFrm.h"
#include "EventTaskTypes.h"
#include "OptionsNotificationMgr.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QToolButton;
class TEditInfoAssociatedInfosFrame;
class TEventTaskAttachmentFrame;
class TRecurrenceSettingFrame;
class TSubtasksFrame;
class TTask;
class TqvCxDateEdit;

class TEditTaskForm : public TEditInfoBaseForm, public IOptionsObserver {
    Q_OBJECT
public:
    TEditTaskForm();
    ~TEditTaskForm() override;

    // Registers the editor for the task kind.
    static void Register();
    static void Unregister();

    TInfoClass GetInfoClass() const override;
    TTask* Task() const { return FTask; }

    // ---- Controls
    QTabWidget* pcMain() const { return FpcMain; }
    QWidget* tsGeneral() const { return FtsGeneral; }
    QWidget* tsDetails() const { return FtsDetails; }
    QWidget* tsAttachments() const { return FtsAttachments; }
    QWidget* tsRecurrence() const { return FtsRecurrence; }
    QWidget* tsComment() const { return FtsComment; }
    QWidget* tsSubtasks() const { return FtsSubtasks; }
    // The page is in the tab row.
    bool PageVisible(QWidget* APage) const;
    QWidget* pnlRecurrenceInfo() const { return FpnlRecurrenceInfo; }
    QLabel* lblRecurrenceInfoTitle() const { return FlblRecurrenceInfoTitle; }
    QLabel* lblRecurrenceInfo() const { return FlblRecurrenceInfo; }
    QWidget* pnlDueInfo() const { return FpnlDueInfo; }
    QLabel* lblDueInfo() const { return FlblDueInfo; }
    QLineEdit* edtContent() const { return FedtContent; }
    TqvCxDateEdit* edtStartDate() const { return FedtStartDate; }
    TqvCxDateEdit* edtEndDate() const { return FedtEndDate; }
    QComboBox* cbState() const { return FcbState; }
    QComboBox* cbCompletionPercent() const { return FcbCompletionPercent; }
    QComboBox* cbPriority() const { return FcbPriority; }
    QComboBox* cbLabel() const { return FcbLabel; }
    QCheckBox* cbRemindFlag() const { return FcbRemindFlag; }
    QComboBox* cbRemindBeforeKind() const { return FcbRemindBeforeKind; }
    QComboBox* cbRemindBeforeTimeAmount() const { return FcbRemindBeforeTimeAmount; }
    QComboBox* cbRemindBeforeTimeUnit() const { return FcbRemindBeforeTimeUnit; }
    TqvCxDateEdit* edtRemindDate() const { return FedtRemindDate; }
    QComboBox* cbRemindTime() const { return FcbRemindTime; }
    QPushButton* btnRemindSoundFile() const { return FbtnRemindSoundFile; }
    QToolButton* peAttendees() const { return FpeAttendees; }
    QListWidget* clbAttendees() const { return FclbAttendees; }
    TqvDBRichViewEdit* edtComment1() const { return FedtComment1; }
    TqvDBRichViewEdit* edtComment2() const { return FedtComment2; }
    TqvCxDateEdit* edtDateCompleted() const { return FedtDateCompleted; }
    QLineEdit* edtTotalWork() const { return FedtTotalWork; }
    QLineEdit* edtActualWork() const { return FedtActualWork; }
    QLineEdit* edtMileage() const { return FedtMileage; }
    QLineEdit* edtBillingInformation() const { return FedtBillingInformation; }
    QLineEdit* edtCompany() const { return FedtCompany; }
    QCheckBox* cbRecurrenceFlag() const { return FcbRecurrenceFlag; }
    TRecurrenceSettingFrame* RecurrenceSettingFrame() const { return FRecurrenceSettingFrame; }
    TSubtasksFrame* SubtasksFrame() const { return FSubtasksFrame; }
    TEventTaskAttachmentFrame* AttachmentFrame() const { return FAttachmentFrame; }
    QAction* actRemindSoundFile() const { return FactRemindSoundFile; }
    QAction* actSkipOneOccurrence() const { return FactSkipOneOccurrence; }
    QAction* actEditLabels() const { return FactEditLabels; }

    // ---- What the user does (tests drive the editor through them)
    void SetRemindFlag(bool AValue);
    void SetRemindKind(TRemindType AKind);
    void SetRemindAmountText(const QString& AText);
    void SetRemindUnit(TTimeUnit AUnit);
    void SetRemindDateValue(TDateTime ADate);
    void SetRemindTimeText(const QString& AText);
    void SetStartDateValue(TDateTime ADate);
    void SetEndDateValue(TDateTime ADate);
    void SetRecurrenceFlag(bool AValue);
    void SetWorkText(QLineEdit* ABox, const QString& AText);
    // The users ticked as attendees (their keys).
    TIntegerDynArray CheckedAttendees() const;
    void SetAttendeeChecked(int32_t AUserID, bool AChecked);

    // ---- Overrides of the editor base
    void ConfigByInfoClass() override;
    void InitOnChangedEvents(TOnChangedEventManager& AManager) override;
    void ShowAllFieldsFrame() override;
    void AddCustomFieldsPane() override;
    void ReleaseInfoObjectLinks() override { FTask = nullptr; }
    void DoCheckData() override;
    void PostEditValues() override;
    bool IsOtherDataModified() override;
    void AfterSave() override;
    void UpdateCaption() override;
    void ApplyUserRights() override;
    QWidget* GetFirstFocusControl() override;
    QList<TqvDBRichViewEdit*> GetDBRichViewEdits() override;
    void CloseDialogs() override;
    // The label list on a label change; the work texts on a task-options change.
    void OptionsModified(TOptionsKinds AModifiedOptionsKinds) override;

private:
    void BuildControls();
    void FillLists();
    // Algorithm steps
    void LoadBoundControls();
    void LoadUnboundControls();
    void LoadReminderRow();
    void UpdateReminderRowState();
    void LayoutReminderRow();
    void StoreReminderRow();
    void AutoSetRemindKind();
    void AutoSetRemindDate();
    void LoadAttendees();
    void StoreAttendees();
    void UpdateAttendeesText();
    void UpdateAttendeesVisibility();
    void EnsureRecurrenceSettingFrame();
    // Loads the frame with a new series from the task's dates.
    void LoadDefaultRecurrence();
    void StoreRecurrence();
    void UpdateRecurrenceInfo();
    void UpdateDueInfo();
    void LayoutInfoStrips();
    void UpdateSubtasksPage();
    void UpdateSkipOneOccurrence();
    void LoadWorkBoxes();
    void StoreWorkBox(QLineEdit* ABox);
    void PageChanging(int AFrom, int ATo);
    bool CanEditTask() const;
    // Writes a field when the value differs (the record goes into edit).
    void WriteField(const QString& AFieldName, const QVariant& AValue);
    // The box's edit ended: the text the user typed since the box last showed
    // the record is written into the text field when it differs from the
    // field's text (a null field reads as empty).
    void WriteText(const QString& AFieldName, QLineEdit* ABox);
    // The lead time's amount box ended an edit: a text other than the one
    // shown is the amount the user chose.
    void RemindAmountEntered();

    TTask* FTask = nullptr;
    TRecurrenceSettingFrame* FRecurrenceSettingFrame = nullptr;
    TEventTaskAttachmentFrame* FAttachmentFrame = nullptr;
    TSubtasksFrame* FSubtasksFrame = nullptr;
    bool FCustomRemindTime = false;
    TRemindType FOldDefaultRemindType = TRemindType::rtNoRemind;
    bool FRemindBeforeTimeAmountHasChanged = false;
    // the amount text the reminder row last showed from the record
    QString FRemindAmountShown;
    bool FLoading = false;
    int FCurrentPage = 0;

    QTabWidget* FpcMain;
    QWidget* FtsGeneral;
    QWidget* FtsDetails;
    QWidget* FtsAttachments;
    QWidget* FtsRecurrence;
    QWidget* FtsComment;
    QWidget* FtsSubtasks;
    QWidget* FpnlRecurrenceInfo;
    QLabel* FlblRecurrenceInfoTitle;
    QLabel* FlblRecurrenceInfo;
    QWidget* FpnlDueInfo;
    QLabel* FlblDueInfo;
    QFrame* FbvlInfo;
    QLineEdit* FedtContent;
    TqvCxDateEdit* FedtStartDate;
    TqvCxDateEdit* FedtEndDate;
    QComboBox* FcbState;
    QComboBox* FcbCompletionPercent;
    QComboBox* FcbPriority;
    QComboBox* FcbLabel;
    QToolButton* FbtnEditLabels;
    QCheckBox* FcbRemindFlag;
    QComboBox* FcbRemindBeforeKind;
    QComboBox* FcbRemindBeforeTimeAmount;
    QComboBox* FcbRemindBeforeTimeUnit;
    TqvCxDateEdit* FedtRemindDate;
    QComboBox* FcbRemindTime;
    QPushButton* FbtnRemindSoundFile;
    QToolButton* FpeAttendees;
    QListWidget* FclbAttendees;
    TqvDBRichViewEdit* FedtComment1;
    TqvDBRichViewEdit* FedtComment2;
    TEditInfoAssociatedInfosFrame* FfraContactsCategories;
    TqvCxDateEdit* FedtDateCompleted;
    QLineEdit* FedtTotalWork;
    QLineEdit* FedtActualWork;
    QLineEdit* FedtMileage;
    QLineEdit* FedtBillingInformation;
    QLineEdit* FedtCompany;
    QCheckBox* FcbRecurrenceFlag;
    QWidget* FpnlRecurrenceSetting;
    QAction* FactRemindSoundFile;
    QAction* FactSkipOneOccurrence;
    QAction* FactEditLabels;
};
