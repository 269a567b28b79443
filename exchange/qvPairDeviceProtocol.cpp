/*
 * Turns the announcements, messages, welcomes and acknowledgements of pairing into bytes and back,
 * and bounds the memory that incoming bytes may take. Received TCP bytes enter TPairFrameReader,
 * which gathers a length prefix and then a body into whole units; the parsers answer input that
 * breaks a rule with an invalid object. Before a body grows, its reader reserves the room from a
 * TPairBufferBudget that readers can share, and gives it back once the bytes are dropped or
 * handled. The announce schedule and the per-peer message counters stand apart from that path.
 */
#include "qvPairDeviceProtocol.h"

#include "StateKeepers.h"
#include "qvJsonWriter.h"
#include "qvUtils.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// ------------------------------------------------------------ TPairPortTable

QHostAddress TPairPortTable::IPv4MulticastGroup()
{
    return QHostAddress(QStringLiteral("238.19.73.38"));
}

QHostAddress TPairPortTable::IPv6MulticastGroup()
{
    return QHostAddress(QStringLiteral("FF18::19:73"));
}

// -------------------------------------------------------------- TPairTimings

int64_t TPairTimings::Now() const
{
    return Clock ? Clock() : TPairAnnounceSchedule::SteadyMilliseconds();
}

// ------------------------------------------------------------ TPairDeviceIds

QString TPairDeviceIds::DeviceId()
{
    // A local static is initialised once, even when several threads make the first call together,
    // so the run has a single id.
    static const QString id = TqvUtils::GetNewGUIDAsStringExcludePunctuations();
    return id;
}

QString TPairDeviceIds::ProductGroupId()
{
    return QStringLiteral("EA821F53BA254D1AA8BDDD1F0FB5A9EA");
}

QString TPairDeviceIds::WelcomeCommand()
{
    return QStringLiteral("Welcome_F476458D18854316BB51908A11FB3B14");
}

QString TPairDeviceIds::ShutdownCommand()
{
    return QStringLiteral("Shutdown_C6B4889E254845EAA18E21DE306761CF");
}

bool TPairDeviceIds::IsReservedCommand(const QString& ACommand)
{
    return ACommand == WelcomeCommand() || ACommand == ShutdownCommand();
}

bool TPairDeviceIds::IsValidDeviceId(const QString& AId)
{
    return TqvUtils::IsValidGUIDString(AId, false);
}

// ---------------------------------------------------------- TPairDeviceUtils

QString TPairDeviceUtils::BytesToUTF8String(const QByteArray& ABytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion to QString does the decoding, so hasError is asked only after it; a sequence
    // cut off at the end counts as an error too.
    QString text = decoder.decode(ABytes);
    if (decoder.hasError())
        return QString();
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QChar(0))
        --end;
    text.truncate(end);
    return text;
}

QString TPairDeviceUtils::IntToHex(uint32_t AValue)
{
    return QString::number(AValue, 16).toUpper();
}

bool TPairDeviceUtils::TryHexToInt(const QString& AText, uint32_t& AValue)
{
    // Eight digits fill 32 bits exactly, so the sum below cannot overflow. "8D4" runs 8, then 8 *
    // 16 + 13 = 141, then 141 * 16 + 4 = 2260.
    if (AText.isEmpty() || AText.size() > 8)
        return false;
    uint32_t value = 0;
    for (const QChar c : AText) {
        const int digit = c.isDigit()                                        ? c.unicode() - '0'
                          : (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ? c.unicode() - 'a' + 10
                          : (c >= QLatin1Char('A') && c <= QLatin1Char('F')) ? c.unicode() - 'A' + 10
                                                                             : -1;
        // isDigit also accepts the digits of other scripts, so characters beyond ASCII are refused
        // whatever digit they gave.
        if (digit < 0 || c.unicode() > 127)
            return false;
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    AValue = value;
    return true;
}

bool TPairDeviceUtils::TryHexToPort(const QString& AText, quint16& APort)
{
    uint32_t value;
    // The range is tested before the cast, which would turn "10000" (65536) into 0.
    if (!TryHexToInt(AText, value) || value == 0 || value > 65535)
        return false;
    APort = static_cast<quint16>(value);
    return true;
}

// ---------------------------------------------------- TPairDeviceInfoMessage

QByteArray TPairDeviceInfoMessage::AsBytes() const
{
    return (FDeviceId + QLatin1Char('|') + TPairDeviceUtils::IntToHex(FPort)).toUtf8();
}

TPairDeviceInfoMessage TPairDeviceInfoMessage::FromBytes(const QByteArray& ABytes)
{
    // Invalid UTF-8 becomes an empty text, which splits into one part and fails the count below; a
    // second "|" fails it too.
    const QStringList parts = TPairDeviceUtils::BytesToUTF8String(ABytes).split(QLatin1Char('|'));
    quint16 port;
    if (parts.size() != 2 || !TPairDeviceIds::IsValidDeviceId(parts.at(0)) ||
        !TPairDeviceUtils::TryHexToPort(parts.at(1), port))
        return TPairDeviceInfoMessage();
    return TPairDeviceInfoMessage(parts.at(0), port);
}

// -------------------------------------------------------- TPairDeviceMessage

namespace {

// The members of a JSON object text in UTF-8; false when it is no object, is
// not valid UTF-8 or a member that is present is not a string. The text is
// parsed as it is, not copied into other forms first, and freed once parsed
// (when the caller gave it up), so that a large unit is not held three times.
bool ReadStringMembers(QByteArray AText, const QStringList& ANames, QStringList& AValues, QList<bool>& APresent)
{
    QJsonParseError error;
    const QJsonObject object = QJsonDocument::fromJson(AText, &error).object();
    // object() is empty for an array or a failed parse, and a plain "{}" is refused along with
    // them.
    const bool parsed = error.error == QJsonParseError::NoError && !object.isEmpty();
    AText = QByteArray();
    if (!parsed)
        return false;
    AValues.clear();
    APresent.clear();
    for (const QString& name : ANames) {
        const auto it = object.constFind(name);
        // A missing member is no error here: it is reported as empty and not present, and the
        // caller decides. A JSON null is present but no string, so it fails the whole text.
        if (it == object.constEnd()) {
            AValues.append(QString());
            APresent.append(false);
        } else if (it->isString()) {
            AValues.append(it->toString());
            APresent.append(true);
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

QByteArray TPairDeviceMessage::AsBytes() const
{
    return TqvJsonObjectWriter(true)
        .Add(QStringLiteral("did"), FDeviceId)
        .Add(QStringLiteral("c"), FCommand)
        .Add(QStringLiteral("m"), FMessage)
        .Add(QStringLiteral("mid"), FMessageId)
        .Text();
}

TPairDeviceMessage TPairDeviceMessage::FromBytes(QByteArray ABytes)
{
    QStringList values;
    QList<bool> present;
    // Trailing NUL characters are dropped, as the text form drops them.
    qsizetype end = ABytes.size();
    while (end > 0 && ABytes.at(end - 1) == '\0')
        --end;
    if (end < ABytes.size())
        ABytes.truncate(end);
    if (!ReadStringMembers(std::move(ABytes),
                           {QStringLiteral("did"), QStringLiteral("c"), QStringLiteral("m"), QStringLiteral("mid")},
                           values, present))
        return TPairDeviceMessage();
    // A missing "c" arrives empty and is refused here, while a missing "m" or "mid" passes as an
    // empty text.
    if (!TPairDeviceIds::IsValidDeviceId(values.at(0)) || values.at(1).isEmpty() ||
        values.at(3).size() > MaxMessageIdLength)
        return TPairDeviceMessage();
    return TPairDeviceMessage(values.at(0), values.at(1), values.at(2), values.at(3));
}

// --------------------------------------------- TPairDeviceWelcomeMessageText

TPairDeviceWelcomeMessageText::TPairDeviceWelcomeMessageText(const QString& AGroupId, const QString& AText,
                                                             quint16 APort)
    : FVersion(QStringLiteral("1")), FGroupId(AGroupId), FText(AText), FPort(APort)
{
}

QString TPairDeviceWelcomeMessageText::AsText() const
{
    return QString::fromUtf8(TqvJsonObjectWriter(true)
                                 .Add(QStringLiteral("Version"), FVersion)
                                 .Add(QStringLiteral("GroupId"), FGroupId)
                                 .Add(QStringLiteral("Text"), FText)
                                 .Add(QStringLiteral("Port"), TPairDeviceUtils::IntToHex(FPort))
                                 .Text());
}

TPairDeviceWelcomeMessageText TPairDeviceWelcomeMessageText::FromText(const QString& AText)
{
    QStringList values;
    QList<bool> present;
    if (!ReadStringMembers(
            AText.toUtf8(),
            {QStringLiteral("Version"), QStringLiteral("GroupId"), QStringLiteral("Text"), QStringLiteral("Port")},
            values, present))
        return TPairDeviceWelcomeMessageText();
    uint32_t version;
    quint16 port;
    // An empty "Text" is allowed but a missing one is not, so its presence is asked for. A missing
    // "Version" or "Port" arrives empty and fails its hexadecimal check.
    if (!TPairDeviceUtils::TryHexToInt(values.at(0), version) || !TPairDeviceIds::IsValidDeviceId(values.at(1)) ||
        !present.at(2) || !TPairDeviceUtils::TryHexToPort(values.at(3), port))
        return TPairDeviceWelcomeMessageText();
    TPairDeviceWelcomeMessageText result(values.at(1), values.at(2), port);
    // The constructor sets "1"; the received text replaces it unchanged, so "01" stays "01".
    result.FVersion = values.at(0);
    return result;
}

// ------------------------------------------------ TPairDeviceResponseMessage

QByteArray TPairDeviceResponseMessage::AsBytes() const
{
    QByteArray bytes(4, '\0');
    // 200 becomes 0, 0, 0, 0xC8. Only the low 16 bits are written, so the -1 of an invalid
    // response becomes 0, 0, 0xFF, 0xFF, which FromBytes refuses.
    bytes[2] = static_cast<char>((FCode >> 8) & 0xFF);
    bytes[3] = static_cast<char>(FCode & 0xFF);
    return bytes;
}

TPairDeviceResponseMessage TPairDeviceResponseMessage::FromBytes(const QByteArray& ABytes)
{
    // A third byte below 128 keeps the code within 0 to 32767, so no received code can look like
    // the invalid -1. The bytes 0, 0, 1, 0x2C give 256 + 44 = 300; bytes after the fourth are
    // ignored.
    if (ABytes.size() < 4 || ABytes.at(0) != 0 || ABytes.at(1) != 0 || static_cast<unsigned char>(ABytes.at(2)) >= 128)
        return TPairDeviceResponseMessage();
    return TPairDeviceResponseMessage((static_cast<unsigned char>(ABytes.at(2)) << 8) |
                                      static_cast<unsigned char>(ABytes.at(3)));
}

// ---------------------------------------------------------------- TPairFrame

QByteArray TPairFrame::Encode(const QByteArray& AUnit)
{
    QByteArray frame(4, '\0');
    // A unit of 300 bytes gets the prefix 0, 0, 1, 0x2C; the prefix does not count itself.
    qToBigEndian(static_cast<quint32>(AUnit.size()), frame.data());
    frame += AUnit;
    return frame;
}

// --------------------------------------------------------- TPairBufferBudget

namespace {

// Adds ABytes to ACounter unless that passes ACap.
bool ReserveWithin(std::atomic<qint64>& ACounter, qint64 ABytes, qint64 ACap)
{
    qint64 used = ACounter.load();
    // A failed exchange loads the current count into used, so the cap is tested anew against what
    // other threads reserved meanwhile.
    do {
        if (used + ABytes > ACap)
            return false;
    } while (!ACounter.compare_exchange_weak(used, used + ABytes));
    return true;
}

} // namespace

std::shared_ptr<TPairBufferBudget> TPairBufferBudget::ForTimings(const TPairTimings& ATimings)
{
    return std::make_shared<TPairBufferBudget>(ATimings.MaxBufferedBytes, ATimings.MaxStrangerBytes,
                                               ATimings.MaxStrangerUnitSize, ATimings.MaxUnboundUnitSize);
}

bool TPairBufferBudget::Reserve(qint64 ABytes, bool AStranger, qint64 AHeld)
{
    // Room within the floor is granted even when the cap is reached, so FUsed can pass FCap. AHeld
    // makes the floor apply to the connection's whole holding, not to each call.
    if (AHeld + ABytes <= FFloor) {
        Force(ABytes, AStranger);
        return true;
    }
    if (!AStranger)
        return ReserveWithin(FUsed, ABytes, FCap);
    if (AHeld + ABytes > FStrangerEachCap || !ReserveWithin(FStrangerUsed, ABytes, FStrangerCap))
        return false;
    if (ReserveWithin(FUsed, ABytes, FCap))
        return true;
    // The common cap refused, so the strangers' share reserved just before goes back; otherwise
    // that room would stay counted with nobody to release it.
    FStrangerUsed -= ABytes;
    return false;
}

void TPairBufferBudget::Force(qint64 ABytes, bool AStranger)
{
    FUsed += ABytes;
    if (AStranger)
        FStrangerUsed += ABytes;
}

void TPairBufferBudget::Release(qint64 ABytes, bool AStranger)
{
    FUsed -= ABytes;
    if (AStranger)
        FStrangerUsed -= ABytes;
}

void TPairBufferBudget::Move(qint64 ABytes, bool AToStranger)
{
    // FUsed stays as it is, since it counts the bytes of both sides.
    FStrangerUsed += AToStranger ? ABytes : -ABytes;
}

void TPairBufferBudget::ReturnFreedMemory()
{
#if defined(__GLIBC__)
    // The allocator keeps freed blocks of every thread's arena for later;
    // what a peer made the program read must not stay after it is gone.
    malloc_trim(0);
#endif
}

void TPairBufferBudget::ReturnLargeBlocksOnFree()
{
#if defined(__GLIBC__)
    // Blocks of 1 MiB and more are mapped on their own, and free room at the
    // end of a heap beyond 2 MiB goes back; fixed limits, where the
    // allocator would otherwise raise them as large blocks come and go.
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 2 * 1024 * 1024);
    });
#endif
}

// ---------------------------------------------------------- TPairFrameReader

TPairFrameReader::TPairFrameReader(qint64 AMaxUnitSize, std::shared_ptr<TPairBufferBudget> ABudget)
    : FMaxUnitSize(AMaxUnitSize), FBudget(std::move(ABudget))
{
}

TPairFrameReader::~TPairFrameReader()
{
    // The budget can outlive this reader, so what the reader still holds must be given back or it
    // would stay counted.
    Clear();
}

bool TPairFrameReader::Hold(qint64 ABytes)
{
    // BufferedBytes includes units taken and bytes kept, so these use up the connection's floor
    // and its stranger cap as well.
    if (FBudget && !FBudget->Reserve(ABytes, FStranger, BufferedBytes()))
        return false;
    FPeak = std::max(FPeak, BufferedBytes() + ABytes);
    return true;
}

void TPairFrameReader::Free(qint64 ABytes)
{
    if (FBudget)
        FBudget->Release(ABytes, FStranger);
}

void TPairFrameReader::SetStranger(bool AStranger)
{
    if (AStranger == FStranger)
        return;
    // Release later goes by FStranger, so the count has to move along with the flag; otherwise
    // bytes would be taken off a share that never counted them.
    if (FBudget)
        FBudget->Move(BufferedBytes(), AStranger);
    FStranger = AStranger;
}

void TPairFrameReader::DropBody()
{
    FBody = QByteArray();
    Free(FBodyHeld);
    FBodyHeld = 0;
    FExpected = -1;
    FHeaderSize = 0;
}

bool TPairFrameReader::Append(const QByteArray& ABytes)
{
    if (FTooLong || FOverBudget)
        return false;
    ReleaseTaken();
    return Feed(ABytes, false) == ABytes.size() && !FTooLong && !FOverBudget;
}

qsizetype TPairFrameReader::AppendSome(const QByteArray& ABytes)
{
    FStarved = false;
    if (FTooLong || FOverBudget)
        return 0;
    return Feed(ABytes, true);
}

qsizetype TPairFrameReader::Feed(const QByteArray& ABytes, bool ASome)
{
    const char* data = ABytes.constData();
    qsizetype left = ABytes.size();
    while (left > 0) {
        if (FExpected < 0) {
            const qsizetype take = std::min<qsizetype>(4 - FHeaderSize, left);
            std::memcpy(FHeader + FHeaderSize, data, static_cast<size_t>(take));
            FHeaderSize += static_cast<int>(take);
            data += take;
            left -= take;
            if (FHeaderSize < 4)
                break;
            const qint64 length = qFromBigEndian<quint32>(FHeader);
            // Tested before any room is reserved for the body; a length equal to the cap still
            // passes.
            if (length > FMaxUnitSize) {
                FTooLong = true;
                DropBody();
                return ABytes.size() - left;
            }
            FExpected = length;
            // A unit without a body is whole at once. It holds no room, so no count changes.
            if (length == 0) {
                FUnits.emplace_back();
                FExpected = -1;
                FHeaderSize = 0;
            }
            continue;
        }
        qsizetype take = std::min<qsizetype>(FExpected - FBody.size(), left);
        const qint64 needed = FBody.size() + take;
        // For a unit of 5000 bytes coming in pieces of 1000, the room goes 1000, 2000, 4000, 5000.
        // The limit at the announced length makes the room of a whole unit equal its size, which
        // TakeUnit relies on.
        if (needed > FBodyHeld) {
            // Room doubles as the bytes come, up to the announced length.
            const qint64 room = std::min(FExpected, std::max(needed, 2 * FBodyHeld));
            if (Hold(room - FBodyHeld)) {
                FBody.reserve(room);
                FBodyHeld = room;
            } else if (ASome) {
                // What the room held has space for is taken; the rest waits.
                FStarved = true;
                // This can be 0. The prefix and the body so far stay, so the unit goes on from
                // here when the caller offers the remaining bytes again.
                take = FBodyHeld - FBody.size();
            } else {
                FOverBudget = true;
                DropBody();
                return ABytes.size() - left;
            }
        }
        FBody.append(data, take);
        data += take;
        left -= take;
        if (FBody.size() == FExpected) {
            FUnits.push_back(std::move(FBody));
            FBody = QByteArray();
            FUnitsHeld += FBodyHeld;
            FBodyHeld = 0;
            FExpected = -1;
            FHeaderSize = 0;
        }
        if (FStarved)
            break;
    }
    return ABytes.size() - left;
}

QByteArray TPairFrameReader::TakeUnit()
{
    // An empty result may also be a unit of no bytes; HasUnit tells the two apart.
    if (FUnits.empty())
        return QByteArray();
    QByteArray unit = std::move(FUnits.front());
    FUnits.pop_front();
    // The room only passes from one count to the other: BufferedBytes stays the same, and the
    // budget hears of it in ReleaseTaken.
    FUnitsHeld -= unit.size();
    FTakenHeld += unit.size();
    return unit;
}

void TPairFrameReader::ReleaseTaken()
{
    Free(FTakenHeld);
    FTakenHeld = 0;
}

void TPairFrameReader::Keep(qint64 ABytes)
{
    if (FBudget)
        FBudget->Force(ABytes, FStranger);
    FKept += ABytes;
    FPeak = std::max(FPeak, BufferedBytes());
}

void TPairFrameReader::Unkeep(qint64 ABytes)
{
    // Limited to what is still kept, so an Unkeep that comes after Clear does not release the same
    // bytes twice.
    ABytes = std::min(ABytes, FKept);
    Free(ABytes);
    FKept -= ABytes;
}

// FStranger is left as it is, so a cleared reader goes on using the same side of the budget.
void TPairFrameReader::Clear()
{
    DropBody();
    FUnits.clear();
    Free(FUnitsHeld);
    FUnitsHeld = 0;
    ReleaseTaken();
    Unkeep(FKept);
    FStarved = false;
    FTooLong = false;
    FOverBudget = false;
    // Comes after the frees above, as the allocator can hand back only free memory. The peak
    // decides, because a reader that held much may be nearly empty by now.
    if (FPeak >= TPairBufferBudget::ReturnThreshold)
        TPairBufferBudget::ReturnFreedMemory();
    FPeak = 0;
}

// ----------------------------------------------------- TPairAnnounceSchedule

TPairAnnounceSchedule::TPairAnnounceSchedule(uint64_t ADuration, TClock AClock)
    : FDuration(ADuration), FClock(AClock ? std::move(AClock) : TClock(&SteadyMilliseconds))
{
}

int64_t TPairAnnounceSchedule::SteadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void TPairAnnounceSchedule::Start()
{
    FStart = FClock();
    FInterval = 2;
}

void TPairAnnounceSchedule::PassDone()
{
    // The half is rounded down: 9 becomes 9 + 4 = 13. From 211 the step gives 211 + 105 = 316, and
    // then the test stops the growth.
    if (FInterval <= 300)
        FInterval += FInterval / 2;
}

bool TPairAnnounceSchedule::Expired() const
{
    // Needs Start first: until then FStart is 0 and the clock's whole reading counts as time
    // passed.
    return static_cast<uint64_t>(FClock() - FStart) >= FDuration;
}

// ----------------------------------------------------------- TPairMessageIds

namespace {

struct TMessageCounters {
    std::mutex Lock;
    std::map<QString, uint32_t> Counters;
};

// Built at the first call, so its use does not depend on the order in which static objects of
// other source files are initialised.
TMessageCounters& MessageCounters()
{
    static TMessageCounters counters;
    [[maybe_unused]] static const bool kept = KeepState(counters.Counters);
    return counters;
}

} // namespace

QString TPairMessageIds::Next(const QString& APeerDeviceId)
{
    TMessageCounters& counters = MessageCounters();
    std::lock_guard<std::mutex> guard(counters.Lock);
    // A new peer's counter begins at 0 and is raised before use, so its first id is "1". Raising
    // and reading happen under one lock, so two threads sending to the same peer do not draw the
    // same count.
    return TPairDeviceUtils::IntToHex(++counters.Counters[APeerDeviceId]);
}
