/*
 * Edits the order and visibility of the navigation pane's buttons in a list and stores them on OK.
 * The constructor makes a row for each available kind and copies its index and visibility from
 * FOptions into the row. Until OK the changes live in the rows alone, so Cancel has nothing to
 * undo. The order comes from the index kept in each row: MoveSelected swaps two indexes and
 * SortRows then rebuilds the list from them.
 */
#include "NavigationPaneOptionsFrm.h"

#include "qvUIUtils.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

TNavigationPaneOptionsForm::TNavigationPaneOptionsForm(QWidget* AOwner, TGetPanelCaptionFunc AGetPanelCaptionFunc)
    : TqvBaseForm(AOwner), FOptions(std::make_unique<TNavigationPaneOptions>()),
      FGetPanelCaptionFunc(std::move(AGetPanelCaptionFunc))
{
    setObjectName(QStringLiteral("NavigationPaneOptionsForm"));
    setWindowTitle(QStringLiteral("Navigation Pane Options"));
    FlvButtons = new QListWidget(this);
    FlvButtons->setObjectName(QStringLiteral("lvButtons"));
    FlvButtons->setSelectionMode(QAbstractItemView::SingleSelection);
    FlvButtons->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FlvButtons->setMinimumSize(220, 260);
    FbtnMoveUp = new QPushButton(QStringLiteral("Move &Up"), this);
    FbtnMoveUp->setObjectName(QStringLiteral("btnMoveUp"));
    // Without this a button that gets the focus would take over as default, and Enter would no
    // longer go to OK.
    FbtnMoveUp->setAutoDefault(false);
    FbtnMoveDown = new QPushButton(QStringLiteral("Move &Down"), this);
    FbtnMoveDown->setObjectName(QStringLiteral("btnMoveDown"));
    FbtnMoveDown->setAutoDefault(false);
    FbtnOK = new QPushButton(QStringLiteral("&OK"), this);
    FbtnOK->setObjectName(QStringLiteral("btnOK"));
    FbtnOK->setDefault(true);
    FbtnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    FbtnCancel->setObjectName(QStringLiteral("btnCancel"));
    FbtnCancel->setAutoDefault(false);

    auto* side = new QVBoxLayout;
    side->addWidget(FbtnMoveUp);
    side->addWidget(FbtnMoveDown);
    side->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addWidget(FlvButtons, 1);
    top->addLayout(side);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(FbtnOK);
    buttons->addWidget(FbtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    for (TNavBarPanelKind kind : AllNavBarPanelKinds()) {
        // A kind that is not available gets no row, so RowOf gives nullptr for it and OK leaves
        // its options as they are.
        if (!TNavigationPaneOptions::NavBarPanelAvailable(kind))
            continue;
        // Passing the list as parent appends the item and makes the list its owner. Without a
        // caption function the caption is empty.
        auto* item = new QListWidgetItem(FGetPanelCaptionFunc ? FGetPanelCaptionFunc(kind) : QString(), FlvButtons);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setData(KindRole, static_cast<int>(kind));
        item->setData(IndexRole, FOptions->GetNavBarPanelIndex(kind));
        item->setCheckState(FOptions->GetNavBarPanelVisible(kind) ? Qt::Checked : Qt::Unchecked);
    }
    // Sorting comes before the selection, because SortRows takes out every row and the current one
    // would be lost.
    SortRows();
    if (FlvButtons->count() > 0)
        FlvButtons->setCurrentRow(0);

    // Connected after the rows are filled in, so that building them does not call UpdateButtons
    // each time; the call at the end sets the first state.
    TUIUtils::ConnectGuarded(FlvButtons, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
    TUIUtils::ConnectGuarded(FlvButtons, &QListWidget::itemChanged, this, [this] { UpdateButtons(); });
    TUIUtils::ConnectGuarded(FbtnMoveUp, &QPushButton::clicked, this, [this] { MoveSelected(-1); });
    TUIUtils::ConnectGuarded(FbtnMoveDown, &QPushButton::clicked, this, [this] { MoveSelected(1); });
    TUIUtils::ConnectGuarded(FbtnOK, &QPushButton::clicked, this, &TNavigationPaneOptionsForm::OKClicked);
    TUIUtils::ConnectGuarded(FbtnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    UpdateButtons();
}

TNavigationPaneOptionsForm::~TNavigationPaneOptionsForm() = default;

bool TNavigationPaneOptionsForm::Execute(QWidget* AOwner, TGetPanelCaptionFunc AGetPanelCaptionFunc)
{
    std::unique_ptr<TNavigationPaneOptionsForm> form(TqvBaseForm::Create<TNavigationPaneOptionsForm>(
        TUIUtils::GetOwner(AOwner), std::move(AGetPanelCaptionFunc)));
    return form->ShowModal() == mrOk;
}

QListWidgetItem* TNavigationPaneOptionsForm::RowOf(TNavBarPanelKind APanel) const
{
    // Rows are looked up by kind because their positions change with each sort.
    for (int i = 0; i < FlvButtons->count(); ++i) {
        if (FlvButtons->item(i)->data(KindRole).toInt() == static_cast<int>(APanel))
            return FlvButtons->item(i);
    }
    return nullptr;
}

void TNavigationPaneOptionsForm::SortRows()
{
    // takes the rows out and puts them back by index, highest first (a stable
    // sort: rows of equal index keep their order)
    const QSignalBlocker blocker(FlvButtons);
    std::vector<QListWidgetItem*> rows;
    // takeItem hands the item over without deleting it, so each one must go back through addItem.
    // Taking row 0 each time keeps the shown order, which the stable sort relies on for equal
    // indexes: 3, 5, 5 becomes 5, 5, 3 with the two fives in their old order.
    while (FlvButtons->count() > 0)
        rows.push_back(FlvButtons->takeItem(0));
    std::stable_sort(rows.begin(), rows.end(), [](QListWidgetItem* A, QListWidgetItem* B) {
        return A->data(IndexRole).toInt() > B->data(IndexRole).toInt();
    });
    for (QListWidgetItem* row : rows)
        FlvButtons->addItem(row);
}

void TNavigationPaneOptionsForm::UpdateButtons()
{
    const int row = FlvButtons->currentRow();
    // The current row can be unselected, for instance after a Ctrl+click on it, and then there is
    // nothing to move.
    const bool selected = row >= 0 && FlvButtons->currentItem() && FlvButtons->currentItem()->isSelected();
    FbtnMoveUp->setEnabled(selected && row > 0);
    FbtnMoveDown->setEnabled(selected && row < FlvButtons->count() - 1);
    // OK needs at least one checked row, so a pane with every button hidden cannot be stored from
    // here.
    bool anyChecked = false;
    for (int i = 0; i < FlvButtons->count() && !anyChecked; ++i)
        anyChecked = FlvButtons->item(i)->checkState() == Qt::Checked;
    FbtnOK->setEnabled(anyChecked);
}

void TNavigationPaneOptionsForm::MoveSelected(int ADelta)
{
    const int row = FlvButtons->currentRow();
    const int other = row + ADelta;
    if (row < 0 || other < 0 || other >= FlvButtons->count())
        return;
    QListWidgetItem* moved = FlvButtons->item(row);
    QListWidgetItem* neighbour = FlvButtons->item(other);
    // Kept before it is overwritten, as the two rows swap indexes. With 9, 7, 4 and the second row
    // moving up, that row gets 9 and the first gets 7, so the sort puts it on top.
    const QVariant index = moved->data(IndexRole);
    {
        // Each setData would emit itemChanged and run UpdateButtons halfway through the swap.
        const QSignalBlocker blocker(FlvButtons);
        moved->setData(IndexRole, neighbour->data(IndexRole));
        neighbour->setData(IndexRole, index);
    }
    const auto kind = static_cast<TNavBarPanelKind>(moved->data(KindRole).toInt());
    SortRows();
    // The sort emptied the list and lost the current row, so the moved row is selected again;
    // pressing the button repeatedly then keeps moving the same one.
    if (QListWidgetItem* again = RowOf(kind))
        FlvButtons->setCurrentItem(again);
    UpdateButtons();
}

void TNavigationPaneOptionsForm::OKClicked()
{
    // An exception while the options are filled or saved skips done(mrOk), so the error is
    // reported and the dialog stays open with the user's rows intact.
    try {
        for (int i = 0; i < FlvButtons->count(); ++i) {
            QListWidgetItem* row = FlvButtons->item(i);
            const auto kind = static_cast<TNavBarPanelKind>(row->data(KindRole).toInt());
            FOptions->SetNavBarPanelIndex(kind, row->data(IndexRole).toInt());
            FOptions->SetNavBarPanelVisible(kind, row->checkState() == Qt::Checked);
        }
        FOptions->Save();
        done(mrOk);
    } catch (...) {
        TUIUtils::HandleException(std::current_exception());
    }
}

#include "moc_NavigationPaneOptionsFrm.cpp"
