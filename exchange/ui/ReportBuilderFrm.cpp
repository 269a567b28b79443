/*
 * Lets the user pick a range of records, writes them to an HTML file and has the print system load
 * it. btnOKClick does the export on the UI thread and calls Navigate; the print system's ready
 * call then ends the dialog. The export fills the first half of the progress bar and the print
 * system the second. While FBuildingReport is set, Cancel, Esc and the close box merely ask and
 * set FAbortBuildingReport, which is looked at after the export and again when the document is
 * ready. Execute returns the file's path on success and an empty string otherwise.
 */
#include "ReportBuilderFrm.h"

#include "AppInfo.h"
#include "ExportFieldFormatter.h"
#include "ExportableFieldInfoProvider.h"
#include "Exporter.h"
#include "Format.h"
#include "HtmlFileWriter.h"
#include "InfoRecordRangeSelectionController.h"
#include "InfoTypes.h"
#include "qvWaitCursor.h"
#include "XoMultiLang.h"
#include "qvHtmlPrintSystem.h"
#include "qvMsgBoxUtils.h"
#include "qvUIUtils.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

TReportBuilderForm::TReportBuilderForm(QWidget* AOwner, THtmlPrintSystem* APrintSystem, int32_t AInfoTypeID,
                                       const TIntegerDynArray& ASelectedIDs, TGridViewSetting* AGridViewSetting,
                                       TInfoViewDataSet* ADataSet, int32_t ACurrFolderID, const QString& ATitle)
    : TqvBaseForm(AOwner), FPrintSystem(APrintSystem), FInfoClass(TInfoTypeMgr::GetInfoClass(AInfoTypeID)),
      FInfoTypeID(AInfoTypeID), FTitle(ATitle)
{
    setObjectName(QStringLiteral("ReportBuilderForm"));
    auto* layout = new QVBoxLayout(this);
    FpcReport = new QTabWidget;
    FpcReport->setObjectName(QStringLiteral("pcReport"));
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("tsRange"));
    auto* tabLayout = new QVBoxLayout(tab);
    auto* rangeCaption = new QLabel(QStringLiteral("Print range:"));
    rangeCaption->setObjectName(QStringLiteral("lblPrintRange"));
    tabLayout->addWidget(rangeCaption);
    FrbCurrentView = new QRadioButton(QStringLiteral("All records in current &view"));
    FrbSelected = new QRadioButton(QStringLiteral("&Selected records in current view"));
    FrbCurrentFolder = new QRadioButton(QStringLiteral("All records in current &group"));
    FrbFolderAndSubs = new QRadioButton(QStringLiteral("All records in current group and all s&ub groups"));
    FrbAll = new QRadioButton;
    // These names are matched to the buttons by position, so both lists must keep the same order
    // and length.
    const char* rangeNames[] = {"rbCurrentView", "rbSelected", "rbCurrentFolder", "rbFolderAndSubs", "rbAll"};
    int i = 0;
    for (QRadioButton* option : {FrbCurrentView, FrbSelected, FrbCurrentFolder, FrbFolderAndSubs, FrbAll}) {
        option->setObjectName(QLatin1String(rangeNames[i++]));
        tabLayout->addWidget(option);
    }
    tabLayout->addStretch();
    const QString plural = FInfoClass ? FInfoClass->InfoTypePluralName() : QString();
    FpcReport->addTab(tab, plural);
    layout->addWidget(FpcReport);

    FpbReport = new QProgressBar;
    FpbReport->setObjectName(QStringLiteral("pbReport"));
    FpbReport->setRange(0, 100);
    FpbReport->setValue(0);
    FpbReport->setVisible(false);
    layout->addWidget(FpbReport);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    FbtnOK = new QPushButton(QStringLiteral("OK"));
    FbtnOK->setObjectName(QStringLiteral("btnOK"));
    FbtnOK->setDefault(true);
    FbtnCancel = new QPushButton(QStringLiteral("Cancel"));
    FbtnCancel->setObjectName(QStringLiteral("btnCancel"));
    FbtnCancel->setAutoDefault(false);
    buttons->addWidget(FbtnOK);
    buttons->addWidget(FbtnCancel);
    layout->addLayout(buttons);
    TUIUtils::ConnectGuarded(FbtnOK, &QPushButton::clicked, this, &TReportBuilderForm::btnOKClick);
    TUIUtils::ConnectGuarded(FbtnCancel, &QPushButton::clicked, this, &TReportBuilderForm::btnCancelClick);

    setWindowTitle(Format(TXoRSStore::Sole()->BuildInfoReportCaptionFmt(),
                          FInfoClass ? FInfoClass->InfoTypeName() : QString()));
    FHtmlFile = ReportFileOf(AInfoTypeID);
    // The form itself is the key of both listeners, which lets the destructor remove them.
    if (FPrintSystem) {
        FPrintSystem->AddOnReadyListener(this, [this](THtmlPrintSystem*) { DoPrintSystemReady(); });
        FPrintSystem->AddOnProgressChangeListener(this, [this](THtmlPrintSystem*, int AProgress, int AProgressMax) {
            DoPrintSystemProgress(AProgress, AProgressMax);
        });
    }
    // Created after the buttons, because its constructor enables them, checks the default one and
    // gives the all-records button its caption, which has no text until then.
    FInfoRecordRangeSelectionController = std::make_unique<TInfoRecordRangeSelectionController>(
        FrbCurrentView, FrbSelected, FrbCurrentFolder, FrbFolderAndSubs, FrbAll, AInfoTypeID, ACurrFolderID, ADataSet,
        AGridViewSetting, ASelectedIDs);
    resize(sizeHint().expandedTo(QSize(400, 300)));
}

TReportBuilderForm::~TReportBuilderForm()
{
    // The listeners capture this form, so the print system must not keep them once the form is
    // gone.
    if (FPrintSystem) {
        FPrintSystem->RemoveOnReadyListener(this);
        FPrintSystem->RemoveOnProgressChangeListener(this);
    }
}

QString TReportBuilderForm::Execute(THtmlPrintSystem* APrintSystem, int32_t AInfoTypeID, QWidget* AOwner,
                                    const TIntegerDynArray& ASelectedIDs, TGridViewSetting* AGridViewSetting,
                                    TInfoViewDataSet* ADataSet, int32_t ACurrFolderID, const QString& ATitle)
{
    std::unique_ptr<TReportBuilderForm> form(
        TqvBaseForm::Create<TReportBuilderForm>(TUIUtils::GetOwner(AOwner), APrintSystem, AInfoTypeID, ASelectedIDs,
                                                AGridViewSetting, ADataSet, ACurrFolderID, ATitle));
    // The path is copied into the result before the form is destroyed on return.
    if (form->ShowModal() == mrOk)
        return form->HtmlFile();
    return QString();
}

QString TReportBuilderForm::ReportFileOf(int32_t AInfoTypeID)
{
    TInfoClass infoClass = TInfoTypeMgr::GetInfoClass(AInfoTypeID);
    // The name depends on the kind alone, so a new report of a kind goes to the same file as the
    // last. A plural name of "Contacts" gives "Contacts.htm" in the report folder.
    return TAppInfo::ReportFilesPath() + (infoClass ? infoClass->InfoTypePluralName() : QString()) +
           QStringLiteral(".htm");
}

QString TReportBuilderForm::ReportTitle(int ARecordCount) const
{
    // A title given by the caller wins. Otherwise 0 or 1 records take the singular name of the
    // kind, and 2 or more the plural.
    if (!FTitle.isEmpty())
        return FTitle;
    if (!FInfoClass)
        return QString();
    return ARecordCount < 2 ? FInfoClass->InfoTypeName() : FInfoClass->InfoTypePluralName();
}

void TReportBuilderForm::btnOKClick()
{
    // The progress calls process events during the export, so a second click could arrive here
    // while the first is still running.
    if (FBuildingReport)
        return;
    FBuildingReport = true;
    FAbortBuildingReport = false;
    // The enabled states are noted before DisableAllOptions overwrites them; EndBuilding restores
    // them by position, so it must use the same button order.
    FOptionsEnabled.clear();
    for (QRadioButton* option : {FrbCurrentView, FrbSelected, FrbCurrentFolder, FrbFolderAndSubs, FrbAll})
        FOptionsEnabled << option->isEnabled();
    FInfoRecordRangeSelectionController->DisableAllOptions();
    FpbReport->setValue(0);
    FpbReport->setVisible(true);
    FbtnOK->setEnabled(false);
    // The exception is kept until the block below has ended, so that the error is handled after
    // the wait cursor object is gone and not under it.
    std::exception_ptr error;
    {
        const TWaitCursor busy;
        try {
            TInfoViewDataSet* range = FInfoRecordRangeSelectionController->GetSelectedRecordRangeDataSet();
            TGridViewSetting* grid = FInfoRecordRangeSelectionController->GetGridViewSetting();
            TExportableFieldInfoDynArray fields;
            TExportableFieldInfoProvider(FInfoTypeID).GetExportableFieldInfos(grid, fields);
            // A missing range counts as 0 records, which still gives the report a title.
            const int count = range && range->DataSet() ? range->DataSet()->RecordCount() : 0;
            THtmlFileWriter writer(FHtmlFile, false, ReportTitle(count), TAppInfo::ReportTemplateFile());
            TExportFieldFormatter formatter(FInfoClass ? FInfoClass->GetTableName() : QString());
            // Without a data set the writer still saves its file, so Navigate has a document to
            // load.
            if (range && range->DataSet())
                TExporter::Execute(
                    FInfoTypeID, FInfoClass ? FInfoClass->ClassName() : QString(), *range->DataSet(),
                    [this](int APosition, int AMaxPosition, bool& AAbort) {
                        DoExportProgress(APosition, AMaxPosition, AAbort);
                    },
                    formatter, writer, fields, grid);
            else
                writer.SaveToFile();
            // If the user confirmed an abort during the export, the document is not loaded, and
            // the dialog ends with mrCancel further down.
            if (!FAbortBuildingReport && FPrintSystem)
                FPrintSystem->Navigate(FHtmlFile);
        } catch (...) {
            error = std::current_exception();
        }
    }
    if (error) {
        TUIUtils::HandleException(error);
        // Called after the error has been handled, it makes the dialog usable again, so the user
        // can try another range.
        EndBuilding();
        return;
    }
    // Without a print system no ready call will come, so the dialog has to end here. In the normal
    // case it stays open, still marked as building, until DoPrintSystemReady.
    if (FAbortBuildingReport || !FPrintSystem)
        done(mrCancel);
}

void TReportBuilderForm::EndBuilding()
{
    FBuildingReport = false;
    FAbortBuildingReport = false;
    const QList<QRadioButton*> options{FrbCurrentView, FrbSelected, FrbCurrentFolder, FrbFolderAndSubs, FrbAll};
    // The second bound covers a list of saved states shorter than the list of buttons.
    for (qsizetype i = 0; i < options.size() && i < FOptionsEnabled.size(); ++i)
        options[i]->setEnabled(FOptionsEnabled[i]);
    FpbReport->setVisible(false);
    FpbReport->setValue(0);
    FbtnOK->setEnabled(true);
}

void TReportBuilderForm::DoExportProgress(int APosition, int AMaxPosition, bool& /*AAbort*/)
{
    const int half = FpbReport->maximum() / 2;
    // With a maximum of 100, half is 50, and record 30 of 120 gives 30 * 50 / 120 = 12. The 64-bit
    // product keeps large record counts from overflowing. A total of 0 or less goes straight to
    // the half mark.
    FpbReport->setValue(AMaxPosition <= 0 ? half : int(int64_t(APosition) * half / AMaxPosition));
    // The export runs on the UI thread, so without this the bar would not redraw and a click on
    // Cancel would not be noticed before the end.
    QCoreApplication::processEvents();
}

void TReportBuilderForm::DoPrintSystemProgress(int AProgress, int AProgressMax)
{
    const int half = FpbReport->maximum() / 2;
    // Continues from the half mark: 40 of 80 gives 50 + 40 * 50 / 80 = 75. A negative progress
    // counts as 0, and a total of 0 or less fills the bar.
    if (AProgressMax > 0)
        FpbReport->setValue(half + int(int64_t(qMax(AProgress, 0)) * half / AProgressMax));
    else
        FpbReport->setValue(FpbReport->maximum());
    QCoreApplication::processEvents();
}

void TReportBuilderForm::DoPrintSystemReady()
{
    // The listener is registered from the constructor on, so a document that becomes ready before
    // OK was pressed must not close the dialog.
    if (!FBuildingReport)
        return;
    FpbReport->setValue(FpbReport->maximum());
    // Paints at once, so the full bar is seen before the dialog closes.
    FpbReport->repaint();
    // closed from the event loop: the print system's other listeners hear
    // of the document first, in their order
    const bool aborted = FAbortBuildingReport;
    // The abort flag is copied now, so the result is settled when the call is queued. With this
    // form as context, Qt drops the call if the form is destroyed first.
    QMetaObject::invokeMethod(
        this, TUIUtils::Guarded([this, aborted] { done(aborted ? mrCancel : mrOk); }), Qt::QueuedConnection);
}

bool TReportBuilderForm::QueryAbort()
{
    return TMsgBoxUtils::ShowYesNo(TXoRSStore::Sole()->QueryAbortBuildReport(), TMsgBoxResult::mbrYes, this);
}

void TReportBuilderForm::btnCancelClick()
{
    // During a build the dialog must stay, since the export or the print system is still calling
    // into it. Answering no leaves the flag untouched and the build goes on.
    if (FBuildingReport) {
        if (QueryAbort())
            FAbortBuildingReport = true;
        return;
    }
    done(mrCancel);
}

// The inherited reject would close the dialog at once, even in the middle of a build.
void TReportBuilderForm::reject()
{
    // Esc: as the Cancel button
    btnCancelClick();
}

void TReportBuilderForm::closeEvent(QCloseEvent* AEvent)
{
    if (FBuildingReport) {
        // the close box never closes the window while building
        if (QueryAbort())
            FAbortBuildingReport = true;
        // The window stays open after either answer; a confirmed abort closes it later, when the
        // build reaches its next look at the flag.
        AEvent->ignore();
        return;
    }
    AEvent->accept();
    // Sets the result of the modal run, so that Execute returns an empty string.
    done(mrCancel);
}

#include "moc_ReportBuilderFrm.cpp"
