/*
 * Sorts addresses by scheme and host after one shared tolerant parse, with a stricter rule for
 * fetching than for opening a link. An address without a host is refused by both.
 */
#include "qvOnlineAddress.h"

#include "qvShellUtils.h"

#include <QHostAddress>
#include <QUrl>

namespace {

QUrl ParsedUrl(const QString& AURL)
{
    return QUrl(AURL.trimmed(), QUrl::TolerantMode);
}

bool IsLoopbackHost(const QString& AHost)
{
    if (AHost.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // Only a literal IP address parses here. Other host names give a null address and are not
    // looked up, so a name that merely resolves to this computer does not count.
    const QHostAddress address(AHost);
    return !address.isNull() && address.isLoopback();
}

} // namespace

bool TOnlineAddress::IsFetchAllowed(const QString& AURL)
{
    const QUrl url = ParsedUrl(AURL);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return scheme == QLatin1String("http") && IsLoopbackHost(url.host());
}

bool TOnlineAddress::IsOpenableLink(const QString& AURL)
{
    const QUrl url = ParsedUrl(AURL);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool TOnlineAddress::OpenLink(const QString& AURL)
{
    if (!IsOpenableLink(AURL))
        return false;
    return TShellUtils::OpenURL(QUrl(AURL.trimmed(), QUrl::TolerantMode).toString(QUrl::FullyEncoded));
}
