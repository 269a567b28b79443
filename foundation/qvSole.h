#pragma once

// Singletons, the sole lock and objects that implement interfaces without
// reference counting.
//
// A singleton class publishes `static T* Sole(bool ACreate = true)` backed by a
// TSoleHolder<T> (a static: it lives as long as the program). The instance is
// made on first use and freed at program end (TSoleRegistry::FreeAll, which
// every main calls before it returns), in reverse order of creation. A process
// that ends through exit() without it leaves its singletons to the system:
// nothing is freed among statics that have already ended. A base class whose
// concrete class a later unit chooses also publishes `RegisterSoleClass`.
//
// Singletons and class choices are kept state (StateKeepers.h): putting a save
// back frees the instances made since, the last made first (except where one
// replaces an instance that existed at the save and was freed meanwhile), and
// returns each holder to the class it had.

#include "StateKeepers.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

// Runs AProc under the one process-wide lock. The lock is re-entrant for the
// thread that holds it and is released when AProc raises.
void RunUnderSoleLock(const std::function<void()>& AProc);

// Keeps the freeing steps of the singletons in the order they were created.
class TSoleRegistry {
public:
    using TFreeProc = void (*)(void* AHolder);
    // Remembers that a holder made its instance.
    static void Track(void* AHolder, TFreeProc AFree);
    // Forgets a holder whose instance was freed early.
    static void Untrack(void* AHolder);
    // Frees every live singleton, the last created first. Called by main at
    // program end and by tests that need a clean slate.
    static void FreeAll();
};

template <class T> class TSoleHolder {
public:
    using TFactory = std::function<T*()>;

    TSoleHolder() = default;
    explicit TSoleHolder(TFactory AFactory) : FFactory(std::move(AFactory)) {}
    TSoleHolder(const TSoleHolder&) = delete;
    TSoleHolder& operator=(const TSoleHolder&) = delete;

    // The common form: creates the instance when none exists and ACreate is true;
    // answers nullptr when none exists and ACreate is false. A constructor that
    // raises leaves the holder empty, and the next call tries again.
    T* Get(bool ACreate)
    {
        if (!FInstance && ACreate)
            Create();
        return FInstance;
    }

    // The locked form: the test for an instance and its creation happen inside
    // the sole lock, so two threads never create two instances.
    T* GetUnderLock(bool ACreate)
    {
        if (ACreate)
            RunUnderSoleLock([this] {
                if (!FInstance)
                    Create();
            });
        return FInstance;
    }

    // Frees the current instance (also when the same class is registered again)
    // and makes later instances with AFactory.
    void RegisterClass(TFactory AFactory)
    {
        KeepClassChoice();
        Free();
        FFactory = std::move(AFactory);
        ++FClassChoice;
    }

    bool HasFactory() const { return static_cast<bool>(FFactory); }

    // Takes the instance out of the holder first, then frees it, so that a late
    // Sole(false) answers nullptr instead of a freed object.
    void Free()
    {
        T* instance = FInstance;
        FInstance = nullptr;
        if (instance) {
            TSoleRegistry::Untrack(this);
            delete instance;
        }
    }

private:
    void Create()
    {
        T* instance = FFactory ? FFactory() : MakeDefault();
        if (!instance)
            return;
        FInstance = instance;
        TSoleRegistry::Track(this, [](void* AHolder) { static_cast<TSoleHolder*>(AHolder)->Free(); });
    }

    // From its first class choice on, the holder's class is kept state.
    void KeepClassChoice()
    {
        if (FClassKept)
            return;
        FClassKept = true;
        TStateKeepers::Register([this]() -> TStateKeepers::TRestore {
            return [this, factory = FFactory, choice = FClassChoice]() {
                if (FClassChoice == choice)
                    return;
                Free();
                FFactory = factory;
                FClassChoice = choice;
            };
        });
    }

    static T* MakeDefault()
    {
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            return new T();
        else
            return nullptr;
    }

    T* FInstance = nullptr;
    TFactory FFactory;
    uint64_t FClassChoice = 0;
    bool FClassKept = false;
};

// The base of objects that implement interfaces but live by their owner, not by
// reference counts. Interfaces are plain abstract classes; asking an object for
// an interface is a dynamic cast that answers nullptr when it has none.
class TNoRefInterfacedObject {
public:
    virtual ~TNoRefInterfacedObject() = default;

    template <class I> I* QueryInterface() { return dynamic_cast<I*>(this); }

    template <class I> bool Supports() const { return dynamic_cast<const I*>(this) != nullptr; }
};
