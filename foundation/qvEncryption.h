#pragma once

// The library's reversible scrambler: it hides values from casual reading, it
// does not protect them. Buffers are scrambled in place; texts either as hex text
// (printable, two characters per byte) or in place of their printable characters.
// Texts go through the legacy code page, so characters it lacks do not survive.
// A wrong seed is never detected: it gives other bytes or text.

#include <QString>

#include <cstdint>

class TqvEncryption {
public:
    // A seed outside 2..254 is folded into that range as
    // SeedFoldBase + (|seed| * SeedFoldMultiplier + SeedFoldOffset) mod SeedFoldModulus,
    // computed in 64 bits. These values are part of the stored format: never change them.
    static constexpr int64_t SeedFoldBase = 2;
    static constexpr int64_t SeedFoldModulus = 253;
    static constexpr int64_t SeedFoldMultiplier = 167;
    static constexpr int64_t SeedFoldOffset = 89;

    // The byte value 2..254 that a seed (or a multiple of one) stands for.
    static uint8_t NormalizeSeed(int64_t ASeed);

    // Scrambles ASize bytes in place; a size of 0 or less does nothing.
    static void Encode(void* ABuffer, qsizetype ASize, int32_t ASeed);
    // Undoes Encode in place.
    static void Decode(void* ABuffer, qsizetype ASize, int32_t ASeed);

    // Hex form: only printable characters, two per byte of the text.
    static QString Encode(const QString& AText, int32_t ASeed);
    // The inverse of the hex form; empty text when the text cannot be read back.
    static QString Decode(const QString& AText, int32_t ASeed);
    // Plain form: one character per byte; printable characters (codes 32 to 126)
    // stay printable, other characters are only moved.
    static QString EncodePrintStr(const QString& AText, int32_t ASeed);
    // The inverse of the plain form.
    static QString DecodePrintStr(const QString& AText, int32_t ASeed);
};
