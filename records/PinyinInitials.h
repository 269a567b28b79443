#pragma once

// The pinyin initials of a Chinese text, by which contacts are found: 张三
// gives "zs". The text is read in its GBK bytes (the code page of Simplified
// Chinese systems); each Chinese character gives the first letter of its
// Mandarin reading (one reading per character; for characters with several,
// the one a name search expects, such as 单 dan, 长 zhang, 行 hang, 曾 ceng).

#include <QString>

// Flag bits of GetPinyinInitials.
// Whole syllables instead of their first letters (张 gives "zhang").
inline constexpr int KPinyinWholeSyllables = 0x1;
// A character without a reading gives "?" (else nothing).
inline constexpr int KPinyinMarkNoReading = 0x2;
// Every single-byte character is kept (else only letters and digits).
inline constexpr int KPinyinKeepSingleBytes = 0x4;

// Walks the text's GBK bytes (a character GBK cannot hold is the single byte
// "?"):
// - a single-byte character is kept as it is with KPinyinKeepSingleBytes,
//   else only when it is an ASCII letter or digit;
// - the GB2312 numbers (Roman numerals, numbered, parenthesised and circled
//   numbers) give their number ("①" gives "1", "Ⅻ" gives "12");
// - full-width ASCII gives its ASCII character, under the rule of single bytes;
// - Greek letters give their Latin transcription ("α" gives "a", "θ" "th");
// - a Chinese character gives its initial, or its whole syllable;
// - anything else has no reading.
// The result is at most three characters per byte, without leading and
// trailing blanks and control characters. Negative flags give the empty text.
QString GetPinyinInitials(const QString& AText, int AFlags);
