/*
 * Renders recurrence settings as one line of text, first picking the detail that belongs to the
 * chosen pattern and then adding the settings shared by all patterns.
 */
#include "RecurrenceTestSupport.h"

#include "qvDateUtils.h"

QString TTestRecurrenceInfo::Describe() const
{
    // Indexed by the numeric value of TRecurrencePattern, so the order must follow that enum; a
    // value outside 0 to 5 prints "?" instead.
    static const char* const Patterns[] = {"once", "daily", "weekly", "monthly", "yearly", "festival"};
    const auto pattern = static_cast<int>(Pattern);
    QString sub;
    switch (Pattern) {
    case TRecurrencePattern::rpDaily:
        sub = QStringLiteral("daily %1").arg(static_cast<int>(Daily));
        break;
    case TRecurrencePattern::rpWeekly:
        sub = QStringLiteral("weekdays 0x%1 first day %2").arg(Weekly.ToByte(), 0, 16).arg(FirstDayOfWeek);
        break;
    case TRecurrencePattern::rpMonthly:
        sub = QStringLiteral("monthly %1").arg(static_cast<int>(Monthly));
        break;
    case TRecurrencePattern::rpAnnually:
        sub = QStringLiteral("yearly %1").arg(static_cast<int>(Annually));
        break;
    case TRecurrencePattern::rpRegular:
        sub = QStringLiteral("festival %1").arg(Festival);
        break;
    // The detail stays empty here, so the brackets after the pattern name print as "()".
    default:
        break;
    }
    // Each arg call fills the lowest-numbered marker left, so the calls must keep the order of the
    // numbers.
    return QStringLiteral("%1 (%2) every %3 from %4 (weekday %5), calendar %6, work days 0x%7, range %8 to %9 "
                          "times %10, begin %11 duration %12")
        .arg(pattern >= 0 && pattern < 6 ? Patterns[pattern] : "?")
        .arg(sub)
        .arg(Frequency)
        .arg(DateText(StartDate))
        .arg(TCalendarUtils::GetDayOfWeek(StartDate))
        .arg(Calendar != nullptr ? Calendar->GetCalendarName() : QStringLiteral("none"))
        .arg(Workdays.ToByte(), 0, 16)
        .arg(static_cast<int>(RangeType))
        .arg(DateText(EndDate))
        .arg(Times)
        .arg(BeginTime)
        .arg(DurationMinutes);
}
