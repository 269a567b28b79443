// bench-libs: views_ui foundation_ui foundation platform Qt6::Widgets
//
// A 300-page document (a 3 x 3 table on every page, 50 pictures) read and
// written through the rich-text editor's stored form, beside the bare Qt
// calls with zlib in the same program:
// - BM_Load_Editor: TCompressedField::Decompress, then TRichViewUtils::
//   LoadDocument into the editor control's own document.
// - BM_Load_Bare: qUncompress, then QTextDocument::setHtml on a document of
//   its own.
// - BM_Load_BareTextEdit: the same into a QTextEdit's document, which lays
//   its text out as the editor's does.
// - BM_Store_Editor: TRichViewUtils::SaveDocument from the editor control's
//   document, then TCompressedField::Compress.
// - BM_Store_Bare: QTextDocument::toHtml, UTF-8, then qCompress.
// The goal is the editor within 1.5 times the bare calls.

#include "BenchMain.h"
#include "qvCompressedField.h"
#include "qvDBRichViewEditFrm.h"
#include "qvGraphicsNormalizer.h"
#include "qvRichViewUtils.h"

#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

std::unique_ptr<TDBRichViewEditDx> GEditor;
QByteArray GStored;     // the editor's stored form, compressed
QByteArray GBareStored; // the bare HTML, compressed

void BuildDocument(TDBRichViewEditDx& AEditor)
{
    QTextCursor cursor(AEditor.document());
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat plain;
    int pictures = 0;
    for (int page = 0; page < 300; ++page) {
        cursor.insertText(QStringLiteral("Page %1").arg(page + 1), bold);
        cursor.insertBlock();
        for (int line = 0; line < 36; ++line) {
            cursor.insertText(QStringLiteral("Line %1 of page %2: the quick brown fox jumps over the lazy dog. ")
                                  .arg(line)
                                  .arg(page),
                              plain);
            cursor.insertBlock();
        }
        QTextTable* table = cursor.insertTable(3, 3);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                table->cellAt(r, c).firstCursorPosition().insertText(QStringLiteral("%1/%2").arg(r).arg(c));
        cursor = table->lastCursorPosition();
        cursor.movePosition(QTextCursor::NextBlock);
        if (page % 6 == 0 && pictures < 50) {
            QImage image(320, 200, QImage::Format_RGB32);
            image.fill(QColor::fromHsv((pictures * 7) % 360, 120, 230));
            QPainter painter(&image);
            painter.drawText(image.rect(), Qt::AlignCenter, QString::number(pictures));
            painter.end();
            TqvGraphic graphic;
            graphic.Image = image;
            graphic.Format = "png";
            AEditor.setTextCursor(cursor);
            AEditor.InsertGraphic(graphic);
            cursor = AEditor.textCursor();
            cursor.insertBlock();
            ++pictures;
        }
    }
}

void BM_Load_Editor(benchmark::State& AState)
{
    for (auto _ : AState) {
        TRichViewUtils::LoadDocument(TCompressedField::Decompress(GStored, TCompressedField::MaxContentSize()),
                                     *GEditor->document());
        benchmark::DoNotOptimize(GEditor->document()->blockCount());
    }
}

void BM_Load_Bare(benchmark::State& AState)
{
    QTextDocument document;
    for (auto _ : AState) {
        document.setHtml(QString::fromUtf8(qUncompress(GBareStored)));
        benchmark::DoNotOptimize(document.blockCount());
    }
}

void BM_Load_BareTextEdit(benchmark::State& AState)
{
    QTextEdit edit;
    for (auto _ : AState) {
        edit.document()->setHtml(QString::fromUtf8(qUncompress(GBareStored)));
        benchmark::DoNotOptimize(edit.document()->blockCount());
    }
}

void BM_Store_Editor(benchmark::State& AState)
{
    TRichViewUtils::LoadDocument(TCompressedField::Decompress(GStored, TCompressedField::MaxContentSize()),
                                 *GEditor->document());
    for (auto _ : AState) {
        QByteArray stored = TCompressedField::Compress(TRichViewUtils::SaveDocument(*GEditor->document()));
        benchmark::DoNotOptimize(stored.size());
    }
}

void BM_Store_Bare(benchmark::State& AState)
{
    QTextDocument document;
    document.setHtml(QString::fromUtf8(qUncompress(GBareStored)));
    for (auto _ : AState) {
        QByteArray stored = qCompress(document.toHtml().toUtf8());
        benchmark::DoNotOptimize(stored.size());
    }
}

BENCHMARK(BM_Load_Editor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Load_Bare)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Load_BareTextEdit)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Store_Editor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Store_Bare)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return RunBenchProgram(argc, argv, TBenchApplication::Widgets, [] {
        GEditor = std::make_unique<TDBRichViewEditDx>();
        BuildDocument(*GEditor);
        const QByteArray document = TRichViewUtils::SaveDocument(*GEditor->document());
        GStored = TCompressedField::Compress(document);
        GBareStored = qCompress(document.mid(TRichViewUtils::DocumentMarker().size()));
        RunBenchmarks();
        GEditor.reset();
    });
}
