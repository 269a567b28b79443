/*
 * Checks the match rules of a news entry, its XML mapper, and the local and remote paths of the
 * news manager. The match test runs a table against one fixed moment, and the mapper test saves an
 * entry and loads it into another. The store tests share a fixture that pins the clock to noon on
 * 10 March 2026 and gives the manager a test folder. There an entry has two halves, an XML file
 * and an ini section named by its id, and the tests check that both move together. Remote tests
 * serve the index and the entry from a loopback server and use its request count to see what was
 * fetched.
 */
#include "qvNewsEntry.h"

#include "IniFiles.h"
#include "LoopbackHttpServer.h"
#include "TestSupport.h"
#include "qvTypes.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Midnight at the start of the date. A TDateTime counts days, so adding 0.5 gives noon and adding
// 0.75 gives 18:00 of the same day.
TDateTime Day(int AYear, int AMonth, int ADay)
{
    return QDateToDateTime(QDate(AYear, AMonth, ADay));
}

// The form in which the ini file keeps a date. Midnight has no fraction, so the cast loses nothing
// and the result can be compared with what Store or a fetch wrote.
int DayNumber(int AYear, int AMonth, int ADay)
{
    return static_cast<int>(Day(AYear, AMonth, ADay));
}

const QString General = QStringLiteral("General");

} // namespace

TEST(TqvNewsEntry, MatchesByProductVersionAndDates)
{
    // The rows start from the plain entry and change what one rule looks at. Versions compare by
    // major number first: 4.99 rejects program 5.0 although 99 is more than 0, while 5.50 rejects
    // 5.60 on the minor number. A limit that does not parse, or whose major number is 0, is no
    // limit, so even 9.0 passes. A product name followed by 0 or 1 excludes the program, followed
    // by 2 it does not.
    const struct {
        const char* Name;
        QString Exclude;
        QString MaxAppVer;
        bool ExcludeAllFree;
        TDateTime Start, End;
        bool HasVersion;
        int Major, Minor;
        bool Match;
    } cases[] = {
        {"plain entry", "", "", false, Day(2026, 3, 1), Day(2026, 3, 31), true, 5, 60, true},
        {"MaxAppVer 5.50, program 5.60", "", "5.50", false, Day(2026, 3, 1), Day(2026, 3, 31), true, 5, 60, false},
        {"MaxAppVer 5.60, program 5.60", "", "5.60", false, Day(2026, 3, 1), Day(2026, 3, 31), true, 5, 60, true},
        {"MaxAppVer 6.0, program 5.60", "", "6.0", false, Day(2026, 3, 1), Day(2026, 3, 31), true, 5, 60, true},
        {"MaxAppVer 4.99, program 5.0", "", "4.99", false, Day(2026, 3, 1), Day(2026, 3, 31), true, 5, 0, false},
        {"malformed MaxAppVer passes", "", "5.5.1", false, Day(2026, 3, 1), Day(2026, 3, 31), true, 9, 0, true},
        {"MaxAppVer major 0 passes", "", "0.5", false, Day(2026, 3, 1), Day(2026, 3, 31), true, 9, 0, true},
        {"no version information passes", "", "1.0", false, Day(2026, 3, 1), Day(2026, 3, 31), false, 0, 0, true},
        {"excluded with 0", "Other1,Organizer0", "", false, Day(2026, 3, 1), Day(2026, 3, 31), true, 5, 60, false},
        {"excluded with 1, any case", "ORGANIZER1", "", false, Day(2026, 3, 1), Day(2026, 3, 31), true, 5, 60, false},
        {"the 2 rule", "Organizer2", "", false, Day(2026, 3, 1), Day(2026, 3, 31), true, 5, 60, true},
        {"another program", "Other0, x, ", "", false, Day(2026, 3, 1), Day(2026, 3, 31), true, 5, 60, true},
        {"all free products excluded", "", "", true, Day(2026, 3, 1), Day(2026, 3, 31), true, 5, 60, false},
        {"first day included", "", "", false, Day(2026, 3, 10), Day(2026, 3, 31), true, 5, 60, true},
        {"last day included", "", "", false, Day(2026, 3, 1), Day(2026, 3, 10), true, 5, 60, true},
        {"over", "", "", false, Day(2026, 3, 1), Day(2026, 3, 9), true, 5, 60, false},
        {"not yet", "", "", false, Day(2026, 3, 11), Day(2026, 3, 31), true, 5, 60, false},
        {"no dates", "", "", false, NullDateTime, NullDateTime, true, 5, 60, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new entry for each row, so that no field set by an earlier row carries over.
        TqvNewsEntry entry;
        entry.SetExcludeProducts(c.Exclude);
        entry.SetMaxAppVer(c.MaxAppVer);
        entry.SetExcludeAllFreeProducts(c.ExcludeAllFree);
        entry.SetStartDate(c.Start);
        entry.SetEndDate(c.End);
        // The moment is 18:00 on 10 March. The row "last day included" ends at midnight of that
        // day, 0.75 before the moment, so it matches only if whole days are compared.
        EXPECT_EQ(entry.IsMatch(Day(2026, 3, 10) + 0.75, QStringLiteral("Organizer"), c.HasVersion, c.Major, c.Minor),
                  c.Match);
    }
}

TEST(TqvNewsEntryMapper, SavesWithDeclarationAndReadsBack)
{
    TTestDir dir;
    const QString file = dir.FilePath(QStringLiteral("7.xml"));
    TqvNewsEntry entry;
    entry.SetID(2026031001);
    entry.SetNewsKind(TqvNewsEntry::nkSalesPromotion);
    // The markup and the ampersand have to be escaped to keep the XML well formed.
    entry.SetTitle(QStringLiteral("<b>Spring</b> & more"));
    // A standard XML reader turns a raw CR LF into spaces in an attribute and into a single LF in
    // text, so the comparison below holds only if the breaks are written in an escaped form.
    entry.SetContent(QStringLiteral("Line one\r\nLine two"));
    entry.SetStartDate(Day(2026, 3, 1));
    entry.SetEndDate(Day(2026, 3, 31));
    TqvNewsEntryMapper::Save(entry, file);
    const QByteArray bytes = ReadWholeFile(file);
    // The declaration must be the very first bytes; a byte order mark would push it back by three.
    EXPECT_TRUE(bytes.startsWith("<?xml")) << bytes.constData();
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));

    TqvNewsEntry read;
    TqvNewsEntryMapper::Load(read, file);
    EXPECT_EQ(read.ID(), 2026031001);
    EXPECT_EQ(read.NewsKind(), TqvNewsEntry::nkSalesPromotion);
    EXPECT_EQ(read.Title(), entry.Title());
    EXPECT_EQ(read.Content(), entry.Content());
    EXPECT_EQ(read.StartDate(), entry.StartDate());

    // a damaged or missing file leaves the entry as it was
    QFile damaged(file);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The text breaks off inside the Title value. A loader that assigned values while still
    // parsing could leave "x" as the title, which the last check would show.
    damaged.write("<TqvNewsEntry Title=\"x");
    // Closing flushes the text to disk before Load opens the same file.
    damaged.close();
    TqvNewsEntryMapper::Load(read, file);
    TqvNewsEntryMapper::Load(read, dir.FilePath(QStringLiteral("none.xml")));
    EXPECT_EQ(read.Title(), entry.Title());
}

namespace {

// A news folder and a fixed day while the fixture lives.
class NewsStoreTest : public testing::Test {
protected:
    void SetUp() override
    {
        const TDateTime today = Day(2026, 3, 10) + 0.5;
        // The lambda keeps its own copy of the time, since it is called after SetUp has returned.
        SetClock([today] { return today; });
    }
    // An empty function takes the fixed clock away, so that the day does not carry over into later
    // tests of the process.
    void TearDown() override { SetClock({}); }

    // Puts an entry where the manager looks for it: the XML file and, with AInIni, the section
    // with its dates as whole day numbers. Without AInIni the file exists but is not listed, which
    // the remote test needs for id 13.
    void Store(int AID, TDateTime AStart, TDateTime AEnd, const QString& AExclude = QString(), bool AInIni = true)
    {
        TqvNewsEntry entry;
        entry.SetID(AID);
        entry.SetTitle(QStringLiteral("News %1").arg(AID));
        entry.SetStartDate(AStart);
        entry.SetEndDate(AEnd);
        entry.SetExcludeProducts(AExclude);
        TqvNewsEntryMapper::Save(entry, FNews.EntryFile(AID));
        if (AInIni) {
            TIniFile ini(FNews.NewsIniFile());
            ini.WriteInteger(QString::number(AID), QStringLiteral("StartDate"), static_cast<int>(AStart));
            ini.WriteInteger(QString::number(AID), QStringLiteral("EndDate"), static_cast<int>(AEnd));
        }
    }
    // Opens the ini file anew on each call, so that the list includes what the manager has changed
    // since.
    QStringList Sections() const { return TIniFile(FNews.NewsIniFile()).ReadSections(); }

    // Must stay declared before FNews, which takes its path from it during construction.
    TTestDir FDir;
    TqvInlineNewsManager FNews{FDir.Path()};
};

} // namespace

TEST_F(NewsStoreTest, LocalCheckShowsTheFirstMatchAndDropsTheRest)
{
    // The manager matches exclusions against the running program, here the test executable, so the
    // name is taken from it and not written out.
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    Store(1, Day(2026, 3, 1), Day(2026, 3, 31), program + QStringLiteral("0")); // current, not for us
    Store(2, Day(2026, 3, 1), Day(2026, 3, 5));                                 // over
    Store(3, Day(2026, 3, 20), Day(2026, 3, 31));                               // later: kept
    Store(4, Day(2026, 3, 1), Day(2026, 3, 31), program + QStringLiteral("2")); // shown
    Store(5, Day(2026, 3, 1), Day(2026, 3, 31));                                // not reached

    // Entries 1 and 2 can be dropped because they will not match later either. Entry 3 only starts
    // on 20 March and has to survive. The walk ends at 4, so 5 stays listed without being looked
    // at.
    const TqvNewsEntryPtr entry = FNews.CheckNews();
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->ID(), 4);
    EXPECT_EQ(entry->Title(), QStringLiteral("News 4"));
    EXPECT_EQ(Sections(), (QStringList{QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")}));
    EXPECT_FALSE(QFileInfo::exists(FNews.EntryFile(1)));
    EXPECT_FALSE(QFileInfo::exists(FNews.EntryFile(2)));

    // shown once: reading it removes it
    FNews.MarkNewsAsReaded(4);
    EXPECT_FALSE(QFileInfo::exists(FNews.EntryFile(4)));
    // Entry 3 is still in the future, so 5 is now the first match.
    EXPECT_EQ(FNews.CheckNews()->ID(), 5);
}

TEST_F(NewsStoreTest, RemoteFetchTakesOnlyANewerEntry)
{
    TLoopbackHttpServer server;
    server.SetUnknownPathsNotFound();
    TqvNewsEntry remoteEntry;
    remoteEntry.SetID(12);
    remoteEntry.SetStartDate(Day(2026, 3, 1));
    remoteEntry.SetEndDate(Day(2026, 4, 1));
    remoteEntry.SetTitle(QStringLiteral("<script>x</script>"));
    const QString remoteFile = FDir.FilePath(QStringLiteral("remote.xml"));
    TqvNewsEntryMapper::Save(remoteEntry, remoteFile);
    // The answer is a file the mapper saved itself, so the download is read in the same format as
    // a local entry.
    server.SetAnswer("/news/12.xml", 200, ReadWholeFile(remoteFile));
    server.SetAnswer("/news/news.txt", 200,
                     "[General]\r\nLatestNewsID=12\r\nLatestNewsURL=" +
                         server.Url(QStringLiteral("/news/12.xml")).toUtf8() + "\r\n");
    // The file lay in the manager's own folder; with it gone, entry 12 can only come from the
    // server.
    QFile::remove(remoteFile);

    // a new id: downloaded and recorded with its dates
    EXPECT_TRUE(FNews.FetchRemoteNews(server.Url(QStringLiteral("/news/news.txt"))));
    // The order matters: the address of the entry is known only from the index.
    EXPECT_EQ(server.Paths(), (QStringList{QStringLiteral("/news/news.txt"), QStringLiteral("/news/12.xml")}));
    TIniFile ini(FNews.NewsIniFile());
    EXPECT_EQ(ini.ReadInteger(General, QStringLiteral("LatestRemoteNewsID"), -1), 12);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("12"), QStringLiteral("StartDate"), 0), DayNumber(2026, 3, 1));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("12"), QStringLiteral("EndDate"), 0), DayNumber(2026, 4, 1));
    EXPECT_TRUE(QFileInfo::exists(FNews.EntryFile(12)));

    // the same id again: only the information is read
    EXPECT_FALSE(FNews.FetchRemoteNews(server.Url(QStringLiteral("/news/news.txt"))));
    // Two requests from the first fetch and one for the index now.
    EXPECT_EQ(server.RequestCount(), 3);

    // a higher id whose file exists: only the local id moves
    Store(13, Day(2026, 3, 1), Day(2026, 4, 1), QString(), false);
    // The address leads nowhere on purpose: the count below rises by one, for the index, so it was
    // not followed.
    server.SetAnswer("/news/news.txt", 200, "[General]\r\nLatestNewsID=13\r\nLatestNewsURL=/never\r\n");
    EXPECT_TRUE(FNews.FetchRemoteNews(server.Url(QStringLiteral("/news/news.txt"))));
    EXPECT_EQ(server.RequestCount(), 4);
    // Read through a new TIniFile, as the one above was opened before this fetch.
    EXPECT_EQ(TIniFile(FNews.NewsIniFile()).ReadInteger(General, QStringLiteral("LatestRemoteNewsID"), -1), 13);
}

TEST_F(NewsStoreTest, RemoteFetchRefusesUnsafeAddressesAndStaysQuiet)
{
    TLoopbackHttpServer server;
    server.SetUnknownPathsNotFound();
    server.SetAnswer("/news/news.txt", 200,
                     "[General]\r\nLatestNewsID=20\r\nLatestNewsURL=http://192.0.2.1/news/20.xml\r\n");
    // Requests is what the loopback server sees. In the third row the index itself is read, being
    // on this computer, and then the entry address inside it is refused, hence 1.
    const struct {
        const char* Name;
        QString Url;
        int Requests;
    } cases[] = {
        {"no address", QString(), 0},
        {"plain http to another computer", QStringLiteral("http://192.0.2.1/news/news.txt"), 0},
        {"an entry address in plain http elsewhere", server.Url(QStringLiteral("/news/news.txt")), 1},
        {"404", server.Url(QStringLiteral("/news/missing.txt")), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The server is shared by the rows and its count keeps growing, so each row is measured by
        // the difference.
        const int before = server.RequestCount();
        EXPECT_FALSE(FNews.FetchRemoteNews(c.Url));
        EXPECT_EQ(server.RequestCount() - before, c.Requests);
    }
    // The default of -1 shows that the id was not recorded. Had 20 been stored, a later fetch
    // would take that entry for known and skip it.
    EXPECT_EQ(TIniFile(FNews.NewsIniFile()).ReadInteger(General, QStringLiteral("LatestRemoteNewsID"), -1), -1);
    EXPECT_FALSE(QFileInfo::exists(FNews.EntryFile(20)));
}
