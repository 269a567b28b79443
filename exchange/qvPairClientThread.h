#pragma once

// The outgoing connection of a pairing component to one peer's server, on a
// thread of its own.

#include "qvPairDeviceTypes.h"
#include "qvThread.h"
#include "qvThreadedQueue.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QTcpSocket;

// The outgoing connection to one peer's server: writes the queued messages
// with acknowledgement and retry, and reads what the peer sends back. The
// connection speaks for the peer it was opened to: a unit carrying another
// device id, or any message before the peer's welcome on this connection, is
// dropped and logged. As on the servers' connections, a message is
// acknowledged only once the application took it: every message read is
// handed over at once and counts in the byte budget until it was taken; the
// messages taken are acknowledged in order while the connection reads on
// within its share of the budget, and one that has no room waits for them. A
// connection that was stopped reads, hands over and acknowledges nothing more. The own welcome
// answers the peer's at once, and a message of the application goes out only
// after it, on every connection made: the peer's server hears a connection's
// messages only once the connection introduced itself. What the peer sends
// is read as the servers read it: in bounded chunks under the component's
// byte budget, a unit begun must come whole within the unit time-out, and
// before the peer's welcome a unit may only be small; a connection that
// breaks these rules is closed and its memory freed.
class TTCPClientThread : public TqvThread {
public:
    using TDeliveredEvent = std::function<void(const QString& ATicket)>;
    // Starts at once (MakeThread). ADeviceId is the own id, APeerDeviceId
    // the id of the peer this connection goes to; ABudget is shared with the
    // component's other connections (none: one of its own). AOnDelivered
    // answers ConfirmDelivery.
    TTCPClientThread(int AIPVersion, TPairLoggerPtr ALogger, TWorkerNotifyEvent AOnFatalError,
                     TWorkerNotifyEvent AOnDisconnected, TConnectionMessageEvent AOnMessageReceived,
                     const QString& ADeviceId, const QString& APeerDeviceId, quint16 APort, const QString& AHost,
                     const TPairTimings& ATimings, std::shared_ptr<TPairBufferBudget> ABudget = nullptr,
                     TDeliveredEvent AOnDelivered = {});

    void SendMessage(const QString& ACommand, const QString& AMessage, const QString& AMessageId);
    // Raises OnDelivered with ATicket once every message queued before it
    // was sent (and acknowledged when it carries an id); never when one of
    // them is given up.
    void ConfirmDelivery(const QString& ATicket);
    // Messages queued that were not sent yet, or not acknowledged.
    bool Undelivered() const { return FSent < FQueued; }
    // The own welcome text that answers the peer's welcome; called from the
    // relay of that welcome (on this thread), which writes it next.
    void AnswerWelcome(const QString& AWelcomeText);
    // No event is raised any more (nothing it reads is taken); the messages
    // already queued are still written once the thread is stopped, but not
    // awaited.
    void Quit();
    int IPVersion() const { return FIPVersion; }
    // The host this connection goes to ("address" or "address%scope"), and
    // the port.
    QString Host() const { return FHost; }
    quint16 Port() const { return FPort; }
    bool ConnectError() const { return FConnectError; }
    // The connection was up and is lost (it is made again only to send).
    bool Lost() const { return FLost; }
    // The peer's welcome came on the connection, which is still up.
    bool PeerWelcomed() const { return FPeerWelcomed; }

protected:
    void Execute() override;
    void BeforeDestroy() override;

private:
    // A connection just made: bounded reads, a fresh reader.
    void Connected(QTcpSocket& ASocket);
    // Closes a connection that broke a rule and frees what it held.
    void Drop(QTcpSocket& ASocket, const QString& AReason);
    bool EnsureConnected(QTcpSocket& ASocket);
    bool SendWithRetry(QTcpSocket& ASocket, const TPairTask& ATask);
    bool WaitForAck(QTcpSocket& ASocket);
    // Reads until the peer's welcome came on the connection (and was
    // answered), at most the acknowledgement's time-out.
    bool AwaitPeerWelcome(QTcpSocket& ASocket);
    // Reads for at most the acknowledgement's time-out until AAnswer, asked
    // before each read, gives the result; false when the time ran out (logged
    // as ATimeOutText), the connection was lost or the thread was stopped.
    bool ReadUntil(QTcpSocket& ASocket, const QString& ATimeOutText,
                   const std::function<std::optional<bool>()>& AAnswer);
    // Reads what arrived (ARead, when given, is set when something did);
    // false when the connection is gone.
    bool ReadAvailable(QTcpSocket& ASocket, bool* ARead = nullptr);
    // Closes the connection when the unit still arriving broke a rule (its
    // time-out, its size before the peer's welcome); false then.
    bool CheckPending(QTcpSocket& ASocket);
    // Hands over the messages read; then settles them.
    void HandleUnits(QTcpSocket& ASocket);
    // A message is handed over into FPending; the peer's welcome (answered
    // at once) settles FPending first. AUnitSize: the size of its unit.
    void HandleMessage(QTcpSocket& ASocket, const TPairDeviceMessage& AMessage, qint64 AUnitSize);
    // Acknowledges, in order, the messages the application took of those
    // handed over, and lets their memory go: those answered so far, or
    // (AWait) all of them, waiting for the answers.
    void SettleAcknowledgements(QTcpSocket& ASocket, bool AWait);
    // A connection made or gone: nothing read is held, nothing handed over is
    // acknowledged on it.
    void ClearReading();
    void NoteDisconnected(QTcpSocket& ASocket);
    void RaiseFatalError();
    void RaiseDisconnected();
    void RaiseDelivered(const QString& ATicket);

    std::mutex FLock;
    TqvThreadedQueue<TPairTask> FTasks;
    const int FIPVersion;
    const QString FHost;
    const quint16 FPort;
    const QString FDeviceId;
    const QString FPeerDeviceId;
    const TPairTimings FTimings;
    std::atomic<bool> FConnectError{false};
    std::atomic<bool> FLost{false};
    std::atomic<int> FQueued{0};
    std::atomic<int> FSent{0};
    TPairLoggerPtr FLogger;
    TWorkerNotifyEvent FOnFatalError;
    TWorkerNotifyEvent FOnDisconnected;
    TConnectionMessageEvent FOnMessageReceived;
    TDeliveredEvent FOnDelivered;
    TPairFrameReader FReader;
    // The messages handed over and not settled yet.
    TPairAcknowledgements FPending;
    // When the unit still arriving began (the timings' clock).
    int64_t FUnitBegan = 0;
    bool FWasConnected = false;
    // The peer's welcome came on the current connection.
    std::atomic<bool> FPeerWelcomed{false};
    // The answer to it, until written.
    std::mutex FWelcomeAnswerLock;
    QString FWelcomeAnswer;
};
