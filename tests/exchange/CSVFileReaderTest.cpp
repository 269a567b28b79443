#include "CSVFileReader.h"

#include "AnsiCodePage.h"
#include "Exception.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QStringDecoder>

#include <malloc.h>

namespace {

using TRecords = QList<QStringList>;

TRecords RecordsOf(IImportDataProvider& AReader)
{
    TRecords records;
    for (AReader.First(); !AReader.Eof(); AReader.Next()) {
        QStringList values;
        for (int i = 0; i < AReader.GetFieldCount(); ++i)
            values.append(AReader.GetFieldValue(i).toString());
        records.append(values);
    }
    return records;
}

// Keeps the program's legacy code page as it was.
class TCodePageKeeper {
public:
    TCodePageKeeper() : FOld(TAnsiCodePage::Name()) {}
    ~TCodePageKeeper() { TAnsiCodePage::SetName(FOld); }

private:
    QByteArray FOld;
};

struct TCsvCase {
    const char* Name;
    QByteArray Bytes;
    QStringList Fields;
    TRecords Records;
    int Malformed = 0;
};

QByteArray Utf16(const QString& AText, bool ABigEndian)
{
    QByteArray bytes = ABigEndian ? QByteArray("\xFE\xFF", 2) : QByteArray("\xFF\xFE", 2);
    for (const QChar c : AText) {
        const char hi = static_cast<char>(c.unicode() >> 8);
        const char lo = static_cast<char>(c.unicode() & 0xFF);
        bytes.append(ABigEndian ? hi : lo);
        bytes.append(ABigEndian ? lo : hi);
    }
    return bytes;
}

QList<TCsvCase> HostileCases()
{
    const QString umlauts = QStringLiteral("J\u00FCrgen,K\u00F6ln\r\n");
    return {
        // The examples of RFC 4180 itself.
        {"RfcPlain", "aaa,bbb,ccc\r\nzzz,yyy,xxx\r\n", {"aaa", "bbb", "ccc"}, {{"zzz", "yyy", "xxx"}}},
        {"RfcNoFinalBreak", "aaa,bbb,ccc\r\nzzz,yyy,xxx", {"aaa", "bbb", "ccc"}, {{"zzz", "yyy", "xxx"}}},
        {"RfcQuotedBreakAndQuotes",
         "h1,h2,h3\r\n\"aaa\",\"b\r\nbb\",\"ccc\"\r\n\"aaa\",\"b\"\"bb\",\"ccc\"\r\n",
         {"h1", "h2", "h3"},
         {{"aaa", "b\r\nbb", "ccc"}, {"aaa", "b\"bb", "ccc"}}},
        {"QuotedComma", "a,b\n\"x,y\",z\n", {"a", "b"}, {{"x,y", "z"}}},
        {"QuotedLf", "a,b\n\"l1\nl2\",z\n", {"a", "b"}, {{"l1\r\nl2", "z"}}},
        {"QuotedCr", "a,b\r\"l1\rl2\",z\r", {"a", "b"}, {{"l1\r\nl2", "z"}}},
        {"QuotedCrLf", "a,b\r\n\"l1\r\nl2\",z\r\n", {"a", "b"}, {{"l1\r\nl2", "z"}}},
        {"DoubledQuotes", "a\n\"say \"\"hi\"\"\"\n", {"a"}, {{"say \"hi\""}}},
        {"StrayQuoteUnquoted", "a,b\nx\"y,z\n", {"a", "b"}, {{"x\"y", "z"}}},
        {"QuoteThenLetter", "a,b\n\"ab\"c,d\",e\n", {"a", "b"}, {{"ab\"c,d", "e"}}},
        {"UnterminatedQuote", "a,b\n1,\"open\nmore\n", {"a", "b"}, {{"1", "open\r\nmore\r\n"}}, 1},
        {"HeaderTrailingComma", "a,b,\n1,2\n", {"a", "b"}, {{"1", "2"}}},
        {"HeaderEmptyMiddle", "a,,b\n1,2,3\n", {"a", "", "b"}, {{"1", "2", "3"}}},
        {"OnlyHeader", "a,b\n", {"a", "b"}, {}},
        {"OnlyHeaderNoBreak", "a,b", {"a", "b"}, {}},
        {"EmptyFile", "", {}, {}},
        {"EmptyFirstLine", "\n1,2\n", {}, {}},
        {"ShortRecordPadded", "a,b,c\n1,2\n", {"a", "b", "c"}, {{"1", "2", ""}}},
        {"SurplusDropped", "a,b\n1,2,3\n4,5\n", {"a", "b"}, {{"1", "2"}, {"4", "5"}}, 1},
        {"SurplusEmptyIsNoFault", "a,b\n1,2,\n", {"a", "b"}, {{"1", "2"}}},
        {"BlankLinesSkipped", "a,b\n\n1,2\r\n\r\n\n3,4\n\n", {"a", "b"}, {{"1", "2"}, {"3", "4"}}},
        {"CommaThenQuotedLine", "a,b,c\n1,\n\"x\",y\n", {"a", "b", "c"}, {{"1", "", ""}, {"x", "y", ""}}},
        {"QuotedEmptyIsARecord", "a\n\"\"\n", {"a"}, {{""}}},
        {"FinalEmptyQuoted", "a,b\n1,\"\"", {"a", "b"}, {{"1", ""}}},
        {"PaddingKept", "a,b\n \"x\" , y \n", {"a", "b"}, {{" \"x\" ", " y "}}},
        {"Nul", QByteArray("a,b\n1\0x,2\n", 10), {"a", "b"}, {{QString::fromUtf16(u"1\u0000x", 3), "2"}}},
        {"Utf8Bom", "\xEF\xBB\xBFName,Stadt\n" + umlauts.toUtf8(), {"Name", "Stadt"}, {{"J\u00FCrgen", "K\u00F6ln"}}},
        {"Utf8NoBom", "Name,Stadt\n" + umlauts.toUtf8(), {"Name", "Stadt"}, {{"J\u00FCrgen", "K\u00F6ln"}}},
        {"Utf16Le", Utf16("Name,Stadt\r\n" + umlauts, false), {"Name", "Stadt"}, {{"J\u00FCrgen", "K\u00F6ln"}}},
        {"Utf16Be", Utf16("Name,Stadt\r\n" + umlauts, true), {"Name", "Stadt"}, {{"J\u00FCrgen", "K\u00F6ln"}}},
        {"LegacyBytes", "Name,Stadt\nJ\xFCrgen,K\xF6ln\n", {"Name", "Stadt"}, {{"J\u00FCrgen", "K\u00F6ln"}}},
    };
}

class CSVFileReaderCases : public ::testing::TestWithParam<TCsvCase> {};

} // namespace

TEST_P(CSVFileReaderCases, ReadsTheFile)
{
    TCodePageKeeper keeper;
    TAnsiCodePage::SetName("WINDOWS-1252");
    const TCsvCase& c = GetParam();
    TTestDir dir;
    const QString path = dir.WriteFile(QStringLiteral("in.csv"), c.Bytes);
    TCSVFileReader reader(path);
    QStringList fields;
    for (int i = 0; i < reader.GetFieldCount(); ++i)
        fields.append(reader.GetFieldName(i));
    EXPECT_EQ(fields, c.Fields);
    EXPECT_EQ(reader.GetRecordCount(), c.Records.size());
    EXPECT_EQ(RecordsOf(reader), c.Records);
    EXPECT_EQ(reader.GetMalformedRecordCount(), c.Malformed);
}

INSTANTIATE_TEST_SUITE_P(Hostile, CSVFileReaderCases, ::testing::ValuesIn(HostileCases()),
                         [](const ::testing::TestParamInfo<TCsvCase>& AInfo) { return std::string(AInfo.param.Name); });

TEST(CSVFileReader, MissingFileRaisesWithItsName)
{
    TTestDir dir;
    const QString path = dir.FilePath(QStringLiteral("none.csv"));
    try {
        TCSVFileReader reader(path);
        FAIL() << "no error";
    } catch (const EFOpenError& e) {
        EXPECT_TRUE(e.Message().contains(path)) << e.what();
    }
}

TEST(CSVFileReader, HugeQuotedFieldIsOneValue)
{
    QByteArray big(20 * 1024 * 1024, 'x');
    big[1000] = ',';
    big[2000] = '\n';
    TTestDir dir;
    const QString path = dir.WriteFile(QStringLiteral("big.csv"), "a,b\n\"" + big + "\",z\n");
    TCSVFileReader reader(path);
    ASSERT_EQ(reader.GetRecordCount(), 1);
    const QString value = reader.GetFieldValue(0).toString();
    EXPECT_EQ(value.size(), big.size() + 1); // the LF became CR LF
    EXPECT_EQ(value.mid(999, 3), QStringLiteral("x,x"));
    EXPECT_EQ(reader.GetFieldValue(1).toString(), QStringLiteral("z"));
}

TEST(CSVFileReader, NavigationAndPositionsBeyondTheData)
{
    auto reader = TCSVFileReader::FromText(QStringLiteral("a,b\n1,2\n3,4\n"));
    EXPECT_FALSE(reader->Eof());
    EXPECT_EQ(reader->GetFieldValue(1).toString(), QStringLiteral("2"));
    reader->Next();
    EXPECT_EQ(reader->GetFieldValue(0).toString(), QStringLiteral("3"));
    EXPECT_EQ(reader->GetFieldValue(5).toString(), QString());
    EXPECT_EQ(reader->GetFieldValue(-1).toString(), QString());
    reader->Next();
    EXPECT_TRUE(reader->Eof());
    EXPECT_EQ(reader->GetFieldValue(0).toString(), QString());
    EXPECT_EQ(reader->GetFieldName(7), QString());
    reader->First();
    EXPECT_EQ(reader->GetFieldValue(0).toString(), QStringLiteral("1"));

    auto empty = TCSVFileReader::FromText(QStringLiteral("a,b\n"));
    EXPECT_TRUE(empty->Eof());
}

TEST(CommaTextParser, ColumnCountPadsCutsOrKeeps)
{
    struct TCase {
        const char* Text;
        int Columns;
        QStringList Values;
        int Malformed;
    } cases[] = {
        {"a,b,", -1, {"a", "b"}, 0},
        {"a,,b", 0, {"a", "", "b"}, 0},
        {"1,2,3,4\r\n5\r\n", 3, {"1", "2", "3", "5", "", ""}, 1},
        {"1,2\r\n3,4,5,6", -1, {"1", "2", "3", "4", "5", "6"}, 0},
        {"x,", 2, {"x", ""}, 0},
        {"\"open", 2, {"open", ""}, 1},
    };
    for (const TCase& c : cases) {
        QStringList values{QStringLiteral("stale")};
        int malformed = -1;
        TCommaTextParser::Parse(QString::fromUtf8(c.Text), c.Columns, values, &malformed);
        EXPECT_EQ(values, c.Values) << c.Text;
        EXPECT_EQ(malformed, c.Malformed) << c.Text;
    }
}

namespace {

// A header of AFields names and ALines lines of one short value each.
QString WideHeaderText(int AFields, int ALines)
{
    QString text;
    text.reserve(AFields * 8 + ALines * 3);
    for (int i = 0; i < AFields; ++i)
        text += (i ? QStringLiteral(",f") : QStringLiteral("f")) + QString::number(i);
    text += u'\n';
    for (int i = 0; i < ALines; ++i)
        text += QStringLiteral("v\n");
    return text;
}

// The bytes the heap holds in use (the sanitizers' heaps answer 0).
qint64 HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<qint64>(info.uordblks + info.hblkhd); // small blocks and mapped ones
}

// Loads the text, checks that the reader keeps about what the file holds (not
// a value for every field of every record) and reads it as before.
void ExpectShortRecordsStayShort(int AFields, int ALines, qint64 AMaxGrowth)
{
    const QString text = WideHeaderText(AFields, ALines);
    const qint64 before = HeapInUse();
    auto reader = TCSVFileReader::FromText(text);
    const qint64 grown = HeapInUse() - before;
    EXPECT_LT(grown, AMaxGrowth);
    ASSERT_EQ(reader->GetFieldCount(), AFields);
    EXPECT_EQ(reader->GetFieldName(AFields - 1), QStringLiteral("f%1").arg(AFields - 1));
    EXPECT_EQ(reader->GetRecordCount(), ALines);
    EXPECT_EQ(reader->GetMalformedRecordCount(), 0);
    int records = 0;
    for (reader->First(); !reader->Eof(); reader->Next()) {
        if (reader->GetFieldValue(0).toString() != QLatin1String("v") ||
            !reader->GetFieldValue(1).toString().isEmpty() ||
            !reader->GetFieldValue(AFields - 1).toString().isEmpty())
            break;
        ++records;
    }
    EXPECT_EQ(records, ALines);
}

} // namespace

TEST(CSVFileReader, ShortRecordsUnderAWideHeaderAreNotPadded)
{
    // Padded, 2,000 records of 2,000 fields would hold 4,000,000 values.
    ExpectShortRecordsStayShort(2000, 2000, 4 * 1024 * 1024);
}

TEST(CSVFileReader, AHeaderOfTwoHundredThousandFieldsOverTwentyThousandLinesLoads)
{
    // The 1.5 MB file that asked for about 96 GB when every record was padded.
    ExpectShortRecordsStayShort(200000, 20000, 64 * 1024 * 1024);
}

TEST(CSVFileReader, RecordsOfEveryWidthReadTheirValuesAndEmptiesBeyond)
{
    auto reader = TCSVFileReader::FromText(QStringLiteral("a,b,c\n1\n\n2,3\n4,5,6,7\n,,\n"));
    EXPECT_EQ(RecordsOf(*reader), (TRecords{{"1", "", ""}, {"2", "3", ""}, {"4", "5", "6"}, {"", "", ""}}));
    EXPECT_EQ(reader->GetRecordCount(), 4);
    EXPECT_EQ(reader->GetMalformedRecordCount(), 1);
}
