// bench-libs: editors_ui views_ui views shell_ui shell records_ui records datafiles_ui datafiles dataframework_ui dataframework resources foundation_ui foundation platform Firebird::fbclient Qt6::Widgets
//
// Opening a stored note in a record editor beside loading the same record
// bare, in the same program, on a small data file (made once, see
// ContactFileBench.h):
// - BM_OpenNote_PooledEditor opens the note through the editors' entry point
//   in a pooled editor (the record loaded, bound to the editor's name box,
//   the window shown offscreen) and closes it again, which pools the window.
// - BM_OpenNote_Bare loads the same note as a domain object and frees it.
// - BM_OpenContact_PooledEditor opens a stored contact of the file in the
//   program's own contact editor (every page's boxes, the comment's rich
//   text) from the pool and closes it again; closing posts what every box of
//   the window holds, and finds nothing to save.
// - BM_OpenContact_Bare loads the same contact as a domain object.
// Run a Release build with repetitions and compare the medians of the pair.

#include "BenchAnswers.h"
#include "BenchMain.h"
#include "ContactFileBench.h"
#include "EditInfoBaseFrm.h"
#include "EditorsUIRegistration.h"
#include "Contact.h"
#include "Note.h"
#include "qvDateEdit.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>

namespace {

using namespace contactbench;

// A line edit that shows a field of the editor's record.
class TNameBox : public QLineEdit {
public:
    TNameBox(QWidget* AParent, TDataSource* ASource, const QString& AFieldName) : QLineEdit(AParent)
    {
        FLink.SetFieldName(AFieldName);
        FLink.OnDataChange = [this] {
            TField* field = FLink.Field();
            setText(field ? field->AsString() : QString());
        };
        FLink.SetDataSource(ASource);
    }
    ~TNameBox() override { FLink.OnDataChange = nullptr; }

private:
    TqvFieldDataLink FLink;
};

class TNoteEditor : public TEditInfoBaseForm {
public:
    TNoteEditor() { new TNameBox(ClientArea(), &DataSource(), TNote::ClassType()->GetNameFieldName()); }
    TInfoClass GetInfoClass() const override { return TNote::InfoClass(); }
};

int32_t GNoteID = NullID;
int32_t GContactID = NullID;

// Opens the record's editor and closes it again, in each run; the first
// open makes the window, the runs reuse it from the pool.
void OpenPooledEditor(benchmark::State& AState, TInfoClass AKind, int32_t AID)
{
    TEditInfoBaseForm::Execute(TEditInfoRequest::ForEdit(AKind, AID))->close();
    for (auto _ : AState) {
        TEditInfoBaseForm* form = TEditInfoBaseForm::Execute(TEditInfoRequest::ForEdit(AKind, AID));
        QApplication::processEvents();
        benchmark::DoNotOptimize(form);
        form->close();
    }
}

void BM_OpenNote_PooledEditor(benchmark::State& AState)
{
    OpenPooledEditor(AState, TNote::InfoClass(), GNoteID);
}

void BM_OpenNote_Bare(benchmark::State& AState)
{
    for (auto _ : AState) {
        TDomainObjectPtr<> note = TNote::ClassType()->Create(GNoteID, true);
        benchmark::DoNotOptimize(note->Name());
    }
}

void BM_OpenContact_PooledEditor(benchmark::State& AState)
{
    OpenPooledEditor(AState, TContact::InfoClass(), GContactID);
}

void BM_OpenContact_Bare(benchmark::State& AState)
{
    for (auto _ : AState) {
        TDomainObjectPtr<> contact = TContact::ClassType()->Create(GContactID, true);
        benchmark::DoNotOptimize(contact->Name());
    }
}

BENCHMARK(BM_OpenNote_PooledEditor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenNote_Bare)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenContact_PooledEditor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenContact_Bare)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return RunBenchProgram(argc, argv, TBenchApplication::Widgets, [] {
        TBenchMessageAnswers answers(mrNo, true);
        TContactFile file(10);
        TDomainObjectPtr<> note = TNote::ClassType()->Create(NullID, false);
        note->EnsureEditMode();
        note->SetName(QStringLiteral("A stored note"));
        note->Save();
        GNoteID = note->Key();
        note.reset();
        TqvConnectionBase* conn = TXoDBFileBase::Sole()->Conn();
        IDataSetSourcePtr keys = conn->ExecuteQuery(QStringLiteral("SELECT FIRST 1 C_ID FROM T_Contact ORDER BY C_ID"),
                                                    TqvDataSetType::dstReader);
        keys->First();
        GContactID = keys->Fields()[0]->AsInteger();
        RegisterEditorsUIUnits();
        TEditInfoBaseForm::RegisterEditInfoForm(TNote::InfoClass(), [] { return MakeEditInfoForm<TNoteEditor>(); });
        RunBenchmarks();
        TEditInfoBaseForm::UnRegisterEditInfoForm(TNote::InfoClass());
        UnregisterEditorsUIUnits();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
}
