#pragma once

// The Access source over libmdb (mdbtools): reads Jet 3 and Jet 4 databases.
// libmdb reads the catalogue, the table definitions and the rows; the values
// are decoded here from the stored bytes (numbers, dates, texts in UCS-2 with
// Jet's compression, long values from their rows and long-value pages), so
// nothing passes through text formatting. libmdb does not check the database
// password: opening compares the password kept in the file's header with the
// one given, and refuses the file before any table is read.
//
// The file is outside input: every place and length it gives (a row on its
// page, a value in its row, a long value's length and pages, the header's
// creation date) is checked against what was read before it is used, and a
// damaged file raises EqvDBInvalidFileFormat.

#include "qvAccessSource.h"

#include <QByteArray>
#include <QString>

// What the header of a Jet database says about itself.
struct TJetHeaderInfo {
    // 0: Jet 3 (2048-byte pages), 1: Jet 4 (4096-byte pages).
    int JetVersion = -1;
    // The database password kept in the header (empty: none).
    QString DatabasePassword;
};

class TMdbAccessSource : public IAccessSource {
public:
    // Opens AFileName after checking ADatabasePassword against its header.
    // Raises EqvDBFileNotExists for a missing file, EqvDBInvalidFileFormat for
    // anything but a regular file holding a Jet 3 or Jet 4 database, and
    // EqvDBInvalidPassword for a password that differs from the header's
    // (compared exactly).
    TMdbAccessSource(const QString& AFileName, const QString& ADatabasePassword);
    ~TMdbAccessSource() override;
    TMdbAccessSource(const TMdbAccessSource&) = delete;
    TMdbAccessSource& operator=(const TMdbAccessSource&) = delete;

    // Reads the header of a Jet database (the first page's first 256 bytes
    // are enough); raises EqvDBInvalidFileFormat for anything else.
    static TJetHeaderInfo ReadHeader(const QByteArray& AFirstPage);
    // The header's scrambled area (from offset 0x18: 128 bytes in Jet 4, 126
    // in Jet 3) is RC4 under a fixed key, so the same step scrambles a plain
    // header and unscrambles a stored one. APage holds at least the first
    // 152 bytes of the file; AJetVersion is 0 (Jet 3) or 1 (Jet 4).
    static void ToggleHeaderScrambling(QByteArray& APage, int AJetVersion);

    QString FileName() const override { return FFileName; }
    QStringList TableNames() override;
    TAccessColumns Columns(const QString& ATableName) override;
    std::unique_ptr<TAccessRowSet> ReadTable(const QString& ATableName) override;

private:
    struct TImpl;
    QString FFileName;
    std::unique_ptr<TImpl> FImpl;
};
