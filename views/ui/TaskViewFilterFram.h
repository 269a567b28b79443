#pragma once

// The task list's quick filter in the navigator pane: six radio buttons, one
// per filter kind, and below a separator the "Hide completed tasks" box.

#include "InfoViewFilterFram.h"
#include "TaskViewFilter.h"

class QCheckBox;
class QFrame;
class QRadioButton;

class TTaskViewFilterFrame : public TInfoViewFilterFrame {
    Q_OBJECT
public:
    explicit TTaskViewFilterFrame(QWidget* AOwner = nullptr);

    // The bottom of the check box, plus 2.
    int GetBestFixHeight() override;

    TTaskViewFilter* TaskViewFilter() const { return static_cast<TTaskViewFilter*>(InfoViewFilter()); }

    QRadioButton* rbAll() const { return FrbAll; }
    QRadioButton* rbNotOverdue() const { return FrbNotOverdue; }
    QRadioButton* rbOverdue() const { return FrbOverdue; }
    QRadioButton* rbHighPriority() const { return FrbHighPriority; }
    QRadioButton* rbCurrentWeek() const { return FrbCurrentWeek; }
    QRadioButton* rbCurrentMonth() const { return FrbCurrentMonth; }
    QCheckBox* cbHideCompletedTasks() const { return FcbHideCompletedTasks; }
    // The button of a kind; rbAll for the kinds without a button.
    QRadioButton* ButtonOfKind(TTaskFilterKind AKind) const;

    // Registers the frame for the task kind.
    static void Register();

protected:
    void InitOnChangedEventManager(TOnChangedEventManager& AManager) override;
    std::unique_ptr<TInfoViewFilter> CreateInfoViewFilter() override;
    // Folds the kinds older versions stored: "not completed" becomes "all"
    // with completed tasks hidden, "completed" becomes "all".
    void UpdateCtrlsFromFilter() override;

private:
    // Every button: the kind of the checked one becomes the filter's (none
    // checked keeps it), and the change is reported.
    void rbAllClick();
    void cbHideCompletedTasksClick();

    QRadioButton* FrbAll;
    QRadioButton* FrbNotOverdue;
    QRadioButton* FrbOverdue;
    QRadioButton* FrbHighPriority;
    QRadioButton* FrbCurrentWeek;
    QRadioButton* FrbCurrentMonth;
    QFrame* FbvlSeparator;
    QCheckBox* FcbHideCompletedTasks;
};
