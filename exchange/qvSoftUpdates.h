#pragma once

// The version record of the latest release and the check for a newer build.
//
// The record is a small text on the maker's web site: "key=value" lines up to
// the first line that is empty after trimming blanks, then the release notes,
// kept as they are. "MajorVer", "MinorVer", "ReleaseVer" and "BuildVer" are
// integers (0 when missing or not a number), "ReleaseDate" is "yyyymmdd" (the
// null date when missing or invalid), "FileURL" and "NewsURL" are texts; other
// keys are kept and read by name. A record without a "MajorVer" above 0 or
// without a valid "ReleaseDate" is invalid.
//
// A record announces a newer version exactly when its "BuildVer" is greater
// than the build number compiled into the running program; the other version
// numbers take no part.
//
// Only the user's check (TCheckForSoftUpdatesUI::ExecuteCheck, in exchange_ui)
// tells the user of a failure; the background check of the news centre stays
// silent.

#include "DateTimeCore.h"
#include "Exception.h"

#include <QMap>
#include <QString>

#include <functional>
#include <memory>

// The version record could not be read or is invalid; the message is the text
// "GetSoftUpdatesInfoFailure".
class ECannotGetLatestSoftVerInfoException : public Exception {
public:
    ECannotGetLatestSoftVerInfoException();
};

class ILatestSoftVerInfo {
public:
    virtual ~ILatestSoftVerInfo() = default;
    virtual int MajorVer() const = 0;
    virtual int MinorVer() const = 0;
    virtual int ReleaseVer() const = 0;
    virtual int BuildVer() const = 0;
    // The null date when the record has none.
    virtual TDateTime ReleaseDate() const = 0;
    virtual QString FileURL() const = 0;
    virtual QString NewsURL() const = 0;
    // The value of any key of the record (letter case ignored); empty when missing.
    virtual QString Value(const QString& AKey) const = 0;
    virtual QString ReleaseNotes() const = 0;
    // True when BuildVer is greater than the running program's build number.
    virtual bool HasNewVersion() const = 0;
    // The version for display (TqvUtils::FormatVersion).
    virtual QString FormattedVersion() const = 0;
};

using TLatestSoftVerInfoPtr = std::shared_ptr<const ILatestSoftVerInfo>;

class TLatestSoftVerInfo : public ILatestSoftVerInfo {
public:
    // Parses the record; raises ECannotGetLatestSoftVerInfoException when it is
    // invalid. When update-check options are registered and their extra notes
    // for the release date are not empty, that text and two line breaks are put
    // before the release notes.
    explicit TLatestSoftVerInfo(const QString& AText);

    int MajorVer() const override { return FMajorVer; }
    int MinorVer() const override { return FMinorVer; }
    int ReleaseVer() const override { return FReleaseVer; }
    int BuildVer() const override { return FBuildVer; }
    TDateTime ReleaseDate() const override { return FReleaseDate; }
    QString FileURL() const override { return Value(QStringLiteral("FileURL")); }
    QString NewsURL() const override { return Value(QStringLiteral("NewsURL")); }
    QString Value(const QString& AKey) const override;
    QString ReleaseNotes() const override { return FReleaseNotes; }
    bool HasNewVersion() const override;
    QString FormattedVersion() const override;

    // The build number the running program was built with.
    static int CurrentBuildVer();

private:
    QMap<QString, QString> FValues; // keys in lower case
    int FMajorVer = 0;
    int FMinorVer = 0;
    int FReleaseVer = 0;
    int FBuildVer = 0;
    TDateTime FReleaseDate = 3000000.0; // NullDateTime
    QString FReleaseNotes;
};

class TCheckForSoftUpdates {
public:
    // Reads the record at the address (TOnlineFetch: allowed addresses only,
    // the size cap, the time-out and the deadline) and parses it. An address
    // the online services may not fetch from (an empty one included) is not
    // asked and, like a failed or cancelled download, raises
    // ECannotGetLatestSoftVerInfoException.
    static TLatestSoftVerInfoPtr GetLatestSoftVerInfo(const QString& AURL,
                                                      const std::function<bool()>& ACancelled = {});
};
