#pragma once

// The user's program settings in the options file (TAppInfo::OptionsFile): an
// ini file named after the program, in the data folder (beside the program in
// the portable edition). Every setting is a property whose getter reads the file
// and whose setter writes it: nothing is kept in memory, so two readers always
// see the same value. A missing key gives the setting's default; several
// defaults follow the interface language (TLocal).
//
// Values are written in one form that does not depend on the user's locale
// (numbers with ".", times as "hh:nn:ss"); the forms older versions wrote in the
// user's locale are still read. The file is created readable by the user alone,
// and a write that would not change it leaves it alone.
//
// On a removable drive the file is held in memory and written by Save, and only
// when its text changed; elsewhere every write reaches the file at once.

#include "Graphics.h"
#include "IniFiles.h"
#include "OptionTypes.h"
#include "OptionsInterfaces.h"
#include "qvCheckForSoftUpdates.h"
#include "qvDateUtils.h"
#include "qvFontOptions.h"
#include "qvPasswordGenerator.h"
#include "qvSole.h"
#include "qvTypes.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class TLocal;
class TPrivateIniFile;

// A Boolean, integer or text setting whose key is its property's name.
#define XO_OPTION_BOOL(AName, ASection, ADefault)                                                                      \
    bool AName() const                                                                                                 \
    {                                                                                                                  \
        return FIniFile->ReadBool(QStringLiteral(ASection), QStringLiteral(#AName), ADefault);                         \
    }                                                                                                                  \
    void Set##AName(bool AValue)                                                                                       \
    {                                                                                                                  \
        FIniFile->WriteBool(QStringLiteral(ASection), QStringLiteral(#AName), AValue);                                 \
    }
#define XO_OPTION_INT(AName, ASection, ADefault)                                                                       \
    int32_t AName() const                                                                                              \
    {                                                                                                                  \
        return FIniFile->ReadInteger(QStringLiteral(ASection), QStringLiteral(#AName), ADefault);                      \
    }                                                                                                                  \
    void Set##AName(int32_t AValue)                                                                                    \
    {                                                                                                                  \
        FIniFile->WriteInteger(QStringLiteral(ASection), QStringLiteral(#AName), AValue);                              \
    }
#define XO_OPTION_STR(AName, ASection, AKey, ADefault)                                                                 \
    QString AName() const                                                                                              \
    {                                                                                                                  \
        return FIniFile->ReadString(QStringLiteral(ASection), QStringLiteral(AKey), ADefault);                         \
    }                                                                                                                  \
    void Set##AName(const QString& AValue)                                                                             \
    {                                                                                                                  \
        FIniFile->WriteString(QStringLiteral(ASection), QStringLiteral(AKey), AValue);                                 \
    }

class TOptions : public TNoRefInterfacedObject,
                 public ICheckForUpdatesOptions,
                 public ITipsOptions,
                 public ICalendarOptions,
                 public IFontOptions {
public:
    // The program's options file: held in memory when it lies on a removable drive.
    TOptions();
    // Options in the given file, held in memory when AInMemory. EFOpenError when
    // an existing file cannot be read into memory.
    TOptions(const QString& AFileName, bool AInMemory);
    // Saves a file held in memory. The program's options (Sole) also leave the
    // registrations they made and record that the program has been used.
    ~TOptions() override;
    TOptions(const TOptions&) = delete;
    TOptions& operator=(const TOptions&) = delete;

    // The program's options, made on first use when ACreate is true.
    static TOptions* Sole(bool ACreate = true);
    // Start-up: makes the program's options, hands their file to the rich-text
    // editor options (which keep their own section in it) and registers them as
    // the font-size provider, the update check's options and the password
    // generator's loader and saver. Their destruction at program end removes the registrations.
    static void RegisterOptions();

    const QString& FileName() const { return FFileName; }
    bool InMemory() const { return FInMemory; }
    TCustomIniFile& IniFile() const { return *FIniFile; }
    // Writes a file held in memory when its text differs from the text loaded or
    // last saved; nothing for a file written at once.
    void Save();

    // While one lives, a file written at once is read once (when it begins,
    // and again after each write through these options) rather than at every
    // read of an option: for work that reads the same options again and again,
    // such as an import making a new record per line. Changes that other
    // programs make to the file meanwhile are seen once it ends. Scopes nest.
    class TReadOnceScope {
    public:
        explicit TReadOnceScope(TOptions& AOptions);
        ~TReadOnceScope();
        TReadOnceScope(const TReadOnceScope&) = delete;
        TReadOnceScope& operator=(const TReadOnceScope&) = delete;

    private:
        TPrivateIniFile* FIniFile;
        // The language's defaults (the default country of a new contact...)
        // are held too.
        TLocal* FLocal;
    };

    // ---- General
    XO_OPTION_BOOL(MinimizeToSystemTray, "General", false)
    XO_OPTION_BOOL(MinimizeOnClose, "General", false)
    XO_OPTION_BOOL(RequireLoginFromMinimum, "General", false)
    XO_OPTION_BOOL(AllowMultipleInstances, "General", false)
    XO_OPTION_BOOL(CheckForUpdatesAtStartup, "General", true)
    // A missing or null date is replaced by today + 14 days, stored and answered.
    TDateTime CheckForUpdatesNextDate();
    void SetCheckForUpdatesNextDate(TDateTime AValue);
    // The null date when missing.
    TDateTime CheckForNewsNextDate() const;
    void SetCheckForNewsNextDate(TDateTime AValue);
    TDateTime CheckForAdsNextDate() const;
    void SetCheckForAdsNextDate(TDateTime AValue);
    XO_OPTION_BOOL(ShowBetaVersionPromptOnStartup, "General", true)
    XO_OPTION_BOOL(FirstTimeToUse, "General", true)
    // The folder for backups, with a trailing "/"; in the portable edition a
    // relative value lies below the program folder. Created when missing; the
    // default folder when it cannot be. The setters store a folder below the
    // portable program folder relative to it.
    QString BackupPath() const;
    void SetBackupPath(const QString& AValue);
    QString AutoBackupPath() const;
    void SetAutoBackupPath(const QString& AValue);
    XO_OPTION_BOOL(AutoBackup, "General", true)
    TBiDiMode BiDiMode() const;
    void SetBiDiMode(TBiDiMode AValue);
    XO_OPTION_INT(RecentFilesMaxCount, "General", 5)
    XO_OPTION_BOOL(RememberFilePassword, "General", false)
    XO_OPTION_BOOL(RememberServerPassword, "General", true)
    XO_OPTION_BOOL(RememberCloudPassword, "General", true)
    // The last database server, its ID and the last cloud account.
    XO_OPTION_STR(Server, "General", "Server", QString())
    XO_OPTION_STR(ServerID, "General", "ServerID", QString())
    XO_OPTION_STR(CloudAccountID, "General", "CloudAccountID", QString())
    float PortraitVirtualKeyboardWidth() const;
    void SetPortraitVirtualKeyboardWidth(float AValue);
    float PortraitVirtualKeyboardHeight() const;
    void SetPortraitVirtualKeyboardHeight(float AValue);
    float LandscapeVirtualKeyboardWidth() const;
    void SetLandscapeVirtualKeyboardWidth(float AValue);
    float LandscapeVirtualKeyboardHeight() const;
    void SetLandscapeVirtualKeyboardHeight(float AValue);
    // Whether the installation report of a software was delivered; the key is
    // the software's identifier.
    bool GetInstStatSuccess(const QString& ASoftwareID) const;
    void SetInstStatSuccess(const QString& ASoftwareID, bool AValue);

    // ---- View
    XO_OPTION_BOOL(ShowToolbar, "View", true)
    XO_OPTION_BOOL(ShowStatusBar, "View", true)
    XO_OPTION_INT(NavBarWidth, "View", 196)
    XO_OPTION_INT(NavBarSplitterPosition, "View", 7)
    XO_OPTION_STR(NavBarPanelIndexInfo, "View", "NavBarPanelIndexInfo", QString())
    XO_OPTION_STR(NavBarPanelVisibleInfo, "View", "NavBarPanelVisibleInfo", QString())
    // 80 to 200, on reading and on writing.
    int32_t DpiPercent() const;
    void SetDpiPercent(int32_t AValue);

    // ---- Font (texts of the font utilities' font form, colour included)
    TFontSizeLevel GetFontSizeLevel() override;
    void SetFontSizeLevel(TFontSizeLevel AValue) override;
    XO_OPTION_STR(DefaultCommentFontString, "Font", "DefaultCommentFont", QString())
    XO_OPTION_STR(DefaultNoteFontString, "Font", "DefaultNoteFont", QString())
    XO_OPTION_STR(DefaultDiaryFontString, "Font", "DefaultDiaryFont", QString())
    XO_OPTION_STR(FolderFontString, "Font", "FolderFont", QString())
    XO_OPTION_STR(RecordListFontString, "Font", "RecordListFont", QString())
    XO_OPTION_STR(RecordDetailsFontString, "Font", "RecordDetailsFont", QString())
    XO_OPTION_STR(ReminderListFontString, "Font", "ReminderListFont", QString())
    XO_OPTION_STR(CalendarFontString, "Font", "CalendarFont", QString())
    // The fonts as objects: TOptionsForms (datafiles/ui/OptionsForms.h).

    // ---- Contact (defaults from the locale unless stated)
    QString DefaultCountry() const;
    void SetDefaultCountry(const QString& AValue);
    TEnterContactNameKind EnterContactNameKind() const;
    void SetEnterContactNameKind(TEnterContactNameKind AValue);
    TEnterPartialNameOrder EnterPartialNameOrder() const;
    void SetEnterPartialNameOrder(TEnterPartialNameOrder AValue);
    XO_OPTION_STR(EnterAddressOrder, "Contact", "EnterAddressOrder", QString())
    TFullNameOrder DefaultFullNameOrder() const;
    void SetDefaultFullNameOrder(TFullNameOrder AValue);
    // fnoFML when missing.
    TFullNameOrder DefaultEngFullNameOrder() const;
    void SetDefaultEngFullNameOrder(TFullNameOrder AValue);
    // ctoFullName when missing.
    TContactTitleOrder DefaultContactTitleOrder() const;
    void SetDefaultContactTitleOrder(TContactTitleOrder AValue);
    bool SupportsPHS() const;
    void SetSupportsPHS(bool AValue);
    QString AbbrArithmeticGUIDString() const;
    void SetAbbrArithmeticGUIDString(const QString& AValue);
    QString SurnameManagerGUIDString() const;
    void SetSurnameManagerGUIDString(const QString& AValue);
    QString IM1Title() const;
    void SetIM1Title(const QString& AValue);
    QString IM2Title() const;
    void SetIM2Title(const QString& AValue);
    QString IM3Title() const;
    void SetIM3Title(const QString& AValue);
    QString IM4Title() const;
    void SetIM4Title(const QString& AValue);
    XO_OPTION_INT(DefaultRemindBirthdayBeforeDays, "Contact", 5)
    XO_OPTION_INT(DefaultRemindAnniversaryBeforeDays, "Contact", 5)
    TMailingAddressType DefaultMailingAddressType() const;
    void SetDefaultMailingAddressType(TMailingAddressType AValue);

    // ---- Calendar
    // 7 (Sunday) when missing or no day number.
    int GetFirstDayOfWeek() override;
    void SetFirstDayOfWeek(int AValue);
    // A stored fwoySystem answers the locale's rule.
    TFirstWeekOfYear FirstWeekOfYear() const;
    void SetFirstWeekOfYear(TFirstWeekOfYear AValue);
    // Monday to Friday when missing; only the low eight bits of the number count.
    TDaysOfWeek Workdays() const;
    void SetWorkdays(TDaysOfWeek AValue);
    // The days not in Workdays; setting it stores the other days as Workdays.
    TDaysOfWeek Workends() const;
    void SetWorkends(TDaysOfWeek AValue);
    // 08:00 and 17:00 when missing.
    TDateTime WorkStart() const;
    void SetWorkStart(TDateTime AValue);
    TDateTime WorkFinish() const;
    void SetWorkFinish(TDateTime AValue);
    // 0.6 when missing; read values are kept between 0.1 and 0.9.
    double TodayEventWidthPercent() const;
    void SetTodayEventWidthPercent(double AValue);
    XO_OPTION_BOOL(ShowWelcomeInToday, "Calendar", true)
    TShowLunarOption ShowLunarOption() const;
    void SetShowLunarOption(TShowLunarOption AValue);
    // The second calendar system's GUID text: the stored one (the locale's
    // default when missing), but only while the locale allows all calendars;
    // else empty.
    QString SpareCalendarGUIDString() const;
    bool HasSpareCalendar() const;
    // Stores an empty text whatever the value.
    void SetHasSpareCalendar(bool AValue);
    TGUID SpareCalendarGUID() const;
    // The open file's calendar of that system (nullptr without one, or when no
    // calendar lookup is registered).
    TCalendar* SpareCalendar() const;
    // nullptr stores an empty text, a calendar its system's GUID text.
    void SetSpareCalendar(TCalendar* AValue);
    // The locale's permission; not stored.
    bool AllowUseAllCalendars() const;
    // How the options reach the calendars of the open file; the record model's
    // calendar manager registers it.
    struct TCalendarLookup {
        std::function<TCalendar*(const TGUID& ACalendarGUID)> ItemByCalendarGUID;
        std::function<TGUID(TCalendar* ACalendar)> CalendarGUIDOf;
    };
    static void SetCalendarLookup(TCalendarLookup ALookup);

    // ---- Events and tasks
    // "Alarm.wav" when missing. The setter keeps only the file name of a sound
    // in the program's sound folder.
    QString DefaultRemindSoundFile() const;
    void SetDefaultRemindSoundFile(const QString& AValue);
    XO_OPTION_BOOL(DefaultRemindEvent, "Event", true)
    int64_t DefaultRemindEventBeforeMinutes() const;
    void SetDefaultRemindEventBeforeMinutes(int64_t AValue);
    int64_t DefaultRemindAllDayEventBeforeMinutes() const;
    void SetDefaultRemindAllDayEventBeforeMinutes(int64_t AValue);
    int64_t DefaultRemindTaskBeforeMinutes() const;
    void SetDefaultRemindTaskBeforeMinutes(int64_t AValue);
    // rtBeforeEndTime when missing.
    TRemindType DefaultRemindTaskType() const;
    void SetDefaultRemindTaskType(TRemindType AValue);
    XO_OPTION_BOOL(DefaultRemindTaskBeforeStartTime, "Task", false)
    // 480 when missing or no number; read values kept between 0 and 1440.
    int32_t TaskWorkingMinutesPerDay() const;
    void SetTaskWorkingMinutesPerDay(int32_t AValue);
    // 2400 when missing or no number; read values kept between 0 and 10080.
    int32_t TaskWorkingMinutesPerWeek() const;
    void SetTaskWorkingMinutesPerWeek(int32_t AValue);

    // ---- Sticky notes and reminders
    // A light yellow ($0099FFFF) when missing, empty or no colour.
    TColor DefaultStickyNoteBackColor() const;
    void SetDefaultStickyNoteBackColor(TColor AValue);
    XO_OPTION_STR(DefaultStickyNoteFontString, "StickyNote", "DefaultStickyNoteFont", QString())
    XO_OPTION_INT(ReminderSnoozeMinutes, "Reminder", 5)
    XO_OPTION_BOOL(RemindersWindowAlwaysOnTop, "Reminder", false)

    // ---- Confirmations and prompts
    XO_OPTION_BOOL(DeleteRecordConfirmation, "Dialog", true)
    XO_OPTION_BOOL(DeleteRecordInEditFormConfirmation, "Dialog", true)
    XO_OPTION_BOOL(DeleteEventInCalendarConfirmation, "Dialog", true)
    XO_OPTION_BOOL(DeleteEventInReminderConfirmation, "Dialog", true)
    XO_OPTION_BOOL(DeleteInStickyNoteFormConfirmation, "Dialog", true)
    XO_OPTION_BOOL(CutRecordConfirmation, "Dialog", true)
    XO_OPTION_BOOL(CutEventInCalendarConfirmation, "Dialog", true)
    XO_OPTION_BOOL(MinToTrayIconPrompt, "Dialog", true)
    XO_OPTION_BOOL(EncryptFileConfirmation, "Dialog", false)
    XO_OPTION_BOOL(DismissAllRemindersConfirmation, "Dialog", true)
    XO_OPTION_BOOL(RemoteAccessPrompt, "Dialog", true)
    XO_OPTION_BOOL(ChangeSYSDBAPasswordPrompt, "Dialog", true)
    XO_OPTION_BOOL(ChangeRecordLevelConfirmation, "Dialog", true)
    // Every confirmation and prompt back to its default.
    void RecoverAllActionConfirmation();

    // ---- Tip of the day
    XO_OPTION_INT(CurrTipIndex, "TipOfTheDay", 0)
    XO_OPTION_BOOL(ShowTipsAtStartup, "TipOfTheDay", true)

    // ---- Password generator
    TqvPasswordGeneratorOptions PasswordGeneratorOptions() const;
    void SetPasswordGeneratorOptions(const TqvPasswordGeneratorOptions& AValue);
    // The loader and saver forms the generator calls.
    void GetPasswordGeneratorOptions(TqvPasswordGeneratorOptions& AOptions) const;

    // ---- Recently used data files (data-source texts)
    // The list, the most recent first, at most RecentFilesMaxCount entries: keys
    // "MRU1"... (an older file's "File1"... where an "MRU" key is missing); a
    // relative file name lies below the program folder.
    void LoadRecentFiles(QStringList& ARecentFiles) const;
    // Stores the list's first RecentFilesMaxCount entries as "MRU1"...; a file
    // below the program folder is stored relative to it; an empty name or one
    // that an ini line cannot hold (a line break) is left out. Keys of entries
    // the list no longer has go, the older "File" keys too.
    void SaveRecentFiles(const QStringList& ARecentFiles);
    // The raw value of "MRU" + AIndex (empty when missing).
    QString GetRecentFile(int AIndex) const;

    // ---- Window bounds (key: the window's class name)
    void GetFormBounds(const QString& AFormName, int& AWindowState, int& ALeft, int& ATop, int& AWidth, int& AHeight,
                       int& APixelsPerInch) const;
    void SetFormBounds(const QString& AFormName, int AWindowState, int ALeft, int ATop, int AWidth, int AHeight,
                       int APixelsPerInch);
    // The bounds of a form itself: TOptionsForms (datafiles/ui/OptionsForms.h).

    // ---- Not stored in the file
    // True when the program folder holds "PortableEdition.ini"; the setter does nothing.
    bool PortableVersion() const;
    void SetPortableVersion(bool) {}
    // The network edition is not built: false; the setter does nothing.
    bool NetworkVersion() const { return false; }
    void SetNetworkVersion(bool) {}
    // Whether the program starts with the desktop session: an autostart entry
    // named after the product.
    bool RunOnWindowsStartup() const;
    void SetRunOnWindowsStartup(bool AValue);

    // ---- Interfaces (the setters of the update check's and the tips' settings
    // are the properties' own)
    bool GetCheckForUpdatesAtStartup() override { return CheckForUpdatesAtStartup(); }
    // Nothing to add: empty.
    QString GetExtraReleaseNotes(TDateTime AReleaseDate) override;
    int32_t GetCurrTipIndex() override { return CurrTipIndex(); }
    bool GetShowTipsAtStartup() override { return ShowTipsAtStartup(); }
    bool GetHasSpareCalendar() override { return HasSpareCalendar(); }
    TGUID GetSpareCalendarGUID() override { return SpareCalendarGUID(); }
    TCalendar* GetSpareCalendar() override { return SpareCalendar(); }
    bool GetAllowUseAllCalendars() override { return AllowUseAllCalendars(); }
    TDaysOfWeek GetWorkdays() override { return Workdays(); }
    TDaysOfWeek GetWorkends() override { return Workends(); }
    TFirstWeekOfYear GetFirstWeekOfYear() override { return FirstWeekOfYear(); }

    // The largest number of recently used files kept, whatever the file says.
    static constexpr int MaxRecentFilesCount = 100;

private:
    void Open(const QString& AFileName, bool AInMemory);
    // The date form of the next-check keys: the whole day number.
    TDateTime ReadDate(const QString& AKey) const;
    void WriteDate(const QString& AKey, TDateTime AValue);
    float ReadSingle(const QString& AKey) const;
    void WriteSingle(const QString& AKey, float AValue);
    // Backup folders: the stored value made absolute, created, or the default.
    QString ReadBackupPath(const QString& AKey, const QString& ADefault, bool ACreateDefault) const;
    // A portable installation stores folders below its program folder relative to it.
    QString PortableRelative(const QString& APath) const;
    int RecentFilesLimit() const;

    QString FFileName;
    bool FInMemory = false;
    bool FIsProgramOptions = false;
    std::unique_ptr<TCustomIniFile> FIniFile;
    // The text of a file held in memory as loaded or last saved.
    QString FOldOptions;
};
