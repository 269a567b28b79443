#pragma once

// The import wizard: records of one kind from a CSV file in three steps: the
// kind, the file and the target group; which file column goes into which
// field (a TImportFieldMappingModel, which the list shows, the target list
// and the menu edit and the run takes); the run, with progress and a cancel
// that asks first. The run goes in
// steps on the main thread, so the window stays alive; a cancelled run leaves
// nothing behind and teaches no rules. The rules of a finished run are kept.

#include "ImportExportFieldInfo.h"
#include "ImportIntf.h"
#include "qvBaseFrm.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTreeView;
class QTreeWidget;
class QWidget;
class TImportFieldMappingModel;
class TImportFieldMatchRuleManager;
class TImportForm;
class TqvOpenDialog;

enum class TImportStep { isGeneral, isFieldMapping, isImporting };

// What each step does when it is left forward (CheckData) and shown (InitStep).
class TImportStepHelper {
public:
    virtual ~TImportStepHelper() = default;
    virtual QWidget* GetStepPanel(TImportForm& AForm) const = 0;
    virtual bool CheckData(TImportForm&) const { return true; }
    virtual void InitStep(TImportForm&) const {}
};

class TImportGeneralStepHelper : public TImportStepHelper {
public:
    QWidget* GetStepPanel(TImportForm& AForm) const override;
    // Without an existing file the chooser opens; still none stops the move.
    bool CheckData(TImportForm& AForm) const override;
};

class TImportFieldMappingStepHelper : public TImportStepHelper {
public:
    QWidget* GetStepPanel(TImportForm& AForm) const override;
    // At least one column must have a target.
    bool CheckData(TImportForm& AForm) const override;
};

class TImportImportingStepHelper : public TImportStepHelper {
public:
    QWidget* GetStepPanel(TImportForm& AForm) const override;
    void InitStep(TImportForm& AForm) const override;
};

// The chooser, the reader and the automatic mapping of a kind of file.
class TImportFileTypeHelper {
public:
    virtual ~TImportFileTypeHelper() = default;
    virtual TqvOpenDialog* CreateOpenDialog(QObject* AOwner) const = 0;
    virtual IImportDataProviderPtr CreateDataProvider(const QString& AFileName) const = 0;
    virtual IImportFieldMappingPtr CreateFieldMapping(const IImportDataProvider& AProvider,
                                                      IImportFieldMatchRule& AMatchRule,
                                                      const TFieldNameDisplayNamePairDynArray& ATargets) const = 0;
    // Whether the file can be read and holds at least one column and one
    // record. When the reader refuses the file for its form (a line too
    // wide), AReason says why; otherwise it is left empty.
    virtual bool IsValidFile(const QString& AFileName, QString& AReason) const = 0;
    virtual QString GetFileTypeName() const = 0;
};

class TImportCSVFileTypeHelper : public TImportFileTypeHelper {
public:
    TqvOpenDialog* CreateOpenDialog(QObject* AOwner) const override;
    IImportDataProviderPtr CreateDataProvider(const QString& AFileName) const override;
    IImportFieldMappingPtr CreateFieldMapping(const IImportDataProvider& AProvider, IImportFieldMatchRule& AMatchRule,
                                              const TFieldNameDisplayNamePairDynArray& ATargets) const override;
    bool IsValidFile(const QString& AFileName, QString& AReason) const override;
    QString GetFileTypeName() const override;
};

class TImportForm : public TqvBaseForm {
    Q_OBJECT
public:
    TImportForm(QWidget* AOwner, int32_t AInfoTypeID, int32_t ADefaultFolderID);
    ~TImportForm() override;

    // Shows the wizard modally (owner AOwner, else the active form) with the
    // kind and group preselected; true when an import finished, and then
    // AInfoTypeID is the kind that was imported (the user may choose another).
    static bool Execute(int32_t& AInfoTypeID, int32_t ADefaultFolderID, QWidget* AOwner);

    int32_t InfoTypeID() const { return FInfoTypeID; }
    TImportStep CurrStep() const { return FCurrStep; }
    bool Importing() const { return FImporting; }
    // The group the records go to: the selected node's folder (NullID for none).
    int32_t SelectedFolderID() const;
    const IImportDataProviderPtr& DataProvider() const { return FDataProvider; }
    const IImportFieldMappingPtr& FieldMapping() const { return FFieldMapping; }
    const TFieldNameDisplayNamePairDynArray& ImportableFieldInfos() const { return FImportableFieldInfos; }
    // What the last run did (valid after a finished import).
    int ImportedCount() const { return FImportedCount; }
    int SkippedCount() const { return FSkippedCount; }

    // Chooses the kind (and the group to select; NullID for the kind's default).
    void ChooseInfoType(int32_t AInfoTypeID, int32_t AFolderID);
    // Sets the target field of a mapping row (empty or a name that is no target: none).
    void SetRowTarget(int ARow, const QString& ATargetFieldName);

    // ---- Commands
    void actPrevStepExecute();
    void actNextStepExecute();
    void actStartImportExecute();
    void actCancelExecute();
    void actBrowseFileExecute();
    void actRestoreFieldMappingAsDefaultExecute();
    // Takes the name typed into the file box as the chooser's answer (see
    // TWizardWidgets::CheckTypedFileName) and reads it as a chosen file:
    // false, after telling the user, when it is refused, and the box keeps it.
    bool TakeTypedFile();

    // The controls, for tests and the end-to-end run.
    QComboBox* cbInfoType() const { return FcbInfoType; }
    QLineEdit* edtImportFile() const { return FedtImportFile; }
    QTreeWidget* tvFolderList() const { return FtvFolderList; }
    QCheckBox* cbPrivate() const { return FcbPrivate; }
    QTreeView* lvFieldMapping() const { return FlvFieldMapping; }
    TImportFieldMappingModel* FieldMappingModel() const { return FFieldMappingModel; }
    QLabel* lblSourceField() const { return FlblSourceField; }
    QComboBox* cbTargetFieldList() const { return FcbTargetFieldList; }
    QMenu* pmFieldMapping() const { return FpmFieldMapping; }
    QWidget* pnlGeneralStep() const { return FpnlGeneralStep; }
    QWidget* pnlFieldMappingStep() const { return FpnlFieldMappingStep; }
    QWidget* pnlImportingStep() const { return FpnlImportingStep; }
    QLabel* lblImportFrom() const { return FlblImportFrom; }
    QLabel* lblImportTo() const { return FlblImportTo; }
    QLabel* lblRecordCount() const { return FlblRecordCount; }
    QLabel* lblPrompt() const { return FlblPrompt; }
    QProgressBar* pbProgress() const { return FpbProgress; }
    QPushButton* btnPrevStep() const { return FbtnPrevStep; }
    QPushButton* btnNextStep() const { return FbtnNextStep; }
    QPushButton* btnStartImport() const { return FbtnStartImport; }
    QPushButton* btnCancel() const { return FbtnCancel; }

protected:
    void closeEvent(QCloseEvent* AEvent) override;
    void reject() override;

private:
    const TImportStepHelper& StepHelper(TImportStep AStep) const;
    const TImportFileTypeHelper& FileTypeHelper() const;
    void ShowStep(TImportStep AStep);
    void FillFolderTree(int32_t AFolderID);
    // Reads the file anew and proposes the mapping.
    void LoadFile();
    // A chosen or typed file: refused with a message when it cannot be
    // imported, else put into the file box and read.
    bool TakeFile(const QString& AFileName);
    // The mapping list's current row; -1 for none.
    int CurrentMappingRow() const;
    void lvFieldMappingSelectionChanged();
    void cbTargetFieldListChanged(int AIndex);
    void pmFieldMappingAboutToShow();
    void pmFieldMappingTriggered(QAction* AAction);
    void DoImportProgress(int APosition, int AMaxPosition, bool& AAbort);
    // During a run: asks whether to cancel (once while a cancel is pending).
    void RequestAbort();

    int32_t FInfoTypeID = 0;
    int32_t FDefaultFolderID;
    IImportDataProviderPtr FDataProvider;
    IImportFieldMappingPtr FFieldMapping;
    std::unique_ptr<TImportFieldMatchRuleManager> FFieldMatchRuleManager;
    TFieldNameDisplayNamePairDynArray FImportableFieldInfos;
    TImportStep FCurrStep = TImportStep::isGeneral;
    bool FImporting = false;
    bool FAbortImporting = false;
    bool FFinished = false;
    bool FFillingInfoTypes = false;
    bool FShowingRow = false;
    int FImportedCount = 0;
    int FSkippedCount = 0;

    QStackedWidget* FSteps;
    QWidget* FpnlGeneralStep;
    QWidget* FpnlFieldMappingStep;
    QWidget* FpnlImportingStep;
    QComboBox* FcbInfoType;
    QLineEdit* FedtImportFile;
    QPushButton* FbtnBrowseFile;
    QComboBox* FcbFileType;
    QTreeWidget* FtvFolderList;
    QCheckBox* FcbPrivate;
    QTreeView* FlvFieldMapping;
    TImportFieldMappingModel* FFieldMappingModel;
    QLabel* FlblSourceField;
    QComboBox* FcbTargetFieldList;
    QPushButton* FbtnRestoreFieldMappingAsDefault;
    QMenu* FpmFieldMapping;
    QLabel* FlblImportFrom;
    QLabel* FlblImportTo;
    QLabel* FlblRecordCount;
    QLabel* FlblPrompt;
    QProgressBar* FpbProgress;
    QPushButton* FbtnPrevStep;
    QPushButton* FbtnNextStep;
    QPushButton* FbtnStartImport;
    QPushButton* FbtnCancel;
};
