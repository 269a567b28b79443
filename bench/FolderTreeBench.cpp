// bench-libs: views_ui views dataframework_ui records datafiles dataframework resources foundation platform
// Firebird::fbclient Qt6::Widgets
//
// The contacts' group navigator over a data file with 2,000 nested contact
// groups (group n below group n / 2, so the tree is eleven levels deep; made
// once by the database in one EXECUTE BLOCK), beside a bare reference in the
// same program:
// - BM_FolderTree_Navigator sets the kind of a record navigator, which reads
//   the groups, places them, fills its group tree, expands it and restores the
//   remembered selection;
// - BM_FolderTree_Bare runs the gateway's folder statement of the kind
//   through the connection and keeps every row (key, parent, name, flags) in
//   a std::vector.
// Run a Release build with repetitions and compare the medians: the
// navigator is meant to stay within twice the bare work. The program runs
// offscreen unless QT_QPA_PLATFORM says otherwise.

#include "AppInfo.h"
#include "BenchInstallation.h"
#include "BenchAnswers.h"
#include "BenchMain.h"
#include "Contact.h"
#include "DataSet.h"
#include "InfoNavigatorFram.h"
#include "InfoTypes.h"
#include "Options.h"
#include "RecordsRegistration.h"
#include "ViewsRegistration.h"
#include "ViewsUIRegistration.h"
#include "XoDBFileBase.h"
#include "XoDataFilesRegistration.h"
#include "qvConnection.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTreeWidgetItemIterator>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kGroups = 2000;

class TFolderFile {
public:
    TFolderFile()
    {
        QElapsedTimer timer;
        timer.start();
        TXoDBFileBase* dbFile = TXoDBFileBase::Sole();
        dbFile->New(FInstallation.File(QStringLiteral("Groups.cvqw")), QString());
        TqvConnectionBase* conn = dbFile->Conn();
        TqvTransactionScope transaction(*conn);
        conn->ExecuteNonQuery(
            QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 1; DECLARE id INTEGER; DECLARE first INTEGER; "
                           "BEGIN WHILE (i <= %1) DO BEGIN id = GEN_ID(G_Folder_ID, 1); "
                           "IF (i = 1) THEN first = id; "
                           "INSERT INTO T_Folder (C_ID, C_CreationTime, C_LastModificationTime, C_GUID, "
                           "C_ParentID, C_InfoTypeID, C_Order, C_Name, C_IsDefault) VALUES (:id, CURRENT_TIMESTAMP, "
                           "CURRENT_TIMESTAMP, '{' || UUID_TO_CHAR(GEN_UUID()) || '}', "
                           "IIF(:i = 1, NULL, :first + :i / 2 - 1), %2, :id, 'Group ' || :i, 0); "
                           "i = i + 1; END END")
                .arg(kGroups)
                .arg(TContact::InfoClass()->InfoTypeID()));
        transaction.Commit();
        std::fprintf(stderr, "%d groups made in %lld ms\n", kGroups, static_cast<long long>(timer.elapsed()));
    }

private:
    TBenchInstallation FInstallation{QStringLiteral("FolderTreeBench")};
};

void BM_FolderTree_Navigator(benchmark::State& AState)
{
    const int32_t kind = TContact::InfoClass()->InfoTypeID();
    int nodes = 0;
    for (auto _ : AState) {
        AState.PauseTiming();
        std::unique_ptr<TInfoNavigatorFrame> navigator(TqvBaseFrame::Create<TInfoNavigatorFrame>(nullptr));
        navigator->resize(240, 800);
        AState.ResumeTiming();
        navigator->SetInfoTypeID(kind);
        AState.PauseTiming();
        nodes = 0;
        for (QTreeWidgetItemIterator it(navigator->tvInfoFolder()); *it; ++it)
            ++nodes;
        navigator.reset();
        AState.ResumeTiming();
    }
    if (nodes != kGroups + 1)
        AState.SkipWithError("the tree does not hold every group");
    AState.counters["nodes"] = nodes;
}

struct TRow {
    int32_t ID;
    int32_t ParentID;
    bool IsDefault;
    bool Visible;
    QString Name;
};

void BM_FolderTree_Bare(benchmark::State& AState)
{
    const QString sql = QStringLiteral("SELECT C_ID, C_ParentID, C_IsDefault, C_Visible, C_Name FROM T_Folder "
                                       "WHERE C_InfoTypeID = %1 ORDER BY C_IsDefault, C_Order")
                            .arg(TContact::InfoClass()->InfoTypeID());
    size_t count = 0;
    for (auto _ : AState) {
        std::vector<TRow> rows;
        IDataSetSourcePtr source = TXoDBFileBase::Sole()->Conn()->ExecuteQuery(sql, TqvDataSetType::dstReader);
        TDataSet* set = source->DataSet();
        for (set->First(); !set->Eof(); set->Next())
            rows.push_back({set->Fields()[0]->AsInteger(), set->Fields()[1]->AsInteger(),
                            set->Fields()[2]->AsInteger() != 0, set->Fields()[3]->AsInteger() != 0,
                            set->Fields()[4]->AsString()});
        count = rows.size();
        benchmark::DoNotOptimize(rows.data());
    }
    AState.counters["rows"] = static_cast<double>(count);
}

BENCHMARK(BM_FolderTree_Navigator)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FolderTree_Bare)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchProgram(argc, argv, TBenchApplication::Widgets, [] {
        TBenchMessageAnswers answers(mrOk);
        TFolderFile file;
        RegisterViewUIUnits();
        RunBenchmarks();
    });
}
