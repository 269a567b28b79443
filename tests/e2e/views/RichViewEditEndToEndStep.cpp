#include "RichViewEditEndToEndStep.h"

#include "EndToEndRun.h"
#include "qvDBRichViewEdit.h"
#include "qvDBRichViewEditFrm.h"
#include "qvGraphicsNormalizer.h"

#include <QCoreApplication>
#include <QPainter>
#include <QTextCursor>
#include <QTextList>
#include <QTextTable>
#include <QToolBar>
#include <QVBoxLayout>

#include <memory>

namespace {

void FillDocument(TqvDBRichViewEditFrame& AFrame)
{
    TDBRichViewEditDx* editor = AFrame.rveMain();
    editor->QTextEdit::setReadOnly(false);
    QTextCursor cursor = editor->textCursor();
    QTextCharFormat heading;
    heading.setFontWeight(QFont::Bold);
    heading.setFontPointSize(14);
    heading.setForeground(Qt::blue);
    cursor.insertText(QStringLiteral("Project notes"), heading);
    cursor.insertBlock();
    QTextCharFormat normal;
    normal.setFontPointSize(10);
    cursor.insertText(QStringLiteral("Plain, "), normal);
    QTextCharFormat bold = normal;
    bold.setFontWeight(QFont::Bold);
    cursor.insertText(QStringLiteral("bold, "), bold);
    QTextCharFormat italic = normal;
    italic.setFontItalic(true);
    italic.setForeground(QColor(128, 0, 0));
    cursor.insertText(QStringLiteral("italic"), italic);
    cursor.insertText(QStringLiteral(" and E=mc"), normal);
    QTextCharFormat super = normal;
    super.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    cursor.insertText(QStringLiteral("2"), super);
    cursor.insertText(QStringLiteral(". See "), normal);
    QTextCharFormat link = normal;
    link.setAnchor(true);
    link.setAnchorHref(QStringLiteral("https://example.org/plan"));
    link.setFontUnderline(true);
    link.setForeground(QColor(0, 128, 0));
    cursor.insertText(QStringLiteral("the plan"), link);
    cursor.insertText(QStringLiteral(" "), normal);
    editor->setTextCursor(cursor);
    editor->InsertFace(0);
    cursor = editor->textCursor();
    cursor.insertBlock();
    QTextListFormat list;
    list.setStyle(QTextListFormat::ListDisc);
    cursor.insertList(list);
    cursor.insertText(QStringLiteral("First point"), normal);
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("Second point"), normal);
    cursor.insertBlock();
    QTextBlockFormat plainBlock;
    cursor.setBlockFormat(plainBlock);
    if (QTextList* current = cursor.currentList())
        current->remove(cursor.block());
    editor->setTextCursor(cursor);
    AFrame.InsertTable(3, 3);
    if (QTextTable* table = editor->textCursor().currentTable()) {
        const char* const cells[3][3] = {{"Task", "Owner", "Due"}, {"Draft", "Ann", "Mon"}, {"Review", "Bob", "Fri"}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                table->cellAt(r, c).firstCursorPosition().insertText(QString::fromLatin1(cells[r][c]),
                                                                     r == 0 ? bold : normal);
        cursor = table->lastCursorPosition();
        cursor.movePosition(QTextCursor::NextCharacter);
        editor->setTextCursor(cursor);
    }
    QImage picture(120, 60, QImage::Format_RGB32);
    picture.fill(QColor(200, 220, 255));
    QPainter painter(&picture);
    painter.setPen(Qt::darkBlue);
    painter.drawRect(0, 0, 119, 59);
    painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("picture"));
    painter.end();
    TqvGraphic graphic;
    graphic.Image = picture;
    graphic.Format = "png";
    editor->InsertGraphic(graphic);
    editor->moveCursor(QTextCursor::Start);
}

} // namespace

void RegisterRichViewEditEndToEndStep()
{
    TEndToEndRun::RegisterStep(QStringLiteral("RichViewEdit"), [](TEndToEndRun& ARun) {
        auto host = std::make_unique<QWidget>(nullptr, Qt::Window);
        host->setObjectName(QStringLiteral("RichViewEditHost"));
        host->setWindowTitle(QStringLiteral("Note"));
        auto* layout = new QVBoxLayout(host.get());
        auto* edit = new TqvDBRichViewEdit(host.get());
        edit->setObjectName(QStringLiteral("edtContent"));
        edit->SetAdvancedEdit(true);
        layout->addWidget(edit);
        host->resize(900, 560);
        host->show();
        QCoreApplication::processEvents();
        FillDocument(*edit->Frame());
        QCoreApplication::processEvents();
        ARun.Capture(host.get(), QStringLiteral("RichViewEdit"));
    });
}
