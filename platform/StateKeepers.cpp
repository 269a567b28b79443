#include "StateKeepers.h"

#include <mutex>
#include <utility>
#include <vector>

namespace {

struct TKeepers {
    std::mutex Mutex;
    std::vector<TStateKeepers::TKeeper> Keepers;
    // Per open save, the procedures that put back what it took, in registration order.
    std::vector<std::vector<TStateKeepers::TRestore>> Saves;
};

TKeepers& Keepers()
{
    static TKeepers keepers;
    return keepers;
}

} // namespace

void TStateKeepers::Register(TKeeper AKeeper)
{
    TKeepers& keepers = Keepers();
    size_t openSaves = 0;
    {
        std::lock_guard<std::mutex> lock(keepers.Mutex);
        keepers.Keepers.push_back(AKeeper);
        openSaves = keepers.Saves.size();
    }
    if (openSaves == 0)
        return;
    // The keeper reads its state outside the lock: it may take locks of its own.
    TRestore restore = AKeeper();
    std::lock_guard<std::mutex> lock(keepers.Mutex);
    for (std::vector<TRestore>& save : keepers.Saves)
        save.push_back(restore);
}

void TStateKeepers::Save()
{
    TKeepers& keepers = Keepers();
    std::vector<TKeeper> current;
    {
        std::lock_guard<std::mutex> lock(keepers.Mutex);
        current = keepers.Keepers;
    }
    std::vector<TRestore> save;
    save.reserve(current.size());
    for (const TKeeper& keeper : current)
        save.push_back(keeper());
    std::lock_guard<std::mutex> lock(keepers.Mutex);
    keepers.Saves.push_back(std::move(save));
}

void TStateKeepers::Restore()
{
    TKeepers& keepers = Keepers();
    std::vector<TRestore> save;
    {
        std::lock_guard<std::mutex> lock(keepers.Mutex);
        if (keepers.Saves.empty())
            return;
        save = std::move(keepers.Saves.back());
        keepers.Saves.pop_back();
    }
    // Putting a state back may make or free others (a singleton's destructor):
    // those register into no save any more, and the order is the reverse of
    // registration, so later states that may use earlier ones go first.
    for (auto it = save.rbegin(); it != save.rend(); ++it)
        (*it)();
}

int TStateKeepers::OpenSaves()
{
    TKeepers& keepers = Keepers();
    std::lock_guard<std::mutex> lock(keepers.Mutex);
    return static_cast<int>(keepers.Saves.size());
}
