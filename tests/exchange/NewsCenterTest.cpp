/*
 * Runs the news centre against a local HTTP server and a fake program side, and checks what is
 * requested, which dates are moved and what is shown. The centre works in its own thread, while
 * the listener must be called on the main thread, so the tests wait by processing events. A fixed
 * clock makes the schedule dates exact, and a replaced shower records results instead of opening a
 * window. Each run goes through creation, Init, Start and the end of the thread.
 */
#include "qvNewsCenter.h"

#include "IniFiles.h"
#include "LoopbackHttpServer.h"
#include "TestSupport.h"
#include "qvOnlineFetch.h"
#include "qvTypes.h"
#include "qvVersionInfo.h"

#include <QCoreApplication>
#include <QDate>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

namespace {

TDateTime Day(int AYear, int AMonth, int ADay)
{
    return QDateToDateTime(QDate(AYear, AMonth, ADay));
}

// Events are processed between looks at the predicate, for at most 20 ms at a time; blocking the
// main thread would hold up the calls that have to arrive there. The predicate is tested before
// the deadline, so a condition already met succeeds at once. False means the time ran out.
template <class F> bool WaitFor(F APredicate, int AMilliseconds = 10000)
{
    QDeadlineTimer deadline(AMilliseconds);
    while (!APredicate()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The program's side, answering from fields; each call is counted with the
// thread it ran on.
class TFakeNewsListener : public TqvNewsListener {
public:
    bool CanShowNewsNow() override
    {
        Check();
        ++ShowAsks;
        return CanShow;
    }
    // The comma operator runs Check first and then yields the address; the short methods below use
    // the same form.
    QString GetNewsInfoURL() override { return Check(), NewsURL; }
    QString GetLatestVerInfoFileURL() override { return Check(), VersionURL; }
    bool CheckForUpdatesAtStartup() override
    {
        Check();
        // A null date means never checked and therefore due. Otherwise the check is due from that
        // day on: with the clock at March 10, a date of March 10 is due and March 11 is not.
        return UpdatesOption && (UpdatesNext == NullDateTime || Date() >= UpdatesNext);
    }
    void SetCheckForUpdatesNextDate(TDateTime AValue) override { Check(), UpdatesNext = AValue; }
    bool CheckForNewsAtStartup() override
    {
        Check();
        return NewsNext == NullDateTime || Date() >= NewsNext;
    }
    void SetCheckForNewsNextDate(TDateTime AValue) override { Check(), NewsNext = AValue; }
    QString GetInstStatURLFileName() override { return Check(), ReportName; }
    // After delivery the address is empty, which keeps a later run with the same listener from
    // sending the report again.
    QString GetInstStatURL() override { return Check(), Delivered ? QString() : ReportURL; }
    void MarkInstStatSuccess() override { Check(), Delivered = true; }

    void Check()
    {
        // Counted rather than asserted here, so that a test can check the total once the run is
        // over.
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            ++OffMainThread;
    }

    bool CanShow = true;
    // Also tells a waiting test that the centre has asked again after a refusal.
    int ShowAsks = 0;
    QString NewsURL, VersionURL, ReportURL, ReportName;
    bool UpdatesOption = true;
    TDateTime UpdatesNext = NullDateTime;
    TDateTime NewsNext = NullDateTime;
    bool Delivered = false;
    int OffMainThread = 0;
};

class NewsCenterTest : public testing::Test {
protected:
    void SetUp() override
    {
        const TDateTime now = Day(2026, 3, 10) + 0.5;
        // Noon on a fixed day, so that the dates expected after a check can be written out: 7 days
        // on for news, March 17, and 14 days on for updates, March 24.
        SetClock([now] { return now; });
        // The shower belongs to the class and not to one centre, and this one captures the
        // fixture. TearDown must therefore clear it before the fixture goes.
        TqvNewsCenter::SetShower([this](const TLatestSoftVerInfoPtr& AInfo, const TqvNewsEntryPtr& ANews,
                                        const TqvInlineNewsManager& AStore) {
            ShownFolderIni = AStore.NewsIniFile();
            ++Shown;
            ShownInfo = AInfo;
            ShownNews = ANews;
        });
        FListener = std::make_shared<TFakeNewsListener>();
    }
    void TearDown() override
    {
        // The centre goes first, while the shower and the fixed clock are still in place for its
        // thread.
        FCenter.reset();
        TqvNewsCenter::SetShower({});
        SetClock({});
    }
    // Starts a centre over the folder and waits for its thread to end.
    void RunCenter(int ARecheckMs = 10000)
    {
        FCenter = std::make_unique<TqvNewsCenter>(FDir.Path());
        FCenter->Init(FListener);
        // Set before Start, so the thread has the interval from the beginning. A failed ASSERT
        // below leaves only this helper; the calling test goes on.
        FCenter->SetRecheckMs(ARecheckMs);
        FCenter->Start();
        ASSERT_TRUE(FCenter->Thread());
        ASSERT_TRUE(WaitFor([this] { return FCenter->Thread()->Finished(); }));
    }
    QString Record(int ABuild) const
    {
        // Fields first, then a blank line and the notes. Only the build number varies, so a test
        // decides by it alone whether the version is newer.
        return QStringLiteral("MajorVer=4\r\nBuildVer=%1\r\nReleaseDate=20260301\r\n\r\nNotes").arg(ABuild);
    }

    TTestDir FDir;
    std::shared_ptr<TFakeNewsListener> FListener;
    std::unique_ptr<TqvNewsCenter> FCenter;
    int Shown = 0;
    TLatestSoftVerInfoPtr ShownInfo;
    TqvNewsEntryPtr ShownNews;
    QString ShownFolderIni;
};

} // namespace

TEST_F(NewsCenterTest, FirstStartFetchesAndShowsNewsAndANewerVersion)
{
    TLoopbackHttpServer server;
    server.SetUnknownPathsNotFound();
    TqvNewsEntry entry;
    entry.SetID(30);
    entry.SetTitle(QStringLiteral("Spring"));
    entry.SetStartDate(Day(2026, 3, 1));
    entry.SetEndDate(Day(2026, 3, 31));
    // Written by the mapper itself, so the server delivers the format the centre reads. The
    // entry's period, March 1 to 31, includes the fixed day.
    TqvNewsEntryMapper::Save(entry, FDir.FilePath(QStringLiteral("remote.xml")));
    server.SetAnswer("/news/30.xml", 200, ReadWholeFile(FDir.FilePath(QStringLiteral("remote.xml"))));
    // The centre is about to work in this same folder and should get the entry over HTTP only.
    QFile::remove(FDir.FilePath(QStringLiteral("remote.xml")));
    server.SetAnswer("/news/news.txt", 200,
                     "[General]\r\nLatestNewsID=30\r\nLatestNewsURL=" +
                         server.Url(QStringLiteral("/news/30.xml")).toUtf8() + "\r\n");
    server.SetAnswer("/latest.txt", 200, Record(TqvVersionInfo().FileBuildVer() + 1).toUtf8());
    FListener->NewsURL = server.Url(QStringLiteral("/news/news.txt"));
    FListener->VersionURL = server.Url(QStringLiteral("/latest.txt"));
    FListener->ReportURL = server.Url(QStringLiteral("/news/abc-12-409-409.htm"));
    FListener->ReportName = QStringLiteral("abc-12-409-409.htm");
    // The answer repeats the report name in upper case, and the report still has to count as
    // delivered.
    server.SetAnswer("/news/abc-12-409-409.htm", 200, "got ABC-12-409-409.HTM");

    RunCenter();
    EXPECT_TRUE(FListener->Delivered);
    EXPECT_EQ(FListener->NewsNext, Day(2026, 3, 17));
    EXPECT_EQ(FListener->UpdatesNext, Day(2026, 3, 24));
    ASSERT_EQ(Shown, 1);
    ASSERT_TRUE(ShownInfo);
    ASSERT_TRUE(ShownNews);
    EXPECT_EQ(ShownNews->Title(), QStringLiteral("Spring"));
    // The shower is handed the store of this very centre, recognised by its INI path.
    EXPECT_EQ(ShownFolderIni, FCenter->News().NewsIniFile());
    EXPECT_EQ(FListener->OffMainThread, 0);
    // One request each for the news list, the entry it names, the version record and the report.
    EXPECT_EQ(server.RequestCount(), 4);

    // a second start of the same centre does nothing
    TqvThread* thread = FCenter->Thread();
    FCenter->Start();
    EXPECT_EQ(FCenter->Thread(), thread);

    // the next run within the week: no news request, no version request, no report
    FCenter.reset();
    // The listener is kept from the first run with its moved dates and the delivery mark, so
    // nothing is due and the count stays at 4.
    RunCenter();
    EXPECT_EQ(server.RequestCount(), 4);
}

TEST_F(NewsCenterTest, SchedulesAndOptionsDecideWhatIsSent)
{
    TLoopbackHttpServer server;
    server.SetUnknownPathsNotFound();
    // The same build as the running program: the request succeeds, yet there is nothing to
    // announce.
    server.SetAnswer("/latest.txt", 200, Record(TqvVersionInfo().FileBuildVer()).toUtf8());
    const struct {
        const char* Name;
        bool Addresses;
        bool UpdatesOption;
        TDateTime NewsNext, UpdatesNext;
        // Requests expected from this case alone. The server is shared by the cases, so the count
        // is taken as a difference.
        int Requests;
        TDateTime NewsNextAfter, UpdatesNextAfter;
    } cases[] = {
        {"nothing configured: nothing sent", false, true, NullDateTime, NullDateTime, 0, Day(2026, 3, 17),
         Day(2026, 3, 24)},
        {"update check switched off", true, false, Day(2026, 3, 12), NullDateTime, 0, Day(2026, 3, 12), NullDateTime},
        {"both due; failures still move the dates", true, true, Day(2026, 3, 10), Day(2026, 3, 1), 2, Day(2026, 3, 17),
         Day(2026, 3, 24)},
        {"neither due", true, true, Day(2026, 3, 11), Day(2026, 3, 20), 0, Day(2026, 3, 11), Day(2026, 3, 20)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh listener for each case, so that no dates carry over from the one before.
        FListener = std::make_shared<TFakeNewsListener>();
        FListener->NewsURL = c.Addresses ? server.Url(QStringLiteral("/news/missing.txt")) : QString();
        FListener->VersionURL = c.Addresses ? server.Url(QStringLiteral("/latest.txt")) : QString();
        FListener->UpdatesOption = c.UpdatesOption;
        FListener->NewsNext = c.NewsNext;
        FListener->UpdatesNext = c.UpdatesNext;
        const int before = server.RequestCount();
        RunCenter();
        EXPECT_EQ(server.RequestCount() - before, c.Requests);
        // Dates move when a check was due, even if no address was set or the server answered "not
        // found". A check that is not due or is switched off leaves its date as it was; in the
        // second case UpdatesNext stays null.
        EXPECT_EQ(FListener->NewsNext, c.NewsNextAfter);
        EXPECT_EQ(FListener->UpdatesNext, c.UpdatesNextAfter);
        EXPECT_EQ(Shown, 0); // the same build: nothing to show
        FCenter.reset();
    }
}

TEST_F(NewsCenterTest, NothingShowsWhileAModalWindowIsOpen)
{
    TLoopbackHttpServer server;
    server.SetUnknownPathsNotFound();
    server.SetAnswer("/latest.txt", 200, Record(TqvVersionInfo().FileBuildVer() + 5).toUtf8());
    FListener->VersionURL = server.Url(QStringLiteral("/latest.txt"));
    // A date in the future keeps the news check out, so only the version can lead to something
    // being shown.
    FListener->NewsNext = Day(2026, 4, 1);
    FListener->CanShow = false;
    FCenter = std::make_unique<TqvNewsCenter>(FDir.Path());
    FCenter->Init(FListener);
    FCenter->SetRecheckMs(20);
    FCenter->Start();
    // Three refusals show that the centre keeps asking at the short interval instead of giving up
    // after the first.
    ASSERT_TRUE(WaitFor([this] { return FListener->ShowAsks >= 3; }));
    EXPECT_EQ(Shown, 0);
    FListener->CanShow = true;
    // The thread ends only after showing was allowed, and the version found earlier has not been
    // lost meanwhile.
    ASSERT_TRUE(WaitFor([this] { return FCenter->Thread()->Finished(); }));
    EXPECT_EQ(Shown, 1);
    ASSERT_TRUE(ShownInfo);
    EXPECT_EQ(ShownInfo->BuildVer(), TqvVersionInfo().FileBuildVer() + 5);
    EXPECT_FALSE(ShownNews);
}

TEST_F(NewsCenterTest, HostileServersEndQuietly)
{
    TLoopbackHttpServer server;
    server.SetUnknownPathsNotFound();
    // The record in front is valid and names a newer build, so it would be shown if the part below
    // the size cap were used.
    server.SetAnswer("/big.txt", 200,
                     Record(TqvVersionInfo().FileBuildVer() + 1).toUtf8() +
                         QByteArray(TOnlineFetch::MaxBodySize + 10, 'x'));
    FListener->VersionURL = server.Url(QStringLiteral("/big.txt"));
    FListener->NewsNext = Day(2026, 4, 1);
    RunCenter();
    EXPECT_EQ(Shown, 0); // a body over the cap keeps nothing
    // The failed fetch still counts as a check, so the next one waits the usual two weeks.
    EXPECT_EQ(FListener->UpdatesNext, Day(2026, 3, 24));
}

TEST_F(NewsCenterTest, ShutDownDuringAStalledRequestEndsWithinItsBound)
{
    TLoopbackHttpServer server;
    server.SetUnknownPathsNotFound();
    server.SetStalled("/stalled.txt");
    FListener->VersionURL = server.Url(QStringLiteral("/stalled.txt"));
    FListener->NewsNext = Day(2026, 4, 1);
    // Started by hand because RunCenter would wait for the thread to end, and this request never
    // gets its answer.
    FCenter = std::make_unique<TqvNewsCenter>(FDir.Path());
    FCenter->Init(FListener);
    FCenter->Start();
    // Waits until the server has the request, so that the centre is destroyed in the middle of it
    // and not before.
    ASSERT_TRUE(WaitFor([&] { return server.RequestCount() == 1; }));
    QElapsedTimer clock;
    clock.start();
    FCenter.reset();
    // at once, not at the request's 30 s time-out
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(Shown, 0);
    // Joined while the server and the folder still exist, so that no thread handed to the reaper
    // outlives what it uses.
    TqvThreadReaper::JoinAll();
}
