/*
 * Turns a kind's folder rows into a tree placement, makes rows that the top level cannot reach
 * top-level, and answers questions about ancestry and order. PlaceAndRepairFolders drives the main
 * path: it reads the rows once, PlaceFolders walks them down from NullID, and the unreached ones
 * go to TNoProcessedFolderIDs, which picks one id to make top-level before the next pass. The
 * overloads that take a kind's id read its rows and pass them to the overloads on rows. The name
 * collator is kept between calls, one per thread.
 */
#include "FolderUtils.h"

#include "FileOptions.h"
#include "Folder.h"
#include "GeneralFileOptions.h"
#include "InfoTypes.h"
#include "UserRights.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <QSet>

#include <algorithm>

// ---- TNoProcessedFolderIDs

void TNoProcessedFolderIDs::Sort()
{
    // IndexOf searches by halving and needs this order. The sort is stable, so of two pairs with
    // the same id the one added first stays in front and is the one found.
    std::stable_sort(FIDParentIDs.begin(), FIDParentIDs.end(),
                     [](const TPair& A, const TPair& B) { return A.first < B.first; });
}

int TNoProcessedFolderIDs::IndexOf(int32_t AID) const
{
    const auto found = std::lower_bound(FIDParentIDs.cbegin(), FIDParentIDs.cend(), AID,
                                        [](const TPair& APair, int32_t AValue) { return APair.first < AValue; });
    // The search stops at the first id not below AID, which may be a larger one: with ids 2 and 5,
    // asking for 3 stops at 5 and must answer -1.
    if (found == FIDParentIDs.cend() || found->first != AID)
        return -1;
    return static_cast<int>(found - FIDParentIDs.cbegin());
}

bool TNoProcessedFolderIDs::IsAncestorWithin(int32_t AID, int32_t AFromID) const
{
    QSet<int32_t> passed;
    int32_t current = AFromID;
    for (;;) {
        // Compared before the lookup, so a walk that starts at AID answers true; this is how a
        // folder that is its own parent is recognised.
        if (current == AID)
            return true;
        const int index = IndexOf(current);
        // The second test is for folders that hang below a cycle: their walk would circle in it
        // without ever meeting AID.
        if (index < 0 || passed.contains(current))
            return false;
        passed.insert(current);
        current = FIDParentIDs[index].second;
    }
}

int TNoProcessedFolderIDs::AncestorCount(int AIndex) const
{
    QSet<int32_t> passed;
    int count = 0;
    int32_t current = FIDParentIDs[AIndex].second;
    // For a pair on a cycle the count stops after one round and includes the pair itself: with
    // (1,2) and (2,1), the first pair passes 2, then 1, and gives 2.
    for (int index = IndexOf(current); index >= 0 && !passed.contains(current); index = IndexOf(current)) {
        passed.insert(current);
        ++count;
        current = FIDParentIDs[index].second;
    }
    return count;
}

// A cycle elsewhere in the list adds the same amount to both totals that GetNeedSetAsRootFolderID
// compares, so it does not sway the choice.
int TNoProcessedFolderIDs::TotalDepth() const
{
    int total = 0;
    for (int i = 0; i < FIDParentIDs.size(); ++i)
        total += AncestorCount(i);
    return total;
}

bool TNoProcessedFolderIDs::FindCycle(int& AIndex, int& AParentIndex) const
{
    for (int i = 0; i < FIDParentIDs.size(); ++i) {
        const int parentIndex = IndexOf(FIDParentIDs[i].second);
        if (parentIndex < 0)
            continue;
        // A pair is on a cycle exactly when its own id is met again going up from its parent.
        if (IsAncestorWithin(FIDParentIDs[i].first, FIDParentIDs[i].second)) {
            AIndex = i;
            AParentIndex = parentIndex;
            return true;
        }
    }
    return false;
}

int32_t TNoProcessedFolderIDs::GetNeedSetAsRootFolderID()
{
    if (FIDParentIDs.isEmpty())
        return NullID;
    Sort();
    int index = -1, parentIndex = -1;
    // Without a cycle the chains end at a parent id outside the list, and the first pair after the
    // sort has the smallest id.
    if (!FindCycle(index, parentIndex))
        return FIDParentIDs.first().first;
    // Positions follow the ids after the sort, so a is the end with the lower id; the tie rule
    // below relies on it.
    const int a = std::min(index, parentIndex);
    const int b = std::max(index, parentIndex);
    if (a == b)
        return FIDParentIDs[a].first;
    // Each end made top-level in turn, its own parent link put back after.
    const int32_t parentOfA = FIDParentIDs[a].second;
    FIDParentIDs[a].second = NullID;
    const int totalWithA = TotalDepth();
    FIDParentIDs[a].second = parentOfA;
    const int32_t parentOfB = FIDParentIDs[b].second;
    FIDParentIDs[b].second = NullID;
    const int totalWithB = TotalDepth();
    FIDParentIDs[b].second = parentOfB;
    // With (1,2), (2,1) and (3,2), freeing 1 gives 0+1+2 = 3 and freeing 2 gives 1+0+1 = 2, so 2
    // is chosen. Without folder 3 both totals are 1 and the lower id wins.
    return totalWithB >= totalWithA ? FIDParentIDs[a].first : FIDParentIDs[b].first;
}

// ---- TFolderUtils: on rows

namespace {

// The children of each parent id (NullID: the top level), in the rows' order.
QHash<int32_t, QList<int>> ChildrenByParent(const TFolderRows& ARows)
{
    QHash<int32_t, QList<int>> children;
    for (int i = 0; i < ARows.size(); ++i)
        children[ARows[i].ParentID].append(i);
    return children;
}

// Appends depth first: with 2 and 3 below 1 and 4 below 2, starting at 1 gives 2, 4, 3. APassed
// must already hold the starting id, or a cycle back to it would list it below itself.
void AppendSubFolderIDs(const TFolderRows& ARows, const QHash<int32_t, QList<int>>& AChildren, int32_t AParentID,
                        QSet<int32_t>& APassed, TIntegerDynArray& AResult)
{
    for (int index : AChildren.value(AParentID)) {
        const int32_t id = ARows[index].ID;
        if (APassed.contains(id))
            continue;
        APassed.insert(id);
        AResult.append(id);
        AppendSubFolderIDs(ARows, AChildren, id, APassed, AResult);
    }
}

// Every folder below the id counts as placed, without a node.
void MarkSubtreePlaced(const TFolderRows& ARows, const QHash<int32_t, QList<int>>& AChildren, int32_t AID,
                       QSet<int32_t>& APlaced)
{
    // A stack serves instead of recursion, as the order of visits does not matter for a set. AID
    // itself is not added; Place has inserted it before the call.
    QList<int32_t> pending{AID};
    while (!pending.isEmpty()) {
        const int32_t id = pending.takeLast();
        for (int index : AChildren.value(id)) {
            const int32_t child = ARows[index].ID;
            if (APlaced.contains(child))
                continue;
            APlaced.insert(child);
            pending.append(child);
        }
    }
}

// The state of one placing run. Rows and Children are references and must outlive it. PlaceFolders
// fills the members by position, so their order must match the initialiser there.
struct TPlacing {
    const TFolderRows& Rows;
    const QHash<int32_t, QList<int>>& Children;
    bool IncludeDefaultFolder;
    bool ShowHidden;
    QSet<int32_t> Placed;
    TFolderPlacement Result;

    void Place(int32_t AParentID)
    {
        for (int index : Children.value(AParentID)) {
            const TFolderRow& row = Rows[index];
            if (Placed.contains(row.ID))
                continue;
            // Marked before any decision, so a folder left without a node is not reported as
            // unplaced, and a repeated id gets no second node.
            Placed.insert(row.ID);
            // Tested ahead of visibility; a default folder that is wanted must still pass the
            // visibility test below.
            if (row.IsDefault && !IncludeDefaultFolder) {
                MarkSubtreePlaced(Rows, Children, row.ID, Placed);
                continue;
            }
            if (row.Visible || ShowHidden) {
                Result.Nodes.append({row.ID, AParentID, row.Name});
                Place(row.ID);
            } else
                MarkSubtreePlaced(Rows, Children, row.ID, Placed);
        }
    }
};

QCollator& FolderNameCollator()
{
    // The C locale (no language chosen) compares as English does.
    const QLocale wanted = QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale();
    thread_local QCollator collator;
    thread_local bool made = false;
    // The flag forces the first set-up: a fresh collator may already have the wanted locale but
    // would still heed letter case. Assigning a new collator drops that setting, so it is made
    // again each time.
    if (!made || collator.locale() != wanted) {
        collator = QCollator(wanted);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        made = true;
    }
    return collator;
}

} // namespace

TFolderRows TFolderUtils::ReadFolderRows(int32_t AInfoTypeID)
{
    TFolderRows rows;
    const IDataSetSourcePtr source = TFolderGateway::FindAllByInfoTypeID(AInfoTypeID, TqvDataSetType::dstOffline);
    const QString defaultName = TInfoTypeMgr::GetDefaultFolderName(AInfoTypeID);
    for (source->First(); !source->Eof(); source->Next()) {
        TFolderRow row;
        row.ID = source->FieldByName(QStringLiteral("C_ID")).AsInteger();
        const TField& parent = source->FieldByName(QStringLiteral("C_ParentID"));
        // A null column becomes NullID, the key under which ChildrenByParent collects the top
        // level.
        row.ParentID = parent.IsNull() ? NullID : parent.AsInteger();
        row.IsDefault = source->FieldByName(QStringLiteral("C_IsDefault")).AsInteger() != 0;
        row.Visible = source->FieldByName(QStringLiteral("C_Visible")).AsInteger() != 0;
        row.Name = row.IsDefault ? defaultName : source->FieldByName(QStringLiteral("C_Name")).AsString();
        rows.append(row);
    }
    return rows;
}

// Climbs from the child through a map of id to parent: with 4 below 2 and 2 below 1, asking for 4
// and 1 visits 2, then 1, and answers true.
bool TFolderUtils::IsOneOfChildFolders(const TFolderRows& ARows, int32_t AChildFolderID, int32_t AParentFolderID)
{
    if (AChildFolderID == AParentFolderID)
        return false;
    QHash<int32_t, int32_t> parents;
    for (const TFolderRow& row : ARows)
        parents.insert(row.ID, row.ParentID);
    QSet<int32_t> passed{AChildFolderID};
    int32_t current = AChildFolderID;
    for (;;) {
        const auto found = parents.constFind(current);
        // The top ends the walk before the comparison, so NullID as AParentFolderID gives false
        // even for a top-level folder.
        if (found == parents.cend() || found.value() == NullID)
            return false;
        current = found.value();
        if (current == AParentFolderID)
            return true;
        if (passed.contains(current))
            return false;
        passed.insert(current);
    }
}

TIntegerDynArray TFolderUtils::GetSubFolderIDs(const TFolderRows& ARows, int32_t AParentFolderID,
                                               bool AIncludeParentFolderID)
{
    TIntegerDynArray result;
    if (AIncludeParentFolderID)
        result.append(AParentFolderID);
    // the null id is no folder: nothing lies below it
    if (AParentFolderID == NullID)
        return result;
    QSet<int32_t> passed{AParentFolderID};
    AppendSubFolderIDs(ARows, ChildrenByParent(ARows), AParentFolderID, passed, result);
    return result;
}

TFolderPlacement TFolderUtils::PlaceFolders(const TFolderRows& ARows, bool AIncludeDefaultFolder, bool AShowHidden)
{
    const QHash<int32_t, QList<int>> children = ChildrenByParent(ARows);
    TPlacing placing{ARows, children, AIncludeDefaultFolder, AShowHidden, {}, {}};
    placing.Place(NullID);
    // A row is missing from Placed here when its chain of parents runs into a cycle or ends at an
    // id without a row.
    for (const TFolderRow& row : ARows) {
        // Recorded even when the default folder gets no node.
        if (row.IsDefault && placing.Result.DefaultFolderID == NullID)
            placing.Result.DefaultFolderID = row.ID;
        if (!placing.Placed.contains(row.ID))
            placing.Result.Unplaced.append({row.ID, row.ParentID});
    }
    return placing.Result;
}

TFolderPlacement TFolderUtils::PlaceAndRepairFolders(int32_t AInfoTypeID, bool AIncludeDefaultFolder, bool AShowHidden,
                                                     TIntegerDynArray* ARepairedIDs)
{
    TFolderRows rows = ReadFolderRows(AInfoTypeID);
    for (;;) {
        TFolderPlacement placement = PlaceFolders(rows, AIncludeDefaultFolder, AShowHidden);
        if (placement.Unplaced.isEmpty())
            return placement;
        TNoProcessedFolderIDs noProcessed;
        for (const auto& pair : placement.Unplaced)
            noProcessed.Add(pair.first, pair.second);
        // One folder per pass is enough to try, since it can bring others within reach: with 1
        // below 2 and 2 below 1, making 1 top-level places both.
        const int32_t id = noProcessed.GetNeedSetAsRootFolderID();
        // Only a user who may edit groups stores the repair (the database
        // refuses the others the write); for the others it holds here.
        if (TUserRights::CanEditGroup()) {
            TDomainObjectPtr<TFolder> folder = TFolder::Create(id, false);
            folder->EnsureEditMode();
            folder->SetParentID(NullID);
            folder->Save();
        }
        // each pass makes one more folder top-level, so the passes end
        for (TFolderRow& row : rows)
            if (row.ID == id)
                row.ParentID = NullID;
        // The array is not cleared first, so ids the caller already had in it stay.
        if (ARepairedIDs)
            ARepairedIDs->append(id);
    }
}

bool TFolderUtils::ShowHiddenFolders(int32_t AInfoTypeID)
{
    const TInfoClass infoClass = TInfoTypeMgr::GetInfoClass(AInfoTypeID);
    if (!infoClass)
        return false;
    return TFileOptions::Sole()->GeneralFileOptionsObj()->GetInfoFolderShowHidden(infoClass->DomainClass());
}

bool TFolderUtils::SortFoldersByName(int32_t AInfoTypeID)
{
    const TInfoClass infoClass = TInfoTypeMgr::GetInfoClass(AInfoTypeID);
    // A kind without a class has no stored setting and counts as sorted by name.
    if (!infoClass)
        return true;
    return TFileOptions::Sole()->GeneralFileOptionsObj()->GetInfoFolderSortKind(infoClass->DomainClass()) ==
           TInfoFolderSortKind::ifskByName;
}

bool TFolderUtils::FolderLessThan(const QString& AText1, int32_t AID1, const QString& AText2, int32_t AID2,
                                  int32_t ADefaultFolderID)
{
    const bool default1 = AID1 == ADefaultFolderID;
    const bool default2 = AID2 == ADefaultFolderID;
    // Two default ids must give false, as a sort requires: with default 7, (3,7) is true while
    // (7,3) and (7,7) are false.
    if (default1 || default2)
        return !default1 && default2;
    return FolderNameCollator().compare(AText1, AText2) < 0;
}

// ---- TFolderUtils: on the open data file

bool TFolderUtils::IsOneOfChildFolders(int32_t AInfoTypeID, int32_t AChildFolderID, int32_t AParentFolderID)
{
    return IsOneOfChildFolders(ReadFolderRows(AInfoTypeID), AChildFolderID, AParentFolderID);
}

TIntegerDynArray TFolderUtils::GetSubFolderIDs(int32_t AInfoTypeID, int32_t AParentFolderID,
                                               bool AIncludeParentFolderID)
{
    // The same answer as the overload on rows gives, without reading the data file.
    if (AParentFolderID == NullID)
        return AIncludeParentFolderID ? TIntegerDynArray{NullID} : TIntegerDynArray{};
    return GetSubFolderIDs(ReadFolderRows(AInfoTypeID), AParentFolderID, AIncludeParentFolderID);
}

bool TFolderUtils::IsDefaultFolder(int32_t AInfoTypeID, int32_t AFolderID)
{
    // NullID is ruled out first, so it never counts as the default folder, whatever the lookup
    // answers.
    return AFolderID != NullID && TInfoTypeMgr::Sole()->GetDefaultFolderID(AInfoTypeID) == AFolderID;
}
