#pragma once

// Holiday files (".zqk"): ini texts that list the public holidays of a country
// or region as yearly rules. Section "Info" holds "Title", "Location", "Folder"
// (folder names separated by "\") and "LangID" (the decimal Windows language
// identifier of the file's language, 0 for any). Every key of the sections
// "Gregorian", "Lunar" and "Special" holds a comma-separated list of pairs
// "rule,name,rule,name,..."; a list with an odd number of items is ignored as
// a whole.
//
// Rules of "Gregorian" and "Lunar" (month 1 to 12 of the section's calendar):
//   M.D    day D of month M                           rapOneDayOfMonth
//   M.-D   day D counted from the month's end         rapLastOneDayOfMonth
//   M.nW   the n-th weekday W of month M              rapOneWeekOfMonth
//   M.-nW  the n-th weekday W from the month's end    rapLastWeekOfMonth
// W is a text beginning with "Mon" ... "Sun" (any letter case). Rules of
// "Special": "Easter" with an optional signed day offset ("Easter-2"). A rule
// that is not one of these, a month out of range, a day or count of 0, a day
// beyond the month's length or a number that does not fit gives no entry; the
// rest of the file is read.
//
// Each entry is a yearly series that has already begun: its start date is the
// holiday's date in the year before the current one (of the section's
// calendar). "Lunar" is read only when the open data file has a lunar
// calendar row.
//
// A file is read as UTF-8 when it begins with a byte-order mark or is valid
// UTF-8; otherwise in the code page of its language: GBK for LangID 2052,
// windows-1252 for every other.

#include "RecurrenceTypes.h"
#include "qvTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class TMemIniFile;

struct THolidayInfo {
    QString HolidayName;
    TRecurrencePattern RecurrencePattern = TRecurrencePattern::rpAnnually;
    TDateTime RecurrenceStartDate = NullDateTime;
    int32_t CalendarID = NullID;
    TRecurrenceAnnuallyPattern AnnuallyPattern = TRecurrenceAnnuallyPattern::rapOneDayOfMonth;
    int32_t FestivalIdentifier = NullID;
    // Selected for import.
    bool Checked = false;
};

using THolidayInfoDynArray = QList<THolidayInfo>;

class IHolidayFileInfo {
public:
    virtual ~IHolidayFileInfo() = default;
    virtual QString GetTitle() const = 0;
    virtual QString GetLocation() const = 0;
    virtual QStringList GetFolderPath() const = 0;
    virtual int32_t GetLangID() const = 0;
    // The entries themselves: setting Checked through the answer changes the
    // file info's entries.
    virtual THolidayInfoDynArray& GetHolidayInfos() = 0;
};

using IHolidayFileInfoPtr = std::shared_ptr<IHolidayFileInfo>;
using THolidayFileInfoDynArray = QList<IHolidayFileInfoPtr>;

class THolidayFileInfo : public IHolidayFileInfo {
public:
    // Reads the whole file; a missing or unreadable file gives no entries.
    explicit THolidayFileInfo(const QString& AFile);
    ~THolidayFileInfo() override;

    QString GetTitle() const override { return FTitle; }
    QString GetLocation() const override { return FLocation; }
    QStringList GetFolderPath() const override { return FFolderPath; }
    int32_t GetLangID() const override { return FLangID; }
    THolidayInfoDynArray& GetHolidayInfos() override { return FHolidayInfos; }

    // The text of a holiday file's bytes: UTF-8 with a byte-order mark or when
    // valid, else the code page of the "LangID" the bytes name.
    static QString DecodeHolidayFile(const QByteArray& ABytes);
    // The code page of a language identifier's files that are not UTF-8.
    static QByteArray CodePageOfLangID(int32_t ALangID);

private:
    void ReadInfo();
    void ReadHolidays();

    std::unique_ptr<TMemIniFile> FIniFile;
    QString FTitle;
    QString FLocation;
    QStringList FFolderPath;
    int32_t FLangID = 0;
    THolidayInfoDynArray FHolidayInfos;
};

class THolidayFileParser {
public:
    static IHolidayFileInfoPtr Parse(const QString& AFile);
};
