#include "UiTestSupport.h"
#include "qvApplicationEvents.h"
#include "qvBaseDM.h"
#include "qvBaseFram.h"
#include "qvBaseFrm.h"
#include "qvDialogAnswers.h"
#include "qvUIUtils.h"
#include "qvWindowMessages.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

#include <csignal>

#include <gtest/gtest.h>

namespace {

class TCountingForm : public TqvBaseForm {
public:
    using TqvBaseForm::TqvBaseForm;
    void BeginLocalize() override
    {
        ++Begins;
        TqvBaseForm::BeginLocalize();
    }
    void EndLocalize() override
    {
        ++Ends;
        TqvBaseForm::EndLocalize();
    }
    void DpiChanged(int AOld, int ANew) override
    {
        Changes << qMakePair(AOld, ANew);
        TqvBaseForm::DpiChanged(AOld, ANew);
    }
    void FontChanged() override { ++FontChanges; }
    void MouseWheelRedirected(QWidget* AControl) override { WheelTargets << AControl; }
    int Begins = 0;
    int Ends = 0;
    int FontChanges = 0;
    QList<QPair<int, int>> Changes;
    QList<QWidget*> WheelTargets;
};

// A form whose close path can refuse, as an editor with unsaved changes asks.
class TClosingForm : public TqvBaseForm {
public:
    TClosingForm(bool ARefuse, QStringList& ALog, const QString& AName) : FRefuse(ARefuse), FLog(ALog)
    {
        setObjectName(AName);
    }

protected:
    void closeEvent(QCloseEvent* AEvent) override
    {
        FLog << objectName();
        if (FRefuse)
            AEvent->ignore();
        else
            TqvBaseForm::closeEvent(AEvent);
    }

private:
    bool FRefuse;
    QStringList& FLog;
};

// Counts the bring-to-front messages a form receives.
class TMessageCounter : public QObject {
public:
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* AEvent) override
    {
        if (AEvent->type() == qvWindowMessages::BringCurrDialogToFront)
            ++Count;
        return false;
    }
};

void Activate(QWidget* AWindow)
{
    AWindow->show();
    AWindow->activateWindow();
    QApplication::setActiveWindow(AWindow);
    QApplication::processEvents();
}

} // namespace

TEST(qvBaseForm, IsLocalisedOnceWhenConstructionIsCompleteAndAgainOnRequest)
{
    std::unique_ptr<TCountingForm> created(TqvBaseForm::Create<TCountingForm>());
    EXPECT_EQ(created->Begins, 1);
    EXPECT_EQ(created->Ends, 1);
    created->show();
    EXPECT_EQ(created->Begins, 1);
    created->Localize(); // a language switch
    EXPECT_EQ(created->Begins, 2);
    EXPECT_EQ(created->Ends, 2);

    // made with new: localised before it first shows
    TCountingForm plain;
    EXPECT_EQ(plain.Begins, 0);
    plain.show();
    EXPECT_EQ(plain.Begins, 1);
    EXPECT_EQ(plain.Ends, 1);
    EXPECT_FALSE(plain.HasLocalizedInfo());
    EXPECT_TRUE(plain.IsEnglishUI());
}

TEST(qvBaseForm, ARepeatedRescaleIsDoneOnceAndTheFontFollows)
{
    TCountingForm form;
    form.AfterConstruction();
    // a form without translated texts shows English: 11 pixels at 96 pixels per inch
    EXPECT_EQ(form.font().pixelSize(), 11);
    const int fontChanges = form.FontChanges;
    form.ChangeScale(120, 96);
    form.ChangeScale(120, 96);
    EXPECT_EQ(form.Changes, (QList<QPair<int, int>>{{96, 120}}));
    EXPECT_EQ(form.font().pixelSize(), 14); // MulDiv(11, 120, 96)
    EXPECT_EQ(form.PixelsPerInch(), 120);
    EXPECT_EQ(form.FontChanges, fontChanges + 1);
    form.ChangeScale(96, 120);
    EXPECT_EQ(form.Changes.size(), 2);
    EXPECT_EQ(form.font().pixelSize(), 11);
    form.ChangeScale(96, 96); // nothing to do
    EXPECT_EQ(form.Changes.size(), 2);
}

TEST(qvBaseForm, FormsPlacedInsideARescaledFormFollowItOnceWithTheirFontInherited)
{
    TCountingForm top;
    top.AfterConstruction();
    auto* panel = new QWidget(&top);
    auto* page = new TCountingForm(panel); // a work page in the window's client panel
    page->setWindowFlags(Qt::Widget);
    auto* pane = new TCountingForm(page); // a form inside the page
    pane->setWindowFlags(Qt::Widget);
    auto* dialog = new TCountingForm(&top); // an owned window of its own
    top.ChangeScale(120, 96);
    for (TCountingForm* form : {page, pane}) {
        EXPECT_EQ(form->Changes, (QList<QPair<int, int>>{{96, 120}}));
        EXPECT_EQ(form->PixelsPerInch(), 120);
    }
    EXPECT_TRUE(dialog->Changes.isEmpty());
    EXPECT_EQ(dialog->PixelsPerInch(), 96);
    // the embedded forms' font is the window's, scaled once
    EXPECT_EQ(QFontInfo(page->font()).pixelSize(), top.font().pixelSize());
    // a page already at that scale is left alone; going back rescales it again
    page->ChangeScale(96, 120);
    EXPECT_EQ(pane->Changes.size(), 2);
    top.ChangeScale(96, 120);
    EXPECT_EQ(page->Changes.size(), 2);
    EXPECT_EQ(pane->Changes.size(), 2);
    EXPECT_EQ(page->PixelsPerInch(), 96);
}

TEST(qvBaseForm, ChangingTheProgramsPercentageRescalesTopLevelFormsOnly)
{
    TCountingForm top;
    QWidget host;
    auto* embedded = new TCountingForm(&host);
    embedded->setWindowFlags(Qt::Widget);
    top.show();
    host.show();

    TqvBaseForm::ChangeAppDpiPercent(TqvBaseForm::AppDpiPercent()); // same: nothing
    EXPECT_TRUE(top.Changes.isEmpty());

    const int before = TqvBaseForm::AppDpiPercent();
    TqvBaseForm::ChangeAppDpiPercent(125);
    EXPECT_EQ(TqvBaseForm::AppDpiPercent(), 125);
    EXPECT_EQ(top.Changes, (QList<QPair<int, int>>{{96, 120}}));
    EXPECT_EQ(top.DpiPercent(), 125);
    EXPECT_TRUE(embedded->Changes.isEmpty());
    EXPECT_EQ(TUIUtils::BusyDepth(), 0);

    // a form's own percentage: 100 asks to go back to the screen's pixels per inch
    top.ChangeDpiPercent(100);
    EXPECT_EQ(top.Changes.last(), qMakePair(120, top.OriginalPixelsPerInch()));
    TqvBaseForm::ChangeAppDpiPercent(before);
}

TEST(qvBaseForm, LimitsTheDefaultFontHeightAndKnowsExtraInstances)
{
    struct TCase {
        int MenuPixels, Height;
    } cases[] = {{9, -11}, {11, -11}, {12, -12}, {16, -12}};
    for (const TCase& c : cases) {
        TqvMultiLang::SetSystemMenuFontProvider([&] {
            QFont menu(QStringLiteral("Menu Sans"));
            menu.setPixelSize(c.MenuPixels);
            return menu;
        });
        EXPECT_EQ(TqvBaseForm::DefaultFontHeight96DPI(), c.Height) << c.MenuPixels;
    }
    TqvMultiLang::SetSystemMenuFontProvider(nullptr);

    // the class is TqvBaseForm: its instances are named after "qvBaseForm"
    struct TNameCase {
        const char* Name;
        bool Extra;
    } names[] = {
        {"qvBaseForm", false}, {"qvBaseForm_2", true}, {"qvBaseForm_10", true}, {"Other_2", false}, {"", false}};
    for (const TNameCase& c : names) {
        TqvBaseForm form;
        form.setObjectName(QString::fromLatin1(c.Name));
        EXPECT_EQ(form.IsExtraInstance(), c.Extra) << c.Name;
    }
}

TEST(qvBaseForm, ShowsModallyKnownToTheMonitor)
{
    TqvBaseForm form;
    QWidget* top = nullptr;
    TqvFunctionDialogAnswerer answerer;
    answerer.OnModalForm = [&](QDialog&, TModalResult& AResult) {
        top = TModalFormMonitor::Sole()->ShowingModalForm();
        AResult = mrYes;
        return true;
    };
    {
        TqvScopedDialogAnswerer scope(&answerer);
        EXPECT_EQ(form.ShowModal(), mrYes);
    }
    EXPECT_EQ(top, &form);
    EXPECT_EQ(TModalFormMonitor::Sole()->ShowingModalForm(), nullptr);

    // the real modal loop
    WhenModalShows([](QWidget* AModal) { static_cast<QDialog*>(AModal)->done(mrRetry); });
    EXPECT_EQ(form.ShowModal(), mrRetry);
    EXPECT_EQ(TModalFormMonitor::Sole()->ShowingModalFormStackSize(), 0);
}

TEST(qvBaseForm, ActivatingTheMainWindowWhileADialogIsOpenBringsTheDialogUp)
{
    TqvBaseForm main;
    TqvBaseForm other;
    TMessageCounter counter;
    main.installEventFilter(&counter);
    other.installEventFilter(&counter);
    TUIUtils::SetMainForm(&main);
    QWidget box;
    TModalFormMonitor* monitor = TModalFormMonitor::Sole();

    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&main, &activate); // no dialog: nothing
    QApplication::processEvents();
    EXPECT_EQ(counter.Count, 0);

    monitor->SetOwnerWndHandleOfShowingMessageBox(&box);
    QApplication::sendEvent(&main, &activate);
    QApplication::sendEvent(&other, &activate); // neither main window nor taskbar window
    QApplication::processEvents();
    EXPECT_EQ(counter.Count, 1);

    monitor->SetOwnerWndHandleOfShowingMessageBox(&main); // the box is the main window's own
    QApplication::sendEvent(&main, &activate);
    QApplication::processEvents();
    EXPECT_EQ(counter.Count, 1);

    TqvAppWindowBaseForm taskbar;
    taskbar.installEventFilter(&counter);
    monitor->SetOwnerWndHandleOfShowingMessageBox(&box);
    QApplication::sendEvent(&taskbar, &activate);
    QApplication::processEvents();
    EXPECT_EQ(counter.Count, 2);

    monitor->SetOwnerWndHandleOfShowingMessageBox(nullptr);
    TUIUtils::SetMainForm(nullptr);
}

TEST(qvBaseForm, ActionsOfAFrameFireOnlyWhileItsFormIsActive)
{
    TqvBaseForm formA;
    formA.setObjectName(QStringLiteral("A"));
    auto* frame = new TqvBaseFrame(&formA);
    int frameFired = 0, moduleFired = 0, handlerSeen = 0;
    auto* frameAction = new QAction(frame);
    frameAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+J")));
    QObject::connect(frameAction, &QAction::triggered, [&] { ++frameFired; });
    auto* module = new TqvBaseDataModule(&formA);
    auto* moduleAction = new QAction(module);
    moduleAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+M")));
    QObject::connect(moduleAction, &QAction::triggered, [&] { ++moduleFired; });
    // a window the form owns answers its own keys
    auto* owned = new QDialog(&formA);
    auto* ownedAction = new QAction(owned);
    ownedAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+J")));
    QObject::connect(ownedAction, &QAction::triggered, [&] { frameFired += 100; });

    TqvBaseForm formB;
    formB.setObjectName(QStringLiteral("B"));

    Activate(&formB);
    EXPECT_FALSE(formA.IsShortCut(QKeySequence(QStringLiteral("Ctrl+J"))));
    EXPECT_TRUE(formA.IsShortCut(QKeySequence(QStringLiteral("Ctrl+M")))); // not a control: always
    Activate(&formA);
    SendKey(&formA, Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(frameFired, 1);
    EXPECT_EQ(moduleFired, 1);

    frameAction->setEnabled(false);
    EXPECT_FALSE(formA.IsShortCut(QKeySequence(QStringLiteral("Ctrl+J"))));
    frameAction->setEnabled(true);

    // the form's own handler comes first and may take the key
    formA.OnShortCut = [&](QKeyEvent*, bool& AHandled) {
        ++handlerSeen;
        AHandled = true;
    };
    SendKey(&formA, Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(handlerSeen, 1);
    EXPECT_EQ(frameFired, 1);
}

TEST(qvBaseForm, EscapeClosesADialogButNotAFormEmbeddedInAnother)
{
    QWidget host; // a main window
    auto* page = new TqvBaseForm(&host);
    page->setWindowFlags(Qt::Widget);
    host.show();
    page->show();
    SendKey(page, Qt::Key_Escape);
    EXPECT_TRUE(page->isVisible());
    TqvBaseForm dialog;
    dialog.show();
    SendKey(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(qvBaseForm, AMinimisedOrHiddenFormComesBackInTheStateItLastHadOnScreen)
{
    struct TCase {
        const char* Name;
        bool Maximized;
        bool Hidden;
        // the window manager dropped the maximised state while the window was away
        bool StateForgotten;
    } cases[] = {
        {"maximised, minimised", true, false, false},
        {"maximised, hidden", true, true, false},
        {"maximised, minimised, the state forgotten", true, false, true},
        {"normal, minimised", false, false, false},
        {"normal, hidden", false, true, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TqvBaseForm form;
        form.resize(300, 200);
        if (c.Maximized)
            form.showMaximized();
        else
            form.showNormal();
        QApplication::processEvents();
        EXPECT_EQ(form.RestoredWindowState(), c.Maximized ? Qt::WindowMaximized : Qt::WindowNoState);
        form.showMinimized();
        if (c.Hidden)
            form.hide();
        QApplication::processEvents();
        if (c.StateForgotten)
            form.setWindowState(c.Hidden ? Qt::WindowNoState : Qt::WindowMinimized);
        form.ShowRestored();
        QApplication::processEvents();
        EXPECT_TRUE(form.isVisible());
        EXPECT_FALSE(form.isMinimized());
        EXPECT_EQ(form.isMaximized(), c.Maximized);
    }
    // the program's way of showing a window keeps a maximised one maximised
    QWidget window;
    window.showMaximized();
    window.showMinimized();
    QApplication::processEvents();
    TUIUtils::ShowForm(&window);
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isMaximized());
}

// A window manager that withdraws a hidden window may say it is no longer
// minimised, in no state at all; the toolkit then shows the hidden form a
// (spontaneous) show event. The form keeps the state it last had on screen.
TEST(qvBaseForm, AHiddenFormKeepsItsStateWhateverTheWindowManagerSaysMeanwhile)
{
    for (const bool maximized : {true, false}) {
        SCOPED_TRACE(maximized ? "maximised" : "normal");
        TqvBaseForm form;
        form.resize(300, 200);
        if (maximized)
            form.showMaximized();
        else
            form.showNormal();
        QApplication::processEvents();
        form.showMinimized();
        form.hide();
        QApplication::processEvents();
        // the window manager's word, as the platform passes it on
        form.windowHandle()->setWindowStates(Qt::WindowNoState);
        QElapsedTimer waited;
        waited.start();
        while (form.windowState().testFlag(Qt::WindowMinimized) && waited.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        ASSERT_FALSE(form.windowState().testFlag(Qt::WindowMinimized)) << "the platform's word arrived";
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.RestoredWindowState(), maximized ? Qt::WindowMaximized : Qt::WindowNoState);
        form.ShowRestored();
        QApplication::processEvents();
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.isMaximized(), maximized);
    }
}

// A window manager may answer the program's minimise with a word on the way:
// the window in no state at all, then minimised (one rewrites the window's
// states when the program marks the window iconic; the program hears the
// rewritten list or the final one, as timing goes). The form that the
// program minimised keeps the state it had on screen.
TEST(qvBaseForm, AFormTheProgramMinimisesKeepsItsStateWhateverTheWindowManagerSaysOnTheWay)
{
    const auto report = [](TqvBaseForm& AForm, Qt::WindowStates AStates) {
        AForm.windowHandle()->setWindowStates(AStates);
        const bool minimized = AStates.testFlag(Qt::WindowMinimized);
        QElapsedTimer waited;
        waited.start();
        while (AForm.isMinimized() != minimized && waited.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        ASSERT_EQ(AForm.isMinimized(), minimized) << "the platform's word arrived";
    };
    for (const bool maximized : {true, false}) {
        SCOPED_TRACE(maximized ? "maximised" : "normal");
        const Qt::WindowStates onScreen = maximized ? Qt::WindowMaximized : Qt::WindowNoState;
        TqvBaseForm form;
        form.resize(300, 200);
        form.setWindowState(onScreen);
        form.show();
        QApplication::processEvents();
        for (int cycle = 1; cycle <= 2; ++cycle) {
            SCOPED_TRACE(cycle);
            form.showMinimized();
            report(form, Qt::WindowNoState);
            report(form, Qt::WindowMinimized | onScreen);
            EXPECT_EQ(form.RestoredWindowState(), onScreen);
            form.ShowRestored();
            QApplication::processEvents();
            EXPECT_FALSE(form.isMinimized());
            EXPECT_EQ(form.isMaximized(), maximized);
        }
    }
}

TEST(qvBaseForm, ThePercentageChosenAfterStartWaitsForTheNextStart)
{
    const int start = TqvBaseForm::StartDpiPercent();
    const int before = TqvBaseForm::AppDpiPercent();
    const QByteArray factor = qgetenv("QT_SCALE_FACTOR");
    TqvBaseForm::SetInitialAppDpiPercent(150); // the application object exists already
    EXPECT_EQ(TqvBaseForm::AppDpiPercent(), 150);
    EXPECT_EQ(TqvBaseForm::StartDpiPercent(), start);
    EXPECT_EQ(qgetenv("QT_SCALE_FACTOR"), factor);
    TqvBaseForm form;
    EXPECT_EQ(form.PixelsPerInch(), 96);
    EXPECT_EQ(form.DpiPercent(), 150);
    TqvBaseForm::SetInitialAppDpiPercent(before);
}

TEST(qvBaseForm, WheelEventsOverOtherControlsAreReported)
{
    TCountingForm form;
    auto* tree = new QTreeWidget(&form);
    form.show();
    QWheelEvent wheel(QPointF(5, 5), tree->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(tree->viewport(), &wheel);
    QApplication::processEvents();
    ASSERT_FALSE(form.WheelTargets.isEmpty());
    EXPECT_EQ(form.WheelTargets.first(), tree->viewport());
}

TEST(qvBaseForm, TheEndOfTheSessionClosesEveryFormThroughItsClosePathMainWindowLast)
{
    QStringList log;
    {
        TClosingForm main(false, log, QStringLiteral("main"));
        TClosingForm editor(true, log, QStringLiteral("editor"));
        TUIUtils::SetMainForm(&main);
        main.show();
        editor.show();
        EXPECT_FALSE(TqvBaseForm::QueryEndSession()); // the editor asked and the user cancelled
        EXPECT_EQ(log, QStringList({"editor"}));
        EXPECT_TRUE(main.isVisible());
        TUIUtils::SetMainForm(nullptr);
    }
    log.clear();
    {
        TClosingForm main(false, log, QStringLiteral("main"));
        TClosingForm editor(false, log, QStringLiteral("editor"));
        TUIUtils::SetMainForm(&main);
        main.show();
        editor.show();
        EXPECT_TRUE(TqvBaseForm::QueryEndSession());
        EXPECT_EQ(log, QStringList({"editor", "main"}));
        EXPECT_FALSE(main.isVisible());
        EXPECT_FALSE(editor.isVisible());
        TUIUtils::SetMainForm(nullptr);
    }
}

TEST(qvBaseForm, SigTermRunsTheClosePathBeforeEnding)
{
    QStringList log;
    bool terminated = false;
    TqvBaseForm::SetTerminateAction([&] { terminated = true; });
    TqvBaseForm::InstallEndSessionHandlers();
    TClosingForm main(false, log, QStringLiteral("main"));
    TUIUtils::SetMainForm(&main);
    main.show();
    ::raise(SIGTERM);
    for (int i = 0; i < 1000 && !terminated; ++i)
        QApplication::processEvents();
    EXPECT_TRUE(terminated);
    EXPECT_EQ(log, QStringList({"main"}));
    TUIUtils::SetMainForm(nullptr);
    TqvBaseForm::SetTerminateAction(nullptr);
}

// The end of the session (SIGTERM) reaches the program while a modal form
// waits for an answer in the middle of some work that an event started (the
// password prompt of a file being opened): the form is closed (the prompt
// cancelled) and the work goes on to its end, cancelled, closing a form it
// shows meanwhile too and running events itself (a busy box); only once it
// has returned does the main window close and the program end, so nothing
// the work still runs on goes under its feet.
TEST(qvBaseForm, SigTermAtAModalFormEndsTheProgramOnlyOnceTheWorkThatShowedItReturned)
{
    QStringList log;
    bool terminated = false;
    TqvBaseForm::SetTerminateAction([&] {
        log << QStringLiteral("terminated");
        terminated = true;
    });
    TqvBaseForm::InstallEndSessionHandlers();
    TqvScopedDialogAnswerer realForms(nullptr);
    TClosingForm main(false, log, QStringLiteral("main"));
    TUIUtils::SetMainForm(&main);
    main.show();
    QTimer::singleShot(0, &main, [&] {
        TClosingForm prompt(false, log, QStringLiteral("prompt"));
        QTimer::singleShot(0, &prompt, [] { ::raise(SIGTERM); });
        EXPECT_EQ(prompt.exec(), QDialog::Rejected);
        log << QStringLiteral("the work went on");
        TClosingForm next(false, log, QStringLiteral("next"));
        // (a program that ended already would leave it to nobody)
        QTimer::singleShot(0, &next, [&] {
            if (terminated)
                next.reject();
        });
        EXPECT_EQ(next.exec(), QDialog::Rejected);
        // Events the work runs itself, for as long as a timer takes to go
        // off a few times.
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(25);
        while (ticks < 4 && !terminated)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        log << QStringLiteral("the work returned");
    });
    QElapsedTimer waited;
    waited.start();
    while (!terminated && waited.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(log, QStringList({"prompt", "the work went on", "next", "the work returned", "main", "terminated"}));
    EXPECT_FALSE(main.isVisible());
    TUIUtils::SetMainForm(nullptr);
    TqvBaseForm::SetTerminateAction(nullptr);
}

// ---------------------------------------------------------------------------

namespace {

class TCountingFrame : public TqvBaseFrame {
public:
    using TqvBaseFrame::TqvBaseFrame;
    void ScaleChanged(int AOld, int ANew) override
    {
        Changes << qMakePair(AOld, ANew);
        TqvBaseFrame::ScaleChanged(AOld, ANew);
    }
    QList<QPair<int, int>> Changes;
};

// A frame whose content is a column of fixed-height parts.
TqvBaseFrame* ColumnFrame(int AParts, int APartHeight)
{
    auto* frame = new TqvBaseFrame;
    for (int i = 0; i < AParts; ++i) {
        auto* part = new QWidget(frame);
        part->setGeometry(0, i * APartHeight, 100, APartHeight);
    }
    return frame;
}

} // namespace

TEST(qvBaseFrame, TakesTheScaleOfTheFormItIsPlacedOnOnce)
{
    TCountingFrame frame;
    EXPECT_EQ(frame.PixelsPerInch(), 96);
    TqvBaseForm form1, form2;
    form1.ChangeScale(144, 96);
    form2.ChangeScale(144, 96);
    frame.setParent(&form1);
    EXPECT_EQ(frame.Changes, (QList<QPair<int, int>>{{96, 144}}));
    EXPECT_EQ(frame.PixelsPerInch(), 144);
    frame.setParent(&form2);
    EXPECT_EQ(frame.Changes.size(), 1);
    frame.setParent(nullptr);
}

TEST(qvBaseFrame, IsLocalisedWhenConstructionIsComplete)
{
    struct TFrame : TqvBaseFrame {
        void EndLocalize() override
        {
            ++Ends;
            TqvBaseFrame::EndLocalize();
        }
        int Ends = 0;
    };
    std::unique_ptr<TFrame> frame(TqvBaseFrame::Create<TFrame>());
    EXPECT_EQ(frame->Ends, 1);
    frame->show();
    EXPECT_EQ(frame->Ends, 1);
}

TEST(qvScrollingContainer, ScrollsContentHigherThanItself)
{
    TqvScrollingWinControlContainer container;
    container.resize(200, 300);
    TqvBaseFrame* frame = ColumnFrame(9, 100); // 900 high
    container.SetControl(frame);
    container.show();
    QApplication::processEvents();
    QScrollBar* bar = container.ScrollBar();
    EXPECT_EQ(container.GetActualRange(), 900);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->maximum(), 900 - 301 + 1); // the last page starts at range - client height
    EXPECT_EQ(bar->pageStep(), 270);
    EXPECT_EQ(bar->singleStep(), 27);
    EXPECT_EQ(frame->Container(), &container);

    bar->setValue(250);
    EXPECT_EQ(container.GetCurrPosition(), 250);
    EXPECT_EQ(frame->y(), -250);
    container.ScrollBy(10000); // a drag past the end stops at the last page
    EXPECT_EQ(container.GetCurrPosition(), 600);
    container.ScrollBy(-10000);
    EXPECT_EQ(container.GetCurrPosition(), 0);
    EXPECT_EQ(frame->width(), container.width() - bar->width());
}

TEST(qvScrollingContainer, ContentThatFitsNeedsNoBarAndInvisiblePartsDoNotCount)
{
    TqvScrollingWinControlContainer container;
    container.resize(200, 300);
    TqvBaseFrame* frame = ColumnFrame(2, 100);
    auto* hidden = new QWidget(frame);
    hidden->setGeometry(0, 250, 100, 400);
    hidden->hide();
    container.SetControl(frame);
    container.show();
    QApplication::processEvents();
    EXPECT_EQ(container.GetActualRange(), 200);
    EXPECT_EQ(container.ScrollBar()->maximum(), 0);
    EXPECT_FALSE(container.ScrollBar()->isVisible());
    hidden->show();
    container.UpdateScrollRange();
    EXPECT_EQ(container.GetActualRange(), 650);
    EXPECT_TRUE(container.ScrollBar()->isVisible());
}

TEST(qvScrollingContainer, WhicheverIsDestroyedFirstDetachesTheOther)
{
    {
        TqvScrollingWinControlContainer container;
        TqvBaseFrame* frame = ColumnFrame(1, 10);
        container.SetControl(frame);
        delete frame;
        EXPECT_EQ(container.Control(), nullptr);
    }
    {
        auto* container = new TqvScrollingWinControlContainer;
        TqvBaseFrame frame;
        container->SetControl(&frame);
        frame.setParent(nullptr); // keep the frame alive past the container
        delete container;
        EXPECT_EQ(frame.Container(), nullptr);
    }
}
