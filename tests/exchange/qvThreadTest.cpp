/*
 * Runs TqvThread, its owning pointer, its list and its reaper through starting, waiting,
 * termination and disposal. Where a test needs a thread that is surely still running, it holds the
 * body at a closed gate, sees a wait run out, then opens the gate and expects the thread to end. A
 * shared counter of destructions tells when a thread object was really deleted. Threads keep only
 * references to gate and counter, so each test declares those before the thread or list.
 */
#include "qvThread.h"

#include "Exception.h"
#include "qvErrorReport.h"
#include "qvThreadedQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

// A gate the test opens.
struct TGate {
    std::mutex Lock;
    std::condition_variable Opened;
    bool Open = false;
    void Release()
    {
        {
            std::lock_guard<std::mutex> guard(Lock);
            // Set under the lock, so a waiter cannot read false and then miss the notification.
            // Nothing closes the gate again: a later Wait returns at once.
            Open = true;
        }
        Opened.notify_all();
    }
    void Wait()
    {
        std::unique_lock<std::mutex> lock(Lock);
        Opened.wait(lock, [this] { return Open; });
    }
};

// Waits at the gate and notes its own destruction.
class TGatedThread : public TqvThread {
public:
    TGatedThread(TGate& AGate, std::atomic<int>& ADestroyed) : TqvThread(true), FGate(AGate), FDestroyed(ADestroyed) {}
    ~TGatedThread() override { ++FDestroyed; }

protected:
    void Execute() override { FGate.Wait(); }

private:
    TGate& FGate;
    std::atomic<int>& FDestroyed;
};

using TClock = std::chrono::steady_clock;

// Whole milliseconds, cut and not rounded: a wait of 999.9 ms gives 999 and fails a lower bound of
// 1000.
long long MillisecondsSince(TClock::time_point AStart)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - AStart).count();
}

} // namespace

TEST(TqvThreadTest, WaitForAnswersAtOnceBeforeTheStartAndAfterTheEnd)
{
    TGate gate;
    std::atomic<int> destroyed{0};
    TqvThreadPtr<TGatedThread> thread(new TGatedThread(gate, destroyed));
    EXPECT_TRUE(thread->WaitFor(0));
    thread->Start();
    // The gate is still closed, so this wait must run out however the threads are scheduled.
    EXPECT_FALSE(thread->WaitFor(20));
    gate.Release();
    EXPECT_TRUE(thread->WaitFor(INFINITE));
    EXPECT_TRUE(thread->Finished());
    thread.reset();
    EXPECT_EQ(destroyed, 1);
}

TEST(TqvThreadTest, ThreadListWaitForSharesTheTimeAndStopsAtTheFirstLateThread)
{
    // Twenty threads, none ending: the first one's share is a twentieth of
    // the time; the others' shares would add up to the whole.
    constexpr int Threads = 20;
    // 20000 ms over 20 threads makes a share of 1000 ms. The wait must last at least that and less
    // than 10000 ms; sitting out every share would take 20000.
    constexpr uint32_t Time = 20000;
    TGate first;
    TGate others;
    std::atomic<int> destroyed{0};
    TqvThreadObjList list;
    auto* late = new TGatedThread(first, destroyed);
    list.Add(late);
    late->Start();
    TqvThread* second = nullptr;
    for (int i = 1; i < Threads; ++i) {
        auto* thread = new TGatedThread(others, destroyed);
        list.Add(thread);
        thread->Start();
        if (!second)
            second = thread;
    }
    auto start = TClock::now();
    EXPECT_FALSE(list.WaitFor(Time));
    const long long waited = MillisecondsSince(start);
    EXPECT_GE(waited, Time / Threads); // the first thread's share of the time
    EXPECT_LT(waited, Time / 2);       // and not the others' shares as well

    first.Release();
    others.Release();
    EXPECT_TRUE(list.WaitFor(60000));
    // Remove also deletes the thread, so it comes after all have ended; the other 19 stay with the
    // list.
    list.Remove(second);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(list.Count(), Threads - 1);
}

TEST(TqvThreadTest, ThreadListDisposesOfItsThreadsAndFreesFinishedOnes)
{
    std::atomic<int> runs{0};
    {
        TqvThreadObjList list;
        for (int i = 0; i < 3; ++i)
            list.CreateAnonymousThread([&runs] { ++runs; })->Start();
        EXPECT_TRUE(list.WaitFor(60000));
        list.FreeFinished();
        EXPECT_EQ(list.Count(), 0);
        // Left for the list's destructor: runs must stay at 3.
        list.CreateAnonymousThread([&runs] { ++runs; }); // never started
    }
    EXPECT_EQ(runs, 3);
}

TEST(TqvThreadTest, AnonymousThreadReportsTheErrorOfItsProcedure)
{
    QStringList reported;
    std::mutex lock;
    const THandledErrorShower old = SetHandledErrorShower([&](const QString& AWhere, const QString& AMessage) {
        std::lock_guard<std::mutex> guard(lock);
        reported.append(AWhere + QStringLiteral(": ") + AMessage);
    });
    TqvThreadPtr<> thread(TqvThread::CreateAnonymousThread([] { throw Exception(QStringLiteral("broken")); }));
    thread->Start();
    EXPECT_TRUE(thread->WaitFor(60000));
    thread.reset();
    // The shower refers to locals of this test, so the old one returns before the ASSERT below,
    // which leaves the function on failure.
    SetHandledErrorShower(old);
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported.first().endsWith(QStringLiteral("broken")));
}

TEST(TqvThreadTest, AThreadStillRunningAfterItsWaitGoesToTheReaperAndIsNeverDestroyedWhileItRuns)
{
    TGate gate;
    std::atomic<int> destroyed{0};
    TqvThreadPtr<TGatedThread> thread(new TGatedThread(gate, destroyed));
    thread->Start();
    // the wait is the one given, not the thread's own (nor an endless one)
    thread->SetWaitFinishTimeout(120000);
    auto start = TClock::now();
    TqvThread::WaitAndFree(thread, 50);
    EXPECT_FALSE(thread);
    // 30000 lies between the 50 ms given and the thread's own 120000, so it shows which one was
    // used.
    EXPECT_LT(MillisecondsSince(start), 30000);
    EXPECT_EQ(destroyed, 0);
    EXPECT_GE(TqvThreadReaper::Collect(), 1);
    EXPECT_EQ(destroyed, 0);

    gate.Release();
    // Polls for up to 6000 times 10 ms, one minute, as the thread ends some time after the release
    // and Collect then deletes it.
    ASSERT_TRUE([&] {
        for (int i = 0; i < 6000 && destroyed == 0; ++i) {
            TqvThreadReaper::Collect();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return destroyed == 1;
    }());

    TqvThreadPtr<TGatedThread> none;
    TqvThread::WaitAndFree(none, 10); // nothing to do
    EXPECT_FALSE(none);
}

TEST(TqvThreadTest, TerminateEndsThePausesOfAThreadAtOnce)
{
    class TSleeper : public TqvThread {
    public:
        TSleeper() : TqvThread(false) {}
        std::atomic<bool> Woke{false};

    protected:
        // a pause far longer than the wait below
        void Execute() override { Woke = !SleepUnlessTerminated(300000); }
    };
    auto sleeper = MakeThread<TSleeper>();
    auto start = TClock::now();
    // May come before or during the pause; either way SleepUnlessTerminated must return false,
    // which sets Woke.
    sleeper->Terminate();
    EXPECT_TRUE(sleeper->WaitFor(30000));
    EXPECT_TRUE(sleeper->Woke);
    EXPECT_LT(MillisecondsSince(start), 30000);
}
