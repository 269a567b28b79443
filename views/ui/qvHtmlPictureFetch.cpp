#include "qvHtmlPictureFetch.h"

#include "qvErrorReport.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <memory>

namespace {

std::atomic<int>& DeadlineMs()
{
    static std::atomic<int> value{TqvHtmlPictureFetch::DefaultDeadlineMs};
    return value;
}

constexpr int MaxRedirects = 5;

} // namespace

TqvHtmlPictureFetch::TqvHtmlPictureFetch(QObject* AParent) : QObject(AParent), FManager(new QNetworkAccessManager(this))
{
    FManager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

TqvHtmlPictureFetch::~TqvHtmlPictureFetch() = default;

bool TqvHtmlPictureFetch::AllowedAddress(const QUrl& AUrl)
{
    const QString scheme = AUrl.scheme().toLower();
    return AUrl.isValid() && !AUrl.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool TqvHtmlPictureFetch::Fetch(const QUrl& AUrl, std::function<void(const QByteArray& ABody)> ADone)
{
    if (!AllowedAddress(AUrl))
        return false;
    QNetworkRequest request(AUrl);
    request.setMaximumRedirectsAllowed(MaxRedirects);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // (no transfer time-out of Qt's own: the deadline below is the one end of
    // a slow fetch, and Qt's would abort the request a second time)
    QNetworkReply* reply = FManager->get(request);
    ++FPending;
    auto done = std::make_shared<bool>(false);
    // The one ending of a fetch: the body when it is whole and good, else
    // nothing. The request is not aborted but deleted, out of its own signals:
    // an abort errs it once more where it has an error already or the
    // connection's error is on its way to it, which Qt reports as an internal
    // problem; deleting it ends the request and drops what is on its way.
    auto finish = [this, reply, done, ADone](bool AGood) {
        if (*done)
            return;
        *done = true;
        QByteArray body;
        if (AGood)
            body = reply->readAll();
        reply->disconnect(this);
        QTimer::singleShot(0, this, [this, reply, body, ADone] {
            delete reply;
            --FPending;
            try {
                ADone(body);
            } catch (...) {
                ReportHandledError(QStringLiteral("taking a fetched picture"));
            }
        });
    };
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, this, [finish] { finish(false); });
    deadline->start(Deadline());
    connect(reply, &QNetworkReply::metaDataChanged, this, [reply, finish] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > MaxPictureBytes)
            finish(false);
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [finish](qint64 AReceived, qint64) {
        if (AReceived > MaxPictureBytes)
            finish(false);
    });
    connect(reply, &QNetworkReply::finished, this, [reply, finish] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        finish(reply->error() == QNetworkReply::NoError && status >= 200 && status < 300 &&
               reply->bytesAvailable() <= MaxPictureBytes);
    });
    return true;
}

int TqvHtmlPictureFetch::Deadline()
{
    return DeadlineMs().load();
}

int TqvHtmlPictureFetch::SetDeadline(int AMilliseconds)
{
    return DeadlineMs().exchange(AMilliseconds);
}

#include "moc_qvHtmlPictureFetch.cpp"
