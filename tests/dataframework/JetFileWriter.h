#pragma once

// Writes small Jet 4 (Access 2000) database files for the tests of the Access
// reader, from the published notes on the page format: the header page with
// its scrambled area and the database password, a page of usage maps, the
// catalogue table MSysObjects, and per table a definition page and data pages
// (no indexes). Texts are stored in Jet's compressed form when every
// character fits in one byte, else as UCS-2; long values (memo, OLE) are kept
// in their row when short and on a long-value page of their own otherwise.
// Each table must fit on one definition page; rows fill as many pages as
// they need.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

// Column types as the file stores them.
enum TJetTestType : int {
    jtBool = 0x01,
    jtByte = 0x02,
    jtInt = 0x03,
    jtLong = 0x04,
    jtMoney = 0x05,
    jtSingle = 0x06,
    jtDouble = 0x07,
    jtDateTime = 0x08,
    jtBinary = 0x09,
    jtText = 0x0a,
    jtOle = 0x0b,
    jtMemo = 0x0c,
    jtGuid = 0x0f
};

struct TJetTestColumn {
    QString Name;
    TJetTestType Type = jtLong;
    // Characters of a text column.
    int Length = 0;
};

struct TJetTestTable {
    QString Name;
    QList<TJetTestColumn> Columns;
    // One value per column: null QVariant for null; bool, numbers, QString,
    // QByteArray, double (TDateTime) for dates, "{...}" text for GUIDs.
    QList<QVariantList> Rows;
};

// The bytes of a Jet 4 file holding ATables, whose database password is
// APassword (at most 20 characters), created at ACreated (a TDateTime).
QByteArray MakeJet4File(const QList<TJetTestTable>& ATables, const QString& APassword, double ACreated = 40179.75);
