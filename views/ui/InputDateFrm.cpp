/*
 * Asks for one date in a modal dialog and hands it back only when it was confirmed and not empty.
 * Execute creates the form, applies the range and the starting date, shows it and reads the editor
 * after OK; the constructor just builds the controls and ties the buttons to accept and reject.
 */
#include "InputDateFrm.h"

#include "qvDateEdit.h"
#include "qvUIUtils.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

TInputDateForm::TInputDateForm(QWidget* AOwner) : TqvBaseForm(AOwner)
{
    setObjectName(QStringLiteral("InputDateForm"));
    setWindowTitle(tr("Select a Date"));
    FedtDate = new TqvCxDateEdit(this);
    FedtDate->setObjectName(QStringLiteral("edtDate"));
    FedtDate->SetButtons(TqvDateButtons{TqvDateButton::dbToday});
    FedtDate->setMinimumWidth(180);
    FbtnOK = new QPushButton(tr("OK"), this);
    FbtnOK->setObjectName(QStringLiteral("btnOK"));
    // As the default button, OK also answers the Enter key.
    FbtnOK->setDefault(true);
    FbtnCancel = new QPushButton(tr("Cancel"), this);
    FbtnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(FbtnOK);
    buttons->addWidget(FbtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FedtDate);
    layout->addLayout(buttons);
    // The layout holds the dialog at its preferred size, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    TUIUtils::ConnectGuarded(FbtnOK, &QPushButton::clicked, this, &QDialog::accept);
    TUIUtils::ConnectGuarded(FbtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TInputDateForm::Execute(TDateTime ADefaultDate, TDateTime& AResult, QWidget* AOwner, TDateTime AMinDate,
                             TDateTime AMaxDate)
{
    // The smart pointer frees the form on each return below and also when an exception passes
    // through.
    std::unique_ptr<TInputDateForm> form(TqvBaseForm::Create<TInputDateForm>(TUIUtils::GetOwner(AOwner)));
    // If just one bound is given, the other side gets a far limit. A minimum of 45000 with no
    // maximum, for example, gives the range 45000 to 2958465. With neither bound the editor's
    // range is not touched.
    if (AMinDate != NullDateTime || AMaxDate != NullDateTime)
        form->FedtDate->SetDateRange(AMinDate != NullDateTime ? AMinDate : -657434.0,
                                     AMaxDate != NullDateTime ? AMaxDate : 2958465.0);
    form->FedtDate->SetDateValue(ADefaultDate);
    if (form->ShowModal() != mrOk)
        return false;
    const TDateTime date = form->FedtDate->DateValue();
    // an emptied editor gives no date: nothing is chosen
    if (date == qvNullDate)
        return false;
    // The sole assignment to AResult, reached after the refusals above, so a cancelled dialog
    // leaves the caller's date alone.
    AResult = date;
    return true;
}

#include "moc_InputDateFrm.cpp"
