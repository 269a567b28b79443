/*
 * Tests the news window on its own and then the hooks that tie the news centre to the main window.
 * The window tests share a fixture that replaces the program launcher with a recorder, so a click
 * on the link leaves its arguments in a list and starts nothing. The wiring test runs the real
 * start, thread and stop behind a local proxy that counts requests. It works on the program's own
 * options and counter files, so it saves their state first and puts it back at the end.
 */
#include "NewsFrm.h"

#include "IniFiles.h"
#include "KeyboardWalk.h"
#include "LoopbackHttpServer.h"
#include "MainFrm.h"
#include "Local.h"
#include "Options.h"
#include "TestSupport.h"
#include "qvAds.h"
#include "qvTypes.h"
#include "qvShellUtils.h"

#include <QApplication>
#include <QDate>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QMouseEvent>
#include <QNetworkProxy>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace {

// The events go straight to the widget and are handled before this returns, so a caller can check
// the result at once. The release carries NoButton as its button state because that state is the
// one after the event.
void Click(QWidget* AWidget)
{
    const QPointF centre = QRectF(AWidget->rect()).center();
    const QPointF global = AWidget->mapToGlobal(centre);
    QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(AWidget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(AWidget, &release);
}

// Runs the event loop in slices of about 20 ms until the predicate holds. The predicate is tested
// before the deadline, so a condition already met succeeds even with a time of zero.
template <class F> bool WaitFor(F APredicate, int AMilliseconds = 30000)
{
    QDeadlineTimer deadline(AMilliseconds);
    while (!APredicate()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class NewsFormTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Returning true tells the caller that the launch succeeded. The lambda holds this, so
        // TearDown has to take it out before the fixture is gone.
        TShellUtils::SetLauncher([this](const QString&, const QStringList& AArguments, const QString&, int) {
            FOpened << AArguments;
            return true;
        });
    }
    void TearDown() override
    {
        // A test may leave the one window open, and the next must not inherit it. Deleting a null
        // pointer does nothing.
        delete TNewsForm::Instance();
        TShellUtils::SetLauncher(nullptr);
    }
    // Title, content and link text all hold markup, so a test can tell text shown literally from
    // text that was interpreted.
    TqvNewsEntryPtr Entry(int AID, const QString& AURL)
    {
        auto entry = std::make_shared<TqvNewsEntry>();
        entry->SetID(AID);
        entry->SetTitle(QStringLiteral("<b>Title %1</b>").arg(AID));
        entry->SetContent(QStringLiteral("<img src=x> content"));
        entry->SetURLTitle(QStringLiteral("<i>Read more</i>"));
        entry->SetURL(AURL);
        return entry;
    }
    QStringList FOpened;
};

} // namespace

TEST_F(NewsFormTest, OneWindowShowsTheEntryLiterallyAndForgetsIt)
{
    TTestDir dir;
    TqvInlineNewsManager store(dir.Path());
    TqvNewsEntryPtr first = Entry(1, QStringLiteral("https://example.com/1"));
    // The entry's file and its section "1" in the ini file are both written first, so that there
    // is something to forget.
    TqvNewsEntryMapper::Save(*first, store.EntryFile(1));
    TIniFile(store.NewsIniFile()).WriteInteger(QStringLiteral("1"), QStringLiteral("StartDate"), 1);

    TNewsForm* form = TNewsForm::Execute(first, nullptr, &store);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("<b>Title 1</b>"));
    EXPECT_EQ(form->mmoContent()->toPlainText(), QStringLiteral("<img src=x> content"));
    // The format needs its own check: text() gives back the same string even when the label
    // renders it as rich text.
    EXPECT_EQ(form->lblLink()->textFormat(), Qt::PlainText);
    EXPECT_EQ(form->lblLink()->text(), QStringLiteral("<i>Read more</i>"));
    EXPECT_FALSE(form->isModal());
    // shown once: forgotten at once
    EXPECT_FALSE(QFileInfo::exists(store.EntryFile(1)));
    EXPECT_TRUE(TIniFile(store.NewsIniFile()).ReadSections().isEmpty());

    // a second entry goes to the same window
    EXPECT_EQ(TNewsForm::Execute(Entry(2, QStringLiteral("https://example.com/2"))), form);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("<b>Title 2</b>"));
}

TEST_F(NewsFormTest, NoLetterIsTakenTwice)
{
    TTestDir dir;
    TqvInlineNewsManager store(dir.Path());
    TNewsForm* form = TNewsForm::Execute(Entry(1, QStringLiteral("https://example.com/1")), nullptr, &store);
    ASSERT_NE(form, nullptr);
    ShowActive(form);
    // Comparing with an empty list, instead of testing for emptiness, makes a failure print the
    // faults found.
    EXPECT_EQ(KeyboardWalk::WindowFaults(form), QStringList());
}

TEST_F(NewsFormTest, TheLinkOpensOnlyWebAddressesAndCloses)
{
    const struct {
        const char* Url;
        bool Opened;
    } cases[] = {
        {"https://example.com/offer", true},
        {"file:///bin/sh", false},
        {"javascript:alert(1)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Url);
        // The recorder keeps adding across cases, so it is emptied to count one click only.
        FOpened.clear();
        // QPointer turns null when the window is destroyed, which is what the wait below looks
        // for. A plain pointer would dangle.
        QPointer<TNewsForm> form = TNewsForm::Execute(Entry(3, QString::fromLatin1(c.Url)));
        Click(form->lblLink());
        EXPECT_EQ(FOpened.size(), c.Opened ? 1 : 0);
        // A refused address closes the window too. Waiting also keeps the next case from getting
        // the window that is about to go.
        EXPECT_TRUE(WaitFor([&] { return form.isNull(); }));
    }
}

// The program's wiring of the online services into the main window: the start
// is counted once per run in "News.ini" and "Ad.ini", the news centre starts
// with the program's listener and, with no addresses configured (the
// default), sends nothing at all; stopping frees the centre.
TEST(NewsCenterWiring, CountsTheStartOnceStartsTheCentreAndSendsNothingWithoutAddresses)
{
    // With an address configured, requests would be expected and the count of zero below would
    // mean nothing.
    ASSERT_TRUE(TLocal::Sole()->NewsInfoURL().isEmpty() && TLocal::Sole()->LatestVerInfoFileURL().isEmpty());
    // a proxy that would see any request not meant for this computer
    TLoopbackHttpServer proxy;
    const QNetworkProxy previousProxy = QNetworkProxy::applicationProxy();
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.Port()));
    TOptions* options = TOptions::Sole();
    const TDateTime newsNext = options->CheckForNewsNextDate();
    const TDateTime updatesNext = options->CheckForUpdatesNextDate();
    const QString newsIni = TqvInlineNewsManager(TqvInlineNewsManager::DefaultNewsPath()).NewsIniFile();
    const QString adIni = TqvAdUtils::GetAdIniFile(TqvAdUtils::GetAdPath());
    // The files are kept as raw bytes, so they can be put back exactly, whatever the counting
    // writes.
    const QByteArray newsIniBefore = ReadWholeFile(newsIni);
    const QByteArray adIniBefore = ReadWholeFile(adIni);
    const auto usedTimes = [](const QString& AFile) {
        return TIniFile(AFile).ReadInteger(QStringLiteral("General"), QStringLiteral("UsedTimes"), 0);
    };
    const int newsTimes = usedTimes(newsIni);
    const int adTimes = usedTimes(adIni);

    RegisterNewsCenterUI();
    const TMainForm::TOnlineServices& services = TMainForm::OnlineServices();
    ASSERT_TRUE(services.CountStart && services.NewsCenterStarted && services.StartNewsCenter && services.Stop);
    services.CountStart();
    // The second call must change nothing. The counter rises by one and stops at 3: 0 becomes 1, 2
    // becomes 3, and 3 stays 3. This also needs that nothing earlier in the process has counted
    // the start.
    services.CountStart();
    EXPECT_EQ(usedTimes(newsIni), std::min(newsTimes + 1, 3));
    EXPECT_EQ(usedTimes(adIni), std::min(adTimes + 1, 3));

    EXPECT_FALSE(services.NewsCenterStarted());
    services.StartNewsCenter();
    EXPECT_TRUE(services.NewsCenterStarted());
    TqvThread* thread = TqvNewsCenter::Sole()->Thread();
    ASSERT_TRUE(thread);
    // The thread must be done before the requests are counted; a zero read earlier could just mean
    // that it had not got that far.
    EXPECT_TRUE(WaitFor([thread] { return thread->Finished(); }));
    EXPECT_EQ(proxy.RequestCount(), 0);
    EXPECT_NE(options->CheckForNewsNextDate(), NullDateTime); // the schedule still moved
    services.Stop();
    EXPECT_EQ(TqvNewsCenter::Sole()->Thread(), nullptr); // a fresh centre

    UnregisterNewsCenterUI();
    EXPECT_FALSE(TMainForm::OnlineServices().CountStart);
    // The start moved the schedule in the shared options, so the earlier dates are set again and
    // saved.
    options->SetCheckForNewsNextDate(newsNext);
    options->SetCheckForUpdatesNextDate(updatesNext);
    options->Save();
    for (const auto& [file, before] : {std::pair{newsIni, newsIniBefore}, std::pair{adIni, adIniBefore}}) {
        // Nothing read before means the file was absent or empty, so the one the test left is
        // removed instead of being written back.
        if (before.isEmpty())
            QFile::remove(file);
        else {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(before);
        }
    }
    // Asking Sole for its thread after Stop made a new centre, which has to be freed as well.
    TqvNewsCenter::FreeSole();
    QNetworkProxy::setApplicationProxy(previousProxy);
}
