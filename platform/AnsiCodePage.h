#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>

// The program's legacy code page: the single- or double-byte code page that the
// design calls "the system's ANSI code page". It is a program setting
// (windows-1252 unless the interface language calls for another: the code
// page its texts were written in), never the process locale. Conversions go
// through iconv.
class TAnsiCodePage {
public:
    // The iconv name of the code page in use, e.g. "WINDOWS-1252".
    static QByteArray Name();
    // Chooses the code page; raises EArgumentException for a name iconv does not know.
    static void SetName(const QByteArray& AName);
    // The legacy code page of a language (and script, for Chinese): the one
    // that texts in that language were written in.
    static QByteArray CodePageForLanguage(QLocale::Language ALanguage, QLocale::Script AScript = QLocale::AnyScript,
                                          QLocale::Territory ATerritory = QLocale::AnyTerritory);

    // Text to code-page bytes; characters the code page lacks become "?".
    static QByteArray Encode(const QString& AText);
    // Text to the bytes of a named code page (an iconv name such as "GBK"),
    // whatever the program's code page is; characters it lacks become "?".
    // Raises EArgumentException for a name iconv does not know.
    static QByteArray EncodeAs(const QString& AText, const QByteArray& ACodePage);
    // Code-page bytes to text. Bytes a single-byte code page leaves undefined map to
    // the character of the same number, so that no byte is lost; a broken
    // double-byte sequence gives "?".
    static QString Decode(const QByteArray& ABytes);
    // Bytes of a named code page (an iconv name such as "GBK") to text, the
    // same way, whatever the program's code page is. Raises EArgumentException
    // for a name iconv does not know.
    static QString DecodeAs(const QByteArray& ABytes, const QByteArray& ACodePage);
    // True for the double-byte code pages (Chinese, Japanese, Korean).
    static bool IsMultiByte();
    // True when the byte starts a two-byte character in the code page in use.
    static bool IsLeadByte(unsigned char AByte);

    // Reads a text file's bytes: a byte-order mark (UTF-8, UTF-16 LE/BE) decides;
    // without one the bytes are UTF-8 when they are valid UTF-8, else the code page.
    static QString DecodeText(const QByteArray& ABytes);
    // True when the bytes are well-formed UTF-8.
    static bool IsValidUtf8(const QByteArray& ABytes);
};
