#pragma once

// News entries of the news centre and their local store.
//
// The news folder holds "News.ini" (section "General": "LatestRemoteNewsID",
// the highest entry id fetched, -1 when missing, beside the usage keys of
// TqvAppUsedInfo; one section per stored entry, named by its id, with
// "StartDate" and "EndDate" as whole day numbers) and one "<id>.xml" per
// entry (TqvNewsEntry as XML through TXmlSerializer).
//
// Everything fetched comes only from addresses TOnlineAddress allows; an entry
// file is replaced only once it was downloaded whole. Failures are silent.

#include "DateTimeCore.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class TqvNewsEntry : public QObject {
    Q_OBJECT
public:
    enum TqvNewsKind { nkGeneralNews, nkProductUpgrade, nkSalesPromotion };
    Q_ENUM(TqvNewsKind)

private:
    Q_PROPERTY(TqvNewsKind NewsKind READ NewsKind WRITE SetNewsKind)
    Q_PROPERTY(QString ExcludeProducts READ ExcludeProducts WRITE SetExcludeProducts)
    Q_PROPERTY(bool ExcludeAllFreeProducts READ ExcludeAllFreeProducts WRITE SetExcludeAllFreeProducts)
    Q_PROPERTY(bool ExcludeAllTollProducts READ ExcludeAllTollProducts WRITE SetExcludeAllTollProducts)
    Q_PROPERTY(int ID READ ID WRITE SetID)
    Q_PROPERTY(double PublishDate READ PublishDate WRITE SetPublishDate)
    Q_PROPERTY(double StartDate READ StartDate WRITE SetStartDate)
    Q_PROPERTY(double EndDate READ EndDate WRITE SetEndDate)
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
    Q_PROPERTY(QString Content READ Content WRITE SetContent)
    Q_PROPERTY(QString URLTitle READ URLTitle WRITE SetURLTitle)
    Q_PROPERTY(QString URL READ URL WRITE SetURL)
    Q_PROPERTY(QString RelatedProducts READ RelatedProducts WRITE SetRelatedProducts)
    Q_PROPERTY(QString MaxAppVer READ MaxAppVer WRITE SetMaxAppVer)

public:
    // A new entry: id "yyyymmdd01" of today, published today, no dates.
    TqvNewsEntry();

    TqvNewsKind NewsKind() const { return FNewsKind; }
    void SetNewsKind(TqvNewsKind AValue) { FNewsKind = AValue; }
    QString ExcludeProducts() const { return FExcludeProducts; }
    void SetExcludeProducts(const QString& AValue) { FExcludeProducts = AValue; }
    bool ExcludeAllFreeProducts() const { return FExcludeAllFreeProducts; }
    void SetExcludeAllFreeProducts(bool AValue) { FExcludeAllFreeProducts = AValue; }
    bool ExcludeAllTollProducts() const { return FExcludeAllTollProducts; }
    void SetExcludeAllTollProducts(bool AValue) { FExcludeAllTollProducts = AValue; }
    int ID() const { return FID; }
    void SetID(int AValue) { FID = AValue; }
    TDateTime PublishDate() const { return FPublishDate; }
    void SetPublishDate(TDateTime AValue) { FPublishDate = AValue; }
    TDateTime StartDate() const { return FStartDate; }
    void SetStartDate(TDateTime AValue) { FStartDate = AValue; }
    TDateTime EndDate() const { return FEndDate; }
    void SetEndDate(TDateTime AValue) { FEndDate = AValue; }
    QString Title() const { return FTitle; }
    void SetTitle(const QString& AValue) { FTitle = AValue; }
    QString Content() const { return FContent; }
    void SetContent(const QString& AValue) { FContent = AValue; }
    QString URLTitle() const { return FURLTitle; }
    void SetURLTitle(const QString& AValue) { FURLTitle = AValue; }
    QString URL() const { return FURL; }
    void SetURL(const QString& AValue) { FURL = AValue; }
    QString RelatedProducts() const { return FRelatedProducts; }
    void SetRelatedProducts(const QString& AValue) { FRelatedProducts = AValue; }
    QString MaxAppVer() const { return FMaxAppVer; }
    void SetMaxAppVer(const QString& AValue) { FMaxAppVer = AValue; }

    // Whether the entry is meant for this program today: not excluded for all
    // free products; no ExcludeProducts item (name and one digit) names the
    // program with a digit other than "2"; the program's version (major,
    // minor) is not above a "major.minor" MaxAppVer whose major is above 0;
    // both dates set and today between them, both included.
    bool IsMatch() const;
    // The same for a given day, program name and version (AHasVersion false:
    // no version information, the version rule passes).
    bool IsMatch(TDateTime AToday, const QString& AProgramName, bool AHasVersion, int AMajor, int AMinor) const;

private:
    TqvNewsKind FNewsKind = nkGeneralNews;
    QString FExcludeProducts;
    bool FExcludeAllFreeProducts = false;
    bool FExcludeAllTollProducts = false;
    int FID = 0;
    TDateTime FPublishDate = 0;
    TDateTime FStartDate = 3000000.0;
    TDateTime FEndDate = 3000000.0;
    QString FTitle;
    QString FContent;
    QString FURLTitle;
    QString FURL;
    QString FRelatedProducts;
    QString FMaxAppVer;
};

using TqvNewsEntryPtr = std::shared_ptr<TqvNewsEntry>;

class TqvNewsEntryMapper {
public:
    // Writes the entry as UTF-8 XML with an XML declaration, without byte-order
    // mark; the file is replaced only once it is whole. Raises on failure.
    static void Save(TqvNewsEntry& AEntry, const QString& AFileName);
    // Reads the file into the entry; any error leaves the entry as it was.
    static void Load(TqvNewsEntry& AEntry, const QString& AFileName);
};

// The local news store in one folder.
class TqvInlineNewsManager {
public:
    explicit TqvInlineNewsManager(const QString& ANewsPath);

    // The program's news folder: "News" beside the program in the portable
    // edition, else "News" in the product's folder of the user's data folder;
    // created when missing.
    static QString DefaultNewsPath();

    QString NewsIniFile() const;
    QString EntryFile(int AID) const;

    // The first stored entry that is current and matches, as of today; entries
    // already over or not matching are deleted on the way; entries without
    // dates or starting later are kept. Null when none; any error gives none.
    TqvNewsEntryPtr CheckNews() const;
    // Deletes the entry's section from "News.ini" and its "<id>.xml".
    void MarkNewsAsReaded(int AID) const;

    // Reads the news information (an ini text: "General", "LatestNewsID" and
    // "LatestNewsURL") from the address and fetches the newest entry when its id
    // is above 0 and above the local "LatestRemoteNewsID": an entry file that
    // already exists only moves the local id; otherwise the file is downloaded,
    // read, recorded with its dates and the local id moved. Fetches go through
    // TOnlineFetch (allowed addresses only, size cap, time-out, ACancelled).
    // Errors are swallowed; true when the local id moved.
    bool FetchRemoteNews(const QString& ANewsInfoURL, const std::function<bool()>& ACancelled = {}) const;

private:
    QString FNewsPath;
};
