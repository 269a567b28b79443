#pragma once

// The export wizard: records of one kind to a CSV or HTML file in two steps:
// the format, the file and the range of records; then the run, with progress
// and a cancel that asks first. A file another program holds is refused
// before anything is written, and a cancelled run leaves no new file.

#include "Exporter.h"
#include "ImportExportFieldInfo.h"
#include "InfoViewDataSet.h"
#include "qvBaseFrm.h"

#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QWidget;
class TExportForm;
class TInfoRecordRangeSelectionController;
class TqvSaveDialog;

enum class TExportStep { esGeneral, esExporting };

// What each step does when it is left forward (CheckData) and shown (InitStep).
class TExportStepHelper {
public:
    virtual ~TExportStepHelper() = default;
    virtual QWidget* GetStepPanel(TExportForm& AForm) const = 0;
    virtual bool CheckData(TExportForm&) const { return true; }
    virtual void InitStep(TExportForm&) const {}
};

class TExportGeneralStepHelper : public TExportStepHelper {
public:
    QWidget* GetStepPanel(TExportForm& AForm) const override;
    bool CheckData(TExportForm& AForm) const override;
};

class TExportExportingStepHelper : public TExportStepHelper {
public:
    QWidget* GetStepPanel(TExportForm& AForm) const override;
    void InitStep(TExportForm& AForm) const override;
};

// The save dialog and the writer of each format.
class TExportFileTypeHelper {
public:
    virtual ~TExportFileTypeHelper() = default;
    virtual TqvSaveDialog* CreateSaveDialog(QObject* AOwner) const = 0;
    virtual std::unique_ptr<IExportFileWriter> CreateFileWriter(TExportForm& AForm) const = 0;
};

class TExportCSVFileTypeHelper : public TExportFileTypeHelper {
public:
    TqvSaveDialog* CreateSaveDialog(QObject* AOwner) const override;
    std::unique_ptr<IExportFileWriter> CreateFileWriter(TExportForm& AForm) const override;
};

class TExportHtmlFileTypeHelper : public TExportFileTypeHelper {
public:
    TqvSaveDialog* CreateSaveDialog(QObject* AOwner) const override;
    std::unique_ptr<IExportFileWriter> CreateFileWriter(TExportForm& AForm) const override;
};

class TExportForm : public TqvBaseForm {
    Q_OBJECT
public:
    TExportForm(QWidget* AOwner, int32_t AInfoTypeID, const QString& ATitle, const TIntegerDynArray& ASelectedIDs,
                TGridViewSetting* AGridViewSetting, TInfoViewDataSet* ADataSet, int32_t ACurrFolderID);
    ~TExportForm() override;

    // Shows the wizard modally (owner AOwner, else the active form); true when
    // an export finished.
    static bool Execute(int32_t AInfoTypeID, const QString& ATitle, QWidget* AOwner,
                        const TIntegerDynArray& ASelectedIDs, TGridViewSetting* AGridViewSetting,
                        TInfoViewDataSet* ADataSet, int32_t ACurrFolderID);

    // Whether the target may be written: an existing file that can be opened
    // for writing, or a missing one in a folder that lets write. Creates
    // nothing.
    static bool CanWriteTarget(const QString& AFileName);

    TExportStep CurrStep() const { return FCurrStep; }
    bool Exporting() const { return FExporting; }
    // The title the HTML file gets: the page's title, else the kind's singular
    // name for fewer than 2 records, else its plural name.
    QString ReportTitle() const;
    // The number of records in the chosen range (known from the second step).
    int RangeRecordCount() const;
    const TExportFileTypeHelper& FileTypeHelper() const;

    // ---- Commands
    void btnBackClick();
    void btnNextClick();
    void actStartExportExecute();
    void btnCancelClick();
    void btnBrowseClick();
    void rbExportToCSVClick();
    // Takes the name typed into the file box as the chooser's answer (see
    // TWizardWidgets::CheckTypedFileName): false, after telling the user, when
    // it is refused, and the box keeps it.
    bool TakeTypedFile();

    // The controls, for tests and the end-to-end run.
    QRadioButton* rbExportToCSV() const { return FrbExportToCSV; }
    QRadioButton* rbExportToHtml() const { return FrbExportToHtml; }
    QLineEdit* edtExportToFile() const { return FedtExportToFile; }
    QCheckBox* chkIncludeComment() const { return FchkIncludeComment; }
    QRadioButton* rbCurrentView() const { return FrbCurrentView; }
    QRadioButton* rbSelected() const { return FrbSelected; }
    QRadioButton* rbCurrentFolder() const { return FrbCurrentFolder; }
    QRadioButton* rbFolderAndSubs() const { return FrbFolderAndSubs; }
    QRadioButton* rbAll() const { return FrbAll; }
    QWidget* pnlGeneralStep() const { return FpnlGeneralStep; }
    QWidget* pnlExportingStep() const { return FpnlExportingStep; }
    QLabel* lblExportToFile() const { return FlblExportToFile; }
    QLabel* lblExportRange() const { return FlblExportRange; }
    QLabel* lblRecordCount() const { return FlblRecordCount; }
    QLabel* lblPrompt() const { return FlblPrompt; }
    QProgressBar* pbExport() const { return FpbExport; }
    QCheckBox* chkViewFile() const { return FchkViewFile; }
    QPushButton* btnBack() const { return FbtnBack; }
    QPushButton* btnNext() const { return FbtnNext; }
    QPushButton* btnExport() const { return FbtnExport; }
    QPushButton* btnCancel() const { return FbtnCancel; }

protected:
    void closeEvent(QCloseEvent* AEvent) override;
    void reject() override;

private:
    friend class TExportGeneralStepHelper;
    friend class TExportExportingStepHelper;
    friend class TExportHtmlFileTypeHelper;
    const TExportStepHelper& StepHelper(TExportStep AStep) const;
    void ShowStep(TExportStep AStep);
    void UpdateIncludeCommentBox();
    void DoExportProgress(int APosition, int AMaxPosition, bool& AAbort);
    // During a run: asks whether to cancel; true when the user said Yes.
    bool QueryAbort();

    TInfoClass FInfoClass = nullptr;
    int32_t FInfoTypeID;
    QString FTitle;
    TInfoViewDataSet* FToBeExportedDataSet = nullptr;
    TExportStep FCurrStep = TExportStep::esGeneral;
    std::unique_ptr<TInfoRecordRangeSelectionController> FInfoRecordRangeSelectionController;
    bool FExporting = false;
    bool FAbortExporting = false;
    bool FFinished = false;

    QRadioButton* FrbExportToCSV;
    QRadioButton* FrbExportToHtml;
    QLineEdit* FedtExportToFile;
    QPushButton* FbtnBrowse;
    QCheckBox* FchkIncludeComment;
    QRadioButton* FrbCurrentView;
    QRadioButton* FrbSelected;
    QRadioButton* FrbCurrentFolder;
    QRadioButton* FrbFolderAndSubs;
    QRadioButton* FrbAll;
    QStackedWidget* FSteps;
    QWidget* FpnlGeneralStep;
    QWidget* FpnlExportingStep;
    QLabel* FlblExportToFile;
    QLabel* FlblExportRange;
    QLabel* FlblRecordCount;
    QLabel* FlblPrompt;
    QProgressBar* FpbExport;
    QCheckBox* FchkViewFile;
    QPushButton* FbtnBack;
    QPushButton* FbtnNext;
    QPushButton* FbtnExport;
    QPushButton* FbtnCancel;
};
