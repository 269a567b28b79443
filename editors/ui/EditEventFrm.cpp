/*
 * Edits an event, or a single occurrence of a repeating one, in a tabbed window. FEvent is the
 * loaded event and FEventItem the occurrence, if any; GetEventInfo and WorkingRecord prefer the
 * occurrence. ShowAllFieldsFrame loads the event, LoadInfo may then switch to an occurrence
 * through EditOccurrence, and both paths end in ShowRecord and UpdatePanels. A user's change goes
 * from the control's handler into the record, and the Show methods then put the record's values
 * back into the boxes. FEventsOff is a counter that silences those handlers while the form fills
 * its own controls, so each increment needs its decrement.
 */
#include "EditEventFrm.h"

#include "EditInfoAssociatedInfosFram.h"
#include "EventTaskAttachmentFram.h"
#include "InfoCustomFieldsFram.h"
#include "EventTaskSoundSettingFrm.h"
#include "LabelManagerFrm.h"
#include "RecurrenceSettingFrm.h"
#include "TimeComboBox.h"
#include "RichTextEdits.h"

#include "CustomFields.h"
#include "Event.h"
#include "EventGateway.h"
#include "EventItem.h"
#include "EventLabel.h"
#include "EventTaskLabelGatewayBase.h"
#include "EventTaskUtils.h"
#include "Exception.h"
#include "MRUItemsManager.h"
#include "Options.h"
#include "PriorityUtils.h"
#include "StringList.h"
#include "UserRights.h"
#include "XoDBFileBase.h"
#include "XoDataGateway.h"
#include "XoMultiLang.h"
#include "qvMultiLang.h"
#include "XoOpPrompts.h"
#include "qvDBColorImageComboBox.h"
#include "qvDBRichViewEdit.h"
#include "qvDataChecker.h"
#include "qvDateEdit.h"
#include "qvDateUtils.h"
#include "qvEventManager.h"
#include "qvUIUtils.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <cmath>
#include <initializer_list>
#include <limits>

namespace {

// The start and end names serve twice: for the change callbacks and, in FillCtrlFieldMap, to tie
// the date boxes to their columns.
const QString StartTimeField = QStringLiteral("C_StartTime");
const QString EndTimeField = QStringLiteral("C_EndTime");
const QString AllDayFlagField = QStringLiteral("C_AllDayFlag");
const QString RemindTypeField = QStringLiteral("C_RemindType");
const QString RecurrencePatternField = QStringLiteral("C_RecurrencePattern");
const QString PrivateField = QStringLiteral("C_Private");
const QString CommentField = QStringLiteral("C_Comment");

// Date-times count in days, so a minute is the fraction 1/1440.
constexpr TDateTime OneMinute = 1.0 / MinsPerDay;

bool IsNull(TDateTime AValue)
{
    return AValue == NullDateTime;
}

// The day of a date-time, safe against a fraction a hair below midnight.
TDateTime DayOf(TDateTime AValue)
{
    // Half a second is added before rounding down. 45000.999999, less than a tenth of a second
    // before midnight, counts as day 45001, while 23:59:59 still belongs to its own day.
    return std::floor(AValue + 0.5 * OneMinute / 60.0);
}

// Minutes since midnight, rounded to the whole minute.
int64_t MinuteOfDay(TDateTime AValue)
{
    // A value a hair below midnight lies just under the day DayOf gives, and its tiny negative
    // difference rounds to 0. 23:59:59 stays on its day and rounds up to 1440, so AtMidnight does
    // not take it for midnight.
    return std::llround((AValue - DayOf(AValue)) * MinsPerDay);
}

bool AtMidnight(TDateTime AValue)
{
    return MinuteOfDay(AValue) == 0;
}

// The minutes may run past the end of the day: 23:30 on day 45000 plus 60 gives 1410 + 60 = 1470,
// and 45000 + 1470/1440 is 00:30 on day 45001. Seconds in the given time are rounded away.
TDateTime AddMinutes(TDateTime AValue, int64_t AMinutes)
{
    // whole minutes, so that a sum of days and minutes lands on the minute
    return DayOf(AValue) + static_cast<double>(MinuteOfDay(AValue) + AMinutes) / MinsPerDay;
}

// Looks the text up in the language section TEditEventForm, with the caller's English text as the
// default. The language object must exist by then, as it is used without a test.
QString Text(const char* AName, const char* ADefault)
{
    return TqvMultiLang::Sole()->GetSectionValue(QStringLiteral("TEditEventForm"), QString::fromLatin1(AName),
                                                 QString::fromUtf8(ADefault));
}

// Keeps the selection by position, not by value, so it suits lists whose order stays the same when
// they are refilled. A position beyond the new end is not restored, as happens with the extra
// entry ShowDuration may have added.
void FillImageCombo(QComboBox* ACombo, const TXoImageComboItems& AItems)
{
    const int index = ACombo->currentIndex();
    ACombo->clear();
    for (const TXoImageComboItem& item : AItems.Items)
        ACombo->addItem(item.Description, QVariant::fromValue<qlonglong>(item.Value));
    if (AItems.DropDownRows > 0)
        ACombo->setMaxVisibleItems(AItems.DropDownRows);
    if (index >= 0 && index < ACombo->count())
        ACombo->setCurrentIndex(index);
}

// Keeps the selection by value, since labels can be added or removed between two fills. Signals
// are blocked so that clearing and refilling the box is not heard as a choice by the user.
void FillColorCombo(TqvDBColorImageComboBox* ACombo, const TXoImageComboItems& AItems)
{
    const QSignalBlocker block(ACombo);
    const QVariant value = ACombo->EditValue();
    ACombo->clear();
    for (const TXoImageComboItem& item : AItems.Items)
        ACombo->Properties()->AddItem(item.Description, item.Color, QVariant::fromValue<qlonglong>(item.Value), 0);
    if (AItems.DropDownRows > 0)
        ACombo->setMaxVisibleItems(AItems.DropDownRows);
    for (int i = 0; i < ACombo->count(); ++i)
        if (value.isValid() && ACombo->itemData(i).toLongLong() == value.toLongLong())
            ACombo->setCurrentIndex(i);
}

// Gives -1 when no item has the value. Passed on to setCurrentIndex, that leaves the box with
// nothing selected, and UnitOf then falls back to minutes.
int IndexOfValue(const QComboBox* ACombo, int64_t AValue)
{
    for (int i = 0; i < ACombo->count(); ++i)
        if (ACombo->itemData(i).toLongLong() == AValue)
            return i;
    return -1;
}

// The selected time unit (minute when none).
TTimeUnit UnitOf(const QComboBox* ACombo)
{
    const int index = ACombo->currentIndex();
    return index < 0 ? TTimeUnit::tuMinute : static_cast<TTimeUnit>(ACombo->itemData(index).toInt());
}

} // namespace

// ----- Construction

TEditEventForm::TEditEventForm()
{
    setObjectName(QStringLiteral("EditEventForm"));
    CreateControls();
    // Comes after CreateControls because it inserts its page into pcMain.
    AddCustomFieldsPane();
    TOptionsNotificationMgr::Sole()->AddOnOptionsModifiedEvent(TMethod(this, &TEditEventForm::OptionsModified));
    // Connections from the delete action to this form are cut before the new one is made.
    // Otherwise an earlier handler would run beside DeleteAndCloseEvent, which can delete a single
    // occurrence.
    actFileDelete->disconnect(this);
    TUIUtils::ConnectGuarded(actFileDelete, &QAction::triggered, this, &TEditEventForm::DeleteAndCloseEvent);
}

TEditEventForm::~TEditEventForm()
{
    if (TOptionsNotificationMgr* mgr = TOptionsNotificationMgr::Sole(false))
        mgr->RemoveOnOptionsModifiedEvent(TMethod(this, &TEditEventForm::OptionsModified));
    // An exception must not leave a destructor, so a failure while saving the places ends here.
    // The place in the box goes first, followed by the box's list without repeats: with "Office"
    // typed and "Home, Office" in the list, "Office, Home" is saved.
    try {
        QStringList locations;
        const QString place = edtPlace->currentText().trimmed();
        if (!place.isEmpty())
            locations << place;
        for (int i = 0; i < edtPlace->count(); ++i)
            if (!locations.contains(edtPlace->itemText(i)))
                locations << edtPlace->itemText(i);
        if (!locations.isEmpty())
            TMRUItemsManager::SaveMRULocations(locations, true);
    } catch (...) {
        TUIUtils::HandleException(std::current_exception());
    }
    FdsEventItem.SetDataSet(nullptr);
}

void TEditEventForm::Register()
{
    RegisterEditInfoForm(TEvent::InfoClass(), [] { return MakeEditInfoForm<TEditEventForm>(); });
}

void TEditEventForm::Unregister()
{
    UnRegisterEditInfoForm(TEvent::InfoClass());
}

TInfoClass TEditEventForm::GetInfoClass() const
{
    return TEvent::InfoClass();
}

// Adds the page at most once. If no custom-fields frame can be created, the empty page is deleted
// and tsCustomFields stays unset. The page goes in right after General and shifts the later ones,
// so other code must find pages by widget and not by a fixed index.
void TEditEventForm::AddCustomFieldsPane()
{
    if (tsCustomFields)
        return;
    auto* page = new QWidget;
    if (!CreateCustomFieldsFrame<TEvent>(page)) {
        delete page;
        return;
    }
    tsCustomFields = page;
    tsCustomFields->setObjectName(QStringLiteral("tsCustomFields"));
    auto* layout = new QVBoxLayout(tsCustomFields);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(CustomFieldsFrame());
    pcMain->insertTab(1, tsCustomFields,
                      TqvMultiLang::Sole()->GetSectionValue(QStringLiteral("TEditContactForm"), QStringLiteral("tsDetail"),
                                                            QStringLiteral("Details")));
}

// Builds the pages and connects the controls. The value handlers made here test both FEventsOff
// and FEvent or are called through such a test, so a signal that arrives while no event is loaded
// changes nothing.
void TEditEventForm::CreateControls()
{
    auto* outer = new QVBoxLayout(ClientArea());
    outer->setContentsMargins(6, 6, 6, 6);
    pcMain = new QTabWidget(ClientArea());
    pcMain->setObjectName(QStringLiteral("pcMain"));
    outer->addWidget(pcMain);

    // General
    tsGeneral = new QWidget;
    tsGeneral->setObjectName(QStringLiteral("tsGeneral"));
    auto* general = new QVBoxLayout(tsGeneral);

    pnlRecurrenceInfo = new QWidget(tsGeneral);
    pnlRecurrenceInfo->setObjectName(QStringLiteral("pnlRecurrenceInfo"));
    auto* recurrenceInfo = new QHBoxLayout(pnlRecurrenceInfo);
    recurrenceInfo->setContentsMargins(0, 0, 0, 0);
    lblRecurrenceInfoTitle = new QLabel(Text("lblRecurrenceInfoTitle", "Recurrence:"), pnlRecurrenceInfo);
    lblRecurrenceInfoTitle->setObjectName(QStringLiteral("lblRecurrenceInfoTitle"));
    lblRecurrenceInfo = new QLabel(pnlRecurrenceInfo);
    lblRecurrenceInfo->setObjectName(QStringLiteral("lblRecurrenceInfo"));
    lblRecurrenceInfo->setWordWrap(true);
    recurrenceInfo->addWidget(lblRecurrenceInfoTitle, 0, Qt::AlignTop);
    recurrenceInfo->addWidget(lblRecurrenceInfo, 1);
    general->addWidget(pnlRecurrenceInfo);

    pnlOverdueInfo = new QWidget(tsGeneral);
    pnlOverdueInfo->setObjectName(QStringLiteral("pnlOverdueInfo"));
    auto* overdue = new QHBoxLayout(pnlOverdueInfo);
    overdue->setContentsMargins(0, 0, 0, 0);
    lblOverdueInfo = new QLabel(Text("lblOverdueInfo", "Overdue"), pnlOverdueInfo);
    lblOverdueInfo->setObjectName(QStringLiteral("lblOverdueInfo"));
    QFont bold = font();
    bold.setBold(true);
    lblOverdueInfo->setFont(bold);
    overdue->addWidget(lblOverdueInfo);
    general->addWidget(pnlOverdueInfo);

    slGeneralInfo = new QFrame(tsGeneral);
    slGeneralInfo->setObjectName(QStringLiteral("slGeneralInfo"));
    slGeneralInfo->setFrameShape(QFrame::HLine);
    general->addWidget(slGeneralInfo);

    pnlGeneralInfo = new QWidget(tsGeneral);
    pnlGeneralInfo->setObjectName(QStringLiteral("pnlGeneralInfo"));
    auto* generalInfo = new QFormLayout(pnlGeneralInfo);
    generalInfo->setContentsMargins(0, 0, 0, 0);
    edtContent = new QLineEdit(pnlGeneralInfo);
    edtContent->setObjectName(QStringLiteral("edtContent"));
    // The property only names the column. The text itself is shown by ShowTexts and written by the
    // editingFinished handler further down; the place box works the same way.
    edtContent->setProperty("DataField", QStringLiteral("C_Subject"));
    edtPlace = new QComboBox(pnlGeneralInfo);
    edtPlace->setObjectName(QStringLiteral("edtPlace"));
    TUIUtils::MakeTypedValueBox(edtPlace);
    edtPlace->setProperty("DataField", QStringLiteral("C_Location"));
    generalInfo->addRow(Text("lblContent", "S&ubject:"), edtContent);
    generalInfo->addRow(Text("lblPlace", "&Location:"), edtPlace);
    general->addWidget(pnlGeneralInfo);

    pnlTimeInfo = new QWidget(tsGeneral);
    pnlTimeInfo->setObjectName(QStringLiteral("pnlTimeInfo"));
    auto* times = new QGridLayout(pnlTimeInfo);
    times->setContentsMargins(0, 0, 0, 0);
    auto makeTimeCombo = [this](const char* AName) {
        auto* combo = new TTimeComboBox(pnlTimeInfo);
        combo->setObjectName(QString::fromLatin1(AName));
        return combo;
    };
    edtStartDate = new TqvDateEdit(pnlTimeInfo);
    edtStartDate->setObjectName(QStringLiteral("edtStartDate"));
    cbStartTime = makeTimeCombo("cbStartTime");
    edtEndDate = new TqvDateEdit(pnlTimeInfo);
    edtEndDate->setObjectName(QStringLiteral("edtEndDate"));
    cbEndTime = makeTimeCombo("cbEndTime");
    cbWholeDayFlag = new QCheckBox(Text("cbWholeDayFlag", "&All day event"), pnlTimeInfo);
    cbWholeDayFlag->setObjectName(QStringLiteral("cbWholeDayFlag"));
    cbDuration = new QComboBox(pnlTimeInfo);
    cbDuration->setObjectName(QStringLiteral("cbDuration"));
    cbDuration->setMaxVisibleItems(12);
    auto* lblStart = new QLabel(Text("lblStartTime", "Sta&rt time:"), pnlTimeInfo);
    lblStart->setBuddy(edtStartDate);
    auto* lblEnd = new QLabel(Text("lblEndTime", "En&d time:"), pnlTimeInfo);
    lblEnd->setBuddy(edtEndDate);
    times->addWidget(lblStart, 0, 0);
    times->addWidget(edtStartDate, 0, 1);
    times->addWidget(cbStartTime, 0, 2);
    times->addWidget(cbWholeDayFlag, 0, 3);
    times->addWidget(lblEnd, 1, 0);
    times->addWidget(edtEndDate, 1, 1);
    times->addWidget(cbEndTime, 1, 2);
    times->addWidget(cbDuration, 1, 3);
    times->setColumnStretch(1, 1);
    // the rows keep their height while an all-day record hides the times
    for (QWidget* combo : std::initializer_list<QWidget*>{cbStartTime, cbEndTime, cbDuration}) {
        QSizePolicy policy = combo->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        combo->setSizePolicy(policy);
    }
    general->addWidget(pnlTimeInfo);

    pnlOtherInfo = new QWidget(tsGeneral);
    pnlOtherInfo->setObjectName(QStringLiteral("pnlOtherInfo"));
    auto* other = new QGridLayout(pnlOtherInfo);
    other->setContentsMargins(0, 0, 0, 0);
    cbRemindFlag = new QCheckBox(Text("cbRemindFlag", "Re&mind before:"), pnlOtherInfo);
    cbRemindFlag->setObjectName(QStringLiteral("cbRemindFlag"));
    cbRemindBeforeTimeAmount = new QComboBox(pnlOtherInfo);
    cbRemindBeforeTimeAmount->setObjectName(QStringLiteral("cbRemindBeforeTimeAmount"));
    TUIUtils::MakeTypedValueBox(cbRemindBeforeTimeAmount);
    // one to five digits
    cbRemindBeforeTimeAmount->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{1,5}")), cbRemindBeforeTimeAmount));
    cbRemindBeforeTimeUnit = new QComboBox(pnlOtherInfo);
    cbRemindBeforeTimeUnit->setObjectName(QStringLiteral("cbRemindBeforeTimeUnit"));
    actRemindSoundFile = new QAction(Text("actRemindSoundFile", "S&ound Setting..."), this);
    actRemindSoundFile->setObjectName(QStringLiteral("actRemindSoundFile"));
    TUIUtils::ConnectGuarded(actRemindSoundFile, &QAction::triggered, this, &TEditEventForm::actRemindSoundFileExecute);
    btnRemindSoundFile = new QToolButton(pnlOtherInfo);
    btnRemindSoundFile->setObjectName(QStringLiteral("btnRemindSoundFile"));
    btnRemindSoundFile->setDefaultAction(actRemindSoundFile);
    // The button opens a menu whose single entry is the check list itself. The button's own text
    // shows the names of the checked users, set by AttendeesChanged.
    peAttendees = new QToolButton(pnlOtherInfo);
    peAttendees->setObjectName(QStringLiteral("peAttendees"));
    peAttendees->setPopupMode(QToolButton::InstantPopup);
    peAttendees->setToolButtonStyle(Qt::ToolButtonTextOnly);
    peAttendees->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* attendeesMenu = new QMenu(peAttendees);
    clbAttendees = new QListWidget(attendeesMenu);
    clbAttendees->setObjectName(QStringLiteral("clbAttendees"));
    auto* attendeesAction = new QWidgetAction(attendeesMenu);
    attendeesAction->setDefaultWidget(clbAttendees);
    attendeesMenu->addAction(attendeesAction);
    peAttendees->setMenu(attendeesMenu);
    // itemChanged also fires when code sets a check mark, so code that fills or corrects the list
    // must hold FEventsOff above zero.
    TUIUtils::ConnectGuarded(clbAttendees, &QListWidget::itemChanged, this, [this] {
        if (FEventsOff == 0)
            clbAttendeesClickCheck();
    });
    cbLabel = new TqvDBColorImageComboBox(pnlOtherInfo);
    cbLabel->setObjectName(QStringLiteral("cbLabel"));
    // Only the column is fixed here. The data source comes in BindWorking, which can switch the
    // box between the event and an occurrence.
    cbLabel->SetDataField(QStringLiteral("C_LabelID"));
    actToolsEditLabels = new QAction(Text("actToolsEditLabels", "&Edit Labels..."), this);
    actToolsEditLabels->setObjectName(QStringLiteral("actToolsEditLabels"));
    TUIUtils::ConnectGuarded(actToolsEditLabels, &QAction::triggered, this, &TEditEventForm::actToolsEditLabelsExecute);
    btnEditLabels = new QPushButton(QStringLiteral("..."), pnlOtherInfo);
    btnEditLabels->setObjectName(QStringLiteral("btnEditLabels"));
    btnEditLabels->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The click goes through the action, so the button and the menu entry share one way to the
    // label manager.
    TUIUtils::ConnectGuarded(btnEditLabels, &QPushButton::clicked, actToolsEditLabels, &QAction::trigger);
    cbPriority = new TqvDBColorImageComboBox(pnlOtherInfo);
    cbPriority->setObjectName(QStringLiteral("cbPriority"));
    cbPriority->SetDataField(QStringLiteral("C_Priority"));
    // This box and edtComment2 on the Comment page edit the same column, and BindWorking gives
    // both the same data source.
    edtComment1 = CreateCommentBox(pnlOtherInfo, QStringLiteral("edtComment1"), CommentField);
    fraContactsCategories = TqvBaseFrame::Create<TEditInfoAssociatedInfosFrame>(pnlOtherInfo);
    fraContactsCategories->setObjectName(QStringLiteral("fraContactsCategories"));
    auto* lblLabel = new QLabel(Text("lblLabel", "La&bel:"), pnlOtherInfo);
    lblLabel->setBuddy(cbLabel);
    auto* lblPriority = new QLabel(Text("lblPriority", "&Importance:"), pnlOtherInfo);
    lblPriority->setBuddy(cbPriority);
    auto* lblComment = new QLabel(Text("lblComment", "Comment&:"), pnlOtherInfo);
    lblComment->setBuddy(edtComment1);
    other->addWidget(cbRemindFlag, 0, 0);
    other->addWidget(cbRemindBeforeTimeAmount, 0, 1);
    other->addWidget(cbRemindBeforeTimeUnit, 0, 2);
    other->addWidget(btnRemindSoundFile, 0, 3);
    other->addWidget(peAttendees, 0, 4);
    other->addWidget(lblLabel, 1, 0);
    other->addWidget(cbLabel, 1, 1, 1, 2);
    other->addWidget(btnEditLabels, 1, 3);
    other->addWidget(lblPriority, 2, 0);
    other->addWidget(cbPriority, 2, 1, 1, 2);
    other->addWidget(lblComment, 3, 0, Qt::AlignTop);
    other->addWidget(edtComment1, 3, 1, 1, 4);
    other->addWidget(fraContactsCategories, 4, 0, 1, 5);
    other->setRowStretch(3, 1);
    other->setColumnStretch(4, 1);
    general->addWidget(pnlOtherInfo, 1);

    // Attachments
    tsAttachment = new QWidget;
    tsAttachment->setObjectName(QStringLiteral("tsAttachment"));
    // The page starts with an empty layout; pcMainPageChanging puts the attachment frame into it
    // when the page is first entered.
    new QVBoxLayout(tsAttachment);

    // Recurrence
    tsRecurrence = new QWidget;
    tsRecurrence->setObjectName(QStringLiteral("tsRecurrence"));
    auto* recurrence = new QVBoxLayout(tsRecurrence);
    pnlRecurrenceFlag = new QWidget(tsRecurrence);
    pnlRecurrenceFlag->setObjectName(QStringLiteral("pnlRecurrenceFlag"));
    auto* flag = new QHBoxLayout(pnlRecurrenceFlag);
    flag->setContentsMargins(0, 0, 0, 0);
    cbRecurrenceFlag = new QCheckBox(Text("cbRecurrenceFlag", "T&his event recurs regularly"), pnlRecurrenceFlag);
    cbRecurrenceFlag->setObjectName(QStringLiteral("cbRecurrenceFlag"));
    flag->addWidget(cbRecurrenceFlag);
    recurrence->addWidget(pnlRecurrenceFlag);
    auto* settingClient = new QWidget(tsRecurrence);
    settingClient->setObjectName(QStringLiteral("pnlRecurrenceSettingClient"));
    auto* client = new QVBoxLayout(settingClient);
    client->setContentsMargins(0, 0, 0, 0);
    // Stays empty until GetRecurrenceSettingFrame creates the settings frame in it.
    pnlRecurrenceSetting = new QWidget(settingClient);
    pnlRecurrenceSetting->setObjectName(QStringLiteral("pnlRecurrenceSetting"));
    auto* setting = new QVBoxLayout(pnlRecurrenceSetting);
    setting->setContentsMargins(0, 0, 0, 0);
    client->addWidget(pnlRecurrenceSetting);
    recurrence->addWidget(settingClient, 1);

    // Comment
    tsComment = new QWidget;
    tsComment->setObjectName(QStringLiteral("tsComment"));
    auto* comment = new QVBoxLayout(tsComment);
    edtComment2 = CreateFullRichTextEdit(tsComment, QStringLiteral("edtComment2"), CommentField);
    // the attachments are the event's: an occurrence shares them
    edtComment2->SetAttachmentsDataSource(&DataSource());
    comment->addWidget(edtComment2);

    pcMain->addTab(tsGeneral, Text("tsGeneral", "General"));
    pcMain->addTab(tsAttachment, Text("tsAttachment", "Attachments"));
    pcMain->addTab(tsRecurrence, Text("tsRecurrence", "Recurrence"));
    pcMain->addTab(tsComment, Text("tsComment", "Comment"));

    // the Tools submenu gets the label manager
    if (QMenuBar* bar = findChild<QMenuBar*>())
        if (QMenu* tools = bar->findChild<QMenu*>(QStringLiteral("siTools")))
            tools->addAction(actToolsEditLabels);

    // change events of the controls
    auto whenOn = [this](void (TEditEventForm::*AHandler)()) {
        // The test runs when the signal arrives, not when the connection is made, so one wrapped
        // handler serves for each event loaded later.
        return [this, AHandler] {
            if (FEventsOff == 0 && FEvent)
                (this->*AHandler)();
        };
    };
    edtStartDate->OnDateChanged = [this](TqvDateEditBase*) {
        if (FEventsOff == 0 && FEvent)
            edtStartDatePropertiesEditValueChanged();
    };
    edtEndDate->OnDateChanged = [this](TqvDateEditBase*) {
        if (FEventsOff == 0 && FEvent)
            edtEndDatePropertiesEditValueChanged();
    };
    // a time box left with the time it showed entered nothing: the record
    // is not written (it would count as changed)
    TUIUtils::ConnectGuarded(cbStartTime, &TTimeComboBox::TimeEntered, this, [this] {
        if (FEventsOff == 0 && FEvent && cbStartTime->currentText() != FStartTimeShown)
            cbStartTimePropertiesEditValueChanged();
    });
    TUIUtils::ConnectGuarded(cbEndTime, &TTimeComboBox::TimeEntered, this, [this] {
        if (FEventsOff == 0 && FEvent && cbEndTime->currentText() != FEndTimeShown)
            cbEndTimePropertiesEditValueChanged();
    });
    TUIUtils::ConnectGuarded(cbDuration, &QComboBox::activated, this,
                             whenOn(&TEditEventForm::cbDurationPropertiesEditValueChanged));
    TUIUtils::ConnectGuarded(cbWholeDayFlag, &QCheckBox::toggled, this, [this](bool AChecked) {
        // Only the flag is written here. The change callback AllDayFlagChanged then adapts the
        // time boxes, the stored end and the reminder. The comparison avoids a write when the
        // record already has the value.
        if (FEventsOff == 0 && FEvent && GetEventInfo()->GetWholeDayFlag() != AChecked)
            GetEventInfo()->SetWholeDayFlag(AChecked);
    });
    TUIUtils::ConnectGuarded(cbRemindFlag, &QCheckBox::toggled, this,
                             whenOn(&TEditEventForm::cbRemindFlagPropertiesEditValueChanged));
    // the amount box left (or an amount picked: the box also says so when the
    // amount typed is one of its list's) with the amount it showed entered
    // nothing
    auto amountEntered = [this] {
        if (FEventsOff > 0 || !FEvent)
            return;
        TUIUtils::MarkEditWritten(cbRemindBeforeTimeAmount);
        // One entry can raise both activated and editingFinished. After the first, ShowReminder
        // has stored the shown amount, so the second finds no difference. Typing 007 writes 7 and
        // shows "7", which is then the text to compare with.
        if (cbRemindBeforeTimeAmount->currentText() != FRemindAmountShown)
            cbRemindBeforeTimeAmountPropertiesEditValueChanged();
    };
    TUIUtils::ConnectGuarded(cbRemindBeforeTimeAmount, &QComboBox::activated, this, amountEntered);
    TUIUtils::ConnectGuarded(cbRemindBeforeTimeAmount->lineEdit(), &QLineEdit::editingFinished, this, amountEntered);
    TUIUtils::ConnectGuarded(cbRemindBeforeTimeUnit, &QComboBox::activated, this,
                             whenOn(&TEditEventForm::cbRemindBeforeTimeUnitPropertiesEditValueChanged));
    TUIUtils::ConnectGuarded(cbRecurrenceFlag, &QCheckBox::toggled, this,
                             whenOn(&TEditEventForm::cbRecurrenceFlagPropertiesEditValueChanged));
    // what the user typed into the subject and the place is written when the
    // edit ends (the box left, Return, the window's commands posting the edit
    // values), a place also when it is picked from the list: a letter typed
    // and taken back writes nothing
    TUIUtils::ConnectGuarded(edtContent, &QLineEdit::editingFinished, this, [this] {
        if (FEventsOff > 0 || !FEvent || !edtContent->isModified())
            return;
        edtContent->setModified(false);
        if (GetEventInfo()->GetContent() != edtContent->text())
            GetEventInfo()->SetContent(edtContent->text());
    });
    // Does not ask whether the edit was modified, because a pick from the list need not count as
    // typing. The editingFinished handler makes that test itself before calling this.
    auto writePlace = [this] {
        edtPlace->lineEdit()->setModified(false);
        if (FEventsOff == 0 && FEvent && GetEventInfo()->GetPlace() != edtPlace->currentText())
            GetEventInfo()->SetPlace(edtPlace->currentText());
    };
    TUIUtils::ConnectGuarded(edtPlace->lineEdit(), &QLineEdit::editingFinished, this, [this, writePlace] {
        if (edtPlace->lineEdit()->isModified())
            writePlace();
    });
    TUIUtils::ConnectGuarded(edtPlace, &QComboBox::textActivated, this, writePlace);
    // leaving a page: the recurrence settings are checked first
    pcMain->tabBar()->installEventFilter(this);
    TUIUtils::ConnectGuarded(pcMain, &QTabWidget::currentChanged, this, [this](int AIndex) {
        if (FEventsOff > 0)
            return;
        // The tab has already changed when this signal comes, and FLastPage still names the page
        // that was left. A refusal therefore has to jump back, with the counter raised so that the
        // jump is not handled as another page change.
        if (!pcMainPageChanging(AIndex)) {
            ++FEventsOff;
            pcMain->setCurrentIndex(FLastPage);
            --FEventsOff;
            return;
        }
        FLastPage = pcMain->currentIndex();
        CloseDialogs();
    });
}

void TEditEventForm::InitOnChangedEvents(TOnChangedEventManager& AManager)
{
    TEditInfoBaseForm::InitOnChangedEvents(AManager);
    // The form's own handlers look at FEventsOff; the managed controls keep
    // their signals quiet while the base fills them.
    for (QObject* control : std::initializer_list<QObject*>{cbStartTime, cbEndTime, cbDuration, cbRemindFlag,
                                                            cbRemindBeforeTimeAmount, cbRemindBeforeTimeUnit,
                                                            cbRecurrenceFlag})
        AManager.AddObjectEvent(control);
}

void TEditEventForm::ConfigByInfoClass()
{
    TEditInfoBaseForm::ConfigByInfoClass();
    try {
        QStringList locations;
        TMRUItemsManager::LoadMRULocations(locations);
        // Adding the first item to an empty combo box changes its selection, which must not be
        // heard as an entry. If loading fails, the form goes on without the stored places.
        const QSignalBlocker block(edtPlace);
        edtPlace->addItems(locations);
    } catch (...) {
        TUIUtils::HandleException(std::current_exception());
    }
    actToolsEditLabels->setVisible(TUserRights::CanEditEventLabel());
    ++FEventsOff;
    FillLists();
    --FEventsOff;
    // The frame is created hidden and without its place in the page's layout. ShowAllFieldsFrame
    // uses it without a test, so this method has to run before an event is loaded.
    FAttachmentFrame = TqvBaseFrame::Create<TEventTaskAttachmentFrame>(this, tsAttachment);
    FAttachmentFrame->setObjectName(QStringLiteral("FAttachmentFrame"));
    FAttachmentFrame->hide();
    btnEditLabels->setText(QStringLiteral("..."));
}

// Both callers raise FEventsOff around this, as FillImageCombo does not block signals itself. The
// lists are cleared and built anew, so it can be called repeatedly.
void TEditEventForm::FillLists()
{
    TXoImageComboItems priorities;
    TPriorityUtils::FillPriorityList(priorities);
    FillColorCombo(cbPriority, priorities);
    for (TTimeComboBox* combo : {cbStartTime, cbEndTime})
        combo->FillTimes();
    TXoImageComboItems durations;
    TEventTaskUtils::FillDurationTimeList(durations);
    FillImageCombo(cbDuration, durations);
    TXoImageComboItems units;
    TEventTaskUtils::FillSelectionTimeUnitList(units);
    FillImageCombo(cbRemindBeforeTimeUnit, units);
    FillLabelList();
}

void TEditEventForm::FillLabelList()
{
    TXoImageComboItems labels;
    TEventTaskUtils::FillEventLabelList(labels);
    FillColorCombo(cbLabel, labels);
}

void TEditEventForm::UpdateCaption()
{
    TEditInfoBaseForm::UpdateCaption();
    ++FEventsOff;
    FillLists();
    --FEventsOff;
    // Refilling the lists removes a duration that ShowDuration had added for this event, so the
    // duration has to be shown again.
    if (FEvent) {
        UpdateRecurrenceInfo();
        ShowDuration();
    }
    ArrangeInfoPanels();
}

QList<TqvDBRichViewEdit*> TEditEventForm::GetDBRichViewEdits()
{
    return {edtComment1, edtComment2};
}

TDataCheckOptions TEditEventForm::GetCheckOptions()
{
    TDataCheckOptions options = TEditInfoBaseForm::GetCheckOptions();
    options.Include(TDataCheckOption::dcoMapFirst);
    return options;
}

void TEditEventForm::FillCtrlFieldMap(TCtrlFieldMap& AMap)
{
    TEditInfoBaseForm::FillCtrlFieldMap(AMap);
    // The date boxes are filled by code and not through a data field, so their columns have to be
    // named here.
    AMap.Add(edtStartDate, StartTimeField);
    AMap.Add(edtEndDate, EndTimeField);
}

// ----- The working record

IWritableEventInfo* TEditEventForm::GetEventInfo() const
{
    // The occurrence comes first, so code that goes through this method works for both cases. With
    // nothing loaded the result is null, which is why callers test FEvent beforehand.
    // WorkingRecord must make the same choice, or values and bindings would belong to different
    // records.
    if (FEventItem)
        return FEventItem;
    return FEvent;
}

TDomainObject* TEditEventForm::WorkingRecord() const
{
    if (FEventItem)
        return FEventItem;
    return FEvent;
}

TDataSet* TEditEventForm::WorkingDataSet() const
{
    TDomainObject* record = WorkingRecord();
    return record && record->DataHolder() ? record->DataHolder()->DataSet() : nullptr;
}

bool TEditEventForm::CanEdit() const
{
    // An occurrence has no rights of its own here: the event's rights decide for it as well.
    return FEvent && TUserRights::CanEditInfoObject(FEvent, false);
}

// Times, all-day flag and reminder are watched on either kind of record. The recurrence pattern
// and the private flag are watched on the event only, the latter just in network mode, where the
// attendee list can show. An occurrence is watched for its subject instead, because the caption
// has to follow it.
void TEditEventForm::RegisterWorkingHandlers(TDomainObject* ARecord, bool AEvent)
{
    ARecord->RegisterFieldOnChange(StartTimeField, TMethod(this, &TEditEventForm::StartOrEndTimeChanged));
    ARecord->RegisterFieldOnChange(EndTimeField, TMethod(this, &TEditEventForm::StartOrEndTimeChanged));
    ARecord->RegisterFieldOnChange(AllDayFlagField, TMethod(this, &TEditEventForm::AllDayFlagChanged));
    ARecord->RegisterFieldOnChange(RemindTypeField, TMethod(this, &TEditEventForm::RemindTypeChanged));
    if (AEvent) {
        ARecord->RegisterFieldOnChange(RecurrencePatternField, TMethod(this, &TEditEventForm::RecurrencePatternChanged));
        if (TXoDBFileBase::SoleInNetworkMode())
            ARecord->RegisterFieldOnChange(PrivateField, TMethod(this, &TEditEventForm::PrivateChanged));
    } else {
        // listeners hear a column under the data file's spelling of its name
        ARecord->AddFieldValueChangedListener(ARecord->FieldByName(QStringLiteral("C_Subject")).FieldName(),
                                              [this] { OccurrenceNameChanged(); });
    }
}

// Pointing FdsEventItem at the working record moves the label, importance and comment boxes over
// together. The groups strip and the attachments stay on DataSource(), which belongs to the event.
void TEditEventForm::BindWorking()
{
    WorkingRecord()->BindToDataSource(&FdsEventItem);
    cbLabel->SetDataSource(&FdsEventItem);
    cbPriority->SetDataSource(&FdsEventItem);
    edtComment1->SetDataSource(&FdsEventItem);
    edtComment2->SetDataSource(&FdsEventItem);
}

// ----- Loading

void TEditEventForm::ShowAllFieldsFrame()
{
    TEditInfoBaseForm::ShowAllFieldsFrame();
    // An earlier record may have left these disabled, through ApplyUserRights or, for the
    // recurrence box, GetRecurrenceSettingFrame. They are switched on first so that the steps
    // after it can restrict them for the new record.
    for (QWidget* control :
         std::initializer_list<QWidget*>{cbRemindFlag, cbRemindBeforeTimeAmount, cbRemindBeforeTimeUnit, cbRecurrenceFlag})
        control->setEnabled(true);
    // What belonged to the previous record goes before the new event is taken. Deleting the
    // settings frame makes sure that it is built again from the new event.
    FEventItem = nullptr;
    FScheduledTime = NullDateTime;
    FreeRecurrenceSettingFrame();
    FEvent = dynamic_cast<TEvent*>(InfoObject());
    if (!FEvent)
        return;
    RegisterWorkingHandlers(FEvent, true);
    BindWorking();
    fraContactsCategories->SetInfoObject(FEvent);
    fraContactsCategories->SetDataSource(&DataSource());
    FAttachmentFrame->Initialize(&DataSource());
    ShowRecord();
    UpdatePanels();
    // An amount equal to the unit's default counts as untouched, and a later change of unit then
    // replaces it with the new unit's default. Another amount is taken as chosen and is kept.
    const TTimeUnit unit = UnitOf(cbRemindBeforeTimeUnit);
    FRemindBeforeTimeAmountHasChanged =
        cbRemindBeforeTimeAmount->currentText() != QString::number(TEventTaskUtils::GetDefaultDurationTimeAmount(unit));
    // Two lead times are remembered, one for timed and one for all-day events. The event's own
    // value fills the one for its present mode and the options supply the other, or 0 without
    // options. AllDayFlagChanged switches between the two.
    TOptions* options = TOptions::Sole(false);
    if (FEvent->WholeDayFlag()) {
        FRemindBeforeMinutes = options ? options->DefaultRemindEventBeforeMinutes() : 0;
        FRemindAllDayBeforeMinutes = FEvent->RemindBeforeMinutes();
    } else {
        FRemindBeforeMinutes = FEvent->RemindBeforeMinutes();
        FRemindAllDayBeforeMinutes = options ? options->DefaultRemindAllDayEventBeforeMinutes() : 0;
    }
    // A new repeating event opens on the Recurrence page; otherwise a form left on Recurrence or
    // Attachments returns to General. FLastPage is set by hand because the page handler returns
    // early while the counter is raised.
    if (FEvent->IsNew() && FEvent->RecurrencePattern() != TRecurrencePattern::rpOnce) {
        ++FEventsOff;
        pcMain->setCurrentWidget(tsRecurrence);
        FLastPage = pcMain->currentIndex();
        --FEventsOff;
    } else if (pcMain->currentWidget() == tsRecurrence || pcMain->currentWidget() == tsAttachment) {
        ++FEventsOff;
        pcMain->setCurrentWidget(tsGeneral);
        FLastPage = pcMain->currentIndex();
        --FEventsOff;
    }
}

void TEditEventForm::LoadInfo(int32_t AFolderID, int32_t AInfoID, const TInitNewInfoObjectProc& AInitNewInfoObjectProc,
                              const QVariant& AExtData)
{
    TEditInfoBaseForm::LoadInfo(AFolderID, AInfoID, AInitNewInfoObjectProc, AExtData);
    // A valid double is taken as the scheduled time of the occurrence to edit; extra data of
    // another type is ignored and the event itself stays open. FEvent has to be set by the base
    // call before this test.
    if (FEvent && AExtData.isValid() && AExtData.typeId() == QMetaType::Double)
        EditOccurrence(AExtData.toDouble());
}

void TEditEventForm::EditOccurrence(TDateTime AScheduledTime)
{
    if (!FEvent)
        return;
    // Kept because AfterSave needs the time to open the same occurrence again and DeleteInfo needs
    // it to delete the right one.
    FScheduledTime = AScheduledTime;
    FEventItem = FEvent->EditSpecialItem(AScheduledTime);
    RegisterWorkingHandlers(FEventItem, false);
    BindWorking();
    // an occurrence shares the event's attachments: the frame keeps showing
    // the event's list (read-only while the occurrence is edited)
    FAttachmentFrame->Initialize(&DataSource());
    ShowRecord();
    UpdatePanels();
    RefreshCaption();
    // Setting the fields themselves read-only also covers controls that write through the data
    // source, not only those the form disables.
    if (!CanEdit())
        if (TDataSet* dataSet = WorkingDataSet())
            for (TField* field : dataSet->Fields())
                field->SetReadOnly(true);
}

void TEditEventForm::FreeRecurrenceSettingFrame()
{
    // Deleting a null pointer does nothing, so this can be called at any time. The cleared pointer
    // makes GetRecurrenceSettingFrame build a new frame when one is next needed.
    delete FRecurrenceSettingFrame;
    FRecurrenceSettingFrame = nullptr;
}

// ----- Showing the record

void TEditEventForm::ShowRecord()
{
    // The order matters at the end: the dates and times must be in their boxes and the recurrence
    // box must be set before ShowOrHideRecurrenceFrame, which reads the box and may build default
    // settings from those dates. FEvent must be loaded.
    ++FEventsOff;
    ShowTexts();
    ShowStart();
    ShowEnd();
    ShowReminder(GetEventInfo()->GetRemindBeforeMinutes());
    --FEventsOff;
    if (TXoDBFileBase::SoleInNetworkMode())
        FillAttendees();
    ++FEventsOff;
    ShowDuration();
    cbRecurrenceFlag->setChecked(FEvent->RecurrencePattern() != TRecurrencePattern::rpOnce);
    --FEventsOff;
    ShowOrHideRecurrenceFrame();
}

void TEditEventForm::ShowTexts()
{
    IWritableEventInfo* info = GetEventInfo();
    // Setting the text by code clears the edit's modified flag, so the handlers do not take the
    // loaded subject or place for something typed.
    edtContent->setText(info->GetContent());
    edtPlace->setEditText(info->GetPlace());
    cbWholeDayFlag->setChecked(info->GetWholeDayFlag());
}

void TEditEventForm::ShowTimes()
{
    ++FEventsOff;
    ShowStart();
    ShowEnd();
    --FEventsOff;
}

// Keeps the text it puts into the time box in FStartTimeShown. The TimeEntered handler compares
// with it, so leaving the box unchanged writes nothing. An event without a start shows an empty
// date and time.
void TEditEventForm::ShowStart()
{
    const TDateTime start = GetEventInfo()->GetStartTime();
    if (IsNull(start)) {
        edtStartDate->SetDateIsNull(true);
        FStartTimeShown.clear();
    } else {
        edtStartDate->SetDate(DayOf(start));
        FStartTimeShown = TDateUtils::FormatShortTime(start - DayOf(start));
    }
    // (a time the box shows already is not set again: it keeps its undo steps)
    if (cbStartTime->currentText() != FStartTimeShown)
        cbStartTime->setEditText(FStartTimeShown);
}

// Shows an all-day end as the last day, not as the stored midnight after it. With a start of 45000
// and an end of 45002 the box shows 45001. If the end is not on a later day than the start, the
// start's day is shown. ReadEnd does the reverse, and the two must stay matched.
void TEditEventForm::ShowEnd()
{
    IWritableEventInfo* info = GetEventInfo();
    const TDateTime start = info->GetStartTime();
    const TDateTime end = info->GetEndTime();
    if (IsNull(end)) {
        edtEndDate->SetDateIsNull(true);
        FEndTimeShown.clear();
    } else if (info->GetWholeDayFlag() && !IsNull(start) && AtMidnight(start) && AtMidnight(end)) {
        // the stored end is the midnight after the last day
        edtEndDate->SetDate(DayOf(end) > DayOf(start) ? DayOf(end) - 1 : DayOf(start));
        FEndTimeShown = TDateUtils::FormatShortTime(0);
    } else {
        edtEndDate->SetDate(DayOf(end));
        FEndTimeShown = TDateUtils::FormatShortTime(end - DayOf(end));
    }
    if (cbEndTime->currentText() != FEndTimeShown)
        cbEndTime->setEditText(FEndTimeShown);
}

void TEditEventForm::ShowDuration()
{
    if (!FEvent)
        return;
    IWritableEventInfo* info = GetEventInfo();
    // An end before the start gives a negative length, which is shown as 0.
    const int64_t minutes = std::max<int64_t>(0, TEventTaskUtils::GetDurationMinutes(info->GetStartTime(), info->GetEndTime()));
    const QSignalBlocker block(cbDuration);
    int index = IndexOfValue(cbDuration, minutes);
    // A length that is missing from the list, say 50 minutes, is appended so that the box can show
    // it. The entry stays until the list is filled again.
    if (index < 0) {
        cbDuration->addItem(TEventTaskUtils::GetDurationTimeDescription(minutes), QVariant::fromValue<qlonglong>(minutes));
        index = cbDuration->count() - 1;
    }
    cbDuration->setCurrentIndex(index);
}

void TEditEventForm::FillAmountList(int AUnit)
{
    TStringList amounts;
    TEventTaskUtils::FillSelectionTimeAmountList(amounts, static_cast<TTimeUnit>(AUnit), true);
    // the list the box holds already stays, and so do the box's text and its
    // undo steps
    bool same = cbRemindBeforeTimeAmount->count() == amounts.Count();
    for (int i = 0; same && i < amounts.Count(); ++i)
        same = cbRemindBeforeTimeAmount->itemText(i) == amounts[i];
    if (same)
        return;
    const QSignalBlocker block(cbRemindBeforeTimeAmount);
    // Emptying and refilling an editable combo box also changes its text, so the text is saved and
    // put back.
    const QString text = cbRemindBeforeTimeAmount->currentText();
    cbRemindBeforeTimeAmount->clear();
    for (int i = 0; i < amounts.Count(); ++i)
        cbRemindBeforeTimeAmount->addItem(amounts[i]);
    cbRemindBeforeTimeAmount->setEditText(text);
}

void TEditEventForm::ShowReminder(int64_t AMinutes)
{
    ++FEventsOff;
    // The signals are blocked because a toggled box would run WriteReminder, which ends by calling
    // this method again. The unit is selected before the amounts are filled, as the list depends
    // on it, and the amount's text goes in last so that the refill cannot replace it.
    const QSignalBlocker blockFlag(cbRemindFlag);
    const QSignalBlocker blockUnit(cbRemindBeforeTimeUnit);
    cbRemindFlag->setChecked(GetEventInfo()->GetRemindType() != TRemindType::rtNoRemind);
    TTimeUnit unit = TTimeUnit::tuMinute;
    int64_t amount = 0;
    TEventTaskUtils::ExtractDurationMinutes(AMinutes, unit, amount);
    cbRemindBeforeTimeUnit->setCurrentIndex(IndexOfValue(cbRemindBeforeTimeUnit, static_cast<int>(unit)));
    FillAmountList(static_cast<int>(unit));
    const QSignalBlocker blockAmount(cbRemindBeforeTimeAmount);
    FRemindAmountShown = QString::number(amount);
    if (cbRemindBeforeTimeAmount->currentText() != FRemindAmountShown)
        cbRemindBeforeTimeAmount->setEditText(FRemindAmountShown);
    --FEventsOff;
    UpdateRemindControlsEnabled();
}

// ----- Reading the times back

bool TEditEventForm::ParseTime(const QString& AText, TDateTime& ATime) const
{
    return TTimeComboBox::ParseTime(AText, ATime);
}

// An empty date stores an empty start and counts as success. A text that is no time gives false
// and leaves the record as it was, so the caller can show the old time again.
bool TEditEventForm::ReadStart()
{
    IWritableEventInfo* info = GetEventInfo();
    if (edtStartDate->DateIsNull()) {
        info->SetStartTime(NullDateTime);
        return true;
    }
    TDateTime time = 0;
    if (!ParseTime(cbStartTime->currentText(), time))
        return false;
    info->SetStartTime(DayOf(edtStartDate->Date()) + time);
    return true;
}

bool TEditEventForm::ReadEnd()
{
    IWritableEventInfo* info = GetEventInfo();
    if (edtEndDate->DateIsNull()) {
        info->SetEndTime(NullDateTime);
        return true;
    }
    TDateTime time = 0;
    if (!ParseTime(cbEndTime->currentText(), time))
        return false;
    // An all-day event stores the midnight after its last day: with 45001 in the box and a start
    // at midnight, 45002 is written. The start is read from the record, so a changed start has to
    // be written before this runs.
    const TDateTime start = info->GetStartTime();
    if (info->GetWholeDayFlag() && !IsNull(start) && AtMidnight(start) && time == 0)
        info->SetEndTime(DayOf(edtEndDate->Date()) + 1);
    else
        info->SetEndTime(DayOf(edtEndDate->Date()) + time);
    return true;
}

// ----- Change rules

void TEditEventForm::edtStartDatePropertiesEditValueChanged()
{
    cbStartTimePropertiesEditValueChanged();
}

void TEditEventForm::cbStartTimePropertiesEditValueChanged()
{
    if (!FEvent)
        return;
    IWritableEventInfo* info = GetEventInfo();
    // The length is measured before ReadStart overwrites the start, and the end then moves along
    // with it. An event from 10:00 to 11:30 lasts 90 minutes, so a new start of 14:00 moves the
    // end to 15:30. A missing start or end is left missing.
    const int64_t duration = TEventTaskUtils::GetDurationMinutes(info->GetStartTime(), info->GetEndTime());
    ++FEventsOff;
    if (ReadStart() && !IsNull(info->GetStartTime()) && !IsNull(info->GetEndTime()))
        info->SetEndTime(AddMinutes(info->GetStartTime(), duration));
    --FEventsOff;
    // a text that is no time is refused: the record's time shows again
    ShowTimes();
}

void TEditEventForm::edtEndDatePropertiesEditValueChanged()
{
    cbEndTimePropertiesEditValueChanged();
}

void TEditEventForm::cbEndTimePropertiesEditValueChanged()
{
    if (!FEvent)
        return;
    IWritableEventInfo* info = GetEventInfo();
    ++FEventsOff;
    // An end before the start pulls the start back to it instead of being refused: 10:00 to 11:00
    // with a new end of 09:00 becomes 09:00 to 09:00. A text that is no time changes nothing, and
    // ShowTimes brings the old one back.
    if (ReadEnd()) {
        const TDateTime start = info->GetStartTime();
        const TDateTime end = info->GetEndTime();
        if (!IsNull(start) && !IsNull(end) && end < start)
            info->SetStartTime(end);
    }
    ShowDuration();
    --FEventsOff;
    ShowTimes();
}

void TEditEventForm::cbDurationPropertiesEditValueChanged()
{
    if (!FEvent || cbDuration->currentIndex() < 0)
        return;
    IWritableEventInfo* info = GetEventInfo();
    ++FEventsOff;
    // The length is counted from the start, so an event without a start keeps its end as it is,
    // and the boxes are merely shown again.
    if (!IsNull(info->GetStartTime()))
        info->SetEndTime(AddMinutes(info->GetStartTime(), cbDuration->currentData().toLongLong()));
    --FEventsOff;
    ShowTimes();
}

// ----- Reminder

void TEditEventForm::WriteReminder()
{
    // Writes the check box, the amount and the unit together. An amount that is empty or no number
    // counts as 0. The result is also remembered for the present mode, timed or all-day, so it
    // returns when the all-day box is switched there and back.
    IWritableEventInfo* info = GetEventInfo();
    info->SetRemindType(cbRemindFlag->isChecked() ? TRemindType::rtBeforeStartTime : TRemindType::rtNoRemind);
    bool ok = false;
    int64_t amount = cbRemindBeforeTimeAmount->currentText().trimmed().toLongLong(&ok);
    if (!ok || amount < 0)
        amount = 0;
    const int64_t minutes = TEventTaskUtils::GetDurationMinutes(UnitOf(cbRemindBeforeTimeUnit), amount);
    info->SetRemindBeforeMinutes(minutes);
    if (cbWholeDayFlag->isChecked())
        FRemindAllDayBeforeMinutes = minutes;
    else
        FRemindBeforeMinutes = minutes;
    // The record's value is shown again, so the boxes hold the unit and amount that
    // ExtractDurationMinutes makes of the total.
    ShowReminder(info->GetRemindBeforeMinutes());
}

void TEditEventForm::cbRemindFlagPropertiesEditValueChanged()
{
    if (FEvent)
        WriteReminder();
}

void TEditEventForm::cbRemindBeforeTimeAmountPropertiesEditValueChanged()
{
    if (!FEvent)
        return;
    FRemindBeforeTimeAmountHasChanged = true;
    WriteReminder();
}

void TEditEventForm::cbRemindBeforeTimeUnitPropertiesEditValueChanged()
{
    if (!FEvent)
        return;
    const TTimeUnit unit = UnitOf(cbRemindBeforeTimeUnit);
    FillAmountList(static_cast<int>(unit));
    // An amount the user entered stays and takes the new unit, so 30 remains 30. An untouched one
    // becomes the default of the new unit. The amount has to be settled before WriteReminder,
    // which reads it from the box.
    if (!FRemindBeforeTimeAmountHasChanged) {
        const QSignalBlocker block(cbRemindBeforeTimeAmount);
        cbRemindBeforeTimeAmount->setEditText(QString::number(TEventTaskUtils::GetDefaultDurationTimeAmount(unit)));
    }
    WriteReminder();
}

// ----- Field handlers

void TEditEventForm::StartOrEndTimeChanged()
{
    UpdateOverdueInfo();
    ArrangeInfoPanels();
}

// Runs when the record's flag changes, whether the check box or AutoSetWholeDayFlag changed it.
// The box is therefore set from the record, with the counter raised so that it does not write the
// flag back.
void TEditEventForm::AllDayFlagChanged()
{
    UpdateOverdueInfo();
    ArrangeInfoPanels();
    ++FEventsOff;
    cbWholeDayFlag->setChecked(GetEventInfo()->GetWholeDayFlag());
    --FEventsOff;
    UpdateTimeCombosVisible();
    ++FEventsOff;
    // Showing the end and reading it back turns the stored end into the form of the new mode. An
    // event that starts and ends at midnight of day 45000 shows 45000 as its last day once the
    // flag is on, and ReadEnd then stores 45001, a full day.
    ShowEnd();
    ReadEnd();
    --FEventsOff;
    // the lead time shown for the new mode is the one the record keeps
    const int64_t minutes = GetEventInfo()->GetWholeDayFlag() ? FRemindAllDayBeforeMinutes : FRemindBeforeMinutes;
    if (GetEventInfo()->GetRemindBeforeMinutes() != minutes)
        GetEventInfo()->SetRemindBeforeMinutes(minutes);
    ShowReminder(minutes);
}

void TEditEventForm::RemindTypeChanged()
{
    UpdateRemindControlsEnabled();
}

void TEditEventForm::RecurrencePatternChanged()
{
    // The pattern decides all of these: only a one-time event can be overdue here or shows its
    // time panel, and only a repeating one shows the recurrence line.
    UpdateOverdueInfo();
    UpdateTimeInfoVisible();
    UpdateRecurrenceInfo();
    ArrangeInfoPanels();
}

void TEditEventForm::PrivateChanged()
{
    UpdateAttendeesVisible();
}

void TEditEventForm::OccurrenceNameChanged()
{
    RefreshCaption();
}

// ----- Panels

void TEditEventForm::UpdatePanels()
{
    UpdateAttendeesVisible();
    UpdateRecurrenceInfo();
    UpdateOverdueInfo();
    UpdateTimeInfoVisible();
    UpdateTimeCombosVisible();
    UpdateRemindControlsEnabled();
    UpdateOccurrenceRestrictions();
    // Has to come last, as it reads which notices the calls before it have shown or hidden.
    ArrangeInfoPanels();
}

void TEditEventForm::UpdateAttendeesVisible()
{
    // Attendees exist only for a shared event in network mode; a private event has none to choose,
    // and an occurrence does not offer the list.
    peAttendees->setVisible(FEvent && TXoDBFileBase::SoleInNetworkMode() && !FEvent->IsPrivate() && !IsEditingOccurrence());
}

void TEditEventForm::UpdateRecurrenceInfo()
{
    const bool recurs = FEvent && FEvent->RecurrencePattern() != TRecurrencePattern::rpOnce;
    pnlRecurrenceInfo->setVisible(recurs);
    if (!recurs)
        return;
    // An existing frame is used directly. GetRecurrenceSettingFrame would load default settings
    // into a hidden one, and the line would then describe those. A new frame starts hidden, so
    // ShowOrHideRecurrenceFrame has to bring it in line with the check box.
    TRecurrenceSettingFrame* frame = FRecurrenceSettingFrame;
    if (!frame) {
        frame = GetRecurrenceSettingFrame();
        ShowOrHideRecurrenceFrame();
    }
    lblRecurrenceInfo->setText(
        TXoRSStore::Sole()->FormatText(QStringLiteral("OccursFmt"), {frame->GetDescriptionOfRecurrenceInfo()}));
}

void TEditEventForm::UpdateOverdueInfo()
{
    bool overdue = false;
    // A repeating event as a whole is not marked overdue, but a single occurrence can be. The end
    // decides, or the start if there is no end; with neither, the notice stays hidden.
    if (FEvent && (IsEditingOccurrence() || FEvent->RecurrencePattern() == TRecurrencePattern::rpOnce)) {
        IWritableEventInfo* info = GetEventInfo();
        TDateTime reference = info->GetEndTime();
        if (IsNull(reference))
            reference = info->GetStartTime();
        if (!IsNull(reference)) {
            // An all-day event on day 45000 has 45001 as its stored end. One day is taken off, so
            // the event is overdue from day 45001 on and not a day later. Timed events are
            // compared to the present moment instead.
            if (info->GetWholeDayFlag())
                // the stored end of an all-day record is the midnight after its last day
                overdue = DayOf(Date()) > DayOf(reference) - (AtMidnight(reference) && !IsNull(info->GetEndTime()) &&
                                                                      info->GetEndTime() > info->GetStartTime()
                                                                  ? 1
                                                                  : 0);
            else
                overdue = Now() > reference;
        }
    }
    pnlOverdueInfo->setVisible(overdue);
}

void TEditEventForm::UpdateTimeInfoVisible()
{
    // A repeating event has its times in the recurrence settings, so the panel is hidden for it.
    // PostEditValues and AfterSave test whether this panel is hidden before they deal with the
    // times.
    pnlTimeInfo->setVisible(FEvent &&
                            (IsEditingOccurrence() || FEvent->RecurrencePattern() == TRecurrencePattern::rpOnce));
}

void TEditEventForm::UpdateTimeCombosVisible()
{
    const bool timed = FEvent && !GetEventInfo()->GetWholeDayFlag();
    cbStartTime->setVisible(timed);
    cbEndTime->setVisible(timed);
    cbDuration->setVisible(timed);
}

void TEditEventForm::UpdateRemindControlsEnabled()
{
    // The reminder check box is left out on purpose of this rule: it has to stay usable so that a
    // reminder can be switched on again. The attendee list is enabled and disabled together with
    // the reminder's controls.
    const bool enabled = FEvent && GetEventInfo()->GetRemindType() != TRemindType::rtNoRemind && CanEdit();
    cbRemindBeforeTimeAmount->setEnabled(enabled);
    cbRemindBeforeTimeUnit->setEnabled(enabled);
    actRemindSoundFile->setEnabled(enabled);
    peAttendees->setEnabled(enabled);
}

void TEditEventForm::UpdateOccurrenceRestrictions()
{
    // An occurrence shares folder, contacts, categories and attachments with its event, so the
    // commands and panes for these are closed while it is edited.
    const bool occurrence = IsEditingOccurrence();
    const bool canEdit = CanEdit();
    for (QAction* action : {actEditCopyTo, actEditFolder, actEditContact, actEditCategory, actEditAttachFile,
                            actEditAddLinkToFile})
        action->setEnabled(!occurrence);
    // Corrects what the loop has just enabled: the copy command also needs an event that is no
    // longer new.
    if (!occurrence && FEvent)
        actEditCopyTo->setEnabled(!FEvent->IsNew());
    fraContactsCategories->SetReadOnly(occurrence || !canEdit);
    FAttachmentFrame->SetReadOnly(occurrence || !canEdit);
    // the occurrence's own comment stays editable; the series' attachments not
    edtComment2->SetAttachmentsReadOnly(occurrence);
    // the event's own fields: an occurrence's save does not store them
    if (TInfoCustomFieldsFrameBase* pane = CustomFieldsFrame())
        pane->SetReadOnly(occurrence || !canEdit);
    // The index is looked up because the custom-fields page, when present, shifts the pages behind
    // it.
    const int index = pcMain->indexOf(tsRecurrence);
    pcMain->setTabVisible(index, !occurrence);
}

// Asks isHidden() and not isVisible(), which is false for child widgets as long as the window
// itself is not shown.
void TEditEventForm::ArrangeInfoPanels()
{
    // the layout stacks the panels; the separator shows under a visible notice
    slGeneralInfo->setVisible(!pnlRecurrenceInfo->isHidden() || !pnlOverdueInfo->isHidden());
    if (!pnlRecurrenceInfo->isHidden()) {
        // Limits the wrapped text to the room right of its title: in a panel 400 wide with the
        // label at 80 that is 400 - 80 - 8 = 312. The limit does not go below 50, and a width of
        // zero or less, as before the first layout, is ignored.
        const int width = pnlRecurrenceInfo->width() - lblRecurrenceInfo->x() - 8;
        if (width > 0)
            lblRecurrenceInfo->setMaximumWidth(std::max(width, 50));
    }
}

void TEditEventForm::resizeEvent(QResizeEvent* AEvent)
{
    TEditInfoBaseForm::resizeEvent(AEvent);
    if (!pnlRecurrenceInfo->isHidden())
        ArrangeInfoPanels();
}

// ----- Recurrence

TRecurrenceSettingFrame* TEditEventForm::GetRecurrenceSettingFrame()
{
    // A call can have a side effect: a frame that exists but is hidden gets the default settings
    // loaded again, built from the dates now in the boxes. Callers that only want to read the
    // present settings should use FRecurrenceSettingFrame.
    if (FRecurrenceSettingFrame) {
        if (FRecurrenceSettingFrame->isHidden())
            LoadDefaultRecurrence();
        return FRecurrenceSettingFrame;
    }
    pnlRecurrenceSetting->setUpdatesEnabled(false);
    pnlRecurrenceSetting->hide();
    FRecurrenceSettingFrame = TqvBaseFrame::Create<TRecurrenceSettingFrame>(pnlRecurrenceSetting);
    FRecurrenceSettingFrame->setObjectName(QStringLiteral("FRecurrenceSettingFrame"));
    pnlRecurrenceSetting->layout()->addWidget(FRecurrenceSettingFrame);
    FRecurrenceSettingFrame->SetEventOrTaskType(TEventOrTaskType::eottEvent);
    // The new frame stays hidden until the caller shows it. The panel is hidden and not repainted
    // meanwhile, so the half-built frame does not appear.
    FRecurrenceSettingFrame->hide();
    pnlRecurrenceSetting->show();
    pnlRecurrenceSetting->setUpdatesEnabled(true);
    if (FEvent->RecurrencePattern() != TRecurrencePattern::rpOnce) {
        FRecurrenceSettingFrame->LoadData(*FEvent);
        FRecurrenceSettingFrame->SetNewSeries(FEvent->IsNew());
    } else {
        LoadDefaultRecurrence();
    }
    // The recurrence is locked for an event the gateway knows as a contact's anniversary and for a
    // user who may not edit. A new event is not looked up.
    const bool anniversary = !FEvent->IsNew() && TEventGateway::IsAnniversaryEventForContact(FEvent->Key());
    if (anniversary || !CanEdit()) {
        cbRecurrenceFlag->setEnabled(false);
        TUIUtils::DisableControl(FRecurrenceSettingFrame, true, true);
    } else {
        cbRecurrenceFlag->setEnabled(true);
    }
    return FRecurrenceSettingFrame;
}

void TEditEventForm::LoadDefaultRecurrence()
{
    if (!FRecurrenceSettingFrame)
        return;
    std::unique_ptr<TRecurrenceInfo> info = std::make_unique<TRecurrenceInfo>();
    const bool startSet = !edtStartDate->DateIsNull();
    const bool endSet = !edtEndDate->DateIsNull();
    // the series starts on the day the user gave, and its defaults count
    // from there: a weekly series falls on that day's weekday, and the end
    // of its range lies the default number of weeks after it
    if (startSet)
        TRecurrenceInfo::SetAsDefault(*info, info->GetDurationMinutes(),
                                      DayOf(edtStartDate->Date()) + info->GetBeginTime());
    // An all-day series starts at midnight and lasts whole days, both end days included: from
    // 45000 to 45002 that is 3 days or 4320 minutes. The upper bound keeps the minutes within a
    // 32-bit integer. A missing date or an end before the start gives one day.
    if (cbWholeDayFlag->isChecked()) {
        info->SetBeginTime(0);
        int64_t days = 1;
        if (startSet && endSet) {
            const double count = DayOf(edtEndDate->Date()) - DayOf(edtStartDate->Date()) + 1;
            if (count >= 1 && count < static_cast<double>(std::numeric_limits<int32_t>::max()) / MinsPerDay)
                days = static_cast<int64_t>(count);
        }
        info->SetDurationMinutes(MinsPerDay * days);
    } else {
        TDateTime begin = 0;
        if (ParseTime(cbStartTime->currentText(), begin))
            info->SetBeginTime(begin);
        TDateTime end = 0;
        // 30 minutes apply when a date is missing or a time cannot be read. Otherwise the distance
        // between the boxes counts, whatever its sign: 9:00 to 10:15 on one day gives 75.
        int64_t duration = 30;
        if (startSet && endSet && ParseTime(cbStartTime->currentText(), begin) &&
            ParseTime(cbEndTime->currentText(), end))
            duration = std::llabs(std::llround(((DayOf(edtEndDate->Date()) + end) -
                                                (DayOf(edtStartDate->Date()) + begin)) *
                                               MinsPerDay));
        info->SetDurationMinutes(duration);
    }
    FRecurrenceSettingFrame->LoadData(*info);
    // the series starts now: the times the user enters are its own
    FRecurrenceSettingFrame->SetNewSeries(true);
}

void TEditEventForm::ShowOrHideRecurrenceFrame()
{
    // The call creates the frame if needed. Ticking the box again after it was cleared loads fresh
    // defaults, because the frame was hidden in between.
    if (cbRecurrenceFlag->isChecked())
        GetRecurrenceSettingFrame()->show();
    else if (FRecurrenceSettingFrame)
        FRecurrenceSettingFrame->hide();
}

void TEditEventForm::cbRecurrenceFlagPropertiesEditValueChanged()
{
    if (!FEvent)
        return;
    // Clearing the box turns the settings into a one-time event. The frame is still showing at
    // this point, since ShowOrHideRecurrenceFrame runs last, and that tells a real change from a
    // frame that was hidden already.
    if (!cbRecurrenceFlag->isChecked() && FRecurrenceSettingFrame && !FRecurrenceSettingFrame->isHidden()) {
        {
            ++FEventsOff;
            // Lowers the counter again when the block ends, even if SaveData throws.
            const TClosingCall eventsOn([this] { --FEventsOff; }, "hearing the controls again");
            TRecurrenceInfo info;
            FRecurrenceSettingFrame->SaveData(info);
            // The one-time event takes the first day and the begin time of the series, and its end
            // follows from the duration.
            const TDateTime start = DayOf(info.GetRecurrenceStartDate()) + info.GetBeginTime();
            FEvent->SetStartTime(start);
            FEvent->SetEndTime(AddMinutes(start, info.GetDurationMinutes()));
            FEvent->AutoSetWholeDayFlag();
        }
        ShowTimes();
        ++FEventsOff;
        cbWholeDayFlag->setChecked(FEvent->WholeDayFlag());
        --FEventsOff;
        UpdateTimeCombosVisible();
    }
    // The pattern itself is not changed here. The modified mark makes pcMainPageChanging call
    // SaveRecurrenceSetting, which sets it; PostEditValues calls that method as well.
    FEvent->SetModified(true);
    ShowOrHideRecurrenceFrame();
}

void TEditEventForm::SaveRecurrenceSetting()
{
    if (!FEvent || IsEditingOccurrence())
        return;
    if (cbRecurrenceFlag->isChecked() && FRecurrenceSettingFrame) {
        // If SaveData returns false, an event that was unmodified before is marked unmodified
        // again, so that only visiting the settings does not make it count as changed. An earlier
        // change keeps its mark.
        const bool wasModified = FEvent->Modified();
        if (FRecurrenceSettingFrame->SaveData(*FEvent))
            FEvent->AutoSetWholeDayFlag();
        else if (!wasModified)
            FEvent->SetModified(false);
    } else if (!cbRecurrenceFlag->isChecked() && FEvent->RecurrencePattern() != TRecurrencePattern::rpOnce) {
        // With the box cleared, a repeating event becomes a one-time event at this point and not
        // when the box is clicked.
        FEvent->SetRecurrencePattern(TRecurrencePattern::rpOnce);
    }
}

bool TEditEventForm::pcMainPageChanging(int ANewIndex)
{
    // The tab widget already shows the new page, so the page being left is known only from
    // FLastPage.
    QWidget* leaving = pcMain->widget(FLastPage);
    if (leaving == tsRecurrence && FEvent) {
        if (FRecurrenceSettingFrame && cbRecurrenceFlag->isChecked()) {
            // the frame shows why it refuses
            try {
                FRecurrenceSettingFrame->CheckData();
            } catch (const EAbort&) {
                return false;
            }
        }
        // The event is written only after its settings were checked and only if something changed.
        // The recurrence line and the time boxes are then brought up to date, as both may depend
        // on the settings.
        if (FEvent->Modified() || (FRecurrenceSettingFrame && FRecurrenceSettingFrame->Modified()))
            SaveRecurrenceSetting();
        UpdateRecurrenceInfo();
        ArrangeInfoPanels();
        ShowTimes();
    }
    QWidget* entering = pcMain->widget(ANewIndex);
    if (entering == tsAttachment && FAttachmentFrame) {
        // The frame is moved into the page once, on the first visit. setParent hides a widget, so
        // the show() after it is needed.
        if (!FAttachmentParented) {
            FAttachmentFrame->setParent(tsAttachment);
            tsAttachment->layout()->addWidget(FAttachmentFrame);
            FAttachmentParented = true;
        }
        FAttachmentFrame->show();
    }
    return true;
}

// ----- Attendees

void TEditEventForm::FillAttendees()
{
    // Setting the check marks fires itemChanged for each user; with the counter raised, the
    // button's text is built just once, at the end.
    ++FEventsOff;
    clbAttendees->clear();
    // The query sorts by the full name in capitals, or by the plain name where the full name is
    // empty. The item's text is chosen by the same rule, so the list appears in order.
    IDataSetSourcePtr rows = TUserGateway::FindActiveUsers(
        TqvDataSetType::dstReader,
        QStringLiteral("C_ID,C_Name,C_FullName,IIF(CHAR_LENGTH(C_FullName)>0,UPPER(C_FullName),UPPER(C_Name)) as "
                       "DisplayName"),
        QStringLiteral("DisplayName"));
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const int32_t id = rows->FieldByName(QStringLiteral("C_ID")).AsInteger();
        const QString fullName = rows->FieldByName(QStringLiteral("C_FullName")).AsString();
        auto* item = new QListWidgetItem(fullName.isEmpty() ? rows->FieldByName(QStringLiteral("C_Name")).AsString()
                                                            : fullName,
                                         clbAttendees);
        item->setData(Qt::UserRole, id);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(FEvent->UserIsAttendee(id) ? Qt::Checked : Qt::Unchecked);
    }
    --FEventsOff;
    AttendeesChanged();
}

void TEditEventForm::AttendeesChanged()
{
    // Remembers who is checked now. clbAttendeesClickCheck needs this state from before a click to
    // bring an attendee back.
    FLastAttendees.clear();
    QStringList names;
    for (int i = 0; i < clbAttendees->count(); ++i) {
        QListWidgetItem* item = clbAttendees->item(i);
        if (item->checkState() == Qt::Checked) {
            FLastAttendees.append(item->data(Qt::UserRole).toInt());
            names << item->text();
        }
    }
    peAttendees->setText(names.join(QStringLiteral(", ")));
}

void TEditEventForm::clbAttendeesClickCheck()
{
    bool anyChecked = false;
    for (int i = 0; i < clbAttendees->count(); ++i)
        anyChecked = anyChecked || clbAttendees->item(i)->checkState() == Qt::Checked;
    // Clearing the last check mark sets it again on the first user of the remembered list. The
    // counter is raised because setting the mark fires itemChanged, which would call this method
    // again.
    if (!anyChecked && !FLastAttendees.isEmpty()) {
        // one attendee always stays
        ++FEventsOff;
        for (int i = 0; i < clbAttendees->count(); ++i)
            if (clbAttendees->item(i)->data(Qt::UserRole).toInt() == FLastAttendees.first())
                clbAttendees->item(i)->setCheckState(Qt::Checked);
        --FEventsOff;
    }
    AttendeesChanged();
}

void TEditEventForm::WriteAttendees()
{
    TIntegerDynArray ids;
    bool all = true;
    for (int i = 0; i < clbAttendees->count(); ++i) {
        if (clbAttendees->item(i)->checkState() == Qt::Checked)
            ids.append(clbAttendees->item(i)->data(Qt::UserRole).toInt());
        else
            all = false;
    }
    // A full selection is stored as an empty list: of users 1, 2 and 3, checking 1 and 3 stores
    // both numbers, while checking all three stores none. An empty list box would also count as
    // full, so PostEditValues calls this only when there are users in it.
    if (all)
        ids.clear();
    if (FEvent->Attendees() != ids)
        FEvent->SetAttendees(ids);
}

// ----- Checking and saving

void TEditEventForm::PostEditValues()
{
    TEditInfoBaseForm::PostEditValues();
    if (!FEvent)
        return;
    // Comes before the times are read below, because saving the settings can change the event's
    // times and its all-day flag.
    SaveRecurrenceSetting();
    if (TXoDBFileBase::SoleInNetworkMode() && !IsEditingOccurrence() && clbAttendees->count() > 0)
        WriteAttendees();
    IWritableEventInfo* info = GetEventInfo();
    TDomainObject* record = WorkingRecord();
    const TDateTime start = info->GetStartTime();
    const TDateTime end = info->GetEndTime();
    // Gives an all-day record whose times are not both midnight an end that lies after its last
    // day. An end of 10:00 on day 45000 moves to 10:00 on 45001. The end is then one day past the
    // date box, so a repeated call does not add another day.
    if (record->Modified() && !pnlTimeInfo->isHidden() && info->GetWholeDayFlag() && !IsNull(start) && !IsNull(end) &&
        !(AtMidnight(start) && AtMidnight(end)) && !edtEndDate->DateIsNull() &&
        DayOf(end) == DayOf(edtEndDate->Date())) {
        ++FEventsOff;
        info->SetEndTime(end + 1);
        --FEventsOff;
    }
}

void TEditEventForm::DoCheckData()
{
    TEditInfoBaseForm::DoCheckData();
    if (!FEvent)
        return;
    if (!IsEditingOccurrence()) {
        // the frame shows why it refuses and ends the save silently
        if (FRecurrenceSettingFrame && cbRecurrenceFlag->isChecked())
            FRecurrenceSettingFrame->CheckData();
        return;
    }
    // An unchanged occurrence is not checked. When the check fails, Abort ends the save by an
    // exception.
    if (FEventItem->Modified()) {
        TEventItem* item = FEventItem;
        if (!TqvDataChecker::Check([item] { item->CheckForSave(); }, this))
            Abort();
    }
}

void TEditEventForm::AfterSave()
{
    TEditInfoBaseForm::AfterSave();
    if (!FEvent)
        return;
    // The lead time of a saved all-day event with a reminder becomes the default for the next one.
    if (FEvent->WholeDayFlag() && FEvent->RemindType() != TRemindType::rtNoRemind)
        if (TOptions* options = TOptions::Sole(false))
            options->SetDefaultRemindAllDayEventBeforeMinutes(FEvent->RemindBeforeMinutes());
    if (FRecurrenceSettingFrame)
        FRecurrenceSettingFrame->SetModified(false);
    // The occurrence is fetched and bound again from its scheduled time, so that the form goes on
    // with the record as saved. For a one-time event the times are shown again and the event is
    // marked unmodified.
    if (!IsNull(FScheduledTime)) {
        EditOccurrence(FScheduledTime);
    } else if (!pnlTimeInfo->isHidden()) {
        ShowTimes();
        FEvent->SetModified(false);
    }
}

void TEditEventForm::DeleteInfo()
{
    if (IsEditingOccurrence()) {
        // Removing an occurrence is a change to its event, so the event is put into edit mode and
        // saved. The event and its other occurrences remain.
        FEvent->EnsureEditMode();
        FEvent->DeleteItem(FScheduledTime);
        FEvent->Save();
        return;
    }
    TEditInfoBaseForm::DeleteInfo();
}

void TEditEventForm::ReleaseInfoObjectLinks()
{
    FEvent = nullptr;
    FEventItem = nullptr;
}

void TEditEventForm::FreeInfoObject()
{
    // The pointers go first, so that a handler set off by the unbinding below finds no event. The
    // controls are then cut from their data before the base class frees the object.
    ReleaseInfoObjectLinks();
    for (TqvDBRichViewEdit* edit : {edtComment1, edtComment2})
        edit->SetDataSource(nullptr);
    cbLabel->SetDataSource(nullptr);
    cbPriority->SetDataSource(nullptr);
    FdsEventItem.SetDataSet(nullptr);
    FreeRecurrenceSettingFrame();
    TEditInfoBaseForm::FreeInfoObject();
}

void TEditEventForm::DeleteAndCloseEvent()
{
    if (!IsEditingOccurrence()) {
        DeleteAndClose();
        return;
    }
    // The question names the occurrence's own subject, because GetInfoDisplayName prefers it.
    // After the deletion the object is released before the window closes.
    if (!TXoOpPrompts::ConfirmDeleteRecordInEditForm(GetInfoDisplayName()))
        return;
    DeleteInfo();
    FreeInfoObject();
    QWidget::close();
}

QWidget* TEditEventForm::GetFirstFocusControl()
{
    if (Hided())
        return nullptr;
    // A new repeating event opens on the Recurrence page, where the subject box cannot be seen, so
    // the focus goes to the begin time. A hidden form gets no focus control.
    if (FEvent && FEvent->IsNew() && pcMain->currentWidget() == tsRecurrence && FRecurrenceSettingFrame)
        return FRecurrenceSettingFrame->cbBeginTime();
    return edtContent;
}

QString TEditEventForm::GetInfoDisplayName()
{
    if (IsEditingOccurrence())
        return FEventItem->Content();
    return TEditInfoBaseForm::GetInfoDisplayName();
}

bool TEditEventForm::IsNewInfo()
{
    if (IsEditingOccurrence())
        return FEventItem->IsNew();
    return TEditInfoBaseForm::IsNewInfo();
}

bool TEditEventForm::IsModified()
{
    if (IsEditingOccurrence()) {
        // What is still waiting in the controls has to reach the occurrence first, or a pending
        // entry would not count as a change. The question can therefore write to the record.
        PostEditValues();
        return FEventItem->Modified();
    }
    return TEditInfoBaseForm::IsModified();
}

bool TEditEventForm::IsOtherDataModified()
{
    // Changes in the settings frame reach the event only through SaveRecurrenceSetting, so until
    // then they are reported here. With the box cleared they no longer matter.
    return FRecurrenceSettingFrame && cbRecurrenceFlag->isChecked() && FRecurrenceSettingFrame->Modified();
}

void TEditEventForm::ApplyUserRights()
{
    TEditInfoBaseForm::ApplyUserRights();
    const bool canEdit = CanEdit();
    actRemindSoundFile->setVisible(canEdit);
    actToolsEditLabels->setVisible(TUserRights::CanEditEventLabel());
    for (QWidget* control : std::initializer_list<QWidget*>{edtStartDate, cbStartTime, edtEndDate, cbEndTime, cbDuration})
        control->setEnabled(canEdit);
    // These are only switched off here. Switching them on is left to ShowAllFieldsFrame and
    // UpdateRemindControlsEnabled, because it also depends on whether a reminder is set.
    if (!canEdit)
        for (QWidget* control : std::initializer_list<QWidget*>{cbRemindFlag, cbRemindBeforeTimeAmount,
                                                                cbRemindBeforeTimeUnit, cbRecurrenceFlag})
            control->setEnabled(false);
    edtContent->setReadOnly(!canEdit);
    cbWholeDayFlag->setEnabled(canEdit);
    if (FAttachmentFrame)
        FAttachmentFrame->SetReadOnly(!canEdit || IsEditingOccurrence());
    edtComment2->SetAttachmentsReadOnly(IsEditingOccurrence());
    if (TInfoCustomFieldsFrameBase* pane = CustomFieldsFrame())
        pane->SetReadOnly(!canEdit || IsEditingOccurrence());
}

// ----- Sound, labels, options

void TEditEventForm::actRemindSoundFileExecute()
{
    if (FEvent)
        TEventTaskSoundSettingForm::Execute(FEvent, this);
}

void TEditEventForm::actToolsEditLabelsExecute()
{
    if (FEvent)
        TLabelManagerForm::Execute(FEvent->GetLabelClass(), this);
}

void TEditEventForm::OptionsModified(TOptionsKinds AModifiedOptionsKinds)
{
    if (!AModifiedOptionsKinds.Contains(TOptionsKind::okEventLabel))
        return;
    ++FEventsOff;
    FillLabelList();
    --FEventsOff;
    if (!FEvent)
        return;
    // If the label of the open record is among the deleted ones, the record falls back to label 1.
    // The list has been refilled before this, so the box already offers the new labels when the
    // value changes.
    IWritableEventInfo* info = GetEventInfo();
    if (TEventTaskLabelGatewayBase::LabelHasBeenDeleted(TEventLabel::ClassType()->GetPhysicalTableName(),
                                                        info->GetLabelID()))
        info->SetLabelID(1);
}

#include "moc_EditEventFrm.cpp"
