/*
 * Shows the calendar settings on one page of the options dialog and writes them back. The
 * constructor builds the controls, Initialize fills them from TOptions and the open file's
 * options, CheckData refuses bad work times and SaveData stores the rest. The controls are the
 * only state between these calls, so Initialize has to come first and CheckData before SaveData,
 * which does not look at parse failures itself. The time scale belongs to the open data file and
 * is left alone when there is none. SaveData reports okCalendar when a compared setting differs
 * from the stored one.
 */
#include "CalendarOptionsFram.h"

#include "Calendar.h"
#include "CalendarMgr.h"
#include "EventTaskUtils.h"
#include "FormatDateTime.h"
#include "GeneralFileOptions.h"
#include "Options.h"
#include "StringList.h"
#include "XoCalendarUtils.h"
#include "XoMultiLang.h"
#include "XoStartupUtils.h"
#include "XoTypes.h"
#include "qvGroupLine.h"
#include "qvUIUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Holds the weekday number of a row, so that SaveData does not depend on row order or translated
// names.
constexpr int DayRole = Qt::UserRole;

// An editable box takes the value typed into it, whatever its list begins
// with.
QComboBox* MakeCombo(QWidget* AParent, const char* AName, bool AEditable = false)
{
    auto* combo = new QComboBox(AParent);
    combo->setObjectName(QLatin1String(AName));
    if (AEditable)
        TUIUtils::MakeTypedValueBox(combo);
    return combo;
}

QLabel* MakeLabel(QWidget* AParent, const char* AName, const QString& ACaption, QWidget* ABuddy = nullptr)
{
    auto* label = new QLabel(ACaption, AParent);
    label->setObjectName(QLatin1String(AName));
    if (ABuddy)
        label->setBuddy(ABuddy);
    return label;
}

// The number that belongs to each string becomes the item's data, as qlonglong. Initialize looks
// entries up with the same type and SaveData reads them back with toLongLong, so the three must
// agree.
void AddStrings(QComboBox* ACombo, const TStringList& AStrings)
{
    for (int i = 0; i < AStrings.Count(); ++i)
        ACombo->addItem(AStrings[i], QVariant::fromValue(static_cast<qlonglong>(AStrings.Objects(i))));
}

QString ShortTimeText(TDateTime ATime)
{
    return FormatDateTime(FormatSettings().ShortTimeFormat, ATime);
}

// Times of day compare by the second.
bool SameTime(TDateTime A, TDateTime B)
{
    // A time is a fraction of a day, so 86400 turns it into seconds: 9:00 is 0.375, or 32400, and
    // 0.3750001 still rounds to 32400. Without this, a time that went through text could look
    // changed by its last digits.
    return std::llround(A * 86400.0) == std::llround(B * 86400.0);
}

// Kept as text because Initialize finds the stored scale with findText. Each value divides an hour
// without remainder.
const QStringList& TimeScales()
{
    static const QStringList scales{QStringLiteral("60"), QStringLiteral("30"), QStringLiteral("15"),
                                    QStringLiteral("10"), QStringLiteral("6"),  QStringLiteral("5")};
    return scales;
}

} // namespace

TCalendarOptionsFrame::TCalendarOptionsFrame(QWidget* AOwner) : TOptionsBaseFrame(AOwner)
{
    setObjectName(QStringLiteral("CalendarOptionsFrame"));
    auto* layout = new QVBoxLayout(this);

    FglWorkdays = new TqvGroupLine(QStringLiteral("Calendar Work Week"), this);
    FglWorkdays->setObjectName(QStringLiteral("glWorkdays"));
    layout->addWidget(FglWorkdays);
    auto* week = new QHBoxLayout();
    FclbWorkdays = new QListWidget(this);
    FclbWorkdays->setObjectName(QStringLiteral("clbWorkdays"));
    // Room for seven rows, each the font height plus 2, and 4 more in all: a font height of 16
    // gives 7 * 18 + 4 = 130.
    FclbWorkdays->setMaximumHeight(7 * (fontMetrics().height() + 2) + 4);
    week->addWidget(FclbWorkdays, 1);
    auto* weekRules = new QGridLayout();
    FcbFirstDayOfWeek = MakeCombo(this, "cbFirstDayOfWeek");
    FlblFirstDayOfWeek = MakeLabel(this, "lblFirstDayOfWeek", QStringLiteral("&First day of week:"), FcbFirstDayOfWeek);
    FcbFirstWeekOfYear = MakeCombo(this, "cbFirstWeekOfYear");
    FlblFirstWeekOfYear =
        MakeLabel(this, "lblFirstWeekOfYear", QStringLiteral("First &week of year:"), FcbFirstWeekOfYear);
    weekRules->addWidget(FlblFirstDayOfWeek, 0, 0);
    weekRules->addWidget(FcbFirstDayOfWeek, 1, 0);
    weekRules->addWidget(FlblFirstWeekOfYear, 2, 0);
    weekRules->addWidget(FcbFirstWeekOfYear, 3, 0);
    weekRules->setRowStretch(4, 1);
    week->addLayout(weekRules, 1);
    layout->addLayout(week);

    FgbWorkTime = new QGroupBox(QStringLiteral("Work &Time"), this);
    FgbWorkTime->setObjectName(QStringLiteral("gbWorkTime"));
    auto* workTime = new QHBoxLayout(FgbWorkTime);
    FcbWorkStart = MakeCombo(FgbWorkTime, "cbWorkStart", true);
    FcbWorkFinish = MakeCombo(FgbWorkTime, "cbWorkFinish", true);
    workTime->addWidget(MakeLabel(FgbWorkTime, "lblWorkStart", QStringLiteral("&Start time:"), FcbWorkStart));
    workTime->addWidget(FcbWorkStart, 1);
    workTime->addWidget(MakeLabel(FgbWorkTime, "lblWorkFinish", QStringLiteral("&End time:"), FcbWorkFinish));
    workTime->addWidget(FcbWorkFinish, 1);
    layout->addWidget(FgbWorkTime);

    FglDayCalendar = new TqvGroupLine(QStringLiteral("Day Calendar"), this);
    FglDayCalendar->setObjectName(QStringLiteral("glDayCalendar"));
    layout->addWidget(FglDayCalendar);
    auto* scale = new QHBoxLayout();
    FcbTimeScale = MakeCombo(this, "cbTimeScale");
    FlblTimeScale = MakeLabel(this, "lblTimeScale", QStringLiteral("Time s&cale:"), FcbTimeScale);
    FlblTimeScaleUnit = MakeLabel(this, "lblTimeScaleUnit", QStringLiteral("minutes"));
    scale->addWidget(FlblTimeScale);
    scale->addWidget(FcbTimeScale);
    scale->addWidget(FlblTimeScaleUnit);
    scale->addStretch(1);
    layout->addLayout(scale);

    FglAdvanced = new TqvGroupLine(QStringLiteral("Advanced"), this);
    FglAdvanced->setObjectName(QStringLiteral("glAdvanced"));
    layout->addWidget(FglAdvanced);
    auto* advanced = new QGridLayout();
    FcbDefaultReminder = new QCheckBox(QStringLiteral("Default &reminder:"), this);
    FcbDefaultReminder->setObjectName(QStringLiteral("cbDefaultReminder"));
    FcbDefaultRemindBeforeTimeAmount = MakeCombo(this, "cbDefaultRemindBeforeTimeAmount", true);
    // at most five digits
    FcbDefaultRemindBeforeTimeAmount->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{1,5}")), this));
    FcbDefaultRemindBeforeTimeUnit = MakeCombo(this, "cbDefaultRemindBeforeTimeUnit");
    advanced->addWidget(FcbDefaultReminder, 0, 0);
    advanced->addWidget(FcbDefaultRemindBeforeTimeAmount, 0, 1);
    advanced->addWidget(FcbDefaultRemindBeforeTimeUnit, 0, 2);
    FcbUseSpareCalendar = new QCheckBox(QStringLiteral("E&nable alternate calendar:"), this);
    FcbUseSpareCalendar->setObjectName(QStringLiteral("cbUseSpareCalendar"));
    FcbCalendarList = MakeCombo(this, "cbCalendarList");
    advanced->addWidget(FcbUseSpareCalendar, 1, 0);
    advanced->addWidget(FcbCalendarList, 1, 1, 1, 2);
    FcbCalendarShowOption = MakeCombo(this, "cbCalendarShowOption");
    FlblCalendarShowOption = MakeLabel(this, "lblCalendarShowOption", QStringLiteral("S&how alternate calendar mode:"),
                                       FcbCalendarShowOption);
    // The index of an entry is cast to and from TShowLunarOption, so the order here must follow
    // the values of that type.
    FcbCalendarShowOption->addItems({QStringLiteral("Only Show Lunar"), QStringLiteral("Only Show Zodiac"),
                                     QStringLiteral("Show Lunar and Zodiac")});
    advanced->addWidget(FlblCalendarShowOption, 2, 0);
    advanced->addWidget(FcbCalendarShowOption, 2, 1, 1, 2);
    advanced->setColumnStretch(1, 1);
    advanced->setColumnStretch(2, 1);
    layout->addLayout(advanced);
    layout->addStretch(1);

    // toggled also fires when code changes the box, but not when setChecked leaves it as it was;
    // that is why Initialize calls both check box handlers itself.
    TUIUtils::ConnectGuarded(FcbDefaultReminder, &QCheckBox::toggled, this, &TCalendarOptionsFrame::cbDefaultReminderClick);
    TUIUtils::ConnectGuarded(FcbDefaultRemindBeforeTimeUnit, &QComboBox::currentIndexChanged, this,
            &TCalendarOptionsFrame::cbDefaultRemindBeforeTimeUnitChange);
    TUIUtils::ConnectGuarded(FcbUseSpareCalendar, &QCheckBox::toggled, this, &TCalendarOptionsFrame::cbUseSpareCalendarClick);
}

QString TCalendarOptionsFrame::GetTitle()
{
    return TXoRSStore::Sole()->OptionsSubTypeName_Calendar();
}

void TCalendarOptionsFrame::FillAmountList(int AUnit)
{
    TStringList amounts;
    TEventTaskUtils::FillSelectionTimeAmountList(amounts, static_cast<TTimeUnit>(AUnit), false);
    // Clearing an editable box and adding its first item both change the edit text, so the typed
    // amount is saved here and put back at the end.
    const QString text = FcbDefaultRemindBeforeTimeAmount->currentText();
    FcbDefaultRemindBeforeTimeAmount->clear();
    for (int i = 0; i < amounts.Count(); ++i)
        FcbDefaultRemindBeforeTimeAmount->addItem(amounts[i]);
    FcbDefaultRemindBeforeTimeAmount->setEditText(text);
}

void TCalendarOptionsFrame::Initialize()
{
    TOptions* options = TOptions::Sole();
    TStringList days;
    // One list feeds both the workday boxes and the first-day choice. The number stored with each
    // name is the weekday that TOptions uses, not the row.
    TCalendarUtils::FillWeekdayList(days, 7);
    FclbWorkdays->clear();
    FcbFirstDayOfWeek->clear();
    const TDaysOfWeek workdays = options->Workdays();
    for (int i = 0; i < days.Count(); ++i) {
        const int day = static_cast<int>(days.Objects(i));
        auto* item = new QListWidgetItem(days[i], FclbWorkdays);
        item->setData(DayRole, day);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(workdays.Contains(day) ? Qt::Checked : Qt::Unchecked);
        FcbFirstDayOfWeek->addItem(days[i], day);
    }
    TStringList rules;
    TXoCalendarUtils::FillFirstWeekOfYearList(rules);
    FcbFirstWeekOfYear->clear();
    AddStrings(FcbFirstWeekOfYear, rules);
    TStringList times;
    TEventTaskUtils::FillSelectionTimeList(times);
    FcbWorkStart->clear();
    FcbWorkFinish->clear();
    for (int i = 0; i < times.Count(); ++i) {
        FcbWorkStart->addItem(times[i]);
        FcbWorkFinish->addItem(times[i]);
    }
    const int dayIndex = FcbFirstDayOfWeek->findData(options->GetFirstDayOfWeek());
    FcbFirstDayOfWeek->setCurrentIndex(dayIndex >= 0 ? dayIndex : 0);
    const int ruleIndex =
        FcbFirstWeekOfYear->findData(QVariant::fromValue(static_cast<qlonglong>(options->FirstWeekOfYear())));
    FcbFirstWeekOfYear->setCurrentIndex(ruleIndex >= 0 ? ruleIndex : 0);
    // Set after the lists are filled, because adding items would replace the text. A time that is
    // not in the list can be shown too.
    FcbWorkStart->setEditText(ShortTimeText(options->WorkStart()));
    FcbWorkFinish->setEditText(ShortTimeText(options->WorkFinish()));
    // 4. The time scale belongs to the open data file.
    FcbTimeScale->clear();
    FcbTimeScale->addItems(TimeScales());
    // A stored scale that is not in the list gives index -1 and leaves the box without a choice.
    if (TGeneralFileOptions* fileOptions = GeneralFileOptions())
        FcbTimeScale->setCurrentIndex(FcbTimeScale->findText(QString::number(fileOptions->DayViewTimeScale())));
    const bool fileOpen = FileOptionsAvailable();
    for (QWidget* control : {static_cast<QWidget*>(FlblTimeScale), static_cast<QWidget*>(FcbTimeScale),
                             static_cast<QWidget*>(FlblTimeScaleUnit)})
        control->setEnabled(fileOpen);
    {
        // Without the blocker, setting the unit would run cbDefaultRemindBeforeTimeUnitChange,
        // which puts the unit's default amount over the stored one. The handler being silent,
        // FillAmountList is called by hand at the end of the block.
        const QSignalBlocker blocker(FcbDefaultRemindBeforeTimeUnit);
        TXoImageComboItems units;
        TEventTaskUtils::FillSelectionTimeUnitList(units);
        FcbDefaultRemindBeforeTimeUnit->clear();
        for (const TXoImageComboItem& unit : units.Items)
            FcbDefaultRemindBeforeTimeUnit->addItem(unit.Description, QVariant::fromValue(unit.Value));
        FcbDefaultReminder->setChecked(options->DefaultRemindEvent());
        TTimeUnit unit = TTimeUnit::tuMinute;
        int64_t amount = 0;
        // Splits the stored minutes into a unit and an amount; DefaultRemindMinutes puts them
        // together again when saving.
        TEventTaskUtils::ExtractDurationMinutes(options->DefaultRemindEventBeforeMinutes(), unit, amount);
        FcbDefaultRemindBeforeTimeAmount->setEditText(QString::number(amount));
        FcbDefaultRemindBeforeTimeUnit->setCurrentIndex(
            FcbDefaultRemindBeforeTimeUnit->findData(QVariant::fromValue(static_cast<int64_t>(unit))));
        FillAmountList(static_cast<int>(unit));
    }
    cbDefaultReminderClick();
    {
        const QSignalBlocker blocker(FcbUseSpareCalendar);
        FcbUseSpareCalendar->setChecked(options->HasSpareCalendar());
    }
    TStringList calendars;
    if (TCalendarMgr::Sole(false))
        TEventTaskUtils::FillCalendarList(calendars, false);
    FcbCalendarList->clear();
    AddStrings(FcbCalendarList, calendars);
    TCalendar* spare = options->SpareCalendar();
    const int spareIndex =
        spare ? FcbCalendarList->findData(QVariant::fromValue(static_cast<qlonglong>(spare->Key()))) : -1;
    // A stored calendar that is not offered falls back to the first entry, and an empty list to no
    // choice at all.
    FcbCalendarList->setCurrentIndex(spareIndex >= 0 ? spareIndex : (FcbCalendarList->count() > 0 ? 0 : -1));
    FcbUseSpareCalendar->setEnabled(FcbCalendarList->count() > 0);
    const int showOption = static_cast<int>(options->ShowLunarOption());
    // A stored value outside the list, such as 5 with three entries, shows the first entry.
    FcbCalendarShowOption->setCurrentIndex(showOption >= 0 && showOption < FcbCalendarShowOption->count() ? showOption
                                                                                                          : 0);
    // Hiding does not empty the controls: they keep the values loaded above, and SaveData still
    // reads them.
    const bool allCalendars = options->AllowUseAllCalendars();
    for (QWidget* control :
         {static_cast<QWidget*>(FcbUseSpareCalendar), static_cast<QWidget*>(FcbCalendarList),
          static_cast<QWidget*>(FlblCalendarShowOption), static_cast<QWidget*>(FcbCalendarShowOption)})
        control->setVisible(allCalendars);
    // Has to run after the calendar list is filled, because the handler looks at its count.
    cbUseSpareCalendarClick();
}

void TCalendarOptionsFrame::cbDefaultReminderClick()
{
    // Disabling keeps the amount and unit, and SaveData stores them even while the reminder is
    // off, so they are there when it is switched on again.
    FcbDefaultRemindBeforeTimeAmount->setEnabled(FcbDefaultReminder->isChecked());
    FcbDefaultRemindBeforeTimeUnit->setEnabled(FcbDefaultReminder->isChecked());
}

// Runs when the user picks another unit. FillAmountList keeps the old number, which would turn 15
// minutes into 15 of the new unit, so the default amount of that unit replaces it afterwards.
void TCalendarOptionsFrame::cbDefaultRemindBeforeTimeUnitChange()
{
    const int unit = FcbDefaultRemindBeforeTimeUnit->currentData().toInt();
    FillAmountList(unit);
    FcbDefaultRemindBeforeTimeAmount->setEditText(
        QString::number(TEventTaskUtils::GetDefaultDurationTimeAmount(static_cast<TTimeUnit>(unit))));
}

void TCalendarOptionsFrame::cbUseSpareCalendarClick()
{
    const bool enabled = FcbUseSpareCalendar->isChecked() && FcbCalendarList->count() > 0;
    FcbCalendarList->setEnabled(enabled);
    FlblCalendarShowOption->setEnabled(enabled);
    FcbCalendarShowOption->setEnabled(enabled);
}

// Each failure names the box at fault. The finish must be later than the start by at least a
// second as SameTime rounds: 9:00 to 17:00 passes, while 9:00 to 9:00 and 22:00 to 6:00 are
// refused, so work time cannot run past midnight.
void TCalendarOptionsFrame::CheckData(const TShowOptionsFrameProc& AShowOptionsFrameProc)
{
    TDateTime start = 0;
    TDateTime finish = 0;
    if (!TryStrToTime(FcbWorkStart->currentText(), start))
        FailCheck(AShowOptionsFrameProc, TXoRSStore::Sole()->InvalidTime(), FcbWorkStart);
    if (!TryStrToTime(FcbWorkFinish->currentText(), finish))
        FailCheck(AShowOptionsFrameProc, TXoRSStore::Sole()->InvalidTime(), FcbWorkFinish);
    if (finish < start || SameTime(finish, start))
        FailCheck(AShowOptionsFrameProc, TXoRSStore::Sole()->WorkStartCannotLaterThanWorkFinish(), FcbWorkStart);
}

// The validator lets an unfinished entry stand, so the text may be empty; that, like other
// unreadable text, counts as 0. The amount is then turned into minutes by the chosen unit.
int64_t TCalendarOptionsFrame::DefaultRemindMinutes() const
{
    bool ok = false;
    int64_t amount = FcbDefaultRemindBeforeTimeAmount->currentText().trimmed().toLongLong(&ok);
    if (!ok || amount < 0)
        amount = 0;
    const auto unit = static_cast<TTimeUnit>(FcbDefaultRemindBeforeTimeUnit->currentData().toInt());
    return TEventTaskUtils::GetDurationMinutes(unit, amount);
}

TOptionsKinds TCalendarOptionsFrame::SaveData()
{
    TOptions* options = TOptions::Sole();
    TGeneralFileOptions* fileOptions = GeneralFileOptions();
    TDaysOfWeek workdays;
    for (int i = 0; i < FclbWorkdays->count(); ++i)
        if (FclbWorkdays->item(i)->checkState() == Qt::Checked)
            workdays.Include(FclbWorkdays->item(i)->data(DayRole).toInt());
    const int firstDay = FcbFirstDayOfWeek->currentData().toInt();
    const auto firstWeek = static_cast<TFirstWeekOfYear>(FcbFirstWeekOfYear->currentData().toLongLong());
    TDateTime start = 0;
    TDateTime finish = 0;
    // The results are not looked at because CheckData has already parsed the same texts.
    TryStrToTime(FcbWorkStart->currentText(), start);
    TryStrToTime(FcbWorkFinish->currentText(), finish);
    // The alternate calendar is chosen only while the open file offers some;
    // otherwise the stored choice stays.
    const bool calendarsOffered = FcbCalendarList->count() > 0;
    // Stays null when the box is clear, which stores "no alternate calendar". When no calendars
    // are offered the null means nothing, and calendarsOffered keeps it from being compared or
    // stored.
    TCalendar* spare = nullptr;
    if (calendarsOffered && FcbUseSpareCalendar->isChecked() && FcbCalendarList->currentIndex() >= 0)
        if (TCalendarMgr* calendars = TCalendarMgr::Sole(false))
            spare = calendars->ItemByCalendarID(static_cast<int32_t>(FcbCalendarList->currentData().toLongLong()));
    // Must be worked out before the setters below, after which the stored values would equal the
    // new ones. The reminder settings are not compared: they are saved, but do not by themselves
    // make the result okCalendar.
    const bool changed =
        workdays != options->Workdays() || firstDay != options->GetFirstDayOfWeek() ||
        firstWeek != options->FirstWeekOfYear() || !SameTime(start, options->WorkStart()) ||
        !SameTime(finish, options->WorkFinish()) ||
        (fileOptions && FcbTimeScale->currentText().compare(QString::number(fileOptions->DayViewTimeScale()),
                                                            Qt::CaseInsensitive) != 0) ||
        (calendarsOffered && spare != options->SpareCalendar()) ||
        FcbCalendarShowOption->currentIndex() != static_cast<int>(options->ShowLunarOption());
    options->SetWorkdays(workdays);
    if (firstDay != options->GetFirstDayOfWeek()) {
        options->SetFirstDayOfWeek(firstDay);
        ApplyFirstDayOfWeek(firstDay);
    }
    options->SetFirstWeekOfYear(firstWeek);
    options->SetWorkStart(start);
    options->SetWorkFinish(finish);
    if (fileOptions) {
        bool ok = false;
        // With no scale chosen the text is empty, toInt fails and the file keeps its scale.
        const int scale = FcbTimeScale->currentText().toInt(&ok);
        if (ok)
            fileOptions->SetDayViewTimeScale(scale);
    }
    options->SetDefaultRemindEvent(FcbDefaultReminder->isChecked());
    options->SetDefaultRemindEventBeforeMinutes(DefaultRemindMinutes());
    if (calendarsOffered)
        options->SetSpareCalendar(spare);
    // An index of -1, for no choice, is stored as the first option.
    options->SetShowLunarOption(static_cast<TShowLunarOption>(qMax(0, FcbCalendarShowOption->currentIndex())));
    return changed ? TOptionsKinds{TOptionsKind::okCalendar} : TOptionsKinds{};
}

void TCalendarOptionsFrame::ScaleChanged(int AOldPPI, int ANewPPI)
{
    TOptionsBaseFrame::ScaleChanged(AOldPPI, ANewPPI);
    // Guards the division below against a zero resolution.
    if (AOldPPI <= 0)
        return;
    for (int i = 0; i < FclbWorkdays->count(); ++i) {
        QListWidgetItem* item = FclbWorkdays->item(i);
        // Rows without a size hint of their own have an invalid one and are left to the view. For
        // the others the height is multiplied before dividing, since whole numbers would lose the
        // ratio: 20 going from 96 to 144 gives 2880 / 96 = 30, whereas 144 / 96 first would give
        // 1.
        const QSize hint = item->sizeHint();
        if (hint.isValid())
            item->setSizeHint(QSize(hint.width(), hint.height() * ANewPPI / AOldPPI));
    }
}

#include "moc_CalendarOptionsFram.cpp"
