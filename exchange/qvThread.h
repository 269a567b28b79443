#pragma once

// Worker threads on std::thread: the thread base with its end event and
// bounded destruction, a thread that runs one procedure, and a list that
// tracks threads and disposes of them at shut-down.
//
// A thread object is destroyed through TqvThread::Free (or a TqvThreadPtr),
// never by a plain delete: Free lets a subclass wake its thread first, asks
// the thread to end and waits for it. A thread whose DontWaitWhenDestroy is
// set is waited for at most WaitFinishTimeout; when it still runs after that,
// it is handed to the reaper, which keeps the object alive and joins it at
// program end (or as soon as it is seen finished): a running thread is never
// torn down, never killed.

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The results of waits, in the platform's order.
enum class TWaitResult { wrSignaled, wrTimeout, wrAbandoned, wrError, wrIOCompletion };

// Time-outs in milliseconds; this value waits without limit.
constexpr uint32_t INFINITE = 0xFFFFFFFFu;

class TqvThreadObjList;

class TqvThread {
public:
    // A thread never runs before its object is whole: it starts with Start,
    // which MakeThread calls for a thread not created suspended.
    explicit TqvThread(bool ACreateSuspended);
    TqvThread(const TqvThread&) = delete;
    TqvThread& operator=(const TqvThread&) = delete;

    // Starts a thread created suspended; nothing when it was started before.
    void Start();
    // Asks the thread to end: Terminated turns true and the thread's pauses
    // (SleepUnlessTerminated) end at once.
    void Terminate();
    bool Terminated() const { return FTerminated.load(); }
    bool Started() const { return FStarted.load(); }
    bool CreateSuspended() const { return FCreateSuspended; }
    // True once Execute has returned (and the end notification ran).
    bool Finished() const;

    // True at once when the thread has not started or has finished; otherwise
    // waits up to ATimeout ms (INFINITE: without limit) for its end.
    bool WaitFor(uint32_t ATimeout);

    bool DontWaitWhenDestroy() const { return FDontWaitWhenDestroy; }
    void SetDontWaitWhenDestroy(bool AValue) { FDontWaitWhenDestroy = AValue; }
    uint32_t WaitFinishTimeout() const { return FWaitFinishTimeout; }
    void SetWaitFinishTimeout(uint32_t AValue) { FWaitFinishTimeout = AValue; }
    TqvThreadObjList* ThreadObjList() const { return FThreadObjList; }
    void SetThreadObjList(TqvThreadObjList* AList) { FThreadObjList = AList; }

    // Destroys a thread object: BeforeDestroy, a wait of WaitFinishTimeout
    // when DontWaitWhenDestroy is set, removal from its thread list,
    // Terminate; then, unless DontWaitWhenDestroy is set, a wait without
    // limit. A thread that is still running after that goes to the reaper.
    static void Free(TqvThread* AThread);
    // Nothing when AThread is empty; otherwise sets its WaitFinishTimeout to
    // ATimeout and DontWaitWhenDestroy, frees it and empties AThread.
    template <class T, class D> static void WaitAndFree(std::unique_ptr<T, D>& AThread, uint32_t ATimeout)
    {
        if (!AThread)
            return;
        AThread->SetWaitFinishTimeout(ATimeout);
        AThread->SetDontWaitWhenDestroy(true);
        AThread.reset();
    }
    // A suspended thread that runs AProc; the caller starts and frees it.
    static TqvThread* CreateAnonymousThread(std::function<void()> AProc);

protected:
    // Called by Free: only the destructor may delete.
    virtual ~TqvThread();

    virtual void Execute() = 0;
    // The end notification after Execute; the base sets the end event.
    virtual void DoTerminate();
    // Called by Free before waiting: a subclass wakes its thread here (shuts
    // its queue down), as its destructor would before the base's wait.
    virtual void BeforeDestroy() {}

    // Pauses up to AMilliseconds; false when the thread was or got terminated.
    bool SleepUnlessTerminated(uint32_t AMilliseconds);

private:
    friend class TqvThreadReaper;
    friend class TqvThreadObjList;
    void ThreadProc();
    // Waits for the end event; false on a time-out.
    bool WaitForEnd(uint32_t ATimeout);
    void Join();

    std::thread FThread;
    const bool FCreateSuspended;
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FStarted{false};
    mutable std::mutex FEventLock;
    std::condition_variable FEvent;
    bool FEventSet = false;
    std::atomic<bool> FDontWaitWhenDestroy{false};
    std::atomic<uint32_t> FWaitFinishTimeout{2000};
    std::atomic<TqvThreadObjList*> FThreadObjList{nullptr};
};

// Deletes through TqvThread::Free.
struct TqvThreadDeleter {
    void operator()(TqvThread* AThread) const { TqvThread::Free(AThread); }
};
template <class T = TqvThread> using TqvThreadPtr = std::unique_ptr<T, TqvThreadDeleter>;

template <class T, class... A> TqvThreadPtr<T> MakeThread(A&&... AArgs)
{
    TqvThreadPtr<T> thread(new T(std::forward<A>(AArgs)...));
    if (!thread->CreateSuspended())
        thread->Start();
    return thread;
}

// Runs one procedure; an exception it raises ends the thread and goes to
// ReportHandledError.
class TqvAnonymousThread : public TqvThread {
public:
    explicit TqvAnonymousThread(std::function<void()> AProc);

protected:
    void Execute() override;

private:
    std::function<void()> FProc;
};

// Tracks threads (it does not own them while they are listed) and disposes of
// those still listed when it is destroyed.
class TqvThreadObjList {
public:
    TqvThreadObjList() = default;
    TqvThreadObjList(const TqvThreadObjList&) = delete;
    TqvThreadObjList& operator=(const TqvThreadObjList&) = delete;
    // Frees every thread still linked to the list, the last first, each with
    // the list's WaitFinishTimeout divided by the number still listed.
    ~TqvThreadObjList();

    void Add(TqvThread* AThread);
    // Takes AThread out; when it was linked to this list, gives it the list's
    // WaitFinishTimeout and frees it.
    void Remove(TqvThread* AThread);
    // A suspended anonymous thread added to the list; the caller starts it.
    TqvThread* CreateAnonymousThread(std::function<void()> AProc);
    // Waits for each thread in list order with ATimeout divided by their
    // number; false at the first one that does not end in time.
    bool WaitFor(uint32_t ATimeout);
    // Frees the listed threads that have finished (their objects and stacks).
    void FreeFinished();
    int Count() const;

    uint32_t WaitFinishTimeout() const { return FWaitFinishTimeout; }
    void SetWaitFinishTimeout(uint32_t AValue) { FWaitFinishTimeout = AValue; }

private:
    friend class TqvThread;
    // Takes AThread out without freeing it (a thread being destroyed).
    void Unlist(TqvThread* AThread);

    std::vector<TqvThread*> FList;
    mutable std::recursive_mutex FLock;
    std::atomic<uint32_t> FWaitFinishTimeout{2000};
};

// Keeps the threads that were still running when their owners let them go,
// and joins and frees them: at once when asked and they are done, all of them
// at program end.
class TqvThreadReaper {
public:
    // Takes a running thread object over.
    static void Adopt(TqvThread* AThread);
    // Frees the adopted threads that have finished; answers how many are left.
    static int Collect();
    // Joins and frees every adopted thread, waiting as long as they run.
    static void JoinAll();
};
