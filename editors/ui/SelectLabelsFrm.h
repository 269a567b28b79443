#pragma once

// "Select Labels": a multi-selection of the labels of a kind that are not
// deleted, in their order, with the given ids preselected.

#include "EventTaskLabelBase.h"
#include "qvBaseFrm.h"

class QListWidget;
class QPushButton;

class TSelectLabelsForm : public TqvBaseForm {
    Q_OBJECT
public:
    TSelectLabelsForm(QWidget* AOwner, TEventTaskLabelBaseClass ALabelClass, const TIntegerDynArray& ASelectedLabelIDs);
    ~TSelectLabelsForm() override;

    // On OK the ids are replaced by the chosen ones and the answer is true; on
    // Cancel they stay as they were.
    static bool Execute(TEventTaskLabelBaseClass ALabelClass, TIntegerDynArray& ASelectedLabelIDs,
                        QWidget* AOwner = nullptr);

    // The ids of the selected items in list order.
    TIntegerDynArray SelectedLabelIDs() const;
    // Fills the list when it is still empty (the first show).
    void FormShow();

    QListWidget* lvLabels() const { return FlvLabels; }
    QPushButton* btnOK() const { return FbtnOK; }
    QPushButton* btnCancel() const { return FbtnCancel; }

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    TEventTaskLabelBaseClass FLabelClass;
    TIntegerDynArray FSelectedLabelIDs;
    QListWidget* FlvLabels;
    QPushButton* FbtnOK;
    QPushButton* FbtnCancel;
};
