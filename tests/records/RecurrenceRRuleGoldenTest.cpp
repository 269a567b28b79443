// Gregorian series against dates computed outside the program: the table in
// tests/data/RecurrenceRRuleGolden.txt comes from python-dateutil's rrule
// (scripts/recurrence/make-rrule-golden.py), limited to series on which the
// two sets of rules agree.

#include "GregorianCalendar.h"
#include "RecurrencePatternFactory.h"
#include "RecurrenceTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

namespace {

// Expects year, month and day in ISO order, such as 2030-05-01; other text gives an invalid QDate.
TDateTime ParseDate(const QString& AText)
{
    return QDateToDateTime(QDate::fromString(AText, Qt::ISODate));
}

// Turns "1,3,5" into the set of days 1, 3 and 5. The text must not be empty: splitting it would
// still yield one item, which toInt reads as 0.
TDaysOfWeek ParseDays(const QString& AText)
{
    TDaysOfWeek days;
    for (const QString& day : AText.split(u','))
        days.Include(day.toInt());
    return days;
}

TEST(RecurrenceRRuleGoldenTest, SeriesFallOnTheSameDates)
{
    QFile file(TestDataPath(QStringLiteral("RecurrenceRRuleGolden.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    int series = 0;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList fields = line.split(QStringLiteral(" | "));
        // A malformed row ends the whole test here, while a series with wrong dates only fails its
        // EXPECT checks below and the loop goes on.
        ASSERT_EQ(fields.size(), 3) << line.toStdString();
        const QStringList settings = fields[1].split(u' ');
        ASSERT_EQ(settings.size(), 6) << line.toStdString();

        // A fresh object for each row keeps the pattern settings of one series from reaching the
        // next.
        TTestRecurrenceInfo info;
        info.Calendar = TGregorianCalendar::Sole();
        info.Frequency = settings[1].toInt();
        info.StartDate = ParseDate(settings[2]);
        info.FirstDayOfWeek = settings[3].toInt();
        info.Workdays = ParseDays(settings[4]);
        const QString& pattern = settings[0];
        // The last setting is read according to the pattern: an enum number for daily, monthly and
        // yearly, a list of days for weekly, and nothing for festival.
        const QString& sub = settings[5];
        if (pattern == u"daily") {
            info.Pattern = TRecurrencePattern::rpDaily;
            info.Daily = static_cast<TRecurrenceDailyPattern>(sub.toInt());
        } else if (pattern == u"weekly") {
            info.Pattern = TRecurrencePattern::rpWeekly;
            info.Weekly = ParseDays(sub);
        } else if (pattern == u"monthly") {
            info.Pattern = TRecurrencePattern::rpMonthly;
            info.Monthly = static_cast<TRecurrenceMonthlyPattern>(sub.toInt());
        } else if (pattern == u"yearly") {
            info.Pattern = TRecurrencePattern::rpAnnually;
            info.Annually = static_cast<TRecurrenceAnnuallyPattern>(sub.toInt());
        } else {
            ASSERT_EQ(pattern, QStringLiteral("festival"));
            info.Pattern = TRecurrencePattern::rpRegular;
            info.Festival = TGregorianCalendar::EasterFestival;
            info.StartDate = ParseDate(settings[2]);
        }
        auto recurrence = TRecurrencePatternFactory::CreateRecurrencePattern(info);
        ASSERT_NE(recurrence, nullptr);

        QStringList byCount;
        QStringList byNext;
        // Starting a day early lets the first GetNextDueDate call return the start date itself
        // when it belongs to the series.
        TDateTime from = info.StartDate - 1;
        const QStringList expected = fields[2].split(u' ');
        for (int k = 1; k <= expected.size(); ++k) {
            // Each end date is worked out anew from the start for k occurrences, whereas byNext
            // steps from its own previous result, so one wrong step there can shift the dates
            // after it.
            byCount << DateText(recurrence->GetRecurrenceEndDateAfterTimes(k, info.StartDate));
            from = recurrence->GetNextDueDate(from);
            byNext << DateText(from);
        }
        EXPECT_EQ(byCount.join(u' '), fields[2]) << fields[0].toStdString();
        EXPECT_EQ(byNext.join(u' '), fields[2]) << fields[0].toStdString();
        // Both ends of the span must count: from the start to the last of five expected dates, the
        // answer has to be 5.
        EXPECT_EQ(recurrence->GetRecurrenceTimesBetweenDates(info.StartDate, ParseDate(expected.last())),
                  expected.size())
            << fields[0].toStdString();
        ++series;
    }
    // Without this, a table holding only blank and comment lines would pass.
    EXPECT_GT(series, 0);
}

} // namespace
