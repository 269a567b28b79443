#pragma once

#include <QChar>
#include <QLocale>
#include <QString>
#include <QStringList>

// The user's number and date formats, in the design's format syntax
// ("yyyy", "mm", "dd", "hh", "nn", "ss", "zzz", "ampm"). Read from the system
// locale at first use; tests and the language engine may replace them.
struct TFormatSettings {
    QChar DecimalSeparator = QLatin1Char('.');
    QChar ThousandSeparator = QLatin1Char(',');
    QChar DateSeparator = QLatin1Char('/');
    QChar TimeSeparator = QLatin1Char(':');
    QString ShortDateFormat = QStringLiteral("m/d/yyyy");
    QString LongDateFormat = QStringLiteral("dddd, mmmm d, yyyy");
    QString ShortTimeFormat = QStringLiteral("h:nn ampm");
    QString LongTimeFormat = QStringLiteral("h:nn:ss ampm");
    QString TimeAMString = QStringLiteral("AM");
    QString TimePMString = QStringLiteral("PM");
    QString CurrencyString = QStringLiteral("$");
    int CurrencyDecimals = 2;
    // Month names, index 0 = January.
    QStringList ShortMonthNames;
    QStringList LongMonthNames;
    // Day names, index 0 = Sunday (the design's order).
    QStringList ShortDayNames;
    QStringList LongDayNames;
    // ISO day number of the first day of the week (1 Monday ... 7 Sunday).
    int FirstDayOfWeek = 7;
    // The locale's first-week-of-year rule: 0 the week of 1 January, 1 the first
    // full week, 2 the first week with four days.
    int FirstWeekOfYear = 0;

    // Settings made from a locale; Qt's date patterns become the design's syntax.
    static TFormatSettings FromLocale(const QLocale& ALocale);
    // Fixed settings for stored texts: "." decimals, ISO-like dates, English names.
    static TFormatSettings Invariant();
    // Turns a Qt date/time pattern into the design's syntax.
    static QString FromQtPattern(const QString& APattern);
};

// The process-wide settings.
TFormatSettings& FormatSettings();
// Replaces the process-wide settings (tests, language switch).
void SetFormatSettings(const TFormatSettings& ASettings);
