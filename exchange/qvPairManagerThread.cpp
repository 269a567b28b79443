/*
 * Runs the pairing manager as one thread that takes tasks from a queue and carries them out one at
 * a time. Public calls, UDP receivers, server connections, devices and the search thread change
 * nothing in the device list themselves: they push a TPairTask, and RunTask picks the handler.
 * Connections live on their own threads in ServeConnection, where FClaims decides whether one may
 * speak for a device; a claim without proof becomes a search, and its result returns as a task.
 * State shared across threads is guarded by FLock (callbacks, the destroying flag) and
 * FCurrentDeviceLock (own ids and ports). The servers must be up before discovery announces their
 * ports, and TearDown shuts the queue last.
 */
#include "qvPairManagerThread.h"

#include "qvErrorReport.h"

#include <QTcpSocket>

#include <algorithm>
#include <utility>

// ================================================== TPairDeviceManagerThread

// Hands tasks to the manager thread while its task loop may take them.
struct TPairDeviceManagerThread::TTaskSink {
    // Shared by the manager and the search thread's callback, so it can outlive the manager; Owner
    // is then null and Push does nothing.
    explicit TTaskSink(TPairDeviceManagerThread* AOwner) : Owner(AOwner) {}
    void Push(const TPairTask& ATask)
    {
        // Held across PushTask, so Close cannot return while a push is still using Owner.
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

// Fills the own ids without a lock, as no other thread knows the object yet. The own TCP ports are
// added later by StartServers, under FCurrentDeviceLock.
TPairDeviceManagerThread::TPairDeviceManagerThread(
    const QString& ADeviceGroupId, TPairLoggerPtr ALogger, TWorkerNotifyEvent AOnFatalError,
    TWorkerMessageEvent AOnMessageReceived,
    std::function<void(const TqvPairDeviceInfoArray&)> AOnPairDevicesChanged, const QString& AWelcomeMessage,
    const QString& ADeviceId, const TPairDeviceConfig& AConfig, TWorkerDeliveryEvent AOnDelivery)
    : TqvThread(false), FOnFatalError(std::move(AOnFatalError)), FOnMessageReceived(std::move(AOnMessageReceived)),
      FOnPairDevicesChanged(std::move(AOnPairDevicesChanged)), FOnDelivery(std::move(AOnDelivery)),
      FTasks(10, INFINITE, AConfig.Timings.TaskPopTimeout, true), FConfig(AConfig), FLogger(std::move(ALogger)),
      FDevices(AConfig.Timings), FProofSink(std::make_shared<TTaskSink>(this)),
      FClaims(ADeviceId, AConfig.Timings, FLogger),
      FBuffers(TPairBufferBudget::ForTimings(AConfig.Timings))
{
    FCurrentDevice.FGroupId = ADeviceGroupId;
    FCurrentDevice.FDeviceId = ADeviceId;
    FCurrentDevice.FWelcomeMessage = AWelcomeMessage;
}

// Called from the manager thread and from others alike. The task takes effect only when the loop
// in Execute reaches it, so a caller cannot rely on its result when this returns.
void TPairDeviceManagerThread::PushTask(const TPairTask& ATask)
{
    FTasks.PushItem(ATask);
}

// Only queues the request, so a start and a stop pushed one after the other are carried out in the
// order the queue hands them out.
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

// The outcome is not returned: it comes through FOnDelivery, with false when the device is unknown
// or refuses the message. The address travels as Params[0].
void TPairDeviceManagerThread::SendMessage(const QString& ADeviceId, const QString& ACommand, const QString& AMessage,
                                           const QString& AAddress)
{
    TPairTask task;
    task.Kind = TPairTaskKind::SendMessage;
    task.DeviceId = ADeviceId;
    task.Command = ACommand;
    task.Message = AMessage;
    task.Params = {AAddress};
    PushTask(task);
}

// Uses the same layout as SendMessage, with the address as Params[0]; a confirmation that cannot
// be asked for is reported as not delivered.
void TPairDeviceManagerThread::ConfirmDelivery(const QString& ADeviceId, const QString& AAddress)
{
    TPairTask task;
    task.Kind = TPairTaskKind::ConfirmDelivery;
    task.DeviceId = ADeviceId;
    task.Params = {AAddress};
    PushTask(task);
}

// The callbacks are run with FLock held, so once the block below is left none of them is running
// and none will start again. For the same reason a callback must not call Quit itself: FLock is
// not recursive.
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
    // Execute leaves its loop at this task, then goes through what is still queued and carries out
    // just the messages to send.
    FTasks.PushUrgentItem(task);
}

quint16 TPairDeviceManagerThread::TCPPort(int AIPVersion) const
{
    std::lock_guard<std::mutex> guard(FCurrentDeviceLock);
    return FCurrentDevice.PortOf(AIPVersion);
}

// Returns a copy made under the lock, so that a caller on any thread can read several fields that
// belong together, such as the id and both ports in DoStartDiscover.
TCurrentDeviceInfo TPairDeviceManagerThread::CurrentDevice() const
{
    std::lock_guard<std::mutex> guard(FCurrentDeviceLock);
    return FCurrentDevice;
}

// Polled by the receivers and connections to stop early. FLock is also held while an application
// callback runs, so a slow callback holds up the threads that ask here.
bool TPairDeviceManagerThread::Destroying() const
{
    std::lock_guard<std::mutex> guard(FLock);
    return FDestroying;
}

void TPairDeviceManagerThread::Execute()
{
    const TCurrentDeviceInfo own = CurrentDevice();
    FLogger->Log(QStringLiteral("DeviceId: ") + own.FDeviceId);
    // Must be filled before StartServers: connection threads read the list without a lock in
    // HandleServerUnit, and it is not changed after this.
    FAddressList = FConfig.Addresses();
    for (const TLocalAddress& address : FAddressList)
        FLogger->Log(address.Address.protocol() == QAbstractSocket::IPv6Protocol
                         ? TIdUtils::AddressText(address.Address) + QLatin1Char('%') + QString::number(address.ScopeId)
                         : address.Address.toString());
    FSupportIPv4 = TIdUtils::HasIPv4Address(FAddressList);
    FSupportIPv6 = TIdUtils::HasIPv6Address(FAddressList);
    StartServers();
    // Set once both servers have been tried, so the own ports are settled by then.
    FReady = true;

    while (!Terminated() && !FTasks.ShutDown()) {
        TPairTask task;
        const TWaitResult result = FTasks.PopItem(task);
        // A time-out only brings the loop round to look at Terminated and ShutDown again.
        if (result == TWaitResult::wrTimeout)
            continue;
        if (result != TWaitResult::wrSignaled || task.Kind == TPairTaskKind::Quit)
            break;
        // A task that throws is reported and given up; the loop goes on with the next one, so one
        // bad task does not end the manager.
        try {
            RunTask(task);
        } catch (...) {
            ReportHandledError(QStringLiteral("carrying out a pairing task"));
        }
    }
    // The messages queued before the end still go out.
    TPairTask task;
    // The size is looked at first, so that PopItem is not left waiting on an empty queue. Tasks of
    // other kinds are taken out here and discarded.
    while (FTasks.QueueSize() > 0 && !FTasks.ShutDown() && FTasks.PopItem(task) == TWaitResult::wrSignaled)
        if (task.Kind == TPairTaskKind::SendMessage)
            RunTask(task);
    TearDown();
}

// Starts one TCP server for each IP version that has a local address. A version whose server
// cannot listen is switched off, and the other one carries on alone.
void TPairDeviceManagerThread::StartServers()
{
    // Binds the IP version to the handler, which runs on the connection's thread. Throughout this
    // code 0 stands for IPv4 and 1 for IPv6.
    const auto serve = [this](int AIPVersion) {
        return [this, AIPVersion](TqvThread& AThread, QTcpSocket& ASocket) {
            ServeConnection(AThread, ASocket, AIPVersion);
        };
    };
    // Both questions are answered from FClaims and not from FDevices, which belongs to the manager
    // thread while the server may ask from another.
    const auto reserved = [this](const QString& AAddress) { return FClaims.IsPairedAddress(AAddress); };
    const auto paired = [this](const TqvThread* AThread) { return FClaims.IsPairedConnection(AThread); };
    if (FSupportIPv4) {
        FIPv4TCPServer.reset(new TPairTCPServer(QHostAddress(QHostAddress::AnyIPv4), FConfig.Ports.TCPServer,
                                                FConfig.Timings, FLogger, serve(0), reserved, paired));
        QString error;
        quint16 reached = 0;
        const quint16 port = FIPv4TCPServer->Listen(error, reached);
        // Port 0 means that Listen failed; otherwise the port is stored under the lock, as TCPPort
        // and CurrentDevice may be called from other threads.
        if (port != 0) {
            {
                std::lock_guard<std::mutex> guard(FCurrentDeviceLock);
                FCurrentDevice.FIPv4Port = port;
            }
            FLogger->Log(QStringLiteral("IPv4TCPServer: ") + QString::number(port));
        } else {
            FLogger->Log(QStringLiteral("IPv4TCPServer 失败: ") + QString::number(reached) + QLatin1Char(' ') + error);
            FIPv4TCPServer.reset();
            // Clearing the flag also keeps DoStartDiscover from opening receivers for this
            // version. If IPv4 fails and IPv6 listens, only IPv6 receivers are opened and the
            // announcer gets 0 as its IPv4 port.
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
            FLogger->Log(QStringLiteral("IPv6TCPServer: ") + QString::number(port));
        } else {
            FLogger->Log(QStringLiteral("IPv6TCPServer 失败: ") + QString::number(reached) + QLatin1Char(' ') + error);
            FIPv6TCPServer.reset();
            FSupportIPv6 = false;
        }
    }
}

// Runs on the manager thread only, which is why the handlers use FDevices and FSearches without a
// lock.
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
        TqvPairDevice* device = FDevices.Find(ATask.DeviceId);
        // A missing device and a refused message end alike, with an immediate report of failure.
        // When the device accepts, nothing is reported here: its delivery callback pushes a
        // DeliveryReport task.
        if (!device || !device->SendMessage(ATask.Command, ATask.Message, ATask.Params.value(0).toString())) {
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
    // Quit is caught in Execute before it gets here, and the drain after the loop runs nothing but
    // SendMessage.
    case TPairTaskKind::Invalid:
    case TPairTaskKind::Quit:
        break;
    }
}

// Opens the receivers first and starts the announcer last. A receiver that cannot listen is logged
// and left out, and the others still run. With two IPv4 addresses and one IPv6 scope id, up to
// four receivers are kept: two for multicast on IPv4, one for broadcast, one for IPv6.
void TPairDeviceManagerThread::DoStartDiscover()
{
    // The flag is set even when no receiver could be opened, so a new attempt needs a stop first.
    if (FDiscovering)
        return;
    FDiscovering = true;
    const TPairPortTable& ports = FConfig.Ports;
    // Runs on the receivers' threads, several of them possibly at once, so it leads only to code
    // that pushes a task.
    const auto read = [this](const QByteArray& AData, const QHostAddress& ASender, int AIPVersion, uint32_t AScopeId) {
        AnnouncementReceived(AData, ASender, AIPVersion, AScopeId);
    };
    const uint32_t poll = FConfig.Timings.TaskPopTimeout;
    if (FSupportIPv4) {
        for (const TLocalAddress& address : FAddressList) {
            // Listen waits for the receiver's thread, so the end of the manager is looked for
            // between one receiver and the next.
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
                             QString::number(port));
                FUDPReceivers.push_back(std::move(receiver));
            } else {
                FLogger->Log(QStringLiteral("IPV4UDPServer 失败: ") + address.Address.toString() + QLatin1Char(' ') +
                             QString::number(reached) + QLatin1Char(' ') + error);
            }
        }
        // One receiver serves all IPv4 addresses here, so it gets neither an address nor a group.
        TqvThreadPtr<TPairUDPReceiver> receiver(new TPairUDPReceiver(TPairUDPReceiver::TKind::IPv4Broadcast,
                                                                     QHostAddress(), 0, QHostAddress(),
                                                                     ports.IPv4Broadcast, poll, read));
        QString error;
        quint16 reached = 0;
        const quint16 port = receiver->Listen(error, reached);
        if (port != 0) {
            FLogger->Log(QStringLiteral("IPv4BroadcastUDPServer: ") + QString::number(port));
            FUDPReceivers.push_back(std::move(receiver));
        } else {
            FLogger->Log(QStringLiteral("IPv4BroadcastUDPServer 失败: ") + QString::number(reached) + QLatin1Char(' ') +
                         error);
        }
    }
    if (FSupportIPv6) {
        // IPv6 groups are joined by interface, so there is one receiver for each scope id and not
        // for each address.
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
                             QString::number(port));
                FUDPReceivers.push_back(std::move(receiver));
            } else {
                FLogger->Log(QStringLiteral("IPV6UDPServer 失败: ") + QString::number(scope) + QLatin1Char(' ') +
                             QString::number(reached) + QLatin1Char(' ') + error);
            }
        }
    }
    if (FSupportIPv4 || FSupportIPv6) {
        TAnnouncerSetup setup;
        const TCurrentDeviceInfo own = CurrentDevice();
        setup.DeviceId = own.FDeviceId;
        // The ports come from StartServers; 0 keeps the announcer silent over that IP version.
        setup.IPv4Port = FSupportIPv4 ? own.FIPv4Port : 0;
        setup.IPv6Port = FSupportIPv6 ? own.FIPv6Port : 0;
        setup.Addresses = FAddressList;
        setup.Ports = FConfig.Ports;
        setup.Timings = FConfig.Timings;
        // The thread runs as soon as it is made, so the setup has to be complete before this line.
        FBroadcastDeviceInfoThread = MakeThread<TBroadcastDeviceInfoThread>(setup, FLogger);
    }
}

// Does nothing unless discovery was started, so TearDown can call it in any state.
void TPairDeviceManagerThread::DoStopDiscover()
{
    if (!FDiscovering)
        return;
    // All receivers are told to end before the first one is destroyed, so they wind down side by
    // side and not one after the other.
    for (auto& receiver : FUDPReceivers)
        receiver->Terminate();
    FUDPReceivers.clear();
    FBroadcastDeviceInfoThread.reset();
    FDiscovering = false;
}

// Runs on a receiver's thread. An announcement only tells where a device might be reached: it goes
// to the device list without a claim and carries no group id, so it does not by itself let the
// device be heard.
void TPairDeviceManagerThread::AnnouncementReceived(const QByteArray& AData, const QHostAddress& ASender,
                                                    int AIPVersion, uint32_t AScopeId)
{
    if (Destroying())
        return;
    const QString ownId = CurrentDevice().FDeviceId;
    // The text is decoded for the log alone, so the work is skipped while nobody logs. The raw
    // datagram is the key of LogOnce, as the same announcement arrives again and again.
    if (FLogger->Active()) {
        const QString text = TPairDeviceUtils::BytesToUTF8String(AData);
        FLogger->LogOnce(AData, (text.startsWith(ownId) ? QStringLiteral("本机信息: ") : QString()) + text);
    }
    const TPairDeviceInfoMessage info = TPairDeviceInfoMessage::FromBytes(AData);
    // The own announcements come back through multicast and broadcast; without the comparison the
    // device would try to pair with itself.
    if (!info.IsValid() || info.DeviceId() == ownId)
        return;
    TPairTask task;
    task.Kind = TPairTaskKind::AddOrUpdatePairDevice;
    // Five values in fixed places: id, address, port, IP version, scope id. A welcome sends the
    // same five and adds group id and text, and DoAddOrUpdatePairDevice tells the two apart by the
    // count.
    task.Params = {info.DeviceId(), TIdUtils::AddressText(ASender), info.Port(), AIPVersion,
                   AIPVersion == 1 ? AScopeId : 0u};
    PushTask(task);
}

// What one server connection knows of itself. It is used only by that connection's thread and so
// needs no lock; Token stands for the connection in FClaims from Open until Release.
struct TPairDeviceManagerThread::TServerConnection {
    quint64 Token = 0;
    QString Address;
    // The device its welcome introduced; empty until then.
    QString DeviceId;
};

// Serves one connection for its whole life on its own thread: it sends the own welcome, then goes
// round handling whole units, checking the claim, sizes and time-outs, and reading more. Every way
// out of the loop is a break, so that the clean-up after it runs.
void TPairDeviceManagerThread::ServeConnection(TqvThread& AThread, QTcpSocket& ASocket, int AIPVersion)
{
    if (Destroying())
        return;
    const TPairTimings& timings = FConfig.Timings;
    TServerConnection connection;
    connection.Address = TIdUtils::AddressText(ASocket.peerAddress());
    // From here on the function must not return early: the token has to reach Release at the end.
    connection.Token = FClaims.Open(connection.Address, &AThread);
    const TCurrentDeviceInfo own = CurrentDevice();
    // The own welcome goes out without waiting for the peer's, and names the server port of the IP
    // version the peer came in on.
    const TPairDeviceMessage welcome(
        own.FDeviceId, TPairDeviceIds::WelcomeCommand(),
        TPairDeviceWelcomeMessageText(own.FGroupId, own.FWelcomeMessage, own.PortOf(AIPVersion)).AsText(), QString());
    if (!TIdUtils::Write(&ASocket, welcome.AsBytes()))
        FLogger->Log(QStringLiteral("TCPServer WriteStream 失败 ") + ASocket.errorString());
    // What is not read yet waits in the system's buffers; what is read is
    // held under the budget of all connections and freed with them.
    ASocket.setReadBufferSize(KPairReadChunk);
    TPairFrameReader reader(timings.MaxUnitSize, FBuffers);
    // (a connection speaks for no paired device until its claim is heard
    // for one)
    reader.SetStranger(true);
    // Three clocks run side by side: opened limits the wait for an accepted welcome, unitBegan the
    // time one unit may take to arrive, and lastUnit the silence of an unpaired connection.
    const int64_t opened = timings.Now();
    int64_t unitBegan = opened;
    int64_t lastUnit = opened;
    const auto close = [&](const QString& AReason) {
        FLogger->Log(QStringLiteral("TCPServer ") + AReason + QLatin1Char(' ') + connection.Address);
    };
    // Every message read is handed over at once and acknowledged, in order,
    // once the application took it; the connection reads on meanwhile,
    // within its share of the budget, in which each message counts until it
    // was taken. A unit that needs its answer at once settles them first.
    TPairAcknowledgements pending;
    // Returns false when the connection has to close. It runs in every round, even without a new
    // unit, as this is also where messages the application took in the meantime get their
    // acknowledgements.
    const auto handleUnits = [&] {
        bool keep = true;
        while (keep && reader.HasUnit())
            keep = HandleServerUnit(AThread, connection, ASocket, reader, AIPVersion, pending);
        // (the units' bytes went as they were read; what they became is kept)
        reader.ReleaseTaken();
        SettleAcknowledgements(AThread, ASocket, reader, pending, false);
        return keep;
    };
    // starved says that the last read found no room in the budget; starvedAlone says that this was
    // already met once with no message of this connection waiting.
    bool starved = false;
    bool starvedAlone = false;
    while (!AThread.Terminated() && !Destroying()) {
        // Asked before the units are handled, since handling takes them out of the reader.
        const bool unitDone = reader.HasUnit();
        if (!handleUnits())
            break;
        int64_t now = timings.Now();
        if (unitDone)
            lastUnit = now;
        // The clock restarts only when a unit was finished or nothing is pending, not with each
        // byte. With a limit of 10 seconds, a peer that sends one byte a second is still cut off
        // 10 seconds after its unit began.
        if (reader.PendingBytes() == 0 || unitDone)
            unitBegan = now;
        bool heard = false;
        bool paired = false;
        // False means that the claim is gone, for instance because ForgetDevice released the
        // device on the manager thread. The connection sees it here, in its next round.
        if (!FClaims.State(connection.Token, heard, paired)) {
            close(QStringLiteral("关闭: 设备已不在 ") + connection.DeviceId);
            break;
        }
        // A stranger's units take no more than its share of the budget.
        reader.SetStranger(!paired);
        // Holds from the accepted welcome on; before it, the limit for unbound connections below
        // applies. The unit is still arriving at this point, so it is refused before it is
        // complete.
        if (!connection.DeviceId.isEmpty() && !paired && reader.PendingUnitSize() > timings.MaxStrangerUnitSize) {
            close(QStringLiteral("ReadStream 失败: 未配对的单元过长"));
            break;
        }
        if (starved) {
            // No room for what the connection sends: while messages it read
            // wait for the application, it waits for them, reading nothing
            // (the sender waits for their acknowledgements); otherwise others
            // hold the budget, and it closes (once a read right after the
            // last of its messages was taken found no room either).
            if (pending.IsEmpty()) {
                // Example with nothing waiting: the first read without room sets starvedAlone,
                // clears starved and reads once more. If that read finds no room either, this line
                // closes the connection; if it succeeds, starvedAlone is cleared below and the
                // count starts anew.
                if (starvedAlone) {
                    close(QStringLiteral("缓冲已满"));
                    break;
                }
                starvedAlone = true;
                starved = false;
                continue;
            }
            // Waits one read step at most, then goes round, so that the answer is acknowledged and
            // its share of the budget given back before the next read.
            pending.WaitForAnswer(timings.ReadStep);
            starvedAlone = false;
            // (its time-outs do not run while it waits)
            unitBegan = lastUnit = now = timings.Now();
            starved = false;
            continue;
        }
        if (connection.DeviceId.isEmpty()) {
            if (reader.PendingUnitSize() > timings.MaxUnboundUnitSize) {
                close(QStringLiteral("ReadStream 失败: 未欢迎的单元过长"));
                break;
            }
            // Counted from the opening and not from the last byte, so a peer that keeps sending
            // without an accepted welcome runs out of time as well.
            if (now - opened >= timings.WelcomeTimeout) {
                close(QStringLiteral("超时: 无欢迎"));
                // A paired connection may stay silent for as long as it likes, and so may one
                // whose messages still wait for the application.
                break;
            }
        } else if (!paired && reader.PendingBytes() == 0 && pending.IsEmpty() && now - lastUnit >= timings.IdleTimeout) {
            // A connection that speaks for no paired device may not hold a
            // slot in silence.
            close(QStringLiteral("超时: 空闲"));
            break;
        }
        if (reader.PendingBytes() > 0 && now - unitBegan >= timings.UnitTimeout) {
            close(QStringLiteral("超时: 单元不完整"));
            break;
        }
        // (while messages wait for the application, briefly: each one it
        // took is acknowledged at once)
        if (ASocket.bytesAvailable() == 0 &&
            !ASocket.waitForReadyRead(pending.IsEmpty() ? static_cast<int>(timings.ReadStep) : 1)) {
            // Asked only once no bytes are left to read, so what a peer sent just before it closed
            // is still read. While the socket is connected, an empty wait only leads to another
            // round of checks.
            if (ASocket.state() != QAbstractSocket::ConnectedState)
                break;
            continue;
        }
        // What the reader has no room for stays in the socket.
        const qsizetype taken = reader.AppendSome(ASocket.peek(KPairReadChunk));
        // Only what the reader accepted leaves the socket. If 100 bytes were looked at and 60
        // accepted, the other 40 are seen again by the next peek.
        if (taken > 0)
            ASocket.skip(taken);
        if (reader.TooLong()) {
            // The units that came whole before the refused one still count;
            // then the connection closes.
            handleUnits();
            close(QStringLiteral("ReadStream 失败: 单元过长"));
            break;
        }
        // Acted on in the next round, after the units completed by this read were handled, as that
        // may already have made room.
        starved = reader.Starved();
        if (!starved)
            starvedAlone = false;
    }
    // Messages still waiting for the application are no longer acknowledged once the connection
    // ends.
    pending.Abandon();
    reader.Clear();
    // (a device listed while it is heard may leave the list)
    if (FClaims.Release(connection.Token) && !Destroying()) {
        // The list belongs to the manager thread, so this thread only asks for it to be worked out
        // again.
        TPairTask changed;
        changed.Kind = TPairTaskKind::PairDevicesChanged;
        PushTask(changed);
    }
}

// Writes the acknowledgements that are due and gives the budget back. With AWait it blocks until
// the waiting messages are settled or the thread or manager is ending; without it, only what has
// been answered by now is dealt with.
void TPairDeviceManagerThread::SettleAcknowledgements(TqvThread& AThread, QTcpSocket& ASocket,
                                                      TPairFrameReader& AReader, TPairAcknowledgements& APending,
                                                      bool AWait)
{
    if (APending.IsEmpty())
        return;
    qint64 released = 0;
    const QByteArray acknowledgements =
        AWait ? APending.Settle([&AThread, this] { return AThread.Terminated() || Destroying(); },
                                FConfig.Timings.ReadStep, *FLogger, released)
              : APending.Flush(*FLogger, released);
    // Comes before the write, so the room is given back even when the peer can no longer be
    // reached. If messages of 300 and 200 bytes are kept and the first is settled, released is 300
    // and 200 stay counted.
    AReader.Unkeep(released);
    if (!acknowledgements.isEmpty() && !TIdUtils::WriteFramed(&ASocket, acknowledgements))
        FLogger->Log(QStringLiteral("TCPServer WriteStream 失败 ") + ASocket.errorString());
}

// Returns false only when a claim is refused, which closes the connection. Invalid, dropped and
// foreign units return true: the connection stays and its time-outs decide.
bool TPairDeviceManagerThread::HandleServerUnit(TqvThread& AThread, TServerConnection& AConnection, QTcpSocket& ASocket,
                                                TPairFrameReader& AReader, int AIPVersion,
                                                TPairAcknowledgements& APending)
{
    // The unit's bytes go once they are read.
    QByteArray unit = AReader.TakeUnit();
    // Taken now because the next line empties unit. The bytes move into a temporary that goes at
    // the end of that statement, so the raw unit does not stay in memory beside the parsed
    // message.
    const qint64 unitSize = unit.size();
    const TPairDeviceMessage message = TPairDeviceMessage::FromBytes(std::exchange(unit, QByteArray()));
    if (!message.IsValid()) {
        FLogger->Log(QStringLiteral("TCPServer 无效消息"));
        return true;
    }
    if (FLogger->Active())
        FLogger->Log(QStringLiteral("TCPServer: ") + message.Command());
    // Only a message that is taken is acknowledged: one dropped must not
    // count as delivered for its sender, which sends it again. A unit
    // answered at once goes after the messages handed over before it.
    const auto acknowledge = [&] {
        // Waits for the earlier messages, so this answer cannot overtake theirs. A message without
        // an id gets no answer.
        SettleAcknowledgements(AThread, ASocket, AReader, APending, true);
        if (!message.MessageId().isEmpty() &&
            !TIdUtils::Write(&ASocket, TPairDeviceResponseMessage(TPairDeviceResponseMessage::OK).AsBytes()))
            FLogger->Log(QStringLiteral("TCPServer WriteStream 失败 ") + ASocket.errorString());
    };
    const QString dropped =
        QStringLiteral("TCPServer 丢弃: ") + message.Command() + QLatin1Char(' ') + message.DeviceId();
    TPairTask task;
    task.DeviceId = message.DeviceId();
    if (message.Command() == TPairDeviceIds::WelcomeCommand()) {
        // A welcome is a small unit, also when it comes again: the device
        // keeps its text.
        if (unitSize > FConfig.Timings.MaxUnboundUnitSize) {
            FLogger->Log(dropped);
            return true;
        }
        const TPairDeviceWelcomeMessageText welcome = TPairDeviceWelcomeMessageText::FromText(message.Message());
        // Ignored without an answer. A connection that has not introduced a device by then stays
        // unbound, and the welcome time-out closes it.
        if (!welcome.IsValid() || welcome.GroupId() != CurrentDevice().FGroupId)
            return true;
        // A connection introduces one device.
        if (!AConnection.DeviceId.isEmpty() && AConnection.DeviceId != message.DeviceId()) {
            FLogger->Log(dropped);
            return true;
        }
        TPairClaims::TClaim claim;
        claim.DeviceId = message.DeviceId();
        claim.Address = AConnection.Address;
        claim.Port = welcome.Port();
        claim.IPVersion = AIPVersion;
        // The local end of the socket tells which interface the peer came in on, and with it the
        // scope id needed to connect back. IPv4 has none and uses 0.
        claim.ScopeId =
            AIPVersion == 1 ? TIdUtils::GetIPv6ScopeId(FAddressList, TIdUtils::AddressText(ASocket.localAddress())) : 0;
        claim.Update.Kind = TPairTaskKind::AddOrUpdatePairDevice;
        // Seven values: the five of an announcement, then group id and text. They stay with the
        // claim and reach the device list only when a follow-up hands them out as an update.
        claim.Update.Params = {message.DeviceId(), AConnection.Address, welcome.Port(), AIPVersion,
                               claim.ScopeId,      welcome.GroupId(),   welcome.Text()};
        // (the claim follows what the connection handed over before it)
        SettleAcknowledgements(AThread, ASocket, AReader, APending, true);
        TPairClaims::TFollowUp followUp;
        if (!FClaims.Claim(
                AConnection.Token, claim, [&AThread] { return AThread.Terminated(); }, followUp)) {
            FLogger->Log(QStringLiteral("TCPServer 拒绝: ") + message.DeviceId() + QLatin1Char(' ') +
                         AConnection.Address);
            return false;
        }
        // Pushed only after Claim has returned, so the claim is already registered when the
        // manager thread looks into it.
        PushFollowUp(followUp);
        // Set only after the claim was accepted: from now on other commands are compared with this
        // id.
        AConnection.DeviceId = message.DeviceId();
        acknowledge();
        return true;
    }
    // Every other command only from the device this connection introduced,
    // while it speaks for that device.
    bool heard = false;
    bool paired = false;
    // Before the welcome the connection's id is empty, and a claim still waiting for its proof is
    // not heard. Messages are dropped in both cases without an acknowledgement, so their sender
    // can repeat them.
    if (message.DeviceId() != AConnection.DeviceId || !FClaims.State(AConnection.Token, heard, paired) || !heard) {
        FLogger->Log(dropped);
        return true;
    }
    if (message.Command() == TPairDeviceIds::ShutdownCommand()) {
        // Waits until the application has dealt with the messages sent before the shutdown; only
        // then is the removal queued, which would otherwise get them refused as coming from an
        // unknown device.
        acknowledge();
        task.Kind = TPairTaskKind::RemovePairDevice;
        PushTask(task);
        return true;
    }
    // The message is acknowledged once the application took it (the manager
    // thread may drop it: its device refused or forgotten meanwhile); it
    // counts against the budget until then.
    task.Kind = TPairTaskKind::MessageReceived;
    task.Command = message.Command();
    task.Message = message.Message();
    task.MessageId = message.MessageId();
    task.Params = {AConnection.Address};
    // Shared by the task and the waiting list, so either side may go first: the connection can end
    // while the task is still queued.
    task.Reply = std::make_shared<TPairTaskReply>();
    const qint64 held = PairMessageFootprint(task.Command, task.Message, task.MessageId);
    // Counted before the task is pushed. The same figure goes to APending, which hands it back as
    // released once the message is settled, so the two must stay equal.
    AReader.Keep(held);
    PushTask(task);
    APending.Add(task.Reply, !message.MessageId().isEmpty(), dropped, held);
    return true;
}

// The order of Params here is address, port, IP version, scope id. A ProofResult has the outcome
// as its second value, so there the port and what follows sit one place further on.
void TPairDeviceManagerThread::PushProveDevice(const TPairClaims::TClaim& AClaim)
{
    FLogger->Log(QStringLiteral("TCPServer 待证实: ") + AClaim.DeviceId + QLatin1Char(' ') + AClaim.Address);
    TPairTask task;
    task.Kind = TPairTaskKind::ProveDevice;
    task.DeviceId = AClaim.DeviceId;
    task.Params = {AClaim.Address, AClaim.Port, AClaim.IPVersion, AClaim.ScopeId};
    PushTask(task);
}

void TPairDeviceManagerThread::PushFollowUp(const TPairClaims::TFollowUp& AFollowUp)
{
    // Updates go first: they may put the device in the list, and DoProveDevice turns down a claim
    // whose device it does not find there.
    for (const TPairTask& update : AFollowUp.Updates)
        PushTask(update);
    for (const TPairClaims::TClaim& claim : AFollowUp.ToProve)
        PushProveDevice(claim);
}

// Carries the proofs from the device list over to FClaims, which the connection threads ask.
// FDevices is used without a lock here, so it must run on the manager thread.
void TPairDeviceManagerThread::UpdateProvenAddresses()
{
    QHash<QString, QString> proofs;
    QSet<QString> fresh;
    FDevices.TakeProofs(proofs, fresh);
    const TPairClaims::TFollowUp followUp = FClaims.SetProofs(proofs, fresh);
    // A device whose connection was heard at its earlier proof when it
    // proved itself elsewhere.
    for (const QString& deviceId : followUp.Disputed)
        if (TqvPairDevice* device = FDevices.Find(deviceId))
            device->SetDisputed();
    PushFollowUp(followUp);
}

// Ends in one of three ways: a running search already covers the claim, the claim is turned down
// at once through DoProofResult, or a new search starts whose outcome arrives later as a
// ProofResult task.
void TPairDeviceManagerThread::DoProveDevice(const TPairTask& ATask)
{
    const QString address = ATask.Params.value(0).toString();
    // A search under way there for the device answers this claim too.
    if (std::any_of(FSearches.begin(), FSearches.end(), [&](const TSearch& ASearch) {
            return ASearch.DeviceId == ATask.DeviceId && ASearch.Address == address;
        }))
        return;
    TPairProofThread::TSearch search;
    search.DeviceId = ATask.DeviceId;
    search.Address = address;
    search.Port = static_cast<quint16>(ATask.Params.value(1).toUInt());
    search.IPVersion = ATask.Params.value(2).toInt();
    search.ScopeId = ATask.Params.value(3).toUInt();
    TPairTask result;
    result.Kind = TPairTaskKind::ProofResult;
    result.DeviceId = ATask.DeviceId;
    // Prepared as a failure in the layout of ProofResult, so that each refusal below takes the
    // same path as a search that failed.
    result.Params = {address, false, search.Port, search.IPVersion, search.ScopeId};
    if (!FDevices.Find(ATask.DeviceId)) {
        DoProofResult(result);
        return;
    }
    // Every claim that waits is looked into at once: a search costs a
    // connection of the one search thread, and the claims that wait are
    // bounded by the servers' connections. A search that no claim waits for
    // any more gives way to a new one when as many run as may; a claim
    // beyond the caps is not looked into (it closes; the device can claim
    // again).
    const auto atAddress = std::count_if(FSearches.begin(), FSearches.end(),
                                         [&](const TSearch& ASearch) { return ASearch.Address == address; });
    // Looked at before the total, so that a full address does not push out a search that runs
    // elsewhere. With a limit of 3, a third search at the address is let in and a fourth refused;
    // a limit of 0 or less counts as 1.
    bool refuse = atAddress >= std::max(1, FConfig.Timings.MaxDevicesPerAddress);
    if (!refuse && static_cast<int>(FSearches.size()) >= std::max(1, FConfig.Timings.MaxSearches)) {
        const auto unwaited = std::find_if(FSearches.begin(), FSearches.end(), [&](const TSearch& ASearch) {
            return !FClaims.Waiting(ASearch.DeviceId, ASearch.Address);
        });
        if (unwaited != FSearches.end()) {
            // The search thread exists here, because an entry gets into FSearches only after it
            // was made. The entry is erased last, as the iterator is still read for the call and
            // the log.
            FProofThread->GiveUp(unwaited->DeviceId, unwaited->Address);
            FLogger->Log(QStringLiteral("查找 让出: ") + unwaited->DeviceId + QLatin1Char(' ') + unwaited->Address);
            FSearches.erase(unwaited);
        } else {
            refuse = true;
        }
    }
    if (refuse) {
        FLogger->Log(QStringLiteral("查找 拒绝: ") + ATask.DeviceId + QLatin1Char(' ') + address);
        DoProofResult(result);
        return;
    }
    // This text is for the log only; the search itself gets address and scope id separately.
    const QString host = search.IPVersion == 1 ? TIdUtils::HostWithScope(address, search.ScopeId) : address;
    FLogger->Log(QStringLiteral("查找: ") + ATask.DeviceId + QLatin1Char(' ') + host + QLatin1Char(' ') +
                 QString::number(search.Port));
    // Made at the first search and kept for later ones until TearDown.
    if (!FProofThread) {
        // The callback holds the sink and not the manager, since a search may finish after
        // TearDown has let the thread go. Its result then meets a closed sink.
        const std::shared_ptr<TTaskSink> sink = FProofSink;
        FProofThread = MakeThread<TPairProofThread>(
            CurrentDevice().FGroupId, FConfig.Timings, FLogger,
            [sink](const TPairProofThread::TSearch& ASearch, bool AProved) {
                TPairTask done;
                done.Kind = TPairTaskKind::ProofResult;
                done.DeviceId = ASearch.DeviceId;
                done.Params = {ASearch.Address, AProved, ASearch.Port, ASearch.IPVersion, ASearch.ScopeId};
                sink->Push(done);
            });
    }
    FSearches.push_back({ATask.DeviceId, address});
    FProofThread->Search(search);
}

// Takes the outcome of a search as well as refusals that never became one; for those the erase
// below finds nothing.
void TPairDeviceManagerThread::DoProofResult(const TPairTask& ATask)
{
    const QString address = ATask.Params.value(0).toString();
    std::erase_if(FSearches, [&](const TSearch& ASearch) {
        return ASearch.DeviceId == ATask.DeviceId && ASearch.Address == address;
    });
    TqvPairDevice* device = FDevices.Find(ATask.DeviceId);
    // A search that succeeded for a device no longer in the list counts as failed, so the claims
    // waiting there are not left hanging.
    if (device && ATask.Params.value(1).toBool()) {
        // The device proved itself there: the address is its proof, its
        // outgoing connection goes there, and the claims waiting there are
        // heard (and their news of the device taken) once the proof is known;
        // those from elsewhere close when the proof moved (a connection of
        // the device heard at the earlier proof makes it disputed).
        device->ProvedAt(ATask.Params.value(3).toInt(), address, static_cast<quint16>(ATask.Params.value(2).toUInt()),
                         ATask.Params.value(4).toUInt());
        // The proof has to reach FClaims before the list is worked out, as the list asks FClaims
        // which devices are heard.
        UpdateProvenAddresses();
        DoPairDevicesChanged();
        return;
    }
    FClaims.ProofFailed(ATask.DeviceId, address);
}

void TPairDeviceManagerThread::DoConfirmDelivery(const TPairTask& ATask)
{
    TqvPairDevice* device = FDevices.Find(ATask.DeviceId);
    // Reports only the immediate failure; when the device accepts the request, the outcome comes
    // through its delivery callback.
    if (!device || !device->ConfirmDelivery(ATask.Params.value(0).toString()))
        ReportDelivery(ATask.DeviceId, false);
}

// The callback runs with FLock held, which is what lets Quit cut it off for certain. It must not
// call back into anything that takes FLock.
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
    TqvPairDevice* device = FDevices.Find(ATask.DeviceId);
    const bool taken = device && !device->NotCompatible() && device->GroupId() == CurrentDevice().FGroupId;
    if (!taken) {
        // The connection waits for this answer: false lets it give back the budget the message
        // took, without acknowledging it. Not every task has a reply, hence the check.
        if (ATask.Reply)
            ATask.Reply->Answer(false);
        FLogger->Log(QStringLiteral("丢弃: ") + ATask.Command + QLatin1Char(' ') + ATask.DeviceId);
        return;
    }
    if (!ATask.MessageId.isEmpty()) {
        // A repeat (its acknowledgement was lost) is acknowledged again and
        // not told twice.
        if (device->ContainsReceivedMessageId(ATask.MessageId)) {
            if (ATask.Reply)
                ATask.Reply->Answer(true);
            return;
        }
        // Noted before the application is told, so a repeat handled later finds the id. Both steps
        // run on the manager thread, so two copies of a message cannot slip through together.
        device->AddReceivedMessageId(ATask.MessageId);
    }
    // The application answers the reply as it takes the message.
    RaiseMessageReceived(ATask.DeviceId, ATask.Command, ATask.Message, ATask.Params.value(0).toString(), ATask.Reply);
}

// Works the list of paired devices out anew and tells the application only if it differs from the
// last one. Three change tasks in a row that find the same list lead to one call at most.
void TPairDeviceManagerThread::DoPairDevicesChanged()
{
    UpdateProvenAddresses();
    const TqvPairDeviceInfoArray paired =
        FDevices.Paired([this](const QString& ADeviceId) { return FClaims.Heard(ADeviceId); });
    if (paired == FLastPairedDevices)
        return;
    // Stored before the callback runs, and also when there is none to run.
    FLastPairedDevices = paired;
    std::lock_guard<std::mutex> guard(FLock);
    if (FOnPairDevicesChanged)
        FOnPairDevicesChanged(paired);
}

// Adds a device or refreshes a known one, from an announcement with five values or a welcome with
// seven: id, address, port, IP version, scope id, then group id and text.
void TPairDeviceManagerThread::DoAddOrUpdatePairDevice(const TPairTask& ATask)
{
    const QVariantList& params = ATask.Params;
    if (params.size() < 5)
        return;
    const QString deviceId = params.at(0).toString();
    if (!TPairDeviceIds::IsValidDeviceId(deviceId) || deviceId == CurrentDevice().FDeviceId)
        return;
    TqvPairDevice* device = FDevices.Find(deviceId);
    if (!device) {
        const QString origin = params.at(1).toString();
        // The address a device is first seen at counts as its origin for the limits of the list.
        // Making room may cost other devices their place, and each of those goes through
        // ForgetDevice.
        if (!FDevices.MakeRoomFor(origin, [this](TPairDeviceList::TDevicePtr AVictim) {
                ForgetDevice(std::move(AVictim), QStringLiteral("忘记: "));
            })) {
            FLogger->Log(QStringLiteral("拒绝设备: ") + deviceId);
            // Without a place in the list the device cannot be heard, so its claims are released
            // and its connections close.
            FClaims.ReleaseDevice(deviceId);
            return;
        }
        // The callbacks handed over here and the delivery one below only push tasks, so whichever
        // thread a device calls them on, the list is still touched by the manager thread alone.
        device = FDevices.Add(std::make_unique<TqvPairDevice>(
            deviceId, FLogger,
            [this](TqvPairDevice* ADevice) {
                TPairTask task;
                task.Kind = TPairTaskKind::FatalError;
                task.DeviceId = ADevice->DeviceId();
                PushTask(task);
            },
            [this](TqvPairDevice*, const QString& ADeviceId, const QString& ACommand, const QString& AMessage,
                   const QString& AMessageId, const QString& AAddress, const std::shared_ptr<TPairTaskReply>& AReply) {
                TPairTask task;
                task.Kind = TPairTaskKind::MessageReceived;
                task.DeviceId = ADeviceId;
                task.Command = ACommand;
                task.Message = AMessage;
                task.MessageId = AMessageId;
                task.Params = {AAddress};
                task.Reply = AReply;
                PushTask(task);
            },
            [this](TqvPairDevice*) {
                TPairTask task;
                task.Kind = TPairTaskKind::PairDevicesChanged;
                PushTask(task);
            },
            CurrentDevice(), FConfig.Timings, FBuffers, origin));
        device->SetOnDelivery([this](TqvPairDevice* ADevice, bool ADelivered) {
            TPairTask task;
            task.Kind = TPairTaskKind::DeliveryReport;
            task.DeviceId = ADevice->DeviceId();
            task.Params = {ADelivered};
            PushTask(task);
        });
    }
    // Only a welcome gets in here. Empty values are passed over, so they do not wipe out a group
    // id or text already known.
    if (params.size() > 6) {
        if (!params.at(5).toString().isEmpty())
            device->SetGroupId(params.at(5).toString());
        if (!params.at(6).toString().isEmpty())
            device->SetWelcomeMessage(params.at(6).toString());
    }
    const auto port = static_cast<quint16>(params.at(2).toUInt());
    // Each IP version has its own setter, so news of a device over one version goes to that
    // version's address.
    if (params.at(3).toInt() == 1)
        device->SetIPv6(params.at(1).toString(), port, params.at(4).toUInt());
    else
        device->SetIPv4(params.at(1).toString(), port);
    // Queued and not called directly, so the change is looked at after the tasks already waiting;
    // if the list is the same, nobody is told.
    TPairTask changed;
    changed.Kind = TPairTaskKind::PairDevicesChanged;
    PushTask(changed);
}

void TPairDeviceManagerThread::DoRemovePairDevice(const TPairTask& ATask)
{
    // Take moves the device out of the list and into this scope. An unknown id gives null, so a
    // shutdown that arrives twice does nothing the second time.
    if (TPairDeviceList::TDevicePtr device = FDevices.Take(ATask.DeviceId))
        ForgetDevice(std::move(device), QStringLiteral("移除: "));
}

// Takes over a device that must not be null and has already left the list, and gives it up for
// good.
void TPairDeviceManagerThread::ForgetDevice(TPairDeviceList::TDevicePtr ADevice, const QString& ALogText)
{
    FLogger->Log(ALogText + ADevice->DeviceId());
    // Its connections close: the outgoing one at once, without waiting for
    // its thread (which ends on its own); the server's when it sees the id
    // gone.
    FClaims.ReleaseDevice(ADevice->DeviceId());
    ADevice->PrepareFree();
    ADevice->Abandon();
    ADevice.reset();
    // Only now is the device gone from the list, so the proofs handed to FClaims no longer include
    // its own.
    UpdateProvenAddresses();
    TPairTask changed;
    changed.Kind = TPairTaskKind::PairDevicesChanged;
    PushTask(changed);
}

// After Quit the callback is empty: the message goes nowhere and its reply gets no answer here, so
// it is not acknowledged as taken.
void TPairDeviceManagerThread::RaiseMessageReceived(const QString& ADeviceId, const QString& ACommand,
                                                    const QString& AMessage, const QString& AAddress,
                                                    const std::shared_ptr<TPairTaskReply>& AReply)
{
    std::lock_guard<std::mutex> guard(FLock);
    if (FOnMessageReceived)
        FOnMessageReceived(ADeviceId, ACommand, AMessage, AAddress, AReply);
}

void TPairDeviceManagerThread::RaiseFatalError()
{
    std::lock_guard<std::mutex> guard(FLock);
    if (FOnFatalError)
        FOnFatalError();
}

// Ends everything in an order that matters: the flag first, then discovery, searches, devices and
// servers, and the queue last.
void TPairDeviceManagerThread::TearDown()
{
    {
        std::lock_guard<std::mutex> guard(FLock);
        // Set before anything is taken apart, so that receivers and connections stop at their next
        // check instead of starting new work.
        FDestroying = true;
    }
    DoStopDiscover();
    // The searches under way end on their own and tell nobody.
    FProofSink->Close();
    if (FProofThread) {
        FProofThread->Terminate();
        // The manager does not wait for a search that may still be connecting. The sink was closed
        // above, so a late result finds no owner.
        FProofThread->SetDontWaitWhenDestroy(true);
        FProofThread->SetWaitFinishTimeout(0);
        FProofThread.reset();
    }
    FSearches.clear();
    // TakeLast gives null once the list is empty, which ends the loop. Each device is disconnected
    // and then destroyed at the end of its round, before the next one is taken.
    while (TPairDeviceList::TDevicePtr device = FDevices.TakeLast()) {
        device->PrepareFree();
        device->Disconnect();
    }
    // Destroyed while the queue is still open, because a connection in the middle of a unit may
    // push one more task before it ends.
    FIPv4TCPServer.reset();
    FIPv6TCPServer.reset();
    FTasks.DoShutDown();
}
