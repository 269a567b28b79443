/*
 * Gives typed access to one settings file: getters read the ini object at each call and supply
 * defaults, setters write to it, and no option value is cached in a field of its own. Open picks
 * the kind of ini object. With the plain one Save has nothing to do; with the in-memory one,
 * changes reach the disk through Save, which the destructor also calls. The program's own object
 * comes from Sole, and RegisterOptions hands it to the font, rich view, update check and password
 * generator code. The destructor withdraws it there before the ini object goes.
 */
#include "Options.h"

#include "AppInfo.h"
#include "Exception.h"
#include "FormBounds.h"
#include "Local.h"
#include "SettingsIniFiles.h"
#include "StateKeepers.h"
#include "qvErrorReport.h"
#include "qvFileUtils.h"
#include "qvOSUtils.h"
#include "qvRichViewEditOptions.h"
#include "qvShellUtils.h"
#include "qvUtils.h"
#include "qvVersionInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// Section names used by many methods below. They are part of the file format: a changed text would
// make the values already stored under it unreachable.
const QString General = QStringLiteral("General");
const QString Contact = QStringLiteral("Contact");
const QString Calendar = QStringLiteral("Calendar");
const QString RecentFiles = QStringLiteral("RecentFiles");

// The holder is built at the first call, so it does not depend on the order in which static
// objects of different files are initialised.
TSoleHolder<TOptions>& Holder()
{
    static TSoleHolder<TOptions> holder([] { return new TOptions(); });
    return holder;
}

// One lookup for the whole process, shared by all TOptions objects whatever file they use. Its
// functions are empty until SetCalendarLookup fills them, so users test them before a call. The
// second static makes KeepState run once only, at the first call.
TOptions::TCalendarLookup& CalendarLookup()
{
    static TOptions::TCalendarLookup lookup;
    [[maybe_unused]] static const bool kept = KeepState(lookup);
    return lookup;
}

// Server texts ("server:/path") and cloud texts ("Cloud|id|:") carry a ":";
// only a plain file name without one can be relative to the program folder.
bool IsRelativeFileName(const QString& AName)
{
    // Loading and saving the recent files share this test, so a name that saving shortens is one
    // that loading completes again. "Data/my.db" passes; "/home/my.db" and "Cloud|5|:" do not.
    return !AName.isEmpty() && !AName.startsWith(QLatin1Char('/')) && !AName.contains(QLatin1Char(':'));
}

} // namespace

// ---------------------------------------------------------------------------

TOptions::TOptions()
{
    // Marks the object on the program's own options file. Only such an object withdraws the
    // password generator hooks and ends the first-use state when it is destroyed.
    FIsProgramOptions = true;
    const QString fileName = TAppInfo::OptionsFile();
    // On a removable drive the options are held in memory and written in one go by Save, instead
    // of by each setter.
    Open(fileName, TFileUtils::FileInRemovableDrive(fileName));
}

// Opens any other options file in the mode the caller chooses. With AInMemory set, changes wait
// for Save or the destructor.
TOptions::TOptions(const QString& AFileName, bool AInMemory)
{
    Open(AFileName, AInMemory);
}

// FInMemory and the type of FIniFile are set together here, and Save relies on that pairing for
// its cast.
void TOptions::Open(const QString& AFileName, bool AInMemory)
{
    FFileName = AFileName;
    FInMemory = AInMemory;
    if (AInMemory) {
        auto ini = std::make_unique<TPrivateMemIniFile>(AFileName);
        // The text is taken before the move, which leaves ini null. It is the state that Save
        // compares with to see whether anything changed.
        FOldOptions = ini->Text();
        FIniFile = std::move(ini);
    } else {
        FIniFile = std::make_unique<TPrivateIniFile>(AFileName);
    }
}

// Holds the content of the options file and of the locale defaults for the life of the scope. The
// cast gives null for an in-memory ini object, which then needs no holding. The scope keeps a
// plain pointer into AOptions, so AOptions must outlive it.
TOptions::TReadOnceScope::TReadOnceScope(TOptions& AOptions)
    : FIniFile(dynamic_cast<TPrivateIniFile*>(AOptions.FIniFile.get())), FLocal(TLocal::Sole(false))
{
    if (FIniFile)
        FIniFile->HoldContent();
    if (FLocal)
        FLocal->HoldContent();
}

// Releases what the constructor held. The TLocal object may have gone or been replaced meanwhile,
// so its address is compared with the current one before use. A TLocal that first appeared after
// the scope began was never held, and FLocal is null then.
TOptions::TReadOnceScope::~TReadOnceScope()
{
    if (FLocal && FLocal == TLocal::Sole(false))
        FLocal->ReleaseContent();
    if (FIniFile)
        FIniFile->ReleaseContent();
}

// The other parts of the program hold pointers to this object or its ini object, so they are
// cleared first, while both still exist. Each is cleared only when it points here: an object on
// some other file must leave the registration of the program's options alone.
TOptions::~TOptions()
{
    if (TqvFontOptions::FontOptions() == this)
        TqvFontOptions::RegisterFontOptions(nullptr);
    // The rich view options hold the ini object and not this object, so that is the pointer to
    // compare.
    if (TqvRichViewEditOptions* richView = TqvRichViewEditOptions::Sole(false))
        if (richView->IniFile() == FIniFile.get())
            richView->SetIniFile(nullptr);
    if (CheckForUpdatesOptions() == this)
        SetCheckForUpdatesOptions(nullptr);
    try {
        if (FIsProgramOptions) {
            RegisterPasswordGeneratorOptionsLoader(nullptr);
            RegisterPasswordGeneratorOptionsSaver(nullptr);
            // This must come before Save: in memory mode a later change would be lost with the
            // object. It also means that the first-use state lasts for the whole first run.
            if (FirstTimeToUse())
                SetFirstTimeToUse(false);
        }
        Save();
    } catch (...) {
        // A destructor raises nothing; the file keeps its last state.
        ReportHandledError(QStringLiteral("saving the options"));
    }
}

TOptions* TOptions::Sole(bool ACreate)
{
    return Holder().Get(ACreate);
}

// Connects the program's options to the code that reads settings through them. The destructor
// undoes each of these registrations, so one added here needs its counterpart there.
void TOptions::RegisterOptions()
{
    TOptions* options = Sole();
    TqvRichViewEditOptions::Sole()->SetIniFile(&options->IniFile());
    TqvFontOptions::RegisterFontOptions(options);
    SetCheckForUpdatesOptions(options);
    // The two functions look the object up at each call and capture no pointer to it.
    RegisterPasswordGeneratorOptionsLoader(
        [](TqvPasswordGeneratorOptions& AOptions) { TOptions::Sole()->GetPasswordGeneratorOptions(AOptions); });
    RegisterPasswordGeneratorOptionsSaver(
        [](const TqvPasswordGeneratorOptions& AOptions) { TOptions::Sole()->SetPasswordGeneratorOptions(AOptions); });
}

// Writes the in-memory options when their text differs from the last one read or written. Without
// a change the file is not touched, and a plain ini object has nothing pending.
void TOptions::Save()
{
    if (!FInMemory)
        return;
    auto* ini = static_cast<TPrivateMemIniFile*>(FIniFile.get());
    const QString text = ini->Text();
    if (text == FOldOptions)
        return;
    // The new text is remembered only after the update. If the update raises, the old text stays
    // and the next Save tries again.
    ini->UpdateFile();
    FOldOptions = text;
}

// ---------------------------------------------------------------------------
// General

TDateTime TOptions::ReadDate(const QString& AKey) const
{
    // Dates are stored as whole day numbers. A missing key gives the null date, and the callers
    // decide what that means.
    return FIniFile->ReadInteger(General, AKey, static_cast<int32_t>(NullDateTime));
}

void TOptions::WriteDate(const QString& AKey, TDateTime AValue)
{
    // The time of day is dropped: 45000.75 is stored as 45000.
    FIniFile->WriteInteger(General, AKey, static_cast<int32_t>(std::trunc(AValue)));
}

// A missing or invalid date becomes today plus 14 days. It is written at once, which is why this
// getter is not const: otherwise the date would move on with each day and never be reached. Called
// first on day 45000, it gives 45014 on that day and on later ones too.
TDateTime TOptions::CheckForUpdatesNextDate()
{
    const QString key = QStringLiteral("CheckForUpdatesNextDate");
    TDateTime value = ReadDate(key);
    if (TDateUtils::InvalidDate(value)) {
        value = std::trunc(Date()) + 14;
        WriteDate(key, value);
    }
    return value;
}

void TOptions::SetCheckForUpdatesNextDate(TDateTime AValue)
{
    WriteDate(QStringLiteral("CheckForUpdatesNextDate"), AValue);
}

// Unlike the update date, a missing value is passed on as the null date and nothing is written.
TDateTime TOptions::CheckForNewsNextDate() const
{
    return ReadDate(QStringLiteral("CheckForNewsNextDate"));
}

void TOptions::SetCheckForNewsNextDate(TDateTime AValue)
{
    WriteDate(QStringLiteral("CheckForNewsNextDate"), AValue);
}

TDateTime TOptions::CheckForAdsNextDate() const
{
    return ReadDate(QStringLiteral("CheckForAdsNextDate"));
}

void TOptions::SetCheckForAdsNextDate(TDateTime AValue)
{
    WriteDate(QStringLiteral("CheckForAdsNextDate"), AValue);
}

// Turns the stored text into a folder that exists where possible. The stored path is completed and
// created, and ADefault is the answer when that fails. ACreateDefault makes sure that the default
// is also attempted on disk; without it, the caller may get a folder that does not exist yet.
QString TOptions::ReadBackupPath(const QString& AKey, const QString& ADefault, bool ACreateDefault) const
{
    QString path = FIniFile->ReadString(General, AKey, ADefault);
    // An empty value names no folder (it would turn into the root folder).
    if (path.trimmed().isEmpty())
        path = ADefault;
    path = IncludeTrailingPathDelimiter(path);
    // In the portable edition a relative path belongs to the program folder: with the program in
    // "/media/app/", a stored "Backup" becomes "/media/app/Backup/". This undoes PortableRelative,
    // so the folder is still found when the drive is mounted elsewhere.
    if (TAppInfo::IsPortableEdition() && !path.startsWith(QLatin1Char('/')))
        path = TAppInfo::ExePath() + path;
    QDir().mkpath(path);
    // The result of mkpath is not used; this test covers a folder that was there before, one just
    // made, and a path where a plain file is in the way.
    if (QFileInfo(path).isDir())
        return path;
    if (ACreateDefault)
        QDir().mkpath(ADefault);
    return ADefault;
}

// Shortens a path inside the program folder for storage, and only in the portable edition:
// "/media/app/Backup/" becomes "Backup/" when the program is in "/media/app/". Paths elsewhere
// stay absolute.
QString TOptions::PortableRelative(const QString& APath) const
{
    if (!TAppInfo::IsPortableEdition())
        return APath;
    // Letter case counts in Linux paths.
    const QString program = TAppInfo::ExePath();
    // The program folder itself stays absolute. Cut down, it would be an empty text, which
    // ReadBackupPath takes as the default folder.
    if (APath.startsWith(program) && APath.size() > program.size())
        return APath.mid(program.size());
    return APath;
}

QString TOptions::BackupPath() const
{
    return ReadBackupPath(QStringLiteral("BackupPath"), TAppInfo::DefaultBackupPath(), false);
}

void TOptions::SetBackupPath(const QString& AValue)
{
    FIniFile->WriteString(General, QStringLiteral("BackupPath"), PortableRelative(AValue));
}

QString TOptions::AutoBackupPath() const
{
    return ReadBackupPath(QStringLiteral("AutoBackupPath"), TAppInfo::DefaultAutoBackupPath(), true);
}

void TOptions::SetAutoBackupPath(const QString& AValue)
{
    FIniFile->WriteString(General, QStringLiteral("AutoBackupPath"), PortableRelative(AValue));
}

TBiDiMode TOptions::BiDiMode() const
{
    // Ordinals 0 to 3 are valid. A 7 in the file, for example, gives bdLeftToRight, as does a
    // missing key.
    return OrdinalToEnum(FIniFile->ReadInteger(General, QStringLiteral("BiDiMode"), 0),
                         TBiDiMode::bdRightToLeftReadingOnly, TBiDiMode::bdLeftToRight);
}

void TOptions::SetBiDiMode(TBiDiMode AValue)
{
    FIniFile->WriteInteger(General, QStringLiteral("BiDiMode"), static_cast<int32_t>(AValue));
}

// A missing key gives 0, so the keyboard sizes below read as 0 until one has been stored.
float TOptions::ReadSingle(const QString& AKey) const
{
    return static_cast<float>(TSettingsValues::ReadFloat(*FIniFile, General, AKey, 0));
}

void TOptions::WriteSingle(const QString& AKey, float AValue)
{
    FIniFile->WriteFloat(General, AKey, AValue);
}

float TOptions::PortraitVirtualKeyboardWidth() const
{
    return ReadSingle(QStringLiteral("PortraitVirtualKeyboardWidth"));
}

void TOptions::SetPortraitVirtualKeyboardWidth(float AValue)
{
    WriteSingle(QStringLiteral("PortraitVirtualKeyboardWidth"), AValue);
}

float TOptions::PortraitVirtualKeyboardHeight() const
{
    return ReadSingle(QStringLiteral("PortraitVirtualKeyboardHeight"));
}

void TOptions::SetPortraitVirtualKeyboardHeight(float AValue)
{
    WriteSingle(QStringLiteral("PortraitVirtualKeyboardHeight"), AValue);
}

float TOptions::LandscapeVirtualKeyboardWidth() const
{
    return ReadSingle(QStringLiteral("LandscapeVirtualKeyboardWidth"));
}

void TOptions::SetLandscapeVirtualKeyboardWidth(float AValue)
{
    WriteSingle(QStringLiteral("LandscapeVirtualKeyboardWidth"), AValue);
}

float TOptions::LandscapeVirtualKeyboardHeight() const
{
    return ReadSingle(QStringLiteral("LandscapeVirtualKeyboardHeight"));
}

void TOptions::SetLandscapeVirtualKeyboardHeight(float AValue)
{
    WriteSingle(QStringLiteral("LandscapeVirtualKeyboardHeight"), AValue);
}

// The ID itself is the key and shares the "General" section with the other settings. An ID must
// therefore differ from their key names, such as "BiDiMode", or both would use the same entry.
bool TOptions::GetInstStatSuccess(const QString& ASoftwareID) const
{
    return FIniFile->ReadBool(General, ASoftwareID, false);
}

void TOptions::SetInstStatSuccess(const QString& ASoftwareID, bool AValue)
{
    FIniFile->WriteBool(General, ASoftwareID, AValue);
}

// ---------------------------------------------------------------------------
// View and font

int32_t TOptions::DpiPercent() const
{
    // The range is applied on reading as well as on writing, since the file may hold any number: a
    // stored 250 is read as 200, a stored 20 as 80.
    return std::clamp(FIniFile->ReadInteger(QStringLiteral("View"), QStringLiteral("DpiPercent"), 100), 80, 200);
}

void TOptions::SetDpiPercent(int32_t AValue)
{
    FIniFile->WriteInteger(QStringLiteral("View"), QStringLiteral("DpiPercent"), std::clamp(AValue, 80, 200));
}

TFontSizeLevel TOptions::GetFontSizeLevel()
{
    // Two defaults apply: ordinal 2 when the key is missing, fslLarge when the stored number is
    // outside the enumeration.
    return OrdinalToEnum(FIniFile->ReadInteger(QStringLiteral("Font"), QStringLiteral("FontSizeLevel"), 2),
                         TFontSizeLevel::fslLargest, TFontSizeLevel::fslLarge);
}

void TOptions::SetFontSizeLevel(TFontSizeLevel AValue)
{
    FIniFile->WriteInteger(QStringLiteral("Font"), QStringLiteral("FontSizeLevel"), static_cast<int32_t>(AValue));
}

// ---------------------------------------------------------------------------
// Contact

QString TOptions::DefaultCountry() const
{
    // The default comes from the locale object and is not written back. Until the user sets a
    // country, a change of the locale default shows through here. The other locale-based getters
    // of this section work the same way.
    return FIniFile->ReadString(Contact, QStringLiteral("DefaultCountry"), TLocal::Sole()->DefaultCountry());
}

void TOptions::SetDefaultCountry(const QString& AValue)
{
    FIniFile->WriteString(Contact, QStringLiteral("DefaultCountry"), AValue);
}

TEnterContactNameKind TOptions::EnterContactNameKind() const
{
    // The locale default serves twice: as the ordinal for a missing key and as the answer for a
    // number outside the enumeration. With ecnkEnterFullName as the default, both a missing key
    // and a stored 5 give ecnkEnterFullName.
    const TEnterContactNameKind fallback = TLocal::Sole()->DefaultEnterContactNameKind();
    return OrdinalToEnum(
        FIniFile->ReadInteger(Contact, QStringLiteral("EnterContactNameKind"), static_cast<int32_t>(fallback)),
        TEnterContactNameKind::ecnkEnterFullName, fallback);
}

void TOptions::SetEnterContactNameKind(TEnterContactNameKind AValue)
{
    FIniFile->WriteInteger(Contact, QStringLiteral("EnterContactNameKind"), static_cast<int32_t>(AValue));
}

TEnterPartialNameOrder TOptions::EnterPartialNameOrder() const
{
    const TEnterPartialNameOrder fallback = TLocal::Sole()->DefaultEnterPartialNameOrder();
    return OrdinalToEnum(
        FIniFile->ReadInteger(Contact, QStringLiteral("EnterPartialNameOrder"), static_cast<int32_t>(fallback)),
        TEnterPartialNameOrder::epnoLastNameFirstName, fallback);
}

void TOptions::SetEnterPartialNameOrder(TEnterPartialNameOrder AValue)
{
    FIniFile->WriteInteger(Contact, QStringLiteral("EnterPartialNameOrder"), static_cast<int32_t>(AValue));
}

TFullNameOrder TOptions::DefaultFullNameOrder() const
{
    const TFullNameOrder fallback = TLocal::Sole()->DefaultFullNameOrder();
    // The last enumerator bounds the valid range. A value added to the enumeration after
    // fnoFLCompact must replace it here, or it would be stored but read back as the default.
    return OrdinalToEnum(
        FIniFile->ReadInteger(Contact, QStringLiteral("DefaultFullNameOrder"), static_cast<int32_t>(fallback)),
        TFullNameOrder::fnoFLCompact, fallback);
}

void TOptions::SetDefaultFullNameOrder(TFullNameOrder AValue)
{
    FIniFile->WriteInteger(Contact, QStringLiteral("DefaultFullNameOrder"), static_cast<int32_t>(AValue));
}

TFullNameOrder TOptions::DefaultEngFullNameOrder() const
{
    // English names do not follow the locale. The 1 is the ordinal of fnoFML, so a missing key and
    // an invalid number give the same order.
    return OrdinalToEnum(FIniFile->ReadInteger(Contact, QStringLiteral("DefaultEngFullNameOrder"), 1),
                         TFullNameOrder::fnoFLCompact, TFullNameOrder::fnoFML);
}

void TOptions::SetDefaultEngFullNameOrder(TFullNameOrder AValue)
{
    FIniFile->WriteInteger(Contact, QStringLiteral("DefaultEngFullNameOrder"), static_cast<int32_t>(AValue));
}

TContactTitleOrder TOptions::DefaultContactTitleOrder() const
{
    // The 1 is the ordinal of ctoFullName, the same value that an invalid number gives.
    return OrdinalToEnum(FIniFile->ReadInteger(Contact, QStringLiteral("DefaultContactTitleOrder"), 1),
                         TContactTitleOrder::ctoNickname, TContactTitleOrder::ctoFullName);
}

void TOptions::SetDefaultContactTitleOrder(TContactTitleOrder AValue)
{
    FIniFile->WriteInteger(Contact, QStringLiteral("DefaultContactTitleOrder"), static_cast<int32_t>(AValue));
}

bool TOptions::SupportsPHS() const
{
    // This default is asked of the class and needs no TLocal object, unlike its neighbours.
    return FIniFile->ReadBool(Contact, QStringLiteral("SupportsPHS"), TLocal::DefaultSupportsPHS());
}

void TOptions::SetSupportsPHS(bool AValue)
{
    FIniFile->WriteBool(Contact, QStringLiteral("SupportsPHS"), AValue);
}

QString TOptions::AbbrArithmeticGUIDString() const
{
    // The text is returned as it is stored, without a check that it is a GUID; the same holds for
    // the surname manager below.
    return FIniFile->ReadString(Contact, QStringLiteral("AbbrArithmetic"),
                                TLocal::Sole()->DefaultAbbrArithmeticGUIDString());
}

void TOptions::SetAbbrArithmeticGUIDString(const QString& AValue)
{
    FIniFile->WriteString(Contact, QStringLiteral("AbbrArithmetic"), AValue);
}

QString TOptions::SurnameManagerGUIDString() const
{
    return FIniFile->ReadString(Contact, QStringLiteral("SurnameManager"),
                                TLocal::Sole()->DefaultSurnameManagerGUIDString());
}

void TOptions::SetSurnameManagerGUIDString(const QString& AValue)
{
    FIniFile->WriteString(Contact, QStringLiteral("SurnameManager"), AValue);
}

QString TOptions::IM1Title() const
{
    return FIniFile->ReadString(Contact, QStringLiteral("IM1Title"), TLocal::Sole()->DefaultIM1Title());
}

void TOptions::SetIM1Title(const QString& AValue)
{
    FIniFile->WriteString(Contact, QStringLiteral("IM1Title"), AValue);
}

QString TOptions::IM2Title() const
{
    return FIniFile->ReadString(Contact, QStringLiteral("IM2Title"), TLocal::Sole()->DefaultIM2Title());
}

void TOptions::SetIM2Title(const QString& AValue)
{
    FIniFile->WriteString(Contact, QStringLiteral("IM2Title"), AValue);
}

QString TOptions::IM3Title() const
{
    return FIniFile->ReadString(Contact, QStringLiteral("IM3Title"), TLocal::Sole()->DefaultIM3Title());
}

void TOptions::SetIM3Title(const QString& AValue)
{
    FIniFile->WriteString(Contact, QStringLiteral("IM3Title"), AValue);
}

QString TOptions::IM4Title() const
{
    return FIniFile->ReadString(Contact, QStringLiteral("IM4Title"), TLocal::Sole()->DefaultIM4Title());
}

void TOptions::SetIM4Title(const QString& AValue)
{
    FIniFile->WriteString(Contact, QStringLiteral("IM4Title"), AValue);
}

TMailingAddressType TOptions::DefaultMailingAddressType() const
{
    // The default 0 is matBusiness. matNone is the last value and a valid choice, not a sign that
    // the setting is missing.
    return OrdinalToEnum(FIniFile->ReadInteger(Contact, QStringLiteral("DefaultMailingAddressType"), 0),
                         TMailingAddressType::matNone, TMailingAddressType::matBusiness);
}

void TOptions::SetDefaultMailingAddressType(TMailingAddressType AValue)
{
    FIniFile->WriteInteger(Contact, QStringLiteral("DefaultMailingAddressType"), static_cast<int32_t>(AValue));
}

// ---------------------------------------------------------------------------
// Calendar

int TOptions::GetFirstDayOfWeek()
{
    const int day = FIniFile->ReadInteger(Calendar, QStringLiteral("FirstDayOfWeek"), 7);
    // The setter stores its number unchecked, so the range is enforced here: a stored 0 or 8 gives
    // 7.
    return day >= 1 && day <= 7 ? day : 7;
}

void TOptions::SetFirstDayOfWeek(int AValue)
{
    FIniFile->WriteInteger(Calendar, QStringLiteral("FirstDayOfWeek"), AValue);
}

// fwoySystem is resolved at each call, so a stored "system" choice follows the system setting.
// Writing the result of this getter back through the setter would pin the rule that was in force
// at that moment.
TFirstWeekOfYear TOptions::FirstWeekOfYear() const
{
    const TFirstWeekOfYear value = OrdinalToEnum(FIniFile->ReadInteger(Calendar, QStringLiteral("FirstWeekOfYear"), 0),
                                                 TFirstWeekOfYear::fwoyFirstFourDays, TFirstWeekOfYear::fwoySystem);
    return value == TFirstWeekOfYear::fwoySystem ? TCalendarUtils::GetSystemFirstWeekOfYear() : value;
}

void TOptions::SetFirstWeekOfYear(TFirstWeekOfYear AValue)
{
    FIniFile->WriteInteger(Calendar, QStringLiteral("FirstWeekOfYear"), static_cast<int32_t>(AValue));
}

TDaysOfWeek TOptions::Workdays() const
{
    // The set is stored as a bit mask in one byte. The default 62 is binary 00111110: bits 1 to 5
    // are set, bits 0 and 6 are clear. Higher bits in the file are cut off.
    const int32_t bits = FIniFile->ReadInteger(Calendar, QStringLiteral("Workdays"), 62);
    return TDaysOfWeek::FromByte(static_cast<uint8_t>(bits & 0xFF));
}

void TOptions::SetWorkdays(TDaysOfWeek AValue)
{
    FIniFile->WriteInteger(Calendar, QStringLiteral("Workdays"), AValue.ToByte());
}

// The days off are not stored but derived as the other days of the week. The two sets therefore
// cannot disagree, and setting either one changes both.
TDaysOfWeek TOptions::Workends() const
{
    return TCalendarUtils::GetOtherDaysOfWeek(Workdays());
}

void TOptions::SetWorkends(TDaysOfWeek AValue)
{
    SetWorkdays(TCalendarUtils::GetOtherDaysOfWeek(AValue));
}

TDateTime TOptions::WorkStart() const
{
    // The working day runs from 8:00 to 17:00 by default. The two times are read independently,
    // and their order is not checked here.
    return TSettingsValues::ReadTime(*FIniFile, Calendar, QStringLiteral("WorkStart"), EncodeTime(8, 0, 0, 0));
}

void TOptions::SetWorkStart(TDateTime AValue)
{
    FIniFile->WriteTime(Calendar, QStringLiteral("WorkStart"), AValue);
}

TDateTime TOptions::WorkFinish() const
{
    return TSettingsValues::ReadTime(*FIniFile, Calendar, QStringLiteral("WorkFinish"), EncodeTime(17, 0, 0, 0));
}

void TOptions::SetWorkFinish(TDateTime AValue)
{
    FIniFile->WriteTime(Calendar, QStringLiteral("WorkFinish"), AValue);
}

// The value is a fraction, despite the name: 0.6 stands for 60 percent. It is kept between 0.1 and
// 0.9, so a stored 1.5 is read as 0.9.
double TOptions::TodayEventWidthPercent() const
{
    const double value = TSettingsValues::ReadFloat(*FIniFile, Calendar, QStringLiteral("TodayEventWidthPercent"), 0.6);
    // NaN needs its own test, because its comparisons are all false and std::clamp would return it
    // unchanged.
    if (std::isnan(value))
        return 0.6;
    return std::clamp(value, 0.1, 0.9);
}

void TOptions::SetTodayEventWidthPercent(double AValue)
{
    FIniFile->WriteFloat(Calendar, QStringLiteral("TodayEventWidthPercent"), AValue);
}

TShowLunarOption TOptions::ShowLunarOption() const
{
    return OrdinalToEnum(FIniFile->ReadInteger(Calendar, QStringLiteral("ShowLunarOption"), 0),
                         TShowLunarOption::sloShowLunarAndZodiac, TShowLunarOption::sloOnlyShowLunar);
}

void TOptions::SetShowLunarOption(TShowLunarOption AValue)
{
    FIniFile->WriteInteger(Calendar, QStringLiteral("ShowLunarOption"), static_cast<int32_t>(AValue));
}

bool TOptions::AllowUseAllCalendars() const
{
    return TLocal::Sole()->AllowUseAllCalendars();
}

// Where the locale does not allow all calendars, the stored text is hidden but stays in the file,
// and it counts again once they are allowed. The methods below read through here, so the
// restriction holds for them too.
QString TOptions::SpareCalendarGUIDString() const
{
    if (!AllowUseAllCalendars())
        return QString();
    return FIniFile->ReadString(Calendar, QStringLiteral("SpareCalendar"),
                                TLocal::Sole()->DefaultSpareCalendarGUIDString());
}

bool TOptions::HasSpareCalendar() const
{
    const QString text = SpareCalendarGUIDString();
    // Text that is not a valid GUID counts as no spare calendar, the same as an empty one.
    return !text.isEmpty() && TqvUtils::IsValidGUIDString(text, false);
}

void TOptions::SetHasSpareCalendar(bool)
{
    FIniFile->WriteString(Calendar, QStringLiteral("SpareCalendar"), QString());
}

// The outcome of the conversion is not reported. Callers that must tell a real GUID from none ask
// HasSpareCalendar first, as SpareCalendar does.
TGUID TOptions::SpareCalendarGUID() const
{
    TGUID guid;
    TqvUtils::TryStringToGUID(SpareCalendarGUIDString(), guid);
    return guid;
}

// The file holds only a GUID, and the installed lookup turns it into an object. The result is null
// without a usable GUID or without a lookup, and it is whatever the lookup returns otherwise, so
// callers test it.
TCalendar* TOptions::SpareCalendar() const
{
    if (!HasSpareCalendar() || !CalendarLookup().ItemByCalendarGUID)
        return nullptr;
    return CalendarLookup().ItemByCalendarGUID(SpareCalendarGUID());
}

// Null stores an empty text, which reads back as no spare calendar. The same happens while no
// CalendarGUIDOf function is installed, so the lookup has to be set before a calendar can be
// stored.
void TOptions::SetSpareCalendar(TCalendar* AValue)
{
    QString text;
    if (AValue && CalendarLookup().CalendarGUIDOf)
        text = TqvUtils::GUIDToString(CalendarLookup().CalendarGUIDOf(AValue));
    FIniFile->WriteString(Calendar, QStringLiteral("SpareCalendar"), text);
}

// Replaces both functions at once, for all TOptions objects.
void TOptions::SetCalendarLookup(TCalendarLookup ALookup)
{
    CalendarLookup() = std::move(ALookup);
}

// ---------------------------------------------------------------------------
// Events and tasks

QString TOptions::DefaultRemindSoundFile() const
{
    return FIniFile->ReadString(QStringLiteral("EventTask"), QStringLiteral("DefaultRemindSoundFile"),
                                QStringLiteral("Alarm.wav"));
}

void TOptions::SetDefaultRemindSoundFile(const QString& AValue)
{
    // A sound of the program's own sound folder is stored by its name alone.
    QString value = AValue;
    const QFileInfo info(AValue);
    // absolutePath has no delimiter at its end, so one is added to match SoundPath. With
    // "/opt/app/Sounds/" as the sound folder, "/opt/app/Sounds/Bell.wav" is stored as "Bell.wav",
    // while a file in a subfolder or elsewhere keeps its full path. The short form does not depend
    // on where the program is installed.
    if (!AValue.isEmpty() && IncludeTrailingPathDelimiter(info.absolutePath()) == TAppInfo::SoundPath())
        value = info.fileName();
    FIniFile->WriteString(QStringLiteral("EventTask"), QStringLiteral("DefaultRemindSoundFile"), value);
}

int64_t TOptions::DefaultRemindEventBeforeMinutes() const
{
    return TSettingsValues::ReadInt64(*FIniFile, QStringLiteral("Event"),
                                      QStringLiteral("DefaultRemindEventBeforeMinutes"), 30);
}

void TOptions::SetDefaultRemindEventBeforeMinutes(int64_t AValue)
{
    TSettingsValues::WriteInt64(*FIniFile, QStringLiteral("Event"), QStringLiteral("DefaultRemindEventBeforeMinutes"),
                                AValue);
}

int64_t TOptions::DefaultRemindAllDayEventBeforeMinutes() const
{
    // 1440 minutes are one day.
    return TSettingsValues::ReadInt64(*FIniFile, QStringLiteral("Event"),
                                      QStringLiteral("DefaultRemindAllDayEventBeforeMinutes"), 1440);
}

void TOptions::SetDefaultRemindAllDayEventBeforeMinutes(int64_t AValue)
{
    TSettingsValues::WriteInt64(*FIniFile, QStringLiteral("Event"),
                                QStringLiteral("DefaultRemindAllDayEventBeforeMinutes"), AValue);
}

int64_t TOptions::DefaultRemindTaskBeforeMinutes() const
{
    return TSettingsValues::ReadInt64(*FIniFile, QStringLiteral("Task"),
                                      QStringLiteral("DefaultRemindTaskBeforeMinutes"), 1440);
}

void TOptions::SetDefaultRemindTaskBeforeMinutes(int64_t AValue)
{
    TSettingsValues::WriteInt64(*FIniFile, QStringLiteral("Task"), QStringLiteral("DefaultRemindTaskBeforeMinutes"),
                                AValue);
}

TRemindType TOptions::DefaultRemindTaskType() const
{
    // The 2 is the ordinal of rtBeforeEndTime, so a missing key and an invalid number agree.
    return OrdinalToEnum(FIniFile->ReadInteger(QStringLiteral("Task"), QStringLiteral("DefaultRemindTaskType"), 2),
                         TRemindType::rtAtSpecialTime, TRemindType::rtBeforeEndTime);
}

void TOptions::SetDefaultRemindTaskType(TRemindType AValue)
{
    FIniFile->WriteInteger(QStringLiteral("Task"), QStringLiteral("DefaultRemindTaskType"),
                           static_cast<int32_t>(AValue));
}

// Eight hours by default, and at most the 1440 minutes of a day.
int32_t TOptions::TaskWorkingMinutesPerDay() const
{
    const int64_t value =
        TSettingsValues::ReadInt64(*FIniFile, QStringLiteral("Task"), QStringLiteral("TaskWorkingMinutesPerDay"), 480);
    // The range is applied to the 64-bit value before it is narrowed. The other way round, a
    // stored 4294967776, which is 2^32 + 480, would wrap to a plausible 480; this way it gives
    // 1440.
    return static_cast<int32_t>(std::clamp<int64_t>(value, 0, 1440));
}

void TOptions::SetTaskWorkingMinutesPerDay(int32_t AValue)
{
    TSettingsValues::WriteInt64(*FIniFile, QStringLiteral("Task"), QStringLiteral("TaskWorkingMinutesPerDay"), AValue);
}

int32_t TOptions::TaskWorkingMinutesPerWeek() const
{
    const int64_t value = TSettingsValues::ReadInt64(*FIniFile, QStringLiteral("Task"),
                                                     QStringLiteral("TaskWorkingMinutesPerWeek"), 2400);
    // The limit is 7 * 1440 minutes. The default 2400 is five days of 480, but it is a fixed
    // number: changing the minutes per day does not alter it.
    return static_cast<int32_t>(std::clamp<int64_t>(value, 0, 10080));
}

void TOptions::SetTaskWorkingMinutesPerWeek(int32_t AValue)
{
    TSettingsValues::WriteInt64(*FIniFile, QStringLiteral("Task"), QStringLiteral("TaskWorkingMinutesPerWeek"), AValue);
}

// ---------------------------------------------------------------------------
// Sticky notes

TColor TOptions::DefaultStickyNoteBackColor() const
{
    constexpr TColor lightYellow = static_cast<TColor>(0x0099FFFF);
    const QString text =
        FIniFile->ReadString(QStringLiteral("StickyNote"), QStringLiteral("DefaultStickyNoteBackColor"), QString());
    // Empty or blank text means that no colour has been chosen and needs no conversion attempt.
    // Text that StringToColor rejects with EConvertError gives the same colour; other exceptions
    // pass through.
    if (text.trimmed().isEmpty())
        return lightYellow;
    try {
        return StringToColor(text.trimmed());
    } catch (const EConvertError&) {
        return lightYellow;
    }
}

void TOptions::SetDefaultStickyNoteBackColor(TColor AValue)
{
    FIniFile->WriteString(QStringLiteral("StickyNote"), QStringLiteral("DefaultStickyNoteBackColor"),
                          ColorToString(AValue));
}

// ---------------------------------------------------------------------------
// Confirmations, password generator

void TOptions::RecoverAllActionConfirmation()
{
    // The whole section goes, so anything else kept under "Dialog" would be reset along with the
    // confirmations.
    FIniFile->EraseSection(QStringLiteral("Dialog"));
}

TqvPasswordGeneratorOptions TOptions::PasswordGeneratorOptions() const
{
    TqvPasswordGeneratorOptions options;
    GetPasswordGeneratorOptions(options);
    return options;
}

// Fills every field listed here, from the file or from its default, so what AOptions held in them
// before is lost. The registered loader ends up here as well.
void TOptions::GetPasswordGeneratorOptions(TqvPasswordGeneratorOptions& AOptions) const
{
    const QString section = QStringLiteral("PasswordGenerator");
    AOptions.PasswordLength = FIniFile->ReadInteger(section, QStringLiteral("PasswordLength"), 8);
    AOptions.IncludeUppercase = FIniFile->ReadBool(section, QStringLiteral("IncludeUppercase"), true);
    AOptions.IncludeLowercase = FIniFile->ReadBool(section, QStringLiteral("IncludeLowercase"), true);
    // The key is "IncludeDigit", without the "s" of the field. Reader and writer must both keep
    // it, or stored choices would no longer be found.
    AOptions.IncludeDigits = FIniFile->ReadBool(section, QStringLiteral("IncludeDigit"), true);
    AOptions.MinNumberOfDigits = FIniFile->ReadInteger(section, QStringLiteral("MinNumberOfDigits"), 1);
    AOptions.IncludeSpecialCharacters = FIniFile->ReadBool(section, QStringLiteral("IncludeSpecialCharacters"), false);
    AOptions.ExcludeSimilarCharacters = FIniFile->ReadBool(section, QStringLiteral("ExcludeSimilarCharacters"), true);
}

void TOptions::SetPasswordGeneratorOptions(const TqvPasswordGeneratorOptions& AValue)
{
    const QString section = QStringLiteral("PasswordGenerator");
    FIniFile->WriteInteger(section, QStringLiteral("PasswordLength"), AValue.PasswordLength);
    FIniFile->WriteBool(section, QStringLiteral("IncludeUppercase"), AValue.IncludeUppercase);
    FIniFile->WriteBool(section, QStringLiteral("IncludeLowercase"), AValue.IncludeLowercase);
    FIniFile->WriteBool(section, QStringLiteral("IncludeDigit"), AValue.IncludeDigits);
    FIniFile->WriteInteger(section, QStringLiteral("MinNumberOfDigits"), AValue.MinNumberOfDigits);
    FIniFile->WriteBool(section, QStringLiteral("IncludeSpecialCharacters"), AValue.IncludeSpecialCharacters);
    FIniFile->WriteBool(section, QStringLiteral("ExcludeSimilarCharacters"), AValue.ExcludeSimilarCharacters);
}

// ---------------------------------------------------------------------------
// Recently used files

int TOptions::RecentFilesLimit() const
{
    // Keeps the count usable as a loop bound: a negative setting gives 0, which means no recent
    // files, and a large one gives MaxRecentFilesCount.
    return std::clamp(RecentFilesMaxCount(), 0, MaxRecentFilesCount);
}

// Rebuilds the list with the newest file first from the numbered keys. Names stored relative to
// the program folder become full paths again.
void TOptions::LoadRecentFiles(QStringList& ARecentFiles) const
{
    ARecentFiles.clear();
    const int count = RecentFilesLimit();
    const QString program = TAppInfo::ExePath();
    // Counting down and prepending puts MRU1 on top. With MRU1 = a, MRU2 = b and MRU3 = a, the
    // list grows as [a], [b, a], [a, b], so the duplicate keeps its best place.
    for (int n = count; n >= 1; --n) {
        const QString mruKey = QStringLiteral("MRU%1").arg(n);
        // The older "File" key counts only where the "MRU" key with the same number is absent. An
        // "MRU" key that exists but is empty hides it.
        QString name = FIniFile->ValueExists(RecentFiles, mruKey)
                           ? FIniFile->ReadString(RecentFiles, mruKey, QString())
                           : FIniFile->ReadString(RecentFiles, QStringLiteral("File%1").arg(n), QString());
        if (name.isEmpty())
            continue;
        if (IsRelativeFileName(name))
            name = program + name;
        // Each entry goes to the top; a name listed twice keeps its later place.
        ARecentFiles.removeAll(name);
        ARecentFiles.prepend(name);
    }
    while (ARecentFiles.size() > count)
        ARecentFiles.removeLast();
}

// Writes the names under MRU1, MRU2 and so on, then removes the entry keys not written this time.
// The order of ARecentFiles is the order of the numbers, and names beyond the limit are dropped.
void TOptions::SaveRecentFiles(const QStringList& ARecentFiles)
{
    const int count = RecentFilesLimit();
    const QString program = TAppInfo::ExePath();
    QStringList written;
    int n = 0;
    for (const QString& entry : ARecentFiles) {
        if (n >= count)
            break;
        // An ini line cannot hold a line break: such a name is not remembered.
        if (entry.isEmpty() || entry.contains(QLatin1Char('\n')) || entry.contains(QLatin1Char('\r')))
            continue;
        QString name = entry;
        // The folder is cut off only if loading would put it back. In "/opt/app/a:b.db" the rest
        // "a:b.db" contains a colon and would not be completed, so the full path is stored.
        if (name.startsWith(program) && name.size() > program.size() && IsRelativeFileName(name.mid(program.size())))
            name = name.mid(program.size());
        // The number rises only for names that are stored, so skipped entries leave no gap: "", a,
        // b gives MRU1 = a and MRU2 = b.
        const QString key = QStringLiteral("MRU%1").arg(++n);
        FIniFile->WriteString(RecentFiles, key, name);
        written << key.toCaseFolded();
    }
    // Every other entry key goes: surplus "MRU" keys, and the older "File" keys
    // that would otherwise stand in for a deleted "MRU" key.
    static const QRegularExpression entryKey(QStringLiteral("^(MRU|File)\\d+$"),
                                             QRegularExpression::CaseInsensitiveOption);
    // Keys are compared in folded form, so a key found as "mru1" is recognised as the MRU1 just
    // written and stays. Keys without a number after the prefix do not match the pattern and are
    // left alone.
    for (const QString& key : FIniFile->ReadSection(RecentFiles))
        if (entryKey.match(key).hasMatch() && !written.contains(key.toCaseFolded()))
            FIniFile->DeleteKey(RecentFiles, key);
}

QString TOptions::GetRecentFile(int AIndex) const
{
    // AIndex counts from 1, like the keys. The text is returned as stored: a file inside the
    // program folder comes without that folder, and the older "File" keys are not consulted.
    return FIniFile->ReadString(RecentFiles, QStringLiteral("MRU%1").arg(AIndex), QString());
}

// ---------------------------------------------------------------------------
// Window bounds

void TOptions::GetFormBounds(const QString& AFormName, int& AWindowState, int& ALeft, int& ATop, int& AWidth,
                             int& AHeight, int& APixelsPerInch) const
{
    // All six values of a form share one text under the form's name. For a form never saved, the
    // result is what Parse makes of an empty text.
    const TFormBounds bounds =
        TFormBounds::Parse(FIniFile->ReadString(QStringLiteral("FormBounds"), AFormName, QString()));
    AWindowState = bounds.WindowState;
    ALeft = bounds.Left;
    ATop = bounds.Top;
    AWidth = bounds.Width;
    AHeight = bounds.Height;
    APixelsPerInch = bounds.PixelsPerInch;
}

void TOptions::SetFormBounds(const QString& AFormName, int AWindowState, int ALeft, int ATop, int AWidth, int AHeight,
                             int APixelsPerInch)
{
    TFormBounds bounds;
    bounds.WindowState = AWindowState;
    bounds.Left = ALeft;
    bounds.Top = ATop;
    bounds.Width = AWidth;
    bounds.Height = AHeight;
    bounds.PixelsPerInch = APixelsPerInch;
    FIniFile->WriteString(QStringLiteral("FormBounds"), AFormName, bounds.ToString());
}

// ---------------------------------------------------------------------------
// Not stored in the file

bool TOptions::PortableVersion() const
{
    return TAppInfo::IsPortableEdition();
}

// Looks for a start link under either of two names, the product name and the one in the version
// data, since a link may exist under each. Despite being a getter, it can change the system: a
// start entry found in the registry utilities is replaced by a link.
bool TOptions::RunOnWindowsStartup() const
{
    const QString program = TAppInfo::ProgramFile();
    const QString productName = TAppInfo::ProductName();
    const QString versionName = TqvVersionInfo().ProductName();
    auto linkExists = [&] {
        return TShellUtils::ShellLinkExists(TShellLinkKind::slkStartup, productName) ||
               (!versionName.isEmpty() && TShellUtils::ShellLinkExists(TShellLinkKind::slkStartup, versionName));
    };
    // An older version's system-wide start entry becomes the user's own.
    if (TRegistryUtils::GetRunOnWindowsStartup(program)) {
        // The old entry goes first, and a link is made only if neither name has one, so the
        // program is not started twice.
        TRegistryUtils::SetRunOnWindowsStartup(program + QStringLiteral(" /startup"), false);
        if (!linkExists())
            TShellUtils::CreateShellLink(TShellLinkKind::slkStartup, program, productName, QStringLiteral("/startup"));
        return true;
    }
    return linkExists();
}

void TOptions::SetRunOnWindowsStartup(bool AValue)
{
    const QString productName = TAppInfo::ProductName();
    const QString versionName = TqvVersionInfo().ProductName();
    if (AValue) {
        // A link under either name is enough, so switching on twice adds no second one.
        if (!TShellUtils::ShellLinkExists(TShellLinkKind::slkStartup, productName) &&
            (versionName.isEmpty() || !TShellUtils::ShellLinkExists(TShellLinkKind::slkStartup, versionName)))
            TShellUtils::CreateShellLink(TShellLinkKind::slkStartup, TAppInfo::ProgramFile(), productName,
                                         QStringLiteral("/startup"));
        return;
    }
    // Both names are cleared, because a link left under one of them would make RunOnWindowsStartup
    // still answer true.
    TShellUtils::DeleteShellLink(TShellLinkKind::slkStartup, productName);
    if (!versionName.isEmpty())
        TShellUtils::DeleteShellLink(TShellLinkKind::slkStartup, versionName);
}

QString TOptions::GetExtraReleaseNotes(TDateTime)
{
    return QString();
}
