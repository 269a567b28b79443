#pragma once

// The report builder: the user chooses which records of a kind to print, the
// records are written by the HTML writer (without the comment column) into
// "<ReportFiles>/<Plural>.htm", which the HTML print system then loads. The
// dialog closes with success once the print system reports the document
// loaded; the main window's print or preview command prints it from there.
// The progress bar's first half is the writing, its second half the loading.

#include "InfoViewDataSet.h"
#include "qvBaseFrm.h"
#include "qvDomainBase.h"

#include <QPointer>

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TGridViewSetting;
class THtmlPrintSystem;
class TInfoRecordRangeSelectionController;

class TReportBuilderForm : public TqvBaseForm {
    Q_OBJECT
public:
    TReportBuilderForm(QWidget* AOwner, THtmlPrintSystem* APrintSystem, int32_t AInfoTypeID,
                       const TIntegerDynArray& ASelectedIDs, TGridViewSetting* AGridViewSetting,
                       TInfoViewDataSet* ADataSet, int32_t ACurrFolderID, const QString& ATitle);
    ~TReportBuilderForm() override;

    // Shows the dialog modally (owner AOwner, else the active form); the
    // report file's name when the report was written and loaded, else empty.
    static QString Execute(THtmlPrintSystem* APrintSystem, int32_t AInfoTypeID, QWidget* AOwner,
                           const TIntegerDynArray& ASelectedIDs, TGridViewSetting* AGridViewSetting,
                           TInfoViewDataSet* ADataSet, int32_t ACurrFolderID, const QString& ATitle);

    // "<ReportFiles>/<Plural>.htm" of the kind.
    static QString ReportFileOf(int32_t AInfoTypeID);

    QString HtmlFile() const { return FHtmlFile; }
    bool BuildingReport() const { return FBuildingReport; }
    bool AbortBuildingReport() const { return FAbortBuildingReport; }
    // The title the report gets: the page's, else the kind's singular name
    // for fewer than 2 records, else its plural name.
    QString ReportTitle(int ARecordCount) const;

    // ---- Commands
    void btnOKClick();
    void btnCancelClick();

    // The controls, for tests and the end-to-end run.
    QTabWidget* pcReport() const { return FpcReport; }
    QRadioButton* rbCurrentView() const { return FrbCurrentView; }
    QRadioButton* rbSelected() const { return FrbSelected; }
    QRadioButton* rbCurrentFolder() const { return FrbCurrentFolder; }
    QRadioButton* rbFolderAndSubs() const { return FrbFolderAndSubs; }
    QRadioButton* rbAll() const { return FrbAll; }
    QProgressBar* pbReport() const { return FpbReport; }
    QPushButton* btnOK() const { return FbtnOK; }
    QPushButton* btnCancel() const { return FbtnCancel; }

protected:
    void closeEvent(QCloseEvent* AEvent) override;
    void reject() override;

private:
    void DoExportProgress(int APosition, int AMaxPosition, bool& AAbort);
    void DoPrintSystemProgress(int AProgress, int AProgressMax);
    void DoPrintSystemReady();
    bool QueryAbort();
    // After a failed run: the dialog can be used again.
    void EndBuilding();

    // not owned; may go before the dialog
    QPointer<THtmlPrintSystem> FPrintSystem;
    TInfoClass FInfoClass = nullptr;
    int32_t FInfoTypeID;
    QString FTitle;
    QString FHtmlFile;
    std::unique_ptr<TInfoRecordRangeSelectionController> FInfoRecordRangeSelectionController;
    bool FBuildingReport = false;
    bool FAbortBuildingReport = false;
    // The range buttons' enabled states before a run.
    QList<bool> FOptionsEnabled;

    QTabWidget* FpcReport;
    QRadioButton* FrbCurrentView;
    QRadioButton* FrbSelected;
    QRadioButton* FrbCurrentFolder;
    QRadioButton* FrbFolderAndSubs;
    QRadioButton* FrbAll;
    QProgressBar* FpbReport;
    QPushButton* FbtnOK;
    QPushButton* FbtnCancel;
};
