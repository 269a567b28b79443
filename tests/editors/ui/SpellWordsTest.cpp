// The words the spell checker walks: the same as the pieces with a letter
// that a boundary finder over the whole text gives, from any position. The
// memory of the words a check found correct: the same answers as a set.

#include "qvSpellWords.h"

#include <QList>
#include <QPair>
#include <QRandomGenerator>
#include <QSet>
#include <QTextBoundaryFinder>

#include <gtest/gtest.h>

namespace {

using TWords = QList<QPair<qsizetype, qsizetype>>;

bool HasLetter(QStringView AText)
{
    for (const QChar c : AText)
        if (c.isLetter())
            return true;
    return false;
}

// What a finder over the whole text gives.
TWords FinderWords(const QString& AText, qsizetype AFrom, qsizetype ABefore)
{
    TWords words;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, AText);
    finder.setPosition(AFrom);
    if (!finder.isAtBoundary())
        finder.toNextBoundary();
    for (;;) {
        const qsizetype start = finder.position();
        if (start < 0 || start >= ABefore)
            break;
        const qsizetype end = finder.toNextBoundary();
        if (end < 0)
            break;
        if (HasLetter(QStringView(AText).mid(start, end - start)))
            words.append({start, end});
    }
    return words;
}

TWords SpellWords(TSpellWords& AWords, qsizetype AFrom, qsizetype ABefore)
{
    TWords words;
    qsizetype start = 0;
    qsizetype end = 0;
    for (qsizetype from = AFrom; AWords.NextWord(from, ABefore, start, end); from = end)
        words.append({start, end});
    return words;
}

} // namespace

TEST(SpellWordsTest, TextsOfEveryKindSplitAsTheBoundaryFinderSplitsThem)
{
    const QStringList texts = {
        QString(),
        QStringLiteral("Plain words, and more. Next sentence!"),
        QStringLiteral("don't e.g. end.Next a:b a..b a.'b 'quoted' x.y."),
        QStringLiteral("a1b 12,5 3.14 x_y __init__ v2.0 A-B"),
        QStringLiteral("l'\u00e9t\u00e9 caf\u00e9 na\u00efve \u4e2d\u6587 don\u2019t"),
        QStringLiteral("one\ntwo\r\nthree\u2029four\u2028five\u000bsix\u000cseven\u0085eight"),
        QStringLiteral("soft\u00adhyphen zero\u200bwidth mail@example.com http://x.org/a_b"),
        QStringLiteral("\n\nlead and trail\n\n"),
    };
    for (const QString& text : texts) {
        TSpellWords words(text);
        for (qsizetype from = 0; from <= text.size(); ++from)
            EXPECT_EQ(SpellWords(words, from, text.size()), FinderWords(text, from, text.size()))
                << text.toStdString() << " from " << from;
        TSpellWords fresh(text);
        EXPECT_EQ(SpellWords(fresh, 0, text.size() / 2), FinderWords(text, 0, text.size() / 2)) << text.toStdString();
    }
}

TEST(SpellWordsTest, RandomTextsSplitAsTheBoundaryFinderSplitsThem)
{
    // letters, every ASCII mark, digits, letters of other scripts, marks that
    // join, and line ends
    QString alphabet = QStringLiteral("aaaaabcdeeeeeXYZ      ");
    for (char16_t c = 0x21; c < 0x7F; ++c)
        if (!QChar(c).isLetter())
            alphabet += QChar(c);
    alphabet += QStringLiteral("\u00e9\u00df\u4e2d\u05d0\u0301\u00ad\u200d\u2019\n\r\u2029\u2028\t");
    // and the letters, blanks and punctuation of plain prose alone
    const QString prose = QStringLiteral("aaaaabcdeeeeeXYZ      ...,,''::!?;-\"()\n\u2029");
    QRandomGenerator random(20261216);
    for (int round = 0; round < 4000; ++round) {
        const QString& from = round % 2 == 0 ? alphabet : prose;
        QString text;
        const int length = random.bounded(1, 40);
        for (int i = 0; i < length; ++i)
            text += from.at(random.bounded(static_cast<int>(from.size())));
        const qsizetype start = random.bounded(static_cast<int>(text.size()) + 1);
        TSpellWords words(text);
        ASSERT_EQ(SpellWords(words, 0, text.size()), FinderWords(text, 0, text.size())) << text.toStdString();
        ASSERT_EQ(SpellWords(words, start, text.size()), FinderWords(text, start, text.size()))
            << text.toStdString() << " from " << start;
    }
}

TEST(SpellKnownWordsTest, KnowsTheWordsItWasGivenAndNoOthersAsItGrowsAndIsReset)
{
    // short words of a few characters (a pair of surrogates among them), so
    // that many share their starts, their lengths or their places in the table
    const QString alphabet = QStringLiteral("ab'\u00e9\U0001F600");
    QRandomGenerator random(20261216);
    TSpellKnownWords known; // used before any reset: it starts empty
    QSet<QString> expected;
    for (const qsizetype room : {qsizetype(100000), qsizetype(10), qsizetype(0)}) {
        int wrong = 0;
        for (int i = 0; i < 6000; ++i) {
            QString word;
            const int length = random.bounded(1, 11);
            for (int c = 0; c < length; ++c)
                word += alphabet.at(random.bounded(static_cast<int>(alphabet.size())));
            wrong += known.Contains(word) != expected.contains(word);
            if (random.bounded(2) == 0) {
                known.Insert(word);
                expected.insert(word);
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(known.Count(), expected.size());
        for (const QString& word : std::as_const(expected))
            wrong += !known.Contains(word);
        EXPECT_EQ(wrong, 0);
        // a larger room, then much smaller ones: nothing is known after it
        known.Reset(room);
        EXPECT_EQ(known.Count(), 0);
        for (const QString& word : std::as_const(expected))
            wrong += known.Contains(word);
        EXPECT_EQ(wrong, 0);
        expected.clear();
    }
    known.Insert(QString());
    EXPECT_FALSE(known.Contains(QString()));
    EXPECT_EQ(known.Count(), 0);
}
