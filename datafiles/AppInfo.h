#pragma once

// Where the program's files live. Every answer is computed anew on each call
// from the program file, the portable-edition marker, the user's folders, the
// locale defaults and the registered data-file format; nothing is cached.
//
// Two folders anchor everything: the program folder (the folder of the running
// program file) and the data folder: the program folder in the portable edition,
// else a folder named after the product in the user's application-data folder
// (XDG_DATA_HOME). The portable edition is the installation whose program folder
// holds a file "PortableEdition.ini" (its content is not read).
//
// Folders are answered with a trailing "/", files without. Functions marked
// "created" make their folder (with its parents) when it is missing; a failure
// to do so is not reported and the path is answered anyway.

#include <QString>

#include <functional>

// What the paths need of the data-file class in use: its default extension with
// the dot (".cvqw") and its format version.
struct TXoDBFileFormatInfo {
    QString DefaultFileExt;
    int MajorVer = 0;
    int MinorVer = 0;
    int RevisionVer = 0;
};

// The path with a trailing "/" (an empty path stays empty).
QString IncludeTrailingPathDelimiter(const QString& APath);
// The file's name without folder, its last extension replaced by AExt (which
// may be empty): "X.exe" with ".ini" gives "X.ini".
QString ChangeFileExt(const QString& AFileName, const QString& AExt);

class TAppInfo {
public:
    // The running program's full file name (tests may set another, below).
    static QString ProgramFile();
    // Its name without folder.
    static QString ProgramFileName();
    // Sets the program file the paths are computed from; an empty name restores
    // the running program's. Tests use it, since the test program lives in the
    // build tree.
    static void SetProgramFile(const QString& AFileName);

    // The data-file layer registers its format here; without a registration the
    // extension is empty and the version 0.0.0.
    static void SetXoDBFileFormatProvider(std::function<TXoDBFileFormatInfo()> AProvider);
    static TXoDBFileFormatInfo XoDBFileFormat();

    // The program folder.
    static QString ExePath();
    // The data folder (created when it is the user's folder). The program folder
    // when the system has no application-data folder.
    static QString AppDataPath();
    // True when the program folder holds "PortableEdition.ini".
    static bool IsPortableEdition();
    // The data folder and the program file's name with the extension ".ini". On
    // the first call of an installation whose data folder lacks that file while
    // the program folder has one, the user files of the older installation are
    // copied into the data folder first (never in the portable edition; errors
    // are swallowed).
    static QString OptionsFile();
    static QString PortableEditionFile();
    static QString NetworkEditionFile();
    // The program's "Language" folder (created).
    static QString LanguagePath();
    // "Language.ini" in the data folder's "Language" folder (the folder is created).
    static QString LanguageIniFile();
    // The language folder + the last used language file's name with ".tip".
    static QString TipsFile();
    // The help file of the current language. This and the other answers of the
    // locale defaults (DefaultXoDBFileName, ProductName, CompanyName) are
    // defined with the locale defaults, in Local.cpp: TLocal reads its file
    // from the folders this class gives, so it sits above it.
    static QString HelpFile();
    // Data folder + "MRUItems" (created).
    static QString MRUItemsPath();
    // Data folder + "CustomImportRule" (created).
    static QString CustomImportRulePath();
    // Program folder + "DefaultImportRule".
    static QString DefaultImportRulePath();
    // Data folder + "Export" (created).
    static QString DefaultExportPath();
    // Portable: program folder + "Backup"; else the documents folder +
    // "Corvellan Organizer Backup" (created).
    static QString DefaultBackupPath();
    // Portable: program folder + "AutoBackup"; else the documents folder +
    // "Corvellan Organizer AutoBackup".
    static QString DefaultAutoBackupPath();
    static QString DefaultAutoBackupInvalidFilesPath();
    static QString ReportPath();
    static QString ReportTemplateFile();
    // Documents folder + "Corvellan Organizer/Report/Files" (created).
    static QString ReportFilesPath();
    static QString SoundPath();
    // Program folder + "Documents" (created).
    static QString DocumentsPath();
    static QString TemplateFile();
    // Program folder + "Demo" + the data-file format's extension.
    static QString DemoFile();
    // Data folder + "CloudLocalFiles" (created).
    static QString CloudLocalFilesPath();
    // CloudLocalFilesPath + "CloudLocalFile<major>_<minor>_<revision>.dat".
    static QString CloudLocalFile();
    static QString LogoFile();
    // The installer's picture in the program's "Image" folder: one for
    // Simplified Chinese, "install-palvorin.png" for every other language.
    static QString InstallAppImageFile();
    // The default name of a new data file (locale defaults).
    static QString DefaultXoDBFileName();
    // The locale's names, else the program's compiled-in names.
    static QString ProductName();
    static QString CompanyName();
    // "Copyright © <years> <company>": the first year alone in that year, else
    // the first year, " - " and the current year.
    static QString Copyright();
    // The product's first year.
    static constexpr int FirstCopyrightYear = 2004;

    // Copies the user files of an installation that kept them in AOldPath into
    // the data folder: the options file (named after AProgramFileName), the
    // spelling settings and user dictionary of the user, the custom import rules,
    // the recently used items, "Language.ini" and "Skins.ini". Raises on the
    // first error of a folder copy.
    static void CopyUserFilesToAppDataPath(const QString& AOldPath, const QString& AProgramFileName);

private:
    // The documents folder with a trailing "/"; the data folder when there is none.
    static QString DocsPath();
};
