#include "CSVFileReader.h"

#include "AnsiCodePage.h"
#include "Exception.h"

#include <QFile>

#include <vector>

namespace {

enum class TParseState { FieldStart, Unquoted, Quoted, QuoteSeen };

class TCommaTextParserRun {
public:
    // With ARecordEnds, records are not padded: each record's end (the count
    // of values so far) is noted there instead.
    TCommaTextParserRun(int AColumnCount, QStringList& AValues, std::vector<qsizetype>* ARecordEnds = nullptr)
        : FColumnCount(AColumnCount), FValues(AValues), FRecordEnds(ARecordEnds)
    {
    }

    void Run(const QString& AText)
    {
        const QChar* p = AText.constData();
        const QChar* const end = p + AText.size();
        for (; p < end; ++p) {
            const QChar c = *p;
            const bool lineBreak = c == u'\r' || c == u'\n';
            switch (FState) {
            case TParseState::FieldStart:
                if (c == u',') {
                    AddValue();
                } else if (c == u'"') {
                    FBuffer.clear();
                    FRecordStarted = true;
                    FState = TParseState::Quoted;
                } else if (lineBreak) {
                    // A line empty outside quotes is no record.
                    if (FRecordStarted) {
                        AddValue();
                        EndRecord();
                    }
                } else {
                    FBuffer = QString(c);
                    FRecordStarted = true;
                    FState = TParseState::Unquoted;
                }
                break;
            case TParseState::Unquoted:
                if (c == u',') {
                    AddValue();
                    FState = TParseState::FieldStart;
                } else if (lineBreak) {
                    AddValue();
                    EndRecord();
                    FState = TParseState::FieldStart;
                } else {
                    FBuffer += c;
                }
                break;
            case TParseState::Quoted:
                if (c == u'"')
                    FState = TParseState::QuoteSeen;
                else
                    FBuffer += c;
                break;
            case TParseState::QuoteSeen:
                if (c == u'"') {
                    FBuffer += c;
                    FState = TParseState::Quoted;
                } else if (c == u',') {
                    AddValue();
                    FState = TParseState::FieldStart;
                } else if (lineBreak) {
                    AddValue();
                    EndRecord();
                    FState = TParseState::FieldStart;
                } else {
                    FBuffer += u'"';
                    FBuffer += c;
                    FState = TParseState::Quoted;
                }
                break;
            }
            // CR LF is one line break.
            if (lineBreak && c == u'\r' && p + 1 < end && p[1] == u'\n' && FState == TParseState::FieldStart)
                ++p;
        }
        // The end of the text: a pending value is added (an empty one only pads
        // the record), and a started record ends.
        if (FState == TParseState::Quoted)
            FRecordMalformed = true;
        if (!FBuffer.isEmpty())
            AddValue();
        if (FRecordStarted)
            EndRecord();
    }

    int MalformedCount() const { return FMalformedCount; }

private:
    void AddValue()
    {
        FRecordStarted = true;
        if (FColumnCount > 0 && FCounter >= FColumnCount) {
            // Beyond the header's width: dropped; only a value that held text
            // makes the record malformed.
            if (!FBuffer.isEmpty())
                FRecordMalformed = true;
        } else {
            FValues.append(FBuffer);
            ++FCounter;
        }
        FBuffer.clear();
    }

    void EndRecord()
    {
        if (FRecordEnds)
            FRecordEnds->push_back(FValues.size());
        else
            while (FCounter < FColumnCount) {
                FValues.append(QString());
                ++FCounter;
            }
        if (FRecordMalformed)
            ++FMalformedCount;
        FCounter = 0;
        FRecordStarted = false;
        FRecordMalformed = false;
    }

    const int FColumnCount;
    QStringList& FValues;
    std::vector<qsizetype>* FRecordEnds;
    TParseState FState = TParseState::FieldStart;
    QString FBuffer;
    int FCounter = 0;
    bool FRecordStarted = false;
    bool FRecordMalformed = false;
    int FMalformedCount = 0;
};

} // namespace

void TCommaTextParser::Parse(const QString& AText, int AColumnCount, QStringList& AValues, int* AMalformedCount)
{
    AValues.clear();
    TCommaTextParserRun run(AColumnCount, AValues);
    run.Run(AText);
    if (AMalformedCount)
        *AMalformedCount = run.MalformedCount();
}

TCSVFileReader::TCSVFileReader(const QString& AFileName)
{
    Load(ReadText(AFileName));
}

std::shared_ptr<TCSVFileReader> TCSVFileReader::FromText(const QString& AText)
{
    std::shared_ptr<TCSVFileReader> reader(new TCSVFileReader());
    reader->Load(AText);
    return reader;
}

QString TCSVFileReader::ReadText(const QString& AFileName)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(AFileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(AFileName, file.errorString()));
    return TAnsiCodePage::DecodeText(bytes);
}

void TCSVFileReader::Load(const QString& AText)
{
    FFields.clear();
    FValues.clear();
    FRecordEnds.clear();
    FMalformedCount = 0;
    // The header is the first physical line; the rest is parsed as one text
    // whose line breaks all become CR LF.
    qsizetype headerEnd = 0;
    while (headerEnd < AText.size() && AText[headerEnd] != u'\r' && AText[headerEnd] != u'\n')
        ++headerEnd;
    if (AText.isEmpty())
        return;
    TCommaTextParser::Parse(AText.left(headerEnd), -1, FFields);
    if (FFields.isEmpty())
        return;
    qsizetype bodyStart = headerEnd;
    if (bodyStart < AText.size() && AText[bodyStart] == u'\r')
        ++bodyStart;
    if (bodyStart < AText.size() && AText[bodyStart] == u'\n' && (bodyStart == headerEnd || AText[headerEnd] == u'\r'))
        ++bodyStart;
    QString body;
    body.reserve(AText.size() - bodyStart + 16);
    for (qsizetype i = bodyStart; i < AText.size(); ++i) {
        const QChar c = AText[i];
        if (c == u'\r') {
            body += QStringLiteral("\r\n");
            if (i + 1 < AText.size() && AText[i + 1] == u'\n')
                ++i;
        } else if (c == u'\n') {
            body += QStringLiteral("\r\n");
        } else {
            body += c;
        }
    }
    // Each record keeps the values it has: a short record under a wide header
    // costs what its line costs.
    TCommaTextParserRun run(static_cast<int>(FFields.size()), FValues, &FRecordEnds);
    run.Run(body);
    FMalformedCount = run.MalformedCount();
    First();
}

int TCSVFileReader::GetFieldCount() const
{
    return static_cast<int>(FFields.size());
}

QString TCSVFileReader::GetFieldName(int AIndex) const
{
    return AIndex >= 0 && AIndex < FFields.size() ? FFields[AIndex] : QString();
}

int TCSVFileReader::GetRecordCount() const
{
    return FFields.isEmpty() ? 0 : static_cast<int>(FRecordEnds.size());
}

void TCSVFileReader::First()
{
    FCurrRecord = 0;
}

bool TCSVFileReader::Eof() const
{
    return FCurrRecord >= static_cast<qsizetype>(FRecordEnds.size());
}

void TCSVFileReader::Next()
{
    ++FCurrRecord;
}

QVariant TCSVFileReader::GetFieldValue(int AFieldIndex) const
{
    if (AFieldIndex < 0 || Eof())
        return QVariant(QString());
    const qsizetype start = FCurrRecord == 0 ? 0 : FRecordEnds[static_cast<size_t>(FCurrRecord - 1)];
    const qsizetype index = start + AFieldIndex;
    if (index >= FRecordEnds[static_cast<size_t>(FCurrRecord)])
        return QVariant(QString());
    return QVariant(FValues[index]);
}

qint64 TCSVFileReader::HeldBytes() const
{
    const auto listBytes = [](const QStringList& AList) {
        qint64 bytes = AList.capacity() * qint64(sizeof(QString));
        for (const QString& value : AList)
            bytes += value.capacity() * qint64(sizeof(QChar));
        return bytes;
    };
    return listBytes(FFields) + listBytes(FValues) + qint64(FRecordEnds.capacity() * sizeof(qsizetype));
}
