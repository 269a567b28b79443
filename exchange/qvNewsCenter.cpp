/*
 * Runs the online checks of a program start on one worker thread: the installation report, the
 * news, the version record, and finally showing what was found. TqvNewsCenter starts the thread at
 * most once and ends it; the thread does the fetching itself but calls the listener and the shower
 * only in steps on the main thread. Values pass between the two through locals of Execute, which
 * are read after a step has answered true. The listener and the shower must be set before Start,
 * which hands both to the thread.
 */
#include "qvNewsCenter.h"

#include "AnsiCodePage.h"
#include "DateTimeCore.h"
#include "qvMainThreadCall.h"
#include "qvOnlineFetch.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <cmath>

namespace {

// Kept outside the centre, so a shower that was set survives FreeSole and serves the next centre
// too.
TqvNewsShower& Shower()
{
    static TqvNewsShower shower;
    return shower;
}

std::unique_ptr<TqvNewsCenter>& SoleCenter()
{
    static std::unique_ptr<TqvNewsCenter> center;
    return center;
}

constexpr uint32_t JoinTimeoutMs = 1000;

} // namespace

// ---- TqvCheckNewsThread

TqvCheckNewsThread::TqvCheckNewsThread(std::shared_ptr<TqvNewsListener> AListener, const QString& ANewsPath,
                                       TqvNewsShower AShower, int ARecheckMs)
    : TqvThread(false), FNewsListener(std::move(AListener)), FNews(ANewsPath), FShower(std::move(AShower)),
      FRecheckMs(ARecheckMs)
{
}

// False means that the thread was told to end or the application is gone. Outputs of the step are
// then not set, so callers return. A step that throws still answers true and leaves its outputs as
// they were initialised.
bool TqvCheckNewsThread::RunInMainThread(const std::function<void()>& AProc)
{
    return RunInMainThreadUnless([this] { return Terminated(); }, AProc);
}

void TqvCheckNewsThread::Execute()
{
    try {
        const auto cancelled = [this] { return Terminated(); };
        TqvNewsListener* listener = FNewsListener.get();
        // 1. the main loop has caught up with the start
        if (!RunInMainThread([] {}))
            return;

        // 2. the installation report
        QString reportURL;
        QString reportName;
        // Address and name are read in one step, so that they describe the same state of the
        // options.
        if (!RunInMainThread([&] {
                reportURL = listener->GetInstStatURL();
                reportName = listener->GetInstStatURLFileName();
            }))
            return;
        // The test for an empty name matters because every text contains the empty string, and any
        // answer would then count as a delivery.
        if (!reportURL.isEmpty()) {
            QByteArray body;
            if (TOnlineFetch::Get(reportURL, body, cancelled) && !reportName.isEmpty() &&
                TAnsiCodePage::DecodeText(body).contains(reportName, Qt::CaseInsensitive))
                RunInMainThread([listener] { listener->MarkInstStatSuccess(); });
        }
        // The result of the marking step is not looked at, so a request to end is caught here.
        if (Terminated())
            return;

        // 3. news, when due
        bool newsDue = false;
        QString newsURL;
        if (!RunInMainThread([&] {
                newsDue = listener->CheckForNewsAtStartup();
                newsURL = listener->GetNewsInfoURL();
            }))
            return;
        if (newsDue) {
            if (!newsURL.trimmed().isEmpty())
                FNews.FetchRemoteNews(newsURL, cancelled);
            // The date moves on even when the fetch failed or no address is set, so the next
            // attempt is a week away. When the thread is ending, the step is refused and the old
            // date stays. Rounding down drops the time of day: day 46000.75 gives 46007.
            if (!RunInMainThread([listener] { listener->SetCheckForNewsNextDate(std::floor(Date()) + 7); }))
                return;
        }

        // 4. the entry to show
        const TqvNewsEntryPtr news = FNews.CheckNews();
        if (Terminated())
            return;

        // 5. the version record, when due
        bool updateDue = false;
        QString versionURL;
        if (!RunInMainThread([&] {
                updateDue = listener->CheckForUpdatesAtStartup();
                versionURL = listener->GetLatestVerInfoFileURL();
            }))
            return;
        TLatestSoftVerInfoPtr info;
        if (updateDue) {
            QByteArray body;
            if (!versionURL.trimmed().isEmpty() && TOnlineFetch::Get(versionURL, body, cancelled)) {
                // parsed on the main thread: the record asks the options for
                // extra notes; an invalid record keeps nothing
                const QString text = TAnsiCodePage::DecodeText(body);
                if (!RunInMainThread([&] {
                        auto record = std::make_shared<const TLatestSoftVerInfo>(text);
                        // Only a newer version is kept; otherwise info stays null and there is no
                        // update to show.
                        if (record->HasNewVersion())
                            info = record;
                    }))
                    return;
            }
            // As with the news, the next check is put off whatever the outcome, here by 14 days.
            if (!RunInMainThread([listener] { listener->SetCheckForUpdatesNextDate(std::floor(Date()) + 14); }))
                return;
        }

        // 6. show once no modal window is open
        if (!news && !info)
            return;
        // Asks again every FRecheckMs until showing is possible; a request to end also cuts the
        // sleep short.
        while (!Terminated()) {
            bool canShow = false;
            if (!RunInMainThread([&] { canShow = listener->CanShowNewsNow(); }))
                return;
            if (canShow) {
                // Copies, so that the queued step does not depend on the thread object's members.
                const TqvNewsShower shower = FShower;
                const TqvInlineNewsManager store = FNews;
                RunInMainThread([shower, info, news, store] {
                    if (shower)
                        shower(info, news, store);
                });
                return;
            }
            if (!SleepUnlessTerminated(static_cast<uint32_t>(FRecheckMs)))
                return;
        }
    } catch (...) {
        // the online services show no failure (only the user's update check does); the next start tries again
    }
}

// ---- TqvNewsCenter

TqvNewsCenter::TqvNewsCenter(const QString& ANewsPath)
    : FNews(ANewsPath.isEmpty() ? TqvInlineNewsManager::DefaultNewsPath() : ANewsPath)
{
}

// The thread has to be stopped before the members it was started with go away.
TqvNewsCenter::~TqvNewsCenter()
{
    Stop();
}

// FStarted stays set, so a later Start on the same centre does nothing.
void TqvNewsCenter::Stop()
{
    TqvThread::WaitAndFree(FThread, JoinTimeoutMs);
}

TqvNewsCenter* TqvNewsCenter::Sole()
{
    if (!SoleCenter())
        SoleCenter() = std::make_unique<TqvNewsCenter>();
    return SoleCenter().get();
}

void TqvNewsCenter::FreeSole()
{
    SoleCenter().reset();
}

void TqvNewsCenter::Start()
{
    // Without a listener FStarted is left unset, so Start can be called again once there is one.
    if (FStarted || !FListener)
        return;
    FStarted = true;
    // Cuts the file name off: "/a/b/News.ini" becomes "/a/b", from which the thread makes its own
    // news store. The shower is copied here, so a later SetShower does not reach a running thread.
    FThread = MakeThread<TqvCheckNewsThread>(FListener, FNews.NewsIniFile().section(QLatin1Char('/'), 0, -2), Shower(),
                                             FRecheckMs);
}

void TqvNewsCenter::MarkNewsAsReaded(const TqvNewsEntryPtr& ANews) const
{
    // A null entry is accepted and ignored.
    if (ANews)
        FNews.MarkNewsAsReaded(ANews->ID());
}

void TqvNewsCenter::SetShower(TqvNewsShower AShower)
{
    Shower() = std::move(AShower);
}
