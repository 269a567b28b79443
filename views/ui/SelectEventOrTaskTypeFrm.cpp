/*
 * Runs a small modal dialog that asks for events or tasks and returns the answer as an enum value.
 * Execute builds the form, shows it and reads the radio buttons. The constructor makes the widgets
 * for both printing and exporting, and ApplyReason then shows the pair that fits FReason. The
 * window titles are kept as label texts, so ApplyReason must run again whenever those texts may
 * have changed.
 */
#include "SelectEventOrTaskTypeFrm.h"

#include "qvUIUtils.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <memory>

TSelectEventOrTaskTypeForm::TSelectEventOrTaskTypeForm(QWidget* AOwner, TReasonForSelectEventOrTaskType AReason)
    : TqvBaseForm(AOwner), FReason(AReason)
{
    setObjectName(QStringLiteral("SelectEventOrTaskTypeForm"));
    // These labels stay hidden; they hold the three possible window titles as named child widgets,
    // and ApplyReason copies the text of one of them.
    auto label = [this](const char* AName, const char* AText) {
        auto* result = new QLabel(QLatin1String(AText), this);
        result->setObjectName(QLatin1String(AName));
        result->setVisible(false);
        return result;
    };
    FlblPrint = label("lblPrint", "Print");
    FlblPrintPreview = label("lblPrintPreview", "Print Preview");
    FlblExport = label("lblExport", "Export");
    auto radio = [this](const char* AName, const char* AText) {
        auto* result = new QRadioButton(QLatin1String(AText), this);
        result->setObjectName(QLatin1String(AName));
        return result;
    };
    FrbPrintEvents = radio("rbPrintEvents", "Print &events");
    FrbPrintTasks = radio("rbPrintTasks", "Print &tasks");
    FrbExportEvents = radio("rbExportEvents", "Export &events");
    FrbExportTasks = radio("rbExportTasks", "Export &tasks");
    // One exclusive group spans all four buttons, the hidden pair included, so checking one clears
    // the other three and Execute can test both event buttons without asking for the reason.
    auto* group = new QButtonGroup(this);
    for (QRadioButton* button : {FrbPrintEvents, FrbPrintTasks, FrbExportEvents, FrbExportTasks})
        group->addButton(button);
    FbtnOk = new QPushButton(QStringLiteral("OK"), this);
    FbtnOk->setObjectName(QStringLiteral("btnOk"));
    FbtnOk->setDefault(true);
    FbtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    FbtnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(FbtnOk);
    buttons->addWidget(FbtnCancel);
    auto* layout = new QVBoxLayout(this);
    for (QWidget* w :
         {static_cast<QWidget*>(FlblPrint), static_cast<QWidget*>(FlblPrintPreview), static_cast<QWidget*>(FlblExport),
          static_cast<QWidget*>(FrbPrintEvents), static_cast<QWidget*>(FrbPrintTasks),
          static_cast<QWidget*>(FrbExportEvents), static_cast<QWidget*>(FrbExportTasks)})
        layout->addWidget(w);
    layout->addLayout(buttons);
    // Hidden widgets take no room in the layout, so the dialog shrinks to the visible pair,
    // follows later text changes and can't be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    TUIUtils::ConnectGuarded(FbtnOk, &QPushButton::clicked, this, &QDialog::accept);
    TUIUtils::ConnectGuarded(FbtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The visible pair is set before the default answer. For rfseottExport the next line checks
    // FrbExportEvents, for the other two reasons FrbPrintEvents, so OK without a choice means
    // events.
    ApplyReason();
    (FReason == TReasonForSelectEventOrTaskType::rfseottExport ? FrbExportEvents : FrbPrintEvents)->setChecked(true);
}

TSelectEventOrTaskTypeForm::~TSelectEventOrTaskTypeForm() = default;

void TSelectEventOrTaskTypeForm::EndLocalize()
{
    // The base class goes first, because the title is a copy of a label's text and would otherwise
    // keep the wording from before.
    TqvBaseForm::EndLocalize();
    ApplyReason();
}

void TSelectEventOrTaskTypeForm::ApplyReason()
{
    const bool exporting = FReason == TReasonForSelectEventOrTaskType::rfseottExport;
    FrbPrintEvents->setVisible(!exporting);
    FrbPrintTasks->setVisible(!exporting);
    FrbExportEvents->setVisible(exporting);
    FrbExportTasks->setVisible(exporting);
    switch (FReason) {
    case TReasonForSelectEventOrTaskType::rfseottPrint:
        setWindowTitle(FlblPrint->text());
        break;
    case TReasonForSelectEventOrTaskType::rfseottPrintPreview:
        setWindowTitle(FlblPrintPreview->text());
        break;
    case TReasonForSelectEventOrTaskType::rfseottExport:
        setWindowTitle(FlblExport->text());
        break;
    }
}

TEventOrTaskType TSelectEventOrTaskTypeForm::Execute(TReasonForSelectEventOrTaskType AReason, QWidget* AOwner)
{
    std::unique_ptr<TSelectEventOrTaskTypeForm> form(
        TqvBaseForm::Create<TSelectEventOrTaskTypeForm>(TUIUtils::GetOwner(AOwner), AReason));
    if (form->ShowModal() != mrOk)
        return TEventOrTaskType::eottNone;
    // A checked button of either pair counts, so print events and export events both give
    // eottEvent, and the two task buttons fall through to eottTask.
    return form->FrbPrintEvents->isChecked() || form->FrbExportEvents->isChecked() ? TEventOrTaskType::eottEvent
                                                                                   : TEventOrTaskType::eottTask;
}

#include "moc_SelectEventOrTaskTypeFrm.cpp"
