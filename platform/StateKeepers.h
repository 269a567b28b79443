#pragma once

// Process-wide state that can be saved and put back as a whole: registries,
// hooks set from outside and the singletons. A unit that keeps such state
// registers a keeper when the state is first made; the test programs save
// before each test and put everything back after it, so no test leaves state
// behind for the next one.

#include <functional>

class TStateKeepers {
public:
    // Answers a procedure that puts the state back as it is at the moment of the call.
    using TRestore = std::function<void()>;
    using TKeeper = std::function<TRestore()>;

    // Registers a keeper. While a save is open, the state of this moment is
    // taken into it, so a state first made inside a save is put back too.
    static void Register(TKeeper AKeeper);
    // Opens a save of every registered state. Saves nest.
    static void Save();
    // Puts back what the innermost open save took, the last registered state
    // first, and closes that save. Nothing happens without an open save.
    static void Restore();
    // The number of open saves.
    static int OpenSaves();
};

// Keeps a copyable value (a static of its unit): a copy is saved and assigned
// back. Answers true, so that a unit can write
//     static T value;
//     [[maybe_unused]] static const bool kept = KeepState(value);
template <class T> bool KeepState(T& AValue)
{
    TStateKeepers::Register(
        [&AValue]() -> TStateKeepers::TRestore { return [&AValue, saved = AValue]() { AValue = saved; }; });
    return true;
}
