#pragma once

// What the event and task editors read from their own controls.

#include "EventTaskUtils.h"

#include <functional>

class TCalendarArithmetic;
class TqvDateEditBase;

class TEventTaskUtilsUI : public TEventTaskUtils {
public:
    // The date of a date editor, accepted when it lies in the calendar
    // system's supported range (by day, both ends included). An empty editor
    // gives the null date-time (NullDateTime) when AAllowNull is set and is
    // not accepted otherwise. A date that is not accepted gives ADefaultDate;
    // with ACheckError set AErrorProc is called first (it is expected to
    // report and abort).
    static TDateTime GetDateFromCtrl(const TqvDateEditBase& AEditCtrl, TDateTime ADefaultDate, bool AAllowNull,
                                     const TCalendarArithmetic& ACalendarArithmetic, bool ACheckError,
                                     const std::function<void()>& AErrorProc);
};
