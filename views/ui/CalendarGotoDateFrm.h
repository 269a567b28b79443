#pragma once

// The Go to Date dialog of the calendar pages: a date and the view (day or
// month) to show it in.

#include "FileOptionTypes.h"
#include "StringList.h"
#include "qvBaseFrm.h"

class QComboBox;
class QLabel;
class QPushButton;
class TqvCxDateEdit;

class TCalendarGotoDateForm : public TqvBaseForm {
    Q_OBJECT
public:
    explicit TCalendarGotoDateForm(QWidget* AOwner = nullptr);
    ~TCalendarGotoDateForm() override;

    // Starts with the date and the entry of the kind selected (none when the
    // kind is not listed). On OK the date is the edit's and the kind that of
    // the selected entry; with no entry selected the kind stays as given.
    static bool Execute(TDateTime& ADate, TCalendarViewKind& AViewKind, QWidget* AOwner = nullptr);

    TqvCxDateEdit* edtDate() const { return FedtDate; }
    QComboBox* cbCalendarViewKind() const { return FcbCalendarViewKind; }
    QPushButton* btnOK() const { return FbtnOK; }
    QPushButton* btnCancel() const { return FbtnCancel; }

private:
    QLabel* FlblDate;
    TqvCxDateEdit* FedtDate;
    QLabel* FlblCalendarViewKind;
    QComboBox* FcbCalendarViewKind;
    QPushButton* FbtnOK;
    QPushButton* FbtnCancel;
    TStringList FKinds;
};
