#pragma once

// What the export run asks of its parts: a formatter that turns a stored value
// into the text of the file, and a file writer (CSV or HTML) that collects one
// line of texts per record and writes the file at the end.

#include "ImportExportFieldInfo.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class TGridViewSetting;

class IExportFieldFormatter {
public:
    virtual ~IExportFieldFormatter() = default;
    // The text written for a value of the field.
    // Dates are QDateTime, QDate or QTime values.
    virtual QString FormatValue(const QString& AFieldName, const QVariant& AValue) = 0;
    // Months are written as numbers in dates of the short date format (for
    // files read back by programs); the program's own formats stay as they are.
    virtual void SetMonthsAsNumbers(bool AValue) = 0;
};

class IExportFileWriter {
public:
    virtual ~IExportFileWriter() = default;
    // True for a writer of printable reports: the values are made for reading
    // (report captions, "All day", end dates of whole-day ranges).
    virtual bool IsForReport() const = 0;
    // The grid settings of the exported range; may be null.
    virtual void SetGridViewSetting(TGridViewSetting* AGridViewSetting) = 0;
    // The fields in file order; called once, before the records.
    virtual void SetFields(const TExportableFieldInfoDynArray& AFields) = 0;
    // One text per field, in the order of SetFields.
    virtual void WriteRecord(const QStringList& ATexts) = 0;
    // Writes the file; nothing reaches the disk before. Raises the file error
    // and leaves an existing file as it was.
    virtual void SaveToFile() = 0;
};
