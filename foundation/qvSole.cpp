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
    uint64_t Serial; // counts the instances made, so later ones have larger numbers
};

// The tracked holders, oldest first. Guarded by its own mutex, since a locked
// Sole may create an instance on any thread.
struct TSoleList {
    std::mutex Mutex;
    std::vector<TSoleEntry> Entries;
    uint64_t LastSerial = 0;
};

// Frees the instances made after the one numbered ALastSerial, the last made
// first (a destructor may make or free other singletons). An instance of a
// holder that had one at the save is kept: it stands in for the one freed
// meanwhile, which cannot come back, so that singleton still exists.
void FreeMadeAfter(TSoleList& AList, uint64_t ALastSerial, const std::vector<void*>& AHoldersThen)
{
    for (;;) {
        TSoleEntry entry{};
        bool found = false;
        {
            std::lock_guard<std::mutex> guard(AList.Mutex);
            for (auto it = AList.Entries.rbegin(); it != AList.Entries.rend() && !found; ++it) {
                if (it->Serial > ALastSerial &&
                    std::find(AHoldersThen.begin(), AHoldersThen.end(), it->Holder) == AHoldersThen.end()) {
                    entry = *it;
                    found = true;
                }
            }
        }
        if (!found)
            return;
        entry.Free(entry.Holder);
        TSoleRegistry::Untrack(entry.Holder);
    }
}

bool KeepSingletons(TSoleList& AList)
{
    TStateKeepers::Register([&AList]() -> TStateKeepers::TRestore {
        uint64_t lastSerial = 0;
        std::vector<void*> holders;
        {
            std::lock_guard<std::mutex> guard(AList.Mutex);
            lastSerial = AList.LastSerial;
            for (const TSoleEntry& entry : AList.Entries)
                holders.push_back(entry.Holder);
        }
        return [&AList, lastSerial, holders]() { FreeMadeAfter(AList, lastSerial, holders); };
    });
    return true;
}

TSoleList& SoleList()
{
    // Never destroyed, and so never freeing anything at exit: when a process
    // ends through exit() before FreeAll (a library that gives up, as the
    // platform does when the display goes away), the statics made after the
    // list have already ended by the time its end would run, and a singleton
    // freed then would call into them. What such an exit leaves is left to
    // the system.
    static TSoleList& list = *new TSoleList;
    [[maybe_unused]] static const bool kept = KeepSingletons(list);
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
    list.Entries.push_back({AHolder, AFree, ++list.LastSerial});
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
