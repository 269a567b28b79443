/*
 * Runs the message forms, message boxes, common dialogs and the modal form monitor without a user.
 * A dialog gets its answer in one of two ways: a callback on an answerer installed through
 * TqvScopedDialogAnswerer, or a step given to WhenModalShows that acts on the window itself.
 * Either has to be in place before the call that shows the dialog, because that call comes back
 * with the answer. What holds only while a dialog is up is copied into locals inside the callback
 * and checked afterwards. The monitor is one shared object, so the tests that register windows by
 * hand take them out again.
 */
#include "Exception.h"
#include "UiTestSupport.h"
#include "qvApplicationEvents.h"
#include "qvDialogAnswers.h"
#include "qvDialogFactory.h"
#include "qvDialogs.h"
#include "qvMsgBoxUtils.h"
#include "qvUIUtils.h"
#include "qvUtils.h"

#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include "TestSupport.h"

using B = TMsgDlgBtn;

namespace {

// Works a message form the way its timer would, without waiting.
struct TAutoRunAnswerer : TqvFunctionDialogAnswerer {
    // AMaxTicks limits the runs, so a procedure that keeps asking for a retry ends the loop with
    // the form still at mrNone instead of hanging the test.
    TAutoRunAnswerer(int AMaxTicks = 10)
    {
        // The callback keeps this, so the answerer must stay where it was constructed while it is
        // installed; a copy would still write into the original's fields.
        OnModalForm = [this, AMaxTicks](QDialog& AForm, TModalResult& AResult) {
            // A cast to a reference throws std::bad_cast when some other dialog arrives, so a
            // wrong form cannot pass unnoticed.
            auto& form = dynamic_cast<TqvMessageForm&>(AForm);
            Form = &form;
            HasCloseBox = form.windowFlags().testFlag(Qt::WindowCloseButtonHint);
            for (int i = 0; i < AMaxTicks && form.ModalResult() == mrNone; ++i) {
                form.DoAutoExec();
                // Read after the run, so each entry is the wait in milliseconds that holds once
                // that run is over, the closing run included; -1 stands for a form without a
                // timer.
                Intervals << (form.Timer() ? form.Timer()->interval() : -1);
            }
            // Copied even when it is still mrNone. Together with the true below, this lets the
            // caller see a form that nothing closed.
            AResult = form.ModalResult();
            return true;
        };
    }
    TqvMessageForm* Form = nullptr;
    // Starts as true so that a test expecting false passes only if the callback really looked at
    // the window flags.
    bool HasCloseBox = true;
    QList<int> Intervals;
};

} // namespace

// Three runs: the first asks for 0 seconds and gets 1000 ms, the second asks for 5 and gets 5000,
// the third stops retrying and the form closes with mrOk. The last interval is still recorded,
// hence three entries.
TEST(qvMessageForm, AutoRunClosesWithOKWhenTheProcedureStopsRetrying)
{
    TAutoRunAnswerer answerer;
    TqvScopedDialogAnswerer scope(&answerer);
    int calls = 0;
    const TModalResult result =
        MessageDlgWithAutoExec(nullptr, QStringLiteral("Reconnecting..."), TMsgDlgType::mtInformation,
                               [&](TqvMessageForm* ASender, bool& ARetry, int& AWaitSeconds) {
                                   EXPECT_TRUE(ASender != nullptr);
                                   EXPECT_EQ(AWaitSeconds, 1); // every run starts with one second
                                   ++calls;
                                   // True for runs 1 and 2, false for run 3, well inside the ten
                                   // runs the answerer allows.
                                   ARetry = calls < 3;
                                   AWaitSeconds = calls == 1 ? 0 : 5; // 0 is raised to 1 second
                               },
                               {});
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(answerer.Intervals, QList<int>({1000, 5000, 5000}));
    EXPECT_FALSE(answerer.HasCloseBox); // no buttons and a procedure: the user cannot close it
}

// Two ways a run can end other than by a plain stop: the procedure picks the result itself, or it
// throws.
TEST(qvMessageForm, AutoRunKeepsAResultTheProcedureSetAndErrorsLeaveItRunning)
{
    {
        TAutoRunAnswerer answerer;
        TqvScopedDialogAnswerer scope(&answerer);
        const TModalResult result = MessageDlgWithAutoExec(nullptr, QStringLiteral("x"), TMsgDlgType::mtWarning,
                                                           [](TqvMessageForm* ASender, bool& ARetry, int&) {
                                                               // Stopping the retries would by itself give mrOk, as
                                                               // in the test above. The mrAbort set here has to
                                                               // survive that.
                                                               ARetry = false;
                                                               ASender->SetModalResult(mrAbort);
                                                           },
                                                           {B::mbAbort});
        EXPECT_EQ(result, mrAbort);
        // With a button to press, the close box stays, unlike the form without buttons in the test
        // above.
        EXPECT_TRUE(answerer.HasCloseBox);
    }
    {
        QStringList reported;
        // Errors of the procedure go to this handler and do not come out of
        // MessageDlgWithAutoExec, so the list is the one place where the test can see them.
        TUIUtils::SetExceptionHandler([&](std::exception_ptr AError) {
            try {
                // An exception_ptr cannot be looked into directly; it is thrown again to reach the
                // message.
                std::rethrow_exception(AError);
            } catch (const Exception& e) {
                reported << e.Message();
            }
        });
        // No run here closes the form, so the limit of three is what ends the loop.
        TAutoRunAnswerer answerer(3);
        TqvScopedDialogAnswerer scope(&answerer);
        int calls = 0;
        const TModalResult result = MessageDlgWithAutoExec(nullptr, QStringLiteral("x"), TMsgDlgType::mtWarning,
                                                           [&](TqvMessageForm*, bool&, int& AWaitSeconds) {
                                                               ++calls;
                                                               // Set before the throw and still obeyed: 2 seconds
                                                               // become an interval of 2000 ms after each failed
                                                               // run.
                                                               AWaitSeconds = 2;
                                                               throw Exception(QStringLiteral("server down"));
                                                           },
                                                           {});
        // The handler refers to the local list, so it has to go before this block ends; a later
        // error would otherwise write into a destroyed object.
        TUIUtils::SetExceptionHandler(nullptr);
        EXPECT_EQ(result, mrNone); // still open after three failed runs
        EXPECT_EQ(calls, 3);
        EXPECT_EQ(answerer.Intervals, QList<int>({2000, 2000, 2000}));
        EXPECT_EQ(reported.size(), 3);
        EXPECT_EQ(reported.value(0), QStringLiteral("server down"));
    }
}

// The table shows the choice. OK, Yes or, in the last row, Retry is the default; the cancel button
// is Cancel if present, else No, else a lone OK, which then plays both parts. Abort, Retry and
// Ignore have no cancel button.
TEST(qvMessageForm, ChoosesDefaultAndCancelButtonsAndPlacesThem)
{
    // Default and Cancel are object names of buttons; nullptr means the form must have no cancel
    // button.
    struct TCase {
        TMsgDlgButtons Buttons;
        const char* Default;
        const char* Cancel;
    } cases[] = {
        {{B::mbOK}, "OK", "OK"},
        {{B::mbYes, B::mbNo}, "Yes", "No"},
        {{B::mbYes, B::mbNo, B::mbCancel}, "Yes", "Cancel"},
        {{B::mbAbort, B::mbRetry, B::mbIgnore}, "Retry", nullptr},
    };
    for (const TCase& c : cases) {
        // The form is created without an owner, so the unique_ptr is what deletes it at the end of
        // each pass.
        std::unique_ptr<TqvMessageForm> form(
            CreateMessageDialog(nullptr, QStringLiteral("Message"), TMsgDlgType::mtConfirmation, false, c.Buttons));
        QPushButton* def = nullptr;
        for (QPushButton* b : form->Buttons())
            if (b->isDefault())
                def = b;
        // An assertion that ends the test, because the next line dereferences the pointer.
        ASSERT_TRUE(def != nullptr);
        EXPECT_EQ(def->objectName(), QString::fromLatin1(c.Default));
        // A missing button is turned into a string on both sides, so one comparison serves the
        // rows with and without a cancel button.
        EXPECT_EQ(form->CancelButton() ? form->CancelButton()->objectName() : QString(),
                  QString::fromLatin1(c.Cancel ? c.Cancel : ""));
    }

    std::unique_ptr<TqvMessageForm> ok(
        CreateMessageDialog(nullptr, QStringLiteral("Done"), TMsgDlgType::mtInformation, false, {B::mbOK}));
    // The short text leaves the form at 300 pixels, and the single button is centred in that: a
    // button 80 wide would sit at x = 110.
    EXPECT_EQ(ok->width(), 300);
    QPushButton* button = ok->Button(B::mbOK);
    EXPECT_EQ(button->x(), (300 - button->width()) / 2);
    EXPECT_EQ(ok->findChild<QLabel*>(QStringLiteral("Image"))->size(), QSize(32, 32));
    EXPECT_EQ(ok->Message()->text(), QStringLiteral("Done"));
    EXPECT_TRUE(ok->findChild<QLabel*>(QStringLiteral("Image")) != nullptr);
    std::unique_ptr<TqvMessageForm> custom(
        CreateMessageDialog(nullptr, QStringLiteral("Done"), TMsgDlgType::mtCustom, false, {B::mbOK}));
    // A custom message has no picture, so the label is not created at all rather than left blank.
    EXPECT_TRUE(custom->findChild<QLabel*>(QStringLiteral("Image")) == nullptr);
}

// Compares the same form with and without the check box, then sends the flag through the utility
// in both directions.
TEST(qvMessageForm, TheCheckBoxStartsAsGivenAndItsStateComesBack)
{
    std::unique_ptr<TqvMessageForm> plain(
        CreateMessageDialog(nullptr, QStringLiteral("Message"), TMsgDlgType::mtWarning, false, {B::mbOK}));
    std::unique_ptr<TqvMessageForm> checked(
        CreateMessageDialog(nullptr, QStringLiteral("Message"), TMsgDlgType::mtWarning, true, {B::mbOK}));
    // The check box makes the form 33 pixels taller but moves the button down by 29, so the other
    // 4 end up below the button. Change both numbers together if the layout changes.
    EXPECT_EQ(checked->height(), plain->height() + 33);
    EXPECT_EQ(checked->Button(B::mbOK)->y(), plain->Button(B::mbOK)->y() + 29);
    ASSERT_TRUE(checked->DontShowAgain() != nullptr);
    EXPECT_EQ(checked->DontShowAgain()->objectName(), QStringLiteral("DontShowAgain"));
    EXPECT_EQ(checked->DontShowAgain()->text(), QStringLiteral("&Don't show this dialog again"));
    EXPECT_TRUE(plain->DontShowAgain() == nullptr);

    // Both start values are needed: a box that always opened unticked, or a flag that always came
    // back true, would pass one round and fail the other.
    for (bool start : {false, true}) {
        TqvFunctionDialogAnswerer answerer;
        // Starts as the opposite of what is expected, so the check below fails if the callback
        // does not run.
        bool seen = !start;
        answerer.OnModalForm = [&](QDialog& AForm, TModalResult& AResult) {
            QCheckBox* box = AForm.findChild<QCheckBox*>(QStringLiteral("DontShowAgain"));
            seen = box->isChecked();
            // Flips the box, so with start false the box is ticked and dontShow must come back
            // true.
            box->setChecked(!box->isChecked());
            // The state of the box has to come back with a No as well, not just with an agreeing
            // answer.
            AResult = mrNo;
            return true;
        };
        TqvScopedDialogAnswerer scope(&answerer);
        // Passed by reference and used both ways: it sets the box before showing and receives its
        // state afterwards.
        bool dontShow = start;
        EXPECT_EQ(TMsgBoxWithDontShowAgainOptionUtils::ShowYesNoCancel(QStringLiteral("Delete?"), dontShow),
                  TMsgBoxResult::mbrNo);
        EXPECT_EQ(seen, start);
        EXPECT_EQ(dontShow, !start);
    }
}

// Escape and the close box give the result of the cancel button, be it Cancel, No or OK. They
// differ when there is none: closing gives mrCancel, while Escape does nothing.
TEST(qvMessageForm, KeysAndTheCloseBoxAnswerThroughTheCancelButton)
{
    struct TCase {
        TMsgDlgButtons Buttons;
        bool CloseBox; // else Escape
        TModalResult Result;
    } cases[] = {
        {{B::mbYes, B::mbNo, B::mbCancel}, false, mrCancel},
        {{B::mbYes, B::mbNo}, false, mrNo},
        {{B::mbOK}, false, mrOk},
        {{B::mbYes, B::mbNo}, true, mrNo},
        {{B::mbAbort, B::mbRetry, B::mbIgnore}, true, mrCancel},
    };
    for (const TCase& c : cases) {
        // Queued before the call below, which blocks until the form is answered. The lambda may
        // hold the loop variable by reference because it runs within the same pass.
        WhenModalShows([&](QWidget* AModal) {
            if (c.CloseBox)
                AModal->close();
            else
                SendKey(AModal, Qt::Key_Escape);
        });
        // The button bits are added to a failure message, since the rows are otherwise hard to
        // tell apart.
        EXPECT_EQ(MessageDlgEx(nullptr, QStringLiteral("Question"), TMsgDlgType::mtConfirmation, nullptr, QString(),
                               QString(), nullptr, -1, -1, c.Buttons),
                  c.Result)
            << c.Buttons.Bits();
    }
    // Escape without a cancel button leaves the dialog open; Enter presses the default
    WhenModalShows([](QWidget* AModal) {
        SendKey(AModal, Qt::Key_Escape);
        EXPECT_TRUE(AModal->isVisible());
        // This click is what ends the blocking call, and it has to come after the visibility
        // check. The plain cast relies on the window being the form of the call below.
        static_cast<TqvMessageForm*>(AModal)->Button(B::mbRetry)->click();
    });
    EXPECT_EQ(MessageDlgEx(nullptr, QStringLiteral("Question"), TMsgDlgType::mtError, nullptr, QString(), QString(),
                           nullptr, -1, -1, {B::mbAbort, B::mbRetry, B::mbIgnore}),
              mrRetry);
}

// The form is not shown here; the key goes straight to it and the result is read from the
// clipboard.
TEST(qvMessageForm, CtrlCCopiesCaptionMessageAndButtons)
{
    // The application name belongs to the whole process, so it is kept and put back as soon as the
    // form exists. The form must therefore take its caption while it is being created.
    const QString name = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("Main Window - Organizer"));
    std::unique_ptr<TqvMessageForm> form(CreateMessageDialog(nullptr, QStringLiteral("Save the changes?"),
                                                             TMsgDlgType::mtConfirmation, false, {B::mbYes, B::mbNo}));
    QCoreApplication::setApplicationName(name);
    // Of "Main Window - Organizer" just the part after the dash becomes the caption.
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Organizer"));
    SendKey(form.get(), Qt::Key_C, Qt::ControlModifier);
    // The copied text is compared character for character: 27 dashes, Windows line ends, and three
    // spaces after each button caption, the last one included.
    const QString divider = QString(27, QLatin1Char('-')) + QStringLiteral("\r\n");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), divider + QStringLiteral("Organizer\r\n") + divider +
                                                        QStringLiteral("Save the changes?\r\n") + divider +
                                                        QStringLiteral("Yes   No   \r\n") + divider);
}

// ShowModal has to register the form before the answerer is asked and take it out again before it
// returns.
TEST(qvMessageForm, IsKnownToTheMonitorWhileShowing)
{
    TModalFormMonitor* monitor = TModalFormMonitor::Sole();
    QWidget* top = nullptr;
    int stack = 0;
    TqvFunctionDialogAnswerer answerer;
    answerer.OnModalForm = [&](QDialog&, TModalResult& AResult) {
        // Both values exist just for the time of the callback, so they are saved here and compared
        // later.
        top = monitor->ShowingModalForm();
        stack = monitor->ShowingModalFormStackSize();
        AResult = mrOk;
        return true;
    };
    TqvScopedDialogAnswerer scope(&answerer);
    std::unique_ptr<TqvMessageForm> form(
        CreateMessageDialog(nullptr, QStringLiteral("x"), TMsgDlgType::mtInformation, false, {B::mbOK}));
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_EQ(top, form.get());
    // A count of exactly 1 also depends on earlier tests having left the shared monitor empty.
    EXPECT_EQ(stack, 1);
    EXPECT_EQ(monitor->ShowingModalFormStackSize(), 0);
}

// The list goes from a, b, c to a, c when b is removed, so c stays on top; taking out c then
// uncovers a. Removing simply the last entry would drop the wrong form.
TEST(ModalFormMonitor, RemovesTheFormThatClosedNotTheTop)
{
    TModalFormMonitor* monitor = TModalFormMonitor::Sole();
    // None of these is ever shown: the monitor goes by what it is told, not by visibility.
    QWidget a, b, c;
    monitor->AddShowingModalForm(&a);
    monitor->AddShowingModalForm(&b);
    monitor->AddShowingModalForm(&c);
    monitor->RemoveShowingModalForm(&b); // closed out of order
    EXPECT_EQ(monitor->ShowingModalForm(), &c);
    monitor->RemoveShowingModalForm(&c);
    EXPECT_EQ(monitor->ShowingModalForm(), &a);
    {
        QWidget gone;
        // Goes on top of a and is destroyed at the end of the block. The monitor must drop it by
        // itself, or it would hand out a dangling pointer.
        monitor->AddShowingModalForm(&gone);
    } // freed without being removed
    EXPECT_EQ(monitor->ShowingModalForm(), &a);
    // Removes the last entry, so the shared monitor is empty again for the tests that follow.
    monitor->RemoveShowingModalForm(&a);
    EXPECT_EQ(monitor->ShowingModalForm(), nullptr);
    EXPECT_EQ(monitor->ShowingModalFormStackSize(), 0);
}

TEST(ModalFormMonitor, KnowsTheCurrentDialogWindowAndItsOwners)
{
    TModalFormMonitor* monitor = TModalFormMonitor::Sole();
    QWidget main;
    QWidget child(&main);
    QWidget other;
    // A precondition: an entry left over from another test would make the checks below
    // meaningless.
    EXPECT_FALSE(monitor->HasCurrDialogWindow());
    // Naming an owner is enough to count as a current dialog window; no box has to be on screen.
    monitor->SetOwnerWndHandleOfShowingMessageBox(&main);
    EXPECT_TRUE(monitor->HasCurrDialogWindow());
    // The owner counts as its own ancestor, while a window outside the chain does not.
    EXPECT_TRUE(monitor->IsAncestorOfCurrDialogWindow(&main));
    EXPECT_FALSE(monitor->IsAncestorOfCurrDialogWindow(&other));
    monitor->SetOwnerWndHandleOfShowingMessageBox(&child);
    EXPECT_TRUE(monitor->IsAncestorOfCurrDialogWindow(&main)); // the owner's owner
    // Cleared so that the next part depends on the common dialog alone, and so that the monitor
    // does not keep a pointer to a local widget.
    monitor->SetOwnerWndHandleOfShowingMessageBox(nullptr);

    // a common dialog counts even without any modal form registered
    TqvFunctionDialogAnswerer answerer;
    bool during = false, showing = false;
    answerer.OnCommonDialog = [&](TqvCommonDialog& ADialog, bool& AAccepted) {
        during = monitor->HasCurrDialogWindow();
        // Compares addresses: the monitor must report this very dialog, not just some dialog.
        showing = monitor->ShowingDialog() == &ADialog;
        // Refusing makes Execute return false. The last check then shows that a refused dialog is
        // unregistered too.
        AAccepted = false;
        return true;
    };
    TqvScopedDialogAnswerer scope(&answerer);
    TqvColorDialog dialog;
    EXPECT_FALSE(dialog.Execute());
    EXPECT_TRUE(during);
    EXPECT_TRUE(showing);
    EXPECT_FALSE(monitor->HasShowingDialog());
}

// Five boxes are asked for in turn; the callback stores each request, and the checks at the end go
// through them by index.
TEST(MsgBoxUtils, AsksWithTheRightButtonsDefaultsAndOwner)
{
    QList<TqvMessageBoxRequest> requests;
    // Sampled inside the callback, because the monitor knows the owner of a box just while that
    // box is showing.
    QList<bool> ownerKnown;
    // The callback holds this by reference, so it is set before a call and stays in force for the
    // later ones until it is changed.
    TModalResult answer = mrNone;
    TqvFunctionDialogAnswerer answerer;
    answerer.OnMessageBox = [&](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
        // Stores a copy, so the requests can still be examined after the calls have returned.
        requests << ARequest;
        ownerKnown << TModalFormMonitor::Sole()->HasShowingMessageBox();
        AResult = answer;
        return true;
    };
    TqvScopedDialogAnswerer scope(&answerer);
    QWidget owner;

    answer = mrCancel;
    EXPECT_EQ(TMsgBoxUtils::ShowYesNoCancel(QStringLiteral("Save?"), TMsgBoxResult::mbrCancel, &owner),
              TMsgBoxResult::mbrCancel);
    answer = mrNo;
    EXPECT_FALSE(TMsgBoxUtils::ShowYesNo(QStringLiteral("Sure?"), TMsgBoxResult::mbrNo, &owner));
    answer = mrRetry;
    EXPECT_TRUE(TMsgBoxUtils::ShowRetryCancel(QStringLiteral("Again?"), TMsgBoxResult::mbrRetry, &owner));
    // The answer is still mrRetry from the call before, which a Yes, No and Cancel box cannot
    // give, so it is turned into mbrNone.
    EXPECT_EQ(TMsgBoxUtils::ShowYesNoCancel(QStringLiteral("Odd"), TMsgBoxResult::mbrNone, &owner),
              TMsgBoxResult::mbrNone); // an answer the box does not offer
    TMsgBoxUtils::ShowInfo(QStringLiteral("Done"), nullptr, {TMsgBoxStyle::mbsTaskModal, TMsgBoxStyle::mbsTopMost});

    // Ends the test on a wrong count, since the indexes below would run past the end.
    ASSERT_EQ(requests.size(), 5);
    EXPECT_EQ(requests[0].Buttons, QList<B>({B::mbYes, B::mbNo, B::mbCancel}));
    EXPECT_EQ(requests[0].DefaultButton, B::mbCancel);
    EXPECT_EQ(requests[0].Owner, &owner);
    EXPECT_EQ(requests[0].Icon, TqvMessageBoxRequest::TIcon::None);
    EXPECT_EQ(requests[1].DefaultButton, B::mbNo);
    EXPECT_EQ(requests[2].Buttons, QList<B>({B::mbRetry, B::mbCancel}));
    // With mbrNone as the wanted default, the first button, Yes, is taken.
    EXPECT_EQ(requests[3].DefaultButton, B::mbYes);
    EXPECT_EQ(requests[4].Buttons, QList<B>({B::mbOK}));
    EXPECT_EQ(requests[4].Icon, TqvMessageBoxRequest::TIcon::Information);
    EXPECT_TRUE(requests[4].TaskModal);
    EXPECT_TRUE(requests[4].TopMost);
    EXPECT_EQ(requests[4].Owner, nullptr);
    // The last box has no owner, and the monitor then reports no message box even while it is up.
    EXPECT_EQ(ownerKnown, QList<bool>({true, true, true, true, false}));
    EXPECT_FALSE(TModalFormMonitor::Sole()->HasShowingMessageBox());
}

// No answerer is installed here, so real boxes open and get real key presses.
TEST(MsgBoxUtils, EscapeAnswersCancelAndEnterTheDefaultButton)
{
    // Yes is the default here, yet Escape must give Cancel: the key does not follow the default
    // button.
    WhenModalShows([](QWidget* AModal) { SendKey(AModal, Qt::Key_Escape); });
    EXPECT_EQ(TMsgBoxUtils::ShowYesNoCancel(QStringLiteral("Save?"), TMsgBoxResult::mbrYes), TMsgBoxResult::mbrCancel);
    WhenModalShows([](QWidget* AModal) { SendKey(AModal, Qt::Key_Return); });
    // No is chosen as the default because it is not the first button; an Enter that took the first
    // one would give Yes.
    EXPECT_EQ(TMsgBoxUtils::ShowYesNoCancel(QStringLiteral("Save?"), TMsgBoxResult::mbrNo), TMsgBoxResult::mbrNo);
    WhenModalShows([](QWidget* AModal) { SendKey(AModal, Qt::Key_Return); });
    // Without a stated default the box starts on Retry, so Enter gives true.
    EXPECT_TRUE(TMsgBoxUtils::ShowRetryCancel(QStringLiteral("Retry?")));
}

// A window manager draws the title in a bold face beside the window's icon
// and its buttons, and cuts a title that has no room: a box is wide enough for
// its title however short its message (the toolkit's box of the message
// boxes, and the library's message dialog with its check box).
TEST(MsgBoxUtils, TheBoxIsWideEnoughForItsTitle)
{
    // The first three rows let the title decide the width, with ever more text in it; in the last
    // row the message does.
    struct TCase {
        const char* AppTitle;
        const char* Message;
    } cases[] = {
        {"Corvellan Organizer", "Done"},
        {"Notes.cvqw - Corvellan Organizer", "Saved."},
        {"Corvellan Organizer Network Edition for Small Teams", "Done"},
        {"Corvellan Organizer", "A message of many words that makes the box wide on its own, wider than its title."},
    };
    // The std::function type lets one loop run both kinds of box, although each lambda has a type
    // of its own.
    const std::function<void(const QString&)> boxes[] = {
        [](const QString& AMessage) { TMsgBoxUtils::ShowInfo(AMessage); },
        [](const QString& AMessage) {
            bool dontShowAgain = false;
            TMsgBoxWithDontShowAgainOptionUtils::ShowInfo(AMessage, dontShowAgain);
        },
    };
    for (const TCase& c : cases)
        for (const auto& show : boxes) {
            SCOPED_TRACE(c.AppTitle);
            // Has to come before the box is made, as both the expected title and the shown one
            // derive from it.
            TqvUtils::SetAppTitle(QString::fromUtf8(c.AppTitle));
            const QString title = TqvUtils::GetProductNameFromAppTitle();
            QString shownTitle;
            QString boxClass;
            int width = 0;
            int needed = 0;
            // Everything is measured while the box is open and copied out; after the key press the
            // window may be gone.
            WhenModalShows([&](QWidget* AModal) {
                shownTitle = AModal->windowTitle();
                boxClass = QString::fromLatin1(AModal->metaObject()->className());
                width = AModal->width();
                QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
                font.setBold(true);
                // The room needed is the bold title plus four title bar heights for the icon and
                // the buttons: a 200 pixel title with a 24 pixel bar needs 200 + 4 * 24 = 296.
                needed = QFontMetrics(font).horizontalAdvance(shownTitle) +
                         4 * AModal->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, AModal);
                SendKey(AModal, Qt::Key_Return);
            });
            show(QString::fromUtf8(c.Message));
            // The class of the box is known only after it has been shown, so this second trace
            // cannot be set earlier.
            SCOPED_TRACE(boxClass.toStdString());
            EXPECT_EQ(shownTitle, title);
            // At least, not equal, because a long message may make the box wider than its title
            // needs.
            EXPECT_GE(width, needed);
        }
}

// One table covers open and save dialogs, so a new kind needs just one more row.
TEST(CommonDialogs, TheFactoryGivesEachKindItsFilterExtensionAndOptions)
{
    // Parent of the dialogs below and so their owner: it deletes them when the test ends, which is
    // why the table can hold plain pointers.
    QObject owner;
    struct TCase {
        TqvFileDialog* Dialog;
        const char* FirstNameFilter;
        const char* Ext;
        bool Save;
    } cases[] = {
        {TDialogFactory::CreateOpenAllFilesDialog(&owner, QStringLiteral("/tmp/"), true), "All Files (*)", "", false},
        {TDialogFactory::CreateOpenCSVFileDialog(&owner), "Comma Separated Files (*.csv *.txt)", "csv", false},
        {TDialogFactory::CreateOpenPictureDialog(&owner),
         "All Image Files (*.jpg *.jpeg *.gif *.png *.bmp *.ico *.emf *.wmf)", "", false},
        {TDialogFactory::CreateOpenTextFileDialog(&owner), "Text Files (*.txt)", "txt", false},
        {TDialogFactory::CreateOpenSoundFileDialog(&owner), "All Music Files (*.wav *.mp3 *.wma)", "wav", false},
        {TDialogFactory::CreateOpenRichViewSupportedFileDialog(&owner), "Rich Text Format Files (*.rtf)", "rtf", false},
        {TDialogFactory::CreateSaveAsDialog(&owner), "All Files (*)", "", true},
        {TDialogFactory::CreateSaveCSVFileDialog(&owner), "Comma Separated Files (*.csv *.txt)", "csv", true},
        {TDialogFactory::CreateSaveHtmlFileDialog(&owner), "HTML Files (*.htm *.html)", "htm", true},
        {TDialogFactory::CreateSaveTextFileDialog(&owner), "Text Files (*.txt)", "txt", true},
        {TDialogFactory::CreateSaveRichViewSupportedFileDialog(&owner), "Rich Text Format Files (*.rtf)", "rtf", true},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(c.Dialog->parent(), &owner);
        EXPECT_EQ(c.Dialog->NameFilters().value(0), QString::fromLatin1(c.FirstNameFilter));
        EXPECT_EQ(c.Dialog->DefaultExt(), QString::fromLatin1(c.Ext));
        EXPECT_EQ(c.Dialog->IsSaveDialog(), c.Save);
        // The two options exclude each other: a save dialog asks before overwriting, an open
        // dialog insists on an existing file. Both need an existing path.
        EXPECT_EQ(c.Dialog->Options().Contains(TOpenOption::ofOverwritePrompt), c.Save);
        EXPECT_EQ(c.Dialog->Options().Contains(TOpenOption::ofFileMustExist), !c.Save);
        EXPECT_TRUE(c.Dialog->Options().Contains(TOpenOption::ofPathMustExist));
    }
    // The folder was given as "/tmp/" and is kept without its closing slash; the true beside it is
    // what allows several files.
    EXPECT_EQ(cases[0].Dialog->InitialDir(), QStringLiteral("/tmp"));
    EXPECT_TRUE(cases[0].Dialog->Options().Contains(TOpenOption::ofAllowMultiSelect));
    // Pictures get a dialog class of their own, which a comparison of filters would not show.
    EXPECT_TRUE(qobject_cast<TqvOpenPictureDialog*>(cases[2].Dialog) != nullptr);
    EXPECT_EQ(cases[1].Dialog->InitialDir(), QString());
}

TEST(CommonDialogs, AnswersComeBackAndABadFilterFailsBeforeShowing)
{
    TqvFunctionDialogAnswerer answerer;
    answerer.OnCommonDialog = [](TqvCommonDialog& ADialog, bool& AAccepted) {
        auto& file = dynamic_cast<TqvFileDialog&>(ADialog);
        // Files are set before accepting, as a user's choice would be; the first one then serves
        // as FileName.
        file.SetFiles({QStringLiteral("/data/a.csv"), QStringLiteral("/data/b.csv")});
        AAccepted = true;
        return true;
    };
    {
        // The inner block takes the answerer away again, so the dialog below runs without one.
        TqvScopedDialogAnswerer scope(&answerer);
        std::unique_ptr<TqvOpenDialog> dialog(TDialogFactory::CreateOpenCSVFileDialog(nullptr));
        ASSERT_TRUE(dialog->Execute());
        EXPECT_EQ(dialog->FileName(), QStringLiteral("/data/a.csv"));
        EXPECT_EQ(dialog->Files().size(), 2);
    }
    TqvOpenDialog bad;
    bad.SetFilter(QStringLiteral("Text Files (*.txt)"));
    // The filter is turned down with an exception before a window opens, so no answer is needed
    // and the test does not block.
    EXPECT_THROW(bad.Execute(), EConvertError);
    // A failed Execute must leave neither a registered dialog nor a modal window behind.
    EXPECT_FALSE(TModalFormMonitor::Sole()->HasShowingDialog());
    EXPECT_EQ(ShowingModalWindow(), nullptr);
}

TEST(CommonDialogs, AFolderThatDoesNotExistIsNotPreselected)
{
    TTestDir dir;
    TqvFunctionDialogAnswerer answerer;
    // A marker that differs from each expected value, so a callback that did not run is noticed.
    QString offered = QStringLiteral("unset");
    bool choose = false;
    answerer.OnSelectDirectory = [&](const QString&, const QString&, QString& ADirectory, bool& AChosen) {
        // Saved before the callback changes it, so this is the folder as the dialog received it.
        offered = ADirectory;
        if (choose)
            ADirectory = dir.Path();
        AChosen = choose;
        return true;
    };
    TqvScopedDialogAnswerer scope(&answerer);
    QString folder = dir.FilePath(QStringLiteral("missing"));
    // The missing folder is emptied before the dialog is asked, and the caller's variable stays
    // that way although nothing was chosen.
    EXPECT_FALSE(SelectDirectory(nullptr, QStringLiteral("Folder"), QString(), folder));
    EXPECT_EQ(offered, QString());
    EXPECT_EQ(folder, QString()); // left emptied
    choose = true;
    // An existing folder, in contrast, reaches the dialog unchanged.
    folder = dir.Path();
    EXPECT_TRUE(SelectDirectory(nullptr, QStringLiteral("Folder"), QString(), folder));
    EXPECT_EQ(offered, dir.Path());
    EXPECT_EQ(folder, dir.Path());
}

TEST(ModalFormMonitor, CountsEveryModalWindowWhateverItsClass)
{
    TModalFormMonitor* monitor = TModalFormMonitor::Sole();
    int begins = 0, ends = 0;
    QObject::connect(monitor, &TqvApplicationEvents::ModalBegin, [&] { ++begins; });
    QObject::connect(monitor, &TqvApplicationEvents::ModalEnd, [&] { ++ends; });
    // The checks after the dialog mean something only if nothing was showing before it.
    EXPECT_FALSE(monitor->HasShowingModalForm());
    bool during = false;
    WhenModalShows([&](QWidget* AModal) {
        during = monitor->HasShowingModalForm() && monitor->HasCurrDialogWindow();
        // Ends the event loop of exec below; without it the test would hang.
        static_cast<QDialog*>(AModal)->accept();
    });
    // Its exec is Qt's own and does not call the monitor, so the monitor has to notice the window
    // by itself.
    QDialog plain; // not a form of the library
    plain.exec();
    EXPECT_TRUE(during);
    EXPECT_FALSE(monitor->HasShowingModalForm());
    // One begin and one end: a window counted twice, or one without an end, would show here.
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);
}
