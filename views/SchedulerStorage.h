#pragma once

// The scheduler's own in-memory storage: plain entries (never a recurring
// pattern), the resources the view pages through, a filter that decides which
// entries the view shows, and batched updates that tell the view once.
// No widgets: the calendar page hands VisibleEntries() to its scheduler view
// whenever Changed runs.

#include "LargePages.h"
#include "SchedulerLayout.h"
#include "ScopeGuards.h"

#include <QList>
#include <QString>

#include <functional>
#include <vector>

// A resource of the storage: its id (a user key) and the name it shows.
struct TSchedulerStorageResource {
    int32_t ID = SchedulerNullKey;
    QString Name;
    bool operator==(const TSchedulerStorageResource&) const = default;
};

// The storage's entries. A calendar window of a large file holds a million
// entries and more, filled at once: their block lies on large pages.
using TSchedulerEntries = std::vector<TSchedulerEntry, TLargePageAllocator<TSchedulerEntry>>;

class TSchedulerStorage {
public:
    // Whether the view shows an entry.
    using TFilterFunc = std::function<bool(const TSchedulerEntry&)>;
    // Called at the end of the outermost update that changed something, and
    // after every change made outside an update.
    using TChangedFunc = std::function<void()>;

    TSchedulerStorage() = default;
    TSchedulerStorage(const TSchedulerStorage&) = delete;
    TSchedulerStorage& operator=(const TSchedulerStorage&) = delete;

    int Count() const { return static_cast<int>(FEntries.size()); }
    const TSchedulerEntry& Entry(int AIndex) const { return FEntries.at(static_cast<size_t>(AIndex)); }
    TSchedulerEntry& EditEntry(int AIndex);
    const TSchedulerEntries& Entries() const { return FEntries; }
    // Adds an entry; answers its index.
    int Add(const TSchedulerEntry& AEntry);
    int Add(TSchedulerEntry&& AEntry);
    // Makes room for ACount entries in all without moving them again.
    void Reserve(size_t ACount) { FEntries.reserve(ACount); }
    void Delete(int AIndex);
    void Clear();
    // The index of the entry with the key (scheduled times compared to the
    // millisecond); -1 when none. Searches from the last entry to the first.
    int IndexOf(const TSchedulerEntryKey& AKey) const;

    void BeginUpdate();
    // Ends an update; ends it also when the changed callback raises.
    void EndUpdate();
    bool Updating() const { return FUpdateCount > 0; }

    const TFilterFunc& Filter() const { return FFilter; }
    void SetFilter(TFilterFunc AFilter);
    // The entries the filter accepts, in storage order.
    std::vector<TSchedulerEntry> VisibleEntries() const;

    const QList<TSchedulerStorageResource>& Resources() const { return FResources; }
    void SetResources(QList<TSchedulerStorageResource> AResources);

    void SetOnChanged(TChangedFunc AFunc) { FOnChanged = std::move(AFunc); }

private:
    void Changed();

    TSchedulerEntries FEntries;
    QList<TSchedulerStorageResource> FResources;
    TFilterFunc FFilter;
    TChangedFunc FOnChanged;
    int FUpdateCount = 0;
    bool FChanged = false;
};

// A storage's changes told once for a scope: BeginUpdate when made, EndUpdate
// when the scope is left (ScopeGuards.h).
class TSchedulerStorageUpdate
    : public TScopedPair<TSchedulerStorage, &TSchedulerStorage::BeginUpdate, &TSchedulerStorage::EndUpdate> {
public:
    explicit TSchedulerStorageUpdate(TSchedulerStorage& AStorage)
        : TScopedPair(AStorage, "ending the update of the scheduler's entries")
    {
    }
};
