#include "qvPairDevice.h"

#include "qvErrorReport.h"
#include "qvSole.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

#include <algorithm>
#include <deque>
#include <utility>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

QString PortText(int APort)
{
    return QString::number(APort);
}

bool IsReservedCommand(const QString& ACommand)
{
    return ACommand == TPairDeviceIds::WelcomeCommand() || ACommand == TPairDeviceIds::ShutdownCommand();
}

// A connection whose peer vanished without a word is found out within about a
// minute, so that the device id it holds is freed.
void KeepAlive(qintptr ADescriptor)
{
    const int on = 1, idle = 30, interval = 10, count = 3;
    const int fd = static_cast<int>(ADescriptor);
    ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
}

// The chunk a connection reads at a time: what is not read yet waits in the
// system's buffers.
constexpr qint64 KReadChunk = 64 * 1024;

// The peer address of an accepted descriptor.
QString PeerAddressOf(qintptr ADescriptor)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getpeername(static_cast<int>(ADescriptor), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return QString();
    QHostAddress host(reinterpret_cast<const sockaddr*>(&address));
    host.setScopeId(QString());
    return TIdUtils::AddressText(host);
}

} // namespace

TLocalAddressList TPairDeviceConfig::Addresses() const
{
    return AddressList ? AddressList() : TIdUtils::GetLocalAddressList();
}

// ========================================================== TTCPClientThread

TTCPClientThread::TTCPClientThread(int AIPVersion, TPairLoggerPtr ALogger, TWorkerNotifyEvent AOnFatalError,
                                   TWorkerNotifyEvent AOnDisconnected, TMessageWithIdReceivedEvent AOnMessageReceived,
                                   const QString& ADeviceId, const QString& APeerDeviceId, quint16 APort,
                                   const QString& AHost, const TPairTimings& ATimings,
                                   std::shared_ptr<TPairBufferBudget> ABudget, TDeliveredEvent AOnDelivered)
    : TqvThread(false), FTasks(10, INFINITE, ATimings.TaskPopTimeout, true), FIPVersion(AIPVersion), FHost(AHost),
      FPort(APort), FDeviceId(ADeviceId), FPeerDeviceId(APeerDeviceId), FTimings(ATimings), FLogger(std::move(ALogger)),
      FOnFatalError(std::move(AOnFatalError)), FOnDisconnected(std::move(AOnDisconnected)),
      FOnMessageReceived(std::move(AOnMessageReceived)), FOnDelivered(std::move(AOnDelivered)),
      FReader(ATimings.MaxUnitSize,
              ABudget ? std::move(ABudget) : std::make_shared<TPairBufferBudget>(ATimings.MaxBufferedBytes))
{
}

void TTCPClientThread::SendMessage(const QString& ACommand, const QString& AMessage, const QString& AMessageId)
{
    TPairTask task;
    task.Kind = TPairTaskKind::SendMessage;
    task.DeviceId = FDeviceId;
    task.Command = ACommand;
    task.Message = AMessage;
    task.MessageId = AMessageId;
    ++FQueued;
    FTasks.PushItem(task);
}

void TTCPClientThread::ConfirmDelivery(const QString& ATicket)
{
    TPairTask task;
    task.Kind = TPairTaskKind::ConfirmDelivery;
    task.MessageId = ATicket;
    FTasks.PushItem(task);
}

void TTCPClientThread::AnswerWelcome(const QString& AWelcomeText)
{
    std::lock_guard<std::mutex> guard(FWelcomeAnswerLock);
    FWelcomeAnswer = AWelcomeText;
}

void TTCPClientThread::Quit()
{
    {
        std::lock_guard<std::mutex> guard(FLock);
        FOnFatalError = nullptr;
        FOnDisconnected = nullptr;
        FOnMessageReceived = nullptr;
        FOnDelivered = nullptr;
    }
    TPairTask task;
    task.Kind = TPairTaskKind::Quit;
    FTasks.PushUrgentItem(task);
}

void TTCPClientThread::BeforeDestroy()
{
    Terminate();
}

void TTCPClientThread::RaiseFatalError()
{
    std::lock_guard<std::mutex> guard(FLock);
    if (FOnFatalError)
        FOnFatalError();
}

void TTCPClientThread::RaiseDisconnected()
{
    std::lock_guard<std::mutex> guard(FLock);
    if (FOnDisconnected)
        FOnDisconnected();
}

void TTCPClientThread::RaiseDelivered(const QString& ATicket)
{
    std::lock_guard<std::mutex> guard(FLock);
    if (FOnDelivered)
        FOnDelivered(ATicket);
}

void TTCPClientThread::NoteDisconnected(QTcpSocket& ASocket)
{
    FPeerWelcomed = false;
    if (!FWasConnected)
        return;
    FWasConnected = false;
    FLost = true;
    FLogger->Log(QStringLiteral("TCPClient 断开: ") + FHost + QLatin1Char(' ') + PortText(FPort) + QLatin1Char(' ') +
                 ASocket.errorString());
    RaiseDisconnected();
}

void TTCPClientThread::Execute()
{
    QTcpSocket socket;
    TIdUtils::NoProxy(socket);
    const QHostAddress host(FHost);
    TIdUtils::NoteTraffic(host, QHostAddress());
    socket.connectToHost(host, FPort);
    if (!socket.waitForConnected(static_cast<int>(FTimings.ConnectTimeout))) {
        // marked failed before it is told, so an announcement that follows the
        // news finds the thread failed and connects again
        FConnectError = true;
        FLogger->Log(QStringLiteral("TCPClient Connect 失败: ") + FHost + QLatin1Char(' ') + PortText(FPort) +
                     QLatin1Char(' ') + socket.errorString());
        // The device checks its paired state again.
        RaiseDisconnected();
        return;
    }
    Connected(socket);
    FLogger->Log(QStringLiteral("TCPClient: ") + FHost + QLatin1Char(' ') + PortText(FPort));

    while (!Terminated() && !FTasks.ShutDown()) {
        TPairTask task;
        const TWaitResult result = FTasks.PopItem(task);
        if (result == TWaitResult::wrTimeout) {
            if (Terminated())
                break;
            // Read what the peer sent, ending early when a task is queued.
            for (int step = 0; step < FTimings.ClientReadSteps && !FReader.HasUnit(); ++step) {
                if (Terminated() || FTasks.QueueSize() > 0 || !ReadAvailable(socket))
                    break;
            }
            HandleUnits(socket);
            for (uint32_t paused = 0; paused < FTimings.ClientIdlePause && FTasks.QueueSize() == 0;
                 paused += FTimings.ReadStep)
                if (!SleepUnlessTerminated(FTimings.ReadStep))
                    break;
            continue;
        }
        if (result != TWaitResult::wrSignaled || task.Kind == TPairTaskKind::Quit)
            break;
        if (task.Kind == TPairTaskKind::ConfirmDelivery) {
            // Every message queued before it went out and was acknowledged.
            RaiseDelivered(task.MessageId);
            continue;
        }
        if (task.Kind != TPairTaskKind::SendMessage)
            continue;
        if (!EnsureConnected(socket)) {
            // A connection that cannot be made again gives the message up.
            FLogger->Log(QStringLiteral("TCPClient 放弃消息: ") + task.Command + QLatin1Char(' ') + task.MessageId);
            RaiseFatalError();
            return;
        }
        if (!SendWithRetry(socket, task)) {
            FLogger->Log(QStringLiteral("TCPClient 放弃消息: ") + task.Command + QLatin1Char(' ') + task.MessageId);
            FConnectError = true;
            RaiseFatalError();
            return;
        }
        ++FSent;
    }
    // What was queued before the end is still sent.
    TPairTask task;
    while (FTasks.QueueSize() > 0 && !FTasks.ShutDown() && FTasks.PopItem(task) == TWaitResult::wrSignaled)
        if (task.Kind == TPairTaskKind::SendMessage && SendWithRetry(socket, task))
            ++FSent;
    socket.disconnectFromHost();
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.waitForDisconnected(static_cast<int>(FTimings.ReconnectAttemptTimeout));
}

void TTCPClientThread::Connected(QTcpSocket& ASocket)
{
    FWasConnected = true;
    FLost = false;
    // Each message waits for its acknowledgement: nothing is held back.
    ASocket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    ASocket.setReadBufferSize(KReadChunk);
    KeepAlive(ASocket.socketDescriptor());
    FReader.Clear();
    FUnitBegan = FTimings.Now();
}

void TTCPClientThread::Drop(QTcpSocket& ASocket, const QString& AReason)
{
    FLogger->Log(AReason + QLatin1Char(' ') + FHost);
    ASocket.abort();
    FReader.Clear();
    NoteDisconnected(ASocket);
}

bool TTCPClientThread::CheckPending(QTcpSocket& ASocket)
{
    if (FReader.PendingBytes() > 0 && FTimings.Now() - FUnitBegan >= FTimings.UnitTimeout) {
        Drop(ASocket, QStringLiteral("TCPClient 超时: 单元不完整"));
        return false;
    }
    // Until the peer introduced itself on the connection (its welcome may
    // be among the units not handled yet), a unit may only be small.
    if (!FPeerWelcomed && !FReader.HasUnit() && FReader.PendingUnitSize() > FTimings.MaxUnboundUnitSize) {
        Drop(ASocket, QStringLiteral("TCPClient ReadStream 失败: 未欢迎的单元过长"));
        return false;
    }
    return true;
}

bool TTCPClientThread::ReadAvailable(QTcpSocket& ASocket)
{
    if (!CheckPending(ASocket))
        return false;
    if (ASocket.bytesAvailable() == 0 && !ASocket.waitForReadyRead(static_cast<int>(FTimings.ReadStep))) {
        if (ASocket.state() != QAbstractSocket::ConnectedState) {
            NoteDisconnected(ASocket);
            return false;
        }
        return true;
    }
    const bool between = FReader.PendingBytes() == 0;
    if (!FReader.Append(ASocket.read(KReadChunk))) {
        Drop(ASocket, FReader.TooLong() ? QStringLiteral("TCPClient ReadStream 失败: 单元过长")
                                        : QStringLiteral("TCPClient 缓冲已满"));
        return false;
    }
    if (between || FReader.HasUnit())
        FUnitBegan = FTimings.Now();
    return CheckPending(ASocket);
}

void TTCPClientThread::HandleUnits(QTcpSocket& ASocket)
{
    while (FReader.HasUnit()) {
        QByteArray unit = FReader.TakeUnit();
        if (TPairDeviceResponseMessage::FromBytes(unit).IsValid())
            continue;
        const TPairDeviceMessage message = TPairDeviceMessage::FromBytes(std::exchange(unit, QByteArray()));
        if (message.IsValid())
            HandleMessage(ASocket, message);
        else
            FLogger->Log(QStringLiteral("TCPClient 无效消息"));
    }
    FReader.ReleaseTaken();
}

void TTCPClientThread::HandleMessage(QTcpSocket& ASocket, const TPairDeviceMessage& AMessage)
{
    if (FLogger->Active())
        FLogger->Log(QStringLiteral("TCPClient: ") + AMessage.Command());
    // The connection speaks for the peer it goes to, from the peer's welcome
    // on; only what it takes is acknowledged.
    const bool welcome = AMessage.Command() == TPairDeviceIds::WelcomeCommand();
    if (AMessage.DeviceId() != FPeerDeviceId || (!welcome && !FPeerWelcomed)) {
        FLogger->Log(QStringLiteral("TCPClient 丢弃: ") + AMessage.Command() + QLatin1Char(' ') + AMessage.DeviceId());
        return;
    }
    if (!AMessage.MessageId().isEmpty()) {
        if (!EnsureConnected(ASocket)) {
            Terminate();
            return;
        }
        if (!TIdUtils::Write(&ASocket, TPairDeviceResponseMessage(TPairDeviceResponseMessage::OK).AsBytes()))
            FLogger->Log(QStringLiteral("TCPClient WriteStream 失败 ") + ASocket.errorString());
    }
    if (welcome)
        FPeerWelcomed = true;
    {
        std::lock_guard<std::mutex> guard(FLock);
        if (FOnMessageReceived)
            FOnMessageReceived(AMessage.DeviceId(), AMessage.Command(), AMessage.Message(), AMessage.MessageId());
    }
    if (!welcome)
        return;
    QString answer;
    {
        std::lock_guard<std::mutex> guard(FWelcomeAnswerLock);
        answer = std::exchange(FWelcomeAnswer, QString());
    }
    if (!answer.isEmpty() &&
        !TIdUtils::Write(&ASocket,
                         TPairDeviceMessage(FDeviceId, TPairDeviceIds::WelcomeCommand(), answer, QString()).AsBytes()))
        FLogger->Log(QStringLiteral("TCPClient WriteStream 失败 ") + ASocket.errorString());
}

bool TTCPClientThread::EnsureConnected(QTcpSocket& ASocket)
{
    if (FConnectError)
        return false;
    if (ASocket.state() == QAbstractSocket::ConnectedState)
        return true;
    NoteDisconnected(ASocket);
    QElapsedTimer timer;
    timer.start();
    const QHostAddress host(FHost);
    while (!Terminated() && timer.elapsed() < FTimings.ReconnectWindow) {
        ASocket.abort();
        FReader.Clear();
        FPeerWelcomed = false;
        TIdUtils::NoteTraffic(host, QHostAddress());
        ASocket.connectToHost(host, FPort);
        if (ASocket.waitForConnected(static_cast<int>(FTimings.ReconnectAttemptTimeout))) {
            Connected(ASocket);
            FLogger->Log(QStringLiteral("TCPClient 重新连接: ") + FHost + QLatin1Char(' ') + PortText(FPort));
            return true;
        }
        FLogger->Log(QStringLiteral("TCPClient Connect 失败: ") + ASocket.errorString());
        if (!SleepUnlessTerminated(FTimings.ReconnectPause))
            break;
    }
    ASocket.abort();
    FConnectError = true;
    RaiseDisconnected();
    return false;
}

bool TTCPClientThread::SendWithRetry(QTcpSocket& ASocket, const TPairTask& ATask)
{
    const QByteArray bytes =
        TPairDeviceMessage(ATask.DeviceId, ATask.Command, ATask.Message, ATask.MessageId).AsBytes();
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        if (!EnsureConnected(ASocket))
            return false;
        bool sent = false;
        if (!IsReservedCommand(ATask.Command) && !FPeerWelcomed && !AwaitPeerWelcome(ASocket)) {
            // a failed attempt: the connection never introduced itself
        } else if (TIdUtils::Write(&ASocket, bytes))
            sent = ATask.MessageId.isEmpty() || WaitForAck(ASocket);
        else
            FLogger->Log(QStringLiteral("TCPClient WriteStream 失败 ") + ASocket.errorString());
        if (sent)
            return true;
        if (Terminated() || timer.elapsed() >= FTimings.SendRetryWindow)
            return false;
        if (!SleepUnlessTerminated(FTimings.SendRetryPause))
            return false;
    }
}

bool TTCPClientThread::ReadUntil(QTcpSocket& ASocket, const QString& ATimeOutText,
                                 const std::function<std::optional<bool>()>& AAnswer)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        if (const std::optional<bool> answer = AAnswer())
            return *answer;
        if (timer.elapsed() >= FTimings.AckTimeout) {
            FLogger->Log(ATimeOutText);
            return false;
        }
        if (ASocket.state() != QAbstractSocket::ConnectedState) {
            NoteDisconnected(ASocket);
            return false;
        }
        if (!ReadAvailable(ASocket))
            return false;
    }
}

bool TTCPClientThread::AwaitPeerWelcome(QTcpSocket& ASocket)
{
    return ReadUntil(ASocket, QStringLiteral("TCPClient 欢迎超时"), [&]() -> std::optional<bool> {
        HandleUnits(ASocket);
        return FPeerWelcomed ? std::optional<bool>(true) : std::nullopt;
    });
}

bool TTCPClientThread::WaitForAck(QTcpSocket& ASocket)
{
    return ReadUntil(ASocket, QStringLiteral("TCPClient 确认超时"), [&]() -> std::optional<bool> {
        while (FReader.HasUnit()) {
            QByteArray unit = FReader.TakeUnit();
            const TPairDeviceResponseMessage response = TPairDeviceResponseMessage::FromBytes(unit);
            if (response.IsValid()) {
                FReader.ReleaseTaken();
                if (response.Code() != TPairDeviceResponseMessage::OK)
                    FLogger->Log(QStringLiteral("TCPClient 确认失败: ") + QString::number(response.Code()));
                return response.Code() == TPairDeviceResponseMessage::OK;
            }
            // The peer's own messages (its welcome after a reconnect) are
            // handled while the acknowledgement is awaited.
            const TPairDeviceMessage message = TPairDeviceMessage::FromBytes(std::exchange(unit, QByteArray()));
            if (message.IsValid())
                HandleMessage(ASocket, message);
        }
        FReader.ReleaseTaken();
        return std::nullopt;
    });
}

// ============================================================= TqvPairDevice

TqvPairDevice::TqvPairDevice(const QString& ADeviceId, TPairLoggerPtr ALogger, TDeviceEvent AOnFatalError,
                             TDeviceMessageEvent AOnMessageReceived, TDeviceEvent AOnPairedStateChanged,
                             const TCurrentDeviceInfo& ACurrentDevice, const TPairTimings& ATimings,
                             std::shared_ptr<TPairBufferBudget> ABudget, const QString& AOrigin)
    : FDeviceId(ADeviceId), FCurrentDevice(ACurrentDevice), FTimings(ATimings), FOrigin(AOrigin),
      FCreated(ATimings.Now()), FLogger(std::move(ALogger)),
      FBudget(ABudget ? std::move(ABudget) : std::make_shared<TPairBufferBudget>(ATimings.MaxBufferedBytes)),
      FOnMessageReceived(std::move(AOnMessageReceived)), FOnPairedStateChanged(std::move(AOnPairedStateChanged)),
      FOnFatalError(std::move(AOnFatalError))
{
}

TqvPairDevice::~TqvPairDevice()
{
    TClientPtr thread;
    {
        std::lock_guard<std::mutex> guard(FStateLock);
        thread = std::move(FTCPClientThread);
        ++FGeneration;
    }
    StopClientThread(std::move(thread), FTimings.StopWait);
}

bool TqvPairDevice::SuccessPairedLocked() const
{
    return !FNotCompatible && !FDeviceId.isEmpty() && !FWelcomeMessage.isEmpty() && FTCPClientThread &&
           !FTCPClientThread->ConnectError();
}

bool TqvPairDevice::SuccessPaired() const
{
    std::lock_guard<std::mutex> guard(FStateLock);
    return SuccessPairedLocked();
}

QStringList TqvPairDevice::ProvenAddresses() const
{
    std::lock_guard<std::mutex> guard(FStateLock);
    return FProven;
}

bool TqvPairDevice::HasProof() const
{
    std::lock_guard<std::mutex> guard(FStateLock);
    return !FProven.isEmpty();
}

void TqvPairDevice::AddProvenAddress(const QString& AAddress)
{
    {
        std::lock_guard<std::mutex> guard(FStateLock);
        if (AAddress.isEmpty() || FProven.contains(AAddress))
            return;
        FProven.append(AAddress);
        while (FProven.size() > MaxProvenAddresses)
            FProven.removeFirst();
    }
    CheckPairedState();
}

bool TqvPairDevice::Present() const
{
    std::lock_guard<std::mutex> guard(FStateLock);
    return FPresent;
}

bool TqvPairDevice::TakeReturned()
{
    std::lock_guard<std::mutex> guard(FStateLock);
    return std::exchange(FReturned, false);
}

void TqvPairDevice::SetOnDelivery(TDeviceDeliveryEvent AEvent)
{
    std::lock_guard<std::mutex> guard(FLock);
    FOnDelivery = std::move(AEvent);
}

void TqvPairDevice::CheckPairedState()
{
    bool changed = false;
    {
        std::lock_guard<std::mutex> guard(FStateLock);
        const bool paired = SuccessPairedLocked();
        if (paired != FLastSuccessPaired || FProven != FLastProven || FReturned) {
            FLastSuccessPaired = paired;
            FLastProven = FProven;
            changed = true;
        }
    }
    if (!changed)
        return;
    std::lock_guard<std::mutex> guard(FLock);
    if (FOnPairedStateChanged)
        FOnPairedStateChanged(this);
}

void TqvPairDevice::ReportDelivery(bool ADelivered)
{
    std::lock_guard<std::mutex> guard(FLock);
    if (FOnDelivery)
        FOnDelivery(this, ADelivered);
}

void TqvPairDevice::SetIPv4(const QString& AIP, quint16 APort)
{
    int connectOver = -1;
    {
        std::lock_guard<std::mutex> guard(FStateLock);
        TTCPClientThread* thread = FTCPClientThread.get();
        const bool down = thread && (thread->ConnectError() || thread->Lost());
        if (thread && !down && thread->IPVersion() == 0)
            return;
        if (AIP == FIPv4 && APort == FIPv4Port && thread) {
            if (thread->ConnectError())
                connectOver = thread->IPVersion() == 0 ? 1 : 0;
            else if (down)
                connectOver = 0;
        } else {
            FIPv4 = AIP;
            FIPv4Port = APort;
            if (!thread || down)
                connectOver = 0;
        }
    }
    if (connectOver >= 0)
        ConnectOver(connectOver);
}

void TqvPairDevice::SetIPv6(const QString& AIP, quint16 APort, uint32_t AScopeId)
{
    int connectOver = -1;
    {
        std::lock_guard<std::mutex> guard(FStateLock);
        TTCPClientThread* thread = FTCPClientThread.get();
        const bool down = thread && (thread->ConnectError() || thread->Lost());
        if (thread && !down && thread->IPVersion() == 1)
            return;
        if (AIP == FIPv6 && APort == FIPv6Port && AScopeId == FIPv6ScopeId && thread) {
            if (thread->ConnectError())
                connectOver = thread->IPVersion() == 1 ? 0 : 1;
            else if (down)
                connectOver = 1;
        } else {
            FIPv6 = AIP;
            FIPv6Port = APort;
            FIPv6ScopeId = AScopeId;
            if (!thread || down)
                connectOver = 1;
        }
    }
    if (connectOver >= 0)
        ConnectOver(connectOver);
}

void TqvPairDevice::ConnectOver(int AIPVersion)
{
    TClientPtr old;
    {
        std::lock_guard<std::mutex> guard(FStateLock);
        old = std::move(FTCPClientThread);
        ++FGeneration;
        FPresent = false;
    }
    StopClientThread(std::move(old), FTimings.StopWait);
    {
        std::lock_guard<std::mutex> guard(FStateLock);
        QString host;
        quint16 port = 0;
        if (AIPVersion == 0 && !FIPv4.isEmpty()) {
            host = FIPv4;
            port = FIPv4Port;
        } else if (AIPVersion == 1 && !FIPv6.isEmpty()) {
            host = TIdUtils::HostWithScope(FIPv6, FIPv6ScopeId);
            port = FIPv6Port;
        }
        if (!host.isEmpty()) {
            FLogger->Log(QStringLiteral("连接: ") + FDeviceId + QLatin1Char(' ') + host + QLatin1Char(' ') +
                         PortText(port));
            const int generation = FGeneration;
            FTCPClientThread = MakeThread<TTCPClientThread>(
                AIPVersion, FLogger, [this, generation] { ClientFatalError(generation); },
                [this, generation] { ClientDisconnected(generation); },
                [this, generation](const QString& ADeviceId, const QString& ACommand, const QString& AMessage,
                                   const QString& AMessageId) {
                    ClientMessage(generation, ADeviceId, ACommand, AMessage, AMessageId);
                },
                FCurrentDevice.FDeviceId, FDeviceId, port, host, FTimings, FBudget,
                [this, generation](const QString& ATicket) { ClientDelivered(generation, ATicket); });
        }
    }
    CheckPairedState();
}

void TqvPairDevice::StopClientThread(TClientPtr AThread, uint32_t AWait)
{
    if (!AThread)
        return;
    AThread->Quit();
    AThread->Terminate();
    // What the thread had not delivered, and the confirmations asked of it,
    // count as not delivered.
    bool undelivered = AThread->Undelivered();
    {
        std::lock_guard<std::mutex> guard(FStateLock);
        undelivered = !FPendingTickets.isEmpty() || undelivered;
        FPendingTickets.clear();
    }
    if (undelivered)
        ReportDelivery(false);
    AThread->SetDontWaitWhenDestroy(true);
    AThread->SetWaitFinishTimeout(AWait);
    AThread.reset();
}

void TqvPairDevice::SetWelcomeMessage(const QString& AValue)
{
    {
        std::lock_guard<std::mutex> guard(FStateLock);
        if (AValue == FWelcomeMessage)
            return;
        FWelcomeMessage = AValue;
    }
    CheckPairedState();
}

void TqvPairDevice::SetGroupId(const QString& AGroupId)
{
    std::lock_guard<std::mutex> guard(FStateLock);
    FGroupId = AGroupId;
}

bool TqvPairDevice::SendMessage(const QString& ACommand, const QString& AMessage)
{
    std::lock_guard<std::mutex> guard(FStateLock);
    if (!FTCPClientThread || FTCPClientThread->ConnectError())
        return false;
    const QString id = IsReservedCommand(ACommand) ? QString() : TPairMessageIds::Next(FDeviceId);
    FTCPClientThread->SendMessage(ACommand, AMessage, id);
    return true;
}

bool TqvPairDevice::ConfirmDelivery()
{
    std::lock_guard<std::mutex> guard(FStateLock);
    if (!FTCPClientThread || FTCPClientThread->ConnectError())
        return false;
    const QString ticket = QString::number(++FNextTicket);
    FPendingTickets.append(ticket);
    FTCPClientThread->ConfirmDelivery(ticket);
    return true;
}

bool TqvPairDevice::ContainsReceivedMessageId(const QString& AMessageId) const
{
    std::lock_guard<std::mutex> guard(FStateLock);
    return FReceivedMessageIds.contains(AMessageId);
}

void TqvPairDevice::AddReceivedMessageId(const QString& AMessageId)
{
    std::lock_guard<std::mutex> guard(FStateLock);
    FReceivedMessageIds.insert(AMessageId);
}

void TqvPairDevice::Disconnect()
{
    TClientPtr thread;
    {
        std::lock_guard<std::mutex> guard(FStateLock);
        if (FTCPClientThread && !FTCPClientThread->ConnectError())
            FTCPClientThread->SendMessage(TPairDeviceIds::ShutdownCommand(), QString(), QString());
        thread = std::move(FTCPClientThread);
        ++FGeneration;
        FPresent = false;
    }
    StopClientThread(std::move(thread), FTimings.StopWait);
    CheckPairedState();
}

void TqvPairDevice::Abandon()
{
    TClientPtr thread;
    {
        std::lock_guard<std::mutex> guard(FStateLock);
        thread = std::move(FTCPClientThread);
        ++FGeneration;
        FPresent = false;
    }
    StopClientThread(std::move(thread), 0);
}

void TqvPairDevice::PrepareFree()
{
    std::lock_guard<std::mutex> guard(FLock);
    FOnMessageReceived = nullptr;
    FOnPairedStateChanged = nullptr;
    FOnFatalError = nullptr;
    FOnDelivery = nullptr;
}

QString TqvPairDevice::GroupId() const
{
    std::lock_guard<std::mutex> guard(FStateLock);
    return FGroupId;
}

QString TqvPairDevice::WelcomeMessage() const
{
    std::lock_guard<std::mutex> guard(FStateLock);
    return FWelcomeMessage;
}

bool TqvPairDevice::NotCompatible() const
{
    std::lock_guard<std::mutex> guard(FStateLock);
    return FNotCompatible;
}

QString TqvPairDevice::IPv4() const
{
    std::lock_guard<std::mutex> guard(FStateLock);
    return FIPv4;
}

quint16 TqvPairDevice::IPv4Port() const
{
    std::lock_guard<std::mutex> guard(FStateLock);
    return FIPv4Port;
}

QString TqvPairDevice::IPv6() const
{
    std::lock_guard<std::mutex> guard(FStateLock);
    return FIPv6;
}

quint16 TqvPairDevice::IPv6Port() const
{
    std::lock_guard<std::mutex> guard(FStateLock);
    return FIPv6Port;
}

uint32_t TqvPairDevice::IPv6ScopeId() const
{
    std::lock_guard<std::mutex> guard(FStateLock);
    return FIPv6ScopeId;
}

int TqvPairDevice::ClientIPVersion() const
{
    std::lock_guard<std::mutex> guard(FStateLock);
    return FTCPClientThread ? FTCPClientThread->IPVersion() : -1;
}

void TqvPairDevice::ClientMessage(int AGeneration, const QString& ADeviceId, const QString& ACommand,
                                  const QString& AMessage, const QString& AMessageId)
{
    if (ACommand == TPairDeviceIds::WelcomeCommand()) {
        ClientWelcome(AGeneration, AMessage);
        return;
    }
    // The peer leaves through our server, never through this connection.
    if (ACommand == TPairDeviceIds::ShutdownCommand())
        return;
    std::lock_guard<std::mutex> guard(FLock);
    if (FOnMessageReceived)
        FOnMessageReceived(this, ADeviceId, ACommand, AMessage, AMessageId);
}

void TqvPairDevice::ClientWelcome(int AGeneration, const QString& AMessage)
{
    const TPairDeviceWelcomeMessageText welcome = TPairDeviceWelcomeMessageText::FromText(AMessage);
    {
        std::lock_guard<std::mutex> guard(FStateLock);
        if (AGeneration != FGeneration)
            return;
        if (welcome.IsValid() && welcome.GroupId() == FCurrentDevice.FGroupId) {
            FGroupId = welcome.GroupId();
            FWelcomeMessage = welcome.Text();
            if (FTCPClientThread && !FTCPClientThread->ConnectError()) {
                const TPairDeviceWelcomeMessageText own(FCurrentDevice.FGroupId, FCurrentDevice.FWelcomeMessage,
                                                        FCurrentDevice.PortOf(FTCPClientThread->IPVersion()));
                FTCPClientThread->AnswerWelcome(own.AsText());
                // The device's own server answered here: it proves itself
                // at this address, afresh when it was away.
                const QString address = TIdUtils::AddressText(QHostAddress(FTCPClientThread->Host()));
                if (!FPresent) {
                    FReturned = !FProven.isEmpty();
                    FProven = QStringList{address};
                } else if (!FProven.contains(address)) {
                    FProven.append(address);
                    while (FProven.size() > MaxProvenAddresses)
                        FProven.removeFirst();
                }
                FPresent = true;
            }
        } else {
            FLogger->Log(QStringLiteral("不兼容: ") + FDeviceId);
            FNotCompatible = true;
        }
    }
    CheckPairedState();
}

void TqvPairDevice::ClientDisconnected(int AGeneration)
{
    {
        std::lock_guard<std::mutex> guard(FStateLock);
        if (AGeneration != FGeneration)
            return;
        FPresent = false;
    }
    CheckPairedState();
}

void TqvPairDevice::ClientFatalError(int AGeneration)
{
    {
        std::lock_guard<std::mutex> guard(FStateLock);
        if (AGeneration != FGeneration)
            return;
        FPresent = false;
        FPendingTickets.clear();
    }
    CheckPairedState();
    ReportDelivery(false);
    std::lock_guard<std::mutex> guard(FLock);
    if (FOnFatalError)
        FOnFatalError(this);
}

void TqvPairDevice::ClientDelivered(int AGeneration, const QString& ATicket)
{
    {
        std::lock_guard<std::mutex> guard(FStateLock);
        if (AGeneration != FGeneration || !FPendingTickets.removeOne(ATicket))
            return;
    }
    ReportDelivery(true);
}

// ============================================================ TPairTCPServer

class TPairTCPServer::TConnectionThread : public TqvThread {
public:
    TConnectionThread(qintptr ADescriptor, TConnectionProc AProc)
        : TqvThread(true), FDescriptor(ADescriptor), FProc(std::move(AProc))
    {
    }

protected:
    void Execute() override
    {
        QTcpSocket socket;
        TIdUtils::NoProxy(socket);
        if (!socket.setSocketDescriptor(FDescriptor))
            return;
        socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        KeepAlive(FDescriptor);
        FProc(*this, socket);
        socket.abort();
    }
    void BeforeDestroy() override { Terminate(); }

private:
    const qintptr FDescriptor;
    TConnectionProc FProc;
};

namespace {

// Hands the accepted descriptors over instead of making sockets in the
// accepting thread.
class TDescriptorServer : public QTcpServer {
public:
    std::vector<qintptr> Pending;

protected:
    void incomingConnection(qintptr ADescriptor) override { Pending.push_back(ADescriptor); }
};

} // namespace

TPairTCPServer::TPairTCPServer(const QHostAddress& AListenAddress, const TPairPortRange& APorts,
                               const TPairTimings& ATimings, TPairLoggerPtr ALogger, TConnectionProc AProc,
                               TAddressTest AReserved, TConnectionTest APaired)
    : TqvThread(true), FListenAddress(AListenAddress), FPorts(APorts), FTimings(ATimings), FLogger(std::move(ALogger)),
      FProc(std::move(AProc)), FReserved(std::move(AReserved)), FPaired(std::move(APaired))
{
}

quint16 TPairTCPServer::Listen(QString& AError, quint16& APortReached)
{
    Start();
    std::unique_lock<std::mutex> lock(FSetupLock);
    FSetupDone.wait(lock, [this] { return FSetupFinished; });
    AError = FError;
    APortReached = FPortReached;
    return FPort;
}

void TPairTCPServer::BeforeDestroy()
{
    Terminate();
}

void TPairTCPServer::Execute()
{
    TDescriptorServer server;
    TIdUtils::NoProxy(server);
    quint16 port = 0;
    int reached = FPorts.First;
    QString error;
    for (int candidate = FPorts.First; candidate <= FPorts.Last && !Terminated(); ++candidate) {
        reached = candidate;
        if (server.listen(FListenAddress, static_cast<quint16>(candidate))) {
            port = static_cast<quint16>(candidate);
            break;
        }
        if (server.serverError() != QAbstractSocket::AddressInUseError) {
            error = server.errorString();
            break;
        }
    }
    {
        std::lock_guard<std::mutex> guard(FSetupLock);
        FPort = port;
        FPortReached = static_cast<quint16>(reached);
        FError = error;
        FSetupFinished = true;
    }
    FSetupDone.notify_all();
    if (port == 0)
        return;
    while (!Terminated()) {
        server.waitForNewConnection(100);
        for (const qintptr descriptor : server.Pending)
            Accept(descriptor);
        server.Pending.clear();
        std::lock_guard<std::mutex> guard(FConnectionsLock);
        std::erase_if(FConnections, [](const TConnection& AConnection) { return AConnection.Thread->Finished(); });
    }
    server.close();
    StopConnections();
}

void TPairTCPServer::Accept(qintptr ADescriptor)
{
    const QString address = PeerAddressOf(ADescriptor);
    std::lock_guard<std::mutex> guard(FConnectionsLock);
    std::erase_if(FConnections, [](const TConnection& AConnection) { return AConnection.Thread->Finished(); });
    // A connection told to end no longer holds a slot.
    const auto live = [](const TConnection& AConnection) { return !AConnection.Thread->Terminated(); };
    const auto total = std::count_if(FConnections.begin(), FConnections.end(), live);
    const auto fromAddress =
        std::count_if(FConnections.begin(), FConnections.end(), [&](const TConnection& AConnection) {
            return live(AConnection) && AConnection.Address == address;
        });
    bool refuse = address.isEmpty() || fromAddress >= FTimings.MaxConnectionsPerAddress;
    if (!refuse && total >= FTimings.MaxConnections) {
        // A paired device's address takes the slot of the oldest connection
        // from an address that is not a paired device's; any other the slot
        // of the oldest such one that has had its time to pair. A connection
        // that speaks for a paired device keeps its slot.
        const bool reserved = FReserved && FReserved(address);
        const int64_t now = FTimings.Now();
        const auto oldest = std::find_if(FConnections.begin(), FConnections.end(), [&](const TConnection& AConnection) {
            return live(AConnection) && !(FReserved && FReserved(AConnection.Address)) &&
                   !(FPaired && FPaired(AConnection.Thread.get())) &&
                   (reserved || now - AConnection.Opened >= static_cast<int64_t>(FTimings.PairingGrace));
        });
        if (oldest != FConnections.end()) {
            oldest->Thread->Terminate();
            if (FLogger)
                FLogger->Log(QStringLiteral("TCPServer 让出连接: ") + oldest->Address + QStringLiteral(" -> ") +
                             address);
        } else
            refuse = true;
    }
    if (refuse) {
        ::close(static_cast<int>(ADescriptor));
        if (FLogger && FLogger->Active())
            FLogger->Log(QStringLiteral("TCPServer 拒绝连接: ") + address);
        return;
    }
    FConnections.push_back(
        {TqvThreadPtr<TqvThread>(new TConnectionThread(ADescriptor, FProc)), address, FTimings.Now()});
    FConnections.back().Thread->Start();
}

void TPairTCPServer::StopConnections()
{
    std::vector<TConnection> connections;
    {
        std::lock_guard<std::mutex> guard(FConnectionsLock);
        connections.swap(FConnections);
    }
    for (auto& connection : connections)
        connection.Thread->Terminate();
    connections.clear();
}

// ========================================================== TPairUDPReceiver

TPairUDPReceiver::TPairUDPReceiver(TKind AKind, const QHostAddress& AAddress, uint32_t AScopeId,
                                   const QHostAddress& AGroup, const TPairPortRange& APorts, uint32_t APollStep,
                                   TReadProc AProc)
    : TqvThread(true), FKind(AKind), FAddress(AAddress), FScopeId(AScopeId), FGroup(AGroup), FPorts(APorts),
      FPollStep(APollStep), FProc(std::move(AProc))
{
}

quint16 TPairUDPReceiver::Listen(QString& AError, quint16& APortReached)
{
    Start();
    std::unique_lock<std::mutex> lock(FSetupLock);
    FSetupDone.wait(lock, [this] { return FSetupFinished; });
    AError = FError;
    APortReached = FPortReached;
    return FPort;
}

void TPairUDPReceiver::FinishSetup(quint16 APort, quint16 APortReached, const QString& AError)
{
    {
        std::lock_guard<std::mutex> guard(FSetupLock);
        FPort = APort;
        FPortReached = APortReached;
        FError = AError;
        FSetupFinished = true;
    }
    FSetupDone.notify_all();
}

void TPairUDPReceiver::Execute()
{
    QUdpSocket socket;
    TIdUtils::NoProxy(socket);
    const bool ipv6 = FKind == TKind::IPv6Multicast;
    const QHostAddress any(ipv6 ? QHostAddress::AnyIPv6 : QHostAddress::AnyIPv4);
    quint16 port = 0;
    int reached = FPorts.First;
    QString error;
    for (int candidate = FPorts.First; candidate <= FPorts.Last && !Terminated(); ++candidate) {
        reached = candidate;
        if (socket.bind(any, static_cast<quint16>(candidate),
                        QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint)) {
            port = static_cast<quint16>(candidate);
            break;
        }
        if (socket.error() != QAbstractSocket::AddressInUseError) {
            error = socket.errorString();
            break;
        }
    }
    if (port != 0 && FKind != TKind::IPv4Broadcast) {
        QString joinError;
        const bool joined = ipv6 ? TIdUtils::JoinIPv6Group(socket, FGroup, FScopeId, joinError)
                                 : TIdUtils::JoinIPv4Group(socket, FGroup, FAddress, joinError);
        if (!joined) {
            error = joinError;
            port = 0;
        } else {
            TIdUtils::ReceiveOwnGroupsOnly(socket);
        }
    }
    FinishSetup(port, static_cast<quint16>(reached), error);
    if (port == 0)
        return;
    while (!Terminated()) {
        if (!socket.hasPendingDatagrams() && !socket.waitForReadyRead(static_cast<int>(FPollStep)))
            continue;
        while (socket.hasPendingDatagrams() && !Terminated()) {
            const QNetworkDatagram datagram = socket.receiveDatagram();
            if (!datagram.isValid())
                break;
            const uint32_t scope = ipv6 ? (datagram.interfaceIndex() != 0 ? datagram.interfaceIndex() : FScopeId) : 0;
            FProc(datagram.data(), datagram.senderAddress(), ipv6 ? 1 : 0, scope);
        }
    }
}

// ========================================================== TPairProofThread

TPairProofThread::TPairProofThread(const QString& AHost, quint16 APort, const QString& ADeviceId,
                                   const QString& AGroupId, const TPairTimings& ATimings, TPairLoggerPtr ALogger,
                                   std::function<void(bool AProved)> AOnDone)
    : TqvThread(false), FHost(AHost), FPort(APort), FDeviceId(ADeviceId), FGroupId(AGroupId), FTimings(ATimings),
      FLogger(std::move(ALogger)), FOnDone(std::move(AOnDone))
{
}

void TPairProofThread::Execute()
{
    const bool proved = Prove();
    FLogger->Log((proved ? QStringLiteral("证实: ") : QStringLiteral("证实 失败: ")) + FDeviceId + QLatin1Char(' ') +
                 FHost + QLatin1Char(' ') + PortText(FPort));
    if (!Terminated())
        FOnDone(proved);
}

bool TPairProofThread::Prove()
{
    if (FPort == 0)
        return false;
    QTcpSocket socket;
    TIdUtils::NoProxy(socket);
    const QHostAddress host(FHost);
    TIdUtils::NoteTraffic(host, QHostAddress());
    socket.connectToHost(host, FPort);
    if (!socket.waitForConnected(static_cast<int>(FTimings.ConnectTimeout)))
        return false;
    socket.setReadBufferSize(KReadChunk);
    // Only the welcome is read: a small unit, and nothing else is held.
    TPairFrameReader reader(FTimings.MaxUnboundUnitSize);
    QElapsedTimer timer;
    timer.start();
    while (!Terminated() && timer.elapsed() < FTimings.ProofTimeout && !reader.HasUnit()) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(static_cast<int>(FTimings.ReadStep))) {
            if (socket.state() != QAbstractSocket::ConnectedState)
                return false;
            continue;
        }
        if (!reader.Append(socket.read(KReadChunk)))
            return false;
    }
    socket.abort();
    if (!reader.HasUnit())
        return false;
    const TPairDeviceMessage message = TPairDeviceMessage::FromBytes(reader.TakeUnit());
    if (!message.IsValid() || message.DeviceId() != FDeviceId || message.Command() != TPairDeviceIds::WelcomeCommand())
        return false;
    const TPairDeviceWelcomeMessageText welcome = TPairDeviceWelcomeMessageText::FromText(message.Message());
    return welcome.IsValid() && welcome.GroupId() == FGroupId;
}

// ================================================ TBroadcastDeviceInfoThread

TBroadcastDeviceInfoThread::TBroadcastDeviceInfoThread(const TAnnouncerSetup& ASetup, TPairLoggerPtr ALogger)
    : TqvThread(false), FSetup(ASetup), FLogger(std::move(ALogger))
{
}

void TBroadcastDeviceInfoThread::Execute()
{
    struct TSender {
        std::unique_ptr<QUdpSocket> Socket;
        QHostAddress Via;
        int Index = 0;
    };
    const TPairPortTable& ports = FSetup.Ports;
    const TPairTimings& timings = FSetup.Timings;
    int nextPort = ports.AnnounceSource.First;
    auto bindNext = [&](QUdpSocket& ASocket, const QHostAddress& AAny) -> quint16 {
        while (nextPort <= ports.AnnounceSource.Last) {
            const int candidate = nextPort++;
            if (ASocket.bind(AAny, static_cast<quint16>(candidate)))
                return static_cast<quint16>(candidate);
        }
        return 0;
    };

    std::vector<TSender> ipv4Senders;
    std::unique_ptr<QUdpSocket> broadcastSender;
    std::vector<std::pair<QHostAddress, QHostAddress>> broadcastTargets; // target, via
    std::vector<TSender> ipv6Senders;

    if (FSetup.IPv4Port != 0) {
        for (const TLocalAddress& address : FSetup.Addresses) {
            if (address.Address.protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            if (nextPort > ports.AnnounceSource.Last || Terminated())
                break;
            auto socket = std::make_unique<QUdpSocket>();
            TIdUtils::NoProxy(*socket);
            const quint16 port = bindNext(*socket, QHostAddress(QHostAddress::AnyIPv4));
            QString error;
            if (port != 0 && TIdUtils::SetIPv4MulticastInterface(*socket, address.Address, error)) {
                socket->setSocketOption(QAbstractSocket::MulticastTtlOption, 32);
                FLogger->Log(QStringLiteral("IPV4UDPClient: ") + address.Address.toString() + QLatin1Char(' ') +
                             PortText(port));
                ipv4Senders.push_back({std::move(socket), address.Address, static_cast<int>(ipv4Senders.size())});
            } else {
                FLogger->Log(QStringLiteral("IPV4UDPClient 失败: ") + address.Address.toString() + QLatin1Char(' ') +
                             PortText(port) + QLatin1Char(' ') + error);
            }
            if (!address.Broadcast.isNull())
                broadcastTargets.emplace_back(address.Broadcast, address.Address);
        }
        if (!broadcastTargets.empty() && nextPort <= ports.AnnounceSource.Last && !Terminated()) {
            auto socket = std::make_unique<QUdpSocket>();
            TIdUtils::NoProxy(*socket);
            const quint16 port = bindNext(*socket, QHostAddress(QHostAddress::AnyIPv4));
            if (port != 0) {
                socket->setSocketOption(QAbstractSocket::MulticastTtlOption, 32);
                FLogger->Log(QStringLiteral("IPv4BroadcastUDPClient: ") + PortText(port));
                broadcastSender = std::move(socket);
            } else {
                FLogger->Log(QStringLiteral("IPv4BroadcastUDPClient 失败: ") + PortText(nextPort));
            }
        }
    }
    if (FSetup.IPv6Port != 0) {
        for (const uint32_t scope : TIdUtils::GetIPv6ScopeIds(FSetup.Addresses)) {
            if (nextPort > ports.AnnounceSource.Last || Terminated())
                break;
            auto socket = std::make_unique<QUdpSocket>();
            TIdUtils::NoProxy(*socket);
            const quint16 port = bindNext(*socket, QHostAddress(QHostAddress::AnyIPv6));
            QString error;
            if (port != 0 && TIdUtils::SetIPv6MulticastInterface(*socket, scope, error)) {
                socket->setSocketOption(QAbstractSocket::MulticastTtlOption, 32);
                FLogger->Log(QStringLiteral("IPV6UDPClient: ") + QString::number(scope) + QLatin1Char(' ') +
                             PortText(port));
                QHostAddress via;
                for (const TLocalAddress& address : FSetup.Addresses)
                    if (address.ScopeId == scope && address.Address.protocol() == QAbstractSocket::IPv6Protocol) {
                        via = address.Address;
                        via.setScopeId(QString::number(scope));
                        break;
                    }
                ipv6Senders.push_back({std::move(socket), via, static_cast<int>(ipv6Senders.size())});
            } else {
                FLogger->Log(QStringLiteral("IPV6UDPClient 失败: ") + QString::number(scope) + QLatin1Char(' ') +
                             PortText(port) + QLatin1Char(' ') + error);
            }
        }
    }

    const QByteArray ipv4Text = TPairDeviceInfoMessage(FSetup.DeviceId, FSetup.IPv4Port).AsBytes();
    const QByteArray ipv6Text = TPairDeviceInfoMessage(FSetup.DeviceId, FSetup.IPv6Port).AsBytes();
    const QHostAddress ipv4Group = TPairPortTable::IPv4MulticastGroup();
    const QHostAddress ipv6Group = TPairPortTable::IPv6MulticastGroup();

    // Sends one datagram; a failed socket is closed for good.
    auto send = [&](std::unique_ptr<QUdpSocket>& ASocket, const QByteArray& AText, const QHostAddress& ATarget,
                    const QHostAddress& AVia, int APort, const QString& AFailure) -> bool {
        TIdUtils::NoteTraffic(ATarget, AVia);
        if (ASocket->writeDatagram(AText, ATarget, static_cast<quint16>(APort)) == AText.size())
            return true;
        FLogger->Log(AFailure + ASocket->errorString());
        ASocket.reset();
        SleepUnlessTerminated(timings.AnnounceFailurePause);
        return false;
    };

    TPairAnnounceSchedule schedule(timings.AnnounceDuration);
    schedule.Start();
    while (!Terminated() && !schedule.Expired()) {
        if (broadcastSender) {
            for (int port = ports.IPv4Broadcast.First;
                 port <= ports.IPv4Broadcast.Last && broadcastSender && !Terminated(); ++port)
                for (const auto& [target, via] : broadcastTargets) {
                    if (Terminated() ||
                        !send(broadcastSender, ipv4Text, target, via, port,
                              QStringLiteral("IPv4Broadcast 失败: ") + PortText(port) + QLatin1Char(' ')))
                        break;
                    SleepUnlessTerminated(timings.AnnounceSendGap);
                }
        }
        for (auto sender = ipv4Senders.rbegin(); sender != ipv4Senders.rend(); ++sender)
            for (int port = ports.IPv4Multicast.First; port <= ports.IPv4Multicast.Last && sender->Socket; ++port) {
                if (Terminated() || !send(sender->Socket, ipv4Text, ipv4Group, sender->Via, port,
                                          QStringLiteral("IPv4Multicast 失败: 238.19.73.38 ") + PortText(port) +
                                              QLatin1Char(' ') + QString::number(sender->Index) + QLatin1Char(' ')))
                    break;
                SleepUnlessTerminated(timings.AnnounceSendGap);
            }
        for (TSender& sender : ipv6Senders)
            for (int port = ports.IPv6Multicast.First; port <= ports.IPv6Multicast.Last && sender.Socket; ++port) {
                if (Terminated() || !send(sender.Socket, ipv6Text, ipv6Group, sender.Via, port,
                                          QStringLiteral("IPv6Multicast 失败: FF18::19:73 ") + PortText(port) +
                                              QLatin1Char(' ') + QString::number(sender.Index) + QLatin1Char(' ')))
                    break;
                SleepUnlessTerminated(timings.AnnounceSendGap);
            }
        ++FPasses;
        std::erase_if(ipv4Senders, [](const TSender& ASender) { return !ASender.Socket; });
        std::erase_if(ipv6Senders, [](const TSender& ASender) { return !ASender.Socket; });
        if (!broadcastSender && ipv4Senders.empty() && ipv6Senders.empty())
            break;
        if (!SleepUnlessTerminated(schedule.Interval() * timings.AnnounceSecond))
            break;
        schedule.PassDone();
    }
    FLogger->Log(QStringLiteral("TBroadcastDeviceInfoThread 退出"));
}

// ================================================== TPairDeviceManagerThread

// Hands tasks to the manager thread while its task loop may take them.
struct TPairDeviceManagerThread::TTaskSink {
    explicit TTaskSink(TPairDeviceManagerThread* AOwner) : Owner(AOwner) {}
    void Push(const TPairTask& ATask)
    {
        std::lock_guard<std::mutex> guard(Lock);
        if (Owner)
            Owner->PushTask(ATask);
    }
    void Close()
    {
        std::lock_guard<std::mutex> guard(Lock);
        Owner = nullptr;
    }
    std::mutex Lock;
    TPairDeviceManagerThread* Owner;
};

TPairDeviceManagerThread::TPairDeviceManagerThread(
    const QString& ADeviceGroupId, TPairLoggerPtr ALogger, TWorkerNotifyEvent AOnFatalError,
    TMessageWithIdReceivedEvent AOnMessageReceived,
    std::function<void(const TqvPairDeviceInfoArray&)> AOnPairDevicesChanged, const QString& AWelcomeMessage,
    const QString& ADeviceId, const TPairDeviceConfig& AConfig, TWorkerDeliveryEvent AOnDelivery)
    : TqvThread(false), FOnFatalError(std::move(AOnFatalError)), FOnMessageReceived(std::move(AOnMessageReceived)),
      FOnPairDevicesChanged(std::move(AOnPairDevicesChanged)), FOnDelivery(std::move(AOnDelivery)),
      FTasks(10, INFINITE, AConfig.Timings.TaskPopTimeout, true), FConfig(AConfig), FLogger(std::move(ALogger)),
      FProofSink(std::make_shared<TTaskSink>(this)),
      FBuffers(std::make_shared<TPairBufferBudget>(AConfig.Timings.MaxBufferedBytes))
{
    FCurrentDevice.FGroupId = ADeviceGroupId;
    FCurrentDevice.FDeviceId = ADeviceId;
    FCurrentDevice.FWelcomeMessage = AWelcomeMessage;
}

void TPairDeviceManagerThread::PushTask(const TPairTask& ATask)
{
    FTasks.PushItem(ATask);
}

void TPairDeviceManagerThread::StartDiscover()
{
    TPairTask task;
    task.Kind = TPairTaskKind::StartDiscover;
    PushTask(task);
}

void TPairDeviceManagerThread::StopDiscover()
{
    TPairTask task;
    task.Kind = TPairTaskKind::StopDiscover;
    PushTask(task);
}

void TPairDeviceManagerThread::SendMessage(const QString& ADeviceId, const QString& ACommand, const QString& AMessage)
{
    TPairTask task;
    task.Kind = TPairTaskKind::SendMessage;
    task.DeviceId = ADeviceId;
    task.Command = ACommand;
    task.Message = AMessage;
    PushTask(task);
}

void TPairDeviceManagerThread::ConfirmDelivery(const QString& ADeviceId)
{
    TPairTask task;
    task.Kind = TPairTaskKind::ConfirmDelivery;
    task.DeviceId = ADeviceId;
    PushTask(task);
}

void TPairDeviceManagerThread::Quit()
{
    {
        std::lock_guard<std::mutex> guard(FLock);
        FOnFatalError = nullptr;
        FOnMessageReceived = nullptr;
        FOnPairDevicesChanged = nullptr;
        FOnDelivery = nullptr;
    }
    TPairTask task;
    task.Kind = TPairTaskKind::Quit;
    FTasks.PushUrgentItem(task);
}

quint16 TPairDeviceManagerThread::TCPPort(int AIPVersion) const
{
    std::lock_guard<std::mutex> guard(FCurrentDeviceLock);
    return FCurrentDevice.PortOf(AIPVersion);
}

TCurrentDeviceInfo TPairDeviceManagerThread::CurrentDevice() const
{
    std::lock_guard<std::mutex> guard(FCurrentDeviceLock);
    return FCurrentDevice;
}

bool TPairDeviceManagerThread::Destroying() const
{
    std::lock_guard<std::mutex> guard(FLock);
    return FDestroying;
}

TqvPairDevice* TPairDeviceManagerThread::FindDevice(const QString& ADeviceId) const
{
    for (const auto& device : FPairDevices)
        if (device->DeviceId() == ADeviceId)
            return device.get();
    return nullptr;
}

void TPairDeviceManagerThread::Execute()
{
    const TCurrentDeviceInfo own = CurrentDevice();
    FLogger->Log(QStringLiteral("DeviceId: ") + own.FDeviceId);
    FAddressList = FConfig.Addresses();
    for (const TLocalAddress& address : FAddressList)
        FLogger->Log(address.Address.protocol() == QAbstractSocket::IPv6Protocol
                         ? TIdUtils::AddressText(address.Address) + QLatin1Char('%') + QString::number(address.ScopeId)
                         : address.Address.toString());
    FSupportIPv4 = TIdUtils::HasIPv4Address(FAddressList);
    FSupportIPv6 = TIdUtils::HasIPv6Address(FAddressList);
    StartServers();
    FReady = true;

    while (!Terminated() && !FTasks.ShutDown()) {
        TPairTask task;
        const TWaitResult result = FTasks.PopItem(task);
        if (result == TWaitResult::wrTimeout)
            continue;
        if (result != TWaitResult::wrSignaled || task.Kind == TPairTaskKind::Quit)
            break;
        try {
            RunTask(task);
        } catch (...) {
            ReportHandledError(QStringLiteral("carrying out a pairing task"));
        }
    }
    // The messages queued before the end still go out.
    TPairTask task;
    while (FTasks.QueueSize() > 0 && !FTasks.ShutDown() && FTasks.PopItem(task) == TWaitResult::wrSignaled)
        if (task.Kind == TPairTaskKind::SendMessage)
            RunTask(task);
    TearDown();
}

void TPairDeviceManagerThread::StartServers()
{
    const auto serve = [this](int AIPVersion) {
        return [this, AIPVersion](TqvThread& AThread, QTcpSocket& ASocket) {
            ServeConnection(AThread, ASocket, AIPVersion);
        };
    };
    const auto reserved = [this](const QString& AAddress) { return IsPairedAddress(AAddress); };
    const auto paired = [this](const TqvThread* AThread) { return IsPairedConnection(AThread); };
    if (FSupportIPv4) {
        FIPv4TCPServer.reset(new TPairTCPServer(QHostAddress(QHostAddress::AnyIPv4), FConfig.Ports.TCPServer,
                                                FConfig.Timings, FLogger, serve(0), reserved, paired));
        QString error;
        quint16 reached = 0;
        const quint16 port = FIPv4TCPServer->Listen(error, reached);
        if (port != 0) {
            {
                std::lock_guard<std::mutex> guard(FCurrentDeviceLock);
                FCurrentDevice.FIPv4Port = port;
            }
            FLogger->Log(QStringLiteral("IPv4TCPServer: ") + PortText(port));
        } else {
            FLogger->Log(QStringLiteral("IPv4TCPServer 失败: ") + PortText(reached) + QLatin1Char(' ') + error);
            FIPv4TCPServer.reset();
            FSupportIPv4 = false;
        }
    }
    if (FSupportIPv6) {
        FIPv6TCPServer.reset(new TPairTCPServer(QHostAddress(QHostAddress::AnyIPv6), FConfig.Ports.TCPServer,
                                                FConfig.Timings, FLogger, serve(1), reserved, paired));
        QString error;
        quint16 reached = 0;
        const quint16 port = FIPv6TCPServer->Listen(error, reached);
        if (port != 0) {
            {
                std::lock_guard<std::mutex> guard(FCurrentDeviceLock);
                FCurrentDevice.FIPv6Port = port;
            }
            FLogger->Log(QStringLiteral("IPv6TCPServer: ") + PortText(port));
        } else {
            FLogger->Log(QStringLiteral("IPv6TCPServer 失败: ") + PortText(reached) + QLatin1Char(' ') + error);
            FIPv6TCPServer.reset();
            FSupportIPv6 = false;
        }
    }
}

void TPairDeviceManagerThread::RunTask(const TPairTask& ATask)
{
    switch (ATask.Kind) {
    case TPairTaskKind::StartDiscover:
        DoStartDiscover();
        break;
    case TPairTaskKind::StopDiscover:
        DoStopDiscover();
        break;
    case TPairTaskKind::SendMessage: {
        TqvPairDevice* device = FindDevice(ATask.DeviceId);
        if (!device || !device->SendMessage(ATask.Command, ATask.Message)) {
            FLogger->Log(QStringLiteral("未送达: ") + ATask.Command + QLatin1Char(' ') + ATask.DeviceId);
            ReportDelivery(ATask.DeviceId, false);
        }
        break;
    }
    case TPairTaskKind::MessageReceived:
        DoMessageReceived(ATask);
        break;
    case TPairTaskKind::PairDevicesChanged:
        DoPairDevicesChanged();
        break;
    case TPairTaskKind::FatalError:
        RaiseFatalError();
        break;
    case TPairTaskKind::AddOrUpdatePairDevice:
        DoAddOrUpdatePairDevice(ATask);
        break;
    case TPairTaskKind::RemovePairDevice:
        DoRemovePairDevice(ATask);
        break;
    case TPairTaskKind::ConfirmDelivery:
        DoConfirmDelivery(ATask);
        break;
    case TPairTaskKind::DeliveryReport:
        ReportDelivery(ATask.DeviceId, ATask.Params.value(0).toBool());
        break;
    case TPairTaskKind::ProveDevice:
        DoProveDevice(ATask);
        break;
    case TPairTaskKind::ProofResult:
        DoProofResult(ATask);
        break;
    case TPairTaskKind::Invalid:
    case TPairTaskKind::Quit:
        break;
    }
}

void TPairDeviceManagerThread::DoStartDiscover()
{
    if (FDiscovering)
        return;
    FDiscovering = true;
    const TPairPortTable& ports = FConfig.Ports;
    const auto read = [this](const QByteArray& AData, const QHostAddress& ASender, int AIPVersion, uint32_t AScopeId) {
        AnnouncementReceived(AData, ASender, AIPVersion, AScopeId);
    };
    const uint32_t poll = FConfig.Timings.TaskPopTimeout;
    if (FSupportIPv4) {
        for (const TLocalAddress& address : FAddressList) {
            if (Terminated())
                break;
            if (address.Address.protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            TqvThreadPtr<TPairUDPReceiver> receiver(
                new TPairUDPReceiver(TPairUDPReceiver::TKind::IPv4Multicast, address.Address, 0,
                                     TPairPortTable::IPv4MulticastGroup(), ports.IPv4Multicast, poll, read));
            QString error;
            quint16 reached = 0;
            const quint16 port = receiver->Listen(error, reached);
            if (port != 0) {
                FLogger->Log(QStringLiteral("IPV4UDPServer: ") + address.Address.toString() + QLatin1Char(' ') +
                             PortText(port));
                FUDPReceivers.push_back(std::move(receiver));
            } else {
                FLogger->Log(QStringLiteral("IPV4UDPServer 失败: ") + address.Address.toString() + QLatin1Char(' ') +
                             PortText(reached) + QLatin1Char(' ') + error);
            }
        }
        TqvThreadPtr<TPairUDPReceiver> receiver(new TPairUDPReceiver(TPairUDPReceiver::TKind::IPv4Broadcast,
                                                                     QHostAddress(), 0, QHostAddress(),
                                                                     ports.IPv4Broadcast, poll, read));
        QString error;
        quint16 reached = 0;
        const quint16 port = receiver->Listen(error, reached);
        if (port != 0) {
            FLogger->Log(QStringLiteral("IPv4BroadcastUDPServer: ") + PortText(port));
            FUDPReceivers.push_back(std::move(receiver));
        } else {
            FLogger->Log(QStringLiteral("IPv4BroadcastUDPServer 失败: ") + PortText(reached) + QLatin1Char(' ') +
                         error);
        }
    }
    if (FSupportIPv6) {
        for (const uint32_t scope : TIdUtils::GetIPv6ScopeIds(FAddressList)) {
            if (Terminated())
                break;
            TqvThreadPtr<TPairUDPReceiver> receiver(
                new TPairUDPReceiver(TPairUDPReceiver::TKind::IPv6Multicast, QHostAddress(), scope,
                                     TPairPortTable::IPv6MulticastGroup(), ports.IPv6Multicast, poll, read));
            QString error;
            quint16 reached = 0;
            const quint16 port = receiver->Listen(error, reached);
            if (port != 0) {
                FLogger->Log(QStringLiteral("IPV6UDPServer: ") + QString::number(scope) + QLatin1Char(' ') +
                             PortText(port));
                FUDPReceivers.push_back(std::move(receiver));
            } else {
                FLogger->Log(QStringLiteral("IPV6UDPServer 失败: ") + QString::number(scope) + QLatin1Char(' ') +
                             PortText(reached) + QLatin1Char(' ') + error);
            }
        }
    }
    if (FSupportIPv4 || FSupportIPv6) {
        TAnnouncerSetup setup;
        const TCurrentDeviceInfo own = CurrentDevice();
        setup.DeviceId = own.FDeviceId;
        setup.IPv4Port = FSupportIPv4 ? own.FIPv4Port : 0;
        setup.IPv6Port = FSupportIPv6 ? own.FIPv6Port : 0;
        setup.Addresses = FAddressList;
        setup.Ports = FConfig.Ports;
        setup.Timings = FConfig.Timings;
        FBroadcastDeviceInfoThread = MakeThread<TBroadcastDeviceInfoThread>(setup, FLogger);
    }
}

void TPairDeviceManagerThread::DoStopDiscover()
{
    if (!FDiscovering)
        return;
    for (auto& receiver : FUDPReceivers)
        receiver->Terminate();
    FUDPReceivers.clear();
    FBroadcastDeviceInfoThread.reset();
    FDiscovering = false;
}

void TPairDeviceManagerThread::AnnouncementReceived(const QByteArray& AData, const QHostAddress& ASender,
                                                    int AIPVersion, uint32_t AScopeId)
{
    if (Destroying())
        return;
    const QString ownId = CurrentDevice().FDeviceId;
    if (FLogger->Active()) {
        const QString text = TPairDeviceUtils::BytesToUTF8String(AData);
        std::lock_guard<std::mutex> guard(FUDPMessagesLock);
        if (!FUDPMessages.contains(text)) {
            FUDPMessages.insert(text);
            FLogger->Log((text.startsWith(ownId) ? QStringLiteral("本机信息: ") : QString()) + text);
        }
    }
    const TPairDeviceInfoMessage info = TPairDeviceInfoMessage::FromBytes(AData);
    if (!info.IsValid() || info.DeviceId() == ownId)
        return;
    TPairTask task;
    task.Kind = TPairTaskKind::AddOrUpdatePairDevice;
    task.Params = {info.DeviceId(), TIdUtils::AddressText(ASender), info.Port(), AIPVersion,
                   AIPVersion == 1 ? AScopeId : 0u};
    PushTask(task);
}

struct TPairDeviceManagerThread::TServerConnection {
    quint64 Token = 0;
    QString Address;
    // The device its welcome introduced; empty until then.
    QString DeviceId;
};

void TPairDeviceManagerThread::ServeConnection(TqvThread& AThread, QTcpSocket& ASocket, int AIPVersion)
{
    if (Destroying())
        return;
    const TPairTimings& timings = FConfig.Timings;
    TServerConnection connection;
    connection.Token = ++FNextConnectionToken;
    connection.Address = TIdUtils::AddressText(ASocket.peerAddress());
    {
        std::lock_guard<std::mutex> guard(FBindingsLock);
        TServerClaim& claim = FClaims[connection.Token];
        claim.Address = connection.Address;
        claim.Thread = &AThread;
    }
    const TCurrentDeviceInfo own = CurrentDevice();
    const TPairDeviceMessage welcome(
        own.FDeviceId, TPairDeviceIds::WelcomeCommand(),
        TPairDeviceWelcomeMessageText(own.FGroupId, own.FWelcomeMessage, own.PortOf(AIPVersion)).AsText(), QString());
    if (!TIdUtils::Write(&ASocket, welcome.AsBytes()))
        FLogger->Log(QStringLiteral("TCPServer WriteStream 失败 ") + ASocket.errorString());
    // What is not read yet waits in the system's buffers; what is read is
    // held under the budget of all connections and freed with them.
    ASocket.setReadBufferSize(KReadChunk);
    TPairFrameReader reader(timings.MaxUnitSize, FBuffers);
    const int64_t opened = timings.Now();
    int64_t unitBegan = opened;
    int64_t lastUnit = opened;
    const auto close = [&](const QString& AReason) {
        FLogger->Log(QStringLiteral("TCPServer ") + AReason + QLatin1Char(' ') + connection.Address);
    };
    while (!AThread.Terminated() && !Destroying()) {
        bool keep = true;
        bool unitDone = false;
        while (keep && reader.HasUnit()) {
            keep = HandleServerUnit(AThread, connection, ASocket, reader.TakeUnit(), AIPVersion);
            unitDone = true;
        }
        reader.ReleaseTaken();
        if (!keep)
            break;
        const int64_t now = timings.Now();
        if (unitDone)
            lastUnit = now;
        if (reader.PendingBytes() == 0 || unitDone)
            unitBegan = now;
        bool heard = false;
        bool paired = false;
        if (!ConnectionState(connection.Token, heard, paired)) {
            close(QStringLiteral("关闭: 设备已不在 ") + connection.DeviceId);
            break;
        }
        if (connection.DeviceId.isEmpty()) {
            if (reader.PendingUnitSize() > timings.MaxUnboundUnitSize) {
                close(QStringLiteral("ReadStream 失败: 未欢迎的单元过长"));
                break;
            }
            if (now - opened >= timings.WelcomeTimeout) {
                close(QStringLiteral("超时: 无欢迎"));
                break;
            }
        } else if (!paired && reader.PendingBytes() == 0 && now - lastUnit >= timings.IdleTimeout) {
            // A connection that speaks for no paired device may not hold a
            // slot in silence.
            close(QStringLiteral("超时: 空闲"));
            break;
        }
        if (reader.PendingBytes() > 0 && now - unitBegan >= timings.UnitTimeout) {
            close(QStringLiteral("超时: 单元不完整"));
            break;
        }
        if (ASocket.bytesAvailable() == 0 && !ASocket.waitForReadyRead(static_cast<int>(timings.ReadStep))) {
            if (ASocket.state() != QAbstractSocket::ConnectedState)
                break;
            continue;
        }
        if (!reader.Append(ASocket.read(KReadChunk))) {
            // The units that came whole before the refused one still count;
            // then the connection closes.
            while (reader.HasUnit() && HandleServerUnit(AThread, connection, ASocket, reader.TakeUnit(), AIPVersion))
                ;
            close(reader.TooLong() ? QStringLiteral("ReadStream 失败: 单元过长") : QStringLiteral("缓冲已满"));
            break;
        }
    }
    reader.Clear();
    UnbindConnection(connection.Token);
}

bool TPairDeviceManagerThread::HandleServerUnit(TqvThread& AThread, TServerConnection& AConnection, QTcpSocket& ASocket,
                                                QByteArray AUnit, int AIPVersion)
{
    // The unit's bytes go once they are read.
    const TPairDeviceMessage message = TPairDeviceMessage::FromBytes(std::exchange(AUnit, QByteArray()));
    if (!message.IsValid()) {
        FLogger->Log(QStringLiteral("TCPServer 无效消息"));
        return true;
    }
    if (FLogger->Active())
        FLogger->Log(QStringLiteral("TCPServer: ") + message.Command());
    // Only a message that is taken is acknowledged: one dropped must not
    // count as delivered for its sender, which sends it again.
    const auto acknowledge = [&] {
        if (!message.MessageId().isEmpty() &&
            !TIdUtils::Write(&ASocket, TPairDeviceResponseMessage(TPairDeviceResponseMessage::OK).AsBytes()))
            FLogger->Log(QStringLiteral("TCPServer WriteStream 失败 ") + ASocket.errorString());
    };
    const QString dropped =
        QStringLiteral("TCPServer 丢弃: ") + message.Command() + QLatin1Char(' ') + message.DeviceId();
    TPairTask task;
    task.DeviceId = message.DeviceId();
    if (message.Command() == TPairDeviceIds::WelcomeCommand()) {
        const TPairDeviceWelcomeMessageText welcome = TPairDeviceWelcomeMessageText::FromText(message.Message());
        if (!welcome.IsValid() || welcome.GroupId() != CurrentDevice().FGroupId)
            return true;
        // A connection introduces one device.
        if (!AConnection.DeviceId.isEmpty() && AConnection.DeviceId != message.DeviceId()) {
            FLogger->Log(dropped);
            return true;
        }
        TServerClaim claim;
        claim.Port = welcome.Port();
        claim.IPVersion = AIPVersion;
        claim.ScopeId =
            AIPVersion == 1 ? TIdUtils::GetIPv6ScopeId(FAddressList, TIdUtils::AddressText(ASocket.localAddress())) : 0;
        claim.Update.Kind = TPairTaskKind::AddOrUpdatePairDevice;
        claim.Update.Params = {message.DeviceId(), AConnection.Address, welcome.Port(), AIPVersion,
                               claim.ScopeId,      welcome.GroupId(),   welcome.Text()};
        if (!ClaimDeviceId(AThread, AConnection.Token, message.DeviceId(), claim)) {
            FLogger->Log(QStringLiteral("TCPServer 拒绝: ") + message.DeviceId() + QLatin1Char(' ') +
                         AConnection.Address);
            return false;
        }
        AConnection.DeviceId = message.DeviceId();
        acknowledge();
        return true;
    }
    // Every other command only from the device this connection introduced,
    // while it speaks for that device.
    bool heard = false;
    bool paired = false;
    if (message.DeviceId() != AConnection.DeviceId || !ConnectionState(AConnection.Token, heard, paired) || !heard) {
        FLogger->Log(dropped);
        return true;
    }
    acknowledge();
    if (message.Command() == TPairDeviceIds::ShutdownCommand()) {
        task.Kind = TPairTaskKind::RemovePairDevice;
    } else {
        task.Kind = TPairTaskKind::MessageReceived;
        task.Command = message.Command();
        task.Message = message.Message();
        task.MessageId = message.MessageId();
    }
    PushTask(task);
    return true;
}

bool TPairDeviceManagerThread::TrustedLocked(const TServerClaim& AClaim) const
{
    if (AClaim.State != TClaimState::Trusted)
        return false;
    const auto proofs = FProvenAddresses.constFind(AClaim.DeviceId);
    return proofs == FProvenAddresses.constEnd() || proofs->isEmpty() || proofs->contains(AClaim.Address);
}

bool TPairDeviceManagerThread::ClaimDeviceId(TqvThread& AThread, quint64 AToken, const QString& ADeviceId,
                                             const TServerClaim& AClaim)
{
    // Nobody speaks for this component but itself.
    if (ADeviceId == CurrentDevice().FDeviceId)
        return false;
    // The connection that holds the id may just be closing (a peer that
    // reconnects): it is given a moment.
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        bool bound = false;
        TServerClaim claim;
        {
            std::lock_guard<std::mutex> guard(FBindingsLock);
            const auto self = FClaims.find(AToken);
            if (self == FClaims.end() || self->State == TClaimState::Closed)
                return false;
            const QStringList proofs = FProvenAddresses.value(ADeviceId);
            const bool proven = proofs.isEmpty() || proofs.contains(self->Address);
            const auto holder = FBindings.constFind(ADeviceId);
            if (holder != FBindings.constEnd() && holder.value() != AToken) {
                const auto other = FClaims.find(holder.value());
                // A claim from an address where the device proved itself
                // takes the id from one that does not speak for the device.
                if (other == FClaims.end() || other->State == TClaimState::Closed) {
                    FBindings.remove(ADeviceId);
                } else if (!proofs.isEmpty() && proven && !TrustedLocked(*other)) {
                    FLogger->Log(QStringLiteral("TCPServer 让出: ") + ADeviceId + QLatin1Char(' ') + other->Address +
                                 QStringLiteral(" -> ") + self->Address);
                    other->State = TClaimState::Closed;
                    FBindings.remove(ADeviceId);
                }
            }
            if (!FBindings.contains(ADeviceId)) {
                FBindings.insert(ADeviceId, AToken);
                self->DeviceId = ADeviceId;
                self->Port = AClaim.Port;
                self->IPVersion = AClaim.IPVersion;
                self->ScopeId = AClaim.ScopeId;
                self->Update = AClaim.Update;
                self->State = proven ? TClaimState::Trusted : TClaimState::Proving;
                claim = *self;
                bound = true;
            } else if (FBindings.value(ADeviceId) == AToken) {
                // The device welcomes again on its connection: its news is
                // taken while the connection speaks for it.
                self->Update = AClaim.Update;
                if (!TrustedLocked(*self))
                    return true;
                claim = *self;
                bound = true;
            }
        }
        if (bound) {
            if (claim.State == TClaimState::Trusted)
                PushTask(claim.Update);
            else
                PushProveDevice(ADeviceId, claim);
            return true;
        }
        if (timer.elapsed() >= FConfig.Timings.RebindWait || AThread.Terminated())
            return false;
        QThread::msleep(FConfig.Timings.ReadStep);
    }
}

void TPairDeviceManagerThread::PushProveDevice(const QString& ADeviceId, const TServerClaim& AClaim)
{
    FLogger->Log(QStringLiteral("TCPServer 待证实: ") + ADeviceId + QLatin1Char(' ') + AClaim.Address);
    TPairTask task;
    task.Kind = TPairTaskKind::ProveDevice;
    task.DeviceId = ADeviceId;
    task.Params = {AClaim.Address, AClaim.Port, AClaim.IPVersion, AClaim.ScopeId};
    PushTask(task);
}

void TPairDeviceManagerThread::UnbindConnection(quint64 AToken)
{
    std::lock_guard<std::mutex> guard(FBindingsLock);
    FClaims.remove(AToken);
    for (auto it = FBindings.begin(); it != FBindings.end();)
        it = it.value() == AToken ? FBindings.erase(it) : std::next(it);
}

void TPairDeviceManagerThread::UnbindDevice(const QString& ADeviceId)
{
    std::lock_guard<std::mutex> guard(FBindingsLock);
    FBindings.remove(ADeviceId);
    for (TServerClaim& claim : FClaims)
        if (claim.DeviceId == ADeviceId)
            claim.State = TClaimState::Closed;
}

bool TPairDeviceManagerThread::ConnectionState(quint64 AToken, bool& AHeard, bool& APaired) const
{
    AHeard = false;
    APaired = false;
    std::lock_guard<std::mutex> guard(FBindingsLock);
    const auto it = FClaims.constFind(AToken);
    if (it == FClaims.constEnd() || it->State == TClaimState::Closed)
        return false;
    if (it->DeviceId.isEmpty())
        return true;
    const auto binding = FBindings.constFind(it->DeviceId);
    if (binding == FBindings.constEnd() || binding.value() != AToken)
        return false;
    AHeard = TrustedLocked(*it);
    APaired = AHeard && !FProvenAddresses.value(it->DeviceId).isEmpty();
    return true;
}

bool TPairDeviceManagerThread::IsPairedAddress(const QString& AAddress) const
{
    std::lock_guard<std::mutex> guard(FBindingsLock);
    for (const QStringList& addresses : FProvenAddresses)
        if (addresses.contains(AAddress))
            return true;
    return false;
}

bool TPairDeviceManagerThread::IsPairedConnection(const TqvThread* AThread) const
{
    std::lock_guard<std::mutex> guard(FBindingsLock);
    for (const TServerClaim& claim : FClaims)
        if (claim.Thread == AThread)
            return TrustedLocked(claim) && !FProvenAddresses.value(claim.DeviceId).isEmpty();
    return false;
}

void TPairDeviceManagerThread::UpdateProvenAddresses()
{
    QHash<QString, QStringList> proven;
    QSet<QString> returned;
    for (const auto& device : FPairDevices) {
        const QStringList addresses = device->ProvenAddresses();
        if (!addresses.isEmpty())
            proven.insert(device->DeviceId(), addresses);
        if (device->TakeReturned())
            returned.insert(device->DeviceId());
    }
    std::vector<std::pair<QString, TServerClaim>> toProve;
    std::vector<TPairTask> updates;
    {
        std::lock_guard<std::mutex> guard(FBindingsLock);
        for (auto it = proven.constBegin(); it != proven.constEnd(); ++it)
            if (FProvenAddresses.value(it.key()) != it.value())
                FLogger->Log(QStringLiteral("已证实: ") + it.key() + QLatin1Char(' ') +
                             it.value().join(QLatin1Char(',')));
        FProvenAddresses.swap(proven);
        for (TServerClaim& claim : FClaims) {
            if (claim.DeviceId.isEmpty() || claim.State == TClaimState::Closed)
                continue;
            const QStringList addresses = FProvenAddresses.value(claim.DeviceId);
            if (addresses.isEmpty() || addresses.contains(claim.Address)) {
                // Proved now where the claim waits.
                if (claim.State == TClaimState::Proving) {
                    claim.State = TClaimState::Trusted;
                    updates.push_back(claim.Update);
                }
                continue;
            }
            if (returned.contains(claim.DeviceId)) {
                // The device proved itself afresh elsewhere.
                FLogger->Log(QStringLiteral("TCPServer 关闭: ") + claim.DeviceId + QLatin1Char(' ') + claim.Address);
                claim.State = TClaimState::Closed;
            } else if (claim.State == TClaimState::Trusted) {
                // Taken before the device proved itself elsewhere: held until
                // it proves itself here too.
                claim.State = TClaimState::Proving;
                toProve.emplace_back(claim.DeviceId, claim);
            }
        }
    }
    for (const TPairTask& update : updates)
        PushTask(update);
    for (const auto& [deviceId, claim] : toProve)
        PushProveDevice(deviceId, claim);
}

void TPairDeviceManagerThread::DoProveDevice(const TPairTask& ATask)
{
    std::erase_if(FProofThreads, [](const auto& AEntry) { return AEntry.second->Finished(); });
    const QString address = ATask.Params.value(0).toString();
    const QString key = ATask.DeviceId + QLatin1Char('|') + address;
    if (std::any_of(FProofThreads.begin(), FProofThreads.end(),
                    [&](const auto& AEntry) { return AEntry.first == key; }))
        return;
    TPairTask result;
    result.Kind = TPairTaskKind::ProofResult;
    result.DeviceId = ATask.DeviceId;
    result.Params = {address, false};
    if (!FindDevice(ATask.DeviceId)) {
        DoProofResult(result);
        return;
    }
    const auto port = static_cast<quint16>(ATask.Params.value(1).toUInt());
    const int version = ATask.Params.value(2).toInt();
    const QString host = version == 1 ? TIdUtils::HostWithScope(address, ATask.Params.value(3).toUInt()) : address;
    FLogger->Log(QStringLiteral("查找: ") + ATask.DeviceId + QLatin1Char(' ') + host + QLatin1Char(' ') +
                 PortText(port));
    const std::shared_ptr<TTaskSink> sink = FProofSink;
    FProofThreads.emplace_back(key, MakeThread<TPairProofThread>(host, port, ATask.DeviceId, CurrentDevice().FGroupId,
                                                                 FConfig.Timings, FLogger,
                                                                 [sink, result](bool AProved) mutable {
                                                                     result.Params[1] = AProved;
                                                                     sink->Push(result);
                                                                 }));
}

void TPairDeviceManagerThread::DoProofResult(const TPairTask& ATask)
{
    const QString address = ATask.Params.value(0).toString();
    TqvPairDevice* device = FindDevice(ATask.DeviceId);
    if (device && ATask.Params.value(1).toBool()) {
        // The device proved itself there; the claims waiting there are
        // heard (and their news of the device taken) once the proof is known.
        device->AddProvenAddress(address);
        UpdateProvenAddresses();
        DoPairDevicesChanged();
        return;
    }
    std::lock_guard<std::mutex> guard(FBindingsLock);
    for (TServerClaim& claim : FClaims)
        if (claim.DeviceId == ATask.DeviceId && claim.Address == address && claim.State == TClaimState::Proving) {
            FLogger->Log(QStringLiteral("TCPServer 拒绝: ") + claim.DeviceId + QLatin1Char(' ') + claim.Address);
            claim.State = TClaimState::Closed;
        }
}

void TPairDeviceManagerThread::DoConfirmDelivery(const TPairTask& ATask)
{
    TqvPairDevice* device = FindDevice(ATask.DeviceId);
    if (!device || !device->ConfirmDelivery())
        ReportDelivery(ATask.DeviceId, false);
}

void TPairDeviceManagerThread::ReportDelivery(const QString& ADeviceId, bool ADelivered)
{
    std::lock_guard<std::mutex> guard(FLock);
    if (FOnDelivery)
        FOnDelivery(ADeviceId, ADelivered);
}

void TPairDeviceManagerThread::DoMessageReceived(const TPairTask& ATask)
{
    // Only a device in the list whose welcome of the own group has arrived is
    // heard; its connection back need not be up yet.
    TqvPairDevice* device = FindDevice(ATask.DeviceId);
    if (!device || device->NotCompatible() || device->GroupId() != CurrentDevice().FGroupId) {
        FLogger->Log(QStringLiteral("丢弃: ") + ATask.Command + QLatin1Char(' ') + ATask.DeviceId);
        return;
    }
    if (!ATask.MessageId.isEmpty()) {
        if (device->ContainsReceivedMessageId(ATask.MessageId))
            return;
        device->AddReceivedMessageId(ATask.MessageId);
    }
    RaiseMessageReceived(ATask.DeviceId, ATask.Command, ATask.Message);
}

void TPairDeviceManagerThread::DoPairDevicesChanged()
{
    UpdateProvenAddresses();
    TqvPairDeviceInfoArray paired;
    for (const auto& device : FPairDevices)
        if (device->SuccessPaired())
            paired.append({device->WelcomeMessage(), device->DeviceId()});
    std::sort(paired.begin(), paired.end(), [](const TqvPairDeviceInfo& A, const TqvPairDeviceInfo& B) {
        return QString::compare(A.FDeviceId, B.FDeviceId, Qt::CaseSensitive) < 0;
    });
    if (paired == FLastPairedDevices)
        return;
    FLastPairedDevices = paired;
    std::lock_guard<std::mutex> guard(FLock);
    if (FOnPairDevicesChanged)
        FOnPairDevicesChanged(paired);
}

void TPairDeviceManagerThread::DoAddOrUpdatePairDevice(const TPairTask& ATask)
{
    const QVariantList& params = ATask.Params;
    if (params.size() < 5)
        return;
    const QString deviceId = params.at(0).toString();
    if (!TPairDeviceIds::IsValidDeviceId(deviceId) || deviceId == CurrentDevice().FDeviceId)
        return;
    TqvPairDevice* device = FindDevice(deviceId);
    if (!device) {
        const QString origin = params.at(1).toString();
        if (!MakeRoomForDevice(origin)) {
            FLogger->Log(QStringLiteral("拒绝设备: ") + deviceId);
            UnbindDevice(deviceId);
            return;
        }
        FPairDevices.push_back(std::make_unique<TqvPairDevice>(
            deviceId, FLogger,
            [this](TqvPairDevice* ADevice) {
                TPairTask task;
                task.Kind = TPairTaskKind::FatalError;
                task.DeviceId = ADevice->DeviceId();
                PushTask(task);
            },
            [this](TqvPairDevice*, const QString& ADeviceId, const QString& ACommand, const QString& AMessage,
                   const QString& AMessageId) {
                TPairTask task;
                task.Kind = TPairTaskKind::MessageReceived;
                task.DeviceId = ADeviceId;
                task.Command = ACommand;
                task.Message = AMessage;
                task.MessageId = AMessageId;
                PushTask(task);
            },
            [this](TqvPairDevice*) {
                TPairTask task;
                task.Kind = TPairTaskKind::PairDevicesChanged;
                PushTask(task);
            },
            CurrentDevice(), FConfig.Timings, FBuffers, origin));
        device = FPairDevices.back().get();
        device->SetOnDelivery([this](TqvPairDevice* ADevice, bool ADelivered) {
            TPairTask task;
            task.Kind = TPairTaskKind::DeliveryReport;
            task.DeviceId = ADevice->DeviceId();
            task.Params = {ADelivered};
            PushTask(task);
        });
    }
    if (params.size() > 6) {
        if (!params.at(5).toString().isEmpty())
            device->SetGroupId(params.at(5).toString());
        if (!params.at(6).toString().isEmpty())
            device->SetWelcomeMessage(params.at(6).toString());
    }
    const auto port = static_cast<quint16>(params.at(2).toUInt());
    if (params.at(3).toInt() == 1)
        device->SetIPv6(params.at(1).toString(), port, params.at(4).toUInt());
    else
        device->SetIPv4(params.at(1).toString(), port);
    TPairTask changed;
    changed.Kind = TPairTaskKind::PairDevicesChanged;
    PushTask(changed);
}

void TPairDeviceManagerThread::DoRemovePairDevice(const TPairTask& ATask)
{
    const auto it = std::find_if(FPairDevices.begin(), FPairDevices.end(),
                                 [&](const auto& ADevice) { return ADevice->DeviceId() == ATask.DeviceId; });
    if (it != FPairDevices.end())
        ForgetDevice(it, QStringLiteral("移除: "));
}

bool TPairDeviceManagerThread::MakeRoomForDevice(const QString& AOrigin)
{
    const TPairTimings& timings = FConfig.Timings;
    // A device that ever proved itself is paired: never forgotten for room,
    // also while it is away.
    const auto unpaired = [](const std::unique_ptr<TqvPairDevice>& ADevice) { return !ADevice->HasProof(); };
    const int64_t now = timings.Now();
    // The oldest device not paired among those that APredicate picks,
    // preferring one that has had its time to pair.
    const auto oldestUnpaired = [&](const std::function<bool(const TqvPairDevice&)>& APredicate) {
        auto found = FPairDevices.end();
        for (auto it = FPairDevices.begin(); it != FPairDevices.end(); ++it) {
            if (!unpaired(*it) || !APredicate(**it))
                continue;
            if (now - (*it)->Created() >= static_cast<int64_t>(timings.PairingGrace))
                return it;
            if (found == FPairDevices.end())
                found = it;
        }
        return found;
    };
    // Strangers from one address share a small quota.
    const auto fromOrigin = [&](const TqvPairDevice& ADevice) { return ADevice.Origin() == AOrigin; };
    for (;;) {
        const auto count = std::count_if(FPairDevices.begin(), FPairDevices.end(),
                                         [&](const auto& ADevice) { return fromOrigin(*ADevice); });
        if (count < std::max(1, timings.MaxDevicesPerAddress))
            break;
        const auto victim = oldestUnpaired(fromOrigin);
        if (victim == FPairDevices.end())
            return false;
        ForgetDevice(victim, QStringLiteral("忘记: "));
    }
    for (;;) {
        const auto count = std::count_if(FPairDevices.begin(), FPairDevices.end(), unpaired);
        if (count < std::max(1, timings.MaxUnpairedDevices) &&
            static_cast<int>(FPairDevices.size()) < std::max(1, timings.MaxDevices))
            return true;
        const auto victim = oldestUnpaired([](const TqvPairDevice&) { return true; });
        if (victim == FPairDevices.end())
            return false;
        ForgetDevice(victim, QStringLiteral("忘记: "));
    }
}

void TPairDeviceManagerThread::ForgetDevice(std::vector<std::unique_ptr<TqvPairDevice>>::iterator AIt,
                                            const QString& ALogText)
{
    std::unique_ptr<TqvPairDevice> device = std::move(*AIt);
    FPairDevices.erase(AIt);
    FLogger->Log(ALogText + device->DeviceId());
    // Its connections close: the outgoing one at once, without waiting for
    // its thread (which ends on its own); the server's when it sees the id
    // gone.
    UnbindDevice(device->DeviceId());
    device->PrepareFree();
    device->Abandon();
    device.reset();
    UpdateProvenAddresses();
    TPairTask changed;
    changed.Kind = TPairTaskKind::PairDevicesChanged;
    PushTask(changed);
}

void TPairDeviceManagerThread::RaiseMessageReceived(const QString& ADeviceId, const QString& ACommand,
                                                    const QString& AMessage)
{
    std::lock_guard<std::mutex> guard(FLock);
    if (FOnMessageReceived)
        FOnMessageReceived(ADeviceId, ACommand, AMessage, QString());
}

void TPairDeviceManagerThread::RaiseFatalError()
{
    std::lock_guard<std::mutex> guard(FLock);
    if (FOnFatalError)
        FOnFatalError();
}

void TPairDeviceManagerThread::TearDown()
{
    {
        std::lock_guard<std::mutex> guard(FLock);
        FDestroying = true;
    }
    DoStopDiscover();
    // The searches under way end on their own and tell nobody.
    FProofSink->Close();
    for (auto& entry : FProofThreads) {
        entry.second->Terminate();
        entry.second->SetDontWaitWhenDestroy(true);
        entry.second->SetWaitFinishTimeout(0);
    }
    FProofThreads.clear();
    while (!FPairDevices.empty()) {
        std::unique_ptr<TqvPairDevice> device = std::move(FPairDevices.back());
        FPairDevices.pop_back();
        device->PrepareFree();
        device->Disconnect();
    }
    FIPv4TCPServer.reset();
    FIPv6TCPServer.reset();
    FTasks.DoShutDown();
}

// ====================================================== TqvPairDeviceManager

struct TqvPairDeviceManager::TEvents {
    std::recursive_mutex Lock;
    TqvPairDeviceManager* Sender = nullptr;
    TMessageReceivedEvent OnMessageReceived;
    TPairDevicesChangedEvent OnPairDevicesChanged;
    TPairNotifyEvent OnFatalError;
    TPairDeliveryEvent OnMessageDelivery;
    // The calls waiting for the main thread, in order, and whether a run of
    // them is already posted.
    std::mutex PendingLock;
    std::deque<std::function<void(TEvents&)>> Pending;
    bool Posted = false;
};

namespace {

// Runs the waiting calls on the main thread, in order, while the manager
// exists; a handler's error is reported and the next call still runs.
void RunPendingCalls(const std::shared_ptr<TqvPairDeviceManager::TEvents>& AEvents)
{
    std::deque<std::function<void(TqvPairDeviceManager::TEvents&)>> calls;
    {
        std::lock_guard<std::mutex> guard(AEvents->PendingLock);
        calls.swap(AEvents->Pending);
        AEvents->Posted = false;
    }
    std::lock_guard<std::recursive_mutex> guard(AEvents->Lock);
    for (auto& call : calls) {
        if (!AEvents->Sender)
            return;
        try {
            call(*AEvents);
        } catch (...) {
            ReportHandledError(QStringLiteral("handling a device pairing event"));
        }
    }
}

// Runs ACall on the main thread later, with the manager's events, unless the
// manager is gone by then. Nothing waits for the main thread; calls that come
// while a run is posted join that run.
void PostToMainThread(const std::shared_ptr<TqvPairDeviceManager::TEvents>& AEvents,
                      std::function<void(TqvPairDeviceManager::TEvents&)> ACall)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    {
        std::lock_guard<std::mutex> guard(AEvents->PendingLock);
        AEvents->Pending.push_back(std::move(ACall));
        if (AEvents->Posted)
            return;
        AEvents->Posted = true;
    }
    QMetaObject::invokeMethod(
        application, [AEvents] { RunPendingCalls(AEvents); }, Qt::QueuedConnection);
}

} // namespace

TqvPairDeviceManager::TqvPairDeviceManager(const QString& ADeviceGroupId, const QString& AWelcomeMessage,
                                           const TPairDeviceConfig& AConfig)
    : FDeviceGroupId(ADeviceGroupId), FWelcomeMessage(AWelcomeMessage),
      FDeviceId(AConfig.DeviceId.isEmpty() ? TPairDeviceIds::DeviceId() : AConfig.DeviceId), FConfig(AConfig),
      FLogger(std::make_shared<TPairDeviceLogger>()), FEvents(std::make_shared<TEvents>())
{
    FEvents->Sender = this;
}

TqvPairDeviceManager::~TqvPairDeviceManager()
{
    TqvPairDeviceManager::SetActive(false);
    std::lock_guard<std::recursive_mutex> guard(FEvents->Lock);
    FEvents->Sender = nullptr;
    FEvents->OnMessageReceived = nullptr;
    FEvents->OnPairDevicesChanged = nullptr;
    FEvents->OnFatalError = nullptr;
    FEvents->OnMessageDelivery = nullptr;
}

void TqvPairDeviceManager::SetActive(bool AValue)
{
    if (AValue == Active())
        return;
    if (AValue) {
        // What peers make the component read goes back to the system once
        // it is freed.
        TPairBufferBudget::ReturnLargeBlocksOnFree();
        const std::shared_ptr<TEvents> events = FEvents;
        FManagerThread = MakeThread<TPairDeviceManagerThread>(
            FDeviceGroupId, FLogger,
            [events] {
                PostToMainThread(events, [](TEvents& AEvents) {
                    if (AEvents.OnFatalError)
                        AEvents.OnFatalError(AEvents.Sender);
                });
            },
            [events](const QString& ADeviceId, const QString& ACommand, const QString& AMessage, const QString&) {
                PostToMainThread(events, [ADeviceId, ACommand, AMessage](TEvents& AEvents) {
                    if (AEvents.OnMessageReceived)
                        AEvents.OnMessageReceived(AEvents.Sender, ADeviceId, ACommand, AMessage);
                });
            },
            [events](const TqvPairDeviceInfoArray& ADevices) {
                PostToMainThread(events, [ADevices](TEvents& AEvents) {
                    if (AEvents.OnPairDevicesChanged)
                        AEvents.OnPairDevicesChanged(AEvents.Sender, ADevices);
                });
            },
            FWelcomeMessage, FDeviceId, FConfig,
            [events](const QString& ADeviceId, bool ADelivered) {
                PostToMainThread(events, [ADeviceId, ADelivered](TEvents& AEvents) {
                    if (AEvents.OnMessageDelivery)
                        AEvents.OnMessageDelivery(AEvents.Sender, ADeviceId, ADelivered);
                });
            });
        return;
    }
    TqvThreadPtr<TPairDeviceManagerThread> thread = std::move(FManagerThread);
    thread->Quit();
    thread->Terminate();
    thread->SetDontWaitWhenDestroy(true);
    thread->SetWaitFinishTimeout(FConfig.Timings.StopWait);
    thread.reset();
}

bool TqvPairDeviceManager::Discovering() const
{
    return FManagerThread && FManagerThread->Discovering();
}

void TqvPairDeviceManager::StartDiscover()
{
    if (FManagerThread && !FManagerThread->Discovering())
        FManagerThread->StartDiscover();
}

void TqvPairDeviceManager::StopDiscover()
{
    if (FManagerThread && FManagerThread->Discovering())
        FManagerThread->StopDiscover();
}

void TqvPairDeviceManager::SendMessage(const QString& ADeviceId, const QString& ACommand, const QString& AMessage)
{
    if (FManagerThread)
        FManagerThread->SendMessage(ADeviceId, ACommand, AMessage);
}

void TqvPairDeviceManager::ConfirmDelivery(const QString& ADeviceId)
{
    if (FManagerThread) {
        FManagerThread->ConfirmDelivery(ADeviceId);
        return;
    }
    PostToMainThread(FEvents, [ADeviceId](TEvents& AEvents) {
        if (AEvents.OnMessageDelivery)
            AEvents.OnMessageDelivery(AEvents.Sender, ADeviceId, false);
    });
}

QString TqvPairDeviceManager::GetDebugLog() const
{
    return FLogger->AsString();
}

void TqvPairDeviceManager::SetDebugLogOn()
{
    FLogger->SetActive(true);
}

void TqvPairDeviceManager::SetDebugLogOff()
{
    FLogger->SetActive(false);
}

quint16 TqvPairDeviceManager::TCPPort(int AIPVersion) const
{
    return FManagerThread ? FManagerThread->TCPPort(AIPVersion) : 0;
}

TMessageReceivedEvent TqvPairDeviceManager::OnPairDeviceMessageReceived() const
{
    std::lock_guard<std::recursive_mutex> guard(FEvents->Lock);
    return FEvents->OnMessageReceived;
}

void TqvPairDeviceManager::SetOnPairDeviceMessageReceived(TMessageReceivedEvent AEvent)
{
    std::lock_guard<std::recursive_mutex> guard(FEvents->Lock);
    FEvents->OnMessageReceived = std::move(AEvent);
}

TPairDevicesChangedEvent TqvPairDeviceManager::OnPairDevicesChanged() const
{
    std::lock_guard<std::recursive_mutex> guard(FEvents->Lock);
    return FEvents->OnPairDevicesChanged;
}

void TqvPairDeviceManager::SetOnPairDevicesChanged(TPairDevicesChangedEvent AEvent)
{
    std::lock_guard<std::recursive_mutex> guard(FEvents->Lock);
    FEvents->OnPairDevicesChanged = std::move(AEvent);
}

TPairNotifyEvent TqvPairDeviceManager::OnFatalError() const
{
    std::lock_guard<std::recursive_mutex> guard(FEvents->Lock);
    return FEvents->OnFatalError;
}

void TqvPairDeviceManager::SetOnFatalError(TPairNotifyEvent AEvent)
{
    std::lock_guard<std::recursive_mutex> guard(FEvents->Lock);
    FEvents->OnFatalError = std::move(AEvent);
}

TPairDeliveryEvent TqvPairDeviceManager::OnMessageDelivery() const
{
    std::lock_guard<std::recursive_mutex> guard(FEvents->Lock);
    return FEvents->OnMessageDelivery;
}

void TqvPairDeviceManager::SetOnMessageDelivery(TPairDeliveryEvent AEvent)
{
    std::lock_guard<std::recursive_mutex> guard(FEvents->Lock);
    FEvents->OnMessageDelivery = std::move(AEvent);
}

TqvThreadObjList& TqvPairDeviceManager::BackgroundThreads()
{
    static TSoleHolder<TqvThreadObjList> holder;
    return *holder.GetUnderLock(true);
}

void TqvPairDeviceManager::RunInBackground(std::function<void()> AProc)
{
    TqvThreadObjList& threads = BackgroundThreads();
    threads.FreeFinished();
    threads.CreateAnonymousThread(std::move(AProc))->Start();
}
