#pragma once

// The group dialogs and the drop decisions that the group navigators use:
// "New Group", the rename dialog, "Move To...", the delete-group dialog and
// what may be dropped on a group (a dragged group or the selected records of
// a record list).
//
// They are windows and services of the record editors, a layer above the
// record views: the editors install them here (TFolderCommandForms::Set) from
// their registration function. Until they are installed, asking for them
// raises EInvalidOperation, so a command never pretends that the user chose.

#include <QString>

#include <cstdint>
#include <memory>

class QMimeData;
class QObject;

class IFolderCommandForms {
public:
    virtual ~IFolderCommandForms() = default;
    // "New Group" for the kind, ADefaultParentFolderID suggested as parent
    // (NullID: none), as a subgroup when ANewSubFolder; true and the new
    // group's key after OK.
    virtual bool NewFolder(int32_t AInfoTypeID, int32_t ADefaultParentFolderID, int32_t& AFolderID,
                           bool ANewSubFolder, QObject* AOwner) = 0;
    // The rename dialog; true after OK.
    virtual bool RenameFolder(int32_t AFolderID, QObject* AOwner) = 0;
    // "Move To..."; true only when the group was moved, ANewParentID its new
    // parent (NullID: top level).
    virtual bool MoveFolder(int32_t AFolderID, int32_t& ANewParentID, QObject* AOwner) = 0;
    // The delete-group dialog, which confirms and deletes; true when deleted.
    virtual bool DeleteFolder(int32_t AInfoTypeID, int32_t AFolderID, QObject* AOwner) = 0;

    // The private MIME types of a dragged group and of dragged records.
    virtual QString FolderMimeType() = 0;
    virtual QString InfoObjectsMimeType() = 0;
    // Whether the drag may drop on the group ADropToFolderID (NullID: the
    // all-records node) of a navigator showing ACurrFolderID.
    virtual bool CanDropToFolder(int32_t AInfoTypeID, int32_t ACurrFolderID, int32_t ADropToFolderID,
                                 const QMimeData* AData, QObject* ASource) = 0;
    // Carries the drop out; AMapTo adds records to the group instead of moving them.
    virtual void DropToFolder(int32_t AInfoTypeID, int32_t ACurrFolderID, int32_t ADropToFolderID,
                              const QMimeData* AData, QObject* ASource, bool AMapTo) = 0;
};

class TFolderCommandForms {
public:
    TFolderCommandForms() = delete;

    // The installed dialogs; EInvalidOperation when none are installed.
    static IFolderCommandForms& Forms();
    static bool Installed();
    // Installs them (nullptr: none) and answers the ones installed before.
    static std::shared_ptr<IFolderCommandForms> Set(std::shared_ptr<IFolderCommandForms> AForms);
};
