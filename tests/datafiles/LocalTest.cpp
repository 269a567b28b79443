/*
 * Checks where TLocal finds its per-language settings and when it reads them again. The tests
 * write Local.ini and related files below the program folder, choose a language and compare the
 * values and paths returned. ChooseLanguage only stores the choice, so an object already in use
 * also needs AppLanguageChanged, while Localize of TqvMultiLang stores the choice and tells TLocal
 * itself. Outside a hold the values follow the file on disk, so a test can rewrite a file and read
 * again through the same object.
 */
#include "Local.h"
#include "Options.h"
#include "OptionsTestSupport.h"

#include "AppInfo.h"
#include "qvMultiLang.h"

#include <QFileInfo>

namespace {

using TLocalTest = TInstallationTest;

TEST_F(TLocalTest, AMissingFileGivesTheBuiltInDefaults)
{
    TLocal* local = TLocal::Sole();
    EXPECT_EQ(local->DefaultFileName(), QStringLiteral("My Information"));
    EXPECT_EQ(local->DefaultFullNameOrder(), TFullNameOrder::fnoFML);
    EXPECT_TRUE(local->SupportsMiddleName());
    EXPECT_EQ(local->DefaultIM4Title(), QStringLiteral("Custom Messenger"));
    EXPECT_FALSE(local->AllowUseAllCalendars());
    EXPECT_TRUE(local->ProductName().isEmpty());
    EXPECT_FALSE(local->CorvellanPIMProductName().isEmpty());
    // the online services have no address until one is configured
    EXPECT_TRUE(local->LatestVerInfoFileURL().isEmpty());
    EXPECT_TRUE(local->NewsInfoURL().isEmpty());
    EXPECT_TRUE(local->AdInfoURL().isEmpty());
    // The English folder is made when missing.
    EXPECT_EQ(TLocal::GetLocalPath(), ProgramPath() + QStringLiteral("Language/English/"));
    EXPECT_TRUE(QFileInfo(TLocal::GetLocalPath()).isDir());
}

TEST_F(TLocalTest, ALanguageWithoutAFolderFallsBackToEnglish)
{
    // The name in the file differs from the built-in "My Information", so the check below proves
    // that the English file is read and not just that its path is returned.
    WriteLocalIni(QStringLiteral("English"), "[General]\r\nDefaultFileName=English Data\r\n");
    ChooseLanguage(QStringLiteral("Klingon"));
    EXPECT_EQ(TLocal::GetLocalFile(), ProgramPath() + QStringLiteral("Language/English/Local.ini"));
    EXPECT_EQ(TLocal::Sole()->DefaultFileName(), QStringLiteral("English Data"));
    EXPECT_EQ(TLocal::GetHolidayPath(), ProgramPath() + QStringLiteral("Language/English/Holiday/"));
}

TEST_F(TLocalTest, TheChosenLanguagesFileAndValues)
{
    // The values are chosen to differ from the defaults: 2 selects fnoLFM instead of fnoFML, and
    // the two flags are the reverse of their defaults. The 7 lies outside its enumeration.
    WriteLocalIni(QStringLiteral("German"), "[General]\r\nDefaultFileName=Meine Daten\r\nDefaultFullNameOrder=2\r\n"
                                            "SupportsMiddleName=0\r\nDefaultEnterContactNameKind=7\r\n"
                                            "AllowUseAllCalendars=1\r\n[URL]\r\nSupportEmail=hilfe@example.de\r\n");
    // The holiday setting has a file of its own in the Holiday folder of the language; it is not a
    // key of Local.ini.
    WriteProgramFile(QStringLiteral("Language/German/Holiday/Holiday.ini"),
                     "[General]\r\nAllowImportAllHolidays=1\r\n");
    ChooseLanguage(QStringLiteral("German"));
    TLocal* local = TLocal::Sole();
    EXPECT_EQ(local->LocalFileName(), ProgramPath() + QStringLiteral("Language/German/Local.ini"));
    EXPECT_EQ(local->DefaultFileName(), QStringLiteral("Meine Daten"));
    EXPECT_EQ(local->DefaultFullNameOrder(), TFullNameOrder::fnoLFM);
    EXPECT_FALSE(local->SupportsMiddleName());
    // An ordinal that is no value of the enumeration gives the default.
    EXPECT_EQ(local->DefaultEnterContactNameKind(), TEnterContactNameKind::ecnkEnterPartialName);
    EXPECT_TRUE(local->AllowUseAllCalendars());
    EXPECT_EQ(local->SupportEmail(), QStringLiteral("hilfe@example.de"));
    EXPECT_TRUE(TLocal::AllowImportAllHolidays());
    // The test writes neither the region file nor the rule folder, yet the German paths are
    // returned. The help files in the last test differ, as they fall back to English one by one.
    EXPECT_EQ(TLocal::GetRegionInfoFile(), ProgramPath() + QStringLiteral("Language/German/RegionInfo.ini"));
    EXPECT_EQ(TLocal::GetDefaultImportRulePath(), ProgramPath() + QStringLiteral("Language/German/DefaultImportRule/"));
}

TEST_F(TLocalTest, ALanguageSwitchReopensOnlyWhenThePathChanges)
{
    WriteLocalIni(QStringLiteral("German"), "[General]\r\nDefaultFileName=Meine Daten\r\n");
    // This needs a file system that distinguishes letter case. Elsewhere both names would mean one
    // folder, and this call would overwrite the file written just before.
    WriteLocalIni(QStringLiteral("german"), "[General]\r\nDefaultFileName=other folder\r\n");
    WriteLanguageFile(QStringLiteral("German"), "07");
    WriteLanguageFile(QStringLiteral("german"), "07");
    TLocal* local = TLocal::Sole();
    EXPECT_EQ(local->DefaultFileName(), QStringLiteral("My Information"));
    // The engine stores the choice and tells the locale defaults first.
    TqvMultiLang::Sole()->Localize(QStringLiteral("German.lng"), false);
    EXPECT_EQ(local->LocalFileName(), ProgramPath() + QStringLiteral("Language/German/Local.ini"));
    EXPECT_EQ(local->DefaultFileName(), QStringLiteral("Meine Daten"));
    // Folder names differing in letter case are different folders.
    ChooseLanguage(QStringLiteral("german"));
    // The path is worked out here. Comparing the two paths without regard to case would find no
    // change, and "Meine Daten" would remain.
    local->AppLanguageChanged();
    EXPECT_EQ(local->DefaultFileName(), QStringLiteral("other folder"));
    // A choice changed behind the engine's back is seen only at the next switch.
    ChooseLanguage(QStringLiteral("German"));
    EXPECT_EQ(local->DefaultFileName(), QStringLiteral("other folder"));
}

TEST_F(TLocalTest, AHeldFileIsReadOnceAndAnOptionsReadOnceScopeHoldsIt)
{
    WriteLocalIni(QStringLiteral("English"), "[General]\r\nDefaultCountry=Canada\r\n");
    WriteLocalIni(QStringLiteral("German"), "[General]\r\nDefaultCountry=Deutschland\r\n");
    WriteLanguageFile(QStringLiteral("German"), "07");
    TLocal* local = TLocal::Sole();
    // The options object is one of its own, not the shared one, yet its scope holds the content of
    // the shared TLocal.
    auto options = std::make_unique<TOptions>(UserDataPath() + QStringLiteral("Options.ini"), false);
    {
        // The new contact's default country comes from the language's file,
        // read once while the options are read once.
        TOptions::TReadOnceScope scope(*options);
        EXPECT_EQ(options->DefaultCountry(), QStringLiteral("Canada"));
        // The file now says Peru, but the value read first inside the scope must remain, both
        // through the options and through TLocal directly.
        WriteLocalIni(QStringLiteral("English"), "[General]\r\nDefaultCountry=Peru\r\n");
        EXPECT_EQ(options->DefaultCountry(), QStringLiteral("Canada"));
        {
            // The end of an inner scope must not release the hold of the outer one. If it did, the
            // next read would give Peru instead of Canada.
            TOptions::TReadOnceScope nested(*options);
        }
        EXPECT_EQ(local->DefaultCountry(), QStringLiteral("Canada"));
        // A language chosen meanwhile: its file is held from its first read.
        TqvMultiLang::Sole()->Localize(QStringLiteral("German.lng"), false);
        EXPECT_EQ(local->DefaultCountry(), QStringLiteral("Deutschland"));
        // The hold outlives the language switch: the German file was read once just above, so this
        // change stays unseen until the scope ends.
        WriteLocalIni(QStringLiteral("German"), "[General]\r\nDefaultCountry=Schweiz\r\n");
        EXPECT_EQ(options->DefaultCountry(), QStringLiteral("Deutschland"));
    }
    // Once the scope ended every read reads the file again.
    EXPECT_EQ(local->DefaultCountry(), QStringLiteral("Schweiz"));
    // A release without a hold changes nothing.
    local->ReleaseContent();
    // Changing the file after the surplus release shows that reads still go to the disk; content
    // kept by mistake would give Schweiz.
    WriteLocalIni(QStringLiteral("German"), "[General]\r\nDefaultCountry=Austria\r\n");
    EXPECT_EQ(local->DefaultCountry(), QStringLiteral("Austria"));
}

TEST_F(TLocalTest, ResellerValuesWinOnlyWhenNotEmpty)
{
    WriteLocalIni(QStringLiteral("English"),
                  "[General]\r\nProductName=Local Name\r\n[URL]\r\nProductWebsiteURL=https://local.example/p\r\n");
    // Links.ini has its addresses under General, whereas Local.ini has them under URL. The empty
    // ProductName here must not hide the local one, and the website address, absent here, comes
    // from Local.ini.
    WriteProgramFile(QStringLiteral("Links.ini"), "[General]\r\nProductName=\r\nSupportEmail=shop@example.com\r\n");
    TLocal* local = TLocal::Sole();
    EXPECT_EQ(local->ProductName(), QStringLiteral("Local Name"));
    EXPECT_EQ(local->SupportEmail(), QStringLiteral("shop@example.com"));
    EXPECT_EQ(local->ProductWebsiteURL(), QStringLiteral("https://local.example/p"));
}

TEST_F(TLocalTest, OnlineHelpAddressGetsExactlyOneSlash)
{
    // The first two cases differ only in the final slash and must give the same address. In the
    // third, OnlineHelpURL is preferred to the product website, and the help path is appended to
    // it in the same way.
    struct TCase {
        const char* Links;
        const char* Expected;
    } cases[] = {
        {"[General]\r\nProductWebsiteURL=https://shop.example/p\r\n", "https://shop.example/p/help/index.htm"},
        {"[General]\r\nProductWebsiteURL=https://shop.example/p/\r\n", "https://shop.example/p/help/index.htm"},
        {"[General]\r\nOnlineHelpURL=https://help.example\r\nProductWebsiteURL=https://shop.example/\r\n",
         "https://help.example/help/index.htm"},
    };
    for (const TCase& c : cases) {
        WriteProgramFile(QStringLiteral("Links.ini"), c.Links);
        EXPECT_EQ(TLocal::Sole()->OnlineHelpURL(), QString::fromUtf8(c.Expected)) << c.Links;
    }
}

TEST_F(TLocalTest, PhoneticSearchIsTheDefaultForChineseAndJapanese)
{
    EXPECT_TRUE(TLocal::IsPHSLanguage(QLocale::Chinese));
    EXPECT_TRUE(TLocal::IsPHSLanguage(QLocale::Japanese));
    EXPECT_FALSE(TLocal::IsPHSLanguage(QLocale::Korean));
    EXPECT_FALSE(TLocal::IsPHSLanguage(QLocale::English));
    // A default-constructed QLocale copies the current default. It is put back at the end because
    // the default belongs to the whole process. The EXPECT checks between do not leave the
    // function on failure, so that line is still reached.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    EXPECT_TRUE(TLocal::DefaultSupportsPHS());
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_FALSE(TLocal::DefaultSupportsPHS());
    QLocale::setDefault(saved);
}

TEST_F(TLocalTest, HelpFilesOfOtherLanguagesFallBackToEnglish)
{
    const QString english = ProgramPath() + QStringLiteral("Language/English/");
    // An empty file is enough, because only its presence matters for the path.
    WriteProgramFile(QStringLiteral("Language/English/HelpInfo.ini"), QByteArray());
    EXPECT_EQ(TAppInfo::HelpFile(), english + QStringLiteral("CorvellanOrganizer.qch"));

    // Writing an empty Local.ini creates the German folder. Without it the language itself would
    // fall back to English, and the fallback of single files would not be tested.
    WriteLocalIni(QStringLiteral("German"), QByteArray());
    WriteLanguageFile(QStringLiteral("German"), "07");
    TqvMultiLang::Sole()->Localize(QStringLiteral("German.lng"), false);
    EXPECT_EQ(TLocal::GetHelpFile(), english + QStringLiteral("CorvellanOrganizer.qch"));
    EXPECT_EQ(TLocal::GetHelpInfoFile(), english + QStringLiteral("HelpInfo.ini"));
    const QString german = ProgramPath() + QStringLiteral("Language/German/");
    // The German help file carries the language in its name, the English one does not. Both files
    // appear after the switch and are found without another one, so their presence is checked at
    // the time of the call.
    WriteProgramFile(QStringLiteral("Language/German/CorvellanOrganizer-German.qch"), "help");
    WriteProgramFile(QStringLiteral("Language/German/HelpInfo.ini"), QByteArray());
    EXPECT_EQ(TAppInfo::HelpFile(), german + QStringLiteral("CorvellanOrganizer-German.qch"));
    EXPECT_EQ(TLocal::GetHelpInfoFile(), german + QStringLiteral("HelpInfo.ini"));
}

} // namespace
