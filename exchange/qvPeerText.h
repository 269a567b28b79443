#pragma once

// What a peer sends and the program shows: a device's name in the
// synchronise dialog's question, its list and its notices, an error text that
// quotes what a peer sent, a line of the pairing log. Such a text is the
// peer's words, never lines of the program's own: it is shown as one line,
// bounded in length, that cannot move or hide what the program writes around
// it. Every place that shows a peer's text takes it from here.

#include <QString>

class TPeerText {
public:
    // The longest a peer's text is shown, in characters: a device's name; an
    // error text that quotes a peer; a line of the pairing log.
    static constexpr int NameLength = 64;
    static constexpr int MessageLength = 400;
    static constexpr int LogLineLength = 1000;
    // The combining marks kept on one character (the rest would stack over
    // the lines above and below).
    static constexpr int MaxCombiningMarks = 3;
    // What stands for a run of line breaks, for another control character,
    // and at the end of a text that was cut.
    static constexpr char16_t LineBreakMark = u'\u21B5';
    static constexpr char16_t ControlMark = u'\uFFFD';
    static constexpr char16_t CutMark = u'\u2026';

    // AText as one line of at most AMaxLength characters (and the cut mark
    // when it was longer):
    // - a run of line breaks of any kind (LF, CR, VT, FF, U+0085, U+2028,
    //   U+2029), with the blanks around it, becomes one LineBreakMark;
    // - a run of blanks (tabs, no-break and other spaces) becomes one space;
    //   blanks and line breaks at either end go;
    // - another control character (C0, DEL, C1) becomes ControlMark, as do a
    //   lone surrogate and a noncharacter;
    // - format characters go: the bidirectional controls and overrides, the
    //   zero-width characters, the soft hyphen, tags;
    // - the text is composed (NFC), a character keeps at most
    //   MaxCombiningMarks combining marks, and a mark with no character of
    //   the peer's before it goes.
    // Only the beginning of a very long text is looked at. The result may be
    // empty (nothing visible was sent).
    static QString OneLine(const QString& AText, int AMaxLength = NameLength);
};
