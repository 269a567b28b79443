/*
 * Converts dates between the Gregorian and the Chinese lunar calendar by table lookup and builds
 * the lunar names of days, months and years. Month values, which may carry a leap flag, are turned
 * into a zero-based position in their year by OrderOf and back by MonthAt; conversions, month
 * steps and month counts rest on that position. Day offsets are counted from one base date, and
 * YearStarts caches where each lunar year begins. The names are filled from one shared set of
 * texts, which SetCurrent replaces and the language listener reloads after a language switch.
 * Register has to set the texts before it registers the calendar, since the registered name is
 * taken from them.
 */
#include "LunarCalendar.h"

#include "AppInfo.h"
#include "CalendarRegistry.h"
#include "Exception.h"
#include "Format.h"
#include "LunarCalendarTables.h"
#include "XoMultiLang.h"
#include "qvDateUtils.h"
#include "qvErrorReport.h"
#include "qvIniFiles.h"
#include "qvSole.h"

#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

const QString Section = QStringLiteral("LunarCalendar");

// The Gregorian day of lunar 1901-01-01.
TDateTime BaseDate()
{
    // This is day offset 0 for YearStarts, ToGregorian and FromGregorian; moving it without the
    // tables would shift each converted date.
    static const TDateTime date = EncodeDate(1901, 2, 19);
    return date;
}

bool ValidYear(int AYear)
{
    // The table readers below index without a check of their own, so a year has to pass this test
    // before it reaches LeapMonth, DaysAt, MonthCount or MonthAt.
    return AYear >= TLunarCalendar::MinYear && AYear <= TLunarCalendar::MaxYear;
}

int LeapMonth(int AYear)
{
    const int offset = AYear - LunarTableFirstYear;
    // Two years share a byte, the earlier one in the high half: 1901 (offset 0) reads the upper
    // four bits of byte 0 and 1902 (offset 1) the lower four.
    const uint8_t packed = LunarLeapMonths[offset / 2];
    return offset % 2 == 0 ? packed >> 4 : packed & 0x0F;
}

// The days of the k-th month of a year in order (k = 0 the first month).
int DaysAt(int AYear, int AOrder)
{
    // Bit 15 stands for the first month and the bits go down from there, so a thirteenth month
    // (order 12) is read from bit 3. A set bit means 30 days.
    return (LunarMonthLengths[AYear - LunarTableFirstYear] & (1u << (15 - AOrder))) ? 30 : 29;
}

int MonthCount(int AYear)
{
    return LeapMonth(AYear) > 0 ? 13 : 12;
}

// The position of a month value in the order of its year's months; -1 when the
// year has no such month.
int OrderOf(int AYear, int AMonth)
{
    // The upper bound turns away values with bits above the leap flag and month 12, which clearing
    // the flag might otherwise let through.
    if (!ValidYear(AYear) || AMonth < 1 || AMonth > (12 | TCalendarArithmetic::LeapMonthFlag))
        return -1;
    const int month = TCalendarArithmetic::ClearLeapInfoOfMonth(AMonth);
    if (month < 1 || month > 12)
        return -1;
    const int leapMonth = LeapMonth(AYear);
    // A leap month sits right after the ordinary month of the same number. With leap month 4,
    // month 4 has order 3, leap 4 has order 4 and month 5 has order 5. A year without a leap month
    // has 0 here, which no month from 1 to 12 matches.
    if (TCalendarArithmetic::IsLeapMonth(AMonth))
        return month == leapMonth ? month : -1;
    return leapMonth == 0 || month <= leapMonth ? month - 1 : month;
}

// The month value at a position of the order.
int MonthAt(int AYear, int AOrder)
{
    const int leapMonth = LeapMonth(AYear);
    // The inverse of OrderOf: with leap month 4, orders 0 to 3 give months 1 to 4, order 4 gives
    // leap 4, and order 5 gives month 5 because the leap month has used up one place. The caller
    // keeps AOrder below MonthCount.
    if (leapMonth == 0 || AOrder < leapMonth)
        return AOrder + 1;
    if (AOrder == leapMonth)
        return TCalendarArithmetic::SetLeapInfoOfMonth(leapMonth);
    return AOrder;
}

// The days from lunar 1901-01-01 to the first day of each year; the last entry
// is the end of the range.
const std::array<int, LunarTableYears + 1>& YearStarts()
{
    // Built once, on first use, as a running sum of YearDays. YearDays must therefore not be
    // rewritten to use YearStarts, or this initialization would re-enter itself.
    static const std::array<int, LunarTableYears + 1> starts = [] {
        std::array<int, LunarTableYears + 1> result{};
        for (int i = 0; i < LunarTableYears; ++i)
            result[i + 1] = result[i] + TLunarCalendar::YearDays(LunarTableFirstYear + i);
        return result;
    }();
    return starts;
}

// The number of format arguments of each template.
struct TTemplate {
    // A pointer to member lets one loop read, test and replace the same text in whichever
    // TLunarCalendarTexts object it is given.
    QString TLunarCalendarTexts::*Member;
    const char* Key;
    int ArgCount;
};

// FromIniFile and FitTemplates both walk this table, so a new format text has to be entered here
// to be read and checked. ArgCount must equal the number of texts the matching Fill call passes.
const TTemplate Templates[] = {
    {&TLunarCalendarTexts::MonthNameFmt, "MonthNameFmt", 1},
    {&TLunarCalendarTexts::LeapMonthNameFmt, "LeapMonthNameFmt", 1},
    {&TLunarCalendarTexts::OneToTenDayNameFmt, "1To10DayNameFmt", 1},
    {&TLunarCalendarTexts::ElevenToNineteenDayNameFmt, "11To19DayNameFmt", 1},
    {&TLunarCalendarTexts::TwentyOneToTwentyNineDayNameFmt, "21To29DayNameFmt", 1},
    {&TLunarCalendarTexts::YearNameFmt, "YearNameFmt", 1},
    {&TLunarCalendarTexts::MonthDayFmt, "MonthDayFmt", 2},
    {&TLunarCalendarTexts::YearMonthDayFmt, "YearMonthDayFmt", 3},
    {&TLunarCalendarTexts::TianGanDiZhiShengXiaoFmt, "TianGanDiZhiShengXiaoFmt", 3},
};

// Whether a template takes the given number of texts without error.
bool TemplateFits(const QString& ATemplate, int AArgCount)
{
    // A trial run with dummy texts finds a bad template when it is taken over, before a name is
    // built from it. Just EConvertError counts as a misfit; other exceptions go on to the caller.
    QVariantList args;
    for (int i = 0; i < AArgCount; ++i)
        args.append(QStringLiteral("x"));
    try {
        FormatV(ATemplate, args);
        return true;
    } catch (const EConvertError&) {
        return false;
    }
}

// Replaces missing and misfit templates by the defaults; a misfit is reported
// when AReport is set.
void FitTemplates(TLunarCalendarTexts& ATexts, bool AReport)
{
    // Defaults() does not call FitTemplates, so this initialization cannot recurse.
    static const TLunarCalendarTexts defaults = TLunarCalendarTexts::Defaults();
    for (const TTemplate& item : Templates) {
        QString& text = ATexts.*item.Member;
        // An absent format is replaced without a report, even when AReport is set. The lists,
        // Day20, Day30 and CalendarName are not handled here and stay empty if they were missing.
        if (text.isEmpty()) {
            text = defaults.*item.Member;
            continue;
        }
        if (TemplateFits(text, item.ArgCount))
            continue;
        // The exception object is made just to hand the reason to the report; nothing is thrown,
        // and the loop goes on with the next template.
        if (AReport)
            ReportHandledError(
                QStringLiteral("reading the lunar calendar text \"%1\"").arg(QLatin1String(item.Key)),
                std::make_exception_ptr(EConvertError(QStringLiteral("The format \"%1\" does not fit its %2 text(s)")
                                                          .arg(text, QString::number(item.ArgCount)))));
        text = defaults.*item.Member;
    }
}

TLunarCalendarTexts& CurrentTexts()
{
    // The one shared object behind Current() and SetCurrent. A reference obtained from Current()
    // shows the new texts after a SetCurrent, so it is no snapshot.
    static TLunarCalendarTexts texts = TLunarCalendarTexts::Defaults();
    return texts;
}

QString Fill(const QString& ATemplate, const QString& A1)
{
    // The arguments are strings, which is why the templates use string placeholders, even for the
    // year number.
    return FormatV(ATemplate, {A1});
}

QString Fill(const QString& ATemplate, const QString& A1, const QString& A2)
{
    return FormatV(ATemplate, {A1, A2});
}

QString Fill(const QString& ATemplate, const QString& A1, const QString& A2, const QString& A3)
{
    return FormatV(ATemplate, {A1, A2, A3});
}

QString Item(const QStringList& AList, int AIndex)
{
    // A list that is too short, or an index of -1, gives an empty text instead of an out-of-range
    // access.
    return AIndex >= 0 && AIndex < AList.size() ? AList.at(AIndex) : QString();
}

TSoleHolder<TLunarCalendarLangChangedListener>& ListenerHolder()
{
    // Owns the language listener; Unregister frees it through this holder.
    static TSoleHolder<TLunarCalendarLangChangedListener> holder;
    return holder;
}

} // namespace

// ---- TLunarCalendarTexts ------------------------------------------------------------------

TLunarCalendarTexts TLunarCalendarTexts::Defaults()
{
    TLunarCalendarTexts t;
    t.MonthNames = {QStringLiteral("正"), QStringLiteral("二"), QStringLiteral("三"),   QStringLiteral("四"),
                    QStringLiteral("五"), QStringLiteral("六"), QStringLiteral("七"),   QStringLiteral("八"),
                    QStringLiteral("九"), QStringLiteral("十"), QStringLiteral("十一"), QStringLiteral("十二")};
    // Ten digits serve the days 1 to 29 through three formats; 20 and 30 have texts of their own.
    t.DayDigits = {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四"),
                   QStringLiteral("五"), QStringLiteral("六"), QStringLiteral("七"), QStringLiteral("八"),
                   QStringLiteral("九"), QStringLiteral("十")};
    t.Day20 = QStringLiteral("二十");
    t.Day30 = QStringLiteral("三十");
    // The order follows the Gregorian year from January on, two terms a month, so that
    // FestivalDayOfYear can work out the month from the identifier. GetFestivalName reads
    // identifier n at index n - 1.
    t.SolarTerms = {QStringLiteral("小寒"), QStringLiteral("大寒"), QStringLiteral("立春"), QStringLiteral("雨水"),
                    QStringLiteral("惊蛰"), QStringLiteral("春分"), QStringLiteral("清明"), QStringLiteral("谷雨"),
                    QStringLiteral("立夏"), QStringLiteral("小满"), QStringLiteral("芒种"), QStringLiteral("夏至"),
                    QStringLiteral("小暑"), QStringLiteral("大暑"), QStringLiteral("立秋"), QStringLiteral("处暑"),
                    QStringLiteral("白露"), QStringLiteral("秋分"), QStringLiteral("寒露"), QStringLiteral("霜降"),
                    QStringLiteral("立冬"), QStringLiteral("小雪"), QStringLiteral("大雪"), QStringLiteral("冬至")};
    t.HeavenlyStems = {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙"), QStringLiteral("丁"),
                       QStringLiteral("戊"), QStringLiteral("己"), QStringLiteral("庚"), QStringLiteral("辛"),
                       QStringLiteral("壬"), QStringLiteral("癸")};
    t.EarthlyBranches = {QStringLiteral("子"), QStringLiteral("丑"), QStringLiteral("寅"), QStringLiteral("卯"),
                         QStringLiteral("辰"), QStringLiteral("巳"), QStringLiteral("午"), QStringLiteral("未"),
                         QStringLiteral("申"), QStringLiteral("酉"), QStringLiteral("戌"), QStringLiteral("亥")};
    // Kept in step with EarthlyBranches: EraYearName uses the same index for the branch and the
    // animal.
    t.ZodiacAnimals = {QStringLiteral("鼠"), QStringLiteral("牛"), QStringLiteral("虎"), QStringLiteral("兔"),
                       QStringLiteral("龙"), QStringLiteral("蛇"), QStringLiteral("马"), QStringLiteral("羊"),
                       QStringLiteral("猴"), QStringLiteral("鸡"), QStringLiteral("狗"), QStringLiteral("猪")};
    t.CalendarName = QStringLiteral("农历");
    t.MonthNameFmt = QStringLiteral("%s月");
    // Wraps the finished month name, not the bare month text: 四 becomes 四月 and then 闰四月.
    t.LeapMonthNameFmt = QStringLiteral("闰%s");
    t.OneToTenDayNameFmt = QStringLiteral("初%s");
    t.ElevenToNineteenDayNameFmt = QStringLiteral("十%s");
    t.TwentyOneToTwentyNineDayNameFmt = QStringLiteral("廿%s");
    t.YearNameFmt = QStringLiteral("%s年");
    t.MonthDayFmt = QStringLiteral("%s%s");
    t.YearMonthDayFmt = QStringLiteral("%s%s%s");
    t.TianGanDiZhiShengXiaoFmt = QStringLiteral("%0:s%1:s年(%2:s)");
    return t;
}

TLunarCalendarTexts TLunarCalendarTexts::FromIniFile(const TCustomIniFile& AIniFile)
{
    auto read = [&AIniFile](const QString& AKey) { return AIniFile.ReadString(Section, AKey, QString()); };
    auto readList = [&read](const QString& APrefix, int ACount) {
        // The keys count from 1 while the list counts from 0, so Month1 lands at index 0. A
        // missing key still adds an empty entry, which keeps the later ones at their places.
        QStringList result;
        for (int i = 1; i <= ACount; ++i)
            result.append(read(APrefix + QString::number(i)));
        return result;
    };
    TLunarCalendarTexts t;
    t.MonthNames = readList(QStringLiteral("Month"), 12);
    t.DayDigits = readList(QStringLiteral("Day"), 10);
    t.Day20 = read(QStringLiteral("Day20"));
    t.Day30 = read(QStringLiteral("Day30"));
    t.SolarTerms = readList(QStringLiteral("JieQi"), 24);
    t.HeavenlyStems = readList(QStringLiteral("TianGan"), 10);
    t.EarthlyBranches = readList(QStringLiteral("DiZhi"), 12);
    t.ZodiacAnimals = readList(QStringLiteral("ShengXiao"), 12);
    t.CalendarName = read(QStringLiteral("CalendarName"));
    for (const TTemplate& item : Templates)
        t.*item.Member = read(QLatin1String(item.Key));
    // Runs after the whole table has been read, and with reports on, as this is where texts from a
    // file enter.
    FitTemplates(t, true);
    return t;
}

const TLunarCalendarTexts& TLunarCalendarTexts::Current()
{
    return CurrentTexts();
}

void TLunarCalendarTexts::SetCurrent(const TLunarCalendarTexts& ATexts)
{
    // Works on a copy, so that the texts in force change in one assignment after the templates
    // have been fitted. Misfits are not reported here; texts from FromIniFile were already
    // reported there.
    TLunarCalendarTexts texts = ATexts;
    FitTemplates(texts, false);
    CurrentTexts() = texts;
}

// ---- TLunarCalendar -----------------------------------------------------------------------

TGUID TLunarCalendar::CalendarGUID()
{
    return TCalendarRegistry::LunarCalendarGUID();
}

void TLunarCalendar::Register()
{
    // Must come before the registration below, which takes the calendar name from the texts in
    // force.
    TLunarCalendarTexts::SetCurrent(TLunarCalendarTexts::Defaults());
    // Called for its effect: making the listener signs it up with the language engine.
    TLunarCalendarLangChangedListener::Sole();
    TCalendarRegistry::RegisterCalendar(CalendarGUID(), TLunarCalendarTexts::Current().CalendarName, false);
}

void TLunarCalendar::Unregister()
{
    TCalendarRegistry::UnregisterCalendar(CalendarGUID());
    // Freed before the texts are reset, so that a language change can no longer reach the listener
    // and replace the defaults.
    ListenerHolder().Free();
    TLunarCalendarTexts::SetCurrent(TLunarCalendarTexts::Defaults());
}

TGUID TLunarCalendar::GetCalendarGUID() const
{
    return CalendarGUID();
}

QString TLunarCalendar::GetCalendarName() const
{
    return TXoRSStore::Sole()->LunarCalendarName();
}

bool TLunarCalendar::IsGregorianCalendar() const
{
    return false;
}

void TLunarCalendar::SupportsMinDate(int& AYear, int& AMonth, int& ADay) const
{
    AYear = MinYear;
    AMonth = 1;
    ADay = 1;
}

void TLunarCalendar::SupportsMaxDate(int& AYear, int& AMonth, int& ADay) const
{
    AYear = MaxYear;
    AMonth = 12;
    // The length of the last month comes from the table, as a lunar month may have 29 or 30 days.
    ADay = DaysOfMonth(MaxYear, 12);
}

int TLunarCalendar::MonthCountExcludeLeapMonth() const
{
    return 12;
}

int TLunarCalendar::MaxDaysPerMonth() const
{
    return 30;
}

int TLunarCalendar::MaxDaysOfMonth(int) const
{
    // Without a year the length of a month is not known, so the upper bound is given for each
    // month.
    return 30;
}

TIntegerDynArray TLunarCalendar::GetFestivalIdentifiers() const
{
    TIntegerDynArray result;
    for (int32_t id = 1; id <= 24; ++id)
        result.append(id);
    return result;
}

bool TLunarCalendar::IsGregorianFestival(int32_t) const
{
    // The solar terms are found by Gregorian month and day, see FestivalDayOfYear, though they
    // belong to the lunar calendar.
    return true;
}

QString TLunarCalendar::GetFestivalName(int32_t AFestivalIdentifier) const
{
    return Item(TLunarCalendarTexts::Current().SolarTerms, AFestivalIdentifier - 1);
}

void TLunarCalendar::FestivalSupportsMinDate(int32_t AFestivalIdentifier, int& AYear, int& AMonth, int& ADay) const
{
    const bool known = AFestivalIdentifier >= 1 && AFestivalIdentifier <= 24;
    AYear = known ? MinYear : 0;
    AMonth = known ? 1 : 0;
    ADay = known ? 1 : 0;
}

void TLunarCalendar::FestivalSupportsMaxDate(int32_t AFestivalIdentifier, int& AYear, int& AMonth, int& ADay) const
{
    const bool known = AFestivalIdentifier >= 1 && AFestivalIdentifier <= 24;
    AYear = known ? MaxYear : 0;
    AMonth = known ? 12 : 0;
    ADay = known ? DaysOfMonth(MaxYear, 12) : 0;
}

bool TLunarCalendar::FestivalDayOfYear(int AYear, int32_t AFestivalIdentifier, int& AMonth, int& ADay) const
{
    // On false the two output parameters keep the values the caller gave them.
    if (!ValidYear(AYear) || AFestivalIdentifier < 1 || AFestivalIdentifier > 24)
        return false;
    // Identifiers 1 and 2 fall in January, 3 and 4 in February, and so on: (4 - 1) / 2 + 1 = 2.
    AMonth = (AFestivalIdentifier - 1) / 2 + 1;
    // Twelve bytes a year, one a month. Each holds two distances from the 15th: the high half
    // counts back to the first term, the low half forward to the second. A high half of 11 would
    // give day 4, a low half of 4 day 19.
    const uint8_t days = LunarSolarTerms[(AYear - LunarTableFirstYear) * 12 + AMonth - 1];
    ADay = AFestivalIdentifier % 2 == 1 ? 15 - (days >> 4) : 15 + (days & 0x0F);
    return true;
}

int TLunarCalendar::MonthsOfYear(int AYear) const
{
    return ValidYear(AYear) ? MonthCount(AYear) : 0;
}

int TLunarCalendar::DaysOfMonth(int AYear, int AMonth) const
{
    const int order = OrderOf(AYear, AMonth);
    // A leap month the year does not have gets order -1 and so a length of 0, like a year out of
    // range.
    return order < 0 ? 0 : DaysAt(AYear, order);
}

int TLunarCalendar::MonthOfYearFromMonthIndex(int AYear, int AMonthIndex) const
{
    // The index counts the leap month as a place of its own, so 13 is accepted just in leap years.
    // With leap month 4, index 5 gives leap 4 and index 6 gives month 5.
    if (!ValidYear(AYear) || AMonthIndex < 1 || AMonthIndex > MonthCount(AYear))
        return 0;
    return MonthAt(AYear, AMonthIndex - 1);
}

int TLunarCalendar::MonthIndexOfYearFromMonth(int AYear, int AMonth) const
{
    // The -1 of OrderOf for a missing month becomes 0 here, which is no valid index.
    return OrderOf(AYear, AMonth) + 1;
}

bool TLunarCalendar::ContainsMonth(int AYear, int AMonth) const
{
    return OrderOf(AYear, AMonth) >= 0;
}

void TLunarCalendar::ToGregorian(int AYear, int AMonth, int ADay, int& AGregorianYear, int& AGregorianMonth,
                                 int& AGregorianDay) const
{
    // Cleared first, so that the early return leaves zeros as the sign of failure.
    AGregorianYear = AGregorianMonth = AGregorianDay = 0;
    const int order = OrderOf(AYear, AMonth);
    if (order < 0 || ADay < 1 || ADay > DaysAt(AYear, order))
        return;
    // Day 1 adds nothing: lunar 1901-01-01 gives 0 + 1 - 1 = 0, the base date itself. The loop
    // then adds the months before this one, a leap month included.
    int days = YearStarts()[AYear - LunarTableFirstYear] + ADay - 1;
    for (int k = 0; k < order; ++k)
        days += DaysAt(AYear, k);
    DecodeDate(BaseDate() + days, AGregorianYear, AGregorianMonth, AGregorianDay);
}

void TLunarCalendar::FromGregorian(int AGregorianYear, int AGregorianMonth, int AGregorianDay, int& AYear, int& AMonth,
                                   int& ADay) const
{
    AYear = AMonth = ADay = 0;
    TDateTime date = 0;
    if (!TryEncodeDate(AGregorianYear, AGregorianMonth, AGregorianDay, date))
        return;
    const std::array<int, LunarTableYears + 1>& starts = YearStarts();
    int days = static_cast<int>(date - BaseDate());
    // The last entry of starts is the first day after the range, so it is excluded. This also
    // keeps the search below from running off the end.
    if (days < 0 || days >= starts.back())
        return;
    // Finds the last year that starts on or before the day. For days = 0 the first greater entry
    // is at index 1, less 1 gives index 0; a day equal to starts[1] gives index 1, the second
    // year.
    const int index = static_cast<int>(std::upper_bound(starts.begin(), starts.end(), days) - starts.begin()) - 1;
    const int year = LunarTableFirstYear + index;
    days -= starts[index];
    for (int k = 0; k < MonthCount(year); ++k) {
        const int length = DaysAt(year, k);
        // Takes off whole months until the rest lies within one. With 35 days left and a first
        // month of 30, the rest of 5 falls in the second month and becomes day 6.
        if (days < length) {
            AYear = year;
            AMonth = MonthAt(year, k);
            ADay = days + 1;
            return;
        }
        days -= length;
    }
}

QString TLunarCalendar::GetMonthName(int AMonth) const
{
    const int month = ClearLeapInfoOfMonth(AMonth);
    // No year is given, so a leap month is named whether or not some year has it.
    if (month < 1 || month > 12 || AMonth > (12 | LeapMonthFlag))
        return QString();
    const TLunarCalendarTexts& texts = TLunarCalendarTexts::Current();
    const QString name = Fill(texts.MonthNameFmt, Item(texts.MonthNames, month - 1));
    return IsLeapMonth(AMonth) ? Fill(texts.LeapMonthNameFmt, name) : name;
}

QString TLunarCalendar::GetShortDateName(int AYear, int AMonth, int ADay) const
{
    return GetLongDateName(AYear, AMonth, ADay, false);
}

QString TLunarCalendar::GetLongDateName(int AYear, int AMonth, int ADay, bool AUseTraditional) const
{
    // Converting the date first weeds out impossible days and leap months the year lacks, which
    // the part names would not notice.
    if (TDateUtils::InvalidDate(ToGregorian(AYear, AMonth, ADay)))
        return QString();
    return Fill(TLunarCalendarTexts::Current().YearMonthDayFmt, AUseTraditional ? EraYearName(AYear) : YearName(AYear),
                GetMonthName(AMonth), DayNameOfDay(ADay));
}

QString TLunarCalendar::AppendCalendarNameOnDateName(const QString& ADateName) const
{
    return GetCalendarName() + ADateName;
}

QString TLunarCalendar::GetDayName(int AYear, int AMonth, int ADay, TGetDayNameOptions AOptions) const
{
    const TDateTime date = ToGregorian(AYear, AMonth, ADay);
    if (TDateUtils::InvalidDate(date))
        return QString();
    // This option wins over the others: festival, month and day names are skipped.
    if (AOptions.Contains(TGetDayNameOption::gdnoOnlyChineseEra))
        return DayEraName(date);
    QString name;
    if (AOptions.Contains(TGetDayNameOption::gdnoIncludeFestival)) {
        // A festival name takes the place of the day name and of the month with it; if there are
        // several, the first is used.
        const TIntegerDynArray festivals = CorrespondingFestivalsOfDay(date);
        if (!festivals.isEmpty())
            name = GetFestivalName(festivals.first());
    }
    // Reached also when the festival's text is empty, so a gap in the language texts falls back to
    // the day name.
    if (name.isEmpty()) {
        if (ADay == 1 && AOptions.Contains(TGetDayNameOption::gdnoOnlyMonthNameForFirstDayOfMonth))
            name = GetMonthName(AMonth);
        else {
            name = DayNameOfDay(ADay);
            if (AOptions.Contains(TGetDayNameOption::gdnoIncludeMonth))
                name = Fill(TLunarCalendarTexts::Current().MonthDayFmt, GetMonthName(AMonth), name);
        }
    }
    // Added to whichever name was chosen above, a festival or month name included.
    if (AOptions.Contains(TGetDayNameOption::gdnoIncludeChineseEra))
        name += QLatin1Char(' ') + DayEraName(date);
    return name;
}

TCalendarYMDOrderKind TLunarCalendar::GetYMDOrderKind() const
{
    return TCalendarYMDOrderKind::cokYMD;
}

TDateTime TLunarCalendar::IncMonth(int ANumberOfMonths, TDateTime ADate) const
{
    if (!InRange(ADate))
        return NullDateTime;
    int year = 0, month = 0, day = 0;
    FromGregorian(year, month, day, ADate);
    // Widened to 64 bits because the loop negates it, and the smallest int has no positive
    // counterpart.
    int64_t months = ANumberOfMonths;
    int index = MonthIndexOfYearFromMonth(year, month);
    int count = MonthsOfYear(year);
    if (months < 0) {
        // Steps back to the last month of the year before while the rest reaches past month 1.
        // From index 2 with -3: months becomes -1 and index 12 in a year of twelve months, which
        // ends at 11.
        while (index - 1 < -months) {
            months += index;
            if (--year < MinYear)
                return NullDateTime;
            index = MonthsOfYear(year);
        }
    } else {
        // Steps on to the first month of the next year, which itself uses up one month. From index
        // 11 of 12 with 3: months becomes 3 - 2 = 1 at index 1, which ends at 2.
        while (count - index < months) {
            months -= count - index + 1;
            if (++year > MaxYear)
                return NullDateTime;
            count = MonthsOfYear(year);
            index = 1;
        }
    }
    month = MonthOfYearFromMonthIndex(year, index + static_cast<int>(months));
    // Day 30 becomes 29 when the month reached is short.
    return ToGregorian(year, month, std::min(day, DaysOfMonth(year, month)));
}

TDateTime TLunarCalendar::IncYear(int ANumberOfYears, TDateTime ADate) const
{
    if (!InRange(ADate))
        return NullDateTime;
    int year = 0, month = 0, day = 0;
    FromGregorian(year, month, day, ADate);
    // Added in 64 bits so that a huge step fails the range test instead of overflowing.
    const int64_t target = int64_t(year) + ANumberOfYears;
    if (target < MinYear || target > MaxYear)
        return NullDateTime;
    year = static_cast<int>(target);
    // A leap month is kept if the target year has the same one; otherwise leap 4 turns into the
    // ordinary month 4.
    if (IsLeapMonth(month) && LeapMonth(year) != ClearLeapInfoOfMonth(month))
        month = ClearLeapInfoOfMonth(month);
    return ToGregorian(year, month, std::min(day, DaysOfMonth(year, month)));
}

int TLunarCalendar::MonthsBetween(TDateTime ADate1, TDateTime ADate2) const
{
    if (!InRange(ADate1) || !InRange(ADate2))
        return 0;
    int year1 = 0, month1 = 0, day1 = 0, year2 = 0, month2 = 0, day2 = 0;
    // Sorting the dates makes the result independent of their order and not negative. The days are
    // ignored, so the last day of one month and the first of the next are one month apart.
    FromGregorian(year1, month1, day1, std::min(ADate1, ADate2));
    FromGregorian(year2, month2, day2, std::max(ADate1, ADate2));
    const int index1 = MonthIndexOfYearFromMonth(year1, month1);
    const int index2 = MonthIndexOfYearFromMonth(year2, month2);
    if (year1 == year2)
        return index2 - index1;
    // The months left in the first year plus those begun in the last: index 11 of 12 to index 2
    // gives 1 + 2 = 3. The loop adds the years between with their leap months.
    int result = MonthsOfYear(year1) - index1 + index2;
    for (int year = year1 + 1; year < year2; ++year)
        result += MonthsOfYear(year);
    return result;
}

int TLunarCalendar::LeapMonthOfYear(int AYear)
{
    return ValidYear(AYear) ? LeapMonth(AYear) : 0;
}

int TLunarCalendar::YearDays(int AYear)
{
    if (!ValidYear(AYear))
        return 0;
    int days = 0;
    for (int k = 0; k < MonthCount(AYear); ++k)
        days += DaysAt(AYear, k);
    return days;
}

QString TLunarCalendar::YearName(int AYear)
{
    return Fill(TLunarCalendarTexts::Current().YearNameFmt, QString::number(AYear));
}

QString TLunarCalendar::EraYearName(int AYear)
{
    const TLunarCalendarTexts& texts = TLunarCalendarTexts::Current();
    // Year 4 starts the cycle: 1984 gives 1980 % 10 = 0 and 1980 % 12 = 0, 甲子 with the rat. The
    // second modulo keeps the index from going negative for years before 4.
    const int stem = ((AYear - 4) % 10 + 10) % 10;
    const int branch = ((AYear - 4) % 12 + 12) % 12;
    return Fill(texts.TianGanDiZhiShengXiaoFmt, Item(texts.HeavenlyStems, stem), Item(texts.EarthlyBranches, branch),
                Item(texts.ZodiacAnimals, branch));
}

QString TLunarCalendar::DayNameOfDay(int ADay)
{
    const TLunarCalendarTexts& texts = TLunarCalendarTexts::Current();
    // Day 10 belongs to this group, as 初十. In the later groups ADay % 10 - 1 would be -1 for 20
    // and 30, hence their separate texts.
    if (ADay >= 1 && ADay <= 10)
        return Fill(texts.OneToTenDayNameFmt, Item(texts.DayDigits, ADay - 1));
    if (ADay >= 11 && ADay <= 19)
        return Fill(texts.ElevenToNineteenDayNameFmt, Item(texts.DayDigits, ADay % 10 - 1));
    if (ADay == 20)
        return texts.Day20;
    if (ADay >= 21 && ADay <= 29)
        return Fill(texts.TwentyOneToTwentyNineDayNameFmt, Item(texts.DayDigits, ADay % 10 - 1));
    if (ADay == 30)
        return texts.Day30;
    return QString();
}

QString TLunarCalendar::DayEraName(TDateTime ADate)
{
    // Negative days are refused, since their remainder could be negative and give no valid index.
    if (TDateUtils::InvalidDate(ADate) || ADate < 0)
        return QString();
    const TLunarCalendarTexts& texts = TLunarCalendarTexts::Current();
    const int64_t days = static_cast<int64_t>(std::floor(ADate));
    // Day 0, 1899-12-30, has index 8 in both cycles, 壬申. 1900-01-01 is day 2: 10 % 10 = 0 and 10 %
    // 12 = 10, 甲戌.
    return Item(texts.HeavenlyStems, static_cast<int>((days + 8) % 10)) +
           Item(texts.EarthlyBranches, static_cast<int>((days + 8) % 12));
}

// ---- TLunarCalendarLangChangedListener ------------------------------------------------------

TLunarCalendarLangChangedListener::TLunarCalendarLangChangedListener()
{
    // The engine is handed this object itself, so the destructor has to take it back.
    TqvMultiLang::Sole()->RegisterAppLanguageChangedListener(this);
}

TLunarCalendarLangChangedListener::~TLunarCalendarLangChangedListener()
{
    // Asks for the engine without creating one, as it may already be gone at shutdown.
    if (TqvMultiLang* engine = TqvMultiLang::Sole(false))
        engine->UnRegisterAppLanguageChangedListener(this);
}

TLunarCalendarLangChangedListener* TLunarCalendarLangChangedListener::Sole(bool ACreate)
{
    return ListenerHolder().Get(ACreate);
}

void TLunarCalendarLangChangedListener::AppLanguageChanged()
{
    TqvMultiLang* engine = TqvMultiLang::Sole();
    // Returns before the flag is touched: the texts stay as they were, and the flag goes on
    // describing them.
    if (engine->CurrIsEnglishLanguage())
        return;
    const bool simplChinese = engine->CurrIsSimplChineseLanguage();
    // The flag starts as true because the built-in defaults are Simplified Chinese, so no file is
    // needed for them.
    if (FCurrIsSimplChineseLanguage && simplChinese)
        return;
    const QString fileName =
        TAppInfo::LanguagePath() + ChangeFileExt(engine->CurrLanguageFileName(), QStringLiteral(".lc"));
    if (QFileInfo(fileName).isFile()) {
        try {
            TUTF8IniFile iniFile(fileName);
            // The new texts are read completely before SetCurrent is called, so an exception on
            // the way leaves the old ones untouched.
            TLunarCalendarTexts::SetCurrent(TLunarCalendarTexts::FromIniFile(iniFile));
        } catch (const Exception&) {
            ReportHandledError(QStringLiteral("reading the lunar calendar texts of \"%1\"").arg(fileName));
        }
    }
    // Once cleared by another language, the flag lets the next switch to Simplified Chinese get
    // past the test above and read its file.
    FCurrIsSimplChineseLanguage = simplChinese;
}
