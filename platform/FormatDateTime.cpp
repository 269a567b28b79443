/*
 * Writes date-times by a format text and reads typed dates and times back, both guided by the same
 * settings. For writing, TDateTimeWriter splits the value once and then walks the format token by
 * token, calling itself for tokens that stand for another format of the settings. For reading,
 * TScanner moves a position through the text, and the Try functions accept a result only if
 * nothing but blanks remains. They store into the caller's variable on success only; the StrTo
 * functions wrap them and raise an error instead. Writer and scanner hold references to the
 * settings, and the scanner also to its text, so these must outlive them.
 */
#include "FormatDateTime.h"

#include "Exception.h"

#include <QLocale>

namespace {

// Formats may name other formats (ddddd, c, t); deeper nesting is written as it stands.
constexpr int MaxNesting = 2;

// ASCII characters that are not letters come back unchanged, so the writer can switch on
// separators and quotes as well. Other characters give 0, which matches no token and is copied as
// it stands.
char UpperAscii(QChar AChar)
{
    ushort u = AChar.unicode();
    if (u >= 'a' && u <= 'z')
        return static_cast<char>(u - 'a' + 'A');
    if (u < 128)
        return static_cast<char>(u);
    return 0;
}

bool StartsWithNoCase(const QString& AText, qsizetype APos, QLatin1StringView AWhat)
{
    return QStringView(AText).mid(APos).startsWith(AWhat, Qt::CaseInsensitive);
}

// The number with at least ADigits digits, zeros in front; written straight
// into the text, as this runs for every date of an export.
void AppendNumber(QString& AText, int AValue, int ADigits)
{
    if (AValue < 0) {
        AText += QStringLiteral("%1").arg(AValue, ADigits, 10, QLatin1Char('0'));
        return;
    }
    char digits[16];
    int n = 0;
    // Runs at least once, so that 0 yields a digit. The digits are collected last one first and
    // written backwards: 7 with two digits gives "0" and then "7".
    do {
        digits[n++] = static_cast<char>('0' + AValue % 10);
        AValue /= 10;
    } while (AValue != 0);
    for (int i = n; i < ADigits; ++i)
        AText += QLatin1Char('0');
    while (n > 0)
        AText += QLatin1Char(digits[--n]);
}

// A name from the settings, or the English name when the settings lack it.
QString NameAt(const QStringList& ANames, int AIndex, bool AMonth, QLocale::FormatType AType)
{
    // The lists may be shorter than expected; each missing entry falls back on its own. AIndex
    // counts from 0, with January or Sunday first.
    if (AIndex >= 0 && AIndex < ANames.size())
        return ANames[AIndex];
    QLocale c = QLocale::c();
    if (AMonth)
        return c.standaloneMonthName(AIndex + 1, AType);
    // QLocale numbers the days from Monday as 1 to Sunday as 7, so only Sunday's index 0 needs
    // translating.
    return c.standaloneDayName(AIndex == 0 ? 7 : AIndex, AType);
}

struct TParts {
    int Year, Month, Day, Hour, Min, Sec, MSec, DayOfWeek; // DayOfWeek: 0 Sunday .. 6 Saturday
};

class TDateTimeWriter {
public:
    TDateTimeWriter(TDateTime ADateTime, const TFormatSettings& ASettings) : FSettings(ASettings)
    {
        FResult.reserve(24);
        DecodeDateTime(ADateTime, FParts.Year, FParts.Month, FParts.Day, FParts.Hour, FParts.Min, FParts.Sec,
                       FParts.MSec);
        // The remainder turns a Sunday numbered 7 into 0, the place of Sunday in the lists of day
        // names.
        FParts.DayOfWeek = DayOfTheWeek(ADateTime) % 7;
    }

    // Adds the text for AFormat to the result. ALevel is 0 for the caller's format and grows by
    // one for each format named inside another; the parts and the result are shared by all levels.
    void Append(const QString& AFormat, int ALevel)
    {
        const qsizetype n = AFormat.size();
        qsizetype i = 0;
        // Belongs to this call, so a nested format starts without a preceding hour.
        char lastToken = ' ';
        while (i < n) {
            const QChar starter = AFormat[i];
            char token = UpperAscii(starter);
            if (token >= 'A' && token <= 'Z') {
                // An "m" whose last preceding letter token was an hour means minutes: "hh:mm"
                // gives hour and minutes, "dd/mm" the month. Separators and quoted text leave
                // lastToken alone. The changed token is stored as "N", so the minutes end the
                // effect of the hour.
                if (token == 'M' && lastToken == 'H')
                    token = 'N';
                lastToken = token;
            }
            // Takes the run of the same character and moves past it. The comparison is exact, so
            // "Dd" is two runs of one and not one run of two.
            auto count = [&]() {
                qsizetype start = i;
                while (i < n && AFormat[i] == starter)
                    ++i;
                return static_cast<int>(i - start);
            };
            switch (token) {
            case 'Y': {
                int c = count();
                // One or two letters give the last two digits, so 2024 becomes "24"; a longer run
                // gives the year with at least four.
                if (c <= 2)
                    AppendNumber(FResult, FParts.Year % 100, 2);
                else
                    AppendNumber(FResult, FParts.Year, 4);
                break;
            }
            case 'M': {
                int c = count();
                if (c <= 2)
                    AppendNumber(FResult, FParts.Month, c);
                else if (c == 3)
                    FResult += NameAt(FSettings.ShortMonthNames, FParts.Month - 1, true, QLocale::ShortFormat);
                else
                    FResult += NameAt(FSettings.LongMonthNames, FParts.Month - 1, true, QLocale::LongFormat);
                break;
            }
            case 'D': {
                int c = count();
                // The run length is also the minimum number of digits: day 5 is "5" for "d" and
                // "05" for "dd".
                if (c <= 2)
                    AppendNumber(FResult, FParts.Day, c);
                else if (c == 3)
                    FResult += NameAt(FSettings.ShortDayNames, FParts.DayOfWeek, false, QLocale::ShortFormat);
                else if (c == 4)
                    FResult += NameAt(FSettings.LongDayNames, FParts.DayOfWeek, false, QLocale::LongFormat);
                else
                    Nested(c == 5 ? FSettings.ShortDateFormat : FSettings.LongDateFormat, ALevel, starter, c);
                break;
            }
            case 'H': {
                int c = count();
                int hour = FParts.Hour;
                // By now i stands behind the hour's run, so the search cannot meet the hour
                // itself. With a marker ahead, 0 is shown as 12 and 13 as 1, while 12 stays.
                if (TwelveHourClockFollows(AFormat, i)) {
                    if (hour == 0)
                        hour = 12;
                    else if (hour > 12)
                        hour -= 12;
                }
                AppendNumber(FResult, hour, std::min(c, 2));
                break;
            }
            case 'N':
                AppendNumber(FResult, FParts.Min, std::min(count(), 2));
                break;
            case 'S':
                AppendNumber(FResult, FParts.Sec, std::min(count(), 2));
                break;
            case 'Z':
                // Milliseconds are padded, not scaled: 7 is "7" for "z" and "007" for "zzz".
                AppendNumber(FResult, FParts.MSec, std::min(count(), 3));
                break;
            case 'T': {
                int c = count();
                Nested(c == 1 ? FSettings.ShortTimeFormat : FSettings.LongTimeFormat, ALevel, starter, c);
                break;
            }
            case 'C': {
                int c = count();
                // Without this limit a short date format that itself contains "c" would recurse
                // without end. The test is made here and not through Nested, as "c" may append two
                // formats.
                if (ALevel >= MaxNesting) {
                    FResult += QString(c, starter);
                    break;
                }
                Append(FSettings.ShortDateFormat, ALevel + 1);
                // At exact midnight the time is left out, so a value without a time part shows its
                // date alone.
                if (FParts.Hour != 0 || FParts.Min != 0 || FParts.Sec != 0 || FParts.MSec != 0) {
                    FResult += QLatin1Char(' ');
                    Append(FSettings.LongTimeFormat, ALevel + 1);
                }
                break;
            }
            case 'A': {
                const bool pm = FParts.Hour >= 12;
                // These two markers take their letters from the format text, which keeps their
                // case: "AM/PM" gives "PM" from position 3 on, "am/pm" gives "pm". Only "ampm"
                // uses the texts of the settings.
                if (StartsWithNoCase(AFormat, i, QLatin1StringView("am/pm"))) {
                    FResult += AFormat.mid(pm ? i + 3 : i, 2);
                    i += 5;
                } else if (StartsWithNoCase(AFormat, i, QLatin1StringView("a/p"))) {
                    FResult += AFormat[pm ? i + 2 : i];
                    i += 3;
                } else if (StartsWithNoCase(AFormat, i, QLatin1StringView("ampm"))) {
                    FResult += pm ? FSettings.TimePMString : FSettings.TimeAMString;
                    i += 4;
                } else {
                    // An "a" that begins no marker is plain text.
                    FResult += starter;
                    ++i;
                }
                break;
            }
            case '/':
                FResult += FSettings.DateSeparator;
                ++i;
                break;
            case ':':
                FResult += FSettings.TimeSeparator;
                ++i;
                break;
            case '\'':
            case '"': {
                ++i;
                // The text ends at the same kind of quote that opened it, so "'" may stand inside
                // double quotes. Without a closing quote it runs to the end of the format.
                while (i < n && AFormat[i] != starter)
                    FResult += AFormat[i++];
                if (i < n)
                    ++i;
                break;
            }
            default:
                FResult += starter;
                ++i;
                break;
            }
        }
    }

    const QString& Result() const { return FResult; }

private:
    void Nested(const QString& AFormat, int ALevel, QChar AStarter, int ACount)
    {
        // Too deep, the run is written back with its own letter and length. Starting from "c" at
        // level 0, its date format runs at level 1 and a "ddddd" in there at level 2; a further
        // format name at that level is echoed.
        if (ALevel >= MaxNesting)
            FResult += QString(ACount, AStarter);
        else
            Append(AFormat, ALevel + 1);
    }

    // An hour uses the 12-hour clock when, before the next hour or the end, an
    // am/pm, a/p or ampm marker follows outside quotes.
    static bool TwelveHourClockFollows(const QString& AFormat, qsizetype AFrom)
    {
        // A null character means outside quotes; otherwise it holds the quote that has to close.
        QChar quote;
        for (qsizetype p = AFrom; p < AFormat.size(); ++p) {
            QChar c = AFormat[p];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
                continue;
            }
            if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                quote = c;
                continue;
            }
            char u = UpperAscii(c);
            // A marker belongs to the nearest hour before it: in "hh:nn - hh:nn am/pm" the first
            // hour stays on the 24-hour clock.
            if (u == 'H')
                return false;
            // The first unquoted "a" settles the question, even if it begins no marker.
            if (u == 'A')
                return StartsWithNoCase(AFormat, p, QLatin1StringView("am/pm")) ||
                       StartsWithNoCase(AFormat, p, QLatin1StringView("a/p")) ||
                       StartsWithNoCase(AFormat, p, QLatin1StringView("ampm"));
        }
        return false;
    }

    const TFormatSettings& FSettings;
    TParts FParts{};
    QString FResult;
};

// A reader over the typed text.
class TScanner {
public:
    TScanner(const QString& AText, const TFormatSettings& ASettings) : FText(AText), FSettings(ASettings) {}

    bool AtEnd() const { return FPos >= FText.size(); }

    void SkipBlanks()
    {
        // Blanks between the parts are optional, as most readers below call this first.
        while (FPos < FText.size() && FText[FPos].isSpace())
            ++FPos;
    }

    // Up to four digits.
    bool Number(int& AValue, int& ADigits)
    {
        SkipBlanks();
        AValue = 0;
        ADigits = 0;
        // Stopping at four digits keeps the value at 9999 or less. A fifth digit stays in the
        // text, where the next separator or the final end check fails on it.
        while (FPos < FText.size() && ADigits < 4 && FText[FPos] >= QLatin1Char('0') &&
               FText[FPos] <= QLatin1Char('9')) {
            AValue = AValue * 10 + FText[FPos].digitValue();
            ++ADigits;
            ++FPos;
        }
        return ADigits > 0;
    }

    bool Char(QChar AChar)
    {
        // Has to come before the general skipping of blanks, which would swallow the very
        // separator that is wanted.
        if (AChar.isSpace()) {
            // A blank separator: one or more blanks.
            qsizetype start = FPos;
            SkipBlanks();
            return FPos > start;
        }
        SkipBlanks();
        if (FPos < FText.size() && FText[FPos] == AChar) {
            ++FPos;
            return true;
        }
        return false;
    }

    // Matches a prefix and does not check what follows the word.
    bool Word(const QString& AWord)
    {
        SkipBlanks();
        // An empty word would match anywhere; with an empty AM text in the settings, each time
        // would then count as morning.
        if (AWord.isEmpty() || !QStringView(FText).mid(FPos).startsWith(AWord, Qt::CaseInsensitive))
            return false;
        FPos += AWord.size();
        return true;
    }

    // 0 AM, 1 PM, -1 none.
    int AmPm()
    {
        // The settings come first, but the English words are accepted under any settings.
        if (Word(FSettings.TimeAMString) || Word(QStringLiteral("AM")))
            return 0;
        if (Word(FSettings.TimePMString) || Word(QStringLiteral("PM")))
            return 1;
        return -1;
    }

    // Reads two or three numbers in the order of the short date format. On failure the position
    // stays where reading stopped, so another attempt needs a new scanner.
    bool Date(TDateTime& AValue)
    {
        int n1 = 0, n2 = 0, n3 = 0, l1 = 0, l2 = 0, l3 = 0;
        if (!Number(n1, l1) || !Char(FSettings.DateSeparator) || !Number(n2, l2))
            return false;
        const char order = DateOrder(FSettings.ShortDateFormat);
        int y = 0, m = 0, d = 0, yearDigits = 4;
        // A second separator announces a third number and makes it mandatory. With day first,
        // "5.3.24" gives day 5, month 3 and year 24, which is then completed.
        if (Char(FSettings.DateSeparator)) {
            if (!Number(n3, l3))
                return false;
            switch (order) {
            case 'Y':
                y = n1, yearDigits = l1, m = n2, d = n3;
                break;
            case 'D':
                d = n1, m = n2, y = n3, yearDigits = l3;
                break;
            default:
                m = n1, d = n2, y = n3, yearDigits = l3;
                break;
            }
            // The number of digits typed decides, not the value: "24" is completed to a full year,
            // "0024" is taken as the year 24.
            if (yearDigits <= 2)
                y = FullYear(y);
        } else {
            int unused = 0;
            // Without a third number the current year is used, and the two numbers are day and
            // month only if the format starts with the day; a format with the year first reads
            // month and day.
            DecodeDate(Now(), y, unused, unused);
            if (order == 'D')
                d = n1, m = n2;
            else
                m = n1, d = n2;
        }
        return TryEncodeDate(y, m, d, AValue);
    }

    // The marker may stand before or after the time; the second place is tried only if the first
    // had none.
    bool Time(TDateTime& AValue)
    {
        int ampm = AmPm();
        int hour = 0, min = 0, sec = 0, msec = 0, digits = 0;
        if (!Number(hour, digits))
            return false;
        bool separated = false;
        if (Char(FSettings.TimeSeparator)) {
            separated = true;
            if (!Number(min, digits))
                return false;
            if (Char(FSettings.TimeSeparator)) {
                if (!Number(sec, digits))
                    return false;
                if (Char(FSettings.DecimalSeparator) && !Number(msec, digits))
                    return false;
            }
        }
        if (ampm < 0)
            ampm = AmPm();
        // A lone number is too vague for a time: "10" is refused, while "10 PM" and "10:30" pass.
        if (!separated && ampm < 0)
            return false;
        if (ampm >= 0) {
            // With a marker the hour must be 1 to 12. Then 12 AM becomes 0, 12 PM stays 12 and 1
            // PM becomes 13.
            if (hour == 0 || hour > 12)
                return false;
            if (ampm == 0 && hour == 12)
                hour = 0;
            else if (ampm == 1 && hour < 12)
                hour += 12;
        }
        return TryEncodeTime(hour, min, sec, msec, AValue);
    }

private:
    // 'Y', 'M' or 'D': the first of the three letters in the short date format.
    static char DateOrder(const QString& AFormat)
    {
        // "dd.mm.yyyy" gives 'D' and "yyyy-mm-dd" gives 'Y'; a format with none of the letters
        // counts as month first.
        for (QChar c : AFormat) {
            char u = UpperAscii(c);
            if (u == 'Y' || u == 'M' || u == 'D')
                return u;
        }
        return 'M';
    }

    static int FullYear(int ATwoDigits)
    {
        int current = 0;
        int unused = 0;
        DecodeDate(Now(), current, unused, unused);
        // The two digits are placed in the hundred years that start 50 years before the current
        // one. In 2024 the base is 1974: 74 gives 1974, while 73 gives 1973, lies before the base
        // and becomes 2073.
        const int centuryBase = current - 50;
        int year = ATwoDigits + centuryBase / 100 * 100;
        if (year < centuryBase)
            year += 100;
        return year;
    }

    const QString& FText;
    const TFormatSettings& FSettings;
    // Only moves forward; a reader that fails may already have passed blanks or digits.
    qsizetype FPos = 0;
};

} // namespace

QString FormatDateTime(const QString& AFormat, TDateTime ADateTime, const TFormatSettings& ASettings)
{
    TDateTimeWriter writer(ADateTime, ASettings);
    // An empty format means "c", the short date followed by the long time unless it is midnight.
    writer.Append(AFormat.isEmpty() ? QStringLiteral("c") : AFormat, 0);
    return writer.Result();
}

QString DateToStr(TDateTime ADate, const TFormatSettings& ASettings)
{
    // Five letters name the short date format of the settings.
    return FormatDateTime(QStringLiteral("ddddd"), ADate, ASettings);
}

QString TimeToStr(TDateTime ATime, const TFormatSettings& ASettings)
{
    // Two letters name the long time format; a single one would name the short format.
    return FormatDateTime(QStringLiteral("tt"), ATime, ASettings);
}

QString DateTimeToStr(TDateTime ADateTime, const TFormatSettings& ASettings)
{
    return FormatDateTime(QStringLiteral("c"), ADateTime, ASettings);
}

bool TryStrToDate(const QString& AText, TDateTime& AValue, const TFormatSettings& ASettings)
{
    TScanner scanner(AText, ASettings);
    TDateTime date = 0;
    if (!scanner.Date(date))
        return false;
    scanner.SkipBlanks();
    if (!scanner.AtEnd())
        return false;
    // Assigned last, so a failed attempt leaves the caller's value as it was.
    AValue = date;
    return true;
}

bool TryStrToTime(const QString& AText, TDateTime& AValue, const TFormatSettings& ASettings)
{
    TScanner scanner(AText, ASettings);
    TDateTime time = 0;
    if (!scanner.Time(time))
        return false;
    scanner.SkipBlanks();
    if (!scanner.AtEnd())
        return false;
    AValue = time;
    return true;
}

bool TryStrToDateTime(const QString& AText, TDateTime& AValue, const TFormatSettings& ASettings)
{
    TScanner scanner(AText, ASettings);
    TDateTime date = 0;
    TDateTime time = 0;
    if (scanner.Date(date)) {
        scanner.SkipBlanks();
        // A date alone is enough and keeps the time at 0. Otherwise a time must follow and reach
        // the end; the comma expression skips trailing blanks before that test.
        if (scanner.AtEnd() || (scanner.Time(time) && (scanner.SkipBlanks(), scanner.AtEnd()))) {
            AValue = ComposeDateTime(date, time);
            return true;
        }
    }
    // Reached when no date was found or the rest did not fit. The whole text is read again from
    // its start as a time alone, with a new scanner: with "/" as date separator, "10:30" arrives
    // here.
    return TryStrToTime(AText, AValue, ASettings);
}

TDateTime StrToDate(const QString& AText, const TFormatSettings& ASettings)
{
    TDateTime result = 0;
    // The raising variants differ from the Try functions only in this: failure becomes
    // EConvertError quoting the typed text.
    if (!TryStrToDate(AText, result, ASettings))
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(AText));
    return result;
}

TDateTime StrToTime(const QString& AText, const TFormatSettings& ASettings)
{
    TDateTime result = 0;
    if (!TryStrToTime(AText, result, ASettings))
        throw EConvertError(QStringLiteral("'%1' is not a valid time").arg(AText));
    return result;
}

TDateTime StrToDateTime(const QString& AText, const TFormatSettings& ASettings)
{
    TDateTime result = 0;
    if (!TryStrToDateTime(AText, result, ASettings))
        throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(AText));
    return result;
}
