#pragma once

// Asks whether printing, the print preview or the export of the Calendar or
// Today page is about events or about tasks.

#include "EventTaskTypes.h"
#include "qvBaseFrm.h"

class QLabel;
class QPushButton;
class QRadioButton;

enum class TReasonForSelectEventOrTaskType { rfseottPrint, rfseottPrintPreview, rfseottExport };

class TSelectEventOrTaskTypeForm : public TqvBaseForm {
    Q_OBJECT
public:
    TSelectEventOrTaskTypeForm(QWidget* AOwner, TReasonForSelectEventOrTaskType AReason);
    ~TSelectEventOrTaskTypeForm() override;

    // eottEvent or eottTask on OK, eottNone on Cancel.
    static TEventOrTaskType Execute(TReasonForSelectEventOrTaskType AReason, QWidget* AOwner = nullptr);

    QRadioButton* rbPrintEvents() const { return FrbPrintEvents; }
    QRadioButton* rbPrintTasks() const { return FrbPrintTasks; }
    QRadioButton* rbExportEvents() const { return FrbExportEvents; }
    QRadioButton* rbExportTasks() const { return FrbExportTasks; }
    QPushButton* btnOk() const { return FbtnOk; }
    QPushButton* btnCancel() const { return FbtnCancel; }

protected:
    void EndLocalize() override;

private:
    void ApplyReason();

    TReasonForSelectEventOrTaskType FReason;
    QLabel* FlblPrint;
    QLabel* FlblPrintPreview;
    QLabel* FlblExport;
    QRadioButton* FrbPrintEvents;
    QRadioButton* FrbPrintTasks;
    QRadioButton* FrbExportEvents;
    QRadioButton* FrbExportTasks;
    QPushButton* FbtnOk;
    QPushButton* FbtnCancel;
};
