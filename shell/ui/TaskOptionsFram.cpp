/*
 * Edits the two working-time settings of tasks, shown in hours but stored in TOptions as minutes.
 * Initialize loads the spin boxes from the stored values, and SaveData converts them back, stores
 * what differs and tells the caller through the returned set whether the task options changed. The
 * frame keeps no copy of the settings, so the spin boxes alone hold the edits in between.
 */
#include "TaskOptionsFram.h"

#include "Options.h"
#include "XoMultiLang.h"
#include "qvGroupLine.h"

#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

TTaskOptionsFrame::TTaskOptionsFrame(QWidget* AOwner) : TOptionsBaseFrame(AOwner)
{
    setObjectName(QStringLiteral("TaskOptionsFrame"));
    auto* layout = new QVBoxLayout(this);
    FglTasks = new TqvGroupLine(QStringLiteral("Tasks"), this);
    FglTasks->setObjectName(QStringLiteral("glTasks"));
    layout->addWidget(FglTasks);
    auto* grid = new QGridLayout();
    FlblTaskWorkingHoursPerDay = new QLabel(QStringLiteral("Task working hours per &day:"), this);
    FlblTaskWorkingHoursPerDay->setObjectName(QStringLiteral("lblTaskWorkingHoursPerDay"));
    FedtTaskWorkingHoursPerDay = new QSpinBox(this);
    FedtTaskWorkingHoursPerDay->setObjectName(QStringLiteral("edtTaskWorkingHoursPerDay"));
    // The limit is the hours in a day; zero is allowed. QSpinBox clips values set from code to
    // this range too.
    FedtTaskWorkingHoursPerDay->setRange(0, 24);
    // The buddy lets the label's Alt+D shortcut move the focus into the spin box.
    FlblTaskWorkingHoursPerDay->setBuddy(FedtTaskWorkingHoursPerDay);
    FlblTaskWorkingHoursPerWeek = new QLabel(QStringLiteral("Task working hours per &week:"), this);
    FlblTaskWorkingHoursPerWeek->setObjectName(QStringLiteral("lblTaskWorkingHoursPerWeek"));
    FedtTaskWorkingHoursPerWeek = new QSpinBox(this);
    FedtTaskWorkingHoursPerWeek->setObjectName(QStringLiteral("edtTaskWorkingHoursPerWeek"));
    // 168 is 7 times 24, the hours in a week. The two boxes are independent: neither limits or
    // recalculates the other.
    FedtTaskWorkingHoursPerWeek->setRange(0, 168);
    FlblTaskWorkingHoursPerWeek->setBuddy(FedtTaskWorkingHoursPerWeek);
    grid->addWidget(FlblTaskWorkingHoursPerDay, 0, 0);
    grid->addWidget(FedtTaskWorkingHoursPerDay, 0, 1);
    grid->addWidget(FlblTaskWorkingHoursPerWeek, 1, 0);
    grid->addWidget(FedtTaskWorkingHoursPerWeek, 1, 1);
    // The empty third column takes the spare width, which keeps the boxes next to their labels.
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);
    layout->addStretch(1);
}

QString TTaskOptionsFrame::GetTitle()
{
    return TXoRSStore::Sole()->Tasks();
}

void TTaskOptionsFrame::EndLocalize()
{
    TOptionsBaseFrame::EndLocalize();
    FglTasks->SetCaption(TXoRSStore::Sole()->Tasks());
}

void TTaskOptionsFrame::Initialize()
{
    TOptions* options = TOptions::Sole();
    // Minutes become whole hours by integer division: 480 is shown as 8.
    FedtTaskWorkingHoursPerDay->setValue(options->TaskWorkingMinutesPerDay() / 60);
    FedtTaskWorkingHoursPerWeek->setValue(options->TaskWorkingMinutesPerWeek() / 60);
}

TOptionsKinds TTaskOptionsFrame::SaveData()
{
    TOptions* options = TOptions::Sole();
    bool changed = false;
    // Back to the stored unit before comparing: 8 hours become 480, and the setter runs only if
    // the stored value is different.
    const int32_t perDay = FedtTaskWorkingHoursPerDay->value() * 60;
    if (perDay != options->TaskWorkingMinutesPerDay()) {
        options->SetTaskWorkingMinutesPerDay(perDay);
        changed = true;
    }
    const int32_t perWeek = FedtTaskWorkingHoursPerWeek->value() * 60;
    if (perWeek != options->TaskWorkingMinutesPerWeek()) {
        options->SetTaskWorkingMinutesPerWeek(perWeek);
        changed = true;
    }
    // One kind covers both settings; an empty set means that neither setter ran.
    return changed ? TOptionsKinds{TOptionsKind::okTask} : TOptionsKinds{};
}

#include "moc_TaskOptionsFram.cpp"
