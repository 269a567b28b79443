// The bound rich-text editor and its frame: the stored form (round trips,
// compression by the row's flag, pictures kept small, face pictures by index,
// unreadable columns never lost), editing on the fixture data file (the first
// keystroke, refreshes that keep the undo history, unsupported fields), the
// tool bars and menus per mode, the frame's commands, link and HTML safety,
// and printing.

#include "DataSet.h"
#include "TestSkin.h"
#include "DataSetSource.h"
#include "FixtureDataFile.h"
#include "IniFiles.h"
#include "LoopbackHttpServer.h"
#include "RecordsRegistration.h"
#include "Task.h"
#include "../../foundation/ui/UiTestSupport.h"
#include "ViewsTestSupport.h"
#include "XoDBFileTestSupport.h"
#include "qvColorPicker.h"
#include "qvCompressedField.h"
#include "qvDBAttachmentsEdit.h"
#include "qvDBRichViewEdit.h"
#include "qvDBRichViewEditFrm.h"
#include "qvDialogAnswers.h"
#include "qvDialogs.h"
#include "qvGraphicsNormalizer.h"
#include "qvGraphicsUtils.h"
#include "qvHtmlPictureFetch.h"
#include "qvMultiLang.h"
#include "qvOfficeTheme.h"
#include "qvPageSetupFrm.h"
#include "qvImagePicker.h"
#include "qvRichViewDialogs.h"
#include "qvRichViewEditOptions.h"
#include "qvRichViewUtils.h"
#include "qvRSStore.h"
#include "Format.h"
#include "UserInput.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QNetworkReply>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QDoubleSpinBox>
#include <QProcess>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextList>
#include <QTextTable>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Restores a hook when the test ends.
template <class T> class THookKeeper {
public:
    // The reference and the copy are both taken from the hook as it is now, so the keeper has to
    // be made before the test assigns its own function. Made afterwards, it would save that
    // function and put it back at the end.
    explicit THookKeeper(T& AHook) : FHook(AHook), FSaved(AHook) {}
    // Putting the value back in the destructor covers the early return of a failed ASSERT too, so
    // the next test does not run with this test's function.
    ~THookKeeper() { FHook = FSaved; }
    // A copied keeper would write the hook a second time when the copy ends, possibly over a value
    // set in between.
    THookKeeper(const THookKeeper&) = delete;
    THookKeeper& operator=(const THookKeeper&) = delete;

private:
    // A reference to the hook itself, such as the one UrlOpener() or HasPrinter() hands out, so it
    // must outlive the keeper. The tests assign through the same accessor, which is why writing
    // here undoes their change.
    T& FHook;
    T FSaved;
};

// The text of the next message box, which is closed. Made only where a box
// is sure to show, so no attempt outlives its test.
class TMessageCatcher {
public:
    // The text lives in a shared string because the lambda holds its own pointer to it: whichever
    // of the two ends first, the other still has a valid string. The object must be made before
    // the call under test, as that call does not return while its box is open.
    TMessageCatcher() : FText(std::make_shared<QString>())
    {
        // For a modal window that is no message box the object name is kept instead of a text. A
        // test that compares Text() with the expected message then fails with the name of the
        // window that did appear, rather than with an empty string.
        WhenModalShows([text = FText](QWidget* AModal) {
            if (auto* box = qobject_cast<QMessageBox*>(AModal))
                *text = box->text();
            else
                *text = AModal->objectName();
            // Closing the box ends its modal loop, which lets the command under test go on with
            // the box's answer for being closed.
            AModal->close();
        });
    }
    // To be read after the command under test has returned. Until a modal window has shown the
    // string is empty.
    QString Text() const { return *FText; }

private:
    std::shared_ptr<QString> FText;
};

// Answers the program's colour dialogs with a colour and names the dialogs asked.
class TColorDialogAnswers {
public:
    explicit TColorDialogAnswers(TColor AColor)
    {
        // The function captures this, so the object has to stay at its address while it answers.
        // It accepts whatever common dialog it is handed but sets the colour on colour dialogs
        // alone; the class names in Asked let a test prove that the program's own colour dialog
        // was the one asked.
        FAnswerer.OnCommonDialog = [this, AColor](TqvCommonDialog& ADialog, bool& AAccepted) {
            Asked << QString::fromLatin1(ADialog.metaObject()->className());
            if (auto* colors = qobject_cast<TqvColorDialog*>(&ADialog))
                colors->SetColor(AColor);
            AAccepted = true;
            return true;
        };
    }
    QStringList Asked;

private:
    TqvFunctionDialogAnswerer FAnswerer;
    // Declared after FAnswerer because it holds a pointer to it: members are made in order and
    // destroyed in reverse, so the scope ends while the answerer still exists.
    TqvScopedDialogAnswerer FScope{&FAnswerer};
};

// A one-coloured picture of the wanted size, encoded in memory. The tests look at sizes and at
// names, not at what is drawn, so one colour is enough and keeps even a 3000 x 2000 picture small.
QByteArray Png(int AWidth, int AHeight)
{
    QImage image(AWidth, AHeight, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The checksum PNG asks for at the end of a chunk, worked out bit by bit without a table. The
// register starts with all bits set and is inverted at the end; both steps belong to the standard,
// and without them a reader would see a damaged chunk.
quint32 Crc32(const QByteArray& AData)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : AData) {
        // The cast to an unsigned byte matters where char is signed: 0x89 would otherwise widen to
        // 0xFFFFFF89 and disturb the upper 24 bits of the register.
        crc ^= static_cast<quint8>(c);
        // The mask replaces a branch: 0 - (crc & 1) is 0xFFFFFFFF when the lowest bit is 1, which
        // lets the polynomial through, and 0 when it is 0, which leaves a plain shift. Eight
        // rounds use up one byte.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Lays out one chunk as length, type, data, checksum, with both numbers in big-endian order. The
// length counts the data alone, while the checksum covers type and data. IHDR with its 13 data
// bytes thus takes 4 + 4 + 13 + 4 = 25 bytes, and IEND without data takes 12.
QByteArray PngChunk(const QByteArray& AType, const QByteArray& AData)
{
    QByteArray length(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(AData.size()), length.data());
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(Crc32(AType + AData), crc.data());
    return length + AType + AData + crc;
}

// A PNG whose header claims 60000 x 60000 pixels: a few bytes that would
// need gigabytes once decoded.
QByteArray PngBomb()
{
    // IHDR has a fixed length of 13 bytes: width at 0, height at 4, then bit depth, colour type
    // and three bytes that stay 0. At 4 bytes a pixel the claimed 60000 x 60000 would take 14.4
    // GB, so a reader has to judge the picture by its header before it decodes.
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(60000, header.data());
    qToBigEndian<quint32>(60000, header.data() + 4);
    header[8] = 8; // bit depth
    header[9] = 2; // RGB
    const QByteArray idat = QByteArray::fromHex("789c030000000001");
    return QByteArray::fromHex("89504e470d0a1a0a") + PngChunk("IHDR", header) + PngChunk("IDAT", idat) +
           PngChunk("IEND", {});
}

// The file is closed by its destructor on return, so the bytes are there for the next reader. A
// failed ASSERT leaves this helper but not the test that called it; the failure is recorded and
// the test runs on.
void WriteFile(const QString& APath, const QByteArray& ABytes)
{
    QFile file(APath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ABytes);
}

// The pictures of a document: name and the size the name's bytes decode to.
QList<QPair<QString, QSize>> Pictures(const QTextDocument& ADocument)
{
    // Goes block by block and fragment by fragment, so the result is in document order and the
    // tests can address the pictures by index. An image is a fragment whose character format is an
    // image format.
    QList<QPair<QString, QSize>> result;
    for (QTextBlock block = ADocument.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) {
                const QString name = it.fragment().charFormat().toImageFormat().name();
                QImage image;
                // An embedded picture carries its bytes in its name, as base64 after the first
                // comma of a data: address. Other names, such as those of faces or of pictures
                // still being fetched, are not decoded; their image stays null and is reported
                // with the size 0 x 0.
                const qsizetype comma = name.indexOf(QLatin1Char(','));
                if (name.startsWith(QLatin1String("data:")) && comma > 0)
                    image.loadFromData(QByteArray::fromBase64(name.mid(comma + 1).toLatin1()));
                result.append({name, image.size()});
            }
    return result;
}

// ---------------------------------------------------------------------------
// Documents built through the editor's own commands.

class RichViewFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The frame is made without a parent, so FFrame is its sole owner. It stands alone here,
        // without the bound control and the row behind it that the second half of the tests adds.
        FFrame.reset(TqvBaseFrame::Create<TqvDBRichViewEditFrame>(nullptr));
        FFrame->SetToolbarVisibleAndAdvancedEdit(true, true);
        // without a bound column the control is read-only; the commands
        // under test are the editing ones
        Editor()->QTextEdit::setReadOnly(false);
    }
    TDBRichViewEditDx* Editor() { return FFrame->rveMain(); }
    // Stores the live document in the form that goes into the column, before any compression.
    // Reading the result back into another QTextDocument is how the tests see what was really
    // stored and not just what the editor shows.
    QByteArray Save() { return TRichViewUtils::SaveDocument(*Editor()->document()); }
    std::unique_ptr<TqvDBRichViewEditFrame> FFrame;
};

// The document's border is drawn in the skin's border colour, and a skin
// change recolours it.
TEST_F(RichViewFrameTest, TheDocumentBorderTakesTheSkinsBorderColour)
{
    // A fixed size makes the probed pixel predictable: x = 0 at half the height lies on the left
    // border, well away from the corners and from the text.
    FFrame->resize(300, 200);
    auto borderColor = [this] {
        return Editor()->grab().toImage().pixelColor(0, Editor()->height() / 2);
    };
    const QColor plain = borderColor();
    EXPECT_EQ(plain, TGraphicsUtils::ColorToQColor(TqvOfficeColors::GetBorderColor()));
    {
        // The block limits the life of the test skin. Inside it the border has to be the skin's
        // #c03020, which needs a repaint with the new palette; after it the first colour has to be
        // back.
        TTestSkin skin("[Palette]\r\nWindow=#dfe8f6\r\n[Colors]\r\nBorder=#c03020\r\n");
        EXPECT_EQ(borderColor(), QColor(QStringLiteral("#c03020")));
    }
    EXPECT_EQ(borderColor(), plain);
}

TEST_F(RichViewFrameTest, EveryKindOfContentSurvivesSaveAndLoadByteForByte)
{
    // Each case fills an empty document through the frame, through the editor or through the
    // cursor it is given. Build returns void, so an ASSERT inside it ends the building but not the
    // loop.
    struct TCase {
        const char* Name;
        std::function<void(TqvDBRichViewEditFrame&, QTextCursor&)> Build;
    };
    const TCase cases[] = {
        {"runs",
         [](TqvDBRichViewEditFrame& F, QTextCursor& C) {
             // The cursor is a copy of the editor's own, taken at the start of the empty document.
             // The two run side by side: text inserted through the copy also pushes the editor's
             // caret along, so a case can go on with the editor's commands behind it.
             C.insertText(QStringLiteral("plain "));
             QTextCharFormat bold;
             bold.setFontWeight(QFont::Bold);
             bold.setForeground(Qt::red);
             C.insertText(QStringLiteral("bold red "), bold);
             QTextCharFormat italic;
             italic.setFontItalic(true);
             italic.setFontPointSize(14);
             C.insertText(QStringLiteral("italic \u00E9\u4E2D"), italic);
             (void)F;
         }},
        {"super and subscript",
         [](TqvDBRichViewEditFrame& F, QTextCursor& C) {
             C.insertText(QStringLiteral("E=mc"));
             // With nothing selected the style applies to what is typed next. The 2 therefore
             // becomes superscript and E=mc before it keeps its format; the x after it then gets
             // the subscript style in the same way.
             F.ApplyStyle(QStringLiteral("Superscript"));
             F.rveMain()->insertPlainText(QStringLiteral("2"));
             F.ApplyStyle(QStringLiteral("Subscript"));
             F.rveMain()->insertPlainText(QStringLiteral("x"));
         }},
        {"lists",
         [](TqvDBRichViewEditFrame& F, QTextCursor& C) {
             C.insertText(QStringLiteral("one"));
             F.Action(QStringLiteral("rvActionParaBullets"))->trigger();
             // The line break opens a second paragraph that carries the bullet list on, so the
             // list has two entries. The block inserted after it is then switched to numbering,
             // which puts both kinds of list into one document.
             F.rveMain()->insertPlainText(QStringLiteral("\ntwo"));
             F.rveMain()->textCursor().insertBlock();
             F.Action(QStringLiteral("rvActionParaNumbering"))->trigger();
             F.rveMain()->insertPlainText(QStringLiteral("first"));
         }},
        {"3x3 table with merged cells",
         [](TqvDBRichViewEditFrame& F, QTextCursor& C) {
             (void)C;
             F.InsertTable(3, 3);
             // Relies on InsertTable leaving the caret inside the new table. Were it left outside,
             // currentTable() would give null and the ASSERT would stop the case before the
             // pointer is used.
             QTextTable* table = F.rveMain()->textCursor().currentTable();
             ASSERT_TRUE(table);
             for (int r = 0; r < 3; ++r)
                 for (int c = 0; c < 3; ++c)
                     table->cellAt(r, c).firstCursorPosition().insertText(QStringLiteral("%1%2").arg(r).arg(c));
             // Merged after the cells were filled, so the merged cell has contents of its own: 00,
             // 01, 10 and 11 come together in one cell that spans two rows and two columns, and
             // the five other cells keep theirs.
             table->mergeCells(0, 0, 2, 2);
         }},
        {"link",
         [](TqvDBRichViewEditFrame& F, QTextCursor& C) {
             (void)F;
             QTextCharFormat link;
             link.setAnchor(true);
             link.setAnchorHref(QStringLiteral("https://example.org/a?b=c"));
             C.insertText(QStringLiteral("see "));
             C.insertText(QStringLiteral("here"), link);
         }},
        {"picture and face",
         [](TqvDBRichViewEditFrame& F, QTextCursor& C) {
             C.insertText(QStringLiteral("pic "));
             // Hands the position behind the text over to the editor explicitly, since
             // InsertGraphic and InsertFace work on the editor and do not take the cursor.
             F.rveMain()->setTextCursor(C);
             F.rveMain()->InsertGraphic(TqvGraphic::FromData(Png(40, 30)));
             F.rveMain()->InsertFace(13);
         }},
        {"margins and background",
         [](TqvDBRichViewEditFrame& F, QTextCursor& C) {
             C.insertText(QStringLiteral("page"));
             // Page margins and background belong to the format of the root frame. The format is
             // read, changed and set as a whole, so the properties not named here keep their
             // values.
             QTextFrameFormat frame = F.rveMain()->document()->rootFrame()->frameFormat();
             frame.setLeftMargin(20);
             frame.setTopMargin(12);
             frame.setBackground(QColor(250, 240, 200));
             F.rveMain()->document()->rootFrame()->setFrameFormat(frame);
         }},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        // The cases share one editor, so it is emptied first; a leftover of the case before would
        // end up in the stored bytes.
        Editor()->clear();
        QTextCursor cursor = Editor()->textCursor();
        test.Build(*FFrame, cursor);
        // the form a document takes once stored and read back
        QTextDocument first;
        // The default font is copied before loading, because the stored form of a text depends on
        // the font that counts as default. With different fonts the comparison would show
        // differences that do not come from the round trip.
        first.setDefaultFont(Editor()->document()->defaultFont());
        ASSERT_TRUE(TRichViewUtils::LoadDocument(Save(), first));
        // The bytes compared are those of the second saving. A first trip through HTML may bring a
        // document into another but equal form; from then on the form has to be stable, so what is
        // saved from reread must match stored byte for byte.
        const QByteArray stored = TRichViewUtils::SaveDocument(first);
        ASSERT_TRUE(TRichViewUtils::IsStoredDocument(stored));
        QTextDocument reread;
        reread.setDefaultFont(Editor()->document()->defaultFont());
        ASSERT_TRUE(TRichViewUtils::LoadDocument(stored, reread));
        EXPECT_EQ(TRichViewUtils::SaveDocument(reread), stored);
        // Byte equality of the two stored forms alone would also hold if the first trip had lost
        // something. These comparisons go back to the editor's own document and rule out lost
        // text.
        EXPECT_EQ(reread.toPlainText(), Editor()->document()->toPlainText());
        EXPECT_EQ(TRichViewUtils::GetPlainText(stored, false), TRichViewUtils::GetPlainText(*Editor()->document(), false));
    }
}

TEST_F(RichViewFrameTest, PicturesAreStoredAtMost1024PixelsAndFacesByTheirIndex)
{
    struct TCase {
        QSize In;
        QSize Stored;
    };
    // The longer side is brought down to 1024 and the other follows in proportion: 3000 x 2000
    // gives 2000 * 1024 / 3000 = 682.67, cut to 682. A picture of 800 x 600 fits and stays. The
    // third case has its height as the longer side and takes the expected size from the normalizer
    // itself.
    const TCase cases[] = {{{3000, 2000}, {1024, 682}},
                           {{800, 600}, {800, 600}},
                           {{1000, 4000}, TGraphicNormalizer::NewSize(1000, 4000, 1024, 1024)}};
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.In.width());
        Editor()->clear();
        Editor()->InsertGraphic(TqvGraphic::FromData(Png(test.In.width(), test.In.height())));
        QTextDocument reread;
        // The size is taken from a document loaded from the stored bytes, so it is the size of the
        // embedded data and not that of a picture drawn smaller in the editor.
        ASSERT_TRUE(TRichViewUtils::LoadDocument(Save(), reread));
        const auto pictures = Pictures(reread);
        // An ASSERT, because first() on an empty list is not allowed. The same guard stands before
        // the other places that go on to use a found picture.
        ASSERT_EQ(pictures.size(), 1);
        EXPECT_EQ(pictures.first().second, test.Stored);
    }

    Editor()->clear();
    Editor()->InsertFace(42);
    const QByteArray stored = Save();
    EXPECT_TRUE(stored.contains("qvface:42")) << "a face is stored as its index";
    // No data: address means that no pixels were stored along with the index. The picture of a
    // face comes from the program when the document is shown.
    EXPECT_FALSE(stored.contains("data:"));
    QTextDocument reread;
    ASSERT_TRUE(TRichViewUtils::LoadDocument(stored, reread));
    EXPECT_EQ(Pictures(reread).first().first, TRichViewUtils::FaceImageName(42));
}

// Three ways to fail are tried: a header that claims too many pixels, bytes that are no picture
// and a path without a file. They have to end alike, with the same message, the result false and a
// document without a picture.
TEST_F(RichViewFrameTest, PictureFilesThatCannotBeReadAreRefusedWithAWarning)
{
    QTemporaryDir dir;
    const QString bomb = dir.filePath(QStringLiteral("bomb.png"));
    const QString text = dir.filePath(QStringLiteral("text.png"));
    const QString good = dir.filePath(QStringLiteral("good.png"));
    WriteFile(bomb, PngBomb());
    WriteFile(text, "not a picture");
    WriteFile(good, Png(2000, 100));
    for (const QString& file : {bomb, text, dir.filePath(QStringLiteral("missing.png"))}) {
        SCOPED_TRACE(file.toStdString());
        Editor()->clear();
        // A new catcher for each file, since one catcher deals with a single box. It has to be in
        // place before InsertPictureFile, which waits until its warning is closed.
        TMessageCatcher message;
        EXPECT_FALSE(FFrame->InsertPictureFile(file));
        EXPECT_EQ(message.Text(), QStringLiteral("The image format is not supported."));
        EXPECT_TRUE(Pictures(*Editor()->document()).isEmpty());
    }
    // an ordinary large photo is still taken, scaled down
    Editor()->clear();
    // Shows that the refusal above goes by what the file would need and not simply by a width
    // above 1024: this picture is 2000 x 100 and comes out as 1024 x 51, from 100 * 1024 / 2000 =
    // 51.2.
    EXPECT_TRUE(FFrame->InsertPictureFile(good));
    ASSERT_EQ(Pictures(*Editor()->document()).size(), 1);
    EXPECT_EQ(Pictures(*Editor()->document()).first().second, QSize(1024, 51));
}

TEST_F(RichViewFrameTest, HtmlNeverFetchesAndKeepsOnlyEmbeddedPicturesScaledDown)
{
    // The first picture is above the limit and has to be encoded anew, the second is below it and
    // must keep its name to the letter. Together they tell scaling from needless rewriting.
    const QString big = QString::fromLatin1("data:image/png;base64," + Png(2048, 1024).toBase64());
    const QString small = QString::fromLatin1("data:image/png;base64," + Png(10, 10).toBase64());
    const QString html = QStringLiteral("<p>a<img src=\"http://example.invalid/x.png\">b"
                                        "<img src=\"file:///etc/hostname\">c<img src=\"%1\">d<img src=\"%2\">"
                                        "<img src=\"qvface:3\"><a href=\"https://example.org\">link</a></p>")
                             .arg(big, small);
    // ReadHtmlSafely returns a fragment, which is put into a bare QTextDocument without the editor
    // around it. What is missing there was already dropped while reading and is not just hidden by
    // the control.
    QTextDocument document;
    QTextCursor(&document).insertFragment(TDBRichViewEditDx::ReadHtmlSafely(html, QFont()));
    const auto pictures = Pictures(document);
    // Five of the six kinds of source in the text are pictures of addresses or data; the web
    // address and the file address leave nothing behind, so the two embedded pictures and the face
    // remain, in the order of the text.
    ASSERT_EQ(pictures.size(), 3);
    EXPECT_EQ(pictures[0].second, QSize(1024, 512));
    EXPECT_EQ(pictures[1].first, small) << "a small embedded picture is kept as it was";
    EXPECT_EQ(pictures[2].first, TRichViewUtils::FaceImageName(3));
    // The letters stood around the pictures that were dropped. That they join up without a gap or
    // a mark shows that a removed picture takes no text with it.
    EXPECT_EQ(TRichViewUtils::GetPlainText(document, true), QStringLiteral("abcdlink"));
    EXPECT_TRUE(document.toHtml().contains(QStringLiteral("https://example.org")));

    // the control itself loads nothing but embedded and face pictures
    Editor()->document()->setHtml(QStringLiteral("<img src=\"file:///etc/hostname\">"));
    EXPECT_FALSE(Editor()->document()->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("file:///etc/hostname")))
                     .isValid());
}

// The deadline of the fetches started while it lives, put back at its end.
class TPictureDeadline {
public:
    // SetDeadline returns the value it replaces, and that one is kept for the destructor. The
    // deadline is a setting shared by the whole program, so leaving it short would make fetches of
    // later tests fail.
    explicit TPictureDeadline(int AMilliseconds) : FPrevious(TqvHtmlPictureFetch::SetDeadline(AMilliseconds)) {}
    ~TPictureDeadline() { TqvHtmlPictureFetch::SetDeadline(FPrevious); }
    TPictureDeadline(const TPictureDeadline&) = delete;
    TPictureDeadline& operator=(const TPictureDeadline&) = delete;
    // Changes the deadline for the fetches started from now on and leaves FPrevious alone, so the
    // destructor still returns to the value from before this object, however often Set was called.
    void Set(int AMilliseconds) { TqvHtmlPictureFetch::SetDeadline(AMilliseconds); }

private:
    int FPrevious;
};

// Runs the events until ACondition holds; false when it did not within 60 s.
bool ProcessEventsUntil(const std::function<bool()>& ACondition)
{
    // The condition is tested before any waiting, so one that already holds returns without
    // handling a single event. The limit turns an answer that does not come into a failed
    // expectation instead of a test that hangs.
    QElapsedTimer waited;
    waited.start();
    while (!ACondition()) {
        if (waited.elapsed() > 60000)
            return false;
        // One round handles events for at most about 50 ms and then goes back to the condition.
        // Network replies and timers belong to this thread, so without this call nothing the tests
        // wait for could happen.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

// Pastes AHtml into the editor through the clipboard, which is put back.
void PasteHtml(TDBRichViewEditDx& AEditor, const QString& AHtml)
{
    // The clipboard takes ownership of the data with setMimeData, which is why it is not deleted
    // here. Calling paste() takes the same way as the user's command, the editor's handling of
    // pasted HTML included.
    auto* data = new QMimeData;
    data->setHtml(AHtml);
    QClipboard* clipboard = QApplication::clipboard();
    // Read before the clipboard is filled, as afterwards it would give the text of the pasted
    // HTML. What is put back is the text. That can happen right after paste(), because the editor
    // has taken over the content by then; the pictures are fetched by address and no longer need
    // the clipboard.
    const QString clipboardBefore = clipboard->text();
    clipboard->setMimeData(data);
    AEditor.paste();
    clipboard->setText(clipboardBefore);
}

// Pasted HTML keeps its text at once; its pictures at http and https
// addresses are fetched in the background (each within the deadline and the
// size limit) and become embedded pictures, scaled down like any other; what
// cannot be had goes; other addresses are never asked. The pictures that come
// are fetched under the program's own deadline, which a busy machine keeps;
// the stalled one, pasted next, under a short one, which it takes whole.
TEST_F(RichViewFrameTest, PastedHtmlFetchesItsWebPicturesInTheBackgroundAndDropsThoseItCannotHave)
{
    // The server runs on this machine and gives each path a fate of its own: two good pictures,
    // bytes that are no picture, a 404, an answer that stalls and one that is too large. Its
    // record of the paths asked serves as the proof at the end.
    TLoopbackHttpServer server;
    server.SetAnswer("/photo.png", 200, Png(2048, 1024));
    server.SetAnswer("/small.png", 200, Png(10, 10));
    server.SetAnswer("/text.png", 200, "not a picture");
    server.SetAnswer("/gone.png", 404, "gone");
    server.SetStalled("/stalled.png");
    // The header announces 104857600 bytes, that is 100 x 1024 x 1024, while a tiny PNG follows. A
    // too large answer can be tried this way without sending one.
    server.SetRawAnswer("/huge.png", "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 104857600\r\n\r\n" +
                                         Png(10, 10));
    TPictureDeadline deadline(TqvHtmlPictureFetch::DefaultDeadlineMs);
    PasteHtml(
        *Editor(),
        QStringLiteral("<p>a<img src=\"%1\">b<img src=\"%2\">c<img src=\"%3\">d<img src=\"%4\">e"
                       "f<img src=\"file:///etc/hostname\">g<img src=\"ftp://127.0.0.1/x.png\">h<img src=\"%5\">i</p>")
            .arg(server.Url(QStringLiteral("/photo.png")), server.Url(QStringLiteral("/text.png")),
                 server.Url(QStringLiteral("/gone.png")), server.Url(QStringLiteral("/huge.png")),
                 server.Url(QStringLiteral("/small.png"))));
    // Set between the two pastes on purpose: the five fetches already started keep the program's
    // deadline, while the stalled picture pasted next is given 500 ms and holds the test up no
    // longer than that.
    deadline.Set(500);
    PasteHtml(*Editor(), QStringLiteral("<p>j<img src=\"%1\">k</p>").arg(server.Url(QStringLiteral("/stalled.png"))));

    // at once: the whole text, a placeholder for each web picture, the others gone
    EXPECT_EQ(TRichViewUtils::GetPlainText(*Editor()->document(), true), QStringLiteral("abcdefghijk"));
    // Taken before any event has been processed since the pastes, so no answer can have been
    // worked in yet. The state seen is the one the user gets immediately after pasting.
    QList<QPair<QString, QSize>> pictures = Pictures(*Editor()->document());
    // Five web pictures of the first paste and the stalled one of the second make six
    // placeholders. The file: and ftp: pictures were dropped at once and do not count.
    ASSERT_EQ(pictures.size(), 6);
    for (const auto& picture : pictures)
        EXPECT_TRUE(TDBRichViewEditDx::IsPendingPictureName(picture.first)) << picture.first.toStdString();
    // The fetcher is checked for null here because the waiting condition below uses the pointer
    // without asking again.
    ASSERT_NE(Editor()->PictureFetch(), nullptr);

    // the window goes on while they come
    EXPECT_TRUE(ProcessEventsUntil([this] { return Editor()->PictureFetch()->Pending() == 0; }));
    pictures = Pictures(*Editor()->document());
    // Of six placeholders the photo and the small picture stay. The other four, no picture, 404,
    // too large and too late, are taken out of the document when their fetch ends without a usable
    // answer.
    ASSERT_EQ(pictures.size(), 2);
    EXPECT_EQ(pictures[0].second, QSize(1024, 512)) << "scaled down and embedded";
    EXPECT_EQ(pictures[1].second, QSize(10, 10));
    // The same eleven letters as before the answers came: replacing or removing a placeholder must
    // not disturb the text around it.
    EXPECT_EQ(TRichViewUtils::GetPlainText(*Editor()->document(), true), QStringLiteral("abcdefghijk"));
    QStringList asked = server.Paths();
    // Requests run side by side and may reach the server in a different order each time, so the
    // paths are sorted before comparing. The list is complete, which also shows that no address
    // was asked twice.
    asked.sort();
    EXPECT_EQ(asked, QStringList({"/gone.png", "/huge.png", "/photo.png", "/small.png", "/stalled.png", "/text.png"}));
    EXPECT_FALSE(Editor()->document()->toHtml().contains(QStringLiteral("127.0.0.1"))) << "no address is kept";
}

// A fetch the program ends before its answer is whole (too large, too late)
// leaves Qt nothing to report: the answer's end that is on its way (the
// server closed the connection, or answered 404) does not make Qt err the
// ended request a second time.
TEST(HtmlPictureFetch, FetchesEndedEarlyLeaveQtNothingToReport)
{
    TLoopbackHttpServer server;
    // The announced length is far above what follows it, so the fetch can give up on the header
    // while the end of the short answer is still on its way. That overlap is what the test is
    // after.
    const QByteArray tooLarge =
        "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 104857600\r\n\r\n" + Png(10, 10);
    // The overlap depends on timing, so one try would prove little. Twenty rounds with two paths
    // each make 40 fetches, with numbered paths that keep the requests apart.
    constexpr int Each = 20;
    for (int i = 0; i < Each; ++i) {
        server.SetRawAnswer(QByteArray("/huge") + QByteArray::number(i), tooLarge);
        server.SetAnswer(QByteArray("/gone") + QByteArray::number(i), 404, "gone");
    }
    // Made before the fetcher and therefore destroyed after it, so warnings are collected during
    // the whole life of the fetcher.
    TQtWarnings warnings;
    TqvHtmlPictureFetch fetch;
    int answered = 0;
    for (int i = 0; i < Each; ++i)
        for (const char* path : {"/huge", "/gone"})
            ASSERT_TRUE(fetch.Fetch(QUrl(server.Url(QLatin1String(path) + QString::number(i))),
                                    [&answered](const QByteArray& ABody) {
                                        // An empty body is how the fetcher tells its caller that
                                        // there is no picture. The counter next to it shows that
                                        // each fetch is answered, and since the wait below asks
                                        // for exactly 40, an answer given twice would not go
                                        // unnoticed.
                                        EXPECT_TRUE(ABody.isEmpty());
                                        ++answered;
                                    }));
    // every answer given and every request gone: nothing more can come
    EXPECT_TRUE(ProcessEventsUntil([&] {
        // Answers alone are not enough to wait for. A reply object may live on for a while after
        // its fetch was given up, and a late warning would come from there. The list of warnings
        // is therefore read after the last QNetworkReply child is gone.
        return answered == 2 * Each && fetch.Pending() == 0 && fetch.findChildren<QNetworkReply*>().isEmpty();
    }));
    EXPECT_TRUE(warnings.Lines.isEmpty()) << warnings.Lines.join(QLatin1Char('\n')).toStdString();
}

TEST_F(RichViewFrameTest, LinksOpenOnlyKnownSchemesAndAskForFiles)
{
    // Made before the next assignment, so the program's real opener is the one that comes back.
    // The replacement notes the address and reports success, so the test starts no browser and no
    // other program.
    THookKeeper keeper(TDBRichViewEditDx::UrlOpener());
    QList<QUrl> opened;
    TDBRichViewEditDx::UrlOpener() = [&opened](const QUrl& AUrl) {
        opened << AUrl;
        return true;
    };
    struct TCase {
        const char* Url;
        TLinkAction Action;
    };
    // The cases cover the three outcomes: http, ftp and mailto open directly, a file is asked
    // about, and schemes not on the list are refused. Writing HTTPS in capitals must make no
    // difference, and an address without a scheme counts as refused.
    const TCase cases[] = {{"http://example.org", TLinkAction::laOpen},  {"HTTPS://example.org", TLinkAction::laOpen},
                           {"ftp://example.org/f", TLinkAction::laOpen}, {"mailto:a@example.org", TLinkAction::laOpen},
                           {"file:///tmp/x.sh", TLinkAction::laAsk},     {"javascript:alert(1)", TLinkAction::laRefuse},
                           {"smb://host/share", TLinkAction::laRefuse},  {"relative/path", TLinkAction::laRefuse}};
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Url);
        const QUrl url(QString::fromLatin1(test.Url));
        EXPECT_EQ(TDBRichViewEditDx::LinkActionOf(url), test.Action);
        // Emptied per case, so the list holds what this one link opened. After the last case, a
        // refused one, it is empty again, and the check behind the loop can expect a single entry.
        opened.clear();
        if (test.Action == TLinkAction::laOpen) {
            EXPECT_TRUE(Editor()->ActivateLink(url));
            EXPECT_EQ(opened, QList<QUrl>{url});
            continue;
        }
        // refused, or the question answered with its default (No)
        WhenModalShows([](QWidget* AModal) { AModal->close(); });
        // Both the refusal and the question show a box, so the closer above has work to do in
        // either case. Closing the question without an answer must count as No, and the opener
        // must not have been reached.
        EXPECT_FALSE(Editor()->ActivateLink(url));
        EXPECT_TRUE(opened.isEmpty());
    }
    // a file link opens once the user agrees
    WhenModalShows([](QWidget* AModal) {
        auto* box = qobject_cast<QMessageBox*>(AModal);
        ASSERT_TRUE(box);
        // The button is found by its role instead of its caption, so the test does not depend on
        // the language or on the order of the buttons.
        for (QAbstractButton* button : box->buttons())
            if (box->buttonRole(button) == QMessageBox::YesRole)
                button->click();
    });
    EXPECT_TRUE(Editor()->ActivateLink(QUrl(QStringLiteral("file:///tmp/x.txt"))));
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(RichViewFrameTest, StyleCommandsFollowTheTemplate)
{
    // Text is needed first, because the style is read from the character format at the caret. A
    // fresh document starts in the style Normal text.
    Editor()->insertPlainText(QStringLiteral("x"));
    EXPECT_EQ(FFrame->CurrentStyleName(), QStringLiteral("Normal text"));
    QAction* superscript = FFrame->Action(QStringLiteral("actFmtSuperscript"));
    superscript->trigger();
    EXPECT_EQ(FFrame->CurrentStyleName(), QStringLiteral("Superscript"));
    EXPECT_TRUE(superscript->isChecked());
    EXPECT_EQ(Editor()->currentCharFormat().verticalAlignment(), QTextCharFormat::AlignSuperScript);
    // The command is a switch: triggered a second time it leads back to Normal text. Checking the
    // name, the check mark and the vertical alignment together makes sure that the three do not
    // drift apart.
    superscript->trigger();
    EXPECT_EQ(FFrame->CurrentStyleName(), QStringLiteral("Normal text"));
    EXPECT_EQ(Editor()->currentCharFormat().verticalAlignment(), QTextCharFormat::AlignNormal);

    struct TSize {
        const char* Text;
        int Size;
    };
    // The text of the size box is not trusted to be a number: blanks around 72 are ignored, and
    // abc gives 10 points instead of keeping the 14 of the case before.
    for (const TSize& test : {TSize{"14", 14}, TSize{"abc", 10}, TSize{" 72 ", 72}}) {
        FFrame->ApplyFontSizeText(QString::fromLatin1(test.Text));
        EXPECT_EQ(Editor()->currentCharFormat().fontPointSize(), test.Size) << test.Text;
    }

    // text without a colour of its own checks "Auto" when the drop-down opens
    QMenu* colors = FFrame->findChild<QMenu*>(QStringLiteral("siFontColor"));
    ASSERT_TRUE(colors);
    FFrame->ApplyFontColor(Qt::red);
    // Emitting the signal stands for opening the drop-down, since the check mark is brought up to
    // date at that moment and not when the colour changes. That is why it is sent again after each
    // change.
    emit colors->aboutToShow();
    EXPECT_FALSE(FFrame->Action(QStringLiteral("actFmtAutoFontColor"))->isChecked());
    // An invalid QColor stands for no colour of its own. It takes the red away again, which the
    // check mark of Auto then shows.
    FFrame->ApplyFontColor(QColor());
    emit colors->aboutToShow();
    EXPECT_TRUE(FFrame->Action(QStringLiteral("actFmtAutoFontColor"))->isChecked());

    // the default font reaches the template; an empty name changes nothing
    FFrame->SetDefaultFont(QString(), 30, Qt::blue);
    // The call above had an empty font name together with 30 points and blue. The size still being
    // 10 shows that the call is dropped as a whole and not taken over in part.
    EXPECT_EQ(FFrame->TextStyles().first().Format.fontPointSize(), 10);
    FFrame->SetDefaultFont(QStringLiteral("Courier"), 12, Qt::darkGreen);
    // The index follows the fixed order of the template: 0 is the normal text, 1 the heading and 6
    // the superscript. Setting 12 points makes the superscript 12 - 1 = 11, so derived styles
    // follow the new default while the heading keeps its own colour.
    const auto& styles = FFrame->TextStyles();
    EXPECT_EQ(styles[0].Format.fontFamilies().toStringList(), QStringList{QStringLiteral("Courier")});
    EXPECT_EQ(styles[0].Format.foreground().color(), QColor(Qt::darkGreen));
    EXPECT_EQ(styles[1].Format.foreground().color(), QColor(Qt::blue)) << "Heading keeps its colour";
    EXPECT_EQ(styles[6].Format.fontPointSize(), 11) << "Superscript is one point smaller";
}

// The font size box typed into as the user does, the frame shown and active:
// a size from 1 to 1638 points applies to the selection on Enter (or on
// leaving the box), whether the list has it or not; one outside is refused
// with a message and changes nothing.
TEST_F(RichViewFrameTest, ATypedFontSizeIsAppliedAndOneOutOfRangeIsRefused)
{
    QStringList messages;
    TqvFunctionDialogAnswerer answerer;
    // Answers the message boxes in the program's place, so no window opens that would take the
    // focus away from the size box in the middle of a case. The texts are kept for comparison with
    // the expected refusal.
    answerer.OnMessageBox = [&](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
        messages << ARequest.Text;
        AResult = mrOk;
        return true;
    };
    TqvScopedDialogAnswerer scope(&answerer);
    FFrame->resize(700, 300);
    // The frame has to be shown and active, because leaving the box with Tab works through a real
    // change of focus, and a hidden widget does not get one.
    ShowActive(FFrame.get());
    Editor()->setPlainText(QStringLiteral("Sized text"));
    struct TCase {
        const char* Typed;
        Qt::Key Key;
        double Size;
        bool Refused;
    };
    // The order of the cases matters, since a refused size leaves the one before it: 0 and 2000
    // are expected to show the 12 set just before, and 1639 the 15. Moving a case means working
    // out its neighbours again. 1 and 1638 are the limits themselves and have to be accepted.
    const TCase cases[] = {
        {"13", Qt::Key_Return, 13, false}, {"100", Qt::Key_Return, 100, false}, {"12", Qt::Key_Return, 12, false},
        {"0", Qt::Key_Return, 12, true},   {"2000", Qt::Key_Return, 12, true},  {"15", Qt::Key_Tab, 15, false},
        {"1639", Qt::Key_Tab, 15, true},   {"1", Qt::Key_Return, 1, false},     {"1638", Qt::Key_Return, 1638, false},
    };
    // Built from the program's own text and the two limits, so the test follows a changed wording
    // but not a changed range.
    const QString refusal = Format(TqvRSStore::Sole()->InvalidFontSizeFmt(), 1, 1638);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Typed);
        messages.clear();
        // The focus goes back to the editor first, so that typing into the box starts with a
        // change of focus as it does for the user. The whole text is selected because the size
        // applies to the selection.
        Editor()->setFocus();
        Editor()->selectAll();
        QLineEdit* line = FFrame->cbFontSize()->lineEdit();
        TypeInto(line, QLatin1String(c.Typed));
        QTest::keyClick(line, c.Key);
        // Lets work that was queued by the key or by the change of focus run before the format is
        // read.
        QCoreApplication::processEvents();
        QTextCursor second(Editor()->document());
        // The format at a cursor position is that of the character before it. Position 2 thus
        // reads the i of Sized, inside the selection and not at its edge.
        second.setPosition(2);
        EXPECT_EQ(second.charFormat().fontPointSize(), c.Size);
        EXPECT_EQ(messages, c.Refused ? QStringList{refusal} : QStringList());
    }
}

TEST_F(RichViewFrameTest, TheTableCommandsShapeTheTable)
{
    // The dialog is made but not run; its start values and limits can be read without showing it.
    std::unique_ptr<TqvTableSizeForm> form(TqvBaseForm::Create<TqvTableSizeForm>(nullptr));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("New Table"));
    for (QSpinBox* box : {form->seRows(), form->seColumns()}) {
        EXPECT_EQ(box->value(), 3);
        EXPECT_EQ(box->minimum(), 1) << "0 rows cannot be entered";
        EXPECT_EQ(box->maximum(), 100);
    }

    // The largest size the dialog allows, in both directions. The editor is emptied afterwards,
    // which also ends the life of the table that big points to, so the pointer is not used again.
    FFrame->InsertTable(100, 100);
    QTextTable* big = Editor()->textCursor().currentTable();
    ASSERT_TRUE(big);
    EXPECT_EQ(big->rows(), 100);
    EXPECT_EQ(big->columns(), 100);
    Editor()->clear();

    FFrame->InsertTable(3, 3);
    QTextTable* table = Editor()->textCursor().currentTable();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->format().cellSpacing(), 0);
    EXPECT_EQ(table->format().border(), 1);
    struct TStep {
        const char* Command;
        int Rows;
        int Columns;
    };
    // The counts build on each other from 3 x 3: two more rows make 5, two more columns make 5,
    // then one of each is deleted, which leaves 4 x 4. A new step in the middle shifts the numbers
    // of the steps after it.
    const TStep steps[] = {{"rvActionTableInsertRowsAbove", 4, 3}, {"rvActionTableInsertRowsBelow", 5, 3},
                           {"rvActionTableInsertColLeft", 5, 4},   {"rvActionTableInsertColRight", 5, 5},
                           {"rvActionTableDeleteRows", 4, 5},      {"rvActionTableDeleteCols", 4, 4}};
    for (const TStep& step : steps) {
        FFrame->Action(QString::fromLatin1(step.Command))->trigger();
        EXPECT_EQ(table->rows(), step.Rows) << step.Command;
        EXPECT_EQ(table->columns(), step.Columns) << step.Command;
    }
    FFrame->Action(QStringLiteral("rvActionTableSelectRows"))->trigger();
    FFrame->Action(QStringLiteral("rvActionTableMergeCells"))->trigger();
    // The selected row has 4 cells after the steps above, and merged they are one cell that spans
    // 4 columns. The cell is looked up through the caret, which also shows that the caret is still
    // in the table after the merge.
    EXPECT_EQ(table->cellAt(Editor()->textCursor()).columnSpan(), 4);
    FFrame->Action(QStringLiteral("rvActionTableCellVAlignMiddle"))->trigger();
    EXPECT_EQ(table->cellAt(Editor()->textCursor()).format().verticalAlignment(), QTextCharFormat::AlignMiddle);
    // A text document keeps a paragraph behind a table, so the end of the document lies outside
    // it. The merge command has to notice the move of the caret and switch itself off.
    Editor()->moveCursor(QTextCursor::End);
    EXPECT_FALSE(FFrame->Action(QStringLiteral("rvActionTableMergeCells"))->isEnabled())
        << "table commands need the caret in a table";
}

TEST_F(RichViewFrameTest, FindReplaceAndLinksWorkOnTheDocument)
{
    Editor()->setPlainText(QStringLiteral("cat dog Cat cat"));
    // The dialog is used directly, without being shown. Its second argument gives it the replace
    // part that the test needs below.
    TqvFindReplaceDialog dialog(Editor(), true);
    dialog.edtFind()->setText(QStringLiteral("cat"));
    dialog.edtReplace()->setText(QStringLiteral("bird"));
    // From the end there is nothing left to find ahead, so a hit at position 0 can only come from
    // going round to the start.
    Editor()->moveCursor(QTextCursor::End);
    EXPECT_TRUE(dialog.FindNext()) << "the search wraps to the start";
    EXPECT_EQ(Editor()->textCursor().selectionStart(), 0);
    // With case respected, the Cat in the middle no longer counts. Two of the three places are
    // replaced, which both the returned number and the remaining Cat show.
    dialog.chkCase()->setChecked(true);
    EXPECT_EQ(dialog.ReplaceAll(), 2);
    EXPECT_EQ(Editor()->toPlainText(), QStringLiteral("bird dog Cat bird"));
    Editor()->undo();
    EXPECT_EQ(Editor()->toPlainText(), QStringLiteral("cat dog Cat cat")) << "replace all is one step";

    // the link dialog inserts the target as an anchor followed by a blank
    Editor()->clear();
    // Set up before the command is triggered, as trigger() does not return until the dialog has
    // closed. Fields filled by hand and accept() take the place of the user.
    WhenModalShows([](QWidget* AModal) {
        auto* form = qobject_cast<TqvHyperlinkForm*>(AModal);
        ASSERT_TRUE(form);
        form->edtText()->setText(QStringLiteral("site"));
        form->edtTarget()->setText(QStringLiteral("https://example.org/"));
        form->accept();
    });
    FFrame->Action(QStringLiteral("rvActionInsertHyperlink"))->trigger();
    EXPECT_EQ(Editor()->toPlainText(), QStringLiteral("site "));
    QTextCursor cursor(Editor()->document());
    // Position 2 lies inside the word site, so the format read there belongs to the link and not
    // to the blank after it. The blank lets the user type on outside the link.
    cursor.setPosition(2);
    EXPECT_EQ(cursor.charFormat().anchorHref(), QStringLiteral("https://example.org/"));
    EXPECT_TRUE(TRichViewUtils::SaveDocument(*Editor()->document()).contains("href=\"https://example.org/\""));
}

TEST_F(RichViewFrameTest, TextFilesAreReadByTheirEncodingAndBadFilesChangeNothing)
{
    QTemporaryDir dir;
    const QString text = QStringLiteral("Gr\u00FC\u00DFe \u0416");
    struct TCase {
        const char* Name;
        QByteArray Bytes;
        QString Expected;
        bool Ok;
    };
    // UTF-16 in little-endian order behind its byte order mark: the low byte goes first, so U+0416
    // is written as 16 04. Writing the bytes one by one makes the file the same on machines of
    // either byte order.
    QByteArray utf16("\xFF\xFE", 2);
    for (const QChar c : text) {
        utf16.append(static_cast<char>(c.unicode() & 0xFF));
        utf16.append(static_cast<char>(c.unicode() >> 8));
    }
    const TCase cases[] = {
        {"utf16.txt", utf16, text, true},
        {"bom.txt", "\xEF\xBB\xBF" + text.toUtf8(), text, true},
        {"plain.txt", text.toUtf8(), text, true},
        {"doc.RTF", "{\\rtf1\\ansi {\\b Bold} and plain\\par}", QStringLiteral("Bold and plain"), true},
        {"broken.rtf", "this is not rtf", QString(), false},
        {"missing.txt", QByteArray(), QString(), false},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        // The text present before shows two things at once: a good file is inserted at the caret,
        // here behind kept, and a bad one leaves the document as it was.
        Editor()->setPlainText(QStringLiteral("kept"));
        Editor()->moveCursor(QTextCursor::End);
        const QString path = dir.filePath(QString::fromLatin1(test.Name));
        // No bytes means no file. The case missing.txt relies on this and hands over a path at
        // which nothing exists.
        if (!test.Bytes.isEmpty())
            WriteFile(path, test.Bytes);
        if (test.Ok) {
            EXPECT_TRUE(FFrame->InsertTextFromFile(path));
            EXPECT_EQ(TRichViewUtils::GetPlainText(*Editor()->document(), true), QStringLiteral("kept") + test.Expected);
        } else {
            // Made in this branch because a good file shows no box. A catcher left waiting there
            // would close the window of a later case.
            TMessageCatcher message;
            EXPECT_FALSE(FFrame->InsertTextFromFile(path));
            EXPECT_EQ(message.Text(), QStringLiteral("The file format is not supported."));
            EXPECT_EQ(Editor()->toPlainText(), QStringLiteral("kept"));
        }
    }
}

TEST_F(RichViewFrameTest, APrintedDocumentReadsBackFromThePdf)
{
    Editor()->setPlainText(QStringLiteral("Quarterly summary\nSecond line"));
    // The table goes into the print as well, so the document printed is not plain text alone.
    FFrame->InsertTable(2, 2);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    // Printing into a PDF file needs no printer on the machine, and the result can be examined
    // afterwards.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    FFrame->PrintTo(printer);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5) == "%PDF-");
    // The header of the file has been checked by now without outside help. Reading the text back
    // needs a tool that may not be installed, and without it the test is reported as skipped and
    // not as failed.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    QProcess process;
    // The dash as output name makes the tool write the text to its standard output, where it is
    // read below, instead of to a file.
    process.start(pdftotext, {pdf, QStringLiteral("-")});
    ASSERT_TRUE(process.waitForFinished(30000));
    const QString read = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_TRUE(read.contains(QStringLiteral("Quarterly summary"))) << read.toStdString();
    EXPECT_TRUE(read.contains(QStringLiteral("Second line")));
}

TEST_F(RichViewFrameTest, EveryEditorSetsUpAndPrintsThePagesOfTheProgramsOnePrinter)
{
    THookKeeper keeper(TqvRichViewHooks::HasPrinter());
    // Tells the program that there is a printer, whatever the machine has. Without it the commands
    // would end with the message tested further below and no dialog would show.
    TqvRichViewHooks::HasPrinter() = [] { return true; };
    // The address is kept to show later that the preview of another editor works on this same
    // object and not on one with equal settings.
    QPrinter* shared = &TqvDBRichViewEditFrame::Printer();

    // the page setup of another editor works on the program's printer
    ASSERT_EQ(shared->pageLayout().orientation(), QPageLayout::Portrait);
    {
        // The second editor lives in this block alone. After it any setting still in force must be
        // held by the shared printer, since the editor that made it is gone.
        std::unique_ptr<TqvDBRichViewEditFrame> other(TqvBaseFrame::Create<TqvDBRichViewEditFrame>(nullptr));
        WhenModalShows([&](QWidget* AModal) {
            if (auto* form = qobject_cast<TqvPageSetupForm*>(AModal)) {
                // what the user chose there
                form->rbLandscape()->setChecked(true);
                form->btnOK()->click();
                return;
            }
            // A window other than the page setup is closed, so an unexpected dialog lets the test
            // fail below instead of blocking it.
            AModal->close();
        });
        other->PageSetup();
    }
    EXPECT_EQ(shared->pageLayout().orientation(), QPageLayout::Landscape) << "set on the program's printer";
    // the editor is gone, its setting stays for this editor's preview
    ASSERT_TRUE(TqvDBRichViewEditFrame::HasSharedPrinter());
    // Stays null if no preview dialog appears, and the comparison with the shared printer then
    // fails. The orientation starts as Portrait for the same reason, because Landscape is the
    // value expected.
    QPrinter* previewed = nullptr;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    WhenModalShows([&](QWidget* AModal) {
        if (auto* dialog = qobject_cast<QPrintPreviewDialog*>(AModal)) {
            // Printer and orientation are taken down while the dialog is open. Afterwards the
            // dialog may be gone, and the printer can be asked about through it no more.
            previewed = dialog->printer();
            orientation = previewed->pageLayout().orientation();
        }
        AModal->close();
    });
    FFrame->PrintPreview();
    EXPECT_EQ(previewed, shared);
    EXPECT_EQ(orientation, QPageLayout::Landscape);
}

TEST_F(RichViewFrameTest, ThePageSetupOfAPrinterThatWritesFilesIsTheProgramsOwnAndGivesNoQtWarning)
{
    THookKeeper keeper(TqvRichViewHooks::HasPrinter());
    TqvRichViewHooks::HasPrinter() = [] { return true; };
    QPrinter& printer = TqvDBRichViewEditFrame::Printer();
    // The rest of the test is about a printer that writes files. If the environment supplies a
    // native one the test stops here, as another page setup dialog might come up then.
    ASSERT_NE(printer.outputFormat(), QPrinter::NativeFormat) << "no print server here: the program's PDF printer";
    QStringList shown;
    double margin = 0;
    TqvFunctionDialogAnswerer answerer;
    answerer.OnModalForm = [&](QDialog& AForm, TModalResult& AResult) {
        shown << AForm.objectName();
        // Cancel is the answer for whatever form comes. The page setup form changes it to OK
        // below, so an unexpected form cannot confirm anything.
        AResult = mrCancel;
        if (auto* form = qobject_cast<TqvPageSetupForm*>(&AForm)) {
            // the printer's page first, then what the user chooses
            EXPECT_TRUE(form->PageLayout().pageSize().isEquivalentTo(printer.pageLayout().pageSize()));
            // The paper is looked up by the name Qt gives it, so the test does not depend on the
            // order of the list.
            form->cbPaperSize()->setCurrentIndex(form->cbPaperSize()->findText(QPageSize(QPageSize::Letter).name()));
            form->rbLandscape()->setChecked(true);
            // The form works in inches or in millimetres, depending on its surroundings. One inch
            // or 25 mm is a sensible margin in either unit, and the number chosen later tells
            // which unit it was.
            margin = form->MarginUnit() == QPageLayout::Inch ? 1 : 25;
            form->edtMarginLeft()->setValue(margin);
            AResult = mrOk;
        }
        return true;
    };
    TqvScopedDialogAnswerer scope(&answerer);
    {
        // The warnings are collected during this one call. The closer beside them deals with a
        // dialog that bypasses the answerer, and its list has to be empty, which shows that the
        // form answered above was the only modal one.
        TQtWarnings warnings;
        TStrayModalCloser stray;
        FFrame->PageSetup();
        EXPECT_EQ(shown, QStringList{QStringLiteral("PageSetupForm")});
        EXPECT_TRUE(stray.Closed.isEmpty()) << stray.Closed.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(warnings.Lines.isEmpty()) << warnings.Lines.join(QLatin1Char('\n')).toStdString();
    }
    const QPageLayout layout = printer.pageLayout();
    EXPECT_EQ(layout.pageSize().id(), QPageSize::Letter);
    EXPECT_EQ(layout.orientation(), QPageLayout::Landscape);
    // A margin of 1 can only mean inches here, as the other choice is 25. The tolerance allows for
    // the rounding when the page layout converts between units.
    EXPECT_NEAR(layout.margins(margin == 1 ? QPageLayout::Inch : QPageLayout::Millimeter).left(), margin, 0.01);
    // Cancel leaves the printer as it is
    answerer.OnModalForm = [](QDialog&, TModalResult& AResult) {
        AResult = mrCancel;
        return true;
    };
    // The printer still has the Letter page and landscape from the first run. Were Cancel to write
    // anything back, these two values are where it would be expected to show.
    FFrame->PageSetup();
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::Letter);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
}

TEST_F(RichViewFrameTest, TheColourDropDownsHoldTheColourGridAndItsChoiceIsApplied)
{
    Editor()->insertPlainText(QStringLiteral("coloured"));
    Editor()->selectAll();
    struct TCase {
        const char* Menu;
        const char* Auto;
        const char* Item;
        const char* More;
        bool Text;
    } cases[] = {
        {"siFontColor", "actFmtAutoFontColor", "ciFontColorPicker", "actFmtMoreFontColor", true},
        {"siFontBackColor", "actFmtTransparentBackColor", "ciFontBackColorPicker", "actFmtMoreBackColor", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Menu);
        auto* menu = FFrame->findChild<QMenu*>(QLatin1String(c.Menu));
        ASSERT_TRUE(menu);
        // "Auto" (or "Transparent"), the grid, "More Colors...": no list of colour codes
        QStringList items;
        // Walks through the complete menu: the list of names compared afterwards fixes both the
        // entries and their order, and a submenu or a colour code as caption would fail on the
        // way.
        for (QAction* action : menu->actions()) {
            items << action->objectName();
            EXPECT_EQ(action->menu(), nullptr);
            EXPECT_FALSE(action->text().startsWith(QLatin1Char('#'))) << action->text().toStdString();
        }
        EXPECT_EQ(items, (QStringList{QLatin1String(c.Auto), QLatin1String(c.Item), QLatin1String(c.More)}));
        // The grid sits in the menu as a widget action in second place, between the automatic
        // colour and the dialog. The comparison of the names above has already made sure that
        // index 1 exists and is the right entry.
        auto* item = qobject_cast<QWidgetAction*>(menu->actions().at(1));
        ASSERT_TRUE(item);
        auto* picker = qobject_cast<TqvColorPicker*>(item->defaultWidget());
        ASSERT_TRUE(picker);
        EXPECT_FALSE(picker->ShowColorHints());
        EXPECT_FALSE(picker->ShowMoreColors()) << "the menu's own More Colors follows the grid";
        // a colour of the grid goes to the selection
        const int red = static_cast<int>(TqvColorPicker::StandardColors().indexOf(clRed));
        // indexOf gives -1 for a colour that is not in the grid. The ASSERT keeps that from
        // reaching PickCell as a cell number.
        ASSERT_GE(red, 0);
        picker->PickCell(red);
        // Position 3 is inside the word coloured, which is still selected. The first case is read
        // as the text colour, the second as the background of the characters.
        QTextCursor at(Editor()->document());
        at.setPosition(3);
        const QTextCharFormat format = at.charFormat();
        EXPECT_EQ(c.Text ? format.foreground().color() : format.background().color(),
                  TGraphicsUtils::ColorToQColor(clRed));
        // opened again, the grid frames the colour its button applies
        picker->SetColor(clBlack);
        emit menu->aboutToShow();
        // The grid was set to black just before, so the red frame has to come from opening the
        // menu and cannot be left over from the choice above.
        EXPECT_EQ(picker->SelectedCell(), red);
    }
}

TEST_F(RichViewFrameTest, MoreColorsAndParagraphBackgroundAskTheProgramsColourDialog)
{
    Editor()->insertPlainText(QStringLiteral("coloured"));
    Editor()->selectAll();
    // One answerer serves the three commands and gives blue each time. The colours are told apart
    // afterwards by where they ended up: text, character background and paragraph background.
    TColorDialogAnswers answers(clBlue);
    TStrayModalCloser stray;
    for (const char* name : {"actFmtMoreFontColor", "actFmtMoreBackColor", "rvActionParaColor"}) {
        QAction* action = FFrame->Action(QLatin1String(name));
        ASSERT_TRUE(action && action->isEnabled()) << name;
        action->trigger();
    }
    // Three equal names mean that the program's dialog was asked once per command. With the empty
    // list of stray windows it shows that no other dialog was used beside it.
    EXPECT_EQ(answers.Asked, QStringList(3, QStringLiteral("TqvColorDialog")));
    EXPECT_TRUE(stray.Closed.isEmpty()) << stray.Closed.join(QLatin1Char(' ')).toStdString();
    const QColor blue = TGraphicsUtils::ColorToQColor(clBlue);
    QTextCursor at(Editor()->document());
    at.setPosition(3);
    EXPECT_EQ(at.charFormat().foreground().color(), blue);
    EXPECT_EQ(at.charFormat().background().color(), blue);
    EXPECT_EQ(at.blockFormat().background().color(), blue);
}

TEST_F(RichViewFrameTest, WithoutAPrinterThePrintCommandsOnlyTellSo)
{
    THookKeeper keeper(TqvRichViewHooks::HasPrinter());
    TqvRichViewHooks::HasPrinter() = [] { return false; };
    // A new frame is needed, because FFrame was made in SetUp before the hook was replaced and the
    // visibility of the print commands is checked on a frame made under the new answer.
    std::unique_ptr<TqvDBRichViewEditFrame> frame(TqvBaseFrame::Create<TqvDBRichViewEditFrame>(nullptr));
    EXPECT_FALSE(frame->Action(QStringLiteral("itmActionPrint"))->isVisible());
    EXPECT_FALSE(frame->Action(QStringLiteral("itmActionPrintPreview"))->isVisible());
    EXPECT_TRUE(frame->Action(QStringLiteral("rvActionPrint"))->isVisible()) << "the menus keep the command";
    const std::function<void()> commands[] = {[&] { frame->Print(); }, [&] { frame->PrintPreview(); },
                                              [&] { frame->PageSetup(); }};
    for (const auto& command : commands) {
        // One catcher per command. The message has to come from each of the three, since they can
        // also be reached when the buttons are hidden.
        TMessageCatcher message;
        command();
        EXPECT_EQ(message.Text(), QStringLiteral("No default printer. Please set the default printer in the 'Control "
                                               "Panel' before continuing."));
    }
}

TEST_F(RichViewFrameTest, ANullDocumentTakesTheUsersDefaultParagraphAndPage)
{
    // A margin of 7 stands for what the document already has by design. It is neither 0 nor one of
    // the tested settings, so the result tells clearly where the value came from.
    QTextFrameFormat design = Editor()->document()->rootFrame()->frameFormat();
    design.setLeftMargin(7);
    Editor()->document()->rootFrame()->setFrameFormat(design);
    struct TCase {
        int Left;
        int Expected;
    };
    // -1 stands for not set and leaves the 7 of the design. 0 is a real choice and has to be taken
    // as such: treating it like not set would give 7 in the last case.
    for (const TCase test : {TCase{-1, 7}, TCase{20, 20}, TCase{0, 0}}) {
        // The settings are kept in memory and made anew per case, so nothing is read from or
        // written to a file of the user. The ini object is declared before the options that point
        // to it and so outlives them.
        TMemIniFile ini;
        TqvRichViewEditOptions options;
        options.SetIniFile(&ini);
        options.SetDefaultLeftMargin(test.Left);
        options.SetDefaultParaAlignment(TRVAlignment::rvaCenter);
        options.SetDefaultParaSpaceAfter(6);
        FFrame->ApplyEmptyDocumentDefaults(options);
        EXPECT_EQ(Editor()->document()->rootFrame()->frameFormat().leftMargin(), test.Expected) << test.Left;
        const QTextBlockFormat block = Editor()->document()->begin().blockFormat();
        EXPECT_TRUE(block.alignment().testFlag(Qt::AlignHCenter));
        EXPECT_EQ(block.bottomMargin(), 6);
        // Puts the margin of the design back, as the call has just changed it. The next case would
        // otherwise start from 20 instead of 7.
        design.setLeftMargin(7);
        Editor()->document()->rootFrame()->setFrameFormat(design);
    }
}

TEST_F(RichViewFrameTest, TheFaceButtonDropsDownAPickerWhoseChoiceIsInserted)
{
    auto* picker = FFrame->findChild<TqvImagePicker*>(QStringLiteral("ipFace"));
    ASSERT_TRUE(picker);
    // The picker opens with face 13 chosen. The cell clicked below is another one, so the change
    // of the index proves that the click arrived.
    EXPECT_EQ(picker->SelImageIndex(), 13);
    ASSERT_GT(picker->ImageCount(), 3);
    // The middle of the cell is asked from the picker itself, so the click hits it at whatever
    // size the cells have. The check before makes sure that there is a cell 3.
    const QPointF at = picker->CellRect(3).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, picker->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(picker, &press);
    EXPECT_EQ(picker->SelImageIndex(), 3);
    QStringList names;
    // The names are read directly from the fragments, as a face has no embedded bytes to decode. A
    // single name, that of face 3, shows that choosing inserts at once and exactly one picture.
    for (QTextBlock block = Editor()->document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                names.append(it.fragment().charFormat().toImageFormat().name());
    EXPECT_EQ(names, QStringList{TRichViewUtils::FaceImageName(3)});
    // the button inserts the chosen face again
    FFrame->Action(QStringLiteral("actInsFace"))->trigger();
    // A picture takes up one character in the text. Length 2 therefore means the face from the
    // click and the one from the button.
    EXPECT_EQ(Editor()->toPlainText().size(), 2);
}

TEST(RichViewReadingOrderTest, AMiddleEastLocaleReadsTheProgramsIniFile)
{
    QTemporaryDir dir;
    const QString one = dir.filePath(QStringLiteral("one.ini"));
    const QString zero = dir.filePath(QStringLiteral("zero.ini"));
    WriteFile(one, "[General]\r\nBiDiMode=1\r\n");
    WriteFile(zero, "[General]\r\nBiDiMode=0\r\n");
    struct TCase {
        QLocale::Language Language;
        QString Ini;
        Qt::LayoutDirection Expected;
    };
    // Right to left needs both, a language of the Middle East and BiDiMode=1 in the file. A value
    // of 0, a file that does not exist or a language such as German each lead to left to right on
    // their own.
    const TCase cases[] = {{QLocale::Arabic, one, Qt::RightToLeft},
                           {QLocale::Hebrew, one, Qt::RightToLeft},
                           {QLocale::Arabic, zero, Qt::LeftToRight},
                           {QLocale::Arabic, dir.filePath(QStringLiteral("none.ini")), Qt::LeftToRight},
                           {QLocale::German, one, Qt::LeftToRight}};
    for (const TCase& test : cases)
        EXPECT_EQ(TqvDBRichViewEditFrame::ReadingOrder(QLocale(test.Language), test.Ini), test.Expected)
            << QLocale::languageToString(test.Language).toStdString();
}

// ---------------------------------------------------------------------------
// The editor on a task of the fixture data file.

// A key as the user presses it on the focused control.
void Press(QWidget* AControl, Qt::Key AKey, Qt::KeyboardModifiers AModifiers = Qt::NoModifier,
           const QString& AText = QString())
{
    // The events go straight to the control, without the window system in between. The text has to
    // be given for letters, since it is what the editor inserts; for End or Backspace the key code
    // is enough.
    QKeyEvent press(QEvent::KeyPress, AKey, AModifiers, AText);
    QApplication::sendEvent(AControl, &press);
    QKeyEvent release(QEvent::KeyRelease, AKey, AModifiers, AText);
    QApplication::sendEvent(AControl, &release);
}

// A letter typed at the end of the document, then taken back with Backspace.
void TypeAndTakeBack(TDBRichViewEditDx* AEditor)
{
    // Afterwards the text is what it was, yet the editor has seen two changes and has a longer
    // undo history. That is what makes it a test of whether the program compares contents or just
    // notes that something was typed.
    AEditor->setFocus();
    Press(AEditor, Qt::Key_End, Qt::ControlModifier);
    Press(AEditor, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    Press(AEditor, Qt::Key_Backspace);
}

class DBRichViewEditTest : public TXoDBFileTest {
protected:
    void SetUp() override
    {
        // The base class goes first, as it supplies the data file object and the folder. The
        // record units are registered before the file is made and before an object is created from
        // its rows.
        TXoDBFileTest::SetUp();
        RegisterRecordUnits();
        const QString path = FilePath(QStringLiteral("Fixture.cvqw"));
        MakeFixtureDataFile(path);
        DBFile().Open(path, QString());
        // The smallest id makes the choice of the row repeatable. The test with two data sources
        // takes the largest one, to have a second row.
        const int32_t id = Scalar(QStringLiteral("SELECT MIN(C_ID) FROM T_Task")).toInt();
        TDomainObjectPtr<> object = TTask::ClassType()->Create(id, false);
        // release() passes the ownership on to FTask with its more specific type. Without it the
        // object would be destroyed at the end of SetUp and the data source would point to a row
        // that is gone.
        FTask.reset(static_cast<TInfoObject*>(object.release()));
        FSource = std::make_unique<TDataSource>(Row());
        // A freshly created object may have its row in another state. The tests start from
        // browsing, because many of them check that an edit is what moves the row out of it.
        if (Row()->State() != TDataSetState::dsBrowse)
            Row()->Cancel();
    }
    void TearDown() override
    {
        // Taken down against the order of building: the editor uses the data source, the source
        // uses the row, and the row belongs to the task, which comes from the file. Closing the
        // file first would leave the others with a row behind which there is nothing.
        FEdit.reset();
        FSource.reset();
        FTask.reset();
        if (DBFile().Active())
            DBFile().Close({}, false, false);
        TXoDBFileTest::TearDown();
    }
    // The row belongs to FTask, so the pointer holds until TearDown. Fields are looked up by name
    // on each call and need not be kept.
    TDataSet* Row() { return FTask->DataHolder()->DataSet(); }
    TField& Comment() { return Row()->FieldByName(QStringLiteral("C_Comment")); }
    TField& Flag() { return Row()->FieldByName(QStringLiteral("C_CommentIsCompressed")); }
    // Makes a bound editor and shows it, which is when its frame is built. The editor is held by
    // FEdit, so a further call destroys the one before and references to it must not be used any
    // more.
    TqvDBRichViewEdit& Edit(bool AAdvanced = true)
    {
        FEdit = std::make_unique<TqvDBRichViewEdit>();
        FEdit->SetAdvancedEdit(AAdvanced);
        FEdit->SetDataSource(FSource.get());
        FEdit->SetDataField(QStringLiteral("C_Comment"));
        FEdit->resize(500, 300);
        FEdit->show();
        return *FEdit;
    }
    // Writes the bytes as they are, without passing through the compression, so a test can also
    // set up pairs of bytes and flag that the program itself would not write. The editor bound to
    // the row sees it like a change from elsewhere.
    void Store(const QByteArray& ARaw, const QVariant& AFlag)
    {
        Row()->Edit();
        Flag().SetValue(AFlag);
        Comment().SetAsBytes(ARaw);
        Row()->Post();
    }
    TDomainObjectPtr<TInfoObject> FTask;
    std::unique_ptr<TDataSource> FSource;
    std::unique_ptr<TqvDBRichViewEdit> FEdit;
};

TEST_F(DBRichViewEditTest, TheDocumentIsStoredByTheRowsFlagAndReadsBackTheSame)
{
    QTextDocument sample;
    QTextCursor(&sample).insertText(QStringLiteral("stored once"));
    const QByteArray document = TRichViewUtils::SaveDocument(sample);
    struct TCase {
        const char* Name;
        QVariant Flag;
        bool Compressed;
    };
    // The flag of the row decides whether the document is compressed. A null flag counts like
    // false, which is what rows without a value in that column need.
    const TCase cases[] = {{"true", true, true}, {"false", false, false}, {"null", QVariant(), false}};
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        Store(QByteArray(), test.Flag);
        TqvDBRichViewEdit& edit = Edit();
        TDBRichViewEditDx* editor = edit.GetRichView();
        editor->insertPlainText(QStringLiteral("Typed text"));
        // Checked before posting: inserting the text must by itself have put the row into edit
        // mode, otherwise Post would have nothing to write.
        ASSERT_EQ(Row()->State(), TDataSetState::dsEdit);
        Row()->Post();
        // raw is the content of the column, plain the same after undoing the compression. They
        // differ exactly when the row's flag asks for compression, and plain has to be the
        // document itself in each case.
        const QByteArray raw = Comment().AsBytes();
        const QByteArray plain = TCompressedField::SaveToBytes(Comment());
        EXPECT_EQ(plain, TRichViewUtils::SaveDocument(*editor->document()));
        EXPECT_EQ(raw != plain, test.Compressed);
        EXPECT_EQ(Row()->FieldByName(QStringLiteral("C_CommentPlainText")).AsString(), QStringLiteral("Typed text"));

        // a second editor reads the document and, unchanged, leaves its bytes
        FEdit.reset();
        TqvDBRichViewEdit& again = Edit();
        EXPECT_EQ(again.toPlainText(), QStringLiteral("Typed text"));
        // Edit and Post without a change in the editor. Were the document saved again on each
        // Post, the bytes could change although nobody touched the text.
        Row()->Edit();
        Row()->Post();
        EXPECT_EQ(Comment().AsBytes(), raw);
        // saved again after a change, the bytes read back equal what was written
        again.GetRichView()->moveCursor(QTextCursor::End);
        again.insertPlainText(QStringLiteral("!"));
        // The insertion before has brought the row back into edit mode, so this Post writes the
        // changed document without the editor having lost the focus.
        Row()->Post();
        const QByteArray written = TCompressedField::SaveToBytes(Comment());
        FEdit.reset();
        TqvDBRichViewEdit& third = Edit();
        EXPECT_EQ(third.toPlainText(), QStringLiteral("Typed text!"));
        QTextDocument reread;
        // The same default font as in the editor, for the reason given in the round trip test:
        // saving depends on it, and the two results are compared byte for byte.
        reread.setDefaultFont(third.document()->defaultFont());
        TRichViewUtils::LoadDocument(written, reread);
        EXPECT_EQ(TRichViewUtils::SaveDocument(reread), TRichViewUtils::SaveDocument(*third.document()));
    }

    // a document stored plain under a true flag is read as it is stored
    Store(document, true);
    TqvDBRichViewEdit& edit = Edit();
    // The bytes were put in uncompressed while the flag says true. The reader has to look at the
    // bytes and not to rely on the flag, or the document would count as unreadable.
    EXPECT_TRUE(edit.DocumentReadable());
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("stored once"));
}

TEST_F(DBRichViewEditTest, AColumnOfAnotherFormatStaysByteIdenticalUntilTheUserChoosesToEditItsText)
{
    // Neither a stored document nor compressed data, with control bytes in it that would not
    // survive a passage through text. Comparing with these bytes later shows the smallest
    // rewriting.
    const QByteArray old = QByteArrayLiteral("{\\rtf1 \\b Old} binary \x01\x02 comment");
    Store(old, false);
    Row()->Edit();
    // The row carries a plain text beside the document. It is what the editor falls back to when
    // it cannot read the column, so the user sees the old words instead of an empty field.
    Row()->FieldByName(QStringLiteral("C_CommentPlainText")).SetAsString(QStringLiteral("Old comment"));
    Row()->Post();
    TqvDBRichViewEdit& edit = Edit();
    TDBRichViewEditDx* editor = edit.GetRichView();
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("Old comment"));
    EXPECT_TRUE(editor->isReadOnly());
    EXPECT_TRUE(edit.Frame()->lblNotice()->isVisible());
    // Inserted by program, which is a way past the keyboard handling of a read-only control. The
    // text, the row and the column have to stay as they are even then.
    editor->insertPlainText(QStringLiteral("typed over"));
    EXPECT_EQ(Row()->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("Old comment"));
    // Asks for the writing directly. With an unreadable column it must write nothing, as the shown
    // text is a substitute and would replace the original.
    editor->UpdateRecord();
    EXPECT_EQ(Comment().AsBytes(), old);

    // the user declines, then agrees
    auto* button = edit.Frame()->findChild<QAbstractButton*>(QStringLiteral("btnEditAsPlainText"));
    ASSERT_TRUE(button);
    // Closing the question counts as declining. The editor stays read-only and the button can be
    // used again, which the second click needs.
    WhenModalShows([](QWidget* AModal) { AModal->close(); });
    button->click();
    EXPECT_TRUE(editor->isReadOnly());
    WhenModalShows([](QWidget* AModal) {
        auto* box = qobject_cast<QMessageBox*>(AModal);
        ASSERT_TRUE(box);
        for (QAbstractButton* b : box->buttons())
            if (box->buttonRole(b) == QMessageBox::YesRole)
                b->click();
    });
    button->click();
    EXPECT_FALSE(editor->isReadOnly());
    EXPECT_FALSE(edit.Frame()->lblNotice()->isVisible());
    EXPECT_EQ(Comment().AsBytes(), old) << "agreeing alone writes nothing";
    // the text shown, typed into and taken back, is the text agreed on
    TypeAndTakeBack(editor);
    // Ends the editing as leaving the control would. The shown text now serves as the starting
    // point to compare with, although the column still holds the old bytes.
    edit.EditingFinished();
    EXPECT_FALSE(Row()->Modified());
    EXPECT_EQ(Comment().AsBytes(), old) << "a letter typed and taken back writes nothing";
    editor->moveCursor(QTextCursor::End);
    // The first real change after agreeing. With the Post that follows, the old content is
    // replaced by a document made from the plain text and the addition.
    editor->insertPlainText(QStringLiteral(", edited"));
    Row()->Post();
    EXPECT_EQ(TRichViewUtils::GetPlainText(*Row(), QStringLiteral("C_Comment"), true),
              QStringLiteral("Old comment, edited"));
}

TEST_F(DBRichViewEditTest, TheBackgroundCommandAsksTheProgramsColourDialogAndEditsTheRecord)
{
    TqvDBRichViewEdit& edit = Edit();
    // The row must be at rest before the command, so that the edit mode seen at the end is known
    // to come from choosing the background.
    ASSERT_EQ(Row()->State(), TDataSetState::dsBrowse);
    TColorDialogAnswers answers(clYellow);
    TStrayModalCloser stray;
    edit.Frame()->Action(QStringLiteral("rvActionBackground"))->trigger();
    EXPECT_EQ(answers.Asked, QStringList{QStringLiteral("TqvColorDialog")});
    EXPECT_TRUE(stray.Closed.isEmpty()) << stray.Closed.join(QLatin1Char(' ')).toStdString();
    // The background belongs to the page and not to the text, so it is read from the root frame.
    // It counts as a change of the document although no character was touched.
    EXPECT_EQ(edit.GetRichView()->document()->rootFrame()->frameFormat().background().color(),
              TGraphicsUtils::ColorToQColor(clYellow));
    EXPECT_EQ(Row()->State(), TDataSetState::dsEdit);
}

TEST_F(DBRichViewEditTest, ItsMessagesComeFromTheTextStore)
{
    // The string is split after \xB6 because a hex escape in C++ takes in as many hex digits as
    // follow, and the f of the next word is one. In the second text a p follows, which is no hex
    // digit, so no split is needed there.
    WriteProgramFile(QStringLiteral("Language/Test.lng"),
                     "\xEF\xBB\xBF[General]\r\nLanguageName=Test\r\nLangID=07\r\n[qvStrings]\r\n"
                     "ConfirmOpenFileLinkFmt=\"%s\" \xC3\xB6"
                     "ffnen?\r\n"
                     "LinkCannotBeOpenedFmt=Diese Verkn\xC3\xBCpfung geht nicht: %s\r\n"
                     "EditUnreadableDocumentAsTextPrompt=Als Text bearbeiten?\r\n");
    TqvMultiLang::Sole()->Localize(QStringLiteral("Test.lng"), true);
    QStringList messages;
    TqvFunctionDialogAnswerer answerer;
    answerer.OnMessageBox = [&messages](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
        messages << ARequest.Text;
        // No is the answer to both questions: the file stays closed and the column stays
        // unreadable. The texts are the point here, and declining keeps the row unchanged.
        AResult = mrNo;
        return true;
    };
    TqvScopedDialogAnswerer scope(&answerer);
    THookKeeper keeper(TDBRichViewEditDx::UrlOpener());
    TDBRichViewEditDx::UrlOpener() = [](const QUrl&) { return true; };
    const QByteArray old = QByteArrayLiteral("{\\rtf1 Old}");
    Store(old, false);
    TqvDBRichViewEdit& edit = Edit();
    EXPECT_FALSE(edit.GetRichView()->ActivateLink(QUrl(QStringLiteral("file:///tmp/x.txt"))));
    EXPECT_FALSE(edit.GetRichView()->ActivateLink(QUrl(QStringLiteral("javascript:alert(1)"))));
    auto* button = edit.Frame()->findChild<QAbstractButton*>(QStringLiteral("btnEditAsPlainText"));
    ASSERT_TRUE(button);
    button->click();
    // Three texts in the order of the actions: the question about the file with its path, the
    // refusal with the complete address, and the question of the button. The language file has to
    // win over the built-in English in each.
    EXPECT_EQ(messages, (QStringList{QString::fromUtf8("\"/tmp/x.txt\" \xC3\xB6"
                                                       "ffnen?"),
                                     QString::fromUtf8("Diese Verkn\xC3\xBCpfung geht nicht: javascript:alert(1)"),
                                     QStringLiteral("Als Text bearbeiten?")}));
}

TEST_F(DBRichViewEditTest, TheFirstKeystrokeEntersEditAndAnEqualRefreshKeepsCaretAndUndo)
{
    QTextDocument sample;
    QTextCursor(&sample).insertText(QStringLiteral("Hello world"));
    Store(TRichViewUtils::SaveDocument(sample), true);
    TqvDBRichViewEdit& edit = Edit();
    TDBRichViewEditDx* editor = edit.GetRichView();
    editor->setFocus();
    QTextCursor caret = editor->textCursor();
    // Position 5 is right behind Hello. The x typed there gives Hellox world with the caret at 6;
    // a reload at the change into edit mode would lose the key or put the caret back to the start.
    caret.setPosition(5);
    editor->setTextCursor(caret);
    ASSERT_EQ(Row()->State(), TDataSetState::dsBrowse);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(editor, &press);
    EXPECT_EQ(Row()->State(), TDataSetState::dsEdit);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("Hellox world"));
    EXPECT_EQ(editor->textCursor().position(), 6) << "the caret stays";
    EXPECT_TRUE(editor->document()->isUndoAvailable());

    // posting and refreshing with equal content reload nothing
    Row()->Post();
    Row()->Edit();
    // Another column is changed, so the row refreshes its controls while the document stays equal.
    // The editor has to recognise this by comparison, because loading it again would throw away
    // the undo history and the caret.
    Row()->FieldByName(QStringLiteral("C_Subject")).SetAsString(QStringLiteral("Another subject"));
    Row()->Post();
    EXPECT_TRUE(editor->document()->isUndoAvailable());
    EXPECT_EQ(editor->textCursor().position(), 6);

    // a different stored document replaces it and starts a new history
    QTextDocument other;
    QTextCursor(&other).insertText(QStringLiteral("Changed elsewhere"));
    // Written past the editor, as another part of the program would do it. Here reloading is
    // right, and the undo history must go, since its steps belong to the text that was replaced.
    Store(TRichViewUtils::SaveDocument(other), true);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("Changed elsewhere"));
    EXPECT_FALSE(editor->document()->isUndoAvailable());

    // Escape is the host form's
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(editor, &escape);
    // Not accepted, so Qt passes the key on to the parent widgets, where a form can close itself
    // with it.
    EXPECT_FALSE(escape.isAccepted());
}

TEST_F(DBRichViewEditTest, LeavingTheEditorWritesTheDocumentIntoTheRow)
{
    TqvDBRichViewEdit& edit = Edit();
    // A second control that can take the focus, in a window made active, so the editor has
    // somewhere to lose it to.
    auto* other = new QLineEdit(FEdit.get());
    other->show();
    FEdit->activateWindow();
    TDBRichViewEditDx* editor = edit.GetRichView();
    editor->setFocus();
    editor->insertPlainText(QStringLiteral("Written on leave"));
    ASSERT_EQ(Row()->State(), TDataSetState::dsEdit);
    // While the user is still typing the column remains null: the row is in edit mode, but the
    // document is written when the editing ends and not with each key.
    EXPECT_TRUE(Comment().IsNull());
    // The event is sent directly, so the test does not depend on how the window system hands out
    // the focus.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(editor, &out);
    EXPECT_EQ(TRichViewUtils::GetPlainText(*Row(), QStringLiteral("C_Comment"), true),
              QStringLiteral("Written on leave"));
    EXPECT_FALSE(editor->Modified());
    // Throws the edit away, as the test has seen what it wanted and the row should be at rest when
    // it is taken down.
    Row()->Cancel();
}

// What the user leaves as it was read is not written, whatever form the
// stored document has (the writer's own, written under another default font,
// HTML of another writer, an empty or null column): a letter typed and taken
// back leaves the column's bytes and the row unchanged. A change of the text,
// of its formatting or of the page is written.
TEST_F(DBRichViewEditTest, OnlyADocumentThatDiffersFromTheOneReadIsWritten)
{
    // Builds the same small document with or without a font of its own. The pointer is null for
    // the usual default font; with another one the stored HTML differs although the text is the
    // same.
    auto written = [](const QFont* AFont) {
        QTextDocument document;
        if (AFont)
            document.setDefaultFont(*AFont);
        QTextCursor cursor(&document);
        cursor.insertText(QStringLiteral("Hello "));
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        cursor.insertText(QStringLiteral("world"), bold);
        cursor.insertBlock();
        // The empty format is given explicitly, because the new paragraph would otherwise go on in
        // the bold of the word before it.
        cursor.insertText(QStringLiteral("second paragraph"), QTextCharFormat());
        return TRichViewUtils::SaveDocument(document);
    };
    const QFont serif(QStringLiteral("DejaVu Serif"), 15);
    // Begins with the marker and therefore counts as a stored document, but its HTML is not what
    // the program's own writer would produce. Saving it again would give other bytes, so comparing
    // bytes is not enough to tell whether the user changed something.
    const QByteArray foreignHtml =
        TRichViewUtils::DocumentMarker() +
        QByteArrayLiteral("<p>Call <b>Ada</b> at <i>noon</i>.</p><ul><li>slides</li><li>notes</li></ul>"
                          "<table border=\"1\"><tr><td>a</td><td>b</td></tr></table>"
                          "<p align=\"center\"><img src=\"qvface:3\"> and <img src=\"data:image/png;base64,") +
        Png(12, 8).toBase64() + QByteArrayLiteral("\"></p>");
    struct TStored {
        const char* Name;
        QByteArray Bytes;
        bool Null;
    };
    const TStored stored[] = {
        {"null", QByteArray(), true},
        {"no bytes", QByteArray(), false},
        {"written here", written(nullptr), false},
        {"written under another default font", written(&serif), false},
        {"HTML of another writer", foreignHtml, false},
    };
    struct TAction {
        const char* Name;
        std::function<void(TqvDBRichViewEdit&)> Do;
        bool Written;
    };
    // Five stored forms and four actions make 20 pairs, of which two are left out, as the two
    // empty documents have nothing to make bold. Written says for each action whether the row may
    // change, whatever the form was.
    const TAction actions[] = {
        {"a letter typed and taken back", [](TqvDBRichViewEdit& AEdit) { TypeAndTakeBack(AEdit.GetRichView()); },
         false},
        {"a letter typed",
         [](TqvDBRichViewEdit& AEdit) {
             TypeAndTakeBack(AEdit.GetRichView());
             Press(AEdit.GetRichView(), Qt::Key_Y, Qt::NoModifier, QStringLiteral("y"));
         },
         true},
        {"the whole text made bold or plain",
         [](TqvDBRichViewEdit& AEdit) {
             AEdit.GetRichView()->setFocus();
             AEdit.GetRichView()->selectAll();
             AEdit.Frame()->Action(QStringLiteral("actFmtBold"))->trigger();
         },
         true},
        {"a background chosen",
         [](TqvDBRichViewEdit& AEdit) {
             TColorDialogAnswers answers(clYellow);
             AEdit.Frame()->Action(QStringLiteral("rvActionBackground"))->trigger();
         },
         true},
    };
    for (const TStored& document : stored)
        for (const TAction& action : actions) {
            SCOPED_TRACE(std::string(document.Name) + ", " + action.Name);
            if (document.Bytes.isEmpty() && std::string(action.Name).find("bold") != std::string::npos)
                continue; // an empty text has nothing to format
            // The old editor goes before the row is prepared anew, so it cannot react to the
            // change of its column.
            FEdit.reset();
            Row()->Edit();
            // The flag is set before the bytes are loaded, since the compression goes by it. Null
            // is made by clearing the column afterwards, as loading empty bytes does not stand for
            // it.
            Flag().SetValue(true);
            TCompressedField::LoadFromBytes(Comment(), document.Bytes);
            if (document.Null)
                Comment().Clear();
            Row()->Post();
            const QByteArray raw = Comment().AsBytes();
            // Kept beside the bytes, because a null column and an empty one both give no bytes.
            // Without it, turning one into the other would pass as unchanged.
            const bool wasNull = Comment().IsNull();
            TqvDBRichViewEdit& edit = Edit();
            FEdit->activateWindow();
            const QString shown = edit.toPlainText();
            action.Do(edit);
            edit.EditingFinished();
            EXPECT_EQ(Row()->Modified(), action.Written);
            EXPECT_FALSE(edit.Modified());
            // An action that changed nothing leaves the row at rest, where there is nothing to
            // post.
            if (Row()->State() == TDataSetState::dsEdit)
                Row()->Post();
            EXPECT_EQ(Comment().AsBytes() != raw || Comment().IsNull() != wasNull, action.Written);
            if (!action.Written) {
                EXPECT_EQ(edit.toPlainText(), shown);
            }
            // The action is picked by its name, as in the skip for the bold case above. Changing a
            // name in the table silently changes which checks run.
            if (std::string(action.Name) == "a letter typed") {
                EXPECT_TRUE(TRichViewUtils::GetPlainText(*Row(), QStringLiteral("C_Comment"), true)
                                .endsWith(QLatin1Char('y')));
            }
        }
}

TEST_F(DBRichViewEditTest, AFieldThatIsNoBlobShowsTheUnsupportedLineAndWritesNothing)
{
    TqvDBRichViewEdit& edit = Edit();
    // Binds the editor to a column that holds a number. The text shown is then a message and not a
    // content, so it must not be editable and must not find its way into the row.
    edit.SetDataField(QStringLiteral("C_Priority"));
    TDBRichViewEditDx* editor = edit.GetRichView();
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("Unsupported field type: BLOB is required"));
    EXPECT_TRUE(editor->UnsupportedField());
    EXPECT_TRUE(editor->isReadOnly());
    // Remembered before the attempt to insert, so the last line can show that the value came
    // through untouched.
    const QVariant before = Row()->FieldByName(QStringLiteral("C_Priority")).Value();
    editor->insertPlainText(QStringLiteral("x"));
    EXPECT_EQ(Row()->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Row()->FieldByName(QStringLiteral("C_Priority")).Value(), before);
}

TEST_F(DBRichViewEditTest, ReadOnlyAdvancedEditAndToolbarVisibleDecideBarsAndMenus)
{
    // The bits of the counter stand for the three settings: 1 read-only, 2 advanced, 4 tool bars.
    // 6 is 4 + 2 and therefore the one case in which the bars are visible; with 7 read-only hides
    // them again.
    for (int mask = 0; mask < 8; ++mask) {
        const bool readOnly = mask & 1, advanced = mask & 2, toolbars = mask & 4;
        SCOPED_TRACE(mask);
        auto edit = std::make_unique<TqvDBRichViewEdit>();
        edit->SetReadOnly(readOnly);
        edit->SetAdvancedEdit(advanced);
        edit->SetToolbarVisible(toolbars);
        edit->SetDataSource(FSource.get());
        edit->SetDataField(QStringLiteral("C_Comment"));
        EXPECT_EQ(edit->Frame(), nullptr) << "the frame waits until it is needed";
        edit->show();
        TqvDBRichViewEditFrame* frame = edit->Frame();
        ASSERT_TRUE(frame);
        const bool bars = toolbars && advanced && !readOnly;
        EXPECT_EQ(frame->tbMain()->isVisible(), bars);
        EXPECT_EQ(frame->tbAdvance()->isVisible(), bars);
        EXPECT_EQ(frame->CurrentContextMenu(), readOnly ? frame->pmReadOnly() : frame->pmEdit());
        EXPECT_EQ(edit->GetRichView()->isReadOnly(), readOnly);
        QStringList shown;
        // Counts the visible entries that open a submenu. Advanced mode has six of them and the
        // plain mode none, regardless of read-only and of the bars.
        for (QAction* action : frame->pmEdit()->actions())
            if (action->isVisible() && action->menu())
                shown << action->text();
        EXPECT_EQ(shown.size(), advanced ? 6 : 0) << shown.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(frame->Action(QStringLiteral("rvActionBackground"))->isVisible(), advanced);
        EXPECT_EQ(frame->Action(QStringLiteral("rvActionItemProperties"))->isVisible(), advanced);

        // switching read-only back brings the bars back in full mode only
        edit->SetReadOnly(false);
        // Read-only is off now, so the bars depend on the two other settings. After the next call,
        // which also switches advanced on, the setting for the bars decides alone.
        EXPECT_EQ(frame->tbMain()->isVisible(), toolbars && advanced);
        edit->SetAdvancedEdit(true);
        EXPECT_EQ(frame->tbMain()->isVisible(), toolbars);
    }
}

} // namespace

// A window is laid out with the frame of the editor it shows before it
// appears: it opens at the size the frame needs (its bars too in full mode)
// and keeps it, while the editor of a page not shown makes its frame only
// when that page is shown.
TEST_F(DBRichViewEditTest, AWindowOpensAtTheSizeOfTheEditorsFrameItShowsAndTheOtherPagesEditorWaits)
{
    // the window's size and what its layout asked for when it was shown
    class TShowRecorder : public QObject {
    public:
        using QObject::QObject;
        QSize Size, Needed;

    protected:
        bool eventFilter(QObject* AWatched, QEvent* AEvent) override
        {
            auto* window = qobject_cast<QWidget*>(AWatched);
            // A default QSize is invalid, so this takes down the first Show and ignores later
            // ones. An event filter runs before the window handles the event, which gives the size
            // the window opens with.
            if (window && AEvent->type() == QEvent::Show && !Size.isValid()) {
                Size = window->size();
                Needed = window->minimumSizeHint();
            }
            // False lets the event go on to the window; the recorder looks and does not interfere.
            return false;
        }
    };
    for (const bool advanced : {false, true}) {
        SCOPED_TRACE(advanced ? "full mode" : "plain mode");
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(new QLineEdit(&window));
        auto* pages = new QTabWidget(&window);
        layout->addWidget(pages);
        TqvDBRichViewEdit* edits[2] = {};
        for (TqvDBRichViewEdit*& edit : edits) {
            // Made without a parent; addTab hands it to the tab widget, which belongs to the
            // window and destroys it in the end. The array keeps plain pointers for looking at the
            // two.
            edit = new TqvDBRichViewEdit;
            edit->SetAdvancedEdit(advanced);
            edit->SetDataSource(FSource.get());
            edit->SetDataField(QStringLiteral("C_Comment"));
            pages->addTab(edit, QStringLiteral("Page"));
        }
        // Declared after the window and so destroyed before it. Qt takes a destroyed object out of
        // the list of filters by itself.
        TShowRecorder recorder;
        window.installEventFilter(&recorder);
        window.show();
        ASSERT_NE(edits[0]->Frame(), nullptr);
        EXPECT_EQ(edits[1]->Frame(), nullptr) << "the page not shown keeps its editor waiting";
        EXPECT_EQ(edits[0]->Frame()->tbMain()->isVisibleTo(&window), advanced);
        EXPECT_GE(recorder.Size.height(), recorder.Needed.height()) << "shown lower than its layout needs";
        EXPECT_GE(recorder.Size.width(), recorder.Needed.width()) << "shown narrower than its layout needs";
        // Delivers waiting layout requests first and then the remaining events. A frame that was
        // made too late would make the window grow at this point, and the comparison with the
        // recorded size would show it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        EXPECT_EQ(window.size(), recorder.Size) << "the window changed its size after it appeared";

        pages->setCurrentIndex(1);
        EXPECT_NE(edits[1]->Frame(), nullptr);
    }
}

TEST_F(DBRichViewEditTest, TheAttachmentStripShowsAndWritesTheRecordsAttachments)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Quote.txt"));
    WriteFile(file, "quote");
    Row()->Edit();
    // The task from the fixture may come with attachments, so the column is emptied to start the
    // counting from 0.
    Row()->FieldByName(QStringLiteral("C_Attachments")).Clear();
    Row()->Post();

    TqvDBRichViewEdit& edit = Edit();
    edit.GetRichView();
    auto* strip = qobject_cast<TqvDBAttachmentsEdit*>(edit.Frame()->AttachmentStrip());
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->objectName(), QStringLiteral("aeAttachments"));
    EXPECT_EQ(strip->parentWidget()->objectName(), QStringLiteral("spltrAttachments"));
    // empty, the strip hides itself
    EXPECT_TRUE(strip->AutoHide());
    EXPECT_EQ(strip->Count(), 0);
    EXPECT_FALSE(strip->isVisible());

    // a link added through the strip is written into the row's column
    strip->AddLink(file);
    EXPECT_EQ(strip->Count(), 1);
    EXPECT_TRUE(strip->isVisible());
    // Adding the link must have taken the row out of browsing. An ASSERT, since posting a row that
    // is not being edited makes no sense.
    ASSERT_NE(Row()->State(), TDataSetState::dsBrowse);
    Row()->Post();
    // The column keeps the link with its full path, while the strip further below shows the bare
    // file name as the caption.
    EXPECT_TRUE(Row()->FieldByName(QStringLiteral("C_Attachments")).AsString().contains(file));

    // another editor of the record shows it
    FEdit.reset();
    TqvDBRichViewEdit& again = Edit();
    again.GetRichView();
    auto* shown = qobject_cast<TqvDBAttachmentsEdit*>(again.Frame()->AttachmentStrip());
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->isVisible());
    ASSERT_EQ(shown->Count(), 1);
    EXPECT_EQ(shown->Caption(0), QStringLiteral("Quote.txt"));

    // without attachment editing there is no strip, entries or not
    again.SetAllowEditAttachment(false);
    // One entry is present, so the strip is not hidden for being empty: switching the attachments
    // off has priority. Switching them on again brings it back without loading anything anew.
    EXPECT_FALSE(shown->isVisible());
    EXPECT_FALSE(again.Frame()->Action(QStringLiteral("actInsAttachment"))->isVisible());
    again.SetAllowEditAttachment(true);
    EXPECT_TRUE(shown->isVisible());
}

TEST_F(DBRichViewEditTest, AReadOnlyDocumentOrReadOnlyAttachmentsKeepTheStripFromChangingTheList)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Minutes.txt"));
    WriteFile(file, "minutes");
    Row()->Edit();
    Row()->FieldByName(QStringLiteral("C_Attachments")).Clear();
    Row()->Post();

    struct TCase {
        const char* Name;
        bool ReadOnly;
        bool AttachmentsReadOnly;
        bool DocumentEditable;
        bool StripEditable;
    };
    // The document depends on its own setting alone. The strip can be edited only when neither
    // setting forbids it, so the setting of the document reaches the strip but not the other way
    // round.
    const TCase cases[] = {
        {"editable", false, false, true, true},
        {"read-only document", true, false, false, false},
        {"read-only attachments", false, true, true, false},
        {"both", true, true, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TqvDBRichViewEdit& edit = Edit();
        // set before and after the frame exists: the same outcome
        edit.SetReadOnly(c.ReadOnly);
        edit.SetAttachmentsReadOnly(c.AttachmentsReadOnly);
        edit.GetRichView();
        auto* strip = qobject_cast<TqvDBAttachmentsEdit*>(edit.Frame()->AttachmentStrip());
        ASSERT_TRUE(strip);
        EXPECT_EQ(strip->ReadOnly(), !c.StripEditable);
        EXPECT_EQ(strip->CanAdd(), c.StripEditable);
        EXPECT_EQ(edit.Frame()->Action(QStringLiteral("actInsAttachment"))->isEnabled(), c.StripEditable);
        EXPECT_EQ(edit.Frame()->Action(QStringLiteral("actInsLinkToFile"))->isEnabled(), c.StripEditable);
        EXPECT_EQ(edit.GetRichView()->ReadOnly(), !c.DocumentEditable);

        // The call is made in the read-only cases too, past the disabled commands. The strip
        // itself has to refuse it, and neither its count nor the column may change.
        strip->AddLink(file);
        EXPECT_EQ(strip->Count(), c.StripEditable ? 1 : 0);
        EXPECT_EQ(Row()->FieldByName(QStringLiteral("C_Attachments")).AsString().contains(file), c.StripEditable);
        if (Row()->State() != TDataSetState::dsBrowse)
            Row()->Cancel();

        // the other way round on a made frame
        edit.SetReadOnly(false);
        edit.SetAttachmentsReadOnly(false);
        EXPECT_FALSE(strip->ReadOnly());
        // With the document free again, this shows that the two settings can be changed at any
        // time and that restricting the attachments does not spread to the document.
        edit.SetAttachmentsReadOnly(true);
        EXPECT_TRUE(strip->ReadOnly());
        EXPECT_FALSE(edit.GetRichView()->ReadOnly()) << "the document stays editable";
        FEdit.reset();
    }
}

TEST_F(DBRichViewEditTest, TheStripCanKeepTheAttachmentsOfAnotherDataSource)
{
    // the document of one row beside the attachment list of another
    const int32_t id = Scalar(QStringLiteral("SELECT MAX(C_ID) FROM T_Task")).toInt();
    // Holds the second row for the whole test and is declared before otherSource, which uses its
    // data set.
    TDomainObjectPtr<> object = TTask::ClassType()->Create(id, false);
    TDataSet* other = static_cast<TInfoObject*>(object.get())->DataHolder()->DataSet();
    // The test needs two different rows. With a single task in the file the checks on who was
    // written to would mean nothing.
    ASSERT_NE(other, Row());
    TDataSource otherSource(other);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Plan.txt"));
    WriteFile(file, "plan");
    for (TDataSet* row : {Row(), other}) {
        row->Edit();
        row->FieldByName(QStringLiteral("C_Attachments")).Clear();
        row->Post();
    }

    TqvDBRichViewEdit& edit = Edit();
    // The strip is bound to the other row while the document stays with its own. The added link
    // therefore has to appear in the other row and must not even bring the document's row into
    // edit mode.
    edit.SetAttachmentsDataSource(&otherSource);
    edit.GetRichView();
    auto* strip = qobject_cast<TqvDBAttachmentsEdit*>(edit.Frame()->AttachmentStrip());
    ASSERT_TRUE(strip);
    strip->AddLink(file);
    EXPECT_TRUE(other->FieldByName(QStringLiteral("C_Attachments")).AsString().contains(file));
    EXPECT_TRUE(Row()->FieldByName(QStringLiteral("C_Attachments")).AsString().isEmpty());
    EXPECT_EQ(Row()->State(), TDataSetState::dsBrowse) << "the document's row is not touched";
    other->Cancel();

    // back to the document's own data source
    edit.SetAttachmentsDataSource(nullptr);
    // After null the strip follows the data source of the document again. The same file is added,
    // and now it has to arrive in the document's own row.
    strip->AddLink(file);
    EXPECT_TRUE(Row()->FieldByName(QStringLiteral("C_Attachments")).AsString().contains(file));
    Row()->Cancel();
    // The editor is destroyed here and not left to TearDown, because the second data source and
    // its row are local and end with this test.
    FEdit.reset();
}
