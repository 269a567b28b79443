#pragma once

// The debug log of device pairing: time-stamped lines written while it is
// switched on, read as one text.

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <exception>
#include <mutex>

class TPairDeviceLogger {
public:
    // Appends "hh:mm:ss.zzz" (the current time), a blank and the text as one
    // line (TPeerText: the text may quote what a peer sent).
    void Log(const QString& AMsg);
    // Writes the line only when the key (what a peer sent) was not seen
    // before among the last MaxOnceKeys keys.
    void LogOnce(const QByteArray& AKey, const QString& AMsg);
    // The error's class and message: "EClass: message".
    void Log(const std::exception_ptr& AError);
    // A line followed by the error: "text EClass: message".
    void Log(const QString& AMsg, const std::exception_ptr& AError);

    bool Active() const;
    void SetActive(bool AValue);
    QString AsString() const;
    void SetAsString(const QString& AText);
    // How many keys of LogOnce are remembered.
    qsizetype OnceKeyCount() const;

    // The most lines the log keeps (the oldest give way) and keys LogOnce
    // remembers.
    static constexpr int MaxLines = 10000;
    static constexpr int MaxOnceKeys = 512;

    // The class name and message of an error, as the log writes it.
    static QString DescribeError(const std::exception_ptr& AError);

private:
    mutable std::mutex FLock;
    QStringList FMessages;
    // The keys of LogOnce, and the same in the order they came (the oldest
    // give way).
    QSet<QByteArray> FOnceKeys;
    QList<QByteArray> FOnceOrder;
    bool FActive = false;
};
