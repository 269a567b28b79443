#pragma once

// The navigation pane of a group that covers several record kinds (the
// password manager's kinds): a list of the kinds above one embedded record
// navigator, which is switched to the kind the user picks. Every navigator
// interface goes to the embedded navigator; the embedded navigator keeps each
// kind's last group, so a switch back restores it. A page that refuses to be
// left keeps the previous kind (restored by a queued call) and its message is
// shown once.

#include "InfoNavigatorFram.h"

class QScrollArea;

class TMultiTypesInfoNavigatorFrame : public TqvBaseFrame,
                                      public IInfoNavigator,
                                      public IWorkPageShower,
                                      public IInfoViewFilterInfo,
                                      public IWorkPageNavigatorRefreshable,
                                      public IAppLanguageChangedListener {
    Q_OBJECT
public:
    explicit TMultiTypesInfoNavigatorFrame(QWidget* AOwner = nullptr);
    ~TMultiTypesInfoNavigatorFrame() override;

    // The kinds, in display order; the first is selected without being applied.
    void Initialize(const QList<TInfoClass>& AInfoClasses);

    QWidget* pnlInfoTypes() const { return FpnlInfoTypes; }
    QTreeWidget* tvInfoTypes() const { return FtvInfoTypes; }
    TInfoNavigatorFrame* InfoNavigator() const { return FInfoNavigator; }
    // The kind node last applied.
    QTreeWidgetItem* LastSelectedNode() const { return FLastSelectedNode; }

    // ---- IWorkPageShower: selects the kind (nothing for a kind not listed);
    // the kind already selected shows its page again.
    void ShowWorkPage(TWorkPageKind AWorkPageKind, int32_t AInfoTypeID) override;
    void GetCurrWorkPage(TWorkPageKind& AWorkPageKind, int32_t& AInfoTypeID) override;
    // ---- IAppLanguageChangedListener
    void AppLanguageChanged() override;

    // ---- IWorkPageNavigator: the first activation applies the selected kind.
    IWorkPageNavigatorListener* GetListener() override { return FInfoNavigator->GetListener(); }
    void SetListener(IWorkPageNavigatorListener* AListener) override { FInfoNavigator->SetListener(AListener); }
    void ActivateWorkPage() override;

    // ---- Forwarded to the embedded navigator
    QString GetFilterInfo() override { return FInfoNavigator->GetFilterInfo(); }
    void SetFilterInfo(const QString& AText) override { FInfoNavigator->SetFilterInfo(AText); }
    QString GetFilterAsSQL() override { return FInfoNavigator->GetFilterAsSQL(); }
    void Refresh() override { FInfoNavigator->Refresh(); }
    void SetInfoTypeID(int32_t AInfoTypeID) override { FInfoNavigator->SetInfoTypeID(AInfoTypeID); }
    int32_t GetCurrFolderID() override { return FInfoNavigator->GetCurrFolderID(); }
    int GetFolderSortKind() override { return FInfoNavigator->GetFolderSortKind(); }
    void SetFolderSortKind(int AValue) override { FInfoNavigator->SetFolderSortKind(AValue); }
    bool GetShowHiddenFolders() override { return FInfoNavigator->GetShowHiddenFolders(); }
    void SetShowHiddenFolders(bool AValue) override { FInfoNavigator->SetShowHiddenFolders(AValue); }
    void SetFolderPopupMenu(QMenu* AMenu) override { FInfoNavigator->SetFolderPopupMenu(AMenu); }
    bool CanNewFolder() override { return FInfoNavigator->CanNewFolder(); }
    bool CanNewSubFolder() override { return FInfoNavigator->CanNewSubFolder(); }
    bool CanDeleteFolder() override { return FInfoNavigator->CanDeleteFolder(); }
    bool CanToggleFolderHidden() override { return FInfoNavigator->CanToggleFolderHidden(); }
    bool CanRenameFolder() override { return FInfoNavigator->CanRenameFolder(); }
    bool CanMoveFolderUp() override { return FInfoNavigator->CanMoveFolderUp(); }
    bool CanMoveFolderDown() override { return FInfoNavigator->CanMoveFolderDown(); }
    bool CanMoveFolderTo() override { return FInfoNavigator->CanMoveFolderTo(); }
    bool CanExpandAllFolders() override { return FInfoNavigator->CanExpandAllFolders(); }
    bool CanCollapseAllFolders() override { return FInfoNavigator->CanCollapseAllFolders(); }
    bool CanSortFolders() override { return FInfoNavigator->CanSortFolders(); }
    void NewFolder() override { FInfoNavigator->NewFolder(); }
    void NewSubFolder() override { FInfoNavigator->NewSubFolder(); }
    void DeleteFolder() override { FInfoNavigator->DeleteFolder(); }
    void ToggleFolderHidden() override { FInfoNavigator->ToggleFolderHidden(); }
    void RenameFolder() override { FInfoNavigator->RenameFolder(); }
    void MoveFolderUp() override { FInfoNavigator->MoveFolderUp(); }
    void MoveFolderDown() override { FInfoNavigator->MoveFolderDown(); }
    void MoveFolderTo() override { FInfoNavigator->MoveFolderTo(); }
    void ExpandAllFolders() override { FInfoNavigator->ExpandAllFolders(); }
    void CollapseAllFolders() override { FInfoNavigator->CollapseAllFolders(); }
    bool CanMoveFolderToParent(int32_t AParentID) override { return FInfoNavigator->CanMoveFolderToParent(AParentID); }
    void MoveFolderToParent(int32_t AParentID) override { FInfoNavigator->MoveFolderToParent(AParentID); }

protected:
    void changeEvent(QEvent* AEvent) override;

private:
    void InfoTypesChanged();
    void KindSelected(QTreeWidgetItem* ANode);
    Q_INVOKABLE void UndoRefusedKind();
    void ResizePanel();

    QScrollArea* FContainer = nullptr;
    TInfoNavigatorFrame* FInfoNavigator = nullptr;
    QWidget* FpnlInfoTypes = nullptr;
    QTreeWidget* FtvInfoTypes = nullptr;
    QTreeWidgetItem* FLastSelectedNode = nullptr;
    QString FErrMsg;
    int FSuspended = 0;
    bool FUndoPosted = false;
};

// Serves the navigation pane's record-kind groups (one kind, several kinds,
// the diary) with the record navigators, and leaves the other groups to the
// navigator creator registered before.
void RegisterInfoNavigators();
void UnregisterInfoNavigators();
