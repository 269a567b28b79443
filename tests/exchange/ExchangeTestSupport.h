#pragma once

// Shared pieces of the exchange tests: waiting for a condition while the main
// thread's queued calls run, the loopback guard (pairing sees only the
// loopback addresses, and any datagram or connection aimed elsewhere fails
// the test), short pairing times, the recorder of a pairing component's
// events, and the test-double phone process.

#include "qvIdUtils.h"
#include "qvPairDevice.h"

#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>

// Runs the main thread's events until APredicate holds or ATimeout ms pass.
bool WaitUntil(const std::function<bool()>& APredicate, int ATimeout = 10000);
// Runs the main thread's events for AMilliseconds.
void RunEventsFor(int AMilliseconds);

// While it lives: the local address list is the loopback one, and every
// traffic target is checked to stay on loopback.
class TLoopbackGuard {
public:
    TLoopbackGuard();
    ~TLoopbackGuard();
    // The targets that would have left loopback.
    QStringList Violations() const;
    // Datagrams and connections seen so far.
    int TrafficCount() const;

private:
    TIdUtils::TAddressProvider FOldProvider;
    TIdUtils::TTrafficHook FOldHook;
    mutable std::mutex FLock;
    QStringList FViolations;
    int FTraffic = 0;
};

// Loopback addresses and times short enough for tests.
TPairDeviceConfig LoopbackPairConfig();

// Records a pairing component's events (main thread).
class TPairEventRecorder {
public:
    explicit TPairEventRecorder(TqvPairDeviceManager& AManager);
    struct TMessage {
        QString DeviceId;
        QString Command;
        QString Message;
    };
    QList<TqvPairDeviceInfoArray> DeviceLists;
    QList<TMessage> Messages;
    int FatalErrors = 0;
    // The last device list (empty when none came).
    TqvPairDeviceInfoArray LastDevices() const
    {
        return DeviceLists.isEmpty() ? TqvPairDeviceInfoArray() : DeviceLists.last();
    }
    bool LastDevicesHave(const QString& ADeviceId) const;
};

// The test-double phone, a process of its own driven by JSON lines.
class TPhone {
public:
    explicit TPhone(const QStringList& AArguments = {});
    ~TPhone();
    bool Started() const { return !FId.isEmpty(); }
    QString Id() const { return FId; }
    quint16 Port(int AIPVersion) const { return AIPVersion == 1 ? FPort6 : FPort4; }
    void Command(const QJsonObject& ACommand);
    // Waits for the next event named AEvent (that APredicate accepts) after
    // the ones already taken by earlier waits; empty when none came in time.
    QJsonObject WaitFor(const QString& AEvent, int ATimeout = 10000,
                        const std::function<bool(const QJsonObject&)>& APredicate = {});
    // Every event of that name received so far.
    QList<QJsonObject> Events(const QString& AEvent);
    // Every event as text, for failure messages.
    QString Transcript();

private:
    void ReadEvents();

    QProcess FProcess;
    QByteArray FBuffer;
    QList<QJsonObject> FEvents;
    QList<bool> FTaken;
    QString FId;
    quint16 FPort4 = 0;
    quint16 FPort6 = 0;
};
