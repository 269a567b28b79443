// The extension points of TDataSet, through a set that behaves like a database
// result: rows fetched one at a time from a backing store, posts and deletes
// written back to it.

#include "DataSetFixture.h"

#include "DataSetSource.h"
#include "Exception.h"

#include <gtest/gtest.h>

namespace {

// Keeps its table in Store and counts or logs each call made to its hooks, so a test can check
// when the base class calls them and with what. Only an insert changes Store. An update or a
// delete is just written to Log, so a reopened set would read the old row again.
class TStoreDataSet : public TDataSet {
public:
    std::vector<QVariantList> Store; // the "table": C_ID, C_Name, C_Amount
    // Counts calls of FetchRow, not rows: the call that finds the end counts too, so reading 5
    // rows to the end makes 6.
    int Fetches = 0;
    int Closes = 0;
    // Starts above the ids MakeStore gives in these tests, so a generated key can't be mistaken
    // for a loaded row's.
    int NextKey = 100;
    bool FailPost = false;
    bool FailDelete = false;
    QStringList Log;

    // Closing has to happen here: once this destructor is done, a virtual call from the base
    // destructor would no longer reach the InternalClose below.
    ~TStoreDataSet() override { Close(); }

protected:
    // Runs again at each reopening. Without Clear the three definitions would be added a second
    // time, and without the reset of FPos the reopened set would go on where the last reading
    // stopped.
    void InternalOpen() override
    {
        FieldDefs().Clear();
        FieldDefs().Add(QStringLiteral("C_ID"), TFieldType::ftInteger);
        FieldDefs().Add(QStringLiteral("C_Name"), TFieldType::ftString, 20);
        FieldDefs().Add(QStringLiteral("C_Amount"), TFieldType::ftFloat);
        FPos = 0;
    }
    void InternalClose() override { ++Closes; }
    bool FetchRow() override
    {
        ++Fetches;
        if (FPos >= Store.size())
            return false;
        // FPos moves on before any value is handed over, so a row whose values are refused is
        // skipped by the next call instead of being met again.
        const QVariantList& source = Store[FPos++];
        TRowCells cells = AddFetchedRow();
        for (int i = 0; i < source.size(); ++i)
            cells[i] = source[i];
        return true;
    }
    // What this writes into ANewRow ends up in the set's row when the post succeeds, which is how
    // a generated key becomes visible. An exception refuses the post.
    void ApplyPost(TUpdateKind AKind, TConstRowCells AOldRow, TRowCells ANewRow) override
    {
        if (FailPost) {
            // A hook that changed the row and then failed must leave no trace.
            ANewRow[1] = QStringLiteral("scribbled");
            throw Exception(QStringLiteral("the store refused the row"));
        }
        if (AKind == TUpdateKind::ukInsert) {
            // A key the caller set is kept; only a Null one is replaced.
            if (IsNullCell(ANewRow[0]))
                ANewRow[0] = NextKey++; // as a trigger would
            Store.push_back({ANewRow[0], ANewRow[1], ANewRow[2]});
            Log << QStringLiteral("INSERT %1").arg(ANewRow[0].toInt());
            return;
        }
        // The log names fields whose value differs, not those merely assigned: writing "R1" over
        // "R1" leaves C_Name out.
        QStringList changed;
        for (int i = 0; i < FieldCount(); ++i)
            if (FieldChanged(i))
                changed << Fields()[i]->FieldName();
        Log << QStringLiteral("UPDATE %1 SET %2").arg(AOldRow[0].toInt()).arg(changed.join(QLatin1Char(',')));
    }
    void ApplyDelete(TConstRowCells ARow) override
    {
        if (FailDelete)
            throw Exception(QStringLiteral("the store refused the delete"));
        Log << QStringLiteral("DELETE %1").arg(ARow[0].toInt());
    }

private:
    // Index in Store of the next row to fetch. An index stays good when ApplyPost appends to Store
    // and the vector reallocates.
    size_t FPos = 0;
};

// Row i is {i, "R<i>", i * 1.5}, so row 2 is {2, "R2", 3.0}. The set is returned closed, so a test
// can still change Store or the flags before the first fetch.
std::unique_ptr<TStoreDataSet> MakeStore(int ACount)
{
    auto set = std::make_unique<TStoreDataSet>();
    for (int i = 1; i <= ACount; ++i)
        set->Store.push_back({i, QStringLiteral("R%1").arg(i), i * 1.5});
    return set;
}

} // namespace

TEST(DataSetHooks, RowsAreFetchedOnDemand)
{
    auto set = MakeStore(5);
    set->Open();
    EXPECT_EQ(set->Fetches, 1);
    EXPECT_EQ(CurrentId(*set), 1);
    set->Next();
    set->Next();
    EXPECT_EQ(set->Fetches, 3);
    EXPECT_FALSE(set->Eof());
    // The count needs the whole result: rows 4 and 5 and the call that finds the end bring Fetches
    // from 3 to 6, while the cursor stays on row 3.
    EXPECT_EQ(set->RecordCount(), 5);
    EXPECT_EQ(set->Fetches, 6);
    EXPECT_EQ(CurrentId(*set), 3);

    // While filtered, fetching goes on until a visible row arrives.
    set->Close();
    set->Fetches = 0;
    set->SetFilter(QStringLiteral("C_ID >= 4"));
    set->SetFiltered(true);
    set->Open();
    EXPECT_EQ(CurrentId(*set), 4);
    // Rows 1 to 3 are fetched and fail the filter, row 4 passes, and fetching stops there.
    EXPECT_EQ(set->Fetches, 4);
    EXPECT_EQ(WalkIds(*set), (std::vector<int>{4, 5}));
    // The one close is the explicit one above; opening a closed set adds none.
    EXPECT_EQ(set->Closes, 1);
}

TEST(DataSetHooks, PostsAndDeletesReachTheStoreWithTheChangedFields)
{
    auto set = MakeStore(3);
    set->Open();
    set->Edit();
    // The same text the row already holds, so only C_Amount, going from 1.5 to 9, may appear in
    // the UPDATE entry.
    set->FieldByName(QStringLiteral("C_Name")).SetAsString(QStringLiteral("R1"));
    set->FieldByName(QStringLiteral("C_Amount")).SetAsFloat(9);
    set->Post();
    set->Append();
    set->FieldByName(QStringLiteral("C_Name")).SetAsString(QStringLiteral("new"));
    set->Post();
    // The key the store made shows in the row.
    EXPECT_EQ(CurrentId(*set), 100);
    set->First();
    set->Delete();
    EXPECT_EQ(set->Log, (QStringList{QStringLiteral("UPDATE 1 SET C_Amount"), QStringLiteral("INSERT 100"),
                                     QStringLiteral("DELETE 1")}));
}

TEST(DataSetHooks, ARefusedPostOrDeleteKeepsEverything)
{
    auto set = MakeStore(2);
    set->Open();
    set->FailPost = true;
    set->Edit();
    set->FieldByName(QStringLiteral("C_Name")).SetAsString(QStringLiteral("kept"));
    EXPECT_THROW(set->Post(), Exception);
    EXPECT_EQ(set->State(), TDataSetState::dsEdit);
    EXPECT_TRUE(set->Modified());
    // The pending text survives, not the "scribbled" that the hook wrote before it threw, and the
    // stored row read by position still has its old name.
    EXPECT_EQ(set->FieldByName(QStringLiteral("C_Name")).AsString(), QStringLiteral("kept"));
    EXPECT_EQ(set->RecordValue(0, 1), QVariant(QStringLiteral("R1")));
    set->Cancel();

    set->Append();
    set->FieldByName(QStringLiteral("C_Name")).SetAsString(QStringLiteral("new"));
    EXPECT_THROW(set->Post(), Exception);
    EXPECT_EQ(set->State(), TDataSetState::dsInsert);
    // The hook threw before it reached the key, so the pending row has none and NextKey is unused.
    EXPECT_TRUE(set->FieldByName(QStringLiteral("C_ID")).IsNull());
    EXPECT_EQ(set->FieldByName(QStringLiteral("C_Name")).AsString(), QStringLiteral("new"));
    // The same pending row is posted again without being filled in anew. The count of 3 also shows
    // that the row added to Store isn't fetched back as a second copy.
    set->FailPost = false;
    set->Post();
    EXPECT_EQ(set->RecordCount(), 3);

    set->FailDelete = true;
    set->First();
    EXPECT_THROW(set->Delete(), Exception);
    EXPECT_EQ(set->RecordCount(), 3);
    EXPECT_EQ(CurrentId(*set), 1);
}

TEST(DataSetHooks, FetchedValuesTakeTheFieldTypesOrAreRefused)
{
    auto set = MakeStore(0);
    // Each value has another type than its field but can be converted: "7" to an integer, 12 to a
    // text, "2.5" to a float.
    set->Store.push_back({QStringLiteral("7"), 12, QStringLiteral("2.5")});
    set->Store.push_back({QStringLiteral("eight"), QStringLiteral("bad"), 1.0});
    set->Store.push_back({9, QStringLiteral("fine"), 1.0});
    set->Open();
    EXPECT_EQ(set->Fields()[0]->Value().typeId(), QMetaType::Int);
    EXPECT_EQ(CurrentId(*set), 7);
    EXPECT_EQ(set->FieldByName(QStringLiteral("C_Name")).Value(), QVariant(QStringLiteral("12")));
    EXPECT_DOUBLE_EQ(set->FieldByName(QStringLiteral("C_Amount")).AsFloat(), 2.5);
    // The second row cannot be a row of these fields: the fetch raises and the
    // row never enters the set; the rows before and after are there.
    EXPECT_THROW(set->Next(), EConvertError);
    // The failed step leaves the cursor where it was; the next one goes past the bad row to id 9.
    EXPECT_EQ(CurrentId(*set), 7);
    set->Next();
    EXPECT_EQ(CurrentId(*set), 9);
    EXPECT_EQ(VisibleIds(*set), (std::vector<int>{7, 9}));

    // A bad row in the middle of a batch costs only that row.
    class TBatch : public TMemDataSet {
    public:
        int Calls = 0;
        bool FetchRow() override
        {
            ++Calls;
            // The first call gives one good row, so Open succeeds and the bad value is met only
            // when RecordCount asks for the rest.
            if (Calls == 1) {
                AddFetchedRow()[0] = 0;
                return true;
            }
            // Three rows come from one call that then returns false: false means no further call
            // is needed, not that nothing was added. That id 3 arrives shows the refusal of "x"
            // doesn't break off this loop, so values are checked after the hook returns.
            if (Calls == 2)
                for (const char* id : {"1", "x", "3"})
                    AddFetchedRow()[0] = QString::fromLatin1(id);
            return false;
        }
    } batch;
    batch.FieldDefs().Add(QStringLiteral("C_ID"), TFieldType::ftInteger);
    batch.Open();
    EXPECT_THROW(batch.RecordCount(), EConvertError);
    EXPECT_EQ(VisibleIds(batch), (std::vector<int>{0, 1, 3}));
}

TEST(DataSetHooks, ReopeningKeepsFieldsHandlersFilterAndSort)
{
    auto set = MakeStore(4);
    set->Open();
    // Held across the close to show that the field object itself survives, although InternalOpen
    // clears and rebuilds the definitions.
    TField* name = &set->FieldByName(QStringLiteral("C_Name"));
    int changes = 0;
    name->SetOnChange([&changes](TField*) { ++changes; });
    set->Sort({{QStringLiteral("C_ID"), true}});
    set->SetFilter(QStringLiteral("C_ID <> 2"));
    set->SetFiltered(true);
    set->Close();
    set->Store.push_back({5, QStringLiteral("R5"), 1.0});
    set->Open();
    EXPECT_EQ(&set->FieldByName(QStringLiteral("C_Name")), name);
    // Row 5 was stored while the set was closed. The kept descending sort and the kept filter
    // without id 2 turn 1 to 5 into 5, 4, 3, 1.
    EXPECT_EQ(VisibleIds(*set), (std::vector<int>{5, 4, 3, 1}));
    set->Edit();
    name->SetAsString(QStringLiteral("x"));
    EXPECT_EQ(changes, 1);
    set->Cancel();
}

TEST(MemDataSet, LoadsTheVisibleRowsOfAnotherSet)
{
    auto source = MakeSet({{1, QStringLiteral("a"), 1.0, EncodeDate(2024, 1, 1), true, QByteArray("\x01", 1)},
                           {2, QStringLiteral("b")},
                           {3, QStringLiteral("c")}});
    source->Sort({{QStringLiteral("C_ID"), true}});
    source->SetFilter(QStringLiteral("C_ID <> 2"));
    source->SetFiltered(true);
    // Sorted descending and without id 2, the source shows 3 and 1, so the pending edit is on id
    // 1. The copy must get that row's posted name "a", not "pending".
    source->Last();
    source->Edit();
    source->FieldByName(QStringLiteral("C_Name")).SetAsString(QStringLiteral("pending"));

    TMemDataSet copy;
    copy.LoadFromDataSet(*source);
    EXPECT_EQ(copy.FieldCount(), source->FieldCount());
    EXPECT_EQ(copy.FieldByName(QStringLiteral("C_Code")).Size(), 10);
    EXPECT_TRUE(copy.FieldByName(QStringLiteral("C_ID")).Required());
    EXPECT_EQ(VisibleIds(copy), (std::vector<int>{3, 1}));
    copy.Last();
    EXPECT_EQ(copy.FieldByName(QStringLiteral("C_Name")).AsString(), QStringLiteral("a"));
    EXPECT_EQ(copy.FieldByName(QStringLiteral("C_Data")).AsBytes(), QByteArray("\x01", 1));
    // The source is where it was, still editing.
    EXPECT_EQ(source->State(), TDataSetState::dsEdit);
    EXPECT_EQ(source->FieldByName(QStringLiteral("C_Name")).AsString(), QStringLiteral("pending"));
    // The copy is independent.
    copy.Edit();
    copy.FieldByName(QStringLiteral("C_Name")).SetAsString(QStringLiteral("copy"));
    copy.Post();
    source->Cancel();
    EXPECT_EQ(source->FieldByName(QStringLiteral("C_Name")).AsString(), QStringLiteral("a"));

    EXPECT_THROW(copy.LoadFromDataSet(copy), EDatabaseError);
    TMemDataSet closed;
    AddStandardFields(closed);
    EXPECT_THROW(copy.LoadFromDataSet(closed), EDatabaseError);
    // Both refused loads, from itself and from a closed set, leave the rows already in the copy.
    EXPECT_EQ(copy.RecordCount(), 2);
    // A structure copy of a closed set takes its definitions.
    TMemDataSet shaped;
    shaped.CopyStructure(closed);
    shaped.CreateDataSet();
    EXPECT_EQ(shaped.FieldCount(), closed.FieldDefs().Count());
    EXPECT_THROW(shaped.CopyStructure(*source), EDatabaseError);
}

namespace {

// Reports its own destruction through a flag of the caller's, which must outlive the set.
class TWatchedSet : public TMemDataSet {
public:
    explicit TWatchedSet(bool* AFreed) : FFreed(AFreed) {}
    ~TWatchedSet() override { *FFreed = true; }

private:
    bool* FFreed;
};

} // namespace

TEST(DataSetSource, SharedByOwnersAndFreedWithTheLast)
{
    bool freed = false;
    auto set = std::make_unique<TWatchedSet>(&freed);
    AddStandardFields(*set);
    set->CreateDataSet();
    // The set now belongs to the source object. Both pointers share that object, and with it one
    // cursor and one edit state.
    IDataSetSourcePtr first = TDataSetSource::Create(std::move(set));
    IDataSetSourcePtr second = first;
    first->Insert();
    first->FieldByName(QStringLiteral("C_ID")).SetAsInteger(1);
    first->Post();
    // Inserted before the current row 1, so the order becomes 2, 1. That is why First and Next
    // through one pointer make the other read id 1.
    second->Insert();
    second->Fields()[0]->SetAsInteger(2);
    second->Post();
    first->First();
    EXPECT_TRUE(first->Bof());
    first->Next();
    EXPECT_EQ(second->FieldByName(QStringLiteral("C_ID")).AsInteger(), 1);
    second->Last();
    EXPECT_TRUE(first->Eof());
    first->Prior();
    first->Edit();
    EXPECT_EQ(second->DataSet()->State(), TDataSetState::dsEdit);
    // Prior went from id 1 to id 2, so the row being edited is the one deleted and id 1 remains.
    first->Delete();
    EXPECT_EQ(second->FieldCount(), 9);
    EXPECT_EQ(second->DataSet()->RecordCount(), 1);

    first.reset();
    EXPECT_FALSE(freed);
    second.reset();
    EXPECT_TRUE(freed);
    EXPECT_THROW(TDataSetSource(nullptr), EArgumentException);
}

TEST(DataSetHooks, DroppedRowsLeaveTheStoreAloneAndAreNotFetchedAgain)
{
    auto set = MakeStore(4);
    set->Open();
    set->Next(); // rows held, and rows still behind the store's cursor
    const int fetches = set->Fetches;

    set->DropRows();
    EXPECT_EQ(set->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(set->RecordCount(), 0);
    EXPECT_TRUE(set->Bof());
    EXPECT_TRUE(set->Eof());
    // RecordCount and Eof were just asked for. Had the two unread rows still been due, the count
    // would have had to call FetchRow again.
    EXPECT_EQ(set->Fetches, fetches) << "the rows not yet fetched are dropped too";
    EXPECT_EQ(set->Store.size(), 4u) << "nothing stored is touched";
    EXPECT_TRUE(set->Log.isEmpty());

    // The set goes on writing new rows, and holds only those.
    set->Insert();
    set->FieldByName(QStringLiteral("C_Name")).SetAsString(QStringLiteral("new"));
    // Not while a row is being edited: the edit stays.
    EXPECT_THROW(set->DropRows(), EDatabaseError);
    EXPECT_EQ(set->State(), TDataSetState::dsInsert);
    set->Post();
    EXPECT_EQ(WalkIds(*set), (std::vector<int>{100}));
    set->DropRows();
    EXPECT_EQ(set->RecordCount(), 0);
    // The 4 original rows and the inserted one: the second drop also empties only the set, and the
    // log gets no DELETE.
    EXPECT_EQ(set->Store.size(), 5u);
    EXPECT_EQ(set->Log, QStringList{QStringLiteral("INSERT 100")});
}
