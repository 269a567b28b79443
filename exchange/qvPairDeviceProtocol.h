#pragma once

// What devices that pair put on the network: the identities, the port table,
// the UDP announcement, the TCP framing with its size cap, the message and
// welcome JSON texts, the acknowledgement, the per-peer message ids, the
// announce schedule and every time constant of the exchange (injectable, so
// tests run the rules on short times).

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

// A range of ports, both ends included.
struct TPairPortRange {
    quint16 First = 0;
    quint16 Last = 0;
    int Count() const { return Last >= First ? Last - First + 1 : 0; }
    bool operator==(const TPairPortRange&) const = default;
};

// Where announcements and servers live.
struct TPairPortTable {
    TPairPortRange IPv4Multicast{2200, 2219};
    TPairPortRange IPv6Multicast{2220, 2239};
    TPairPortRange IPv4Broadcast{2240, 2259};
    // Local ports of the announcing sockets.
    TPairPortRange AnnounceSource{2260, 2399};
    TPairPortRange TCPServer{2260, 2399};

    static QHostAddress IPv4MulticastGroup();
    static QHostAddress IPv6MulticastGroup();
};

// The time constants, in milliseconds unless said otherwise.
struct TPairTimings {
    // The first connection to a peer's server.
    uint32_t ConnectTimeout = 2000;
    // Restoring a lost connection: one attempt, the pause between attempts,
    // and how long it is tried.
    uint32_t ReconnectAttemptTimeout = 100;
    uint32_t ReconnectPause = 1000;
    uint32_t ReconnectWindow = 60000;
    // Sending a message: the pause between attempts and how long it is tried.
    uint32_t SendRetryPause = 1000;
    uint32_t SendRetryWindow = 120000;
    // How long one attempt waits for the acknowledgement.
    uint32_t AckTimeout = 5000;
    // Waiting for incoming data: the step and the number of steps of the
    // server side and of the outgoing connection.
    uint32_t ReadStep = 10;
    int ServerReadSteps = 200;
    int ClientReadSteps = 100;
    // The pause of an idle outgoing connection after a read.
    uint32_t ClientIdlePause = 100;
    // The task loops' pop time-out.
    uint32_t TaskPopTimeout = 100;
    // One second of the announce schedule, the whole announcing time, the gap
    // between two datagrams and the pause after a failed send.
    uint32_t AnnounceSecond = 1000;
    uint64_t AnnounceDuration = 30ull * 60 * 1000;
    uint32_t AnnounceSendGap = 1;
    uint32_t AnnounceFailurePause = 100;
    // How long stopping waits for a worker thread before it goes to the reaper.
    uint32_t StopWait = 10000;
    // The largest framed unit accepted; a longer one closes the connection.
    qint64 MaxUnitSize = 64ll * 1024 * 1024;

    // What the TCP servers take from the network; a connection beyond a cap
    // is closed at once, unless it comes from the address of a paired device
    // and a connection of a stranger can make room.
    // Connections served at a time, in all and from one peer address.
    int MaxConnections = 64;
    int MaxConnectionsPerAddress = 8;
    // A connection must introduce itself (its welcome) within this time, and
    // a unit it began must arrive whole within this time (also on the
    // outgoing connections).
    uint32_t WelcomeTimeout = 10000;
    uint32_t UnitTimeout = 60000;
    // The largest unit of a connection that has not introduced itself yet
    // (on an outgoing connection: before the peer's welcome on it).
    qint64 MaxUnboundUnitSize = 64 * 1024;
    // The memory held for what the connections read (units arriving, whole
    // and being handled), across all connections of a component, its own
    // outgoing ones included, beyond a small unit (MaxUnboundUnitSize) that
    // each connection may always hold.
    qint64 MaxBufferedBytes = 80ll * 1024 * 1024;
    // The part of it that connections which speak for no paired device
    // (strangers) may hold together, and what one of them may hold (the
    // largest unit it may send): the rest stays for the paired devices, so
    // that a unit of the largest size of one of them always finds room.
    qint64 MaxStrangerBytes = 16ll * 1024 * 1024;
    qint64 MaxStrangerUnitSize = 4ll * 1024 * 1024;
    // How long a welcome waits for the connection that holds its device id
    // to close before it is refused.
    uint32_t RebindWait = 500;
    // A connection that introduced itself for a device not paired yet and
    // then sends nothing for this long is closed.
    uint32_t IdleTimeout = 30000;
    // The ids of the messages a device delivered that are kept to refuse a
    // repeat: those of its last this many messages (a sender repeats only
    // the message whose acknowledgement it waits for).
    int MaxKeptMessageIds = 256;
    // The time a connection has to pair: when every slot is taken, a new
    // connection takes the slot of the oldest one that has had this long and
    // speaks for no paired device.
    uint32_t PairingGrace = 5000;
    // How long the component waits for a device's welcome when it connects
    // to the device's server at an address where the device has not proved
    // itself yet (connecting first takes at most the connect time-out).
    uint32_t ProofTimeout = 5000;
    // The devices kept that are not paired yet (the oldest is forgotten when
    // another comes), and all devices kept (paired ones are never forgotten
    // to make room; a stranger beyond this is not taken in).
    int MaxUnpairedDevices = 16;
    int MaxDevices = 64;
    // The devices first heard of from one address: a new one from an address
    // that has as many takes the place of the oldest of them not paired, and
    // is not taken in when all of them are paired.
    int MaxDevicesPerAddress = 4;
    // The searches for devices' servers at addresses that claim their ids
    // (each a connection, for up to the connect and proof time-outs, of the
    // one thread that runs them all) under way at once: one per device id
    // and address, at most MaxDevicesPerAddress at one address, and at most
    // this many in all, as many as the servers of both IP versions take
    // connections, so that every claim waiting is looked into at once. When
    // that many run, one that no claim waits for any more gives way; a claim
    // beyond them closes.
    int MaxSearches = 128;
    // The monotonic clock, in milliseconds, of the connections' time-outs
    // (welcome, unit, idle); empty: the steady clock.
    std::function<int64_t()> Clock;
    // The time of that clock.
    int64_t Now() const;
};

// The identities.
class TPairDeviceIds {
public:
    // This program run's device id: 32 upper-case hexadecimal digits, made at
    // the first call and kept for the run.
    static QString DeviceId();
    // The product family's device group id.
    static QString ProductGroupId();
    // The two commands the pairing layer keeps for itself.
    static QString WelcomeCommand();
    static QString ShutdownCommand();
    // One of those two.
    static bool IsReservedCommand(const QString& ACommand);
    // A valid GUID text (braces not required).
    static bool IsValidDeviceId(const QString& AId);
};

class TPairDeviceUtils {
public:
    // The bytes as UTF-8 without trailing NUL characters; empty when they are
    // not valid UTF-8.
    static QString BytesToUTF8String(const QByteArray& ABytes);
    // Upper-case hexadecimal without leading zeros ("8D4" for 2260).
    static QString IntToHex(uint32_t AValue);
    // A hexadecimal number of one to eight digits.
    static bool TryHexToInt(const QString& AText, uint32_t& AValue);
    // A hexadecimal TCP or UDP port (1 to 65535).
    static bool TryHexToPort(const QString& AText, quint16& APort);
};

// The UDP announcement "id|HEXPORT".
class TPairDeviceInfoMessage {
public:
    TPairDeviceInfoMessage() = default;
    TPairDeviceInfoMessage(const QString& ADeviceId, quint16 APort) : FDeviceId(ADeviceId), FPort(APort) {}
    QString DeviceId() const { return FDeviceId; }
    quint16 Port() const { return FPort; }
    bool IsValid() const { return !FDeviceId.isEmpty(); }
    QByteArray AsBytes() const;
    // Two parts at "|": a valid device id and a hexadecimal port; anything
    // else gives an invalid announcement.
    static TPairDeviceInfoMessage FromBytes(const QByteArray& ABytes);

private:
    QString FDeviceId;
    quint16 FPort = 0;
};

// A message: {"did","c","m","mid"} in this order, compact.
class TPairDeviceMessage {
public:
    TPairDeviceMessage() = default;
    TPairDeviceMessage(const QString& ADeviceId, const QString& ACommand, const QString& AMessage,
                       const QString& AMessageId)
        : FDeviceId(ADeviceId), FCommand(ACommand), FMessage(AMessage), FMessageId(AMessageId)
    {
    }
    QString DeviceId() const { return FDeviceId; }
    QString Command() const { return FCommand; }
    QString Message() const { return FMessage; }
    QString MessageId() const { return FMessageId; }
    bool IsValid() const { return !FDeviceId.isEmpty(); }
    QByteArray AsBytes() const;
    // Valid only with a valid "did", a non-empty "c" and an "mid" of at most
    // MaxMessageIdLength characters; every member present must be a string.
    // An invalid text leaves all four empty. Bytes handed over (moved in) are
    // freed as soon as they are parsed.
    static TPairDeviceMessage FromBytes(QByteArray ABytes);
    // The longest message id taken: ids are counters in hexadecimal (eight
    // digits at most), and a receiver keeps the last ones it took.
    static constexpr qsizetype MaxMessageIdLength = 64;

private:
    QString FDeviceId;
    QString FCommand;
    QString FMessage;
    QString FMessageId;
};

// The welcome text: {"Version","GroupId","Text","Port"} in this order.
class TPairDeviceWelcomeMessageText {
public:
    TPairDeviceWelcomeMessageText() = default;
    TPairDeviceWelcomeMessageText(const QString& AGroupId, const QString& AText, quint16 APort);
    QString Version() const { return FVersion; }
    QString GroupId() const { return FGroupId; }
    QString Text() const { return FText; }
    quint16 Port() const { return FPort; }
    bool IsValid() const { return !FGroupId.isEmpty(); }
    QString AsText() const;
    static TPairDeviceWelcomeMessageText FromText(const QString& AText);

private:
    QString FVersion;
    QString FGroupId;
    QString FText;
    quint16 FPort = 0;
};

// The acknowledgement: 0, 0, high and low byte of the code.
class TPairDeviceResponseMessage {
public:
    static constexpr int OK = 200;
    explicit TPairDeviceResponseMessage(int ACode = -1) : FCode(ACode) {}
    int Code() const { return FCode; }
    bool IsValid() const { return FCode >= 0; }
    QByteArray AsBytes() const;
    static TPairDeviceResponseMessage FromBytes(const QByteArray& ABytes);

private:
    int FCode;
};

// TCP units: a 32-bit big-endian byte count and that many bytes.
class TPairFrame {
public:
    static QByteArray Encode(const QByteArray& AUnit);
};

// The memory that connections hold for what they read, under one cap for all
// of them (thread-safe), with a share for strangers: connections that speak
// for no paired device hold together at most the strangers' cap, each at most
// the cap of one stranger, so that what is left of the cap stays for the
// paired devices. Below the floor a connection's room is always granted (and
// counted): each may hold a small unit whatever the others hold. When a
// connection that held much lets it go, the freed memory is handed back to
// the system.
class TPairBufferBudget {
public:
    // One cap for all (no share for strangers, no floor).
    explicit TPairBufferBudget(qint64 ACap) : TPairBufferBudget(ACap, ACap, ACap, 0) {}
    TPairBufferBudget(qint64 ACap, qint64 AStrangerCap, qint64 AStrangerEachCap, qint64 AFloor)
        : FCap(ACap), FStrangerCap(AStrangerCap), FStrangerEachCap(AStrangerEachCap), FFloor(AFloor)
    {
    }
    // The caps of the timings (MaxBufferedBytes, MaxStrangerBytes,
    // MaxStrangerUnitSize, and MaxUnboundUnitSize as the floor).
    static std::shared_ptr<TPairBufferBudget> ForTimings(const TPairTimings& ATimings);
    // False, reserving nothing, when the bytes would pass a cap; AStranger:
    // for a stranger's connection, which holds AHeld already.
    bool Reserve(qint64 ABytes, bool AStranger = false, qint64 AHeld = 0);
    // Counts the bytes whatever the caps say.
    void Force(qint64 ABytes, bool AStranger = false);
    void Release(qint64 ABytes, bool AStranger = false);
    // A connection's bytes change sides (it came to speak for a paired
    // device, or no longer does); held beyond the strangers' cap, they let
    // no stranger take more until they went.
    void Move(qint64 ABytes, bool AToStranger);
    qint64 Used() const { return FUsed; }
    qint64 StrangerUsed() const { return FStrangerUsed; }
    qint64 Cap() const { return FCap; }
    // Hands the memory freed by the process back to the system.
    static void ReturnFreedMemory();
    // From now on the process's large blocks are freed back to the system at
    // once (set once, when a pairing component starts): otherwise the
    // allocator, after the first large block it frees, keeps such blocks for
    // later, and what a peer made the program read would stay.
    static void ReturnLargeBlocksOnFree();
    // A reader that held at least this much returns it when it is cleared.
    static constexpr qint64 ReturnThreshold = 1024 * 1024;

private:
    const qint64 FCap;
    const qint64 FStrangerCap;
    const qint64 FStrangerEachCap;
    const qint64 FFloor;
    std::atomic<qint64> FUsed{0};
    std::atomic<qint64> FStrangerUsed{0};
};

// Splits a byte stream into units as the bytes arrive. The body of a unit is
// gathered as it comes, never allocated by the announced length: its room
// grows by doubling up to the announced length, and a whole unit holds
// exactly its bytes. Every byte of room is reserved from the budget (when
// there is one) before it is allocated, and released when it is freed; a
// unit taken stays counted until the reader is used again or ReleaseTaken.
// A unit longer than the cap, or room the budget refuses, stops the reader
// for good (the connection must close); the units that came whole before can
// still be taken. A reader of a stranger's connection (SetStranger) takes its
// room from the strangers' share of the budget.
class TPairFrameReader {
public:
    explicit TPairFrameReader(qint64 AMaxUnitSize, std::shared_ptr<TPairBufferBudget> ABudget = nullptr);
    ~TPairFrameReader();
    TPairFrameReader(const TPairFrameReader&) = delete;
    TPairFrameReader& operator=(const TPairFrameReader&) = delete;
    // Adds received bytes; false once a unit was too long or the budget
    // refused its room.
    bool Append(const QByteArray& ABytes);
    // Adds what it can of the bytes: the count taken. Where the budget
    // refuses room it stops (Starved), keeping what came, so that the rest
    // waits where it was (the caller takes it again later); a unit too long
    // stops it for good as with Append. The units taken stay counted.
    qsizetype AppendSome(const QByteArray& ABytes);
    // The last AppendSome stopped for want of room.
    bool Starved() const { return FStarved; }
    bool HasUnit() const { return !FUnits.empty(); }
    QByteArray TakeUnit();
    // The units taken are handled: their room is no longer counted.
    void ReleaseTaken();
    // The memory of what a unit became (a message handed on and not taken
    // yet) is counted until Unkeep, whatever the budget says (it stops the
    // reader's next room instead).
    void Keep(qint64 ABytes);
    void Unkeep(qint64 ABytes);
    // Whether the connection speaks for no paired device: what the reader
    // holds moves to that side of the budget.
    void SetStranger(bool AStranger);
    bool Stranger() const { return FStranger; }
    bool TooLong() const { return FTooLong; }
    bool OverBudget() const { return FOverBudget; }
    // Frees everything; the reader starts afresh. A reader that held much
    // returns the freed memory to the system.
    void Clear();
    // The memory held: whole units, units taken and not released, what they
    // became and is kept, and the room of the unit still arriving.
    qint64 BufferedBytes() const { return FUnitsHeld + FTakenHeld + FKept + FBodyHeld; }
    // The most memory held since the reader started or was cleared.
    qint64 PeakBytes() const { return FPeak; }
    // The bytes of the unit still arriving (its length prefix included); 0
    // between units.
    qint64 PendingBytes() const { return FExpected >= 0 ? 4 + FBody.size() : FHeaderSize; }
    // The length the unit still arriving announces; -1 before its prefix is whole.
    qint64 PendingUnitSize() const { return FExpected; }

private:
    bool Hold(qint64 ABytes);
    void Free(qint64 ABytes);
    void DropBody();
    // Append's work: the count of bytes taken; ASome: stop where room is
    // refused (else the reader stops for good).
    qsizetype Feed(const QByteArray& ABytes, bool ASome);

    const qint64 FMaxUnitSize;
    const std::shared_ptr<TPairBufferBudget> FBudget;
    char FHeader[4] = {0, 0, 0, 0};
    int FHeaderSize = 0;
    qint64 FExpected = -1;
    QByteArray FBody;
    qint64 FBodyHeld = 0;
    std::deque<QByteArray> FUnits;
    qint64 FUnitsHeld = 0;
    qint64 FTakenHeld = 0;
    qint64 FKept = 0;
    qint64 FPeak = 0;
    bool FStarved = false;
    bool FTooLong = false;
    bool FOverBudget = false;
    bool FStranger = false;
};

// The intervals between announcement passes: 2 seconds, growing by half
// (integer division) after each pass while at most 300: 2, 3, 4, 6, ..., 211,
// 316, then 316 for good. Announcing ends when the duration has passed since
// the start.
class TPairAnnounceSchedule {
public:
    // Milliseconds of a monotonic clock.
    using TClock = std::function<int64_t()>;
    explicit TPairAnnounceSchedule(uint64_t ADuration = 30ull * 60 * 1000, TClock AClock = TClock());
    void Start();
    // The pause after the current pass, in schedule seconds.
    uint32_t Interval() const { return FInterval; }
    void PassDone();
    bool Expired() const;

    static int64_t SteadyMilliseconds();

private:
    uint64_t FDuration;
    TClock FClock;
    int64_t FStart = 0;
    uint32_t FInterval = 2;
};

// The ids of the messages sent to each peer: one counter per peer device id
// for the whole run, so that an id never repeats within a run, also when the
// pairing component is made again.
class TPairMessageIds {
public:
    // The next id for the peer: "1", "2", ..., "9", "A", ...
    static QString Next(const QString& APeerDeviceId);
};
