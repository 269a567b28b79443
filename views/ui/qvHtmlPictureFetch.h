#pragma once

// The pictures that pasted HTML names by a web address, fetched in the
// background while the editor goes on: only http and https addresses (a
// redirect never leads from https to http), at most MaxPictureBytes each (a
// larger answer, announced or not, is dropped as soon as it shows), each
// within a deadline (Deadline()), at most MaxPictures of one paste. The
// answer is handed over as bytes, never opened or run: the caller decodes it
// as a picture or drops it. Every failure (a refused address, no connection,
// a status other than 2xx, too large, too late) answers empty bytes.

#include <QByteArray>
#include <QObject>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;

class TqvHtmlPictureFetch : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 MaxPictureBytes = 10 * 1024 * 1024;
    static constexpr int DefaultDeadlineMs = 30000;
    static constexpr int MaxPictures = 50;

    explicit TqvHtmlPictureFetch(QObject* AParent = nullptr);
    ~TqvHtmlPictureFetch() override;

    // An address the fetch may ask: http or https with a host.
    static bool AllowedAddress(const QUrl& AUrl);
    // Starts fetching AUrl; ADone gets the body, or empty bytes on any failure,
    // later on this thread's event loop (never within the call). False, and no
    // call of ADone, for an address that is not allowed.
    bool Fetch(const QUrl& AUrl, std::function<void(const QByteArray& ABody)> ADone);
    // The fetches not yet done.
    int Pending() const { return FPending; }

    // The deadline of one picture (DefaultDeadlineMs); tests shorten it.
    // Answers the previous value.
    static int Deadline();
    static int SetDeadline(int AMilliseconds);

private:
    QNetworkAccessManager* FManager;
    int FPending = 0;
};
