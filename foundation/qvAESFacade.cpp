/*
 * Puts passwords, strings and hexadecimal text on top of the raw AES stream functions. String
 * calls turn text and password into bytes, run ECB over memory buffers and turn the result back
 * into text or hex. Stream calls work on the devices directly and can put the plain length in
 * front of the cipher blocks, so that decryption can cut off the zero padding exactly. Strings
 * carry no length, so there the trailing null characters are stripped instead. Encoding, key size
 * and length header must be the same on both sides.
 */
#include "qvAESFacade.h"

#include "AnsiCodePage.h"
#include "Exception.h"
#include "qvAES.h"

#include <QBuffer>
#include <QFileDevice>
#include <QtEndian>

namespace {

const char* const SInvalidBufferSize = "Invalid buffer size for decryption";

int KeyLength(TAESKeySize AKeySize)
{
    switch (AKeySize) {
    case TAESKeySize::ks128:
        return 16;
    case TAESKeySize::ks192:
        return 24;
    case TAESKeySize::ks256:
        return 32;
    }
    // Reached for a value outside the enum; the resulting empty key is what callers test for.
    return 0;
}

QByteArray Encode(const QString& AText, bool AUTF8)
{
    return AUTF8 ? AText.toUtf8() : TAnsiCodePage::Encode(AText);
}

QString Decode(const QByteArray& ABytes, bool AUTF8)
{
    return AUTF8 ? QString::fromUtf8(ABytes) : TAnsiCodePage::Decode(ABytes);
}

// Nulls that belonged to the text itself go as well, since they look the same as padding.
void RemoveTrailingNulls(QString& AText)
{
    qsizetype n = AText.size();
    while (n > 0 && AText.at(n - 1).unicode() == 0)
        --n;
    AText.truncate(n);
}

int HexDigitValue(QChar AChar)
{
    const char16_t c = AChar.unicode();
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

// The password is encoded like the text, so one with characters outside ASCII can give different
// keys with and without AUTF8.
QByteArray KeyFor(const QString& APassword, TAESKeySize AKeySize, bool AUTF8)
{
    return AESKeyFromPassword(Encode(APassword, AUTF8), AKeySize);
}

// Runs ECB over whole memory buffers.
QByteArray RunECB(const QByteArray& AInput, const QByteArray& AKey, bool AEncrypt)
{
    // QBuffer wants a pointer to a non-const array; the copy shares its data with AInput.
    QByteArray input = AInput;
    QBuffer source(&input);
    source.open(QIODevice::ReadOnly);
    QByteArray output;
    QBuffer dest(&output);
    dest.open(QIODevice::WriteOnly);
    const auto* key = reinterpret_cast<const uint8_t*>(AKey.constData());
    // A count of 0 stands for the whole buffer.
    if (AEncrypt)
        AESEncryptECB(source, 0, key, int(AKey.size()), dest);
    else
        AESDecryptECB(source, 0, key, int(AKey.size()), dest);
    dest.close();
    return output;
}

// The plain bytes of a cipher text, padding included; no value on any error.
std::optional<QByteArray> DecryptBytes(const QString& ACipherText, const QString& APassword, TAESKeySize AKeySize,
                                       bool AUTF8, bool AHexInput)
{
    const QByteArray key = KeyFor(APassword, AKeySize, AUTF8);
    if (key.isEmpty())
        return std::nullopt;
    QByteArray cipher;
    if (AHexInput) {
        // HexToBytes answers an odd length with an empty array, which would pass below as a valid
        // empty text, so it is refused here.
        if (ACipherText.size() % 2 != 0)
            return std::nullopt;
        try {
            cipher = HexToBytes(ACipherText);
        } catch (const EConvertError&) {
            return std::nullopt;
        }
    } else {
        cipher = Encode(ACipherText, AUTF8);
    }
    if (cipher.size() % AESBlockSize != 0)
        return std::nullopt;
    // An empty cipher text is a success with no bytes, unlike the missing value that marks an
    // error.
    if (cipher.isEmpty())
        return QByteArray();
    try {
        return RunECB(cipher, key, false);
    } catch (const Exception&) {
        return std::nullopt;
    }
}

// Stream passwords use the ANSI code page with no UTF-8 choice, so a stream key can differ from
// the key of a UTF-8 string call.
QByteArray StreamKey(const QString& APassword, TAESKeySize AKeySize)
{
    QByteArray key = AESKeyFromPassword(TAnsiCodePage::Encode(APassword), AKeySize);
    if (key.isEmpty())
        throw EArgumentException(QStringLiteral("Unknown AES key size %1").arg(int(AKeySize)));
    return key;
}

// Sets the size of a memory stream or a file.
void SetDeviceSize(QIODevice& ADevice, qint64 ASize)
{
    if (auto* buffer = qobject_cast<QBuffer*>(&ADevice)) {
        const qint64 pos = buffer->pos();
        buffer->buffer().resize(ASize);
        // Shrinking the array does not move the buffer's position, so it is brought back to the
        // new end if it lay beyond it.
        buffer->seek(std::min(pos, ASize));
        return;
    }
    if (auto* file = qobject_cast<QFileDevice*>(&ADevice)) {
        if (!file->resize(ASize))
            throw EInOutError(QStringLiteral("Stream write error"));
        return;
    }
    throw EInvalidOperation(QStringLiteral("The size of this stream cannot be set"));
}

} // namespace

QString StringToHex(const QString& AText)
{
    return QString::fromLatin1(TAnsiCodePage::Encode(AText).toHex().toUpper());
}

QString BytesToHex(const QByteArray& ABytes, qsizetype AFirst, qsizetype ACount)
{
    // Tested before the range, so an empty request succeeds even with an AFirst outside the
    // buffer.
    if (ACount <= 0)
        return QString();
    // Subtracting from the size, rather than adding AFirst and ACount, keeps huge counts from
    // overflowing.
    if (AFirst < 0 || AFirst > ABytes.size() || ACount > ABytes.size() - AFirst)
        throw EArgumentOutOfRangeException(QStringLiteral("Bytes %1 to %2 lie outside a buffer of %3")
                                               .arg(AFirst)
                                               .arg(AFirst + ACount - 1)
                                               .arg(ABytes.size()));
    return QString::fromLatin1(ABytes.mid(AFirst, ACount).toHex().toUpper());
}

QByteArray HexToBytes(const QString& AHex)
{
    if (AHex.size() % 2 != 0)
        return QByteArray();
    QByteArray bytes(AHex.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const int high = HexDigitValue(AHex.at(2 * i));
        const int low = HexDigitValue(AHex.at(2 * i + 1));
        if (high < 0 || low < 0)
            throw EConvertError(QStringLiteral("'%1' is not a valid hexadecimal number").arg(AHex.mid(2 * i, 2)));
        // The first digit is the high half: "4F" gives 4 * 16 + 15 = 79.
        bytes[i] = char(high << 4 | low);
    }
    return bytes;
}

// An odd length gives an empty text, while a character that is no hex digit raises EConvertError.
QString HexToString(const QString& AHex)
{
    QString text = TAnsiCodePage::Decode(HexToBytes(AHex));
    RemoveTrailingNulls(text);
    return text;
}

QByteArray AESKeyFromPassword(const QByteArray& APasswordBytes, TAESKeySize AKeySize)
{
    const int length = KeyLength(AKeySize);
    QByteArray key(length, '\0');
    // The bytes are used as they are, without hashing: for a 16-byte key, 3 password bytes are
    // followed by 13 zeros, and of 20 bytes the first 16 count. Any change here makes existing
    // cipher texts unreadable.
    std::copy_n(APasswordBytes.constData(), std::min<qsizetype>(length, APasswordBytes.size()), key.data());
    return key;
}

QString EncryptString(const QString& APlainText, const QString& APassword, TAESKeySize AKeySize, bool AUTF8,
                      bool AHexOutput)
{
    const QByteArray key = KeyFor(APassword, AKeySize, AUTF8);
    if (APlainText.isEmpty() || key.isEmpty())
        return QString();
    const QByteArray cipher = RunECB(Encode(APlainText, AUTF8), key, true);
    // Hex gives two digits for each cipher byte, so a plain text of 1 to 16 bytes becomes 32
    // characters.
    QString result = AHexOutput ? QString::fromLatin1(cipher.toHex().toUpper()) : Decode(cipher, AUTF8);
    RemoveTrailingNulls(result);
    return result;
}

std::optional<QString> TryDecryptString(const QString& ACipherText, const QString& APassword, TAESKeySize AKeySize,
                                        bool AUTF8, bool AHexInput)
{
    std::optional<QByteArray> plain = DecryptBytes(ACipherText, APassword, AKeySize, AUTF8, AHexInput);
    if (!plain)
        return std::nullopt;
    qsizetype n = plain->size();
    while (n > 0 && plain->at(n - 1) == '\0')
        --n;
    // A wrong password raises no error in the cipher itself; it yields arbitrary bytes, and this
    // test rejects those that are not valid UTF-8. Without AUTF8 there is no such test.
    if (AUTF8 && !TAnsiCodePage::IsValidUtf8(plain->left(n)))
        return std::nullopt;
    QString result = Decode(*plain, AUTF8);
    RemoveTrailingNulls(result);
    return result;
}

// Unlike TryDecryptString, this does not check the bytes for valid UTF-8, and a failure looks the
// same as an empty text.
QString DecryptString(const QString& ACipherText, const QString& APassword, TAESKeySize AKeySize, bool AUTF8,
                      bool AHexInput)
{
    std::optional<QByteArray> plain = DecryptBytes(ACipherText, APassword, AKeySize, AUTF8, AHexInput);
    if (!plain)
        return QString();
    QString result = Decode(*plain, AUTF8);
    RemoveTrailingNulls(result);
    return result;
}

void EncryptStream(QIODevice& ASource, QIODevice& ADest, const QString& APassword, bool AWriteSize,
                   TAESKeySize AKeySize)
{
    const QByteArray key = StreamKey(APassword, AKeySize);
    if (!ASource.seek(0))
        throw EInOutError(QStringLiteral("Stream read error"));
    if (AWriteSize) {
        // The header is 8 bytes, little-endian on every machine, and is not encrypted: a source of
        // 20 bytes gives 8 + 32 = 40 bytes.
        const qint64 size = qToLittleEndian<qint64>(ASource.size());
        if (ADest.write(reinterpret_cast<const char*>(&size), sizeof(size)) != qint64(sizeof(size)))
            throw EInOutError(QStringLiteral("Stream write error"));
    }
    AESEncryptECB(ASource, 0, reinterpret_cast<const uint8_t*>(key.constData()), int(key.size()), ADest);
}

void DecryptStream(QIODevice& ASource, QIODevice& ADest, const QString& APassword, bool AReadSize, TAESKeySize AKeySize)
{
    const QByteArray key = StreamKey(APassword, AKeySize);
    if (!ASource.seek(0))
        throw EInOutError(QStringLiteral("Stream read error"));
    // Kept because the output may start in the middle of ADest; both the final cut and the rewind
    // count from here.
    const qint64 destPos = ADest.pos();
    qint64 plainLength = -1;
    if (AReadSize) {
        qint64 stored = 0;
        if (ASource.read(reinterpret_cast<char*>(&stored), sizeof(stored)) != qint64(sizeof(stored)))
            throw EInOutError(QStringLiteral("Stream read error"));
        plainLength = qFromLittleEndian<qint64>(stored);
    }
    // Counts only what follows the header, if one was read: 40 - 8 = 32.
    const qint64 cipherLength = ASource.size() - ASource.pos();
    if (cipherLength % AESBlockSize != 0)
        throw EAESError(QString::fromLatin1(SInvalidBufferSize));
    // A length the cipher blocks cannot hold would cut real bytes or add bytes
    // that were never there.
    if (AReadSize && (plainLength < 0 || plainLength > cipherLength))
        throw EAESError(QString::fromLatin1(SInvalidBufferSize));
    // The guard matters: a count of 0 would make AESDecryptECB start again at position 0 and take
    // the header for cipher text.
    if (cipherLength > 0)
        AESDecryptECB(ASource, cipherLength, reinterpret_cast<const uint8_t*>(key.constData()), int(key.size()), ADest);
    // Cuts the zero padding, for example from 32 bytes to 20, along with anything ADest held
    // behind it. Without a stored size the padding stays.
    if (AReadSize)
        SetDeviceSize(ADest, destPos + plainLength);
    // Leaves ADest at the start of the plain bytes, ready to be read.
    ADest.seek(destPos);
}
