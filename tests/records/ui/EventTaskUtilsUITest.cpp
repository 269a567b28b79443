// Reading the date of the editors' date controls for events and tasks.

#include "DateTimeCore.h"
#include "EventTaskUtilsUI.h"
#include "Exception.h"
#include "GregorianCalendar.h"
#include "LunarCalendar.h"
#include "qvDateEdit.h"

#include <gtest/gtest.h>

namespace {

constexpr TDateTime DefaultDate = 40000.0;

struct TDateCase {
    const char* Name;
    const TCalendarArithmetic* Calendar;
    TDateTime Date; // qvNullDate: the editor is empty
    bool AllowNull;
    TDateTime Expected;
};

TEST(EventTaskUtilsUI, TheDateOfTheEditorCountsInsideTheCalendarsRangeOrWhenEmptyIsAllowed)
{
    const TGregorianCalendar gregorian;
    const TLunarCalendar lunar;
    const TDateTime lunarMin = lunar.SupportsMinDate();
    const TDateTime lunarMax = lunar.SupportsMaxDate();
    ASSERT_LT(gregorian.SupportsMinDate(), lunarMin - 1);
    const TDateTime day = EncodeDate(2024, 3, 5);

    const TDateCase cases[] = {
        {"a date", &gregorian, day, false, day},
        {"a date with its time", &gregorian, day + 0.75, false, day + 0.75},
        {"the first lunar day", &lunar, lunarMin, false, lunarMin},
        {"the last lunar day", &lunar, lunarMax, false, lunarMax},
        {"before the lunar range", &lunar, lunarMin - 1, true, DefaultDate},
        {"after the lunar range", &lunar, lunarMax + 1, false, DefaultDate},
        {"before the lunar range, Gregorian", &gregorian, lunarMin - 1, false, lunarMin - 1},
        {"empty, not allowed", &gregorian, qvNullDate, false, DefaultDate},
        {"empty, allowed", &gregorian, qvNullDate, true, NullDateTime},
    };
    for (const TDateCase& c : cases) {
        TqvDateEdit editor;
        editor.SetDate(c.Date);
        ASSERT_EQ(editor.Date(), c.Date) << c.Name;
        const bool accepted = c.Expected != DefaultDate;
        for (bool checkError : {false, true}) {
            int errors = 0;
            const TDateTime result = TEventTaskUtilsUI::GetDateFromCtrl(editor, DefaultDate, c.AllowNull, *c.Calendar,
                                                                        checkError, [&errors] { ++errors; });
            EXPECT_EQ(result, c.Expected) << c.Name << ", check " << checkError;
            EXPECT_EQ(errors, checkError && !accepted ? 1 : 0) << c.Name << ", check " << checkError;
        }
    }
}

TEST(EventTaskUtilsUI, AnErrorProcedureThatAbortsEndsTheRead)
{
    const TLunarCalendar lunar;
    TqvDateEdit editor;
    editor.SetDate(lunar.SupportsMaxDate() + 10);
    EXPECT_THROW(TEventTaskUtilsUI::GetDateFromCtrl(editor, DefaultDate, false, lunar, true,
                                                    [] { throw EAbort(QStringLiteral("Operation aborted")); }),
                 EAbort);
}

} // namespace
