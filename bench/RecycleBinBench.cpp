// bench-libs: views records datafiles dataframework resources foundation platform Firebird::fbclient
//
// Emptying the recycle bin of 100,000 deleted notes, each filed in a group:
// TRecycleBinManager (rights check, one transaction, the kind's DELETE)
// beside the same DELETE run bare on the connection. The data file's
// triggers take the group links in both. Goal: within 1.2x.

#include "BenchInstallation.h"

#include "InfoTypes.h"
#include "RecycleBinManager.h"
#include "qvConnection.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

constexpr int32_t NoteKind = 5;
constexpr int NoteCount = 100000;

// The set-up of the run, made by main.
TBenchInstallation* GEnv = nullptr;

TBenchInstallation& Env()
{
    return *GEnv;
}

TqvConnectionBase* Conn()
{
    return TXoDBFileBase::Sole()->Conn();
}

void OpenFile()
{
    static bool opened = false;
    if (opened)
        return;
    TXoDBFileBase::Sole()->New(Env().File(QStringLiteral("bin.cvqw")), QString());
    opened = true;
}

// 100,000 notes in the bin, each with its group link.
void FillBin()
{
    const int32_t folder = TInfoTypeMgr::Sole()->GetDefaultFolderID(NoteKind);
    TqvTransactionScope trans(*Conn());
    Conn()->ExecuteNonQuery(
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                       "INSERT INTO T_Note (C_ID, C_GUID, C_Private, C_CreationTime, C_LastModificationTime, C_DeletedFlag, "
                       "C_AttachmentFlag, C_Priority, C_Title) VALUES (1000000 + :I, '{' || UUID_TO_CHAR(GEN_UUID()) || '}', %2, CURRENT_TIMESTAMP, "
                       "CURRENT_TIMESTAMP, %3, %2, 2, 'binned'); "
                       "INSERT INTO T_InfoFolder (C_InfoTypeID, C_InfoID, C_FolderID) VALUES (%4, 1000000 + :I, %5); "
                       "I = I + 1; END END")
            .arg(NoteCount)
            .arg(Conn()->BoolToSQL(false), Conn()->BoolToSQL(true))
            .arg(NoteKind)
            .arg(folder));
    trans.Commit();
}

void BM_BareDeletes(benchmark::State& AState)
{
    OpenFile();
    for (auto _ : AState) {
        AState.PauseTiming();
        FillBin();
        AState.ResumeTiming();
        TqvTransactionScope trans(*Conn());
        Conn()->ExecuteNonQuery(QStringLiteral("DELETE FROM T_Note WHERE C_DeletedFlag = %1").arg(Conn()->BoolToSQL(true)));
        trans.Commit();
    }
}
BENCHMARK(BM_BareDeletes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_EmptyDeletedNotes(benchmark::State& AState)
{
    OpenFile();
    for (auto _ : AState) {
        AState.PauseTiming();
        FillBin();
        AState.ResumeTiming();
        TRecycleBinManager::EmptyDeletedInfos(NoteKind);
    }
}
BENCHMARK(BM_EmptyDeletedNotes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchProgram(argc, argv, TBenchApplication::Core, [] {
        TBenchInstallation env(QStringLiteral("RecycleBinBench"));
        GEnv = &env;
        RunBenchmarks();
        GEnv = nullptr;
    });
}
