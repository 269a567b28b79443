#pragma once

// The arithmetic of the vertical scroll bar that scrolls a hosted frame's
// content: range, page, steps and the position kept inside the content.
struct TqvScrollBarState {
    int Max = 0; // 0 when there is nothing to scroll
    int PageSize = 0;
    int LargeChange = 1;
    int SmallChange = 1;
    int Position = 0;
    bool Visible = false;

    bool operator==(const TqvScrollBarState&) const = default;

    // The bar for content AContentHeight high in a client area AClientHeight
    // high, with the bar at ACurrentPosition before.
    static TqvScrollBarState Compute(int AContentHeight, int AClientHeight, int ACurrentPosition);
    // A dragged position limited to the content: at most content less client
    // height, at least 0.
    static int LimitPosition(int APosition, int AContentHeight, int AClientHeight);
};
