#pragma once

// The debug log of device pairing: time-stamped lines written while it is
// switched on, read as one text.

#include <QString>
#include <QStringList>

#include <exception>
#include <mutex>

class TPairDeviceLogger {
public:
    // Appends "hh:mm:ss.zzz" (the current time), a blank and the text as one
    // line (TPeerText: the text may quote what a peer sent).
    void Log(const QString& AMsg);
    // The error's class and message: "EClass: message".
    void Log(const std::exception_ptr& AError);
    // A line followed by the error: "text EClass: message".
    void Log(const QString& AMsg, const std::exception_ptr& AError);

    bool Active() const;
    void SetActive(bool AValue);
    QString AsString() const;
    void SetAsString(const QString& AText);

    // The class name and message of an error, as the log writes it.
    static QString DescribeError(const std::exception_ptr& AError);

private:
    mutable std::mutex FLock;
    QStringList FMessages;
    bool FActive = false;
};
