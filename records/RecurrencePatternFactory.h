#pragma once

// The pattern object for recurrence settings.

#include "RecurrencePattern.h"

#include <memory>

class TRecurrencePatternFactory {
public:
    // A new pattern over the settings, which must outlive it; null for a
    // single occurrence and for a value that is no pattern.
    static std::unique_ptr<TRecurrencePatternBase> CreateRecurrencePattern(const IRecurrenceInfo& ARecurrenceInfo);
};
