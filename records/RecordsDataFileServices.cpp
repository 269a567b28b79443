#include "RecordsDataFileServices.h"

#include "GregorianCalendar.h"
#include "LunarCalendar.h"

int32_t TRecordsCalendarArithmetic::YearsBetween(TXoCalendarSystem ACalendar, TDateTime ADate1, TDateTime ADate2)
{
    if (ACalendar == TXoCalendarSystem::csGregorian)
        return TGregorianCalendar().YearsBetween(ADate1, ADate2);
    return TLunarCalendar().YearsBetween(ADate1, ADate2);
}

void TRecordsCalendarArithmetic::Install()
{
    TXoDBFileServices::SetCalendarArithmetic(std::make_shared<TRecordsCalendarArithmetic>());
}

void TRecordsCalendarArithmetic::Uninstall()
{
    TXoDBFileServices::SetCalendarArithmetic(nullptr);
}
