#pragma once

// What may be dropped on a group of a navigator's group tree, and the drop.
// A drag carries one of two private MIME types: a group dragged within a
// navigator's tree, or the selected records of a record list. The drag's
// source widget leads to the navigator or the record list that started it.

#include <QString>

#include <cstdint>

class QMimeData;
class QObject;

class TDragDropManager {
public:
    // A group dragged in a navigator's tree (its key as text).
    static QString FolderMimeType();
    // The selected records of a record list (their keys as text).
    static QString InfoObjectsMimeType();

    // A dragged group: the navigator that owns the source decides. Dragged
    // records: never on no group; the record list that owns the source must
    // show the kind and agree.
    static bool CanDropToFolder(int32_t AInfoTypeID, int32_t ACurrFolderID, int32_t ADropToFolderID,
                                const QMimeData* AData, QObject* ASource);
    // Carries out a drop CanDropToFolder allowed; AMapTo links the records to
    // the group instead of moving them.
    static void DropToFolder(int32_t AInfoTypeID, int32_t ACurrFolderID, int32_t ADropToFolderID,
                             const QMimeData* AData, QObject* ASource, bool AMapTo);
};
