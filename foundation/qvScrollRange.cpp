/*
 * Derives the bar's state from two heights and the old position, keeping nothing between calls.
 */
#include "qvScrollRange.h"

#include <QtGlobal>

TqvScrollBarState TqvScrollBarState::Compute(int AContentHeight, int AClientHeight, int ACurrentPosition)
{
    // Content 1000, client 200 and position 900 give Max 1000, LargeChange 180, SmallChange 18,
    // PageSize 201 and Position 800.
    TqvScrollBarState state;
    state.Max = AClientHeight >= AContentHeight ? 0 : AContentHeight;
    state.LargeChange = qMax(1, AClientHeight * 9 / 10);
    state.SmallChange = qMax(1, state.LargeChange / 10);
    state.PageSize = qMin(AContentHeight, AClientHeight + 1);
    state.Position = LimitPosition(ACurrentPosition, AContentHeight, AClientHeight);
    state.Visible = AClientHeight < state.Max;
    return state;
}

int TqvScrollBarState::LimitPosition(int APosition, int AContentHeight, int AClientHeight)
{
    return qMax(0, qMin(APosition, AContentHeight - AClientHeight));
}
