#pragma once

// A small reader and writer of Rich Text Format for what the program's
// documents need from it: paragraphs with their alignment, bold, italic,
// underline, strike-out, font size, text colour, tabs, line breaks and Unicode
// text. Everything else an RTF file may hold (tables, pictures, styles, fields'
// instructions, headers) is passed over: its text, where it has any visible
// text, is kept as plain text.

#include "Exception.h"

#include <QByteArray>

class QTextCursor;
class QTextDocument;

class ERtfError : public Exception {
public:
    using Exception::Exception;
};

class TqvRtf {
public:
    TqvRtf() = delete;

    // True when the bytes begin (after white space) with "{\rtf".
    static bool IsRtf(const QByteArray& ABytes);
    // Inserts the document at the cursor. Raises ERtfError, inserting nothing,
    // when the bytes are not RTF. Text written as bytes (not as \u) is read in
    // the code page the document or its font names, else in the legacy code
    // page.
    static void Read(const QByteArray& ABytes, QTextCursor& ACursor);
    // The document as RTF: 7-bit text, every other character as \u with "?"
    // for readers without Unicode. Objects such as pictures are left out.
    static QByteArray Write(const QTextDocument& ADocument);
};
