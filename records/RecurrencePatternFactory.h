#pragma once

// The pattern object for recurrence settings, and what is asked of the
// pattern the settings choose.

#include "RecurrencePattern.h"

#include <memory>

class TRecurrencePatternFactory {
public:
    // A new pattern over the settings, which must outlive it; null for a
    // single occurrence and for a value that is no pattern.
    static std::unique_ptr<TRecurrencePatternBase> CreateRecurrencePattern(const IRecurrenceInfo& ARecurrenceInfo);
    // The date of the ATimes-th occurrence of the series from its start date:
    // the end date of a series ending after ATimes occurrences (counted from
    // completion to completion when AOnCompletionTime). NullDateTime when the
    // settings make no series.
    static TDateTime GetRecurrenceEndDateAfterTimes(const IRecurrenceInfo& ARecurrenceInfo, int32_t ATimes,
                                                    bool AOnCompletionTime = false);
};
