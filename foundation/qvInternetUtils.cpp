/*
 * Fetches web pages and files over HTTP, and lists, ranks and classifies IPv4 addresses. The
 * download methods all rest on FetchBody, which returns a complete body or throws
 * EGetURLException; they differ only in what they do with the bytes. Because FetchBody waits in a
 * local event loop, other events of the calling thread are handled during a download, and callers
 * must be ready for that. LocalIPv4Addresses yields a list of the kind ChooseLocalIP picks from.
 * The remaining routines are plain text work and keep no state between calls.
 */
#include "qvInternetUtils.h"

#include "AnsiCodePage.h"
#include "Format.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>

#include <memory>

namespace {

constexpr int TransferTimeoutMs = 30000;

// The system's proxy settings, but never a proxy for this computer itself.
class TSystemProxyFactory : public QNetworkProxyFactory {
public:
    // Only the host as written is examined, without a name lookup: "localhost" and literal
    // loopback addresses go direct, while another name that merely resolves to this computer
    // follows the system settings.
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& AQuery) override
    {
        const QString host = AQuery.peerHostName();
        const QHostAddress address(host);
        if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
            (!address.isNull() && address.isLoopback()))
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        return systemProxyForQuery(AQuery);
    }
};

[[noreturn]] void RaiseCannotOpenURL(const QString& AURL)
{
    throw EGetURLException(Format(QStringLiteral("Cannot open url '%s'"), AURL));
}

// The body of an HTTP(S) address, fetched fresh.
QByteArray FetchBody(const QString& AURL)
{
    // Qt's event loop and network classes need an application object, so its absence is reported
    // before they are used.
    if (!QCoreApplication::instance())
        throw EGetURLException(QStringLiteral("Cannot open internet"));
    const QUrl url(AURL.trimmed(), QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    // Other schemes, such as "file" or "ftp", are refused here, before a request is made.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        RaiseCannotOpenURL(AURL);

    QNetworkAccessManager manager;
    // The manager takes ownership of the factory, so it must not be deleted here.
    manager.setProxyFactory(new TSystemProxyFactory);
    // Redirects are followed, but not from https down to http.
    manager.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Application"));
    // The two attributes bypass a cache on this side; the raw headers below ask the same of
    // proxies on the way.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setRawHeader("Cache-Control", "no-cache");
    request.setRawHeader("Pragma", "no-cache");
    request.setTransferTimeout(TransferTimeoutMs);

    // Declared after the manager, so the reply is destroyed first, while its manager still exists.
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    // A reply that has already finished would not send the signal again, and the loop would wait
    // without end.
    if (!reply->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // User input is held back, but timers and other queued events still run, so code of the
        // application can be entered from here.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // Without an HTTP answer the attribute is empty and the status becomes 0, which counts as not
    // answered.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool answered = status >= 200 && status < 300;
    if (reply->error() != QNetworkReply::NoError) {
        // A good answer whose body broke off is a read error; everything else
        // (no connection, an HTTP error page) means the address did not open.
        if (answered)
            throw EGetURLException(QStringLiteral("Cannot read file"));
        RaiseCannotOpenURL(AURL);
    }
    if (!answered)
        RaiseCannotOpenURL(AURL);
    QByteArray body = reply->readAll();
    // The network layer may take a connection closed early for the end of the
    // body: a body shorter than the length the server announced broke off.
    // (A compressed body is announced by its compressed length.)
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    // With 1000 bytes announced and 600 received this throws. When the server announces no length,
    // the check is skipped.
    if (announced.isValid() && (encoding.isEmpty() || encoding == "identity") &&
        body.size() != announced.toLongLong())
        throw EGetURLException(QStringLiteral("Cannot read file"));
    return body;
}

} // namespace

QString TInternetUtils::GetHttpURL(const QString& AURL)
{
    // The body is decoded whole, so no character is cut at a piece boundary.
    return TAnsiCodePage::DecodeText(FetchBody(AURL));
}

// A page with an empty body gives the same result as a failure, so callers cannot tell the two
// apart. Only errors derived from Exception are swallowed.
QString TInternetUtils::TryGetHttpURL(const QString& AURL)
{
    try {
        return GetHttpURL(AURL);
    } catch (const Exception&) {
        return QString();
    }
}

void TInternetUtils::DownloadBinaryFile(const QString& AURL, QByteArray& AStream)
{
    // Cleared before the fetch, so after an error the caller holds no bytes from an earlier
    // download.
    AStream.clear();
    AStream = FetchBody(AURL);
}

void TInternetUtils::DownloadFile(const QString& AURL, const QString& ALocalFile)
{
    // The whole body is in memory before the local file is touched.
    const QByteArray body = FetchBody(AURL);
    // QSaveFile writes to a temporary file and replaces the target in commit(). Leaving by the
    // throw below discards the temporary file.
    QSaveFile file(ALocalFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size() || !file.commit())
        throw EFCreateError::ForFile(ALocalFile, file.errorString());
}

QString TInternetUtils::ExtractDomainNameFromURL(const QString& AURL)
{
    // "host/dir/page.htm" gives "host/dir/", so a scheme and folders before the last slash stay in
    // the result.
    const qsizetype slash = AURL.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? AURL : AURL.left(slash + 1);
}

QString TInternetUtils::StrToHtml(const QString& AText)
{
    QString result = AText;
    // The ampersand has to come first; later it would also change the entities just inserted,
    // turning "&lt;" into "&amp;lt;".
    result.replace(QLatin1String("&"), QLatin1String("&amp;"));
    result.replace(QLatin1String("<"), QLatin1String("&lt;"));
    result.replace(QLatin1String(">"), QLatin1String("&gt;"));
    // Only the pair is replaced; a lone CR or LF stays as it is.
    result.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    return result;
}

QStringList LocalIPv4Addresses()
{
    QStringList result;
    for (const QNetworkInterface& networkInterface : QNetworkInterface::allInterfaces()) {
        const QNetworkInterface::InterfaceFlags flags = networkInterface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning) ||
            flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : networkInterface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() == QAbstractSocket::IPv4Protocol && !result.contains(ip.toString()))
                result.append(ip.toString());
        }
    }
    if (result.isEmpty()) {
        // The host name lookup blocks until it is answered, so it is tried only when the
        // interfaces gave nothing.
        const QString hostName = QHostInfo::localHostName();
        if (!hostName.isEmpty())
            for (const QHostAddress& ip : QHostInfo::fromName(hostName).addresses())
                if (ip.protocol() == QAbstractSocket::IPv4Protocol && !result.contains(ip.toString()))
                    result.append(ip.toString());
    }
    return result;
}

QString ChooseLocalIP(const QStringList& AAddresses)
{
    // The prefixes passed in end with a dot, so that "192.168.1." does not match "192.168.10." and
    // "10." does not match "100.".
    const auto firstWith = [&](const QString& APrefix) {
        for (const QString& address : AAddresses)
            if (address.startsWith(APrefix, Qt::CaseInsensitive))
                return address;
        return QString();
    };
    QString result = firstWith(QStringLiteral("192.168.1."));
    if (result.isEmpty())
        result = firstWith(QStringLiteral("192.168."));
    // The order of prefixes outranks the order of the list: an address in "172.16." wins over one
    // in "172.20." listed before it. The loop stops at the first hit.
    for (int n = 16; n <= 31 && result.isEmpty(); ++n)
        result = firstWith(QStringLiteral("172.%1.").arg(n));
    if (result.isEmpty())
        result = firstWith(QStringLiteral("10."));
    if (result.isEmpty() && !AAddresses.isEmpty())
        result = AAddresses.first();
    return result;
}

bool IsPublicIPv4Address(const QString& AText)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$"));
    const QRegularExpressionMatch match = form.match(AText.trimmed());
    if (!match.hasMatch())
        return false;
    int part[4];
    for (int i = 0; i < 4; ++i) {
        part[i] = match.captured(i + 1).toInt();
        // The pattern lets up to three digits through, so 256 to 999 have to be refused here.
        if (part[i] > 255)
            return false;
    }
    const int a = part[0];
    const int b = part[1];
    if (a == 0 || a == 10 || a == 127 || a >= 224)
        return false;
    if (a == 100 && b >= 64 && b <= 127) // shared address space
        return false;
    if (a == 169 && b == 254) // link-local
        return false;
    // Only second numbers 16 to 31 are private; 172.15 and 172.32 count as public.
    if (a == 172 && b >= 16 && b <= 31)
        return false;
    if (a == 192 && b == 168)
        return false;
    return true;
}
