/*
 * Decides whether a drag may land on a group and carries out the drop. The MIME type tells a
 * dragged group from dragged records, and the parent chain of the source widget leads to the
 * navigator or record list, which then does the checking and the moving.
 */
#include "DragDropManager.h"

#include <QMenu>

#include "InfoViewBaseFrm.h"
#include "NavigatorIntf.h"
#include "qvTypes.h"

#include <QMimeData>
#include <QObject>

namespace {

template <class T> T* Owning(QObject* ASource)
{
    // The walk starts at the source itself. dynamic_cast also finds interfaces that are not
    // QObjects; a null source gives nullptr.
    for (QObject* object = ASource; object; object = object->parent())
        if (auto* found = dynamic_cast<T*>(object))
            return found;
    return nullptr;
}

bool IsFolderDrag(const QMimeData* AData)
{
    return AData && AData->hasFormat(TDragDropManager::FolderMimeType());
}

bool IsRecordsDrag(const QMimeData* AData)
{
    return AData && AData->hasFormat(TDragDropManager::InfoObjectsMimeType());
}

// The record list that started a records drag and shows the kind.
TInfoViewBaseForm* RecordView(int32_t AInfoTypeID, QObject* ASource)
{
    TInfoViewBaseForm* view = Owning<TInfoViewBaseForm>(ASource);
    if (!view || !view->GetInfoClass() || view->GetInfoClass()->InfoTypeID() != AInfoTypeID)
        return nullptr;
    return view;
}

} // namespace

QString TDragDropManager::FolderMimeType()
{
    return QStringLiteral("application/x-pim-group");
}

QString TDragDropManager::InfoObjectsMimeType()
{
    return QStringLiteral("application/x-pim-records");
}

bool TDragDropManager::CanDropToFolder(int32_t AInfoTypeID, int32_t ACurrFolderID, int32_t ADropToFolderID,
                                       const QMimeData* AData, QObject* ASource)
{
    if (IsFolderDrag(AData)) {
        IInfoNavigator* navigator = Owning<IInfoNavigator>(ASource);
        // For a group the kind, the current group and a NullID target are not judged here; the
        // navigator gets the target as it is.
        return navigator && navigator->CanMoveFolderToParent(ADropToFolderID);
    }
    if (!IsRecordsDrag(AData) || ADropToFolderID == NullID)
        return false;
    TInfoViewBaseForm* view = RecordView(AInfoTypeID, ASource);
    return view && view->CanMoveSelectedInfoObjectToFolder(ACurrFolderID, ADropToFolderID);
}

void TDragDropManager::DropToFolder(int32_t AInfoTypeID, int32_t ACurrFolderID, int32_t ADropToFolderID,
                                    const QMimeData* AData, QObject* ASource, bool AMapTo)
{
    if (IsFolderDrag(AData)) {
        if (IInfoNavigator* navigator = Owning<IInfoNavigator>(ASource))
            navigator->MoveFolderToParent(ADropToFolderID);
        return;
    }
    // The same conditions as in CanDropToFolder are tested again, so a drop without a matching
    // source does nothing.
    if (!IsRecordsDrag(AData) || ADropToFolderID == NullID)
        return;
    if (TInfoViewBaseForm* view = RecordView(AInfoTypeID, ASource))
        view->MoveSelectedInfoObjectToFolder(ACurrFolderID, ADropToFolderID, AMapTo);
}
