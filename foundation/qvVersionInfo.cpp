/*
 * Answers questions about a file's version from values compiled into the program. The constructor
 * settles on a file, compares it with the running executable and copies the names and numbers into
 * the fields only when they are the same file. Otherwise the fields keep their empty and zero
 * defaults, and GetCustomKeyValue answers with an empty text. The static functions build a
 * temporary object and read one field from it.
 */
#include "qvVersionInfo.h"

#include "qvUtils.h"
#include "qvVersionConfig.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <utility>

namespace {

#define QV_STRINGIFY2(x) #x
// The second macro is needed because # does not expand its argument: with a major version of 4,
// one step would give "QV_VERSION_MAJOR", two steps give "4".
#define QV_STRINGIFY(x) QV_STRINGIFY2(x)

const char* const VersionText = QV_STRINGIFY(QV_VERSION_MAJOR) "." QV_STRINGIFY(QV_VERSION_MINOR) "." QV_STRINGIFY(
    QV_VERSION_RELEASE) "." QV_STRINGIFY(QV_VERSION_BUILD);

// The program's string table. Keys without a value are left out.
const std::pair<const char*, const char*> StringTable[] = {
    {"CompanyName", QV_VERSION_COMPANY_NAME},
    {"FileDescription", QV_VERSION_PRODUCT_NAME},
    {"FileVersion", VersionText},
    {"InternalName", QV_VERSION_INTERNAL_NAME},
    {"LegalCopyright", "Copyright (C) " QV_VERSION_COMPANY_NAME},
    {"OriginalFilename", QV_VERSION_INTERNAL_NAME},
    {"ProductName", QV_VERSION_PRODUCT_NAME},
    {"ProductVersion", VersionText},
};

QString ProgramFile()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString TableValue(const QString& AKey)
{
    for (const auto& entry : StringTable)
        if (AKey.compare(QLatin1String(entry.first), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(entry.second);
    return QString();
}

} // namespace

TqvVersionInfo::TqvVersionInfo(const QString& AFileName)
{
    const QString program = ProgramFile();
    const QFileInfo given(AFileName);
    // A name that does not exist falls back to the program, and so gets the program's version
    // information.
    FFileName = !AFileName.isEmpty() && given.exists() ? AFileName : program;
    const QString canonical = QFileInfo(FFileName).canonicalFilePath();
    // Canonical paths resolve links, so a link to the executable counts as the program. The path
    // is empty when it cannot be resolved, and the first test keeps two such paths from matching.
    FVersionInfoAvailable = !canonical.isEmpty() && canonical == QFileInfo(program).canonicalFilePath();
    if (!FVersionInfoAvailable)
        return;
    FCompanyName = TableValue(QStringLiteral("CompanyName"));
    FFileDescription = TableValue(QStringLiteral("FileDescription"));
    FFileVersion = TableValue(QStringLiteral("FileVersion"));
    FInternalName = TableValue(QStringLiteral("InternalName"));
    FCopyright = TableValue(QStringLiteral("LegalCopyright"));
    // The table has no entry for this key, nor for "Comments" below, so both stay empty.
    FTrademarks = TableValue(QStringLiteral("LegalTrademarks"));
    FOriginalFilename = TableValue(QStringLiteral("OriginalFilename"));
    FProductName = TableValue(QStringLiteral("ProductName"));
    FProductVersion = TableValue(QStringLiteral("ProductVersion"));
    FComments = TableValue(QStringLiteral("Comments"));
    FFileMajorVer = FProductMajorVer = QV_VERSION_MAJOR;
    FFileMinorVer = FProductMinorVer = QV_VERSION_MINOR;
    FFileReleaseVer = FProductReleaseVer = QV_VERSION_RELEASE;
    FFileBuildVer = FProductBuildVer = QV_VERSION_BUILD;
}

QString TqvVersionInfo::GetCustomKeyValue(const QString& AKey) const
{
    // Without this test, another file would be answered with the program's own values.
    return FVersionInfoAvailable ? TableValue(AKey) : QString();
}

QString TqvVersionInfo::FormattedFileVersion() const
{
    return TqvUtils::FormatVersion(FFileMajorVer, FFileMinorVer, FFileReleaseVer, FFileBuildVer);
}

QString TqvVersionInfo::FormattedProductVersion() const
{
    return TqvUtils::FormatVersion(FProductMajorVer, FProductMinorVer, FProductReleaseVer, FProductBuildVer);
}

QString TqvVersionInfo::GetProductName(const QString& AFileName)
{
    // The accessor returns a reference into the temporary; returning by value copies the text
    // before the temporary is destroyed.
    return TqvVersionInfo(AFileName).ProductName();
}

int TqvVersionInfo::GetFileBuildVer(const QString& AFileName)
{
    return TqvVersionInfo(AFileName).FileBuildVer();
}
