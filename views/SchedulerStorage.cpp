/*
 * Holds the entries in a vector addressed by index and passes changes through Changed, which runs
 * the callback at once or, inside an update, only sets a flag that the outermost EndUpdate
 * reports. Each BeginUpdate therefore needs its EndUpdate.
 */
#include "SchedulerStorage.h"

#include "qvDateUtils.h"

TSchedulerEntry& TSchedulerStorage::EditEntry(int AIndex)
{
    // The notice precedes the caller's writes through the returned reference; inside an update the
    // callback waits for EndUpdate and sees the new values.
    Changed();
    return FEntries.at(static_cast<size_t>(AIndex));
}

int TSchedulerStorage::Add(const TSchedulerEntry& AEntry)
{
    FEntries.push_back(AEntry);
    Changed();
    return Count() - 1;
}

int TSchedulerStorage::Add(TSchedulerEntry&& AEntry)
{
    FEntries.push_back(std::move(AEntry));
    Changed();
    return Count() - 1;
}

void TSchedulerStorage::Delete(int AIndex)
{
    FEntries.erase(FEntries.begin() + AIndex);
    Changed();
}

void TSchedulerStorage::Clear()
{
    if (FEntries.empty())
        return;
    FEntries.clear();
    Changed();
}

int TSchedulerStorage::IndexOf(const TSchedulerEntryKey& AKey) const
{
    // Among entries with equal keys the highest index wins.
    for (int i = Count() - 1; i >= 0; --i) {
        const TSchedulerEntryKey& key = FEntries[static_cast<size_t>(i)].Key;
        if (key.RecordID != AKey.RecordID || key.Kind != AKey.Kind)
            continue;
        if (key.IsRecurrence() != AKey.IsRecurrence())
            continue;
        // Only an occurrence has to match in scheduled time too; for other keys record and kind
        // decide.
        if (!AKey.IsRecurrence() || TDateUtils::SameDateTime(key.ScheduledTime, AKey.ScheduledTime))
            return i;
    }
    return -1;
}

void TSchedulerStorage::BeginUpdate()
{
    ++FUpdateCount;
}

void TSchedulerStorage::EndUpdate()
{
    if (FUpdateCount <= 0)
        return;
    // Two nested updates around three Adds make one call. The flag is cleared before the callback,
    // so an update the callback itself opens starts with nothing pending.
    if (--FUpdateCount == 0 && FChanged) {
        FChanged = false;
        if (FOnChanged)
            FOnChanged();
    }
}

void TSchedulerStorage::SetFilter(TFilterFunc AFilter)
{
    FFilter = std::move(AFilter);
    Changed();
}

std::vector<TSchedulerEntry> TSchedulerStorage::VisibleEntries() const
{
    if (!FFilter)
        return std::vector<TSchedulerEntry>(FEntries.begin(), FEntries.end());
    std::vector<TSchedulerEntry> result;
    result.reserve(FEntries.size());
    for (const TSchedulerEntry& entry : FEntries)
        if (FFilter(entry))
            result.push_back(entry);
    return result;
}

void TSchedulerStorage::SetResources(QList<TSchedulerStorageResource> AResources)
{
    FResources = std::move(AResources);
    Changed();
}

void TSchedulerStorage::Changed()
{
    if (FUpdateCount > 0) {
        FChanged = true;
        return;
    }
    if (FOnChanged)
        FOnChanged();
}
