/*
 * Creates the main window's commands as named QActions under alMain, places them in the menus and
 * on the toolbar, and runs them. Their state is computed: PageSnapshot, ConnectionSnapshot and
 * CurrentRights gather facts, TMainCommandRules turns these into states keyed by action name, and
 * ApplyStates writes them to the actions. alMainUpdate renews the enabled states after input,
 * through a timer, and when a menu opens; UpdateActionsForWorkPage and FileOpened make the wider
 * updates. The actions have to exist before the menus and the toolbar, which look them up by name.
 */
#include "MainCommands.h"

#include "InfoTypeIDs.h"
#include "MainCommandServices.h"

#include "AboutFrm.h"
#include "AboutLinks.h"
#include "Affiliate.h"
#include "AppInfo.h"
#include "BackupFrm.h"
#include "CustomFieldManagerFrm.h"
#include "HelpCommands.h"
#include "ImportHolidaysFrm.h"
#include "Local.h"
#include "MobileVersionFrm.h"
#include "Options.h"
#include "ReminderManager.h"
#include "XoTips.h"
#include "qvMsgBoxUtils.h"
#include "qvPasswordGeneratorFrm.h"
#include "qvTipOfTheDayFrm.h"
#include "CalendarViewIntf.h"
#include "ChangePasswordFrm.h"
#include "EditInfoForm.h"
#include "ExchangeFormRegistry.h"
#include "InfoTypes.h"
#include "MainFormIntf.h"
#include "MainMenuIntf.h"
#include "NavigatorFactory.h"
#include "WorkPageFormIntf.h"
#include "WorkPageFormRegistry.h"
#include "User.h"
#include "XoDBFileBase.h"
#include "XoDBFileMgr.h"
#include "XoMultiLang.h"
#include "Format.h"
#include "qvDxBarUtils.h"
#include "qvEditorServices.h"
#include "qvErrorReport.h"
#include "qvUIUtils.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QStyle>
#include <QEvent>
#include <QFileInfo>
#include <QActionGroup>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

// Runs a procedure when it goes, also when an error passes.
class TScopeExit {
public:
    explicit TScopeExit(std::function<void()> AProc) : FProc(std::move(AProc)) {}
    ~TScopeExit()
    {
        // A destructor does not let exceptions out, so one that escaped from FProc would end the
        // program. It is reported here instead, which also lets an error already on its way go on.
        try {
            FProc();
        } catch (...) {
            ReportHandledError(QStringLiteral("main window command clean-up"));
        }
    }
    // A copy would run FProc a second time. Deleting the copy operations leaves the class without
    // a move as well.
    TScopeExit(const TScopeExit&) = delete;
    TScopeExit& operator=(const TScopeExit&) = delete;

private:
    std::function<void()> FProc;
};

// The provider shared by SetRightsProvider and CurrentRights. It starts empty, and CurrentRights
// then takes TMainCommandRights::Current().
TMainCommands::TRightsProvider& RightsProvider()
{
    static TMainCommands::TRightsProvider provider;
    return provider;
}

ICalendarViewAction* CalendarViewActionOf(IWorkPageForm* APage)
{
    // A cast across to an interface that the page's widget may or may not implement. The result is
    // null both for a null page and for a widget without calendar actions, so callers need a
    // single test.
    return APage ? dynamic_cast<ICalendarViewAction*>(APage->WorkPageWidget()) : nullptr;
}

} // namespace

TMainCommands::TMainCommands(IMainForm* AMainForm)
    : QObject(AMainForm->MainFormWidget()), FMainForm(AMainForm), FMainWindow(AMainForm->MainFormWidget()),
      FalMain(AMainForm->alMain())
{
    setObjectName(QStringLiteral("MainCommands"));
    // BuildActions has to come first, because the builders after it fetch the actions by name and
    // some use the result without a test. UpdateHelpMenu, which BuildHelpMenu calls, is one of
    // them.
    BuildActions();
    BuildFileMenu();
    BuildToolsMenu();
    BuildHelpMenu();
    BuildToolbar();
    // A single-shot timer of 0 ms fires when control is back in the event loop and the waiting
    // events are handled. A burst of keys, clicks and focus changes thus costs one alMainUpdate,
    // which runs after the command that caused it.
    FIdleTimer = new QTimer(this);
    FIdleTimer->setSingleShot(true);
    FIdleTimer->setInterval(0);
    TUIUtils::ConnectGuarded(FIdleTimer, &QTimer::timeout, this, [this] {
        try {
            alMainUpdate();
        } catch (...) {
            ReportHandledError(QStringLiteral("updating the main window's commands"));
        }
    });
    // On the application object the filter sees the events of the program's other objects too, so
    // input in a page, a dialog or an editor window schedules an update without each of them
    // knowing about this class.
    qApp->installEventFilter(this);
    TUIUtils::ConnectGuarded(qApp, &QApplication::focusChanged, this, &TMainCommands::ScheduleIdleUpdate);
    // findChildren searches all levels, so submenus and the toolbar's drop-down made by the
    // builders above are included. A menu created under the window after this loop is not
    // connected and would open with the states of the last update.
    for (QMenu* menu : FMainWindow->findChildren<QMenu*>())
        TUIUtils::ConnectGuarded(menu, &QMenu::aboutToShow, this, [this] {
            alMainUpdate();
            ApplyUserRights(true);
        });
    // Done last, when the actions are on the bar. BeforeLanguageSwitch and AfterLanguageSwitch
    // undo and repeat it around a change of language.
    TqvDxBarUtils::StripHotKey(FMainForm->tbToolbar());
}

TMainCommands::~TMainCommands()
{
    qApp->removeEventFilter(this);
}

// Searches the direct children of alMain by object name and returns null when there is none. The
// names are therefore keys shared by the menus, the toolbar and the rules: a renamed action still
// compiles but is no longer found.
QAction* TMainCommands::Action(const QString& AName) const
{
    return FalMain->findChild<QAction*>(AName, Qt::FindDirectChildrenOnly);
}

QList<QAction*> TMainCommands::Actions() const
{
    // A null name matches the direct children of type QAction whatever they are called, so an
    // action that other code puts under alMain is listed too.
    return FalMain->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly);
}

// Makes an action that alMain owns and that can be found by AName. With a procedure its trigger
// goes through Run; without one the action starts disabled and carries the placeholder mark. The
// action is returned so that the caller can add a shortcut or another state.
QAction* TMainCommands::MakeAction(const char* AName, const QString& ACaption, std::function<void()> AExecute)
{
    auto* action = new QAction(ACaption, FalMain);
    action->setObjectName(QLatin1String(AName));
    if (AExecute)
        TUIUtils::ConnectGuarded(action, &QAction::triggered, this, [this, AExecute] { Run(AExecute); });
    else {
        // the command's service has not come yet
        action->setEnabled(false);
        action->setProperty(PlaceholderProperty, true);
    }
    return action;
}

// Runs the body of a command. The error is handled here and not passed on, so the update of the
// commands is scheduled after a failed command as well, which may have changed something before it
// stopped.
void TMainCommands::Run(const std::function<void()>& AProc)
{
    try {
        AProc();
    } catch (...) {
        TUIUtils::HandleException(std::current_exception());
    }
    ScheduleIdleUpdate();
}

void TMainCommands::BuildActions()
{
    // The lambdas below keep a copy of this pointer. They run long after BuildActions has
    // returned, so a reference to the local would dangle.
    IMainForm* form = FMainForm;
    // ----- File
    MakeAction("actFileNew", QStringLiteral("&New..."), [form] { form->XoDBFileMgr()->New(QString()); });
    MakeAction("actFileOpen", QStringLiteral("&Open..."), [form] { form->XoDBFileMgr()->Open(QString()); });
    // The two flags of CloseOpenedFile tell three commands apart: (true, false) goes on to a
    // server, (false, true) to a cloud server, and (false, false) is the plain Close.
    MakeAction("actFileConnectToServer", QStringLiteral("&Connect to Server..."),
               [form] { form->XoDBFileMgr()->CloseOpenedFile(true, false); });
    MakeAction("actFileConnectToCloudServer", QStringLiteral("Connect to Clou&d Server..."),
               [form] { form->XoDBFileMgr()->CloseOpenedFile(false, true); });
    MakeAction("actFileSaveAs", QStringLiteral("Save &As..."), [form] { form->XoDBFileMgr()->SaveAs(); });
    MakeAction("actFileClose", QStringLiteral("C&lose"), [form] { form->XoDBFileMgr()->CloseOpenedFile(false, false); });
    MakeAction("actFilePassword", QStringLiteral("Pass&word..."), [this] { FilePassword(); });
    // The caption is a format with room for a file name, filled with empty text for now. The
    // submenu's aboutToShow handler in BuildFileMenu puts in the name of the open file.
    MakeAction("actFilePasswordProtectedFile", Format(TXoRSStore::Sole()->SetPasswordForFileActionTitleFmt(), QString()),
               [this] { FilePassword(); });
    MakeAction("actFilePasswordProtectedDiary", QStringLiteral("Password to Login to the &Diary Module..."),
               [form] { TChangeModulePasswordForm::Execute(TXoModuleKind::mkDiary, form->MainFormWidget()); });
    MakeAction("actFilePasswordProtectedNotes", QStringLiteral("Password to Login to the &Notes Module..."),
               [form] { TChangeModulePasswordForm::Execute(TXoModuleKind::mkNotes, form->MainFormWidget()); });
    MakeAction("actFilePasswordProtectedPasswordManager",
               QStringLiteral("Password to Login to the &Password Manager Module..."), [form] {
                   TChangeModulePasswordForm::Execute(TXoModuleKind::mkPasswordManager, form->MainFormWidget());
               });
    MakeAction("actFileUsers", QStringLiteral("U&sers..."), [form] {
        form->ProgramEnvironment()->RunUsers(form->MainFormWidget());
        TEditInfoFormRegistry::Sole()->Refresh();
    });
    MakeAction("actFileBackup", QStringLiteral("&Backup..."), [form] {
        if (form->CanCloseDBFile())
            TBackupForm::Execute(form->XoDBFileMgr(), form->MainFormWidget());
    });
    MakeAction("actFileRestore", QStringLiteral("&Restore..."),
               [form] { TRestoreForm::Execute(form->XoDBFileMgr(), form->MainFormWidget()); });
    MakeAction("actFileSyncAndroid", QStringLiteral("&Android..."), [this] { Synchronize(); });
    MakeAction("actFileSyncIOS", QStringLiteral("&iPhone / iPad"), [this] { Synchronize(); });
    MakeAction("actFilePageSetup", QStringLiteral("Page Set&up..."),
               [this] { ExecutePrintCommand(TPrintCommand::pcPageSetup); });
    MakeAction("actFilePrint", QStringLiteral("&Print..."), [this] { ExecutePrintCommand(TPrintCommand::pcPrint); })
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    MakeAction("actFilePrintPreview", QStringLiteral("Print Pre&view..."),
               [this] { ExecutePrintCommand(TPrintCommand::pcPreview); });

    // ----- The edit commands go to the page shown
    MakeAction("actEditCut", QStringLiteral("Cu&t"), [form] { form->CurrWorkPage()->Cut(); });
    MakeAction("actEditCopy", QStringLiteral("&Copy"), [form] { form->CurrWorkPage()->Copy(); });
    MakeAction("actEditPaste", QStringLiteral("&Paste"), [form] { form->CurrWorkPage()->Paste(); });
    MakeAction("actEditDelete", QStringLiteral("&Delete"), [form] { form->CurrWorkPage()->Delete(); });
    MakeAction("actEditSelectAll", QStringLiteral("Select &All"), [form] { form->CurrWorkPage()->SelectAll(); });

    // ----- The record commands of the toolbar
    auto list = [form]() { return TWorkPageFormRegistry::AsInfoWorkPage(form->CurrWorkPage()); };
    MakeAction("actActionInfoInsert", QStringLiteral("Insert"), [this] { NewInfo(true); });
    MakeAction("actActionNewInfo", QStringLiteral("New"), [this] { NewInfo(false); });
    // The page is asked at the moment of the click, since the enabled state dates from the last
    // update. On a page that is not a record list the pointer is null and the command does
    // nothing; the delete command below works the same way.
    MakeAction("actEditInfoEdit", QStringLiteral("&Edit"), [list] {
        if (IInfoWorkPageForm* page = list(); page && page->CanOpenEditForms())
            page->EditInfo();
    });
    MakeAction("actEditInfoDelete", QStringLiteral("&Delete"), [list] {
        if (IInfoWorkPageForm* page = list(); page && page->CanDeleteInfo())
            page->DeleteInfo();
    });
    MakeAction("actViewRefresh", QStringLiteral("&Refresh"), [form] {
        IWorkPageForm* page = form->CurrWorkPage();
        page->DoBeforeRefreshView();
        page->RefreshView();
    });
    MakeAction("actToolsAdvancedFind", QStringLiteral("&Search"), [this] { Search(); })
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    MakeAction("actToolsGlobalSearch", QStringLiteral("&Global Search"), [form] {
        TWorkPageKind kind = TWorkPageKind::wpkInfo;
        int32_t id = NullID;
        form->GetCurrWorkPage(kind, id);
        // Two pages have the kind wpkAdvancedFind: the search in one record kind, which is a
        // record list, and the global search, which is not. The page is switched unless the global
        // search is the one shown, so a switch from a search among contacts still happens.
        if (!(kind == TWorkPageKind::wpkAdvancedFind && !TWorkPageFormRegistry::AsInfoWorkPage(form->CurrWorkPage())))
            form->ShowWorkPage(TWorkPageKind::wpkAdvancedFind, NullID);
    })->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G));
    // ApplyStates passes a Checked state on to checkable actions only, so without these two lines
    // the marks of the search commands would not follow the page. A click also flips the mark by
    // itself, which Search has to allow for.
    Action(QStringLiteral("actToolsAdvancedFind"))->setCheckable(true);
    Action(QStringLiteral("actToolsGlobalSearch"))->setCheckable(true);

    // ----- Commands whose effects other menus and pages bring; they stay
    // disabled until then.
    MakeAction("actEditInfoLocateOrFilter", QStringLiteral("Locate or Filter"));
    MakeAction("actActionCalendarToday", QStringLiteral("Go to Toda&y"));
    MakeAction("actViewCalendarDay", QStringLiteral("&Day"));
    MakeAction("actViewCalendarWorkWeek", QStringLiteral("Wor&k Week"));
    MakeAction("actViewCalendarWeek", QStringLiteral("&Week"));
    MakeAction("actViewCalendarMonth", QStringLiteral("&Month"));
    MakeAction("actViewCalendarYear", QStringLiteral("&Year"));
    MakeAction("actViewCalendarTimeGrid", QStringLiteral("Time &Grid"));
    MakeAction("itmCalendarPrev", QStringLiteral("Previous"));
    MakeAction("itmCalendarNext", QStringLiteral("Next"));
    MakeAction("actViewDiaryDateView", QStringLiteral("&Date View"));
    MakeAction("actViewDiaryFolderView", QStringLiteral("&Group View"));
    MakeAction("actViewPasswordHidePassword", QStringLiteral("&Hide Password"));

    // ----- Tools (Options is the main window's own)
    MakeAction("actToolsImport", QStringLiteral("&Import..."), [this] { ImportData(); });
    MakeAction("actToolsExport", QStringLiteral("E&xport..."), [this] { ExportData(); });
    MakeAction("actToolsImportHolidays", QStringLiteral("Import &Holidays..."), [this] { ImportHolidays(); });
    // enabled once a file is open and the bin's manager registered itself
    MakeAction("actToolsEmptyAllDeletedInfos", QStringLiteral("&Empty Recycle Bin"), [this] { EmptyRecycleBin(); })
        ->setEnabled(false);
    MakeAction("actToolsPasswordGenerator", QStringLiteral("&Password Generator..."), [this] { PasswordGenerator(); });
    MakeAction("actToolsSpellingOptions", QStringLiteral("Spelling Op&tions..."), [form] {
        // The service is fetched at each click and not when the action is built, so one that is
        // registered after the main window was made works too.
        if (const auto& options = TMainCommandServices::SpellingOptions())
            options(form->MainFormWidget());
    });
    MakeAction("actToolsCustomFields", QStringLiteral("&Custom Fields..."), [this] { CustomFields(); });

    // ----- Help (Visit Home Page is the main window's own)
    MakeAction("actHelpContents", QStringLiteral("&Help"), [this] { ShowHelpContents(); })
        ->setShortcut(QKeySequence(Qt::Key_F1));
    MakeAction("actHelpTipOfTheDay", QStringLiteral("&Tip of the Day"), [form] {
        TTipOfTheDayForm::Execute(TOptions::Sole(), form->MainFormWidget(), [] { return TXoTips::GetTips(); });
    });
    MakeAction("actHelpCheckForSoftUpdates", QStringLiteral("Check for &Updates"), [form] {
        TExchangeFormRegistry::ExecuteUpdateCheck(TLocal::Sole()->LatestVerInfoFileURL(), form->MainFormWidget());
    });
    MakeAction("actHelpOnlineHelp", QStringLiteral("&Online Help"),
               [] { TAboutLinks::OpenWebsite(TLocal::Sole()->OnlineHelpURL()); });
    MakeAction("actHelpSendEmailToAuthor", QStringLiteral("&Contact Us"),
               [] { TAboutLinks::SendMailTo(TLocal::Sole()->SupportEmail()); });
    MakeAction("actHelpAbout", QStringLiteral("&About..."), [form] { TAboutForm::Execute(form->MainFormWidget()); });
    MakeAction("actHelpForAndroid", QStringLiteral("&Android"),
               [form] { TMobileVersionForm::Execute(form->MainFormWidget()); });
    MakeAction("actHelpForIOS", QStringLiteral("&iPhone And iPad"),
               [form] { TMobileVersionForm::Execute(form->MainFormWidget()); });

    // Ctrl+N: one owner, which runs Insert or New as the page asks.
    FKeyInsertOrNew = new QAction(QStringLiteral("Insert or New"), FMainWindow);
    FKeyInsertOrNew->setObjectName(QStringLiteral("keyInsertOrNew"));
    FKeyInsertOrNew->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    FKeyInsertOrNew->setShortcutContext(Qt::WindowShortcut);
    FMainWindow->addAction(FKeyInsertOrNew);
    TUIUtils::ConnectGuarded(FKeyInsertOrNew, &QAction::triggered, this, [this] {
        Run([this] {
            // The page is examined when the key is pressed. KeyOwner names the command that the
            // shortcut stands for there; an answer other than actActionInfoInsert, an empty one
            // included, runs New.
            const QString owner = TMainCommandRules::KeyOwner(FKeyInsertOrNew->shortcut(), PageSnapshot());
            NewInfo(owner == QLatin1String("actActionInfoInsert"));
        });
    });
}

void TMainCommands::BuildFileMenu()
{
    QMenu* file = FMainForm->siFile();
    QAction* synchronize = FMainForm->actFileSynchronize();
    const QList<QAction*> items = file->actions();
    // New entries go in at two places, before Synchronize and after it, so the action that follows
    // it is looked up before anything is inserted. In a menu of Synchronize, a separator and Exit,
    // at is 0 and the second anchor is items[1], the separator. When Synchronize is last or
    // missing the anchor is null, and Qt then appends to the menu.
    const int at = static_cast<int>(items.indexOf(synchronize));
    QAction* afterSynchronize = at >= 0 && at + 1 < items.size() ? items[at + 1] : nullptr;

    auto insert = [file](QAction* ABefore, QAction* AAction) { file->insertAction(ABefore, AAction); };
    auto separator = [file](QAction* ABefore) { file->insertSeparator(ABefore); };
    // Each entry is put directly before the same anchor, so the entries stand in the menu in the
    // order of these calls.
    for (const char* name : {"actFileNew", "actFileOpen", "actFileConnectToServer", "actFileConnectToCloudServer",
                             "actFileSaveAs", "actFileClose"})
        insert(synchronize, Action(QLatin1String(name)));
    separator(synchronize);
    insert(synchronize, Action(QStringLiteral("actFilePassword")));
    FsiFilePasswordProtection = new QMenu(QStringLiteral("Pass&word Protection"), file);
    FsiFilePasswordProtection->setObjectName(QStringLiteral("siFilePasswordProtection"));
    // The submenu's entry is a child of the menu and not of alMain, so Action does not find it.
    // ApplyStates reaches it by this name through the field.
    FsiFilePasswordProtection->menuAction()->setObjectName(QStringLiteral("siFilePasswordProtection"));
    for (const char* name : {"actFilePasswordProtectedFile", "actFilePasswordProtectedDiary",
                             "actFilePasswordProtectedNotes", "actFilePasswordProtectedPasswordManager"})
        FsiFilePasswordProtection->addAction(Action(QLatin1String(name)));
    // The caption is made anew at each opening, because another file may have been opened since.
    // Without an active file the name is left empty.
    TUIUtils::ConnectGuarded(FsiFilePasswordProtection, &QMenu::aboutToShow, this, [this] {
        TXoDBFileBase* dbFile = TXoDBFileBase::Sole(false);
        Action(QStringLiteral("actFilePasswordProtectedFile"))
            ->setText(Format(TXoRSStore::Sole()->SetPasswordForFileActionTitleFmt(),
                             dbFile && dbFile->Active() ? dbFile->FileNameOnly() : QString()));
    });
    insert(synchronize, FsiFilePasswordProtection->menuAction());
    insert(synchronize, Action(QStringLiteral("actFileUsers")));
    separator(synchronize);
    insert(synchronize, Action(QStringLiteral("actFileBackup")));
    insert(synchronize, Action(QStringLiteral("actFileRestore")));
    separator(synchronize);
    // after Synchronize: its submenu, then the print commands
    FsiFileSync = new QMenu(QStringLiteral("Sync&hronization"), file);
    FsiFileSync->setObjectName(QStringLiteral("actFileSync"));
    FsiFileSync->menuAction()->setObjectName(QStringLiteral("actFileSync"));
    FsiFileSync->addAction(Action(QStringLiteral("actFileSyncAndroid")));
    FsiFileSync->addAction(Action(QStringLiteral("actFileSyncIOS")));
    // Inserted at the second anchor, ahead of the print commands that follow. FileOpened hides
    // this entry, while the toolbar and the other menus do not contain it.
    insert(afterSynchronize, FsiFileSync->menuAction());
    separator(afterSynchronize);
    for (const char* name : {"actFilePageSetup", "actFilePrint", "actFilePrintPreview"})
        insert(afterSynchronize, Action(QLatin1String(name)));
}

void TMainCommands::BuildToolsMenu()
{
    QMenu* tools = FMainForm->siTools();
    QAction* options = FMainForm->actToolsOptions();
    // Puts the named actions before ABefore in the order given. With Options as the anchor they
    // come above it, and it stays the last entry of this part of the menu.
    const auto insert = [this, tools](QAction* ABefore, std::initializer_list<const char*> ANames) {
        for (const char* name : ANames)
            tools->insertAction(ABefore, Action(QLatin1String(name)));
    };
    insert(options, {"actToolsAdvancedFind", "actToolsGlobalSearch"});
    tools->insertSeparator(options);
    insert(options, {"actToolsImport", "actToolsExport", "actToolsImportHolidays"});
    tools->insertSeparator(options);
    insert(options, {"actToolsEmptyAllDeletedInfos"});
    tools->insertSeparator(options);
    insert(options, {"actToolsPasswordGenerator"});
    // From here on entries are appended, so they follow Options and whatever the main window has
    // already put after it.
    tools->addAction(Action(QStringLiteral("actToolsSpellingOptions")));
    tools->addAction(Action(QStringLiteral("actToolsCustomFields")));
    tools->addSeparator();
    FsiToolsLanguage = tools->addMenu(QStringLiteral("&Language"));
    FsiToolsLanguage->setObjectName(QStringLiteral("siToolsLanguage"));
    FsiToolsLanguage->menuAction()->setObjectName(QStringLiteral("siToolsLanguage"));
    BuildLanguageMenu();
}

void TMainCommands::BuildLanguageMenu()
{
    // The infos are kept in the field because the menu items refer to them by index after this
    // method has returned.
    FLanguageFileInfos = TqvMultiLang::GetLanguageFileInfos();
    // Only the file name is compared, and without regard to case, so the current language is found
    // when its stored path has another folder or spelling. A/x.lng and B/X.LNG count as the same
    // file.
    const QString last = QFileInfo(TqvMultiLang::GetLastUsedLanguageFileName()).fileName();
    auto* group = new QActionGroup(FsiToolsLanguage);
    group->setExclusive(true);
    for (int i = 0; i < FLanguageFileInfos.size(); ++i) {
        const TLanguageFileInfo& info = FLanguageFileInfos[i];
        QAction* item = FsiToolsLanguage->addAction(info.LanguageName);
        item->setObjectName(QStringLiteral("itmLanguage%1").arg(i));
        // The index ties the item to its entry in FLanguageFileInfos, here for SwitchLanguage's
        // search and once more in the lambda. The list must keep its order as long as this menu
        // exists.
        item->setData(i);
        item->setCheckable(true);
        item->setActionGroup(group);
        item->setChecked(QFileInfo(info.LanguageFile).fileName().compare(last, Qt::CaseInsensitive) == 0);
        TUIUtils::ConnectGuarded(item, &QAction::triggered, this, [this, i] { Run([this, i] { SwitchLanguage(i); }); });
    }
}

void TMainCommands::SwitchLanguage(int AIndex)
{
    if (AIndex < 0 || AIndex >= FLanguageFileInfos.size())
        return;
    // the window's localisation puts the toolbar's "&" marks back and strips them again
    TqvMultiLang::Sole()->Localize(FLanguageFileInfos[AIndex].LanguageFile, true);
    // A click has already checked its own item, but a direct call has not. The group is exclusive,
    // so checking the new item clears the old one.
    for (QAction* item : FsiToolsLanguage->actions())
        if (item->data().toInt() == AIndex)
            item->setChecked(true);
}

void TMainCommands::BuildHelpMenu()
{
    QMenu* help = FMainForm->siHelp();
    QAction* website = FMainForm->actVisitSoftwareWebsite();
    for (const char* name : {"actHelpContents", "actHelpTipOfTheDay"})
        help->insertAction(website, Action(QLatin1String(name)));
    help->insertSeparator(website);
    help->insertAction(website, Action(QStringLiteral("actHelpCheckForSoftUpdates")));
    help->insertSeparator(website);
    // The entry itself is the main window's, so only its trigger is connected here. Going through
    // Run gives it the same error handling and later update as the commands made by MakeAction.
    TUIUtils::ConnectGuarded(website, &QAction::triggered, this,
            [this] { Run([] { TAboutLinks::OpenWebsite(TLocal::Sole()->ProductWebsiteURL()); }); });
    help->addAction(Action(QStringLiteral("actHelpOnlineHelp")));
    help->addAction(Action(QStringLiteral("actHelpSendEmailToAuthor")));
    help->addSeparator();
    help->addAction(Action(QStringLiteral("actHelpAbout")));
    TUIUtils::ConnectGuarded(help, &QMenu::aboutToShow, this, [this] { UpdateHelpMenu(); });
    // Called once at the start as well as at each opening, because the toolbar shows the two
    // mobile entries without the Help menu ever being opened.
    UpdateHelpMenu();
}

// Decides visibility only; whether the update check is enabled is up to alMainUpdate. A reseller's
// program hides the update check and the mobile entries and keeps the online help only if the
// reseller has an address for it. Otherwise the update check alone depends on an address, that of
// the version file.
void TMainCommands::UpdateHelpMenu()
{
    const bool reseller = TAffiliate::IsReseller();
    QAction* check = Action(QStringLiteral("actHelpCheckForSoftUpdates"));
    check->setVisible(!reseller && !TLocal::Sole()->LatestVerInfoFileURL().isEmpty());
    Action(QStringLiteral("actHelpOnlineHelp"))->setVisible(!reseller || !TAffiliate::OnlineHelpURL().isEmpty());
    Action(QStringLiteral("actHelpForAndroid"))->setVisible(!reseller);
    Action(QStringLiteral("actHelpForIOS"))->setVisible(!reseller);
}

void TMainCommands::BuildToolbar()
{
    QToolBar* bar = FMainForm->tbToolbar();
    // the buttons show their captions; some have a picture of the style
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    const QList<std::pair<const char*, QStyle::StandardPixmap>> icons = {
        {"actFileNew", QStyle::SP_FileIcon},
        {"actFileOpen", QStyle::SP_DialogOpenButton},
        {"actEditInfoDelete", QStyle::SP_TrashIcon},
        {"actViewRefresh", QStyle::SP_BrowserReload},
        {"actToolsAdvancedFind", QStyle::SP_FileDialogContentsView},
        {"actHelpContents", QStyle::SP_DialogHelpButton},
        {"itmCalendarPrev", QStyle::SP_ArrowLeft},
        {"itmCalendarNext", QStyle::SP_ArrowRight}};
    // The icon belongs to the action, so a menu entry made from the same action has it too. Each
    // name in the table must be that of an existing action, as the result is used without a test.
    for (const auto& [name, pixmap] : icons)
        Action(QLatin1String(name))->setIcon(bar->style()->standardIcon(pixmap));
    auto add = [this, bar](const char* AName) { bar->addAction(Action(QLatin1String(AName))); };
    // Starts each group with a separator, the layout that UpdateToolbarSeparators relies on when
    // it hides the bars around empty groups.
    auto addGroup = [bar, add](std::initializer_list<const char*> ANames) {
        bar->addSeparator();
        for (const char* name : ANames)
            add(name);
    };
    add("actFileNew");
    add("actFileOpen");
    // Open's drop-down: the recent files, as the File menu lists them
    auto* recent = new QMenu(bar);
    recent->setObjectName(QStringLiteral("pmFileOpenToolbar"));
    // The drop-down is filled at each opening, since the list changes as files are opened. clear
    // deletes only actions that the menu owns, so the recent-file actions borrowed from the main
    // window survive it.
    TUIUtils::ConnectGuarded(recent, &QMenu::aboutToShow, this, [this, recent] {
        recent->clear();
        for (QAction* action : FMainForm->RecentFileActions())
            recent->addAction(action);
    });
    // The button exists only once Open is on the bar, so this comes after add. MenuButtonPopup
    // leaves a click on the button to Open and gives the menu an arrow of its own.
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(Action(QStringLiteral("actFileOpen"))))) {
        button->setMenu(recent);
        button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    addGroup({"actFilePrint", "actFilePrintPreview"});
    addGroup({"actEditCut", "actEditCopy", "actEditPaste"});
    addGroup({"actActionNewInfo", "actEditInfoEdit", "actEditInfoDelete"});
    bar->addSeparator();
    FLocateBox = new QComboBox(bar);
    FLocateBox->setObjectName(QStringLiteral("cbiLocateOrFilterText"));
    FLocateBox->setEditable(true);
    FLocateBox->setMinimumContentsLength(12);
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        FLocateBox->addItem(QString(QLatin1Char(letter)));
    // Adding the first letter to an empty box makes it the current one. With -1 no letter is
    // selected and the box starts empty.
    FLocateBox->setCurrentIndex(-1);
    // A widget on a toolbar is shown and hidden through the action that addWidget returns. That
    // action is not a child of alMain, so the field keeps it for ApplyStates.
    FLocateBoxAction = bar->addWidget(FLocateBox);
    FLocateBoxAction->setObjectName(QStringLiteral("cbiLocateOrFilterText"));
    add("actEditInfoLocateOrFilter");
    add("actActionCalendarToday");
    addGroup({"actViewCalendarDay", "actViewCalendarWorkWeek"});
    addGroup({"actViewCalendarWeek", "actViewCalendarMonth", "actViewCalendarYear", "actViewCalendarTimeGrid"});
    addGroup({"itmCalendarPrev", "itmCalendarNext"});
    addGroup({"actViewDiaryDateView", "actViewDiaryFolderView"});
    addGroup({"actViewPasswordHidePassword"});
    addGroup({"actViewRefresh"});
    addGroup({"actToolsAdvancedFind"});
    addGroup({"actHelpContents"});
    addGroup({"actHelpForAndroid"});
    addGroup({"actHelpForIOS"});
}

// ----- Snapshots and rules

TMainCommands::TRightsProvider TMainCommands::SetRightsProvider(TRightsProvider AProvider)
{
    // The slot is assigned right after its value has been moved out, since a moved-from function
    // is in no defined state. The previous provider goes back to the caller, who can restore it
    // later.
    TRightsProvider previous = std::move(RightsProvider());
    RightsProvider() = std::move(AProvider);
    return previous;
}

TMainCommandRights TMainCommands::CurrentRights()
{
    // The first pair of brackets fetches the stored function and the second one calls it.
    return RightsProvider() ? RightsProvider()() : TMainCommandRights::Current();
}

TMainCommandPage TMainCommands::PageSnapshot() const
{
    // Gathers what the rules need to know of the page as plain values, so that they can decide
    // without touching a window. What is not filled in below keeps its default.
    TMainCommandPage page;
    // with no page shown the edit commands have nothing to work on
    if (!FMainForm->HasCurrWorkPage())
        page.Kind = TMainCommandPageKind::mcpNone;
    else {
        IWorkPageForm* current = FMainForm->CurrWorkPage();
        TWorkPageKind kind = TWorkPageKind::wpkInfo;
        int32_t id = NullID;
        FMainForm->GetCurrWorkPage(kind, id);
        // The order of these tests settles the kind. A record list comes first, so the search page
        // of one record kind is mcpInfo with FindPageShown set. Only a wpkAdvancedFind page that
        // is not a list gets as far as mcpGlobalSearch, and a page that fits no test is mcpEmpty.
        if (IInfoWorkPageForm* list = TWorkPageFormRegistry::AsInfoWorkPage(current)) {
            page.Kind = TMainCommandPageKind::mcpInfo;
            page.FindPageShown = kind == TWorkPageKind::wpkAdvancedFind;
            page.InsertInfoCaption = list->GetInsertInfoCaption();
            page.ShowImportExportFileAction = list->ShowImportExportFileAction();
            page.ImportFromFileCaption = list->GetImportFromFileCaption();
            page.ExportToFileCaption = list->GetExportToFileCaption();
            page.CanInsertInfo = list->CanInsertInfo();
            page.CanOpenEditForms = list->CanOpenEditForms();
            page.CanDeleteInfo = list->CanDeleteInfo();
        } else if (current->IsCalendarWorkPage())
            page.Kind = TMainCommandPageKind::mcpCalendar;
        else if (kind == TWorkPageKind::wpkToday)
            page.Kind = TMainCommandPageKind::mcpToday;
        else if (kind == TWorkPageKind::wpkAdvancedFind)
            page.Kind = TMainCommandPageKind::mcpGlobalSearch;
        else
            page.Kind = TMainCommandPageKind::mcpEmpty;
        page.InfoTypeID = FMainForm->CurrInfoTypeID();
        // A page without a record kind has no class, and then the tree view, the locate box and
        // the kind's name keep their defaults.
        if (TInfoClass infoClass = TInfoTypeMgr::GetInfoClass(page.InfoTypeID)) {
            page.CanShowAsTreeView = infoClass->CanShowAsTreeView();
            page.AllowLocateOrFilter = infoClass->DefaultGeneralViewSetting().AllowLocateOrFilter;
            // A failure to read the name costs only the name. The snapshot goes on, because the
            // states of the edit commands depend on the rest of it.
            try {
                page.InfoTypeName = infoClass->InfoTypeName();
            } catch (...) {
                ReportHandledError(QStringLiteral("reading the record kind's name"));
            }
        }
        // The page writes its five answers straight into the snapshot's fields.
        current->CanEdit(page.CanCut, page.CanCopy, page.CanPaste, page.CanDelete, page.CanSelectAll);
    }
    return page;
}

TMainCommandConnection TMainCommands::ConnectionSnapshot() const
{
    TMainCommandConnection connection;
    IMainFormEnvironment* environment = FMainForm->ProgramEnvironment();
    connection.FileOpen = environment->FileOpen();
    // Without an open file the other facts have no meaning and keep their defaults, so rules that
    // read them should look at FileOpen first.
    if (!connection.FileOpen)
        return connection;
    connection.Network = environment->NetworkFile();
    connection.Cloud = environment->CloudFile();
    connection.UserCount = environment->UserCount();
    // The environment tells the sort of file and the number of users; the login comes from the
    // file object, which must exist and be active. LocalServer can be true only for a network
    // file. Without login information neither Administrator nor SuperUser is set here.
    if (TXoDBFileBase* dbFile = TXoDBFileBase::Sole(false); dbFile && dbFile->Active()) {
        connection.LocalServer = connection.Network && dbFile->ConnectedToLocalServer();
        if (const TXoLoginUserInfo* user = dbFile->LoginUserInfo()) {
            connection.Administrator = TUser::IsSYSDBA(user->Name);
            connection.SuperUser = user->Super;
        }
    }
    return connection;
}

// Writes states to the actions that bear their names. Each property is optional, and one without a
// value is left as it is, so a caller passes only what it has decided on. The locate box and the
// password submenu are not children of alMain and are found through their fields; a name that
// leads to no action is skipped.
void TMainCommands::ApplyStates(const TMainCommandStates& AStates)
{
    for (const auto& [name, state] : AStates) {
        QAction* action = Action(name);
        if (!action && name == QLatin1String("cbiLocateOrFilterText"))
            action = FLocateBoxAction;
        if (!action && name == QLatin1String("siFilePasswordProtection"))
            action = FsiFilePasswordProtection->menuAction();
        if (!action)
            continue;
        if (state.Visible)
            action->setVisible(*state.Visible);
        if (state.Enabled)
            action->setEnabled(*state.Enabled);
        if (state.Checked && action->isCheckable())
            action->setChecked(*state.Checked);
        // An empty caption counts as none, so the action keeps its text instead of becoming a
        // blank entry.
        if (state.Caption && !state.Caption->isEmpty())
            action->setText(*state.Caption);
    }
    // Any of the states may have shown or hidden a button, so the separators are worked out after
    // the whole set and not for each action.
    UpdateToolbarSeparators();
}

void TMainCommands::UpdateActionsForWorkPage()
{
    QStringList names;
    for (QAction* action : Actions())
        names << action->objectName();
    // Actions lists the children of alMain only, and the locate box's action is not among them.
    names << QStringLiteral("cbiLocateOrFilterText");
    const TMainCommandPage page = PageSnapshot();
    ApplyStates(TMainCommandRules::ForWorkPage(page, CurrentRights(), ConnectionSnapshot(), names));
    // the locate box starts empty on every page
    const QSignalBlocker blocker(FLocateBox);
    FLocateBox->setCurrentIndex(-1);
    FLocateBox->clearEditText();
    UpdateKeyOwners();
    // Runs after the page's rules, so where both set whether a command is enabled, the answer of
    // alMainUpdate stands.
    alMainUpdate();
}

void TMainCommands::UpdateToolbarSeparators()
{
    // a bar stands only between two groups that show something
    const QList<QAction*> items = FMainForm->tbToolbar()->actions();
    // Covers all the buttons to the left, while shownAfter looks only as far as the next
    // separator. Take New, bar, a hidden group, bar, Cut. The first bar has New before it but
    // nothing shown after it and is hidden; the second has New before and Cut after it and stays.
    // One bar is left between the two buttons, and none stands at either end.
    bool shownBefore = false;
    for (int i = 0; i < items.size(); ++i) {
        QAction* item = items[i];
        if (!item->isSeparator()) {
            shownBefore = shownBefore || item->isVisible();
            continue;
        }
        bool shownAfter = false;
        for (int j = i + 1; j < items.size() && !items[j]->isSeparator(); ++j)
            shownAfter = shownAfter || items[j]->isVisible();
        item->setVisible(shownBefore && shownAfter);
    }
}

// Hands the rules the present visibility of the commands they name, together with the user's
// rights, and applies the answer. ACombine goes through to the rules: a menu that opens passes
// true, FileOpened passes false. Without an open file nothing changes.
void TMainCommands::ApplyUserRights(bool ACombine)
{
    if (!FMainForm->ProgramEnvironment()->FileOpen())
        return;
    std::map<QString, bool> current;
    for (const QString& name : TMainCommandRules::RightsCommands())
        if (QAction* action = Action(name))
            current[name] = action->isVisible();
    TMainCommandStates states;
    for (const auto& [name, visible] :
         TMainCommandRules::ApplyUserRights(current, CurrentRights(), ACombine))
        states[name].Visible = visible;
    ApplyStates(states);
}

void TMainCommands::UpdateFileActionsForConnection()
{
    ApplyStates(TMainCommandRules::ForConnection(ConnectionSnapshot(), CurrentRights()));
}

void TMainCommands::alMainUpdate()
{
    // Starts from the page's idle rules and adds what depends on the open file and the registered
    // services. Indexing creates an entry or finds the one ForIdle made, so an assignment below
    // replaces its answer for that name. The lines below set Enabled and leave the other
    // properties alone.
    TMainCommandStates states = TMainCommandRules::ForIdle(PageSnapshot());
    const bool fileOpen = FMainForm->ProgramEnvironment()->FileOpen();
    // Needs both a registered executor and a connection that permits it. The two mobile entries
    // take over the result, since they run the same command.
    states[QStringLiteral("actFileSynchronize")].Enabled =
        TExchangeFormRegistry::HasSynchronizeExecutor() && TMainCommandRules::CanSynchronize(ConnectionSnapshot());
    states[QStringLiteral("actFileSyncAndroid")].Enabled = states[QStringLiteral("actFileSynchronize")].Enabled;
    states[QStringLiteral("actFileSyncIOS")].Enabled = states[QStringLiteral("actFileSynchronize")].Enabled;
    states[QStringLiteral("actFilePrint")].Enabled = fileOpen && CanExecutePrintCommand(TPrintCommand::pcPrint);
    states[QStringLiteral("actFilePrintPreview")].Enabled =
        fileOpen && CanExecutePrintCommand(TPrintCommand::pcPreview);
    // Unlike printing and the preview, page setup does not ask for an open file, because it works
    // without a report.
    states[QStringLiteral("actFilePageSetup")].Enabled = CanExecutePrintCommand(TPrintCommand::pcPageSetup);
    for (const char* name : {"actFileSaveAs", "actFilePassword", "actFileUsers", "actFileBackup",
                             "actFileRestore", "actFilePasswordProtectedFile", "actFilePasswordProtectedDiary",
                             "actFilePasswordProtectedNotes", "actFilePasswordProtectedPasswordManager"})
        states[QLatin1String(name)].Enabled = fileOpen;
    // The refresh command uses the current page without testing for one, so this state is what
    // keeps it from being run when no page is shown.
    states[QStringLiteral("actViewRefresh")].Enabled = FMainForm->HasCurrWorkPage();
    // the exchange layer's dialogs, when it registered them
    states[QStringLiteral("actToolsExport")].Enabled = fileOpen && TExchangeFormRegistry::HasExportExecutor();
    states[QStringLiteral("actToolsImport")].Enabled = fileOpen && TExchangeFormRegistry::HasImportExecutor();
    states[QStringLiteral("actHelpCheckForSoftUpdates")].Enabled = TExchangeFormRegistry::HasUpdateChecker();
    for (const char* name : {"actToolsImportHolidays", "actToolsCustomFields"})
        states[QLatin1String(name)].Enabled = fileOpen;
    // the spell checker, when it registered its options
    states[QStringLiteral("actToolsSpellingOptions")].Enabled = static_cast<bool>(TMainCommandServices::SpellingOptions());
    // the recycle bin's manager, when the record views registered it
    states[QStringLiteral("actToolsEmptyAllDeletedInfos")].Enabled =
        fileOpen && static_cast<bool>(TMainCommandServices::RecycleBinEmptier());
    states[QStringLiteral("actActionNewInfo")].Enabled = FMainForm->HasCurrWorkPage();
    ApplyStates(states);
}

void TMainCommands::UpdateKeyOwners()
{
    // Search owns its key; the Go menu's entry only names it.
    const QKeySequence search = QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F);
    if (QMenu* go = FMainForm->siGoto())
        for (QAction* action : go->actions())
            if (action->shortcut() == search)
                action->setShortcut(QKeySequence());
}

void TMainCommands::ScheduleIdleUpdate()
{
    // While the timer is running further calls do nothing, so ten events before it fires lead to
    // one update, and a steady stream of events cannot put it off by restarting it.
    if (FIdleTimer && !FIdleTimer->isActive())
        FIdleTimer->start();
}

bool TMainCommands::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // After these events the selection, the caret or the focus may have moved, and with them what
    // can be cut, copied or printed. The event is only watched: the base class returns false, so
    // it still reaches its target.
    switch (AEvent->type()) {
    case QEvent::KeyRelease:
    case QEvent::MouseButtonRelease:
    case QEvent::FocusIn:
        ScheduleIdleUpdate();
        break;
    default:
        break;
    }
    return QObject::eventFilter(AWatched, AEvent);
}

// ----- Commands

void TMainCommands::NewInfo(bool AInsert)
{
    if (!FMainForm->HasCurrWorkPage())
        return;
    IWorkPageForm* page = FMainForm->CurrWorkPage();
    IInfoWorkPageForm* list = TWorkPageFormRegistry::AsInfoWorkPage(page);
    // a record list inserts into itself, for Insert and New alike
    if (list) {
        // Asked again here because Ctrl+N comes through its own action, which the rules do not
        // disable.
        if (list->CanInsertInfo())
            list->InsertInfo();
        return;
    }
    // Null on a page without calendar actions, and Insert then does nothing.
    ICalendarViewAction* calendar = CalendarViewActionOf(page);
    if (AInsert) {
        // Insert on the calendar and Today pages: a new event there
        if (calendar)
            calendar->NewEvent();
        return;
    }
    // New on a page that is not a list opens an editor for the kind the main form names as
    // current, with that kind's default folder. If the kind has no class, no editor opens.
    const int32_t infoTypeID = FMainForm->CurrInfoTypeID();
    if (TInfoClass infoClass = TInfoTypeMgr::GetInfoClass(infoTypeID))
        TEditInfoForms::Open(TEditInfoRequest::ForNew(infoClass, TInfoTypeMgr::Sole()->GetDefaultFolderID(infoTypeID)));
}

void TMainCommands::Search()
{
    QAction* globalSearch = Action(QStringLiteral("actToolsGlobalSearch"));
    TWorkPageKind kind = TWorkPageKind::wpkInfo;
    int32_t id = NullID;
    FMainForm->GetCurrWorkPage(kind, id);
    // The page kind alone does not tell the search in one record kind from the global search;
    // being a record list does.
    const bool findPage =
        kind == TWorkPageKind::wpkAdvancedFind && FMainForm->HasCurrWorkPage() &&
        TWorkPageFormRegistry::AsInfoWorkPage(FMainForm->CurrWorkPage());
    // A checked global search without a kind's own search page means that the global search is on
    // screen, and the command is refused there. The click has already flipped the mark of this
    // checkable action, so the states of the page are applied again before leaving.
    if (globalSearch && globalSearch->isChecked() && !findPage) {
        UpdateActionsForWorkPage();
        return;
    }
    // The command works as a switch: from the search page it goes back to the list of the same
    // kind, whose number GetCurrWorkPage has put in id, and from elsewhere it opens the search for
    // the current kind.
    if (findPage)
        FMainForm->ShowWorkPage(TWorkPageKind::wpkInfo, id);
    else {
        FLocateBox->setEditText(FMainForm->DefaultSearchText());
        FMainForm->ShowWorkPage(TWorkPageKind::wpkAdvancedFind, FMainForm->CurrInfoTypeID());
    }
}

void TMainCommands::ExportData()
{
    if (!TExchangeFormRegistry::HasExportExecutor())
        return;
    // pending input is saved first; a refusal ends the command
    if (FMainForm->HasCurrWorkPage() && !FMainForm->CurrWorkPage()->SafeSaveData())
        return;
    TReportSource source;
    // Set up before the source is filled, so that a cancelled or failing preparation is cleaned up
    // too. It refers to source and is declared after it, so it runs while source still exists.
    TScopeExit free([&source] { FreeReportSource(source); });
    if (!PrepareReportSource(TReportMode::rmExport, source))
        return;
    TExchangeFormRegistry::ExecuteExport(source, FMainWindow);
}

void TMainCommands::ImportData()
{
    if (!TExchangeFormRegistry::HasImportExecutor())
        return;
    int32_t infoTypeID = FMainForm->CurrInfoTypeID();
    int32_t folderID = NullID;
    if (FMainForm->HasCurrWorkPage() && TWorkPageFormRegistry::AsInfoWorkPage(FMainForm->CurrWorkPage()))
        if (auto* navigator = dynamic_cast<IInfoNavigator*>(FMainForm->GetActiveWorkPageNavigator()))
            folderID = navigator->GetCurrFolderID();
    // NullID here means that the page is not a record list, or that its navigator is missing or
    // has no folder to name. The default folder of the kind is used then, if the kinds' manager
    // exists.
    if (folderID == NullID)
        if (TInfoTypeMgr* kinds = TInfoTypeMgr::Sole(false))
            folderID = kinds->GetDefaultFolderID(infoTypeID);
    if (!TExchangeFormRegistry::ExecuteImport(infoTypeID, folderID, FMainWindow))
        return;
    // These three kinds appear on the calendar. The flag decides about the calendar page shown,
    // the kept Today and calendar pages and the reminders.
    const bool calendarKind =
        infoTypeID == ContactInfoTypeID || infoTypeID == EventInfoTypeID || infoTypeID == TaskInfoTypeID;
    if (FMainForm->HasCurrWorkPage()) {
        IWorkPageForm* page = FMainForm->CurrWorkPage();
        page->DoBeforeRefreshView();
        TWorkPageKind kind = TWorkPageKind::wpkInfo;
        int32_t pageInfoTypeID = NullID;
        FMainForm->GetCurrWorkPage(kind, pageInfoTypeID);
        // The page's kind is read again and compared, not assumed to be the imported one. Imported
        // contacts refresh the calendar page, a contact list and an event list but not a task
        // list; imported tasks refresh the calendar page, a task list and the Today page.
        const int32_t currKind = FMainForm->CurrInfoTypeID();
        if (page->IsCalendarWorkPage()) {
            if (calendarKind)
                page->RefreshView();
        } else if (currKind == infoTypeID || (infoTypeID == ContactInfoTypeID && currKind == EventInfoTypeID) ||
                   (infoTypeID == TaskInfoTypeID && kind == TWorkPageKind::wpkToday))
            page->RefreshView();
    }
    // the pages kept behind it that show the imported records
    QStringList kept = {TWorkPageFactory::PageKey(TWorkPageKind::wpkInfo, infoTypeID)};
    if (infoTypeID == ContactInfoTypeID) // the birthday and anniversary events
        kept << TWorkPageFactory::PageKey(TWorkPageKind::wpkInfo, EventInfoTypeID);
    if (calendarKind)
        kept << TWorkPageFactory::PageKey(TWorkPageKind::wpkToday, NullID)
             << TWorkPageFactory::PageKey(TWorkPageKind::wpkCalendar, NullID);
    FMainForm->RefreshCachedWorkPages(kept);
    if (calendarKind)
        if (TReminderManager* reminders = TReminderManager::Sole(false))
            reminders->Refresh();
    if (infoTypeID == StickyNoteInfoTypeID)
        if (const auto& refreshDesktopNotes = TMainCommandServices::DesktopStickyNotesRefresher())
            refreshDesktopNotes();
}

void TMainCommands::EmptyRecycleBin()
{
    const auto& emptier = TMainCommandServices::RecycleBinEmptier();
    if (!emptier)
        return;
    if (!TMsgBoxUtils::ShowYesNo(TXoRSStore::Sole()->EmptyRecycleBinPrompt(), TMsgBoxResult::mbrNo, FMainWindow))
        return;
    // The error is shown here, with the method left before the refresh. An exception that is not a
    // std::exception passes on to Run.
    try {
        emptier();
    } catch (const std::exception& E) {
        // nothing was emptied: the page stays as it is
        TMsgBoxUtils::ShowError(QString::fromUtf8(E.what()), FMainWindow);
        return;
    }
    IWorkPageForm* page = FMainForm->HasCurrWorkPage() ? FMainForm->CurrWorkPage() : nullptr;
    auto* list = dynamic_cast<IInfoListCommands*>(TWorkPageFormRegistry::AsInfoWorkPage(page));
    // Only a list that shows deleted records looks different once the bin is empty; other pages
    // are not reloaded.
    if (list && list->IsShowDeletedInfos())
        page->RefreshView();
}

void TMainCommands::ImportHolidays()
{
    bool remind = false;
    // The dialog also answers through remind, which is looked at only when Execute returns true.
    // On false no page and no reminder is touched.
    if (!TImportHolidaysForm::Execute(remind, FMainWindow))
        return;
    if (FMainForm->HasCurrWorkPage()) {
        IWorkPageForm* page = FMainForm->CurrWorkPage();
        page->DoBeforeRefreshView();
        // The calendar and the event list are the pages shown that gain entries from an import of
        // holidays.
        if (page->IsCalendarWorkPage() || FMainForm->CurrInfoTypeID() == EventInfoTypeID)
            page->RefreshView();
    }
    // the pages kept behind it that show the new holiday events
    FMainForm->RefreshCachedWorkPages({TWorkPageFactory::PageKey(TWorkPageKind::wpkToday, NullID),
                                       TWorkPageFactory::PageKey(TWorkPageKind::wpkCalendar, NullID),
                                       TWorkPageFactory::PageKey(TWorkPageKind::wpkInfo, EventInfoTypeID)});
    if (remind)
        if (TReminderManager* reminders = TReminderManager::Sole(false))
            reminders->Refresh();
}

void TMainCommands::PasswordGenerator()
{
    TOptions* options = TOptions::Sole();
    // The dialog works on this copy. It is stored again however the dialog ends, because the
    // result of Execute is not looked at.
    TqvPasswordGeneratorOptions generatorOptions = options->PasswordGeneratorOptions();
    TqvPasswordGeneratorForm::Execute(generatorOptions, FMainWindow);
    options->SetPasswordGeneratorOptions(generatorOptions);
}

void TMainCommands::CustomFields()
{
    IMainFormEnvironment* environment = FMainForm->ProgramEnvironment();
    // On a network file the fields can be changed only by a user who is alone: a count of 1 goes
    // on, 2 is refused with a message. A file that is not on a network skips the test.
    if (environment->NetworkFile() && environment->UserCount() > 1) {
        TMsgBoxUtils::ShowInfo(TXoRSStore::Sole()->CannotSetCustomFieldsBecauseAnotherUserConnected(), FMainWindow);
        return;
    }
    // The test of the open file comes first, so a refusal there keeps the dialog from opening. The
    // costly rebuild of the pages below is left out when the dialog returns false.
    if (!FMainForm->CanCloseDBFile() || !TCustomFieldManagerForm::Execute(FMainWindow, FMainForm->CurrInfoTypeID()))
        return;
    FMainForm->RebuildWorkPages();
}

void TMainCommands::ShowHelpContents()
{
    TWorkPageKind kind = TWorkPageKind::wpkInfo;
    int32_t id = NullID;
    FMainForm->GetCurrWorkPage(kind, id);
    THelpCommands::ShowWorkPageHelp(kind, id, FMainWindow);
}

void TMainCommands::FilePassword()
{
    TXoDBFileBase* dbFile = TXoDBFileBase::Sole(false);
    if (!dbFile || !dbFile->Active())
        return;
    const TXoLoginUserInfo* user = dbFile->LoginUserInfo();
    const bool admin = user && TUser::IsSYSDBA(user->Name);
    // The file manager changes the password of a local file, of a cloud file, and of a network
    // file when the administrator is logged in. That leaves an ordinary user of a network file
    // that is not in the cloud, who changes only their own password. Missing login information
    // counts as not being the administrator.
    if (!dbFile->NetworkMode() || dbFile->CloudMode() || admin)
        FMainForm->XoDBFileMgr()->ChangePassword();
    else
        TSelfChangeUserPasswordForm::Execute(FMainWindow);
}

void TMainCommands::Synchronize()
{
    // The Android and the iPhone entry both end here, in the main window's own command.
    FMainForm->actFileSynchronizeExecute();
}

void TMainCommands::FileOpened()
{
    // synchronisation is reached through Synchronize from now on
    FsiFileSync->menuAction()->setVisible(false);
    // The rights of the new file first (they may show what an earlier file's
    // rights hid), then the page, then the connection, which holds last.
    ApplyUserRights(false);
    UpdateActionsForWorkPage();
    UpdateFileActionsForConnection();
}

// ----- Reports and printing

bool TMainCommands::PrepareReportSource(TReportMode AMode, TReportSource& ASource)
{
    // Clears what an earlier report may have left. False can come only from the preparer, when the
    // user cancels. With no page, or no preparer for a page that is not a list, the result is true
    // and the source holds little more than the record kind.
    ASource = TReportSource();
    ASource.InfoTypeID = FMainForm->CurrInfoTypeID();
    if (!FMainForm->HasCurrWorkPage())
        return true;
    IWorkPageForm* page = FMainForm->CurrWorkPage();
    if (IInfoWorkPageForm* list = TWorkPageFormRegistry::AsInfoWorkPage(page)) {
        // Without a navigator for records the folder stays NullID from the reset above.
        if (auto* navigator = dynamic_cast<IInfoNavigator*>(FMainForm->GetActiveWorkPageNavigator()))
            ASource.CurrFolderID = navigator->GetCurrFolderID();
        ASource.DataSetSource = list->GetReportDataSetSource();
        ASource.ViewDataSet = list->GetReportViewDataSet();
        ASource.GridViewSetting = list->GetGridViewSetting();
        ASource.SelectedRecordIDs = list->GetSelectedRecordIDs();
        return true;
    }
    // 3.-5. The calendar and Today pages make their own source.
    if (const auto& preparer = TMainCommandServices::PageReportSourcePreparer())
        return preparer(page, AMode, ASource, FMainWindow);
    return true;
}

void TMainCommands::FreeReportSource(TReportSource& ASource)
{
    // The view data set is not owned and lists records over DataSetSource, so the pointer is
    // dropped before the objects behind it can go. A source that was never filled passes through
    // unharmed, since resetting an empty pointer does nothing.
    ASource.ViewDataSet = nullptr;
    ASource.Temporary.reset();
    ASource.DataSetSource.reset();
}

bool TMainCommands::CanExecutePrintCommand(TPrintCommand ACommand) const
{
    // Tells whether ExecutePrintCommand has a route for the command, without starting it, as
    // alMainUpdate asks after ordinary input. A new route there needs its test here, or the
    // command stays disabled.
    if (TUIUtils::FindActiveQvDBRichViewEdit() && TMainCommandServices::RichTextPrinter())
        return true;
    if (ACommand == TPrintCommand::pcPageSetup)
        return static_cast<bool>(TMainCommandServices::HtmlPrinter());
    // A calendar page counts as printable once a scheduler printer is registered. Whether its
    // component is a scheduler is found out only when the command runs.
    if (TMainCommandServices::SchedulerPrinter() && FMainForm->HasCurrWorkPage() &&
        FMainForm->CurrWorkPage()->IsCalendarWorkPage())
        return true;
    // Both are needed: the builder makes the HTML and the print system puts it on paper or in the
    // preview.
    return TMainCommandServices::ReportBuilder() && TMainCommandServices::HtmlPrinter();
}

// Tries the routes in turn, and the first that takes the command ends it. An editor without a
// registered printer or a calendar without a scheduler falls through to the HTML report.
void TMainCommands::ExecutePrintCommand(TPrintCommand ACommand)
{
    // 1. The rich-text editor that has the focus.
    if (IqvDBRichViewEdit* editor = TUIUtils::FindActiveQvDBRichViewEdit()) {
        if (const auto& printer = TMainCommandServices::RichTextPrinter()) {
            printer(editor, ACommand, FMainWindow);
            return;
        }
    }
    // 2. The calendar page's scheduler.
    IWorkPageForm* page = FMainForm->HasCurrWorkPage() ? FMainForm->CurrWorkPage() : nullptr;
    if (page && page->IsCalendarWorkPage()) {
        if (const auto& scheduler = TMainCommandServices::SchedulerPrinter()) {
            // The page is told whether the component is meant for a preview. A null component, or
            // a false answer from the scheduler printer, leads on to the report below.
            QObject* component = page->GetComponentToPrint(ACommand == TPrintCommand::pcPreview);
            if (component && scheduler(component, ACommand, FMainWindow))
                return;
        }
    }
    // 3. The HTML print system, with a report for print and preview.
    const auto& html = TMainCommandServices::HtmlPrinter();
    if (!html)
        return;
    if (ACommand == TPrintCommand::pcPageSetup) {
        // Page setup concerns the paper and not a report, so the text is empty and no source is
        // prepared.
        html(ACommand, QString(), FMainWindow);
        return;
    }
    const auto& builder = TMainCommandServices::ReportBuilder();
    if (!builder)
        return;
    TReportSource source;
    // Frees the source when the method is left, so the data set lasts through both the builder and
    // the printing or preview.
    TScopeExit free([&source] { FreeReportSource(source); });
    if (!PrepareReportSource(ACommand == TPrintCommand::pcPrint ? TReportMode::rmPrint : TReportMode::rmPreview,
                             source))
        return;
    const QString report = builder(source, FMainWindow);
    // Empty text means that the builder made no report, and the command then ends without
    // printing.
    if (!report.isEmpty())
        html(ACommand, report, FMainWindow);
}

// ----- The language switch

void TMainCommands::BeforeLanguageSwitch()
{
    // Puts back the marks that the constructor or the last switch stripped, so that the
    // localisation works on full captions. A call of AfterLanguageSwitch has to follow.
    TqvDxBarUtils::UnStripHotKey(FMainForm->tbToolbar());
}

void TMainCommands::AfterLanguageSwitch()
{
    // Strips the marks of the new captions, which would otherwise stay on the toolbar's actions
    // after the switch.
    TqvDxBarUtils::StripHotKey(FMainForm->tbToolbar());
}

#include "moc_MainCommands.cpp"
