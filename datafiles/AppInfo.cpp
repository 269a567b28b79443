/*
 * Builds paths by joining fixed names to two roots: ExePath, which follows ProgramFile, and
 * AppDataPath, which falls back on ExePath. The state kept here is the program file override and
 * the format provider; setting either changes the answers of later calls. The provider has to be
 * registered before DemoFile or CloudLocalFile is used, since their names carry its extension or
 * version. OptionsFile may do more than name a file: it can first run CopyUserFilesToAppDataPath.
 */
#include "AppInfo.h"

#include "DateTimeCore.h"
#include "Exception.h"
#include "SettingsIniFiles.h"
#include "StateKeepers.h"
#include "qvErrorReport.h"
#include "qvFileUtils.h"
#include "qvMultiLang.h"
#include "qvOSUtils.h"
#include "qvVersionInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The text is created on the first call and, through the second static's initializer, handed to
// KeepState once. An empty text means that no override is set.
QString& ProgramFileOverride()
{
    static QString file;
    [[maybe_unused]] static const bool kept = KeepState(file);
    return file;
}

std::function<TXoDBFileFormatInfo()>& FormatProvider()
{
    static std::function<TXoDBFileFormatInfo()> provider;
    [[maybe_unused]] static const bool kept = KeepState(provider);
    return provider;
}

// The folder with a trailing "/", made when missing (failures are not reported).
QString Created(const QString& APath)
{
    QDir().mkpath(APath);
    return APath;
}

// Copies one file over the target (replacing it); a missing source copies nothing.
void CopyOneFile(const QString& ASource, const QString& ATarget)
{
    if (!QFileInfo(ASource).isFile())
        return;
    TFileUtils::SafeCopyFile(ASource, ATarget);
}

// Copies a file into the same relative place under the data folder, the folder
// made first.
void CopyRelative(const QString& AOldPath, const QString& ADataPath, const QString& AFolder, const QString& AName)
{
    // The source is checked before the target folder is made, so a missing file leaves no empty
    // folder behind. "Skins" and "Skins.ini" copy <old>Skins/Skins.ini to <data>Skins/Skins.ini.
    const QString source = AOldPath + AFolder + QLatin1Char('/') + AName;
    if (!QFileInfo(source).isFile())
        return;
    const QString folder = Created(ADataPath + AFolder + QLatin1Char('/'));
    CopyOneFile(source, folder + AName);
}

void CopyFolder(const QString& AOldPath, const QString& ADataPath, const QString& AFolder)
{
    const QString source = AOldPath + AFolder;
    if (!QFileInfo(source).isDir())
        return;
    const QString target = Created(ADataPath + AFolder + QLatin1Char('/'));
    TFileUtils::CopyDirectory(source, target, false);
}

} // namespace

// An empty path is left alone because adding the delimiter would turn it into "/", the root
// folder.
QString IncludeTrailingPathDelimiter(const QString& APath)
{
    if (APath.isEmpty() || APath.endsWith(QLatin1Char('/')))
        return APath;
    return APath + QLatin1Char('/');
}

QString ChangeFileExt(const QString& AFileName, const QString& AExt)
{
    const QString name = QFileInfo(AFileName).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The dot must not be the first character, so a hidden file keeps its name: ".profile" with
    // ".ini" gives ".profile.ini". Just the last extension goes: "a.tar.gz" gives "a.tar.ini", and
    // a name without a dot simply gains the extension.
    return (dot > 0 ? name.left(dot) : name) + AExt;
}

// An override wins. Qt can name the program file once an application object exists; before that
// the path comes from the /proc link, resolved to the real file.
QString TAppInfo::ProgramFile()
{
    if (!ProgramFileOverride().isEmpty())
        return ProgramFileOverride();
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

void TAppInfo::SetProgramFile(const QString& AFileName)
{
    // The override is stored first because ExePath below is computed from it; in the other order
    // the language engine would get the old folder.
    ProgramFileOverride() = AFileName.isEmpty() ? QString() : QFileInfo(AFileName).absoluteFilePath();
    // The language engine looks for its files in the same program folder.
    TqvMultiLang::SetLanguagePath(AFileName.isEmpty() ? QString() : ExePath() + QStringLiteral("Language/"));
}

void TAppInfo::SetXoDBFileFormatProvider(std::function<TXoDBFileFormatInfo()> AProvider)
{
    FormatProvider() = std::move(AProvider);
}

TXoDBFileFormatInfo TAppInfo::XoDBFileFormat()
{
    // The test matters because calling an empty std::function throws. The provider is asked again
    // at each call.
    return FormatProvider() ? FormatProvider()() : TXoDBFileFormatInfo();
}

QString TAppInfo::ProgramFileName()
{
    return QFileInfo(ProgramFile()).fileName();
}

QString TAppInfo::ExePath()
{
    return IncludeTrailingPathDelimiter(QFileInfo(ProgramFile()).absolutePath());
}

bool TAppInfo::IsPortableEdition()
{
    return QFileInfo::exists(PortableEditionFile());
}

QString TAppInfo::AppDataPath()
{
    if (IsPortableEdition())
        return ExePath();
    const QString appData = TFileUtils::GetApplicationDataPath();
    if (appData.isEmpty())
        return ExePath();
    // The product's name as the program itself carries it, not as a test may
    // relocate the program file.
    const QString product = TqvVersionInfo().ProductName();
    return Created(IncludeTrailingPathDelimiter(appData) + IncludeTrailingPathDelimiter(product));
}

QString TAppInfo::OptionsFile()
{
    const QString iniName = ChangeFileExt(ProgramFileName(), QStringLiteral(".ini"));
    const QString dataPath = AppDataPath();
    const QString result = dataPath + iniName;
    // The copy needs four things: no options file in the data folder, not the portable edition,
    // two different folders, and an options file beside the program. The folder comparison covers
    // a system without an application-data folder, where source and target would be the same file.
    // Once the file exists in the data folder, later calls skip the copy.
    if (!QFileInfo::exists(result) && !IsPortableEdition() && dataPath != ExePath() &&
        QFileInfo::exists(ExePath() + iniName)) {
        try {
            CopyUserFilesToAppDataPath(ExePath(), ProgramFileName());
        } catch (...) {
            // The name is answered whatever became of the copy.
            ReportHandledError(QStringLiteral("copying the user's files into the data folder"));
        }
    }
    return result;
}

void TAppInfo::CopyUserFilesToAppDataPath(const QString& AOldPath, const QString& AProgramFileName)
{
    const QString oldPath = IncludeTrailingPathDelimiter(AOldPath);
    const QString dataPath = AppDataPath();
    const QString userName = TOSUtils::GetUserName(QStringLiteral("default"));

    // The options file: its copy is created for the user alone.
    const QString iniName = ChangeFileExt(AProgramFileName, QStringLiteral(".ini"));
    const QString oldIni = oldPath + iniName;
    if (QFileInfo(oldIni).isFile()) {
        // The open is checked so that an unreadable options file raises an error instead of being
        // written out as an empty one.
        QFile source(oldIni);
        if (!source.open(QIODevice::ReadOnly))
            throw EFOpenError::ForFile(oldIni, source.errorString());
        WritePrivateFile(dataPath + iniName, source.readAll());
    }
    // Two of the files are named after the user: for "user1" they are "user1_sp.adl" here and
    // "user1.adu" under "Dictionaries".
    const QString spellSettings = userName + QStringLiteral("_sp.adl");
    CopyOneFile(oldPath + spellSettings, dataPath + spellSettings);
    CopyFolder(oldPath, dataPath, QStringLiteral("CustomImportRule"));
    CopyFolder(oldPath, dataPath, QStringLiteral("MRUItems"));
    CopyRelative(oldPath, dataPath, QStringLiteral("Dictionaries"), userName + QStringLiteral(".adu"));
    CopyRelative(oldPath, dataPath, QStringLiteral("Language"), QStringLiteral("Language.ini"));
    CopyRelative(oldPath, dataPath, QStringLiteral("Skins"), QStringLiteral("Skins.ini"));
}

QString TAppInfo::PortableEditionFile()
{
    return ExePath() + QStringLiteral("PortableEdition.ini");
}

QString TAppInfo::NetworkEditionFile()
{
    return ExePath() + QStringLiteral("NetworkEdition.ini");
}

QString TAppInfo::LanguagePath()
{
    return Created(ExePath() + QStringLiteral("Language/"));
}

QString TAppInfo::TipsFile()
{
    return LanguagePath() + ChangeFileExt(TqvMultiLang::GetLastUsedLanguageFileName(), QStringLiteral(".tip"));
}

QString TAppInfo::LanguageIniFile()
{
    // This lies under the data folder, while LanguagePath lies under the program folder. The two
    // coincide in the portable edition, where AppDataPath is ExePath.
    return Created(AppDataPath() + QStringLiteral("Language/")) + QStringLiteral("Language.ini");
}

QString TAppInfo::MRUItemsPath()
{
    return Created(AppDataPath() + QStringLiteral("MRUItems/"));
}

QString TAppInfo::CustomImportRulePath()
{
    return Created(AppDataPath() + QStringLiteral("CustomImportRule/"));
}

QString TAppInfo::DefaultImportRulePath()
{
    return ExePath() + QStringLiteral("DefaultImportRule/");
}

QString TAppInfo::DefaultExportPath()
{
    return Created(AppDataPath() + QStringLiteral("Export/"));
}

QString TAppInfo::DocsPath()
{
    const QString docs = TFileUtils::GetMyDocumentsPath();
    // AppDataPath already ends in "/", so just the documents folder needs the delimiter added.
    return docs.isEmpty() ? AppDataPath() : IncludeTrailingPathDelimiter(docs);
}

QString TAppInfo::DefaultBackupPath()
{
    if (IsPortableEdition())
        return Created(ExePath() + QStringLiteral("Backup/"));
    return Created(DocsPath() + QStringLiteral("Corvellan Organizer Backup/"));
}

QString TAppInfo::DefaultAutoBackupPath()
{
    // Unlike DefaultBackupPath, this answers the path without making the folder, so a caller that
    // writes there has to create it.
    if (IsPortableEdition())
        return ExePath() + QStringLiteral("AutoBackup/");
    return DocsPath() + QStringLiteral("Corvellan Organizer AutoBackup/");
}

QString TAppInfo::DefaultAutoBackupInvalidFilesPath()
{
    return DefaultAutoBackupPath() + QStringLiteral("Invalid Files/");
}

QString TAppInfo::ReportPath()
{
    return ExePath() + QStringLiteral("Report/");
}

QString TAppInfo::ReportTemplateFile()
{
    return ReportPath() + QStringLiteral("ReportTemplate.htm");
}

QString TAppInfo::ReportFilesPath()
{
    return Created(DocsPath() + QStringLiteral("Corvellan Organizer/Report/Files/"));
}

QString TAppInfo::SoundPath()
{
    return ExePath() + QStringLiteral("Sound/");
}

QString TAppInfo::DocumentsPath()
{
    return Created(ExePath() + QStringLiteral("Documents/"));
}

QString TAppInfo::TemplateFile()
{
    return ExePath() + QStringLiteral("Template.dat");
}

QString TAppInfo::DemoFile()
{
    // Without a registered format the extension is empty and the name is just "Demo".
    return ExePath() + QStringLiteral("Demo") + XoDBFileFormat().DefaultFileExt;
}

QString TAppInfo::CloudLocalFilesPath()
{
    return Created(AppDataPath() + QStringLiteral("CloudLocalFiles/"));
}

QString TAppInfo::CloudLocalFile()
{
    // The format is fetched once, so the three numbers come from the same answer. Version 3.1.0
    // gives "CloudLocalFile3_1_0.dat", which keeps files of different format versions apart.
    const TXoDBFileFormatInfo format = XoDBFileFormat();
    return CloudLocalFilesPath() + QStringLiteral("CloudLocalFile%1_%2_%3.dat")
                                       .arg(format.MajorVer)
                                       .arg(format.MinorVer)
                                       .arg(format.RevisionVer);
}

QString TAppInfo::LogoFile()
{
    return ExePath() + QStringLiteral("Image/Logo.jpg");
}

QString TAppInfo::InstallAppImageFile()
{
    const bool chinese = TqvMultiLang::Sole()->CurrIsSimplChineseLanguage();
    return ExePath() + QStringLiteral("Image/") +
           (chinese ? QStringLiteral("install-palvorin-zh-cn.png") : QStringLiteral("install-palvorin.png"));
}

QString TAppInfo::Copyright()
{
    int year = 0, month = 0, day = 0;
    DecodeDate(Date(), year, month, day);
    // The comparison is "<=" so that a clock set before 2004 still gives "2004" and not a backward
    // range; in 2010 the text is "2004 - 2010".
    const QString years = year <= FirstCopyrightYear ? QString::number(FirstCopyrightYear)
                                                     : QStringLiteral("%1 - %2").arg(FirstCopyrightYear).arg(year);
    // Both texts are filled in by one arg call, so a "%1" inside the company name would stay as it
    // is.
    return QStringLiteral("Copyright \u00A9 %1 %2").arg(years, CompanyName());
}
