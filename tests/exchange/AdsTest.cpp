// The ad centre of the online services: ad lists read from XML and active by
// dates, the weekly fetch of the two lists from the loopback server, the
// inline ads after enough use, the remote ads handed to the program, hostile
// answers and the shut-down during a stalled request.

#include "qvAds.h"

#include "IniFiles.h"
#include "LoopbackHttpServer.h"
#include "TestSupport.h"
#include "qvOnlineFetch.h"
#include "qvTypes.h"

#include <QCoreApplication>
#include <QDate>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Gives midnight of the day, so a date can be compared for equality and a time of day added as a
// fraction: Day(2026, 3, 10) + 0.9 is late on the same 10 March.
TDateTime Day(int AYear, int AMonth, int ADay)
{
    return QDateToDateTime(QDate(AYear, AMonth, ADay));
}

// Polls the predicate while running this thread's event loop. The listener's calls are expected on
// the main thread, which is busy here, so they get through only because of processEvents; a plain
// sleep would hold them up until the deadline. The predicate is tested before the deadline, and
// the 20 ms limits one round of events rather than being a pause.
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

// The program's side, answering from fields; calls off the main thread are
// counted.
class TFakeAdListener : public TqvAdListener {
public:
    // The centre receives the listener in a unique_ptr, so the constructor hands its own address
    // out for the test to read the fields. That pointer is borrowed and must not be used once the
    // centre is gone.
    explicit TFakeAdListener(TFakeAdListener** ASelf) { *ASelf = this; }
    void GetAdInfoURL(QString& AURL) override { Check(), AURL = URL; }
    void AddAds(const QStringList& AdTexts, const QStringList& AdURLs,
                const QVector<int32_t>& AdDisplaySecondsArray) override
    {
        Check();
        ++AddCalls;
        Texts = AdTexts;
        URLs = AdURLs;
        Seconds = AdDisplaySecondsArray;
    }
    bool CheckForAdsAtStartup() override
    {
        Check();
        // Due when no date is set, and on the day itself: with Next at 17 March, 16 March answers
        // false and 17 March true.
        return Next == NullDateTime || Date() >= Next;
    }
    void SetCheckForAdsNextDate(TDateTime AValue) override { Check(), Next = AValue; }
    // Compares the calling thread with the one the application object lives in; RunCenter expects
    // the count to be zero after the run.
    void Check()
    {
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            ++OffMainThread;
    }

    QString URL;
    TDateTime Next = NullDateTime;
    // Starts at zero with every new listener, so after RunCenter it holds the calls of that run
    // alone.
    int AddCalls = 0;
    QStringList Texts, URLs;
    QVector<int32_t> Seconds;
    int OffMainThread = 0;
};

QByteArray AdListXml(int AID, const QList<TqvAdEntry>& AAds)
{
    TqvAdList list;
    list.ID = AID;
    for (const TqvAdEntry& ad : AAds)
        list.AddAdEntry() = ad;
    return list.SaveToXml();
}

// The 30 seconds differ from the 60 that an entry without attributes gets, so reading 30 back
// shows that the value came through the XML.
TqvAdEntry Ad(const QString& ATitle, TDateTime AStart = NullDateTime, TDateTime AEnd = NullDateTime)
{
    TqvAdEntry ad;
    ad.Title = ATitle;
    ad.URL = QStringLiteral("https://example.com/") + ATitle;
    ad.StartDate = AStart;
    ad.EndDate = AEnd;
    ad.DisplaySeconds = 30;
    return ad;
}

class AdsTest : public testing::Test {
protected:
    void SetUp() override { SetToday(Day(2026, 3, 10)); }
    void TearDown() override
    {
        // The centre goes before the clock is put back, so its shut-down still sees the test's
        // date.
        FCenter.reset();
        SetClock({});
    }
    void SetToday(TDateTime ADay)
    {
        // Noon of the day. The value is captured by copy because the clock function is called long
        // after this method has returned. The expected next dates are whole days, so the centre
        // has to drop the half day: 10 March 12:00 leads to 17 March 0:00.
        const TDateTime now = ADay + 0.5;
        SetClock([now] { return now; });
    }
    // Starts a centre over the folder and waits for its thread to end.
    void RunCenter()
    {
        FCenter = std::make_unique<TqvOnlineAdCenter>(FDir.Path());
        // Init must call the factory before it returns, as FListener is used on the next line. The
        // listener's fields are filled between Init and Start, so the thread finds them complete.
        FCenter->Init([this] { return std::make_unique<TFakeAdListener>(&FListener); });
        FListener->URL = FURL;
        FListener->Next = FNext;
        FCenter->Start();
        ASSERT_TRUE(FCenter->Thread());
        ASSERT_TRUE(WaitFor([this] { return FCenter->Thread()->Finished(); }));
        // Carries the date into the next RunCenter, which builds a new listener; together with the
        // files in FDir this acts like a second start of the program.
        FNext = FListener->Next;
        EXPECT_EQ(FListener->OffMainThread, 0);
    }
    // Opens the ini file anew at each call and gives -1 when the key was not stored, a value no
    // test uses as a list id.
    int LocalID(const QString& AKey) const
    {
        return TIniFile(TqvAdUtils::GetAdIniFile(FDir.Path())).ReadInteger(QStringLiteral("General"), AKey, -1);
    }
    void ServeInfo(TLoopbackHttpServer& AServer, int AInlineID, int ARemoteID) const
    {
        AServer.SetAnswer("/ads/info.txt", 200,
                          QStringLiteral("[General]\r\nLatestInlineAdsID=%1\r\nLatestInlineAdsURL=%2\r\n"
                                         "LatestRemoteAdsID=%3\r\nLatestRemoteAdsURL=%4\r\n")
                              .arg(AInlineID)
                              .arg(AServer.Url(QStringLiteral("/ads/inline.xml")))
                              .arg(ARemoteID)
                              .arg(AServer.Url(QStringLiteral("/ads/remote.xml")))
                              .toUtf8());
    }

    // Stays the same through all runs of one test, so stored ids and lists last from one centre to
    // the next. Declared before FCenter, it is destroyed after it.
    TTestDir FDir;
    QString FURL;
    TDateTime FNext = NullDateTime;
    TFakeAdListener* FListener = nullptr;
    std::unique_ptr<TqvOnlineAdCenter> FCenter;
};

} // namespace

// The range counts only when both dates are set: a lone start in April or a lone end in 2020
// leaves the ad active. With both set, the first and the last day belong to the range.
TEST_F(AdsTest, AnAdIsActiveWithoutDatesOrBetweenThem)
{
    const TDateTime today = Day(2026, 3, 10);
    const struct {
        const char* Name;
        TDateTime Start, End;
        bool Active;
    } cases[] = {
        {"no dates", NullDateTime, NullDateTime, true},
        {"only a start", Day(2026, 4, 1), NullDateTime, true},
        {"only an end, long past", NullDateTime, Day(2020, 1, 1), true},
        {"starts today", Day(2026, 3, 10), Day(2026, 3, 20), true},
        {"ends today (late in the day)", Day(2026, 3, 1), Day(2026, 3, 10) + 0.9, true},
        {"ended yesterday", Day(2026, 3, 1), Day(2026, 3, 9), false},
        {"starts tomorrow", Day(2026, 3, 11), Day(2026, 3, 20), false},
    };
    for (const auto& c : cases) {
        TqvAdEntry ad;
        ad.StartDate = c.Start;
        ad.EndDate = c.End;
        EXPECT_EQ(ad.IsActive(today), c.Active) << c.Name;
    }
}

TEST_F(AdsTest, ListsAreReadFromXmlAndGiveTheirActiveAdsInOrder)
{
    const QByteArray xml = AdListXml(7, {Ad(QStringLiteral("A")), Ad(QStringLiteral("Old"), Day(2026, 1, 1), Day(2026, 3, 9)),
                                         Ad(QStringLiteral("<b>B</b> & co"), Day(2026, 3, 1), Day(2026, 3, 31))});
    TqvAdList list;
    ASSERT_TRUE(list.LoadFromXml(xml));
    EXPECT_EQ(list.ID, 7);
    ASSERT_EQ(list.GetAdCount(), 3);
    // The expired ad is still in the loaded list at index 1; it is left out only by GetActiveAds,
    // which takes no date and so goes by the clock from SetUp.
    EXPECT_EQ(list.GetAds(1).EndDate, Day(2026, 3, 9));
    QStringList texts, urls;
    QVector<int32_t> seconds;
    // Fills three parallel lists, where one index stands for the same ad in each.
    list.GetActiveAds(texts, urls, seconds);
    EXPECT_EQ(texts, QStringList({QStringLiteral("A"), QStringLiteral("<b>B</b> & co")}));
    EXPECT_EQ(urls.at(0), QStringLiteral("https://example.com/A"));
    EXPECT_EQ(seconds, QVector<int32_t>({30, 30}));

    // a new entry without attributes: empty, 60 seconds, no dates
    TqvAdList bare;
    ASSERT_TRUE(bare.LoadFromXml("<?xml version=\"1.0\"?><TqvAdList ID=\"2\"><TqvAdEntry IsListItem=\"true\"/>"
                                 "<Other/></TqvAdList>"));
    ASSERT_EQ(bare.GetAdCount(), 1);
    EXPECT_EQ(bare.GetAds(0).DisplaySeconds, 60);
    EXPECT_TRUE(bare.GetAds(0).Title.isEmpty());
    EXPECT_EQ(bare.GetAds(0).StartDate, NullDateTime);

    // broken or foreign text, and an entity the reader must not resolve
    const char* bad[] = {"", "not xml", "<Other ID=\"1\"/>", "<TqvAdList ID=\"1\"><TqvAdEntry Title=\"x\">",
                         "<!DOCTYPE TqvAdList [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
                         "<TqvAdList ID=\"1\"><TqvAdEntry Title=\"&e;\"/></TqvAdList>"};
    for (const char* text : bad) {
        TqvAdList broken;
        // The result is not looked at, as a list broken off midway may leave entries behind. What
        // matters is that no title holds "root", a word found in the usual passwd file, which
        // would show that the entity had been resolved.
        broken.LoadFromXml(text);
        for (int i = 0; i < broken.GetAdCount(); ++i)
            EXPECT_FALSE(broken.GetAds(i).Title.contains(QStringLiteral("root"))) << text;
    }
    EXPECT_EQ(TqvAdUtils::LoadAdList(FDir.FilePath(QStringLiteral("missing.xml")))->GetAdCount(), 0);
}

TEST_F(AdsTest, InlineAdsShowOnlyAfterOneDayAndThreeStarts)
{
    FDir.WriteFile(QStringLiteral("InlineAds.xml"), AdListXml(1, {Ad(QStringLiteral("Inline"))}));
    TqvOnlineAdCenter center(FDir.Path());
    const auto inlineAds = [&] {
        // The text put in beforehand must vanish, which shows that GetInlineAds replaces the lists
        // it is given rather than adding to them.
        QStringList texts = {QStringLiteral("stale")}, urls;
        QVector<int32_t> seconds;
        center.GetInlineAds(texts, urls, seconds);
        return texts;
    };
    // three starts on the first day: not yet
    for (int i = 0; i < 3; ++i)
        TqvAdUtils::CountProgramUse(FDir.Path());
    EXPECT_TRUE(inlineAds().isEmpty());
    // the next day they show; a fourth start keeps the count at 3
    SetToday(Day(2026, 3, 11));
    TqvAdUtils::CountProgramUse(FDir.Path());
    EXPECT_EQ(TIniFile(TqvAdUtils::GetAdIniFile(FDir.Path())).ReadInteger(QStringLiteral("General"),
                                                                           QStringLiteral("UsedTimes"), 0),
              3);
    EXPECT_EQ(inlineAds(), QStringList({QStringLiteral("Inline")}));
    // a day later, but only two starts counted
    TIniFile(TqvAdUtils::GetAdIniFile(FDir.Path())).WriteInteger(QStringLiteral("General"), QStringLiteral("UsedTimes"), 2);
    // The day condition is still met, so the count of 2 alone hides the ad. The same centre object
    // answers as before, so it has to read the count afresh at each call.
    EXPECT_TRUE(inlineAds().isEmpty());
}

TEST_F(AdsTest, TheWeeklyFetchDownloadsNewListsAndHandsOverTheRemoteAds)
{
    TLoopbackHttpServer server;
    server.SetUnknownPathsNotFound();
    ServeInfo(server, 4, 9);
    server.SetAnswer("/ads/inline.xml", 200, AdListXml(4, {Ad(QStringLiteral("In"))}));
    server.SetAnswer("/ads/remote.xml", 200,
                     AdListXml(9, {Ad(QStringLiteral("R1")), Ad(QStringLiteral("Gone"), Day(2026, 1, 1), Day(2026, 2, 1)),
                                   Ad(QStringLiteral("R2"))}));
    FURL = server.Url(QStringLiteral("/ads/info.txt"));

    RunCenter();
    EXPECT_EQ(server.Paths(), QStringList({QStringLiteral("/ads/info.txt"), QStringLiteral("/ads/inline.xml"),
                                           QStringLiteral("/ads/remote.xml")}));
    EXPECT_EQ(LocalID(QStringLiteral("LatestInlineAdsID")), 4);
    EXPECT_EQ(LocalID(QStringLiteral("LatestRemoteAdsID")), 9);
    // Seven days after 10 March. The same value makes the next run on 10 March skip the fetch.
    EXPECT_EQ(FNext, Day(2026, 3, 17));
    EXPECT_EQ(FListener->AddCalls, 1);
    EXPECT_EQ(FListener->Texts, QStringList({QStringLiteral("R1"), QStringLiteral("R2")}));
    EXPECT_TRUE(QFile::exists(TqvAdUtils::GetInlineAdsFile(FDir.Path())));

    // within the week: nothing is asked, the stored remote ads still join
    server.ClearRequests();
    RunCenter();
    EXPECT_EQ(server.RequestCount(), 0);
    EXPECT_EQ(FListener->AddCalls, 1);

    // a week later with the same ids: only the information is read
    SetToday(Day(2026, 3, 17));
    // 17 March equals the stored next date, so the check is due again. Ids 4 and 9 match the
    // stored ones, so neither list is asked for, and the date moves on to 24 March.
    RunCenter();
    EXPECT_EQ(server.Paths(), QStringList({QStringLiteral("/ads/info.txt")}));
    EXPECT_EQ(FNext, Day(2026, 3, 24));
}

TEST_F(AdsTest, FailuresStaySilentAndStillMoveTheNextDate)
{
    TLoopbackHttpServer server;
    server.SetUnknownPathsNotFound();
    const struct {
        const char* Name;
        QString URL;
        // Counts what reaches the loopback server: the missing file is still one request, while a
        // refused connection arrives nowhere.
        int Requests;
    } cases[] = {
        {"no address configured: nothing sent", QString(), 0},
        {"the information is missing", server.Url(QStringLiteral("/ads/none.txt")), 1},
        {"a refused connection", TLoopbackHttpServer::RefusedUrl(QStringLiteral("/ads/info.txt")), 0},
        {"plain http to another host is never asked", QStringLiteral("http://example.com/ads/info.txt"), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        server.ClearRequests();
        FURL = c.URL;
        // Without this the first row's 17 March would stay in force and the later rows would not
        // fetch at all.
        FNext = NullDateTime;
        RunCenter();
        EXPECT_EQ(server.RequestCount(), c.Requests);
        EXPECT_EQ(FNext, Day(2026, 3, 17));
        EXPECT_EQ(FListener->AddCalls, 0);
        EXPECT_EQ(LocalID(QStringLiteral("LatestInlineAdsID")), -1);
    }
}

TEST_F(AdsTest, HostileListsEndQuietlyAndKeepWhatWasStored)
{
    TLoopbackHttpServer server;
    server.SetUnknownPathsNotFound();
    // the lists' own addresses may not leave for plain http elsewhere; a body
    // over the cap is dropped; the stored ids stay
    const QByteArray big = AdListXml(5, {Ad(QStringLiteral("Big"))}) + QByteArray(TOnlineFetch::MaxBodySize + 10, ' ');
    server.SetAnswer("/ads/inline.xml", 200, big);
    server.SetAnswer("/ads/info.txt", 200,
                     "[General]\r\nLatestInlineAdsID=5\r\nLatestInlineAdsURL=" +
                         server.Url(QStringLiteral("/ads/inline.xml")).toUtf8() +
                         "\r\nLatestRemoteAdsID=6\r\nLatestRemoteAdsURL=file:///etc/passwd\r\n");
    FURL = server.Url(QStringLiteral("/ads/info.txt"));
    RunCenter();
    EXPECT_FALSE(QFile::exists(TqvAdUtils::GetInlineAdsFile(FDir.Path())));
    // The id must not be stored without its list; with 5 already stored, the second run below
    // would take the list as known and not fetch it.
    EXPECT_EQ(LocalID(QStringLiteral("LatestInlineAdsID")), -1);
    EXPECT_EQ(FNext, Day(2026, 3, 17));

    // the inline list now fits; the remote list's "file:" address is refused
    server.SetAnswer("/ads/inline.xml", 200, AdListXml(5, {Ad(QStringLiteral("Fits"))}));
    // The first run moved the date to 17 March, so it is cleared to make the check due again on
    // the same day.
    FNext = NullDateTime;
    RunCenter();
    EXPECT_EQ(LocalID(QStringLiteral("LatestInlineAdsID")), 5);
    EXPECT_EQ(LocalID(QStringLiteral("LatestRemoteAdsID")), -1);
    EXPECT_FALSE(QFile::exists(TqvAdUtils::GetRemoteAdsFile(FDir.Path())));
    EXPECT_EQ(FListener->AddCalls, 0);
}

TEST_F(AdsTest, ShutDownDuringAStalledRequestEndsWithinItsBound)
{
    TLoopbackHttpServer server;
    server.SetStalled("/ads/info.txt");
    // Set up by hand, because RunCenter would wait for the thread to end, and here the thread must
    // still be busy when Stop is called.
    FCenter = std::make_unique<TqvOnlineAdCenter>(FDir.Path());
    FCenter->Init([this] { return std::make_unique<TFakeAdListener>(&FListener); });
    FListener->URL = server.Url(QStringLiteral("/ads/info.txt"));
    FCenter->Start();
    // Stop has to meet a request under way, so the test goes on only after the server has seen it.
    ASSERT_TRUE(WaitFor([&] { return server.RequestCount() == 1; }));
    QElapsedTimer clock;
    clock.start();
    FCenter->Stop();
    // at once, not at the request's 30 s time-out
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(FCenter->Thread(), nullptr);
    EXPECT_EQ(FListener->AddCalls, 0);
    FCenter.reset();
    // Waits for threads still left over while the local server exists, as it is destroyed at the
    // end of this test.
    TqvThreadReaper::JoinAll();
}
