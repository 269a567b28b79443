#pragma once

// AES under a text password, for texts and streams, and the hex forms that go
// with it. The key is the password's bytes copied into a zero-filled key of 16,
// 24 or 32 bytes (a longer password is cut): no hashing, no salt. This is a
// stored format: files and settings written by earlier versions depend on it.
// A wrong password is never detected here; callers that must know compare a
// stored digest or a known plain value.

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <optional>

// Stored as ordinals by callers: 0 = 128 bits, 1 = 192 bits, 2 = 256 bits.
enum class TAESKeySize { ks128, ks192, ks256 };

// The bytes of the text in the legacy code page, each as two upper-case hex
// digits, high nibble first.
QString StringToHex(const QString& AText);
// ACount bytes from AFirst in the same form; empty for a count of 0 or less.
// A range outside the buffer raises EArgumentOutOfRangeException.
QString BytesToHex(const QByteArray& ABytes, qsizetype AFirst, qsizetype ACount);
// Reads pairs of hex digits (either case). An odd length gives an empty array;
// a pair that is not hex raises EConvertError.
QByteArray HexToBytes(const QString& AHex);
// HexToBytes decoded in the legacy code page, trailing characters of code 0
// removed; an odd length gives empty text.
QString HexToString(const QString& AHex);

// The password made into a key of the given size from its bytes; empty for a key
// size outside the three.
QByteArray AESKeyFromPassword(const QByteArray& APasswordBytes, TAESKeySize AKeySize);

// Encrypts the text's bytes (UTF-8 with AUTF8, else the legacy code page) under the
// password's bytes in the same encoding; the last block is zero-padded. With
// AHexOutput the result is upper-case hex (32 digits per block), else the cipher
// bytes read back as text in that encoding; trailing characters of code 0 are
// removed either way. Empty text, and a key size outside the three, give empty
// text. Never raises for its input.
QString EncryptString(const QString& APlainText, const QString& APassword, TAESKeySize AKeySize, bool AUTF8,
                      bool AHexOutput);

// The inverse of EncryptString; trailing characters of code 0 (the padding) are
// removed. Any error (bad hex, a length that is not whole blocks) gives empty
// text: use this form only where an empty answer cannot be written back over the
// secret it stands for.
QString DecryptString(const QString& ACipherText, const QString& APassword, TAESKeySize AKeySize, bool AUTF8,
                      bool AHexInput);

// DecryptString that reports failure: no value for bad hex, a length that is not
// whole blocks, a key size outside the three, or (with AUTF8) plain bytes that are
// not UTF-8, which only a wrong password or damaged data produce. Callers that
// write the result back use this form.
std::optional<QString> TryDecryptString(const QString& ACipherText, const QString& APassword, TAESKeySize AKeySize,
                                        bool AUTF8, bool AHexInput);

// Encrypts the whole of ASource (from position 0) under the password's bytes in
// the legacy code page and appends it at ADest's position. With AWriteSize the
// plain length goes first as an 8-byte little-endian signed integer.
// Layout: [8 bytes plain length, with AWriteSize] [cipher blocks, last one zero-padded].
// A key size outside the three raises EArgumentException.
void EncryptStream(QIODevice& ASource, QIODevice& ADest, const QString& APassword, bool AWriteSize,
                   TAESKeySize AKeySize);

// The inverse of EncryptStream: the plain bytes are written at ADest's position P,
// whose position is set back to P at the end. With AReadSize the length record is
// read first and ADest's size is set to P + length, which cuts off the padding
// (ADest must then be a memory stream or a file); without it the padding stays.
// Cipher bytes that are not whole blocks, or a length record that does not fit
// them, raise EAESError before anything is written.
void DecryptStream(QIODevice& ASource, QIODevice& ADest, const QString& APassword, bool AReadSize,
                   TAESKeySize AKeySize);
