/*
 * Checks how rich text moves between files, RTF, a stored byte form and the columns of a record.
 * The import and RTF tests build or read a QTextDocument, then compare its plain text and the
 * character formats of single fragments. The record tests share a fixture with one record in
 * memory, where a flag column tells whether the content column is compressed and two more columns
 * take the plain text and its first paragraph. Content that cannot be read falls back to the
 * plain-text column. The last test covers the mapping from language numbers to dialog language and
 * translation names.
 */
#include "qvRichViewUtils.h"

#include "AnsiCodePage.h"
#include "MemDataSet.h"
#include "TestSupport.h"
#include "qvCompressedField.h"
#include "qvErrorReport.h"
#include "qvRtf.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

const QFont TestFont(QStringLiteral("DejaVu Sans"), 10);

// One record with the columns of a note's content.
class RichTextRecordTest : public ::testing::Test {
protected:
    // The columns must be defined before CreateDataSet builds the set from them, and Append must
    // open a record before a field can be assigned. The record starts with its compressed flag on;
    // a test that wants raw content turns it off.
    void SetUp() override
    {
        FSet.FieldDefs().Add(QStringLiteral("C_Content"), TFieldType::ftBlob);
        FSet.FieldDefs().Add(QStringLiteral("C_ContentIsCompressed"), TFieldType::ftBoolean);
        FSet.FieldDefs().Add(QStringLiteral("C_ContentPlainText"), TFieldType::ftWideString, 4000);
        FSet.FieldDefs().Add(QStringLiteral("C_ContentBrief"), TFieldType::ftWideString, 200);
        FSet.CreateDataSet();
        FSet.Append();
        FSet.FieldByName(QStringLiteral("C_ContentIsCompressed")).SetAsBoolean(true);
    }

    QString Value(const char* AName) const { return FSet.FieldByName(QString::fromLatin1(AName)).AsString(); }

    // gtest builds a new fixture object for each TEST_F, so no test sees the files or the record
    // of another.
    TTestDir FDir;
    TMemDataSet FSet;
};

// Exceptions of the import pass through to the caller, which the EXPECT_THROW checks rely on.
// toPlainText puts one \n between blocks.
QString ImportedText(const QString& AFile)
{
    QTextDocument document;
    TRichViewUtils::ImportFromFile(AFile, document);
    return document.toPlainText();
}

// The format of the first fragment of block ABlock.
QTextCharFormat FormatAt(const QTextDocument& ADocument, int ABlock, int AFragment = 0)
{
    QTextBlock block = ADocument.findBlockByNumber(ABlock);
    // A block is split into fragments wherever the character format changes, counted here from 0.
    // For "italic under gone" the styled words are fragments 0, 2 and 4, with the plain spaces as
    // 1 and 3. There is no check for the end, so the block must have more than AFragment
    // fragments.
    auto it = block.begin();
    for (int i = 0; i < AFragment; ++i)
        ++it;
    return it.fragment().charFormat();
}

TEST(RichViewUtils, TextFilesAreReadByTheirMarkOrAsUTF8OrInTheLegacyCodePage)
{
    TTestDir dir;
    const QString text = QStringLiteral("Gr\u00FC\u00DFe \u65E5\u672C\r\nsecond line\r\n");
    // Each \r\n becomes a single break, and the one that ends the file adds no empty last line.
    const QString expected = QStringLiteral("Gr\u00FC\u00DFe \u65E5\u672C\nsecond line");
    struct TCase {
        const char* File;
        QByteArray Bytes;
        QString Expected;
    };
    // The UTF-16 row copies the string's own memory, two bytes for each unit, which fits its FF FE
    // mark on a little-endian machine. In the legacy row E9 would open a three-byte UTF-8
    // sequence, but a space follows, so the bytes cannot be UTF-8.
    const TCase cases[] = {
        {"mark.txt", QByteArray("\xEF\xBB\xBF") + text.toUtf8(), expected},
        {"nomark.txt", text.toUtf8(), expected},
        {"utf16.txt", QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2),
         expected},
        // not valid UTF-8: windows-1252
        {"legacy.txt", QByteArray("caf\xE9 cr\xE8me\n"), QStringLiteral("caf\u00E9 cr\u00E8me")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.File);
        EXPECT_EQ(ImportedText(dir.WriteFile(QString::fromLatin1(c.File), c.Bytes)), c.Expected);
    }
}

TEST(RichViewUtils, AnRtfExtensionInAnyCaseIsReadAsRtf)
{
    TTestDir dir;
    // The space after a control word only ends that word, while the space after the closing brace
    // is text. That gives "Bold plain" with one space.
    const QByteArray rtf("{\\rtf1\\ansi {\\b Bold} plain\\par second}");
    for (const char* name : {"upper.RTF", "lower.rtf", "mixed.Rtf"}) {
        SCOPED_TRACE(name);
        QTextDocument document;
        TRichViewUtils::ImportFromFile(dir.WriteFile(QString::fromLatin1(name), rtf), document);
        EXPECT_EQ(document.toPlainText(), QStringLiteral("Bold plain\nsecond"));
        EXPECT_EQ(FormatAt(document, 0).fontWeight(), QFont::Bold);
    }
    // the same bytes under another extension are text
    EXPECT_TRUE(ImportedText(dir.WriteFile(QStringLiteral("rtf.txt"), rtf)).startsWith(QLatin1String("{\\rtf1")));
    // The extension alone chooses the reader, so plain text named .rtf is an error and is not
    // imported as text.
    EXPECT_THROW(ImportedText(dir.WriteFile(QStringLiteral("fake.rtf"), "plain text")), ERtfError);
    EXPECT_THROW(ImportedText(dir.FilePath(QStringLiteral("missing.rtf"))), EFOpenError);
}

TEST(RichViewUtils, RtfReaderKeepsTheSubset)
{
    // The colour table opens with an empty entry, which takes number 0, so \cf1 is red. Where two
    // spaces follow a control word, the first ends the word and the second is text.
    const QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0"
        "{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fcharset134 SimSun;}}"
        "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
        "{\\*\\generator Some Writer;}{\\info{\\title hidden}}"
        "\\pard\\qc\\b\\fs32 Title\\b0\\par"
        "\\pard\\qr\\i italic\\i0  \\ul under\\ulnone  \\strike gone\\strike0\\par"
        "\\pard\\qj\\cf1 red\\cf0  caf\\'e9 \\u26085?\\u26412? \\f1\\'c4\\'e3\\f0\\tab x\\line y\\par"
        "{\\pict\\pngblip 89504e47}\\pard last\\par}";
    QTextDocument document;
    QTextCursor cursor(&document);
    TqvRtf::Read(rtf, cursor);
    // There are four \par marks and four blocks: the last \par ends "last" without leaving an
    // empty block behind it.
    ASSERT_EQ(document.blockCount(), 4);
    // The exact text also shows that the font table, the colour table, the generator and the info
    // group add nothing to the document.
    EXPECT_EQ(document.findBlockByNumber(0).text(), QStringLiteral("Title"));
    // The mask drops the vertical alignment bits, so only the horizontal part is compared.
    EXPECT_EQ(document.findBlockByNumber(0).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(FormatAt(document, 0).fontWeight(), QFont::Bold);
    // \fs counts half points, so \fs32 is 16 points.
    EXPECT_EQ(FormatAt(document, 0).fontPointSize(), 16.0);
    EXPECT_EQ(document.findBlockByNumber(1).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(document.findBlockByNumber(1).text(), QStringLiteral("italic under gone"));
    EXPECT_TRUE(FormatAt(document, 1, 0).fontItalic());
    EXPECT_TRUE(FormatAt(document, 1, 2).fontUnderline());
    EXPECT_TRUE(FormatAt(document, 1, 4).fontStrikeOut());
    EXPECT_EQ(document.findBlockByNumber(2).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
    // the code page of the document, \u with its fallback skipped, a font's
    // character set (GBK), a tab and a line break
    EXPECT_EQ(document.findBlockByNumber(2).text(), QStringLiteral("red caf\u00E9 \u65E5\u672C \u4F60\tx\u2028y"));
    EXPECT_EQ(FormatAt(document, 2).foreground().color(), QColor(255, 0, 0));
    // The hex digits of the picture group must not turn up as text before "last".
    EXPECT_EQ(document.findBlockByNumber(3).text(), QStringLiteral("last"));
}

// Bad RTF loses nothing around it and never reads past its end.
TEST(RichViewUtils, RtfReaderSurvivesBrokenInput)
{
    const QByteArray broken[] = {"{\\rtf1 unclosed {\\b group", "{\\rtf1 \\'",           "{\\rtf1 \\u",
                                 "{\\rtf1 }}}} extra",          "{\\rtf1 \\bin99999 x}", "{\\rtf1 \\uc5\\u20320 ab}"};
    for (const QByteArray& bytes : broken) {
        SCOPED_TRACE(bytes.toStdString());
        QTextDocument document;
        QTextCursor cursor(&document);
        // Only the absence of an exception is checked; what text survives is left open.
        EXPECT_NO_THROW(TqvRtf::Read(bytes, cursor));
    }
}

TEST(RichViewUtils, RtfRoundTripOfTheSubset)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setFontPointSize(14);
    QTextCharFormat styled;
    styled.setFontItalic(true);
    styled.setFontUnderline(true);
    styled.setFontStrikeOut(true);
    styled.setForeground(QColor(0, 128, 0));
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    // A new document already has one empty block, so the first paragraph is formatted in place and
    // only the later ones use insertBlock.
    cursor.setBlockFormat(centred);
    // Braces and the backslash are RTF syntax, so the writer has to escape them for the text to
    // come back unchanged.
    cursor.insertText(QStringLiteral("Head {braces} \\slash"), bold);
    QTextBlockFormat justified;
    justified.setAlignment(Qt::AlignJustify);
    cursor.insertBlock(justified);
    // U+1F600 takes two UTF-16 units, so both halves must survive the trip along with the Cyrillic
    // letters.
    cursor.insertText(QStringLiteral("\u041F\u0440\u0438\u0432\u0435\u0442 \U0001F600 \u00E9"), styled);
    // The empty format is passed explicitly because insertText without one would go on in the
    // italic, underlined green of the text before it.
    cursor.insertText(QStringLiteral("\tafter"), QTextCharFormat());
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    cursor.insertBlock(right);
    cursor.insertText(QStringLiteral("end"));

    const QByteArray rtf = TqvRtf::Write(document);
    // The cast matters where char is signed: a byte such as E9 would be negative there and pass as
    // less than 0x80.
    for (char c : rtf)
        ASSERT_LT(static_cast<unsigned char>(c), 0x80) << "7-bit text";
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    QTextDocument back;
    QTextCursor backCursor(&back);
    TqvRtf::Read(rtf, backCursor);
    ASSERT_EQ(back.blockCount(), 3);
    for (int block = 0; block < 3; ++block) {
        SCOPED_TRACE(block);
        EXPECT_EQ(back.findBlockByNumber(block).text(), document.findBlockByNumber(block).text());
        EXPECT_EQ(back.findBlockByNumber(block).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                  document.findBlockByNumber(block).blockFormat().alignment() & Qt::AlignHorizontal_Mask);
    }
    const QTextCharFormat head = FormatAt(back, 0);
    EXPECT_EQ(head.fontWeight(), QFont::Bold);
    EXPECT_EQ(head.fontPointSize(), 14.0);
    const QTextCharFormat body = FormatAt(back, 1);
    EXPECT_TRUE(body.fontItalic() && body.fontUnderline() && body.fontStrikeOut());
    EXPECT_EQ(body.foreground().color(), QColor(0, 128, 0));
    // Fragment 1 is the unstyled "\tafter". Its foreground must be missing altogether, not merely
    // black, so hasProperty is asked instead of comparing colours.
    const QTextCharFormat after = FormatAt(back, 1, 1);
    EXPECT_FALSE(after.fontItalic() || after.fontUnderline() || after.hasProperty(QTextFormat::ForegroundBrush));
}

TEST(RichViewUtils, StoredDocumentsCarryTheirPictures)
{
    QTextDocument document;
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    // The document keeps the pixels as a resource under this name, and the image format inserted
    // below refers to them by name only.
    document.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("picture1")), image);
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("Look: "));
    QTextImageFormat picture;
    picture.setName(QStringLiteral("picture1"));
    cursor.insertImage(picture);

    const QByteArray stored = TRichViewUtils::SaveDocument(document);
    EXPECT_TRUE(TRichViewUtils::IsStoredDocument(stored));
    // The stored form must not lean on a name that only this document can resolve; the picture has
    // to travel inside the bytes.
    EXPECT_FALSE(stored.contains("picture1"));
    EXPECT_EQ(FormatAt(document, 0, 1).toImageFormat().name(), QStringLiteral("picture1")); // the original keeps it

    QTextDocument back;
    ASSERT_TRUE(TRichViewUtils::LoadDocument(stored, back));
    // An image is a character with its own format, so it forms fragment 1 after the text "Look: ".
    const QTextImageFormat loaded = FormatAt(back, 0, 1).toImageFormat();
    ASSERT_TRUE(loaded.isValid());
    const QVariant resource = back.resource(QTextDocument::ImageResource, QUrl(loaded.name()));
    // The resource may come back as a pixmap or as an image, so both kinds are turned into a
    // QImage before size and colour are compared.
    const QImage shown =
        resource.userType() == QMetaType::QPixmap ? resource.value<QPixmap>().toImage() : resource.value<QImage>();
    EXPECT_EQ(shown.size(), QSize(6, 4));
    EXPECT_EQ(shown.pixelColor(1, 1), QColor(Qt::red));
    // The picture leaves no character in the plain text, and the space before it is trimmed away.
    EXPECT_EQ(TRichViewUtils::GetPlainText(stored, true), QStringLiteral("Look:"));
}

// Bytes that are not a stored document give an empty string, not an exception, whether they are
// empty, in another format or RTF.
TEST(RichViewUtils, StreamsThatAreNoDocumentGiveNoText)
{
    EXPECT_EQ(TRichViewUtils::GetPlainText(QByteArray(), false), QString());
    EXPECT_EQ(TRichViewUtils::GetPlainText(QByteArray("-8 1 0 0 0 0 older format"), false), QString());
    EXPECT_EQ(TRichViewUtils::GetFirstParagraph(QByteArray("{\\rtf1 x}")), QString());
    QTextDocument document;
    // Being HTML is not enough: without the marker LoadDocument returns false and leaves the
    // document empty.
    EXPECT_FALSE(TRichViewUtils::LoadDocument(QByteArray("<html>no marker</html>"), document));
    EXPECT_TRUE(document.isEmpty());
}

TEST_F(RichTextRecordTest, ATextFillsThePlainTextAndTheBrief)
{
    // The outer spaces and trailing breaks go and \r\n becomes \n, while the brief takes the first
    // paragraph only.
    TRichViewUtils::ImportFromText(QStringLiteral("  First line\r\nSecond line\n\n"), FSet, &TestFont,
                                   QStringLiteral("C_ContentPlainText"), QStringLiteral("C_ContentBrief"),
                                   QStringLiteral("C_Content"));
    EXPECT_EQ(Value("C_ContentPlainText"), QStringLiteral("First line\nSecond line"));
    EXPECT_EQ(Value("C_ContentBrief"), QStringLiteral("First line"));
    TField& content = FSet.FieldByName(QStringLiteral("C_Content"));
    // 78 9C is the usual header of a zlib stream at the default level.
    EXPECT_TRUE(content.AsBytes().startsWith(QByteArray::fromHex("789c"))); // compressed by its flag
    // SaveToBytes gives the content decompressed, so the document is recognised here although the
    // raw bytes of the field are zlib data.
    EXPECT_TRUE(TRichViewUtils::IsStoredDocument(TCompressedField::SaveToBytes(content)));
    EXPECT_EQ(TRichViewUtils::GetPlainText(FSet, QStringLiteral("C_Content"), true),
              QStringLiteral("First line\nSecond line"));
}

TEST_F(RichTextRecordTest, ABriefAloneGetsTheFirstParagraphAndMissingNamesAreSkipped)
{
    // An empty column name means that this column is not wanted, so the plain text stays null
    // while the brief is still filled.
    TRichViewUtils::ImportFromText(QStringLiteral("  Only brief  \nmore"), FSet, &TestFont, QString(),
                                   QStringLiteral("C_ContentBrief"), QStringLiteral("C_Content"));
    // the text is trimmed as a whole: the first line keeps its own end
    EXPECT_EQ(Value("C_ContentBrief"), QStringLiteral("Only brief  "));
    EXPECT_TRUE(FSet.FieldByName(QStringLiteral("C_ContentPlainText")).IsNull());
    // A name that is not in the set is passed over without an exception, and with no brief column
    // named the earlier brief stays.
    TRichViewUtils::ImportFromText(QStringLiteral("again"), FSet, &TestFont, QStringLiteral("C_NoSuchColumn"),
                                   QString(), QStringLiteral("C_Content"));
    EXPECT_EQ(Value("C_ContentBrief"), QStringLiteral("Only brief  "));
}

TEST_F(RichTextRecordTest, ImportingAFileFillsTheRecord)
{
    const QString file = FDir.WriteFile(QStringLiteral("note.RTF"), "{\\rtf1 {\\b Heading}\\par body text}");
    // The import works without a font too: nullptr is passed here, where the text imports pass
    // TestFont.
    TRichViewUtils::ImportFromFile(file, FSet, nullptr, QStringLiteral("C_ContentPlainText"),
                                   QStringLiteral("C_ContentBrief"), QStringLiteral("C_Content"));
    EXPECT_EQ(Value("C_ContentPlainText"), QStringLiteral("Heading\nbody text"));
    EXPECT_EQ(Value("C_ContentBrief"), QStringLiteral("Heading"));
    QTextDocument document;
    ASSERT_TRUE(TRichViewUtils::LoadFieldDocument(FSet, QStringLiteral("C_Content"), document));
    // Bold has to survive the whole way: read from RTF, stored, compressed into the field and
    // loaded again.
    EXPECT_EQ(FormatAt(document, 0).fontWeight(), QFont::Bold);
}

// A document of a format this program cannot read (or a damaged one) shows
// and exports its plain-text column; the column itself is not touched.
TEST_F(RichTextRecordTest, AnUnreadableDocumentGivesItsPlainTextColumn)
{
    TField& content = FSet.FieldByName(QStringLiteral("C_Content"));
    FSet.FieldByName(QStringLiteral("C_ContentPlainText")).SetAsString(QStringLiteral("kept text"));
    // With the flag off the bytes are taken as they are, so this case fails on the format and not
    // on decompression.
    FSet.FieldByName(QStringLiteral("C_ContentIsCompressed")).SetAsBoolean(false);
    content.SetAsBytes(QByteArray("-8 1 0 0 0 older document"));
    EXPECT_EQ(TRichViewUtils::GetPlainText(FSet, QStringLiteral("C_Content"), true), QStringLiteral("kept text"));

    // The second case is damage: the flag promises compressed data but the bytes are no zlib
    // stream.
    FSet.FieldByName(QStringLiteral("C_ContentIsCompressed")).SetAsBoolean(true);
    content.SetAsBytes(QByteArray("not zlib"));
    QStringList reported;
    // The shower is global and the lambda refers to the local list, so the previous one must be
    // put back before this test returns.
    const THandledErrorShower previous =
        SetHandledErrorShower([&](const QString& AWhere, const QString&) { reported << AWhere; });
    const QString out = FDir.FilePath(QStringLiteral("out.txt"));
    // The export succeeds with the fallback text, yet the damage is still reported, exactly once.
    EXPECT_TRUE(TRichViewUtils::ExportToFile(FSet, QStringLiteral("C_Content"), out));
    SetHandledErrorShower(previous);
    EXPECT_EQ(reported.size(), 1);
    EXPECT_EQ(ReadWholeFile(out), QByteArray("\xEF\xBB\xBFkept text"));
    // The damaged bytes must stay as they were; reading or exporting must not replace them with
    // the fallback.
    EXPECT_EQ(content.AsBytes(), QByteArray("not zlib"));
}

TEST(RichViewUtils, TextExportIsUTF8WithAMarkAndWrappedLines)
{
    TTestDir dir;
    QTextDocument document;
    QTextCursor cursor(&document);
    const QString longLine = QString(QStringLiteral("word ")).repeated(20).trimmed(); // 99 characters
    // The \n starts a new block, so the document has a short paragraph and one of 99 characters.
    cursor.insertText(QStringLiteral("\u00C4rger\n") + longLine);
    const QString file = dir.FilePath(QStringLiteral("out.txt"));
    ASSERT_TRUE(TRichViewUtils::ExportToFile(document, file));
    const QByteArray bytes = ReadWholeFile(file);
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    // mid(3) drops the three bytes of the mark before the lines are split.
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("\u00C4rger"));
    // Sixteen words with the spaces between them make 16 * 5 - 1 = 79 characters. The break
    // replaces the next space, and the last four words make 19: 79 + 1 + 19 = 99.
    EXPECT_EQ(lines[1].size(), 79);
    EXPECT_EQ(lines[1] + QLatin1Char(' ') + lines[2], longLine);

    const QString rtfFile = dir.FilePath(QStringLiteral("out.RTF"));
    ASSERT_TRUE(TRichViewUtils::ExportToFile(document, rtfFile));
    EXPECT_TRUE(TqvRtf::IsRtf(ReadWholeFile(rtfFile)));
    // a folder that does not exist: false, nothing written
    EXPECT_FALSE(TRichViewUtils::ExportToFile(document, dir.FilePath(QStringLiteral("no/such/out.txt"))));
}

TEST(RichViewUtils, LanguageNamesOfTheDialogs)
{
    struct TCase {
        int32_t LangID;
        QList<int32_t> Sub;
        const char* Name;
        const char* Translation;
    };
    // The second number matters only for some languages: 4 with 1 gives Big5, while 4 with 2, or
    // with 3 and 4, gives Simplified. An empty list is allowed, and the unknown number 99 falls
    // back to "English (US)", which has no translation file name.
    const TCase cases[] = {
        {4, {1}, "Chinese (Big5)", "qtbase_zh_TW"},
        {4, {2}, "Chinese (Simplified)", "qtbase_zh_CN"},
        {4, {3, 4}, "Chinese (Simplified)", "qtbase_zh_CN"},
        {7, {1}, "German", "qtbase_de"},
        {12, {}, "Francais", "qtbase_fr"},
        {20, {1}, "Norsk (Bokm\u00E5l)", "qtbase_nb"},
        {22, {1}, "Portuguese (Brazilian)", "qtbase_pt_BR"},
        {41, {}, "Farsi", "qtbase_fa"},
        {9, {1}, "English (US)", ""},
        {99, {}, "English (US)", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.LangID);
        const QString name = TRichViewUtils::LanguageName(c.LangID, c.Sub);
        EXPECT_EQ(name, QString::fromUtf8(c.Name));
        EXPECT_EQ(TRVAControlPanel::TranslationName(name), QString::fromLatin1(c.Translation));
    }
    TRVAControlPanel panel;
    EXPECT_EQ(panel.Language(), QStringLiteral("English (US)"));
    TRichViewUtils::SetLanguage(panel, 7, {1});
    EXPECT_EQ(panel.Language(), QStringLiteral("German"));
    // The panel starts in English, so going through German first proves that this call really sets
    // the language.
    TRichViewUtils::SetLanguage(panel, 9, {1});
    EXPECT_EQ(panel.Language(), QStringLiteral("English (US)"));
}

} // namespace
