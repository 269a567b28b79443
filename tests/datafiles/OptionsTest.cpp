/*
 * Tests TOptions, the settings object over an ini file, by comparing what its getters answer with
 * the text that is in the file. A test usually seeds the file with WriteOptions, opens it with
 * OpenOptions, calls setters and looks at the result with Stored, which parses the file anew.
 * Options opened normally write a change at once; those opened in memory write on Save or when
 * destroyed. Some tests replace process-wide state such as the locale, the calendar lookup or the
 * sole objects, and the order of their steps matters for that reason.
 */
#include "Options.h"
#include "OptionsTestSupport.h"

#include "AppInfo.h"
#include "FormatSettings.h"
#include "IniFiles.h"
#include "qvRichViewEditOptions.h"
#include "qvShellUtils.h"
#include "qvUtils.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace {

class TOptionsTest : public TInstallationTest {
protected:
    QString OptionsFile() const { return FRoot.FilePath(QStringLiteral("options.ini")); }
    // Each call gives an independent object over the same file. With AInMemory the end of the
    // returned pointer's life is a step of its own, because the destructor writes pending changes.
    std::unique_ptr<TOptions> OpenOptions(bool AInMemory = false) const
    {
        return std::make_unique<TOptions>(OptionsFile(), AInMemory);
    }
    void WriteOptions(const QByteArray& AContent) const { WriteFileAt(OptionsFile(), AContent); }
    // Reads from disk on each call, so changes still held in memory do not show. "<missing>" tells
    // an absent key from one that is present without a value.
    QString Stored(const char* ASection, const char* AKey) const
    {
        return TMemIniFile(OptionsFile())
            .ReadString(QString::fromUtf8(ASection), QString::fromUtf8(AKey), QStringLiteral("<missing>"));
    }
};

// The values here are what a new user gets; changing a default in the options means changing it
// here too.
TEST_F(TOptionsTest, AMissingFileAnswersEveryDefaultAndIsNotCreated)
{
    auto options = OpenOptions();
    EXPECT_FALSE(options->MinimizeToSystemTray());
    EXPECT_TRUE(options->CheckForUpdatesAtStartup());
    EXPECT_TRUE(options->FirstTimeToUse());
    EXPECT_EQ(options->RecentFilesMaxCount(), 5);
    EXPECT_TRUE(options->RememberServerPassword());
    EXPECT_FALSE(options->RememberFilePassword());
    EXPECT_EQ(options->BiDiMode(), TBiDiMode::bdLeftToRight);
    EXPECT_EQ(options->NavBarWidth(), 196);
    EXPECT_EQ(options->NavBarSplitterPosition(), 7);
    EXPECT_EQ(options->DpiPercent(), 100);
    EXPECT_EQ(options->GetFontSizeLevel(), TFontSizeLevel::fslLarge);
    EXPECT_EQ(options->DefaultEngFullNameOrder(), TFullNameOrder::fnoFML);
    EXPECT_EQ(options->DefaultContactTitleOrder(), TContactTitleOrder::ctoFullName);
    EXPECT_EQ(options->DefaultRemindBirthdayBeforeDays(), 5);
    EXPECT_EQ(options->DefaultMailingAddressType(), TMailingAddressType::matBusiness);
    EXPECT_EQ(options->GetFirstDayOfWeek(), 7);
    EXPECT_EQ(options->Workdays(), (TDaysOfWeek{1, 2, 3, 4, 5}));
    EXPECT_EQ(options->Workends(), (TDaysOfWeek{6, 7}));
    // Times are fractions of a day: 8:00 is 8/24, 17:00 is 17/24.
    EXPECT_DOUBLE_EQ(options->WorkStart(), EncodeTime(8, 0, 0, 0));
    EXPECT_DOUBLE_EQ(options->WorkFinish(), EncodeTime(17, 0, 0, 0));
    EXPECT_DOUBLE_EQ(options->TodayEventWidthPercent(), 0.6);
    EXPECT_EQ(options->DefaultRemindSoundFile(), QStringLiteral("Alarm.wav"));
    EXPECT_EQ(options->DefaultRemindEventBeforeMinutes(), 30);
    // 1440 minutes are one full day.
    EXPECT_EQ(options->DefaultRemindAllDayEventBeforeMinutes(), 1440);
    EXPECT_EQ(options->DefaultRemindTaskBeforeMinutes(), 1440);
    EXPECT_EQ(options->DefaultRemindTaskType(), TRemindType::rtBeforeEndTime);
    EXPECT_EQ(options->TaskWorkingMinutesPerDay(), 480);
    // Five days of 480 minutes.
    EXPECT_EQ(options->TaskWorkingMinutesPerWeek(), 2400);
    EXPECT_EQ(options->ReminderSnoozeMinutes(), 5);
    EXPECT_TRUE(options->DeleteRecordConfirmation());
    EXPECT_FALSE(options->EncryptFileConfirmation());
    EXPECT_TRUE(options->ShowTipsAtStartup());
    EXPECT_EQ(options->CurrTipIndex(), 0);
    EXPECT_FLOAT_EQ(options->PortraitVirtualKeyboardWidth(), 0.0f);
    // An absent date stays invalid here, unlike the next update check, which makes up a date when
    // it has none.
    EXPECT_TRUE(TDateUtils::InvalidDate(options->CheckForNewsNextDate()));
    const TqvPasswordGeneratorOptions generator = options->PasswordGeneratorOptions();
    EXPECT_EQ(generator.PasswordLength, 8);
    EXPECT_TRUE(generator.IncludeDigits);
    EXPECT_TRUE(generator.ExcludeSimilarCharacters);
    EXPECT_FALSE(generator.IncludeSpecialCharacters);
    EXPECT_FALSE(options->NetworkVersion());
    // Checked last, after all the getters ran, since reading alone must not create the file.
    EXPECT_FALSE(QFileInfo::exists(OptionsFile()));
}

TEST_F(TOptionsTest, LocaleDependentDefaultsFollowTheLanguage)
{
    WriteLocalIni(QStringLiteral("German"), "[General]\r\nDefaultCountry=Deutschland\r\nDefaultFullNameOrder=4\r\n"
                                            "DefaultEnterPartialNameOrder=1\r\nDefaultIM1Title=Jabber\r\n");
    ChooseLanguage(QStringLiteral("German"));
    auto options = OpenOptions();
    EXPECT_EQ(options->DefaultCountry(), QStringLiteral("Deutschland"));
    // The locale file holds enumeration values as numbers: 4 stands for fnoLF, and 1 below for
    // epnoLastNameFirstName.
    EXPECT_EQ(options->DefaultFullNameOrder(), TFullNameOrder::fnoLF);
    EXPECT_EQ(options->EnterPartialNameOrder(), TEnterPartialNameOrder::epnoLastNameFirstName);
    EXPECT_EQ(options->IM1Title(), QStringLiteral("Jabber"));
    // The German file names no second title, so the built-in one remains.
    EXPECT_EQ(options->IM2Title(), QStringLiteral("AOL Messenger"));
    // A stored value wins over the language's default.
    options->SetDefaultCountry(QStringLiteral("Austria"));
    EXPECT_EQ(options->DefaultCountry(), QStringLiteral("Austria"));
}

TEST_F(TOptionsTest, ReadValuesAreKeptInTheirRanges)
{
    // Each case gives the file's text and the four values read from it. The limits are 80 to 200
    // for the percentage, 0 to 1440 minutes a day, 0 to 10080 (7 × 1440) a week and 0.1 to 0.9 for
    // the width. A number outside is moved to the nearer limit, while text that is no number gives
    // the default.
    struct TCase {
        const char* Content;
        int DpiPercent;
        int PerDay;
        int PerWeek;
        double WidthPercent;
    } cases[] = {
        {"", 100, 480, 2400, 0.6},
        {"[View]\nDpiPercent=50\n[Task]\nTaskWorkingMinutesPerDay=2000\nTaskWorkingMinutesPerWeek=20000\n"
         "[Calendar]\nTodayEventWidthPercent=0.05\n",
         80, 1440, 10080, 0.1},
        {"[View]\nDpiPercent=300\n[Task]\nTaskWorkingMinutesPerDay=-5\nTaskWorkingMinutesPerWeek=-1\n"
         "[Calendar]\nTodayEventWidthPercent=0.95\n",
         200, 0, 0, 0.9},
        {"[View]\nDpiPercent=many\n[Task]\nTaskWorkingMinutesPerDay=abc\nTaskWorkingMinutesPerWeek=\n"
         "[Calendar]\nTodayEventWidthPercent=wide\n",
         100, 480, 2400, 0.6},
        {"[View]\nDpiPercent=125\n[Task]\nTaskWorkingMinutesPerDay=450\nTaskWorkingMinutesPerWeek=99999999999\n"
         "[Calendar]\nTodayEventWidthPercent=0,3\n",
         125, 450, 10080, 0.3},
    };
    for (const TCase& c : cases) {
        WriteOptions(c.Content);
        auto options = OpenOptions();
        EXPECT_EQ(options->DpiPercent(), c.DpiPercent) << c.Content;
        EXPECT_EQ(options->TaskWorkingMinutesPerDay(), c.PerDay) << c.Content;
        // 99999999999 does not fit into 32 bits, yet it must end at the upper limit 10080 and
        // neither wrap round nor fall back to 2400.
        EXPECT_EQ(options->TaskWorkingMinutesPerWeek(), c.PerWeek) << c.Content;
        // A decimal comma is read like a point: "0,3" gives 0.3.
        EXPECT_DOUBLE_EQ(options->TodayEventWidthPercent(), c.WidthPercent) << c.Content;
    }
    auto options = OpenOptions();
    // The setter limits the value before it is stored, so the file gets 200 and not 250.
    options->SetDpiPercent(250);
    EXPECT_EQ(Stored("View", "DpiPercent"), QStringLiteral("200"));
    options->SetDpiPercent(10);
    EXPECT_EQ(Stored("View", "DpiPercent"), QStringLiteral("80"));
}

// Unlike the numbers with ranges, an enumeration value outside its type is not moved to the
// nearest valid one but replaced by the default.
TEST_F(TOptionsTest, EnumerationsAndDaysReadOnlyValidValues)
{
    WriteOptions("[General]\nBiDiMode=9\n[Calendar]\nFirstDayOfWeek=0\nShowLunarOption=2\nWorkdays=$1C0\n"
                 "[Task]\nDefaultRemindTaskType=-1\n[Font]\nFontSizeLevel=4\n");
    auto options = OpenOptions();
    EXPECT_EQ(options->BiDiMode(), TBiDiMode::bdLeftToRight);
    // 0 is no day, since days count from 1 to 7; the default 7 is used.
    EXPECT_EQ(options->GetFirstDayOfWeek(), 7);
    EXPECT_EQ(options->ShowLunarOption(), TShowLunarOption::sloShowLunarAndZodiac);
    EXPECT_EQ(options->DefaultRemindTaskType(), TRemindType::rtBeforeEndTime);
    EXPECT_EQ(options->GetFontSizeLevel(), TFontSizeLevel::fslLargest);
    // Only the low eight bits count: $1C0 holds days 6 and 7.
    EXPECT_EQ(options->Workdays(), (TDaysOfWeek{6, 7}));
    // Weekend days have no key of their own: they are stored as the workdays that remain. Bit n
    // stands for day n, so days 1 to 6 give 2 + 4 + 8 + 16 + 32 + 64 = 126.
    options->SetWorkends(TDaysOfWeek{7});
    EXPECT_EQ(Stored("Calendar", "Workdays"), QStringLiteral("126"));
    EXPECT_EQ(options->Workdays(), (TDaysOfWeek{1, 2, 3, 4, 5, 6}));
}

TEST_F(TOptionsTest, TimesAndNumbersAreWrittenInOneFormAndOldLocaleFormsAreRead)
{
    // Both the format settings and Qt's default locale are process-wide, so they are kept here and
    // put back at the end for the tests that follow.
    const TFormatSettings saved = FormatSettings();
    const QLocale savedLocale;
    TFormatSettings german = TFormatSettings::FromLocale(QLocale(QLocale::German, QLocale::Germany));
    // German uses a decimal comma. If writing followed either of the two settings, the stored
    // texts below would show "0,125" or "2,5".
    SetFormatSettings(german);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    {
        auto options = OpenOptions();
        options->SetWorkStart(EncodeTime(7, 30, 0, 0));
        options->SetTodayEventWidthPercent(0.125);
        options->SetPortraitVirtualKeyboardHeight(2.5f);
        EXPECT_EQ(Stored("Calendar", "WorkStart"), QStringLiteral("07:30:00"));
        EXPECT_EQ(Stored("Calendar", "TodayEventWidthPercent"), QStringLiteral("0.125"));
        EXPECT_EQ(Stored("General", "PortraitVirtualKeyboardHeight"), QStringLiteral("2.5"));
        EXPECT_DOUBLE_EQ(options->TodayEventWidthPercent(), 0.125);
        EXPECT_DOUBLE_EQ(options->WorkStart(), EncodeTime(7, 30, 0, 0));
    }
    // Forms older versions wrote in the user's locale.
    struct TCase {
        // The forms cover 24-hour and 12-hour clocks, either case of the AM/PM mark and points as
        // separators. 12:15 AM is a quarter past midnight, hour 0.
        const char* Text;
        int Hour, Minute;
    } times[] = {{"17:00:00", 17, 0}, {"5:00:00 PM", 17, 0}, {"5:30 pm", 17, 30}, {"12:15 AM", 0, 15},
                 {"17.00", 17, 0},    {"9.05.00", 9, 5},     {"8:00", 8, 0}};
    for (const TCase& c : times) {
        WriteOptions(QByteArray("[Calendar]\nWorkFinish=") + c.Text + "\nTodayEventWidthPercent=0,4\n");
        auto options = OpenOptions();
        EXPECT_DOUBLE_EQ(options->WorkFinish(), EncodeTime(c.Hour, c.Minute, 0, 0)) << c.Text;
        // The number with a comma is read beside every time form, still under the German settings.
        EXPECT_DOUBLE_EQ(options->TodayEventWidthPercent(), 0.4);
    }
    // No time at all: the default, never a day count read as a time.
    for (const char* text : {"0.75", "13:70", "25:00", "noon", "1:00 XM"}) {
        // "0.75" would be 18:00 as a fraction of a day, and as a time with a point it would have
        // 75 minutes; it must give neither. The others have a minute or hour out of range, no
        // digits or an unknown mark.
        WriteOptions(QByteArray("[Calendar]\nWorkFinish=") + text + "\n");
        EXPECT_DOUBLE_EQ(OpenOptions()->WorkFinish(), EncodeTime(17, 0, 0, 0)) << text;
    }
    QLocale::setDefault(savedLocale);
    SetFormatSettings(saved);
}

TEST_F(TOptionsTest, TheNextUpdateCheckIsNeverNull)
{
    // The clock stands at noon, so that the half day would show up in the date if it were not cut
    // off.
    SetClock([] { return EncodeDate(2026, 3, 1) + 0.5; });
    auto options = OpenOptions();
    // With nothing stored the answer is today plus 14 days: 1 March gives 15 March.
    EXPECT_DOUBLE_EQ(options->CheckForUpdatesNextDate(), EncodeDate(2026, 3, 15));
    // Only the getter has run so far, so it is the read that stored the date, as a whole day
    // number.
    EXPECT_EQ(Stored("General", "CheckForUpdatesNextDate"), QString::number(static_cast<int>(EncodeDate(2026, 3, 15))));
    options->SetCheckForUpdatesNextDate(NullDateTime);
    // A null date is not stored as such: 3000000 is written in its place, and the next read again
    // answers 14 days from today.
    EXPECT_EQ(Stored("General", "CheckForUpdatesNextDate"), QStringLiteral("3000000"));
    EXPECT_DOUBLE_EQ(options->CheckForUpdatesNextDate(), EncodeDate(2026, 3, 15));
    // A date keeps only its day.
    options->SetCheckForNewsNextDate(EncodeDate(2026, 4, 2) + 0.75);
    EXPECT_DOUBLE_EQ(options->CheckForNewsNextDate(), EncodeDate(2026, 4, 2));
}

TEST_F(TOptionsTest, ASpareCalendarNeedsTheLocalesPermission)
{
    const QString guid = QStringLiteral("{5A1E0C3B-8F4D-4B7A-9C2E-1D3F5A7B9C0D}");
    WriteOptions("[Calendar]\nSpareCalendar=" + guid.toUtf8() + "\n");
    {
        // The file does name a calendar, but without the locale's permission every getter answers
        // as if there were none.
        auto options = OpenOptions();
        EXPECT_FALSE(options->AllowUseAllCalendars());
        EXPECT_FALSE(options->HasSpareCalendar());
        EXPECT_TRUE(options->SpareCalendarGUIDString().isEmpty());
        EXPECT_EQ(options->SpareCalendar(), nullptr);
    }
    WriteLocalIni(QStringLiteral("English"), "[General]\r\nAllowUseAllCalendars=1\r\n");
    // The first options have already asked for the permission. Freeing the sole objects makes the
    // next ones start from the locale file just written.
    TSoleRegistry::FreeAll();
    auto options = OpenOptions();
    EXPECT_TRUE(options->HasSpareCalendar());
    EXPECT_EQ(options->SpareCalendarGUID(), TqvUtils::StringToGUID(guid));
    // The calendar comes from the registered lookup.
    int marker = 0;
    // Only the address is compared and handed back, never followed, so any distinct address will
    // do as a calendar.
    auto* calendar = reinterpret_cast<TCalendar*>(&marker);
    // The two functions translate between identifier and calendar in either direction. They hold
    // references to locals of this test, which is why the lookup is emptied before the test
    // returns.
    TOptions::SetCalendarLookup(
        {[&](const TGUID& AGUID) { return AGUID == TqvUtils::StringToGUID(guid) ? calendar : nullptr; },
         [&](TCalendar*) { return TqvUtils::StringToGUID(guid); }});
    EXPECT_EQ(options->SpareCalendar(), calendar);
    options->SetSpareCalendar(nullptr);
    // Setting no calendar keeps the key but without a value; a removed key would read as
    // "<missing>".
    EXPECT_EQ(Stored("Calendar", "SpareCalendar"), QString());
    EXPECT_FALSE(options->HasSpareCalendar());
    options->SetSpareCalendar(calendar);
    EXPECT_EQ(Stored("Calendar", "SpareCalendar"), guid);
    options->SetHasSpareCalendar(true);
    EXPECT_FALSE(options->HasSpareCalendar());
    // The file is changed behind the open options, which read it again on the next call. Text that
    // is no identifier counts as no calendar.
    WriteOptions("[Calendar]\nSpareCalendar=not a guid\n");
    EXPECT_FALSE(options->HasSpareCalendar());
    TOptions::SetCalendarLookup({});
}

TEST_F(TOptionsTest, RecoveringConfirmationsRestoresEveryDefault)
{
    auto options = OpenOptions();
    // Each setting is moved away from its default first, so that the recovery has something to
    // undo.
    options->SetDeleteRecordConfirmation(false);
    options->SetMinToTrayIconPrompt(false);
    options->SetEncryptFileConfirmation(true);
    options->SetShowToolbar(false);
    options->RecoverAllActionConfirmation();
    EXPECT_TRUE(options->DeleteRecordConfirmation());
    EXPECT_TRUE(options->MinToTrayIconPrompt());
    // The default of this one is false, so recovering does not simply switch every confirmation
    // on.
    EXPECT_FALSE(options->EncryptFileConfirmation());
    // Other sections stay.
    EXPECT_FALSE(options->ShowToolbar());
}

TEST_F(TOptionsTest, RecentFilesRoundTripRelativeToTheProgramFolder)
{
    MakePortable();
    // Each position is looked up as MRUn first and as the older Filen only when MRUn is absent.
    // Here position 1 comes from MRU1, 2 from File2, 3 is empty, and MRU9 lies beyond the default
    // count of 5.
    WriteOptions("[RecentFiles]\nMRU1=Data/My.cvqw\nFile2=/old/Second.cvqw\nFile3=/old/Third.cvqw\n"
                 "MRU3=\nMRU9=/stale.cvqw\n");
    auto options = OpenOptions();
    QStringList files;
    options->LoadRecentFiles(files);
    // MRU3 is present but empty: it stands, and the older File3 is not read.
    EXPECT_EQ(files, (QStringList{ProgramPath() + QStringLiteral("Data/My.cvqw"), QStringLiteral("/old/Second.cvqw")}));

    const QString cloud = QStringLiteral("Cloud|1234|:");
    const QString server = QStringLiteral("db.example.com/3051:/srv/data/Team.cvqw");
    // Only the path below the program folder is shortened; server and cloud entries are stored
    // whole. MRU1 and MRU3 are already in the section and keep their places, MRU2 is added behind
    // them, which gives the key order expected below.
    options->SaveRecentFiles({ProgramPath() + QStringLiteral("Data/New.cvqw"), server, cloud});
    EXPECT_EQ(Stored("RecentFiles", "MRU1"), QStringLiteral("Data/New.cvqw"));
    EXPECT_EQ(Stored("RecentFiles", "MRU2"), server);
    EXPECT_EQ(Stored("RecentFiles", "MRU3"), cloud);
    // Keys of entries the list no longer has are gone, the older keys too.
    EXPECT_EQ(TMemIniFile(OptionsFile()).ReadSection(QStringLiteral("RecentFiles")),
              (QStringList{QStringLiteral("MRU1"), QStringLiteral("MRU3"), QStringLiteral("MRU2")}));
    options->LoadRecentFiles(files);
    EXPECT_EQ(files, (QStringList{ProgramPath() + QStringLiteral("Data/New.cvqw"), server, cloud}));
    // Gives the text as stored, without putting the program folder in front as LoadRecentFiles
    // does.
    EXPECT_EQ(options->GetRecentFile(1), QStringLiteral("Data/New.cvqw"));

    // The list keeps at most RecentFilesMaxCount entries; a shorter list drops keys.
    options->SetRecentFilesMaxCount(2);
    // Three files against a limit of 2: the last is not stored, and the MRU3 left from the earlier
    // save has to go.
    options->SaveRecentFiles({QStringLiteral("/a.cvqw"), QStringLiteral("/b.cvqw"), QStringLiteral("/c.cvqw")});
    EXPECT_EQ(TMemIniFile(OptionsFile()).ReadSection(QStringLiteral("RecentFiles")),
              (QStringList{QStringLiteral("MRU1"), QStringLiteral("MRU2")}));
    options->SaveRecentFiles({QStringLiteral("/a.cvqw")});
    EXPECT_EQ(TMemIniFile(OptionsFile()).ReadSection(QStringLiteral("RecentFiles")),
              QStringList{QStringLiteral("MRU1")});
    // Letter case counts: a folder that only looks like the program folder stays whole.
    const QString upper = ProgramPath().toUpper() + QStringLiteral("x.cvqw");
    options->SaveRecentFiles({upper});
    EXPECT_EQ(Stored("RecentFiles", "MRU1"), upper);
}

TEST_F(TOptionsTest, AnAbsurdRecentFilesCountIsLimited)
{
    // A loop that trusted this count would look up two thousand million keys; loading has to
    // finish at once with the one entry there is.
    WriteOptions("[General]\nRecentFilesMaxCount=2000000000\n[RecentFiles]\nMRU1=/a.cvqw\n");
    auto options = OpenOptions();
    QStringList files;
    options->LoadRecentFiles(files);
    EXPECT_EQ(files, QStringList{QStringLiteral("/a.cvqw")});
}

TEST_F(TOptionsTest, PortableBackupFoldersAreStoredRelativeAndFollowTheProgram)
{
    MakePortable();
    auto options = OpenOptions();
    EXPECT_EQ(options->BackupPath(), ProgramPath() + QStringLiteral("Backup/"));
    options->SetBackupPath(ProgramPath() + QStringLiteral("My Backups/"));
    // The part up to and including the program folder's slash is cut off, which is what lets the
    // stored value survive a move.
    EXPECT_EQ(Stored("General", "BackupPath"), QStringLiteral("My Backups/"));
    options->SetAutoBackupPath(ProgramPath() + QStringLiteral("Auto"));
    // Stored without a closing slash, as it was given; the getter adds one when it answers.
    EXPECT_EQ(Stored("General", "AutoBackupPath"), QStringLiteral("Auto"));

    // The installation moves (another mount point): the folders move with it.
    const QString content = QString::fromUtf8(ReadWholeFile(OptionsFile()));
    // The options file lies outside the program folder in the test's root, so the same object goes
    // on reading it after the move.
    MoveProgramTo(QStringLiteral("stick"));
    MakePortable();
    EXPECT_EQ(options->BackupPath(), ProgramPath() + QStringLiteral("My Backups/"));
    // The test itself never makes this folder, so it is there because the options made it.
    EXPECT_TRUE(QFileInfo(options->BackupPath()).isDir());
    EXPECT_EQ(options->AutoBackupPath(), ProgramPath() + QStringLiteral("Auto/"));
    EXPECT_FALSE(content.isEmpty());
}

TEST_F(TOptionsTest, BackupFoldersThatCannotBeMadeGiveTheDefault)
{
    // A plain file stands where the parent folder would have to be, so making the folder fails for
    // every user, root included.
    WriteFileAt(FRoot.FilePath(QStringLiteral("a file")), "not a folder");
    auto options = OpenOptions();
    options->SetBackupPath(FRoot.FilePath(QStringLiteral("a file/Backups")));
    // The setter accepts the unusable path; it is the getter that finds the folder cannot be made
    // and answers with the default.
    EXPECT_EQ(options->BackupPath(), TAppInfo::DefaultBackupPath());
    options->SetAutoBackupPath(FRoot.FilePath(QStringLiteral("a file/Auto")));
    EXPECT_EQ(options->AutoBackupPath(), TAppInfo::DefaultAutoBackupPath());
    // The default is not merely named: the folder exists once the getter has answered.
    EXPECT_TRUE(QFileInfo(TAppInfo::DefaultAutoBackupPath()).isDir());
    // An empty value names no folder.
    options->SetBackupPath(QString());
    EXPECT_EQ(options->BackupPath(), TAppInfo::DefaultBackupPath());
    // A normal installation stores folders as given.
    const QString mine = FRoot.FilePath(QStringLiteral("mine/"));
    options->SetBackupPath(mine);
    EXPECT_EQ(Stored("General", "BackupPath"), mine);
    EXPECT_EQ(options->BackupPath(), mine);
}

TEST_F(TOptionsTest, TheOptionsFileIsCreatedForTheUserAloneAndNotRewrittenWithoutAChange)
{
    auto options = OpenOptions();
    options->SetShowToolbar(false);
    // Read and write for the owner, nothing for anyone else.
    EXPECT_EQ(FileMode(OptionsFile()), 0600u);
    // A save puts a new file in the old one's place, so the inode shows whether one was written
    // even when the content is the same.
    const auto inode = FileInode(OptionsFile());
    const QByteArray content = ReadWholeFile(OptionsFile());
    // None of these four calls changes a value, including the empty recent list and the recovery
    // of confirmations that were never stored.
    options->SetShowToolbar(false);
    options->SaveRecentFiles({});
    options->RecoverAllActionConfirmation();
    options->Save();
    EXPECT_EQ(FileInode(OptionsFile()), inode);
    EXPECT_EQ(ReadWholeFile(OptionsFile()), content);
    options->SetShowToolbar(true);
    EXPECT_NE(FileInode(OptionsFile()), inode);
    // The replacement is a new file and needs the restricted mode again; it does not inherit it
    // from the old one.
    EXPECT_EQ(FileMode(OptionsFile()), 0600u);
}

TEST_F(TOptionsTest, AFileHeldInMemoryIsWrittenOnlyWhenItChanged)
{
    WriteOptions("[View]\r\nShowToolbar=0\r\n\r\n");
    const auto inode = FileInode(OptionsFile());
    {
        auto options = OpenOptions(true);
        EXPECT_FALSE(options->ShowToolbar());
        // Sets the value already there, so the destructor at the end of the block has nothing to
        // write.
        options->SetShowToolbar(false);
    }
    EXPECT_EQ(FileInode(OptionsFile()), inode);
    {
        auto options = OpenOptions(true);
        options->SetShowStatusBar(false);
        // Stored looks at the disk, where the change must not be seen before Save.
        EXPECT_EQ(Stored("View", "ShowStatusBar"), QStringLiteral("<missing>"));
        options->Save();
        EXPECT_EQ(Stored("View", "ShowStatusBar"), QStringLiteral("0"));
        // The second Save finds nothing new and must leave the file just written in place.
        const auto saved = FileInode(OptionsFile());
        options->Save();
        EXPECT_EQ(FileInode(OptionsFile()), saved);
        // Deliberately not followed by Save: the end of the block has to write it.
        options->SetShowStatusBar(true);
    }
    // The destructor saved the last change.
    EXPECT_EQ(Stored("View", "ShowStatusBar"), QStringLiteral("1"));
    // A new file held in memory is created for the user alone.
    QFile::remove(OptionsFile());
    // The temporary object is destroyed at the end of this statement, and that is what writes the
    // file.
    OpenOptions(true)->SetNavBarWidth(200);
    EXPECT_EQ(FileMode(OptionsFile()), 0600u);
}

TEST_F(TOptionsTest, AReadOnceScopeReadsTheFileOnceAndStillSeesItsOwnWrites)
{
    WriteOptions("[View]\r\nShowToolbar=0\r\n\r\n[General]\r\nServer=first\r\n");
    auto options = OpenOptions();
    // Another program changes the file: not seen while a scope lives.
    auto changeOutside = [this](const char* AServer) {
        // A separate ini object stands for the other program, so the options are not told of the
        // change.
        TMemIniFile outside(OptionsFile());
        outside.WriteString(QStringLiteral("General"), QStringLiteral("Server"), QString::fromUtf8(AServer));
        outside.UpdateFile();
    };
    {
        // While the scope lives the getters use content read once instead of reading the file for
        // each value.
        TOptions::TReadOnceScope scope(*options);
        EXPECT_EQ(options->Server(), QStringLiteral("first"));
        changeOutside("outside");
        EXPECT_EQ(options->Server(), QStringLiteral("first"));
        EXPECT_FALSE(options->ShowToolbar());
        {
            // The end of an inner scope must not end the outer one: further down a change from
            // outside still goes unseen.
            TOptions::TReadOnceScope nested(*options);
        }
        // A write through the options is read back at once, and the file is
        // read anew with it (the other program's change comes too).
        options->SetShowToolbar(true);
        EXPECT_TRUE(options->ShowToolbar());
        // Without the new read, the write would have been based on the old content and would have
        // put "first" back over the other program's "outside".
        EXPECT_EQ(options->Server(), QStringLiteral("outside"));
        // A write is measured against the file, not the content held: a value
        // the held content has but the file no longer has is still written.
        changeOutside("second");
        // At this point the held content says "outside" and the file says "second". Comparing with
        // the held content would find no change and lose the write.
        options->SetServer(QStringLiteral("outside"));
        EXPECT_EQ(Stored("General", "Server"), QStringLiteral("outside"));
        changeOutside("third");
        // The file now says "third", but the last write was the last time it was read, so the held
        // value stands until the scope ends.
        EXPECT_EQ(options->Server(), QStringLiteral("outside"));
    }
    // Once the scope ended every read reads the file again.
    EXPECT_EQ(options->Server(), QStringLiteral("third"));
    EXPECT_TRUE(options->ShowToolbar());

    // Options held in memory are read from memory anyway.
    auto inMemory = OpenOptions(true);
    // The scope must also do no harm here, where writes go to memory and the file is not read
    // again.
    TOptions::TReadOnceScope scope(*inMemory);
    inMemory->SetServer(QStringLiteral("memory"));
    EXPECT_EQ(inMemory->Server(), QStringLiteral("memory"));
}

TEST_F(TOptionsTest, BadValuesAreRefusedAndTheFileKeepsItsContent)
{
    WriteOptions("[General]\r\nServer=old\r\n");
    const QByteArray before = ReadWholeFile(OptionsFile());
    auto options = OpenOptions();
    // A line break in a value would begin a new line of the ini file, and the rest would be read
    // as another entry.
    EXPECT_THROW(options->SetServer(QStringLiteral("two\nlines")), EIniFileException);
    // Here the first argument becomes part of the key, and a "=" in a key would move the border
    // between key and value.
    EXPECT_THROW(options->SetInstStatSuccess(QStringLiteral("a=b"), true), EIniFileException);
    EXPECT_EQ(ReadWholeFile(OptionsFile()), before);
    EXPECT_EQ(options->Server(), QStringLiteral("old"));

    // A file that cannot be written: a clear error, nothing lost.
    QDir().mkpath(FRoot.FilePath(QStringLiteral("folder.ini")));
    // A folder stands in the file's place. Reading it gives the defaults, as for a missing file,
    // while writing throws.
    TOptions folder(FRoot.FilePath(QStringLiteral("folder.ini")), false);
    EXPECT_TRUE(folder.ShowToolbar());
    EXPECT_THROW(folder.SetShowToolbar(false), EIniFileException);
}

TEST_F(TOptionsTest, SmallSettingsRoundTrip)
{
    auto options = OpenOptions();
    // Larger than 2147483647, so it only comes back whole if the minutes are 64 bits wide all the
    // way through the file.
    options->SetDefaultRemindEventBeforeMinutes(5000000000LL);
    EXPECT_EQ(options->DefaultRemindEventBeforeMinutes(), 5000000000LL);
    options->SetInstStatSuccess(QStringLiteral("{SOFT-1}"), true);
    EXPECT_TRUE(options->GetInstStatSuccess(QStringLiteral("{SOFT-1}")));
    // The mark is kept for each identifier on its own; one never stored reads as false.
    EXPECT_FALSE(options->GetInstStatSuccess(QStringLiteral("{SOFT-2}")));
    options->SetFormBounds(QStringLiteral("TMainForm"), 2, 10, 20, 800, 600, 120);
    // All six numbers share one value, in the order state, left, top, width, height, ppi. Changing
    // the order would misread positions already stored.
    EXPECT_EQ(Stored("FormBounds", "TMainForm"), QStringLiteral("2,10,20,800,600,120"));
    int state, left, top, width, height, ppi;
    options->GetFormBounds(QStringLiteral("TMainForm"), state, left, top, width, height, ppi);
    EXPECT_EQ((std::vector<int>{state, left, top, width, height, ppi}), (std::vector<int>{2, 10, 20, 800, 600, 120}));
    TqvPasswordGeneratorOptions generator;
    generator.PasswordLength = 20;
    generator.IncludeDigits = false;
    generator.IncludeSpecialCharacters = true;
    options->SetPasswordGeneratorOptions(generator);
    // The key is "IncludeDigit" although the member is IncludeDigits; matching the key to the
    // member would lose values already stored.
    EXPECT_EQ(Stored("PasswordGenerator", "IncludeDigit"), QStringLiteral("0"));
    const TqvPasswordGeneratorOptions read = options->PasswordGeneratorOptions();
    EXPECT_EQ(read.PasswordLength, 20);
    EXPECT_FALSE(read.IncludeDigits);
    EXPECT_TRUE(read.IncludeSpecialCharacters);
}

TEST_F(TOptionsTest, TheStickyNoteColourFallsBackToLightYellow)
{
    // The bytes run blue, green, red from the high end: 99 blue with full green and red is a light
    // yellow.
    const TColor lightYellow = 0x0099FFFF;
    struct TCase {
        // A null pointer means the key is absent, an empty text that it is there without a value;
        // both lead to the default.
        const char* Stored;
        TColor Expected;
    } cases[] = {{nullptr, lightYellow},    {"", lightYellow},          {"clRed", clRed},
                 {"$00FF8040", 0x00FF8040}, {"no colour", lightYellow}, {"$XYZ", lightYellow}};
    for (const TCase& c : cases) {
        WriteOptions(c.Stored ? QByteArray("[StickyNote]\nDefaultStickyNoteBackColor=") + c.Stored + "\n"
                              : QByteArray());
        // A colour may be given by name or as "$" with hexadecimal digits. "$XYZ" shows that the
        // sign alone is not enough.
        EXPECT_EQ(OpenOptions()->DefaultStickyNoteBackColor(), c.Expected) << (c.Stored ? c.Stored : "missing");
    }
    auto options = OpenOptions();
    options->SetDefaultStickyNoteBackColor(clYellow);
    // A colour that has a name is written by that name rather than as a number.
    EXPECT_EQ(Stored("StickyNote", "DefaultStickyNoteBackColor"), QStringLiteral("clYellow"));
    EXPECT_EQ(options->DefaultStickyNoteBackColor(), clYellow);
}

TEST_F(TOptionsTest, ASoundOfTheProgramsSoundFolderIsStoredByItsName)
{
    auto options = OpenOptions();
    // Only the file name is kept for a sound in the program's own folder, so the setting does not
    // depend on where the program lies.
    options->SetDefaultRemindSoundFile(ProgramPath() + QStringLiteral("Sound/Bell.wav"));
    EXPECT_EQ(options->DefaultRemindSoundFile(), QStringLiteral("Bell.wav"));
    const QString other = FRoot.FilePath(QStringLiteral("sounds/Bell.wav"));
    options->SetDefaultRemindSoundFile(other);
    EXPECT_EQ(options->DefaultRemindSoundFile(), other);
    const QString upper = ProgramPath() + QStringLiteral("SOUND/Bell.wav");
    // The folder comparison respects letter case: "SOUND" is another folder than "Sound", so the
    // path stays whole.
    options->SetDefaultRemindSoundFile(upper);
    EXPECT_EQ(options->DefaultRemindSoundFile(), upper);
}

TEST_F(TOptionsTest, StartingWithTheSessionIsAnAutostartEntry)
{
    auto options = OpenOptions();
    EXPECT_FALSE(options->RunOnWindowsStartup());
    options->SetRunOnWindowsStartup(true);
    EXPECT_TRUE(options->RunOnWindowsStartup());
    // The setting has no key in the options file; the presence of this entry in the autostart
    // folder is what the getter reports.
    const QString entry = FRoot.FilePath(QStringLiteral("config/autostart/Corvellan Organizer.desktop"));
    const QString text = QString::fromUtf8(ReadWholeFile(entry));
    // The entry starts the program with an argument that tells it was started by the session.
    EXPECT_TRUE(text.contains(QStringLiteral("/startup"))) << text.toStdString();
    options->SetRunOnWindowsStartup(false);
    EXPECT_FALSE(options->RunOnWindowsStartup());
    // Switching off removes the entry rather than marking it as disabled.
    EXPECT_FALSE(QFileInfo::exists(entry));
}

TEST_F(TOptionsTest, TheProgramsOptionsRegisterThemselvesAndLeaveAtTheEnd)
{
    // One registration serves three ways in: the sole options, the font options and the update
    // check options are the same object.
    TOptions::RegisterOptions();
    TOptions* options = TOptions::Sole(false);
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->FileName(), UserDataPath() + QStringLiteral("CorvellanOrganizer.ini"));
    EXPECT_EQ(TqvFontOptions::FontOptions(), options);
    EXPECT_EQ(CheckForUpdatesOptions(), options);
    TqvPasswordGeneratorOptions generator;
    generator.PasswordLength = 12;
    // A free function without an options argument; it reaches the registered object and through it
    // the file.
    SavePasswordGeneratorOptions(generator);
    EXPECT_EQ(LoadPasswordGeneratorOptions().PasswordLength, 12);
    TqvFontOptions::SetFontSizeLevel(TFontSizeLevel::fslSmall);
    EXPECT_EQ(options->GetFontSizeLevel(), TFontSizeLevel::fslSmall);
    EXPECT_TRUE(CheckForUpdatesOptions()->GetExtraReleaseNotes(0).isEmpty());
    EXPECT_TRUE(options->FirstTimeToUse());
    // the rich-text editor defaults live in the same file
    TqvRichViewEditOptions::Sole()->SetDefaultLeftMargin(12);
    // Read from the options' own ini file, which shows that the editor defaults did not go to a
    // file of their own.
    EXPECT_EQ(options->IniFile().ReadInteger(QStringLiteral("RichViewEdit"), QStringLiteral("DefaultLeftMargin"), -1),
              12);

    // The sole options are destroyed here, and the two other ways in must answer null afterwards
    // instead of pointing at the freed object. FirstTimeToUse was still true above and is false
    // when the file is opened again.
    TSoleRegistry::FreeAll();
    EXPECT_EQ(TqvFontOptions::FontOptions(), nullptr);
    EXPECT_EQ(CheckForUpdatesOptions(), nullptr);
    // 12 is what was saved, but without registered options the function answers with the built-in
    // length of 8.
    EXPECT_EQ(LoadPasswordGeneratorOptions().PasswordLength, 8);
    // The program has been used once.
    EXPECT_FALSE(TOptions(TAppInfo::OptionsFile(), false).FirstTimeToUse());
}

} // namespace
