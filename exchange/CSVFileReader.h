#pragma once

// Reading comma-separated text files for import.
//
// The dialect: RFC 4180 with a lenient reading of quotes. The separator is
// always the comma and the quote always the double quote; nothing is trimmed.
// - A value that starts with a quote runs to the next quote followed by a
//   comma, a line break or the end of the text; it may hold commas and line
//   breaks, and two quotes in it stand for one. A quote followed by any other
//   character does not close it: the quote and the character are kept.
// - A quote inside a value that did not start with one is an ordinary character.
// - A record with fewer values than the header has fields reads empty values
//   for the fields it lacks (the reader keeps only the values a record has, so
//   a wide header over short lines costs what the file holds); values beyond
//   the header's width are dropped and the record counts as malformed (one
//   record per line of the file, never a spurious one).
// - No line holds more than MaxColumnCount values, the header included: a
//   file with such a line is refused (EImportFileException, naming the line
//   where its record starts), before more of it is held.
// - A line that is empty outside quotes is no record.
// - A line break inside a quoted value reads as CR LF, whatever the file used.
// - A quoted value still open at the end of the file takes the rest of the
//   file, and its record counts as malformed.
//
// The text of a file is read by its byte-order mark (UTF-8, UTF-16 LE or BE),
// else as UTF-8 when the bytes are valid UTF-8, else in the legacy code page.
// The reader holds the values in one text, each after its length, and a
// record's empty values at its end not at all: about two bytes per character
// of the file and eight per record, whatever share of it is empty values.

#include "Exception.h"
#include "ImportIntf.h"

#include <QStringList>

#include <vector>

// A file the reader refuses for its form: a line with more values than an
// import can take. The message names the line.
class EImportFileException : public Exception {
public:
    using Exception::Exception;
};

class TCommaTextParser {
public:
    // Splits comma text into a flat list of values, record after record (AValues
    // is emptied first). AColumnCount is the width every record is padded or cut
    // to; 0 or less keeps every record as it is. AMalformedCount, when given,
    // receives the number of malformed records.
    static void Parse(const QString& AText, int AColumnCount, QStringList& AValues, int* AMalformedCount = nullptr);
};

// The records of a CSV file: its first line gives the field names, the other
// lines the records.
class TCSVFileReader : public IImportDataProvider {
public:
    // The most values a line of a file may hold: more columns than any kind
    // has fields by far, and as many as the import wizard's mapping list shows
    // without trouble.
    static constexpr int MaxColumnCount = 1000;

    // Loads the file and stands on the first record. Raises EFOpenError when the
    // file cannot be read, EImportFileException when a line is too wide.
    explicit TCSVFileReader(const QString& AFileName);
    // Loads text already read (the same rules as a file's text).
    static std::shared_ptr<TCSVFileReader> FromText(const QString& AText);

    int GetFieldCount() const override;
    QString GetFieldName(int AIndex) const override;
    int GetRecordCount() const override;
    void First() override;
    bool Eof() const override;
    void Next() override;
    QVariant GetFieldValue(int AFieldIndex) const override;
    int GetMalformedRecordCount() const override { return FMalformedCount; }

    // The bytes the reader holds for the file's names and values (its own
    // storage, whatever the heap adds).
    qint64 HeldBytes() const;

    // The whole text of a file (mark, UTF-8 or legacy code page); EFOpenError
    // when it cannot be read.
    static QString ReadText(const QString& AFileName);

private:
    // Where a value of the current record lies in FValues.
    struct TValueSpan {
        qsizetype Start;
        qsizetype Length;
    };

    TCSVFileReader() = default;
    void Load(const QString& AText);
    // Finds the values of the current record.
    void ReadCurrentRecord();

    QStringList FFields;
    // The values of all records in one text, record after record: each value
    // as its length (15-bit groups, the top bit set on all but the last) and
    // its characters. A record keeps its values up to its last one that is
    // not empty; FRecordEnds[r] is where record r ends in FValues.
    QString FValues;
    std::vector<qsizetype> FRecordEnds;
    std::vector<TValueSpan> FCurrValues;
    qsizetype FCurrRecord = 0;
    int FMalformedCount = 0;
};
