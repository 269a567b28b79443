#pragma once

// The news centre: once per run, after the first data file was opened, a
// background thread does the online chores in this order: waits for the main
// loop, sends the installation report (until delivered), fetches the newest
// news entry when the news check is due (then moves its next date 7 days on),
// takes the first current local entry, reads the version record when the update
// check is due (keeping it only when it announces a newer build; then moves its
// next date 14 days on) and, once no modal window is open (asked again every
// 10 s), has the main thread show the new-version prompt and the news window.
//
// Failures are silent. The thread touches options and windows only through the
// listener's calls, which all run on the main thread; its transfers are capped
// and aborted when the centre shuts down, and it is joined (waited for at most
// 1000 ms, then left to the thread reaper), never killed.

#include "qvNewsEntry.h"
#include "qvSoftUpdates.h"
#include "qvThread.h"

#include <QString>

#include <functional>
#include <memory>

// What the centre asks of the program; every call runs on the main thread.
class TqvNewsListener {
public:
    virtual ~TqvNewsListener() = default;
    virtual bool CanShowNewsNow() = 0;
    virtual QString GetNewsInfoURL() = 0;
    virtual QString GetLatestVerInfoFileURL() = 0;
    virtual bool CheckForUpdatesAtStartup() = 0;
    virtual void SetCheckForUpdatesNextDate(TDateTime AValue) = 0;
    virtual bool CheckForNewsAtStartup() = 0;
    virtual void SetCheckForNewsNextDate(TDateTime AValue) = 0;
    virtual QString GetInstStatURLFileName() = 0;
    virtual QString GetInstStatURL() = 0;
    virtual void MarkInstStatSuccess() = 0;
};

// Shows, on the main thread, the version record (when set) and then the entry
// (when set), which it forgets in AStore once shown. The user interface
// installs it.
using TqvNewsShower = std::function<void(const TLatestSoftVerInfoPtr& AInfo, const TqvNewsEntryPtr& ANews,
                                         const TqvInlineNewsManager& AStore)>;

class TqvCheckNewsThread : public TqvThread {
public:
    TqvCheckNewsThread(std::shared_ptr<TqvNewsListener> AListener, const QString& ANewsPath, TqvNewsShower AShower,
                       int ARecheckMs);

protected:
    void Execute() override;
    // Shut-down first aborts the transfer, then waits.
    void BeforeDestroy() override { Terminate(); }

private:
    // Runs AProc on the main thread and waits for it while not terminated;
    // false when it did not run (terminated, or no application).
    bool RunInMainThread(const std::function<void()>& AProc);

    std::shared_ptr<TqvNewsListener> FNewsListener;
    TqvInlineNewsManager FNews;
    TqvNewsShower FShower;
    int FRecheckMs;
};

class TqvNewsCenter {
public:
    explicit TqvNewsCenter(const QString& ANewsPath = QString());
    // Ends the thread: aborts its transfer and waits at most 1000 ms.
    ~TqvNewsCenter();
    TqvNewsCenter(const TqvNewsCenter&) = delete;
    TqvNewsCenter& operator=(const TqvNewsCenter&) = delete;

    // The program's centre, made on first use; FreeSole frees it.
    static TqvNewsCenter* Sole();
    static void FreeSole();

    void Init(std::shared_ptr<TqvNewsListener> AListener) { FListener = std::move(AListener); }
    // Starts the thread once per centre; nothing without a listener or when
    // started before.
    void Start();
    bool HasStarted() const { return FStarted; }
    // Ends the thread: aborts its transfer and waits at most 1000 ms.
    void Stop();
    // The thread of a started centre (tests wait for it).
    TqvThread* Thread() const { return FThread.get(); }

    TqvNewsEntryPtr CheckNews() const { return FNews.CheckNews(); }
    void MarkNewsAsReaded(const TqvNewsEntryPtr& ANews) const;
    const TqvInlineNewsManager& News() const { return FNews; }

    // The shower the user interface installs; the recheck interval (10000 ms)
    // tests shorten.
    static void SetShower(TqvNewsShower AShower);
    void SetRecheckMs(int AValue) { FRecheckMs = AValue; }

private:
    TqvInlineNewsManager FNews;
    std::shared_ptr<TqvNewsListener> FListener;
    TqvThreadPtr<TqvCheckNewsThread> FThread;
    bool FStarted = false;
    int FRecheckMs = 10000;
};
