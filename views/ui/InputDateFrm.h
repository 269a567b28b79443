#pragma once

// "Select a Date": the small dialog the diary asks a date with (go to a date,
// move an entry to another day, a new entry for a previous day).

#include "DateTimeCore.h"
#include "qvBaseFrm.h"
#include "qvTypes.h"

class QPushButton;
class TqvCxDateEdit;

class TInputDateForm : public TqvBaseForm {
    Q_OBJECT
public:
    explicit TInputDateForm(QWidget* AOwner = nullptr);

    // The dialog starts at ADefaultDate; AMinDate and AMaxDate bound the date
    // unless they are the null date. On OK the chosen date goes to AResult and
    // the answer is true; Cancel, or OK on an emptied date, answers false and
    // leaves AResult as it was. The owner is AOwner,
    // else the active window; the dialog is freed in every case.
    static bool Execute(TDateTime ADefaultDate, TDateTime& AResult, QWidget* AOwner = nullptr,
                        TDateTime AMinDate = NullDateTime, TDateTime AMaxDate = NullDateTime);

    TqvCxDateEdit* edtDate() const { return FedtDate; }
    QPushButton* btnOK() const { return FbtnOK; }
    QPushButton* btnCancel() const { return FbtnCancel; }

private:
    TqvCxDateEdit* FedtDate;
    QPushButton* FbtnOK;
    QPushButton* FbtnCancel;
};
