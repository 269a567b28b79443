#pragma once

#include <QSortFilterProxyModel>
#include <QDropEvent>
#include <QMouseEvent>
#include <QTreeView>

#include <cstdint>
#include <functional>

// Sorts a tree list's rows by a column; with no user-chosen column, by the
// numbers of the manual-order column, ascending.
class TqvTreeListSortModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    int OrderColumnIndex() const { return FOrderColumnIndex; }
    void SetOrderColumnIndex(int AIndex) { FOrderColumnIndex = AIndex; }
    bool ManualOrder() const { return FManualOrder; }
    void SetManualOrder(bool AValue) { FManualOrder = AValue; }

protected:
    bool lessThan(const QModelIndex& ALeft, const QModelIndex& ARight) const override;

private:
    int FOrderColumnIndex = -1;
    bool FManualOrder = false;
};

// A tree list over the rows of a data set (any item model), with a check box
// per node bound to a boolean column, a click report for the check box and
// the records' manual order as the default sort. The levels' indentation and
// expanders stand in the first column shown, wherever the columns were moved
// and whichever are hidden.
class TqvDBTreeList : public QTreeView {
    Q_OBJECT
public:
    // The header role that names a column's field.
    static constexpr int FieldNameRole = Qt::UserRole + 100;
    // The cell role of a cell's stored value (the text shows under the display role).
    static constexpr int ValueRole = Qt::UserRole + 1;
    using TOnTreeListStateClickEvent = std::function<void(TqvDBTreeList* ASender, int32_t ARecordID)>;
    // A mouse press or double-click, after the tree list handled it.
    using TOnTreeListMouseEvent = std::function<void(TqvDBTreeList* ASender, QMouseEvent* AEvent)>;
    // A drag entering (AEnter) or moving over the tree list: AAccept says
    // whether a drop is taken there (false at first).
    using TOnTreeListDragOverEvent =
        std::function<void(TqvDBTreeList* ASender, QDropEvent* AEvent, bool AEnter, bool& AAccept)>;
    // A drop on the tree list; raising EAbort cancels the tree list's own move.
    using TOnTreeListDragDropEvent = std::function<void(TqvDBTreeList* ASender, QDropEvent* AEvent)>;
    // The tree list's own move of the dragged nodes; ADone (false at first)
    // says the move needs nothing more: the model is left as it is.
    using TOnTreeListMoveToEvent = std::function<void(TqvDBTreeList* ASender, QDropEvent* AEvent, bool& ADone)>;

    explicit TqvDBTreeList(QWidget* AParent = nullptr);

    // Shows the model through the tree list's sorting.
    void setModel(QAbstractItemModel* AModel) override;
    QAbstractItemModel* SourceModel() const;
    TqvTreeListSortModel* SortModel() const { return FSortModel; }

    bool ShowCheckBox() const { return FShowCheckBox; }
    void SetShowCheckBox(bool AValue);
    // The boolean field the check boxes show; its column is found by the
    // field name in the header's FieldNameRole, else by the header text.
    QString CheckBoxFieldName() const { return FCheckBoxFieldName; }
    void SetCheckBoxFieldName(const QString& AName);
    int CheckBoxColumn() const;
    // The field that holds a node's record key.
    QString KeyFieldName() const { return FKeyFieldName; }
    void SetKeyFieldName(const QString& AName) { FKeyFieldName = AName; }
    // Fired after a press on a node's check box was handled, with its key.
    TOnTreeListStateClickEvent OnStateClick;
    // The tree list's events: each handler is kept here, so that another can
    // take its place, call it and put it back.
    TOnTreeListMouseEvent OnMouseDown;
    TOnTreeListDragOverEvent OnDragOver;
    TOnTreeListDragDropEvent OnDragDrop;
    TOnTreeListMoveToEvent OnMoveTo;
    // The column of the field (letter case ignored): the field name in the
    // header's FieldNameRole, else the header text; -1 when none.
    int ColumnOfField(const QString& AName) const;
    // Sorted by a column the user chose (not the manual order).
    bool UserSorted() const { return FUserSorted; }

    // The manual-order column: the default sort while no column is sorted.
    int OrderColumnIndex() const { return FSortModel->OrderColumnIndex(); }
    void SetOrderColumnIndex(int AIndex);
    // Sorts by a column the user chose; -1 goes back to the manual order.
    void SortByColumn(int AColumn, Qt::SortOrder AOrder);
    // Some node has children.
    bool HasChildren() const;
    // The state image of a row: 2 (checked) or 0, or -1 without check boxes.
    int StateIndex(const QModelIndex& AIndex) const;
    // The rectangle of a row's check box in viewport coordinates.
    QRect CheckBoxRect(const QModelIndex& AIndex) const;
    // Where a cell's content goes: the cell's rectangle, after the check box
    // in the column that holds it.
    QRect CellContentRect(const QRect& ACellRect, const QModelIndex& AIndex) const;
    // The even and odd row colours follow the skin.
    void ApplySkinColors();

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* AEvent) override;
    void dragEnterEvent(QDragEnterEvent* AEvent) override;
    void dragMoveEvent(QDragMoveEvent* AEvent) override;
    void dropEvent(QDropEvent* AEvent) override;
    bool event(QEvent* AEvent) override;
    void drawRow(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override;

private:
    // The drag over handler's answer for the event (false without one).
    bool DragOverAccepted(QDropEvent* AEvent, bool AEnter);
    int32_t KeyOf(const QModelIndex& AIndex) const;
    // The first column shown (the one that holds the check box).
    int FirstShownColumn() const;
    // The tree's indentation and expanders go to the first shown column.
    void UpdateTreePosition();
    void ApplyOrder();

    TqvTreeListSortModel* FSortModel;
    bool FShowCheckBox = false;
    QString FCheckBoxFieldName;
    QString FKeyFieldName;
    bool FUserSorted = false;
};
