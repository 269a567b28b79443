// The connection layer without a database: literals, sort descriptions,
// scripts and copying between row sets.

#include "DateTimeCore.h"
#include "FormatSettings.h"
#include "MemDataSet.h"
#include "qvConnection.h"
#include "qvDataSetSortInfo.h"
#include "qvFIBConnection.h"
#include "qvSQLScript.h"
#include "qvXmlSerializer.h"

#include <QLocale>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The base behaviour, with the engine-specific operations stubbed.
class TPlainConnection : public TqvConnectionBase {
public:
    // Stands in for the structure query: the table name and the flag are ignored, and the result
    // has one column for each kind that GetTableColumns tells apart. Queries goes up with each
    // call, which is how the cache test sees whether the base class asked again or used what it
    // kept.
    std::unique_ptr<TDataSet> CreateTableDataSet(const QString&, bool) override
    {
        auto set = std::make_unique<TMemDataSet>();
        set->FieldDefs().Add(QStringLiteral("C_ID"), TFieldType::ftInteger);
        set->FieldDefs().Add(QStringLiteral("C_Name"), TFieldType::ftWideString, 50);
        set->FieldDefs().Add(QStringLiteral("C_Memo"), TFieldType::ftWideMemo);
        set->FieldDefs().Add(QStringLiteral("C_Code"), TFieldType::ftFixedChar, 4);
        set->FieldDefs().Add(QStringLiteral("C_Photo"), TFieldType::ftBlob);
        set->CreateDataSet();
        ++Queries;
        return set;
    }
    void DoOpen(const QString&, const QString&, const QString&, bool) override {}
    void DoClose() override {}
    bool GetActive() const override { return true; }
    int BeginTrans() override { return 1; }
    void CommitTrans() override {}
    void RollbackTrans() override {}
    bool InTransaction() const override { return false; }
    IDataSetSourcePtr ExecuteReader(const QString&) override { return nullptr; }
    IDataSetSourcePtr ExecuteOffline(const QString&) override { return nullptr; }
    IDataSetSourcePtr ExecuteOnline(const QString&) override { return nullptr; }
    // Keeps the text instead of running it, so the statements that ExecuteMultiQuery cuts out can
    // be compared in the order they were sent. The list grows until a test clears it.
    int64_t ExecuteNonQuery(const QString& ASQL) override
    {
        Statements << ASQL;
        return 0;
    }
    void ExecuteStoredProc(const QString&, const QVariantList&) override {}
    bool IsOnlineDataSet(TDataSet*) override { return false; }
    void ReQuery(const IDataSetSourcePtr&, const QString&) override {}
    void ReSort(const IDataSetSourcePtr&, const QString&, bool) override {}
    QString DateTimeToSQL(TDateTime) override { return QStringLiteral("'date'"); }

    int Queries = 0;
    QStringList Statements;
};

// Number formatting depends on two process-wide settings, the format settings and Qt's default
// locale. Both are copied on construction and put back by the destructor, so a test that changes
// them leaves nothing behind for the next one, even when it ends early.
class TLocaleGuard {
public:
    TLocaleGuard() : FSettings(FormatSettings()), FLocale(QLocale()) {}
    ~TLocaleGuard()
    {
        SetFormatSettings(FSettings);
        QLocale::setDefault(FLocale);
    }

private:
    TFormatSettings FSettings;
    QLocale FLocale;
};

} // namespace

TEST(ConnectionLiterals, NumbersTextsKeysAndVariants)
{
    TPlainConnection conn;
    TqvFIBConnection fib(true);
    TLocaleGuard guard;
    // The comma settings of the second pass are not undone at the end of the loop; they last until
    // the guard is destroyed. The literal checks further down therefore also run with a comma as
    // decimal separator.
    for (bool commaLocale : {false, true}) {
        if (commaLocale) {
            TFormatSettings german = FormatSettings();
            german.DecimalSeparator = QLatin1Char(',');
            SetFormatSettings(german);
            QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        }
        SCOPED_TRACE(commaLocale ? "comma locale" : "point locale");
        EXPECT_EQ(conn.FloatToSQL(1234.567), QStringLiteral("1234.567"));
        EXPECT_EQ(conn.FloatToSQL(-0.5), QStringLiteral("-0.5"));
        // A whole number keeps a decimal part, so the literal still reads as a fraction type and
        // not as an integer.
        EXPECT_EQ(conn.FloatToSQL(2), QStringLiteral("2.0"));
        EXPECT_EQ(conn.FloatToSQL(0.1), QStringLiteral("0.1"));
        // The product form is an odd integer times a power of two. 1e20 is 5^20 * 2^20, and 5^20
        // is 95367431640625, which a double holds exactly.
        EXPECT_EQ(conn.FloatToSQL(1e20), QStringLiteral("(95367431640625 * POWER(2e0, 20))"));
        // This double is 1 + 6/2^52, or (2^51 + 3)/2^51 after halving. 2^51 + 3 is
        // 2251799813685251, hence that factor with the exponent -51.
        EXPECT_EQ(conn.FloatToSQL(1.0000000000000013), QStringLiteral("(2251799813685251 * POWER(2e0, -51))"));
        // Currency texts are rounded to four decimals, so 12.34567 becomes 12.3457 and is not cut
        // to 12.3456.
        EXPECT_EQ(conn.CurrToSQL(12.34567), QStringLiteral("12.3457"));
    }
    // Every double reads back as itself: short decimals as they are, the
    // others as an exact product (the engine's own reading is tested with the
    // record orders).
    const QRegularExpression product(QStringLiteral("^\\((-?[0-9]+) \\* POWER\\(2e0, (-?[0-9]+)\\)\\)$"));
    // The values cover both ends of the double range, the smallest subnormal, negative numbers and
    // sums that have no short decimal form. Either form of the literal is accepted, as long as it
    // gives back the same double.
    for (double value : {0.1 + 0.2, 1.0 / 3, 45000.000011574074, -1e-300, 1.2345678901234567e-5, 123456789012.5,
                         0.015625, std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(),
                         -std::numeric_limits<double>::min()}) {
        const QString text = conn.FloatToSQL(value);
        const QRegularExpressionMatch match = product.match(text);
        if (match.hasMatch()) {
            // ldexp multiplies by a power of two without rounding here, so comparing with == is
            // right. That holds only while the integer factor itself converts to double exactly,
            // which the limit of 2^53 below ensures.
            EXPECT_EQ(std::ldexp(static_cast<double>(match.captured(1).toLongLong()), match.captured(2).toInt()), value)
                << text.toStdString();
            EXPECT_LT(std::abs(match.captured(1).toLongLong()), 1LL << 53) << text.toStdString();
        } else {
            bool ok = false;
            // The text is read with the C locale because the default locale is German by now and
            // would expect a comma.
            EXPECT_EQ(QLocale::c().toDouble(text, &ok), value) << text.toStdString();
            EXPECT_TRUE(ok) << text.toStdString();
            EXPECT_LE(text.count(QRegularExpression(QStringLiteral("[0-9]"))), 18) << text.toStdString();
        }
    }
    // NaN and infinity have no literal, so the conversion throws instead of returning text that
    // would break the statement around it.
    EXPECT_THROW(conn.FloatToSQL(std::nan("")), EConvertError);
    EXPECT_THROW(conn.FloatToSQL(std::numeric_limits<double>::infinity()), EConvertError);

    EXPECT_EQ(conn.StrToSQL(QStringLiteral("O'Neil")), QStringLiteral("'O''Neil'"));
    EXPECT_EQ(conn.StrToSQL(QString()), QStringLiteral("''"));
    // The lowest 32-bit integer stands for "no key" and becomes NULL, while 0 is an ordinary key.
    // It is written as a subtraction because 2147483648 does not fit an int, so the negated
    // literal would have a wider type.
    EXPECT_EQ(conn.IDToSQL(-2147483647 - 1), QStringLiteral("NULL"));
    EXPECT_EQ(conn.IDToSQL(0), QStringLiteral("0"));
    EXPECT_EQ(conn.Int64ToSQL(-9000000000LL), QStringLiteral("-9000000000"));
    // True is -1 in the base class and 1 in the Firebird connection, so code that builds SQL has
    // to ask its connection and must not write the number itself.
    EXPECT_EQ(conn.BoolToSQL(true), QStringLiteral("-1"));
    EXPECT_EQ(fib.BoolToSQL(true), QStringLiteral("1"));
    EXPECT_EQ(fib.BoolToSQL(false), QStringLiteral("0"));
    EXPECT_EQ(conn.GetTopClause(), QStringLiteral("TOP"));
    EXPECT_EQ(fib.GetTopClause(), QStringLiteral("FIRST"));

    // An invalid variant and a typed null both give empty text, not the word NULL. A caller that
    // builds a statement has to test for the empty result first. The list further down, which has
    // no single literal, gives empty text too.
    EXPECT_EQ(conn.VarToSQL(QVariant()), QString());
    EXPECT_EQ(conn.VarToSQL(QVariant(QMetaType::fromType<QString>())), QString());
    EXPECT_EQ(conn.VarToSQL(42), QStringLiteral("42"));
    EXPECT_EQ(conn.VarToSQL(qint64(1) << 40), QStringLiteral("1099511627776"));
    EXPECT_EQ(conn.VarToSQL(2.5), QStringLiteral("2.5"));
    EXPECT_EQ(conn.VarToSQL(QStringLiteral("it's")), QStringLiteral("'it''s'"));
    EXPECT_EQ(fib.VarToSQL(true), QStringLiteral("1"));
    EXPECT_EQ(conn.VarToSQL(QVariantList{1, 2}), QString());
}

TEST(ConnectionLiterals, DateTimesOfTheFirebirdConnection)
{
    TqvFIBConnection fib(true);
    EXPECT_EQ(fib.DateTimeToSQL(3000000.0), QStringLiteral("NULL"));
    // Milliseconds are cut off and not rounded: 9.999 seconds stay 09.
    EXPECT_EQ(fib.DateTimeToSQL(EncodeDateTime(2024, 3, 5, 7, 8, 9, 999)), QStringLiteral("'2024-03-05 07:08:09'"));
    // The year is padded to four digits, so year 1 is written as 0001.
    EXPECT_EQ(fib.DateTimeToFilterSQL(EncodeDate(1, 1, 1)), QStringLiteral("'0001-01-01 00:00:00'"));

    // By the column's type: a day count is a date-time only for date and time columns.
    const TDateTime when = EncodeDateTime(2024, 3, 5, 7, 8, 9, 0);
    EXPECT_EQ(fib.VarToSQL(when, TFieldType::ftDateTime), QStringLiteral("'2024-03-05 07:08:09'"));
    // The same value gives three texts: date and time for ftDateTime, the date alone for ftDate
    // and the time alone for ftTime.
    EXPECT_EQ(fib.VarToSQL(when, TFieldType::ftDate), QStringLiteral("'2024-03-05'"));
    EXPECT_EQ(fib.VarToSQL(when, TFieldType::ftTime), QStringLiteral("'07:08:09'"));
    EXPECT_EQ(fib.VarToSQL(3000000.0, TFieldType::ftDate), QStringLiteral("NULL"));
    EXPECT_EQ(fib.VarToSQL(2.5, TFieldType::ftFloat), QStringLiteral("2.5"));
    // A text given for a date-time column is quoted as it stands and is not parsed as a date.
    EXPECT_EQ(fib.VarToSQL(QStringLiteral("x"), TFieldType::ftDateTime), QStringLiteral("'x'"));
    EXPECT_EQ(fib.VarToSQL(QVariant(), TFieldType::ftDateTime), QString());
}

TEST(ConnectionLiterals, LikeTextsMakeWildcardsAndTheEscapeLiteral)
{
    TqvFIBConnection fib(true);
    struct TCase {
        QString Text;
        QString ForSQL;
    };
    const TCase cases[] = {
        {"50%_off", "50\\%\\_off"}, {"c:\\temp", "c:\\\\temp"}, {"\\%", "\\\\\\%"}, {"plain", "plain"}, {"", ""},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(fib.StrToLikeCondition(c.Text, TConditionPosition::cpSQLOfDB), c.ForSQL) << c.Text.toStdString();
        // Data-set filters read the same escapes.
        EXPECT_EQ(fib.StrToLikeCondition(c.Text, TConditionPosition::cpFilterOfDataSet), c.ForSQL);
    }
    EXPECT_EQ(fib.GetEscapeCharacter(), QStringLiteral("\\"));
    EXPECT_EQ(fib.GetFilterOfIsNull(), QStringLiteral("IS NULL"));
}

TEST(ConnectionLiterals, KeyListsAreSlicedBelowTheEnginesLimit)
{
    TPlainConnection conn;
    // SQL does not allow an empty IN list, so no keys gives a condition that is false for every
    // row.
    EXPECT_EQ(conn.KeysToInCondition(QStringLiteral("C_ID"), {}), QStringLiteral("1<>1"));
    // The slices are joined with OR inside one pair of brackets, so the condition can be combined
    // with others by AND without changing its meaning.
    EXPECT_EQ(conn.KeysToInCondition(QStringLiteral("C_ID"), {1, 2, 3}, 2),
              QStringLiteral("(C_ID IN (1,2) OR C_ID IN (3))"));
    QList<int32_t> keys;
    // With no slice size given, 1500 keys go into one list. 3001 keys make 0 to 1499, 1500 to 2999
    // and a last list holding only 3000, which checks both the boundary and the remainder.
    for (int i = 0; i < 3001; ++i)
        keys << i;
    const QString condition = conn.KeysToInCondition(QStringLiteral("t.C_ID"), keys);
    EXPECT_EQ(condition.count(QStringLiteral(" IN (")), 3);
    EXPECT_TRUE(condition.contains(QStringLiteral(",1499) OR t.C_ID IN (1500,")));
    // The column name goes into the text unquoted, so anything that is not a plain column name,
    // with or without a table prefix, raises an exception.
    EXPECT_THROW(conn.KeysToInCondition(QStringLiteral("C_ID) OR 1=1 --"), {1}), EArgumentException);
}

TEST(ConnectionBase, TableStructureIsCachedAndListedByKind)
{
    // The first call loads the structure and the following ones are answered from it. The cache
    // ignores the case of the table name, since t_x adds no second query.
    TPlainConnection conn;
    EXPECT_EQ(conn.GetTableColumns(QStringLiteral("T_X"), TGetTableColumnsKind::gtckAll),
              QStringLiteral("C_ID,C_Name,C_Memo,C_Code,C_Photo"));
    // Leaving out blobs drops C_Photo but keeps C_Memo; only the ExcludeMemo kind further down
    // drops the memo.
    EXPECT_EQ(conn.GetTableColumns(QStringLiteral("t_x"), TGetTableColumnsKind::gtckAllExcludeBlob),
              QStringLiteral("C_ID,C_Name,C_Memo,C_Code"));
    EXPECT_EQ(conn.GetTableColumns(QStringLiteral("T_X"), TGetTableColumnsKind::gtckAllTextColumns),
              QStringLiteral("C_Name,C_Memo,C_Code"));
    EXPECT_EQ(conn.GetTableColumns(QStringLiteral("T_X"), TGetTableColumnsKind::gtckAllTextColumnsExcludeMemo),
              QStringLiteral("C_Name,C_Code"));
    EXPECT_EQ(conn.Queries, 1);
    // New rows are built on the cached structure without another query.
    IDataSetSourcePtr holder = conn.CreateDataHolder(QStringLiteral("T_X"), false);
    EXPECT_EQ(conn.Queries, 1);
    holder->Insert();
    holder->FieldByName(QStringLiteral("C_Name")).SetAsString(QStringLiteral("new"));
    holder->Post();
    // Opening a connection discards the cached structures, so the next request queries again and
    // the count goes from 1 to 2.
    conn.Open(QString(), QString(), QString(), false);
    conn.GetTableColumns(QStringLiteral("T_X"), TGetTableColumnsKind::gtckAll);
    EXPECT_EQ(conn.Queries, 2);
    EXPECT_EQ(conn.KeyFieldsOf(QStringLiteral("T_X")), QStringList({"C_ID"}));
    // A handler replaces the default key C_ID, and its text may name several fields.
    conn.SetOnGetKeyFields([](const QString&) { return QStringLiteral("C_A; C_B"); });
    EXPECT_EQ(conn.KeyFieldsOf(QStringLiteral("T_X")), QStringList({"C_A", "C_B"}));
}

TEST(ConnectionBase, KeyFieldListsSplitAtSemicolonsAndCommas)
{
    // Blank text falls back to C_ID, but a lone separator does not: it gives an empty list. Empty
    // parts between separators are skipped and the names are trimmed.
    const struct {
        const char* Text;
        QStringList Keys;
    } cases[] = {
        {"", {"C_ID"}},
        {" \t ", {"C_ID"}},
        {"C_A", {"C_A"}},
        {"C_A;C_B", {"C_A", "C_B"}},
        {" C_A , C_B ;C_C ", {"C_A", "C_B", "C_C"}},
        {";C_A;; ;,C_B;", {"C_A", "C_B"}},
        {";", {}},
    };
    TPlainConnection conn;
    for (const auto& c : cases) {
        // A new handler takes effect at once, so the key fields of T_X are not kept from the pass
        // before. The handler refers to the current case, and cases is declared before conn, so it
        // outlives the connection.
        conn.SetOnGetKeyFields([&c](const QString&) { return QString::fromLatin1(c.Text); });
        EXPECT_EQ(conn.KeyFieldsOf(QStringLiteral("T_X")), c.Keys) << c.Text;
    }
}

TEST(ConnectionBase, MultiQueriesSplitOnlyOutsideQuotesAndComments)
{
    TPlainConnection conn;
    conn.ExecuteMultiQuery(QStringLiteral("A; ;B;"));
    EXPECT_EQ(conn.Statements, QStringList({"A", "B"}));
    conn.Statements.clear();
    // The semicolons in the quoted text, the quoted name and both comments do not split, and the
    // comments are dropped. The doubled quote in it''s does not end the text, so the semicolon
    // after it stays inside. The last statement needs no terminator.
    conn.ExecuteMultiQuery(
        QStringLiteral("INSERT INTO T VALUES ('x;y', \"a;b\"); -- c;d\n/* e;f */ UPDATE T SET C = 'it''s; ok'"));
    EXPECT_EQ(conn.Statements, QStringList({"INSERT INTO T VALUES ('x;y', \"a;b\")", "UPDATE T SET C = 'it''s; ok'"}));
}

TEST(SQLScript, SplitsStatementsAndFollowsSetTerm)
{
    struct TCase {
        QString Script;
        QStringList Statements;
    };
    // SET TERM changes the terminator and is not returned as a statement. After SET TERM ^ ; the
    // semicolons in the procedure body are plain text, and the command that restores the semicolon
    // must itself end with ^. The words may be in lower case and the terminator may have more than
    // one character, as with !!. Comments alone give no statements.
    const TCase cases[] = {
        {"A; ;B;", {"A", "B"}},
        {"  ", {}},
        {"-- only a comment;\n/* and another; */", {}},
        {"SET TERM ^ ;\nCREATE PROCEDURE P AS BEGIN X; Y; END^\nSET TERM ; ^\nZ;",
         {"CREATE PROCEDURE P AS BEGIN X; Y; END", "Z"}},
        {"set term !! ;\nA; B!!\nset term ; !!\nC", {"A; B", "C"}},
        {"SELECT '--not a comment' FROM T; SELECT '/*x*/'", {"SELECT '--not a comment' FROM T", "SELECT '/*x*/'"}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TqvSQLScript::SplitStatements(c.Script), c.Statements) << c.Script.toStdString();
    // A quote or comment left open throws, so a damaged script does not return the statements
    // before it as if it were whole.
    EXPECT_THROW(TqvSQLScript::SplitStatements(QStringLiteral("A;\nB 'open")), EConvertError);
    EXPECT_THROW(TqvSQLScript::SplitStatements(QStringLiteral("A; /* open")), EConvertError);
    try {
        TqvSQLScript::SplitStatements(QStringLiteral("A;\n\nB \"open"));
    } catch (const EConvertError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("line 3"))) << e.what();
    }
}

TEST(DataSetSortInfo, OrderByTextsAndTheirStoredForm)
{
    TDataSetSortInfo sort;
    EXPECT_EQ(sort.AsSQL(), QString());
    sort.AddField(QStringLiteral("C_Name"), TSortDirection::sdAscending);
    sort.AddField(QStringLiteral("C_Time"), TSortDirection::sdDescending);
    // sdNone does not leave the field out; it is sorted by without a direction word.
    sort.AddField(QStringLiteral("t.C_ID"), TSortDirection::sdNone);
    EXPECT_EQ(sort.AsSQL(), QStringLiteral(" ORDER BY C_Name,C_Time DESC,t.C_ID"));
    // The overload with a list of columns matches names without regard to case. One sort field
    // missing from the list empties the whole clause instead of leaving a shorter order.
    EXPECT_EQ(sort.AsSQL({"C_NAME", "c_time", "t.C_ID"}), sort.AsSQL());
    EXPECT_EQ(sort.AsSQL({"C_NAME", "C_TIME"}), QString()) << "a field that is no column of the set";
    EXPECT_EQ(sort.FieldCount(), 3);
    EXPECT_EQ(sort.GetFieldName(1), QStringLiteral("C_Time"));
    EXPECT_EQ(sort.GetSortDirection(1), TSortDirection::sdDescending);
    EXPECT_THROW(sort.GetFieldName(3), EArgumentOutOfRangeException);

    // Stored with the grid settings and read back.
    TDataSetSortInfo back;
    // Reading back must replace what the object held. If it only added, the stale field would come
    // first in the ORDER BY.
    back.AddField(QStringLiteral("stale"), TSortDirection::sdAscending);
    TXmlSerializer::Deserialize(&back, TXmlSerializer::Serialize(&sort));
    EXPECT_EQ(back.AsSQL(), sort.AsSQL());

    // A stored name that is no column name never reaches SQL.
    TDataSetSortInfo tampered;
    tampered.AddField(QStringLiteral("C_A; DROP TABLE T_User"), TSortDirection::sdAscending);
    EXPECT_EQ(tampered.AsSQL(), QString());
    // The rejected order counts as an empty one, so the statement's own ORDER BY is still removed.
    EXPECT_EQ(tampered.ApplyToSQL(QStringLiteral("SELECT * FROM T ORDER BY C_X")), QStringLiteral("SELECT * FROM T "));
}

TEST(DataSetSortInfo, ApplyToSQLReplacesTheStatementsOwnOrder)
{
    struct TCase {
        const char* SQL;
        const char* Sort;
        const char* Result;
    };
    // An empty sort text removes the statement's order, while a text that is no column list leaves
    // it in place. Removal keeps the space before ORDER BY and the new clause brings its own,
    // hence the double space in some results. The words ORDER BY may be missing from the sort text
    // and are then added.
    const TCase cases[] = {
        {"SELECT * FROM T ORDER BY C_A", "", "SELECT * FROM T "},
        {"SELECT * FROM T", "ORDER BY C_B DESC", "SELECT * FROM T ORDER BY C_B DESC"},
        {"SELECT * FROM T", " ORDER BY C_B", "SELECT * FROM T ORDER BY C_B"},
        {"SELECT * FROM T", "C_B", "SELECT * FROM T ORDER BY C_B"},
        {"SELECT * FROM T order by C_A", "C_B asc, C_C", "SELECT * FROM T  ORDER BY C_B asc, C_C"},
        // ORDER inside names, texts or a sub-select is not the statement's own.
        {"SELECT C_Order FROM T", "C_B", "SELECT C_Order FROM T ORDER BY C_B"},
        {"SELECT * FROM T WHERE C_X = 'ORDER BY' ORDER BY C_A", "C_B",
         "SELECT * FROM T WHERE C_X = 'ORDER BY'  ORDER BY C_B"},
        {"SELECT * FROM T WHERE C_ID IN (SELECT FIRST 1 C_ID FROM U ORDER BY C_Y)", "C_B",
         "SELECT * FROM T WHERE C_ID IN (SELECT FIRST 1 C_ID FROM U ORDER BY C_Y) ORDER BY C_B"},
        // Sort texts that are not column lists leave the statement as it was.
        {"SELECT * FROM T ORDER BY C_A", "C_B; DELETE FROM T", "SELECT * FROM T ORDER BY C_A"},
        {"SELECT * FROM T", "(SELECT 1)", "SELECT * FROM T"},
        {"SELECT * FROM T", "C_B DESC DESC", "SELECT * FROM T"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TDataSetSortInfo::ApplyToSQL(QString::fromLatin1(c.SQL), QString::fromLatin1(c.Sort)),
                  QString::fromLatin1(c.Result))
            << c.SQL << " / " << c.Sort;
    EXPECT_EQ(TDataSetSortInfo::ExcludeOrderBy(QStringLiteral("ORDER BY C_Name DESC")), QStringLiteral("C_Name DESC"));
    // The words are found in any case and with several spaces between them, and the rest is
    // trimmed.
    EXPECT_EQ(TDataSetSortInfo::ExcludeOrderBy(QStringLiteral(" order  by A, B ")), QStringLiteral("A, B"));
}

TEST(DataSetUtils, CopyDataSetValuesAndSyncUnchangedFields)
{
    // Builds sets with the same three columns; C_Extra is added on request to get a field that the
    // other set lacks.
    auto makeSet = [](bool AWithExtra) {
        auto set = std::make_unique<TMemDataSet>();
        set->FieldDefs().Add(QStringLiteral("C_ID"), TFieldType::ftInteger);
        set->FieldDefs().Add(QStringLiteral("C_Name"), TFieldType::ftWideString, 50);
        set->FieldDefs().Add(QStringLiteral("C_Qty"), TFieldType::ftInteger);
        if (AWithExtra)
            set->FieldDefs().Add(QStringLiteral("C_Extra"), TFieldType::ftWideString, 10);
        set->CreateDataSet();
        return set;
    };
    auto source = makeSet(false);
    source->AppendRecord({1, QStringLiteral("source"), QVariant()});
    auto dest = makeSet(true);
    dest->AppendRecord({1, QStringLiteral("dest"), 5, QStringLiteral("kept")});
    dest->Edit();
    // Fields are paired by name, and the target must be in edit state. The null in C_Qty is copied
    // and clears the 5, while C_Extra has no counterpart and keeps its value.
    TDataSetUtils::CopyDataSetValues(*source, *dest);
    EXPECT_FALSE(dest->FieldByName(QStringLiteral("C_ID")).Modified()) << "equal values are not written";
    EXPECT_EQ(dest->FieldByName(QStringLiteral("C_Name")).AsString(), QStringLiteral("source"));
    EXPECT_TRUE(dest->FieldByName(QStringLiteral("C_Qty")).IsNull());
    EXPECT_EQ(dest->FieldByName(QStringLiteral("C_Extra")).AsString(), QStringLiteral("kept"));
    dest->Post();

    // An editor's row: the user changed C_Name; another writer changed C_Name and C_Qty.
    auto editor = makeSet(false);
    editor->AppendRecord({1, QStringLiteral("loaded"), 1});
    editor->Edit();
    editor->FieldByName(QStringLiteral("C_Name")).SetAsString(QStringLiteral("user's edit"));
    auto stored = makeSet(false);
    stored->AppendRecord({1, QStringLiteral("other writer"), 7});
    // The stored row comes first, the edited one second. Only fields the user has not written take
    // the stored value: C_Qty goes from 1 to 7, and C_Name keeps the edit.
    TDataSetUtils::SyncUnChangedFieldValues(*stored, *editor);
    EXPECT_EQ(editor->FieldByName(QStringLiteral("C_Name")).AsString(), QStringLiteral("user's edit"));
    EXPECT_EQ(editor->FieldByName(QStringLiteral("C_Qty")).AsInteger(), 7);
    // A field the other set lacks is an error.
    auto wide = makeSet(true);
    wide->AppendRecord({1, QStringLiteral("x"), 1, QStringLiteral("y")});
    wide->Edit();
    // Unlike CopyDataSetValues, which passes over C_Extra, the sync throws when the edited row has
    // a field that the stored one lacks.
    EXPECT_THROW(TDataSetUtils::SyncUnChangedFieldValues(*stored, *wide), EDatabaseError);
}
