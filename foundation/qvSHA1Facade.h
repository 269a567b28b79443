#pragma once

// SHA-1 digests of texts as the program stores them: over the text's bytes in the
// legacy code page (not UTF-8, not UTF-16), so characters the code page lacks
// hash as its replacement byte.

#include <QString>

// The digest as 40 upper-case hex digits, high nibble first.
QString SHA1HexOfString(const QString& AText);
// 20 characters: the low-nibble digit of each digest byte, in order.
QString SHA1ShortOfString(const QString& AText);
