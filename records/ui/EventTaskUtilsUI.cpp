#include "EventTaskUtilsUI.h"

#include "CalendarArithmetic.h"
#include "qvDateEdit.h"

TDateTime TEventTaskUtilsUI::GetDateFromCtrl(const TqvDateEditBase& AEditCtrl, TDateTime ADefaultDate, bool AAllowNull,
                                             const TCalendarArithmetic& ACalendarArithmetic, bool ACheckError,
                                             const std::function<void()>& AErrorProc)
{
    if (AEditCtrl.DateIsNull()) {
        // The editor's empty value lies far before every calendar's range: an
        // allowed empty date is the stored null, never that value.
        if (AAllowNull)
            return NullDateTime;
    } else if (ACalendarArithmetic.InRange(AEditCtrl.Date())) {
        return AEditCtrl.Date();
    }
    if (ACheckError && AErrorProc)
        AErrorProc();
    return ADefaultDate;
}
