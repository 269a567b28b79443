/*
 * Checks the software update path from the address to the parsed record: which addresses may be
 * fetched or opened, how a fetch ends, and what the record's text yields. GetLatestSoftVerInfo
 * joins the parts, since it fetches a text through the address rules and turns it into a
 * TLatestSoftVerInfo, and the failures tried here surface as one exception type. The registered
 * options, the desktop launcher and the fetch deadline are shared state outside the tests. A test
 * that changes one must put it back, through a guard object or an explicit call, or later tests
 * would run under its settings.
 */
#include "qvSoftUpdates.h"

#include "LoopbackHttpServer.h"
#include "qvCheckForSoftUpdates.h"
#include "qvMultiLang.h"
#include "qvOnlineAddress.h"
#include "qvOnlineFetch.h"
#include "qvShellUtils.h"
#include "qvTypes.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Options registered for the update check while the guard lives.
class TFakeUpdateOptions : public ICheckForUpdatesOptions {
public:
    // FPrevious is read in the initialiser list, before the body registers this object, so it
    // holds what was registered earlier. Nested guards therefore have to end in reverse order of
    // creation, as local variables do.
    TFakeUpdateOptions() : FPrevious(CheckForUpdatesOptions()) { SetCheckForUpdatesOptions(this); }
    ~TFakeUpdateOptions() override { SetCheckForUpdatesOptions(FPrevious); }
    bool GetCheckForUpdatesAtStartup() override { return AtStartup; }
    void SetCheckForUpdatesAtStartup(bool AValue) override { AtStartup = AValue; }
    QString GetExtraReleaseNotes(TDateTime AReleaseDate) override
    {
        // The date is kept so that a test can see what the record parser passed on. It stays 0
        // until the parser asks.
        AskedDate = AReleaseDate;
        return ExtraNotes;
    }
    bool AtStartup = true;
    QString ExtraNotes;
    TDateTime AskedDate = 0;

private:
    ICheckForUpdatesOptions* FPrevious;
};

// No options registered while the guard lives.
class TNoUpdateOptions {
public:
    // With a null pointer registered, nothing can be put in front of the notes, so the expected
    // notes are exactly those of the record.
    TNoUpdateOptions() : FPrevious(CheckForUpdatesOptions()) { SetCheckForUpdatesOptions(nullptr); }
    ~TNoUpdateOptions() { SetCheckForUpdatesOptions(FPrevious); }

private:
    ICheckForUpdatesOptions* FPrevious;
};

// The expected message comes from the string store, not from a literal, so the comparisons do not
// depend on its wording.
QString FailureText()
{
    return TqvRSStore::Sole()->GetSoftUpdatesInfoFailure();
}

QString Record(int ABuild, int AMajor = 4)
{
    // The first arg call fills the lowest marker, so AMajor must come before ABuild. Record(5)
    // gives MajorVer=4 and BuildVer=5, dated 1 May 2026.
    return QStringLiteral("MajorVer=%1\r\nMinorVer=20\r\nReleaseVer=0\r\nBuildVer=%2\r\nReleaseDate=20260501\r\n"
                          "FileURL=https://example.com/setup.exe\r\n\r\nFixed things.")
        .arg(AMajor)
        .arg(ABuild);
}

} // namespace

TEST(TLatestSoftVerInfo, ParsesTheRecord)
{
    TNoUpdateOptions noOptions;
    // Keys that are absent are expected to read 0, as MinorVer and ReleaseVer do in the second
    // case. A number must be whole: "12a" gives 0 and not 12, while " 3 " still gives 3 because
    // spaces around it do not count. After the blank line a text such as MinorVer=9 belongs to the
    // notes and leaves the number at 0.
    const struct {
        const char* Name;
        QString Text;
        int Major, Minor, Release, Build;
        QDate Date;
        QString Notes;
    } cases[] = {
        {"full record with notes after the blank line",
         QStringLiteral("MajorVer=4\r\nMinorVer=20\r\nReleaseVer=3\r\nBuildVer=77\r\nReleaseDate=20260131\r\n"
                        "FileURL=https://e.com/f\r\nNewsURL=https://e.com/n\r\n\r\nline one\r\n\r\nline two"),
         4, 20, 3, 77, QDate(2026, 1, 31), QStringLiteral("line one\r\n\r\nline two")},
        {"no blank line: no notes", QStringLiteral("MajorVer=1\nBuildVer=2\nReleaseDate=20250101"), 1, 0, 0, 2,
         QDate(2025, 1, 1), QString()},
        {"a blank line of spaces ends the keys; LF line ends",
         QStringLiteral("MajorVer=2\nReleaseDate=20240229\n   \nnote\nMinorVer=9"), 2, 0, 0, 0, QDate(2024, 2, 29),
         QStringLiteral("note\nMinorVer=9")},
        {"numbers that are no numbers read 0",
         QStringLiteral("MajorVer= 3 \nMinorVer=x\nReleaseVer=\nBuildVer=12a\nReleaseDate=20231224"), 3, 0, 0, 0,
         QDate(2023, 12, 24), QString()},
        {"letter case of keys ignored", QStringLiteral("majorver=5\nBUILDVER=9\nreleasedate=20200101"), 5, 0, 0, 9,
         QDate(2020, 1, 1), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TLatestSoftVerInfo info(c.Text);
        EXPECT_EQ(info.MajorVer(), c.Major);
        EXPECT_EQ(info.MinorVer(), c.Minor);
        EXPECT_EQ(info.ReleaseVer(), c.Release);
        EXPECT_EQ(info.BuildVer(), c.Build);
        EXPECT_EQ(info.ReleaseDate(), QDateToDateTime(c.Date));
        // Qt treats a null and an empty QString as equal, so the cases expecting QString() accept
        // either.
        EXPECT_EQ(info.ReleaseNotes(), c.Notes);
    }
    // A value runs from the first equals sign to the end of its line, so the address keeps its own
    // "?a=b". A key without an accessor, here Channel, can still be read through Value in another
    // letter case. The text ends right after the blank line, which leaves the notes empty.
    const TLatestSoftVerInfo info(
        QStringLiteral("MajorVer=4\nReleaseDate=20260131\nFileURL=https://e.com/f?a=b\nChannel=beta\n\n"));
    EXPECT_EQ(info.FileURL(), QStringLiteral("https://e.com/f?a=b"));
    EXPECT_EQ(info.Value(QStringLiteral("channel")), QStringLiteral("beta"));
    EXPECT_TRUE(info.NewsURL().isEmpty());
    EXPECT_TRUE(info.ReleaseNotes().isEmpty());
}

TEST(TLatestSoftVerInfo, InvalidRecordsRaiseTheFailureText)
{
    TNoUpdateOptions noOptions;
    // A record needs a major version above 0 and a real calendar date ahead of the blank line.
    // 20260230 has eight digits but names 30 February, so it is refused like a missing date.
    const struct {
        const char* Name;
        QString Text;
    } cases[] = {
        {"empty text", QString()},
        {"missing ReleaseDate", QStringLiteral("MajorVer=4\nBuildVer=100")},
        {"MajorVer 0", QStringLiteral("MajorVer=0\nBuildVer=100\nReleaseDate=20260101")},
        {"MajorVer missing", QStringLiteral("BuildVer=100\nReleaseDate=20260101")},
        {"date with hyphens reads month 0", QStringLiteral("MajorVer=4\nReleaseDate=2026-05-01")},
        {"no such day", QStringLiteral("MajorVer=4\nReleaseDate=20260230")},
        {"keys after the blank line do not count", QStringLiteral("MajorVer=4\n\nReleaseDate=20260101")},
        {"an error page", QStringLiteral("<html><body>Service unavailable</body></html>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The message is compared as well as the type, which is why the exception is caught by
        // hand. ADD_FAILURE is reached when the constructor returns normally.
        try {
            TLatestSoftVerInfo info(c.Text);
            ADD_FAILURE() << "no exception";
        } catch (const ECannotGetLatestSoftVerInfoException& e) {
            EXPECT_EQ(e.Message(), FailureText());
        }
    }
}

TEST(TLatestSoftVerInfo, ExtraReleaseNotesOfTheOptionsComeFirst)
{
    TFakeUpdateOptions options;
    options.ExtraNotes = QStringLiteral("Free for licensed users.");
    const TLatestSoftVerInfo info(Record(5));
    // This is checked before ReleaseNotes is first called, so the constructor itself must have
    // asked the options, with the date it had just parsed.
    EXPECT_EQ(options.AskedDate, QDateToDateTime(QDate(2026, 5, 1)));
    EXPECT_EQ(info.ReleaseNotes(), QStringLiteral("Free for licensed users.\r\n\r\nFixed things."));

    // Without extra notes the separating blank line must go too, or the notes would begin with
    // empty lines.
    options.ExtraNotes.clear();
    EXPECT_EQ(TLatestSoftVerInfo(Record(5)).ReleaseNotes(), QStringLiteral("Fixed things."));
}

TEST(TLatestSoftVerInfo, NewerByBuildNumberAlone)
{
    TNoUpdateOptions noOptions;
    // The cases are built around the running program's own build number, so they stay valid when
    // it changes. If it were 100, build 101 would be newer even with major version 1, while 100
    // and 99 would not be, even with major version 99.
    const int current = TLatestSoftVerInfo::CurrentBuildVer();
    const struct {
        int Major, Build;
        bool Newer;
    } cases[] = {
        {1, current + 1, true},   // a lower major version with a higher build
        {99, current, false},     // a higher major version with the same build
        {99, current - 1, false}, // an older build
        {4, current + 100, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Major << " build " << c.Build);
        // Record takes the build first and the major version second, the reverse of the order in
        // the table.
        EXPECT_EQ(TLatestSoftVerInfo(Record(c.Build, c.Major)).HasNewVersion(), c.Newer);
    }
}

TEST(TLatestSoftVerInfo, FormattedVersionLeavesOutReleaseZero)
{
    TNoUpdateOptions noOptions;
    // ReleaseVer is absent here, reads 0 and is left out of the text.
    EXPECT_EQ(TLatestSoftVerInfo(QStringLiteral("MajorVer=4\nMinorVer=20\nBuildVer=15\nReleaseDate=20260101"))
                  .FormattedVersion(),
              QStringLiteral("4.20 (Build 15)"));
    // Minor and release numbers are padded to two digits, so 2 and 3 become "02" and "03", while
    // the build number is not padded.
    EXPECT_EQ(
        TLatestSoftVerInfo(QStringLiteral("MajorVer=4\nMinorVer=2\nReleaseVer=3\nBuildVer=20\nReleaseDate=20260101"))
            .FormattedVersion(),
        QStringLiteral("4.02.03 (Build 20)"));
}

TEST(TCheckForSoftUpdates, GetLatestSoftVerInfoOverTheLoopbackServer)
{
    TNoUpdateOptions noOptions;
    TLoopbackHttpServer server;
    server.SetUnknownPathsNotFound();
    server.SetAnswer("/latest.txt", 200, Record(1234).toUtf8());
    server.SetAnswer("/invalid.txt", 200, "MajorVer=0\r\nReleaseDate=20260101\r\n");
    // The body is a valid record, so the status 500 alone must cause the failure.
    server.SetAnswer("/error.txt", 500, Record(1234).toUtf8());

    const TLatestSoftVerInfoPtr info = TCheckForSoftUpdates::GetLatestSoftVerInfo(server.Url("/latest.txt"));
    // An assertion that ends the test, because the next lines dereference the pointer.
    ASSERT_TRUE(info);
    EXPECT_EQ(info->BuildVer(), 1234);
    EXPECT_EQ(info->FileURL(), QStringLiteral("https://example.com/setup.exe"));

    // Sent tells whether a request reaches this server. It is false for the refused connection,
    // which goes to another address, and for addresses that must be turned down before anything is
    // sent.
    const struct {
        const char* Name;
        QString Url;
        bool Sent;
    } failures[] = {
        {"404", server.Url("/missing.txt"), true},
        {"a server error with a valid body", server.Url("/error.txt"), true},
        {"an invalid record", server.Url("/invalid.txt"), true},
        {"a refused connection", TLoopbackHttpServer::RefusedUrl(), false},
        {"no address configured", QString(), false},
        {"plain http to another computer", QStringLiteral("http://192.0.2.1/latest.txt"), false},
        {"a file address", QStringLiteral("file:///etc/passwd"), false},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.Name);
        // The server's count runs on over the cases, so the difference is taken. A difference of
        // exactly 1 also shows that a failed request is not repeated.
        const int before = server.RequestCount();
        try {
            TCheckForSoftUpdates::GetLatestSoftVerInfo(f.Url);
            ADD_FAILURE() << "no exception";
        } catch (const ECannotGetLatestSoftVerInfoException& e) {
            EXPECT_EQ(e.Message(), FailureText());
        }
        EXPECT_EQ(server.RequestCount() - before, f.Sent ? 1 : 0);
    }
}

TEST(TOnlineAddress, FetchesOnlyHttpsOrLoopbackHttp)
{
    const struct {
        const char* Url;
        bool Fetch;
        bool Open;
    } cases[] = {
        {"https://www.example.com/news/news.txt", true, true},
        {"HTTPS://example.com", true, true},
        {"http://www.example.com/news/news.txt", false, true},
        {"http://127.0.0.1:8080/x", true, true},
        {"http://localhost/x", true, true},
        {"http://[::1]:99/x", true, true},
        {"http://127.0.0.1.example.com/x", false, true},
        {"ftp://example.com/x", false, false},
        {"file:///bin/sh", false, false},
        {"javascript:alert(1)", false, false},
        {"/usr/bin/xterm", false, false},
        {"", false, false},
        {"https://", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Url);
        EXPECT_EQ(TOnlineAddress::IsFetchAllowed(QString::fromLatin1(c.Url)), c.Fetch);
        EXPECT_EQ(TOnlineAddress::IsOpenableLink(QString::fromLatin1(c.Url)), c.Open);
    }
}

TEST(TOnlineAddress, OpenLinkStartsTheDesktopOnlyForWebAddresses)
{
    QStringList opened;
    // The launcher stands in for the desktop and records the arguments, so no browser starts. It
    // holds a reference to the local list.
    TShellUtils::SetLauncher([&](const QString&, const QStringList& AArguments, const QString&, int) {
        opened << AArguments;
        return true;
    });
    EXPECT_TRUE(TOnlineAddress::OpenLink(QStringLiteral("https://example.com/a b")));
    EXPECT_FALSE(TOnlineAddress::OpenLink(QStringLiteral("file:///bin/sh")));
    EXPECT_FALSE(TOnlineAddress::OpenLink(QStringLiteral("javascript:alert(1)")));
    EXPECT_FALSE(TOnlineAddress::OpenLink(QStringLiteral("/usr/bin/xterm")));
    // Must happen before the list goes out of scope. The checks above use EXPECT, which carries on
    // after a failure, so this line is still reached.
    TShellUtils::SetLauncher(nullptr);
    // A single entry shows that the three refused addresses never got to the launcher. The space
    // in the accepted one arrives encoded as %20.
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://example.com/a%20b")});
}

TEST(TOnlineFetch, RefusesWhatTheServicesMustNotTake)
{
    TLoopbackHttpServer server;
    server.SetUnknownPathsNotFound();
    server.SetAnswer("/ok.txt", 200, "fine");
    // One byte over the limit fails, and the next answer, of exactly the limit, must pass.
    server.SetAnswer("/big.txt", 200, QByteArray(TOnlineFetch::MaxBodySize + 1, 'x'));
    server.SetAnswer("/exact.txt", 200, QByteArray(TOnlineFetch::MaxBodySize, 'x'));
    // The address rules hold for redirect targets too: a redirect within the loopback server is
    // followed, while one to plain http elsewhere or to a file makes the fetch fail.
    server.SetRedirect("/to-ok", "/ok.txt");
    server.SetRedirect("/to-elsewhere", "http://192.0.2.1/ok.txt");
    server.SetRedirect("/to-file", "file:///etc/passwd");
    const struct {
        const char* Path;
        bool Ok;
        qsizetype Size;
    } cases[] = {
        {"/ok.txt", true, 4},   {"/exact.txt", true, TOnlineFetch::MaxBodySize},
        {"/big.txt", false, 0}, {"/missing.txt", false, 0},
        {"/to-ok", true, 4},    {"/to-elsewhere", false, 0},
        {"/to-file", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        // The buffer starts with three bytes, so a size of 0 after a failure proves that Get
        // emptied it and did not leave the old content.
        QByteArray body("old");
        EXPECT_EQ(TOnlineFetch::Get(server.Url(QString::fromLatin1(c.Path)), body), c.Ok);
        EXPECT_EQ(body.size(), c.Size);
    }
    // a cancelled fetch sends nothing
    const int before = server.RequestCount();
    QByteArray body;
    EXPECT_FALSE(TOnlineFetch::Get(server.Url(QStringLiteral("/ok.txt")), body, [] { return true; }));
    EXPECT_EQ(server.RequestCount(), before);
}

TEST(TOnlineFetch, AFetchEndsAtItsDeadlineHoweverSlowlyTheServerGoesOn)
{
    TLoopbackHttpServer server;
    // One byte every 100 ms never lets the transfer go idle; the slow answer
    // would take 30 s.
    server.SetTrickle("/slow.txt", QByteArray(300, 's'), 100);
    // Three bytes at 100 ms apart take about 0.3 s, well within the deadline given to the second
    // fetch.
    server.SetTrickle("/short.txt", QByteArray(3, 's'), 100);
    QElapsedTimer timer;
    timer.start();
    QByteArray body;
    // The last argument is the deadline of 1000 ms for the whole fetch. The transfer timeout keeps
    // its usual value, and the steady bytes would not trigger it.
    EXPECT_FALSE(TOnlineFetch::Get(server.Url(QStringLiteral("/slow.txt")), body, {}, TOnlineFetch::MaxBodySize,
                                   TOnlineFetch::TransferTimeoutMs, 1000));
    // (a bound far above the deadline, far below the whole answer)
    EXPECT_LT(timer.elapsed(), 10000);
    // Several bytes had arrived by the deadline, about ten at this pace. A partial answer must not
    // be handed out.
    EXPECT_TRUE(body.isEmpty());
    // Within the deadline the same server is fine.
    EXPECT_TRUE(TOnlineFetch::Get(server.Url(QStringLiteral("/short.txt")), body, {}, TOnlineFetch::MaxBodySize,
                                  TOnlineFetch::TransferTimeoutMs, 30000));
    EXPECT_EQ(body, QByteArray(3, 's'));
}

TEST(TOnlineFetch, EveryFetchHasADeadlineOfThirtySecondsUnlessTold)
{
    EXPECT_EQ(TOnlineFetch::Deadline(), 30000);
    // GetLatestSoftVerInfo is called with an address alone, so the deadline is shortened through
    // the shared default. SetDeadline returns the value it replaces, which is needed to restore it
    // below.
    const int previous = TOnlineFetch::SetDeadline(700);
    TLoopbackHttpServer server;
    // an answer that would take 30 s
    server.SetTrickle("/slow.txt", QByteArray(300, 's'), 100);
    QElapsedTimer timer;
    timer.start();
    EXPECT_THROW(TCheckForSoftUpdates::GetLatestSoftVerInfo(server.Url(QStringLiteral("/slow.txt"))),
                 ECannotGetLatestSoftVerInfoException);
    // The default deadline of 30 s would exceed this bound, so passing shows that the 700 ms took
    // effect.
    EXPECT_LT(timer.elapsed(), 10000);
    TOnlineFetch::SetDeadline(previous);
    EXPECT_EQ(TOnlineFetch::Deadline(), 30000);
}
