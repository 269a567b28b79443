#pragma once

// "Page Setup": the paper size, orientation and margins of the printer in
// use. A printer of the system (one the print server knows) gets the
// system's own page setup; a printer that writes a file (the program's PDF
// printer, the one there is when no printer is installed) gets this dialog,
// which sets the same page layout for it.

#include "qvBaseFrm.h"

#include <QList>
#include <QPageLayout>
#include <QPageSize>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPrinter;
class QPushButton;
class QRadioButton;

class TqvPageSetupForm : public TqvBaseForm {
    Q_OBJECT
public:
    explicit TqvPageSetupForm(QWidget* AOwner = nullptr);

    // The page setup that fits APrinter: the system's dialog for a printer
    // of the system, this one otherwise. True when the user accepted the
    // settings; APrinter then has them.
    static bool Execute(QPrinter& APrinter, QWidget* AOwner = nullptr);

    // Shows ALayout; PageLayout answers what the dialog holds.
    void SetPageLayout(const QPageLayout& ALayout);
    QPageLayout PageLayout() const;
    // The unit the margins are shown in: inches where the locale measures
    // in them, else millimetres.
    QPageLayout::Unit MarginUnit() const { return FUnit; }

    QComboBox* cbPaperSize() const { return FcbPaperSize; }
    QRadioButton* rbPortrait() const { return FrbPortrait; }
    QRadioButton* rbLandscape() const { return FrbLandscape; }
    QDoubleSpinBox* edtMarginLeft() const { return FedtMarginLeft; }
    QDoubleSpinBox* edtMarginTop() const { return FedtMarginTop; }
    QDoubleSpinBox* edtMarginRight() const { return FedtMarginRight; }
    QDoubleSpinBox* edtMarginBottom() const { return FedtMarginBottom; }
    QPushButton* btnOK() const { return FbtnOK; }
    QPushButton* btnCancel() const { return FbtnCancel; }

private:
    QDoubleSpinBox* MakeMarginEdit(const char* AName);
    void SelectPaperSize(const QPageSize& ASize);

    QPageLayout::Unit FUnit = QPageLayout::Millimeter;
    // the sizes of the paper-size box, in its order
    QList<QPageSize> FSizes;
    QComboBox* FcbPaperSize = nullptr;
    QRadioButton* FrbPortrait = nullptr;
    QRadioButton* FrbLandscape = nullptr;
    QLabel* FlblMargins = nullptr;
    QDoubleSpinBox* FedtMarginLeft = nullptr;
    QDoubleSpinBox* FedtMarginTop = nullptr;
    QDoubleSpinBox* FedtMarginRight = nullptr;
    QDoubleSpinBox* FedtMarginBottom = nullptr;
    QPushButton* FbtnOK = nullptr;
    QPushButton* FbtnCancel = nullptr;
};
