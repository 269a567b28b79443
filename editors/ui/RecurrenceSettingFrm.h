#pragma once

// The "Recurrence" page of the event and task editors: the time of day and
// length of each occurrence (events), the pattern (daily, weekly, monthly,
// yearly, yearly on a festival, or for tasks a time after each completion)
// and the range (no end, a number of occurrences, an end date). The frame
// edits a working copy of the record's settings and keeps the controls
// consistent with the start date and the work days; the count and the end
// date follow each other through the pattern's due dates. SaveData writes the
// copy into the record only when it differs.

#include "EventTaskTypes.h"
#include "EventTaskUtils.h"
#include "RecurrenceInfo.h"
#include "qvBaseFram.h"
#include "qvMultiLang.h"

#include <array>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QStackedWidget;
class QWidget;
class TqvDateEdit;
class TqvDateEditBase;
class TTimeComboBox;

class TRecurrenceSettingFrame : public TqvBaseFrame, public IAppLanguageChangedListener {
    Q_OBJECT
public:
    explicit TRecurrenceSettingFrame(QWidget* AOwner = nullptr);
    ~TRecurrenceSettingFrame() override;

    // IAppLanguageChangedListener: the unit lists again (their choices kept)
    // and the pattern captions of the shown start date in the new language.
    void AppLanguageChanged() override;

    // Once after creation: the time group only for events, "On completed
    // date" only for tasks.
    void SetEventOrTaskType(TEventOrTaskType AEventOrTaskType);
    TEventOrTaskType EventOrTaskType() const { return FEventOrTaskType; }
    // Fills the frame from a record (the task part only for tasks): the
    // stored pattern shows as it is, also when the start date is none of its
    // dates (the start-date rules apply to the user's changes only).
    void LoadData(const IRecurrenceInfo& ARecurrenceInfo, const ITaskRecurrenceInfo* ATaskRecurrenceInfo = nullptr);
    // The loaded settings start a series that is not stored yet (until the
    // next LoadData): the begin and end times the user enters are the
    // occurrence's own, so the length is the time between them, whatever
    // length the series started with and in whichever order they are entered
    // (the end on the next day when it is not later). A stored series keeps
    // its length when the begin moves, and an end moves by what it changed.
    void SetNewSeries(bool AValue) { FNewSeries = AValue; }
    bool NewSeries() const { return FNewSeries; }
    // Writes the settings into the record when they differ; true when
    // something was written. The start date first moves to the pattern's
    // first due date, unless the user changed nothing since LoadData and the
    // record still holds what was loaded: then nothing is written.
    bool SaveData(IWritableRecurrenceInfo& ARecurrenceInfo, IWritableTaskRecurrenceInfo* ATaskRecurrenceInfo = nullptr);
    // Shows the first problem in an information box and raises the silent
    // abort.
    void CheckData();
    QString GetDescriptionOfRecurrenceInfo();
    // The working copy read from the controls differs from the memento.
    bool Modified();
    // Reads the controls and takes a fresh memento, whatever the value.
    void SetModified(bool AValue);
    // The working copy (a TTaskRecurrenceInfo for tasks).
    const TRecurrenceInfo& RecurrenceInfo() const { return *FRecurrenceInfo; }

    // Reads every control into the working copy; with AValidate a bad value
    // raises its message, else it falls back to a default.
    void CollectRecurrenceInfo(bool AValidate);

    QWidget* pnlTime() const { return FpnlTime; }
    TTimeComboBox* cbBeginTime() const { return FcbBeginTime; }
    TTimeComboBox* cbEndTime() const { return FcbEndTime; }
    QComboBox* cbDurationTimeAmount() const { return FcbDurationTimeAmount; }
    QComboBox* cbDurationTimeUnit() const { return FcbDurationTimeUnit; }
    QRadioButton* rbDaily() const { return FrbDaily; }
    QRadioButton* rbWeekly() const { return FrbWeekly; }
    QRadioButton* rbMonthly() const { return FrbMonthly; }
    QRadioButton* rbAnnually() const { return FrbAnnually; }
    QRadioButton* rbRegular() const { return FrbRegular; }
    QRadioButton* rbOnCompletionTime() const { return FrbOnCompletionTime; }
    QStackedWidget* pnlRecurrencePattern() const { return FpnlRecurrencePattern; }
    QRadioButton* rbEveryDay() const { return FrbEveryDay; }
    QRadioButton* rbEveryWorkday() const { return FrbEveryWorkday; }
    QRadioButton* rbEveryWorkend() const { return FrbEveryWorkend; }
    QLineEdit* edtDailyFrequency() const { return FedtDailyFrequency; }
    QLineEdit* edtWeeklyFrequency() const { return FedtWeeklyFrequency; }
    // The day box of an ISO day (1 Monday .. 7 Sunday).
    QCheckBox* WeekdayBox(int ADay) const;
    // cbWeekday1 .. cbWeekday7 in their order on the panel.
    QCheckBox* cbWeekday(int AIndex) const { return FcbWeekday.at(static_cast<size_t>(AIndex - 1)); }
    QLineEdit* edtMonthlyFrequency() const { return FedtMonthlyFrequency; }
    QRadioButton* MonthlyButton(TRecurrenceMonthlyPattern APattern) const;
    QLineEdit* edtAnnuallyFrequency() const { return FedtAnnuallyFrequency; }
    QRadioButton* AnnuallyButton(TRecurrenceAnnuallyPattern APattern) const;
    QLineEdit* edtRegularFrequency() const { return FedtRegularFrequency; }
    QLineEdit* edtOnCompletionTimeFrequency() const { return FedtOnCompletionTimeFrequency; }
    QComboBox* cbOnCompletionTimePattern() const { return FcbOnCompletionTimePattern; }
    // The calendar of each pattern that counts in calendars, and the festival.
    QComboBox* cbMonthlyCalendar() const { return FcbMonthlyCalendar; }
    QComboBox* cbAnnuallyCalendar() const { return FcbAnnuallyCalendar; }
    QComboBox* cbRegularCalendar() const { return FcbRegularCalendar; }
    QComboBox* cbOnCompletionTimeCalendar() const { return FcbOnCompletionTimeCalendar; }
    // The separator and "Calendar:" line around a calendar combo.
    QWidget* CalendarLineOf(const QComboBox* ACombo) const;
    QComboBox* cbFestival() const { return FcbFestival; }
    QLabel* lblFestival1() const { return FlblFestival1; }
    QLabel* lblFestival2() const { return FlblFestival2; }
    // Calendars can be chosen: the file has calendars and the options allow
    // all calendars and have a second calendar.
    static bool CanChooseCalendars();
    TqvDateEdit* edtStartDate() const { return FedtStartDate; }
    QRadioButton* rbNoEndDate() const { return FrbNoEndDate; }
    QRadioButton* rbEndByTimes() const { return FrbEndByTimes; }
    QLineEdit* edtEndByTimes() const { return FedtEndByTimes; }
    QRadioButton* rbEndByDate() const { return FrbEndByDate; }
    TqvDateEdit* edtEndDate() const { return FedtEndDate; }

    // Handlers of the controls, run by them and callable by tests.
    void rbDailyClick();
    void rbNoEndDateClick();
    void cbBeginTimePropertiesEditValueChanged();
    void cbEndTimePropertiesEditValueChanged();
    void cbDurationTimeAmountPropertiesEditValueChanged();
    // The amount box's typing ended: a length other than the one shown is
    // taken (cbDurationTimeAmountPropertiesEditValueChanged).
    void DurationAmountEntered();
    void cbDurationTimeUnitPropertiesEditValueChanged();
    void edtFrequencyPropertiesEditValueChanged();
    void cbWeekdayPropertiesEditValueChanged(QCheckBox* ABox);
    void cbOnCompletionTimePatternPropertiesEditValueChanged();
    void edtEndByTimesPropertiesEditValueChanged();
    void edtStartDateDateChanged();
    void edtEndDateDateChanged();
    void AdjustStartDateToPattern();
    void cbCalendarPropertiesEditValueChanged(QComboBox* ACombo);
    void cbFestivalPropertiesEditValueChanged();

private:
    class TEventsOff;
    bool EventsOff() const { return FEventsOff > 0; }
    bool IsTask() const { return FEventOrTaskType == TEventOrTaskType::eottTask; }
    TRecurrencePattern CheckedPattern() const;
    QWidget* PanelOf(QRadioButton* AButton) const;
    int32_t GregorianCalendarID() const;
    TDateTime DateOfEdit(const TqvDateEditBase* AEdit, bool AValidate) const;
    int32_t FrequencyOfCheckedPattern(bool AValidate) const;
    int32_t TimesOfEdit(bool AValidate) const;
    // The length the amount and unit boxes give (a text that is no amount
    // gives 0).
    int64_t DurationMinutesOfBoxes() const;
    // The date of the n-th occurrence and the count up to an end date, by the
    // working copy's pattern.
    TDateTime EndDateAfterTimes(int32_t ATimes) const;
    int32_t TimesBetween(TDateTime AStart, TDateTime AEnd) const;

    void ShowTime();
    // The time of day the occurrence ends, as shown.
    TDateTime ShownEndTime() const;
    // The minutes from a time of day to a later one (on the next day when
    // it is not later).
    static int64_t MinutesUntil(TDateTime ABegin, TDateTime AEnd);
    void ShowPattern();
    void ShowRange();
    void ApplyRangeEnabling();
    void ShowOnlyCheckedPanel();
    void ApplyStartDateRules();
    void ApplyMonthlyAnnualRules(bool AAnnual);
    void MakeRangeConsistent();
    void CountChanged();
    // Fills a calendar combo with the active calendars (with festivals) and
    // selects ACalendarID, listing it also when it is not active.
    void FillCalendarCombo(QComboBox* ACombo, bool AOnlyCalendarWithFestival, int32_t ACalendarID);
    // Fills the festival combo for a calendar and selects AFestival (the
    // first festival when it is not listed and none is given).
    void FillFestivalCombo(int32_t ACalendarID, bool AIncludeAllGregorianFestivals, const TFestivalInfo* AFestival);
    void ApplyCalendarLines();
    void ApplyFestivalLabels();
    void ApplyCountingCalendar();
    // The date editors' range: the festival's, else the counting calendar's.
    void ApplyDateLimits();
    int32_t CalendarOfCombo(const QComboBox* ACombo) const;

    TEventOrTaskType FEventOrTaskType = TEventOrTaskType::eottNone;
    std::unique_ptr<TRecurrenceInfo> FRecurrenceInfo;
    std::unique_ptr<TRecurrenceInfo> FRecurrenceInfoMemento;
    int FEventsOff = 0;
    // Set while the count edit's own change runs.
    bool FKeepTypedCount = false;
    // Set while stored settings show (LoadData) or only the language changes:
    // the start-date rules then keep the choices.
    bool FKeepChoices = false;
    // A series not stored yet, and whether the user entered its end time
    // (since loading, or since he last entered the length).
    bool FNewSeries = false;
    bool FEndEntered = false;

    QWidget* FpnlTime;
    TTimeComboBox* FcbBeginTime;
    TTimeComboBox* FcbEndTime;
    QComboBox* FcbDurationTimeAmount;
    QComboBox* FcbDurationTimeUnit;
    QRadioButton* FrbDaily;
    QRadioButton* FrbWeekly;
    QRadioButton* FrbMonthly;
    QRadioButton* FrbAnnually;
    QRadioButton* FrbRegular;
    QRadioButton* FrbOnCompletionTime;
    QStackedWidget* FpnlRecurrencePattern;
    QWidget* FpnlDaily;
    QWidget* FpnlWeekly;
    QWidget* FpnlMonthly;
    QWidget* FpnlAnnually;
    QWidget* FpnlRegular;
    QWidget* FpnlOnCompletionTime;
    QRadioButton* FrbEveryDay;
    QRadioButton* FrbEveryWorkday;
    QRadioButton* FrbEveryWorkend;
    QLineEdit* FedtDailyFrequency;
    QLineEdit* FedtWeeklyFrequency;
    std::array<QCheckBox*, 7> FcbWeekday{};
    QLineEdit* FedtMonthlyFrequency;
    std::array<QRadioButton*, 8> FMonthlyButtons{};
    QLineEdit* FedtAnnuallyFrequency;
    std::array<QRadioButton*, 8> FAnnuallyButtons{};
    QLineEdit* FedtRegularFrequency;
    QComboBox* FcbMonthlyCalendar = nullptr;
    QComboBox* FcbAnnuallyCalendar = nullptr;
    QComboBox* FcbRegularCalendar = nullptr;
    QComboBox* FcbOnCompletionTimeCalendar = nullptr;
    QWidget* FlnMonthlyCalendar = nullptr;
    QWidget* FlnAnnuallyCalendar = nullptr;
    QWidget* FlnRegularCalendar = nullptr;
    QWidget* FlnOnCompletionTimeCalendar = nullptr;
    QComboBox* FcbFestival = nullptr;
    QLabel* FlblFestival1 = nullptr;
    QLabel* FlblFestival2 = nullptr;
    QLineEdit* FedtOnCompletionTimeFrequency;
    QComboBox* FcbOnCompletionTimePattern;
    TqvDateEdit* FedtStartDate;
    QRadioButton* FrbNoEndDate;
    QRadioButton* FrbEndByTimes;
    QLineEdit* FedtEndByTimes;
    QRadioButton* FrbEndByDate;
    TqvDateEdit* FedtEndDate;
};
