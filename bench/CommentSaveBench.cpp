// bench-libs: editors_ui views_ui views shell_ui shell records_ui records datafiles_ui datafiles dataframework_ui dataframework resources foundation_ui foundation platform Firebird::fbclient Qt6::Widgets
//
// A task with a formatted comment of about 27,000 characters (headings, bold,
// italic and coloured runs, bullet lists, links and a table), opened in the
// task editor on a small data file (made once, see ContactFileBench.h),
// edited as the user does and saved, the row written to the file each time:
// - BM_TypedIntoTheComment_TaskEditor: a key typed at the end of the comment
//   on the first page (a letter, or the letter of the run before taken back
//   with Backspace), then Save, then the window closed.
// - BM_NothingTypedIntoTheComment_TaskEditor: the same with the key typed
//   at the end of the subject instead, so the row is saved and the comment
//   is left as it was read: the save the comment's is weighed against.
// - BM_Opened_TaskEditor: the window opened and closed, nothing typed and
//   nothing saved, for scale.
// Run a Release build with repetitions, interleaved, and compare the medians
// of the first pair: the comment's save within 1.1 times the other.

#include "BenchAnswers.h"
#include "BenchMain.h"
#include "ContactFileBench.h"
#include "EditInfoBaseFrm.h"
#include "EditTaskFrm.h"
#include "EditorsUIRegistration.h"
#include "InfoTypes.h"
#include "Task.h"
#include "qvCompressedField.h"
#include "qvDBRichViewEdit.h"
#include "qvDBRichViewEditFrm.h"
#include "qvRichViewUtils.h"

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include <stdexcept>

namespace {

using namespace contactbench;

int32_t GTaskID = NullID;

// The comment: a document of the editor's stored form, about 27,000 characters.
QByteArray FormattedComment()
{
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat plain;
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat italic;
    italic.setFontItalic(true);
    QTextCharFormat coloured;
    coloured.setForeground(QColor(0x20, 0x60, 0xa0));
    QTextCharFormat heading;
    heading.setFontWeight(QFont::Bold);
    heading.setFontPointSize(14);
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref(QStringLiteral("https://example.com/minutes"));
    link.setFontUnderline(true);
    int section = 0;
    while (document.characterCount() < 27000) {
        ++section;
        cursor.insertText(QStringLiteral("Section %1: the harbour works").arg(section), heading);
        cursor.insertBlock();
        for (int paragraph = 0; paragraph < 4; ++paragraph) {
            cursor.insertText(QStringLiteral("The crane on berth %1 was ").arg(paragraph + 1), plain);
            cursor.insertText(QStringLiteral("checked and signed off"), bold);
            cursor.insertText(QStringLiteral(" after the morning shift; the report of "), plain);
            cursor.insertText(QStringLiteral("the inspector"), italic);
            cursor.insertText(QStringLiteral(" lists the parts to order, and "), plain);
            cursor.insertText(QStringLiteral("the minutes"), link);
            cursor.insertText(QStringLiteral(" say who "), plain);
            cursor.insertText(QStringLiteral("orders them by Friday."), coloured);
            cursor.insertBlock();
        }
        QTextListFormat bullets;
        bullets.setStyle(QTextListFormat::ListDisc);
        cursor.insertList(bullets);
        for (int item = 0; item < 3; ++item) {
            cursor.insertText(QStringLiteral("Point %1 of section %2: parts, people and dates.").arg(item + 1).arg(section),
                              plain);
            cursor.insertBlock();
        }
        cursor.setBlockFormat(QTextBlockFormat());
        if (section % 4 == 0) {
            QTextTable* table = cursor.insertTable(3, 3);
            for (int row = 0; row < 3; ++row)
                for (int column = 0; column < 3; ++column)
                    table->cellAt(row, column)
                        .firstCursorPosition()
                        .insertText(QStringLiteral("Berth %1, shift %2").arg(row + 1).arg(column + 1));
            cursor = table->lastCursorPosition();
            cursor.movePosition(QTextCursor::NextBlock);
        }
    }
    return TRichViewUtils::SaveDocument(document);
}

// A key as the user presses it on the focused control.
void Press(QWidget* AControl, Qt::Key AKey, Qt::KeyboardModifiers AModifiers = Qt::NoModifier,
           const QString& AText = QString())
{
    QKeyEvent press(QEvent::KeyPress, AKey, AModifiers, AText);
    QApplication::sendEvent(AControl, &press);
    QKeyEvent release(QEvent::KeyRelease, AKey, AModifiers, AText);
    QApplication::sendEvent(AControl, &release);
}

TEditTaskForm* OpenTask()
{
    auto* form = static_cast<TEditTaskForm*>(
        TEditInfoBaseForm::Execute(TEditInfoRequest::ForEdit(TTask::InfoClass(), GTaskID)));
    if (!form)
        throw std::runtime_error("the task's editor did not open");
    QApplication::processEvents();
    return form;
}

// A letter at the end of the box, or the one typed the run before taken back.
void TypeAtTheEnd(QWidget* ABox, bool ATakeBack)
{
    ABox->setFocus();
    Press(ABox, Qt::Key_End, Qt::ControlModifier);
    if (ATakeBack)
        Press(ABox, Qt::Key_Backspace);
    else
        Press(ABox, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
}

void TypeAndSave(benchmark::State& AState, QWidget* (*ABox)(TEditTaskForm*))
{
    OpenTask()->close();
    bool takeBack = false;
    for (auto _ : AState) {
        TEditTaskForm* form = OpenTask();
        TypeAtTheEnd(ABox(form), takeBack);
        takeBack = !takeBack;
        if (!form->SaveInfo())
            AState.SkipWithError("the task was not saved");
        // the window comes back from the pool with the focus where it was
        // left: on the subject for both, so that both open alike
        form->edtContent()->setFocus();
        form->close();
    }
}

void BM_TypedIntoTheComment_TaskEditor(benchmark::State& AState)
{
    TypeAndSave(AState, [](TEditTaskForm* AForm) -> QWidget* { return AForm->edtComment1()->GetRichView(); });
}

void BM_NothingTypedIntoTheComment_TaskEditor(benchmark::State& AState)
{
    TypeAndSave(AState, [](TEditTaskForm* AForm) -> QWidget* { return AForm->edtContent(); });
}

void BM_Opened_TaskEditor(benchmark::State& AState)
{
    OpenTask()->close();
    for (auto _ : AState) {
        TEditTaskForm* form = OpenTask();
        benchmark::DoNotOptimize(form);
        form->close();
    }
}

BENCHMARK(BM_TypedIntoTheComment_TaskEditor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NothingTypedIntoTheComment_TaskEditor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Opened_TaskEditor)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return RunBenchProgram(argc, argv, TBenchApplication::Widgets, [] {
        TBenchMessageAnswers answers(mrNo, true);
        TContactFile file(10);
        TDomainObjectPtr<> object = TTask::ClassType()->Create(NullID, false);
        auto* task = static_cast<TTask*>(object.get());
        task->EnsureEditMode();
        task->SetName(QStringLiteral("Harbour works"));
        task->Folders()->Clear();
        task->Folders()->Add(TIntegerDynArray{TInfoTypeMgr::Sole()->GetDefaultFolderID(TTask::InfoClass()->InfoTypeID())});
        TCompressedField::LoadFromBytes(*task->GetCommentField(), FormattedComment());
        task->Save();
        GTaskID = task->Key();
        object.reset();
        RegisterEditorsUIUnits();
        RunBenchmarks();
        UnregisterEditorsUIUnits();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
}
