#pragma once

// Recurrence settings: which pattern a recurring event or task follows, how
// often, from when to when, in which calendar system months and years count,
// which days are work days. All recurrence code reads and writes settings
// through IRecurrenceInfo and IWritableRecurrenceInfo; the event and task
// records implement them over their own columns, TRecurrenceInfo is the
// detached value object.

#include "Exception.h"
#include "Object.h"
#include "RecurrenceTypes.h"
#include "qvTypes.h"

#include <QString>

#include <cstdint>

class TCalendar;
class TCalendarArithmetic;

// Settings that cannot recur as asked, and typed values outside their range.
class EInvalidRecurrenceInfoException : public Exception {
public:
    using Exception::Exception;
};

class IRecurrenceInfo {
public:
    virtual ~IRecurrenceInfo() = default;
    virtual TRecurrencePattern GetRecurrencePattern() const = 0;
    // The time of day at which each occurrence begins.
    virtual TDateTime GetBeginTime() const = 0;
    // The length of each occurrence in minutes; -1 for none.
    virtual int64_t GetDurationMinutes() const = 0;
    virtual TRecurrenceRangeType GetRecurrenceRangeType() const = 0;
    virtual TDateTime GetRecurrenceStartDate() const = 0;
    // The null date when the series has no end.
    virtual TDateTime GetRecurrenceEndDate() const = 0;
    virtual int32_t GetRecurrenceTimes() const = 0;
    // Every N days, weeks, months or years.
    virtual int32_t GetRecurrenceFrequency() const = 0;
    // The key of the calendar row in which months and years count.
    virtual int32_t GetCalendarID() const = 0;
    // That row's calendar system; nullptr when the open file has no such row.
    virtual TCalendarArithmetic* GetCalendarArithmetic() const = 0;
    virtual TDaysOfWeek GetWorkdays() const = 0;
    // 1 Monday ... 7 Sunday.
    virtual int32_t GetFirstDayOfWeek() const = 0;
    virtual TRecurrenceDailyPattern GetDailyPattern() const = 0;
    virtual TRecurrenceWeeklyPattern GetWeeklyPattern() const = 0;
    virtual TRecurrenceMonthlyPattern GetMonthlyPattern() const = 0;
    virtual TRecurrenceAnnuallyPattern GetAnnuallyPattern() const = 0;
    // -1 for none.
    virtual int32_t GetFestivalIdentifier() const = 0;
};

class IWritableRecurrenceInfo : public IRecurrenceInfo {
public:
    virtual void SetRecurrencePattern(TRecurrencePattern AValue) = 0;
    virtual void SetBeginTime(TDateTime AValue) = 0;
    virtual void SetDurationMinutes(int64_t AValue) = 0;
    virtual void SetRecurrenceRangeType(TRecurrenceRangeType AValue) = 0;
    virtual void SetRecurrenceStartDate(TDateTime AValue) = 0;
    virtual void SetRecurrenceEndDate(TDateTime AValue) = 0;
    virtual void SetRecurrenceTimes(int32_t AValue) = 0;
    virtual void SetRecurrenceFrequency(int32_t AValue) = 0;
    virtual void SetFirstDayOfWeek(int32_t AValue) = 0;
    virtual void SetWorkdays(TDaysOfWeek AValue) = 0;
    virtual void SetCalendarID(int32_t AValue) = 0;
    virtual void SetDailyPattern(TRecurrenceDailyPattern AValue) = 0;
    virtual void SetWeeklyPattern(TRecurrenceWeeklyPattern AValue) = 0;
    virtual void SetMonthlyPattern(TRecurrenceMonthlyPattern AValue) = 0;
    virtual void SetAnnuallyPattern(TRecurrenceAnnuallyPattern AValue) = 0;
    virtual void SetFestivalIdentifier(int32_t AValue) = 0;
};

class ITaskRecurrenceInfo {
public:
    virtual ~ITaskRecurrenceInfo() = default;
    // The next occurrence is due a time after the task was completed.
    virtual bool GetRecurrenceOnCompletionTime() const = 0;
};

class IWritableTaskRecurrenceInfo : public ITaskRecurrenceInfo {
public:
    virtual void SetRecurrenceOnCompletionTime(bool AValue) = 0;
};

class TRecurrenceInfo : public TObject, public IWritableRecurrenceInfo {
public:
    // A copy of ASource; without one, the defaults (weekly on the weekday of
    // the next half or full hour, in the Gregorian calendar; work days and
    // first day of the week from the calendar options).
    explicit TRecurrenceInfo(const IRecurrenceInfo* ASource = nullptr);
    ~TRecurrenceInfo() override;

    void CopyFrom(const IRecurrenceInfo& ASource);
    bool Equals(const IRecurrenceInfo& ARecurrenceInfo) const;
    virtual bool Equals(const TRecurrenceInfo& ARecurrenceInfo) const;

    // The date and time the defaults start at: the next half or full hour.
    virtual TDateTime GetDefaultNextDueTime() const;
    // 30 minutes.
    virtual int64_t GetDefaultDurationMinutes() const;
    // "<pattern> effective <range>."; empty for a single occurrence.
    virtual QString GetDescriptionOfRecurrenceInfo() const;
    // Raises EInvalidRecurrenceInfoException for a weekly pattern without weekdays.
    virtual void CheckData() const;

    // The begin time when there is no duration, else the time of day the
    // duration later (past midnight it wraps).
    TDateTime GetEndTime() const;
    // "every 2 weeks on Monday, Friday", "the 15th of every month" ...; empty
    // for a single occurrence and unknown patterns.
    QString GetDescriptionOfPatternInfo() const;
    // The text of a sub-pattern for a due date, in the settings' calendar
    // system and with their work days.
    QString GetDescriptionOfMonthlyPattern(TRecurrenceMonthlyPattern AMonthlyPattern, bool AShortDesc,
                                           TDateTime ADueDate) const;
    QString GetDescriptionOfAnnuallyPattern(TRecurrenceAnnuallyPattern AAnnuallyPattern, bool AShortDesc,
                                            TDateTime ADueDate) const;

    // ---- Over any settings
    // Pattern, begin time, duration, range type, start and end date, times,
    // frequency, work days, first day of week, calendar; then only the
    // sub-setting of the source's pattern (the others keep their values).
    static void CopyRecurrenceInfo(const IRecurrenceInfo& ASource, IWritableRecurrenceInfo& ADest);
    // Two single occurrences are equal; else the settings the pattern and
    // the range in use read: the end date only of a series ending by date,
    // the count only of one ending after a number of occurrences (its end
    // date is the date of its last occurrence, which the other settings
    // decide), neither of an endless one; no calendar of a daily or weekly one.
    static bool SameRecurrenceInfo(const IRecurrenceInfo& ARecurrenceInfo1, const IRecurrenceInfo& ARecurrenceInfo2);
    static void SetAsDefault(IWritableRecurrenceInfo& ARecurrenceInfo, int64_t ADefaultDurationMinutes,
                             TDateTime ADateTime);
    // Range checks of typed values: 0..32767 minutes, 1..32767 for frequency and times.
    static void CheckDurationTimeAmount(int64_t AAmount);
    static void CheckRecurrenceFrequency(int32_t AFrequency);
    static void CheckRecurrenceTimes(int32_t ATimes);
    [[noreturn]] static void DealInvalidDurationTimeAmount();
    [[noreturn]] static void DealInvalidRecurrenceFrequency();
    [[noreturn]] static void DealInvalidRecurrenceTimes();
    [[noreturn]] static void DealInvalidRecurrenceInfo();
    // The calendar system a series steps in: the Gregorian one for a festival
    // series whose festival falls on Gregorian dates, else the settings' own.
    static TCalendarArithmetic* GetRecurrenceByCalendarArithmetic(const IRecurrenceInfo& ARecurrenceInfo);
    // The same choice as a calendar row of the open file.
    static TCalendar* GetRecurrenceByCalendar(const IRecurrenceInfo& ARecurrenceInfo);
    // The signed whole days from the festival (in the start date's year) to the
    // start date; 0 when the festival has no date that year.
    static int32_t GetDaysBetweenRecurrenceStartDateAndFestivalDate(const IRecurrenceInfo& ARecurrenceInfo);
    static QString GetDescriptionOfMonthlyPattern(TRecurrenceMonthlyPattern AMonthlyPattern,
                                                  const TCalendarArithmetic* ACalendarArithmetic, bool AShortDesc,
                                                  TDateTime ADueDate, TDaysOfWeek AWorkdays);
    static QString GetDescriptionOfAnnuallyPattern(TRecurrenceAnnuallyPattern AAnnuallyPattern,
                                                   const TCalendarArithmetic* ACalendarArithmetic, bool AShortDesc,
                                                   TDateTime ADueDate, TDaysOfWeek AWorkdays);

    // ---- IRecurrenceInfo
    TRecurrencePattern GetRecurrencePattern() const override { return FRecurrencePattern; }
    TDateTime GetBeginTime() const override { return FBeginTime; }
    int64_t GetDurationMinutes() const override { return FDurationMinutes; }
    TRecurrenceRangeType GetRecurrenceRangeType() const override { return FRecurrenceRangeType; }
    TDateTime GetRecurrenceStartDate() const override { return FRecurrenceStartDate; }
    TDateTime GetRecurrenceEndDate() const override { return FRecurrenceEndDate; }
    int32_t GetRecurrenceTimes() const override { return FRecurrenceTimes; }
    int32_t GetRecurrenceFrequency() const override { return FRecurrenceFrequency; }
    int32_t GetCalendarID() const override { return FCalendarID; }
    TCalendarArithmetic* GetCalendarArithmetic() const override;
    TDaysOfWeek GetWorkdays() const override { return FWorkdays; }
    int32_t GetFirstDayOfWeek() const override { return FFirstDayOfWeek; }
    TRecurrenceDailyPattern GetDailyPattern() const override { return FDailyPattern; }
    TRecurrenceWeeklyPattern GetWeeklyPattern() const override { return FWeeklyPattern; }
    TRecurrenceMonthlyPattern GetMonthlyPattern() const override { return FMonthlyPattern; }
    TRecurrenceAnnuallyPattern GetAnnuallyPattern() const override { return FAnnuallyPattern; }
    int32_t GetFestivalIdentifier() const override { return FFestivalIdentifier; }

    // ---- IWritableRecurrenceInfo
    void SetRecurrencePattern(TRecurrencePattern AValue) override { FRecurrencePattern = AValue; }
    void SetBeginTime(TDateTime AValue) override { FBeginTime = AValue; }
    void SetDurationMinutes(int64_t AValue) override { FDurationMinutes = AValue; }
    void SetRecurrenceRangeType(TRecurrenceRangeType AValue) override { FRecurrenceRangeType = AValue; }
    void SetRecurrenceStartDate(TDateTime AValue) override { FRecurrenceStartDate = AValue; }
    void SetRecurrenceEndDate(TDateTime AValue) override { FRecurrenceEndDate = AValue; }
    void SetRecurrenceTimes(int32_t AValue) override { FRecurrenceTimes = AValue; }
    void SetRecurrenceFrequency(int32_t AValue) override { FRecurrenceFrequency = AValue; }
    void SetFirstDayOfWeek(int32_t AValue) override { FFirstDayOfWeek = AValue; }
    void SetWorkdays(TDaysOfWeek AValue) override { FWorkdays = AValue; }
    void SetCalendarID(int32_t AValue) override { FCalendarID = AValue; }
    void SetDailyPattern(TRecurrenceDailyPattern AValue) override { FDailyPattern = AValue; }
    void SetWeeklyPattern(TRecurrenceWeeklyPattern AValue) override { FWeeklyPattern = AValue; }
    void SetMonthlyPattern(TRecurrenceMonthlyPattern AValue) override { FMonthlyPattern = AValue; }
    void SetAnnuallyPattern(TRecurrenceAnnuallyPattern AValue) override { FAnnuallyPattern = AValue; }
    void SetFestivalIdentifier(int32_t AValue) override { FFestivalIdentifier = AValue; }

protected:
    // For derived classes that fill their own defaults.
    struct TNoDefaults {};
    explicit TRecurrenceInfo(TNoDefaults);
    // "<date part>" or "<date part> from <begin> to <end>".
    static QString JoinDateAndTimeRange(const IRecurrenceInfo& ARecurrenceInfo, TDateTime AEndTime,
                                        const QString& ADatePart);

private:
    QString GetRangeText() const;
    QString GetFestivalText(const TCalendarArithmetic* ACalendarArithmetic) const;

    TRecurrencePattern FRecurrencePattern = TRecurrencePattern::rpOnce;
    TDateTime FBeginTime = 0;
    int64_t FDurationMinutes = -1;
    TRecurrenceRangeType FRecurrenceRangeType = TRecurrenceRangeType::rrtNoEndDate;
    TDateTime FRecurrenceStartDate = 0;
    TDateTime FRecurrenceEndDate = NullDateTime;
    int32_t FRecurrenceTimes = 0;
    int32_t FRecurrenceFrequency = 1;
    int32_t FCalendarID = 0;
    TDaysOfWeek FWorkdays;
    int32_t FFirstDayOfWeek = 1;
    TRecurrenceDailyPattern FDailyPattern = TRecurrenceDailyPattern::rdpEveryDay;
    TRecurrenceWeeklyPattern FWeeklyPattern;
    TRecurrenceMonthlyPattern FMonthlyPattern = TRecurrenceMonthlyPattern::rmpOneDay;
    TRecurrenceAnnuallyPattern FAnnuallyPattern = TRecurrenceAnnuallyPattern::rapOneDayOfMonth;
    int32_t FFestivalIdentifier = -1;
};
