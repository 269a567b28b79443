#pragma once

// The work page "Global Search": one search over several record kinds. The
// advanced find panel sits under the caption bar; below it a table lists the
// records found, of every kind chosen in the search navigator, with the kind's
// picture and name, the record's title and its creation and last modification
// times. A row is the pair (info type id, record id). The rows follow edits
// made elsewhere (a rename rewrites its row, the recycle bin or a deletion
// removes it; new records appear only with the next search), and a double
// click or Ctrl+O opens the record's editor. The table's layout is kept in
// the data file's options.

#include "InfoViewBaseFrm.h"
#include "MainMenuIntf.h"
#include "OptionsNotificationMgr.h"
#include "WorkPageBaseFrm.h"
#include "XoFindUtils.h"
#include "qvDomainNotificationMgr.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QList>

#include <vector>

class QAction;
class QMenu;
class QTableView;
class TAdvancedFindForm;
class TqvConnectionBase;

// The rows found: one per record, keyed by (info type id, id).
class TGlobalSearchResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The columns, in their designed order; their names are the grid's
    // component names, which the stored layout uses.
    enum TColumn { colIcon, colType, colTitle, colCreationTime, colLastModificationTime, colID, ColumnCount };
    struct TRow {
        int32_t ID = NullID;
        int32_t InfoTypeID = NullID;
        QString Title;
        QString TypeName;
        TDateTime CreationTime = NullDateTime;
        TDateTime LastModificationTime = NullDateTime;
    };
    // The value role of a cell (ids, texts, day counts), for sorting and tests.
    static constexpr int ValueRole = Qt::UserRole + 1;
    // The header's role for a column's component name.
    static constexpr int ColumnNameRole = Qt::UserRole + 2;

    explicit TGlobalSearchResultModel(QObject* AParent = nullptr);

    static QString ColumnName(int AColumn);
    // -1 for a name of no column.
    static int ColumnOfName(const QString& AColumnName);

    int rowCount(const QModelIndex& AParent = QModelIndex()) const override;
    int columnCount(const QModelIndex& AParent = QModelIndex()) const override;
    QVariant data(const QModelIndex& AIndex, int ARole = Qt::DisplayRole) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole = Qt::DisplayRole) const override;
    // Sorts the rows by a column (not the picture column).
    void sort(int AColumn, Qt::SortOrder AOrder = Qt::AscendingOrder) override;

    const TRow& Row(int ARow) const { return FRows.at(static_cast<size_t>(ARow)); }
    void Clear();
    void Append(const TRow& ARow);
    // Appends many rows at once, then sorts as the view is sorted.
    void AppendRows(const std::vector<TRow>& ARows);
    void SetRow(int ARow, const TRow& AValue);
    void RemoveRow(int ARow);
    // The first row, from the top, of that kind and id; -1 when none.
    int IndexOf(int32_t AInfoTypeID, int32_t AID) const;
    // The kinds' pictures and names (the icon column's items).
    void SetInfoTypeIcons(const QHash<int32_t, QIcon>& AIcons) { FIcons = AIcons; }
    // Renews every row's kind name (language change).
    void RenewTypeNames();

private:
    QVariant Value(const TRow& ARow, int AColumn) const;
    void SortRows();

    std::vector<TRow> FRows;
    QHash<int32_t, QIcon> FIcons;
    int FSortColumn = colTitle;
    Qt::SortOrder FSortOrder = Qt::AscendingOrder;
};

class TGlobalSearchResultForm : public TWorkPageBaseForm,
                                public IFindFieldInfoProvider,
                                public IFindExecutor,
                                public IDomainObserver,
                                public IOptionsObserver,
                                public IGlobalSearchCommands {
    Q_OBJECT
public:
    // The page with its search panel (the main window's search text as the
    // first text), the kinds' pictures, the record-list font and the stored
    // layout; it observes the records of the eleven kinds.
    explicit TGlobalSearchResultForm(QWidget* AOwner = nullptr);
    // The page made and completed (localised).
    static TGlobalSearchResultForm* Create(QWidget* AOwner = nullptr);
    // A bare page as designed: no panel set-up, no stored layout, no observing.
    static TGlobalSearchResultForm* CreateForGetDefaultGridViewSetting(QWidget* AOwner, int ADummy);
    ~TGlobalSearchResultForm() override;

    // The designed layout as text, and the table's current one.
    static QString GetDefaultGridViewSetting();
    QString GetGridViewSetting();

    // A row is focused (the main window's Edit > Edit follows it).
    bool CanEditInfo() override;
    // Opens the focused row's record in its editor, unless another user
    // deleted it meanwhile (that check tells the user and aborts).
    void EditInfo() override;

    IFindInfoFoldersConditionInfo* FindInfoFoldersConditionInfo() const { return FFindInfoFoldersConditionInfo; }
    void SetFindInfoFoldersConditionInfo(IFindInfoFoldersConditionInfo* AValue)
    {
        FFindInfoFoldersConditionInfo = AValue;
    }

    TAdvancedFindForm* AdvancedFindForm() const { return FAdvancedFindForm; }
    QTableView* grdList() const { return FgrdList; }
    TGlobalSearchResultModel* ResultModel() const { return FModel; }
    QAction* actEdit() const { return FactEdit; }
    QMenu* pmList() const { return FpmList; }

    // ----- The work page
    void AppLanguageChanged() override;
    // The focus into the panel's text box.
    void SetActiveControl() override;

    // ----- IFindFieldInfoProvider: text "[Any]" and "Title", dates the
    // creation and last modification times.
    void GetFindFieldInfos(TFieldDataKind AFieldDataKind, TFindFieldInfoDynArray& AFindFieldInfos) override;
    // ----- IFindExecutor: one query per chosen kind; none for an empty
    // condition. Answers the number of rows.
    int ExecuteFind(const QString& ACondition, const TFindCondition& AFindCondition,
                    const TFindConditionToSQLFunc& AConditionBuilder) override;
    void ClearFindResult() override;

    // ----- IDomainObserver
    void DomainInserted(TDomainObject*) override {}
    void DomainUpdated(TDomainObject* AObject) override;
    void DomainDeleted(TDomainObject* AObject) override;
    // ----- IOptionsObserver: the record-list font.
    void OptionsModified(TOptionsKinds AModifiedOptionsKinds) override;

    // The condition of one kind made from the panel's: "Any" becomes every
    // text column of the kind's view but the stored lists and the secret
    // columns of the password-type kinds, "Title" the kind's name column;
    // then the columns no search looks into are dropped.
    static TFindCondition ConditionForInfoType(TqvConnectionBase* AConn, TInfoClass AInfoClass,
                                               const TFindCondition& AFindCondition);

private:
    struct TBare {};
    TGlobalSearchResultForm(QWidget* AOwner, TBare);
    void BuildControls();
    void FillInfoTypeIcons();
    void ApplyRecordListFont();
    void ApplyGridViewSetting();
    void StoreGridViewSetting();
    void SearchInfoType(TqvConnectionBase* AConn, TInfoClass AInfoClass, const TFindCondition& AFindCondition,
                        const TFindConditionToSQLFunc& AConditionBuilder,
                        std::vector<TGlobalSearchResultModel::TRow>& ARows);
    int FocusedRow() const;
    void RegisterObservers(bool ARegister);

    TAdvancedFindForm* FAdvancedFindForm = nullptr;
    IFindInfoFoldersConditionInfo* FFindInfoFoldersConditionInfo = nullptr;
    QTableView* FgrdList = nullptr;
    TGlobalSearchResultModel* FModel = nullptr;
    QAction* FactEdit = nullptr;
    QMenu* FpmList = nullptr;
    bool FBare = false;
};
