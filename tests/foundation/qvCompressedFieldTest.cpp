/*
 * Exercises TCompressedField on an in-memory data set: a blob's companion flag field decides
 * whether its stored bytes are plain or a zlib stream, and loading, saving, copying, comparing and
 * converting all have to respect it. The fixture leaves one appended row in insert state, so tests
 * can write fields straight away until a Post ends that state. Tests set the flag before they load
 * content, because loading reads it to choose the stored form. The last tests use the same row for
 * TDBUtils' blob texts and bookmarks.
 */
#include "qvCompressedField.h"

#include "MemDataSet.h"
#include "TestSupport.h"
#include "qvDBUtils.h"

#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The two bytes a zlib stream opens with at the default compression level, so a prefix check tells
// compressed stored bytes from the sample text.
const QByteArray ZlibHeader = QByteArray::fromHex("789c");

// Builds repeatable text that compresses well but is not the same in neighbouring 4096-byte
// blocks: the 24-character phrase repeats, and its character codes are raised by 0, 1 or 2
// depending on the block. Byte 5000 is phrase character 5000 % 24 = 8, a 't', raised by 5000 /
// 4096 = 1 to 'u'.
QByteArray SampleContent(qsizetype ASize)
{
    // The bytes start out undefined, which is fine only because the loop writes each of them.
    QByteArray content(ASize, Qt::Uninitialized);
    for (qsizetype i = 0; i < ASize; ++i)
        content[i] = char("rich text with pictures "[i % 24] + (i / 4096) % 3);
    return content;
}

// One row with a blob "Data" whose flag "DataIsCompressed" the test sets, a blob
// "Photo" whose flag is spelt in another case, and a blob "Plain" without a flag.
class CompressedFieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FSet.FieldDefs().Add(QStringLiteral("C_ID"), TFieldType::ftInteger);
        FSet.FieldDefs().Add(QStringLiteral("Data"), TFieldType::ftBlob);
        FSet.FieldDefs().Add(QStringLiteral("DataIsCompressed"), TFieldType::ftBoolean);
        FSet.FieldDefs().Add(QStringLiteral("Photo"), TFieldType::ftBlob);
        FSet.FieldDefs().Add(QStringLiteral("PHOTOISCOMPRESSED"), TFieldType::ftBoolean);
        FSet.FieldDefs().Add(QStringLiteral("Plain"), TFieldType::ftBlob);
        FSet.CreateDataSet();
        // The row stays in insert state after this, which the field writes in the tests depend on.
        FSet.Append();
        // The bookmark test recognises this row by the value 1.
        Field("C_ID").SetAsInteger(1);
    }

    TField& Field(const char* AName) { return FSet.FieldByName(QString::fromLatin1(AName)); }
    // An empty optional clears the flag field, so tests can tell a null flag from one that is
    // false.
    void SetFlag(const char* AName, std::optional<bool> AValue)
    {
        if (AValue)
            Field(AName).SetAsBoolean(*AValue);
        else
            Field(AName).Clear();
    }

    TMemDataSet FSet;
};

// The flag table: missing, null and false store plain bytes; true stores zlib.
TEST_F(CompressedFieldTest, CompanionFlagDecides)
{
    const QByteArray content = SampleContent(5000);
    struct TCase {
        const char* Field;
        const char* Flag;
        std::optional<bool> FlagValue;
        bool Compressed;
    };
    // The cases share one row and run in order, so each sets its own flag and content instead of
    // relying on what the case before left there.
    const TCase cases[] = {
        {"Plain", nullptr, std::nullopt, false},    {"Data", "DataIsCompressed", std::nullopt, false},
        {"Data", "DataIsCompressed", false, false}, {"Data", "DataIsCompressed", true, true},
        {"Photo", "PHOTOISCOMPRESSED", true, true}, // the flag is found ignoring case
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Field) + " " + (c.FlagValue ? (*c.FlagValue ? "true" : "false") : "null"));
        // "Plain" has no companion field, so there is nothing to set for it.
        if (c.Flag)
            SetFlag(c.Flag, c.FlagValue);
        TField& field = Field(c.Field);
        // Asked before this case loads its content, so the answer has to come from the flag and
        // not from the new bytes.
        EXPECT_EQ(TCompressedField::IsCompressed(field), c.Compressed);
        TCompressedField::LoadFromBytes(field, content);
        // AsBytes gives the stored form as it is, while SaveToBytes below gives the content after
        // any decompression.
        const QByteArray stored = field.AsBytes();
        if (c.Compressed) {
            EXPECT_TRUE(stored.startsWith(ZlibHeader));
            EXPECT_LT(stored.size(), content.size());
        } else {
            EXPECT_EQ(stored, content);
        }
        EXPECT_EQ(TCompressedField::SaveToBytes(field), content);
    }
}

TEST_F(CompressedFieldTest, EmptyContentIsStoredUncompressed)
{
    SetFlag("DataIsCompressed", true);
    TCompressedField::LoadFromBytes(Field("Data"), QByteArray());
    // Although the flag is true, not even a zlib header is stored, and reading zero flagged bytes
    // back gives empty content instead of an error.
    EXPECT_TRUE(Field("Data").AsBytes().isEmpty());
    EXPECT_TRUE(TCompressedField::SaveToBytes(Field("Data")).isEmpty());
}

TEST_F(CompressedFieldTest, CompressionRoundTripsAcrossChunks)
{
    // The sizes cover a single byte, both sides of 32768, and several blocks of that size with a
    // partial last one: 200001 = 6 x 32768 + 3393.
    for (qsizetype size : {qsizetype(1), qsizetype(32768), qsizetype(32769), qsizetype(200001)}) {
        const QByteArray content = SampleContent(size);
        const QByteArray compressed = TCompressedField::Compress(content);
        EXPECT_TRUE(compressed.startsWith(ZlibHeader)) << size;
        EXPECT_EQ(TCompressedField::Decompress(compressed, TCompressedField::MaxContentSize()), content) << size;
    }
    EXPECT_TRUE(TCompressedField::Compress(QByteArray()).isEmpty());
}

// Flagged bytes that are no zlib stream raise and reach no stream, file or field.
TEST_F(CompressedFieldTest, CorruptContentRaisesAndIsNeverHandedOut)
{
    const QByteArray good = TCompressedField::Compress(SampleContent(4000));
    // The first entry is wrong from its opening bytes. The other two keep a valid header, so
    // checking the header alone would not find the damage.
    const QByteArray corrupt[] = {
        QByteArray("these bytes were never compressed"),
        good.left(good.size() / 2),                         // cut short
        good.left(2) + QByteArray(good.size() - 2, '\x55'), // damaged after the header
    };
    TTestDir dir;
    // The file exists beforehand with known content, so a save that emptied it before
    // decompressing would be noticed.
    const QString fileName = dir.WriteFile(QStringLiteral("old.bin"), "old content");
    for (const QByteArray& stored : corrupt) {
        SetFlag("DataIsCompressed", true);
        Field("Data").SetAsBytes(stored);
        // Caught by hand because the message is checked too: it has to name the field.
        try {
            TCompressedField::SaveToBytes(Field("Data"));
            FAIL() << "no error";
        } catch (const ECompressedFieldError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("\"Data\""))) << e.what();
        }
        QByteArray target("kept");
        QBuffer buffer(&target);
        // Append keeps the bytes already in the buffer, so even a partial write would show up
        // after "kept".
        buffer.open(QIODevice::WriteOnly | QIODevice::Append);
        EXPECT_THROW(TCompressedField::SaveToStream(Field("Data"), buffer), ECompressedFieldError);
        EXPECT_EQ(target, QByteArray("kept"));
        EXPECT_THROW(TCompressedField::SaveToFile(Field("Data"), fileName), ECompressedFieldError);
        EXPECT_EQ(ReadWholeFile(fileName), QByteArray("old content"));
        // Unreadable content makes the comparison raise; it does not count as merely different.
        EXPECT_THROW(TCompressedField::SameValue(Field("Data"), Field("Plain")), ECompressedFieldError);

        // "Data" is flagged and "Plain" is not, so the copy has to decompress and meets the
        // damage. Between fields with equal flags the stored bytes would be copied unread.
        Field("Plain").SetAsBytes("plain");
        EXPECT_THROW(TCompressedField::AssignTo(Field("Data"), Field("Plain")), ECompressedFieldError);
        EXPECT_EQ(Field("Plain").AsBytes(), QByteArray("plain"));
        // The stored bytes themselves are left as they were.
        EXPECT_EQ(Field("Data").AsBytes(), stored);
    }
}

TEST_F(CompressedFieldTest, DecompressedSizeIsCapped)
{
    // The cap is static and so shared with the other tests. The old value is read when this object
    // is created, which must come before the cap is changed, and the destructor puts it back
    // however the test ends.
    struct TRestore {
        qint64 Saved = TCompressedField::MaxContentSize();
        ~TRestore() { TCompressedField::SetMaxContentSize(Saved); }
    } restore;
    TCompressedField::SetMaxContentSize(100000);
    SetFlag("DataIsCompressed", true);
    // Content of exactly the cap's size is still accepted; the limit is inclusive.
    TCompressedField::LoadFromBytes(Field("Data"), QByteArray(100000, '\0'));
    EXPECT_EQ(TCompressedField::SaveToBytes(Field("Data")).size(), 100000);
    // Loading one byte more succeeds, because the cap is enforced when content is read back and
    // not when it is stored.
    TCompressedField::LoadFromBytes(Field("Data"), QByteArray(100001, '\0'));
    EXPECT_LT(Field("Data").AsBytes().size(), 1000); // a small blob that inflates beyond the cap
    EXPECT_THROW(TCompressedField::SaveToBytes(Field("Data")), ECompressedFieldError);
}

TEST_F(CompressedFieldTest, AssignToFollowsTheDestinationsFlag)
{
    const QByteArray content = SampleContent(3000);
    // Compressed source, uncompressed destination: the plain content.
    SetFlag("DataIsCompressed", true);
    TCompressedField::LoadFromBytes(Field("Data"), content);
    TCompressedField::AssignTo(Field("Data"), Field("Plain"));
    EXPECT_EQ(Field("Plain").AsBytes(), content);
    // Uncompressed source, compressed destination: a zlib stream of it.
    SetFlag("PHOTOISCOMPRESSED", true);
    TCompressedField::AssignTo(Field("Plain"), Field("Photo"));
    EXPECT_TRUE(Field("Photo").AsBytes().startsWith(ZlibHeader));
    // The second argument is the size cap for this call, 1048576 bytes, far above the 3000
    // expected.
    EXPECT_EQ(TCompressedField::Decompress(Field("Photo").AsBytes(), 1 << 20), content);
    // Same flags: the stored bytes as they are.
    Field("Photo").SetAsBytes("stored bytes, whatever they are");
    // Both flags are true here, yet the bytes are no zlib stream. That the copy succeeds shows
    // they were not decompressed on the way.
    TCompressedField::AssignTo(Field("Photo"), Field("Data"));
    EXPECT_EQ(Field("Data").AsBytes(), QByteArray("stored bytes, whatever they are"));
}

TEST_F(CompressedFieldTest, SameValueComparesPlainContent)
{
    const QByteArray content = SampleContent(3000);
    SetFlag("DataIsCompressed", true);
    TCompressedField::LoadFromBytes(Field("Data"), content);
    Field("Plain").SetAsBytes(content);
    EXPECT_TRUE(TCompressedField::SameValue(Field("Data"), Field("Plain")));
    EXPECT_FALSE(TDBUtils::SameValue(Field("Data"), Field("Plain"))); // stored bytes differ
    Field("Plain").SetAsBytes(content + "x");
    EXPECT_FALSE(TCompressedField::SameValue(Field("Data"), Field("Plain")));
}

TEST_F(CompressedFieldTest, CompressField)
{
    const QByteArray content = SampleContent(3000);
    // Already compressed: nothing changes.
    SetFlag("DataIsCompressed", true);
    Field("Data").SetAsBytes("left alone");
    // The content is no zlib stream, so the false result also shows that a flagged field is not
    // examined or compressed twice.
    EXPECT_FALSE(TCompressedField::CompressField(Field("Data")));
    EXPECT_EQ(Field("Data").AsBytes(), QByteArray("left alone"));
    // No flag: nothing changes.
    Field("Plain").SetAsBytes(content);
    EXPECT_FALSE(TCompressedField::CompressField(Field("Plain")));
    EXPECT_EQ(Field("Plain").AsBytes(), content);
    // Null or false flag: compressed, flag set.
    for (std::optional<bool> flag : {std::optional<bool>(), std::optional<bool>(false)}) {
        // Each pass resets both flag and content, since the pass before left the flag true and the
        // blob compressed.
        SetFlag("DataIsCompressed", flag);
        Field("Data").SetAsBytes(content);
        EXPECT_TRUE(TCompressedField::CompressField(Field("Data")));
        EXPECT_TRUE(Field("DataIsCompressed").AsBoolean());
        EXPECT_TRUE(Field("Data").AsBytes().startsWith(ZlibHeader));
        EXPECT_EQ(TCompressedField::SaveToBytes(Field("Data")), content);
    }
    // Outside edit or insert state it raises.
    SetFlag("DataIsCompressed", false);
    // Post ends the insert state. The flag has to be set to false before it, so that CompressField
    // has something to convert and cannot simply return false.
    FSet.Post();
    EXPECT_THROW(TCompressedField::CompressField(Field("Data")), EDatabaseError);
    EXPECT_THROW(TCompressedField::LoadFromBytes(Field("Plain"), "x"), EDatabaseError);
}

TEST_F(CompressedFieldTest, StreamsAndFiles)
{
    const QByteArray content = SampleContent(70000);
    SetFlag("DataIsCompressed", true);
    // The whole stream counts, wherever it stands.
    QByteArray source = content;
    QBuffer sourceBuffer(&source);
    sourceBuffer.open(QIODevice::ReadOnly);
    // Loading from here would give only 69500 of the 70000 bytes, so the comparison below shows
    // that the load goes back to the start.
    sourceBuffer.seek(500);
    TCompressedField::LoadFromStream(Field("Data"), sourceBuffer);
    EXPECT_EQ(TCompressedField::SaveToBytes(Field("Data")), content);
    // The plain content is written at the stream's position.
    QByteArray target("head:");
    QBuffer targetBuffer(&target);
    // Append places the writes after "head:", so the prefix must survive in front of the content.
    targetBuffer.open(QIODevice::WriteOnly | QIODevice::Append);
    TCompressedField::SaveToStream(Field("Data"), targetBuffer);
    EXPECT_EQ(target, QByteArray("head:") + content);

    TTestDir dir;
    const QString fileName = dir.FilePath(QStringLiteral("plain.bin"));
    TCompressedField::SaveToFile(Field("Data"), fileName);
    EXPECT_EQ(ReadWholeFile(fileName), content);
    // "Photo" never had its flag set in this test, so the file's bytes are stored plain.
    TCompressedField::LoadFromFile(Field("Photo"), fileName);
    EXPECT_EQ(Field("Photo").AsBytes(), content); // its flag is null
    // The file is opened before the field is touched, so the earlier content must still be there
    // afterwards.
    EXPECT_THROW(TCompressedField::LoadFromFile(Field("Photo"), dir.FilePath(QStringLiteral("missing.bin"))),
                 EFOpenError);
    EXPECT_EQ(Field("Photo").AsBytes(), content);
    EXPECT_THROW(TCompressedField::SaveToFile(Field("Data"), dir.FilePath(QStringLiteral("no/such/folder/x.bin"))),
                 EFCreateError);
}

// ---- Blob texts and bookmarks ----

TEST_F(CompressedFieldTest, BlobTextsUseTheLegacyCodePage)
{
    // Each character becomes one byte, as in Windows-1252: é is E9 and the euro sign is 80. UTF-8
    // would take two and three bytes for them.
    TDBUtils::WriteStringToBlobField(Field("Plain"), QStringLiteral("Caf\u00E9 \u20AC"));
    EXPECT_EQ(Field("Plain").AsBytes(), QByteArray::fromHex("436166e92080"));
    EXPECT_EQ(TDBUtils::ReadStringFromBlobField(Field("Plain")), QStringLiteral("Caf\u00E9 \u20AC"));
}

TEST_F(CompressedFieldTest, SafeSetBookmark)
{
    // The row is posted first so that the bookmark refers to a stored row.
    FSet.Post();
    const TBookmark first = FSet.GetBookmark();
    FSet.AppendRecord({2});
    FSet.AppendRecord({3});
    const TBookmark third = FSet.GetBookmark();
    // The cursor is on the third row at this point, so arriving at C_ID 1 proves that it moved.
    TDBUtils::SafeSetBookmark(FSet, first);
    EXPECT_EQ(Field("C_ID").AsInteger(), 1);
    // A row deleted meanwhile, or no bookmark at all: the cursor stays, nothing raises.
    FSet.Last();
    // Removes the row with C_ID 3, the one the third bookmark points to.
    FSet.Delete();
    // Puts the cursor on a known row, so that staying there can be checked by C_ID 1.
    FSet.First();
    TDBUtils::SafeSetBookmark(FSet, third);
    EXPECT_EQ(Field("C_ID").AsInteger(), 1);
    TDBUtils::SafeSetBookmark(FSet, TBookmark());
    EXPECT_EQ(Field("C_ID").AsInteger(), 1);
}

} // namespace
