/*
 * Turns the bytes of a holiday file into dated yearly entries. The constructor decodes the text,
 * loads it as ini lines and then reads the info section followed by the holiday sections; a file
 * that does not open leaves the ini empty, so both readers find nothing. List values are cut into
 * rule and name pairs, and calendar arithmetic works out the date of each rule for a reference
 * year. A rule without a date comes back as an empty optional and is passed over, so it does not
 * stop the ones after it. Gregorian entries come first, then lunar, then those of Easter.
 */
#include "HolidayFileParser.h"

#include "AnsiCodePage.h"
#include "CalendarMgr.h"
#include "DateHelper.h"
#include "EasterCalc.h"
#include "Exception.h"
#include "IniFiles.h"
#include "LunarCalendar.h"

#include <QFile>
#include <QRegularExpression>

#include <limits>
#include <optional>

namespace {

const QString InfoSection = QStringLiteral("Info");
const QString GregorianSection = QStringLiteral("Gregorian");
const QString LunarSection = QStringLiteral("Lunar");
const QString SpecialSection = QStringLiteral("Special");

constexpr int32_t ChineseSimplifiedLangID = 2052;
// The festival identifier of Easter in the Gregorian calendar.
constexpr int32_t EasterFestivalIdentifier = 1;

QStringList LinesOf(const QString& AText)
{
    // The two-character break stands first, so a Windows line end counts once; with "\r" tried
    // first it would leave an extra empty line.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    return AText.split(breaks);
}

// A whole decimal number that fits in 32 bits, with an optional sign.
bool ToWholeNumber(const QString& AText, int& AValue)
{
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    const QString text = AText.trimmed();
    // The pattern settles the form, so the conversion below can fail only by overflow: 2147483648
    // is refused. On every refusal AValue keeps what it held.
    if (!pattern.match(text).hasMatch())
        return false;
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok)
        return false;
    AValue = value;
    return true;
}

// 1 Monday ... 7 Sunday for a text that begins with a weekday's short name; 0 otherwise.
int WeekdayOf(const QString& AText)
{
    static const char* const names[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    // Only the beginning is compared, so "Mon", "MONDAY" and "monday" all answer 1.
    for (int i = 0; i < 7; ++i)
        if (AText.startsWith(QLatin1String(names[i]), Qt::CaseInsensitive))
            return i + 1;
    return 0;
}

// The pairs of a list value; none when the number of items is odd.
QList<QPair<QString, QString>> PairsOf(const QString& AValue)
{
    QList<QPair<QString, QString>> result;
    const QStringList items = AValue.split(QLatin1Char(','));
    // With an item missing, names would be taken for rules from that place on, so the whole list
    // is dropped. A comma inside a name has the same effect when it makes the count odd. An empty
    // value splits into one empty item and also ends here.
    if (items.size() % 2 != 0)
        return result;
    for (qsizetype i = 0; i + 1 < items.size(); i += 2)
        result.append({items[i].trimmed(), items[i + 1].trimmed()});
    return result;
}

// The values of a section's keys, in the keys' order.
QStringList SectionValues(const TMemIniFile& AIni, const QString& ASection)
{
    QStringList result;
    for (const QString& line : AIni.ReadSectionValues(ASection)) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Only the first equals sign parts key from value; later ones stay in the value. A line
        // without one gives an empty text, from which PairsOf makes no pairs.
        result.append(eq < 0 ? QString() : line.mid(eq + 1));
    }
    return result;
}

// The entry of a month-day rule in a calendar year; none when the rule gives
// no date.
std::optional<THolidayInfo> MonthDayHoliday(const QString& ARule, const QString& AName,
                                            const TCalendarArithmetic* AArithmetic, int32_t ACalendarID, int AYear)
{
    const qsizetype dot = ARule.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return std::nullopt;
    int month = 0;
    if (!ToWholeNumber(ARule.left(dot), month) || month < 1 || month > AArithmetic->MonthCountExcludeLeapMonth())
        return std::nullopt;
    const QString dayText = ARule.mid(dot + 1).trimmed();
    // The last digit ends the number and the rest is the weekday: "11.4Thu" gives month 11, number
    // 4 and "Thu", and "5.-1Mon" gives month 5, number -1 and "Mon".
    qsizetype lastDigit = dayText.size() - 1;
    while (lastDigit >= 0 && !dayText.at(lastDigit).isDigit())
        --lastDigit;
    if (lastDigit < 0)
        return std::nullopt;
    int number = 0;
    // Zero counts from neither end of the month. The smallest int is refused because negating it
    // below would overflow.
    if (!ToWholeNumber(dayText.left(lastDigit + 1), number) || number == 0 || number == std::numeric_limits<int>::min())
        return std::nullopt;
    const QString weekdayText = dayText.mid(lastDigit + 1).trimmed();

    const TDateTime firstDay = AArithmetic->ToGregorian(AYear, month, 1);
    if (firstDay == NullDateTime)
        return std::nullopt;
    const int days = AArithmetic->DaysOfMonth(AYear, month);
    const TDateHelper helper(AArithmetic, firstDay);
    THolidayInfo info;
    info.HolidayName = AName;
    info.RecurrencePattern = TRecurrencePattern::rpAnnually;
    info.CalendarID = ACalendarID;
    info.FestivalIdentifier = NullID;
    info.Checked = false;
    if (weekdayText.isEmpty()) {
        // Both directions are bounded by the month's length in AYear: with 30 days, 30 and -30
        // pass while 31 and -31 give no entry.
        if (number > days || -number > days)
            return std::nullopt;
        if (number > 0) {
            info.RecurrenceStartDate = AArithmetic->ToGregorian(AYear, month, number);
            info.AnnuallyPattern = TRecurrenceAnnuallyPattern::rapOneDayOfMonth;
        } else {
            // The sign only chooses the direction; the helper gets the positive count, so "-1" is
            // passed as 1.
            info.RecurrenceStartDate = helper.GetDayOfMonthByReverseIndex(-number);
            info.AnnuallyPattern = TRecurrenceAnnuallyPattern::rapLastOneDayOfMonth;
        }
    } else {
        const int weekday = WeekdayOf(weekdayText);
        if (weekday == 0)
            return std::nullopt;
        if (number > 0) {
            info.RecurrenceStartDate = helper.GetWeekdayOfMonthByIndex(weekday, number);
            info.AnnuallyPattern = TRecurrenceAnnuallyPattern::rapOneWeekOfMonth;
        } else {
            info.RecurrenceStartDate = helper.GetWeekdayOfMonthByReverseIndex(weekday, -number);
            info.AnnuallyPattern = TRecurrenceAnnuallyPattern::rapLastWeekOfMonth;
        }
    }
    // A null date from whichever branch ran ends here, so an entry that is answered has a start
    // date.
    if (info.RecurrenceStartDate == NullDateTime)
        return std::nullopt;
    return info;
}

// The entry of an Easter rule in a Gregorian year; none when the rule gives no date.
std::optional<THolidayInfo> EasterHoliday(const QString& ARule, const QString& AName, int32_t ACalendarID, int AYear)
{
    const QString easter = QStringLiteral("Easter");
    if (!ARule.startsWith(easter, Qt::CaseInsensitive))
        return std::nullopt;
    // What follows the word is the offset in days: "Easter-2" leaves "-2", a bare "Easter" leaves
    // nothing and keeps 0, and "EasterMonday" is refused because "Monday" is no number.
    const QString offsetText = ARule.mid(easter.size()).trimmed();
    int offset = 0;
    if (!offsetText.isEmpty() && !ToWholeNumber(offsetText, offset))
        return std::nullopt;
    if (AYear < TEasterCalc::MinYear || AYear > TEasterCalc::MaxYear)
        return std::nullopt;
    THolidayInfo info;
    info.HolidayName = AName;
    info.RecurrencePattern = TRecurrencePattern::rpRegular;
    // The offset is kept nowhere but in this date: Easter 2024 fell on 31 March, so "Easter-2"
    // starts on 29 March. The festival identifier below marks the entry as tied to Easter.
    info.RecurrenceStartDate = TEasterCalc::Calc(AYear) + offset;
    info.CalendarID = ACalendarID;
    info.AnnuallyPattern = TRecurrenceAnnuallyPattern::rapOneDayOfMonth;
    info.FestivalIdentifier = EasterFestivalIdentifier;
    info.Checked = false;
    return info;
}

// The year before the current one, in the calendar.
int ReferenceYear(const TCalendarArithmetic* AArithmetic)
{
    int year = 0;
    int month = 0;
    int day = 0;
    // One is taken off after the conversion, so the answer is in the calendar's own count. A
    // calendar whose new year has not come yet can therefore answer a different year than the
    // Gregorian one on the same day.
    AArithmetic->FromGregorian(year, month, day, Now());
    return year - 1;
}

} // namespace

THolidayFileInfo::THolidayFileInfo(const QString& AFile) : FIniFile(std::make_unique<TMemIniFile>())
{
    QFile file(AFile);
    if (file.open(QIODevice::ReadOnly))
        FIniFile->SetStrings(LinesOf(DecodeHolidayFile(file.readAll())));
    ReadInfo();
    ReadHolidays();
}

// Defined here because the header only declares TMemIniFile, and the unique_ptr needs the whole
// type to delete it.
THolidayFileInfo::~THolidayFileInfo() = default;

QByteArray THolidayFileInfo::CodePageOfLangID(int32_t ALangID)
{
    return ALangID == ChineseSimplifiedLangID ? QByteArrayLiteral("GBK") : QByteArrayLiteral("WINDOWS-1252");
}

QString THolidayFileInfo::DecodeHolidayFile(const QByteArray& ABytes)
{
    // The UTF-16 marks need tests of their own, since the bytes FF and FE never occur in valid
    // UTF-8. A plain ASCII file passes as valid UTF-8 and needs no LangID.
    if (ABytes.startsWith("\xEF\xBB\xBF") || ABytes.startsWith("\xFF\xFE") || ABytes.startsWith("\xFE\xFF") ||
        TAnsiCodePage::IsValidUtf8(ABytes))
        return TAnsiCodePage::DecodeText(ABytes);
    // "LangID" is plain ASCII in every code page the files use: a first
    // reading in windows-1252 finds it.
    TMemIniFile first;
    // This reading serves only to find the identifier and is then dropped; names in other code
    // pages may come out garbled in it. A missing or malformed LangID counts as 0 and so leads to
    // windows-1252.
    first.SetStrings(LinesOf(TAnsiCodePage::DecodeAs(ABytes, QByteArrayLiteral("WINDOWS-1252"))));
    int langID = 0;
    if (!ToWholeNumber(first.ReadString(InfoSection, QStringLiteral("LangID"), QString()), langID))
        langID = 0;
    return TAnsiCodePage::DecodeAs(ABytes, CodePageOfLangID(langID));
}

void THolidayFileInfo::ReadInfo()
{
    FTitle = FIniFile->ReadString(InfoSection, QStringLiteral("Title"), QString());
    FLocation = FIniFile->ReadString(InfoSection, QStringLiteral("Location"), QString());
    // Empty parts are skipped, so a leading, trailing or doubled backslash makes no nameless
    // folder.
    FFolderPath = FIniFile->ReadString(InfoSection, QStringLiteral("Folder"), QString())
                      .split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    int langID = 0;
    FLangID =
        ToWholeNumber(FIniFile->ReadString(InfoSection, QStringLiteral("LangID"), QString()), langID) ? langID : 0;
}

void THolidayFileInfo::ReadHolidays()
{
    // Without a calendar manager no rule can be dated, so the list stays empty; the title and the
    // other info have already been read by then.
    TCalendarMgr* manager = TCalendarMgr::Sole(false);
    if (!manager)
        return;
    // Serves both month-day sections. A null calendar, or one without arithmetic, adds nothing,
    // and the reference year is worked out for each calendar separately.
    auto readMonthDays = [this](const QString& ASection, TCalendar* ACalendar) {
        const TCalendarArithmetic* arithmetic = ACalendar ? ACalendar->CalendarArithmetic() : nullptr;
        if (!arithmetic)
            return;
        const int year = ReferenceYear(arithmetic);
        for (const QString& value : SectionValues(*FIniFile, ASection))
            for (const auto& [rule, name] : PairsOf(value))
                if (std::optional<THolidayInfo> info = MonthDayHoliday(rule, name, arithmetic, ACalendar->Key(), year))
                    FHolidayInfos.append(*info);
    };
    TCalendar* gregorian = manager->GregorianCalendar();
    readMonthDays(GregorianSection, gregorian);
    if (TCalendar* lunar = manager->ItemByCalendarGUID(TLunarCalendar::CalendarGUID()))
        readMonthDays(LunarSection, lunar);
    // Easter rules are dated in the Gregorian calendar whatever the other sections use, so without
    // its arithmetic the special section is not read.
    const TCalendarArithmetic* arithmetic = gregorian ? gregorian->CalendarArithmetic() : nullptr;
    if (!arithmetic)
        return;
    const int year = ReferenceYear(arithmetic);
    for (const QString& value : SectionValues(*FIniFile, SpecialSection))
        for (const auto& [rule, name] : PairsOf(value))
            if (std::optional<THolidayInfo> info = EasterHoliday(rule, name, gregorian->Key(), year))
                FHolidayInfos.append(*info);
}

IHolidayFileInfoPtr THolidayFileParser::Parse(const QString& AFile)
{
    // Does not answer null: a file that cannot be read still gives an object, with empty texts and
    // no entries.
    return std::make_shared<THolidayFileInfo>(AFile);
}
