#include "qvPairClientThread.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>

#include <utility>

// ========================================================== TTCPClientThread

TTCPClientThread::TTCPClientThread(int AIPVersion, TPairLoggerPtr ALogger, TWorkerNotifyEvent AOnFatalError,
                                   TWorkerNotifyEvent AOnDisconnected, TConnectionMessageEvent AOnMessageReceived,
                                   const QString& ADeviceId, const QString& APeerDeviceId, quint16 APort,
                                   const QString& AHost, const TPairTimings& ATimings,
                                   std::shared_ptr<TPairBufferBudget> ABudget, TDeliveredEvent AOnDelivered)
    : TqvThread(false), FTasks(10, INFINITE, ATimings.TaskPopTimeout, true), FIPVersion(AIPVersion), FHost(AHost),
      FPort(APort), FDeviceId(ADeviceId), FPeerDeviceId(APeerDeviceId), FTimings(ATimings), FLogger(std::move(ALogger)),
      FOnFatalError(std::move(AOnFatalError)), FOnDisconnected(std::move(AOnDisconnected)),
      FOnMessageReceived(std::move(AOnMessageReceived)), FOnDelivered(std::move(AOnDelivered)),
      FReader(ATimings.MaxUnitSize,
              ABudget ? std::move(ABudget) : TPairBufferBudget::ForTimings(ATimings))
{
    FReader.SetStranger(true);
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
    FLogger->Log(QStringLiteral("TCPClient 断开: ") + FHost + QLatin1Char(' ') + QString::number(FPort) +
                 QLatin1Char(' ') + ASocket.errorString());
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
        FLogger->Log(QStringLiteral("TCPClient Connect 失败: ") + FHost + QLatin1Char(' ') + QString::number(FPort) +
                     QLatin1Char(' ') + socket.errorString());
        // The device checks its paired state again.
        RaiseDisconnected();
        return;
    }
    Connected(socket);
    FLogger->Log(QStringLiteral("TCPClient: ") + FHost + QLatin1Char(' ') + QString::number(FPort));

    // The peer sent something at the last read, or messages it sent wait
    // for the application: read on at once while no task waits (a peer that
    // streams is read without pauses, and acknowledged as soon as the
    // application took its messages).
    bool streaming = false;
    while (!Terminated() && !FTasks.ShutDown()) {
        TPairTask task;
        const TWaitResult result =
            streaming && FTasks.QueueSize() == 0 ? TWaitResult::wrTimeout : FTasks.PopItem(task);
        if (result == TWaitResult::wrTimeout) {
            if (Terminated())
                break;
            // Read what the peer sent, ending early when a task is queued.
            // (and at once when a message handed over was taken: it is
            // acknowledged)
            const bool waiting = !FPending.IsEmpty();
            bool read = false;
            for (int step = 0; step < FTimings.ClientReadSteps && !FReader.HasUnit(); ++step) {
                if (Terminated() || FTasks.QueueSize() > 0 || FPending.Answered() || !ReadAvailable(socket, &read))
                    break;
            }
            HandleUnits(socket);
            streaming = read || waiting || !FPending.IsEmpty();
            // An idle connection pauses.
            for (uint32_t paused = 0; !streaming && paused < FTimings.ClientIdlePause && FTasks.QueueSize() == 0;
                 paused += FTimings.ReadStep)
                if (!SleepUnlessTerminated(FTimings.ReadStep))
                    break;
            continue;
        }
        streaming = false;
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
    ASocket.setReadBufferSize(KPairReadChunk);
    TIdUtils::KeepAlive(ASocket.socketDescriptor());
    ClearReading();
    FUnitBegan = FTimings.Now();
}

void TTCPClientThread::ClearReading()
{
    FPending.Abandon();
    FReader.Clear();
}

void TTCPClientThread::Drop(QTcpSocket& ASocket, const QString& AReason)
{
    FLogger->Log(AReason + QLatin1Char(' ') + FHost);
    ASocket.abort();
    ClearReading();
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

bool TTCPClientThread::ReadAvailable(QTcpSocket& ASocket, bool* ARead)
{
    if (!CheckPending(ASocket))
        return false;
    // (while messages wait for the application, briefly: each one it took is
    // acknowledged at once)
    if (ASocket.bytesAvailable() == 0 &&
        !ASocket.waitForReadyRead(FPending.IsEmpty() ? static_cast<int>(FTimings.ReadStep) : 1)) {
        if (ASocket.state() != QAbstractSocket::ConnectedState) {
            NoteDisconnected(ASocket);
            return false;
        }
        return true;
    }
    if (ARead)
        *ARead = true;
    // Until the peer's welcome came on it (which proves the device here), the
    // connection takes its room from the strangers' share.
    FReader.SetStranger(!FPeerWelcomed);
    const bool between = FReader.PendingBytes() == 0;
    // What the reader has no room for stays in the socket.
    const qsizetype taken = FReader.AppendSome(ASocket.peek(KPairReadChunk));
    if (taken > 0)
        ASocket.skip(taken);
    if (FReader.TooLong()) {
        Drop(ASocket, QStringLiteral("TCPClient ReadStream 失败: 单元过长"));
        return false;
    }
    if (FReader.Starved() && !FReader.HasUnit()) {
        // No room: while messages it read wait for the application, the
        // connection waits for them, reading nothing (the peer waits for
        // their acknowledgements); otherwise others hold the budget, and it
        // closes.
        if (FPending.IsEmpty()) {
            Drop(ASocket, QStringLiteral("TCPClient 缓冲已满"));
            return false;
        }
        FPending.WaitForAnswer(FTimings.ReadStep);
        SettleAcknowledgements(ASocket, false);
        // (its unit's time-out does not run while it waits)
        FUnitBegan = FTimings.Now();
        return true;
    }
    if (between || FReader.HasUnit())
        FUnitBegan = FTimings.Now();
    return CheckPending(ASocket);
}

void TTCPClientThread::HandleUnits(QTcpSocket& ASocket)
{
    while (FReader.HasUnit() && !Terminated()) {
        QByteArray unit = FReader.TakeUnit();
        if (TPairDeviceResponseMessage::FromBytes(unit).IsValid())
            continue;
        const qint64 size = unit.size();
        const TPairDeviceMessage message = TPairDeviceMessage::FromBytes(std::exchange(unit, QByteArray()));
        if (message.IsValid())
            HandleMessage(ASocket, message, size);
        else
            FLogger->Log(QStringLiteral("TCPClient 无效消息"));
    }
    SettleAcknowledgements(ASocket, false);
}

void TTCPClientThread::SettleAcknowledgements(QTcpSocket& ASocket, bool AWait)
{
    if (!FPending.IsEmpty()) {
        qint64 released = 0;
        const QByteArray acknowledgements =
            AWait ? FPending.Settle([this] { return Terminated(); }, FTimings.ReadStep, *FLogger, released)
                  : FPending.Flush(*FLogger, released);
        FReader.Unkeep(released);
        if (!acknowledgements.isEmpty() && !Terminated() &&
            !TIdUtils::WriteFramed(&ASocket, acknowledgements))
            FLogger->Log(QStringLiteral("TCPClient WriteStream 失败 ") + ASocket.errorString());
    }
    // (the units' bytes went as they were read; what they became is kept)
    FReader.ReleaseTaken();
}

void TTCPClientThread::HandleMessage(QTcpSocket& ASocket, const TPairDeviceMessage& AMessage, qint64 AUnitSize)
{
    if (FLogger->Active())
        FLogger->Log(QStringLiteral("TCPClient: ") + AMessage.Command());
    // The connection speaks for the peer it goes to, from the peer's welcome
    // on; only what it takes is acknowledged. A welcome is a small unit, also
    // when it comes again (the device keeps its text).
    const bool welcome = AMessage.Command() == TPairDeviceIds::WelcomeCommand();
    const QString dropped =
        QStringLiteral("TCPClient 丢弃: ") + AMessage.Command() + QLatin1Char(' ') + AMessage.DeviceId();
    if (AMessage.DeviceId() != FPeerDeviceId || (!welcome && !FPeerWelcomed) ||
        (welcome && AUnitSize > FTimings.MaxUnboundUnitSize)) {
        FLogger->Log(dropped);
        return;
    }
    if (!welcome) {
        // Handed over; acknowledged once the manager thread took it.
        const auto reply = std::make_shared<TPairTaskReply>();
        bool handedOver = false;
        {
            std::lock_guard<std::mutex> guard(FLock);
            handedOver = FOnMessageReceived && FOnMessageReceived(AMessage.DeviceId(), AMessage.Command(),
                                                                  AMessage.Message(), AMessage.MessageId(), reply);
        }
        if (handedOver) {
            // (counted until the application took it)
            const qint64 held = PairMessageFootprint(AMessage.Command(), AMessage.Message(), AMessage.MessageId());
            FReader.Keep(held);
            FPending.Add(reply, !AMessage.MessageId().isEmpty(), dropped, held);
        } else {
            FLogger->Log(dropped);
        }
        return;
    }
    // The peer's welcome is taken here, after what came before it.
    SettleAcknowledgements(ASocket, true);
    if (!AMessage.MessageId().isEmpty() &&
        !TIdUtils::Write(&ASocket, TPairDeviceResponseMessage(TPairDeviceResponseMessage::OK).AsBytes()))
        FLogger->Log(QStringLiteral("TCPClient WriteStream 失败 ") + ASocket.errorString());
    FPeerWelcomed = true;
    {
        std::lock_guard<std::mutex> guard(FLock);
        if (FOnMessageReceived)
            FOnMessageReceived(AMessage.DeviceId(), AMessage.Command(), AMessage.Message(), AMessage.MessageId(),
                               nullptr);
    }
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
        ClearReading();
        FPeerWelcomed = false;
        TIdUtils::NoteTraffic(host, QHostAddress());
        ASocket.connectToHost(host, FPort);
        if (ASocket.waitForConnected(static_cast<int>(FTimings.ReconnectAttemptTimeout))) {
            Connected(ASocket);
            FLogger->Log(QStringLiteral("TCPClient 重新连接: ") + FHost + QLatin1Char(' ') + QString::number(FPort));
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
        if (!TPairDeviceIds::IsReservedCommand(ATask.Command) && !FPeerWelcomed && !AwaitPeerWelcome(ASocket)) {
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
        // A stopped connection reads nothing more.
        if (Terminated())
            return false;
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
                SettleAcknowledgements(ASocket, false);
                if (response.Code() != TPairDeviceResponseMessage::OK)
                    FLogger->Log(QStringLiteral("TCPClient 确认失败: ") + QString::number(response.Code()));
                return response.Code() == TPairDeviceResponseMessage::OK;
            }
            // The peer's own messages (its welcome after a reconnect) are
            // handled while the acknowledgement is awaited.
            const qint64 size = unit.size();
            const TPairDeviceMessage message = TPairDeviceMessage::FromBytes(std::exchange(unit, QByteArray()));
            if (message.IsValid())
                HandleMessage(ASocket, message, size);
        }
        SettleAcknowledgements(ASocket, false);
        return std::nullopt;
    });
}
