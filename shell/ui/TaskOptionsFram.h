#pragma once

// The Tasks page of the options dialog: the working hours that convert task
// effort, per day and per week.

#include "OptionsBaseFram.h"

class QLabel;
class QSpinBox;
class TqvGroupLine;

class TTaskOptionsFrame : public TOptionsBaseFrame {
    Q_OBJECT
public:
    explicit TTaskOptionsFrame(QWidget* AOwner = nullptr);

    QString GetTitle() override;
    void Initialize() override;
    TOptionsKinds SaveData() override;
    void EndLocalize() override;

    QSpinBox* edtTaskWorkingHoursPerDay() const { return FedtTaskWorkingHoursPerDay; }
    QSpinBox* edtTaskWorkingHoursPerWeek() const { return FedtTaskWorkingHoursPerWeek; }
    TqvGroupLine* glTasks() const { return FglTasks; }

private:
    TqvGroupLine* FglTasks = nullptr;
    QLabel* FlblTaskWorkingHoursPerDay = nullptr;
    QSpinBox* FedtTaskWorkingHoursPerDay = nullptr;
    QLabel* FlblTaskWorkingHoursPerWeek = nullptr;
    QSpinBox* FedtTaskWorkingHoursPerWeek = nullptr;
};
