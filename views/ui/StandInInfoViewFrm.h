#pragma once

// Until a record kind brings its own record-list page, a stand-in page lists
// it: one column per column of the kind's view ("grdListMainView" + the
// column's name), the name column shown, the others offered in the column
// customisation; kinds shown as trees get a tree list. A stand-in details pane
// lists the kind's text columns. Both are registered for every kind that has
// none (RegisterStandInInfoViewForms); a kind's own page or pane registered
// later replaces them.

#include "InfoAllFieldsFram.h"
#include "InfoViewBaseFrm.h"

#include <memory>

class TTaskTreeListEventHandler;

class TStandInInfoViewForm : public TInfoViewBaseForm {
    Q_OBJECT
public:
    // The columns come from the open data file's view of the kind (none
    // without an open file).
    explicit TStandInInfoViewForm(TInfoClass AInfoClass, QWidget* AOwner = nullptr);
    ~TStandInInfoViewForm() override;
    TInfoClass GetInfoClass() const override { return FInfoClassOfPage; }
    // The page class of the kind.
    static TInfoViewFormClass ClassOf(TInfoClass AInfoClass);
    // Tasks: the tree list's drawing and mouse (made once the page is
    // complete); nullptr for other kinds.
    TTaskTreeListEventHandler* TaskTreeListEventHandler() const { return FTaskTreeListEventHandler.get(); }
    // Completes the page and, for tasks, gives the tree list its handler and
    // its check images of the completed flag.
    void EnsureTaskTreeListEventHandler();

private:
    TInfoClass FInfoClassOfPage;
    std::unique_ptr<TTaskTreeListEventHandler> FTaskTreeListEventHandler;
};

class TStandInInfoDetailsFrame : public TInfoAllFieldsFrame {
    Q_OBJECT
public:
    TStandInInfoDetailsFrame(TInfoClass AInfoClass, QWidget* AOwner = nullptr);
    TDomainClass GetInfoClass() const override;
    static TInfoDetailsFrameClass ClassOf(TInfoClass AInfoClass);

private:
    TInfoClass FInfoClassOfPane;
};

// Registers the stand-ins for the kinds 1 to 11 that have no page (no details
// pane) registered; UnregisterStandInInfoViewForms takes back those it made.
void RegisterStandInInfoViewForms();
void UnregisterStandInInfoViewForms();
