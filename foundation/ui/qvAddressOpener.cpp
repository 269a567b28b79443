/*
 * Turns typed text into a web or mail URL and hands it to the desktop or to a replacement opener.
 * The parsing methods answer an empty QUrl for text they refuse, and Open turns that into false
 * without calling an opener, so each Open...Address method is just a parse followed by Open.
 */
#include "qvAddressOpener.h"

#include "StateKeepers.h"

#include <QDesktopServices>
#include <QRegularExpression>

namespace {

// While this is empty, addresses go to the desktop.
TAddressOpener::TOpener GOpener;
[[maybe_unused]] const bool GKept = KeepState(GOpener);

bool Open(const QUrl& AUrl)
{
    if (!AUrl.isValid() || AUrl.isEmpty())
        return false;
    if (GOpener)
        return GOpener(AUrl);
    return QDesktopServices::openUrl(AUrl);
}

bool IsBareMailAddress(const QString& AText)
{
    // One "@" with something on both sides, and none of the characters that
    // would start a query, add a header or another recipient.
    static const QRegularExpression bare(QStringLiteral("^[^@\\s?&<>\"'\\\\,;:/%]+@[^@\\s?&<>\"'\\\\,;:/%]+$"));
    return bare.match(AText).hasMatch();
}

} // namespace

QUrl TAddressOpener::WebUrl(const QString& AText)
{
    const QString text = AText.trimmed();
    // Trimming removes line breaks at the ends; one inside the text refuses it.
    if (text.isEmpty() || text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')))
        return QUrl();
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    const QRegularExpressionMatch match = scheme.match(text);
    QUrl url;
    if (match.hasMatch()) {
        // Schemes are compared in lower case, and one outside these three is refused rather than
        // treated as a host name.
        const QString name = match.captured(1).toLower();
        if (name != QLatin1String("http") && name != QLatin1String("https") && name != QLatin1String("ftp"))
            return QUrl();
        url = QUrl(text, QUrl::StrictMode);
    } else {
        // Paths ("/bin/sh", "C:\\x", "\\\\host\\share", "./run") are not web addresses.
        if (text.startsWith(QLatin1Char('/')) || text.startsWith(QLatin1Char('\\')) || text.startsWith(QLatin1Char('.'))
            || text.startsWith(QLatin1Char('~')))
            return QUrl();
        url = QUrl(QStringLiteral("http://") + text, QUrl::StrictMode);
    }
    // A web scheme with no host after it can still parse as valid, so the host is checked
    // separately.
    if (!url.isValid() || url.host().isEmpty())
        return QUrl();
    return url;
}

QUrl TAddressOpener::MailUrl(const QString& AText)
{
    QString text = AText.trimmed();
    // The 7 is the length of "mailto:". A blank after the prefix is not trimmed and makes the
    // check below fail.
    if (text.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        text = text.mid(7);
    if (!IsBareMailAddress(text))
        return QUrl();
    // Built from its parts, so the URL holds nothing but the scheme and the checked address.
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(text);
    return url;
}

QUrl TAddressOpener::AnyUrl(const QString& AText)
{
    // Only the prefix selects the mail rules; other text follows the web rules.
    if (AText.trimmed().startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        return MailUrl(AText);
    return WebUrl(AText);
}

bool TAddressOpener::OpenWebAddress(const QString& AText)
{
    return Open(WebUrl(AText));
}

bool TAddressOpener::OpenMailAddress(const QString& AText)
{
    return Open(MailUrl(AText));
}

bool TAddressOpener::OpenAddress(const QString& AText)
{
    return Open(AnyUrl(AText));
}

TAddressOpener::TOpener TAddressOpener::SetOpener(TOpener AOpener)
{
    // The previous opener is handed back so that the caller can restore it later.
    TOpener previous = std::move(GOpener);
    GOpener = std::move(AOpener);
    return previous;
}
