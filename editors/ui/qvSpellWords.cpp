/*
 * Splits a text into the words to check and remembers, in a hash table, words already found
 * correct. NextWord goes paragraph by paragraph: EnterParagraph finds the bounds around a position
 * and decides whether the ASCII scan or a QTextBoundaryFinder splits it, and both answers stay in
 * force until a position outside those bounds is asked for. TSpellKnownWords stands apart from
 * this: Look hashes a word and finds its slot, and Insert uses that place to store the word
 * without a second search unless the table has to grow.
 */
#include "qvSpellWords.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace {

// Ends a paragraph: every word boundary rule breaks before and after these.
constexpr bool IsLineEnd(char16_t AChar)
{
    return AChar == u'\n' || AChar == u'\r' || AChar == 0x0B || AChar == 0x0C || AChar == 0x85 || AChar == 0x2028 ||
           AChar == 0x2029;
}

constexpr bool IsAsciiLetter(char16_t AChar)
{
    return (AChar >= u'a' && AChar <= u'z') || (AChar >= u'A' && AChar <= u'Z');
}

// Joins two letters into one word when it stands between them ("don't").
constexpr bool IsJoiner(char16_t AChar)
{
    return AChar == u'\'';
}

// Never joins anything to a letter.
constexpr bool IsSeparator(char16_t AChar)
{
    // Digits and the underscore are not listed, since Unicode's rules join them to letters ("mp3"
    // is one word). A paragraph that holds one goes to the boundary finder.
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

// The quick scan's classes of the ASCII characters, looked up.
enum : quint8 { PlainChar = 1, LineEndChar = 2 };
// Filled at compile time from the tests above, so one lookup answers both questions. The line ends
// from 0x85 up lie outside the table and still need IsLineEnd.
constexpr std::array<quint8, 128> AsciiClasses = [] {
    std::array<quint8, 128> classes{};
    for (char16_t c = 0; c < 128; ++c)
        classes[c] = static_cast<quint8>((IsAsciiLetter(c) || IsJoiner(c) || IsSeparator(c) ? PlainChar : 0) |
                                         (IsLineEnd(c) ? LineEndChar : 0));
    return classes;
}();

// A character the quick scan splits at as the boundary finder would.
bool IsPlain(char16_t AChar)
{
    return AChar < 128 && (AsciiClasses[AChar] & PlainChar) != 0;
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
    // Still in the current paragraph, so its finder is kept. FParagraphEnd starts at -1, which
    // makes the first call fail this test.
    if (APosition >= FParagraphStart && APosition < FParagraphEnd)
        return;
    const char16_t* text = reinterpret_cast<const char16_t*>(FText.constData());
    qsizetype start = APosition;
    while (start > 0 && !IsLineEnd(text[start - 1]))
        --start;
    qsizetype end = APosition;
    bool plain = true;
    for (const qsizetype size = FText.size(); end < size; ++end) {
        const char16_t c = text[end];
        if (c < 128) {
            const quint8 kind = AsciiClasses[c];
            if ((kind & LineEndChar) != 0)
                break;
            // Once false it stays false, but the loop runs on because the paragraph's end is still
            // needed.
            plain &= (kind & PlainChar) != 0;
        } else {
            if (IsLineEnd(c))
                break;
            plain = false;
        }
    }
    // The walk back to the start looked for line ends alone, so the characters before APosition
    // are classed here.
    for (qsizetype i = start; plain && i < APosition; ++i)
        plain = IsPlain(text[i]);
    FParagraphStart = start;
    FParagraphEnd = end;
    FPlain = plain;
    // A finder made from a pointer does not copy the characters: FText must stay unchanged while
    // it lives. Its positions count from the paragraph's start, not the text's.
    FFinder.reset();
    if (!plain)
        FFinder =
            std::make_unique<QTextBoundaryFinder>(QTextBoundaryFinder::Word, FText.constData() + start, end - start);
}

// Works within the current paragraph, which must be plain, and gives bounds counted from the start
// of the text.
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
    // This passes over joiners too, so an opening apostrophe is left out of the word.
    while (at < last && !IsAsciiLetter(text[at]))
        ++at;
    if (at >= last)
        return false;
    AStart = at;
    ++at;
    // after a letter: the word runs on over letters, and over a joiner
    // between two letters
    for (;;) {
        // An apostrophe is taken only together with the letter after it: "dogs'" ends after its
        // "s", while "rock'n'roll" is one word.
        if (at < last && IsAsciiLetter(text[at]))
            ++at;
        else if (at + 1 < last && IsJoiner(text[at]) && IsAsciiLetter(text[at + 1]))
            at += 2;
        else
            break;
    }
    AEnd = at;
    return true;
}

bool TSpellWords::NextFoundWord(qsizetype AFrom, qsizetype& AStart, qsizetype& AEnd)
{
    QTextBoundaryFinder& finder = *FFinder;
    finder.setPosition(AFrom - FParagraphStart);
    // A start inside a piece moves on to the piece's end, as the plain scan does with the rest of
    // a word.
    if (!finder.isAtBoundary())
        finder.toNextBoundary();
    const qsizetype length = FParagraphEnd - FParagraphStart;
    for (;;) {
        const qsizetype start = finder.position();
        // The finder's position is -1 once it has run off the end.
        if (start < 0 || start >= length)
            return false;
        const qsizetype end = finder.toNextBoundary();
        if (end < 0)
            return false;
        // Pieces between boundaries include blanks, punctuation and bare numbers; those without a
        // letter are passed over.
        if (HasLetter(QStringView(FText).mid(FParagraphStart + start, end - start))) {
            AStart = FParagraphStart + start;
            AEnd = FParagraphStart + end;
            return true;
        }
    }
}

bool TSpellWords::NextWord(qsizetype AFrom, qsizetype ABefore, qsizetype& AStart, qsizetype& AEnd)
{
    // Clamping to the text's size keeps the reads at "at" within the text, however large ABefore
    // is.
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
            // Words come in ascending order, so later ones would start past the limit as well.
            if (start >= before)
                return false;
            AStart = start;
            AEnd = end;
            return true;
        }
        // The paragraph has no further word. Its end is a line end, stepped over above, or the end
        // of the text; either way it lies beyond "at", so the loop moves forward.
        at = FParagraphEnd;
    }
    return false;
}

// ---- TSpellKnownWords

quint32 TSpellKnownWords::HashOf(QStringView AWord)
{
    // four characters at a time, then the rest; mixed as splitmix64 mixes
    const char16_t* at = AWord.utf16();
    size_t left = static_cast<size_t>(AWord.size());
    // The length is mixed in because the last chunk is filled up with zeros; without it, words
    // differing only in trailing null characters could hash alike.
    quint64 hash = 0x9E3779B97F4A7C15ull ^ left;
    for (; left >= 4; left -= 4, at += 4) {
        quint64 chunk;
        // Copied because a word may start at an address not aligned for a 64-bit read.
        std::memcpy(&chunk, at, sizeof(chunk));
        hash = (hash ^ chunk) * 0xBF58476D1CE4E5B9ull;
        hash ^= hash >> 31;
    }
    quint64 chunk = 0;
    // A word of six characters has four in the loop above and two here, in the low 32 bits.
    for (size_t i = 0; i < left; ++i)
        chunk |= quint64(at[i]) << (16 * i);
    hash = (hash ^ chunk) * 0x94D049BB133111EBull;
    hash ^= hash >> 29;
    hash *= 0xBF58476D1CE4E5B9ull;
    hash ^= hash >> 32;
    return static_cast<quint32>(hash);
}

namespace {

// A slot: the hash's top bits, then the word's number plus one.
constexpr int NumberBits = 20;
// 20 bits number the words, up to 1,048,575 with zero kept for a free slot, which leaves 12 bits
// for the hash.
constexpr quint32 NumberMask = (quint32(1) << NumberBits) - 1;

} // namespace

// The table must have a power of two slots and at least one free, or the search for a missing word
// would never end; Insert's limit of three quarters sees to that.
size_t TSpellKnownWords::Find(QStringView AWord, quint32 AHash) const
{
    const size_t mask = FSlots.size() - 1;
    const quint32 tag = AHash >> NumberBits;
    const auto length = static_cast<quint32>(AWord.size());
    for (size_t i = AHash & mask;; i = (i + 1) & mask) {
        const quint32 slot = FSlots[i];
        if (slot == 0)
            return i;
        // The 12 bits kept in the slot turn down most other words without a look at FWords or
        // FChars.
        if (slot >> NumberBits != tag)
            continue;
        const TWord& word = FWords[(slot & NumberMask) - 1];
        // Different words can share those bits, so the characters decide.
        if (word.Length == length &&
            std::memcmp(FChars.data() + word.Offset, AWord.utf16(), length * sizeof(char16_t)) == 0)
            return i;
    }
}

// ASize must be a power of two and larger than the number of words. Slots hold just a part of each
// hash, so the hashes are computed anew from the stored characters. The words are all different,
// so the first free slot will do without comparing.
void TSpellKnownWords::Rehash(size_t ASize)
{
    std::vector<quint32>(ASize).swap(FSlots);
    const size_t mask = ASize - 1;
    for (size_t number = 0; number < FWords.size(); ++number) {
        const TWord& word = FWords[number];
        const quint32 hash = HashOf(QStringView(FChars.data() + word.Offset, word.Length));
        size_t i = hash & mask;
        while (FSlots[i] != 0)
            i = (i + 1) & mask;
        FSlots[i] = (hash >> NumberBits << NumberBits) | static_cast<quint32>(number + 1);
    }
}

void TSpellKnownWords::Reset(qsizetype AWords)
{
    size_t size = 16;
    // Finds the smallest power of two that AWords fills to three quarters at most: 100 words get
    // 256 slots, as 128 would take only 96.
    while (size * 3 < static_cast<size_t>(qMax<qsizetype>(AWords, 0)) * 4)
        size *= 2;
    // the room of an earlier, much longer text is given back
    if (FSlots.size() < size || FSlots.size() > size * 4)
        std::vector<quint32>(size).swap(FSlots);
    else if (!FWords.empty())
        std::fill(FSlots.begin(), FSlots.end(), 0);
    if (FWords.capacity() > size * 4) {
        std::vector<TWord>().swap(FWords);
        std::vector<char16_t>().swap(FChars);
    }
    // Clearing keeps the capacity, so the next check can fill the same room.
    FWords.clear();
    FChars.clear();
}

TSpellKnownWords::TPlace TSpellKnownWords::Look(QStringView AWord) const
{
    TPlace place;
    if (AWord.isEmpty() || static_cast<size_t>(AWord.size()) > std::numeric_limits<quint32>::max())
        return place;
    place.Hash = HashOf(AWord);
    // Before the first Reset or Insert there is no table to search. The hash is set all the same:
    // Insert then makes the table and finds the slot from it.
    if (FSlots.empty())
        return place;
    place.Slot = Find(AWord, place.Hash);
    place.Known = FSlots[place.Slot] != 0;
    return place;
}

void TSpellKnownWords::Insert(QStringView AWord, const TPlace& APlace)
{
    // Beyond these limits the word is simply not remembered: its number would not fit the slot's
    // 20 bits, or its offset 32 bits.
    if (APlace.Known || AWord.isEmpty() || FWords.size() >= NumberMask ||
        FChars.size() + static_cast<size_t>(AWord.size()) > std::numeric_limits<quint32>::max())
        return;
    size_t slot = APlace.Slot;
    // With 16 slots the twelfth word still fits (48 against 48); the thirteenth doubles the table
    // to 32 first.
    if ((FWords.size() + 1) * 4 > FSlots.size() * 3) {
        Rehash(qMax<size_t>(16, FSlots.size() * 2));
        // Rehash moved the words, so the slot Look found no longer counts; the hash still does.
        slot = Find(AWord, APlace.Hash);
    }
    FWords.push_back(TWord{static_cast<quint32>(FChars.size()), static_cast<quint32>(AWord.size())});
    // AWord must not point into FChars itself, as growing the vector can move its characters.
    FChars.insert(FChars.end(), AWord.utf16(), AWord.utf16() + AWord.size());
    // The word is already in FWords, so the size is its number plus one, as Find expects.
    FSlots[slot] = (APlace.Hash >> NumberBits << NumberBits) | static_cast<quint32>(FWords.size());
}
