#pragma once

// The comma-separated file of an export: a header line of captions, then one
// line per record, every line ended by CR LF, written as UTF-8 with a mark.
// The CSV reader of the import reads it back.

#include "ExportIntf.h"

#include <QByteArray>
#include <QList>

class TCSVFileWriter : public IExportFileWriter {
public:
    explicit TCSVFileWriter(const QString& AFileName);

    bool IsForReport() const override { return false; }
    void SetGridViewSetting(TGridViewSetting*) override {}
    // Appends the header line of the fields' captions.
    void SetFields(const TExportableFieldInfoDynArray& AFields) override;
    void WriteRecord(const QStringList& ATexts) override;
    // Replaces the file whole or not at all; raises EFCreateError.
    void SaveToFile() override;

    QString FileName() const { return FCSVFile; }
    // The finished lines, without their line ends.
    QStringList Lines() const;

    // One line of texts: a text holding a comma, a double quote or any
    // character up to and including the space is enclosed in double quotes
    // with its quotes doubled; other texts, the empty one too, stay bare. A
    // line of exactly one empty text is two double quotes, so that it is not
    // an empty line.
    static QString CSVLine(const QStringList& ATexts);
    static bool NeedsQuotes(const QString& AText);

private:
    // Appends the line of the texts, encoded as UTF-8 and ended by CR LF, to
    // ABytes; the lines are kept encoded, ready for the file.
    static void AppendCSVLine(QByteArray& ABytes, const QStringList& ATexts);
    void AddLine(const QStringList& ATexts);

    QString FCSVFile;
    // The lines' bytes, after the mark; FLineEnds[i] is where line i's CR LF starts.
    QByteArray FFileBytes;
    QList<qsizetype> FLineEnds;
};
