#pragma once
// The drawing delegates of one grid handler: one on the handler's own view
// and one on each further view of the same rows attached to it (a card view),
// all drawing through the handler's one cell routine.

#include "qvCustomDrawDelegate.h"

#include <QAbstractItemView>

#include <map>
#include <memory>

class TqvGrid;
class TqvGridView;

class TGridViewDrawDelegates {
public:
    explicit TGridViewDrawDelegates(TqvCustomDrawCellEvent ADraw) : FDraw(std::move(ADraw)) {}

    // The grid a view belongs to; nullptr for a view outside a grid.
    static TqvGrid* GridOf(TqvGridView* AView);

    // Installs the delegate of the handler's own view (none outside a grid).
    void SetMainView(TqvGridView* AView);
    // Installs a delegate on another view; again on the same view, or on the
    // main view, does nothing.
    void Attach(TqvGridView* AView);
    bool IsAttached(TqvGridView* AView) const { return AView && FAttached.count(AView) > 0; }

    TqvCustomDrawDelegate* Main() const { return FMain.get(); }
    // The delegate of a view, main or attached; nullptr for a view not drawn.
    TqvCustomDrawDelegate* Of(TqvGridView* AView) const;
    // The delegate drawing into a view widget: an attached view's, else the main one.
    TqvCustomDrawDelegate* DrawingInto(const QAbstractItemView* ASender) const;

    // Removes every delegate (attached ones first).
    void Clear();

private:
    TqvCustomDrawCellEvent FDraw;
    TqvGridView* FMainView = nullptr;
    std::unique_ptr<TqvCustomDrawDelegate> FMain;
    std::map<TqvGridView*, std::unique_ptr<TqvCustomDrawDelegate>> FAttached;
};
