#include "RecurrenceInfo.h"

#include "CalendarMgr.h"
#include "CalendarOptionsFactory.h"
#include "DateHelper.h"
#include "EventTaskUtils.h"
#include "Format.h"
#include "GregorianCalendar.h"
#include "XoMultiLang.h"
#include "qvDateUtils.h"
#include "qvStrUtils.h"

#include <cmath>

namespace {

constexpr int32_t MaxTypedAmount = 32767;
constexpr int64_t MillisecondsPerDay = 86400000;

TDateTime MaxEndDate()
{
    return EncodeDate(9999, 12, 31);
}

// The end date for comparisons: "no end" is the latest date.
TDateTime ComparableEndDate(TDateTime AEndDate)
{
    return TDateUtils::InvalidDate(AEndDate) ? MaxEndDate() : AEndDate;
}

bool SameCalendarSystem(const TCalendarArithmetic* A, const TCalendarArithmetic* B)
{
    if (A == B)
        return true;
    if (A == nullptr || B == nullptr)
        return false;
    return A->GetCalendarGUID() == B->GetCalendarGUID();
}

// The calendar system descriptions are written in: the one asked for, the
// Gregorian one when the settings name no known calendar.
const TCalendarArithmetic* DescriptionCalendar(const TCalendarArithmetic* ACalendarArithmetic)
{
    return ACalendarArithmetic != nullptr ? ACalendarArithmetic : TGregorianCalendar::Sole();
}

} // namespace

TRecurrenceInfo::TRecurrenceInfo(const IRecurrenceInfo* ASource)
{
    if (ASource != nullptr)
        CopyRecurrenceInfo(*ASource, *this);
    else
        SetAsDefault(*this, TRecurrenceInfo::GetDefaultDurationMinutes(), TRecurrenceInfo::GetDefaultNextDueTime());
}

TRecurrenceInfo::TRecurrenceInfo(TNoDefaults) {}

TRecurrenceInfo::~TRecurrenceInfo() = default;

void TRecurrenceInfo::CopyFrom(const IRecurrenceInfo& ASource)
{
    CopyRecurrenceInfo(ASource, *this);
}

bool TRecurrenceInfo::Equals(const IRecurrenceInfo& ARecurrenceInfo) const
{
    return SameRecurrenceInfo(ARecurrenceInfo, *this);
}

bool TRecurrenceInfo::Equals(const TRecurrenceInfo& ARecurrenceInfo) const
{
    return Equals(static_cast<const IRecurrenceInfo&>(ARecurrenceInfo));
}

TDateTime TRecurrenceInfo::GetDefaultNextDueTime() const
{
    return TDateUtils::GetNextHalfOrFullTime();
}

int64_t TRecurrenceInfo::GetDefaultDurationMinutes() const
{
    return 30;
}

void TRecurrenceInfo::CheckData() const
{
    if (FRecurrencePattern == TRecurrencePattern::rpWeekly && FWeeklyPattern.IsEmpty())
        DealInvalidRecurrenceInfo();
}

TCalendarArithmetic* TRecurrenceInfo::GetCalendarArithmetic() const
{
    TCalendarMgr* mgr = TCalendarMgr::Sole(false);
    TCalendar* calendar = mgr != nullptr ? mgr->ItemByCalendarID(FCalendarID) : nullptr;
    return calendar != nullptr ? calendar->CalendarArithmetic() : nullptr;
}

TDateTime TRecurrenceInfo::GetEndTime() const
{
    if (FDurationMinutes == -1)
        return FBeginTime;
    const auto begin = static_cast<int64_t>(std::llround(TDateUtils::TimeOf(FBeginTime) * MillisecondsPerDay));
    int64_t end = (begin + (FDurationMinutes % (MillisecondsPerDay / 60000)) * 60000) % MillisecondsPerDay;
    if (end < 0)
        end += MillisecondsPerDay;
    return static_cast<TDateTime>(end) / MillisecondsPerDay;
}

// ---- Class operations -------------------------------------------------------------------------

void TRecurrenceInfo::CopyRecurrenceInfo(const IRecurrenceInfo& ASource, IWritableRecurrenceInfo& ADest)
{
    ADest.SetRecurrencePattern(ASource.GetRecurrencePattern());
    ADest.SetBeginTime(ASource.GetBeginTime());
    ADest.SetDurationMinutes(ASource.GetDurationMinutes());
    ADest.SetRecurrenceRangeType(ASource.GetRecurrenceRangeType());
    ADest.SetRecurrenceStartDate(ASource.GetRecurrenceStartDate());
    ADest.SetRecurrenceEndDate(ASource.GetRecurrenceEndDate());
    ADest.SetRecurrenceTimes(ASource.GetRecurrenceTimes());
    ADest.SetRecurrenceFrequency(ASource.GetRecurrenceFrequency());
    ADest.SetWorkdays(ASource.GetWorkdays());
    ADest.SetFirstDayOfWeek(ASource.GetFirstDayOfWeek());
    ADest.SetCalendarID(ASource.GetCalendarID());
    switch (ASource.GetRecurrencePattern()) {
    case TRecurrencePattern::rpDaily:
        ADest.SetDailyPattern(ASource.GetDailyPattern());
        break;
    case TRecurrencePattern::rpWeekly:
        ADest.SetWeeklyPattern(ASource.GetWeeklyPattern());
        break;
    case TRecurrencePattern::rpMonthly:
        ADest.SetMonthlyPattern(ASource.GetMonthlyPattern());
        break;
    case TRecurrencePattern::rpAnnually:
        ADest.SetAnnuallyPattern(ASource.GetAnnuallyPattern());
        break;
    case TRecurrencePattern::rpRegular:
        ADest.SetFestivalIdentifier(ASource.GetFestivalIdentifier());
        break;
    default:
        break;
    }
}

bool TRecurrenceInfo::SameRecurrenceInfo(const IRecurrenceInfo& A, const IRecurrenceInfo& B)
{
    const TRecurrencePattern pattern = A.GetRecurrencePattern();
    if (pattern == TRecurrencePattern::rpOnce && B.GetRecurrencePattern() == TRecurrencePattern::rpOnce)
        return true;
    if (pattern != B.GetRecurrencePattern() || !TDateUtils::SameTime(A.GetBeginTime(), B.GetBeginTime()) ||
        A.GetDurationMinutes() != B.GetDurationMinutes() || A.GetRecurrenceRangeType() != B.GetRecurrenceRangeType() ||
        !TDateUtils::SameDate(A.GetRecurrenceStartDate(), B.GetRecurrenceStartDate()) ||
        A.GetRecurrenceFrequency() != B.GetRecurrenceFrequency())
        return false;
    // the range's end: the date of a series that ends by date, the count of
    // one that ends after a number of times, nothing of an endless one
    switch (A.GetRecurrenceRangeType()) {
    case TRecurrenceRangeType::rrtEndByDate:
        if (!TDateUtils::SameDate(ComparableEndDate(A.GetRecurrenceEndDate()),
                                  ComparableEndDate(B.GetRecurrenceEndDate())))
            return false;
        break;
    case TRecurrenceRangeType::rrtEndByTimes:
        if (A.GetRecurrenceTimes() != B.GetRecurrenceTimes())
            return false;
        break;
    default:
        break;
    }
    // the pattern's own settings: the weekdays of a weekly series and the
    // first day of its weeks, the workdays where the pattern counts them, the
    // calendar of the patterns that count months, years or festivals
    switch (pattern) {
    case TRecurrencePattern::rpDaily:
        return A.GetDailyPattern() == B.GetDailyPattern() &&
               (A.GetDailyPattern() == TRecurrenceDailyPattern::rdpEveryDay || A.GetWorkdays() == B.GetWorkdays());
    case TRecurrencePattern::rpWeekly:
        return A.GetWeeklyPattern() == B.GetWeeklyPattern() && A.GetFirstDayOfWeek() == B.GetFirstDayOfWeek();
    case TRecurrencePattern::rpMonthly:
        return A.GetMonthlyPattern() == B.GetMonthlyPattern() && A.GetWorkdays() == B.GetWorkdays() &&
               A.GetFirstDayOfWeek() == B.GetFirstDayOfWeek() &&
               SameCalendarSystem(A.GetCalendarArithmetic(), B.GetCalendarArithmetic());
    case TRecurrencePattern::rpAnnually:
        return A.GetAnnuallyPattern() == B.GetAnnuallyPattern() && A.GetWorkdays() == B.GetWorkdays() &&
               A.GetFirstDayOfWeek() == B.GetFirstDayOfWeek() &&
               SameCalendarSystem(A.GetCalendarArithmetic(), B.GetCalendarArithmetic());
    case TRecurrencePattern::rpRegular:
        return A.GetFestivalIdentifier() == B.GetFestivalIdentifier() &&
               SameCalendarSystem(A.GetCalendarArithmetic(), B.GetCalendarArithmetic());
    default:
        return true;
    }
}

void TRecurrenceInfo::SetAsDefault(IWritableRecurrenceInfo& AInfo, int64_t ADefaultDurationMinutes, TDateTime ADateTime)
{
    AInfo.SetRecurrencePattern(TRecurrencePattern::rpWeekly);
    AInfo.SetBeginTime(TDateUtils::TimeOf(ADateTime));
    AInfo.SetDurationMinutes(ADefaultDurationMinutes);
    AInfo.SetRecurrenceRangeType(TRecurrenceRangeType::rrtNoEndDate);
    AInfo.SetRecurrenceStartDate(TDateUtils::DateOf(ADateTime));
    AInfo.SetRecurrenceTimes(10);
    AInfo.SetRecurrenceFrequency(1);
    AInfo.SetRecurrenceEndDate(AInfo.GetRecurrenceStartDate() +
                               double(AInfo.GetRecurrenceTimes() - 1) * AInfo.GetRecurrenceFrequency() * 7);
    AInfo.SetCalendarID(TCalendarMgr::Sole()->GregorianCalendarID());
    ICalendarOptions* options = TCalendarOptionsFactory::GetCalendarOptions();
    AInfo.SetWorkdays(options->GetWorkdays());
    AInfo.SetFirstDayOfWeek(options->GetFirstDayOfWeek());
    AInfo.SetDailyPattern(TRecurrenceDailyPattern::rdpEveryDay);
    AInfo.SetWeeklyPattern(TDaysOfWeek({TCalendarUtils::GetDayOfWeek(AInfo.GetRecurrenceStartDate())}));
    AInfo.SetMonthlyPattern(TRecurrenceMonthlyPattern::rmpOneDay);
    AInfo.SetAnnuallyPattern(TRecurrenceAnnuallyPattern::rapOneDayOfMonth);
    AInfo.SetFestivalIdentifier(-1);
}

void TRecurrenceInfo::CheckDurationTimeAmount(int64_t AAmount)
{
    if (AAmount < 0 || AAmount > MaxTypedAmount)
        DealInvalidDurationTimeAmount();
}

void TRecurrenceInfo::CheckRecurrenceFrequency(int32_t AFrequency)
{
    if (AFrequency < 1 || AFrequency > MaxTypedAmount)
        DealInvalidRecurrenceFrequency();
}

void TRecurrenceInfo::CheckRecurrenceTimes(int32_t ATimes)
{
    if (ATimes < 1 || ATimes > MaxTypedAmount)
        DealInvalidRecurrenceTimes();
}

void TRecurrenceInfo::DealInvalidDurationTimeAmount()
{
    throw EInvalidRecurrenceInfoException(
        Format(TXoRSStore::Sole()->InvalidDurationTimeAmountFmt(), 0, MaxTypedAmount));
}

void TRecurrenceInfo::DealInvalidRecurrenceFrequency()
{
    throw EInvalidRecurrenceInfoException(
        Format(TXoRSStore::Sole()->InvalidRecurrenceFrequencyFmt(), 1, MaxTypedAmount));
}

void TRecurrenceInfo::DealInvalidRecurrenceTimes()
{
    throw EInvalidRecurrenceInfoException(Format(TXoRSStore::Sole()->InvalidRecurrenceTimesFmt(), 1, MaxTypedAmount));
}

void TRecurrenceInfo::DealInvalidRecurrenceInfo()
{
    throw EInvalidRecurrenceInfoException(TXoRSStore::Sole()->InvalidRecurrenceInfo());
}

TCalendarArithmetic* TRecurrenceInfo::GetRecurrenceByCalendarArithmetic(const IRecurrenceInfo& AInfo)
{
    TCalendarArithmetic* own = AInfo.GetCalendarArithmetic();
    if (AInfo.GetRecurrencePattern() == TRecurrencePattern::rpRegular && own != nullptr &&
        own->IsGregorianFestival(AInfo.GetFestivalIdentifier()))
        return TGregorianCalendar::Sole();
    return own;
}

TCalendar* TRecurrenceInfo::GetRecurrenceByCalendar(const IRecurrenceInfo& AInfo)
{
    TCalendarMgr* mgr = TCalendarMgr::Sole();
    TCalendarArithmetic* own = AInfo.GetCalendarArithmetic();
    if (AInfo.GetRecurrencePattern() == TRecurrencePattern::rpRegular && own != nullptr &&
        own->IsGregorianFestival(AInfo.GetFestivalIdentifier()))
        return mgr->GregorianCalendar();
    return mgr->ItemByCalendarID(AInfo.GetCalendarID());
}

int32_t TRecurrenceInfo::GetDaysBetweenRecurrenceStartDateAndFestivalDate(const IRecurrenceInfo& AInfo)
{
    const TCalendarArithmetic* calendar = AInfo.GetCalendarArithmetic();
    if (calendar == nullptr)
        return 0;
    const TDateTime start = TDateUtils::DateOf(AInfo.GetRecurrenceStartDate());
    const TDateTime festival = calendar->FestivalDayOfYear(AInfo.GetFestivalIdentifier(), start);
    if (TDateUtils::InvalidDate(festival))
        return 0;
    return static_cast<int32_t>(std::lround(start - TDateUtils::DateOf(festival)));
}

// ---- Descriptions -----------------------------------------------------------------------------

QString TRecurrenceInfo::GetDescriptionOfRecurrenceInfo() const
{
    const QString pattern = GetDescriptionOfPatternInfo();
    if (pattern.isEmpty())
        return {};
    return Format(TXoRSStore::Sole()->RecurrencePatternInfoRangeInfoFmt(), pattern, GetRangeText());
}

QString TRecurrenceInfo::GetRangeText() const
{
    const TCalendarArithmetic* calendar = DescriptionCalendar(GetRecurrenceByCalendarArithmetic(*this));
    QString datePart = calendar->GetShortDateName(TDateUtils::DateOf(FRecurrenceStartDate));
    if (FRecurrenceRangeType != TRecurrenceRangeType::rrtNoEndDate)
        datePart = Format(TXoRSStore::Sole()->DateRangeFmt(), datePart,
                          calendar->GetShortDateName(TDateUtils::DateOf(FRecurrenceEndDate)));
    return JoinDateAndTimeRange(*this, GetEndTime(), datePart);
}

QString TRecurrenceInfo::JoinDateAndTimeRange(const IRecurrenceInfo& AInfo, TDateTime AEndTime,
                                              const QString& ADatePart)
{
    if (TDateUtils::SameTime(AEndTime, AInfo.GetBeginTime()))
        return ADatePart;
    const QString timePart =
        Format(TXoRSStore::Sole()->TimeRangeFmt(), TDateUtils::FormatShortTime(AInfo.GetBeginTime()),
               TDateUtils::FormatShortTime(AEndTime));
    return Format(TXoRSStore::Sole()->DateRangeAndTimeRangeFmt(), ADatePart, timePart);
}

QString TRecurrenceInfo::GetDescriptionOfPatternInfo() const
{
    TXoRSStore* texts = TXoRSStore::Sole();
    const int32_t frequency = FRecurrenceFrequency;
    const bool once = frequency == 1;
    switch (FRecurrencePattern) {
    case TRecurrencePattern::rpDaily:
        switch (FDailyPattern) {
        case TRecurrenceDailyPattern::rdpEveryWorkday:
            return texts->DescriptionOfEveryWorkday();
        case TRecurrenceDailyPattern::rdpEveryWorkend:
            return texts->DescriptionOfEveryWorkend();
        case TRecurrenceDailyPattern::rdpEveryDay:
            return Format(once ? texts->DescriptionOfEveryDayFmt() : texts->DescriptionOfEveryDaysFmt(), frequency);
        }
        return {};
    case TRecurrencePattern::rpWeekly:
        return Format(once ? texts->DescriptionOfEveryWeekFmt() : texts->DescriptionOfEveryWeeksFmt(), frequency,
                      TCalendarUtils::GetWeekdayLongName(FWeeklyPattern, FFirstDayOfWeek));
    case TRecurrencePattern::rpMonthly: {
        const TCalendarArithmetic* calendar = DescriptionCalendar(GetCalendarArithmetic());
        const bool gregorian = calendar->IsGregorianCalendar();
        const QString format =
            gregorian
                ? (once ? texts->DescriptionOfEveryMonthFmt() : texts->DescriptionOfEveryMonthsFmt())
                : (once ? texts->DescriptionOfEveryCalendarMonthFmt() : texts->DescriptionOfEveryCalendarMonthsFmt());
        return Format(format, frequency,
                      GetDescriptionOfMonthlyPattern(FMonthlyPattern, calendar, true, FRecurrenceStartDate, FWorkdays),
                      calendar->GetCalendarName());
    }
    case TRecurrencePattern::rpAnnually:
    case TRecurrencePattern::rpRegular: {
        const bool annually = FRecurrencePattern == TRecurrencePattern::rpAnnually;
        const TCalendarArithmetic* calendar =
            DescriptionCalendar(annually ? GetCalendarArithmetic() : GetRecurrenceByCalendarArithmetic(*this));
        const bool gregorian = calendar->IsGregorianCalendar();
        const QString format =
            gregorian
                ? (once ? texts->DescriptionOfEveryYearFmt() : texts->DescriptionOfEveryYearsFmt())
                : (once ? texts->DescriptionOfEveryCalendarYearFmt() : texts->DescriptionOfEveryCalendarYearsFmt());
        const QString subText = annually ? GetDescriptionOfAnnuallyPattern(FAnnuallyPattern, calendar, true,
                                                                           FRecurrenceStartDate, FWorkdays)
                                         : GetFestivalText(DescriptionCalendar(GetCalendarArithmetic()));
        return Format(format, frequency, subText, calendar->GetCalendarName());
    }
    default:
        return {};
    }
}

QString TRecurrenceInfo::GetFestivalText(const TCalendarArithmetic* ACalendarArithmetic) const
{
    const QString name = ACalendarArithmetic->GetFestivalName(FFestivalIdentifier);
    const TDateTime start = TDateUtils::DateOf(FRecurrenceStartDate);
    const TDateTime festival = ACalendarArithmetic->FestivalDayOfYear(FFestivalIdentifier, start);
    if (TDateUtils::InvalidDate(festival) || TDateUtils::SameDate(festival, start))
        return name;
    const auto days = static_cast<int32_t>(std::lround(std::abs(TDateUtils::DateOf(festival) - start)));
    return Format(start < festival ? TXoRSStore::Sole()->BeforeFestivalOneDayFmt()
                                   : TXoRSStore::Sole()->AfterFestivalOneDayFmt(),
                  name, days);
}

QString TRecurrenceInfo::GetDescriptionOfMonthlyPattern(TRecurrenceMonthlyPattern AMonthlyPattern, bool AShortDesc,
                                                        TDateTime ADueDate) const
{
    return GetDescriptionOfMonthlyPattern(AMonthlyPattern, DescriptionCalendar(GetCalendarArithmetic()), AShortDesc,
                                          ADueDate, FWorkdays);
}

QString TRecurrenceInfo::GetDescriptionOfAnnuallyPattern(TRecurrenceAnnuallyPattern AAnnuallyPattern, bool AShortDesc,
                                                         TDateTime ADueDate) const
{
    return GetDescriptionOfAnnuallyPattern(AAnnuallyPattern, DescriptionCalendar(GetCalendarArithmetic()), AShortDesc,
                                           ADueDate, FWorkdays);
}

QString TRecurrenceInfo::GetDescriptionOfMonthlyPattern(TRecurrenceMonthlyPattern AMonthlyPattern,
                                                        const TCalendarArithmetic* ACalendarArithmetic, bool AShortDesc,
                                                        TDateTime ADueDate, TDaysOfWeek AWorkdays)
{
    TXoRSStore* t = TXoRSStore::Sole();
    const TDateHelper helper(DescriptionCalendar(ACalendarArithmetic), TDateUtils::DateOf(ADueDate));
    const TDaysOfWeek workends = TCalendarUtils::GetOtherDaysOfWeek(AWorkdays);
    const QString weekday = TCalendarUtils::GetWeekdayLongName(TCalendarUtils::GetDayOfWeek(ADueDate));
    auto ordinal = [](int ANumber) { return TStrUtils::GetOrdinalNumber(ANumber); };
    switch (AMonthlyPattern) {
    case TRecurrenceMonthlyPattern::rmpOneDay:
        return Format(AShortDesc ? t->ShortOneDayFmt() : t->OneDayFmt(), ordinal(helper.Day()));
    case TRecurrenceMonthlyPattern::rmpLastOneDay:
        return Format(AShortDesc ? t->ShortLastOneDayFmt() : t->LastOneDayFmt(),
                      ordinal(helper.GetDayReverseIndexOfMonth()));
    case TRecurrenceMonthlyPattern::rmpOneWorkday:
        return Format(AShortDesc ? t->ShortOneWorkdayFmt() : t->OneWorkdayFmt(),
                      ordinal(helper.GetWorkdayIndexOfMonth(AWorkdays)));
    case TRecurrenceMonthlyPattern::rmpLastOneWorkday:
        return Format(AShortDesc ? t->ShortLastOneWorkdayFmt() : t->LastOneWorkdayFmt(),
                      ordinal(helper.GetWorkdayReverseIndexOfMonth(AWorkdays)));
    case TRecurrenceMonthlyPattern::rmpOneWorkend:
        return Format(AShortDesc ? t->ShortOneWorkendFmt() : t->OneWorkendFmt(),
                      ordinal(helper.GetWorkendIndexOfMonth(workends)));
    case TRecurrenceMonthlyPattern::rmpLastOneWorkend:
        return Format(AShortDesc ? t->ShortLastOneWorkendFmt() : t->LastOneWorkendFmt(),
                      ordinal(helper.GetWorkendReverseIndexOfMonth(workends)));
    case TRecurrenceMonthlyPattern::rmpOneWeek:
        return Format(AShortDesc ? t->ShortOneWeekFmt() : t->OneWeekFmt(), ordinal(helper.GetWeekdayIndexOfMonth()),
                      weekday);
    case TRecurrenceMonthlyPattern::rmpLastWeek:
        return Format(AShortDesc ? t->ShortLastWeekFmt() : t->LastWeekFmt(), weekday);
    }
    return {};
}

QString TRecurrenceInfo::GetDescriptionOfAnnuallyPattern(TRecurrenceAnnuallyPattern AAnnuallyPattern,
                                                         const TCalendarArithmetic* ACalendarArithmetic,
                                                         bool AShortDesc, TDateTime ADueDate, TDaysOfWeek AWorkdays)
{
    TXoRSStore* t = TXoRSStore::Sole();
    const TCalendarArithmetic* calendar = DescriptionCalendar(ACalendarArithmetic);
    const TDateHelper helper(calendar, TDateUtils::DateOf(ADueDate));
    const TDaysOfWeek workends = TCalendarUtils::GetOtherDaysOfWeek(AWorkdays);
    const QString weekday = TCalendarUtils::GetWeekdayLongName(TCalendarUtils::GetDayOfWeek(ADueDate));
    const QString month = calendar->GetMonthName(TDateUtils::DateOf(ADueDate));
    auto ordinal = [](int ANumber) { return TStrUtils::GetOrdinalNumber(ANumber); };
    switch (AAnnuallyPattern) {
    case TRecurrenceAnnuallyPattern::rapOneDayOfMonth:
        return Format(AShortDesc ? t->ShortOneDayOfMonthFmt() : t->OneDayOfMonthFmt(), month, ordinal(helper.Day()));
    case TRecurrenceAnnuallyPattern::rapLastOneDayOfMonth:
        return Format(AShortDesc ? t->ShortLastOneDayOfMonthFmt() : t->LastOneDayOfMonthFmt(), month,
                      ordinal(helper.GetDayReverseIndexOfMonth()));
    case TRecurrenceAnnuallyPattern::rapOneWorkdayOfMonth:
        return Format(AShortDesc ? t->ShortOneWorkdayOfMonthFmt() : t->OneWorkdayOfMonthFmt(), month,
                      ordinal(helper.GetWorkdayIndexOfMonth(AWorkdays)));
    case TRecurrenceAnnuallyPattern::rapLastOneWorkdayOfMonth:
        return Format(AShortDesc ? t->ShortLastOneWorkdayOfMonthFmt() : t->LastOneWorkdayOfMonthFmt(), month,
                      ordinal(helper.GetWorkdayReverseIndexOfMonth(AWorkdays)));
    case TRecurrenceAnnuallyPattern::rapOneWorkendOfMonth:
        return Format(AShortDesc ? t->ShortOneWorkendOfMonthFmt() : t->OneWorkendOfMonthFmt(), month,
                      ordinal(helper.GetWorkendIndexOfMonth(workends)));
    case TRecurrenceAnnuallyPattern::rapLastOneWorkendOfMonth:
        return Format(AShortDesc ? t->ShortLastOneWorkendOfMonthFmt() : t->LastOneWorkendOfMonthFmt(), month,
                      ordinal(helper.GetWorkendReverseIndexOfMonth(workends)));
    case TRecurrenceAnnuallyPattern::rapOneWeekOfMonth:
        return Format(AShortDesc ? t->ShortOneWeekOfMonthFmt() : t->OneWeekOfMonthFmt(), month,
                      ordinal(helper.GetWeekdayIndexOfMonth()), weekday);
    case TRecurrenceAnnuallyPattern::rapLastWeekOfMonth:
        return Format(AShortDesc ? t->ShortLastWeekOfMonthFmt() : t->LastWeekOfMonthFmt(), month, weekday);
    }
    return {};
}
