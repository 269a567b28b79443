#pragma once

#include "DateTimeCore.h"
#include "qvDateUtils.h"
#include "qvTypes.h"

#include <QString>

class QAbstractSpinBox;
class QComboBox;

// Conversions for the editors and the scheduler: day numbers, spin edits,
// the editors' null dates and lists of recent entries.
class TcxUtils {
public:
    // Day 1 (Monday) to 7 (Sunday) as the scheduler counts: Monday 1 ...
    // Saturday 6, Sunday 0.
    static int GetCxDay(int ADay);
    // The scheduler's day set (bit n = scheduler day n) of the days 1 to 7 in ADaysOfWeek.
    static uint8_t GetCxDays(TDaysOfWeek ADaysOfWeek);
    // The scheduler's first-week value of the same position (0 to 3).
    static int GetCxFirstWeekOfYear(TFirstWeekOfYear AFirstWeekOfYear);
    // Day 1 (Monday) to 7 (Sunday) in the start-of-week order (0 = system,
    // 1 = Sunday ... 7 = Saturday): Monday 2 ... Saturday 7, Sunday 1.
    static int GetCxStartOfWeek(int ADay);
    // A spin edit's minimum and maximum, the fraction dropped.
    static int GetMinValue(const QAbstractSpinBox* ASpinEdit);
    static int GetMaxValue(const QAbstractSpinBox* ASpinEdit);
    // Its value as an integer, kept between minimum and maximum.
    static int GetValue(const QAbstractSpinBox* ASpinEdit);
    // The editors' empty date.
    static bool IsCxNullDate(TDateTime ADate) { return ADate == -700000.0; }
    static bool IsCxInvalidDate(TDateTime ADate) { return ADate == -699999.0; }
    // Sets the text of an editable combo box; a new non-empty text joins its items.
    static void SetTextForMRUEdit(QComboBox* AEdit, const QString& AText);
};
