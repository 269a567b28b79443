/*
 * Gives an event or task page its own label sub-menu and lends it to the list menu for one opening
 * at a time. Of returns the page's existing object or makes one, whose label manager fills the
 * menu and handles clicks through the page's callbacks. JoinForOnePopup then has to be called
 * before each opening, because closing the list menu takes the sub-menu out again.
 */
#include "InfoViewLabelMenu.h"

#include "Event.h"
#include "Task.h"
#include "qvUIUtils.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QTimer>

namespace {

const QString ObjectName = QStringLiteral("InfoViewLabelMenu");

} // namespace

TInfoViewLabelMenu* TInfoViewLabelMenu::Of(QWidget& APage, TInfoClass AInfoClass, TGetSelectedInfoObjectsFunc ASelected,
                                           TProcParaProc ABatch)
{
    // The first call decides: on later calls the callbacks passed in are dropped and the existing
    // menu keeps those it was made with.
    if (TInfoViewLabelMenu* existing = Find(APage))
        return existing;
    if (!AInfoClass || !(AInfoClass->DomainClass()->InheritsFrom(TTask::ClassType()) ||
                         AInfoClass->DomainClass()->InheritsFrom(TEvent::ClassType())))
        return nullptr;
    return new TInfoViewLabelMenu(APage, AInfoClass->DomainClass()->InheritsFrom(TTask::ClassType()),
                                  std::move(ASelected), std::move(ABatch));
}

TInfoViewLabelMenu* TInfoViewLabelMenu::Find(const QWidget& APage)
{
    // Only direct children are searched, so the menu of a page nested inside this one is not taken
    // by mistake.
    return APage.findChild<TInfoViewLabelMenu*>(ObjectName, Qt::FindDirectChildrenOnly);
}

TInfoViewLabelMenu::TInfoViewLabelMenu(QWidget& APage, bool ATasks, TGetSelectedInfoObjectsFunc ASelected,
                                       TProcParaProc ABatch)
    : QObject(&APage)
{
    // Find looks the object up by this name; without it Of would make a new menu on each call.
    setObjectName(ObjectName);
    FMenu = new QMenu(QStringLiteral("&Label"), &APage);
    FMenu->setObjectName(ATasks ? QStringLiteral("siTaskLabel") : QStringLiteral("siEventLabel"));
    if (ATasks)
        FManager = TTaskLabelMenuManager::CreateForSetLabel({FMenu}, std::move(ASelected), false, std::move(ABatch));
    else
        FManager = TEventLabelMenuManager::CreateForSetLabel({FMenu}, std::move(ASelected), false, std::move(ABatch));
    // The manager starts out as a child of its first menu's parent, the page. Moving it here ties
    // its life to this object.
    FManager->setParent(this);
}

void TInfoViewLabelMenu::JoinForOnePopup(QMenu* AListMenu)
{
    // A second join during the same opening would queue a second removal, so it is ignored.
    if (!AListMenu || AListMenu->actions().contains(FMenu->menuAction()))
        return;
    AListMenu->addMenu(FMenu);
    // Either menu may be deleted before the delayed removal runs; the guarded pointers then turn
    // null and the removal is skipped.
    QPointer<QMenu> listMenu(AListMenu);
    QPointer<QMenu> menu(FMenu);
    TUIUtils::ConnectGuarded(
        AListMenu, &QMenu::aboutToHide, this,
        [listMenu, menu] {
            // after a clicked item has run
            QTimer::singleShot(0, TUIUtils::Guarded([listMenu, menu] {
                if (listMenu && menu)
                    listMenu->removeAction(menu->menuAction());
            }));
        },
        Qt::SingleShotConnection);
}

#include "moc_InfoViewLabelMenu.cpp"
