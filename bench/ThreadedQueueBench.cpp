// bench-libs: exchange
//
// One million items pushed by one thread and popped by another, through
// TqvThreadedQueue and through a bare std::deque under a mutex and a
// condition variable. Twice: with room for every item (the queue made deep
// enough, the deque unbounded), and held to ten items (the queue without
// growth, the deque with a second condition variable for the pusher).

#include "BenchMain.h"
#include "qvThreadedQueue.h"

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

constexpr int Count = 1000000;

// The bare form: a deque, a mutex and condition variables.
class TBareQueue {
public:
    explicit TBareQueue(size_t ALimit) : FLimit(ALimit) {}
    void Push(int AItem)
    {
        {
            std::unique_lock<std::mutex> lock(FLock);
            if (FLimit != 0)
                FNotFull.wait(lock, [this] { return FItems.size() < FLimit; });
            FItems.push_back(AItem);
        }
        FNotEmpty.notify_one();
    }
    int Pop()
    {
        int item;
        {
            std::unique_lock<std::mutex> lock(FLock);
            FNotEmpty.wait(lock, [this] { return !FItems.empty(); });
            item = FItems.front();
            FItems.pop_front();
        }
        if (FLimit != 0)
            FNotFull.notify_one();
        return item;
    }

private:
    const size_t FLimit;
    std::mutex FLock;
    std::condition_variable FNotEmpty;
    std::condition_variable FNotFull;
    std::deque<int> FItems;
};

template <class TPush, class TPop> void PassAcross(benchmark::State& AState, TPush APush, TPop APop)
{
    long long sum = 0;
    std::thread consumer([&] {
        for (int i = 0; i < Count; ++i)
            sum += APop();
    });
    for (int i = 0; i < Count; ++i)
        APush(i);
    consumer.join();
    if (sum != static_cast<long long>(Count) * (Count - 1) / 2)
        AState.SkipWithError("items lost");
}

void BM_ThreadedQueue(benchmark::State& AState)
{
    for (auto _ : AState) {
        TqvThreadedQueue<int> queue(Count);
        PassAcross(
            AState, [&](int AItem) { queue.PushItem(AItem); }, [&] { return queue.PopItem(); });
    }
    AState.SetItemsProcessed(AState.iterations() * Count);
}

void BM_BareDeque(benchmark::State& AState)
{
    for (auto _ : AState) {
        TBareQueue queue(0);
        PassAcross(
            AState, [&](int AItem) { queue.Push(AItem); }, [&] { return queue.Pop(); });
    }
    AState.SetItemsProcessed(AState.iterations() * Count);
}

void BM_ThreadedQueueOfTen(benchmark::State& AState)
{
    for (auto _ : AState) {
        TqvThreadedQueue<int> queue(10);
        PassAcross(
            AState, [&](int AItem) { queue.PushItem(AItem); }, [&] { return queue.PopItem(); });
    }
    AState.SetItemsProcessed(AState.iterations() * Count);
}

void BM_BareDequeOfTen(benchmark::State& AState)
{
    for (auto _ : AState) {
        TBareQueue queue(10);
        PassAcross(
            AState, [&](int AItem) { queue.Push(AItem); }, [&] { return queue.Pop(); });
    }
    AState.SetItemsProcessed(AState.iterations() * Count);
}

} // namespace

BENCHMARK(BM_ThreadedQueue)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareDeque)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ThreadedQueueOfTen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareDequeOfTen)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return RunBenchProgram(argc, argv, TBenchApplication::None);
}
