/*
 * Supplies device pairing with the local address list, one consistent spelling for addresses, and
 * socket steps that go straight to the system through the socket descriptor. The two replaceable
 * hooks live in one record shared by the whole process; each access copies or swaps a hook under
 * its lock, and a hook is called after the lock is released. Address texts come from AddressText,
 * so the list, the lookups and the peer address can be compared as plain strings. Framed writes
 * block until the socket's queue is empty. The multicast steps need a UDP socket that already has
 * a descriptor, and report a refusal through their result and an error text.
 */
#include "qvIdUtils.h"

#include "StateKeepers.h"
#include "qvPairDeviceProtocol.h"

#include <QNetworkInterface>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace {

// Provider and Traffic are read and replaced only while Lock is held; an empty function means that
// no hook is installed.
struct THooks {
    std::mutex Lock;
    TIdUtils::TAddressProvider Provider;
    TIdUtils::TTrafficHook Traffic;
};

// The statics are built on the first call, so the KeepState calls run once per process. The
// reference comes back unlocked: callers take Lock themselves.
THooks& Hooks()
{
    static THooks hooks;
    [[maybe_unused]] static const bool keptProvider = KeepState(hooks.Provider);
    [[maybe_unused]] static const bool keptTraffic = KeepState(hooks.Traffic);
    return hooks;
}

// Reads errno, so it has to run directly after the failed call, before another system call can
// overwrite the value.
QString SystemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// An IPv6 address in hexadecimal groups without leading zeros, the longest
// run of two or more zero groups (the first of equal ones) written "::"
// (RFC 5952), and never with a dotted part.
QString IPv6Text(const Q_IPV6ADDR& AAddress)
{
    quint16 groups[8];
    // Address bytes are in network order, high byte first: 0xfe and 0x80 become the group 0xfe80.
    for (int i = 0; i < 8; ++i)
        groups[i] = static_cast<quint16>((AAddress[2 * i] << 8) | AAddress[2 * i + 1]);
    int runStart = -1, runLength = 0;
    // Each pass measures the zero run starting at i and then jumps behind it. The strict
    // comparison keeps the first of equal runs: 2001:db8:0:0:1:0:0:1 has runs of two at groups 2
    // and 5, and becomes 2001:db8::1:0:0:1.
    for (int i = 0; i < 8;) {
        int j = i;
        while (j < 8 && groups[j] == 0)
            ++j;
        if (j - i > runLength && j - i >= 2) {
            runStart = i;
            runLength = j - i;
        }
        i = j > i ? j : i + 1;
    }
    QString text;
    for (int i = 0; i < 8; ++i) {
        // Without a run, runStart stays -1 and this never matches. With one, i moves to the run's
        // last group and the loop's own increment steps past it.
        if (i == runStart) {
            text += QStringLiteral("::");
            i += runLength - 1;
            continue;
        }
        // The "::" already separates, so no further colon follows it: seven zero groups and a 1
        // give "::1", and eight zero groups give "::" alone.
        if (!text.isEmpty() && !text.endsWith(QLatin1Char(':')))
            text += QLatin1Char(':');
        text += QString::number(groups[i], 16);
    }
    return text;
}

} // namespace

TLocalAddressList TIdUtils::GetLocalAddressList()
{
    // The provider is copied under the lock and called without it. The mutex is not recursive, so
    // a provider that calls back into the hook functions would otherwise deadlock.
    TAddressProvider provider;
    {
        std::lock_guard<std::mutex> guard(Hooks().Lock);
        provider = Hooks().Provider;
    }
    if (provider)
        return provider();
    TLocalAddressList result;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& iface : interfaces) {
        if (!(iface.flags() & QNetworkInterface::IsUp) || !(iface.flags() & QNetworkInterface::IsRunning))
            continue;
        for (const QNetworkAddressEntry& entry : iface.addressEntries()) {
            TLocalAddress address;
            // Going through the text drops the scope from the address itself; it is kept apart in
            // ScopeId, and HostWithScope joins the two again.
            address.Address = QHostAddress(AddressText(entry.ip()));
            address.InterfaceIndex = iface.index();
            // Only link-local addresses need the interface to be unambiguous. The others get scope
            // 0, for which HostWithScope adds no suffix.
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                address.Broadcast = entry.broadcast();
            else if (entry.ip().protocol() == QAbstractSocket::IPv6Protocol)
                address.ScopeId = entry.ip().isLinkLocal() ? static_cast<uint32_t>(iface.index()) : 0;
            else
                continue;
            result.append(address);
        }
    }
    return result;
}

TIdUtils::TAddressProvider TIdUtils::SetLocalAddressProvider(TAddressProvider AProvider)
{
    std::lock_guard<std::mutex> guard(Hooks().Lock);
    // The old provider is handed back, so a caller can replace it for a while and then restore it
    // with a second call.
    TAddressProvider previous = std::move(Hooks().Provider);
    Hooks().Provider = std::move(AProvider);
    return previous;
}

TLocalAddressList TIdUtils::LoopbackAddressList()
{
    // Answers 0 when no interface has this name, which is also the field's value for an unknown
    // index.
    const int index = QNetworkInterface::interfaceIndexFromName(QStringLiteral("lo"));
    TLocalAddress v4;
    v4.Address = QHostAddress(QHostAddress::LocalHost);
    v4.Broadcast = QHostAddress(QStringLiteral("127.255.255.255"));
    v4.InterfaceIndex = index;
    TLocalAddress v6;
    v6.Address = QHostAddress(QHostAddress::LocalHostIPv6);
    v6.InterfaceIndex = index;
    return {v4, v6};
}

TIdUtils::TTrafficHook TIdUtils::SetTrafficHook(TTrafficHook AHook)
{
    std::lock_guard<std::mutex> guard(Hooks().Lock);
    TTrafficHook previous = std::move(Hooks().Traffic);
    Hooks().Traffic = std::move(AHook);
    return previous;
}

// Does nothing without a hook. As with the address provider, the hook runs outside the lock and
// may install another one.
void TIdUtils::NoteTraffic(const QHostAddress& ATarget, const QHostAddress& AVia)
{
    TTrafficHook hook;
    {
        std::lock_guard<std::mutex> guard(Hooks().Lock);
        hook = Hooks().Traffic;
    }
    if (hook)
        hook(ATarget, AVia);
}

QStringList TIdUtils::GetIPv4Addresses(const TLocalAddressList& AList)
{
    QStringList result;
    for (const TLocalAddress& address : AList)
        if (address.Address.protocol() == QAbstractSocket::IPv4Protocol)
            result.append(address.Address.toString());
    return result;
}

QStringList TIdUtils::GetIPv6Addresses(const TLocalAddressList& AList)
{
    QStringList result;
    for (const TLocalAddress& address : AList)
        if (address.Address.protocol() == QAbstractSocket::IPv6Protocol)
            result.append(AddressText(address.Address));
    return result;
}

// Two link-local addresses on one interface share its index, so the id is listed once, at its
// first place in the list.
QList<uint32_t> TIdUtils::GetIPv6ScopeIds(const TLocalAddressList& AList)
{
    QList<uint32_t> result;
    for (const TLocalAddress& address : AList)
        if (address.Address.protocol() == QAbstractSocket::IPv6Protocol && address.ScopeId != 0 &&
            !result.contains(address.ScopeId))
            result.append(address.ScopeId);
    return result;
}

// Texts are compared, so AIP must be spelled as AddressText writes it, apart from letter case and
// scope. The first match wins. A result of 0 can also mean that the address was found but has no
// scope.
uint32_t TIdUtils::GetIPv6ScopeId(const TLocalAddressList& AList, const QString& AIP)
{
    const QString wanted = AIP.section(QLatin1Char('%'), 0, 0).toLower();
    for (const TLocalAddress& address : AList)
        if (address.Address.protocol() == QAbstractSocket::IPv6Protocol &&
            AddressText(address.Address).toLower() == wanted)
            return address.ScopeId;
    return 0;
}

bool TIdUtils::HasIPv4Address(const TLocalAddressList& AList)
{
    return !GetIPv4Addresses(AList).isEmpty();
}

bool TIdUtils::HasIPv6Address(const TLocalAddressList& AList)
{
    return !GetIPv6Addresses(AList).isEmpty();
}

// Has to be called before connecting, because Qt chooses the proxy when the connection is started.
void TIdUtils::NoProxy(QAbstractSocket& ASocket)
{
    ASocket.setProxy(QNetworkProxy::NoProxy);
}

void TIdUtils::NoProxy(QTcpServer& AServer)
{
    AServer.setProxy(QNetworkProxy::NoProxy);
}

bool TIdUtils::Write(QTcpSocket* ASocket, const QString& AText)
{
    return Write(ASocket, AText.toUtf8());
}

bool TIdUtils::Write(QTcpSocket* ASocket, const QByteArray& ABytes)
{
    return WriteFramed(ASocket, TPairFrame::Encode(ABytes));
}

// Runs on the calling thread and blocks it. A false result does not mean that nothing was sent:
// part of the frames may have left before the failure.
bool TIdUtils::WriteFramed(QTcpSocket* ASocket, const QByteArray& AFrames)
{
    if (!ASocket || ASocket->state() != QAbstractSocket::ConnectedState)
        return false;
    if (ASocket->write(AFrames) != AFrames.size())
        return false;
    // The 30 seconds apply to each wait, not to the whole write, so a slow peer that keeps
    // accepting data does not time out.
    while (ASocket->bytesToWrite() > 0)
        if (!ASocket->waitForBytesWritten(30000))
            return false;
    return true;
}

void TIdUtils::KeepAlive(qintptr ADescriptor)
{
    // After 30 idle seconds a probe goes out every 10 seconds, and three unanswered ones end the
    // connection: 30 + 3 * 10 = 60 seconds.
    const int on = 1, idle = 30, interval = 10, count = 3;
    const int fd = static_cast<int>(ADescriptor);
    ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
}

QString TIdUtils::PeerAddressText(qintptr ADescriptor)
{
    // Large enough for either address family, since the family is known only after the call.
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getpeername(static_cast<int>(ADescriptor), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return QString();
    QHostAddress host(reinterpret_cast<const sockaddr*>(&address));
    host.setScopeId(QString());
    return AddressText(host);
}

QString TIdUtils::AddressText(const QHostAddress& AAddress)
{
    if (AAddress.protocol() != QAbstractSocket::IPv6Protocol)
        return AAddress.toString();
    // The bytes are examined instead of Qt's text, because both the mapped and the compatible form
    // can be printed with a dotted part.
    const Q_IPV6ADDR address = AAddress.toIPv6Address();
    // An IPv4 peer seen through a dual-stack socket reads as ::ffff:a.b.c.d
    // (the system hands that form only for IPv4 traffic, and drops IPv6
    // packets that carry it): it is that IPv4 host.
    bool mapped = address[10] == 0xff && address[11] == 0xff;
    for (int i = 0; i < 10 && mapped; ++i)
        mapped = address[i] == 0;
    if (mapped)
        return QHostAddress((quint32(address[12]) << 24) | (quint32(address[13]) << 16) |
                            (quint32(address[14]) << 8) | quint32(address[15]))
            .toString();
    // Every other IPv6 address is written in hexadecimal only: a dotted part
    // ("::127.0.0.1" for the IPv4-compatible ::7f00:1) reads as an IPv4 host.
    return IPv6Text(address);
}

// The scope is written as a number, so "fe80::1" with scope 3 becomes "fe80::1%3".
QString TIdUtils::HostWithScope(const QString& AAddress, uint32_t AScopeId)
{
    return AScopeId == 0 ? AAddress : AAddress + QLatin1Char('%') + QString::number(AScopeId);
}

bool TIdUtils::SetIPv4MulticastInterface(QUdpSocket& ASocket, const QHostAddress& AAddress, QString& AError)
{
    in_addr address{};
    // Qt answers the IPv4 address in host byte order, while the system expects network order.
    address.s_addr = htonl(AAddress.toIPv4Address());
    if (::setsockopt(static_cast<int>(ASocket.socketDescriptor()), IPPROTO_IP, IP_MULTICAST_IF, &address,
                     sizeof(address)) != 0) {
        AError = SystemError();
        return false;
    }
    return true;
}

bool TIdUtils::SetIPv6MulticastInterface(QUdpSocket& ASocket, uint32_t AScopeId, QString& AError)
{
    // Index 0 leaves the choice of the outgoing interface to the system.
    const unsigned int index = AScopeId;
    if (::setsockopt(static_cast<int>(ASocket.socketDescriptor()), IPPROTO_IPV6, IPV6_MULTICAST_IF, &index,
                     sizeof(index)) != 0) {
        AError = SystemError();
        return false;
    }
    return true;
}

bool TIdUtils::JoinIPv4Group(QUdpSocket& ASocket, const QHostAddress& AGroup, const QHostAddress& AAddress,
                             QString& AError)
{
    // The membership belongs to the interface that owns AAddress, so a host with several
    // interfaces needs one call for each. Joining the same group there twice is refused and
    // answers false.
    ip_mreq request{};
    request.imr_multiaddr.s_addr = htonl(AGroup.toIPv4Address());
    request.imr_interface.s_addr = htonl(AAddress.toIPv4Address());
    if (::setsockopt(static_cast<int>(ASocket.socketDescriptor()), IPPROTO_IP, IP_ADD_MEMBERSHIP, &request,
                     sizeof(request)) != 0) {
        AError = SystemError();
        return false;
    }
    return true;
}

bool TIdUtils::JoinIPv6Group(QUdpSocket& ASocket, const QHostAddress& AGroup, uint32_t AScopeId, QString& AError)
{
    ipv6_mreq request{};
    // Unlike the IPv4 value, these bytes are in network order already and are copied without
    // conversion.
    const Q_IPV6ADDR group = AGroup.toIPv6Address();
    std::memcpy(&request.ipv6mr_multiaddr, &group, sizeof(request.ipv6mr_multiaddr));
    request.ipv6mr_interface = AScopeId;
    if (::setsockopt(static_cast<int>(ASocket.socketDescriptor()), IPPROTO_IPV6, IPV6_JOIN_GROUP, &request,
                     sizeof(request)) != 0) {
        AError = SystemError();
        return false;
    }
    return true;
}

// Call it after binding: the local address decides which family's option is set, and an unbound
// socket would take the IPv4 branch.
void TIdUtils::ReceiveOwnGroupsOnly(QUdpSocket& ASocket)
{
    const int off = 0;
    const int fd = static_cast<int>(ASocket.socketDescriptor());
    // Not every kernel knows the options; the sockets then hear more, which
    // costs duplicates only.
    if (ASocket.localAddress().protocol() == QAbstractSocket::IPv6Protocol) {
#ifdef IPV6_MULTICAST_ALL
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_MULTICAST_ALL, &off, sizeof(off));
#endif
    } else {
#ifdef IP_MULTICAST_ALL
        ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_ALL, &off, sizeof(off));
#endif
    }
}
