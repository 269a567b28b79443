// The rows of the all-fields pane: which fields a range shows, how category
// rows follow their rows, the row list's own checks and the row-header width
// a pane takes from the settings.

#include "Exception.h"
#include "InfoFieldRows.h"
#include "MemDataSet.h"

#include <gtest/gtest.h>

namespace {

// One row of a text, a priority and a number column.
class InfoFieldRangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FSet.FieldDefs().Add(QStringLiteral("C_Subject"), TFieldType::ftString, 100);
        FSet.FieldDefs().Add(QStringLiteral("C_Priority"), TFieldType::ftInteger);
        FSet.FieldDefs().Add(QStringLiteral("C_Custom1"), TFieldType::ftFloat);
        FSet.CreateDataSet();
        FSet.Append();
    }
    TField* F(const char* AName) { return FSet.FindField(QLatin1String(AName)); }
    TMemDataSet FSet;
};

TEST_F(InfoFieldRangeTest, EachRangeTakesItsFieldsAndNoFieldOrAnotherRangeTakesNone)
{
    struct TCase {
        const char* Field;
        QVariant Value;
        bool InAll, InFilled, InEmpty;
    };
    const TCase cases[] = {
        {"C_Subject", QStringLiteral("Call Ann"), true, true, false},
        {"C_Subject", QString(), true, false, true}, // an empty text counts as empty
        {"C_Subject", QVariant(), true, false, true},
        {"C_Custom1", 0.0, true, true, false},
        {"C_Custom1", QVariant(), true, false, true},
        // the priority: normal (2) is not "filled", and it is never empty
        {"C_Priority", 0, true, true, false},
        {"C_Priority", 1, true, true, false},
        {"C_Priority", 2, true, false, false},
        {"C_Priority", 3, true, true, false},
        {"C_Priority", 4, true, true, false},
    };
    for (const TCase& c : cases) {
        F(c.Field)->SetValue(c.Value);
        SCOPED_TRACE(std::string(c.Field) + " = " + c.Value.toString().toStdString() +
                     (c.Value.isNull() ? " (null)" : ""));
        EXPECT_EQ(TInfoFieldRows::IsFieldInShowFieldRange(ShowAllFields, F(c.Field)), c.InAll);
        EXPECT_EQ(TInfoFieldRows::IsFieldInShowFieldRange(ShowFilledFields, F(c.Field)), c.InFilled);
        EXPECT_EQ(TInfoFieldRows::IsFieldInShowFieldRange(ShowEmptyFields, F(c.Field)), c.InEmpty);
        EXPECT_FALSE(TInfoFieldRows::IsFieldInShowFieldRange(3, F(c.Field)));
        EXPECT_FALSE(TInfoFieldRows::IsFieldInShowFieldRange(-1, F(c.Field)));
    }
    for (int range : std::initializer_list<int>{ShowAllFields, ShowFilledFields, ShowEmptyFields, 3})
        EXPECT_FALSE(TInfoFieldRows::IsFieldInShowFieldRange(range, nullptr)) << range;
}

TInfoFieldRow Category(const QString& AName)
{
    TInfoFieldRow row;
    row.Name = AName;
    row.Caption = AName;
    row.IsCategory = true;
    return row;
}

TInfoFieldRow Editor(const QString& AField)
{
    TInfoFieldRow row;
    row.Name = QStringLiteral("grdAllFields") + AField;
    row.Caption = AField;
    row.FieldName = AField;
    return row;
}

// "A" and "B" categories with two and one rows, a row above them, and an
// empty category at the end.
TInfoFieldRows SampleRows()
{
    TInfoFieldRows rows;
    rows.Add(Editor(QStringLiteral("Top")));
    rows.Add(Category(QStringLiteral("A")));
    rows.Add(Editor(QStringLiteral("A1")));
    rows.Add(Editor(QStringLiteral("A2")));
    rows.Add(Category(QStringLiteral("B")));
    rows.Add(Editor(QStringLiteral("B1")));
    rows.Add(Category(QStringLiteral("Empty")));
    return rows;
}

QString VisibleNames(const TInfoFieldRows& ARows)
{
    QStringList names;
    for (int i = 0; i < ARows.Count(); ++i)
        if (ARows.Row(i).Visible)
            names << ARows.Row(i).Caption;
    return names.join(QLatin1Char(','));
}

TEST(InfoFieldRows, ACategoryShowsExactlyWhenOneOfItsRowsShows)
{
    struct TCase {
        QStringList Shown;
        const char* Visible;
    };
    const TCase cases[] = {
        {{}, ""},         {{"Top"}, "Top"},
        {{"A2"}, "A,A2"}, {{"A1", "A2"}, "A,A1,A2"},
        {{"B1"}, "B,B1"}, {{"Top", "A1", "B1"}, "Top,A,A1,B,B1"},
    };
    TInfoFieldRows rows = SampleRows();
    for (const TCase& c : cases) {
        rows.RefreshVisible([&](const TInfoFieldRow& ARow) { return c.Shown.contains(ARow.Caption); });
        EXPECT_EQ(VisibleNames(rows), QLatin1String(c.Visible)) << c.Shown.join(QLatin1Char(',')).toStdString();
    }
    // showing a row again shows its category again
    rows.RefreshVisible([](const TInfoFieldRow& ARow) { return ARow.Caption == QLatin1String("B1"); });
    EXPECT_FALSE(rows.Row(rows.IndexOfName(QStringLiteral("A"))).Visible);
    rows.RefreshVisible([](const TInfoFieldRow& ARow) { return ARow.Caption == QLatin1String("A1"); });
    EXPECT_TRUE(rows.Row(rows.IndexOfName(QStringLiteral("A"))).Visible);
}

TEST(InfoFieldRows, RowsBelongToTheCategoryAboveThemAndKeepTheirNamesUnique)
{
    TInfoFieldRows rows = SampleRows();
    const auto category = [&](const char* AName) {
        const int index = rows.CategoryOf(rows.IndexOfName(QStringLiteral("grdAllFields") + QLatin1String(AName)));
        return index < 0 ? QString() : rows.Row(index).Name;
    };
    EXPECT_EQ(category("Top"), QString());
    EXPECT_EQ(category("A2"), QStringLiteral("A"));
    EXPECT_EQ(category("B1"), QStringLiteral("B"));
    EXPECT_EQ(rows.CategoryOf(rows.IndexOfName(QStringLiteral("B"))), -1);

    // a duplicate or nameless row is refused and nothing is added
    EXPECT_THROW(rows.Add(Editor(QStringLiteral("A1"))), EArgumentException);
    EXPECT_THROW(rows.Add(TInfoFieldRow()), EArgumentException);
    EXPECT_EQ(rows.Count(), 7);

    // a row moved up into another category belongs to it
    rows.Move(rows.IndexOfName(QStringLiteral("grdAllFieldsB1")), rows.IndexOfName(QStringLiteral("A")));
    EXPECT_EQ(category("B1"), QString());
    EXPECT_EQ(rows.Row(1).Name, QStringLiteral("grdAllFieldsB1"));
    EXPECT_THROW(rows.Move(0, 7), EArgumentException);
}

TEST(InfoFieldRows, AStoredRowHeaderWidthBelowTheMinimumIsIgnored)
{
    EXPECT_EQ(RowHeaderWidthToApply(0), -1);
    EXPECT_EQ(RowHeaderWidthToApply(23), -1);
    EXPECT_EQ(RowHeaderWidthToApply(24), 24);
    EXPECT_EQ(RowHeaderWidthToApply(180), 180);
    EXPECT_EQ(RowHeaderWidthToApply(40, 50), -1);
}

} // namespace
