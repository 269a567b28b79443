/*
 * Runs both ends of tethering on a local network: it answers and sends broadcast queries, records
 * the managers that reply, and carries strings over streams between profiles. A communication
 * thread owns the stream server and the discovery receiver and hands their work to the network
 * adapter, which looks up profiles through its manager. Outgoing streams belong to the application
 * profile, which asks the adapter only for the remote address and the timeouts. An adapter has to
 * be started before discovery, because a query carries the port on which replies are heard. Each
 * class guards its lists with its own lock, and slow work or the freeing of threads is mostly done
 * after that lock is released.
 */
#include "TetheringFramework.h"

#include "Format.h"
#include "StateKeepers.h"
#include "XoMultiLang.h"
#include "qvPairDevice.h"
#include "qvUtils.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QUdpSocket>

#include <algorithm>

namespace {

// Malformed text and JSON that is not an object both give an empty object, so callers need no
// separate error path: they test for a key or for an empty value.
QJsonObject ParseObject(const QByteArray& AText)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(AText, &error);
    return error.error == QJsonParseError::NoError && document.isObject() ? document.object() : QJsonObject();
}

QByteArray Compact(const QJsonObject& AObject)
{
    return QJsonDocument(AObject).toJson(QJsonDocument::Compact);
}

// The manager's identifier is left out, since the enclosing discovery reply carries it once for
// all its profiles. A connection is flattened to one string, so TCP over Network becomes
// "TCP/Network".
QJsonObject ProfileToJson(const TTetheringProfileInfo& AInfo)
{
    QJsonArray connections;
    for (const TTetheringAllowedConnection& connection : AInfo.AllowedConnections)
        connections.append(connection.ProtocolType + QLatin1Char('/') + connection.AdapterType);
    return QJsonObject{
        {QStringLiteral("Identifier"), AInfo.ProfileIdentifier}, {QStringLiteral("Text"), AInfo.ProfileText},
        {QStringLiteral("Group"), AInfo.ProfileGroup},           {QStringLiteral("Type"), AInfo.ProfileType},
        {QStringLiteral("Version"), AInfo.ProfileVersion},       {QStringLiteral("Connections"), connections}};
}

// Counterpart of ProfileToJson, with the manager's identifier supplied from the reply around it.
// Missing keys are no error: they leave empty strings, version 0 or an empty connection list.
TTetheringProfileInfo ProfileFromJson(const QString& AManager, const QJsonObject& AObject)
{
    TTetheringProfileInfo info;
    info.ManagerIdentifier = AManager;
    info.ProfileIdentifier = AObject.value(QStringLiteral("Identifier")).toString();
    info.ProfileText = AObject.value(QStringLiteral("Text")).toString();
    info.ProfileGroup = AObject.value(QStringLiteral("Group")).toString();
    info.ProfileType = AObject.value(QStringLiteral("Type")).toString();
    info.ProfileVersion = AObject.value(QStringLiteral("Version")).toInt();
    for (const QJsonValue& value : AObject.value(QStringLiteral("Connections")).toArray()) {
        const QString text = value.toString();
        // Splits at the first slash only: "TCP/Network" gives "TCP" and "Network", while "A/B/C"
        // gives "A" and "B/C". Text without a slash leaves the adapter type empty.
        info.AllowedConnections.append({text.section(QLatin1Char('/'), 0, 0), text.section(QLatin1Char('/'), 1)});
    }
    return info;
}

// Reads units until one is complete or the time is up.
bool ReadUnit(QTcpSocket& ASocket, TPairFrameReader& AReader, uint32_t ATimeout, QByteArray& AUnit,
              const std::function<bool()>& AStop = {})
{
    QElapsedTimer timer;
    timer.start();
    // The reader may already hold a whole unit from an earlier read, and then it is taken without
    // touching the socket. A partial unit stays in the reader after a timeout, so a later call
    // with the same reader carries on where this one ended.
    while (!AReader.HasUnit()) {
        // Checked on each round, and a wait lasts at most 10 ms, so a stop request or the end of
        // the time is noticed soon. A timeout of 0 succeeds only when a unit is already complete.
        if ((AStop && AStop()) || timer.elapsed() >= ATimeout)
            return false;
        // Buffered bytes are looked for first because waitForReadyRead reports new arrivals only.
        // It also means that data received before the peer closed is still read before the lost
        // connection ends the call.
        if (ASocket.bytesAvailable() == 0 && !ASocket.waitForReadyRead(10)) {
            if (ASocket.state() != QAbstractSocket::ConnectedState)
                return false;
            continue;
        }
        // Returns at once when the reader refuses the data; ServeStream asks TooLong() afterwards
        // to tell this from a plain timeout.
        if (!AReader.Append(ASocket.readAll()))
            return false;
    }
    AUnit = AReader.TakeUnit();
    return true;
}

} // namespace

// ===================================================== TTetheringThreadTimer

TTetheringThreadTimer::TTetheringThreadTimer(uint32_t AInterval, bool ARepeat, std::function<void()> AOnTimer)
    : TqvThread(true), FInterval(AInterval), FRepeat(ARepeat), FOnTimer(std::move(AOnTimer))
{
}

// Waits before the first call, so a timer terminated during its interval ends without calling the
// procedure. When repeating, the interval starts anew after the procedure returns, so its running
// time adds to the period.
void TTetheringThreadTimer::Execute()
{
    do {
        if (!SleepUnlessTerminated(FInterval))
            return;
        if (FOnTimer)
            FOnTimer();
    } while (FRepeat);
}

// ================================ TTetheringNetworkManagerCommunicationThread

TTetheringNetworkManagerCommunicationThread::TTetheringNetworkManagerCommunicationThread(
    TTetheringNetworkAdapter* AAdapter)
    : TqvThread(true), FAdapter(AAdapter)
{
}

// Blocks the caller until Execute has tried both ports. Waiting on the flag, and not on the
// notification alone, also covers a thread that finishes its setup before this wait begins.
bool TTetheringNetworkManagerCommunicationThread::StartListening()
{
    Start();
    std::unique_lock<std::mutex> lock(FSetupLock);
    FSetupDone.wait(lock, [this] { return FSetupFinished; });
    return FStreamPort != 0 && FDiscoveryPort != 0;
}

void TTetheringNetworkManagerCommunicationThread::Execute()
{
    // A copy taken once, so a later SetConfig does not change the port ranges or the poll step of
    // a thread that already runs.
    const TTetheringConfig config = FAdapter->Config();
    TqvThreadPtr<TPairTCPServer> server(new TPairTCPServer(
        QHostAddress(QHostAddress::AnyIPv4), config.StreamPorts, TPairTimings(), nullptr,
        [this](TqvThread& AThread, QTcpSocket& ASocket) { FAdapter->ServeStream(AThread, ASocket); }));
    QString error;
    quint16 reached = 0;
    FStreamPort = server->Listen(error, reached);
    TqvThreadPtr<TPairUDPReceiver> receiver;
    // The receiver is made only when the server has a port. Without one the start has failed
    // anyway, and FDiscoveryPort stays 0.
    if (FStreamPort != 0) {
        receiver.reset(new TPairUDPReceiver(TPairUDPReceiver::TKind::IPv4Broadcast, QHostAddress(), 0, QHostAddress(),
                                            config.DiscoveryPorts, config.PollStep,
                                            [this](const QByteArray& AData, const QHostAddress& ASender, int,
                                                   uint32_t) { FAdapter->DiscoveryDatagram(AData, ASender); }));
        FDiscoveryPort = receiver->Listen(error, reached);
    }
    {
        // The flag is set under the lock so that the change cannot fall between the waiter's check
        // of it and its going to sleep, which would lose the notification.
        std::lock_guard<std::mutex> guard(FSetupLock);
        FSetupFinished = true;
    }
    FSetupDone.notify_all();
    // Keeps the server and the receiver alive until termination. If either port is 0 the loop ends
    // at once, and the thread cleans up while StartListening reports the failure.
    while (FStreamPort != 0 && FDiscoveryPort != 0 && SleepUnlessTerminated(config.PollStep)) {
    }
    // Both are asked to stop before either pointer goes out of scope; the receiver, declared last,
    // is then released first.
    if (receiver)
        receiver->Terminate();
    server->Terminate();
}

// ================================================== TTetheringNetworkAdapter

TTetheringNetworkAdapter::TTetheringNetworkAdapter(const TTetheringConfig& AConfig)
    : TTetheringAdapter(QStringLiteral("Network")), FConfig(AConfig)
{
}

// The order matters: the timer's callback can start background work, so the timer goes before the
// background threads. All these threads use this adapter, so they have to be gone before its
// fields are.
TTetheringNetworkAdapter::~TTetheringNetworkAdapter()
{
    StopDiscoveryTimer();
    FreeCommunicationThread();
    FBackgroundThreads.reset();
}

// The timer is moved out under the lock but freed outside it. Its callback takes FLock in
// RemoteProfiles and RunInBackground, so a free that waits for the callback while holding the lock
// would deadlock.
void TTetheringNetworkAdapter::StopDiscoveryTimer()
{
    TqvThreadPtr<TqvThread> timer;
    {
        std::lock_guard<std::mutex> guard(FLock);
        timer = std::move(FDiscoveryTimer);
    }
    timer.reset();
}

TqvThreadPtr<TTetheringNetworkManagerCommunicationThread> TTetheringNetworkAdapter::CreateCommunicationThread()
{
    return TqvThreadPtr<TTetheringNetworkManagerCommunicationThread>(
        new TTetheringNetworkManagerCommunicationThread(this));
}

// Passes false for repeating, so discovery ends once for each timer.
TqvThreadPtr<TqvThread> TTetheringNetworkAdapter::CreateThreadTimer(uint32_t AInterval, std::function<void()> AOnTimer)
{
    return TqvThreadPtr<TqvThread>(new TTetheringThreadTimer(AInterval, false, std::move(AOnTimer)));
}

// The thread list is made on first use, and threads that have finished are freed at each call, so
// it does not grow with every discovery.
void TTetheringNetworkAdapter::RunInBackground(std::function<void()> AProc)
{
    std::lock_guard<std::mutex> guard(FLock);
    if (!FBackgroundThreads)
        FBackgroundThreads = std::make_unique<TqvThreadObjList>();
    FBackgroundThreads->FreeFinished();
    FBackgroundThreads->CreateAnonymousThread(std::move(AProc))->Start();
}

// Moved out under the lock and freed outside it, as with the timer: the thread's stream and
// datagram callbacks take FLock themselves through StreamPort and AddRemoteManager.
void TTetheringNetworkAdapter::FreeCommunicationThread()
{
    TqvThreadPtr<TTetheringNetworkManagerCommunicationThread> thread;
    {
        std::lock_guard<std::mutex> guard(FLock);
        thread = std::move(FCommunicationThread);
    }
    thread.reset();
}

// Does nothing when already running. The thread stays in a local pointer until it listens, so a
// failed start frees it as the exception leaves and Running() remains false.
void TTetheringNetworkAdapter::StartAdapter()
{
    if (Running())
        return;
    TqvThreadPtr<TTetheringNetworkManagerCommunicationThread> thread = CreateCommunicationThread();
    if (!thread->StartListening())
        throw ETetheringException(
            Format(TXoRSStore::Sole()->TetheringNoFreePortFmt(), FConfig.StreamPorts.First, FConfig.StreamPorts.Last));
    std::lock_guard<std::mutex> guard(FLock);
    FCommunicationThread = std::move(thread);
}

// Stops listening and any pending end of discovery. The remote managers found so far are kept, and
// background threads remain until the destructor.
void TTetheringNetworkAdapter::StopAdapter()
{
    StopDiscoveryTimer();
    FreeCommunicationThread();
}

bool TTetheringNetworkAdapter::Running() const
{
    std::lock_guard<std::mutex> guard(FLock);
    return static_cast<bool>(FCommunicationThread);
}

quint16 TTetheringNetworkAdapter::StreamPort() const
{
    std::lock_guard<std::mutex> guard(FLock);
    return FCommunicationThread ? FCommunicationThread->StreamPort() : 0;
}

// Adds a manager or updates a known one. Host and port are always overwritten, but an empty
// profile list leaves the stored profiles as they were, so giving just a new address does not lose
// what discovery found.
void TTetheringNetworkAdapter::AddRemoteManager(const QString& AIdentifier, const QString& AHost, quint16 APort,
                                                const TTetheringProfileInfoList& AProfiles)
{
    std::lock_guard<std::mutex> guard(FLock);
    TRemoteManager& manager = FRemoteManagers[AIdentifier];
    manager.Host = AHost;
    manager.Port = APort;
    if (!AProfiles.isEmpty())
        manager.Profiles = AProfiles;
}

// Copies the address out under the lock, so the caller can connect without holding it. The output
// arguments are left untouched when the manager is unknown.
bool TTetheringNetworkAdapter::FindRemoteManager(const QString& AIdentifier, QString& AHost, quint16& APort) const
{
    std::lock_guard<std::mutex> guard(FLock);
    const auto it = FRemoteManagers.constFind(AIdentifier);
    if (it == FRemoteManagers.constEnd())
        return false;
    AHost = it->Host;
    APort = it->Port;
    return true;
}

TTetheringProfileInfoList TTetheringNetworkAdapter::RemoteProfiles() const
{
    std::lock_guard<std::mutex> guard(FLock);
    TTetheringProfileInfoList result;
    for (const TRemoteManager& manager : FRemoteManagers)
        result += manager.Profiles;
    return result;
}

// Sends the queries on a background thread and returns without waiting for answers. A new call
// replaces the timer of the one before, so the end is reported for the latest call. The result
// then lists all known remote profiles, including those from earlier discoveries.
void TTetheringNetworkAdapter::DiscoverManagers(uint32_t ATimeout)
{
    RunInBackground([this] { SendDiscoveryQueries(); });
    StopDiscoveryTimer();
    TqvThreadPtr<TqvThread> timer = CreateThreadTimer(ATimeout, [this] {
        if (OnEndManagersDiscovery)
            OnEndManagersDiscovery(RemoteProfiles());
        // The exchange clears the request as it reads it, so one AutoConnect leads to one round of
        // connecting and a plain discovery to none. Connecting goes to another thread because each
        // attempt can block: with the default times, up to 2000 ms to connect and then 5000 ms for
        // the answer.
        if (FAutoConnectPending.exchange(false))
            RunInBackground([this] { ConnectProfiles(); });
    });
    timer->Start();
    std::lock_guard<std::mutex> guard(FLock);
    FDiscoveryTimer = std::move(timer);
}

void TTetheringNetworkAdapter::AutoConnect(uint32_t ATimeout)
{
    // Set before discovery starts, so that the timer's callback sees it however short the timeout
    // is.
    FAutoConnectPending = true;
    DiscoverManagers(ATimeout);
}

// Works on a copy of the profile list, so the manager's lock is not held during slow connects; the
// copy holds bare pointers, and the profiles must stay alive meanwhile. Groups are compared as
// plain text, so a profile without a group matches remote profiles that have none either. Remote
// profiles already connected are skipped, which makes repeated rounds harmless.
void TTetheringNetworkAdapter::ConnectProfiles()
{
    TTetheringManager* manager = Manager();
    if (!manager)
        return;
    for (TTetheringProfile* profile : manager->Profiles())
        if (auto* appProfile = dynamic_cast<TTetheringAppProfile*>(profile))
            for (const TTetheringProfileInfo& remote : RemoteProfiles())
                if (remote.ProfileGroup == appProfile->Group() && !appProfile->IsConnected(remote))
                    appProfile->Connect(remote);
}

void TTetheringNetworkAdapter::SendDiscoveryQueries()
{
    TTetheringManager* manager = Manager();
    // Reads the port in a lambda so that the lock is held for that moment only. It is the
    // receiver's port, not that of the socket below, which closes when this method returns;
    // replies would be lost there.
    const quint16 replyPort = [this] {
        std::lock_guard<std::mutex> guard(FLock);
        return FCommunicationThread ? FCommunicationThread->DiscoveryPort() : quint16(0);
    }();
    if (!manager || replyPort == 0)
        return;
    const QByteArray query = Compact(QJsonObject{{QStringLiteral("TetheringQuery"), manager->Identifier()},
                                                 {QStringLiteral("ReplyPort"), TPairDeviceUtils::IntToHex(replyPort)}});
    QUdpSocket socket;
    TIdUtils::NoProxy(socket);
    if (!socket.bind(QHostAddress(QHostAddress::AnyIPv4), 0))
        return;
    const TLocalAddressList addresses = FConfig.AddressList ? FConfig.AddressList() : TIdUtils::GetLocalAddressList();
    for (const TLocalAddress& address : addresses) {
        // Only IPv4 addresses with a broadcast address can be used; others, such as IPv6 ones, are
        // passed over.
        if (address.Address.protocol() != QAbstractSocket::IPv4Protocol || address.Broadcast.isNull())
            continue;
        // A listener takes one free port of the range, so all of them are tried: 2020 to 2039
        // makes 20 datagrams for each address. The counter is an int because a 16-bit one would
        // wrap round and never end if the range reached 65535.
        for (int port = FConfig.DiscoveryPorts.First; port <= FConfig.DiscoveryPorts.Last; ++port) {
            TIdUtils::NoteTraffic(address.Broadcast, address.Address);
            socket.writeDatagram(query, address.Broadcast, static_cast<quint16>(port));
        }
    }
}

// Runs on the receiver's thread for queries and replies alike, as both arrive at the same
// discovery port. The key in the object tells them apart, and text that does not parse has neither
// key and is dropped.
void TTetheringNetworkAdapter::DiscoveryDatagram(const QByteArray& AData, const QHostAddress& ASender)
{
    TTetheringManager* manager = Manager();
    if (!manager)
        return;
    const QJsonObject object = ParseObject(AData);
    const QString host = TIdUtils::AddressText(ASender);
    if (object.contains(QStringLiteral("TetheringQuery"))) {
        const QString from = object.value(QStringLiteral("TetheringQuery")).toString();
        quint16 replyPort;
        // A broadcast also reaches its sender, so a query with our own identifier is ignored, as
        // is one whose reply port cannot be read.
        if (from == manager->Identifier() ||
            !TPairDeviceUtils::TryHexToPort(object.value(QStringLiteral("ReplyPort")).toString(), replyPort))
            return;
        QJsonArray profiles;
        for (TTetheringProfile* profile : manager->Profiles())
            profiles.append(ProfileToJson(profile->Info()));
        const QByteArray reply = Compact(QJsonObject{{QStringLiteral("TetheringManager"), manager->Identifier()},
                                                     {QStringLiteral("Text"), manager->Text()},
                                                     {QStringLiteral("Port"), TPairDeviceUtils::IntToHex(StreamPort())},
                                                     {QStringLiteral("Profiles"), profiles}});
        QUdpSocket socket;
        TIdUtils::NoProxy(socket);
        TIdUtils::NoteTraffic(ASender, QHostAddress());
        socket.writeDatagram(reply, QHostAddress(host), replyPort);
        return;
    }
    const QString remote = object.value(QStringLiteral("TetheringManager")).toString();
    quint16 port;
    if (remote.isEmpty() || remote == manager->Identifier() ||
        !TPairDeviceUtils::TryHexToPort(object.value(QStringLiteral("Port")).toString(), port))
        return;
    TTetheringProfileInfoList profiles;
    for (const QJsonValue& value : object.value(QStringLiteral("Profiles")).toArray())
        profiles.append(ProfileFromJson(remote, value.toObject()));
    // The host is the datagram's source address and the port comes from its text, since the stream
    // server listens on another port than the one the datagram was sent from.
    AddRemoteManager(remote, host, port, profiles);
}

// Serves one incoming stream on a server thread. The first unit names the local profile, and that
// profile receives all later strings of the stream. One reader is used throughout, so bytes that
// arrive together with the opening unit are kept for the next read.
void TTetheringNetworkAdapter::ServeStream(TqvThread& AThread, QTcpSocket& ASocket)
{
    TPairFrameReader reader(FConfig.MaxUnitSize);
    const auto stop = [&AThread] { return AThread.Terminated(); };
    QByteArray unit;
    if (!ReadUnit(ASocket, reader, FConfig.ConnectTimeout, unit, stop))
        return;
    const QJsonObject opening = ParseObject(unit);
    TTetheringManager* manager = Manager();
    auto* profile =
        manager
            ? dynamic_cast<TTetheringAppProfile*>(manager->FindProfile(opening.value(QStringLiteral("To")).toString()))
            : nullptr;
    // The answer is sent before returning, so that Connect at the other end gets a 404 and not
    // just a closed connection.
    TIdUtils::Write(&ASocket, TPairDeviceResponseMessage(profile ? TPairDeviceResponseMessage::OK : 404).AsBytes());
    if (!profile)
        return;
    while (!AThread.Terminated()) {
        if (!ReadUnit(ASocket, reader, FConfig.PollStep, unit, stop)) {
            // ReadUnit also returns false when nothing came within PollStep, which is normal on an
            // idle stream. Only a lost connection or an oversized unit ends the stream here; a
            // stop request ends it through the loop condition.
            if (ASocket.state() != QAbstractSocket::ConnectedState || reader.TooLong())
                return;
            continue;
        }
        const QJsonObject object = ParseObject(unit);
        // Tests for the key, not its value, so an empty string is still delivered. A unit without
        // the key gets no acknowledgement.
        if (!object.contains(QStringLiteral("String")))
            continue;
        // The handler runs before the acknowledgement is written, so its running time counts
        // against the sender's AckTimeout. A handler that takes longer makes the sender report a
        // failure although the string arrived.
        profile->StringReceived(object.value(QStringLiteral("Description")).toString(),
                                object.value(QStringLiteral("String")).toString());
        TIdUtils::Write(&ASocket, TPairDeviceResponseMessage(TPairDeviceResponseMessage::OK).AsBytes());
    }
}

// ========================================================= TTetheringProfile

TTetheringProfile::TTetheringProfile(const QString& AProfileType)
    : FIdentifier(TqvUtils::GetNewGUIDAsStringExcludePunctuations()), FProfileType(AProfileType)
{
}

// By now the derived part is gone, so the SetManager call that RemoveProfile makes in return
// reaches the version of this class, not an override.
TTetheringProfile::~TTetheringProfile()
{
    if (FManager)
        FManager->RemoveProfile(this);
}

// SetManager and the manager's AddProfile and RemoveProfile call each other, and the order of the
// assignments ends the recursion. FManager is cleared before RemoveProfile, which then finds
// nothing to detach, and set before AddProfile, which then finds the profile already joined.
// Moving from one manager to another thus makes one call to each.
void TTetheringProfile::SetManager(TTetheringManager* AManager)
{
    if (AManager == FManager)
        return;
    TTetheringManager* old = FManager;
    FManager = nullptr;
    if (old)
        old->RemoveProfile(this);
    FManager = AManager;
    if (AManager)
        AManager->AddProfile(this);
}

// A profile without a manager gets an empty manager identifier. The allowed connections are looked
// up in the registry by type at each call, so they follow later registrations and are empty for an
// unregistered type.
TTetheringProfileInfo TTetheringProfile::Info() const
{
    TTetheringProfileInfo info;
    info.ManagerIdentifier = FManager ? FManager->Identifier() : QString();
    info.ProfileIdentifier = FIdentifier;
    info.ProfileText = FText;
    info.ProfileGroup = FGroup;
    info.ProfileType = FProfileType;
    info.ProfileVersion = FVersion;
    info.AllowedConnections = TTetheringProfiles::AllowedConnections(FProfileType);
    return info;
}

// ====================================================== TTetheringAppProfile

struct TTetheringAppProfile::TConnection {
    TTetheringProfileInfo Profile;
    // Held from writing a unit until its answer is read, so that two senders on one connection
    // cannot take each other's acknowledgement.
    std::mutex Lock;
    std::unique_ptr<QTcpSocket> Socket;
    // Lives as long as the socket, because it may hold bytes read beyond the unit last taken.
    std::unique_ptr<TPairFrameReader> Reader;
};

TTetheringAppProfile::TTetheringAppProfile() : TTetheringProfile(QStringLiteral("APPLICATION")) {}

TTetheringAppProfile::~TTetheringAppProfile()
{
    std::lock_guard<std::mutex> guard(FLock);
    FConnections.clear();
}

// The caller must hold FLock, and the pointer is good only while it does. Only the two identifiers
// are compared, so a remote profile whose text or version has changed is still found.
TTetheringAppProfile::TConnection* TTetheringAppProfile::FindConnection(const TTetheringProfileInfo& AProfile) const
{
    for (const auto& connection : FConnections)
        if (connection->Profile.ManagerIdentifier == AProfile.ManagerIdentifier &&
            connection->Profile.ProfileIdentifier == AProfile.ProfileIdentifier)
            return connection.get();
    return nullptr;
}

// Blocks while connecting and waiting for the answer to the opening unit. FLock is taken only at
// the end, so other connections stay usable meanwhile, and a failure on the way simply drops the
// new connection and leaves the list unchanged.
bool TTetheringAppProfile::Connect(const TTetheringProfileInfo& AProfile)
{
    TTetheringManager* manager = Manager();
    auto* adapter =
        manager ? dynamic_cast<TTetheringNetworkAdapter*>(manager->Adapter(QStringLiteral("Network"))) : nullptr;
    QString host;
    quint16 port = 0;
    if (!adapter || !adapter->FindRemoteManager(AProfile.ManagerIdentifier, host, port))
        return false;
    const TTetheringConfig& config = adapter->Config();
    auto connection = std::make_shared<TConnection>();
    connection->Profile = AProfile;
    connection->Socket = std::make_unique<QTcpSocket>();
    TIdUtils::NoProxy(*connection->Socket);
    connection->Reader = std::make_unique<TPairFrameReader>(config.MaxUnitSize);
    // Parses a numeric address and looks up no names, so the host given to AddRemoteManager has to
    // be an IP address.
    const QHostAddress address(host);
    TIdUtils::NoteTraffic(address, QHostAddress());
    connection->Socket->connectToHost(address, port);
    if (!connection->Socket->waitForConnected(static_cast<int>(config.ConnectTimeout)))
        return false;
    const QByteArray opening = Compact(QJsonObject{{QStringLiteral("From"), manager->Identifier()},
                                                   {QStringLiteral("FromProfile"), Identifier()},
                                                   {QStringLiteral("To"), AProfile.ProfileIdentifier}});
    QByteArray unit;
    if (!TIdUtils::Write(connection->Socket.get(), opening) ||
        !ReadUnit(*connection->Socket, *connection->Reader, config.AckTimeout, unit) ||
        TPairDeviceResponseMessage::FromBytes(unit).Code() != TPairDeviceResponseMessage::OK)
        return false;
    std::lock_guard<std::mutex> guard(FLock);
    // Keeps at most one connection for each remote profile: a new one replaces the old, but only
    // after the remote end has accepted it.
    std::erase_if(FConnections, [&](const auto& AConnection) {
        return AConnection->Profile.ManagerIdentifier == AProfile.ManagerIdentifier &&
               AConnection->Profile.ProfileIdentifier == AProfile.ProfileIdentifier;
    });
    FConnections.push_back(std::move(connection));
    return true;
}

// Takes the connection off the list first, so no new send can find it, then waits for its lock so
// that a send under way can finish before the socket is aborted. FLock is released before that
// wait, so it does not hold up other connections.
void TTetheringAppProfile::Disconnect(const TTetheringProfileInfo& AProfile)
{
    std::shared_ptr<TConnection> connection;
    {
        std::lock_guard<std::mutex> guard(FLock);
        const auto it = std::find_if(FConnections.begin(), FConnections.end(), [&](const auto& AConnection) {
            return AConnection->Profile.ManagerIdentifier == AProfile.ManagerIdentifier &&
                   AConnection->Profile.ProfileIdentifier == AProfile.ProfileIdentifier;
        });
        if (it == FConnections.end())
            return;
        connection = *it;
        FConnections.erase(it);
    }
    std::lock_guard<std::mutex> guard(connection->Lock);
    connection->Socket->abort();
}

TTetheringProfileInfoList TTetheringAppProfile::ConnectedProfiles() const
{
    std::lock_guard<std::mutex> guard(FLock);
    TTetheringProfileInfoList result;
    for (const auto& connection : FConnections)
        result.append(connection->Profile);
    return result;
}

bool TTetheringAppProfile::IsConnected(const TTetheringProfileInfo& AProfile) const
{
    std::lock_guard<std::mutex> guard(FLock);
    return FindConnection(AProfile) != nullptr;
}

bool TTetheringAppProfile::SendStream(const TTetheringProfileInfo& AProfile, const QString& ADescription,
                                      const QByteArray& AStream)
{
    std::shared_ptr<TConnection> connection;
    {
        // Copies the shared pointer while FLock is held, so the connection survives a Disconnect
        // that comes before the send is done.
        std::lock_guard<std::mutex> guard(FLock);
        for (const auto& candidate : FConnections)
            if (candidate.get() == FindConnection(AProfile))
                connection = candidate;
    }
    if (!connection)
        return false;
    TTetheringManager* manager = Manager();
    auto* adapter =
        manager ? dynamic_cast<TTetheringNetworkAdapter*>(manager->Adapter(QStringLiteral("Network"))) : nullptr;
    // Without a manager or a network adapter the default time applies, since the connection itself
    // does not depend on them.
    const uint32_t ackTimeout = adapter ? adapter->Config().AckTimeout : TTetheringConfig().AckTimeout;
    // The bytes travel as JSON text and must be valid UTF-8: other sequences are replaced in the
    // conversion, so binary data has to be encoded as text first.
    const QByteArray unit = Compact(QJsonObject{{QStringLiteral("Description"), ADescription},
                                                {QStringLiteral("String"), QString::fromUtf8(AStream)}});
    std::lock_guard<std::mutex> guard(connection->Lock);
    QByteArray answer;
    return TIdUtils::Write(connection->Socket.get(), unit) &&
           ReadUnit(*connection->Socket, *connection->Reader, ackTimeout, answer) &&
           TPairDeviceResponseMessage::FromBytes(answer).Code() == TPairDeviceResponseMessage::OK;
}

// Called on the stream's thread, so the handler must do its own locking or hand the string over.
// With no handler set the string is dropped, and ServeStream acknowledges it all the same.
void TTetheringAppProfile::StringReceived(const QString& ADescription, const QString& AString)
{
    if (OnStringReceived)
        OnStringReceived(this, ADescription, AString);
}

// ========================================================= TTetheringManager

TTetheringManager::TTetheringManager(const QString& AText)
    : FIdentifier(TqvUtils::GetNewGUIDAsStringExcludePunctuations()), FText(AText)
{
}

// Detaches the profiles, which the manager does not own, and then frees the adapters, which it
// does. The loop needs a copy because each SetManager(nullptr) removes an entry from FProfiles.
// The adapters are freed without the lock, as their threads may be waiting for it in Profiles or
// FindProfile.
TTetheringManager::~TTetheringManager()
{
    QList<TTetheringProfile*> profiles;
    {
        std::lock_guard<std::recursive_mutex> guard(FLock);
        profiles = FProfiles;
    }
    for (TTetheringProfile* profile : profiles)
        profile->SetManager(nullptr);
    std::vector<std::unique_ptr<TTetheringAdapter>> adapters;
    {
        std::lock_guard<std::recursive_mutex> guard(FLock);
        adapters.swap(FAdapters);
    }
    adapters.clear();
}

// Makes all the new adapters before touching the current ones, so a type that cannot be made
// raises its exception and leaves the manager as it was. New adapters are not started here.
void TTetheringManager::SetAllowedAdapters(const QStringList& AAdapterTypes)
{
    std::vector<std::unique_ptr<TTetheringAdapter>> adapters;
    for (const QString& type : AAdapterTypes) {
        adapters.push_back(TTetheringAdapters::CreateAdapter(type));
        adapters.back()->SetManager(this);
    }
    // After the swap the local vector holds the old adapters. The guard is declared after it and
    // so goes first, which frees them with the lock released.
    std::lock_guard<std::recursive_mutex> guard(FLock);
    FAdapters.swap(adapters);
}

// The manager keeps ownership; the pointer is good until SetAllowedAdapters replaces the adapters
// or the manager is destroyed.
TTetheringAdapter* TTetheringManager::Adapter(const QString& AAdapterType) const
{
    std::lock_guard<std::recursive_mutex> guard(FLock);
    for (const auto& adapter : FAdapters)
        if (adapter->AdapterType() == AAdapterType)
            return adapter.get();
    return nullptr;
}

// An exception from one adapter ends the loop, leaving those before it running and those after it
// not started.
void TTetheringManager::StartAdapters()
{
    std::lock_guard<std::recursive_mutex> guard(FLock);
    for (const auto& adapter : FAdapters)
        adapter->StartAdapter();
}

void TTetheringManager::DiscoverManagers(uint32_t ATimeout)
{
    std::lock_guard<std::recursive_mutex> guard(FLock);
    for (const auto& adapter : FAdapters)
        adapter->DiscoverManagers(ATimeout);
}

TTetheringProfileInfoList TTetheringManager::RemoteProfiles() const
{
    std::lock_guard<std::recursive_mutex> guard(FLock);
    TTetheringProfileInfoList result;
    for (const auto& adapter : FAdapters)
        result += adapter->RemoteProfiles();
    return result;
}

// Returns a copy, so callers can go through it without the lock while profiles join or leave.
QList<TTetheringProfile*> TTetheringManager::Profiles() const
{
    std::lock_guard<std::recursive_mutex> guard(FLock);
    return FProfiles;
}

TTetheringProfile* TTetheringManager::FindProfile(const QString& AIdentifier) const
{
    std::lock_guard<std::recursive_mutex> guard(FLock);
    for (TTetheringProfile* profile : FProfiles)
        if (profile->Identifier() == AIdentifier)
            return profile;
    return nullptr;
}

// Works as an entry point of its own or as the second half of SetManager. Called directly, it
// appends the profile and calls SetManager, which calls back here; that inner call finds the
// profile listed and joined, and stops. The same thread takes the lock twice on this path, so the
// mutex has to be recursive.
void TTetheringManager::AddProfile(TTetheringProfile* AProfile)
{
    std::lock_guard<std::recursive_mutex> guard(FLock);
    if (!FProfiles.contains(AProfile))
        FProfiles.append(AProfile);
    if (AProfile->Manager() != this)
        AProfile->SetManager(this);
}

void TTetheringManager::RemoveProfile(TTetheringProfile* AProfile)
{
    {
        std::lock_guard<std::recursive_mutex> guard(FLock);
        FProfiles.removeAll(AProfile);
    }
    // True only when the call did not come from SetManager, which clears its pointer first.
    // SetManager(nullptr) then calls back here once more and finds nothing left to remove.
    if (AProfile->Manager() == this)
        AProfile->SetManager(nullptr);
}

// ================================================== registries

namespace {

// An entry with Available false marks a type known by name that this system lacks: IsRegistered
// returns true for it, while CreateAdapter raises.
struct TAdapterEntry {
    TTetheringAdapters::TFactory Factory;
    bool Available = true;
};

struct TProfileEntry {
    TTetheringProfiles::TFactory Factory;
    TTetheringAllowedConnections Connections;
};

struct TRegistries {
    std::mutex Lock;
    QMap<QString, TAdapterEntry> Adapters;
    QMap<QString, TProfileEntry> Profiles;
};

// Built on first use, so types can be registered during static initialisation in whatever order
// the files run. The two flags are static only so that KeepState runs once for each map.
TRegistries& Registries()
{
    static TRegistries registries;
    [[maybe_unused]] static const bool keptAdapters = KeepState(registries.Adapters);
    [[maybe_unused]] static const bool keptProfiles = KeepState(registries.Profiles);
    return registries;
}

} // namespace

// Registering a name again replaces its entry, so a program can put its own class in place of an
// earlier one, or make an unavailable type available.
void TTetheringAdapters::RegisterAdapter(const QString& AAdapterType, TFactory AFactory)
{
    std::lock_guard<std::mutex> guard(Registries().Lock);
    Registries().Adapters.insert(AAdapterType, {std::move(AFactory), true});
}

void TTetheringAdapters::RegisterUnavailableAdapter(const QString& AAdapterType)
{
    std::lock_guard<std::mutex> guard(Registries().Lock);
    Registries().Adapters.insert(AAdapterType, {TFactory(), false});
}

void TTetheringAdapters::UnregisterAdapter(const QString& AAdapterType)
{
    std::lock_guard<std::mutex> guard(Registries().Lock);
    Registries().Adapters.remove(AAdapterType);
}

bool TTetheringAdapters::IsRegistered(const QString& AAdapterType)
{
    std::lock_guard<std::mutex> guard(Registries().Lock);
    return Registries().Adapters.contains(AAdapterType);
}

// Copies the entry under the lock and calls the factory after releasing it, so a factory may use
// the registry itself; the mutex is not recursive. An unknown type, an unavailable one and an
// empty factory all raise the same exception.
std::unique_ptr<TTetheringAdapter> TTetheringAdapters::CreateAdapter(const QString& AAdapterType)
{
    TAdapterEntry entry;
    bool found;
    {
        std::lock_guard<std::mutex> guard(Registries().Lock);
        found = Registries().Adapters.contains(AAdapterType);
        if (found)
            entry = Registries().Adapters.value(AAdapterType);
    }
    if (!found || !entry.Available || !entry.Factory)
        throw ETetheringException(Format(TXoRSStore::Sole()->TetheringAdapterNotAvailableFmt(), AAdapterType));
    // The factory hands over a new object as a bare pointer, and the caller owns it from here.
    return std::unique_ptr<TTetheringAdapter>(entry.Factory());
}

void TTetheringProfiles::RegisterProfile(const QString& AProfileType, TFactory AFactory,
                                         const TTetheringAllowedConnections& AConnections)
{
    std::lock_guard<std::mutex> guard(Registries().Lock);
    Registries().Profiles.insert(AProfileType, {std::move(AFactory), AConnections});
}

void TTetheringProfiles::UnregisterProfile(const QString& AProfileType)
{
    std::lock_guard<std::mutex> guard(Registries().Lock);
    Registries().Profiles.remove(AProfileType);
}

bool TTetheringProfiles::IsRegistered(const QString& AProfileType)
{
    std::lock_guard<std::mutex> guard(Registries().Lock);
    return Registries().Profiles.contains(AProfileType);
}

std::unique_ptr<TTetheringProfile> TTetheringProfiles::CreateProfile(const QString& AProfileType)
{
    TProfileEntry entry;
    {
        std::lock_guard<std::mutex> guard(Registries().Lock);
        // For an unknown type value() gives a default entry with an empty factory, so the single
        // test below covers unknown types and empty factories. The factory runs outside the lock
        // here too.
        entry = Registries().Profiles.value(AProfileType);
    }
    if (!entry.Factory)
        throw ETetheringException(Format(TXoRSStore::Sole()->TetheringProfileUnknownFmt(), AProfileType));
    return std::unique_ptr<TTetheringProfile>(entry.Factory());
}

// An unknown type gives an empty list and no exception, which lets Info() describe a profile whose
// type was never registered.
TTetheringAllowedConnections TTetheringProfiles::AllowedConnections(const QString& AProfileType)
{
    std::lock_guard<std::mutex> guard(Registries().Lock);
    return Registries().Profiles.value(AProfileType).Connections;
}
