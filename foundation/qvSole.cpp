#include "qvSole.h"

#include <algorithm>
#include <utility>

namespace {

std::recursive_mutex& SoleLock()
{
    static std::recursive_mutex lock;
    return lock;
}

struct TSoleEntry {
    void* Holder;
    TSoleRegistry::TFreeProc Free;
};

// The tracked holders, oldest first. Guarded by its own mutex, since a locked
// Sole may create an instance on any thread.
struct TSoleList {
    std::mutex Mutex;
    std::vector<TSoleEntry> Entries;

    ~TSoleList()
    {
        // Program end without an explicit FreeAll: free what is left.
        TSoleRegistry::FreeAll();
    }
};

TSoleList& SoleList()
{
    static TSoleList list;
    return list;
}

} // namespace

void RunUnderSoleLock(const std::function<void()>& AProc)
{
    std::lock_guard<std::recursive_mutex> guard(SoleLock());
    AProc();
}

void TSoleRegistry::Track(void* AHolder, TFreeProc AFree)
{
    TSoleList& list = SoleList();
    std::lock_guard<std::mutex> guard(list.Mutex);
    list.Entries.push_back({AHolder, AFree});
}

void TSoleRegistry::Untrack(void* AHolder)
{
    TSoleList& list = SoleList();
    std::lock_guard<std::mutex> guard(list.Mutex);
    auto& e = list.Entries;
    e.erase(std::remove_if(e.begin(), e.end(), [AHolder](const TSoleEntry& x) { return x.Holder == AHolder; }),
            e.end());
}

void TSoleRegistry::FreeAll()
{
    TSoleList& list = SoleList();
    for (;;) {
        TSoleEntry entry{};
        {
            std::lock_guard<std::mutex> guard(list.Mutex);
            if (list.Entries.empty())
                return;
            entry = list.Entries.back();
        }
        // Free() untracks the holder; a destructor may create or free other singletons.
        entry.Free(entry.Holder);
        Untrack(entry.Holder);
    }
}
