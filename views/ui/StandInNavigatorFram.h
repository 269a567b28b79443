#pragma once

// Until the navigators of the navigation pane (group trees, the calendar
// list, the diary's dates, the search and recycle-bin choices) and the Today
// and calendar pages are built, stand-ins serve the main window:
//
// - a navigator per group that lists the record kinds of its group (one, or
//   the kinds of the password manager, or every kind for search and the
//   recycle bin) and shows, for the chosen kind, all its records, the search
//   page of the kind or its deleted records on the kind's record-list page;
//   for Today and Calendar it shows a placeholder page. Its group commands
//   answer "cannot" and do nothing.
// - placeholder pages for "TTodayForm" and "TCalendarForm", an empty base page
//   for "TWorkPageBaseForm", and the record-list pages' classes and
//   operations as the main window knows them.
//
// RegisterStandInNavigators puts them into TWorkPageFormRegistry;
// UnregisterStandInNavigators takes them back.

#include "NavigatorFactory.h"
#include "NavigatorIntf.h"
#include "WorkPageBaseFrm.h"
#include "WorkPageIntf.h"

#include <QWidget>

class QLabel;
class QListWidget;
class TInfoViewBaseForm;

// A page that stands where a page of its name will be.
class TPlaceholderWorkPageForm : public TWorkPageBaseForm {
    Q_OBJECT
public:
    TPlaceholderWorkPageForm(const QString& AClassName, QWidget* AOwner = nullptr);
    QLabel* lblPlaceholder() const { return FlblPlaceholder; }
    void SetWorkPageCaption(const QString& Value) override;

private:
    QString FClassName;
    QLabel* FlblPlaceholder = nullptr;
};

class TStandInNavigatorFrame : public QWidget,
                               public IInfoNavigator,
                               public IWorkPageShower,
                               public IWorkPageNavigatorRefreshable {
    Q_OBJECT
public:
    TStandInNavigatorFrame(const TNavBarPanelInfo& AInfo, QWidget* AOwner = nullptr);

    QListWidget* lvInfoTypes() const { return FlvInfoTypes; }
    // The kind shown (NullID for Today and Calendar).
    int32_t CurrInfoTypeID() const;

    // ----- IWorkPageNavigator
    IWorkPageNavigatorListener* GetListener() override { return FListener; }
    void SetListener(IWorkPageNavigatorListener* AListener) override { FListener = AListener; }
    void ActivateWorkPage() override;

    // ----- IWorkPageShower
    void ShowWorkPage(TWorkPageKind AWorkPageKind, int32_t AInfoTypeID) override;
    void GetCurrWorkPage(TWorkPageKind& AWorkPageKind, int32_t& AInfoTypeID) override;

    // ----- IWorkPageNavigatorRefreshable: the kinds are listed again.
    void Refresh() override;

    // ----- IInfoNavigator: no groups to work on yet.
    void SetInfoTypeID(int32_t AInfoTypeID) override;
    int32_t GetCurrFolderID() override { return NullID; }
    int GetFolderSortKind() override { return 0; }
    void SetFolderSortKind(int) override {}
    bool GetShowHiddenFolders() override { return false; }
    void SetShowHiddenFolders(bool) override {}
    void SetFolderPopupMenu(QMenu* AMenu) override { FFolderPopupMenu = AMenu; }
    bool CanNewFolder() override { return false; }
    bool CanNewSubFolder() override { return false; }
    bool CanDeleteFolder() override { return false; }
    bool CanToggleFolderHidden() override { return false; }
    bool CanRenameFolder() override { return false; }
    bool CanMoveFolderUp() override { return false; }
    bool CanMoveFolderDown() override { return false; }
    bool CanMoveFolderTo() override { return false; }
    bool CanExpandAllFolders() override { return false; }
    bool CanCollapseAllFolders() override { return false; }
    bool CanSortFolders() override { return false; }
    void NewFolder() override {}
    void NewSubFolder() override {}
    void DeleteFolder() override {}
    void ToggleFolderHidden() override {}
    void RenameFolder() override {}
    void MoveFolderUp() override {}
    void MoveFolderDown() override {}
    void MoveFolderTo() override {}
    void ExpandAllFolders() override {}
    void CollapseAllFolders() override {}

private:
    TWorkPageKind PageKind() const;
    void FillKinds();
    void SelectInfoTypeID(int32_t AInfoTypeID);

    TNavBarPanelInfo FInfo;
    IWorkPageNavigatorListener* FListener = nullptr;
    QMenu* FFolderPopupMenu = nullptr;
    QList<int32_t> FInfoTypeIDs;
    QListWidget* FlvInfoTypes = nullptr;
    bool FFilling = false;
};

// The main window's class of a kind's record-list page; nullptr for a kind
// without one.
TWorkPageFormClass InfoWorkPageFormClassOf(TInfoClass AInfoClass);

void RegisterStandInNavigators();
void UnregisterStandInNavigators();
