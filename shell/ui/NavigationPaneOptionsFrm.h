#pragma once

// The Navigation Pane Options dialog: the navigation pane's buttons as a list
// of checkable rows, highest index first; the check box of a row is the
// button's visibility, Move Up and Move Down change the order. OK stores the
// order and visibility in the user options (TNavigationPaneOptions::Save).

#include "NavigationPaneOptions.h"
#include "qvBaseFrm.h"

#include <memory>

class QListWidget;
class QListWidgetItem;
class QPushButton;

class TNavigationPaneOptionsForm : public TqvBaseForm {
    Q_OBJECT
public:
    TNavigationPaneOptionsForm(QWidget* AOwner, TGetPanelCaptionFunc AGetPanelCaptionFunc);
    ~TNavigationPaneOptionsForm() override;

    // Shows the dialog modally; true when it closed with OK (the options are
    // then stored, and the caller rebuilds the pane).
    static bool Execute(QWidget* AOwner, TGetPanelCaptionFunc AGetPanelCaptionFunc);

    // The roles of a row's data: its kind and its (hidden) index.
    static constexpr int KindRole = Qt::UserRole;
    static constexpr int IndexRole = Qt::UserRole + 1;

    TNavigationPaneOptions& Options() { return *FOptions; }
    QListWidget* lvButtons() const { return FlvButtons; }
    QPushButton* btnMoveUp() const { return FbtnMoveUp; }
    QPushButton* btnMoveDown() const { return FbtnMoveDown; }
    QPushButton* btnOK() const { return FbtnOK; }
    QPushButton* btnCancel() const { return FbtnCancel; }

    // The row of a kind; nullptr when the kind has none.
    QListWidgetItem* RowOf(TNavBarPanelKind APanel) const;
    // Evaluates the buttons' states again.
    void UpdateButtons();

private:
    void SortRows();
    void MoveSelected(int ADelta);
    void OKClicked();

    std::unique_ptr<TNavigationPaneOptions> FOptions;
    TGetPanelCaptionFunc FGetPanelCaptionFunc;
    QListWidget* FlvButtons;
    QPushButton* FbtnMoveUp;
    QPushButton* FbtnMoveDown;
    QPushButton* FbtnOK;
    QPushButton* FbtnCancel;
};
