/*
 * Hashes the text's code page bytes and picks the short form out of the long one.
 */
#include "qvSHA1Facade.h"

#include "AnsiCodePage.h"
#include "qvSHA1.h"

QString SHA1HexOfString(const QString& AText)
{
    const TSHA1Digest digest = SHA1OfBytes(TAnsiCodePage::Encode(AText));
    const QByteArray bytes(reinterpret_cast<const char*>(digest.data()), qsizetype(digest.size()));
    return QString::fromLatin1(bytes.toHex().toUpper());
}

QString SHA1ShortOfString(const QString& AText)
{
    const QString hex = SHA1HexOfString(AText);
    QString result;
    result.reserve(hex.size() / 2);
    // Odd positions hold the low nibbles: byte 0x3A is written "3A" and gives "A".
    for (qsizetype i = 1; i < hex.size(); i += 2)
        result.append(hex.at(i));
    return result;
}
