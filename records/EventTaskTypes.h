#pragma once

// The vocabulary that events and tasks share: kinds of record, time units,
// reminder kinds, label types and task states, stored as their ordinals; the
// festivals of calendar rows; and the built-in labels that every data file
// starts with.

#include "Graphics.h"
#include "OptionTypes.h"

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

enum class TEventOrTaskType { eottNone, eottEvent, eottTask };

enum class TTimeUnit { tuMinute, tuHour, tuDay, tuWeek, tuMonth, tuYear };

// How the reminder rows of a record must change at its next save.
enum class TReminderRecordsOperationKind {
    rrokNone,
    rrokInsert,
    rrokDelete,
    rrokReInsert,
    rrokModify,
    rrokInsertOtherUsers,
    rrokDeleteOtherUsers,
    rrokModifyAttendees
};

// TRemindType: the options declare it (OptionTypes.h).

enum class TAnniversaryType { atNone, atBirthday, atAnniversary };

enum class TEventLabelType {
    eltNone,
    eltImportant,
    eltBusiness,
    eltPersonal,
    eltVacation,
    eltMustAttend,
    eltTravelRequired,
    eltNeedsPreparation,
    eltBirthday,
    eltAnniversary,
    eltPhoneCall,
    eltHoliday
};

enum class TTaskLabelType {
    tltNone,
    tltReserved1,
    tltReserved2,
    tltReserved3,
    tltReserved4,
    tltReserved5,
    tltReserved6,
    tltReserved7,
    tltReserved8,
    tltReserved9,
    tltReserved10,
    tltReserved11
};

enum class TTaskState { tsNotStarted, tsInProgress, tsCompleted, tsAwaiting, tsPostponed };

// 0..100.
using TCompletionPercent = int32_t;

// Whether the value, read as a signed byte, is a task state (0..4).
bool IsValidTaskState(int32_t AState);

// ---- Labels ---------------------------------------------------------------------------------------

// The stored colour of a label without a colour of its own.
constexpr TColor NoLabelColor = clDefault;
// The stored type of a label the user made.
constexpr int32_t UserDefinedLabelType = -1;
// The built-in labels of each kind, one per label type (0..11); label keys
// above them up to LastLabelKey are spare slots of a new file.
constexpr int32_t BuiltInLabelCount = 12;
constexpr int32_t LastLabelKey = 50;

// A built-in label: its key (the type + 1) and its colour.
struct TBuiltInLabel {
    int32_t Key;
    TColor Color;
};

// The built-in event (task) label of a type; both kinds have the same keys and
// colours. A value that is no label type gives {NullID, NoLabelColor}.
TBuiltInLabel BuiltInEventLabel(int32_t AEventLabelType);
TBuiltInLabel BuiltInTaskLabel(int32_t ATaskLabelType);

// The names of the label types in the current language: the event label
// types' own names (an empty text for a value that is none); "None" for the
// task type 0 and "Custom <n>" for any other number.
QString EventLabelTypeName(int32_t AEventLabelType);
QString TaskLabelTypeName(int32_t ATaskLabelType);
