/*
 * Lets the user tick and reorder grid columns in two linked check lists. The hidden list holds all
 * the columns on offer and the shown list holds clones of those that suit the view type; each item
 * carries its column's pointer, which is how an item in one list is found in the other. Ticks and
 * moves made in the shown list are repeated in the hidden one, so the shown list can be thrown
 * away and rebuilt when the view type changes. Saving reads the hidden list alone, and until then
 * the layout is not altered.
 */
#include "CustomizeGridColumnsFram.h"

#include "Exception.h"
#include "qvCxGridExtender.h"
#include "qvCxGridViewCustomizer.h"
#include "qvGridViewCustomizer.h"
#include "qvMsgBoxUtils.h"
#include "qvMultiLang.h"
#include "qvUIUtils.h"

#include <QAction>
#include <QListWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Holds the column's address as a number. Cloning an item copies this value too, so both lists
// point to the same column object.
constexpr int ColumnRole = Qt::UserRole + 1;

} // namespace

TCustomizeGridColumnsFrame::TCustomizeGridColumnsFrame(QWidget* AOwner, TGridViewSetting* AGridViewSetting,
                                                       TGridViewCustomizer* AGridViewCustomizer,
                                                       TGridViewType AGridViewType)
    : TqvBaseFrame(AOwner), FGridViewSetting(AGridViewSetting), FGridViewCustomizer(AGridViewCustomizer),
      FGridViewType(AGridViewType)
{
    setObjectName(QStringLiteral("CustomizeGridColumnsFrame"));
    FAllColumns = new QListWidget(this);
    FAllColumns->setObjectName(QStringLiteral("FAllColumns"));
    FAllColumns->hide();
    FtbColumns = new QToolBar(this);
    FtbColumns->setObjectName(QStringLiteral("tbColumns"));
    FactMoveUp = new QAction(QStringLiteral("Move &Up"), this);
    FactMoveUp->setObjectName(QStringLiteral("actMoveUp"));
    FactMoveDown = new QAction(QStringLiteral("Move &Down"), this);
    FactMoveDown->setObjectName(QStringLiteral("actMoveDown"));
    FtbColumns->addAction(FactMoveUp);
    FtbColumns->addAction(FactMoveDown);
    FclbColumns = new QListWidget(this);
    FclbColumns->setObjectName(QStringLiteral("clbColumns"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FtbColumns);
    layout->addWidget(FclbColumns, 1);

    TUIUtils::ConnectGuarded(FactMoveUp, &QAction::triggered, this, [this] { Move(-1); });
    TUIUtils::ConnectGuarded(FactMoveDown, &QAction::triggered, this, [this] { Move(1); });
    TUIUtils::ConnectGuarded(FclbColumns, &QListWidget::itemChanged, this, &TCustomizeGridColumnsFrame::ItemChanged);
    TUIUtils::ConnectGuarded(FclbColumns, &QListWidget::currentRowChanged, this, [this] { UpdateActions(); });

    // The order matters: the shown list is cloned from the hidden one, so the hidden one has to be
    // filled first.
    FillAllColumns();
    RebuildVisibleList();
}

TCustomizeGridColumnsFrame::~TCustomizeGridColumnsFrame() = default;

bool TCustomizeGridColumnsFrame::CanMoveColumn(const QStringList& ACaptions, int AIndex, int ADelta)
{
    const int target = AIndex + ADelta;
    // Both ends are checked before either caption is read. With three captions, moving index 0 by
    // -1 gives target -1 and moving index 2 by +1 gives target 3; both are refused. An index of
    // -1, meaning no selection, is refused as well.
    if (AIndex < 0 || AIndex >= ACaptions.size() || target < 0 || target >= ACaptions.size() || ADelta == 0)
        return false;
    return TqvCxGridUtils::ColumnInSameBand(ACaptions.at(AIndex), ACaptions.at(target));
}

TGridColumnInfo* TCustomizeGridColumnsFrame::ColumnOf(const QListWidgetItem* AItem)
{
    // The item does not own the column. The pointer is good only as long as the layout keeps that
    // column object.
    return AItem ? reinterpret_cast<TGridColumnInfo*>(AItem->data(ColumnRole).value<quintptr>()) : nullptr;
}

void TCustomizeGridColumnsFrame::FillAllColumns()
{
    FAllColumns->clear();
    if (!FGridViewSetting)
        return;
    for (int i = 0; i < FGridViewSetting->ColumnCount(); ++i) {
        TGridColumnInfo* column = FGridViewSetting->Columns(i);
        if (column->Fixed())
            continue;
        // Without a customizer, or when it has no caption for the column, the item shows the
        // column's name, so no row is left blank.
        const QString caption =
            FGridViewCustomizer ? FGridViewCustomizer->GetColumnCaptionByColumnName(column->ColumnName()) : QString();
        auto* item = new QListWidgetItem(caption.isEmpty() ? column->ColumnName() : caption, FAllColumns);
        item->setData(ColumnRole, QVariant::fromValue(reinterpret_cast<quintptr>(column)));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(column->Visible() ? Qt::Checked : Qt::Unchecked);
    }
}

// Only the card and tree types leave columns out. Whenever the grid cannot be asked, because the
// customizer is of another kind or the table lacks the column, the column counts as shown.
bool TCustomizeGridColumnsFrame::ShownFor(TGridColumnInfo* AColumn, TGridViewType AGridViewType) const
{
    if (AGridViewType != TGridViewType::gvtCard && AGridViewType != TGridViewType::gvtTree)
        return true;
    auto* customizer = dynamic_cast<TcxGridViewCustomizer*>(FGridViewCustomizer);
    TqvGridView* table = customizer ? customizer->TableView() : nullptr;
    TqvGridItem* item = table ? table->FindItemByName(AColumn->ColumnName()) : nullptr;
    if (!item)
        return true;
    TqvCxGridTableViewWrapper* wrapper = TqvCxGridManager::GetTableViewWrapper(table);
    // The row that serves as the card's caption is left out even though the card view can show it.
    if (AGridViewType == TGridViewType::gvtCard)
        return wrapper->AvailableInCardView(item) && !wrapper->IsCaptionRowInCardView(item);
    return wrapper->AvailableInTreeList(item);
}

void TCustomizeGridColumnsFrame::RebuildVisibleList()
{
    // Remembers the column and not the item, because clear() deletes the items while the column
    // object stays.
    TGridColumnInfo* current = ColumnOf(FclbColumns->currentItem());
    // While this is set, ItemChanged ignores signals, so the rebuilding cannot write back into the
    // hidden list it is reading from.
    FFilling = true;
    FclbColumns->clear();
    for (int i = 0; i < FAllColumns->count(); ++i) {
        QListWidgetItem* source = FAllColumns->item(i);
        if (!ShownFor(ColumnOf(source), FGridViewType))
            continue;
        auto* item = source->clone();
        FclbColumns->addItem(item);
        if (ColumnOf(item) == current)
            FclbColumns->setCurrentItem(item);
    }
    // Reached when nothing was selected before or the selected column does not suit the new view
    // type; the first row is then selected.
    if (!FclbColumns->currentItem() && FclbColumns->count() > 0)
        FclbColumns->setCurrentRow(0);
    FFilling = false;
    UpdateActions();
}

void TCustomizeGridColumnsFrame::SetGridViewType(TGridViewType AValue)
{
    FGridViewType = AValue;
    RebuildVisibleList();
}

int TCustomizeGridColumnsFrame::AllColumnsIndexOf(const TGridColumnInfo* AColumn) const
{
    for (int i = 0; i < FAllColumns->count(); ++i)
        if (ColumnOf(FAllColumns->item(i)) == AColumn)
            return i;
    return -1;
}

void TCustomizeGridColumnsFrame::ItemChanged(QListWidgetItem* AItem)
{
    if (FFilling || !AItem)
        return;
    // The row number cannot be used here, since the shown list may lack columns that the hidden
    // list has. The item is found by its column instead.
    const int index = AllColumnsIndexOf(ColumnOf(AItem));
    if (index >= 0)
        FAllColumns->item(index)->setCheckState(AItem->checkState());
}

QStringList TCustomizeGridColumnsFrame::VisibleCaptions() const
{
    QStringList captions;
    for (int i = 0; i < FclbColumns->count(); ++i)
        captions << FclbColumns->item(i)->text();
    return captions;
}

void TCustomizeGridColumnsFrame::UpdateActions()
{
    const QStringList captions = VisibleCaptions();
    // Without a selection the row is -1, which CanMoveColumn refuses, so both actions are
    // disabled.
    const int row = FclbColumns->currentRow();
    FactMoveUp->setEnabled(CanMoveColumn(captions, row, -1));
    FactMoveDown->setEnabled(CanMoveColumn(captions, row, 1));
}

// Neighbours in the shown list may lie apart in the hidden one. Take hidden A, B, C with B not
// shown: moving C up swaps shown rows 1 and 0 but hidden rows 2 and 0, giving C, B, A, and B keeps
// its place.
void TCustomizeGridColumnsFrame::Move(int ADelta)
{
    const int row = FclbColumns->currentRow();
    if (!CanMoveColumn(VisibleCaptions(), row, ADelta))
        return;
    const int target = row + ADelta;
    // both columns change places in the list of all columns too
    const int from = AllColumnsIndexOf(ColumnOf(FclbColumns->item(row)));
    const int to = AllColumnsIndexOf(ColumnOf(FclbColumns->item(target)));
    FFilling = true;
    if (from >= 0 && to >= 0) {
        const int low = std::min(from, to);
        const int high = std::max(from, to);
        // The higher item is taken first so that the lower index stays valid, and the lower place
        // is filled first so that the higher one exists again. For A, B, C with 0 and 2: A, B,
        // then B, then C, B, then C, B, A.
        QListWidgetItem* highItem = FAllColumns->takeItem(high);
        QListWidgetItem* lowItem = FAllColumns->takeItem(low);
        FAllColumns->insertItem(low, highItem);
        FAllColumns->insertItem(high, lowItem);
    }
    QListWidgetItem* moved = FclbColumns->takeItem(row);
    FclbColumns->insertItem(target, moved);
    // Taking the current item out moves the selection to another row. Selecting it again lets the
    // user press the same button repeatedly.
    FclbColumns->setCurrentItem(moved);
    FFilling = false;
    UpdateActions();
}

void TCustomizeGridColumnsFrame::CheckData()
{
    // Only the shown list counts. A tick on a column that the current view type leaves out does
    // not satisfy the check.
    for (int i = 0; i < FclbColumns->count(); ++i)
        if (FclbColumns->item(i)->checkState() == Qt::Checked)
            return;
    TMsgBoxUtils::ShowInfo(TqvRSStore::Sole()->NoVisibleGridColumn(), this);
    FclbColumns->setFocus();
    Abort();
}

void TCustomizeGridColumnsFrame::SaveData()
{
    SaveData(FGridViewSetting);
}

void TCustomizeGridColumnsFrame::SaveData(TGridViewSetting* AGridViewSetting)
{
    if (!AGridViewSetting)
        return;
    // The chosen order fills the places of the chosen columns; fixed columns
    // (and any the chooser does not know) keep their places.
    QStringList chosen;
    for (int i = 0; i < FAllColumns->count(); ++i) {
        QListWidgetItem* item = FAllColumns->item(i);
        // Looked up by name because the target may be a different layout with its own column
        // objects. Columns the target lacks or holds as fixed are passed over.
        TGridColumnInfo* column = AGridViewSetting->FindColumn(ColumnOf(item)->ColumnName());
        if (!column || column->Fixed())
            continue;
        column->SetVisible(item->checkState() == Qt::Checked);
        chosen << column->ColumnName();
    }
    QStringList order;
    int next = 0;
    // Each place held by a chosen column takes the next name from the chosen order. With the
    // layout Icon, A, B, C, where Icon is fixed, and the chosen order C, A, B, the result is Icon,
    // C, A, B.
    for (int i = 0; i < AGridViewSetting->ColumnCount(); ++i) {
        const QString name = AGridViewSetting->Columns(i)->ColumnName();
        if (chosen.contains(name, Qt::CaseInsensitive))
            order << chosen.at(next++);
        else
            order << name;
    }
    // The complete order is worked out before the first column moves, as the loop above reads the
    // columns by their present positions.
    for (int i = 0; i < order.size(); ++i)
        AGridViewSetting->SetColumnIndex(order.at(i), i);
}

#include "moc_CustomizeGridColumnsFram.cpp"
