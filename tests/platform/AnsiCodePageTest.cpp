/*
 * Exercises the conversion between QString and 8-bit text through one code page that the whole
 * program shares. SetName switches that page, and Encode, Decode, IsMultiByte and IsLeadByte then
 * follow it, so a test must set the page before it relies on them. EncodeAs and DecodeAs take a
 * page by name for a single call and must leave the shared one as it was. DecodeText picks the
 * encoding from the bytes themselves and falls back on the shared page.
 */
#include "AnsiCodePage.h"
#include "Exception.h"

#include <gtest/gtest.h>

namespace {

// Restores windows-1252 after a test changed the code page.
struct TCodePageGuard {
    // Being a destructor, this also runs when a test ends early. Tests that compare against
    // windows-1252 without setting it first depend on it.
    ~TCodePageGuard() { TAnsiCodePage::SetName("WINDOWS-1252"); }
};

} // namespace

TEST(AnsiCodePage, Windows1252RoundTrip)
{
    TCodePageGuard guard;
    TAnsiCodePage::SetName("WINDOWS-1252");
    const QString text = QStringLiteral("Grüße €5 – “quoted”");
    QByteArray bytes = TAnsiCodePage::Encode(text);
    // The literal is split after \xDF and \x80 because a hex escape takes in every hex digit that
    // follows, so the "e" and the "5" would become part of it.
    EXPECT_EQ(bytes, QByteArray("Gr\xFC\xDF"
                                "e \x80"
                                "5 \x96 \x93quoted\x94"));
    EXPECT_EQ(TAnsiCodePage::Decode(bytes), text);
}

TEST(AnsiCodePage, UnencodableCharactersBecomeQuestionMarks)
{
    TCodePageGuard guard;
    TAnsiCodePage::SetName("WINDOWS-1252");
    EXPECT_EQ(TAnsiCodePage::Encode(QStringLiteral("a日b")), QByteArray("a?b"));
    // A character outside the basic plane is one "?", not two.
    EXPECT_EQ(TAnsiCodePage::Encode(QString::fromUtf8("x\xF0\x9F\x98\x80y")), QByteArray("x?y"));
}

TEST(AnsiCodePage, UndefinedBytesMapLikeWindows)
{
    TCodePageGuard guard;
    TAnsiCodePage::SetName("WINDOWS-1252");
    // Windows-1252 assigns no character to 0x81; it must come through as U+0081, not as "?".
    EXPECT_EQ(TAnsiCodePage::Decode(QByteArray("a\x81z")),
              QString(QStringLiteral("a") + QChar(0x81) + QStringLiteral("z")));
}

TEST(AnsiCodePage, DoubleByteCodePages)
{
    TCodePageGuard guard;
    TAnsiCodePage::SetName("CP936");
    EXPECT_TRUE(TAnsiCodePage::IsMultiByte());
    QByteArray bytes = TAnsiCodePage::Encode(QStringLiteral("中文"));
    EXPECT_EQ(bytes.size(), 4);
    // Plain char may be signed, which would make a byte from 0x80 up negative; the cast keeps it
    // in 128 to 255.
    EXPECT_TRUE(TAnsiCodePage::IsLeadByte(static_cast<unsigned char>(bytes[0])));
    EXPECT_FALSE(TAnsiCodePage::IsLeadByte('a'));
    EXPECT_EQ(TAnsiCodePage::Decode(bytes), QStringLiteral("中文"));
}

TEST(AnsiCodePage, UnknownNameRaisesAndKeepsTheOldOne)
{
    TCodePageGuard guard;
    EXPECT_THROW(TAnsiCodePage::SetName("NO-SUCH-CODEPAGE"), EArgumentException);
    EXPECT_EQ(TAnsiCodePage::Name(), QByteArray("WINDOWS-1252"));
}

TEST(AnsiCodePage, EncodingIntoANamedCodePageLeavesTheProgramsOwnAlone)
{
    TCodePageGuard guard;
    TAnsiCodePage::SetName("WINDOWS-1252");
    EXPECT_EQ(TAnsiCodePage::EncodeAs(QStringLiteral("张三 a"), "GBK"), QByteArray("\xD5\xC5\xC8\xFD a"));
    // Neither the emoji, four bytes in UTF-8, nor the Hangul syllable after it exists in GBK, so
    // each gives one "?".
    EXPECT_EQ(TAnsiCodePage::EncodeAs(QString::fromUtf8("x\xF0\x9F\x98\x80\xED\x95\x9C"), "GBK"), QByteArray("x??"));
    EXPECT_EQ(TAnsiCodePage::EncodeAs(QString(), "GBK"), QByteArray());
    // The program's code page and its converter are untouched in between.
    EXPECT_EQ(TAnsiCodePage::Encode(QStringLiteral("ü张")), QByteArray("\xFC?"));
    // The same ü that was the single byte FC in the program's page takes two bytes in GBK.
    EXPECT_EQ(TAnsiCodePage::EncodeAs(QStringLiteral("ü"), "GBK"), QByteArray("\xA8\xB9"));
    EXPECT_THROW(TAnsiCodePage::EncodeAs(QStringLiteral("a"), "NO-SUCH-CODEPAGE"), EArgumentException);
    EXPECT_EQ(TAnsiCodePage::Name(), QByteArray("WINDOWS-1252"));
}

TEST(AnsiCodePage, DecodingANamedCodePageLeavesTheProgramsOwnAlone)
{
    TCodePageGuard guard;
    TAnsiCodePage::SetName("WINDOWS-1252");
    EXPECT_EQ(TAnsiCodePage::DecodeAs(QByteArray("\xD5\xC5\xC8\xFD a"), "GBK"), QStringLiteral("张三 a"));
    // a broken double-byte sequence gives "?"
    EXPECT_EQ(TAnsiCodePage::DecodeAs(QByteArray("x\xD5"), "GBK"), QStringLiteral("x?"));
    EXPECT_EQ(TAnsiCodePage::DecodeAs(QByteArray("Caf\xE9"), "WINDOWS-1252"), QStringLiteral("Café"));
    EXPECT_EQ(TAnsiCodePage::DecodeAs(QByteArray(), "GBK"), QString());
    // The program's code page and its converter are untouched in between.
    EXPECT_EQ(TAnsiCodePage::Decode(QByteArray("\xFC")), QStringLiteral("ü"));
    EXPECT_EQ(TAnsiCodePage::DecodeAs(QByteArray("\xA8\xB9"), "GBK"), QStringLiteral("ü"));
    EXPECT_THROW(TAnsiCodePage::DecodeAs(QByteArray("a"), "NO-SUCH-CODEPAGE"), EArgumentException);
    EXPECT_EQ(TAnsiCodePage::Name(), QByteArray("WINDOWS-1252"));
}

TEST(AnsiCodePage, LanguagesChooseTheirCodePage)
{
    EXPECT_EQ(TAnsiCodePage::CodePageForLanguage(QLocale::German), QByteArray("WINDOWS-1252"));
    EXPECT_EQ(TAnsiCodePage::CodePageForLanguage(QLocale::Russian), QByteArray("WINDOWS-1251"));
    EXPECT_EQ(TAnsiCodePage::CodePageForLanguage(QLocale::Chinese, QLocale::SimplifiedChineseScript),
              QByteArray("CP936"));
    // The language alone does not decide for Chinese: the script separates CP936 from CP950.
    EXPECT_EQ(TAnsiCodePage::CodePageForLanguage(QLocale::Chinese, QLocale::TraditionalChineseScript),
              QByteArray("CP950"));
    EXPECT_EQ(TAnsiCodePage::CodePageForLanguage(QLocale::Polish), QByteArray("WINDOWS-1250"));
}

TEST(AnsiCodePage, TextFilesByByteOrderMarkThenUtf8ThenCodePage)
{
    TCodePageGuard guard;
    EXPECT_EQ(TAnsiCodePage::DecodeText(QByteArray("\xEF\xBB\xBFK\xC3\xA4se")), QStringLiteral("Käse"));
    EXPECT_EQ(TAnsiCodePage::DecodeText(QByteArray("K\xC3\xA4se")), QStringLiteral("Käse"));
    // E4 would open a three-byte UTF-8 sequence, but "s" cannot continue it, so the bytes are read
    // as windows-1252, where E4 is ä.
    EXPECT_EQ(TAnsiCodePage::DecodeText(QByteArray("K\xE4se")), QStringLiteral("Käse"));
    // The length is given because the text holds zero bytes: two for the mark plus two
    // little-endian units make 6.
    EXPECT_EQ(TAnsiCodePage::DecodeText(QByteArray("\xFF\xFE"
                                                   "K\0\xE4\0",
                                                   6)),
              QStringLiteral("Kä"));
}
