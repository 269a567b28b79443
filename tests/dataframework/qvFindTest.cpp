// Search conditions: their texts, and what they find on Firebird and through
// the data-set filter.

#include "FbConnectionFixture.h"
#include "StringList.h"
#include "qvFind.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// Runs a condition as the whole WHERE clause and answers the keys found. The text must not be
// empty, because a bare WHERE is not valid SQL. A set is used, so neither row order nor repeats
// matter in the comparisons.
QSet<int> KeysOf(TqvConnectionBase& AConn, const QString& AWhere)
{
    QSet<int> keys;
    for (const QVariantList& row : Rows(AConn, QStringLiteral("SELECT C_ID FROM T_Item WHERE ") + AWhere))
        keys << row.value(0).toInt();
    return keys;
}

// The keys of the rows of a local copy that pass a filter text.
QSet<int> FilteredKeys(TqvConnectionBase& AConn, const QString& AFilter)
{
    // The filter can only name the three columns selected here. The source is held in a local for
    // the whole function because the loop works through a raw pointer taken from it.
    IDataSetSourcePtr rows = AConn.ExecuteOffline(QStringLiteral("SELECT C_ID, C_Name, C_Time FROM T_Item"));
    TDataSet* dataSet = rows->DataSet();
    dataSet->SetFilter(AFilter);
    // The text is in place before filtering is switched on, and First() comes after both, so the
    // walk starts on a row that passes.
    dataSet->SetFiltered(true);
    QSet<int> keys;
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next())
        keys << dataSet->FieldByName(QStringLiteral("C_ID")).AsInteger();
    return keys;
}

// Gives the tests two groups of rows with separate key ranges: 1 to 8 are inserted with a name and
// no time, 20 to 24 with a time and no name. A key in a failed comparison therefore tells at once
// which group it came from.
class FindConditionTest : public FbConnectionTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the inserts below go through its connection.
        FbConnectionTest::SetUp();
        // Near misses in pairs: 1 and 2 differ by a percent sign, 3 and 4 by an underscore against
        // a letter, 5 and 6 by a backslash. A wildcard left unescaped would find both rows of a
        // pair.
        const QList<std::pair<int, QString>> names = {
            {1, "100% sure"},   {2, "100 sure"},  {3, "a_b"},          {4, "axb"},
            {5, "back\\slash"}, {6, "backslash"}, {7, "Mixed Case %"}, {8, "plain"},
        };
        // StrToSQL supplies the quotes itself, so the placeholder has none. The name is put in
        // last, so a percent sign in it cannot be taken for a placeholder by a later arg().
        for (const auto& [key, name] : names)
            Exec(QStringLiteral("INSERT INTO T_Item (C_ID, C_Name) VALUES (%1, %2)")
                     .arg(key)
                     .arg(FConn->StrToSQL(name)));
        // Around the day 2024-03-10: its first and last moments and the
        // neighbouring days' edges.
        const QList<std::pair<int, QString>> times = {
            {20, "2024-03-09 23:59:59"}, {21, "2024-03-10 00:00:00"}, {22, "2024-03-10 12:30:00"},
            {23, "2024-03-10 23:59:59"}, {24, "2024-03-11 00:00:00"},
        };
        for (const auto& [key, time] : times)
            Exec(QStringLiteral("INSERT INTO T_Item (C_ID, C_Time) VALUES (%1, '%2')").arg(key).arg(time));
    }
};

TEST_F(FindConditionTest, TextKindsFindExactlyTheMatchingRowsInTheDatabaseAndTheFilter)
{
    struct TCase {
        TTextConditionKind Kind;
        QString Text;
        QSet<int> Expected;
    };
    // Special characters must match only themselves, and letter case must not count. Starting with
    // "a_" finds 3 ("a_b") but not 4 ("axb"), which an unescaped underscore would also match. The
    // lone quote finds nothing, but it would break the statement if it were not doubled.
    const QList<TCase> cases = {
        {TTextConditionKind::txtckContains, "%", {1, 7}},
        {TTextConditionKind::txtckContains, "0% S", {1}},
        {TTextConditionKind::txtckContains, "_", {3}},
        {TTextConditionKind::txtckContains, "\\", {5}},
        {TTextConditionKind::txtckContains, "k\\s", {5}},
        {TTextConditionKind::txtckStartsWith, "100%", {1}},
        {TTextConditionKind::txtckStartsWith, "a_", {3}},
        {TTextConditionKind::txtckStartsWith, "BACK", {5, 6}},
        {TTextConditionKind::txtckStartsWith, "mixed case", {7}},
        {TTextConditionKind::txtckEquals, "AXB", {4}},
        {TTextConditionKind::txtckEquals, "a_b", {3}},
        {TTextConditionKind::txtckEquals, "a%", {}},
        {TTextConditionKind::txtckContains, "'", {}},
    };
    for (const TCase& c : cases) {
        // Each condition is checked in both of its forms against one expected set, so the database
        // and the local filter have to agree.
        TFindTextCondition condition(FConn.get(), {QStringLiteral("C_Name")}, c.Kind, c.Text);
        EXPECT_EQ(KeysOf(*FConn, condition.AsSQL()), c.Expected) << condition.AsSQL().toStdString();
        EXPECT_EQ(FilteredKeys(*FConn, condition.AsFilter()), c.Expected) << condition.AsFilter().toStdString();
    }
}

TEST_F(FindConditionTest, TheTextsOfTextConditions)
{
    TFindTextCondition contains(FConn.get(), {QStringLiteral("C_Name"), QStringLiteral("C_Note")},
                                TTextConditionKind::txtckContains, QStringLiteral("50%"));
    // After C++ unescaping the pattern is %50\%%: the outer percent signs are wildcards and the
    // escaped one is the searched character. Several fields are joined with OR, so a match in one
    // is enough.
    EXPECT_EQ(contains.AsSQL(), "UPPER(C_Name) LIKE '%50\\%%' ESCAPE '\\' OR UPPER(C_Note) LIKE '%50\\%%' ESCAPE '\\'");
    // The filter form has no ESCAPE clause; the data set's filter takes the backslash as the
    // escape character without being told.
    EXPECT_EQ(contains.AsFilter(), "UPPER(C_Name) LIKE '%50\\%%' OR UPPER(C_Note) LIKE '%50\\%%'");
    TFindTextCondition equals(FConn.get(), {QStringLiteral("C_Name")}, TTextConditionKind::txtckEquals,
                              QStringLiteral("it's"));
    // Equality uses no pattern, so nothing is escaped for LIKE; the text is only upper-cased and
    // its quote doubled.
    EXPECT_EQ(equals.AsSQL(), "UPPER(C_Name) = 'IT''S'");
    // The kind "any" sets no restriction, so the condition is empty even though a search text was
    // given.
    TFindTextCondition any(FConn.get(), {QStringLiteral("C_Name")}, TTextConditionKind::txtckAny, QStringLiteral("x"));
    EXPECT_TRUE(any.AsSQL().isEmpty());
    EXPECT_TRUE(any.AsFilter().isEmpty());
}

TEST_F(FindConditionTest, DateKindsTakeWholeDays)
{
    const TDateTime day = EncodeDate(2024, 3, 10) + 0.75; // the time part does not count
    struct TCase {
        TDateConditionKind Kind;
        QSet<int> Expected;
    };
    // Each bound is a midnight. "Earlier than or equal" means before 2024-03-11 00:00:00, which
    // takes in 23 at 23:59:59, and "later than" starts at that same midnight, which gives 24. Rows
    // 1 to 8, inserted without a time, belong to no set.
    const QList<TCase> cases = {
        {TDateConditionKind::dtckEquals, {21, 22, 23}},
        {TDateConditionKind::dtckEarlierThan, {20}},
        {TDateConditionKind::dtckEarlierThanOrEquals, {20, 21, 22, 23}},
        {TDateConditionKind::dtckLaterThan, {24}},
        {TDateConditionKind::dtckLaterThanOrEquals, {21, 22, 23, 24}},
    };
    for (const TCase& c : cases) {
        TFindDateCondition condition(FConn.get(), {QStringLiteral("C_Time")}, c.Kind, day);
        EXPECT_EQ(KeysOf(*FConn, condition.AsSQL()), c.Expected) << condition.AsSQL().toStdString();
        // Unlike the text conditions, the SQL text itself serves as the filter here, so it has to
        // stay within what the data set's filter can read.
        EXPECT_EQ(FilteredKeys(*FConn, condition.AsSQL()), c.Expected) << condition.AsSQL().toStdString();
    }
    TFindDateCondition equals(FConn.get(), {QStringLiteral("C_Time"), QStringLiteral("C_Due")},
                              TDateConditionKind::dtckEquals, day);
    // AND binds tighter than OR, so each field's pair of bounds holds together without further
    // parentheses.
    EXPECT_EQ(equals.AsSQL(), "(C_Time >= '2024-03-10 00:00:00') AND (C_Time < '2024-03-11 00:00:00') OR "
                              "(C_Due >= '2024-03-10 00:00:00') AND (C_Due < '2024-03-11 00:00:00')");
    EXPECT_TRUE(TFindDateCondition(FConn.get(), {QStringLiteral("C_Time")}, TDateConditionKind::dtckAny, day)
                    .AsSQL()
                    .isEmpty());
}

TEST_F(FindConditionTest, CompositesPutEachOfSeveralConditionsInParentheses)
{
    TFindConditionComposite none(FConn.get(), TConditionCombinationKind::cckAnd);
    EXPECT_TRUE(none.AsSQL().isEmpty());

    TFindConditionComposite one(FConn.get(), TConditionCombinationKind::cckAnd);
    // A single condition comes back unchanged, without parentheses, even when it contains an OR of
    // its own.
    one.AddSimpleCondition(QStringLiteral("C_ID = 1 OR C_ID = 2"));
    EXPECT_EQ(one.AsSQL(), "C_ID = 1 OR C_ID = 2");

    TFindConditionComposite three(FConn.get(), TConditionCombinationKind::cckOr);
    three.AddTextCondition({QStringLiteral("C_Name")}, TTextConditionKind::txtckStartsWith, QStringLiteral("100"));
    three.AddSimpleCondition(QStringLiteral("C_ID = 8"));
    auto* inner = new TFindConditionComposite(FConn.get(), TConditionCombinationKind::cckAnd);
    inner->AddSimpleCondition(QStringLiteral("C_ID > 2"));
    inner->AddTextCondition({QStringLiteral("C_Name")}, TTextConditionKind::txtckContains, QStringLiteral("B"));
    three.AddCondition(inner);
    EXPECT_EQ(three.AsSQL(), "(UPPER(C_Name) LIKE '100%' ESCAPE '\\') OR (C_ID = 8) OR "
                             "((C_ID > 2) AND (UPPER(C_Name) LIKE '%B%' ESCAPE '\\'))");
    // The name prefix gives 1 and 2, the simple condition 8, and the inner composite 3 to 6, the
    // rows above 2 with a "b" in the name. Row 7 meets none of them.
    EXPECT_EQ(KeysOf(*FConn, three.AsSQL()), (QSet<int>{1, 2, 8, 3, 4, 5, 6}));

    three.Clear();
    EXPECT_TRUE(three.AsSQL().isEmpty());
    EXPECT_EQ(TFindUtils::CombineCondition(TConditionCombinationKind::cckOr, "A", "B"), "(A) OR (B)");
    EXPECT_EQ(TFindUtils::CombineCondition(TConditionCombinationKind::cckAnd, "A", "B"), "(A) AND (B)");
}

TEST(FindUtils, PickListsHoldTheKindsInOrderWithTheirNumbers)
{
    TStringList list;
    list.Add(QStringLiteral("old"));
    int changes = 0;
    list.SetOnChange([&](TStringList*) { ++changes; });
    TFindUtils::FillConditionKindList(TFieldDataKind::fdkDateTime, list);
    // The old entry goes and six new ones come, yet the listener hears of it once.
    EXPECT_EQ(changes, 1); // one update
    EXPECT_EQ(list.ToStringList(), (QStringList{"[Any]", "Earlier than", "Earlier than or equal to", "Later than",
                                                "Later than or equal to", "Equal to"}));
    EXPECT_EQ(TFindUtils::GetDateConditionKind(list, 5), TDateConditionKind::dtckEquals);
    EXPECT_EQ(TFindUtils::IndexOfDateConditionKind(list, TDateConditionKind::dtckLaterThan), 3);

    TFindUtils::FillConditionKindList(TFieldDataKind::fdkText, list);
    EXPECT_EQ(list.ToStringList(), (QStringList{"[Any]", "Contains", "Starts with", "Equals"}));
    EXPECT_EQ(TFindUtils::GetTextConditionKind(list, 2), TTextConditionKind::txtckStartsWith);
    EXPECT_EQ(TFindUtils::IndexOfTextConditionKind(list, TTextConditionKind::txtckEquals), 3);
    // Replaces the number stored with "Contains" by one that belongs to no kind. The lookup goes
    // by that stored number, not by the entry's position, and raises for an unknown one.
    list.SetObjects(1, 99);
    EXPECT_THROW(TFindUtils::GetTextConditionKind(list, 1), EArgumentException);

    TFindFieldInfoDynArray fields;
    TFindUtils::AddFindFieldInfoToArray(fields, QStringLiteral("Subject"), QStringLiteral("C_Subject"));
    // One entry may stand for several columns, while AddFindFieldInfoToArray makes an entry with a
    // single column.
    fields.append(TFindFieldInfo{QStringLiteral("Anywhere"), {QStringLiteral("C_Subject"), QStringLiteral("C_Note")}});
    TFindUtils::FillFindFieldList(fields, list);
    EXPECT_EQ(list.ToStringList(), (QStringList{"Subject", "Anywhere"}));
    EXPECT_EQ(TFindUtils::GetFindFieldInfoIndex(list, 1), 1);
    EXPECT_EQ(fields[0].FieldNames, QStringList{QStringLiteral("C_Subject")});
}

} // namespace
