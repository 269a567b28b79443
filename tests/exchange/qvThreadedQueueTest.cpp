/*
 * Checks a bounded blocking queue through its public calls: delivery order, growth, time-outs,
 * shutdown, removal, item comparison and the hand-over between two threads. The constructor takes
 * the capacity, then the push and the pop time-out in milliseconds, then whether a full queue may
 * grow. Drain reads a queue back by emptying it, so sizes and capacities that matter are checked
 * before it runs.
 */
#include "qvThreadedQueue.h"

#include <gtest/gtest.h>

#include <QString>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using TIntQueue = TqvThreadedQueue<int>;

// Asking for the size first ends the loop on an empty queue without sitting through the pop
// time-out. This holds only while no other thread pops from the same queue.
std::vector<int> Drain(TIntQueue& AQueue)
{
    std::vector<int> items;
    int item;
    int size;
    while (AQueue.QueueSize() > 0 && AQueue.PopItem(size, item) == TWaitResult::wrSignaled)
        items.push_back(item);
    return items;
}

} // namespace

TEST(TqvThreadedQueueTest, UrgentItemsComeFirstAndTheLaterUrgentOneLeads)
{
    TIntQueue queue(10, INFINITE, 0);
    queue.PushItem(1);
    queue.PushItem(2);
    // Each urgent push goes in at the front: 10 gives 10, 1, 2 and then 20 gives 20, 10, 1, 2.
    queue.PushUrgentItem(10);
    queue.PushUrgentItem(20);
    EXPECT_EQ(Drain(queue), (std::vector<int>{20, 10, 1, 2}));
}

TEST(TqvThreadedQueueTest, FullQueueWithWrappedHeadGrowsByTenAndKeepsOrder)
{
    TIntQueue queue(10, 0, 0, true);
    // Move the head away from slot 0, then fill the ring so that it wraps.
    for (int i = 0; i < 4; ++i)
        queue.PushItem(-1);
    // The head now stands at slot 4, so of the ten items below 1 to 6 land in slots 4 to 9 and 7
    // to 10 in slots 0 to 3. Growing has to join the two runs again in that order.
    for (int i = 0; i < 4; ++i)
        queue.PopItem();
    std::vector<int> pushed;
    for (int i = 1; i <= 10; ++i) {
        ASSERT_EQ(queue.PushItem(i), TWaitResult::wrSignaled);
        pushed.push_back(i);
    }
    ASSERT_EQ(queue.Capacity(), 10);
    int size = 0;
    EXPECT_EQ(queue.PushItem(11, size), TWaitResult::wrSignaled);
    pushed.push_back(11);
    EXPECT_EQ(queue.Capacity(), 20);
    EXPECT_EQ(size, 11);
    EXPECT_EQ(Drain(queue), pushed);
}

TEST(TqvThreadedQueueTest, TimeOutsLeaveTheQueueUnchanged)
{
    TIntQueue full(2, 50, 50);
    full.PushItem(1);
    full.PushItem(2);
    int size = 0;
    EXPECT_EQ(full.PushItem(3, size), TWaitResult::wrTimeout);
    EXPECT_EQ(full.PushUrgentItem(4, size), TWaitResult::wrTimeout);
    // The size was 0 before the calls, so 2 shows that a refused push still reports it.
    EXPECT_EQ(size, 2);
    EXPECT_EQ(full.TotalItemsPushed(), 2u);
    EXPECT_EQ(full.WaitingThreads(), 0);
    EXPECT_EQ(Drain(full), (std::vector<int>{1, 2}));

    TIntQueue empty(2, 50, 100);
    // Starts at 7 so that the 0 expected below can only come from the failed pop resetting it.
    int item = 7;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(empty.PopItem(size, item), TWaitResult::wrTimeout);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    EXPECT_EQ(item, 0);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(empty.TotalItemsPopped(), 0u);
}

TEST(TqvThreadedQueueTest, ShutDownFreesBlockedThreadsAtOnceAndRefusesPushes)
{
    TIntQueue empty(1);
    TIntQueue full(1);
    full.PushItem(1);
    // Both results start at a value the calls are not expected to return, so wrAbandoned must come
    // from the threads.
    std::atomic<TWaitResult> popResult{TWaitResult::wrError};
    std::atomic<TWaitResult> pushResult{TWaitResult::wrError};
    std::thread popper([&] {
        int item;
        popResult.store(empty.PopItem(item));
    });
    std::thread pusher([&] { pushResult = full.PushItem(2); });
    // both wait in their queue before it shuts down
    const auto waiting = [&] { return empty.WaitingThreads() == 1 && full.WaitingThreads() == 1; };
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!waiting() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // EXPECT, not ASSERT: leaving the test here would destroy joinable threads, which ends the
    // whole program.
    EXPECT_TRUE(waiting());
    empty.DoShutDown();
    full.DoShutDown();
    popper.join();
    pusher.join();
    EXPECT_EQ(popResult.load(), TWaitResult::wrAbandoned);
    EXPECT_EQ(pushResult.load(), TWaitResult::wrAbandoned);
    EXPECT_EQ(empty.WaitingThreads(), 0);
    EXPECT_EQ(full.WaitingThreads(), 0);

    // A shut-down queue still holding an item hands out nothing and stores
    // nothing; neither is reported as success.
    int size = 0;
    int item = 5;
    EXPECT_EQ(full.PopItem(size, item), TWaitResult::wrAbandoned);
    EXPECT_EQ(item, 0);
    // The item left behind still counts in the size, although PopItem and Contains no longer give
    // access to it.
    EXPECT_EQ(size, 1);
    EXPECT_EQ(full.PushItem(3, size), TWaitResult::wrAbandoned);
    EXPECT_EQ(full.PushUrgentItem(3, size), TWaitResult::wrAbandoned);
    EXPECT_EQ(size, 1);
    EXPECT_EQ(full.TotalItemsPushed(), 1u);
    EXPECT_FALSE(full.Contains(1));
}

TEST(TqvThreadedQueueTest, RemoveTakesTheFirstOrEveryEqualItemAndKeepsTheOrder)
{
    struct TCase {
        bool RemoveAll;
        std::vector<int> Left;
    };
    // From 2, 1, 2, 1, 3 the first case drops the leading 2 only, the second drops both.
    for (const TCase& c : {TCase{false, {1, 2, 1, 3}}, TCase{true, {1, 1, 3}}}) {
        TIntQueue queue(3, 0, 0, true);
        queue.PushItem(9); // the head wraps around once the first item goes
        queue.PopItem();
        for (int item : {2, 1, 2, 1, 3})
            queue.PushItem(item);
        queue.Remove(2, c.RemoveAll);
        EXPECT_EQ(Drain(queue), c.Left) << "remove all: " << c.RemoveAll;
    }
    TIntQueue queue(3);
    queue.PushItem(4);
    EXPECT_TRUE(queue.Contains(4));
    EXPECT_FALSE(queue.Contains(5));
    queue.Clear();
    EXPECT_EQ(queue.QueueSize(), 0);
    EXPECT_FALSE(queue.Contains(4));
}

TEST(TqvThreadedQueueTest, ItemsCompareByTheirEqualityNotByTheirBytes)
{
    // Two equal texts of different storage, and a record with padding.
    struct TItem {
        char Flag = 0;
        QString Text;
        bool operator==(const TItem& AOther) const { return Flag == AOther.Flag && Text == AOther.Text; }
    };
    TqvThreadedQueue<TItem> queue(4);
    QString text = QStringLiteral("task");
    // Reserving gives the text a buffer of its own, apart from the literal's static data, so the
    // two records differ in their bytes while operator== finds them equal.
    text.reserve(100);
    queue.PushItem({1, text});
    EXPECT_TRUE(queue.Contains({1, QStringLiteral("task")}));
    queue.Remove({1, QString::fromLatin1("task")}, false);
    EXPECT_EQ(queue.QueueSize(), 0);
}

TEST(TqvThreadedQueueTest, TwoThreadsPassEveryItemOnceInOrder)
{
    // Ten slots for 20000 items and no growth make the threads wait for each other; with endless
    // time-outs no push or pop gives up in between.
    TIntQueue queue(10, INFINITE, INFINITE, false);
    constexpr int count = 20000;
    std::vector<int> received;
    received.reserve(count);
    std::thread consumer([&] {
        for (int i = 0; i < count; ++i)
            received.push_back(queue.PopItem());
    });
    for (int i = 1; i <= count; ++i)
        queue.PushItem(i);
    // Only the consumer writes the vector, and it is read here only after the join.
    consumer.join();
    ASSERT_EQ(received.size(), static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(received[static_cast<size_t>(i)], i + 1);
    EXPECT_EQ(queue.TotalItemsPushed(), static_cast<uint32_t>(count));
    EXPECT_EQ(queue.TotalItemsPopped(), static_cast<uint32_t>(count));
}
