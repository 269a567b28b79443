// What a peer sends and the program shows: one line of the peer's words
// (TPeerText), as every place that shows it takes it, and the pairing log's
// lines. And the address texts of peers, which must not read as another
// family's.

#include "ExchangeTestSupport.h"
#include "qvIdUtils.h"
#include "qvPairDeviceLogger.h"
#include "qvPeerText.h"

#include <QHostAddress>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The code points of a text.
QList<char32_t> CodePoints(const QString& AText)
{
    QList<char32_t> result;
    for (const char32_t c : AText.toUcs4())
        result.append(c);
    return result;
}

// What one line of a peer's words never holds, whatever was sent: a line
// break, a control or format character, a lone surrogate, blanks at its ends
// or side by side, more than the cap (and the cut mark).
void ExpectOneLine(const QString& AShown, int AMaxLength)
{
    const QList<char32_t> points = CodePoints(AShown);
    EXPECT_LE(points.size(), AMaxLength + 1);
    if (points.size() > AMaxLength) {
        EXPECT_EQ(points.last(), char32_t(TPeerText::CutMark));
    }
    for (const QChar c : AShown) {
        EXPECT_NE(c.category(), QChar::Other_Control) << std::hex << int(c.unicode());
        EXPECT_NE(c.category(), QChar::Other_Format) << std::hex << int(c.unicode());
        EXPECT_NE(c.category(), QChar::Separator_Line) << std::hex << int(c.unicode());
        EXPECT_NE(c.category(), QChar::Separator_Paragraph) << std::hex << int(c.unicode());
    }
    EXPECT_FALSE(AShown.startsWith(QLatin1Char(' ')) || AShown.endsWith(QLatin1Char(' ')));
    EXPECT_FALSE(AShown.contains(QStringLiteral("  ")));
    for (qsizetype i = 0; i < AShown.size(); ++i) {
        if (AShown.at(i).isHighSurrogate()) {
            EXPECT_TRUE(i + 1 < AShown.size() && AShown.at(i + 1).isLowSurrogate());
            ++i;
        } else {
            EXPECT_FALSE(AShown.at(i).isLowSurrogate());
        }
    }
}

} // namespace

TEST(PairPeerTextTest, APeersNameIsShownAsOneLineOfItsWords)
{
    for (const THostilePeerText& name : HostilePeerNames()) {
        SCOPED_TRACE(name.Label);
        const QString shown = TPeerText::OneLine(name.Sent);
        EXPECT_EQ(shown, name.Shown);
        ExpectOneLine(shown, TPeerText::NameLength);
        // shown once more, it stays as it is
        EXPECT_EQ(TPeerText::OneLine(shown), shown);
    }
}

// The longer caps (an error text that quotes a peer, a log line) keep the
// same rules.
TEST(PairPeerTextTest, ALongerCapKeepsTheSameRules)
{
    for (const int cap : {TPeerText::MessageLength, TPeerText::LogLineLength})
        for (const THostilePeerText& name : HostilePeerNames()) {
            SCOPED_TRACE(QStringLiteral("%1, cap %2").arg(QLatin1String(name.Label)).arg(cap).toStdString());
            const QString shown = TPeerText::OneLine(name.Sent, cap);
            ExpectOneLine(shown, cap);
            if (CodePoints(name.Shown).size() <= TPeerText::NameLength) {
                EXPECT_EQ(shown, name.Shown);
            }
        }
    EXPECT_EQ(TPeerText::OneLine(QString(5000, QLatin1Char('W')), TPeerText::LogLineLength),
              QString(TPeerText::LogLineLength, QLatin1Char('W')) + QChar(TPeerText::CutMark));
}

// A peer's text in the pairing log (its command, its announcement) stays
// within its own line: every line of the log is one the program wrote.
TEST(PairPeerTextTest, APeersTextInThePairingLogStaysWithinItsLine)
{
    TPairDeviceLogger logger;
    logger.SetActive(true);
    const QList<THostilePeerText> names = HostilePeerNames();
    for (const THostilePeerText& name : names)
        logger.Log(QStringLiteral("TCPServer: ") + name.Sent);
    const QStringList lines = logger.AsString().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), names.size()) << qPrintable(logger.AsString().left(2000));
    // the time, a blank, the line the program wrote
    const QRegularExpression own(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d TCPServer:"));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(names.at(i).Label);
        EXPECT_TRUE(own.match(lines.at(i)).hasMatch()) << qPrintable(lines.at(i).left(200));
        EXPECT_EQ(lines.at(i).mid(13),
                  TPeerText::OneLine(QStringLiteral("TCPServer: ") + names.at(i).Sent, TPeerText::LogLineLength));
    }
}

// The pairing log holds what strangers send within bounds, however long it
// stays switched on: its oldest lines give way to new ones, and the
// announcements it writes once each are remembered only as the last few
// hundred, so a stranger sending ever new ones grows neither.
TEST(PairPeerTextTest, ThePairingLogStaysWithinItsBoundsWhateverStrangersSend)
{
    TPairDeviceLogger logger;
    logger.SetActive(true);
    for (int i = 0; i < TPairDeviceLogger::MaxLines + 500; ++i)
        logger.Log(QStringLiteral("line %1").arg(i));
    QStringList lines = logger.AsString().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), TPairDeviceLogger::MaxLines);
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral(" line 500"))) << qPrintable(lines.first());
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral(" line %1").arg(TPairDeviceLogger::MaxLines + 499)));

    // An announcement seen again is not written again, while it is among the
    // last ones seen; one forgotten since is written once more.
    logger.SetAsString(QString());
    const QByteArray first = QByteArrayLiteral("first announcement");
    logger.LogOnce(first, QString::fromLatin1(first));
    logger.LogOnce(first, QString::fromLatin1(first));
    EXPECT_EQ(logger.AsString().count(QStringLiteral("first announcement")), 1);
    for (int i = 0; i < TPairDeviceLogger::MaxOnceKeys; ++i)
        logger.LogOnce(QByteArray::number(i), QStringLiteral("announcement %1").arg(i));
    logger.LogOnce(first, QString::fromLatin1(first));
    EXPECT_EQ(logger.AsString().count(QStringLiteral("first announcement")), 2);
    EXPECT_LE(logger.OnceKeyCount(), TPairDeviceLogger::MaxOnceKeys);
}

// A peer's address names its family unmistakably: an IPv6 address is never
// written with a dotted IPv4 part (::7f00:1 is not "::127.0.0.1"), while an
// IPv4 peer seen through a dual-stack socket (::ffff:a.b.c.d, which the
// system hands only for IPv4 traffic) is that IPv4 host.
TEST(PairPeerTextTest, AnAddressReadsAsItsOwnFamily)
{
    struct TCase {
        const char* Address;
        const char* Shown;
    };
    const QList<TCase> cases = {
        {"::7f00:1", "::7f00:1"},             // IPv4-compatible: an IPv6 host
        {"::127.0.0.1", "::7f00:1"},          // the same, written dotted
        {"::c0a8:10a", "::c0a8:10a"},         // ::192.168.1.10
        {"::0.0.1.0", "::100"},               // low ones too
        {"::ffff:127.0.0.1", "127.0.0.1"},    // IPv4-mapped: the IPv4 host
        {"::ffff:c0a8:10a", "192.168.1.10"},  // the same, written in hex
        {"::ffff:0:7f00:1", "::ffff:0:7f00:1"}, // IPv4-translated: an IPv6 host
        {"64:ff9b::7f00:1", "64:ff9b::7f00:1"},
        {"::1", "::1"},
        {"::", "::"},
        {"::2", "::2"},
        {"fe80::1%1", "fe80::1"},
        {"2001:db8::1", "2001:db8::1"},
        {"127.0.0.1", "127.0.0.1"},
        {"192.168.1.10", "192.168.1.10"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Address);
        const QHostAddress address{QLatin1String(c.Address)};
        ASSERT_FALSE(address.isNull());
        const QString shown = TIdUtils::AddressText(address);
        EXPECT_EQ(shown, QLatin1String(c.Shown));
        // what is written reads back as the same host
        QHostAddress plain(address);
        plain.setScopeId(QString());
        EXPECT_TRUE(QHostAddress(shown).isEqual(plain, QHostAddress::ConvertV4MappedToIPv4));
        // an IPv6 text has no dotted part
        if (shown.contains(QLatin1Char(':'))) {
            EXPECT_FALSE(shown.contains(QLatin1Char('.')));
        }
    }
}
