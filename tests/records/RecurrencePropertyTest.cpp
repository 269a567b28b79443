// The recurrence patterns against an enumerator over generated settings.
//
// The enumerator below knows nothing of the patterns: it walks the days,
// months or years of a series with the calendars alone and decides from the
// rules which days are due (a day of the month past the month's end is its
// last day, a fifth weekday the month lacks is the fourth, an n-th work day
// past the month's last is the last, work-day series ignore the frequency,
// weekly series count weeks from the first date's week). Every answer of a
// pattern for the settings must agree with that list.

#include "GregorianCalendar.h"
#include "LunarCalendar.h"
#include "RecurrencePatternFactory.h"
#include "RecurrenceTestSupport.h"

#include <gtest/gtest.h>

#include <QList>

#include <algorithm>
#include <optional>
#include <random>

namespace {

using RP = TRecurrencePattern;

// The code below tells the calendars apart by the addresses of these two objects, so settings must
// point to them and not to copies.
TGregorianCalendar Gregorian;
TLunarCalendar Lunar;

int Weekday(TDateTime ADate)
{
    return TCalendarUtils::GetDayOfWeek(ADate);
}

// The due dates of a series as far as the enumerator went.
struct TEnumeration {
    // False when the settings rule out dates altogether, such as a frequency below 1. It can be
    // true while First is null, if no day up to MaxDate can open the series.
    bool Valid = false;
    // The first fitting day on or after the start, without a time of day.
    TDateTime First = NullDateTime;
    // The series' dates from First, before its end date is applied.
    QList<TDateTime> Dates;
    // Dates up to Horizon are all known; past it there may be more unless
    // Complete (the list reaches the calendar's last supported day).
    TDateTime Horizon = NullDateTime;
    bool Complete = false;
    // Limits of the calendar whose years or months are stepped, narrowed to the festival's own
    // limits for a festival series.
    TDateTime MinDate = NullDateTime;
    TDateTime MaxDate = NullDateTime;
};

// Lists a series the slow way. Run checks the settings, looks for the first date day by day and
// then generates the rest. The settings are held by reference and must outlive the object.
class TEnumerator {
public:
    explicit TEnumerator(const TTestRecurrenceInfo& AInfo) : FInfo(AInfo) {}

    // Stops after AWantedDates dates or at the calendar's end. The series' end date plays no part
    // in the list; TChecker applies it where an answer depends on it.
    TEnumeration Run(int AWantedDates)
    {
        TEnumeration result;
        if (!Setup(result))
            return result;
        result.Valid = true;
        // A start before the calendar's range moves up to its first day.
        const TDateTime start = std::max(TDateUtils::DateOf(FInfo.StartDate), result.MinDate);
        // For the last Friday from 3 January 2020 this passes over the 10th, 17th and 24th, since
        // a Friday of the same month follows them, and stops at the 31st.
        for (TDateTime day = start; day <= result.MaxDate; day += 1)
            if (Admits(day)) {
                result.First = day;
                break;
            }
        if (TDateUtils::InvalidDate(result.First))
            return result;
        // Has to be set before Generate, because DueInMonth reads the position in the month from
        // it.
        FFirst = result.First;
        Generate(result, AWantedDates);
        return result;
    }

private:
    // Returns false when the settings can give no dates. Otherwise it sets the stepping calendar,
    // the range and the sub-pattern that the later steps rely on.
    bool Setup(TEnumeration& AResult)
    {
        const TCalendarArithmetic* own = FInfo.Calendar;
        if (own == nullptr || FInfo.Frequency < 1)
            return false;
        // The number of times matters only for a range that ends by times; other ranges ignore it.
        if (FInfo.RangeType == TRecurrenceRangeType::rrtEndByTimes && FInfo.Times < 1)
            return false;
        // The complement of the work days. It is empty when all seven days are work days, and a
        // weekend series then has no dates.
        FWorkends = TCalendarUtils::GetOtherDaysOfWeek(FInfo.Workdays);
        FStep = own;
        if (FInfo.Pattern == RP::rpRegular) {
            if (!own->GetFestivalIdentifiers().contains(FInfo.Festival))
                return false;
            // Festivals such as the solar terms belong to the lunar calendar but recur with the
            // Gregorian year, so their years are counted there.
            if (own->IsGregorianFestival(FInfo.Festival))
                FStep = &Gregorian;
        }
        AResult.MinDate = TDateUtils::DateOf(FStep->SupportsMinDate());
        AResult.MaxDate = TDateUtils::DateOf(FStep->SupportsMaxDate());
        if (FInfo.Pattern == RP::rpRegular) {
            // A festival may be known for fewer years than the calendar covers, so the narrower
            // limits win on both sides.
            AResult.MinDate = std::max(AResult.MinDate, own->FestivalSupportsMinDate(FInfo.Festival));
            AResult.MaxDate = std::min(AResult.MaxDate, own->FestivalSupportsMaxDate(FInfo.Festival));
        }
        // Kept for Admits, which must not convert a date past the range.
        FMax = AResult.MaxDate;
        switch (FInfo.Pattern) {
        case RP::rpDaily:
            FSub = static_cast<int>(FInfo.Daily);
            // 0 is every n days, 1 the work days, 2 the weekend days; the last two need a set that
            // is not empty.
            return FSub == 0 || (FSub == 1 && !FInfo.Workdays.IsEmpty()) || (FSub == 2 && !FWorkends.IsEmpty());
        case RP::rpWeekly:
            // A first day of the week outside 1 to 7 rules out dates even at frequency 1, where it
            // would not change them.
            return !FInfo.Weekly.IsEmpty() && FInfo.FirstDayOfWeek >= 1 && FInfo.FirstDayOfWeek <= 7;
        case RP::rpMonthly:
        case RP::rpAnnually:
            // Monthly and yearly sub-patterns share the numbers 0 to 7 with the same meaning, so
            // one field and DueInMonth serve both.
            FSub = FInfo.Pattern == RP::rpMonthly ? static_cast<int>(FInfo.Monthly) : static_cast<int>(FInfo.Annually);
            if (FSub < 0 || FSub > 7)
                return false;
            return !((FSub == 2 || FSub == 3) && FInfo.Workdays.IsEmpty()) &&
                   !((FSub == 4 || FSub == 5) && FWorkends.IsEmpty());
        case RP::rpRegular:
            // The festival was checked above.
            return true;
        default:
            return false;
        }
    }

    // Whether a day can open the series.
    bool Admits(TDateTime ADay) const
    {
        // Judges the day alone, without the frequency, because the first date is what the periods
        // are counted from.
        switch (FInfo.Pattern) {
        case RP::rpDaily:
            return FSub == 0 || TCalendarUtils::DayOfWeekIs(ADay, FSub == 1 ? FInfo.Workdays : FWorkends);
        case RP::rpWeekly:
            return TCalendarUtils::DayOfWeekIs(ADay, FInfo.Weekly);
        case RP::rpMonthly:
        case RP::rpAnnually:
            switch (FSub) {
            case 2:
            case 3:
                return TCalendarUtils::DayOfWeekIs(ADay, FInfo.Workdays);
            case 4:
            case 5:
                return TCalendarUtils::DayOfWeekIs(ADay, FWorkends);
            case 7: {
                // The last day of its month with the start date's weekday.
                const TDateTime nextWeek = ADay + 7;
                // The weekday comes from the start date, as the first date is not known yet. A day
                // one week later in the same month means this is not the last one. Past the
                // calendar's range there is no later day to compare with, so the day is accepted.
                return Weekday(ADay) == Weekday(FInfo.StartDate) && !(nextWeek <= FMax && SameMonth(ADay, nextWeek));
            }
            default:
                // Any day has a place in its month: as n-th day, as n-th day from the end, or as
                // n-th of its weekday.
                return true;
            }
        default:
            return true;
        }
    }

    // Compares in the settings' calendar. A leap month has another number than the ordinary month
    // it follows, so the two count as different months.
    bool SameMonth(TDateTime A, TDateTime B) const
    {
        int y1 = 0, m1 = 0, d1 = 0, y2 = 0, m2 = 0, d2 = 0;
        FInfo.Calendar->FromGregorian(y1, m1, d1, A);
        FInfo.Calendar->FromGregorian(y2, m2, d2, B);
        return y1 == y2 && m1 == m2;
    }

    // The days of a calendar month as dates.
    QList<TDateTime> MonthDays(int AYear, int AMonth) const
    {
        QList<TDateTime> days;
        const int count = FInfo.Calendar->DaysOfMonth(AYear, AMonth);
        for (int d = 1; d <= count; ++d) {
            // Days without a valid date are dropped, so a month may come out shorter or empty.
            const TDateTime date = FInfo.Calendar->ToGregorian(AYear, AMonth, d);
            if (!TDateUtils::InvalidDate(date))
                days.append(date);
        }
        return days;
    }

    // Keeps the order of the days, which Pick depends on.
    static QList<TDateTime> OfSet(const QList<TDateTime>& ADays, TDaysOfWeek ASet)
    {
        QList<TDateTime> result;
        for (TDateTime day : ADays)
            if (TCalendarUtils::DayOfWeekIs(day, ASet))
                result.append(day);
        return result;
    }

    // The n-th of a list counted from 1, the last one when the list is shorter.
    static std::optional<TDateTime> Pick(const QList<TDateTime>& AList, int AIndex)
    {
        if (AList.isEmpty())
            return std::nullopt;
        // With four Mondays in the list, index 5 gives the fourth; an index below 1 gives the
        // first.
        return AList[std::min<int>(std::max(AIndex, 1), AList.size()) - 1];
    }

    // The due date of a month in the settings' calendar, at the position the
    // first date holds in its own month.
    std::optional<TDateTime> DueInMonth(int AYear, int AMonth) const
    {
        // The position is worked out from the first date each time and not from the date before,
        // so a clamp does not stick: 31 January gives 29 February and then 31 March.
        const QList<TDateTime> days = MonthDays(AYear, AMonth);
        if (days.isEmpty())
            return std::nullopt;
        int fy = 0, fm = 0, fd = 0;
        FInfo.Calendar->FromGregorian(fy, fm, fd, FFirst);
        const QList<TDateTime> firstDays = MonthDays(fy, fm);
        const int firstLength = firstDays.size();
        // Counts the days of the set from the 1st up to and including the first date. For 31
        // December 2020 with Monday to Friday as work days that is 23, so the 23rd work day is
        // wanted.
        auto before = [&](TDaysOfWeek ASet) {
            return static_cast<int>(std::count_if(firstDays.begin(), firstDays.begin() + fd, [&](TDateTime day) {
                return TCalendarUtils::DayOfWeekIs(day, ASet);
            }));
        };
        // The same from the month's end: begin() + fd - 1 is the first date itself, which is
        // counted too. Saturday 25 January 2020 is followed by one more weekend day, so it is the
        // 2nd from the end.
        auto after = [&](TDaysOfWeek ASet) {
            return static_cast<int>(std::count_if(firstDays.begin() + fd - 1, firstDays.end(), [&](TDateTime day) {
                return TCalendarUtils::DayOfWeekIs(day, ASet);
            }));
        };
        // Takes the list by value, so the caller's ascending list stays as it is.
        auto reversed = [](QList<TDateTime> AList) {
            std::reverse(AList.begin(), AList.end());
            return AList;
        };
        const TDaysOfWeek weekday{Weekday(FFirst)};
        switch (FSub) {
        case 0:
            return Pick(days, fd);
        case 1:
            // 29 January is day 31 - 29 + 1 = 3 from the end, which gives 27 February in a month
            // of 29 days. A position beyond a shorter month ends at its day 1.
            return reversed(days)[std::min<int>(firstLength - fd + 1, days.size()) - 1];
        case 2:
            return Pick(OfSet(days, FInfo.Workdays), before(FInfo.Workdays));
        case 3:
            return Pick(reversed(OfSet(days, FInfo.Workdays)), after(FInfo.Workdays));
        case 4:
            return Pick(OfSet(days, FWorkends), before(FWorkends));
        case 5:
            return Pick(reversed(OfSet(days, FWorkends)), after(FWorkends));
        case 6:
            // 30 March is the (30 - 1) / 7 + 1 = 5th of its weekday; a month with four of them
            // gives the 4th.
            return Pick(OfSet(days, weekday), (fd - 1) / 7 + 1);
        case 7:
            return Pick(reversed(OfSet(days, weekday)), 1);
        default:
            return std::nullopt;
        }
    }

    // Keeps the list strictly ascending and free of duplicates, with nothing before the first date
    // or past the range.
    void Add(TEnumeration& AResult, TDateTime ADate) const
    {
        if (ADate >= AResult.First && ADate <= AResult.MaxDate &&
            (AResult.Dates.isEmpty() || ADate > AResult.Dates.last()))
            AResult.Dates.append(ADate);
    }

    // Each branch walks whole periods and moves the horizon to the last day it has fully looked
    // at. The comparison relies on this: up to the horizon, a day missing from the list is not
    // due.
    void Generate(TEnumeration& AResult, int AWanted)
    {
        const TCalendarArithmetic* own = FInfo.Calendar;
        const int n = FInfo.Frequency;
        TDateTime horizon = AResult.MaxDate;
        switch (FInfo.Pattern) {
        case RP::rpDaily:
        case RP::rpWeekly: {
            const int firstDay = FInfo.FirstDayOfWeek;
            // Adding 7 keeps the remainder from going negative. With weeks from Wednesday (3),
            // Monday 6 January gives (1 - 3 + 7) % 7 = 5 and so the week of 1 January. Friday the
            // 10th gives 2 and the week of the 8th, one week later and off at frequency 2.
            auto weekStart = [&](TDateTime ADay) { return ADay - (Weekday(ADay) - firstDay + 7) % 7; };
            for (TDateTime day = AResult.First; day <= AResult.MaxDate; day += 1) {
                bool due = false;
                // Dates are floating-point numbers, so the distance is rounded before the
                // division. Work-day and weekend series take any fitting day and ignore the
                // frequency.
                if (FInfo.Pattern == RP::rpDaily)
                    due = FSub == 0 ? std::llround(day - AResult.First) % n == 0 : Admits(day);
                else
                    due = Admits(day) && (std::llround(weekStart(day) - weekStart(AResult.First)) / 7) % n == 0;
                if (due)
                    Add(AResult, day);
                if (AResult.Dates.size() >= AWanted) {
                    // The walk ends on this day, so nothing is known of the days after it.
                    horizon = day;
                    break;
                }
            }
            break;
        }
        case RP::rpMonthly: {
            int year = 0, month = 0, day = 0;
            own->FromGregorian(year, month, day, AResult.First);
            // Steps by the place in the year and not by the month's number, so a leap month is a
            // period of its own.
            int index = own->MonthIndexOfYearFromMonth(year, month);
            // Visits the months one at a time and uses each n-th. Adding n at once would have to
            // cope with years of different lengths.
            for (int period = 0; AResult.Dates.size() < AWanted; ++period) {
                month = own->MonthOfYearFromMonthIndex(year, index);
                const TDateTime firstOfMonth = own->ToGregorian(year, month, 1);
                if (TDateUtils::InvalidDate(firstOfMonth) || firstOfMonth > AResult.MaxDate)
                    break;
                if (period % n == 0)
                    if (auto due = DueInMonth(year, month))
                        Add(AResult, *due);
                // Months the frequency leaves out move the horizon as well, since it is known that
                // they hold no date.
                horizon = own->ToGregorian(year, month, own->DaysOfMonth(year, month));
                if (++index > own->MonthsOfYear(year)) {
                    ++year;
                    index = 1;
                }
            }
            break;
        }
        case RP::rpAnnually: {
            int firstYear = 0, firstMonth = 0, day = 0;
            own->FromGregorian(firstYear, firstMonth, day, AResult.First);
            for (int year = firstYear; AResult.Dates.size() < AWanted; year += n) {
                // A year without the first date's leap month uses the ordinary month of the same
                // number. The first month is kept as it was, so a later year that has the leap
                // month returns to it.
                const int month = own->ContainsMonth(year, firstMonth)
                                      ? firstMonth
                                      : TCalendarArithmetic::ClearLeapInfoOfMonth(firstMonth);
                const TDateTime firstOfMonth = own->ToGregorian(year, month, 1);
                if (TDateUtils::InvalidDate(firstOfMonth) || firstOfMonth > AResult.MaxDate)
                    break;
                if (auto due = DueInMonth(year, month))
                    Add(AResult, *due);
                // Up to the day before the next series year begins.
                const TDateTime nextYear = own->ToGregorian(year + n, 1, 1);
                // The years in between hold no dates, so the list is complete up to the day before
                // the next series year, or to the range's end if that year cannot be converted.
                horizon = TDateUtils::InvalidDate(nextYear) ? AResult.MaxDate : std::min(nextYear - 1, AResult.MaxDate);
            }
            break;
        }
        case RP::rpRegular: {
            const TDateTime start = TDateUtils::DateOf(FInfo.StartDate);
            const TDateTime startFestival = own->FestivalDayOfYear(FInfo.Festival, start);
            // The distance of the start from the festival of its year is kept for the whole
            // series: 10 April 2020 with Easter on the 12th gives -2.
            const int offset =
                TDateUtils::InvalidDate(startFestival) ? 0 : static_cast<int>(std::llround(start - startFestival));
            int firstYear = 0, month = 0, day = 0;
            // Years are those of the stepping calendar, which may differ from the settings' own.
            FStep->FromGregorian(firstYear, month, day, AResult.First);
            for (int year = firstYear; AResult.Dates.size() < AWanted; year += n) {
                const TDateTime yearStart = FStep->ToGregorian(year, 1, 1);
                if (TDateUtils::InvalidDate(yearStart) || yearStart > AResult.MaxDate)
                    break;
                const TDateTime festival = own->FestivalDayOfYear(FInfo.Festival, yearStart);
                // A year in which the festival has no day is passed over without a date.
                if (!TDateUtils::InvalidDate(festival)) {
                    TDateTime due = festival + offset;
                    int y = 0, m = 0, d = 0;
                    FStep->FromGregorian(y, m, d, due);
                    // The offset can push a date out of its year; it is then pulled back to the
                    // year's first or last day. A start on 31 December 2023 is 266 days after
                    // Easter. In 2025, with Easter on 20 April, that would be 11 January 2026, so
                    // the date becomes 31 December 2025.
                    if (y != year) {
                        const int lastMonth = FStep->MonthOfYearFromMonthIndex(year, FStep->MonthsOfYear(year));
                        due = offset <= 0 ? yearStart
                                          : FStep->ToGregorian(year, lastMonth, FStep->DaysOfMonth(year, lastMonth));
                    }
                    Add(AResult, due);
                }
                const TDateTime nextYear = FStep->ToGregorian(year + n, 1, 1);
                horizon = TDateUtils::InvalidDate(nextYear) ? AResult.MaxDate : std::min(nextYear - 1, AResult.MaxDate);
            }
            break;
        }
        default:
            break;
        }
        AResult.Horizon = horizon;
        // Nothing can follow a list that was followed to the last supported day.
        AResult.Complete = horizon >= AResult.MaxDate;
    }

    const TTestRecurrenceInfo& FInfo;
    // The calendar whose years a festival series counts; the settings' own calendar for other
    // patterns.
    const TCalendarArithmetic* FStep = nullptr;
    TDaysOfWeek FWorkends;
    // The daily, monthly or yearly sub-pattern as a number; the pattern tells which of them it is.
    int FSub = 0;
    TDateTime FFirst = NullDateTime;
    TDateTime FMax = NullDateTime;
};

// ---- Generated settings -------------------------------------------------------------------------

class TGenerator {
public:
    // A fixed seed repeats the same run with the same standard library. The settings follow from
    // the order of the draws, so an added or moved draw changes those after it.
    explicit TGenerator(uint32_t ASeed) : FRandom(ASeed) {}

    // Both bounds can be drawn.
    int Int(int ALow, int AHigh) { return std::uniform_int_distribution<int>(ALow, AHigh)(FRandom); }
    bool Chance(int APercent) { return Int(1, 100) <= APercent; }

    // Fills everything but the range, which the test adds because it needs the series' dates for
    // that.
    TTestRecurrenceInfo Settings()
    {
        TTestRecurrenceInfo info;
        info.Pattern = static_cast<RP>(Int(1, 5));
        // Now and then a frequency of -1 or 0, so that settings without dates are tested too.
        info.Frequency = Chance(3) ? Int(-1, 0) : Int(1, 5);
        // The cast gives both branches one pointer type, without which the expression would not
        // compile.
        info.Calendar = Chance(50) ? static_cast<TCalendarArithmetic*>(&Gregorian) : &Lunar;
        info.FirstDayOfWeek = Int(1, 7);
        // The random bytes may leave no work days or no weekend days, which some sub-patterns must
        // answer with no date.
        info.Workdays = TDaysOfWeek::FromByte(static_cast<uint8_t>(Chance(70) ? 0x3E : Int(0, 255)));
        // The calendar has to be chosen first, as the start date depends on it.
        info.StartDate = StartDate(info.Calendar);
        info.Daily = static_cast<TRecurrenceDailyPattern>(Int(0, 2));
        // The shift leaves bit 0 clear. A value of 0 is the empty set, which gives no dates.
        info.Weekly = TDaysOfWeek::FromByte(static_cast<uint8_t>(Chance(3) ? 0 : Int(1, 127) << 1));
        info.Monthly = static_cast<TRecurrenceMonthlyPattern>(Int(0, 7));
        info.Annually = static_cast<TRecurrenceAnnuallyPattern>(Int(0, 7));
        if (info.Pattern == RP::rpRegular) {
            if (info.Calendar == &Gregorian)
                info.Festival = TGregorianCalendar::EasterFestival;
            else
                info.Festival = Int(1, 24);
        }
        // Fractions of a day: midnight, 9:00, 23:30 and 13:15.
        static const TDateTime BeginTimes[] = {0, 9.0 / 24, 23.5 / 24, 13.25 / 24};
        info.BeginTime = BeginTimes[Int(0, 3)];
        // In minutes. Values below 2 all last one minute, and 1500 is 25 hours, so such an
        // occurrence runs into the next day or the one after.
        static const int64_t Durations[] = {-1, 0, 1, 30, 90, 1500};
        info.DurationMinutes = Durations[Int(0, 5)];
        return info;
    }

private:
    TDateTime StartDate(const TCalendarArithmetic* ACalendar)
    {
        const int kind = Int(1, 10);
        if (ACalendar == &Lunar && kind <= 2) {
            // Around a leap month.
            int year = Int(2000, 2045);
            // Leap months come every two or three years, so the search ends after a few steps.
            while (TLunarCalendar::LeapMonthOfYear(year) == 0)
                ++year;
            const int leap = TLunarCalendar::LeapMonthOfYear(year);
            // A lunar month has 29 or 30 days, so 35 days either way reach the months on both
            // sides of the leap month as well.
            return ACalendar->ToGregorian(year, TCalendarArithmetic::SetLeapInfoOfMonth(leap), 1) + Int(-35, 35);
        }
        if (ACalendar == &Lunar && kind == 3)
            return D(2048, 1, 1) + Int(0, 1100); // the calendar's last years
        // Runs into June 2024 and so takes in the leap days of 2020 and 2024.
        return D(2019, 1, 1) + Int(0, 2000);
    }

    std::mt19937 FRandom;
};

// Yearly series are walked year by year, so fewer dates do: 12 dates at frequency 5 already span
// 55 years.
int WantedDates(const TTestRecurrenceInfo& AInfo)
{
    return AInfo.Pattern == RP::rpAnnually || AInfo.Pattern == RP::rpRegular ? 12 : 30;
}

// ---- The comparison ---------------------------------------------------------------------------------

class TChecker {
public:
    // Keeps references, so the settings, the list and the generator must outlive the checker.
    TChecker(const TTestRecurrenceInfo& AInfo, const TEnumeration& AExpected, TGenerator& AGenerator)
        : FInfo(AInfo), FExpected(AExpected), FGenerator(AGenerator)
    {
    }

    // Counts every disagreement, also those that are no longer printed.
    int Failures = 0;

    void Run()
    {
        FPattern = TRecurrencePatternFactory::CreateRecurrencePattern(FInfo);
        if (FPattern == nullptr) {
            Fail("no pattern");
            return;
        }
        // Invalid settings and settings without a first date look the same from outside: the
        // pattern exists and has no dates.
        if (!FExpected.Valid || TDateUtils::InvalidDate(FExpected.First)) {
            CheckNothing();
            return;
        }
        CheckFirstAndNth();
        CheckCounts();
        CheckDueDays();
        CheckNextAndPrev();
    }

private:
    bool InRange(TDateTime ADate) const
    {
        // Due dates carry no time of day, so a date on the end day itself is still in range.
        return FInfo.RangeType == TRecurrenceRangeType::rrtNoEndDate ||
               ADate <= FInfo.EndDate + TDateUtils::TimeOf(FInfo.BeginTime);
    }

    void Fail(const QString& AWhat)
    {
        // Three messages per settings are printed, so that one broken rule does not flood the
        // output.
        if (++Failures <= 3)
            ADD_FAILURE() << AWhat.toStdString() << "\n  settings: " << FInfo.Describe().toStdString();
    }

    void Expect(const QString& AQuestion, TDateTime AActual, TDateTime AExpected)
    {
        // Compares the dates as they are written, so a null date is told from a real one by its
        // text.
        if (DateText(AActual) != DateText(AExpected))
            Fail(QStringLiteral("%1 gives %2, expected %3").arg(AQuestion, DateText(AActual), DateText(AExpected)));
    }

    // The questions are spread from 10 days before the start to 400 after it, so a pattern that
    // wrongly finds a date is likely to show it.
    void CheckNothing()
    {
        const TDateTime start = FInfo.StartDate;
        Expect(QStringLiteral("first date"), FPattern->GetAdjustedRecurrenceStartDate(start), NullDateTime);
        Expect(QStringLiteral("next date"), FPattern->GetNextDueDate(start - 10), NullDateTime);
        Expect(QStringLiteral("this or next date"), FPattern->GetThisOrNextDueDate(start + 3), NullDateTime);
        Expect(QStringLiteral("previous date"), FPattern->GetPrevDueDate(start + 400), NullDateTime);
        Expect(QStringLiteral("1st date"), FPattern->GetRecurrenceEndDateAfterTimes(1, start), NullDateTime);
        if (FPattern->GetRecurrenceTimesBetweenDates(start, start + 400) != 0)
            Fail(QStringLiteral("a count without dates"));
        if (FPattern->IsADueDate(start))
            Fail(QStringLiteral("a due day without dates"));
    }

    void CheckFirstAndNth()
    {
        Expect(QStringLiteral("first date"), FPattern->GetAdjustedRecurrenceStartDate(FInfo.StartDate),
               FExpected.First);
        // The end date does not limit an n-th date, so the whole list is compared.
        const QList<TDateTime>& dates = FExpected.Dates;
        for (int k = 1; k <= dates.size(); ++k)
            Expect(QStringLiteral("date %1").arg(k), FPattern->GetRecurrenceEndDateAfterTimes(k, FInfo.StartDate),
                   dates[k - 1]);
        // One past the last date gives the last supported day, not null. It can be asked only when
        // the list is known to hold them all.
        if (FExpected.Complete)
            Expect(QStringLiteral("date past the range"),
                   FPattern->GetRecurrenceEndDateAfterTimes(dates.size() + 1, FInfo.StartDate), FExpected.MaxDate);
    }

    int ExpectedCount(TDateTime AEnd) const
    {
        return static_cast<int>(std::count_if(FExpected.Dates.begin(), FExpected.Dates.end(),
                                              [&](TDateTime ADate) { return ADate <= AEnd; }));
    }

    void CheckCounts()
    {
        // The day of each date, the day before and the day after are where a count can be off by
        // one; the random days fall in between.
        QList<TDateTime> ends;
        for (TDateTime date : FExpected.Dates)
            ends << date << date - 1 << date + 1;
        ends << FExpected.First - 3;
        for (int i = 0; i < 10; ++i)
            ends << FExpected.First + FGenerator.Int(0, static_cast<int>(FExpected.Horizon - FExpected.First));
        for (TDateTime end : ends) {
            // Past the horizon more dates may exist than the list holds, so the right count is
            // unknown.
            if (end > FExpected.Horizon && !FExpected.Complete)
                continue;
            // The end is asked at 18:00 of its day. A date on that day counts even if its
            // occurrence begins at 23:30.
            const int actual = FPattern->GetRecurrenceTimesBetweenDates(FInfo.StartDate, end + 0.75);
            if (actual != ExpectedCount(end))
                Fail(QStringLiteral("count up to %1 gives %2, expected %3")
                         .arg(DateText(end))
                         .arg(actual)
                         .arg(ExpectedCount(end)));
        }
    }

    // Unlike the n-th date and the counts, a due day has to lie within the series' end.
    bool Due(TDateTime ADay) const { return FExpected.Dates.contains(ADay) && InRange(ADay); }

    void CheckDueDays()
    {
        // Starts before the series, where no day is due, and stops at the horizon or after 60
        // days.
        const TDateTime from = FExpected.First - 3;
        const TDateTime to = std::min(FExpected.Horizon, FExpected.First + 60);
        for (TDateTime day = from; day <= to; day += 1)
            if (FPattern->IsADueDate(day) != Due(day))
                Fail(QStringLiteral("%1 is %2a due day").arg(DateText(day), Due(day) ? "" : "not "));
    }

    // The first known due date at or after ADay that satisfies the test;
    // nullopt when it may lie past the horizon.
    template <typename TTest> std::optional<TDateTime> FirstFrom(TDateTime ADay, TTest APending) const
    {
        // An occurrence from an earlier day is passed over even if it still runs after midnight.
        // The first date is the exception and may lie before ADay. A match past the series' end
        // gives a null date, not a later one.
        for (TDateTime date : FExpected.Dates)
            if ((date == FExpected.First || date >= ADay) && APending(date))
                return InRange(date) ? date : NullDateTime;
        if (FExpected.Complete)
            return NullDateTime;
        return std::nullopt;
    }

    void CheckNextAndPrev()
    {
        const TDateTime begin = TDateUtils::TimeOf(FInfo.BeginTime);
        // The duration in days; anything below two minutes is taken as one minute.
        const double lasting = (FInfo.DurationMinutes < 2 ? 1.0 : double(FInfo.DurationMinutes)) / MinsPerDay;
        QList<TDateTime> moments;
        for (int i = 0; i < 8 && i < FExpected.Dates.size(); ++i) {
            const TDateTime date = FExpected.Dates[FGenerator.Int(0, FExpected.Dates.size() - 1)];
            // Moments on both sides of the limits: the begin, a minute before it, half a minute
            // after it, the exact end, a second before the end, and shortly before midnight.
            moments << date + begin << date + begin - 1.0 / MinsPerDay << date + begin + 0.5 / MinsPerDay
                    << date + begin + lasting << date + begin + lasting - 1.0 / SecsPerDay << date + 0.999;
        }
        moments << FExpected.First - 2 << FExpected.First + begin + 0.5 / MinsPerDay;
        for (int i = 0; i < 6; ++i)
            moments << FExpected.First + FGenerator.Int(-2, static_cast<int>(FExpected.Horizon - FExpected.First)) +
                           FGenerator.Int(0, 1439) / double(MinsPerDay);
        for (TDateTime t : moments) {
            const TDateTime day = TDateUtils::DateOf(t);
            // An occurrence that begins exactly at t is not the next one.
            const auto next = FirstFrom(day, [&](TDateTime X) { return t < X + begin; });
            // No value means that the answer may lie past the horizon, so the question is skipped.
            if (next)
                Expect(QStringLiteral("next after %1").arg(t, 0, 'f', 6), FPattern->GetNextDueDate(t), *next);
            // The end is exclusive, so at begin + lasting the occurrence is over.
            const auto current = FirstFrom(day, [&](TDateTime X) { return t < X + begin || t < X + begin + lasting; });
            if (current)
                Expect(QStringLiteral("this or next at %1").arg(t, 0, 'f', 6), FPattern->GetThisOrNextDueDate(t),
                       *current);
            // The dates before the asked day must be known; for the day after the horizon they
            // still are.
            if (day <= FExpected.Horizon + 1 || FExpected.Complete) {
                TDateTime prev = NullDateTime;
                for (TDateTime date : FExpected.Dates)
                    if (date < day)
                        prev = date;
                // The nearest earlier date counts even when it is past the end, and the answer is
                // then null. A daily series ending on 5 January, asked on the 10th, finds the 9th
                // and gives no date; it does not go back to the 5th.
                if (!TDateUtils::InvalidDate(prev) && !InRange(prev))
                    prev = NullDateTime;
                Expect(QStringLiteral("previous before %1").arg(t, 0, 'f', 6), FPattern->GetPrevDueDate(t), prev);
            }
        }
    }

    const TTestRecurrenceInfo& FInfo;
    const TEnumeration& FExpected;
    TGenerator& FGenerator;
    std::unique_ptr<TRecurrencePatternBase> FPattern;
};

TEST(RecurrencePropertyTest, PatternsAgreeWithTheEnumeratedDates)
{
    TGenerator generator(20260214);
    int failedSettings = 0;
    // Stops after ten failed settings.
    for (int i = 0; i < 1200 && failedSettings < 10; ++i) {
        TTestRecurrenceInfo info = generator.Settings();
        // The range: none, a date, or the date of the n-th occurrence as the
        // editors store it.
        info.RangeType = static_cast<TRecurrenceRangeType>(generator.Int(0, 2));
        // The dates are listed before the range is filled in, because an end by times is taken
        // from this list.
        const TEnumeration unbounded = TEnumerator(info).Run(WantedDates(info));
        if (info.RangeType == TRecurrenceRangeType::rrtEndByDate) {
            // May lie up to five days before the start, which leaves a valid series with no date
            // in range.
            info.EndDate = TDateUtils::DateOf(info.StartDate) + generator.Int(-5, 400);
        } else if (info.RangeType == TRecurrenceRangeType::rrtEndByTimes) {
            // Zero times rules out dates, which Setup has to recognise in the second run.
            info.Times = generator.Chance(3) ? 0 : generator.Int(1, 20);
            info.EndDate = info.Times >= 1 && info.Times <= unbounded.Dates.size() ? unbounded.Dates[info.Times - 1]
                                                                                   : unbounded.MaxDate;
        }
        // Run again with the finished range, as the number of times can turn valid settings into
        // invalid ones.
        const TEnumeration expected = TEnumerator(info).Run(WantedDates(info));
        TChecker checker(info, expected, generator);
        checker.Run();
        if (checker.Failures > 0)
            ++failedSettings;
    }
    EXPECT_EQ(failedSettings, 0);
}

} // namespace
