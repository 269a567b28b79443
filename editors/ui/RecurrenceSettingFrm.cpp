/*
 * Edits a recurrence in one frame: the time of each occurrence, the pattern and the range.
 * LoadData copies the stored settings into FRecurrenceInfo, with a second copy as reference, and
 * ShowTime, ShowPattern and ShowRange fill the controls. Changes go the other way: handlers read
 * the controls with CollectRecurrenceInfo or set single values, derive the end date from the count
 * or the count from the end date, and show the result. TEventsOff keeps them from answering
 * changes made by code. SetEventOrTaskType belongs before LoadData, which depends on the type.
 * SaveData writes back only what differs.
 */
#include "RecurrenceSettingFrm.h"
#include "qvUIUtils.h"

#include "CalendarArithmetic.h"
#include "CalendarMgr.h"
#include "DateHelper.h"
#include "EventTaskUtils.h"
#include "RecurrenceOnCompletionTimePattern.h"
#include "RecurrencePattern.h"
#include "RecurrencePatternFactory.h"
#include "StringList.h"
#include "TimeComboBox.h"
#include "TaskRecurrenceInfo.h"
#include "XoTypes.h"
#include "qvDateEdit.h"
#include "qvDateUtils.h"
#include "qvMsgBoxUtils.h"
#include "ScopeGuards.h"
#include "CalendarOptionsFactory.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The common upper limit of frequency, occurrence count and duration amount. Typed numbers are
// compared with it as 64-bit values, so a larger one is refused and not wrapped around.
constexpr int32_t MaxAmount = 32767;
// The monthly (annual) buttons from top to bottom, by their pattern value.
constexpr std::array<int, 8> ButtonRowOfPattern = {0, 1, 4, 5, 6, 7, 2, 3};

// Starts at 1, the smallest valid frequency. The box accepts any text; FrequencyOfCheckedPattern
// judges it when it is read.
QLineEdit* FrequencyEdit(QWidget* AParent, const char* AName)
{
    auto* result = new QLineEdit(QStringLiteral("1"), AParent);
    result->setObjectName(QString::fromLatin1(AName));
    result->setMaximumWidth(60);
    return result;
}

QLabel* Caption(QWidget* AParent, const char* AText)
{
    return new QLabel(QString::fromLatin1(AText), AParent);
}

// A pattern's calendar line: a separator and "Calendar:" with its combo.
QWidget* CalendarLine(QWidget* AParent, const char* ALineName, const char* APanelName, const char* AComboName,
                      QComboBox*& ACombo)
{
    auto* line = new QWidget(AParent);
    line->setObjectName(QString::fromLatin1(ALineName));
    auto* layout = new QVBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* separator = new QFrame(line);
    // The separator is named after its line: pnlMonthlyCalendarLine gives slMonthlyCalendarLine.
    separator->setObjectName(QString::fromLatin1(ALineName).replace(QStringLiteral("pnl"), QStringLiteral("sl")));
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    auto* panel = new QWidget(line);
    panel->setObjectName(QString::fromLatin1(APanelName));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    // Handed back through the reference parameter, so the caller's field is set by this call.
    ACombo = new QComboBox(panel);
    ACombo->setObjectName(QString::fromLatin1(AComboName));
    auto* label = Caption(panel, "Calendar:");
    label->setBuddy(ACombo);
    row->addWidget(label);
    row->addWidget(ACombo, 1);
    layout->addWidget(separator);
    layout->addWidget(panel);
    // Hidden until ApplyCalendarLines finds that there is a calendar to choose.
    line->setVisible(false);
    return line;
}

// The integer of a text; false when it is none.
bool ParseInt(const QString& AText, int64_t& AValue)
{
    // Spaces around the number are allowed: " 12 " gives 12, while an empty text and "1.5" fail.
    // On failure AValue is overwritten with 0, so callers must test the result first.
    bool ok = false;
    AValue = AText.trimmed().toLongLong(&ok);
    return ok;
}

} // namespace

// Switches the frame's change handlers off while code fills the controls.
class TRecurrenceSettingFrame::TEventsOff {
public:
    // A counter and not a flag, because the guards nest: LoadData holds one while ShowPattern and
    // ShowRange take their own. The handlers answer again when the outermost guard is gone.
    explicit TEventsOff(TRecurrenceSettingFrame& AFrame) : FFrame(AFrame) { ++FFrame.FEventsOff; }
    ~TEventsOff() { --FFrame.FEventsOff; }
    // A copy would count down a second time and switch the handlers on too early.
    TEventsOff(const TEventsOff&) = delete;
    TEventsOff& operator=(const TEventsOff&) = delete;

private:
    TRecurrenceSettingFrame& FFrame;
};

// Both settings objects exist from the start, so controls can be read and compared before the
// first LoadData.
TRecurrenceSettingFrame::TRecurrenceSettingFrame(QWidget* AOwner)
    : TqvBaseFrame(AOwner), FRecurrenceInfo(std::make_unique<TRecurrenceInfo>()),
      FRecurrenceInfoMemento(std::make_unique<TRecurrenceInfo>())
{
    setObjectName(QStringLiteral("RecurrenceSettingFrame"));
    // Held to the end of the constructor, so that filling the controls below does not run handlers
    // on a half-built frame.
    TEventsOff off(*this);

    // ---- time of each occurrence
    FpnlTime = new QWidget(this);
    FpnlTime->setObjectName(QStringLiteral("pnlTime"));
    auto* gbTime = new QGroupBox(QStringLiteral("Appointment Time"), FpnlTime);
    gbTime->setObjectName(QStringLiteral("gbTime"));
    auto combo = [](QWidget* AParent, const char* AName, bool AEditable) {
        auto* result = new QComboBox(AParent);
        result->setObjectName(QString::fromLatin1(AName));
        if (AEditable)
            TUIUtils::MakeTypedValueBox(result);
        return result;
    };
    // the General page's time boxes: a time is taken once typing ends
    FcbBeginTime = new TTimeComboBox(gbTime);
    FcbBeginTime->setObjectName(QStringLiteral("cbBeginTime"));
    FcbEndTime = new TTimeComboBox(gbTime);
    FcbEndTime->setObjectName(QStringLiteral("cbEndTime"));
    // The validator below lets up to 99999 be typed; a number above MaxAmount is refused later,
    // when the box is read.
    FcbDurationTimeAmount = combo(gbTime, "cbDurationTimeAmount", true);
    // one to five digits
    FcbDurationTimeAmount->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{1,5}")), FcbDurationTimeAmount));
    FcbDurationTimeUnit = combo(gbTime, "cbDurationTimeUnit", false);
    TXoImageComboItems units;
    TEventTaskUtils::FillSelectionTimeUnitList(units);
    // The unit's number is kept as item data: ShowTime looks an entry up by it, and the reading
    // methods cast it back to TTimeUnit.
    for (const TXoImageComboItem& each : units.Items)
        FcbDurationTimeUnit->addItem(each.Description, QVariant::fromValue<qlonglong>(each.Value));
    auto* timeLayout = new QGridLayout(gbTime);
    auto* startLabel = Caption(gbTime, "Sta&rt:");
    startLabel->setBuddy(FcbBeginTime);
    auto* endLabel = Caption(gbTime, "En&d:");
    endLabel->setBuddy(FcbEndTime);
    auto* durationLabel = Caption(gbTime, "D&uration:");
    durationLabel->setBuddy(FcbDurationTimeAmount);
    timeLayout->addWidget(startLabel, 0, 0);
    timeLayout->addWidget(FcbBeginTime, 0, 1);
    timeLayout->addWidget(endLabel, 0, 2);
    timeLayout->addWidget(FcbEndTime, 0, 3);
    timeLayout->addWidget(durationLabel, 0, 4);
    timeLayout->addWidget(FcbDurationTimeAmount, 0, 5);
    timeLayout->addWidget(FcbDurationTimeUnit, 0, 6);
    auto* timePanelLayout = new QVBoxLayout(FpnlTime);
    timePanelLayout->setContentsMargins(0, 0, 0, 0);
    timePanelLayout->addWidget(gbTime);

    // ---- pattern
    auto* gbPattern = new QGroupBox(QStringLiteral("Recurrence Pattern"), this);
    gbPattern->setObjectName(QStringLiteral("gbPattern"));
    auto radio = [](QWidget* AParent, const char* AName, const QString& ACaption) {
        auto* result = new QRadioButton(ACaption, AParent);
        result->setObjectName(QString::fromLatin1(AName));
        return result;
    };
    auto* selection = new QWidget(gbPattern);
    selection->setObjectName(QStringLiteral("pnlRecurrencePatternSelection"));
    FrbDaily = radio(selection, "rbDaily", QStringLiteral("Da&ily"));
    FrbWeekly = radio(selection, "rbWeekly", QStringLiteral("&Weekly"));
    FrbMonthly = radio(selection, "rbMonthly", QStringLiteral("&Monthly"));
    FrbAnnually = radio(selection, "rbAnnually", QStringLiteral("&Yearly"));
    FrbRegular = radio(selection, "rbRegular", QStringLiteral("Regu&lar"));
    FrbOnCompletionTime = radio(selection, "rbOnCompletionTime", QStringLiteral("On completed &date"));
    FrbDaily->setChecked(true);
    auto* selectionLayout = new QVBoxLayout(selection);
    for (QRadioButton* each : {FrbDaily, FrbWeekly, FrbMonthly, FrbAnnually, FrbRegular, FrbOnCompletionTime}) {
        selectionLayout->addWidget(each);
        // clicked comes from the user alone, unlike toggled, which setChecked would send as well.
        TUIUtils::ConnectGuarded(each, &QRadioButton::clicked, this, [this] { rbDailyClick(); });
    }
    selectionLayout->addStretch(1);
    auto* separator = new QFrame(gbPattern);
    separator->setObjectName(QStringLiteral("slPattern"));
    separator->setFrameShape(QFrame::VLine);
    FpnlRecurrencePattern = new QStackedWidget(gbPattern);
    FpnlRecurrencePattern->setObjectName(QStringLiteral("pnlRecurrencePattern"));
    auto panel = [this](const char* AName) {
        auto* result = new QWidget(FpnlRecurrencePattern);
        result->setObjectName(QString::fromLatin1(AName));
        // The panels are pages of one stack; ShowOnlyCheckedPanel brings the page of the checked
        // button to the front.
        FpnlRecurrencePattern->addWidget(result);
        return result;
    };

    // daily
    FpnlDaily = panel("pnlDaily");
    FrbEveryDay = radio(FpnlDaily, "rbEveryDay", QStringLiteral("Every"));
    FrbEveryDay->setChecked(true);
    FedtDailyFrequency = FrequencyEdit(FpnlDaily, "edtDailyFrequency");
    FrbEveryWorkday = radio(FpnlDaily, "rbEveryWorkday", QStringLiteral("Every weekday"));
    FrbEveryWorkend = radio(FpnlDaily, "rbEveryWorkend", QStringLiteral("Every weekend day"));
    {
        auto* layout = new QGridLayout(FpnlDaily);
        layout->addWidget(FrbEveryDay, 0, 0);
        layout->addWidget(FedtDailyFrequency, 0, 1);
        layout->addWidget(Caption(FpnlDaily, "day(s)"), 0, 2);
        layout->addWidget(FrbEveryWorkday, 1, 0, 1, 3);
        layout->addWidget(FrbEveryWorkend, 2, 0, 1, 3);
        layout->setColumnStretch(3, 1);
        layout->setRowStretch(3, 1);
    }
    // These choices change which days the series can fall on, so the start date is adjusted to the
    // new pattern at once.
    for (QRadioButton* each : {FrbEveryDay, FrbEveryWorkday, FrbEveryWorkend})
        TUIUtils::ConnectGuarded(each, &QRadioButton::clicked, this, [this] {
            if (!EventsOff())
                AdjustStartDateToPattern();
        });

    // weekly
    FpnlWeekly = panel("pnlWeekly");
    FedtWeeklyFrequency = FrequencyEdit(FpnlWeekly, "edtWeeklyFrequency");
    {
        auto* layout = new QGridLayout(FpnlWeekly);
        layout->addWidget(Caption(FpnlWeekly, "Recur every"), 0, 0);
        layout->addWidget(FedtWeeklyFrequency, 0, 1);
        layout->addWidget(Caption(FpnlWeekly, "week(s) on:"), 0, 2, 1, 2);
        // Four boxes fill the first row and three the second: i = 5 lands in row 2, column 1. They
        // have no caption or day yet; ShowPattern gives both, since the order depends on the first
        // day of the week.
        for (int i = 0; i < 7; ++i) {
            auto* box = new QCheckBox(FpnlWeekly);
            box->setObjectName(QStringLiteral("cbWeekday%1").arg(i + 1));
            FcbWeekday[static_cast<size_t>(i)] = box;
            layout->addWidget(box, 1 + i / 4, i % 4);
            // toggled is also sent when code ticks a box, which is why the handler tests EventsOff
            // first.
            TUIUtils::ConnectGuarded(box, &QCheckBox::toggled, this,
                                     [this, box] { cbWeekdayPropertiesEditValueChanged(box); });
        }
        layout->setRowStretch(3, 1);
    }

    // monthly and yearly
    auto monthlyPanel = [&](QWidget* APanel, QLineEdit*& AFrequency, const char* AFrequencyName,
                            std::array<QRadioButton*, 8>& AButtons, const char* AUnit, const QStringList& ANames,
                            QWidget* ACalendarLine) {
        AFrequency = FrequencyEdit(APanel, AFrequencyName);
        auto* layout = new QGridLayout(APanel);
        layout->addWidget(Caption(APanel, "Every"), 0, 0);
        layout->addWidget(AFrequency, 0, 1);
        layout->addWidget(Caption(APanel, AUnit), 0, 2);
        auto* group = new QButtonGroup(APanel);
        // The index is the number of the pattern value, so ANames must keep the order of the
        // enumeration. Only the place on the panel differs: value 2 sits in row 5 and value 6 in
        // row 3.
        for (int value = 0; value < 8; ++value) {
            // The caption stays empty here, as it describes the start date;
            // ApplyMonthlyAnnualRules writes it.
            auto* button = radio(APanel, ANames.at(value).toLatin1().constData(), QString());
            AButtons[static_cast<size_t>(value)] = button;
            group->addButton(button);
            layout->addWidget(button, 1 + ButtonRowOfPattern[static_cast<size_t>(value)], 0, 1, 4);
        }
        AButtons[0]->setChecked(true);
        // The buttons take rows 1 to 8 and the empty row 9 stretches, which pushes the calendar
        // line to the bottom.
        layout->addWidget(ACalendarLine, 10, 0, 1, 4);
        layout->setColumnStretch(3, 1);
        layout->setRowStretch(9, 1);
    };
    FpnlMonthly = panel("pnlMonthly");
    // The line must exist before monthlyPanel runs, which places it in the panel's layout.
    FlnMonthlyCalendar =
        CalendarLine(FpnlMonthly, "pnlMonthlyCalendarLine", "pnlMonthlyCalendar", "cbMonthlyCalendar", FcbMonthlyCalendar);
    monthlyPanel(FpnlMonthly, FedtMonthlyFrequency, "edtMonthlyFrequency", FMonthlyButtons, "month(s)",
                 {QStringLiteral("rbOneDay"), QStringLiteral("rbLastOneDay"), QStringLiteral("rbOneWorkday"),
                  QStringLiteral("rbLastOneWorkday"), QStringLiteral("rbOneWorkend"), QStringLiteral("rbLastOneWorkend"),
                  QStringLiteral("rbOneWeek"), QStringLiteral("rbLastWeek")},
                 FlnMonthlyCalendar);
    FpnlAnnually = panel("pnlAnnually");
    FlnAnnuallyCalendar = CalendarLine(FpnlAnnually, "pnlAnnuallyCalendarLine", "pnlAnnuallyCalendar",
                                       "cbAnnuallyCalendar", FcbAnnuallyCalendar);
    monthlyPanel(FpnlAnnually, FedtAnnuallyFrequency, "edtAnnuallyFrequency", FAnnuallyButtons, "year(s)",
                 {QStringLiteral("rbOneDayOfMonth"), QStringLiteral("rbLastOneDayOfMonth"),
                  QStringLiteral("rbOneWorkdayOfMonth"), QStringLiteral("rbLastOneWorkdayOfMonth"),
                  QStringLiteral("rbOneWorkendOfMonth"), QStringLiteral("rbLastOneWorkendOfMonth"),
                  QStringLiteral("rbOneWeekOfMonth"), QStringLiteral("rbLastWeekOfMonth")},
                 FlnAnnuallyCalendar);
    for (auto* buttons : {&FMonthlyButtons, &FAnnuallyButtons})
        for (QRadioButton* each : *buttons)
            TUIUtils::ConnectGuarded(each, &QRadioButton::clicked, this, [this] {
                if (!EventsOff())
                    AdjustStartDateToPattern();
            });

    // yearly on a festival of a calendar
    FpnlRegular = panel("pnlRegular");
    FedtRegularFrequency = FrequencyEdit(FpnlRegular, "edtRegularFrequency");
    FlblFestival1 = new QLabel(FpnlRegular);
    FlblFestival1->setObjectName(QStringLiteral("lblFestival1"));
    FcbFestival = new QComboBox(FpnlRegular);
    FcbFestival->setObjectName(QStringLiteral("cbFestival"));
    FlblFestival2 = new QLabel(QStringLiteral("of the year"), FpnlRegular);
    FlblFestival2->setObjectName(QStringLiteral("lblFestival2"));
    FlnRegularCalendar =
        CalendarLine(FpnlRegular, "pnlRegularCalendarLine", "pnlRegularCalendar", "cbRegularCalendar", FcbRegularCalendar);
    {
        auto* layout = new QGridLayout(FpnlRegular);
        layout->addWidget(Caption(FpnlRegular, "Every"), 0, 0);
        layout->addWidget(FedtRegularFrequency, 0, 1);
        layout->addWidget(Caption(FpnlRegular, "year(s)"), 0, 2);
        auto* festival = new QHBoxLayout();
        festival->addWidget(FlblFestival1);
        festival->addWidget(FcbFestival, 1);
        festival->addWidget(FlblFestival2);
        layout->addLayout(festival, 1, 0, 1, 4);
        layout->addWidget(FlnRegularCalendar, 2, 0, 1, 4);
        layout->setColumnStretch(3, 1);
        layout->setRowStretch(3, 1);
    }
    TUIUtils::ConnectGuarded(FcbFestival, &QComboBox::currentIndexChanged, this,
                             [this] { cbFestivalPropertiesEditValueChanged(); });

    // a time after each completion (tasks)
    FpnlOnCompletionTime = panel("pnlOnCompletionTime");
    FedtOnCompletionTimeFrequency = FrequencyEdit(FpnlOnCompletionTime, "edtOnCompletionTimeFrequency");
    FcbOnCompletionTimePattern = combo(FpnlOnCompletionTime, "cbOnCompletionTimePattern", false);
    FlnOnCompletionTimeCalendar = CalendarLine(FpnlOnCompletionTime, "pnlOnCompletionTimeCalendarLine",
                                               "pnlOnCompletionTimeCalendar", "cbOnCompletionTimeCalendar",
                                               FcbOnCompletionTimeCalendar);
    TXoImageComboItems completionUnits;
    TEventTaskUtils::FillRecurrenceOnCompletionTimeUnitList(completionUnits);
    for (const TXoImageComboItem& each : completionUnits.Items)
        FcbOnCompletionTimePattern->addItem(each.Description, QVariant::fromValue<qlonglong>(each.Value));
    {
        auto* layout = new QGridLayout(FpnlOnCompletionTime);
        layout->addWidget(Caption(FpnlOnCompletionTime, "Regenerate new task"), 0, 0);
        layout->addWidget(FedtOnCompletionTimeFrequency, 0, 1);
        layout->addWidget(FcbOnCompletionTimePattern, 0, 2);
        layout->addWidget(Caption(FpnlOnCompletionTime, "after each task is completed"), 1, 0, 1, 3);
        layout->addWidget(FlnOnCompletionTimeCalendar, 2, 0, 1, 4);
        layout->setColumnStretch(3, 1);
        layout->setRowStretch(3, 1);
    }
    // One handler serves the four calendar combos and gets the combo that changed, since some
    // steps apply to one of them only.
    for (QComboBox* each : {FcbMonthlyCalendar, FcbAnnuallyCalendar, FcbRegularCalendar, FcbOnCompletionTimeCalendar})
        TUIUtils::ConnectGuarded(each, &QComboBox::currentIndexChanged, this,
                                 [this, each] { cbCalendarPropertiesEditValueChanged(each); });
    for (QLineEdit* each : {FedtDailyFrequency, FedtWeeklyFrequency, FedtMonthlyFrequency, FedtAnnuallyFrequency,
                            FedtRegularFrequency, FedtOnCompletionTimeFrequency})
        TUIUtils::ConnectGuarded(each, &QLineEdit::textChanged, this,
                                 [this] { edtFrequencyPropertiesEditValueChanged(); });
    TUIUtils::ConnectGuarded(FcbOnCompletionTimePattern, &QComboBox::currentIndexChanged, this,
                             [this] { cbOnCompletionTimePatternPropertiesEditValueChanged(); });

    auto* patternLayout = new QHBoxLayout(gbPattern);
    patternLayout->addWidget(selection);
    patternLayout->addWidget(separator);
    patternLayout->addWidget(FpnlRecurrencePattern, 1);

    // ---- range
    auto* gbRangeType = new QGroupBox(QStringLiteral("Range of Recurrence"), this);
    gbRangeType->setObjectName(QStringLiteral("gbRangeType"));
    FedtStartDate = new TqvDateEdit(gbRangeType);
    FedtStartDate->setObjectName(QStringLiteral("edtStartDate"));
    FrbNoEndDate = radio(gbRangeType, "rbNoEndDate", QStringLiteral("N&o end date"));
    FrbNoEndDate->setChecked(true);
    FrbEndByTimes = radio(gbRangeType, "rbEndByTimes", QStringLiteral("End &after"));
    // The same count that TimesOfEdit falls back to when the text is no valid count.
    FedtEndByTimes = new QLineEdit(QStringLiteral("10"), gbRangeType);
    FedtEndByTimes->setObjectName(QStringLiteral("edtEndByTimes"));
    FedtEndByTimes->setMaximumWidth(60);
    // Off because no end date is preset; ApplyRangeEnabling switches the box on with its radio
    // button.
    FedtEndByTimes->setEnabled(false);
    FrbEndByDate = radio(gbRangeType, "rbEndByDate", QStringLiteral("End &by"));
    FedtEndDate = new TqvDateEdit(gbRangeType);
    FedtEndDate->setObjectName(QStringLiteral("edtEndDate"));
    FedtEndDate->setEnabled(false);
    // These are the limits that ApplyDateLimits starts from before it narrows them.
    for (TqvDateEdit* each : {FedtStartDate, FedtEndDate}) {
        each->SetMinDate(-657434.0);
        each->SetMaxDate(2958465.0);
    }
    {
        auto* layout = new QGridLayout(gbRangeType);
        auto* startLabel2 = Caption(gbRangeType, "Start&:");
        startLabel2->setBuddy(FedtStartDate);
        layout->addWidget(startLabel2, 0, 0);
        layout->addWidget(FedtStartDate, 0, 1);
        // room for a date and the drop-down button (the editor gives no size of its own)
        const int dateWidth = FedtStartDate->fontMetrics().horizontalAdvance(QStringLiteral("00 Mmm 00000")) + 40;
        FedtStartDate->setMinimumWidth(dateWidth);
        FedtEndDate->setMinimumWidth(dateWidth);
        layout->addWidget(FrbNoEndDate, 0, 2, 1, 3);
        layout->addWidget(FrbEndByTimes, 1, 2);
        layout->addWidget(FedtEndByTimes, 1, 3);
        layout->addWidget(Caption(gbRangeType, "occurrence(s)"), 1, 4);
        layout->addWidget(FrbEndByDate, 2, 2);
        layout->addWidget(FedtEndDate, 2, 3, 1, 2);
        layout->setColumnStretch(5, 1);
    }
    for (QRadioButton* each : {FrbNoEndDate, FrbEndByTimes, FrbEndByDate})
        TUIUtils::ConnectGuarded(each, &QRadioButton::clicked, this, [this] { rbNoEndDateClick(); });
    TUIUtils::ConnectGuarded(FedtEndByTimes, &QLineEdit::textChanged, this,
                             [this] { edtEndByTimesPropertiesEditValueChanged(); });
    // These are plain callbacks that hold this frame, not Qt connections, so nothing detaches them
    // by itself; the destructor clears them.
    FedtStartDate->OnDateChanged = [this](TqvDateEditBase*) { edtStartDateDateChanged(); };
    FedtEndDate->OnDateChanged = [this](TqvDateEditBase*) { edtEndDateDateChanged(); };

    TUIUtils::ConnectGuarded(FcbBeginTime, &TTimeComboBox::TimeEntered, this,
                             [this] { cbBeginTimePropertiesEditValueChanged(); });
    TUIUtils::ConnectGuarded(FcbEndTime, &TTimeComboBox::TimeEntered, this,
                             [this] { cbEndTimePropertiesEditValueChanged(); });
    // a length is taken once its typing ends or it is picked from the list
    // (as the box also says when a typed length is one of the list's): read
    // letter by letter, 605 minutes would pass 60, shown as 1 hour
    TUIUtils::ConnectGuarded(FcbDurationTimeAmount->lineEdit(), &QLineEdit::editingFinished, this,
                             [this] { DurationAmountEntered(); });
    TUIUtils::ConnectGuarded(FcbDurationTimeAmount, &QComboBox::textActivated, this,
                             [this] { DurationAmountEntered(); });
    TUIUtils::ConnectGuarded(FcbDurationTimeUnit, &QComboBox::currentIndexChanged, this,
                             [this] { cbDurationTimeUnitPropertiesEditValueChanged(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FpnlTime);
    layout->addWidget(gbPattern, 1);
    layout->addWidget(gbRangeType);
    ShowOnlyCheckedPanel();
    // Registered last: a language change refills combos and applies the start-date rules, which
    // need all the controls above.
    TqvMultiLang::Sole()->RegisterAppLanguageChangedListener(this);
}

TRecurrenceSettingFrame::~TRecurrenceSettingFrame()
{
    if (TqvMultiLang* engine = TqvMultiLang::Sole(false))
        engine->UnRegisterAppLanguageChangedListener(this);
    // the date editors outlive nothing of the frame's handlers
    FedtStartDate->OnDateChanged = nullptr;
    FedtEndDate->OnDateChanged = nullptr;
}

// Call this before LoadData, which shows the times for an event only and keeps the settings of a
// task in a class of their own.
void TRecurrenceSettingFrame::SetEventOrTaskType(TEventOrTaskType AEventOrTaskType)
{
    FEventOrTaskType = AEventOrTaskType;
    FpnlTime->setVisible(FEventOrTaskType == TEventOrTaskType::eottEvent);
    TCalendarMgr* calendars = TCalendarMgr::Sole(false);
    // Yearly by festival is offered only if some calendar has festivals; ShowPattern shows the
    // button again for a series that already uses one.
    FrbRegular->setVisible(calendars && calendars->HasCalendarWithFestival());
    FrbOnCompletionTime->setVisible(IsTask());
}

// Searches by the day number a box carries, because its place depends on the first day of the
// week: when the week begins with day 2, the first box carries 2. Null until ShowPattern has given
// the boxes their days.
QCheckBox* TRecurrenceSettingFrame::WeekdayBox(int ADay) const
{
    for (QCheckBox* each : FcbWeekday)
        if (each->property("Day").toInt() == ADay)
            return each;
    return nullptr;
}

// The pattern value is the index into the buttons; at() throws for a value outside 0 to 7.
QRadioButton* TRecurrenceSettingFrame::MonthlyButton(TRecurrenceMonthlyPattern APattern) const
{
    return FMonthlyButtons.at(static_cast<size_t>(APattern));
}

QRadioButton* TRecurrenceSettingFrame::AnnuallyButton(TRecurrenceAnnuallyPattern APattern) const
{
    return FAnnuallyButtons.at(static_cast<size_t>(APattern));
}

// Used for patterns that do not count in a chosen calendar. Without a Gregorian calendar at hand
// the settings keep the calendar they have.
int32_t TRecurrenceSettingFrame::GregorianCalendarID() const
{
    TCalendarMgr* calendars = TCalendarMgr::Sole(false);
    if (calendars && calendars->GregorianCalendar())
        return calendars->GregorianCalendarID();
    return FRecurrenceInfo->GetCalendarID();
}

// ---------------------------------------------------------------------------
// Loading and showing

void TRecurrenceSettingFrame::LoadData(const IRecurrenceInfo& ARecurrenceInfo,
                                       const ITaskRecurrenceInfo* ATaskRecurrenceInfo)
{
    TEventsOff off(*this);
    if (IsTask()) {
        // Two separate copies are needed: the first is rewritten each time the controls are read,
        // the second stays as the reference for Modified and SaveData.
        FRecurrenceInfo = std::make_unique<TTaskRecurrenceInfo>(&ARecurrenceInfo, ATaskRecurrenceInfo);
        FRecurrenceInfoMemento = std::make_unique<TTaskRecurrenceInfo>(&ARecurrenceInfo, ATaskRecurrenceInfo);
    } else {
        FRecurrenceInfo = std::make_unique<TRecurrenceInfo>(&ARecurrenceInfo);
        FRecurrenceInfoMemento = std::make_unique<TRecurrenceInfo>(&ARecurrenceInfo);
    }
    // Both marks belong to one loaded series, so a new-series mark set before LoadData is lost
    // here.
    FNewSeries = false;
    FEndEntered = false;
    // the stored settings show as they are, whatever day the start falls on:
    // the start-date rules adjust the choices only when the user changes them
    FKeepChoices = true;
    // Runs when the function is left, after ShowRange, so all the filling below sees FKeepChoices
    // set and the next change by the user does not.
    const TClosingCall loaded([this] { FKeepChoices = false; }, "ending the load of the recurrence settings");
    if (FEventOrTaskType == TEventOrTaskType::eottEvent)
        ShowTime();
    // The pattern goes first: ShowRange sets the dates under the limits applied there and needs to
    // know whether the on-completion button is checked.
    ShowPattern();
    ShowRange();
}

void TRecurrenceSettingFrame::ShowTime()
{
    TEventsOff off(*this);
    const TDateTime begin = FRecurrenceInfo->GetBeginTime();
    // A negative stored length is shown as 0.
    const int64_t duration = std::max<int64_t>(0, FRecurrenceInfo->GetDurationMinutes());
    // a box is given only a value it does not show already (and a list it
    // does not hold already): it keeps its undo steps
    FcbBeginTime->SetTime(begin);
    // A TDateTime counts in days, so minutes are divided by 1440: a length of 90 minutes adds
    // 0.0625.
    FcbEndTime->SetTime(begin + duration / 1440.0);
    TTimeUnit unit = TTimeUnit::tuMinute;
    int64_t amount = 0;
    TEventTaskUtils::ExtractDurationMinutes(duration, unit, amount);
    // An unknown unit gives -1, and the box then keeps the unit it shows.
    const int unitIndex = FcbDurationTimeUnit->findData(QVariant::fromValue<qlonglong>(static_cast<int>(unit)));
    if (unitIndex >= 0)
        FcbDurationTimeUnit->setCurrentIndex(unitIndex);
    TStringList amounts;
    TEventTaskUtils::FillSelectionTimeAmountList(amounts, unit, true);
    // The numbers of entries are compared first; the texts are compared only for lists of equal
    // length, and the loop stops at the first difference.
    bool listed = FcbDurationTimeAmount->count() == amounts.Count();
    for (int i = 0; listed && i < amounts.Count(); ++i)
        listed = FcbDurationTimeAmount->itemText(i) == amounts.Strings(i);
    if (!listed) {
        FcbDurationTimeAmount->clear();
        for (int i = 0; i < amounts.Count(); ++i)
            FcbDurationTimeAmount->addItem(amounts.Strings(i));
    }
    // Comes after the refill, because clearing an editable combo and adding entries changes its
    // text too.
    if (FcbDurationTimeAmount->currentText() != QString::number(amount))
        FcbDurationTimeAmount->setEditText(QString::number(amount));
}

// Daily is also the answer while the on-completion button is checked; the real pattern then comes
// from the unit combo, as CollectRecurrenceInfo reads it.
TRecurrencePattern TRecurrenceSettingFrame::CheckedPattern() const
{
    if (FrbWeekly->isChecked())
        return TRecurrencePattern::rpWeekly;
    if (FrbMonthly->isChecked())
        return TRecurrencePattern::rpMonthly;
    if (FrbAnnually->isChecked())
        return TRecurrencePattern::rpAnnually;
    if (FrbRegular->isChecked())
        return TRecurrencePattern::rpRegular;
    return TRecurrencePattern::rpDaily;
}

QWidget* TRecurrenceSettingFrame::PanelOf(QRadioButton* AButton) const
{
    if (AButton == FrbWeekly)
        return FpnlWeekly;
    if (AButton == FrbMonthly)
        return FpnlMonthly;
    if (AButton == FrbAnnually)
        return FpnlAnnually;
    if (AButton == FrbRegular)
        return FpnlRegular;
    if (AButton == FrbOnCompletionTime)
        return FpnlOnCompletionTime;
    return FpnlDaily;
}

// The radio buttons share one parent and exclude each other, so one page at most is chosen here.
void TRecurrenceSettingFrame::ShowOnlyCheckedPanel()
{
    for (QRadioButton* each : {FrbDaily, FrbWeekly, FrbMonthly, FrbAnnually, FrbRegular, FrbOnCompletionTime})
        if (each->isChecked())
            FpnlRecurrencePattern->setCurrentWidget(PanelOf(each));
}

void TRecurrenceSettingFrame::ShowPattern()
{
    TEventsOff off(*this);
    const TRecurrenceInfo& info = *FRecurrenceInfo;
    // A stored frequency below 1 is shown as 1, the smallest value the check accepts.
    const QString frequency = QString::number(std::max(1, info.GetRecurrenceFrequency()));
    const auto* task = dynamic_cast<const TTaskRecurrenceInfo*>(FRecurrenceInfo.get());
    // For a task repeated after completion the stored pattern is shown as a time unit in the
    // combo, not through the daily to yearly buttons.
    if (IsTask() && task && task->GetRecurrenceOnCompletionTime()) {
        FrbOnCompletionTime->setChecked(true);
        FedtOnCompletionTimeFrequency->setText(frequency);
        const int index = FcbOnCompletionTimePattern->findData(QVariant::fromValue<qlonglong>(
            static_cast<int>(TEventTaskUtils::RecurrencePatternToTimeUnit(info.GetRecurrencePattern()))));
        // A pattern without a matching unit shows the first entry.
        FcbOnCompletionTimePattern->setCurrentIndex(std::max(0, index));
    } else {
        switch (info.GetRecurrencePattern()) {
        case TRecurrencePattern::rpWeekly: {
            FrbWeekly->setChecked(true);
            // Days are numbered 1 to 7; anything else stored as the first day of the week is taken
            // as 1.
            int day = info.GetFirstDayOfWeek();
            if (day < 1 || day > 7)
                day = 1;
            // The boxes are labelled anew on each showing, from the first day of the week on, so
            // the caption, the Day property and the tick of a box always change together.
            for (QCheckBox* box : FcbWeekday) {
                box->setText(TCalendarUtils::GetWeekdayLongName(day));
                box->setProperty("Day", day);
                box->setChecked(info.GetWeeklyPattern().Contains(day));
                day = TCalendarUtils::GetSuccDayOfWeek(day);
            }
            FedtWeeklyFrequency->setText(frequency);
            break;
        }
        case TRecurrencePattern::rpMonthly:
            FrbMonthly->setChecked(true);
            // The button may still be hidden for this start date. ApplyStartDateRules, called at
            // the end, shows it while FKeepChoices is set and otherwise falls back to the first
            // button.
            MonthlyButton(info.GetMonthlyPattern())->setChecked(true);
            FedtMonthlyFrequency->setText(frequency);
            break;
        case TRecurrencePattern::rpAnnually:
            FrbAnnually->setChecked(true);
            AnnuallyButton(info.GetAnnuallyPattern())->setChecked(true);
            FedtAnnuallyFrequency->setText(frequency);
            break;
        case TRecurrencePattern::rpRegular:
            FrbRegular->setVisible(true); // a festival series keeps its choice
            FrbRegular->setChecked(true);
            FedtRegularFrequency->setText(frequency);
            break;
        default:
            FrbDaily->setChecked(true);
            // The frequency is shown for "Every ... day(s)" only, as the weekday and weekend
            // choices are read back with a frequency of 1.
            switch (info.GetDailyPattern()) {
            case TRecurrenceDailyPattern::rdpEveryWorkday:
                FrbEveryWorkday->setChecked(true);
                break;
            case TRecurrenceDailyPattern::rdpEveryWorkend:
                FrbEveryWorkend->setChecked(true);
                break;
            default:
                FrbEveryDay->setChecked(true);
                FedtDailyFrequency->setText(frequency);
            }
        }
    }
    // the day boxes always carry their days, also before a weekly pattern
    if (!FcbWeekday[0]->property("Day").isValid()) {
        int day = info.GetFirstDayOfWeek() >= 1 && info.GetFirstDayOfWeek() <= 7 ? info.GetFirstDayOfWeek() : 1;
        for (QCheckBox* box : FcbWeekday) {
            box->setText(TCalendarUtils::GetWeekdayLongName(day));
            box->setProperty("Day", day);
            day = TCalendarUtils::GetSuccDayOfWeek(day);
        }
    }
    // the calendars of the patterns, and the festival
    const int32_t calendarID = info.GetCalendarID();
    // All four combos are filled whatever the pattern is, so a later switch of pattern finds the
    // calendar in use already selected where it is offered.
    FillCalendarCombo(FcbMonthlyCalendar, false, calendarID);
    FillCalendarCombo(FcbAnnuallyCalendar, false, calendarID);
    FillCalendarCombo(FcbOnCompletionTimeCalendar, false, calendarID);
    FillCalendarCombo(FcbRegularCalendar, true, calendarID);
    FcbFestival->clear();
    // A festival series passes its own festival, which is then selected even if the list does not
    // offer it. All Gregorian festivals are asked for as well when the series has a calendar other
    // than the Gregorian one.
    if (info.GetRecurrencePattern() == TRecurrencePattern::rpRegular) {
        const TFestivalInfo festival{info.GetFestivalIdentifier(), calendarID};
        TCalendarMgr* calendars = TCalendarMgr::Sole(false);
        const bool gregorian = calendars && calendars->GregorianCalendar() &&
                               calendarID == calendars->GregorianCalendarID();
        FillFestivalCombo(calendarID, calendarID != NullID && !gregorian, &festival);
    } else {
        // For other patterns the list follows the calendar combo and selects its first festival,
        // so that a click on the festival pattern finds a choice ready.
        FillFestivalCombo(CalendarOfCombo(FcbRegularCalendar), false, nullptr);
    }
    // The order of these calls matters: the calendar lines depend on the number of entries filled
    // above, the date limits on the selected festival, and the start-date rules on the checked
    // buttons.
    ApplyCalendarLines();
    ApplyDateLimits();
    ShowOnlyCheckedPanel();
    ApplyStartDateRules();
}

// Shows start, count and end date from FRecurrenceInfo. The three must have been made consistent
// before, since nothing is derived here.
void TRecurrenceSettingFrame::ShowRange()
{
    TEventsOff off(*this);
    const TRecurrenceInfo& info = *FRecurrenceInfo;
    // The calendar of the editors is set before their dates, so the dates appear in the calendar
    // the series counts in.
    ApplyCountingCalendar();
    FedtStartDate->SetDate(info.GetRecurrenceStartDate());
    switch (info.GetRecurrenceRangeType()) {
    case TRecurrenceRangeType::rrtEndByTimes:
        FrbEndByTimes->setChecked(true);
        break;
    case TRecurrenceRangeType::rrtEndByDate:
        FrbEndByDate->setChecked(true);
        break;
    default:
        FrbNoEndDate->setChecked(true);
    }
    // a count being typed that is no valid count stays for the check to report
    int64_t typed = 0;
    // While the user empties the box, TimesOfEdit gives 10 to the settings; without this test that
    // 10 would be written into the box in the middle of typing.
    const bool typedValid = ParseInt(FedtEndByTimes->text(), typed) && typed >= 1 && typed <= MaxAmount;
    if (!FKeepTypedCount || typedValid)
        FedtEndByTimes->setText(QString::number(info.GetRecurrenceTimes()));
    // A series without a valid end date shows its start date there, so the editor holds a date
    // when "End by" is chosen.
    if (!TDateUtils::InvalidDate(info.GetRecurrenceEndDate()))
        FedtEndDate->SetDate(info.GetRecurrenceEndDate());
    else
        FedtEndDate->SetDate(info.GetRecurrenceStartDate());
    ApplyRangeEnabling();
}

// Brings the range controls in line with the checked buttons. It only enables or switches controls
// and leaves FRecurrenceInfo alone.
void TRecurrenceSettingFrame::ApplyRangeEnabling()
{
    TEventsOff off(*this);
    const bool onCompletion = FrbOnCompletionTime->isChecked();
    FrbEndByDate->setEnabled(!onCompletion);
    // A series that goes on after each completion cannot end by date, so that choice gives way to
    // no end date before its button stays disabled.
    if (onCompletion && FrbEndByDate->isChecked())
        FrbNoEndDate->setChecked(true);
    FedtEndByTimes->setEnabled(FrbEndByTimes->isChecked());
    FedtEndDate->setEnabled(FrbEndByDate->isChecked() && !onCompletion);
}

// ---------------------------------------------------------------------------
// The start-date rules

void TRecurrenceSettingFrame::ApplyStartDateRules()
{
    TEventsOff off(*this);
    const TRecurrenceInfo& info = *FRecurrenceInfo;
    const TDateTime date = TDateUtils::DateOf(info.GetRecurrenceStartDate());
    const TDaysOfWeek workdays = info.GetWorkdays();
    // The weekend is whatever the workdays leave over, so it is empty when all seven days are
    // workdays.
    const TDaysOfWeek weekend = TCalendarUtils::GetOtherDaysOfWeek(workdays);
    // daily (a choice the user did not make now stays)
    FrbEveryWorkday->setVisible(!workdays.IsEmpty() || (FKeepChoices && FrbEveryWorkday->isChecked()));
    FrbEveryWorkend->setVisible(!weekend.IsEmpty() || (FKeepChoices && FrbEveryWorkend->isChecked()));
    // Once the user changes something, "Every weekday" holds only for a start on a workday, and
    // "Every weekend day" only for one on a weekend day. Otherwise the choice falls back to every
    // day.
    if (!FKeepChoices && FrbEveryWorkday->isChecked() && !TCalendarUtils::IsWorkday(date, workdays))
        FrbEveryDay->setChecked(true);
    if (!FKeepChoices && FrbEveryWorkend->isChecked() && !TCalendarUtils::IsWorkend(date, weekend))
        FrbEveryDay->setChecked(true);
    // weekly: the start's day joins the days only when the user changes them
    if (FrbWeekly->isChecked() && !FKeepChoices) {
        const int day = TCalendarUtils::GetDayOfWeek(date);
        QCheckBox* box = WeekdayBox(day);
        // A start on a day that is not ticked replaces the whole selection: with Monday and
        // Wednesday ticked and the start moved to a Friday, only Friday stays ticked. A start on a
        // ticked day changes nothing.
        if (box && !box->isChecked())
            for (QCheckBox* each : FcbWeekday)
                each->setChecked(each == box);
    }
    // Both panels are brought up to date, also the one not shown, so its captions fit the start
    // date when the user switches to it.
    ApplyMonthlyAnnualRules(false);
    ApplyMonthlyAnnualRules(true);
    ApplyFestivalLabels();
}

// Fits the eight monthly or annual buttons to the start date: which of them are offered, what
// their captions say and, unless FKeepChoices is set, whether the checked one still holds.
void TRecurrenceSettingFrame::ApplyMonthlyAnnualRules(bool AAnnual)
{
    const TRecurrenceInfo& info = *FRecurrenceInfo;
    const TDateTime date = TDateUtils::DateOf(info.GetRecurrenceStartDate());
    const TDaysOfWeek workdays = info.GetWorkdays();
    const TDaysOfWeek weekend = TCalendarUtils::GetOtherDaysOfWeek(workdays);
    std::array<QRadioButton*, 8>& buttons = AAnnual ? FAnnuallyButtons : FMonthlyButtons;
    // Buttons 2 and 3 need a start on a workday, 4 and 5 one on a weekend day. The other four are
    // not hidden here.
    const bool workdayPair = !workdays.IsEmpty() && TCalendarUtils::IsWorkday(date, workdays);
    const bool workendPair = !weekend.IsEmpty() && TCalendarUtils::IsWorkend(date, weekend);
    buttons[2]->setVisible(workdayPair);
    buttons[3]->setVisible(workdayPair);
    buttons[4]->setVisible(workendPair);
    buttons[5]->setVisible(workendPair);
    for (int value = 0; value < 8; ++value) {
        QRadioButton* button = buttons[static_cast<size_t>(value)];
        // isHidden tells whether the button itself was hidden. isVisible would also be false while
        // the panel is not the current page or the frame is not on screen yet, and the captions
        // would be missed.
        if (button->isHidden())
            continue;
        button->setText(AAnnual ? info.GetDescriptionOfAnnuallyPattern(static_cast<TRecurrenceAnnuallyPattern>(value),
                                                                       false, date)
                                : info.GetDescriptionOfMonthlyPattern(static_cast<TRecurrenceMonthlyPattern>(value),
                                                                      false, date));
    }
    if (FKeepChoices) {
        // a choice the user did not make now stays, shown even where the start
        // date would not offer it
        for (QRadioButton* each : buttons)
            if (each->isChecked() && each->isHidden()) {
                // The caption loop above skipped this button while it was hidden, so it gets its
                // text here.
                each->setVisible(true);
                const auto value = static_cast<int>(std::find(buttons.begin(), buttons.end(), each) - buttons.begin());
                each->setText(AAnnual ? info.GetDescriptionOfAnnuallyPattern(
                                            static_cast<TRecurrenceAnnuallyPattern>(value), false, date)
                                      : info.GetDescriptionOfMonthlyPattern(
                                            static_cast<TRecurrenceMonthlyPattern>(value), false, date));
            }
        return;
    }
    // Button 7 stands for the last such weekday of the month and holds only if the start date is
    // one. In a month whose last Thursday is the 27th, a start on Thursday the 20th falls back to
    // button 0. The month is that of the calendar the series counts in.
    const bool lastWeekday = TDateHelper::GetIsLastWeekdayOfMonth(
        TRecurrenceInfo::GetRecurrenceByCalendarArithmetic(info), TCalendarUtils::GetDayOfWeek(date), date);
    if (buttons[7]->isChecked() && !lastWeekday)
        buttons[0]->setChecked(true);
    // A choice that the start date no longer offers must not stay checked out of sight, as
    // CollectRecurrenceInfo would still read it.
    for (QRadioButton* each : buttons)
        if (each->isChecked() && each->isHidden())
            buttons[0]->setChecked(true);
}

// ---------------------------------------------------------------------------
// Reading the controls

TDateTime TRecurrenceSettingFrame::DateOfEdit(const TqvDateEditBase* AEdit, bool AValidate) const
{
    // An empty or invalid date counts as today, so the handlers can go on calculating. With
    // AValidate it is reported first.
    if (AEdit->DateIsNull() || TDateUtils::InvalidDate(AEdit->Date())) {
        if (AValidate)
            TRecurrenceInfo::DealInvalidRecurrenceInfo();
        return Date();
    }
    return TDateUtils::DateOf(AEdit->Date());
}

// Reads the box of the checked pattern only, so an unusable text in the box of another pattern
// does no harm. Without AValidate an unusable text counts as 1.
int32_t TRecurrenceSettingFrame::FrequencyOfCheckedPattern(bool AValidate) const
{
    QLineEdit* edit = FedtDailyFrequency;
    if (FrbWeekly->isChecked())
        edit = FedtWeeklyFrequency;
    else if (FrbMonthly->isChecked())
        edit = FedtMonthlyFrequency;
    else if (FrbAnnually->isChecked())
        edit = FedtAnnuallyFrequency;
    else if (FrbRegular->isChecked())
        edit = FedtRegularFrequency;
    else if (FrbOnCompletionTime->isChecked())
        edit = FedtOnCompletionTimeFrequency;
    int64_t value = 0;
    // The range is tested on the 64-bit value before it is narrowed: 0, an empty text and 40000
    // are all refused.
    if (!ParseInt(edit->text(), value) || value < 1 || value > MaxAmount) {
        if (AValidate)
            TRecurrenceInfo::DealInvalidRecurrenceFrequency();
        return 1;
    }
    return static_cast<int32_t>(value);
}

// Works like FrequencyOfCheckedPattern, but with 10 as the substitute, the count the box starts
// with.
int32_t TRecurrenceSettingFrame::TimesOfEdit(bool AValidate) const
{
    int64_t value = 0;
    if (!ParseInt(FedtEndByTimes->text(), value) || value < 1 || value > MaxAmount) {
        if (AValidate)
            TRecurrenceInfo::DealInvalidRecurrenceTimes();
        return 10;
    }
    return static_cast<int32_t>(value);
}

// Reads the controls into FRecurrenceInfo. The handlers pass false, and each unusable value is
// replaced by a default, because the user may still be typing. CheckData passes true, and such a
// value is reported instead. Fields that the checked pattern does not use keep their former
// values.
void TRecurrenceSettingFrame::CollectRecurrenceInfo(bool AValidate)
{
    TRecurrenceInfo& info = *FRecurrenceInfo;
    // 1. time and length of each occurrence
    if (FEventOrTaskType == TEventOrTaskType::eottEvent) {
        info.SetBeginTime(TEventTaskUtils::StrToTime(FcbBeginTime->currentText(), 0, AValidate,
                                                     [] { TRecurrenceInfo::DealInvalidRecurrenceInfo(); }));
        // An amount of 0 is allowed, unlike a frequency or a count of 0.
        int64_t amount = 0;
        if (!ParseInt(FcbDurationTimeAmount->currentText(), amount) || amount < 0 || amount > MaxAmount) {
            if (AValidate)
                TRecurrenceInfo::DealInvalidDurationTimeAmount();
            amount = 0;
        }
        const auto unit = static_cast<TTimeUnit>(FcbDurationTimeUnit->currentData().toInt());
        info.SetDurationMinutes(TEventTaskUtils::GetDurationMinutes(unit, amount));
    }
    // 2. range
    info.SetRecurrenceStartDate(DateOfEdit(FedtStartDate, AValidate));
    info.SetRecurrenceRangeType(FrbEndByTimes->isChecked() ? TRecurrenceRangeType::rrtEndByTimes
                                : FrbEndByDate->isChecked() ? TRecurrenceRangeType::rrtEndByDate
                                                            : TRecurrenceRangeType::rrtNoEndDate);
    // The count and the end date are read in any case, but checked only if their own button is
    // chosen, so a bad text in a disabled box does not block the user.
    info.SetRecurrenceTimes(TimesOfEdit(AValidate && FrbEndByTimes->isChecked()));
    info.SetRecurrenceEndDate(DateOfEdit(FedtEndDate, AValidate && FrbEndByDate->isChecked()));
    // 3. pattern
    auto* task = dynamic_cast<TTaskRecurrenceInfo*>(FRecurrenceInfo.get());
    // Only the settings of a task can hold this mark; for an event the cast gives null.
    if (task)
        task->SetRecurrenceOnCompletionTime(FrbOnCompletionTime->isChecked());
    const int32_t frequency = FrequencyOfCheckedPattern(AValidate);
    if (FrbOnCompletionTime->isChecked()) {
        const auto unit = static_cast<TTimeUnit>(FcbOnCompletionTimePattern->currentData().toInt());
        // Without a selected unit the item data would be empty, so the pattern is set to daily
        // directly.
        const TRecurrencePattern pattern = FcbOnCompletionTimePattern->currentIndex() < 0
                                               ? TRecurrencePattern::rpDaily
                                               : TEventTaskUtils::TimeUnitToRecurrencePattern(unit);
        info.SetRecurrencePattern(pattern);
        info.SetRecurrenceFrequency(frequency);
        const int32_t calendar = CalendarOfCombo(FcbOnCompletionTimeCalendar);
        // Only months and years differ from calendar to calendar. A series counted in days or
        // weeks is stored with the Gregorian calendar, whatever the hidden combo holds.
        if ((pattern != TRecurrencePattern::rpMonthly && pattern != TRecurrencePattern::rpAnnually) ||
            calendar == NullID)
            info.SetCalendarID(GregorianCalendarID());
        else
            info.SetCalendarID(calendar);
        // The parts below belong to the other patterns, so the stored weekdays and the monthly,
        // annual and festival choices stay untouched.
        return;
    }
    if (FrbDaily->isChecked()) {
        info.SetRecurrencePattern(TRecurrencePattern::rpDaily);
        // The weekday and weekend choices take every such day, so the number in the frequency box
        // is not used for them.
        if (FrbEveryWorkday->isChecked()) {
            info.SetDailyPattern(TRecurrenceDailyPattern::rdpEveryWorkday);
            info.SetRecurrenceFrequency(1);
        } else if (FrbEveryWorkend->isChecked()) {
            info.SetDailyPattern(TRecurrenceDailyPattern::rdpEveryWorkend);
            info.SetRecurrenceFrequency(1);
        } else {
            info.SetDailyPattern(TRecurrenceDailyPattern::rdpEveryDay);
            info.SetRecurrenceFrequency(frequency);
        }
        info.SetCalendarID(GregorianCalendarID());
    } else if (FrbWeekly->isChecked()) {
        info.SetRecurrencePattern(TRecurrencePattern::rpWeekly);
        info.SetRecurrenceFrequency(frequency);
        TDaysOfWeek days;
        // The day comes from the box's property and not from its place, which shifts with the
        // first day of the week.
        for (QCheckBox* each : FcbWeekday)
            if (each->isChecked())
                days.Include(each->property("Day").toInt());
        info.SetWeeklyPattern(days);
        info.SetCalendarID(GregorianCalendarID());
    } else if (FrbMonthly->isChecked() || FrbAnnually->isChecked()) {
        const bool annual = FrbAnnually->isChecked();
        const std::array<QRadioButton*, 8>& buttons = annual ? FAnnuallyButtons : FMonthlyButtons;
        // The index of the checked button is the pattern value itself. If none is checked, value 0
        // is taken.
        int checked = 0;
        for (int value = 0; value < 8; ++value)
            if (buttons[static_cast<size_t>(value)]->isChecked())
                checked = value;
        info.SetRecurrencePattern(annual ? TRecurrencePattern::rpAnnually : TRecurrencePattern::rpMonthly);
        info.SetRecurrenceFrequency(frequency);
        if (annual)
            info.SetAnnuallyPattern(static_cast<TRecurrenceAnnuallyPattern>(checked));
        else
            info.SetMonthlyPattern(static_cast<TRecurrenceMonthlyPattern>(checked));
        const int32_t calendar = CalendarOfCombo(annual ? FcbAnnuallyCalendar : FcbMonthlyCalendar);
        // An empty combo gives NullID, and the series then counts in the Gregorian calendar.
        info.SetCalendarID(calendar != NullID ? calendar : GregorianCalendarID());
    } else if (FrbRegular->isChecked()) {
        info.SetRecurrencePattern(TRecurrencePattern::rpRegular);
        info.SetRecurrenceFrequency(frequency);
        if (FcbRegularCalendar->currentIndex() >= 0 && FcbFestival->currentIndex() >= 0) {
            // An entry's number packs the festival together with its calendar. The calendar is
            // taken from there and not from the calendar combo, since the list can also hold
            // festivals of the Gregorian calendar.
            const TFestivalInfo festival = TFestivalInfo::FromInt64(FcbFestival->currentData().toLongLong());
            info.SetFestivalIdentifier(festival.FestivalIdentifier);
            info.SetCalendarID(festival.CalendarID);
        } else if (TCalendarMgr* calendars = TCalendarMgr::Sole(false)) {
            // Without a selected festival the first Gregorian one is taken. If there is none
            // either, the stored festival and calendar stay.
            const TFestivalInfoDynArray festivals = calendars->GetGregorianFestivals();
            if (!festivals.isEmpty()) {
                info.SetFestivalIdentifier(festivals.first().FestivalIdentifier);
                info.SetCalendarID(festivals.first().CalendarID);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// The patterns' dates

TDateTime TRecurrenceSettingFrame::EndDateAfterTimes(int32_t ATimes) const
{
    // Works on FRecurrenceInfo and not on the controls, so callers run CollectRecurrenceInfo
    // first.
    return TRecurrencePatternFactory::GetRecurrenceEndDateAfterTimes(*FRecurrenceInfo, ATimes,
                                                                     FrbOnCompletionTime->isChecked());
}

int32_t TRecurrenceSettingFrame::TimesBetween(TDateTime AStart, TDateTime AEnd) const
{
    // The count is made on a copy without an end; otherwise the end stored in the settings could
    // cut it short.
    TRecurrenceInfo open(FRecurrenceInfo.get());
    open.SetRecurrenceRangeType(TRecurrenceRangeType::rrtNoEndDate);
    return TRecurrencePatternFactory::CreateRecurrencePattern(open)->GetRecurrenceTimesBetweenDates(AStart, AEnd);
}

// Moves the start to the date the chosen pattern gives for it. FRecurrenceInfo is read from the
// controls first, so a choice just clicked is already taken into account.
void TRecurrenceSettingFrame::AdjustStartDateToPattern()
{
    CollectRecurrenceInfo(false);
    const TDateTime start = FRecurrenceInfo->GetRecurrenceStartDate();
    TDateTime adjusted = start;
    if (FrbOnCompletionTime->isChecked()) {
        adjusted = TRecurrenceOnCompletionTimePattern::GetAdjustedRecurrenceStartDate(*FRecurrenceInfo, start);
    } else {
        // As in TimesBetween, an open-ended copy is asked, so the present end of the range does
        // not limit the search.
        TRecurrenceInfo open(FRecurrenceInfo.get());
        open.SetRecurrenceRangeType(TRecurrenceRangeType::rrtNoEndDate);
        adjusted = TRecurrencePatternFactory::CreateRecurrencePattern(open)->GetAdjustedRecurrenceStartDate(start);
    }
    // The editor is set only for a valid date that differs, because setting it runs the start-date
    // handler and, with it, the range calculation.
    if (!TDateUtils::InvalidDate(adjusted) && TDateUtils::DateOf(adjusted) != start)
        FedtStartDate->SetDate(TDateUtils::DateOf(adjusted)); // runs the start-date handler
}

// ---------------------------------------------------------------------------
// Handlers

void TRecurrenceSettingFrame::rbDailyClick()
{
    // Serves all six pattern buttons. The number of occurrences is kept, and the end date is
    // calculated anew for the new pattern.
    if (EventsOff())
        return;
    {
        TEventsOff off(*this);
        ShowOnlyCheckedPanel();
        // Must come before the reading: it turns "End by" into no end date for the on-completion
        // pattern, and CollectRecurrenceInfo then reads the corrected choice.
        ApplyRangeEnabling();
        CollectRecurrenceInfo(false);
        FRecurrenceInfo->SetRecurrenceEndDate(EndDateAfterTimes(TimesOfEdit(false)));
        // Shows the collected settings again. FKeepChoices is off here, so the start-date rules
        // also fit the new pattern to the start, such as ticking its weekday for a weekly series.
        ShowPattern();
        ShowRange();
    }
    // The pattern just chosen may count in another calendar, so both editors get the range of
    // dates that calendar supports.
    if (TCalendarArithmetic* arithmetic = TRecurrenceInfo::GetRecurrenceByCalendarArithmetic(*FRecurrenceInfo))
        for (TqvDateEdit* each : {FedtStartDate, FedtEndDate}) {
            each->SetMinDate(arithmetic->SupportsMinDate());
            each->SetMaxDate(arithmetic->SupportsMaxDate());
        }
}

// Lets the count rule and derives the end date from it, whichever range button is checked. The
// disabled date box therefore shows where the count would end, and a click on "End by" starts from
// that date.
void TRecurrenceSettingFrame::CountChanged()
{
    TEventsOff off(*this);
    ApplyRangeEnabling();
    CollectRecurrenceInfo(false);
    FRecurrenceInfo->SetRecurrenceEndDate(EndDateAfterTimes(FRecurrenceInfo->GetRecurrenceTimes()));
    ShowRange();
}

void TRecurrenceSettingFrame::rbNoEndDateClick()
{
    if (!EventsOff())
        CountChanged();
}

void TRecurrenceSettingFrame::edtEndByTimesPropertiesEditValueChanged()
{
    if (EventsOff())
        return;
    // Tells ShowRange to leave an unfinished count in the box. It applies to changes typed here
    // only, so it is taken back right after.
    FKeepTypedCount = true;
    CountChanged();
    FKeepTypedCount = false;
}

// Called after a change of pattern, frequency or start. With "End by" the end date stays and the
// count follows; otherwise the count stays and the end date follows.
void TRecurrenceSettingFrame::MakeRangeConsistent()
{
    if (FrbEndByDate->isChecked()) {
        TEventsOff off(*this);
        CollectRecurrenceInfo(false);
        const int32_t times =
            TimesBetween(FRecurrenceInfo->GetRecurrenceStartDate(), FRecurrenceInfo->GetRecurrenceEndDate());
        // A range without any occurrence gives 0, which is no valid count, so 10 is put in its
        // place.
        FRecurrenceInfo->SetRecurrenceTimes(times > 0 ? times : 10);
        ShowRange();
    } else {
        CountChanged();
    }
}

void TRecurrenceSettingFrame::edtStartDateDateChanged()
{
    if (EventsOff())
        return;
    {
        TEventsOff off(*this);
        // An emptied start counts as today.
        const TDateTime start = FedtStartDate->DateIsNull() ? Date() : TDateUtils::DateOf(FedtStartDate->Date());
        // The end is pulled along, so it does not lie before the new start.
        if (!FedtEndDate->DateIsNull() && FedtEndDate->Date() < start)
            FedtEndDate->SetDate(start);
        // Stored before the rules run, because they read the start date from FRecurrenceInfo and
        // not from the editor.
        FRecurrenceInfo->SetRecurrenceStartDate(start);
        ApplyStartDateRules();
    }
    // Reads the controls once more, as the rules above may have switched a choice, and then fits
    // count or end date to the result.
    MakeRangeConsistent();
}

void TRecurrenceSettingFrame::edtEndDateDateChanged()
{
    if (EventsOff())
        return;
    TEventsOff off(*this);
    const TDateTime end = FedtEndDate->DateIsNull() ? Date() : TDateUtils::DateOf(FedtEndDate->Date());
    // The mirror of the start-date handler: an end before the start pulls the start back. The
    // guard keeps that handler from running, so the range is calculated once, below.
    if (!FedtStartDate->DateIsNull() && FedtStartDate->Date() > end)
        FedtStartDate->SetDate(end);
    CollectRecurrenceInfo(false);
    const int32_t times =
        TimesBetween(FRecurrenceInfo->GetRecurrenceStartDate(), FRecurrenceInfo->GetRecurrenceEndDate());
    FRecurrenceInfo->SetRecurrenceTimes(times > 0 ? times : 10);
    ShowRange();
}

void TRecurrenceSettingFrame::edtFrequencyPropertiesEditValueChanged()
{
    if (!EventsOff())
        MakeRangeConsistent();
}

void TRecurrenceSettingFrame::cbOnCompletionTimePatternPropertiesEditValueChanged()
{
    // Runs even while events are off, since the calendar line depends on the selected unit also
    // when code selects it.
    ApplyCalendarLines();
    if (!EventsOff())
        MakeRangeConsistent();
}

void TRecurrenceSettingFrame::cbWeekdayPropertiesEditValueChanged(QCheckBox* ABox)
{
    if (EventsOff())
        return;
    const TDateTime start = DateOfEdit(FedtStartDate, false);
    // Unticking the start's own weekday moves the start to the first day still ticked. With boxes
    // from Monday to Sunday, Wednesday and Friday ticked and a start on a Wednesday, unticking
    // Wednesday moves the start to Friday. Without this the start-date rules would find the
    // start's day unticked.
    if (!ABox->isChecked() && ABox->property("Day").toInt() == TCalendarUtils::GetDayOfWeek(start)) {
        for (QCheckBox* each : FcbWeekday)
            if (each->isChecked()) {
                // runs the start-date handler
                FedtStartDate->SetDate(TCalendarUtils::GetSpecialDayOfWeek(start, each->property("Day").toInt(),
                                                                           FRecurrenceInfo->GetFirstDayOfWeek()));
                return;
            }
    }
    // Reached when the start's day is not the one unticked, or when no other day is ticked; the
    // start stays and only the range is calculated anew.
    MakeRangeConsistent();
}

// A new begin normally keeps the length, so the end moves along. For a new series whose end was
// entered the end stays instead: with an end at 10:00, changing the begin from 9:00 to 9:30 leaves
// a length of 30 minutes.
void TRecurrenceSettingFrame::cbBeginTimePropertiesEditValueChanged()
{
    if (EventsOff())
        return;
    // a text that is no time is refused: the begin time shows again
    TDateTime begin = 0;
    if (FcbBeginTime->Time(begin)) {
        // the end the user entered for a new series stays where it is
        if (FNewSeries && FEndEntered)
            FRecurrenceInfo->SetDurationMinutes(MinutesUntil(begin, ShownEndTime()));
        // Must follow the length above, because ShownEndTime works out the end from the old begin.
        FRecurrenceInfo->SetBeginTime(begin);
    }
    ShowTime();
}

void TRecurrenceSettingFrame::cbEndTimePropertiesEditValueChanged()
{
    if (EventsOff())
        return;
    const int64_t duration = std::max<int64_t>(0, FRecurrenceInfo->GetDurationMinutes());
    // The end before the change; the old length is corrected by the difference between the two
    // ends.
    const TDateTime oldEnd = ShownEndTime();
    TDateTime newEnd = oldEnd;
    // a text that is no time is refused: the end shows again
    if (!FcbEndTime->Time(newEnd)) {
        ShowTime();
        return;
    }
    if (FNewSeries) {
        // a new series lasts from its begin to the end entered
        FEndEntered = true;
        FRecurrenceInfo->SetDurationMinutes(MinutesUntil(FRecurrenceInfo->GetBeginTime(), newEnd));
        ShowTime();
        return;
    }
    // The length is changed by the difference, not measured from the begin, so one of more than a
    // day survives. From 9:00 with 60 minutes, an end at 10:30 gives 90. An end at 8:00 gives -60,
    // which becomes 1380, 8:00 on the next day.
    int64_t minutes = duration + TDateUtils::MinutesBetween(newEnd, oldEnd);
    if (minutes <= 0)
        minutes += 1440; // the end lies on the next day
    FRecurrenceInfo->SetDurationMinutes(minutes);
    ShowTime();
}

// The end as a time of day, without the day it falls on: a begin at 23:00 with 120 minutes gives
// 1:00.
TDateTime TRecurrenceSettingFrame::ShownEndTime() const
{
    const TDateTime begin = TDateUtils::TimeOf(FRecurrenceInfo->GetBeginTime());
    const int64_t duration = std::max<int64_t>(0, FRecurrenceInfo->GetDurationMinutes());
    return TDateUtils::TimeOf(begin + duration / 1440.0);
}

// The result is always above 0. From 22:00 to 1:00 the difference is -1260, which becomes 180
// minutes; equal times give a whole day of 1440.
int64_t TRecurrenceSettingFrame::MinutesUntil(TDateTime ABegin, TDateTime AEnd)
{
    int64_t minutes = TDateUtils::MinutesBetween(TDateUtils::TimeOf(AEnd), TDateUtils::TimeOf(ABegin));
    if (minutes <= 0)
        minutes += 1440; // the end lies on the next day
    return minutes;
}

// The length the two boxes now stand for, read as CollectRecurrenceInfo does without checking: an
// unusable amount counts as 0.
int64_t TRecurrenceSettingFrame::DurationMinutesOfBoxes() const
{
    int64_t amount = 0;
    if (!ParseInt(FcbDurationTimeAmount->currentText(), amount) || amount < 0 || amount > MaxAmount)
        amount = 0;
    const auto unit = static_cast<TTimeUnit>(FcbDurationTimeUnit->currentData().toInt());
    return TEventTaskUtils::GetDurationMinutes(unit, amount);
}

void TRecurrenceSettingFrame::cbDurationTimeAmountPropertiesEditValueChanged()
{
    if (EventsOff())
        return;
    // ShowTime below splits these minutes into amount and unit again, so the boxes can come back
    // in a larger unit than the one entered.
    FRecurrenceInfo->SetDurationMinutes(DurationMinutesOfBoxes());
    // the length entered rules now: a begin entered next keeps it
    FEndEntered = false;
    ShowTime();
}

// The edit also reports the end of editing when the user merely leaves the box. The comparison
// below stops such a call, which would otherwise clear FEndEntered although no length was entered.
void TRecurrenceSettingFrame::DurationAmountEntered()
{
    if (EventsOff())
        return;
    TUIUtils::MarkEditWritten(FcbDurationTimeAmount);
    // the length shown: nothing was entered
    if (DurationMinutesOfBoxes() == FRecurrenceInfo->GetDurationMinutes())
        return;
    cbDurationTimeAmountPropertiesEditValueChanged();
}

void TRecurrenceSettingFrame::cbDurationTimeUnitPropertiesEditValueChanged()
{
    if (EventsOff())
        return;
    const auto unit = static_cast<TTimeUnit>(FcbDurationTimeUnit->currentData().toInt());
    {
        // The old amount would mean something else in the new unit, so it is replaced by the
        // unit's default. The guard covers this step alone, because the call after it returns at
        // once while events are off.
        TEventsOff off(*this);
        FcbDurationTimeAmount->setEditText(QString::number(TEventTaskUtils::GetDefaultDurationTimeAmount(unit)));
    }
    cbDurationTimeAmountPropertiesEditValueChanged();
}

// ---------------------------------------------------------------------------
// Checking and saving

void TRecurrenceSettingFrame::CheckData()
{
    try {
        // Reading with checks finds texts that are no valid value; CheckData of the settings then
        // judges the values together. Either failure ends in the same message.
        CollectRecurrenceInfo(true);
        FRecurrenceInfo->CheckData();
    } catch (const Exception& AError) {
        TMsgBoxUtils::ShowInfo(AError.Message(), this);
        Abort();
    }
}

// Returns true when something was written into either record. The ordinary settings and those of a
// task are compared and copied separately.
bool TRecurrenceSettingFrame::SaveData(IWritableRecurrenceInfo& ARecurrenceInfo,
                                       IWritableTaskRecurrenceInfo* ATaskRecurrenceInfo)
{
    // settings the user left as they were loaded into a record that still
    // holds them change nothing (a stored start that is not a due date stays)
    if (!Modified() && TRecurrenceInfo::SameRecurrenceInfo(*FRecurrenceInfoMemento, ARecurrenceInfo)) {
        const auto* memento = dynamic_cast<const TTaskRecurrenceInfo*>(FRecurrenceInfoMemento.get());
        // Without task settings on both sides there is nothing more to compare, and the untouched
        // recurrence alone decides.
        if (!memento || !ATaskRecurrenceInfo ||
            TTaskRecurrenceInfo::SameTaskRecurrenceInfo(*memento, *ATaskRecurrenceInfo))
            return false;
    }
    // Moves the start to a date of the pattern before the final reading. It can run the start-date
    // handler, so the controls are read again afterwards.
    AdjustStartDateToPattern();
    CollectRecurrenceInfo(false);
    bool result = false;
    // Written only if different, so the caller can tell from the result whether the record needs
    // saving.
    if (!TRecurrenceInfo::SameRecurrenceInfo(*FRecurrenceInfo, ARecurrenceInfo)) {
        TRecurrenceInfo::CopyRecurrenceInfo(*FRecurrenceInfo, ARecurrenceInfo);
        result = true;
    }
    const auto* task = dynamic_cast<const TTaskRecurrenceInfo*>(FRecurrenceInfo.get());
    if (task && ATaskRecurrenceInfo && !TTaskRecurrenceInfo::SameTaskRecurrenceInfo(*task, *ATaskRecurrenceInfo)) {
        TTaskRecurrenceInfo::CopyTaskRecurrenceInfo(*task, *ATaskRecurrenceInfo);
        result = true;
    }
    return result;
}

// Reads the controls first, so the description covers changes that are not saved yet.
QString TRecurrenceSettingFrame::GetDescriptionOfRecurrenceInfo()
{
    CollectRecurrenceInfo(false);
    return FRecurrenceInfo->GetDescriptionOfRecurrenceInfo();
}

// Reading the controls rewrites FRecurrenceInfo, so asking is not free of effects; the reference
// copy is left alone.
bool TRecurrenceSettingFrame::Modified()
{
    CollectRecurrenceInfo(false);
    return !FRecurrenceInfo->Equals(*FRecurrenceInfoMemento);
}

// The argument is not used: the settings now in the controls become the reference that Modified
// compares with.
void TRecurrenceSettingFrame::SetModified(bool)
{
    CollectRecurrenceInfo(false);
    if (IsTask())
        FRecurrenceInfoMemento = std::make_unique<TTaskRecurrenceInfo>(
            FRecurrenceInfo.get(), dynamic_cast<const TTaskRecurrenceInfo*>(FRecurrenceInfo.get()));
    else
        FRecurrenceInfoMemento = std::make_unique<TRecurrenceInfo>(FRecurrenceInfo.get());
}

// ---------------------------------------------------------------------------
// Calendars and festivals

bool TRecurrenceSettingFrame::CanChooseCalendars()
{
    TCalendarMgr* calendars = TCalendarMgr::Sole(false);
    ICalendarOptions* options = TCalendarOptionsFactory::GetCalendarOptions();
    // All the conditions must hold: calendars are loaded, the options allow them all, and there is
    // a spare one. Missing options count as not allowed.
    return calendars && calendars->Count() > 0 && options && options->GetAllowUseAllCalendars() &&
           options->GetHasSpareCalendar();
}

// Gives null for any other combo, and ApplyCalendarLines uses the result without a test, so a new
// calendar combo needs its line here.
QWidget* TRecurrenceSettingFrame::CalendarLineOf(const QComboBox* ACombo) const
{
    if (ACombo == FcbMonthlyCalendar)
        return FlnMonthlyCalendar;
    if (ACombo == FcbAnnuallyCalendar)
        return FlnAnnuallyCalendar;
    if (ACombo == FcbRegularCalendar)
        return FlnRegularCalendar;
    if (ACombo == FcbOnCompletionTimeCalendar)
        return FlnOnCompletionTimeCalendar;
    return nullptr;
}

// NullID stands for no selection; callers replace it by the Gregorian calendar or get a festival
// list without a calendar.
int32_t TRecurrenceSettingFrame::CalendarOfCombo(const QComboBox* ACombo) const
{
    return ACombo->currentIndex() < 0 ? NullID : static_cast<int32_t>(ACombo->currentData().toLongLong());
}

void TRecurrenceSettingFrame::FillCalendarCombo(QComboBox* ACombo, bool AOnlyCalendarWithFestival,
                                                int32_t ACalendarID)
{
    TEventsOff off(*this);
    ACombo->clear();
    TCalendarMgr* calendars = TCalendarMgr::Sole(false);
    // Without calendars the combo stays empty, and CalendarOfCombo then gives NullID.
    if (!calendars || calendars->Count() == 0)
        return;
    TXoImageComboItems items;
    TEventTaskUtils::FillCalendarList(items, AOnlyCalendarWithFestival);
    for (const TXoImageComboItem& each : items.Items)
        ACombo->addItem(each.Description, QVariant::fromValue<qlonglong>(each.Value));
    int index = ACombo->findData(QVariant::fromValue<qlonglong>(ACalendarID));
    // a series keeps a calendar that is no longer offered
    if (index < 0 && !AOnlyCalendarWithFestival) {
        // Added only if the calendar still exists and can calculate. The festival combo is left
        // out of this, so there a calendar without festivals falls back to the first entry.
        if (TCalendar* calendar = calendars->ItemByCalendarID(ACalendarID); calendar && calendar->CalendarArithmetic()) {
            ACombo->addItem(calendar->Name(), QVariant::fromValue<qlonglong>(ACalendarID));
            index = ACombo->count() - 1;
        }
    }
    // Falls back to the first entry, or to no selection in an empty list.
    ACombo->setCurrentIndex(index >= 0 ? index : (ACombo->count() > 0 ? 0 : -1));
}

// Fills the festivals of one calendar. With AFestival that festival is selected, and without it
// the first of the list.
void TRecurrenceSettingFrame::FillFestivalCombo(int32_t ACalendarID, bool AIncludeAllGregorianFestivals,
                                                const TFestivalInfo* AFestival)
{
    TEventsOff off(*this);
    FcbFestival->clear();
    TCalendarMgr* calendars = TCalendarMgr::Sole(false);
    if (!calendars)
        return;
    TCalendar* calendar = calendars->ItemByCalendarID(ACalendarID);
    TXoImageComboItems items;
    TEventTaskUtils::FillFestivalList(calendar, items, AIncludeAllGregorianFestivals);
    for (const TXoImageComboItem& each : items.Items)
        FcbFestival->addItem(each.Description, QVariant::fromValue<qlonglong>(each.Value));
    int index = -1;
    if (AFestival) {
        // Looked up by the packed number, so the festival and its calendar must both match.
        index = FcbFestival->findData(QVariant::fromValue<qlonglong>(AFestival->ToInt64()));
        // a series keeps a festival the list does not offer
        if (index < 0) {
            TCalendar* own = calendars->ItemByCalendarID(AFestival->CalendarID);
            // The festival's name comes from its own calendar, which need not be the one the list
            // was filled for.
            if (own && own->CalendarArithmetic()) {
                FcbFestival->addItem(own->CalendarArithmetic()->GetFestivalName(AFestival->FestivalIdentifier),
                                     QVariant::fromValue<qlonglong>(AFestival->ToInt64()));
                index = FcbFestival->count() - 1;
            }
        }
    }
    FcbFestival->setCurrentIndex(index >= 0 ? index : (FcbFestival->count() > 0 ? 0 : -1));
}

// Shows a calendar line only where there is a real choice, which takes more than one entry in its
// combo. Call it after the combos are filled.
void TRecurrenceSettingFrame::ApplyCalendarLines()
{
    const bool choose = CanChooseCalendars();
    for (QComboBox* each : {FcbMonthlyCalendar, FcbAnnuallyCalendar, FcbRegularCalendar})
        CalendarLineOf(each)->setVisible(choose && each->count() > 1);
    // The on-completion pattern offers a calendar for months and years only, as
    // CollectRecurrenceInfo ignores the combo for days and weeks.
    bool byMonthOrYear = false;
    if (FcbOnCompletionTimePattern->currentIndex() >= 0) {
        const auto unit = static_cast<TTimeUnit>(FcbOnCompletionTimePattern->currentData().toInt());
        const TRecurrencePattern pattern = TEventTaskUtils::TimeUnitToRecurrencePattern(unit);
        byMonthOrYear = pattern == TRecurrencePattern::rpMonthly || pattern == TRecurrencePattern::rpAnnually;
    }
    FlnOnCompletionTimeCalendar->setVisible(choose && byMonthOrYear && FcbOnCompletionTimeCalendar->count() > 1);
}

void TRecurrenceSettingFrame::ApplyFestivalLabels()
{
    QString offset;
    if (FrbRegular->isChecked() && FcbFestival->currentIndex() >= 0) {
        const TFestivalInfo festival = TFestivalInfo::FromInt64(FcbFestival->currentData().toLongLong());
        // The distance is worked out on a copy, so that writing a label does not change the
        // settings being edited.
        TRecurrenceInfo probe(FRecurrenceInfo.get());
        probe.SetRecurrencePattern(TRecurrencePattern::rpRegular);
        probe.SetFestivalIdentifier(festival.FestivalIdentifier);
        probe.SetCalendarID(festival.CalendarID);
        const int32_t days = TRecurrenceInfo::GetDaysBetweenRecurrenceStartDateAndFestivalDate(probe);
        // The start may lie off the festival: 3 gives "3 day(s) after" and -2 gives "2 day(s)
        // before". On the day itself the text stays empty and the label is hidden.
        if (days > 0)
            offset = QStringLiteral("%1 day(s) after").arg(days);
        else if (days < 0)
            offset = QStringLiteral("%1 day(s) before").arg(-days);
    }
    FlblFestival1->setText(offset);
    FlblFestival1->setVisible(!offset.isEmpty());
}

// Lets both date editors show the calendar that the series counts in. Without a calendar that can
// calculate they stay as they are.
void TRecurrenceSettingFrame::ApplyCountingCalendar()
{
    TCalendar* calendar = TRecurrenceInfo::GetRecurrenceByCalendar(*FRecurrenceInfo);
    if (!calendar || !calendar->CalendarArithmetic())
        return;
    // the editors show the Gregorian calendar until told otherwise
    if (calendar->IsGregorianCalendar() && FedtStartDate->CalendarID() == NullID)
        return;
    // A change of calendar in the editors must not count as a date entered by the user.
    TEventsOff off(*this);
    FedtStartDate->SetCalendarID(calendar->Key());
    FedtEndDate->SetCalendarID(calendar->Key());
}

void TRecurrenceSettingFrame::cbCalendarPropertiesEditValueChanged(QComboBox* ACombo)
{
    if (EventsOff())
        return;
    // The festivals belong to the calendar, so the list is refilled before the settings are read;
    // CollectRecurrenceInfo takes the calendar from the selected festival.
    if (ACombo == FcbRegularCalendar) {
        FillFestivalCombo(CalendarOfCombo(FcbRegularCalendar), false, nullptr);
        ApplyFestivalLabels();
    }
    if (ACombo == FcbOnCompletionTimeCalendar)
        ApplyCalendarLines();
    // Collected first, because the counting calendar and the date limits below are taken from
    // FRecurrenceInfo.
    CollectRecurrenceInfo(false);
    ApplyCountingCalendar();
    ApplyDateLimits();
    // The start date itself has not changed, but its meaning in the new calendar has, so its rules
    // and the range are applied again.
    edtStartDateDateChanged();
}

void TRecurrenceSettingFrame::cbFestivalPropertiesEditValueChanged()
{
    if (EventsOff())
        return;
    // Puts the new festival into the settings first, so that the limits and the label below refer
    // to it.
    CollectRecurrenceInfo(false);
    ApplyDateLimits();
    ApplyFestivalLabels();
}

void TRecurrenceSettingFrame::ApplyDateLimits()
{
    // the editors' own range unless a festival or another calendar narrows it
    TDateTime minDate = -657434.0;
    TDateTime maxDate = 2958465.0;
    TCalendarMgr* calendars = TCalendarMgr::Sole(false);
    if (calendars && FrbRegular->isChecked() && FcbFestival->currentIndex() >= 0) {
        const TFestivalInfo festival = TFestivalInfo::FromInt64(FcbFestival->currentData().toLongLong());
        TCalendar* calendar = calendars->ItemByCalendarID(festival.CalendarID);
        if (calendar && calendar->CalendarArithmetic()) {
            // max and min only ever narrow the range: the later of two earliest dates and the
            // earlier of two latest ones are kept.
            minDate = std::max(minDate, calendar->CalendarArithmetic()->FestivalSupportsMinDate(festival.FestivalIdentifier));
            maxDate = std::min(maxDate, calendar->CalendarArithmetic()->FestivalSupportsMaxDate(festival.FestivalIdentifier));
        }
    } else if (TCalendarArithmetic* arithmetic = TRecurrenceInfo::GetRecurrenceByCalendarArithmetic(*FRecurrenceInfo)) {
        minDate = std::max(minDate, arithmetic->SupportsMinDate());
        maxDate = std::min(maxDate, arithmetic->SupportsMaxDate());
    }
    // An empty range cannot be set, so the editors keep their former limits.
    if (minDate > maxDate)
        return;
    // New limits may change a date that lies outside them, and that must not run the date
    // handlers.
    TEventsOff off(*this);
    for (TqvDateEdit* each : {FedtStartDate, FedtEndDate}) {
        each->SetMinDate(minDate);
        each->SetMaxDate(maxDate);
    }
}

void TRecurrenceSettingFrame::AppLanguageChanged()
{
    {
        TEventsOff off(*this);
        const auto refill = [](QComboBox* ACombo, const TXoImageComboItems& AItems) {
            // The selection is kept by position, which relies on the list having the same entries
            // in the same order in each language.
            const int index = ACombo->currentIndex();
            ACombo->clear();
            for (const TXoImageComboItem& each : AItems.Items)
                ACombo->addItem(each.Description, QVariant::fromValue<qlonglong>(each.Value));
            ACombo->setCurrentIndex(index);
        };
        TXoImageComboItems units;
        TEventTaskUtils::FillSelectionTimeUnitList(units);
        refill(FcbDurationTimeUnit, units);
        TXoImageComboItems completionUnits;
        TEventTaskUtils::FillRecurrenceOnCompletionTimeUnitList(completionUnits);
        refill(FcbOnCompletionTimePattern, completionUnits);
    }
    // the monthly and annual captions describe the start date in the new
    // language; the choices stay
    if (FRecurrenceInfo && !FedtStartDate->DateIsNull()) {
        // Without this mark the rules would treat the language switch like a change by the user
        // and could replace a stored choice that the start date does not offer.
        FKeepChoices = true;
        const TClosingCall kept([this] { FKeepChoices = false; },
                                "ending the language switch of the recurrence settings");
        ApplyStartDateRules();
    }
}

#include "moc_RecurrenceSettingFrm.cpp"
