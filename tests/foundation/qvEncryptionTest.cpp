/*
 * Pins down a seeded, reversible scrambling of bytes and text, so that what was stored with it can
 * still be read back. The seed is folded into 2..254 for the buffer form, which works in place on
 * raw bytes. Text has two forms: one writes two hex digits for a code-page byte, the other keeps
 * the length and shifts printable characters within the printable range. Decoding needs the seed
 * used for encoding, and the tests run both directions over ordinary and extreme seeds.
 */
#include "qvEncryption.h"

#include "AnsiCodePage.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <climits>

namespace {

// Seeds at the edges of 2..254 and of int32_t. The last one is 1073741830, whose double,
// 2147483660, no longer fits in 32 bits, so key arithmetic done in int would overflow here.
const int32_t Seeds[] = {0, 1, 2, 254, 255, 256, -1, -5, 1000, INT_MAX, INT_MIN, INT_MAX / 2 + 7};

TEST(qvEncryptionTest, SeedsFoldIntoTwoTo254)
{
    for (int64_t seed = 2; seed <= 254; ++seed)
        EXPECT_EQ(TqvEncryption::NormalizeSeed(seed), seed);
    // The products by three lie outside int32_t, which is why the fold is asked with 64-bit
    // values.
    for (int64_t seed : {int64_t(0), int64_t(1), int64_t(255), int64_t(-5), int64_t(INT_MIN), int64_t(INT_MAX),
                         int64_t(INT_MIN) * 3, int64_t(INT_MAX) * 3}) {
        const int k = TqvEncryption::NormalizeSeed(seed);
        EXPECT_GE(k, 2) << seed;
        EXPECT_LE(k, 254) << seed;
    }
    // The fold is part of the stored format.
    EXPECT_EQ(TqvEncryption::NormalizeSeed(0), 91);
    EXPECT_EQ(TqvEncryption::NormalizeSeed(1), 5);
    EXPECT_EQ(TqvEncryption::NormalizeSeed(255), 172);
    // Here -5 folds like 258, its magnitude plus 253, the count of values in 2..254.
    EXPECT_EQ(TqvEncryption::NormalizeSeed(-5), TqvEncryption::NormalizeSeed(5 + 253));
}

// Seed 2: k1 = 2, k2 = 4, k3 = 6. [0, 0, 0] -> quad XOR [2, 254, 4] -> reversed
// [4, 254, 2] -> pair XOR with 6 and 250 [2, 4, 4] -> rotated [4, 4, 2].
TEST(qvEncryptionTest, BufferFormSteps)
{
    QByteArray bytes(3, '\0');
    TqvEncryption::Encode(bytes.data(), bytes.size(), 2);
    EXPECT_EQ(bytes, QByteArray::fromHex("040402"));
    // Decode has to undo the steps in the opposite order: rotation, pair XOR, reversal, quad XOR.
    TqvEncryption::Decode(bytes.data(), bytes.size(), 2);
    EXPECT_EQ(bytes, QByteArray(3, '\0'));

    // Size 0 or less touches nothing.
    QByteArray untouched("abc");
    TqvEncryption::Encode(untouched.data(), 0, 7);
    TqvEncryption::Encode(untouched.data(), -3, 7);
    EXPECT_EQ(untouched, QByteArray("abc"));
}

TEST(qvEncryptionTest, BuffersOfOneToNineBytesRoundTrip)
{
    for (int32_t seed : Seeds)
        for (int size = 1; size <= 9; ++size) {
            QByteArray original(size, Qt::Uninitialized);
            // Distinct values make a misplaced byte show. They wrap at a byte: 31 * 8 + 9 = 257 is
            // stored as 1.
            for (int i = 0; i < size; ++i)
                original[i] = char(31 * i + size);
            QByteArray bytes = original;
            TqvEncryption::Encode(bytes.data(), bytes.size(), seed);
            // A change is demanded from four bytes on; for shorter buffers only the round trip is
            // checked.
            if (size >= 4) {
                EXPECT_NE(bytes, original) << "seed " << seed << " size " << size;
            }
            TqvEncryption::Decode(bytes.data(), bytes.size(), seed);
            EXPECT_EQ(bytes, original) << "seed " << seed << " size " << size;
        }
}

bool AllPrintable(const QString& AText)
{
    // Empty text passes, as it has no character that could break the range.
    for (QChar c : AText)
        if (c.unicode() < 32 || c.unicode() > 126)
            return false;
    return true;
}

TEST(qvEncryptionTest, TextFormsRoundTripAndStayPrintable)
{
    QString ascii;
    for (char16_t c = 32; c <= 126; ++c)
        ascii.append(QChar(c));
    const QString texts[] = {QStringLiteral("a"), QStringLiteral("abc"), QStringLiteral("pass word!"), ascii,
                             QStringLiteral("Caf\u00E9 \u20AC \u00FF\u00C8")};
    for (int32_t seed : Seeds)
        for (const QString& text : texts) {
            SCOPED_TRACE(text.toStdString() + " seed " + std::to_string(seed));
            const QString hex = TqvEncryption::Encode(text, seed);
            // The length is counted in code-page bytes, not in UTF-16 units: "abc" is 3 bytes and
            // gives 6 digits.
            EXPECT_EQ(hex.size(), 2 * TAnsiCodePage::Encode(text).size());
            EXPECT_TRUE(AllPrintable(hex));
            EXPECT_EQ(TqvEncryption::Decode(hex, seed), text);

            const QString plain = TqvEncryption::EncodePrintStr(text, seed);
            EXPECT_EQ(plain.size(), text.size());
            // Text with characters outside 32..126 keeps them in the result, so it cannot be asked
            // to come out printable.
            if (AllPrintable(text)) {
                EXPECT_TRUE(AllPrintable(plain));
            }
            EXPECT_EQ(TqvEncryption::DecodePrintStr(plain, seed), text);
        }
}

TEST(qvEncryptionTest, TextFormsOfEmptyAndUnreadableText)
{
    EXPECT_EQ(TqvEncryption::Encode(QString(), 3), QString());
    EXPECT_EQ(TqvEncryption::Decode(QString(), 3), QString());
    EXPECT_EQ(TqvEncryption::EncodePrintStr(QString(), 3), QString());
    EXPECT_EQ(TqvEncryption::DecodePrintStr(QString(), 3), QString());
    // Three characters cannot be hex text of whole bytes; lower-case letters are
    // not digits of the hex form.
    EXPECT_EQ(TqvEncryption::Decode(QStringLiteral("abc"), 3), QString());
    EXPECT_EQ(TqvEncryption::Decode(QStringLiteral("\t\t"), 0), QString());
}

TEST(qvEncryptionTest, HexFormOfThreeCharacters)
{
    const QString encoded = TqvEncryption::Encode(QStringLiteral("abc"), 17);
    EXPECT_EQ(encoded.size(), 6);
    EXPECT_TRUE(AllPrintable(encoded));
    EXPECT_EQ(TqvEncryption::Decode(encoded, 17), QStringLiteral("abc"));
    // A wrong seed raises no error; it just yields other text.
    EXPECT_NE(TqvEncryption::Decode(encoded, 18), QStringLiteral("abc"));
}

// Bytes outside 32..126 are only moved: in three bytes they end up first after
// the reversal and the rotation.
TEST(qvEncryptionTest, PlainFormMovesOtherBytesUnshifted)
{
    const QString text = QStringLiteral("a\u00C8b"); // È is code 200 in the code page
    const QString encoded = TqvEncryption::EncodePrintStr(text, 40);
    ASSERT_EQ(encoded.size(), 3);
    EXPECT_EQ(encoded.at(0), QChar(u'\u00C8'));
    EXPECT_EQ(TqvEncryption::DecodePrintStr(encoded, 40), text);
}

// Text forms shift by the seed modulo 95, negative seeds taken into 0..94: -1
// shifts like 94 (s = 94, t = 93).
TEST(qvEncryptionTest, NegativeSeedsInTextForms)
{
    // Both blanks are code 32: 32 + 94 = 126 is '~' and 32 + 93 = 125 is '}'.
    EXPECT_EQ(TqvEncryption::EncodePrintStr(QStringLiteral("  "), -1), QStringLiteral("~}"));
    const QString text = QStringLiteral("Some text, 123");
    EXPECT_EQ(TqvEncryption::EncodePrintStr(text, -1), TqvEncryption::EncodePrintStr(text, 94));
    // 100 modulo 95 is 5, so both seeds give the same shifts.
    EXPECT_EQ(TqvEncryption::EncodePrintStr(text, 5), TqvEncryption::EncodePrintStr(text, 5 + 95));
}

} // namespace
