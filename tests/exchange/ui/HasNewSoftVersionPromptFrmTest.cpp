/*
 * Runs the update check against a loopback HTTP server, or opens the new-version prompt from a
 * hand-made record, and then looks at the messages, the windows and the links opened. The fixture
 * swaps in its own options, dialog answerer and launcher for each test, so no message box waits
 * for a person and no browser starts. The prompt is one shared, non-modal window that outlives the
 * call that opened it, so a test reaches it through Instance() and TearDown deletes one that is
 * still open.
 */
#include "HasNewSoftVersionPromptFrm.h"

#include "KeyboardWalk.h"
#include "LoopbackHttpServer.h"
#include "DateTimeCore.h"
#include "FormatDateTime.h"
#include "qvCheckForSoftUpdates.h"
#include "qvDialogAnswers.h"
#include "qvSoftUpdatesUI.h"
#include "qvMultiLang.h"
#include "qvOnlineFetch.h"
#include "qvShellUtils.h"
#include "qvTypes.h"
#include "qvUIUtils.h"
#include "qvVersionInfo.h"

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QMouseEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Keeps the option in memory and counts the writes, so a test can tell a box that merely shows the
// option from one that stores it.
class TFakeUpdateOptions : public ICheckForUpdatesOptions {
public:
    bool GetCheckForUpdatesAtStartup() override { return AtStartup; }
    void SetCheckForUpdatesAtStartup(bool AValue) override
    {
        AtStartup = AValue;
        ++Writes;
    }
    QString GetExtraReleaseNotes(TDateTime) override { return QString(); }
    bool AtStartup = false;
    int Writes = 0;
};

// A record made by hand: any field, a missing date included.
class TFakeInfo : public ILatestSoftVerInfo {
public:
    int MajorVer() const override { return 4; }
    int MinorVer() const override { return 20; }
    int ReleaseVer() const override { return 0; }
    int BuildVer() const override { return 9999; }
    TDateTime ReleaseDate() const override { return Date; }
    QString FileURL() const override { return File; }
    QString NewsURL() const override { return News; }
    QString Value(const QString&) const override { return QString(); }
    QString ReleaseNotes() const override { return Notes; }
    bool HasNewVersion() const override { return true; }
    QString FormattedVersion() const override { return Version; }
    TDateTime Date = NullDateTime;
    QString File, News, Notes, Version = QStringLiteral("4.20 (Build 9999)");
};

QString Record(int ABuild, const QString& ANotes = QStringLiteral("Fixed things."))
{
    // The fields are name=value lines ended by CR LF; an empty line parts them from the release
    // notes, which run to the end.
    return QStringLiteral("MajorVer=4\r\nMinorVer=20\r\nBuildVer=%1\r\nReleaseDate=20260501\r\n"
                          "FileURL=https://example.com/setup.exe\r\nNewsURL=https://example.com/news.htm\r\n\r\n%2")
        .arg(ABuild)
        .arg(ANotes);
}

template <class F> bool WaitFor(F APredicate, int AMilliseconds = 30000)
{
    // The predicate is tried before the deadline is looked at, so a condition that already holds
    // succeeds without any event being processed, and one met during the last round still counts.
    QDeadlineTimer deadline(AMilliseconds);
    while (!APredicate()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// A left click in the middle of the widget, as the mouse gives it.
void Click(QWidget* AWidget)
{
    const QPointF centre = QRectF(AWidget->rect()).center();
    const QPointF global = AWidget->mapToGlobal(centre);
    QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers at once, so whatever the click causes directly can be checked as soon as
    // Click returns.
    QApplication::sendEvent(AWidget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(AWidget, &release);
}

int PromptCount()
{
    // Counts the real top-level windows rather than asking Instance(), which can name one form
    // only and would not show a second.
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<THasNewSoftVersionPromptForm*>(widget))
            ++count;
    return count;
}

class HasNewSoftVersionPromptTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Taken before the replacement, since TearDown must put back the options that were set
        // before the test.
        FPreviousOptions = CheckForUpdatesOptions();
        SetCheckForUpdatesOptions(&FOptions);
        FAnswerer.OnMessageBox = [this](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
            FMessages << ARequest.Text;
            // The busy depth is read at the moment the message appears; after the check has
            // returned it would no longer tell whether the cursor was still busy behind the box.
            FBusyDuringMessage = TUIUtils::BusyDepth();
            AResult = mrOk;
            return true;
        };
        FScope = std::make_unique<TqvScopedDialogAnswerer>(&FAnswerer);
        // Records the arguments instead of starting a program and reports success, so FOpened
        // lists what would have been opened.
        TShellUtils::SetLauncher([this](const QString&, const QStringList& AArguments, const QString&, int) {
            FOpened << AArguments;
            return true;
        });
    }
    void TearDown() override
    {
        // The form goes first, while the options and hooks it was opened under are still in place;
        // it also leaves Instance() null for the next test.
        if (THasNewSoftVersionPromptForm* form = THasNewSoftVersionPromptForm::Instance())
            delete form;
        TShellUtils::SetLauncher(nullptr);
        FScope.reset();
        SetCheckForUpdatesOptions(FPreviousOptions);
    }

    TFakeUpdateOptions FOptions;
    ICheckForUpdatesOptions* FPreviousOptions = nullptr;
    TqvFunctionDialogAnswerer FAnswerer;
    // Declared after FAnswerer, whose address it is given, so it is destroyed before the answerer
    // even without the reset in TearDown.
    std::unique_ptr<TqvScopedDialogAnswerer> FScope;
    QStringList FMessages;
    QStringList FOpened;
    // Starts at -1, so a test that saw no message cannot pass for one whose busy depth was 0.
    int FBusyDuringMessage = -1;
};

} // namespace

TEST_F(HasNewSoftVersionPromptTest, ManualCheckShowsEveryOutcome)
{
    TLoopbackHttpServer server;
    server.SetUnknownPathsNotFound();
    // The build number comes from the running program, so the record served as "the same build"
    // stays equal to it whatever the number is.
    const int current = TqvVersionInfo().FileBuildVer();
    server.SetAnswer("/same.txt", 200, Record(current).toUtf8());
    server.SetAnswer("/invalid.txt", 200, "MajorVer=4\r\nReleaseDate=2026-05-01\r\n");
    const QString failure = TqvRSStore::Sole()->GetSoftUpdatesInfoFailure();
    const struct {
        const char* Name;
        QString Url;
        QString Message;
    } cases[] = {
        {"404", server.Url(QStringLiteral("/missing.txt")), failure},
        {"refused", TLoopbackHttpServer::RefusedUrl(), failure},
        {"invalid record", server.Url(QStringLiteral("/invalid.txt")), failure},
        {"no address configured", QString(), failure},
        {"the same build", server.Url(QStringLiteral("/same.txt")), TqvRSStore::Sole()->NoNewSoftVersion()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The cases share one fixture; without this the messages of earlier cases would add up and
        // the comparison with a single message would fail.
        FMessages.clear();
        TCheckForSoftUpdatesUI::ExecuteCheck(c.Url);
        EXPECT_EQ(FMessages, QStringList{c.Message});
        EXPECT_EQ(FBusyDuringMessage, 0); // the busy cursor is off again
        EXPECT_EQ(THasNewSoftVersionPromptForm::Instance(), nullptr);
    }
}

TEST_F(HasNewSoftVersionPromptTest, NewerBuildOpensOnePromptThatASecondCheckRaises)
{
    TLoopbackHttpServer server;
    server.SetUnknownPathsNotFound();
    const int current = TqvVersionInfo().FileBuildVer();
    // One build above the running one is enough to count as new. With build 100, for example, the
    // record says 101 and the label must read "4.20 (Build 101)".
    server.SetAnswer("/latest.txt", 200, Record(current + 1).toUtf8());
    TCheckForSoftUpdatesUI::ExecuteCheck(server.Url(QStringLiteral("/latest.txt")));
    EXPECT_TRUE(FMessages.isEmpty());
    THasNewSoftVersionPromptForm* form = THasNewSoftVersionPromptForm::Instance();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isModal());
    EXPECT_EQ(form->lblLatestVer()->text(), QStringLiteral("4.20 (Build %1)").arg(current + 1));
    EXPECT_EQ(form->lblCurrVer()->text(), TqvVersionInfo().FormattedFileVersion());
    // The record's 20260501 must be read as 1 May 2026; the expected text goes through DateToStr,
    // so the test does not depend on the date format in use.
    EXPECT_EQ(form->lblReleaseDate()->text(), DateToStr(QDateToDateTime(QDate(2026, 5, 1))));
    EXPECT_EQ(form->mmoReleaseNotes()->toPlainText(), QStringLiteral("Fixed things."));
    EXPECT_EQ(form->edtFileURL()->text(), QStringLiteral("https://example.com/setup.exe"));
    EXPECT_FALSE(form->chkCheckAtStartup()->isChecked()); // from the options

    // The second record has a higher build and other notes, and the window is minimized first: the
    // check must refill and restore the existing form, not merely find it.
    server.SetAnswer("/latest.txt", 200, Record(current + 2, QStringLiteral("Even more.")).toUtf8());
    form->showMinimized();
    TCheckForSoftUpdatesUI::ExecuteCheck(server.Url(QStringLiteral("/latest.txt")));
    EXPECT_EQ(THasNewSoftVersionPromptForm::Instance(), form);
    EXPECT_EQ(PromptCount(), 1);
    EXPECT_FALSE(form->isMinimized());
    EXPECT_EQ(form->mmoReleaseNotes()->toPlainText(), QStringLiteral("Even more."));

    // closing frees it
    QPointer<THasNewSoftVersionPromptForm> watched(form);
    // The form may be freed later than the click, so the test waits for the guarded pointer to
    // become null and does not touch form again.
    form->btnClose()->click();
    EXPECT_TRUE(WaitFor([&] { return watched.isNull(); }));
    EXPECT_EQ(THasNewSoftVersionPromptForm::Instance(), nullptr);
}

TEST_F(HasNewSoftVersionPromptTest, RecordTextsShowLiterallyAndOnlyWebLinksOpen)
{
    auto info = std::make_shared<TFakeInfo>();
    // The version and the notes carry markup on purpose: a label or box that took them as rich
    // text would not give the same characters back.
    info->Version = QStringLiteral("<b>4.20</b>");
    info->Notes = QStringLiteral("<img src=x><a href='file:///bin/sh'>run</a>");
    // A file address must not reach the launcher, while the web address below must, with its blank
    // encoded as %20.
    info->File = QStringLiteral("file:///bin/sh");
    info->News = QStringLiteral("https://example.com/about update");
    THasNewSoftVersionPromptForm* form = THasNewSoftVersionPromptForm::Execute(info);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->lblLatestVer()->textFormat(), Qt::PlainText);
    EXPECT_EQ(form->lblLatestVer()->text(), QStringLiteral("<b>4.20</b>"));
    EXPECT_EQ(form->mmoReleaseNotes()->toPlainText(), info->Notes);
    // no date: the date and its title are hidden
    EXPECT_TRUE(form->lblReleaseDate()->isHidden());
    EXPECT_TRUE(form->lblReleaseDateTitle()->isHidden());

    // The download link is clicked first, so FOpened must still be empty here and later holds the
    // news address alone.
    Click(form->lblDownload());
    EXPECT_TRUE(FOpened.isEmpty());
    Click(form->lblMoreInfo());
    EXPECT_EQ(FOpened, QStringList{QStringLiteral("https://example.com/about%20update")});
    EXPECT_TRUE(form->isVisible()); // stays open

    // the check box writes the option
    form->chkCheckAtStartup()->click();
    EXPECT_TRUE(FOptions.AtStartup);
    // A count of exactly one also shows that filling the box from the options when the form opened
    // wrote nothing back.
    EXPECT_EQ(FOptions.Writes, 1);
}

TEST_F(HasNewSoftVersionPromptTest, EveryLabelsLetterLeadsToItsBoxAndNoLetterIsTakenTwice)
{
    auto info = std::make_shared<TFakeInfo>();
    // With a date set, the date label and its title are shown too, so the keyboard walk meets the
    // window with these rows in place.
    info->Date = EncodeDate(2026, 5, 1);
    info->Notes = QStringLiteral("Fixed things.");
    info->File = QStringLiteral("https://example.com/setup.exe");
    info->News = QStringLiteral("https://example.com/news.htm");
    THasNewSoftVersionPromptForm* form = THasNewSoftVersionPromptForm::Execute(info);
    ASSERT_NE(form, nullptr);
    ShowActive(form);
    // Comparing with an empty list, rather than testing for emptiness, makes a failure print the
    // faults that were found.
    EXPECT_EQ(KeyboardWalk::WindowFaults(form), QStringList());
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(HasNewSoftVersionPromptTest, WithoutOptionsTheCheckBoxKeepsItsState)
{
    // With no options registered the box is expected to start checked and to toggle freely.
    // FOptions still exists but is no longer reachable by the form, so its write count must stay
    // 0.
    SetCheckForUpdatesOptions(nullptr);
    auto info = std::make_shared<TFakeInfo>();
    info->Date = QDateToDateTime(QDate(2026, 1, 2));
    THasNewSoftVersionPromptForm* form = THasNewSoftVersionPromptForm::Execute(info);
    EXPECT_TRUE(form->chkCheckAtStartup()->isChecked());
    form->chkCheckAtStartup()->click();
    EXPECT_FALSE(form->chkCheckAtStartup()->isChecked());
    EXPECT_EQ(FOptions.Writes, 0);
    EXPECT_FALSE(form->lblReleaseDate()->isHidden());
}

namespace {

// The window of a running check, when one is shown.
QProgressDialog* CheckingWindow()
{
    // The object name tells the check's window from other progress dialogs, and a hidden one does
    // not count, so null means that no check is being shown.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QProgressDialog*>(widget);
            dialog && dialog->isVisible() && dialog->objectName() == QLatin1String("dlgCheckForSoftUpdates"))
            return dialog;
    return nullptr;
}

// A click as the window system delivers it: through the event queue.
void PostClick(QWidget* AWidget)
{
    const QPointF centre = QRectF(AWidget->rect()).center();
    const QPointF global = AWidget->mapToGlobal(centre);
    // The queue takes ownership of posted events, so they are made with new and not freed here.
    // Unlike Click, this returns before the widget has seen anything.
    QCoreApplication::postEvent(AWidget, new QMouseEvent(QEvent::MouseButtonPress, centre, global, Qt::LeftButton,
                                                         Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(AWidget, new QMouseEvent(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton,
                                                         Qt::NoButton, Qt::NoModifier));
}

} // namespace

TEST_F(HasNewSoftVersionPromptTest, TheCheckShowsAWindowWhoseCancelEndsItAtOnce)
{
    TLoopbackHttpServer server;
    server.SetStalled("/latest.txt");
    QString label;
    bool clicked = false;
    // Declared after label and clicked, which its handler holds by reference, so the timer is gone
    // before they are.
    QTimer poll;
    // ExecuteCheck returns only when the check has ended, so the click has to come from a timer
    // that fires while it runs. The handler does nothing until the window is up, and clicked keeps
    // later ticks from clicking again.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QProgressDialog* dialog = CheckingWindow();
        if (!dialog || clicked)
            return;
        label = dialog->labelText();
        if (auto* cancel = dialog->findChild<QPushButton*>()) {
            clicked = true;
            PostClick(cancel);
        }
    });
    poll.start(100);
    QElapsedTimer timer;
    timer.start();
    // The address never gets an answer, so the call can come back only through the cancel or the
    // time-out; the elapsed time below tells which.
    TCheckForSoftUpdatesUI::ExecuteCheck(server.Url(QStringLiteral("/latest.txt")));
    poll.stop();
    EXPECT_TRUE(clicked);
    // at once, not at the request's 30 s time-out
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_EQ(label, TqvRSStore::Sole()->CheckingForSoftUpdates());
    EXPECT_TRUE(FMessages.isEmpty()); // cancelling says nothing
    EXPECT_EQ(CheckingWindow(), nullptr);
    EXPECT_EQ(THasNewSoftVersionPromptForm::Instance(), nullptr);
}

TEST_F(HasNewSoftVersionPromptTest, ACheckPastItsDeadlineFailsLikeAnyOther)
{
    TLoopbackHttpServer server;
    // an answer that would take 30 s
    server.SetTrickle("/latest.txt", QByteArray(300, 's'), 100);
    // The 300 bytes at 100 ms each need 30,000 ms, far beyond this deadline of 600 ms. The
    // deadline is shared by all fetches, so the previous value is kept and put back right after
    // the check, before any expectation.
    const int previous = TOnlineFetch::SetDeadline(600);
    QElapsedTimer timer;
    timer.start();
    TCheckForSoftUpdatesUI::ExecuteCheck(server.Url(QStringLiteral("/latest.txt")));
    TOnlineFetch::SetDeadline(previous);
    // The limit lies well between the 0.6 s deadline and the 30 s of the full answer, so a slow
    // machine passes but a check that ignores the deadline does not.
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_EQ(FMessages, QStringList{TqvRSStore::Sole()->GetSoftUpdatesInfoFailure()});
    EXPECT_EQ(CheckingWindow(), nullptr);
}
