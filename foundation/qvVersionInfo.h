#pragma once

// The version information of a program file: its names and its four-part file
// and product versions.
//
// Programs here carry no version resource: the product's names and version are
// compiled in, written by the build from the project's version. The program's
// own file has them; any other file has none.

#include <QString>

class TqvVersionInfo {
public:
    // Examines AFileName when it names an existing file, else the program's
    // own executable file.
    explicit TqvVersionInfo(const QString& AFileName = QString());

    // The file examined.
    const QString& FileName() const { return FFileName; }
    // True when the file has version information.
    bool VersionInfoAvailable() const { return FVersionInfoAvailable; }

    // String values, empty when missing.
    const QString& CompanyName() const { return FCompanyName; }
    const QString& FileDescription() const { return FFileDescription; }
    const QString& FileVersion() const { return FFileVersion; }
    const QString& InternalName() const { return FInternalName; }
    const QString& Copyright() const { return FCopyright; }
    const QString& Trademarks() const { return FTrademarks; }
    const QString& OriginalFilename() const { return FOriginalFilename; }
    const QString& ProductName() const { return FProductName; }
    const QString& ProductVersion() const { return FProductVersion; }
    const QString& Comments() const { return FComments; }

    // The parts of the versions, 0 when missing.
    int FileMajorVer() const { return FFileMajorVer; }
    int FileMinorVer() const { return FFileMinorVer; }
    int FileReleaseVer() const { return FFileReleaseVer; }
    int FileBuildVer() const { return FFileBuildVer; }
    int ProductMajorVer() const { return FProductMajorVer; }
    int ProductMinorVer() const { return FProductMinorVer; }
    int ProductReleaseVer() const { return FProductReleaseVer; }
    int ProductBuildVer() const { return FProductBuildVer; }

    // The string value of any key of the file's string table ("CompanyName",
    // "LegalCopyright"...; letter case ignored); empty when the file has no
    // version information or no such key.
    QString GetCustomKeyValue(const QString& AKey) const;

    // The versions for display: "4.20 (Build 15)" for 4.20.0.15, "4.02.03
    // (Build 20)" for 4.2.3.20 (TqvUtils::FormatVersion).
    QString FormattedFileVersion() const;
    QString FormattedProductVersion() const;

    // The product's name and the file's build number of a file.
    static QString GetProductName(const QString& AFileName);
    static int GetFileBuildVer(const QString& AFileName);

private:
    QString FFileName;
    bool FVersionInfoAvailable = false;
    QString FCompanyName;
    QString FFileDescription;
    QString FFileVersion;
    QString FInternalName;
    QString FCopyright;
    QString FTrademarks;
    QString FOriginalFilename;
    QString FProductName;
    QString FProductVersion;
    QString FComments;
    int FFileMajorVer = 0;
    int FFileMinorVer = 0;
    int FFileReleaseVer = 0;
    int FFileBuildVer = 0;
    int FProductMajorVer = 0;
    int FProductMinorVer = 0;
    int FProductReleaseVer = 0;
    int FProductBuildVer = 0;
};
