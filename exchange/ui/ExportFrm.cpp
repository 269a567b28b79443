/*
 * Runs the export wizard: a general step picks the format, target file and record range, and an
 * exporting step shows the facts and writes the file. Step helpers supply the panel, the check
 * before leaving and the set-up on entry, while file type helpers supply the save dialog and the
 * writer. Entering the exporting step fetches the data set that the counts, the title and the
 * export itself then use. The export runs inside a button click and pumps events from its progress
 * callback, so FExporting, FAbortExporting and FFinished decide what the buttons and the close box
 * may do meanwhile.
 */
#include "ExportFrm.h"

#include "AppInfo.h"
#include "CSVFileWriter.h"
#include "ExportFieldFormatter.h"
#include "ExportableFieldInfoProvider.h"
#include "Format.h"
#include "HtmlFileWriter.h"
#include "InfoRecordRangeSelectionController.h"
#include "InfoTypes.h"
#include "qvWaitCursor.h"
#include "XoMultiLang.h"
#include "qvDialogFactory.h"
#include "qvFileUtils.h"
#include "qvMsgBoxUtils.h"
#include "qvShellUtils.h"
#include "WizardWidgets.h"
#include "qvUIUtils.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Shared by all export forms and handed out by reference from StepHelper and FileTypeHelper. They
// are const, so the state of a single export belongs in the form that is passed to them.
const TExportGeneralStepHelper GeneralStep;
const TExportExportingStepHelper ExportingStep;
const TExportCSVFileTypeHelper CSVFileType;
const TExportHtmlFileTypeHelper HtmlFileType;

QString WithoutAccelerators(QString AText)
{
    // A doubled ampersand stands for a real one, so it is parked as a control character while the
    // single ones are removed. "A&&B &C" loses its accelerator mark and comes out as "A&B C";
    // removing first would lose both kinds.
    AText.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    AText.remove(QLatin1Char('&'));
    AText.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return AText;
}

} // namespace

// ---- Steps and formats --------------------------------------------------------------------------

QWidget* TExportGeneralStepHelper::GetStepPanel(TExportForm& AForm) const
{
    return AForm.pnlGeneralStep();
}

bool TExportGeneralStepHelper::CheckData(TExportForm& AForm) const
{
    QLineEdit* box = AForm.edtExportToFile();
    // isModified is true after typing and turns false again when setText is called. A name from
    // the save dialog, or one that TakeTypedFile has already accepted, therefore skips this check.
    if (box->isModified() && !box->text().trimmed().isEmpty())
        return AForm.TakeTypedFile();
    // With no name, Next opens the save dialog. If the user cancels it, the box stays empty and
    // the wizard stays on this step.
    if (box->text().trimmed().isEmpty())
        AForm.btnBrowseClick();
    return !box->text().trimmed().isEmpty();
}

QWidget* TExportExportingStepHelper::GetStepPanel(TExportForm& AForm) const
{
    return AForm.pnlExportingStep();
}

void TExportExportingStepHelper::InitStep(TExportForm& AForm) const
{
    // Fetched before the labels are filled, because RangeRecordCount reads it. It is fetched anew
    // on each entry, so a range changed after Back takes effect.
    AForm.FToBeExportedDataSet = AForm.FInfoRecordRangeSelectionController->GetSelectedRecordRangeDataSet();
    AForm.lblExportToFile()->setText(QFileInfo(AForm.edtExportToFile()->text()).fileName());
    AForm.lblExportRange()->setText(
        WithoutAccelerators(AForm.FInfoRecordRangeSelectionController->GetSelectedRecordRangeDescription()));
    AForm.lblRecordCount()->setText(QString::number(AForm.RangeRecordCount()));
}

TqvSaveDialog* TExportCSVFileTypeHelper::CreateSaveDialog(QObject* AOwner) const
{
    return TDialogFactory::CreateSaveCSVFileDialog(AOwner);
}

std::unique_ptr<IExportFileWriter> TExportCSVFileTypeHelper::CreateFileWriter(TExportForm& AForm) const
{
    return std::make_unique<TCSVFileWriter>(AForm.edtExportToFile()->text());
}

TqvSaveDialog* TExportHtmlFileTypeHelper::CreateSaveDialog(QObject* AOwner) const
{
    return TDialogFactory::CreateSaveHtmlFileDialog(AOwner);
}

std::unique_ptr<IExportFileWriter> TExportHtmlFileTypeHelper::CreateFileWriter(TExportForm& AForm) const
{
    // ReportTitle may depend on the record count, so this must be called after InitStep of the
    // exporting step has fetched the data set.
    return std::make_unique<THtmlFileWriter>(AForm.edtExportToFile()->text(), AForm.chkIncludeComment()->isChecked(),
                                             AForm.ReportTitle(), TAppInfo::ReportTemplateFile());
}

// ---- The form -----------------------------------------------------------------------------------

TExportForm::TExportForm(QWidget* AOwner, int32_t AInfoTypeID, const QString& ATitle,
                         const TIntegerDynArray& ASelectedIDs, TGridViewSetting* AGridViewSetting,
                         TInfoViewDataSet* ADataSet, int32_t ACurrFolderID)
    : TqvBaseForm(AOwner), FInfoClass(TInfoTypeMgr::GetInfoClass(AInfoTypeID)), FInfoTypeID(AInfoTypeID), FTitle(ATitle)
{
    setObjectName(QStringLiteral("ExportForm"));
    auto* layout = new QVBoxLayout(this);
    FSteps = new QStackedWidget(this);
    layout->addWidget(FSteps);

    // the general step
    FpnlGeneralStep = new QWidget;
    FpnlGeneralStep->setObjectName(QStringLiteral("pnlGeneralStep"));
    auto* general = new QVBoxLayout(FpnlGeneralStep);
    auto* exportTo = new QGroupBox(QStringLiteral("Export &to"));
    auto* exportToLayout = new QGridLayout(exportTo);
    FrbExportToCSV = new QRadioButton(QStringLiteral("&CSV file"));
    FrbExportToCSV->setObjectName(QStringLiteral("rbExportToCSV"));
    FrbExportToHtml = new QRadioButton(QStringLiteral("&HTML file"));
    FrbExportToHtml->setObjectName(QStringLiteral("rbExportToHtml"));
    FrbExportToCSV->setChecked(true);
    FedtExportToFile = new QLineEdit;
    FedtExportToFile->setObjectName(QStringLiteral("edtExportToFile"));
    FbtnBrowse = new QPushButton(QStringLiteral("&..."));
    FbtnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    FbtnBrowse->setFixedWidth(FbtnBrowse->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);
    FchkIncludeComment = new QCheckBox(QStringLiteral("&Include comment information"));
    FchkIncludeComment->setObjectName(QStringLiteral("chkIncludeComment"));
    // Hidden at first because CSV is the checked format; UpdateIncludeCommentBox shows it for
    // HTML.
    FchkIncludeComment->setVisible(false);
    exportToLayout->addWidget(FrbExportToCSV, 0, 0);
    exportToLayout->addWidget(FrbExportToHtml, 0, 1);
    exportToLayout->addWidget(FedtExportToFile, 1, 0, 1, 2);
    exportToLayout->addWidget(FbtnBrowse, 1, 2);
    exportToLayout->addWidget(FchkIncludeComment, 2, 0, 1, 3);
    exportToLayout->setColumnStretch(1, 1);
    general->addWidget(exportTo);
    auto* range = new QGroupBox(QStringLiteral("Export &Range"));
    auto* rangeLayout = new QVBoxLayout(range);
    FrbCurrentView = new QRadioButton(QStringLiteral("All records in current &view"));
    FrbSelected = new QRadioButton(QStringLiteral("Se&lected records in current view"));
    FrbCurrentFolder = new QRadioButton(QStringLiteral("All records in current gr&oup"));
    FrbFolderAndSubs = new QRadioButton(QStringLiteral("All records in current group and all &subgroups"));
    FrbAll = new QRadioButton;
    const char* rangeNames[] = {"rbCurrentView", "rbSelected", "rbCurrentFolder", "rbFolderAndSubs", "rbAll"};
    int i = 0;
    // The order of this list must match rangeNames, which i walks in step with it.
    for (QRadioButton* option : {FrbCurrentView, FrbSelected, FrbCurrentFolder, FrbFolderAndSubs, FrbAll}) {
        option->setObjectName(QLatin1String(rangeNames[i++]));
        rangeLayout->addWidget(option);
    }
    general->addWidget(range);
    general->addStretch();
    FSteps->addWidget(FpnlGeneralStep);

    // the exporting step
    FpnlExportingStep = new QWidget;
    FpnlExportingStep->setObjectName(QStringLiteral("pnlExportingStep"));
    auto* exporting = new QVBoxLayout(FpnlExportingStep);
    auto* facts = new QGridLayout;
    facts->setHorizontalSpacing(8);
    FlblExportToFile =
        TWizardWidgets::AddCaptionAndValue(facts, 0, QStringLiteral("Export to:"), QStringLiteral("lblExportToFile"));
    FlblExportRange =
        TWizardWidgets::AddCaptionAndValue(facts, 1, QStringLiteral("Export range:"), QStringLiteral("lblExportRange"));
    FlblRecordCount = TWizardWidgets::AddCaptionAndValue(facts, 2, QStringLiteral("Total records to export:"),
                                                         QStringLiteral("lblRecordCount"));
    facts->setColumnStretch(1, 1);
    exporting->addLayout(facts);
    FchkViewFile = new QCheckBox(QStringLiteral("&View the target file after export is complete"));
    FchkViewFile->setObjectName(QStringLiteral("chkViewFile"));
    exporting->addWidget(FchkViewFile);
    TWizardWidgets::AddRunProgress(exporting, QStringLiteral("Please wait while the application exports data..."),
                                   QStringLiteral("pbExport"), FlblPrompt, FpbExport);
    FSteps->addWidget(FpnlExportingStep);

    // the buttons
    FbtnBack = TWizardWidgets::Button(QStringLiteral("< &Back"), QStringLiteral("btnBack"));
    FbtnNext = TWizardWidgets::Button(QStringLiteral("&Next >"), QStringLiteral("btnNext"));
    FbtnExport = TWizardWidgets::Button(QStringLiteral("&Export"), QStringLiteral("btnExport"));
    FbtnCancel = TWizardWidgets::Button(QStringLiteral("Cancel"), QStringLiteral("btnCancel"));
    layout->addLayout(TWizardWidgets::ButtonRow({FbtnBack, FbtnNext, FbtnExport, FbtnCancel}));

    // Both format buttons share one slot. It need not know which was clicked, since FileTypeHelper
    // reads the checked state whenever a format is needed.
    TUIUtils::ConnectGuarded(FrbExportToCSV, &QRadioButton::clicked, this, &TExportForm::rbExportToCSVClick);
    TUIUtils::ConnectGuarded(FrbExportToHtml, &QRadioButton::clicked, this, &TExportForm::rbExportToCSVClick);
    TUIUtils::ConnectGuarded(FbtnBrowse, &QPushButton::clicked, this, &TExportForm::btnBrowseClick);
    TUIUtils::ConnectGuarded(FbtnBack, &QPushButton::clicked, this, &TExportForm::btnBackClick);
    TUIUtils::ConnectGuarded(FbtnNext, &QPushButton::clicked, this, &TExportForm::btnNextClick);
    TUIUtils::ConnectGuarded(FbtnExport, &QPushButton::clicked, this, &TExportForm::actStartExportExecute);
    TUIUtils::ConnectGuarded(FbtnCancel, &QPushButton::clicked, this, &TExportForm::btnCancelClick);

    // FInfoClass may be null for an unknown type, so it is tested here and wherever else the form
    // uses it.
    const QString plural = FInfoClass ? FInfoClass->InfoTypePluralName() : QString();
    setWindowTitle(Format(TXoRSStore::Sole()->ExportInfoCaptionFmt(), plural));
    // Takes the five range options, so it is created after them. InitStep and the export later ask
    // it for the chosen range and the grid settings.
    FInfoRecordRangeSelectionController = std::make_unique<TInfoRecordRangeSelectionController>(
        FrbCurrentView, FrbSelected, FrbCurrentFolder, FrbFolderAndSubs, FrbAll, AInfoTypeID, ACurrFolderID, ADataSet,
        AGridViewSetting, ASelectedIDs);
    // Needs the stacked panels and the wizard buttons, so it comes after all of them have been
    // created.
    ShowStep(TExportStep::esGeneral);
    resize(sizeHint().expandedTo(QSize(440, 360)));
}

TExportForm::~TExportForm() = default;

bool TExportForm::Execute(int32_t AInfoTypeID, const QString& ATitle, QWidget* AOwner,
                          const TIntegerDynArray& ASelectedIDs, TGridViewSetting* AGridViewSetting,
                          TInfoViewDataSet* ADataSet, int32_t ACurrFolderID)
{
    std::unique_ptr<TExportForm> form(TqvBaseForm::Create<TExportForm>(
        TUIUtils::GetOwner(AOwner), AInfoTypeID, ATitle, ASelectedIDs, AGridViewSetting, ADataSet, ACurrFolderID));
    // True means that an export ran to its end and the window was then closed. Cancelling, or
    // aborting a running export, gives false.
    return form->ShowModal() == mrOk;
}

bool TExportForm::CanWriteTarget(const QString& AFileName)
{
    if (AFileName.isEmpty())
        return false;
    const QFileInfo info(AFileName);
    // An existing target must be a plain file that can be written; a folder of that name is
    // refused. For a new file its folder must already exist and be writable, as none is created
    // here.
    if (info.exists())
        return info.isFile() && TFileUtils::CanWriteFile(AFileName);
    const QFileInfo folder(info.absolutePath());
    return folder.isDir() && folder.isWritable();
}

int TExportForm::RangeRecordCount() const
{
    // Answers 0 until the exporting step has fetched a data set, and also when the fetched object
    // holds none.
    return FToBeExportedDataSet && FToBeExportedDataSet->DataSet() ? FToBeExportedDataSet->DataSet()->RecordCount() : 0;
}

QString TExportForm::ReportTitle() const
{
    if (!FTitle.isEmpty())
        return FTitle;
    if (!FInfoClass)
        return QString();
    // A title given by the caller wins over this. Otherwise 0 or 1 records give the singular type
    // name, and 2 or more the plural.
    const int count = RangeRecordCount();
    return count < 2 ? FInfoClass->InfoTypeName() : FInfoClass->InfoTypePluralName();
}

const TExportFileTypeHelper& TExportForm::FileTypeHelper() const
{
    if (FrbExportToHtml->isChecked())
        return HtmlFileType;
    return CSVFileType;
}

const TExportStepHelper& TExportForm::StepHelper(TExportStep AStep) const
{
    if (AStep == TExportStep::esExporting)
        return ExportingStep;
    return GeneralStep;
}

void TExportForm::ShowStep(TExportStep AStep)
{
    // Back and Export belong to the exporting step, Next to the general one. InitStep runs last,
    // once the panel is current and the buttons are set.
    FCurrStep = AStep;
    FSteps->setCurrentWidget(StepHelper(AStep).GetStepPanel(*this));
    FbtnBack->setEnabled(AStep == TExportStep::esExporting);
    FbtnNext->setEnabled(AStep == TExportStep::esGeneral);
    FbtnExport->setEnabled(AStep == TExportStep::esExporting);
    StepHelper(AStep).InitStep(*this);
}

void TExportForm::UpdateIncludeCommentBox()
{
    // The box is offered for HTML alone, as the CSV writer is not given its state, and only when
    // the record type names a comment field.
    const bool hasComment = FInfoClass && !FInfoClass->GetCommentPlainTextFieldName().isEmpty();
    FchkIncludeComment->setVisible(FrbExportToHtml->isChecked() && hasComment);
}

void TExportForm::rbExportToCSVClick()
{
    // a file chosen for the other format no longer counts
    FedtExportToFile->clear();
    UpdateIncludeCommentBox();
}

void TExportForm::btnBrowseClick()
{
    std::unique_ptr<TqvSaveDialog> dialog(FileTypeHelper().CreateSaveDialog(this));
    // The current name is offered again as the starting point. Cancelling the dialog leaves the
    // box as it was.
    if (!FedtExportToFile->text().isEmpty())
        dialog->SetFileName(FedtExportToFile->text());
    if (dialog->Execute() && !dialog->FileName().isEmpty())
        FedtExportToFile->setText(dialog->FileName());
}

bool TExportForm::TakeTypedFile()
{
    // This dialog is created for the chosen format but not executed here; CheckTypedFileName takes
    // it along with the typed text.
    const std::unique_ptr<TqvSaveDialog> chooser(FileTypeHelper().CreateSaveDialog(this));
    const QString file = TWizardWidgets::CheckTypedFileName(*chooser, FedtExportToFile->text(), this);
    // An empty answer means that the name was not accepted. The focus returns to the box and
    // CheckData passes the false on, which stops Next.
    if (file.isEmpty()) {
        FedtExportToFile->setFocus();
        return false;
    }
    // Puts the checked name in the box, which may differ from the typed one, and clears the
    // modified flag so that the next CheckData accepts it as it is.
    FedtExportToFile->setText(file);
    return true;
}

void TExportForm::btnBackClick()
{
    if (FCurrStep == TExportStep::esExporting && !FExporting)
        ShowStep(TExportStep::esGeneral);
}

void TExportForm::btnNextClick()
{
    if (FCurrStep != TExportStep::esGeneral || !StepHelper(FCurrStep).CheckData(*this))
        return;
    ShowStep(TExportStep::esExporting);
}

void TExportForm::DoExportProgress(int APosition, int AMaxPosition, bool& AAbort)
{
    // The maximum is kept at 1 or more, because a Qt progress bar with a range of 0 to 0 shows a
    // busy animation. The value is capped because the bar ignores one out of range: position 5 of
    // 0 gives a maximum of 1 and a value of 1.
    FpbExport->setMaximum(AMaxPosition <= 0 ? 1 : AMaxPosition);
    FpbExport->setValue(qMin(APosition, FpbExport->maximum()));
    // Lets the bar repaint and the Cancel button and close box work during the export. Their
    // handlers run inside this call, so the abort flag is read after it and a click counts at
    // once.
    QCoreApplication::processEvents();
    AAbort = FAbortExporting;
}

void TExportForm::actStartExportExecute()
{
    // Events are pumped during the export, so this slot could be entered again while it runs;
    // FExporting stops that. FFinished stops a second export from the same window.
    if (FCurrStep != TExportStep::esExporting || FExporting || FFinished)
        return;
    const QString file = FedtExportToFile->text();
    TXoRSStore* t = TXoRSStore::Sole();
    // Tested before any state changes, so after the message the wizard is still on this step and
    // the user can go back and choose another file.
    if (!CanWriteTarget(file)) {
        TMsgBoxUtils::ShowInfo(Format(t->CannotReplaceOpenedFileFmt(), file), this);
        return;
    }
    FExporting = true;
    FAbortExporting = false;
    FlblPrompt->setText(QStringLiteral("Please wait while the application exports data..."));
    FlblPrompt->setVisible(true);
    FpbExport->setValue(0);
    FpbExport->setVisible(true);
    // Cancel is left out because it is the way to abort. These controls are not enabled again
    // here: the window either closes or keeps just its Close button.
    for (QWidget* control : {static_cast<QWidget*>(FbtnBack), static_cast<QWidget*>(FbtnNext),
                             static_cast<QWidget*>(FbtnExport), static_cast<QWidget*>(FchkViewFile)})
        control->setEnabled(false);

    bool finished = false;
    {
        const TWaitCursor busy;
        // Clears FExporting when the block is left, by an exception too. Otherwise Cancel and the
        // close box would keep asking about an export that is no longer running.
        struct TEndExporting {
            bool& Flag;
            ~TEndExporting() { Flag = false; }
        } endExporting{FExporting};
        TGridViewSetting* grid = FInfoRecordRangeSelectionController->GetGridViewSetting();
        TExportableFieldInfoDynArray fields;
        TExportableFieldInfoProvider(FInfoTypeID).GetExportableFieldInfos(grid, fields);
        // Owned by this block, so the writer is destroyed before the file is opened for viewing
        // below.
        std::unique_ptr<IExportFileWriter> writer = FileTypeHelper().CreateFileWriter(*this);
        TExportFieldFormatter formatter(FInfoClass ? FInfoClass->GetTableName() : QString());
        // Without a data set nothing is exported and finished stays false, which closes the window
        // as cancelled.
        if (FToBeExportedDataSet && FToBeExportedDataSet->DataSet())
            finished = TExporter::Execute(
                FInfoTypeID, FInfoClass ? FInfoClass->ClassName() : QString(), *FToBeExportedDataSet->DataSet(),
                [this](int APosition, int AMaxPosition, bool& AAbort) {
                    DoExportProgress(APosition, AMaxPosition, AAbort);
                },
                formatter, *writer, fields, grid);
    }
    // An export that did not finish, for instance after an abort, closes the window at once with
    // mrCancel, so Execute answers false.
    if (!finished) {
        done(mrCancel);
        return;
    }
    // Set before the window can be closed by the user: from here on Cancel, Esc and the close box
    // all end with mrOk.
    FFinished = true;
    FlblPrompt->setText(Format(t->ExportSuccessPromptFmt(), RangeRecordCount()));
    if (FchkViewFile->isChecked())
        TShellUtils::OpenFile(file);
    FbtnCancel->setText(QStringLiteral("&Close"));
}

bool TExportForm::QueryAbort()
{
    // Asked from within the progress callback's event processing, so the export stands still until
    // the user answers.
    return TMsgBoxUtils::ShowYesNo(TXoRSStore::Sole()->QueryAbortExport(), TMsgBoxResult::mbrYes, this);
}

void TExportForm::btnCancelClick()
{
    // A running export is not ended here. The flag is handed to the exporter by DoExportProgress,
    // and the window closes when actStartExportExecute gets control back.
    if (FExporting) {
        if (QueryAbort())
            FAbortExporting = true;
        return;
    }
    done(FFinished ? mrOk : mrCancel);
}

// Going through btnCancelClick keeps Esc from closing the window during an export. That method
// must end with done, since calling reject from there would loop.
void TExportForm::reject()
{
    // Esc: as the Cancel button
    btnCancelClick();
}

void TExportForm::closeEvent(QCloseEvent* AEvent)
{
    if (FExporting) {
        // the close box never closes the window while exporting
        if (QueryAbort())
            FAbortExporting = true;
        // Ignoring the event keeps the window open even after a yes, because the export further up
        // the call stack still uses the form.
        AEvent->ignore();
        return;
    }
    AEvent->accept();
    // Gives the same result as the Cancel button, so Execute answers alike whichever way the
    // window is closed.
    done(FFinished ? mrOk : mrCancel);
}

#include "moc_ExportFrm.cpp"
