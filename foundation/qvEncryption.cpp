/*
 * Scrambles byte buffers and texts reversibly under a numeric seed. Buffers are changed in place
 * by XOR passes around a reversal and a rotation of byte triples; texts have their printable
 * characters shifted before the same reordering. Each decoder undoes the encoder's steps in
 * opposite order and needs the same seed and the whole encoded data, because the reordering
 * depends on the total length.
 */
#include "qvEncryption.h"

#include "AnsiCodePage.h"
#include "qvStrUtils.h"

#include <QByteArray>

#include <algorithm>

namespace {

constexpr int PrintableFirst = 32;
constexpr int PrintableLast = 126;
constexpr int PrintableRange = PrintableLast - PrintableFirst + 1;

// The negative modulo 256: 1 gives 255, 200 gives 56.
uint8_t Negated(uint8_t AByte)
{
    return uint8_t(-int(AByte));
}

// XOR undoes itself, so encoding and decoding share this pass, and PairXor likewise.
void QuadXor(uint8_t* ABytes, qsizetype ASize, uint8_t AK1, uint8_t AK2)
{
    const uint8_t keys[4] = {AK1, Negated(AK1), AK2, Negated(AK2)};
    for (qsizetype i = 0; i < ASize; ++i)
        ABytes[i] ^= keys[i % 4];
}

void PairXor(uint8_t* ABytes, qsizetype ASize, uint8_t AK3)
{
    const uint8_t keys[2] = {AK3, Negated(AK3)};
    for (qsizetype i = 0; i < ASize; ++i)
        ABytes[i] ^= keys[i % 2];
}

// Each full group of three from the start: (x, y, z) becomes (y, z, x); the one or
// two bytes left over stay.
void RotateTriplesLeft(uint8_t* ABytes, qsizetype ASize)
{
    // The bound leaves an incomplete last group alone: "ABCDE" becomes "BCADE".
    for (qsizetype i = 0; i + 3 <= ASize; i += 3)
        std::rotate(ABytes + i, ABytes + i + 1, ABytes + i + 3);
}

// (x, y, z) becomes (z, x, y).
void RotateTriplesRight(uint8_t* ABytes, qsizetype ASize)
{
    for (qsizetype i = 0; i + 3 <= ASize; i += 3)
        std::rotate(ABytes + i, ABytes + i + 2, ABytes + i + 3);
}

int64_t FlooredMod(int64_t AValue, int64_t AModulus)
{
    const int64_t r = AValue % AModulus;
    return r < 0 ? r + AModulus : r;
}

// The shifts of the text forms: s for odd indexes, t for even ones. Negative seeds
// count like their value modulo 95, taken in 0..94.
struct TShifts {
    // The seed is widened before doubling so that large values cannot overflow. Seed 100 gives Odd
    // 5 and Even 200 % 95 = 10.
    explicit TShifts(int32_t ASeed)
        : Odd(int(FlooredMod(ASeed, PrintableRange))), Even(int(FlooredMod(int64_t(ASeed) * 2, PrintableRange)))
    {
    }
    int Odd;
    int Even;
};

void Shift(QByteArray& ABytes, const TShifts& AShifts, bool AForward)
{
    for (qsizetype i = 0; i < ABytes.size(); ++i) {
        const int h = uint8_t(ABytes.at(i));
        // Other bytes stay as they are. Shifted ones remain within 32 to 126, so decoding skips
        // exactly the same bytes.
        if (h < PrintableFirst || h > PrintableLast)
            continue;
        const int shift = (i % 2 != 0) ? AShifts.Odd : AShifts.Even;
        const int moved = AForward ? h - PrintableFirst + shift : h - PrintableFirst - shift;
        // At index 0 with seed 100, "z" (122) becomes (90 + 10) % 95 + 32 = 37, "%". Going back, 5
        // - 10 = -5 wraps to 90 and gives 122 again.
        ABytes[i] = char(FlooredMod(moved, PrintableRange) + PrintableFirst);
    }
}

uint8_t* Data(QByteArray& ABytes)
{
    return reinterpret_cast<uint8_t*>(ABytes.data());
}

QByteArray EncodeTextBytes(QByteArray ABytes, int32_t ASeed)
{
    Shift(ABytes, TShifts(ASeed), true);
    std::reverse(ABytes.begin(), ABytes.end());
    RotateTriplesLeft(Data(ABytes), ABytes.size());
    return ABytes;
}

// The original order must be restored before shifting back, since the shift depends on whether a
// byte's original index was odd or even.
QByteArray DecodeTextBytes(QByteArray ABytes, int32_t ASeed)
{
    RotateTriplesRight(Data(ABytes), ABytes.size());
    std::reverse(ABytes.begin(), ABytes.end());
    Shift(ABytes, TShifts(ASeed), false);
    return ABytes;
}

} // namespace

// Seeds from 2 to 254 are used unchanged; others are folded by magnitude, so 300 and -300 give the
// same key.
uint8_t TqvEncryption::NormalizeSeed(int64_t ASeed)
{
    if (ASeed >= 2 && ASeed <= 254)
        return uint8_t(ASeed);
    // |INT64_MIN| does not fit; seeds come from 32-bit values times at most 3.
    const uint64_t magnitude = ASeed < 0 ? uint64_t(0) - uint64_t(ASeed) : uint64_t(ASeed);
    const uint64_t folded =
        (magnitude % uint64_t(SeedFoldModulus)) * uint64_t(SeedFoldMultiplier) + uint64_t(SeedFoldOffset);
    return uint8_t(SeedFoldBase + int64_t(folded % uint64_t(SeedFoldModulus)));
}

void TqvEncryption::Encode(void* ABuffer, qsizetype ASize, int32_t ASeed)
{
    // Returns before the buffer is touched, so an empty one may be null.
    if (ASize <= 0)
        return;
    auto* bytes = static_cast<uint8_t*>(ABuffer);
    // Widened to 64 bits because 3 * seed can exceed 32 bits.
    const int64_t seed = ASeed;
    QuadXor(bytes, ASize, NormalizeSeed(seed), NormalizeSeed(2 * seed));
    std::reverse(bytes, bytes + ASize);
    PairXor(bytes, ASize, NormalizeSeed(3 * seed));
    RotateTriplesLeft(bytes, ASize);
}

void TqvEncryption::Decode(void* ABuffer, qsizetype ASize, int32_t ASeed)
{
    if (ASize <= 0)
        return;
    auto* bytes = static_cast<uint8_t*>(ABuffer);
    const int64_t seed = ASeed;
    RotateTriplesRight(bytes, ASize);
    PairXor(bytes, ASize, NormalizeSeed(3 * seed));
    std::reverse(bytes, bytes + ASize);
    QuadXor(bytes, ASize, NormalizeSeed(seed), NormalizeSeed(2 * seed));
}

QString TqvEncryption::Encode(const QString& AText, int32_t ASeed)
{
    if (AText.isEmpty())
        return QString();
    // Hex digits are all printable, so every byte gets shifted and the result is printable
    // whatever the text held.
    const QByteArray hex = TStrUtils::ANSIStrToHexStr(AText).toLatin1();
    return TAnsiCodePage::Decode(EncodeTextBytes(hex, ASeed));
}

QString TqvEncryption::Decode(const QString& AText, int32_t ASeed)
{
    if (AText.isEmpty())
        return QString();
    const QString hex = TAnsiCodePage::Decode(DecodeTextBytes(TAnsiCodePage::Encode(AText), ASeed));
    return TStrUtils::HexStrToANSIStr(hex);
}

// Skips the hex step, so the encoded bytes keep their number; unprintable ones are moved but not
// changed.
QString TqvEncryption::EncodePrintStr(const QString& AText, int32_t ASeed)
{
    if (AText.isEmpty())
        return QString();
    return TAnsiCodePage::Decode(EncodeTextBytes(TAnsiCodePage::Encode(AText), ASeed));
}

QString TqvEncryption::DecodePrintStr(const QString& AText, int32_t ASeed)
{
    if (AText.isEmpty())
        return QString();
    return TAnsiCodePage::Decode(DecodeTextBytes(TAnsiCodePage::Encode(AText), ASeed));
}
