#include "qvSHA1.h"
#include "qvSHA1Facade.h"

#include "Exception.h"

#include <gtest/gtest.h>

namespace {

QString HexOf(const TSHA1Digest& ADigest)
{
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(ADigest.data()), qsizetype(ADigest.size())).toHex().toUpper());
}

// The standard's examples and the padding boundaries: 55 bytes leave room for the
// length in one block, 56 and 64 need a second one.
TEST(SHA1Test, StandardDigests)
{
    struct TCase {
        QString Text;
        const char* Digest;
    };
    const TCase cases[] = {
        {QString(), "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},
        {QStringLiteral("abc"), "A9993E364706816ABA3E25717850C26C9CD0D89D"},
        {QString(55, u'a'), "C1C8BBDC22796E28C0E15163D20899B65621D65A"},
        {QStringLiteral("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
         "84983E441C3BD26EBAAE4AA1F95129E5E54670F1"}, // 56 bytes
        {QString(64, u'a'), "0098BA824B5C16427BD7A1122A5A442A25EC644D"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text.size());
        EXPECT_EQ(SHA1HexOfString(c.Text), QString::fromLatin1(c.Digest));
    }
}

TEST(SHA1Test, ShortFormTakesTheLowNibbleDigits)
{
    EXPECT_EQ(SHA1ShortOfString(QStringLiteral("abc")), QStringLiteral("99E6761AAE51802CC08D"));
}

// Texts are hashed as legacy code-page bytes: "é" is the one byte E9, and
// characters the code page lacks all become its replacement byte.
TEST(SHA1Test, TextsAreHashedInTheLegacyCodePage)
{
    EXPECT_EQ(SHA1HexOfString(QStringLiteral("\u00E9")), QStringLiteral("1599E9FA41EC68C80230491902786BEE889F5BCB"));
    EXPECT_EQ(SHA1HexOfString(QStringLiteral("\u4E2D")), QStringLiteral("5BAB61EB53176449E25C2C82F172B82CB13FFB9D"));
    EXPECT_EQ(SHA1HexOfString(QStringLiteral("\u4E2D")), SHA1HexOfString(QStringLiteral("\u6587")));
}

TEST(SHA1Test, ContextDigestsInPiecesAndStartsOverAfterFinal)
{
    // A million "a", fed in pieces that do not line up with blocks.
    const QByteArray piece(997, 'a');
    TSHA1Context context;
    SHA1Init(context);
    qsizetype left = 1000000;
    while (left > 0) {
        const qsizetype n = std::min(left, piece.size());
        SHA1Update(context, piece.constData(), n);
        left -= n;
    }
    EXPECT_EQ(context.LengthHigh, 0u);
    EXPECT_EQ(context.LengthLow, 8000000u);
    TSHA1Digest digest{};
    SHA1Final(context, digest);
    EXPECT_EQ(HexOf(digest), QStringLiteral("34AA973CD4C4DAA4F61EEB2BDBAD27316534016F"));
    EXPECT_EQ(context.LengthLow, 0u);

    EXPECT_THROW(SHA1Update(context, "abc", 3), EInvalidOperation);
    SHA1Init(context);
    SHA1Update(context, "abc", 3);
    SHA1Final(context, digest);
    EXPECT_EQ(HexOf(digest), QStringLiteral("A9993E364706816ABA3E25717850C26C9CD0D89D"));
}

} // namespace
