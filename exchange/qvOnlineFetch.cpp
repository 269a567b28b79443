/*
 * Runs one asynchronous network request to its end inside a local event loop, so that the caller
 * sees a plain blocking call. The size cap, a refused redirection, the cancel poll and the
 * deadline all end the transfer through abort, which finishes the reply and so leaves the loop.
 * The result is judged in one place afterwards, and the body is handed out only when each test
 * passes.
 */
#include "qvOnlineFetch.h"

#include "AnsiCodePage.h"
#include "qvOnlineAddress.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <memory>

namespace {

// Atomic because fetches may run on several threads while the value is changed.
std::atomic<int> GDeadline{TOnlineFetch::DefaultDeadlineMs};

} // namespace

int TOnlineFetch::Deadline()
{
    return GDeadline;
}

int TOnlineFetch::SetDeadline(int AMilliseconds)
{
    return GDeadline.exchange(AMilliseconds);
}

bool TOnlineFetch::Get(const QString& AURL, QByteArray& ABody, const std::function<bool()>& ACancelled,
                       qint64 AMaxBodySize, int ATimeoutMs, int ADeadlineMs)
{
    ABody.clear();
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || !TOnlineAddress::IsFetchAllowed(AURL))
        return false;
    if (ACancelled && ACancelled())
        return false;
    // Trimmed and parsed just as IsFetchAllowed does, so the address requested is the one that was
    // tested.
    const QUrl url(AURL.trimmed(), QUrl::TolerantMode);
    QNetworkAccessManager manager;
    const QHostAddress host(url.host());
    if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
        (!host.isNull() && host.isLoopback()))
        manager.setProxy(QNetworkProxy::NoProxy);
    // a redirection is followed only to an address the services may fetch from
    manager.setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Application"));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setTransferTimeout(ATimeoutMs);

    // Declared after the manager and before the loop: the loop goes first and cuts the connections
    // whose lambdas use the reply, then the reply goes before its manager.
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    bool overCap = false;
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &loop, [&](qint64 AReceived, qint64 ATotal) {
        // The total is -1 while the length is unknown, so the received count is tested too. A body
        // of exactly the cap passes.
        if (AReceived > AMaxBodySize || ATotal > AMaxBodySize) {
            overCap = true;
            reply->abort();
        }
    });
    QObject::connect(reply.get(), &QNetworkReply::redirected, &loop, [&](const QUrl& ATarget) {
        if (TOnlineAddress::IsFetchAllowed(ATarget.toString()))
            emit reply->redirectAllowed();
        else
            reply->abort();
    });
    QTimer cancelTimer;
    QObject::connect(&cancelTimer, &QTimer::timeout, &loop, [&] {
        if (ACancelled && ACancelled())
            reply->abort();
    });
    cancelTimer.start(50);
    // However slowly the bytes come, the fetch ends at its deadline.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] { reply->abort(); });
    deadline.start(ADeadlineMs < 0 ? Deadline() : ADeadlineMs);
    const bool userInput = ACancelled && QThread::currentThread() == application->thread();
    // A reply that has already finished would not signal again, and the loop would have nothing to
    // end it.
    if (!reply->isFinished())
        loop.exec(userInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    cancelTimer.stop();
    deadline.stop();

    // Without an HTTP answer the attribute is empty and gives 0, which fails the range test below.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (overCap || reply->error() != QNetworkReply::NoError || status < 200 || status >= 300)
        return false;
    if (!TOnlineAddress::IsFetchAllowed(reply->url().toString()))
        return false;
    ABody = reply->readAll();
    if (ABody.size() > AMaxBodySize) {
        ABody.clear();
        return false;
    }
    return true;
}

QString TOnlineFetch::GetText(const QString& AURL, const std::function<bool()>& ACancelled)
{
    QByteArray body;
    if (!Get(AURL, body, ACancelled))
        return QString();
    return TAnsiCodePage::DecodeText(body);
}
