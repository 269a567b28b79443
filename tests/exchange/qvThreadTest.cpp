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
    EXPECT_FALSE(thread->WaitFor(20));
    gate.Release();
    EXPECT_TRUE(thread->WaitFor(INFINITE));
    EXPECT_TRUE(thread->Finished());
    thread.reset();
    EXPECT_EQ(destroyed, 1);
}

TEST(TqvThreadTest, ThreadListWaitForSharesTheTimeAndStopsAtTheFirstLateThread)
{
    TGate first;
    TGate others;
    std::atomic<int> destroyed{0};
    TqvThreadObjList list;
    auto* late = new TGatedThread(first, destroyed);
    auto* second = new TGatedThread(others, destroyed);
    auto* third = new TGatedThread(others, destroyed);
    for (TqvThread* thread :
         {static_cast<TqvThread*>(late), static_cast<TqvThread*>(second), static_cast<TqvThread*>(third)}) {
        list.Add(thread);
        thread->Start();
    }
    auto start = TClock::now();
    EXPECT_FALSE(list.WaitFor(3000));
    const long long waited = MillisecondsSince(start);
    EXPECT_GE(waited, 1000); // the first thread's third of the time
    EXPECT_LT(waited, 2500); // and not the others' thirds as well

    first.Release();
    others.Release();
    EXPECT_TRUE(list.WaitFor(3000));
    list.Remove(second);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(list.Count(), 2);
}

TEST(TqvThreadTest, ThreadListDisposesOfItsThreadsAndFreesFinishedOnes)
{
    std::atomic<int> runs{0};
    {
        TqvThreadObjList list;
        for (int i = 0; i < 3; ++i)
            list.CreateAnonymousThread([&runs] { ++runs; })->Start();
        EXPECT_TRUE(list.WaitFor(5000));
        list.FreeFinished();
        EXPECT_EQ(list.Count(), 0);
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
    EXPECT_TRUE(thread->WaitFor(5000));
    thread.reset();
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
    auto start = TClock::now();
    TqvThread::WaitAndFree(thread, 50);
    EXPECT_FALSE(thread);
    EXPECT_LT(MillisecondsSince(start), 2000);
    EXPECT_EQ(destroyed, 0);
    EXPECT_GE(TqvThreadReaper::Collect(), 1);
    EXPECT_EQ(destroyed, 0);

    gate.Release();
    ASSERT_TRUE([&] {
        for (int i = 0; i < 500 && destroyed == 0; ++i) {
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
        void Execute() override { Woke = !SleepUnlessTerminated(60000); }
    };
    auto sleeper = MakeThread<TSleeper>();
    auto start = TClock::now();
    sleeper->Terminate();
    EXPECT_TRUE(sleeper->WaitFor(5000));
    EXPECT_TRUE(sleeper->Woke);
    EXPECT_LT(MillisecondsSince(start), 5000);
}
