#pragma once

// The navigation pane: a column of groups, one per area of the program. The
// active group's control (which hosts its navigator) fills the top under a
// header with the group's caption; below it stand the large buttons of the
// first visible groups and, under them, a strip of small buttons for the
// visible groups that do not fit as large buttons (the overflow panel). The
// user moves groups between the large buttons and the strip.
//
// Changing the active group asks OnActiveGroupChanging first (which may
// refuse) and tells OnActiveGroupChanged after; both are plain function
// members, so a caller switches them off by swapping them out.

#include "qvUpdatesLock.h"

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class QHBoxLayout;
class TqvNavBar;

class TqvNavBarGroup : public QObject {
    Q_OBJECT
public:
    TqvNavBarGroup(TqvNavBar* ANavBar, const QString& AName, const QString& ACaption, int ATag);

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& AValue);
    int Tag() const { return FTag; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool AValue);
    // Place in the pane's collection of groups.
    int Index() const;
    void SetIndex(int AValue);
    // The white panel that hosts the group's navigator.
    QWidget* Control() const { return FControl; }
    TqvNavBar* NavBar() const { return FNavBar; }

private:
    friend class TqvNavBar;
    TqvNavBar* FNavBar;
    QString FCaption;
    int FTag;
    bool FVisible = true;
    QWidget* FControl = nullptr;
    QToolButton* FLargeButton = nullptr;
    QToolButton* FSmallButton = nullptr;
};

class TqvNavBar : public QWidget {
    Q_OBJECT
public:
    explicit TqvNavBar(QWidget* AParent = nullptr);

    // A new group at the end of the collection; the pane owns it.
    TqvNavBarGroup* AddGroup(const QString& AName, const QString& ACaption, int ATag);
    int GroupCount() const { return FGroups.size(); }
    // In collection order.
    TqvNavBarGroup* Group(int AIndex) const { return FGroups.value(AIndex); }
    TqvNavBarGroup* GroupByName(const QString& AName) const;
    TqvNavBarGroup* GroupByTag(int ATag) const;
    int IndexOf(const TqvNavBarGroup* AGroup) const { return FGroups.indexOf(const_cast<TqvNavBarGroup*>(AGroup)); }
    void MoveGroup(TqvNavBarGroup* AGroup, int AIndex);
    QList<TqvNavBarGroup*> VisibleGroups() const;
    int VisibleGroupCount() const { return VisibleGroups().size(); }

    TqvNavBarGroup* ActiveGroup() const { return FActiveGroup; }
    // Asks OnActiveGroupChanging (when set); when it allows, the group becomes
    // active and OnActiveGroupChanged (when set) is told. True when AGroup is
    // active afterwards.
    bool SetActiveGroup(TqvNavBarGroup* AGroup);

    // How many visible groups stand as large buttons; -1: all of them.
    int LargeButtonCount() const { return FLargeButtonCount; }
    void SetLargeButtonCount(int AValue);
    // The number of large buttons shown now.
    int ShownLargeButtonCount() const;
    bool CanShowMoreButtons() const;
    bool CanShowFewerButtons() const;
    void ShowMoreButtons();
    void ShowFewerButtons();
    // The overflow strip's buttons show small pictures (low DPI) or large ones.
    void SetOverflowSmallImages(bool AValue);
    bool OverflowSmallImages() const { return FOverflowSmallImages; }

    QWidget* OverflowPanel() const { return FOverflowPanel; }
    QToolButton* LargeButton(const TqvNavBarGroup* AGroup) const { return AGroup ? AGroup->FLargeButton : nullptr; }
    QToolButton* SmallButton(const TqvNavBarGroup* AGroup) const { return AGroup ? AGroup->FSmallButton : nullptr; }
    QLabel* Header() const { return FHeader; }

    // The events of an active-group change.
    std::function<bool(TqvNavBarGroup* ANewGroup)> OnActiveGroupChanging;
    std::function<void()> OnActiveGroupChanged;
    // The picture of a group (by Tag), large or small; none without it.
    std::function<QIcon(int ATag, bool ALarge)> OnGetImage;
    // The pane's context menu was asked for at a global position.
    std::function<void(const QPoint& AGlobalPos)> OnContextMenu;

    // Rebuilds the buttons after groups changed place, visibility or caption.
    void Relayout();

protected:
    void contextMenuEvent(QContextMenuEvent* AEvent) override;

private:
    void ButtonClicked(TqvNavBarGroup* AGroup);
    void UpdateActiveView();

    QList<TqvNavBarGroup*> FGroups;
    QPointer<TqvNavBarGroup> FActiveGroup;
    int FLargeButtonCount = -1;
    bool FOverflowSmallImages = true;
    QLabel* FHeader = nullptr;
    QStackedWidget* FControls = nullptr;
    QWidget* FLargePanel = nullptr;
    QVBoxLayout* FLargeLayout = nullptr;
    QWidget* FOverflowPanel = nullptr;
    QHBoxLayout* FOverflowLayout = nullptr;
};
