/*
 * Registers a step that shows a fetched ad in the main window with a local server in place of the
 * internet. The server offers an info file that points to two ad lists; a temporary ad centre and
 * listener start from that info address, and the step waits for the remote ad's title in the
 * status bar before the capture. The usual centre and listener are registered again at the end,
 * because the centre is shared by the whole program.
 */
#include "ExchangeEndToEndSteps.h"

#include "EndToEndRun.h"
#include "LoopbackHttpServer.h"
#include "MainFrm.h"
#include "XoAdListener.h"
#include "qvAdControl.h"
#include "qvAds.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QThread>

#include <memory>

namespace {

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

// Builds the XML of a list with a single entry. The callers pass the same IDs, 1 and 2, that the
// info file announces.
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
    TLoopbackHttpServer server;
    server.SetUnknownPathsNotFound();
    server.SetAnswer("/ads/inline.xml", 200,
                     AdList(1, QStringLiteral("Inline ads wait for the next start"),
                            QStringLiteral("https://www.example.com/inline")));
    const QString remoteTitle = QStringLiteral("New: <b>sync</b> your notes with the mobile version");
    server.SetAnswer("/ads/remote.xml", 200, AdList(2, remoteTitle, QStringLiteral("https://www.example.com/mobile")));
    // One arg() call fills in both addresses, so a percent sign in the first is not taken for a
    // placeholder.
    server.SetAnswer(
        "/ads/info.txt", 200,
        QStringLiteral("[General]\r\nLatestInlineAdsID=1\r\nLatestInlineAdsURL=%1\r\n"
                       "LatestRemoteAdsID=2\r\nLatestRemoteAdsURL=%2\r\n")
            .arg(server.Url(QStringLiteral("/ads/inline.xml")), server.Url(QStringLiteral("/ads/remote.xml")))
            .toUtf8());
    // the status bar starts without ads; the centre's thread fetches the
    // lists and hands the remote ad to the window through the listener
    main->AdCtrl1()->SetAds({}, {}, {});
    TqvAdCenter::RegisterSoleClass([folder] { return new TqvOnlineAdCenter(folder); });
    const QString infoURL = server.Url(QStringLiteral("/ads/info.txt"));
    TqvAdCenter::Sole()->Init([infoURL] { return std::make_unique<TStepAdListener>(infoURL); });
    TqvAdCenter::Sole()->Start();
    QDeadlineTimer deadline(30000);
    // Running events lets the result of the centre's thread reach the window. After 30 seconds the
    // loop gives up, and the capture is taken with whatever the status bar shows.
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
