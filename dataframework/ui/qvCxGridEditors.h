#pragma once

// The cell editors of the record-list grid: which editor a column's cell gets
// (by the column's editor kind, its lookup list and its field's type), and the
// delegate that makes it, fills it from the cell and hands its value back to
// the model. The delegate paints as the plain styled delegate does, so the
// custom-draw delegates that wrap it keep drawing the cells.

#include "DataSetTypes.h"
#include "qvCxGrid.h"

#include <QElapsedTimer>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTimer>

#include <functional>

class QAbstractItemView;
class QMouseEvent;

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

// Opens a view's cell editor on a deliberate slow click only, so that no
// click opens an editor by surprise: a plain left click on a cell of the
// current, selected row of a focused view, when the user's own click before
// it made that row current, more than the double-click interval after the
// press before it, the last double-click, Escape, the window's activation or
// a closed cell editor. A click on a row that was only left current (by the
// program, the page opening, an editor window or a cell editor closing) or
// the click that gives the view the focus selects and does no more. The
// editor opens when the double-click interval has passed without another
// press, key or loss of focus, with the caret where the click was and no
// text selected. The view's own SelectedClicked and DoubleClicked triggers
// are to be off.
class TqvSlowClickEditing : public QObject {
    Q_OBJECT
public:
    // The cell at a point of the view's viewport.
    using TCellAt = std::function<QModelIndex(const QPoint& APoint)>;
    using TCanEdit = std::function<bool(const QModelIndex& ACell)>;
    // Milliseconds of a steady clock.
    using TClock = std::function<qint64()>;

    // Watches AView, whose child it becomes; cells are found by indexAt and
    // may be edited when their flags say so until told otherwise.
    explicit TqvSlowClickEditing(QAbstractItemView* AView);

    void SetCellAt(TCellAt ACellAt) { FCellAt = std::move(ACellAt); }
    // Asked (besides the cell's editable flag) before an editor opens.
    void SetCanEdit(TCanEdit ACanEdit) { FCanEdit = std::move(ACanEdit); }
    // Tests give their own clock; an empty one restores the steady clock.
    void SetClock(TClock AClock);
    // The time a click waits for a second one (the double-click interval).
    int Interval() const;

    // A click waits for the interval to pass before its editor opens.
    bool EditPending() const { return FPendingCell.isValid(); }
    QModelIndex PendingCell() const { return FPendingCell; }
    // Opens the pending editor now, as the timer does once the interval passed.
    void OpenPendingEditor();

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    qint64 Now() const;
    // Nothing the user does now is a deliberate click for the next interval.
    void Quiet() { FQuietSince = Now(); }
    // The next click only chooses its row.
    void ForgetChosenRow() { FChosenRow = QPersistentModelIndex(); }
    void Cancel();
    void MousePressed(const QMouseEvent* AEvent);
    void MouseReleased(const QMouseEvent* AEvent);
    void PlaceCaret(QWidget* AEditor) const;

    QPointer<QAbstractItemView> FView;
    TCellAt FCellAt;
    TCanEdit FCanEdit;
    TClock FClock;
    QElapsedTimer FSteadyClock;
    QTimer FTimer;
    qint64 FQuietSince;
    qint64 FLastPress;
    QPersistentModelIndex FPressCell;
    QPersistentModelIndex FPendingCell;
    // A cell of the row the user's last plain click chose in the focused view.
    QPersistentModelIndex FChosenRow;
    QPoint FClickPoint;
};
