#pragma once

// The calendar rows of the open data file: which one is the Gregorian row,
// which is the user's second ("spare") calendar, which calendars are active for
// display and recurrence, and which festivals they offer. The manager also is
// the calendar store through which the library's date controls reach the
// calendars.
//
// The rows load when the program's data file opens and go when it closes;
// while no file is open the list is empty.

#include "Calendar.h"
#include "EventTaskTypes.h"
#include "OptionsNotificationMgr.h"
#include "XoDBFileBase.h"
#include "qvCalendarStore.h"
#include "qvObjectList.h"

// A calendar question the open file cannot answer: no file or no Gregorian
// row, or a calendar key that names no usable row.
class ECalendarMgrError : public Exception {
public:
    using Exception::Exception;
};

class TCalendarMgr : public TNoRefInterfacedObjectList,
                     public IOptionsObserver,
                     public IqvCalendarStore,
                     public IXoDBFileObserver {
public:
    TCalendarMgr();
    // Leaves every list it was registered in.
    ~TCalendarMgr() override;

    // The single manager, made on first use when ACreate is true.
    static TCalendarMgr* Sole(bool ACreate = true);
    // The start-up registrations: the manager as data-file observer, options
    // observer, provider of the date controls' calendar store and the options'
    // calendar lookup. Unregister undoes them and frees the manager.
    static void Register();
    static void Unregister();

    // The rows in load order.
    TCalendar* GetCalendar(int AIndex) const;
    // nullptr when no row has the key (the GUID).
    TCalendar* ItemByCalendarID(int32_t ACalendarID) const;
    TCalendar* ItemByCalendarGUID(const TGUID& ACalendarGUID) const;
    // The key of the Gregorian row; ECalendarMgrError without one.
    int32_t GregorianCalendarID() const;
    TCalendar* GregorianCalendar() const { return FGregorianCalendar; }
    TCalendar* SpareCalendar() const { return FSpareCalendar; }

    // The Gregorian row, the spare row, then (when the options allow all
    // calendars) the other rows in list order; rows whose calendar system the
    // program does not know are never active. With AOnlyCalendarWithFestival
    // the Gregorian row only when some active calendar has a festival on
    // Gregorian dates, another row only when its system has festivals of its
    // own dates.
    TCalendarDynArray GetActiveCalendars(bool AOnlyCalendarWithFestival) const;
    bool HasCalendarWithFestival() const;
    TCalendar* GetFirstCalendarWithFestival() const;
    // The festivals on Gregorian dates of the active calendars, each with its
    // row's key, in the order of the active calendars.
    TFestivalInfoDynArray GetGregorianFestivals() const;
    bool HasGregorianFestival() const;
    bool IsActiveCalendar(int32_t ACalendarID) const;

    // ---- IXoDBFileObserver
    void DBFileOpened(TXoDBFileBase* ADBFile) override;
    void DBFileClosing(TXoDBFileBase* ADBFile) override;
    TObject* GetObject() override { return this; }

    // ---- IOptionsObserver: a change of the calendar settings reads the spare
    // calendar again.
    void OptionsModified(TOptionsKinds AModifiedOptionsKinds) override;

    // ---- IqvCalendarStore: each entry raises ECalendarMgrError for a key that
    // names no row with a known calendar system.
    // Always the Gregorian key first; kind 1 nothing more; else the spare
    // calendar's key; kind 2 nothing more; then the other rows' keys for kind 3,
    // and for kind 0 when the options allow all calendars.
    void GetCalendarIDs(int32_t AKind, QList<int32_t>& AIDs) override;
    QString GetCalendarName(int32_t ACalendarID) override;
    int32_t GetGregorianCalendarID() override;
    // Whether the key names a row of a known calendar system (never raises).
    bool CalendarExists(int32_t ACalendarID) override;
    TDateTime GetMinDate(int32_t ACalendarID) override;
    TDateTime GetMaxDate(int32_t ACalendarID) override;
    int32_t ClearLeapInfoOfMonth(int32_t ACalendarID, int32_t AMonth) override;
    int32_t MonthsOfYear(int32_t ACalendarID, int32_t AYear) override;
    bool ContainsMonth(int32_t ACalendarID, int32_t AYear, int32_t AMonth) override;
    int32_t MonthOfYearFromMonthIndex(int32_t ACalendarID, int32_t AYear, int32_t AIndex) override;
    int32_t MonthIndexOfYearFromMonth(int32_t ACalendarID, int32_t AYear, int32_t AMonth) override;
    QString GetMonthName(int32_t ACalendarID, int32_t AMonth) override;
    int32_t DaysOfMonth(int32_t ACalendarID, int32_t AYear, int32_t AMonth) override;
    QString GetDayName(int32_t ACalendarID, int32_t AYear, int32_t AMonth, int32_t ADay) override;
    TDateTime ToGregorian(int32_t ACalendarID, int32_t AYear, int32_t AMonth, int32_t ADay) override;
    void FromGregorian(int32_t ACalendarID, TDateTime ADate, int32_t& AYear, int32_t& AMonth, int32_t& ADay) override;
    QString FormatDate(int32_t ACalendarID, TDateTime ADate) override;
    TCalendarYMDOrderKind GetYMDOrderKind(int32_t ACalendarID) override;

private:
    void LoadCalendars(TXoDBFileBase* ADBFile);
    void ClearCalendars();
    void ReadSpareCalendar();
    // The calendar system of the row of the key; ECalendarMgrError when there
    // is none.
    TCalendarArithmetic* Arithmetic(int32_t ACalendarID) const;
    bool Usable(const TCalendar* ACalendar) const;

    TCalendar* FGregorianCalendar = nullptr;
    TCalendar* FSpareCalendar = nullptr;
};
