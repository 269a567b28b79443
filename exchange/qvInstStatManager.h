#pragma once

// The one-time installation report: a plain GET of a file name under the
// "news" folder of the maker's web site, sent by the news centre at every run
// until one delivery succeeds for the current software ID. The report carries
// nothing but its file name:
//   <install ID>-<software ID>-<locale id>-<language id>.htm
// with ".html" when the installation looks like an update. The install ID is
// the maker-wide one (TCSOptions::ID); the software ID is 2 + 16, plus 32 for
// the portable edition and 64 for the network edition, in upper-case
// hexadecimal; the locale and language ids are the Windows-style numbers of
// the project's language table (sub-language << 10 | primary language), in
// upper-case hexadecimal.
//
// The report folder is the folder of the news address (TLocal::NewsInfoURL),
// empty by default: without it nothing is sent.

#include <QLocale>
#include <QString>

class TInstStatManager {
public:
    static QString GetSoftwareID();
    // The Windows-style identifier of a locale (0 for a language the table
    // does not know).
    static int WinLocaleID(const QLocale& ALocale);
    static QString GetInstStatURLFileName();
    // The report's file name for these locales (the user's formats and the
    // user's interface language).
    static QString GetInstStatURLFileName(const QLocale& AFormatLocale, const QLocale& AUILocale);
    // The update mark: false when the options file does not exist; true when
    // the program file was created before it was last written; else true when
    // the options file was created before the program file. Creation times
    // come from the file system's birth time, else the last-write time.
    static bool LooksLikeUpdate(const QString& AProgramFile, const QString& AOptionsFile);

    // The folder the report goes to: the news address up to its last "/".
    static QString ReportFolderURL();
    // Empty when the report of the current software ID was delivered or when
    // no report folder is configured; else the folder followed by the file name.
    static QString GetInstStatURL();
    static QString GetInstStatURL(const QString& AReportFolderURL);
    // Sets the delivered flag of the current software ID and saves the options.
    static void MarkInstStatSuccess();

    // Sends the report when GetInstStatURL(AReportFolderURL) is not empty and
    // may be fetched: delivered only on a 2xx answer whose body contains the
    // file name (letter case ignored); then marks it. Every failure is silent.
    // True when delivered now.
    static bool SendInstStat(const QString& AReportFolderURL);
};
