#pragma once

#include "DateTimeCore.h"
#include "Exception.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

// Ini files in the program's one dialect:
// - a line "[name]" opens a section (the name trimmed); the lines until the next
//   section line are its keys;
// - a line "key=value" defines a key; blanks around the key and the value are
//   dropped; the value is everything after the first "=";
// - empty lines, lines beginning with ";" and lines before the first section are
//   ignored;
// - section and key names are compared without regard to letter case; when a key
//   occurs twice in a section the first one is found (a section that occurs twice
//   is one section);
// - a key that is present with an empty value reads as "", not as the default.
// Files are read as UTF-8 or UTF-16 when they begin with a byte-order mark, as
// UTF-8 when they are valid UTF-8, else in the legacy code page. They are written
// as UTF-8 with a byte-order mark and CR LF line ends, to a temporary file that
// then replaces the old one, so a failed write leaves the old file whole.
//
// Numbers and times are written in one form that does not depend on the locale:
// integers in decimal, floats with "." and as few digits as give back the same
// value, dates as "yyyy-mm-dd", times as "hh:nn:ss" (".zzz" when there are
// milliseconds), date-times as both joined by a blank. Integers are read in
// decimal or, after "$" or "0x", in hexadecimal.

// An ini file could not be written ("Unable to write to <file>"), or a name or
// value cannot be kept in an ini file (a line break in it, an "=" in a key).
class EIniFileException : public Exception {
public:
    using Exception::Exception;
};

class TCustomIniFile {
public:
    explicit TCustomIniFile(const QString& AFileName);
    virtual ~TCustomIniFile();
    TCustomIniFile(const TCustomIniFile&) = delete;
    TCustomIniFile& operator=(const TCustomIniFile&) = delete;

    const QString& FileName() const { return FFileName; }

    // The value of a key; ADefault when the section or the key is missing.
    virtual QString ReadString(const QString& ASection, const QString& AIdent, const QString& ADefault) const = 0;
    // Sets a key, adding the section and the key when missing. Raises
    // EIniFileException for a name or value that an ini line cannot hold.
    virtual void WriteString(const QString& ASection, const QString& AIdent, const QString& AValue) = 0;
    // The key names of a section, in their order.
    virtual QStringList ReadSection(const QString& ASection) const = 0;
    // The section names, in their order.
    virtual QStringList ReadSections() const = 0;
    // The keys of a section as "key=value" texts, in their order.
    virtual QStringList ReadSectionValues(const QString& ASection) const = 0;
    virtual void EraseSection(const QString& ASection) = 0;
    virtual void DeleteKey(const QString& ASection, const QString& AIdent) = 0;
    // Writes pending changes to the file (nothing for classes that write at once).
    virtual void UpdateFile() = 0;
    virtual bool SectionExists(const QString& ASection) const;
    virtual bool ValueExists(const QString& ASection, const QString& AIdent) const;

    // ADefault when the key is missing or its value is not an integer.
    int32_t ReadInteger(const QString& ASection, const QString& AIdent, int32_t ADefault) const;
    void WriteInteger(const QString& ASection, const QString& AIdent, int32_t AValue);
    // An integer value other than 0 is true; ADefault when missing or not an integer.
    bool ReadBool(const QString& ASection, const QString& AIdent, bool ADefault) const;
    // Writes "1" or "0".
    void WriteBool(const QString& ASection, const QString& AIdent, bool AValue);
    double ReadFloat(const QString& ASection, const QString& AIdent, double ADefault) const;
    void WriteFloat(const QString& ASection, const QString& AIdent, double AValue);
    TDateTime ReadDate(const QString& ASection, const QString& AIdent, TDateTime ADefault) const;
    TDateTime ReadTime(const QString& ASection, const QString& AIdent, TDateTime ADefault) const;
    TDateTime ReadDateTime(const QString& ASection, const QString& AIdent, TDateTime ADefault) const;
    void WriteDate(const QString& ASection, const QString& AIdent, TDateTime AValue);
    void WriteTime(const QString& ASection, const QString& AIdent, TDateTime AValue);
    void WriteDateTime(const QString& ASection, const QString& AIdent, TDateTime AValue);

    // The text forms above, for code that stores values in the same form elsewhere.
    static bool TryTextToInt(const QString& AText, int32_t& AValue);
    static QString FloatToText(double AValue);
    static bool TryTextToFloat(const QString& AText, double& AValue);
    // A value outside the years 1 to 9999 (the null date, for one) is written as
    // its day count, so every value comes back unchanged.
    static QString DateToText(TDateTime AValue);
    static QString TimeToText(TDateTime AValue);
    static QString DateTimeToText(TDateTime AValue);
    // Accept a date, a date and time ("T" or a blank between), a time, or a day count.
    static bool TryTextToDateTime(const QString& AText, TDateTime& AValue);

protected:
    // Raises EIniFileException when the names or the value cannot be kept in an ini file.
    static void CheckWritable(const QString& ASection, const QString& AIdent, const QString& AValue);
    // Raises EIniFileException "Unable to write to <file>".
    [[noreturn]] static void RaiseWriteError(const QString& AFileName, const QString& AReason = QString());

private:
    QString FFileName;
};

// An ini file held in memory: read once when created, written only by UpdateFile
// or SaveToFile.
class TMemIniFile : public TCustomIniFile {
public:
    // Reads AFileName when it names an existing file; raises EFOpenError when the
    // file exists but cannot be read (a folder in its place included). The file
    // name is kept also when the file does not exist (the ini then starts empty).
    explicit TMemIniFile(const QString& AFileName = QString());
    ~TMemIniFile() override;

    QString ReadString(const QString& ASection, const QString& AIdent, const QString& ADefault) const override;
    void WriteString(const QString& ASection, const QString& AIdent, const QString& AValue) override;
    QStringList ReadSection(const QString& ASection) const override;
    QStringList ReadSections() const override;
    QStringList ReadSectionValues(const QString& ASection) const override;
    void EraseSection(const QString& ASection) override;
    void DeleteKey(const QString& ASection, const QString& AIdent) override;
    // Writes the content to FileName; EFCreateError when the file cannot be
    // written (also for an empty file name), and the old file stays as it was.
    void UpdateFile() override;
    bool SectionExists(const QString& ASection) const override;
    bool ValueExists(const QString& ASection, const QString& AIdent) const override;

    // Lookups ignore letter case unless this is set.
    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool AValue);

    void Clear();
    // The content as the lines of the file: per section its "[name]" line, its
    // key lines in order and one empty line.
    QStringList GetStrings() const;
    // Replaces the content with the sections and keys parsed from ALines.
    void SetStrings(const QStringList& ALines);
    // Replaces the content with the file's (EFOpenError when it cannot be read;
    // a missing file gives an empty content).
    void LoadFromFile(const QString& AFileName);
    // Writes the content to AFileName (EFCreateError on failure).
    void SaveToFile(const QString& AFileName) const;

private:
    struct TEntry {
        QString Name;
        QString Value;
        // A line without "=" inside a section: kept to be written back, never read.
        bool IsKey = true;
    };
    struct TSection {
        QString Name;
        QList<TEntry> Entries;
        QHash<QString, qsizetype> Index; // first entry of each key
    };

    QString KeyOf(const QString& AName) const;
    const TSection* FindSection(const QString& AName) const;
    TSection* FindSection(const QString& AName);
    TSection& AddSection(const QString& AName);
    void RebuildIndex();
    static void IndexSection(TSection& ASection, bool ACaseSensitive);

    QList<TSection> FSections;
    QHash<QString, qsizetype> FSectionIndex;
    bool FCaseSensitive = false;
};

// A plain ini file read and written one value at a time: every read reads the
// file, every write rewrites it at once. Writing changes only the lines of the
// key or section concerned; comments and the order of the other lines stay.
// Reading a missing or unreadable file answers the defaults; a write that
// cannot be done raises EIniFileException "Unable to write to <file>" and
// leaves the file as it was.
class TIniFile : public TCustomIniFile {
public:
    explicit TIniFile(const QString& AFileName);
    ~TIniFile() override;

    QString ReadString(const QString& ASection, const QString& AIdent, const QString& ADefault) const override;
    void WriteString(const QString& ASection, const QString& AIdent, const QString& AValue) override;
    QStringList ReadSection(const QString& ASection) const override;
    QStringList ReadSections() const override;
    QStringList ReadSectionValues(const QString& ASection) const override;
    void EraseSection(const QString& ASection) override;
    void DeleteKey(const QString& ASection, const QString& AIdent) override;
    void UpdateFile() override;

private:
    // The file's lines; false when the file exists but cannot be read.
    bool ReadLines(QStringList& ALines) const;
    void WriteLines(const QStringList& ALines);
    std::unique_ptr<TMemIniFile> Parsed() const;
};
