#pragma once

// The details pane that lists every field of a record in a vertical grid: one
// row per field (caption on the left, value on the right), grouped under
// category rows. Each record kind's details frame derives from it and adds its
// rows and categories in its constructor; the pane then adds the rows every
// kind has (the creator in a shared file, the user's own fields) the first
// time it is used. The pane shows all, only the filled or only the empty
// fields, and keeps the width of its row headers per record kind in the data
// file's settings.

#include "DataSource.h"
#include "InfoDetailsFram.h"
#include "InfoFieldRows.h"
#include "OptionsNotificationMgr.h"
#include "qvMultiLang.h"

#include <QAbstractItemModel>
#include <QPointer>
#include <QStyledItemDelegate>

#include <memory>

#include <QMenu>
class QTreeView;
class TStringList;

// The rows of a pane as a tree: category rows with their editor rows as
// children (rows above the first category at the top level); column 0 the
// caption, column 1 the value of the bound column in the data source's
// current row.
class TInfoFieldRowModel : public QAbstractItemModel {
    Q_OBJECT
public:
    TInfoFieldRowModel(TInfoFieldRows& ARows, TDataSource& ADataSource, QObject* AParent = nullptr);

    // The rows were added, moved or changed.
    void RowsChanged();
    // The values may have changed (the row moved, a field was written).
    void ValuesChanged();
    bool Editable() const { return FEditable; }
    void SetEditable(bool AValue) { FEditable = AValue; }

    // The index of a row of the list (column 0); the list index of an index.
    QModelIndex IndexOfRow(int ARowIndex, int AColumn = 0) const;
    static int RowIndexOf(const QModelIndex& AIndex) { return static_cast<int>(AIndex.internalId()); }
    const TInfoFieldRow& Row(const QModelIndex& AIndex) const { return FRows.Row(RowIndexOf(AIndex)); }
    // The field a row is bound to in the current data set; nullptr when none.
    TField* FieldOf(const TInfoFieldRow& ARow) const;
    // How a row's value reads: a date row shows no time, an image-combo row
    // the description of its value.
    QString DisplayText(const TInfoFieldRow& ARow) const;

    QModelIndex index(int ARow, int AColumn, const QModelIndex& AParent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& AIndex) const override;
    int rowCount(const QModelIndex& AParent = QModelIndex()) const override;
    int columnCount(const QModelIndex& AParent = QModelIndex()) const override;
    QVariant data(const QModelIndex& AIndex, int ARole = Qt::DisplayRole) const override;
    // Writes the value into the field (the data set goes into edit state). A
    // value the row cannot take (a number that is not one) is refused and
    // the field keeps its value.
    bool setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& AIndex) const override;

private:
    void Rebuild();
    bool IsCheckRow(const TInfoFieldRow& ARow) const;
    void WriteValue(const TInfoFieldRow& ARow, TField& AField, const QVariant& AValue, int ARole);

    TInfoFieldRows& FRows;
    TDataSource& FDataSource;
    bool FEditable = true;
    // the list indexes of the top-level rows, and of each category's rows
    std::vector<int> FTop;
    std::vector<std::vector<int>> FChildren; // by list index
};

// The editors of the value column, by the row's editor kind: a drop-down of
// the row's values, a date edit (with the time for date-time rows), a number
// edit (left-aligned, numbers only) or a text edit. Captions and category
// rows are drawn in the window-text colour.
class TInfoFieldRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* AParent, const QStyleOptionViewItem& AOption,
                          const QModelIndex& AIndex) const override;
    void setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const override;
    void setModelData(QWidget* AEditor, QAbstractItemModel* AModel, const QModelIndex& AIndex) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* AOption, const QModelIndex& AIndex) const override;
};

class TInfoAllFieldsFrame : public TInfoDetailsFrame, public IAppLanguageChangedListener, public IOptionsObserver {
    Q_OBJECT
public:
    explicit TInfoAllFieldsFrame(QWidget* AOwner = nullptr);
    // Stores the row-header width for the record kind.
    ~TInfoAllFieldsFrame() override;

    bool AllowSkin() override { return false; }

    QTreeView* grdAllFields() const { return FgrdAllFields; }
    TDataSource* dsInfo() const { return FdsInfo.get(); }
    TInfoFieldRowModel* RowModel() const { return FModel; }
    TInfoFieldRows& Rows() { return FRows; }

    // Adds a category row ("grdAllFieldsGeneralCategory") or an editor row
    // bound to a column and named by the grid's name and the column
    // ("grdAllFieldsC_Subject"), at the end; answers the row's index.
    int AddCategoryRow(const QString& AName, const QString& ACaption);
    int AddEditorRow(const QString& AFieldName, const QString& ACaption,
                     TInfoFieldEditorKind AEditorKind = TInfoFieldEditorKind::fekDefault);

    // 0 all fields, 1 filled fields only, 2 empty fields only; a change shows
    // the rows again.
    int ShowFieldRange() const { return FShowFieldRange; }
    void SetShowFieldRange(int AValue);
    // The grid's context menu; nullptr when it has none.
    QMenu* AllFieldsPopupMenu() const { return FPopupMenu; }
    void SetAllFieldsPopupMenu(QMenu* AValue) { FPopupMenu = AValue; }
    int RowHeaderWidth() const;
    void SetRowHeaderWidth(int AValue);

    // Binds dsInfo to the record's data holder (nullptr unbinds): a page
    // passes the list's current record, whose values are the list's row.
    void SetInfoObject(TInfoObject* AInfoObject) override;
    // The grid edits unless read-only.
    void SetReadOnly(bool AReadOnly) override;

    // ---- Virtual operations in slot order
    // The values of the priority row, in the current language.
    virtual void RefreshLocalizedItems();
    virtual bool IsRowInShowFieldRange(const TInfoFieldRow& ARow, const TField* AField) const;
    // The three ranges, each with its number as the line's object.
    virtual void GetShowInfoFieldRangeTypes(TStringList& ARangeTypes) const;

    // Shows the rows of the range and the categories that have one shown
    // (only while dsInfo has a data set).
    void RefreshFieldsVisibleProp();

    // The details frame registered for the record class when it is an
    // all-fields pane, else nullptr.
    static TInfoDetailsFrameClass GetInfoAllFieldsFrameClass(TDomainClass AInfoClass);

    // IAppLanguageChangedListener
    void AppLanguageChanged() override { RefreshLocalizedItems(); }
    // IOptionsObserver: a font change reaches the grid.
    void OptionsModified(TOptionsKinds AModifiedOptionsKinds) override;

protected:
    void showEvent(QShowEvent* AEvent) override;
    // Completes the pane once the kind's rows exist (the first time it is
    // shown or used): the extra rows, the stored row-header width, the
    // localised items and the details font.
    void EnsureCreated();
    // Only the user's own fields of the kind are added to the pane's rows
    // (set by the custom-fields pane before it is first used).
    void SetCustomFieldsOnly(bool AValue) { FCustomFieldsOnly = AValue; }
    bool CustomFieldsOnly() const { return FCustomFieldsOnly; }

private:
    class TLink;
    void AddExtraRows();
    int AddExtraRow(const TInfoFieldRow& ARow);
    void ApplyRecordDetailsFont();
    void ApplyRowVisibility();
    // The width the caption column needs for the captions under AParent,
    // their indentation included.
    int CaptionsWidth(const QModelIndex& AParent) const;
    // Fits the caption column to the captions while no width is stored.
    void FitCaptions();

    TInfoFieldRows FRows;
    std::unique_ptr<TDataSource> FdsInfo;
    std::unique_ptr<TLink> FLink;
    QTreeView* FgrdAllFields = nullptr;
    bool FFitCaptions = false;
    TInfoFieldRowModel* FModel = nullptr;
    QPointer<QMenu> FPopupMenu;
    int FShowFieldRange = ShowAllFields;
    bool FCreated = false;
    bool FCustomFieldsOnly = false;
    // the record class, known once the pane is complete
    TDomainClass FInfoClass = nullptr;
};
