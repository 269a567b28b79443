#pragma once

// Fills submenus with the attachments of the record selected in a list or
// calendar page: each time a served submenu is about to open it is emptied
// and gets one item per attachment (the file name without folder) that opens
// the file. For an event whose occurrence at the selected time was changed,
// the occurrence's attachments are listed instead of the series'.

#include "DateTimeCore.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QMenu;
class TInfoObject;
class TqvAttachmentListEx;

class TAttachmentMenuManager : public QObject {
    Q_OBJECT
public:
    using TGetCurrInfoObjectFunc = std::function<TInfoObject*()>;
    using TGetSelectedEventScheduledTime = std::function<TDateTime()>;

    // AGetSelectedEventScheduledTime may be empty. Owned by the owner of the
    // first submenu.
    TAttachmentMenuManager(const QList<QMenu*>& AParentItems,
                           TGetSelectedEventScheduledTime AGetSelectedEventScheduledTime,
                           TGetCurrInfoObjectFunc AGetCurrInfoObjectFunc);
    ~TAttachmentMenuManager() override;

    // Empties the submenu and adds the current record's attachments.
    void FillMenu(QMenu* AMenu);
    const TqvAttachmentListEx& AttachmentList() const { return *FAttachmentList; }

private:
    QList<QPointer<QMenu>> FParentItems;
    TGetCurrInfoObjectFunc FGetCurrInfoObjectFunc;
    TGetSelectedEventScheduledTime FGetSelectedEventScheduledTime;
    std::unique_ptr<TqvAttachmentListEx> FAttachmentList;
    std::vector<std::unique_ptr<TqvAttachmentListEx>> FOldLists;
    QList<QMetaObject::Connection> FConnections;
};
