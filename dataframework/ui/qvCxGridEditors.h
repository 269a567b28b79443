#pragma once

// The cell editors of the record-list grid: which editor a column's cell gets
// (by the column's editor kind, its lookup list and its field's type), and the
// delegate that makes it, fills it from the cell and hands its value back to
// the model. The delegate paints as the plain styled delegate does, so the
// custom-draw delegates that wrap it keep drawing the cells.

#include "DataSetTypes.h"
#include "qvCxGrid.h"

#include <QStyledItemDelegate>

#include <functional>

class TField;
class TqvGridItem;
class TqvGridView;

class TqvGridCellEditors {
public:
    // The editor of a column's cells: none for check boxes, pictures and
    // binary fields; the lookup list when the column has one; a text editor
    // when the column reads its typed text; else by the editor class the
    // column names ("DateEdit", "DateTimeEdit", "TimeEdit") or the field's type
    // (a date-time field edits its date and keeps its time of day).
    static TqvGridEditorKind EditorKind(const TqvGridItem* AItem, const TField* AField);
    // The value an editor's text or choice stands for, ready for the field;
    // ARaw is what the editor holds (a QDate, a QDateTime, a QTime, a number,
    // a lookup value, a text) and AOld the field's value before (a date keeps
    // the old time of day). A null answer clears the field.
    static QVariant FieldValue(TqvGridEditorKind AKind, const TqvGridItem* AItem, const TField* AField,
                               const QVariant& ARaw, const QVariant& AOld);
};

// The editing delegate of a grid view's widget or of a tree list: the column
// and the field of a cell come from the two functions given.
class TqvGridEditDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using TItemOfIndex = std::function<TqvGridItem*(const QModelIndex& AIndex)>;
    using TFieldOfIndex = std::function<TField*(const QModelIndex& AIndex)>;
    TqvGridEditDelegate(TItemOfIndex AItemOf, TFieldOfIndex AFieldOf, QObject* AParent);
    // Over a grid view's model.
    TqvGridEditDelegate(TqvGridView* AView, QObject* AParent);

    QWidget* createEditor(QWidget* AParent, const QStyleOptionViewItem& AOption,
                          const QModelIndex& AIndex) const override;
    void setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const override;
    void setModelData(QWidget* AEditor, QAbstractItemModel* AModel, const QModelIndex& AIndex) const override;
    void updateEditorGeometry(QWidget* AEditor, const QStyleOptionViewItem& AOption,
                              const QModelIndex& AIndex) const override;

private:
    TqvGridEditorKind KindOf(const QModelIndex& AIndex) const;

    TItemOfIndex FItemOf;
    TFieldOfIndex FFieldOf;
};
