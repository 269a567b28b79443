#pragma once

// The SHA-1 message digest (FIPS 180) in the init/update/final form. The
// compression runs in libcrypto; the context keeps the bit count as the program
// always has.

#include <QByteArray>

#include <array>
#include <cstdint>
#include <memory>

using TSHA1Digest = std::array<uint8_t, 20>;

// The running state of one digest. It owns a libcrypto context; copying is not
// allowed, moving is.
struct TSHA1Context {
    TSHA1Context();
    ~TSHA1Context();
    TSHA1Context(TSHA1Context&&) noexcept;
    TSHA1Context& operator=(TSHA1Context&&) noexcept;

    // The message length so far in bits, as a high and a low word.
    uint32_t LengthHigh = 0;
    uint32_t LengthLow = 0;

    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

// Clears the context and starts a new digest.
void SHA1Init(TSHA1Context& AContext);
// Adds ACount bytes to the digest.
void SHA1Update(TSHA1Context& AContext, const void* AData, qsizetype ACount);
// Pads the message, writes the 20 digest bytes (the five state words big-endian)
// and clears the context; SHA1Init must run again before the next digest.
void SHA1Final(TSHA1Context& AContext, TSHA1Digest& ADigest);

// The digest of a byte array in one call.
TSHA1Digest SHA1OfBytes(const QByteArray& ABytes);
