#include "AttachmentMenuManager.h"

#include "Event.h"
#include "EventItem.h"
#include "InfoObject.h"
#include "qvAttachmentListEx.h"
#include "qvUIUtils.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

namespace {

QObject* OwnerOf(const QList<QMenu*>& AParentItems)
{
    return AParentItems.isEmpty() || !AParentItems.first() ? nullptr : AParentItems.first()->parent();
}

QString FileNameOf(const QString& AFile)
{
    return AFile.mid(std::max(AFile.lastIndexOf(QLatin1Char('/')), AFile.lastIndexOf(QLatin1Char('\\'))) + 1);
}

} // namespace

TAttachmentMenuManager::TAttachmentMenuManager(const QList<QMenu*>& AParentItems,
                                               TGetSelectedEventScheduledTime AGetSelectedEventScheduledTime,
                                               TGetCurrInfoObjectFunc AGetCurrInfoObjectFunc)
    : QObject(OwnerOf(AParentItems)), FGetCurrInfoObjectFunc(std::move(AGetCurrInfoObjectFunc)),
      FGetSelectedEventScheduledTime(std::move(AGetSelectedEventScheduledTime)),
      FAttachmentList(std::make_unique<TqvAttachmentListEx>())
{
    for (QMenu* menu : AParentItems) {
        if (!menu)
            continue;
        FParentItems.append(menu);
        FConnections.append(TUIUtils::ConnectGuarded(menu, &QMenu::aboutToShow, this, [this, menu] { FillMenu(menu); }));
    }
}

TAttachmentMenuManager::~TAttachmentMenuManager()
{
    for (const QMetaObject::Connection& connection : std::as_const(FConnections))
        disconnect(connection);
}

void TAttachmentMenuManager::FillMenu(QMenu* AMenu)
{
    QString text;
    if (TInfoObject* info = FGetCurrInfoObjectFunc ? FGetCurrInfoObjectFunc() : nullptr) {
        text = info->Attachments();
        if (auto* event = dynamic_cast<TEvent*>(info); event && FGetSelectedEventScheduledTime) {
            const TDateTime scheduled = FGetSelectedEventScheduledTime();
            if (event->ContainsSpecialItem(scheduled))
                if (TEventItem* item = event->GetSpecialItem(scheduled))
                    text = item->GetAttachments();
        }
    }
    // A fresh list per opening; the previous one keeps the temporary files of
    // attachments opened from it until the manager goes.
    auto list = std::make_unique<TqvAttachmentListEx>();
    list->SetAsString(text);
    if (!FAttachmentList->TempFiles().isEmpty())
        FOldLists.push_back(std::move(FAttachmentList));
    FAttachmentList = std::move(list);

    AMenu->clear();
    for (int i = 0; i < FAttachmentList->Count(); ++i) {
        auto* item = new QAction(FileNameOf(FAttachmentList->GetAttachments(i)), AMenu);
        item->setData(i);
        TUIUtils::ConnectGuarded(item, &QAction::triggered, this, [this, i] {
            try {
                FAttachmentList->Open(i);
            } catch (...) {
                TUIUtils::HandleException(std::current_exception());
            }
        });
        AMenu->addAction(item);
    }
}

#include "moc_AttachmentMenuManager.cpp"
