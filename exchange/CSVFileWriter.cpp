#include "CSVFileWriter.h"

#include "Exception.h"

#include <QSaveFile>

TCSVFileWriter::TCSVFileWriter(const QString& AFileName)
    : FCSVFile(AFileName)
{
}

bool TCSVFileWriter::NeedsQuotes(const QString& AText)
{
    for (const QChar c : AText)
        if (c.unicode() <= 0x20 || c == QLatin1Char(',') || c == QLatin1Char('"'))
            return true;
    return false;
}

QString TCSVFileWriter::CSVLine(const QStringList& ATexts)
{
    if (ATexts.size() == 1 && ATexts.first().isEmpty())
        return QStringLiteral("\"\"");
    QString line;
    for (qsizetype i = 0; i < ATexts.size(); ++i) {
        if (i > 0)
            line += QLatin1Char(',');
        const QString& text = ATexts.at(i);
        if (NeedsQuotes(text)) {
            line += QLatin1Char('"');
            for (const QChar c : text) {
                if (c == QLatin1Char('"'))
                    line += QLatin1Char('"');
                line += c;
            }
            line += QLatin1Char('"');
        } else {
            line += text;
        }
    }
    return line;
}

void TCSVFileWriter::SetFields(const TExportableFieldInfoDynArray& AFields)
{
    QStringList captions;
    captions.reserve(AFields.size());
    for (const TExportableFieldInfo& field : AFields)
        captions.append(field.DisplayName);
    FFileLines.append(CSVLine(captions));
}

void TCSVFileWriter::WriteRecord(const QStringList& ATexts)
{
    FFileLines.append(CSVLine(ATexts));
}

void TCSVFileWriter::SaveToFile()
{
    // The lines are written as they are: a line break inside a quoted value
    // stays the break it was, only the line ends are CR LF.
    QByteArray bytes = QByteArrayLiteral("\xEF\xBB\xBF");
    qsizetype size = bytes.size();
    for (const QString& line : FFileLines)
        size += line.size() + 2;
    bytes.reserve(size);
    for (const QString& line : FFileLines) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    QSaveFile file(FCSVFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EFCreateError::ForFile(FCSVFile, file.errorString());
}
