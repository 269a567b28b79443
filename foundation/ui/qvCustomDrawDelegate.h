#pragma once

// Custom drawing of an item view's cells: a delegate that wraps the delegate
// the view had, lets a handler change the cell's font, text and colours before
// it is painted, and paints it the way the wrapped delegate does. Delegates of
// this kind stack: each asks the one it wraps first, and when that one reports
// the cell as done, nothing more is changed. Destroying the delegate gives the
// view back the delegate it had (or takes it out of the stack).
//
// Colours stay stored colour values (TColor) until the cell is painted;
// clDefault leaves the view's own colour.

#include "Graphics.h"

#include <QFont>
#include <QPointer>
#include <QStyledItemDelegate>

#include <functional>

class QAbstractItemView;

// A cell as a custom-draw handler sees it and changes it.
struct TqvCustomDrawCell {
    QFont Font;
    // The text colour; clDefault: the view's own.
    TColor FontColor = clDefault;
    // The background; clDefault: the view's own.
    TColor BrushColor = clDefault;
    // The text shown.
    QString Text;
    // The cell belongs to a selected row.
    bool Selected = false;
};

// A handler: changes the cell; sets ADone when the cell needs nothing more.
using TqvCustomDrawCellEvent =
    std::function<void(QAbstractItemView* ASender, TqvCustomDrawCell& ACell, const QModelIndex& AIndex, bool& ADone)>;

class TqvCustomDrawDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Installs itself on the view, wrapping the view's delegate.
    TqvCustomDrawDelegate(QAbstractItemView* AView, TqvCustomDrawCellEvent AOnCustomDrawCell);
    ~TqvCustomDrawDelegate() override;

    QAbstractItemView* View() const { return FView; }
    // The delegate the view had; nullptr when it had none.
    QAbstractItemDelegate* Previous() const { return FPrevious; }

    // Whether the focused cell shows its focus rectangle (on at first).
    bool FocusRect() const { return FFocusRect; }
    void SetFocusRect(bool AValue) { FFocusRect = AValue; }

    // The cell as the stack decides it: the wrapped custom-draw delegates
    // first, then this one's handler (unless one reported the cell done).
    void CustomDrawCell(TqvCustomDrawCell& ACell, const QModelIndex& AIndex, bool& ADone) const;
    // What painting the cell would show (its option filled as the view does).
    TqvCustomDrawCell CellLook(const QModelIndex& AIndex) const;
    TqvCustomDrawCell CellLook(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const;

    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override;
    QSize sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override;
    QWidget* createEditor(QWidget* AParent, const QStyleOptionViewItem& AOption,
                          const QModelIndex& AIndex) const override;
    void destroyEditor(QWidget* AEditor, const QModelIndex& AIndex) const override;
    void setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const override;
    void setModelData(QWidget* AEditor, QAbstractItemModel* AModel, const QModelIndex& AIndex) const override;
    void updateEditorGeometry(QWidget* AEditor, const QStyleOptionViewItem& AOption,
                              const QModelIndex& AIndex) const override;
    bool editorEvent(QEvent* AEvent, QAbstractItemModel* AModel, const QStyleOptionViewItem& AOption,
                     const QModelIndex& AIndex) override;
    bool helpEvent(QHelpEvent* AEvent, QAbstractItemView* AView, const QStyleOptionViewItem& AOption,
                   const QModelIndex& AIndex) override;

private:
    // The option of the cell with the stack's changes applied.
    QStyleOptionViewItem PreparedOption(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex,
                                        TqvCustomDrawCell* ACell) const;
    // Paints the prepared option as the innermost wrapped delegate paints.
    void PaintCell(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const;
    // The wrapped delegate is a plain styled delegate (or none): the prepared
    // option is painted through the style directly.
    bool PreviousIsPlain() const;

    QPointer<QAbstractItemView> FView;
    QPointer<QAbstractItemDelegate> FPrevious;
    TqvCustomDrawCellEvent FOnCustomDrawCell;
    bool FFocusRect = true;
};
