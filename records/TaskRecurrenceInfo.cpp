/*
 * Adds one flag, whether a task repeats after its completion, to the general recurrence settings,
 * and carries it through copying, comparing and describing. The general part is left to
 * TRecurrenceInfo, while the two static helpers at the end handle the flag. A new field of the
 * task part must go into both helpers, or copies lose it and comparisons miss it.
 */
#include "TaskRecurrenceInfo.h"

#include "CalendarArithmetic.h"
#include "EventTaskUtils.h"
#include "Format.h"
#include "GregorianCalendar.h"
#include "XoMultiLang.h"
#include "qvDateUtils.h"

TTaskRecurrenceInfo::TTaskRecurrenceInfo(const IRecurrenceInfo* ARecurrenceInfo,
                                         const ITaskRecurrenceInfo* ATaskRecurrenceInfo)
    : TRecurrenceInfo(TNoDefaults{})
{
    // The base starts without defaults, so one of these two branches has to fill in the general
    // settings.
    if (ARecurrenceInfo != nullptr)
        CopyRecurrenceInfo(*ARecurrenceInfo, *this);
    else
        SetAsDefault(*this, TTaskRecurrenceInfo::GetDefaultDurationMinutes(),
                     TTaskRecurrenceInfo::GetDefaultNextDueTime());
    if (ATaskRecurrenceInfo != nullptr)
        CopyTaskRecurrenceInfo(*ATaskRecurrenceInfo, *this);
}

TTaskRecurrenceInfo::~TTaskRecurrenceInfo() = default;

void TTaskRecurrenceInfo::CopyFrom(const ITaskRecurrenceInfo& ASource)
{
    CopyTaskRecurrenceInfo(ASource, *this);
}

bool TTaskRecurrenceInfo::Equals(const ITaskRecurrenceInfo& ATaskRecurrenceInfo) const
{
    return SameTaskRecurrenceInfo(ATaskRecurrenceInfo, *this);
}

bool TTaskRecurrenceInfo::Equals(const TRecurrenceInfo& ARecurrenceInfo) const
{
    // The cast selects the base overload that takes the settings interface.
    if (!TRecurrenceInfo::Equals(static_cast<const IRecurrenceInfo&>(ARecurrenceInfo)))
        return false;
    // Settings without a task part compare as equal here once the general settings match, whatever
    // this object's flag says.
    const auto* task = dynamic_cast<const ITaskRecurrenceInfo*>(&ARecurrenceInfo);
    return task == nullptr || Equals(*task);
}

TDateTime TTaskRecurrenceInfo::GetDefaultNextDueTime() const
{
    return Date();
}

int64_t TTaskRecurrenceInfo::GetDefaultDurationMinutes() const
{
    return -1;
}

void TTaskRecurrenceInfo::CheckData() const
{
    TRecurrenceInfo::CheckData();
}

QString TTaskRecurrenceInfo::GetDescriptionOfRecurrenceInfo() const
{
    if (!FRecurrenceOnCompletionTime)
        return TRecurrenceInfo::GetDescriptionOfRecurrenceInfo();
    TXoRSStore* texts = TXoRSStore::Sole();
    const int32_t frequency = GetRecurrenceFrequency();
    // A frequency of 1 takes the singular unit, 2 and above the plural.
    const QString unit = TEventTaskUtils::GetDescriptionOfTimeUnit(
        TEventTaskUtils::RecurrencePatternToTimeUnit(GetRecurrencePattern()),
        frequency < 2 ? TSingularOrPluralKind::spkSingular : TSingularOrPluralKind::spkPlural,
        TStrCaseKind::sckLowerCase);
    const QString pattern = Format(texts->DescriptionOfRecurrenceOnCompletionTimeFmt(), frequency, unit);

    const TCalendarArithmetic* calendar = GetCalendarArithmetic();
    // The description needs a calendar to write the start date, so the Gregorian one steps in when
    // none is set.
    if (calendar == nullptr)
        calendar = TGregorianCalendar::Sole();
    QString datePart = calendar->GetShortDateName(TDateUtils::DateOf(GetRecurrenceStartDate()));
    // An end after a number of times is worked into the date part, which is then joined with the
    // times of day.
    if (GetRecurrenceRangeType() == TRecurrenceRangeType::rrtEndByTimes)
        datePart = Format(texts->RecurrenceStartDateEndByTimesInfoFmt(), datePart,
                          Format(texts->RecurrenceEndByTimesFmt(), GetRecurrenceTimes()));
    return Format(texts->RecurrencePatternInfoRangeInfoFmt(), pattern,
                  JoinDateAndTimeRange(*this, GetEndTime(), datePart));
}

void TTaskRecurrenceInfo::CopyTaskRecurrenceInfo(const ITaskRecurrenceInfo& ASource, IWritableTaskRecurrenceInfo& ADest)
{
    ADest.SetRecurrenceOnCompletionTime(ASource.GetRecurrenceOnCompletionTime());
}

bool TTaskRecurrenceInfo::SameTaskRecurrenceInfo(const ITaskRecurrenceInfo& A, const ITaskRecurrenceInfo& B)
{
    return A.GetRecurrenceOnCompletionTime() == B.GetRecurrenceOnCompletionTime();
}
