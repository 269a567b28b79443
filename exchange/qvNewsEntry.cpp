/*
 * Judges which stored news entry suits this program today and keeps the entries on disk. A remote
 * fetch saves the entry's XML file first, then writes its section in News.ini with both dates as
 * whole days, and moves the highest fetched id last, so a failed download leaves the id unmoved
 * and can be tried again. The local check walks those sections, filters by the stored dates before
 * it reads an XML file, and deletes entries that are over or do not match. The methods open
 * News.ini anew, so the folder is the only state they share.
 */
#include "qvNewsEntry.h"

#include "AppInfo.h"
#include "IniFiles.h"
#include "AnsiCodePage.h"
#include "qvOnlineFetch.h"
#include "qvTypes.h"
#include "qvUtils.h"
#include "qvVersionInfo.h"
#include "qvXmlSerializer.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include <cmath>

namespace {

const QString General = QStringLiteral("General");
const QString StartDateKey = QStringLiteral("StartDate");
const QString EndDateKey = QStringLiteral("EndDate");
const QString LatestRemoteNewsIDKey = QStringLiteral("LatestRemoteNewsID");
// Whole-day form of NullDateTime, stored in News.ini for a date that is not set.
constexpr int NullDay = static_cast<int>(NullDateTime);

int Today()
{
    return static_cast<int>(std::floor(Date()));
}

// Drops the time of day, so an end date of 45292.75 counts as day 45292 and covers that whole day.
int DayOf(TDateTime ADate)
{
    return static_cast<int>(std::floor(ADate));
}

} // namespace

// ---- TqvNewsEntry

TqvNewsEntry::TqvNewsEntry()
{
    // Day 0 is 30 December 1899, so day 45292 is 2024-01-01 and gives the id 2024010101, which
    // fits a 32-bit int.
    const QDate today = QDate(1899, 12, 30).addDays(Today());
    FID = QString(today.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("01")).toInt();
    FPublishDate = Today();
}

bool TqvNewsEntry::IsMatch() const
{
    const TqvVersionInfo version;
    return IsMatch(Date(), QFileInfo(TAppInfo::ProgramFile()).completeBaseName(), version.VersionInfoAvailable(),
                   version.FileMajorVer(), version.FileMinorVer());
}

bool TqvNewsEntry::IsMatch(TDateTime AToday, const QString& AProgramName, bool AHasVersion, int AMajor,
                           int AMinor) const
{
    if (FExcludeAllFreeProducts)
        return false;
    for (const QString& rawItem : FExcludeProducts.split(QLatin1Char(','))) {
        const QString item = rawItem.trimmed();
        if (item.size() <= 1)
            continue;
        // The last character is a mark and the rest is the name, compared without regard to case:
        // "Viewer1" rules out a program called "viewer", "Viewer2" does not.
        if (item.left(item.size() - 1).compare(AProgramName, Qt::CaseInsensitive) == 0 &&
            item.back() != QLatin1Char('2'))
            return false;
    }
    const QStringList parts = FMaxAppVer.trimmed().split(QLatin1Char('.'));
    // Only two numeric parts with a major above 0 set a limit. With "5.3", version 5.3 passes
    // while 5.4 and 6.0 fail; "5", "5.3.1" and "0.9" limit nothing.
    if (AHasVersion && parts.size() == 2) {
        bool majorOk = false;
        bool minorOk = false;
        const int maxMajor = parts[0].trimmed().toInt(&majorOk);
        const int maxMinor = parts[1].trimmed().toInt(&minorOk);
        if (majorOk && minorOk && maxMajor > 0 && (AMajor > maxMajor || (AMajor == maxMajor && AMinor > maxMinor)))
            return false;
    }
    if (FStartDate == NullDateTime || FEndDate == NullDateTime)
        return false;
    const int today = DayOf(AToday);
    return DayOf(FStartDate) <= today && today <= DayOf(FEndDate);
}

// ---- TqvNewsEntryMapper

void TqvNewsEntryMapper::Save(TqvNewsEntry& AEntry, const QString& AFileName)
{
    QString text = TXmlSerializer::Serialize(&AEntry);
    // XML allows a single declaration, so one is added only when the serializer wrote none.
    if (!text.startsWith(QLatin1String("<?xml")))
        text.prepend(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"));
    const QByteArray bytes = text.toUtf8();
    QSaveFile file(AFileName);
    // The tests stop at the first failure, so a short write never reaches commit and an existing
    // file keeps its content.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EFCreateError::ForFile(AFileName, file.errorString());
}

void TqvNewsEntryMapper::Load(TqvNewsEntry& AEntry, const QString& AFileName)
{
    try {
        TXmlSerializer::DeserializeFromFile(&AEntry, AFileName);
    } catch (const Exception&) {
        // the online services show no failure (only the user's update check does); an unreadable entry keeps its values
    }
}

// ---- TqvInlineNewsManager

TqvInlineNewsManager::TqvInlineNewsManager(const QString& ANewsPath) : FNewsPath(ANewsPath) {}

QString TqvInlineNewsManager::DefaultNewsPath()
{
    QString path;
    if (TAppInfo::IsPortableEdition())
        path = QDir(TAppInfo::ExePath()).filePath(QStringLiteral("News"));
    else
        path = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                   .filePath(TqvVersionInfo().ProductName() + QStringLiteral("/News"));
    QDir().mkpath(path);
    return path;
}

QString TqvInlineNewsManager::NewsIniFile() const
{
    return QDir(FNewsPath).filePath(QStringLiteral("News.ini"));
}

QString TqvInlineNewsManager::EntryFile(int AID) const
{
    return QDir(FNewsPath).filePath(QString::number(AID) + QStringLiteral(".xml"));
}

TqvNewsEntryPtr TqvInlineNewsManager::CheckNews() const
{
    try {
        const int today = Today();
        TIniFile ini(NewsIniFile());
        for (const QString& section : ini.ReadSections()) {
            bool isID = false;
            const int id = section.toInt(&isID);
            // Passes over "General" and any other section whose name is not a number.
            if (!isID)
                continue;
            const int start = ini.ReadInteger(section, StartDateKey, NullDay);
            const int end = ini.ReadInteger(section, EndDateKey, NullDay);
            if (start == NullDay || end == NullDay || start > today)
                continue;
            auto entry = std::make_shared<TqvNewsEntry>();
            TqvNewsEntryMapper::Load(*entry, EntryFile(id));
            // The end date recorded in News.ini and the dates read from the entry's own file must
            // both allow today.
            if (today <= end && entry->IsMatch())
                return entry;
            MarkNewsAsReaded(id);
        }
    } catch (const Exception&) {
        // the online services show no failure (only the user's update check does): no news this time
    }
    return nullptr;
}

void TqvInlineNewsManager::MarkNewsAsReaded(int AID) const
{
    TIniFile ini(NewsIniFile());
    ini.EraseSection(QString::number(AID));
    QFile::remove(EntryFile(AID));
}

bool TqvInlineNewsManager::FetchRemoteNews(const QString& ANewsInfoURL, const std::function<bool()>& ACancelled) const
{
    try {
        QByteArray info;
        if (!TOnlineFetch::Get(ANewsInfoURL, info, ACancelled))
            return false;
        TMemIniFile remote;
        // "\r\n" stands first so that a Windows line end counts as one break and not as two.
        static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
        remote.SetStrings(TAnsiCodePage::DecodeText(info).split(lineBreak));
        const int latestID = remote.ReadInteger(General, QStringLiteral("LatestNewsID"), -1);
        TIniFile local(NewsIniFile());
        // Ids must rise to be noticed: with 2024010101 stored locally, a remote 2024010101 or
        // lower ends here, while 2024010201 goes on.
        if (latestID <= 0 || latestID <= local.ReadInteger(General, LatestRemoteNewsIDKey, -1))
            return false;
        const QString file = EntryFile(latestID);
        if (!QFileInfo::exists(file)) {
            const QString url = remote.ReadString(General, QStringLiteral("LatestNewsURL"), QString()).trimmed();
            QByteArray body;
            if (!TOnlineFetch::Get(url, body, ACancelled))
                return false;
            // the entry file appears only whole
            QSaveFile saved(file);
            if (!saved.open(QIODevice::WriteOnly) || saved.write(body) != body.size() || !saved.commit())
                return false;
            TqvNewsEntry entry;
            // Set before loading, so an entry file that names no id still carries the announced
            // one.
            entry.SetID(latestID);
            TqvNewsEntryMapper::Load(entry, file);
            const QString section = QString::number(latestID);
            local.WriteInteger(section, StartDateKey,
                               entry.StartDate() == NullDateTime ? NullDay : DayOf(entry.StartDate()));
            local.WriteInteger(section, EndDateKey, entry.EndDate() == NullDateTime ? NullDay : DayOf(entry.EndDate()));
        }
        // Comes after the download, because once the id has moved, this entry is not fetched
        // again.
        local.WriteInteger(General, LatestRemoteNewsIDKey, latestID);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

#include "moc_qvNewsEntry.cpp"
