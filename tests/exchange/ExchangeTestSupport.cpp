/*
 * Gives the exchange tests loopback-only surroundings, a recorder of pairing events, a phone in
 * its own process and raw socket peers. Waiting is built on WaitUntil, which pumps the Qt event
 * loop on the calling thread, so callbacks queued for that thread run during the wait. TPhone
 * turns the child's output into a list of events that its waits mark as taken, while THostilePeer
 * gathers bytes and cuts them into units anew at each look. A TLoopbackGuard swaps process-wide
 * hooks, so it has to outlive the traffic it watches and be destroyed before an earlier guard.
 */
#include "ExchangeTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QThread>
#include <QUuid>
#include <QtEndian>

#include <gtest/gtest.h>

// The predicate is tested before the clock, so it runs at least once and a condition that already
// holds succeeds even with ATimeout 0. The limit is looked at only between rounds, so a slow
// predicate can overrun it.
bool WaitUntil(const std::function<bool()>& APredicate, int ATimeout)
{
    QElapsedTimer timer;
    timer.start();
    while (!APredicate()) {
        if (timer.elapsed() > ATimeout)
            return false;
        // Without WaitForMoreEvents this returns at once when nothing is queued; the short sleep
        // below keeps the loop from spinning at full load.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

void RunEventsFor(int AMilliseconds)
{
    // A predicate that never holds makes the wait last its whole time; the false it returns
    // carries no news and is dropped.
    WaitUntil([] { return false; }, AMilliseconds);
}

// ------------------------------------------------------------ TLoopbackGuard

TLoopbackGuard::TLoopbackGuard()
{
    // The previous provider and hook are kept so that the destructor can put back exactly what was
    // installed before.
    FOldProvider = TIdUtils::SetLocalAddressProvider(&TIdUtils::LoopbackAddressList);
    FOldHook = TIdUtils::SetTrafficHook([this](const QHostAddress& ATarget, const QHostAddress& AVia) {
        const bool stays = ATarget.isLoopback() || ATarget == QHostAddress(QStringLiteral("127.255.255.255")) ||
                           (ATarget.isMulticast() && AVia.isLoopback());
        // The hook may run on another thread than the test that reads the counters, so both sides
        // take FLock.
        std::lock_guard<std::mutex> guard(FLock);
        ++FTraffic;
        if (!stays)
            FViolations.append(ATarget.toString() + QStringLiteral(" via ") + AVia.toString());
    });
}

// The installed hook captures this guard, so it must be taken out before FLock and the lists it
// writes to are destroyed.
TLoopbackGuard::~TLoopbackGuard()
{
    TIdUtils::SetTrafficHook(FOldHook);
    TIdUtils::SetLocalAddressProvider(FOldProvider);
}

// Returns a copy made under the lock; later traffic does not change it.
QStringList TLoopbackGuard::Violations() const
{
    std::lock_guard<std::mutex> guard(FLock);
    return FViolations;
}

int TLoopbackGuard::TrafficCount() const
{
    std::lock_guard<std::mutex> guard(FLock);
    return FTraffic;
}

TPairDeviceConfig LoopbackPairConfig()
{
    TPairDeviceConfig config;
    // The same list that TLoopbackGuard installs as the provider, so both ways of asking for local
    // addresses give the same answer.
    config.AddressList = &TIdUtils::LoopbackAddressList;
    // A reference, so the times below land in the config that is returned.
    TPairTimings& timings = config.Timings;
    timings.ConnectTimeout = 1000;
    timings.ReconnectPause = 100;
    timings.ReconnectWindow = 1000;
    timings.SendRetryPause = 100;
    timings.SendRetryWindow = 3000;
    timings.AckTimeout = 400;
    timings.AnnounceSecond = 50;
    timings.StopWait = 5000;
    return config;
}

// -------------------------------------------------------- TPairEventRecorder

TPairEventRecorder::TPairEventRecorder(TqvPairDeviceManager& AManager)
{
    // Every event comes on the main thread, from the component it belongs to.
    TqvPairDeviceManager* manager = &AManager;
    // The handlers outlive this constructor, so each holds its own copy of the check, with the
    // manager as a plain pointer value.
    const auto check = [manager](TqvPairDeviceManager* ASender) {
        // EXPECT rather than ASSERT: an event on the wrong thread fails the test but is still
        // recorded.
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        EXPECT_EQ(ASender, manager);
    };
    // The handlers write into this recorder through its address, so it must neither move nor die
    // while the manager can still raise events.
    AManager.SetOnPairDevicesChanged(
        [this, check](TqvPairDeviceManager* ASender, const TqvPairDeviceInfoArray& ADevices) {
            check(ASender);
            DeviceLists.append(ADevices);
        });
    AManager.SetOnPairDeviceMessageReceived([this, check](TqvPairDeviceManager* ASender, const QString& ADeviceId,
                                                          const QString& ACommand, const QString& AMessage,
                                                          const QString& AAddress) {
        check(ASender);
        Messages.append({ADeviceId, ACommand, AMessage, AAddress});
    });
    AManager.SetOnFatalError([this, check](TqvPairDeviceManager* ASender) {
        check(ASender);
        ++FatalErrors;
    });
}

// Looks only at the newest list, so a device that was present earlier and has gone is not found.
// Before the first list the answer is false.
bool TPairEventRecorder::LastDevicesHave(const QString& ADeviceId) const
{
    for (const TqvPairDeviceInfo& device : LastDevices())
        if (device.FDeviceId == ADeviceId)
            return true;
    return false;
}

// -------------------------------------------------------------------- TPhone

TPhone::TPhone(const QStringList& AArguments)
{
    // The child's error output goes straight to the test's own, which leaves standard output to
    // the JSON events alone.
    FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FProcess.start(QStringLiteral(PIM_PAIR_PHONE), AArguments);
    // Nothing is thrown when the program does not start: FId stays empty and Started() reports
    // false.
    if (!FProcess.waitForStarted(5000))
        return;
    // When no such event comes in time the object is empty, which gives an empty id and ports of
    // 0.
    const QJsonObject ready = WaitFor(QStringLiteral("ready"));
    FId = ready.value(QStringLiteral("id")).toString();
    FPort4 = static_cast<quint16>(ready.value(QStringLiteral("port4")).toInt());
    FPort6 = static_cast<quint16>(ready.value(QStringLiteral("port6")).toInt());
}

TPhone::~TPhone()
{
    if (FProcess.state() == QProcess::NotRunning)
        return;
    // The phone is asked to leave first and killed only when it is still there after 3 seconds;
    // the wait after the kill lets the process end before QProcess is destroyed.
    Command({{"cmd", "quit"}});
    if (!FProcess.waitForFinished(3000)) {
        FProcess.kill();
        FProcess.waitForFinished(3000);
    }
}

void TPhone::Command(const QJsonObject& ACommand)
{
    // Compact JSON holds no raw line break, since those inside strings are escaped, so the added
    // one marks the end of the command.
    FProcess.write(QJsonDocument(ACommand).toJson(QJsonDocument::Compact) + '\n');
    // Pushes the bytes out here, because the test may not return to the event loop before it
    // expects an effect.
    FProcess.waitForBytesWritten(1000);
}

// Cuts the output at line breaks and keeps an unfinished last line for the next call: after
// {"ev":"a"} with its line break and then {"ev, one event is added and {"ev stays in FBuffer.
void TPhone::ReadEvents()
{
    FBuffer += FProcess.readAllStandardOutput();
    qsizetype end;
    while ((end = FBuffer.indexOf('\n')) >= 0) {
        // A line that is not a JSON object still adds an empty event, so FEvents and FTaken grow
        // together and share their indexes.
        FEvents.append(QJsonDocument::fromJson(FBuffer.left(end)).object());
        FTaken.append(false);
        FBuffer.remove(0, end + 1);
    }
}

// Searches from the oldest event each round, so one that came before the call is found too. Events
// passed over stay available: after A and B arrived, waiting for B takes B, and a later wait for A
// still finds A.
QJsonObject TPhone::WaitFor(const QString& AEvent, int ATimeout,
                            const std::function<bool(const QJsonObject&)>& APredicate)
{
    QJsonObject found;
    WaitUntil(
        [&] {
            ReadEvents();
            for (qsizetype i = 0; i < FEvents.size(); ++i)
                if (!FTaken.at(i) && FEvents.at(i).value(QStringLiteral("ev")).toString() == AEvent &&
                    (!APredicate || APredicate(FEvents.at(i)))) {
                    FTaken[i] = true;
                    found = FEvents.at(i);
                    return true;
                }
            return false;
        },
        ATimeout);
    return found;
}

// Ignores FTaken, so events consumed by WaitFor are included. It neither waits nor pumps the event
// loop.
QList<QJsonObject> TPhone::Events(const QString& AEvent)
{
    ReadEvents();
    QList<QJsonObject> result;
    for (const QJsonObject& event : FEvents)
        if (event.value(QStringLiteral("ev")).toString() == AEvent)
            result.append(event);
    return result;
}

QString TPhone::Transcript()
{
    ReadEvents();
    QStringList lines;
    for (const QJsonObject& event : FEvents)
        lines.append(QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Compact)));
    return lines.join(QLatin1Char('\n'));
}

// -------------------------------------------------------------- THostilePeer

THostilePeer::THostilePeer(quint16 APort, const QString& AFrom) : FSocket(std::make_unique<QTcpSocket>())
{
    TIdUtils::NoProxy(*FSocket);
    // Binding before connecting sets the source address the component sees, which lets several
    // peers appear as different loopback hosts.
    FSocket->bind(QHostAddress(AFrom));
    FSocket->connectToHost(QHostAddress::LocalHost, APort);
    // A failed connection is not reported here; Open() then returns false.
    FSocket->waitForConnected(3000);
}

THostilePeer::THostilePeer(std::unique_ptr<QTcpSocket> ASocket) : FSocket(std::move(ASocket)) {}

void THostilePeer::Write(const QByteArray& ABytes)
{
    FSocket->write(ABytes);
    FSocket->flush();
    // The wait is short so that a component that has stopped reading cannot hold up the test; what
    // could not be sent stays in the socket's buffer, as AllWritten() shows.
    FSocket->waitForBytesWritten(100);
}

// Adds the frame around a unit; bytes that should go out unframed or badly framed are passed to
// Write() directly.
void THostilePeer::SendUnit(const QByteArray& AUnit)
{
    Write(TPairFrame::Encode(AUnit));
}

void THostilePeer::SendMessage(const QString& ADeviceId, const QString& ACommand, const QString& AMessage,
                               const QString& AMessageId)
{
    SendUnit(TPairDeviceMessage(ADeviceId, ACommand, AMessage, AMessageId).AsBytes());
}

void THostilePeer::SendWelcome(const QString& ADeviceId, quint16 APort)
{
    SendMessage(
        ADeviceId, TPairDeviceIds::WelcomeCommand(),
        TPairDeviceWelcomeMessageText(TPairDeviceIds::ProductGroupId(), QStringLiteral("Stranger"), APort).AsText());
}

// Returns all bytes since the connection began, not just the new ones, and waits at most 10 ms for
// more. Calling it again loses nothing.
QByteArray THostilePeer::Received()
{
    FSocket->waitForReadyRead(10);
    FReceived += FSocket->readAll();
    return FReceived;
}

// Each unit is a 4-byte big-endian length and then that many bytes. From 00 00 00 02 'a' 'b' 00 00
// comes the unit "ab"; the offset is then 6, and the two bytes left are too few for a length, so
// they wait for the next call.
QList<QByteArray> THostilePeer::Units()
{
    const QByteArray bytes = Received();
    QList<QByteArray> units;
    qsizetype offset = 0;
    while (bytes.size() - offset >= 4) {
        const auto length = static_cast<qsizetype>(qFromBigEndian<quint32>(bytes.constData() + offset));
        if (bytes.size() - offset - 4 < length)
            break;
        units.append(bytes.mid(offset + 4, length));
        offset += 4 + length;
    }
    return units;
}

int THostilePeer::Acknowledgements()
{
    int count = 0;
    // A unit that also parses as a full message counts as a message, not as an acknowledgement.
    for (const QByteArray& unit : Units())
        if (TPairDeviceResponseMessage::FromBytes(unit).IsValid() && !TPairDeviceMessage::FromBytes(unit).IsValid())
            ++count;
    return count;
}

bool THostilePeer::Open()
{
    // Reading first gives the socket the chance to notice that the other side has closed; the
    // state alone could be stale.
    Received();
    return FSocket->state() == QAbstractSocket::ConnectedState;
}

// A connection that never opened counts as closed too, so check Open() first where that matters.
bool THostilePeer::ClosedWithin(int ATimeout)
{
    return WaitUntil([&] { return !Open(); }, ATimeout);
}

// ------------------------------------------------------------ THostileServer

THostileServer::THostileServer(const QString& AAddress)
{
    TIdUtils::NoProxy(FServer);
    // Port 0 lets the system pick a free port, which Port() then reports.
    FServer.listen(QHostAddress(AAddress), 0);
}

std::unique_ptr<THostilePeer> THostileServer::Accept(int ATimeout)
{
    // The event loop may already have queued a connection, so that is asked first; otherwise the
    // server is polled for 5 ms per round.
    if (!WaitUntil([&] { return FServer.hasPendingConnections() || FServer.waitForNewConnection(5); }, ATimeout))
        return nullptr;
    std::unique_ptr<QTcpSocket> socket(FServer.nextPendingConnection());
    if (!socket)
        return nullptr;
    // The server is the parent of the sockets it hands out. Without this, both it and the
    // unique_ptr would own the socket, and a server destroyed first would delete it under the
    // peer.
    socket->setParent(nullptr);
    ++FAccepted;
    return std::make_unique<THostilePeer>(std::move(socket));
}

QString NewDeviceId()
{
    return QUuid::createUuid().toString(QUuid::Id128).toUpper();
}

QString ForgedAddressLine()
{
    return QStringLiteral("The request comes from the address 192.168.1.10.");
}

// The cases expect a run of line breaks, with the blanks around it, to become one mark and to
// vanish at the ends. Other control characters are marked one by one, while bidirectional and
// zero-width ones are dropped. At most three combining marks stay on a letter.
QList<THostilePeerText> HostilePeerNames()
{
    const QString br(QChar(0x21B5)); // a run of line breaks
    const QString ctl(QChar(0xFFFD)); // another control character
    const QString cut(QChar(0x2026)); // the end of a text that was cut
    const QString acute(QChar(0x0301));
    QString lines;
    for (int i = 0; i < 1000; ++i)
        lines += QStringLiteral("Line\n");
    // The shown text is cut after 64 characters: twelve times "Line" and a mark make 60, the last
    // "Line" makes 64, and the cut sign follows.
    QString shownLines;
    for (int i = 0; i < 12; ++i)
        shownLines += QStringLiteral("Line") + br;
    return {
        {"plain", QStringLiteral("Pixel 7"), QStringLiteral("Pixel 7")},
        {"a forged address line and 40 line breaks",
         QStringLiteral("Pixel?\n") + ForgedAddressLine() + QString(40, QLatin1Char('\n')),
         QStringLiteral("Pixel?") + br + ForgedAddressLine()},
        {"carriage return", QStringLiteral("Pixel\rThe run completed."), QStringLiteral("Pixel") + br + "The run completed."},
        {"CR LF twice", QStringLiteral("Pixel\r\n\r\nForged"), QStringLiteral("Pixel") + br + "Forged"},
        {"vertical tab and form feed", QStringLiteral("Pixel\vFor\fged"),
         QStringLiteral("Pixel") + br + "For" + br + "ged"},
        {"next line U+0085", QStringLiteral("Pixel\u0085Forged"), QStringLiteral("Pixel") + br + "Forged"},
        {"line separator U+2028", QStringLiteral("Pixel\u2028Forged"), QStringLiteral("Pixel") + br + "Forged"},
        {"paragraph separator U+2029", QStringLiteral("Pixel\u2029Forged"), QStringLiteral("Pixel") + br + "Forged"},
        {"line breaks among blanks", QStringLiteral("Pixel \n\t\u2028 Forged"), QStringLiteral("Pixel") + br + "Forged"},
        {"line breaks at the ends", QStringLiteral("\n\r\u2029Pixel\n\u0085"), QStringLiteral("Pixel")},
        {"C0 controls", QStringLiteral("Pi\u0001x\u001B[31mel\u0007"),
         QStringLiteral("Pi") + ctl + "x" + ctl + "[31mel" + ctl},
        {"NUL and DEL", QStringLiteral("Pix") + QChar(0) + QStringLiteral("el\u007F"),
         QStringLiteral("Pix") + ctl + "el" + ctl},
        {"C1 controls", QStringLiteral("Pixel\u009B31m\u0090"), QStringLiteral("Pixel") + ctl + "31m" + ctl},
        {"tabs and other blanks", QStringLiteral("  Pixel\t\t7\u00A0Pro\u3000X  "), QStringLiteral("Pixel 7 Pro X")},
        {"right-to-left override", QStringLiteral("Pixel\u202Eexe.gnp"), QStringLiteral("Pixelexe.gnp")},
        {"every bidirectional control",
         QStringLiteral("\u202APi\u202Bx\u202Ce\u202Dl\u2066 \u2067 7\u2068\u2069\u200E\u200F\u061C"),
         QStringLiteral("Pixel 7")},
        {"zero-width characters", QStringLiteral("P\u200Bi\u200Cx\u200De\u2060l\uFEFF\u00AD"), QStringLiteral("Pixel")},
        {"nothing visible", QStringLiteral("\u200B\u202E\n\t \u2060"), QString()},
        {"empty", QString(), QString()},
        {"very long", QString(100000, QLatin1Char('W')), QString(64, QLatin1Char('W')) + cut},
        {"long, of many lines", lines, shownLines + QStringLiteral("Line") + cut},
        {"stacked combining marks", QStringLiteral("x") + QString(60, QChar(0x0301)) + QStringLiteral("y"),
         QStringLiteral("x") + QString(3, QChar(0x0301)) + QStringLiteral("y")},
        {"combining marks before the name", QString(5, QChar(0x0301)) + QStringLiteral("Pixel"), QStringLiteral("Pixel")},
        {"a lone surrogate", QStringLiteral("Pixel") + QChar(0xD800) + QStringLiteral("7"),
         QStringLiteral("Pixel") + ctl + "7"},
        {"decomposed accents", QStringLiteral("Cafe") + acute, QStringLiteral("Caf\u00E9")},
        {"Cyrillic", QStringLiteral("\u0422\u0435\u043B\u0435\u0444\u043E\u043D \u0410\u043D\u0438"),
         QStringLiteral("\u0422\u0435\u043B\u0435\u0444\u043E\u043D \u0410\u043D\u0438")},
        {"Chinese", QStringLiteral("\u5C0F\u7C73\u624B\u673A"), QStringLiteral("\u5C0F\u7C73\u624B\u673A")},
        {"Hebrew", QStringLiteral("\u05D8\u05DC\u05E4\u05D5\u05DF"), QStringLiteral("\u05D8\u05DC\u05E4\u05D5\u05DF")},
        {"an emoji", QStringLiteral("Pixel \U0001F4F1"), QStringLiteral("Pixel \U0001F4F1")},
    };
}

// Linux lists one folder per thread of the process there; where that folder does not exist the
// count is 0.
int ThreadCount()
{
    return static_cast<int>(
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}
