#include "qvBaseFrm.h"

#include "StateKeepers.h"
#include "qvApplicationEvents.h"
#include "qvDialogAnswers.h"
#include "qvDxBarUtils.h"
#include "qvDxNavBarUtils.h"
#include "qvErrorReport.h"
#include "qvMsgDlgRules.h"
#include "qvUIUtils.h"
#include "qvUpdatesLock.h"
#include "qvWindowMessages.h"

#include <QAction>
#include <QApplication>
#include <QFontInfo>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QToolBox>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include <csignal>
#include <utility>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int GAppDpiPercent = 100;
int GStartDpiPercent = 100;
std::function<void()> GTerminateAction;
[[maybe_unused]] const bool GKept = KeepState(GTerminateAction);
bool GInQueryEndSession = false;
bool GEndSessionHandlersInstalled = false;
std::function<void()> GDisplayLostAction;
[[maybe_unused]] const bool GDisplayLostKept = KeepState(GDisplayLostAction);

int MulDiv(int A, int B, int C)
{
    return TqvMsgDlgLayout::MulDiv(A, B, C);
}

// Tells a form which of its other controls a wheel event went to.
class TWheelWatcher : public QObject {
public:
    static void Ensure()
    {
        static TWheelWatcher* watcher = nullptr;
        if (!watcher && QCoreApplication::instance()) {
            watcher = new TWheelWatcher(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(watcher);
        }
    }

protected:
    using QObject::QObject;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        if (AEvent->type() == QEvent::Wheel) {
            auto* control = qobject_cast<QWidget*>(AWatched);
            TqvBaseForm* form = nullptr;
            for (QWidget* w = control; w && !form; w = w->parentWidget())
                form = qobject_cast<TqvBaseForm*>(w);
            if (form && control != form) {
                QPointer<TqvBaseForm> f(form);
                QPointer<QWidget> c(control);
                QMetaObject::invokeMethod(
                    form,
                    TUIUtils::Guarded([f, c] {
                        if (f && c)
                            f->MouseWheelRedirected(c);
                    }),
                    Qt::QueuedConnection);
            }
        }
        return false;
    }
};

// The nearest form that encloses an object that is a control.
QWidget* ParentFormOf(QWidget* AControl)
{
    for (QWidget* w = AControl; w; w = w->parentWidget())
        if (w->isWindow() || qobject_cast<QDialog*>(w) || qobject_cast<QMainWindow*>(w))
            return w;
    return nullptr;
}

bool FormIsActive(QWidget* AForm)
{
    return TUIUtils::WinControlIsActive(AForm) || (AForm->isWindow() && AForm->isActiveWindow());
}

bool Fire(QAction* AAction, const QKeySequence& AKey)
{
    if (!AAction->isEnabled() || !AAction->shortcuts().contains(AKey))
        return false;
    AAction->trigger();
    return true;
}

bool SearchMenu(QMenu* AMenu, const QKeySequence& AKey)
{
    for (QAction* action : AMenu->actions()) {
        if (Fire(action, AKey))
            return true;
        if (action->menu() && SearchMenu(action->menu(), AKey))
            return true;
    }
    return false;
}

// Depth first through AOwner's parts: the actions AOwner owns fire when
// AOwner is not a control, has no form, or its form is active.
bool SearchParts(QObject* AOwner, const QKeySequence& AKey)
{
    const QObjectList children = AOwner->children();
    for (QObject* child : children) {
        if (auto* action = qobject_cast<QAction*>(child)) {
            // actions shown in menus and toolbars are Qt's own shortcuts
            if (!action->associatedObjects().isEmpty())
                continue;
            auto* control = qobject_cast<QWidget*>(AOwner);
            QWidget* form = control ? ParentFormOf(control) : nullptr;
            if (!control || !form || FormIsActive(form))
                if (Fire(action, AKey))
                    return true;
            continue;
        }
        if (auto* widget = qobject_cast<QWidget*>(child))
            if (widget->isWindow())
                continue; // an owned window answers its own keys
        if (SearchParts(child, AKey))
            return true;
    }
    return false;
}

// The self-pipe that carries SIGTERM and SIGINT into the event loop.
int GSignalPipe[2] = {-1, -1};

void OnSigTerm(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(GSignalPipe[0], &byte, 1);
}

// The loss of the display. Qt's X11 platform ends the process with exit(1)
// when its connection to the X server breaks (a remote session dropped, the
// server killed), and says so in a warning just before, on the thread that
// found the break: the main thread, in its event loop, with every object of
// the program still alive. That warning is the last moment the program can
// end itself in order.
QtMessageHandler GPreviousMessageHandler = nullptr;
bool GDisplayLost = false;

bool IsDisplayLostMessage(QtMsgType AType, const QString& AMessage)
{
    return AType == QtWarningMsg && AMessage.startsWith(QLatin1String("The X11 connection broke"));
}

void OnQtMessage(QtMsgType AType, const QMessageLogContext& AContext, const QString& AMessage)
{
    if (GPreviousMessageHandler)
        GPreviousMessageHandler(AType, AContext, AMessage);
    if (!IsDisplayLostMessage(AType, AMessage) || GDisplayLost)
        return;
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return; // only the main thread may end the program's work
    GDisplayLost = true;
    if (!GDisplayLostAction)
        return;
    try {
        GDisplayLostAction();
    } catch (...) {
        ReportHandledError(QStringLiteral("ending the program after the display went away"));
    }
}

} // namespace

// ---------------------------------------------------------------------------

TqvBaseForm::TqvBaseForm(QWidget* AOwner) : QDialog(AOwner)
{
    FOriginalPixelsPerInch = MulDiv(96, 100, GStartDpiPercent);
    FPixelsPerInch = 96;
    TWheelWatcher::Ensure();
    TqvMultiLang::Sole()->RegisterLocalizable(this);
}

TqvBaseForm::~TqvBaseForm()
{
    if (TqvMultiLang* engine = TqvMultiLang::Sole(false))
        engine->UnRegisterLocalizable(this);
}

QString TqvBaseForm::LangSectionName() const
{
    return QString::fromLatin1(metaObject()->className());
}

void TqvBaseForm::AfterConstruction()
{
    if (FConstructed)
        return;
    FConstructed = true;
    FTempDisableScale = IsExtraInstance();
    if (LocalizesAtConstruction())
        Localize();
}

void TqvBaseForm::Localize()
{
    TqvMultiLang::Sole()->Localize(this, false);
}

void TqvBaseForm::BeginLocalize()
{
    RememberFont();
}

void TqvBaseForm::EndLocalize()
{
    QFont general = font();
    TqvMultiLang::Sole()->AssignGeneralFontTo(general, this);
    if (general != font())
        setFont(general);
    ApplyChangedFont();
}

void TqvBaseForm::RememberFont()
{
    FLastFontName = font().family();
    FLastFontHeight = -QFontInfo(font()).pixelSize();
}

void TqvBaseForm::ApplyChangedFont()
{
    const QString name = font().family();
    const int height = -QFontInfo(font()).pixelSize();
    if (name == FLastFontName && height == FLastFontHeight)
        return;
    if (QWidget* bar = GetBarManager())
        TqvDxBarUtils::UpdateFont(bar, font());
    if (QWidget* navBar = GetNavBar()) {
        if (auto* toolBox = qobject_cast<QToolBox*>(navBar))
            TqvDxNavBarUtils::UpdateFont(toolBox, font());
        else
            TqvDxBarUtils::UpdateFont(navBar, font());
    }
    FontChanged();
    RememberFont();
}

TModalResult TqvBaseForm::ShowModal()
{
    AfterConstruction();
    TqvShowingModalFormGuard guard(this);
    if (IqvDialogAnswerer* answerer = TqvDialogAnswers::Answerer()) {
        TModalResult answer = mrNone;
        if (answerer->AnswerModalForm(*this, answer))
            return answer;
    }
    return exec();
}

// ----- Display percentage

void TqvBaseForm::SetInitialAppDpiPercent(int APercent)
{
    if (APercent <= 0)
        return;
    GAppDpiPercent = APercent;
    if (!QCoreApplication::instance()) {
        GStartDpiPercent = APercent;
        if (APercent != 100 && !qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
            qputenv("QT_SCALE_FACTOR", QByteArray::number(APercent / 100.0, 'g', 6));
    }
}

int TqvBaseForm::AppDpiPercent()
{
    return GAppDpiPercent;
}

int TqvBaseForm::StartDpiPercent()
{
    return GStartDpiPercent;
}

void TqvBaseForm::ChangeAppDpiPercent(int APercent)
{
    if (APercent == GAppDpiPercent || APercent <= 0)
        return;
    TUIUtils::DoBusy([APercent] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<TqvBaseForm*>(window))
                if (!form->parentWidget())
                    form->ChangeDpiPercent(APercent);
    });
    GAppDpiPercent = APercent;
}

int TqvBaseForm::DpiPercent() const
{
    return FDpiPercent > 0 ? FDpiPercent : GAppDpiPercent;
}

void TqvBaseForm::ChangeDpiPercent(int APercent)
{
    if (APercent == DpiPercent() || APercent <= 0)
        return;
    FDpiPercent = APercent;
    TqvUpdatesLock lock(this);
    ChangeScale(MulDiv(OriginalPixelsPerInch(), APercent, 100), FPixelsPerInch);
}

int TqvBaseForm::OriginalPixelsPerInch()
{
    if (FOriginalPixelsPerInch <= 0)
        FOriginalPixelsPerInch = MulDiv(96, 100, GStartDpiPercent);
    return FOriginalPixelsPerInch;
}

void TqvBaseForm::ChangeScale(int M, int D)
{
    if (M == D || M <= 0 || D <= 0)
        return;
    if (M == FLastChangeScaleM && D == FLastChangeScaleD)
        return;
    FLastChangeScaleM = M;
    FLastChangeScaleD = D;
    RememberFont();
    QFont scaled = font();
    if (scaled.pixelSize() > 0)
        scaled.setPixelSize(qMax(1, MulDiv(scaled.pixelSize(), M, D)));
    else
        scaled.setPointSizeF(scaled.pointSizeF() * M / D);
    setFont(scaled);
    resize(MulDiv(width(), M, D), MulDiv(height(), M, D));
    FPixelsPerInch = M;
    QFont general = font();
    TqvMultiLang::Sole()->AssignGeneralFontTo(general, this);
    if (general != font())
        setFont(general);
    DpiChanged(D, M);
    ScaleEmbeddedForms(M, D);
}

void TqvBaseForm::ScaleEmbeddedForms(int M, int D)
{
    // forms placed inside this one (work pages, panes) are rescaled with it;
    // their font and size follow this form's by themselves
    for (TqvBaseForm* child : findChildren<TqvBaseForm*>()) {
        if (child->isWindow())
            continue;
        QWidget* owner = child->parentWidget();
        while (owner && !qobject_cast<TqvBaseForm*>(owner))
            owner = owner->parentWidget();
        if (owner != this || (M == child->FLastChangeScaleM && D == child->FLastChangeScaleD))
            continue;
        child->FLastChangeScaleM = M;
        child->FLastChangeScaleD = D;
        child->FPixelsPerInch = M;
        child->DpiChanged(D, M);
        child->ScaleEmbeddedForms(M, D);
    }
}

void TqvBaseForm::DpiChanged(int /*AOldPPI*/, int /*ANewPPI*/)
{
    ++FDpiChangedCount;
    ApplyChangedFont();
}

int TqvBaseForm::DefaultFontHeight96DPI()
{
    return TqvMultiLang::DefaultFontHeight96DPI();
}

bool TqvBaseForm::IsExtraInstance()
{
    QString className = QString::fromLatin1(metaObject()->className());
    if (className.startsWith(QLatin1Char('T')))
        className.remove(0, 1);
    const QString name = objectName();
    return name != className && name.section(QLatin1Char('_'), 0, 0) == className;
}

void TqvBaseForm::MouseWheelRedirected(QWidget* /*AControl*/) {}

// ----- Shortcuts

bool TqvBaseForm::IsShortCut(QKeyEvent* AKey)
{
    if (OnShortCut) {
        bool handled = false;
        OnShortCut(AKey, handled);
        if (handled)
            return true;
    }
    return IsShortCut(QKeySequence(AKey->keyCombination()));
}

bool TqvBaseForm::IsShortCut(const QKeySequence& AKey)
{
    if (AKey.isEmpty())
        return false;
    if (auto* menuBar = findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly))
        for (QAction* action : menuBar->actions())
            if (action->menu() && SearchMenu(action->menu(), AKey))
                return true;
    return SearchParts(this, AKey);
}

void TqvBaseForm::keyPressEvent(QKeyEvent* AEvent)
{
    if (IsShortCut(AEvent)) {
        AEvent->accept();
        return;
    }
    // Escape and Enter close or confirm a dialog window; a form embedded in
    // another one (a page of the main window) passes them on instead
    if (!isWindow()) {
        QWidget::keyPressEvent(AEvent);
        return;
    }
    QDialog::keyPressEvent(AEvent);
}

// ----- Events

bool TqvBaseForm::event(QEvent* AEvent)
{
    switch (AEvent->type()) {
    case QEvent::Polish:
        AfterConstruction();
        break;
    case QEvent::WindowActivate:
        CheckBringCurrDialogToFront();
        break;
    default:
        if (AEvent->type() == qvWindowMessages::BringCurrDialogToFront) {
            TModalFormMonitor::Sole()->BringCurrDialogWindowToFront();
            return true;
        }
        break;
    }
    return QDialog::event(AEvent);
}

void TqvBaseForm::CheckBringCurrDialogToFront()
{
    TModalFormMonitor* monitor = TModalFormMonitor::Sole(false);
    if (!monitor || monitor->InBringCurrDialogWindowToFront())
        return;
    if (this != TUIUtils::MainForm() && !IsAppWindow())
        return;
    if (!monitor->HasCurrDialogWindow() || monitor->IsAncestorOfCurrDialogWindow(this))
        return;
    QCoreApplication::postEvent(this, new QEvent(qvWindowMessages::BringCurrDialogToFront));
}

void TqvBaseForm::showEvent(QShowEvent* AEvent)
{
    AfterConstruction();
    QDialog::showEvent(AEvent);
    FEditHooked = true;
    // Only the program's show puts the form on screen: the toolkit also shows
    // a form (a hidden one too) when the window manager says it is no longer
    // minimised, which the state change that comes with it weighs.
    if (!AEvent->spontaneous() && isVisible() && !isMinimized())
        FRestoredWindowState = windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
}

void TqvBaseForm::changeEvent(QEvent* AEvent)
{
    QDialog::changeEvent(AEvent);
    if (AEvent->type() != QEvent::WindowStateChange)
        return;
    const Qt::WindowStates oldState = static_cast<QWindowStateChangeEvent*>(AEvent)->oldState();
    if (!AEvent->spontaneous()) {
        // The program's own change: minimised, the form leaves the screen in
        // the state it had there.
        FMinimizing = isMinimized();
        if (isMinimized() && !oldState.testFlag(Qt::WindowMinimized) && isVisible())
            FRestoredWindowState = oldState & (Qt::WindowMaximized | Qt::WindowFullScreen);
    } else if (std::exchange(FMinimizing, false) && !isMinimized()) {
        // The window manager's first word after the program minimised the
        // form may be one on the way, not on screen: one that rewrites the
        // window's states when the window is marked iconic says "no state"
        // before "minimised", and the program hears either, as timing goes.
        return;
    }
    // only what the window shows on screen counts: a hidden or minimised
    // window's state is what the window manager makes of it meanwhile
    if (isVisible() && !isMinimized())
        FRestoredWindowState = windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
}

void TqvBaseForm::ShowRestored()
{
    if (isMinimized() || isHidden())
        setWindowState((windowState() & ~Qt::WindowMinimized) | FRestoredWindowState);
    show();
}

// ----- End of session

bool TqvBaseForm::InQueryEndSession()
{
    return GInQueryEndSession;
}

bool TqvBaseForm::EndSessionHandlersInstalled()
{
    return GEndSessionHandlersInstalled;
}

namespace {

struct TInQueryEndSession {
    bool Previous = GInQueryEndSession;
    TInQueryEndSession() { GInQueryEndSession = true; }
    ~TInQueryEndSession() { GInQueryEndSession = Previous; }
};

// Closes every visible base form but the main window through its close path,
// as at the end of the session; false as soon as one refuses.
bool CloseFormsButMain()
{
    const TInQueryEndSession inQuery;
    QList<QPointer<TqvBaseForm>> forms;
    QPointer<QWidget> main = TUIUtils::MainForm();
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<TqvBaseForm*>(window))
            if (form->isVisible() && form != main)
                forms << form;
    for (const QPointer<TqvBaseForm>& form : forms)
        if (form && form->isVisible() && !form->close())
            return false;
    return true;
}

int GWorkScopes = 0;

// Whether the program is inside work that waits on a modal form, an event
// loop of its own or events it runs itself (a password prompt in the middle
// of opening a file, a busy box), or work marked by a TWorkScope: the objects
// that work runs on must not go before it returns. Asked while an event is
// handled, that event counts as one.
bool InsideWork()
{
    return QApplication::activeModalWidget() || QThread::currentThread()->loopLevel() > 1 ||
           TqvEventDepth::Current() > 1 || GWorkScopes > 0;
}

// The end of the session that waits, once the forms that work waits on were
// closed, until that work has returned (one at a time).
bool GEndSessionWaiting = false;

// Ends the session in order: the forms close through their close path, the
// main window last, and then ATerminate runs. Inside work (InsideWork) only
// the forms other than the main window close at once (a prompt is
// cancelled, and so is any the work shows until it returns); the main window
// and ATerminate wait until the work has returned to the outermost event
// loop. False when a form refused at once (the session does not end).
bool EndSessionInOrder(const std::function<void()>& ATerminate)
{
    if (GEndSessionWaiting)
        return true;
    if (!InsideWork()) {
        if (!TqvBaseForm::QueryEndSession())
            return false;
        if (ATerminate)
            ATerminate();
        return true;
    }
    if (!CloseFormsButMain())
        return false;
    GEndSessionWaiting = true;
    auto* wait = new QTimer(qApp);
    wait->setInterval(20);
    QObject::connect(wait, &QTimer::timeout, qApp, [wait, ATerminate] {
        if (InsideWork()) {
            if (!CloseFormsButMain()) {
                // A form refused: the session does not end.
                GEndSessionWaiting = false;
                wait->deleteLater();
            } else if (QWidget* modal = QApplication::activeModalWidget();
                       modal && modal != TUIUtils::MainForm() && !qobject_cast<TqvBaseForm*>(modal)) {
                // A modal window of the toolkit's own (a message box) is
                // cancelled as a base form is closed.
                modal->close();
            }
            return;
        }
        GEndSessionWaiting = false;
        wait->deleteLater();
        try {
            if (TqvBaseForm::QueryEndSession() && ATerminate)
                ATerminate();
        } catch (...) {
            ReportHandledError(QStringLiteral("ending the session"));
        }
    });
    wait->start();
    return true;
}

void RunTerminateAction()
{
    if (GTerminateAction)
        GTerminateAction();
    else
        QCoreApplication::quit();
}

} // namespace

TqvBaseForm::TWorkScope::TWorkScope()
{
    ++GWorkScopes;
}

TqvBaseForm::TWorkScope::~TWorkScope()
{
    --GWorkScopes;
}

bool TqvBaseForm::QueryEndSession()
{
    const TInQueryEndSession inQuery;
    if (!CloseFormsButMain())
        return false;
    QPointer<QWidget> main = TUIUtils::MainForm();
    if (main && main->isVisible() && !main->close())
        return false;
    return true;
}

void TqvBaseForm::SetTerminateAction(std::function<void()> AAction)
{
    GTerminateAction = std::move(AAction);
}

void TqvBaseForm::SetDisplayLostAction(std::function<void()> AAction)
{
    GDisplayLostAction = std::move(AAction);
}

void TqvBaseForm::InstallEndSessionHandlers()
{
    if (GEndSessionHandlersInstalled || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    GEndSessionHandlersInstalled = true;
    GPreviousMessageHandler = qInstallMessageHandler(OnQtMessage);
    TUIUtils::ConnectGuarded(qApp, &QGuiApplication::commitDataRequest, qApp, [](QSessionManager& AManager) {
        AManager.allowsInteraction(); // the forms may ask whether to save
        if (!EndSessionInOrder({}))
            AManager.cancel();
    });
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, GSignalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(GSignalPipe[1], QSocketNotifier::Read, qApp);
    TUIUtils::ConnectGuarded(notifier, &QSocketNotifier::activated, qApp, [] {
        char byte = 0;
        [[maybe_unused]] const ssize_t got = ::read(GSignalPipe[1], &byte, 1);
        EndSessionInOrder(RunTerminateAction);
    });
    struct sigaction action = {};
    action.sa_handler = OnSigTerm;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    // an interrupt (Ctrl+C in a terminal) ends the session the same way
    ::sigaction(SIGINT, &action, nullptr);
}

// ---------------------------------------------------------------------------

TqvAppWindowBaseForm::TqvAppWindowBaseForm(QWidget* AOwner) : TqvBaseForm(AOwner)
{
    setWindowFlags(Qt::Window);
}

void TqvAppWindowBaseForm::showEvent(QShowEvent* AEvent)
{
    TqvBaseForm::showEvent(AEvent);
    // its own taskbar button: no other window owns it
    if (QWindow* window = windowHandle())
        window->setTransientParent(nullptr);
}

#include "moc_qvBaseFrm.cpp"
