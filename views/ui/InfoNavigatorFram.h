#pragma once

// The navigation pane of one record kind: the all-records node above the
// kind's group tree, the kind's quick-filter frame, and a link to the page's
// view customiser. It chooses what the kind's record-list page lists (all
// records or one group) and carries out every group command of the main
// window's menus. The multi-kind navigator and the diary navigator embed one.
//
// A refused page change (the page's pending input fails its check) is undone
// by a queued call, after the tree's own selection handling has finished; so
// is the check that a group just selected was not deleted by another user.

#include "InfoObject.h"
#include "NavigatorIntf.h"
#include "OptionsNotificationMgr.h"
#include "WorkPageIntf.h"
#include "qvBaseFram.h"
#include "qvDomainBase.h"
#include "qvMultiLang.h"

#include <QPointer>
#include <QTreeWidget>

class QLabel;
class QMenu;
class QWidget;
class TInfoViewBaseForm;
class TInfoViewFilterFrame;

// A tree of the navigator: its drags carry a group, and drops go through the
// installed drop decisions (TFolderCommandForms).
class TInfoNavigatorTreeView : public QTreeWidget {
    Q_OBJECT
public:
    using TTargetFunc = std::function<int32_t(QTreeWidgetItem* ANode)>;
    TInfoNavigatorTreeView(QWidget* AParent, bool AGroupTree);
    // Set by the navigator: the target id of a node, and its hooks.
    std::function<bool(int32_t ATargetID, QDropEvent* AEvent)> OnCanDrop;
    std::function<void(int32_t ATargetID, QDropEvent* AEvent)> OnDrop;
    // The height that shows every visible node.
    int BestHeight() const;

protected:
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& AItems) const override;
    QStringList mimeTypes() const override;
    void dragEnterEvent(QDragEnterEvent* AEvent) override;
    void dragMoveEvent(QDragMoveEvent* AEvent) override;
    void dropEvent(QDropEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;

private:
    bool AcceptAt(QDropEvent* AEvent);
    bool FGroupTree;
};

class TInfoNavigatorFrame : public TqvBaseFrame,
                            public IInfoNavigator,
                            public IWorkPageShower,
                            public IInfoViewFilterInfo,
                            public IWorkPageNavigatorRefreshable,
                            public IAppLanguageChangedListener,
                            public IDomainObserver {
    Q_OBJECT
public:
    explicit TInfoNavigatorFrame(QWidget* AOwner = nullptr);
    ~TInfoNavigatorFrame() override;

    // ---- Components
    QLabel* pnlMyInfo() const { return FpnlMyInfo; }
    QWidget* pnlAllInfos() const { return FpnlAllInfos; }
    TInfoNavigatorTreeView* tvAllInfos() const { return FtvAllInfos; }
    QWidget* pnlInfoFolderSepBar() const { return FpnlInfoFolderSepBar; }
    QWidget* pnlInfoFolder() const { return FpnlInfoFolder; }
    TInfoNavigatorTreeView* tvInfoFolder() const { return FtvInfoFolder; }
    QWidget* pnlFilterSepBar() const { return FpnlFilterSepBar; }
    QWidget* pnlFilter() const { return FpnlFilter; }
    QWidget* pnlLinksSepBar() const { return FpnlLinksSepBar; }
    QWidget* pnlLinks() const { return FpnlLinks; }
    QLabel* lblCustomizeCurrView() const { return FlblCustomizeCurrView; }
    TInfoViewFilterFrame* InfoViewFilterFrame() const { return FInfoViewFilterFrame; }

    // The record kind (NullID until one is set), its class and default group.
    int32_t GetInfoTypeID() const { return FInfoTypeID; }
    TInfoClass InfoClass() const { return FInfoClass; }
    int32_t DefaultFolderID() const { return FDefaultFolderID; }
    // The selected group's id; NullID when the all-records node (or nothing)
    // is selected.
    int32_t GetFolderID() const;
    bool HasSelectedFolder() const { return GetFolderID() != NullID; }
    // The node whose records the page shows.
    QTreeWidgetItem* LastSelectedNode() const { return FLastSelectedNode; }
    QMenu* GetFolderPopupMenu() const;

    // A control stacked above the caption bar (the multi-kind navigator's
    // kind list); nullptr for none.
    QWidget* InfoTypesCtrl() const { return FInfoTypesCtrl; }
    void SetInfoTypesCtrl(QWidget* AValue);
    // Stacks the controls from the top in their order.
    void ArrangeCtrls();

    // ---- IWorkPageNavigator
    IWorkPageNavigatorListener* GetListener() override { return FListener; }
    void SetListener(IWorkPageNavigatorListener* AListener) override { FListener = AListener; }
    // Shows the kind's page with the records of the selection.
    void ActivateWorkPage() override;

    // ---- IWorkPageShower (both arguments are ignored: the kind is this one's)
    void ShowWorkPage(TWorkPageKind AWorkPageKind, int32_t AInfoTypeID) override;
    void GetCurrWorkPage(TWorkPageKind& AWorkPageKind, int32_t& AInfoTypeID) override;

    // ---- IInfoViewFilterInfo: the kind's quick filter (empty without one)
    QString GetFilterInfo() override;
    void SetFilterInfo(const QString& AText) override;
    QString GetFilterAsSQL() override;

    // ---- IWorkPageNavigatorRefreshable: reads the groups again.
    void Refresh() override;
    // ---- IAppLanguageChangedListener
    void AppLanguageChanged() override;
    // ---- IDomainObserver: groups of this kind added, changed or deleted
    void DomainInserted(TDomainObject* AObject) override;
    void DomainUpdated(TDomainObject* AObject) override;
    void DomainDeleted(TDomainObject* AObject) override;

    // ---- IInfoNavigator
    void SetInfoTypeID(int32_t AInfoTypeID) override;
    int32_t GetCurrFolderID() override { return GetFolderID(); }
    // 0 by name, 1 by order.
    int GetFolderSortKind() override;
    void SetFolderSortKind(int AValue) override;
    bool GetShowHiddenFolders() override;
    void SetShowHiddenFolders(bool AValue) override;
    void SetFolderPopupMenu(QMenu* AMenu) override;
    bool CanNewFolder() override;
    bool CanNewSubFolder() override;
    bool CanDeleteFolder() override;
    bool CanToggleFolderHidden() override { return CanDeleteFolder(); }
    bool CanRenameFolder() override;
    bool CanMoveFolderUp() override;
    bool CanMoveFolderDown() override;
    bool CanMoveFolderTo() override;
    bool CanExpandAllFolders() override;
    bool CanCollapseAllFolders() override;
    bool CanSortFolders() override { return FInfoClass != nullptr; }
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
    // A drag of the selected group onto AParentID (NullID: the all-records
    // node; the default group also stands for the top level). Refused for the
    // default group, onto the group itself, its parent or any group below it,
    // or where a sibling of the same name (any letter case) already is.
    bool CanMoveFolderToParent(int32_t AParentID) override;
    void MoveFolderToParent(int32_t AParentID) override;

    // Runs the current page's view customiser (the link).
    void CustomizeCurrView();

protected:
    void resizeEvent(QResizeEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;

private:
    friend class TInfoNavigatorFrameTestAccess;
    // RAII suspension of the trees' change handling.
    class TSuspend;

    void AllInfosSelectionChanged();
    void FolderSelectionChanged();
    // The selection handler of the all-records node.
    void AllInfosSelected(QTreeWidgetItem* ANode);
    // Asks the listener whether the page may be left; on no posts the undo.
    bool CanLeaveWorkPage();
    Q_INVOKABLE void UndoRefusedSelection();
    Q_INVOKABLE void CheckSelectedFolderExists();
    void RememberSelection();
    void RecreateFilterFrame();
    void UpdateTitles();
    void FillFolderTree();
    void UpdateFolderPanel();
    void UpdateRootLines();
    void SetTabOrder();
    void ResizeAllInfosPanel();
    void ResizeFolderPanel();
    TInfoViewBaseForm* CurrInfoPage() const;
    void SetPageCaption(const QString& ACaption);
    // Shows the message, removes the node and answers false when the group
    // was deleted by another user.
    bool FolderStillExists(int32_t AFolderID);
    bool FoldersStillExist(const TIntegerDynArray& AFolderIDs);
    void RemoveFolderNodes(const TIntegerDynArray& AFolderIDs);
    // Puts a moved or new node into its place among its siblings.
    void PlaceNode(QTreeWidgetItem* ANode);
    void MoveNodeTo(QTreeWidgetItem* ANode, int32_t AParentID);
    QTreeWidgetItem* SelectedFolderNode() const;
    // A target id of a drag: the default group and the all-records node stand
    // for the top level.
    int32_t MapDropTarget(int32_t AParentID) const;
    void SelectNode(QTreeWidget* ATree, QTreeWidgetItem* ANode);
    void OptionsModified(TOptionsKinds AModifiedOptionsKinds);
    bool CanEditGroup() const;
    bool CanDropOn(int32_t ATargetID, QDropEvent* AEvent);
    void DropOn(int32_t ATargetID, QDropEvent* AEvent);
    QWidget* DialogOwner() const;

    QWidget* FInfoTypesCtrl = nullptr;
    QLabel* FpnlMyInfo = nullptr;
    QWidget* FpnlAllInfos = nullptr;
    TInfoNavigatorTreeView* FtvAllInfos = nullptr;
    QWidget* FpnlInfoFolderSepBar = nullptr;
    QWidget* FpnlInfoFolder = nullptr;
    TInfoNavigatorTreeView* FtvInfoFolder = nullptr;
    QWidget* FpnlFilterSepBar = nullptr;
    QWidget* FpnlFilter = nullptr;
    QWidget* FpnlLinksSepBar = nullptr;
    QWidget* FpnlLinks = nullptr;
    QLabel* FlblCustomizeCurrView = nullptr;
    TInfoViewFilterFrame* FInfoViewFilterFrame = nullptr;
    bool FFolderPanelVisible = false;
    bool FFilterPanelVisible = false;
    int FFolderPanelBorder = 4;

    int32_t FInfoTypeID = NullID;
    TInfoClass FInfoClass = nullptr;
    int32_t FDefaultFolderID = NullID;
    IWorkPageNavigatorListener* FListener = nullptr;
    QPointer<QMenu> FFolderPopupMenu;
    QTreeWidgetItem* FLastSelectedNode = nullptr;
    QString FErrMsg;
    int FSuspended = 0;
    bool FUndoPosted = false;
};
