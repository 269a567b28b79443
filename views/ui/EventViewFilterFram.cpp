/*
 * Lets the user narrow the event list with a column of radio buttons, one for each filter kind. A
 * click on a button runs rbAllClick, which stores the checked kind in the filter and reports the
 * change; UpdateCtrlsFromFilter goes the other way and checks the button of the filter's kind.
 * Both directions rely on ButtonOfKind, so a new kind needs a button, a case there and an entry in
 * rbAllClick's list.
 */
#include "EventViewFilterFram.h"

#include "Event.h"
#include "qvEventManager.h"
#include "qvUIUtils.h"

#include <QGridLayout>
#include <QRadioButton>

TEventViewFilterFrame::TEventViewFilterFrame(QWidget* AOwner) : TInfoViewFilterFrame(AOwner)
{
    setObjectName(QStringLiteral("EventViewFilterFrame"));
    auto make = [this](const char* AName, const QString& ACaption) {
        auto* button = new QRadioButton(ACaption, this);
        button->setObjectName(QString::fromLatin1(AName));
        // clicked, unlike toggled, is not emitted by setChecked(), so showing the filter's kind in
        // the buttons does not report a change back.
        TUIUtils::ConnectGuarded(button, &QRadioButton::clicked, this, [this] { rbAllClick(); });
        return button;
    };
    FrbAll = make("rbAll", QStringLiteral("A&ll"));
    FrbNotOverdue = make("rbNotOverdue", QStringLiteral("&Not Overdue"));
    FrbOverdue = make("rbOverdue", QStringLiteral("&Overdue"));
    FrbHighPriority = make("rbHighPriority", QStringLiteral("High &Importance"));
    FrbToday = make("rbToday", QStringLiteral("To&day"));
    FrbLater7Days = make("rbLater7Days", QStringLiteral("Next &7 Days"));
    FrbLater30Days = make("rbLater30Days", QStringLiteral("Next &30 Days"));

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 4, 8, 0);
    grid->setVerticalSpacing(2);
    // one column (two side by side do not fit the navigation pane's width):
    // the date ranges, then the states, "High Importance" the lowest
    int row = 0;
    for (QRadioButton* button :
         {FrbAll, FrbToday, FrbLater7Days, FrbLater30Days, FrbNotOverdue, FrbOverdue, FrbHighPriority})
        grid->addWidget(button, row++, 0);
    // After the loop row is 7, an empty row that takes the spare height and keeps the buttons
    // together at the top.
    grid->setRowStretch(row, 1);
}

void TEventViewFilterFrame::Register()
{
    RegisterInfoViewFilterFrame(TEvent::InfoClass(), FrameClass<TEventViewFilterFrame>());
}

int TEventViewFilterFrame::GetBestFixHeight()
{
    if (QLayout* grid = layout()) {
        // A frame not yet shown may have no valid layout, so it is grown to at least its size hint
        // and the layout is run before positions are read.
        if (!isVisible())
            resize(qMax(width(), sizeHint().width()), qMax(height(), sizeHint().height()));
        grid->activate();
    }
    // Holds only while this button is the last in the column: at y 130 with height 20 the result
    // is 152.
    return FrbHighPriority->y() + FrbHighPriority->height() + 2;
}

QRadioButton* TEventViewFilterFrame::ButtonOfKind(TEventFilterKind AKind) const
{
    switch (AKind) {
    case TEventFilterKind::efkAll:
        return FrbAll;
    case TEventFilterKind::efkToday:
        return FrbToday;
    case TEventFilterKind::efkLater7Days:
        return FrbLater7Days;
    case TEventFilterKind::efkLater30Days:
        return FrbLater30Days;
    case TEventFilterKind::efkNotOverdue:
        return FrbNotOverdue;
    case TEventFilterKind::efkOverdue:
        return FrbOverdue;
    case TEventFilterKind::efkHighPriority:
        return FrbHighPriority;
    }
    return FrbAll;
}

void TEventViewFilterFrame::InitOnChangedEventManager(TOnChangedEventManager& AManager)
{
    AManager.SetRadioButtonArray({FrbAll, FrbNotOverdue, FrbOverdue, FrbHighPriority});
}

std::unique_ptr<TInfoViewFilter> TEventViewFilterFrame::CreateInfoViewFilter()
{
    // EventViewFilter() casts to this class without a check, so the filter made here must stay a
    // TEventViewFilter.
    return std::make_unique<TEventViewFilter>();
}

void TEventViewFilterFrame::UpdateCtrlsFromFilter()
{
    // Radio buttons of one parent exclude each other, so checking this one unchecks the previous.
    ButtonOfKind(EventViewFilter()->FilterKind())->setChecked(true);
}

void TEventViewFilterFrame::rbAllClick()
{
    const TEventFilterKind kinds[] = {TEventFilterKind::efkAll,         TEventFilterKind::efkToday,
                                      TEventFilterKind::efkLater7Days,  TEventFilterKind::efkLater30Days,
                                      TEventFilterKind::efkNotOverdue,  TEventFilterKind::efkOverdue,
                                      TEventFilterKind::efkHighPriority};
    for (TEventFilterKind kind : kinds)
        if (ButtonOfKind(kind)->isChecked()) {
            EventViewFilter()->SetFilterKind(kind);
            break;
        }
    FilterChanged();
}

#include "moc_EventViewFilterFram.cpp"
