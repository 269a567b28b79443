#pragma once

// Ini files for the user's own settings: created readable and writable by the
// user alone (mode 0600), and left alone when a write would not change them.
// Also the readers of values that older versions wrote in the user's locale.

#include "IniFiles.h"

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <cstdint>
#include <memory>

// Creates the file empty with mode 0600 when it does not exist (an existing
// file keeps its content and mode). False when it cannot be created.
bool CreatePrivateFile(const QString& AFileName);
// Writes the bytes to the file through a temporary file renamed into place; a
// new file gets mode 0600. Raises EFCreateError and leaves the old file whole
// when that fails.
void WritePrivateFile(const QString& AFileName, const QByteArray& AContent);

// An ini file read and written one value at a time (TIniFile) that creates its
// file with mode 0600 and does not rewrite the file for a value it holds
// already. While its content is held, reads are answered from the file as it
// was read when the hold began (and again after each write through this
// object) instead of reading the file each time; changes that other programs
// make meanwhile are seen once the last hold ends.
class TPrivateIniFile : public TIniFile {
public:
    using TIniFile::TIniFile;
    ~TPrivateIniFile() override;

    QString ReadString(const QString& ASection, const QString& AIdent, const QString& ADefault) const override;
    void WriteString(const QString& ASection, const QString& AIdent, const QString& AValue) override;
    QStringList ReadSection(const QString& ASection) const override;
    QStringList ReadSections() const override;
    QStringList ReadSectionValues(const QString& ASection) const override;
    void EraseSection(const QString& ASection) override;
    void DeleteKey(const QString& ASection, const QString& AIdent) override;

    // Holds nest; each HoldContent needs its ReleaseContent.
    void HoldContent();
    void ReleaseContent();
    bool ContentHeld() const;

private:
    // Reads the file into FHeld (an unreadable file holds nothing, as reading
    // it would answer the defaults). Called with FLock locked.
    void ReadHeldContent();
    // After a change of the file: reads it again while it is held.
    void RereadHeldContent();
    // The held content, or null; with FLock locked.
    const TMemIniFile* Held() const { return FHolds > 0 ? FHeld.get() : nullptr; }

    mutable QMutex FLock;
    int FHolds = 0;
    std::unique_ptr<TMemIniFile> FHeld;
};

// An ini file held in memory (TMemIniFile) whose file is created with mode 0600.
class TPrivateMemIniFile : public TMemIniFile {
public:
    using TMemIniFile::TMemIniFile;
    void UpdateFile() override;
    // The content as one text, lines joined by CR LF: what the file would hold.
    QString Text() const;
};

// Values of settings files. Numbers and times are written in the fixed forms of
// TCustomIniFile; the readers accept those first and then the forms that older
// versions wrote in the user's locale ("0,6", "5:00 PM", "17.00").
class TSettingsValues {
public:
    static bool TryTextToFloat(const QString& AText, double& AValue);
    static double ReadFloat(const TCustomIniFile& AIni, const QString& ASection, const QString& AKey, double ADefault);
    // A time of day; a text with a date, or a bare number, is no time.
    static bool TryTextToTime(const QString& AText, TDateTime& AValue);
    static TDateTime ReadTime(const TCustomIniFile& AIni, const QString& ASection, const QString& AKey,
                              TDateTime ADefault);
    // Decimal digits with an optional sign (blanks around allowed).
    static bool TryTextToInt64(const QString& AText, int64_t& AValue);
    static int64_t ReadInt64(const TCustomIniFile& AIni, const QString& ASection, const QString& AKey,
                             int64_t ADefault);
    static void WriteInt64(TCustomIniFile& AIni, const QString& ASection, const QString& AKey, int64_t AValue);
};
