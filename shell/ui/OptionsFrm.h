#pragma once

// The options dialog: a tree of the option pages on the left, the chosen page
// under a caption panel on the right, and OK, Cancel and Apply. The dialog
// makes every registered page at once (TOptionsFrameRegistry, in sub-type
// order) and lets each load its values; OK and Apply check every page, then
// save every page, and when any page reports a change save the user options
// and tell the program which kinds of options changed, once.

#include "FileOptionTypes.h"
#include "OptionsBaseFram.h"
#include "qvBaseFrm.h"

#include <QLabel>
#include <QPointer>

#include <array>

class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

// The caption panel above the page: the page title in bold on a vertical
// gradient of the skin's caption colours.
class TOptionsTitlePanel : public QLabel {
    Q_OBJECT
public:
    explicit TOptionsTitlePanel(QWidget* AParent = nullptr);
    // Takes the skin's caption colours again.
    void UpdateColors();
    QColor ColorFrom() const { return FColorFrom; }
    QColor ColorTo() const { return FColorTo; }

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    QColor FColorFrom;
    QColor FColorTo;
};

class TOptionsForm : public TqvBaseForm {
    Q_OBJECT
public:
    TOptionsForm(QWidget* AOwner, TOptionsSubType ADefaultSubType);
    ~TOptionsForm() override;

    // Opens the dialog on the page ADefaultSubType over the owner that
    // TUIUtils::GetOwner gives for AOwner; true when it closed with OK.
    static bool Execute(TOptionsSubType ADefaultSubType, QWidget* AOwner = nullptr);
    // Opens it on the page of the work page the user is on: Today, Calendar,
    // the contacts page for the contact kind, the sticky notes page for the
    // sticky-note kind, else General.
    static bool Execute(TWorkPageKind AWorkPageKind, int32_t AInfoTypeID, QWidget* AOwner = nullptr);
    // The page Execute chooses for a work page and record kind.
    static TOptionsSubType SubTypeOfWorkPage(TWorkPageKind AWorkPageKind, int32_t AInfoTypeID);

    // The page of a sub type; nullptr when no page class is registered for it.
    TOptionsBaseFrame* Frame(TOptionsSubType ASubType) const;
    // The page shown; nullptr when none.
    TOptionsBaseFrame* CurrentFrame() const;
    // The sub type of the node selected; ostGeneral without one.
    TOptionsSubType SelectedSubType() const;
    // Makes AFrame the visible page by selecting its node (a page the tree
    // does not list is shown without a node). The pages' checks call it.
    void ShowOptionsFrame(TOptionsBaseFrame* AFrame);

    // OK and Apply without closing: checks every page (the first that fails
    // stays shown and nothing is saved), saves every page, and when the kinds
    // reported are not empty saves the user options and notifies the kinds.
    // True when the pages were saved.
    bool ApplyOptions();

    QTreeWidget* tvOptionsSubType() const { return FtvOptionsSubType; }
    TOptionsTitlePanel* pnlOptionsSubTypeTitle() const { return FpnlOptionsSubTypeTitle; }
    QStackedWidget* pnlOptionsSubType() const { return FpnlOptionsSubType; }
    QPushButton* btnOK() const { return FbtnOK; }
    QPushButton* btnCancel() const { return FbtnCancel; }
    QPushButton* btnApply() const { return FbtnApply; }

    void FontChanged() override;

protected:
    bool event(QEvent* AEvent) override;

private:
    void BuildControls();
    void CreateFrames();
    void FillTree(TOptionsSubType ADefaultSubType);
    void tvOptionsSubTypeChange(QTreeWidgetItem* ACurrent, QTreeWidgetItem* APrevious);
    void ShowSubTypeFrame(QTreeWidgetItem* AItem);
    void btnOKClick();
    void btnApplyClick();
    QTreeWidgetItem* ItemOfSubType(TOptionsSubType ASubType) const;

    QTreeWidget* FtvOptionsSubType = nullptr;
    TOptionsTitlePanel* FpnlOptionsSubTypeTitle = nullptr;
    QStackedWidget* FpnlOptionsSubType = nullptr;
    QPushButton* FbtnOK = nullptr;
    QPushButton* FbtnCancel = nullptr;
    QPushButton* FbtnApply = nullptr;
    std::array<TOptionsBaseFrame*, OptionsSubTypeCount> FFrames{};
    // True while the tree's selection is put back after a refused change.
    bool FRestoringSelection = false;
};
