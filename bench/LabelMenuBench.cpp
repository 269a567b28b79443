// bench-libs: editors_ui views_ui views shell_ui shell records_ui records datafiles_ui datafiles dataframework_ui dataframework resources foundation_ui foundation platform Firebird::fbclient Qt6::Widgets
//
// Setting a label on 1,000 selected tasks given by id through the task label
// menu, beside the same 1,000 loads and saves through the task mapper bare,
// in the same program, on a small data file (made once, see
// ContactFileBench.h). Each run gives every task the other of two labels, so
// every task is changed each time.
// - BM_SetLabel_Menu clicks the label item of a set-label menu (the work runs
//   in the please-wait box, with the rights check per record).
// - BM_SetLabel_Bare loads each task, sets its label and saves it.
// Run a Release build with repetitions and compare the medians of the pair:
// the menu aims to stay within 1.2 times the bare loop.

#include "BenchMain.h"
#include "ContactFileBench.h"
#include "LabelMenuManager.h"
#include "Task.h"
#include "qvBusyFrm.h"
#include "qvDialogAnswers.h"

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>

#include <memory>

namespace {

using namespace contactbench;

constexpr int TaskCount = 1000;
TIntegerDynArray GTaskIDs;

QAction* LabelItem(TLabelMenuManager& AManager, QMenu& AMenu, int32_t AID)
{
    for (QAction* each : AManager.LabelItems(&AMenu))
        if (each->data().toInt() == AID)
            return each;
    return nullptr;
}

void BM_SetLabel_Menu(benchmark::State& AState)
{
    QMenu menu;
    std::unique_ptr<TTaskLabelMenuManager> menus(TTaskLabelMenuManager::CreateForSetLabel(
        {&menu},
        [](bool) {
            TSelectedInfoObjects selected;
            selected.InfoClass = TTask::InfoClass();
            selected.IDs = GTaskIDs;
            return selected;
        },
        false, {}));
    QAction* items[] = {LabelItem(*menus, menu, 3), LabelItem(*menus, menu, 4)};
    int run = 0;
    for (auto _ : AState)
        items[run++ % 2]->trigger();
}

void BM_SetLabel_Bare(benchmark::State& AState)
{
    int run = 0;
    for (auto _ : AState) {
        const int32_t label = run++ % 2 == 0 ? 5 : 6;
        for (int32_t id : GTaskIDs) {
            TDomainObjectPtr<TTask> task = TTask::Create(id, false);
            task->EnsureEditMode();
            task->SetLabelID(label);
            task->Save();
        }
    }
}

BENCHMARK(BM_SetLabel_Bare)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_SetLabel_Menu)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchProgram(argc, argv, TBenchApplication::Widgets, [] {
        // the please-wait box runs its work at once
        TqvFunctionDialogAnswerer answerer;
        answerer.OnModalForm = [](QDialog& AForm, TModalResult&) {
            if (auto* busy = qobject_cast<TqvBusyForm*>(&AForm))
                busy->tmr()->setInterval(0);
            return false;
        };
        answerer.OnMessageBox = [](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
            std::fprintf(stderr, "message: %s\n", qPrintable(ARequest.Text));
            AResult = mrNo;
            return true;
        };
        TqvScopedDialogAnswerer answers(&answerer);
        TContactFile file(1);
        for (int i = 0; i < TaskCount; ++i) {
            TDomainObjectPtr<TTask> task = TTask::Create(NullID, false);
            task->EnsureEditMode();
            task->SetContent(QStringLiteral("Task %1").arg(i));
            task->Save();
            GTaskIDs << task->Key();
        }
        RunBenchmarks();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
}
