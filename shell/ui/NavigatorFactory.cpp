/*
 * Makes the navigators and work pages of the main window on demand and keeps them for reuse.
 * Navigators are cached by the object name of their group and stay until the factory goes. Pages
 * are cached under a key taken from the active navigator and can be released earlier, one by one
 * or all but the current one. In both caches an entry counts only while its widget pointer is set,
 * so a widget that is gone is made anew. Groups without a usable navigator are served by a shared
 * null navigator, which shows a base page with no caption.
 */
#include "NavigatorFactory.h"

#include "InfoTypes.h"
#include "MainFormIntf.h"
#include "WorkPageFormIntf.h"
#include "WorkPageFormRegistry.h"
#include "XoTypes.h"
#include "qvErrorReport.h"
#include "qvNavBar.h"

#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

// ----- TNullWorkPageNavigator

void TNullWorkPageNavigator::ActivateWorkPage()
{
    if (!FListener)
        return;
    FListener->SetCurrWorkPageCaption(QString());
    FListener->ShowWorkPageOfClass(TWorkPageFormRegistry::GetWorkPageFormClass(QStringLiteral("TWorkPageBaseForm")));
    FListener->WorkPageShown();
}

void TNullWorkPageNavigator::GetCurrWorkPage(TWorkPageKind& AWorkPageKind, int32_t& AInfoTypeID)
{
    // wpkInfo with NullID makes PageKey return an empty key, so a page shown for this navigator is
    // not cached.
    AWorkPageKind = TWorkPageKind::wpkInfo;
    AInfoTypeID = NullID;
}

// ----- TNavigatorFactory

TNavigatorFactory::TNavigatorFactory(TqvNavBar* ANavBar, QWidget* AOwner, IWorkPageNavigatorListener* AListener,
                                     QMenu* AFolderPopupMenu)
    : FNavBar(ANavBar), FOwner(AOwner), FListener(AListener), FFolderPopupMenu(AFolderPopupMenu),
      FNullNavigator(std::make_unique<TNullWorkPageNavigator>())
{
    // The null navigator does not pass through GetNavigator, where the others get their listener.
    FNullNavigator->SetListener(AListener);
}

TNavigatorFactory::~TNavigatorFactory()
{
    for (const QPointer<QWidget>& navigator : std::as_const(FMap)) {
        if (!navigator)
            continue;
        // the scrolling container goes with the navigator it holds
        QWidget* placed = navigator->property("qvNavigatorContainer").value<QWidget*>();
        // The container was read from a property of the navigator, so that had to come before this
        // delete. Deleting the navigator first also detaches it from its container, which then
        // does not delete it a second time. Without a container the second delete gets nullptr and
        // does nothing.
        delete navigator.data();
        delete placed;
    }
}

QWidget* TNavigatorFactory::GetNavigator(TqvNavBarGroup* AGroup)
{
    if (!AGroup)
        return nullptr;
    const QString name = AGroup->objectName();
    // A navigator destroyed elsewhere reads as null here, and the code below makes a new one that
    // replaces the entry.
    if (QWidget* cached = FMap.value(name))
        return cached;
    const TNavBarPanelInfo* info = FindNavBarPanelInfo(name);
    if (!info || info->CreateNavigatorKind == TCreateNavigatorKind::cnkNone)
        return nullptr;
    QWidget* navigator = TWorkPageFormRegistry::CreateNavigator(*info, FOwner);
    if (!navigator)
        return nullptr;
    // The group's name is added so that navigators of one class in several groups have different
    // object names.
    navigator->setObjectName(navigator->objectName() + name);
    QWidget* host = AGroup->Control();
    QWidget* placed = navigator;
    // Navigators of several kinds and the diary go straight into the group; the others are wrapped
    // in a scroll area.
    if (info->CreateNavigatorKind != TCreateNavigatorKind::cnkMultiInfoTypes &&
        info->CreateNavigatorKind != TCreateNavigatorKind::cnkDiary) {
        auto* scroller = new QScrollArea(host);
        scroller->setObjectName(QStringLiteral("ScrollingContainer") + name);
        scroller->setFrameShape(QFrame::NoFrame);
        scroller->setWidgetResizable(true);
        scroller->setWidget(navigator);
        // Lets the destructor find the scroll area again, since the map holds just the navigator.
        navigator->setProperty("qvNavigatorContainer", QVariant::fromValue<QWidget*>(scroller));
        placed = scroller;
    } else
        navigator->setParent(host);
    if (host->layout())
        host->layout()->addWidget(placed);
    // Stored before the setters below run, so a call from them back into GetNavigator finds this
    // widget and does not make a second one.
    FMap.insert(name, navigator);
    if (auto* workPageNavigator = dynamic_cast<IWorkPageNavigator*>(navigator))
        workPageNavigator->SetListener(FListener);
    if (auto* infoNavigator = dynamic_cast<IInfoNavigator*>(navigator)) {
        infoNavigator->SetFolderPopupMenu(FFolderPopupMenu);
        // Rows with NullID, such as Today or the password group, are given no record kind here.
        if ((info->CreateNavigatorKind == TCreateNavigatorKind::cnkSingleInfoType ||
             info->CreateNavigatorKind == TCreateNavigatorKind::cnkDiary) &&
            info->InfoTypeID != NullID)
            infoNavigator->SetInfoTypeID(info->InfoTypeID);
    }
    // Qt leaves a child hidden when it is added to a parent already on screen, so the container
    // and the navigator are both shown explicitly.
    placed->show();
    navigator->show();
    return navigator;
}

IWorkPageNavigator* TNavigatorFactory::GetWorkPageNavigator(TqvNavBarGroup* AGroup)
{
    if (auto* navigator = dynamic_cast<IWorkPageNavigator*>(GetNavigator(AGroup)))
        return navigator;
    return FNullNavigator.get();
}

IInfoNavigator* TNavigatorFactory::GetInfoNavigator(TqvNavBarGroup* AGroup)
{
    return dynamic_cast<IInfoNavigator*>(GetNavigator(AGroup));
}

void TNavigatorFactory::RefreshAllNavigators()
{
    // Touches just the navigators made so far; the cast gives null for a destroyed one.
    for (const QPointer<QWidget>& navigator : std::as_const(FMap))
        if (auto* refreshable = dynamic_cast<IWorkPageNavigatorRefreshable*>(navigator.data()))
            refreshable->Refresh();
}

// ----- TWorkPageFactory

TWorkPageFactory::TWorkPageFactory(IMainForm* AMainForm) : FMainForm(AMainForm) {}

TWorkPageFactory::~TWorkPageFactory()
{
    // the pages go now: the file they show is closing, or the window
    const QMap<QString, TEntry> entries = FMap;
    // The map is emptied before the widgets are deleted, so code that runs during their
    // destruction finds no half-dead entries.
    FMap.clear();
    for (const TEntry& entry : entries)
        delete entry.Widget.data();
}

QString TWorkPageFactory::PageKey(TWorkPageKind AWorkPageKind, int32_t AInfoTypeID)
{
    // Record pages are keyed by their kind, so id 3 gives "3", while Today and Calendar ignore the
    // id. An empty key means the page is not cached.
    switch (AWorkPageKind) {
    case TWorkPageKind::wpkInfo:
        return AInfoTypeID == NullID ? QString() : QString::number(AInfoTypeID);
    case TWorkPageKind::wpkToday:
        return QStringLiteral("Today");
    case TWorkPageKind::wpkCalendar:
        return QStringLiteral("Calendar");
    default:
        return QString();
    }
}

QString TWorkPageFactory::CurrentKey() const
{
    TWorkPageKind kind = TWorkPageKind::wpkInfo;
    int32_t infoTypeID = NullID;
    if (auto* shower = dynamic_cast<IWorkPageShower*>(FMainForm->GetActiveWorkPageNavigator()))
        shower->GetCurrWorkPage(kind, infoTypeID);
    else
        return QString();
    return PageKey(kind, infoTypeID);
}

IWorkPageForm* TWorkPageFactory::Cached(const QString& AKey) const
{
    if (AKey.isEmpty())
        return nullptr;
    const auto it = FMap.constFind(AKey);
    return it != FMap.constEnd() && it->Widget ? it->Page : nullptr;
}

IWorkPageForm* TWorkPageFactory::GetWorkPage(TWorkPageFormClass APageClass)
{
    // The key comes from the active navigator, not from APageClass, and a cached page is returned
    // without comparing its class. The navigator must therefore be switched before this is called.
    const QString key = CurrentKey();
    if (IWorkPageForm* cached = Cached(key))
        return cached;
    // Reached only on a miss, so this drops at most an entry whose widget is gone.
    FMap.remove(key);
    if (!APageClass)
        return nullptr;
    QWidget* client = FMainForm->pnlClient();
    IWorkPageForm* page = APageClass->CreateWorkPage(client);
    if (!page)
        return nullptr;
    QWidget* widget = page->WorkPageWidget();
    widget->setParent(client, Qt::Widget);
    widget->setGeometry(0, 0, client->width(), client->height());
    // Placed behind its siblings, so a new page does not cover the one on view.
    widget->lower();
    // The kind, menus, filters and listeners are set once, when the page is made; a cached page
    // returns earlier and so does not get its listeners twice.
    if (IInfoWorkPageForm* list = TWorkPageFormRegistry::AsInfoWorkPage(page)) {
        if (TInfoClass infoClass = APageClass->GetInfoClass())
            list->SetInfoTypeID(infoClass->InfoTypeID());
        list->SetListPopupMenu(FMainForm->pmInfoViewList2());
        list->SetDetailsPopupMenu(FMainForm->pmInfoViewDetails2());
        list->SetInfoViewFilterInfo(FMainForm->ActiveInfoViewFilterInfo());
        list->SetFindInfoFoldersConditionInfo(FMainForm->ActiveFindInfoFoldersConditionInfo());
        if (IInfoRecordNavigator* navigator = list->InfoRecordNavigator())
            navigator->AddOnChangedListener(FMainForm->InfoRecordChangedMethod());
        list->AddOnSelectionChangedListener(FMainForm->SelectionChangedMethod());
    }
    // 4-5. The calendar page and the search results come with their own units.
    if (!key.isEmpty())
        FMap.insert(key, TEntry{page, widget});
    // A page without a key is handed out uncached, and ReleaseWorkPage frees it because it finds
    // no entry for it.
    return page;
}

bool TWorkPageFactory::IsCached(IWorkPageForm* APage) const
{
    for (const TEntry& entry : FMap)
        if (entry.Widget && entry.Page == APage)
            return true;
    return false;
}

QStringList TWorkPageFactory::CachedKeys() const
{
    QStringList keys;
    for (auto it = FMap.constBegin(); it != FMap.constEnd(); ++it)
        if (it->Widget)
            keys << it.key();
    return keys;
}

void TWorkPageFactory::FreePage(IWorkPageForm* APage)
{
    if (!APage)
        return;
    QWidget* widget = APage->WorkPageWidget();
    widget->hide();
    // Deletion waits for the event loop, so a page can be released from one of its own handlers.
    widget->deleteLater();
    // the page is gone for the window at once
    widget->setParent(nullptr);
}

void TWorkPageFactory::ReleaseWorkPage(IWorkPageForm*& APage)
{
    if (!APage)
        return;
    QString cachedKey;
    for (auto it = FMap.constBegin(); it != FMap.constEnd(); ++it)
        if (it->Widget && it->Page == APage)
            cachedKey = it.key();
    if (cachedKey.isEmpty())
        FreePage(APage);
    else {
        // A cached page normally stays alive for the next visit; with NetworkFile set it is
        // dropped and made afresh. The caller's pointer is cleared in either case.
        if (FMainForm->ProgramEnvironment()->NetworkFile()) {
            FMap.remove(cachedKey);
            FreePage(APage);
        }
    }
    APage = nullptr;
}

void TWorkPageFactory::ReleaseCacheWorkPages()
{
    // With an empty key nothing matches, since such keys are not stored, and every page is
    // released.
    const QString current = CurrentKey();
    for (auto it = FMap.begin(); it != FMap.end();) {
        if (it.key() == current && it->Widget) {
            ++it;
            continue;
        }
        if (it->Widget)
            FreePage(it->Page);
        // erase returns the next entry, which keeps the loop valid; entries whose widget is gone
        // are dropped here too, even under the current key.
        it = FMap.erase(it);
    }
}
