// bench-libs: editors_ui views_ui views shell_ui shell records_ui records datafiles_ui datafiles dataframework_ui dataframework resources foundation_ui foundation platform Firebird::fbclient Qt6::Widgets
//
// Opening a data file with 300 desktop notes shown on the desktop beside
// bare widgets, in the same program, offscreen:
// - BM_ShowNotes_Manager: the notes' manager reads the shown notes, makes a
//   window for each, places every one (none has a place yet) and each window
//   is painted.
// - BM_ShowNotes_ManagerPlaced: the same once every window has its place.
// - BM_ShowNotes_BareWidgets: 300 frameless tool widgets with the same texts,
//   each placed and painted.
// - BM_ShowNotes_BareStored: the least the first arrangement needs: the plain
//   query of the shown notes' texts and places, a bare window for each, placed
//   and painted, and the 300 places stored with one prepared statement in one
//   transaction (the data file writes synchronously, as the program's do).
// Freeing the windows is outside the measure. Run a Release build with
// repetitions, the pair's runs taking turns, and compare the ratio of each
// repetition:
//   --benchmark_filter='Manager/|BareStored' --benchmark_repetitions=7
//   --benchmark_enable_random_interleaving=true
// The aim: the first arrangement (BM_ShowNotes_Manager) within 2x of the bare
// windows (BM_ShowNotes_BareWidgets); BM_ShowNotes_BareStored tells how much
// of it the data file's reads and synchronous writes take.

#include "BenchAnswers.h"
#include "BenchMain.h"
#include "ContactFileBench.h"
#include "DesktopStickyNoteFrm.h"
#include "DesktopStickyNoteManager.h"
#include "StickyNote.h"
#include "qvConnection.h"
#include "qvFIBConnection.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>
#include <QWidget>

namespace {

using namespace contactbench;

constexpr int NoteCount = 300;
QStringList GTexts;

// A frameless window that paints a text on a colour.
class TBareNote : public QWidget {
public:
    explicit TBareNote(const QString& AText) : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint), FText(AText) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(255, 255, 160));
        painter.drawText(rect().adjusted(4, 4, -4, -4), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, FText);
    }

private:
    QString FText;
};

// Takes every stored place back, so the next opening places each window.
void ForgetPlaces()
{
    TXoDBFileBase::Sole()->Conn()->ExecuteNonQueryInTrans(
        QStringLiteral("UPDATE T_UserStickyNote SET C_FormBounds = '%1'")
            .arg(TStickyNoteFormBounds::GetDefaultStickyNoteFormBounds()));
}

void BM_ShowNotes_Manager(benchmark::State& AState)
{
    for (auto _ : AState) {
        AState.PauseTiming();
        ForgetPlaces();
        AState.ResumeTiming();
        auto manager = std::make_unique<TDesktopStickyNoteManager>();
        for (TDesktopStickyNoteForm* form : manager->Forms())
            benchmark::DoNotOptimize(form->grab());
        AState.PauseTiming();
        if (manager->Forms().size() != NoteCount)
            AState.SkipWithError("not every note got a window");
        manager.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AState.ResumeTiming();
    }
}

// The same once every window has its place (no arranging).
void BM_ShowNotes_ManagerPlaced(benchmark::State& AState)
{
    for (auto _ : AState) {
        auto manager = std::make_unique<TDesktopStickyNoteManager>();
        for (TDesktopStickyNoteForm* form : manager->Forms())
            benchmark::DoNotOptimize(form->grab());
        AState.PauseTiming();
        manager.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AState.ResumeTiming();
    }
}

void BM_ShowNotes_BareWidgets(benchmark::State& AState)
{
    for (auto _ : AState) {
        std::vector<std::unique_ptr<TBareNote>> notes;
        int y = 0;
        for (const QString& text : GTexts) {
            auto note = std::make_unique<TBareNote>(text);
            note->setGeometry(1000, y++ % 700, 120, 60);
            note->show();
            benchmark::DoNotOptimize(note->grab());
            notes.push_back(std::move(note));
        }
        AState.PauseTiming();
        notes.clear();
        AState.ResumeTiming();
    }
}

void BM_ShowNotes_BareStored(benchmark::State& AState)
{
    TXoDBFileBase* file = TXoDBFileBase::Sole();
    auto* conn = dynamic_cast<TqvFIBConnection*>(file->Conn());
    const QString defaultBounds = TStickyNoteFormBounds::GetDefaultStickyNoteFormBounds();
    const QString noPosition = QString::number(TStickyNoteFormBounds::NoPosition);
    for (auto _ : AState) {
        AState.PauseTiming();
        ForgetPlaces();
        AState.ResumeTiming();
        struct TRow {
            int32_t ID;
            QString Text;
            QString Bounds;
        };
        std::vector<TRow> rows;
        conn->ExecuteBound(
            QStringLiteral("SELECT C_ID, C_Content, C_FormBounds FROM P_StickyNote WHERE "
                           "C_DeletedFlag = 0 AND C_ShowOnDesktop = 1 AND (C_Private = 0 OR "
                           "C_Modifier = ?)"),
            {file->UserID()}, [&rows](const QVariantList& ARow) {
                rows.push_back({ARow.value(0).toInt(), ARow.value(1).toString(), ARow.value(2).toString()});
            });
        std::vector<std::unique_ptr<TBareNote>> notes;
        int y = 0;
        for (TRow& row : rows) {
            auto note = std::make_unique<TBareNote>(row.Text);
            note->setGeometry(1000, y, 120, 60);
            note->show();
            benchmark::DoNotOptimize(note->grab());
            notes.push_back(std::move(note));
            row.Bounds.replace(noPosition, QString::number(y++ % 700));
        }
        TqvTransactionScope transaction(*conn);
        for (const TRow& row : rows)
            conn->ExecuteBound(
                QStringLiteral(
                    "UPDATE V_UserStickyNote SET C_FormBounds = ? WHERE C_StickyNoteID = ? AND C_UserID = ?"),
                {row.Bounds, row.ID, file->UserID()});
        transaction.Commit();
        AState.PauseTiming();
        if (rows.size() != NoteCount)
            AState.SkipWithError("not every note was read");
        notes.clear();
        AState.ResumeTiming();
    }
}

// The first arrangement stores every place on each run, which leaves old row
// versions for the reads that follow: it runs last.
BENCHMARK(BM_ShowNotes_BareWidgets)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ShowNotes_ManagerPlaced)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ShowNotes_BareStored)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ShowNotes_Manager)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return RunBenchProgram(argc, argv, TBenchApplication::Widgets, [] {
        TBenchMessageAnswers answers(mrNo, true);
        TContactFile file(1);
        for (int i = 0; i < NoteCount; ++i) {
            GTexts << QStringLiteral("Note %1\nBuy milk & bread, call the dentist").arg(i);
            auto note = TStickyNote::Create(NullID, false);
            note->SetContent(GTexts.last());
            note->Save();
        }
        RunBenchmarks();
    });
}
