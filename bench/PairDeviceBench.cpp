// bench-libs: exchange foundation Qt6::Network
//
// 10,000 acknowledged messages of 1 KB from one pairing component to another
// that it paired with over loopback, counted when the receiver's application
// has them (on its main thread), against a bare length-framed echo over one
// QTcpSocket: the client writes each 1 KB unit and reads the echoed unit
// before the next one. Everything stays on 127.0.0.1.

#include "BenchMain.h"
#include "qvPairDevice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <atomic>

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
        [&](TqvPairDeviceManager*, const QString&, const QString&, const QString& AMessage) {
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

} // namespace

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
