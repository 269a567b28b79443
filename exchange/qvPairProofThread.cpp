/*
 * Runs outgoing probes over non-blocking sockets with one poll loop. Search and GiveUp only queue
 * requests under FLock; Execute takes both queues in one step, and the list of running probes is
 * its own local, so sockets and readers need no lock. Open starts a connection, Read judges the
 * first unit that arrives, and Finish closes, logs and reports the outcome. The descriptors are
 * raw, so each path that drops a probe has to close its own.
 */
#include "qvPairProofThread.h"

#include <QHostAddress>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <utility>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// ========================================================== TPairProofThread

struct TPairProofThread::TRunning {
    TSearch Search;
    // Stays -1 until Open gets a socket. TRunning has no destructor that closes it, so whoever
    // drops the entry must.
    int Descriptor = -1;
    // Chooses what the poll waits for: writable while connecting, readable from then on.
    bool Connected = false;
    // When the step under way (connecting, then waiting for the welcome)
    // gives up (steady milliseconds).
    int64_t Deadline = 0;
    // Only the welcome is read: a small unit, and nothing else is held.
    std::unique_ptr<TPairFrameReader> Reader;
};

TPairProofThread::TPairProofThread(const QString& AGroupId, const TPairTimings& ATimings, TPairLoggerPtr ALogger,
                                   TDoneEvent AOnDone)
    : TqvThread(false), FGroupId(AGroupId), FTimings(ATimings), FLogger(std::move(ALogger)),
      FOnDone(std::move(AOnDone))
{
}

void TPairProofThread::Search(const TSearch& ASearch)
{
    {
        std::lock_guard<std::mutex> guard(FLock);
        FNew.push_back(ASearch);
    }
    FWake.notify_all();
}

// Fills in only the id and the address, since Execute compares nothing else. No wake is needed:
// the thread waits on FWake only while no probe is running, and otherwise the poll returns within
// ReadStep.
void TPairProofThread::GiveUp(const QString& ADeviceId, const QString& AAddress)
{
    std::lock_guard<std::mutex> guard(FLock);
    TSearch search;
    search.DeviceId = ADeviceId;
    search.Address = AAddress;
    FGivenUp.push_back(search);
}

// On false the descriptor may already be open; Execute then hands the entry to Finish, which
// closes it.
bool TPairProofThread::Open(TRunning& ARunning)
{
    const TSearch& search = ARunning.Search;
    const QHostAddress address(search.Address);
    const QString host =
        search.IPVersion == 1 ? TIdUtils::HostWithScope(search.Address, search.ScopeId) : search.Address;
    if (search.Port == 0 || address.isNull())
        return false;
    TIdUtils::NoteTraffic(QHostAddress(host), QHostAddress());
    sockaddr_storage target{};
    socklen_t length = 0;
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        auto* ipv6 = reinterpret_cast<sockaddr_in6*>(&target);
        ipv6->sin6_family = AF_INET6;
        ipv6->sin6_port = htons(search.Port);
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(&ipv6->sin6_addr, bytes.c, sizeof(bytes.c));
        // The address bytes cannot carry the scope, and a link-local address needs it to select
        // the interface.
        ipv6->sin6_scope_id = search.ScopeId;
        length = sizeof(sockaddr_in6);
    } else {
        auto* ipv4 = reinterpret_cast<sockaddr_in*>(&target);
        ipv4->sin_family = AF_INET;
        ipv4->sin_port = htons(search.Port);
        ipv4->sin_addr.s_addr = htonl(address.toIPv4Address());
        length = sizeof(sockaddr_in);
    }
    // Non-blocking, so connect returns at once with EINPROGRESS and a slow host does not hold up
    // the other probes; Execute learns the result later.
    ARunning.Descriptor = ::socket(target.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (ARunning.Descriptor < 0)
        return false;
    if (::connect(ARunning.Descriptor, reinterpret_cast<const sockaddr*>(&target), length) != 0 &&
        errno != EINPROGRESS)
        return false;
    ARunning.Deadline = TPairAnnounceSchedule::SteadyMilliseconds() + FTimings.ConnectTimeout;
    ARunning.Reader = std::make_unique<TPairFrameReader>(FTimings.MaxUnboundUnitSize);
    return true;
}

bool TPairProofThread::Read(TRunning& ARunning, bool& AProved)
{
    AProved = false;
    char buffer[16 * 1024];
    const ssize_t count = ::recv(ARunning.Descriptor, buffer, sizeof(buffer), 0);
    // Nothing to read yet or an interrupted call is no outcome, so the probe goes on.
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return false;
    // A count of 0 means the peer closed before a whole unit came; that, a read error and data the
    // reader rejects all end the probe unproved.
    if (count <= 0 || !ARunning.Reader->Append(QByteArray(buffer, static_cast<qsizetype>(count))))
        return true;
    // A partial unit stays in the reader for the next pass. It does not move the deadline, so data
    // trickling in cannot stretch the wait.
    if (!ARunning.Reader->HasUnit())
        return false;
    // Only the first unit is judged: if it is anything but the expected device's welcome, the
    // probe is over, even if a welcome would follow.
    const TPairDeviceMessage message = TPairDeviceMessage::FromBytes(ARunning.Reader->TakeUnit());
    if (!message.IsValid() || message.DeviceId() != ARunning.Search.DeviceId ||
        message.Command() != TPairDeviceIds::WelcomeCommand())
        return true;
    const TPairDeviceWelcomeMessageText welcome = TPairDeviceWelcomeMessageText::FromText(message.Message());
    AProved = welcome.IsValid() && welcome.GroupId() == FGroupId;
    return true;
}

void TPairProofThread::Finish(TRunning& ARunning, bool AProved)
{
    if (ARunning.Descriptor >= 0)
        ::close(ARunning.Descriptor);
    ARunning.Descriptor = -1;
    ARunning.Reader.reset();
    const TSearch& search = ARunning.Search;
    const QString host =
        search.IPVersion == 1 ? TIdUtils::HostWithScope(search.Address, search.ScopeId) : search.Address;
    FLogger->Log((AProved ? QStringLiteral("证实: ") : QStringLiteral("证实 失败: ")) + search.DeviceId +
                 QLatin1Char(' ') + host + QLatin1Char(' ') + QString::number(search.Port));
    // Called without FLock held, so the handler may call Search or GiveUp without a deadlock.
    // After Terminate nothing is told.
    if (!Terminated())
        FOnDone(search, AProved);
}

void TPairProofThread::Execute()
{
    std::vector<TRunning> running;
    std::vector<pollfd> descriptors;
    while (!Terminated()) {
        std::vector<TSearch> added;
        std::vector<TSearch> givenUp;
        {
            std::lock_guard<std::mutex> guard(FLock);
            added.swap(FNew);
            givenUp.swap(FGivenUp);
        }
        // Applied before the new searches are opened, so giving up an old search does not end a
        // new one for the same device and address taken in the same pass. The entry goes without a
        // call to Finish, hence the close here.
        for (const TSearch& search : givenUp)
            std::erase_if(running, [&](TRunning& ARunning) {
                if (ARunning.Search.DeviceId != search.DeviceId || ARunning.Search.Address != search.Address)
                    return false;
                ::close(ARunning.Descriptor);
                return true;
            });
        for (const TSearch& search : added) {
            TRunning opened;
            opened.Search = search;
            if (Open(opened))
                running.push_back(std::move(opened));
            else
                Finish(opened, false);
        }
        descriptors.clear();
        // Rebuilt in the order of running on each pass; the loop below pairs the two lists by
        // index, so running must not change in between.
        for (const TRunning& search : running)
            descriptors.push_back({search.Descriptor, static_cast<short>(search.Connected ? POLLIN : POLLOUT), 0});
        if (descriptors.empty()) {
            // (idle until a search comes; the end is seen within the task
            // loops' pop time-out)
            std::unique_lock<std::mutex> lock(FLock);
            FWake.wait_for(lock, std::chrono::milliseconds(FTimings.TaskPopTimeout),
                           [this] { return !FNew.empty() || Terminated(); });
            continue;
        }
        if (::poll(descriptors.data(), descriptors.size(), static_cast<int>(FTimings.ReadStep)) < 0 && errno != EINTR)
            break;
        const int64_t now = TPairAnnounceSchedule::SteadyMilliseconds();
        std::vector<TRunning> going;
        for (size_t i = 0; i < running.size(); ++i) {
            TRunning& search = running[i];
            const short events = descriptors[i].revents;
            bool over = false;
            bool proved = false;
            // Any event ends the connecting step, errors and hang-ups included, as poll reports
            // those unasked. SO_ERROR then tells whether the connection stands.
            if (!search.Connected && events != 0) {
                int error = 0;
                socklen_t length = sizeof(error);
                if (::getsockopt(search.Descriptor, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
                    over = true;
                } else {
                    search.Connected = true;
                    // The welcome gets a full time-out of its own: connected at 1000 with a
                    // ProofTimeout of 500, the probe gives up at 1500, however long connecting
                    // took.
                    search.Deadline = now + FTimings.ProofTimeout;
                }
            } else if (search.Connected && events != 0) {
                over = Read(search, proved);
            }
            // Checked after the events, so a welcome read in the same pass in which the deadline
            // falls still counts as proof.
            if (!over && now >= search.Deadline)
                over = true;
            if (over)
                Finish(search, proved);
            else
                going.push_back(std::move(search));
        }
        running.swap(going);
    }
    // Probes still running at the end are closed without being told or logged.
    for (TRunning& search : running)
        ::close(search.Descriptor);
}
