/*
 * Builds the address of the installation report from the installation ID, the edition and the
 * user's locales, fetches it, and remembers a successful delivery. The file name is put together
 * anew on each call, while the delivered flag is stored in the options per software ID. An empty
 * address is the signal that there is nothing to send, and SendInstStat goes no further on it.
 */
#include "qvInstStatManager.h"

#include "AppInfo.h"
#include "Local.h"
#include "Options.h"
#include "qvCorvellanSoftwareOptions.h"
#include "qvInternetUtils.h"
#include "qvLanguageIDs.h"
#include "qvOnlineAddress.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

// Each value is a separate bit, so the sum stays unique per edition: 18 is "12", portable 50 is
// "32", network 82 is "52", and both together 114 is "72".
constexpr int ProductNumber = 2;
constexpr int AlwaysBit = 16;
constexpr int PortableBit = 32;
constexpr int NetworkBit = 64;

QString Hex(int AValue)
{
    return QString::number(AValue, 16).toUpper();
}

// The file's creation time, else its last-write time.
QDateTime CreationTime(const QFileInfo& AInfo)
{
    const QDateTime birth = AInfo.birthTime();
    return birth.isValid() ? birth : AInfo.lastModified();
}

} // namespace

// The marker files are looked up on each call. When one appears or goes away the ID changes, and
// with it the delivered flag that applies.
QString TInstStatManager::GetSoftwareID()
{
    int id = ProductNumber + AlwaysBit;
    if (QFileInfo::exists(TAppInfo::PortableEditionFile()))
        id += PortableBit;
    if (QFileInfo::exists(TAppInfo::NetworkEditionFile()))
        id += NetworkBit;
    return Hex(id);
}

int TInstStatManager::WinLocaleID(const QLocale& ALocale)
{
    const TWinLangID id = LocaleToWinLangID(ALocale);
    // The primary language fills the low ten bits: sub-language 1 with primary 9 gives 1024 + 9 =
    // 1033, written "409".
    return (id.Sub << 10) | id.Primary;
}

QString TInstStatManager::GetInstStatURLFileName()
{
    const QLocale system = QLocale::system();
    const QStringList languages = system.uiLanguages();
    return GetInstStatURLFileName(system, languages.isEmpty() ? system : QLocale(languages.first()));
}

QString TInstStatManager::GetInstStatURLFileName(const QLocale& AFormatLocale, const QLocale& AUILocale)
{
    QString name = TCSOptions::Sole()->ID() + QLatin1Char('-') + GetSoftwareID() + QLatin1Char('-') +
                   Hex(WinLocaleID(AFormatLocale)) + QLatin1Char('-') + Hex(WinLocaleID(AUILocale)) +
                   QStringLiteral(".htm");
    // The added letter turns ".htm" into ".html".
    if (LooksLikeUpdate(TAppInfo::ProgramFile(), TAppInfo::OptionsFile()))
        name += QLatin1Char('l');
    return name;
}

bool TInstStatManager::LooksLikeUpdate(const QString& AProgramFile, const QString& AOptionsFile)
{
    const QFileInfo options(AOptionsFile);
    if (!options.exists())
        return false;
    const QFileInfo program(AProgramFile);
    const QDateTime programCreated = CreationTime(program);
    // A file overwritten in place keeps its birth time but gets a newer write time. Where the file
    // system knows no birth time both values are equal, and the comparison with the options file
    // decides alone.
    if (programCreated < program.lastModified())
        return true;
    return CreationTime(options) < programCreated;
}

QString TInstStatManager::ReportFolderURL()
{
    const QString news = TLocal::Sole()->NewsInfoURL().trimmed();
    return news.isEmpty() ? QString() : TInternetUtils::ExtractDomainNameFromURL(news);
}

QString TInstStatManager::GetInstStatURL()
{
    return GetInstStatURL(ReportFolderURL());
}

QString TInstStatManager::GetInstStatURL(const QString& AReportFolderURL)
{
    if (AReportFolderURL.trimmed().isEmpty() || TOptions::Sole()->GetInstStatSuccess(GetSoftwareID()))
        return QString();
    QString folder = AReportFolderURL.trimmed();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + GetInstStatURLFileName();
}

void TInstStatManager::MarkInstStatSuccess()
{
    TOptions* options = TOptions::Sole();
    options->SetInstStatSuccess(GetSoftwareID(), true);
    // Saved at once, so that the flag outlasts this run and the report is not sent again.
    options->Save();
}

bool TInstStatManager::SendInstStat(const QString& AReportFolderURL)
{
    const QString url = GetInstStatURL(AReportFolderURL);
    if (url.isEmpty() || !TOnlineAddress::IsFetchAllowed(url))
        return false;
    // Taken from the address actually requested, so the answer is checked against exactly what was
    // sent.
    const QString fileName = url.mid(url.lastIndexOf(QLatin1Char('/')) + 1);
    try {
        // The fetch layer answers only a 2xx status; an error page that
        // echoes the address raises instead.
        const QString body = TInternetUtils::GetHttpURL(url);
        // A successful status is not enough, since some other page may answer in the server's
        // place. Without the name the flag stays unset and a later call tries again.
        if (!body.contains(fileName, Qt::CaseInsensitive))
            return false;
        MarkInstStatSuccess();
        return true;
    } catch (const Exception&) {
        // the online services never bother the user with their failures
        return false;
    }
}
