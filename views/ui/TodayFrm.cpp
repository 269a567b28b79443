/*
 * Builds a page of date labels, an event list and a task list with a splitter between them, and a
 * welcome panel below. FToday is the date shared by the labels and new tasks, and RefreshView
 * renews it before it redraws. The links are plain labels: eventFilter turns their mouse events
 * into LinkClicked, which queues a page switch but opens a new record at once. The split runs both
 * ways, from the option to the splitter on a resize and back on a drag, and FApplyingSplit keeps
 * the two apart. The two functions at the end put the page's factory into the registry and take it
 * out again.
 */
#include "TodayFrm.h"

#include "AppInfo.h"
#include "Diary.h"
#include "EditInfoForm.h"
#include "Event.h"
#include "EventGateway.h"
#include "Format.h"
#include "ImportHolidaysFrm.h"
#include "InfoTypes.h"
#include "Options.h"
#include "QvPanel.h"
#include "RecurrenceInfo.h"
#include "ReminderManager.h"
#include "SelectEventOrTaskTypeFrm.h"
#include "Task.h"
#include "TodayEventTaskViewFram.h"
#include "UserRights.h"
#include "WorkPageFormRegistry.h"
#include "WorkPageIntf.h"
#include "XoCalendarUtils.h"
#include "XoDBFileBase.h"
#include "XoMultiLang.h"
#include "EventTaskUtils.h"
#include "StateKeepers.h"
#include "qvErrorReport.h"
#include "qvGraphicsUtils.h"
#include "qvOfficeTheme.h"
#include "qvWindowMessages.h"
#include "qvUIUtils.h"

#include <QApplication>
#include <QEvent>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace {

// An empty function stands for the real import dialog. The static is made at first use, and the
// initialiser of the second static makes KeepState run just once.
TTodayForm::THolidayImporter& HolidayImporter()
{
    static TTodayForm::THolidayImporter importer;
    [[maybe_unused]] static const bool kept = KeepState(importer);
    return importer;
}

QLabel* NewLink(QWidget* AParent, const char* AName, const QString& ACaption)
{
    // the caption's "&" marks a key in menus; a link shows it without
    auto* link = new QLabel(QString(ACaption).remove(QLatin1Char('&')), AParent);
    link->setObjectName(QLatin1String(AName));
    // The caption with its "&" stays readable here, since the text shown has lost it: "&New Event"
    // is displayed as "New Event".
    link->setProperty("Caption", ACaption);
    link->setTextFormat(Qt::PlainText);
    link->setCursor(Qt::PointingHandCursor);
    QFont font = link->font();
    font.setBold(true);
    link->setFont(font);
    link->setAttribute(Qt::WA_Hover);
    return link;
}

// The caption bar of a list: links on the left, one on the right.
QWidget* NewCaptionBar(QWidget* AParent, const char* AName)
{
    auto* bar = new QWidget(AParent);
    bar->setObjectName(QLatin1String(AName));
    // Without this a plain child widget would not paint the palette's window colour set below.
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, QColor(0xdd, 0xe7, 0xf5));
    bar->setPalette(palette);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(16);
    return bar;
}

// The factory the registry holds for this page. It names no record class, as the page shows both
// events and tasks.
class TTodayFormClass : public IWorkPageFormClass {
public:
    QString ClassName() const override { return QStringLiteral("TTodayForm"); }
    TInfoClass GetInfoClass() const override { return nullptr; }
    IWorkPageForm* CreateWorkPage(QWidget* AOwner) const override { return TqvBaseForm::Create<TTodayForm>(AOwner); }
};

// Its address tells RegisterTodayForm and UnregisterTodayForm whether the registry entry is this
// one, so there must be a single instance that lives as long as the entry.
const TTodayFormClass TodayFormClass;
// The entry that RegisterTodayForm displaced, kept so that UnregisterTodayForm can put it back;
// null when there was none.
TWorkPageFormClass GPreviousTodayClass = nullptr;

// Being queued, the switch starts after the link's mouse event has been dealt with. The call hangs
// on the application and captures plain values, so it does not need the form to be alive when it
// runs.
void ShowPageLater(TWorkPageKind AKind, int32_t AInfoTypeID)
{
    // the main window's show-page message: a queued call
    QMetaObject::invokeMethod(
        qApp,
        TUIUtils::Guarded([AKind, AInfoTypeID] {
            // Looked up when the call runs, not when it is queued; without a shower the request is
            // dropped.
            if (IWorkPageShower* shower = GetWorkPageShower())
                try {
                    shower->ShowWorkPage(AKind, AInfoTypeID);
                } catch (const EAbort&) {
                    // the page shown refused to go: a refusal stops silently
                }
        }),
        Qt::QueuedConnection);
}

} // namespace

// The order matters: the caption labels and both view frames must exist before the caption is set
// and the lists are filled near the end.
TTodayForm::TTodayForm(QWidget* AOwner) : TWorkPageBaseForm(AOwner), FToday(Date())
{
    setObjectName(QStringLiteral("TodayForm"));
    if (TOptionsNotificationMgr* options = TOptionsNotificationMgr::Sole(false))
        options->AddOnOptionsModifiedEvent(TMethod(this, &TTodayForm::OptionsModified));

    // These labels sit on the caption panel outside any layout, so LayoutCaptionLinks has to place
    // them by hand.
    auto label = [this](const char* AName) {
        auto* result = new QLabel(pnlCaption());
        result->setObjectName(QLatin1String(AName));
        QPalette palette = result->palette();
        palette.setColor(QPalette::WindowText, Qt::white);
        result->setPalette(palette);
        return result;
    };
    FlblWeekYearMonthDayInfo = label("lblWeekYearMonthDayInfo");
    FlblWeekNumDayNumInfo = label("lblWeekNumDayNumInfo");
    // The panel's resizes come through eventFilter, which centres the labels again.
    pnlCaption()->installEventFilter(this);

    FspltrTask = new QSplitter(Qt::Horizontal, this);
    FspltrTask->setObjectName(QStringLiteral("spltrTask"));
    // A drag stops at a pane's minimum width instead of folding the pane away.
    FspltrTask->setChildrenCollapsible(false);
    FspltrTask->setHandleWidth(5);

    FpnlEvent = new QWidget(FspltrTask);
    FpnlEvent->setObjectName(QStringLiteral("pnlEvent"));
    FpnlEvent->setMinimumWidth(50);
    auto* eventLayout = new QVBoxLayout(FpnlEvent);
    eventLayout->setContentsMargins(0, 0, 0, 0);
    eventLayout->setSpacing(0);
    QWidget* eventCaption = NewCaptionBar(FpnlEvent, "pnlEventCaption");
    FlblGotoCalendar = NewLink(eventCaption, "lblGotoCalendar", QStringLiteral("Calendar"));
    FlblGotoEvent = NewLink(eventCaption, "lblGotoEvent", QStringLiteral("Events"));
    FlblNewEvent = NewLink(eventCaption, "lblNewEvent", QStringLiteral("&New Event"));
    // The cast holds because NewCaptionBar gives each bar a QHBoxLayout.
    auto* eventBar = static_cast<QHBoxLayout*>(eventCaption->layout());
    eventBar->addWidget(FlblGotoCalendar);
    eventBar->addWidget(FlblGotoEvent);
    eventBar->addStretch(1);
    eventBar->addWidget(FlblNewEvent);
    eventLayout->addWidget(eventCaption);
    auto* eventView = new QWidget(FpnlEvent);
    eventView->setObjectName(QStringLiteral("pnlEventView"));
    auto* eventViewLayout = new QVBoxLayout(eventView);
    eventViewLayout->setContentsMargins(8, 8, 8, 8);
    FTodayEventViewFrame = TqvBaseFrame::Create<TTodayEventViewFrame>(eventView);
    eventViewLayout->addWidget(FTodayEventViewFrame);
    // The stretch of 1 gives spare height to the list, so the caption bar keeps its own height.
    eventLayout->addWidget(eventView, 1);

    FpnlTask = new QWidget(FspltrTask);
    FpnlTask->setObjectName(QStringLiteral("pnlTask"));
    auto* taskLayout = new QVBoxLayout(FpnlTask);
    taskLayout->setContentsMargins(0, 0, 0, 0);
    taskLayout->setSpacing(0);
    QWidget* taskCaption = NewCaptionBar(FpnlTask, "pnlTaskCaption");
    FlblGotoTask = NewLink(taskCaption, "lblGotoTask", QStringLiteral("Tasks"));
    FlblNewTask = NewLink(taskCaption, "lblNewTask", QStringLiteral("New Tas&k"));
    auto* taskBar = static_cast<QHBoxLayout*>(taskCaption->layout());
    taskBar->addWidget(FlblGotoTask);
    taskBar->addStretch(1);
    taskBar->addWidget(FlblNewTask);
    taskLayout->addWidget(taskCaption);
    auto* taskView = new QWidget(FpnlTask);
    taskView->setObjectName(QStringLiteral("pnlTaskView"));
    auto* taskViewLayout = new QVBoxLayout(taskView);
    taskViewLayout->setContentsMargins(8, 8, 8, 8);
    FTodayTaskViewFrame = TqvBaseFrame::Create<TTodayTaskViewFrame>(taskView);
    taskViewLayout->addWidget(FTodayTaskViewFrame);
    taskLayout->addWidget(taskView, 1);
    PageLayout()->addWidget(FspltrTask, 1);
    TUIUtils::ConnectGuarded(FspltrTask, &QSplitter::splitterMoved, this, [this] { SplitterMoved(); });
    // Must follow the creation of both panes: handle 1 lies between them and does not exist with
    // fewer.
    ColorSplitter();

    // The welcome panel.
    FpnlWelcome = new QWidget(this);
    FpnlWelcome->setObjectName(QStringLiteral("pnlWelcome"));
    auto* welcomeLayout = new QVBoxLayout(FpnlWelcome);
    welcomeLayout->setContentsMargins(8, 8, 8, 8);
    auto* welcomeBar = new QHBoxLayout;
    FpnlWelcomeCaption = new QLabel(FpnlWelcome);
    FpnlWelcomeCaption->setObjectName(QStringLiteral("pnlWelcomeCaption"));
    FbtnCloseWelcome = new QToolButton(FpnlWelcome);
    FbtnCloseWelcome->setObjectName(QStringLiteral("btnCloseWelcome"));
    FbtnCloseWelcome->setText(QStringLiteral("X"));
    FbtnCloseWelcome->setAutoRaise(true);
    welcomeBar->addWidget(FpnlWelcomeCaption, 1);
    welcomeBar->addWidget(FbtnCloseWelcome);
    welcomeLayout->addLayout(welcomeBar);
    auto* importRow = new QHBoxLayout;
    FlblImportHolidays = new QLabel(QStringLiteral("You can import the predefined holidays:"), FpnlWelcome);
    FlblImportHolidays->setObjectName(QStringLiteral("lblImportHolidays"));
    FbtnImportHolidays = new QPushButton(QStringLiteral("Import Holidays..."), FpnlWelcome);
    FbtnImportHolidays->setObjectName(QStringLiteral("btnImportHolidays"));
    importRow->addWidget(FlblImportHolidays);
    importRow->addWidget(FbtnImportHolidays);
    importRow->addStretch(1);
    welcomeLayout->addLayout(importRow);
    PageLayout()->addWidget(FpnlWelcome);
    TUIUtils::ConnectGuarded(FbtnCloseWelcome, &QToolButton::clicked, this, [this] { CloseWelcome(); });
    TUIUtils::ConnectGuarded(FbtnImportHolidays, &QPushButton::clicked, this, [this] {
        try {
            ImportHolidays();
        } catch (...) {
            TUIUtils::HandleException(std::current_exception());
        }
    });

    // A QLabel has no clicked signal, so hovering and clicking both depend on this filter.
    for (QLabel* link : {FlblGotoCalendar, FlblGotoEvent, FlblNewEvent, FlblGotoTask, FlblNewTask})
        link->installEventFilter(this);

    // Calls this class's override, which also places the date labels made above.
    SetWorkPageCaption(TXoRSStore::Sole()->XoToday());
    FTodayEventViewFrame->Refresh();
    FTodayTaskViewFrame->Refresh();
    FillDateLabels();

    // Decided once, when the page is made; RefreshView does not ask again.
    const bool welcome = WelcomeDue();
    FpnlWelcome->setVisible(welcome);
    FpnlWelcomeCaption->setText(QLatin1Char(' ') + Format(TXoRSStore::Sole()->WelcomeToFmt(), TAppInfo::ProductName()));
    ApplyWelcomeCaptionFont();

    // Disabling alone does not stop a click, because the filter sees the event before the label
    // does; LinkClicked therefore tests isEnabled itself.
    if (!TUserRights::CanEditData()) {
        FlblNewEvent->setEnabled(false);
        FlblNewTask->setEnabled(false);
    }
    FbtnImportHolidays->setEnabled(TUserRights::CanImportData());
}

TTodayForm::~TTodayForm()
{
    // The same object and method as in the constructor, so that no notice reaches a destroyed
    // page.
    if (TOptionsNotificationMgr* options = TOptionsNotificationMgr::Sole(false))
        options->RemoveOnOptionsModifiedEvent(TMethod(this, &TTodayForm::OptionsModified));
}

// The tests go from plain flags to the question about the file's contents, which is asked only
// when a file is open. Missing options or a missing file mean no welcome.
bool TTodayForm::WelcomeDue()
{
    TOptions* options = TOptions::Sole(false);
    if (!options || !options->FirstTimeToUse())
        return false;
    TXoDBFileBase* file = TXoDBFileBase::Sole(false);
    if (!file || !file->Active())
        return false;
    return !TEventGateway::ContainsHoliday();
}

// The caller gets the former function back and can restore it later; passing an empty one brings
// the dialog back.
TTodayForm::THolidayImporter TTodayForm::SetHolidayImporter(THolidayImporter AImporter)
{
    return std::exchange(HolidayImporter(), std::move(AImporter));
}

void TTodayForm::CloseWelcome()
{
    FpnlWelcome->hide();
    // With the option off, WelcomeDue answers false for pages made later, even if the file still
    // has no holidays.
    if (TOptions* options = TOptions::Sole(false))
        options->SetFirstTimeToUse(false);
}

void TTodayForm::ImportHolidays()
{
    // Passed by reference: the importer sets it, and it is read only after a successful import.
    bool needsReminding = false;
    const THolidayImporter& importer = HolidayImporter();
    const bool imported = importer ? importer(needsReminding, window())
                                   : TImportHolidaysForm::Execute(needsReminding, window());
    if (!imported)
        return;
    // Shows the imported events before the reminders are refreshed. After a cancelled import
    // neither happens.
    RefreshView();
    if (needsReminding)
        if (TReminderManager* reminders = TReminderManager::Sole(false))
            reminders->Refresh();
}

// ---- New records

void TTodayForm::InitNewWholeDayEvent(TInfoObject* AInfoObject)
{
    // A null pointer or a record of another kind gives null here and is left as it is.
    auto* event = dynamic_cast<TEvent*>(AInfoObject);
    if (!event)
        return;
    event->SetWholeDayFlag(true);
    TOptions* options = TOptions::Sole();
    event->SetRemindType(options->DefaultRemindEvent() ? TRemindType::rtBeforeStartTime : TRemindType::rtNoRemind);
    // The lead time is set in either case, also when the type above says no reminder.
    event->SetRemindBeforeMinutes(options->DefaultRemindAllDayEventBeforeMinutes());
}

void TTodayForm::InitNewRecurrenceEvent(TInfoObject* AInfoObject)
{
    auto* event = dynamic_cast<TEvent*>(AInfoObject);
    if (!event)
        return;
    // An end before the start must not yield a negative length: -30 becomes 0, while 45 stays 45.
    // The explicit type lets the literal 0 and the answer be compared as one type.
    const int64_t minutes =
        std::max<int64_t>(0, TEventTaskUtils::GetDurationMinutes(event->StartTime(), event->EndTime()));
    TRecurrenceInfo::SetAsDefault(*event, minutes, event->StartTime());
}

void TTodayForm::InitNewTask(TInfoObject* AInfoObject, TDateTime AToday)
{
    auto* task = dynamic_cast<TTask*>(AInfoObject);
    if (!task)
        return;
    // The whole part of a TDateTime is the day and the fraction the time, so 45000.75 becomes
    // 45000. Start and end fall on the same day.
    task->SetStartTime(std::floor(AToday));
    task->SetEndTime(std::floor(AToday));
}

namespace {

// Opens the editor for a new record in the default folder of its kind. AInfoClass must not be
// null; an empty AInit leaves the record without further preparation.
void NewRecord(TInfoClass AInfoClass, const TInitNewInfoObjectProc& AInit = {})
{
    TEditInfoForms::Open(TEditInfoRequest::ForNew(
        AInfoClass, TInfoTypeMgr::Sole()->GetDefaultFolderID(AInfoClass->InfoTypeID()), AInit));
}

} // namespace

void TTodayForm::NewEvent()
{
    NewRecord(TEvent::InfoClass());
}

void TTodayForm::NewWholeDayEvent()
{
    NewRecord(TEvent::InfoClass(), &TTodayForm::InitNewWholeDayEvent);
}

void TTodayForm::NewRecurrenceEvent()
{
    NewRecord(TEvent::InfoClass(), &TTodayForm::InitNewRecurrenceEvent);
}

void TTodayForm::NewTask()
{
    // The date is copied, so the initialiser needs neither the form nor its later state. It is the
    // day the page shows, which can differ from the clock's until the next RefreshView.
    const TDateTime today = FToday;
    NewRecord(TTask::InfoClass(), [today](TInfoObject* AInfoObject) { InitNewTask(AInfoObject, today); });
}

void TTodayForm::NewDiary()
{
    NewRecord(TDiary::InfoClass());
}

// ---- Page

void TTodayForm::RefreshView()
{
    // Comes first, because the labels below are worked out from FToday. This is how the page moves
    // on after midnight.
    FToday = Date();
    FillDateLabels();
    FTodayEventViewFrame->Refresh();
    FTodayTaskViewFrame->Refresh();
}

void TTodayForm::OptionsModified(TOptionsKinds AKinds)
{
    // The two tests are independent, since one notice can carry both kinds. Calendar options touch
    // just the date texts, and neither branch renews FToday.
    if (AKinds.Contains(TOptionsKind::okCalendar))
        FillDateLabels();
    if (AKinds.Contains(TOptionsKind::okToday)) {
        FTodayEventViewFrame->Refresh();
        FTodayTaskViewFrame->Refresh();
    }
}

// Asks the user which list to print and answers its widget, or null when neither events nor tasks
// were chosen.
QObject* TTodayForm::GetComponentToPrint(bool APreview)
{
    const TEventOrTaskType type = TSelectEventOrTaskTypeForm::Execute(
        APreview ? TReasonForSelectEventOrTaskType::rfseottPrintPreview : TReasonForSelectEventOrTaskType::rfseottPrint,
        this);
    switch (type) {
    case TEventOrTaskType::eottEvent:
        return FTodayEventViewFrame->grdInfo();
    case TEventOrTaskType::eottTask: {
        QTreeView* view = FTodayTaskViewFrame->ActiveView();
        // Nodes closed on screen are opened so that the tree is handed over in full; they stay
        // open afterwards. Another active view is handed over as it is.
        if (view == FTodayTaskViewFrame->tlList())
            view->expandAll();
        return view;
    }
    default:
        return nullptr;
    }
}

void TTodayForm::SetActiveControl()
{
    // isVisible is also false while a parent is hidden, and then the focus stays where it is.
    if (FTodayEventViewFrame->grdInfo()->isVisible())
        FTodayEventViewFrame->grdInfo()->setFocus();
}

void TTodayForm::FillDateLabels()
{
    FlblWeekYearMonthDayInfo->setText(TXoCalendarUtils::GetWeekYearMonthDayInfo(FToday));
    FlblWeekNumDayNumInfo->setText(TXoCalendarUtils::GetWeekNumDayNumInfo(FToday));
    // New texts have new widths, so the second label has to move as well.
    LayoutCaptionLinks();
}

void TTodayForm::LayoutCaptionLinks()
{
    QWidget* panel = pnlCaption();
    // Both labels take their text's size first, since the positions below are computed from it.
    FlblWeekYearMonthDayInfo->adjustSize();
    FlblWeekNumDayNumInfo->adjustSize();
    // Example: a caption text 60 wide puts the first label at 76, and a panel 30 high with a label
    // 16 high gives a top of 7.
    const int left = 8 + GetCaptionTextWidth() + 8;
    const int top = (panel->height() - FlblWeekYearMonthDayInfo->height()) / 2;
    FlblWeekYearMonthDayInfo->move(left, top);
    // QRect's right() is the last pixel inside, hence the + 1: a label at 76 that is 100 wide ends
    // at 175, and the next one starts at 184, after a gap of 8.
    FlblWeekNumDayNumInfo->move(FlblWeekYearMonthDayInfo->geometry().right() + 1 + 8, top);
}

void TTodayForm::SetWorkPageCaption(const QString& Value)
{
    TWorkPageBaseForm::SetWorkPageCaption(Value);
    // The date labels follow the caption text, so a new caption moves them. Before the constructor
    // has made them there is nothing to place.
    if (FlblWeekYearMonthDayInfo)
        LayoutCaptionLinks();
}

void TTodayForm::AppLanguageChanged()
{
    TWorkPageBaseForm::AppLanguageChanged();
    // These texts were fetched in the former language and have to be fetched again; the date texts
    // follow last, and placing the labels ends the change.
    SetWorkPageCaption(TXoRSStore::Sole()->XoToday());
    FpnlWelcomeCaption->setText(QLatin1Char(' ') + Format(TXoRSStore::Sole()->WelcomeToFmt(), TAppInfo::ProductName()));
    FillDateLabels();
}

void TTodayForm::FontChanged()
{
    TWorkPageBaseForm::FontChanged();
    if (!FlblWeekYearMonthDayInfo)
        return;
    for (QLabel* label : {FlblWeekYearMonthDayInfo, FlblWeekNumDayNumInfo})
        label->setFont(font());
    // The page's font would replace the bold face that NewLink gave the links, so it is set again
    // on a copy.
    for (QLabel* link : {FlblGotoCalendar, FlblGotoEvent, FlblNewEvent, FlblGotoTask, FlblNewTask}) {
        QFont linkFont = font();
        linkFont.setBold(true);
        link->setFont(linkFont);
    }
    ApplyWelcomeCaptionFont();
    // After the fonts, because the labels' sizes depend on them.
    LayoutCaptionLinks();
}

void TTodayForm::ApplyWelcomeCaptionFont()
{
    if (!FpnlWelcomeCaption)
        return;
    // a quarter larger than the page's font, bold; as the label's style, which
    // the skin's style sheet keeps when the page moves into the main window
    // (a font set on the label went back to the page's there)
    const int pixels = QFontInfo(font()).pixelSize() * 5 / 4;
    // Whole-number arithmetic that multiplies before it divides: 12 pixels give 15, and 13 give 65
    // / 4 = 16.
    FpnlWelcomeCaption->setStyleSheet(QStringLiteral("font-weight: bold; font-size: %1px;").arg(pixels));
}

// Shares the splitter's width by the stored fraction, or 0.6 without options. A width of 0 means
// there is nothing to share yet.
void TTodayForm::ApplySplit()
{
    const int width = FspltrTask->width();
    if (width <= 0)
        return;
    TOptions* options = TOptions::Sole(false);
    const double percent = options ? options->TodayEventWidthPercent() : 0.6;
    // rounded: a width the user dragged comes back to the pixel
    const int eventWidth = static_cast<int>(std::lround(width * percent));
    FApplyingSplit = true;
    // Example: 1000 wide at 0.6 gives the events 600 and the tasks 1000 - 600 - 5 = 395, the 5
    // being the handle. The max keeps a fraction close to 1 from producing a negative size.
    FspltrTask->setSizes({eventWidth, std::max(0, width - eventWidth - FspltrTask->handleWidth())});
    FApplyingSplit = false;
}

void TTodayForm::SplitterMoved()
{
    // A move made while ApplySplit is at work is not the user's choice and must not overwrite the
    // stored fraction.
    if (FApplyingSplit)
        return;
    const int width = FspltrTask->width();
    // Also keeps the division below from dividing by zero.
    if (width <= 0)
        return;
    // The fraction is taken of the whole width, handle included, just as ApplySplit reads it: 420
    // of 1000 is stored as 0.42 and comes back as 420. The cast avoids a whole-number division,
    // which would give 0.
    if (TOptions* options = TOptions::Sole(false))
        options->SetTodayEventWidthPercent(static_cast<double>(FpnlEvent->width()) / width);
}

void TTodayForm::resizeEvent(QResizeEvent* AEvent)
{
    TWorkPageBaseForm::resizeEvent(AEvent);
    // Applied at each resize so that the panes keep the user's proportion rather than the
    // splitter's own way of sharing a new width.
    ApplySplit();
}

// The three page links go through the queue, while the two new-record links open the editor
// directly. The calendar belongs to no single record kind, hence NullID.
void TTodayForm::LinkClicked(QLabel* ALink)
{
    if (!ALink->isEnabled())
        return;
    if (ALink == FlblGotoCalendar)
        ShowPageLater(TWorkPageKind::wpkCalendar, NullID);
    else if (ALink == FlblGotoEvent)
        ShowPageLater(TWorkPageKind::wpkInfo, TEvent::InfoClass()->InfoTypeID());
    else if (ALink == FlblGotoTask)
        ShowPageLater(TWorkPageKind::wpkInfo, TTask::InfoClass()->InfoTypeID());
    else if (ALink == FlblNewEvent)
        NewEvent();
    else if (ALink == FlblNewTask)
        NewTask();
}

void TTodayForm::ColorSplitter()
{
    // Handle 1 is the one between the two panes; it is null while there are fewer than two.
    QSplitterHandle* handle = FspltrTask->handle(1);
    if (!handle)
        return;
    QPalette palette = handle->palette();
    palette.setColor(QPalette::Window, TGraphicsUtils::ColorToQColor(TqvOfficeColors::GetSplitterColor()));
    handle->setPalette(palette);
    handle->setAutoFillBackground(true);
    handle->update();
}

bool TTodayForm::event(QEvent* AEvent)
{
    // The colour was copied into the handle's palette, so a new skin shows there only after it is
    // set again.
    if (AEvent->type() == qvWindowMessages::SkinChanged)
        ColorSplitter();
    return TWorkPageBaseForm::event(AEvent);
}

bool TTodayForm::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // The resize is not consumed; it goes on to the base class below.
    if (AWatched == pnlCaption() && AEvent->type() == QEvent::Resize)
        LayoutCaptionLinks();
    if (auto* link = qobject_cast<QLabel*>(AWatched)) {
        if (AEvent->type() == QEvent::Enter || AEvent->type() == QEvent::Leave) {
            QFont linkFont = link->font();
            // Enter underlines and Leave takes the line away. Working on a copy of the label's
            // font keeps its bold face and size.
            linkFont.setUnderline(AEvent->type() == QEvent::Enter);
            link->setFont(linkFont);
        } else if (AEvent->type() == QEvent::MouseButtonRelease) {
            // Qt does not support exceptions that leave an event handler, so they are caught
            // before control returns to it.
            try {
                LinkClicked(link);
            } catch (...) {
                TUIUtils::HandleException(std::current_exception());
            }
            // The release counts as handled and does not reach the label itself.
            return true;
        }
    }
    return TWorkPageBaseForm::eventFilter(AWatched, AEvent);
}

// ----- Registration

void RegisterTodayForm()
{
    TWorkPageFormClass current = TWorkPageFormRegistry::GetWorkPageFormClass(QStringLiteral("TTodayForm"));
    // A second call finds this class already there and does nothing; otherwise GPreviousTodayClass
    // would be overwritten with the page's own class and the former entry lost.
    if (current != &TodayFormClass) {
        GPreviousTodayClass = current;
        TWorkPageFormRegistry::RegisterWorkPageFormClass(QStringLiteral("TTodayForm"), &TodayFormClass);
    }
}

void UnregisterTodayForm()
{
    // Puts the former entry back only while this class is still registered, so a class registered
    // later by someone else stays.
    if (TWorkPageFormRegistry::GetWorkPageFormClass(QStringLiteral("TTodayForm")) == &TodayFormClass)
        TWorkPageFormRegistry::RegisterWorkPageFormClass(QStringLiteral("TTodayForm"), GPreviousTodayClass);
    GPreviousTodayClass = nullptr;
}

#include "moc_TodayFrm.cpp"
