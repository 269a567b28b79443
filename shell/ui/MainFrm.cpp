#include "MainFrm.h"

#include "EditInfoForm.h"
#include "ExchangeFormRegistry.h"
#include "HookEditDxMenu.h"
#include "Options.h"
#include "OptionsFrm.h"
#include "OptionsForms.h"
#include "ReminderManager.h"
#include "WorkPageFormIntf.h"
#include "WorkPageFormRegistry.h"
#include "XoDBFileBase.h"
#include "XoDBFileMgr.h"
#include "XoDataGateway.h"
#include "XoMultiLang.h"
#include "XoStartupUtils.h"
#include "qvDBUtils.h"
#include "qvDxBarUtils.h"
#include "qvErrorReport.h"
#include "qvGraphicsUtils.h"
#include "qvOfficeTheme.h"
#include "qvUIUtils.h"
#include "qvWindowMessages.h"

#include <QAction>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

TMainForm* GInstance = nullptr;

// The designed client size.
constexpr int DesignedWidth = 590;
constexpr int DesignedHeight = 562;
constexpr int BackgroundBorder = 3;
constexpr int SplitterWidth = 4;
constexpr int ClientMinWidth = 50;

} // namespace

TMainForm::TMainForm(bool AShowMainForm, QWidget* AOwner) : TqvBaseForm(AOwner)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowFlags(Qt::Window);
    setAttribute(Qt::WA_DeleteOnClose);
    GInstance = this;
    if (!TUIUtils::MainForm())
        TUIUtils::SetMainForm(this);
    BuildParts();
    Loaded();

    FFirstShow = AShowMainForm;
    FRecentFiles = new TXoRecentFiles(this);
    connect(FRecentFiles, &TXoRecentFiles::Changed, this, &TMainForm::RebuildRecentFiles);
    FXoDBFileMgr = std::make_unique<TXoDBFileMgr>(this);
    TXoTimer::RegisterListener(this);
    SetWorkPageShower(this);
    SetInfoRecordNavigator(this);
    SetAppTitleListener([this](const QString& ATitle) { setWindowTitle(ATitle); });
    TqvMultiLang::Sole()->RegisterAppLanguageChangedListener(this);
    InitUserInterface();
    RebuildRecentFiles();
}

TMainForm::~TMainForm()
{
    if (TqvMultiLang* engine = TqvMultiLang::Sole(false))
        engine->UnRegisterAppLanguageChangedListener(this);
    TXoTimer::UnregisterListener(this);
    ShutDown(false, true);
    if (GetWorkPageShower() == this)
        SetWorkPageShower(nullptr);
    if (GetInfoRecordNavigator() == this)
        SetInfoRecordNavigator(nullptr);
    SetAppTitleListener({});
    if (TUIUtils::MainForm() == this)
        TUIUtils::SetMainForm(nullptr);
    if (GInstance == this)
        GInstance = nullptr;
}

TMainForm* TMainForm::Instance()
{
    return GInstance;
}

// ----- Building

void TMainForm::BuildParts()
{
    resize(DesignedWidth, DesignedHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FParts = new QMainWindow(this);
    FParts->setObjectName(QStringLiteral("MainWindowParts"));
    FParts->setWindowFlags(Qt::Widget);
    layout->addWidget(FParts);

    FalMain = new QObject(this);
    FalMain->setObjectName(QStringLiteral("alMain"));
    FactFileExit = new QAction(QStringLiteral("E&xit"), FalMain);
    FactFileExit->setObjectName(QStringLiteral("actFileExit"));
    connect(FactFileExit, &QAction::triggered, this, [this] { close(); });

    FactFileSynchronize = new QAction(QStringLiteral("Sync&hronize..."), FalMain);
    FactFileSynchronize->setObjectName(QStringLiteral("actFileSynchronize"));
    connect(FactFileSynchronize, &QAction::triggered, this, &TMainForm::actFileSynchronizeExecute);

    FtbMainMenu = new QMenuBar(FParts);
    FtbMainMenu->setObjectName(QStringLiteral("tbMainMenu"));
    FParts->setMenuBar(FtbMainMenu);
    FsiFile = FtbMainMenu->addMenu(QStringLiteral("&File"));
    FsiFile->setObjectName(QStringLiteral("siFile"));
    FsiFile->menuAction()->setObjectName(QStringLiteral("siFile"));
    connect(FsiFile, &QMenu::aboutToShow, this, &TMainForm::UpdateSynchronizeAction);
    FsiFile->addAction(FactFileSynchronize);
    FsiFile->addSeparator();
    // the recently used files stand above this separator
    FRecentFilesEnd = FsiFile->addSeparator();
    FsiFile->addAction(FactFileExit);

    FactToolsOptions = new QAction(QStringLiteral("&Options..."), FalMain);
    FactToolsOptions->setObjectName(QStringLiteral("actToolsOptions"));
    connect(FactToolsOptions, &QAction::triggered, this, &TMainForm::actToolsOptionsExecute);
    FsiTools = FtbMainMenu->addMenu(QStringLiteral("&Tools"));
    FsiTools->setObjectName(QStringLiteral("siTools"));
    FsiTools->menuAction()->setObjectName(QStringLiteral("siTools"));
    FsiTools->addAction(FactToolsOptions);

    FtbToolbar = new QToolBar(FParts);
    FtbToolbar->setObjectName(QStringLiteral("tbToolbar"));
    FtbToolbar->setMovable(false);
    FtbToolbar->setFloatable(false);
    FtbToolbar->toggleViewAction()->setVisible(false);
    FParts->addToolBar(Qt::TopToolBarArea, FtbToolbar);

    FsbMain = new QStatusBar(FParts);
    FsbMain->setObjectName(QStringLiteral("sbMain"));
    FStatusText = new QLabel(FsbMain);
    FStatusText->setObjectName(QStringLiteral("sbMainPanel0"));
    FStatusText->setTextFormat(Qt::PlainText);
    FsbMain->addWidget(FStatusText, 1);
    FParts->setStatusBar(FsbMain);

    FpnlBackground = new QFrame(FParts);
    FpnlBackground->setObjectName(QStringLiteral("pnlBackground"));
    FpnlBackground->setAutoFillBackground(true);
    auto* background = new QHBoxLayout(FpnlBackground);
    background->setContentsMargins(BackgroundBorder, BackgroundBorder, BackgroundBorder, BackgroundBorder);
    background->setSpacing(0);
    FspltrNavbar = new QSplitter(Qt::Horizontal, FpnlBackground);
    FspltrNavbar->setObjectName(QStringLiteral("spltrNavbar"));
    FspltrNavbar->setHandleWidth(SplitterWidth);
    FspltrNavbar->setChildrenCollapsible(true);
    FnbMain = new QToolBox(FspltrNavbar);
    FnbMain->setObjectName(QStringLiteral("nbMain"));
    FnbMain->setMinimumWidth(0);
    FnbMain->setFrameShape(QFrame::StyledPanel);
    FpnlClient = new QWidget(FspltrNavbar);
    FpnlClient->setObjectName(QStringLiteral("pnlClient"));
    FpnlClient->setMinimumWidth(ClientMinWidth);
    FpnlClient->installEventFilter(this);
    FspltrNavbar->addWidget(FnbMain);
    FspltrNavbar->addWidget(FpnlClient);
    // the work area takes every change of the window's width
    FspltrNavbar->setStretchFactor(0, 0);
    FspltrNavbar->setStretchFactor(1, 1);
    FspltrNavbar->setCollapsible(1, false);
    background->addWidget(FspltrNavbar);
    FParts->setCentralWidget(FpnlBackground);
}

void TMainForm::Loaded()
{
    TOptionsForms::LoadFormBoundsByOptions(*TOptions::Sole(), this, true);
}

void TMainForm::InitUserInterface()
{
    TOptions* options = TOptions::Sole();
    // 1.
    UpdateAppTitle();
    setWindowTitle(AppTitle());
    SkinChanged();
    // 2.
    FtbToolbar->setVisible(options->ShowToolbar());
    FsbMain->setVisible(options->ShowStatusBar());
    // 3. The splitter keeps the pane's width through every resize (its stretch
    // is 0); the sizes only hold once the splitter has its own width, so they
    // are given again at its first resize.
    const int width = std::max(1, options->NavBarWidth());
    FnbMain->resize(width, FnbMain->height());
    FspltrNavbar->setSizes({width, std::max(ClientMinWidth, FspltrNavbar->width() - width - SplitterWidth)});
    FspltrNavbar->setProperty("pendingNavBarWidth", width);
    FspltrNavbar->installEventFilter(this);
    // 9.
    UpdateActionsForWorkPage();
}

int TMainForm::NavBarWidth() const
{
    const QList<int> sizes = FspltrNavbar->sizes();
    return sizes.isEmpty() ? FnbMain->width() : sizes.first();
}

void TMainForm::SkinChanged()
{
    const QColor splitter = TGraphicsUtils::ColorToQColor(TqvOfficeColors::GetSplitterColor());
    for (QWidget* widget : {static_cast<QWidget*>(FspltrNavbar), static_cast<QWidget*>(FpnlBackground)}) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Window, splitter);
        widget->setPalette(palette);
    }
}

void TMainForm::RebuildRecentFiles()
{
    for (QAction* action : FRecentFileActions) {
        FsiFile->removeAction(action);
        action->deleteLater();
    }
    FRecentFileActions.clear();
    for (int i = 0; i < FRecentFiles->Count(); ++i) {
        const QString entry = FRecentFiles->Item(i);
        QString caption = entry;
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        auto* action = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(caption), FalMain);
        action->setObjectName(QStringLiteral("mruliRecentFiles%1").arg(i + 1));
        action->setData(entry);
        connect(action, &QAction::triggered, this, [this, entry] {
            try {
                if (FXoDBFileMgr)
                    FXoDBFileMgr->Open(entry);
            } catch (...) {
                TUIUtils::HandleException(std::current_exception());
            }
        });
        FsiFile->insertAction(FRecentFilesEnd, action);
        FRecentFileActions << action;
    }
    FRecentFilesEnd->setVisible(!FRecentFileActions.isEmpty());
}

// ----- Showing, closing

void TMainForm::showEvent(QShowEvent* AEvent)
{
    TqvBaseForm::showEvent(AEvent);
    if (FFirstShow && !property("firstShowPosted").toBool()) {
        setProperty("firstShowPosted", true);
        // the window paints first, then opens the file
        QMetaObject::invokeMethod(this, &TMainForm::FirstShow, Qt::QueuedConnection);
    }
}

void TMainForm::FirstShow()
{
    repaint();
    bool opened = false;
    try {
        opened = FXoDBFileMgr && FXoDBFileMgr->OpenLastFile(false);
    } catch (...) {
        TUIUtils::HandleException(std::current_exception());
    }
    FFirstShow = false;
    if (!opened) {
        // the file manager has told what failed; the program ends
        close();
        return;
    }
    emit FirstPageShown();
}

bool TMainForm::OpenLastFile()
{
    bool opened = false;
    try {
        opened = FXoDBFileMgr && FXoDBFileMgr->OpenLastFile(true);
    } catch (...) {
        TUIUtils::HandleException(std::current_exception());
    }
    if (!opened)
        close();
    return opened;
}

void TMainForm::closeEvent(QCloseEvent* AEvent)
{
    if (FFinalized) {
        AEvent->accept();
        return;
    }
    const bool endSession = TqvBaseForm::InQueryEndSession();
    if (!endSession && AEvent->spontaneous() && TOptions::Sole()->MinimizeOnClose()) {
        // the window's close box minimises instead; Exit still closes
        AEvent->ignore();
        if (!isMinimized())
            showMinimized();
        return;
    }
    bool canClose = false;
    FEndSession = endSession;
    try {
        canClose = CanCloseDBFile();
    } catch (...) {
        TUIUtils::HandleException(std::current_exception());
    }
    FEndSession = false;
    if (!canClose) {
        AEvent->ignore();
        return;
    }
    ShutDown(endSession, true);
    AEvent->accept();
}

void TMainForm::keyPressEvent(QKeyEvent* AEvent)
{
    if (AEvent->key() == Qt::Key_Escape && AEvent->modifiers() == Qt::NoModifier) {
        AEvent->ignore();
        return;
    }
    TqvBaseForm::keyPressEvent(AEvent);
}

bool TMainForm::event(QEvent* AEvent)
{
    if (AEvent->type() == qvWindowMessages::SkinChanged)
        SkinChanged();
    return TqvBaseForm::event(AEvent);
}

bool TMainForm::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AEvent->type() == QEvent::Resize) {
        if (AWatched == FpnlClient)
            FitPagesToClient();
        else if (AWatched == FspltrNavbar && FspltrNavbar->property("pendingNavBarWidth").isValid()) {
            const int width = FspltrNavbar->property("pendingNavBarWidth").toInt();
            const int total = FspltrNavbar->width() - FspltrNavbar->handleWidth();
            if (total > width) {
                FspltrNavbar->setSizes({width, total - width});
                FspltrNavbar->setProperty("pendingNavBarWidth", QVariant());
            }
        }
    }
    return TqvBaseForm::eventFilter(AWatched, AEvent);
}

void TMainForm::FitPagesToClient()
{
    const QRect bounds(0, 0, FpnlClient->width(), FpnlClient->height());
    for (QObject* child : FpnlClient->children())
        if (auto* widget = qobject_cast<QWidget*>(child))
            widget->setGeometry(bounds);
}

void TMainForm::ShutDown(bool AEndSession, bool ACloseFile)
{
    if (FFinalized)
        return;
    FFinalized = true;
    try {
        TOptions* options = TOptions::Sole();
        if (options->FirstTimeToUse())
            options->SetFirstTimeToUse(false);
        TOptionsForms::SaveFormBoundsToOptions(*options, this);
        options->SetNavBarWidth(NavBarWidth());
        options->Save();
    } catch (...) {
        ReportHandledError(QStringLiteral("saving the main window's settings"));
    }
    if (FCurrWorkPageWidget) {
        QWidget* page = FCurrWorkPageWidget;
        FCurrWorkPage = nullptr;
        FCurrWorkPageWidget = nullptr;
        delete page;
    }
    try {
        FXoDBFileMgr.reset();
    } catch (...) {
        ReportHandledError(QStringLiteral("storing the recently used files"));
    }
    if (ACloseFile) {
        TXoDBFileBase* file = TXoDBFileBase::Sole(false);
        if (file && file->Active()) {
            try {
                file->Close({}, true, AEndSession);
            } catch (...) {
                TUIUtils::HandleException(std::current_exception());
            }
        }
    }
    emit ShutDownDone();
}

void TMainForm::BringToFront()
{
    if (isMinimized())
        showNormal();
    else if (!isVisible())
        show();
    raise();
    activateWindow();
    emit BroughtToFront();
}

// ----- Pages

IWorkPageForm* TMainForm::CurrWorkPage() const
{
    if (FCurrWorkPageWidget)
        return FCurrWorkPage;
    return TWorkPageFormRegistry::NullWorkPage();
}

void TMainForm::SetCurrWorkPage(IWorkPageForm* APage)
{
    QWidget* previous = FCurrWorkPageWidget;
    QWidget* widget = APage ? APage->WorkPageWidget() : nullptr;
    if (widget == previous)
        return;
    if (widget) {
        widget->setParent(FpnlClient, Qt::Widget);
        widget->setGeometry(0, 0, FpnlClient->width(), FpnlClient->height());
        widget->lower();
        widget->show();
    }
    FCurrWorkPage = widget ? APage : nullptr;
    FCurrWorkPageWidget = widget;
    if (previous) {
        previous->hide();
        previous->deleteLater();
    }
    UpdateActionsForWorkPage();
    NotifyInfoRecordListeners();
}

void TMainForm::actToolsOptionsExecute()
{
    TWorkPageKind kind = TWorkPageKind::wpkInfo;
    int32_t infoTypeID = NullID;
    GetCurrWorkPage(kind, infoTypeID);
    TOptionsForm::Execute(kind, infoTypeID, this);
}

void TMainForm::UpdateActionsForWorkPage()
{
    UpdateStatusText();
    UpdateSynchronizeAction();
}

void TMainForm::UpdateSynchronizeAction()
{
    // a file of one user, not on the hosted server, and a dialog to show
    bool enabled = false;
    try {
        const TXoDBFileBase* file = TXoDBFileBase::Sole(false);
        enabled = TExchangeFormRegistry::HasSynchronizeExecutor() && FXoDBFileMgr && file && file->Active() &&
                  !file->CloudMode() && TUserGateway::UserCount() == 1;
    } catch (...) {
        ReportHandledError(QStringLiteral("checking whether the data file can be synchronised"));
    }
    FactFileSynchronize->setEnabled(enabled);
}

void TMainForm::actFileSynchronizeExecute()
{
    try {
        UpdateSynchronizeAction();
        if (!FactFileSynchronize->isEnabled())
            return;
        IWorkPageForm* page = CurrWorkPage();
        if (!page->SafeSaveData() || !CanCloseDBFile() || !TEditInfoFormRegistry::Sole()->CloseAllQuery())
            return;
        if (!TExchangeFormRegistry::ExecuteSynchronize(FXoDBFileMgr.get(), this))
            return;
        // the records changed behind the pages and the reminders
        if (FCurrWorkPageWidget) {
            page->DoBeforeRefreshView();
            page->RefreshView();
        }
        if (TReminderManager* reminders = TReminderManager::Sole(false))
            reminders->Refresh();
    } catch (...) {
        TUIUtils::HandleException(std::current_exception());
    }
}

void TMainForm::UpdateStatusText()
{
    FStatusText->setText(TXoRSStore::Sole()->NeedHelpPressF1());
}

// ----- IXoTimerListener

void TMainForm::DateChanged()
{
    IWorkPageForm* page = CurrWorkPage();
    if (page->NeedRefreshViewWhenDateChanges())
        page->RefreshViewWhenDateChanges();
}

bool TMainForm::CanProcessDateChangedEventNow()
{
    return CurrWorkPage()->CanProcessDateChangedEventNow();
}

// ----- IWorkPageShower

void TMainForm::ShowWorkPage(TWorkPageKind AWorkPageKind, int32_t AInfoTypeID)
{
    // the record lists of a kind's default group; the other pages come with
    // the navigation pane
    if (AWorkPageKind != TWorkPageKind::wpkInfo)
        return;
    TWorkPageKind kind;
    int32_t infoTypeID;
    GetCurrWorkPage(kind, infoTypeID);
    if (FCurrWorkPageWidget && kind == AWorkPageKind && infoTypeID == AInfoTypeID)
        return;
    if (!CurrWorkPage()->SafeSaveData())
        return;
    IWorkPageForm* page = TWorkPageFormRegistry::CreateInfoWorkPage(AInfoTypeID, NullID);
    if (!page)
        return;
    SetCurrWorkPage(page);
    FCurrWorkPageKind = AWorkPageKind;
    FCurrWorkPageInfoTypeID = AInfoTypeID;
}

void TMainForm::GetCurrWorkPage(TWorkPageKind& AWorkPageKind, int32_t& AInfoTypeID)
{
    AWorkPageKind = FCurrWorkPageWidget ? FCurrWorkPageKind : TWorkPageKind::wpkInfo;
    AInfoTypeID = FCurrWorkPageWidget ? FCurrWorkPageInfoTypeID : NullID;
}

// ----- IInfoRecordNavigator

IInfoRecordNavigator* TMainForm::CurrInfoRecordNavigator() const
{
    return FCurrWorkPageWidget ? dynamic_cast<IInfoRecordNavigator*>(FCurrWorkPage) : nullptr;
}

int32_t TMainForm::GetInfoTypeID()
{
    IInfoRecordNavigator* list = CurrInfoRecordNavigator();
    return list ? list->GetInfoTypeID() : NullID;
}

bool TMainForm::CanViewFirstRecord(int32_t ARecordID)
{
    IInfoRecordNavigator* list = CurrInfoRecordNavigator();
    return list && list->CanViewFirstRecord(ARecordID);
}

bool TMainForm::CanViewPriorRecord(int32_t ARecordID)
{
    IInfoRecordNavigator* list = CurrInfoRecordNavigator();
    return list && list->CanViewPriorRecord(ARecordID);
}

bool TMainForm::CanViewNextRecord(int32_t ARecordID)
{
    IInfoRecordNavigator* list = CurrInfoRecordNavigator();
    return list && list->CanViewNextRecord(ARecordID);
}

bool TMainForm::CanViewLastRecord(int32_t ARecordID)
{
    IInfoRecordNavigator* list = CurrInfoRecordNavigator();
    return list && list->CanViewLastRecord(ARecordID);
}

int32_t TMainForm::ViewFirstRecord(int32_t ARecordID)
{
    IInfoRecordNavigator* list = CurrInfoRecordNavigator();
    return list ? list->ViewFirstRecord(ARecordID) : ARecordID;
}

int32_t TMainForm::ViewPriorRecord(int32_t ARecordID)
{
    IInfoRecordNavigator* list = CurrInfoRecordNavigator();
    return list ? list->ViewPriorRecord(ARecordID) : ARecordID;
}

int32_t TMainForm::ViewNextRecord(int32_t ARecordID)
{
    IInfoRecordNavigator* list = CurrInfoRecordNavigator();
    return list ? list->ViewNextRecord(ARecordID) : ARecordID;
}

int32_t TMainForm::ViewLastRecord(int32_t ARecordID)
{
    IInfoRecordNavigator* list = CurrInfoRecordNavigator();
    return list ? list->ViewLastRecord(ARecordID) : ARecordID;
}

void TMainForm::AddOnChangedListener(const TMethod& AListener)
{
    if (FInfoRecordOnChangedListeners.IndexOf(AListener) < 0)
        FInfoRecordOnChangedListeners.Add(AListener);
}

void TMainForm::RemoveOnChangedListener(const TMethod& AListener)
{
    FInfoRecordOnChangedListeners.Remove(AListener);
}

void TMainForm::NotifyInfoRecordListeners()
{
    // a listener may remove itself
    for (int i = FInfoRecordOnChangedListeners.Count() - 1; i >= 0; --i) {
        if (i >= FInfoRecordOnChangedListeners.Count())
            continue;
        const TMethod listener = FInfoRecordOnChangedListeners.Get(i);
        try {
            listener.Invoke<void(TObject*)>(nullptr);
        } catch (...) {
            ReportHandledError(QStringLiteral("telling a record editor that the list changed"));
        }
    }
}

// ----- IXoDBFileMgrClient

bool TMainForm::CanCloseDBFile()
{
    return CurrWorkPage()->CloseQuery();
}

void TMainForm::BeforeCloseDBFile()
{
    SetCurrWorkPage(nullptr);
    if (TReminderManager* reminders = TReminderManager::Sole(false))
        reminders->SetActive(false);
    UpdateActionsForWorkPage();
    update();
}

void TMainForm::AfterOpenDBFile()
{
    // 9. Only the first time.
    FStartupFinished = true;
    // 11.
    UpdateAppTitle();
    if (TXoDBFileBase* file = TXoDBFileBase::Sole(false))
        file->FreeCloudServerCache();
    UpdateStatusText();
    UpdateSynchronizeAction();
}

// ----- Language, fonts

void TMainForm::AppLanguageChanged()
{
    UpdateAppTitle();
    UpdateStatusText();
}

QWidget* TMainForm::GetBarManager()
{
    return FtbMainMenu;
}

void TMainForm::FontChanged()
{
    TqvBaseForm::FontChanged();
    TqvDxBarUtils::UpdateFont(FtbToolbar, font());
    UpdateEditMenuFont(font());
}
