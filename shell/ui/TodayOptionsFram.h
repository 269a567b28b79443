#pragma once

// The Today page of the options dialog: what the Today page lists. Every
// value is a setting of the open data file.

#include "OptionsBaseFram.h"

class QCheckBox;
class QLabel;
class QRadioButton;
class QSpinBox;
class TqvGroupLine;

class TTodayOptionsFrame : public TOptionsBaseFrame {
    Q_OBJECT
public:
    explicit TTodayOptionsFrame(QWidget* AOwner = nullptr);

    QString GetTitle() override;
    void Initialize() override;
    // Writes the four values and stores the file options every time; without
    // an open data file nothing is written.
    TOptionsKinds SaveData() override;

    QSpinBox* edtShowDaysInToday() const { return FedtShowDaysInToday; }
    QCheckBox* cbShowNoEndTimeTaskInTodayTaskView() const { return FcbShowNoEndTimeTaskInTodayTaskView; }
    QCheckBox* cbHideCompletedTask() const { return FcbHideCompletedTask; }
    QRadioButton* rbShowStartTimeInTaskList() const { return FrbShowStartTimeInTaskList; }
    QRadioButton* rbShowDueTimeInTaskList() const { return FrbShowDueTimeInTaskList; }

private:
    TqvGroupLine* FglToday = nullptr;
    QLabel* FlblShowDaysInToday1 = nullptr;
    QSpinBox* FedtShowDaysInToday = nullptr;
    QLabel* FlblShowDaysInToday2 = nullptr;
    QCheckBox* FcbShowNoEndTimeTaskInTodayTaskView = nullptr;
    QCheckBox* FcbHideCompletedTask = nullptr;
    QRadioButton* FrbShowStartTimeInTaskList = nullptr;
    QRadioButton* FrbShowDueTimeInTaskList = nullptr;
};
