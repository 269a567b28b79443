/*
 * Decides which commands a record list may offer and carries them out. Facts about the selection
 * come from a swappable helper; questions and the busy display come from one UI object shared by
 * all controllers. Edit and delete follow the same path: read the selected ids, stop if another
 * user deleted one of them, save pending row edits (skipped in the recycle bin), then open editors
 * or delete. ExecuteTreeMove turns a node's surroundings into a target record and a new parent.
 * The registry is process-wide and read at creation, so a controller class must be registered
 * before a controller for its record class is made.
 */
#include "InfoViewController.h"

#include "EditInfoForm.h"
#include "InfoObjectGateway.h"
#include "InfoViewDataSet.h"
#include "StateKeepers.h"
#include "UserRights.h"
#include "XoDBFileBase.h"
#include "XoMultiLang.h"
#include "XoOpPrompts.h"

#include <algorithm>
#include <QHash>
#include <QSet>

namespace {

// The name is stored beside the factory because a std::function cannot tell which class it makes.
struct TControllerEntry {
    QString Name;
    TInfoViewControllerClass Make;
};

QHash<QString, TControllerEntry>& Registry()
{
    // Being local to the function, the table is built on first use, so a registration that runs
    // during static initialization already finds it. The static bool below makes the KeepState
    // call run once, not on each access.
    static QHash<QString, TControllerEntry> registry;
    [[maybe_unused]] static const bool kept = KeepState(registry);
    return registry;
}

// Without a user interface: the work runs directly, nothing is asked.
class TDirectControllerUI : public IInfoViewControllerUI {
public:
    bool AskYesNo(const QString& AMessage, bool) override
    {
        throw EInvalidOperation(QStringLiteral("No question box is installed to ask: %1").arg(AMessage));
    }
    void RunBusy(bool, const std::function<void(const TProgressProc&)>& AWork) override
    {
        // The work calls its progress function unconditionally, and an empty std::function would
        // throw there, so a callable that does nothing is passed.
        AWork([](int, int) {});
    }
    void SetBusyCursor(bool) override {}
};

std::shared_ptr<IInfoViewControllerUI>& UISlot()
{
    static std::shared_ptr<IInfoViewControllerUI> ui;
    [[maybe_unused]] static const bool kept = KeepState(ui);
    return ui;
}

} // namespace

// ---- Registry ------------------------------------------------------------------------------------

void TInfoViewController::RegisterInfoViewController(const QString& AControllerClassName,
                                                     const TInfoViewControllerClass& AInfoViewController,
                                                     TInfoClass AInfoClass)
{
    // Both are refused here, because an empty factory would otherwise fail only later, when
    // CreateInfoViewController calls it.
    if (!AInfoClass || !AInfoViewController)
        throw EArgumentException(QStringLiteral("A controller registration needs a record class and a controller"));
    Registry().insert(AInfoClass->ClassName(), TControllerEntry{AControllerClassName, AInfoViewController});
}

QString TInfoViewController::GetInfoViewController(TInfoClass AInfoClass)
{
    if (AInfoClass) {
        const auto found = Registry().constFind(AInfoClass->ClassName());
        if (found != Registry().cend())
            return found->Name;
    }
    return QStringLiteral("TInfoViewController");
}

// Only the exact class name is looked up. A record class derived from a registered one gets the
// plain controller unless it has an entry of its own.
std::unique_ptr<TInfoViewController> TInfoViewController::CreateInfoViewController(TInfoClass AInfoClass,
                                                                                   TInfoViewDataSet* AInfoViewDataSet)
{
    if (AInfoClass) {
        const auto found = Registry().constFind(AInfoClass->ClassName());
        if (found != Registry().cend())
            return found->Make(AInfoViewDataSet);
    }
    return std::make_unique<TInfoViewController>(AInfoViewDataSet);
}

std::shared_ptr<IInfoViewControllerUI> TInfoViewController::SetControllerUI(std::shared_ptr<IInfoViewControllerUI> AUI)
{
    // After the swap the parameter holds the previous object. The caller receives its share of the
    // ownership and can pass it back later to restore it.
    std::swap(UISlot(), AUI);
    return AUI;
}

IInfoViewControllerUI* TInfoViewController::ControllerUI()
{
    static TDirectControllerUI direct;
    // The pointer is borrowed from the slot. Do not keep it across a SetControllerUI call, which
    // may release the last share of the object behind it.
    return UISlot() ? UISlot().get() : &direct;
}

// ---- Construction and the control ------------------------------------------------------------------

TInfoViewController::TInfoViewController(TInfoViewDataSet* AInfoViewDataSet)
    : FHelper(std::make_unique<TNullInfoViewControllerHelper>())
{
    // The null helper must exist by now, because SetInfoViewDataSet passes the data set on to
    // FHelper without a test.
    SetInfoViewDataSet(AInfoViewDataSet);
}

TInfoViewController::~TInfoViewController() = default;

void TInfoViewController::SetInfoViewDataSet(TInfoViewDataSet* AInfoViewDataSet)
{
    FInfoViewDataSet = AInfoViewDataSet;
    FHelper->SetInfoViewDataSet(AInfoViewDataSet);
}

void TInfoViewController::SetHelper(std::unique_ptr<IInfoViewControllerHelper> AHelper)
{
    // FHelper is never left null, which is why the other methods call it unchecked. The new helper
    // has not yet heard of the data set, so it is told right after.
    FHelper = AHelper ? std::move(AHelper) : std::make_unique<TNullInfoViewControllerHelper>();
    FHelper->SetInfoViewDataSet(FInfoViewDataSet);
}

TInfoObject* TInfoViewController::FocusedInfoObject() const
{
    // This is the object of the data set's current row, not something the helper knows. It can be
    // null, and callers test for that.
    return FInfoViewDataSet ? FInfoViewDataSet->InfoObject() : nullptr;
}

bool TInfoViewController::InRecycleBin() const
{
    return FInfoViewDataSet && FInfoViewDataSet->ShowDeletedInfos();
}

// ---- Can ---------------------------------------------------------------------------------------------

bool TInfoViewController::CanEditInfo()
{
    // The number of rows plays no part here: with 25 selected this is true, while CanOpenEditForms
    // answers false.
    return FInfoViewDataSet && !InRecycleBin() && FHelper->HasSelectedRecord();
}

bool TInfoViewController::CanOpenEditForms()
{
    if (!FInfoViewDataSet || InRecycleBin())
        return false;
    const int count = FHelper->GetSelectedRecordCount();
    // Both ends count: 1 and 20 selected records are accepted, 0 and 21 are not.
    return count >= 1 && count <= MaxEditForms;
}

bool TInfoViewController::CanDeleteInfo()
{
    if (!TUserRights::CanEditData() || !FHelper->HasSelectedRecord())
        return false;
    // In the recycle bin two rights are needed, the one to edit data tested above and the one to
    // delete there. Elsewhere the first is enough.
    return !InRecycleBin() || TUserRights::CanDeleteRecycleBinData();
}

bool TInfoViewController::CanInsertInfo()
{
    return TUserRights::CanEditData();
}

bool TInfoViewController::CanInsertChildInfo()
{
    // The user's right is tested first, and the helper judges only whether the place in the tree
    // allows the command. The questions below follow the same pattern.
    return TUserRights::CanEditData() && FHelper->CanInsertChildInfo();
}

bool TInfoViewController::CanInsertSameLevelInfo()
{
    return TUserRights::CanEditData() && FHelper->CanInsertSameLevelInfo();
}

bool TInfoViewController::CanIndent()
{
    return TUserRights::CanEditData() && FHelper->CanIndent();
}

bool TInfoViewController::CanOutdent()
{
    return TUserRights::CanEditData() && FHelper->CanOutdent();
}

bool TInfoViewController::CanMoveUp()
{
    return TUserRights::CanEditData() && FHelper->CanMoveUp();
}

bool TInfoViewController::CanMoveDown()
{
    return TUserRights::CanEditData() && FHelper->CanMoveDown();
}

// ---- Commands ------------------------------------------------------------------------------------------

void TInfoViewController::InsertInfo()
{
    // A missing data set is an error here, whereas EditInfo and DeleteInfo just return: without it
    // neither the record class nor the folder of the new record is known.
    if (!FInfoViewDataSet)
        throw EInvalidOperation(QStringLiteral("A record list without data set takes no new record"));
    TEditInfoForms::Open(TEditInfoRequest::ForNew(FInfoViewDataSet->InfoClass(), FInfoViewDataSet->FolderID()));
}

void TInfoViewController::EditInfo(int32_t AFolderID)
{
    if (!FInfoViewDataSet)
        return;
    const TIntegerDynArray ids = FHelper->GetSelectedRecordIDs();
    // This may leave by an exception, so no editor opens on a record that is gone.
    CheckIfSelectedRecordsDeletedByOtherUser(ids);
    // The editors are handed only a key, so changes still pending in the row have to be saved
    // before they open.
    FInfoViewDataSet->Save();
    const TInfoClass infoClass = FInfoViewDataSet->InfoClass();
    if (FHelper->SelectedFocusedRecordOnly()) {
        if (TInfoObject* focused = FocusedInfoObject())
            TEditInfoForms::Open(TEditInfoRequest::ForEdit(infoClass, focused->Key(), AFolderID));
        return;
    }
    // With 25 ids the first 20 open and the rest are passed over.
    const int count = std::min<int>(static_cast<int>(ids.size()), MaxEditForms);
    for (int i = 0; i < count; ++i)
        TEditInfoForms::Open(TEditInfoRequest::ForEdit(infoClass, ids[i], AFolderID));
}

void TInfoViewController::DeleteInfo()
{
    if (!FInfoViewDataSet)
        return;
    // Read once, so that saving, the question asked and the deletion all go by the same answer.
    const bool recycleBin = InRecycleBin();
    const TIntegerDynArray selected = FHelper->GetSelectedRecordIDs();
    CheckIfSelectedRecordsDeletedByOtherUser(selected);
    if (!recycleBin)
        FInfoViewDataSet->SafeSave();
    IInfoViewControllerUI* ui = ControllerUI();

    if (FHelper->SelectedFocusedRecordOnly()) {
        TInfoObject* focused = FocusedInfoObject();
        if (!focused)
            return;
        const QString name = focused->DisplayName();
        // Outside the recycle bin the shared prompt asks. In the recycle bin the question goes
        // through the installed UI, with Yes as its default.
        const bool confirmed =
            recycleBin ? ui->AskYesNo(TXoRSStore::Sole()->FormatText(QStringLiteral("QueryDeleteFmt"), {name}), true)
                       : TXoOpPrompts::ConfirmDeleteRecord(name);
        if (!confirmed)
            return;
        focused->Delete();
        FHelper->OnlySelectFocusedRecord();
        return;
    }

    // Fetched anew, because this list leaves out records whose ancestor is selected too, while the
    // one above had to hold every id for the check.
    const TIntegerDynArray ids = FHelper->GetSelectedRecordIDsForDelete();
    if (ids.isEmpty())
        return;
    const bool confirmed = recycleBin ? ui->AskYesNo(TXoRSStore::Sole()->QueryDeleteSelectedRecords(), true)
                                      : TXoOpPrompts::ConfirmDeleteRecords();
    if (!confirmed)
        return;
    // Created only after the question is answered, so the box appears with the normal cursor. Its
    // destructor undoes both steps in reverse even when a deletion throws, and it lives to the end
    // of the method, so the final reselection still happens with controls disabled.
    struct TBusyGuard {
        IInfoViewControllerUI* UI;
        TInfoViewDataSet* DataSet;
        TBusyGuard(IInfoViewControllerUI* AUI, TInfoViewDataSet* ADataSet) : UI(AUI), DataSet(ADataSet)
        {
            UI->SetBusyCursor(true);
            DataSet->DataSet()->DisableControls();
        }
        ~TBusyGuard()
        {
            DataSet->DataSet()->EnableControls();
            UI->SetBusyCursor(false);
        }
    } guard(ui, FInfoViewDataSet);
    TInfoViewDataSet* dataSet = FInfoViewDataSet;
    // 20 ids run without the busy window, 21 show it.
    ui->RunBusy(ids.size() > BusyFormMinIDsForDelete, [&](const IInfoViewControllerUI::TProgressProc& AProgress) {
        const int count = static_cast<int>(ids.size());
        for (int i = 0; i < count; ++i) {
            // An id whose row can no longer be found is skipped, but progress still advances, so
            // the bar reaches its end.
            if (dataSet->LocateKey(ids[i]))
                if (TInfoObject* object = dataSet->InfoObject())
                    object->Delete();
            AProgress(i + 1, count);
        }
    });
    FHelper->OnlySelectFocusedRecord();
}

void TInfoViewController::Indent()
{
    // Neither the right nor the position is tested here: callers ask CanIndent first. The same
    // holds for the three moves below.
    FHelper->Indent();
}

void TInfoViewController::Outdent()
{
    FHelper->Outdent();
}

void TInfoViewController::MoveUp()
{
    FHelper->MoveUp();
}

void TInfoViewController::MoveDown()
{
    FHelper->MoveDown();
}

// ---- Records another user deleted ----------------------------------------------------------------------

void TInfoViewController::CheckIfSelectedRecordsDeletedByOtherUser()
{
    CheckIfSelectedRecordsDeletedByOtherUser(FHelper->GetSelectedRecordIDs());
}

void TInfoViewController::CheckIfSelectedRecordsDeletedByOtherUser(const TIntegerDynArray& ASelectedRecordIDArray)
{
    // Without network mode no other user can have deleted anything, so the look-up is spared.
    if (!FInfoViewDataSet || !TXoDBFileBase::SoleInNetworkMode())
        return;
    // With just the focused record selected, its own key is checked and the array passed in is not
    // used.
    if (FHelper->SelectedFocusedRecordOnly()) {
        if (TInfoObject* focused = FocusedInfoObject())
            FInfoViewDataSet->CheckIfRecordDeletedByOtherUser(focused->Key(), true);
        return;
    }
    FInfoViewDataSet->CheckIfRecordsDeletedByOtherUser(ASelectedRecordIDArray, true);
}

// ---- Shared by the helpers -------------------------------------------------------------------------------

TIntegerDynArray TInfoViewController::ReduceIDsForDelete(TInfoClass AInfoClass, const TIntegerDynArray& AIDs)
{
    if (!AInfoClass || AInfoClass->GetParentIDFieldName().isEmpty())
        return AIDs;
    // The set answers membership quickly, while the array keeps the order for the result.
    const QSet<int32_t> all(AIDs.cbegin(), AIDs.cend());
    TIntegerDynArray result;
    ControllerUI()->RunBusy(
        AIDs.size() > BusyFormMinIDsForDeleteReduction, [&](const IInfoViewControllerUI::TProgressProc& AProgress) {
            const int count = static_cast<int>(AIDs.size());
            for (int i = 0; i < count; ++i) {
                // For ids 7, 3, 9 with 7 somewhere below 3, the ancestors of 7 include 3, so 7 is
                // dropped and 3, 9 remain. Any ancestor counts, even when the parent between them
                // is not selected.
                const TIntegerDynArray ancestors =
                    TInfoObjectGateway::GetParentRecordIDs(AInfoClass->GetTableName(), AInfoClass->GetKeyFieldName(),
                                                           AInfoClass->GetParentIDFieldName(), AIDs[i], true);
                bool keep = true;
                for (int32_t ancestor : ancestors)
                    if (ancestor != AIDs[i] && all.contains(ancestor)) {
                        keep = false;
                        break;
                    }
                if (keep)
                    result << AIDs[i];
                AProgress(i + 1, count);
            }
        });
    return result;
}

void TInfoViewController::ExecuteTreeMove(TInfoViewDataSet* AInfoViewDataSet, const TInfoTreeMoveNode& ANode,
                                          TInfoTreeMove AMove)
{
    if (!AInfoViewDataSet || ANode.NodeID == NullID)
        return;
    const TInfoClass infoClass = AInfoViewDataSet->InfoClass();
    // NullID stands for "none" or the root and is no record, so it is left out before the check.
    // Callers can therefore pass a parent id that may be NullID.
    auto check = [&](std::initializer_list<int32_t> AIDs) {
        TIntegerDynArray ids;
        for (int32_t id : AIDs)
            if (id != NullID)
                ids << id;
        if (TXoDBFileBase::SoleInNetworkMode())
            AInfoViewDataSet->CheckIfRecordsDeletedByOtherUser(ids, true);
    };
    auto move = [&](int32_t ATo, TMoveRecordPosition APosition, int32_t ANewParentID, bool ANeedsSetNewParentID) {
        TInfoObjectMapper::ExecuteMoveRecord(infoClass, ANode.NodeID, ATo, APosition, ANewParentID,
                                             ANeedsSetNewParentID);
    };
    switch (AMove) {
    case TInfoTreeMove::tmMoveUp:
        if (ANode.PrevSiblingID == NullID)
            return;
        check({ANode.NodeID, ANode.PrevSiblingID});
        // The last argument is false, so the NullID before it does not mean "move to the top
        // level": siblings keep their parent.
        move(ANode.PrevSiblingID, TMoveRecordPosition::mrpBefore, NullID, false);
        return;
    case TInfoTreeMove::tmMoveDown:
        if (ANode.NextSiblingID == NullID)
            return;
        check({ANode.NodeID, ANode.NextSiblingID});
        move(ANode.NextSiblingID, TMoveRecordPosition::mrpAfter, NullID, false);
        return;
    case TInfoTreeMove::tmIndent:
    case TInfoTreeMove::tmOutdent:
        break;
    }
    const bool indent = AMove == TInfoTreeMove::tmIndent;
    // Indenting needs a previous sibling to become the parent; outdenting needs a parent to leave.
    if (indent ? ANode.PrevSiblingID == NullID : ANode.ParentID == NullID)
        return;
    // When outdenting a child of a top-level record this is NullID, which makes the node
    // top-level.
    const int32_t newParentID = indent ? ANode.PrevSiblingID : ANode.GrandparentID;
    // In a sorted tree the place among the siblings follows from the sort, so only the parent is
    // stored and the manual order stays untouched.
    if (ANode.Sorted) {
        check({ANode.NodeID, newParentID});
        TDomainObjectPtr<> object = infoClass->DomainClass()->Create(ANode.NodeID, false);
        if (object->IsNew())
            return;
        auto* info = static_cast<TInfoObject*>(object.get());
        info->EnsureEditMode();
        info->SetParentID(newParentID);
        info->Save();
        return;
    }
    if (indent) {
        // The node goes behind the new parent's last child: with previous sibling 10 and its last
        // child 12, it lands after 12 under 10. If 10 has no children, it goes right after 10.
        const int32_t target =
            ANode.PrevSiblingLastChildID != NullID ? ANode.PrevSiblingLastChildID : ANode.PrevSiblingID;
        check({ANode.NodeID, target, ANode.PrevSiblingID});
        move(target, TMoveRecordPosition::mrpAfter, newParentID, true);
    } else {
        // The node should follow its old parent. If parent 10 has next sibling 30, it is put
        // before 30; if 10 is the last one, it is put after 10.
        const bool before = ANode.ParentNextSiblingID != NullID;
        const int32_t target = before ? ANode.ParentNextSiblingID : ANode.ParentID;
        check({ANode.NodeID, target, ANode.GrandparentID});
        move(target, before ? TMoveRecordPosition::mrpBefore : TMoveRecordPosition::mrpAfter, newParentID, true);
    }
}
