// bench-libs: exchange foundation Qt6::Network
//
// 10,000 acknowledged messages of 1 KB from one pairing component to another
// that it paired with over loopback, counted when the receiver's application
// has them (on its main thread), against a bare length-framed echo over one
// QTcpSocket: the client writes each 1 KB unit and reads the echoed unit
// before the next one.
//
// A stream of 1,000 messages of 1 KB that the test-double phone writes at
// once, counted when the component's application has every one of them (on
// its main thread) and the phone every acknowledgement: on the component's
// server connection (the phone's own connection) and on its outgoing
// connection (the component's connection to the phone's server). The
// component acknowledges a message only once its manager thread took it;
// against each, a bare receiver of that kind of connection that acknowledges
// every message as soon as it has read it (framing, the message's JSON for
// its id, the acknowledgement, the message handed to the main thread) and
// does nothing else.
//
// Everything stays on 127.0.0.1.

#include "BenchMain.h"
#include "qvPairDevice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkProxy>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <mutex>

namespace {

constexpr int Count = 10000;
const QString Payload(1024, QLatin1Char('x'));

// Runs the main thread's event loop (sleeping while it has nothing to do)
// until APredicate holds, looking every 2 ms, or ATimeout ms pass.
bool ProcessUntil(const std::function<bool()>& APredicate, int ATimeout)
{
    if (APredicate())
        return true;
    QEventLoop loop;
    QTimer check;
    QElapsedTimer timer;
    timer.start();
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (APredicate() || timer.elapsed() > ATimeout)
            loop.quit();
    });
    check.start(2);
    loop.exec();
    return APredicate();
}

TPairDeviceConfig Config(const QString& ADeviceId)
{
    TPairDeviceConfig config;
    config.AddressList = &TIdUtils::LoopbackAddressList;
    config.DeviceId = ADeviceId;
    config.Timings.AnnounceSecond = 100;
    return config;
}

void BM_PairedDeviceMessages(benchmark::State& AState)
{
    const QString idA = QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
    const QString idB = QStringLiteral("BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB");
    TqvPairDeviceManager a(TPairDeviceIds::ProductGroupId(), QStringLiteral("A"), Config(idA));
    TqvPairDeviceManager b(TPairDeviceIds::ProductGroupId(), QStringLiteral("B"), Config(idB));
    bool aSeesB = false;
    bool bSeesA = false;
    int received = 0;
    a.SetOnPairDevicesChanged(
        [&](TqvPairDeviceManager*, const TqvPairDeviceInfoArray& ADevices) { aSeesB = !ADevices.isEmpty(); });
    b.SetOnPairDevicesChanged(
        [&](TqvPairDeviceManager*, const TqvPairDeviceInfoArray& ADevices) { bSeesA = !ADevices.isEmpty(); });
    b.SetOnPairDeviceMessageReceived(
        [&](TqvPairDeviceManager*, const QString&, const QString&, const QString& AMessage, const QString&) {
            if (AMessage.size() == Payload.size())
                ++received;
        });
    for (TqvPairDeviceManager* manager : {&a, &b}) {
        manager->SetActive(true);
        manager->StartDiscover();
    }
    if (!ProcessUntil([&] { return aSeesB && bSeesA; }, 30000)) {
        AState.SkipWithError("the components did not pair");
        return;
    }
    for (auto _ : AState) {
        received = 0;
        for (int i = 0; i < Count; ++i)
            a.SendMessage(idB, QStringLiteral("Bench"), Payload);
        if (!ProcessUntil([&] { return received == Count; }, 120000)) {
            AState.SkipWithError("messages were lost");
            break;
        }
    }
    AState.SetItemsProcessed(AState.iterations() * Count);
}

QByteArray Frame(const QByteArray& AUnit)
{
    QByteArray frame(4, '\0');
    const auto size = static_cast<quint32>(AUnit.size());
    frame[0] = static_cast<char>(size >> 24);
    frame[1] = static_cast<char>(size >> 16);
    frame[2] = static_cast<char>(size >> 8);
    frame[3] = static_cast<char>(size);
    return frame + AUnit;
}

// Reads one framed unit, blocking.
bool ReadUnit(QTcpSocket& ASocket, QByteArray& ABuffer, QByteArray& AUnit)
{
    for (;;) {
        if (ABuffer.size() >= 4) {
            const quint32 size = (static_cast<quint8>(ABuffer[0]) << 24) | (static_cast<quint8>(ABuffer[1]) << 16) |
                                 (static_cast<quint8>(ABuffer[2]) << 8) | static_cast<quint8>(ABuffer[3]);
            if (ABuffer.size() - 4 >= static_cast<qsizetype>(size)) {
                AUnit = ABuffer.mid(4, size);
                ABuffer.remove(0, 4 + size);
                return true;
            }
        }
        if (!ASocket.waitForReadyRead(5000))
            return false;
        ABuffer += ASocket.readAll();
    }
}

// The echo side runs on its own thread with its own socket.
class TEchoThread : public QThread {
public:
    explicit TEchoThread(std::atomic<quint16>* APort) : FPort(APort) {}

protected:
    void run() override
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        *FPort = server.serverPort();
        if (!server.waitForNewConnection(10000))
            return;
        QTcpSocket* socket = server.nextPendingConnection();
        QByteArray buffer;
        QByteArray unit;
        while (ReadUnit(*socket, buffer, unit)) {
            socket->write(Frame(unit));
            socket->waitForBytesWritten(5000);
        }
    }

private:
    std::atomic<quint16>* FPort;
};

void BM_BareFramedEcho(benchmark::State& AState)
{
    std::atomic<quint16> port{0};
    TEchoThread echo(&port);
    echo.start();
    while (port == 0)
        QThread::msleep(1);
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, port);
    if (!client.waitForConnected(5000)) {
        AState.SkipWithError("no connection");
        return;
    }
    const QByteArray unit = Payload.toUtf8();
    QByteArray buffer;
    QByteArray answer;
    for (auto _ : AState) {
        for (int i = 0; i < Count; ++i) {
            client.write(Frame(unit));
            client.waitForBytesWritten(5000);
            if (!ReadUnit(client, buffer, answer) || answer.size() != unit.size()) {
                AState.SkipWithError("echo lost");
                break;
            }
        }
    }
    client.disconnectFromHost();
    echo.wait(10000);
    AState.SetItemsProcessed(AState.iterations() * Count);
}

// ----------------------------------------------------------------- streams

constexpr int StreamCount = 1000;

// The test-double phone as a process, driven by JSON lines.
class TBenchPhone {
public:
    explicit TBenchPhone(const QStringList& AArguments = {})
    {
        FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FProcess.start(QStringLiteral(PIM_PAIR_PHONE), AArguments);
        const QJsonObject ready = WaitFor(QStringLiteral("ready"));
        FId = ready.value(QStringLiteral("id")).toString();
        FPort = static_cast<quint16>(ready.value(QStringLiteral("port4")).toInt());
    }
    ~TBenchPhone()
    {
        Command({{"cmd", "quit"}});
        if (!FProcess.waitForFinished(3000))
            FProcess.kill();
        FProcess.waitForFinished(3000);
    }
    QString Id() const { return FId; }
    quint16 Port() const { return FPort; }
    void Command(const QJsonObject& ACommand)
    {
        FProcess.write(QJsonDocument(ACommand).toJson(QJsonDocument::Compact) + '\n');
        FProcess.waitForBytesWritten(1000);
    }
    // Whether an event of that name came since the last one taken, taking it.
    bool Take(const QString& AEvent)
    {
        FBuffer += FProcess.readAllStandardOutput();
        qsizetype end;
        while ((end = FBuffer.indexOf('\n')) >= 0) {
            FEvents.append(QJsonDocument::fromJson(FBuffer.left(end)).object());
            FBuffer.remove(0, end + 1);
        }
        for (qsizetype i = 0; i < FEvents.size(); ++i)
            if (FEvents.at(i).value(QStringLiteral("ev")).toString() == AEvent) {
                FLast = FEvents.takeAt(i);
                return true;
            }
        return false;
    }
    QJsonObject WaitFor(const QString& AEvent, int ATimeout = 30000)
    {
        FLast = QJsonObject();
        ProcessUntil([&] { return Take(AEvent); }, ATimeout);
        return FLast;
    }
    // Writes the stream on its own connection or (AServerSide) on the one
    // its server accepted last.
    void Stream(bool AServerSide)
    {
        Command({{"cmd", "stream"},
                 {"n", StreamCount},
                 {"c", "Bench"},
                 {"m", Payload},
                 {"side", AServerSide ? "server" : "client"}});
    }

private:
    QProcess FProcess;
    QByteArray FBuffer;
    QList<QJsonObject> FEvents;
    QJsonObject FLast;
    QString FId;
    quint16 FPort = 0;
};

// Runs the main thread's events until APredicate holds, looking after every
// event (a hand-over of the component, the phone's output), or ATimeout ms
// pass.
bool ProcessEventsUntil(const std::function<bool()>& APredicate, int ATimeout)
{
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    bool expired = false;
    QObject::connect(&timeout, &QTimer::timeout, &loop, [&] { expired = true; });
    timeout.start(ATimeout);
    while (!APredicate()) {
        if (expired)
            return false;
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Runs the stream in every iteration: done when the phone has every
// acknowledgement and AReceived counts every message on the main thread.
void RunStreams(benchmark::State& AState, TBenchPhone& APhone, bool AServerSide, const std::function<int()>& AReceived,
                const std::function<void()>& AReset)
{
    for (auto _ : AState) {
        AReset();
        APhone.Stream(AServerSide);
        bool acknowledged = false;
        if (!ProcessEventsUntil(
                [&] {
                    acknowledged = acknowledged || APhone.Take(QStringLiteral("streamed"));
                    return acknowledged && AReceived() == StreamCount;
                },
                60000)) {
            AState.SkipWithError("the stream did not go through");
            break;
        }
    }
    AState.SetItemsProcessed(AState.iterations() * StreamCount);
}

// The component with the phone paired; the phone's messages are counted.
struct TStreamComponent {
    TqvPairDeviceManager Manager{TPairDeviceIds::ProductGroupId(), QStringLiteral("Desk"),
                                 Config(QStringLiteral("DDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDD"))};
    int Received = 0;
    bool Paired = false;

    // False when the phone did not pair, or its connections are not both
    // up and heard.
    bool Pair(TBenchPhone& APhone)
    {
        Manager.SetOnPairDevicesChanged([&](TqvPairDeviceManager*, const TqvPairDeviceInfoArray& ADevices) {
            Paired = !ADevices.isEmpty() && !ADevices.first().FAddress.isEmpty();
        });
        Manager.SetOnPairDeviceMessageReceived(
            [&](TqvPairDeviceManager*, const QString&, const QString& ACommand, const QString&, const QString&) {
                if (ACommand == QLatin1String("Bench"))
                    ++Received;
                else
                    Received = -1;
            });
        Manager.SetActive(true);
        if (!ProcessUntil([&] { return Manager.TCPPort(0) != 0; }, 30000))
            return false;
        APhone.Command({{"cmd", "connect"}, {"host", "127.0.0.1"}, {"port", Manager.TCPPort(0)}});
        if (!ProcessUntil([&] { return Paired; }, 30000) || APhone.WaitFor(QStringLiteral("welcome-in")).isEmpty())
            return false;
        // Its own connection is heard.
        Received = 0;
        APhone.Command({{"cmd", "send"}, {"c", "Hello"}, {"m", "hello"}});
        return ProcessUntil([&] { return Received == -1; }, 30000);
    }
};

// AServerSide: the phone streams on the connection its server accepted (the
// component's own), else on its own connection (to the component's server).
void ComponentStreams(benchmark::State& AState, bool AServerSide)
{
    TBenchPhone phone;
    TStreamComponent component;
    if (!component.Pair(phone)) {
        AState.SkipWithError("the phone did not pair");
        return;
    }
    RunStreams(AState, phone, AServerSide, [&] { return component.Received; }, [&] { component.Received = 0; });
}

void BM_PhoneStreamOnTheServerConnection(benchmark::State& AState)
{
    ComponentStreams(AState, false);
}

void BM_PhoneStreamOnTheOwnConnection(benchmark::State& AState)
{
    ComponentStreams(AState, true);
}

// The bare receiver: reads what arrives, frames it, reads each message's id,
// acknowledges each message with an id at once (written with the others
// read at the same time), and hands the messages read to the main thread.
class TBareReceiver : public QThread {
public:
    // AConnect: the port of the phone's server to connect to (0: listen and
    // take the phone's connection).
    explicit TBareReceiver(quint16 AConnect) : FConnect(AConnect) {}
    ~TBareReceiver() override
    {
        FStop = true;
        wait(10000);
    }
    quint16 ListenPort() const { return FListening; }
    int Received() const { return FReceived; }
    void Reset() { FReceived = 0; }

protected:
    void run() override
    {
        QTcpServer server;
        std::unique_ptr<QTcpSocket> socket;
        if (FConnect == 0) {
            server.listen(QHostAddress::LocalHost, 0);
            FListening = server.serverPort();
            while (!FStop && !server.waitForNewConnection(10))
                ;
            socket.reset(server.nextPendingConnection());
        } else {
            socket = std::make_unique<QTcpSocket>();
            socket->connectToHost(QHostAddress::LocalHost, FConnect);
            socket->waitForConnected(5000);
        }
        if (!socket)
            return;
        // (no delay for small writes, as the component's connections)
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        const QByteArray ack = TPairFrame::Encode(TPairDeviceResponseMessage(TPairDeviceResponseMessage::OK).AsBytes());
        QByteArray buffer;
        while (!FStop && socket->state() == QAbstractSocket::ConnectedState) {
            if (!socket->waitForReadyRead(10))
                continue;
            buffer += socket->readAll();
            int messages = 0;
            qsizetype offset = 0;
            while (buffer.size() - offset >= 4) {
                const auto* head = reinterpret_cast<const uchar*>(buffer.constData() + offset);
                const qsizetype size = (qsizetype(head[0]) << 24) | (head[1] << 16) | (head[2] << 8) | head[3];
                if (buffer.size() - offset - 4 < size)
                    break;
                const TPairDeviceMessage message = TPairDeviceMessage::FromBytes(buffer.mid(offset + 4, size));
                offset += 4 + size;
                if (!message.MessageId().isEmpty())
                    socket->write(ack);
                if (message.Command() == QLatin1String("Bench"))
                    ++messages;
            }
            buffer.remove(0, offset);
            socket->flush();
            if (messages > 0)
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [this, messages] { FReceived += messages; }, Qt::QueuedConnection);
        }
    }

private:
    const quint16 FConnect;
    std::atomic<bool> FStop{false};
    std::atomic<quint16> FListening{0};
    // (main thread)
    int FReceived = 0;
};

void BM_PhoneStreamBareServerAcknowledgingFirst(benchmark::State& AState)
{
    TBenchPhone phone;
    TBareReceiver receiver(0);
    receiver.start();
    if (!ProcessUntil([&] { return receiver.ListenPort() != 0; }, 10000)) {
        AState.SkipWithError("no server");
        return;
    }
    phone.Command({{"cmd", "connect"}, {"host", "127.0.0.1"}, {"port", receiver.ListenPort()}});
    if (phone.WaitFor(QStringLiteral("connected")).isEmpty()) {
        AState.SkipWithError("no connection");
        return;
    }
    RunStreams(AState, phone, false, [&] { return receiver.Received(); }, [&] { receiver.Reset(); });
}

void BM_PhoneStreamBareClientAcknowledgingFirst(benchmark::State& AState)
{
    TBenchPhone phone;
    TBareReceiver receiver(phone.Port());
    receiver.start();
    if (phone.WaitFor(QStringLiteral("accepted")).isEmpty()) {
        AState.SkipWithError("no connection");
        return;
    }
    RunStreams(AState, phone, true, [&] { return receiver.Received(); }, [&] { receiver.Reset(); });
}

} // namespace

BENCHMARK(BM_PhoneStreamOnTheServerConnection)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_PhoneStreamBareServerAcknowledgingFirst)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_PhoneStreamOnTheOwnConnection)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_PhoneStreamBareClientAcknowledgingFirst)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_PairedDeviceMessages)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_BareFramedEcho)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char** argv)
{
    return RunBenchProgram(argc, argv, TBenchApplication::Core, [] {
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        // Pairing sees the loopback addresses only.
        TIdUtils::SetLocalAddressProvider(&TIdUtils::LoopbackAddressList);
        RunBenchmarks();
    });
}
