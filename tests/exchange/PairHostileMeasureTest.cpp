// A hand-run measurement, not part of the suite: what hostile peers on
// loopback leave in the process of a pairing component with its shipped caps
// and times, as thread count and resident memory before, at the peak and
// after. Each case runs in a process of its own:
//
//   build/tests/exchange/exchange_tests --gtest_also_run_disabled_tests
//       --gtest_filter='PairLoopbackMeasure.DISABLED_ThousandWelcomes'
//
// and prints one line per figure. The hostile side uses plain blocking
// sockets sending from one shared buffer, so that its own memory stays out of
// the figures.

#include "ExchangeTestSupport.h"
#include "qvPairDevice.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QThread>
#include <QUuid>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

int MeasureThreads()
{
    return static_cast<int>(
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// The resident memory (VmRSS) or its peak (VmHWM) in MiB.
long MeasureMiB(const char* AField)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(AField))
            return line.mid(static_cast<int>(qstrlen(AField))).trimmed().split(' ').value(0).toLong() / 1024;
    return -1;
}

void Report(const char* ACase, const char* AWhat)
{
    std::printf("%-22s %-28s threads %5d  rss %6ld MiB  peak %6ld MiB\n", ACase, AWhat, MeasureThreads(),
                MeasureMiB("VmRSS:"), MeasureMiB("VmHWM:"));
    std::fflush(stdout);
}

sockaddr_in Loopback(const QString& AAddress, quint16 APort)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(APort);
    inet_pton(AF_INET, AAddress.toLatin1().constData(), &address.sin_addr);
    return address;
}

// A blocking connection from AFrom to 127.0.0.1:APort; -1 on failure.
int ConnectFrom(const QString& AFrom, quint16 APort)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in from = Loopback(AFrom, 0);
    sockaddr_in to = Loopback(QStringLiteral("127.0.0.1"), APort);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A listening socket on AAddress; its port in APort.
int ListenOn(const QString& AAddress, quint16& APort)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = Loopback(AAddress, 0);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(fd, 1024);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    APort = ntohs(address.sin_port);
    return fd;
}

bool SendAll(int AFd, const char* AData, qint64 ASize)
{
    while (ASize > 0) {
        const ssize_t sent = ::send(AFd, AData, static_cast<size_t>(ASize), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        AData += sent;
        ASize -= sent;
    }
    return true;
}

bool SendUnit(int AFd, const QByteArray& AUnit)
{
    const QByteArray frame = TPairFrame::Encode(AUnit);
    return SendAll(AFd, frame.constData(), frame.size());
}

// Waits up to ATimeout ms for something to read (or the close); false when
// nothing came.
bool Readable(int AFd, int ATimeout)
{
    pollfd entry{AFd, POLLIN, 0};
    return ::poll(&entry, 1, ATimeout) > 0;
}

// Whether the peer has closed AFd (reads and drops what is waiting).
bool PeerClosed(int AFd)
{
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::recv(AFd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (count == 0)
            return true;
        if (count < 0)
            return errno != EAGAIN && errno != EWOULDBLOCK;
    }
}

QByteArray WelcomeUnit(const QString& ADeviceId, quint16 APort)
{
    return TPairDeviceMessage(
               ADeviceId, TPairDeviceIds::WelcomeCommand(),
               TPairDeviceWelcomeMessageText(TPairDeviceIds::ProductGroupId(), QStringLiteral("Stranger"), APort)
                   .AsText(),
               QString())
        .AsBytes();
}

QString FreshId()
{
    return QUuid::createUuid().toString(QUuid::Id128).toUpper();
}

QString From(int AIndex)
{
    return QStringLiteral("127.0.0.%1").arg(2 + AIndex % 8);
}

// A component with the shipped caps and times, on loopback.
std::unique_ptr<TqvPairDeviceManager> StartMeasuredManager()
{
    TPairDeviceConfig config;
    config.AddressList = &TIdUtils::LoopbackAddressList;
    auto manager =
        std::make_unique<TqvPairDeviceManager>(TPairDeviceIds::ProductGroupId(), QStringLiteral("Desk"), config);
    if (qEnvironmentVariableIsSet("PIM_MEASURE_LOG"))
        manager->SetDebugLogOn();
    manager->SetActive(true);
    WaitUntil([&] { return manager->TCPPort(0) != 0; });
    RunEventsFor(300);
    return manager;
}

// Accepts connections on 8 loopback addresses (the ports the strangers'
// welcomes name) and keeps them; on each, AServe runs on a thread of its own
// when given.
class TSinks {
public:
    explicit TSinks(std::function<void(int)> AServe = {}) : FServe(std::move(AServe))
    {
        for (int i = 0; i < 8; ++i) {
            quint16 port = 0;
            FListeners.push_back(ListenOn(From(i), port));
            FPorts.push_back(port);
        }
        FAccepting = std::thread([this] { AcceptLoop(); });
    }
    ~TSinks()
    {
        FStop = true;
        FAccepting.join();
        for (std::thread& thread : FServing)
            thread.join();
        for (int fd : FAccepted)
            ::close(fd);
        for (int fd : FListeners)
            ::close(fd);
    }
    quint16 Port(int AIndex) const { return FPorts.at(AIndex % 8); }
    int Accepted() const { return FCount; }
    // The accepted connections the component still holds open.
    int StillOpen()
    {
        std::lock_guard<std::mutex> guard(FLock);
        return static_cast<int>(
            std::count_if(FAccepted.begin(), FAccepted.end(), [](int AFd) { return !PeerClosed(AFd); }));
    }
    void CloseAll()
    {
        std::lock_guard<std::mutex> guard(FLock);
        for (int fd : FAccepted)
            ::shutdown(fd, SHUT_RDWR);
    }

private:
    void AcceptLoop()
    {
        std::vector<pollfd> entries;
        for (int fd : FListeners)
            entries.push_back({fd, POLLIN, 0});
        while (!FStop) {
            if (::poll(entries.data(), entries.size(), 20) <= 0)
                continue;
            for (const pollfd& entry : entries)
                if (entry.revents & POLLIN) {
                    const int fd = ::accept(entry.fd, nullptr, nullptr);
                    if (fd < 0)
                        continue;
                    ++FCount;
                    std::lock_guard<std::mutex> guard(FLock);
                    FAccepted.push_back(fd);
                    if (FServe)
                        FServing.emplace_back([this, fd] { FServe(fd); });
                }
        }
    }

    std::function<void(int)> FServe;
    std::vector<int> FListeners;
    std::vector<quint16> FPorts;
    std::mutex FLock;
    std::vector<int> FAccepted;
    std::vector<std::thread> FServing;
    std::atomic<int> FCount{0};
    std::atomic<bool> FStop{false};
    std::thread FAccepting;
};

} // namespace

// 1,000 connections from 8 addresses, each welcomed with a fresh id that
// names a listening port, each closed right after its welcome.
TEST(PairLoopbackMeasure, DISABLED_ThousandWelcomes)
{
    TLoopbackGuard guard;
    auto manager = StartMeasuredManager();
    TSinks sinks;
    Report("ThousandWelcomes", "before");
    int welcomed = 0;
    for (int i = 0; i < 1000; ++i) {
        const int fd = ConnectFrom(From(i), manager->TCPPort(0));
        if (fd < 0)
            continue;
        // The component's welcome says the connection is served.
        if (Readable(fd, 2000) && !PeerClosed(fd) && SendUnit(fd, WelcomeUnit(FreshId(), sinks.Port(i))))
            ++welcomed;
        ::close(fd);
        if (i % 50 == 49)
            RunEventsFor(20);
    }
    RunEventsFor(3000);
    std::printf("welcomes taken %d, outgoing connections made %d, still open %d\n", welcomed, sinks.Accepted(),
                sinks.StillOpen());
    Report("ThousandWelcomes", "3 s after");
    manager.reset();
    TqvPairDeviceManager::BackgroundThreads().WaitFor(20000);
    RunEventsFor(1000);
    Report("ThousandWelcomes", "component freed");
}

// Eight strangers welcome themselves with the ports of their servers; each
// server sends 60 MB on the connection the component opens to it.
TEST(PairLoopbackMeasure, DISABLED_EightOutgoingSixtyMB)
{
    TLoopbackGuard guard;
    const qint64 size = 60ll * 1024 * 1024;
    QByteArray unit = TPairFrame::Encode(QByteArray(size, 'x'));
    auto manager = StartMeasuredManager();
    std::atomic<int> served{0};
    TSinks sinks([&](int AFd) {
        SendAll(AFd, unit.constData(), unit.size());
        ++served;
    });
    std::vector<int> inbound;
    Report("EightOutgoingSixtyMB", "before");
    for (int i = 0; i < 8; ++i) {
        const int fd = ConnectFrom(From(i), manager->TCPPort(0));
        Readable(fd, 2000);
        SendUnit(fd, WelcomeUnit(FreshId(), sinks.Port(i)));
        inbound.push_back(fd);
    }
    long peak = 0;
    QElapsedTimer timer;
    timer.start();
    while ((served < 8 || timer.elapsed() < 3000) && timer.elapsed() < 60000) {
        RunEventsFor(100);
        peak = std::max(peak, MeasureMiB("VmRSS:"));
    }
    std::printf("servers that sent all 60 MB: %d, rss seen at most %ld MiB\n", served.load(), peak);
    Report("EightOutgoingSixtyMB", "sent");
    sinks.CloseAll();
    for (int fd : inbound)
        ::close(fd);
    RunEventsFor(3000);
    Report("EightOutgoingSixtyMB", "3 s after close");
}

// The same, but each server first welcomes the component as the device it
// stands for, so that its 60 MB come as the device's own unit.
TEST(PairLoopbackMeasure, DISABLED_EightOutgoingSixtyMBAfterWelcome)
{
    TLoopbackGuard guard;
    const qint64 size = 60ll * 1024 * 1024;
    QByteArray unit = TPairFrame::Encode(QByteArray(size, 'x'));
    auto manager = StartMeasuredManager();
    std::vector<QString> ids;
    for (int i = 0; i < 8; ++i)
        ids.push_back(FreshId());
    std::atomic<int> served{0};
    TSinks sinks([&](int AFd) {
        sockaddr_in local{};
        socklen_t length = sizeof local;
        ::getsockname(AFd, reinterpret_cast<sockaddr*>(&local), &length);
        const int index = static_cast<int>((ntohl(local.sin_addr.s_addr) & 0xFF) - 2);
        SendUnit(AFd, WelcomeUnit(ids.at(static_cast<size_t>(index)), 1));
        SendAll(AFd, unit.constData(), unit.size());
        ++served;
    });
    std::vector<int> inbound;
    Report("EightOutgoingAfterWelcome", "before");
    for (int i = 0; i < 8; ++i) {
        const int fd = ConnectFrom(From(i), manager->TCPPort(0));
        Readable(fd, 2000);
        SendUnit(fd, WelcomeUnit(ids.at(static_cast<size_t>(i)), sinks.Port(i)));
        inbound.push_back(fd);
    }
    long peak = 0;
    QElapsedTimer timer;
    timer.start();
    while ((served < 8 || timer.elapsed() < 3000) && timer.elapsed() < 60000) {
        RunEventsFor(100);
        peak = std::max(peak, MeasureMiB("VmRSS:"));
    }
    std::printf("servers done sending: %d, rss seen at most %ld MiB\n", served.load(), peak);
    Report("EightOutgoingAfterWelcome", "sent");
    sinks.CloseAll();
    for (int fd : inbound)
        ::close(fd);
    RunEventsFor(3000);
    Report("EightOutgoingAfterWelcome", "3 s after close");
}

// 64 connections from 8 addresses, each welcomed with a fresh id, each
// sending one message of the largest size a unit may have (for a device that
// is not the connection's: read whole and dropped).
TEST(PairLoopbackMeasure, DISABLED_SixtyFourAtTheCap)
{
    TLoopbackGuard guard;
    const qint64 size = TPairTimings().MaxUnitSize;
    const QString other = FreshId();
    const qint64 frame =
        TPairDeviceMessage(other, QStringLiteral("Events"), QString(), QStringLiteral("1")).AsBytes().size();
    const QByteArray body = TPairDeviceMessage(other, QStringLiteral("Events"), QString(size - frame, QLatin1Char('x')),
                                               QStringLiteral("1"))
                                .AsBytes();
    QByteArray header(4, '\0');
    header[0] = static_cast<char>(size >> 24);
    header[1] = static_cast<char>(size >> 16);
    header[2] = static_cast<char>(size >> 8);
    header[3] = static_cast<char>(size);
    auto manager = StartMeasuredManager();
    Report("SixtyFourAtTheCap", "before");
    std::vector<int> fds;
    for (int i = 0; i < 64; ++i) {
        const int fd = ConnectFrom(From(i), manager->TCPPort(0));
        Readable(fd, 2000);
        SendUnit(fd, WelcomeUnit(FreshId(), 1));
        fds.push_back(fd);
    }
    std::atomic<int> whole{0};
    std::vector<std::thread> senders;
    for (int fd : fds)
        senders.emplace_back([&, fd] {
            if (SendAll(fd, header.constData(), 4) && SendAll(fd, body.constData(), body.size()))
                ++whole;
        });
    long peak = 0;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 20000) {
        RunEventsFor(100);
        peak = std::max(peak, MeasureMiB("VmRSS:"));
    }
    int open = 0;
    for (int fd : fds)
        open += PeerClosed(fd) ? 0 : 1;
    std::printf("units sent whole %d, connections still open %d, rss seen at most %ld MiB\n", whole.load(), open, peak);
    Report("SixtyFourAtTheCap", "fed");
    for (int fd : fds)
        ::shutdown(fd, SHUT_RDWR);
    for (std::thread& sender : senders)
        sender.join();
    for (int fd : fds)
        ::close(fd);
    RunEventsFor(3000);
    Report("SixtyFourAtTheCap", "3 s after close");
}

// The phone pairs and drops its connection; 64 connections from 8 addresses
// welcome themselves with fresh ids and stay silent; then the phone connects
// again and sends a message.
TEST(PairLoopbackMeasure, DISABLED_SixtyFourSilent)
{
    TLoopbackGuard guard;
    auto manager = StartMeasuredManager();
    TPairEventRecorder recorder(*manager);
    TPhone phone;
    phone.Command({{"cmd", "connect"}, {"host", "127.0.0.1"}, {"port", manager->TCPPort(0)}});
    phone.WaitFor(QStringLiteral("welcome"));
    const bool paired = WaitUntil([&] { return recorder.LastDevicesHave(phone.Id()); });
    // The component's connection to the phone has welcomed it, so the phone
    // does not connect back by itself.
    phone.WaitFor(QStringLiteral("welcome-in"));
    // Its connection goes: it opens one where nothing listens instead.
    phone.Command({{"cmd", "connect"}, {"host", "127.0.0.1"}, {"port", 1}});
    phone.WaitFor(QStringLiteral("connect-failed"), 5000);
    RunEventsFor(500);
    std::printf("phone paired first: %s\n", paired ? "yes" : "no");
    Report("SixtyFourSilent", "before");
    std::vector<int> fds;
    for (int i = 0; i < 64; ++i) {
        const int fd = ConnectFrom(From(i), manager->TCPPort(0));
        if (fd < 0)
            continue;
        Readable(fd, 2000);
        SendUnit(fd, WelcomeUnit(FreshId(), 1));
        fds.push_back(fd);
    }
    RunEventsFor(1000);
    Report("SixtyFourSilent", "64 silent");
    QElapsedTimer timer;
    timer.start();
    phone.Command({{"cmd", "connect"}, {"host", "127.0.0.1"}, {"port", manager->TCPPort(0)}});
    phone.WaitFor(QStringLiteral("welcome"), 5000);
    phone.Command({{"cmd", "send"}, {"c", "Events"}, {"m", "heard"}});
    const bool heard = WaitUntil([&] { return !recorder.Messages.isEmpty(); }, 10000);
    std::printf("phone heard again: %s after %lld ms\n", heard ? "yes" : "no", static_cast<long long>(timer.elapsed()));
    if (!heard && qEnvironmentVariableIsSet("PIM_MEASURE_LOG"))
        std::printf("%s\n%s\n", qPrintable(manager->GetDebugLog()), qPrintable(phone.Transcript()));
    int open = 0;
    for (int fd : fds)
        open += PeerClosed(fd) ? 0 : 1;
    std::printf("silent connections still open: %d of %d\n", open, static_cast<int>(fds.size()));
    for (int fd : fds)
        ::close(fd);
    RunEventsFor(2000);
    Report("SixtyFourSilent", "closed");
}
