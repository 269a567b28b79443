#pragma once

#include <QTreeWidget>

// A tree view that reports the height its nodes need, and can do without
// scroll bars.
class TqvTreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TqvTreeView(QWidget* AParent = nullptr);

    bool NoScroll() const { return FNoScroll; }
    void SetNoScroll(bool AValue);
    // 25 without nodes; else the first node's height times the number of
    // nodes, plus a scroll bar's height unless NoScroll, plus the frame.
    virtual int GetBestHeight();

    // The number of nodes at every level.
    int NodeCount() const;

protected:
    int FirstNodeHeight();

private:
    bool FNoScroll = false;
};
