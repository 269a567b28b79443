#pragma once

// A blocking first-in first-out queue shared by threads: a ring of slots with
// urgent items at the head, push and pop time-outs, growth by 10 when full (if
// asked), removal and shut-down.

#include "ScopeGuards.h"
#include "qvThread.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <type_traits>
#include <vector>

template <class T> class TqvThreadedQueue {
public:
    // Items compare with T's operator==.
    explicit TqvThreadedQueue(int AQueueDepth = 10, uint32_t APushTimeout = INFINITE, uint32_t APopTimeout = INFINITE,
                              bool AAutoGrow = false)
        : FQueue(static_cast<size_t>(AQueueDepth > 0 ? AQueueDepth : 1)), FCapacity(AQueueDepth > 0 ? AQueueDepth : 1),
          FPushTimeout(APushTimeout), FPopTimeout(APopTimeout), FAutoGrow(AAutoGrow)
    {
    }
    TqvThreadedQueue(const TqvThreadedQueue&) = delete;
    TqvThreadedQueue& operator=(const TqvThreadedQueue&) = delete;
    ~TqvThreadedQueue() { DoShutDown(); }

    // Appends at the tail. wrSignaled: stored; wrTimeout: the queue stayed
    // full for the push time-out; wrAbandoned: the queue is shut down. Only
    // wrSignaled stores the item.
    TWaitResult PushItem(const T& AItem)
    {
        int size;
        return Push(AItem, false, size);
    }
    TWaitResult PushItem(const T& AItem, int& AQueueSize) { return Push(AItem, false, AQueueSize); }
    // Inserts at the head: the next item popped.
    TWaitResult PushUrgentItem(const T& AItem)
    {
        int size;
        return Push(AItem, true, size);
    }
    TWaitResult PushUrgentItem(const T& AItem, int& AQueueSize) { return Push(AItem, true, AQueueSize); }

    // Takes the head item; the default T when none could be taken.
    T PopItem()
    {
        int size;
        T item{};
        Pop(size, item);
        return item;
    }
    // (Not for a queue of int, where it would read as the form below.)
    T PopItem(int& AQueueSize) requires(!std::is_same_v<T, int>)
    {
        T item{};
        Pop(AQueueSize, item);
        return item;
    }
    // wrSignaled: AItem is the head item; wrTimeout: the queue stayed empty
    // for the pop time-out; wrAbandoned: the queue is shut down (it hands out
    // nothing any more, even while it holds items). AItem is the default T
    // unless the result is wrSignaled.
    TWaitResult PopItem(int& AQueueSize, T& AItem) { return Pop(AQueueSize, AItem); }
    TWaitResult PopItem(T& AItem)
    {
        int size;
        return Pop(size, AItem);
    }

    // Takes out the first item equal to AItem, or all of them; the others keep
    // their order. Nothing on a shut-down queue.
    void Remove(const T& AItem, bool ARemoveAll)
    {
        bool removed = false;
        {
            std::lock_guard<std::mutex> guard(FQueueLock);
            if (FShutDown || FQueueSize == 0)
                return;
            do {
                const int index = IndexOf(AItem);
                if (index < 0)
                    break;
                for (int i = index; i < FQueueSize - 1; ++i)
                    Slot(i) = std::move(Slot(i + 1));
                Slot(FQueueSize - 1) = T{};
                --FQueueSize;
                removed = true;
            } while (ARemoveAll);
        }
        if (removed)
            FQueueNotFull.notify_one();
    }

    bool Contains(const T& AItem) const
    {
        std::lock_guard<std::mutex> guard(FQueueLock);
        if (FShutDown || FQueueSize == 0)
            return false;
        return IndexOf(AItem) >= 0;
    }

    void Clear()
    {
        {
            std::lock_guard<std::mutex> guard(FQueueLock);
            for (auto& slot : FQueue)
                slot = T{};
            FQueueSize = 0;
            FQueueOffset = 0;
        }
        FQueueNotFull.notify_all();
    }

    void Grow(int ADelta)
    {
        {
            std::lock_guard<std::mutex> guard(FQueueLock);
            GrowLocked(ADelta);
        }
        FQueueNotFull.notify_all();
    }

    // Every push is refused and every pop returns at once from now on; waiting
    // threads are freed.
    void DoShutDown()
    {
        {
            std::lock_guard<std::mutex> guard(FQueueLock);
            FShutDown = true;
        }
        FQueueNotFull.notify_all();
        FQueueNotEmpty.notify_all();
    }

    int QueueSize() const
    {
        std::lock_guard<std::mutex> guard(FQueueLock);
        return FQueueSize;
    }
    // The number of items the queue holds before it is full.
    int Capacity() const
    {
        std::lock_guard<std::mutex> guard(FQueueLock);
        return FCapacity;
    }
    bool ShutDown() const
    {
        std::lock_guard<std::mutex> guard(FQueueLock);
        return FShutDown;
    }
    uint32_t TotalItemsPushed() const
    {
        std::lock_guard<std::mutex> guard(FQueueLock);
        return FTotalItemsPushed;
    }
    uint32_t TotalItemsPopped() const
    {
        std::lock_guard<std::mutex> guard(FQueueLock);
        return FTotalItemsPopped;
    }
    // The threads waiting in a push on a full queue or in a pop on an empty
    // one at this moment.
    int WaitingThreads() const
    {
        std::lock_guard<std::mutex> guard(FQueueLock);
        return FWaitingThreads;
    }

private:
    using TClock = std::chrono::steady_clock;

    // The ring runs over the slots of the storage, which may hold more slots
    // than the capacity: growing the capacity only moves the items when the
    // storage has to grow, and then to twice the size, so that a queue that
    // grows by 10 again and again does not copy its items each time.
    T& Slot(int AIndex) { return FQueue[static_cast<size_t>((FQueueOffset + AIndex) % SlotCount())]; }
    const T& Slot(int AIndex) const { return FQueue[static_cast<size_t>((FQueueOffset + AIndex) % SlotCount())]; }
    int SlotCount() const { return static_cast<int>(FQueue.size()); }
    bool Full() const { return FQueueSize >= FCapacity; }

    int IndexOf(const T& AItem) const
    {
        for (int i = 0; i < FQueueSize; ++i)
            if (Slot(i) == AItem)
                return i;
        return -1;
    }

    // Raises the capacity; the items keep their order.
    void GrowLocked(int ADelta)
    {
        if (ADelta <= 0)
            return;
        FCapacity += ADelta;
        if (FCapacity <= SlotCount())
            return;
        std::vector<T> grown(static_cast<size_t>(std::max(FCapacity, 2 * SlotCount())));
        for (int i = 0; i < FQueueSize; ++i)
            grown[static_cast<size_t>(i)] = std::move(Slot(i));
        FQueue.swap(grown);
        FQueueOffset = 0;
    }

    // Waits on ACondition until APredicate holds; false on a time-out.
    template <class TPredicate>
    bool WaitFor(std::condition_variable& ACondition, std::unique_lock<std::mutex>& ALock, uint32_t ATimeout,
                 TPredicate APredicate)
    {
        ++FWaitingThreads;
        TClosingCall left([this] { --FWaitingThreads; }, "leaving a queue's wait");
        if (ATimeout == INFINITE) {
            ACondition.wait(ALock, APredicate);
            return true;
        }
        return ACondition.wait_until(ALock, TClock::now() + std::chrono::milliseconds(ATimeout), APredicate);
    }

    TWaitResult Push(const T& AItem, bool AUrgent, int& AQueueSize)
    {
        bool grew = false;
        {
            std::unique_lock<std::mutex> lock(FQueueLock);
            if (Full() && FAutoGrow && !FShutDown) {
                GrowLocked(10);
                grew = true;
            }
            if (Full() && !FShutDown &&
                !WaitFor(FQueueNotFull, lock, FPushTimeout, [this] { return !Full() || FShutDown; })) {
                AQueueSize = FQueueSize;
                return TWaitResult::wrTimeout;
            }
            if (FShutDown) {
                AQueueSize = FQueueSize;
                return TWaitResult::wrAbandoned;
            }
            if (AUrgent) {
                FQueueOffset = FQueueOffset == 0 ? SlotCount() - 1 : FQueueOffset - 1;
                FQueue[static_cast<size_t>(FQueueOffset)] = AItem;
            } else {
                FQueue[static_cast<size_t>((FQueueOffset + FQueueSize) % SlotCount())] = AItem;
            }
            ++FQueueSize;
            ++FTotalItemsPushed;
            AQueueSize = FQueueSize;
        }
        FQueueNotEmpty.notify_one();
        if (grew)
            FQueueNotFull.notify_all();
        return TWaitResult::wrSignaled;
    }

    TWaitResult Pop(int& AQueueSize, T& AItem)
    {
        AItem = T{};
        {
            std::unique_lock<std::mutex> lock(FQueueLock);
            if (FQueueSize == 0 && !FShutDown &&
                !WaitFor(FQueueNotEmpty, lock, FPopTimeout, [this] { return FQueueSize > 0 || FShutDown; })) {
                AQueueSize = FQueueSize;
                return TWaitResult::wrTimeout;
            }
            if (FShutDown) {
                AQueueSize = FQueueSize;
                return TWaitResult::wrAbandoned;
            }
            T& head = FQueue[static_cast<size_t>(FQueueOffset)];
            AItem = std::move(head);
            head = T{};
            --FQueueSize;
            FQueueOffset = (FQueueOffset + 1) % SlotCount();
            ++FTotalItemsPopped;
            AQueueSize = FQueueSize;
        }
        FQueueNotFull.notify_one();
        return TWaitResult::wrSignaled;
    }

    std::vector<T> FQueue;
    int FCapacity;
    int FQueueSize = 0;
    int FQueueOffset = 0;
    mutable std::mutex FQueueLock;
    std::condition_variable FQueueNotEmpty;
    std::condition_variable FQueueNotFull;
    bool FShutDown = false;
    uint32_t FPushTimeout;
    uint32_t FPopTimeout;
    uint32_t FTotalItemsPushed = 0;
    uint32_t FTotalItemsPopped = 0;
    int FWaitingThreads = 0;
    bool FAutoGrow;
};
