/*
 * Edits one task in a tabbed window and carries its values between the boxes and the record's
 * columns. ShowAllFieldsFrame takes over the record, registers listeners on its columns and fills
 * the boxes; from then on user edits go through small writers that compare with the record before
 * touching it, and the listeners refresh the strips and the reminder row. FLoading is raised while
 * code fills boxes, so those changes are not written back as edits. ConfigByInfoClass has to run
 * before the first record is shown, since it fills the lists and makes the attachment frame. The
 * recurrence settings live in a frame of their own, made on demand, and reach the record when its
 * page is left or the edit values are posted.
 */
#include "EditTaskFrm.h"

#include "EditInfoAssociatedInfosFram.h"
#include "EventTaskAttachmentFram.h"
#include "EventTaskLabelGatewayBase.h"
#include "EventTaskSoundSettingFrm.h"
#include "EventTaskUtils.h"
#include "Format.h"
#include "FormatDateTime.h"
#include "FormatSettings.h"
#include "InfoCustomFieldsFram.h"
#include "LabelManagerFrm.h"
#include "Options.h"
#include "PriorityUtils.h"
#include "RecurrenceSettingFrm.h"
#include "RichTextEdits.h"
#include "SubtasksFram.h"
#include "Task.h"
#include "TaskLabel.h"
#include "TaskRecurrenceInfo.h"
#include "TaskViewFrm.h"
#include "UserRights.h"
#include "XoDBFileBase.h"
#include "XoDataGateway.h"
#include "XoMultiLang.h"
#include "qvDBRichViewEdit.h"
#include "qvDateEdit.h"
#include "qvEventManager.h"
#include "qvMultiLang.h"
#include "qvUIUtils.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace {

// At least AMinimum, and wide enough for the button's text inside its frame
// under its style (a skin's style sheet pads the buttons).
int ButtonWidthForText(QPushButton* AButton, int AMinimum)
{
    // The frame's share is measured by asking the style for the contents rectangle of a button
    // AMinimum wide. With a minimum of 113 and contents of 101 the frame takes 12, so a text 120
    // wide gives 132, while a text 90 wide stays at 113.
    QStyleOptionButton option;
    option.initFrom(AButton);
    // A button that has no height yet would give an empty rectangle to measure in, so the height
    // is at least 1.
    option.rect = QRect(0, 0, AMinimum, std::max(AButton->height(), 1));
    const QRect contents = AButton->style()->subElementRect(QStyle::SE_PushButtonContents, &option, AButton);
    // Drops the mnemonic mark, which takes no room on screen: "Sett&ing" is measured as "Setting".
    // Of a doubled "&&" one ampersand stays, because the pattern skips an ampersand followed by
    // another.
    const QString shown = QString(AButton->text()).remove(QRegularExpression(QStringLiteral("&(?!&)")));
    return std::max(AMinimum, AButton->fontMetrics().horizontalAdvance(shown) + AMinimum - contents.width());
}

TOptions* Options()
{
    return TOptions::Sole();
}

bool FileActive()
{
    TXoDBFileBase* file = TXoDBFileBase::Sole(false);
    return file && file->Active();
}

// Repeats the Active() test so that the mode is asked only of an open file. It decides whether
// attendees are offered, loaded and stored.
bool NetworkFile()
{
    TXoDBFileBase* file = TXoDBFileBase::Sole(false);
    return file && file->Active() && file->NetworkMode();
}

bool InternetFile()
{
    TXoDBFileBase* file = TXoDBFileBase::Sole(false);
    return file && file->Active() && file->InternetMode();
}

// NullDateTime is the record's mark for "no date"; the date boxes use another one, qvNullDate.
// Whatever passes between record and box has to translate the mark, as LoadBoundControls does in
// one direction and SetStartDateValue in the other.
bool IsNullDate(TDateTime AValue)
{
    return AValue == NullDateTime;
}

// The selection is kept by position, not by value. After a refill that may have moved the entries,
// the value has to be selected again, as OptionsModified does through LoadBoundControls. A
// position beyond the end of a shorter list is not restored.
void FillCombo(QComboBox* ABox, const TXoImageComboItems& AItems)
{
    const int index = ABox->currentIndex();
    ABox->clear();
    for (const TXoImageComboItem& item : AItems.Items)
        ABox->addItem(item.Description, QVariant::fromValue<qlonglong>(item.Value));
    if (index >= 0 && index < ABox->count())
        ABox->setCurrentIndex(index);
}

// For the boxes with an edit line. Clearing and refilling disturbs the line, so its text is put
// back last; it need not be one of the list's entries.
void FillCombo(QComboBox* ABox, const TStringList& AStrings)
{
    const QString text = ABox->currentText();
    ABox->clear();
    for (int i = 0; i < AStrings.Count(); ++i)
        ABox->addItem(AStrings[i]);
    ABox->setEditText(text);
}

// The value is wrapped as qlonglong, the same type FillCombo stores, so that findData can match
// it. A value missing from the list gives -1, which leaves the box without a selection.
void SelectValue(QComboBox* ABox, qlonglong AValue)
{
    ABox->setCurrentIndex(ABox->findData(QVariant::fromValue<qlonglong>(AValue)));
}

// ADefault is returned when nothing is selected, since currentData() is then invalid. Each caller
// passes the value it wants used in that case, for instance 2 for the priority and 1 for the
// label.
qlonglong CurrentValue(const QComboBox* ABox, qlonglong ADefault = -1)
{
    const QVariant value = ABox->currentData();
    return value.isValid() ? value.toLongLong() : ADefault;
}

QString ShortTime(TDateTime ATime)
{
    return FormatDateTime(FormatSettings().ShortTimeFormat, ATime);
}

// The amount offered when the user has not chosen one. ShowAllFieldsFrame compares the loaded row
// with it to tell whether the amount is the user's own, and SetRemindUnit puts it in when the unit
// changes.
int64_t DefaultAmountOfUnit(TTimeUnit AUnit)
{
    return AUnit == TTimeUnit::tuMinute ? 30 : 1;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction

TEditTaskForm::TEditTaskForm()
{
    setObjectName(QStringLiteral("EditTaskForm"));
    BuildControls();
    // Attached last: OptionsModified works on the label box, which exists only after
    // BuildControls.
    TOptionsNotificationMgr::Sole()->AttachObserver(this);
}

TEditTaskForm::~TEditTaskForm()
{
    // The manager is asked for with false and tested, so a form destroyed when there is no manager
    // any more simply has nothing to detach from.
    if (TOptionsNotificationMgr* mgr = TOptionsNotificationMgr::Sole(false))
        mgr->DetachObserver(this);
}

void TEditTaskForm::Register()
{
    RegisterEditInfoForm(TTask::InfoClass(), [] { return MakeEditInfoForm<TEditTaskForm>(); });
}

void TEditTaskForm::Unregister()
{
    UnRegisterEditInfoForm(TTask::InfoClass());
}

TInfoClass TEditTaskForm::GetInfoClass() const
{
    return TTask::InfoClass();
}

// Runs once, from the constructor, before there is a task; that is why the handlers connected
// here, or the methods they call, test FTask. The lists stay empty until FillLists. The
// connections come last because they need the boxes and actions to exist.
void TEditTaskForm::BuildControls()
{
    auto named = [](QWidget* AWidget, const char* AName) {
        AWidget->setObjectName(QString::fromLatin1(AName));
        return AWidget;
    };
    auto* root = new QVBoxLayout(ClientArea());
    root->setContentsMargins(6, 6, 6, 6);

    // the two strips
    FpnlRecurrenceInfo = named(new QWidget(ClientArea()), "pnlRecurrenceInfo");
    auto* recurrenceStrip = new QHBoxLayout(FpnlRecurrenceInfo);
    recurrenceStrip->setContentsMargins(4, 2, 4, 2);
    FlblRecurrenceInfoTitle = new QLabel(QStringLiteral("Recurrence:"), FpnlRecurrenceInfo);
    FlblRecurrenceInfoTitle->setObjectName(QStringLiteral("lblRecurrenceInfoTitle"));
    FlblRecurrenceInfo = new QLabel(FpnlRecurrenceInfo);
    FlblRecurrenceInfo->setObjectName(QStringLiteral("lblRecurrenceInfo"));
    FlblRecurrenceInfo->setWordWrap(true);
    recurrenceStrip->addWidget(FlblRecurrenceInfoTitle);
    recurrenceStrip->addWidget(FlblRecurrenceInfo, 1);
    FpnlDueInfo = named(new QWidget(ClientArea()), "pnlDueInfo");
    auto* dueStrip = new QHBoxLayout(FpnlDueInfo);
    dueStrip->setContentsMargins(4, 2, 4, 2);
    FlblDueInfo = new QLabel(FpnlDueInfo);
    FlblDueInfo->setObjectName(QStringLiteral("lblDueInfo"));
    // The same bold font serves twice: for the label, and for the minimum height set below.
    QFont bold = FlblDueInfo->font();
    bold.setBold(true);
    FlblDueInfo->setFont(bold);
    dueStrip->addWidget(FlblDueInfo, 1);
    FbvlInfo = new QFrame(ClientArea());
    FbvlInfo->setObjectName(QStringLiteral("bvlInfo"));
    FbvlInfo->setFrameShape(QFrame::HLine);
    FbvlInfo->setFrameShadow(QFrame::Sunken);
    // the strip is a line of bold text even while its label is still empty;
    // hidden, it takes no room
    FlblDueInfo->setMinimumHeight(QFontMetrics(bold).height());
    root->addWidget(FpnlRecurrenceInfo);
    root->addWidget(FpnlDueInfo);
    root->addWidget(FbvlInfo);

    FpcMain = new QTabWidget(ClientArea());
    FpcMain->setObjectName(QStringLiteral("pcMain"));
    root->addWidget(FpcMain, 1);
    auto page = [this](const char* AName) {
        auto* widget = new QWidget(FpcMain);
        widget->setObjectName(QString::fromLatin1(AName));
        return widget;
    };
    FtsGeneral = page("tsGeneral");
    FtsDetails = page("tsDetails");
    FtsAttachments = page("tsAttachments");
    FtsRecurrence = page("tsRecurrence");
    FtsComment = page("tsComment");
    FtsSubtasks = page("tsSubtasks");
    FpcMain->addTab(FtsGeneral, QStringLiteral("General"));
    FpcMain->addTab(FtsDetails, QStringLiteral("Details"));
    FpcMain->addTab(FtsAttachments, QStringLiteral("Attachments"));
    FpcMain->addTab(FtsRecurrence, QStringLiteral("Recurrence"));
    FpcMain->addTab(FtsComment, QStringLiteral("Comment"));
    FpcMain->addTab(FtsSubtasks, QStringLiteral("Subtasks"));

    // General
    auto* general = new QVBoxLayout(FtsGeneral);
    auto* form = new QFormLayout();
    general->addLayout(form);
    FedtContent = new QLineEdit(FtsGeneral);
    FedtContent->setObjectName(QStringLiteral("edtContent"));
    // QFormLayout makes a buddy by itself only for a row of a text and a single widget. Rows that
    // hold a layout, and second captions within a row, get theirs here; without it the letter
    // marked with & would not move the focus to the box.
    auto label = [](const QString& AText, QWidget* ABuddy) {
        auto* caption = new QLabel(AText, ABuddy->parentWidget());
        caption->setBuddy(ABuddy);
        return caption;
    };
    form->addRow(QStringLiteral("Su&bject:"), FedtContent);
    auto* dates = new QHBoxLayout();
    FedtStartDate = new TqvCxDateEdit(FtsGeneral);
    FedtStartDate->setObjectName(QStringLiteral("edtStartDate"));
    FedtEndDate = new TqvCxDateEdit(FtsGeneral);
    FedtEndDate->setObjectName(QStringLiteral("edtEndDate"));
    dates->addWidget(FedtStartDate);
    dates->addWidget(label(QStringLiteral("D&ue date:"), FedtEndDate));
    dates->addWidget(FedtEndDate);
    dates->addStretch(1);
    form->addRow(label(QStringLiteral("Start &date:"), FedtStartDate), dates);
    auto* states = new QHBoxLayout();
    FcbState = new QComboBox(FtsGeneral);
    FcbState->setObjectName(QStringLiteral("cbState"));
    FcbCompletionPercent = new QComboBox(FtsGeneral);
    FcbCompletionPercent->setObjectName(QStringLiteral("cbCompletionPercent"));
    TUIUtils::MakeTypedValueBox(FcbCompletionPercent);
    // Accepts 0 to 99 and 100, so 101 cannot be typed. QLineEdit does not emit editingFinished
    // while its validator finds the text incomplete. The validator is handed to the box's edit
    // line, so the box has to be editable before this.
    FcbCompletionPercent->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("([0-9]?[0-9])|(100)")), FcbCompletionPercent));
    states->addWidget(FcbState);
    states->addWidget(label(QStringLiteral("% C&omplete:"), FcbCompletionPercent));
    states->addWidget(FcbCompletionPercent);
    states->addStretch(1);
    form->addRow(label(QStringLiteral("St&ate:"), FcbState), states);
    auto* priorities = new QHBoxLayout();
    FcbPriority = new QComboBox(FtsGeneral);
    FcbPriority->setObjectName(QStringLiteral("cbPriority"));
    FcbLabel = new QComboBox(FtsGeneral);
    FcbLabel->setObjectName(QStringLiteral("cbLabel"));
    FbtnEditLabels = new QToolButton(FtsGeneral);
    FbtnEditLabels->setObjectName(QStringLiteral("btnEditLabels"));
    FbtnEditLabels->setText(QStringLiteral("..."));
    priorities->addWidget(FcbPriority);
    priorities->addWidget(label(QStringLiteral("&Label:"), FcbLabel));
    priorities->addWidget(FcbLabel);
    priorities->addWidget(FbtnEditLabels);
    priorities->addStretch(1);
    form->addRow(label(QStringLiteral("&Priority:"), FcbPriority), priorities);
    auto* reminder = new QHBoxLayout();
    FcbRemindFlag = new QCheckBox(QStringLiteral("&Remind:"), FtsGeneral);
    FcbRemindFlag->setObjectName(QStringLiteral("cbRemindFlag"));
    FcbRemindBeforeKind = new QComboBox(FtsGeneral);
    FcbRemindBeforeKind->setObjectName(QStringLiteral("cbRemindBeforeKind"));
    FcbRemindBeforeTimeAmount = new QComboBox(FtsGeneral);
    FcbRemindBeforeTimeAmount->setObjectName(QStringLiteral("cbRemindBeforeTimeAmount"));
    TUIUtils::MakeTypedValueBox(FcbRemindBeforeTimeAmount);
    // One to five digits, so at most 99999 and no sign. Text set from code does not pass the
    // validator, which is why StoreReminderRow checks the number again.
    FcbRemindBeforeTimeAmount->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9][0-9]?[0-9]?[0-9]?[0-9]?")), FcbRemindBeforeTimeAmount));
    FcbRemindBeforeTimeUnit = new QComboBox(FtsGeneral);
    FcbRemindBeforeTimeUnit->setObjectName(QStringLiteral("cbRemindBeforeTimeUnit"));
    FedtRemindDate = new TqvCxDateEdit(FtsGeneral);
    FedtRemindDate->setObjectName(QStringLiteral("edtRemindDate"));
    FcbRemindTime = new QComboBox(FtsGeneral);
    FcbRemindTime->setObjectName(QStringLiteral("cbRemindTime"));
    TUIUtils::MakeTypedValueBox(FcbRemindTime);
    FbtnRemindSoundFile = new QPushButton(QStringLiteral("Sound Sett&ing..."), FtsGeneral);
    FbtnRemindSoundFile->setObjectName(QStringLiteral("btnRemindSoundFile"));
    FpeAttendees = new QToolButton(FtsGeneral);
    FpeAttendees->setObjectName(QStringLiteral("peAttendees"));
    FpeAttendees->setPopupMode(QToolButton::InstantPopup);
    FpeAttendees->setToolButtonStyle(Qt::ToolButtonTextOnly);
    FpeAttendees->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The list sits in the menu as a widget, so ticking a name does not trigger a menu action and
    // several names can be ticked while the menu stays open.
    auto* attendeesMenu = new QMenu(FpeAttendees);
    FclbAttendees = new QListWidget(attendeesMenu);
    FclbAttendees->setObjectName(QStringLiteral("clbAttendees"));
    auto* attendeesAction = new QWidgetAction(attendeesMenu);
    attendeesAction->setDefaultWidget(FclbAttendees);
    attendeesMenu->addAction(attendeesAction);
    FpeAttendees->setMenu(attendeesMenu);
    for (QWidget* widget : std::initializer_list<QWidget*>{FcbRemindFlag, FcbRemindBeforeKind, FcbRemindBeforeTimeAmount,
                                                            FcbRemindBeforeTimeUnit, FedtRemindDate, FcbRemindTime,
                                                            FbtnRemindSoundFile, FpeAttendees})
        reminder->addWidget(widget);
    reminder->addStretch(1);
    form->addRow(reminder);
    FedtComment1 = CreateCommentBox(FtsGeneral, QStringLiteral("edtComment1"), QStringLiteral("C_Comment"));
    general->addWidget(FedtComment1, 1);
    FfraContactsCategories = TqvBaseFrame::Create<TEditInfoAssociatedInfosFrame>(FtsGeneral);
    FfraContactsCategories->setObjectName(QStringLiteral("fraContactsCategories"));
    general->addWidget(FfraContactsCategories);

    // Details
    auto* detailsPage = new QVBoxLayout(FtsDetails);
    auto* details = new QFormLayout();
    detailsPage->addLayout(details);
    FedtDateCompleted = new TqvCxDateEdit(FtsDetails);
    FedtDateCompleted->setObjectName(QStringLiteral("edtDateCompleted"));
    details->addRow(QStringLiteral("&Date completed:"), FedtDateCompleted);
    auto edit = [this](const char* AName) {
        auto* box = new QLineEdit(FtsDetails);
        box->setObjectName(QString::fromLatin1(AName));
        return box;
    };
    FedtTotalWork = edit("edtTotalWork");
    FedtActualWork = edit("edtActualWork");
    FedtMileage = edit("edtMileage");
    FedtBillingInformation = edit("edtBillingInformation");
    FedtCompany = edit("edtCompany");
    details->addRow(QStringLiteral("Total &work:"), FedtTotalWork);
    details->addRow(QStringLiteral("&Actual work:"), FedtActualWork);
    details->addRow(QStringLiteral("&Mileage:"), FedtMileage);
    details->addRow(QStringLiteral("&Billing information:"), FedtBillingInformation);
    details->addRow(QStringLiteral("C&ompany:"), FedtCompany);
    // The user's own task fields below the company (when tasks have some)
    detailsPage->addStretch(1);
    AddCustomFieldsPane();

    // Attachments: the frame moves here when the page is entered
    new QVBoxLayout(FtsAttachments);

    // Recurrence
    auto* recurrence = new QVBoxLayout(FtsRecurrence);
    FcbRecurrenceFlag = new QCheckBox(QStringLiteral("T&his task recurs regularly"), FtsRecurrence);
    FcbRecurrenceFlag->setObjectName(QStringLiteral("cbRecurrenceFlag"));
    FpnlRecurrenceSetting = named(new QWidget(FtsRecurrence), "pnlRecurrenceSetting");
    // An empty layout that waits for the frame EnsureRecurrenceSettingFrame makes.
    new QVBoxLayout(FpnlRecurrenceSetting);
    FpnlRecurrenceSetting->layout()->setContentsMargins(0, 0, 0, 0);
    recurrence->addWidget(FcbRecurrenceFlag);
    recurrence->addWidget(FpnlRecurrenceSetting, 1);

    // Comment
    auto* comment = new QVBoxLayout(FtsComment);
    // Shows the same column as edtComment1 on the General page. Both editors get the same data
    // source below, so they are two views of one comment and not two texts to keep in step by
    // hand.
    FedtComment2 = CreateFullRichTextEdit(FtsComment, QStringLiteral("edtComment2"), QStringLiteral("C_Comment"));
    comment->addWidget(FedtComment2);

    // Subtasks: the frame is made when the page is entered
    new QVBoxLayout(FtsSubtasks);
    FtsSubtasks->layout()->setContentsMargins(0, 0, 0, 0);

    for (TqvDBRichViewEdit* editor : {FedtComment1, FedtComment2})
        editor->SetDataSource(&DataSource());

    // actions
    FactRemindSoundFile = new QAction(QStringLiteral("Sound Sett&ing..."), this);
    FactRemindSoundFile->setObjectName(QStringLiteral("actRemindSoundFile"));
    FactSkipOneOccurrence = new QAction(QStringLiteral("&Skip One Occurrence"), this);
    FactSkipOneOccurrence->setObjectName(QStringLiteral("actSkipOneOccurrence"));
    FactEditLabels = new QAction(QStringLiteral("&Edit Labels..."), this);
    FactEditLabels->setObjectName(QStringLiteral("actEditLabels"));
    // The two commands go in front of the options entry of the tools menu. If the bar or the menu
    // is not found they have no menu entry there, but the label button still triggers its action.
    if (auto* bar = findChild<QMenuBar*>())
        if (auto* tools = bar->findChild<QMenu*>(QStringLiteral("siTools")))
            tools->insertActions(actToolsOptions, {FactSkipOneOccurrence, FactEditLabels});
    TUIUtils::ConnectGuarded(FbtnRemindSoundFile, &QPushButton::clicked, FactRemindSoundFile, &QAction::trigger);
    TUIUtils::ConnectGuarded(FbtnEditLabels, &QToolButton::clicked, FactEditLabels, &QAction::trigger);
    TUIUtils::ConnectGuarded(FactRemindSoundFile, &QAction::triggered, this, [this] {
        if (FTask)
            TEventTaskSoundSettingForm::Execute(FTask, this);
    });
    TUIUtils::ConnectGuarded(FactSkipOneOccurrence, &QAction::triggered, this, [this] {
        if (!FTask)
            return;
        FTask->SkipOneOccurence();
        // The listeners on the two date columns refresh the strips and the reminder but not the
        // date boxes, so the boxes are loaded again here after the skip.
        LoadBoundControls();
        UpdateRecurrenceInfo();
        UpdateDueInfo();
    });
    TUIUtils::ConnectGuarded(FactEditLabels, &QAction::triggered, this,
                             [this] { TLabelManagerForm::Execute(TTaskLabel::LabelClass(), this); });

    // handlers of the bound boxes: the value goes into the record; a typed
    // text when its edit ends (the box left, Return, the window's commands
    // posting the edit values), so a letter typed and taken back writes nothing
    TUIUtils::ConnectGuarded(FedtContent, &QLineEdit::editingFinished, this,
                             [this] { WriteText(QStringLiteral("C_Subject"), FedtContent); });
    // Setting the date from code may report a change as well; the FLoading test keeps a value that
    // was just read from the record from being written back.
    TUIUtils::ConnectGuarded(FedtStartDate, &TqvCxDateEdit::DateValueChanged, this, [this](TDateTime ADate) {
        if (!FLoading)
            SetStartDateValue(ADate);
    });
    TUIUtils::ConnectGuarded(FedtEndDate, &TqvCxDateEdit::DateValueChanged, this, [this](TDateTime ADate) {
        if (!FLoading)
            SetEndDateValue(ADate);
    });
    TUIUtils::ConnectGuarded(FedtDateCompleted, &TqvCxDateEdit::DateValueChanged, this, [this](TDateTime ADate) {
        if (FLoading || !FTask)
            return;
        // Only the day is kept, so 45000.75 becomes 45000, and an emptied box becomes
        // NullDateTime. The comparison below then leaves the record alone when the day is the
        // same.
        const TDateTime value = ADate == qvNullDate ? NullDateTime : std::floor(ADate);
        if (FTask->CompletionTime() != value) {
            FTask->EnsureEditMode();
            FTask->SetCompletionTime(value);
        }
    });
    // QComboBox emits activated for a choice the user makes, not for setCurrentIndex, so selecting
    // a value from code does not come through here.
    TUIUtils::ConnectGuarded(FcbState, &QComboBox::activated, this, [this] {
        WriteField(QStringLiteral("C_State"), static_cast<int>(CurrentValue(FcbState, 0)));
    });
    TUIUtils::ConnectGuarded(FcbCompletionPercent->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        // An empty text would convert to 0 and be written as 0 percent; the record keeps its
        // percentage instead.
        if (FLoading || !FTask || FcbCompletionPercent->currentText().isEmpty())
            return;
        TUIUtils::MarkEditWritten(FcbCompletionPercent);
        WriteField(QStringLiteral("C_CompletionPercent"), FcbCompletionPercent->currentText().toInt());
    });
    TUIUtils::ConnectGuarded(FcbCompletionPercent, &QComboBox::activated, this, [this] {
        WriteField(QStringLiteral("C_CompletionPercent"), FcbCompletionPercent->currentText().toInt());
    });
    TUIUtils::ConnectGuarded(FcbPriority, &QComboBox::activated, this, [this] {
        WriteField(QStringLiteral("C_Priority"), static_cast<int>(CurrentValue(FcbPriority, 2)));
    });
    TUIUtils::ConnectGuarded(FcbLabel, &QComboBox::activated, this, [this] {
        WriteField(QStringLiteral("C_LabelID"), static_cast<int>(CurrentValue(FcbLabel, 1)));
    });
    TUIUtils::ConnectGuarded(FedtMileage, &QLineEdit::editingFinished, this,
                             [this] { WriteText(QStringLiteral("C_Mileage"), FedtMileage); });
    TUIUtils::ConnectGuarded(FedtBillingInformation, &QLineEdit::editingFinished, this,
                             [this] { WriteText(QStringLiteral("C_BillingInformation"), FedtBillingInformation); });
    TUIUtils::ConnectGuarded(FedtCompany, &QLineEdit::editingFinished, this,
                             [this] { WriteText(QStringLiteral("C_Company"), FedtCompany); });

    // handlers of the unbound boxes
    TUIUtils::ConnectGuarded(FcbRemindFlag, &QCheckBox::clicked, this,
                             [this](bool AChecked) { SetRemindFlag(AChecked); });
    TUIUtils::ConnectGuarded(FcbRemindBeforeKind, &QComboBox::activated, this,
                             [this] { SetRemindKind(static_cast<TRemindType>(CurrentValue(FcbRemindBeforeKind, 2))); });
    // the amount typed is taken whole (the row shows 60 minutes as 1 hour);
    // the box also says "activated" when the amount typed is one of its list's
    TUIUtils::ConnectGuarded(FcbRemindBeforeTimeAmount->lineEdit(), &QLineEdit::editingFinished, this,
                             [this] { RemindAmountEntered(); });
    TUIUtils::ConnectGuarded(FcbRemindBeforeTimeAmount, &QComboBox::activated, this, [this] { RemindAmountEntered(); });
    TUIUtils::ConnectGuarded(FcbRemindBeforeTimeUnit, &QComboBox::activated, this, [this] {
        SetRemindUnit(static_cast<TTimeUnit>(CurrentValue(FcbRemindBeforeTimeUnit, 0)));
    });
    TUIUtils::ConnectGuarded(FedtRemindDate, &TqvCxDateEdit::DateValueChanged, this, [this](TDateTime ADate) {
        if (!FLoading)
            SetRemindDateValue(ADate);
    });
    TUIUtils::ConnectGuarded(FcbRemindTime->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (FLoading)
            return;
        TUIUtils::MarkEditWritten(FcbRemindTime);
        SetRemindTimeText(FcbRemindTime->currentText());
    });
    TUIUtils::ConnectGuarded(FcbRemindTime, &QComboBox::activated, this,
                             [this] { SetRemindTimeText(FcbRemindTime->currentText()); });
    TUIUtils::ConnectGuarded(FcbRecurrenceFlag, &QCheckBox::clicked, this,
                             [this](bool AChecked) { SetRecurrenceFlag(AChecked); });
    TUIUtils::ConnectGuarded(FedtTotalWork, &QLineEdit::editingFinished, this, [this] { StoreWorkBox(FedtTotalWork); });
    TUIUtils::ConnectGuarded(FedtActualWork, &QLineEdit::editingFinished, this,
                             [this] { StoreWorkBox(FedtActualWork); });
    TUIUtils::ConnectGuarded(FclbAttendees, &QListWidget::itemChanged, this, [this](QListWidgetItem* AItem) {
        if (FLoading || !FTask)
            return;
        // the task's modifier stays an attendee
        if (AItem->data(Qt::UserRole).toInt() == FTask->Modifier() && AItem->checkState() != Qt::Checked) {
            // setCheckState would emit itemChanged again and run this handler a second time from
            // within itself.
            TqvSignalSuspension quiet(FclbAttendees);
            AItem->setCheckState(Qt::Checked);
        }
        UpdateAttendeesText();
        // Only marks the task as changed. The ticked ids are collected later, by StoreAttendees
        // when the edit values are posted.
        FTask->SetModified(true);
    });
    // Qt reports the page after the switch, so the page being left is remembered in FCurrentPage.
    // It is updated before the call because PageChanging may turn back to the recurrence page and
    // then sets FCurrentPage itself; updating it afterwards would overwrite that.
    TUIUtils::ConnectGuarded(FpcMain, &QTabWidget::currentChanged, this, [this](int AIndex) {
        const int from = FCurrentPage;
        FCurrentPage = AIndex;
        PageChanging(from, AIndex);
    });
}

// Fills the lists under FLoading and lowers the flag at the end instead of restoring it, so it
// must not be called in the middle of another load. It runs again from UpdateCaption, which renews
// the descriptions while FillCombo keeps positions and typed texts. The labels are asked for only
// while a data file is active.
void TEditTaskForm::FillLists()
{
    FLoading = true;
    TXoImageComboItems items;
    TEventTaskUtils::FillTaskStateList(items);
    FillCombo(FcbState, items);
    TStringList percents;
    TEventTaskUtils::FillSelectionCompletionPercentList(percents);
    FillCombo(FcbCompletionPercent, percents);
    TPriorityUtils::FillPriorityList(items);
    FillCombo(FcbPriority, items);
    TEventTaskUtils::FillRemindBeforeKindList(items);
    FillCombo(FcbRemindBeforeKind, items);
    TEventTaskUtils::FillSelectionTimeUnitList(items);
    FillCombo(FcbRemindBeforeTimeUnit, items);
    TStringList times;
    TEventTaskUtils::FillSelectionTimeList(times);
    FillCombo(FcbRemindTime, times);
    if (FileActive()) {
        TEventTaskUtils::FillTaskLabelList(items);
        FillCombo(FcbLabel, items);
    }
    FLoading = false;
}

// indexOf gives -1 for a widget that is no page of the tab control, and Qt answers that with
// false.
bool TEditTaskForm::PageVisible(QWidget* APage) const
{
    return FpcMain->isTabVisible(FpcMain->indexOf(APage));
}

// ---------------------------------------------------------------------------------------------
// Base overrides

void TEditTaskForm::AddCustomFieldsPane()
{
    // Called while the Details page is being built, after its stretch was added. A second call
    // finds the pane and does nothing. When no pane is made, the page keeps its stretch.
    if (CustomFieldsFrame())
        return;
    TInfoCustomFieldsFrameBase* pane = CreateCustomFieldsFrame<TTask>(FtsDetails);
    if (!pane)
        return;
    // below the company, from the labels' left edge to the boxes' right edge
    // and down to the page's bottom, in place of the stretch under the boxes
    auto* detailsPage = static_cast<QVBoxLayout*>(FtsDetails->layout());
    const int last = detailsPage->count() - 1;
    // takeAt hands the item over to the caller, so the stretch has to be deleted here. Left in
    // place, it would share the free height with the pane.
    if (last >= 0 && detailsPage->itemAt(last)->spacerItem())
        delete detailsPage->takeAt(last);
    // The distances are given for 96 dpi: 12 becomes 18 at 144 dpi.
    const auto scaled = [this](int AValue) { return static_cast<int>(std::lround(AValue * logicalDpiX() / 96.0)); };
    detailsPage->addSpacing(scaled(12));
    detailsPage->addWidget(pane, 1);
    detailsPage->addSpacing(scaled(8));
}

// Each call makes another attachment frame, so it is meant to run once for a form, and before
// ShowAllFieldsFrame, which initialises that frame. The lists have to be filled by then too, or no
// value could be selected in the boxes.
void TEditTaskForm::ConfigByInfoClass()
{
    TEditInfoBaseForm::ConfigByInfoClass();
    FactEditLabels->setVisible(FileActive() && TUserRights::CanEditTaskLabel());
    // The button only triggers the action and does not follow its visibility, so it is set along
    // with it wherever the action's visibility changes.
    FbtnEditLabels->setVisible(FactEditLabels->isVisible());
    FillLists();
    FAttachmentFrame = new TEventTaskAttachmentFrame(this, FtsAttachments);
    FAttachmentFrame->setObjectName(QStringLiteral("AttachmentFrame"));
    FtsAttachments->layout()->addWidget(FAttachmentFrame);
    FAttachmentFrame->AfterConstruction();
    // Takes the mnemonic marks out of the frame's commands, so they claim no Alt letters beside
    // those of this form.
    for (QAction* action : FAttachmentFrame->findChildren<QAction*>())
        action->setText(action->text().remove(QLatin1Char('&')));
}

// Hands the boxes that have no direct column handler to the base's change manager; a new unbound
// box belongs in this list too. The attendee list is missing on purpose of its handler: that one
// calls SetModified itself.
void TEditTaskForm::InitOnChangedEvents(TOnChangedEventManager& AManager)
{
    TEditInfoBaseForm::InitOnChangedEvents(AManager);
    for (QObject* control :
         std::initializer_list<QObject*>{FcbRemindFlag, FcbRemindBeforeKind, FcbRemindBeforeTimeAmount,
                                         FcbRemindBeforeTimeUnit, FedtRemindDate, FcbRemindTime, FcbRecurrenceFlag,
                                         FedtTotalWork, FedtActualWork})
        AManager.AddObjectEvent(static_cast<QObject*>(control));
}

QWidget* TEditTaskForm::GetFirstFocusControl()
{
    return FedtContent;
}

QList<TqvDBRichViewEdit*> TEditTaskForm::GetDBRichViewEdits()
{
    return {FedtComment1, FedtComment2};
}

void TEditTaskForm::CloseDialogs()
{
    TEditInfoBaseForm::CloseDialogs();
}

// Switches the form to the base's current info object, and may run again for another one. What
// belongs to the previous task is dropped first, then the column listeners are registered, then
// the boxes are filled, and only then are the strips and the skip command updated. An object that
// is not a task leaves FTask null; the other methods test for that.
void TEditTaskForm::ShowAllFieldsFrame()
{
    TEditInfoBaseForm::ShowAllFieldsFrame();
    FTask = dynamic_cast<TTask*>(InfoObject());
    UpdateSubtasksPage();
    // The frame holds the previous task's series. Once it is gone, EnsureRecurrenceSettingFrame
    // makes a new one from the record now shown.
    if (FRecurrenceSettingFrame) {
        delete FRecurrenceSettingFrame;
        FRecurrenceSettingFrame = nullptr;
    }
    // Until the user gives a reminder date or time of their own, AutoSetRemindDate may propose one
    // again.
    FCustomRemindTime = false;
    // Anything but rtNoRemind tells AfterSave that this was a new task whose reminder choice
    // becomes the next default. With rtNoRemind, as for a task that exists already, the defaults
    // stay as they are.
    FOldDefaultRemindType =
        FTask && FTask->IsNew() ? Options()->DefaultRemindTaskType() : TRemindType::rtNoRemind;
    if (!FTask)
        return;
    // 1. the field handlers, under the names the data file gave the columns
    auto Listen = [this](const QString& AFieldName, std::function<void()> AProc) {
        FTask->AddFieldValueChangedListener(FTask->FieldByName(AFieldName).FieldName(), std::move(AProc));
    };
    Listen(QStringLiteral("C_RecurrencePattern"), [this] {
        UpdateRecurrenceInfo();
        LayoutInfoStrips();
    });
    // A changed date can carry the reminder with it: the kind may move to the other date and a
    // proposed reminder day may follow. The due strip depends on the end date, so only the
    // C_EndTime listener below refreshes it.
    Listen(QStringLiteral("C_StartTime"), [this] {
        UpdateRecurrenceInfo();
        AutoSetRemindKind();
        AutoSetRemindDate();
        LayoutInfoStrips();
    });
    Listen(QStringLiteral("C_EndTime"), [this] {
        UpdateRecurrenceInfo();
        AutoSetRemindKind();
        AutoSetRemindDate();
        UpdateDueInfo();
        LayoutInfoStrips();
    });
    Listen(QStringLiteral("C_RemindType"), [this] { UpdateReminderRowState(); });
    // Whichever of the four completion columns changes, the bound boxes are all loaded again, so
    // state, percentage and completion date show what the record holds together.
    for (const char* field : {"C_CompletedFlag", "C_State", "C_CompletionPercent", "C_CompletionTime"})
        Listen(QString::fromLatin1(field), [this] {
            LoadBoundControls();
            UpdateDueInfo();
            LayoutInfoStrips();
        });
    // Attendees matter only on a network file. The list is loaded again when C_Modifier changes,
    // because the modifier is ticked whether or not they are among the stored attendees.
    if (NetworkFile()) {
        Listen(QStringLiteral("C_Private"), [this] { UpdateAttendeesVisibility(); });
        Listen(QStringLiteral("C_Modifier"), [this] { LoadAttendees(); });
    }
    FfraContactsCategories->SetInfoObject(FTask);
    FfraContactsCategories->SetDataSource(&DataSource());
    FAttachmentFrame->Initialize(&DataSource());
    LoadBoundControls();
    LoadUnboundControls();
    UpdateAttendeesVisibility();
    UpdateRecurrenceInfo();
    UpdateDueInfo();
    LayoutInfoStrips();
    UpdateSkipOneOccurrence();
    // Reads the row just loaded, so it has to come after LoadUnboundControls. A row showing 30
    // with the minute unit counts as untouched, and a change of unit may replace the amount; 45
    // minutes counts as the user's own and is kept.
    const TTimeUnit unit = static_cast<TTimeUnit>(CurrentValue(FcbRemindBeforeTimeUnit, 0));
    FRemindBeforeTimeAmountHasChanged =
        FcbRemindBeforeTimeAmount->currentText() != QString::number(DefaultAmountOfUnit(unit));
}

// CheckData throws when the settings are not usable, as the catch in PageChanging shows. With the
// flag unticked the frame's values will not be stored, so they are not checked either.
void TEditTaskForm::DoCheckData()
{
    TEditInfoBaseForm::DoCheckData();
    if (FRecurrenceSettingFrame && FcbRecurrenceFlag->isChecked())
        FRecurrenceSettingFrame->CheckData();
}

// The base posts first, so texts still being typed are in the record before it is examined.
// Attendees come before the recurrence, because storing them can be what makes the task modified.
// A task with nothing changed is left alone, so looking at it and closing writes no series.
void TEditTaskForm::PostEditValues()
{
    TEditInfoBaseForm::PostEditValues();
    if (!FTask)
        return;
    if (NetworkFile())
        StoreAttendees();
    if (FTask->Modified() || (FRecurrenceSettingFrame && FRecurrenceSettingFrame->Modified()))
        StoreRecurrence();
}

// Changes in the recurrence frame are outside the record until StoreRecurrence runs, so the record
// alone cannot report them. Unticking the flag needs no report here: SetRecurrenceFlag marks the
// task itself as modified.
bool TEditTaskForm::IsOtherDataModified()
{
    return FRecurrenceSettingFrame && FcbRecurrenceFlag->isChecked() && FRecurrenceSettingFrame->Modified();
}

// After the first save the task is no longer new, so the subtasks page and the skip command are
// decided again. The recurrence frame is marked unchanged, otherwise IsOtherDataModified would go
// on reporting changes that were just stored.
void TEditTaskForm::AfterSave()
{
    TEditInfoBaseForm::AfterSave();
    UpdateSubtasksPage();
    if (FRecurrenceSettingFrame)
        FRecurrenceSettingFrame->SetModified(false);
    UpdateSkipOneOccurrence();
    if (FOldDefaultRemindType != TRemindType::rtNoRemind && FTask) {
        // Taken from the kind box, not from the record, so the kind is remembered even if the
        // reminder was switched off.
        Options()->SetDefaultRemindTaskType(static_cast<TRemindType>(CurrentValue(FcbRemindBeforeKind, 2)));
        if (FTask->RemindType() == TRemindType::rtAtSpecialTime) {
            const TDateTime start = FTask->StartTime();
            const TDateTime remind = FTask->RemindSpecialTime();
            // Remembers which date the reminder was set against. A start on 45010 with a reminder
            // at 45009.375 gives 45009 <= 45010, so the next proposal in AutoSetRemindDate starts
            // from the start date; a reminder on a later day gives false.
            Options()->SetDefaultRemindTaskBeforeStartTime(!IsNullDate(start) && !IsNullDate(remind) &&
                                                           std::floor(remind) <= std::floor(start));
        }
    }
}

// Also renews the texts that depend on the language: strips, lists and tab captions. The task's
// modified mark is noted before and put back after, so that showing the form anew does not count
// as an edit.
void TEditTaskForm::UpdateCaption()
{
    TEditInfoBaseForm::UpdateCaption();
    const bool modified = FTask && FTask->Modified();
    if (FTask) {
        UpdateRecurrenceInfo();
        UpdateDueInfo();
    }
    LayoutInfoStrips();
    FillLists();
    if (FTask)
        FTask->SetModified(modified);
    // This caption is looked up in the TEditContactForm section, under tsDetail, with "Details" as
    // the default handed over.
    FpcMain->setTabText(FpcMain->indexOf(FtsDetails),
                        TqvMultiLang::Sole()->GetSectionValue(QStringLiteral("TEditContactForm"),
                                                              QStringLiteral("tsDetail"), QStringLiteral("Details")));
    // The exact zh_CN is tested before the prefix, which it would match too: zh_CN gets the first
    // text, zh_TW and other zh_ names the second, and the remaining languages keep "Subtasks".
    const QString language = QLocale().name();
    QString subtasks = QStringLiteral("Subtasks");
    if (language == QLatin1String("zh_CN"))
        subtasks = QStringLiteral(u"子任务");
    else if (language.startsWith(QLatin1String("zh_")))
        subtasks = QStringLiteral(u"子任務");
    FpcMain->setTabText(FpcMain->indexOf(FtsSubtasks), subtasks);
}

// Both questions must be answered with yes: the right to the object in general and the right to
// this task. Without a task the answer is false, so what depends on it is locked.
bool TEditTaskForm::CanEditTask() const
{
    return FTask && TUserRights::CanEditInfoObject(FTask, false) && TUserRights::CanEditTask(FTask, false);
}

// Locks the form in two steps. A user who may not edit the task loses the commands, comments,
// attachments and recurrence as a whole; the single boxes then follow the read-only mark of their
// own column. The reminder row is not in that table and is settled at the end by
// UpdateReminderRowState.
void TEditTaskForm::ApplyUserRights()
{
    TEditInfoBaseForm::ApplyUserRights();
    const bool canEdit = CanEditTask();
    if (!canEdit) {
        for (QAction* action : {actEditFolder, actEditCategory, actEditContact, actEditAttachFile,
                                actEditAddLinkToFile, FactRemindSoundFile, FactSkipOneOccurrence})
            action->setVisible(false);
        siEditPriority->menuAction()->setVisible(false);
        FedtComment1->SetReadOnly(true);
        FedtComment2->SetReadOnly(true);
        FAttachmentFrame->SetReadOnly(true);
        FcbRecurrenceFlag->setEnabled(false);
        // Has to come before the table of boxes below, which reads each column's ReadOnly().
        if (FTask && FTask->DataHolder() && FTask->DataHolder()->DataSet())
            TEventTaskUtils::ConfigTaskDataSetFieldsByUserRights(*FTask->DataHolder()->DataSet());
        FfraContactsCategories->SetReadOnly(true);
    }
    if (TInfoCustomFieldsFrameBase* pane = CustomFieldsFrame())
        pane->SetReadOnly(!canEdit);
    // A user who may edit but not assign keeps the other columns; just C_Modifier is closed.
    if (canEdit && !TUserRights::CanAssignTaskToOtherUsers() && FTask && FTask->DataHolder())
        if (TField* modifier = FTask->DataHolder()->DataSet()->FindField(QStringLiteral("C_Modifier")))
            modifier->SetReadOnly(true);
    // each box as its column: the assignee of another user's task still
    // changes its completion
    const std::pair<QWidget*, const char*> boxes[] = {
        {FedtContent, "C_Subject"},
        {FedtStartDate, "C_StartTime"},
        {FedtEndDate, "C_EndTime"},
        {FcbState, "C_State"},
        {FcbCompletionPercent, "C_CompletionPercent"},
        {FcbPriority, "C_Priority"},
        {FcbLabel, "C_LabelID"},
        {FedtDateCompleted, "C_CompletionTime"},
        {FedtTotalWork, "C_TotalWorkMinutes"},
        {FedtActualWork, "C_ActualWorkMinutes"},
        {FedtMileage, "C_Mileage"},
        {FedtBillingInformation, "C_BillingInformation"},
        {FedtCompany, "C_Company"}};
    TDataSet* rows = FTask && FTask->DataHolder() ? FTask->DataHolder()->DataSet() : nullptr;
    for (const auto& [box, column] : boxes) {
        // Without a data set, or when the column is not in it, the box falls back on the general
        // right to edit.
        const TField* field = rows ? rows->FindField(QString::fromLatin1(column)) : nullptr;
        box->setEnabled(field ? !field->ReadOnly() : canEdit);
    }
    actFileDelete->setVisible(FTask && TUserRights::CanDeleteInfoObject(FTask, false) && canEdit);
    FactEditLabels->setVisible(FileActive() && TUserRights::CanEditTaskLabel());
    FbtnEditLabels->setVisible(FactEditLabels->isVisible());
    UpdateReminderRowState();
}

// Reacts to options changed elsewhere while the form exists. For labels the order counts: the list
// is refilled, FLoading is lowered because WriteField does nothing while it is raised, a deleted
// label is replaced in the record, and LoadBoundControls at last selects the label by its value.
void TEditTaskForm::OptionsModified(TOptionsKinds AModifiedOptionsKinds)
{
    if (AModifiedOptionsKinds.Contains(TOptionsKind::okTaskLabel) && FileActive()) {
        TXoImageComboItems items;
        TEventTaskUtils::FillTaskLabelList(items);
        FLoading = true;
        FillCombo(FcbLabel, items);
        FLoading = false;
        // A task must not keep the id of a label that is gone, so it gets label 1, the same value
        // the label box writes when nothing is selected.
        if (FTask && TEventTaskLabelGatewayBase::LabelHasBeenDeleted(QStringLiteral("T_TaskLabel"), FTask->LabelID()))
            WriteField(QStringLiteral("C_LabelID"), 1);
        LoadBoundControls();
    }
    if (AModifiedOptionsKinds.Contains(TOptionsKind::okTask) && isVisible())
        LoadWorkBoxes();
}

// ---------------------------------------------------------------------------------------------
// Bound controls

void TEditTaskForm::WriteField(const QString& AFieldName, const QVariant& AValue)
{
    // The way into the record for the boxes with a fixed choice and for the percentage. It quietly
    // does nothing while boxes are being filled, without a task, or on a read-only column, so the
    // handlers need not test for these.
    if (FLoading || !FTask)
        return;
    TField& field = FTask->FieldByName(AFieldName);
    if (field.ReadOnly())
        return;
    const QVariant old = field.Value();
    // Null is compared separately from the value: a null column and a 0 are different even if the
    // variants should compare equal, so choosing 0 on an empty column is written.
    if (old.isNull() == AValue.isNull() && old == AValue)
        return;
    // The task enters edit mode only now, after the tests, so picking the value it already has
    // does not start an edit.
    FTask->EnsureEditMode();
    field.SetValue(AValue);
}

// isModified() is true after typing and false after setText, so text loaded by code is not
// written. The mark is cleared at once because editingFinished can come twice, on Return and again
// when the box loses the focus. Text typed and then taken back equals the column and starts no
// edit.
void TEditTaskForm::WriteText(const QString& AFieldName, QLineEdit* ABox)
{
    if (FLoading || !FTask || !ABox->isModified())
        return;
    ABox->setModified(false);
    TField& field = FTask->FieldByName(AFieldName);
    if (field.ReadOnly() || field.AsString() == ABox->text())
        return;
    FTask->EnsureEditMode();
    field.SetAsString(ABox->text());
}

// Shows the record's values without writing anything. The previous FLoading is restored instead of
// set to false, so a call from within another load does not end that load's protection early.
void TEditTaskForm::LoadBoundControls()
{
    if (!FTask)
        return;
    const bool was = FLoading;
    FLoading = true;
    // a box is given only a value it does not show already: it keeps its
    // undo steps
    auto show = [](QLineEdit* ABox, const QString& AText) {
        if (ABox->text() != AText)
            ABox->setText(AText);
    };
    show(FedtContent, FTask->Content());
    // The record's NullDateTime becomes qvNullDate, which the date box shows as empty.
    auto dateOf = [](TDateTime AValue) { return IsNullDate(AValue) ? qvNullDate : AValue; };
    FedtStartDate->SetDateValue(dateOf(FTask->StartTime()));
    FedtEndDate->SetDateValue(dateOf(FTask->EndTime()));
    FedtDateCompleted->SetDateValue(dateOf(FTask->CompletionTime()));
    SelectValue(FcbState, static_cast<int>(FTask->State()));
    show(FcbCompletionPercent->lineEdit(), QString::number(FTask->CompletionPercent()));
    SelectValue(FcbPriority, static_cast<int>(FTask->Priority()));
    SelectValue(FcbLabel, FTask->LabelID());
    show(FedtMileage, FTask->FieldByName(QStringLiteral("C_Mileage")).AsString());
    show(FedtBillingInformation, FTask->FieldByName(QStringLiteral("C_BillingInformation")).AsString());
    show(FedtCompany, FTask->FieldByName(QStringLiteral("C_Company")).AsString());
    FLoading = was;
}

// Serves both the box's handler and callers in code, so it sets the box first and then the record.
// FLoading goes from true to false without regard to its earlier state; do not call it during a
// load.
void TEditTaskForm::SetStartDateValue(TDateTime ADate)
{
    if (!FTask)
        return;
    FLoading = true;
    FedtStartDate->SetDateValue(ADate);
    // Lowered before the record changes: the C_StartTime listener calls AutoSetRemindKind and
    // AutoSetRemindDate, and both do nothing while FLoading is raised.
    FLoading = false;
    const TDateTime value = ADate == qvNullDate ? NullDateTime : std::floor(ADate);
    if (FTask->StartTime() == value || FTask->FieldByName(QStringLiteral("C_StartTime")).ReadOnly())
        return;
    FTask->EnsureEditMode();
    FTask->SetStartTime(value);
}

void TEditTaskForm::SetEndDateValue(TDateTime ADate)
{
    if (!FTask)
        return;
    FLoading = true;
    FedtEndDate->SetDateValue(ADate);
    FLoading = false;
    // The time of day is cut off, so 45000.6 and 45000 are the same due date and the second one
    // writes nothing.
    const TDateTime value = ADate == qvNullDate ? NullDateTime : std::floor(ADate);
    if (FTask->EndTime() == value || FTask->FieldByName(QStringLiteral("C_EndTime")).ReadOnly())
        return;
    FTask->EnsureEditMode();
    FTask->SetEndTime(value);
}

// ---------------------------------------------------------------------------------------------
// Unbound controls

void TEditTaskForm::LoadUnboundControls()
{
    // Needs a task; ShowAllFieldsFrame has returned before this when there is none. It fills the
    // boxes whose content is not simply one column's value.
    const bool was = FLoading;
    FLoading = true;
    // Clears the kind left from the previous task. LoadReminderRow offers the default kind from
    // the options only when nothing is selected.
    FcbRemindBeforeKind->setCurrentIndex(-1);
    LoadReminderRow();
    LoadWorkBoxes();
    if (NetworkFile())
        LoadAttendees();
    FcbRecurrenceFlag->setChecked(FTask->RecurrencePattern() != TRecurrencePattern::rpOnce);
    // A one-time task gets no recurrence frame yet; it is made when the flag is ticked.
    if (FcbRecurrenceFlag->isChecked())
        EnsureRecurrenceSettingFrame();
    FLoading = was;
}

// Shows the reminder as the record has it, in its simplest unit: 60 minutes appear as 1 hour.
// StoreReminderRow ends with it, so whatever was typed is replaced by what was really stored.
void TEditTaskForm::LoadReminderRow()
{
    if (!FTask)
        return;
    const bool was = FLoading;
    FLoading = true;
    const TRemindType type = FTask->RemindType();
    FcbRemindFlag->setChecked(type != TRemindType::rtNoRemind);
    // With the reminder off the record has no kind to show. A kind already in the box stays, so
    // switching the reminder off and on again brings it back.
    if (type != TRemindType::rtNoRemind)
        SelectValue(FcbRemindBeforeKind, static_cast<int>(type));
    else if (FcbRemindBeforeKind->currentIndex() < 0)
        SelectValue(FcbRemindBeforeKind, static_cast<int>(Options()->DefaultRemindTaskType()));
    TTimeUnit unit = TTimeUnit::tuMinute;
    int64_t amount = 0;
    TEventTaskUtils::ExtractDurationMinutes(FTask->RemindBeforeMinutes(), unit, amount);
    SelectValue(FcbRemindBeforeTimeUnit, static_cast<int>(unit));
    TStringList amounts;
    // The amounts offered depend on the unit, so the unit has to be known before the list is
    // filled, and the amount itself is set after it.
    TEventTaskUtils::FillSelectionTimeAmountList(amounts, unit, true);
    FillCombo(FcbRemindBeforeTimeAmount, amounts);
    // Kept so that RemindAmountEntered can tell a new amount from the one the form put there.
    FRemindAmountShown = QString::number(amount);
    FcbRemindBeforeTimeAmount->setEditText(FRemindAmountShown);
    const TDateTime remind = FTask->RemindSpecialTime();
    if (IsNullDate(remind)) {
        FedtRemindDate->SetDateValue(qvNullDate);
        FcbRemindTime->setEditText(QString());
    } else {
        // A whole part of 0 means that only a time was given: 0.375 shows no date and 09:00, while
        // 45000.375 shows the day 45000 and the same time.
        FedtRemindDate->SetDateValue(std::floor(remind) > 0 ? std::floor(remind) : qvNullDate);
        FcbRemindTime->setEditText(ShortTime(remind - std::floor(remind)));
    }
    FLoading = was;
    UpdateReminderRowState();
}

// Goes by the kind in the record, not by the check box, which it sets to match. The other boxes of
// the row need the general right to the object, the check box the full right to the task.
void TEditTaskForm::UpdateReminderRowState()
{
    if (!FTask)
        return;
    const bool on = FTask->RemindType() != TRemindType::rtNoRemind;
    const bool enabled = on && TUserRights::CanEditInfoObject(FTask, false);
    for (QWidget* widget :
         std::initializer_list<QWidget*>{FcbRemindBeforeKind, FcbRemindBeforeTimeAmount, FcbRemindBeforeTimeUnit,
                                         FedtRemindDate, FcbRemindTime, FbtnRemindSoundFile, FpeAttendees})
        widget->setEnabled(enabled);
    {
        // Keeps the box from reporting this as a change, since it only shows what the record
        // already holds.
        TqvSignalSuspension quiet(FcbRemindFlag);
        FcbRemindFlag->setChecked(on);
    }
    FcbRemindFlag->setEnabled(CanEditTask());
    LayoutReminderRow();
}

// A reminder at a special time shows date and time, the other kinds amount and unit. The sound
// button shrinks to a note sign when the row is crowded, by the date boxes or by the attendee
// button of a network file. 25 and 113 are minimum widths; a wider text widens the button.
void TEditTaskForm::LayoutReminderRow()
{
    const bool at = CurrentValue(FcbRemindBeforeKind, 2) == static_cast<int>(TRemindType::rtAtSpecialTime);
    FedtRemindDate->setVisible(at);
    FcbRemindTime->setVisible(at);
    FcbRemindBeforeTimeAmount->setVisible(!at);
    FcbRemindBeforeTimeUnit->setVisible(!at);
    const bool glyphOnly = at || NetworkFile();
    FbtnRemindSoundFile->setText(glyphOnly ? QStringLiteral("\u266A") : QStringLiteral("Sound Sett&ing..."));
    FbtnRemindSoundFile->setFixedWidth(ButtonWidthForText(FbtnRemindSoundFile, glyphOnly ? 25 : 113));
}

// Reads the whole row and writes kind, lead time and special time together, so a change of one box
// cannot leave the record with a mixture of old and new. While FLoading is raised it does nothing,
// so callers that fill boxes have to lower the flag first.
void TEditTaskForm::StoreReminderRow()
{
    if (!FTask || FLoading)
        return;
    const TRemindType type = FcbRemindFlag->isChecked()
                                 ? static_cast<TRemindType>(CurrentValue(FcbRemindBeforeKind, 2))
                                 : TRemindType::rtNoRemind;
    const bool dateEmpty = FedtRemindDate->DateValue() == qvNullDate;
    const QString timeText = FcbRemindTime->currentText().trimmed();
    TDateTime remind = NullDateTime;
    // Only when both boxes are empty is there no special time. A time without a date is kept with
    // day 0, which LoadReminderRow shows again as an empty date.
    if (!dateEmpty || !timeText.isEmpty()) {
        const TDateTime date = dateEmpty ? 0 : std::floor(FedtRemindDate->DateValue());
        const TDateTime time = TEventTaskUtils::StrToTime(timeText, Options()->WorkStart(), false, {});
        // Only the fraction of the time is used, so the day comes from the date box alone: day
        // 45000 and time 0.5 give 45000.5.
        remind = ComposeDateTime(date, time - std::floor(time));
    }
    bool ok = false;
    int64_t amount = FcbRemindBeforeTimeAmount->currentText().trimmed().toLongLong(&ok);
    // An empty, unreadable or negative amount counts as 0.
    if (!ok || amount < 0)
        amount = 0;
    // The record holds the lead time in minutes, whatever the unit: 2 with the hour unit becomes
    // 120.
    const int64_t lead =
        TEventTaskUtils::GetDurationMinutes(static_cast<TTimeUnit>(CurrentValue(FcbRemindBeforeTimeUnit, 0)), amount);
    const bool changed = FTask->RemindType() != type || FTask->RemindBeforeMinutes() != lead ||
                         FTask->RemindSpecialTime() != remind;
    if (changed) {
        FTask->EnsureEditMode();
        FTask->SetRemindType(type);
        FTask->SetRemindSpecialTime(remind);
        FTask->SetRemindBeforeMinutes(lead);
    }
    // Runs even if nothing was written, so an unusable amount or an unusual spelling of the time
    // gives way to the stored value.
    LoadReminderRow();
}

// The check box is set first because StoreReminderRow reads it. AutoSetRemindDate comes before the
// store, so a reminder at a special time starts with a proposed day; it may store the row itself,
// and the second store then finds nothing changed.
void TEditTaskForm::SetRemindFlag(bool AValue)
{
    FcbRemindFlag->setChecked(AValue);
    AutoSetRemindDate();
    StoreReminderRow();
}

void TEditTaskForm::SetRemindKind(TRemindType AKind)
{
    SelectValue(FcbRemindBeforeKind, static_cast<int>(AKind));
    AutoSetRemindDate();
    StoreReminderRow();
    // StoreReminderRow leaves early without a task or during a load; the row has to switch between
    // its two layouts in those cases too.
    LayoutReminderRow();
}

// Both editingFinished and activated lead here, so one entry can arrive twice; the second time the
// text equals FRemindAmountShown. The same test lets the user pass through the box without the
// amount being taken for their own.
void TEditTaskForm::RemindAmountEntered()
{
    if (FLoading || !FTask)
        return;
    TUIUtils::MarkEditWritten(FcbRemindBeforeTimeAmount);
    if (FcbRemindBeforeTimeAmount->currentText() == FRemindAmountShown)
        return;
    SetRemindAmountText(FcbRemindBeforeTimeAmount->currentText());
}

void TEditTaskForm::SetRemindAmountText(const QString& AText)
{
    FcbRemindBeforeTimeAmount->setEditText(AText);
    FRemindBeforeTimeAmountHasChanged = true;
    StoreReminderRow();
}

// An amount the user chose survives the change of unit, so 45 minutes become 45 hours. An
// untouched one is replaced by the unit's default: 30 minutes become 1 hour, stored as 60.
void TEditTaskForm::SetRemindUnit(TTimeUnit AUnit)
{
    SelectValue(FcbRemindBeforeTimeUnit, static_cast<int>(AUnit));
    // Read before the list is refilled, and the signals are held back below, so that no half-made
    // combination of new unit and old amount is stored.
    const QString amount = FcbRemindBeforeTimeAmount->currentText();
    {
        TqvSignalSuspension quiet(FcbRemindBeforeTimeAmount);
        TStringList amounts;
        TEventTaskUtils::FillSelectionTimeAmountList(amounts, AUnit, true);
        FillCombo(FcbRemindBeforeTimeAmount, amounts);
        FcbRemindBeforeTimeAmount->setEditText(FRemindBeforeTimeAmountHasChanged
                                                   ? amount
                                                   : QString::number(DefaultAmountOfUnit(AUnit)));
    }
    StoreReminderRow();
}

void TEditTaskForm::SetRemindDateValue(TDateTime ADate)
{
    FLoading = true;
    FedtRemindDate->SetDateValue(ADate);
    FLoading = false;
    // A date given here stops AutoSetRemindDate from replacing it when the task's dates change.
    // Emptying the box does not lift that mark; ShowAllFieldsFrame does.
    if (ADate != qvNullDate)
        FCustomRemindTime = true;
    StoreReminderRow();
}

void TEditTaskForm::SetRemindTimeText(const QString& AText)
{
    FcbRemindTime->setEditText(AText);
    // A time of the user's own counts like a date of their own and ends the automatic proposals.
    if (!AText.trimmed().isEmpty())
        FCustomRemindTime = true;
    StoreReminderRow();
}

// Keeps the reminder from counting back from a date the task does not have. If the due date is
// cleared while the kind is "before end" and a start date exists, the kind becomes "before start",
// and the other way round. With both dates missing, or another kind selected, nothing changes.
void TEditTaskForm::AutoSetRemindKind()
{
    if (!FTask || FLoading)
        return;
    const bool noStart = IsNullDate(FTask->StartTime());
    const bool noEnd = IsNullDate(FTask->EndTime());
    const auto kind = static_cast<TRemindType>(CurrentValue(FcbRemindBeforeKind, 2));
    TRemindType next = kind;
    if (noStart && kind == TRemindType::rtBeforeStartTime && !noEnd)
        next = TRemindType::rtBeforeEndTime;
    else if (noEnd && kind == TRemindType::rtBeforeEndTime && !noStart)
        next = TRemindType::rtBeforeStartTime;
    if (next == kind)
        return;
    SelectValue(FcbRemindBeforeKind, static_cast<int>(next));
    StoreReminderRow();
    LayoutReminderRow();
}

// Proposes day and time for a reminder at a special time, as long as the user has not set their
// own. It looks at the kind in the box, not in the record, because SetRemindKind calls it before
// the new kind is stored.
void TEditTaskForm::AutoSetRemindDate()
{
    if (!FTask || FLoading || FCustomRemindTime)
        return;
    if (CurrentValue(FcbRemindBeforeKind, 2) != static_cast<int>(TRemindType::rtAtSpecialTime))
        return;
    const TDateTime start = FTask->StartTime();
    const TDateTime end = FTask->EndTime();
    // With start 45000 and end 45005 the option chooses: 45000 if reminders go by the start date,
    // else 45005. With only one of the dates that one is taken; with neither there is nothing to
    // propose.
    TDateTime base = NullDateTime;
    if (!IsNullDate(start) && Options()->DefaultRemindTaskBeforeStartTime())
        base = start;
    else if (IsNullDate(end))
        base = start;
    else
        base = end;
    if (IsNullDate(base))
        return;
    // Without the flag, setting the date would lead through the box's handler to
    // SetRemindDateValue, which would mark the proposal as the user's own and stop it from
    // following the dates.
    FLoading = true;
    FedtRemindDate->SetDateValue(std::floor(base));
    const TDateTime workStart = Options()->WorkStart();
    FcbRemindTime->setEditText(ShortTime(workStart - std::floor(workStart)));
    // Has to be lowered before StoreReminderRow, which ignores calls during a load.
    FLoading = false;
    StoreReminderRow();
}

// ---------------------------------------------------------------------------------------------
// Attendees

void TEditTaskForm::LoadAttendees()
{
    if (!FTask)
        return;
    const bool was = FLoading;
    // Ticking the new items emits itemChanged; the flag keeps that handler from marking the task
    // as modified.
    FLoading = true;
    FclbAttendees->clear();
    // DisplayName is the upper-case full name, or the user name where there is no full name, so
    // the order does not depend on letter case. The text shown in the list follows the same choice
    // in its original case.
    IDataSetSourcePtr users = TUserGateway::FindActiveUsers(
        TqvDataSetType::dstOffline,
        QStringLiteral("C_ID,C_Name,C_FullName,IIF(CHAR_LENGTH(C_FullName)>0,UPPER(C_FullName),UPPER(C_Name)) as "
                       "DisplayName"),
        QStringLiteral("DisplayName"));
    // Asked through GetActualAttendees and not Attendees, because the stored list is empty when
    // everybody is ticked (see StoreAttendees).
    const TIntegerDynArray attendees = FTask->GetActualAttendees();
    for (users->First(); !users->Eof(); users->Next()) {
        const int32_t id = users->FieldByName(QStringLiteral("C_ID")).AsInteger();
        QString name = users->FieldByName(QStringLiteral("C_FullName")).AsString();
        if (name.trimmed().isEmpty())
            name = users->FieldByName(QStringLiteral("C_Name")).AsString();
        auto* item = new QListWidgetItem(name, FclbAttendees);
        item->setData(Qt::UserRole, id);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(attendees.contains(id) || id == FTask->Modifier() ? Qt::Checked : Qt::Unchecked);
    }
    UpdateAttendeesText();
    FLoading = was;
}

void TEditTaskForm::UpdateAttendeesText()
{
    QStringList names;
    for (int i = 0; i < FclbAttendees->count(); ++i)
        if (FclbAttendees->item(i)->checkState() == Qt::Checked)
            names.append(FclbAttendees->item(i)->text());
    FpeAttendees->setText(names.join(QStringLiteral(", ")));
}

// The ids come in the order of the list, that is by name and not by id.
TIntegerDynArray TEditTaskForm::CheckedAttendees() const
{
    TIntegerDynArray ids;
    for (int i = 0; i < FclbAttendees->count(); ++i)
        if (FclbAttendees->item(i)->checkState() == Qt::Checked)
            ids.append(FclbAttendees->item(i)->data(Qt::UserRole).toInt());
    return ids;
}

// Goes through the item and so through the itemChanged handler: the task's modifier is ticked
// again if unticked here, and the task is marked as modified. An id that is not in the list
// changes nothing.
void TEditTaskForm::SetAttendeeChecked(int32_t AUserID, bool AChecked)
{
    for (int i = 0; i < FclbAttendees->count(); ++i)
        if (FclbAttendees->item(i)->data(Qt::UserRole).toInt() == AUserID)
            FclbAttendees->item(i)->setCheckState(AChecked ? Qt::Checked : Qt::Unchecked);
}

// An empty array stands for everybody: with five users and five ticks it is stored empty, with
// three ticks the three ids are. A list without items was not loaded, so it is left out; it would
// otherwise look the same as everybody.
void TEditTaskForm::StoreAttendees()
{
    if (!FTask || FclbAttendees->count() == 0)
        return;
    const TIntegerDynArray checked = CheckedAttendees();
    const TIntegerDynArray value = checked.size() == FclbAttendees->count() ? TIntegerDynArray() : checked;
    if (value != FTask->Attendees()) {
        FTask->EnsureEditMode();
        FTask->SetAttendees(value);
    }
}

// A private task has no attendees to choose, so the button goes as soon as the C_Private listener
// reports the change.
void TEditTaskForm::UpdateAttendeesVisibility()
{
    FpeAttendees->setVisible(NetworkFile() && FTask && !FTask->IsPrivate());
}

// ---------------------------------------------------------------------------------------------
// Recurrence

void TEditTaskForm::EnsureRecurrenceSettingFrame()
{
    // Makes the frame once for each task shown; later calls return at once, so callers may ask for
    // it whenever they need it. Drawing is switched off meanwhile, so the half-filled frame is not
    // seen.
    if (FRecurrenceSettingFrame || !FTask)
        return;
    FpnlRecurrenceSetting->setUpdatesEnabled(false);
    FRecurrenceSettingFrame = TqvBaseFrame::Create<TRecurrenceSettingFrame>(FpnlRecurrenceSetting);
    FRecurrenceSettingFrame->setObjectName(QStringLiteral("RecurrenceSettingFrame"));
    FRecurrenceSettingFrame->SetEventOrTaskType(TEventOrTaskType::eottTask);
    FpnlRecurrenceSetting->layout()->addWidget(FRecurrenceSettingFrame);
    // A recurring task brings its own series; for a one-time task the frame starts with proposed
    // settings that the record does not have yet.
    if (FTask->RecurrencePattern() != TRecurrencePattern::rpOnce)
        FRecurrenceSettingFrame->LoadData(*FTask, FTask);
    else
        LoadDefaultRecurrence();
    // Filling the frame is no edit. Were the mark left set, IsOtherDataModified would report a
    // change on a task that was merely opened.
    FRecurrenceSettingFrame->SetModified(false);
    FRecurrenceSettingFrame->setEnabled(CanEditTask());
    FpnlRecurrenceSetting->setUpdatesEnabled(true);
}

void TEditTaskForm::LoadDefaultRecurrence()
{
    if (!FRecurrenceSettingFrame || !FTask)
        return;
    // a fresh series (not the task's own unset recurrence columns), starting
    // on the task's start date, else on its due date, else today; its
    // defaults count from there (a weekly series falls on that weekday)
    TTaskRecurrenceInfo fresh;
    const TDateTime from = !IsNullDate(FTask->StartTime()) ? FTask->StartTime() : FTask->EndTime();
    if (!IsNullDate(from))
        TRecurrenceInfo::SetAsDefault(fresh, fresh.GetDefaultDurationMinutes(), from);
    FRecurrenceSettingFrame->LoadData(fresh, nullptr);
}

void TEditTaskForm::SetRecurrenceFlag(bool AValue)
{
    FcbRecurrenceFlag->setChecked(AValue);
    if (!FTask)
        return;
    if (AValue) {
        FTask->EnsureEditMode();
        // Ticking the box counts as an edit even if the proposed settings are left as they are:
        // PostEditValues calls StoreRecurrence only for a modified task or frame.
        FTask->SetModified(true);
        // a series switched off and on again before it was stored starts
        // from the task's dates as they are now
        if (FRecurrenceSettingFrame && FRecurrenceSettingFrame->isHidden() &&
            FTask->RecurrencePattern() == TRecurrencePattern::rpOnce) {
            LoadDefaultRecurrence();
            FRecurrenceSettingFrame->SetModified(false);
        }
        // Makes the frame at the first tick. On later ticks it exists already but was hidden when
        // the flag was taken away, hence the show() that follows.
        EnsureRecurrenceSettingFrame();
        FRecurrenceSettingFrame->show();
    } else {
        // the one-time task is stored at the next save
        if (FTask->RecurrencePattern() != TRecurrencePattern::rpOnce) {
            // The pattern itself is not touched yet, so ticking the box again before the save
            // finds the task's series and the frame's settings unchanged.
            FTask->EnsureEditMode();
            FTask->SetModified(true);
        }
        if (FRecurrenceSettingFrame)
            FRecurrenceSettingFrame->hide();
    }
}

void TEditTaskForm::StoreRecurrence()
{
    // Brings the record in line with the check box. Ticked, the frame's settings are saved;
    // unticked, a stored series is turned into a one-time task. A ticked box without a frame
    // leaves the record as it is.
    if (!FTask)
        return;
    if (FRecurrenceSettingFrame && FcbRecurrenceFlag->isChecked()) {
        const bool wasModified = FTask->Modified();
        FTask->EnsureEditMode();
        // If SaveData returns false on a task that was unmodified before, the mark is cleared
        // again, so the attempt alone does not count as an edit. A task modified earlier keeps its
        // mark.
        if (FRecurrenceSettingFrame->SaveData(*FTask, FTask))
            FTask->AutoSetEndTimeByRecurrenceStartDate();
        else if (!wasModified)
            FTask->SetModified(false);
    } else if (!FcbRecurrenceFlag->isChecked() && FTask->RecurrencePattern() != TRecurrencePattern::rpOnce) {
        FTask->EnsureEditMode();
        FTask->SetRecurrencePattern(TRecurrencePattern::rpOnce);
    }
}

// The description comes from the recurrence frame, so a recurring task gets its frame here even if
// the page was never opened. The strip therefore tells what the frame holds, and the title says
// whether the series counts from the start or the due date.
void TEditTaskForm::UpdateRecurrenceInfo()
{
    if (!FTask)
        return;
    const bool recurring = FTask->RecurrencePattern() != TRecurrencePattern::rpOnce;
    FpnlRecurrenceInfo->setVisible(recurring);
    if (!recurring)
        return;
    EnsureRecurrenceSettingFrame();
    const TXoRSStore* texts = TXoRSStore::Sole();
    const QString description = FRecurrenceSettingFrame->GetDescriptionOfRecurrenceInfo();
    if (FTask->TaskRecurrenceOnStartOrEndTimeKind() == TTaskRecurrenceOnStartOrEndTimeKind::trosetkStartTime) {
        FlblRecurrenceInfoTitle->setText(texts->TaskRecurrenceOnStartTimeTitle());
        FlblRecurrenceInfo->setText(Format(texts->StartsFmt(), description));
    } else {
        FlblRecurrenceInfoTitle->setText(texts->TaskRecurrenceOnEndTimeTitle());
        FlblRecurrenceInfo->setText(Format(texts->DueFmt(), description));
    }
}

// The strip is for open tasks with a due date; a completed one needs no countdown. The text is
// worked out against the present moment and is renewed only when this is called again.
void TEditTaskForm::UpdateDueInfo()
{
    if (!FTask)
        return;
    const bool show = !IsNullDate(FTask->EndTime()) && FTask->State() != TTaskState::tsCompleted;
    FpnlDueInfo->setVisible(show);
    if (show)
        FlblDueInfo->setText(TEventTaskUtils::GetTaskDueInfo(FTask->EndTime(), Now()));
}

void TEditTaskForm::LayoutInfoStrips()
{
    // isHidden() asks for the strip's own state. isVisible() would be false for both strips as
    // long as the window itself is not shown, and the line would be missing when it opens.
    FbvlInfo->setVisible(!FpnlRecurrenceInfo->isHidden() || !FpnlDueInfo->isHidden());
}

void TEditTaskForm::UpdateSkipOneOccurrence()
{
    // A task not saved yet, or one without a stored series, has no occurrence to skip. This is
    // decided again after loading and after saving, not when the recurrence box is ticked, since
    // the record changes later.
    FactSkipOneOccurrence->setEnabled(FTask && !FTask->IsNew() &&
                                      FTask->RecurrencePattern() != TRecurrencePattern::rpOnce);
}

// ---------------------------------------------------------------------------------------------
// Work boxes

void TEditTaskForm::LoadWorkBoxes()
{
    if (!FTask)
        return;
    const bool was = FLoading;
    FLoading = true;
    // (a text the box shows already is not shown again: it keeps its undo steps)
    for (auto [box, minutes] : {std::pair{FedtTotalWork, FTask->TotalWorkMinutes()},
                                std::pair{FedtActualWork, FTask->ActualWorkMinutes()}}) {
        const QString text = TTaskUtils::GetWorkTimeInfo(minutes);
        if (box->text() != text)
            box->setText(text);
    }
    FLoading = was;
}

void TEditTaskForm::SetWorkText(QLineEdit* ABox, const QString& AText)
{
    ABox->setText(AText);
    StoreWorkBox(ABox);
}

// Turns the typed duration into minutes for the column that belongs to the box; a box other than
// FedtTotalWork is taken for the actual work. Equal minutes start no edit, even when the text was
// written differently.
void TEditTaskForm::StoreWorkBox(QLineEdit* ABox)
{
    if (!FTask || FLoading)
        return;
    TUIUtils::MarkEditWritten(ABox);
    const int32_t minutes = TTaskViewForm::WorkTextToMinutes(ABox->text());
    const bool total = ABox == FedtTotalWork;
    const int32_t old = total ? FTask->TotalWorkMinutes() : FTask->ActualWorkMinutes();
    if (minutes != old) {
        FTask->EnsureEditMode();
        if (total)
            FTask->SetTotalWorkMinutes(minutes);
        else
            FTask->SetActualWorkMinutes(minutes);
    }
    // Shows the stored minutes in the usual wording, so another way of typing the same duration is
    // replaced even if nothing was written.
    LoadWorkBoxes();
}

// ---------------------------------------------------------------------------------------------
// Pages

void TEditTaskForm::UpdateSubtasksPage()
{
    // Subtasks hang on the key of a saved task, so a new task has no such page until AfterSave
    // calls this again. Other than internet files do not offer it at all.
    const bool visible = InternetFile() && FTask && !FTask->IsNew();
    FpcMain->setTabVisible(FpcMain->indexOf(FtsSubtasks), visible);
}

// Completes the page being left before it prepares the one entered. It is called after the switch,
// so refusing to leave the recurrence page means going back to it.
void TEditTaskForm::PageChanging(int AFrom, int ATo)
{
    CloseDialogs();
    QWidget* from = FpcMain->widget(AFrom);
    QWidget* to = FpcMain->widget(ATo);
    if (from == FtsRecurrence && FRecurrenceSettingFrame && FcbRecurrenceFlag->isChecked()) {
        try {
            FRecurrenceSettingFrame->CheckData();
        } catch (...) {
            // Going back would emit currentChanged and start another page change. With the signals
            // held back, FCurrentPage has to be set by hand, and the return below keeps the
            // refused page from being prepared.
            TqvSignalSuspension quiet(FpcMain);
            FpcMain->setCurrentWidget(FtsRecurrence);
            FCurrentPage = FpcMain->currentIndex();
            TUIUtils::HandleException(std::current_exception());
            return;
        }
        // Stored already on leaving the page, so the other pages and the strip go by the new
        // series, including an end date that may have been moved with it. An unchanged series is
        // not written.
        if (FTask && (FTask->Modified() || FRecurrenceSettingFrame->Modified()))
            StoreRecurrence();
        UpdateRecurrenceInfo();
        LayoutInfoStrips();
    }
    if (to == FtsSubtasks && FTask && !FTask->IsNew()) {
        // Made at the first visit and kept afterwards; if the form has gone over to another task
        // since, the frame is just given the new key.
        if (!FSubtasksFrame) {
            FSubtasksFrame = TqvBaseFrame::Create<TSubtasksFrame>(FtsSubtasks, FTask->Key());
            FtsSubtasks->layout()->addWidget(FSubtasksFrame);
        } else {
            FSubtasksFrame->SetTaskID(FTask->Key());
        }
        FSubtasksFrame->EndLocalize();
    }
    // The frame can be shown elsewhere in the meantime. Adding it to this page's layout makes the
    // page its parent again, and show() brings it back in case it was hidden.
    if (to == FtsAttachments && FAttachmentFrame->parentWidget() != FtsAttachments) {
        FtsAttachments->layout()->addWidget(FAttachmentFrame);
        FAttachmentFrame->show();
    }
}

#include "moc_EditTaskFrm.cpp"
