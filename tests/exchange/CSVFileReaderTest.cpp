/*
 * Tests the reading of CSV text into a header and records. Byte-level cases go through a file on
 * disk, where a byte order mark, UTF-8 or the legacy code page decides the decoding; cases about
 * structure mostly hand text to FromText. RecordsOf walks a reader through First, Eof and Next and
 * returns rows of header width to compare. Further tests bound what a reader may cost and must
 * refuse: heap growth under a wide header, bytes held for empty values, and the column limit,
 * whose error names a line of the file.
 */
#include "CSVFileReader.h"

#include "AnsiCodePage.h"
#include "Exception.h"
#include "Format.h"
#include "TestSupport.h"
#include "XoMultiLang.h"

#include <gtest/gtest.h>

#include <QStringDecoder>

#include <malloc.h>

namespace {

using TRecords = QList<QStringList>;

// Each row gets GetFieldCount values, so a short record shows empty strings at its end and a
// surplus value is not seen here. The reader is left at its end; reading on needs First again.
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

// Puts the byte order mark first, then the two bytes of each code unit in the wanted order: U+00FC
// becomes FC 00 in little endian and 00 FC in big endian.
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
    // A quote opens a quoted value just as its first character, so one after a letter or a blank
    // is text. In QuoteThenLetter the second quote is followed by c, not by a comma, break or
    // quote, so it stays text and the quoting goes on to the quote before ",e". Breaks inside
    // quotes become CR LF whether written as LF, CR or CR LF. A blank line is no record, but a
    // line holding an empty quoted value is one. Missing values and empty surplus are no fault; a
    // filled surplus value or an unclosed quote makes the record malformed.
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
    // LegacyBytes holds 0xFC and 0xF6, which are not valid UTF-8 there and mean U+00FC and U+00F6
    // in this code page; another one could give other letters. The keeper is made first, since it
    // records the name in force when it is constructed.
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

// The case name becomes part of the test name, so it must be unique in the table and consist of
// letters, digits or underscores.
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
    // The comma and the line break inside the quotes must not split the value. It has 20 * 1024 *
    // 1024 = 20,971,520 characters, and 20,971,521 once the LF at 2000 is CR LF; the comma at 1000
    // lies before that and keeps its place.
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
    // An index beyond the header, a negative one and a read past the last record give an empty
    // string instead of failing.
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
    // Values is one flat list, record after record. A positive Columns pads and cuts: "1,2,3,4"
    // and "5" at 3 give 1, 2, 3 and then 5 with two empties, and the dropped 4 makes one malformed
    // record. With 0 or -1 the records keep their own widths, so "1,2" and "3,4,5,6" give six
    // values and no fault.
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
        // The stale value and the -1 would show if Parse appended to the list or left the count
        // unset.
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
    // Large buffers are mapped by themselves and missing from uordblks, so hblkhd must be added.
    // The fields of mallinfo2 are size_t, where the int fields of mallinfo would wrap on large
    // heaps.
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
        // Stops at the first wrong record, so the count falls short of ALines and a single check
        // reports it, instead of one message per record.
        if (reader->GetFieldValue(0).toString() != QLatin1String("v") ||
            !reader->GetFieldValue(1).toString().isEmpty() ||
            !reader->GetFieldValue(AFields - 1).toString().isEmpty())
            break;
        ++records;
    }
    EXPECT_EQ(records, ALines);
}

} // namespace

// A limit of 4,194,304 bytes leaves about one byte for each of the 4,000,000 padded values, far
// less than a QString object takes.
TEST(CSVFileReader, ShortRecordsUnderAWideHeaderAreNotPadded)
{
    // Padded, 4,000 records of the widest header would hold 4,000,000 values.
    ExpectShortRecordsStayShort(TCSVFileReader::MaxColumnCount, 4000, 4 * 1024 * 1024);
}

TEST(CSVFileReader, AHeaderOfTwoHundredThousandFieldsOverTwentyThousandLinesIsRefusedAtItsFirstLine)
{
    // The 1.5 MB file that asked for about 96 GB when every record was padded,
    // and still for a value per header field once it was not.
    const QString text = WideHeaderText(200000, 20000);
    const qint64 before = HeapInUse();
    try {
        TCSVFileReader::FromText(text);
        FAIL() << "a header of 200,000 fields loaded";
    } catch (const EImportFileException& e) {
        EXPECT_EQ(e.Message(),
                  Format(TXoRSStore::Sole()->ImportTooManyColumnsFmt(), 1, TCSVFileReader::MaxColumnCount));
    }
    EXPECT_LT(HeapInUse() - before, 64 * 1024 * 1024);
}

namespace {

// The names f0, f1, ... of a header of AFields fields.
QString HeaderOf(int AFields)
{
    QStringList names;
    for (int i = 0; i < AFields; ++i)
        names << QStringLiteral("f%1").arg(i);
    return names.join(u',');
}

} // namespace

// No line may hold more values than the import can take: the header, a
// record beyond the header's width and a line of empty values alike; the
// error names the line of the file (a record's first line), counting the
// line breaks inside quoted values.
TEST(CSVFileReader, ALineOfMoreValuesThanCanBeImportedIsRefusedNamingTheLine)
{
    const int max = TCSVFileReader::MaxColumnCount;
    const QString widest = HeaderOf(max);
    // In a record, max commas part max + 1 values, the last one empty. A header makes no field of
    // an empty end, which is why HeaderOfCommasOverLines adds one more comma.
    const QString commas(max, u','); // one value more than the widest header
    const struct {
        const char* Name;
        QString Text;
        int Line;
    } refused[] = {
        {"HeaderOneFieldTooMany", HeaderOf(max + 1) + QStringLiteral("\n1\n"), 1},
        {"HeaderOfTwoMillionCommas", QString(2000000, u','), 1},
        {"HeaderOfCommasOverLines", commas + QStringLiteral(",\r\n1,2\r\n"), 1}, // no value after the last comma
        {"RecordOneValueTooMany", QStringLiteral("a,b\r\n1,2\r\n") + HeaderOf(max + 1) + QStringLiteral("\r\n"), 3},
        {"RecordOfEmptyValues", widest + QStringLiteral("\n1\n") + commas + QStringLiteral("\n"), 3},
        {"RecordAfterQuotedLineBreaks",
         widest + QStringLiteral("\n\"a\nb\r\nc\rd\",x\n\n") + commas + QStringLiteral("\nlast\n"), 7},
        {"RecordStartingInQuotes", QStringLiteral("a\n\"x\ny\",") + commas + QStringLiteral("\n"), 2},
        {"LastLineWithoutBreak", QStringLiteral("a\r1\r") + commas + QStringLiteral("x"), 3},
    };
    TTestDir dir;
    for (const auto& c : refused) {
        const QString path = dir.WriteFile(QStringLiteral("wide.csv"), c.Text.toUtf8());
        try {
            TCSVFileReader reader(path);
            ADD_FAILURE() << c.Name << ": loaded " << reader.GetFieldCount() << " fields";
        } catch (const EImportFileException& e) {
            EXPECT_EQ(e.Message(), Format(TXoRSStore::Sole()->ImportTooManyColumnsFmt(), c.Line, max)) << c.Name;
        }
    }

    // As many values as can be imported load: the widest header, and a record
    // of that many values under a narrower one (its surplus dropped).
    auto widestFile = TCSVFileReader::FromText(widest + QStringLiteral("\n") + widest + QStringLiteral("\n"));
    ASSERT_EQ(widestFile->GetFieldCount(), max);
    EXPECT_EQ(widestFile->GetFieldValue(max - 1).toString(), QStringLiteral("f%1").arg(max - 1));
    // The fault is counted once for the record, not for each of its max - 2 dropped values.
    auto surplus = TCSVFileReader::FromText(QStringLiteral("a,b\n") + HeaderOf(max) + QStringLiteral("\n"));
    EXPECT_EQ(RecordsOf(*surplus), (TRecords{{"f0", "f1"}}));
    EXPECT_EQ(surplus->GetMalformedRecordCount(), 1);
}

// A file of mostly empty values: the reader holds about what the file holds,
// not a string object for each value (its own storage, measured by itself).
TEST(CSVFileReader, EmptyValuesCostAboutTheBytesTheyTakeInTheFile)
{
    const int max = TCSVFileReader::MaxColumnCount;
    QByteArray bytes = HeaderOf(max).toUtf8() + "\r\n";
    // max - 1 commas part max values: here the last one is x, in none they are empty, and
    // everyTenth fills 0, 10, 20 and so on. The rounds write the three in this order, which record
    // % 3 picks out again below.
    const QByteArray lastOnly = QByteArray(max - 1, ',') + "x\r\n";
    const QByteArray none = QByteArray(max - 1, ',') + "\r\n";
    QByteArray everyTenth;
    for (int i = 0; i < max; ++i)
        everyTenth += QByteArray(i ? "," : "") + (i % 10 == 0 ? "y" : "");
    everyTenth += "\r\n";
    constexpr int Rounds = 1000;
    for (int i = 0; i < Rounds; ++i)
        bytes += lastOnly + none + everyTenth;
    TTestDir dir;
    TCSVFileReader reader(dir.WriteFile(QStringLiteral("empty.csv"), bytes));
    ASSERT_EQ(reader.GetRecordCount(), 3 * Rounds);
    EXPECT_EQ(reader.GetMalformedRecordCount(), 0);
    // read back as written
    int record = 0;
    // Counted instead of checked one by one, as a broken reader could otherwise report millions of
    // failures.
    int wrong = 0;
    for (reader.First(); !reader.Eof(); reader.Next(), ++record)
        for (int i = 0; i < max; ++i) {
            const QString expected = record % 3 == 0   ? QString(i == max - 1 ? "x" : "")
                                     : record % 3 == 1 ? QString()
                                                       : QString(i % 10 == 0 ? "y" : "");
            if (reader.GetFieldValue(i).toString() != expected)
                ++wrong;
        }
    EXPECT_EQ(wrong, 0);
    // With 1,000 columns a round takes 1,002 + 1,001 + 1,101 = 3,104 bytes for 3,000 values, so a
    // factor of 2.5 leaves about 2.6 bytes for each value.
    const double perFileByte = double(reader.HeldBytes()) / double(bytes.size());
    RecordProperty("HeldBytesPerFileByte", QString::number(perFileByte, 'f', 2).toStdString());
    EXPECT_LE(perFileByte, 2.5) << reader.HeldBytes() << " bytes held for a file of " << bytes.size();
}

// Values of every length read back whole, however their lengths are kept.
TEST(CSVFileReader, LongAndShortValuesReadBackWhole)
{
    QStringList values;
    // The lengths lie on both sides of 32,767 and reach past 65,535, where a 15-bit or 16-bit
    // length would overflow. The letter follows from the length, such as h for 0x7FFF, so
    // neighbours differ and a value cut at the wrong place shows.
    for (const qsizetype length : {0, 1, 0x7FFE, 0x7FFF, 0x8000, 0x8001, 0x10000, 0x12345, 3})
        values << QString(length, QChar(static_cast<char16_t>(u'a' + length % 26)));
    values[1] = QStringLiteral("\"quoted, with a comma\"");
    QStringList names;
    for (qsizetype i = 0; i < values.size(); ++i)
        names << QStringLiteral("c%1").arg(i);
    // The second record leaves out the first two values, so the long ones start in other columns
    // and seven values stand under nine names; the last two must read as empty.
    auto reader = TCSVFileReader::FromText(names.join(u',') + QStringLiteral("\n") + values.join(u',') +
                                           QStringLiteral("\n") + values.mid(2).join(u',') + QStringLiteral("\n"));
    values[1] = QStringLiteral("quoted, with a comma");
    const TRecords records = RecordsOf(*reader);
    ASSERT_EQ(records.size(), 2);
    EXPECT_TRUE(records[0] == values);
    QStringList shifted = values.mid(2);
    while (shifted.size() < values.size())
        shifted << QString();
    EXPECT_TRUE(records[1] == shifted);
}

TEST(CSVFileReader, RecordsOfEveryWidthReadTheirValuesAndEmptiesBeyond)
{
    // The blank line gives no record, while ",," gives one of three empty values. The 7 is dropped
    // and makes the one malformed record.
    auto reader = TCSVFileReader::FromText(QStringLiteral("a,b,c\n1\n\n2,3\n4,5,6,7\n,,\n"));
    EXPECT_EQ(RecordsOf(*reader), (TRecords{{"1", "", ""}, {"2", "3", ""}, {"4", "5", "6"}, {"", "", ""}}));
    EXPECT_EQ(reader->GetRecordCount(), 4);
    EXPECT_EQ(reader->GetMalformedRecordCount(), 1);
}
