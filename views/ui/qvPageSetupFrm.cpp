/*
 * Edits a page layout in a dialog and puts the accepted result on a printer. Execute is the way
 * in: a printer with the native output format goes to Qt's own page setup dialog, while another
 * one has its layout loaded by SetPageLayout, shown modally, read back by PageLayout and set on
 * the printer. The margin unit is chosen once per form, and both loading and reading use it, so
 * the numbers in the boxes keep their meaning. The paper box and the list of sizes grow together,
 * so an index in one is valid in the other.
 */
#include "qvPageSetupFrm.h"

#include "qvUIUtils.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// The paper sizes offered, the common ones first.
constexpr QPageSize::PageSizeId PaperSizes[] = {QPageSize::A4,        QPageSize::Letter, QPageSize::Legal,
                                                QPageSize::A3,        QPageSize::A5,     QPageSize::B5,
                                                QPageSize::Executive, QPageSize::Tabloid};

} // namespace

// The order matters: the unit comes first, because the margin caption and MakeMarginEdit read it,
// and SetPageLayout comes last, because it writes to the controls made before it.
TqvPageSetupForm::TqvPageSetupForm(QWidget* AOwner) : TqvBaseForm(AOwner)
{
    setObjectName(QStringLiteral("PageSetupForm"));
    setWindowTitle(QStringLiteral("Page Setup"));
    // Both imperial systems of QLocale, the US and the UK one, end up with inches.
    FUnit = QLocale().measurementSystem() == QLocale::MetricSystem ? QPageLayout::Millimeter : QPageLayout::Inch;

    auto* paper = new QGroupBox(QStringLiteral("Paper"), this);
    paper->setObjectName(QStringLiteral("gbPaper"));
    FcbPaperSize = new QComboBox(paper);
    FcbPaperSize->setObjectName(QStringLiteral("cbPaperSize"));
    // Each size goes into the list and the box in the same step, which keeps their indexes equal.
    for (QPageSize::PageSizeId id : PaperSizes) {
        FSizes << QPageSize(id);
        FcbPaperSize->addItem(FSizes.last().name());
    }
    auto* sizeLabel = new QLabel(QStringLiteral("&Size:"), paper);
    sizeLabel->setObjectName(QStringLiteral("lblPaperSize"));
    sizeLabel->setBuddy(FcbPaperSize);
    auto* paperLayout = new QHBoxLayout(paper);
    paperLayout->addWidget(sizeLabel);
    paperLayout->addWidget(FcbPaperSize, 1);

    auto* orientation = new QGroupBox(QStringLiteral("Orientation"), this);
    orientation->setObjectName(QStringLiteral("gbOrientation"));
    FrbPortrait = new QRadioButton(QStringLiteral("&Portrait"), orientation);
    FrbPortrait->setObjectName(QStringLiteral("rbPortrait"));
    FrbLandscape = new QRadioButton(QStringLiteral("&Landscape"), orientation);
    FrbLandscape->setObjectName(QStringLiteral("rbLandscape"));
    auto* orientationLayout = new QHBoxLayout(orientation);
    orientationLayout->addWidget(FrbPortrait);
    orientationLayout->addWidget(FrbLandscape);
    orientationLayout->addStretch(1);

    auto* margins = new QGroupBox(FUnit == QPageLayout::Inch ? QStringLiteral("Margins (inches)")
                                                             : QStringLiteral("Margins (millimeters)"),
                                  this);
    margins->setObjectName(QStringLiteral("gbMargins"));
    FedtMarginLeft = MakeMarginEdit("edtMarginLeft");
    FedtMarginTop = MakeMarginEdit("edtMarginTop");
    FedtMarginRight = MakeMarginEdit("edtMarginRight");
    FedtMarginBottom = MakeMarginEdit("edtMarginBottom");
    auto* marginsLayout = new QGridLayout(margins);
    auto addMargin = [margins, marginsLayout](const char* AName, const QString& ACaption, QDoubleSpinBox* AEdit,
                                              int ARow, int AColumn) {
        // The edit was made as a child of the form; it moves into the group box that shows it.
        AEdit->setParent(margins);
        auto* label = new QLabel(ACaption, margins);
        label->setObjectName(QString::fromLatin1(AName));
        label->setBuddy(AEdit);
        marginsLayout->addWidget(label, ARow, AColumn);
        marginsLayout->addWidget(AEdit, ARow, AColumn + 1);
    };
    // Labels stand in columns 0 and 2, their edits one column to the right. Left takes Alt+E,
    // since Alt+L already belongs to Landscape.
    addMargin("lblMarginLeft", QStringLiteral("L&eft:"), FedtMarginLeft, 0, 0);
    addMargin("lblMarginRight", QStringLiteral("&Right:"), FedtMarginRight, 0, 2);
    addMargin("lblMarginTop", QStringLiteral("&Top:"), FedtMarginTop, 1, 0);
    addMargin("lblMarginBottom", QStringLiteral("&Bottom:"), FedtMarginBottom, 1, 2);

    FbtnOK = new QPushButton(QStringLiteral("OK"), this);
    FbtnOK->setObjectName(QStringLiteral("btnOK"));
    FbtnOK->setDefault(true);
    FbtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    FbtnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(FbtnOK);
    buttons->addWidget(FbtnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(paper);
    layout->addWidget(orientation);
    layout->addWidget(margins);
    layout->addLayout(buttons);
    // Holds the dialog at the size its contents ask for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    TUIUtils::ConnectGuarded(FbtnOK, &QPushButton::clicked, this, &QDialog::accept);
    TUIUtils::ConnectGuarded(FbtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Gives the controls a defined state, so that PageLayout has an answer even before a caller
    // loads a layout. Zero margins are the same in every unit.
    SetPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
}

QDoubleSpinBox* TqvPageSetupForm::MakeMarginEdit(const char* AName)
{
    auto* edit = new QDoubleSpinBox(this);
    edit->setObjectName(QString::fromLatin1(AName));
    edit->setDecimals(FUnit == QPageLayout::Inch ? 2 : 1);
    // The two ranges reach about equally far, as 10 inches are 254 mm. A value set from outside is
    // clamped and rounded to fit: 300 mm becomes 250, and 12.34 mm becomes 12.3.
    edit->setRange(0, FUnit == QPageLayout::Inch ? 10 : 250);
    edit->setSingleStep(FUnit == QPageLayout::Inch ? 0.1 : 1);
    return edit;
}

// Sizes are compared by their dimensions, not by name, so a printer's own name for A4 still
// selects the A4 entry. An unknown size is appended for the life of the form: the first one gets
// index 8, after the eight standard sizes, and selecting it again finds that entry instead of
// adding another.
void TqvPageSetupForm::SelectPaperSize(const QPageSize& ASize)
{
    for (int i = 0; i < FSizes.size(); ++i)
        if (FSizes.at(i).isEquivalentTo(ASize)) {
            FcbPaperSize->setCurrentIndex(i);
            return;
        }
    // a size of the printer's own: offered as well
    FSizes << ASize;
    FcbPaperSize->addItem(ASize.name());
    FcbPaperSize->setCurrentIndex(FSizes.size() - 1);
}

void TqvPageSetupForm::SetPageLayout(const QPageLayout& ALayout)
{
    SelectPaperSize(ALayout.pageSize());
    (ALayout.orientation() == QPageLayout::Landscape ? FrbLandscape : FrbPortrait)->setChecked(true);
    // Converts from whatever unit the layout uses: a margin of 72 points reads as 1 inch or 25.4
    // mm.
    const QMarginsF margins = ALayout.margins(FUnit);
    FedtMarginLeft->setValue(margins.left());
    FedtMarginTop->setValue(margins.top());
    FedtMarginRight->setValue(margins.right());
    FedtMarginBottom->setValue(margins.bottom());
}

QPageLayout TqvPageSetupForm::PageLayout() const
{
    const int index = FcbPaperSize->currentIndex();
    // The index is -1 when nothing is selected in the box; A4 stands in then.
    const QPageSize size = index >= 0 && index < FSizes.size() ? FSizes.at(index) : QPageSize(QPageSize::A4);
    return QPageLayout(
        size, FrbLandscape->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF(FedtMarginLeft->value(), FedtMarginTop->value(), FedtMarginRight->value(), FedtMarginBottom->value()),
        FUnit);
}

bool TqvPageSetupForm::Execute(QPrinter& APrinter, QWidget* AOwner)
{
    // Qt's dialog works on the printer itself, so nothing has to be copied back after it.
    if (APrinter.outputFormat() == QPrinter::NativeFormat) {
        QPageSetupDialog dialog(&APrinter, TUIUtils::GetOwner(AOwner));
        return dialog.exec() == QDialog::Accepted;
    }
    // The form is deleted on both ways out below.
    std::unique_ptr<TqvPageSetupForm> form(TqvBaseForm::Create<TqvPageSetupForm>(TUIUtils::GetOwner(AOwner)));
    form->SetPageLayout(APrinter.pageLayout());
    if (form->ShowModal() != mrOk)
        return false;
    // This is the one place where this dialog's settings reach the printer, so Cancel leaves it as
    // it was. The answer is false as well when the printer does not take the layout.
    return APrinter.setPageLayout(form->PageLayout());
}

#include "moc_qvPageSetupFrm.cpp"
