#include "InfoViewLabelMenu.h"

#include "Event.h"
#include "InfoViewBaseFrm.h"
#include "LabelMenuManager.h"
#include "Task.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QTimer>

namespace {

const QString ObjectName = QStringLiteral("InfoViewLabelMenu");

} // namespace

TInfoViewLabelMenu* TInfoViewLabelMenu::Of(TInfoViewBaseForm& APage)
{
    if (auto* existing = APage.findChild<TInfoViewLabelMenu*>(ObjectName, Qt::FindDirectChildrenOnly))
        return existing;
    const TInfoClass infoClass = APage.GetInfoClass();
    if (!infoClass || !(infoClass->DomainClass()->InheritsFrom(TTask::ClassType()) ||
                        infoClass->DomainClass()->InheritsFrom(TEvent::ClassType())))
        return nullptr;
    return new TInfoViewLabelMenu(APage);
}

TInfoViewLabelMenu::TInfoViewLabelMenu(TInfoViewBaseForm& APage) : QObject(&APage)
{
    setObjectName(ObjectName);
    const bool tasks = APage.GetInfoClass()->DomainClass()->InheritsFrom(TTask::ClassType());
    FMenu = new QMenu(QStringLiteral("&Label"), &APage);
    FMenu->setObjectName(tasks ? QStringLiteral("siTaskLabel") : QStringLiteral("siEventLabel"));
    QPointer<TInfoViewBaseForm> page(&APage);
    // the selected records by id; asked to check, the page reports records
    // another user deleted and stops the command
    auto selected = [page](bool ACheckIfRecordsDeletedByOtherUser) {
        TSelectedInfoObjects result;
        if (!page)
            return result;
        if (ACheckIfRecordsDeletedByOtherUser)
            page->CheckIfSelectedRecordsDeletedByOtherUser();
        result.InfoClass = page->GetInfoClass();
        result.IDs = page->GetSelectedRecordIDs();
        return result;
    };
    auto batch = [page](const std::function<void()>& AProc) {
        if (page)
            page->DoBatchModifyRecords(AProc);
    };
    if (tasks)
        FManager = TTaskLabelMenuManager::CreateForSetLabel({FMenu}, selected, false, batch);
    else
        FManager = TEventLabelMenuManager::CreateForSetLabel({FMenu}, selected, false, batch);
    FManager->setParent(this);
}

void TInfoViewLabelMenu::JoinForOnePopup(QMenu* AListMenu)
{
    if (!AListMenu || AListMenu->actions().contains(FMenu->menuAction()))
        return;
    AListMenu->addMenu(FMenu);
    QPointer<QMenu> listMenu(AListMenu);
    QPointer<QMenu> menu(FMenu);
    connect(
        AListMenu, &QMenu::aboutToHide, this,
        [listMenu, menu] {
            // after a clicked item has run
            QTimer::singleShot(0, [listMenu, menu] {
                if (listMenu && menu)
                    listMenu->removeAction(menu->menuAction());
            });
        },
        Qt::SingleShotConnection);
}
