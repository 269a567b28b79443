// bench-libs: views_ui views dataframework_ui records datafiles dataframework resources foundation platform
// Firebird::fbclient Qt6::Widgets
//
// The task page's state command on 1,000 selected tasks of a data file (one
// task saved through the record model and copied row by row by the
// database), beside a bare reference in the same program:
// - BM_TaskState_Page selects every row of the task page's tree list and runs
//   SetState,
//   alternating between "In Progress" and "Not Started" so that every
//   iteration changes every task (each one checked, posted and saved, the
//   views frozen, the busy window shown);
// - BM_TaskState_Bare loads each of the same tasks through the task mapper,
//   sets the same state and saves it.
// Run a Release build with repetitions and compare the medians: the page is
// meant to stay within 1.3 times the bare work. The program runs offscreen
// unless QT_QPA_PLATFORM says otherwise.

#include "BenchInstallation.h"
#include "BenchAnswers.h"
#include "BenchMain.h"
#include "InfoTypes.h"
#include "InfoViewBaseFrm.h"
#include "Task.h"
#include "TaskViewFrm.h"
#include "ViewsUIRegistration.h"
#include "XoDBFileBase.h"
#include "qvConnection.h"
#include "qvCxGrid.h"
#include "qvDBTreeList.h"

#include <benchmark/benchmark.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

constexpr int kTasks = 1000;

class TTaskFile {
public:
    TTaskFile()
    {
        QElapsedTimer timer;
        timer.start();
        Make();
        std::fprintf(stderr, "%d tasks made in %lld ms\n", kTasks, static_cast<long long>(timer.elapsed()));
    }
    TTaskFile(const TTaskFile&) = delete;
    TTaskFile& operator=(const TTaskFile&) = delete;

    int32_t GroupID() const { return FGroupID; }
    const TIntegerDynArray& Keys() const { return FKeys; }

private:
    TBenchInstallation FInstallation{QStringLiteral("TaskStateBench")};
    void Make()
    {
        TXoDBFileBase* dbFile = TXoDBFileBase::Sole();
        dbFile->New(FInstallation.File(QStringLiteral("Tasks.cvqw")), QString());
        FGroupID = TInfoTypeMgr::Sole()->GetDefaultFolderID(TTask::InfoClass()->InfoTypeID());
        TDomainObjectPtr<> object = TTask::ClassType()->Create(NullID, false);
        auto* task = static_cast<TTask*>(object.get());
        task->EnsureEditMode();
        task->SetName(QStringLiteral("Task"));
        task->Folders()->Clear();
        task->Folders()->Add(TIntegerDynArray{FGroupID});
        task->Save();
        const int32_t model = task->Key();
        TqvConnectionBase* conn = dbFile->Conn();
        IDataSetSourcePtr row =
            conn->ExecuteQuery(QStringLiteral("SELECT * FROM T_Task WHERE C_ID = %1").arg(model), TqvDataSetType::dstReader);
        QStringList columns;
        QStringList values;
        for (int i = 0; i < row->DataSet()->FieldCount(); ++i) {
            const QString name = row->DataSet()->Fields()[i]->FieldName();
            QString value = name;
            if (name.compare(QLatin1String("C_ID"), Qt::CaseInsensitive) == 0)
                value = QStringLiteral(":id");
            else if (name.compare(QLatin1String("C_GUID"), Qt::CaseInsensitive) == 0)
                value = QStringLiteral("'{' || UUID_TO_CHAR(GEN_UUID()) || '}'");
            else if (name.compare(QLatin1String("C_Subject"), Qt::CaseInsensitive) == 0)
                value = QStringLiteral("C_Subject || ' ' || :i");
            else if (name.compare(QLatin1String("C_Order"), Qt::CaseInsensitive) == 0)
                value = QStringLiteral(":i");
            columns << name;
            values << value;
        }
        row.reset();
        TqvTransactionScope transaction(*conn);
        conn->ExecuteNonQuery(QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 1; DECLARE id INTEGER; "
                                             "BEGIN WHILE (i < %1) DO BEGIN id = GEN_ID(G_Task_ID, 1); "
                                             "INSERT INTO T_Task (%2) SELECT %3 FROM T_Task WHERE C_ID = %4; "
                                             "INSERT INTO T_InfoFolder (C_InfoTypeID, C_InfoID, C_FolderID) "
                                             "VALUES (%5, :id, %6); i = i + 1; END END")
                                  .arg(kTasks)
                                  .arg(columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")))
                                  .arg(model)
                                  .arg(TTask::InfoClass()->InfoTypeID())
                                  .arg(FGroupID));
        transaction.Commit();
        IDataSetSourcePtr keys =
            conn->ExecuteQuery(QStringLiteral("SELECT C_ID FROM T_Task ORDER BY C_ID"), TqvDataSetType::dstOffline);
        for (keys->First(); !keys->Eof(); keys->Next())
            FKeys << keys->FieldByName(QStringLiteral("C_ID")).AsInteger();
    }

    int32_t FGroupID = NullID;
    TIntegerDynArray FKeys;
};

TTaskFile* GFile = nullptr;

void Settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void BM_TaskState_Page(benchmark::State& AState)
{
    TInfoViewFormClass pageClass = TInfoViewBaseForm::GetInfoViewForm(TTask::InfoClass());
    std::unique_ptr<TTaskViewForm> page(dynamic_cast<TTaskViewForm*>(pageClass->Create(nullptr)));
    if (!page) {
        AState.SkipWithError("no task page");
        return;
    }
    page->SetInfoTypeID(TTask::InfoClass()->InfoTypeID());
    page->resize(1280, 900);
    page->show();
    page->ShowInfos(GFile->GroupID());
    Settle();
    // the tree list holds every row (the table fetches as it scrolls)
    page->SetViewType(TGridViewType::gvtTree);
    Settle();
    page->GetTreeList()->selectAll();
    Settle();
    if (page->GetSelectedRecordCount() != kTasks)
        AState.SkipWithError("not every task is selected");
    bool inProgress = true;
    for (auto _ : AState) {
        page->SetState(inProgress ? TTaskState::tsInProgress : TTaskState::tsNotStarted);
        inProgress = !inProgress;
    }
    Settle();
}

void BM_TaskState_Bare(benchmark::State& AState)
{
    bool inProgress = true;
    for (auto _ : AState) {
        const TTaskState state = inProgress ? TTaskState::tsInProgress : TTaskState::tsNotStarted;
        for (int32_t key : GFile->Keys()) {
            TDomainObjectPtr<> object = TTask::ClassType()->Create(key, false);
            auto* task = static_cast<TTask*>(object.get());
            task->EnsureEditMode();
            task->SetState(state);
            task->Save();
        }
        inProgress = !inProgress;
    }
}

BENCHMARK(BM_TaskState_Page)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_TaskState_Bare)->Unit(benchmark::kMillisecond)->Iterations(4);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchProgram(argc, argv, TBenchApplication::Widgets, [] {
        TBenchMessageAnswers answers(mrOk);
        TTaskFile file;
        GFile = &file;
        RegisterViewUIUnits();
        RunBenchmarks();
        GFile = nullptr;
    });
}
