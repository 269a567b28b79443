#pragma once

// The record-list page: the work page that lists the records of one record
// kind (a group, all records, the recycle bin or a search) in a grid (table or
// card view) or a tree list, with a details pane and a comment pane under the
// list. One item model over the page's data set serves the views; the page
// saves and restores the user's layout of each scope (TViewSetting).
//
// Each kind's page class descends from TInfoViewBaseForm and is registered per
// record class (RegisterInfoViewForm); until a kind brings its own page, a
// stand-in page with a column per column of the kind's view serves it
// (StandInInfoViewFrm).

#include "ImportExportFieldInfo.h"
#include "InfoViewController.h"
#include "InfoViewDataSet.h"
#include "NavigatorIntf.h"
#include "OptionsNotificationMgr.h"
#include "ViewSetting.h"
#include "WorkPageBaseFrm.h"
#include "WorkPageIntf.h"
#include "XoFindUtils.h"
#include "qvCxGrid.h"
#include "qvGridViewSetting.h"

#include <QColor>
#include <QPersistentModelIndex>
#include <QPointer>

#include <memory>
#include <vector>

class QMenu;
class QSplitter;
class QStandardItemModel;
class TAdvancedFindForm;
class TDataSource;
class TInfoCommentFrame;
class TInfoDetailsFrame;
class TInfoViewBaseForm;
class TStringList;
class TcxGridViewCustomizer;
class TqvDBTreeList;
struct TXoImageComboItems;

// The class of a record-list page (a class reference): its name, the record
// class it lists and how one is made.
class TInfoViewFormClassInfo : public IInfoViewFormClass {
public:
    virtual QString ClassName() const = 0;
    TInfoClass GetInfoClass() const override = 0;
    // A new page (owned by AOwner when given).
    virtual TInfoViewBaseForm* Create(QWidget* AOwner) const = 0;
    // The layout of a page made as designed: a page without owner answers its
    // GetGridViewSetting and goes.
    QString GetDefaultGridViewSetting() const override;
    // Copies the table view's columns of a page of this class into ATo.
    void CopyTableViewFieldsTo(TqvGridView* ATo) const;
};
using TInfoViewFormClass = const TInfoViewFormClassInfo*;

// Handlers of a grid view's drawing and editing events per record class.
class TInfoViewEventHandler {
public:
    explicit TInfoViewEventHandler(TqvGridView* AGridView) : FGridView(AGridView) {}
    virtual ~TInfoViewEventHandler() = default;
    using TCreator = std::function<std::unique_ptr<TInfoViewEventHandler>(TqvGridView*)>;
    // A later registration for the same record class replaces the earlier one.
    static void RegisterInfoViewEventHandler(const TCreator& AInfoViewEventHandler, TInfoClass AInfoClass);
    // The registered creator; empty when none.
    static TCreator GetInfoViewEventHandler(TInfoClass AInfoClass);

protected:
    TqvGridView* FGridView;
};

// The percentages of the panes: clamped to 10..90, and the pixel sizes they
// give, rounded to the nearest integer with ties to even.
class TInfoViewPaneLayout {
public:
    static double ClampPercent(double APercent);
    static int PanesHeight(int APageHeight, int ASearchPaneHeight, double APercent);
    static int CommentWidth(int APageWidth, int ASplitterWidth, double APercent);
};

class TInfoViewBaseForm : public TWorkPageBaseForm,
                          public IInfoRecordNavigator,
                          public IDomainObserver,
                          public IOptionsObserver,
                          public IFindExecutor,
                          public IImportableFieldInfoProvider,
                          public IExportableFieldInfoProvider {
    Q_OBJECT
public:
    explicit TInfoViewBaseForm(QWidget* AOwner = nullptr);
    // A page whose main table view is of another kind (a banded table).
    TInfoViewBaseForm(QWidget* AOwner, TqvGridViewKind AMainViewKind);
    ~TInfoViewBaseForm() override;
    // Completes the page once the kind's columns exist (the page class's
    // Create calls it; every scope call makes sure of it): creator and
    // modifier columns, custom fields, the panes, listeners and the column
    // settings.
    void EnsureCreated();

    // ---- The registry of page classes by record class
    static void RegisterInfoViewForm(TInfoViewFormClass AInfoViewForm);
    // Takes a registration back (a test).
    static void UnRegisterInfoViewForm(TInfoClass AInfoClass);
    static TInfoViewFormClass GetInfoViewForm(TInfoClass AInfoClass);
    // The registered (class name, page class) pairs.
    static QList<QPair<QString, TInfoViewFormClass>> GetInfoViewForms();

    // ---- Components
    QWidget* pnlBorder() const { return FpnlBorder; }
    QWidget* pnlList() const { return FpnlList; }
    TqvGrid* grdList() const { return FgrdList; }
    TqvGridView* grdListMainView() const { return FgrdListMainView; }
    TqvGridView* grdListCardView() const { return FgrdListCardView; }
    QSplitter* spltrList() const { return FspltrList; }
    QWidget* pnlDetailsComment() const { return FpnlDetailsComment; }
    QWidget* pnlDetails() const { return FpnlDetails; }
    QSplitter* spltrDetails() const { return FspltrDetails; }
    QWidget* pnlComment() const { return FpnlComment; }
    TDataSource* dsInfo() const { return FdsInfo.get(); }
    TInfoDetailsFrame* InfoDetailsFrame() const { return FInfoDetailsFrame; }
    TInfoCommentFrame* InfoCommentFrame() const { return FInfoCommentFrame; }
    TInfoViewController* InfoViewController() const { return FInfoViewController.get(); }

    // ---- Properties
    TInfoViewDataSet* InfoViewDataSet() const { return FInfoViewDataSet.get(); }
    int32_t InfoTypeID() const { return FInfoTypeID; }
    void SetInfoTypeID(int32_t Value);
    int32_t FolderID() const { return FFolderID; }
    bool IsShowDeletedInfos() const { return FShowDeletedInfos; }
    bool IsShowAllInfos() const { return FShowAllInfos; }
    bool IsShowInfosByCondition() const { return FShowInfosByCondition; }
    const QString& Condition() const { return FCondition; }
    TViewSetting* ViewSetting() const { return FViewSetting.get(); }
    QMenu* ListPopupMenu() const { return FListPopupMenu; }
    QMenu* DetailsPopupMenu() const;
    void SetDetailsPopupMenu(QMenu* AValue);
    IInfoViewFilterInfo* InfoViewFilterInfo() const { return FInfoViewFilterInfo; }
    void SetInfoViewFilterInfo(IInfoViewFilterInfo* AValue) { FInfoViewFilterInfo = AValue; }
    IFindInfoFoldersConditionInfo* FindInfoFoldersConditionInfo() const { return FFindInfoFoldersConditionInfo; }
    void SetFindInfoFoldersConditionInfo(IFindInfoFoldersConditionInfo* AValue)
    {
        FFindInfoFoldersConditionInfo = AValue;
    }

    // ---- Scopes: each stores the current view, sets the scope and reloads.
    void ShowInfos(int32_t AFolderID);
    void ShowAllInfos();
    void ShowDeletedInfos();
    void ShowInfos(const QString& ACondition);
    // The view setting's type of the current scope.
    TViewSettingType CurrViewSettingType() const;

    TInfoObject* FocusedInfoObject() const;
    void SetInfoViewBaseFilter(const QString& ABaseFilter);
    void UpdateGeneralViewSetting();
    void UpdateGridViewSetting();
    // Stores the view (only with a data set): the layout, the panes and the
    // focused record; saves the view when it changed (errors swallowed).
    void StoreViewSetting();
    void ReloadView();

    void AddOnSelectionChangedListener(const TMethod& AListener);
    void RemoveOnSelectionChangedListener(const TMethod& AListener);
    void CheckIfSelectedRecordsDeletedByOtherUser();
    bool HasSelectedRecord();
    int GetSelectedRecordCount();
    TIntegerDynArray GetSelectedRecordIDs();
    bool SelectedFocusedRecordOnly();
    // A new record object loaded from the first selected record's key; the
    // caller owns it (nullptr without a selection).
    TDomainObjectPtr<TInfoObject> CreateSelectedInfoObject();
    void CloseRichViewDialogs();

    // ---- View modes, layout and sorting
    virtual TGridViewType GetViewType() const;
    TqvGridView* GetCurrGridView() const;
    TCardLayoutDirection GetCardLayoutDirection() const;
    void SetCardLayoutDirection(TCardLayoutDirection AValue);
    // The current grid layout as grid-view-setting text.
    QString GetGridViewSetting();
    void ExpandAll();
    void CollapseAll();
    void ApplyPaneLayout(bool ALockWindow);
    int SortedItemCount() const;
    TqvGridItem* GetSortedItems(int AIndex) const;
    void SortBy(TqvGridItem* AColumn);
    void SortDirection(TSortDirection ADirection);
    void RemoveSorting();
    bool SortByDirection(TSortDirection ADirection) const;
    bool SortByInfoListColumn(TqvGridItem* AColumn) const;
    // One line per table-view column (its actual caption, the column attached).
    void GetInfoListColumns(QStringList& ACaptions, std::vector<TqvGridItem*>& AColumns) const;
    bool InfoListColumnIsVisible(TqvGridItem* AColumn) const { return AColumn->Visible(); }
    bool InfoListColumnIsSortable(TqvGridItem* AColumn) const { return AColumn->AllowSorting(); }
    // The browse mode: read-only in the recycle bin or when the file's
    // options say so.
    bool IsBrowseMode() const;
    // Read-only in browse mode (editing and cell editors off in the table
    // view, the card view and the tree list, the panes read-only) or for a
    // user who may not edit data; otherwise cells are edited in place.
    void ApplyBrowseMode();
    // Whether the list's cells may be edited now (not in browse mode, and the
    // user may edit data).
    bool CanEditCells() const;
    // A value typed into a cell, before it reaches the row: the record's
    // caption (a contact's name, a subject, a title) is never emptied in place,
    // such a value is refused with the field's message and the cell keeps its
    // value.
    bool AcceptCellValue(const TqvGridItem* AItem, const QVariant& AValue);
    // A value given in a cell: the row is saved with its checks; a check that
    // fails or a refused save is shown and the row keeps its edit.
    void SaveEditedRow();
    // Drops the edit the current row kept.
    void CancelEditedRow();
    // The Customize View dialog over the page's view, and the Show Fields
    // dialog over its grid layout; each stores the view first and answers
    // whether the dialog closed with OK.
    bool CustomizeCurrView();
    bool SetShowFields();
    // The customizer of the page's grid (what the dialogs work on).
    TcxGridViewCustomizer* GridViewCustomizer() const { return FGridViewCustomizer.get(); }
    void GetShowInfoFieldRangeTypes(TStringList& ARangeTypes);
    bool CurrShowInfoFieldRangeIs(int AShowFieldRange);
    // A lookup list of a column from the list the record editor offers.
    static TqvGridLookupItems LookupItemsOf(const TXoImageComboItems& AItems);
    // The attachment column ("C_AttachmentFlag"): the program's paperclip
    // picture for a record with attachments, no text.
    static void ShowAttachmentFlagAsPicture(TqvGridItem* AColumn);
    // The creator and modifier columns; nullptr when the page has none.
    TqvGridItem* CreatorColumn() const { return FCreatorColumn; }
    TqvGridItem* ModifierColumn() const { return FModifierColumn; }
    // The table view's handler of the kind (the registry's); nullptr when none.
    TInfoViewEventHandler* EventHandler() const { return FEventHandler.get(); }
    // The tree list's model rows are built from the data set: the rows of the
    // tree list in absolute, fully expanded order.
    QList<QModelIndex> TreeNodes() const;
    // The tree list's columns (their layout); nullptr without a tree list.
    TqvGridView* TreeColumns() const { return FTreeColumns; }

    // ---- Virtual operations in slot order
protected:
    virtual void CreateInfoViewDataSet();
    virtual void RecreateCardView();
    virtual void ApplyRecordListFont();
    virtual void InitGridColumns();
    virtual void GetPriorityColumnCaption(QString& AText);
    virtual void GetDefaultImportFont(QFont& AFont);

public:
    virtual TqvGridView* GetTableView() const;
    virtual TqvDBTreeList* GetTreeList() const;
    virtual void SetListPopupMenu(QMenu* Value);

protected:
    using TInfoCommentFrameClass = std::function<TInfoCommentFrame*(QWidget* AOwner)>;
    virtual TInfoCommentFrameClass GetInfoCommentFrameClass();
    virtual void InitInfoDetailsFrame();
    virtual void DoInsertInfo();
    virtual void DoEditInfo();
    virtual void DoDeleteInfo();
    virtual void DoUndeleteInfo();
    virtual void DoInsertChildInfo();
    virtual void DoInsertSameLevelInfo();
    virtual void DoIndent();
    virtual void DoOutdent();
    virtual void DoMoveUp();
    virtual void DoMoveDown();
    virtual void DoCopyInfoTo();
    virtual void DoSetInfoFolders();
    virtual void DoSetInfoCategories();
    virtual void DoSetInfoContacts();
    virtual void DoImportFromFile();
    virtual void DoExportToFile();
    virtual void GetExportFileName(TDomainObject* ARecord, QString& AFileName);

public:
    virtual TInfoObject* GetActualFocusedInfoObject();
    virtual bool CanInsertInfo();
    virtual bool CanOpenEditForms();
    virtual bool CanEditInfo();
    virtual bool CanDeleteInfo();
    virtual bool CanUndeleteInfo();
    virtual bool CanInsertChildInfo();
    virtual bool CanInsertSameLevelInfo();
    virtual bool CanIndent();
    virtual bool CanOutdent();
    virtual bool CanMoveUp();
    virtual bool CanMoveDown();
    virtual bool CanCopyInfoTo();
    virtual bool CanSetInfoFolders();
    virtual bool CanSetInfoCategories();
    virtual bool CanSetInfoContacts();
    virtual bool CanInsertAttachFile();
    virtual bool ShowUndeleteInfoAction();
    virtual bool ShowImportExportFileAction();
    virtual QString GetInsertInfoCaption();
    virtual QString GetImportFromFileCaption();
    virtual QString GetExportToFileCaption();
    // Runs AProc; kinds wrap it to batch their changes.
    virtual void DoBatchModifyRecords(const std::function<void()>& AProc);
    virtual void LocateOrFilter(TLocateOrFilterType ALocateOrFilterType, const QString& ALeftStrOfInfoName);
    virtual void CancelLocateOrFilter();
    virtual void ToggleShowRecordsOfSubFolders();
    virtual void SetViewType(TGridViewType AGridViewType);
    virtual void ToggleShowDetails();
    virtual void ShowDetailsAtLeft(bool AShowAtLeft);
    virtual void SetShowDetailsFieldRange(int AShowFieldRange);
    virtual void ToggleShowComment();
    // 67. The record class the page lists.
    virtual TInfoClass GetInfoClass() const = 0;

    // ---- Record commands (InfoViewCommands.cpp). Each runs its protected
    // Do... when its Can... answers true; a record another user deleted or
    // pending input that fails its check stops a command before it changes
    // anything.
    void InsertInfo();
    void EditInfo();
    void DeleteInfo();
    void UndeleteInfo();
    void InsertChildInfo();
    void InsertSameLevelInfo();
    void Indent();
    void Outdent();
    void MoveUp();
    void MoveDown();
    void CopyInfoTo();
    void SetInfoFolders();
    void SetInfoCategories();
    void SetInfoContacts();
    void InsertAttachFile();
    void InsertLinkToFile();
    void ImportFromFile();
    void ExportToFile();
    // Attaches files (AAttach) or adds file links to the selected record.
    void InsertFiles(bool AAttach);
    // Whether the first selected record is private (read from the file).
    bool CurrInfoIsPrivate();
    // Sets the private flag of the selected records that differ and the user may edit.
    void SetInfoAccess(bool APrivate);
    bool ModifierOfCurrInfoIs(int32_t AUserID);
    void SetInfoModifier(int32_t AUserID);
    bool CanMoveSelectedInfoObjectToFolder(int32_t ACurrFolderID, int32_t AMoveToFolderID);
    // The selected records dropped on a group: moved from ACurrFolderID (or
    // from their only group) to AMoveToFolderID, or linked to it (AMapTo).
    void MoveSelectedInfoObjectToFolder(int32_t ACurrFolderID, int32_t AMoveToFolderID, bool AMapTo);
    // The file chosen for an import while the new record's editor initialises it.
    const QString& ToBeImportedFile() const { return FToBeImportedFile; }

protected:
    // ---- The edit commands of the work page on the records
    void DoCanEdit(bool& ACut, bool& ACopy, bool& APaste, bool& ADelete, bool& ASelectAll) override;
    void DoCut() override;
    void DoCopy() override;
    void DoPaste() override;
    void DoDelete() override;
    void DoSelectAll() override;
    // The other-user test of the selected records, then the pending input saved.
    void BeginRecordCommand();
    // Sets a column of the selected records (SetInfoAccess, SetInfoModifier).
    void SetSelectedInfosFieldValue(const QString& AFieldName, const QVariant& AValue);
    // Moves or links one record (MoveSelectedInfoObjectToFolder).
    void MoveInfoObjectToFolder(TInfoObject* AInfoObject, int32_t ACurrFolderID, int32_t AMoveToFolderID, bool AMapTo);
    // Saves a record: the list's own row through the list, another object itself.
    void SaveInfoObject(TInfoObject* AInfoObject);
    // Selects the tree list's nodes of the keys.
    void RestoreTreeSelection(const TIntegerDynArray& AIDs);
    // Writes the comment of the list's current row to a file of that name that
    // did not exist before (never over an existing file); false when it could not.
    virtual bool ExportCommentToNewFile(const QString& AFileName);

public:
    // ---- Overrides of the work page
    void AppLanguageChanged() override;
    bool CheckData(QString& AErrMsg) override;
    void SaveData() override;
    bool IsInfoWorkPage() override { return true; }
    bool IsInfoWorkPage(TInfoClass AInfoClass) override { return AInfoClass == GetInfoClass(); }
    QObject* GetComponentToPrint(bool APreview) override;
    void DoBeforeRefreshView() override;
    void RefreshView() override;
    void RefreshViewWhenDateChanges() override;
    bool NeedRefreshViewWhenDateChanges() override;
    // False while the pending input fails its check, so the date change is
    // offered again later.
    bool CanProcessDateChangedEventNow() override;
    void SetActiveControl() override;
    bool CloseQuery() override;
    void EndLocalize() override;

    // ---- IInfoRecordNavigator (follows the visible control; ARecordID is ignored)
    int32_t GetInfoTypeID() override { return FInfoTypeID; }
    bool CanViewFirstRecord(int32_t ARecordID) override;
    bool CanViewPriorRecord(int32_t ARecordID) override;
    bool CanViewNextRecord(int32_t ARecordID) override;
    bool CanViewLastRecord(int32_t ARecordID) override;
    int32_t ViewFirstRecord(int32_t ARecordID) override;
    int32_t ViewPriorRecord(int32_t ARecordID) override;
    int32_t ViewNextRecord(int32_t ARecordID) override;
    int32_t ViewLastRecord(int32_t ARecordID) override;
    void AddOnChangedListener(const TMethod& AListener) override;
    void RemoveOnChangedListener(const TMethod& AListener) override;

    // ---- IDomainObserver: the deletion of the group shown
    void DomainInserted(TDomainObject*) override {}
    void DomainUpdated(TDomainObject*) override {}
    void DomainDeleted(TDomainObject* AObject) override;
    // ---- IOptionsObserver
    void OptionsModified(TOptionsKinds AModifiedOptionsKinds) override;

    // The list takes the keyboard focus when it can and has not got it (a
    // tree list's handler asks for it by a queued call).
    Q_INVOKABLE void FocusRecordList();

    // Whether the panes were last shown (the selection is the focused record alone).
    bool LastCanShowDetailsCommentCtrls() const { return FLastCanShowDetailsCommentCtrls; }
    // The user moved a splitter: stores the percentage.
    void ListSplitterMoved();
    void DetailsSplitterMoved();
    // Gives the list's splitter, or the panes' one, the stored share at its
    // current size.
    void ApplyListSplit();
    void ApplyDetailsSplit();

protected:
    void resizeEvent(QResizeEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    // Puts a tree list on the page (pages of kinds shown as trees call it in
    // their constructor); GetTreeList answers it.
    TqvDBTreeList* CreateTreeList();
    // The search pane's height; 0 without one.
    virtual int SearchPaneHeight() const;
    // Tells the record-changed listeners.
    void DoInfoRecordChanged(TObject* ASender = nullptr);
    // The data set's rows, order or filter changed.
    void DataSetChanged(TObject* ASender);

private:
    // Shows the records of one scope: a group, all records, the recycle bin
    // or those meeting a condition (ACondition given).
    void ShowScope(int32_t AFolderID, bool AAllInfos, bool ADeletedInfos, const QString* ACondition);
    void FormCreate();
    void AddCustomFieldColumns();
    // Reads the saved view of the scope; a view type other than gvtAuto
    // replaces the saved one (a reload keeps the type shown).
    void LoadViewSetting(TGridViewType AShownType = TGridViewType::gvtAuto);
    void ApplyViewSetting();
    void CreateDataSetOnce(const QString& ASort);
    void BindViews();
    void UnbindViews();
    void AfterScroll(TDataSet* ADataSet);
    // A record new in the list (a subtask saved in its editor): its node is
    // shown, its parents opened.
    void NewObjectAdded(TObject* ASender, TDomainObject* AObject);
    void FocusedRecordChanged(int ARow, bool AOnlySelectIt);
    void SelectOnlyRecord(int ARow);
    void SelectionChanged();
    void ReevaluatePanesVisibility();
    bool CanShowPanes();
    // The panes panel's colour: the window colour, medium grey while several
    // records are selected (the panes stay in place but empty). An empty
    // list has nothing selected and keeps the window colour.
    QColor PanesColor(bool ACanShow);
    void SortingChanged();
    void ConnectViewWidget(TqvGridView* AView);
    void FillCreatorModifierColumns();
    void BuildTreeModel();
    int32_t KeyOfRow(int ARow) const;
    int32_t KeyOfNode(const QModelIndex& ANode) const;
    int32_t GridMove(int ATargetRow);
    int32_t TreeMove(const QModelIndex& ATarget);
    void PostPendingEditor();
    void FinishReload();
    // Focuses and selects the view's row of the data set's current record.
    void SyncViewToDataSet();
    // A table or card view without a current row over a list that has rows
    // now (the first record saved into an empty list): once the change is
    // through, the data set's current record becomes the view's current and
    // only selected row, as the tree list's does.
    void FollowFirstRecord();
    int PanesAreaHeight() const;
    // The tree list's header layout into its columns, then into the table view.
    void SyncTreeLayoutToTableView();
    void SyncTreeCaptions();
    void ApplyTreeLayout();
    void ReadTreeLayout();
    bool SelectTreeNode(int32_t AKey);
    // The tree list's node of the record (column 0); invalid when none.
    QModelIndex TreeNodeOfKey(int32_t AKey) const;
    void TreeCurrentChanged(const QModelIndex& ACurrent);
    // The tree list's cells edited in place: the column (the table view's
    // column of the field), its field, whether it may be edited now, and a
    // value written into the node's record.
    TqvGridItem* TreeCellItem(const QModelIndex& AIndex) const;
    TField* TreeCellField(const QModelIndex& AIndex) const;
    bool TreeCellEditable(const QModelIndex& AIndex) const;
    bool SetTreeCellValue(const QModelIndex& AIndex, const QVariant& AValue);
    void ShowGrid(bool AShow);

    QWidget* FpnlBorder = nullptr;
    QWidget* FpnlList = nullptr;
    TqvGrid* FgrdList = nullptr;
    TqvGridView* FgrdListMainView = nullptr;
    TqvGridView* FgrdListCardView = nullptr;
    QSplitter* FspltrList = nullptr;
    QWidget* FpnlDetailsComment = nullptr;
    QWidget* FpnlDetails = nullptr;
    QSplitter* FspltrDetails = nullptr;
    QWidget* FpnlComment = nullptr;
    std::unique_ptr<TDataSource> FdsInfo;

    int32_t FInfoTypeID = NullID;
    TInfoClass FInfoClass = nullptr;
    TDataMapperClass FInfoObjectMapperClass = nullptr;
    int32_t FFolderID = NullID;
    QString FCondition;
    bool FShowAllInfos = false;
    bool FShowDeletedInfos = false;
    bool FShowInfosByCondition = false;
    TInfoViewDataSetPtr FInfoViewDataSet;
    TInfoDetailsFrame* FInfoDetailsFrame = nullptr;
    TInfoCommentFrame* FInfoCommentFrame = nullptr;
    TDomainObjectPtr<TViewSetting> FViewSetting;
    // ShowScope is reloading for another scope, whose saved view decides.
    bool FScopeChanging = false;
    std::unique_ptr<TcxGridViewCustomizer> FGridViewCustomizer;
    std::unique_ptr<TInfoViewController> FInfoViewController;
    IInfoViewFilterInfo* FInfoViewFilterInfo = nullptr;
    IFindInfoFoldersConditionInfo* FFindInfoFoldersConditionInfo = nullptr;
    std::unique_ptr<TMethodList> FInfoRecordOnChangedListeners;
    std::unique_ptr<TMethodList> FSelectionChangedListeners;
    bool FLastCanShowDetailsCommentCtrls = true;
    QString FToBeImportedFile;
    TqvGridItem* FCreatorColumn = nullptr;
    TqvGridItem* FModifierColumn = nullptr;
    QPointer<QMenu> FListPopupMenu;
    std::unique_ptr<TInfoViewEventHandler> FEventHandler;
    bool FCreated = false;
    bool FApplyingLayout = false;
    bool FReducingSelection = false;
    // The tree list: its model and the table view's columns it shows.
    TqvDBTreeList* FTreeList = nullptr;
    QStandardItemModel* FTreeModel = nullptr;
    bool FTreeHasColumns = false;
    // The tree list's columns (their layout; the model is built from them).
    TqvGridView* FTreeColumns = nullptr;
    bool FRefreshRefused = false;
    bool FReadOnly = false;
    bool FApplyingTreeLayout = false;
    bool FBuildingTree = false;
    bool FTreeMenuConnected = false;
    // The modifiers of the last mouse press or key press in a view.
    Qt::KeyboardModifiers FInputModifiers;

    // ---- Find and field lists (InfoViewFieldLists.cpp)
public:
    // Turns the page into the search page of its kind: no rows until the
    // first search, and the advanced find panel docked under the caption bar
    // (made once; it stays until the page goes).
    void ShowAdvancedFind();
    // The search panel exists.
    bool ShowingAdvancedFind() const { return FAdvancedFindForm != nullptr; }
    TAdvancedFindForm* AdvancedFindForm() const { return FAdvancedFindForm; }
    // What the search panel asks for its field lists: GetFindFieldInfos, and
    // for dates then the creation and last modification times.
    IFindFieldInfoProvider* FindFieldInfoProvider() const { return FFindFieldInfoProvider.get(); }
    // ---- IFindExecutor: shows the records of the chosen groups that meet
    // the condition (all of them for an empty one); answers their number.
    int ExecuteFind(const QString& ACondition, const TFindCondition& AFindCondition,
                    const TFindConditionToSQLFunc& AConditionBuilder) override;
    void ClearFindResult() override;
    // ---- IImportableFieldInfoProvider: the importable columns in the table
    // view's order, the comment, and the group.
    void GetImportableFields(TFieldNameDisplayNamePairDynArray& AFields) override;
    // ---- IExportableFieldInfoProvider: the exportable columns in the
    // setting's order, the comment, and the group.
    void GetExportableFieldInfos(TGridViewSetting* AGridViewSetting, TExportableFieldInfoDynArray& AInfos) override;
    static void AddFieldNameDisplayNamePair(TFieldNameDisplayNamePairDynArray& AFields, const QString& AFieldName,
                                            const QString& ADisplayName);
    static void AddExportableFieldInfo(TExportableFieldInfoDynArray& AInfos, const QString& AFieldName,
                                       const QString& ADisplayName, const QString& AColumnName, int32_t AWidth);

protected:
    // The fields offered for searching: the kind's field groups, then the
    // findable columns of the table view whose data-set field suits the data
    // kind, then (text) the comment's plain text and "Contacts".
    virtual void GetFindFieldInfos(TFieldDataKind AFieldDataKind, TFindFieldInfoDynArray& AFindFieldInfos);
    // The contacts and categories columns; else an editable column that is no
    // secret column of a password-type kind.
    virtual bool IsFindableColumn(TqvGridItem* AColumn);
    // The column's editing option.
    virtual bool IsImportableColumn(TqvGridItem* AColumn);
    // The column exists and is editable.
    virtual bool IsExportableColumn(TqvGridItem* AColumn);
    virtual int GetExportableColumnWidth(TqvGridItem* AColumn);

private:
    TAdvancedFindForm* FAdvancedFindForm = nullptr;
    std::unique_ptr<IFindFieldInfoProvider> FFindFieldInfoProvider;
};
