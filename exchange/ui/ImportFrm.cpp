/*
 * Drives a three-page wizard that turns a CSV file into records of one information type. A chosen
 * or typed file goes through TakeFile, which checks it, and LoadFile, which builds the data
 * provider and the proposed mapping. The mapping model then holds the user's edits until
 * actStartImportExecute applies them and hands mapping and provider to TImporter. Small stateless
 * helpers supply the page, the leave check and the setup of each step, while all state lives in
 * the form. ChooseInfoType must run before any file is loaded, because it makes the targets and
 * match rules LoadFile uses. During a run, events are still processed, so the commands test
 * FImporting before they act.
 */
#include "ImportFrm.h"

#include "CSVFileReader.h"
#include "Exception.h"
#include "FolderUtilsUI.h"
#include "Format.h"
#include "ImportFieldMapping.h"
#include "ImportFieldMappingModel.h"
#include "ImportFieldMatchRule.h"
#include "ImportableFieldInfoProvider.h"
#include "Importer.h"
#include "InfoTypes.h"
#include "qvWaitCursor.h"
#include "XoDBFileBase.h"
#include "XoMultiLang.h"
#include "qvDialogFactory.h"
#include "qvFileUtils.h"
#include "qvMsgBoxUtils.h"
#include "qvMultiLangWidgets.h"
#include "qvTreeListUtils.h"
#include "WizardWidgets.h"
#include "qvUIUtils.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Both ends are included when ChooseInfoType fills the type box, and ids without a class are
// skipped. The first id is also the fallback for an unknown type, so it needs a registered class.
constexpr int32_t FirstInfoTypeID = 1;
constexpr int32_t LastInfoTypeID = 11;

// Shared by all forms: StepHelper and FileTypeHelper hand out references to these objects, so they
// must keep no per-form state and take what they need from the form passed in.
const TImportGeneralStepHelper GeneralStep;
const TImportFieldMappingStepHelper FieldMappingStep;
const TImportImportingStepHelper ImportingStep;
const TImportCSVFileTypeHelper CSVFileType;

bool IsExistingFile(const QString& AFileName)
{
    return !AFileName.isEmpty() && QFileInfo(AFileName).isFile();
}

// Looking at the top level is enough, since a deeper node can exist only below a top-level item
// that has children.
bool AnyNodeHasChildren(QTreeWidget* ATree)
{
    for (int i = 0; i < ATree->topLevelItemCount(); ++i)
        if (ATree->topLevelItem(i)->childCount() > 0)
            return true;
    return false;
}

// Walks the whole tree, not just the top level. The isValid test matters because an invalid
// QVariant converts to 0 and would match a folder id of 0.
QTreeWidgetItem* FindFolderNode(QTreeWidget* ATree, int32_t AFolderID)
{
    for (QTreeWidgetItemIterator it(ATree); *it; ++it) {
        const QVariant id = (*it)->data(0, TTreeViewUtils::IDRole);
        if (id.isValid() && id.toInt() == AFolderID && TFolderUtilsUI::IsCommonFolderNode(*it))
            return *it;
    }
    return nullptr;
}

} // namespace

// ---- Steps and file types -----------------------------------------------------------------------

QWidget* TImportGeneralStepHelper::GetStepPanel(TImportForm& AForm) const
{
    return AForm.pnlGeneralStep();
}

bool TImportGeneralStepHelper::CheckData(TImportForm& AForm) const
{
    // QLineEdit sets the modified flag when the user edits and clears it on setText, so the flag
    // tells a typed name from one TakeFile has already accepted. A box edited down to blanks falls
    // through to the chooser instead.
    QLineEdit* box = AForm.edtImportFile();
    if (box->isModified() && !box->text().trimmed().isEmpty())
        return AForm.TakeTypedFile() && AForm.DataProvider() && AForm.FieldMapping();
    if (!IsExistingFile(box->text()))
        AForm.actBrowseFileExecute();
    // Everything is tested again because the chooser reports nothing back: it may have been
    // cancelled or its file refused. The provider and mapping can also be null while the box names
    // an existing file, when an earlier LoadFile raised.
    return IsExistingFile(box->text()) && !box->isModified() && AForm.DataProvider() && AForm.FieldMapping();
}

QWidget* TImportFieldMappingStepHelper::GetStepPanel(TImportForm& AForm) const
{
    return AForm.pnlFieldMappingStep();
}

bool TImportFieldMappingStepHelper::CheckData(TImportForm& AForm) const
{
    // Asks the model, not the FieldMapping object, because the user's edits reach that object only
    // when the run starts.
    if (AForm.FieldMappingModel()->HasAnyTarget())
        return true;
    TMsgBoxUtils::ShowInfo(TXoRSStore::Sole()->HasNoFieldMapping(), &AForm);
    AForm.lvFieldMapping()->setFocus();
    return false;
}

QWidget* TImportImportingStepHelper::GetStepPanel(TImportForm& AForm) const
{
    return AForm.pnlImportingStep();
}

void TImportImportingStepHelper::InitStep(TImportForm& AForm) const
{
    // The labels are read from the controls each time the page is shown, so a group changed after
    // going back is picked up. ShowStep also brings the code here again after a failed run.
    AForm.lblImportFrom()->setText(QFileInfo(AForm.edtImportFile()->text()).fileName());
    QTreeWidgetItem* folder = AForm.tvFolderList()->currentItem();
    AForm.lblImportTo()->setText(folder ? folder->text(0) : QString());
    AForm.lblRecordCount()->setText(QString::number(AForm.DataProvider() ? AForm.DataProvider()->GetRecordCount() : 0));
}

TqvOpenDialog* TImportCSVFileTypeHelper::CreateOpenDialog(QObject* AOwner) const
{
    return TDialogFactory::CreateOpenCSVFileDialog(AOwner);
}

IImportDataProviderPtr TImportCSVFileTypeHelper::CreateDataProvider(const QString& AFileName) const
{
    return std::make_shared<TCSVFileReader>(AFileName);
}

IImportFieldMappingPtr
TImportCSVFileTypeHelper::CreateFieldMapping(const IImportDataProvider& AProvider, IImportFieldMatchRule& AMatchRule,
                                             const TFieldNameDisplayNamePairDynArray& ATargets) const
{
    // Names are collected in column order. LoadFile builds its list for the model the same way, so
    // a row of the list and an entry of the mapping refer to the same column.
    QStringList columns;
    for (int i = 0; i < AProvider.GetFieldCount(); ++i)
        columns << AProvider.GetFieldName(i);
    return std::make_shared<TImportTableDataFieldMapping>(columns, AMatchRule, ATargets);
}

bool TImportCSVFileTypeHelper::IsValidFile(const QString& AFileName, QString& AReason) const
{
    AReason.clear();
    // A trial reader is built just for the check and dropped again. Only EImportFileException
    // supplies a reason; another Exception, or a file without columns or records, gives false with
    // AReason empty, and TakeFile then shows its general message alone.
    try {
        const TCSVFileReader reader(AFileName);
        return reader.GetFieldCount() > 0 && reader.GetRecordCount() > 0;
    } catch (const EImportFileException& E) {
        AReason = E.Message();
        return false;
    } catch (const Exception&) {
        return false;
    }
}

QString TImportCSVFileTypeHelper::GetFileTypeName() const
{
    return TXoRSStore::Sole()->CSVFileTypeName();
}

// ---- The form -----------------------------------------------------------------------------------

TImportForm::TImportForm(QWidget* AOwner, int32_t AInfoTypeID, int32_t ADefaultFolderID)
    : TqvBaseForm(AOwner), FDefaultFolderID(ADefaultFolderID)
{
    setObjectName(QStringLiteral("ImportForm"));
    auto* layout = new QVBoxLayout(this);
    FSteps = new QStackedWidget(this);
    layout->addWidget(FSteps);

    // the general step
    FpnlGeneralStep = new QWidget;
    FpnlGeneralStep->setObjectName(QStringLiteral("pnlGeneralStep"));
    auto* general = new QGridLayout(FpnlGeneralStep);
    auto* infoTypeCaption = new QLabel(QStringLiteral("&Type of information to import:"));
    FcbInfoType = new QComboBox;
    FcbInfoType->setObjectName(QStringLiteral("cbInfoType"));
    infoTypeCaption->setBuddy(FcbInfoType);
    auto* fileCaption = new QLabel(QStringLiteral("Import &from (comma separated file):"));
    FedtImportFile = new QLineEdit;
    FedtImportFile->setObjectName(QStringLiteral("edtImportFile"));
    fileCaption->setBuddy(FedtImportFile);
    FbtnBrowseFile = new QPushButton(QStringLiteral("&..."));
    FbtnBrowseFile->setObjectName(QStringLiteral("btnBrowseFile"));
    FbtnBrowseFile->setFixedWidth(FbtnBrowseFile->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);
    FcbFileType = new QComboBox;
    FcbFileType->setObjectName(QStringLiteral("cbFileType"));
    FcbFileType->addItem(CSVFileType.GetFileTypeName());
    // Stays hidden, and its selection has no effect: FileTypeHelper returns the CSV helper without
    // reading this box.
    FcbFileType->setVisible(false);
    auto* folderCaption = new QLabel(QStringLiteral("Import t&o group:"));
    FtvFolderList = new QTreeWidget;
    FtvFolderList->setObjectName(QStringLiteral("tvFolderList"));
    FtvFolderList->setHeaderHidden(true);
    folderCaption->setBuddy(FtvFolderList);
    FcbPrivate = new QCheckBox(QStringLiteral("Set the imported records as &private"));
    FcbPrivate->setObjectName(QStringLiteral("cbPrivate"));
    general->addWidget(infoTypeCaption, 0, 0, 1, 2);
    general->addWidget(FcbInfoType, 1, 0, 1, 2);
    general->addWidget(fileCaption, 2, 0, 1, 2);
    general->addWidget(FedtImportFile, 3, 0);
    general->addWidget(FbtnBrowseFile, 3, 1);
    general->addWidget(FcbFileType, 4, 0, 1, 2);
    general->addWidget(folderCaption, 5, 0, 1, 2);
    general->addWidget(FtvFolderList, 6, 0, 1, 2);
    general->addWidget(FcbPrivate, 7, 0, 1, 2);
    general->setRowStretch(6, 1);
    FSteps->addWidget(FpnlGeneralStep);

    // the field-mapping step
    FpnlFieldMappingStep = new QWidget;
    FpnlFieldMappingStep->setObjectName(QStringLiteral("pnlFieldMappingStep"));
    auto* mapping = new QGridLayout(FpnlFieldMappingStep);
    auto* mappingCaption = new QLabel(QStringLiteral("Field &mapping:"));
    FlvFieldMapping = new QTreeView;
    FlvFieldMapping->setObjectName(QStringLiteral("lvFieldMapping"));
    // Parented to the form, because QTreeView does not take ownership of the model set on it.
    FFieldMappingModel = new TImportFieldMappingModel(this);
    FlvFieldMapping->setModel(FFieldMappingModel);
    MarkAsLanguageListView(FlvFieldMapping);
    FlvFieldMapping->setRootIsDecorated(false);
    FlvFieldMapping->setSelectionBehavior(QAbstractItemView::SelectRows);
    FlvFieldMapping->setSelectionMode(QAbstractItemView::SingleSelection);
    FlvFieldMapping->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FlvFieldMapping->setAlternatingRowColors(true);
    FlvFieldMapping->header()->setSectionsClickable(false);
    FlvFieldMapping->header()->setStretchLastSection(true);
    FlvFieldMapping->setColumnWidth(0, 200);
    mappingCaption->setBuddy(FlvFieldMapping);
    auto* sourceCaption = new QLabel(QStringLiteral("Source Field:"));
    FlblSourceField = new QLabel;
    FlblSourceField->setObjectName(QStringLiteral("lblSourceField"));
    // Column names come from the file, so they are shown literally; otherwise QLabel could take a
    // name containing tags for rich text.
    FlblSourceField->setTextFormat(Qt::PlainText);
    auto* targetCaption = new QLabel(QStringLiteral("&Target Field:"));
    FcbTargetFieldList = new QComboBox;
    FcbTargetFieldList->setObjectName(QStringLiteral("cbTargetFieldList"));
    targetCaption->setBuddy(FcbTargetFieldList);
    FbtnRestoreFieldMappingAsDefault = new QPushButton(QStringLiteral("&Reset to Default"));
    FbtnRestoreFieldMappingAsDefault->setObjectName(QStringLiteral("btnRestoreFieldMappingAsDefault"));
    // Push buttons in a Qt dialog can be triggered by Enter. Here that would reload the file and
    // drop the user's mapping edits.
    FbtnRestoreFieldMappingAsDefault->setAutoDefault(false);
    FpmFieldMapping = new QMenu(this);
    FpmFieldMapping->setObjectName(QStringLiteral("pmFieldMapping"));
    mapping->addWidget(mappingCaption, 0, 0, 1, 3);
    mapping->addWidget(FlvFieldMapping, 1, 0, 1, 3);
    mapping->addWidget(sourceCaption, 2, 0);
    mapping->addWidget(FlblSourceField, 2, 1, 1, 2);
    mapping->addWidget(targetCaption, 3, 0);
    mapping->addWidget(FcbTargetFieldList, 3, 1);
    mapping->addWidget(FbtnRestoreFieldMappingAsDefault, 3, 2);
    mapping->setColumnStretch(1, 1);
    mapping->setRowStretch(1, 1);
    FSteps->addWidget(FpnlFieldMappingStep);

    // the importing step
    FpnlImportingStep = new QWidget;
    FpnlImportingStep->setObjectName(QStringLiteral("pnlImportingStep"));
    auto* importing = new QVBoxLayout(FpnlImportingStep);
    auto* facts = new QGridLayout;
    facts->setHorizontalSpacing(8);
    FlblImportFrom =
        TWizardWidgets::AddCaptionAndValue(facts, 0, QStringLiteral("Import from:"), QStringLiteral("lblImportFrom"));
    FlblImportTo =
        TWizardWidgets::AddCaptionAndValue(facts, 1, QStringLiteral("Import to:"), QStringLiteral("lblImportTo"));
    FlblRecordCount = TWizardWidgets::AddCaptionAndValue(facts, 2, QStringLiteral("Total records to import:"),
                                                         QStringLiteral("lblRecordCount"));
    facts->setColumnStretch(1, 1);
    importing->addLayout(facts);
    TWizardWidgets::AddRunProgress(importing, QStringLiteral("Please wait while the application imports data..."),
                                   QStringLiteral("pbProgress"), FlblPrompt, FpbProgress);
    FSteps->addWidget(FpnlImportingStep);

    // the buttons
    FbtnPrevStep = TWizardWidgets::Button(QStringLiteral("< &Back"), QStringLiteral("btnPrevStep"));
    FbtnNextStep = TWizardWidgets::Button(QStringLiteral("&Next >"), QStringLiteral("btnNextStep"));
    FbtnStartImport = TWizardWidgets::Button(QStringLiteral("&Import"), QStringLiteral("btnStartImport"));
    FbtnCancel = TWizardWidgets::Button(QStringLiteral("Cancel"), QStringLiteral("btnCancel"));
    layout->addLayout(TWizardWidgets::ButtonRow({FbtnPrevStep, FbtnNextStep, FbtnStartImport, FbtnCancel}));

    // Reacts to a choice by the user. Changes made while the box is being filled are skipped, and
    // so is the type already set, which would otherwise reload the file and lose the edited
    // mapping. NullID is passed because the selected group belongs to the former type.
    TUIUtils::ConnectGuarded(FcbInfoType, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int AIndex) {
        if (FFillingInfoTypes || AIndex < 0)
            return;
        const int32_t kind = FcbInfoType->itemData(AIndex).toInt();
        if (kind != FInfoTypeID)
            ChooseInfoType(kind, NullID);
    });
    TUIUtils::ConnectGuarded(FbtnBrowseFile, &QPushButton::clicked, this, &TImportForm::actBrowseFileExecute);
    // Must come after setModel: the view gets a new selection model with each model, and a
    // connection to an older one would no longer fire.
    TUIUtils::ConnectGuarded(FlvFieldMapping->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TImportForm::lvFieldMappingSelectionChanged);
    TUIUtils::ConnectGuarded(FlvFieldMapping, &QTreeView::doubleClicked, this, [this] {
        if (FpmFieldMapping->isEnabled())
            FpmFieldMapping->popup(QCursor::pos());
    });
    FlvFieldMapping->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area such as QTreeView the position arrives in viewport coordinates, so it is
    // mapped from the viewport and not from the view itself.
    TUIUtils::ConnectGuarded(FlvFieldMapping, &QWidget::customContextMenuRequested, this, [this](const QPoint& APos) {
        if (FpmFieldMapping->isEnabled())
            FpmFieldMapping->popup(FlvFieldMapping->viewport()->mapToGlobal(APos));
    });
    // The activated signal comes from a user's choice and not from setCurrentIndex, so showing
    // another row does not write a target back.
    TUIUtils::ConnectGuarded(FcbTargetFieldList, qOverload<int>(&QComboBox::activated), this, &TImportForm::cbTargetFieldListChanged);
    TUIUtils::ConnectGuarded(FpmFieldMapping, &QMenu::aboutToShow, this, &TImportForm::pmFieldMappingAboutToShow);
    TUIUtils::ConnectGuarded(FpmFieldMapping, &QMenu::triggered, this, &TImportForm::pmFieldMappingTriggered);
    TUIUtils::ConnectGuarded(FbtnRestoreFieldMappingAsDefault, &QPushButton::clicked, this,
            &TImportForm::actRestoreFieldMappingAsDefaultExecute);
    TUIUtils::ConnectGuarded(FbtnPrevStep, &QPushButton::clicked, this, &TImportForm::actPrevStepExecute);
    TUIUtils::ConnectGuarded(FbtnNextStep, &QPushButton::clicked, this, &TImportForm::actNextStepExecute);
    TUIUtils::ConnectGuarded(FbtnStartImport, &QPushButton::clicked, this, &TImportForm::actStartImportExecute);
    TUIUtils::ConnectGuarded(FbtnCancel, &QPushButton::clicked, this, &TImportForm::actCancelExecute);

    // Comes last because it fills the controls, shows the first page and sets the buttons, all of
    // which must exist by now.
    ChooseInfoType(AInfoTypeID, ADefaultFolderID);
    resize(sizeHint().expandedTo(QSize(480, 420)));
}

// Defined here and not in the header, where TImportFieldMatchRuleManager is only declared:
// destroying the unique_ptr needs the complete type.
TImportForm::~TImportForm() = default;

bool TImportForm::Execute(int32_t& AInfoTypeID, int32_t ADefaultFolderID, QWidget* AOwner)
{
    std::unique_ptr<TImportForm> form(
        TqvBaseForm::Create<TImportForm>(TUIUtils::GetOwner(AOwner), AInfoTypeID, ADefaultFolderID));
    // The form ends with mrOk only once FFinished is set, so a cancelled wizard leaves the
    // caller's AInfoTypeID unchanged.
    if (form->ShowModal() != mrOk)
        return false;
    AInfoTypeID = form->InfoTypeID();
    return true;
}

const TImportStepHelper& TImportForm::StepHelper(TImportStep AStep) const
{
    switch (AStep) {
    case TImportStep::isFieldMapping:
        return FieldMappingStep;
    case TImportStep::isImporting:
        return ImportingStep;
    default:
        return GeneralStep;
    }
}

const TImportFileTypeHelper& TImportForm::FileTypeHelper() const
{
    return CSVFileType;
}

int32_t TImportForm::SelectedFolderID() const
{
    // The tree may hold nodes that are not common folders. Selecting one of them counts as no
    // group, just like an empty selection.
    QTreeWidgetItem* node = FtvFolderList->currentItem();
    if (!node || !TFolderUtilsUI::IsCommonFolderNode(node))
        return NullID;
    const QVariant id = node->data(0, TTreeViewUtils::IDRole);
    return id.isValid() ? id.toInt() : NullID;
}

int TImportForm::CurrentMappingRow() const
{
    const QModelIndex current = FlvFieldMapping->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TImportForm::ChooseInfoType(int32_t AInfoTypeID, int32_t AFolderID)
{
    TInfoClass infoClass = TInfoTypeMgr::GetInfoClass(AInfoTypeID);
    // An id without a class is replaced by the first type, so FInfoTypeID can differ from what the
    // caller passed. That is why Execute reads the type back from the form.
    if (!infoClass) {
        AInfoTypeID = FirstInfoTypeID;
        infoClass = TInfoTypeMgr::GetInfoClass(AInfoTypeID);
    }
    FInfoTypeID = AInfoTypeID;
    // 1. the kinds, once
    FFillingInfoTypes = true;
    // Adding the first item to an empty combo box makes it current and emits a change. With
    // FInfoTypeID 3 and a first entry of id 1, the handler would call ChooseInfoType(1) from
    // within this one; FFillingInfoTypes prevents that.
    if (FcbInfoType->count() == 0)
        for (int32_t id = FirstInfoTypeID; id <= LastInfoTypeID; ++id)
            if (TInfoClass kind = TInfoTypeMgr::GetInfoClass(id))
                FcbInfoType->addItem(kind->InfoTypePluralName(), id);
    FcbInfoType->setCurrentIndex(FcbInfoType->findData(FInfoTypeID));
    FFillingInfoTypes = false;
    // 2. private records only on a server
    TXoDBFileBase* dbFile = TXoDBFileBase::Sole(false);
    FcbPrivate->setVisible(dbFile && dbFile->NetworkMode());
    // 3. the targets and the rules of the kind
    FImportableFieldInfos.clear();
    // Targets and rule manager are replaced together and before LoadFile below, which passes both
    // to the new mapping. Leaving either from the former type would propose fields this type does
    // not have.
    TImportableFieldInfoProvider(FInfoTypeID).GetImportableFields(FImportableFieldInfos);
    FFieldMappingModel->SetTargets(FImportableFieldInfos);
    FFieldMatchRuleManager = std::make_unique<TImportFieldMatchRuleManager>(FInfoTypeID);
    setWindowTitle(
        Format(TXoRSStore::Sole()->ImportInfoCaptionFmt(), infoClass ? infoClass->InfoTypePluralName() : QString()));
    FillFolderTree(AFolderID);
    // 6. the target lists
    FcbTargetFieldList->clear();
    // Entry 0 is blank and stands for no target, so target n of the list sits at index n + 1.
    // cbTargetFieldListChanged and lvFieldMappingSelectionChanged both count on this.
    FcbTargetFieldList->addItem(QString());
    FpmFieldMapping->clear();
    auto* group = new QActionGroup(FpmFieldMapping);
    // Must stay the first action and carry no data: pmFieldMappingAboutToShow finds it by
    // position, and pmFieldMappingTriggered reads its missing data as an empty target name.
    QAction* none = FpmFieldMapping->addAction(QStringLiteral("[None]"));
    none->setCheckable(true);
    group->addAction(none);
    for (const TFieldNameDisplayNamePair& target : FImportableFieldInfos) {
        FcbTargetFieldList->addItem(target.DisplayName, target.FieldName);
        QAction* item = FpmFieldMapping->addAction(target.DisplayName);
        item->setCheckable(true);
        item->setData(target.FieldName);
        group->addAction(item);
    }
    // 7. the chosen file with the kind's rules, on the first step: a file
    // that can no longer be read (or was replaced by one the reader refuses)
    // raises here, and the wizard stands on the first step without a file.
    // A name typed into the box is read only once Next has checked it.
    FDataProvider.reset();
    // The leave check of the general step tests both pointers, so emptying them before the reload
    // is what holds the wizard on the first page when LoadFile raises.
    FFieldMapping.reset();
    FFieldMappingModel->Clear();
    lvFieldMappingSelectionChanged();
    ShowStep(TImportStep::isGeneral);
    if (!FedtImportFile->isModified() && IsExistingFile(FedtImportFile->text()))
        LoadFile();
}

void TImportForm::FillFolderTree(int32_t AFolderID)
{
    FtvFolderList->clear();
    if (!TInfoTypeMgr::GetInfoClass(FInfoTypeID))
        return;
    // Rebuilt for each type, as groups belong to a type. The selection is then tried in order: the
    // requested group, the default group of the type, and at last the first common folder with an
    // id.
    TFolderUtilsUI::FillFolderList(FInfoTypeID, FtvFolderList, false, false, true);
    FtvFolderList->setRootIsDecorated(AnyNodeHasChildren(FtvFolderList));
    FtvFolderList->expandAll();
    // A group not in the tree selects the kind's default group: the run needs one.
    QTreeWidgetItem* node = AFolderID != NullID ? FindFolderNode(FtvFolderList, AFolderID) : nullptr;
    if (!node)
        if (TInfoTypeMgr* kinds = TInfoTypeMgr::Sole(false))
            node = FindFolderNode(FtvFolderList, kinds->GetDefaultFolderID(FInfoTypeID));
    if (!node)
        for (QTreeWidgetItemIterator it(FtvFolderList); *it && !node; ++it)
            if (TFolderUtilsUI::IsCommonFolderNode(*it) && (*it)->data(0, TTreeViewUtils::IDRole).isValid())
                node = *it;
    if (node)
        FtvFolderList->setCurrentItem(node);
}

void TImportForm::LoadFile()
{
    // Needs a readable file named in the box and the rule manager made by ChooseInfoType. Reading
    // anew replaces provider and mapping, so edits in the model are overwritten by a fresh
    // proposal; the reset button relies on this.
    FDataProvider = FileTypeHelper().CreateDataProvider(FedtImportFile->text());
    FFieldMapping = FileTypeHelper().CreateFieldMapping(*FDataProvider, *FFieldMatchRuleManager->MatchRule(),
                                                        FImportableFieldInfos);
    QStringList columns;
    for (int i = 0; i < FDataProvider->GetFieldCount(); ++i)
        columns << FDataProvider->GetFieldName(i);
    FFieldMappingModel->Load(columns, *FFieldMapping);
    if (FFieldMappingModel->rowCount() > 0)
        FlvFieldMapping->setCurrentIndex(FFieldMappingModel->index(0, 0));
    // Called directly as well, because a file without rows selects nothing and may raise no
    // selection signal, yet the label and target box must still be refreshed.
    lvFieldMappingSelectionChanged();
}

void TImportForm::lvFieldMappingSelectionChanged()
{
    int row = CurrentMappingRow();
    // A row can stay current after it has been deselected. It is then treated as no row, so that
    // the target box and menu are disabled.
    if (row >= 0 && !FlvFieldMapping->selectionModel()->isRowSelected(row, QModelIndex()))
        row = -1;
    FShowingRow = true;
    FlblSourceField->setText(FFieldMappingModel->SourceFieldName(row));
    // A target that is not found gives -1, which qMax turns into 0, the blank entry. FShowingRow
    // is set around this so that cbTargetFieldListChanged ignores the change.
    const int index = row >= 0 ? FcbTargetFieldList->findData(FFieldMappingModel->TargetFieldName(row)) : 0;
    FcbTargetFieldList->setCurrentIndex(qMax(index, 0));
    FShowingRow = false;
    FcbTargetFieldList->setEnabled(row >= 0);
    FpmFieldMapping->setEnabled(row >= 0);
}

void TImportForm::SetRowTarget(int ARow, const QString& ATargetFieldName)
{
    // Both the target box and the menu change a row through this method. It is public, so a row
    // outside the list is ignored here and not left to the model.
    if (ARow < 0 || ARow >= FFieldMappingModel->rowCount())
        return;
    FFieldMappingModel->SetTargetFieldName(ARow, ATargetFieldName);
    // The label and target box show the current row alone, so a change to another row needs no
    // refresh of them.
    if (CurrentMappingRow() == ARow)
        lvFieldMappingSelectionChanged();
}

void TImportForm::cbTargetFieldListChanged(int AIndex)
{
    if (FShowingRow)
        return;
    const int row = CurrentMappingRow();
    if (row < 0)
        return;
    // Index 3, for example, yields the field name of FImportableFieldInfos[2], while index 0 or
    // less clears the target.
    SetRowTarget(row, AIndex > 0 ? FcbTargetFieldList->itemData(AIndex).toString() : QString());
}

void TImportForm::pmFieldMappingAboutToShow()
{
    // Check marks are worked out each time the menu opens, since one menu serves all rows and the
    // target may have been changed through the box meanwhile.
    const QString target = FFieldMappingModel->TargetFieldName(CurrentMappingRow());
    const QList<QAction*> items = FpmFieldMapping->actions();
    for (int i = 0; i < items.size(); ++i)
        items[i]->setChecked(i == 0 ? target.isEmpty()
                                    : items[i]->data().toString().compare(target, Qt::CaseInsensitive) == 0);
}

void TImportForm::pmFieldMappingTriggered(QAction* AAction)
{
    const int row = CurrentMappingRow();
    if (row < 0 || !AAction)
        return;
    SetRowTarget(row, AAction->data().toString());
}

void TImportForm::ShowStep(TImportStep AStep)
{
    // Set before InitStep, which runs last so that it finds the page and buttons already in place.
    // Calling this for the step already shown is allowed, and restores the buttons after an
    // unfinished run.
    FCurrStep = AStep;
    FSteps->setCurrentWidget(StepHelper(AStep).GetStepPanel(*this));
    FbtnPrevStep->setEnabled(AStep != TImportStep::isGeneral);
    FbtnNextStep->setEnabled(AStep != TImportStep::isImporting);
    FbtnStartImport->setEnabled(AStep == TImportStep::isImporting);
    StepHelper(AStep).InitStep(*this);
}

void TImportForm::actBrowseFileExecute()
{
    std::unique_ptr<TqvOpenDialog> dialog(FileTypeHelper().CreateOpenDialog(this));
    // Cancelling the chooser leaves the present file and its mapping as they are.
    if (!dialog->Execute() || dialog->FileName().isEmpty())
        return;
    TakeFile(dialog->FileName());
}

bool TImportForm::TakeFile(const QString& AFileName)
{
    if (!TFileUtils::WaitForReadFile(AFileName))
        return false;
    QString reason;
    // All checks come before the box or the loaded data is touched, so a refused file leaves the
    // previous provider and mapping in place.
    if (!FileTypeHelper().IsValidFile(AFileName, reason)) {
        QString message =
            Format(TXoRSStore::Sole()->InvalidImportingFileFmt(), AFileName, FileTypeHelper().GetFileTypeName());
        if (!reason.isEmpty())
            message += QLatin1Char('\n') + reason;
        TMsgBoxUtils::ShowInfo(message, this);
        return false;
    }
    // Must precede LoadFile, which takes the name from the box. It also clears the modified flag,
    // marking the name as accepted for ChooseInfoType, the reset command and the leave check.
    FedtImportFile->setText(AFileName);
    LoadFile();
    return true;
}

bool TImportForm::TakeTypedFile()
{
    // This dialog is not executed here; it is handed to CheckTypedFileName to judge the typed
    // text.
    const std::unique_ptr<TqvOpenDialog> chooser(FileTypeHelper().CreateOpenDialog(this));
    const QString file = TWizardWidgets::CheckTypedFileName(*chooser, FedtImportFile->text(), this);
    if (file.isEmpty() || !TakeFile(file)) {
        FedtImportFile->setFocus();
        return false;
    }
    return true;
}

void TImportForm::actRestoreFieldMappingAsDefaultExecute()
{
    // A name typed but not yet accepted is not loaded, as it has not passed the checks in
    // TakeFile.
    if (FImporting || FedtImportFile->isModified() || !IsExistingFile(FedtImportFile->text()))
        return;
    LoadFile();
}

void TImportForm::actPrevStepExecute()
{
    // A finished import cannot be stepped back from, which would allow the same file to be run
    // again.
    if (FImporting || FFinished || FCurrStep == TImportStep::isGeneral)
        return;
    // Relies on the enumerators being declared in page order: isImporting is 2, so going back
    // gives 1, isFieldMapping.
    ShowStep(static_cast<TImportStep>(static_cast<int>(FCurrStep) - 1));
}

void TImportForm::actNextStepExecute()
{
    // CheckData stands last in the condition because it can open a chooser or show a message,
    // which must not happen during a run or on the last page.
    if (FImporting || FCurrStep == TImportStep::isImporting || !StepHelper(FCurrStep).CheckData(*this))
        return;
    ShowStep(static_cast<TImportStep>(static_cast<int>(FCurrStep) + 1));
}

void TImportForm::DoImportProgress(int APosition, int AMaxPosition, bool& AAbort)
{
    // QProgressBar shows a busy animation when its range is 0 to 0, so a run without a maximum is
    // drawn as 1 of 1. The position is capped because setValue ignores values beyond the range: 12
    // of 10 is shown as 10.
    const bool noMaximum = AMaxPosition <= 0;
    FpbProgress->setMaximum(noMaximum ? 1 : AMaxPosition);
    FpbProgress->setValue(noMaximum ? 1 : qMin(APosition, AMaxPosition));
    // Lets clicks on Cancel and the close box arrive in the middle of the run. They may set
    // FAbortImporting, which is why the flag is copied to AAbort afterwards and not before.
    QCoreApplication::processEvents();
    AAbort = FAbortImporting;
}

void TImportForm::actStartImportExecute()
{
    if (FCurrStep != TImportStep::isImporting || FImporting || FFinished || !FDataProvider || !FFieldMapping)
        return;
    // Set before anything can process events, so that a second start, a step change or a close
    // arriving during the run is turned away. Cancel is not among the buttons disabled below.
    FImporting = true;
    FAbortImporting = false;
    FlblPrompt->setText(QStringLiteral("Please wait while the application imports data..."));
    FlblPrompt->setVisible(true);
    FpbProgress->setValue(0);
    FpbProgress->setVisible(true);
    for (QPushButton* button : {FbtnPrevStep, FbtnNextStep, FbtnStartImport})
        button->setEnabled(false);

    TImportResult result;
    {
        // Its destructor runs on each way out of this block, including the return in the handler.
        // It clears FImporting and, unless the run finished, shows the step again to re-enable the
        // buttons. As it stands outside the try, the handler still runs with FImporting set.
        struct TEndImporting {
            TImportForm& Form;
            ~TEndImporting()
            {
                Form.FImporting = false;
                if (!Form.FFinished)
                    Form.ShowStep(Form.FCurrStep);
            }
        } endImporting{*this};
        // An error of the run (the data file refusing its commit) is told;
        // nothing of the run stays and the step can be run again.
        try {
            // 2. the mapping as edited; the pairs are learned (kept only on success)
            FFieldMappingModel->ApplyTo(*FFieldMapping);
            // The storage may be null, in which case nothing is learned. Columns without a target
            // are passed over, and Save is reached only after a finished run.
            if (const IImportFieldMatchRuleStoragePtr& rules = FFieldMatchRuleManager->CustomMatchRuleStorage())
                for (int i = 0; i < FFieldMappingModel->rowCount(); ++i)
                    if (const QString target = FFieldMappingModel->TargetFieldName(i); !target.isEmpty())
                        rules->AddMatchedFieldName(FFieldMappingModel->SourceFieldName(i),
                                                   {target, FFieldMappingModel->TargetCaption(i)});
            const TWaitCursor busy;
            TInfoClass infoClass = TInfoTypeMgr::GetInfoClass(FInfoTypeID);
            auto parser =
                std::make_shared<TImportOriginalDataParser>(infoClass ? infoClass->GetTableName() : QString());
            // The private box counts only if it is offered. isHidden is used because isVisible
            // would be false here anyway, the first page not being the one on show.
            result = TImporter::Execute(
                FFieldMapping, FDataProvider,
                [this](int APosition, int AMaxPosition, bool& AAbort) {
                    DoImportProgress(APosition, AMaxPosition, AAbort);
                },
                !FcbPrivate->isHidden() && FcbPrivate->isChecked(), SelectedFolderID(), FInfoTypeID, parser);
            // Set inside the block so that the destructor of endImporting sees it and does not
            // call ShowStep, which would enable the Import button again.
            if (!result.Cancelled)
                FFinished = true;
        } catch (...) {
            TUIUtils::HandleException(std::current_exception());
            return;
        }
    }
    // By now FImporting is cleared, so the form can be closed with the cancel result.
    if (result.Cancelled) {
        done(mrCancel);
        return;
    }
    FImportedCount = result.ImportedCount;
    FSkippedCount = result.SkippedCount;
    TXoRSStore* t = TXoRSStore::Sole();
    QString prompt = Format(t->ImportSuccessPromptFmt(), result.ImportedCount);
    if (result.SkippedCount > 0)
        prompt += QLatin1Char(' ') + Format(t->ImportSkippedRecordsFmt(), result.SkippedCount);
    // The values that could not be read: how many, and the first few.
    if (result.UnreadValueCount > 0) {
        // With 8 unread values five are listed, followed by the ellipsis; with exactly 5 there is
        // none. Asking mid for more entries than the list holds simply returns those there are.
        constexpr qsizetype shown = 5;
        prompt += QLatin1Char('\n') + Format(t->ImportUnreadValuesFmt(), result.UnreadValueCount);
        for (const TImportUnreadValue& value : result.UnreadValues.mid(0, shown))
            prompt += QLatin1Char('\n') + Format(t->ImportUnreadValueFmt(), value.Record, value.Column, value.Value);
        if (result.UnreadValueCount > shown)
            prompt += QStringLiteral("\n\u2026");
    }
    FlblPrompt->setText(prompt);
    // The same button now closes the form: actCancelExecute sees FFinished and ends with mrOk.
    // Back, Next and Import remain disabled.
    FbtnCancel->setText(QStringLiteral("&Close"));
    FbtnCancel->setObjectName(QStringLiteral("btnClose"));
    // the records are in: a rule file that cannot be written is told, not fatal
    try {
        if (const IImportFieldMatchRuleStoragePtr& rules = FFieldMatchRuleManager->CustomMatchRuleStorage())
            rules->Save();
    } catch (const Exception& E) {
        TMsgBoxUtils::ShowWarning(E.Message(), this);
    }
}

void TImportForm::RequestAbort()
{
    // A yes takes effect when DoImportProgress next copies the flag, so a further click before
    // then must not ask again. After a no the flag stays false and a later click asks anew.
    if (FAbortImporting)
        return;
    if (TMsgBoxUtils::ShowYesNo(TXoRSStore::Sole()->QueryAbortImport(), TMsgBoxResult::mbrYes, this))
        FAbortImporting = true;
}

void TImportForm::actCancelExecute()
{
    if (FImporting) {
        RequestAbort();
        return;
    }
    // Once the run has finished, this reports success to Execute even though the user pressed what
    // was the Cancel button.
    done(FFinished ? mrOk : mrCancel);
}

void TImportForm::reject()
{
    // Esc: as the Cancel button
    actCancelExecute();
}

void TImportForm::closeEvent(QCloseEvent* AEvent)
{
    if (FImporting) {
        // the close box never closes the window while importing
        RequestAbort();
        AEvent->ignore();
        return;
    }
    AEvent->accept();
    // The result is set here so that closing the window after a finished import returns mrOk, just
    // as the button does.
    done(FFinished ? mrOk : mrCancel);
}

#include "moc_ImportFrm.cpp"
