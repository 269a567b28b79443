/*
 * Builds and runs the modal dialog that asks for a date and a calendar view. The constructor makes
 * the controls and fills the combo box from FKinds, so that a combo index is also an index into
 * that list. Execute is the way in: it loads the caller's values, shows the form and writes back
 * only after OK, so Cancel leaves both references as they were.
 */
#include "CalendarGotoDateFrm.h"

#include "XoCalendarUtils.h"
#include "qvDateEdit.h"
#include "qvUIUtils.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// The dates the edit accepts: 1 January 100 to 31 December 9999.
constexpr TDateTime MinDate = -657434.0;
// Day 0 is 30 December 1899, so this whole number is the midnight that begins the last day.
constexpr TDateTime MaxDate = 2958465.0;

} // namespace

TCalendarGotoDateForm::TCalendarGotoDateForm(QWidget* AOwner) : TqvBaseForm(AOwner)
{
    setObjectName(QStringLiteral("CalendarGotoDateForm"));
    setWindowTitle(QStringLiteral("Go to Date"));
    FlblDate = new QLabel(QStringLiteral("&Date:"), this);
    FlblDate->setObjectName(QStringLiteral("lblDate"));
    FedtDate = new TqvCxDateEdit(this);
    FedtDate->setObjectName(QStringLiteral("edtDate"));
    FedtDate->SetDateRange(MinDate, MaxDate);
    FedtDate->SetButtons(TqvDateButtons{TqvDateButton::dbToday});
    FlblDate->setBuddy(FedtDate);
    FlblCalendarViewKind = new QLabel(QStringLiteral("&Show in:"), this);
    FlblCalendarViewKind->setObjectName(QStringLiteral("lblCalendarViewKind"));
    FcbCalendarViewKind = new QComboBox(this);
    FcbCalendarViewKind->setObjectName(QStringLiteral("cbCalendarViewKind"));
    FlblCalendarViewKind->setBuddy(FcbCalendarViewKind);
    FbtnOK = new QPushButton(QStringLiteral("OK"), this);
    FbtnOK->setObjectName(QStringLiteral("btnOK"));
    FbtnOK->setDefault(true);
    FbtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    FbtnCancel->setObjectName(QStringLiteral("btnCancel"));

    // The combo box takes its entries in the order of FKinds. Execute turns an index back into a
    // kind through the same list, so sorting or filtering only one of the two would return the
    // wrong view.
    TXoCalendarUtils::FillCalendarViewKindList(FKinds);
    for (int i = 0; i < FKinds.Count(); ++i)
        FcbCalendarViewKind->addItem(FKinds.Strings(i));
    // Qt selects the first entry added to an empty combo box; this clears it until Execute picks
    // one.
    FcbCalendarViewKind->setCurrentIndex(-1);

    auto* grid = new QGridLayout;
    grid->addWidget(FlblDate, 0, 0);
    grid->addWidget(FedtDate, 0, 1);
    grid->addWidget(FlblCalendarViewKind, 1, 0);
    grid->addWidget(FcbCalendarViewKind, 1, 1);
    grid->setColumnMinimumWidth(1, 180);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(FbtnOK);
    buttons->addWidget(FbtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    TUIUtils::ConnectGuarded(FbtnOK, &QPushButton::clicked, this, &QDialog::accept);
    TUIUtils::ConnectGuarded(FbtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TCalendarGotoDateForm::~TCalendarGotoDateForm() = default;

bool TCalendarGotoDateForm::Execute(TDateTime& ADate, TCalendarViewKind& AViewKind, QWidget* AOwner)
{
    // The form is deleted on every way out, including Cancel, and does not wait for its owner to
    // go.
    std::unique_ptr<TCalendarGotoDateForm> form(TqvBaseForm::Create<TCalendarGotoDateForm>(TUIUtils::GetOwner(AOwner)));
    form->FedtDate->SetDateValue(ADate);
    form->FcbCalendarViewKind->setCurrentIndex(
        TXoCalendarUtils::IndexOfCalendarViewKindInList(form->FKinds, AViewKind));
    if (form->ShowModal() != mrOk)
        return false;
    const TDateTime date = form->FedtDate->DateValue();
    // An edit without a date leaves ADate as given, yet the result is still true and the view may
    // still change.
    if (date != qvNullDate)
        ADate = date;
    const int index = form->FcbCalendarViewKind->currentIndex();
    if (index >= 0)
        AViewKind = TXoCalendarUtils::GetCalendarViewKindInList(form->FKinds, index);
    return true;
}

#include "moc_CalendarGotoDateFrm.cpp"
