#pragma once

// Folder trees ("groups" to the user) of one record kind: questions about
// folder ids, the placing of the folder rows in a tree, the repair of rows
// whose parent links make them unreachable, and the order of groups by name.
//
// The walks and the placing work on plain rows (TFolderRow) read from the
// data file; the tree-widget nodes (FillFolderList, AddFolderToList, the node
// questions and SortFolderList) are the widget side, TFolderUtilsUI in
// views_ui (views/ui/FolderUtilsUI.h). Every walk keeps the ids it passed, so
// parent links that form a cycle in a damaged file end it.

#include "InfoObject.h"
#include "qvTypes.h"

#include <QList>
#include <QPair>
#include <QString>

#include <cstdint>

// One folder row of a kind, as the tree needs it.
struct TFolderRow {
    int32_t ID = NullID;
    // NullID for a top-level folder.
    int32_t ParentID = NullID;
    bool IsDefault = false;
    bool Visible = true;
    // The default folder's name comes from the language.
    QString Name;
};
// In the gateway's order: the default folder last, the others by their order.
using TFolderRows = QList<TFolderRow>;

// A folder that gets a node: its parent folder's id (NullID at the top level,
// below the groups node when there is one).
struct TPlacedFolder {
    int32_t ID = NullID;
    int32_t ParentID = NullID;
    QString Name;
};

struct TFolderPlacement {
    // Each folder after its parent, siblings in the rows' order.
    QList<TPlacedFolder> Nodes;
    // The kind's default folder among the rows (NullID when none).
    int32_t DefaultFolderID = NullID;
    // The folders no walk from the top level reaches, as (id, parent id) in
    // the rows' order.
    QList<QPair<int32_t, int32_t>> Unplaced;
};

// The folders that could not be placed while a tree was filled, and the
// choice of the one to make top-level next.
class TNoProcessedFolderIDs {
public:
    TNoProcessedFolderIDs() = default;

    void Clear() { FIDParentIDs.clear(); }
    bool IsEmpty() const { return FIDParentIDs.isEmpty(); }
    void Add(int32_t AID, int32_t AParentID) { FIDParentIDs.append({AID, AParentID}); }
    int Count() const { return static_cast<int>(FIDParentIDs.size()); }

    // The folder to make top-level (NullID for an empty list): on a parent
    // cycle, of the two ends of the first cycle link found in id order the one
    // whose making top-level leaves the flatter forest (the smaller sum of
    // ancestors within the list), on a tie the lower id; a folder that is its
    // own parent is that folder; without a cycle the smallest id.
    int32_t GetNeedSetAsRootFolderID();

private:
    using TPair = QPair<int32_t, int32_t>;
    void Sort();
    // The position of the id in the sorted list; -1 when it is not there.
    int IndexOf(int32_t AID) const;
    // Whether AID is met walking up from AFromID within the list.
    bool IsAncestorWithin(int32_t AID, int32_t AFromID) const;
    // The number of ancestors that can be followed within the list from the
    // pair's parent.
    int AncestorCount(int AIndex) const;
    int TotalDepth() const;
    // The first pair (in id order) on a parent cycle and its parent's pair;
    // false when there is no cycle.
    bool FindCycle(int& AIndex, int& AParentIndex) const;

    QList<TPair> FIDParentIDs;
};

class TFolderUtils {
public:
    // The id of the "groups" node that holds the top-level folders.
    static constexpr int32_t MyInfosNodeID = NullID + 1;

    // The id of the "all records" node: the null id.
    static int32_t GetFolderIDOfAllInfos() { return NullID; }
    // Whether AParentFolderID is above AChildFolderID (not when they are equal).
    static bool IsOneOfChildFolders(int32_t AInfoTypeID, int32_t AChildFolderID, int32_t AParentFolderID);
    // The parent's id first when asked, then every folder below it depth
    // first, each before its children, siblings in the gateway's order.
    static TIntegerDynArray GetSubFolderIDs(int32_t AInfoTypeID, int32_t AParentFolderID, bool AIncludeParentFolderID);
    static bool IsDefaultFolder(int32_t AInfoTypeID, int32_t AFolderID);

    // ---- On rows
    // The kind's folder rows in the gateway's order.
    static TFolderRows ReadFolderRows(int32_t AInfoTypeID);
    static bool IsOneOfChildFolders(const TFolderRows& ARows, int32_t AChildFolderID, int32_t AParentFolderID);
    static TIntegerDynArray GetSubFolderIDs(const TFolderRows& ARows, int32_t AParentFolderID,
                                            bool AIncludeParentFolderID);
    // Places the rows from the top level down. The default folder (unless
    // AIncludeDefaultFolder) and the hidden folders (unless AShowHidden) get
    // no node, and neither do the folders below them; all of these count as
    // placed, so they are never repaired.
    static TFolderPlacement PlaceFolders(const TFolderRows& ARows, bool AIncludeDefaultFolder, bool AShowHidden);
    // Reads and places the kind's folders; while some cannot be placed, makes
    // one of them top-level (TNoProcessedFolderIDs chooses), saves it to the
    // data file (when the user may edit groups; otherwise it is top-level in
    // this placement only) and places again. ARepairedIDs, when given, gets the
    // ids made top-level, in order. Errors of reading and saving propagate;
    // what was saved before stays saved.
    static TFolderPlacement PlaceAndRepairFolders(int32_t AInfoTypeID, bool AIncludeDefaultFolder, bool AShowHidden,
                                                  TIntegerDynArray* ARepairedIDs = nullptr);
    // The kind's group settings of the open file's options.
    static bool ShowHiddenFolders(int32_t AInfoTypeID);
    static bool SortFoldersByName(int32_t AInfoTypeID);

    // The folder order: the default folder after every other; the others by
    // their texts, letter case ignored, in the user's locale.
    static bool FolderLessThan(const QString& AText1, int32_t AID1, const QString& AText2, int32_t AID2,
                               int32_t ADefaultFolderID);
};
