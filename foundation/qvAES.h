#pragma once

// The AES block cipher (FIPS-197; 128-, 192- and 256-bit keys, 16-byte blocks)
// over streams in ECB mode, the only block mode the program uses. The cipher
// itself is libcrypto's; this unit owns the stream ranges and the zero padding
// of the last block, which stored files depend on.

#include "Exception.h"

#include <QIODevice>

#include <array>
#include <cstdint>

// A cipher text whose length is not a whole number of blocks, or a cipher that
// could not run.
class EAESError : public Exception {
public:
    using Exception::Exception;
};

using TAESKey128 = std::array<uint8_t, 16>;
using TAESKey192 = std::array<uint8_t, 24>;
using TAESKey256 = std::array<uint8_t, 32>;

inline constexpr int AESBlockSize = 16;

// Encrypts a range of ASource and writes the cipher blocks at ADest's position.
// ACount 0 takes the whole source from position 0; a count above 0 takes
// min(ACount, size - position) bytes from the source's position. A final partial
// block is filled up with zero bytes and encrypted too; nothing is written for
// zero bytes. A short read raises EInOutError "Stream read error", a block that
// cannot be written whole EInOutError "Stream write error".
void AESEncryptECB(QIODevice& ASource, qint64 ACount, const TAESKey128& AKey, QIODevice& ADest);
void AESEncryptECB(QIODevice& ASource, qint64 ACount, const TAESKey192& AKey, QIODevice& ADest);
void AESEncryptECB(QIODevice& ASource, qint64 ACount, const TAESKey256& AKey, QIODevice& ADest);

// Decrypts a range chosen as for AESEncryptECB. A range that is not a multiple of
// 16 bytes raises EAESError "Invalid buffer size for decryption" before anything
// is written. The zero padding of the last block stays in the output.
void AESDecryptECB(QIODevice& ASource, qint64 ACount, const TAESKey128& AKey, QIODevice& ADest);
void AESDecryptECB(QIODevice& ASource, qint64 ACount, const TAESKey192& AKey, QIODevice& ADest);
void AESDecryptECB(QIODevice& ASource, qint64 ACount, const TAESKey256& AKey, QIODevice& ADest);

// The same for a key given as bytes; its length (16, 24 or 32) chooses the key
// size. Any other length raises EArgumentException.
void AESEncryptECB(QIODevice& ASource, qint64 ACount, const uint8_t* AKey, int AKeyLength, QIODevice& ADest);
void AESDecryptECB(QIODevice& ASource, qint64 ACount, const uint8_t* AKey, int AKeyLength, QIODevice& ADest);
