#include "DataSetFixture.h"

#include "FilterExpression.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

namespace {

// Rows chosen so that every operator has matches and misses, with Nulls,
// literal wildcard characters, dates (one the null date) and big integers.
std::unique_ptr<TMemDataSet> FilterRows()
{
    const double day = EncodeDate(2024, 3, 5);
    return MakeSet({
        {1, QStringLiteral("Anderson"), 1.5, day, true, QVariant(), QVariant(), 1, QStringLiteral("007")},
        {2, QStringLiteral("bob"), 2.0, day + 0.5, false, QVariant(), QVariant(), 9007199254740993LL},
        {3, QStringLiteral("Bob"), -2.0, day + 1, QVariant(), QVariant(), QVariant(), QVariant(), QStringLiteral("7x")},
        {4, QVariant(), QVariant(), QVariant(), true},
        {5, QStringLiteral("50% off"), 50.0, 3000000.0, false},
        {6, QStringLiteral("50x off"), 50.0, day - 1, true},
        {7, QStringLiteral("a_b"), 0.0, day, false},
        {8, QStringLiteral("axb"), 0.0, day, false},
        {9, QStringLiteral("Stra\u00dfe \u00e9t\u00e9"), 0.0, day, false},
    });
}

std::vector<int> Matching(TDataSet& ASet, const QString& AFilter)
{
    ASet.SetFilter(AFilter);
    ASet.SetFiltered(true);
    std::vector<int> ids = VisibleIds(ASet);
    ASet.SetFiltered(false);
    return ids;
}

} // namespace

TEST(FilterExpression, TableOfFilters)
{
    auto set = FilterRows();
    struct TCase {
        const char* Filter;
        std::vector<int> Expected;
    };
    const TCase cases[] = {
        // Comparisons, both ways round.
        {"C_ID = 2", {2}},
        {"C_ID <> 2", {1, 3, 4, 5, 6, 7, 8, 9}},
        {"C_ID != 2", {1, 3, 4, 5, 6, 7, 8, 9}},
        {"C_ID < 3", {1, 2}},
        {"C_ID <= 3", {1, 2, 3}},
        {"C_ID > 7", {8, 9}},
        {"C_ID >= 8", {8, 9}},
        {"7 < C_ID", {8, 9}},
        {"c_id=2", {2}},
        {"[C_ID] = 2", {2}},
        {"\"C_ID\" = 2", {2}},
        {"C_Amount > 1.5", {2, 5, 6}},
        {"C_Amount = 2", {2}},
        {"C_Amount < -1", {3}},
        {"C_Amount >= 5e1", {5, 6}},
        {"C_ID = '2'", {2}},
        {"C_Big = 9007199254740993", {2}},
        {"C_Big > 1", {2}},
        {"C_ID = C_Big", {1}},
        {"C_Amount > C_ID", {1, 5, 6}},
        // Texts: case-sensitive by default; numbers against text compare as numbers.
        {"C_Name = 'Bob'", {3}},
        {"C_Name > 'a'", {2, 7, 8}},
        {"C_Name = 'it''s'", {}},
        {"C_Code = 7", {1}},
        {"C_Name = C_Name", {1, 2, 3, 5, 6, 7, 8, 9}},
        // Null: IS NULL, and anything compared with Null is unknown.
        {"C_Name IS NULL", {4}},
        {"C_Name IS NOT NULL", {1, 2, 3, 5, 6, 7, 8, 9}},
        {"C_Name = NULL", {}},
        {"NOT C_Name = NULL", {}},
        {"NOT C_Name = 'Bob'", {1, 2, 5, 6, 7, 8, 9}},
        {"C_Done", {1, 4, 6}},
        {"NOT C_Done", {2, 5, 7, 8, 9}},
        {"C_Done = TRUE", {1, 4, 6}},
        {"C_Done = 'false'", {2, 5, 7, 8, 9}},
        {"C_Done = 1", {1, 4, 6}},
        {"C_Done IS NULL OR FALSE", {3}},
        {"UPPER(C_Name) IS NULL", {4}},
        // LIKE: the shapes, "_", and literal wildcards through the escape character.
        {"C_Name LIKE 'B%'", {3}},
        {"C_Name LIKE '%son'", {1}},
        {"C_Name LIKE '%ob%'", {2, 3}},
        {"C_Name LIKE 'b_b'", {2}},
        {"C_Name LIKE '_o_'", {2, 3}},
        {"C_Name LIKE '%'", {1, 2, 3, 5, 6, 7, 8, 9}},
        {"C_Name LIKE ''", {}},
        {"C_Name LIKE 'A%s_n'", {1}},
        {"C_Name LIKE '%o%o%'", {}},
        {"C_Name LIKE '5%f'", {5, 6}},
        {"C_Name LIKE '50\\%%'", {5}},
        {"C_Name LIKE '50!% off' ESCAPE '!'", {5}},
        {"C_Name LIKE 'a_b'", {7, 8}},
        {"C_Name LIKE 'a\\_b'", {7}},
        {"C_Name LIKE '%\\_%'", {7}},
        {"C_Name NOT LIKE '%o%'", {7, 8, 9}},
        {"C_Name LIKE 'Stra_e%'", {9}},
        // UPPER with ASCII and other texts.
        {"UPPER(C_Name) = 'BOB'", {2, 3}},
        {"UPPER(C_Name) LIKE 'AND%'", {1}},
        {"UPPER(C_Name) LIKE 'STRASSE \u00c9T\u00c9'", {9}},
        {"UPPER(C_Name) = C_Name", {}},
        // Dates: quoted texts and typed literals; the null date is a value.
        {"C_Time = '2024-03-05'", {1, 7, 8, 9}},
        {"C_Time >= '2024-03-05' AND C_Time < '2024-03-06'", {1, 2, 7, 8, 9}},
        {"C_Time = '2024-03-05 12:00'", {2}},
        {"C_Time < DATE '2024-03-05'", {6}},
        {"C_Time > TIMESTAMP '2024-03-05 11:59:59.999'", {2, 3, 5}},
        {"C_Time > '9999-12-31'", {5}},
        {"C_Time IS NULL", {4}},
        // IN, and NULL inside NOT IN.
        {"C_ID IN (1, 3, 5)", {1, 3, 5}},
        {"C_ID NOT IN (1, 3, 5, 6, 7, 8)", {2, 4, 9}},
        {"C_ID NOT IN (1, NULL)", {}},
        {"C_Name IN ('bob', 'axb')", {2, 8}},
        // Precedence: NOT over AND over OR; parentheses.
        {"C_ID = 1 OR C_ID = 2 AND C_Done", {1}},
        {"(C_ID = 1 OR C_ID = 2) AND NOT C_Done", {2}},
        {"C_ID = 1 OR C_ID = 2 OR C_ID = 3 AND C_Amount < 0", {1, 2, 3}},
        {"NOT (C_ID > 2 AND C_ID < 9)", {1, 2, 9}},
        {"NOT NOT C_ID = 4", {4}},
        {"((C_ID) = (4))", {4}},
        {"C_Done IS NULL OR C_Done AND C_ID > 4", {3, 6}},
        {"TRUE", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"   ", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Matching(*set, QString::fromUtf8(c.Filter)), c.Expected) << c.Filter;
}

TEST(FilterExpression, CaseInsensitiveOption)
{
    auto set = FilterRows();
    set->SetFilterOptions(TFilterOption::foCaseInsensitive);
    EXPECT_EQ(Matching(*set, QStringLiteral("C_Name = 'BOB'")), (std::vector<int>{2, 3}));
    EXPECT_EQ(Matching(*set, QStringLiteral("C_Name LIKE 'a%'")), (std::vector<int>{1, 7, 8}));
    EXPECT_EQ(Matching(*set, QStringLiteral("C_Name LIKE '%SON'")), (std::vector<int>{1}));
    EXPECT_EQ(Matching(*set, QStringLiteral("C_Name LIKE '%\u00c9T\u00c9'")), (std::vector<int>{9}));
    EXPECT_EQ(Matching(*set, QStringLiteral("C_Name LIKE 'B_B'")), (std::vector<int>{2, 3}));
}

TEST(FilterExpression, EscapedTextMatchesOnlyItself)
{
    auto set = FilterRows();
    const QString texts[] = {QStringLiteral("50% off"), QStringLiteral("a_b"), QStringLiteral("x\\%y")};
    for (const QString& text : texts) {
        set->Append();
        set->FieldByName(QStringLiteral("C_ID")).SetAsInteger(100);
        set->FieldByName(QStringLiteral("C_Name")).SetAsString(text);
        set->Post();
        // The contains shape with the text escaped: "%" text "%".
        QString pattern = QLatin1Char('%') + TFilterExpression::EscapeLikeText(text) + QLatin1Char('%');
        QString filter =
            QStringLiteral("C_Name LIKE '%1'").arg(pattern.replace(QLatin1Char('\''), QStringLiteral("''")));
        std::vector<int> ids = Matching(*set, filter);
        for (int id : ids) {
            set->Locate(QStringLiteral("C_ID"), id);
            EXPECT_TRUE(set->FieldByName(QStringLiteral("C_Name")).AsString().contains(text)) << filter.toStdString();
        }
        EXPECT_FALSE(ids.empty());
        set->Locate(QStringLiteral("C_ID"), 100);
        set->Delete();
    }
    EXPECT_EQ(TFilterExpression::EscapeLikeText(QStringLiteral("50%_\\")), QStringLiteral("50\\%\\_\\\\"));
}

TEST(FilterExpression, ErrorsNameThePosition)
{
    std::vector<TFilterExpression::TColumn> columns = {{QStringLiteral("C_ID"), TFieldType::ftInteger},
                                                       {QStringLiteral("C_Name"), TFieldType::ftString},
                                                       {QStringLiteral("C_Time"), TFieldType::ftDateTime},
                                                       {QStringLiteral("C_Data"), TFieldType::ftBlob}};
    struct TCase {
        const char* Filter;
        int Position;
        const char* Words; // part of the message
    };
    const TCase cases[] = {
        // Found while parsing.
        {"C_ID = ", 8, "ends"},
        {"C_ID = 'abc", 8, "not closed"},
        {"(C_ID = 1", 10, "')'"},
        {"C_ID = 1 AND", 13, "ends"},
        {"C_ID == 1", 7, "unexpected ="},
        {"C_ID # 1", 6, "'#'"},
        {"C_ID = 1 C_ID", 10, "unexpected C_ID"},
        {"LOWER(C_Name) = 'x'", 1, "unknown function"},
        {"C_Name LIKE 'x' ESCAPE 'ab'", 24, "one character"},
        {"C_ID IS 5", 9, "NULL"},
        {"5", 1, "condition"},
        {"C_ID = 12abc", 10, "number"},
        {"C_Time = DATE '2024-13-01'", 15, "date"},
        {"[C_ID = 1", 1, "']'"},
        {"C_ID IN 1", 9, "'('"},
        {"NOT", 4, "ends"},
        {"(C_ID = 1) = 2", 12, "unexpected ="},
        // Found while binding to the fields.
        {"C_Nope = 1", 1, "C_Nope"},
        {"C_ID = 'abc'", 8, "not a valid number"},
        {"C_Time > '2024-13-01'", 10, "date"},
        {"C_Name LIKE C_Name", 13, "quoted pattern"},
        {"C_ID LIKE '1%'", 1, "no text"},
        {"C_Name", 1, "no boolean"},
        {"C_Data > 5", 10, "blob"},
        {"UPPER(C_ID) = 'X'", 7, "no text"},
    };
    for (const TCase& c : cases) {
        try {
            TFilterExpression expression(QString::fromUtf8(c.Filter));
            expression.Bind(columns, false);
            ADD_FAILURE() << "no error for " << c.Filter;
        } catch (const EFilterExpressionError& e) {
            EXPECT_EQ(e.Position(), c.Position) << c.Filter << ": " << e.what();
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.Words))) << c.Filter << ": " << e.what();
        }
    }
}

TEST(FilterExpression, ParsedOnceAndReboundWithoutParsing)
{
    std::vector<TFilterExpression::TColumn> columns = {{QStringLiteral("C_Name"), TFieldType::ftString}};
    TFilterExpression expression(QStringLiteral("C_Name = 'bob'"));
    EXPECT_FALSE(expression.IsBound());
    EXPECT_THROW(expression.Evaluate(nullptr), EDatabaseError);
    expression.Bind(columns, false);
    QVariant upper(QStringLiteral("BOB"));
    EXPECT_FALSE(expression.Evaluate(&upper));
    expression.Bind(columns, true);
    EXPECT_TRUE(expression.Evaluate(&upper));
    // A failed bind keeps the binding that was there.
    EXPECT_THROW(expression.Bind({{QStringLiteral("Other"), TFieldType::ftString}}, false), EFilterExpressionError);
    EXPECT_TRUE(expression.Evaluate(&upper));
    TFilterExpression empty(QStringLiteral("  "));
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_TRUE(empty.Evaluate(nullptr));
}

// Filter texts may come from outside: deep nesting is answered by the parser's
// own error at the level past the limit, at once, instead of exhausting the stack.
TEST(FilterExpression, DeepNestingIsRefusedWithThePosition)
{
    const std::vector<TFilterExpression::TColumn> columns = {{QStringLiteral("C_ID"), TFieldType::ftInteger},
                                                             {QStringLiteral("C_Name"), TFieldType::ftString}};
    const int deep = 30000; // past the depth that overflowed the stack
    struct TCase {
        const char* Name;
        QString Filter;
        int Position;
    };
    const TCase cases[] = {
        {"open parentheses", QString(deep, QLatin1Char('(')), 257},
        {"balanced parentheses",
         QString(deep, QLatin1Char('(')) + QStringLiteral("C_ID = 1") + QString(deep, QLatin1Char(')')), 257},
        {"parenthesised values",
         QStringLiteral("C_ID = ") + QString(deep, QLatin1Char('(')) + QStringLiteral("1") +
             QString(deep, QLatin1Char(')')),
         8 + 256},
        {"NOT chain", QStringLiteral("NOT ").repeated(deep) + QStringLiteral("C_ID = 1"), 256 * 4 + 1},
        {"UPPER chain",
         QStringLiteral("UPPER(").repeated(deep) + QStringLiteral("C_Name") + QString(deep, QLatin1Char(')')) +
             QStringLiteral(" = 'X'"),
         256 * 6 + 1},
        {"mixed", QStringLiteral("NOT (").repeated(deep) + QStringLiteral("C_ID = 1"), 128 * 5 + 1},
    };
    const long peakBefore = PeakMemoryKiB();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QElapsedTimer timer;
        timer.start();
        try {
            TFilterExpression expression(c.Filter);
            ADD_FAILURE() << "no error";
        } catch (const EFilterExpressionError& e) {
            EXPECT_EQ(e.Position(), c.Position) << e.what();
            EXPECT_TRUE(e.Message().contains(QStringLiteral("nests deeper than 256"))) << e.what();
        }
        // (a bound against a parse that backtracks through the levels)
        EXPECT_LT(timer.elapsed(), 30000);
    }
    EXPECT_LT(PeakMemoryKiB() - peakBefore, 64 * 1024);

    // Nesting up to the limit parses, binds and evaluates.
    auto set = FilterRows();
    const QString nested =
        QString(255, QLatin1Char('(')) + QStringLiteral("NOT C_ID <> 2") + QString(255, QLatin1Char(')'));
    EXPECT_EQ(Matching(*set, nested), std::vector<int>{2});
    TFilterExpression upper(QStringLiteral("UPPER(").repeated(256) + QStringLiteral("C_Name") +
                            QString(256, QLatin1Char(')')) + QStringLiteral(" = 'BOB'"));
    upper.Bind(columns, false);
}
