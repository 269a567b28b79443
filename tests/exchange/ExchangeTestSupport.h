#pragma once

// Shared pieces of the exchange tests: waiting for a condition while the main
// thread's queued calls run, the loopback guard (pairing sees only the
// loopback addresses, and any datagram or connection aimed elsewhere fails
// the test), short pairing times, the recorder of a pairing component's
// events, the test-double phone process, hostile peers written from the wire
// form, and a clock the test moves.

#include "qvIdUtils.h"
#include "qvPairDevice.h"

#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

#include <atomic>
#include <cstdint>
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
        // Where it came from.
        QString Address = QString();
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

// A peer written from the wire form that breaks the rules, on a raw loopback
// connection: one it opens to a component's server from a loopback address
// of its choice, or one a component opened to a THostileServer.
class THostilePeer {
public:
    THostilePeer(quint16 APort, const QString& AFrom = QStringLiteral("127.0.0.1"));
    explicit THostilePeer(std::unique_ptr<QTcpSocket> ASocket);
    void Write(const QByteArray& ABytes);
    void SendUnit(const QByteArray& AUnit);
    void SendMessage(const QString& ADeviceId, const QString& ACommand, const QString& AMessage,
                     const QString& AMessageId = QString());
    // A welcome of the product group naming APort.
    void SendWelcome(const QString& ADeviceId, quint16 APort = 1);
    // Whether everything written has left for the system's buffers.
    bool AllWritten() { return FSocket->bytesToWrite() == 0; }
    // What the component sent so far (its welcome, acknowledgements).
    QByteArray Received();
    // The units received so far, and how many of them are acknowledgements.
    QList<QByteArray> Units();
    int Acknowledgements();
    bool Open();
    // Whether the component closed the connection within ATimeout ms.
    bool ClosedWithin(int ATimeout);
    void Close() { FSocket->abort(); }

private:
    std::unique_ptr<QTcpSocket> FSocket;
    QByteArray FReceived;
};

// A server a component connects to, on a loopback address.
class THostileServer {
public:
    explicit THostileServer(const QString& AAddress = QStringLiteral("127.0.0.1"));
    quint16 Port() const { return FServer.serverPort(); }
    // The next connection the component opened, within ATimeout ms (null
    // when none came).
    std::unique_ptr<THostilePeer> Accept(int ATimeout = 5000);
    // How many connections came so far.
    int Accepted() const { return FAccepted; }

private:
    QTcpServer FServer;
    int FAccepted = 0;
};

QString NewDeviceId();

// A text a peer may send to be shown (a device's name), and how the program
// shows it: one line of the peer's words (TPeerText::OneLine).
struct THostilePeerText {
    const char* Label;
    QString Sent;
    QString Shown;
};
// Names that try to write lines of their own or hide what stands around
// them: line breaks of every kind, other control characters, bidirectional
// overrides, zero-width characters, stacked marks, very long and empty
// names, and names that stay as they are.
QList<THostilePeerText> HostilePeerNames();
// The line a peer forges in the question of the synchronise dialog, after
// the name "Pixel?".
QString ForgedAddressLine();

// The threads of the process.
int ThreadCount();

// A monotonic clock in milliseconds that only the test moves.
class TManualClock {
public:
    std::function<int64_t()> Function() const
    {
        return [now = FNow] { return now->load(); };
    }
    void Advance(int64_t AMilliseconds) { *FNow += AMilliseconds; }

private:
    std::shared_ptr<std::atomic<int64_t>> FNow = std::make_shared<std::atomic<int64_t>>(1000000);
};
