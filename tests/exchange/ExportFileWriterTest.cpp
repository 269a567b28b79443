/*
 * Checks the CSV and HTML writers through the same steps: fields are set, records are added, and
 * SaveToFile puts the result on disk in one go. Lines, GridHeader and GridContent allow the text
 * to be compared before saving. The failure tests first place an old file at the target and then
 * expect an exception and unchanged bytes. Each test works in a temporary folder of its own, so no
 * test sees another's output.
 */
#include "CSVFileWriter.h"
#include "HtmlFileWriter.h"
#include "TestSupport.h"

#include "Exception.h"
#include "qvGridViewSetting.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Returns void because ASSERT_TRUE needs that. A failed open leaves only this helper, so a caller
// that depends on the file should check its contents.
void WriteBytes(const QString& AFileName, const QByteArray& ABytes)
{
    QFile file(AFileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ABytes);
}

// Puts the arguments in the order of the structure, where the column stands before the width. An
// empty AColumn means the field names no grid column.
TExportableFieldInfo Field(const QString& AName, const QString& ACaption, int AWidth,
                           const QString& AColumn = QString())
{
    return TExportableFieldInfo{AName, ACaption, AColumn, AWidth};
}

// ---- CSV

struct TCSVLineCase {
    QStringList Texts;
    QString Line;
};

TEST(CSVFileWriter, QuotesTextsThatNeedIt)
{
    // A comma, quote, blank or control character brings quotes around the text, and quotes inside
    // are doubled: say "hi" becomes "say ""hi""". A semicolon needs none. A single empty text is
    // written as "", which tells it from a line with no texts.
    const TCSVLineCase cases[] = {
        {{QStringLiteral("plain"), QStringLiteral("ÄÖ€𝄞")}, QStringLiteral("plain,ÄÖ€𝄞")},
        {{QStringLiteral("a,b")}, QStringLiteral("\"a,b\"")},
        {{QStringLiteral("say \"hi\"")}, QStringLiteral("\"say \"\"hi\"\"\"")},
        {{QStringLiteral("\"")}, QStringLiteral("\"\"\"\"")},
        {{QStringLiteral("two words")}, QStringLiteral("\"two words\"")},
        {{QStringLiteral(" lead")}, QStringLiteral("\" lead\"")},
        {{QStringLiteral("tab\there")}, QStringLiteral("\"tab\there\"")},
        {{QStringLiteral("line\r\nbreak")}, QStringLiteral("\"line\r\nbreak\"")},
        {{QStringLiteral("lf\nonly")}, QStringLiteral("\"lf\nonly\"")},
        {{QStringLiteral("bell\x07")}, QStringLiteral("\"bell\x07\"")},
        {{QStringLiteral("semi;colon")}, QStringLiteral("semi;colon")},
        // Empty texts stay bare, except a line of exactly one empty text.
        {{QString(), QStringLiteral("x"), QString()}, QStringLiteral(",x,")},
        {{QString(), QString()}, QStringLiteral(",")},
        {{QString()}, QStringLiteral("\"\"")},
        {{}, QString()},
    };
    for (const TCSVLineCase& c : cases)
        EXPECT_EQ(TCSVFileWriter::CSVLine(c.Texts), c.Line) << c.Texts.join(QLatin1Char('|')).toStdString();
}

TEST(CSVFileWriter, WritesMarkHeaderAndCrLfAfterEveryLine)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("out.csv"));
    TCSVFileWriter writer(fileName);
    EXPECT_FALSE(writer.IsForReport());
    // A null setting is accepted; the columns below come from SetFields alone.
    writer.SetGridViewSetting(nullptr);
    writer.SetFields({Field(QStringLiteral("C_Name"), QStringLiteral("Name"), 100),
                      Field(QStringLiteral("C_Note"), QStringLiteral("Note, long"), 0)});
    // The line feed inside the value has to stay a bare one, although the lines themselves end
    // with CR LF.
    writer.WriteRecord({QStringLiteral("Ann"), QStringLiteral("one\ntwo")});
    writer.WriteRecord({QStringLiteral("Bob"), QString()});
    EXPECT_FALSE(QFile::exists(fileName)) << "nothing reaches the disk before SaveToFile";
    writer.SaveToFile();
    // The file starts with the three bytes of the UTF-8 mark, and the empty last value still
    // leaves its comma.
    EXPECT_EQ(ReadWholeFile(fileName), QByteArray("\xEF\xBB\xBF"
                                              "Name,\"Note, long\"\r\n"
                                              "Ann,\"one\ntwo\"\r\n"
                                              "Bob,\r\n"));
}

// Many lines of every kind of text: the file holds each line's UTF-8 bytes and
// CR LF, in order, and the lines read back as written; a lone surrogate at the
// end of a value is replaced where it stands and does not take the line end.
TEST(CSVFileWriter, ManyLinesKeepTheirBytesAndOrder)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("many.csv"));
    TCSVFileWriter writer(fileName);
    writer.SetFields({Field(QStringLiteral("A"), QStringLiteral("A"), 10), Field(QStringLiteral("B"), QStringLiteral("B"), 10)});
    // Covers a surrogate pair, a line break inside a value, an empty value, a lone high surrogate
    // and a value of 300 quotes, each of which doubles when written.
    const QStringList samples = {QStringLiteral("plain"), QStringLiteral("say \"hi\", \"bye\""),
                                 QString::fromUtf8("\xC3\x84\xE2\x82\xAC \xF0\x9D\x84\x9E"),
                                 QStringLiteral("a\r\nb"), QString(), QString(QChar(0xD834)),
                                 QString(300, QLatin1Char('"'))};
    QStringList expected{QStringLiteral("A,B")};
    // The literal is split because a hex escape takes in all hex digits that follow: without the
    // gap, the A of "A,B" would become part of \xBF.
    QByteArray bytes("\xEF\xBB\xBF" "A,B\r\n");
    for (int i = 0; i < 3000; ++i) {
        // The first index moves with each row and the second every 7 rows, so 49 rows go through
        // all pairs of samples; row 10 takes samples 3 and 1. 3000 rows make 61 full rounds and 11
        // more.
        const QStringList texts{samples.at(i % samples.size()), samples.at(i / samples.size() % samples.size())};
        writer.WriteRecord(texts);
        expected.append(TCSVFileWriter::CSVLine(texts));
        bytes += expected.last().toUtf8() + "\r\n";
    }
    // The header counts as the first line, which is why expected starts with it.
    EXPECT_EQ(writer.Lines(), expected);
    writer.SaveToFile();
    EXPECT_EQ(ReadWholeFile(fileName), bytes);
    // The expected lines above come from CSVLine itself, so the replacement of a lone surrogate is
    // pinned here on its own.
    EXPECT_EQ(TCSVFileWriter::CSVLine({QString(QChar(0xD834))}), QString(QChar(0xFFFD)));
}

// A file whose name leaves no room for the save file's temporary name beside
// it: the replacement cannot be made, whatever the rights of the test.
QString NameWithoutRoomForATemporary(const QTemporaryDir& ADir, const QString& AExtension)
{
    // For ".csv" this gives 246 letters and the extension, 250 characters. That fits the 255 bytes
    // common Linux file systems allow for a name, but leaves only 5 for anything added to it.
    return ADir.filePath(QString(250 - AExtension.size(), QLatin1Char('n')) + AExtension);
}

TEST(CSVFileWriter, FailedSaveRaisesAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString fileName = NameWithoutRoomForATemporary(dir, QStringLiteral(".csv"));
    WriteBytes(fileName, "old contents");
    // Proves that the long name itself can be written, so the failure below comes from the save
    // and not from the name.
    ASSERT_EQ(ReadWholeFile(fileName), QByteArray("old contents"));
    TCSVFileWriter writer(fileName);
    writer.SetFields({Field(QStringLiteral("C_Name"), QStringLiteral("Name"), 100)});
    writer.WriteRecord({QStringLiteral("new")});
    EXPECT_THROW(writer.SaveToFile(), EFCreateError);
    EXPECT_EQ(ReadWholeFile(fileName), QByteArray("old contents"));
    // Hidden files are counted too, since a temporary file could start with a dot; the one entry
    // is the old file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary left behind";
}

TEST(CSVFileWriter, MissingFolderRaisesNamingTheFile)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("no/such/folder/out.csv"));
    TCSVFileWriter writer(fileName);
    writer.SetFields({Field(QStringLiteral("C_Name"), QStringLiteral("Name"), 100)});
    try {
        writer.SaveToFile();
        // Reached only when SaveToFile returned normally.
        FAIL() << "no error";
    } catch (const EFCreateError& e) {
        // The message has to carry the full path, so that the user can see which file could not be
        // made.
        EXPECT_TRUE(e.Message().contains(fileName)) << e.Message().toStdString();
    }
    EXPECT_FALSE(QFile::exists(fileName));
}

// ---- HTML

class HtmlFileWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp makes the framework skip the test body, so no test runs without
        // its folder.
        ASSERT_TRUE(FDir.isValid());
        FTemplate = FDir.filePath(QStringLiteral("template.htm"));
        // The placeholders differ in letter case and the title stands twice, so a writer that
        // matches exact case or replaces only the first one fails.
        WriteBytes(FTemplate, "<html><title>%Title%</title><h1>%title%</h1><table>%GRIDHEADER%\r\n%gridcontent%"
                              "</table></html>");
        FFile = FDir.filePath(QStringLiteral("out.htm"));
    }
    // Checks the UTF-8 mark and then drops its three bytes, so the tests compare plain text.
    QString Body()
    {
        QByteArray bytes = ReadWholeFile(FFile);
        EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
        return QString::fromUtf8(bytes.mid(3));
    }

    QTemporaryDir FDir;
    QString FTemplate;
    QString FFile;
};

TEST_F(HtmlFileWriterTest, ShowsTheRightColumnsWithWidthsThatMakeAHundred)
{
    // Handed to the writer by pointer, so it is declared first and outlives the writer.
    TGridViewSetting setting;
    setting.AddColumn(QStringLiteral("colName"), 100, true, false);
    setting.AddColumn(QStringLiteral("colHidden"), 80, false, false);
    THtmlFileWriter writer(FFile, false, QStringLiteral("Contacts"), FTemplate);
    EXPECT_TRUE(writer.IsForReport());
    writer.SetGridViewSetting(&setting);
    // Hidden is left out because the setting hides its column. Phone names a column the setting
    // does not know and Mail names none, and both are shown. Comment was not asked for, and the
    // group field is not shown either.
    writer.SetFields({Field(QStringLiteral("C_Name"), QStringLiteral("Name"), 100, QStringLiteral("colName")),
                      Field(QStringLiteral("C_Hidden"), QStringLiteral("Hidden"), 80, QStringLiteral("colHidden")),
                      Field(QStringLiteral("C_Phone"), QStringLiteral("Phone"), 100, QStringLiteral("colUnknown")),
                      Field(QStringLiteral("C_Mail"), QStringLiteral("Mail"), 100),
                      Field(QStringLiteral("C_Comment"), QStringLiteral("Comment"), 0),
                      Field(QStringLiteral("C_FolderID"), QStringLiteral("Group"), 0)});
    // 100/300 each: 33 + 33 + 33, the one left over to the first.
    EXPECT_EQ(writer.GridHeader(), QStringLiteral("<tr><th width=\"34%\">Name</th><th width=\"33%\">Phone</th>"
                                                  "<th width=\"33%\">Mail</th></tr>"));
    // Texts are matched to fields by position, so a record carries all six and the writer drops
    // those of the fields not shown. The empty phone becomes &nbsp; rather than an empty cell.
    writer.WriteRecord({QStringLiteral("Ann"), QStringLiteral("secret"), QString(), QStringLiteral("a@b"),
                        QStringLiteral("note"), QStringLiteral("Default Group")});
    EXPECT_EQ(writer.GridContent(), QStringList{QStringLiteral("<tr><td>Ann</td><td>&nbsp;</td><td>a@b</td></tr>")});
}

struct TWidthCase {
    QList<int> Widths;
    QString Header;
};

TEST_F(HtmlFileWriterTest, WidthAttributes)
{
    // Shares are rounded down and the rest is given out one by one from the left: seven equal
    // widths get 14 each, which makes 98, so the first two get 15. 30 and 10 divide evenly into 75
    // and 25.
    const TWidthCase cases[] = {
        {{50}, QStringLiteral("<tr><th width=\"100%\">F0</th></tr>")},
        {{30, 10}, QStringLiteral("<tr><th width=\"75%\">F0</th><th width=\"25%\">F1</th></tr>")},
        {{1, 1, 1, 1, 1, 1, 1}, QStringLiteral("<tr><th width=\"15%\">F0</th><th width=\"15%\">F1</th>"
                                               "<th width=\"14%\">F2</th><th width=\"14%\">F3</th><th width=\"14%\">F4</th>"
                                               "<th width=\"14%\">F5</th><th width=\"14%\">F6</th></tr>")},
    };
    for (const TWidthCase& c : cases) {
        TExportableFieldInfoDynArray fields;
        for (qsizetype i = 0; i < c.Widths.size(); ++i)
            fields.append(Field(QStringLiteral("C_F%1").arg(i), QStringLiteral("F%1").arg(i), c.Widths.at(i)));
        THtmlFileWriter writer(FFile, false, QString(), FTemplate);
        writer.SetFields(fields);
        EXPECT_EQ(writer.GridHeader(), c.Header);
    }
}

TEST_F(HtmlFileWriterTest, CommentShownOnlyWhenAskedAndWithoutWidthsWhenAlone)
{
    const TExportableFieldInfoDynArray fields{Field(QStringLiteral("C_Comment"), QStringLiteral("Comment"), 0),
                                              Field(QStringLiteral("C_FolderID"), QStringLiteral("Group"), 0)};
    // The only shown column has width 0, so there is no total to share out and the attribute is
    // left off.
    THtmlFileWriter with(FFile, true, QString(), FTemplate);
    with.SetFields(fields);
    EXPECT_EQ(with.GridHeader(), QStringLiteral("<tr><th>Comment</th></tr>"));
    // With nothing left to show, the header is still a row, though an empty one.
    THtmlFileWriter without(FFile, false, QString(), FTemplate);
    without.SetFields(fields);
    EXPECT_EQ(without.GridHeader(), QStringLiteral("<tr></tr>"));
}

// The comment has no grid column of its own (width 0): shown beside other
// columns it is as wide as the widest of them, never 0 per cent.
TEST_F(HtmlFileWriterTest, TheCommentIsAsWideAsTheWidestShownColumn)
{
    // In the first case the comment counts as 150, so the total is 400: 37.5, 25 and 37.5 round
    // down to 37, 25 and 37, and the one left over goes to Name. In the second both columns count
    // as 120 and get half each, although the comment stands first.
    const struct {
        TExportableFieldInfoDynArray Fields;
        QString Header;
    } cases[] = {
        {{Field(QStringLiteral("C_Name"), QStringLiteral("Name"), 150),
          Field(QStringLiteral("C_Phone"), QStringLiteral("Phone"), 100),
          Field(QStringLiteral("C_Comment"), QStringLiteral("Comment"), 0),
          Field(QStringLiteral("C_FolderID"), QStringLiteral("Group"), 0)},
         QStringLiteral("<tr><th width=\"38%\">Name</th><th width=\"25%\">Phone</th>"
                        "<th width=\"37%\">Comment</th></tr>")},
        {{Field(QStringLiteral("C_Comment"), QStringLiteral("Comment"), 0),
          Field(QStringLiteral("C_Subject"), QStringLiteral("Subject"), 120)},
         QStringLiteral("<tr><th width=\"50%\">Comment</th><th width=\"50%\">Subject</th></tr>")},
    };
    for (const auto& c : cases) {
        THtmlFileWriter writer(FFile, true, QString(), FTemplate);
        writer.SetFields(c.Fields);
        EXPECT_EQ(writer.GridHeader(), c.Header);
        EXPECT_FALSE(writer.GridHeader().contains(QStringLiteral("width=\"0%\"")));
    }
}

TEST_F(HtmlFileWriterTest, EscapesCaptionsAndCells)
{
    THtmlFileWriter writer(FFile, false, QString(), FTemplate);
    writer.SetFields({Field(QStringLiteral("C_Name"), QStringLiteral("<b>Name</b> & Co"), 10)});
    EXPECT_EQ(writer.GridHeader(), QStringLiteral("<tr><th width=\"100%\">&lt;b&gt;Name&lt;/b&gt; &amp; Co</th></tr>"));
    // CR LF becomes a single <br>, not two. Quotes stay as they are in cell text, where they
    // cannot end anything.
    writer.WriteRecord({QStringLiteral("<script>x</script>\r\n\"q\"")});
    EXPECT_EQ(writer.GridContent().last(),
              QStringLiteral("<tr><td>&lt;script&gt;x&lt;/script&gt;<br>\"q\"</td></tr>"));
}

struct TLinkCase {
    QString FieldName;
    QString Text;
    QString Cell;
};

TEST_F(HtmlFileWriterTest, LinksOnlyAddressFieldsWithSafeSchemes)
{
    // Starts with the quote that closes the href. The rel words keep the opened page from reaching
    // back to the report and from being told its address.
    const QString rel = QStringLiteral("\" target=\"_blank\" rel=\"noopener noreferrer\">");
    // The address appears twice under different rules: & is escaped in both places, but a quote
    // becomes &quot; only inside the attribute. Field names and schemes are matched without regard
    // to letter case. C_URLText shows that a name merely containing "URL" is not enough.
    const TLinkCase cases[] = {
        {QStringLiteral("C_WebPage"), QStringLiteral("http://example.com/?a=1&b=2"),
         QStringLiteral("<a href=\"http://example.com/?a=1&amp;b=2") + rel + QStringLiteral("http://example.com/?a=1&amp;b=2</a>")},
        {QStringLiteral("C_HOMEWEBPAGE"), QStringLiteral("HTTPS://x.org"),
         QStringLiteral("<a href=\"HTTPS://x.org") + rel + QStringLiteral("HTTPS://x.org</a>")},
        {QStringLiteral("C_LoginUrl"), QStringLiteral("ftp://files.example"),
         QStringLiteral("<a href=\"ftp://files.example") + rel + QStringLiteral("ftp://files.example</a>")},
        {QStringLiteral("c_location"), QStringLiteral("mailto:ann@example.com"),
         QStringLiteral("<a href=\"mailto:ann@example.com") + rel + QStringLiteral("mailto:ann@example.com</a>")},
        // A quote cannot leave the attribute.
        {QStringLiteral("C_WebPage"), QStringLiteral("http://x/\" onclick=\"alert(1)"),
         QStringLiteral("<a href=\"http://x/&quot; onclick=&quot;alert(1)") + rel
             + QStringLiteral("http://x/\" onclick=\"alert(1)</a>")},
        // Other schemes and plain texts are not linked.
        {QStringLiteral("C_WebPage"), QStringLiteral("javascript:alert(1)"), QStringLiteral("javascript:alert(1)")},
        {QStringLiteral("C_WebPage"), QStringLiteral("file:///etc/passwd"), QStringLiteral("file:///etc/passwd")},
        {QStringLiteral("C_WebPage"), QStringLiteral("www.example.com"), QStringLiteral("www.example.com")},
        {QStringLiteral("C_Location"), QStringLiteral("Room <5>"), QStringLiteral("Room &lt;5&gt;")},
        {QStringLiteral("C_WebPage"), QString(), QStringLiteral("&nbsp;")},
        // Only address fields become links.
        {QStringLiteral("C_Name"), QStringLiteral("http://example.com"), QStringLiteral("http://example.com")},
        {QStringLiteral("C_URLText"), QStringLiteral("http://example.com"), QStringLiteral("http://example.com")},
    };
    for (const TLinkCase& c : cases) {
        THtmlFileWriter writer(FFile, false, QString(), FTemplate);
        // A new writer with a single column is made for each case, so its last row holds just the
        // cell under test.
        writer.SetFields({Field(c.FieldName, QStringLiteral("F"), 10)});
        writer.WriteRecord({c.Text});
        EXPECT_EQ(writer.GridContent().last(), QStringLiteral("<tr><td>%1</td></tr>").arg(c.Cell))
            << c.FieldName.toStdString() << " " << c.Text.toStdString();
    }
}

TEST_F(HtmlFileWriterTest, FillsEveryFieldOfTheTemplateWithAnEscapedTitle)
{
    // The title itself contains a placeholder, which has to come out as plain text. Filling the
    // title first and then searching the result for %gridcontent% would put the rows into it.
    THtmlFileWriter writer(FFile, false, QStringLiteral("<i>Tom & Jerry</i> %gridcontent%"), FTemplate);
    writer.SetFields({Field(QStringLiteral("C_Name"), QStringLiteral("Name"), 10)});
    writer.WriteRecord({QStringLiteral("Ann")});
    writer.WriteRecord({QStringLiteral("Bob")});
    EXPECT_FALSE(QFile::exists(FFile));
    writer.SaveToFile();
    const QString title = QStringLiteral("&lt;i&gt;Tom &amp; Jerry&lt;/i&gt; %gridcontent%");
    // Rows end with CR LF and so does the file, though the template has no line break at its end.
    // arg() fills both %1 marks with the title; the % of "100%" is followed by a quote and is not
    // a mark.
    EXPECT_EQ(Body(), QStringLiteral("<html><title>%1</title><h1>%1</h1><table><tr><th width=\"100%\">Name</th></tr>\r\n"
                                     "<tr><td>Ann</td></tr>\r\n<tr><td>Bob</td></tr>\r\n</table></html>\r\n")
                          .arg(title));
}

TEST_F(HtmlFileWriterTest, FailedSaveRaisesAndKeepsTheOldFile)
{
    // Changed before the writer is built, since the writer gets its path in the constructor.
    FFile = NameWithoutRoomForATemporary(FDir, QStringLiteral(".htm"));
    WriteBytes(FFile, "old report");
    THtmlFileWriter writer(FFile, false, QStringLiteral("T"), FTemplate);
    writer.SetFields({Field(QStringLiteral("C_Name"), QStringLiteral("Name"), 10)});
    writer.WriteRecord({QStringLiteral("Ann")});
    // The template can be read here, so the error is that of creating the output, unlike the
    // EFOpenError for a missing template.
    EXPECT_THROW(writer.SaveToFile(), EFCreateError);
    EXPECT_EQ(ReadWholeFile(FFile), QByteArray("old report"));
}

TEST_F(HtmlFileWriterTest, MissingTemplateRaisesAndWritesNothing)
{
    WriteBytes(FFile, "old report");
    THtmlFileWriter writer(FFile, false, QStringLiteral("T"), FDir.filePath(QStringLiteral("missing.htm")));
    writer.SetFields({Field(QStringLiteral("C_Name"), QStringLiteral("Name"), 10)});
    // The missing template comes to light only on saving; building the writer and setting its
    // fields do not raise. The old report must survive because the template is needed before the
    // output is replaced.
    EXPECT_THROW(writer.SaveToFile(), EFOpenError);
    EXPECT_EQ(ReadWholeFile(FFile), QByteArray("old report"));
}

TEST_F(HtmlFileWriterTest, ShippedTemplateHasTheTableFields)
{
    // The path comes from a macro, so this test fills the real report template instead of the
    // small one from SetUp.
    const QString shipped = QStringLiteral(PIM_REPORT_TEMPLATE);
    THtmlFileWriter writer(FFile, false, QStringLiteral("Contacts"), shipped);
    writer.SetFields({Field(QStringLiteral("C_Name"), QStringLiteral("Name"), 10)});
    writer.WriteRecord({QStringLiteral("Ann")});
    writer.SaveToFile();
    const QString body = Body();
    EXPECT_FALSE(body.contains(QLatin1Char('%') + QStringLiteral("title"), Qt::CaseInsensitive));
    // Leaves off the closing %, so a leftover header or content placeholder is found by the same
    // search.
    EXPECT_FALSE(body.contains(QStringLiteral("%grid"), Qt::CaseInsensitive));
    const qsizetype table = body.indexOf(QStringLiteral("<table"));
    // Without a table the index is -1, and the comparison with the header row below would mean
    // nothing, so the test stops here.
    ASSERT_GE(table, 0);
    EXPECT_GT(body.indexOf(QStringLiteral("<tr><th width=\"100%\">Name</th></tr>")), table);
    EXPECT_LT(body.indexOf(QStringLiteral("<tr><td>Ann</td></tr>")), body.indexOf(QStringLiteral("</table>")));
    EXPECT_TRUE(body.contains(QStringLiteral("<title>Contacts</title>")));
}

} // namespace
