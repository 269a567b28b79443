#pragma once

// The fetch of the online services' worker threads: one GET on the calling
// thread's own network access, only to an address TOnlineAddress allows, with
// a transfer time-out, a cap on the body's size and an abort that the caller's
// cancel test triggers (checked every 50 ms). Any failure (a refused address,
// no connection, a status other than 2xx, a body over the cap, a time-out, a
// cancel) answers false; nothing raises.

#include <QByteArray>
#include <QString>

#include <functional>

class TOnlineFetch {
public:
    static constexpr qint64 MaxBodySize = 1024 * 1024;
    static constexpr int TransferTimeoutMs = 30000;

    static bool Get(const QString& AURL, QByteArray& ABody, const std::function<bool()>& ACancelled = {},
                    qint64 AMaxBodySize = MaxBodySize, int ATimeoutMs = TransferTimeoutMs);
    // The body as text (UTF-8, else the legacy code page); empty on failure.
    static QString GetText(const QString& AURL, const std::function<bool()>& ACancelled = {});
};
