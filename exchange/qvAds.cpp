/*
 * Keeps two ad lists as XML files in one folder and hands the entries active today to the display.
 * The inline list is read on demand by GetInlineAds, behind a usage gate that opens through the
 * starts CountProgramUse records. The remote list is pushed to the listener by the worker thread,
 * which first asks on the main thread whether a fetch is due and lets FetchAds replace outdated
 * files. Both paths meet in that folder: Ad.ini holds the ids of the stored lists as well as the
 * usage counts, and the lists are parsed anew for each use.
 */
#include "qvAds.h"

#include "AnsiCodePage.h"
#include "AppInfo.h"
#include "IniFiles.h"
#include "qvAppUsedInfo.h"
#include "qvMainThreadCall.h"
#include "qvOnlineFetch.h"
#include "qvTypes.h"
#include "qvVersionInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace {

const QString General = QStringLiteral("General");
// Must not be lower than InlineAdsAfterStarts: counting stops at this value, so a smaller cap
// would keep the inline ads locked for good.
constexpr int MaxCountedStarts = 3;
constexpr int InlineAdsAfterDays = 1;
constexpr int InlineAdsAfterStarts = 3;
constexpr int DaysBetweenChecks = 7;

// Drops the time of day, so dates compare as whole days: 45000.75 becomes 45000.
int DayOf(TDateTime ADate)
{
    return static_cast<int>(std::floor(ADate));
}

TDateTime ReadDate(const QXmlStreamAttributes& AAttributes, const QString& AName)
{
    if (!AAttributes.hasAttribute(AName))
        return NullDateTime;
    bool ok = false;
    const double value = AAttributes.value(AName).toString().trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : NullDateTime;
}

QString DateText(TDateTime AValue)
{
    return QString::number(AValue, 'g', 15);
}

// Downloads AURL into AFile; the file is replaced only once the body is whole.
bool DownloadFile(const QString& AURL, const QString& AFile, const std::function<bool()>& ACancelled)
{
    QByteArray body;
    if (!TOnlineFetch::Get(AURL, body, ACancelled))
        return false;
    QSaveFile file(AFile);
    // Without commit, QSaveFile discards what was written, so a short write or a full disk leaves
    // the previous list in place.
    return file.open(QIODevice::WriteOnly) && file.write(body) == body.size() && file.commit();
}

} // namespace

// ---- TqvAdEntry

bool TqvAdEntry::IsActive() const
{
    return IsActive(Date());
}

// With StartDate 45000.5 and EndDate 45002.25, the ad is active on days 45000, 45001 and 45002,
// whatever the time. One missing date is enough to make the entry active without limit.
bool TqvAdEntry::IsActive(TDateTime AToday) const
{
    if (StartDate == NullDateTime || EndDate == NullDateTime)
        return true;
    const int today = DayOf(AToday);
    return DayOf(StartDate) <= today && today <= DayOf(EndDate);
}

// ---- TqvAdList

TqvAdEntry& TqvAdList::AddAdEntry()
{
    FAds.append(TqvAdEntry());
    return FAds.last();
}

void TqvAdList::Clear()
{
    FAds.clear();
}

// The three lists run in parallel: index i in each belongs to the same ad, so they must be cleared
// and filled together.
void TqvAdList::GetActiveAds(QStringList& AdTexts, QStringList& AdURLs, QVector<int32_t>& AdDisplaySecondsArray) const
{
    AdTexts.clear();
    AdURLs.clear();
    AdDisplaySecondsArray.clear();
    // Taken once, so that a pass running over midnight judges all entries by the same day.
    const TDateTime today = Date();
    for (const TqvAdEntry& ad : FAds) {
        if (!ad.IsActive(today))
            continue;
        AdTexts << ad.Title;
        AdURLs << ad.URL;
        AdDisplaySecondsArray << ad.DisplaySeconds;
    }
}

// Entries are appended to those already held, since nothing is cleared here. An ID that is missing
// or no number leaves the current one unchanged.
bool TqvAdList::LoadFromXml(const QByteArray& AText)
{
    QXmlStreamReader reader(AText);
    reader.setNamespaceProcessing(false);
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("TqvAdList"))
        return false;
    bool ok = false;
    const int id = reader.attributes().value(QLatin1String("ID")).toString().trimmed().toInt(&ok);
    if (ok)
        ID = id;
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("TqvAdEntry")) {
            // Unknown elements are passed over with their whole content, so a list with additional
            // elements still loads.
            reader.skipCurrentElement();
            continue;
        }
        const QXmlStreamAttributes attributes = reader.attributes();
        TqvAdEntry& ad = AddAdEntry();
        ad.StartDate = ReadDate(attributes, QStringLiteral("StartDate"));
        ad.EndDate = ReadDate(attributes, QStringLiteral("EndDate"));
        ad.Title = attributes.value(QLatin1String("Title")).toString();
        ad.URL = attributes.value(QLatin1String("URL")).toString();
        const int seconds = attributes.value(QLatin1String("DisplaySeconds")).toString().trimmed().toInt(&ok);
        // A missing or unreadable number keeps the default of 60 seconds set by the new entry.
        if (ok)
            ad.DisplaySeconds = seconds;
        // Moves on to the end tag of this entry. Otherwise the next readNextStartElement would
        // meet that end tag, return false and end the loop after the first ad.
        reader.skipCurrentElement();
    }
    return !reader.hasError();
}

QByteArray TqvAdList::SaveToXml() const
{
    QByteArray text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("TqvAdList"));
    writer.writeAttribute(QStringLiteral("ID"), QString::number(ID));
    for (const TqvAdEntry& ad : FAds) {
        writer.writeStartElement(QStringLiteral("TqvAdEntry"));
        writer.writeAttribute(QStringLiteral("IsListItem"), QStringLiteral("true"));
        // A null date is left out rather than written as a number, because ReadDate takes the
        // missing attribute for no date.
        if (ad.StartDate != NullDateTime)
            writer.writeAttribute(QStringLiteral("StartDate"), DateText(ad.StartDate));
        if (ad.EndDate != NullDateTime)
            writer.writeAttribute(QStringLiteral("EndDate"), DateText(ad.EndDate));
        writer.writeAttribute(QStringLiteral("Title"), ad.Title);
        writer.writeAttribute(QStringLiteral("URL"), ad.URL);
        writer.writeAttribute(QStringLiteral("DisplaySeconds"), QString::number(ad.DisplaySeconds));
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    return text;
}

// ---- TqvAdUtils

QString TqvAdUtils::GetAdPath()
{
    QString path;
    if (TAppInfo::IsPortableEdition())
        path = QDir(TAppInfo::ExePath()).filePath(QStringLiteral("Ad"));
    else
        path = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                   .filePath(TqvVersionInfo().ProductName() + QStringLiteral("/Ad"));
    QDir().mkpath(path);
    return path;
}

QString TqvAdUtils::GetAdIniFile(const QString& AAdPath)
{
    return QDir(AAdPath).filePath(QStringLiteral("Ad.ini"));
}

QString TqvAdUtils::GetInlineAdsFile(const QString& AAdPath)
{
    return QDir(AAdPath).filePath(QStringLiteral("InlineAds.xml"));
}

QString TqvAdUtils::GetRemoteAdsFile(const QString& AAdPath)
{
    return QDir(AAdPath).filePath(QStringLiteral("RemoteAds.xml"));
}

std::unique_ptr<TqvAdList> TqvAdUtils::LoadAdList(const QString& AFile)
{
    auto list = std::make_unique<TqvAdList>();
    QFile file(AFile);
    // The read is bounded, so an oversized file cannot fill memory. It is cut at that point, and
    // the list keeps the entries parsed before the cut.
    if (file.exists() && file.open(QIODevice::ReadOnly))
        list->LoadFromXml(file.read(TOnlineFetch::MaxBodySize + 1));
    return list;
}

void TqvAdUtils::CountProgramUse(const QString& AAdPath)
{
    try {
        TIniFile ini(GetAdIniFile(AAdPath));
        TqvAppUsedInfo::UpdateAppUsedInfo(ini, MaxCountedStarts);
    } catch (const Exception&) {
        // the online services show no failure (only the user's update check does); a start not counted costs nothing
    }
}

// Works through the lists in order, inline before remote, so a failed inline download also puts
// off the remote one.
bool TqvAdUtils::FetchAds(const QString& AAdPath, const QString& AAdInfoURL, const std::function<bool()>& ACancelled)
{
    try {
        QByteArray info;
        if (!TOnlineFetch::Get(AAdInfoURL, info, ACancelled))
            return false;
        TMemIniFile remote;
        // "\r\n" stands first so that a Windows line end is taken as one break, not two.
        static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
        remote.SetStrings(TAnsiCodePage::DecodeText(info).split(lineBreak));
        TIniFile local(GetAdIniFile(AAdPath));
        struct TList {
            QString IDKey, URLKey, File;
        };
        const TList lists[] = {
            {QStringLiteral("LatestInlineAdsID"), QStringLiteral("LatestInlineAdsURL"), GetInlineAdsFile(AAdPath)},
            {QStringLiteral("LatestRemoteAdsID"), QStringLiteral("LatestRemoteAdsURL"), GetRemoteAdsFile(AAdPath)}};
        for (const TList& list : lists) {
            const int remoteID = remote.ReadInteger(General, list.IDKey, -1);
            // Ids missing on both sides read as -1 and compare equal, so nothing is downloaded.
            // With 4 stored and 5 announced, the list is fetched.
            if (local.ReadInteger(General, list.IDKey, -1) >= remoteID)
                continue;
            const QString url = remote.ReadString(General, list.URLKey, QString()).trimmed();
            if (!DownloadFile(url, list.File, ACancelled))
                return false;
            // Written only after the file is in place: were the id stored first, a failed download
            // would count as done and not be tried again.
            local.WriteInteger(General, list.IDKey, remoteID);
        }
        return true;
    } catch (const Exception&) {
        return false;
    }
}

// ---- TqvCheckAdThread

TqvCheckAdThread::TqvCheckAdThread(TqvAdListener* AListener, const QString& AAdPath)
    : TqvThread(false), FAdListener(AListener), FAdPath(AAdPath)
{
}

// Gives up waiting once the thread is terminated; Execute takes false as the sign to leave.
bool TqvCheckAdThread::RunInMainThread(const std::function<void()>& AProc)
{
    return RunInMainThreadUnless([this] { return Terminated(); }, AProc);
}

// Calls the listener only through RunInMainThread, while download and parsing stay on this thread.
// The listener is held as a plain pointer, so it must outlive the thread.
void TqvCheckAdThread::Execute()
{
    try {
        TqvAdListener* listener = FAdListener;
        // 1. the main loop has caught up with the start
        if (!RunInMainThread([] {}))
            return;
        // 2. the fetch, when due
        bool due = false;
        QString url;
        // Both answers are fetched in one call; the code below relies on the lambda having run
        // when this returns true.
        if (!RunInMainThread([&] {
                due = listener->CheckForAdsAtStartup();
                listener->GetAdInfoURL(url);
            }))
            return;
        if (due) {
            if (!url.trimmed().isEmpty())
                TqvAdUtils::FetchAds(FAdPath, url, [this] { return Terminated(); });
            // The date moves on even when the fetch failed or the address was empty, so an
            // unreachable server is not asked again at every start. On day 45000 it becomes 45007.
            if (!RunInMainThread(
                    [listener] { listener->SetCheckForAdsNextDate(std::floor(Date()) + DaysBetweenChecks); }))
                return;
        }
        if (Terminated())
            return;
        // 3. the remote ads join the rotation
        const QString remoteFile = TqvAdUtils::GetRemoteAdsFile(FAdPath);
        // Reached without a fetch too, so a list stored by an earlier run is shown again.
        if (!QFileInfo::exists(remoteFile))
            return;
        QStringList texts;
        QStringList urls;
        QVector<int32_t> seconds;
        TqvAdUtils::LoadAdList(remoteFile)->GetActiveAds(texts, urls, seconds);
        if (texts.isEmpty())
            return;
        RunInMainThread([&] { listener->AddAds(texts, urls, seconds); });
    } catch (...) {
        // the online services show no failure (only the user's update check does); the ads shown stay
    }
}

// ---- TqvOnlineAdCenter

TqvOnlineAdCenter::TqvOnlineAdCenter(const QString& AAdPath)
    : FAdPath(AAdPath.isEmpty() ? TqvAdUtils::GetAdPath() : AAdPath)
{
}

// Joins the worker before the members go; within a destructor the call resolves to this class's
// Stop.
TqvOnlineAdCenter::~TqvOnlineAdCenter()
{
    Stop();
}

void TqvOnlineAdCenter::Stop()
{
    TqvThread::WaitAndFree(FThread, JoinTimeoutMs);
}

void TqvOnlineAdCenter::GetInlineAds(QStringList& AdTexts, QStringList& AdURLs,
                                     QVector<int32_t>& AdDisplaySecondsArray)
{
    // Cleared before the gate, so that a caller gets empty lists, not old content, when the ads
    // are still locked or reading fails.
    AdTexts.clear();
    AdURLs.clear();
    AdDisplaySecondsArray.clear();
    try {
        const TIniFile ini(TqvAdUtils::GetAdIniFile(FAdPath));
        if (!TqvAppUsedInfo::AlreadyUsedDaysAndTimes(ini, InlineAdsAfterDays, InlineAdsAfterStarts))
            return;
        TqvAdUtils::LoadAdList(TqvAdUtils::GetInlineAdsFile(FAdPath))->GetActiveAds(AdTexts, AdURLs,
                                                                                    AdDisplaySecondsArray);
    } catch (const Exception&) {
        // the online services show no failure (only the user's update check does): no inline ads this time
    }
}

// Without a listener there is nobody to ask or to give ads to, so no thread is made. While one is
// held, a further start does nothing.
void TqvOnlineAdCenter::DoStart()
{
    if (Listener() && !FThread)
        FThread = MakeThread<TqvCheckAdThread>(Listener(), FAdPath);
}

void TqvOnlineAdCenter::Register()
{
    // The factory passes no path, so the centre it makes uses the folder from GetAdPath.
    TqvAdCenter::RegisterSoleClass([] { return new TqvOnlineAdCenter(); });
}

void TqvOnlineAdCenter::Unregister()
{
    TqvAdCenter::RegisterSoleClass(nullptr);
}
