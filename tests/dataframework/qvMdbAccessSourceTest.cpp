// The libmdb reader on small Jet 4 files the tests write themselves: tables,
// column types and values as they come back, the database password checked
// against the header, files that are no Jet database, and damaged files
// (cut short, lengths and places past what was read, huge values), which are
// refused as such without reading past a page or taking the memory a length
// asks for.

#include "JetFileWriter.h"
#include "TestSupport.h"

#include "qvADOConnection.h"
#include "qvMdbAccessSource.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace {

// The tables written to the test files. The first three diary rows cover ordinary values, nulls
// with negative numbers, and empty texts with extreme numbers; the expected strings in the reading
// test depend on these rows and their order.
QList<TJetTestTable> SampleTables()
{
    TJetTestTable common;
    common.Name = QStringLiteral("T_Common");
    common.Columns = {{QStringLiteral("C_ID"), jtLong},
                      {QStringLiteral("C_FileFlag"), jtText, 255},
                      {QStringLiteral("C_MajorVer"), jtLong},
                      {QStringLiteral("C_CreateOK"), jtBool},
                      {QStringLiteral("C_CloseOK"), jtBool}};
    common.Rows << QVariantList{1, QStringLiteral("{D85CE90D-9877-452E-B617-37E49A7371E3}"), 2, true, false};

    TJetTestTable diary;
    diary.Name = QStringLiteral("T_Diary");
    diary.Columns = {{QStringLiteral("C_ID"), jtLong},       {QStringLiteral("C_Title"), jtText, 255},
                     {QStringLiteral("C_Date"), jtDateTime}, {QStringLiteral("C_Year"), jtInt},
                     {QStringLiteral("C_Month"), jtByte},    {QStringLiteral("C_Deleted"), jtBool},
                     {QStringLiteral("C_Rate"), jtDouble},   {QStringLiteral("C_Weight"), jtSingle},
                     {QStringLiteral("C_Price"), jtMoney},   {QStringLiteral("C_GUID"), jtGuid},
                     {QStringLiteral("C_Text"), jtMemo},     {QStringLiteral("C_Content"), jtOle}};
    // A pattern, not one repeated byte, so that a piece read from the wrong place shows. The bytes
    // are i * 7 cut to eight bits: byte 37 is 259 - 256 = 3, and byte 2999 is 20993 - 82 * 256 =
    // 1.
    QByteArray picture(3000, '\0');
    for (int i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<char>(i * 7);
    diary.Rows << QVariantList{1,
                               QStringLiteral("Grüße"),
                               45000.75,
                               2023,
                               3,
                               true,
                               0.1,
                               1.5,
                               12.3456,
                               QStringLiteral("{0D6C9BAB-9A7C-4B8D-A1E4-8C0B7AE6A1C2}"),
                               QStringLiteral("日本語 and more"),
                               QByteArray("\x00\x01\x02\xff", 4)};
    diary.Rows << QVariantList{2,
                               QVariant(),
                               -700000.0,
                               -5,
                               0,
                               false,
                               QVariant(),
                               QVariant(),
                               QVariant(),
                               QVariant(),
                               QString(QString(2000, QLatin1Char('x'))),
                               picture};
    // The deleted flag is given as null here but is expected back as false, unlike the other
    // nulls.
    diary.Rows << QVariantList{3,      QStringLiteral(""), QVariant(), QVariant(), QVariant(),         QVariant(),
                               -1e300, QVariant(),         -0.5,       QVariant(), QStringLiteral(""), QByteArray()};
    // Enough rows to fill more than one data page.
    for (int i = 4; i < 300; ++i)
        diary.Rows << QVariantList{i, QStringLiteral("Entry %1").arg(i)};
    return {common, diary};
}

// Renders a value so that differences stay visible in a comparison: null is spelled out, since it
// would otherwise look like an empty text, and bytes become hexadecimal digits. Seventeen
// significant digits identify a double exactly, which is why 0.1 appears as 0.10000000000000001.
QString Text(const QVariant& AValue)
{
    if (!AValue.isValid())
        return QStringLiteral("null");
    if (AValue.typeId() == QMetaType::QByteArray)
        return QString::fromLatin1(AValue.toByteArray().toHex());
    if (AValue.typeId() == QMetaType::Double)
        return QString::number(AValue.toDouble(), 'g', 17);
    return AValue.toString();
}

class MdbAccessSourceTest : public ::testing::Test {
protected:
    QString Write(const QString& AName, const QString& APassword)
    {
        return FDir.WriteFile(AName, MakeJet4File(SampleTables(), APassword));
    }
    TTestDir FDir;
};

TEST_F(MdbAccessSourceTest, ReadsTablesColumnsAndValues)
{
    const QString file = Write(QStringLiteral("sample.cvq"), QString());
    TMdbAccessSource source(file, QString());
    EXPECT_EQ(source.TableNames(), QStringList({"T_Common", "T_Diary"}));

    // The table is asked for in lower case on purpose: names are matched without regard to case.
    const TAccessColumns columns = source.Columns(QStringLiteral("t_diary"));
    QStringList described;
    for (const TFieldDef& column : columns)
        described << column.Name() + QLatin1Char(':') + FieldTypeName(column.DataType()) +
                         (column.Size() ? QLatin1Char('(') + QString::number(column.Size()) + QLatin1Char(')')
                                        : QString());
    // Several stored types share one field type: byte and int both become ftSmallint, single and
    // double both become ftFloat. A GUID is read as text of 38 characters: 32 digits, 4 hyphens
    // and 2 braces.
    EXPECT_EQ(described.join(QLatin1Char(' ')),
              QStringLiteral("C_ID:ftInteger C_Title:ftWideString(255) C_Date:ftDateTime C_Year:ftSmallint "
                             "C_Month:ftSmallint C_Deleted:ftBoolean C_Rate:ftFloat C_Weight:ftFloat "
                             "C_Price:ftCurrency C_GUID:ftWideString(38) C_Text:ftWideMemo C_Content:ftBlob"));

    std::unique_ptr<TAccessRowSet> rows = source.ReadTable(QStringLiteral("T_Diary"));
    // Three rows written out singly plus the keys 4 to 299, which are 296 rows, make 299.
    ASSERT_EQ(rows->RecordCount(), 299);
    auto row = [&](int ARow) {
        QStringList cells;
        for (int f = 0; f < rows->FieldCount(); ++f)
            cells << Text(rows->RecordValue(ARow, f));
        return cells.join(QLatin1Char('|'));
    };
    EXPECT_EQ(row(0), QStringLiteral("1|Grüße|45000.75|2023|3|true|0.10000000000000001|1.5|") +
                          QString::number(12.3456, 'g', 17) +
                          QStringLiteral("|"
                                         "{0D6C9BAB-9A7C-4B8D-A1E4-8C0B7AE6A1C2}|日本語 and more|000102ff"));
    // The first 40 characters end with the third null after the flag, just before the GUID, so the
    // long text and the picture stay out of this comparison and are checked on their own below.
    EXPECT_EQ(row(1).left(40), QStringLiteral("2|null|-700000|-5|0|false|null|null|null"));
    EXPECT_EQ(rows->RecordValue(1, 10).toString(), QString(2000, QLatin1Char('x')));
    EXPECT_EQ(rows->RecordValue(1, 11).toByteArray().size(), 3000);
    EXPECT_EQ(rows->RecordValue(1, 11).toByteArray().at(2999), static_cast<char>(2999 * 7));
    // Empty texts stay empty, apart from null.
    EXPECT_EQ(row(2), QStringLiteral("3||null|null|null|false|-1.0000000000000001e+300|null|-0.5|null||"));
    EXPECT_TRUE(rows->RecordValue(2, 1).isValid());
    // The last row was written with two values only. Finding it intact shows that reading goes on
    // past the first data page.
    EXPECT_EQ(row(298).left(14), QStringLiteral("299|Entry 299|"));
}

TEST_F(MdbAccessSourceTest, TheDatabasePasswordIsCheckedBeforeAnythingIsRead)
{
    // Besides equal and unequal pairs, the cases cover a difference in case, a password one
    // character short, one of 20 characters, which as UTF-16 fills 40 bytes, and letters beyond
    // ASCII.
    struct TCase {
        const char* Stored;
        const char* Given;
        bool Opens;
    } cases[] = {
        {"", "", true},
        {"", "x", false},
        {"a1b2c3d4e5", "a1b2c3d4e5", true},
        {"a1b2c3d4e5", "A1B2C3D4E5", false},
        {"a1b2c3d4e5", "a1b2c3d4e", false},
        {"a1b2c3d4e5", "", false},
        {"vqmrsecret", "vqmrsecret", true},
        {"12345678901234567890", "12345678901234567890", true},
        {"Ünïcødé ✓", "Ünïcødé ✓", true},
    };
    int n = 0;
    for (const TCase& test : cases) {
        SCOPED_TRACE(std::string(test.Stored) + " / " + test.Given);
        const QString file = Write(QStringLiteral("p%1.cvq").arg(n++), QString::fromUtf8(test.Stored));
        // The header yields the stored password without being given one, so this checks the
        // decoding separately from the comparison made when a file is opened.
        EXPECT_EQ(TMdbAccessSource::ReadHeader(ReadWholeFile(file)).DatabasePassword, QString::fromUtf8(test.Stored));
        if (test.Opens) {
            TMdbAccessSource source(file, QString::fromUtf8(test.Given));
            EXPECT_EQ(source.ReadTable(QStringLiteral("T_Common"))->RecordCount(), 1);
        } else {
            // The constructor itself has to throw; no table is asked for.
            EXPECT_THROW(TMdbAccessSource(file, QString::fromUtf8(test.Given)), EqvDBInvalidPassword);
        }
    }
}

TEST_F(MdbAccessSourceTest, WhatIsNoJetDatabaseIsRefused)
{
    // The valid file is the base for two of the refused ones: one differs from it in a single
    // byte, the other is its first 100 bytes, too few for a header.
    QByteArray jet = MakeJet4File(SampleTables(), QString());
    QByteArray ace = jet;
    ace[0x14] = 0x02; // a newer engine's file
    QByteArray firebird(8192, '\0');
    firebird[0] = 0x01;
    // A file that does not exist has its own exception type, so a caller can tell it from a file
    // of the wrong format.
    const QString missing = FDir.FilePath(QStringLiteral("missing.cvq"));
    EXPECT_THROW(TMdbAccessSource(missing, QString()), EqvDBFileNotExists);
    for (const auto& [name, bytes] :
         {std::pair{QStringLiteral("empty.cvq"), QByteArray()}, std::pair{QStringLiteral("short.cvq"), jet.left(100)},
          std::pair{QStringLiteral("ace.cvq"), ace}, std::pair{QStringLiteral("firebird.cvq"), firebird}}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_THROW(TMdbAccessSource(FDir.WriteFile(name, bytes), QString()), EqvDBInvalidFileFormat);
    }
    // A pipe is not read at all (reading it would wait for a writer).
    const QString fifo = FDir.FilePath(QStringLiteral("pipe.cvq"));
    // An assertion, because without the pipe the next check would meet a missing file and the
    // wrong exception.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_THROW(TMdbAccessSource(fifo, QString()), EqvDBInvalidFileFormat);
    EXPECT_THROW(TMdbAccessSource(FDir.Path(), QString()), EqvDBInvalidFileFormat);
}

// ---- Damaged files --------------------------------------------------------------------------

constexpr int KJetPage = 4096;
// These 14 characters are searched for in the finished file to find the value's head, so they must
// not occur there earlier in the same form.
const QByteArray KInlineMemo = QByteArrayLiteral("an inline memo");
// Small enough to fit on one page of 4096 bytes, so the value takes a single row there.
constexpr int KLongBlobSize = 3000;

// One table whose row keeps a memo in the row and an OLE value on a
// long-value page of its own (the file's last page).
QByteArray DamageSample()
{
    TJetTestTable notes;
    notes.Name = QStringLiteral("T_Notes");
    notes.Columns = {{QStringLiteral("C_ID"), jtLong},
                     {QStringLiteral("C_Memo"), jtMemo},
                     {QStringLiteral("C_Blob"), jtOle},
                     {QStringLiteral("C_Title"), jtText, 50}};
    notes.Rows << QVariantList{1, QString::fromLatin1(KInlineMemo), QByteArray(KLongBlobSize, 'b'),
                               QStringLiteral("first")};
    notes.Rows << QVariantList{2, QStringLiteral("short"), QByteArray("tiny"), QStringLiteral("second")};
    return MakeJet4File({notes}, QString());
}

// Copying the bytes allows an offset of any alignment. The caller must make sure that four bytes
// follow the offset, as nothing is checked here.
uint32_t Read32(const QByteArray& AFile, qsizetype AOffset)
{
    uint32_t value = 0;
    std::memcpy(&value, AFile.constData() + AOffset, 4);
    return value;
}

void Write32(QByteArray& AFile, qsizetype AOffset, uint32_t AValue)
{
    // Calling data() on a shared byte array detaches it first, so damaging a copy leaves the
    // original sample unchanged.
    std::memcpy(AFile.data() + AOffset, &AValue, 4);
}

void Write16(QByteArray& AFile, qsizetype AOffset, uint16_t AValue)
{
    std::memcpy(AFile.data() + AOffset, &AValue, 2);
}

uint16_t Read16(const QByteArray& AFile, qsizetype AOffset)
{
    uint16_t value = 0;
    std::memcpy(&value, AFile.constData() + AOffset, 2);
    return value;
}

// Page 1 holds the tables' maps of their data pages, one row a table: the
// catalogue's first, then T_Notes'.
constexpr qsizetype KMapRowOffsets = KJetPage + 14;

// Where the heads of the two long values of row 1 lie, and the long-value page.
struct TDamagePlaces {
    qsizetype InlineHead = -1;
    qsizetype PageHead = -1;
    uint32_t LongValuePage = 0;
    qsizetype LongValueRow = -1; // the row's first byte on its page
};

TDamagePlaces Places(const QByteArray& AFile)
{
    TDamagePlaces places;
    // The memo's text follows a mark of two bytes, and its head starts 12 bytes before that mark.
    // If the search fails the result is -13, which the test of the undamaged sample catches by
    // asking for positive places.
    places.InlineHead = AFile.indexOf(QByteArray("\xff\xfe", 2) + KInlineMemo) - 12;
    QByteArray pageHead(4, '\0');
    // The head of a value held in one row elsewhere is its length with bit 30 set: 3000 is 0xBB8,
    // so the number searched for is 0x40000BB8.
    Write32(pageHead, 0, KLongBlobSize | 0x40000000u);
    places.PageHead = AFile.indexOf(pageHead);
    // Pages count from 0, so the last one is the number of pages less one.
    places.LongValuePage = static_cast<uint32_t>(AFile.size() / KJetPage - 1);
    const qsizetype page = static_cast<qsizetype>(places.LongValuePage) * KJetPage;
    // The four bytes read span two entries of the row table. The mask keeps the low 13 bits of the
    // first, which are the row's offset within the page.
    places.LongValueRow = page + (Read32(AFile, page + 14) & 0x1fff); // its first row's offset
    return places;
}

// Opens the file and reads every table, as an upgrade does.
void ReadEverything(const QString& AFile)
{
    TMdbAccessSource source(AFile, QString());
    for (const QString& table : source.TableNames())
        source.ReadTable(table);
    // A damaged catalogue might list no tables, and the loop would then end without reading one.
    // Asking for T_Notes by name makes sure that a table is demanded.
    source.ReadTable(QStringLiteral("T_Notes"));
}

// The header with its creation date replaced (the date lies in the scrambled
// area); a date of whole days that fit the mask keeps the empty password.
QByteArray WithCreationDate(QByteArray AFile, double ADays)
{
    // Toggling is its own inverse: the first call lays the header open for the changes, the one at
    // the end scrambles it again.
    TMdbAccessSource::ToggleHeaderScrambling(AFile, 1);
    std::memcpy(AFile.data() + 0x72, &ADays, 8);
    // Converting a double outside the range of int32_t is undefined, so the mask is computed only
    // for dates that fit. The bounds are one day wider than the range because the cast drops the
    // fraction: -2147483648.5 becomes -2147483648. For other dates the password bytes stay as they
    // were.
    if (std::isfinite(ADays) && ADays > -2147483649.0 && ADays < 2147483648.0) {
        const auto mask = static_cast<uint32_t>(static_cast<int32_t>(ADays));
        // The mask's four bytes repeat over the 40 bytes of the password, lowest byte first. A
        // date of 45000 is 0xAFC8, which gives C8 AF 00 00 ten times; taking the mask off again
        // leaves zeros, an empty password.
        for (int i = 0; i < 40; ++i)
            AFile[0x42 + i] = static_cast<char>((mask >> (8 * (i % 4))) & 0xff);
    }
    TMdbAccessSource::ToggleHeaderScrambling(AFile, 1);
    return AFile;
}

TEST_F(MdbAccessSourceTest, TheUndamagedSampleReadsWhole)
{
    // The damage cases write at the places found here, so this test first proves that those places
    // are right and that the sample reads whole before anything is altered.
    const QByteArray file = DamageSample();
    const TDamagePlaces places = Places(file);
    ASSERT_GT(places.InlineHead, 0);
    ASSERT_GT(places.PageHead, 0);
    // The length counts the mark of two bytes as well, so it is 14 + 2 = 16, and bit 31 says that
    // the value lies in the row itself.
    ASSERT_EQ(Read32(file, places.InlineHead), static_cast<uint32_t>(KInlineMemo.size() + 2) | 0x80000000u);
    // The pointer holds the page number above its low byte, which is the row number on that page,
    // here 0.
    ASSERT_EQ(Read32(file, places.PageHead + 4), places.LongValuePage << 8);
    TMdbAccessSource source(FDir.WriteFile(QStringLiteral("whole.cvq"), file), QString());
    std::unique_ptr<TAccessRowSet> rows = source.ReadTable(QStringLiteral("T_Notes"));
    ASSERT_EQ(rows->RecordCount(), 2);
    EXPECT_EQ(rows->RecordValue(0, 1).toString(), QString::fromLatin1(KInlineMemo));
    EXPECT_EQ(rows->RecordValue(0, 2).toByteArray(), QByteArray(KLongBlobSize, 'b'));
    EXPECT_EQ(rows->RecordValue(1, 2).toByteArray(), QByteArray("tiny"));

    // The same value as a chain of one row (the row's first four bytes name
    // the next row: none) reads the same.
    QByteArray chained = file;
    // A length without a flag bit means a chain of rows. The pointer to the next row takes the
    // first 4 of the 3000 bytes, so 2996 bytes of the value remain, and a pointer of 0 ends the
    // chain.
    Write32(chained, places.PageHead, KLongBlobSize - 4);
    Write32(chained, places.LongValueRow, 0);
    TMdbAccessSource chain(FDir.WriteFile(QStringLiteral("chain.cvq"), chained), QString());
    EXPECT_EQ(chain.ReadTable(QStringLiteral("T_Notes"))->RecordValue(0, 2).toByteArray(),
              QByteArray(KLongBlobSize - 4, 'b'));
}

TEST_F(MdbAccessSourceTest, ADamagedFileIsRefusedAsSuch)
{
    const QByteArray file = DamageSample();
    const TDamagePlaces p = Places(file);
    const uint32_t longPage = p.LongValuePage;
    using TDamage = std::function<void(QByteArray&)>;
    // Each case changes one thing in a copy of the valid sample. Some go just past a limit, such
    // as 3001 bytes claimed for a row of 3000, others far past it, because a check may catch the
    // one and miss the other.
    const struct {
        const char* Name;
        TDamage Damage;
    } cases[] = {
        {"cut after the header", [](QByteArray& F) { F.truncate(KJetPage); }},
        {"cut before the long-value page", [](QByteArray& F) { F.truncate(F.size() - KJetPage); }},
        {"cut inside the long-value page", [](QByteArray& F) { F.truncate(F.size() - 100); }},
        {"in-row length one past its field",
         [&](QByteArray& F) { Write32(F, p.InlineHead, (Read32(F, p.InlineHead) + 1) | 0x80000000u); }},
        {"in-row length of 1 GiB", [&](QByteArray& F) { Write32(F, p.InlineHead, 0x3fffffffu | 0x80000000u); }},
        {"long value longer than its row", [&](QByteArray& F) { Write32(F, p.PageHead, 3001u | 0x40000000u); }},
        {"long value of 1 GiB", [&](QByteArray& F) { Write32(F, p.PageHead, 0x3fffffffu | 0x40000000u); }},
        {"long value on a page past the end", [&](QByteArray& F) { Write32(F, p.PageHead + 4, (longPage + 5) << 8); }},
        {"long value on the header page", [&](QByteArray& F) { Write32(F, p.PageHead + 4, 0); }},
        {"long value on a table definition page", [&](QByteArray& F) { Write32(F, p.PageHead + 4, 2u << 8); }},
        {"long value in a row its page lacks", [&](QByteArray& F) { Write32(F, p.PageHead + 4, (longPage << 8) | 7); }},
        {"long value of unknown kind", [&](QByteArray& F) { Write32(F, p.PageHead, 3000u | 0xc0000000u); }},
        {"long-value row before the row offsets",
         [&](QByteArray& F) { Write16(F, qsizetype(longPage) * KJetPage + 14, 2); }},
        {"long-value row past its page",
         [&](QByteArray& F) { Write16(F, qsizetype(longPage) * KJetPage + 14, 0x1ff0); }},
        {"long-value chain that loops",
         [&](QByteArray& F) {
             Write32(F, p.PageHead, KLongBlobSize);
             // The row names itself as its successor. One pass gives 2996 of the 3000 bytes
             // wanted, so a reader has to follow the pointer and would come back to the same row.
             Write32(F, p.LongValueRow, longPage << 8);
         }},
        {"long-value chain that ends early",
         [&](QByteArray& F) {
             // 3010 bytes are claimed, but the only row gives 2996 and names no successor.
             Write32(F, p.PageHead, KLongBlobSize + 10);
             Write32(F, p.LongValueRow, 0);
         }},
        {"long-value chain of 1 GiB",
         [&](QByteArray& F) {
             // The claimed length is one byte short of 1 GiB while 2996 bytes exist; the refusal
             // must come without taking memory for the claim.
             Write32(F, p.PageHead, 0x3fffffffu);
             Write32(F, p.LongValueRow, 0);
         }},
        {"a table's page map of no bytes",
         [](QByteArray& F) { Write16(F, KMapRowOffsets + 2, Read16(F, KMapRowOffsets)); }},
        {"a table's page map of an unknown kind",
         [](QByteArray& F) { F[KJetPage + (Read16(F, KMapRowOffsets + 2) & 0x1fff)] = 7; }},
        {"the catalogue's page map cut inside its head",
         [](QByteArray& F) {
             // Places the map's row 3 bytes before the end of page 1, so it is cut short. Its
             // first byte, at 8192 - 3 = 8189 in the file, is then set to 0, so that the value
             // already there does not decide the outcome.
             Write16(F, KMapRowOffsets, KJetPage - 3);
             F[2 * KJetPage - 3] = 0;
         }},
        {"creation date not a number",
         [](QByteArray& F) { F = WithCreationDate(F, std::numeric_limits<double>::quiet_NaN()); }},
        {"creation date past any whole day", [](QByteArray& F) { F = WithCreationDate(F, 1e300); }},
        {"creation date before any whole day", [](QByteArray& F) { F = WithCreationDate(F, -2147483649.5); }},
    };
    int n = 0;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.Name);
        QByteArray damaged = file;
        test.Damage(damaged);
        // Guards against a case whose change happens to write what was already there, which would
        // test the valid file.
        ASSERT_NE(damaged, file);
        const QString path = FDir.WriteFile(QStringLiteral("damaged%1.cvq").arg(n++), damaged);
        // The exception may come from opening the file or from reading a table, depending on the
        // damage; both have to report the same type.
        EXPECT_THROW(ReadEverything(path), EqvDBInvalidFileFormat);
    }
    // The edges of the creation date still open.
    for (double days : {-2147483648.5, 2147483647.5, 0.0}) {
        // The first two dates lose their fraction and become the lowest and highest whole numbers
        // of 32 bits. The refused -2147483649.5 above lies one day beyond the first.
        SCOPED_TRACE(days);
        EXPECT_NO_THROW(ReadEverything(FDir.WriteFile(QStringLiteral("date.cvq"), WithCreationDate(file, days))));
    }
}

TEST_F(MdbAccessSourceTest, TheConnectionReadsAFileThroughLibMdb)
{
    const QString file = Write(QStringLiteral("conn.cvq"), QStringLiteral("pw"));
    TqvAccessConnection conn;
    // The password differs in case only and is refused; the same connection object can then be
    // opened with the right one.
    EXPECT_THROW(conn.Open(file, QString(), QStringLiteral("PW"), false), EqvDBInvalidPassword);
    conn.Open(file, QString(), QStringLiteral("pw"), false);
    // Row 1 matches because a true flag compares equal to -1, and rows 298 and 299 match by key.
    // That makes three, and the descending order puts 299 first.
    IDataSetSourcePtr rows = conn.ExecuteOffline(
        QStringLiteral("SELECT C_ID, C_Title FROM T_Diary WHERE C_Deleted = -1 OR C_ID > 297 ORDER BY C_ID DESC"));
    EXPECT_EQ(rows->DataSet()->RecordCount(), 3);
    EXPECT_EQ(rows->FieldByName(QStringLiteral("C_Title")).AsString(), QStringLiteral("Entry 299"));
    IDataSetSourcePtr common = conn.ExecuteReader(QStringLiteral("SELECT * FROM T_Common"));
    EXPECT_TRUE(common->FieldByName(QStringLiteral("C_CreateOK")).AsBoolean());
    EXPECT_FALSE(common->FieldByName(QStringLiteral("C_CloseOK")).AsBoolean());
    // Reading changes nothing in the file.
    conn.Close();
    // The file is compared with one built afresh from the same tables and password, which relies
    // on the writer giving the same bytes each time.
    EXPECT_EQ(ReadWholeFile(file), MakeJet4File(SampleTables(), QStringLiteral("pw")));
}

} // namespace
