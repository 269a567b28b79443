#pragma once

// How the library's controls (the date editor) reach the calendar systems: an
// interface that the calendar manager of the record model implements, and one
// provider routine that it installs at start-up and removes at its end.
// Without a provider there is no store: controls then know the Gregorian
// calendar alone.
//
// A calendar is named by the key of its calendar row; dates are whole-day
// TDateTime values of the Gregorian day count.

#include "DateTimeCore.h"
#include "qvCalendarTypes.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

class IqvCalendarStore {
public:
    virtual ~IqvCalendarStore() = default;
    // The calendars offered for a kind; the library asks kind 0 (the calendars
    // a date may be entered in).
    virtual void GetCalendarIDs(int32_t AKind, QList<int32_t>& AIDs) = 0;
    virtual QString GetCalendarName(int32_t ACalendarID) = 0;
    virtual int32_t GetGregorianCalendarID() = 0;
    virtual bool CalendarExists(int32_t ACalendarID) = 0;
    // The earliest and latest dates the calendar supports.
    virtual TDateTime GetMinDate(int32_t ACalendarID) = 0;
    virtual TDateTime GetMaxDate(int32_t ACalendarID) = 0;
    // The month number without its leap mark.
    virtual int32_t ClearLeapInfoOfMonth(int32_t ACalendarID, int32_t AMonth) = 0;
    // The number of months of the year (13 in a lunar leap year).
    virtual int32_t MonthsOfYear(int32_t ACalendarID, int32_t AYear) = 0;
    virtual bool ContainsMonth(int32_t ACalendarID, int32_t AYear, int32_t AMonth) = 0;
    // The month number of the AIndex-th month (from 1) of the year, and back.
    virtual int32_t MonthOfYearFromMonthIndex(int32_t ACalendarID, int32_t AYear, int32_t AIndex) = 0;
    virtual int32_t MonthIndexOfYearFromMonth(int32_t ACalendarID, int32_t AYear, int32_t AMonth) = 0;
    virtual QString GetMonthName(int32_t ACalendarID, int32_t AMonth) = 0;
    virtual int32_t DaysOfMonth(int32_t ACalendarID, int32_t AYear, int32_t AMonth) = 0;
    virtual QString GetDayName(int32_t ACalendarID, int32_t AYear, int32_t AMonth, int32_t ADay) = 0;
    virtual TDateTime ToGregorian(int32_t ACalendarID, int32_t AYear, int32_t AMonth, int32_t ADay) = 0;
    virtual void FromGregorian(int32_t ACalendarID, TDateTime ADate, int32_t& AYear, int32_t& AMonth,
                               int32_t& ADay) = 0;
    // The date written in that calendar.
    virtual QString FormatDate(int32_t ACalendarID, TDateTime ADate) = 0;
    virtual TCalendarYMDOrderKind GetYMDOrderKind(int32_t ACalendarID) = 0;
};

// Answers the current store (nullptr when there is none).
using TqvCalendarStoreProvider = std::function<IqvCalendarStore*()>;

// Installs the provider; a later call replaces it, an empty one removes it.
void SetCalendarStoreProvider(TqvCalendarStoreProvider AProvider);
// The provider's answer, nullptr without a provider.
IqvCalendarStore* GetCalendarStore();
// The year, in the calendar, of its earliest and latest supported dates.
int32_t SupportsMinYear(IqvCalendarStore* AStore, int32_t ACalendarID);
int32_t SupportsMaxYear(IqvCalendarStore* AStore, int32_t ACalendarID);
