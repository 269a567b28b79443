#include "EventTaskUtils.h"

#include "EventTaskTypes.h"
#include "XoMultiLang.h"

#include <array>

TTimeUnit TEventTaskUtils::RecurrencePatternToTimeUnit(TRecurrencePattern ARecurrencePattern)
{
    switch (ARecurrencePattern) {
    case TRecurrencePattern::rpWeekly:
        return TTimeUnit::tuWeek;
    case TRecurrencePattern::rpMonthly:
        return TTimeUnit::tuMonth;
    case TRecurrencePattern::rpAnnually:
        return TTimeUnit::tuYear;
    default:
        return TTimeUnit::tuDay;
    }
}

TRecurrencePattern TEventTaskUtils::TimeUnitToRecurrencePattern(TTimeUnit ATimeUnit)
{
    switch (ATimeUnit) {
    case TTimeUnit::tuWeek:
        return TRecurrencePattern::rpWeekly;
    case TTimeUnit::tuMonth:
        return TRecurrencePattern::rpMonthly;
    case TTimeUnit::tuYear:
        return TRecurrencePattern::rpAnnually;
    default:
        return TRecurrencePattern::rpDaily;
    }
}

QString TEventTaskUtils::GetDescriptionOfTimeUnit(TTimeUnit ATimeUnit, TSingularOrPluralKind ASingularOrPluralKind,
                                                  TStrCaseKind ACaseKind)
{
    using TGetter = QString (TXoRSStore::*)() const;
    // Per unit (minute ... year): singular, plural, singular or plural.
    static constexpr std::array<std::array<TGetter, 3>, 6> Texts{{
        {&TXoRSStore::Minute, &TXoRSStore::Minutes, &TXoRSStore::MinuteOrMinutes},
        {&TXoRSStore::Hour, &TXoRSStore::Hours, &TXoRSStore::HourOrHours},
        {&TXoRSStore::Day, &TXoRSStore::Days, &TXoRSStore::DayOrDays},
        {&TXoRSStore::Week, &TXoRSStore::Weeks, &TXoRSStore::WeekOrWeeks},
        {&TXoRSStore::Month, &TXoRSStore::Months, &TXoRSStore::MonthOrMonths},
        {&TXoRSStore::Year, &TXoRSStore::Years, &TXoRSStore::YearOrYears},
    }};
    const auto unit = static_cast<size_t>(ATimeUnit);
    const auto kind = static_cast<size_t>(ASingularOrPluralKind);
    if (unit >= Texts.size() || kind >= 3)
        return {};
    return TStrUtils::TransformStrByCase((TXoRSStore::Sole()->*Texts[unit][kind])(), ACaseKind);
}
