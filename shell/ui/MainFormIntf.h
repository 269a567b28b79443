#pragma once

// The main window as its command set (MainCommands) and its page and navigator
// makers (NavigatorFactory) see it. The main window (MainFrm) makes those and
// sits above them: it implements IMainForm. IMainFormEnvironment is what the
// main window asks of the program around it.

#include "NavigatorIntf.h"
#include "WorkPageIntf.h"
#include "Method.h"
#include "XoTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

class QAction;
class QMenu;
class QObject;
class QToolBar;
class QWidget;
class TXoDBFileMgr;

// What the main window asks of the program around it, so that tests can
// answer in its place: the open file's kind and users, its start-up page, the
// module logins, the reminders and the background services.
class IMainFormEnvironment {
public:
    virtual ~IMainFormEnvironment() = default;
    // A data file is open.
    virtual bool FileOpen() = 0;
    // The open file is on the hosted server.
    virtual bool CloudFile() = 0;
    virtual int32_t UserCount() = 0;
    // The open file is shared over the network (pages are not kept).
    virtual bool NetworkFile() = 0;
    // The page the open file starts with: its kind and record kind id.
    virtual void GetStartupPage(TWorkPageKind& AWorkPageKind, int32_t& AInfoTypeID) = 0;
    // True when the module is unlocked (asking for its password if needed).
    virtual bool LoginModule(TXoModuleKind AModule, QWidget* AOwner) = 0;
    virtual void SetRemindersActive(bool AActive) = 0;
    // The reminder window when it is on screen, else nullptr.
    virtual QWidget* VisibleReminderWindow() = 0;
    // The tip of the day at start-up; the tip window, or nullptr.
    virtual QWidget* ShowTipOfTheDay(QWidget* AOwner) = 0;
    // The background services.
    virtual bool NewsCenterStarted() = 0;
    virtual void StartNewsCenter() = 0;
    virtual bool AdCenterStarted() = 0;
    virtual void StartAdCenter() = 0;
    // The Users command (posted after a server administrator's login).
    virtual void RunUsers(QWidget* AOwner) = 0;
};

class IMainForm {
public:
    virtual ~IMainForm() = default;
    // The window itself: the owner of the dialogs the commands open.
    virtual QWidget* MainFormWidget() = 0;
    // The program around the window (TMainForm::Environment).
    virtual IMainFormEnvironment* ProgramEnvironment() const = 0;
    virtual TXoDBFileMgr* XoDBFileMgr() const = 0;
    virtual bool CanCloseDBFile() = 0;

    // The menus, toolbar and actions the commands fill.
    virtual QObject* alMain() const = 0;
    virtual QToolBar* tbToolbar() const = 0;
    virtual QMenu* siFile() const = 0;
    virtual QMenu* siTools() const = 0;
    virtual QMenu* siHelp() const = 0;
    virtual QMenu* siGoto() const = 0;
    virtual QMenu* pmInfoViewList2() const = 0;
    virtual QMenu* pmInfoViewDetails2() const = 0;
    virtual QAction* actToolsOptions() const = 0;
    virtual QAction* actFileSynchronize() const = 0;
    virtual QAction* actVisitSoftwareWebsite() const = 0;
    virtual QList<QAction*> RecentFileActions() const = 0;
    virtual void actFileSynchronizeExecute() = 0;
    virtual const QString& DefaultSearchText() const = 0;

    // The work area and its pages.
    virtual QWidget* pnlClient() const = 0;
    virtual bool HasCurrWorkPage() const = 0;
    virtual IWorkPageForm* CurrWorkPage() const = 0;
    virtual void GetCurrWorkPage(TWorkPageKind& AWorkPageKind, int32_t& AInfoTypeID) = 0;
    virtual int32_t CurrInfoTypeID() = 0;
    virtual void ShowWorkPage(TWorkPageKind AWorkPageKind, int32_t AInfoTypeID) = 0;
    virtual void RebuildWorkPages() = 0;
    virtual void RefreshCachedWorkPages(const QStringList& AKeys = {}) = 0;
    virtual IWorkPageNavigator* GetActiveWorkPageNavigator() = 0;
    virtual IInfoViewFilterInfo* ActiveInfoViewFilterInfo() = 0;
    virtual IFindInfoFoldersConditionInfo* ActiveFindInfoFoldersConditionInfo() = 0;
    virtual TMethod InfoRecordChangedMethod() = 0;
    virtual TMethod SelectionChangedMethod() = 0;
};
