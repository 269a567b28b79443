#pragma once

// The local address list of device pairing and the socket steps Qt does not
// offer in the form pairing needs: framed writes, multicast through one given
// address or interface, group membership per address or interface.
//
// The address list is injectable (SetLocalAddressProvider), so tests give
// pairing the loopback addresses only and nothing is sent out of a real
// interface; every datagram and connection target passes the traffic hook
// first, which tests use to fail on anything that would leave loopback.

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class QAbstractSocket;
class QTcpServer;
class QTcpSocket;
class QUdpSocket;

// One local address. An IPv6 address carries the index of its interface as
// its scope id when it is link-local (0 otherwise); an IPv4 address carries
// its interface's broadcast address when it has one.
struct TLocalAddress {
    QHostAddress Address;
    uint32_t ScopeId = 0;
    QHostAddress Broadcast;
    // The interface index (also for IPv4), 0 when unknown.
    int InterfaceIndex = 0;
};
using TLocalAddressList = QList<TLocalAddress>;

class TIdUtils {
public:
    using TAddressProvider = std::function<TLocalAddressList()>;
    // Where a datagram goes (ATarget) and the local address or interface it
    // leaves through (AVia; null for a TCP connection).
    using TTrafficHook = std::function<void(const QHostAddress& ATarget, const QHostAddress& AVia)>;

    // The addresses of the interfaces that are up, or what the injected
    // provider answers.
    static TLocalAddressList GetLocalAddressList();
    // Installs a provider (an empty function restores the real list);
    // answers the previous one. Kept state.
    static TAddressProvider SetLocalAddressProvider(TAddressProvider AProvider);
    // The addresses of the loopback interface only (127.0.0.1 and ::1).
    static TLocalAddressList LoopbackAddressList();

    static TTrafficHook SetTrafficHook(TTrafficHook AHook);
    static void NoteTraffic(const QHostAddress& ATarget, const QHostAddress& AVia);

    static QStringList GetIPv4Addresses(const TLocalAddressList& AList);
    static QStringList GetIPv6Addresses(const TLocalAddressList& AList);
    // The distinct non-zero scope ids of the IPv6 addresses.
    static QList<uint32_t> GetIPv6ScopeIds(const TLocalAddressList& AList);
    // The scope id of the local IPv6 address equal to AIP (compared in lower
    // case, a scope suffix of AIP ignored); 0 when none.
    static uint32_t GetIPv6ScopeId(const TLocalAddressList& AList, const QString& AIP);
    static bool HasIPv4Address(const TLocalAddressList& AList);
    static bool HasIPv6Address(const TLocalAddressList& AList);

    // Peers on the local network are reached directly, never through a
    // proxy the system may name for other traffic.
    static void NoProxy(QAbstractSocket& ASocket);
    static void NoProxy(QTcpServer& AServer);

    // One framed unit; false when there is no connection or writing fails.
    static bool Write(QTcpSocket* ASocket, const QString& AText);
    static bool Write(QTcpSocket* ASocket, const QByteArray& ABytes);
    // Units framed already (TPairFrame), written at once.
    static bool WriteFramed(QTcpSocket* ASocket, const QByteArray& AFrames);

    // An accepted or connected socket whose peer vanished without a word is
    // found out within about a minute (TCP keep-alive).
    static void KeepAlive(qintptr ADescriptor);
    // The peer address of an accepted socket, without its scope; empty when
    // the system does not tell it.
    static QString PeerAddressText(qintptr ADescriptor);

    // An address text without its scope ("fe80::1" for "fe80::1%eth0"). An
    // IPv4-mapped address is the IPv4 host it maps ("127.0.0.1" for
    // ::ffff:127.0.0.1); any other IPv6 address is written in hexadecimal
    // groups only, so that it never reads as an IPv4 host ("::7f00:1", not
    // "::127.0.0.1").
    static QString AddressText(const QHostAddress& AAddress);
    // "address%scope" for a non-zero scope id, else the address.
    static QString HostWithScope(const QString& AAddress, uint32_t AScopeId);

    // Socket options of a bound UDP socket; each answers false (with the
    // reason in AError) when the system refuses.
    static bool SetIPv4MulticastInterface(QUdpSocket& ASocket, const QHostAddress& AAddress, QString& AError);
    static bool SetIPv6MulticastInterface(QUdpSocket& ASocket, uint32_t AScopeId, QString& AError);
    static bool JoinIPv4Group(QUdpSocket& ASocket, const QHostAddress& AGroup, const QHostAddress& AAddress,
                              QString& AError);
    static bool JoinIPv6Group(QUdpSocket& ASocket, const QHostAddress& AGroup, uint32_t AScopeId, QString& AError);
    // Limits a socket to the groups it joined itself on the interfaces it
    // joined them on (the system otherwise hands every socket of the port
    // every group's datagrams).
    static void ReceiveOwnGroupsOnly(QUdpSocket& ASocket);
};
