/*
 * Hosts two alternative diary panes, one by date and one by group, behind a single set of
 * navigator interfaces. Construction takes the stored view kind and shows the matching pane; a
 * later change of kind stores the choice, swaps the panes and activates the page of the new one.
 * Page and filter calls go to the pane of the current kind, questions about the selected folder
 * are answered only in the group view, and folder commands make the group pane if need be. The
 * listener, popup menu and info type are also kept in the frame, so that a pane made later still
 * receives them.
 */
#include "DiaryNavigatorFram.h"

#include "Diary.h"
#include "DiaryDateViewNavigatorFram.h"
#include "FileOptions.h"
#include "GeneralFileOptions.h"
#include "NavigatorFactory.h"
#include "StateKeepers.h"
#include "WorkPageFormRegistry.h"
#include "qvErrorReport.h"
#include "qvUpdatesLock.h"

#include <QMenu>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

TDiaryNavigatorFrame::TGroupPaneCreator& GroupPaneCreator()
{
    // A local static is built on the first call, so the creator can be set or read however early
    // that call comes.
    static TDiaryNavigatorFrame::TGroupPaneCreator creator;
    // The initialiser of a static runs once, so KeepState gets the creator a single time.
    [[maybe_unused]] static const bool kept = KeepState(creator);
    return creator;
}

// The group pane the program makes for the diary kind's own group.
QWidget* CreateDefaultGroupPane(QWidget* AOwner)
{
    TNavBarPanelInfo info;
    info.PanelName = QStringLiteral("pnlDiary");
    // Must not be cnkDiary: that kind is registered below to make this very frame, so a diary
    // navigator would end up inside itself, and in the group view each constructor would make the
    // next one.
    info.CreateNavigatorKind = TCreateNavigatorKind::cnkSingleInfoType;
    info.InfoTypeID = TDiary::InfoClass()->InfoTypeID();
    info.Caption = TDiary::InfoClass()->InfoTypePluralName();
    return TWorkPageFormRegistry::CreateNavigator(info, AOwner);
}

} // namespace

void TDiaryNavigatorFrame::SetGroupPaneCreator(TGroupPaneCreator ACreator)
{
    // The creator is read only when a group pane is made, so a frame that already has its pane
    // keeps it.
    GroupPaneCreator() = std::move(ACreator);
}

TDiaryNavigatorFrame::TDiaryNavigatorFrame(QWidget* AOwner)
    : TqvBaseFrame(AOwner), FInfoTypeID(TDiary::InfoClass()->InfoTypeID())
{
    setObjectName(QStringLiteral("DiaryNavigatorFrame"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Without loaded options the view kind keeps its member default, the date view.
    if (TGeneralFileOptions* options = TFileOptions::LoadedGeneralOptions())
        FDiaryViewKind = options->DiaryViewKind();
    // Only shows the pane and activates no page: FListener is still null here, and SetListener
    // hands the real one to the panes later.
    ShowViewKindPane(false);
}

TDiaryNavigatorFrame::~TDiaryNavigatorFrame()
{
    // Deleted here, while the members of this class still exist; left to the QWidget destructor,
    // the panes would outlive them.
    delete FDiaryDateViewNavigatorFrame;
    FDiaryDateViewNavigatorFrame = nullptr;
    // The scroll area owns the group pane and deletes it too, so FInfoNavigatorFrame is only
    // cleared below and must not be deleted itself.
    delete FScrollingWinControlContainer;
    FScrollingWinControlContainer = nullptr;
    FInfoNavigatorFrame = nullptr;
}

int32_t TDiaryNavigatorFrame::GetInfoTypeID() const
{
    // The fixed diary type, not FInfoTypeID, which SetInfoTypeID may have changed for the group
    // pane.
    return TDiary::InfoClass()->InfoTypeID();
}

// ----- The panes

TDiaryDateViewNavigatorFrame* TDiaryNavigatorFrame::EnsureDateViewPane()
{
    if (FDiaryDateViewNavigatorFrame)
        return FDiaryDateViewNavigatorFrame;
    FDiaryDateViewNavigatorFrame = TqvBaseFrame::Create<TDiaryDateViewNavigatorFrame>(this);
    layout()->addWidget(FDiaryDateViewNavigatorFrame);
    FDiaryDateViewNavigatorFrame->show();
    // The frame's own GetListener would ask the new pane, since the pointer is already set, so the
    // listener comes from the group pane or, without one, from FListener.
    IWorkPageNavigator* group = GroupNavigator();
    FDiaryDateViewNavigatorFrame->SetListener(group ? group->GetListener() : FListener);
    return FDiaryDateViewNavigatorFrame;
}

IInfoNavigator* TDiaryNavigatorFrame::GroupNavigator() const
{
    // Casts across from the widget to its interface. A pane not made yet gives nullptr, so unlike
    // EnsureGroupPane this never creates one.
    return dynamic_cast<IInfoNavigator*>(FInfoNavigatorFrame);
}

IInfoNavigator* TDiaryNavigatorFrame::EnsureGroupPane()
{
    if (FInfoNavigatorFrame)
        return GroupNavigator();
    const TGroupPaneCreator& creator = GroupPaneCreator();
    QWidget* pane = nullptr;
    // A creator that throws a std::exception is reported and then treated like one that returned
    // nullptr. FInfoNavigatorFrame stays null, so the next call tries again.
    try {
        pane = creator ? creator(this) : CreateDefaultGroupPane(this);
    } catch (const std::exception&) {
        ReportHandledError(QStringLiteral("TDiaryNavigatorFrame::EnsureGroupPane"));
        pane = nullptr;
    }
    auto* navigator = dynamic_cast<IInfoNavigator*>(pane);
    if (!navigator) {
        // Reached with nullptr, where delete does nothing, or with a widget that lacks
        // IInfoNavigator, which is of no use here and would otherwise linger as a child.
        delete pane;
        return nullptr;
    }
    FScrollingWinControlContainer = new QScrollArea(this);
    FScrollingWinControlContainer->setObjectName(QStringLiteral("ScrollingWinControlContainer"));
    FScrollingWinControlContainer->setFrameShape(QFrame::NoFrame);
    FScrollingWinControlContainer->setWidgetResizable(true);
    // Ownership of the pane passes to the scroll area.
    FScrollingWinControlContainer->setWidget(pane);
    layout()->addWidget(FScrollingWinControlContainer);
    // Set only after the cast has succeeded, so a non-null FInfoNavigatorFrame means
    // GroupNavigator finds an interface.
    FInfoNavigatorFrame = pane;
    // a pane made in the date view for a forwarded command stays hidden
    FScrollingWinControlContainer->setVisible(FDiaryViewKind == TDiaryViewKind::dvkFolderView);
    // Catches up on what was set before the pane existed: the listener shared with the date pane,
    // the menu and the info type.
    navigator->SetListener(FDiaryDateViewNavigatorFrame ? FDiaryDateViewNavigatorFrame->GetListener() : FListener);
    navigator->SetFolderPopupMenu(FFolderPopupMenu);
    navigator->SetInfoTypeID(FInfoTypeID);
    // Clears the pane's own hidden state only; while the container is hidden the pane stays out of
    // sight.
    pane->show();
    return navigator;
}

IInfoNavigator* TDiaryNavigatorFrame::FolderViewNavigator() const
{
    return FDiaryViewKind == TDiaryViewKind::dvkFolderView ? GroupNavigator() : nullptr;
}

QWidget* TDiaryNavigatorFrame::CurrentPane() const
{
    // May be nullptr when no group pane could be made. The callers' dynamic_cast passes that on as
    // nullptr, so they need no separate check.
    if (FDiaryViewKind == TDiaryViewKind::dvkFolderView)
        return FInfoNavigatorFrame;
    return FDiaryDateViewNavigatorFrame;
}

void TDiaryNavigatorFrame::ShowViewKindPane(bool AShowWorkPage)
{
    {
        // The inner block releases the lock before ActivateWorkPage runs, so only the swap of the
        // panes happens under it.
        TqvUpdatesLock lock(window());
        if (FDiaryViewKind == TDiaryViewKind::dvkDateView) {
            EnsureDateViewPane()->show();
            if (FScrollingWinControlContainer)
                FScrollingWinControlContainer->hide();
        } else {
            EnsureGroupPane();
            if (FScrollingWinControlContainer)
                FScrollingWinControlContainer->show();
            if (FDiaryDateViewNavigatorFrame)
                FDiaryDateViewNavigatorFrame->hide();
        }
    }
    if (AShowWorkPage)
        ActivateWorkPage();
}

// ----- IDiaryNavigator

void TDiaryNavigatorFrame::SetDiaryViewKind(int AValue)
{
    // Any number other than the folder view's becomes the date view, so an out-of-range value is
    // never stored.
    const auto kind = AValue == static_cast<int>(TDiaryViewKind::dvkFolderView) ? TDiaryViewKind::dvkFolderView
                                                                                 : TDiaryViewKind::dvkDateView;
    if (kind == FDiaryViewKind)
        return;
    // Must be set before ShowViewKindPane, which picks the pane by it, as does EnsureGroupPane
    // when it decides whether the new container is visible.
    FDiaryViewKind = kind;
    if (TGeneralFileOptions* options = TFileOptions::LoadedGeneralOptions())
        options->SetDiaryViewKind(kind);
    ShowViewKindPane(true);
}

// ----- Forwarded to the pane of the view kind

void TDiaryNavigatorFrame::ShowWorkPage(TWorkPageKind AWorkPageKind, int32_t AInfoTypeID)
{
    if (auto* shower = dynamic_cast<IWorkPageShower*>(CurrentPane()))
        shower->ShowWorkPage(AWorkPageKind, AInfoTypeID);
}

void TDiaryNavigatorFrame::GetCurrWorkPage(TWorkPageKind& AWorkPageKind, int32_t& AInfoTypeID)
{
    // Defaults for the case that there is no pane or it shows no pages: the caller then gets the
    // diary's info page.
    AWorkPageKind = TWorkPageKind::wpkInfo;
    AInfoTypeID = GetInfoTypeID();
    if (auto* shower = dynamic_cast<IWorkPageShower*>(CurrentPane()))
        shower->GetCurrWorkPage(AWorkPageKind, AInfoTypeID);
}

QString TDiaryNavigatorFrame::GetFilterInfo()
{
    auto* filter = dynamic_cast<IInfoViewFilterInfo*>(CurrentPane());
    return filter ? filter->GetFilterInfo() : QString();
}

void TDiaryNavigatorFrame::SetFilterInfo(const QString& AText)
{
    if (auto* filter = dynamic_cast<IInfoViewFilterInfo*>(CurrentPane()))
        filter->SetFilterInfo(AText);
}

QString TDiaryNavigatorFrame::GetFilterAsSQL()
{
    auto* filter = dynamic_cast<IInfoViewFilterInfo*>(CurrentPane());
    // Without a pane the condition is empty, which is also what the date pane gives for all
    // entries.
    return filter ? filter->GetFilterAsSQL() : QString();
}

IWorkPageNavigatorListener* TDiaryNavigatorFrame::GetListener()
{
    // The panes come before the frame's own copy, so a listener set directly on a pane is the one
    // reported.
    if (FDiaryDateViewNavigatorFrame)
        return FDiaryDateViewNavigatorFrame->GetListener();
    if (IInfoNavigator* group = GroupNavigator())
        return group->GetListener();
    return FListener;
}

void TDiaryNavigatorFrame::SetListener(IWorkPageNavigatorListener* AListener)
{
    // Kept even when both panes exist, as the last resort of GetListener and for panes made later.
    FListener = AListener;
    if (FDiaryDateViewNavigatorFrame)
        FDiaryDateViewNavigatorFrame->SetListener(AListener);
    if (IInfoNavigator* group = GroupNavigator())
        group->SetListener(AListener);
}

void TDiaryNavigatorFrame::ActivateWorkPage()
{
    if (auto* navigator = dynamic_cast<IWorkPageNavigator*>(CurrentPane()))
        navigator->ActivateWorkPage();
}

// ----- Answered by the group pane in the group view only

int32_t TDiaryNavigatorFrame::GetCurrFolderID()
{
    IInfoNavigator* group = FolderViewNavigator();
    // In the date view this is NullID even if the hidden group pane has a folder selected, and
    // HasSelectedFolder is then false.
    return group ? group->GetCurrFolderID() : NullID;
}

bool TDiaryNavigatorFrame::HasSelectedFolder()
{
    return GetCurrFolderID() != NullID;
}

int TDiaryNavigatorFrame::GetFolderSortKind()
{
    IInfoNavigator* group = FolderViewNavigator();
    return group ? group->GetFolderSortKind() : 0;
}

void TDiaryNavigatorFrame::SetFolderSortKind(int AValue)
{
    // Dropped in the date view, whereas SetShowHiddenFolders makes the group pane to take its
    // value.
    if (IInfoNavigator* group = FolderViewNavigator())
        group->SetFolderSortKind(AValue);
}

bool TDiaryNavigatorFrame::CanNewSubFolder()
{
    // In the date view this and the similar questions below are answered with no, though the
    // commands themselves would still reach the group pane.
    IInfoNavigator* group = FolderViewNavigator();
    return group && group->CanNewSubFolder();
}

bool TDiaryNavigatorFrame::CanDeleteFolder()
{
    IInfoNavigator* group = FolderViewNavigator();
    return group && group->CanDeleteFolder();
}

bool TDiaryNavigatorFrame::CanToggleFolderHidden()
{
    IInfoNavigator* group = FolderViewNavigator();
    return group && group->CanToggleFolderHidden();
}

bool TDiaryNavigatorFrame::CanRenameFolder()
{
    IInfoNavigator* group = FolderViewNavigator();
    return group && group->CanRenameFolder();
}

bool TDiaryNavigatorFrame::CanMoveFolderUp()
{
    IInfoNavigator* group = FolderViewNavigator();
    return group && group->CanMoveFolderUp();
}

bool TDiaryNavigatorFrame::CanMoveFolderDown()
{
    IInfoNavigator* group = FolderViewNavigator();
    return group && group->CanMoveFolderDown();
}

bool TDiaryNavigatorFrame::CanMoveFolderTo()
{
    IInfoNavigator* group = FolderViewNavigator();
    return group && group->CanMoveFolderTo();
}

bool TDiaryNavigatorFrame::CanMoveFolderToParent(int32_t AParentFolderID)
{
    IInfoNavigator* group = FolderViewNavigator();
    return group && group->CanMoveFolderToParent(AParentFolderID);
}

bool TDiaryNavigatorFrame::CanSortFolders()
{
    IInfoNavigator* group = FolderViewNavigator();
    return group && group->CanSortFolders();
}

// ----- Passed to the group pane whatever the view kind

bool TDiaryNavigatorFrame::GetShowHiddenFolders()
{
    // Even this question makes the group pane when there is none; in the date view its container
    // stays hidden. False when no pane can be made.
    IInfoNavigator* group = EnsureGroupPane();
    return group && group->GetShowHiddenFolders();
}

void TDiaryNavigatorFrame::SetShowHiddenFolders(bool AValue)
{
    if (IInfoNavigator* group = EnsureGroupPane())
        group->SetShowHiddenFolders(AValue);
}

bool TDiaryNavigatorFrame::CanExpandAllFolders()
{
    IInfoNavigator* group = EnsureGroupPane();
    return group && group->CanExpandAllFolders();
}

bool TDiaryNavigatorFrame::CanCollapseAllFolders()
{
    IInfoNavigator* group = EnsureGroupPane();
    return group && group->CanCollapseAllFolders();
}

// Defines a command without arguments that calls the method of the same name on the group pane,
// making the pane first if needed and doing nothing when that fails.
#define QV_PASS_TO_GROUP_PANE(AName)                                                                                   \
    void TDiaryNavigatorFrame::AName()                                                                                 \
    {                                                                                                                  \
        if (IInfoNavigator* group = EnsureGroupPane())                                                                 \
            group->AName();                                                                                            \
    }
QV_PASS_TO_GROUP_PANE(NewFolder)
QV_PASS_TO_GROUP_PANE(NewSubFolder)
QV_PASS_TO_GROUP_PANE(DeleteFolder)
QV_PASS_TO_GROUP_PANE(ToggleFolderHidden)
QV_PASS_TO_GROUP_PANE(RenameFolder)
QV_PASS_TO_GROUP_PANE(MoveFolderUp)
QV_PASS_TO_GROUP_PANE(MoveFolderDown)
QV_PASS_TO_GROUP_PANE(MoveFolderTo)
QV_PASS_TO_GROUP_PANE(ExpandAllFolders)
QV_PASS_TO_GROUP_PANE(CollapseAllFolders)
#undef QV_PASS_TO_GROUP_PANE

void TDiaryNavigatorFrame::MoveFolderToParent(int32_t AParentFolderID)
{
    // Written out because the macro covers only commands without arguments.
    if (IInfoNavigator* group = EnsureGroupPane())
        group->MoveFolderToParent(AParentFolderID);
}

// ----- Answered by the frame

void TDiaryNavigatorFrame::SetFolderPopupMenu(QMenu* AMenu)
{
    // Held in a QPointer, so if the menu is destroyed first, a group pane made afterwards gets
    // nullptr instead of a dangling pointer.
    FFolderPopupMenu = AMenu;
    if (IInfoNavigator* group = GroupNavigator())
        group->SetFolderPopupMenu(AMenu);
}

void TDiaryNavigatorFrame::SetInfoTypeID(int32_t AInfoTypeID)
{
    // Remembered for a group pane made later; the date pane is not told.
    FInfoTypeID = AInfoTypeID;
    if (IInfoNavigator* group = GroupNavigator())
        group->SetInfoTypeID(AInfoTypeID);
}

// ----- Registration

void RegisterDiaryNavigator()
{
    TWorkPageFormRegistry::RegisterNavigatorCreator(
        TCreateNavigatorKind::cnkDiary, [](const TNavBarPanelInfo&, QWidget* AOwner) -> QWidget* {
            // The panel info is ignored, since the frame takes its type and view kind from the
            // diary class and the options.
            return TqvBaseFrame::Create<TDiaryNavigatorFrame>(AOwner);
        });
}

void UnregisterDiaryNavigator()
{
    // Registers an empty function for the diary kind in place of the lambda.
    TWorkPageFormRegistry::RegisterNavigatorCreator(TCreateNavigatorKind::cnkDiary, {});
}

#include "moc_DiaryNavigatorFram.cpp"
