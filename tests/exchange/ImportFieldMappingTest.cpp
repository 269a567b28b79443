/*
 * Checks how import columns are matched to target fields and how raw cell values are turned into
 * typed ones. Building a mapping puts its column names to a match rule against a list of targets;
 * the proposals can then be read or replaced by column name. The parser tests hand text and
 * variants to a parser made for one table or view name, then compare both the returned success
 * flag and the output value. Date and decimal conversions follow program-wide format settings, so
 * the test that changes them puts them back on leaving.
 */
#include "ImportFieldMapping.h"

#include "ContactTypes.h"
#include "DateTimeCore.h"
#include "EventTaskTypes.h"
#include "FormatSettings.h"
#include "ImportFieldMatchRule.h"
#include "PasswordKinds.h"
#include "XoTypes.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace {

// Keeps the program's format settings as they were.
class TFormatSettingsKeeper {
public:
    // The copy is taken on construction, so a keeper has to be declared before the test calls
    // SetFormatSettings. The destructor then restores it on every way out of the scope, exceptions
    // included.
    TFormatSettingsKeeper() : FOld(FormatSettings()) {}
    ~TFormatSettingsKeeper() { SetFormatSettings(FOld); }

private:
    TFormatSettings FOld;
};

// Two targets share the caption "Phone", so the order of this list matters: C_Phone2 stands before
// C_Phone3 and is the one proposed for a column of that name.
const TFieldNameDisplayNamePairDynArray ContactTargets{
    {QStringLiteral("C_FirstName"), QStringLiteral("First Name")},
    {QStringLiteral("C_HomePhone"), QStringLiteral("Home Phone")},
    {QStringLiteral("C_Phone2"), QStringLiteral("Phone")},
    {QStringLiteral("C_Phone3"), QStringLiteral("Phone")},
};

} // namespace

TEST(ImportFieldMapping, ProposesTheFirstMatchingTargetPerColumn)
{
    TImportFieldBaseMatchRule rule;
    TImportTableDataFieldMapping mapping(
        {QStringLiteral("first name"), QStringLiteral(" Phone "), QStringLiteral("Fax"), QStringLiteral("Home Phone")}, rule,
        ContactTargets);
    // The column was given as "first name" and is asked for as "First Name": lookup by column name
    // ignores case.
    EXPECT_EQ(mapping.GetTargetFieldName(QStringLiteral("First Name")), QStringLiteral("C_FirstName"));
    // The blanks around the column name do not hinder the match with the caption "Phone".
    EXPECT_EQ(mapping.GetTargetFieldName(QStringLiteral(" Phone ")), QStringLiteral("C_Phone2"));
    // A column without a match gives an empty name, and so does a name that is no column at all
    // ("Nope" below). A caller cannot tell the two apart from this result.
    EXPECT_EQ(mapping.GetTargetFieldName(QStringLiteral("Fax")), QString());
    EXPECT_EQ(mapping.GetTargetFieldName(QStringLiteral("Home Phone")), QStringLiteral("C_HomePhone"));
    EXPECT_EQ(mapping.GetTargetFieldName(QStringLiteral("Nope")), QString());

    // The override finds "Fax" through another spelling. Setting a target for the unknown "Nope"
    // is ignored and adds no column, which is why four source names remain.
    mapping.SetTargetFieldName(QStringLiteral("FAX"), QStringLiteral("C_Phone3"));
    mapping.SetTargetFieldName(QStringLiteral("Nope"), QStringLiteral("C_Phone3"));
    EXPECT_EQ(mapping.GetTargetFieldName(QStringLiteral("Fax")), QStringLiteral("C_Phone3"));
    EXPECT_EQ(mapping.GetTargetFieldName(QStringLiteral("Nope")), QString());
    EXPECT_EQ(mapping.SourceFieldNames().size(), 4);
}

TEST(ImportFieldMapping, NamesAlikeInCaseAreOneColumnTheLaterAnswerWinning)
{
    TImportFieldBaseMatchRule rule;
    TImportTableDataFieldMapping twice({QStringLiteral("Phone"), QStringLiteral("first name"), QStringLiteral("PHONE")},
                                       rule, ContactTargets);
    // Three names give two columns. The first spelling and its position are kept, and "PHONE"
    // joins "Phone".
    EXPECT_EQ(twice.SourceFieldNames(), QStringList({QStringLiteral("Phone"), QStringLiteral("first name")}));
    EXPECT_EQ(twice.GetTargetFieldName(QStringLiteral("phone")), QStringLiteral("C_Phone2"));
}

TEST(ImportOriginalDataParser, ConversionsFollowTheProgramSettings)
{
    TFormatSettingsKeeper keeper;
    TFormatSettings settings = FormatSettings();
    settings.DateSeparator = u'.';
    settings.ShortDateFormat = QStringLiteral("d.m.yyyy");
    settings.DecimalSeparator = u',';
    SetFormatSettings(settings);

    TImportOriginalDataParser parser(QStringLiteral("V_Contact"));
    double date = -1;
    EXPECT_TRUE(parser.AsDateTime(QStringLiteral("C_Birthday"), QStringLiteral("24.12.2020"), date));
    EXPECT_EQ(date, EncodeDate(2020, 12, 24));
    // Reset to a marker that none of the expected dates equals, so that the check after the three
    // refusals shows a failed conversion leaves the output alone.
    date = -1;
    EXPECT_FALSE(parser.AsDateTime(QStringLiteral("C_Birthday"), QStringLiteral("12/24/2020"), date));
    EXPECT_FALSE(parser.AsDateTime(QStringLiteral("C_Birthday"), QStringLiteral("soon"), date));
    // A bare integer is refused, although the converted date is itself a number of days.
    EXPECT_FALSE(parser.AsDateTime(QStringLiteral("C_Birthday"), QVariant(5), date));
    EXPECT_EQ(date, -1);
    EXPECT_TRUE(parser.AsDateTime(QStringLiteral("C_Birthday"), QVariant(QDate(2021, 1, 2)), date));
    EXPECT_EQ(date, EncodeDate(2021, 1, 2));
    // ISO 8601 whatever the format: a date, with a time after "T" or a blank.
    const struct {
        const char* Text;
        bool Ok;
        // Days, with the time of day as a fraction: 10:30 is 10.5 / 24 = 0.4375 and 06:00 is 0.25.
        double Value;
    } iso[] = {
        {"1990-03-15", true, EncodeDate(1990, 3, 15)},
        {" 1990-03-15 ", true, EncodeDate(1990, 3, 15)},
        {"1990-03-15T10:30", true, EncodeDate(1990, 3, 15) + 10.5 / 24},
        {"1990-03-15 06:00:00", true, EncodeDate(1990, 3, 15) + 0.25},
        {"1990-02-30", false, 0},
        {"1990-03-15T25:00", false, 0},
        {"1990-3-15", false, 0},
        {"1990-03-15Z", false, 0},
    };
    for (const auto& c : iso) {
        double value = -1;
        EXPECT_EQ(parser.AsDateTime(QStringLiteral("C_Birthday"), QString::fromLatin1(c.Text), value), c.Ok) << c.Text;
        if (c.Ok) {
            // The time is a binary fraction, so a tiny difference is allowed; 1e-9 of a day is
            // about 86 microseconds.
            EXPECT_NEAR(value, c.Value, 1e-9) << c.Text;
        }
    }

    double number = 0;
    EXPECT_TRUE(parser.AsFloat(QStringLiteral("C_X"), QStringLiteral("2,5"), number));
    EXPECT_EQ(number, 2.5);
    // One trailing character spoils the whole text; the leading "2,5" is not taken on its own.
    EXPECT_FALSE(parser.AsFloat(QStringLiteral("C_X"), QStringLiteral("2,5x"), number));
    EXPECT_TRUE(parser.AsFloat(QStringLiteral("C_X"), QVariant(7), number));
    EXPECT_EQ(number, 7.0);
}

TEST(ImportOriginalDataParser, TextsToValues)
{
    TImportOriginalDataParser contact(QStringLiteral("V_Contact"));
    TImportOriginalDataParser task(QStringLiteral("T_Task"));
    TImportOriginalDataParser account(QStringLiteral("V_EmailAccount"));
    struct TCase {
        // The parser is part of the case because the same field and text depend on it: C_Gender
        // with "F" converts for V_Contact and is refused for T_Task.
        TImportOriginalDataParser* Parser;
        QString Field;
        QVariant Value;
        bool Ok;
        // Compared after refusals too. The output starts at 0 in each round, so a refused case
        // lists 0 to show that nothing was written.
        int32_t Expected;
    } cases[] = {
        {&contact, QStringLiteral("C_Gender"), QStringLiteral("F"), true, static_cast<int32_t>(TGenderType::gtFemale)},
        {&contact, QStringLiteral("c_gender"), QStringLiteral("whatever"), true, static_cast<int32_t>(TGenderType::gtUnknown)},
        {&contact, QStringLiteral("C_Priority"), QStringLiteral(" 4 "), true, 4},
        {&contact, QStringLiteral("C_Priority"), QStringLiteral("urgent-ish"), true, static_cast<int32_t>(TXoPriority::xopNormal)},
        {&contact, QStringLiteral("C_Number"), QStringLiteral("many"), false, 0},
        {&contact, QStringLiteral("C_Number"), QVariant(qlonglong(1) << 40), false, 0},
        {&contact, QStringLiteral("C_Number"), QVariant(12), true, 12},
        {&task, QStringLiteral("C_State"), QStringLiteral("Completed"), true, static_cast<int32_t>(TTaskState::tsCompleted)},
        {&task, QStringLiteral("C_Gender"), QStringLiteral("F"), false, 0},
        {&account, QStringLiteral("C_OutgoingAuthenticationType"), QStringLiteral("none"), true,
         static_cast<int32_t>(TAuthenticationType::atNone)},
        {&account, QStringLiteral("C_OutgoingAuthenticationType"), QStringLiteral("Require Authentication"), true,
         static_cast<int32_t>(TAuthenticationType::atLogin)},
    };
    // Unknown words in coded fields succeed with a fallback, gtUnknown or xopNormal, while "many"
    // in the plain number field fails. The value 1 << 40 is 1099511627776, beyond 32 bits, and is
    // refused rather than cut down.
    for (const TCase& c : cases) {
        int32_t value = 0;
        EXPECT_EQ(c.Parser->AsInteger(c.Field, c.Value, value), c.Ok) << c.Value.toString().toStdString();
        EXPECT_EQ(value, c.Expected) << c.Value.toString().toStdString();
    }

    bool flag = false;
    EXPECT_TRUE(contact.AsBoolean(QStringLiteral("C_X"), QStringLiteral("yes"), flag));
    EXPECT_TRUE(flag);
    // Text that does not mean yes is a successful false, not an error. The flag is still true from
    // the step before, so the change is visible.
    EXPECT_TRUE(contact.AsBoolean(QStringLiteral("C_X"), QStringLiteral("nah"), flag));
    EXPECT_FALSE(flag);
    EXPECT_FALSE(contact.AsBoolean(QStringLiteral("C_X"), QVariant(1.5), flag));

    int64_t big = 0;
    // This is 2^53 + 1, which a double cannot hold exactly. Getting it back unchanged shows that
    // the text does not pass through floating point.
    EXPECT_TRUE(contact.AsInt64(QStringLiteral("C_X"), QStringLiteral("9007199254740993"), big));
    EXPECT_EQ(big, 9007199254740993LL);
    EXPECT_FALSE(contact.AsInt64(QStringLiteral("C_X"), QStringLiteral("9e3"), big));

    QString text = QStringLiteral("old");
    // A null value counts as a successful conversion and clears the old text.
    EXPECT_TRUE(contact.AsString(QStringLiteral("C_X"), QVariant(), text));
    EXPECT_EQ(text, QString());
}

TEST(ImportFieldMapping, AnInvalidRuleEndsBuildingTheMapping)
{
    class TFailingRule : public IImportFieldMatchRule {
    public:
        bool Match(const QString&, const TFieldNameDisplayNamePair&) override
        {
            throw EImportRuleException(QStringLiteral("bad rule"));
        }
    } failing;
    // The rule is asked inside the constructor, and its exception passes through unchanged, so no
    // half-built mapping is left for the caller.
    EXPECT_THROW(TImportTableDataFieldMapping({QStringLiteral("x")}, failing, ContactTargets), EImportRuleException);
}
