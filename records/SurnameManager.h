#pragma once

// Surname managers recognise the surnames of a language, compound ones
// included, and give their initials, so that a full name can be split and
// abbreviated. The user options choose one by GUID; the factory makes it.

#include "qvTypes.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

class TSurnameManager {
public:
    virtual ~TSurnameManager() = default;
    virtual TGUID GetSurnameManagerGUID() const = 0;
    // The length in characters of the longest surname known.
    virtual int MaxSurnameWideStrLen() const = 0;
    virtual bool IsSurname(const QString& AStr) const = 0;
    // The abbreviations of a surname, one per reading in the order written;
    // empty for a text that is no known surname.
    virtual QStringList GetSurnameAbbr(const QString& ASurname) const = 0;
};

// The Chinese surnames: 407 single characters and 30 compound surnames, each
// with the initials of its readings (单 gives d and s, 长孙 cs and zs).
class TChineseSurnameManager : public TSurnameManager {
public:
    // {053E96C7-6E09-4EF3-A722-CD818A949C7E}
    static TGUID ClassGUID();
    // The number of rows of the surname table.
    static int SurnameCount();

    TChineseSurnameManager();
    TGUID GetSurnameManagerGUID() const override { return ClassGUID(); }
    int MaxSurnameWideStrLen() const override { return 2; }
    bool IsSurname(const QString& AStr) const override;
    QStringList GetSurnameAbbr(const QString& ASurname) const override;

private:
    // Surname -> its row in the surname table (the first row for a surname
    // written twice).
    QHash<QString, int> FSurnameAbbrs;
};

class TSurnameManagerFactory {
public:
    // A new manager of the given GUID; null for any other GUID.
    static std::unique_ptr<TSurnameManager> CreateSurnameManager(const TGUID& AGUID);
    // Null for an empty text or a text that is no GUID, else as for the GUID.
    static std::unique_ptr<TSurnameManager> CreateSurnameManager(const QString& AGUIDString);
};
