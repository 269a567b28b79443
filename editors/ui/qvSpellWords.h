#pragma once

// The words of a text as the spell checker walks them: the pieces between
// word boundaries (Unicode's default word boundaries, as QTextBoundaryFinder
// finds them) that hold a letter. A paragraph of ASCII letters, blanks and
// common punctuation is split by a quick scan that gives the same pieces; any
// other paragraph by a boundary finder made for that paragraph alone (no
// word runs across a line end or paragraph end). And the memory of the words
// a check has found correct.

#include <QString>
#include <QTextBoundaryFinder>

#include <memory>
#include <vector>

class TSpellWords {
public:
    explicit TSpellWords(const QString& AText = QString());
    TSpellWords(const TSpellWords&) = delete;
    TSpellWords& operator=(const TSpellWords&) = delete;

    const QString& Text() const { return FText; }
    // The first word that starts at a boundary at or after AFrom and before
    // ABefore (it may end after ABefore): true with its bounds.
    bool NextWord(qsizetype AFrom, qsizetype ABefore, qsizetype& AStart, qsizetype& AEnd);

private:
    // Makes the paragraph around APosition (not a line end) the current one.
    void EnterParagraph(qsizetype APosition);
    bool NextPlainWord(qsizetype AFrom, qsizetype& AStart, qsizetype& AEnd) const;
    bool NextFoundWord(qsizetype AFrom, qsizetype& AStart, qsizetype& AEnd);

    QString FText;
    qsizetype FParagraphStart = 0;
    qsizetype FParagraphEnd = -1;
    bool FPlain = false;
    // the finder of the current paragraph when it is not plain
    std::unique_ptr<QTextBoundaryFinder> FFinder;
};

// The words a check has found correct, so that the engine is not asked about
// a word twice. The words are copied into one buffer of characters; the
// table that finds them is an open-addressing one of 32-bit slots (a part of
// the word's hash and the word's number), small enough for the processor's
// cache at the size of a long text. The room is kept from one check to the
// next.
class TSpellKnownWords {
public:
    // Where a word is, or would go.
    struct TPlace {
        quint32 Hash = 0;
        size_t Slot = 0;
        bool Known = false;
    };

    // Forgets every word, with room for about AWords words.
    void Reset(qsizetype AWords);
    TPlace Look(QStringView AWord) const;
    bool Contains(QStringView AWord) const { return Look(AWord).Known; }
    // Remembers the word (an empty word is never known; past a million words
    // no more are remembered); APlace is where Look found it, with no word
    // remembered since.
    void Insert(QStringView AWord, const TPlace& APlace);
    void Insert(QStringView AWord) { Insert(AWord, Look(AWord)); }
    qsizetype Count() const { return static_cast<qsizetype>(FWords.size()); }

private:
    struct TWord {
        quint32 Offset = 0;
        quint32 Length = 0;
    };
    static quint32 HashOf(QStringView AWord);
    // The slot that holds the word, else the free slot where it would go.
    size_t Find(QStringView AWord, quint32 AHash) const;
    void Rehash(size_t ASize);

    // 0: free; else the hash's top bits over the word's number plus one
    std::vector<quint32> FSlots; // a power of two of them, at most three quarters used
    std::vector<TWord> FWords;
    std::vector<char16_t> FChars;
};
