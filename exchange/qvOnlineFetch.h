#pragma once

// The fetch of the online services: one GET on the calling thread's own
// network access, only to an address TOnlineAddress allows, with a transfer
// time-out (no byte for that long), a deadline for the whole fetch, a cap on
// the body's size and an abort that the caller's cancel test triggers (checked
// every 50 ms). Any failure (a refused address, no connection, a status other
// than 2xx, a body over the cap, a time-out, the deadline, a cancel) answers
// false; nothing raises.
//
// On the main thread with a cancel test, the user's input is handled while
// the fetch runs (the caller shows a modal window whose Cancel the test
// reads); otherwise the wait takes no user input.

#include <QByteArray>
#include <QString>

#include <functional>

class TOnlineFetch {
public:
    static constexpr qint64 MaxBodySize = 1024 * 1024;
    static constexpr int TransferTimeoutMs = 30000;
    static constexpr int DefaultDeadlineMs = 30000;

    // ADeadlineMs below 0: the current Deadline().
    static bool Get(const QString& AURL, QByteArray& ABody, const std::function<bool()>& ACancelled = {},
                    qint64 AMaxBodySize = MaxBodySize, int ATimeoutMs = TransferTimeoutMs, int ADeadlineMs = -1);
    // The body as text (UTF-8, else the legacy code page); empty on failure.
    static QString GetText(const QString& AURL, const std::function<bool()>& ACancelled = {});

    // The deadline of a fetch that names none (DefaultDeadlineMs); tests
    // shorten it. Answers the previous value.
    static int Deadline();
    static int SetDeadline(int AMilliseconds);
};
