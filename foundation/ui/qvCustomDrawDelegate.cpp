/*
 * Puts a chain of handlers between an item view and the delegate that really paints it. For
 * painting, the option is filled from the model, passed through the handlers from the innermost
 * delegate outwards, and the result is drawn by the innermost delegate or by the style. CellLook
 * takes the same route without drawing. Sizes, editors and events bypass the handlers and go
 * straight to the wrapped delegate. FPrevious links the chain, and the constructor and destructor
 * keep both that link and the editor signals intact.
 */
#include "qvCustomDrawDelegate.h"

#include "qvDBTreeList.h"
#include "qvGraphicsUtils.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QStyle>

// The delegate has no QObject parent, and a view does not take ownership of its delegate, so
// whoever creates this object must also destroy it. With a null view nothing is wrapped or
// installed.
TqvCustomDrawDelegate::TqvCustomDrawDelegate(QAbstractItemView* AView, TqvCustomDrawCellEvent AOnCustomDrawCell)
    : QStyledItemDelegate(nullptr), FView(AView), FOnCustomDrawCell(std::move(AOnCustomDrawCell))
{
    if (!AView)
        return;
    FPrevious = AView->itemDelegate();
    // The view listens only to the delegate installed on it, so without these relays a commit or
    // close from an editor of the wrapped delegate would never reach it.
    if (FPrevious) {
        // an editor the wrapped delegate made reports through this one
        connect(FPrevious, &QAbstractItemDelegate::commitData, this, &QAbstractItemDelegate::commitData);
        connect(FPrevious, &QAbstractItemDelegate::closeEditor, this, &QAbstractItemDelegate::closeEditor);
        connect(FPrevious, &QAbstractItemDelegate::sizeHintChanged, this, &QAbstractItemDelegate::sizeHintChanged);
    }
    AView->setItemDelegate(this);
    AView->viewport()->update();
}

TqvCustomDrawDelegate::~TqvCustomDrawDelegate()
{
    if (!FView)
        return;
    // On top of the stack it is enough to hand the view its former delegate. If that one has been
    // destroyed meanwhile, the QPointer is null and the view gets none.
    if (FView->itemDelegate() == this) {
        FView->setItemDelegate(FPrevious);
        FView->viewport()->update();
        return;
    }
    // a later delegate wraps this one: it wraps this one's previous now
    for (QAbstractItemDelegate* delegate = FView->itemDelegate(); delegate;) {
        // Walks down from the view's current delegate to find the one wrapping this one. A
        // delegate of another kind ends the search, as it offers no link to follow.
        auto* custom = qobject_cast<TqvCustomDrawDelegate*>(delegate);
        if (!custom)
            break;
        if (custom->FPrevious == this) {
            // Say B wraps this delegate, which wraps the original: B must now point to the
            // original and relay its signals directly. The old relay into B is cut first.
            disconnect(this, nullptr, custom, nullptr);
            custom->FPrevious = FPrevious;
            if (FPrevious) {
                connect(FPrevious, &QAbstractItemDelegate::commitData, custom, &QAbstractItemDelegate::commitData);
                connect(FPrevious, &QAbstractItemDelegate::closeEditor, custom, &QAbstractItemDelegate::closeEditor);
                connect(FPrevious, &QAbstractItemDelegate::sizeHintChanged, custom,
                        &QAbstractItemDelegate::sizeHintChanged);
            }
            break;
        }
        delegate = custom->FPrevious;
    }
    FView->viewport()->update();
}

void TqvCustomDrawDelegate::CustomDrawCell(TqvCustomDrawCell& ACell, const QModelIndex& AIndex, bool& ADone) const
{
    // The recursion reaches the innermost handler first, so each outer handler sees the changes
    // made before it and can override them. Once ADone is true the remaining outer handlers are
    // skipped. Callers start with ADone false.
    if (auto* previous = qobject_cast<TqvCustomDrawDelegate*>(FPrevious.data()))
        previous->CustomDrawCell(ACell, AIndex, ADone);
    if (ADone || !FOnCustomDrawCell)
        return;
    FOnCustomDrawCell(FView, ACell, AIndex, ADone);
}

QStyleOptionViewItem TqvCustomDrawDelegate::PreparedOption(const QStyleOptionViewItem& AOption,
                                                           const QModelIndex& AIndex, TqvCustomDrawCell* ACell) const
{
    QStyleOptionViewItem option = AOption;
    // Loads the model's font, text and other roles first, so handlers start from what the cell
    // would normally show.
    initStyleOption(&option, AIndex);
    TqvCustomDrawCell cell;
    cell.Font = option.font;
    cell.Text = option.text;
    cell.Selected = option.state.testFlag(QStyle::State_Selected);
    bool done = false;
    CustomDrawCell(cell, AIndex, done);
    option.font = cell.Font;
    // The metrics must be renewed along with the font, or text would be measured and elided by the
    // old one.
    option.fontMetrics = QFontMetrics(cell.Font);
    option.text = cell.Text;
    // Both palette roles are set because the style uses HighlightedText for selected cells; with
    // Text alone a handler's colour would vanish on selection.
    if (cell.FontColor != clDefault) {
        const QColor color = TGraphicsUtils::ColorToQColor(cell.FontColor, option.palette);
        option.palette.setColor(QPalette::Text, color);
        option.palette.setColor(QPalette::HighlightedText, color);
    }
    if (cell.BrushColor != clDefault)
        option.backgroundBrush = TGraphicsUtils::ColorToQColor(cell.BrushColor, option.palette);
    // Removing the focus state from the copied option hides the focus rectangle without touching
    // the view's actual focus.
    if (!FFocusRect)
        option.state &= ~QStyle::State_HasFocus;
    // a tree list's check box keeps its place before the content
    if (auto* tree = qobject_cast<TqvDBTreeList*>(FView.data()))
        option.rect = tree->CellContentRect(option.rect, AIndex);
    if (ACell)
        *ACell = cell;
    return option;
}

// Runs the handlers just as painting does, so they must not assume that a paint is in progress.
TqvCustomDrawCell TqvCustomDrawDelegate::CellLook(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const
{
    TqvCustomDrawCell cell;
    PreparedOption(AOption, AIndex, &cell);
    return cell;
}

TqvCustomDrawCell TqvCustomDrawDelegate::CellLook(const QModelIndex& AIndex) const
{
    // Outside a paint event there is no option from the view, so the font, rectangle and selected
    // state are gathered by hand. When the view is gone the option keeps its defaults.
    QStyleOptionViewItem option;
    if (FView) {
        option.initFrom(FView->viewport());
        option.font = FView->font();
        option.rect = FView->visualRect(AIndex);
        if (FView->selectionModel() && FView->selectionModel()->isSelected(AIndex))
            option.state |= QStyle::State_Selected;
    }
    return CellLook(option, AIndex);
}

// Looks through the stacked custom delegates to the innermost one. The meta-object must be exactly
// that of QStyledItemDelegate, so a subclass with its own meta-object counts as plain only if it
// sets the property.
bool TqvCustomDrawDelegate::PreviousIsPlain() const
{
    if (!FPrevious)
        return true;
    if (auto* custom = qobject_cast<TqvCustomDrawDelegate*>(FPrevious.data()))
        return custom->PreviousIsPlain();
    // a delegate that only adds editors says it paints as the styled delegate
    return FPrevious->metaObject() == &QStyledItemDelegate::staticMetaObject ||
           FPrevious->property("qvPaintsAsStyled").toBool();
}

void TqvCustomDrawDelegate::PaintCell(QPainter* APainter, const QStyleOptionViewItem& AOption,
                                      const QModelIndex& AIndex) const
{
    // Passes the finished option down through PaintCell and not paint, which would prepare it
    // again and call the inner handlers a second time.
    if (auto* custom = qobject_cast<TqvCustomDrawDelegate*>(FPrevious.data())) {
        custom->PaintCell(APainter, AOption, AIndex);
        return;
    }
    // FPrevious cannot be null here, since PreviousIsPlain answers true for a missing delegate.
    if (!PreviousIsPlain()) {
        FPrevious->paint(APainter, AOption, AIndex);
        return;
    }
    // as the styled delegate paints, with the prepared option kept whole
    const QWidget* widget = AOption.widget;
    // QStyledItemDelegate::paint would call initStyleOption again and refill text, font and
    // background from the model, undoing the handlers' changes. Drawing the control directly
    // avoids that.
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &AOption, APainter, widget);
}

void TqvCustomDrawDelegate::paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
                                  const QModelIndex& AIndex) const
{
    const QStyleOptionViewItem option = PreparedOption(AOption, AIndex, nullptr);
    // The rectangles differ when a tree list has narrowed the content area. The panel is drawn
    // over the full cell first, so that background and selection also cover the strip left out,
    // and the content follows in the narrower rectangle.
    if (option.rect != AOption.rect) {
        // the place of a tree list's check box takes the cell's background
        QStyleOptionViewItem panel = option;
        panel.rect = AOption.rect;
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &panel, APainter, widget);
    }
    PaintCell(APainter, option, AIndex);
}

// Works on the unprepared option, so a larger font set by a handler does not enlarge the cell.
QSize TqvCustomDrawDelegate::sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const
{
    return FPrevious ? FPrevious->sizeHint(AOption, AIndex) : QStyledItemDelegate::sizeHint(AOption, AIndex);
}

// The editor methods go to the same wrapped delegate throughout, because the one that creates an
// editor knows how to fill, read, place and destroy it.
QWidget* TqvCustomDrawDelegate::createEditor(QWidget* AParent, const QStyleOptionViewItem& AOption,
                                             const QModelIndex& AIndex) const
{
    return FPrevious ? FPrevious->createEditor(AParent, AOption, AIndex)
                     : QStyledItemDelegate::createEditor(AParent, AOption, AIndex);
}

void TqvCustomDrawDelegate::destroyEditor(QWidget* AEditor, const QModelIndex& AIndex) const
{
    if (FPrevious)
        FPrevious->destroyEditor(AEditor, AIndex);
    else
        QStyledItemDelegate::destroyEditor(AEditor, AIndex);
}

// The editor is filled from the model index, so text replaced by a handler is for display and does
// not get into the editor by this route.
void TqvCustomDrawDelegate::setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const
{
    if (FPrevious)
        FPrevious->setEditorData(AEditor, AIndex);
    else
        QStyledItemDelegate::setEditorData(AEditor, AIndex);
}

void TqvCustomDrawDelegate::setModelData(QWidget* AEditor, QAbstractItemModel* AModel, const QModelIndex& AIndex) const
{
    if (FPrevious)
        FPrevious->setModelData(AEditor, AModel, AIndex);
    else
        QStyledItemDelegate::setModelData(AEditor, AModel, AIndex);
}

void TqvCustomDrawDelegate::updateEditorGeometry(QWidget* AEditor, const QStyleOptionViewItem& AOption,
                                                 const QModelIndex& AIndex) const
{
    if (FPrevious)
        FPrevious->updateEditorGeometry(AEditor, AOption, AIndex);
    else
        QStyledItemDelegate::updateEditorGeometry(AEditor, AOption, AIndex);
}

// Clicks such as those on a check box are judged by the wrapped delegate, using the view's
// original rectangle and not the one narrowed for painting.
bool TqvCustomDrawDelegate::editorEvent(QEvent* AEvent, QAbstractItemModel* AModel, const QStyleOptionViewItem& AOption,
                                        const QModelIndex& AIndex)
{
    return FPrevious ? FPrevious->editorEvent(AEvent, AModel, AOption, AIndex)
                     : QStyledItemDelegate::editorEvent(AEvent, AModel, AOption, AIndex);
}

// Tooltips likewise come from the wrapped delegate, without the handlers being asked.
bool TqvCustomDrawDelegate::helpEvent(QHelpEvent* AEvent, QAbstractItemView* AView, const QStyleOptionViewItem& AOption,
                                      const QModelIndex& AIndex)
{
    return FPrevious ? FPrevious->helpEvent(AEvent, AView, AOption, AIndex)
                     : QStyledItemDelegate::helpEvent(AEvent, AView, AOption, AIndex);
}

#include "moc_qvCustomDrawDelegate.cpp"
