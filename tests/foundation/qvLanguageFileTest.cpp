/*
 * Checks how a language file is read and written: identifiers, font settings, line-break marks,
 * UTF-8 saving, the list of installed files and the mapping between locales and numeric language
 * identifiers. Many tests write a small ini text into the fixture's folder, open it through the
 * class under test and compare the getters with literal values. Tests that need an installed
 * language go through the fixture's language folder and the engine instead. The fixture fixes the
 * menu font before each test, and the expected font sizes here are worked out from it.
 */
#include "qvLanguageTestSupport.h"

namespace {

// Each call writes the same x.lng, so the callers finish querying one object before they make the
// next. ALines has to bring its own CR LF line ends, because only the section header gets one
// here.
std::unique_ptr<TqvLanguageIniFile> GeneralOnly(TTestDir& ADir, const QString& ALines)
{
    return std::make_unique<TqvLanguageIniFile>(
        ADir.WriteFile(QStringLiteral("x.lng"), "[General]\r\n" + ALines.toUtf8()));
}

} // namespace

TEST_F(TLanguageTest, LanguageIdentifiersReadAsTheFilesWriteThem)
{
    // The LangID and SubLangIDs fields hold the parsed numbers, the ISO3 fields the raw text of
    // the same two keys, so each row pins both readings of one input.
    struct Case {
        const char* Lines;
        int32_t LangID;
        QList<int32_t> SubLangIDs;
        const char* ISO3LangID;
        QStringList ISO3SubLangIDs;
    };
    // The digits are hexadecimal without a prefix, so 0c gives 12. A LangID that is empty,
    // unreadable, negative or missing becomes 9. A bad sub-language becomes 0 in its own place,
    // which keeps the positions aligned with the raw list: 01,,02 gives 1, 0, 2. A missing
    // SubLangIDs key gives an empty list, not a list with one 0.
    const Case cases[] = {
        {"LangID=0c\r\nSubLangIDs=01,02", 12, {1, 2}, "0c", {"01", "02"}},
        {"LangID=\r\nSubLangIDs=01, 02", 9, {1, 0}, "", {"01", " 02"}}, // the blank is part of the text
        {"LangID=xy\r\nSubLangIDs=01,,02", 9, {1, 0, 2}, "xy", {"01", "", "02"}},
        {"LangID=-1\r\nSubLangIDs=0x1,$2", 9, {0, 0}, "-1", {"0x1", "$2"}},
        {"LanguageName=None", 9, {}, "", {}}, // missing keys
    };
    for (const Case& c : cases) {
        TqvLanguageIniFile file(
            FDir.WriteFile(QStringLiteral("x.lng"), QByteArray("[General]\r\n") + c.Lines + "\r\n"));
        EXPECT_EQ(file.LangID(), c.LangID) << c.Lines;
        EXPECT_EQ(file.SubLangIDs(), c.SubLangIDs) << c.Lines;
        EXPECT_EQ(file.ISO3LangID(), QString::fromUtf8(c.ISO3LangID)) << c.Lines;
        EXPECT_EQ(file.ISO3SubLangIDs(), c.ISO3SubLangIDs) << c.Lines;
    }
    // Written as hexadecimal with at least two digits, joined without blanks.
    TqvLanguageIniFile file(QString{});
    // An ini without a file name can still be written and read in memory. Reading 1F back as 0x1F
    // shows that setter and getter use the same base.
    file.SetLangID(0x1A);
    file.SetSubLangIDs({1, 0x1F, 0x100});
    EXPECT_EQ(file.ISO3LangID(), QStringLiteral("1A"));
    EXPECT_EQ(file.ReadString(QStringLiteral("General"), QStringLiteral("SubLangIDs"), QString()),
              QStringLiteral("01,1F,100"));
    EXPECT_EQ(file.SubLangIDs(), (QList<int32_t>{1, 0x1F, 0x100}));
}

TEST_F(TLanguageTest, FontPropertiesFollowTheSystemFontOrTheFile)
{
    // The menu font of these tests is 9 points.
    auto own = GeneralOnly(FDir, QStringLiteral("UseSystemFont=0\r\n"));
    EXPECT_FALSE(own->UseSystemFont());
    // With the system font off, the missing size keys are answered with 10 and 12.
    EXPECT_EQ(own->LargerFontSize(), 10);
    EXPECT_EQ(own->LargestFontSize(), 12);
    auto system = GeneralOnly(FDir, QStringLiteral("UseSystemFont=1\r\n"));
    // With the system font on, both sizes are the menu font's 9 points plus an increment, which is
    // 2 when its key is missing: 9 + 2 = 11.
    EXPECT_EQ(system->LargerFontSize(), 11);
    EXPECT_EQ(system->LargestFontSize(), 11);
    auto increments =
        GeneralOnly(FDir, QStringLiteral("LargerFontSizeInc=$3\r\nLargestFontSizeInc=-4\r\nLargestFontSize=30\r\n"));
    EXPECT_TRUE(increments->UseSystemFont()); // missing: true
    // The increment $3 is accepted as the number 3, so 9 + 3 = 12. The $ prefix is fine here
    // although SubLangIDs turns $2 into 0. LargestFontSize=30 has no effect below while the system
    // font is in use.
    EXPECT_EQ(increments->LargerFontSize(), 12);
    EXPECT_EQ(increments->LargestFontSize(), 11); // a negative increment counts as 2
    auto words = GeneralOnly(FDir, QStringLiteral("UseSystemFont=False\r\nFontCharset=134\r\n"));
    EXPECT_TRUE(words->UseSystemFont()); // not a number: true
    // Name and size come from the menu font, because the unreadable UseSystemFont counts as true.
    // The charset is still taken from the file, and a file without that key answers 1.
    EXPECT_EQ(words->FontName(), QStringLiteral("Menu Sans"));
    EXPECT_EQ(words->FontSize(), 9);
    EXPECT_EQ(words->FontCharset(), 134);
    auto empty = GeneralOnly(FDir, QString());
    EXPECT_EQ(empty->FontCharset(), 1);
}

TEST_F(TLanguageTest, LineBreakMarksTurnIntoLineBreaksOnlyInTheTextSections)
{
    WriteLanguage(QStringLiteral("German.lng"), QStringLiteral("Deutsch"), QStringLiteral("07"), QStringLiteral("01"),
                  QStringLiteral("[Strings]\r\nTwoLines=Erste{CrLf}Zweite\r\n[qvStrings]\r\nQv=a{CrLf}b\r\n"
                                 "[TMainForm]\r\nbtnGo=Los{CrLf}jetzt\r\n"));
    TqvMultiLang* lang = TqvMultiLang::Sole();
    lang->Localize(QStringLiteral("German.lng"), true);
    EXPECT_EQ(lang->GetString(QStringLiteral("TwoLines"), QString()), QStringLiteral("Erste\r\nZweite"));
    EXPECT_EQ(lang->GetQvString(QStringLiteral("Qv"), QString()), QStringLiteral("a\r\nb"));
    // A form section hands its value back with the mark still in it, so a caller that wants real
    // line breaks there has to convert the text itself.
    EXPECT_EQ(lang->GetSectionValue(QStringLiteral("TMainForm"), QStringLiteral("btnGo"), QString()),
              QStringLiteral("Los{CrLf}jetzt"));
    // Format and UnFormat: CR LF, then lone CRs; the mark is matched exactly.
    EXPECT_EQ(TqvMultiLang::Format(QStringLiteral("a\r\nb\rc\nd")), QStringLiteral("a{CrLf}b{CrLf}c\nd"));
    EXPECT_EQ(TqvMultiLang::UnFormat(QStringLiteral("a{CrLf}b{crlf}c")), QStringLiteral("a\r\nb{crlf}c"));
    // SplitLangLines also breaks at a lone LF, which Format leaves alone, and a line break at the
    // very end adds no empty last item.
    EXPECT_EQ(SplitLangLines(QStringLiteral("a\r\nb\rc\nd\r\n")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}));
}

TEST_F(TLanguageTest, Utf8FileSavesWithAByteOrderMarkAndRefusesAnEmptyName)
{
    // A file without a mark that is valid UTF-8 reads as UTF-8.
    const QString path =
        FDir.WriteFile(QStringLiteral("plain.lng"), "[General]\r\nLanguageName=Fran\xC3\xA7\x61is\r\n");
    TUTF8IniFile file(path);
    EXPECT_EQ(file.ReadString(QStringLiteral("General"), QStringLiteral("LanguageName"), QString()),
              QStringLiteral("Français"));
    file.SaveIniFile();
    // Saving adds the three mark bytes and a blank line after the section, so even an unchanged
    // file does not come back byte for byte.
    EXPECT_EQ(ReadWholeFile(path), QByteArray("\xEF\xBB\xBF[General]\r\nLanguageName=Fran\xC3\xA7\x61is\r\n\r\n"));
    const QString copy = FDir.FilePath(QStringLiteral("copy.lng"));
    file.SaveIniFile(copy);
    EXPECT_EQ(ReadWholeFile(copy), ReadWholeFile(path));

    TUTF8IniFile unnamed{QString()};
    unnamed.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
    // Without a name there is no target for the value written above, and the caller learns this
    // from the exception.
    EXPECT_THROW(unnamed.SaveIniFile(), EFCreateError);
    // A missing file is an empty ini that keeps its name.
    TUTF8IniFile missing(FDir.FilePath(QStringLiteral("none.lng")));
    EXPECT_TRUE(missing.ReadSections().isEmpty());
    EXPECT_EQ(missing.FileName(), FDir.FilePath(QStringLiteral("none.lng")));
}

TEST_F(TLanguageTest, InstalledFilesAreListedByNameWithTheirLanguage)
{
    EXPECT_TRUE(TqvMultiLang::GetLanguageFileInfos().isEmpty());
    // Zulu is written before Alpha, so the expected order shows sorting by name and not by
    // creation. The extension .LNG in capitals still counts, while a text file and a folder named
    // like a language file do not.
    WriteLanguage(QStringLiteral("Zulu.lng"), QStringLiteral("Same"), QStringLiteral("35"), QStringLiteral("01"));
    WriteLanguage(QStringLiteral("Alpha.LNG"), QStringLiteral("Same"), QStringLiteral("0c"), QStringLiteral("01,02"));
    WriteLanguageFile(QStringLiteral("notes.txt"), QStringLiteral("[General]\r\n"));
    QDir().mkpath(TqvMultiLang::LanguagePath() + QStringLiteral("Sub.lng"));
    const TLanguageFileInfoDynArray infos = TqvMultiLang::GetLanguageFileInfos();
    // The size check has to stop the test when it fails, because the next lines index into the
    // list.
    ASSERT_EQ(infos.size(), 2);
    // Two files of the same language name both appear.
    EXPECT_EQ(infos[0].LanguageFile, TqvMultiLang::LanguagePath() + QStringLiteral("Alpha.LNG"));
    EXPECT_EQ(infos[0].LanguageName, QStringLiteral("Same"));
    EXPECT_EQ(infos[0].LangID, 12);
    EXPECT_EQ(infos[0].SubLangIDs, (QList<int32_t>{1, 2}));
    EXPECT_EQ(infos[1].LanguageName, QStringLiteral("Same"));
    EXPECT_EQ(infos[1].LangID, 0x35);
    // File names are found without regard to letter case.
    EXPECT_EQ(TqvMultiLang::LanguageFilePath(QStringLiteral("alpha.lng")),
              TqvMultiLang::LanguagePath() + QStringLiteral("Alpha.LNG"));
    EXPECT_EQ(TqvMultiLang::LanguageFilePath(QStringLiteral("German.lng")),
              TqvMultiLang::LanguagePath() + QStringLiteral("German.lng"));
}

TEST_F(TLanguageTest, LocalesMapToTheLanguageIdentifiersOfTheFiles)
{
    struct Case {
        QLocale Locale;
        TWinLangID Expected;
    };
    // Each pair is the primary and the sub-language. Country or script decides the second number,
    // so Serbian in Cyrillic script gives {0x1A, 3}. The C locale counts as {9, 1}, while a
    // language without a mapping gives {0, 0} and not some default language.
    const Case cases[] = {
        {QLocale(QLocale::German, QLocale::Germany), {7, 1}},
        {QLocale(QLocale::German, QLocale::Austria), {7, 3}},
        {QLocale(QLocale::German, QLocale::Brazil), {7, 1}}, // an unlisted country: the default sub-language
        {QLocale(QLocale::Chinese, QLocale::China), {4, 2}},
        {QLocale(QLocale::Chinese, QLocale::Taiwan), {4, 1}},
        {QLocale(QLocale::Chinese, QLocale::Macao), {4, 5}},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), {9, 2}},
        {QLocale(QLocale::Spanish, QLocale::Spain), {10, 3}},
        {QLocale(QLocale::French, QLocale::Canada), {12, 3}},
        {QLocale(QLocale::Serbian, QLocale::CyrillicScript, QLocale::Serbia), {0x1A, 3}},
        {QLocale(QLocale::Portuguese, QLocale::Brazil), {0x16, 1}},
        {QLocale::c(), {9, 1}},
        {QLocale(QLocale::Esperanto), {0, 0}},
    };
    for (const Case& c : cases) {
        const TWinLangID id = LocaleToWinLangID(c.Locale);
        EXPECT_EQ(id.Primary, c.Expected.Primary) << c.Locale.name().toStdString();
        EXPECT_EQ(id.Sub, c.Expected.Sub) << c.Locale.name().toStdString();
    }
    // The way back needs both numbers, since 4 with 2 is China and 4 with 1 is written in the
    // traditional script. An unknown sub-language keeps its language, as 7 with 99 shows, but an
    // unknown primary number gives the C locale.
    EXPECT_EQ(WinLangIDToLocale(4, 2).territory(), QLocale::China);
    EXPECT_EQ(WinLangIDToLocale(4, 1).script(), QLocale::TraditionalChineseScript);
    EXPECT_EQ(WinLangIDToLocale(7, 99).language(), QLocale::German);
    EXPECT_EQ(WinLangIDToLocale(0x3FF, 1), QLocale::c());
}
