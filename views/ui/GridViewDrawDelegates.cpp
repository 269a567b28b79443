/*
 * Keeps one drawing delegate per grid view, all sharing the FDraw routine, and finds it again from
 * the view or from the widget being painted.
 */
#include "GridViewDrawDelegates.h"

#include "qvCxGrid.h"

TqvGrid* TGridViewDrawDelegates::GridOf(TqvGridView* AView)
{
    return AView ? qobject_cast<TqvGrid*>(AView->parent()) : nullptr;
}

void TGridViewDrawDelegates::SetMainView(TqvGridView* AView)
{
    // The old delegate goes first, so a view outside a grid leaves FMain empty.
    FMain.reset();
    FMainView = AView;
    if (TqvGrid* grid = GridOf(AView))
        FMain = std::make_unique<TqvCustomDrawDelegate>(grid->ViewWidget(AView), FDraw);
}

void TGridViewDrawDelegates::Attach(TqvGridView* AView)
{
    if (!AView || AView == FMainView || IsAttached(AView))
        return;
    if (TqvGrid* grid = GridOf(AView))
        FAttached[AView] = std::make_unique<TqvCustomDrawDelegate>(grid->ViewWidget(AView), FDraw);
}

TqvCustomDrawDelegate* TGridViewDrawDelegates::Of(TqvGridView* AView) const
{
    if (AView && AView == FMainView)
        return FMain.get();
    const auto found = FAttached.find(AView);
    return found != FAttached.end() ? found->second.get() : nullptr;
}

TqvCustomDrawDelegate* TGridViewDrawDelegates::DrawingInto(const QAbstractItemView* ASender) const
{
    for (const auto& [view, attached] : FAttached)
        if (attached->View() == ASender)
            return attached.get();
    // Any sender that no attached view claims ends here, not just the main view's widget; the
    // result may be null.
    return FMain.get();
}

void TGridViewDrawDelegates::Clear()
{
    FAttached.clear();
    FMain.reset();
}
