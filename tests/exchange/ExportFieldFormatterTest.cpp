/*
 * Checks how a table name, a field name and a raw value together become the text of an exported
 * cell. Most tests walk a table of cases and build a new formatter for each, because the table
 * name is fixed at construction. Explicit format settings keep the results independent of the
 * machine's locale. The test of numeric months is the exception: it replaces the program-wide
 * settings, and has to put them back.
 */
#include "ExportFieldFormatter.h"

#include "ContactTypes.h"
#include "DateTimeCore.h"
#include "EventTaskUtils.h"
#include "PriorityUtils.h"
#include "qvUtils.h"

#include <gtest/gtest.h>

namespace {

// Fixes the English month names and spells the month out, so a change to numeric months is
// visible. In these formats nn stands for minutes.
TFormatSettings WordMonthSettings()
{
    TFormatSettings settings = TFormatSettings::FromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    settings.ShortDateFormat = QStringLiteral("d MMMM yyyy");
    settings.ShortTimeFormat = QStringLiteral("hh:nn");
    // Differs from the short format by its seconds, which shows which of the two a field uses.
    settings.LongTimeFormat = QStringLiteral("hh:nn:ss");
    settings.DateSeparator = QLatin1Char('/');
    return settings;
}

// One cell: the table and field that choose the rule, the raw value, and the text expected for it.
struct TFormatCase {
    const char* Table;
    const char* Field;
    QVariant Value;
    QString Text;
};

TEST(ExportFieldFormatter, NamesBooleansAndEnumerationsByKind)
{
    const QString high = TPriorityUtils::GetPriorityName(static_cast<int>(TXoPriority::xopHigh));
    const QString female = TContactTypesUtils::GenderTypeToStr(TGenderType::gtFemale);
    const QString inProgress = TEventTaskUtils::GetTaskStateName(TTaskState::tsInProgress);
    // With an empty name the priority cases would compare empty with empty and prove nothing.
    ASSERT_FALSE(high.isEmpty());
    // The same number reads differently by table: 1 in C_Gender is a name for a contact but stays
    // "1" for a task. Numbers without a name, such as 77 or 9, fall back to their digits. The
    // lower-case field and the 64-bit value show that neither letter case nor integer width
    // matters.
    const TFormatCase cases[] = {
        {"T_Contact", "C_Private", QVariant(true), TqvUtils::BoolToLocalYesNoStr(true)},
        {"T_Task", "C_Done", QVariant(false), TqvUtils::BoolToLocalYesNoStr(false)},
        // The priority's name in every kind.
        {"T_Contact", "C_Priority", QVariant(3), high},
        {"T_Note", "c_priority", QVariant(qint64(3)), high},
        {"T_Note", "C_Priority", QVariant(77), QStringLiteral("77")},
        // Gender only for contacts, task state only for tasks (views too).
        {"T_Contact", "C_Gender", QVariant(1), female},
        {"V_Contact", "C_Gender", QVariant(1), female},
        {"T_Task", "C_Gender", QVariant(1), QStringLiteral("1")},
        {"T_Contact", "C_Gender", QVariant(9), QStringLiteral("9")},
        {"V_Task", "C_State", QVariant(1), inProgress},
        {"T_Event", "C_State", QVariant(1), QStringLiteral("1")},
        // Other values as they are.
        {"T_Contact", "C_Name", QVariant(QStringLiteral("Ann, \"A\"")), QStringLiteral("Ann, \"A\"")},
        {"T_Contact", "C_Count", QVariant(12), QStringLiteral("12")},
        {"T_Contact", "C_Name", QVariant(), QString()},
    };
    for (const TFormatCase& c : cases) {
        TExportFieldFormatter formatter(QLatin1String(c.Table), WordMonthSettings());
        EXPECT_EQ(formatter.FormatValue(QLatin1String(c.Field), c.Value), c.Text) << c.Table << "." << c.Field;
    }
}

TEST(ExportFieldFormatter, CreatorAndModifierOfEveryKindAreTheUsersNames)
{
    for (const char* table : {"T_Task", "T_Note", "V_Contact"}) {
        TExportFieldFormatter formatter(QLatin1String(table), WordMonthSettings());
        // The lookup knows user 7 only and answers an empty string for others, which is how it
        // reports a missing name.
        formatter.SetUserNameLookup([](int32_t AID) { return AID == 7 ? QStringLiteral("Ann Lee") : QString(); });
        for (const char* field : {"C_Modifier", "C_Creator"}) {
            EXPECT_EQ(formatter.FormatValue(QLatin1String(field), QVariant(7)), QStringLiteral("Ann Lee")) << table;
            // a user without a name keeps its number
            EXPECT_EQ(formatter.FormatValue(QLatin1String(field), QVariant(8)), QStringLiteral("8")) << table;
        }
    }
}

TEST(ExportFieldFormatter, DatesAndTimesInTheShortFormats)
{
    const QDateTime nine(QDate(2026, 3, 5), QTime(9, 0));
    const QDateTime midnight(QDate(2026, 3, 5), QTime(0, 0));
    // The field name decides which part of a date and time is shown: the same 9:00 value gives the
    // date for StartTime_Date and the time for StartTime_Time. A birthday shows no time whether it
    // comes as a plain date or as midnight, and C_Modified shows both parts with seconds.
    const TFormatCase cases[] = {
        {"T_Event", "StartTime_Date", QVariant(nine), QStringLiteral("5 March 2026")},
        {"T_Event", "StartTime_Time", QVariant(nine), QStringLiteral("09:00")},
        {"T_Event", "ReminderTime", QVariant(QDateTime(QDate(2026, 3, 5), QTime(8, 45))), QStringLiteral("08:45")},
        {"T_Task", "ReminderDate", QVariant(nine), QStringLiteral("5 March 2026")},
        {"T_Contact", "C_Birthday", QVariant(midnight), QStringLiteral("5 March 2026")},
        {"T_Contact", "C_Birthday", QVariant(QDate(2026, 3, 5)), QStringLiteral("5 March 2026")},
        {"T_Contact", "C_Modified", QVariant(QDateTime(QDate(2026, 3, 5), QTime(14, 30, 15))),
         QStringLiteral("5 March 2026 14:30:15")},
    };
    for (const TFormatCase& c : cases) {
        TExportFieldFormatter formatter(QLatin1String(c.Table), WordMonthSettings());
        EXPECT_EQ(formatter.FormatValue(QLatin1String(c.Field), c.Value), c.Text) << c.Table << "." << c.Field;
    }
}

TEST(ExportFieldFormatter, NumericMonthsWithoutTouchingTheProgramsFormat)
{
    // The settings are shared by the whole program, so they are saved here and restored below; the
    // checks between are EXPECTs, which do not leave the test early.
    const TFormatSettings saved = FormatSettings();
    SetFormatSettings(WordMonthSettings());
    const QString programFormat = FormatSettings().ShortDateFormat;
    {
        // Built without settings of its own, so it works from the program's format and must come
        // after SetFormatSettings.
        TExportFieldFormatter formatter(QStringLiteral("T_Event"));
        formatter.SetMonthsAsNumbers(true);
        // "d MMMM yyyy" is turned into "d mm yyyy", so March becomes 03 while the day keeps its
        // single digit.
        EXPECT_EQ(formatter.FormatValue(QStringLiteral("StartTime_Date"), QVariant(QDate(2026, 3, 5))),
                  QStringLiteral("5 03 2026"));
        EXPECT_EQ(FormatSettings().ShortDateFormat, programFormat);
        // Switching back must bring the month's name back, so the formatter may not lose the
        // original format.
        formatter.SetMonthsAsNumbers(false);
        EXPECT_EQ(formatter.FormatValue(QStringLiteral("StartTime_Date"), QVariant(QDate(2026, 3, 5))),
                  QStringLiteral("5 March 2026"));
    }
    EXPECT_EQ(FormatSettings().ShortDateFormat, programFormat);
    SetFormatSettings(saved);

    // Runs of three or four m's in either letter case shrink to mm; one or two stay as they are,
    // so "m/d/yyyy" is unchanged.
    const struct {
        const char* Format;
        const char* Numeric;
    } formats[] = {{"d mmmm yyyy", "d mm yyyy"}, {"dd-MMM-yy", "dd-mm-yy"}, {"mmm mmmm", "mm mm"},
                   {"m/d/yyyy", "m/d/yyyy"}, {"dd.mm.yyyy", "dd.mm.yyyy"}};
    for (const auto& f : formats)
        EXPECT_EQ(TExportFieldFormatter::NumericMonthDateFormat(QLatin1String(f.Format)), QLatin1String(f.Numeric));
}

// The first character is skipped and letter case ignored: "V_Task" and "T_TASK" compare as "_Task"
// and "_TASK". An empty name agrees with the table given here, but a longer name such as "T_Tasks"
// does not.
TEST(ExportFieldFormatter, TableNamesAgreeFromTheSecondCharacter)
{
    EXPECT_TRUE(TExportFieldFormatter::SameTable(QStringLiteral("V_Task"), QStringLiteral("T_TASK")));
    EXPECT_TRUE(TExportFieldFormatter::SameTable(QString(), QStringLiteral("T_Task")));
    EXPECT_FALSE(TExportFieldFormatter::SameTable(QStringLiteral("T_Tasks"), QStringLiteral("T_Task")));
    EXPECT_FALSE(TExportFieldFormatter::SameTable(QStringLiteral("T_Event"), QStringLiteral("T_Task")));
}

} // namespace
