#include "TrayAdsEndToEndStep.h"

#include "EndToEndRun.h"
#include "MainFrm.h"
#include "XoAdListener.h"
#include "qvAdCenter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMenu>

namespace {

constexpr int32_t TaskInfoTypeID = 3;

// A centre whose one inline ad is known to the run.
class TOneAdCenter : public TqvAdCenter {
public:
    void GetInlineAds(QStringList& AdTexts, QStringList& AdURLs, QVector<int32_t>& AdDisplaySecondsArray) override
    {
        AdTexts = {QStringLiteral("Plan your week with the new planner")};
        AdURLs = {QStringLiteral("https://www.example.com/planner")};
        AdDisplaySecondsArray = {30};
    }
};

} // namespace

void RegisterTrayAdsEndToEndStep()
{
    TEndToEndRun::RegisterStep(QStringLiteral("MainWindowAds"), [](TEndToEndRun& ARun) {
        TMainForm* main = ARun.MainForm();
        // the task list the run opened on, with its status text
        main->ShowWorkPage(TWorkPageKind::wpkInfo, TaskInfoTypeID);
        TqvAdCenter::RegisterSoleClass([] { return new TOneAdCenter(); });
        RegisterXoAdListener();
        QStringList texts;
        QStringList urls;
        QVector<int32_t> seconds;
        TqvAdCenter::Sole()->GetInlineAds(texts, urls, seconds);
        TqvAdCenter::Sole()->Listener()->AddAds(texts, urls, seconds);
        // the listener's call reaches the window queued
        QElapsedTimer deadline;
        deadline.start();
        while (!(main->sbMainPanel1() && main->sbMainPanel1()->isVisible()) && deadline.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QCoreApplication::processEvents();
        ARun.Capture(main, QStringLiteral("MainWindowAds"));
    });
    // The tray icon's menu: the kinds' new-record items, the New submenu,
    // Minimize, Restore, Help and Exit.
    TEndToEndRun::RegisterStep(QStringLiteral("TrayMenu"), [](TEndToEndRun& ARun) {
        TMainForm* main = ARun.MainForm();
        QMenu* menu = main ? main->pmTrayIcon() : nullptr;
        if (!menu)
            return;
        menu->popup(main->mapToGlobal(QPoint(160, 80)));
        QCoreApplication::processEvents();
        ARun.Capture(menu, QStringLiteral("TrayMenu"));
        menu->hide();
        QCoreApplication::processEvents();
    });
}
