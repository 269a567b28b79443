#pragma once

// The reminder window: the due reminders of the logged-in user, as the
// reminder manager announces them (it is the manager's listener). It shows
// itself and comes to the front when a reminder becomes due, hides itself
// when its list is empty, plays the reminders' sounds one after the other,
// and lets the user open, dismiss, snooze, complete or delete the reminded
// records. The program makes the one window; closing it hides it.

#include "EventTaskTypes.h"
#include "OptionsNotificationMgr.h"
#include "ReminderManager.h"
#include "ReminderSoundPlayer.h"
#include "qvBaseFrm.h"
#include "qvTypes.h"

#include <QSet>
#include <QStringList>
#include <QTreeWidgetItem>

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTreeWidget;
class TReminder;

// What a list row knows of its reminder.
class TRemindingItemInfo {
public:
    int32_t ReminderID = NullID;
    int32_t InfoTypeID = NullID;
    // The key of the reminded event or task.
    int32_t InfoID = NullID;
    TEventOrTaskType EventTaskType = TEventOrTaskType::eottNone;
    QString Subject;
    QString Place;
    bool WholeDayFlag = false;
    TDateTime ScheduledTime = NullDateTime;
    TDateTime DueTime = NullDateTime;
    // For an event reminder of an occurrence that was changed on its own: the
    // key of that changed occurrence; NullID otherwise.
    int32_t EventItemID = NullID;

    // The changed occurrence of the event at that time (the event read from
    // the open file); NullID when the event has none there or is gone.
    static int32_t GetEventItemID(int32_t AEventID, TDateTime AScheduledTime);
};

class TReminderForm : public TqvAppWindowBaseForm, public IReminderManagerListener, public IOptionsObserver {
    Q_OBJECT
public:
    // APlayer: the sounds' player (the Qt Multimedia one when none is given).
    explicit TReminderForm(QWidget* AOwner = nullptr, std::unique_ptr<IReminderSoundPlayer> APlayer = nullptr);
    ~TReminderForm() override;

    // ---- Pure parts
    // The "Due in" text of a reminder due at ADueTime, seen at ANow.
    static QString GetDueTimeInfo(TDateTime ADueTime, TDateTime ANow, bool AWholeDay);
    // The list's order: due time, then subject ignoring case, then record key.
    // Negative, zero or positive.
    static int lvDueListCompare(const TRemindingItemInfo& AItem1, const TRemindingItemInfo& AItem2);
    // The file a reminder's sound name plays: the name as the program finds
    // it, its bare file name in the sound folder, the default reminder sound
    // of the options, then "Alarm.wav"; empty when none of them exists.
    static QString GetRemindSoundFile(const QString& ASoundName);

    // ---- External updates (hold back showing and hiding)
    void BeginUpdate();
    void EndUpdate();

    // ---- IReminderManagerListener
    void BeginProcessReminding() override;
    void EndProcessReminding() override;
    void AddReminding(TReminder* AReminder) override;
    void RemoveReminding(TReminder* AReminder) override;
    void UpdateReminding(TReminder* AReminder) override;
    void ClearReminding() override;

    // ---- IOptionsObserver
    void OptionsModified(TOptionsKinds AModifiedOptionsKinds) override;

    // ---- Base form hooks
    void FontChanged() override;
    QWidget* GetBarManager() override;

    // ---- Commands
    void actOpenExecute();
    void actClearRemindingExecute();
    void actClearAllRemindingExecute();
    void actPauseExecute();
    void actMarkAsCompletedExecute();
    void actDeleteExecute();
    void actStopSoundExecute();
    void actCloseExecute();

    // ---- State and parts (tests and the end-to-end run)
    // The row's info; nullptr for no row.
    static TRemindingItemInfo* ItemInfo(QTreeWidgetItem* AItem);
    // The row of the reminder; nullptr when it is not listed.
    QTreeWidgetItem* FindItem(int32_t AReminderID) const;
    // The listed reminders' keys in list order.
    QList<int32_t> ListedReminderIDs() const;
    // The selected reminders' keys in list order.
    QList<int32_t> SelectedReminderIDs() const;
    // Sounds waiting for the one playing to end.
    const QStringList& QueuedSounds() const { return FSoundQueue; }
    IReminderSoundPlayer* Player() const { return FPlayer.get(); }
    int UpdateCount() const { return FUpdateCount; }
    int ProcessingCount() const { return FInProcessingReminding; }
    void UpdateActions();
    void UpdateDetailLabels();

    QTreeWidget* lvDueList() const { return FlvDueList; }
    QLabel* lblSelectionInfo() const { return FlblSelectionInfo; }
    QLabel* imgEventTaskType() const { return FimgEventTaskType; }
    QLabel* lblContent() const { return FlblContent; }
    QLabel* lblEndTime() const { return FlblEndTime; }
    QLabel* lblPlace() const { return FlblPlace; }
    QLabel* lblPausePrompt() const { return FlblPausePrompt; }
    QComboBox* cbPauseTimeAmount() const { return FcbPauseTimeAmount; }
    QComboBox* cbPauseTimeUnit() const { return FcbPauseTimeUnit; }
    QCheckBox* cbAlwaysOnTop() const { return FcbAlwaysOnTop; }
    QMenu* pmDueList() const { return FpmDueList; }
    QPushButton* btnOpen() const { return FbtnOpen; }
    QPushButton* btnClear() const { return FbtnClear; }
    QPushButton* btnClearAll() const { return FbtnClearAll; }
    QPushButton* btnPause() const { return FbtnPause; }
    QPushButton* btnStopSound() const { return FbtnStopSound; }
    QPushButton* btnClose() const { return FbtnClose; }
    QAction* actOpen() const { return FactOpen; }
    QAction* actClearReminding() const { return FactClearReminding; }
    QAction* actClearAllReminding() const { return FactClearAllReminding; }
    QAction* actPause() const { return FactPause; }
    QAction* actMarkAsCompleted() const { return FactMarkAsCompleted; }
    QAction* actClose() const { return FactClose; }
    QAction* actDelete() const { return FactDelete; }
    QAction* actStopSound() const { return FactStopSound; }

protected:
    void EndLocalize() override;
    void closeEvent(QCloseEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    class TListItem;

    QAction* MakeAction(const char* AName, const QString& ACaption, void (TReminderForm::*AExecute)());
    QPushButton* MakeButton(const char* AName, QAction* AAction);
    void FillItem(QTreeWidgetItem* AItem, TReminder* AReminder);
    void FreeItem(QTreeWidgetItem* AItem);
    void SortList();
    void ResizeColumns();
    void SelectIfNothingSelected(QTreeWidgetItem* AItem);
    void DoShow();
    void DoHide();
    void PlaySounds(const QStringList& AFiles);
    void PlayNextSound();
    void FillTimeUnitList();
    void cbPauseTimeUnitChange();
    void cbAlwaysOnTopClick();
    void ApplyStayOnTop(bool AOnTop);
    void ReadListFont();
    QList<TRemindingItemInfo*> SelectedInfos() const;

    std::unique_ptr<IReminderSoundPlayer> FPlayer;
    int FUpdateCount = 0;
    int FInProcessingReminding = 0;
    QTreeWidgetItem* FToBeSelectedItem = nullptr;
    QStringList FToBePlayedSounds;
    QSet<QTreeWidgetItem*> FProcessedListItems;
    bool FDetermineIfShow = false;
    bool FDetermineIfHide = false;
    bool FNeedReSort = false;
    QStringList FSoundQueue;

    QTreeWidget* FlvDueList;
    QLabel* FlblSelectionInfo;
    QLabel* FimgEventTaskType;
    QLabel* FlblContent;
    QLabel* FlblEndTime;
    QLabel* FlblPlace;
    QLabel* FlblPausePrompt;
    QComboBox* FcbPauseTimeAmount;
    QComboBox* FcbPauseTimeUnit;
    QCheckBox* FcbAlwaysOnTop;
    QMenu* FpmDueList;
    QAction* FactOpen;
    QAction* FactClearReminding;
    QAction* FactClearAllReminding;
    QAction* FactPause;
    QAction* FactMarkAsCompleted;
    QAction* FactClose;
    QAction* FactDelete;
    QAction* FactStopSound;
    QPushButton* FbtnOpen;
    QPushButton* FbtnClear;
    QPushButton* FbtnClearAll;
    QPushButton* FbtnPause;
    QPushButton* FbtnStopSound;
    QPushButton* FbtnClose;
};
