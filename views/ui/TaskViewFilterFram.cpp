/*
 * Builds a column of radio buttons and a check box and keeps them in step with a task filter
 * object. A click travels from control to filter: the click handlers write the kind or the hide
 * flag into the filter and then call FilterChanged. UpdateCtrlsFromFilter goes the other way, sets
 * the controls from the filter and rewrites stored kinds that have no button. Both directions
 * share ButtonOfKind as their mapping between kinds and buttons.
 */
#include "TaskViewFilterFram.h"

#include "Task.h"
#include "qvEventManager.h"
#include "qvUIUtils.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QRadioButton>

TTaskViewFilterFrame::TTaskViewFilterFrame(QWidget* AOwner) : TInfoViewFilterFrame(AOwner)
{
    setObjectName(QStringLiteral("TaskViewFilterFrame"));
    auto make = [this](const char* AName, const QString& ACaption) {
        auto* button = new QRadioButton(ACaption, this);
        button->setObjectName(QString::fromLatin1(AName));
        // Connected to clicked, which Qt does not emit for setChecked, so UpdateCtrlsFromFilter
        // can set the buttons without reporting a filter change.
        TUIUtils::ConnectGuarded(button, &QRadioButton::clicked, this, [this] { rbAllClick(); });
        return button;
    };
    FrbAll = make("rbAll", QStringLiteral("A&ll"));
    FrbNotOverdue = make("rbNotOverdue", QStringLiteral("&Not Overdue"));
    FrbOverdue = make("rbOverdue", QStringLiteral("&Overdue"));
    FrbHighPriority = make("rbHighPriority", QStringLiteral("High &Priority"));
    FrbCurrentWeek = make("rbCurrentWeek", QStringLiteral("Current &Week"));
    FrbCurrentMonth = make("rbCurrentMonth", QStringLiteral("Current &Month"));
    FbvlSeparator = new QFrame(this);
    FbvlSeparator->setObjectName(QStringLiteral("bvlSeparator"));
    FbvlSeparator->setFrameShape(QFrame::HLine);
    FbvlSeparator->setFrameShadow(QFrame::Sunken);
    FcbHideCompletedTasks = new QCheckBox(QStringLiteral("Hide &completed tasks"), this);
    FcbHideCompletedTasks->setObjectName(QStringLiteral("cbHideCompletedTasks"));
    TUIUtils::ConnectGuarded(FcbHideCompletedTasks, &QCheckBox::clicked, this, [this] { cbHideCompletedTasksClick(); });

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 4, 8, 0);
    grid->setVerticalSpacing(2);
    // one column: two side by side do not fit the navigation pane's width
    int row = 0;
    for (QWidget* control : std::initializer_list<QWidget*>{FrbAll, FrbNotOverdue, FrbOverdue, FrbHighPriority,
                                                             FrbCurrentWeek, FrbCurrentMonth, FbvlSeparator,
                                                             FcbHideCompletedTasks})
        grid->addWidget(control, row++, 0);
    // The eight controls take rows 0 to 7, so row is 8 here: an empty row that takes the spare
    // height and keeps the controls together at the top.
    grid->setRowStretch(row, 1);
}

void TTaskViewFilterFrame::Register()
{
    RegisterInfoViewFilterFrame(TTask::InfoClass(), FrameClass<TTaskViewFilterFrame>());
}

int TTaskViewFilterFrame::GetBestFixHeight()
{
    if (QLayout* grid = layout()) {
        // The check box has a valid position only after the layout has run. A hidden frame is
        // first grown to at least its size hint, then activate lays it out at once. With the box
        // at y 150 and 20 high the result is 172.
        if (!isVisible())
            resize(qMax(width(), sizeHint().width()), qMax(height(), sizeHint().height()));
        grid->activate();
    }
    return FcbHideCompletedTasks->y() + FcbHideCompletedTasks->height() + 2;
}

QRadioButton* TTaskViewFilterFrame::ButtonOfKind(TTaskFilterKind AKind) const
{
    switch (AKind) {
    case TTaskFilterKind::tfkCurrentWeek:
        return FrbCurrentWeek;
    case TTaskFilterKind::tfkCurrentMonth:
        return FrbCurrentMonth;
    case TTaskFilterKind::tfkNotOverdue:
        return FrbNotOverdue;
    case TTaskFilterKind::tfkOverdue:
        return FrbOverdue;
    case TTaskFilterKind::tfkHighPriority:
        return FrbHighPriority;
    default:
        return FrbAll;
    }
}

void TTaskViewFilterFrame::InitOnChangedEventManager(TOnChangedEventManager& AManager)
{
    AManager.SetRadioButtonArray({FrbAll, FrbNotOverdue, FrbOverdue, FrbHighPriority});
    AManager.AddObjectEvent(static_cast<QObject*>(FcbHideCompletedTasks));
}

std::unique_ptr<TInfoViewFilter> TTaskViewFilterFrame::CreateInfoViewFilter()
{
    return std::make_unique<TTaskViewFilter>();
}

void TTaskViewFilterFrame::UpdateCtrlsFromFilter()
{
    TTaskViewFilter* filter = TaskViewFilter();
    // Must come before the kind is folded, though both orders end at rbAll for a kind without a
    // button.
    ButtonOfKind(filter->FilterKind())->setChecked(true);
    // The hide flag is set while the kind is still "not completed"; once the kind is overwritten
    // below, that information is gone. For "completed" the flag stays as stored. The filter object
    // itself changes here, but FilterChanged is not called.
    if (filter->FilterKind() == TTaskFilterKind::tfkNotCompleted)
        filter->SetHideCompletedTasks(true);
    if (filter->FilterKind() == TTaskFilterKind::tfkNotCompleted ||
        filter->FilterKind() == TTaskFilterKind::tfkCompleted)
        filter->SetFilterKind(TTaskFilterKind::tfkAll);
    FcbHideCompletedTasks->setChecked(filter->HideCompletedTasks());
}

void TTaskViewFilterFrame::rbAllClick()
{
    const TTaskFilterKind kinds[] = {TTaskFilterKind::tfkAll,         TTaskFilterKind::tfkCurrentWeek,
                                     TTaskFilterKind::tfkCurrentMonth, TTaskFilterKind::tfkNotOverdue,
                                     TTaskFilterKind::tfkOverdue,      TTaskFilterKind::tfkHighPriority};
    // The six kinds listed each have their own button, so the rbAll fallback of ButtonOfKind
    // cannot produce a false match. A new button needs an entry here as well as in ButtonOfKind.
    for (TTaskFilterKind kind : kinds)
        if (ButtonOfKind(kind)->isChecked()) {
            TaskViewFilter()->SetFilterKind(kind);
            break;
        }
    FilterChanged();
}

void TTaskViewFilterFrame::cbHideCompletedTasksClick()
{
    TaskViewFilter()->SetHideCompletedTasks(FcbHideCompletedTasks->isChecked());
    FilterChanged();
}

#include "moc_TaskViewFilterFram.cpp"
