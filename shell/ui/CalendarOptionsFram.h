#pragma once

// The Calendar page of the options dialog: work week, first day of the week,
// first week of the year, work time, the day calendar's time scale (a
// setting of the open data file), the default event reminder and the
// alternate calendar.

#include "OptionsBaseFram.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class TqvGroupLine;

class TCalendarOptionsFrame : public TOptionsBaseFrame {
    Q_OBJECT
public:
    explicit TCalendarOptionsFrame(QWidget* AOwner = nullptr);

    QString GetTitle() override;
    void CheckData(const TShowOptionsFrameProc& AShowOptionsFrameProc) override;
    void Initialize() override;
    TOptionsKinds SaveData() override;

    QListWidget* clbWorkdays() const { return FclbWorkdays; }
    QComboBox* cbFirstDayOfWeek() const { return FcbFirstDayOfWeek; }
    QComboBox* cbFirstWeekOfYear() const { return FcbFirstWeekOfYear; }
    QComboBox* cbWorkStart() const { return FcbWorkStart; }
    QComboBox* cbWorkFinish() const { return FcbWorkFinish; }
    QComboBox* cbTimeScale() const { return FcbTimeScale; }
    QCheckBox* cbDefaultReminder() const { return FcbDefaultReminder; }
    QComboBox* cbDefaultRemindBeforeTimeAmount() const { return FcbDefaultRemindBeforeTimeAmount; }
    QComboBox* cbDefaultRemindBeforeTimeUnit() const { return FcbDefaultRemindBeforeTimeUnit; }
    QCheckBox* cbUseSpareCalendar() const { return FcbUseSpareCalendar; }
    QComboBox* cbCalendarList() const { return FcbCalendarList; }
    QComboBox* cbCalendarShowOption() const { return FcbCalendarShowOption; }

    // The reminder's minutes the amount and unit boxes give: the amount (0
    // when it is no number or negative) times the unit's minutes.
    int64_t DefaultRemindMinutes() const;

protected:
    void ScaleChanged(int AOldPPI, int ANewPPI) override;

private:
    void cbDefaultReminderClick();
    void cbDefaultRemindBeforeTimeUnitChange();
    void cbUseSpareCalendarClick();
    void FillAmountList(int AUnit);

    TqvGroupLine* FglWorkdays = nullptr;
    QListWidget* FclbWorkdays = nullptr;
    QLabel* FlblFirstDayOfWeek = nullptr;
    QComboBox* FcbFirstDayOfWeek = nullptr;
    QLabel* FlblFirstWeekOfYear = nullptr;
    QComboBox* FcbFirstWeekOfYear = nullptr;
    QGroupBox* FgbWorkTime = nullptr;
    QComboBox* FcbWorkStart = nullptr;
    QComboBox* FcbWorkFinish = nullptr;
    TqvGroupLine* FglDayCalendar = nullptr;
    QLabel* FlblTimeScale = nullptr;
    QComboBox* FcbTimeScale = nullptr;
    QLabel* FlblTimeScaleUnit = nullptr;
    TqvGroupLine* FglAdvanced = nullptr;
    QCheckBox* FcbDefaultReminder = nullptr;
    QComboBox* FcbDefaultRemindBeforeTimeAmount = nullptr;
    QComboBox* FcbDefaultRemindBeforeTimeUnit = nullptr;
    QCheckBox* FcbUseSpareCalendar = nullptr;
    QComboBox* FcbCalendarList = nullptr;
    QLabel* FlblCalendarShowOption = nullptr;
    QComboBox* FcbCalendarShowOption = nullptr;
};
