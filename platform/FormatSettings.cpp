/*
 * Builds number and date settings from a QLocale and keeps the copy that the process shares.
 * FromLocale reads separators, names and patterns from the locale and sends each pattern through
 * FromQtPattern, so callers meet one format syntax only. Invariant starts from the C locale and
 * then fixes the fields that stored texts depend on. FormatSettings fills a static object from the
 * system locale on its first call; SetFormatSettings assigns into that same object, so references
 * taken earlier see the new values.
 */
#include "FormatSettings.h"

#include "QtTimePattern.h"

#include <QDate>

namespace {

// Qt numbers months from 1 and days from 1 (Monday) to 7 (Sunday). The lists start at 0, so a
// day's index is its Qt number modulo 7: Sunday 7 lands at 0, Wednesday 3 at 3.
QStringList NamesOf(const QLocale& ALocale, bool AMonths, QLocale::FormatType AType)
{
    QStringList names;
    if (AMonths) {
        for (int m = 1; m <= 12; ++m)
            names << ALocale.standaloneMonthName(m, AType);
    } else {
        // Sunday first.
        names << ALocale.standaloneDayName(7, AType);
        for (int d = 1; d <= 6; ++d)
            names << ALocale.standaloneDayName(d, AType);
    }
    return names;
}

// Takes the first character that is no letter, quote or blank: "dd.MM.yyyy" gives ".". A pattern
// without such a character gives ADefault.
QChar FirstSeparator(const QString& APattern, const QString& ALetters, QChar ADefault)
{
    for (QChar c : APattern) {
        if (!c.isLetter() && !ALetters.contains(c) && c != QLatin1Char('\'') && !c.isSpace())
            return c;
    }
    return ADefault;
}

} // namespace

// Walks the pattern once, renaming letters outside quotes: "HH:mm" becomes "hh:nn" and "h:mm AP"
// becomes "h:nn ampm".
QString TFormatSettings::FromQtPattern(const QString& APattern)
{
    QString result;
    bool quoted = false;
    for (qsizetype i = 0; i < APattern.size(); ++i) {
        QChar c = APattern[i];
        if (c == QLatin1Char('\'')) {
            // Qt writes a literal apostrophe as two in a row, so the pair must be tested before
            // the toggle below.
            if (i + 1 < APattern.size() && APattern[i + 1] == QLatin1Char('\'')) {
                result += QLatin1Char('\'');
                ++i;
                continue;
            }
            quoted = !quoted;
            result += QLatin1Char('"');
            continue;
        }
        if (quoted) {
            result += c;
            continue;
        }
        switch (c.unicode()) {
        case 'M':
            result += QLatin1Char('m');
            break;
        // The target syntax ignores case, so "m" and "M" would both mean the month; minutes need a
        // letter of their own.
        case 'm':
            result += QLatin1Char('n');
            break;
        case 'H':
            result += QLatin1Char('h');
            break;
        case 'a':
        case 'A':
            // "ap", "AP", "a", "A": the locale's AM/PM marker.
            if (i + 1 < APattern.size() && (APattern[i + 1] == QLatin1Char('p') || APattern[i + 1] == QLatin1Char('P')))
                ++i;
            result += QStringLiteral("ampm");
            break;
        case 't':
            break; // time zone: the design has none
        default:
            result += c;
            break;
        }
    }
    // Dropping a time zone letter can leave a blank at the end: "HH:mm:ss t" gives "hh:nn:ss "
    // before the trim.
    return result.trimmed();
}

TFormatSettings TFormatSettings::FromLocale(const QLocale& ALocale)
{
    TFormatSettings s;
    s.DecimalSeparator = ALocale.decimalPoint().isEmpty() ? QLatin1Char('.') : ALocale.decimalPoint().at(0);
    s.ThousandSeparator = ALocale.groupSeparator().isEmpty() ? QLatin1Char(',') : ALocale.groupSeparator().at(0);
    QString shortDate = ALocale.dateFormat(QLocale::ShortFormat);
    QString shortTime = ALocale.timeFormat(QLocale::ShortFormat);
    s.DateSeparator = FirstSeparator(shortDate, QStringLiteral("dMy"), QLatin1Char('/'));
    s.TimeSeparator = FirstSeparator(shortTime, QStringLiteral("hHmsaApPz"), QLatin1Char(':'));
    s.ShortDateFormat = FromQtPattern(shortDate);
    s.LongDateFormat = FromQtPattern(ALocale.dateFormat(QLocale::LongFormat));
    // The seconds are removed while the text is still a Qt pattern, so this has to come before the
    // conversion.
    s.ShortTimeFormat = FromQtPattern(QtTimePatternWithoutSeconds(shortTime));
    s.LongTimeFormat = FromQtPattern(ALocale.timeFormat(QLocale::LongFormat));
    s.TimeAMString = ALocale.amText();
    s.TimePMString = ALocale.pmText();
    s.CurrencyString = ALocale.currencySymbol();
    s.ShortMonthNames = NamesOf(ALocale, true, QLocale::ShortFormat);
    s.LongMonthNames = NamesOf(ALocale, true, QLocale::LongFormat);
    s.ShortDayNames = NamesOf(ALocale, false, QLocale::ShortFormat);
    s.LongDayNames = NamesOf(ALocale, false, QLocale::LongFormat);
    s.FirstDayOfWeek = static_cast<int>(ALocale.firstDayOfWeek());
    // Locales whose weeks start on Monday count ISO weeks (four days in the first week).
    s.FirstWeekOfYear = s.FirstDayOfWeek == 1 ? 2 : 0;
    return s;
}

TFormatSettings TFormatSettings::Invariant()
{
    // The C locale supplies what is not overwritten below, such as the month and day names.
    TFormatSettings s = FromLocale(QLocale::c());
    s.DecimalSeparator = QLatin1Char('.');
    s.ThousandSeparator = QLatin1Char(',');
    s.DateSeparator = QLatin1Char('-');
    s.TimeSeparator = QLatin1Char(':');
    s.ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    s.LongDateFormat = QStringLiteral("dddd, mmmm d, yyyy");
    s.ShortTimeFormat = QStringLiteral("hh:nn");
    s.LongTimeFormat = QStringLiteral("hh:nn:ss");
    s.TimeAMString = QStringLiteral("AM");
    s.TimePMString = QStringLiteral("PM");
    s.FirstDayOfWeek = 1;
    s.FirstWeekOfYear = 2;
    return s;
}

namespace {
TFormatSettings*& SettingsSlot()
{
    static TFormatSettings* settings = nullptr;
    return settings;
}
} // namespace

TFormatSettings& FormatSettings()
{
    // The reference matters: assigning to it sets the static pointer itself, so later calls skip
    // the locale lookup.
    TFormatSettings*& slot = SettingsSlot();
    if (!slot) {
        static TFormatSettings settings = TFormatSettings::FromLocale(QLocale::system());
        slot = &settings;
    }
    return *slot;
}

void SetFormatSettings(const TFormatSettings& ASettings)
{
    FormatSettings() = ASettings;
}
