#include "CSVFileWriter.h"

#include "Exception.h"

#include <QSaveFile>
#include <QStringEncoder>

#include <algorithm>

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

void TCSVFileWriter::AppendCSVLine(QByteArray& ABytes, const QStringList& ATexts)
{
    // Each character takes at most three bytes in UTF-8 (a surrogate pair
    // four for two), a doubled quote two for its three; add the separator
    // and a pair of quotes per text and the line end.
    qsizetype room = 2;
    for (const QString& text : ATexts)
        room += 3 * text.size() + 3;
    const qsizetype start = ABytes.size();
    if (ABytes.capacity() < start + room)
        ABytes.reserve(std::max(2 * ABytes.capacity(), start + room));
    ABytes.resize(start + room);
    char* out = ABytes.data() + start;
    QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    if (ATexts.size() == 1 && ATexts.first().isEmpty()) {
        *out++ = '"';
        *out++ = '"';
    } else {
        for (qsizetype i = 0; i < ATexts.size(); ++i) {
            if (i > 0)
                *out++ = ',';
            const QString& text = ATexts.at(i);
            if (!NeedsQuotes(text)) {
                out = encoder.appendToBuffer(out, text);
                continue;
            }
            *out++ = '"';
            // the runs between quotes whole, each quote doubled
            const QStringView view(text);
            qsizetype from = 0;
            for (qsizetype quote = view.indexOf(QLatin1Char('"')); quote >= 0;
                 quote = view.indexOf(QLatin1Char('"'), from)) {
                out = encoder.appendToBuffer(out, view.mid(from, quote - from));
                *out++ = '"';
                *out++ = '"';
                from = quote + 1;
            }
            out = encoder.appendToBuffer(out, view.mid(from));
            *out++ = '"';
        }
    }
    *out++ = '\r';
    *out++ = '\n';
    ABytes.resize(out - ABytes.constData());
}

QString TCSVFileWriter::CSVLine(const QStringList& ATexts)
{
    QByteArray bytes;
    AppendCSVLine(bytes, ATexts);
    bytes.chop(2);
    return QString::fromUtf8(bytes);
}

void TCSVFileWriter::AddLine(const QStringList& ATexts)
{
    AppendCSVLine(FFileBytes, ATexts);
    FLineEnds.append(FFileBytes.size() - 2);
}

QStringList TCSVFileWriter::Lines() const
{
    QStringList lines;
    lines.reserve(FLineEnds.size());
    qsizetype from = 0;
    for (const qsizetype end : FLineEnds) {
        lines.append(QString::fromUtf8(FFileBytes.constData() + from, end - from));
        from = end + 2;
    }
    return lines;
}

void TCSVFileWriter::SetFields(const TExportableFieldInfoDynArray& AFields)
{
    QStringList captions;
    captions.reserve(AFields.size());
    for (const TExportableFieldInfo& field : AFields)
        captions.append(field.DisplayName);
    AddLine(captions);
}

void TCSVFileWriter::WriteRecord(const QStringList& ATexts)
{
    AddLine(ATexts);
}

void TCSVFileWriter::SaveToFile()
{
    // The lines are written as they are: a line break inside a quoted value
    // stays the break it was, only the line ends are CR LF.
    static const char Mark[] = "\xEF\xBB\xBF";
    QSaveFile file(FCSVFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(Mark, 3) != 3
        || file.write(FFileBytes) != FFileBytes.size() || !file.commit())
        throw EFCreateError::ForFile(FCSVFile, file.errorString());
}
