#pragma once

// The groups of the main window's navigation pane and the two factories
// behind them: the navigator factory makes each group's navigator on first
// use and keeps it; the work-page factory makes the pages the navigators ask
// for and keeps one per record kind plus the Today and calendar pages (never
// in network mode, where other users change the records).

#include "InfoObject.h"
#include "NavBarPanels.h"
#include "NavigatorIntf.h"
#include "WorkPageIntf.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class IWorkPageForm;
class QMenu;
class QWidget;
class IMainForm;
class TqvNavBar;
class TqvNavBarGroup;

// The navigator of a group without a row: it clears the page caption and
// shows an empty base page.
class TNullWorkPageNavigator : public IWorkPageNavigator, public IWorkPageShower {
public:
    IWorkPageNavigatorListener* GetListener() override { return FListener; }
    void SetListener(IWorkPageNavigatorListener* AListener) override { FListener = AListener; }
    void ActivateWorkPage() override;
    void ShowWorkPage(TWorkPageKind, int32_t) override { ActivateWorkPage(); }
    void GetCurrWorkPage(TWorkPageKind& AWorkPageKind, int32_t& AInfoTypeID) override;

private:
    IWorkPageNavigatorListener* FListener = nullptr;
};

class TNavigatorFactory {
public:
    // ANavBar's groups host the navigators; AOwner owns them; AListener is
    // handed to each; AFolderPopupMenu goes to the record kinds' navigators.
    TNavigatorFactory(TqvNavBar* ANavBar, QWidget* AOwner, IWorkPageNavigatorListener* AListener,
                      QMenu* AFolderPopupMenu);
    ~TNavigatorFactory();
    TNavigatorFactory(const TNavigatorFactory&) = delete;
    TNavigatorFactory& operator=(const TNavigatorFactory&) = delete;

    // The navigator control of the group, made on first request; nullptr for
    // a group without a row or whose navigator no layer makes.
    QWidget* GetNavigator(TqvNavBarGroup* AGroup);
    // The group's navigator; the null navigator for a group without one.
    IWorkPageNavigator* GetWorkPageNavigator(TqvNavBarGroup* AGroup);
    // nullptr when the navigator is not a record kind's.
    IInfoNavigator* GetInfoNavigator(TqvNavBarGroup* AGroup);
    // Every navigator that can read its tree again does.
    void RefreshAllNavigators();
    // The navigators made so far, by group name.
    QStringList NavigatorNames() const { return FMap.keys(); }

private:
    TqvNavBar* FNavBar;
    QWidget* FOwner;
    IWorkPageNavigatorListener* FListener;
    QMenu* FFolderPopupMenu;
    QMap<QString, QPointer<QWidget>> FMap;
    std::unique_ptr<TNullWorkPageNavigator> FNullNavigator;
};

class TWorkPageFactory {
public:
    explicit TWorkPageFactory(IMainForm* AMainForm);
    ~TWorkPageFactory();
    TWorkPageFactory(const TWorkPageFactory&) = delete;
    TWorkPageFactory& operator=(const TWorkPageFactory&) = delete;

    // The page cached under the current request's key, or a new one of
    // APageClass on the work area.
    IWorkPageForm* GetWorkPage(TWorkPageFormClass APageClass);
    IWorkPageForm* GetTodayPage() const { return Cached(QStringLiteral("Today")); }
    IWorkPageForm* GetCalendarPage() const { return Cached(QStringLiteral("Calendar")); }
    // Frees APage unless the cache keeps it (a shared file's pages are never
    // kept); APage := nullptr.
    void ReleaseWorkPage(IWorkPageForm*& APage);
    // Frees every cached page but the one of the current request.
    void ReleaseCacheWorkPages();
    bool IsCached(IWorkPageForm* APage) const;
    QStringList CachedKeys() const;
    // The page kept under a key (see PageKey), or nullptr.
    IWorkPageForm* CachedPage(const QString& AKey) const { return Cached(AKey); }

    // The key of a request: the record kind id of a record list, "Today",
    // "Calendar"; empty for the pages that are not kept.
    static QString PageKey(TWorkPageKind AWorkPageKind, int32_t AInfoTypeID);

private:
    struct TEntry {
        IWorkPageForm* Page = nullptr;
        QPointer<QWidget> Widget;
    };
    IWorkPageForm* Cached(const QString& AKey) const;
    QString CurrentKey() const;
    static void FreePage(IWorkPageForm* APage);

    IMainForm* FMainForm;
    QMap<QString, TEntry> FMap;
};
