// bench-libs: dataframework
//
// Domain data sets against the data-set layer doing the same work in the same
// program, over 100,000 in-memory rows:
// - walking every row and reading five typed properties of DomainObject (a
//   text, a second text, an integer, a date-time and a number), against
//   walking the data set and reading the same five fields (TField pointers
//   looked up once, as careful code does);
// - applying 1,000 update notifications (each a changed object of a random
//   row, told through the notification manager) to a live data set, against
//   locating each row by its key and writing the five values into it.
// Run a Release build and compare each *_Domain line with its *_DataSet line.

#include "BenchMain.h"
#include "MemDataSet.h"
#include "qvDataMapperBase.h"
#include "qvDataSchema.h"
#include "qvDomainDataSet.h"
#include "qvDomainNotificationMgr.h"
#include "qvLiveDomainDataSet.h"
#include "qvMapperRegistry.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <random>

namespace {

// The keys of the rows run from 1 to this number, and ChangedObjects draws from the same range.
constexpr int kRows = 100000;
// Objects per round, and also the step between the values of two rounds in ChangedObjects.
constexpr int kNotifications = 1000;

// Each property names its field on every call, while the plain data-set loops hold on to TField
// references. That difference is part of what the pairs measure.
class TBenchItem : public TDomainObject {
    QV_DOMAIN_CLASS(TBenchItem, TDomainObject)
public:
    TBenchItem() = default;
    QString Note() const { return FieldByName(QStringLiteral("C_Note")).AsString(); }
    int32_t Count() const { return GetIntegerFieldValue(QStringLiteral("C_Count")); }
    TDateTime When() const { return GetDateTimeFieldValue(QStringLiteral("C_When")); }
    double Amount() const { return FieldByName(QStringLiteral("C_Amount")).AsFloat(); }
    // Writes all five values from one number, so different numbers never give the same row
    // contents. For 1000 the row gets "renamed 1000", "note 1000", 1000, 47000.0 and 500.0.
    void SetValues(int32_t AIteration)
    {
        SetName(QStringLiteral("renamed %1").arg(AIteration));
        FieldByName(QStringLiteral("C_Note")).SetAsString(QStringLiteral("note %1").arg(AIteration));
        SetIntegerFieldValue(QStringLiteral("C_Count"), AIteration);
        SetDateTimeFieldValue(QStringLiteral("C_When"), 46000.0 + AIteration);
        FieldByName(QStringLiteral("C_Amount")).SetAsFloat(AIteration * 0.5);
    }
};

// Shared by the large set and the one-row holders of the mapper, so an object has the same fields
// in both. AppendRecord passes values in this order.
TFieldDefs ItemDefs()
{
    TFieldDefs defs;
    defs.Add(QStringLiteral("C_ID"), TFieldType::ftInteger);
    defs.Add(QStringLiteral("C_Name"), TFieldType::ftString, 50);
    defs.Add(QStringLiteral("C_Note"), TFieldType::ftWideString, 200);
    defs.Add(QStringLiteral("C_Count"), TFieldType::ftInteger);
    defs.Add(QStringLiteral("C_When"), TFieldType::ftDateTime);
    defs.Add(QStringLiteral("C_Amount"), TFieldType::ftFloat);
    return defs;
}

std::unique_ptr<TMemDataSet> MakeRows()
{
    auto rows = std::make_unique<TMemDataSet>();
    rows->FieldDefs().Assign(ItemDefs());
    rows->CreateDataSet();
    // Row i gets the key i + 1 and a time one minute (1/1440 of a day) after the row before. For i
    // = 1440 that is key 1441, "Note 463", count 40, time 45001.0 and amount 360.0.
    for (int i = 0; i < kRows; ++i)
        rows->AppendRecord({i + 1, QStringLiteral("Name %1").arg(i), QStringLiteral("Note %1").arg(i % 977), i % 100,
                            45000.0 + i / 1440.0, i * 0.25});
    rows->First();
    return rows;
}

// Objects that own a one-row holder of their own, as editors save them.
class TBenchMapper : public TDataMapper {
    QV_DATA_MAPPER_CLASS(TBenchMapper)
public:
    // Builds the row in memory instead of reading one: only the key is given, and SetValues fills
    // in the rest.
    void Get(int32_t AKey, TDomainObject* AObject, bool /*AOnline*/) override
    {
        auto row = std::make_unique<TMemDataSet>();
        row->FieldDefs().Assign(ItemDefs());
        row->CreateDataSet();
        row->AppendRecord({AKey});
        row->First();
        // The row is put into edit mode before it is handed over, so that the setters of the
        // object can write to it. The holder then owns the set.
        row->Edit();
        static_cast<IDataMapperPartner*>(AObject)->SetDataHolder(TDataSetSource::Create(std::move(row)));
    }

protected:
    // Get needs no database, so there is no connection to give.
    TqvConnectionBase* GetConn() override { return nullptr; }
};

class TBenchSchema : public TqvDataSchema {
public:
    // The field prefix must agree with the "C_" names in ItemDefs.
    TBenchSchema()
    {
        SetTableNamePrefix(QStringLiteral("T_"));
        SetFieldNamePrefix(QStringLiteral("C_"));
    }
};

// Registers the schema and ties TBenchItem to its mapper; both must be in place before the first
// object is created.
struct TSetup {
    TSetup()
    {
        TqvDataSchema::RegisterSoleClass<TBenchSchema>();
        TMapperRegistry::RegisterMapperClass(TBenchItem::ClassType(), TBenchMapper::ClassType());
    }
};

// The static local makes the registration happen once, however many benchmarks call this.
// BM_Notify1000_DataSet needs it too, since its changed objects are TBenchItem objects.
void EnsureSetup()
{
    static TSetup setup;
}

// The changed objects of the notifications: random rows, new values.
std::vector<TDomainObjectPtr<TBenchItem>> ChangedObjects(int ASeed)
{
    // The same seed gives the same keys and values, so round n is the same work for both
    // notification benchmarks. A key may be drawn twice in a round; the later object then
    // overwrites the earlier one.
    std::mt19937 random(static_cast<unsigned>(ASeed));
    std::uniform_int_distribution<int> key(1, kRows);
    std::vector<TDomainObjectPtr<TBenchItem>> objects;
    objects.reserve(kNotifications);
    for (int i = 0; i < kNotifications; ++i) {
        objects.push_back(TBenchItem::Create(key(random), false));
        // Round 1 uses the numbers 1000 to 1999 and round 2 goes on from 2000, so no update writes
        // values that a row already holds.
        objects.back()->SetValues(ASeed * kNotifications + i);
    }
    return objects;
}

void BM_Walk100000_Domain(benchmark::State& AState)
{
    EnsureSetup();
    // The set is built before the loop, so only the walk and the property reads are timed.
    TDomainDataSet items(TDataSetSource::Create(MakeRows()), TBenchItem::ClassType(), true);
    for (auto _ : AState) {
        int64_t sum = 0;
        double amount = 0;
        for (items.First(); !items.Eof(); items.Next()) {
            // The unchecked cast relies on the set having been made for TBenchItem::ClassType().
            auto* item = static_cast<TBenchItem*>(items.DomainObject());
            sum += item->Name().size() + item->Note().size() + item->Count();
            amount += item->When() + item->Amount();
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(amount);
    }
}

void BM_Walk100000_DataSet(benchmark::State& AState)
{
    std::unique_ptr<TMemDataSet> rows = MakeRows();
    TMemDataSet* set = rows.get();
    TField& name = set->FieldByName(QStringLiteral("C_Name"));
    TField& note = set->FieldByName(QStringLiteral("C_Note"));
    TField& count = set->FieldByName(QStringLiteral("C_Count"));
    TField& when = set->FieldByName(QStringLiteral("C_When"));
    TField& value = set->FieldByName(QStringLiteral("C_Amount"));
    for (auto _ : AState) {
        int64_t sum = 0;
        double amount = 0;
        // Adds up the same five values as the domain version; the two sums must stay alike for the
        // times to be comparable.
        for (set->First(); !set->Eof(); set->Next()) {
            sum += name.AsString().size() + note.AsString().size() + count.AsInteger();
            amount += when.AsDateTime() + value.AsFloat();
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(amount);
    }
}

void BM_Notify1000_Domain(benchmark::State& AState)
{
    EnsureSetup();
    TDomainDataSetPtr<TLiveDomainDataSet> live(
        new TLiveDomainDataSet(TDataSetSource::Create(MakeRows()), TBenchItem::ClassType(), nullptr, false));
    // The cursor stands in the middle of the set, on row 50,000, when the notifications arrive.
    live->DataSet()->SetRecNo(kRows / 2);
    TDomainNotificationMgr* mgr = TDomainNotificationMgr::Sole(true);
    int seed = 0;
    for (auto _ : AState) {
        AState.PauseTiming();
        // Creating and filling the objects happens with the clock stopped, so only the
        // notifications are measured.
        std::vector<TDomainObjectPtr<TBenchItem>> objects = ChangedObjects(++seed);
        AState.ResumeTiming();
        // The live set is not named here: the updates reach it through the manager, so it has to
        // stay alive for the whole loop.
        for (const auto& object : objects)
            mgr->DomainUpdated(object.get(), nullptr);
    }
}

void BM_Notify1000_DataSet(benchmark::State& AState)
{
    EnsureSetup();
    std::unique_ptr<TMemDataSet> rows = MakeRows();
    TMemDataSet* set = rows.get();
    TField& name = set->FieldByName(QStringLiteral("C_Name"));
    TField& note = set->FieldByName(QStringLiteral("C_Note"));
    TField& count = set->FieldByName(QStringLiteral("C_Count"));
    TField& when = set->FieldByName(QStringLiteral("C_When"));
    TField& value = set->FieldByName(QStringLiteral("C_Amount"));
    const QString keyField = QStringLiteral("C_ID");
    int seed = 0;
    for (auto _ : AState) {
        AState.PauseTiming();
        std::vector<TDomainObjectPtr<TBenchItem>> objects = ChangedObjects(++seed);
        AState.ResumeTiming();
        for (const auto& object : objects) {
            // The keys lie between 1 and kRows, so each one has a row; the check keeps a failed
            // search from writing into whatever row is current.
            if (!set->Locate(keyField, object->Key()))
                continue;
            // Edit and Post enclose the five writes, so each object is stored as one change of the
            // row.
            set->Edit();
            name.SetAsString(object->Name());
            note.SetAsString(object->Note());
            count.SetAsInteger(object->Count());
            when.SetAsDateTime(object->When());
            value.SetAsFloat(object->Amount());
            set->Post();
        }
    }
}

} // namespace

// Each domain version is followed by its plain counterpart, so the two times to compare are
// printed together.
BENCHMARK(BM_Walk100000_Domain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Walk100000_DataSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Notify1000_Domain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Notify1000_DataSet)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBenchProgram(argc, argv, TBenchApplication::Core);
}
