#pragma once

// The words of a text as the spell checker walks them: the pieces between
// word boundaries (Unicode's default word boundaries, as QTextBoundaryFinder
// finds them) that hold a letter. A paragraph of ASCII letters, blanks and
// common punctuation is split by a quick scan that gives the same pieces; any
// other paragraph by a boundary finder made for that paragraph alone (no
// word runs across a line end or paragraph end).

#include <QString>
#include <QTextBoundaryFinder>

#include <memory>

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
