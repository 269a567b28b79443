#include "qvSpellWords.h"

namespace {

// Ends a paragraph: every word boundary rule breaks before and after these.
bool IsLineEnd(char16_t AChar)
{
    return AChar == u'\n' || AChar == u'\r' || AChar == 0x0B || AChar == 0x0C || AChar == 0x85 || AChar == 0x2028 ||
           AChar == 0x2029;
}

bool IsAsciiLetter(char16_t AChar)
{
    return (AChar >= u'a' && AChar <= u'z') || (AChar >= u'A' && AChar <= u'Z');
}

// Joins two letters into one word when it stands between them ("don't").
bool IsJoiner(char16_t AChar)
{
    return AChar == u'\'';
}

// Never joins anything to a letter.
bool IsSeparator(char16_t AChar)
{
    switch (AChar) {
    case u' ':
    case u'\t':
    case u'!':
    case u'"':
    case u'(':
    case u')':
    case u',':
    case u';':
    case u'?':
    case u'.':
    case u':':
    case u'-':
    case u'/':
    case u'&':
    case u'*':
    case u'[':
    case u']':
    case u'{':
    case u'}':
    case u'<':
    case u'>':
    case u'=':
    case u'+':
    case u'%':
    case u'#':
    case u'$':
    case u'@':
        return true;
    default:
        return false;
    }
}

bool HasLetter(QStringView AText)
{
    for (const QChar c : AText)
        if (c.isLetter())
            return true;
    return false;
}

} // namespace

TSpellWords::TSpellWords(const QString& AText) : FText(AText) {}

void TSpellWords::EnterParagraph(qsizetype APosition)
{
    if (APosition >= FParagraphStart && APosition < FParagraphEnd)
        return;
    const char16_t* text = reinterpret_cast<const char16_t*>(FText.constData());
    qsizetype start = APosition;
    while (start > 0 && !IsLineEnd(text[start - 1]))
        --start;
    qsizetype end = APosition;
    bool plain = true;
    while (end < FText.size() && !IsLineEnd(text[end])) {
        plain = plain && (IsAsciiLetter(text[end]) || IsJoiner(text[end]) || IsSeparator(text[end]));
        ++end;
    }
    for (qsizetype i = start; plain && i < APosition; ++i)
        plain = IsAsciiLetter(text[i]) || IsJoiner(text[i]) || IsSeparator(text[i]);
    FParagraphStart = start;
    FParagraphEnd = end;
    FPlain = plain;
    FFinder.reset();
    if (!plain)
        FFinder =
            std::make_unique<QTextBoundaryFinder>(QTextBoundaryFinder::Word, FText.constData() + start, end - start);
}

bool TSpellWords::NextPlainWord(qsizetype AFrom, qsizetype& AStart, qsizetype& AEnd) const
{
    const char16_t* text = reinterpret_cast<const char16_t*>(FText.constData());
    const qsizetype first = FParagraphStart;
    const qsizetype last = FParagraphEnd;
    auto letterAt = [&](qsizetype AAt) { return AAt >= first && AAt < last && IsAsciiLetter(text[AAt]); };
    // Letters join letters, and a joiner between two letters joins them.
    auto joined = [&](qsizetype AAt) {
        if (AAt <= first || AAt >= last)
            return false;
        if (letterAt(AAt - 1) && letterAt(AAt))
            return true;
        if (IsJoiner(text[AAt - 1]) && letterAt(AAt) && letterAt(AAt - 2))
            return true;
        return letterAt(AAt - 1) && IsJoiner(text[AAt]) && letterAt(AAt + 1);
    };
    qsizetype at = AFrom;
    // inside a word: its rest is no word of its own
    while (at < last && joined(at))
        ++at;
    while (at < last && !IsAsciiLetter(text[at]))
        ++at;
    if (at >= last)
        return false;
    AStart = at;
    ++at;
    while (at < last && joined(at))
        ++at;
    AEnd = at;
    return true;
}

bool TSpellWords::NextFoundWord(qsizetype AFrom, qsizetype& AStart, qsizetype& AEnd)
{
    QTextBoundaryFinder& finder = *FFinder;
    finder.setPosition(AFrom - FParagraphStart);
    if (!finder.isAtBoundary())
        finder.toNextBoundary();
    const qsizetype length = FParagraphEnd - FParagraphStart;
    for (;;) {
        const qsizetype start = finder.position();
        if (start < 0 || start >= length)
            return false;
        const qsizetype end = finder.toNextBoundary();
        if (end < 0)
            return false;
        if (HasLetter(QStringView(FText).mid(FParagraphStart + start, end - start))) {
            AStart = FParagraphStart + start;
            AEnd = FParagraphStart + end;
            return true;
        }
    }
}

bool TSpellWords::NextWord(qsizetype AFrom, qsizetype ABefore, qsizetype& AStart, qsizetype& AEnd)
{
    const qsizetype before = qMin(ABefore, FText.size());
    qsizetype at = qMax<qsizetype>(AFrom, 0);
    while (at < before) {
        if (IsLineEnd(FText.at(at).unicode())) {
            ++at;
            continue;
        }
        EnterParagraph(at);
        qsizetype start = 0;
        qsizetype end = 0;
        if (FPlain ? NextPlainWord(at, start, end) : NextFoundWord(at, start, end)) {
            if (start >= before)
                return false;
            AStart = start;
            AEnd = end;
            return true;
        }
        at = FParagraphEnd;
    }
    return false;
}
