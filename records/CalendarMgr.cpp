/*
 * Keeps the calendar rows of the program's data file and answers calendar questions by row key.
 * Opening the file fills the list and picks the Gregorian and spare rows, closing it empties the
 * list, and a change of the calendar options picks the spare row again. Both picks are plain
 * pointers into the list, so they are valid only while its rows live. Store calls go from the key
 * through Arithmetic to the row's calendar system, which does the computing. Register connects the
 * manager to these events and callers, and Unregister takes it out again.
 */
#include "CalendarMgr.h"

#include "CalendarOptionsFactory.h"
#include "Format.h"
#include "ScopeGuards.h"
#include "Options.h"
#include "XoMultiLang.h"
#include "qvDataGatewayBase.h"
#include "qvUtils.h"

#include <algorithm>

namespace {

TSoleHolder<TCalendarMgr>& Holder()
{
    // A function-local static is built on the first call, so the holder does not depend on the
    // initialization order of other source files.
    static TSoleHolder<TCalendarMgr> holder;
    return holder;
}

const QString CalendarGUIDField = QStringLiteral("C_CalendarGUID");

} // namespace

TCalendarMgr::TCalendarMgr() : TNoRefInterfacedObjectList(false) {}

TCalendarMgr::~TCalendarMgr()
{
    // Asked for with false and tested for null, because the manager must leave the list only if a
    // notification manager still exists.
    if (TOptionsNotificationMgr* notifications = TOptionsNotificationMgr::Sole(false))
        notifications->DetachObserver(this);
    TXoDBFileBase::UnregisterObserver(this);
    // The rows are freed here, while the list base class is still alive to be emptied.
    ClearCalendars();
}

TCalendarMgr* TCalendarMgr::Sole(bool ACreate)
{
    return Holder().Get(ACreate);
}

void TCalendarMgr::Register()
{
    TCalendarMgr* manager = Sole();
    TXoDBFileBase::RegisterObserver(manager);
    TOptionsNotificationMgr::Sole()->AttachObserver(manager);
    // The provider looks the manager up at each call and passes false, so after Unregister it
    // yields nullptr instead of a dangling pointer or a newly made manager.
    SetCalendarStoreProvider([]() -> IqvCalendarStore* { return Sole(false); });
    TOptions::SetCalendarLookup({[](const TGUID& ACalendarGUID) -> TCalendar* {
                                     TCalendarMgr* manager = Sole(false);
                                     return manager ? manager->ItemByCalendarGUID(ACalendarGUID) : nullptr;
                                 },
                                 [](TCalendar* ACalendar) { return ACalendar->CalendarGUID(); }});
}

void TCalendarMgr::Unregister()
{
    // The lookup and the provider go first, so neither can reach the manager while it is being
    // destroyed.
    TOptions::SetCalendarLookup({});
    SetCalendarStoreProvider({});
    // The destructor leaves the observer lists.
    Holder().Free();
}

// ---- The rows -------------------------------------------------------------------------------------

TCalendar* TCalendarMgr::GetCalendar(int AIndex) const
{
    return static_cast<TCalendar*>(GetItem(AIndex));
}

TCalendar* TCalendarMgr::ItemByCalendarID(int32_t ACalendarID) const
{
    // A linear scan in load order; if two rows shared a key, the first would win.
    for (int i = 0; i < Count(); ++i)
        if (GetCalendar(i)->Key() == ACalendarID)
            return GetCalendar(i);
    return nullptr;
}

TCalendar* TCalendarMgr::ItemByCalendarGUID(const TGUID& ACalendarGUID) const
{
    for (int i = 0; i < Count(); ++i) {
        // A malformed GUID text matches nothing.
        TGUID guid;
        if (TqvUtils::TryStringToGUID(GetCalendar(i)->FieldByName(CalendarGUIDField).AsString(), guid) &&
            guid == ACalendarGUID)
            return GetCalendar(i);
    }
    return nullptr;
}

int32_t TCalendarMgr::GregorianCalendarID() const
{
    // The pointer is set by LoadCalendars and reset by ClearCalendars, so this raises whenever no
    // file is loaded.
    if (!FGregorianCalendar)
        throw ECalendarMgrError(TXoRSStore::Sole()->NoGregorianCalendar());
    return FGregorianCalendar->Key();
}

bool TCalendarMgr::Usable(const TCalendar* ACalendar) const
{
    return ACalendar && ACalendar->CalendarArithmetic();
}

TCalendarDynArray TCalendarMgr::GetActiveCalendars(bool AOnlyCalendarWithFestival) const
{
    TCalendarDynArray candidates;
    if (Usable(FGregorianCalendar))
        candidates.append(FGregorianCalendar);
    // The spare calendar may be the Gregorian row itself, which must not be listed twice.
    if (Usable(FSpareCalendar) && FSpareCalendar != FGregorianCalendar)
        candidates.append(FSpareCalendar);
    if (TCalendarOptionsFactory::GetCalendarOptions()->GetAllowUseAllCalendars())
        for (int i = 0; i < Count(); ++i) {
            TCalendar* calendar = GetCalendar(i);
            if (calendar != FGregorianCalendar && calendar != FSpareCalendar && Usable(calendar))
                candidates.append(calendar);
        }
    // This return also ends a recursion: the filter below calls HasGregorianFestival, which comes
    // back here through GetGregorianFestivals with false.
    if (!AOnlyCalendarWithFestival)
        return candidates;

    TCalendarDynArray result;
    // The Gregorian row is judged by the Gregorian-date festivals of all active calendars
    // together, so it can qualify through a festival that only the spare calendar's system
    // supplies. Other rows are judged by their own system alone.
    for (TCalendar* calendar : candidates)
        if (calendar == FGregorianCalendar ? HasGregorianFestival()
                                           : calendar->CalendarArithmetic()->HasNonGregorianFestival())
            result.append(calendar);
    return result;
}

bool TCalendarMgr::HasCalendarWithFestival() const
{
    return !GetActiveCalendars(true).isEmpty();
}

TCalendar* TCalendarMgr::GetFirstCalendarWithFestival() const
{
    const TCalendarDynArray calendars = GetActiveCalendars(true);
    return calendars.isEmpty() ? nullptr : calendars.first();
}

TFestivalInfoDynArray TCalendarMgr::GetGregorianFestivals() const
{
    // A festival identifier offered by two active calendars appears twice, once with each row's
    // key.
    TFestivalInfoDynArray result;
    for (TCalendar* calendar : GetActiveCalendars(false))
        for (int32_t festival : calendar->CalendarArithmetic()->GetGregorianFestivalIdentifiers())
            result.append({festival, calendar->Key()});
    return result;
}

bool TCalendarMgr::HasGregorianFestival() const
{
    return !GetGregorianFestivals().isEmpty();
}

bool TCalendarMgr::IsActiveCalendar(int32_t ACalendarID) const
{
    const TCalendarDynArray calendars = GetActiveCalendars(false);
    return std::any_of(calendars.begin(), calendars.end(),
                       [ACalendarID](TCalendar* ACalendar) { return ACalendar->Key() == ACalendarID; });
}

// ---- Loading --------------------------------------------------------------------------------------

void TCalendarMgr::LoadCalendars(TXoDBFileBase* ADBFile)
{
    // Rows of an earlier load go first, so a repeated load does not add to them.
    ClearCalendars();
    TqvConnectionBase* conn = ADBFile->CloudMode() ? ADBFile->GetCloudLocalConn() : ADBFile->Conn();
    // One in-memory copy of the table; every row object stays on its own row.
    IDataSetSourcePtr rows =
        TDataGateway::FindAll(conn, TCalendar::ClassType()->GetTableName(), TqvDataSetType::dstOffline);
    // A load cut short leaves no calendars rather than some.
    const TUndoOnError cleared([this] { ClearCalendars(); }, "clearing the calendars of a failed load");
    // The keys are gathered in a complete pass before any row object is created on the same
    // source, so creating rows cannot disturb the walk through the data set.
    QList<int32_t> keys;
    const QString keyField = TCalendar::ClassType()->GetKeyFieldName();
    for (rows->First(); !rows->Eof(); rows->Next())
        keys.append(rows->DataSet()->FieldByName(keyField).AsInteger());
    for (int32_t key : keys) {
        // The smart pointer owns the row until release hands it to the list; from then on
        // ClearCalendars frees it.
        TDomainObjectPtr<> row = TCalendar::Create(rows, key);
        Add(row.release());
    }
    // The first Gregorian row in load order is taken. Without one the load still succeeds, and
    // GregorianCalendarID raises when asked.
    for (int i = 0; i < Count() && !FGregorianCalendar; ++i)
        if (GetCalendar(i)->IsGregorianCalendar())
            FGregorianCalendar = GetCalendar(i);
    // This has to follow the filling of the list, since a spare calendar is accepted only if it is
    // found there.
    ReadSpareCalendar();
}

void TCalendarMgr::ClearCalendars()
{
    // Both pointers are reset before any row is freed, so they never point at a deleted row.
    FGregorianCalendar = nullptr;
    FSpareCalendar = nullptr;
    // Each row leaves the list before it is freed, so the list never holds a dead pointer; working
    // from the end keeps the remaining indexes unchanged.
    while (Count() > 0) {
        auto* row = static_cast<TDomainObject*>(GetItem(Count() - 1));
        Delete(Count() - 1);
        TDomainObject::Free(row);
    }
}

void TCalendarMgr::ReadSpareCalendar()
{
    // With no rows loaded there is nothing to match, so the options are not asked at all.
    FSpareCalendar = Count() > 0 ? TCalendarOptionsFactory::GetCalendarOptions()->GetSpareCalendar() : nullptr;
    // Only a row of this list: the options may answer from elsewhere.
    if (FSpareCalendar && IndexOf(FSpareCalendar) < 0)
        FSpareCalendar = nullptr;
}

void TCalendarMgr::DBFileOpened(TXoDBFileBase* ADBFile)
{
    // Other data files can raise this event too. The null test matters because a null argument
    // would otherwise equal a missing program file and be loaded.
    if (ADBFile && ADBFile == TXoDBFileBase::Sole(false))
        LoadCalendars(ADBFile);
}

void TCalendarMgr::DBFileClosing(TXoDBFileBase* ADBFile)
{
    if (ADBFile && ADBFile == TXoDBFileBase::Sole(false))
        ClearCalendars();
}

void TCalendarMgr::OptionsModified(TOptionsKinds AModifiedOptionsKinds)
{
    if (AModifiedOptionsKinds.Contains(TOptionsKind::okCalendar))
        ReadSpareCalendar();
}

// ---- The calendar store -----------------------------------------------------------------------------

TCalendarArithmetic* TCalendarMgr::Arithmetic(int32_t ACalendarID) const
{
    // An unknown key and a row without a calendar system end in the same exception, so callers can
    // use the result without a null test.
    TCalendar* calendar = ItemByCalendarID(ACalendarID);
    TCalendarArithmetic* arithmetic = calendar ? calendar->CalendarArithmetic() : nullptr;
    if (!arithmetic)
        throw ECalendarMgrError(Format(TXoRSStore::Sole()->CalendarNotAvailableFmt(), ACalendarID));
    return arithmetic;
}

void TCalendarMgr::GetCalendarIDs(int32_t AKind, QList<int32_t>& AIDs)
{
    // The output is emptied before the Gregorian key is fetched, so it stays empty if that raises.
    // With Gregorian key 1, spare 2 and another usable row 3, kind 1 gives 1, kind 2 gives 1, 2
    // and kind 3 gives 1, 2, 3; kind 0 matches kind 3 or kind 2, depending on the options.
    AIDs.clear();
    AIDs.append(GregorianCalendarID());
    if (AKind == 1)
        return;
    const bool hasSpare = Usable(FSpareCalendar) && FSpareCalendar != FGregorianCalendar;
    if (hasSpare)
        AIDs.append(FSpareCalendar->Key());
    if (AKind == 2)
        return;
    if (AKind == 3 || (AKind == 0 && TCalendarOptionsFactory::GetCalendarOptions()->GetAllowUseAllCalendars()))
        for (int i = 0; i < Count(); ++i) {
            TCalendar* calendar = GetCalendar(i);
            if (calendar != FGregorianCalendar && calendar != FSpareCalendar && Usable(calendar))
                AIDs.append(calendar->Key());
        }
}

QString TCalendarMgr::GetCalendarName(int32_t ACalendarID)
{
    // Called only for its exception: once it returns, the lookup below cannot give nullptr. The
    // name comes from the row, not from the calendar system.
    Arithmetic(ACalendarID);
    return ItemByCalendarID(ACalendarID)->Name();
}

int32_t TCalendarMgr::GetGregorianCalendarID()
{
    return GregorianCalendarID();
}

bool TCalendarMgr::CalendarExists(int32_t ACalendarID)
{
    return Usable(ItemByCalendarID(ACalendarID));
}

TDateTime TCalendarMgr::GetMinDate(int32_t ACalendarID)
{
    return Arithmetic(ACalendarID)->SupportsMinDate();
}

TDateTime TCalendarMgr::GetMaxDate(int32_t ACalendarID)
{
    return Arithmetic(ACalendarID)->SupportsMaxDate();
}

int32_t TCalendarMgr::ClearLeapInfoOfMonth(int32_t ACalendarID, int32_t AMonth)
{
    // The key is only checked here; the flag is removed the same way for every calendar, so
    // 0x10004 becomes 4.
    Arithmetic(ACalendarID);
    return TCalendarArithmetic::ClearLeapInfoOfMonth(AMonth);
}

int32_t TCalendarMgr::MonthsOfYear(int32_t ACalendarID, int32_t AYear)
{
    return Arithmetic(ACalendarID)->MonthsOfYear(AYear);
}

bool TCalendarMgr::ContainsMonth(int32_t ACalendarID, int32_t AYear, int32_t AMonth)
{
    return Arithmetic(ACalendarID)->ContainsMonth(AYear, AMonth);
}

int32_t TCalendarMgr::MonthOfYearFromMonthIndex(int32_t ACalendarID, int32_t AYear, int32_t AIndex)
{
    // In a year with a leap fourth month, index 5 stands for 0x10004 and index 6 for month 5.
    return Arithmetic(ACalendarID)->MonthOfYearFromMonthIndex(AYear, AIndex);
}

int32_t TCalendarMgr::MonthIndexOfYearFromMonth(int32_t ACalendarID, int32_t AYear, int32_t AMonth)
{
    return Arithmetic(ACalendarID)->MonthIndexOfYearFromMonth(AYear, AMonth);
}

QString TCalendarMgr::GetMonthName(int32_t ACalendarID, int32_t AMonth)
{
    return Arithmetic(ACalendarID)->GetMonthName(AMonth);
}

int32_t TCalendarMgr::DaysOfMonth(int32_t ACalendarID, int32_t AYear, int32_t AMonth)
{
    return Arithmetic(ACalendarID)->DaysOfMonth(AYear, AMonth);
}

QString TCalendarMgr::GetDayName(int32_t ACalendarID, int32_t AYear, int32_t AMonth, int32_t ADay)
{
    // The empty option set asks for the day alone, without month, festival or era.
    return Arithmetic(ACalendarID)->GetDayName(AYear, AMonth, ADay, TGetDayNameOptions());
}

TDateTime TCalendarMgr::ToGregorian(int32_t ACalendarID, int32_t AYear, int32_t AMonth, int32_t ADay)
{
    return Arithmetic(ACalendarID)->ToGregorian(AYear, AMonth, ADay);
}

void TCalendarMgr::FromGregorian(int32_t ACalendarID, TDateTime ADate, int32_t& AYear, int32_t& AMonth, int32_t& ADay)
{
    // The parts go through locals, so the caller's variables keep their values if the key raises.
    int year = 0;
    int month = 0;
    int day = 0;
    Arithmetic(ACalendarID)->FromGregorian(year, month, day, ADate);
    AYear = year;
    AMonth = month;
    ADay = day;
}

QString TCalendarMgr::FormatDate(int32_t ACalendarID, TDateTime ADate)
{
    return Arithmetic(ACalendarID)->GetShortDateName(ADate);
}

TCalendarYMDOrderKind TCalendarMgr::GetYMDOrderKind(int32_t ACalendarID)
{
    return Arithmetic(ACalendarID)->GetYMDOrderKind();
}
