/*
 * Runs worker threads and disposes of them without deleting one that is still running. Start
 * launches ThreadProc, which runs Execute and then sets the end event that Finished and the waits
 * look at. Free stops a thread, takes it off its list and either joins and deletes it or hands it
 * to the reaper, which does so later. The atomic list pointer in each thread settles who frees it
 * when a list and another caller both try.
 */
#include "qvThread.h"

#include "qvErrorReport.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>

// ---------------------------------------------------------------- TqvThread

TqvThread::TqvThread(bool ACreateSuspended) : FCreateSuspended(ACreateSuspended) {}

TqvThread::~TqvThread()
{
    // Free has waited for the end (or the reaper joins): only the join of a
    // finished thread is left.
    Join();
}

void TqvThread::Start()
{
    bool expected = false;
    if (!FStarted.compare_exchange_strong(expected, true))
        return;
    FThread = std::thread([this] { ThreadProc(); });
}

void TqvThread::Terminate()
{
    {
        std::lock_guard<std::mutex> guard(FEventLock);
        // Set under the lock although it is atomic: otherwise a sleeper could read false, miss the
        // notification and sleep its full time.
        FTerminated = true;
    }
    FEvent.notify_all();
}

bool TqvThread::Finished() const
{
    std::lock_guard<std::mutex> guard(FEventLock);
    return FEventSet;
}

void TqvThread::ThreadProc()
{
    try {
        Execute();
    } catch (...) {
        ReportHandledError(QStringLiteral("running a worker thread"));
    }
    // Reached also after Execute threw, since waiters depend on the end event set here. An
    // exception leaving the thread's function would end the program.
    try {
        DoTerminate();
    } catch (...) {
        ReportHandledError(QStringLiteral("ending a worker thread"));
    }
}

void TqvThread::DoTerminate()
{
    {
        std::lock_guard<std::mutex> guard(FEventLock);
        // The thread is still returning at this point, so Finished promises a short Join but does
        // not replace it.
        FEventSet = true;
    }
    FEvent.notify_all();
}

bool TqvThread::WaitFor(uint32_t ATimeout)
{
    // The end event of a thread that was not started is not set by anyone, so an INFINITE wait for
    // it would hang.
    if (!FStarted)
        return true;
    return WaitForEnd(ATimeout);
}

bool TqvThread::WaitForEnd(uint32_t ATimeout)
{
    std::unique_lock<std::mutex> lock(FEventLock);
    if (ATimeout == INFINITE) {
        FEvent.wait(lock, [this] { return FEventSet; });
        return true;
    }
    return FEvent.wait_for(lock, std::chrono::milliseconds(ATimeout), [this] { return FEventSet; });
}

bool TqvThread::SleepUnlessTerminated(uint32_t AMilliseconds)
{
    std::unique_lock<std::mutex> lock(FEventLock);
    FEvent.wait_for(lock, std::chrono::milliseconds(AMilliseconds), [this] { return FTerminated.load(); });
    return !FTerminated;
}

void TqvThread::Join()
{
    if (FThread.joinable())
        FThread.join();
}

void TqvThread::Free(TqvThread* AThread)
{
    if (!AThread)
        return;
    try {
        // Called while the derived object is still whole, so that it can release what Execute
        // waits on, as TSendStringThread does with its queue.
        AThread->BeforeDestroy();
    } catch (...) {
        ReportHandledError(QStringLiteral("stopping a worker thread"));
    }
    const bool dontWait = AThread->FDontWaitWhenDestroy;
    // Such a thread gets its finish time before the Terminate below and goes to the reaper if it
    // is still running; the others are waited for without limit after Terminate.
    if (dontWait)
        AThread->WaitFor(AThread->FWaitFinishTimeout);
    // Clearing the pointer claims the thread: a list that finds it null does not free the thread
    // again.
    if (TqvThreadObjList* list = AThread->FThreadObjList.exchange(nullptr))
        list->Unlist(AThread);
    AThread->Terminate();
    // A thread that waited for its own end or joined itself would never get on, so both are
    // skipped for it.
    const bool self = AThread->FThread.joinable() && AThread->FThread.get_id() == std::this_thread::get_id();
    if (!self && !dontWait)
        AThread->WaitFor(INFINITE);
    // A thread that frees itself still has to return: the reaper takes it.
    if (!self && (!AThread->Started() || AThread->Finished())) {
        AThread->Join();
        delete AThread;
    } else
        TqvThreadReaper::Adopt(AThread);
}

TqvThread* TqvThread::CreateAnonymousThread(std::function<void()> AProc)
{
    return new TqvAnonymousThread(std::move(AProc));
}

// ------------------------------------------------------- TqvAnonymousThread

TqvAnonymousThread::TqvAnonymousThread(std::function<void()> AProc) : TqvThread(true), FProc(std::move(AProc)) {}

void TqvAnonymousThread::Execute()
{
    if (!FProc)
        return;
    try {
        FProc();
    } catch (...) {
        ReportHandledError(QStringLiteral("running a background task"));
    }
}

// --------------------------------------------------------- TqvThreadObjList

TqvThreadObjList::~TqvThreadObjList()
{
    std::lock_guard<std::recursive_mutex> guard(FLock);
    while (!FList.empty()) {
        TqvThread* thread = FList.back();
        // Counted before the removal, so it is never 0. With a finish time of 6000 ms and three
        // threads, the limits set are 2000, 3000 and 6000 ms in turn.
        const auto remaining = static_cast<uint32_t>(FList.size());
        FList.pop_back();
        TqvThreadObjList* expected = this;
        if (thread->FThreadObjList.compare_exchange_strong(expected, nullptr)) {
            thread->SetWaitFinishTimeout(FWaitFinishTimeout / remaining);
            TqvThread::Free(thread);
        }
    }
}

void TqvThreadObjList::Add(TqvThread* AThread)
{
    if (!AThread)
        return;
    std::lock_guard<std::recursive_mutex> guard(FLock);
    AThread->SetThreadObjList(this);
    FList.push_back(AThread);
}

void TqvThreadObjList::Unlist(TqvThread* AThread)
{
    std::lock_guard<std::recursive_mutex> guard(FLock);
    const auto it = std::find(FList.begin(), FList.end(), AThread);
    if (it != FList.end())
        FList.erase(it);
}

void TqvThreadObjList::Remove(TqvThread* AThread)
{
    std::lock_guard<std::recursive_mutex> guard(FLock);
    Unlist(AThread);
    TqvThreadObjList* expected = this;
    if (AThread && AThread->FThreadObjList.compare_exchange_strong(expected, nullptr)) {
        AThread->SetWaitFinishTimeout(FWaitFinishTimeout);
        TqvThread::Free(AThread);
    }
}

TqvThread* TqvThreadObjList::CreateAnonymousThread(std::function<void()> AProc)
{
    TqvThread* thread = TqvThread::CreateAnonymousThread(std::move(AProc));
    Add(thread);
    return thread;
}

bool TqvThreadObjList::WaitFor(uint32_t ATimeout)
{
    std::lock_guard<std::recursive_mutex> guard(FLock);
    if (FList.empty())
        return true;
    // The time is split evenly: 1000 ms for four threads gives 250 ms each, and the first to miss
    // its share ends the wait. INFINITE is passed on whole, since a share of it would be a finite
    // time.
    const uint32_t each = ATimeout == INFINITE ? INFINITE : ATimeout / static_cast<uint32_t>(FList.size());
    for (TqvThread* thread : FList)
        if (!thread->WaitFor(each))
            return false;
    return true;
}

void TqvThreadObjList::FreeFinished()
{
    std::lock_guard<std::recursive_mutex> guard(FLock);
    std::vector<TqvThread*> finished;
    for (TqvThread* thread : FList)
        if (thread->Started() && thread->Finished())
            finished.push_back(thread);
    // Remove erases from FList, so the finished threads are collected first and not removed while
    // the loop runs over the list.
    for (TqvThread* thread : finished)
        Remove(thread);
}

int TqvThreadObjList::Count() const
{
    std::lock_guard<std::recursive_mutex> guard(FLock);
    return static_cast<int>(FList.size());
}

// ---------------------------------------------------------- TqvThreadReaper

namespace {

struct TReaperState {
    std::mutex Lock;
    std::vector<TqvThread*> Threads;
    bool PostRoutineAdded = false;

    ~TReaperState() { TqvThreadReaper::JoinAll(); }
};

TReaperState& Reaper()
{
    static TReaperState state;
    return state;
}

void JoinAllAtAppEnd()
{
    TqvThreadReaper::JoinAll();
}

} // namespace

void TqvThreadReaper::Adopt(TqvThread* AThread)
{
    // Collect takes the reaper's lock itself, so it has to run before the guard below.
    Collect();
    TReaperState& reaper = Reaper();
    std::lock_guard<std::mutex> guard(reaper.Lock);
    reaper.Threads.push_back(AThread);
    if (!reaper.PostRoutineAdded && QCoreApplication::instance()) {
        // Joined while the application object still exists, before the
        // statics go.
        reaper.PostRoutineAdded = true;
        qAddPostRoutine(JoinAllAtAppEnd);
    }
}

int TqvThreadReaper::Collect()
{
    TReaperState& reaper = Reaper();
    std::vector<TqvThread*> done;
    int left;
    {
        std::lock_guard<std::mutex> guard(reaper.Lock);
        // Running threads move to the front and finished ones behind keep: of five threads with
        // two finished, two are taken out and 3 is returned.
        auto keep = std::partition(reaper.Threads.begin(), reaper.Threads.end(),
                                   [](TqvThread* AThread) { return !AThread->Finished(); });
        done.assign(keep, reaper.Threads.end());
        reaper.Threads.erase(keep, reaper.Threads.end());
        left = static_cast<int>(reaper.Threads.size());
    }
    for (TqvThread* thread : done) {
        thread->Join();
        delete thread;
    }
    return left;
}

void TqvThreadReaper::JoinAll()
{
    TReaperState& reaper = Reaper();
    // The threads are joined without the lock, because one that is ending may call Adopt; the loop
    // repeats until no such late arrival is left.
    for (;;) {
        std::vector<TqvThread*> threads;
        {
            std::lock_guard<std::mutex> guard(reaper.Lock);
            threads.swap(reaper.Threads);
            reaper.PostRoutineAdded = false;
        }
        if (threads.empty())
            return;
        for (TqvThread* thread : threads) {
            thread->Join();
            delete thread;
        }
    }
}
