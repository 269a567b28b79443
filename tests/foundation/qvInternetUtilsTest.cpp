/*
 * Checks fetching text and files over HTTP, two text helpers and the sorting of IPv4 addresses.
 * The downloads run against a loopback server with fixed answers, including a missing page, a
 * redirect and a body cut short, so no outside network is needed. Text downloads are checked for
 * decoding and error messages, file downloads for what remains on disk after a failure. The
 * address tests are mostly tables of texts and expected answers.
 */
#include "qvInternetUtils.h"

#include "AnsiCodePage.h"
#include "LoopbackHttpServer.h"
#include "TestSupport.h"

#include <QDir>
#include <QMap>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

#include <gtest/gtest.h>

namespace {

// The loopback server with the answers these tests use:
//   /text      200 with the body set by SetBody
//   /missing   404 with an error page
//   /broken    200 announcing 1000 bytes, sending 10 and closing
//   /moved     302 to /text
class TInternetTestServer : public TLoopbackHttpServer {
public:
    TInternetTestServer()
    {
        // The connection closes after 10 of the 1000 announced bytes, so a client notices the loss
        // only if it checks the length.
        SetRawAnswer("/broken", "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n0123456789");
        SetRedirect("/moved", "/text");
        SetUnknownPathsNotFound();
    }
    void SetBody(const QByteArray& ABody) { SetAnswer("/text", 200, ABody); }
};

QString UnusedLoopbackUrl()
{
    return TLoopbackHttpServer::RefusedUrl(QStringLiteral("/text"));
}

// Turns the outcome into a text that can be compared. A call that does not throw gives a marker
// matching no expected message, and exceptions of other types pass through and fail the test.
QString MessageOf(const std::function<void()>& ACall)
{
    try {
        ACall();
    } catch (const EGetURLException& e) {
        return e.Message();
    }
    return QStringLiteral("(no error)");
}

TEST(TInternetUtils, GetHttpURLReadsTheWholeBodyFreshWithTheAgentName)
{
    TInternetTestServer server;
    server.SetBody("hello\r\nworld");
    EXPECT_EQ(TInternetUtils::GetHttpURL(server.Url("/text")), QStringLiteral("hello\r\nworld"));
    // Header names are case-insensitive in HTTP, so the request is lowered before searching.
    const QByteArray request = server.LastRequest().toLower();
    EXPECT_TRUE(request.contains("user-agent: application\r\n")) << request.constData();
    EXPECT_TRUE(request.contains("pragma: no-cache\r\n")) << request.constData();
    // The redirect is followed and the body of its target returned.
    EXPECT_EQ(TInternetUtils::GetHttpURL(server.Url("/moved")), QStringLiteral("hello\r\nworld"));
}

TEST(TInternetUtils, CharactersAcrossTheFirstPieceDecodeWhole)
{
    TInternetTestServer server;
    // With 2047 single-byte letters in front, a two-byte character straddles offset 2048. Decoding
    // the first 2048 bytes by themselves would cut it in half.
    const QByteArray head(2047, 'a');
    // UTF-8: "é" takes bytes 2047 and 2048.
    server.SetBody(head + QStringLiteral("éü€").toUtf8());
    EXPECT_EQ(TInternetUtils::GetHttpURL(server.Url("/text")), QString::fromLatin1(head) + QStringLiteral("éü€"));

    // A double-byte legacy code page: "中" takes bytes 2047 and 2048.
    const QByteArray oldCodePage = TAnsiCodePage::Name();
    TAnsiCodePage::SetName("GBK");
    // These bytes are not valid UTF-8, so the right text depends on the code page set above.
    server.SetBody(head + QByteArray("\xD6\xD0\xCE\xC4"));
    const QString text = TInternetUtils::GetHttpURL(server.Url("/text"));
    // The code page is shared state; it is restored before the check so that later tests see the
    // old one.
    TAnsiCodePage::SetName(oldCodePage);
    EXPECT_EQ(text, QString::fromLatin1(head) + QStringLiteral("中文"));
}

TEST(TInternetUtils, ErrorsNameWhatFailed)
{
    TInternetTestServer server;
    const QString refused = UnusedLoopbackUrl();
    // Failures to open, including unsupported schemes and malformed addresses, quote the URL as
    // given. The body that breaks off has been opened already, so its message names no address.
    const struct {
        QString Url;
        QString Message;
    } cases[] = {
        {server.Url("/missing"), "Cannot open url '" + server.Url("/missing") + "'"},
        {server.Url("/broken"), "Cannot read file"},
        {refused, "Cannot open url '" + refused + "'"},
        {"ftp://127.0.0.1/x", "Cannot open url 'ftp://127.0.0.1/x'"},
        {"file:///etc/passwd", "Cannot open url 'file:///etc/passwd'"},
        {"not an address", "Cannot open url 'not an address'"},
        {"", "Cannot open url ''"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MessageOf([&] { TInternetUtils::GetHttpURL(c.Url); }), c.Message) << c.Url.toStdString();
        // The Try form gives an empty text for each of these failures instead of throwing. QString
        // compares null and empty as equal, so the check does not tell them apart.
        EXPECT_EQ(TInternetUtils::TryGetHttpURL(c.Url), QString());
    }
}

TEST(TInternetUtils, DownloadFileKeepsTheOldFileWhenTheDownloadFails)
{
    TInternetTestServer server;
    TTestDir dir;
    const QString file = dir.WriteFile("update.bin", "old content");
    // The three addresses fail at different points: an error status, a body that stops early and a
    // refused connection. The existing file must survive each of them.
    for (const QString& url : {server.Url("/missing"), server.Url("/broken"), UnusedLoopbackUrl()}) {
        EXPECT_THROW(TInternetUtils::DownloadFile(url, file), EGetURLException) << url.toStdString();
        EXPECT_EQ(ReadWholeFile(file), "old content");
    }
    // The length is passed because the content holds a zero byte, where a plain C string would
    // end: 3 + 1 + 7 = 11.
    server.SetBody(QByteArray("new\0content", 11));
    TInternetUtils::DownloadFile(server.Url("/text"), file);
    EXPECT_EQ(ReadWholeFile(file), QByteArray("new\0content", 11));
    // Hidden files are listed too, so a temporary file left behind by any of the downloads would
    // show.
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden), QStringList({"update.bin"}));

    // A missing target folder is a local file error and has its own exception type, although the
    // address is good.
    EXPECT_THROW(TInternetUtils::DownloadFile(server.Url("/text"), dir.FilePath("nofolder/x.bin")), EFCreateError);

    QByteArray stream("stale");
    EXPECT_THROW(TInternetUtils::DownloadBinaryFile(server.Url("/missing"), stream), EGetURLException);
    // Unlike the file on disk, the byte array loses its old content when the download fails.
    EXPECT_TRUE(stream.isEmpty());
    TInternetUtils::DownloadBinaryFile(server.Url("/text"), stream);
    EXPECT_EQ(stream, QByteArray("new\0content", 11));
}

TEST(TInternetUtils, TextHelpers)
{
    // Everything after the last slash is cut, and a text without a slash comes back whole.
    EXPECT_EQ(TInternetUtils::ExtractDomainNameFromURL("http://a.com/b/c.txt"), "http://a.com/b/");
    EXPECT_EQ(TInternetUtils::ExtractDomainNameFromURL("a.com"), "a.com");
    // The line break pair becomes one <br>. An entity already in the text is escaped again, so
    // &amp; turns into &amp;amp;.
    EXPECT_EQ(TInternetUtils::StrToHtml("a & <b>\r\nc&amp;"), "a &amp; &lt;b&gt;<br>c&amp;amp;");
}

TEST(qvInternetUtils, LocalAddresses)
{
    const struct {
        QStringList Addresses;
        const char* Chosen;
    } cases[] = {
        {{"10.0.0.5", "192.168.2.7"}, "192.168.2.7"},
        {{"172.20.1.1", "10.0.0.5"}, "172.20.1.1"},
        {{"192.168.2.7", "192.168.1.9"}, "192.168.1.9"},
        {{"172.31.0.1", "172.16.0.1"}, "172.16.0.1"},
        {{"172.15.0.1", "10.1.1.1"}, "10.1.1.1"},
        {{"8.8.8.8", "1.1.1.1"}, "8.8.8.8"},
        {{}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseLocalIP(c.Addresses), QString::fromUtf8(c.Chosen)) << c.Chosen;

    // The addresses depend on the machine, so only their form is checked; an empty list passes.
    for (const QString& address : LocalIPv4Addresses()) {
        QHostAddress parsed;
        EXPECT_TRUE(parsed.setAddress(address)) << address.toStdString();
        EXPECT_EQ(parsed.protocol(), QAbstractSocket::IPv4Protocol);
    }
}

TEST(qvInternetUtils, PublicAddresses)
{
    // The cases sit on both sides of the range edges: 172.15 and 172.32 are public while 172.16
    // and 172.31 are not, and 100.127 is not while 100.128 is. Surrounding spaces are tolerated,
    // but text that is not four numbers up to 255 separated by dots counts as not public.
    const struct {
        const char* Text;
        bool Public;
    } cases[] = {
        {"172.15.0.1", true},       {"172.16.0.1", false},  {"172.31.255.1", false},
        {"172.32.0.1", true},       {"localhost", false},   {"8.8.8.8", true},
        {" 8.8.8.8 ", true},        {"192.168.0.1", false}, {"10.1.2.3", false},
        {"127.0.0.1", false},       {"169.254.1.1", false}, {"100.64.0.1", false},
        {"100.127.0.1", false},     {"100.128.0.1", true},  {"0.1.2.3", false},
        {"224.0.0.1", false},       {"256.1.1.1", false},   {"1.2.3", false},
        {"1a2b3c4", false},         {"1.2.3.4.5", false},   {"", false},
        {"http://8.8.8.8/", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsPublicIPv4Address(QString::fromUtf8(c.Text)), c.Public) << c.Text;
}

} // namespace
