// bench-libs: editors_ui views_ui views shell_ui shell records_ui records datafiles_ui datafiles dataframework_ui dataframework resources foundation_ui foundation platform Firebird::fbclient Qt6::Widgets
//
// The Activities list of a contact linked to 5,000 records of several kinds
// beside a bare query of the same link rows and titles, in the same program:
// - BM_ContactActions_AllItems makes the contact's linked-records frame, which
//   reads every kind's linked records through a join on the link table, makes
//   one list item each and sorts the list.
// - BM_ContactActions_BareQuery runs the same joins and reads ids and titles
//   into a vector.
// Run a Release build with repetitions and compare the medians of the pair.

#include "../tests/editors/ui/ContactLinksSupport.h"
#include "BenchAnswers.h"
#include "BenchMain.h"
#include "ContactActionsFram.h"
#include "ContactFileBench.h"
#include "EditorsUIRegistration.h"
#include "InfoTypes.h"
#include "XoDataGateway.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>
#include <vector>

namespace {

using namespace contactbench;

constexpr int LinkedRecords = 5000;
int32_t GContactID = NullID;
QList<TInfoClass> GKinds;

void BM_ContactActions_AllItems(benchmark::State& AState)
{
    for (auto _ : AState) {
        std::unique_ptr<TContactActionsFrame> frame(
            TqvBaseFrame::Create<TContactActionsFrame>(nullptr, nullptr, GContactID));
        benchmark::DoNotOptimize(frame->lvList());
    }
}

void BM_ContactActions_BareQuery(benchmark::State& AState)
{
    TqvConnectionBase* conn = TXoDataGateway::GetConn();
    for (auto _ : AState) {
        std::vector<std::pair<int32_t, QString>> rows;
        for (TInfoClass infoClass : GKinds) {
            IDataSetSourcePtr source = conn->ExecuteReader(
                QStringLiteral("SELECT i.C_ID, i.%1 FROM T_InfoContact ic JOIN %2 i ON i.C_ID = ic.C_InfoID "
                               "WHERE ic.C_ContactID = %3 AND ic.C_InfoTypeID = %4 AND i.C_DeletedFlag = %5")
                    .arg(infoClass->GetNameFieldName(), infoClass->GetTableName())
                    .arg(GContactID)
                    .arg(infoClass->InfoTypeID())
                    .arg(conn->BoolToSQL(false)));
            TDataSet* set = source->DataSet();
            for (set->First(); !set->Eof(); set->Next())
                rows.emplace_back(set->Fields()[0]->AsInteger(), set->Fields()[1]->AsString());
        }
        benchmark::DoNotOptimize(rows.data());
    }
}

BENCHMARK(BM_ContactActions_AllItems)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ContactActions_BareQuery)->Unit(benchmark::kMillisecond)->UseRealTime();

// A model record of the kind, saved; NullID when the kind needs more than a title.
int32_t NewModel(TInfoClass AInfoClass)
{
    try {
        TDomainObjectPtr<> object = AInfoClass->DomainClass()->Create(NullID, false);
        auto* record = static_cast<TInfoObject*>(object.get());
        record->EnsureEditMode();
        record->FieldByName(AInfoClass->GetNameFieldName()).SetAsString(AInfoClass->InfoTypeName());
        record->Save();
        return record->Key();
    } catch (const std::exception& AError) {
        std::fprintf(stderr, "no model of %s: %s\n", qPrintable(AInfoClass->ClassName()), AError.what());
        return NullID;
    }
}

} // namespace

int main(int argc, char** argv)
{
    return RunBenchProgram(argc, argv, TBenchApplication::Widgets, [] {
        TBenchMessageAnswers answers(mrNo, true);
        TContactFile file(10);
        RegisterEditorsUIUnits();
        TDomainObjectPtr<TContact> contact = TContact::Create(NullID, false);
        contact->EnsureEditMode();
        contact->SetFullName(QStringLiteral("Hub"));
        contact->Save();
        GContactID = contact->Key();
        contact.reset();
        QList<std::pair<TInfoClass, int32_t>> models;
        for (const QString& className : TContactActionsFrame::ChooserClassNames()) {
            TInfoClass infoClass = TInfoTypeMgr::GetInfoClass(TInfoClassInfo::InfoTypeIDOfClassName(className));
            const int32_t model = infoClass ? NewModel(infoClass) : NullID;
            if (model != NullID)
                models.append({infoClass, model});
        }
        for (int i = 0; i < models.size(); ++i) {
            const int count = LinkedRecords / models.size() + (i < LinkedRecords % models.size() ? 1 : 0);
            CopyLinkedRecords(*TXoDataGateway::GetConn(), models[i].first, models[i].second, GContactID, count);
            GKinds.append(models[i].first);
        }
        std::fprintf(stderr, "%d records of %d kinds linked\n", LinkedRecords, static_cast<int>(models.size()));
        RunBenchmarks();
        UnregisterEditorsUIUnits();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
}
