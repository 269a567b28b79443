#pragma once

// The ad centre of the online services: the ad lists, their files and the
// worker thread that fetches them.
//
// The ad folder holds "Ad.ini" (section "General": "LatestInlineAdsID" and
// "LatestRemoteAdsID", -1 when missing, beside the usage keys of
// TqvAppUsedInfo), "InlineAds.xml" (shown from the next start on, once the
// program was used on 3 starts over at least 1 day) and "RemoteAds.xml"
// (added to the rotation in every run after the fetch).
//
// An ad list is XML: the root element "TqvAdList" with the attribute "ID" and
// one child element "TqvAdEntry" per ad with the attributes "StartDate",
// "EndDate" (day numbers, "." as decimal separator; missing: no date),
// "Title", "URL" and "DisplaySeconds" (60 when missing). It is read with a
// stream reader that resolves no external entities.
//
// The worker fetches at most weekly, only from addresses TOnlineAddress
// allows (a body is capped and timed out; a list file is replaced only once it
// was downloaded whole), touches the options and the window only on the main
// thread, and is aborted and joined when the centre stops. Failures are silent.

#include "DateTimeCore.h"
#include "qvAdCenter.h"
#include "qvThread.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class TqvAdEntry {
public:
    static constexpr int DefaultDisplaySeconds = 60;

    TDateTime StartDate = NullDateTime;
    TDateTime EndDate = NullDateTime;
    QString Title;
    QString URL;
    int DisplaySeconds = DefaultDisplaySeconds;

    // Active without a start or an end date; otherwise when today lies
    // between them, both included.
    bool IsActive() const;
    bool IsActive(TDateTime AToday) const;
};

class TqvAdList {
public:
    int ID = 0;

    TqvAdEntry& AddAdEntry();
    void Clear();
    int GetAdCount() const { return FAds.size(); }
    const TqvAdEntry& GetAds(int AIndex) const { return FAds.at(AIndex); }
    // The active entries in list order.
    void GetActiveAds(QStringList& AdTexts, QStringList& AdURLs, QVector<int32_t>& AdDisplaySecondsArray) const;

    // Reads the list from XML; false when the text is not a well-formed list
    // (the entries read before the fault stay).
    bool LoadFromXml(const QByteArray& AText);
    QByteArray SaveToXml() const;

private:
    QVector<TqvAdEntry> FAds;
};

class TqvAdUtils {
public:
    // "Ad" beside the program in the portable edition, else "Ad" in the
    // product's folder of the user's data folder; created when missing.
    static QString GetAdPath();
    static QString GetAdIniFile(const QString& AAdPath);
    static QString GetInlineAdsFile(const QString& AAdPath);
    static QString GetRemoteAdsFile(const QString& AAdPath);
    // A new list, filled from the file when it exists; read errors leave it
    // empty or partly filled.
    static std::unique_ptr<TqvAdList> LoadAdList(const QString& AFile);
    // Counts one program start in "Ad.ini" (at most 3 counted starts).
    static void CountProgramUse(const QString& AAdPath);
    // Reads the ad information (ini text, section "General") from the address
    // and downloads each list whose remote id is above the local one, then
    // stores that id. Any failure ends the fetch; ids stored stay. True when
    // every step ran.
    static bool FetchAds(const QString& AAdPath, const QString& AAdInfoURL,
                         const std::function<bool()>& ACancelled = {});
};

class TqvCheckAdThread : public TqvThread {
public:
    TqvCheckAdThread(TqvAdListener* AListener, const QString& AAdPath);

protected:
    void Execute() override;
    void BeforeDestroy() override { Terminate(); }

private:
    bool RunInMainThread(const std::function<void()>& AProc);

    TqvAdListener* FAdListener;
    QString FAdPath;
};

// The concrete centre the exchange layer registers as TqvAdCenter's class.
class TqvOnlineAdCenter : public TqvAdCenter {
public:
    // The time a stopping centre waits for its thread.
    static constexpr uint32_t JoinTimeoutMs = 1000;

    explicit TqvOnlineAdCenter(const QString& AAdPath = QString());
    ~TqvOnlineAdCenter() override;

    const QString& AdPath() const { return FAdPath; }
    TqvThread* Thread() const { return FThread.get(); }

    // Terminates the thread (its transfer is aborted) and waits at most
    // JoinTimeoutMs for it.
    void Stop() override;
    // After 1 day and 3 counted starts, the active entries of "InlineAds.xml";
    // otherwise nothing.
    void GetInlineAds(QStringList& AdTexts, QStringList& AdURLs, QVector<int32_t>& AdDisplaySecondsArray) override;

    // Makes TqvOnlineAdCenter the program's ad centre; the unregistration
    // puts the base back.
    static void Register();
    static void Unregister();

protected:
    void DoStart() override;

private:
    QString FAdPath;
    TqvThreadPtr<TqvCheckAdThread> FThread;
};
