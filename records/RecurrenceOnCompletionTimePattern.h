#pragma once

// Tasks that repeat a time after their completion: the next due date is N
// days, weeks, months or years after the moment of completion, in the
// settings' calendar system and within its supported range.

#include "RecurrenceInfo.h"

// ADate moved into the supported range of the settings' calendar system (the
// first or the last supported day; compared by day); the null date without a
// calendar.
TDateTime ClampDateToCalendarRange(const IRecurrenceInfo& ARecurrenceInfo, TDateTime ADate);

class TRecurrenceOnCompletionTimePattern {
public:
    static TDateTime GetAdjustedRecurrenceStartDate(const IRecurrenceInfo& ARecurrenceInfo,
                                                    TDateTime ARecurrenceStartDate);
    // AFromDate (time of day kept) plus the frequency in the pattern's unit;
    // the latest supported date when that lies beyond; null for a single
    // occurrence or a frequency below 1.
    static TDateTime GetNextDueDate(const IRecurrenceInfo& ARecurrenceInfo, TDateTime AFromDate);
    // The ARecurrenceTimes-th date from AStartDate (the first is AStartDate);
    // null below 1.
    static TDateTime GetRecurrenceEndDateAfterTimes(const IRecurrenceInfo& ARecurrenceInfo, int32_t ARecurrenceTimes,
                                                    TDateTime AStartDate);

private:
    static TDateTime Step(const IRecurrenceInfo& ARecurrenceInfo, int64_t AUnits, TDateTime AFromDate);
};
