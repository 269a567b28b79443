/*
 * Shows the rich-text editor in a window of its own, fills it by code or by a paste, and captures
 * it or its colour menu. Each step creates a fresh window through the same helper and owns it
 * through a local variable, so the window is gone when the step returns and no content carries
 * over. The document is built partly with a text cursor and partly with the editor's own insert
 * methods, which makes the hand-over of the cursor between them essential. Pictures are painted in
 * memory or served by a local server, so the content doesn't depend on outside files or sites.
 */
#include "RichViewEditEndToEndStep.h"

#include "EndToEndRun.h"
#include "LoopbackHttpServer.h"
#include "qvDBRichViewEdit.h"
#include "qvDBRichViewEditFrm.h"
#include "qvGraphicsNormalizer.h"
#include "qvGraphicsUtils.h"
#include "qvHtmlPictureFetch.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QTextCursor>
#include <QTextList>
#include <QTextTable>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <memory>

namespace {

void FillDocument(TqvDBRichViewEditFrame& AFrame)
{
    TDBRichViewEditDx* editor = AFrame.rveMain();
    // The qualified call runs Qt's own setReadOnly(), whatever the editor class declares under
    // that name.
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
    // textCursor() returns a copy, so moving the local cursor doesn't move the editor's. It is
    // handed back before InsertFace() and fetched again afterwards; otherwise the face and the
    // following text would go to outdated positions.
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
    // A block inserted at a list item becomes another item. The plain format and the removal from
    // a list that still holds it take this third block out, so the table starts below the list and
    // not inside it.
    cursor.insertBlock();
    QTextBlockFormat plainBlock;
    cursor.setBlockFormat(plainBlock);
    if (QTextList* current = cursor.currentList())
        current->remove(cursor.block());
    editor->setTextCursor(cursor);
    AFrame.InsertTable(3, 3);
    // Holds only if the editor's cursor stands inside the new table; otherwise the cells stay
    // unfilled and the picture goes to wherever the cursor is.
    if (QTextTable* table = editor->textCursor().currentTable()) {
        const char* const cells[3][3] = {{"Task", "Owner", "Due"}, {"Draft", "Ann", "Mon"}, {"Review", "Bob", "Fri"}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                table->cellAt(r, c).firstCursorPosition().insertText(QString::fromLatin1(cells[r][c]),
                                                                     r == 0 ? bold : normal);
        // The last position in the table is the end of its last cell, and one character further is
        // outside. Without this step the picture would land in the "Fri" cell.
        cursor = table->lastCursorPosition();
        cursor.movePosition(QTextCursor::NextCharacter);
        editor->setTextCursor(cursor);
    }
    QImage picture(120, 60, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so it must be filled before anything is drawn.
    picture.fill(QColor(200, 220, 255));
    QPainter painter(&picture);
    painter.setPen(Qt::darkBlue);
    // A one-pixel outline is drawn one pixel wider and higher than its rectangle, so 119 by 59
    // just covers the border of the 120 by 60 image.
    painter.drawRect(0, 0, 119, 59);
    painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("picture"));
    // The painter has to be finished before the image is copied into the graphic.
    painter.end();
    TqvGraphic graphic;
    graphic.Image = picture;
    graphic.Format = "png";
    editor->InsertGraphic(graphic);
    editor->moveCursor(QTextCursor::Start);
}

// A picture of a web page, as PNG bytes.
QByteArray WebPicture()
{
    QImage picture(160, 90, QImage::Format_RGB32);
    picture.fill(QColor(255, 236, 200));
    QPainter painter(&picture);
    painter.setPen(QColor(160, 80, 0));
    painter.drawRect(0, 0, 159, 89);
    painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("from the web"));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

// A note's rich-text editor, advanced editing on, alone in a window of its
// own, shown.
struct TNoteWindow {
    // The window has no parent, so this pointer is its only owner. The editor is its child and is
    // deleted with it: Edit is valid only as long as Host lives.
    std::unique_ptr<QWidget> Host;
    TqvDBRichViewEdit* Edit = nullptr;
};

TNoteWindow ShowNoteWindow(const QString& AName, const QSize& ASize)
{
    TNoteWindow result{std::make_unique<QWidget>(nullptr, Qt::Window)};
    result.Host->setObjectName(AName);
    result.Host->setWindowTitle(QStringLiteral("Note"));
    auto* layout = new QVBoxLayout(result.Host.get());
    result.Edit = new TqvDBRichViewEdit(result.Host.get());
    result.Edit->setObjectName(QStringLiteral("edtContent"));
    result.Edit->SetAdvancedEdit(true);
    layout->addWidget(result.Edit);
    result.Host->resize(ASize);
    result.Host->show();
    QCoreApplication::processEvents();
    return result;
}

// HTML pasted into a note: the picture at a web address arrives and is
// embedded, the one that cannot be had goes, the text stays.
void PasteWebPicture(TEndToEndRun& ARun)
{
    // Declared before the note, so it is destroyed after it: the server still stands while the
    // editor that fetches from it is taken down.
    TLoopbackHttpServer server;
    server.SetAnswer("/picture.png", 200, WebPicture());
    server.SetUnknownPathsNotFound();
    const TNoteWindow note = ShowNoteWindow(QStringLiteral("RichViewEditPasteHost"), QSize(700, 400));
    TDBRichViewEditDx* editor = note.Edit->Frame()->rveMain();
    editor->QTextEdit::setReadOnly(false);
    auto* data = new QMimeData;
    data->setHtml(QStringLiteral("<p>Pasted from the web: <img src=\"%1\"> and <img src=\"%2\"> end.</p>")
                      .arg(server.Url(QStringLiteral("/picture.png")), server.Url(QStringLiteral("/missing.png"))));
    QClipboard* clipboard = QApplication::clipboard();
    const QString before = clipboard->text();
    // The clipboard takes ownership of the data, so it isn't deleted here. The earlier text goes
    // back only after paste(), as setting it replaces this content.
    clipboard->setMimeData(data);
    editor->paste();
    clipboard->setText(before);
    QElapsedTimer waited;
    waited.start();
    // The pictures arrive through the event loop, so it is run in slices of up to 50 ms. The wait
    // ends when there is no fetch, when nothing is pending or after 30 seconds; the capture
    // follows in each case.
    while (editor->PictureFetch() && editor->PictureFetch()->Pending() > 0 && waited.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::processEvents();
    ARun.Capture(note.Host.get(), QStringLiteral("RichViewEditPastedWebPicture"));
}

} // namespace

void RegisterRichViewEditEndToEndStep()
{
    TEndToEndRun::RegisterStep(QStringLiteral("RichViewEditPastedWebPicture"), PasteWebPicture);
    TEndToEndRun::RegisterStep(QStringLiteral("RichViewEdit"), [](TEndToEndRun& ARun) {
        const TNoteWindow note = ShowNoteWindow(QStringLiteral("RichViewEditHost"), QSize(900, 560));
        FillDocument(*note.Edit->Frame());
        QCoreApplication::processEvents();
        ARun.Capture(note.Host.get(), QStringLiteral("RichViewEdit"));
    });
    // The font colour drop-down of the editor's tool bar, opened under its
    // button with red as the colour the button applies: "Auto", the colour
    // grid (red framed) and "More Colors...".
    TEndToEndRun::RegisterStep(QStringLiteral("RichViewEditColorGrid"), [](TEndToEndRun& ARun) {
        const TNoteWindow note = ShowNoteWindow(QStringLiteral("RichViewEditColorGridHost"), QSize(900, 560));
        TqvDBRichViewEditFrame* frame = note.Edit->Frame();
        FillDocument(*frame);
        frame->ApplyFontColor(TGraphicsUtils::ColorToQColor(clRed));
        auto* menu = frame->findChild<QMenu*>(QStringLiteral("siFontColor"));
        if (!menu)
            return;
        auto* button = frame->findChild<QToolButton*>(QStringLiteral("itmFmtFontColor"));
        // The menu's top left corner goes to the button's bottom left one; without the button a
        // fixed point in the window serves.
        const QPoint at =
            button ? button->mapToGlobal(QPoint(0, button->height())) : note.Host->mapToGlobal(QPoint(40, 60));
        // a busy display may take its time to show the menu, and a window of
        // the steps before that is still going may close it once: open it
        // again until it stands shown
        const auto shown = [menu] {
            // isVisible() turns true as soon as the menu is asked to show; isExposed() tells that
            // the window system really has it on screen.
            return menu->isVisible() && menu->windowHandle() && menu->windowHandle()->isExposed();
        };
        // A menu that is visible but not yet exposed is only waited for, not opened a second time.
        // Three tries of up to ten seconds each bound the wait to about half a minute.
        for (int attempt = 0; attempt < 3 && !shown(); ++attempt) {
            if (!menu->isVisible())
                menu->popup(at);
            TEndToEndRun::WaitUntil(shown, 10000);
        }
        TEndToEndRun::SettlePainting();
        ARun.Capture(menu, QStringLiteral("RichViewEditColorGrid"));
        menu->hide();
        QCoreApplication::processEvents();
    });
}
