#include "qvPairProofThread.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>

#include <utility>

// ========================================================== TPairProofThread

TPairProofThread::TPairProofThread(const QString& AHost, quint16 APort, const QString& ADeviceId,
                                   const QString& AGroupId, const TPairTimings& ATimings, TPairLoggerPtr ALogger,
                                   std::function<void(bool AProved)> AOnDone)
    : TqvThread(false), FHost(AHost), FPort(APort), FDeviceId(ADeviceId), FGroupId(AGroupId), FTimings(ATimings),
      FLogger(std::move(ALogger)), FOnDone(std::move(AOnDone))
{
}

void TPairProofThread::Execute()
{
    const bool proved = Prove();
    FLogger->Log((proved ? QStringLiteral("证实: ") : QStringLiteral("证实 失败: ")) + FDeviceId + QLatin1Char(' ') +
                 FHost + QLatin1Char(' ') + QString::number(FPort));
    if (!Terminated())
        FOnDone(proved);
}

bool TPairProofThread::Prove()
{
    if (FPort == 0)
        return false;
    QTcpSocket socket;
    TIdUtils::NoProxy(socket);
    const QHostAddress host(FHost);
    TIdUtils::NoteTraffic(host, QHostAddress());
    socket.connectToHost(host, FPort);
    if (!socket.waitForConnected(static_cast<int>(FTimings.ConnectTimeout)))
        return false;
    socket.setReadBufferSize(KPairReadChunk);
    // Only the welcome is read: a small unit, and nothing else is held.
    TPairFrameReader reader(FTimings.MaxUnboundUnitSize);
    QElapsedTimer timer;
    timer.start();
    while (!Terminated() && timer.elapsed() < FTimings.ProofTimeout && !reader.HasUnit()) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(static_cast<int>(FTimings.ReadStep))) {
            if (socket.state() != QAbstractSocket::ConnectedState)
                return false;
            continue;
        }
        if (!reader.Append(socket.read(KPairReadChunk)))
            return false;
    }
    socket.abort();
    if (!reader.HasUnit())
        return false;
    const TPairDeviceMessage message = TPairDeviceMessage::FromBytes(reader.TakeUnit());
    if (!message.IsValid() || message.DeviceId() != FDeviceId || message.Command() != TPairDeviceIds::WelcomeCommand())
        return false;
    const TPairDeviceWelcomeMessageText welcome = TPairDeviceWelcomeMessageText::FromText(message.Message());
    return welcome.IsValid() && welcome.GroupId() == FGroupId;
}
