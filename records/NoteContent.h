#pragma once

// The rules notes and diary entries share about their rich-text content
// (C_Content): its plain text and first line are kept beside it in
// C_ContentPlainText and C_ContentBrief for lists and search.

#include <QString>

class TDomainObject;

class TNoteContent {
public:
    TNoteContent() = delete;

    // The column size of C_ContentBrief, in characters.
    static constexpr int ContentBriefSize = 256;

    // After C_Content changed: the content's plain text, trimmed, goes to
    // C_ContentPlainText and its first line to C_ContentBrief. Content that is
    // not a document of ours (an older format) or cannot be decompressed leaves
    // both as they are.
    static void ContentChanged(TDomainObject& AObject);
    // Cuts C_ContentBrief to ContentBriefSize characters (never inside a
    // character).
    static void CutContentBrief(TDomainObject& AObject);
    // The text up to the first line break.
    static QString FirstLine(const QString& AText);
    // The first ACount characters of the text, a character being a code point.
    static QString LeftChars(const QString& AText, int ACount);
};
