/*
 * Holds one replaceable provider and asks it for the store on each call, so nothing is cached
 * here. The year limits come from converting the store's earliest or latest date.
 */
#include "qvCalendarStore.h"

#include "StateKeepers.h"

namespace {

TqvCalendarStoreProvider& Provider()
{
    static TqvCalendarStoreProvider provider;
    [[maybe_unused]] static const bool kept = KeepState(provider);
    return provider;
}

// AStore must not be nullptr, which GetCalendarStore() may answer; month and day are dropped.
int32_t YearOf(IqvCalendarStore* AStore, int32_t ACalendarID, TDateTime ADate)
{
    int32_t year = 0;
    int32_t month = 0;
    int32_t day = 0;
    AStore->FromGregorian(ACalendarID, ADate, year, month, day);
    return year;
}

} // namespace

void SetCalendarStoreProvider(TqvCalendarStoreProvider AProvider)
{
    Provider() = std::move(AProvider);
}

IqvCalendarStore* GetCalendarStore()
{
    return Provider() ? Provider()() : nullptr;
}

int32_t SupportsMinYear(IqvCalendarStore* AStore, int32_t ACalendarID)
{
    return YearOf(AStore, ACalendarID, AStore->GetMinDate(ACalendarID));
}

int32_t SupportsMaxYear(IqvCalendarStore* AStore, int32_t ACalendarID)
{
    return YearOf(AStore, ACalendarID, AStore->GetMaxDate(ACalendarID));
}
