#pragma once

// The navigation pane of the diary: browsing by date (the date-range tree) or
// by group (a record navigator set to the diary kind). It holds whichever
// pane the view kind needs, makes each on first need, and answers every
// navigator interface by passing the call to the pane that fits the view kind.
// The view kind survives program runs in the data file's general options.
//
// The group pane is whatever the program's navigator creator makes for a
// single-kind group of the diary; SetGroupPaneCreator replaces that maker.

#include "FileOptionTypes.h"
#include "NavigatorIntf.h"
#include "WorkPageIntf.h"
#include "qvBaseFram.h"

#include <QPointer>

#include <functional>

class QMenu;
class QScrollArea;
class TDiaryDateViewNavigatorFrame;

class TDiaryNavigatorFrame : public TqvBaseFrame,
                             public IWorkPageShower,
                             public IInfoViewFilterInfo,
                             public IDiaryNavigator,
                             public IInfoNavigator {
    Q_OBJECT
public:
    // Makes the group pane: a widget owned by AOwner implementing
    // IInfoNavigator and IWorkPageShower; nullptr when none can be made.
    using TGroupPaneCreator = std::function<QWidget*(QWidget* AOwner)>;
    // An empty creator restores the program's navigator creator.
    static void SetGroupPaneCreator(TGroupPaneCreator ACreator);

    explicit TDiaryNavigatorFrame(QWidget* AOwner = nullptr);
    ~TDiaryNavigatorFrame() override;

    TDiaryViewKind DiaryViewKind() const { return FDiaryViewKind; }
    TDiaryDateViewNavigatorFrame* DateViewPane() const { return FDiaryDateViewNavigatorFrame; }
    QWidget* GroupPane() const { return FInfoNavigatorFrame; }
    QScrollArea* GroupPaneContainer() const { return FScrollingWinControlContainer; }
    QMenu* GetFolderPopupMenu() const { return FFolderPopupMenu; }
    int32_t GetInfoTypeID() const;
    bool HasSelectedFolder();

    // ----- IDiaryNavigator
    int GetDiaryViewKind() override { return static_cast<int>(FDiaryViewKind); }
    void SetDiaryViewKind(int AValue) override;

    // ----- IWorkPageShower
    void ShowWorkPage(TWorkPageKind AWorkPageKind, int32_t AInfoTypeID) override;
    void GetCurrWorkPage(TWorkPageKind& AWorkPageKind, int32_t& AInfoTypeID) override;

    // ----- IInfoViewFilterInfo
    QString GetFilterInfo() override;
    void SetFilterInfo(const QString& AText) override;
    QString GetFilterAsSQL() override;

    // ----- IWorkPageNavigator
    IWorkPageNavigatorListener* GetListener() override;
    void SetListener(IWorkPageNavigatorListener* AListener) override;
    void ActivateWorkPage() override;

    // ----- IInfoNavigator
    void SetInfoTypeID(int32_t AInfoTypeID) override;
    int32_t GetCurrFolderID() override;
    int GetFolderSortKind() override;
    void SetFolderSortKind(int AValue) override;
    bool GetShowHiddenFolders() override;
    void SetShowHiddenFolders(bool AValue) override;
    void SetFolderPopupMenu(QMenu* AMenu) override;
    bool CanNewFolder() override { return true; }
    bool CanNewSubFolder() override;
    bool CanDeleteFolder() override;
    bool CanToggleFolderHidden() override;
    bool CanRenameFolder() override;
    bool CanMoveFolderUp() override;
    bool CanMoveFolderDown() override;
    bool CanMoveFolderTo() override;
    bool CanExpandAllFolders() override;
    bool CanCollapseAllFolders() override;
    bool CanSortFolders() override;
    void NewFolder() override;
    void NewSubFolder() override;
    void DeleteFolder() override;
    void ToggleFolderHidden() override;
    void RenameFolder() override;
    void MoveFolderUp() override;
    void MoveFolderDown() override;
    void MoveFolderTo() override;
    void ExpandAllFolders() override;
    void CollapseAllFolders() override;
    bool CanMoveFolderToParent(int32_t AParentFolderID) override;
    void MoveFolderToParent(int32_t AParentFolderID) override;

    // Shows the pane of the view kind; with AShowWorkPage the pane then shows
    // its page.
    void ShowViewKindPane(bool AShowWorkPage);

private:
    TDiaryDateViewNavigatorFrame* EnsureDateViewPane();
    // nullptr when no group pane can be made.
    IInfoNavigator* EnsureGroupPane();
    IInfoNavigator* GroupNavigator() const;
    // The group pane in the group view; else nullptr.
    IInfoNavigator* FolderViewNavigator() const;
    QWidget* CurrentPane() const;

    TDiaryViewKind FDiaryViewKind = TDiaryViewKind::dvkDateView;
    TDiaryDateViewNavigatorFrame* FDiaryDateViewNavigatorFrame = nullptr;
    QWidget* FInfoNavigatorFrame = nullptr;
    QScrollArea* FScrollingWinControlContainer = nullptr;
    QPointer<QMenu> FFolderPopupMenu;
    IWorkPageNavigatorListener* FListener = nullptr;
    int32_t FInfoTypeID;
};

// Puts the diary navigator into the navigator factory for the diary group.
void RegisterDiaryNavigator();
void UnregisterDiaryNavigator();
