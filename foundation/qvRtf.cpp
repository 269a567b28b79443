#include "qvRtf.h"

#include "AnsiCodePage.h"

#include <QColor>
#include <QList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <iconv.h>

#include <cctype>
#include <cmath>
#include <map>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Reading

// Bytes in a named code page to text; the legacy code page when iconv does not
// know the name.
QString DecodeCodePage(const QByteArray& ABytes, const QByteArray& ACodePage)
{
    if (ABytes.isEmpty())
        return QString();
    if (ACodePage.isEmpty())
        return TAnsiCodePage::Decode(ABytes);
    // The target is UTF-8, which fromUtf8 reads at the end.
    iconv_t cd = iconv_open("UTF-8", ACodePage.constData());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return TAnsiCodePage::Decode(ABytes);
    QByteArray out;
    // Four bytes of output for each input byte, plus a reserve, so running out of room is not the
    // normal case; the loop still checks for it.
    out.resize(ABytes.size() * 4 + 16);
    char* in = const_cast<char*>(ABytes.constData());
    size_t inLeft = static_cast<size_t>(ABytes.size());
    char* outPtr = out.data();
    size_t outLeft = static_cast<size_t>(out.size());
    while (inLeft > 0) {
        // Any result but -1 means the input is used up. On an error iconv leaves "in" at the byte
        // it could not convert, and the loop goes on from there.
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1))
            break;
        // With less room than the longest UTF-8 character the stop may be for lack of space and
        // not for a bad byte, so conversion ends here.
        if (outLeft < 4)
            break;
        // a byte the code page does not define, or a broken sequence
        *outPtr++ = '?';
        --outLeft;
        // One byte is passed over for each question mark, so every round makes progress and the
        // loop ends.
        ++in;
        --inLeft;
    }
    iconv_close(cd);
    // What iconv left unused at the end of the buffer is cut off.
    out.truncate(out.size() - static_cast<qsizetype>(outLeft));
    return QString::fromUtf8(out);
}

// The code page of an RTF character set number (\fcharset); empty for the
// document's own.
QByteArray CodePageOfCharset(int ACharset)
{
    switch (ACharset) {
    case 128:
        return "CP932";
    case 129:
        return "CP949";
    case 134:
        return "CP936";
    case 136:
        return "CP950";
    case 161:
        return "CP1253";
    case 162:
        return "CP1254";
    case 163:
        return "CP1258";
    case 177:
        return "CP1255";
    case 178:
        return "CP1256";
    case 186:
        return "CP1257";
    case 204:
        return "CP1251";
    case 222:
        return "CP874";
    case 238:
        return "CP1250";
    default:
        return QByteArray();
    }
}

// Where the text of the current group goes: into the document, nowhere, or into one of the two
// tables. Nested groups inherit it with the rest of the state.
enum class TDestination { Text, Skip, FontTable, ColorTable };

// The properties that belong to a group. An opening brace copies them and a closing brace drops
// the copy, so "{\b x} y" is bold only for x.
struct TRtfState {
    TDestination Destination = TDestination::Text;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    int FontSize = 0; // half points; 0: not set
    int Color = 0;    // index into the colour table; 0: automatic
    int Font = -1;
    int UnicodeSkip = 1;
    Qt::Alignment Alignment = Qt::AlignLeft;
};

// Keeps references to the bytes and the cursor, so both must outlive it. One object serves one
// Run.
class TRtfReader {
public:
    TRtfReader(const QByteArray& ABytes, QTextCursor& ACursor) : FBytes(ABytes), FCursor(ACursor) {}

    void Run()
    {
        // Applies until an \ansicpg word names another code page.
        FDocumentCodePage = TAnsiCodePage::Name();
        // The edit block makes the whole import a single undo step.
        FCursor.beginEditBlock();
        FFirstBlock = FCursor.block();
        FStates.push_back(TRtfState());
        const qsizetype n = FBytes.size();
        while (FPos < n) {
            const char c = FBytes.at(FPos);
            if (c == '{') {
                // The text collected so far belongs to the outer group and is inserted before the
                // new state is opened.
                Flush();
                FStates.push_back(FStates.back());
                ++FPos;
                continue;
            }
            if (c == '}') {
                Flush();
                // Covers a font entry that closes without a semicolon. If the semicolon has
                // already ended it, the font number is -1 and this records nothing.
                if (FStates.back().Destination == TDestination::FontTable)
                    EndFontEntry();
                // Size 2 is the base state plus the document's own group. Its alignment is saved
                // before the pop because the last paragraph, which may have no \par, still needs
                // it after the loop.
                if (FStates.size() == 2)
                    FFinalAlignment = FStates.back().Alignment; // the document's group ends
                if (FStates.size() > 1)
                    FStates.pop_back();
                ++FPos;
                // Bytes after the closing brace of the document are ignored.
                if (FStates.size() == 1)
                    break; // the end of the document
                continue;
            }
            if (c == '\\') {
                ControlWord();
                continue;
            }
            ++FPos;
            // Line ends in the file only lay out the RTF source; paragraphs come from \par.
            if (c == '\r' || c == '\n')
                continue;
            TextByte(c);
        }
        // Must come before the test below, which looks at the text already in the last block.
        Flush();
        // a last \par ends the text: no empty paragraph after it
        if (FEndedWithPar && FCursor.block().text().isEmpty() && FCursor.block() != FFirstBlock)
            FCursor.deletePreviousChar();
        else
            ApplyAlignment(FStates.size() > 1 ? State().Alignment : FFinalAlignment);
        FCursor.endEditBlock();
    }

private:
    TRtfState& State() { return FStates.back(); }

    void TextByte(char AByte)
    {
        if (State().Destination == TDestination::FontTable) {
            // Font names are not kept; only the semicolon that ends an entry matters.
            if (AByte == ';')
                EndFontEntry();
            return;
        }
        if (State().Destination == TDestination::ColorTable) {
            if (AByte == ';') {
                // An entry without components becomes an invalid colour and still takes up an
                // index. "{\colortbl ;\red255\green0\blue0;}" gives an invalid colour at 0 and red
                // at 1, so \cf1 is red.
                FColors.append(FHasColor ? QColor(FRed, FGreen, FBlue) : QColor());
                FRed = FGreen = FBlue = 0;
                FHasColor = false;
            }
            return;
        }
        if (State().Destination != TDestination::Text)
            return;
        if (FSkipCount > 0) {
            --FSkipCount;
            return;
        }
        // Bytes are collected and not decoded one by one, because a character may take two of
        // them: in CP932 \'82\'a0 is a single character.
        FPendingBytes.append(AByte);
        FEndedWithPar = false;
    }

    // Records the code page for the font number and resets both values for the next entry;
    // \f1\fcharset204 makes font 1 use CP1251.
    void EndFontEntry()
    {
        if (FFontNumber >= 0)
            FFontCodePages[FFontNumber] = CodePageOfCharset(FFontCharset);
        FFontNumber = -1;
        FFontCharset = 0;
    }

    // A font that is not in the table, or whose character set has no code page of its own, uses
    // that of the document.
    QByteArray CurrentCodePage() const
    {
        auto it = FFontCodePages.find(FStates.back().Font);
        if (it != FFontCodePages.end() && !it->second.isEmpty())
            return it->second;
        return FDocumentCodePage;
    }

    // Pending bytes to text, then the text to the document.
    void Flush()
    {
        if (!FPendingBytes.isEmpty()) {
            FPendingText += DecodeCodePage(FPendingBytes, CurrentCodePage());
            FPendingBytes.clear();
        }
        if (FPendingText.isEmpty())
            return;
        FCursor.insertText(FPendingText, CharFormat());
        FPendingText.clear();
    }

    void AppendChar(QChar AChar)
    {
        // Waiting bytes are decoded first, so that they keep their place in front of the new
        // character.
        if (!FPendingBytes.isEmpty()) {
            FPendingText += DecodeCodePage(FPendingBytes, CurrentCodePage());
            FPendingBytes.clear();
        }
        FPendingText += AChar;
        FEndedWithPar = false;
    }

    QTextCharFormat CharFormat() const
    {
        const TRtfState& s = FStates.back();
        QTextCharFormat format;
        format.setFontWeight(s.Bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(s.Italic);
        format.setFontUnderline(s.Underline);
        format.setFontStrikeOut(s.StrikeOut);
        // RTF counts in half points, so \fs21 is 10.5 points. Zero leaves the size to the
        // document's default font.
        if (s.FontSize > 0)
            format.setFontPointSize(s.FontSize / 2.0);
        // Index 0, an index beyond the table and an empty entry set no colour, so the text keeps
        // the default one.
        if (s.Color > 0 && s.Color < FColors.size() && FColors.at(s.Color).isValid())
            format.setForeground(FColors.at(s.Color));
        return format;
    }

    void ApplyAlignment(Qt::Alignment AAlignment)
    {
        // Starts from the block's present format so that only the alignment changes.
        QTextBlockFormat format = FCursor.blockFormat();
        format.setAlignment(AAlignment);
        FCursor.setBlockFormat(format);
    }

    // The alignment in force when the \par is met belongs to the paragraph it ends, so it is set
    // on the current block before the next one is inserted. The new block starts plain and gets
    // its alignment when it ends in turn.
    void Paragraph()
    {
        Flush();
        ApplyAlignment(State().Alignment);
        FCursor.insertBlock(QTextBlockFormat(), CharFormat());
        FEndedWithPar = true;
    }

    // Reads letters, an optional minus sign, digits and one blank. "\fs24 Hello" gives the word
    // "fs" with 24, and the text goes on at "H".
    void ControlWord()
    {
        const qsizetype n = FBytes.size();
        ++FPos; // the backslash
        // A backslash as the last byte ends the reading.
        if (FPos >= n)
            return;
        const char c = FBytes.at(FPos);
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++FPos;
            ControlSymbol(c);
            return;
        }
        const qsizetype start = FPos;
        while (FPos < n && std::isalpha(static_cast<unsigned char>(FBytes.at(FPos))))
            ++FPos;
        const QByteArray word = FBytes.mid(start, FPos - start);
        bool hasParam = false;
        bool negative = false;
        long long param = 0;
        if (FPos < n && FBytes.at(FPos) == '-') {
            negative = true;
            ++FPos;
        }
        while (FPos < n && std::isdigit(static_cast<unsigned char>(FBytes.at(FPos)))) {
            hasParam = true;
            // The value stops growing once it has nine digits, so it is at most 999999999 and fits
            // an int; further digits are still passed over.
            if (param < 100000000)
                param = param * 10 + (FBytes.at(FPos) - '0');
            ++FPos;
        }
        if (negative)
            param = -param;
        if (FPos < n && FBytes.at(FPos) == ' ')
            ++FPos; // the delimiter belongs to the word
        Word(word, hasParam, static_cast<int>(param));
    }

    void ControlSymbol(char AChar)
    {
        switch (AChar) {
        case '\\':
        case '{':
        case '}':
            if (SkippingUnicodeFallback())
                return;
            if (State().Destination == TDestination::Text)
                AppendChar(QLatin1Char(AChar));
            return;
        case '\'': {
            // Near the end of the input fewer than two bytes may remain, so the position moves by
            // what was taken. Pairs that are not hexadecimal are dropped.
            const QByteArray hex = FBytes.mid(FPos, 2);
            FPos += hex.size();
            bool ok = false;
            const int value = hex.toInt(&ok, 16);
            // Goes through TextByte so that the byte is decoded with its neighbours and counts as
            // one fallback character.
            if (ok)
                TextByte(static_cast<char>(value));
            return;
        }
        case '~':
            if (!SkippingUnicodeFallback() && State().Destination == TDestination::Text)
                AppendChar(QChar(0x00A0));
            return;
        case '_':
            if (!SkippingUnicodeFallback() && State().Destination == TDestination::Text)
                AppendChar(QChar(0x2011));
            return;
        case '*':
            // an ignorable destination: nothing of it is shown
            State().Destination = TDestination::Skip;
            return;
        case '\r':
        case '\n':
            // A backslash before a line end means the same as \par. Of a CR LF, the LF that
            // remains is ignored in Run, so only one paragraph is made.
            if (State().Destination == TDestination::Text)
                Paragraph();
            return;
        default:
            return; // \- (optional hyphen), \| and others show nothing
        }
    }

    // A control symbol or word inside the characters that follow \u counts as
    // one of them.
    bool SkippingUnicodeFallback()
    {
        if (FSkipCount > 0 && State().Destination == TDestination::Text) {
            --FSkipCount;
            return true;
        }
        return false;
    }

    void Special(QChar AChar)
    {
        if (SkippingUnicodeFallback())
            return;
        if (State().Destination == TDestination::Text)
            AppendChar(AChar);
    }

    void Word(const QByteArray& AWord, bool AHasParam, int AParam)
    {
        // Refers to an element of FStates, so nothing called from here may push or pop a state
        // while it is in use.
        TRtfState& s = State();
        // A switch without a number or with any number but 0 is on: \b and \b1 turn bold on, \b0
        // turns it off.
        const bool on = !AHasParam || AParam != 0;
        // destinations
        if (AWord == "fonttbl") {
            s.Destination = TDestination::FontTable;
            return;
        }
        if (AWord == "colortbl") {
            s.Destination = TDestination::ColorTable;
            // The indexes of \cf count from the start of the latest table.
            FColors.clear();
            return;
        }
        // Destinations whose content is not body text; style names or the hex digits of a picture
        // would otherwise appear in the document. Of a field, the instruction is skipped and its
        // result is read as text.
        static const char* const skipped[] = {"stylesheet",   "info",
                                              "pict",         "object",
                                              "header",       "footer",
                                              "headerl",      "headerr",
                                              "headerf",      "footerl",
                                              "footerr",      "footerf",
                                              "fldinst",      "footnote",
                                              "listtable",    "listoverridetable",
                                              "revtbl",       "rsidtbl",
                                              "generator",    "xmlnstbl",
                                              "themedata",    "colorschememapping",
                                              "latentstyles", "datastore",
                                              "filetbl",      "bkmkstart",
                                              "bkmkend",      "nonshppict",
                                              "mmathPr"};
        for (const char* name : skipped)
            if (AWord == name) {
                s.Destination = TDestination::Skip;
                return;
            }
        // Inside the table \f numbers the entry being defined, so it must not reach the code
        // further down that selects a font.
        if (s.Destination == TDestination::FontTable) {
            if (AWord == "f")
                FFontNumber = AParam;
            else if (AWord == "fcharset")
                FFontCharset = AParam;
            return;
        }
        // FHasColor tells black, written as three zeros, from an entry with no components at all.
        if (s.Destination == TDestination::ColorTable) {
            if (AWord == "red")
                FRed = qBound(0, AParam, 255), FHasColor = true;
            else if (AWord == "green")
                FGreen = qBound(0, AParam, 255), FHasColor = true;
            else if (AWord == "blue")
                FBlue = qBound(0, AParam, 255), FHasColor = true;
            return;
        }
        if (AWord == "bin") {
            // binary data: passed over whole
            Flush();
            // Braces and backslashes among these bytes must not be taken for RTF. The blank after
            // the number is already passed, and a count beyond the end simply ends the loop in
            // Run.
            FPos += qMax(0, AParam);
            return;
        }
        if (AWord == "rtf" || AWord == "ansi")
            return;
        if (AWord == "ansicpg") {
            if (AParam > 0)
                FDocumentCodePage = "CP" + QByteArray::number(AParam);
            return;
        }
        if (AWord == "uc") {
            // Kept in the group's state, so a closing brace brings the former count back.
            s.UnicodeSkip = qMax(0, AParam);
            return;
        }
        if (AWord == "u") {
            if (s.Destination != TDestination::Text)
                return;
            int code = AParam;
            // The number is a signed 16-bit value, so codes above 32767 arrive negative: -3913 +
            // 65536 = 61623, which is U+F0B7.
            if (code < 0)
                code += 65536;
            if (code >= 0 && code <= 0xFFFF)
                AppendChar(QChar(static_cast<char16_t>(code)));
            FSkipCount = s.UnicodeSkip;
            return;
        }
        // a word inside the fallback characters of \u counts as one of them
        if (SkippingUnicodeFallback())
            return;
        if (AWord == "par") {
            if (s.Destination == TDestination::Text)
                Paragraph();
            return;
        }
        if (AWord == "line") {
            // A line break within the paragraph, so no new block is started.
            Special(QChar::LineSeparator);
            return;
        }
        if (AWord == "tab") {
            Special(QLatin1Char('\t'));
            return;
        }
        static const std::map<QByteArray, char16_t> specials = {
            {"emdash", 0x2014},  {"endash", 0x2013},    {"bullet", 0x2022},    {"lquote", 0x2018},
            {"rquote", 0x2019},  {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"emspace", 0x2003},
            {"enspace", 0x2002}, {"qmspace", 0x2005}};
        if (auto it = specials.find(AWord); it != specials.end()) {
            Special(QChar(it->second));
            return;
        }
        // character formatting applies from here on
        if (AWord == "b" || AWord == "i" || AWord == "strike" || AWord == "fs" || AWord == "cf" || AWord == "plain" ||
            AWord.startsWith("ul") || AWord == "f")
            Flush();
        // Text before the word has been flushed by now, so it keeps its old look. A change of font
        // needs that too, as it can change the code page of waiting bytes. Alignment words need no
        // flush, because alignment is applied to the whole paragraph when it ends. Words not named
        // here have no effect.
        if (AWord == "b")
            s.Bold = on;
        else if (AWord == "i")
            s.Italic = on;
        else if (AWord == "strike")
            s.StrikeOut = on;
        else if (AWord == "ulnone")
            s.Underline = false;
        else if (AWord == "ul" || AWord == "uld" || AWord == "uldb" || AWord == "ulw" || AWord == "uldash" ||
                 AWord == "ulwave" || AWord == "ulth")
            s.Underline = on;
        else if (AWord == "fs")
            s.FontSize = AHasParam && AParam > 0 ? AParam : 0;
        else if (AWord == "cf")
            s.Color = AParam;
        else if (AWord == "f")
            s.Font = AParam;
        else if (AWord == "plain") {
            // Resets the character formatting only; the alignment stays until \pard or another
            // alignment word.
            s.Bold = s.Italic = s.Underline = s.StrikeOut = false;
            s.FontSize = 0;
            s.Color = 0;
        } else if (AWord == "pard")
            s.Alignment = Qt::AlignLeft;
        else if (AWord == "ql")
            s.Alignment = Qt::AlignLeft;
        else if (AWord == "qr")
            s.Alignment = Qt::AlignRight;
        else if (AWord == "qc")
            s.Alignment = Qt::AlignHCenter;
        else if (AWord == "qj")
            s.Alignment = Qt::AlignJustify;
    }

    const QByteArray& FBytes;
    QTextCursor& FCursor;
    // The next byte to read; control words move it past themselves and their parameters.
    qsizetype FPos = 0;
    // The base state is at the bottom and stays there, so back() is valid throughout Run.
    std::vector<TRtfState> FStates;
    // Bytes wait here until their code page is needed; FPendingText behind it holds what is
    // decoded but not yet inserted.
    QByteArray FPendingBytes;
    QString FPendingText;
    QList<QColor> FColors;
    int FRed = 0, FGreen = 0, FBlue = 0;
    bool FHasColor = false;
    // The font entry being read; -1 between entries.
    int FFontNumber = -1;
    int FFontCharset = 0;
    std::map<int, QByteArray> FFontCodePages;
    QByteArray FDocumentCodePage;
    int FSkipCount = 0;
    // True while nothing has been added since the last paragraph break.
    bool FEndedWithPar = false;
    Qt::Alignment FFinalAlignment = Qt::AlignLeft;
    QTextBlock FFirstBlock;
};

// ---------------------------------------------------------------------------
// Writing

void AppendEscaped(QByteArray& AOut, const QString& AText)
{
    for (QChar ch : AText) {
        const char16_t c = ch.unicode();
        if (c == '\\' || c == '{' || c == '}') {
            AOut.append('\\');
            AOut.append(static_cast<char>(c));
        } else if (c == '\t') {
            // The blank ends the control word and is not shown.
            AOut.append("\\tab ");
        } else if (c == QChar::LineSeparator || c == '\n') {
            AOut.append("\\line ");
        } else if (c == 0x00A0) {
            AOut.append("\\~");
        } else if (c == QChar::ObjectReplacementCharacter) {
            // pictures and other objects are not written
        } else if (c < 0x20) {
            // control characters have no place in the text
        } else if (c < 0x80) {
            AOut.append(static_cast<char>(c));
        } else {
            AOut.append("\\u");
            AOut.append(QByteArray::number(static_cast<int16_t>(c)));
            AOut.append('?');
        }
    }
}

} // namespace

bool TqvRtf::IsRtf(const QByteArray& ABytes)
{
    // Leading white space is allowed, and Read trims in the same way, so the reader starts at the
    // opening brace.
    return ABytes.trimmed().startsWith("{\\rtf");
}

void TqvRtf::Read(const QByteArray& ABytes, QTextCursor& ACursor)
{
    // Checked before the cursor is used, so refused input inserts nothing.
    if (!IsRtf(ABytes))
        throw ERtfError(QStringLiteral("The text is not in Rich Text Format."));
    // A named variable, because the reader keeps only a reference to it.
    const QByteArray body = ABytes.trimmed();
    TRtfReader reader(body, ACursor);
    reader.Run();
}

QByteArray TqvRtf::Write(const QTextDocument& ADocument)
{
    // the colour table: automatic first, then each colour the text uses
    QList<QColor> colors;
    // The table has to stand before the text that refers to it, hence a pass of its own. Each
    // colour is taken once, in order of first use.
    for (QTextBlock block = ADocument.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.hasProperty(QTextFormat::ForegroundBrush)) {
                const QColor color = format.foreground().color();
                if (!colors.contains(color))
                    colors.append(color);
            }
        }

    QByteArray out("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil ");
    QString family = ADocument.defaultFont().family();
    // A semicolon in the name would end the font entry early.
    family.remove(QLatin1Char(';'));
    AppendEscaped(out, family.isEmpty() ? QStringLiteral("Sans Serif") : family);
    out.append(";}}\r\n");
    if (!colors.isEmpty()) {
        // The lone semicolon is the empty entry 0, the automatic colour, so the document's colours
        // start at 1.
        out.append("{\\colortbl ;");
        for (const QColor& color : colors)
            out.append("\\red" + QByteArray::number(color.red()) + "\\green" + QByteArray::number(color.green()) +
                       "\\blue" + QByteArray::number(color.blue()) + ";");
        out.append("}\r\n");
    }
    out.append("\\uc1");
    bool first = true;
    for (QTextBlock block = ADocument.begin(); block.isValid(); block = block.next()) {
        // \par is written between paragraphs and not after the last one, so the number of
        // paragraphs stays the same when the text is read back.
        if (!first)
            out.append("\\par\r\n");
        first = false;
        // Resets the alignment of the paragraph before. It also means left, which is why no word
        // is written for that below.
        out.append("\\pard");
        const Qt::Alignment alignment = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        if (alignment & Qt::AlignRight)
            out.append("\\qr");
        else if (alignment & Qt::AlignHCenter)
            out.append("\\qc");
        else if (alignment & Qt::AlignJustify)
            out.append("\\qj");
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            // Each run gets a group of its own, so its formatting ends with the brace and needs no
            // words to switch it off.
            out.append('{');
            const qsizetype start = out.size();
            if (format.fontWeight() >= QFont::DemiBold)
                out.append("\\b");
            if (format.fontItalic())
                out.append("\\i");
            if (format.fontUnderline())
                out.append("\\ul");
            if (format.fontStrikeOut())
                out.append("\\strike");
            // In half points, rounded to a whole number: 10.5 points becomes \fs21.
            if (format.hasProperty(QTextFormat::FontPointSize) && format.fontPointSize() > 0)
                out.append("\\fs" + QByteArray::number(std::lround(format.fontPointSize() * 2)));
            // The first pass took every colour under this same condition, so it is found here; the
            // 1 added skips the automatic entry.
            if (format.hasProperty(QTextFormat::ForegroundBrush))
                out.append("\\cf" + QByteArray::number(colors.indexOf(format.foreground().color()) + 1));
            // Only a control word takes up the blank. In a run without formatting it would show as
            // text, so "{\b Hello}" has one and "{Hello}" does not.
            if (out.size() > start)
                out.append(' '); // ends the last control word
            AppendEscaped(out, fragment.text());
            out.append('}');
        }
    }
    out.append("}\r\n");
    return out;
}
