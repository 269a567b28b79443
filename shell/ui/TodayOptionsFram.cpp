/*
 * Edits how the Today view lists events and tasks, with settings that belong to the data file's
 * options and not to the program's. Both Initialize and SaveData ask GeneralFileOptions anew and
 * accept null: the first then disables the controls, the second writes nothing. Otherwise
 * Initialize fills the controls, and SaveData compares them with the stored values, writes them
 * all back and saves the file options. The returned set tells the caller whether anything
 * differed.
 */
#include "TodayOptionsFram.h"

#include "FileOptions.h"
#include "GeneralFileOptions.h"
#include "XoMultiLang.h"
#include "qvGroupLine.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

TTodayOptionsFrame::TTodayOptionsFrame(QWidget* AOwner) : TOptionsBaseFrame(AOwner)
{
    setObjectName(QStringLiteral("TodayOptionsFrame"));
    auto* layout = new QVBoxLayout(this);
    FglToday = new TqvGroupLine(QStringLiteral("Today"), this);
    FglToday->setObjectName(QStringLiteral("glToday"));
    layout->addWidget(FglToday);
    auto* days = new QHBoxLayout();
    // the spin edit 8 pixels right of the first label, the trailing label 8
    // pixels right of the spin edit
    days->setSpacing(8);
    FlblShowDaysInToday1 = new QLabel(QStringLiteral("Show events and tasks in these &days:"), this);
    FlblShowDaysInToday1->setObjectName(QStringLiteral("lblShowDaysInToday1"));
    FedtShowDaysInToday = new QSpinBox(this);
    FedtShowDaysInToday->setObjectName(QStringLiteral("edtShowDaysInToday"));
    // At least one day is always shown; a stored value outside 1 to 100 would be clipped when
    // Initialize sets it.
    FedtShowDaysInToday->setRange(1, 100);
    FlblShowDaysInToday1->setBuddy(FedtShowDaysInToday);
    FlblShowDaysInToday2 = new QLabel(QStringLiteral(" "), this);
    FlblShowDaysInToday2->setObjectName(QStringLiteral("lblShowDaysInToday2"));
    days->addWidget(FlblShowDaysInToday1);
    days->addWidget(FedtShowDaysInToday);
    days->addWidget(FlblShowDaysInToday2);
    days->addStretch(1);
    layout->addLayout(days);
    FcbShowNoEndTimeTaskInTodayTaskView = new QCheckBox(QStringLiteral("&Include tasks with no due date"), this);
    FcbShowNoEndTimeTaskInTodayTaskView->setObjectName(QStringLiteral("cbShowNoEndTimeTaskInTodayTaskView"));
    FcbHideCompletedTask = new QCheckBox(QStringLiteral("&Hide completed tasks"), this);
    FcbHideCompletedTask->setObjectName(QStringLiteral("cbHideCompletedTask"));
    // The two radio buttons exclude each other because they share this frame as parent. Another
    // pair of radio buttons added to the frame would need its own QButtonGroup to stay separate.
    FrbShowStartTimeInTaskList = new QRadioButton(QStringLiteral("Show &Start Date in task list"), this);
    FrbShowStartTimeInTaskList->setObjectName(QStringLiteral("rbShowStartTimeInTaskList"));
    FrbShowDueTimeInTaskList = new QRadioButton(QStringLiteral("Show Due Date in &task list"), this);
    FrbShowDueTimeInTaskList->setObjectName(QStringLiteral("rbShowDueTimeInTaskList"));
    layout->addWidget(FcbShowNoEndTimeTaskInTodayTaskView);
    layout->addWidget(FcbHideCompletedTask);
    layout->addWidget(FrbShowStartTimeInTaskList);
    layout->addWidget(FrbShowDueTimeInTaskList);
    layout->addStretch(1);
}

QString TTodayOptionsFrame::GetTitle()
{
    return TXoRSStore::Sole()->OptionsSubTypeName_Today();
}

void TTodayOptionsFrame::Initialize()
{
    TGeneralFileOptions* fileOptions = GeneralFileOptions();
    // The list holds every control of the page except the group line. A new control must be added
    // here, or it stays enabled when there are no file options. The state is set in both
    // directions, so a later call with options enables the page again.
    for (QWidget* control : std::initializer_list<QWidget*>{
             FlblShowDaysInToday1, FedtShowDaysInToday, FlblShowDaysInToday2, FcbShowNoEndTimeTaskInTodayTaskView,
             FcbHideCompletedTask, FrbShowStartTimeInTaskList, FrbShowDueTimeInTaskList})
        control->setEnabled(fileOptions != nullptr);
    if (!fileOptions) {
        // One of the two radio buttons is checked even on the disabled page; the other controls
        // keep the values they had.
        FrbShowDueTimeInTaskList->setChecked(true);
        return;
    }
    FedtShowDaysInToday->setValue(fileOptions->ShowDaysInToday());
    FcbShowNoEndTimeTaskInTodayTaskView->setChecked(fileOptions->ShowNoEndTimeTaskInTodayTaskView());
    FcbHideCompletedTask->setChecked(fileOptions->HideCompletedTaskInTodayTaskView());
    (fileOptions->ShowStartTimeInTodayTaskList() ? FrbShowStartTimeInTaskList : FrbShowDueTimeInTaskList)
        ->setChecked(true);
}

TOptionsKinds TTodayOptionsFrame::SaveData()
{
    // The pointer is fetched again instead of being kept from Initialize, so options that are gone
    // by now are noticed here and the edits are dropped.
    TGeneralFileOptions* fileOptions = GeneralFileOptions();
    if (!fileOptions)
        return {};
    // One button is enough to read, since the other is its opposite: false means that the due date
    // is shown.
    const bool showStart = FrbShowStartTimeInTaskList->isChecked();
    // This must be worked out before the setters below run. If 7 days are stored and 10 are
    // entered, it is true here, but after SetShowDaysInToday both sides would be 10 and the change
    // would go unreported.
    const bool changed =
        FedtShowDaysInToday->value() != fileOptions->ShowDaysInToday() ||
        FcbShowNoEndTimeTaskInTodayTaskView->isChecked() != fileOptions->ShowNoEndTimeTaskInTodayTaskView() ||
        FcbHideCompletedTask->isChecked() != fileOptions->HideCompletedTaskInTodayTaskView() ||
        showStart != fileOptions->ShowStartTimeInTodayTaskList();
    fileOptions->SetShowDaysInToday(FedtShowDaysInToday->value());
    fileOptions->SetShowNoEndTimeTaskInTodayTaskView(FcbShowNoEndTimeTaskInTodayTaskView->isChecked());
    fileOptions->SetHideCompletedTaskInTodayTaskView(FcbHideCompletedTask->isChecked());
    fileOptions->SetShowStartTimeInTodayTaskList(showStart);
    // The setters and this save run even when nothing differs; the comparison above decides only
    // what is returned.
    TFileOptions::Sole()->Save();
    return changed ? TOptionsKinds{TOptionsKind::okToday} : TOptionsKinds{};
}

#include "moc_TodayOptionsFram.cpp"
