#include "AbbrArithmetic.h"
#include "PinyinInitials.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>
#include <iconv.h>
#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <memory>
namespace {

constexpr int KInitials = KPinyinMarkNoReading | KPinyinKeepSingleBytes;
constexpr int KSyllables = KPinyinWholeSyllables | KPinyinMarkNoReading;

// Decodes double-byte GBK codes with glibc, as the program encodes them.
class TGbkDecoder {
public:
    TGbkDecoder() : FHandle(iconv_open("UTF-16LE", "GBK")) {}
    ~TGbkDecoder() { iconv_close(FHandle); }
    bool IsValid() const { return FHandle != reinterpret_cast<iconv_t>(-1); }

    // The character of a code; empty when GBK has none there.
    QString Decode(int ALead, int ATrail) const
    {
        iconv(FHandle, nullptr, nullptr, nullptr, nullptr);
        char in[2] = {static_cast<char>(ALead), static_cast<char>(ATrail)};
        char16_t out[4] = {};
        char* inPtr = in;
        size_t inLeft = sizeof(in);
        char* outPtr = reinterpret_cast<char*>(out);
        size_t outLeft = sizeof(out);
        if (iconv(FHandle, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0)
            return QString();
        return QString::fromUtf16(out, static_cast<qsizetype>((sizeof(out) - outLeft) / 2));
    }

private:
    iconv_t FHandle;
};

QString Hex(int ALead, int ATrail)
{
    return QStringLiteral("%1%2").arg(ALead, 2, 16, QLatin1Char('0')).arg(ATrail, 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

TEST(PinyinInitials, TextsGiveTheirInitialsOrSyllables)
{
    struct TCase {
        const char* Text;
        int Flags;
        const char* Expected;
    } cases[] = {
        // Chinese characters: initials, or whole syllables with bit 0.
        {"张三", KInitials, "zs"},
        {"张三abc", KInitials, "zsabc"},
        {"张", KSyllables, "zhang"},
        {"女", KSyllables, "nv"},
        {"女", KInitials, "n"},
        {"庄", KSyllables, "zhuang"},
        // Characters with several readings have the one a name search expects.
        {"单长行乐重解曾赵", KSyllables, "danzhanghanglezhongjiecengzhao"},
        // Single bytes: kept with bit 2, else letters and digits only.
        {"李 Smith-2", KInitials, "l Smith-2"},
        {"李 Smith-2", KPinyinMarkNoReading, "lSmith2"},
        {"€", KInitials, "€"},
        {"€", 0, ""},
        // GB2312 numbers: small Roman, numbered, parenthesised, circled,
        // parenthesised ideographic and Roman numerals.
        {"ⅰⅹ⒈⒛⑴⒇①⑩㈠㈩ⅠⅫ", 0, "110120120110110112"},
        // Greek capitals and small letters.
        {"ΑΒΓΘΞΦΧΨΩ", 0, "abgthxphkhpso"},
        {"αβηθμπσω", 0, "abethmpso"},
        // Full-width ASCII: its character, under the rule of single bytes.
        {"ＡＢｚ１！", KInitials, "ABz1!"},
        {"ＡＢｚ１！", KPinyinMarkNoReading, "ABz1"},
        // No reading: "?" with bit 1, nothing without.
        {"〇", KInitials, "?"},
        {"〇", KPinyinKeepSingleBytes, ""},
        {"é", KInitials, "?"},  // pinyin letters of GB2312
        {"︵", KInitials, "?"}, // the Greek row beyond the letters
        {"呵︵呵", 0, "hh"},
        // Characters GBK cannot hold are the single byte "?".
        {"한😀", KInitials, "??"},
        {"한😀", KPinyinMarkNoReading, ""},
        // Blanks and control characters at the ends go.
        {"  张\t三 \r\n", KInitials, "z\ts"},
        {"", KInitials, ""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(GetPinyinInitials(QString::fromUtf8(c.Text), c.Flags), QString::fromUtf8(c.Expected))
            << c.Text << " flags " << c.Flags;
}

TEST(PinyinInitials, NegativeFlagsGiveNothing)
{
    EXPECT_EQ(GetPinyinInitials(QStringLiteral("张三abc"), -1), QString());
    EXPECT_EQ(GetPinyinInitials(QStringLiteral("张三abc"), -8), QString());
}

TEST(PinyinInitials, TheChineseAbbreviationMarksUnreadableCharactersAndKeepsSingleBytes)
{
    TChineseAbbrArithmetic abbr;
    EXPECT_EQ(abbr.GetAbbrArithmeticGUID(), TGUID(QStringLiteral("{9FBBC9F2-6363-48AF-AFF7-D62C7B026CAB}")));
    EXPECT_EQ(abbr.GetAbbr(QStringLiteral("张三")), QStringLiteral("zs"));
    EXPECT_EQ(abbr.GetAbbr(QStringLiteral("张三abc")), QStringLiteral("zsabc"));
    EXPECT_EQ(abbr.GetAbbr(QStringLiteral("〇")), QStringLiteral("?"));
    EXPECT_EQ(abbr.GetAbbr(QStringLiteral("王 Li-3")), QStringLiteral("w Li-3"));
}

TEST(PinyinInitials, EveryGb2312CharacterHasAReading)
{
    TGbkDecoder gbk;
    ASSERT_TRUE(gbk.IsValid());
    const QRegularExpression syllable(QStringLiteral("^[a-z]{1,6}$"));
    int characters = 0;
    for (int lead = 0xB0; lead <= 0xF7; ++lead)
        for (int trail = 0xA1; trail <= 0xFE; ++trail) {
            if (lead == 0xD7 && trail >= 0xFA) // unassigned in GB2312
                continue;
            const QString text = gbk.Decode(lead, trail);
            ASSERT_EQ(text.size(), 1) << Hex(lead, trail).toStdString();
            ++characters;
            EXPECT_TRUE(syllable.match(GetPinyinInitials(text, KSyllables)).hasMatch())
                << Hex(lead, trail).toStdString() << " " << text.toStdString();
        }
    EXPECT_EQ(characters, 6763);
}

// ICU's Han to Latin transliteration is a second, independent source of
// Mandarin readings: every reading of the table (toneless, "v" written "u")
// must be ICU's, except where the table keeps the reading a name search
// expects (行 hang, ICU xing) or ICU reads a character otherwise (呒 fu; the
// Han database reads it wu).
TEST(PinyinInitials, ReadingsAgreeWithIcu)
{
    TGbkDecoder gbk;
    ASSERT_TRUE(gbk.IsValid());
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> toLatin(
        icu::Transliterator::createInstance("Han-Latin; Latin-ASCII; Lower", UTRANS_FORWARD, status));
    ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);

    QSet<QString> differing;
    int compared = 0;
    for (int lead = 0x81; lead <= 0xFE; ++lead)
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            const QString text = gbk.Decode(lead, trail);
            // Ideographs only (the Greek and full-width rows are letters of
            // their own scripts).
            if (text.size() != 1 || text[0].category() != QChar::Letter_Other)
                continue;
            QString mine = GetPinyinInitials(text, KPinyinWholeSyllables);
            if (mine.isEmpty())
                continue;
            mine.replace(QLatin1Char('v'), QLatin1Char('u'));
            icu::UnicodeString latin(reinterpret_cast<const UChar*>(text.utf16()), static_cast<int32_t>(text.size()));
            toLatin->transliterate(latin);
            const QString icu =
                QString::fromUtf16(reinterpret_cast<const char16_t*>(latin.getBuffer()), latin.length());
            ++compared;
            if (icu != mine)
                differing.insert(text + QLatin1Char(' ') + mine + QLatin1Char(' ') + icu);
        }
    EXPECT_EQ(differing, (QSet<QString>{QStringLiteral("行 hang xing"), QStringLiteral("呒 wu fu")}));
    // Every ideograph of GBK's double-byte codes but 30 rare ones has a reading.
    EXPECT_EQ(compared, 20893);
}
