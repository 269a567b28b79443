#pragma once

// The event list's quick filter in the navigator pane: seven radio buttons,
// one per filter kind.

#include "EventViewFilter.h"
#include "InfoViewFilterFram.h"

class QRadioButton;

class TEventViewFilterFrame : public TInfoViewFilterFrame {
    Q_OBJECT
public:
    explicit TEventViewFilterFrame(QWidget* AOwner = nullptr);

    // The bottom of the lowest button of the left column, plus 2.
    int GetBestFixHeight() override;

    TEventViewFilter* EventViewFilter() const { return static_cast<TEventViewFilter*>(InfoViewFilter()); }

    QRadioButton* rbAll() const { return FrbAll; }
    QRadioButton* rbNotOverdue() const { return FrbNotOverdue; }
    QRadioButton* rbOverdue() const { return FrbOverdue; }
    QRadioButton* rbHighPriority() const { return FrbHighPriority; }
    QRadioButton* rbToday() const { return FrbToday; }
    QRadioButton* rbLater7Days() const { return FrbLater7Days; }
    QRadioButton* rbLater30Days() const { return FrbLater30Days; }
    // The button of a kind (rbAll for a value outside the kinds).
    QRadioButton* ButtonOfKind(TEventFilterKind AKind) const;

    // Registers the frame for the event kind.
    static void Register();

protected:
    void InitOnChangedEventManager(TOnChangedEventManager& AManager) override;
    std::unique_ptr<TInfoViewFilter> CreateInfoViewFilter() override;
    void UpdateCtrlsFromFilter() override;

private:
    // Every button: the kind of the checked one becomes the filter's, and the
    // change is reported.
    void rbAllClick();

    QRadioButton* FrbAll;
    QRadioButton* FrbNotOverdue;
    QRadioButton* FrbOverdue;
    QRadioButton* FrbHighPriority;
    QRadioButton* FrbToday;
    QRadioButton* FrbLater7Days;
    QRadioButton* FrbLater30Days;
};
