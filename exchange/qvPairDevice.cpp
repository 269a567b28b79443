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
                                   std::shared_ptr<TPairBufferBudget> ABudget)
    : TqvThread(false), FTasks(10, INFINITE, ATimings.TaskPopTimeout, true), FIPVersion(AIPVersion), FHost(AHost),
      FPort(APort), FDeviceId(ADeviceId), FPeerDeviceId(APeerDeviceId), FTimings(ATimings), FLogger(std::move(ALogger)),
      FOnFatalError(std::move(AOnFatalError)), FOnDisconnected(std::move(AOnDisconnected)),
      FOnMessageReceived(std::move(AOnMessageReceived)),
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

void TTCPClientThread::NoteDisconnected(QTcpSocket& ASocket)
{
    FPeerWelcomed = false;
    if (!FWasConnected)
        return;
    FWasConnected = false;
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
        if (task.Kind != TPairTaskKind::SendMessage)
            continue;
        if (!EnsureConnected(socket))
            return;
        if (!SendWithRetry(socket, task)) {
            FLogger->Log(QStringLiteral("TCPClient 放弃消息: ") + task.Command + QLatin1Char(' ') + task.MessageId);
            FConnectError = true;
            RaiseFatalError();
            return;
        }
    }
    // What was queued before the end is still sent.
    TPairTask task;
    while (FTasks.QueueSize() > 0 && !FTasks.ShutDown() && FTasks.PopItem(task) == TWaitResult::wrSignaled)
        if (task.Kind == TPairTaskKind::SendMessage)
            SendWithRetry(socket, task);
    socket.disconnectFromHost();
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.waitForDisconnected(static_cast<int>(FTimings.ReconnectAttemptTimeout));
}

void TTCPClientThread::Connected(QTcpSocket& ASocket)
{
    FWasConnected = true;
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
                             std::shared_ptr<TPairBufferBudget> ABudget)
    : FDeviceId(ADeviceId), FCurrentDevice(ACurrentDevice), FTimings(ATimings), FLogger(std::move(ALogger)),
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
    }
    StopClientThread(std::move(thread));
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

QString TqvPairDevice::ProvenAddressLocked() const
{
    if (FNotCompatible || !FTCPClientThread || FTCPClientThread->ConnectError() || !FTCPClientThread->PeerWelcomed())
        return QString();
    return TIdUtils::AddressText(QHostAddress(FTCPClientThread->Host()));
}

QString TqvPairDevice::ProvenAddress() const
{
    std::lock_guard<std::mutex> guard(FStateLock);
    return ProvenAddressLocked();
}

void TqvPairDevice::CheckPairedState()
{
    bool changed = false;
    {
        std::lock_guard<std::mutex> guard(FStateLock);
        const bool paired = SuccessPairedLocked();
        const QString proven = ProvenAddressLocked();
        if (paired != FLastSuccessPaired || proven != FLastProvenAddress) {
            FLastSuccessPaired = paired;
            FLastProvenAddress = proven;
            changed = true;
        }
    }
    if (!changed)
        return;
    std::lock_guard<std::mutex> guard(FLock);
    if (FOnPairedStateChanged)
        FOnPairedStateChanged(this);
}

void TqvPairDevice::SetIPv4(const QString& AIP, quint16 APort)
{
    int connectOver = -1;
    {
        std::lock_guard<std::mutex> guard(FStateLock);
        TTCPClientThread* thread = FTCPClientThread.get();
        if (thread && !thread->ConnectError() && thread->IPVersion() == 0)
            return;
        if (AIP == FIPv4 && APort == FIPv4Port && thread) {
            if (thread->ConnectError())
                connectOver = thread->IPVersion() == 0 ? 1 : 0;
        } else {
            FIPv4 = AIP;
            FIPv4Port = APort;
            if (!thread || thread->ConnectError())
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
        if (thread && !thread->ConnectError() && thread->IPVersion() == 1)
            return;
        if (AIP == FIPv6 && APort == FIPv6Port && AScopeId == FIPv6ScopeId && thread) {
            if (thread->ConnectError())
                connectOver = thread->IPVersion() == 1 ? 0 : 1;
        } else {
            FIPv6 = AIP;
            FIPv6Port = APort;
            FIPv6ScopeId = AScopeId;
            if (!thread || thread->ConnectError())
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
    }
    StopClientThread(std::move(old));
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
            FTCPClientThread = MakeThread<TTCPClientThread>(
                AIPVersion, FLogger, [this] { ClientFatalError(); }, [this] { ClientDisconnected(); },
                [this](const QString& ADeviceId, const QString& ACommand, const QString& AMessage,
                       const QString& AMessageId) { ClientMessage(ADeviceId, ACommand, AMessage, AMessageId); },
                FCurrentDevice.FDeviceId, FDeviceId, port, host, FTimings, FBudget);
        }
    }
    CheckPairedState();
}

void TqvPairDevice::StopClientThread(TClientPtr AThread)
{
    if (!AThread)
        return;
    AThread->Quit();
    AThread->Terminate();
    AThread->SetDontWaitWhenDestroy(true);
    AThread->SetWaitFinishTimeout(FTimings.StopWait);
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

void TqvPairDevice::SendMessage(const QString& ACommand, const QString& AMessage)
{
    std::lock_guard<std::mutex> guard(FStateLock);
    if (!FTCPClientThread || FTCPClientThread->ConnectError())
        return;
    const QString id = IsReservedCommand(ACommand) ? QString() : TPairMessageIds::Next(FDeviceId);
    FTCPClientThread->SendMessage(ACommand, AMessage, id);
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
    }
    StopClientThread(std::move(thread));
    CheckPairedState();
}

void TqvPairDevice::Abandon()
{
    TClientPtr thread;
    {
        std::lock_guard<std::mutex> guard(FStateLock);
        thread = std::move(FTCPClientThread);
    }
    if (!thread)
        return;
    thread->Quit();
    thread->Terminate();
    thread->SetDontWaitWhenDestroy(true);
    thread->SetWaitFinishTimeout(0);
    thread.reset();
}

void TqvPairDevice::PrepareFree()
{
    std::lock_guard<std::mutex> guard(FLock);
    FOnMessageReceived = nullptr;
    FOnPairedStateChanged = nullptr;
    FOnFatalError = nullptr;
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

void TqvPairDevice::ClientMessage(const QString& ADeviceId, const QString& ACommand, const QString& AMessage,
                                  const QString& AMessageId)
{
    if (ACommand == TPairDeviceIds::WelcomeCommand()) {
        ClientWelcome(AMessage);
        return;
    }
    // The peer leaves through our server, never through this connection.
    if (ACommand == TPairDeviceIds::ShutdownCommand())
        return;
    std::lock_guard<std::mutex> guard(FLock);
    if (FOnMessageReceived)
        FOnMessageReceived(this, ADeviceId, ACommand, AMessage, AMessageId);
}

void TqvPairDevice::ClientWelcome(const QString& AMessage)
{
    const TPairDeviceWelcomeMessageText welcome = TPairDeviceWelcomeMessageText::FromText(AMessage);
    {
        std::lock_guard<std::mutex> guard(FStateLock);
        if (welcome.IsValid() && welcome.GroupId() == FCurrentDevice.FGroupId) {
            FGroupId = welcome.GroupId();
            FWelcomeMessage = welcome.Text();
            if (FTCPClientThread && !FTCPClientThread->ConnectError()) {
                const TPairDeviceWelcomeMessageText own(FCurrentDevice.FGroupId, FCurrentDevice.FWelcomeMessage,
                                                        FCurrentDevice.PortOf(FTCPClientThread->IPVersion()));
                FTCPClientThread->AnswerWelcome(own.AsText());
            }
        } else {
            FLogger->Log(QStringLiteral("不兼容: ") + FDeviceId);
            FNotCompatible = true;
        }
    }
    CheckPairedState();
}

void TqvPairDevice::ClientDisconnected()
{
    CheckPairedState();
}

void TqvPairDevice::ClientFatalError()
{
    CheckPairedState();
    std::lock_guard<std::mutex> guard(FLock);
    if (FOnFatalError)
        FOnFatalError(this);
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
                               TAddressTest AReserved)
    : TqvThread(true), FListenAddress(AListenAddress), FPorts(APorts), FTimings(ATimings), FLogger(std::move(ALogger)),
      FProc(std::move(AProc)), FReserved(std::move(AReserved))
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
        // from an address that is not a paired device's.
        const auto oldest = FReserved && FReserved(address)
                                ? std::find_if(FConnections.begin(), FConnections.end(),
                                               [&](const TConnection& AConnection) {
                                                   return live(AConnection) && !FReserved(AConnection.Address);
                                               })
                                : FConnections.end();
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
    FConnections.push_back({TqvThreadPtr<TqvThread>(new TConnectionThread(ADescriptor, FProc)), address});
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

TPairDeviceManagerThread::TPairDeviceManagerThread(
    const QString& ADeviceGroupId, TPairLoggerPtr ALogger, TWorkerNotifyEvent AOnFatalError,
    TMessageWithIdReceivedEvent AOnMessageReceived,
    std::function<void(const TqvPairDeviceInfoArray&)> AOnPairDevicesChanged, const QString& AWelcomeMessage,
    const QString& ADeviceId, const TPairDeviceConfig& AConfig)
    : TqvThread(false), FOnFatalError(std::move(AOnFatalError)), FOnMessageReceived(std::move(AOnMessageReceived)),
      FOnPairDevicesChanged(std::move(AOnPairDevicesChanged)),
      FTasks(10, INFINITE, AConfig.Timings.TaskPopTimeout, true), FConfig(AConfig), FLogger(std::move(ALogger)),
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

void TPairDeviceManagerThread::Quit()
{
    {
        std::lock_guard<std::mutex> guard(FLock);
        FOnFatalError = nullptr;
        FOnMessageReceived = nullptr;
        FOnPairDevicesChanged = nullptr;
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
    if (FSupportIPv4) {
        FIPv4TCPServer.reset(new TPairTCPServer(QHostAddress(QHostAddress::AnyIPv4), FConfig.Ports.TCPServer,
                                                FConfig.Timings, FLogger, serve(0), reserved));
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
                                                FConfig.Timings, FLogger, serve(1), reserved));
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
    case TPairTaskKind::SendMessage:
        if (TqvPairDevice* device = FindDevice(ATask.DeviceId))
            device->SendMessage(ATask.Command, ATask.Message);
        break;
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
        if (connection.DeviceId.isEmpty()) {
            if (reader.PendingUnitSize() > timings.MaxUnboundUnitSize) {
                close(QStringLiteral("ReadStream 失败: 未欢迎的单元过长"));
                break;
            }
            if (now - opened >= timings.WelcomeTimeout) {
                close(QStringLiteral("超时: 无欢迎"));
                break;
            }
        } else {
            bool paired = false;
            if (!StillBound(connection.DeviceId, connection.Token, paired)) {
                close(QStringLiteral("关闭: 设备已不在 ") + connection.DeviceId);
                break;
            }
            // A device not paired yet may not hold a slot in silence.
            if (!paired && reader.PendingBytes() == 0 && now - lastUnit >= timings.IdleTimeout) {
                close(QStringLiteral("超时: 空闲"));
                break;
            }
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
    // count as delivered for its sender.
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
        // A connection introduces one device, and a device id belongs to the
        // connection that introduced it while that one lives.
        if (!AConnection.DeviceId.isEmpty() && AConnection.DeviceId != message.DeviceId()) {
            FLogger->Log(dropped);
            return true;
        }
        if (AConnection.DeviceId.isEmpty()) {
            if (!BindDeviceId(AThread, message.DeviceId(), AConnection.Token, AConnection.Address)) {
                FLogger->Log(QStringLiteral("TCPServer 拒绝: ") + message.DeviceId() + QLatin1Char(' ') +
                             AConnection.Address);
                return false;
            }
            AConnection.DeviceId = message.DeviceId();
        }
        acknowledge();
        const uint32_t scope =
            AIPVersion == 1 ? TIdUtils::GetIPv6ScopeId(FAddressList, TIdUtils::AddressText(ASocket.localAddress())) : 0;
        task.Kind = TPairTaskKind::AddOrUpdatePairDevice;
        task.Params = {message.DeviceId(),
                       TIdUtils::AddressText(ASocket.peerAddress()),
                       welcome.Port(),
                       AIPVersion,
                       scope,
                       welcome.GroupId(),
                       welcome.Text()};
        PushTask(task);
        return true;
    }
    // Every other command only from the device this connection introduced,
    // while it holds that device's id.
    bool paired = false;
    if (message.DeviceId() != AConnection.DeviceId || !StillBound(AConnection.DeviceId, AConnection.Token, paired)) {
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

bool TPairDeviceManagerThread::BindDeviceId(TqvThread& AThread, const QString& ADeviceId, quint64 AToken,
                                            const QString& AAddress)
{
    // The connection that holds the id may just be closing (a peer that
    // reconnects): it is given a moment. The id of a paired device is
    // taken only from the address where the device proved itself.
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(FBindingsLock);
            const auto proven = FProvenAddresses.constFind(ADeviceId);
            if (proven != FProvenAddresses.constEnd() && proven.value() != AAddress)
                return false;
            const auto it = FBindings.constFind(ADeviceId);
            if (it == FBindings.constEnd() || it.value() == AToken) {
                FBindings.insert(ADeviceId, AToken);
                return true;
            }
        }
        if (timer.elapsed() >= FConfig.Timings.RebindWait || AThread.Terminated())
            return false;
        QThread::msleep(FConfig.Timings.ReadStep);
    }
}

void TPairDeviceManagerThread::UnbindConnection(quint64 AToken)
{
    std::lock_guard<std::mutex> guard(FBindingsLock);
    for (auto it = FBindings.begin(); it != FBindings.end();)
        it = it.value() == AToken ? FBindings.erase(it) : std::next(it);
}

void TPairDeviceManagerThread::UnbindDevice(const QString& ADeviceId)
{
    std::lock_guard<std::mutex> guard(FBindingsLock);
    FBindings.remove(ADeviceId);
}

bool TPairDeviceManagerThread::StillBound(const QString& ADeviceId, quint64 AToken, bool& APaired) const
{
    std::lock_guard<std::mutex> guard(FBindingsLock);
    APaired = FProvenAddresses.contains(ADeviceId);
    const auto it = FBindings.constFind(ADeviceId);
    return it != FBindings.constEnd() && it.value() == AToken;
}

bool TPairDeviceManagerThread::IsPairedAddress(const QString& AAddress) const
{
    std::lock_guard<std::mutex> guard(FBindingsLock);
    for (const QString& address : FProvenAddresses)
        if (address == AAddress)
            return true;
    return false;
}

void TPairDeviceManagerThread::UpdateProvenAddresses()
{
    QHash<QString, QString> proven;
    for (const auto& device : FPairDevices) {
        const QString address = device->ProvenAddress();
        if (!address.isEmpty())
            proven.insert(device->DeviceId(), address);
    }
    std::lock_guard<std::mutex> guard(FBindingsLock);
    FProvenAddresses.swap(proven);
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
        if (!MakeRoomForDevice()) {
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
            CurrentDevice(), FConfig.Timings, FBuffers));
        device = FPairDevices.back().get();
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

bool TPairDeviceManagerThread::MakeRoomForDevice()
{
    const TPairTimings& timings = FConfig.Timings;
    const auto unpaired = [](const std::unique_ptr<TqvPairDevice>& ADevice) {
        return ADevice->ProvenAddress().isEmpty();
    };
    for (;;) {
        const auto count = std::count_if(FPairDevices.begin(), FPairDevices.end(), unpaired);
        if (count < std::max(1, timings.MaxUnpairedDevices) &&
            static_cast<int>(FPairDevices.size()) < std::max(1, timings.MaxDevices))
            return true;
        // The oldest device not paired yet goes first; paired ones stay.
        const auto oldest = std::find_if(FPairDevices.begin(), FPairDevices.end(), unpaired);
        if (oldest == FPairDevices.end())
            return false;
        ForgetDevice(oldest, QStringLiteral("忘记: "));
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
            FWelcomeMessage, FDeviceId, FConfig);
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
