/*
 * Checks where the program looks for its files and which names it shows. The tests write files
 * into the fixture's program folder, ask TAppInfo for a path or a name, and compare the answer
 * with the folders the fixture knows. A marker file moves the user's data beside the program, so
 * it is placed before the paths are asked for. Asking for the options file is more than a lookup:
 * in the normal edition it first copies the user files of an older installation, which a second
 * fixture lays out. Clock, file format and language are settings the tests replace.
 */
#include "AppInfo.h"
#include "OptionsTestSupport.h"

#include "DateTimeCore.h"
#include "qvMultiLang.h"
#include "qvOSUtils.h"

#include <QDir>
#include <QFileInfo>

namespace {

using TAppInfoTest = TInstallationTest;

TEST_F(TAppInfoTest, NormalEditionKeepsUserFilesInTheUsersDataFolder)
{
    EXPECT_EQ(TAppInfo::ExePath(), ProgramPath());
    EXPECT_FALSE(TAppInfo::IsPortableEdition());
    EXPECT_EQ(TAppInfo::AppDataPath(), UserDataPath());
    // The folder has to exist once AppDataPath has answered, so that a caller can write into it
    // without creating it. The backup folder below is held to the same rule.
    EXPECT_TRUE(QFileInfo(UserDataPath()).isDir());
    EXPECT_EQ(TAppInfo::OptionsFile(), UserDataPath() + QStringLiteral("CorvellanOrganizer.ini"));
    EXPECT_EQ(TAppInfo::LanguageIniFile(), UserDataPath() + QStringLiteral("Language/Language.ini"));
    EXPECT_EQ(TAppInfo::MRUItemsPath(), UserDataPath() + QStringLiteral("MRUItems/"));
    EXPECT_EQ(TAppInfo::DefaultBackupPath(), DocumentsPath() + QStringLiteral("Corvellan Organizer Backup/"));
    EXPECT_TRUE(QFileInfo(TAppInfo::DefaultBackupPath()).isDir());
    EXPECT_EQ(TAppInfo::DefaultAutoBackupPath(), DocumentsPath() + QStringLiteral("Corvellan Organizer AutoBackup/"));
    EXPECT_EQ(TAppInfo::DefaultAutoBackupInvalidFilesPath(),
              DocumentsPath() + QStringLiteral("Corvellan Organizer AutoBackup/Invalid Files/"));
    EXPECT_EQ(TAppInfo::ReportFilesPath(), DocumentsPath() + QStringLiteral("Corvellan Organizer/Report/Files/"));
    // The language files stay with the program, while Language.ini, checked above, lies in the
    // user's folder. The two paths share the folder name "Language" but have different roots in
    // this edition.
    EXPECT_EQ(TAppInfo::LanguagePath(), ProgramPath() + QStringLiteral("Language/"));
    EXPECT_EQ(TAppInfo::SoundPath(), ProgramPath() + QStringLiteral("Sound/"));
    EXPECT_EQ(TAppInfo::LogoFile(), ProgramPath() + QStringLiteral("Image/Logo.jpg"));
}

TEST_F(TAppInfoTest, ThePortableMarkerMovesDataOptionsAndBackupsBesideTheProgram)
{
    MakePortable(); // an empty marker counts
    EXPECT_TRUE(TAppInfo::IsPortableEdition());
    EXPECT_EQ(TAppInfo::AppDataPath(), ProgramPath());
    EXPECT_EQ(TAppInfo::OptionsFile(), ProgramPath() + QStringLiteral("CorvellanOrganizer.ini"));
    EXPECT_EQ(TAppInfo::LanguageIniFile(), ProgramPath() + QStringLiteral("Language/Language.ini"));
    EXPECT_EQ(TAppInfo::DefaultBackupPath(), ProgramPath() + QStringLiteral("Backup/"));
    EXPECT_EQ(TAppInfo::DefaultAutoBackupPath(), ProgramPath() + QStringLiteral("AutoBackup/"));
    // This stands last on purpose: after the data, options, language and backup paths have been
    // asked for, none of those calls may have created the user's data folder.
    EXPECT_FALSE(QFileInfo::exists(UserDataPath()));
}

// An older installation kept its user files in the program folder.
class TFirstRunCopyTest : public TInstallationTest {
protected:
    // Lays out one sample of each kind of user file in the program folder. The user's data folder
    // is left alone, because an options file already there would keep the copy from starting.
    void SetUp() override
    {
        TInstallationTest::SetUp();
        FUser = TOSUtils::GetUserName(QStringLiteral("default"));
        WriteProgramFile(QStringLiteral("CorvellanOrganizer.ini"), "[General]\r\nFirstTimeToUse=0\r\n");
        WriteProgramFile(FUser + QStringLiteral("_sp.adl"), "spelling");
        WriteProgramFile(QStringLiteral("CustomImportRule/Mine.rule"), "rule");
        WriteProgramFile(QStringLiteral("MRUItems/Servers.txt"), "server1");
        WriteProgramFile(QStringLiteral("Dictionaries/") + FUser + QStringLiteral(".adu"), "words");
        WriteProgramFile(QStringLiteral("Language/Language.ini"), "[General]\r\nLanguage=German\r\n");
        WriteProgramFile(QStringLiteral("Skins/Skins.ini"), "[General]\r\nSkin=Blue\r\n");
    }
    // Part of the spelling and dictionary file names. The tests build the expected names from the
    // same value, so they pass under whichever account runs them.
    QString FUser;
};

TEST_F(TFirstRunCopyTest, CopiesTheUserFilesOnceAndTheOptionsFileForTheUserAlone)
{
    // This call does the copying, so it must come before the files are read. The returned path is
    // kept to compare it with the answer of the second call.
    const QString options = TAppInfo::OptionsFile();
    const QString data = UserDataPath();
    EXPECT_EQ(ReadWholeFile(options), QByteArray("[General]\r\nFirstTimeToUse=0\r\n"));
    // The mode is octal: 6 lets the owner read and write, and the two zeros give group and others
    // nothing.
    EXPECT_EQ(FileMode(options), 0600u);
    EXPECT_EQ(ReadWholeFile(data + FUser + QStringLiteral("_sp.adl")), QByteArray("spelling"));
    EXPECT_EQ(ReadWholeFile(data + QStringLiteral("CustomImportRule/Mine.rule")), QByteArray("rule"));
    EXPECT_EQ(ReadWholeFile(data + QStringLiteral("MRUItems/Servers.txt")), QByteArray("server1"));
    EXPECT_EQ(ReadWholeFile(data + QStringLiteral("Dictionaries/") + FUser + QStringLiteral(".adu")),
              QByteArray("words"));
    EXPECT_EQ(ReadWholeFile(data + QStringLiteral("Language/Language.ini")),
              QByteArray("[General]\r\nLanguage=German\r\n"));
    EXPECT_EQ(ReadWholeFile(data + QStringLiteral("Skins/Skins.ini")), QByteArray("[General]\r\nSkin=Blue\r\n"));

    // The options file now exists: a second call copies nothing.
    WriteProgramFile(QStringLiteral("Skins/Skins.ini"), "changed");
    WriteProgramFile(QStringLiteral("CorvellanOrganizer.ini"), "changed");
    EXPECT_EQ(TAppInfo::OptionsFile(), options);
    EXPECT_EQ(ReadWholeFile(data + QStringLiteral("Skins/Skins.ini")), QByteArray("[General]\r\nSkin=Blue\r\n"));
    EXPECT_EQ(ReadWholeFile(options), QByteArray("[General]\r\nFirstTimeToUse=0\r\n"));
}

TEST_F(TFirstRunCopyTest, AFolderConflictEndsTheCopyButTheNameIsStillAnswered)
{
    // The user's CustomImportRule folder now exists before the first call, and that is the
    // conflict. There is no options file yet, so the copy does start.
    WriteFileAt(UserDataPath() + QStringLiteral("CustomImportRule/Mine.rule"), "already there");
    EXPECT_EQ(TAppInfo::OptionsFile(), UserDataPath() + QStringLiteral("CorvellanOrganizer.ini"));
    // The steps before the conflict ran, the ones after it did not.
    EXPECT_TRUE(QFileInfo::exists(UserDataPath() + QStringLiteral("CorvellanOrganizer.ini")));
    EXPECT_EQ(ReadWholeFile(UserDataPath() + QStringLiteral("CustomImportRule/Mine.rule")),
              QByteArray("already there"));
    // Recently used items and skins come after the import rules in the copy order. Their absence
    // shows that the copy stops at the conflict and does not skip over it.
    EXPECT_FALSE(QFileInfo::exists(UserDataPath() + QStringLiteral("MRUItems/Servers.txt")));
    EXPECT_FALSE(QFileInfo::exists(UserDataPath() + QStringLiteral("Skins/Skins.ini")));
}

TEST_F(TFirstRunCopyTest, NeverRunsInThePortableEdition)
{
    MakePortable();
    EXPECT_EQ(TAppInfo::OptionsFile(), ProgramPath() + QStringLiteral("CorvellanOrganizer.ini"));
    EXPECT_FALSE(QFileInfo::exists(UserDataPath()));
}

TEST_F(TAppInfoTest, CopyrightShowsTheFirstYearAloneOnlyInThatYear)
{
    SetClock([] { return EncodeDate(TAppInfo::FirstCopyrightYear, 6, 1); });
    EXPECT_EQ(TAppInfo::Copyright(), QStringLiteral("Copyright \u00A9 2004 Corvellan Software"));
    SetClock([] { return EncodeDate(2026, 1, 1); });
    EXPECT_EQ(TAppInfo::Copyright(), QStringLiteral("Copyright \u00A9 2004 - 2026 Corvellan Software"));
}

TEST_F(TAppInfoTest, FileNamesOfTheRegisteredDataFileFormat)
{
    // The provider supplies the extension with its dot and three numbers. The numbers are joined
    // by underscores without padding, so 5, 2 and 10 give "CloudLocalFile5_2_10.dat".
    TAppInfo::SetXoDBFileFormatProvider([] { return TXoDBFileFormatInfo{QStringLiteral(".cvqw"), 5, 2, 10}; });
    EXPECT_EQ(TAppInfo::DemoFile(), ProgramPath() + QStringLiteral("Demo.cvqw"));
    EXPECT_EQ(TAppInfo::CloudLocalFile(), UserDataPath() + QStringLiteral("CloudLocalFiles/CloudLocalFile5_2_10.dat"));
    // Without a provider there is no extension to add, and the bare name "Demo" is left. The call
    // also keeps this test's format from reaching later tests.
    TAppInfo::SetXoDBFileFormatProvider(nullptr);
    EXPECT_EQ(TAppInfo::DemoFile(), ProgramPath() + QStringLiteral("Demo"));
}

TEST_F(TAppInfoTest, ProductAndCompanyNamesComeFromTheLocaleFirst)
{
    // No locale file, and an empty name in it: the program's own names.
    EXPECT_EQ(TAppInfo::ProductName(), QStringLiteral("Corvellan Organizer"));
    // An empty ProductName and a missing CompanyName both fall back to the program's own names,
    // while DefaultFileName from the same file is used. The fallback is therefore decided for each
    // value, not for the file as a whole.
    WriteLocalIni(QStringLiteral("English"), "[General]\r\nProductName=\r\nDefaultFileName=Meine Daten\r\n");
    EXPECT_EQ(TAppInfo::ProductName(), QStringLiteral("Corvellan Organizer"));
    EXPECT_EQ(TAppInfo::CompanyName(), QStringLiteral("Corvellan Software"));
    EXPECT_EQ(TAppInfo::DefaultXoDBFileName(), QStringLiteral("Meine Daten"));
    WriteLocalIni(QStringLiteral("English"), "[General]\r\nProductName=Planner\r\nCompanyName=Acme\r\n");
    EXPECT_EQ(TAppInfo::ProductName(), QStringLiteral("Planner"));
    EXPECT_EQ(TAppInfo::CompanyName(), QStringLiteral("Acme"));
    // A reseller's names win.
    WriteProgramFile(QStringLiteral("Links.ini"), "[General]\r\nProductName=Reseller Planner\r\nResellerName=Shop\r\n");
    // The locale file still says "Planner" and "Acme", so this checks the order: reseller first,
    // then locale, then the built-in name. The company name is taken from the ResellerName key.
    EXPECT_EQ(TAppInfo::ProductName(), QStringLiteral("Reseller Planner"));
    EXPECT_EQ(TAppInfo::CompanyName(), QStringLiteral("Shop"));
}

TEST_F(TAppInfoTest, TipsAndInstallerPictureFollowTheLanguage)
{
    EXPECT_EQ(TAppInfo::TipsFile(), ProgramPath() + QStringLiteral("Language/English.tip"));
    EXPECT_EQ(TAppInfo::InstallAppImageFile(), ProgramPath() + QStringLiteral("Image/install-palvorin.png"));
    WriteLanguageFile(QStringLiteral("Chinese_Simpl"), "04\r\nSubLangIDs=02");
    // Writing the language file changes nothing by itself; the switch happens here. From then on
    // the tips file carries the language's name, here "Chinese_Simpl.tip" in place of
    // "English.tip".
    TqvMultiLang::Sole()->Localize(QStringLiteral("Chinese_Simpl.lng"), false);
    EXPECT_EQ(TAppInfo::TipsFile(), ProgramPath() + QStringLiteral("Language/Chinese_Simpl.tip"));
    // Checks just that the picture differs from the English one, so the name of the other picture
    // is left open.
    EXPECT_NE(TAppInfo::InstallAppImageFile(), ProgramPath() + QStringLiteral("Image/install-palvorin.png"));
}

} // namespace
