// The cells of a data set in their fields' own types: every field type keeps
// its values and its Nulls through the store's growth, edits, the write hooks,
// copies, Locate, filters and sorting; values that do not fit are refused on
// every way into a row; the cursor keeps its row while the store grows.

#include "DataSetFixture.h"

#include "DataSetStore.h"
#include "FilterExpression.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int kTypeRows = 300; // the growing first block, a full block and more

// A set with an id and one field of the type under test; the write hook
// records what it was shown.
class TCellsDataSet : public TMemDataSet {
public:
    explicit TCellsDataSet(TFieldType AType)
    {
        FieldDefs().Add(QStringLiteral("C_ID"), TFieldType::ftInteger);
        FieldDefs().Add(QStringLiteral("C_V"), AType);
    }
    QVariant HookOldValue;
    bool HookChanged = false;
    QVariant Scribble; // written into the new row by the hook when valid

protected:
    void ApplyPost(TUpdateKind AKind, TConstRowCells AOldRow, TRowCells ANewRow) override
    {
        HookOldValue = AKind == TUpdateKind::ukModify ? AOldRow[1] : QVariant();
        HookChanged = FieldChanged(1);
        if (Scribble.isValid())
            ANewRow[1] = Scribble;
    }
};

struct TTypeCase {
    TFieldType Type;
    // The value of row ARow, already of the type the field stores.
    std::function<QVariant(int)> ValueOf;
};

std::vector<TTypeCase> TypeCases()
{
    auto text = [](int i) { return QVariant(QStringLiteral("Gr\u00fc\u00dfe %1 \u65e5\u672c").arg(i)); };
    auto bytes = [](int i) { return QVariant(QByteArray("\0\xff", 2) + QByteArray::number(i)); };
    auto number = [](int i) { return QVariant(i * 0.25 - 10); };
    return {
        {TFieldType::ftUnknown, text},
        {TFieldType::ftString, text},
        {TFieldType::ftSmallint, [](int i) { return QVariant(i * 97 - 15000); }},
        {TFieldType::ftInteger, [](int i) { return QVariant(i * 7000000 - 2100000000); }},
        {TFieldType::ftBoolean, [](int i) { return QVariant(i % 2 == 1); }},
        {TFieldType::ftFloat, number},
        {TFieldType::ftCurrency, number},
        {TFieldType::ftBCD, number},
        {TFieldType::ftDate, [](int i) { return QVariant(45000.0 + i); }},
        {TFieldType::ftTime, [](int i) { return QVariant((i % 96) / 96.0); }},
        // The null date is an ordinary value.
        {TFieldType::ftDateTime, [](int i) { return QVariant(i == 5 ? 3000000.0 : 45000.5 + i); }},
        {TFieldType::ftBlob, bytes},
        {TFieldType::ftMemo, text},
        {TFieldType::ftGraphic, bytes},
        {TFieldType::ftFmtMemo, text},
        {TFieldType::ftFixedChar, text},
        {TFieldType::ftWideString, text},
        {TFieldType::ftLargeint, [](int i) { return QVariant(i * 30000000001LL - 4000000000000LL); }},
        {TFieldType::ftOraBlob, bytes},
        {TFieldType::ftOraClob, text},
        {TFieldType::ftFixedWideChar, text},
        {TFieldType::ftWideMemo, text},
    };
}

// Row ARow's expected value: every third row is Null.
QVariant Expected(const TTypeCase& ACase, int ARow)
{
    return ARow % 3 == 0 ? QVariant() : ACase.ValueOf(ARow);
}

// The field's value through the typed accessor of its storage, as a QVariant
// of the storage's type; Null reads as that type's empty value.
QVariant TypedRead(const TField& AField)
{
    switch (AField.Storage()) {
    case TFieldStorage::fsInt32:
        return AField.AsInteger();
    case TFieldStorage::fsInt64:
        return static_cast<qlonglong>(AField.AsLargeInt());
    case TFieldStorage::fsBoolean:
        return AField.AsBoolean();
    case TFieldStorage::fsDouble:
        EXPECT_EQ(AField.AsFloat(), AField.AsDateTime());
        return AField.AsFloat();
    case TFieldStorage::fsText:
        return AField.AsString();
    case TFieldStorage::fsBytes:
        return AField.AsBytes();
    }
    return QVariant();
}

// What TypedRead gives for AValue (Null included).
QVariant TypedValue(const TField& AField, const QVariant& AValue)
{
    if (AValue.isValid())
        return AValue;
    switch (AField.Storage()) {
    case TFieldStorage::fsInt32:
        return 0;
    case TFieldStorage::fsInt64:
        return qlonglong(0);
    case TFieldStorage::fsBoolean:
        return false;
    case TFieldStorage::fsDouble:
        return 0.0;
    case TFieldStorage::fsText:
        return QString();
    case TFieldStorage::fsBytes:
        return QByteArray();
    }
    return QVariant();
}

// Exact equality, the QVariant type included.
::testing::AssertionResult SameValue(const QVariant& AActual, const QVariant& AExpected)
{
    if (AActual.isValid() == AExpected.isValid() && AActual.typeId() == AExpected.typeId() && AActual == AExpected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << AActual.typeName() << " '" << AActual.toString().toStdString()
                                         << "', expected " << AExpected.typeName() << " '"
                                         << AExpected.toString().toStdString() << "'";
}

void ExpectRows(TDataSet& ASet, const TTypeCase& ACase, const char* AWhere)
{
    ASSERT_EQ(ASet.RecordCount(), kTypeRows) << AWhere;
    for (int r = 0; r < kTypeRows; ++r)
        ASSERT_TRUE(SameValue(ASet.RecordValue(r, 1), Expected(ACase, r))) << AWhere << ", row " << r;
}

} // namespace

TEST(DataSetCells, EveryFieldTypeKeepsValuesAndNulls)
{
    for (const TTypeCase& c : TypeCases()) {
        SCOPED_TRACE(FieldTypeName(c.Type).toStdString());
        TCellsDataSet set(c.Type);
        set.CreateDataSet();
        for (int r = 0; r < kTypeRows; ++r)
            set.AppendRecord({r, Expected(c, r)});
        ExpectRows(set, c, "appended");
        TField& field = set.FieldByName(QStringLiteral("C_V"));

        // The cursor's reads: Value, IsNull and the storage's typed accessor.
        int r = 0;
        for (set.First(); !set.Eof(); set.Next(), ++r) {
            const QVariant expected = Expected(c, r);
            ASSERT_EQ(field.IsNull(), !expected.isValid()) << "row " << r;
            ASSERT_TRUE(SameValue(field.Value(), expected)) << "row " << r;
            ASSERT_TRUE(SameValue(TypedRead(field), TypedValue(field, expected))) << "row " << r;
        }

        // Edits: the hook sees the stored row and whether the value changed; a
        // value that became Null reads empty, a Null that got a value reads it.
        for (int row : {1, 3}) {
            const QVariant before = Expected(c, row);
            const QVariant after = before.isValid() ? QVariant() : c.ValueOf(row + 1);
            set.SetRecNo(row + 1);
            set.Edit();
            field.SetValue(before);
            set.Post();
            EXPECT_FALSE(set.HookChanged) << "row " << row << " rewritten with its value";
            EXPECT_TRUE(SameValue(set.HookOldValue, before));
            set.Edit();
            field.SetValue(after);
            EXPECT_TRUE(SameValue(TypedRead(field), TypedValue(field, after)));
            EXPECT_TRUE(SameValue(field.OldValue(), before));
            set.Post();
            EXPECT_TRUE(set.HookChanged);
            EXPECT_TRUE(SameValue(field.Value(), after));
            EXPECT_TRUE(SameValue(TypedRead(field), TypedValue(field, after)));
            set.Edit();
            field.SetValue(before);
            set.Post();
        }
        ExpectRows(set, c, "after the edits");

        // Locate finds the first row of a value, and of Null.
        const QVariant key = Expected(c, 4);
        int first = 0;
        while (Expected(c, first) != key || !Expected(c, first).isValid())
            ++first;
        ASSERT_TRUE(set.Locate(QStringLiteral("C_V"), key));
        EXPECT_EQ(CurrentId(set), first);
        ASSERT_TRUE(set.Locate(QStringLiteral("C_V"), QVariant()));
        EXPECT_EQ(CurrentId(set), 0);

        // Filters and sorting see the same Nulls.
        set.SetFilter(QStringLiteral("C_V IS NULL"));
        set.SetFiltered(true);
        EXPECT_EQ(set.RecordCount(), kTypeRows / 3);
        set.SetFiltered(false);
        set.Sort({{QStringLiteral("C_V"), true}});
        EXPECT_TRUE(set.RecordValue(0, 1).isValid());
        EXPECT_FALSE(set.RecordValue(kTypeRows - 1, 1).isValid());
        set.Sort({{QStringLiteral("C_ID")}});

        // A copy takes the rows in through the fetch path.
        TMemDataSet copy;
        copy.LoadFromDataSet(set);
        ExpectRows(copy, c, "copied");
    }
}

TEST(DataSetCells, AValueThatDoesNotFitItsFieldIsRefusedEveryWayIn)
{
    struct TCase {
        TFieldType Type;
        QVariant Good;
        QVariant Bad;
    };
    const TCase cases[] = {
        {TFieldType::ftSmallint, 5, 40000},
        {TFieldType::ftInteger, 5, QStringLiteral("abc")},
        {TFieldType::ftLargeint, 5, QStringLiteral("1e99")},
        {TFieldType::ftBoolean, true, QStringLiteral("maybe")},
        {TFieldType::ftFloat, 1.5, QStringLiteral("x")},
        {TFieldType::ftDate, 45000.0, QStringLiteral("2024-02-30")},
        {TFieldType::ftTime, 0.5, QStringLiteral("25:00")},
        {TFieldType::ftDateTime, 45000.5, QStringLiteral("yesterday")},
        {TFieldType::ftBlob, QByteArray("b"), QDate(2024, 3, 5)},
        {TFieldType::ftString, QStringLiteral("s"), QVariantList{1, 2}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(FieldTypeName(c.Type).toStdString());
        TCellsDataSet set(c.Type);
        set.CreateDataSet();
        set.AppendRecord({1, c.Good});

        // Written through the field: raises, the field keeps its value.
        set.Edit();
        EXPECT_THROW(set.Fields()[1]->SetValue(c.Bad), EConvertError);
        EXPECT_TRUE(SameValue(set.Fields()[1]->Value(), CoerceFieldValue(c.Type, c.Good)));
        set.Cancel();
        // A whole row: no row is added.
        EXPECT_THROW(set.AppendRecord({2, c.Bad}), EConvertError);
        EXPECT_EQ(set.RecordCount(), 1);
        // Put into the new row by the write hook: the post raises and the set
        // stays in Edit with the edits; the stored row is untouched.
        set.Edit();
        set.Fields()[0]->SetAsInteger(7);
        set.Scribble = c.Bad;
        EXPECT_THROW(set.Post(), EConvertError);
        EXPECT_EQ(set.State(), TDataSetState::dsEdit);
        EXPECT_EQ(set.Fields()[0]->AsInteger(), 7);
        EXPECT_EQ(set.RecordValue(0, 0), QVariant(1));
        set.Scribble = QVariant();
        set.Cancel();

        // Fetched: that row never enters the set, the rows around it do.
        class TFetching : public TMemDataSet {
        public:
            std::vector<std::vector<QVariant>> Batches;
            size_t Batch = 0;
            bool FetchRow() override
            {
                if (Batch == Batches.size())
                    return false;
                for (const QVariant& value : Batches[Batch])
                    AddFetchedRow()[0] = value;
                return ++Batch < Batches.size();
            }
        } fetching;
        fetching.FieldDefs().Add(QStringLiteral("C_V"), c.Type);
        fetching.Batches = {{c.Good}, {c.Bad, QVariant(), c.Good}};
        fetching.Open();
        EXPECT_THROW(fetching.RecordCount(), EConvertError);
        EXPECT_EQ(fetching.RecordCount(), 3);
        EXPECT_FALSE(fetching.RecordValue(1, 0).isValid());
        EXPECT_TRUE(SameValue(fetching.RecordValue(2, 0), CoerceFieldValue(c.Type, c.Good)));
    }
}

TEST(DataSetCells, FetchedAndHookValuesAreConvertedLikeFieldWrites)
{
    // Values of the storage's type that the field type still narrows.
    struct TCase {
        TFieldType Type;
        QVariant Given;
        QVariant Stored;
    };
    const TCase cases[] = {
        {TFieldType::ftDate, 45000.75, 45000.0},
        {TFieldType::ftTime, 45000.25, 0.25},
        {TFieldType::ftSmallint, -32768, -32768},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(FieldTypeName(c.Type).toStdString());
        class TFetching : public TMemDataSet {
        public:
            QVariant Value;
            bool FetchRow() override
            {
                AddFetchedRow()[1] = Value;
                return false;
            }
        } fetching;
        fetching.FieldDefs().Add(QStringLiteral("C_ID"), TFieldType::ftInteger);
        fetching.FieldDefs().Add(QStringLiteral("C_V"), c.Type);
        fetching.Value = c.Given;
        fetching.Open();
        EXPECT_TRUE(SameValue(fetching.Fields()[1]->Value(), c.Stored));

        TCellsDataSet set(c.Type);
        set.CreateDataSet();
        set.Append();
        set.Scribble = c.Given;
        set.Post();
        EXPECT_TRUE(SameValue(set.Fields()[1]->Value(), c.Stored));
    }
}

TEST(DataSetCells, TheCursorKeepsItsRowWhileTheFirstBlockGrows)
{
    // Fetches one row at a time, as a database cursor does.
    class TOneByOne : public TDataSet {
    public:
        int NextId = 1;
        TOneByOne() { AddStandardFields(*this); }
        ~TOneByOne() override { Close(); }

    protected:
        void InternalOpen() override { NextId = 1; }
        bool FetchRow() override
        {
            if (NextId > 40)
                return false;
            TRowCells cells = AddFetchedRow();
            cells[0] = NextId;
            cells[1] = QStringLiteral("R%1").arg(NextId);
            ++NextId;
            return true;
        }
    } set;
    set.Open();
    TField& name = set.FieldByName(QStringLiteral("C_Name"));
    set.Next();
    ASSERT_EQ(CurrentId(set), 2);
    // A grid reading ahead makes the store move its first block twice.
    EXPECT_EQ(set.RecordValue(39, 0), QVariant(40));
    EXPECT_EQ(CurrentId(set), 2);
    EXPECT_EQ(name.AsString(), QStringLiteral("R2"));
    set.Next();
    EXPECT_EQ(CurrentId(set), 3);
    EXPECT_EQ(name.AsString(), QStringLiteral("R3"));
}

TEST(DataSetCells, TheStoreKeepsTextsAcrossGrowthAndTakesOnlyItsTypes)
{
    TRowStore store;
    store.Reset({TFieldStorage::fsText, TFieldStorage::fsInt32, TFieldStorage::fsBytes});
    store.Grow();
    const int first = static_cast<int>(store.Capacity());
    for (int s = 0; s < first; ++s) {
        store.Set(s, 0, QStringLiteral("t%1").arg(s));
        if (s % 2 == 0)
            store.Set(s, 1, s);
    }
    store.Set(0, 2, QByteArray());
    store.Grow();
    ASSERT_GT(static_cast<int>(store.Capacity()), first);
    for (int s = 0; s < first; ++s) {
        ASSERT_EQ(store.Get(s, 0), QVariant(QStringLiteral("t%1").arg(s))) << s;
        ASSERT_EQ(store.IsNull(s, 1), s % 2 != 0) << s;
        ASSERT_EQ(store.At<int32_t>(s, 1), s % 2 == 0 ? s : 0) << s;
    }
    // An empty byte array is a value; the new rows are Null.
    EXPECT_FALSE(store.IsNull(0, 2));
    EXPECT_TRUE(store.IsNull(first, 0));
    EXPECT_TRUE(store.At<QString>(first, 0).isNull());

    // Only values of the column's own type are stored; a refused value changes nothing.
    EXPECT_THROW(store.Set(2, 1, QVariant(2.5)), EConvertError);
    EXPECT_THROW(store.Set(2, 0, QVariant(7)), EConvertError);
    EXPECT_EQ(store.Get(2, 1), QVariant(2));
    EXPECT_TRUE(store.Holds(2, 1, QVariant(2)));
    EXPECT_FALSE(store.Holds(2, 1, QVariant(3)));
    EXPECT_FALSE(store.Holds(2, 1, QVariant()));
    EXPECT_TRUE(store.Holds(1, 1, QVariant()));

    // A cleared row is Null and holds empty values.
    store.ClearRow(2);
    EXPECT_TRUE(store.IsNull(2, 0));
    EXPECT_TRUE(store.At<QString>(2, 0).isNull());
    EXPECT_EQ(store.At<int32_t>(2, 1), 0);
    EXPECT_FALSE(store.Get(2, 1).isValid());
}

// Every text and byte array a store held is let go when it is emptied or
// goes, whether its rows sat in the growing first block or in full blocks,
// and whatever cells were made Null again on the way.
TEST(DataSetCells, AStoreLetsGoOfEveryTextItHeldWhenEmptiedOrGone)
{
    // (texts of their own, not literals, which are never detached)
    const QString text = QString::fromLatin1("a text shared by the cells");
    const QByteArray bytes("shared bytes");
    for (const bool emptied : {true, false}) {
        SCOPED_TRACE(emptied ? "emptied" : "gone");
        {
            TRowStore store;
            store.Reset({TFieldStorage::fsInt32, TFieldStorage::fsText, TFieldStorage::fsText, TFieldStorage::fsBytes});
            const int rows = static_cast<int>(TRowStore::BlockRows) * 3 + 5;
            while (static_cast<int>(store.Capacity()) < rows)
                store.Grow();
            for (int s = 0; s < rows; ++s) {
                store.Set(s, 0, s);
                if (s % 3 == 0)
                    store.Set(s, 1, text);
                if (s % 7 == 0)
                    store.Set(s, 3, bytes);
                if (s % 5 == 0) {
                    store.Set(s, 2, text);
                    store.SetNull(s, 2);
                }
            }
            store.ClearRow(3);
            EXPECT_FALSE(text.isDetached());
            EXPECT_FALSE(bytes.isDetached());
            EXPECT_TRUE(store.At<QString>(5, 2).isNull());
            if (emptied) {
                store.Clear();
                EXPECT_TRUE(text.isDetached());
                EXPECT_TRUE(bytes.isDetached());
                // The store takes rows again after it was emptied.
                store.Grow();
                store.Set(0, 1, text);
                EXPECT_EQ(store.Get(0, 1), QVariant(text));
                EXPECT_TRUE(store.IsNull(1, 1));
            }
        }
        EXPECT_TRUE(text.isDetached());
        EXPECT_TRUE(bytes.isDetached());
    }
}

TEST(DataSetCells, AFilterEvaluatesAGivenRowInTheFieldTypes)
{
    TFilterExpression expression(QStringLiteral("C_ID = 2 AND C_Name LIKE 'b%'"));
    expression.Bind({{QStringLiteral("C_ID"), TFieldType::ftInteger}, {QStringLiteral("C_Name"), TFieldType::ftString}},
                    false);
    const QVariant fits[] = {QStringLiteral("2"), QStringLiteral("bob")};
    EXPECT_TRUE(expression.Evaluate(fits));
    const QVariant null[] = {QVariant(), QStringLiteral("bob")};
    EXPECT_FALSE(expression.Evaluate(null));
    const QVariant bad[] = {QStringLiteral("two"), QStringLiteral("bob")};
    EXPECT_THROW(expression.Evaluate(bad), EConvertError);
}

TEST(DataSetCells, WalkingReadsTheRowsOfTheViewAcrossBlocksAndChanges)
{
    std::unique_ptr<TMemDataSet> set = MakeNumberedSet(600);
    TField& name = set->FieldByName(QStringLiteral("C_Name"));
    // Every row met by Next reads its own cells: its name follows from its id.
    auto walkMatchesView = [&](const char* AStep) {
        SCOPED_TRACE(AStep);
        std::vector<int> walked;
        for (set->First(); !set->Eof(); set->Next()) {
            walked.push_back(CurrentId(*set));
            EXPECT_EQ(name.AsString(), QStringLiteral("N%1").arg(walked.back()));
        }
        EXPECT_EQ(walked, VisibleIds(*set));
        return walked.size();
    };
    EXPECT_EQ(walkMatchesView("rows in their slots"), 600u);

    ASSERT_TRUE(set->Locate(QStringLiteral("C_ID"), 600));
    set->Delete();
    EXPECT_EQ(walkMatchesView("the last row deleted"), 599u);
    ASSERT_TRUE(set->Locate(QStringLiteral("C_ID"), 257));
    set->Delete();
    EXPECT_EQ(walkMatchesView("a row of the second block deleted"), 598u);
    // The first append takes the freed slot of row 257, the second a new one.
    set->AppendRecord({1001, QStringLiteral("N1001")});
    set->AppendRecord({1002, QStringLiteral("N1002")});
    EXPECT_EQ(walkMatchesView("rows appended"), 600u);

    set->Sort({{QStringLiteral("C_ID"), true}});
    EXPECT_EQ(walkMatchesView("sorted down"), 600u);
    set->Sort({{QStringLiteral("C_ID")}});
    EXPECT_EQ(walkMatchesView("sorted up"), 600u);
    set->SetFilter(QStringLiteral("C_ID > 250"));
    set->SetFiltered(true);
    EXPECT_EQ(walkMatchesView("filtered"), 350u);
    set->SetFiltered(false);
    EXPECT_EQ(walkMatchesView("unfiltered"), 600u);
}
