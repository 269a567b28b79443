#include "ExchangeEndToEndSteps.h"

#include "EndToEndRun.h"
#include "MainFrm.h"
#include "XoAdListener.h"
#include "qvAdControl.h"
#include "qvAds.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QHostAddress>
#include <QMap>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <memory>

namespace {

// Answers GET requests on 127.0.0.1 from a map of paths to bodies (404 for
// the rest); served by the main thread's events.
class TLocalAdServer : public QObject {
public:
    TLocalAdServer()
    {
        FServer.listen(QHostAddress::LocalHost);
        connect(&FServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = FServer.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Answer(socket); });
            }
        });
    }
    void SetBody(const QByteArray& APath, const QByteArray& ABody) { FBodies[APath] = ABody; }
    QString Url(const QString& APath) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(FServer.serverPort()).arg(APath);
    }

private:
    void Answer(QTcpSocket* ASocket)
    {
        QByteArray& buffer = FBuffers[ASocket];
        buffer += ASocket->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        const QByteArray path = buffer.split(' ').value(1);
        const bool known = FBodies.contains(path);
        const QByteArray body = known ? FBodies.value(path) : QByteArray("not found");
        ASocket->write((known ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n") +
                       QByteArray("Content-Type: text/plain\r\nConnection: close\r\nContent-Length: ") +
                       QByteArray::number(body.size()) + "\r\n\r\n" + body);
        ASocket->disconnectFromHost();
        FBuffers.remove(ASocket);
    }

    QTcpServer FServer;
    QMap<QByteArray, QByteArray> FBodies;
    QMap<QTcpSocket*, QByteArray> FBuffers;
};

// The program's listener with the local server's address and a check that is
// always due; the next date is not stored.
class TStepAdListener : public TXoAdListener {
public:
    explicit TStepAdListener(QString AURL) : FURL(std::move(AURL)) {}
    void GetAdInfoURL(QString& AURL) override { AURL = FURL; }
    bool CheckForAdsAtStartup() override { return true; }
    void SetCheckForAdsNextDate(TDateTime) override {}

private:
    QString FURL;
};

QByteArray AdList(int AID, const QString& ATitle, const QString& AURL)
{
    TqvAdList list;
    list.ID = AID;
    TqvAdEntry& ad = list.AddAdEntry();
    ad.Title = ATitle;
    ad.URL = AURL;
    ad.DisplaySeconds = 30;
    return list.SaveToXml();
}

void RemoteAdsStep(TEndToEndRun& ARun)
{
    TMainForm* main = ARun.MainForm();
    const QString folder = QDir(ARun.OutputFolder()).filePath(QStringLiteral("Ad"));
    QDir().mkpath(folder);
    TLocalAdServer server;
    server.SetBody("/ads/inline.xml", AdList(1, QStringLiteral("Inline ads wait for the next start"),
                                             QStringLiteral("https://www.example.com/inline")));
    const QString remoteTitle = QStringLiteral("New: <b>sync</b> your notes with the mobile version");
    server.SetBody("/ads/remote.xml", AdList(2, remoteTitle, QStringLiteral("https://www.example.com/mobile")));
    server.SetBody("/ads/info.txt", QStringLiteral("[General]\r\nLatestInlineAdsID=1\r\nLatestInlineAdsURL=%1\r\n"
                                                   "LatestRemoteAdsID=2\r\nLatestRemoteAdsURL=%2\r\n")
                                        .arg(server.Url(QStringLiteral("/ads/inline.xml")),
                                             server.Url(QStringLiteral("/ads/remote.xml")))
                                        .toUtf8());
    // the status bar starts without ads; the centre's thread fetches the
    // lists and hands the remote ad to the window through the listener
    main->AdCtrl1()->SetAds({}, {}, {});
    TqvAdCenter::RegisterSoleClass([folder] { return new TqvOnlineAdCenter(folder); });
    const QString infoURL = server.Url(QStringLiteral("/ads/info.txt"));
    TqvAdCenter::Sole()->Init([infoURL] { return std::make_unique<TStepAdListener>(infoURL); });
    TqvAdCenter::Sole()->Start();
    QDeadlineTimer deadline(15000);
    while (main->AdCtrl1()->CurrentText() != remoteTitle && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    QCoreApplication::processEvents();
    ARun.Capture(main, QStringLiteral("MainWindowRemoteAds"));
    // the program's own centre and listener again
    TqvAdCenter::Sole()->Stop();
    TqvOnlineAdCenter::Register();
    RegisterXoAdListener();
}

} // namespace

void RegisterAdsEndToEndStep()
{
    TEndToEndRun::RegisterStep(QStringLiteral("MainWindowRemoteAds"), &RemoteAdsStep);
}
