/*
 * Lists due reminders and lets the user open, dismiss, snooze, complete or delete what they stand
 * for. The reminder manager drives the list through listener calls, alone or in batches; a batch
 * collects sorting, selection, showing, hiding and sounds in members and settles them once when
 * its outermost end is reached. Each row owns a snapshot of its reminder, and most commands copy
 * ids or values out of the selected snapshots before changing data, because a change can come back
 * through the listener and free rows. Sounds run through a queue that the player's finish callback
 * advances. Showing and hiding follow from whether the list has rows and wait while an external
 * update is open.
 */
#include "ReminderFrm.h"

#include "EditInfoForm.h"
#include "Event.h"
#include "EventItem.h"
#include "EventTaskUtils.h"
#include "Format.h"
#include "ImagesFrm.h"
#include "InfoTypes.h"
#include "Options.h"
#include "OptionsForms.h"
#include "QueryDeleteEventKind.h"
#include "Reminder.h"
#include "ReminderSoundPlayer.h"
#include "StringList.h"
#include "Task.h"
#include "UserRights.h"
#include "XoDataGateway.h"
#include "XoMultiLang.h"
#include "XoOpPrompts.h"
#include "XoTypes.h"
#include "qvDateUtils.h"
#include "qvImageList.h"
#include "qvUIUtils.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCollator>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Smallest width of the "Due in" column; ResizeColumns widens it when a text needs more.
constexpr int DueInColumnWidth = 130;
constexpr qint64 MsPerDay = 86400000;
constexpr qint64 MsPerYear = 31557600000; // 365.25 days
// Exactly a twelfth of MsPerYear, so what is left after taking out whole years can't hold twelve
// months.
constexpr qint64 MsPerMonth = 2629800000; // 30.4375 days

QString ActualFileIfExists(const QString& AName)
{
    // Gives an empty string both when the name can't be resolved and when the resolved file
    // doesn't exist, so callers need one isEmpty test to move on to their next choice.
    const QString file = TEventTaskUtils::GetActualRemindSoundFile(AName);
    return !file.isEmpty() && QFileInfo(file).isFile() ? file : QString();
}

// The part after the last folder separator, of either system.
QString BareFileName(const QString& APath)
{
    // Without a separator both searches give -1, so mid(0) returns the whole text. For
    // "C:\Sounds\bell.wav" the last separator is at 9 and mid(10) gives "bell.wav".
    const qsizetype slash = std::max(APath.lastIndexOf(u'/'), APath.lastIndexOf(u'\\'));
    return APath.mid(slash + 1);
}

QIcon KindIcon(TEventOrTaskType AType)
{
    // The image form may not exist; rows and labels then go without an icon. A kind other than
    // eottEvent gets the task icon.
    TImagesForm* images = TImagesForm::Instance();
    if (!images)
        return QIcon();
    const int index =
        AType == TEventOrTaskType::eottEvent ? TEvent::InfoClass()->ImageIndex() : TTask::InfoClass()->ImageIndex();
    return images->ilSmallMain()->Icon(index);
}

} // namespace

// A row of the list with its reminder's info; rows sort in the list's order.
class TReminderForm::TListItem : public QTreeWidgetItem {
public:
    TListItem() = default;
    // QTreeWidget's sort calls this, so the order comes from the snapshots and not from the column
    // texts. A row without a snapshot falls back to the text comparison of the base class.
    bool operator<(const QTreeWidgetItem& AOther) const override
    {
        const TRemindingItemInfo* mine = Info.get();
        // ItemInfo takes a non-const pointer but just reads the row, so the cast changes nothing
        // in the other item.
        const TRemindingItemInfo* other = TReminderForm::ItemInfo(const_cast<QTreeWidgetItem*>(&AOther));
        if (!mine || !other)
            return QTreeWidgetItem::operator<(AOther);
        return TReminderForm::lvDueListCompare(*mine, *other) < 0;
    }
    // Owned by the row: deleting or refilling the row frees the snapshot, and pointers handed out
    // by ItemInfo or SelectedInfos die with it.
    std::unique_ptr<TRemindingItemInfo> Info;
};

// ---- TRemindingItemInfo ---------------------------------------------------------------------------

int32_t TRemindingItemInfo::GetEventItemID(int32_t AEventID, TDateTime AScheduledTime)
{
    // NullID means there is no separate item for this occurrence. That is the result without a
    // scheduled time, for an event that is not stored, and for an occurrence that is not among the
    // event's special items.
    if (AScheduledTime == NullDateTime)
        return NullID;
    TDomainObjectPtr<TEvent> event = TEvent::Create(AEventID, false);
    if (event->IsNew() || !event->HasSpecialItem() || !event->ContainsSpecialItem(AScheduledTime))
        return NullID;
    TEventItem* item = event->GetSpecialItem(AScheduledTime);
    return item ? item->Key() : NullID;
}

// ---- TReminderForm --------------------------------------------------------------------------------

TReminderForm::TReminderForm(QWidget* AOwner, std::unique_ptr<IReminderSoundPlayer> APlayer)
    : TqvAppWindowBaseForm(AOwner), FPlayer(std::move(APlayer))
{
    setObjectName(QStringLiteral("ReminderForm"));
    setWindowTitle(QStringLiteral("Reminders"));
    // A caller can pass its own player; without one the form makes the standard player, so FPlayer
    // is set from here on.
    if (!FPlayer)
        FPlayer = std::make_unique<TReminderSoundPlayer>();
    // Chains the queue: when one sound ends, the next one starts. The destructor takes this
    // callback off again because it captures the form.
    FPlayer->OnFinished = [this] { PlayNextSound(); };

    FactOpen = MakeAction("actOpen", QStringLiteral("&Open Item"), &TReminderForm::actOpenExecute);
    FactClearReminding =
        MakeAction("actClearReminding", QStringLiteral("&Dismiss"), &TReminderForm::actClearRemindingExecute);
    FactClearAllReminding =
        MakeAction("actClearAllReminding", QStringLiteral("Dismiss &All"), &TReminderForm::actClearAllRemindingExecute);
    FactPause = MakeAction("actPause", QStringLiteral("&Snooze"), &TReminderForm::actPauseExecute);
    FactMarkAsCompleted =
        MakeAction("actMarkAsCompleted", QStringLiteral("&Mark Complete"), &TReminderForm::actMarkAsCompletedExecute);
    FactClose = MakeAction("actClose", QStringLiteral("&Close"), &TReminderForm::actCloseExecute);
    FactDelete = MakeAction("actDelete", QStringLiteral("D&elete"), &TReminderForm::actDeleteExecute);
    FactStopSound = MakeAction("actStopSound", QStringLiteral("Sto&p Sound"), &TReminderForm::actStopSoundExecute);

    FpmDueList = new QMenu(this);
    FpmDueList->setObjectName(QStringLiteral("pmDueList"));
    FpmDueList->addAction(FactOpen);
    FpmDueList->addAction(FactClearReminding);
    FpmDueList->addSeparator();
    FpmDueList->addAction(FactMarkAsCompleted);
    FpmDueList->addAction(FactDelete);
    FpmDueList->addSeparator();
    FpmDueList->addAction(FactClearAllReminding);

    FlblSelectionInfo = new QLabel(this);
    FlblSelectionInfo->setObjectName(QStringLiteral("lblSelectionInfo"));
    FimgEventTaskType = new QLabel(this);
    FimgEventTaskType->setObjectName(QStringLiteral("imgEventTaskType"));
    FimgEventTaskType->setFixedSize(16, 16);
    FlblContent = new QLabel(this);
    FlblContent->setObjectName(QStringLiteral("lblContent"));
    FlblEndTime = new QLabel(this);
    FlblEndTime->setObjectName(QStringLiteral("lblEndTime"));
    FlblPlace = new QLabel(this);
    FlblPlace->setObjectName(QStringLiteral("lblPlace"));

    FlvDueList = new QTreeWidget(this);
    FlvDueList->setObjectName(QStringLiteral("lvDueList"));
    FlvDueList->setColumnCount(2);
    FlvDueList->setHeaderLabels({QStringLiteral("Subject"), QStringLiteral("Due in")});
    FlvDueList->setRootIsDecorated(false);
    FlvDueList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FlvDueList->setSelectionBehavior(QAbstractItemView::SelectRows);
    FlvDueList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Sorting is done by explicit SortList calls, so a batch can fill many rows and sort once.
    FlvDueList->setSortingEnabled(false);
    FlvDueList->header()->setSectionsClickable(false);
    FlvDueList->header()->setStretchLastSection(false);
    FlvDueList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    FlvDueList->header()->setSectionResizeMode(1, QHeaderView::Fixed);
    FlvDueList->header()->resizeSection(1, DueInColumnWidth);
    FlvDueList->setContextMenuPolicy(Qt::CustomContextMenu);
    // The requested position is in viewport coordinates, so it is mapped through the viewport and
    // not through the tree widget, whose header would shift it.
    TUIUtils::ConnectGuarded(FlvDueList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& APos) { FpmDueList->popup(FlvDueList->viewport()->mapToGlobal(APos)); });
    TUIUtils::ConnectGuarded(FlvDueList, &QTreeWidget::itemSelectionChanged, this, [this] {
        UpdateDetailLabels();
        UpdateActions();
    });
    // Goes through the action, so a double click obeys the same enabled state as the button and
    // the menu.
    TUIUtils::ConnectGuarded(FlvDueList, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (FactOpen->isEnabled())
            FactOpen->trigger();
    });

    FbtnOpen = MakeButton("btnOpen", FactOpen);
    FbtnClear = MakeButton("btnClear", FactClearReminding);
    FbtnClearAll = MakeButton("btnClearAll", FactClearAllReminding);
    FbtnPause = MakeButton("btnPause", FactPause);
    FbtnStopSound = MakeButton("btnStopSound", FactStopSound);
    FbtnClose = MakeButton("btnClose", FactClose);
    // Stays hidden: the follow function in MakeButton leaves the visibility of this one button
    // alone.
    FbtnClose->setVisible(false);

    FlblPausePrompt = new QLabel(QStringLiteral("C&lick 'Snooze' to be reminded again in:"), this);
    FlblPausePrompt->setObjectName(QStringLiteral("lblPausePrompt"));
    FcbPauseTimeAmount = new QComboBox(this);
    FcbPauseTimeAmount->setObjectName(QStringLiteral("cbPauseTimeAmount"));
    // the amount typed is the one snoozed, whatever the list begins with
    TUIUtils::MakeTypedValueBox(FcbPauseTimeAmount);
    // one to five digits without a leading zero
    FcbPauseTimeAmount->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[1-9][0-9]{0,4}")), FcbPauseTimeAmount));
    FlblPausePrompt->setBuddy(FcbPauseTimeAmount);
    FcbPauseTimeUnit = new QComboBox(this);
    FcbPauseTimeUnit->setObjectName(QStringLiteral("cbPauseTimeUnit"));
    FcbAlwaysOnTop = new QCheckBox(QStringLiteral("Always on &top"), this);
    FcbAlwaysOnTop->setObjectName(QStringLiteral("cbAlwaysOnTop"));

    auto* details = new QGridLayout;
    details->addWidget(FimgEventTaskType, 0, 0, Qt::AlignTop);
    details->addWidget(FlblContent, 0, 1);
    details->addWidget(FlblEndTime, 1, 1);
    details->addWidget(FlblPlace, 2, 1);
    // Spans the same three rows and two columns as the detail labels. UpdateDetailLabels shows
    // either this text or the details, so they don't overlap.
    details->addWidget(FlblSelectionInfo, 0, 0, 3, 2, Qt::AlignLeft | Qt::AlignVCenter);
    details->setColumnStretch(1, 1);

    auto* commands = new QHBoxLayout;
    commands->addWidget(FbtnOpen);
    commands->addWidget(FbtnClear);
    commands->addStretch(1);
    commands->addWidget(FbtnClearAll);

    auto* snooze = new QGridLayout;
    snooze->addWidget(FlblPausePrompt, 0, 0, 1, 4);
    snooze->addWidget(FcbPauseTimeAmount, 1, 0);
    snooze->addWidget(FcbPauseTimeUnit, 1, 1);
    snooze->addWidget(FbtnPause, 1, 2);
    // right-aligned with Dismiss All, centred on Snooze
    snooze->addWidget(FcbAlwaysOnTop, 1, 3, Qt::AlignRight | Qt::AlignVCenter);
    snooze->setColumnStretch(3, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(FbtnStopSound);
    bottom->addStretch(1);
    bottom->addWidget(FbtnClose);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(details);
    layout->addWidget(FlvDueList, 1);
    layout->addLayout(commands);
    layout->addLayout(snooze);
    layout->addLayout(bottom);
    resize(460, 360);

    TOptions* options = TOptions::Sole();
    // Comes after resize so that bounds kept in the options can replace the default size.
    TOptionsForms::LoadFormBoundsByOptions(*options, this);
    ReadListFont();
    FillTimeUnitList();
    // Entries are found by the unit value stored as their data, so this does not depend on the
    // order or language of the list.
    FcbPauseTimeUnit->setCurrentIndex(FcbPauseTimeUnit->findData(static_cast<int>(TTimeUnit::tuMinute)));
    TUIUtils::ConnectGuarded(FcbPauseTimeUnit, &QComboBox::currentIndexChanged, this, [this] { cbPauseTimeUnitChange(); });
    // The unit was chosen before the signal was connected, so the amount list has to be filled by
    // a direct call.
    cbPauseTimeUnitChange();
    {
        const QSignalBlocker blocker(FcbAlwaysOnTop);
        FcbAlwaysOnTop->setChecked(options->RemindersWindowAlwaysOnTop());
    }
    ApplyStayOnTop(FcbAlwaysOnTop->isChecked());
    // Connected after the stored state is in the box, so restoring it does not write the option
    // back.
    TUIUtils::ConnectGuarded(FcbAlwaysOnTop, &QCheckBox::toggled, this, [this] { cbAlwaysOnTopClick(); });
    UpdateDetailLabels();
    UpdateActions();
    FlvDueList->setFocus();
    // Registered last, since the callbacks use the list, labels and actions built above.
    TReminderManager::RegisterListener(this);
    TOptionsNotificationMgr::Sole()->AttachObserver(this);
}

TReminderForm::~TReminderForm()
{
    // Sole(false) can give nullptr, so the bounds are saved just when the options still exist.
    if (TOptions* options = TOptions::Sole(false))
        TOptionsForms::SaveFormBoundsToOptions(*options, this);
    // Leaves the listener list before rows and pointers are cleared, so no reminder call reaches a
    // form that is being taken down.
    TReminderManager::UnregisterListener(this);
    if (TOptionsNotificationMgr* mgr = TOptionsNotificationMgr::Sole(false))
        mgr->DetachObserver(this);
    FSoundQueue.clear();
    // The callback goes before Stop, so an end of playback reported by Stop can't call into the
    // form.
    FPlayer->OnFinished = nullptr;
    FPlayer->Stop();
    // These point at rows without owning them, so they are reset before the list deletes the rows.
    FToBeSelectedItem = nullptr;
    FProcessedListItems.clear();
    FlvDueList->clear();
}

// Makes a named action owned by the form whose trigger runs the given member function. Buttons and
// menu entries share these actions, so enabling or hiding an action changes both.
QAction* TReminderForm::MakeAction(const char* AName, const QString& ACaption, void (TReminderForm::*AExecute)())
{
    auto* action = new QAction(ACaption, this);
    action->setObjectName(QLatin1String(AName));
    // An exception must not travel through Qt's signal delivery, so a failing command ends here
    // and is passed to the common handler.
    TUIUtils::ConnectGuarded(action, &QAction::triggered, this, [this, AExecute] {
        try {
            (this->*AExecute)();
        } catch (...) {
            TUIUtils::HandleException(std::current_exception());
        }
    });
    return action;
}

// Makes a button that mirrors its action: the follow function copies text, enabled state and
// visibility once now and again whenever the action reports a change. Change the action, not the
// button, or the next change overwrites it.
QPushButton* TReminderForm::MakeButton(const char* AName, QAction* AAction)
{
    auto* button = new QPushButton(AAction->text(), this);
    button->setObjectName(QLatin1String(AName));
    button->setAutoDefault(false);
    auto follow = [button, AAction] {
        button->setText(AAction->text());
        button->setEnabled(AAction->isEnabled());
        if (button->objectName() != QLatin1String("btnClose"))
            button->setVisible(AAction->isVisible());
    };
    follow();
    // The button is the context object, so the connection ends with it and the captured pointer is
    // not used afterwards.
    TUIUtils::ConnectGuarded(AAction, &QAction::changed, button, follow);
    TUIUtils::ConnectGuarded(button, &QPushButton::clicked, AAction, &QAction::trigger);
    return button;
}

// ---- Pure parts

QString TReminderForm::GetDueTimeInfo(TDateTime ADueTime, TDateTime ANow, bool AWholeDay)
{
    // Splits the distance between due time and now into years, months and days, or, below one
    // month, into days or hours and minutes. The sign is ignored until the end, where a past due
    // time gets the overdue wording.
    TXoRSStore* t = TXoRSStore::Sole();
    // The times count in days, so the difference is scaled to milliseconds. Rounding matters: one
    // hour as a fraction of a day may come out slightly short, and cutting it off would show 59
    // minutes.
    qint64 rest = std::llround(std::fabs(ADueTime - ANow) * MsPerDay);
    // For a distance of 400 days this gives 1 year and leaves 34.75 days, then 1 month and 4.3125
    // days, shown as 1 year, 1 month, 4 days. From one month up, hours are dropped.
    const qint64 years = rest / MsPerYear;
    rest -= years * MsPerYear;
    const qint64 months = rest / MsPerMonth;
    rest -= months * MsPerMonth;
    qint64 days = rest / MsPerDay;
    QString text;
    bool todayOrTomorrow = false;
    if (years == 0 && months == 0) {
        const qint64 fraction = rest - days * MsPerDay;
        qint64 hours = fraction / 3600000;
        qint64 minutes = (fraction - hours * 3600000) / 60000;
        // A whole-day item is compared by calendar date, so one due at midnight today still reads
        // as today at 15:00 and not as 15 hours overdue.
        if (AWholeDay) {
            const double dueDate = std::floor(ADueTime);
            const double nowDate = std::floor(ANow);
            if (dueDate == nowDate) {
                text = t->Today();
                todayOrTomorrow = true;
            } else if (dueDate == nowDate + 1) {
                text = t->Tomorrow();
                todayOrTomorrow = true;
            }
        }
        // a started day counts as a whole day
        if (days > 0 && (hours > 0 || minutes > 0)) {
            // Two days and three hours become three days. Leftover seconds alone don't round up,
            // because just hours and minutes are tested.
            hours = 0;
            minutes = 0;
            ++days;
        }
        // With 90 minutes left, hours is 1 and minutes 30, so the combined format is used. Under
        // one minute there is nothing to count, and the early return also skips the overdue
        // wording, so 30 seconds past due still reads as immediate.
        if (!todayOrTomorrow) {
            if (days > 0)
                text = Format(t->RemindDueTimeInfo_DayFmt(), days);
            else if (hours > 0 && minutes > 0)
                text = Format(t->RemindDueTimeInfo_HourMinuteFmt(), hours, minutes);
            else if (hours > 0)
                text = Format(t->RemindDueTimeInfo_HourFmt(), hours);
            else if (minutes > 0)
                text = Format(t->RemindDueTimeInfo_MinuteFmt(), minutes);
            else
                return t->RemindDueTimeInfo_Immediately();
        }
    } else if (years > 0 && months > 0 && days > 0) {
        text = Format(t->RemindDueTimeInfo_YearMonthDayFmt(), years, months, days);
    } else if (years > 0 && months > 0) {
        text = Format(t->RemindDueTimeInfo_YearMonthFmt(), years, months);
    } else if (years > 0 && days > 0) {
        text = Format(t->RemindDueTimeInfo_YearDayFmt(), years, days);
    } else if (months > 0 && days > 0) {
        text = Format(t->RemindDueTimeInfo_MonthDayFmt(), months, days);
    } else if (years > 0) {
        // Here months and days are zero, as the branches above took the other mixtures that
        // include years.
        text = Format(t->RemindDueTimeInfo_YearFmt(), years);
    } else {
        // At least one month is certain here: years is zero, and years and months both being zero
        // was handled first.
        text = Format(t->RemindDueTimeInfo_MonthFmt(), months);
    }
    // Wraps the finished text, so one format serves the whole range of distances. Today and
    // tomorrow are left as they are.
    if (!todayOrTomorrow && ADueTime < ANow)
        text = Format(t->RemindDueTimeInfo_AppendOverDueInfoFmt(), text);
    return text;
}

int TReminderForm::lvDueListCompare(const TRemindingItemInfo& AItem1, const TRemindingItemInfo& AItem2)
{
    // Earliest due first, then subject without regard to case, then record id, which keeps rows
    // with the same time and subject in a steady order.
    if (AItem1.DueTime != AItem2.DueTime)
        return AItem1.DueTime < AItem2.DueTime ? -1 : 1;
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const int bySubject = collator.compare(AItem1.Subject, AItem2.Subject);
    if (bySubject != 0)
        return bySubject < 0 ? -1 : 1;
    if (AItem1.InfoID != AItem2.InfoID)
        return AItem1.InfoID < AItem2.InfoID ? -1 : 1;
    return 0;
}

// Tries the name itself, then its bare file name (for a path whose folder does not exist here),
// then the default sound of the options, then Alarm.wav. The first existing file wins; an empty
// result means nothing is played.
QString TReminderForm::GetRemindSoundFile(const QString& ASoundName)
{
    QString file = ActualFileIfExists(ASoundName);
    if (file.isEmpty())
        file = ActualFileIfExists(BareFileName(TEventTaskUtils::GetActualRemindSoundFile(ASoundName)));
    if (file.isEmpty()) {
        if (TOptions* options = TOptions::Sole(false))
            file = ActualFileIfExists(options->DefaultRemindSoundFile());
    }
    if (file.isEmpty())
        file = ActualFileIfExists(QStringLiteral("Alarm.wav"));
    return file;
}

// ---- External updates

void TReminderForm::BeginUpdate()
{
    // Counts nested updates. While it is above zero DoShow and DoHide do nothing, though rows keep
    // changing.
    ++FUpdateCount;
}

void TReminderForm::EndUpdate()
{
    // The guard keeps an end without a begin from driving the count below zero, which would block
    // showing and hiding.
    if (FUpdateCount > 0)
        --FUpdateCount;
    if (FUpdateCount != 0)
        return;
    // At most one of the two acts: DoShow needs rows and DoHide needs an empty list. A window that
    // still has rows is shown even if it was closed during the update.
    DoShow();
    DoHide();
}

// Does nothing for an empty list or during an external update; EndUpdate makes up for the latter.
void TReminderForm::DoShow()
{
    if (FUpdateCount != 0 || FlvDueList->topLevelItemCount() == 0)
        return;
    TUIUtils::ShowForm(this);
    raise();
    activateWindow();
}

// Counterpart of DoShow: hides the window once the last row is gone.
void TReminderForm::DoHide()
{
    if (FUpdateCount != 0 || FlvDueList->topLevelItemCount() != 0)
        return;
    hide();
}

// ---- Listener

void TReminderForm::BeginProcessReminding()
{
    // A batch tells the list what is due now: rows that are neither added nor updated before the
    // matching end are removed. Calls may nest and must be paired.
    ++FInProcessingReminding;
    // A nested batch keeps what the outer one collected: its end acts for both.
    if (FInProcessingReminding == 1) {
        FToBeSelectedItem = nullptr;
        FToBePlayedSounds.clear();
        FDetermineIfShow = false;
        FDetermineIfHide = false;
        FNeedReSort = false;
        FProcessedListItems.clear();
    }
    // Keeps the list from repainting for each row; the outermost end turns painting on again.
    FlvDueList->setUpdatesEnabled(false);
}

void TReminderForm::EndProcessReminding()
{
    // An inner end just counts down; the work below is done once, by the outermost end.
    if (FInProcessingReminding > 0)
        --FInProcessingReminding;
    if (FInProcessingReminding != 0)
        return;
    // Runs backwards because FreeItem takes the row out and moves later rows up. With rows A, B
    // and C and a batch that touched A and C, B is freed here.
    for (int i = FlvDueList->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* item = FlvDueList->topLevelItem(i);
        if (!FProcessedListItems.contains(item)) {
            FreeItem(item);
            // an emptied list hides the window as a removal does
            FDetermineIfHide = true;
        }
    }
    FProcessedListItems.clear();
    // Sorted before anything is selected, so SelectIfNothingSelected scrolls to the row's final
    // place.
    if (FNeedReSort) {
        SortList();
        FNeedReSort = false;
    }
    FlvDueList->setUpdatesEnabled(true);
    ResizeColumns();
    if (FToBeSelectedItem)
        SelectIfNothingSelected(FToBeSelectedItem);
    FToBeSelectedItem = nullptr;
    UpdateActions();
    UpdateDetailLabels();
    // Either request is just a hint: DoShow and DoHide check the row count themselves, so a batch
    // that both added and removed rows ends in the state that fits the list.
    if (FDetermineIfShow)
        DoShow();
    if (FDetermineIfHide)
        DoHide();
    if (isVisible())
        FlvDueList->viewport()->update();
    // Left to the end, when list and window are up to date. The collected names are cleared before
    // playback starts.
    const QStringList sounds = FToBePlayedSounds;
    FToBePlayedSounds.clear();
    if (!sounds.isEmpty())
        PlaySounds(sounds);
}

// Adds a row without looking for one with the same key, so a reminder already listed must go
// through UpdateReminding; FindItem would find just the first of two.
void TReminderForm::AddReminding(TReminder* AReminder)
{
    auto* item = new TListItem;
    FlvDueList->addTopLevelItem(item);
    // The row is already in the tree, because outside a batch this call sorts the list with the
    // new row in it. The snapshot is set before that sort.
    FillItem(item, AReminder);
    const QString soundName = AReminder->RemindSoundFile();
    // Outside a batch the follow-up work is done at once; inside one it is noted in members for
    // EndProcessReminding.
    if (FInProcessingReminding == 0) {
        ResizeColumns();
        SelectIfNothingSelected(item);
        UpdateActions();
        UpdateDetailLabels();
        DoShow();
        if (!soundName.isEmpty()) {
            const QString file = GetRemindSoundFile(soundName);
            if (!file.isEmpty())
                PlaySounds({file});
        }
        return;
    }
    // Among the rows added in a batch, the one that sorts first becomes the candidate for
    // selection.
    if (!FToBeSelectedItem || lvDueListCompare(*ItemInfo(item), *ItemInfo(FToBeSelectedItem)) < 0)
        FToBeSelectedItem = item;
    FDetermineIfShow = true;
    if (!soundName.isEmpty()) {
        const QString file = GetRemindSoundFile(soundName);
        // Compared by resolved file, so ten reminders with the same alarm sound it once.
        if (!file.isEmpty() && !FToBePlayedSounds.contains(file))
            FToBePlayedSounds << file;
    }
}

// Refills the row of a listed reminder and ignores one that is not listed. It neither shows the
// window nor plays a sound.
void TReminderForm::UpdateReminding(TReminder* AReminder)
{
    QTreeWidgetItem* item = FindItem(AReminder->Key());
    if (!item)
        return;
    FillItem(item, AReminder);
    if (FInProcessingReminding == 0)
        UpdateDetailLabels();
}

void TReminderForm::RemoveReminding(TReminder* AReminder)
{
    QTreeWidgetItem* item = FindItem(AReminder->Key());
    if (!item)
        return;
    // FreeItem also drops the row from the batch members, so the end of the batch doesn't meet a
    // deleted pointer.
    FreeItem(item);
    if (FInProcessingReminding == 0) {
        UpdateActions();
        UpdateDetailLabels();
        DoHide();
    } else {
        FDetermineIfHide = true;
    }
}

void TReminderForm::ClearReminding()
{
    // Both members point at rows that clear is about to delete, so they are reset first.
    FToBeSelectedItem = nullptr;
    FProcessedListItems.clear();
    FlvDueList->clear();
    if (FInProcessingReminding == 0) {
        UpdateActions();
        UpdateDetailLabels();
        DoHide();
    } else {
        FDetermineIfHide = true;
    }
}

// Replaces the row's snapshot and texts with the reminder's present values. The cast relies on
// rows being TListItem objects, which holds because AddReminding is the one place that makes them.
void TReminderForm::FillItem(QTreeWidgetItem* AItem, TReminder* AReminder)
{
    auto* item = static_cast<TListItem*>(AItem);
    // Marks the row as still wanted; without this the end of the batch would free it.
    if (FInProcessingReminding > 0)
        FProcessedListItems.insert(item);
    // Has to be worked out before the snapshot is replaced, as it compares the old due time with
    // the new one. A new row has no snapshot and so needs sorting.
    const bool needReSort = !item->Info || item->Info->DueTime != AReminder->DueTime();
    auto info = std::make_unique<TRemindingItemInfo>();
    info->ReminderID = AReminder->Key();
    info->InfoTypeID = AReminder->InfoTypeID();
    info->InfoID = AReminder->InfoID();
    info->EventTaskType = AReminder->EventTaskType();
    info->Subject = AReminder->Content();
    info->Place = AReminder->Place();
    info->WholeDayFlag = AReminder->WholeDayFlag();
    info->ScheduledTime = AReminder->ScheduledTime();
    info->DueTime = AReminder->DueTime();
    if (info->EventTaskType == TEventOrTaskType::eottEvent)
        info->EventItemID = TRemindingItemInfo::GetEventItemID(info->InfoID, info->ScheduledTime);
    item->setText(0, info->Subject);
    // Measured from the moment of filling, so the text stays as it is until the row is filled
    // again.
    item->setText(1, GetDueTimeInfo(info->DueTime, Now(), info->WholeDayFlag));
    item->setIcon(0, KindIcon(info->EventTaskType));
    // Frees the former snapshot. Pointers obtained earlier for this row must not be used after
    // this.
    item->Info = std::move(info);
    if (!needReSort)
        return;
    if (FInProcessingReminding > 0)
        FNeedReSort = true;
    else
        SortList();
}

void TReminderForm::FreeItem(QTreeWidgetItem* AItem)
{
    // Removes both references before the delete. A pointer left in the set could later match a new
    // row at the same address and wrongly count it as processed.
    if (AItem == FToBeSelectedItem)
        FToBeSelectedItem = nullptr;
    FProcessedListItems.remove(AItem);
    // Deleting a tree item also takes it out of its tree.
    delete AItem;
}

void TReminderForm::SortList()
{
    // The column matters just for rows without a snapshot; filled rows are ordered by
    // lvDueListCompare, with the earliest due time on top.
    FlvDueList->sortItems(0, Qt::AscendingOrder);
}

void TReminderForm::ResizeColumns()
{
    // "Due in" is as wide as its widest text ("Overdue 11 hour(s) 30
    // minute(s)"), at least its usual width; the subject takes the rest
    QHeaderView* header = FlvDueList->header();
    // The size hint is public in the base class but protected in QTreeView, hence the base
    // pointer.
    const QAbstractItemView* list = FlvDueList;
    // The largest of three widths wins: with a text hint of 210 and a header hint of 60 the column
    // gets 210, and with a text hint of 90 it keeps 130.
    header->resizeSection(1, std::max({DueInColumnWidth, list->sizeHintForColumn(1), header->sectionSizeHint(1)}));
}

void TReminderForm::SelectIfNothingSelected(QTreeWidgetItem* AItem)
{
    // Leaves the user's own selection alone when new reminders arrive.
    if (!AItem || !FlvDueList->selectedItems().isEmpty())
        return;
    FlvDueList->setCurrentItem(AItem);
    AItem->setSelected(true);
    FlvDueList->scrollToItem(AItem);
}

TRemindingItemInfo* TReminderForm::ItemInfo(QTreeWidgetItem* AItem)
{
    // Gives nullptr for a null pointer, for a row of another type and for a row that is not filled
    // yet.
    auto* item = dynamic_cast<TListItem*>(AItem);
    return item ? item->Info.get() : nullptr;
}

QTreeWidgetItem* TReminderForm::FindItem(int32_t AReminderID) const
{
    for (int i = 0; i < FlvDueList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = FlvDueList->topLevelItem(i);
        if (TRemindingItemInfo* info = ItemInfo(item); info && info->ReminderID == AReminderID)
            return item;
    }
    return nullptr;
}

QList<int32_t> TReminderForm::ListedReminderIDs() const
{
    QList<int32_t> ids;
    // Counts on rows being filled, which AddReminding does right after adding one. The ids come in
    // list order, top to bottom.
    for (int i = 0; i < FlvDueList->topLevelItemCount(); ++i)
        ids << ItemInfo(FlvDueList->topLevelItem(i))->ReminderID;
    return ids;
}

QList<int32_t> TReminderForm::SelectedReminderIDs() const
{
    QList<int32_t> ids;
    for (TRemindingItemInfo* info : SelectedInfos())
        ids << info->ReminderID;
    return ids;
}

// The pointers belong to the rows and stay valid until a row is refilled or freed. Copy what is
// needed before doing something that can change reminders.
QList<TRemindingItemInfo*> TReminderForm::SelectedInfos() const
{
    QList<TRemindingItemInfo*> infos;
    for (int i = 0; i < FlvDueList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = FlvDueList->topLevelItem(i);
        if (item->isSelected())
            infos << ItemInfo(item);
    }
    return infos;
}

// ---- Labels and actions

void TReminderForm::UpdateDetailLabels()
{
    const QList<TRemindingItemInfo*> selected = SelectedInfos();
    TXoRSStore* t = TXoRSStore::Sole();
    // Exactly one selected row shows its details; none or several show the summary text in the
    // same place.
    if (selected.size() == 1) {
        const TRemindingItemInfo& info = *selected.first();
        FimgEventTaskType->setPixmap(KindIcon(info.EventTaskType).pixmap(16, 16));
        FlblContent->setText(info.Subject);
        // The whole part of the due time is the date and the fraction the time of day: 45000.75
        // gives the date of day 45000 and 18:00. A whole-day item leaves the time out.
        const QString due = info.WholeDayFlag ? TDateUtils::FormatLongDateIncludeDayName(info.DueTime)
                                              : TDateUtils::FormatLongDateIncludeDayName(std::floor(info.DueTime)) +
                                                    QLatin1Char(' ') + TDateUtils::FormatShortTime(info.DueTime);
        FlblEndTime->setText(Format(t->Reminder_EndTimeFmt(), due));
        FlblPlace->setText(Format(t->Reminder_PlaceFmt(), info.Place));
        FimgEventTaskType->setVisible(true);
        FlblContent->setVisible(true);
        FlblEndTime->setVisible(true);
        FlblPlace->setVisible(!info.Place.isEmpty());
        FlblSelectionInfo->setVisible(false);
        return;
    }
    FimgEventTaskType->setVisible(false);
    FlblContent->setVisible(false);
    FlblEndTime->setVisible(false);
    FlblPlace->setVisible(false);
    FlblSelectionInfo->setText(selected.isEmpty()
                                   ? t->Reminder_NoSelectReminding()
                                   : Format(t->Reminder_SelectMultiRemindingFmt(), static_cast<int>(selected.size())));
    FlblSelectionInfo->setVisible(true);
}

void TReminderForm::UpdateActions()
{
    const QList<TRemindingItemInfo*> selected = SelectedInfos();
    const bool any = !selected.isEmpty();
    const bool canEdit = TUserRights::CanEditData();
    FactOpen->setEnabled(any);
    FactClearReminding->setEnabled(any);
    FactPause->setEnabled(any);
    // Depends on the rows and not on the selection, so it has to be refreshed when rows come and
    // go.
    FactClearAllReminding->setEnabled(FlvDueList->topLevelItemCount() > 0);
    // The size test comes first because first() needs a non-empty list. The command is offered for
    // a single selected task and to a user who may edit data.
    FactMarkAsCompleted->setVisible(selected.size() == 1 &&
                                    selected.first()->EventTaskType == TEventOrTaskType::eottTask && canEdit);
    FactDelete->setVisible(canEdit);
    FactDelete->setEnabled(any);
}

// ---- Commands

void TReminderForm::actOpenExecute()
{
    for (TRemindingItemInfo* info : SelectedInfos()) {
        // The event item id leads to the separately stored occurrence when there is one; otherwise
        // it is NullID.
        if (info->EventTaskType == TEventOrTaskType::eottEvent)
            TEditInfoForms::Open(TEditInfoRequest::ForEdit(TEvent::InfoClass(), info->InfoID, info->EventItemID));
        else
            TEditInfoForms::Open(TEditInfoRequest::ForEdit(TTask::InfoClass(), info->InfoID));
    }
}

void TReminderForm::actClearRemindingExecute()
{
    // The rows go from the list as the reminders are dismissed.
    QList<int32_t> ids = SelectedReminderIDs();
    // Works on copied ids, since the snapshots are freed as rows go, and from the bottom of the
    // list up.
    for (auto it = ids.crbegin(); it != ids.crend(); ++it)
        TReminder::Dismiss(*it);
    actStopSoundExecute();
}

void TReminderForm::actClearAllRemindingExecute()
{
    if (!TXoOpPrompts::ConfirmDismissAllReminders())
        return;
    // Read after the user has answered, so it covers the rows listed at that moment.
    QList<int32_t> ids = ListedReminderIDs();
    for (auto it = ids.crbegin(); it != ids.crend(); ++it)
        TReminder::Dismiss(*it);
    actStopSoundExecute();
}

void TReminderForm::actPauseExecute()
{
    bool isNumber = false;
    // The box can be empty despite its validator. That fails to convert and counts as 0, and the
    // command returns without snoozing when the duration is not positive.
    int64_t amount = FcbPauseTimeAmount->currentText().trimmed().toLongLong(&isNumber);
    if (!isNumber)
        amount = 0;
    const auto unit = static_cast<TTimeUnit>(FcbPauseTimeUnit->currentData().toInt());
    const int64_t minutes = TEventTaskUtils::GetDurationMinutes(unit, amount);
    if (minutes <= 0)
        return;
    // Just an amount in minutes is remembered, as cbPauseTimeUnitChange offers the stored value
    // for that unit alone. The range test protects the narrowing cast.
    if (unit == TTimeUnit::tuMinute && minutes <= std::numeric_limits<int32_t>::max())
        TOptions::Sole()->SetReminderSnoozeMinutes(static_cast<int32_t>(minutes));
    QList<int32_t> ids = SelectedReminderIDs();
    // Taken once, so the selected reminders come back at the same moment. 90 minutes are 90 * 60 /
    // 86400 = 0.0625 of a day.
    const TDateTime remindTime = Now() + static_cast<double>(minutes) * 60 / 86400;
    for (auto it = ids.crbegin(); it != ids.crend(); ++it) {
        TDomainObjectPtr<TReminder> reminder = TReminder::Create(*it, true);
        // snoozed or dismissed meanwhile by this user's other program
        if (reminder->IsNew())
            continue;
        reminder->EnsureEditMode();
        reminder->SetRemindTime(remindTime);
        reminder->Save();
    }
    actStopSoundExecute();
}

void TReminderForm::actMarkAsCompletedExecute()
{
    // Record ids are copied first, because saving a task may change the rows whose snapshots are
    // being read.
    QList<int32_t> tasks;
    for (TRemindingItemInfo* info : SelectedInfos())
        if (info->EventTaskType == TEventOrTaskType::eottTask)
            tasks << info->InfoID;
    for (auto it = tasks.crbegin(); it != tasks.crend(); ++it) {
        TDomainObjectPtr<TTask> task = TTask::Create(*it, true);
        if (task->IsNew())
            continue;
        // a task the user may not change is left as it is (the user is told)
        if (!TUserRights::CanEditInfoObject(task.get(), true))
            continue;
        task->EnsureEditMode();
        task->SetState(TTaskState::tsCompleted);
        task->Save();
    }
    actStopSoundExecute();
}

void TReminderForm::actDeleteExecute()
{
    // Holds copies of what a deletion needs; the row and its snapshot may be gone by the time the
    // loop gets to it.
    struct TTarget {
        int32_t InfoTypeID;
        int32_t InfoID;
        TDateTime ScheduledTime;
    };
    QList<TTarget> targets;
    for (TRemindingItemInfo* info : SelectedInfos())
        targets.append({info->InfoTypeID, info->InfoID, info->ScheduledTime});
    for (auto it = targets.crbegin(); it != targets.crend(); ++it) {
        TInfoClass infoClass = TInfoTypeMgr::GetInfoClass(it->InfoTypeID);
        // An earlier round may have deleted the same record, as two selected reminders can belong
        // to one event; such a target is passed over.
        if (!infoClass || !TXoDataGateway::ContainsDomainObject(infoClass->DomainClass(), it->InfoID))
            continue;
        TDomainObjectPtr<> record = infoClass->DomainClass()->Create(it->InfoID, false);
        auto* infoObject = dynamic_cast<TInfoObject*>(record.get());
        if (!infoObject || record->IsNew())
            continue;
        auto* event = dynamic_cast<TEvent*>(record.get());
        // A recurring event asks whether to delete one occurrence or the whole series; other
        // records get a plain confirmation below.
        if (event && event->RecurrencePattern() != TRecurrencePattern::rpOnce) {
            switch (TQueryDeleteEventKindForm::Execute(event->DisplayName())) {
            case TDeleteEventKind::dekCancel:
                // Leaves just the switch: cancelling skips this record and the loop goes on to the
                // next one.
                break;
            case TDeleteEventKind::dekEventItem:
                event->EnsureEditMode();
                // The scheduled time identifies the occurrence to take out; the event itself stays
                // and is saved.
                event->DeleteItem(it->ScheduledTime);
                event->Save();
                break;
            case TDeleteEventKind::dekEvent:
                event->Delete();
                break;
            }
            // The question has been answered for this event, so the plain confirmation is skipped.
            continue;
        }
        if (TXoOpPrompts::ConfirmDeleteEventInReminder(infoObject->DisplayName()))
            record->Delete();
    }
    actStopSoundExecute();
}

void TReminderForm::actStopSoundExecute()
{
    // Emptied before Stop, so a finish reported by the player finds nothing more to start.
    FSoundQueue.clear();
    FPlayer->Stop();
}

void TReminderForm::actCloseExecute()
{
    close();
}

// ---- Sounds

void TReminderForm::PlaySounds(const QStringList& AFiles)
{
    // A new set replaces what is playing and what was waiting. With two files the first starts
    // here and the second when OnFinished calls PlayNextSound.
    FPlayer->Stop();
    FSoundQueue = AFiles;
    PlayNextSound();
}

void TReminderForm::PlayNextSound()
{
    // Ends the chain: after the last file the finish callback comes here once more and nothing
    // starts.
    if (FSoundQueue.isEmpty())
        return;
    FPlayer->Play(FSoundQueue.takeFirst());
}

// ---- Options, looks and language

void TReminderForm::FillTimeUnitList()
{
    // The list is rebuilt when the language changes, so the choice is kept by position. On the
    // first call there is no choice yet and the index is -1.
    const int index = FcbPauseTimeUnit->currentIndex();
    // Without the blocker, clearing and refilling would run cbPauseTimeUnitChange and overwrite
    // the amount the user has typed.
    const QSignalBlocker blocker(FcbPauseTimeUnit);
    TXoImageComboItems units;
    TEventTaskUtils::FillSelectionTimeUnitList(units);
    FcbPauseTimeUnit->clear();
    TImagesForm* images = TImagesForm::Instance();
    for (const TXoImageComboItem& unit : units.Items) {
        const QIcon icon = images && unit.ImageIndex >= 0 ? images->ilSmallMain()->Icon(unit.ImageIndex) : QIcon();
        FcbPauseTimeUnit->addItem(icon, unit.Description, static_cast<int>(unit.Value));
    }
    if (index >= 0 && index < FcbPauseTimeUnit->count())
        FcbPauseTimeUnit->setCurrentIndex(index);
}

// Offers the amounts that suit the chosen unit and replaces the typed amount with a default: the
// last remembered snooze for minutes, a fixed choice per unit otherwise.
void TReminderForm::cbPauseTimeUnitChange()
{
    const auto unit = static_cast<TTimeUnit>(FcbPauseTimeUnit->currentData().toInt());
    TStringList amounts;
    TEventTaskUtils::FillSelectionTimeAmountList(amounts, unit, false);
    FcbPauseTimeAmount->clear();
    FcbPauseTimeAmount->addItems(amounts.ToStringList());
    const int64_t amount = unit == TTimeUnit::tuMinute ? TOptions::Sole()->ReminderSnoozeMinutes()
                                                       : TEventTaskUtils::GetDefaultRemindPauseTimeAmount(unit);
    // Set as text, so a remembered amount that is not in the list still appears.
    FcbPauseTimeAmount->setEditText(QString::number(amount));
}

void TReminderForm::cbAlwaysOnTopClick()
{
    TOptions::Sole()->SetRemindersWindowAlwaysOnTop(FcbAlwaysOnTop->isChecked());
    ApplyStayOnTop(FcbAlwaysOnTop->isChecked());
}

void TReminderForm::ApplyStayOnTop(bool AOnTop)
{
    // Changing the flag hides a shown window, so an unchanged state is left alone.
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == AOnTop)
        return;
    // Read before the flag changes, as afterwards the window no longer counts as visible.
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, AOnTop);
    // changing the flags hides a shown window
    if (visible)
        show();
}

void TReminderForm::ReadListFont()
{
    // Starts from the list's present font and lets the options change it.
    TqvFont font{FlvDueList->font(), clWindowText};
    TOptionsForms::GetReminderListFont(*TOptions::Sole(), font);
    FlvDueList->setFont(font.Font);
}

void TReminderForm::OptionsModified(TOptionsKinds AModifiedOptionsKinds)
{
    if (AModifiedOptionsKinds.Contains(TOptionsKind::okFont))
        ReadListFont();
}

void TReminderForm::FontChanged()
{
    TqvAppWindowBaseForm::FontChanged();
    // Taken from the form's font after the base class has handled the change, so subject and
    // summary follow the new font and just the subject is bold.
    QFont bold = font();
    bold.setBold(true);
    FlblContent->setFont(bold);
    FlblSelectionInfo->setFont(font());
}

QWidget* TReminderForm::GetBarManager()
{
    return FpmDueList;
}

void TReminderForm::EndLocalize()
{
    TqvAppWindowBaseForm::EndLocalize();
    // These texts are put together in code, so they are built again in the new language.
    UpdateDetailLabels();
    FillTimeUnitList();
}

// The rows stay in the list, so the window comes back with them the next time DoShow runs.
void TReminderForm::closeEvent(QCloseEvent* AEvent)
{
    // Closing only hides the window (it lives as long as the program); the
    // event is accepted, so an end of session sees it closed.
    actStopSoundExecute();
    hide();
    AEvent->accept();
}

void TReminderForm::resizeEvent(QResizeEvent* AEvent)
{
    TqvAppWindowBaseForm::resizeEvent(AEvent);
    // The columns are fitted again after the base class has handled the new size.
    ResizeColumns();
}

#include "moc_ReminderFrm.cpp"
