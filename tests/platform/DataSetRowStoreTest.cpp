// The row store under many rows: rows spread over many blocks (and the first
// block's growth), deletes and inserts among them, slots taken again, sorting,
// filtering, locating and bookmarks; and blocks handed from closed sets to new ones.

#include "DataSetFixture.h"
#include "Exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

struct TModelRow {
    int Id;
    QString Name;
    double Amount;
};

QString NameOf(int AId)
{
    return QStringLiteral("N%1").arg(AId, 5, 10, QLatin1Char('0'));
}

// The set's rows, walked from First to Eof, as the model's rows.
std::vector<TModelRow> Walk(TDataSet& ASet)
{
    std::vector<TModelRow> rows;
    TField& id = ASet.FieldByName(QStringLiteral("C_ID"));
    TField& name = ASet.FieldByName(QStringLiteral("C_Name"));
    TField& amount = ASet.FieldByName(QStringLiteral("C_Amount"));
    for (ASet.First(); !ASet.Eof(); ASet.Next())
        rows.push_back({id.AsInteger(), name.AsString(), amount.AsFloat()});
    return rows;
}

void ExpectRows(TDataSet& ASet, const std::vector<TModelRow>& AModel)
{
    std::vector<TModelRow> rows = Walk(ASet);
    ASSERT_EQ(rows.size(), AModel.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].Id, AModel[i].Id) << "row " << i;
        ASSERT_EQ(rows[i].Name, AModel[i].Name) << "row " << i;
        ASSERT_EQ(rows[i].Amount, AModel[i].Amount) << "row " << i;
    }
    // The grid's way, by position, must agree with the cursor's.
    for (size_t i = 0; i < AModel.size(); i += 97)
        ASSERT_EQ(ASet.RecordValue(static_cast<int>(i), 1).toString(), AModel[i].Name) << "row " << i;
}

void AppendModelRow(TDataSet& ASet, std::vector<TModelRow>& AModel, int AId)
{
    ASet.AppendRecord({AId, NameOf(AId), AId * 0.5});
    AModel.push_back({AId, NameOf(AId), AId * 0.5});
}

constexpr int kRows = 1500; // the growing first block and several full blocks

TEST(DataSetRowStore, ManyRowsSurviveDeletesInsertsAndReusedSlots)
{
    auto set = MakeSet();
    std::vector<TModelRow> model;
    set->First();
    TBookmark early;
    TBookmark late;
    for (int id = 1; id <= kRows; ++id) {
        AppendModelRow(*set, model, id);
        if (id == 3)
            early = set->GetBookmark(); // taken while the first block was still growing
    }
    ExpectRows(*set, model);

    // Rows in the order of their slots: Locate reads the blocks in turn; so
    // after the last row went and another took its slot.
    set->Last();
    set->Delete();
    model.pop_back();
    AppendModelRow(*set, model, kRows);
    late = set->GetBookmark();
    for (int id : {1, 16, 17, 256, 257, 1300, kRows}) {
        ASSERT_TRUE(set->Locate(QStringLiteral("C_ID"), id)) << id;
        EXPECT_EQ(set->RecNo(), id);
    }
    EXPECT_FALSE(set->Locate(QStringLiteral("C_ID"), kRows + 1));
    ASSERT_TRUE(set->Locate(QStringLiteral("C_Time"), QVariant()));
    EXPECT_EQ(set->RecNo(), 1);
    // A row inserted before the others ends the slot order.
    set->SetRecNo(10);
    set->Insert();
    set->FieldByName(QStringLiteral("C_ID")).SetAsInteger(90000);
    set->FieldByName(QStringLiteral("C_Name")).SetAsString(NameOf(90000));
    set->FieldByName(QStringLiteral("C_Amount")).SetAsFloat(45000);
    set->Post();
    model.insert(model.begin() + 9, {90000, NameOf(90000), 45000});
    ASSERT_TRUE(set->Locate(QStringLiteral("C_ID"), 1300));
    EXPECT_EQ(set->RecNo(), 1301);
    ASSERT_TRUE(set->Locate(QStringLiteral("C_ID"), 90000));
    EXPECT_EQ(set->RecNo(), 10);

    // Every seventh row goes, the cursor on the row that followed.
    for (size_t i = model.size(); i-- > 0;) {
        if (model[i].Id % 7 != 0)
            continue;
        set->SetRecNo(static_cast<int>(i) + 1);
        const int next = i + 1 < model.size() ? model[i + 1].Id : model[i - 1].Id;
        set->Delete();
        EXPECT_EQ(CurrentId(*set), next);
        model.erase(model.begin() + static_cast<ptrdiff_t>(i));
    }
    ExpectRows(*set, model);

    // Rows inserted in the middle and at the end take the freed slots (and then new ones).
    for (int k = 0; k < 400; ++k) {
        const int id = 100000 + k;
        const size_t at = (static_cast<size_t>(k) * 613) % model.size();
        set->SetRecNo(static_cast<int>(at) + 1);
        set->Insert();
        set->FieldByName(QStringLiteral("C_ID")).SetAsInteger(id);
        set->FieldByName(QStringLiteral("C_Name")).SetAsString(NameOf(id));
        set->FieldByName(QStringLiteral("C_Amount")).SetAsFloat(id * 0.5);
        set->Post();
        EXPECT_EQ(set->RecNo(), static_cast<int>(at) + 1);
        model.insert(model.begin() + static_cast<ptrdiff_t>(at), {id, NameOf(id), id * 0.5});
    }
    for (int k = 0; k < 300; ++k)
        AppendModelRow(*set, model, 200000 + k);
    ExpectRows(*set, model);
    // Null cells of a reused slot: the deleted row's other values are gone.
    ASSERT_TRUE(set->Locate(QStringLiteral("C_ID"), 100000));
    EXPECT_TRUE(set->FieldByName(QStringLiteral("C_Time")).IsNull());
    EXPECT_TRUE(set->FieldByName(QStringLiteral("C_Code")).IsNull());

    // Bookmarks of rows that stayed still lead there; one of a deleted row whose
    // slot was taken again does not.
    set->GotoBookmark(early);
    EXPECT_EQ(CurrentId(*set), 3);
    set->GotoBookmark(late);
    EXPECT_EQ(CurrentId(*set), kRows);
    ASSERT_TRUE(set->Locate(QStringLiteral("C_ID"), 1401));
    TBookmark deleted = set->GetBookmark();
    set->Delete();
    AppendModelRow(*set, model, 300000); // takes the freed slot
    model.erase(std::find_if(model.begin(), model.end(), [](const TModelRow& R) { return R.Id == 1401; }));
    EXPECT_FALSE(set->BookmarkValid(deleted));
    ExpectRows(*set, model);
}

TEST(DataSetRowStore, SortFilterAndLocateOverManyBlocks)
{
    auto set = MakeSet();
    std::vector<TModelRow> model;
    // Ids in a scattered order, so that sorting moves rows across blocks.
    for (int k = 0; k < kRows; ++k)
        AppendModelRow(*set, model, (k * 7919) % 10007);
    std::vector<TModelRow> kept;
    for (size_t k = 0; k < model.size(); ++k) {
        if (k % 5 != 0) {
            kept.push_back(model[k]);
            continue;
        }
        ASSERT_TRUE(set->Locate(QStringLiteral("C_ID"), model[k].Id));
        set->Delete();
    }
    model = kept;

    set->Sort({{QStringLiteral("C_Name"), true}});
    std::stable_sort(model.begin(), model.end(),
                     [](const TModelRow& A, const TModelRow& B) { return A.Name > B.Name; });
    ExpectRows(*set, model);

    // Rows posted later keep the order, wherever their slots lie.
    for (int k = 0; k < 50; ++k)
        AppendModelRow(*set, model, 20000 + k * 3);
    std::stable_sort(model.begin(), model.end(),
                     [](const TModelRow& A, const TModelRow& B) { return A.Name > B.Name; });
    ExpectRows(*set, model);

    set->SetFilter(QStringLiteral("C_Amount >= 2500"));
    set->SetFiltered(true);
    std::vector<TModelRow> visible;
    std::copy_if(model.begin(), model.end(), std::back_inserter(visible),
                 [](const TModelRow& R) { return R.Amount >= 2500; });
    ASSERT_GT(visible.size(), 100u);
    ExpectRows(*set, visible);

    // Locate by one field and by two, for rows at the start, in between and at the end.
    for (size_t i : {size_t(0), visible.size() / 3, visible.size() - 1}) {
        ASSERT_TRUE(set->Locate(QStringLiteral("C_ID"), visible[i].Id));
        EXPECT_EQ(set->RecNo(), static_cast<int>(i) + 1);
        set->First();
        ASSERT_TRUE(set->Locate(QStringLiteral("C_Name;C_Amount"),
                                QVariantList{visible[i].Name.toLower(), visible[i].Amount},
                                TLocateOption::loCaseInsensitive));
        EXPECT_EQ(set->RecNo(), static_cast<int>(i) + 1);
    }
    const auto hidden = std::find_if(model.begin(), model.end(), [](const TModelRow& R) { return R.Amount < 2500; });
    ASSERT_NE(hidden, model.end());
    EXPECT_FALSE(set->Locate(QStringLiteral("C_ID"), hidden->Id));
    set->SetFiltered(false);
    EXPECT_TRUE(set->Locate(QStringLiteral("C_ID"), hidden->Id));
}

// A set that fetches ACount rows, filling only the id: the other cells must
// read Null.
class TIdsDataSet : public TDataSet {
public:
    explicit TIdsDataSet(int ACount) : FCount(ACount) { AddStandardFields(*this); }
    ~TIdsDataSet() override { Close(); }

protected:
    bool FetchRow() override
    {
        for (int id = 1; id <= FCount; ++id)
            AddFetchedRow()[0] = id;
        return false;
    }

private:
    int FCount;
};

int NonNullCellsBesideTheId(TDataSet& ASet)
{
    int count = 0;
    for (ASet.First(); !ASet.Eof(); ASet.Next())
        for (int f = 1; f < ASet.FieldCount(); ++f)
            count += ASet.Fields()[f]->IsNull() ? 0 : 1;
    return count;
}

void FillEveryField(TDataSet& ASet, int ACount)
{
    for (int id = 1; id <= ACount; ++id)
        ASet.AppendRecord({id, NameOf(id), 1.5, 45000.0, true, QByteArray("bytes"), QStringLiteral("memo"),
                           qlonglong(id) * 1000, QStringLiteral("c")});
}

// The blocks of a closed set serve the sets opened after it: they must come back
// holding Null cells only, whatever the earlier set stored.
TEST(DataSetRowStore, BlocksOfClosedSetsComeBackEmpty)
{
    FillEveryField(*MakeSet(), 1000); // destroyed with its rows

    TIdsDataSet ids(1200);
    ids.Open();
    EXPECT_EQ(ids.RecordCount(), 1200);
    EXPECT_EQ(NonNullCellsBesideTheId(ids), 0);

    // The same set, filled by posts, closed and read again.
    FillEveryField(ids, 700);
    ids.Close();
    ids.Open();
    EXPECT_EQ(ids.RecordCount(), 1200);
    EXPECT_EQ(NonNullCellsBesideTheId(ids), 0);
}

// A set that fetches a first row of every field and copies of it, each with
// its own id and time; one copy clears the name. The copies cross many
// blocks, so the store grows while rows are copied.
class TCopiedRowsDataSet : public TDataSet {
public:
    explicit TCopiedRowsDataSet(int ACopies) : FCopies(ACopies) { AddStandardFields(*this); }
    ~TCopiedRowsDataSet() override { Close(); }

protected:
    bool FetchRow() override
    {
        const QVariantList first{1, QStringLiteral("shared name"), 1.5, 45000.0, true, QByteArray("bytes"),
                                 QStringLiteral("memo"), qlonglong(7), QVariant()};
        TRowCells cells = AddFetchedRow();
        for (int f = 0; f < first.size(); ++f)
            cells[f] = first[f];
        const int32_t source = LastFetchedSlot();
        for (int copy = 2; copy <= FCopies + 1; ++copy) {
            const int32_t slot = AddFetchedCopy(source);
            SetFetchedCell(slot, 0, copy);
            SetFetchedCell(slot, 3, 45000 + copy); // an int, converted to the field's type
            if (copy == 3)
                SetFetchedCell(slot, 1, QVariant());
        }
        return false;
    }

private:
    int FCopies;
};

TEST(DataSetRowStore, FetchedCopiesHoldTheSourceRowsCellsAndTheirOwnChanges)
{
    TCopiedRowsDataSet set(600);
    set.Open();
    ASSERT_EQ(set.RecordCount(), 601);
    int row = 0;
    for (set.First(); !set.Eof(); set.Next(), ++row) {
        const int id = set.FieldByName(QStringLiteral("C_ID")).AsInteger();
        ASSERT_EQ(id, row + 1);
        EXPECT_EQ(set.FieldByName(QStringLiteral("C_Time")).AsFloat(), id == 1 ? 45000.0 : 45000.0 + id);
        EXPECT_EQ(set.FieldByName(QStringLiteral("C_Name")).IsNull(), id == 3) << id;
        if (id != 3) {
            EXPECT_EQ(set.FieldByName(QStringLiteral("C_Name")).AsString(), QStringLiteral("shared name"));
        }
        EXPECT_EQ(set.FieldByName(QStringLiteral("C_Data")).Value().toByteArray(), QByteArray("bytes"));
        EXPECT_EQ(set.FieldByName(QStringLiteral("C_Big")).Value().toLongLong(), 7);
        EXPECT_TRUE(set.FieldByName(QStringLiteral("C_Done")).AsBoolean());
        EXPECT_TRUE(set.FieldByName(QStringLiteral("C_Code")).IsNull()) << "a Null cell stays Null in the copies";
    }
    // A copy's text is its own once edited: the first row keeps its name.
    set.Last();
    set.Edit();
    set.FieldByName(QStringLiteral("C_Name")).SetAsString(QStringLiteral("changed"));
    set.Post();
    set.First();
    EXPECT_EQ(set.FieldByName(QStringLiteral("C_Name")).AsString(), QStringLiteral("shared name"));
}

// A set whose rows copy the rows of another set: its fields are the other's
// with the last one's type changed (an integer there, a text here) and one
// field more. Each row of the other set is copied once and the copy's id
// changed; a source without a current row refuses.
class TRowsOfDataSet : public TDataSet {
public:
    explicit TRowsOfDataSet(TDataSet& ASource) : FSource(ASource)
    {
        TFieldDefs& defs = FieldDefs();
        for (int i = 0; i < ASource.FieldDefs().Count(); ++i) {
            const TFieldDef& def = ASource.FieldDefs()[i];
            if (i + 1 == ASource.FieldDefs().Count())
                defs.Add(def.Name(), TFieldType::ftWideString, 20);
            else
                defs.Add(def.Name(), def.DataType(), def.Size(), def.Required());
        }
        defs.Add(QStringLiteral("C_Extra"), TFieldType::ftInteger);
    }
    ~TRowsOfDataSet() override { Close(); }

protected:
    bool FetchRow() override
    {
        for (FSource.First(); !FSource.Eof(); FSource.Next()) {
            const int32_t slot = AddFetchedCopyOf(FSource);
            SetFetchedCell(slot, 0, FSource.Fields()[0]->AsInteger() + 100);
        }
        FSource.Close();
        EXPECT_THROW(AddFetchedCopyOf(FSource), Exception);
        return false;
    }

private:
    TDataSet& FSource;
};

TEST(DataSetRowStore, RowsCopiedFromAnotherSetKeepTheirCellsAndConvertOtherTypes)
{
    auto source = std::make_unique<TMemDataSet>();
    TFieldDefs& defs = source->FieldDefs();
    defs.Add(QStringLiteral("C_ID"), TFieldType::ftInteger, 0, true);
    defs.Add(QStringLiteral("C_Name"), TFieldType::ftString, 50);
    defs.Add(QStringLiteral("C_Time"), TFieldType::ftDateTime);
    defs.Add(QStringLiteral("C_Data"), TFieldType::ftBlob);
    defs.Add(QStringLiteral("C_Count"), TFieldType::ftInteger);
    source->CreateDataSet();
    for (int id = 1; id <= 300; ++id) {
        source->Append();
        source->Fields()[0]->SetValue(id);
        if (id % 2 == 0)
            source->Fields()[1]->SetValue(QStringLiteral("name %1").arg(id));
        source->Fields()[2]->SetValue(45000.25 + id);
        source->Fields()[3]->SetValue(QByteArray("data"));
        if (id != 7)
            source->Fields()[4]->SetValue(id * 2);
        source->Post();
    }

    TRowsOfDataSet copies(*source);
    copies.Open();
    ASSERT_EQ(copies.RecordCount(), 300);
    int id = 0;
    for (copies.First(); !copies.Eof(); copies.Next()) {
        ++id;
        EXPECT_EQ(copies.FieldByName(QStringLiteral("C_ID")).AsInteger(), id + 100);
        EXPECT_EQ(copies.FieldByName(QStringLiteral("C_Name")).IsNull(), id % 2 != 0) << id;
        if (id % 2 == 0) {
            EXPECT_EQ(copies.FieldByName(QStringLiteral("C_Name")).AsString(), QStringLiteral("name %1").arg(id));
        }
        EXPECT_EQ(copies.FieldByName(QStringLiteral("C_Time")).AsFloat(), 45000.25 + id);
        EXPECT_EQ(copies.FieldByName(QStringLiteral("C_Data")).Value().toByteArray(), QByteArray("data"));
        EXPECT_EQ(copies.FieldByName(QStringLiteral("C_Count")).IsNull(), id == 7);
        if (id != 7) {
            EXPECT_EQ(copies.FieldByName(QStringLiteral("C_Count")).AsString(), QString::number(id * 2));
        }
        EXPECT_TRUE(copies.FieldByName(QStringLiteral("C_Extra")).IsNull());
    }
}

// Sorting rows that are in order already keeps them as they are; rows out of
// order are sorted stably (ties keep their order).
TEST(DataSetRowStore, SortOfRowsInOrderAndOutOfOrder)
{
    std::vector<QVariantList> rows;
    for (int i = 1; i <= 300; ++i)
        rows.push_back({i, QStringLiteral("N%1").arg(i / 10, 3, 10, QLatin1Char('0'))});
    auto set = MakeSet(rows);
    set->Sort({{QStringLiteral("C_Name")}});
    std::vector<int> expected(300);
    for (int i = 0; i < 300; ++i)
        expected[static_cast<size_t>(i)] = i + 1;
    EXPECT_EQ(VisibleIds(*set), expected);

    set->Sort({{QStringLiteral("C_Name"), true}});
    const std::vector<int> descending = VisibleIds(*set);
    ASSERT_EQ(descending.size(), 300u);
    EXPECT_EQ(descending.front(), 300);
    // names N029 hold ids 290..299 in their order
    const auto tie = std::find(descending.begin(), descending.end(), 290);
    ASSERT_NE(tie, descending.end());
    EXPECT_EQ(std::vector<int>(tie, tie + 10), (std::vector<int>{290, 291, 292, 293, 294, 295, 296, 297, 298, 299}));
}

} // namespace
