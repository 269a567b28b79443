#pragma once

// Values that event and task records, their editors and lists share.

#include "RecurrenceTypes.h"
#include "qvStrUtils.h"

#include <QList>
#include <QString>

#include <cstdint>

// A festival of a calendar row: the festival's identifier in its calendar
// system and the key of the row. In list controls it travels as one 64-bit
// value (see ToInt64).
struct TFestivalInfo {
    int32_t FestivalIdentifier = 0;
    int32_t CalendarID = 0;

    bool operator==(const TFestivalInfo&) const = default;

    // Low 32 bits the festival identifier, high 32 bits the calendar key.
    int64_t ToInt64() const
    {
        return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(CalendarID)) << 32) |
                                    static_cast<uint32_t>(FestivalIdentifier));
    }
    static TFestivalInfo FromInt64(int64_t AValue)
    {
        const auto bits = static_cast<uint64_t>(AValue);
        return {static_cast<int32_t>(static_cast<uint32_t>(bits & 0xFFFFFFFFu)),
                static_cast<int32_t>(static_cast<uint32_t>(bits >> 32))};
    }
};
using TFestivalInfoDynArray = QList<TFestivalInfo>;

// Declared in EventTaskTypes.h (not included here: the options declare some
// of its names too).
enum class TTimeUnit;

// Which form of a time unit's name.
enum class TSingularOrPluralKind { spkSingular, spkPlural, spkSingularOrPlural };

class TEventTaskUtils {
public:
    // Weekly series count in weeks, monthly in months, yearly in years, every
    // other pattern in days.
    static TTimeUnit RecurrencePatternToTimeUnit(TRecurrencePattern ARecurrencePattern);
    static TRecurrencePattern TimeUnitToRecurrencePattern(TTimeUnit ATimeUnit);
    // The unit's name in the current language, in the case asked for; empty
    // for a value that is no unit.
    static QString GetDescriptionOfTimeUnit(TTimeUnit ATimeUnit, TSingularOrPluralKind ASingularOrPluralKind,
                                            TStrCaseKind ACaseKind);
};
