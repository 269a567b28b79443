#include "MonthlyAnnuallyRecurrenceBase.h"

#include "CalendarArithmetic.h"
#include "DateHelper.h"
#include "qvDateUtils.h"

namespace {

// More periods than any calendar's supported range holds.
constexpr int64_t MaxPeriodStep = 200000;

} // namespace

const TCalendarArithmetic* TMonthlyAnnuallyRecurrenceBase::Calendar() const
{
    return RecurrenceInfo().GetCalendarArithmetic();
}

bool TMonthlyAnnuallyRecurrenceBase::IsValidPattern() const
{
    if (Calendar() == nullptr)
        return false;
    switch (GetSubPattern()) {
    case 0:
    case 1:
    case 6:
    case 7:
        return true;
    case 2:
    case 3:
        return !RecurrenceInfo().GetWorkdays().IsEmpty();
    case 4:
    case 5:
        return !GetWorkends().IsEmpty();
    default:
        return false;
    }
}

bool TMonthlyAnnuallyRecurrenceBase::DoIsADueDate(TDateTime ADate) const
{
    switch (GetSubPattern()) {
    case 0:
    case 1:
    case 6:
        return true;
    case 2:
    case 3:
        return TCalendarUtils::DayOfWeekIs(ADate, RecurrenceInfo().GetWorkdays());
    case 4:
    case 5:
        return TCalendarUtils::DayOfWeekIs(ADate, GetWorkends());
    case 7:
        return TDateHelper::GetIsLastWeekdayOfMonth(
            Calendar(), TCalendarUtils::GetDayOfWeek(RecurrenceInfo().GetRecurrenceStartDate()), ADate);
    default:
        return false;
    }
}

TDateTime TMonthlyAnnuallyRecurrenceBase::AlignPeriod(TDateTime APeriodDate, TDateTime /*AFirstDueDate*/) const
{
    return APeriodDate;
}

TDateTime TMonthlyAnnuallyRecurrenceBase::GetDueDateInPeriod(TDateTime APeriodDate, TDateTime AFirstDueDate) const
{
    if (TDateUtils::InvalidDate(APeriodDate))
        return NullDateTime;
    const TCalendarArithmetic* calendar = Calendar();
    const TDateHelper period(calendar, APeriodDate);
    const TDateHelper first(calendar, AFirstDueDate);
    const TDaysOfWeek workdays = RecurrenceInfo().GetWorkdays();
    const TDaysOfWeek workends = GetWorkends();
    const int weekday = TCalendarUtils::GetDayOfWeek(AFirstDueDate);
    switch (GetSubPattern()) {
    case 0:
        return period.GetDayOfMonthByIndex(first.Day());
    case 1:
        return period.GetDayOfMonthByReverseIndex(first.GetDayReverseIndexOfMonth());
    case 2:
        return period.GetWorkdayOfMonthByIndex(workdays, first.GetWorkdayIndexOfMonth(workdays));
    case 3:
        return period.GetWorkdayOfMonthByReverseIndex(workdays, first.GetWorkdayReverseIndexOfMonth(workdays));
    case 4:
        return period.GetWorkendOfMonthByIndex(workends, first.GetWorkendIndexOfMonth(workends));
    case 5:
        return period.GetWorkendOfMonthByReverseIndex(workends, first.GetWorkendReverseIndexOfMonth(workends));
    case 6:
        return period.GetWeekdayOfMonthByIndex(weekday, first.GetWeekdayIndexOfMonth());
    case 7:
        return period.GetLastWeekdayOfMonth(weekday);
    default:
        return NullDateTime;
    }
}

TDateTime TMonthlyAnnuallyRecurrenceBase::DueDateOfPeriod(int64_t ANumber, TDateTime APeriodDate,
                                                          TDateTime AFirstDueDate) const
{
    if (ANumber > MaxPeriodStep || ANumber < -MaxPeriodStep)
        return NullDateTime;
    const TDateTime period = ANumber == 0 ? APeriodDate : IncPeriod(static_cast<int32_t>(ANumber), APeriodDate);
    if (TDateUtils::InvalidDate(period))
        return NullDateTime;
    return GetDueDateInPeriod(AlignPeriod(period, AFirstDueDate), AFirstDueDate);
}

TDateTime TMonthlyAnnuallyRecurrenceBase::DoGetThisOrNextDueDate(TDateTime AFromDate, TDateTime AFirstDueDate) const
{
    const int64_t rest = PeriodsBetween(AFromDate, AFirstDueDate) % Frequency();
    const int64_t step = rest == 0 ? 0 : Frequency() - rest;
    if (step > MaxPeriodStep)
        return NullDateTime;
    const TDateTime period = step == 0 ? AFromDate : IncPeriod(static_cast<int32_t>(step), AFromDate);
    if (TDateUtils::InvalidDate(period))
        return NullDateTime;
    const TDateTime aligned = AlignPeriod(period, AFirstDueDate);
    TDateTime result = GetDueDateInPeriod(aligned, AFirstDueDate);
    if (!TDateUtils::InvalidDate(result) && result < TDateUtils::DateOf(AFromDate))
        result = DueDateOfPeriod(Frequency(), aligned, AFirstDueDate);
    return result;
}

TDateTime TMonthlyAnnuallyRecurrenceBase::DoGetPrevDueDate(TDateTime AFromDate, TDateTime AFirstDueDate) const
{
    // The series' period on or before AFromDate's, then the one before it.
    const int64_t rest = PeriodsBetween(AFromDate, AFirstDueDate) % Frequency();
    const TDateTime period = rest == 0 ? AFromDate : IncPeriod(static_cast<int32_t>(-rest), AFromDate);
    if (TDateUtils::InvalidDate(period))
        return NullDateTime;
    const TDateTime aligned = AlignPeriod(period, AFirstDueDate);
    TDateTime result = GetDueDateInPeriod(aligned, AFirstDueDate);
    if (TDateUtils::InvalidDate(result) || result >= TDateUtils::DateOf(AFromDate))
        result = DueDateOfPeriod(-Frequency(), aligned, AFirstDueDate);
    return result;
}

int32_t TMonthlyAnnuallyRecurrenceBase::DoGetRecurrenceTimes(TDateTime AStartDate, TDateTime AEndDate) const
{
    return static_cast<int32_t>(PeriodsBetween(AEndDate, AStartDate) / Frequency() + 1);
}

TDateTime TMonthlyAnnuallyRecurrenceBase::DoGetDueDateOfTimes(int32_t ATimes, TDateTime AFirstDueDate) const
{
    const int64_t periods = Frequency() * (int64_t(ATimes) - 1);
    const TDateTime result = DueDateOfPeriod(periods, AFirstDueDate, AFirstDueDate);
    if (TDateUtils::InvalidDate(result))
        return TDateUtils::DateOf(Calendar()->SupportsMaxDate());
    return result;
}
